// SpringJoint2D: the spring over Box2D's distance joint. Box2D takes a stiffness and a damping
// in place of a frequency, so both are worked out again whenever either body's mass changes.
#include "Runtime/Physics2D/SpringJoint2D.h"

#include <box2d/b2_distance_joint.h>
#include <box2d/b2_common.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

namespace
{
const float kDefaultSpringDistance2D = 1.0f;
const float kDefaultSpringFrequency2D = 10.0f;
}

SpringJoint2D::SpringJoint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Distance(kDefaultSpringDistance2D)
    , m_DampingRatio(0.0f)
    , m_Frequency(kDefaultSpringFrequency2D)
{
}

void SpringJoint2D::Reset()
{
    Super::Reset();
    m_Distance = kDefaultSpringDistance2D;
    m_DampingRatio = 0.0f;
    m_Frequency = kDefaultSpringFrequency2D;
    ResetAnchors();
}

void SpringJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampJointValue2D(m_Distance, kJointMinimumDistance2D, kJointGeneralBound2D);
    m_DampingRatio = ClampJointValue2D(m_DampingRatio, 0.0f, 1.0f);
    m_Frequency = ClampJointValue2D(m_Frequency, 0.0f, kJointGeneralBound2D);
    CheckAnchorsConsistency();
}

void SpringJoint2D::Create()
{
    if (!HasActiveGameObject())
        return;
    b2DistanceJointDef definition;
    GetLocalAnchors(definition.localAnchorA, definition.localAnchorB);
    definition.length = m_Distance;
    definition.minLength = m_Distance;
    definition.maxLength = m_Distance;
    FinalizeCreateJoint(definition);
    ApplySpring();
}

void SpringJoint2D::ApplySpring()
{
    b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(GetJoint());
    if (joint == nullptr)
        return;
    float stiffness = 0.0f;
    float damping = 0.0f;
    // A spring moves freely within its bounds; frequency 0 keeps the length exactly.
    float minLength = m_Distance;
    float maxLength = m_Distance;
    if (m_Frequency > 0.0f)
    {
        b2LinearStiffness(stiffness, damping, m_Frequency, m_DampingRatio, joint->GetBodyA(), joint->GetBodyB());
        minLength = 0.0f;
        maxLength = b2_maxFloat;
    }
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
    // Box2D drops a constraint's warm-starting impulse whenever its length is set, so only
    // what changed is set.
    if (joint->GetLength() != m_Distance)
        joint->SetLength(m_Distance);
    const bool bounded = m_Frequency <= 0.0f;
    const bool wasBounded = joint->GetMaxLength() <= joint->GetMinLength();
    if (bounded != wasBounded || (bounded && joint->GetMinLength() != m_Distance))
    {
        // Each bound is clamped by the other: open the upper one first.
        joint->SetMaxLength(b2_maxFloat);
        joint->SetMinLength(minLength);
        joint->SetMaxLength(maxLength);
    }
}

void SpringJoint2D::BodyMassChanged()
{
    ApplySpring();
}

void SpringJoint2D::SetDistance(float distance)
{
    m_Distance = ClampJointValue2D(distance, kJointMinimumDistance2D, kJointGeneralBound2D);
    ApplySpring();
}

void SpringJoint2D::SetDampingRatio(float ratio)
{
    m_DampingRatio = ClampJointValue2D(ratio, 0.0f, 1.0f);
    ApplySpring();
}

void SpringJoint2D::SetFrequency(float frequency)
{
    m_Frequency = ClampJointValue2D(frequency, 0.0f, kJointGeneralBound2D);
    ApplySpring();
}

IMPLEMENT_CLASS(SpringJoint2D)
IMPLEMENT_OBJECT_SERIALIZE(SpringJoint2D)

IMPLEMENT_REGISTER_CLASS(SpringJoint2D, nullptr, nullptr, nullptr)
