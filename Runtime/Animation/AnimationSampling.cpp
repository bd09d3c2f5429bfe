// The per-update work of the legacy Animation component: advancing its states, starting queued
// clones, layer synchronisation, and sampling: binding the clips' curves on demand, weighting
// the states by layer, blending them (up to 32 active states through per-curve bit masks, or
// the generic way) and adding the additive states on top.
#include "Runtime/Animation/Animation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
// An update advances the states and gathers their dirty bits in m_DirtyMask, and sampling then
// repairs whatever those bits call stale before it blends. One index ties the data together: entry
// i of m_BoundCurves is the target, and entry i of a state's curve table is the curve that drives
// it. Lost targets are therefore dropped first, bindings rebuilt next and states sorted last, all
// before a value is written. Values go straight through raw pointers into the targets, so
// transforms and other objects are told afterwards. Setting m_ActiveAnimationStatesSize to 0 makes
// the next sample with active states rebuild the state masks.
PROFILER_INFORMATION(gUpdate, "Animation.Update", kProfilerAnimation);
PROFILER_INFORMATION(gSample, "Animation.Sample", kProfilerAnimation);
PROFILER_INFORMATION(gValidate, "ValidateBoundCurves", kProfilerAnimation);
PROFILER_INFORMATION(gDestroyedTarget, "Animation.DestroyAnimationClip [Triggers RebuildInternalState]", kProfilerAnimation);
PROFILER_INFORMATION(gRebuild, "Animation.RebuildInternalState", kProfilerAnimation);

// Weights must be greater than this to count. It also guards the divisions by a summed weight.
const float kSampleWeightThreshold = 1e-4f;

// A scratch array on the stack while it fits in 1999 bytes (with 15 for alignment), else on the
// temporary heap.
template<class T>
class TemporaryArray
{
public:
    // The elements are raw memory, neither constructed nor destroyed, so T must be a plain type.
    // Use it either by index, with size() staying 0, or by push_back, which counts the elements
    // for begin() and end().
    explicit TemporaryArray(size_t count)
        : m_Data(reinterpret_cast<T*>(m_Inline)), m_Size(0), m_Heap(false)
    {
        // For 8-byte pointers 248 elements still fit, as 248 × 8 + 15 = 1999; with 249 the array
        // goes to the heap.
        if (count * sizeof(T) + 15 > sizeof(m_Inline))
        {
            m_Data = static_cast<T*>(KORVA_MALLOC(kMemTempAlloc, count * sizeof(T)));
            m_Heap = true;
        }
    }
    ~TemporaryArray()
    {
        if (m_Heap)
            KORVA_FREE(kMemTempAlloc, m_Data);
    }
    // A copy would point into the other object's inline bytes, or free the same heap block twice.
    TemporaryArray(const TemporaryArray&) = delete;
    TemporaryArray& operator=(const TemporaryArray&) = delete;

    T& operator[](size_t index) { return m_Data[index]; }
    T* data() { return m_Data; }
    // There is no bounds check: the count given to the constructor must cover every push.
    void push_back(const T& value) { m_Data[m_Size++] = value; }
    size_t size() const { return m_Size; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }

private:
    alignas(16) unsigned char m_Inline[1999];
    T* m_Data;
    size_t m_Size;
    bool m_Heap;
};

bool TakesPartInSampling(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > kSampleWeightThreshold;
}

// The table is null until a rebuild allocates it, and a null entry means that the state does not
// drive this target. The index must lie within m_BoundCurves.
bool HasCurveAt(const AnimationState& state, size_t index)
{
    return state.GetCurves() != nullptr && state.GetCurves()[index] != nullptr;
}

// A state comes first when its layer is greater, or for equal layers its name.
bool GreaterLayer(const AnimationState* a, const AnimationState* b)
{
    // Higher layers have to come first, because CalculateWeights hands out the weight in list
    // order and treats neighbours of one layer as a group.
    if (a->GetLayer() != b->GetLayer())
        return a->GetLayer() > b->GetLayer();
    return std::strcmp(a->GetName().c_str(), b->GetName().c_str()) > 0;
}

inline Quaternionf NormalizeBlendedRotation(const Quaternionf& rotation)
{
    // Opposed rotations can cancel to nearly nothing. Dividing by that length would give huge or
    // invalid numbers, so the identity is used instead.
    const float length = Magnitude(rotation);
    return length < 1e-5f ? Quaternionf::identity : rotation / length;
}

