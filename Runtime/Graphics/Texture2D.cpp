// Texture2D's registration and factory.
#include "Runtime/Graphics/Texture2D.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Texture2D::Texture2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(Texture2D)
IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

IMPLEMENT_REGISTER_CLASS(Texture2D, nullptr, nullptr, nullptr)
