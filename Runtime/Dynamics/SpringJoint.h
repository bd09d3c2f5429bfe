// SpringJoint: the engine class with class ID 145, derived from Joint; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Dynamics/Joint.h"

class SpringJoint : public Joint
{
    REGISTER_DERIVED_CLASS(SpringJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    SpringJoint(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
