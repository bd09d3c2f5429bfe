// Classifying curves and building the muscle clip of a clip's curves.
#include "Runtime/Animation/KinetraClipBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/Animation/DenseClipBuilder.h"
#include "Runtime/Animation/StreamedClipBuilder.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/kinetra/animation/constantclip.h"
#include "Runtime/kinetra/animation/curvedata.h"
#include "Runtime/kinetra/memory/allocator.h"

using namespace KorvaEngine::Animation;

namespace
{
// The squared vector epsilon, and the float epsilon, below which keys count as equal and flat.
const float kVectorEpsilonSquared = 1e-10f;
// Applied to plain float curves, per number. The vector limit is squared instead: 1e-10 stands for
// a distance of 1e-5.
const float kFloatEpsilon = 0.000001f;
// Dense sampling rate of the classification: one frame.
const float kDenseFrame = 0.033333335f;
// Lets keys exactly one frame apart pass in spite of float rounding: a gap counts as too short
// below about 0.033323.
const float kDenseFrameTolerance = 0.00001f;

// The sign selects the comparison: 1 measures a against b, -1 measures a against the negated b,
// and 0 drops b, which leaves the squared length of a.
template<class T>
float SquaredDistance(const T& a, const T& b, float sign)
{
    float sum = 0.0f;
    for (int c = 0; c < TToArray::CoordinateCount<T>(); ++c)
    {
        const float d = TToArray::Index(a, c) - sign * TToArray::Index(b, c);
        sum += d * d;
    }
    return sum;
}

template<class T>
float SquaredLength(const T& value)
{
    // With an infinite component this becomes infinity - 0 × infinity, which is NaN, and a NaN
    // fails the "less than" tests of KeyIsFlatAt. A stepped key is therefore not taken for a flat
    // one.
    return SquaredDistance(value, value, 0.0f);
}

// Flat means the value of the first key and no slope on either side. Equal values alone are not
// enough, because a slope would bend the curve between two equal keys.
template<class T>
bool KeyIsFlatAt(const KeyframeTpl<T>& key, const T& first, bool eitherSign)
{
    if constexpr (std::is_same<T, float>::value)
        return std::fabs(key.value - first) < kFloatEpsilon && std::fabs(key.inSlope) < kFloatEpsilon && std::fabs(key.outSlope) < kFloatEpsilon;
    else
    {
        // For (0, 0, 0, 1) against (0, 0, 0, -1) the plain squared distance is 4 but the one with
        // flipped sign is 0, so with eitherSign the two count as the same rotation.
        const bool sameValue = SquaredDistance(key.value, first, 1.0f) < kVectorEpsilonSquared
            || (eitherSign && SquaredDistance(key.value, first, -1.0f) < kVectorEpsilonSquared);
        return sameValue && SquaredLength(key.inSlope) < kVectorEpsilonSquared && SquaredLength(key.outSlope) < kVectorEpsilonSquared;
    }
}

// A slope that is not finite marks a step; one such component, on either side of the key, is
// enough.
template<class T>
bool HasSteppedSlope(const KeyframeTpl<T>& key)
{
    for (int c = 0; c < TToArray::CoordinateCount<T>(); ++c)
        if (!std::isfinite(TToArray::Index(key.inSlope, c)) || !std::isfinite(TToArray::Index(key.outSlope, c)))
            return true;
    return false;
}

// A rotation and its negation are one rotation, so a rotation curve may flip sign and stay flat.
template<class T>
int Classify(const AnimationCurveTpl<T>& curve, bool forceStreamed)
{
    const int keyCount = curve.GetKeyCount();
    // The kinds are used as indices into builder.curves, so -1 is free to mean "no keys". The Add
    // functions then drop the curve and its binding together.
    if (keyCount == 0)
        return -1;
    const T& first = curve.GetKey(0).value;
    bool constant = true;
    // Compares with the first key and not with the previous one, so a slow drift in small steps
    // does not pass as constant. A single key without slope is constant.
    for (int i = 0; i < keyCount && constant; ++i)
        constant = KeyIsFlatAt(curve.GetKey(i), first, std::is_same<T, Quaternionf>::value);
    // Tested before forceStreamed, so a flat curve is stored as a constant even when the caller
    // asks for streaming.
    if (constant)
        return kClipOptConstant;
    if (forceStreamed)
        return kClipOptStreamed;
    // Fewer than one key per 8 frames of its length: cheaper kept as segments.
    const std::pair<float, float> range = curve.GetRange();
    // Lengths are counted at 30 frames a second. A curve of 2 seconds has 60 frames: with 7 keys
    // 60 > 56 and it is streamed, with 8 keys 60 < 64 and it goes on to the checks below.
    if ((range.second - range.first) * 30.0f > 8.0f * (float)keyCount)
        return kClipOptStreamed;
    for (int i = 0; i < keyCount; ++i)
    {
        if (HasSteppedSlope(curve.GetKey(i)))
            return kClipOptStreamed;
        // Keys closer than one frame could fall between two dense samples. At 1/60 s apart the
        // difference is about -0.0167 and the curve is streamed; at 1/30 s it is about 0 and
        // passes.
        if (i > 0 && std::fabs(curve.GetKey(i).time - curve.GetKey(i - 1).time) - kDenseFrame < -kDenseFrameTolerance)
            return kClipOptStreamed;
    }
    return kClipOptDense;
}

// Files a curve under its kind and records its Transform binding in the same set. The list
// parameter is a pointer to member that picks positions, rotations or scales, so one body serves
// all three.
template<class T>
void AddTransformCurve(const AnimationCurveTpl<T>& curve, const KorvaStr& path, int attribute, KinetraClipBuilder& builder, bool forceStreamed,
    dynamic_array<const AnimationCurveTpl<T>*> KinetraClipBuilder::Curves::*list)
{
    const int kind = Classify(curve, forceStreamed);
    if (kind < 0)
        return;
    // The set keeps the curve's address, not a copy. The curve must stay alive and unmoved until
    // BuildMuscleClip has read it.
    KinetraClipBuilder::Curves& set = builder.curves[kind];
    (set.*list).push_back(&curve);
    GenericBinding binding;
    CreateTransformBinding(path, attribute, binding);
    // Bindings are kept in the order of the calls, while curves are later laid out as positions,
    // rotations, scales, generics and object references. Callers have to add curves in that same
    // order, or bindings and curve indices no longer match.
    set.bindings.push_back(binding);
}

// Reads just the first and last key, so it relies on keys sorted by time. A curve without keys
// leaves the range as it is.
template<class T>
void IncludeInRange(const AnimationCurveTpl<T>* curve, float& start, float& stop)
{
    if (curve->GetKeyCount() == 0)
        return;
    start = std::min(start, curve->GetKey(0).time);
    stop = std::max(stop, curve->GetKey(curve->GetKeyCount() - 1).time);
}

// The settings and the muscle clip name their fifteen fields alike: one copy serves both ways.
template<class From, class To>
void CopySettings(const From& from, To& to)
{
    to.m_StartTime = from.m_StartTime;
    to.m_StopTime = from.m_StopTime;
    to.m_OrientationOffsetY = from.m_OrientationOffsetY;
    to.m_Level = from.m_Level;
    to.m_CycleOffset = from.m_CycleOffset;
    to.m_LoopTime = from.m_LoopTime;
    to.m_LoopBlend = from.m_LoopBlend;
    to.m_LoopBlendOrientation = from.m_LoopBlendOrientation;
    to.m_LoopBlendPositionY = from.m_LoopBlendPositionY;
    to.m_LoopBlendPositionXZ = from.m_LoopBlendPositionXZ;
    to.m_KeepOriginalOrientation = from.m_KeepOriginalOrientation;
    to.m_KeepOriginalPositionY = from.m_KeepOriginalPositionY;
    to.m_KeepOriginalPositionXZ = from.m_KeepOriginalPositionXZ;
    to.m_HeightFromFeet = from.m_HeightFromFeet;
    to.m_Mirror = from.m_Mirror;
}

// Call this after the settings are copied, as both callers do, so that the values are derived from
// the new settings. The humanoid steps are skipped for other clips; the delta values are computed
// for both.
void InitDerivedValues(bool isHumanoid, kinetra::animation::ClipMuscleConstant& muscleClip)
{
    if (isHumanoid)
    {
        kinetra::animation::InitClipMuscleDeltaPose(muscleClip);
        kinetra::animation::InitClipMuscleAverageSpeed(muscleClip, 20);
    }
    kinetra::animation::InitClipMuscleDeltaValues(muscleClip);
}
}