// Layer weights of the states taking part in one bound curve. The highest layer takes up to its
// summed weight of the whole, lower layers share what it leaves; the result is normalised. A
// state joins the group of the last state that took part before it when their layers match;
// states that take no part do not break a group, so both blends group alike.
template<class TakesPart>
void CalculateWeights(AnimationState* const* states, int count, float* outWeights, TakesPart takesPart)
{
    // One more than the states, so that group 0 exists even when the count is 0 and the loop over
    // the groups still reads it.
    TemporaryArray<float> groupSums((size_t)count + 1);
    TemporaryArray<int> groupOf((size_t)count);
    int group = 0;
    groupSums[0] = 0.0f;
    // Taken from the first state even if that one takes no part. Group 0 may then stay empty; with
    // a sum of 0 it uses up nothing and leaves the full weight to the next group.
    int referenceLayer = count > 0 ? states[0]->GetLayer() : 0;
    for (int index = 0; index < count; ++index)
    {
        const AnimationState& state = *states[index];
        if (!takesPart(index))
        {
            outWeights[index] = 0.0f;
            groupOf[(size_t)index] = -1;
            continue;
        }
        if (state.GetLayer() != referenceLayer)
        {
            ++group;
            groupSums[(size_t)group] = 0.0f;
        }
        referenceLayer = state.GetLayer();
        groupOf[(size_t)index] = group;
        groupSums[(size_t)group] += state.GetWeight();
        outWeights[index] = state.GetWeight();
    }
    float remaining = 1.0f;
    for (int current = 0; current <= group; ++current)
    {
        const float sum = groupSums[(size_t)current];
        // From here the entry is the group's scale, no longer its sum. With an upper layer summing
        // to 0.25 and a lower one to 2, the upper scale is 1 and leaves 0.75. The lower scale is
        // 0.75 / 2 = 0.375, so that layer gets 0.75 in all.
        groupSums[(size_t)current] = remaining / std::max(sum, 1.0f);
        remaining = std::max(remaining - sum * remaining, 0.0f);
    }
    float total = 0.0f;
    for (int index = 0; index < count; ++index)
    {
        if (groupOf[(size_t)index] < 0)
            continue;
        outWeights[index] *= groupSums[(size_t)groupOf[(size_t)index]];
        total += outWeights[index];
    }
    // The weights that count are brought to a sum of 1, so a lone state of weight 0.5 still sets
    // its target fully and is not mixed with the old value.
    for (int index = 0; index < count; ++index)
        outWeights[index] = total > kSampleWeightThreshold ? outWeights[index] / total : 0.0f;
}

// Objects whose fields were written in place are woken once each, after their last value.
class FieldWakeUp
{
public:
    void Written(const BoundCurveDeprecated& bound)
    {
        if (bound.targetType != kBindFloat && bound.targetType != kBindFloatToBool)
            return;
        // A run of curves on one object keeps it pending. A write to another object wakes the
        // earlier one first.
        if (bound.targetObject == m_Object)
            return;
        Finish();
        m_Object = bound.targetObject;
    }
    // Has to be called after the last curve, as no later write is there to wake the pending
    // object. Calling it again does nothing, since the pointer is cleared.
    void Finish()
    {
        if (m_Object != nullptr)
            m_Object->AwakeFromLoad(kAwakeDefault);
        m_Object = nullptr;
    }

private:
    Object* m_Object = nullptr;
};

// One state's part in a bound curve: its curve there, its wrapped time and its weight.
struct Contribution
{
    // Untyped, because the target type of the bound curve tells which kind of curve this is;
    // BlendBoundCurve casts by it.
    const void* curve;
    float time;
    float weight;
};

