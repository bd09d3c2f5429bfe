// The time manager's clocks: the per-frame advance, the fixed steps drawn from the frame clock,
// the pacing of frames to the target frame rate, and the real-time source they follow.
#include "Runtime/Misc/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ReproductionLog.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Replaces Thread::Sleep for the long part of the wait in Sync; null means Thread::Sleep is used.
FramePacingSleepFunction gFramePacingSleep = nullptr;

// The value scripts set. Zero or less means no target, which GetActualTargetFrameRate turns into
// its ceiling of 1000.
int gTargetFrameRate = -1;

const float kResumeStep = 0.02f;
// Serves twice: as the shortest frame Update measures, and as the limit below which a delta is not
// inverted.
const float kMinimumStep = 1e-5f;
const float kMinimumFixedDelta = 0.0001f;
const float kMaximumFixedDelta = 10.0f;
const float kDefaultFixedDelta = 0.02f;
const float kDefaultMaximumDelta = 1.0f / 3.0f;
const float kMaximumTimeScale = 100.0f;
// Readings between two checks that the clock still moves while Sync spins.
const int kSpinReadingsPerCheck = 1000;

ProfilerInformation gWaitForTargetFPS("WaitForTargetFPS", kProfilerVSync);

// A NaN would come through unchanged, because every comparison with it is false, so finiteness has
// to be dealt with before this call. Infinities end at the limits.
float ClampFixedDelta(float delta)
{
    return std::min(std::max(delta, kMinimumFixedDelta), kMaximumFixedDelta);
}
}

void SetFramePacingSleepFunction(FramePacingSleepFunction sleep)
{
    gFramePacingSleep = sleep;
}

float CalcInvDeltaTime(float delta)
{
    // A delta too small to invert, or a NaN, gives 0 here, whereas UpdateSmoothing stores 1 in
    // that case.
    return delta > kMinimumStep ? 1.0f / delta : 0.0f;
}

float CalculateFixedStepInterpolation(double frameTime, double fixedTime, float fixedDeltaTime, float& elapsed)
{
    // Subtracted as doubles and narrowed afterwards, so the small difference stays exact late in a
    // long session. It is set before the early return, so the caller gets it in every case.
    elapsed = (float)(frameTime - fixedTime);
    if (!(fixedDeltaTime > 0.0f))
        return 1.0f;
    // With the frame at 1.05, the last fixed step at 1.04 and a step of 0.02, elapsed is 0.01 and
    // the result 0.5.
    return std::clamp(elapsed / fixedDeltaTime, 0.0f, 1.0f);
}

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_ManualTime(false)
    , m_LastSyncTime(0.0)
{
    m_TimeScale = 1.0f;
    m_MaximumAllowedTimestep = kDefaultMaximumDelta;
    // Must be set before ResetTime, which divides by it.
    m_FixedHolder.m_Delta = kDefaultFixedDelta;
    ResetTime();
    m_FixedHolder.m_SmoothedDelta = 0.0f;
}

// Starts the clocks again at zero but keeps the settings: the fixed holder is cleared field by
// field so that its step length survives, and the time scale and maximum step are left alone. The
// capture frame rate is not kept.
void TimeManager::ResetTime()
{
    m_FrameHolder = TimeHolder();
    m_FrameHolder.m_Delta = 0.02f;
    m_FrameHolder.m_InverseDelta = 50.0f;
    m_FixedHolder.m_Time = 0.0;
    m_FixedHolder.m_PreviousTime = 0.0;
    m_FixedHolder.m_InverseDelta = 1.0f / m_FixedHolder.m_Delta;
    m_ActiveHolder = m_FrameHolder;
    m_SkipNextUpdate = true;
    m_ResumeStepPending = true;
    m_FixedStepRestart = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;
    // Both start equal and then part: the origin is moved by AdvanceFrameTime whenever game time
    // departs from real time, while the reset time stays put and gives GetRealtime an unscaled
    // clock.
    m_RealtimeOrigin = GetTimeSinceStartup();
    m_RealtimeAtReset = m_RealtimeOrigin;
    m_LevelStartOffset = 0.0;
    m_CaptureFramerate = 0;
    m_FrameStartRealtime = 0.0;
    m_InFixedStep = false;
}

