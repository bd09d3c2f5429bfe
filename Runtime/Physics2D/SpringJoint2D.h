// SpringJoint2D: the engine class with class ID 231, derived from Joint2D; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Physics2D/Joint2D.h"

class SpringJoint2D : public Joint2D
{
    REGISTER_DERIVED_CLASS(SpringJoint2D, Joint2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    SpringJoint2D(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void SpringJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
