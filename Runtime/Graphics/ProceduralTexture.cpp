// ProceduralTexture's registration and factory.
#include "Runtime/Graphics/ProceduralTexture.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

ProceduralTexture::ProceduralTexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(ProceduralTexture)
IMPLEMENT_OBJECT_SERIALIZE(ProceduralTexture)

IMPLEMENT_REGISTER_CLASS(ProceduralTexture, nullptr, nullptr, nullptr)
