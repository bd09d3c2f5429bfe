// AnimatorOverrideController: a controller asset (class ID 221) that plays another controller's
// state machines with some of its clips replaced. It stores only the base controller and the
// clip pairs; the binding set of the effective clips is built on first request.
#pragma once

#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/kinetra/memory/kinetraallocator.h"

struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    // The override when it resolves, else the original.
    PPtr<AnimationClip> GetEffectiveClip() const;

    DECLARE_SERIALIZE(AnimationClipOverride)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_OriginalClip);
        TRANSFER(m_OverrideClip);
    }
};

PPtr<AnimationClip> return_original(const AnimationClipOverride& pair);
PPtr<AnimationClip> return_override(const AnimationClipOverride& pair);
PPtr<AnimationClip> return_effective(const AnimationClipOverride& pair);

class AnimatorOverrideController : public RuntimeAnimatorController
{
    REGISTER_DERIVED_CLASS(AnimatorOverrideController, RuntimeAnimatorController)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef dynamic_array<AnimationClipOverride> AnimationClipOverrideVector;

    AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode);
    ~AnimatorOverrideController() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    kinetra::animation::ControllerConstant* GetAsset() override;
    // Builds the set when there is none.
    KorvaEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() override;
    AnimationClipVector GetAnimationClips() const override;
    KorvaStr StringFromID(uint32_t id) const override;
    AnimationClipVector GetAnimationClipsToRegister() const override { return GetOverrideClips(); }

    virtual void BuildAsset();
    virtual void ClearAsset();

    PPtr<RuntimeAnimatorController> GetAnimatorController() const { return m_Controller; }
    // Refuses, with an error, a base whose chain of bases leads back to this controller.
    void SetAnimatorController(PPtr<RuntimeAnimatorController> controller);

    AnimationClipVector GetOriginalClips() const;
    PPtr<AnimationClip> GetOriginalClip(const char* name) const;
    AnimationClipVector GetOverrideClips() const;

    void SetClip(const char* name, PPtr<AnimationClip> overrideClip);
    void SetClip(PPtr<AnimationClip> original, PPtr<AnimationClip> overrideClip);
    PPtr<AnimationClip> GetClip(const char* name, bool returnEffective) const;
    PPtr<AnimationClip> GetClip(PPtr<AnimationClip> original, bool returnEffective) const;

    // Drops every pair whose clips no longer resolve or whose original the base no longer plays.
    void PerformOverrideClipListCleanup();

    // The base changed or one of the clips did: the set is dropped and the users told.
    void OnInvalidate();

    const AnimationClipOverrideVector& GetClipPairs() const { return m_Clips; }

private:
    // The base when it resolves and does not lead back here; null otherwise.
    RuntimeAnimatorController* GetBaseController() const;
    bool LeadsBackToThis(RuntimeAnimatorController* base) const;
    const AnimationClipOverride* FindPair(int originalInstanceID) const;

    PPtr<RuntimeAnimatorController> m_Controller;
    AnimationClipOverrideVector m_Clips;
    KorvaEngine::Animation::AnimationSetBindings* m_AnimationSetBindings = nullptr;
    kinetra::memory::KinetraAllocator m_Allocator;
    UserListNode m_ControllerNode;
};

template<class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Controller);
    TRANSFER(m_Clips);
}
