// The Animator's generic bindings: binding a controller's set and its avatar to one hierarchy,
// the controller binding constant, the destroy callbacks and the per-frame writers.
#include "Runtime/Animation/AnimatorGenericBindings.h"

#include <xmmintrin.h>

#include <cmath>

#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/HierarchyPathHash.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/posevalues.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/memory/allocator.h"
#include "Runtime/kinetra/skeleton/skeleton.h"

namespace KorvaEngine
{
namespace Animation
{
namespace
{
using kinetra::animation::AvatarConstant;
using kinetra::animation::ControllerBindingConstant;
using kinetra::animation::SkeletonTQSMap;

// Marks the skeleton slots to fill while the avatar binding is built; never left in a slot.
Transform* HumanMark()
{
    // An address with all bits set differs from null and from the address of a real transform, so
    // a marked slot can be told from an empty or a filled one. The mark may be compared but must
    // not be dereferenced.
    return reinterpret_cast<Transform*>(~(uintptr_t)0);
}

// Constant transform values closer than this to the bound transform's are taken as equal.
const float kConstantTolerance = 0.00001f;

// A null avatar and an avatar without a skeleton both give null, so callers need one test for the
// two cases.
const kinetra::skeleton::Skeleton* AvatarSkeleton(const AvatarConstant* avatar)
{
    return avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
}

// A missing skeleton gives -1, the same answer as an id that no node has, so callers handle both
// as "no node".
int32_t FindSkeletonNode(const AvatarConstant* avatar, uint32_t id)
{
    const kinetra::skeleton::Skeleton* skeleton = AvatarSkeleton(avatar);
    return skeleton != nullptr ? kinetra::skeleton::SkeletonFindNode(skeleton, id) : -1;
}

// q · r · (3 − r² · d) / 2 with d = |q|² and r the fast reciprocal square root of d, refined by one
// Newton step. A zero quaternion has no direction: it gives the identity, not NaNs in a transform.
Quaternionf NormalizeFast(float x, float y, float z, float w)
{
    const float d = x * x + y * y + z * z + w * w;
    // The negated test also catches a NaN, for which d > 0 is false. The second test catches
    // overflow: a component of 1e20 squares past the float range and makes d infinite, which would
    // turn the scale into a NaN.
    if (!(d > 0.0f) || !std::isfinite(d))
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    // The hardware estimate is good to about 12 bits, and the Newton step on the next line roughly
    // doubles that. For (0, 0, 0, 2), d is 4 and r about 0.5, so scale is 0.5 · (3 − 0.25 · 4) ·
    // 0.5 = 0.5 and w becomes 1.
    const float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(d)));
    const float scale = r * (3.0f - r * r * d) * 0.5f;
    return Quaternionf(x * scale, y * scale, z * scale, w * scale);
}

Quaternionf NormalizeFast(const math::float4& q)
{
    return NormalizeFast(q.x, q.y, q.z, q.w);
}

// The local fields are written in place: the write job must send no message, and the main thread
// sends one per direct child of the root afterwards.
Vector3f& LocalPositionField(Transform& transform)
{
    // The getter hands out a reference, so casting the const away lets a caller assign through it
    // without running a setter.
    return const_cast<Vector3f&>(transform.GetLocalPosition());
}
Quaternionf& LocalRotationField(Transform& transform)
{
    return const_cast<Quaternionf&>(transform.GetLocalRotation());
}
Vector3f& LocalScaleField(Transform& transform)
{
    return const_cast<Vector3f&>(transform.GetLocalScale());
}

// Compares component by component: a gap of 0.00002 counts as a difference, one of 0.000005 does
// not. The quaternions q and −q therefore differ although they are the same rotation, which costs
// an extra kept binding but no wrong pose.
bool DiffersFromDefault(const float* defaults, const float* constants, int count)
{
    for (int c = 0; c < count; ++c)
    {
        const float difference = std::fabs(defaults[c] - constants[c]);
        // A NaN on either side differs.
        if (!(difference < kConstantTolerance))
            return true;
    }
    return false;
}

// The k default components of a transform binding: local position, rotation (x, y, z, w) or scale.
int TransformDefaults(const Transform& transform, uint32_t attribute, float* out)
{
    // The caller's buffer must hold four floats, since a rotation fills all of them. Any attribute
    // other than rotation or position is read as scale.
    if (attribute == kBindTypeTransformRotation)
    {
        const Quaternionf& q = transform.GetLocalRotation();
        out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
        return 4;
    }
    const Vector3f& v = attribute == kBindTypeTransformPosition ? transform.GetLocalPosition() : transform.GetLocalScale();
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
    return 3;
}

int XformDefaults(const math::xform& x, uint32_t attribute, float* out)
{
    // The counterpart of TransformDefaults for a skeleton pose. It writes four floats whatever the
    // attribute, so the buffer must hold four; the returned 3 tells the caller to ignore the last
    // one for position and scale.
    const math::float4& v = attribute == kBindTypeTransformPosition ? x.t : attribute == kBindTypeTransformRotation ? x.q : x.s;
    out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w;
    return attribute == kBindTypeTransformRotation ? 4 : 3;
}

// A count of zero gives null without touching the allocator. Null alone is therefore no sign of
// failure: callers have to check it together with a count above zero.
template<class T>
T* AllocateCleared(kinetra::memory::Allocator& allocator, uint64_t count)
{
    return count > 0 ? allocator.ConstructArray<T>((size_t)count) : nullptr;
}

void SendToRootOrChildren(Transform& root, bool skipRoot, int mask)
{
    // Without skipRoot one message to the root is enough. With it the root gets none, and each
    // direct child is told instead.
    if (!skipRoot)
    {
        root.SendTransformChanged(mask);
        return;
    }
    // A handler may reparent or destroy a child: walk by index and stop at the live count.
    for (int i = 0; i < root.GetChildrenCount(); ++i)
        root.GetChild(i)->SendTransformChanged(mask);
}

// The parts both builders share: the record, its curve lists and the controller binding
// constant. Null when the allocator fails, with what was taken given back.
AnimatorGenericBindingConstant* CreateBindingRecord(const AnimationSetBindings& set, int transformCurveCount, int keptTransformCount, const AvatarConstant* avatar,
    const kinetra::animation::ControllerConstant* controller, kinetra::memory::Allocator& allocator)
{
    const kinetra::ValueArrayConstant* setValues = set.animationSet != nullptr ? set.animationSet->m_DynamicFullValuesConstant : nullptr;
    const uint32_t setValueCount = setValues != nullptr ? setValues->m_Count : 0;
    // The set orders floats, object references, then transforms with the varying ones first, so
    // the first N values are exactly those kept.
    const int64_t kept = (int64_t)keptTransformCount + setValueCount - (int64_t)set.transformBindingCount;
    // Example: 10 set values of which 7 are transforms, with 5 transforms kept, give 5 + 10 − 7 =
    // 8, the 3 other values plus 5 transforms. A set without a value constant gives 5 + 0 − 7 =
    // −2, which is why the sum is signed and clamped to 0 before the cast.
    const uint32_t valueCount = kept > 0 ? (uint32_t)kept : 0;

    AnimatorGenericBindingConstant* bindings = allocator.Construct<AnimatorGenericBindingConstant>();
    if (bindings == nullptr)
        return nullptr;
    *bindings = AnimatorGenericBindingConstant();
    bindings->transformCurveCount = (uint64_t)transformCurveCount;
    bindings->transformCurves = AllocateCleared<BoundCurve>(allocator, bindings->transformCurveCount);
    bindings->floatCurveCount = set.floatBindingCount;
    bindings->floatCurves = AllocateCleared<BoundCurve>(allocator, bindings->floatCurveCount);
    bindings->pptrCurveCount = set.pptrBindingCount;
    bindings->pptrCurves = AllocateCleared<BoundCurve>(allocator, bindings->pptrCurveCount);
    // The same valueCount sizes the copied value constant and, through it, the default values, so
    // trailing constant transforms that were dropped take no slot in either.
    bindings->controllerBindingConstant = CreateControllerBindingConstant(controller, set.animationSet, setValues, valueCount, avatar, allocator);
    if ((bindings->transformCurveCount > 0 && bindings->transformCurves == nullptr) || (bindings->floatCurveCount > 0 && bindings->floatCurves == nullptr) ||
        (bindings->pptrCurveCount > 0 && bindings->pptrCurves == nullptr) || bindings->controllerBindingConstant == nullptr)
    {
        DestroyAnimatorGenericBindings(bindings, allocator);
        return nullptr;
    }
    return bindings;
}

// Curve i belongs to binding i and later reads value i, so a binding that can't be resolved leaves
// its entry as it is instead of closing the gap. Skipping the slot keeps the numbers of the curves
// after it right.
void BindPropertyCurves(const GenericBinding* generic, uint64_t count, BoundCurve* curves, bool pptr, const dynamic_array<BoundTransform>& transformMap,
    const AvatarConstant* avatar, bool hasHierarchy)
{
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    for (uint64_t i = 0; i < count; ++i)
    {
        const GenericBinding& binding = generic[i];
        int entry = -1;
        if (hasHierarchy)
            entry = FindTransformBindingIndexByBindingHash(transformMap, binding.path);
        else
        {
            // The optimised hierarchy keeps only exposed transforms: the path names a skeleton
            // node, and the transform is the one matched to that node by name.
            const int32_t node = FindSkeletonNode(avatar, binding.path);
            // Map entries without a skeleton node carry -1 as their index. Looking up -1 would
            // return the first of those unrelated transforms, so a failed node search must not
            // reach the lookup.
            if (node != -1)
                entry = FindTransformBindingIndexBySkeletonIndex(transformMap, node);
        }
        if (entry == -1)
            continue;
        BoundCurve& curve = curves[i];
        const int result = pptr ? cache.BindPPtrGeneric(binding, *transformMap[(size_t)entry].transform, curve)
                                : cache.BindGeneric(binding, *transformMap[(size_t)entry].transform, curve);
        // The cache may have filled part of the curve before it gave up. Resetting the whole entry
        // leaves no stale target that would be registered for destroy events or written to.
        if (result == -1 || curve.bindType == kBindTypeUnbound)
            curve = BoundCurve();
    }
}

// Per kind, the position, rotation and scale value numbers of transform bindings 0 to r − 1 go to
// the TQS entry of the node that nodeOf gives.
template<class NodeOf>
void FillSkeletonTQSMap(const AnimationSetBindings& set, int transformCount, const AvatarConstant* avatar, ControllerBindingConstant& binding, NodeOf nodeOf)
{
    // The binding exposes the map as const, but it was allocated by
    // CreateControllerBindingConstant and is filled here before use. Nodes that no binding names
    // keep the entry they were constructed with.
    SkeletonTQSMap* map = const_cast<SkeletonTQSMap*>(binding.m_SkeletonTQSMap);
    const kinetra::skeleton::Skeleton* skeleton = AvatarSkeleton(avatar);
    if (map == nullptr || skeleton == nullptr)
        return;
    // One running count per kind, indexed by attribute; element 0 stays unused. Bindings in the
    // order position, rotation, position, scale get the numbers 0, 0, 1, 0.
    int32_t numbers[4] = { 0, 0, 0, 0 };
    for (int i = 0; i < transformCount; ++i)
    {
        const TransformBinding& transformBinding = set.transformBindings[i];
        // Guards the index into numbers. Bindings of other kinds take no number here, just as the
        // transform writer advances no counter for them.
        if (transformBinding.attribute < 1 || transformBinding.attribute > 3)
            continue;
        const int32_t number = numbers[transformBinding.attribute]++;
        const int32_t node = nodeOf(i);
        // The number was taken before this test on purpose: a binding without a node still owns a
        // slot in the value arrays, and not counting it would shift the later bindings of its
        // kind.
        if (node < 0 || (uint32_t)node >= skeleton->m_Count)
            continue;
        SkeletonTQSMap& entry = map[node];
        if (transformBinding.attribute == kBindTypeTransformPosition)
            entry.m_TIndex = number;
        else if (transformBinding.attribute == kBindTypeTransformRotation)
            entry.m_QIndex = number;
        else
            entry.m_SIndex = number;
    }
}

// Frees the arrays that the binding constant owns. The avatar, the controller and the animation
// set are borrowed pointers and stay with their owners.
void ReleaseControllerBindingArrays(ControllerBindingConstant* binding, kinetra::memory::Allocator& allocator)
{
    kinetra::DestroyValueArray(const_cast<kinetra::ValueArray*>(binding->m_DynamicValuesDefault), allocator);
    kinetra::DestroyValueArrayConstant(const_cast<kinetra::ValueArrayConstant*>(binding->m_DynamicValuesConstant), allocator);
    if (binding->m_SkeletonTQSMap != nullptr)
        allocator.Deallocate(const_cast<SkeletonTQSMap*>(binding->m_SkeletonTQSMap));
    if (binding->m_RootMotionLayerMask != nullptr)
        allocator.Deallocate(const_cast<bool*>(binding->m_RootMotionLayerMask));
}

// Several curves may drive properties of one object, so the scan goes on after the first match.
void ClearCurvesOf(BoundCurve* curves, uint64_t count, const Object* object)
{
    for (uint64_t i = 0; i < count; ++i)
        if (curves[i].targetObject == object)
            curves[i] = BoundCurve();
}

void RegisterCurveTargets(BoundCurve* curves, uint64_t count, void* userData)
{
    for (uint64_t i = 0; i < count; ++i)
    {
        Object* target = curves[i].targetObject;
        // One object is often the target of several curves, such as the position and rotation of
        // one transform. Checking first gives it a single callback for this record, because
        // userData is part of the key.
        if (target != nullptr && !target->HasEvent(&GenericBindingCallback, userData))
            target->AddEvent(&GenericBindingCallback, userData);
    }
}

void UnregisterCurveTargets(BoundCurve* curves, uint64_t count, void* userData)
{
    for (uint64_t i = 0; i < count; ++i)
        if (curves[i].targetObject != nullptr)
            curves[i].targetObject->RemoveEvent(&GenericBindingCallback, userData);
}

void RegisterAvatarTarget(Transform* transform, void* userData)
{
    // AvatarBindingCallback is separate from the generic callback, so a transform used by both
    // kinds of record carries one registration for each.
    if (transform != nullptr && !transform->HasEvent(&AvatarBindingCallback, userData))
        transform->AddEvent(&AvatarBindingCallback, userData);
}
}

