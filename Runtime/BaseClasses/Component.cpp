// Component's owner reference, its repair after loading and its registration.
#include "Runtime/BaseClasses/Component.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Korva
{

Component::Component(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

// The owner is not touched: destroying components is the game object's destruction.
Component::~Component()
{
}

void Component::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    (void)static_cast<GameObject*>(m_GameObject);
}

void Component::CheckConsistency()
{
    Super::CheckConsistency();
    GameObject* owner = m_GameObject;
    if (owner == nullptr || owner->GetComponentIndex(this) != -1)
        return;
    ErrorStringObject(Format("CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassName()), owner);
    owner->AddComponentInternal(this);
}

const char* Component::GetName() const
{
    const GameObject* owner = m_GameObject;
    return owner != nullptr ? owner->GetName() : GetClassName();
}

void Component::SetName(const char* name)
{
    GameObject* owner = m_GameObject;
    if (owner != nullptr)
        owner->SetName(name);
}

int Component::CalculateSupportedMessages() { return 0; }
void Component::SupportedMessagesDidChange(int) {}
void Component::WillDestroyComponent() {}
void Component::Deactivate(DeactivateOperation) {}

bool Component::IsActive() const
{
    const GameObject* owner = m_GameObject;
    return owner != nullptr && owner->IsActive();
}

void Component::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    GameObject* owner = m_GameObject;
    if (owner != nullptr)
        owner->SendMessageAny(message, data);
}

IMPLEMENT_CLASS(Component)
IMPLEMENT_OBJECT_SERIALIZE(Component)

} // namespace Korva

void RegisterClass_Component()
{
    RegisterInitializeClassCallback(kComponentClassID, &Korva::Component::RegisterClass, nullptr, nullptr, nullptr);
}
