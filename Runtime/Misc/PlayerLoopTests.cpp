// The player loop over whole frames: the order of its steps as the modules, scripts, delayed
// calls, audio and the graphics device see them; presenting in the next frame; lost devices,
// re-entry, the mouse-in-window edges; pause and focus with their messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GameCode/BehaviourTestFixture.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Runtime/Graphics/ProceduralTestObjects.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// One list shared by the audio double, the tracing slots, the delayed calls, the recording device
// and the scripts. Since they all append to it, the position of an entry is the moment of its call
// relative to the others.
std::vector<std::string> gTrace;
// Seconds on the time source that the engine reads through TestClock. Nothing here depends on real
// time, so a frame lasts exactly as long as a test says.
double gLoopClock = 0.0;

double TestClock()
{
    return gLoopClock;
}

// Serves twice: RunFrame calls it to let time pass between frames, and the fixture installs it as
// the frame pacing sleep. A sleep therefore moves the clock forward by its duration and returns at
// once.
void AdvanceClock(double seconds)
{
    gLoopClock += seconds;
}

// Puts the calls whose order or count the tests compare into the trace; the rest do nothing or
// return null. Making another override record would add entries to traces that are compared in
// full.
class RecordingAudio : public IAudio
{
public:
    void SetPause(bool pause) override { gTrace.push_back(pause ? "audio SetPause true" : "audio SetPause false"); }
    void FixedUpdate() override { gTrace.push_back("audio FixedUpdate"); }
    void Update() override { gTrace.push_back("audio Update"); }
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override { gTrace.push_back("audio UpdateVideoTextures"); }
    void PauseVideoTextures() override {}
    MovieTexture* CreateMovieTextureFromWWW(WWW&) override { return nullptr; }
    AudioClip* CreateAudioClipFromWWW(WWW&, bool, bool, int) override { return nullptr; }
    AudioClip* CreateAudioClipOGGFromWWW(WWW&) override { return nullptr; }
    bool IsFormatSupportedByPlatform(const char*) override { return false; }
    FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter*) override { return nullptr; }
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour*) override { return nullptr; }
    FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter*) override { return nullptr; }
    void SetBypassOnDSP(FMOD::DSP*, bool) override {}
    void GetProfilerStats(AudioStats&) override {}
    void AudioManagerAwakeFromLoad(AwakeFromLoadMode) override {}
};

// The slots are plain function pointers without arguments, so one function cannot tell which slot
// called it. Each name gets its own function, and the stringized name becomes its trace entry.
#define KORVA_TRACING_SLOT(name) \
    void Trace##name() { gTrace.push_back(#name); }
KORVA_TRACING_SLOT(AnimatorFixedUpdateRetargetIKWrite)
KORVA_TRACING_SLOT(AnimatorUpdateRetargetIKWrite)
KORVA_TRACING_SLOT(AnimatorUpdateFKMove)
KORVA_TRACING_SLOT(AnimatorFixedUpdateFKMove)
KORVA_TRACING_SLOT(PhysicsFixedUpdate)
KORVA_TRACING_SLOT(PhysicsUpdate)
KORVA_TRACING_SLOT(PhysicsRefreshWhenPaused)
KORVA_TRACING_SLOT(PhysicsSkinnedClothUpdate)
KORVA_TRACING_SLOT(PhysicsResetInterpolatedTransformPosition)
KORVA_TRACING_SLOT(Physics2DUpdate)
KORVA_TRACING_SLOT(Physics2DFixedUpdate)
KORVA_TRACING_SLOT(Physics2DResetInterpolatedTransformPosition)
KORVA_TRACING_SLOT(NavMeshUpdate)
KORVA_TRACING_SLOT(LegacyFixedAnimationUpdate)
KORVA_TRACING_SLOT(LegacyAnimationUpdate)

