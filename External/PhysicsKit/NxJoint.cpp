// Joints over the library's constraints. The library's body A is the joint's first actor and B
// its second (the scene's still world body for the world), so that the library measures the first
// actor's frame against the second's. Revolute and D6 joints are six-degree-of-freedom spring
// constraints: each axis locked, limited or free, limits with their bounce, the motor, springs and
// drives as its motors and springs, planned again before a step whenever they depend on where the
// bodies are (soft limits, capped drives, free-spinning motors). The distance joint is a
// constraint of its own: one row along the line between the anchors. Breaking is judged after
// each step from the force and torque the constraint bore, at the first actor's anchor.
#include "External/PhysicsKit/NxJoint.h"

#include <algorithm>
#include <cmath>

#include "External/PhysicsKit/BulletBridge.h"
#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxScene.h"

namespace
{
const float kParallelTolerance = 1e-6f;

bool IsFiniteDesc(const NxJointLimitSoftDesc& limit)
{
    return IsFiniteValue(limit.value) && IsFiniteValue(limit.restitution) && IsFiniteValue(limit.spring) && IsFiniteValue(limit.damping);
}

bool IsValidSoftLimit(const NxJointLimitSoftDesc& limit)
{
    return IsFiniteDesc(limit) && limit.restitution >= 0.0f && limit.restitution <= 1.0f && limit.spring >= 0.0f && limit.damping >= 0.0f;
}

bool IsValidLimit(const NxJointLimitDesc& limit)
{
    return IsFiniteValue(limit.value) && limit.restitution >= 0.0f && limit.restitution <= 1.0f && limit.hardness >= 0.0f && limit.hardness <= 1.0f;
}

bool IsValidSpring(const NxSpringDesc& spring)
{
    return IsFiniteValue(spring.spring) && IsFiniteValue(spring.damper) && IsFiniteValue(spring.targetValue) && spring.spring >= 0.0f && spring.damper >= 0.0f;
}

bool IsValidDrive(const NxJointDriveDesc& drive)
{
    return drive.driveType <= (NX_D6JOINT_DRIVE_POSITION | NX_D6JOINT_DRIVE_VELOCITY) && IsFiniteValue(drive.spring) && IsFiniteValue(drive.damping) && drive.spring >= 0.0f
        && drive.damping >= 0.0f && drive.forceLimit >= 0.0f;
}

bool IsValidMotion(NxD6JointMotion motion)
{
    return motion == NX_D6JOINT_MOTION_LOCKED || motion == NX_D6JOINT_MOTION_LIMITED || motion == NX_D6JOINT_MOTION_FREE;
}

// A limit above 0 that is not a number is refused; +infinity stands for none.
bool IsValidBreakLimit(float limit)
{
    return limit > 0.0f;
}

// The joint's frame in its actor's space: x along the axis, y along the normal made
// perpendicular to it, z their cross product, at the anchor.
btTransform JointFrame(const NxVec3& anchor, const NxVec3& axis, const NxVec3& normal)
{
    const btVector3 x = ToBullet(axis).normalized();
    const btVector3 z = x.cross(ToBullet(normal)).normalized();
    const btVector3 y = z.cross(x);
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(basis, ToBullet(anchor));
}

bool IsUsableFrame(const NxVec3& anchor, const NxVec3& axis, const NxVec3& normal)
{
    if (!IsFiniteValue(anchor) || !IsFiniteValue(axis) || !IsFiniteValue(normal))
        return false;
    const btVector3 a = ToBullet(axis);
    const btVector3 n = ToBullet(normal);
    if (a.length2() < kParallelTolerance || n.length2() < kParallelTolerance)
        return false;
    return a.normalized().cross(n.normalized()).length2() > kParallelTolerance;
}

// What one axis of a six-degree-of-freedom constraint does in the next step: a range (lower
// above upper leaves it free, equal ends lock it) with its bounce, a spring towards a point and
// a motor towards a velocity.
struct AxisPlan
{
    float lower = 1.0f;
    float upper = -1.0f;
    float bounce = 0.0f;
    bool spring = false;
    float stiffness = 0.0f;
    float damping = 0.0f;
    float equilibrium = 0.0f;
    bool motor = false;
    float targetVelocity = 0.0f;
    float maxForce = 0.0f;

    void Lock() { lower = upper = 0.0f; }
    void Limit(float low, float high) { lower = low; upper = high; }
};

// The library's six-degree-of-freedom constraint, its axes set straight from plans (its own
// setters fold angles into [-pi, pi], which would turn a range of two turns into none).
class SixDofConstraint : public btGeneric6DofSpring2Constraint
{
public:
    SixDofConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btTransform& frameInA, const btTransform& frameInB)
        : btGeneric6DofSpring2Constraint(bodyA, bodyB, frameInA, frameInB, RO_XYZ)
    {
    }

    // Axes 0 to 2 are linear, 3 to 5 angular.
    void Apply(int axis, const AxisPlan& plan, float timeStep)
    {
        if (axis < 3)
        {
            m_linearLimits.m_lowerLimit[axis] = plan.lower;
            m_linearLimits.m_upperLimit[axis] = plan.upper;
        }
        else
        {
            m_angularLimits[axis - 3].m_loLimit = plan.lower;
            m_angularLimits[axis - 3].m_hiLimit = plan.upper;
        }
        setBounce(axis, plan.bounce);
        enableSpring(axis, plan.spring);
        if (plan.spring)
        {
            setStiffness(axis, std::min(plan.stiffness, StableStiffness(axis, timeStep)), false);
            setDamping(axis, plan.damping);
            setEquilibriumPoint(axis, plan.equilibrium);
        }
        enableMotor(axis, plan.motor);
        if (plan.motor)
        {
            setTargetVelocity(axis, plan.targetVelocity);
            setMaxMotorForce(axis, plan.maxForce);
        }
    }

