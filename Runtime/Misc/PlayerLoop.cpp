// One frame of the player. The order of the steps is what scripts and modules rely on: time
// before loading integration, input before the fixed steps, FixedUpdate before Update before
// LateUpdate, rendering after every update, and the end-of-frame work last.
#include "Runtime/Misc/PlayerLoop.h"

#include "PlatformDependent/OSX/GameCenterCallbacks.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/Cursors.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ReproductionLog.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cmath>

// Shared with PlayerCleanup, which writes it directly during a quit. Other changes should go
// through SetPlayerPause, which also informs audio, time, input and scripts.
PlayerPause gPlayerPause = kPlayerRunning;

namespace
{
ProfilerInformation gSubstanceUpdateProfile("Substance.Update", 0);
ProfilerInformation gUpdateWebStreamProfile("Loading.UpdateWebStream", kProfilerPlayerLoop);
ProfilerInformation gUpdatePreloadingProfile("Loading.UpdatePreloading", kProfilerPlayerLoop);
ProfilerInformation gCleanupCachedDataProfile("Cleanup Unused Cached Data", kProfilerPlayerLoop);
ProfilerInformation gProcessRemoteInputProfile("ProcessRemoteInput", 10);
ProfilerInformation gPresentAndSyncProfile("Graphics.PresentAndSync", 0);
ProfilerInformation gDevicePresentProfile("Device.Present", 0);

// Guards against a frame started from within a frame. Each way out after it is set must clear it,
// or every later call would be refused as recursive.
bool s_InsidePlayerLoop = false;
// True between the end of PlayerRender and the next PresentFrame, so PresentBeforeUpdate does not
// present when nothing new was drawn.
bool gHasFrameToPresent = false;
// Despite its name it is false until the first PresentAfterDraw has finished and true from then
// on.
bool gIsFirstFrame = false;
bool s_ScreenSizeReported = false;
// Decided on the first focus change: data of older engines never got focus messages.
bool s_FocusDecided = false;
bool s_SendFocusMessages = false;
// Temporary render textures unused for this many frames are released.
const int kRenderBufferFramesDelay = 15;
// The comparison is strictly greater, so data built with exactly this version gets no focus
// messages, while data from 4.3.3f1 does.
const char* const kLastVersionWithoutFocusMessages = "2.6.1f3";

const int kPlayerProfilerMode = kProfilerGame;

// The mask selects which delayed calls are due at this point of the frame. PlayerLoop reaches it
// at the frame start, after each fixed step, after Update, after LateUpdate and at the end of the
// frame.
void CallDelayedCalls(int modeMask)
{
    GetDelayedCallManager().Update(modeMask);
}

// The slot must hold a GameManager, because the cast is not checked at run time. An empty slot is
// skipped.
void NetworkUpdateInSlot(int slot)
{
    if (Object* manager = GetGameManagerIfExists(slot))
        static_cast<GameManager*>(manager)->NetworkUpdate();
}

IAudio* Audio()
{
    return GetIAudio();
}

void SendPauseMessage(bool paused)
{
    SendMessageToEveryone(kPlayerPause, MessageData::Bool(paused));
}
}

bool IsInsidePlayerLoop()
{
    return s_InsidePlayerLoop;
}

// Puts the loop's state back to its starting values, so the next frame reports the screen size and
// the next focus change decides about messages anew. The pause state is reset without telling
// audio, time or scripts.
void ResetPlayerLoopState()
{
    s_InsidePlayerLoop = false;
    gHasFrameToPresent = false;
    gIsFirstFrame = false;
    s_ScreenSizeReported = false;
    s_FocusDecided = false;
    s_SendFocusMessages = false;
    gPlayerPause = kPlayerRunning;
}

