// Test and benchmark support: the engine's classes started as the player starts them.
#pragma once

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Transform.h"

// Every engine class queued, registered and initialised, message IDs assigned and the message
// dispatch table built. Classes a test queued before (RegisterInitializeClassCallback) are
// started with them; registerHandlers, when given, adds message handlers before the table is
// built.
inline void StartEngineClasses(void (*registerHandlers)() = nullptr)
{
    RegisterAllClasses();
    Object::InitializeAllClasses();
    Korva::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    if (registerHandlers != nullptr)
        registerHandlers();
    Korva::GameObject::InitializeMessageHandlers();
}

// For benchmarks that share one process: starts only what no earlier benchmark started (the
// script runtime's start registers the classes without initialising them).
inline void StartEngineClassesOnce()
{
    if (Object::ClassIDToRTTI(kGameObjectClassID) == nullptr)
    {
        RegisterAllClasses();
        Object::InitializeAllClasses();
    }
    if (Korva::GameObject::GetMessageHandlerPtr() == nullptr)
    {
        Korva::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Korva::GameObject::InitializeMessageHandlers();
    }
}

// An active game object with a reset Transform at the world position, made as code makes it.
inline Korva::GameObject* MakeActiveGameObjectForTest(const Vector3f& position)
{
    Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    gameObject->Reset();
    Transform* transform = static_cast<Transform*>(Object::Produce(kTransformClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    gameObject->Activate();
    transform->SetPosition(position);
    return gameObject;
}

// A component of the class, reset and added to the game object (woken as an added component).
template<class T>
T* AddResetComponentForTest(Korva::GameObject& gameObject, int classID)
{
    T* component = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    component->Reset();
    gameObject.AddComponentInternal(component);
    return component;
}
