// SliderJoint2D: the engine class with class ID 234, derived from Joint2D. Body B slides along
// one axis relative to body A without turning, optionally driven by a motor and bounded by
// translation limits (a Box2D prismatic joint). The axis is a world angle in degrees, taken into
// body A's frame at every build; 0 points along world -y, 90 along +x.
#pragma once

#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/JointValues2D.h"

class SliderJoint2D : public Joint2D
{
    REGISTER_DERIVED_CLASS(SliderJoint2D, Joint2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    SliderJoint2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void Create() override;
    void ReCreate() override;

    // Clamps, stores, and builds a live joint again along the new axis.
    float GetAngle() const { return m_Angle; }
    void SetAngle(float angle);
    // The motor and limit setters clamp, store, switch on and change a live joint in place.
    // Motor speeds go through the degrees-to-radians factor, as stored games are tuned to it.
    bool GetUseMotor() const { return m_UseMotor; }
    void SetUseMotor(bool use);
    const JointMotor2D& GetMotor() const { return m_Motor; }
    void SetMotor(const JointMotor2D& motor);
    bool GetUseLimits() const { return m_UseLimits; }
    void SetUseLimits(bool use);
    const JointTranslationLimits2D& GetLimits() const { return m_TranslationLimits; }
    void SetLimits(const JointTranslationLimits2D& limits);

private:
    float m_Angle;
    bool m_UseMotor;
    JointMotor2D m_Motor;
    bool m_UseLimits;
    JointTranslationLimits2D m_TranslationLimits;
    float m_CachedReferenceAngle;
};

template<class TransferFunction>
void SliderJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferAnchors(transfer);
    transfer.Transfer(m_Angle, "m_Angle");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_TranslationLimits, "m_TranslationLimits");
}