void FillTracingSlots()
{
// Pastes the same name into the slot member and its Trace function, so a misspelt name fails to
// compile. A slot left out of this list keeps the function that was installed before and never
// shows up under its name.
#define KORVA_FILL_SLOT(name) gPlayerLoopCallbacks.name = &Trace##name;
    KORVA_FILL_SLOT(AnimatorFixedUpdateRetargetIKWrite)
    KORVA_FILL_SLOT(AnimatorUpdateRetargetIKWrite)
    KORVA_FILL_SLOT(AnimatorUpdateFKMove)
    KORVA_FILL_SLOT(AnimatorFixedUpdateFKMove)
    KORVA_FILL_SLOT(PhysicsFixedUpdate)
    KORVA_FILL_SLOT(PhysicsUpdate)
    KORVA_FILL_SLOT(PhysicsRefreshWhenPaused)
    KORVA_FILL_SLOT(PhysicsSkinnedClothUpdate)
    KORVA_FILL_SLOT(PhysicsResetInterpolatedTransformPosition)
    KORVA_FILL_SLOT(Physics2DUpdate)
    KORVA_FILL_SLOT(Physics2DFixedUpdate)
    KORVA_FILL_SLOT(Physics2DResetInterpolatedTransformPosition)
    KORVA_FILL_SLOT(NavMeshUpdate)
    KORVA_FILL_SLOT(LegacyFixedAnimationUpdate)
    KORVA_FILL_SLOT(LegacyAnimationUpdate)
#undef KORVA_FILL_SLOT
}

// The user data is the mode mask packed into the pointer by QueueDelayedCall, so the entry tells
// which phase ran the call: a call queued with mask 32 is traced as "delayed 32".
void TraceDelayedCall(Object*, void* userData)
{
    gTrace.push_back(Format("delayed %d", (int)(intptr_t)userData));
}

// A copy of what the tests compare, because the handler gets its MessageData only by reference.
// For the bool messages registered here the value is 0 or 1.
struct Delivery
{
    int messageID;
    intptr_t value;
};
std::vector<Delivery> gDeliveries;

// The receiver is ignored, so every object that handles the message adds one entry. The expected
// counts of deliveries therefore rest on a test making a single receiver.
void RecordMessage(void*, int messageID, MessageData& data)
{
    gDeliveries.push_back({ messageID, data.data });
}

std::vector<std::string> gLoopErrors;
// Stores the numeric log type, a space and the formatted text. Tests search for the text inside
// the line, so the prefix does not matter to them.
bool CollectLines(LogType type, const char* format, va_list args)
{
    gLoopErrors.push_back(Format("%d ", (int)type) + VFormat(format, args));
    return false;
}

