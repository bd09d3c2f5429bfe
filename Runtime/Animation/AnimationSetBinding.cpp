// Building a controller's binding set: the union of its clips' bindings with constant detection,
// the slots per value kind, the clips' curve maps, and the value constant, layer masks,
// parameter map and gravity weight of the Kinetra animation set.
#include "Runtime/Animation/AnimationSetBinding.h"

#include <cstring>
#include <map>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/clipmuscle.h"
#include "Runtime/kinetra/animation/curvedata.h"
#include "Runtime/kinetra/generic/stringtable.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/memory/allocator.h"
#include "Runtime/kinetra/memory/blobarray.h"
#include "Runtime/kinetra/skeleton/skeleton.h"

namespace KorvaEngine
{
namespace Animation
{
namespace
{
using kinetra::animation::AnimationSetClip;
using kinetra::animation::ClipMuscleConstant;

// Turns a controller and its clip list into one binding set that all participating clips share.
// Bindings from every clip are merged in an ordered map, which also records whether a Transform
// value is the same constant wherever it appears. Slots are then numbered per value kind with
// varying bindings first, and each clip gets maps from slot to its own curve number. These steps
// depend on each other: all clips must be collected before numbering starts, and numbering must be
// finished before maps are sized and filled. The value constant, layer masks and parameter map are
// built last from the same ordered lists, and the result is released through
// DestroyAnimationSetBindings.
enum ConstantState
{
    kNotSeen = 0,
    kConstant = 2,
    // Final once set: CollectBindings never turns a varying binding back into a constant one, so a
    // single clip decides for the whole set.
    kVarying = 3
};

// A muscle binding, or a Transform binding of no channel: covers its curves, takes no slot.
const int32_t kNoSlotValueType = 10;
// Per-clip temporaries below 2000 bytes live on the stack.
const uint32_t kStackClipCount = 2000 / 16 - 1;
// Clip maps hold int16 curve numbers.
const uint32_t kMaxClipCurves = 32767;

// What the set knows about one distinct binding. CollectBindings fills the constant state and
// values, and the numbering loop in CreateAnimationSetBindings fills the type, index and curve
// count.
struct BoundIndex
{
    int32_t valueType = kNoSlotValueType;
    int32_t index = -1;
    int32_t curveCount = -1;
    int32_t constantState = kNotSeen;
    // Room for the widest value, a quaternion; positions and scales use the first three floats.
    float constantValue[4] = { 0, 0, 0, 0 };
};

// The key order decides the slot order, so a change to operator< renumbers slots.
typedef std::map<GenericBinding, BoundIndex, std::less<GenericBinding>, stl_allocator<std::pair<const GenericBinding, BoundIndex>, kMemTempAllocId> >
    BindingMap;
// Points into the map's nodes, which std::map does not move on insertion. The map must outlive the
// entries.
typedef std::pair<const GenericBinding*, BoundIndex*> BindingEntry;

// A clip that takes part: its slot record and its bindings.
struct RememberedClip
{
    AnimationSetClip* record;
    const AnimationClip* clip;
};
// With 16 byte entries the count is 2000 / 16 - 1 = 124, which takes 1984 bytes. A larger
// RememberedClip stops the build here instead of growing the stack frame.
static_assert(sizeof(RememberedClip) * kStackClipCount < 2000, "the stack's share of the temporaries stays below 2000 bytes");

// Only attributes 1 to 3 of a Transform get a slot. Any other attribute still covers a curve in
// its clip but stays out of the transform list.
bool IsTransformChannel(const GenericBinding& binding)
{
    return binding.classID == kTransformClassID && binding.attribute >= 1 && binding.attribute <= 3;
}

// The number of consecutive curves a binding covers in its clip. Walks over a clip's bindings add
// these up to find where each one starts, so a wrong count shifts every later binding.
int CurveCount(const GenericBinding& binding)
{
    return binding.classID == kTransformClassID ? GetCurveCountForBindingType(binding.attribute) : 1;
}

int32_t ClipCurveCount(const ClipMuscleConstant& muscleClip)
{
    return (int32_t)kinetra::animation::GetClipCurveCount(muscleClip);
}

// The muscle clip of slot k's clip when it can take part; null otherwise.
const ClipMuscleConstant* UsableMuscleClip(const AnimationClip* clip)
{
    // An empty slot and a clip without a runtime asset are both skipped silently; only a clip with
    // too many curves is reported.
    const ClipMuscleConstant* muscleClip = clip != nullptr ? clip->GetRuntimeAsset() : nullptr;
    if (muscleClip == nullptr)
        return nullptr;
    const uint32_t curves = (uint32_t)ClipCurveCount(*muscleClip);
    // A clip of 32767 curves has 32766 as its highest curve number, which fits an int16. The check
    // runs per slot, so a clip used in two slots is reported twice.
    if (curves > kMaxClipCurves)
    {
        ErrorStringObject(Format("The animation clip '%s' has %u curves, more than the %u a controller can address; it is left out.", clip->GetName(),
                              curves, kMaxClipCurves),
            clip);
        return nullptr;
    }
    return muscleClip;
}

void CollectBindings(const AnimationClip& clip, BindingMap& bindings)
{
    // A muscle clip without curves holds no constants.
    const kinetra::animation::Clip* curves = clip.GetRuntimeAsset()->m_Clip.Get();
    // Curve numbers run through the streamed curves, then the dense ones, then the constants. With
    // 5 varying curves, a position starting at curve 5 is read from constants 0 to 2.
    const uint32_t varyingCurves = curves != nullptr ? curves->m_StreamedClip.curveCount + curves->m_DenseClip.m_CurveCount : 0;
    const uint32_t constantCount = curves != nullptr ? curves->m_ConstantClip.dataSize : 0;
    const float* constants = curves != nullptr ? curves->m_ConstantClip.data.Get() : nullptr;
    uint32_t c = 0;
    for (const GenericBinding& binding : clip.GetBindingConstant().genericBindings)
    {
        const uint32_t k = (uint32_t)CurveCount(binding);
        // Creates the entry on first sight; later clips with an equal binding reach the same one,
        // which is how the union forms.
        BoundIndex& bound = bindings[binding];
        // A Transform value is constant only while it lies wholly inside the clip's constants.
        if (c < varyingCurves || binding.classID != kTransformClassID || c - varyingCurves + k > constantCount)
            bound.constantState = kVarying;
        else
        {
            // The subtraction cannot wrap, because c has reached varyingCurves in this branch. The
            // pointer is not null either: without constants the range test above fails for every
            // binding.
            const float* values = constants + (c - varyingCurves);
            // The first clip's value becomes the reference and later ones are compared with it
            // byte by byte. Two clips holding (0, 1, 0) keep the binding constant, a third with
            // (0, 2, 0) makes it varying. Clips that lack the binding have no say.
            if (bound.constantState == kNotSeen)
            {
                bound.constantState = kConstant;
                memcpy(bound.constantValue, values, k * sizeof(float));
            }
            else if (bound.constantState == kConstant && memcmp(bound.constantValue, values, k * sizeof(float)) != 0)
                bound.constantState = kVarying;
        }
        // Advances for muscle bindings too, since they take up curves even though they get no
        // slot.
        c += k;
    }
}

// Moves a temporary list into the allocator's memory, so the result outlives the function. The
// copy is bytewise and needs a T without owned resources; it returns null when the allocation
// fails.
template<class T>
T* CopyList(const dynamic_array<T>& list, kinetra::memory::Allocator& allocator)
{
    T* copy = nullptr;
    if (kinetra::memory::AllocateArray((uint32_t)list.size(), 4, copy, allocator) && copy != nullptr)
        memcpy(copy, list.data(), list.size() * sizeof(T));
    return copy;
}

// An entry of -1 means the clip has no curve for that slot. Null is returned when the allocation
// fails.
int16_t* MakeClipMap(uint32_t count, kinetra::memory::Allocator& allocator)
{
    int16_t* map = nullptr;
    if (kinetra::memory::AllocateArray(count, alignof(int16_t), map, allocator) && map != nullptr)
        for (uint32_t i = 0; i < count; ++i)
            map[i] = -1;
    return map;
}

// While slots are handed out, each field is the next free index of its kind; afterwards it is the
// length of that kind's map in every clip.
struct SlotCounts
{
    uint32_t positions = 0;
    uint32_t rotations = 0;
    uint32_t scales = 0;
    uint32_t floats = 0;
    uint32_t pptrs = 0;
};

// Walks the clip's bindings in the order CollectBindings used and writes the first curve of each
// one into the map of its kind. Slot numbers and counts must be final by then.
void FillClipMaps(const RememberedClip& remembered, const BindingMap& bindings, const SlotCounts& counts, kinetra::memory::Allocator& allocator)
{
    int16_t* positions = MakeClipMap(counts.positions, allocator);
    int16_t* rotations = MakeClipMap(counts.rotations, allocator);
    int16_t* scales = MakeClipMap(counts.scales, allocator);
    int16_t* floats = MakeClipMap(counts.floats, allocator);
    int16_t* pptrs = MakeClipMap(counts.pptrs, allocator);
    const ClipMuscleConstant& muscleClip = *remembered.clip->GetRuntimeAsset();
    const int32_t curveCount = ClipCurveCount(muscleClip);
    // The first curve of the current binding; it grows by the binding's curve count whether or not
    // a map entry is written.
    int32_t r = 0;
    // One past the last curve the clip still has to evaluate. Constants at the end stay outside
    // it.
    int32_t e = 0;
    for (const GenericBinding& binding : remembered.clip->GetBindingConstant().genericBindings)
    {
        // The lookup succeeds because CollectBindings has entered the bindings of every remembered
        // clip.
        const BoundIndex& bound = bindings.find(binding)->second;
        int16_t* map = nullptr;
        switch (bound.valueType)
        {
        case kinetra::kFloatType: map = floats; break;
        case kinetra::kIntType: map = pptrs; break;
        case kinetra::kPositionType: map = positions; break;
        case kinetra::kQuaternionType: map = rotations; break;
        case kinetra::kScaleType: map = scales; break;
        default: break;
        }
        // Bindings that claim curves past the clip's end read nothing.
        if (map != nullptr && r + bound.curveCount <= curveCount)
            map[bound.index] = (int16_t)r;
        // The constant state tested next is that of the set, not of this clip. A varying position
        // followed by a constant rotation ends with r = 7 and e = 3; if another clip varies the
        // rotation, e becomes 7.
        r += bound.curveCount;
        if (bound.constantState == kVarying)
            e = r;
    }
    // These entries are curve numbers as well: 20 raises the end to 21, while -1 raises nothing.
    for (int32_t entry : muscleClip.m_IndexArray)
        if (entry + 1 > e)
            e = entry + 1;
    // Keeps the end within the clip when bindings or index entries claim more curves than it has.
    if (e > curveCount)
        e = curveCount;

    AnimationSetClip& record = *remembered.record;
    record.m_CurveCount = e;
    record.m_Bindings.m_PositionIndex = positions;
    record.m_Bindings.m_QuaternionIndex = rotations;
    record.m_Bindings.m_ScaleIndex = scales;
    record.m_Bindings.m_FloatIndex = floats;
    record.m_Bindings.m_IntIndex = pptrs;
}

// Picks the flag array for a value type. The caller skips types that yield null.
bool* MaskFlags(kinetra::ValueArrayMask& mask, uint32_t type)
{
    switch (type)
    {
    case kinetra::kFloatType: return mask.m_FloatValues.Get();
    case kinetra::kIntType: return mask.m_IntValues.Get();
    case kinetra::kPositionType: return mask.m_PositionValues.Get();
    case kinetra::kQuaternionType: return mask.m_QuaternionValues.Get();
    case kinetra::kScaleType: return mask.m_ScaleValues.Get();
    default: return nullptr;
    }
}

// Without a mask, or with an empty one, everything passes, and floats pass under any mask.
bool SkeletonMaskPasses(const kinetra::skeleton::SkeletonMask* mask, const kinetra::ValueConstant& value)
{
    if (mask == nullptr || mask->m_Count == 0 || value.m_Type == kinetra::kFloatType)
        return true;
    // An entry with weight 0 blocks its path just as a missing entry does.
    for (uint32_t i = 0; i < mask->m_Count; ++i)
        if (mask->m_Data[i].m_Weight > 0.0f && mask->m_Data[i].m_PathHash == value.m_ID)
            return true;
    return false;
}
}

bool operator<(const GenericBinding& lhs, const GenericBinding& rhs)
{
    // Two Transform bindings are told apart by attribute and path alone, so other differences
    // still share one slot. Attribute first puts all positions before rotations and those before
    // scales.
    if (lhs.classID == kTransformClassID && rhs.classID == kTransformClassID)
    {
        if (lhs.attribute != rhs.attribute)
            return lhs.attribute < rhs.attribute;
        return lhs.path < rhs.path;
    }
    // Transform bindings come before every other class.
    const int32_t lhsClass = lhs.classID == kTransformClassID ? -1 : (int32_t)lhs.classID;
    const int32_t rhsClass = rhs.classID == kTransformClassID ? -1 : (int32_t)rhs.classID;
    if (lhsClass != rhsClass)
        return lhsClass < rhsClass;
    if (lhs.isPPtrCurve != rhs.isPPtrCurve)
        return lhs.isPPtrCurve < rhs.isPPtrCurve;
    if (lhs.customType != rhs.customType)
        return lhs.customType < rhs.customType;
    if (lhs.path != rhs.path)
        return lhs.path < rhs.path;
    if (lhs.script != rhs.script)
        return lhs.script < rhs.script;
    return lhs.attribute < rhs.attribute;
}

int GetCurveCountForBindingType(uint32_t attribute)
{
    // Three curves for a position or scale, four for a quaternion, and one for any other attribute
    // so that curve counting still moves on.
    return attribute == 1 || attribute == 3 ? 3 : attribute == 2 ? 4 : 1;
}

// Returns null without a controller, or when the set or the result cannot be allocated. The set
// keeps pointers to the clips' runtime assets and reference tables, so the clips must outlive it.
AnimationSetBindings* CreateAnimationSetBindings(const kinetra::animation::ControllerConstant* controller, const dynamic_array<PPtr<AnimationClip> >& clips,
    kinetra::memory::Allocator& allocator)
{
    if (controller == nullptr)
        return nullptr;
    kinetra::animation::AnimationSet* set = kinetra::animation::CreateAnimationSet(controller, allocator);
    if (set == nullptr)
        return nullptr;
    set->m_IntegerRemapStride = (int32_t)sizeof(int32_t);

    // Clip records, slot by slot across the layers. The clip list should hold one entry per
    // slot: a slot past its end has no clip, entries past the slots are never read.
    static_assert(sizeof(PPtr<Object>) == sizeof(int32_t), "an object-reference table entry is an instance ID");
    // The clips that take part: on the stack for the usual few slots, else temporary memory.
    uint32_t slotCount = 0;
    for (uint32_t l = 0; l < set->m_LayerCount; ++l)
        slotCount += set->m_ClipPerLayer[l];
    RememberedClip stackClips[kStackClipCount];
    dynamic_array<RememberedClip> heapClips { MemLabelId(kMemTempAllocId) };
    // The slot count is an upper limit, since clips may be left out. The entries can stay
    // uninitialized because only those before rememberedEnd are read.
    if (slotCount > kStackClipCount)
        heapClips.resize_uninitialized(slotCount);
    RememberedClip* const rememberedBegin = slotCount > kStackClipCount ? heapClips.data() : stackClips;
    RememberedClip* rememberedEnd = rememberedBegin;
    // Runs on across layers: with two clips in layer 0, the first clip of layer 1 is slot 2.
    uint32_t slot = 0;
    for (uint32_t l = 0; l < set->m_LayerCount; ++l)
    {
        for (uint32_t j = 0; j < set->m_ClipPerLayer[l]; ++j, ++slot)
        {
            AnimationSetClip& record = set->m_ClipConstant[l][j];
            const AnimationClip* clip = slot < clips.size() ? static_cast<AnimationClip*>(clips[slot]) : nullptr;
            const ClipMuscleConstant* muscleClip = UsableMuscleClip(clip);
            // A slot that is left out gets a null clip here, but it keeps its index and fresh
            // default bindings, so later loops can visit every record.
            record.m_Clip = muscleClip;
            record.m_ClipIndex = (int32_t)slot;
            record.m_Bindings = kinetra::animation::ClipBindings();
            if (muscleClip == nullptr)
                continue;
            const dynamic_array<PPtr<Object> >& mapping = clip->GetBindingConstant().pptrCurveMapping;
            // Points straight into the clip's own table without copying, so changing that table
            // would invalidate the pointer.
            record.m_Bindings.m_IntegerRemap = mapping.empty() ? nullptr : reinterpret_cast<const int32_t*>(mapping.data());
            record.m_Bindings.m_IntegerRemapCount = (uint32_t)mapping.size();
            *rememberedEnd++ = RememberedClip{ &record, clip };
        }
    }

    // The union, then varying before constant, each in the union's order.
    BindingMap bindings;
    for (const RememberedClip* entry = rememberedBegin; entry != rememberedEnd; ++entry)
        CollectBindings(*entry->clip, bindings);
    dynamic_array<BindingEntry> ordered { MemLabelId(kMemTempAllocId) };
    // Two passes over the sorted map put every varying binding ahead of the constant ones. The
    // transform prefix counted below depends on this.
    for (int32_t state : { (int32_t)kVarying, (int32_t)kConstant })
        for (auto& binding : bindings)
            if (binding.second.constantState == state)
                ordered.push_back(BindingEntry(&binding.first, &binding.second));

    SlotCounts counts;
    // If positions A and C vary and B is constant, A gets 0, C gets 1 and B gets 2. Muscle
    // bindings keep the no-slot type and only receive their curve count.
    for (const BindingEntry& entry : ordered)
    {
        const GenericBinding& binding = *entry.first;
        BoundIndex& bound = *entry.second;
        bound.curveCount = 1;
        if (binding.classID == kTransformClassID)
        {
            bound.curveCount = CurveCount(binding);
            if (binding.attribute == 1)
                bound.valueType = kinetra::kPositionType, bound.index = (int32_t)counts.positions++;
            else if (binding.attribute == 2)
                bound.valueType = kinetra::kQuaternionType, bound.index = (int32_t)counts.rotations++;
            else if (binding.attribute == 3)
                bound.valueType = kinetra::kScaleType, bound.index = (int32_t)counts.scales++;
        }
        else if (binding.isPPtrCurve != 0)
            bound.valueType = kinetra::kIntType, bound.index = (int32_t)counts.pptrs++;
        else if (!IsMuscleBinding(binding))
            bound.valueType = kinetra::kFloatType, bound.index = (int32_t)counts.floats++;
    }

    dynamic_array<GenericBinding> floatList { MemLabelId(kMemTempAllocId) };
    dynamic_array<GenericBinding> pptrList { MemLabelId(kMemTempAllocId) };
    dynamic_array<TransformBinding> transformList { MemLabelId(kMemTempAllocId) };
    // Constant transform values packed one after another in transform order, without padding: a
    // position followed by a rotation takes 3 + 4 = 7 floats.
    dynamic_array<float> constantList { MemLabelId(kMemTempAllocId) };
    uint64_t nonConstantTransformCount = 0;
    // Visits the bindings in the order used for numbering, so a float's or reference's place in
    // its list equals its slot index.
    for (const BindingEntry& entry : ordered)
    {
        const GenericBinding& binding = *entry.first;
        const BoundIndex& bound = *entry.second;
        if (binding.classID == kTransformClassID)
        {
            if (!IsTransformChannel(binding))
                continue;
            transformList.push_back(TransformBinding{ binding.path, binding.attribute });
            // Varying entries come first, so the list size after the last of them is the length of
            // the varying prefix.
            if (bound.constantState == kVarying)
                nonConstantTransformCount = transformList.size();
            else
                for (int32_t i = 0; i < bound.curveCount; ++i)
                    constantList.push_back(bound.constantValue[i]);
        }
        else if (binding.isPPtrCurve != 0)
            pptrList.push_back(binding);
        else if (!IsMuscleBinding(binding))
            floatList.push_back(binding);
    }

    // Runs only after numbering, because each map is sized by the final count of its kind.
    for (const RememberedClip* entry = rememberedBegin; entry != rememberedEnd; ++entry)
        FillClipMaps(*entry, bindings, counts, allocator);

    // The value constant: floats, object references, then transforms.
    const uint32_t valueCount = (uint32_t)(floatList.size() + pptrList.size() + transformList.size());
    // The three groups must be added in the order in which the IDs are written below, or a value
    // would get the ID of another.
    dynamic_array<uint32_t> types { MemLabelId(kMemTempAllocId) };
    for (size_t i = 0; i < floatList.size(); ++i)
        types.push_back(kinetra::kFloatType);
    for (size_t i = 0; i < pptrList.size(); ++i)
        types.push_back(kinetra::kIntType);
    for (const TransformBinding& transform : transformList)
        types.push_back(transform.attribute == 1 ? kinetra::kPositionType : transform.attribute == 2 ? kinetra::kQuaternionType : kinetra::kScaleType);
    kinetra::ValueArrayConstant* values = kinetra::CreateValueArrayConstant(types.data(), valueCount, allocator);
    set->m_DynamicFullValuesConstant = values;
    if (values != nullptr)
    {
        // One pointer runs through all three loops, so each loop continues where the previous one
        // stopped.
        kinetra::ValueConstant* value = values->m_ValueArray.Get();
        for (const GenericBinding& binding : floatList)
            (value++)->m_ID = binding.attribute;
        for (const GenericBinding& binding : pptrList)
            (value++)->m_ID = binding.attribute;
        // Transforms are identified by path, which is what the skeleton mask compares. Position,
        // rotation and scale of one path share an ID and differ only in type.
        for (const TransformBinding& transform : transformList)
            (value++)->m_ID = transform.path;
    }

    // Per layer: transforms only where the layer's skeleton mask weighs their path.
    for (uint32_t l = 0; l < set->m_LayerCount; ++l)
    {
        kinetra::ValueArrayMask* mask = kinetra::CreateValueArrayMask(values, allocator);
        set->m_DynamicValuesMaskArray[l] = mask;
        if (mask == nullptr || values == nullptr)
            continue;
        const kinetra::animation::LayerConstant* layer = controller->m_LayerArray[l].Get();
        const kinetra::skeleton::SkeletonMask* skeletonMask = layer != nullptr ? layer->m_SkeletonMask.Get() : nullptr;
        for (uint32_t i = 0; i < values->m_Count; ++i)
        {
            const kinetra::ValueConstant& value = values->m_ValueArray[i];
            // The index i runs over all values, while m_Index addresses the array of the value's
            // own type.
            if (bool* flags = MaskFlags(*mask, value.m_Type))
                flags[value.m_Index] = SkeletonMaskPasses(skeletonMask, value);
        }
    }

    // Animator values that drive controller parameters.
    const kinetra::ValueArrayConstant* parameters = controller->m_Values.Get();
    for (size_t n = 0; n < floatList.size(); ++n)
    {
        if (floatList[n].classID != kAnimatorClassID)
            continue;
        // The binding's attribute serves as the parameter's ID. Only a result below the size of
        // the index array is stored, and n is also the float slot that drives the parameter.
        const uint32_t parameter = kinetra::FindValueIndex(parameters, floatList[n].attribute);
        if (parameter < set->m_AdditionalCount)
            set->m_AdditionalIndexArray[parameter] = (int32_t)n;
    }

    const uint32_t gravity = kinetra::FindValueIndex(values, kinetra::CRCKey(kinetra::eGravityWeight));
    // The index is -1 when no binding carries the gravity weight; values is tested first because
    // it may be null.
    set->m_GravityWeightIndex = values != nullptr && gravity < values->m_Count ? (int32_t)values->m_ValueArray[gravity].m_Index : -1;

    // The temporary lists end with this function, so the result gets copies of them and takes over
    // the set.
    AnimationSetBindings* result = allocator.Construct<AnimationSetBindings>(8);
    if (result == nullptr)
    {
        kinetra::animation::DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    result->floatBindingCount = floatList.size();
    result->floatBindings = CopyList(floatList, allocator);
    result->pptrBindingCount = pptrList.size();
    result->pptrBindings = CopyList(pptrList, allocator);
    result->nonConstantTransformCount = nonConstantTransformCount;
    result->transformBindingCount = transformList.size();
    result->transformBindings = CopyList(transformList, allocator);
    result->constantValueCount = constantList.size();
    result->constantValues = CopyList(constantList, allocator);
    result->animationSet = set;
    return result;
}

// Needs the allocator that built the bindings, and accepts null.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, kinetra::memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    kinetra::memory::FreeArray(bindings->floatBindings, allocator);
    kinetra::memory::FreeArray(bindings->pptrBindings, allocator);
    kinetra::memory::FreeArray(bindings->transformBindings, allocator);
    // The owners' chained allocators drop these with their blocks; any other allocator gets
    // them back here.
    kinetra::memory::FreeArray(bindings->constantValues, allocator);
    kinetra::animation::AnimationSet* set = bindings->animationSet;
    // The clip maps can only be reached through the set's records, so they are freed before the
    // set. Slots that were left out are visited too.
    for (uint32_t l = 0; set != nullptr && l < set->m_LayerCount; ++l)
        for (uint32_t j = 0; j < set->m_ClipPerLayer[l]; ++j)
        {
            kinetra::animation::ClipBindings& maps = set->m_ClipConstant[l][j].m_Bindings;
            kinetra::memory::FreeArray(maps.m_PositionIndex, allocator);
            kinetra::memory::FreeArray(maps.m_QuaternionIndex, allocator);
            kinetra::memory::FreeArray(maps.m_ScaleIndex, allocator);
            kinetra::memory::FreeArray(maps.m_FloatIndex, allocator);
            kinetra::memory::FreeArray(maps.m_IntIndex, allocator);
        }
    kinetra::animation::DestroyAnimationSet(set, allocator);
    allocator.Deallocate(bindings);
}
}
}