// The range starts inside out, from +infinity to -infinity, so the first key time replaces both
// ends. The -1 in the index array marks a muscle that no curve drives.
KinetraClipBuilder::KinetraClipBuilder()
    : startTime(std::numeric_limits<float>::infinity()), stopTime(-std::numeric_limits<float>::infinity())
{
    for (int32_t& index : muscleIndexArray)
        index = -1;
}

// The template is local to this file; these three overloads make it callable from outside for the
// supported value types.
int ClassifyCurve(const AnimationCurveTpl<Vector3f>& curve, bool forceStreamed) { return Classify(curve, forceStreamed); }
int ClassifyCurve(const AnimationCurveTpl<Quaternionf>& curve, bool forceStreamed) { return Classify(curve, forceStreamed); }
int ClassifyCurve(const AnimationCurveTpl<float>& curve, bool forceStreamed) { return Classify(curve, forceStreamed); }

// This function and the next two differ in the attribute number (1 position, 2 rotation, 3 scale)
// and in the list, which must be changed as a pair.
void AddPositionCurveToClipBuilder(const AnimationCurveTpl<Vector3f>& curve, const KorvaStr& path, KinetraClipBuilder& builder, bool forceStreamed)
{
    AddTransformCurve(curve, path, 1, builder, forceStreamed, &KinetraClipBuilder::Curves::positions);
}

