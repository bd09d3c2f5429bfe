// Animation: the clip list and its states, the playback operations, culling by the visibility of
// the renderers below, update-list membership and the life cycle. The per-update work is in
// AnimationSampling.cpp.
#include "Runtime/Animation/Animation.h"

#include <algorithm>
#include <climits>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipUtility.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
PROFILER_INFORMATION(gAddClip, "Animation.AddClip [Triggers RebuildInternalState]", kProfilerAnimation);
PROFILER_INFORMATION(gRemoveClip, "Animation.RemoveClip [Triggers RebuildInternalState]", kProfilerAnimation);
PROFILER_INFORMATION(gBuildStates, "Animation.RebuildInternalState", kProfilerAnimation);
PROFILER_INFORMATION(gClone, "Animation.Clone [Triggers RebuildInternalState]", kProfilerAnimation);
PROFILER_INFORMATION(gDeactivate, "Animation.Deactivate [Triggers RebuildInternalState]", kProfilerAnimation);

// Fades up to this long are taken at once.
const float kMinimumFadeLength = 0.001f;
// A clone of "Walk" is named "Walk - Queued Clone", so a lookup of "Walk" by state name does not
// find it. Code that wants the clones too compares their parent name.
const char kQueuedCloneSuffix[] = " - Queued Clone";

double CurrentTime()
{
    return GetTimeManager().GetCurTime();
}

// A clip's own wrap mode wins; 0 counts as not set and falls back to the component's.
int EffectiveWrapMode(AnimationClip& clip, int componentWrapMode)
{
    return clip.GetWrapMode() != 0 ? clip.GetWrapMode() : componentWrapMode;
}

// kStopAll reaches every layer. Any other mode is confined to the target's layer.
bool InAffectedLayers(const AnimationState& state, const AnimationState& target, int mode)
{
    return mode == Animation::kStopAll || state.GetLayer() == target.GetLayer();
}
} // namespace

