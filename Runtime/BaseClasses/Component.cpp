// Component's owner reference, its repair after loading and its registration.
#include "Runtime/BaseClasses/Component.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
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

bool Component::DropIfItsGameObjectDoesNotListIt(Object& object, UnlistedComponentAction action)
{
    if (!IsObjectOfClass<Component>(object))
        return false;
    Component& component = static_cast<Component&>(object);
    // Only an owner in memory can be freed under the component; one that is not loaded yet is
    // checked when it is.
    GameObject* owner = dynamic_instanceID_cast<GameObject*>(component.m_GameObject.GetInstanceID());
    if (owner == nullptr)
        return false;
    // By instance ID: resolving the list would load what it names in the middle of a load.
    for (const GameObject::ComponentPair& entry : owner->GetComponentContainerInternal())
        if (entry.second.GetInstanceID() == component.GetInstanceID())
            return false;
    LogStoredFieldError(component, "m_GameObject", Format("names the game object '%s', which does not list the component", owner->GetName()),
        action == kDestroyUnlistedComponent ? "the component is dropped" : "the component has no game object");
    component.m_GameObject = nullptr;
    if (action == kDestroyUnlistedComponent)
        DestroySingleObject(&component);
    return true;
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