void TimeManager::DidFinishLoadingLevel()
{
    // Added to the frame time, this gives 0 at the moment the level finished loading.
    m_LevelStartOffset = -m_FrameHolder.m_Time;
    // The loading time must not show up as one long frame.
    m_SkipNextUpdate = true;
    m_ResumeStepPending = true;
}

// Pausing and resuming are treated alike. The next measured update becomes a resume step, so the
// time spent paused never reaches the frame clock.
void TimeManager::SetPause(bool)
{
    m_ResumeStepPending = true;
}

void TimeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RepairStoredSettings();
    // Derived values, so they are set only after the repair has settled the step length; a stored
    // step of 0 has become 0.0001 by now.
    m_FixedHolder.m_InverseDelta = 1.0f / m_FixedHolder.m_Delta;
    m_FixedHolder.m_SmoothedDelta = m_FixedHolder.m_Delta;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    RepairStoredSettings();
}

// Stored values come from data: a step that is not a finite number would never let the fixed
// step loop catch up with the frame, and the time scale has the range its setter enforces.
void TimeManager::RepairStoredSettings()
{
    CheckStoredFinite(*this, "Fixed Timestep", m_FixedHolder.m_Delta, kDefaultFixedDelta);
    CheckStoredFinite(*this, "Maximum Allowed Timestep", m_MaximumAllowedTimestep, kDefaultMaximumDelta);
    CheckStoredFloat(*this, "m_TimeScale", m_TimeScale, 0.0f, kMaximumTimeScale, 1.0f);
    // The order matters, as the maximum is compared with the clamped step: a stored step of 20
    // becomes 10 and then lifts a maximum of 1/3 to 10.
    m_FixedHolder.m_Delta = ClampFixedDelta(m_FixedHolder.m_Delta);
    m_MaximumAllowedTimestep = std::max(m_MaximumAllowedTimestep, m_FixedHolder.m_Delta);
}

void TimeManager::SetFixedDeltaTime(float fixedDelta)
{
    if (!std::isfinite(fixedDelta))
    {
        ErrorString("Time.fixedDeltaTime must be a finite number.");
        return;
    }
    const float delta = ClampFixedDelta(fixedDelta);
    m_FixedHolder.m_Delta = delta;
    m_FixedHolder.m_InverseDelta = 1.0f / delta;
    m_FixedHolder.m_SmoothedDelta = delta;
    // The maximum must never be below the fixed step. A longer step raises it, but a shorter one
    // later does not bring it down again.
    m_MaximumAllowedTimestep = std::max(m_MaximumAllowedTimestep, delta);
}

void TimeManager::SetMaximumDeltaTime(float maximumDelta)
{
    if (!std::isfinite(maximumDelta))
    {
        ErrorString("Time.maximumDeltaTime must be a finite number.");
        return;
    }
    // A value below the fixed step is raised to it without an error: 0.01 with a step of 0.02
    // stores 0.02.
    m_MaximumAllowedTimestep = std::max(m_FixedHolder.m_Delta, maximumDelta);
}

