// AnimationState: the playback state of one clip in a legacy Animation component: time, speed,
// weight and layer, wrapping at the clip's ends, fading toward a target weight, stopping by
// itself, the transforms it may drive and the clip events it has fired. The component owns and
// drives its states; they are plain objects, never serialized.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Utilities/LinkedList.h"

class AnimationClip;
class Transform;
namespace Korva { class Component; }

// Maps time into (start, end) by the wrap mode: 1 and 8 clamp, 2 loops, 4 ping-pongs, others
// leave it as it is. A range of length 0 or less clamps under every wrapping mode.
float WrapTime(float time, const std::pair<float, float>& range, int wrapMode);

class AnimationState
{
public:
    enum WrapMode { kWrapDefault = 0, kWrapOnce = 1, kWrapLoop = 2, kWrapPingPong = 4, kWrapClampForever = 8 };
    enum DirtyMask { kRebindDirtyMask = 1, kLayersDirtyMask = 2 };
    enum EventState { kEventCursorValid = 0, kEventCursorSeek = 1, kEventNoneAhead = 2, kEventHalted = 3 };
    // Each entry is an AnimationCurveTpl of float, Vector3f or Quaternionf, by the bind type of
    // the component's bound curve at the same index; null where the clip has no such curve.
    typedef void* CurvePointer;
    // Instance ID of a transform → recursive.
    typedef std::map<int, bool, std::less<int>, stl_allocator<std::pair<const int, bool>, kMemAnimationId> > MixingTransforms;

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    static void InitializeClass();
    static void CleanupClass();

    void Init(const KorvaStr& name, AnimationClip* clip, double time, int wrapMode, bool isClone = false);

    // Advances by the game time passed since the last update; true when the state stopped.
    bool UpdateAnimationState(double time, Korva::Component& component);
    bool UpdateFading(float deltaTime);
    bool UpdateBlendingWeight(float deltaTime, bool);

    void SetTime(float time);
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    float GetWrappedTimeAtStop() const { return m_WrappedTimeAtStop; }
    void SetWrapMode(int mode);
    int GetWrapMode() const { return m_WrapMode; }
    void SetSpeed(float speed);
    float GetSpeed() const { return m_Speed; }
    float GetSyncedSpeed() const { return m_SyncedSpeed; }
    // Both speeds, without the stop time and event cursor bookkeeping of SetSpeed.
    void SetSpeedDirectly(float speed) { m_Speed = speed; m_SyncedSpeed = speed; }
    void SetSyncedSpeed(float speed) { m_SyncedSpeed = speed; }
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    void Stop();

    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    float GetWeightTarget() const { return m_WeightTarget; }
    float GetWeightDelta() const { return m_WeightDelta; }
    bool IsFading() const { return m_Fading; }
    bool GetStopWhenFadedOut() const { return m_StopWhenFadedOut; }
    void SetWeightTarget(float target, float fadeTime, bool stopWhenFaded);
    void SetWeightTargetImmediate(float target, bool stopWhenFaded);
    void SetupFadeout(float length) { m_FadeOutLength = length; }
    float GetStopTime() const { return m_StopTime; }

    int GetLayer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; m_DirtyMask |= kLayersDirtyMask; }
    int GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int mode) { m_BlendMode = mode; }
    bool GetAutoCleanup() const { return m_AutoCleanup; }
    void SetAutoCleanup() { m_AutoCleanup = true; }
    bool ShouldCleanup() const { return m_ShouldCleanup; }
    // The component deletes the state at its next update.
    void SetShouldCleanup() { m_ShouldCleanup = true; }
    bool IsClone() const { return m_IsClone; }
    bool HasEvents() const { return m_HasEvents; }
    int GetEventIndex() const { return m_EventIndex; }
    int GetEventState() const { return m_EventState; }
    int GetDirtyMask() const { return m_DirtyMask; }
    void ClearDirtyMask() { m_DirtyMask = 0; }

    AnimationClip* GetClip() const { return m_Clip; }
    const std::pair<float, float>& GetRange() const { return m_CachedRange; }
    float GetLength() const { return m_CachedRange.second; }
    const KorvaStr& GetName() const { return m_Name; }
    void SetName(const KorvaStr& name) { m_Name = name; }
    const KorvaStr& GetParentName() const { return m_ParentName; }
    void SetParentName(const KorvaStr& name) { m_ParentName = name; }
    uint32_t GetScriptHandle() const { return m_ScriptHandle; }
    void SetScriptHandle(uint32_t handle) { m_ScriptHandle = handle; }

    void AddMixingTransform(Transform& transform, bool recursive);
    void RemoveMixingTransform(Transform& transform);
    bool ShouldMixTransform(Transform& transform) const;
    const MixingTransforms& GetMixingTransforms() const { return m_MixingTransforms; }

    void AllocateCurves(int count);
    void CleanupCurves();
    void SetClonedCurves(AnimationState& source);
    CurvePointer* GetCurves() const { return m_Curves; }

    // Brackets the final sample of a state that stopped during the update: its last pose is
    // written once with a weight just above the sampling threshold.
    void SetupUnstoppedState();
    void CleanupUnstoppedState();

    // The clip's change callback: refreshes every state playing it; a null clip is going away.
    static void DidModifyAnimationClip(AnimationClip* clip, List<AnimationState>& states);

private:
    bool FireEvents(float deltaTime, float targetTime, bool forward, Korva::Component& component, float rangeStart, float timeOffset, bool reverse);
    void SetupStopTime();
    // The weight delta toward target over fadeTime, keeping a faster fade toward the same target.
    float CalculateWeightDelta(float target, float fadeTime) const;
    void StopByItself();
    float RangeLength() const { return m_CachedRange.second - m_CachedRange.first; }

    uint32_t m_ScriptHandle;
    CurvePointer* m_Curves;
    float m_Weight;
    float m_WrappedTime;
    double m_Time;
    double m_LastUpdateTime;
    int32_t m_Layer;
    float m_Speed;
    float m_SyncedSpeed;
    float m_StopTime;
    float m_FadeOutLength;
    float m_WeightTarget;
    bool m_Fading : 1;
    bool m_Enabled : 1;
    bool m_StopWhenFadedOut : 1;
    bool m_AutoCleanup : 1;
    bool m_OwnsCurves : 1;
    bool m_FadeOutStarted : 1;
    bool m_ShouldCleanup : 1;
    bool m_HasEvents : 1;
    bool m_IsClone : 1;
    uint32_t m_EventState : 2;
    int32_t m_EventIndex;
    int32_t m_DirtyMask;
    int32_t m_WrapMode;
    int32_t m_BlendMode;
    float m_WeightDelta;
    float m_WrappedTimeAtStop;
    float m_SavedWeight;
    std::pair<float, float> m_CachedRange;
    AnimationClip* m_Clip;
    ListNode<AnimationState> m_ClipNode;
    KorvaStr m_Name;
    KorvaStr m_ParentName;
    MixingTransforms m_MixingTransforms;
};
