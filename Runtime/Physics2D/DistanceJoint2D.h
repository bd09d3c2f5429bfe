// DistanceJoint2D: the engine class with class ID 232, derived from Joint2D. Like a rope, it lets
// an anchor of body A and one of body B come closer than a maximum distance but never part
// farther: a Box2D distance joint without stiffness, from (almost) 0 to that distance.
#pragma once

#include "Runtime/Physics2D/Joint2D.h"

class DistanceJoint2D : public Joint2D
{
    REGISTER_DERIVED_CLASS(DistanceJoint2D, Joint2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    DistanceJoint2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void Create() override;

    // Clamps, stores, and changes a live joint in place.
    float GetDistance() const { return m_Distance; }
    void SetDistance(float distance);

private:
    float m_Distance;
};

template<class TransferFunction>
void DistanceJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferAnchors(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
}
