// Animation: the legacy animation player (class ID 111, derived from Behaviour). It keeps a list
// of legacy clips and a default clip, builds one AnimationState per clip on first use, plays,
// cross-fades, queues and blends them, and once per frame or fixed step (AnimationManager)
// advances its states and blends their curves onto the bound properties (AnimationSampling.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/LinkedList.h"

class AnimationClip;
class AnimationState;
class Renderer;
class Transform;

class Animation : public Behaviour
{
    REGISTER_DERIVED_CLASS(Animation, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum CullingType { kCulling_AlwaysAnimate = 0, kCulling_BasedOnRenderers = 1, kCulling_BasedOnClipBounds = 2, kCulling_BasedOnUserBounds = 3 };
    // Play modes: 4 affects every layer, any other value the target's layer; Play takes 1 as
    // "queue behind the others".
    enum { kStopSameLayer = 0, kStopAll = 4 };
    enum { kQueueCompleteOthers = 0, kQueuePlayNow = 2 };
    enum { kMaxActiveStates = 32 };
    enum DirtyMask { kRebuildRequired = 1, kLayersDirty = 2 };

    typedef std::vector<PPtr<AnimationClip>, stl_allocator<PPtr<AnimationClip>, kMemAnimationId> > Animations;
    typedef std::vector<AnimationState*, stl_allocator<AnimationState*, kMemAnimationId> > AnimationStates;
    typedef std::vector<Renderer*, stl_allocator<Renderer*, kMemAnimationId> > ContainedRenderers;
    typedef std::vector<int32_t, stl_allocator<int32_t, kMemAnimationId> > SyncedLayers;
    struct QueuedAnimation
    {
        int32_t mode;
        float fadeTime;
        AnimationState* state;
    };
    typedef std::vector<QueuedAnimation, stl_allocator<QueuedAnimation, kMemAnimationId> > QueuedAnimations;

    Animation(MemLabelId label, ObjectCreationMode mode);
    ~Animation() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Clip list.
    void AddClip(AnimationClip& clip, const KorvaStr& newName, int firstFrame, int lastFrame, bool addLoopFrame);
    void AddClip(AnimationClip& clip);
    void RemoveClip(AnimationClip& clip);
    void RemoveClip(const KorvaStr& name);
    int GetClipCount() const { return (int)m_Animations.size(); }
    void SetClip(PPtr<AnimationClip> clip) { m_Animation = clip; }
    PPtr<AnimationClip> GetClipPPtr() const { return m_Animation; }
    AnimationClip* GetClip() const;
    void SetClips(const Animations& clips) { m_Animations = clips; }
    const Animations& GetClips() const { return m_Animations; }
    AnimationClip* GetClipWithNameSerialized(const KorvaStr& name) const;
    // The clip when it may be played here; null (with a warning for a non-legacy clip) otherwise.
    AnimationClip* GetClipLegacyWarning(AnimationClip* clip) const;

    // States.
    void BuildAnimationStates();
    AnimationState* GetState(const KorvaStr& name);
    AnimationState* GetState(AnimationClip* clip);
    AnimationState* GetState(AnimationState* state);
    AnimationState* CloneAnimation(AnimationState* state);
    void ReleaseAnimationStates();
    const AnimationStates& GetAnimationStates() const { return m_AnimationStates; }
    int GetAnimationStateCount() const { return (int)m_AnimationStates.size(); }
    const QueuedAnimations& GetQueuedAnimations() const { return m_QueuedAnimations; }

    // Playback.
    bool Play(int mode);
    bool Play(const KorvaStr& name, int mode);
    bool Play(AnimationState& state, int mode);
    void CrossFade(AnimationState& state, float fadeLength, int mode, bool clearQueuedAnimations);
    void CrossFade(const KorvaStr& name, float fadeLength, int mode);
    AnimationState* QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int mode);
    AnimationState* QueueCrossFade(const KorvaStr& name, float fadeLength, int queueMode, int mode);
    void Blend(AnimationState& state, float targetWeight, float fadeLength);
    void Blend(const KorvaStr& name, float targetWeight, float fadeLength);
    void Stop();
    void Stop(const KorvaStr& name);
    void Stop(AnimationState& state);
    void Rewind();
    void Rewind(const KorvaStr& name);
    void Rewind(AnimationState& state);
    bool IsPlaying() const;
    bool IsPlaying(const KorvaStr& name);
    bool IsPlayingLayer(int layer) const;
    void SyncLayer(int layer);
    const SyncedLayers& GetSyncedLayers() const { return m_SyncedLayers; }

