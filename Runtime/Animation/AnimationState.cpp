// AnimationState: advancing, wrapping, fading, event firing and the mixing transforms.
#include "Runtime/Animation/AnimationState.h"

#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
PROFILER_INFORMATION(gAddMixingTransform, "Animation.AddMixingTransform [Triggers RebuildInternalState]", kProfilerAnimation);
PROFILER_INFORMATION(gRemoveMixingTransform, "Animation.RemoveMixingTransform [Triggers RebuildInternalState]", kProfilerAnimation);
PROFILER_INFORMATION(gModifyAnimationClip, "Animation.ModifyAnimationClip [Triggers RebuildInternalState]", kProfilerAnimation);

// Serves as the stop time of modes that do not end by themselves: no running time gets past it.
const float kStateInfinity = std::numeric_limits<float>::infinity();
// Fades shorter than this are taken at once: the weight reaches its target on the next update.
const float kMinimumFadeTime = 0.001f;
// Turns a weight difference into a rate per second so steep that an ordinary frame oversteps the
// target, where UpdateBlendingWeight clamps it. A difference of 1 over 0.01 s would move the
// weight by 1000.
const float kImmediateFadeFactor = 100000.0f;
const float kWeightEpsilon = 1e-4f;

// Zero is a class of its own, so halting and resuming count as changes of direction just as
// reversing does. SetSpeed and FireEvents rely on that.
int SpeedSign(float speed)
{
    if (speed > 0.0f)
        return 1;
    if (speed == 0.0f)
        return 0;
    return -1; // negative or NaN
}

// Expects a value that is already floored. The fabs is needed because fmod keeps the sign:
// fmod(-1, 2) is -1, and cycle -1 would otherwise pass as even.
bool IsOdd(double cycle)
{
    return std::fmod(std::fabs(cycle), 2.0) == 1.0;
}
} // namespace

// Maps running time to a time inside the clip's range. With range 1 to 3, time 6 loops to 5 - 2 *
// 2 + 1 = 2, and time 4 ping-pongs to 2 - |3 - 0 - 2| + 1 = 2, on the way down. Flooring instead
// of truncating keeps times before the start right too.
float WrapTime(float time, const std::pair<float, float>& range, int wrapMode)
{
    const float start = range.first;
    const float end = range.second;
    const float length = end - start;
    // A range without length cannot be looped or ping-ponged: the period would be 0.
    if ((wrapMode == AnimationState::kWrapLoop || wrapMode == AnimationState::kWrapPingPong) && !(length > 0.0f))
        wrapMode = AnimationState::kWrapClampForever;
    switch (wrapMode)
    {
    case AnimationState::kWrapOnce:
    case AnimationState::kWrapClampForever:
        if (time >= end)
            return end;
        if (time < start)
            return start;
        return time;
    case AnimationState::kWrapLoop:
        // The end already belongs to the next cycle: with range 1 to 3, time 3 gives 1.
        if (time >= end || time < start)
            return (time - start) - length * floorf((time - start) / length) + start;
        return time;
    case AnimationState::kWrapPingPong:
        if (time >= end || time < start)
            return length - std::fabs((time - start) - 2.0f * length * floorf((time - start) / (2.0f * length)) - length) + start;
        return time;
    // kWrapDefault lands here as well: its time is not limited to the range, and stopping is left
    // to UpdateFading.
    default:
        return time;
    }
}

AnimationState::AnimationState()
    : m_ScriptHandle(0), m_Curves(nullptr), m_Weight(0.0f), m_WrappedTime(0.0f), m_Time(0.0), m_LastUpdateTime(0.0), m_Layer(0),
      m_Speed(1.0f), m_SyncedSpeed(1.0f), m_StopTime(0.0f), m_FadeOutLength(0.0f), m_WeightTarget(0.0f), m_Fading(false),
      m_Enabled(false), m_StopWhenFadedOut(false), m_AutoCleanup(false), m_OwnsCurves(false), m_FadeOutStarted(false),
      m_ShouldCleanup(false), m_HasEvents(false), m_IsClone(false), m_EventState(kEventCursorSeek), m_EventIndex(-1),
      m_DirtyMask(0), m_WrapMode(0), m_BlendMode(0), m_WeightDelta(0.0f), m_WrappedTimeAtStop(0.0f), m_SavedWeight(0.0f),
      m_CachedRange(0.0f, 0.0f), m_Clip(nullptr), m_ClipNode(this)
{
}

