// Test support for the script component's life cycle: the "LifeCycleScripts" test assembly,
// whose scripts report every call through an internal call into a shared log, and a fixture
// with the message table, the time, delayed-call, GUI and render managers, game objects with
// script components, and one frame driven phase by phase in the player loop's order.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace LifeCycleTest
{
typedef std::vector<std::string> Calls;

// What the scripts report: "<game object name>.<call>", with " in constructor" added while a
// script constructor runs. A hook named for an entry runs right after the entry is logged.
struct CallLog
{
    Calls calls;
    std::map<std::string, std::function<void()>> hooks;
};

inline CallLog* gCallLog = nullptr;
inline double gClock = 0.0;
inline double InjectedClock() { return gClock; }

inline void RecordCall(MonoObject* self, MonoString* call)
{
    if (gCallLog == nullptr)
        return;
    const int instanceID = Scripting::GetInstanceIDFromScriptingWrapper(self);
    Object* object = Object::IDToPointer(instanceID);
    std::string entry = std::string(object != nullptr ? object->GetName() : "?") + "." + MonoStringToCpp(call);
    if (GetMonoBehaviourInConstructor() > 0)
        entry += " in constructor";
    gCallLog->calls.push_back(entry);
    auto hook = gCallLog->hooks.find(entry);
    if (hook != gCallLog->hooks.end())
    {
        const std::function<void()> run = hook->second;
        gCallLog->hooks.erase(hook);
        run();
    }
}

inline MonoImage* LifeCycleImage()
{
    static MonoImage* s_Image = nullptr;
    if (s_Image == nullptr)
    {
        mono_add_internal_call("LifeCycleScripts.CallLog::Record", (const void*)&RecordCall);
        s_Image = MonoTestEnvironment::OpenTestImage("LifeCycleScripts.dll");
    }
    return s_Image;
}

class Fixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, LifeCycleImage());
        gCallLog = &m_Log;
        gClock = 0.0;
        SetTimeSinceStartupSource(&InjectedClock);
        // Message IDs, the script component's handler and the method cache's message table.
        Korva::GameObject::InitializeClass();
        Behaviour::InitializeClass();
        Korva::GameObject::InitializeMessageIdentifiers();
        MonoBehaviour::InitializeClass();
        Korva::GameObject::InitializeMessageHandlers();
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateGameManager(kTimeManagerClassID));
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, CreateGameManager(kDelayedCallManagerClassID));
        InitGUIManager();
        Frame();
        Frame();
    }

    void TearDown() override
    {
        for (int instanceID : m_Created)
        {
            Object* object = Object::IDToPointer(instanceID);
            if (object == nullptr)
                continue;
            if (object->GetClassID() == kGameObjectClassID)
                DestroyObjectHighLevel(object);
            else if (object->GetClassID() == kMonoBehaviourClassID && static_cast<MonoBehaviour*>(object)->GetGameObjectPtr() == nullptr)
                DestroyObjectHighLevel(object);
        }
        for (int instanceID : m_Created)
            if (Object* object = Object::IDToPointer(instanceID))
                DestroySingleObject(object);
        m_Created.clear();
        DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
        DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kTimeManager));
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        CleanupGUIManager();
        Behaviour::CleanupClass();
        SetTimeSinceStartupSource(nullptr);
        gCallLog = nullptr;
    }

    static MonoClass* ScriptClass(const char* name) { return mono_class_from_name(LifeCycleImage(), "LifeCycleScripts", name); }

    // A woken script asset for the test class of that name.
    MonoScript* Script(const char* className, int executionOrder = 0)
    {
        MonoClass* klass = ScriptClass(className);
        EXPECT_NE(nullptr, klass) << className;
        return Script(klass, executionOrder);
    }

    // The same for a class of any test assembly.
    MonoScript* Script(MonoClass* klass, int executionOrder = 0)
    {
        MonoScript* script = Track(static_cast<MonoScript*>(Object::Produce(kMonoScriptClassID, 0, kMemBaseObject, kCreateOnMainThread)));
        script->Reset();
        script->Init(klass);
        script->SetExecutionOrder(executionOrder);
        script->Rebuild(klass);
        return script;
    }

    // A game object with a Transform, its own switch off until it is activated.
    Korva::GameObject& MakeGameObject(const char* name)
    {
        Korva::GameObject* gameObject = Track(static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, kMemBaseObject, kCreateOnMainThread)));
        gameObject->Reset();
        gameObject->SetName(name);
        gameObject->MarkActiveRecursively(false);
        Transform* transform = Track(static_cast<Transform*>(Object::Produce(kTransformClassID, 0, kMemBaseObject, kCreateOnMainThread)));
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        return *gameObject;
    }

    // A script component as a loaded scene holds it: attached, its script set, not yet woken.
    MonoBehaviour& Attach(Korva::GameObject& gameObject, MonoScript* script, bool enabled = true)
    {
        MonoBehaviour* behaviour = Track(static_cast<MonoBehaviour*>(Object::Produce(kMonoBehaviourClassID, 0, kMemBaseObject, kCreateOnMainThread)));
        gameObject.AddComponentInternal(behaviour);
        behaviour->SetScript(PPtr<MonoScript>(script));
        if (!enabled)
            behaviour->SetEnabled(false);
        return *behaviour;
    }

    // A loaded game object with one script, woken by its activation.
    MonoBehaviour& Loaded(const char* name, const char* className, bool enabled = true, int executionOrder = 0)
    {
        return Loaded(name, Script(className, executionOrder), enabled);
    }

    MonoBehaviour& Loaded(const char* name, MonoScript* script, bool enabled = true)
    {
        Korva::GameObject& gameObject = MakeGameObject(name);
        MonoBehaviour& behaviour = Attach(gameObject, script, enabled);
        gameObject.Activate();
        return behaviour;
    }

    // A component added while the game runs.
    MonoBehaviour& Added(Korva::GameObject& gameObject, const char* className)
    {
        std::string error;
        Korva::Component* component = AddComponent(gameObject, kMonoBehaviourClassID, Script(className), &error);
        EXPECT_NE(nullptr, component) << error;
        return *Track(static_cast<MonoBehaviour*>(component));
    }

    // One frame in the player loop's order, one fixed step in it.
    void Frame()
    {
        gClock += 0.02;
        DelayedCallManager& calls = GetDelayedCallManager();
        GetTimeManager().Update();
        calls.Update(DelayedCallManager::kCallAtFrameStart);
        GetFixedBehaviourManager().Update();
        calls.Update(DelayedCallManager::kCallAfterFixedStep);
        GetBehaviourManager().Update();
        calls.Update(DelayedCallManager::kCallAfterFrameUpdate);
        GetLateBehaviourManager().Update();
        calls.Update(DelayedCallManager::kCallAfterFrameUpdate);
        GetRenderManager().InvokeOnRenderObjectCallbacks();
        calls.Update(DelayedCallManager::kCallAtEndOfFrame);
    }

    // The calls logged since the last Take.
    Calls Take()
    {
        Calls taken;
        taken.swap(m_Log.calls);
        return taken;
    }
    Calls FrameCalls()
    {
        Take();
        Frame();
        return Take();
    }

    void When(const std::string& entry, std::function<void()> hook) { m_Log.hooks[entry] = std::move(hook); }

    template<class T>
    T* Track(T* object)
    {
        m_Created.push_back(object->GetInstanceID());
        return object;
    }

    CallLog m_Log;
    std::vector<int> m_Created;
};
}