// Replaces the clock, sleep, audio, graphics device and loop callbacks with recording or
// controllable ones, and creates the managers the loop needs. All of these are process-wide, so
// whatever SetUp or a test installs has to be undone in TearDown.
class PlayerLoopFixture : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        gTrace.clear();
        gDeliveries.clear();
        gLoopErrors.clear();
        // Set back to zero before the clock is installed and the time manager is created, so each
        // test starts at the same time whatever ran before it.
        gLoopClock = 0.0;
        SetTimeSinceStartupSource(&TestClock);
        SetFramePacingSleepFunction(&AdvanceClock);
        ManagerContextInitializeClasses();
        // Each manager is created from the class ID registered for its slot. Only these four slots
        // are filled here; a test that needs another manager has to create it itself.
        for (int slot : { (int)ManagerContext::kTimeManager, (int)ManagerContext::kDelayedCallManager, (int)ManagerContext::kInputManager, (int)ManagerContext::kBuildSettings })
            SetManagerPtrInContext(slot, CreateGameManager(GetManagerContext().m_ManagerClassIDs[slot]));
        // The loop keeps its frame and focus state outside the fixture. Without this, the first
        // frame of a test could behave as a later frame of the previous one, for instance by
        // presenting at its start.
        ResetPlayerLoopState();
        SetGfxDevice(&m_Device);
        // The audio module is installed once modules register; it comes back afterwards.
        m_InstalledAudio = GetIAudio();
        SetIAudio(&m_Audio);
        InitScreenManager();
        InitGUIManager();
        RenderBufferManager::InitRenderBufferManager();
        // Has to come before FillTracingSlots; otherwise the copy would hold the tracing functions
        // and TearDown would restore those. The legacy animation test also takes the real
        // functions from this copy.
        m_SavedCallbacks = gPlayerLoopCallbacks;
        FillTracingSlots();
    }

    void TearDown() override
    {
        // Removed first, so that lines logged while the rest is taken down are not collected as
        // errors of the test.
        SetLogEntryHandler(nullptr);
        gPlayerLoopCallbacks = m_SavedCallbacks;
        for (RecordingBehaviour* behaviour : m_Behaviours)
        {
            // Taken out of the update list before the memory is freed, so that the manager is not
            // left with a pointer to a deleted script.
            behaviour->RemoveFromManager();
            KORVA_DELETE(behaviour, kMemBaseObject);
        }
        RenderBufferManager::CleanupRenderBufferManager();
        CleanupGUIManager();
        ReleaseScreenManager();
        // The audio double and the device are members of the fixture and die with it, so the
        // global pointers must stop referring to them here.
        SetIAudio(m_InstalledAudio);
        SetGfxDevice(nullptr);
        ResetPlayerLoopState();
        // Goes over all slots and not just the four filled in SetUp, so a manager added by a test
        // is destroyed too. Empty slots are skipped.
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        {
            if (Object* manager = GetManagerPtrFromContext(slot))
                DestroySingleObject(manager);
        }
        SetTimeSinceStartupSource(nullptr);
        SetFramePacingSleepFunction(nullptr);
        GameObjectFixture::TearDown();
    }

    // The handlers are bound to the class ID of ProbeComponent, so pause and focus messages are
    // recorded only for objects that carry one. MakeReceiver builds such an object.
    void RegisterHandlers() override
    {
        Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kPlayerPause, &RecordMessage, kMessageParamBool);
        Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kPlayerFocus, &RecordMessage, kMessageParamBool);
    }

    // The name is what the trace shows: a script called "script" writes "fixed script", "script"
    // and "late script". The fixture owns the behaviour and deletes it in TearDown, so the
    // returned reference holds for the whole test.
    RecordingBehaviour& AddBehaviour(const std::string& name)
    {
        RecordingBehaviour* behaviour = KORVA_NEW(RecordingBehaviour, kMemBaseObject)(name, 0, &gTrace);
        m_Behaviours.push_back(behaviour);
        behaviour->AddToManager();
        return *behaviour;
    }

    // The mask is passed twice, once to choose the phase and once as user data for the trace
    // entry. All queued calls share one target object, which is made on first use.
    void QueueDelayedCall(int modeMask)
    {
        if (m_CallTarget == nullptr)
            m_CallTarget = MakeGameObject("call target");
        CallDelayed(&TraceDelayedCall, PPtr<Object>(m_CallTarget), 0.0f, (void*)(intptr_t)modeMask, 0.0f, nullptr, modeMask);
    }

    // Frames that take the given time each; the trace holds only the last one.
    std::vector<std::string> RunFrame(bool batchmode, double seconds = 0.02)
    {
        // Time moves before the loop runs, so the frame itself sees the interval. Clearing
        // afterwards drops entries made between frames and makes the first entry the first step of
        // this frame.
        AdvanceClock(seconds);
        gTrace.clear();
        // A frame skipped for a lost device returns false and fails here, so the test of that case
        // calls PlayerLoop directly.
        EXPECT_TRUE(PlayerLoop(batchmode));
        return gTrace;
    }

    void MakeReceiver()
    {
        Korva::GameObject* gameObject = MakeGameObject("receiver");
        AddNew(*gameObject, ProbeComponent::kTestClassID);
        gameObject->Activate();
    }

    // Writes into the same trace with a prefix, which keeps its entries apart from slots and
    // scripts. Tests change its public fields to switch the present mode or to lose the device.
    RecordingGfxDevice m_Device { &gTrace, "device " };
    RecordingAudio m_Audio;
    IAudio* m_InstalledAudio = nullptr;
    PlayerLookCallbacks m_SavedCallbacks;
    Object* m_CallTarget = nullptr;
    std::vector<RecordingBehaviour*> m_Behaviours;
};
}