// The list node is a member of this state, so it must leave the clip's list before the memory
// goes, or DidModifyAnimationClip would walk into a dead state.
AnimationState::~AnimationState()
{
    m_MixingTransforms.clear();
    CleanupCurves();
    m_ClipNode.RemoveFromList();
    if (m_ScriptHandle != 0)
    {
        // The script object may outlive the state: it must not reach freed memory.
        ScriptingObjectPtr wrapper = scripting_gchandle_get_target(m_ScriptHandle);
        if (wrapper != nullptr)
            ScriptingObjectWithIntPtrField<AnimationState>(wrapper).SetPtr(nullptr);
        scripting_gchandle_free(m_ScriptHandle);
        m_ScriptHandle = 0;
    }
}

// Registers one static callback for clips. Through it a changed or vanishing clip reaches the
// states linked in its list.
void AnimationState::InitializeClass()
{
    AnimationClip::SetDidModifyClipCallback(&AnimationState::DidModifyAnimationClip);
}

void AnimationState::CleanupClass()
{
    AnimationClip::SetDidModifyClipCallback(nullptr);
}

// Puts the state at running time 0, disabled and with weight 0. The time argument is the clock
// reading from which the first update measures its delta, not a playback position. With a null
// clip, the name, range and event flag keep their former values.
void AnimationState::Init(const KorvaStr& name, AnimationClip* clip, double time, int wrapMode, bool isClone)
{
    m_Clip = clip;
    m_IsClone = isClone;
    if (clip != nullptr)
    {
        m_CachedRange = clip->GetRange();
        // From here on the clip can reach this state through DidModifyAnimationClip. The
        // destructor unlinks it again.
        clip->GetPlayingStates().push_back(m_ClipNode);
        m_Name = name;
        m_HasEvents = clip->HasAnimationEvents();
    }
    m_Weight = 0.0f;
    m_FadeOutLength = 0.0f;
    m_WrappedTime = 0.0f;
    m_EventIndex = -1;
    m_Time = 0.0;
    m_LastUpdateTime = time;
    m_Layer = 0;
    m_Speed = 1.0f;
    m_SyncedSpeed = 1.0f;
    m_BlendMode = 0;
    m_Fading = false;
    m_Enabled = false;
    m_StopWhenFadedOut = false;
    m_AutoCleanup = false;
    m_FadeOutStarted = false;
    m_ShouldCleanup = false;
    m_EventState = kEventCursorSeek;
    m_WrapMode = wrapMode;
    // The range need not begin at 0: a clamped clip ranging from 0.5 to 2 starts with wrapped time
    // 0.5.
    m_WrappedTime = WrapTime(0.0f, m_CachedRange, m_WrapMode);
    // Same result as SetupStopTime, whose forward case applies because the speed was just set to
    // 1.
    m_StopTime = (wrapMode == kWrapDefault || wrapMode == kWrapOnce) ? m_CachedRange.second : kStateInfinity;
    m_DirtyMask = kRebindDirtyMask | kLayersDirtyMask;
}

// Events between the old and the new time are not fired. The seek state makes the next FireEvents
// look up its cursor from the new wrapped time, and tells a FireEvents already running that its
// event function moved the state.
void AnimationState::SetTime(float time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(time, m_CachedRange, m_WrapMode);
    m_EventState = kEventCursorSeek;
}

void AnimationState::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime((float)m_Time, m_CachedRange, m_WrapMode);
    SetupStopTime();
}

// Depends on wrap mode, sign of speed and range. For range 0 to 2 in once mode, speed 1 stops at 2
// and speed -1 stops at 0.
void AnimationState::SetupStopTime()
{
    const bool forward = m_Speed >= 0.0f;
    if (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce)
        m_StopTime = forward ? m_CachedRange.second : m_CachedRange.first;
    else
        m_StopTime = forward ? kStateInfinity : -kStateInfinity;
}