    // Where the axis is now: the second actor's frame origin in the first's, or the first's
    // rotation against the second's as the library's angles.
    float Position(int axis) const { return axis < 3 ? getRelativePivotPosition(axis) : getAngle(axis - 3); }

private:
    // The library's springs act through the solver step by step, stable while the lighter body
    // swings less than a radian a step: the stiffness is kept there. Its own limit keeps it far
    // softer than that.
    float StableStiffness(int axis, float timeStep) const
    {
        if (!(timeStep > 0.0f))
            return SIMD_INFINITY;
        float inverseMass = 0.0f;
        const btRigidBody* bodies[2] = { &m_rbA, &m_rbB };
        const btVector3 direction = m_rbA.getWorldTransform().getBasis() * m_frameInA.getBasis().getColumn(axis % 3);
        for (const btRigidBody* body : bodies)
        {
            const float inverse = axis < 3 ? body->getInvMass() : direction.dot(body->getInvInertiaTensorWorld() * direction);
            inverseMass = std::max(inverseMass, inverse);
        }
        return inverseMass > 0.0f ? 1.0f / (inverseMass * timeStep * timeStep) : SIMD_INFINITY;
    }
};

// The library's Euler angles of a rotation, as the constraint measures its angular axes.
btVector3 ConstraintAngles(const NxQuat& rotation)
{
    btQuaternion q = ToBullet(rotation);
    if (!(q.length2() > 1e-12f))
        q = btQuaternion::getIdentity();
    btVector3 angles(0.0f, 0.0f, 0.0f);
    btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(q.normalized()), angles);
    return angles;
}

// A body's velocity at the start of the solve with what the step's forces (gravity among them)
// add to it: the library's solver adds those itself after the rows are made.
void FreeVelocity(const btRigidBody& body, float timeStep, btVector3& linear, btVector3& angular)
{
    linear = body.getLinearVelocity() + body.getTotalForce() * body.getInvMass() * timeStep;
    angular = body.getAngularVelocity() + body.getInvInertiaTensorWorld() * body.getTotalTorque() * timeStep;
}

// One row along the line between the two anchors: a hard minimum or maximum distance, or, with
// the spring, a spring and damper that pull the distance back into the range, solved implicitly
// so that stiff springs stay stable.
class DistanceConstraint : public btTypedConstraint
{
public:
    DistanceConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btVector3& anchorInA, const btVector3& anchorInB)
        : btTypedConstraint(MAX_CONSTRAINT_TYPE, bodyA, bodyB)
        , m_AnchorInA(anchorInA)
        , m_AnchorInB(anchorInB)
        , m_Direction(0.0f, 1.0f, 0.0f)
    {
    }

    void SetAnchors(const btVector3& anchorInA, const btVector3& anchorInB)
    {
        m_AnchorInA = anchorInA;
        m_AnchorInB = anchorInB;
    }

    void SetRange(float minDistance, float maxDistance, NxU32 flags, const NxSpringDesc& spring)
    {
        m_MinDistance = minDistance;
        m_MaxDistance = maxDistance;
        m_Flags = flags;
        m_Spring = spring.spring;
        m_Damper = spring.damper;
    }

    void getInfo1(btConstraintInfo1* info) override
    {
        Measure();
        info->m_numConstraintRows = m_Row != kNoRow ? 1 : 0;
        info->nub = m_Row == kEquality ? 1 : 0;
    }

    void getInfo2(btConstraintInfo2* info) override
    {
        if (m_Row == kNoRow)
            return;
        const btVector3 fromA = m_PointA - m_rbA.getCenterOfMassPosition();
        const btVector3 fromB = m_PointB - m_rbB.getCenterOfMassPosition();
        // The row's velocity is the rate at which the distance grows.
        const btVector3 angularA = fromA.cross(m_Direction);
        const btVector3 angularB = fromB.cross(m_Direction);
        for (int i = 0; i < 3; ++i)
        {
            info->m_J1linearAxis[i] = -m_Direction[i];
            info->m_J1angularAxis[i] = -angularA[i];
            if (info->m_J2linearAxis != nullptr)
                info->m_J2linearAxis[i] = m_Direction[i];
            if (info->m_J2angularAxis != nullptr)
                info->m_J2angularAxis[i] = angularB[i];
        }
        const float erp = info->erp * info->fps;
        switch (m_Row)
        {
        case kSpring:
        {
            const float timeStep = 1.0f / info->fps;
            const float inverseMass = m_rbA.getInvMass() + m_rbB.getInvMass() + angularA.dot(m_rbA.getInvInertiaTensorWorld() * angularA)
                + angularB.dot(m_rbB.getInvInertiaTensorWorld() * angularB);
            if (!(inverseMass > 0.0f))
                return;
            const float mass = 1.0f / inverseMass;
            btVector3 linearA, angularVelocityA, linearB, angularVelocityB;
            FreeVelocity(m_rbA, timeStep, linearA, angularVelocityA);
            FreeVelocity(m_rbB, timeStep, linearB, angularVelocityB);
            const float rate = m_Direction.dot(linearB - linearA) + angularB.dot(angularVelocityB) - angularA.dot(angularVelocityA);
            // Backward Euler of m x'' = -k x - c x' over the step: the rate the row must reach.
            const float stretch = m_Distance - m_Bound;
            info->m_constraintError[0] = (mass * rate - timeStep * m_Spring * stretch) / (mass + timeStep * m_Damper + timeStep * timeStep * m_Spring);
            break;
        }
        case kMaximum:
            info->m_constraintError[0] = erp * (m_MaxDistance - m_Distance);
            info->m_lowerLimit[0] = -SIMD_INFINITY;
            info->m_upperLimit[0] = 0.0f;
            break;
        case kMinimum:
            info->m_constraintError[0] = erp * (m_MinDistance - m_Distance);
            info->m_lowerLimit[0] = 0.0f;
            info->m_upperLimit[0] = SIMD_INFINITY;
            break;
        case kEquality:
            info->m_constraintError[0] = erp * (m_MaxDistance - m_Distance);
            break;
        case kNoRow:
            break;
        }
    }

    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0.0f; }

