// SpringJoint (class ID 145): keeps the distance between its anchor and the connected anchor
// between a minimum and a maximum and pulls back with a damped spring, over the kit's distance
// joint. Its axis is not stored.
#pragma once

#include "Runtime/Dynamics/Joint.h"

class NxDistanceJointDesc;

class SpringJoint : public Joint
{
    REGISTER_DERIVED_CLASS(SpringJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()
public:
    SpringJoint(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void Create() override;
    void ApplySetupAxesToDesc(int parts) override;

    float GetSpring() const { return m_Spring; }
    float GetDamper() const { return m_Damper; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    // Change a live kit joint in place: its actors, frames and flags stay.
    void SetSpring(float spring);
    void SetDamper(float damper);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);

private:
    // The kit's range: the smaller of the two stored distances and the larger.
    void WriteDistances(NxDistanceJointDesc& desc) const;

    float m_MinDistance;
    float m_MaxDistance;
    float m_Spring;
    float m_Damper;
};

template<class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferHead(transfer, false);
    transfer.Transfer(m_Spring, "m_Spring", kJointFieldMetaFlags);
    transfer.Transfer(m_Damper, "m_Damper", kJointFieldMetaFlags);
    transfer.Transfer(m_MinDistance, "m_MinDistance", kJointFieldMetaFlags);
    transfer.Transfer(m_MaxDistance, "m_MaxDistance", kJointFieldMetaFlags);
    TransferTail(transfer);
}
