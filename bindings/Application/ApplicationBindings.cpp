// The internal calls of KorvaEngine.Application. All are static and check the main thread,
// except the platform and web-security values, which are fixed for the process.
#include "bindings/Application/ApplicationBindings.h"

#include "bindings/AsyncOperation/AsyncOperationBindings.h"

#include "PlatformDependent/Linux/SystemLanguage.h"
#include "PlatformDependent/Linux/SystemOpener.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Utilities/DataPaths.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstdlib>

namespace
{
// Serves the script class Application by passing its calls to the engine's managers and player
// functions. Most functions check the thread, convert script strings and booleans to native
// values, make one engine call and convert the result back. Level queries by index use the build
// settings alone, while queries by name also look at levels from asset bundles. Log messages
// travel the other way: SetLogCallbackDefined registers LogCallbackImplementation, which forwards
// them to a script method. Two tables pair script names with functions by position, and
// ExportKorvaEngineApplication registers them.
const char kKorvaVersion[] = "4.3.3f1";
// The platform number of the stand-alone player.
const int kPlatformStandalonePlayer = 1;
// Returned by get_internetReachability as a fixed answer; the network is not examined.
const int kReachableViaLocalAreaNetwork = 2;

// The player starts its quit sequence at the next frame; a script may cancel it while
// "OnApplicationQuit" is being sent.
void Application_CUSTOM_Quit()
{
    // The check takes the script-side member name and comes before any engine state is touched.
    // The same pattern opens the other functions that need the main thread.
    SCRIPTINGAPI_THREAD_CHECK("Quit");
    GetInputManager().QuitApplication();
}

void Application_CUSTOM_CancelQuit()
{
    SCRIPTINGAPI_THREAD_CHECK("CancelQuit");
    // Goes to the same input manager that took the quit request, since that is where the request
    // is held.
    GetInputManager().CancelQuitApplication();
}

int Application_Get_Custom_PropLoadedLevel()
{
    SCRIPTINGAPI_THREAD_CHECK("get_loadedLevel");
    return PlayerGetLoadedLevel();
}

MonoString* Application_Get_Custom_PropLoadedLevelName()
{
    SCRIPTINGAPI_THREAD_CHECK("get_loadedLevelName");
    // MonoStringNew makes a managed string from the characters, so the script's result does not
    // depend on the native string's lifetime.
    return MonoStringNew(PlayerGetLoadedLevelName().c_str());
}

// Null when the level cannot be resolved; the resolver logs why.
MonoObject* Application_CUSTOM_LoadLevelAsync(MonoString* levelName, int index, ScriptingBool additive, ScriptingBool mustCompleteNextFrame)
{
    SCRIPTINGAPI_THREAD_CHECK("LoadLevelAsync");
    // Declared outside the block so that it outlives the name and path strings, which are
    // destroyed before the script object is created.
    PreloadLevelOperation* operation = nullptr;
    {
        const KorvaStr name = ICallString { levelName }.AsUTF8();
        KorvaStr levelPath;
        KorvaStr assetPath;
        int levelIndex = -1;
        // Both the name and the index go to the resolver, which fills the two paths and the level
        // index. These are used only when it returns true; otherwise operation stays null.
        if (GetLevelAndAssetPath(name, index, &levelPath, &assetPath, &levelIndex))
        {
            // Any non-zero value selects additive loading, as a ScriptingBool is an integer and
            // not a C++ bool.
            const PreloadLevelOperation::LoadingMode mode = additive != 0 ? PreloadLevelOperation::kLoadAdditiveLevel : PreloadLevelOperation::kLoadLevel;
            operation = PreloadLevelOperation::LoadLevel(levelPath, assetPath, levelIndex, mode, mustCompleteNextFrame != 0);
        }
    }
    // A null operation must not be wrapped, so the script receives null instead of an operation
    // object that would stand for nothing.
    return operation != nullptr ? CreateScriptingAsyncOperation(operation) : nullptr;
}

ScriptingBool Application_Get_Custom_PropIsLoadingLevel()
{
    SCRIPTINGAPI_THREAD_CHECK("get_isLoadingLevel");
    // Native booleans are turned into exactly 1 or 0 before they cross to the script side.
    return IsLoadingLevel() ? 1 : 0;
}

// A null target or one that no longer exists is ignored.
void Application_CUSTOM_DontDestroyOnLoad(ReadOnlyScriptingObjectOfType<Object> target)
{
    SCRIPTINGAPI_THREAD_CHECK("DontDestroyOnLoad");
    if (Object* object = target.GetPtr())
        DontDestroyOnLoad(object);
}

int Application_Get_Custom_PropBackgroundLoadingPriority()
{
    SCRIPTINGAPI_THREAD_CHECK("get_backgroundLoadingPriority");
    // The priority crosses as a plain integer, so the script enum and ThreadPriority must use the
    // same numbers.
    return (int)GetPreloadManager().GetThreadPriority();
}

void Application_Set_Custom_PropBackgroundLoadingPriority(int priority)
{
    SCRIPTINGAPI_THREAD_CHECK("set_backgroundLoadingPriority");
    GetPreloadManager().SetThreadPriority((ThreadPriority)priority);
}

// Without build settings the count is 0, which makes the index checks below reject every index
// instead of reading a null pointer.
int BuildLevelCount()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? settings->GetLevelCount() : 0;
}

