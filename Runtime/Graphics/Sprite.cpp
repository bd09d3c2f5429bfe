// Sprite's registration and factory.
#include "Runtime/Graphics/Sprite.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Sprite::Sprite(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

Sprite::~Sprite()
{
    m_IntermediateUsers.Notify(kImNotifyAssetDeleted);
    m_IntermediateUsers.Clear();
}

IMPLEMENT_CLASS(Sprite)
IMPLEMENT_OBJECT_SERIALIZE(Sprite)

IMPLEMENT_REGISTER_CLASS(Sprite, nullptr, nullptr, nullptr)