// Writes one bound curve from the contributions, summed in their order; nothing without any.
// Both blends hand the same contributions in the same order, so they write the same bits.
void BlendBoundCurve(BoundCurveDeprecated& bound, const Contribution* contributions, int count, FieldWakeUp& wakeUp)
{
    // Without a contribution the sum would be zero, and writing it would overwrite a value that no
    // state drives.
    if (count == 0 || bound.targetType == kUnbound)
        return;
    switch (bound.targetType)
    {
    case kBindTransformPosition:
    case kBindTransformScale:
    {
        Vector3f sum(0.0f, 0.0f, 0.0f);
        for (int index = 0; index < count; ++index)
        {
            const Contribution& part = contributions[index];
            sum += static_cast<const AnimationCurveTpl<Vector3f>*>(part.curve)->EvaluateClamp(part.time) * part.weight;
        }
        *static_cast<Vector3f*>(bound.targetPtr) = sum;
        // The scale was written through a pointer, past the transform's own setters, so the type
        // that depends on it is worked out again here.
        if (bound.targetType == kBindTransformScale)
            static_cast<Transform*>(bound.targetObject)->RecalculateTransformType();
        return;
    }
    case kBindTransformRotation:
    {
        // Starting from all zeros makes the first dot product 0, so the first rotation is added
        // with its own sign and sets the side for the others.
        Quaternionf sum(0.0f, 0.0f, 0.0f, 0.0f);
        for (int index = 0; index < count; ++index)
        {
            const Contribution& part = contributions[index];
            const Quaternionf rotation = static_cast<const AnimationCurveTpl<Quaternionf>*>(part.curve)->EvaluateClamp(part.time);
            // Along the short arc: q and −q are one rotation.
            const float sign = Dot(rotation, sum) < 0.0f ? -1.0f : 1.0f;
            // With q and −q at 0.5 each, the second has a negative dot product and is flipped, so
            // the sum is q; without the sign it would be zero.
            sum = sum + rotation * part.weight * sign;
        }
        *static_cast<Quaternionf*>(bound.targetPtr) = NormalizeBlendedRotation(sum);
        return;
    }
    default:
    {
        float sum = 0.0f;
        for (int index = 0; index < count; ++index)
        {
            const Contribution& part = contributions[index];
            sum += static_cast<const AnimationCurve*>(part.curve)->EvaluateClamp(part.time) * part.weight;
        }
        AnimationBinder::SetFloatValue(bound, sum);
        wakeUp.Written(bound);
        return;
    }
    }
}

// Builds each key from the same path, class, script, attribute and hash as
// RebuildStateForEverything does when it looks the curves up; a difference in one part would leave
// the curve unassigned. Curves with fewer than two keys are entered here as well, but never get
// into a state's table.
void InsertAnimationClipCurveIDs(AnimationBinder::CurveIDLookup& lookup, AnimationClip& clip)
{
    for (AnimationClip::QuaternionCurve& record : clip.GetRotationCurves())
        AnimationBinder::InsertCurveIDIntoLookup(lookup, CurveID(record.path.c_str(), kTransformClassID, nullptr, "m_LocalRotation", CurveRecordHash(record, "m_LocalRotation")));
    for (AnimationClip::Vector3Curve& record : clip.GetPositionCurves())
        AnimationBinder::InsertCurveIDIntoLookup(lookup, CurveID(record.path.c_str(), kTransformClassID, nullptr, "m_LocalPosition", CurveRecordHash(record, "m_LocalPosition")));
    for (AnimationClip::Vector3Curve& record : clip.GetScaleCurves())
        AnimationBinder::InsertCurveIDIntoLookup(lookup, CurveID(record.path.c_str(), kTransformClassID, nullptr, "m_LocalScale", CurveRecordHash(record, "m_LocalScale")));
    for (AnimationClip::FloatCurve& record : clip.GetFloatCurves())
    {
        MonoScript* script = record.script;
        AnimationBinder::InsertCurveIDIntoLookup(lookup,
            CurveID(record.path.c_str(), record.classID, script, record.attribute.c_str(), CurveRecordHash(record, record.attribute.c_str())));
    }
}

// A key that is not found had no target and is skipped. A transform the state does not mix leaves
// the entry unset, so the state takes no part in that target, not even in its weights.
void AssignBoundCurve(const AnimationBinder::CurveIDLookup& lookup, const CurveID& key, void* curve, const AnimationBinder::BoundCurves& bound, AnimationState& state)
{
    AnimationBinder::CurveIDLookup::const_iterator found = lookup.find(key);
    if (found == lookup.end())
        return;
    const BoundCurveDeprecated& target = bound[found->second];
    if ((target.targetType == kBindTransformPosition || target.targetType == kBindTransformRotation || target.targetType == kBindTransformScale) &&
        !state.ShouldMixTransform(*static_cast<Transform*>(target.targetObject)))
        return;
    // Points into the clip's own record and holds no copy, so the table is valid only while that
    // record stays in place; a changed clip needs a rebuild.
    state.GetCurves()[found->second] = curve;
}

