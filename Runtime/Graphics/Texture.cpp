// Texture's registration and factory.
#include "Runtime/Graphics/Texture.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Texture::Texture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_ABSTRACT_CLASS(Texture)
IMPLEMENT_OBJECT_SERIALIZE(Texture)

IMPLEMENT_REGISTER_CLASS(Texture, nullptr, nullptr, nullptr)
