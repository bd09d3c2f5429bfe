// Test support for the settings, screen, light-probe, utility, scene-component, display, cursor,
// preference and gizmo bindings: static calls into the "SettingsBindingScripts" assembly (a
// script exception fails the test), and engine objects made for a test that go when it ends.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "bindings/BindingTestEnvironment.h"
#include "bindings/Debug/ServiceScriptsTestUtility.h"

namespace SettingsScripts
{
inline MonoImage* Image()
{
    return MonoTestEnvironment::TestImage("SettingsBindingScripts.dll");
}

inline MonoObject* Call(const char* className, const char* method, std::vector<void*> arguments = {})
{
    MonoClass* klass = MonoTestEnvironment::TestClass(Image(), "SettingsBindingScripts", className);
    return CallScriptCase(klass, className, method, std::move(arguments));
}

inline std::string CallText(const char* className, const char* method, std::vector<void*> arguments = {})
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(Call(className, method, std::move(arguments))));
}

template<class T>
T CallValue(const char* className, const char* method, std::vector<void*> arguments = {})
{
    return ServiceScripts::Unbox<T>(Call(className, method, std::move(arguments)));
}

inline MonoObject* Wrap(Object* object)
{
    return object != nullptr ? Scripting::ScriptingWrapperFor(object) : nullptr;
}

// Engine objects and game objects made through it are destroyed when it ends, game objects
// first with their components.
class MadeObjects
{
public:
    MadeObjects() = default;
    MadeObjects(const MadeObjects&) = delete;
    MadeObjects& operator=(const MadeObjects&) = delete;
    ~MadeObjects() { DestroyAll(); }

    // Before the test takes away what destroying them needs (the device).
    void DestroyAll()
    {
        for (int instanceID : m_GameObjects)
            if (Object* object = Object::IDToPointer(instanceID))
                DestroyObjectHighLevel(object, true);
        for (int instanceID : m_Objects)
            if (Object* object = Object::IDToPointer(instanceID))
                DestroySingleObject(object);
        m_GameObjects.clear();
        m_Objects.clear();
    }

    // An object made elsewhere (by a script call) that goes with the others.
    void Adopt(Object* object)
    {
        if (object != nullptr)
            m_Objects.push_back(object->GetInstanceID());
    }

    template<class T>
    T* Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }

    // A game object with a transform and the component, active.
    template<class T>
    T* MakeComponent(const char* className)
    {
        Korva::GameObject& gameObject = CreateGameObject(className, "Transform", className, nullptr);
        m_GameObjects.push_back(gameObject.GetInstanceID());
        return gameObject.GetComponentT<T>();
    }

private:
    std::vector<int> m_Objects;
    std::vector<int> m_GameObjects;
};
}