private:
    enum Row
    {
        kNoRow,
        kSpring,
        kMaximum,
        kMinimum,
        kEquality
    };

    void Measure()
    {
        m_PointA = m_rbA.getCenterOfMassTransform() * m_AnchorInA;
        m_PointB = m_rbB.getCenterOfMassTransform() * m_AnchorInB;
        const btVector3 between = m_PointB - m_PointA;
        m_Distance = between.length();
        // Anchors on top of each other keep the last direction they had.
        if (m_Distance > 1e-6f)
            m_Direction = between / m_Distance;
        const bool useMax = (m_Flags & NX_DJF_MAX_DISTANCE_ENABLED) != 0;
        const bool useMin = (m_Flags & NX_DJF_MIN_DISTANCE_ENABLED) != 0;
        const bool tooFar = useMax && m_Distance > m_MaxDistance;
        const bool tooNear = useMin && m_Distance < m_MinDistance;
        m_Row = kNoRow;
        if ((m_Flags & NX_DJF_SPRING_ENABLED) != 0)
        {
            if (tooFar || tooNear)
            {
                m_Row = kSpring;
                m_Bound = tooFar ? m_MaxDistance : m_MinDistance;
            }
        }
        else if (useMax && useMin && m_MinDistance >= m_MaxDistance)
            m_Row = kEquality;
        else if (tooFar)
            m_Row = kMaximum;
        else if (tooNear)
            m_Row = kMinimum;
    }

    btVector3 m_AnchorInA;
    btVector3 m_AnchorInB;
    btVector3 m_PointA;
    btVector3 m_PointB;
    btVector3 m_Direction;
    float m_Distance = 0.0f;
    float m_Bound = 0.0f;
    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.0f;
    float m_Spring = 0.0f;
    float m_Damper = 0.0f;
    NxU32 m_Flags = 0;
    Row m_Row = kNoRow;
};

bool Movable(const btRigidBody& body)
{
    return !body.isStaticOrKinematicObject();
}

// Moves the first body (or, when it cannot move, the second) so that the first frame's origin
// meets the second's along the axes that are set in the mask, and, with turnToo, so that the two
// frames have one rotation. Velocities stay.
void ProjectFrames(SixDofConstraint& constraint, int lockedLinearAxes, bool turnToo, float distanceTolerance, float angleTolerance)
{
    constraint.calculateTransforms();
    const btTransform& frameA = constraint.getCalculatedTransformA();
    const btTransform& frameB = constraint.getCalculatedTransformB();
    btVector3 offset(0.0f, 0.0f, 0.0f);
    for (int axis = 0; axis < 3; ++axis)
        if ((lockedLinearAxes >> axis & 1) != 0)
            offset[axis] = constraint.getRelativePivotPosition(axis);
    const bool farApart = offset.length() > distanceTolerance;
    bool turned = false;
    if (turnToo)
    {
        const btQuaternion between = frameA.getRotation().inverse() * frameB.getRotation();
        turned = between.getAngleShortestPath() > angleTolerance;
    }
    if (!farApart && !turned)
        return;
    btRigidBody& bodyA = constraint.getRigidBodyA();
    btRigidBody& bodyB = constraint.getRigidBodyB();
    const bool moveA = Movable(bodyA);
    if (!moveA && !Movable(bodyB))
        return;
    btRigidBody& moved = moveA ? bodyA : bodyB;
    const btTransform& movedFrame = moveA ? frameA : frameB;
    const btTransform& otherFrame = moveA ? frameB : frameA;
    // The moved frame's wanted pose: the other frame's rotation when turning, and its origin
    // shifted by the error along the locked axes.
    btTransform wanted = movedFrame;
    if (turned)
        wanted.setBasis(otherFrame.getBasis());
    if (farApart)
        wanted.setOrigin(movedFrame.getOrigin() + frameA.getBasis() * (moveA ? offset : -offset));
    const btTransform frameInBody = moveA ? constraint.getFrameOffsetA() : constraint.getFrameOffsetB();
    moved.setCenterOfMassTransform(wanted * frameInBody.inverse());
}
}

bool NxJointDesc::isValid() const
{
    if (actor[0] == nullptr && actor[1] == nullptr)
        return false;
    if (actor[0] == actor[1])
        return false;
    const bool dynamic = (actor[0] != nullptr && actor[0]->isDynamic()) || (actor[1] != nullptr && actor[1]->isDynamic());
    if (!dynamic)
        return false;
    for (int i = 0; i < 2; ++i)
        if (!IsUsableFrame(localAnchor[i], localAxis[i], localNormal[i]))
            return false;
    return IsValidBreakLimit(maxForce) && IsValidBreakLimit(maxTorque) && IsFiniteValue(solverExtrapolationFactor);
}