// ---- steps ----

void GenerateTransformBindingMapRecursive(Transform& transform, const kinetra::crc32& pathRegister, dynamic_array<BoundTransform>& bindings,
    const AvatarConstant* avatar, bool useSkeletonIDs)
{
    // The register already covers the path from the root down to this transform, so no path string
    // is built. The root itself is entered with the hash of the initial register.
    const uint32_t pathHash = pathRegister.Checksum();
    const int32_t skeletonIndex = useSkeletonIDs ? FindSkeletonNode(avatar, pathHash) : SkeletonFindNodeIndexByNameID(avatar, pathHash);
    // A parent is stored before its children and siblings keep their order. The lookups return the
    // first match, so of two siblings with the same name the earlier one gets the binding.
    bindings.push_back(BoundTransform { pathHash, &transform, skeletonIndex });
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = *transform.GetChild(i);
        // Each child extends its own copy of the parent's hash state, so one sibling's name never
        // enters the hash of the next.
        GenerateTransformBindingMapRecursive(child, AppendPathToHash(pathRegister, child.GetName()), bindings, avatar, useSkeletonIDs);
    }
}

// Returns how many leading transform bindings to keep. The varying ones always stay; a constant
// one is needed when its value differs from what the transform, or in the optimised case the
// avatar's pose, holds already.
int CalculateTransformBindingSizeBasedOnConstantOptimization(const AnimationSetBindings& set, const dynamic_array<BoundTransform>& transformMap,
    const int* transformIndex, const AvatarConstant* avatar, bool hasHierarchy)
{
    int kept = (int)set.nonConstantTransformCount;
    uint64_t offset = 0;
    const kinetra::skeleton::SkeletonPose* pose = avatar != nullptr ? avatar->m_AvatarSkeletonPose.Get() : nullptr;
    for (uint64_t i = set.nonConstantTransformCount; i < set.transformBindingCount; ++i)
    {
        const TransformBinding& binding = set.transformBindings[i];
        const int count = GetCurveCountForBindingType(binding.attribute);
        // The constants are packed one binding after another. When too few floats remain for this
        // binding the scan ends, and the bindings from here on do not raise the result.
        if (offset + (uint64_t)count > set.constantValueCount)
            break;
        float defaults[4];
        bool haveDefault = false;
        if (hasHierarchy)
        {
            // transformIndex is read in this branch alone, which is why the optimised builder may
            // pass null for it.
            const int entry = transformIndex[i];
            if (entry != -1)
            {
                TransformDefaults(*transformMap[(size_t)entry].transform, binding.attribute, defaults);
                haveDefault = true;
            }
        }
        else
        {
            const int32_t node = FindSkeletonNode(avatar, binding.path);
            if (node != -1 && pose != nullptr && (uint32_t)node < pose->m_Count)
            {
                XformDefaults(pose->m_X[node], binding.attribute, defaults);
                haveDefault = true;
            }
        }
        // What is kept is a prefix, so the last binding that differs decides. With 4 varying
        // bindings and constant bindings 4 to 7 of which just 5 differs, the result is 6: binding
        // 4 stays although it is equal, and 6 and 7 go. A binding without a target has no default
        // to compare and does not count.
        if (haveDefault && DiffersFromDefault(defaults, set.constantValues + offset, count))
            kept = (int)i + 1;
        // The offset moves on even when nothing was compared. After a rotation of 4 floats at
        // offset 0 the next binding starts at 4, whether or not the rotation found its transform.
        offset += (uint64_t)count;
    }
    return kept;
}

