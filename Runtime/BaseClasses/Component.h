// Component: the engine class with class ID 2, derived from EditorExtension; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/PPtr.h"

// Why a component's game object stops taking part in the frame.
enum DeactivateOperation
{
    kNormalDeactivate = 0,
    kDeactivateKeepingState = 1,
    kDeactivateForComponentDestroy = 2,
    kDeactivateForGameObjectDestroy = 3
};

namespace Korva
{

class GameObject;

class Component : public EditorExtension
{
    REGISTER_DERIVED_CLASS(Component, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    Component(MemLabelId label, ObjectCreationMode mode);

    // The owner, resolved (and loaded) on first use; null while detached.
    GameObject* GetGameObjectPtr() const;

    // Told that the game object became inactive or is being destroyed.
    virtual void Deactivate(DeactivateOperation operation) { (void)operation; }

private:
    friend class GameObject;
    ImmediatePtr<GameObject> m_GameObject;
};

template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

} // namespace Korva