// Must compare with the old speed before storing the new one. A change of sign makes the event
// cursor invalid, because the next event then lies on the other side; a mere change of pace keeps
// it.
void AnimationState::SetSpeed(float speed)
{
    // The cursor still points at the event that halted play. Resuming steps over it, so that it
    // does not fire a second time; setting speed 0 again leaves the state halted.
    if (m_EventState == kEventHalted)
    {
        if (speed != 0.0f)
        {
            int direction = speed > 0.0f ? 1 : -1;
            const float length = RangeLength();
            // In odd ping-pong cycles wrapped time runs against running time. With range 0 to 2
            // and time 3, the cycle is floor(1.5) = 1, so a positive speed moves the cursor down.
            if (m_WrapMode == kWrapPingPong && length > 0.0f && IsOdd(std::floor((m_Time - m_CachedRange.first) / length)))
                direction = -direction;
            m_EventState = kEventCursorValid;
            m_EventIndex += direction;
        }
    }
    else if (SpeedSign(speed) != SpeedSign(m_Speed))
        m_EventState = kEventCursorSeek;
    m_Speed = speed;
    // UpdateAnimationState advances by this value, whereas the stop time and the fade-out look at
    // m_Speed.
    m_SyncedSpeed = speed;
    SetupStopTime();
}

void AnimationState::SetEnabled(bool enabled)
{
    // Restarts the clock only on the change from disabled to enabled. Otherwise the first update
    // would advance by the whole time since the last one, for instance 15 seconds instead of one
    // frame.
    if (enabled && !m_Enabled)
        m_LastUpdateTime = GetTimeManager().GetCurTime();
    m_Enabled = enabled;
}

// Rewinds to running time 0 but leaves the weight alone; StopByItself clears that too.
void AnimationState::Stop()
{
    // Has to be tested before m_Enabled is cleared: only a state that was playing is marked for
    // cleanup.
    if (m_Enabled && m_AutoCleanup)
        m_ShouldCleanup = true;
    m_Enabled = false;
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0f, m_CachedRange, m_WrapMode);
    m_Fading = false;
    m_StopWhenFadedOut = false;
    m_EventState = kEventCursorSeek;
}

// Returns a signed rate in weight per second: from weight 0.25 to target 1 in 0.5 s it is 1.5.
float AnimationState::CalculateWeightDelta(float target, float fadeTime) const
{
    float delta = fadeTime > kMinimumFadeTime ? (target - m_Weight) / fadeTime : (target - m_Weight) * kImmediateFadeFactor;
    // A running fade to the same target keeps its rate if that is faster. Asking again each frame
    // would otherwise compute a smaller rate from the shrinking rest, and the fade would drag on.
    if (m_Fading && std::fabs(m_WeightTarget - target) < kWeightEpsilon && std::fabs(m_WeightDelta) > std::fabs(delta))
        delta = m_WeightDelta;
    // The weight is practically at its target. A rate of 0 would never cross it, so a large
    // positive one is used, letting the next update finish the fade and carry out a requested
    // stop.
    if (std::fabs(delta) < kWeightEpsilon)
        delta = kImmediateFadeFactor;
    return delta;
}

void AnimationState::SetWeightTarget(float target, float fadeTime, bool stopWhenFaded)
{
    // Must come first: CalculateWeightDelta reads the target and the fading flag of the previous
    // fade.
    m_WeightDelta = CalculateWeightDelta(target, fadeTime);
    m_WeightTarget = target;
    m_Fading = true;
    m_StopWhenFadedOut = stopWhenFaded;
    m_FadeOutStarted = false;
}

void AnimationState::SetWeightTargetImmediate(float target, bool stopWhenFaded)
{
    m_Weight = target;
    m_Fading = false;
    m_FadeOutStarted = false;
    m_StopWhenFadedOut = stopWhenFaded;
}

void AnimationState::StopByItself()
{
    m_Weight = 0.0f;
    m_FadeOutStarted = false;
    // Stop rewinds the wrapped time, so it is kept here first; SetupUnstoppedState needs it to
    // show the last pose.
    m_WrappedTimeAtStop = m_WrappedTime;
    Stop();
}

