// TimeManager: the global manager of game time (manager slot 7): the frame clock, the fixed-step
// clock and the clock scripts read, and the frame count. Real time comes from
// GetTimeSinceStartup, whose source tests may replace.
#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

class TimeManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(TimeManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    struct TimeHolder
    {
        double m_Time = 0.0;
        double m_PreviousTime = 0.0;
        float m_Delta = 0.0f;
        float m_SmoothedDelta = 0.0f;
        float m_SmoothWeight = 0.0f;
        float m_InverseDelta = 0.0f;
    };

    TimeManager(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Advances the frame clock once per frame.
    virtual void Update();
    // Starts the next fixed step when one is due; while it runs, scripts read the fixed clock.
    bool StepFixedTime();
    void ResetTime();

    // The time scripts read: inside a fixed step the fixed-step time.
    double GetCurTime() const { return m_ActiveHolder.m_Time; }
    float GetDeltaTime() const { return m_ActiveHolder.m_Delta; }
    float GetFixedDeltaTime() const { return m_FixedHolder.m_Delta; }
    int GetFrameCount() const { return m_FrameCount; }
    bool IsUsingFixedTimeStep() const { return m_InFixedStep; }

private:
    void AdvanceFrameTime(float amount);
    void UpdateSmoothing();

    TimeHolder m_FixedHolder;
    TimeHolder m_FrameHolder;
    TimeHolder m_ActiveHolder;
    bool m_SkipNextUpdate;
    bool m_ResumeStepPending;
    bool m_FixedStepRestart;
    int m_FrameCount;
    int m_RenderFrameCount;
    double m_RealtimeOrigin;
    double m_RealtimeAtReset;
    double m_LevelStartOffset;
    double m_FrameStartRealtime;
    bool m_InFixedStep;
    float m_TimeScale;
    float m_MaximumAllowedTimestep;
};

TimeManager& GetTimeManager();
TimeManager* GetTimeManagerPtr();

// Seconds since the first call, from the monotonic system clock.
double GetTimeSinceStartup();
// Replaces the source of GetTimeSinceStartup (tests drive time through it); null restores the
// system clock.
typedef double (*TimeSinceStartupSource)();
void SetTimeSinceStartupSource(TimeSinceStartupSource source);

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedHolder.m_Delta, "Fixed Timestep", (TransferMetaFlags)2048);
    transfer.Transfer(m_MaximumAllowedTimestep, "Maximum Allowed Timestep", (TransferMetaFlags)2048);
    transfer.Transfer(m_TimeScale, "m_TimeScale", (TransferMetaFlags)2048);
}
