// Start-up and shutdown of the player. Every start-up failure prints one console line and ends
// the process with status 1 at once: nothing is rolled back.
#include "Runtime/Misc/Player.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "PlatformDependent/Linux/ApplicationServices.h"
#include "PlatformDependent/Linux/GraphicsContextEGL.h"
#include "PlatformDependent/Linux/PlatformUtilities.h"
#include "PlatformDependent/OSX/PlayerAppDelegate.h"
#include "PlatformDependent/OSX/GameCenter.h"
#include "PlatformDependent/OSX/ScreenSelector.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/Cursors.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Math/FloatExceptions.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ReproductionLog.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/SceneUnloading.h"
#include "Runtime/Misc/SystemPaths.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Network/PlayerCommunicator/ProfilerConnection.h"
#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Profiler/MemoryProfilerStats.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/HardwareInfoReporter.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

#ifndef KORVA_SOURCE_REVISION
#define KORVA_SOURCE_REVISION "000000000000"
#endif
#ifndef KORVA_SCRIPT_RUNTIME_LIBRARY_DIR
// A build can name another folder. With this default the class libraries are looked for in
// "/usr/lib/mono/4.5".
#define KORVA_SCRIPT_RUNTIME_LIBRARY_DIR "/usr/lib"
#endif

bool g_PopUpWindow = false;
// True just around the screen selector call in SetupKorvaPlayer, so other code can tell the
// configuration step from normal running.
bool gIsConfiguring = false;
const char* const kMainData = "mainData";

namespace
{
// Kept from PlayerMain because the application delegate starts the player through
// SetupKorvaPlayerFromApplication, which takes no arguments. The pointer refers to the process's
// own argv, which stays valid until the process ends, so nothing is copied.
int s_ArgC = 0;
const char** s_ArgV = nullptr;
// Lets the start and the cleanup each take effect once. The quit paths call RuntimeCleanup
// directly and atexit calls it again, so the second call must find this false.
bool g_RuntimeInitialized = false;
// Set near the end of InitializeEngineGraphics, so a failed device start leaves it false.
bool s_EngineGraphicsInitialized = false;

const char* const kEngineVersion = "4.3.3f1";
// The runtime the player carries as its own: the installed one (its class libraries under
// "mono/4.5", its native library beside them); a game that ships "Managed/mono" uses its own.
const char* const kScriptRuntimeLibraryFolder = KORVA_SCRIPT_RUNTIME_LIBRARY_DIR;
const char* const kScriptRuntimeConfigFolder = "/etc";
const char* const kClassLibraryProfile = "mono/4.5";
const char* const kBuiltinExtraResources = "Resources/korva_builtin_extra";
const char* const kDefaultResourcesInBundle = "Resources/korva default resources";

// Does not return, and callers rely on that: they have no return statement after it. The exit
// still runs the handlers registered with atexit, RuntimeCleanup among them.
void ExitWithConsoleLine(const char* line)
{
    // The line is passed as an argument and not as the format, because it can hold a folder name
    // with a percent sign in it.
    printf_console("%s", line);
    fflush(stdout);
    exit(1);
}

// The folder the engine resolves relative paths against is also the process's own, so that
// whatever the runtime writes beside it (a crash dump) lands in the game's folder, not in the
// folder the player was started from.
void SetPlayerCurrentFolder(const std::string& folder)
{
    File::SetCurrentDirectory(folder);
    // A failure here is only reported. The engine's own current folder has already been changed by
    // then, and start-up goes on.
    if (chdir(folder.c_str()) != 0)
        printf_console("The player could not make '%s' its current folder\n", folder.c_str());
}

// Why no data folder was chosen: the folder beside the player is missing or has no mainData.
std::string DescribeMissingDataFolder()
{
    const std::string besideData = AppendPathName(GetApplicationFolder(), "Data");
    // Tells the two cases apart for the user. With the player in "/g", a missing "/g/Data" gives
    // the first message, and an existing "/g/Data" gives the second.
    if (!IsDirectoryCreated(besideData))
        return Format("Failed to locate data folder: '%s' does not exist\n", besideData.c_str());
    return Format("Failed to locate data folder: '%s' holds no mainData file\n", besideData.c_str());
}

// Folders given to the script runtime: "Managed" first (the game's assemblies), and the class
// libraries: the game's "Managed/mono" when it ships one, else the player's own runtime's.
struct ScriptRuntimeFolders
{
    MonoPathList paths;
    std::string config;
    std::string classLibraries;
};

// Decides by the presence of "Managed/mono". For "/g/Data" with that folder, the class libraries
// are "/g/Data/Managed/mono/4.5" and the path list has one entry. Without it they are "mono/4.5"
// under the player's runtime folder, which also joins the path list as second entry.
ScriptRuntimeFolders ChooseScriptRuntimeFolders(const std::string& dataFolder)
{
    ScriptRuntimeFolders folders;
    const std::string managed = AppendPathName(dataFolder, "Managed");
    folders.paths.push_back(managed);
    if (IsDirectoryCreated(AppendPathName(managed, "mono")))
        folders.classLibraries = AppendPathName(managed, kClassLibraryProfile);
    else
    {
        folders.classLibraries = AppendPathName(kScriptRuntimeLibraryFolder, kClassLibraryProfile);
        // Added after "Managed", so the game's assemblies keep the first place in the list.
        folders.paths.push_back(kScriptRuntimeLibraryFolder);
    }
    // The game's own runtime configuration when it ships one, else the system's (its library
    // map names the native helpers that the class libraries call).
    folders.config = AppendPathName(dataFolder, "Managed/etc");
    // Checked apart from "Managed/mono": a game may ship its own class libraries and still use the
    // system's configuration, or the other way round.
    if (!IsDirectoryCreated(folders.config))
        folders.config = kScriptRuntimeConfigFolder;
    return folders;
}

// Changes the 26 letters A to Z and leaves every other byte alone, so the result does not depend
// on the locale and multi-byte characters survive. 'K' (75) becomes 'k' (107). The text is taken
// by value, so the caller's string is unchanged.
std::string ToLowerASCII(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = (char)(c + ('a' - 'A'));
    }
    return text;
}

