// Modules: the statically linked modules registered once, the interface registry, the box tests
// shared by raycast implementations, and the dynamic-library loader against a small test
// library built beside the tests.
#include "Runtime/Modules/ModuleRegistration.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Modules/LoadDylib.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

namespace
{
// Checks the module table and the loader through state shared by the whole process: the table
// keeps its records from one test to the next, and opened libraries stay cached until a test
// unloads them. The module tests therefore call RegisterAvailableModules themselves and hold
// whether or not another test ran first. The loader tests use a real library for success and a
// path that does not exist for failure, and count log lines to see what was reported.
const char kTestLibrary[] = KORVA_MODULE_TEST_LIBRARY;
const char kMissingLibrary[] = "/nonexistent/libKorvaMissingModule.so";
}

// Declared here so that the audio record's two function pointers can be compared with them.
void RegisterAudioClasses(ClassRegistrationContext& context);
void RegisterAudioICallModule();

TEST(Modules, StaticallyLinkedModulesRegisterOnce)
{
    RegisterAvailableModules();
    // Six is the number of calls in RegisterStaticallyLinkedModules; the second round shows that a
    // filled table is not filled again.
    EXPECT_EQ(GetAvailableModuleCount(), 6);
    RegisterAvailableModules();
    EXPECT_EQ(GetAvailableModuleCount(), 6);
}

TEST(Modules, AudioRegistersLastAndInstallsItsInterface)
{
    RegisterAvailableModules();
    // Audio is the last call in RegisterStaticallyLinkedModules, so its record has the highest
    // index.
    const ModuleRegistrationInfo* audio = GetAvailableModuleInfo(GetAvailableModuleCount() - 1);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->registerClassList, &RegisterAudioClasses);
    EXPECT_EQ(audio->registerBindings, &RegisterAudioICallModule);
    EXPECT_EQ(GetAvailableModuleInfo(GetAvailableModuleCount()), nullptr);
    IAudio* installed = GetIAudio();
    EXPECT_NE(dynamic_cast<AudioModule*>(installed), nullptr);
    RegisterAvailableModules();
    // The same pointer shows that a repeated call did not install a second interface.
    EXPECT_EQ(GetIAudio(), installed);
}

TEST(Modules, RaycastInterfaceIsNullUntilInstalledAndTheWorldIsPlaying)
{
    EXPECT_EQ(GetRaycastInterface(), nullptr);
    EXPECT_TRUE(IsWorldPlaying());
}

TEST(Modules, RaycastBoxTests)
{
    dynamic_array<BatchedRaycast> empty { MemLabelId(kMemTempAllocId) };
    EXPECT_FALSE(IRaycast::ComputeBatchAABB(empty).IsValid());

    dynamic_array<BatchedRaycast> batch { MemLabelId(kMemTempAllocId) };
    batch.push_back(BatchedRaycast(1, Vector3f(0, 0, 0), Vector3f(1, -2, 3)));
    batch.push_back(BatchedRaycast(2, Vector3f(-1, 5, 0), Vector3f(0, 0, 0)));
    // The bounds cover both ends of each ray: x starts at -1 from the second ray's start, and y
    // starts at -2 from the first ray's end.
    const MinMaxAABB bounds = IRaycast::ComputeBatchAABB(batch);
    EXPECT_EQ(bounds.m_Min, Vector3f(-1, -2, 0));
    EXPECT_EQ(bounds.m_Max, Vector3f(1, 5, 3));

    // The second box spans x from 2 to 4, and no ray below comes near the first, so a hit proves
    // that the search goes past the first box.
    const AABB boxes[] = { AABB(Vector3f(10, 10, 10), Vector3f(1, 1, 1)), AABB(Vector3f(3, 0, 0), Vector3f(1, 1, 1)) };
    const struct { const char* name; Vector3f from, to; bool hits; } cases[] = {
        { "touches a face", Vector3f(0, 0, 0), Vector3f(2, 0, 0), true },
        { "inside the second box", Vector3f(3, 0, 0), Vector3f(3.5f, 0, 0), true },
        { "short of every box", Vector3f(0, 0, 0), Vector3f(1.9f, 0, 0), false },
    };
    for (const auto& row : cases)
        EXPECT_EQ(IRaycast::IntersectAny(BatchedRaycast(0, row.from, row.to), boxes, 2), row.hits) << row.name;
    // The same face at x = 2 is reached with length 2 and missed with 1.5.
    EXPECT_TRUE(IRaycast::IntersectAny(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 2.0f, boxes, 2));
    EXPECT_FALSE(IRaycast::IntersectAny(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 1.5f, boxes, 2));
}

