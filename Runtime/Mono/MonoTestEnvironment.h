// Test support for the script test programs: starts the runtime once per test process on the
// built "Managed" folder, loads the engine and test assemblies through the script manager,
// keeps the console text of that start, and shuts the runtime down at the end.
#pragma once

#include <gtest/gtest.h>
#include <map>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Framework/TestBuildFolder.h"

class MonoTestEnvironment : public testing::Environment
{
public:
    // The build's "Managed": the engine assembly, the test assemblies, the class libraries.
    static const char* ManagedFolder()
    {
        static const std::string folder = TestBuildFolder() + "/Managed";
        return folder.c_str();
    }
    // The image of a test assembly of the managed folder, opened in the current domain; null
    // when it cannot be opened.
    static MonoImage* OpenTestImage(const char* fileName)
    {
        const std::string path = std::string(ManagedFolder()) + "/" + fileName;
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), path.c_str());
        return assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
    }
    // The same, opened once per process: each test program's tests share the image.
    static MonoImage* TestImage(const char* fileName)
    {
        MonoImage*& image = s_TestImages[fileName];
        if (image == nullptr)
            image = OpenTestImage(fileName);
        return image;
    }
    // A class of the image by its namespace and name; null when the image or the class is missing.
    static MonoClass* TestClass(MonoImage* image, const char* namespaceName, const char* name)
    {
        return image != nullptr ? mono_class_from_name(image, namespaceName, name) : nullptr;
    }
    // Debian's runtime keeps its configuration in /etc/mono.
    static const char* ConfigFolder() { return "/etc"; }
    static const std::string& StartUpLog() { return s_StartUpLog; }
    static MonoManager& Manager() { return *s_Manager; }
    // A test program with script assemblies of its own names them before the runtime starts;
    // they load after the fixed list.
    static void AddTestAssembly(const char* name)
    {
        if (s_TestAssemblyCount < kMaxTestAssemblies)
            s_TestAssemblies[s_TestAssemblyCount++] = name;
    }
    // Reads a static field of a script class into value. The first read runs the class's
    // initializer under the runtime's lock, which the test thread may wait for only in the
    // running state (see MonoThreadStates.h).
    static void ReadStaticField(MonoClass* klass, MonoClassField* field, void* value)
    {
        InScriptRunningState([&] { mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), field, value); });
    }
    // Several test files of one program may register the environment; it is made once.
    static testing::Environment* Register()
    {
        if (s_Registered == nullptr)
            s_Registered = testing::AddGlobalTestEnvironment(new MonoTestEnvironment);
        return s_Registered;
    }

    void SetUp() override
    {
        testing::internal::CaptureStdout();
        // The engine classes exist before the assemblies load, so that the class-ID map is built.
        RegisterAllClasses();
        Object::InitializeAllClasses();
        InitPathNamePersistentManager();
        const MonoPathList paths { ManagedFolder() };
        const char* arguments[] = { "TestMono", "-batchmode" };
        s_Started = InitializeMonoFromMain(paths, ConfigFolder(), 2, arguments, false);
        if (s_Started)
        {
            s_Manager = KORVA_NEW(MonoManager, kMemManager)(kMemManager, kCreateOnMainThread);
            // A reserved entry, then a listed assembly that the build does not make.
            MonoManager::AssemblyNames names { "KorvaEngine.dll", "", "GameScriptsFirstpass.dll", "NotBuilt.dll", "GameScripts.dll" };
            for (int i = 0; i < s_TestAssemblyCount; ++i)
                names.push_back(s_TestAssemblies[i]);
            s_Manager->SetAssemblyNames(names);
            s_Manager->AwakeFromLoad(kAwakeDefault);
        }
        s_StartUpLog = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(s_Started) << s_StartUpLog;
    }

    void TearDown() override
    {
        if (!s_Started)
            return;
        KORVA_DELETE(s_Manager, kMemManager);
        CleanupMono();
        CleanupPersistentManager();
        EXPECT_EQ(nullptr, MonoPathContainer::g_MonoPaths);
    }

private:
    static inline std::string s_StartUpLog;
    static inline MonoManager* s_Manager = nullptr;
    static inline bool s_Started = false;
    static constexpr int kMaxTestAssemblies = 4;
    static inline const char* s_TestAssemblies[kMaxTestAssemblies] = {};
    static inline int s_TestAssemblyCount = 0;
    static inline testing::Environment* s_Registered = nullptr;
    static inline std::map<std::string, MonoImage*> s_TestImages;
};

// Any test file of a program may register it: the runtime starts once per process and never
// restarts. The name is made unique, since several test files may be compiled as one unit.
#define KORVA_MONO_TEST_ENVIRONMENT_NAME(counter) KORVA_MONO_TEST_ENVIRONMENT_NAME_(counter)
#define KORVA_MONO_TEST_ENVIRONMENT_NAME_(counter) s_MonoTestEnvironment##counter
#define KORVA_REGISTER_MONO_TEST_ENVIRONMENT() \
    static testing::Environment* const KORVA_MONO_TEST_ENVIRONMENT_NAME(__COUNTER__) = MonoTestEnvironment::Register()
