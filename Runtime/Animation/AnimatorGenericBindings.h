// The Animator's generic bindings: a controller's binding set and its avatar bound to the
// transforms and components under one animated root, the controller binding constant the Kinetra
// evaluation reads, destroy callbacks on every bound object, and the per-frame write-back of the
// evaluated values (local transforms in the write job, everything else on the main thread).
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"

class Object;
class Transform;

namespace kinetra
{
class crc32;
struct ValueArray;
struct ValueArrayConstant;
namespace memory { class Allocator; }
namespace skeleton { struct SkeletonPose; }
namespace animation
{
struct AnimationSet;
struct AvatarConstant;
struct ControllerBindingConstant;
struct ControllerConstant;
}
}

namespace KorvaEngine
{
namespace Animation
{
struct AnimationSetBindings;
struct BoundCurve;

// One transform found under the animated root while binding.
struct BoundTransform
{
    uint32_t pathHash;
    Transform* transform;
    // The avatar skeleton node of the transform, or -1.
    int32_t skeletonIndex;
};

struct AnimatorGenericBindingConstant
{
    // 0 in the optimised mode: transform values travel through the skeleton pose there.
    uint64_t transformCurveCount;
    BoundCurve* transformCurves;
    uint64_t floatCurveCount;
    BoundCurve* floatCurves;
    uint64_t pptrCurveCount;
    BoundCurve* pptrCurves;
    // Sent after the transform writes: position and rotation, plus scale when a scale is bound.
    int32_t transformChangedMask;
    kinetra::animation::ControllerBindingConstant* controllerBindingConstant;
    // Every constant transform binding matched its default and was dropped: the Animator sizes
    // its clip memories to the clips' used curve counts.
    bool skipConstantCurves;
};

// An exposed transform of an optimised hierarchy and the pose element that places it.
struct FlattenedTransform
{
    Transform* transform;
    int32_t skeletonIndex;
    int32_t poseIndex;
};

struct AvatarBindingConstant
{
    uint64_t skeletonBindingCount;
    // Per avatar skeleton node, the transform a humanoid pose drives, else null.
    Transform** skeletonBindings;
    int32_t transformChangedMask;
    uint64_t flattenedTransformCount;
    FlattenedTransform* flattenedTransforms;
};

// ---- building (main thread) ----
// Everything returned comes from allocator; null when the allocator fails.

// Full hierarchy: transform curves for the transforms under root, floats and object references
// bound to their components.
AnimatorGenericBindingConstant* CreateAnimatorGenericBindings(const AnimationSetBindings& set, Transform& root, const kinetra::animation::AvatarConstant* avatar,
    const kinetra::animation::ControllerConstant* controller, kinetra::memory::Allocator& allocator);
// Optimised hierarchy: only the root and the exposed transforms under it exist; transforms are
// matched by the avatar's name IDs and no transform curve is made.
AnimatorGenericBindingConstant* CreateAnimatorGenericBindingsOpt(const AnimationSetBindings& set, Transform& root, const kinetra::animation::AvatarConstant* avatar,
    const kinetra::animation::ControllerConstant* controller, kinetra::memory::Allocator& allocator);
AvatarBindingConstant* CreateAvatarBindingConstant(Transform& root, const kinetra::animation::AvatarConstant* avatar, kinetra::memory::Allocator& allocator);
AvatarBindingConstant* CreateAvatarBindingConstantOpt(Transform& root, const kinetra::animation::AvatarConstant* avatar, kinetra::memory::Allocator& allocator);
// The first valueCount values of setValues, their defaults, the TQS map and the layers' root
// motion flags.
kinetra::animation::ControllerBindingConstant* CreateControllerBindingConstant(const kinetra::animation::ControllerConstant* controller,
    const kinetra::animation::AnimationSet* set, const kinetra::ValueArrayConstant* setValues, uint32_t valueCount,
    const kinetra::animation::AvatarConstant* avatar, kinetra::memory::Allocator& allocator);

// Steps of the builders.
// Appends transform and, depth first, its descendants, each with the ID of its path below the
// first transform and its skeleton node: by skeleton node ID, or by the avatar's name IDs.
void GenerateTransformBindingMapRecursive(Transform& transform, const kinetra::crc32& pathRegister, dynamic_array<BoundTransform>& bindings,
    const kinetra::animation::AvatarConstant* avatar, bool useSkeletonIDs);
// How many transform bindings to bind: the varying ones and the constant ones up to the last
// that differs from its default.
int CalculateTransformBindingSizeBasedOnConstantOptimization(const AnimationSetBindings& set, const dynamic_array<BoundTransform>& transformMap,
    const int* transformIndex, const kinetra::animation::AvatarConstant* avatar, bool hasHierarchy);
void InitializeDefaultValues(const AnimatorGenericBindingConstant& bindings, const kinetra::animation::AvatarConstant* avatar, bool hasHierarchy,
    kinetra::animation::ControllerBindingConstant& controllerBinding);
int SkeletonFindNodeIndexByNameID(const kinetra::animation::AvatarConstant* avatar, uint32_t nameID);
int FindTransformBindingIndexBySkeletonIndex(const dynamic_array<BoundTransform>& transformMap, int skeletonIndex);
int FindTransformBindingIndexByBindingHash(const dynamic_array<BoundTransform>& transformMap, uint32_t pathHash);

// ---- destroy notification (main thread) ----
void RegisterGenericBindingObjects(AnimatorGenericBindingConstant* bindings);
void UnregisterGenericBindingObjects(AnimatorGenericBindingConstant* bindings);
void RegisterAvatarBindingObjects(AvatarBindingConstant* bindings);
void UnregisterAvatarBindingObjects(AvatarBindingConstant* bindings);
// Unbind every curve or slot of the object being destroyed (event 2); other events are ignored.
void GenericBindingCallback(void* userData, void* sender, int eventCode);
void AvatarBindingCallback(void* userData, void* sender, int eventCode);
void InvalidateAvatarBindingObject(AvatarBindingConstant* bindings, Object* object);

// ---- destruction (main thread); each ignores null ----
void DestroyAnimatorGenericBindings(AnimatorGenericBindingConstant* bindings, kinetra::memory::Allocator& allocator);
void DestroyAvatarBindingConstant(AvatarBindingConstant* bindings, kinetra::memory::Allocator& allocator);
void DestroyControllerBindingConstant(kinetra::animation::ControllerBindingConstant* binding, kinetra::memory::Allocator& allocator);

// ---- write-back, in this order each frame ----
// In the Animator's write job (any thread): local fields only, no messages. The human writer
// needs a humanoid avatar; skip is a transform never written (the Animator's own when root
// motion moves it), or null.
void SetHumanTransformPropertyValues(const AvatarBindingConstant& avatarBinding, const kinetra::skeleton::SkeletonPose& pose);
void SetGenericTransformPropertyValues(const AnimatorGenericBindingConstant& bindings, const kinetra::ValueArray& values, const Transform* skip);
// Main thread, after the write jobs: the change messages of the full hierarchy (to root, or with
// skipRoot to each of its direct children), or the placing of the optimised hierarchy's exposed
// transforms from a world-space pose; then the properties.
void SetTransformPropertyApplyMainThread(Transform& root, const AnimatorGenericBindingConstant& bindings, const AvatarBindingConstant& avatarBinding,
    bool skipRoot);
// Sends only mask ANDed with the avatar's flags.
void SetTransformPropertyApplyMainThread(Transform& root, const AvatarBindingConstant& avatarBinding, bool skipRoot, int mask);
void SetFlattenedSkeletonTransformsMainThread(const AvatarBindingConstant& avatarBinding, const kinetra::skeleton::SkeletonPose& pose,
    const kinetra::animation::AvatarConstant* avatar);
void SetGenericFloatPropertyValues(const AnimatorGenericBindingConstant& bindings, const kinetra::ValueArray& values);
void SetGenericPPtrPropertyValues(const AnimatorGenericBindingConstant& bindings, const kinetra::ValueArray& values);
}
}
