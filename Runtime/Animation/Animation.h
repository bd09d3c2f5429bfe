// Animation: the engine class with class ID 111, derived from Behaviour; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/GameCode/Behaviour.h"

class Animation : public Behaviour
{
    REGISTER_DERIVED_CLASS(Animation, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Animation(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
};

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
