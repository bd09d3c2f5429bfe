// GameObject: the engine class with class ID 1, derived from EditorExtension; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/EditorExtension.h"

namespace Korva
{

class Component;

class GameObject : public EditorExtension
{
    REGISTER_DERIVED_CLASS(GameObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    GameObject(MemLabelId label, ObjectCreationMode mode);

    // Sets the component's owner.
    static void AddComponentInternal(GameObject& gameObject, Component& component);

    // Active in the hierarchy: the own switch is on and the game object is not persistent.
    bool IsActive() const { return m_IsActive && !IsPersistent(); }
    // Sets the own switch only: no component is told.
    void MarkActiveRecursively(bool active) { m_IsActive = active; }

    static void InitializeClass();
    static void CleanupClass();

private:
    bool m_IsActive = false;
};

template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

} // namespace Korva