void InitializeDefaultValues(const AnimatorGenericBindingConstant& bindings, const AvatarConstant* avatar, bool hasHierarchy,
    ControllerBindingConstant& controllerBinding)
{
    kinetra::ValueArray* defaults = const_cast<kinetra::ValueArray*>(controllerBinding.m_DynamicValuesDefault);
    if (defaults == nullptr)
        return;
    if (hasHierarchy)
    {
        // These count per kind, as in the writer and the TQS map, and go up even for a curve
        // without a transform. In position, rotation, position with the first target missing, the
        // second position still fills slot 1.
        uint32_t position = 0, rotation = 0, scale = 0;
        for (uint64_t i = 0; i < bindings.transformCurveCount; ++i)
        {
            const BoundCurve& curve = bindings.transformCurves[i];
            const Transform* transform = static_cast<const Transform*>(curve.targetObject);
            switch (curve.bindType)
            {
            case kBindTypeTransformPosition:
                if (transform != nullptr && position < defaults->m_PositionCount)
                {
                    const Vector3f& p = transform->GetLocalPosition();
                    // The fourth component is padding: the writer reads x, y and z for a position
                    // and a scale.
                    defaults->m_PositionValues[position] = math::float4(p.x, p.y, p.z, 0.0f);
                }
                ++position;
                break;
            case kBindTypeTransformRotation:
                if (transform != nullptr && rotation < defaults->m_QuaternionCount)
                {
                    const Quaternionf& q = transform->GetLocalRotation();
                    defaults->m_QuaternionValues[rotation] = math::float4(q.x, q.y, q.z, q.w);
                }
                ++rotation;
                break;
            case kBindTypeTransformScale:
                if (transform != nullptr && scale < defaults->m_ScaleCount)
                {
                    const Vector3f& s = transform->GetLocalScale();
                    defaults->m_ScaleValues[scale] = math::float4(s.x, s.y, s.z, 1.0f);
                }
                ++scale;
                break;
            default:
                break;
            }
        }
    }
    else
    {
        // Without a full hierarchy there are no transforms to read, so the avatar's pose supplies
        // the values through the TQS map. The map has to be filled before this call.
        const kinetra::skeleton::Skeleton* skeleton = AvatarSkeleton(avatar);
        const kinetra::skeleton::SkeletonPose* pose = avatar != nullptr ? avatar->m_AvatarSkeletonPose.Get() : nullptr;
        if (skeleton != nullptr && pose != nullptr && controllerBinding.m_SkeletonTQSMap != nullptr)
            kinetra::animation::ValueFromSkeletonPose(*skeleton, *pose, controllerBinding.m_SkeletonTQSMap, *defaults);
    }
    // Reads the present value of each bound property, so that a value no clip writes can leave the
    // property as it was. Unbound entries keep what the array was created with, and the shorter of
    // the two counts limits the loop.
    for (uint64_t i = 0; i < bindings.floatCurveCount && i < defaults->m_FloatCount; ++i)
        if (bindings.floatCurves[i].bindType != kBindTypeUnbound)
            defaults->m_FloatValues[i] = GetBoundCurveFloatValue(bindings.floatCurves[i]);
    for (uint64_t i = 0; i < bindings.pptrCurveCount && i < defaults->m_IntCount; ++i)
        if (bindings.pptrCurves[i].bindType != kBindTypeUnbound)
            defaults->m_IntValues[i] = GetBoundCurveIntValue(bindings.pptrCurves[i]);

    // Parameters that an animated float drives start at the parameter's default.
    const kinetra::animation::ControllerConstant* controller = controllerBinding.m_Controller;
    // The copy needs an index for each controller value, hence the test that the index array is at
    // least as long as the controller's values. It runs last, so a parameter default it writes
    // replaces the value just read from a bound property.
    const kinetra::animation::AnimationSet* set = controllerBinding.m_AnimationSet;
    if (controller != nullptr && set != nullptr && controller->m_Values.Get() != nullptr && controller->m_DefaultValues.Get() != nullptr &&
        set->m_AdditionalIndexArray != nullptr && set->m_AdditionalCount >= controller->m_Values->m_Count && controllerBinding.m_DynamicValuesConstant != nullptr)
        kinetra::ValueArrayReverseCopy(controller->m_Values.Get(), controller->m_DefaultValues.Get(), controllerBinding.m_DynamicValuesConstant, defaults,
            set->m_AdditionalIndexArray);
}