void AddRotationCurveToClipBuilder(const AnimationCurveTpl<Quaternionf>& curve, const KorvaStr& path, KinetraClipBuilder& builder, bool forceStreamed)
{
    AddTransformCurve(curve, path, 2, builder, forceStreamed, &KinetraClipBuilder::Curves::rotations);
}

void AddScaleCurveToClipBuilder(const AnimationCurveTpl<Vector3f>& curve, const KorvaStr& path, KinetraClipBuilder& builder, bool forceStreamed)
{
    AddTransformCurve(curve, path, 3, builder, forceStreamed, &KinetraClipBuilder::Curves::scales);
}

// The caller supplies the binding. PrepareClipBuilder finds generic bindings by skipping the
// Transform ones, so add generic curves after the Transform curves and before object references.
void AddGenericCurveToClipBuilder(const AnimationCurveTpl<float>& curve, const GenericBinding& binding, KinetraClipBuilder& builder, bool forceStreamed)
{
    const int kind = Classify(curve, forceStreamed);
    if (kind < 0)
        return;
    builder.curves[kind].generics.push_back(&curve);
    builder.curves[kind].bindings.push_back(binding);
}

void AddPPtrCurveToClipBuilder(const dynamic_array<PPtrKeyframe>& keys, const GenericBinding& binding, KinetraClipBuilder& builder)
{
    // A Transform has no object-reference properties.
    if (keys.empty() || binding.classID == kTransformClassID)
        return;
    // Object references cannot be interpolated, so these keys skip Classify and go straight to the
    // streamed set, even when there is just one. The address of the key array is kept, as with the
    // curves.
    builder.curves[kClipOptStreamed].pptrs.push_back(&keys);
    builder.curves[kClipOptStreamed].bindings.push_back(binding);
}

// Widens the range over the dense curves alone; streamed and constant curves have no say in it.
// Dense curves over 0.5 to 2 and 0 to 1.5 seconds give 0 to 2.
void ComputeDenseClipRange(KinetraClipBuilder& builder)
{
    KinetraClipBuilder::Curves& dense = builder.curves[kClipOptDense];
    for (const AnimationCurveTpl<Vector3f>* curve : dense.positions)
        IncludeInRange(curve, builder.startTime, builder.stopTime);
    for (const AnimationCurveTpl<Quaternionf>* curve : dense.rotations)
        IncludeInRange(curve, builder.startTime, builder.stopTime);
    for (const AnimationCurveTpl<Vector3f>* curve : dense.scales)
        IncludeInRange(curve, builder.startTime, builder.stopTime);
    for (const AnimationCurveTpl<float>* curve : dense.generics)
        IncludeInRange(curve, builder.startTime, builder.stopTime);
    // Every key is visited here, so their order does not matter.
    for (const dynamic_array<PPtrKeyframe>* keys : dense.pptrs)
        for (const PPtrKeyframe& key : *keys)
        {
            builder.startTime = std::min(builder.startTime, key.time);
            builder.stopTime = std::max(builder.stopTime, key.time);
        }
    // Without a dense key the ends are still infinite. Zero for both gives CreateDenseClip a
    // finite, empty range.
    if (!std::isfinite(builder.startTime))
        builder.startTime = 0.0f;
    if (!std::isfinite(builder.stopTime))
        builder.stopTime = 0.0f;
}