// Starts as not visible. With a culling type other than kCulling_AlwaysAnimate, the component
// therefore stays off the update list in a playing world until a renderer is found visible.
Animation::Animation(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_WrapMode(0), m_PlayAutomatically(true), m_AnimatePhysics(false), m_CullingType(kCulling_AlwaysAnimate),
      m_Visible(false), m_AffectedRootTransforms(MemLabelId(kMemAnimationId)), m_AffectedTransformMask(0),
      m_BoundCurves(MemLabelId(kMemAnimationId)), m_ActiveAnimationStates(), m_ActiveAnimationStatesSize(0), m_DirtyMask(0),
      m_AnimationManagerNode(this), m_BoundTargets(MemLabelId(kMemAnimationId)), m_BoundTargetLost(false), m_UpdateDepth(0)
{
}

// The renderers hold this object as callback data, so they are detached first. The queue points at
// states and is emptied before they are deleted. Pending states have already left the main list,
// so the two release calls never delete the same state twice.
Animation::~Animation()
{
    RemoveContainedRendererCallbacks();
    ReleaseBoundTargets();
    m_QueuedAnimations.clear();
    DestroyPendingStates();
    ReleaseAnimationStates();
    m_BoundCurves.clear();
    m_AnimationManagerNode.RemoveFromList();
}

void Animation::InitializeClass()
{
    AnimationState::InitializeClass();
    AnimationManager::InitializeClass();
    RegisterAllowNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterAllowNameConversion("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

void Animation::CleanupClass()
{
    AnimationState::CleanupClass();
    AnimationManager::CleanupClass();
}

// ---- Clip list ----

AnimationClip* Animation::GetClip() const
{
    return m_Animation;
}

// Lets a legacy clip through unchanged and answers null for others, with a warning. A null clip,
// such as an empty list entry, gives null without a message.
AnimationClip* Animation::GetClipLegacyWarning(AnimationClip* clip) const
{
    if (clip == nullptr)
        return nullptr;
    if (clip->GetAnimationType() == kAnimationTypeLegacy)
        return clip;
    DebugStringToFile(Format("The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.", clip->GetName(), GetName()).c_str(),
        0, __FILE__, __LINE__, kScriptingWarning, clip->GetInstanceID());
    return nullptr;
}

// The first match in list order wins; entries whose clip cannot be resolved are passed over.
AnimationClip* Animation::GetClipWithNameSerialized(const KorvaStr& name) const
{
    for (const PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* clip = entry;
        if (clip != nullptr && name == clip->GetName())
            return clip;
    }
    return nullptr;
}

// Puts the source itself in the list if it is wanted whole and under its own name. Otherwise a
// copy is made, so the source keeps its name and curves. At 30 frames a second, frames 30 to 60
// become the range from 1 to 2 seconds.
void Animation::AddClip(AnimationClip& source, const KorvaStr& newName, int firstFrame, int lastFrame, bool addLoopFrame)
{
    PROFILER_AUTO(gAddClip, this);
    if (GetClipLegacyWarning(&source) == nullptr)
        return;
    const bool cut = addLoopFrame || firstFrame != INT_MIN || lastFrame != INT_MAX;
    AnimationClip* clip = &source;
    if (cut || newName != source.GetName())
    {
        clip = CreateObjectFromCode<AnimationClip>();
        // Copies the source's name too, which is why the new name is set afterwards.
        CopySerialized(source, *clip);
        clip->SetName(newName.c_str());
        if (cut)
        {
            // The copy brought the source's full curves along; they must go before the cut range
            // is written into it.
            clip->ClearCurves();
            const float sampleRate = source.GetSampleRate();
            ClipAnimation(source, *clip, (float)firstFrame / sampleRate, (float)lastFrame / sampleRate, addLoopFrame);
        }
    }

    // A clip listed under the same name is replaced where it stands, keeping its place in the
    // list; the new one is not added a second time.
    bool replaced = false;
    for (PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* listed = entry;
        if (listed != nullptr && newName == listed->GetName())
        {
            entry = clip;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_Animations.push_back(PPtr<AnimationClip>(clip));

    // With no states built yet there is nothing to bring up to date: BuildAnimationStates will
    // make them from the list when first needed.
    if (m_AnimationStates.empty())
        return;
    m_DirtyMask |= kRebuildRequired;
    for (AnimationState* state : m_AnimationStates)
        if (state->GetName() == newName)
        {
            // The loop must end here, because DestroyState erases from the vector being walked.
            DestroyState(state);
            break;
        }
    AppendState(newName, clip, false);
}

// INT_MIN and INT_MAX stand for no cut. Together with the clip's own name they make the full
// overload list the clip itself, not a copy.
void Animation::AddClip(AnimationClip& clip)
{
    AddClip(clip, clip.GetName(), INT_MIN, INT_MAX, false);
}

// Takes out each list entry for this clip, then the states that play it. States are matched by
// clip, so queued clones, which share their source's clip, go as well.
void Animation::RemoveClip(AnimationClip& clip)
{
    PROFILER_AUTO(gRemoveClip, this);
    bool removed = false;
    // Runs backwards so that erasing an entry does not shift one that is still to be looked at.
    for (size_t index = m_Animations.size(); index-- > 0;)
        if (m_Animations[index].GetInstanceID() == clip.GetInstanceID())
        {
            m_Animations.erase(m_Animations.begin() + (ptrdiff_t)index);
            removed = true;
        }
    if (!removed)
        return;
    // The states are collected first, since DestroyState erases from m_AnimationStates and would
    // upset a loop over it.
    AnimationStates doomed(m_AnimationStates.get_allocator());
    for (AnimationState* state : m_AnimationStates)
        if (state->GetClip() == &clip)
            doomed.push_back(state);
    for (AnimationState* state : doomed)
        DestroyState(state);
    m_DirtyMask |= kRebuildRequired;
}

// Works like the overload above, but matches both list entries and states by name. A name that is
// not listed leaves the states untouched.
void Animation::RemoveClip(const KorvaStr& name)
{
    PROFILER_AUTO(gRemoveClip, this);
    bool removed = false;
    for (size_t index = m_Animations.size(); index-- > 0;)
    {
        AnimationClip* clip = m_Animations[index];
        if (clip != nullptr && name == clip->GetName())
        {
            m_Animations.erase(m_Animations.begin() + (ptrdiff_t)index);
            removed = true;
        }
    }
    if (!removed)
        return;
    AnimationStates doomed(m_AnimationStates.get_allocator());
    for (AnimationState* state : m_AnimationStates)
        if (state->GetName() == name)
            doomed.push_back(state);
    for (AnimationState* state : doomed)
        DestroyState(state);
    m_DirtyMask |= kRebuildRequired;
}

// ---- States ----

AnimationState* Animation::AppendState(const KorvaStr& name, AnimationClip* clip, bool isClone)
{
    AnimationState* state = KORVA_NEW(AnimationState, kMemAnimation)();
    // A state without a clip takes the component's wrap mode; otherwise the clip's own mode comes
    // first. The component owns the new state and frees it through DestroyState or
    // ReleaseAnimationStates.
    state->Init(name, clip, CurrentTime(), clip != nullptr ? EffectiveWrapMode(*clip, m_WrapMode) : m_WrapMode, isClone);
    m_AnimationStates.push_back(state);
    return state;
}

// Compares addresses without reading through the pointer, so it can also be asked about null or
// about a state that is no longer attached.
bool Animation::HasState(const AnimationState* state) const
{
    return state != nullptr && std::find(m_AnimationStates.begin(), m_AnimationStates.end(), state) != m_AnimationStates.end();
}

// Unlinks a state from everything here that refers to it, then deletes it or puts the deletion
// off. A state that is not in the list is ignored, so a second call for one still awaiting
// deletion does nothing.
void Animation::DestroyState(AnimationState* state)
{
    AnimationStates::iterator found = std::find(m_AnimationStates.begin(), m_AnimationStates.end(), state);
    if (found == m_AnimationStates.end())
        return;
    m_AnimationStates.erase(found);
    // Queue entries hold plain pointers which CrossFade and Stop read, so none may outlive its
    // state.
    m_QueuedAnimations.erase(std::remove_if(m_QueuedAnimations.begin(), m_QueuedAnimations.end(), [state](const QueuedAnimation& queued) { return queued.state == state; }),
        m_QueuedAnimations.end());
    // Clones share their source's curve table until the next rebuild gives them their own.
    if (!state->IsClone())
        for (AnimationState* other : m_AnimationStates)
            if (other->GetCurves() == state->GetCurves() && other->GetCurves() != nullptr)
                m_DirtyMask |= kRebuildRequired;
    m_DirtyMask |= kLayersDirty;
    // Empties the active array, so no entry in it is used after the state is gone. The dirty
    // layers flag set above goes with this.
    m_ActiveAnimationStatesSize = 0;
    // While an update is under way its code may still hold the state, so deletion is left to
    // DestroyPendingStates.
    if (m_UpdateDepth > 0)
    {
        m_StatesToDestroy.push_back(state);
        return;
    }
    KORVA_DELETE(state, kMemAnimation);
}

// These states have left m_AnimationStates already, which makes this list their last owner. It
// must not run while an update may still be using them.
void Animation::DestroyPendingStates()
{
    for (AnimationState*& state : m_StatesToDestroy)
        KORVA_DELETE(state, kMemAnimation);
    m_StatesToDestroy.clear();
}

// Builds the states on first use, one for each usable clip; the lookups call it before they
// search. It returns at once when states exist or no clip is listed. If no listed clip is legacy
// the state list stays empty, so the next call tries again and warns again.
void Animation::BuildAnimationStates()
{
    if (!m_AnimationStates.empty() || m_Animations.empty())
        return;
    PROFILER_AUTO(gBuildStates, this);
    m_AnimationStates.reserve(m_Animations.size());
    for (const PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* clip = GetClipLegacyWarning(entry);
        if (clip != nullptr)
            AppendState(clip->GetName(), clip, false);
    }
    // Renderers are gathered once there are states to cull, the same condition SetCullingType and
    // AwakeFromLoad apply.
    if (m_CullingType == kCulling_BasedOnRenderers)
        RecomputeContainedRenderers();
    m_DirtyMask |= kRebuildRequired;
    // Has to follow the loop: in a playing world AddToManager turns away a component without
    // states.
    AddToManager();
}

namespace
{
// Shared search behind the lookups by name and by clip. Where several states match, list order
// decides; null means none did.
template<class Matches>
AnimationState* FirstState(const Animation::AnimationStates& states, Matches matches)
{
    for (AnimationState* state : states)
        if (matches(*state))
            return state;
    return nullptr;
}
} // namespace

AnimationState* Animation::GetState(const KorvaStr& name)
{
    BuildAnimationStates();
    return FirstState(m_AnimationStates, [&name](const AnimationState& state) { return state.GetName() == name; });
}

AnimationState* Animation::GetState(AnimationClip* clip)
{
    BuildAnimationStates();
    return FirstState(m_AnimationStates, [clip](const AnimationState& state) { return state.GetClip() == clip; });
}

// Hands the pointer back if the state belongs to this component, else null. It is a membership
// test in the form of a lookup.
AnimationState* Animation::GetState(AnimationState* state)
{
    BuildAnimationStates();
    return HasState(state) ? state : nullptr;
}

// Makes a second state for the same clip, so that a motion can be queued while its source is still
// playing. The wrap mode and layer come from the source state, not from the clip, and so include
// changes made since the source was built. Null means the source is not attached here.
AnimationState* Animation::CloneAnimation(AnimationState* source)
{
    BuildAnimationStates();
    if (!HasState(source))
        return nullptr;
    PROFILER_AUTO(gClone, this);
    AnimationState* clone = KORVA_NEW(AnimationState, kMemAnimation)();
    KorvaStr name = source->GetName();
    name += kQueuedCloneSuffix;
    clone->Init(name, source->GetClip(), CurrentTime(), source->GetWrapMode(), true);
    // Stop and IsPlaying find the clone through this name, since its own name carries the suffix.
    clone->SetParentName(source->GetName());
    clone->SetLayer(source->GetLayer());
    // The clone borrows the source's curve table, so marking the layers dirty below is enough and
    // no full rebuild is asked for.
    clone->SetClonedCurves(*source);
    // Comes after the setters, so that whatever they marked on the clone is dropped as well.
    clone->ClearDirtyMask();
    m_AnimationStates.push_back(clone);
    m_DirtyMask |= kLayersDirty;
    return clone;
}

// Frees the states still in the list, without regard to queue entries that point at them. A caller
// must clear the queue first, as the destructor does.
void Animation::ReleaseAnimationStates()
{
    for (AnimationState*& state : m_AnimationStates)
        KORVA_DELETE(state, kMemAnimation);
    m_AnimationStates.clear();
    m_ActiveAnimationStatesSize = 0;
}

// ---- Playback ----

void Animation::LogNotAttached(const AnimationState& state) const
{
    ErrorStringObject(Format("The animation state %s could not be played because it is not attached to the animation component!\n"
        "You have to provide an animation state that is attached to the same animation component.", state.GetName().c_str()), this);
}

void Animation::LogNotFound(const KorvaStr& name) const
{
    ErrorStringObject(Format("The animation state %s could not be played because it couldn't be found!\n"
        "Please attach an animation clip with the name '%s' or call this function only for existing animations.", name.c_str(), name.c_str()), this);
}

// Plays the default clip. False means that no default clip is set or that no attached state plays
// it; the state is looked up by clip, not by name.
bool Animation::Play(int mode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    AnimationState* state = GetState(clip);
    if (state == nullptr)
    {
        LogStringObject("Default clip could not be found in attached animations list.", this);
        return false;
    }
    return Play(*state, mode);
}

// Mode 1 queues the motion until the others have finished; other modes start it now, with no fade.
// True means the request was passed on: an unknown name is reported in the log alone.
bool Animation::Play(const KorvaStr& name, int mode)
{
    if (mode == 1)
        QueueCrossFade(name, 0.0f, kQueueCompleteOthers, kStopSameLayer);
    else
        CrossFade(name, 0.0f, mode);
    return true;
}

bool Animation::Play(AnimationState& state, int mode)
{
    if (mode == 1)
        QueueCrossFade(state, 0.0f, kQueueCompleteOthers, kStopSameLayer);
    else
        CrossFade(state, 0.0f, mode, true);
    return true;
}

// Brings the target to full weight and the other states in the affected layers to zero, over
// fadeLength or at once. With 0.3 both sides move over 0.3 seconds; with 0 the others are stopped
// and their weight cleared. States in unaffected layers keep playing as they were.
void Animation::CrossFade(AnimationState& target, float fadeLength, int mode, bool clearQueuedAnimations)
{
    // The comparison is strict, so a length of exactly 0.001 still switches at once.
    const bool fade = fadeLength > kMinimumFadeLength;
    bool found = false;
    for (AnimationState* state : m_AnimationStates)
    {
        if (!InAffectedLayers(*state, target, mode))
            continue;
        if (state == &target)
        {
            found = true;
            state->SetEnabled(true);
            if (fade)
                state->SetWeightTarget(1.0f, fadeLength, false);
            else
                state->SetWeightTargetImmediate(1.0f, false);
            state->SetupFadeout(fadeLength);
        }
        else if (fade)
            state->SetWeightTarget(0.0f, fadeLength, true);
        else
        {
            state->Stop();
            state->SetWeight(0.0f);
        }
    }
    if (clearQueuedAnimations)
    {
        // Built with the queue's own allocator, as swapping two vectors requires equal allocators
        // unless they travel with the swap.
        QueuedAnimations kept(m_QueuedAnimations.get_allocator());
        for (const QueuedAnimation& queued : m_QueuedAnimations)
        {
            if (!InAffectedLayers(*queued.state, target, mode))
            {
                kept.push_back(queued);
                continue;
            }
            // The entry leaves the queue, but its clone stays in m_AnimationStates, stopped and
            // marked for cleanup. It is not deleted here.
            queued.state->Stop();
            queued.state->SetAutoCleanup();
            queued.state->SetShouldCleanup();
        }
        m_QueuedAnimations.swap(kept);
    }
    // The target always lies in its own layer, so it passes the layer test in either mode. Not
    // having met it means it is not attached to this component.
    if (!found)
        LogNotAttached(target);
}

void Animation::CrossFade(const KorvaStr& name, float fadeLength, int mode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        LogNotFound(name);
        return;
    }
    CrossFade(*state, fadeLength, mode, true);
}

// Works on a clone, so the source state's own time and weight are left alone. Depending on
// queueMode the clone starts now or waits in the queue. The returned pointer belongs to the
// component and is marked for automatic cleanup, so a caller should not keep it for long.
AnimationState* Animation::QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int mode)
{
    AnimationState* clone = CloneAnimation(&state);
    if (clone == nullptr)
    {
        LogNotAttached(state);
        return nullptr;
    }
    clone->SetAutoCleanup();
    if (queueMode != kQueueCompleteOthers)
        CrossFade(*clone, fadeLength, mode, true);
    else
        m_QueuedAnimations.push_back(QueuedAnimation { mode, fadeLength, clone });
    return clone;
}

AnimationState* Animation::QueueCrossFade(const KorvaStr& name, float fadeLength, int queueMode, int mode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        LogNotFound(name);
        return nullptr;
    }
    return QueueCrossFade(*state, fadeLength, queueMode, mode);
}

// Moves the weight of one state and leaves the others alone, unlike CrossFade, which fades them
// out.
void Animation::Blend(AnimationState& state, float targetWeight, float fadeLength)
{
    // Checked before anything is changed, since the reference may belong to another component.
    if (!HasState(&state))
    {
        LogNotAttached(state);
        return;
    }
    state.SetEnabled(true);
    state.SetWeightTarget(targetWeight, fadeLength, false);
    state.SetupFadeout(fadeLength);
}

void Animation::Blend(const KorvaStr& name, float targetWeight, float fadeLength)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        LogNotFound(name);
        return;
    }
    Blend(*state, targetWeight, fadeLength);
}