int Application_Get_Custom_PropLevelCount()
{
    SCRIPTINGAPI_THREAD_CHECK("get_levelCount");
    // Asks the player and not BuildLevelCount(), which serves the index checks; a change to one
    // does not reach the other.
    return PlayerGetLevelCount();
}

// The parameter is unnamed because the name is not looked at: the answer is 1 for any name. Use
// CanStreamedLevelBeLoadedByName to learn whether a level exists.
float Application_CUSTOM_GetStreamProgressForLevelByName(MonoString*)
{
    SCRIPTINGAPI_THREAD_CHECK("GetStreamProgressForLevelByName");
    return 1.0f;
}

float Application_CUSTOM_GetStreamProgressForLevel(int levelIndex)
{
    SCRIPTINGAPI_THREAD_CHECK("GetStreamProgressForLevel");
    // Progress is all or nothing. With 3 levels in the build, indices 0 to 2 give 1.0, while 3 and
    // -1 give 0.0.
    return levelIndex >= 0 && levelIndex < BuildLevelCount() ? 1.0f : 0.0f;
}

int Application_Get_Custom_PropStreamedBytes()
{
    SCRIPTINGAPI_THREAD_CHECK("get_streamedBytes");
    // A constant, in line with the progress functions above, which never report a partly loaded
    // level.
    return 0;
}

// Looks in the build settings first and then among the levels that asset bundles have brought in.
// Missing build settings do not end the search; the bundles are still asked.
bool HasLevelNamed(const KorvaStr& name)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    // The null test must come first, and -1 is the index that means the name was not found.
    if (settings != nullptr && settings->GetLevelIndex(name) != -1)
        return true;
    return GetHasLateBoundLevelFromAssetBundle(name);
}

ScriptingBool Application_CUSTOM_CanStreamedLevelBeLoadedByName(MonoString* levelName)
{
    SCRIPTINGAPI_THREAD_CHECK("CanStreamedLevelBeLoadedByName");
    const KorvaStr name = ICallString { levelName }.AsUTF8();
    return HasLevelNamed(name) ? 1 : 0;
}

ScriptingBool Application_CUSTOM_CanStreamedLevelBeLoaded(int levelIndex)
{
    SCRIPTINGAPI_THREAD_CHECK("CanStreamedLevelBeLoaded");
    // Covers build levels only. A level that comes from an asset bundle has no index here and has
    // to be asked for by name.
    return levelIndex >= 0 && levelIndex < BuildLevelCount() ? 1 : 0;
}

ScriptingBool Application_Get_Custom_PropIsPlaying()
{
    SCRIPTINGAPI_THREAD_CHECK("get_isPlaying");
    return IsWorldPlaying() ? 1 : 0;
}

