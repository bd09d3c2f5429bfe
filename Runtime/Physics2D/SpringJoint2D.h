// SpringJoint2D: the engine class with class ID 231, derived from Joint2D. It pulls an anchor of
// body A and one of body B towards a rest distance like a damped spring: a Box2D distance joint
// whose stiffness and damping follow from the frequency, the damping ratio and the bodies'
// masses. Frequency 0 holds the distance rigidly.
#pragma once

#include "Runtime/Physics2D/Joint2D.h"

class SpringJoint2D : public Joint2D
{
    REGISTER_DERIVED_CLASS(SpringJoint2D, Joint2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    SpringJoint2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void Create() override;
    void BodyMassChanged() override;

    // Each clamps, stores, and changes a live joint in place.
    float GetDistance() const { return m_Distance; }
    void SetDistance(float distance);
    float GetDampingRatio() const { return m_DampingRatio; }
    void SetDampingRatio(float ratio);
    float GetFrequency() const { return m_Frequency; }
    void SetFrequency(float frequency);

private:
    // Stiffness, damping and length bounds of the live joint from the stored values and the
    // bodies' present masses.
    void ApplySpring();

    float m_Distance;
    float m_DampingRatio;
    float m_Frequency;
};

template<class TransferFunction>
void SpringJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferAnchors(transfer);
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
}
