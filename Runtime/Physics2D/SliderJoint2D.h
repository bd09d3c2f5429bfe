// SliderJoint2D: the engine class with class ID 234, derived from Joint2D; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Physics2D/Joint2D.h"

class SliderJoint2D : public Joint2D
{
    REGISTER_DERIVED_CLASS(SliderJoint2D, Joint2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    SliderJoint2D(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void SliderJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