ScriptingBool Application_Get_Custom_PropIsEditor()
{
    SCRIPTINGAPI_THREAD_CHECK("get_isEditor");
    // Fixed at 0, as this is the player's own binding; get_isWebPlayer below answers the same way.
    return 0;
}

ScriptingBool Application_Get_Custom_PropIsWebPlayer()
{
    SCRIPTINGAPI_THREAD_CHECK("get_isWebPlayer");
    return 0;
}

int Application_Get_Custom_PropPlatform()
{
    // Reads a compile-time constant and touches no engine state, so it needs no main-thread check.
    return kPlatformStandalonePlayer;
}

ScriptingBool Application_Get_Custom_PropRunInBackground()
{
    SCRIPTINGAPI_THREAD_CHECK("get_runInBackground");
    return GetPlayerRunInBackground() ? 1 : 0;
}

void Application_Set_Custom_PropRunInBackground(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_runInBackground");
    // Comparing with 0 accepts any non-zero script value as true.
    SetPlayerRunInBackground(value != 0);
}

MonoString* Application_Get_Custom_PropDataPath()
{
    SCRIPTINGAPI_THREAD_CHECK("get_dataPath");
    // The path functions here and below differ only in the native function they ask; each call
    // builds a new managed string.
    return MonoStringNew(GetAppDataPath());
}

MonoString* Application_Get_Custom_PropStreamingAssetsPath()
{
    SCRIPTINGAPI_THREAD_CHECK("get_streamingAssetsPath");
    return MonoStringNew(GetStreamingAssetsPath());
}

MonoString* Application_Get_Custom_PropPersistentDataPath()
{
    SCRIPTINGAPI_THREAD_CHECK("get_persistentDataPath");
    return MonoStringNew(GetPersistentDataPathApplicationSpecific());
}

MonoString* Application_Get_Custom_PropTemporaryCachePath()
{
    SCRIPTINGAPI_THREAD_CHECK("get_temporaryCachePath");
    return MonoStringNew(GetTemporaryCachePathApplicationSpecific());
}

MonoString* Application_Get_Custom_PropSrcValue()
{
    SCRIPTINGAPI_THREAD_CHECK("get_srcValue");
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Missing player settings give an empty string and not null, so scripts can use the result
    // without a null check. The absolute URL below follows the same rule.
    return MonoStringNew(settings != nullptr ? settings->srcValue.c_str() : "");
}

MonoString* Application_Get_Custom_PropAbsoluteURL()
{
    SCRIPTINGAPI_THREAD_CHECK("get_absoluteURL");
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return MonoStringNew(settings != nullptr ? settings->absoluteURL.c_str() : "");
}

void Application_CUSTOM_Internal_ExternalCall(MonoString* script)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_ExternalCall");
    // The script text is passed as an argument and not as the format, so percent signs in it are
    // printed as they are.
    const std::string message = Format("External Call: %s", ICallString { script }.AsUTF8().c_str());
    // The call is only written to the log as an ordinary message; no outside page or program
    // receives it.
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLog, 0, 0);
}

MonoString* Application_Get_Custom_PropKorvaVersion()
{
    SCRIPTINGAPI_THREAD_CHECK("get_korvaVersion");
    return MonoStringNew(kKorvaVersion);
}

int Application_CUSTOM_GetBuildKorvaVersion()
{
    SCRIPTINGAPI_THREAD_CHECK("GetBuildKorvaVersion");
    const BuildSettings* settings = GetBuildSettingsPtr();
    // Taken from the loaded build settings, whereas get_korvaVersion returns the constant compiled
    // into this file, so the two answer different questions. Without settings the result is 0.
    return settings != nullptr ? (int)settings->m_NumericVersion : 0;
}

