// DistanceJoint2D: the engine class with class ID 232, derived from Joint2D; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Physics2D/Joint2D.h"

class DistanceJoint2D : public Joint2D
{
    REGISTER_DERIVED_CLASS(DistanceJoint2D, Joint2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    DistanceJoint2D(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void DistanceJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