// Returns false only when the device is invalid and cannot be recovered; a recursive call reports
// an error and returns true. Batch mode runs all updates but neither draws nor presents, while the
// end-of-frame calls and screenshots still take place.
bool PlayerLoop(bool batchmode)
{
    if (s_InsidePlayerLoop)
    {
        ErrorString("PlayerLoop called recursively!");
        return true;
    }
    s_InsidePlayerLoop = true;

    GfxDevice& device = GetGfxDevice();
    // Recovery is tried only on an invalid device. If it fails, the frame is dropped before time
    // and input are touched, so scripts do not see a half-run frame.
    if (!device.IsValidState() && !device.HandleInvalidState())
    {
        LogString("Skipped frame because GfxDevice is in invalid state (device lost)");
        s_InsidePlayerLoop = false;
        return false;
    }

    if (PlayerConnection* connection = PlayerConnection::GetPtr())
        connection->Poll();
    KorvaProfiler::RecordPreviousFrame(kPlayerProfilerMode);
    // Kept for the whole frame, so that the statistics begun here are ended below exactly when
    // they were begun.
    const bool profilerFrame = KorvaProfiler::StartNewFrame(kPlayerProfilerMode);
    if (profilerFrame)
        device.BeginFrameStats();
    gpu_time_sample();

    // Finished procedural textures are uploaded before the frame is presented and its time and
    // scripts run.
    if (SubstanceSystem* substances = GetSubstanceSystemPtr())
    {
        PROFILER_AUTO(gSubstanceUpdateProfile, nullptr);
        substances->Update(false);
    }

    ScreenManager& screen = GetScreenManager();
    if (!s_ScreenSizeReported)
    {
        WriteWebplayerSize(screen.GetWidth(), screen.GetHeight());
        s_ScreenSizeReported = true;
    }
    if (!batchmode)
        ProcessMouseInWindow();

    // Read once, so the present calls before the update and after the draw agree on the mode even
    // if it changes during the frame.
    const int presentMode = (int)device.GetPresentMode();
    if (!batchmode)
        PresentBeforeUpdate(presentMode);
    // In this mode the previous picture has just been presented, so its statistics end here. In
    // kPresentAfterDraw the same reset is made at the end of the frame.
    if (presentMode == GfxDevice::kPresentBeforeUpdate)
        device.ResetFrameStats();

    RepeatReproductionScreenshot();
    PlayerUpdateTime();
    // After the update: the record holds the time this frame's scripts see, which a replay
    // takes in place of its own clock's.
    ReadWriteReproductionTime();

    {
        PROFILER_AUTO(gUpdateWebStreamProfile, nullptr);
    }

    InputManager& input = GetInputManager();
    // A reproduction takes input before loading is integrated, and waits for loads and downloads
    // so that they finish in the same frame in each run. A normal run reads input after the
    // loading step instead, so input is processed once per frame either way.
    if (RunningReproduction())
    {
        input.ProcessInput();
        ReadWriteReproductionInput();
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        WaitForReproductionDownloads();
    }

    {
        PROFILER_AUTO(gUpdatePreloadingProfile, nullptr);
        GetPreloadManager().UpdatePreloading();
    }

    Korva::GetScene().NotifyInvisible();

    {
        PROFILER_AUTO(gCleanupCachedDataProfile, nullptr);
        // A temporary render texture survives 15 frames without use, so one needed again soon is
        // not created anew.
        GetRenderBufferManager().GarbageCollect(kRenderBufferFramesDelay);
        TextMeshGenerator2::GarbageCollect();
    }

    if (!RunningReproduction())
        input.ProcessInput();
    {
        PROFILER_AUTO(gProcessRemoteInputProfile, nullptr);
    }

    CallDelayedCalls(DelayedCallManager::kCallAtFrameStart);

    TimeManager& time = GetTimeManager();
    // With a time scale of 0 game time stands still, so physics gets this call to stay current
    // without simulating. A scale of 0.5 does not take this branch.
    if (std::fabs(time.GetTimeScale()) < 1e-6f)
        CallPlayerLoopCallback(gPlayerLoopCallbacks.PhysicsRefreshWhenPaused);

    bool firstFixedStep = true;
    // Runs as often as the time manager has fixed steps due: not at all in a short frame, several
    // times in a long one.
    while (time.StepFixedTime())
    {
        // Before the first step the transforms still hold poses interpolated for display, and
        // physics must start from the simulated ones. In a frame with three steps the reset
        // happens once and FixedUpdate three times.
        if (firstFixedStep)
        {
            CallPlayerLoopCallback(gPlayerLoopCallbacks.PhysicsResetInterpolatedTransformPosition);
            CallPlayerLoopCallback(gPlayerLoopCallbacks.Physics2DResetInterpolatedTransformPosition);
            firstFixedStep = false;
        }
        if (IAudio* audio = Audio())
            audio->FixedUpdate();
        // Scripts run before physics, so the forces they apply in FixedUpdate act in the same
        // step.
        GetFixedBehaviourManager().Update();
        CallPlayerLoopCallback(gPlayerLoopCallbacks.AnimatorFixedUpdateFKMove);
        CallPlayerLoopCallback(gPlayerLoopCallbacks.LegacyFixedAnimationUpdate);
        CallPlayerLoopCallback(gPlayerLoopCallbacks.PhysicsFixedUpdate);
        CallPlayerLoopCallback(gPlayerLoopCallbacks.Physics2DFixedUpdate);
        CallPlayerLoopCallback(gPlayerLoopCallbacks.AnimatorFixedUpdateRetargetIKWrite);
        CallDelayedCalls(DelayedCallManager::kCallAfterFixedStep);
    }

    CallPlayerLoopCallback(gPlayerLoopCallbacks.PhysicsUpdate);
    CallPlayerLoopCallback(gPlayerLoopCallbacks.Physics2DUpdate);

    // Remembered before the GUI events, which may give a text field the focus. If there was none
    // before and there is one at the end of the frame, the axes are reset, so typing does not also
    // steer the game.
    const bool hadTextFieldInput = input.GetTextFieldInput();
    if (GUIManager* gui = GetGUIManagerPtr())
        gui->SendQueuedEvents();

    // Script mouse events ("SendMouseEvents.DoSendMouseEvents") need the script invocation of the
    // engine assembly's helper class, which does not exist yet.

    CallPlayerLoopCallback(gPlayerLoopCallbacks.NavMeshUpdate);

    GetBehaviourManager().Update();
    CallDelayedCalls(DelayedCallManager::kCallAfterFrameUpdate);

    CallPlayerLoopCallback(gPlayerLoopCallbacks.AnimatorUpdateFKMove);
    CallPlayerLoopCallback(gPlayerLoopCallbacks.LegacyAnimationUpdate);
    CallPlayerLoopCallback(gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite);

    NetworkUpdateInSlot(ManagerContext::kNetworkManager);
    NetworkUpdateInSlot(ManagerContext::kMasterServerInterface);

    // Paired with EndUpdateAll below. The particle update has to be ended before the renderers are
    // updated and drawn.
    ParticleSystem::BeginUpdateAll();

    GetLateBehaviourManager().Update();
    // The same mask as after Update, so calls that came due during LateUpdate still run in this
    // frame.
    CallDelayedCalls(DelayedCallManager::kCallAfterFrameUpdate);

    if (IAudio* audio = Audio())
        audio->Update();
    ParticleEmitter::UpdateAllParticleSystems();

    if (device.IsValidState())
        CallPlayerLoopCallback(gPlayerLoopCallbacks.PhysicsSkinnedClothUpdate);

    ParticleSystem::EndUpdateAll();
    // Placed after scripts, animation and particles, so the renderers take up the final positions
    // of the frame.
    RenderManager::UpdateAllRenderers();

    if (device.IsValidState())
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);

    GetUpdateManager().Update();

    if (device.IsValidState())
    {
        if (IAudio* audio = Audio())
            audio->UpdateVideoTextures();
    }

    if (!batchmode)
    {
        // False keeps the frame open, so end-of-frame calls and screenshots can still work with
        // the finished picture before EndFrame and presentation.
        PlayerRender(false);
        PlayerSendFrameComplete();
        PlayerTakeScreenShots();
        device.EndFrame();
        PresentAfterDraw(presentMode);
    }
    else
    {
        PlayerSendFrameComplete();
        PlayerTakeScreenShots();
    }

    Korva::GetScene().ClearIntermediateRenderers();
    ReadWriteReproductionEnd();
    // A resolution that scripts asked for during the frame takes effect after the drawing, not in
    // the middle of it.
    screen.SetRequestedResolution();

    input.InputEndFrame();
    ++Font::s_FrameCount;
    if (input.GetTextFieldInput() && !hadTextFieldInput)
        input.ResetInputAxes();

    if (profilerFrame)
    {
        device.EndFrameStats();
        device.SynchronizeStats();
    }

    GetMemoryManager().FrameMaintenance(false);
    GameCenter::ExecuteGameCenterCallbacks();

    if (presentMode == GfxDevice::kPresentAfterDraw)
        device.ResetFrameStats();

    s_InsidePlayerLoop = false;
    return true;
}