// Run this once the curves are added and before BuildMuscleClip, which relies on the range, the
// counts and the muscle indices set here. The result is false when there is nothing to build,
// unless forceBuild asks for an empty clip.
bool PrepareClipBuilder(KinetraClipBuilder& builder)
{
    ComputeDenseClipRange(builder);
    // Index of the current set's first float curve in a numbering that runs through the sets in
    // array order.
    uint32_t base = 0;
    builder.totalBindingCount = 0;
    builder.totalCurveCount = 0;
    for (KinetraClipBuilder::Curves& set : builder.curves)
    {
        uint32_t count = 0;
        uint32_t keys = 0;
        for (const AnimationCurveTpl<Vector3f>* curve : set.positions)
        {
            // Counts are in single floats: a position is three curves, a rotation four. Its keys
            // are multiplied likewise, so a position with 5 keys adds 15.
            count += 3;
            keys += 3 * (uint32_t)curve->GetKeyCount();
        }
        for (const AnimationCurveTpl<Quaternionf>* curve : set.rotations)
        {
            count += 4;
            keys += 4 * (uint32_t)curve->GetKeyCount();
        }
        for (const AnimationCurveTpl<Vector3f>* curve : set.scales)
        {
            count += 3;
            keys += 3 * (uint32_t)curve->GetKeyCount();
        }
        // The bindings of a set start with one per Transform curve, so generic curve j has its
        // binding at this offset plus j.
        const size_t transformBindings = set.positions.size() + set.rotations.size() + set.scales.size();
        for (size_t j = 0; j < set.generics.size(); ++j)
        {
            const GenericBinding& binding = set.bindings[transformBindings + j];
            // At this point count covers the Transform curves alone. With one position and one
            // rotation it is 7, so generic curve 1 gets the index base + 8. The attribute is
            // checked against the array's size before it is used as an index.
            if (IsMuscleBinding(binding) && binding.attribute < (uint32_t)kinetra::animation::kClipMuscleCurveCount)
                builder.muscleIndexArray[binding.attribute] = (int32_t)(base + count + j);
            keys += (uint32_t)set.generics[j]->GetKeyCount();
        }
        // Added after the loop, because the loop uses count as the place where the generic curves
        // start.
        count += (uint32_t)set.generics.size();
        for (const dynamic_array<PPtrKeyframe>* pptrKeys : set.pptrs)
        {
            count += 1;
            keys += (uint32_t)pptrKeys->size();
        }
        set.curveCount = count;
        set.keyCount = keys;
        base += count;
        // Bindings and curves are different totals: one position is a single binding but three
        // curves.
        builder.totalBindingCount += (uint32_t)set.bindings.size();
        builder.totalCurveCount += count;
    }
    return builder.totalCurveCount != 0 || builder.forceBuild;
}