TEST_F(PlayerLoopFixture, OneFrameRunsItsStepsInOrder)
{
    AddBehaviour("script");
    // Two frames are needed before the measured one: the first presents right after drawing, and
    // the second stays pending. Only then does the third begin with "device PresentFrame".
    RunFrame(false);
    RunFrame(false);
    // The four masks appear in the trace as 4, 1, 2 and 32. Their order follows the phases of the
    // frame, not the size of the numbers.
    QueueDelayedCall(DelayedCallManager::kCallAtFrameStart);
    QueueDelayedCall(DelayedCallManager::kCallAfterFixedStep);
    QueueDelayedCall(DelayedCallManager::kCallAfterFrameUpdate);
    QueueDelayedCall(DelayedCallManager::kCallAtEndOfFrame);

    // One fixed interval of 0.02 s has passed: one fixed step.
    const std::vector<std::string> trace = RunFrame(false, 0.02);
    const std::vector<std::string> expected {
        // The frame drawn last time is presented before anything is updated.
        "device PresentFrame", "device ResetFrameStats",
        "delayed 4",
        "PhysicsResetInterpolatedTransformPosition", "Physics2DResetInterpolatedTransformPosition",
        "audio FixedUpdate", "fixed script",
        "AnimatorFixedUpdateFKMove", "LegacyFixedAnimationUpdate",
        "PhysicsFixedUpdate", "Physics2DFixedUpdate", "AnimatorFixedUpdateRetargetIKWrite",
        "delayed 1",
        "PhysicsUpdate", "Physics2DUpdate",
        "NavMeshUpdate",
        "script", "delayed 2",
        "AnimatorUpdateFKMove", "LegacyAnimationUpdate", "AnimatorUpdateRetargetIKWrite",
        "late script",
        "audio Update",
        "PhysicsSkinnedClothUpdate",
        "audio UpdateVideoTextures",
        "device BeginFrame",
        "delayed 32",
        "device EndFrame",
    };
    // Compares the whole list, so an added, missing or swapped step fails. A new step in the loop
    // needs its entry at the right place above.
    EXPECT_EQ(trace, expected);
}

// With a fixed interval of 0.02 s, a frame of 0.06 s holds three steps. The interpolation resets
// come once before the first step and are not repeated for the others.
TEST_F(PlayerLoopFixture, ThreeFixedIntervalsRunTheFixedBlockThreeTimesWithOneInterpolationReset)
{
    RunFrame(true);
    RunFrame(true);
    const std::vector<std::string> trace = RunFrame(true, 0.06);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "PhysicsFixedUpdate"), 3);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "Physics2DFixedUpdate"), 3);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "PhysicsResetInterpolatedTransformPosition"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "Physics2DResetInterpolatedTransformPosition"), 1);
    // Guards the indexing below. Entry 0 is the reset of the frame statistics, as batch mode
    // presents nothing, which puts the two interpolation resets at 1 and 2.
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(trace[1], "PhysicsResetInterpolatedTransformPosition");
    EXPECT_EQ(trace[2], "Physics2DResetInterpolatedTransformPosition");
}

// An extra 0.005 s does not reach the next step of 0.02 s, so the fixed block is skipped. The
// interpolation resets belong to frames with a fixed step and are absent too, while the per-frame
// 2D physics update still runs once.
TEST_F(PlayerLoopFixture, AFrameShorterThanTheFixedStepRunsNoFixedSlotButStillInterpolates)
{
    RunFrame(true);
    RunFrame(true);
    const std::vector<std::string> trace = RunFrame(true, 0.005);
    for (const char* slot : { "PhysicsFixedUpdate", "Physics2DFixedUpdate", "PhysicsResetInterpolatedTransformPosition", "Physics2DResetInterpolatedTransformPosition" })
        EXPECT_EQ(std::count(trace.begin(), trace.end(), slot), 0) << slot;
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "Physics2DUpdate"), 1);
}

TEST_F(PlayerLoopFixture, StoppedTimeRefreshesPhysicsAndRunsNoFixedStep)
{
    RunFrame(true);
    // At scale zero the 0.05 s of each frame below adds nothing to game time, though it would
    // cover two fixed steps at normal speed. The second frame shows that the time is not saved up
    // either.
    GetTimeManager().SetTimeScale(0.0f);
    for (int frame = 0; frame < 2; ++frame)
    {
        const std::vector<std::string> trace = RunFrame(true, 0.05);
        ASSERT_GE(trace.size(), 2u);
        EXPECT_EQ(trace[0], "device ResetFrameStats");
        EXPECT_EQ(trace[1], "PhysicsRefreshWhenPaused");
        for (const std::string& step : trace)
            EXPECT_NE(step, "PhysicsFixedUpdate");
    }
}

TEST_F(PlayerLoopFixture, BatchModeDrawsAndPresentsNothingButEndsTheFrame)
{
    // Calls for the end of the frame must run even when nothing is drawn; otherwise scripts
    // waiting for that point would never go on in batch mode.
    QueueDelayedCall(DelayedCallManager::kCallAtEndOfFrame);
    const std::vector<std::string> trace = RunFrame(true);
    for (const std::string& step : trace)
    {
        EXPECT_NE(step, "device PresentFrame");
        EXPECT_NE(step, "device BeginFrame");
    }
    EXPECT_NE(std::find(trace.begin(), trace.end(), "delayed 32"), trace.end());
}