void TimeManager::SetTimeScale(float scale)
{
    // A NaN fails both comparisons and is reported like any other value out of range; the old
    // scale stays.
    if (scale >= 0.0f && scale <= kMaximumTimeScale)
        m_TimeScale = scale;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

// Derives the frame's deltas from its two times, so both must be set before the call. Publishing
// the result in the active holder is the last step.
void TimeManager::UpdateSmoothing()
{
    TimeHolder& frame = m_FrameHolder;
    frame.m_Delta = (float)(frame.m_Time - frame.m_PreviousTime);
    frame.m_InverseDelta = frame.m_Delta > kMinimumStep ? 1.0f / frame.m_Delta : 1.0f;
    // The weight climbs from 0 towards 1, so the blend falls from 1 towards 0.2. After a restart
    // the first frame has weight 0.2 and blend 1 and replaces the average outright; the second has
    // 0.36 and about 0.56.
    frame.m_SmoothWeight = frame.m_SmoothWeight * 0.8f + 0.2f;
    const float blend = 0.2f / frame.m_SmoothWeight;
    frame.m_SmoothedDelta = (1.0f - blend) * frame.m_SmoothedDelta + frame.m_Delta * blend;
    m_ActiveHolder = frame;
}

void TimeManager::AdvanceFrameTime(float amount)
{
    m_FrameHolder.m_PreviousTime = m_FrameHolder.m_Time;
    m_FrameHolder.m_Time += (double)amount;
    UpdateSmoothing();
    // Time lost to clamping or scaling is dropped: real time is measured from the new origin.
    m_RealtimeOrigin = GetTimeSinceStartup() - m_FrameHolder.m_Time;
}

// The cases are tried in order and the first match ends the update: manual time, capture, the
// skipped frame, the resume step, then measured time. After a reset or a level load, two updates
// therefore pass before real time is measured again. The frame counts rise in all cases.
void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;
    if (m_ManualTime)
        return;
    if (m_CaptureFramerate > 0)
    {
        // Ignores real time, so captured frames are evenly spaced however long they take: a rate
        // of 25 advances 0.04 at scale 1.
        AdvanceFrameTime((1.0f / (float)m_CaptureFramerate) * m_TimeScale);
        return;
    }
    if (m_SkipNextUpdate)
    {
        // The clock stands still for this frame; the pending resume step follows on the next
        // update and moves the origin past the gap.
        m_SkipNextUpdate = false;
        return;
    }
    if (m_ResumeStepPending)
    {
        m_ResumeStepPending = false;
        AdvanceFrameTime(m_TimeScale * kResumeStep);
        // The resume step is an invented length, so it must not linger in the smoothed delta.
        // Weight 0 lets the next frame replace the average. UpdateSmoothing has already copied the
        // frame holder, hence both are cleared.
        m_FrameHolder.m_SmoothWeight = 0.0f;
        m_ActiveHolder.m_SmoothWeight = 0.0f;
        return;
    }

    const double now = GetTimeSinceStartup() - m_RealtimeOrigin;
    m_FrameStartRealtime = now;
    const double elapsed = now - m_FrameHolder.m_Time;
    // The limit applies to unscaled time. A one-second hitch with a maximum of 1/3 and scale 2
    // advances 2/3.
    if (elapsed > m_MaximumAllowedTimestep)
        AdvanceFrameTime(m_MaximumAllowedTimestep * m_TimeScale);
    else if (elapsed < kMinimumStep)
        AdvanceFrameTime(m_TimeScale * kMinimumStep);
    else if (std::fabs(m_TimeScale - 1.0f) < 1e-6f)
    {
        // At normal speed the clock takes the reading itself and the origin stays, so neither
        // rounding to float nor the time between two clock readings builds up as drift.
        m_FrameHolder.m_PreviousTime = m_FrameHolder.m_Time;
        m_FrameHolder.m_Time = now;
        UpdateSmoothing();
    }
    else
        AdvanceFrameTime(m_TimeScale * (float)elapsed);
}