// Turns a prepared builder into a clip allocated from the given allocator. It returns null when
// one of the checked creation steps fails; the binding lists have been replaced by then, so a
// caller should not use them after a null.
kinetra::animation::ClipMuscleConstant* BuildMuscleClip(const KinetraClipBuilder& builder, const AnimationClipSettings& settings, bool isHumanoid,
    AnimationClipBindingConstant& bindings, kinetra::memory::Allocator& allocator)
{
    bindings.genericBindings.clear_dealloc();
    bindings.pptrCurveMapping.clear_dealloc();
    bindings.genericBindings.reserve(builder.totalBindingCount);
    // The sets are walked in the same order as in PrepareClipBuilder, which keeps the bindings in
    // step with the curve numbering made there.
    for (const KinetraClipBuilder::Curves& set : builder.curves)
        for (const GenericBinding& binding : set.bindings)
            bindings.genericBindings.push_back(binding);

    const KinetraClipBuilder::Curves& streamed = builder.curves[kClipOptStreamed];
    const KinetraClipBuilder::Curves& dense = builder.curves[kClipOptDense];
    const KinetraClipBuilder::Curves& constant = builder.curves[kClipOptConstant];
    kinetra::animation::Clip* clip = kinetra::animation::CreateClipSimple(builder.totalCurveCount, allocator);
    if (clip == nullptr)
        return nullptr;
    // Both fixed-size parts are created before the streamed builder, so these early returns have
    // no builder to destroy.
    if (!kinetra::animation::CreateConstantClip(clip->m_ConstantClip, constant.curveCount, allocator)
        || !CreateDenseClip(clip->m_DenseClip, dense.curveCount, builder.startTime, builder.stopTime, builder.sampleRate, allocator))
        return nullptr;

    StreamedClipBuilder* streamedBuilder = CreateStreamedClipBuilder(streamed.curveCount, streamed.keyCount);
    // c is the index of the next float curve. Writing (c += 3) - 3 passes the old value and moves
    // on: two positions and a rotation get 0, 3 and 6, and the next curve gets 10.
    int32_t c = 0;
    for (const AnimationCurveTpl<Vector3f>* curve : streamed.positions)
        AddCurveToStreamedClip(*streamedBuilder, (c += 3) - 3, *curve);
    for (const AnimationCurveTpl<Quaternionf>* curve : streamed.rotations)
        AddCurveToStreamedClip(*streamedBuilder, (c += 4) - 4, *curve);
    for (const AnimationCurveTpl<Vector3f>* curve : streamed.scales)
        AddCurveToStreamedClip(*streamedBuilder, (c += 3) - 3, *curve);
    for (const AnimationCurveTpl<float>* curve : streamed.generics)
        AddCurveToStreamedClip(*streamedBuilder, c++, *curve);
    // Passes the bindings along for the object-reference mapping, which is why that mapping is
    // emptied at the top of the function.
    for (const dynamic_array<PPtrKeyframe>* keys : streamed.pptrs)
        AddMappedPPtrCurveToStreamedClip(*streamedBuilder, c++, bindings, *keys);

    // Indices start again at 0 because they are local to each part of the clip, unlike those in
    // muscleIndexArray, which run through all the sets.
    c = 0;
    for (const AnimationCurveTpl<Vector3f>* curve : dense.positions)
        AddCurveToDenseClip(clip->m_DenseClip, (c += 3) - 3, *curve);
    for (const AnimationCurveTpl<Quaternionf>* curve : dense.rotations)
        AddCurveToDenseClip(clip->m_DenseClip, (c += 4) - 4, *curve);
    for (const AnimationCurveTpl<Vector3f>* curve : dense.scales)
        AddCurveToDenseClip(clip->m_DenseClip, (c += 3) - 3, *curve);
    for (const AnimationCurveTpl<float>* curve : dense.generics)
        AddCurveToDenseClip(clip->m_DenseClip, c++, *curve);

    float* values = clip->m_ConstantClip.data.Get();
    c = 0;
    // Writes one float per coordinate and moves c along, so the one lambda serves vectors,
    // quaternions and plain floats. The order of the loops below must match the counting order in
    // PrepareClipBuilder.
    auto addConstant = [&](const auto& firstValue) {
        for (int k = 0; k < TToArray::CoordinateCount<std::decay_t<decltype(firstValue)> >(); ++k)
            values[c++] = TToArray::Index(firstValue, k);
    };
    // The first key can stand for the whole curve because Classify found the others equal to it.
    // It exists, since curves without keys were dropped when they were added.
    for (const AnimationCurveTpl<Vector3f>* curve : constant.positions)
        addConstant(curve->GetKey(0).value);
    for (const AnimationCurveTpl<Quaternionf>* curve : constant.rotations)
        addConstant(curve->GetKey(0).value);
    for (const AnimationCurveTpl<Vector3f>* curve : constant.scales)
        addConstant(curve->GetKey(0).value);
    for (const AnimationCurveTpl<float>* curve : constant.generics)
        addConstant(curve->GetKey(0).value);

    // Even a clip without streamed curves holds the closing frame.
    const bool streamWritten = CreateStreamClipConstant(*streamedBuilder, clip->m_StreamedClip, allocator);
    // Destroyed before the result is looked at, so the builder is released on success and on
    // failure alike.
    DestroyStreamedClipBuilder(streamedBuilder);
    if (!streamWritten)
        return nullptr;

    kinetra::animation::ClipMuscleConstant* muscleClip = kinetra::animation::CreateClipMuscleConstant(clip, allocator);
    if (muscleClip == nullptr)
        return nullptr;
    // The muscle indices are copied as they are, including -1 for muscles without a curve.
    std::copy(builder.muscleIndexArray, builder.muscleIndexArray + kinetra::animation::kClipMuscleCurveCount, muscleClip->m_IndexArray);
    // The settings go in first because the derived values are computed from the muscle clip
    // itself.
    CopySettings(settings, *muscleClip);
    InitDerivedValues(isHumanoid, *muscleClip);
    return muscleClip;
}

// Applies new settings to a clip that is already built. Curves and muscle indices stay as they
// are, but the derived values are computed again so that they do not go stale.
void PatchMuscleClipWithInfo(const AnimationClipSettings& settings, bool isHumanoid, kinetra::animation::ClipMuscleConstant& muscleClip)
{
    CopySettings(settings, muscleClip);
    InitDerivedValues(isHumanoid, muscleClip);
}

// The way back copies the fifteen settings alone; the derived values and the muscle indices have
// no place in them.
void CstToAnimationClipSettings(const kinetra::animation::ClipMuscleConstant& muscleClip, AnimationClipSettings& settings)
{
    CopySettings(muscleClip, settings);
}
