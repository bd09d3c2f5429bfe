// Animator's registration and factory.
#include "Runtime/Animation/Animator.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/clipmuscle.h"
#include "Runtime/kinetra/statemachine/statemachine.h"

Animator::Animator(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void Animator::InitializeClass()
{
    kinetra::animation::AvatarConstant::InitializeClass();
    kinetra::animation::ControllerConstant::InitializeClass();
    kinetra::statemachine::StateConstant::InitializeClass();
    // Before any clip is evaluated or a muscle looked up by name.
    kinetra::animation::InitializeMuscleClipTables();
}

void Animator::CleanupClass()
{
}

bool Animator::Sample(AnimationClip&, float)
{
    // The Animator does not evaluate clips yet.
    return false;
}

IMPLEMENT_CLASS(Animator)
IMPLEMENT_OBJECT_SERIALIZE(Animator)

IMPLEMENT_REGISTER_CLASS(Animator, &Animator::InitializeClass, nullptr, &Animator::CleanupClass)
