// AnimatorController: the controller asset (class ID 91) that stores a Kinetra controller constant,
// the names of its IDs and its clips. The constant is read straight into the controller's own
// chained allocator; the binding set of the clips is built at wake-up and again after a clip
// changed, in an allocator of its own.
#pragma once

#include <cstdint>

#include "Runtime/Animation/KinetraUtility.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/kinetra/memory/chainedallocator.h"

class AnimatorController : public RuntimeAnimatorController
{
    REGISTER_DERIVED_CLASS(AnimatorController, RuntimeAnimatorController)
    DECLARE_OBJECT_SERIALIZE()
public:
    AnimatorController(MemLabelId label, ObjectCreationMode mode);
    ~AnimatorController() override;

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override {}

    kinetra::animation::ControllerConstant* GetAsset() override { return m_Controller; }
    // After a clip changed, the set is built anew on the first request.
    KorvaEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() override;
    AnimationClipVector GetAnimationClips() const override { return m_AnimationClips; }
    // The list itself, for a caller that copies only what it needs.
    const AnimationClipVector& GetAnimationClipList() const { return m_AnimationClips; }
    KorvaStr StringFromID(uint32_t id) const override { return FindString(m_TOS, id); }
    AnimationClipVector GetAnimationClipsToRegister() const override { return GetAnimationClips(); }

    // Drops the constant, the binding set, the names and the clip list.
    void ClearAsset();
    void OnInvalidateAnimatorController();
    // A clip this controller plays changed: the users are told first, then the binding set,
    // whose clip records point into the clip's old muscle clip, is dropped.
    void OnDidModifyMotion();

    const TOSVector& GetTOS() const { return m_TOS; }
    uint32_t GetControllerSize() const { return m_ControllerSize; }

private:
    friend struct AnimatorControllerTestAccess;

    template<class TransferFunction>
    void TransferConstant(TransferFunction& transfer);
    void CheckConstantAfterRead(bool readFailed);
    void BuildAnimationSetBindings();
    void DropAnimationSetBindings();

    AnimationClipVector m_AnimationClips;
    kinetra::memory::ChainedAllocator m_Allocator;
    kinetra::animation::ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    KorvaEngine::Animation::AnimationSetBindings* m_AnimationSetBindings = nullptr;
    // Released with the dropped set, so rebuilding after clip changes does not grow the memory.
    kinetra::memory::ChainedAllocator m_BindingAllocator;
    // The set was dropped after wake-up and is rebuilt on request.
    bool m_RebuildBindings = false;
    TOSVector m_TOS;
};