bool NxRevoluteJointDesc::isValid() const
{
    if (!NxJointDesc::isValid())
        return false;
    if (!IsValidLimit(limit.low) || !IsValidLimit(limit.high) || limit.low.value > limit.high.value)
        return false;
    if (!IsFiniteValue(motor.velTarget) || !(motor.maxForce >= 0.0f) || !IsValidSpring(spring))
        return false;
    return IsFiniteValue(projectionDistance) && IsFiniteValue(projectionAngle) && projectionDistance >= 0.0f && projectionAngle >= 0.0f
        && (NxU32)projectionMode <= (NxU32)NX_JPM_LINEAR_MINDIST;
}

bool NxDistanceJointDesc::isValid() const
{
    if (!NxJointDesc::isValid())
        return false;
    if (!IsFiniteValue(maxDistance) || !IsFiniteValue(minDistance) || maxDistance < 0.0f || minDistance < 0.0f || !IsValidSpring(spring))
        return false;
    const NxU32 both = NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED;
    return (flags & both) != both || minDistance <= maxDistance;
}

bool NxD6JointDesc::isValid() const
{
    if (!NxJointDesc::isValid())
        return false;
    const NxD6JointMotion motions[] = { xMotion, yMotion, zMotion, swing1Motion, swing2Motion, twistMotion };
    for (NxD6JointMotion motion : motions)
        if (!IsValidMotion(motion))
            return false;
    if (!IsValidSoftLimit(linearLimit) || !IsValidSoftLimit(swing1Limit) || !IsValidSoftLimit(swing2Limit) || !IsValidSoftLimit(twistLimit.low)
        || !IsValidSoftLimit(twistLimit.high))
        return false;
    if (linearLimit.value < 0.0f || swing1Limit.value < 0.0f || swing2Limit.value < 0.0f || twistLimit.low.value > twistLimit.high.value)
        return false;
    const NxJointDriveDesc* drives[] = { &xDrive, &yDrive, &zDrive, &swingDrive, &twistDrive, &slerpDrive };
    for (const NxJointDriveDesc* drive : drives)
        if (!IsValidDrive(*drive))
            return false;
    if (!IsFiniteValue(drivePosition) || !IsFiniteValue(driveOrientation) || !IsFiniteValue(driveLinearVelocity) || !IsFiniteValue(driveAngularVelocity))
        return false;
    return IsFiniteValue(projectionDistance) && IsFiniteValue(projectionAngle) && projectionDistance >= 0.0f && projectionAngle >= 0.0f
        && (NxU32)projectionMode <= (NxU32)NX_JPM_LINEAR_MINDIST && IsFiniteValue(gearRatio);
}

// ---- the joint ---------------------------------------------------------------------------------

NxJoint::NxJoint(NxScene& scene, const NxJointDesc& desc)
    : userData(desc.userData)
    , m_Scene(scene)
    , m_Type(desc.getType())
    , m_State(NX_JS_SIMULATING)
    , m_MaxForce(desc.maxForce)
    , m_MaxTorque(desc.maxTorque)
    , m_SolverExtrapolationFactor(desc.solverExtrapolationFactor)
    , m_UseAccelerationSpring(desc.useAccelerationSpring)
    , m_JointFlags(desc.jointFlags)
    , m_Name(desc.name)
    , m_Constraint(nullptr)
    , m_Feedback(new btJointFeedback())
    , m_PlanHolds(false)
    , m_PlannedStep(0.0f)
{
    for (int i = 0; i < 2; ++i)
    {
        m_Actors[i] = desc.actor[i];
        m_LocalNormal[i] = desc.localNormal[i];
        m_LocalAxis[i] = desc.localAxis[i];
        m_LocalAnchor[i] = desc.localAnchor[i];
    }
}

NxJoint::~NxJoint()
{
    destroyConstraint();
    delete m_Feedback;
}

void NxJoint::getActors(NxActor** actor1, NxActor** actor2) const
{
    if (actor1 != nullptr)
        *actor1 = m_Actors[0];
    if (actor2 != nullptr)
        *actor2 = m_Actors[1];
}

void NxJoint::setBreakable(float maxForce, float maxTorque)
{
    if (!IsValidBreakLimit(maxForce) || !IsValidBreakLimit(maxTorque))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxJoint::setBreakable: the limits must be above 0");
        return;
    }
    m_MaxForce = maxForce;
    m_MaxTorque = maxTorque;
}

void NxJoint::getBreakable(float& maxForce, float& maxTorque) const
{
    maxForce = m_MaxForce;
    maxTorque = m_MaxTorque;
}

btRigidBody& NxJoint::bodyOf(int slot) const
{
    return m_Actors[slot] != nullptr ? *m_Actors[slot]->getRigidBody() : *m_Scene.getWorldBody();
}

void NxJoint::frameInBody(int slot, btTransform& frame) const
{
    frame = JointFrame(m_LocalAnchor[slot], m_LocalAxis[slot], m_LocalNormal[slot]);
    // The library's body sits at the actor's centre of mass; the world's fixed body at the origin.
    if (m_Actors[slot] != nullptr)
        frame = ToBullet(m_Actors[slot]->getBodyOffset()).inverse() * frame;
}

void NxJoint::buildConstraint()
{
    btTransform frameA, frameB;
    frameInBody(0, frameA);
    frameInBody(1, frameB);
    m_AnchorInFirstBody = FromBullet(frameA.getOrigin());
    m_Constraint = makeConstraint(bodyOf(0), bodyOf(1), frameA, frameB);
    m_Constraint->setJointFeedback(m_Feedback);
    m_Constraint->enableFeedback(true);
    m_Scene.getWorld()->addConstraint(m_Constraint, (m_JointFlags & NX_JF_COLLISION_ENABLED) == 0);
    m_PlanHolds = false;
    wakeActors();
}

