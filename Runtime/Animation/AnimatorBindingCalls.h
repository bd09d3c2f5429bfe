// Every call the Animator makes into the binding layer that ties its evaluated values to the
// objects of its hierarchy: building and dropping the avatar and controller bindings, and the
// per-frame write-back (worker part and main-thread part). Kept in one place so that the
// Animator does not depend on how the bindings are laid out.
#pragma once

#include <cstdint>

class Transform;

namespace kinetra
{
struct ValueArray;
namespace memory
{
class Allocator;
}
namespace skeleton
{
struct SkeletonPose;
}
namespace animation
{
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
struct AnimatorGenericBindingConstant;
struct AvatarBindingConstant;
}
}

namespace AnimatorBindingCalls
{
using KorvaEngine::Animation::AnimationSetBindings;
using KorvaEngine::Animation::AnimatorGenericBindingConstant;
using KorvaEngine::Animation::AvatarBindingConstant;

// Building, on the main thread; hasTransformHierarchy picks the full or the flattened form.
AvatarBindingConstant* CreateAvatarBinding(Transform& root, const kinetra::animation::AvatarConstant* avatar, bool hasTransformHierarchy,
    kinetra::memory::Allocator& allocator);
AnimatorGenericBindingConstant* CreateGenericBinding(const AnimationSetBindings& set, Transform& root, const kinetra::animation::AvatarConstant* avatar,
    const kinetra::animation::ControllerConstant* controller, bool hasTransformHierarchy, kinetra::memory::Allocator& allocator);

// What the evaluation reads of the controller binding.
const kinetra::animation::ControllerBindingConstant* GetControllerBinding(const AnimatorGenericBindingConstant* bindings);
// The clip memories need only each clip's used curves.
bool SkipsConstantCurves(const AnimatorGenericBindingConstant* bindings);

// Dropping: the callbacks on bound objects only, or everything (null does nothing).
void UnregisterAvatarBinding(AvatarBindingConstant* binding);
void UnregisterGenericBinding(AnimatorGenericBindingConstant* bindings);
void DestroyAvatarBinding(AvatarBindingConstant* binding, kinetra::memory::Allocator& allocator);
void DestroyGenericBinding(AnimatorGenericBindingConstant* bindings, kinetra::memory::Allocator& allocator);

// Worker part of the write: local transform fields only, no messages. skip is the transform
// that root motion moves instead, or null.
void WriteHumanTransforms(const AvatarBindingConstant* binding, const kinetra::skeleton::SkeletonPose& pose);
void WriteGenericTransforms(const AnimatorGenericBindingConstant* bindings, const kinetra::ValueArray& values, Transform* skip);

// Main-thread part: change notifications, the flattened transforms and the animated properties.
void SendTransformChanges(Transform& root, const AnimatorGenericBindingConstant* bindings, const AvatarBindingConstant* avatarBinding, bool skipRoot);
void WriteFlattenedTransforms(const AvatarBindingConstant* binding, const kinetra::skeleton::SkeletonPose& globalPose,
    const kinetra::animation::AvatarConstant* avatar);
void WriteAnimatedProperties(const AnimatorGenericBindingConstant* bindings, const kinetra::ValueArray& values);
}
