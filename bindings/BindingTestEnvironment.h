// Test support for the binding tests: the script test environment started with the binding
// test scripts ("CoreBindingScripts.dll") as one more game assembly, and after it the engine
// state that script members reach (message dispatch, component requirements, tag tables, the
// time and delayed-call managers on an injected clock); wrappers that hold only an instance ID,
// calls into the test scripts and a recorder of log lines.
#pragma once

#include <gtest/gtest.h>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

class BindingTestEnvironment : public testing::Environment
{
public:
    static MonoManager& Manager() { return MonoTestEnvironment::Manager(); }
    // The game time that the time manager reads; tests advance it and call Update.
    static double& Clock() { return s_Clock; }

    // The script test environment is registered first, so that it starts before this one.
    static testing::Environment* Register()
    {
        MonoTestEnvironment::AddTestAssembly("CoreBindingScripts.dll");
        MonoTestEnvironment::Register();
        return testing::AddGlobalTestEnvironment(new BindingTestEnvironment);
    }

    void SetUp() override { StartEngine(); }

    // Starts the engine's classes, tags and the two managers the script tests use. A fixture that
    // clears every class and the object registry for a frame of its own calls this again after it.
    static void StartEngine()
    {
        Korva::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Korva::GameObject::InitializeMessageHandlers();
        ComponentRequirements::StaticInitialize();
        LayerTagManager::StaticInitialize();
        RegisterDefaultTagsAndLayerMasks();
        ManagerContextInitializeClasses();
        SetTimeSinceStartupSource(&ReadClock);
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateGameManager(kTimeManagerClassID));
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, CreateGameManager(kDelayedCallManagerClassID));
    }

    // For the GL frame fixtures, whose full clean-up clears every class, the object registry and
    // the persistent manager: registers the classes again and starts the engine as at the start,
    // so the binding tests after them in one process find it as they left it.
    static void RestartEngine()
    {
        RegisterAllClasses();
        Object::InitializeAllClasses();
        InitPathNamePersistentManager();
        ComponentRequirements::StaticDestroy();
        StartEngine();
    }

    void TearDown() override
    {
        DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
        DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kTimeManager));
        SetTimeSinceStartupSource(nullptr);
        ComponentRequirements::StaticDestroy();
    }

private:
    static double ReadClock() { return s_Clock; }

    static inline double s_Clock = 0.0;
};

// What follows the member's name in the error of a call from another thread than the main one.
inline constexpr char kMainThreadOnlyExplanation[] =
    " can only be called from the main thread.\n"
    "Constructors and field initializers will be executed from the loading thread when loading a scene.\n"
    "Don't use this function in the constructor or field initializers, instead move initialization code to the Awake or Start function.";

// A wrapper of the given engine script class that holds only an instance ID, as wrappers of
// objects not bound yet are.
inline MonoObject* UnboundWrapper(const char* className, int instanceID)
{
    MonoClass* klass = BindingTestEnvironment::Manager().GetMonoClass(className, "KorvaEngine");
    MonoObject* wrapper = mono_object_new(mono_domain_get(), klass);
    Scripting::SetInstanceIDOnScriptingWrapper(wrapper, instanceID);
    return wrapper;
}

// Calls a static method of a test script class; a missing class or method, or a script
// exception that escapes, fails the test (the exception reads as its class name) and gives null.
inline MonoObject* CallScriptCase(MonoClass* klass, const char* className, const char* method, std::vector<void*> arguments)
{
    EXPECT_NE(nullptr, klass) << className;
    if (klass == nullptr)
        return nullptr;
    MonoMethod* found = mono_class_get_method_from_name(klass, method, (int)arguments.size());
    EXPECT_NE(nullptr, found) << className << "." << method;
    if (found == nullptr)
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(found, nullptr, arguments.data(), &exception);
    EXPECT_EQ(nullptr, exception) << className << "." << method << ": "
        << (exception != nullptr ? mono_class_get_name(mono_object_get_class(exception)) : "");
    return exception != nullptr ? nullptr : result;
}