int Application_CUSTOM_GetNumericKorvaVersion(MonoString* version)
{
    SCRIPTINGAPI_THREAD_CHECK("GetNumericKorvaVersion");
    const KorvaStr text = ICallString { version }.AsUTF8();
    // Parses the text given by the script and does not look at the running version or the build
    // settings.
    return (int)GetNumericVersion(text.c_str());
}

ScriptingBool Application_Get_Custom_PropWebSecurityEnabled()
{
    // Constant for the process, so it can be answered on any thread.
    return 0;
}

MonoString* Application_Get_Custom_PropWebSecurityHostUrl()
{
    return MonoStringNew("");
}

void Application_CUSTOM_OpenURL(MonoString* url)
{
    SCRIPTINGAPI_THREAD_CHECK("OpenURL");
    // Failures are not reported, and the URL is not logged: it may carry a token.
    OpenWithSystemHandler(std::string(ICallString { url }.AsUTF8().c_str()));
}

// The path is made absolute and the factor clamped by the screenshot queue; the player loop
// writes the file at the end of the frame.
void Application_CUSTOM_CaptureScreenshot(MonoString* filename, int superSize)
{
    SCRIPTINGAPI_THREAD_CHECK("CaptureScreenshot");
    QueueScreenshot(std::string(ICallString { filename }.AsUTF8().c_str()), superSize);
}