// Starts the fade-out at the end of default and once modes, then advances whatever fade is
// running. Returns true if the state stopped itself in this update.
bool AnimationState::UpdateFading(float deltaTime)
{
    if (!m_FadeOutStarted && (m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce))
    {
        // Seconds by which play has entered the fade-out window, measured in the direction of
        // play. With stop time 2, fade-out 0.5 and time 1.6 it is 0.1; a negative value means the
        // window is still ahead.
        const float intoFadeOut = m_Speed >= 0.0f ? (float)(m_Time - (m_StopTime - m_FadeOutLength)) : (float)((m_StopTime + m_FadeOutLength) - m_Time);
        if (intoFadeOut > 0.0f)
        {
            m_WeightDelta = CalculateWeightDelta(0.0f, m_FadeOutLength);
            m_WeightTarget = 0.0f;
            m_Fading = true;
            m_StopWhenFadedOut = true;
            m_FadeOutStarted = true;
            m_Weight += intoFadeOut * m_WeightDelta;
            // The rate is positive when the weight was already near 0, because
            // CalculateWeightDelta then returns its large positive value. Hence the test in both
            // directions.
            const bool crossedZero = m_WeightDelta > 0.0f ? m_Weight > 0.0f : m_Weight < 0.0f;
            if (m_FadeOutLength == 0.0f || crossedZero)
            {
                StopByItself();
                return true;
            }
        }
    }
    return UpdateBlendingWeight(deltaTime, false);
}

// The comparison is strict, so a weight that lands exactly on its target finishes one update
// later. Returns true only if the finished fade also stopped the state.
bool AnimationState::UpdateBlendingWeight(float deltaTime, bool)
{
    if (!m_Fading)
        return false;
    m_Weight += deltaTime * m_WeightDelta;
    const bool reached = m_WeightDelta > 0.0f ? m_Weight > m_WeightTarget : m_Weight < m_WeightTarget;
    if (!reached)
        return false;
    m_Weight = m_WeightTarget;
    m_Fading = false;
    m_FadeOutStarted = false;
    if (!m_StopWhenFadedOut)
        return false;
    StopByItself();
    return true;
}

