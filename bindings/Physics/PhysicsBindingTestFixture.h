// Test support for the physics binding tests: game objects with a Transform and components added
// as a game adds them, all destroyed after the test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"

class PhysicsBindingFixture : public testing::Test
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Made)
            DestroySingleObject(object);
    }

    template<class T>
    T* Add(Korva::GameObject& gameObject, int classID)
    {
        T* component = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        component->Reset();
        gameObject.AddComponentInternal(component);
        m_Made.insert(m_Made.begin(), component);
        return component;
    }

    Korva::GameObject& MakeGameObject(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        gameObject->Reset();
        gameObject->SetName(name);
        m_Made.push_back(gameObject);
        Add<Transform>(*gameObject, kTransformClassID);
        gameObject->Activate();
        gameObject->GetComponentT<Transform>()->SetPosition(position);
        return *gameObject;
    }

    std::vector<Object*> m_Made;
};