void NxJoint::resetFrames()
{
    btTransform frameA, frameB;
    frameInBody(0, frameA);
    frameInBody(1, frameB);
    m_AnchorInFirstBody = FromBullet(frameA.getOrigin());
    setConstraintFrames(frameA, frameB);
}

void NxJoint::destroyConstraint()
{
    if (m_Constraint == nullptr)
        return;
    m_Scene.getWorld()->removeConstraint(m_Constraint);
    delete m_Constraint;
    m_Constraint = nullptr;
    wakeActors();
}

void NxJoint::wakeActors()
{
    for (NxActor* actor : m_Actors)
        if (actor != nullptr && actor->isDynamic() && !actor->readBodyFlag(NX_BF_KINEMATIC))
            actor->wakeUp();
}

void NxJoint::saveCommon(NxJointDesc& desc) const
{
    for (int i = 0; i < 2; ++i)
    {
        desc.actor[i] = m_Actors[i];
        desc.localNormal[i] = m_LocalNormal[i];
        desc.localAxis[i] = m_LocalAxis[i];
        desc.localAnchor[i] = m_LocalAnchor[i];
    }
    desc.maxForce = m_MaxForce;
    desc.maxTorque = m_MaxTorque;
    desc.solverExtrapolationFactor = m_SolverExtrapolationFactor;
    desc.useAccelerationSpring = m_UseAccelerationSpring;
    desc.userData = userData;
    desc.name = m_Name;
    desc.jointFlags = m_JointFlags;
}

bool NxJoint::acceptable(const NxJointDesc& desc, const char* operation) const
{
    bool valid = desc.getType() == m_Type && desc.isValid();
    for (NxActor* actor : desc.actor)
        valid = valid && (actor == nullptr || &actor->getScene() == &m_Scene);
    if (!valid)
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "%s: the joint descriptor is not valid", operation);
    return valid;
}

void NxJoint::loadCommon(const NxJointDesc& desc)
{
    const bool rebuild = desc.actor[0] != m_Actors[0] || desc.actor[1] != m_Actors[1]
        || ((desc.jointFlags ^ m_JointFlags) & NX_JF_COLLISION_ENABLED) != 0;
    for (int i = 0; i < 2; ++i)
    {
        m_LocalNormal[i] = desc.localNormal[i];
        m_LocalAxis[i] = desc.localAxis[i];
        m_LocalAnchor[i] = desc.localAnchor[i];
    }
    m_MaxForce = desc.maxForce;
    m_MaxTorque = desc.maxTorque;
    m_SolverExtrapolationFactor = desc.solverExtrapolationFactor;
    m_UseAccelerationSpring = desc.useAccelerationSpring;
    m_JointFlags = desc.jointFlags;
    m_Name = desc.name;
    userData = desc.userData;
    m_PlanHolds = false;
    // A broken joint takes the values but stays broken, with the actors it was left with.
    if (m_State == NX_JS_BROKEN)
        return;
    if (rebuild)
    {
        destroyConstraint();
        m_Actors[0] = desc.actor[0];
        m_Actors[1] = desc.actor[1];
        buildConstraint();
        return;
    }
    resetFrames();
    wakeActors();
}

void NxJoint::prepareStep(float timeStep)
{
    if (m_Constraint == nullptr)
        return;
    // A sleeping pair is not solved and bears nothing.
    m_Feedback->m_appliedForceBodyA.setZero();
    m_Feedback->m_appliedTorqueBodyA.setZero();
    m_Feedback->m_appliedForceBodyB.setZero();
    m_Feedback->m_appliedTorqueBodyB.setZero();
    // A plan is for the length of step it was made for.
    if (!m_PlanHolds || timeStep != m_PlannedStep)
    {
        m_PlanHolds = prepareConstraint(timeStep);
        m_PlannedStep = timeStep;
    }
}

bool NxJoint::finishStep(float, float& breakingForce)
{
    if (m_Constraint == nullptr)
        return false;
    if (m_MaxForce >= NX_MAX_F32 && m_MaxTorque >= NX_MAX_F32)
    {
        projectBodies();
        return false;
    }
    // The torque at the first actor's anchor: what the library gives about the body's centre of
    // mass, less the moment of the force there.
    const btVector3 force = m_Feedback->m_appliedForceBodyA;
    const btRigidBody& bodyA = bodyOf(0);
    const btVector3 anchor = bodyA.getCenterOfMassTransform() * ToBullet(m_AnchorInFirstBody);
    const btVector3 torque = m_Feedback->m_appliedTorqueBodyA - (anchor - bodyA.getCenterOfMassPosition()).cross(force);
    const float forceSize = force.length();
    const float torqueSize = torque.length();
    if (forceSize > m_MaxForce || torqueSize > m_MaxTorque)
    {
        breakingForce = forceSize > m_MaxForce ? forceSize : torqueSize;
        destroyConstraint();
        m_State = NX_JS_BROKEN;
        return true;
    }
    projectBodies();
    return false;
}

void NxJoint::detachActor(const NxActor& actor)
{
    destroyConstraint();
    m_State = NX_JS_BROKEN;
    for (NxActor*& slot : m_Actors)
        if (slot == &actor)
            slot = nullptr;
}

void NxJoint::actorBodyMoved(const NxActor& actor)
{
    if (m_Constraint == nullptr || !usesActor(actor))
        return;
    resetFrames();
}

// ---- revolute ------------------------------------------------------------------------------------

