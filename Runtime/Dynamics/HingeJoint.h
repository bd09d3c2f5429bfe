// HingeJoint: the engine class with class ID 59, derived from Joint; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Dynamics/Joint.h"

class HingeJoint : public Joint
{
    REGISTER_DERIVED_CLASS(HingeJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    HingeJoint(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