// Advances running and wrapped time, fires the events passed on the way, then fades. The result is
// true if the state stopped itself.
bool AnimationState::UpdateAnimationState(double time, Korva::Component& component)
{
    const float deltaTime = (float)(time - m_LastUpdateTime);
    m_LastUpdateTime = time;
    const float advance = m_SyncedSpeed * deltaTime;
    // At speed 0 time and events stand still, but the fade at the end of the method goes on.
    if (advance != 0.0f)
    {
        // Event functions may move m_WrappedTime during the switch. This copy shows afterwards
        // whether one did.
        const float wrappedBefore = m_WrappedTime;
        const double timeBefore = m_Time;
        m_Time += advance;
        float newWrapped = m_WrappedTime + advance;
        const bool forward = m_SyncedSpeed >= 0.0f;
        const float start = m_CachedRange.first;
        const float end = m_CachedRange.second;
        const float length = end - start;
        const bool events = m_HasEvents && m_Clip != nullptr;
        const float timeAsFloat = (float)m_Time;
        int wrapMode = m_WrapMode;
        // No period to wrap by: a clip without length plays as clamped.
        if ((wrapMode == kWrapLoop || wrapMode == kWrapPingPong) && !(length > 0.0f))
            wrapMode = kWrapClampForever;

        switch (wrapMode)
        {
        // Without wrapping, running time and range time agree, so start serves as both rangeStart
        // and timeOffset, and an event's time maps back to itself.
        case kWrapDefault:
            if (events)
                FireEvents(deltaTime, newWrapped, forward, component, start, start, false);
            break;
        case kWrapOnce:
        case kWrapClampForever:
            // The pose is held inside the range, while the events are compared with the unclamped
            // time.
            newWrapped = timeAsFloat < start ? start : (timeAsFloat > end ? end : timeAsFloat);
            if (events)
                FireEvents(deltaTime, timeAsFloat, forward, component, start, start, false);
            break;
        case kWrapLoop:
        {
            const bool passedEnd = newWrapped >= end;
            const bool passedStart = newWrapped < start;
            // Computed from the double m_Time rather than from the wrapped float, so rounding
            // errors do not pile up from cycle to cycle.
            if (passedEnd || passedStart)
                newWrapped = (float)((m_Time - start) - length * std::floor((m_Time - start) / length) + start);
            if (!events)
                break;
            if (passedEnd)
            {
                // A wrap takes two passes: up to the end, then from the start to the new time.
                // Each offset is the running time at which its cycle begins. With range 0 to 2 and
                // time 2.3, they are 0 and 2, so an event at 0.1 in the second pass maps to 2.1.
                // If an event function moves the state, the second pass is dropped.
                if (FireEvents(deltaTime, end, forward, component, start, timeAsFloat - (newWrapped - start) - length, false))
                {
                    m_EventIndex = 0;
                    m_EventState = kEventCursorValid;
                    FireEvents(deltaTime, newWrapped, forward, component, start, timeAsFloat - (newWrapped - start), false);
                }
            }
            else if (passedStart)
            {
                // The mirror case for backward play. With range 0 to 2 and time -0.3, the wrapped
                // time is 1.7 and the offsets are 0 and -2; an event at 1.8 in the second pass
                // maps to -0.2.
                if (FireEvents(deltaTime, start, forward, component, start, timeAsFloat + (end - newWrapped), false))
                {
                    m_EventIndex = (int)m_Clip->GetEvents().size() - 1;
                    m_EventState = kEventCursorValid;
                    FireEvents(deltaTime, newWrapped, forward, component, start, timeAsFloat + (end - newWrapped) - length, false);
                }
            }
            else
                FireEvents(deltaTime, newWrapped, forward, component, start, timeAsFloat - (newWrapped - start), false);
            break;
        }
        case kWrapPingPong:
        {
            // Same folding as in WrapTime, repeated here because the events need the new time
            // before it is stored.
            newWrapped = length - std::fabs((timeAsFloat - start) - 2.0f * length * floorf((timeAsFloat - start) / (2.0f * length)) - length) + start;
            if (!events)
                break;
            // Cycles count single lengths: for a positive speed, even ones run up and odd ones run
            // down. Comparing the cycles before and after the step shows whether it passed a
            // turning point.
            const double cycleAfter = std::floor((m_Time - start) / length);
            const double cycleBefore = std::floor((timeBefore - start) / length);
            const float sign = m_SyncedSpeed >= 0.0f ? 1.0f : -1.0f;
            // Direction of the wrapped time, not of the running time. At speed 1, range 0 to 2 and
            // time 3, the cycle is 1 and the wrapped time moves down.
            const bool direction = forward != IsOdd(cycleAfter);
            const AnimationClip::Events& clipEvents = m_Clip->GetEvents();
            const int eventCount = (int)clipEvents.size();
            if (cycleAfter == cycleBefore)
                FireEvents(deltaTime, newWrapped, direction, component, start, timeAsFloat - (newWrapped - start), false);
            else if (direction)
            {
                // Bounced at the start.
                const float offset = timeAsFloat - sign * (newWrapped - start);
                // offset is the running time of the bounce: with range 0 to 2, speed 1 and time
                // 4.3, it is 4. The leg before it ran down, so an event at 0.2 maps to 4 - 0.2 =
                // 3.8, which is why reverse is set for positive speed.
                if (FireEvents(deltaTime, start, false, component, start, offset, m_SyncedSpeed >= 0.0f))
                {
                    // An event exactly at the start has just fired in the first pass, so the way
                    // back begins with the one after it.
                    m_EventIndex = clipEvents.front().time == start ? 1 : 0;
                    m_EventState = kEventCursorValid;
                    FireEvents(deltaTime, newWrapped, true, component, end, offset, m_SyncedSpeed < 0.0f);
                }
            }
            else
            {
                // Bounced at the end.
                const float offset = timeAsFloat - sign * (end - newWrapped);
                if (FireEvents(deltaTime, end, true, component, end, offset, m_SyncedSpeed < 0.0f))
                {
                    // Likewise, an event exactly at the end must not fire again on the way down.
                    m_EventIndex = clipEvents.back().time == end ? eventCount - 2 : eventCount - 1;
                    m_EventState = kEventCursorValid;
                    FireEvents(deltaTime, newWrapped, false, component, start, offset, m_SyncedSpeed >= 0.0f);
                }
            }
            break;
        }
        default:
            ErrorString("Unknown wrapMode");
            break;
        }
        // An event function that set the time or halted play has placed the state itself.
        if (m_WrappedTime == wrappedBefore)
            m_WrappedTime = newWrapped;
    }
    // Comes after the advance because the fade-out window is measured from the new m_Time.
    return UpdateFading(deltaTime);
}