// Both edges count as inside. In an 800 by 600 window the point (800, 600) is inside, while (801,
// 10) and (-1, 10) are outside.
void ProcessMouseInWindow()
{
    ScreenManager& screen = GetScreenManager();
    const Vector2f& mouse = GetInputManager().GetMousePosition();
    const float width = (float)screen.GetWidth();
    const float height = (float)screen.GetHeight();
    const bool inside = mouse.x >= 0.0f && mouse.x <= width && mouse.y >= 0.0f && mouse.y <= height;
    screen.SetCursorInsideWindow(inside);
}

// Draws off-screen cameras, then the visible ones, then the GUI and last the software cursor, so
// each covers what came before. With presentImmediately the frame is also ended and shown here;
// PlayerLoop does both itself.
void PlayerRender(bool presentImmediately)
{
    GfxDevice& device = GetGfxDevice();
    // After a successful recovery the loop goes round again, because the device may need a new
    // BeginFrame. If recovery fails, it returns without marking a frame as ready.
    for (;;)
    {
        if (!device.IsInsideFrame())
            device.BeginFrame();
        if (device.IsValidState())
            break;
        if (!device.HandleInvalidState())
        {
            LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
            return;
        }
    }

    RenderManager& renderManager = GetRenderManager();
    renderManager.RenderOffscreenCameras();
    renderManager.RenderCameras();
    if (GUIManager* gui = GetGUIManagerPtr())
        gui->Repaint();
    Cursors::RenderSoftwareCursor();

    gHasFrameToPresent = true;
    if (presentImmediately)
    {
        device.EndFrame();
        PresentFrame();
    }
}