// Waiting clones are in m_AnimationStates too, so the first loop stops them along with the rest.
// The states themselves remain and can be played again.
void Animation::Stop()
{
    for (AnimationState* state : m_AnimationStates)
        state->Stop();
    // The queued clones would otherwise stay in the list, stopped, for ever.
    for (const QueuedAnimation& queued : m_QueuedAnimations)
        queued.state->SetShouldCleanup();
    m_QueuedAnimations.clear();
}

// Stops the named state and its clones: "Walk" also stops "Walk - Queued Clone", found through its
// parent name. Clones of it still waiting are taken out of the queue, or they would start later.
void Animation::Stop(const KorvaStr& name)
{
    for (AnimationState* state : m_AnimationStates)
        if (state->IsClone() ? state->GetParentName() == name : state->GetName() == name)
            state->Stop();
    QueuedAnimations kept(m_QueuedAnimations.get_allocator());
    for (const QueuedAnimation& queued : m_QueuedAnimations)
    {
        if (queued.state->GetParentName() == name)
            queued.state->SetShouldCleanup();
        else
            kept.push_back(queued);
    }
    m_QueuedAnimations.swap(kept);
}

// Acts on the given state alone: the queue and any clones of the state are left as they are.
void Animation::Stop(AnimationState& state)
{
    state.Stop();
}