// Runs the settings' load step again before a display mode is chosen; both the windowed and the
// batch switch begin with it. Without a quality settings object it does nothing.
void ReapplyQualitySettings()
{
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->AwakeFromLoad(kAwakeDefault);
}

// Belongs after PlayerCleanup, which destroys the graphics device that uses these contexts. The
// main context goes first, and the master context is cleaned up only if there is a valid one.
void ReleaseMainContexts()
{
    DestroyMainContextGL();
    if (IsMasterGraphicsContextValid())
        CleanupMasterContext();
}

// Batch mode has no application: frames run back to back until a quit is accepted.
void RunBatchmodeFramesUntilQuit()
{
    // Stays true once set, so a termination request that remains pending does not ask for a quit
    // again in every frame.
    bool quitSignalSeen = false;
    for (;;)
    {
        PlayerLoop(true);
        // Fetched anew in each round and tested for null, since the quit state lives in this
        // manager.
        InputManager* input = GetInputManagerPtr();
        // A termination signal quits as Application.Quit does, once per signal.
        if (input != nullptr && IsTerminationRequested() && !quitSignalSeen)
        {
            quitSignalSeen = true;
            input->QuitApplication();
        }
        // A script can still cancel in PlayerCleanup, which then returns false and the frames go
        // on. Once it returns true the engine is gone, so the loop has to end before another
        // PlayerLoop call.
        if (input != nullptr && input->ShouldQuit() && PlayerCleanup(true, false))
            break;
    }
}
}

std::string GetEngineVersionText()
{
    return std::string(kEngineVersion) + " (" + KORVA_SOURCE_REVISION + ")";
}

// Must come before anything that allocates through the memory manager or depends on a registered
// initializer. A second call returns at once, so the atexit handler is not registered twice.
void RuntimeInitialize()
{
    if (g_RuntimeInitialized)
        return;
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    g_RuntimeInitialized = true;
    // The memory manager comes up before the registered initializers, which may allocate;
    // RuntimeCleanup takes the two down in the opposite order.
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    // Covers the exits that do not call the cleanup themselves, such as a failed start-up through
    // ExitWithConsoleLine.
    atexit(&RuntimeCleanup);
}

