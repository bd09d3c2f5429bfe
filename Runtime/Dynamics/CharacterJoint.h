// CharacterJoint: the engine class with class ID 144, derived from Joint; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Dynamics/Joint.h"

class CharacterJoint : public Joint
{
    REGISTER_DERIVED_CLASS(CharacterJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    CharacterJoint(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void CharacterJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