int SkeletonFindNodeIndexByNameID(const AvatarConstant* avatar, uint32_t nameID)
{
    if (avatar == nullptr)
        return -1;
    // The position in the name array serves as the skeleton node index, so it can be compared with
    // the nodes that FindSkeletonNode returns.
    const uint32_t* nameIDs = avatar->m_SkeletonNameIDArray.Get();
    for (uint32_t i = 0; i < avatar->m_SkeletonNameIDCount; ++i)
        if (nameIDs[i] == nameID)
            return (int)i;
    return -1;
}

int FindTransformBindingIndexBySkeletonIndex(const dynamic_array<BoundTransform>& transformMap, int skeletonIndex)
{
    for (size_t i = 0; i < transformMap.size(); ++i)
        if (transformMap[i].skeletonIndex == skeletonIndex)
            return (int)i;
    return -1;
}

// A linear search whose first match wins. Since the map lists parents first, a path hash that
// occurs twice resolves to the entry reached earlier in the walk.
int FindTransformBindingIndexByBindingHash(const dynamic_array<BoundTransform>& transformMap, uint32_t pathHash)
{
    for (size_t i = 0; i < transformMap.size(); ++i)
        if (transformMap[i].pathHash == pathHash)
            return (int)i;
    return -1;
}

// ---- building ----

ControllerBindingConstant* CreateControllerBindingConstant(const kinetra::animation::ControllerConstant* controller, const kinetra::animation::AnimationSet* set,
    const kinetra::ValueArrayConstant* setValues, uint32_t valueCount, const AvatarConstant* avatar, kinetra::memory::Allocator& allocator)
{
    ControllerBindingConstant* binding = allocator.Construct<ControllerBindingConstant>();
    if (binding == nullptr)
        return nullptr;
    binding->m_Avatar = avatar;
    binding->m_Controller = controller;
    binding->m_AnimationSet = set;
    // Failures are collected instead of returned at once, so one exit at the end hands back
    // whatever had been allocated by then.
    bool failed = false;

    const kinetra::skeleton::Skeleton* skeleton = AvatarSkeleton(avatar);
    if (skeleton != nullptr && skeleton->m_Count > 0)
    {
        // One entry per skeleton node, created here but filled later by the caller, which knows
        // how transform bindings map to nodes.
        binding->m_SkeletonTQSMap = allocator.ConstructArray<SkeletonTQSMap>(skeleton->m_Count);
        failed |= binding->m_SkeletonTQSMap == nullptr;
    }

    kinetra::ValueArrayConstant* values = kinetra::CreateValueArrayConstantCopy(setValues, valueCount, allocator);
    binding->m_DynamicValuesConstant = values;
    // The default values take their layout from the shortened copy, not from the set's full
    // constant, so both agree on how many values of each kind exist.
    binding->m_DynamicValuesDefault = values != nullptr ? kinetra::CreateValueArray(values, allocator) : nullptr;
    failed |= values == nullptr || binding->m_DynamicValuesDefault == nullptr;

    const uint32_t layerCount = controller != nullptr ? controller->m_LayerCount : 0;
    if (layerCount > 0)
    {
        bool* flags = allocator.ConstructArray<bool>(layerCount);
        binding->m_RootMotionLayerMask = flags;
        failed |= flags == nullptr;
        if (flags != nullptr)
        {
            // Stays 0 when the avatar names no root motion bone or an index outside the skeleton;
            // the masks are then searched for an entry with hash 0.
            uint32_t rootMotionID = 0;
            if (avatar != nullptr && avatar->m_RootMotionBoneIndex != -1 && skeleton != nullptr && (uint32_t)avatar->m_RootMotionBoneIndex < skeleton->m_Count)
                rootMotionID = skeleton->m_ID[avatar->m_RootMotionBoneIndex];
            for (uint32_t l = 0; l < layerCount; ++l)
            {
                const kinetra::animation::LayerConstant* layer = controller->m_LayerArray[l].Get();
                const kinetra::skeleton::SkeletonMask* mask = layer != nullptr ? layer->m_SkeletonMask.Get() : nullptr;
                flags[l] = false;
                // The first mask entry with the bone's hash decides: a weight of 0.5 gives true, a
                // weight of 0 gives false. A layer without a mask or without such an entry keeps
                // false.
                for (uint32_t e = 0; mask != nullptr && e < mask->m_Count; ++e)
                    if (mask->m_Data[e].m_PathHash == rootMotionID)
                    {
                        flags[l] = mask->m_Data[e].m_Weight > 0.0f;
                        break;
                    }
            }
        }
    }
    if (failed)
    {
        DestroyControllerBindingConstant(binding, allocator);
        return nullptr;
    }
    return binding;
}