TEST_F(PlayerLoopFixture, FinishedProceduralTexturesUploadBeforeTheFrameIsPresented)
{
    // Leaves a drawn frame pending, so that the measured frame presents at its start. Without it,
    // presenting would come after drawing and the comparison could hold even for a late upload.
    RunFrame(false);
    RunFrame(false);
    SubstanceArchive::PostInitializeClass();
    SubstanceArchive* archive = ProceduralTestObjects::MakeArchive(ProceduralPackageTest::MakeCheckerPackage("checker", 0, 2, 2));
    ProceduralTexture* texture = ProceduralTestObjects::MakeRawTexture(10);
    ProceduralMaterial* material = ProceduralTestObjects::MakeCheckerMaterial(archive, texture, 2);
    material->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    // Linked and generated by worker steps on this thread; the frame uploads the result.
    GetSubstanceSystem().UpdateThreaded();
    const std::vector<std::string> trace = RunFrame(false);
    const std::vector<std::string>::const_iterator upload = std::find(trace.begin(), trace.end(), Format("device UploadTexture2D %u 4 4", texture->GetTextureID()));
    const std::vector<std::string>::const_iterator present = std::find(trace.begin(), trace.end(), "device PresentFrame");
    // Both entries must exist before their positions are compared: with the present missing, its
    // iterator would be the end and any upload would count as earlier.
    ASSERT_NE(upload, trace.end());
    ASSERT_NE(present, trace.end());
    EXPECT_LT(upload, present);
    // The material goes first and the archive it was made from last, so no object outlives
    // something it was built on.
    for (Object* object : std::initializer_list<Object*> { material, texture, archive })
        DestroySingleObject(object);
    SubstanceArchive::CleanupClass();
}

TEST_F(PlayerLoopFixture, PresentModesDecideWhenTheFrameIsShown)
{
    // Before update: the first frame presents right after drawing; the second is drawn and left
    // pending, and the third shows it before it updates anything.
    std::vector<std::string> first = RunFrame(false);
    EXPECT_EQ(first.back(), "device PresentFrame");
    std::vector<std::string> second = RunFrame(false);
    EXPECT_EQ(std::count(second.begin(), second.end(), "device PresentFrame"), 0);
    EXPECT_EQ(second.back(), "device EndFrame");
    std::vector<std::string> third = RunFrame(false);
    EXPECT_EQ(third.front(), "device PresentFrame");
    EXPECT_EQ(std::count(third.begin(), third.end(), "device PresentFrame"), 1);

    // After draw: every frame presents at its end, then resets its statistics.
    m_Device.presentMode = GfxDevice::kPresentAfterDraw;
    std::vector<std::string> fourth = RunFrame(false);
    // The size is unsigned, so subtracting 2 from a shorter trace would wrap around and index far
    // outside it.
    ASSERT_GE(fourth.size(), 2u);
    EXPECT_EQ(fourth[fourth.size() - 2], "device PresentFrame");
    EXPECT_EQ(fourth.back(), "device ResetFrameStats");
}

TEST_F(PlayerLoopFixture, LostDeviceSkipsTheFrameAndRecursionIsRefused)
{
    SetLogEntryHandler(&CollectLines);
    // Invalid and not restorable together: the loop asks the device to handle its state, this
    // fails, and the frame ends there. The single trace entry and the frame count of 0 show that
    // neither scripts nor time moved.
    m_Device.valid = false;
    m_Device.restorable = false;
    AddBehaviour("script");
    gTrace.clear();
    EXPECT_FALSE(PlayerLoop(true));
    EXPECT_EQ(gTrace, std::vector<std::string> { "device HandleInvalidState" });
    EXPECT_EQ(GetTimeManager().GetFrameCount(), 0);
    // The early return must also clear the mark for being inside the loop, or the next frame would
    // be refused as a recursive call.
    EXPECT_FALSE(IsInsidePlayerLoop());

    m_Device.valid = true;
    bool nested = false;
    // Calls the loop from inside a script update. The refused call still returns true, since false
    // is kept for a lost device; as the flag starts as false, it also proves that the script ran.
    m_Behaviours[0]->onUpdate = [&]() { nested = PlayerLoop(true); };
    gLoopErrors.clear();
    EXPECT_TRUE(PlayerLoop(true));
    EXPECT_TRUE(nested);
    ASSERT_EQ(gLoopErrors.size(), 1u);
    EXPECT_NE(gLoopErrors[0].find("PlayerLoop called recursively!"), std::string::npos);
}