void Animation::Rewind()
{
    for (AnimationState* state : m_AnimationStates)
        state->SetTime(0.0f);
}

// Sets back the first state of that name. States are not built for this, so before first use it
// does nothing, and an unknown name is ignored without a message.
void Animation::Rewind(const KorvaStr& name)
{
    if (AnimationState* state = FirstState(m_AnimationStates, [&name](const AnimationState& each) { return each.GetName() == name; }))
        state->SetTime(0.0f);
}

void Animation::Rewind(AnimationState& state)
{
    state.SetTime(0.0f);
}

bool Animation::IsPlaying() const
{
    for (const AnimationState* state : m_AnimationStates)
        if (state->GetEnabled())
            return true;
    return false;
}

// True if the first state of that name is enabled, or any clone made from it.
bool Animation::IsPlaying(const KorvaStr& name)
{
    BuildAnimationStates();
    bool firstSeen = false;
    for (const AnimationState* state : m_AnimationStates)
    {
        // Of several states with the same name the first one counts, the same one GetState would
        // return.
        if (!firstSeen && state->GetName() == name)
        {
            firstSeen = true;
            if (state->GetEnabled())
                return true;
        }
        if (state->IsClone() && state->GetParentName() == name && state->GetEnabled())
            return true;
    }
    return false;
}

