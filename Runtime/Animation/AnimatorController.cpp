// AnimatorController's registration and factory.
#include "Runtime/Animation/AnimatorController.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AnimatorController::AnimatorController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void AnimatorController::InitializeClass()
{
}

void AnimatorController::CleanupClass()
{
}

IMPLEMENT_CLASS(AnimatorController)
IMPLEMENT_OBJECT_SERIALIZE(AnimatorController)

IMPLEMENT_REGISTER_CLASS(AnimatorController, &AnimatorController::InitializeClass, nullptr, &AnimatorController::CleanupClass)
