// FixedJoint: the engine class with class ID 138, derived from Joint; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Dynamics/Joint.h"

class FixedJoint : public Joint
{
    REGISTER_DERIVED_CLASS(FixedJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    FixedJoint(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