bool Animation::IsPlayingLayer(int layer) const
{
    for (const AnimationState* state : m_AnimationStates)
        if (state->GetEnabled() && state->GetLayer() == layer)
            return true;
    return false;
}

// Keeps the list sorted and free of duplicates, which the binary search depends on. Adding 1 to
// {0, 2} gives {0, 1, 2}; adding 1 again changes nothing.
void Animation::SyncLayer(int layer)
{
    SyncedLayers::iterator at = std::lower_bound(m_SyncedLayers.begin(), m_SyncedLayers.end(), layer);
    if (at == m_SyncedLayers.end() || *at != layer)
        m_SyncedLayers.insert(at, layer);
}

// Overrides the mode of existing states, even where the clip has its own. States made afterwards
// from a clip go by EffectiveWrapMode again, where the clip's mode comes first.
void Animation::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    for (AnimationState* state : m_AnimationStates)
        state->SetWrapMode(mode);
}

// ---- Culling and update lists ----

void Animation::SetCullingType(CullingType type)
{
    // The two bounds-based types are treated as culling by renderers, so m_CullingType never takes
    // either of them from here.
    const CullingType newType = (type == kCulling_BasedOnClipBounds || type == kCulling_BasedOnUserBounds) ? kCulling_BasedOnRenderers : type;
    // A component that always animates is listed whether visible or not, so it is taken off first.
    // If the new type allows it, the steps below put it back.
    if (m_CullingType == kCulling_AlwaysAnimate)
        RemoveFromManager();
    if (m_CullingType == kCulling_BasedOnRenderers)
        ClearContainedRenderers();
    // Must be set before the calls below, because AddToManager reads it to decide whether
    // visibility matters.
    m_CullingType = newType;
    if (newType == kCulling_BasedOnRenderers && !m_AnimationStates.empty())
        RecomputeContainedRenderers();
    if (newType == kCulling_AlwaysAnimate && !m_AnimationManagerNode.IsInList())
        AddToManager();
}