TEST_F(PlayerLoopFixture, MouseOnTheRightAndBottomEdgesIsInsideTheWindow)
{
    struct Case
    {
        const char* name;
        float x, y;
        bool inside;
    };
    ScreenManager& screen = GetScreenManager();
    const float w = (float)screen.GetWidth();
    const float h = (float)screen.GetHeight();
    // Both limits are inclusive: x from 0 to the width and y from 0 to the height. Each outside
    // row breaks one limit by half a pixel and keeps the other coordinate valid, so a failure
    // points to a single check.
    const Case cases[] = {
        { "origin", 0.0f, 0.0f, true },
        { "right and bottom edges", w, h, true },
        { "past the right edge", w + 0.5f, 1.0f, false },
        { "left of the window", -0.5f, 1.0f, false },
        { "past the bottom edge", 1.0f, h + 0.5f, false },
    };
    for (const Case& row : cases)
    {
        GetInputManager().SetMousePosition(Vector2f(row.x, row.y));
        ProcessMouseInWindow();
        EXPECT_EQ(screen.GetCursorInsideWindow(), row.inside) << row.name;
    }
}

TEST_F(PlayerLoopFixture, PauseSendsOneMessagePerChangeAndPausingQuietlyWhilePausedDoesNothing)
{
    MakeReceiver();
    // The repeated call changes nothing and sends nothing. The quiet pause after it is ignored as
    // well: the state stays at paused and the cursor lock stays forbidden.
    SetPlayerPause(kPlayerPaused);
    SetPlayerPause(kPlayerPaused);
    gTrace.clear();
    SetPlayerPause(kPlayerPausing);
    EXPECT_TRUE(gTrace.empty());
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    EXPECT_FALSE(GetScreenManager().GetAllowCursorLock());

    SetPlayerPause(kPlayerRunning);
    SetPlayerPause(kPlayerPausing);
    // The first pause sends 1, its repetition nothing, running sends 0, and the last quiet pause
    // stops the audio without a message: two deliveries in all.
    ASSERT_EQ(gDeliveries.size(), 2u);
    EXPECT_EQ(gDeliveries[0].messageID, kPlayerPause.messageID);
    EXPECT_EQ(gDeliveries[0].value, 1);
    EXPECT_EQ(gDeliveries[1].value, 0);
    EXPECT_EQ(GetPlayerPause(), kPlayerPausing);
    EXPECT_EQ(gTrace, (std::vector<std::string> { "audio SetPause false", "audio SetPause true" }));
}

TEST_F(PlayerLoopFixture, FocusMessagesOnlyForDataNewerThanTheLastEngineWithoutThem)
{
    MakeReceiver();
    struct Case
    {
        const char* version;
        bool sent;
    };
    // The limit lies at 2.6.1f3 itself, which still gets no message; only a greater version does.
    // The older 2.6.0f7 and the two newer versions show both sides of it.
    const Case cases[] = { { "2.6.1f3", false }, { "2.6.0f7", false }, { "3.0.0f5", true }, { "4.3.3f1", true } };
    for (const Case& row : cases)
    {
        // Forgets the focus state left by the row before, so each version is tested from the same
        // start.
        ResetPlayerLoopState();
        gDeliveries.clear();
        GetBuildSettings().m_NumericVersion = GetNumericVersion(row.version);
        SetPlayerFocus(false);
        SetPlayerFocus(true);
        if (row.sent)
        {
            ASSERT_EQ(gDeliveries.size(), 2u) << row.version;
            EXPECT_EQ(gDeliveries[0].messageID, kPlayerFocus.messageID);
            EXPECT_EQ(gDeliveries[0].value, 0);
            EXPECT_EQ(gDeliveries[1].value, 1);
        }
        else
            EXPECT_TRUE(gDeliveries.empty()) << row.version;
    }
}

