// Scripts reach the application services through KorvaEngine.Application: paths (with the
// legacy per-application folder), platform and version texts, numeric versions, the level
// list's streaming answers, URLs through the default handler's argument vector, the frame
// rate, the language, fixed values, the external-call log and the script log callback.
#include "bindings/Application/ApplicationBindings.h"

#include "bindings/Debug/ServiceScriptsTestUtility.h"
#include "PlatformDependent/Linux/SystemLanguage.h"
#include "PlatformDependent/Linux/SystemOpener.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/SystemPaths.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Utilities/DataPaths.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Framework/TemporaryEnvironment.h"

#include <sys/stat.h>
#include <thread>

using namespace ServiceScripts;

namespace
{
// A path that doesn't exist makes stat fail, and the && then stops before info, which nothing has
// filled, is read. A link to a folder counts as a folder because stat follows links.
bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Asks through the script class, so the whole way from script to manager is covered. The mode goes
// in by address, as Mono wants value-type arguments; strings and other objects go in as the
// reference itself.
bool HasAuthorization(int mode)
{
    void* arguments[] = { &mode };
    return Unbox<bool>(Call("ApplicationCases", "HasAuthorization", arguments, 1));
}

// Gives each test its own PlayerSettings and BuildSettings in the manager context, so a test may
// change names, levels or versions freely. Other global state, such as the loaded level, the pause
// state or the working directory, isn't covered: a test that touches it must save and restore it
// itself.
class ApplicationBindings : public TemporaryEnvironmentTest
{
protected:
    // Points HOME and TMPDIR at subfolders of the temporary folder; the path test expects its
    // results below m_Folder/home and m_Folder/tmp because of this.
    ApplicationBindings() : TemporaryEnvironmentTest("korva-application", { { "HOME", "home" }, { "TMPDIR", "tmp" } }) {}

    void SetUp() override
    {
        TemporaryEnvironmentTest::SetUp();
        SetLogEntryHandler(nullptr);
        // Both old pointers have to be read before the context is overwritten below, since
        // TearDown puts them back from these fields.
        m_PreviousPlayer = GetManagerPtrFromContext(ManagerContext::kPlayerSettings);
        m_PreviousBuild = GetManagerPtrFromContext(ManagerContext::kBuildSettings);
        m_Player = KORVA_NEW(PlayerSettings, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
        m_Build = KORVA_NEW(BuildSettings, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, m_Player);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, m_Build);
        // Console lines would open the player log now that player settings exist.
        m_Player->SetUsePlayerLog(false);
    }
    // The previous managers go back into the context before the test's own are deleted, so the
    // context at no moment points at a freed object.
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, m_PreviousPlayer);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, m_PreviousBuild);
        KORVA_DELETE(m_Player, kMemBaseObject);
        KORVA_DELETE(m_Build, kMemBaseObject);
        TemporaryEnvironmentTest::TearDown();
    }
    // Asks the scripts afresh on each call, so changes to the settings or the environment between
    // two calls show up. The order is data, streaming assets, cache folder, temporary folder.
    std::vector<std::string> Paths() { return StringArrayOf(Call("ApplicationCases", "Paths")); }

    PlayerSettings* m_Player = nullptr;
    BuildSettings* m_Build = nullptr;
    Object* m_PreviousPlayer = nullptr;
    Object* m_PreviousBuild = nullptr;
};
}

TEST_F(ApplicationBindings, PathsAreTheApplicationsFoldersAndAreCreated)
{
    std::vector<std::string> paths = Paths();
    ASSERT_EQ(4u, paths.size());
    EXPECT_EQ(GetApplicationPath() + "/Contents", paths[0]);
    EXPECT_EQ(GetStreamingAssetsPath(), paths[1]);
    EXPECT_EQ(m_Folder + "/home/Library/Caches/" + GetMainBundleIdentifier(), paths[2]);
    EXPECT_EQ(m_Folder + "/tmp/" + GetMainBundleIdentifier(), paths[3]);
    // Nothing in the test makes these two folders, so their presence shows that asking for the
    // paths created them.
    EXPECT_TRUE(IsFolder(paths[2]));
    EXPECT_TRUE(IsFolder(paths[3]));

    // A folder an earlier player made from the company and product names keeps being used.
    m_Player->SetCompanyName("A.B");
    m_Player->SetProductName("My Game");
    // The company "A.B" is expected as the folder "A._", while the product "My Game" keeps its
    // space.
    const std::string legacy = m_Folder + "/home/Library/Caches/A._/My Game";
    // The legacy folder must exist before the paths are asked for again, since it is an existing
    // folder that takes precedence over the one named after the bundle identifier.
    ASSERT_TRUE(CreateDirectoryRecursive(legacy));
    EXPECT_EQ(legacy, Paths()[2]);

    // No base folder: no path, and nothing is created.
    unsetenv("TMPDIR");
    EXPECT_EQ("", Paths()[3]);
}

