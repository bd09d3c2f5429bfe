// Texture3D's registration and factory.
#include "Runtime/Graphics/Texture3D.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Texture3D::Texture3D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(Texture3D)
IMPLEMENT_OBJECT_SERIALIZE(Texture3D)

IMPLEMENT_REGISTER_CLASS(Texture3D, nullptr, nullptr, nullptr)
