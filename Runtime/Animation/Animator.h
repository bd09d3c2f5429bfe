// Animator: the engine class with class ID 95, derived from Behaviour; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/GameCode/Behaviour.h"

class AnimationClip;

class Animator : public Behaviour
{
    REGISTER_DERIVED_CLASS(Animator, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Animator(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Samples clip at time onto the animated hierarchy; false when the Animator cannot, and the
    // legacy binder samples it instead.
    bool Sample(AnimationClip& clip, float time);
};

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
