// The time manager's clocks: the per-frame advance, the fixed steps drawn from the frame clock,
// and the real-time source they follow.
#include "Runtime/Misc/TimeManager.h"

#include <cmath>
#include <ctime>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

namespace
{
TimeSinceStartupSource gTimeSinceStartupSource = nullptr;
double gFirstSystemTime = -1.0;

const float kResumeStep = 0.02f;
const float kMinimumStep = 1e-5f;

double MonotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}
}

double GetTimeSinceStartup()
{
    if (gTimeSinceStartupSource != nullptr)
        return gTimeSinceStartupSource();
    // The monotonic clock never runs backward, so no backward jump needs absorbing.
    const double now = MonotonicSeconds();
    if (gFirstSystemTime < 0.0)
        gFirstSystemTime = now;
    return now - gFirstSystemTime;
}

void SetTimeSinceStartupSource(TimeSinceStartupSource source)
{
    gTimeSinceStartupSource = source;
}

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
    m_TimeScale = 1.0f;
    m_MaximumAllowedTimestep = 1.0f / 3.0f;
    m_FixedHolder.m_Delta = 0.02f;
    ResetTime();
    m_FixedHolder.m_SmoothedDelta = 0.0f;
}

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
    m_RealtimeOrigin = GetTimeSinceStartup();
    m_RealtimeAtReset = m_RealtimeOrigin;
    m_LevelStartOffset = 0.0;
    m_FrameStartRealtime = 0.0;
    m_InFixedStep = false;
}

void TimeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_FixedHolder.m_InverseDelta = 1.0f / m_FixedHolder.m_Delta;
    m_FixedHolder.m_SmoothedDelta = m_FixedHolder.m_Delta;
}

void TimeManager::UpdateSmoothing()
{
    TimeHolder& frame = m_FrameHolder;
    frame.m_Delta = (float)(frame.m_Time - frame.m_PreviousTime);
    frame.m_InverseDelta = frame.m_Delta > kMinimumStep ? 1.0f / frame.m_Delta : 1.0f;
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

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;
    if (m_SkipNextUpdate)
    {
        m_SkipNextUpdate = false;
        return;
    }
    if (m_ResumeStepPending)
    {
        m_ResumeStepPending = false;
        AdvanceFrameTime(m_TimeScale * kResumeStep);
        m_FrameHolder.m_SmoothWeight = 0.0f;
        m_ActiveHolder.m_SmoothWeight = 0.0f;
        return;
    }

    const double now = GetTimeSinceStartup() - m_RealtimeOrigin;
    m_FrameStartRealtime = now;
    const double elapsed = now - m_FrameHolder.m_Time;
    if (elapsed > m_MaximumAllowedTimestep)
        AdvanceFrameTime(m_MaximumAllowedTimestep * m_TimeScale);
    else if (elapsed < kMinimumStep)
        AdvanceFrameTime(m_TimeScale * kMinimumStep);
    else if (std::fabs(m_TimeScale - 1.0f) < 1e-6f)
    {
        m_FrameHolder.m_PreviousTime = m_FrameHolder.m_Time;
        m_FrameHolder.m_Time = now;
        UpdateSmoothing();
    }
    else
        AdvanceFrameTime(m_TimeScale * (float)elapsed);
}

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

TimeManager& GetTimeManager()
{
    return static_cast<TimeManager&>(GetManagerFromContext(ManagerContext::kTimeManager));
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
}

IMPLEMENT_CLASS(TimeManager)
IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

IMPLEMENT_REGISTER_CLASS(TimeManager, nullptr, nullptr, nullptr)