void Animation::RemoveContainedRendererCallbacks()
{
    for (Renderer* renderer : m_ContainedRenderers)
        renderer->RemoveEvent(&Animation::AnimationVisibilityCallback, this);
}

void Animation::ClearContainedRenderers()
{
    RemoveContainedRendererCallbacks();
    m_ContainedRenderers.clear();
}

// Fills the gap with the last entry, as the order of renderers has no meaning. The callback is not
// removed here; the caller is reacting to the renderer's own destruction.
void Animation::RemoveContainedRenderer(Renderer* renderer)
{
    ContainedRenderers::iterator found = std::find(m_ContainedRenderers.begin(), m_ContainedRenderers.end(), renderer);
    if (found == m_ContainedRenderers.end())
        return;
    *found = m_ContainedRenderers.back();
    m_ContainedRenderers.pop_back();
}

// With no renderers the answer is false, so a component culled by renderers but having none counts
// as out of view.
bool Animation::IsAnyContainedRendererVisible() const
{
    for (const Renderer* renderer : m_ContainedRenderers)
        if (renderer->IsVisibleInScene())
            return true;
    return false;
}

namespace
{
// Walks the hierarchy depth first, the starting transform included, and takes at most one renderer
// from each game object. Children are visited even where a transform has no game object.
void CollectRenderers(Transform& transform, Animation::ContainedRenderers& renderers)
{
    Korva::GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject != nullptr)
    {
        Renderer* renderer = static_cast<Renderer*>(gameObject->QueryComponentImplementation(kRendererClassID));
        if (renderer != nullptr)
            renderers.push_back(renderer);
    }
    for (int index = 0; index < transform.GetChildrenCount(); ++index)
        CollectRenderers(*transform.GetChild(index), renderers);
}
} // namespace

