// TimeManager: the global manager of game time (manager slot 7): the frame clock, the fixed-step
// clock and the clock scripts read, the frame counters, the pacing of frames to a target frame
// rate, and real time. Real time comes from GetTimeSinceStartup, whose source tests may replace.
#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/TimeSinceStartup.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

#include <iosfwd>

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
    void CheckConsistency() override;

    // Advances the frame clock once per frame.
    virtual void Update();
    // Starts the next fixed step when one is due; while it runs, scripts read the fixed clock.
    bool StepFixedTime();
    // Waits until the next frame of a grid of 1/fps seconds is due.
    void Sync(float framerate);
    void ResetTime();
    void DidFinishLoadingLevel();
    // Any pause change: the next frame advances by one fixed 0.02 s step (scaled).
    void SetPause(bool pause);

    void SetFixedDeltaTime(float fixedDelta);
    void SetMaximumDeltaTime(float maximumDelta);
    void SetTimeScale(float scale);
    void SetCaptureFramerate(int framerate) { m_CaptureFramerate = framerate; }
    void SetManualTime(bool manual) { m_ManualTime = manual; }

    // The time scripts read: inside a fixed step the fixed-step time.
    double GetCurTime() const { return m_ActiveHolder.m_Time; }
    double GetTimeSinceLevelLoad() const { return m_ActiveHolder.m_Time + m_LevelStartOffset; }
    float GetDeltaTime() const { return m_ActiveHolder.m_Delta; }
    float GetSmoothDeltaTime() const { return m_ActiveHolder.m_SmoothedDelta; }
    float GetInvDeltaTime() const { return m_ActiveHolder.m_InverseDelta; }
    double GetFixedTime() const { return m_FixedHolder.m_Time; }
    float GetFixedDeltaTime() const { return m_FixedHolder.m_Delta; }
    float GetMaximumDeltaTime() const { return m_MaximumAllowedTimestep; }
    float GetTimeScale() const { return m_TimeScale; }
    int GetCaptureFramerate() const { return m_CaptureFramerate; }
    int GetFrameCount() const { return m_FrameCount; }
    int GetRenderFrameCount() const { return m_RenderFrameCount; }
    bool IsUsingFixedTimeStep() const { return m_InFixedStep; }
    // Real time since the last reset, in seconds; while the record-and-replay log runs, each
    // call is a "RealTime" record of it.
    double GetRealtime();
    // The "Time" record of the record-and-replay log: the frame clock as whole thousandths,
    // which the recording run goes on with; reading it sets the frame and active clocks.
    void WriteLog(std::ostream& out);
    bool ReadLog(std::istream& in);

private:
    // Makes the stored steps finite and the stored time scale lie in its range.
    void RepairStoredSettings();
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
    int m_CaptureFramerate;
    double m_RealtimeOrigin;
    double m_RealtimeAtReset;
    double m_LevelStartOffset;
    double m_FrameStartRealtime;
    bool m_ManualTime;
    bool m_InFixedStep;
    float m_TimeScale;
    float m_MaximumAllowedTimestep;
    double m_LastSyncTime;
};

TimeManager& GetTimeManager();
TimeManager* GetTimeManagerPtr();

// 1 / delta when delta > 1e-5, else 0.
float CalcInvDeltaTime(float delta);

// How far a frame at frameTime is between the fixed step at fixedTime and the next, for the
// physics interpolation: the elapsed seconds (taken in double, since after a long run the clocks'
// difference has no precision left in float) and that over the fixed step, 0..1 (1 for a step
// of 0).
float CalculateFixedStepInterpolation(double frameTime, double fixedTime, float fixedDeltaTime, float& elapsed);

// The per-frame pacing (unless the display's vertical sync paces the frames) and time update.
void PlayerUpdateTime();

// The frame rate scripts asked for (-1 means none); while the record-and-replay log records, or
// asks for normal playback speed, 20, and while it replays 1000.
int GetTargetFrameRate();
void SetTargetFrameRate(int framerate);
int GetTargetFrameRateFromScripting();
// The rate frames are paced at: the display's refresh over the vSync count when there is one,
// else the target; at most 1000, and 1000 when there is no target.
float GetActualTargetFrameRate(int vSyncCount);
float GetActualTargetFrameRate();
// The current quality level's vSync count (0 without quality settings).
int GetWantedVSyncCount();
// The largest vSync interval the graphics device supports (0 without a device).
int GetMaxSupportedVSyncCount();

// Replaces the sleep with which Sync waits for the bulk of a frame (tests move their clock in
// it); null restores Thread::Sleep.
typedef void (*FramePacingSleepFunction)(double seconds);
void SetFramePacingSleepFunction(FramePacingSleepFunction sleep);

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedHolder.m_Delta, "Fixed Timestep", (TransferMetaFlags)2048);
    transfer.Transfer(m_MaximumAllowedTimestep, "Maximum Allowed Timestep", (TransferMetaFlags)2048);
    transfer.Transfer(m_TimeScale, "m_TimeScale", (TransferMetaFlags)2048);
}
