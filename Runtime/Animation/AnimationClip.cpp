// AnimationClip's queries, editing, change notices, event firing and life cycle. Every change of
// the curves drops the muscle clip (nothing in the player can rebuild one), tells the users and
// the clip's legacy states, and marks the range for recomputing.
#include "Runtime/Animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using namespace KorvaEngine::Animation;

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();
// An inverted range that no real curve can have. It marks the cache as empty, and it is also the
// neutral start for GetRange, since the first part taken in replaces both ends.
const std::pair<float, float> kRangeNotComputed(kInfinity, -kInfinity);

// One callback shared by all clips; it may be null, so each call tests it first.
AnimationClip::DidModifyClipCallback* gDidModifyClipCallback = nullptr;

// The three Transform curve kinds: the attribute names that select them, the components a
// script curve may address and the text of a refused partial removal.
struct TransformCurveKind
{
    // The name in stored data. GetCurve accepts only this one, while SetCurve takes the script
    // name as well.
    const char* storedName;
    const char* scriptName;
    // How many letters of "xyzw" are valid, so 'w' exists for rotations only.
    int componentCount;
    // The start of the message; EditTransformCurve adds the attribute and the stored name.
    const char* removalError;
};

const TransformCurveKind kRotationKind { "m_LocalRotation", "localRotation", 4, "Can't remove individual animation rotation curve " };
const TransformCurveKind kPositionKind { "m_LocalPosition", "localPosition", 3, "Can't remove individual position animation curve " };
const TransformCurveKind kScaleKind { "m_LocalScale", "localScale", 3, "Can't remove individual scale animation curve " };

// A text shorter than the prefix does not match. What follows the prefix is not looked at, so both
// "m_LocalPosition" and "m_LocalPosition.x" pass.
bool StartsWith(const KorvaStr& text, const char* prefix)
{
    return text.compare(0, strlen(prefix), prefix) == 0;
}

// 'x', 'y', 'z' (and 'w' for rotations) as component 0 to 3; -1 for anything else.
int ComponentOfAttribute(const KorvaStr& attribute, int componentCount)
{
    // Only the last character counts: "m_LocalPosition.y" gives 1, and "m_LocalPosition" ends in
    // 'n' and gives -1. Limiting the search to componentCount letters is what rejects 'w' for
    // positions and scales. The empty test protects back().
    const char* letters = "xyzw";
    const char* found = attribute.empty() ? nullptr : (const char*)memchr(letters, attribute.back(), (size_t)componentCount);
    return found != nullptr ? (int)(found - letters) : -1;
}

// Paths compare their lengths first, then their bytes.
template<class Records>
typename Records::iterator FindByPath(Records& records, const KorvaStr& path)
{
    // Gives the first record of the path, or end(). Comparing the sizes first also keeps memcmp
    // within both strings.
    return std::find_if(records.begin(), records.end(), [&](const typename Records::value_type& record) {
        return record.path.size() == path.size() && memcmp(record.path.data(), path.data(), path.size()) == 0;
    });
}

// Sets one component of the record of the path (made when missing) or removes the whole record.
// False when nothing changed.
template<class Records>
bool EditTransformCurve(Records& records, const TransformCurveKind& kind, const KorvaStr& path, const KorvaStr& attribute, const AnimationCurve* curve)
{
    // A null curve asks for removal. The three components share one curve record, so only the
    // plain name of the property can remove it; "m_LocalPosition.x" is refused with an error and
    // the clip stays as it was.
    if (curve == nullptr)
    {
        if (attribute != kind.storedName && attribute != kind.scriptName)
        {
            ErrorString(std::string(kind.removalError) + attribute.c_str() + " you must remove the entire animation curve with " + kind.storedName + ".");
            return false;
        }
        typename Records::iterator found = FindByPath(records, path);
        if (found == records.end())
            return false;
        records.erase(found);
        return true;
    }
    typename Records::iterator found = FindByPath(records, path);
    if (found == records.end())
    {
        // Growing the vector invalidates its iterators, so the one for the new record is fetched
        // again from the end.
        records.emplace_back();
        records.back().path = path;
        found = records.end() - 1;
    }
    // For "m_LocalRotation.w" this is 3, and only that component of the record's keys comes from
    // the given curve.
    const int component = ComponentOfAttribute(attribute, kind.componentCount);
    if (component < 0)
        ErrorString(std::string("Can't assign curve because ") + attribute.c_str() + " is not a valid Transform property.");
    else
        CombineCurve(*curve, component, found->curve);
    return true;
}