NxRevoluteJoint::NxRevoluteJoint(NxScene& scene, const NxRevoluteJointDesc& desc)
    : NxJoint(scene, desc)
{
    takeKindValues(desc);
    buildConstraint();
}

NxRevoluteJoint::~NxRevoluteJoint() = default;

void NxRevoluteJoint::takeKindValues(const NxRevoluteJointDesc& desc)
{
    m_Limit = desc.limit;
    m_Motor = desc.motor;
    m_Spring = desc.spring;
    m_ProjectionDistance = desc.projectionDistance;
    m_ProjectionAngle = desc.projectionAngle;
    m_Flags = desc.flags;
    m_ProjectionMode = desc.projectionMode;
}

void NxRevoluteJoint::saveToDesc(NxRevoluteJointDesc& desc) const
{
    saveCommon(desc);
    desc.limit = m_Limit;
    desc.motor = m_Motor;
    desc.spring = m_Spring;
    desc.projectionDistance = m_ProjectionDistance;
    desc.projectionAngle = m_ProjectionAngle;
    desc.flags = m_Flags;
    desc.projectionMode = m_ProjectionMode;
}

void NxRevoluteJoint::loadFromDesc(const NxRevoluteJointDesc& desc)
{
    if (!acceptable(desc, "NxRevoluteJoint::loadFromDesc"))
        return;
    takeKindValues(desc);
    loadCommon(desc);
}

void NxRevoluteJoint::setLimits(const NxJointLimitPairDesc& limits)
{
    if (!IsValidLimit(limits.low) || !IsValidLimit(limits.high) || limits.low.value > limits.high.value)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxRevoluteJoint::setLimits: the limits must be finite, low at most high");
        return;
    }
    m_Limit = limits;
    replan();
}

void NxRevoluteJoint::setMotor(const NxMotorDesc& motor)
{
    if (!IsFiniteValue(motor.velTarget) || !(motor.maxForce >= 0.0f))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxRevoluteJoint::setMotor: the target velocity must be finite and the force not negative");
        return;
    }
    m_Motor = motor;
    replan();
}

void NxRevoluteJoint::setSpring(const NxSpringDesc& spring)
{
    if (!IsValidSpring(spring))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxRevoluteJoint::setSpring: the spring must be finite and not negative");
        return;
    }
    m_Spring = spring;
    replan();
}

float NxRevoluteJoint::getAngle() const
{
    SixDofConstraint* sixDof = static_cast<SixDofConstraint*>(constraint());
    if (sixDof == nullptr)
        return 0.0f;
    sixDof->calculateTransforms();
    return sixDof->getAngle(0);
}

float NxRevoluteJoint::getVelocity() const
{
    SixDofConstraint* sixDof = static_cast<SixDofConstraint*>(constraint());
    if (sixDof == nullptr)
        return 0.0f;
    sixDof->calculateTransforms();
    const btVector3 axis = sixDof->getCalculatedTransformA().getBasis().getColumn(0);
    return axis.dot(bodyOf(0).getAngularVelocity() - bodyOf(1).getAngularVelocity());
}

btTypedConstraint* NxRevoluteJoint::makeConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btTransform& frameInA, const btTransform& frameInB)
{
    return new SixDofConstraint(bodyA, bodyB, frameInA, frameInB);
}

void NxRevoluteJoint::setConstraintFrames(const btTransform& frameInA, const btTransform& frameInB)
{
    static_cast<SixDofConstraint*>(constraint())->setFrames(frameInA, frameInB);
}

bool NxRevoluteJoint::prepareConstraint(float timeStep)
{
    SixDofConstraint& sixDof = *static_cast<SixDofConstraint*>(constraint());
    AxisPlan locked;
    locked.Lock();
    for (int axis = 0; axis < 6; ++axis)
        if (axis != 3)
            sixDof.Apply(axis, locked, timeStep);

    AxisPlan twist;
    const bool limited = (m_Flags & NX_RJF_LIMIT_ENABLED) != 0;
    const bool motor = (m_Flags & NX_RJF_MOTOR_ENABLED) != 0;
    float angle = 0.0f;
    float velocity = 0.0f;
    const bool followsBodies = (limited && m_Limit.low.restitution != m_Limit.high.restitution) || (motor && m_Motor.freeSpin);
    if (followsBodies)
    {
        angle = getAngle();
        velocity = getVelocity();
    }
    if (limited)
    {
        twist.Limit(m_Limit.low.value, m_Limit.high.value);
        // One bounce for the axis: that of the limit the joint is nearer.
        twist.bounce = std::fabs(angle - m_Limit.low.value) < std::fabs(angle - m_Limit.high.value) ? m_Limit.low.restitution : m_Limit.high.restitution;
    }
    if (motor)
    {
        // A free-spinning motor lets a joint that turns faster than its target run on.
        const bool beyondTarget = m_Motor.freeSpin && velocity * m_Motor.velTarget > 0.0f && std::fabs(velocity) >= std::fabs(m_Motor.velTarget);
        twist.motor = !beyondTarget;
        twist.targetVelocity = m_Motor.velTarget;
        twist.maxForce = m_Motor.maxForce;
    }
    if ((m_Flags & NX_RJF_SPRING_ENABLED) != 0)
    {
        twist.spring = true;
        twist.stiffness = m_Spring.spring;
        twist.damping = m_Spring.damper;
        twist.equilibrium = m_Spring.targetValue;
    }
    sixDof.Apply(3, twist, timeStep);
    return !followsBodies;
}

void NxRevoluteJoint::projectBodies()
{
    if (m_ProjectionMode == NX_JPM_NONE)
        return;
    ProjectFrames(*static_cast<SixDofConstraint*>(constraint()), 7, false, m_ProjectionDistance, m_ProjectionAngle);
}