// Binds the set to a full hierarchy. The order matters: map the transforms, resolve the binding
// paths, choose how many bindings to keep, and only then size the record. The default values come
// last because they read the bound curves.
AnimatorGenericBindingConstant* CreateAnimatorGenericBindings(const AnimationSetBindings& set, Transform& root, const AvatarConstant* avatar,
    const kinetra::animation::ControllerConstant* controller, kinetra::memory::Allocator& allocator)
{
    dynamic_array<BoundTransform> transformMap { MemLabelId(kMemTempAllocId) };
    GenerateTransformBindingMapRecursive(root, kinetra::crc32(), transformMap, avatar, true);
    dynamic_array<int> transformIndex { MemLabelId(kMemTempAllocId) };
    // The memory starts uninitialised, and the loop below writes each element, with -1 for a path
    // that no transform has. Constant bindings are resolved too, since the size calculation
    // compares them with their transforms.
    transformIndex.resize_uninitialized((size_t)set.transformBindingCount);
    for (uint64_t i = 0; i < set.transformBindingCount; ++i)
        transformIndex[(size_t)i] = FindTransformBindingIndexByBindingHash(transformMap, set.transformBindings[i].path);

    const int kept = CalculateTransformBindingSizeBasedOnConstantOptimization(set, transformMap, transformIndex.data(), avatar, true);
    AnimatorGenericBindingConstant* bindings = CreateBindingRecord(set, kept, kept, avatar, controller, allocator);
    if (bindings == nullptr)
        return nullptr;
    // True when no constant transform had to be kept. With 4 varying bindings a result of 4 sets
    // it, while 6 does not, since two constant ones now have curves.
    bindings->skipConstantCurves = (uint64_t)kept == set.nonConstantTransformCount;

    for (int i = 0; i < kept; ++i)
    {
        BoundCurve& curve = bindings->transformCurves[i];
        const uint32_t attribute = set.transformBindings[i].attribute;
        // The kind is set before the target is known. A curve without a transform must still
        // advance the counter of its kind, or the curves after it would take the wrong values.
        curve.bindType = (int32_t)attribute;
        const int entry = transformIndex[(size_t)i];
        if (entry == -1)
            continue;
        curve.targetObject = transformMap[(size_t)entry].transform;
        // Position and rotation are reported together once any curve has a transform, even if it
        // drives just one of them. Scale is added only for a bound scale curve.
        bindings->transformChangedMask |= kChangedPosition | kChangedRotation;
        if (attribute == kBindTypeTransformScale)
            bindings->transformChangedMask |= kChangedScale;
    }
    BindPropertyCurves(set.floatBindings, set.floatBindingCount, bindings->floatCurves, false, transformMap, avatar, true);
    BindPropertyCurves(set.pptrBindings, set.pptrBindingCount, bindings->pptrCurves, true, transformMap, avatar, true);

    if (kept > 0)
        FillSkeletonTQSMap(set, kept, avatar, *bindings->controllerBindingConstant, [&](int i) {
            // The map was built with skeleton ids, so its entry already holds the node. A binding
            // without a transform gives -1 and still uses up its number.
            const int entry = transformIndex[(size_t)i];
            return entry != -1 ? transformMap[(size_t)entry].skeletonIndex : -1;
        });

    RegisterGenericBindingObjects(bindings);
    InitializeDefaultValues(*bindings, avatar, true, *bindings->controllerBindingConstant);
    return bindings;
}

// Binds the set to an optimised hierarchy, where most bones have no transform. Floats and object
// references still go to objects, while transform values go through the skeleton and reach no
// curve.
AnimatorGenericBindingConstant* CreateAnimatorGenericBindingsOpt(const AnimationSetBindings& set, Transform& root, const AvatarConstant* avatar,
    const kinetra::animation::ControllerConstant* controller, kinetra::memory::Allocator& allocator)
{
    dynamic_array<BoundTransform> transformMap { MemLabelId(kMemTempAllocId) };
    GenerateTransformBindingMapRecursive(root, kinetra::crc32(), transformMap, avatar, false);

    const int kept = CalculateTransformBindingSizeBasedOnConstantOptimization(set, transformMap, nullptr, avatar, false);
    // No transform curve, but the value constant keeps the transform values: the skeleton pose
    // carries them.
    AnimatorGenericBindingConstant* bindings = CreateBindingRecord(set, 0, kept, avatar, controller, allocator);
    if (bindings == nullptr)
        return nullptr;
    bindings->skipConstantCurves = (uint64_t)kept == set.nonConstantTransformCount;

    BindPropertyCurves(set.floatBindings, set.floatBindingCount, bindings->floatCurves, false, transformMap, avatar, false);
    BindPropertyCurves(set.pptrBindings, set.pptrBindingCount, bindings->pptrCurves, true, transformMap, avatar, false);
    // With no full hierarchy to go through, the binding's path is looked up straight in the
    // skeleton, so bones without a transform get their value numbers as well.
    if (kept > 0)
        FillSkeletonTQSMap(set, kept, avatar, *bindings->controllerBindingConstant,
            [&](int i) { return FindSkeletonNode(avatar, set.transformBindings[i].path); });

    RegisterGenericBindingObjects(bindings);
    // Must follow the filling of the TQS map, because in this mode the transform defaults are
    // copied through it.
    InitializeDefaultValues(*bindings, avatar, false, *bindings->controllerBindingConstant);
    return bindings;
}