TEST(DynamicLibrary, LoadsOnceAndLooksSymbolsUp)
{
    void* handle = LoadDynamicLibrary(kTestLibrary);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(LoadDynamicLibrary(kTestLibrary), handle);
    typedef int AnswerFunction();
    AnswerFunction* answer = reinterpret_cast<AnswerFunction*>(LoadAndLookupSymbol(kTestLibrary, "KorvaTestModuleAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);

    typedef void RegisterFunction();
    RegisterFunction* registerModule = reinterpret_cast<RegisterFunction*>(LookupSymbol(handle, "RegisterModule_KorvaTest"));
    int* registrations = static_cast<int*>(LookupSymbol(handle, "gKorvaTestModuleRegistrations"));
    ASSERT_NE(registerModule, nullptr);
    ASSERT_NE(registrations, nullptr);
    // The counter lives in the library, so the test compares with its earlier value instead of
    // assuming zero.
    const int before = *registrations;
    registerModule();
    EXPECT_EQ(*registrations, before + 1);

    SerializeTest::LogCapture log;
    EXPECT_EQ(LookupSymbol(handle, "NoSuchSymbol"), nullptr);
    // The expected text stops at the colon, because the loader's own wording follows it.
    EXPECT_EQ(log.Count("Could not load symbol NoSuchSymbol : "), 1);
    // One unload is enough: the repeated loads above came from the cache and opened nothing.
    UnloadDynamicLibrary(kTestLibrary);
}

TEST(DynamicLibrary, MissingLibraryIsLoggedOnEveryTry)
{
    SerializeTest::LogCapture log;
    EXPECT_EQ(LoadDynamicLibrary(kMissingLibrary), nullptr);
    EXPECT_EQ(LoadDynamicLibrary(kMissingLibrary), nullptr);
    // Two lines for two tries show that a failed load is not cached.
    EXPECT_EQ(log.Count("ERROR: LoadDynamicLibrary(): "), 2);
}

TEST(DynamicLibrary, SymbolListStopsAtTheFirstMissingSymbol)
{
    // The value 1 is neither null nor a real symbol, so it separates a pointer that was set to
    // null from one that was never written.
    void* answer = reinterpret_cast<void*>(1);
    void* missing = reinterpret_cast<void*>(1);
    void* untouched = reinterpret_cast<void*>(1);
    SerializeTest::LogCapture log;
    // The terminator is cast so that the variadic call passes the pointer type that va_arg reads.
    EXPECT_FALSE(LoadAndLookupSymbols(kTestLibrary, "KorvaTestModuleAnswer", &answer, "NoSuchSymbol", &missing,
        "RegisterModule_KorvaTest", &untouched, static_cast<const char*>(nullptr)));
    EXPECT_NE(answer, nullptr);
    EXPECT_NE(answer, reinterpret_cast<void*>(1));
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(untouched, reinterpret_cast<void*>(1));
    EXPECT_TRUE(LoadAndLookupSymbols(kTestLibrary, "KorvaTestModuleAnswer", &answer, static_cast<const char*>(nullptr)));

    // The path is still cached from the calls above, so this returns the stored handle and the
    // unload closes that single reference.
    void* handle = LoadDynamicLibrary(kTestLibrary);
    UnloadDynamicLibrary(handle);
    EXPECT_EQ(GetPathWithPlatformSpecificDllExtension("Plugins/Render"), "Plugins/Render.dylib");
}
