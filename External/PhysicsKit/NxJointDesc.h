// The physics kit's joint descriptors: what every joint shares (its two actors, a frame for each
// in that actor's space, break limits) and the records of the revolute, distance and D6 kinds,
// with their limit, spring, motor and drive records. A null actor stands for the world, whose
// frame is given in world space.
#pragma once

#include "External/PhysicsKit/NxFoundation.h"
#include "External/PhysicsKit/NxQueries.h"

class NxActor;

enum NxJointType
{
    NX_JOINT_REVOLUTE = 1,
    NX_JOINT_DISTANCE = 6,
    NX_JOINT_D6 = 9
};

enum NxJointState
{
    NX_JS_UNBOUND = 0,
    NX_JS_SIMULATING = 1,
    // Broken by a force or torque past its limits, or left by an actor that was released; it
    // constrains nothing any more and stays so.
    NX_JS_BROKEN = 2
};

enum NxJointFlag
{
    // Without it the two actors do not collide with each other.
    NX_JF_COLLISION_ENABLED = 1 << 0,
    NX_JF_VISUALIZATION = 1 << 1
};

// Every int is a value of the motion and projection types: callers pass them from stored data
// and scripts, which the kit checks.
enum NxJointProjectionMode : int
{
    NX_JPM_NONE = 0,
    NX_JPM_POINT_MINDIST = 1,
    NX_JPM_LINEAR_MINDIST = 2
};

struct NxSpringDesc
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetValue = 0.0f;
};

struct NxMotorDesc
{
    float velTarget = NX_MAX_F32;
    float maxForce = 0.0f;
    // The motor only speeds the joint up towards its target; it never brakes it.
    bool freeSpin = false;
};

struct NxJointLimitDesc
{
    float value = 0.0f;
    float restitution = 0.0f;
    float hardness = 1.0f;
};

struct NxJointLimitPairDesc
{
    NxJointLimitDesc low;
    NxJointLimitDesc high;
};

// A limit that a spring above 0 makes soft: past it the spring and damper pull back.
struct NxJointLimitSoftDesc
{
    float value = 0.0f;
    float restitution = 0.0f;
    float spring = 0.0f;
    float damping = 0.0f;
};

struct NxJointLimitSoftPairDesc
{
    NxJointLimitSoftDesc low;
    NxJointLimitSoftDesc high;
};

enum NxD6JointDriveType
{
    NX_D6JOINT_DRIVE_POSITION = 1 << 0,
    NX_D6JOINT_DRIVE_VELOCITY = 1 << 1
};

struct NxJointDriveDesc
{
    // NxD6JointDriveType bits.
    NxU32 driveType = 0;
    float spring = 0.0f;
    float damping = 0.0f;
    float forceLimit = NX_MAX_F32;
};

enum NxD6JointMotion : int
{
    NX_D6JOINT_MOTION_LOCKED = 0,
    NX_D6JOINT_MOTION_LIMITED = 1,
    NX_D6JOINT_MOTION_FREE = 2
};

enum NxD6JointFlag
{
    // The slerp drive turns all three angular axes at once in place of the twist and swing drives.
    NX_D6JOINT_SLERP_DRIVE = 1 << 0
};

enum NxRevoluteJointFlag
{
    NX_RJF_LIMIT_ENABLED = 1 << 0,
    NX_RJF_MOTOR_ENABLED = 1 << 1,
    NX_RJF_SPRING_ENABLED = 1 << 2
};

enum NxDistanceJointFlag
{
    NX_DJF_MAX_DISTANCE_ENABLED = 1 << 0,
    NX_DJF_MIN_DISTANCE_ENABLED = 1 << 1,
    NX_DJF_SPRING_ENABLED = 1 << 2
};

class NxJointDesc
{
public:
    virtual ~NxJointDesc() = default;
    NxJointType getType() const { return m_Type; }
    // Finite frames with an axis and a normal that are not parallel, at least one actor, break
    // limits above 0, and the kind's own values.
    virtual bool isValid() const;