void PresentFrame()
{
    PROFILER_AUTO(gDevicePresentProfile, nullptr);
    // The frame is presented even without a screen manager; just the blit material step is left
    // out.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetBlitMaterial();
    GetGfxDevice().PresentFrame();
    gHasFrameToPresent = false;
}

void PresentAndSync()
{
    PROFILER_AUTO(gPresentAndSyncProfile, nullptr);
    PresentFrame();
}

void PresentBeforeUpdate(int presentMode)
{
    // Shows the picture drawn in the previous frame, if one is still waiting.
    if (presentMode == GfxDevice::kPresentBeforeUpdate && gHasFrameToPresent)
        PresentAndSync();
}

// In kPresentBeforeUpdate the first frame is shown right after it is drawn, as there is no earlier
// one to show. From the second frame on, the picture waits for PresentBeforeUpdate in the next
// frame. In kPresentAfterDraw every frame is presented here.
void PresentAfterDraw(int presentMode)
{
    if (presentMode == GfxDevice::kPresentAfterDraw || (presentMode == GfxDevice::kPresentBeforeUpdate && !gIsFirstFrame))
        PresentAndSync();
    gIsFirstFrame = true;
}

void PlayerSendFrameComplete()
{
    CallDelayedCalls(DelayedCallManager::kCallAtEndOfFrame);
}

void PlayerTakeScreenShots()
{
    UpdateCaptureScreenshot();
    CaptureScreenshotReproduction(false);
}

PlayerPause GetPlayerPause()
{
    return gPlayerPause;
}

// Repeating the current state does nothing, and a paused player does not go back to pausing. Going
// from running to pausing stops audio and time silently; the step on to paused sends the message
// with true, and a return to running sends it with false.
void SetPlayerPause(PlayerPause pause)
{
    if (pause == gPlayerPause)
        return;
    if (pause == kPlayerPausing && gPlayerPause == kPlayerPaused)
        return;
    // Without build settings no game data is loaded; the request is dropped and the state stays as
    // it was.
    if (GetBuildSettingsPtr() == nullptr)
        return;

    if (IAudio* audio = Audio())
        audio->SetPause(pause != kPlayerRunning);
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetPause(pause != kPlayerRunning);

    if (pause == kPlayerRunning)
        ResetInputAfterPause();
    else if (pause == kPlayerPaused)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            screen->SetCursorInsideWindow(false);
            screen->SetAllowCursorLock(false);
        }
    }

    // Stored before the message goes out, so a handler that asks for the pause state gets the new
    // one, and a nested call with the same state returns early.
    gPlayerPause = pause;
    if (pause != kPlayerPausing)
        SendPauseMessage(pause == kPlayerPaused);
}

void SetPlayerFocus(bool focus)
{
    BuildSettings* buildSettings = GetBuildSettingsPtr();
    if (buildSettings == nullptr)
        return;
    // Input is reset on every loss of focus, also for data that gets no focus messages; a key
    // released in another window would otherwise seem to be held down.
    if (!focus)
        ResetInput();
    if (!s_FocusDecided)
    {
        s_SendFocusMessages = buildSettings->m_NumericVersion > GetNumericVersion(kLastVersionWithoutFocusMessages);
        s_FocusDecided = true;
    }
    if (s_SendFocusMessages)
        SendMessageToEveryone(kPlayerFocus, MessageData::Bool(focus));
}

// Sends the pause message itself, because SetPlayerPause returns early when the state has not
// changed. Without a screen manager the player counts as focused.
void PlayerInitState()
{
    SendPauseMessage(gPlayerPause == kPlayerPaused);
    ScreenManager* screen = GetScreenManagerPtr();
    SetPlayerFocus(screen != nullptr ? screen->GetIsFocused() : true);
}

// A running reproduction counts as running in the background, so losing focus does not hold up the
// replay.
bool GetPlayerRunInBackground()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return false;
    return settings->runInBackground || RunningReproduction();
}

void SetPlayerRunInBackground(bool runInBackground)
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return;
    if (runInBackground != settings->runInBackground)
        settings->runInBackground = runInBackground;
    // Turning the option on resumes a paused player at once. Turning it off does not pause here.
    if (runInBackground)
        SetPlayerPause(kPlayerRunning);
}