template<class Records>
void AssignTransformCurves(const AnimationBinder::CurveIDLookup& lookup, Records& records, const char* attribute, const AnimationBinder::BoundCurves& bound, AnimationState& state)
{
    for (auto& record : records)
        if (record.curve.GetKeyCount() >= 2)
            AssignBoundCurve(lookup, CurveID(record.path.c_str(), kTransformClassID, nullptr, attribute, CurveRecordHash(record, attribute)), &record.curve, bound, state);
}
} // namespace

// ---- Update ----

void Animation::UpdateAnimation(double time)
{
    UpdateAnimationInternal(time);
}

void Animation::UpdateAnimationInternal(double time)
{
    PROFILER_AUTO(gUpdate, this);
    // Event functions may start a nested update. The depth keeps removed states allocated until
    // the outermost update is done with its pointers.
    ++m_UpdateDepth;
    // Synchronised before the states advance, so that the states of a layer step on from one
    // shared normalized time.
    for (int layer : m_SyncedLayers)
        SyncLayerTime(layer);

    bool needsSampling = false;
    // Event functions may add or remove states: the walk goes over the states as they were and
    // skips those removed meanwhile, which stay allocated until the update ends.
    const size_t count = m_AnimationStates.size();
    TemporaryArray<AnimationState*> states(count);
    for (AnimationState* state : m_AnimationStates)
        states.push_back(state);
    TemporaryArray<AnimationState*> stopped(count);
    for (AnimationState* state : states)
    {
        // An event function of an earlier state may have removed this one, so it is looked up
        // before it is used.
        if (!HasState(state))
            continue;
        // States that end in this step are kept aside for one last sample. Those due for cleanup
        // are not, as they are destroyed below.
        if (state->GetEnabled() && state->UpdateAnimationState(time, *this) && !state->ShouldCleanup())
            stopped.push_back(state);
        // The state's own events may have removed it during the call above.
        if (!HasState(state))
            continue;
        if (TakesPartInSampling(*state))
            needsSampling = true;
        // Collected before the state can be destroyed, or its request for a rebuild or a sort
        // would be lost with it.
        m_DirtyMask |= state->GetDirtyMask();
        state->ClearDirtyMask();
        if (state->ShouldCleanup())
            DestroyState(state);
    }

    // Runs after the states have advanced, so that the time left is measured against their new
    // times.
    UpdateQueuedAnimations(needsSampling);

    for (AnimationState* state : stopped)
    {
        // Without this the ended states would be missing from the sample and their final pose
        // never written. They are set back only after sampling.
        state->SetupUnstoppedState();
        needsSampling = true;
    }
    if (needsSampling)
        SampleInternal();
    for (AnimationState* state : stopped)
        state->CleanupUnstoppedState();

    // Comes last because the stopped list may still point to states removed during this update.
    if (--m_UpdateDepth == 0)
        DestroyPendingStates();
}

void Animation::UpdateQueuedAnimations(bool& needsSampling)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // Negative means not computed yet. Computed values start at 0 and only grow, so the two cannot
    // be confused.
    float layerRemaining = -1.0f;
    float allRemaining = -1.0f;
    int remainingLayer = 0;
    // The longest time the enabled states have left to play, in the layer and in all layers;
    // looping states never complete.
    auto computeRemaining = [&](int layer) {
        layerRemaining = 0.0f;
        allRemaining = 0.0f;
        remainingLayer = layer;
        for (const AnimationState* state : m_AnimationStates)
        {
            if (!state->GetEnabled())
                continue;
            const int wrapMode = state->GetWrapMode();
            // With a range ending at 2 and a time of 1.5, 0.5 is left: a queued fade of 0.5 is due
            // now, one of 0.3 waits. If no state is enabled, 0 is left and an entry with a fade
            // time of 0 starts at once.
            const float remaining = (wrapMode == AnimationState::kWrapDefault || wrapMode == AnimationState::kWrapOnce)
                ? (float)(state->GetRange().second - state->GetTime()) : infinity;
            allRemaining = std::max(allRemaining, remaining);
            if (state->GetLayer() == layer)
                layerRemaining = std::max(layerRemaining, remaining);
        }
    };

    for (size_t index = 0; index < m_QueuedAnimations.size();)
    {
        // A copy, because the entry is erased before its values are passed to CrossFade.
        const QueuedAnimation queued = m_QueuedAnimations[index];
        const int layer = queued.state->GetLayer();
        bool due;
        if (queued.mode == kStopAll)
        {
            if (allRemaining < 0.0f)
                computeRemaining(layer);
            due = queued.fadeTime >= allRemaining;
        }
        else
        {
            // The layer's value holds for one layer only, so an entry for another layer needs a
            // new count.
            if (layerRemaining < 0.0f || layer != remainingLayer)
                computeRemaining(layer);
            due = queued.fadeTime >= layerRemaining;
        }
        if (!due)
        {
            ++index;
            continue;
        }
        // The next entry moves into this index, which is why the index is not raised here.
        m_QueuedAnimations.erase(m_QueuedAnimations.begin() + (ptrdiff_t)index);
        CrossFade(*queued.state, queued.fadeTime, queued.mode, false);
        needsSampling = true;
        // The cross-fade changes what is playing, so the remaining times are measured anew for the
        // next entry.
        layerRemaining = -1.0f;
        allRemaining = -1.0f;
    }
}

