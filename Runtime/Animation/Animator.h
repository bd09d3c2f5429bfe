// Animator: the engine class with class ID 95, derived from Behaviour; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/GameCode/Behaviour.h"

class Animator : public Behaviour
{
    REGISTER_DERIVED_CLASS(Animator, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Animator(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
};

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
