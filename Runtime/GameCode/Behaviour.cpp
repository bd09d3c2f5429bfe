// Behaviour's enabled state and the class callbacks that own the four update managers.
#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/GameCode/BehaviourManager.h"

// Starts enabled but not yet added, so the first awake on an active game object does the
// registering.
Behaviour::Behaviour(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Enabled(1)
    , m_InManagers(0)
{
}

// A behaviour without a game object counts as inactive and is therefore not added by SetEnabled or
// AwakeFromLoad.
bool Behaviour::IsGameObjectActive() const
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

void Behaviour::UpdateEnabledState(bool active)
{
    const bool shouldBeAdded = active && m_Enabled != 0;
    // Acting only on a difference makes repeated calls harmless: AddToManager is not called twice
    // without a removal between.
    if (shouldBeAdded == (m_InManagers != 0))
        return;
    // The flag changes first, so a subclass may query it from inside its own registration.
    if (shouldBeAdded)
    {
        m_InManagers = 1;
        AddToManager();
    }
    else
    {
        m_InManagers = 0;
        RemoveFromManager();
    }
}

void Behaviour::SetEnabled(bool enabled)
{
    if ((m_Enabled != 0) == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading may have changed m_Enabled directly, without SetEnabled, so registration is brought
    // in line here.
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::Deactivate(DeactivateOperation operation)
{
    (void)operation;
    if (m_InManagers == 0)
        return;
    // m_Enabled is left alone, so a later UpdateEnabledState(true) adds an enabled behaviour
    // again.
    m_InManagers = 0;
    RemoveFromManager();
}

// Subclasses link into these managers when added, so they must exist before any behaviour wakes.
void Behaviour::InitializeClass()
{
    CreateInstanceBehaviourManager();
    CreateInstanceFixedBehaviourManager();
    CreateInstanceLateBehaviourManager();
    CreateInstanceUpdateManager();
}

void Behaviour::CleanupClass()
{
    ReleaseInstanceBehaviourManager();
    ReleaseInstanceFixedBehaviourManager();
    ReleaseInstanceLateBehaviourManager();
    ReleaseInstanceUpdateManager();
}

IMPLEMENT_ABSTRACT_CLASS(Behaviour)
IMPLEMENT_OBJECT_SERIALIZE(Behaviour)

IMPLEMENT_REGISTER_CLASS(Behaviour, &Behaviour::InitializeClass, nullptr, &Behaviour::CleanupClass)