void Animation::SyncLayerTime(int layer)
{
    // Averages speed and time as fractions of the clip length. Two states of weight 1 and speed 1
    // with lengths 1 and 2 have normalized speeds 1 and 0.5, on average 0.75. They get speeds 0.75
    // and 1.5 and so finish a cycle together.
    float totalWeight = 0.0f;
    float speedSum = 0.0f;
    float timeSum = 0.0f;
    // States without length have no normalized time; they are left out.
    for (const AnimationState* state : m_AnimationStates)
    {
        const float length = state->GetLength();
        if (!state->GetEnabled() || state->GetLayer() != layer || !(length > 0.0f))
            continue;
        const float weight = std::max(state->GetWeight(), 0.0f);
        totalWeight += weight;
        speedSum += state->GetSpeed() / length * weight;
        timeSum += (float)(state->GetTime() / length) * weight;
    }
    // Written as a negation so that a total that is not a number also returns before the division.
    if (!(totalWeight > kSampleWeightThreshold))
        return;
    for (AnimationState* state : m_AnimationStates)
    {
        const float length = state->GetLength();
        if (!state->GetEnabled() || state->GetLayer() != layer || !(length > 0.0f))
            continue;
        state->SetSyncedSpeed(speedSum / totalWeight * length);
        state->SetTime(timeSum / totalWeight * length);
    }
}

// ---- Sampling ----

void Animation::Sample()
{
    if (m_AnimationStates.empty())
        return;
    // Samples the states at their present times without advancing them. The loop does not stop at
    // the first state that takes part, since the dirty bits of all of them have to be collected.
    bool due = false;
    for (AnimationState* state : m_AnimationStates)
    {
        if (TakesPartInSampling(*state))
            due = true;
        m_DirtyMask |= state->GetDirtyMask();
        state->ClearDirtyMask();
    }
    if (due)
        SampleInternal();
}

void Animation::SampleDefaultClip(double time)
{
    AnimationClip* clip = m_Animation;
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (clip == nullptr || gameObject == nullptr)
        return;
    // Samples the clip directly, past the states and their weights. The clip's own wrap mode wins
    // unless it is 0; then the component's is used.
    SampleAnimation(*gameObject, *clip, (float)time, clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode);
}

void Animation::SampleInternal()
{
    PROFILER_AUTO(gSample, this);
    // Has to come first: dropping lost targets sets the rebuild flag that the next line tests.
    ValidateBoundCurves();
    if ((m_DirtyMask & kRebuildRequired) != 0)
        RebuildStateForEverything();
    if ((m_DirtyMask & kLayersDirty) != 0)
        SortAnimationStates();
    if (m_BoundCurves.empty())
        return;
    // False means that the states may not fit the masks, so the generic blend does the work. With
    // no active state the base blend is left out, while additive states are still applied.
    if (!RebuildBoundStateMask())
        BlendGeneric();
    else if (m_ActiveAnimationStatesSize > 0)
        BlendOptimized();
    BlendAdditive();
    // The blends wrote the transforms through pointers, so the change is announced once, after the
    // last value.
    SendTransformChangedToCachedTransform();
}

void Animation::SortAnimationStates()
{
    std::sort(m_AnimationStates.begin(), m_AnimationStates.end(), &GreaterLayer);
    m_DirtyMask &= ~kLayersDirty;
    // The bits of the masks stand for positions in the active list, which the sort may have
    // changed.
    m_ActiveAnimationStatesSize = 0;
}