void RuntimeCleanup()
{
    if (!g_RuntimeInitialized)
        return;
    // Cleared before the work starts, so a further call, from atexit or from within a cleanup
    // handler, returns immediately.
    g_RuntimeInitialized = false;
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    File::CleanupClass();
    GetMemoryManager().FrameMaintenance(true);
    // Last, because the steps above may still release memory through the manager.
    MemoryManager::StaticDestroy();
}

// Sets up the runtime and the arguments, then takes one of two ways. Batch mode runs start-up,
// frames and shutdown right here and ends in exit. Otherwise the application object takes over
// control, and start-up comes back through SetupKorvaPlayerFromApplication.
int PlayerMain(int argc, const char** argv)
{
    RuntimeInitialize();
    s_ArgC = argc;
    s_ArgV = argv;

    // Has to precede every HasARGV and GetFirstValueForARGV call below, which look up the
    // arguments stored here.
    SetupArgv(argc, argv);
    RegisterAvailableModules();
    ParseGfxDeviceArgs();

    if (HasARGV("force-gl-ref"))
        g_ForceGLRefDevice = true;
    if (HasARGV("popupwindow"))
        g_PopUpWindow = true;

    const bool batchmode = IsBatchmode();

    // Logging is redirected before the player is set up, so the messages of the engine start reach
    // the chosen file.
    if (HasARGV("logfile"))
        LogOutputToSpecificFile(GetFirstValueForARGV("logfile").c_str());
    if (HasARGV("cleanedLogFile"))
    {
        const std::string cleanedLog = GetFirstValueForARGV("cleanedLogFile");
        // A file that cannot be opened is skipped without a message. An opened stream is handed
        // over and stays open.
        if (FILE* stream = fopen(cleanedLog.c_str(), "w"))
            InitializeCleanedLogFile(stream);
    }

    if (batchmode)
    {
        // Installed before the long start-up, so a signal that arrives during it can still be
        // noticed by the frame loop.
        InstallTerminationSignalHandlers();
        SetupKorvaPlayer(true, s_ArgC, s_ArgV);
        RunBatchmodeFramesUntilQuit();
        ReleaseMainContexts();
        RuntimeCleanup();
        // The runtime is already cleaned up, so the atexit call of RuntimeCleanup finds its flag
        // cleared and does nothing.
        exit(0);
    }
    // The delegate starts the player once launching has finished and quits from its frame.
    PlayerApplication application;
    PlayerAppDelegate delegate;
    NSApplicationMain(application, delegate);
    RuntimeCleanup();
    return 0;
}

void SetupKorvaPlayerFromApplication()
{
    SetupKorvaPlayer(false, s_ArgC, s_ArgV);
}

// Runs the start-up in a fixed order: folders, script runtime, engine without graphics,
// configuration dialog, graphics, display mode, first level. Each stage uses what the one before
// it set up; the dialog, for example, comes after the settings are read and before the graphics
// start.
void SetupKorvaPlayer(bool batchmode, int argc, const char** argv)
{
    // Just for the first part of the start. PlayerInitEngineNoGraphics later makes the data folder
    // current.
    SetPlayerCurrentFolder(GetApplicationFolder());
    SetupFileLimits();

    const std::string dataFolder = SelectDataFolder();
    if (dataFolder.empty())
        ExitWithConsoleLine(DescribeMissingDataFolder().c_str());

    // The folder that holds the executable is the application's contents folder: "Data" and
    // "Resources" lie in it.
    const std::string contents = GetApplicationFolder();
    const ScriptRuntimeFolders runtime = ChooseScriptRuntimeFolders(dataFolder);
    // The runtime ends the process by itself when its core library is missing; the player says
    // why first. Going on without a script runtime would fail later on a missing root domain.
    const std::string coreLibrary = AppendPathName(runtime.classLibraries, "mscorlib.dll");
    if (!IsFileCreated(coreLibrary))
    {
        printf_console("The script runtime's class library '%s' was not found\n", coreLibrary.c_str());
        ExitWithConsoleLine("Failed to initialize the script runtime\n");
    }
    if (!InitializeMonoFromMain(runtime.paths, runtime.config, argc, argv, false))
        ExitWithConsoleLine("Failed to initialize the script runtime\n");

    // From here on the data folder is the current one, so "mainData" can be opened by its bare
    // name.
    if (!PlayerInitEngineNoGraphics(dataFolder, contents))
        ExitWithConsoleLine("Failed to initialize engine\n");

    // The start-up configuration dialog, never in batch mode or while a reproduction runs.
    gIsConfiguring = true;
    if (!batchmode && !RunningReproduction())
        DisplayScreenSelectorIfNecessary();
    gIsConfiguring = false;

    if (!PlayerInitEngineGraphics(batchmode))
        ExitWithConsoleLine("Failed to initialize engine graphics\n");

    // Comes after PlayerInitEngineGraphics, since both switches reapply the quality settings and
    // act on the screen manager.
    if (batchmode)
        SwitchToBatchmode();
    else if (!SwitchToStandaloneDefaultSettings())
        ExitWithConsoleLine("Korva could not switch resolutions\n");

    GetScreenManager().SetAllowCursorLock(true);

    if (!PlayerLoadFirstLevel())
        ExitWithConsoleLine("Failed to load the first level\n");
    // Follows the level load, so that the level's scripts are there to receive the first pause and
    // focus messages.
    PlayerInitState();
}

