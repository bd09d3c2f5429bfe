// FixedJoint (class ID 138): welds its body to the connected body, or to the world, over a kit D6
// joint with all six motions locked. Only the connected body and the break limits are stored, so a
// loaded fixed joint holds the two bodies in the pose they have when its kit joint is made.
#pragma once

#include "Runtime/Dynamics/Joint.h"

class FixedJoint : public Joint
{
    REGISTER_DERIVED_CLASS(FixedJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    FixedJoint(MemLabelId label, ObjectCreationMode mode);

    void Create() override;
    void ApplySetupAxesToDesc(int parts) override;
};

template<class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferConnectedBody(transfer);
    TransferTail(transfer);
}