// Meant to be called until it returns false. With a step of 0.02 and the frame at 0.05 after a
// reset, steps run at 0, 0.02 and 0.04; the next would be at 0.06, past the frame. While it
// returns true the active holder shows the fixed clock, and the final false puts the frame clock
// back.
bool TimeManager::StepFixedTime()
{
    double next = m_FixedHolder.m_Time + m_FixedHolder.m_Delta;
    if (next > m_FrameHolder.m_Time && !m_FixedStepRestart)
    {
        m_ActiveHolder = m_FrameHolder;
        m_InFixedStep = false;
        return false;
    }

    const double previous = m_FixedHolder.m_Time;
    m_FixedHolder.m_PreviousTime = previous;
    // The first step after a reset runs without advancing the fixed clock.
    if (m_FixedStepRestart)
        next = m_FixedHolder.m_Time;
    else
        m_FixedHolder.m_Time = next;

    m_ActiveHolder = m_FixedHolder;
    m_ActiveHolder.m_Time = next;
    m_ActiveHolder.m_PreviousTime = previous;
    m_InFixedStep = true;
    m_FixedStepRestart = false;
    return true;
}

void TimeManager::Sync(float framerate)
{
    double now = GetTimeSinceStartup();
    // A tenth of a millisecond less than the exact period: 50 frames per second waits 0.0199 s.
    const double period = 1.0 / (double)framerate - 0.0001;
    if (framerate > 0.0f && std::fabs((float)now - (float)m_LastSyncTime) >= 1e-6f && period > now - m_LastSyncTime)
    {
        // Sleep for the bulk of the wait and spin for the rest: the sleep alone wakes late.
        const double sleepFor = period - (now - m_LastSyncTime);
        if (gFramePacingSleep != nullptr)
            gFramePacingSleep(sleepFor);
        else
            Thread::Sleep(sleepFor);

        double lastCheck = GetTimeSinceStartup();
        int readings = 0;
        for (;;)
        {
            now = GetTimeSinceStartup();
            if (now - m_LastSyncTime >= period)
                break;
            if (++readings == kSpinReadingsPerCheck)
            {
                // A clock that stands still would hold the frame forever.
                if (now == lastCheck)
                    break;
                lastCheck = now;
                readings = 0;
            }
        }
        // Moves on by one period, not to the current reading, so waking late shortens the next
        // wait. With the last sync at 10 and a period of 0.0199, waking at 10.0205 still makes the
        // next frame due at 10.0398.
        m_LastSyncTime += period;
        return;
    }
    // No target, or the frame took longer than the period: the grid starts again here.
    m_LastSyncTime = GetTimeSinceStartup();
}

// In a replay the answer comes from the log, one record per call, so calls must happen in the same
// order as when recording. If a record is missing or unreadable, the frame's start time stands in.
double TimeManager::GetRealtime()
{
    // Logs of versions 1 and 2 hold no real-time records.
    if (RunningReproduction() && GetReproduceVersion() <= 2)
        return m_FrameStartRealtime;
    if (std::istream* in = GetReproduceInStream())
    {
        double recorded = 0.0;
        if (!CheckReproduceTag("RealTime", *in))
        {
            ErrorString("Grabbing realtime but there are no realtime calls recorded");
            return m_FrameStartRealtime;
        }
        if (!ReadBigFloat(*in, recorded))
        {
            ReproductionReadFailed("RealTime");
            return m_FrameStartRealtime;
        }
        return recorded;
    }
    double realtime = GetTimeSinceStartup() - m_RealtimeAtReset;
    if (std::ostream* out = GetReproduceOutStream())
    {
        // The value is logged before it is returned, so the replay hands its caller the same
        // number.
        StartReproductionLine(*out);
        *out << "RealTime ";
        WriteBigFloat(*out, realtime);
        *out << '\n';
    }
    return realtime;
}

// The order of the fields is the format: ReadLog reads time, previous time, delta, smoothed delta,
// inverse delta and frame start in just this order, and a change here needs the same change there.
void TimeManager::WriteLog(std::ostream& out)
{
    out << "\nTime\n";
    WriteFloat(out, m_FrameHolder.m_Time);
    out << ' ';
    WriteFloat(out, m_FrameHolder.m_PreviousTime);
    for (float* value : { &m_FrameHolder.m_Delta, &m_FrameHolder.m_SmoothedDelta, &m_FrameHolder.m_InverseDelta })
    {
        out << ' ';
        WriteFloat(out, *value);
    }
    out << ' ';
    WriteFloat(out, m_FrameStartRealtime);
    out << '\n';
    m_ActiveHolder = m_FrameHolder;
}

