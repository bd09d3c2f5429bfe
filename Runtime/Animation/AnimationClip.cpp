// AnimationClip's registration and factory.
#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

AnimationClip::AnimationClip(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void AnimationClip::InitializeClass()
{
}

void AnimationClip::CleanupClass()
{
}

IMPLEMENT_CLASS(AnimationClip)
IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)

IMPLEMENT_REGISTER_CLASS(AnimationClip, &AnimationClip::InitializeClass, nullptr, &AnimationClip::CleanupClass)
