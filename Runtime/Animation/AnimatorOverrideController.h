// AnimatorOverrideController: the engine class with class ID 221, derived from RuntimeAnimatorController; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Animation/RuntimeAnimatorController.h"

class AnimatorOverrideController : public RuntimeAnimatorController
{
    REGISTER_DERIVED_CLASS(AnimatorOverrideController, RuntimeAnimatorController)
    DECLARE_OBJECT_SERIALIZE()
public:
    AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
};

template<class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