bool TimeManager::ReadLog(std::istream& in)
{
    // Read into a copy, so a log that breaks off halfway leaves the clocks untouched. The copy
    // starts from the current holder because the log does not carry every field, the smoothing
    // weight among them.
    TimeHolder frame = m_FrameHolder;
    double frameStartRealtime = 0.0;
    bool read = CheckReproduceTag("Time", in);
    read = read && ReadFloat(in, frame.m_Time) && ReadFloat(in, frame.m_PreviousTime);
    read = read && ReadFloat(in, frame.m_Delta) && ReadFloat(in, frame.m_SmoothedDelta) && ReadFloat(in, frame.m_InverseDelta);
    read = read && ReadFloat(in, frameStartRealtime);
    if (!read)
    {
        FailReproduction("Error reading reproduce log");
        return false;
    }
    m_FrameHolder = frame;
    m_FrameStartRealtime = frameStartRealtime;
    m_ActiveHolder = m_FrameHolder;
    return true;
}

TimeManager& GetTimeManager()
{
    return static_cast<TimeManager&>(GetManagerFromContext(ManagerContext::kTimeManager));
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
}

int GetTargetFrameRate()
{
    const int mode = GetReproduceMode();
    // Reproduction overrides the script's target. This test comes first, so a replay at normal
    // playback speed runs at 20 like the recording, and other replays run at up to 1000.
    if (HasNormalPlaybackSpeed() || mode == kReproduceRecord || mode == kReproduceRecordAndRemapWWW)
        return 20;
    if (mode == kReproduceReplay)
        return 1000;
    return gTargetFrameRate;
}

void SetTargetFrameRate(int framerate)
{
    gTargetFrameRate = framerate;
}

// The value as it was set, without the reproduction overrides and without a ceiling.
int GetTargetFrameRateFromScripting()
{
    return gTargetFrameRate;
}

float GetActualTargetFrameRate(int vSyncCount)
{
    float rate = (float)GetTargetFrameRate();
    if (vSyncCount > 0)
    {
        // The display's refresh rate is not known before a screen manager reports one.
        const float refreshRate = 60.0f;
        // A vertical sync count replaces the target altogether: 2 gives 30 whatever rate was set.
        rate = refreshRate / (float)vSyncCount;
    }
    // Covers the default of -1, so Sync receives a positive rate no greater than 1000 from here.
    if (rate <= 0.0f)
        return 1000.0f;
    return std::min(rate, 1000.0f);
}

float GetActualTargetFrameRate()
{
    return GetActualTargetFrameRate(GetWantedVSyncCount());
}

int GetWantedVSyncCount()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetQualitySettingsCount() == 0)
        return 0;
    return quality->GetCurrent().vSyncCount;
}

int GetMaxSupportedVSyncCount()
{
    // With 0, every positive count exceeds what is supported, so PlayerUpdateTime paces those
    // frames with Sync.
    return 0;
}

void PlayerUpdateTime()
{
    TimeManager& time = GetTimeManager();
    const int vSyncCount = GetWantedVSyncCount();
    if (vSyncCount == 0 || vSyncCount > GetMaxSupportedVSyncCount())
    {
        PROFILER_AUTO(gWaitForTargetFPS, nullptr);
        // The wait comes before Update reads the clock, so the pacing time is part of the frame
        // delta it measures.
        time.Sync(GetActualTargetFrameRate(vSyncCount));
    }
    time.Update();
}

IMPLEMENT_CLASS(TimeManager)
IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

IMPLEMENT_REGISTER_CLASS(TimeManager, nullptr, nullptr, nullptr)