// Fires events from the cursor up to and including targetTime. forward is the direction of wrapped
// time; rangeStart, timeOffset and reverse serve to turn an event's time back into running time.
// Returns false if an event function moved, reversed or halted the state, and the caller must then
// drop the rest of its step.
bool AnimationState::FireEvents(float, float targetTime, bool forward, Korva::Component& component, float rangeStart, float timeOffset, bool reverse)
{
    const AnimationClip::Events& events = m_Clip->GetEvents();
    // Finds the first event at or beyond the current wrapped time in the direction of play. With
    // events at 0.5 and 1.0 and wrapped time 0.7, that is index 1 forward and index 0 backward.
    // This relies on the events being sorted by time.
    if (m_EventState == kEventCursorSeek)
    {
        const int count = (int)events.size();
        int found = -1;
        if (forward)
        {
            for (int index = 0; index < count && found < 0; ++index)
                if (events[(size_t)index].time >= m_WrappedTime)
                    found = index;
        }
        else
        {
            for (int index = count - 1; index >= 0 && found < 0; --index)
                if (events[(size_t)index].time <= m_WrappedTime)
                    found = index;
        }
        if (found >= 0)
        {
            m_EventIndex = found;
            m_EventState = kEventCursorValid;
        }
        else
            m_EventState = kEventNoneAhead;
    }

    // Taken before any event function runs, to tell a change of direction from a change of time
    // afterwards.
    const int speedSignOnEntry = SpeedSign(m_SyncedSpeed);
    const float wrappedOnEntry = m_WrappedTime;
    // The clip's events are read again at every step: an event function may add or remove some.
    while (m_Clip != nullptr && m_EventIndex >= 0 && m_EventIndex < (int)m_Clip->GetEvents().size())
    {
        const int index = m_EventIndex;
        const float eventTime = m_Clip->GetEvents()[(size_t)index].time;
        // The comparison is strict, so an event exactly at targetTime fires now. The cursor then
        // moves past it, and the next update does not repeat it.
        if (forward ? eventTime > targetTime : eventTime < targetTime)
            break;
        FireEvent(m_Clip->GetEvents()[(size_t)index], this, component);
        // SetTime, Stop and a SetSpeed that changes sign all leave this state behind, so it shows
        // that the function just called interfered.
        if (m_EventState == kEventCursorSeek)
        {
            // With the same sign or a moved wrapped time, the function placed the state itself.
            // That place is kept, and the next pass seeks from there.
            if (SpeedSign(m_SyncedSpeed) == speedSignOnEntry || m_WrappedTime != wrappedOnEntry)
                return false;
            // The function reversed or halted play at this event.
            const double intoRange = eventTime - rangeStart;
            // Puts the state exactly at the event instead of at the end of the step, so that
            // reversed or halted play goes on from the right point.
            m_Time = reverse ? timeOffset - intoRange : timeOffset + intoRange;
            m_WrappedTime = eventTime;
            if (m_SyncedSpeed == 0.0f)
            {
                // The cursor stays on this event; SetSpeed steps over it when play resumes.
                m_EventIndex = index;
                m_EventState = kEventHalted;
            }
            else
            {
                // Play has turned round, so the next event is the neighbour on the side it came
                // from.
                m_EventIndex = forward ? index - 1 : index + 1;
                m_EventState = kEventCursorValid;
            }
            return false;
        }
        m_EventIndex = forward ? index + 1 : index - 1;
    }
    return true;
}