// Clears the old set first, so that no renderer ends up with the callback registered twice. The
// new set's visibility is then applied at once, without waiting for the next event.
void Animation::RecomputeContainedRenderers()
{
    ClearContainedRenderers();
    Korva::GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
    if (root != nullptr)
        CollectRenderers(*root, m_ContainedRenderers);
    for (Renderer* renderer : m_ContainedRenderers)
        renderer->AddEvent(&Animation::AnimationVisibilityCallback, this);
    SetVisibleInternal(IsAnyContainedRendererVisible());
}

void Animation::AnimationVisibilityCallback(void* userData, void* sender, int eventCode)
{
    Animation& animation = *static_cast<Animation*>(userData);
    bool visible;
    switch (eventCode)
    {
    case kBecameVisibleEvent:
        visible = true;
        break;
    case kBecameInvisibleEvent:
        // One renderer leaving view does not settle it: with two renderers, the other may still be
        // visible.
        visible = animation.IsAnyContainedRendererVisible();
        break;
    case kWillDestroyEvent:
        // Removed before visibility is asked, so the dying renderer is not counted. The sender is
        // cast to Object first and then down to Renderer, since a void pointer should go back to
        // the type it was made from.
        animation.RemoveContainedRenderer(static_cast<Renderer*>(static_cast<Object*>(sender)));
        visible = animation.IsAnyContainedRendererVisible();
        break;
    default:
        return;
    }
    animation.SetVisibleInternal(visible);
}