// Ends the process on purpose in one of three ways, to exercise crash handling: a trap for 0, a
// fatal log message for 1 and abort() for 2. Any other mode returns without doing anything.
void Application_CUSTOM_CommitSuicide(int mode)
{
    SCRIPTINGAPI_THREAD_CHECK("CommitSuicide");
    if (mode == 0)
    {
        printf_console("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
        // A real null dereference is undefined behaviour that a compiler may remove; the trap is
        // certain to end the process abnormally. The console line has to come first, as nothing
        // after this runs.
        __builtin_trap();
    }
    else if (mode == 1)
        DebugStringToFile("Intentionally caused fatal error", 0, __FILE__, __LINE__, kError | kFatal | kReportBug, 0, 0);
    else if (mode == 2)
        abort();
}

int Application_Get_Custom_PropTargetFrameRate()
{
    SCRIPTINGAPI_THREAD_CHECK("get_targetFrameRate");
    // Reads back through the scripting-specific getter, while the setter below uses the general
    // SetTargetFrameRate.
    return GetTargetFrameRateFromScripting();
}

void Application_Set_Custom_PropTargetFrameRate(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_targetFrameRate");
    SetTargetFrameRate(value);
}

int Application_Get_Custom_PropSystemLanguage()
{
    SCRIPTINGAPI_THREAD_CHECK("get_systemLanguage");
    return systeminfo::GetSystemLanguage();
}

void Application_CUSTOM_SetLogCallbackDefined(ScriptingBool defined, ScriptingBool threaded)
{
    SCRIPTINGAPI_THREAD_CHECK("SetLogCallbackDefined");
    // Passing null removes the callback, so a script that drops its handler also stops the
    // forwarding. The threaded flag is handed over in either case.
    RegisterLogCallback(defined != 0 ? &LogCallbackImplementation : nullptr, threaded != 0);
}

int Application_Get_Custom_PropInternetReachability()
{
    SCRIPTINGAPI_THREAD_CHECK("get_internetReachability");
    return kReachableViaLocalAreaNetwork;
}

MonoObject* Application_CUSTOM_RequestUserAuthorization(int mode)
{
    SCRIPTINGAPI_THREAD_CHECK("RequestUserAuthorization");
    // The manager's operation is wrapped like a level load, so a script can wait for the user's
    // answer and then ask HasUserAuthorization for the outcome.
    return CreateScriptingAsyncOperation(GetUserAuthorizationManager().RequestUserAuthorization(mode));
}

ScriptingBool Application_CUSTOM_HasUserAuthorization(int mode)
{
    SCRIPTINGAPI_THREAD_CHECK("HasUserAuthorization");
    return GetUserAuthorizationManager().HasUserAuthorization(mode) ? 1 : 0;
}

void Application_CUSTOM_ReplyToUserAuthorizationRequest(ScriptingBool reply, ScriptingBool remember)
{
    SCRIPTINGAPI_THREAD_CHECK("ReplyToUserAuthorizationRequest");
    // Carries the answer back to the manager that holds the request; remember is passed along with
    // it and is not stored here.
    GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(reply != 0, remember != 0);
}

int Application_CUSTOM_GetUserAuthorizationRequestMode_Internal()
{
    SCRIPTINGAPI_THREAD_CHECK("GetUserAuthorizationRequestMode_Internal");
    // Tells the script which mode is being asked for, so that it can show the right question
    // before it replies.
    return GetUserAuthorizationManager().GetAuthorizationRequest();
}

// Matched with the function table below by position alone: DontDestroyOnLoad, for example, is
// nineteenth in both. The order differs from that of the definitions above, so a new call must be
// added at the same place in both tables. A swapped pair would still compile, because the
// functions are stored as untyped pointers.
const char* const s_KorvaEngineApplication_IcallNames[] = {
    "KorvaEngine.Application::Quit",
    "KorvaEngine.Application::CancelQuit",
    "KorvaEngine.Application::get_loadedLevel",
    "KorvaEngine.Application::get_loadedLevelName",
    "KorvaEngine.Application::LoadLevelAsync",
    "KorvaEngine.Application::get_isLoadingLevel",
    "KorvaEngine.Application::get_levelCount",
    "KorvaEngine.Application::GetStreamProgressForLevelByName",
    "KorvaEngine.Application::GetStreamProgressForLevel",
    "KorvaEngine.Application::get_streamedBytes",
    "KorvaEngine.Application::CanStreamedLevelBeLoadedByName",
    "KorvaEngine.Application::CanStreamedLevelBeLoaded",
    "KorvaEngine.Application::get_isPlaying",
    "KorvaEngine.Application::get_isEditor",
    "KorvaEngine.Application::get_isWebPlayer",
    "KorvaEngine.Application::get_platform",
    "KorvaEngine.Application::get_runInBackground",
    "KorvaEngine.Application::set_runInBackground",
    "KorvaEngine.Application::DontDestroyOnLoad",
    "KorvaEngine.Application::get_dataPath",
    "KorvaEngine.Application::get_streamingAssetsPath",
    "KorvaEngine.Application::get_persistentDataPath",
    "KorvaEngine.Application::get_temporaryCachePath",
    "KorvaEngine.Application::get_srcValue",
    "KorvaEngine.Application::get_absoluteURL",
    "KorvaEngine.Application::Internal_ExternalCall",
    "KorvaEngine.Application::get_korvaVersion",
    "KorvaEngine.Application::GetBuildKorvaVersion",
    "KorvaEngine.Application::GetNumericKorvaVersion",
    "KorvaEngine.Application::get_webSecurityEnabled",
    "KorvaEngine.Application::get_webSecurityHostUrl",
    "KorvaEngine.Application::OpenURL",
    "KorvaEngine.Application::CommitSuicide",
    "KorvaEngine.Application::get_targetFrameRate",
    "KorvaEngine.Application::set_targetFrameRate",
    "KorvaEngine.Application::get_systemLanguage",
    "KorvaEngine.Application::SetLogCallbackDefined",
    "KorvaEngine.Application::get_backgroundLoadingPriority",
    "KorvaEngine.Application::set_backgroundLoadingPriority",
    "KorvaEngine.Application::get_internetReachability",
    "KorvaEngine.Application::RequestUserAuthorization",
    "KorvaEngine.Application::HasUserAuthorization",
    "KorvaEngine.Application::ReplyToUserAuthorizationRequest",
    "KorvaEngine.Application::GetUserAuthorizationRequestMode_Internal",
    "KorvaEngine.Application::CaptureScreenshot",
};

// The casts drop the signatures, so the compiler cannot compare a function with its script
// declaration. Parameter and return types must be kept in step by hand.
const void* const s_KorvaEngineApplication_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Application_CUSTOM_Quit),
    reinterpret_cast<const void*>(&Application_CUSTOM_CancelQuit),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropLoadedLevel),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropLoadedLevelName),
    reinterpret_cast<const void*>(&Application_CUSTOM_LoadLevelAsync),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropIsLoadingLevel),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropLevelCount),
    reinterpret_cast<const void*>(&Application_CUSTOM_GetStreamProgressForLevelByName),
    reinterpret_cast<const void*>(&Application_CUSTOM_GetStreamProgressForLevel),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropStreamedBytes),
    reinterpret_cast<const void*>(&Application_CUSTOM_CanStreamedLevelBeLoadedByName),
    reinterpret_cast<const void*>(&Application_CUSTOM_CanStreamedLevelBeLoaded),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropIsPlaying),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropIsEditor),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropIsWebPlayer),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropPlatform),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropRunInBackground),
    reinterpret_cast<const void*>(&Application_Set_Custom_PropRunInBackground),
    reinterpret_cast<const void*>(&Application_CUSTOM_DontDestroyOnLoad),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropDataPath),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropStreamingAssetsPath),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropPersistentDataPath),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropTemporaryCachePath),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropSrcValue),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropAbsoluteURL),
    reinterpret_cast<const void*>(&Application_CUSTOM_Internal_ExternalCall),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropKorvaVersion),
    reinterpret_cast<const void*>(&Application_CUSTOM_GetBuildKorvaVersion),
    reinterpret_cast<const void*>(&Application_CUSTOM_GetNumericKorvaVersion),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropWebSecurityEnabled),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropWebSecurityHostUrl),
    reinterpret_cast<const void*>(&Application_CUSTOM_OpenURL),
    reinterpret_cast<const void*>(&Application_CUSTOM_CommitSuicide),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropTargetFrameRate),
    reinterpret_cast<const void*>(&Application_Set_Custom_PropTargetFrameRate),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropSystemLanguage),
    reinterpret_cast<const void*>(&Application_CUSTOM_SetLogCallbackDefined),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropBackgroundLoadingPriority),
    reinterpret_cast<const void*>(&Application_Set_Custom_PropBackgroundLoadingPriority),
    reinterpret_cast<const void*>(&Application_Get_Custom_PropInternetReachability),
    reinterpret_cast<const void*>(&Application_CUSTOM_RequestUserAuthorization),
    reinterpret_cast<const void*>(&Application_CUSTOM_HasUserAuthorization),
    reinterpret_cast<const void*>(&Application_CUSTOM_ReplyToUserAuthorizationRequest),
    reinterpret_cast<const void*>(&Application_CUSTOM_GetUserAuthorizationRequestMode_Internal),
    reinterpret_cast<const void*>(&Application_CUSTOM_CaptureScreenshot),
};
}

// Forwards one log message to the script side. It stands outside the unnamed namespace and so can
// be named from other files, and its signature must fit what RegisterLogCallback accepts.
void LogCallbackImplementation(const std::string& condition, const std::string& stackTrace, int type)
{
    MonoManager* manager = GetMonoManagerPtr();
    // The manager is tested before its class table is read. When either it or the script method is
    // absent, the message is dropped quietly; logging that here could lead straight back into this
    // callback.
    if (manager == nullptr || manager->GetCommonClasses().callLogCallback == nullptr)
        return;
    ScriptingInvocation invocation(manager->GetCommonClasses().callLogCallback);
    // Arguments are passed by position, so they must be added in the order of the script method's
    // parameters: message, stack trace, type.
    invocation.AddString(condition.c_str());
    invocation.AddString(stackTrace.c_str());
    invocation.AddInt(type);
    invocation.InvokeChecked();
}

void ExportKorvaEngineApplication()
{
    // Mono looks up an internal call by its name when a script first uses it, so this has to run
    // before any script touches Application.
    AddInternalCalls(s_KorvaEngineApplication_IcallNames, s_KorvaEngineApplication_IcallFuncs);
}