// Finds the transform of each human bone and of the ancestors of the hips. It works in three
// passes over the slots: mark the wanted nodes, replace marks with transforms, then clear the
// marks that are left.
AvatarBindingConstant* CreateAvatarBindingConstant(Transform& root, const AvatarConstant* avatar, kinetra::memory::Allocator& allocator)
{
    dynamic_array<BoundTransform> transformMap { MemLabelId(kMemTempAllocId) };
    GenerateTransformBindingMapRecursive(root, kinetra::crc32(), transformMap, avatar, true);

    AvatarBindingConstant* bindings = allocator.Construct<AvatarBindingConstant>();
    if (bindings == nullptr)
        return nullptr;
    *bindings = AvatarBindingConstant();
    const kinetra::skeleton::Skeleton* skeleton = AvatarSkeleton(avatar);
    bindings->skeletonBindingCount = skeleton != nullptr ? skeleton->m_Count : 0;
    bindings->skeletonBindings = AllocateCleared<Transform*>(allocator, bindings->skeletonBindingCount);
    if (bindings->skeletonBindingCount > 0 && bindings->skeletonBindings == nullptr)
    {
        DestroyAvatarBindingConstant(bindings, allocator);
        return nullptr;
    }

    const uint64_t nodeCount = bindings->skeletonBindingCount;
    Transform** slots = bindings->skeletonBindings;
    if (avatar != nullptr && avatar->m_HumanSkeletonIndexCount != 0 && nodeCount > 0)
    {
        const int32_t* humanNodes = avatar->m_HumanSkeletonIndexArray.Get();
        // The hips and every ancestor up to the skeleton root; a bad parent link ends the walk.
        int32_t node = humanNodes[0];
        // The step limit matters when parent links form a loop: no valid chain is longer than the
        // node count, so the walk ends after that many steps. A parent of -1 ends it at the
        // skeleton root.
        for (uint64_t steps = 0; node >= 0 && (uint64_t)node < nodeCount && steps < nodeCount; ++steps)
        {
            slots[node] = HumanMark();
            node = skeleton->m_Node[node].m_ParentId;
        }
        // Human bones without a node hold a negative index and are passed over.
        for (uint32_t b = 0; b < avatar->m_HumanSkeletonIndexCount; ++b)
            if (humanNodes[b] >= 0 && (uint64_t)humanNodes[b] < nodeCount)
                slots[humanNodes[b]] = HumanMark();
    }
    // A slot is filled only while it still holds the mark. That leaves out nodes that are not
    // human and lets the first transform win when two match the same node.
    for (const BoundTransform& entry : transformMap)
        if (entry.skeletonIndex >= 0 && (uint64_t)entry.skeletonIndex < nodeCount && slots[entry.skeletonIndex] == HumanMark())
        {
            slots[entry.skeletonIndex] = entry.transform;
            bindings->transformChangedMask = kChangedPosition | kChangedRotation;
        }
    // A mark is not null, so a leftover one would pass the null tests of the registration below
    // and of the pose writer and be used as a transform. This pass has to come before both.
    for (uint64_t n = 0; n < nodeCount; ++n)
        if (slots[n] == HumanMark())
            slots[n] = nullptr;

    RegisterAvatarBindingObjects(bindings);
    return bindings;
}

// Collects the direct children of the root that follow a skeleton node in an optimised hierarchy.
// The list is built in temporary memory first, because its length is known only after the filter.
AvatarBindingConstant* CreateAvatarBindingConstantOpt(Transform& root, const AvatarConstant* avatar, kinetra::memory::Allocator& allocator)
{
    dynamic_array<BoundTransform> transformMap { MemLabelId(kMemTempAllocId) };
    GenerateTransformBindingMapRecursive(root, kinetra::crc32(), transformMap, avatar, false);

    AvatarBindingConstant* bindings = allocator.Construct<AvatarBindingConstant>();
    if (bindings == nullptr)
        return nullptr;
    *bindings = AvatarBindingConstant();

    const kinetra::skeleton::Skeleton* skeleton = AvatarSkeleton(avatar);
    dynamic_array<FlattenedTransform> flattened { MemLabelId(kMemTempAllocId) };
    for (const BoundTransform& entry : transformMap)
    {
        // Transforms deeper in the hierarchy get no entry here; they move with the child they hang
        // below.
        if (entry.transform->GetParent() != &root)
            continue;
        // Both indices start as the node matched by name; the skin test below may replace the pose
        // index alone.
        FlattenedTransform item { entry.transform, entry.skeletonIndex, entry.skeletonIndex };
        // A skinned mesh placed by its root bone follows that bone's pose.
        Korva::GameObject* gameObject = entry.transform->GetGameObjectPtr();
        SkinnedMeshRenderer* skin = gameObject != nullptr ? gameObject->GetComponentT<SkinnedMeshRenderer>() : nullptr;
        Mesh* mesh = skin != nullptr ? skin->GetMesh() : nullptr;
        if (mesh != nullptr && mesh->GetRootBoneNameHash() != 0 && skeleton != nullptr)
        {
            const int32_t rootBone = kinetra::skeleton::SkeletonFindNode(skeleton, mesh->GetRootBoneNameHash());
            // Example: a child matched to node 5 whose mesh has its root bone at node 12 keeps 5
            // as its own node but is placed from pose entry 12. A hash the skeleton doesn't know
            // leaves the index as it was.
            if (rootBone != -1)
                item.poseIndex = rootBone;
        }
        // A child that matched no node is still kept if its mesh supplied a root bone. Without
        // either there is no pose to follow, so it is dropped.
        if (item.poseIndex != -1)
            flattened.push_back(item);
    }
    bindings->flattenedTransformCount = flattened.size();
    bindings->flattenedTransforms = AllocateCleared<FlattenedTransform>(allocator, bindings->flattenedTransformCount);
    if (bindings->flattenedTransformCount > 0 && bindings->flattenedTransforms == nullptr)
    {
        DestroyAvatarBindingConstant(bindings, allocator);
        return nullptr;
    }
    for (size_t i = 0; i < flattened.size(); ++i)
        bindings->flattenedTransforms[i] = flattened[i];

    RegisterAvatarBindingObjects(bindings);
    return bindings;
}

