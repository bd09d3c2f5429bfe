// A physics kit joint: a constraint between two actors, or between an actor and the world, made
// by the scene from a descriptor of its kind. The kit breaks it when the force or torque it bears
// in a step passes its limits and tells the scene's user notify; a joint carries its engine owner
// as user data. The revolute, distance and D6 kinds read and take their whole descriptor and have
// setters for what changes often.
#pragma once

#include "External/PhysicsKit/NxJointDesc.h"

class NxScene;
class NxRevoluteJoint;
class NxDistanceJoint;
class NxD6Joint;
class btTypedConstraint;
class btRigidBody;
class btTransform;
struct btJointFeedback;

class NxJoint
{
public:
    virtual ~NxJoint();
    NxJoint(const NxJoint&) = delete;
    NxJoint& operator=(const NxJoint&) = delete;

    NxScene& getScene() const { return m_Scene; }
    NxJointType getType() const { return m_Type; }
    NxJointState getState() const { return m_State; }
    void getActors(NxActor** actor1, NxActor** actor2) const;
    // Limits at or below 0, or not a number, are reported and change nothing; +infinity never breaks.
    void setBreakable(float maxForce, float maxTorque);
    void getBreakable(float& maxForce, float& maxTorque) const;

    NxRevoluteJoint* isRevoluteJoint();
    NxDistanceJoint* isDistanceJoint();
    NxD6Joint* isD6Joint();

    // What the scene does. Before each step of the library: drives, soft limits and springs from
    // the bodies' state. After it: true when the joint broke (its constraint is then gone and the
    // force it bore returned), else the projection of drifting bodies.
    void prepareStep(float timeStep);
    bool finishStep(float timeStep, float& breakingForce);
    bool usesActor(const NxActor& actor) const { return m_Actors[0] == &actor || m_Actors[1] == &actor; }
    // The actor goes: the joint lets go of it and is broken.
    void detachActor(const NxActor& actor);
    // An actor's body moved within it (its centre of mass): the library's frames follow.
    void actorBodyMoved(const NxActor& actor);

    void* userData = nullptr;

protected:
    NxJoint(NxScene& scene, const NxJointDesc& desc);

    // The common part of a descriptor, in and out; taking it rebuilds the library's constraint
    // when the actors or the collision flag change, else sets its frames.
    void saveCommon(NxJointDesc& desc) const;
    void loadCommon(const NxJointDesc& desc);
    // Reported when not valid; false then.
    bool acceptable(const NxJointDesc& desc, const char* operation) const;
    // The library's constraint between the bodies with the frames in their spaces (A is the
    // first actor, B the second: the library measures A's frame against B's).
    virtual btTypedConstraint* makeConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btTransform& frameInA, const btTransform& frameInB) = 0;
    virtual void setConstraintFrames(const btTransform& frameInA, const btTransform& frameInB) = 0;
    // The kind's settings for the step about to run; true when they hold until its values change
    // (they do not depend on where the bodies are).
    virtual bool prepareConstraint(float timeStep) = 0;
    virtual void projectBodies() {}
    // The kind's values changed: planned again before the next step.
    void replan() { m_PlanHolds = false; }
    btTypedConstraint* constraint() const { return m_Constraint; }
    void buildConstraint();
    // The first actor's body (the library's A) and the second's (B), the scene's world body for
    // the world.
    btRigidBody& bodyOf(int slot) const;
    void wakeActors();

private:
    void destroyConstraint();
    // The library's frames again from the joint's and its actors' bodies.
    void resetFrames();
    void frameInBody(int slot, btTransform& frame) const;

    NxScene& m_Scene;
    NxJointType m_Type;
    NxJointState m_State;
    NxActor* m_Actors[2];
    NxVec3 m_LocalNormal[2];
    NxVec3 m_LocalAxis[2];
    NxVec3 m_LocalAnchor[2];
    float m_MaxForce;
    float m_MaxTorque;
    float m_SolverExtrapolationFactor;
    NxU32 m_UseAccelerationSpring;
    NxU32 m_JointFlags;
    const char* m_Name;
    btTypedConstraint* m_Constraint;
    btJointFeedback* m_Feedback;
    // Where the first actor's frame sits on its body, for the torque at the anchor.
    NxVec3 m_AnchorInFirstBody;
    bool m_PlanHolds;
    float m_PlannedStep;
};

class NxRevoluteJoint : public NxJoint
{
public:
    NxRevoluteJoint(NxScene& scene, const NxRevoluteJointDesc& desc);
    ~NxRevoluteJoint() override;

