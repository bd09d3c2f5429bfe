// Test support for script components driven frame by frame: the "CoroutineScripts" test
// assembly, game objects with script components of its classes, an injected clock under the
// time manager, the delayed-call phases of one frame in the player loop's order, and the
// scripts' call log with the frame's phase marks in it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Mono/MonoUtility.h"

class ScriptComponentFixture : public testing::Test
{
protected:
    static MonoImage* Image()
    {
        if (s_Image == nullptr)
            s_Image = MonoTestEnvironment::OpenTestImage("CoroutineScripts.dll");
        return s_Image;
    }
    static MonoClass* ScriptClass(const char* name)
    {
        return Image() != nullptr ? mono_class_from_name(Image(), "CoroutineScripts", name) : nullptr;
    }
    // One script asset per class for the whole test program, as the script registry keeps them.
    static MonoScript* ScriptFor(const char* name)
    {
        MonoScript*& script = s_Scripts[name];
        if (script == nullptr)
            script = CreateMonoScriptFromScriptingType(ScriptClass(name));
        return script;
    }
    static MonoObject* TypeObject(MonoClass* klass)
    {
        return reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)));
    }

    void SetUp() override
    {
        ASSERT_NE(nullptr, Image()) << "CoroutineScripts.dll did not load";
        s_Clock = 0.0;
        SetTimeSinceStartupSource(&Clock);
        ManagerContextInitializeClasses();
        m_SavedTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        m_SavedCalls = GetManagerPtrFromContext(ManagerContext::kDelayedCallManager);
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateGameManager(kTimeManagerClassID));
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, CreateGameManager(kDelayedCallManagerClassID));
        // The first frames after a reset do not follow the clock; from here on they do.
        Frame(0.0);
        Frame(0.0);
        TakeLog();
    }

    void TearDown() override
    {
        for (int id : m_GameObjects)
        {
            if (Korva::GameObject* gameObject = dynamic_instanceID_cast<Korva::GameObject*>(id))
                DestroyObjectHighLevel(gameObject);
        }
        m_GameObjects.clear();
        GetDelayedCallManager().ClearAll();
        DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
        DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kTimeManager));
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_SavedCalls);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_SavedTime);
        SetTimeSinceStartupSource(nullptr);
        TakeLog();
    }

    Korva::GameObject& MakeGameObject(const char* name, bool active = true, Korva::GameObject* parent = nullptr)
    {
        Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        gameObject->Reset();
        gameObject->SetName(name);
        Transform* transform = static_cast<Transform*>(Object::Produce(kTransformClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        if (parent != nullptr)
            transform->SetParent(parent->GetComponentT<Transform>());
        m_GameObjects.push_back(gameObject->GetInstanceID());
        if (active)
            gameObject->Activate();
        return *gameObject;
    }

    MonoBehaviour& AddScript(Korva::GameObject& gameObject, const char* className)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(kMonoBehaviourClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        behaviour->SetScript(PPtr<MonoScript>(ScriptFor(className)));
        gameObject.AddComponentInternal(behaviour);
        behaviour->AwakeFromLoad(kAwakeCreatedOrInstantiated);
        return *behaviour;
    }

    // Calls a script method that takes no arguments.
    static void Call(MonoBehaviour& behaviour, const char* method)
    {
        ASSERT_TRUE(behaviour.CallMethodInactive(method)) << method;
    }

    template<class T>
    static void SetField(MonoBehaviour& behaviour, const char* field, T value)
    {
        MonoClassField* classField = mono_class_get_field_from_name(behaviour.GetClass(), field);
        ASSERT_NE(nullptr, classField) << field;
        // The runtime takes a reference field's new object itself, a value field's address.
        if constexpr (std::is_pointer_v<T>)
            mono_field_set_value(behaviour.GetInstance(), classField, value);
        else
            mono_field_set_value(behaviour.GetInstance(), classField, &value);
    }

    static MonoObject* CallStatic(const char* className, const char* method, void** arguments, int count)
    {
        MonoMethod* found = mono_class_get_method_from_name(ScriptClass(className), method, count);
        EXPECT_NE(nullptr, found) << className << "." << method;
        MonoObject* exception = nullptr;
        MonoObject* result = found != nullptr ? mono_runtime_invoke(found, nullptr, arguments, &exception) : nullptr;
        EXPECT_EQ(nullptr, exception) << className << "." << method;
        return result;
    }

    static void Mark(const char* phase)
    {
        void* arguments[] = { MonoStringNew(phase) };
        CallStatic("CallLog", "Add", arguments, 1);
    }

    // The scripts' calls since the last take, with "|x" before each after-fixed-step pass,
    // "|u" before the after-Update pass and "|e" before the end-of-frame pass.
    static std::string TakeLog()
    {
        return MonoStringToCpp(reinterpret_cast<MonoString*>(CallStatic("CallLog", "Take", nullptr, 0)));
    }

    // One frame's delayed-call passes in the player loop's order, the clock moved on by dt
    // seconds first.
    void Frame(double dt)
    {
        s_Clock += dt;
        DelayedCallManager& calls = GetDelayedCallManager();
        GetTimeManager().Update();
        calls.Update(DelayedCallManager::kCallAtFrameStart);
        while (GetTimeManager().StepFixedTime())
        {
            Mark("|x");
            calls.Update(DelayedCallManager::kCallAfterFixedStep);
        }
        Mark("|u");
        calls.Update(DelayedCallManager::kCallAfterFrameUpdate);
        calls.Update(DelayedCallManager::kCallAfterFrameUpdate);
        Mark("|e");
        calls.Update(DelayedCallManager::kCallAtEndOfFrame);
    }
    void Frames(int count, double dt)
    {
        for (int i = 0; i < count; ++i)
            Frame(dt);
    }

    static double Clock() { return s_Clock; }

private:
    static inline MonoImage* s_Image = nullptr;
    static inline std::map<std::string, MonoScript*> s_Scripts;
    static inline double s_Clock = 0.0;
    std::vector<int> m_GameObjects;
    Object* m_SavedTime = nullptr;
    Object* m_SavedCalls = nullptr;
};