// Ends with the settings and input read from "mainData" but no graphics device made. Each failure
// prints its reason and returns false, and SetupKorvaPlayer then ends the process.
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& contentsFolder)
{
    BatchInitializeReproductionLog();
    // Tested with the full path, because the data folder has not been made current yet.
    if (!IsFileCreated(AppendPathName(dataFolder, kMainData)))
    {
        printf_console("No mainData file was found, quitting player!\n");
        return false;
    }
    // The persistent manager must exist before the remaps are added to it and before the first
    // data file is read.
    InitPathNamePersistentManager();
    SetPlayerCurrentFolder(dataFolder);
    AddPathRemapsForBuiltinResources(contentsFolder);
    if (!InitializeEngineNoGraphics())
    {
        printf_console("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    // An empty string means success; otherwise it holds the reason, which goes to the console.
    const std::string error = PlayerLoadSettingsAndInput(kMainData);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    StartPlayerConnection(dataFolder);
    return true;
}

void StartPlayerConnection(const std::string& dataFolder)
{
    // Whether this is a development build is known once the build settings are read. A folder
    // with the connection's configuration started it already with the script runtime.
    const BuildSettings* build = GetBuildSettingsPtr();
    if (PlayerConnection::IsDevelopmentPlayer(dataFolder, build != nullptr && build->isDebugBuild))
    {
        PlayerConnection::Initialize(dataFolder, false);
        InstallPlayerConnectionLogging(true);
    }
    else
        printf_console("%s", PlayerConnection::kNotStartedLine);
    ProfilerConnection::Initialize();
}

// Maps two built-in resource names to real files. For the contents folder "/g" the first becomes
// "/g/Resources/korva default resources". The second keeps a relative target, so it depends on the
// current folder, which PlayerInitEngineNoGraphics has set to the data folder.
void AddPathRemapsForBuiltinResources(const std::string& contentsFolder)
{
    PersistentManager& persistentManager = GetPersistentManager();
    persistentManager.SetPathRemap("library/korva default resources", AppendPathName(contentsFolder, kDefaultResourcesInBundle).c_str());
    // The key is the lower-case form "resources/korva_builtin_extra", while the target keeps its
    // capital R for file systems that distinguish case.
    persistentManager.SetPathRemap(ToLowerASCII(kBuiltinExtraResources).c_str(), kBuiltinExtraResources);
}

// The order matters: classes are registered before they are initialized, and the message
// identifiers and managers follow. The classes' own initialize calls come last, when the screen,
// GUI and input managers are in place.
bool InitializeEngineNoGraphics()
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    InitFloatExceptions();
    InitializeMemoryProfilerStats();
    KorvaProfiler::Initialize();
    InitializeBatchDelete();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    Korva::GameObject::InitializeMessageIdentifiers();
    ManagerContextInitializeClasses();
    RenderBufferManager::InitRenderBufferManager();
    InitScreenManager();
    InitGUIManager();
    InputInit();
    Object::CallInitializeClass();
    return true;
}

// Starts the device first, then reads the global managers, then checks the script assemblies. An
// empty string from the GPU check or from the manager load means success.
bool PlayerInitEngineGraphics(bool batchmode)
{
    if (!InitializeEngineGraphics(batchmode))
    {
        printf_console("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const std::string unsupported = GetGraphicsCaps().CheckGPUSupported();
    if (!unsupported.empty())
    {
        printf_console("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }
    GetHardwareInfoReporter().ReportHardwareInfo();
    const std::string error = PlayerLoadGlobalManagers(kMainData);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    // A game with scripts needs the engine assembly; its loading has said why it failed.
    MonoManager* scripts = GetMonoManagerPtr();
    // A game that lists no assemblies passes without this check. The test for an empty image list
    // stands before the index, because indexing an empty list would read past its end.
    if (scripts != nullptr && !scripts->GetAssemblyNames().empty()
        && (scripts->GetScriptImages().empty() || scripts->GetScriptImages()[MonoManager::kEngineAssembly] == nullptr))
    {
        printf_console("PlayerInitEngineGraphics: the engine assembly could not be loaded\n");
        return false;
    }
    GUIStyle::SetDefaultFont(nullptr);
    return true;
}

// Can be called again: once graphics are up it returns true without repeating the work.
bool InitializeEngineGraphics(bool batchmode)
{
    if (s_EngineGraphicsInitialized)
        return true;
    printf_console("Initialize engine version: %s\n", GetEngineVersionText().c_str());
    // Told to the graphics layer before the device is created, so that the creation can take the
    // mode into account.
    SetGraphicsBatchMode(batchmode);
    if (!InitializeGfxDevice())
        return false;
    CreateJobScheduler();
    Shader::LoadDefaultShaders();
    Object::CallPostInitializeClass();
    Korva::GameObject::InitializeMessageHandlers();
    BuiltinResourceManager::InitializeAllResources();
    // Set before the callbacks run, so a callback that asks for graphics initialization again
    // returns at once.
    s_EngineGraphicsInitialized = true;
    GlobalCallbacks::Get().initializedEngineGraphics.Invoke();
    return true;
}

// Takes the engine down from its users to its foundations: objects, then shaders, then classes,
// then the job scheduler and the device. Destroying the device earlier would leave the objects and
// shaders without the device that their GPU resources belong to.
void CleanupEngine()
{
    // Lets outstanding rendering finish before the resources it may use are released.
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    KorvaProfiler::CleanupGfx();
    TextMeshGenerator2::Flush();
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->Cleanup();
    CleanupAllObjects();
    CleanupShaders();
    MessageIdentifier::Cleanup();
    Object::CleanupAllClasses();
    RenderBufferManager::CleanupRenderBufferManager();
    CleanupGUIManager();
    DestroyJobScheduler();
    DestroyGfxDevice();
    Cursors::CleanupCursors();
    ReleaseScreenManager();
    // Log forwarding stops here because PlayerCleanup closes the connection itself shortly
    // afterwards.
    InstallPlayerConnectionLogging(false);
    ReleaseLogHandlers();
}

// Takes the size and mode saved in the preferences, each with the project's default as fallback. A
// windowed start uses these values as they are; a full-screen start may replace them by the
// current resolution.
bool SwitchToStandaloneDefaultSettings()
{
    ReapplyQualitySettings();
    PlayerSettings& settings = GetPlayerSettings();
    int width = PlayerPrefs::GetInt("Screenmanager Resolution Width", settings.defaultScreenWidth);
    int height = PlayerPrefs::GetInt("Screenmanager Resolution Height", settings.defaultScreenHeight);
    const int fullscreen = PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", settings.defaultIsFullScreen ? 1 : 0);
    // One missing key is enough to drop both values. With a saved width of 1280, no saved height
    // and the native option on, a 1920 by 1080 screen gives 1920 by 1080, not 1280 with a default
    // height.
    if (fullscreen != 0 && (!PlayerPrefs::HasKey("Screenmanager Resolution Width") || !PlayerPrefs::HasKey("Screenmanager Resolution Height")))
    {
        if (settings.defaultIsNativeResolution)
        {
            const ScreenManager::Resolution current = GetScreenManager().GetCurrentResolution();
            width = current.width;
            height = current.height;
        }
    }
    const bool result = GetScreenManager().SetResolutionImmediate(width, height, fullscreen != 0, 0);
    GetScreenManager().SetShowCursor(true);
    return result;
}

bool SwitchToBatchmode()
{
    ReapplyQualitySettings();
    return GetScreenManager().SwitchToBatchmode();
}

// Asks first and shuts down afterwards. The steps that stop video, network and loading run only
// once the quit is certain, so a cancelled quit leaves them running.
bool NotifyPlayerQuit(bool forceQuit)
{
    // Without player settings no game has been loaded, so there is nobody to ask and the quit is
    // accepted.
    if (GetManagerPtrFromContext(ManagerContext::kPlayerSettings) == nullptr)
        return true;
    InputManager* input = GetInputManagerPtr();
    // Marks the quit as requested before the scripts hear of it. A script cancels by withdrawing
    // the request, which ShouldQuit shows below. With forceQuit, or without an input manager, the
    // answer is not consulted.
    if (input != nullptr)
        input->QuitApplication();
    SendMessageToEveryone(kPlayerQuit, MessageData());
    if (!forceQuit && input != nullptr && !input->ShouldQuit())
        return false;

    if (IAudio* audio = GetIAudio())
        audio->StopVideoTextures();
    for (int slot : { (int)ManagerContext::kNetworkManager, (int)ManagerContext::kMasterServerInterface })
    {
        // Either network manager may be absent; an empty slot is skipped.
        if (Object* manager = GetGameManagerIfExists(slot))
            static_cast<GameManager*>(manager)->NetworkOnApplicationQuit();
    }
    // Gives the cursor back to the desktop: visible, unlocked, and with locking no longer allowed.
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetShowCursor(true);
        screen->SetCursorInsideWindow(false);
        screen->SetLockCursor(false);
        screen->SetAllowCursorLock(false);
    }
    // Loading is stopped here, and PlayerCleanup releases the loader afterwards.
    StopPreloadManager();
    return true;
}

// Asks the scripts first, then releases everything in order of dependence. After a true result no
// further frame may run. With cleanupEverything false, the engine objects and the script runtime
// are left in place.
bool PlayerCleanup(bool cleanupEverything, bool forceQuit)
{
    // Written directly and not through SetPlayerPause, so the quit handlers see a paused player
    // but no pause message is sent.
    gPlayerPause = kPlayerPaused;
    if (!NotifyPlayerQuit(forceQuit))
    {
        gPlayerPause = kPlayerRunning;
        return false;
    }
    ReleasePreloadManager();
    // Comes after the quit messages, so preferences that scripts set in their quit handlers are
    // saved too.
    PlayerPrefs::Sync();
    InputShutdown();
    // The bridge lets go of its script objects before the script runtime goes.
    ShutdownGameCenter();
    if (cleanupEverything)
    {
        CleanupEngine();
        // The script runtime goes after the engine, because engine objects may still refer to
        // script objects while they are destroyed.
        CleanupMono();
    }
    // Waits until the objects are gone, since they were loaded through this manager.
    CleanupPersistentManager();
    CleanupMemoryProfilerStats();
    ProfilerConnection::Cleanup();
    KorvaProfiler::Cleanup();
    // Says goodbye while the connection still exists; the cleanup below then removes it.
    if (PlayerConnection* connection = PlayerConnection::GetPtr())
        connection->SendQuitAndDisconnect();
    PlayerConnection::Cleanup();
    GetHardwareInfoReporter().Shutdown();
    return true;
}

bool DoQuit()
{
    if (!PlayerCleanup(true, false))
        return false;
    // The device was destroyed within PlayerCleanup, so nothing draws into the contexts any more.
    ReleaseMainContexts();
    RuntimeCleanup();
    exit(0);
}

// Gives the folder set at build time, "/usr/lib" by default, even when the game brings its own
// "Managed/mono".
std::string GetApplicationNativeLibsPath()
{
    return kScriptRuntimeLibraryFolder;
}