// ---- destroy notification ----

void RegisterGenericBindingObjects(AnimatorGenericBindingConstant* bindings)
{
    // The record's address is the callback's user data, so it must not move while registered and
    // must be unregistered before it is freed.
    if (bindings == nullptr)
        return;
    RegisterCurveTargets(bindings->transformCurves, bindings->transformCurveCount, bindings);
    RegisterCurveTargets(bindings->floatCurves, bindings->floatCurveCount, bindings);
    RegisterCurveTargets(bindings->pptrCurves, bindings->pptrCurveCount, bindings);
}

void UnregisterGenericBindingObjects(AnimatorGenericBindingConstant* bindings)
{
    if (bindings == nullptr)
        return;
    UnregisterCurveTargets(bindings->transformCurves, bindings->transformCurveCount, bindings);
    UnregisterCurveTargets(bindings->floatCurves, bindings->floatCurveCount, bindings);
    UnregisterCurveTargets(bindings->pptrCurves, bindings->pptrCurveCount, bindings);
}

void RegisterAvatarBindingObjects(AvatarBindingConstant* bindings)
{
    if (bindings == nullptr)
        return;
    for (uint64_t i = 0; i < bindings->skeletonBindingCount; ++i)
        RegisterAvatarTarget(bindings->skeletonBindings[i], bindings);
    for (uint64_t i = 0; i < bindings->flattenedTransformCount; ++i)
        RegisterAvatarTarget(bindings->flattenedTransforms[i].transform, bindings);
}

void UnregisterAvatarBindingObjects(AvatarBindingConstant* bindings)
{
    if (bindings == nullptr)
        return;
    for (uint64_t i = 0; i < bindings->skeletonBindingCount; ++i)
        if (bindings->skeletonBindings[i] != nullptr)
            bindings->skeletonBindings[i]->RemoveEvent(&AvatarBindingCallback, bindings);
    for (uint64_t i = 0; i < bindings->flattenedTransformCount; ++i)
        if (bindings->flattenedTransforms[i].transform != nullptr)
            bindings->flattenedTransforms[i].transform->RemoveEvent(&AvatarBindingCallback, bindings);
}

void GenericBindingCallback(void* userData, void* sender, int eventCode)
{
    // The other events an object sends don't affect the binding, so only destruction is handled.
    if (eventCode != kWillDestroyEvent)
        return;
    AnimatorGenericBindingConstant* bindings = static_cast<AnimatorGenericBindingConstant*>(userData);
    const Object* object = static_cast<const Object*>(sender);
    // A transform curve keeps its kind: the writer counts value numbers per kind over every
    // curve, and a curve that lost its kind would shift the values of the curves after it.
    for (uint64_t i = 0; i < bindings->transformCurveCount; ++i)
        if (bindings->transformCurves[i].targetObject == object)
            bindings->transformCurves[i].targetObject = nullptr;
    // Float and reference curves can be cleared whole, unlike transform curves, because value i
    // belongs to curve i by position and not by a count per kind.
    ClearCurvesOf(bindings->floatCurves, bindings->floatCurveCount, object);
    ClearCurvesOf(bindings->pptrCurves, bindings->pptrCurveCount, object);
}

void AvatarBindingCallback(void* userData, void* sender, int eventCode)
{
    if (eventCode == kWillDestroyEvent)
        InvalidateAvatarBindingObject(static_cast<AvatarBindingConstant*>(userData), static_cast<Object*>(sender));
}

// The slot is set to null and the list keeps its length, since the slot number is the skeleton
// node. The writers skip null entries.
void InvalidateAvatarBindingObject(AvatarBindingConstant* bindings, Object* object)
{
    if (bindings == nullptr || object == nullptr)
        return;
    for (uint64_t i = 0; i < bindings->skeletonBindingCount; ++i)
        if (bindings->skeletonBindings[i] != nullptr && static_cast<Object*>(bindings->skeletonBindings[i]) == object)
            bindings->skeletonBindings[i] = nullptr;
    for (uint64_t i = 0; i < bindings->flattenedTransformCount; ++i)
        if (bindings->flattenedTransforms[i].transform != nullptr && static_cast<Object*>(bindings->flattenedTransforms[i].transform) == object)
            bindings->flattenedTransforms[i].transform = nullptr;
}

// ---- destruction ----

void DestroyControllerBindingConstant(ControllerBindingConstant* binding, kinetra::memory::Allocator& allocator)
{
    if (binding == nullptr)
        return;
    // The arrays are reached through the binding, so they go before the binding itself.
    ReleaseControllerBindingArrays(binding, allocator);
    allocator.Deallocate(binding);
}

void DestroyAnimatorGenericBindings(AnimatorGenericBindingConstant* bindings, kinetra::memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    // Must come first: the callbacks hold this record as user data, and the curve lists are needed
    // to find the registered objects. A callback that fired after the memory was freed would read
    // a dead record.
    UnregisterGenericBindingObjects(bindings);
    DestroyControllerBindingConstant(bindings->controllerBindingConstant, allocator);
    if (bindings->transformCurves != nullptr)
        allocator.Deallocate(bindings->transformCurves);
    if (bindings->floatCurves != nullptr)
        allocator.Deallocate(bindings->floatCurves);
    if (bindings->pptrCurves != nullptr)
        allocator.Deallocate(bindings->pptrCurves);
    allocator.Deallocate(bindings);
}

void DestroyAvatarBindingConstant(AvatarBindingConstant* bindings, kinetra::memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    // As with the generic bindings, the callbacks are removed while the lists that name their
    // transforms still exist.
    UnregisterAvatarBindingObjects(bindings);
    if (bindings->skeletonBindings != nullptr)
        allocator.Deallocate(bindings->skeletonBindings);
    if (bindings->flattenedTransforms != nullptr)
        allocator.Deallocate(bindings->flattenedTransforms);
    allocator.Deallocate(bindings);
}

// ---- write-back ----

void SetHumanTransformPropertyValues(const AvatarBindingConstant& avatarBinding, const kinetra::skeleton::SkeletonPose& pose)
{
    // The slots and the pose are both indexed by skeleton node. Taking the smaller count keeps the
    // loop inside both if the pose belongs to a skeleton of another size.
    const uint64_t count = avatarBinding.skeletonBindingCount < pose.m_Count ? avatarBinding.skeletonBindingCount : pose.m_Count;
    const math::xform* x = pose.m_X.Get();
    // Node 0 is the animated root, which root motion places.
    for (uint64_t i = 1; i < count; ++i)
    {
        Transform* transform = avatarBinding.skeletonBindings[i];
        if (transform == nullptr)
            continue;
        // Only position and rotation are written, which matches the change mask that
        // CreateAvatarBindingConstant sets. Scale keeps its value.
        LocalPositionField(*transform) = Vector3f(x[i].t.x, x[i].t.y, x[i].t.z);
        LocalRotationField(*transform) = NormalizeFast(x[i].q);
    }
}