void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    PROFILER_AUTO(gAddMixingTransform, nullptr);
    // Stores the instance ID and not a pointer, so a destroyed transform leaves no dangling
    // reference.
    m_MixingTransforms.insert(std::make_pair(transform.GetInstanceID(), recursive));
    m_DirtyMask |= kRebindDirtyMask;
}

void AnimationState::RemoveMixingTransform(Transform& transform)
{
    PROFILER_AUTO(gRemoveMixingTransform, nullptr);
    if (m_MixingTransforms.erase(transform.GetInstanceID()) == 0)
        ErrorString(Format("RemoveMixingTransform couldn't find transform '%s' in a list of mixing transforms. You can only remove transforms that "
            "have been added through AddMixingTransform", transform.GetName()));
    // Only marks the binding as outdated, and does so even when nothing was removed.
    m_DirtyMask |= kRebindDirtyMask;
}

// An empty list means no restriction. Otherwise a recursive entry admits its transform and
// everything below it, a plain entry just the transform itself.
bool AnimationState::ShouldMixTransform(Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& entry : m_MixingTransforms)
    {
        if (entry.second)
        {
            Transform* mixing = PPtr<Transform>(entry.first);
            // The ID may no longer resolve to a transform; such an entry matches nothing.
            if (mixing != nullptr && IsChildOrSameTransform(transform, *mixing))
                return true;
        }
        else if (entry.first == transform.GetInstanceID())
            return true;
    }
    return false;
}

void AnimationState::AllocateCurves(int count)
{
    CleanupCurves();
    m_OwnsCurves = true;
    // At least one slot is requested, even for a count of 0. The slots are cleared because malloc
    // leaves them undefined.
    m_Curves = static_cast<CurvePointer*>(KORVA_MALLOC(kMemAnimation, sizeof(CurvePointer) * (size_t)(count > 0 ? count : 1)));
    for (int index = 0; index < count; ++index)
        m_Curves[index] = nullptr;
}

// Frees the pointer array only if this state allocated it, and never the curves it points to. A
// borrowed array is merely let go.
void AnimationState::CleanupCurves()
{
    if (m_OwnsCurves && m_Curves != nullptr)
        KORVA_FREE(kMemAnimation, m_Curves);
    m_Curves = nullptr;
    m_OwnsCurves = false;
}

// Borrows the array of the source without taking ownership, so the source must keep it for as long
// as this state uses it.
void AnimationState::SetClonedCurves(AnimationState& source)
{
    CleanupCurves();
    m_OwnsCurves = false;
    m_Curves = source.m_Curves;
}

// Briefly revives a state that stopped itself, at the wrapped time where it stopped. Each call
// must be followed by CleanupUnstoppedState before the next one, or the saved weight would be
// overwritten by the tiny one.
void AnimationState::SetupUnstoppedState()
{
    std::swap(m_WrappedTime, m_WrappedTimeAtStop);
    m_SavedWeight = m_Weight;
    // Just above the sampling threshold, so that the last pose is written.
    m_Weight = 0.0001001f;
    m_Enabled = true;
}

void AnimationState::CleanupUnstoppedState()
{
    // The second swap undoes the first, so both times are back where they were before
    // SetupUnstoppedState.
    std::swap(m_WrappedTime, m_WrappedTimeAtStop);
    m_Weight = m_SavedWeight;
    m_Enabled = false;
}

// Refreshes what the states have cached from their clip and marks them for rebinding. A null clip
// means it is going away: the states drop their pointer, which also ends a FireEvents loop that is
// still running.
void AnimationState::DidModifyAnimationClip(AnimationClip* clip, List<AnimationState>& states)
{
    for (ListNode<AnimationState>* node = states.begin(); node != states.end(); node = node->GetNext())
    {
        AnimationState& state = *node->GetData();
        if (clip != nullptr)
        {
            state.m_CachedRange = clip->GetRange();
            state.m_HasEvents = clip->HasAnimationEvents();
        }
        else
        {
            state.m_Clip = nullptr;
            state.m_HasEvents = false;
        }
        state.m_DirtyMask |= kRebindDirtyMask;
        PROFILER_AUTO(gModifyAnimationClip, nullptr);
    }
    // Done only after the walk, since the loop still needs the links between the nodes.
    if (clip == nullptr)
        states.clear();
}
