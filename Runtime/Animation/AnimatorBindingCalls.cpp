// The Animator's binding calls, forwarded to the generic binding layer. Where that layer is not
// in the tree, a stand-in builds the controller binding constant the evaluation needs (the
// animated values of the controller's binding set, their defaults, the skeleton map and the
// root-motion layers) and binds no object, so nothing is written back.
#include "Runtime/Animation/AnimatorBindingCalls.h"

#if __has_include("Runtime/Animation/AnimatorGenericBindings.h")

#include "Runtime/Animation/AnimatorGenericBindings.h"

namespace AnimatorBindingCalls
{
using namespace KorvaEngine::Animation;

AvatarBindingConstant* CreateAvatarBinding(Transform& root, const kinetra::animation::AvatarConstant* avatar, bool hasTransformHierarchy,
    kinetra::memory::Allocator& allocator)
{
    return hasTransformHierarchy ? CreateAvatarBindingConstant(root, avatar, allocator) : CreateAvatarBindingConstantOpt(root, avatar, allocator);
}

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

bool SkipsConstantCurves(const AnimatorGenericBindingConstant* bindings)
{
    return bindings != nullptr && bindings->skipConstantCurves;
}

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

void SendTransformChanges(Transform& root, const AnimatorGenericBindingConstant* bindings, const AvatarBindingConstant* avatarBinding, bool skipRoot)
{
    if (bindings != nullptr && avatarBinding != nullptr)
        SetTransformPropertyApplyMainThread(root, *bindings, *avatarBinding, skipRoot);
}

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
    SetGenericFloatPropertyValues(*bindings, values);
    SetGenericPPtrPropertyValues(*bindings, values);
}
}

#else

#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/memory/allocator.h"
#include "Runtime/kinetra/skeleton/skeleton.h"

namespace KorvaEngine
{
namespace Animation
{
struct AvatarBindingConstant
{
    uint64_t skeletonBindingCount = 0;
};

struct AnimatorGenericBindingConstant
{
    kinetra::animation::ControllerBindingConstant* controllerBindingConstant = nullptr;
    bool skipConstantCurves = false;
};
}
}