// The text a test script's static method returns; empty when it returned null or the call failed.
inline std::string CallScriptCaseText(MonoClass* klass, const char* className, const char* method, std::vector<void*> arguments)
{
    MonoObject* text = CallScriptCase(klass, className, method, std::move(arguments));
    return text != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(text)) : std::string();
}

// Calls a static method of the binding test scripts.
inline MonoObject* CallBindingCase(const char* className, const char* method, std::initializer_list<void*> arguments = {})
{
    return CallScriptCase(BindingTestEnvironment::Manager().GetMonoClass(className, "CoreBindingTests"), className, method, std::vector<void*>(arguments));
}

inline std::string CallBindingCaseText(const char* className, const char* method, std::initializer_list<void*> arguments = {})
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(CallBindingCase(className, method, arguments)));
}

inline int CallBindingCaseInt(const char* className, const char* method, std::initializer_list<void*> arguments = {})
{
    MonoObject* boxed = CallBindingCase(className, method, arguments);
    return boxed != nullptr ? *static_cast<int*>(mono_object_unbox(boxed)) : 0;
}

// An active game object with a reset Transform, named unless name is null. The game object goes
// to the end of made and the Transform to the front, so that destroying made in order takes the
// Transform first.
inline Korva::GameObject& MakeActiveTestGameObject(const char* name, std::vector<Object*>& made)
{
    Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    gameObject->Reset();
    if (name != nullptr)
        gameObject->SetName(name);
    made.push_back(gameObject);
    Transform* transform = static_cast<Transform*>(Object::Produce(kTransformClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    made.insert(made.begin(), transform);
    gameObject->Activate();
    return *gameObject;
}

// A script component of a test script class, added as a game adds it. Its script goes to the end
// of made and the component to the front, so that destroying made in order takes the component
// first. Null, with a test failure, when the class or the component cannot be had.
inline Korva::Component* AddTestScriptComponent(Korva::GameObject& gameObject, MonoClass* klass, const char* className, std::vector<Object*>& made)
{
    EXPECT_NE(klass, nullptr) << className;
    if (klass == nullptr)
        return nullptr;
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(kMonoScriptClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    made.push_back(script);
    script->Reset();
    script->Init(klass);
    script->Rebuild(klass);
    std::string error;
    Korva::Component* behaviour = AddComponent(gameObject, kMonoBehaviourClassID, script, &error);
    EXPECT_NE(behaviour, nullptr) << className << ": " << error;
    if (behaviour != nullptr)
        made.insert(made.begin(), behaviour);
    return behaviour;
}

// The log entries made while it lives, from any thread.
class LogRecorder
{
public:
    struct Entry
    {
        std::string text;
        int mode;
        int instanceID;
        // The logged message without the script stack trace that follows it in script calls.
        std::string message;
    };

    LogRecorder()
    {
        s_Entries.clear();
        RegisterLogToConsole(&Record);
    }
    ~LogRecorder() { RegisterLogToConsole(nullptr); }

    std::vector<Entry> Entries() const
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        return s_Entries;
    }

    // The first lines of the entries logged as errors, in order.
    std::vector<std::string> ErrorLines() const
    {
        std::vector<std::string> errors;
        for (const Entry& entry : Entries())
            if ((entry.mode & kError) != 0)
                errors.push_back(entry.message.substr(0, entry.message.find('\n')));
        return errors;
    }

private:
    static void Record(const std::string& text, int, const char*, int, int mode, int instanceID, int)
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        const size_t end = text.find('\n');
        s_Entries.push_back(Entry { text, mode, instanceID, end == std::string::npos ? text : text.substr(0, end + 1) });
    }

    static inline std::mutex s_Mutex;
    static inline std::vector<Entry> s_Entries;
};