TEST_F(PlayerLoopFixture, InitialStateSendsPauseThenFocus)
{
    MakeReceiver();
    // Has to be set before the initial state is sent: data from an old version gets no focus
    // message, and only the pause message would arrive.
    GetBuildSettings().m_NumericVersion = GetNumericVersion("4.3.3f1");
    PlayerInitState();
    ASSERT_EQ(gDeliveries.size(), 2u);
    EXPECT_EQ(gDeliveries[0].messageID, kPlayerPause.messageID);
    EXPECT_EQ(gDeliveries[0].value, 0);
    EXPECT_EQ(gDeliveries[1].messageID, kPlayerFocus.messageID);
    EXPECT_EQ(gDeliveries[1].value, 1);
}

namespace
{
// A windowless surface that puts its switches into the frame trace.
class TracingScreen : public ScreenManager
{
public:
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override
    {
        gTrace.push_back(Format("screen switch %dx%d %s", width, height, fullscreen ? "full" : "window"));
        return ScreenManager::SetResolutionImmediate(width, height, fullscreen, refreshRate);
    }
};

// Gives the first match, or -1 when there is none. Check for -1 before comparing positions,
// because a missing line would otherwise count as earlier than everything.
int TraceIndex(const std::vector<std::string>& trace, const std::string& line)
{
    const auto found = std::find(trace.begin(), trace.end(), line);
    return found == trace.end() ? -1 : (int)(found - trace.begin());
}
}

TEST_F(PlayerLoopFixture, AResolutionRequestIsAppliedOnceAfterTheFrameIsPresented)
{
    // Replaces the screen manager made in SetUp before any request is made, since requests go to
    // whichever manager is current.
    SetScreenManager(KORVA_NEW(TracingScreen, kMemManager)());
    // A script's resolution and full-screen property, set during the first frame.
    GetScreenManager().RequestResolution(800, 600, false, 0);
    // Joins the request above instead of causing a second switch: 800x600 windowed and then full
    // screen becomes one "800x600 full".
    GetScreenManager().RequestSetFullscreen(true);
    std::vector<std::string> trace = RunFrame(false);
    const int present = TraceIndex(trace, "device PresentFrame");
    const int applied = TraceIndex(trace, "screen switch 800x600 full");
    ASSERT_NE(present, -1);
    ASSERT_NE(applied, -1);
    EXPECT_LT(present, applied);
    // Searching backwards from position 0 can only match at the start of the line, so this counts
    // the lines that begin with "screen switch".
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(), [](const std::string& line) { return line.rfind("screen switch", 0) == 0; }), 1);

    // Later frames present their predecessor first; a request still waits for the frame's end.
    RunFrame(false);
    GetScreenManager().RequestResolution(640, 480, false, 0);
    trace = RunFrame(false);
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace.front(), "device PresentFrame");
    // The switch directly follows the end of drawing, with no present in between, as this frame
    // stays pending. The request passes false for full screen, which ends the full-screen state
    // left by the first switch.
    EXPECT_EQ(trace[trace.size() - 2], "device EndFrame");
    EXPECT_EQ(trace.back(), "screen switch 640x480 window");
}