// ---- distance ------------------------------------------------------------------------------------

NxDistanceJoint::NxDistanceJoint(NxScene& scene, const NxDistanceJointDesc& desc)
    : NxJoint(scene, desc)
{
    takeKindValues(desc);
    buildConstraint();
}

NxDistanceJoint::~NxDistanceJoint() = default;

void NxDistanceJoint::takeKindValues(const NxDistanceJointDesc& desc)
{
    m_MaxDistance = desc.maxDistance;
    m_MinDistance = desc.minDistance;
    m_Spring = desc.spring;
    m_Flags = desc.flags;
}

void NxDistanceJoint::saveToDesc(NxDistanceJointDesc& desc) const
{
    saveCommon(desc);
    desc.maxDistance = m_MaxDistance;
    desc.minDistance = m_MinDistance;
    desc.spring = m_Spring;
    desc.flags = m_Flags;
}

void NxDistanceJoint::loadFromDesc(const NxDistanceJointDesc& desc)
{
    if (!acceptable(desc, "NxDistanceJoint::loadFromDesc"))
        return;
    takeKindValues(desc);
    loadCommon(desc);
}

btTypedConstraint* NxDistanceJoint::makeConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btTransform& frameInA, const btTransform& frameInB)
{
    return new DistanceConstraint(bodyA, bodyB, frameInA.getOrigin(), frameInB.getOrigin());
}

void NxDistanceJoint::setConstraintFrames(const btTransform& frameInA, const btTransform& frameInB)
{
    static_cast<DistanceConstraint*>(constraint())->SetAnchors(frameInA.getOrigin(), frameInB.getOrigin());
}

bool NxDistanceJoint::prepareConstraint(float)
{
    static_cast<DistanceConstraint*>(constraint())->SetRange(m_MinDistance, m_MaxDistance, m_Flags, m_Spring);
    return true;
}

// ---- D6 ------------------------------------------------------------------------------------------

namespace
{
// One axis of a D6 joint for the coming step. position is where the axis is, rate how fast it
// went there since the last step. A soft limit the axis is past pulls it back with its spring in
// place of the drive; a position drive is a spring whose force stays within the drive's limit, a
// velocity drive a motor whose force is the damping times the velocity still missing, within it.
AxisPlan PlanD6Axis(NxD6JointMotion motion, const NxJointLimitSoftDesc& low, const NxJointLimitSoftDesc& high, const NxJointDriveDesc& drive, float targetPosition,
    float targetVelocity, float position, float rate)
{
    AxisPlan plan;
    if (motion == NX_D6JOINT_MOTION_LOCKED)
    {
        plan.Lock();
        return plan;
    }
    if (motion == NX_D6JOINT_MOTION_LIMITED)
    {
        const bool soft = low.spring > 0.0f || high.spring > 0.0f;
        if (!soft)
        {
            plan.Limit(low.value, high.value);
            plan.bounce = std::fabs(position - low.value) < std::fabs(position - high.value) ? low.restitution : high.restitution;
        }
        else if (position < low.value || position > high.value)
        {
            const NxJointLimitSoftDesc& passed = position < low.value ? low : high;
            plan.spring = true;
            plan.stiffness = passed.spring;
            plan.damping = passed.damping;
            plan.equilibrium = passed.value;
            return plan;
        }
    }
    const bool positionDrive = (drive.driveType & NX_D6JOINT_DRIVE_POSITION) != 0;
    const bool velocityDrive = (drive.driveType & NX_D6JOINT_DRIVE_VELOCITY) != 0;
    if (positionDrive && drive.spring > 0.0f)
    {
        // The spring's pull and then the damping's share what the limit allows; with the velocity
        // drive the damping is the motor's.
        const float error = std::fabs(position - targetPosition);
        const float speed = std::fabs(rate);
        const float damping = velocityDrive ? 0.0f : drive.damping;
        const float springForce = std::min(error * drive.spring, drive.forceLimit);
        const float dampingForce = std::min(speed * damping, drive.forceLimit - springForce);
        plan.spring = true;
        plan.stiffness = error > 0.0f ? springForce / error : drive.spring;
        plan.damping = speed > 0.0f ? dampingForce / speed : damping;
        plan.equilibrium = targetPosition;
    }
    if (velocityDrive)
    {
        plan.motor = true;
        plan.targetVelocity = targetVelocity;
        plan.maxForce = std::min(drive.forceLimit, drive.damping * std::fabs(targetVelocity - rate));
    }
    return plan;
}

NxJointLimitSoftDesc Negated(const NxJointLimitSoftDesc& limit)
{
    NxJointLimitSoftDesc low = limit;
    low.value = -limit.value;
    return low;
}
}

NxD6Joint::NxD6Joint(NxScene& scene, const NxD6JointDesc& desc)
    : NxJoint(scene, desc)
    , m_LastPositions()
    , m_HasLastPositions(false)
{
    takeKindValues(desc);
    buildConstraint();
}

NxD6Joint::~NxD6Joint() = default;

void NxD6Joint::takeKindValues(const NxD6JointDesc& desc)
{
    m_Values = desc;
    m_Values.actor[0] = m_Values.actor[1] = nullptr;
}

void NxD6Joint::saveToDesc(NxD6JointDesc& desc) const
{
    desc = m_Values;
    saveCommon(desc);
}

void NxD6Joint::loadFromDesc(const NxD6JointDesc& desc)
{
    if (!acceptable(desc, "NxD6Joint::loadFromDesc"))
        return;
    takeKindValues(desc);
    loadCommon(desc);
}