TEST_F(ApplicationBindings, PlatformVersionsAndFixedValues)
{
    const std::vector<std::string> texts = StringArrayOf(Call("ApplicationCases", "Texts"));
    const std::vector<std::string> expectedTexts = { "4.3.3f1", "", "", "" };
    EXPECT_EQ(expectedTexts, texts);
    EXPECT_EQ(1, Unbox<int>(Call("ApplicationCases", "Platform")));
    EXPECT_EQ(0, Unbox<int>(Call("ApplicationCases", "StreamedBytes")));
    EXPECT_EQ(2, Unbox<int>(Call("ApplicationCases", "InternetReachability")));

    SetIsWorldPlaying(true);
    std::vector<bool> flags;
    // Script booleans arrive as bytes; each nonzero byte becomes true, so the comparison doesn't
    // depend on which nonzero value stands for it.
    for (uint8_t flag : ArrayOf<uint8_t>(Call("ApplicationCases", "Flags")))
        flags.push_back(flag != 0);
    EXPECT_EQ((std::vector<bool> { true, false, false, false }), flags) << "playing, not editor, not web, no web security";
    SetIsWorldPlaying(false);
    EXPECT_EQ(0, ArrayOf<uint8_t>(Call("ApplicationCases", "Flags"))[0]);
    // The rest of the program runs in play mode.
    SetIsWorldPlaying(true);

    // The number holds decimal digits as hex digits: two for the major version, one each for minor
    // and patch, one for the release letter, three for the build. "3.5.7b2" gives 03, 5, 7, 6,
    // 002, so 0x03576002, and "10.1.2a12" gives 10, 1, 2, 4, 012. The letters a, b, d and f give
    // 4, 6, 2 and 8. Without a letter the digit is 8, an unknown letter gives 0, and an empty text
    // gives 0 as a whole.
    const struct { const char* text; uint32_t value; } versions[] = {
        { "", 0 },
        { "4.3", 0x04308000 },
        { "3.5.7b2", 0x03576002 },
        { "4.3.3f1", 0x04338001 },
        { "10.1.2a12", 0x10124012 },
        { "4.0.0d3", 0x04002003 },
        { "4.0.0x3", 0x04000003 },
    };
    for (const auto& row : versions)
    {
        void* arguments[] = { MonoStringNew(row.text) };
        EXPECT_EQ(row.value, (uint32_t)Unbox<int>(CallEngine("Application", "GetNumericKorvaVersion", arguments, 1))) << row.text;
    }
    // The value is deliberately different from the running version 4.3.3f1, so the check proves
    // that the answer comes from the build settings: 4.2.1f4 gives 04, 2, 1, 8, 004.
    m_Build->m_NumericVersion = GetNumericVersion("4.2.1f4");
    EXPECT_EQ(0x04218004u, (uint32_t)Unbox<int>(CallEngine("Application", "GetBuildKorvaVersion")));
}

TEST_F(ApplicationBindings, PlatformAndWebSecurityAnswerOnAnyThread)
{
    MonoObject* platform = nullptr;
    MonoObject* texts = nullptr;
    std::string platformRaised;
    std::string textsRaised;
    std::thread worker([&] {
        // A thread made by native code has to be attached to the runtime before it may run script
        // code, and it detaches with the same handle before it ends.
        void* handle = AttachMonoThread(mono_get_root_domain());
        // InvokeIn returns the name of the raised exception, or an empty string if there was none,
        // and writes the result through its last argument. The worker only collects these; they
        // are checked on the main thread after the join, which also rules out a race on the
        // captured variables.
        platformRaised = InvokeIn(TestClass("ApplicationCases"), "Platform", nullptr, 0, &platform);
        textsRaised = InvokeIn(TestClass("ApplicationCases"), "Texts", nullptr, 0, &texts);
        DetachMonoThread(handle);
    });
    worker.join();
    EXPECT_EQ("", platformRaised);
    EXPECT_EQ(1, Unbox<int>(platform));
    EXPECT_EQ("System.ArgumentException", textsRaised) << "the version text checks the thread";
}