// Splits the record's curve into component curves, the chosen one into the caller's output.
template<class Records, class Expand>
bool GetTransformComponentCurve(Records& records, int componentCount, const KorvaStr& path, const KorvaStr& attribute, AnimationCurve* outCurve,
    Expand expand)
{
    // Both failures leave the caller's curve alone: a path without a record returns false
    // silently, an invalid component with an error.
    typename Records::iterator found = FindByPath(records, path);
    if (found == records.end())
        return false;
    const int component = ComponentOfAttribute(attribute, componentCount);
    if (component < 0)
    {
        ErrorString(std::string("Can't get curve because ") + attribute.c_str() + " is not a valid Transform property.");
        return false;
    }
    // The expander splits a whole curve at once, so the components nobody asked for need somewhere
    // to go; these curves die on return. For "m_LocalPosition.y" the caller's curve takes the
    // place of output 1.
    AnimationCurve scratch[4];
    AnimationCurve* outputs[4] = { &scratch[0], &scratch[1], &scratch[2], &scratch[3] };
    outputs[component] = outCurve;
    expand(found->curve, outputs);
    return true;
}
}

AnimationClip::AnimationClip(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ClipAllocator(4096)
{
}

AnimationClip::~AnimationClip()
{
    // Null in place of the clip tells the callback that the clip is going away. This has to come
    // before m_PlayingStates is cleared below, as the callback still needs the list of states.
    if (gDidModifyClipCallback != nullptr)
        gDidModifyClipCallback(nullptr, m_PlayingStates);
    // Cleared before the users are notified, so that one asking for GetRuntimeAsset() during the
    // notice gets null. The pointer is not deleted; as in CleanupKinetraData, releasing
    // m_ClipAllocator follows.
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    NotifyObjectUsers(kDidModifyMotion);
    m_ClipBindingConstant.genericBindings.clear_dealloc();
    m_ClipBindingConstant.pptrCurveMapping.clear_dealloc();
    // Swapping with an empty temporary gives the storage back at once, where clear() could keep
    // the capacity.
    Events().swap(m_Events);
    PPtrCurves().swap(m_PPtrCurves);
    FloatCurves().swap(m_FloatCurves);
    Vector3Curves().swap(m_ScaleCurves);
    Vector3Curves().swap(m_PositionCurves);
    QuaternionCurves().swap(m_RotationCurves);
    m_PlayingStates.clear();
    m_ClipAllocator.Release();
}

void AnimationClip::InitializeClass()
{
    // Pairs two names of one field, so that data stored under one name can be read under the
    // other.
    RegisterAllowNameConversion("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterAllowNameConversion("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

void AnimationClip::CleanupClass()
{
}

namespace
{
// Drops, in place and in order, the records that keeps(record, storedIndex) rejects; keeps logs
// each one it rejects.
template<class Records, class Keeps>
void DropRejectedRecords(Records& records, Keeps keeps)
{
    // Compacts with two indices: kept is the next free place and never passes i. If B of A, B, C
    // is rejected, C moves to place 1 and the final resize leaves two records.
    size_t kept = 0;
    for (size_t i = 0; i < records.size(); ++i)
    {
        // keeps gets the index in the stored order and not the place after earlier drops, so a log
        // line names the record as it stands in the data.
        if (!keeps(records[i], i))
            continue;
        // While nothing has been dropped, both indices are equal, and the record must not be moved
        // onto itself.
        if (kept != i)
            records[kept] = std::move(records[i]);
        ++kept;
    }
    records.resize(kept);
}

// A curve with a key that is not finite would give its property NaN: it leaves the clip, which
// animates the rest. Records are named by their stored index.
template<class Records, class KeyThatIsNotFinite>
void DropNonFiniteCurves(const AnimationClip& clip, Records& records, const char* field, const char* keys, KeyThatIsNotFinite keyThatIsNotFinite)
{
    DropRejectedRecords(records, [&](const auto& record, size_t i) {
        // The index of the first offending key, or a negative number when all keys are finite. The
        // log then names it in the form "m_FloatCurves[3].curve.m_Curve[1]".
        const int key = keyThatIsNotFinite(record);
        if (key < 0)
            return true;
        LogStoredFieldError(clip, Format("%s[%d].%s[%d]", field, (int)i, keys, key).c_str(), "is not finite", "the curve is dropped");
        return false;
    });
}
}

void AnimationClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Only data read from disk is checked, and this happens before ClipWasModified below tells
    // users and states about the clip, so they meet the filtered curves.
    if ((mode & kAwakeLoadedFromDisk) != 0)
    {
        const auto curveKey = [](const auto& record) { return record.curve.FindKeyThatIsNotFinite(); };
        DropNonFiniteCurves(*this, m_RotationCurves, "m_RotationCurves", "curve.m_Curve", curveKey);
        DropNonFiniteCurves(*this, m_PositionCurves, "m_PositionCurves", "curve.m_Curve", curveKey);
        DropNonFiniteCurves(*this, m_ScaleCurves, "m_ScaleCurves", "curve.m_Curve", curveKey);
        DropNonFiniteCurves(*this, m_FloatCurves, "m_FloatCurves", "curve.m_Curve", curveKey);
        // These keys hold object references, so the time is the only number that can fail to be
        // finite.
        DropNonFiniteCurves(*this, m_PPtrCurves, "m_PPtrCurves", "curve", [](const PPtrCurve& record) {
            for (size_t key = 0; key < record.curve.size(); ++key)
                if (!std::isfinite(record.curve[key].time))
                    return (int)key;
            return -1;
        });
        // An event at no time would never fire, or break the order the events fire in.
        DropRejectedRecords(m_Events, [this](const auto& event, size_t i) {
            if (std::isfinite(event.time))
                return true;
            LogStoredFieldError(*this, Format("m_Events[%d].time", (int)i).c_str(), Format("is %g, not a finite number", event.time), "the event is dropped");
            return false;
        });
        // GetRange divides by the sample rate to get the length of a frame, so a value that is not
        // finite would spoil the range.
        CheckStoredFinite(*this, "m_SampleRate", m_SampleRate, 60.0f);
    }
    Super::AwakeFromLoad(mode);
    // A muscle clip just read stays.
    ClipWasModified(false);
}

void AnimationClip::CheckConsistency()
{
    Super::CheckConsistency();
    // A type outside the known ones turns the clip into a legacy clip without muscle data.
    // CleanupKinetraData is called directly, so no notice goes out from here.
    if (m_AnimationType < kAnimationTypeLegacy || m_AnimationType > kAnimationTypeHumanoid)
    {
        CleanupKinetraData();
        m_AnimationType = kAnimationTypeLegacy;
    }
}

bool AnimationClip::IsAnimatorMotion() const
{
    return m_AnimationType == kAnimationTypeGeneric || m_AnimationType == kAnimationTypeHumanoid;
}

// Computes the range on first use after a change and caches it until ClipWasModified resets it. An
// object-reference curve with its last key at 2 and a sample rate of 50 ends at 2.02.
std::pair<float, float> AnimationClip::GetRange()
{
    if (m_TimeRange != kRangeNotComputed)
        return m_TimeRange;
    std::pair<float, float> range = kRangeNotComputed;
    // Widens the range to cover the part: after (0, 1), taking in (0.5, 2) gives (0, 2).
    auto include = [&range](const std::pair<float, float>& part) {
        range.first = std::min(range.first, part.first);
        range.second = std::max(range.second, part.second);
    };
    for (const QuaternionCurve& record : m_RotationCurves)
        include(record.curve.GetRange());
    for (const Vector3Curve& record : m_PositionCurves)
        include(record.curve.GetRange());
    for (const Vector3Curve& record : m_ScaleCurves)
        include(record.curve.GetRange());
    for (const FloatCurve& record : m_FloatCurves)
        include(record.curve.GetRange());
    // The last key of an object-reference curve holds for one frame.
    for (const PPtrCurve& record : m_PPtrCurves)
        if (!record.curve.empty())
            include(std::make_pair(record.curve.front().time, record.curve.back().time + 1.0f / m_SampleRate));
    // Looking at the two ends is enough only because the events are kept in order of time;
    // AddRuntimeEvent inserts with that in mind.
    if (!m_Events.empty())
        include(std::make_pair(m_Events.front().time, m_Events.back().time));
    // With nothing to include, the infinities must not reach a caller, so an empty clip counts as
    // running from 0 to 1.
    if (range == kRangeNotComputed)
        range = std::make_pair(0.0f, 1.0f);
    m_TimeRange = range;
    return range;
}

kinetra::animation::ClipMuscleConstant* AnimationClip::GetRuntimeAsset() const
{
    // The size decides: a pointer with size 0 counts as no muscle clip.
    return m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

AnimationClip::FloatCurves::iterator AnimationClip::FindFloatCurve(const KorvaStr& path, int classID, PPtr<MonoScript> script, const KorvaStr& attribute)
{
    // All four parts of the key must agree, so equal paths and attributes on different classes or
    // scripts stay separate curves. Scripts are compared by instance ID, without going through the
    // object. Gives end() when nothing matches.
    return std::find_if(m_FloatCurves.begin(), m_FloatCurves.end(), [&](const FloatCurve& record) {
        return record.classID == classID && record.path == path && record.attribute == attribute && record.script.GetInstanceID() == script.GetInstanceID();
    });
}

bool AnimationClip::GetCurve(const KorvaStr& path, int classID, PPtr<MonoScript> script, const KorvaStr& attribute, AnimationCurve* outCurve)
{
    // Only the stored names select a Transform curve here; "localPosition" and the like are
    // looked for among the float curves.
    if (classID == kTransformClassID && StartsWith(attribute, kRotationKind.storedName))
        return GetTransformComponentCurve(m_RotationCurves, 4, path, attribute, outCurve, &ExpandQuaternionCurve);
    // The attribute prefix picks the list, and its last letter later picks the component;
    // positions and scales share the three-component expander.
    if (classID == kTransformClassID && (StartsWith(attribute, kPositionKind.storedName) || StartsWith(attribute, kScaleKind.storedName)))
        return GetTransformComponentCurve(StartsWith(attribute, kPositionKind.storedName) ? m_PositionCurves : m_ScaleCurves, 3, path, attribute, outCurve,
            &ExpandVector3Curve);
    FloatCurves::iterator found = FindFloatCurve(path, classID, script, attribute);
    // outCurve is written only on success, so a caller must test the result before using it.
    if (found == m_FloatCurves.end())
        return false;
    *outCurve = found->curve;
    return true;
}

void AnimationClip::GetStats(AnimationClipStats& stats) const
{
    // Every count has to start at 0, since the loop only increments and a clip without a muscle
    // clip returns before it.
    memset(&stats, 0, sizeof(stats));
    stats.size = (int32_t)m_MuscleClipSize;
    if (GetRuntimeAsset() == nullptr)
        return;
    for (const GenericBinding& binding : m_ClipBindingConstant.genericBindings)
    {
        ++stats.totalCurves;
        // For a Transform, attributes 1, 2 and 3 are position, rotation and scale. Any other
        // Transform attribute adds to the total alone, so the separate counts can sum to less than
        // totalCurves.
        if (binding.classID == kTransformClassID)
        {
            if (binding.attribute == 1)
                ++stats.positionCurves;
            else if (binding.attribute == 2)
                ++stats.rotationCurves;
            else if (binding.attribute == 3)
                ++stats.scaleCurves;
        }
        else if (binding.isPPtrCurve)
            ++stats.pptrCurves;
        else if (IsMuscleBinding(binding))
            ++stats.muscleCurves;
        else
            ++stats.genericCurves;
    }
}

// Sets, replaces or, with a null curve, removes one curve. The last parameter is not used.
// Transform properties go to their own lists, where a call changes one component; everything else
// is a float curve addressed by path, class, script and attribute.
void AnimationClip::SetCurve(const KorvaStr& path, int classID, PPtr<MonoScript> script, const KorvaStr& attribute, const AnimationCurve* curve, bool)
{
    ObjectAllocationRootScope root(this);
    if (classID == kTransformClassID)
    {
        // A Transform attribute that matches none of the three kinds clears transformCurve and
        // carries on to the float curves below.
        bool changed = true;
        bool transformCurve = true;
        if (StartsWith(attribute, kRotationKind.storedName) || StartsWith(attribute, kRotationKind.scriptName))
            changed = EditTransformCurve(m_RotationCurves, kRotationKind, path, attribute, curve);
        else if (StartsWith(attribute, kPositionKind.storedName) || StartsWith(attribute, kPositionKind.scriptName))
            changed = EditTransformCurve(m_PositionCurves, kPositionKind, path, attribute, curve);
        else if (StartsWith(attribute, kScaleKind.storedName) || StartsWith(attribute, kScaleKind.scriptName))
            changed = EditTransformCurve(m_ScaleCurves, kScaleKind, path, attribute, curve);
        else
            transformCurve = false;
        if (transformCurve)
        {
            // A refused or pointless removal must not reach ClipWasModified, which would throw
            // away a muscle clip that cannot be rebuilt.
            if (changed)
                ClipWasModified(true);
            return;
        }
    }
    else if (classID == -1)
    {
        ErrorString("Can't assign curve because the type does not inherit from Component.");
        return;
    }

    FloatCurves::iterator found = FindFloatCurve(path, classID, script, attribute);
    if (curve == nullptr)
    {
        // Removing a curve that is not there changes nothing, so the muscle clip survives and
        // nobody is notified.
        if (found == m_FloatCurves.end())
            return;
        m_FloatCurves.erase(found);
        ClipWasModified(true);
        return;
    }
    // Appending may move the storage, so from here on only the reference is used and not the
    // iterator found.
    FloatCurve& record = found != m_FloatCurves.end() ? *found : AppendFloatCurve(path, classID, script, attribute);
    // The whole curve is replaced, while for a Transform property the new keys are combined into
    // the record's other components.
    record.curve = *curve;
    ClipWasModified(true);
}

// Empties all five curve lists and announces it once at the end. The events stay, so they alone
// determine the next range.
void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    m_PPtrCurves.clear();
    ClipWasModified(true);
}

// Appends without looking for a record with the same key, and without ClipWasModified: the cached
// range and the muscle clip stay until a later call resets them. SetCurve is the way to replace a
// curve and announce it.
void AnimationClip::AddFloatCurve(const AnimationCurve& curve, const KorvaStr& path, int classID, const KorvaStr& attribute)
{
    ObjectAllocationRootScope root(this);
    AppendFloatCurve(path, classID, PPtr<MonoScript>(), attribute).curve = curve;
}

// The reference points into the vector and holds only until the next record is added or removed,
// so callers fill in the curve at once.
AnimationClip::FloatCurve& AnimationClip::AppendFloatCurve(const KorvaStr& path, int classID, PPtr<MonoScript> script, const KorvaStr& attribute)
{
    m_FloatCurves.emplace_back();
    FloatCurve& record = m_FloatCurves.back();
    record.path = path;
    record.attribute = attribute;
    record.classID = classID;
    record.script = script;
    return record;
}

void AnimationClip::AddPositionCurve(const AnimationCurveTpl<Vector3f>& curve, const KorvaStr& path)
{
    ObjectAllocationRootScope root(this);
    // The final 0 marks the record's key hash as not computed; CurveRecordHash fills it in on
    // first use.
    m_PositionCurves.push_back(Vector3Curve { path, curve, 0 });
}

void AnimationClip::AddRotationCurve(const AnimationCurveTpl<Quaternionf>& curve, const KorvaStr& path)
{
    ObjectAllocationRootScope root(this);
    m_RotationCurves.push_back(QuaternionCurve { path, curve, 0 });
}

void AnimationClip::AddScaleCurve(const AnimationCurveTpl<Vector3f>& curve, const KorvaStr& path)
{
    ObjectAllocationRootScope root(this);
    m_ScaleCurves.push_back(Vector3Curve { path, curve, 0 });
}

void AnimationClip::AddRuntimeEvent(const AnimationEvent& event)
{
    ObjectAllocationRootScope root(this);
    // lower_bound keeps the events sorted, which GetRange and the firing order rely on. An event
    // at a time already taken goes before the existing ones: with events at 0, 1 and 2, a new one
    // at 1 lands at index 1.
    Events::iterator at = std::lower_bound(m_Events.begin(), m_Events.end(), event.time, [](const AnimationEvent& existing, float time) { return existing.time < time; });
    m_Events.insert(at, event);
    // No curve changed: a clip made for the Animator keeps its muscle clip.
    ClipWasModified(false);
}

void AnimationClip::EnsureQuaternionContinuity()
{
    // Changes the rotation keys in place and then tells the legacy states only. As ClipWasModified
    // is not called, the muscle clip and the cached range stay, and object users get no notice.
    for (QuaternionCurve& record : m_RotationCurves)
        EnsureQuaternionContinuityAndRecalculateSlope(record.curve);
    if (gDidModifyClipCallback != nullptr)
        gDidModifyClipCallback(this, m_PlayingStates);
}

void AnimationClip::ClipWasModified(bool cleanupKinetraData)
{
    // The muscle clip goes before the notice, so that a user reacting to it no longer finds the
    // old one. Callers pass true when curves changed and false when the muscle clip still holds,
    // as after loading or adding an event.
    if (cleanupKinetraData)
        CleanupKinetraData();
    NotifyObjectUsers(kDidModifyMotion);
    // Only marks the range; the work waits for the next GetRange, so a run of edits does not scan
    // the curves each time.
    m_TimeRange = kRangeNotComputed;
    if (gDidModifyClipCallback != nullptr)
        gDidModifyClipCallback(this, m_PlayingStates);
}

void AnimationClip::CleanupKinetraData()
{
    // The pointer is cleared before the allocator is released, so it never refers to released
    // memory. The bindings go too, since they describe the curves of the muscle clip. Sends no
    // notice; that is left to the caller.
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_ClipAllocator.Release();
    m_ClipBindingConstant.genericBindings.clear_dealloc();
    m_ClipBindingConstant.pptrCurveMapping.clear_dealloc();
}

void AnimationClip::CompressCurves(CompressedCurves& compressed)
{
    // Each compressed record has the index of its rotation curve, and DecompressCurves relies on
    // the same pairing.
    compressed.resize(m_RotationCurves.size());
    bool loggedNegativeTime = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const AnimationCurveTpl<Quaternionf>& curve = m_RotationCurves[i].curve;
        // Looks at the first key only, as the keys are ordered by time. The small tolerance lets
        // rounding errors pass: -0.000001 is accepted, -0.5 is logged. The message appears once
        // per call however many curves are affected, and each curve is still compressed.
        if (!loggedNegativeTime && curve.GetKeyCount() > 0 && curve.GetKey(0).time < -0.00001f)
        {
            LogStringObject(Format("Animation Clip %s contains negative time keys. This may cause your animation to look wrong, as negative time keys "
                "are not supported in compressed animation clips!", GetName()), this);
            loggedNegativeTime = true;
        }
        compressed[i].CompressQuatCurve(m_RotationCurves[i]);
    }
}

void AnimationClip::DecompressCurves(const CompressedCurves& compressed)
{
    ObjectAllocationRootScope root(this);
    // The rotation list takes exactly the compressed count, so curves beyond it from an earlier
    // read disappear.
    m_RotationCurves.resize(compressed.size());
    // A refused record leaves its curve empty rather than with keys of an earlier read, and
    // costs only that curve.
    for (size_t i = 0; i < compressed.size(); ++i)
    {
        m_RotationCurves[i] = QuaternionCurve();
        compressed[i].DecompressQuatCurve(m_RotationCurves[i]);
    }
}

void AnimationClip::SetDidModifyClipCallback(DidModifyClipCallback* callback)
{
    // Replaces the callback for all clips; null turns the notices off.
    gDidModifyClipCallback = callback;
}

// Fires the events passed since the previous step. Playing forward, the window excludes lastTime
// and includes currentTime, so an event on the border of two steps fires once: from 0.2 to 0.5,
// one at 0.2 stays silent and one at 0.5 fires. A current time before the last one is taken as a
// loop that started over.
void AnimationClip::FireAnimationEvents(float lastTime, float currentTime, Korva::Component& source)
{
    if (lastTime == currentTime)
        return;
    // Counted once: events that an event function adds are not visited now, and each event is
    // looked up again by index since adding one may move the storage.
    const size_t count = m_Events.size();
    // Also protects the look at m_Events[0] below.
    if (count == 0)
        return;
    if (currentTime > lastTime)
    {
        // The window (last, current] misses an event at 0 when playback starts at 0.
        size_t first = 0;
        if (lastTime == 0.0f && m_Events[0].time == 0.0f)
        {
            FireEvent(m_Events[0], nullptr, source);
            first = 1;
        }
        // count keeps out events added while firing, and the test against size() covers an event
        // function that makes the list shorter.
        for (size_t i = first; i < count && i < m_Events.size(); ++i)
            if (lastTime < m_Events[i].time && m_Events[i].time <= currentTime)
                FireEvent(m_Events[i], nullptr, source);
        return;
    }
    // Wrapped: the rest of the loop, then its start up to and including the current time, so
    // that an event exactly at it fires here (the next window begins after it).
    for (size_t i = 0; i < count && i < m_Events.size(); ++i)
        if (m_Events[i].time > lastTime)
            FireEvent(m_Events[i], nullptr, source);
    // Stepping from 0.9 to 0.1 in a clip of length 1, the loop above fires what lies after 0.9 and
    // this one what lies from the start up to 0.1. No event meets both conditions, because
    // currentTime is below lastTime here.
    for (size_t i = 0; i < count && i < m_Events.size(); ++i)
        if (m_Events[i].time <= currentTime)
            FireEvent(m_Events[i], nullptr, source);
}

IMPLEMENT_CLASS(AnimationClip)

IMPLEMENT_REGISTER_CLASS(AnimationClip, &AnimationClip::InitializeClass, nullptr, &AnimationClip::CleanupClass)