void Animation::SendTransformChangedToCachedTransform()
{
    const int mask = m_AffectedTransformMask | (m_AnimatePhysics ? 16 : 0);
    for (Transform* transform : m_AffectedRootTransforms)
        transform->SendTransformChanged(mask);
}

// The states keep their old tables, which no longer match the empty curve list. The flag makes the
// next sample rebuild both before it reads them.
void Animation::CleanupBoundCurves()
{
    m_BoundCurves.clear();
    m_BoundCurves.shrink_to_fit();
    ReleaseBoundTargets();
    m_DirtyMask |= kRebuildRequired;
}

void Animation::ReleaseBoundTargets()
{
    // A destroyed target has dropped its event list already.
    for (const BoundTarget& target : m_BoundTargets)
        if (target.object != nullptr && Object::IDToPointerNoThreadCheck(target.instanceID) == target.object)
            target.object->RemoveEvent(&Animation::BoundTargetCallback, this);
    m_BoundTargets.clear();
    m_BoundTargetLost = false;
}

void Animation::BoundTargetCallback(void* userData, void* sender, int eventCode)
{
    (void)sender;
    // Only sets a flag, as the object is in the middle of being destroyed. The next sample drops
    // the bindings before it writes through them.
    if (eventCode == kWillDestroyEvent)
        static_cast<Animation*>(userData)->m_BoundTargetLost = true;
}

void Animation::ValidateBoundCurves()
{
    PROFILER_AUTO(gValidate, this);
    if (m_BoundTargetLost)
    {
        PROFILER_AUTO(gDestroyedTarget, this);
        CleanupBoundCurves();
    }
}

void Animation::RebuildStateForEverything()
{
    PROFILER_AUTO(gRebuild, this);
    // First gathers the keys of all clips and binds them below the root, then watches the targets
    // for destruction, and last fills each state's table by the new numbering.
    AnimationBinder::CurveIDLookup lookup;
    AnimationBinder::InitCurveIDLookup(lookup);
    m_BoundCurves.clear();
    Korva::GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
    if (root != nullptr)
    {
        for (AnimationState* state : m_AnimationStates)
            if (state->GetClip() != nullptr)
                InsertAnimationClipCurveIDs(lookup, *state->GetClip());
        int mask = 0;
        GetAnimationBinder().BindCurves(lookup, *root, m_BoundCurves, m_AffectedRootTransforms, mask);
        m_AffectedTransformMask = mask;
        // Must precede the allocation of the tables: their length is the lookup's size, while the
        // blends index them up to the size of m_BoundCurves.
        AnimationBinder::RemoveUnboundCurves(lookup, m_BoundCurves);
    }
    else
        lookup.clear();
    // The old listeners go before the new ones are added, so that an object bound both before and
    // after the rebuild is not listened to twice.
    ReleaseBoundTargets();
    for (const BoundCurveDeprecated& bound : m_BoundCurves)
    {
        if (bound.targetInstanceID == 0 && bound.targetObject == nullptr)
            continue;
        // One transform often has several curves, such as position and rotation. It is listed
        // once, so that one AddEvent is matched by one RemoveEvent.
        const bool listed = std::any_of(m_BoundTargets.begin(), m_BoundTargets.end(),
            [&bound](const BoundTarget& target) { return target.object == bound.targetObject && target.instanceID == bound.targetInstanceID; });
        if (listed)
            continue;
        m_BoundTargets.push_back(BoundTarget { bound.targetInstanceID, bound.targetObject });
        // A target that is not the live object of its ID is stale at once; the next sample drops it.
        if (Object::IDToPointerNoThreadCheck(bound.targetInstanceID) != bound.targetObject)
            m_BoundTargetLost = true;
        else if (bound.targetObject != nullptr)
            bound.targetObject->AddEvent(&Animation::BoundTargetCallback, this);
    }

    for (AnimationState* state : m_AnimationStates)
    {
        state->CleanupCurves();
        // States without a clip get a table too. The blends read every slot of the states that
        // take part, so a slot with no curve assigned has to be null.
        state->AllocateCurves((int)lookup.size());
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr || root == nullptr)
            continue;
        AssignTransformCurves(lookup, clip->GetRotationCurves(), "m_LocalRotation", m_BoundCurves, *state);
        AssignTransformCurves(lookup, clip->GetPositionCurves(), "m_LocalPosition", m_BoundCurves, *state);
        AssignTransformCurves(lookup, clip->GetScaleCurves(), "m_LocalScale", m_BoundCurves, *state);
        for (AnimationClip::FloatCurve& record : clip->GetFloatCurves())
        {
            // Same limit as for the transform curves: fewer than two keys leaves the slot
            // unassigned.
            if (record.curve.GetKeyCount() < 2)
                continue;
            MonoScript* script = record.script;
            const CurveID key(record.path.c_str(), record.classID, script, record.attribute.c_str(), CurveRecordHash(record, record.attribute.c_str()));
            AssignBoundCurve(lookup, key, &record.curve, m_BoundCurves, *state);
        }
    }
    // The masks belong to the old curve numbering; a count of 0 forces new ones.
    m_ActiveAnimationStatesSize = 0;
    m_DirtyMask &= ~kRebuildRequired;
}