    // Settings.
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode);
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics);
    CullingType GetCullingType() const { return m_CullingType; }
    void SetCullingType(CullingType type);
    bool GetVisible() const { return m_Visible; }

    // Culling and visibility.
    void RecomputeContainedRenderers();
    void ClearContainedRenderers();
    void RemoveContainedRenderer(Renderer* renderer);
    const ContainedRenderers& GetContainedRenderers() const { return m_ContainedRenderers; }
    void SetVisibleInternal(bool visible);
    void SetVisibleRenderers(bool visible) { SetVisibleInternal(visible); }
    void SetVisibleBounds(bool visible) { SetVisibleInternal(visible); }
    void CheckRendererVisibleState();
    static void AnimationVisibilityCallback(void* userData, void* sender, int eventCode);
    static void BoundTargetCallback(void* userData, void* sender, int eventCode);

    // The per-update work (AnimationSampling.cpp).
    void UpdateAnimation(double time);
    void UpdateAnimationInternal(double time);
    void UpdateQueuedAnimations(bool& needsSampling);
    void SyncLayerTime(int layer);
    void Sample();
    void SampleDefaultClip(double time);
    void SortAnimationStates();
    void SendTransformChangedToCachedTransform();
    void CleanupBoundCurves();
    void ReleaseBoundTargets();
    const AnimationBinder::BoundCurves& GetBoundCurves() const { return m_BoundCurves; }
    int GetActiveAnimationStatesSize() const { return m_ActiveAnimationStatesSize; }
    int GetDirtyMask() const { return m_DirtyMask; }

    ListNode<Animation>& GetAnimationManagerNode() { return m_AnimationManagerNode; }

private:
    void SampleInternal();
    void ValidateBoundCurves();
    void RebuildStateForEverything();
    bool RebuildBoundStateMask();
    void BlendOptimized();
    void BlendGeneric();
    void BlendAdditive();

    bool HasState(const AnimationState* state) const;
    AnimationState* AppendState(const KorvaStr& name, AnimationClip* clip, bool isClone);
    // Removes the state from the list and the queue; it is destroyed now, or after the update
    // when one is running, so that a caller up the stack (an event of that state) still holds it.
    void DestroyState(AnimationState* state);
    void DestroyPendingStates();
    void RemoveContainedRendererCallbacks();
    bool IsAnyContainedRendererVisible() const;
    void LogNotAttached(const AnimationState& state) const;
    void LogNotFound(const KorvaStr& name) const;

    PPtr<AnimationClip> m_Animation;
    Animations m_Animations;
    int32_t m_WrapMode;
    bool m_PlayAutomatically;
    bool m_AnimatePhysics;
    CullingType m_CullingType;

    bool m_Visible;
    AnimationBinder::AffectedRootTransforms m_AffectedRootTransforms;
    int32_t m_AffectedTransformMask;
    ContainedRenderers m_ContainedRenderers;
    AnimationBinder::BoundCurves m_BoundCurves;
    AnimationStates m_AnimationStates;
    AnimationState* m_ActiveAnimationStates[kMaxActiveStates];
    int32_t m_ActiveAnimationStatesSize;
    int32_t m_DirtyMask;
    ListNode<Animation> m_AnimationManagerNode;
    SyncedLayers m_SyncedLayers;
    QueuedAnimations m_QueuedAnimations;
    // The distinct objects of m_BoundCurves, each checked once per sample.
    struct BoundTarget
    {
        int32_t instanceID;
        Object* object;
    };
    // Each bound object tells through its destroy event that the bindings are stale, so a
    // sample need not look every target up by instance ID.
    dynamic_array<BoundTarget> m_BoundTargets;
    bool m_BoundTargetLost;
    // States taken out of the list while an update runs, destroyed when it ends.
    AnimationStates m_StatesToDestroy;
    int32_t m_UpdateDepth;
};

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", (TransferMetaFlags)2048);
    transfer.Transfer(m_Animations, "m_Animations", (TransferMetaFlags)2048);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    // Version 2 stored a visibility flag where the culling type now stands.
    if (transfer.IsOldVersion(2))
    {
        bool animateOnlyIfVisible = m_CullingType == kCulling_BasedOnRenderers;
        transfer.Transfer(animateOnlyIfVisible, "m_AnimateOnlyIfVisible");
        m_CullingType = animateOnlyIfVisible ? kCulling_BasedOnRenderers : kCulling_AlwaysAnimate;
    }
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", (TransferMetaFlags)2048);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    int32_t cullingType = (int32_t)m_CullingType;
    transfer.Transfer(cullingType, "m_CullingType");
    // Culling by clip or user bounds is no longer offered: both cull by renderers.
    m_CullingType = (cullingType == kCulling_BasedOnClipBounds || cullingType == kCulling_BasedOnUserBounds) ? kCulling_BasedOnRenderers : (CullingType)cullingType;
}