void SetGenericTransformPropertyValues(const AnimatorGenericBindingConstant& bindings, const kinetra::ValueArray& values, const Transform* skip)
{
    // Next value number per kind. The case below must advance its counter even when nothing is
    // written, whether the target is gone, is the skipped transform or has no value left.
    uint32_t position = 0, rotation = 0, scale = 0;
    const math::float4* positions = values.m_PositionValues.Get();
    const math::float4* rotations = values.m_QuaternionValues.Get();
    const math::float4* scales = values.m_ScaleValues.Get();
    for (uint64_t i = 0; i < bindings.transformCurveCount; ++i)
    {
        const BoundCurve& curve = bindings.transformCurves[i];
        Transform* transform = static_cast<Transform*>(curve.targetObject);
        // The skip transform keeps its local values here, so a caller can place that one by other
        // means.
        const bool write = transform != nullptr && transform != skip;
        switch (curve.bindType)
        {
        case kBindTypeTransformPosition:
            if (write && position < values.m_PositionCount)
                LocalPositionField(*transform) = Vector3f(positions[position].x, positions[position].y, positions[position].z);
            ++position;
            break;
        case kBindTypeTransformRotation:
            // Blended quaternions need not have unit length, so they are normalised on the way
            // into the transform.
            if (write && rotation < values.m_QuaternionCount)
                LocalRotationField(*transform) = NormalizeFast(rotations[rotation]);
            ++rotation;
            break;
        case kBindTypeTransformScale:
            if (write && scale < values.m_ScaleCount)
            {
                LocalScaleField(*transform) = Vector3f(scales[scale].x, scales[scale].y, scales[scale].z);
                // The scale was written past the setter, so the transform's type, which depends on
                // it, has to be brought up to date here.
                transform->RecalculateTransformType();
            }
            ++scale;
            break;
        default:
            break;
        }
    }
}

void SetTransformPropertyApplyMainThread(Transform& root, const AnimatorGenericBindingConstant& bindings, const AvatarBindingConstant& avatarBinding,
    bool skipRoot)
{
    // Tells the hierarchy what the in-place writes changed, so it has to run after them. The
    // generic changes go out first, with all their bits in one message.
    const int generic = bindings.transformChangedMask;
    if (generic != 0)
        SendToRootOrChildren(root, skipRoot, generic);
    // Removes the bits already sent. If both masks hold position and rotation nothing is left and
    // no second message goes out; if the generic mask is 0, the avatar's bits are sent in full.
    const int avatar = avatarBinding.transformChangedMask & ~generic;
    if (avatar != 0)
        SendToRootOrChildren(root, skipRoot, avatar);
}

void SetTransformPropertyApplyMainThread(Transform& root, const AvatarBindingConstant& avatarBinding, bool skipRoot, int mask)
{
    // For callers that wrote the avatar pose alone; the mask lets them report just part of what
    // the binding can change.
    const int changed = avatarBinding.transformChangedMask & mask;
    if (changed != 0)
        SendToRootOrChildren(root, skipRoot, changed);
}

void SetFlattenedSkeletonTransformsMainThread(const AvatarBindingConstant& avatarBinding, const kinetra::skeleton::SkeletonPose& pose, const AvatarConstant*)
{
    const math::xform* x = pose.m_X.Get();
    for (uint64_t i = 0; i < avatarBinding.flattenedTransformCount; ++i)
    {
        const FlattenedTransform& entry = avatarBinding.flattenedTransforms[i];
        // The transform may have been destroyed since binding, and the index was checked against
        // the skeleton, not against this pose, so both are tested again.
        if (entry.transform == nullptr || entry.poseIndex < 0 || (uint32_t)entry.poseIndex >= pose.m_Count)
            continue;
        const math::xform& placed = x[entry.poseIndex];
        // This runs on the main thread and goes through the transform's own setter, unlike the
        // in-place writers above.
        entry.transform->SetPositionAndRotation(Vector3f(placed.t.x, placed.t.y, placed.t.z), NormalizeFast(placed.q));
    }
}

void SetGenericFloatPropertyValues(const AnimatorGenericBindingConstant& bindings, const kinetra::ValueArray& values)
{
    // Value i goes to curve i, so the shorter of the two lists sets the limit.
    const uint64_t count = bindings.floatCurveCount < values.m_FloatCount ? bindings.floatCurveCount : values.m_FloatCount;
    const float* floats = values.m_FloatValues.Get();
    // Fields written in place wake their object once, after its run of consecutive writes.
    Object* pending = nullptr;
    for (uint64_t i = 0; i < count; ++i)
    {
        const BoundCurve& curve = bindings.floatCurves[i];
        if (curve.bindType == kBindTypeUnbound)
            continue;
        // The previous object is woken when a curve with another target begins. Targets A, A, B, A
        // give three calls: A, B and A again. A curve that needs no wake-up neither ends the run
        // nor joins it.
        if (ShouldAwakeGeneric(curve) && curve.targetObject != pending)
        {
            if (pending != nullptr)
                BoundCurveValueAwakeGeneric(*pending);
            pending = curve.targetObject;
        }
        SetBoundCurveFloatValue(curve, floats[i]);
    }
    // The last run has no following curve to end it, so its object is woken here.
    if (pending != nullptr)
        BoundCurveValueAwakeGeneric(*pending);
}

void SetGenericPPtrPropertyValues(const AnimatorGenericBindingConstant& bindings, const kinetra::ValueArray& values)
{
    // Integer value i belongs to reference curve i. Unbound curves are skipped but keep their
    // place, so the numbering holds after an object was destroyed.
    const uint64_t count = bindings.pptrCurveCount < values.m_IntCount ? bindings.pptrCurveCount : values.m_IntCount;
    const int32_t* integers = values.m_IntValues.Get();
    for (uint64_t i = 0; i < count; ++i)
        if (bindings.pptrCurves[i].bindType != kBindTypeUnbound)
            SetBoundCurveIntValue(bindings.pptrCurves[i], integers[i]);
}
}
}