bool Animation::RebuildBoundStateMask()
{
    AnimationState* collected[kMaxActiveStates];
    int count = 0;
    const size_t stateCount = m_AnimationStates.size();
    for (size_t index = 0; index < stateCount; ++index)
    {
        // 32 collected and states left: the masks cannot hold them all.
        if (count == kMaxActiveStates)
            return false;
        AnimationState* state = m_AnimationStates[index];
        // Only states of blend mode 0 are collected. Additive ones are left to BlendAdditive and
        // use up none of the 32 places.
        if (TakesPartInSampling(*state) && state->GetBlendMode() == 0)
            collected[count++] = state;
    }
    // The same states in the same order keep their masks. This holds because sorting and
    // rebuilding both set the stored count to 0.
    if (count == m_ActiveAnimationStatesSize && std::equal(collected, collected + count, m_ActiveAnimationStates))
        return true;
    std::copy(collected, collected + count, m_ActiveAnimationStates);
    m_ActiveAnimationStatesSize = count;
    for (size_t curve = 0; curve < m_BoundCurves.size(); ++curve)
    {
        uint32_t mask = 0;
        // Bit n stands for the active state n: a curve that only states 0 and 2 have gets the mask
        // 5.
        for (int state = 0; state < count; ++state)
            if (HasCurveAt(*collected[state], curve))
                mask |= 1u << state;
        m_BoundCurves[curve].stateMask = mask;
    }
    return true;
}

void Animation::BlendOptimized()
{
    const int count = m_ActiveAnimationStatesSize;
    float weights[kMaxActiveStates];
    float times[kMaxActiveStates];
    AnimationState::CurvePointer* tables[kMaxActiveStates];
    for (int index = 0; index < count; ++index)
    {
        // The wrapped time is the same for all curves of a state, so it is read once per state and
        // not once per curve.
        times[index] = m_ActiveAnimationStates[index]->GetWrappedTime();
        tables[index] = m_ActiveAnimationStates[index]->GetCurves();
    }
    Contribution contributions[kMaxActiveStates];
    uint32_t weightsMask = 0;
    bool haveWeights = false;
    FieldWakeUp wakeUp;
    for (size_t curve = 0; curve < m_BoundCurves.size(); ++curve)
    {
        BoundCurveDeprecated& bound = m_BoundCurves[curve];
        const uint32_t mask = bound.stateMask;
        if (mask == 0)
            continue;
        // Weights depend only on which states take part, so neighbouring curves with equal masks
        // share one calculation.
        if (!haveWeights || mask != weightsMask)
        {
            CalculateWeights(m_ActiveAnimationStates, count, weights, [mask](int index) { return (mask & (1u << index)) != 0; });
            weightsMask = mask;
            haveWeights = true;
        }
        int parts = 0;
        // Clearing the lowest set bit each time visits the states in list order: mask 5 gives 0,
        // then 2. The loop condition also keeps 0 from __builtin_ctz, whose result is undefined
        // for it.
        for (uint32_t bits = mask; bits != 0; bits &= bits - 1)
        {
            const int index = __builtin_ctz(bits);
            contributions[parts++] = Contribution { tables[index][curve], times[index], weights[index] };
        }
        BlendBoundCurve(bound, contributions, parts, wakeUp);
    }
    wakeUp.Finish();
}

