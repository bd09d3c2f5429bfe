// HingeJoint2D: the engine class with class ID 233, derived from Joint2D; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Physics2D/Joint2D.h"

class HingeJoint2D : public Joint2D
{
    REGISTER_DERIVED_CLASS(HingeJoint2D, Joint2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    HingeJoint2D(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void HingeJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