    void saveToDesc(NxRevoluteJointDesc& desc) const;
    // A descriptor that is not valid is reported and changes nothing.
    void loadFromDesc(const NxRevoluteJointDesc& desc);

    void setLimits(const NxJointLimitPairDesc& limits);
    void getLimits(NxJointLimitPairDesc& limits) const { limits = m_Limit; }
    void setMotor(const NxMotorDesc& motor);
    void getMotor(NxMotorDesc& motor) const { motor = m_Motor; }
    void setSpring(const NxSpringDesc& spring);
    void getSpring(NxSpringDesc& spring) const { spring = m_Spring; }
    void setFlags(NxU32 flags)
    {
        m_Flags = flags;
        replan();
    }
    NxU32 getFlags() const { return m_Flags; }
    void setProjectionMode(NxJointProjectionMode mode) { m_ProjectionMode = mode; }
    NxJointProjectionMode getProjectionMode() const { return m_ProjectionMode; }
    // The first actor's turn about the axis relative to the second, radians in [-pi, pi], and its
    // rate; 0 for a broken joint.
    float getAngle() const;
    float getVelocity() const;

protected:
    btTypedConstraint* makeConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btTransform& frameInA, const btTransform& frameInB) override;
    void setConstraintFrames(const btTransform& frameInA, const btTransform& frameInB) override;
    bool prepareConstraint(float timeStep) override;
    void projectBodies() override;

private:
    void takeKindValues(const NxRevoluteJointDesc& desc);

    NxJointLimitPairDesc m_Limit;
    NxMotorDesc m_Motor;
    NxSpringDesc m_Spring;
    float m_ProjectionDistance;
    float m_ProjectionAngle;
    NxU32 m_Flags;
    NxJointProjectionMode m_ProjectionMode;
};

class NxDistanceJoint : public NxJoint
{
public:
    NxDistanceJoint(NxScene& scene, const NxDistanceJointDesc& desc);
    ~NxDistanceJoint() override;

    void saveToDesc(NxDistanceJointDesc& desc) const;
    void loadFromDesc(const NxDistanceJointDesc& desc);

protected:
    btTypedConstraint* makeConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btTransform& frameInA, const btTransform& frameInB) override;
    void setConstraintFrames(const btTransform& frameInA, const btTransform& frameInB) override;
    bool prepareConstraint(float timeStep) override;

private:
    void takeKindValues(const NxDistanceJointDesc& desc);

    float m_MaxDistance;
    float m_MinDistance;
    NxSpringDesc m_Spring;
    NxU32 m_Flags;
};

class NxD6Joint : public NxJoint
{
public:
    NxD6Joint(NxScene& scene, const NxD6JointDesc& desc);
    ~NxD6Joint() override;

    void saveToDesc(NxD6JointDesc& desc) const;
    void loadFromDesc(const NxD6JointDesc& desc);

    // Targets that are not finite are reported and change nothing; an orientation is kept as it
    // is given (the drives use it normalised).
    void setDrivePosition(const NxVec3& position);
    void setDriveOrientation(const NxQuat& orientation);
    void setDriveLinearVelocity(const NxVec3& velocity);
    void setDriveAngularVelocity(const NxVec3& velocity);

protected:
    btTypedConstraint* makeConstraint(btRigidBody& bodyA, btRigidBody& bodyB, const btTransform& frameInA, const btTransform& frameInB) override;
    void setConstraintFrames(const btTransform& frameInA, const btTransform& frameInB) override;
    bool prepareConstraint(float timeStep) override;
    void projectBodies() override;

private:
    void takeKindValues(const NxD6JointDesc& desc);

    NxD6JointDesc m_Values;
    // Where each axis was before the last step while the plan follows the bodies, for the rates
    // of the drives.
    float m_LastPositions[6];
    bool m_HasLastPositions;
};

inline NxRevoluteJoint* NxJoint::isRevoluteJoint() { return m_Type == NX_JOINT_REVOLUTE ? static_cast<NxRevoluteJoint*>(this) : nullptr; }
inline NxDistanceJoint* NxJoint::isDistanceJoint() { return m_Type == NX_JOINT_DISTANCE ? static_cast<NxDistanceJoint*>(this) : nullptr; }
inline NxD6Joint* NxJoint::isD6Joint() { return m_Type == NX_JOINT_D6 ? static_cast<NxD6Joint*>(this) : nullptr; }