void Animation::BlendGeneric()
{
    const int count = (int)m_AnimationStates.size();
    AnimationState* const* states = m_AnimationStates.data();
    TemporaryArray<float> weights((size_t)count);
    TemporaryArray<Contribution> contributions((size_t)count);
    FieldWakeUp wakeUp;
    for (size_t curve = 0; curve < m_BoundCurves.size(); ++curve)
    {
        // Has to ask the same conditions as the collection and the masks in RebuildBoundStateMask,
        // or the result would change when the number of states switches the blend.
        auto takesPart = [states, curve](int index) {
            const AnimationState& state = *states[index];
            return TakesPartInSampling(state) && HasCurveAt(state, curve) && state.GetBlendMode() == 0;
        };
        // Runs for every curve over all states, which costs more than the masks but sets no limit
        // on their number.
        CalculateWeights(states, count, weights.data(), takesPart);
        int parts = 0;
        for (int index = 0; index < count; ++index)
            if (takesPart(index))
                contributions[(size_t)parts++] = Contribution { states[index]->GetCurves()[curve], states[index]->GetWrappedTime(), weights[(size_t)index] };
        BlendBoundCurve(m_BoundCurves[curve], contributions.data(), parts, wakeUp);
    }
    wakeUp.Finish();
}

void Animation::BlendAdditive()
{
    // Sized for all states, as each of them could be additive.
    TemporaryArray<AnimationState*> additive(m_AnimationStates.size());
    for (AnimationState* state : m_AnimationStates)
        if (state->GetBlendMode() == 1 && TakesPartInSampling(*state))
            additive.push_back(state);
    if (additive.size() == 0)
        return;
    for (size_t curve = 0; curve < m_BoundCurves.size(); ++curve)
    {
        // Additive states change only position, scale and rotation; bound curves of other types
        // pass through this loop untouched.
        BoundCurveDeprecated& bound = m_BoundCurves[curve];
        if (bound.targetType == kBindTransformPosition || bound.targetType == kBindTransformScale)
        {
            // Starts from the value now in the transform, which is the base blend's result where
            // one was written.
            Vector3f value = *static_cast<Vector3f*>(bound.targetPtr);
            bool any = false;
            for (AnimationState* state : additive)
            {
                if (!HasCurveAt(*state, curve))
                    continue;
                // Each additive state counts by its own weight, cut to 0 to 1, with no sharing
                // between layers and no normalising.
                const float weight = std::clamp(state->GetWeight(), 0.0f, 1.0f);
                const AnimationCurveTpl<Vector3f>& source = *static_cast<const AnimationCurveTpl<Vector3f>*>(state->GetCurves()[curve]);
                // Only the change since the first key is added: a first key of 2, a current value
                // of 5 and a weight of 0.5 add 1.5.
                value += (source.EvaluateClamp(state->GetWrappedTime()) - source.GetKey(0).value) * weight;
                any = true;
            }
            // Without a contribution the target is left alone.
            if (!any)
                continue;
            *static_cast<Vector3f*>(bound.targetPtr) = value;
            if (bound.targetType == kBindTransformScale)
                static_cast<Transform*>(bound.targetObject)->RecalculateTransformType();
        }
        else if (bound.targetType == kBindTransformRotation)
        {
            Quaternionf rotation = *static_cast<Quaternionf*>(bound.targetPtr);
            bool any = false;
            for (AnimationState* state : additive)
            {
                if (!HasCurveAt(*state, curve))
                    continue;
                const float weight = std::clamp(state->GetWeight(), 0.0f, 1.0f);
                const AnimationCurveTpl<Quaternionf>& source = *static_cast<const AnimationCurveTpl<Quaternionf>*>(state->GetCurves()[curve]);
                // The rotation from the first key to the current value; the conjugate serves as
                // the inverse because the key is a unit quaternion.
                Quaternionf difference = Conjugate(source.GetKey(0).value) * source.EvaluateClamp(state->GetWrappedTime());
                // Both signs mean the same rotation. With w not negative, the blend from the
                // identity takes the short way.
                if (difference.w < 0.0f)
                    difference = difference * -1.0f;
                // Goes from the identity to the difference by weight: 0 gives (0, 0, 0, 1), 1
                // gives the difference itself, and w = 0 at weight 0.5 gives 0.5. The mix is
                // shorter than 1, hence the normalising.
                difference = Normalize(Quaternionf(weight * difference.x, weight * difference.y, weight * difference.z, (difference.w - 1.0f) * weight + 1.0f));
                // Multiplied on the right, so each difference applies in the frame of the rotation
                // reached so far, and the order of the states matters.
                rotation = rotation * difference;
                any = true;
            }
            if (any)
                *static_cast<Quaternionf*>(bound.targetPtr) = NormalizeBlendedRotation(rotation);
        }
    }
}