    NxActor* actor[2] = { nullptr, nullptr };
    // Each frame in its actor's space (the world's for a null actor): the joint's axis, its
    // normal and their cross product, at the anchor.
    NxVec3 localNormal[2] = { NxVec3(1.0f, 0.0f, 0.0f), NxVec3(1.0f, 0.0f, 0.0f) };
    NxVec3 localAxis[2] = { NxVec3(0.0f, 0.0f, 1.0f), NxVec3(0.0f, 0.0f, 1.0f) };
    NxVec3 localAnchor[2] = { NxVec3(0.0f, 0.0f, 0.0f), NxVec3(0.0f, 0.0f, 0.0f) };
    float maxForce = NX_MAX_F32;
    float maxTorque = NX_MAX_F32;
    // Kept and read back; the library's solver has no use for them.
    float solverExtrapolationFactor = 1.0f;
    NxU32 useAccelerationSpring = 0;
    void* userData = nullptr;
    const char* name = nullptr;
    NxU32 jointFlags = NX_JF_VISUALIZATION;

protected:
    explicit NxJointDesc(NxJointType type) : m_Type(type) {}

private:
    NxJointType m_Type;
};

class NxRevoluteJointDesc : public NxJointDesc
{
public:
    NxRevoluteJointDesc() : NxJointDesc(NX_JOINT_REVOLUTE) {}
    bool isValid() const override;

    // About the axis, measured from the normal; radians.
    NxJointLimitPairDesc limit;
    NxMotorDesc motor;
    NxSpringDesc spring;
    float projectionDistance = 1.0f;
    float projectionAngle = 0.0872f;
    NxU32 flags = 0;
    NxJointProjectionMode projectionMode = NX_JPM_NONE;
};

class NxDistanceJointDesc : public NxJointDesc
{
public:
    NxDistanceJointDesc() : NxJointDesc(NX_JOINT_DISTANCE) {}
    bool isValid() const override;

    float maxDistance = 0.0f;
    float minDistance = 0.0f;
    // The spring pulls the anchors back into the range; its target value is not used.
    NxSpringDesc spring;
    NxU32 flags = 0;
};

class NxD6JointDesc : public NxJointDesc
{
public:
    NxD6JointDesc() : NxJointDesc(NX_JOINT_D6) {}
    bool isValid() const override;

    // Along and about the frame's axes: x the axis, y the normal, z their cross product; twist
    // is about x, swing 1 about y and swing 2 about z.
    NxD6JointMotion xMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion yMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion zMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion swing1Motion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion swing2Motion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion twistMotion = NX_D6JOINT_MOTION_FREE;
    // The distance each limited linear axis may move either way.
    NxJointLimitSoftDesc linearLimit;
    // Radians either way.
    NxJointLimitSoftDesc swing1Limit;
    NxJointLimitSoftDesc swing2Limit;
    NxJointLimitSoftPairDesc twistLimit;
    NxJointDriveDesc xDrive;
    NxJointDriveDesc yDrive;
    NxJointDriveDesc zDrive;
    NxJointDriveDesc swingDrive;
    NxJointDriveDesc twistDrive;
    NxJointDriveDesc slerpDrive;
    // What the drives aim at, the first actor's frame against the second's: the first frame's
    // origin from the second's along the first frame's axes, and the first frame's rotation
    // against the second's; the velocities are the rates of the same.
    NxVec3 drivePosition = NxVec3(0.0f, 0.0f, 0.0f);
    NxQuat driveOrientation = NxQuat(0.0f, 0.0f, 0.0f, 1.0f);
    NxVec3 driveLinearVelocity = NxVec3(0.0f, 0.0f, 0.0f);
    NxVec3 driveAngularVelocity = NxVec3(0.0f, 0.0f, 0.0f);
    NxJointProjectionMode projectionMode = NX_JPM_NONE;
    float projectionDistance = 0.1f;
    float projectionAngle = 0.0872f;
    // Kept and read back.
    float gearRatio = 1.0f;
    NxU32 flags = 0;
};