// The legacy slots as the animation manager installs them: a component that animates physics
// advances in the fixed steps with the fixed-step time, the others once per frame.
TEST_F(PlayerLoopFixture, LegacyAnimationsThatAnimatePhysicsAdvanceWithFixedStepTime)
{
    // Puts the real legacy functions back into these two slots only; the others go on tracing, so
    // the rest of the loop has no effect on the animations.
    gPlayerLoopCallbacks.LegacyFixedAnimationUpdate = m_SavedCallbacks.LegacyFixedAnimationUpdate;
    gPlayerLoopCallbacks.LegacyAnimationUpdate = m_SavedCallbacks.LegacyAnimationUpdate;
    ASSERT_NE(gPlayerLoopCallbacks.LegacyAnimationUpdate, nullptr);
    AnimationBinder::StaticInitialize();
    auto play = [this](const char* name, bool animatePhysics) -> AnimationState* {
        Transform* transform = MakeTransform(name, Vector3f::zero);
        AnimationClip* clip = Make<AnimationClip>(kAnimationClipClassID);
        clip->Reset();
        clip->SetName("Sway");
        AnimationCurveTpl<Vector3f> curve;
        // Moves x from 0 to 1 over 10 s, far longer than the 0.12 s played below, so neither state
        // reaches the end of its clip.
        const KeyframeTpl<Vector3f> keys[] = { KeyframeTpl<Vector3f>(0.0f, Vector3f::zero), KeyframeTpl<Vector3f>(10.0f, Vector3f(1, 0, 0)) };
        curve.Assign(keys, keys + 2);
        clip->AddPositionCurve(curve, "");
        clip->ClipWasModified(false);
        Animation* animation = Make<Animation>(kAnimationClassID);
        animation->Reset();
        // Leaves the explicit Play call as the only start, so both states begin at the time stored
        // in start.
        animation->SetPlayAutomatically(false);
        animation->SetClips(Animation::Animations(1, PPtr<AnimationClip>(clip)));
        transform->GetGameObjectPtr()->AddComponentInternal(animation);
        animation->AwakeFromLoad(kAwakeCreatedOrInstantiated);
        animation->Play(KorvaStr("Sway"), Animation::kStopSameLayer);
        animation->SetAnimatePhysics(animatePhysics);
        return animation->GetState(KorvaStr("Sway"));
    };
    RunFrame(true);
    RunFrame(true);
    const double start = GetTimeManager().GetCurTime();
    AnimationState* physics = play("Physics", true);
    AnimationState* frame = play("Frame", false);
    // A frame of 0.03 s is one and a half fixed steps, so frames and fixed steps do not line up
    // and the two animations advance by different amounts within a frame.
    for (int index = 0; index < 4; ++index)
        RunFrame(true, 0.03);
    EXPECT_NEAR(physics->GetTime(), GetTimeManager().GetFixedTime() - start, 1e-6);
    EXPECT_NEAR(frame->GetTime(), GetTimeManager().GetCurTime() - start, 1e-6);
    // Were both clocks equal here, the two checks above could not tell which one drives which
    // animation. The check after it rules out an animation that never moved.
    EXPECT_NE(GetTimeManager().GetFixedTime(), GetTimeManager().GetCurTime());
    EXPECT_GT(physics->GetTime(), 0.0);
    DestroyCreatedObjects();
    AnimationBinder::StaticDestroy();
}

TEST_F(PlayerLoopFixture, TheNavigationSlotMovesAgentsBeforeTheScriptsUpdate)
{
    InitializeNavMeshManager();
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(true);
    {
        NavMeshFixtureMesh mesh(MakeNavMeshQuadGridSet(8));
        ASSERT_NE(mesh.mesh, nullptr);
        GetNavMeshManager().Initialize(mesh.mesh, nullptr);
        // Start and destination differ only in x, so progress along the path can be read from that
        // one coordinate.
        Transform* transform = MakeTransform("agent", Vector3f(0.5f, 0.0f, 0.5f));
        NavMeshAgent* agent = AddReset<NavMeshAgent>(*transform, kNavMeshAgentClassID);
        ASSERT_TRUE(agent->IsPlaced());
        ASSERT_TRUE(agent->SetDestination(Vector3f(7.5f, 0.0f, 0.5f)));
        std::vector<float> seenByScript, atFrameEnd;
        // The lambda refers to locals of this block, but the script lives until TearDown. No frame
        // may run after the block ends, or the update would write to vectors that are gone.
        AddBehaviour("script").onUpdate = [&] { seenByScript.push_back(transform->GetPosition().x); };
        for (int frame = 0; frame < 20; ++frame)
        {
            RunFrame(true);
            atFrameEnd.push_back(transform->GetPosition().x);
        }
        // One script update per frame keeps both lists the same length, so equal indices mean the
        // same frame.
        ASSERT_EQ(seenByScript.size(), atFrameEnd.size());
        for (size_t frame = 2; frame < atFrameEnd.size(); ++frame)
        {
            EXPECT_GT(atFrameEnd[frame], atFrameEnd[frame - 1]) << "frame " << frame;
            // If the agents moved after the scripts, the script would still see the position from
            // the end of the previous frame, which the check above shows to be smaller.
            EXPECT_EQ(seenByScript[frame], atFrameEnd[frame]) << "the script sees this frame's step, frame " << frame;
        }
        // Detaches the manager from the mesh while the mesh still exists; the fixture mesh is
        // destroyed at the end of this block, before the manager itself is cleaned up.
        GetNavMeshManager().CleanupMeshDependencies();
    }
    SetIsWorldPlaying(wasPlaying);
    CleanupNavMeshManager();
}
