// Test support for the binding tests: starts the runtime once per test program with the engine
// assembly and the binding test scripts ("CoreBindingScripts.dll"), with the engine classes, the
// tag tables, the time and delayed-call managers (on an injected clock) that script members
// reach, and shuts all of it down at the end.
#pragma once

#include <gtest/gtest.h>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

#ifndef KORVA_MANAGED_BUILD_DIR
#error "The binding test program is built with KORVA_MANAGED_BUILD_DIR"
#endif

class BindingTestEnvironment : public testing::Environment
{
public:
    static const char* ManagedFolder() { return KORVA_MANAGED_BUILD_DIR; }
    static MonoManager& Manager() { return *s_Manager; }
    // The game time that the time manager reads; tests advance it and call Update.
    static double& Clock() { return s_Clock; }

    void SetUp() override
    {
        testing::internal::CaptureStdout();
        RegisterAllClasses();
        Object::InitializeAllClasses();
        Korva::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Korva::GameObject::InitializeMessageHandlers();
        InitPathNamePersistentManager();
        ComponentRequirements::StaticInitialize();
        LayerTagManager::StaticInitialize();
        RegisterDefaultTagsAndLayerMasks();
        const MonoPathList paths { ManagedFolder() };
        const char* arguments[] = { "TestBindings", "-batchmode" };
        s_Started = InitializeMonoFromMain(paths, "/etc", 2, arguments, false);
        if (s_Started)
        {
            s_Manager = KORVA_NEW(MonoManager, kMemManager)(kMemManager, kCreateOnMainThread);
            s_Manager->SetAssemblyNames(MonoManager::AssemblyNames { "KorvaEngine.dll", "", "CoreBindingScripts.dll" });
            s_Manager->AwakeFromLoad(kAwakeDefault);
            ManagerContextInitializeClasses();
            SetTimeSinceStartupSource(&ReadClock);
            SetManagerPtrInContext(ManagerContext::kTimeManager, CreateGameManager(kTimeManagerClassID));
            SetManagerPtrInContext(ManagerContext::kDelayedCallManager, CreateGameManager(kDelayedCallManagerClassID));
        }
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(s_Started) << log;
    }

    void TearDown() override
    {
        if (!s_Started)
            return;
        DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
        DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kTimeManager));
        SetTimeSinceStartupSource(nullptr);
        KORVA_DELETE(s_Manager, kMemManager);
        CleanupMono();
        CleanupPersistentManager();
        ComponentRequirements::StaticDestroy();
    }

private:
    static double ReadClock() { return s_Clock; }

    static inline MonoManager* s_Manager = nullptr;
    static inline bool s_Started = false;
    static inline double s_Clock = 0.0;
};

// Calls a static method of the binding test scripts; a script exception that escapes fails the
// test and reads as its class name.
inline MonoObject* CallBindingCase(const char* className, const char* method, std::initializer_list<void*> arguments = {})
{
    MonoClass* klass = BindingTestEnvironment::Manager().GetMonoClass(className, "CoreBindingTests");
    EXPECT_NE(nullptr, klass) << className;
    if (klass == nullptr)
        return nullptr;
    MonoMethod* found = mono_class_get_method_from_name(klass, method, (int)arguments.size());
    EXPECT_NE(nullptr, found) << className << "." << method;
    if (found == nullptr)
        return nullptr;
    std::vector<void*> values(arguments);
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(found, nullptr, values.data(), &exception);
    EXPECT_EQ(nullptr, exception) << className << "." << method << ": "
        << (exception != nullptr ? mono_class_get_name(mono_object_get_class(exception)) : "");
    return exception != nullptr ? nullptr : result;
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

// The log entries made while it lives, from any thread.
class LogRecorder
{
public:
    struct Entry
    {
        std::string text;
        int mode;
        int instanceID;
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

private:
    static void Record(const std::string& text, int, const char*, int, int mode, int instanceID, int)
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Entries.push_back(Entry { text, mode, instanceID });
    }

    static inline std::mutex s_Mutex;
    static inline std::vector<Entry> s_Entries;
};
