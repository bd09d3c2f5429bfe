// Joint: the abstract engine class with class ID 57, derived from Component; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/Component.h"

class NxJoint;

class Joint : public Korva::Component
{
    REGISTER_DERIVED_CLASS(Joint, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Joint(MemLabelId label, ObjectCreationMode mode);

    NxJoint* GetJoint() const { return m_Joint; }
    // The kit released the joint (it broke).
    void ForgetJoint() { m_Joint = nullptr; }

protected:
    NxJoint* m_Joint;
};

template<class TransferFunction>
void Joint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
