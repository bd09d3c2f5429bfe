// Test support for the physics binding tests: a physics manager in its slot, game objects with a
// Transform and components added as a game adds them, all destroyed after the test, and calls
// into the physics test scripts ("PhysicsBindingScripts.dll") with their results as text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "bindings/BindingTestEnvironment.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

class PhysicsBindingFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Physics = static_cast<PhysicsManager*>(CreateGameManager(kPhysicsManagerClassID));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Physics);
        m_Physics->AwakeFromLoad(kAwakeDefault);
    }

    void TearDown() override
    {
        // Bodies and colliders leave the scene before the manager goes.
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Made.clear();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        DestroySingleObject(m_Physics);
    }

    // Added as a script's AddComponent adds it; what it requires must be there already.
    template<class T>
    T* Add(Korva::GameObject& gameObject, int classID)
    {
        std::string error;
        T* component = static_cast<T*>(AddComponent(gameObject, classID, nullptr, &error));
        EXPECT_NE(component, nullptr) << error;
        if (component != nullptr)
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

    // Destroys one of the objects made here now, keeping its script wrapper for the test.
    void DestroyNow(Object* object)
    {
        m_Made.erase(std::remove(m_Made.begin(), m_Made.end(), object), m_Made.end());
        DestroySingleObject(object);
    }

    static MonoObject* WrapperOf(Object* object) { return Scripting::ScriptingWrapperFor(object); }

    // A static method of the physics test scripts; an exception that escapes fails the test.
    static std::string CallText(const char* className, const char* method, std::vector<void*> arguments = {})
    {
        static MonoImage* s_Image = MonoTestEnvironment::OpenTestImage("PhysicsBindingScripts.dll");
        MonoClass* klass = s_Image != nullptr ? mono_class_from_name(s_Image, "PhysicsBindingScripts", className) : nullptr;
        return MonoStringToCpp(reinterpret_cast<MonoString*>(CallScriptCase(klass, className, method, std::move(arguments))));
    }

    PhysicsManager* m_Physics = nullptr;
    std::vector<Object*> m_Made;
};
