// The Animator's binding calls, forwarded to the generic binding layer.
#include "Runtime/Animation/AnimatorBindingCalls.h"

#include "Runtime/Animation/AnimatorGenericBindings.h"

namespace AnimatorBindingCalls
{
using namespace KorvaEngine::Animation;

// Chooses a binding function or guards it against null, then forwards the call and keeps no state
// of its own. The create calls pick the plain or the Opt variant by hasTransformHierarchy. The
// getters, unregister calls and writers treat a null binding as nothing to do, so an animator
// without bindings needs no test before them, whereas the destroy calls pass their pointer on
// unchecked.
AvatarBindingConstant* CreateAvatarBinding(Transform& root, const kinetra::animation::AvatarConstant* avatar, bool hasTransformHierarchy,
    kinetra::memory::Allocator& allocator)
{
    return hasTransformHierarchy ? CreateAvatarBindingConstant(root, avatar, allocator) : CreateAvatarBindingConstantOpt(root, avatar, allocator);
}

// Switches on the same flag as CreateAvatarBinding, so passing one value to both gives a matching
// pair.
AnimatorGenericBindingConstant* CreateGenericBinding(const AnimationSetBindings& set, Transform& root, const kinetra::animation::AvatarConstant* avatar,
    const kinetra::animation::ControllerConstant* controller, bool hasTransformHierarchy, kinetra::memory::Allocator& allocator)
{
    return hasTransformHierarchy ? CreateAnimatorGenericBindings(set, root, avatar, controller, allocator)
                                 : CreateAnimatorGenericBindingsOpt(set, root, avatar, controller, allocator);
}

const kinetra::animation::ControllerBindingConstant* GetControllerBinding(const AnimatorGenericBindingConstant* bindings)
{
    return bindings != nullptr ? bindings->controllerBindingConstant : nullptr;
}

// Without bindings the answer is false: no curve counts as skipped.
bool SkipsConstantCurves(const AnimatorGenericBindingConstant* bindings)
{
    return bindings != nullptr && bindings->skipConstantCurves;
}

// Has to run before the binding's memory is dropped, because the bound objects' callbacks point
// into it.
void UnregisterAvatarBinding(AvatarBindingConstant* binding)
{
    if (binding != nullptr)
        UnregisterAvatarBindingObjects(binding);
}

void UnregisterGenericBinding(AnimatorGenericBindingConstant* bindings)
{
    if (bindings != nullptr)
        UnregisterGenericBindingObjects(bindings);
}

// Expects the allocator the binding was created from.
void DestroyAvatarBinding(AvatarBindingConstant* binding, kinetra::memory::Allocator& allocator)
{
    DestroyAvatarBindingConstant(binding, allocator);
}

void DestroyGenericBinding(AnimatorGenericBindingConstant* bindings, kinetra::memory::Allocator& allocator)
{
    DestroyAnimatorGenericBindings(bindings, allocator);
}

void WriteHumanTransforms(const AvatarBindingConstant* binding, const kinetra::skeleton::SkeletonPose& pose)
{
    if (binding != nullptr)
        SetHumanTransformPropertyValues(*binding, pose);
}

void WriteGenericTransforms(const AnimatorGenericBindingConstant* bindings, const kinetra::ValueArray& values, Transform* skip)
{
    if (bindings != nullptr)
        SetGenericTransformPropertyValues(*bindings, values, skip);
}

// Needs both bindings; if either is null, no change is sent at all, not even for the other one.
void SendTransformChanges(Transform& root, const AnimatorGenericBindingConstant* bindings, const AvatarBindingConstant* avatarBinding, bool skipRoot)
{
    if (bindings != nullptr && avatarBinding != nullptr)
        SetTransformPropertyApplyMainThread(root, *bindings, *avatarBinding, skipRoot);
}

// For the main thread only, and takes the pose in global space.
void WriteFlattenedTransforms(const AvatarBindingConstant* binding, const kinetra::skeleton::SkeletonPose& globalPose,
    const kinetra::animation::AvatarConstant* avatar)
{
    if (binding != nullptr)
        SetFlattenedSkeletonTransformsMainThread(*binding, globalPose, avatar);
}

void WriteAnimatedProperties(const AnimatorGenericBindingConstant* bindings, const kinetra::ValueArray& values)
{
    if (bindings == nullptr)
        return;
    // Floats are written before object references, both from the same value array.
    SetGenericFloatPropertyValues(*bindings, values);
    SetGenericPPtrPropertyValues(*bindings, values);
}
}
