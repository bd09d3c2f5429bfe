// AnimatorOverrideController's registration and factory.
#include "Runtime/Animation/AnimatorOverrideController.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AnimatorOverrideController::AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void AnimatorOverrideController::InitializeClass()
{
}

void AnimatorOverrideController::CleanupClass()
{
}

IMPLEMENT_CLASS(AnimatorOverrideController)
IMPLEMENT_OBJECT_SERIALIZE(AnimatorOverrideController)

IMPLEMENT_REGISTER_CLASS(AnimatorOverrideController, &AnimatorOverrideController::InitializeClass, nullptr, &AnimatorOverrideController::CleanupClass)