namespace AnimatorBindingCalls
{
namespace
{
// Per layer: whether its skeleton mask gives the root-motion bone a weight; a layer without a
// mask affects every transform.
bool* CreateRootMotionLayerFlags(const kinetra::animation::ControllerConstant& controller, const kinetra::animation::AvatarConstant* avatar,
    kinetra::memory::Allocator& allocator)
{
    if (controller.m_LayerCount == 0)
        return nullptr;
    bool* flags = allocator.ConstructArray<bool>(controller.m_LayerCount, 1);
    if (flags == nullptr)
        return nullptr;
    uint32_t rootMotionID = 0;
    if (avatar != nullptr && avatar->m_RootMotionBoneIndex != -1 && !avatar->m_AvatarSkeleton.IsNull() &&
        (uint32_t)avatar->m_RootMotionBoneIndex < avatar->m_AvatarSkeleton->m_Count)
        rootMotionID = avatar->m_AvatarSkeleton->m_ID[avatar->m_RootMotionBoneIndex];
    for (uint32_t l = 0; l < controller.m_LayerCount; ++l)
    {
        const kinetra::skeleton::SkeletonMask* mask = controller.m_LayerArray[l]->m_SkeletonMask.Get();
        flags[l] = mask == nullptr;
        if (mask != nullptr)
            for (uint32_t e = 0; e < mask->m_Count; ++e)
                if (mask->m_Data[e].m_PathHash == rootMotionID)
                {
                    flags[l] = mask->m_Data[e].m_Weight > 0.0f;
                    break;
                }
    }
    return flags;
}
}

AvatarBindingConstant* CreateAvatarBinding(Transform&, const kinetra::animation::AvatarConstant*, bool, kinetra::memory::Allocator& allocator)
{
    return allocator.Construct<AvatarBindingConstant>();
}

AnimatorGenericBindingConstant* CreateGenericBinding(const AnimationSetBindings& set, Transform&, const kinetra::animation::AvatarConstant* avatar,
    const kinetra::animation::ControllerConstant* controller, bool, kinetra::memory::Allocator& allocator)
{
    if (set.animationSet == nullptr || controller == nullptr)
        return nullptr;
    AnimatorGenericBindingConstant* bindings = allocator.Construct<AnimatorGenericBindingConstant>();
    kinetra::animation::ControllerBindingConstant* binding = allocator.Construct<kinetra::animation::ControllerBindingConstant>();
    if (bindings == nullptr || binding == nullptr)
        return nullptr;
    const kinetra::animation::AnimationSet* animationSet = set.animationSet;
    binding->m_Avatar = avatar;
    binding->m_Controller = controller;
    binding->m_AnimationSet = animationSet;
    binding->m_DynamicValuesConstant = animationSet->m_DynamicFullValuesConstant;
    kinetra::ValueArray* defaults = kinetra::CreateValueArray(binding->m_DynamicValuesConstant, allocator);
    if (defaults != nullptr && !controller->m_Values.IsNull() && !controller->m_DefaultValues.IsNull())
        kinetra::ValueArrayReverseCopy(controller->m_Values.Get(), controller->m_DefaultValues.Get(), binding->m_DynamicValuesConstant, defaults,
            animationSet->m_AdditionalIndexArray);
    binding->m_DynamicValuesDefault = defaults;
    if (avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() && avatar->m_AvatarSkeleton->m_Count > 0)
        binding->m_SkeletonTQSMap = allocator.ConstructArray<kinetra::animation::SkeletonTQSMap>(avatar->m_AvatarSkeleton->m_Count, 4);
    binding->m_RootMotionLayerMask = CreateRootMotionLayerFlags(*controller, avatar, allocator);
    bindings->controllerBindingConstant = binding;
    return bindings;
}

const kinetra::animation::ControllerBindingConstant* GetControllerBinding(const AnimatorGenericBindingConstant* bindings)
{
    return bindings != nullptr ? bindings->controllerBindingConstant : nullptr;
}

bool SkipsConstantCurves(const AnimatorGenericBindingConstant* bindings)
{
    return bindings != nullptr && bindings->skipConstantCurves;
}

void UnregisterAvatarBinding(AvatarBindingConstant*)
{
}

void UnregisterGenericBinding(AnimatorGenericBindingConstant*)
{
}

void DestroyAvatarBinding(AvatarBindingConstant* binding, kinetra::memory::Allocator& allocator)
{
    if (binding != nullptr)
        allocator.Deallocate(binding);
}

void DestroyGenericBinding(AnimatorGenericBindingConstant* bindings, kinetra::memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    if (kinetra::animation::ControllerBindingConstant* binding = bindings->controllerBindingConstant)
    {
        kinetra::DestroyValueArray(const_cast<kinetra::ValueArray*>(binding->m_DynamicValuesDefault), allocator);
        allocator.Deallocate(const_cast<kinetra::animation::SkeletonTQSMap*>(binding->m_SkeletonTQSMap));
        allocator.Deallocate(const_cast<bool*>(binding->m_RootMotionLayerMask));
        allocator.Deallocate(binding);
    }
    allocator.Deallocate(bindings);
}

void WriteHumanTransforms(const AvatarBindingConstant*, const kinetra::skeleton::SkeletonPose&)
{
}

void WriteGenericTransforms(const AnimatorGenericBindingConstant*, const kinetra::ValueArray&, Transform*)
{
}

void SendTransformChanges(Transform&, const AnimatorGenericBindingConstant*, const AvatarBindingConstant*, bool)
{
}

void WriteFlattenedTransforms(const AvatarBindingConstant*, const kinetra::skeleton::SkeletonPose&, const kinetra::animation::AvatarConstant*)
{
}

void WriteAnimatedProperties(const AnimatorGenericBindingConstant*, const kinetra::ValueArray&)
{
}
}

#endif