TEST_F(ApplicationBindings, LevelStreamingAnswersFromTheBuildSettings)
{
    m_Build->levels = { "Assets/Intro.scene", "Assets/Main.scene", "Assets/End.scene" };
    EXPECT_EQ(3, Unbox<int>(Call("ApplicationCases", "LevelCount")));
    // With three levels the valid indices are 0 to 2, so -1 and 3 are the nearest ones outside on
    // either side. They must give no progress and not be loadable, rather than fail.
    const struct { int index; float progress; bool loadable; } indices[] = {
        { -1, 0.0f, false }, { 0, 1.0f, true }, { 2, 1.0f, true }, { 3, 0.0f, false },
    };
    for (const auto& row : indices)
    {
        // The row is const while Mono's argument array holds plain void pointers, so the cast
        // drops the const.
        void* arguments[] = { (void*)&row.index };
        EXPECT_EQ(row.progress, Unbox<float>(Call("ApplicationCases", "StreamProgress", arguments, 1))) << row.index;
        EXPECT_EQ(row.loadable, Unbox<bool>(Call("ApplicationCases", "CanLoad", arguments, 1))) << row.index;
    }
    void* unknown[] = { MonoStringNew("NoSuchLevel") };
    // Progress by name is 1 even for a level that doesn't exist, so it can't be used to find out
    // whether a level is there; CanLoadByName, checked next, tells that.
    EXPECT_EQ(1.0f, Unbox<float>(Call("ApplicationCases", "StreamProgressByName", unknown, 1))) << "the name is not read";
    EXPECT_FALSE(Unbox<bool>(Call("ApplicationCases", "CanLoadByName", unknown, 1)));
    // "main" finds "Assets/Main.scene": the folder and the extension aren't part of a level's
    // name.
    void* known[] = { MonoStringNew("main") };
    EXPECT_TRUE(Unbox<bool>(Call("ApplicationCases", "CanLoadByName", known, 1))) << "level names ignore case";
}

TEST_F(ApplicationBindings, LevelStateComesFromLevelLoading)
{
    m_Build->levels = { "Assets/Intro.scene", "Assets/Main.scene" };
    // gLoadLevel outlives the test, so its level is put back at the end. The checks in between are
    // EXPECTs, which carry on after a failure, so the restoring line is still reached.
    const int savedLevel = gLoadLevel.m_LoadedLevel;
    gLoadLevel.m_LoadedLevel = 1;
    EXPECT_EQ(1, Unbox<int>(Call("ApplicationCases", "LoadedLevel")));
    // Index 1 leads to "Assets/Main.scene" in the list above, and the name is that path without
    // folder and extension.
    EXPECT_EQ("Main", MonoStringToCpp(reinterpret_cast<MonoString*>(Call("ApplicationCases", "LoadedLevelName"))));
    EXPECT_EQ(PlayerGetLevelCount(), Unbox<int>(Call("ApplicationCases", "LevelCount")));
    EXPECT_EQ(IsLoadingLevel(), Unbox<bool>(Call("ApplicationCases", "IsLoadingLevel")));
    gLoadLevel.m_LoadedLevel = savedLevel;
}

