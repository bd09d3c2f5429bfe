// AnimationClip: the engine class with class ID 74, derived from Motion; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Animation/Motion.h"

class AnimationClip : public Motion
{
    REGISTER_DERIVED_CLASS(AnimationClip, Motion)
    DECLARE_OBJECT_SERIALIZE()
public:
    AnimationClip(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
};

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
