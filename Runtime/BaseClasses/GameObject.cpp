// GameObject's registration and factory.
#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

namespace Korva
{

GameObject::GameObject(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void GameObject::AddComponentInternal(GameObject& gameObject, Component& component)
{
    component.m_GameObject = &gameObject;
}

void GameObject::InitializeClass()
{
}

void GameObject::CleanupClass()
{
}

IMPLEMENT_CLASS(GameObject)
IMPLEMENT_OBJECT_SERIALIZE(GameObject)

} // namespace Korva

void RegisterClass_GameObject()
{
    RegisterInitializeClassCallback(kGameObjectClassID, &Korva::GameObject::RegisterClass, &Korva::GameObject::InitializeClass, nullptr, &Korva::GameObject::CleanupClass);
}