TEST_F(ApplicationBindings, QuitAndCancelQuitSetTheInputManagersFlag)
{
    // The fixture doesn't replace the input manager, so this test swaps in its own. That way the
    // quit request lands on a throwaway object and not on one the rest of the program uses.
    Object* previous = GetManagerPtrFromContext(ManagerContext::kInputManager);
    InputManager* input = KORVA_NEW(InputManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
    SetManagerPtrInContext(ManagerContext::kInputManager, input);
    EXPECT_FALSE(input->ShouldQuit());
    Call("ApplicationCases", "Quit");
    EXPECT_TRUE(input->ShouldQuit());
    Call("ApplicationCases", "CancelQuit");
    EXPECT_FALSE(input->ShouldQuit());
    // The old manager is put back before the test's one is deleted, so the context doesn't keep a
    // dangling pointer.
    SetManagerPtrInContext(ManagerContext::kInputManager, previous);
    KORVA_DELETE(input, kMemBaseObject);
}

TEST_F(ApplicationBindings, RunInBackgroundIsThePlayerSetting)
{
    const PlayerPause savedPause = GetPlayerPause();
    m_Player->runInBackground = false;
    EXPECT_FALSE(Unbox<bool>(Call("ApplicationCases", "RunInBackground")));
    // The pause state is written directly so that the setter has something to undo; the check
    // below would otherwise pass on a player that was already running.
    gPlayerPause = kPlayerPaused;
    bool on = true;
    void* arguments[] = { &on };
    Call("ApplicationCases", "SetRunInBackground", arguments, 1);
    EXPECT_TRUE(m_Player->runInBackground);
    EXPECT_TRUE(Unbox<bool>(Call("ApplicationCases", "RunInBackground")));
    EXPECT_EQ(kPlayerRunning, GetPlayerPause()) << "turning it on resumes a paused player";
    gPlayerPause = savedPause;
}

TEST_F(ApplicationBindings, UnknownLevelsAreLoggedAndGiveNoOperation)
{
    m_Build->levels = { "Assets/Intro.scene" };
    ServiceLogRecorder recorder;
    void* byName[] = { MonoStringNew("NoSuchLevel") };
    // A name that isn't in the list resolves to index -1, which then appears in the logged message
    // next to the name.
    EXPECT_EQ(nullptr, Call("ApplicationCases", "LoadByName", byName, 1));
    EXPECT_NE(nullptr, recorder.Find("Level 'NoSuchLevel' (-1) couldn't be loaded because it has not been added to the build settings.\n"
                                     "To add a level to the build settings use the menu File->Build Settings..."));
    int index = 7;
    void* byIndex[] = { &index };
    EXPECT_EQ(nullptr, Call("ApplicationCases", "LoadByIndex", byIndex, 1));
    // When loading by index there is no name to report, so the quotes stay empty and the number
    // identifies the request.
    EXPECT_NE(nullptr, recorder.Find("Level '' (7) couldn't be loaded"));
    // A level of the build settings whose file does not exist is not loaded either.
    void* missingFile[] = { MonoStringNew("Intro") };
    Call("ApplicationCases", "LoadNow", missingFile, 1);
    EXPECT_NE(nullptr, recorder.Find("Level 'Intro' (0) couldn't be loaded")) << "the name resolved to its index";
    // None of the three failed requests may leave a load pending, since that would carry over into
    // later tests.
    EXPECT_FALSE(IsLoadingLevel());
}

TEST_F(ApplicationBindings, DontDestroyOnLoadKeepsLiveObjectsOnly)
{
    // The list is global and may already hold entries, so the test counts from its present size
    // instead of expecting exactly one.
    const size_t before = gLoadLevel.m_DontDestroyOnLoad.size();
    TextAsset* kept = static_cast<TextAsset*>(Object::Produce(TextAsset::GetClassIDStatic(), 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(kept);
    TextAsset* gone = static_cast<TextAsset*>(Object::Produce(TextAsset::GetClassIDStatic(), 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    // The wrapper has to be made while the object is alive. After the destruction below it is a
    // script object whose native object is gone, which is the case under test.
    MonoObject* goneWrapper = Scripting::ScriptingWrapperFor(gone);
    DestroySingleObject(gone);
    // The live object comes last, but as null and the destroyed one add nothing, its entry is the
    // only new one and is found at the back. The cast on null gives all three elements the same
    // type, which the loop's initializer list needs.
    for (MonoObject* target : { (MonoObject*)nullptr, goneWrapper, wrapper })
    {
        void* arguments[] = { target };
        Call("ApplicationCases", "Keep", arguments, 1);
    }
    ASSERT_EQ(before + 1, gLoadLevel.m_DontDestroyOnLoad.size()) << "null and destroyed targets are ignored";
    EXPECT_EQ(kept->GetInstanceID(), gLoadLevel.m_DontDestroyOnLoad.back().GetInstanceID());
    // Cuts off the entry this test added before the object it refers to is destroyed, so the
    // global list is left as it was found.
    gLoadLevel.m_DontDestroyOnLoad.resize_uninitialized(before);
    DestroySingleObject(kept);
}

TEST_F(ApplicationBindings, BackgroundLoadingPriorityIsThePreloadThreads)
{
    // The loading thread keeps a priority only while it runs; an idle one keeps its own.
    const ThreadPriority saved = GetPreloadManager().GetThreadPriority();
    for (int priority : { 0, 1, 4, 2 })
    {
        void* arguments[] = { &priority };
        Call("ApplicationCases", "SetLoadingPriority", arguments, 1);
        // The script's answer is compared with the manager's own and not with the value just set,
        // because an idle loading thread need not take the new priority over.
        EXPECT_EQ((int)GetPreloadManager().GetThreadPriority(), Unbox<int>(Call("ApplicationCases", "LoadingPriority")));
    }
    GetPreloadManager().SetThreadPriority(saved);
}

namespace
{
// The opener takes a plain function pointer, which can't carry any state of a test, so the
// recorded calls are kept here. The test has to clear them before it starts.
std::vector<std::vector<std::string> > gSpawns;
// Stands in for starting a program: it records the program name followed by every entry of argv up
// to the closing null, argv[0] included, and reports success without launching anything.
bool RecordSpawn(const char* program, char* const* argv)
{
    std::vector<std::string> call { program };
    for (int i = 0; argv[i] != nullptr; ++i)
        call.push_back(argv[i]);
    gSpawns.push_back(call);
    return true;
}
}

TEST_F(ApplicationBindings, OpenURLHandsTheTextToTheDefaultHandlerAsOneArgument)
{
    gSpawns.clear();
    SetSystemOpenerSpawnFunction(&RecordSpawn);
    // Quotes, semicolons, spaces, ampersands and backquotes all mean something to a shell. Each
    // text must come out unchanged as a single argument, which holds only if it isn't passed
    // through a command line.
    const char* urls[] = {
        "https://example.org/page?a=1&b=2",
        "http://x/'; touch /tmp/korva-pwned; echo '$(id)`id`",
        "file:///tmp/with space/and\"quote",
    };
    {
        ServiceLogRecorder recorder;
        for (const char* url : urls)
        {
            void* arguments[] = { MonoStringNew(url) };
            Call("ApplicationCases", "OpenURL", arguments, 1);
        }
        void* empty[] = { MonoStringNew("") };
        Call("ApplicationCases", "OpenURL", empty, 1);
        EXPECT_TRUE(recorder.Entries().empty()) << "the URL is not logged";
    }
    // The recording function is taken out before the ASSERT below, which leaves the test at once
    // on failure and would otherwise leave it installed for later tests.
    SetSystemOpenerSpawnFunction(nullptr);
    ASSERT_EQ(3u, gSpawns.size()) << "an empty URL starts nothing";
    // "xdg-open" is expected twice: first as the program to start, then as argv[0]. The URL is the
    // only real argument.
    for (size_t i = 0; i < gSpawns.size(); ++i)
        EXPECT_EQ((std::vector<std::string> { "xdg-open", "xdg-open", urls[i] }), gSpawns[i]);
}

TEST_F(ApplicationBindings, CaptureScreenshotQueuesAnAbsolutePathWithTheFactorClamped)
{
    const std::string savedDirectory = File::GetCurrentDirectory();
    File::SetCurrentDirectory("/games/korva");
    // The factor is held within 0 to 16, so 2 stays, 20 becomes 16 and -3 becomes 0. A relative
    // name is put behind the current directory at the time of the call, while one that starts with
    // a slash is kept. Each request replaces the one before it.
    const struct { const char* name; int superSize; const char* queuedPath; int queuedSuperSize; } cases[] = {
        { "shot.png", 2, "/games/korva/shot.png", 2 },
        { "/shots/big.png", 20, "/shots/big.png", 16 },
        { "shots/negative.png", -3, "/games/korva/shots/negative.png", 0 },
    };
    for (const auto& row : cases)
    {
        // The row is const and Mono takes the address of a changeable int, hence the copy.
        int superSize = row.superSize;
        void* arguments[] = { MonoStringNew(row.name), &superSize };
        Call("ApplicationCases", "CaptureScreenshot", arguments, 2);
        EXPECT_TRUE(IsScreenshotQueued()) << row.name;
        EXPECT_EQ(row.queuedPath, GetQueuedScreenshotPath()) << row.name;
        EXPECT_EQ(row.queuedSuperSize, GetQueuedScreenshotSuperSize()) << row.name;
    }
    File::SetCurrentDirectory(savedDirectory);

    // Off the main thread the call raises and the pending request stays as it was.
    std::string raised;
    std::thread worker([&] {
        void* handle = AttachMonoThread(mono_get_root_domain());
        int superSize = 1;
        void* arguments[] = { MonoStringNew("worker.png"), &superSize };
        MonoObject* result = nullptr;
        raised = InvokeIn(TestClass("ApplicationCases"), "CaptureScreenshot", arguments, 2, &result);
        DetachMonoThread(handle);
    });
    worker.join();
    EXPECT_EQ("System.ArgumentException", raised);
    // This is the path of the table's last row, so the worker's "worker.png" didn't replace it.
    EXPECT_EQ("/games/korva/shots/negative.png", GetQueuedScreenshotPath());
}

TEST_F(ApplicationBindings, TargetFrameRateIsStoredUnchanged)
{
    const int before = GetTargetFrameRateFromScripting();
    // The values cover an ordinary, a very large and a negative rate: none is clamped or turned
    // into a default. Each is read back both natively and through the scripts.
    for (int rate : { 30, 100000, -5 })
    {
        void* arguments[] = { &rate };
        Call("ApplicationCases", "SetTargetFrameRate", arguments, 1);
        EXPECT_EQ(rate, GetTargetFrameRateFromScripting());
        EXPECT_EQ(rate, Unbox<int>(Call("ApplicationCases", "TargetFrameRate")));
    }
    SetTargetFrameRate(before);
}

TEST_F(ApplicationBindings, PreferredLanguageComesFromTheLocaleEnvironment)
{
    const char* names[] = { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" };
    // The flag keeps an unset variable apart from one set to an empty text, so the environment can
    // be restored exactly.
    std::vector<std::pair<bool, std::string> > saved;
    for (const char* name : names)
    {
        const char* value = getenv(name);
        saved.push_back({ value != nullptr, value != nullptr ? value : "" });
    }
    // The four values follow the order of names, which is also the order of precedence. LANGUAGE
    // may hold a list, of which the part before the first colon counts. "C.UTF-8" in LC_ALL ends
    // the search with no language, so "fr_FR" in LANG isn't reached. A null in a row means the
    // variable is removed, unlike an empty text.
    const struct { const char* name; const char* values[4]; const char* expected; } cases[] = {
        { "LANGUAGE's first entry", { "pt_BR:en_US", "de_DE.UTF-8", nullptr, "fr_FR" }, "pt_BR" },
        { "empty LANGUAGE falls through", { "", "de_DE.UTF-8", nullptr, nullptr }, "de_DE.UTF-8" },
        { "LC_MESSAGES before LANG", { nullptr, nullptr, "sv_SE", "fr_FR" }, "sv_SE" },
        { "the C locale names no language", { nullptr, "C.UTF-8", nullptr, "fr_FR" }, "" },
        { "nothing set", { nullptr, nullptr, nullptr, nullptr }, "" },
    };
    for (const auto& row : cases)
    {
        for (int i = 0; i < 4; ++i)
        {
            if (row.values[i] != nullptr)
                setenv(names[i], row.values[i], 1);
            else
                unsetenv(names[i]);
        }
        EXPECT_EQ(row.expected, systeminfo::GetFirstPreferredLanguage()) << row.name;
    }
    for (int i = 0; i < 4; ++i)
    {
        if (saved[i].first)
            setenv(names[i], saved[i].second.c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

TEST(SystemLanguage, FirstTwoLettersPickTheLanguage)
{
    // Whatever follows the first two letters is ignored, so "zh-Hans" and "he_IL.UTF-8" work alike
    // with either separator. Several codes may share a value: "iw" and "he" give 17, "hr" and "sr"
    // give 31. Unknown, empty and one-letter codes all give 40.
    const struct { const char* code; int value; } cases[] = {
        { "zh-Hans", 6 }, { "pt-BR", 28 }, { "iw", 17 }, { "he_IL.UTF-8", 17 }, { "hr", 31 }, { "sr", 31 },
        { "in", 20 }, { "en_GB.UTF-8", 10 }, { "vi", 39 }, { "af", 0 }, { "xx", 40 }, { "", 40 }, { "e", 40 },
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.value, systeminfo::SystemLanguageFromCode(row.code)) << row.code;
    // The language depends on the machine running the test, so the script's answer is compared
    // with the native one and not with a fixed number.
    EXPECT_EQ(systeminfo::GetSystemLanguage(), Unbox<int>(Call("ApplicationCases", "SystemLanguage")));
}

TEST_F(ApplicationBindings, ExternalCallsAreLoggedAsPlainLines)
{
    ServiceLogRecorder recorder;
    int number = 3;
    void* arguments[] = { MonoStringNew("Greet"), &number, MonoStringNew("a \"b\"") };
    Call("ApplicationCases", "ExternalCall", arguments, 3);
    // The call is written out like a line of script: numbers stand bare, texts go in double
    // quotes, and quotes inside a text get a backslash, so a "b" becomes "a \"b\"".
    const LoggedEntry* entry = recorder.Find("External Call: Greet(3,\"a \\\"b\\\"\");");
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(kLog, entry->mode);
    // Text from scripts is never a format.
    void* eval[] = { MonoStringNew("%s%n%d") };
    // Used as a printf format, this text would read arguments that were never passed; it must
    // reach the log character for character.
    Call("ApplicationCases", "ExternalEval", eval, 1);
    EXPECT_NE(nullptr, recorder.Find("External Call: %s%n%d"));
}

TEST_F(ApplicationBindings, CommitSuicideWithTypeOneLogsAFatalError)
{
    ServiceLogRecorder recorder;
    int type = 1;
    void* arguments[] = { &type };
    CallEngine("Application", "CommitSuicide", arguments, 1);
    const LoggedEntry* entry = recorder.Find("Intentionally caused fatal error");
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(0x8011, entry->mode);
    // The argument array holds the address of type, so changing the variable is enough to change
    // what the next call receives.
    type = 5;
    CallEngine("Application", "CommitSuicide", arguments, 1);
    EXPECT_EQ(1u, recorder.Entries().size()) << "other types do nothing";
}

TEST_F(ApplicationBindings, ScriptLogCallbackGetsEveryMessageWithItsType)
{
    // Empties what earlier tests may have left in the script's list; the returned messages are
    // dropped on purpose.
    Call("ApplicationCases", "TakeLogged");
    bool threaded = false;
    void* arguments[] = { &threaded };
    Call("ApplicationCases", "RegisterCallback", arguments, 1);
    {
        ServiceLogRecorder recorder;
        void* log[] = { MonoStringNew("to the callback"), nullptr };
        Call("DebugCases", "Log", log, 2);
        void* error[] = { MonoStringNew("an error"), nullptr };
        Call("DebugCases", "LogError", error, 2);
        void* warning[] = { MonoStringNew("a warning"), nullptr };
        Call("DebugCases", "LogWarning", warning, 2);
        ErrorString("an engine error");
        // Not threaded: a message logged on another thread does not reach scripts.
        std::thread worker([] { ErrorString("from a worker"); });
        // The worker has finished before the list is read, so its message is absent because it was
        // held back and not because it was late.
        worker.join();
    }
    const std::vector<std::string> logged = StringArrayOf(Call("ApplicationCases", "TakeLogged"));
    // Each entry reads type, message, and whether a stack trace came with it. Errors are type 0,
    // warnings 2 and plain logs 3. Messages logged by scripts carry a trace, while the one raised
    // in native code has none.
    const std::vector<std::string> expected = {
        "3|to the callback|trace", "0|an error|trace", "2|a warning|trace", "0|an engine error|no trace",
    };
    EXPECT_EQ(expected, logged);

    Call("ApplicationCases", "UnregisterCallback");
    {
        ServiceLogRecorder recorder;
        ErrorString("after removal");
    }
    // The earlier TakeLogged emptied the list, so an entry here could only come from the message
    // logged after the callback was removed.
    EXPECT_TRUE(StringArrayOf(Call("ApplicationCases", "TakeLogged")).empty());
}

TEST_F(ApplicationBindings, ThreadedLogCallbackAlsoGetsOtherThreadsMessages)
{
    Call("ApplicationCases", "TakeLogged");
    bool threaded = true;
    void* arguments[] = { &threaded };
    Call("ApplicationCases", "RegisterCallback", arguments, 1);
    {
        ServiceLogRecorder recorder;
        std::thread worker([] {
            // With the threaded callback, a message logged on this thread can lead to script code,
            // so the worker is attached to the runtime before it logs.
            void* handle = AttachMonoThread(mono_get_root_domain());
            WarningString("a worker's warning");
            DetachMonoThread(handle);
        });
        // The join comes before the callback is unregistered; in the other order the warning might
        // be logged too late to be delivered.
        worker.join();
    }
    Call("ApplicationCases", "UnregisterCallback");
    const std::vector<std::string> expected = { "2|a worker's warning|no trace" };
    EXPECT_EQ(expected, StringArrayOf(Call("ApplicationCases", "TakeLogged")));
}

TEST_F(ApplicationBindings, UserAuthorizationThroughTheManager)
{
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    // The manager is shared by the whole program, so rights and requests are reset both before and
    // after the test.
    manager.Reset();
    // The mode is a set of bits: 3 is 1 and 2 together, the rights held from the start, and 4 is a
    // further one. Once 4 is granted, all of 7 = 1 + 2 + 4 is held.
    EXPECT_TRUE(HasAuthorization(3)) << "both rights from the start";
    EXPECT_FALSE(HasAuthorization(4));
    EXPECT_EQ(0, Unbox<int>(CallEngine("Application", "GetUserAuthorizationRequestMode_Internal")));

    // The caller gets a reference of its own to the operation, which keeps it alive past the reply
    // so that IsDone can still be read; the Release at the end gives it back.
    AsyncOperation* pending = manager.RequestUserAuthorization(4);
    EXPECT_EQ(4, Unbox<int>(CallEngine("Application", "GetUserAuthorizationRequestMode_Internal")));
    bool reply = true;
    bool remember = false;
    void* arguments[] = { &reply, &remember };
    CallEngine("Application", "ReplyToUserAuthorizationRequest", arguments, 2);
    EXPECT_TRUE(pending->IsDone());
    EXPECT_EQ(0, Unbox<int>(CallEngine("Application", "GetUserAuthorizationRequestMode_Internal")));
    EXPECT_TRUE(HasAuthorization(7));
    pending->Release();
    manager.Reset();
}

TEST_F(ApplicationBindings, AuthorizationRequestsComeBackAsScriptOperations)
{
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    manager.Reset();
    int granted = 1;
    void* grantedArguments[] = { &granted };
    MonoObject* done = Call("ApplicationCases", "Request", grantedArguments, 1);
    ASSERT_NE(nullptr, done);
    // The script object keeps the native operation's address in a field, and this reads it without
    // adding a reference.
    AsyncOperation* doneOperation = ScriptingObjectWithIntPtrField<AsyncOperation>(done).GetPtr();
    ASSERT_NE(nullptr, doneOperation);
    EXPECT_EQ(0, manager.GetAuthorizationRequest()) << "no pending request for a granted right";
    void* doneArguments[] = { done };
    EXPECT_TRUE(Unbox<bool>(Call("ApplicationCases", "IsDone", doneArguments, 1)));

    int missing = 4;
    void* missingArguments[] = { &missing };
    MonoObject* pending = Call("ApplicationCases", "Request", missingArguments, 1);
    AsyncOperation* pendingOperation = ScriptingObjectWithIntPtrField<AsyncOperation>(pending).GetPtr();
    ASSERT_NE(nullptr, pendingOperation);
    // One reference belongs to the script object and one to the manager, which needs the operation
    // to complete it when the reply comes.
    EXPECT_EQ(2, pendingOperation->GetReferenceCount()) << "the handle's and the manager's";
    {
        ServiceLogRecorder recorder;
        // A negative priority is used because it must be refused with a logged error, leaving the
        // priority at 0.
        int priority = -3;
        void* stateArguments[] = { pending, &priority };
        const std::vector<float> state = ArrayOf<float>(Call("ApplicationCases", "OperationState", stateArguments, 2));
        EXPECT_EQ((std::vector<float> { 0.0f, 0.0f, 0.0f, 1.0f }), state) << "pending, no progress, priority 0, activation fixed on";
        EXPECT_NE(nullptr, recorder.Find("Priority can't be set to negative value"));
    }
    manager.ReplyToUserAuthorizationRequest(true, false);
    void* pendingArguments[] = { pending };
    EXPECT_TRUE(Unbox<bool>(Call("ApplicationCases", "IsDone", pendingArguments, 1)));
    // The manager lets go of its reference when it answers, so only the script object's is left.
    EXPECT_EQ(1, pendingOperation->GetReferenceCount());

    // The finalizer's release drops the handle's reference once.
    pendingOperation->Retain();
    MonoMethod* destroy = mono_class_get_method_from_name(EngineClass("AsyncOperation"), "InternalDestroy", 0);
    ASSERT_NE(nullptr, destroy);
    MonoObject* exception = nullptr;
    mono_runtime_invoke(destroy, pending, nullptr, &exception);
    // The second call must do nothing: the first took the count from 2 to 1 and cleared the field,
    // so there is no operation left to release. Otherwise an explicit destroy followed by the
    // finalizer would release twice.
    mono_runtime_invoke(destroy, pending, nullptr, &exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ(1, pendingOperation->GetReferenceCount()) << "released once, the field cleared";
    pendingOperation->Release();

    // The first 30 characters are exactly the exception's name and its colon; the message after
    // them isn't compared.
    EXPECT_EQ("System.NullReferenceException:", MonoStringToCpp(reinterpret_cast<MonoString*>(Call("ApplicationCases", "ReadEmptyOperation"))).substr(0, 30));
    manager.Reset();
}

TEST(CrashReporterBindings, ThereAreNoReports)
{
    EXPECT_EQ(0, Unbox<int>(Call("CrashReportCases", "ReportCount")));
    // Having no reports must still give an array, empty and with string elements, and not null, so
    // that scripts can loop over it without a check.
    MonoObject* reports = CallEngine("CrashReport", "GetReports");
    ASSERT_NE(nullptr, reports);
    EXPECT_EQ(0, mono_array_length_safe(reinterpret_cast<MonoArray*>(reports)));
    EXPECT_EQ(mono_get_string_class(), mono_class_get_element_class(mono_object_get_class(reports)));

    // Both variables start with values that differ from the expected ones, so the checks show that
    // the call really wrote to them.
    double time = 5.0;
    MonoString* data = MonoStringNew("unchanged");
    // The last two are output parameters: the time goes in by address, and the text as the address
    // of the reference, so that the call can replace the string object itself.
    void* arguments[] = { MonoStringNew("any id"), &time, &data };
    CallEngine("CrashReport", "GetReportData", arguments, 3);
    EXPECT_EQ(0.0, time);
    EXPECT_EQ("", MonoStringToCpp(data));
    ASSERT_NE(nullptr, data);
    void* removeArguments[] = { MonoStringNew("any id") };
    // Removing a report that doesn't exist answers false and raises nothing.
    EXPECT_FALSE(Unbox<bool>(CallEngine("CrashReport", "RemoveReport", removeArguments, 1)));
}