void Animation::CheckRendererVisibleState()
{
    SetVisibleInternal(IsAnyContainedRendererVisible());
}

// Stores the flag and, in a playing world, brings the update list into line with it. Outside play
// nothing but the flag changes.
void Animation::SetVisibleInternal(bool visible)
{
    m_Visible = visible;
    if (!IsWorldPlaying())
        return;
    // Has to be read before AddToManager, which always unlinks the component first and so hides
    // whether it was listed.
    const bool wasListed = m_AnimationManagerNode.IsInList();
    AddToManager();
    // Back in view: catch up with the whole time missed at once.
    if (m_AnimationManagerNode.IsInList() && !wasListed)
        UpdateAnimation(CurrentTime());
}

// Decides afresh whether the component belongs on an update list. It is unlinked first, so failing
// a condition leaves it off, and the call serves for removal as well as for adding.
void Animation::AddToManager()
{
    m_AnimationManagerNode.RemoveFromList();
    AnimationManager* manager = GetAnimationManagerPtr();
    if (manager == nullptr)
        return;
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (IsWorldPlaying())
    {
        // Visibility counts just for the types that cull; kCulling_AlwaysAnimate passes whatever
        // m_Visible says.
        if (!GetEnabled() || (!m_Visible && m_CullingType != kCulling_AlwaysAnimate) || gameObject == nullptr || !gameObject->IsActive() ||
            m_AnimationStates.empty())
            return;
        manager->AddAnimation(*this, m_AnimatePhysics);
    }
    else if (gameObject != nullptr && gameObject->IsActive())
        manager->AddAnimation(*this, false);
}

void Animation::RemoveFromManager()
{
    m_AnimationManagerNode.RemoveFromList();
}

// A listed component is passed to the manager again under the new setting. One that is not listed
// just keeps the flag, which AddToManager reads later.
void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    AnimationManager* manager = GetAnimationManagerPtr();
    if (manager != nullptr && m_AnimationManagerNode.IsInList())
        manager->AddAnimation(*this, animatePhysics);
}

// ---- Life cycle ----

void Animation::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading may have changed the culling type or the hierarchy, so the renderers are gathered
    // anew, and not at all before there are states.
    ClearContainedRenderers();
    if (m_CullingType == kCulling_BasedOnRenderers && !m_AnimationStates.empty())
        RecomputeContainedRenderers();
    Korva::GameObject* gameObject = GetGameObjectPtr();
    // One of the three awake reasons is enough, but the game object must be active and the world
    // playing. Other kinds of awake leave playback as it is.
    if (m_PlayAutomatically && (mode & (kAwakeLoadedFromDisk | kAwakeCreatedOrInstantiated | kAwakeActivated)) != 0 && gameObject != nullptr &&
        gameObject->IsActive() && IsWorldPlaying())
        Play(kStopAll);
}

// With kDeactivateKeepingState playback and bindings survive. Otherwise everything is stopped
// before the bound curves are cleaned up, while the clip list and the states stay in place for a
// later activation.
void Animation::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    if (operation == kDeactivateKeepingState)
        return;
    PROFILER_AUTO(gDeactivate, this);
    Stop();
    CleanupBoundCurves();
}

IMPLEMENT_CLASS(Animation)
IMPLEMENT_OBJECT_SERIALIZE(Animation)

IMPLEMENT_REGISTER_CLASS(Animation, &Animation::InitializeClass, nullptr, &Animation::CleanupClass)
