// Animation's registration and factory.
#include "Runtime/Animation/Animation.h"

#include "Runtime/Animation/AnimationState.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Animation::Animation(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void Animation::InitializeClass()
{
    AnimationState::InitializeClass();
}

void Animation::CleanupClass()
{
    AnimationState::CleanupClass();
}

IMPLEMENT_CLASS(Animation)
IMPLEMENT_OBJECT_SERIALIZE(Animation)

IMPLEMENT_REGISTER_CLASS(Animation, &Animation::InitializeClass, nullptr, &Animation::CleanupClass)
