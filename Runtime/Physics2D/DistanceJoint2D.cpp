// DistanceJoint2D: the rope over Box2D's distance joint, held only at its maximum length.
#include "Runtime/Physics2D/DistanceJoint2D.h"

#include <box2d/b2_distance_joint.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

namespace
{
const float kDefaultRopeDistance2D = 1.0f;
}

DistanceJoint2D::DistanceJoint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Distance(kDefaultRopeDistance2D)
{
}

void DistanceJoint2D::Reset()
{
    Super::Reset();
    // The field is set directly and not through SetDistance, so this line leaves a live joint as
    // it is.
    m_Distance = kDefaultRopeDistance2D;
    ResetAnchors();
}

void DistanceJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Transfer fills m_Distance without the clamp in SetDistance, so the same bounds are applied
    // here to a loaded value.
    m_Distance = ClampJointValue2D(m_Distance, kJointMinimumDistance2D, kJointGeneralBound2D);
    CheckAnchorsConsistency();
}

void DistanceJoint2D::Create()
{
    if (!HasActiveGameObject())
        return;
    b2DistanceJointDef definition;
    GetLocalAnchors(definition.localAnchorA, definition.localAnchorB);
    definition.length = m_Distance;
    // With no stiffness and a minimum below the maximum, Box2D applies no spring towards length
    // and solves only the limits. Equal limits would make a rigid rod instead of a rope.
    definition.minLength = 0.0f;
    definition.maxLength = m_Distance;
    definition.stiffness = 0.0f;
    definition.damping = 0.0f;
    FinalizeCreateJoint(definition);
}

void DistanceJoint2D::SetDistance(float distance)
{
    m_Distance = ClampJointValue2D(distance, kJointMinimumDistance2D, kJointGeneralBound2D);
    if (b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(GetJoint()))
    {
        // The maximum is what restrains the bodies; the length is kept equal to it, as in Create.
        joint->SetLength(m_Distance);
        joint->SetMaxLength(m_Distance);
    }
}

IMPLEMENT_CLASS(DistanceJoint2D)
IMPLEMENT_OBJECT_SERIALIZE(DistanceJoint2D)

IMPLEMENT_REGISTER_CLASS(DistanceJoint2D, nullptr, nullptr, nullptr)
