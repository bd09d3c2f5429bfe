// RenderTexture's registration and factory.
#include "Runtime/Graphics/RenderTexture.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

RenderTexture::RenderTexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(RenderTexture)
IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)

IMPLEMENT_REGISTER_CLASS(RenderTexture, nullptr, nullptr, nullptr)