void NxD6Joint::setDrivePosition(const NxVec3& position)
{
    if (!IsFiniteValue(position))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxD6Joint::setDrivePosition: the position must be finite");
        return;
    }
    m_Values.drivePosition = position;
    replan();
}

void NxD6Joint::setDriveOrientation(const NxQuat& orientation)
{
    if (!IsFiniteValue(orientation))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxD6Joint::setDriveOrientation: the orientation must be finite");
        return;
    }
    m_Values.driveOrientation = orientation;
    replan();
}

void NxD6Joint::setDriveLinearVelocity(const NxVec3& velocity)
{
    if (!IsFiniteValue(velocity))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxD6Joint::setDriveLinearVelocity: the velocity must be finite");
        return;
    }
    m_Values.driveLinearVelocity = velocity;
    replan();
}

void NxD6Joint::setDriveAngularVelocity(const NxVec3& velocity)
{
    if (!IsFiniteValue(velocity))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxD6Joint::setDriveAngularVelocity: the velocity must be finite");
        return;
    }
    m_Values.driveAngularVelocity = velocity;
    replan();
}

btTypedConstraint* NxD6Joint::makeConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btTransform& frameInA, const btTransform& frameInB)
{
    return new SixDofConstraint(bodyA, bodyB, frameInA, frameInB);
}

void NxD6Joint::setConstraintFrames(const btTransform& frameInA, const btTransform& frameInB)
{
    static_cast<SixDofConstraint*>(constraint())->setFrames(frameInA, frameInB);
}

bool NxD6Joint::prepareConstraint(float timeStep)
{
    SixDofConstraint& sixDof = *static_cast<SixDofConstraint*>(constraint());
    const NxD6JointDesc& v = m_Values;
    const NxD6JointMotion motions[6] = { v.xMotion, v.yMotion, v.zMotion, v.twistMotion, v.swing1Motion, v.swing2Motion };
    const bool slerp = (v.flags & NX_D6JOINT_SLERP_DRIVE) != 0;
    const NxJointDriveDesc* drives[6] = { &v.xDrive, &v.yDrive, &v.zDrive, slerp ? &v.slerpDrive : &v.twistDrive, slerp ? &v.slerpDrive : &v.swingDrive,
        slerp ? &v.slerpDrive : &v.swingDrive };
    const NxJointLimitSoftDesc lows[6] = { Negated(v.linearLimit), Negated(v.linearLimit), Negated(v.linearLimit), v.twistLimit.low, Negated(v.swing1Limit),
        Negated(v.swing2Limit) };
    const NxJointLimitSoftDesc highs[6] = { v.linearLimit, v.linearLimit, v.linearLimit, v.twistLimit.high, v.swing1Limit, v.swing2Limit };

    // The plan follows the bodies where a drive acts, a soft limit may be passed or a limit's two
    // bounces differ.
    bool followsBodies = false;
    for (int axis = 0; axis < 6; ++axis)
    {
        if (motions[axis] == NX_D6JOINT_MOTION_LOCKED)
            continue;
        const bool limited = motions[axis] == NX_D6JOINT_MOTION_LIMITED;
        followsBodies = followsBodies || drives[axis]->driveType != 0
            || (limited && (lows[axis].spring > 0.0f || highs[axis].spring > 0.0f || lows[axis].restitution != highs[axis].restitution));
    }
    if (followsBodies)
        sixDof.calculateTransforms();
    const btVector3 angles = ConstraintAngles(v.driveOrientation);
    for (int axis = 0; axis < 6; ++axis)
    {
        // The library measures a linear axis as the second frame's origin from the first, and
        // its linear springs and limits so, but drives its linear motors the other way round.
        const bool linear = axis < 3;
        const float position = followsBodies ? (linear ? -sixDof.Position(axis) : sixDof.Position(axis)) : 0.0f;
        const float target = linear ? v.drivePosition[axis] : angles[axis - 3];
        const float targetVelocity = linear ? v.driveLinearVelocity[axis] : v.driveAngularVelocity[axis - 3];
        float rate = 0.0f;
        if (m_HasLastPositions && timeStep > 0.0f)
            rate = (position - m_LastPositions[axis]) / timeStep;
        m_LastPositions[axis] = position;
        AxisPlan plan = PlanD6Axis(motions[axis], lows[axis], highs[axis], *drives[axis], target, targetVelocity, position, rate);
        if (linear)
        {
            if (plan.lower <= plan.upper)
                plan.Limit(-plan.upper, -plan.lower);
            plan.equilibrium = -plan.equilibrium;
        }
        sixDof.Apply(axis, plan, timeStep);
    }
    m_HasLastPositions = followsBodies;
    return !followsBodies;
}

void NxD6Joint::projectBodies()
{
    if (m_Values.projectionMode == NX_JPM_NONE)
        return;
    const NxD6JointDesc& v = m_Values;
    const int lockedLinear = (v.xMotion == NX_D6JOINT_MOTION_LOCKED ? 1 : 0) | (v.yMotion == NX_D6JOINT_MOTION_LOCKED ? 2 : 0) | (v.zMotion == NX_D6JOINT_MOTION_LOCKED ? 4 : 0);
    const bool allAngularLocked = v.twistMotion == NX_D6JOINT_MOTION_LOCKED && v.swing1Motion == NX_D6JOINT_MOTION_LOCKED && v.swing2Motion == NX_D6JOINT_MOTION_LOCKED;
    ProjectFrames(*static_cast<SixDofConstraint*>(constraint()), lockedLinear, allAngularLocked, v.projectionDistance, v.projectionAngle);
}
