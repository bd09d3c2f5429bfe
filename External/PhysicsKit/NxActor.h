// A physics kit actor: a rigid body with its shapes. Static actors have no body; dynamic ones have
// mass, inertia, velocities, damping and body flags, and kinematic ones are dynamic actors moved
// only by their move targets. Poses are the actor's frame; the centre of mass has a local pose
// of its own in that frame.
#pragma once

#include "External/PhysicsKit/NxFoundation.h"
#include "External/PhysicsKit/NxKitAllocator.h"
#include "External/PhysicsKit/NxQueries.h"
#include "External/PhysicsKit/NxShape.h"

class NxScene;
class NxSweepCache;
class btRigidBody;
class btCompoundShape;
class btCollisionShape;

enum NxBodyFlag
{
    NX_BF_DISABLE_GRAVITY = 1 << 0,
    NX_BF_FROZEN_POS_X = 1 << 1,
    NX_BF_FROZEN_POS_Y = 1 << 2,
    NX_BF_FROZEN_POS_Z = 1 << 3,
    NX_BF_FROZEN_ROT_X = 1 << 4,
    NX_BF_FROZEN_ROT_Y = 1 << 5,
    NX_BF_FROZEN_ROT_Z = 1 << 6,
    NX_BF_FROZEN_POS = NX_BF_FROZEN_POS_X | NX_BF_FROZEN_POS_Y | NX_BF_FROZEN_POS_Z,
    NX_BF_FROZEN_ROT = NX_BF_FROZEN_ROT_X | NX_BF_FROZEN_ROT_Y | NX_BF_FROZEN_ROT_Z,
    NX_BF_KINEMATIC = 1 << 7
};

enum NxActorFlag
{
    NX_AF_DISABLE_COLLISION = 1 << 0,
    NX_AF_DISABLE_RESPONSE = 1 << 1,
    NX_AF_FORCE_CONE_FRICTION = 1 << 5
};

typedef uint16_t NxActorGroup;

// How a force call acts: as a force or acceleration through the next step, as an impulse or a
// change of velocity at once, or as an impulse or velocity change spread over the next step.
// Every int is a value of the type: callers pass modes from scripts, which the kit checks.
enum NxForceMode : int
{
    NX_FORCE = 0,
    NX_IMPULSE = 1,
    NX_VELOCITY_CHANGE = 2,
    NX_SMOOTH_IMPULSE = 3,
    NX_SMOOTH_VELOCITY_CHANGE = 4,
    NX_ACCELERATION = 5
};

// The wake counter a woken body starts with: it falls asleep after this long at rest.
const float NX_DEFAULT_WAKE_UP_COUNTER = 0.4f;

struct NxBodyDesc
{
    // Finite values, mass and inertia at or above 0, damping at or above 0.
    bool isValid() const;

    NxMat34 massLocalPose;
    // Zero: computed from the shapes.
    NxVec3 massSpaceInertia = NxVec3(0.0f, 0.0f, 0.0f);
    float mass = 0.0f;
    NxVec3 linearVelocity = NxVec3(0.0f, 0.0f, 0.0f);
    NxVec3 angularVelocity = NxVec3(0.0f, 0.0f, 0.0f);
    float wakeUpCounter = NX_DEFAULT_WAKE_UP_COUNTER;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    // Negative: the SDK's default.
    float maxAngularVelocity = -1.0f;
    NxU32 flags = 0;
    // Negative: the SDK's defaults. Velocities, not squared.
    float sleepLinearVelocity = -1.0f;
    float sleepAngularVelocity = -1.0f;
    NxU32 solverIterationCount = 4;
};

struct NxActorDesc
{
    // A dynamic actor needs a mass above 0 or a density above 0 with shapes; every shape valid.
    bool isValid() const;

    NxKitArray<const NxShapeDesc*> shapes;
    // Null: a static actor.
    const NxBodyDesc* body = nullptr;
    // Used when the body's mass is 0.
    float density = 0.0f;
    NxU32 flags = 0;
    NxActorGroup group = 0;
    NxMat34 globalPose;
    void* userData = nullptr;
    const char* name = nullptr;
};

class NxActor
{
public:
    NxActor(NxScene& scene, const NxActorDesc& desc, NxU32 creationIndex);
    ~NxActor();
    NxActor(const NxActor&) = delete;
    NxActor& operator=(const NxActor&) = delete;

    NxScene& getScene() const { return m_Scene; }
    // The actor's place in the order its scene made actors: contact events come in this order,
    // the same in every run.
    NxU32 getCreationIndex() const { return m_CreationIndex; }
    bool isDynamic() const { return m_Dynamic; }

    // Shapes; the first is the one made with the actor.
    NxShape* createShape(const NxShapeDesc& desc);
    void releaseShape(NxShape& shape);
    NxU32 getNbShapes() const { return (NxU32)m_Shapes.size(); }
    NxShape* const* getShapes() const { return m_Shapes.data(); }

    // The library body carries the group too, for the contact records' walk over the manifolds.
    void setGroup(NxActorGroup group);
    NxActorGroup getGroup() const { return m_Group; }
    void raiseActorFlag(NxActorFlag flag);
    void clearActorFlag(NxActorFlag flag);
    bool readActorFlag(NxActorFlag flag) const { return (m_ActorFlags & (NxU32)flag) != 0; }

    // Pose. Setting teleports the actor; a move (kinematic actors) is reached in the next step.
    void setGlobalPose(const NxMat34& pose);
    void setGlobalPosition(const NxVec3& position);
    void setGlobalOrientationQuat(const NxQuat& orientation);
    NxMat34 getGlobalPose() const;
    NxVec3 getGlobalPosition() const;
    NxQuat getGlobalOrientationQuat() const;
    // Both at once, for callers that read every body's pose after a step.
    void getGlobalPositionAndOrientation(NxVec3& position, NxQuat& orientation) const;
    void moveGlobalPose(const NxMat34& pose);
    void moveGlobalPosition(const NxVec3& position);
    void moveGlobalOrientationQuat(const NxQuat& orientation);
    void setGlobalOrientation(const NxMat33& orientation);
    void moveGlobalOrientation(const NxMat33& orientation);

    // Body flags (dynamic actors).
    void raiseBodyFlag(NxBodyFlag flag);
    void clearBodyFlag(NxBodyFlag flag);
    bool readBodyFlag(NxBodyFlag flag) const { return (m_BodyFlags & (NxU32)flag) != 0; }

    // Mass properties. A mass at or below 0 is taken as 1e-7.
    void setMass(float mass);
    float getMass() const { return m_Mass; }
    void setMassSpaceInertiaTensor(const NxVec3& inertia);
    NxVec3 getMassSpaceInertiaTensor() const { return m_Inertia; }
    void setCMassOffsetLocalPosition(const NxVec3& position);
    void setCMassOffsetLocalOrientation(const NxMat33& orientation);
    NxVec3 getCMassLocalPosition() const { return m_MassLocalPose.t; }
    NxMat33 getCMassLocalOrientation() const { return m_MassLocalPose.M; }
    NxVec3 getCMassGlobalPosition() const;
    // Centre of mass and inertia from the solid shapes at the density, or at the total mass when
    // that is above 0; false when no shape has volume.
    bool updateMassFromShapes(float density, float totalMass);

    // Velocities and damping. Setting a velocity wakes the actor.
    void setLinearVelocity(const NxVec3& velocity);
    void setAngularVelocity(const NxVec3& velocity);
    NxVec3 getLinearVelocity() const;
    // The linear velocity the last step's solver started from: the velocity before the step with
    // that step's forces and gravity, so what bodies that met in the step had as they met.
    NxVec3 getLinearVelocityBeforeSolve() const;
    NxVec3 getAngularVelocity() const;
    void setLinearDamping(float damping);
    void setAngularDamping(float damping);
    float getLinearDamping() const { return m_LinearDamping; }
    float getAngularDamping() const { return m_AngularDamping; }
    void setMaxAngularVelocity(float velocity);
    float getMaxAngularVelocity() const;
    void setSolverIterationCount(NxU32 count);
    NxU32 getSolverIterationCount() const { return m_SolverIterationCount; }

    // Forces act on a dynamic body that is not kinematic (a kinematic one takes none; a static
    // actor reports the call) when the next step begins; "local" values are in the actor's frame.
    // A mode outside NxForceMode, or a value that is not finite, is reported and changes nothing.
    void addForce(const NxVec3& force, NxForceMode mode = NX_FORCE, bool wakeUp = true);
    void addLocalForce(const NxVec3& force, NxForceMode mode = NX_FORCE, bool wakeUp = true);
    void addTorque(const NxVec3& torque, NxForceMode mode = NX_FORCE, bool wakeUp = true);
    void addLocalTorque(const NxVec3& torque, NxForceMode mode = NX_FORCE, bool wakeUp = true);
    void addForceAtPos(const NxVec3& force, const NxVec3& position, NxForceMode mode = NX_FORCE, bool wakeUp = true);
    // The velocity of a point moving with the body, given in the world or in the actor's frame.
    NxVec3 getPointVelocity(const NxVec3& point) const;
    NxVec3 getLocalPointVelocity(const NxVec3& point) const;

    // Each solid shape swept from where it is by the motion against the scene's other shapes;
    // the same rules and results as the scene's sweeps, each hit naming the shape that swept.
    NxU32 linearSweep(const NxVec3& motion, NxU32 flags, void* userData, NxU32 maxHits, NxSweepQueryHit* hits, NxUserEntityReport<NxSweepQueryHit>* callback,
        const NxSweepCache* sweepCache = nullptr);

    // Sleeping. Sleep velocities are thresholds, not squared; negative means the SDK's default.
    void wakeUp(float wakeCounter = NX_DEFAULT_WAKE_UP_COUNTER);
    void putToSleep();
    bool isSleeping() const;
    void setSleepLinearVelocity(float threshold);
    void setSleepAngularVelocity(float threshold);
    float getSleepLinearVelocity() const;
    float getSleepAngularVelocity() const;

    // The body's whole state, for an actor made again elsewhere; false for a static actor.
    bool saveBodyToDesc(NxBodyDesc& desc) const;

    // The SDK's values for actors that have none of their own, read once for a whole step.
    struct StepDefaults
    {
        float sleepLinearVelocity;
        float sleepAngularVelocity;
        float maxAngularVelocity;
    };
    // What the scene does around a step; recordVelocityBeforeSolve follows prepareStep with the
    // length of the step's first sub-step.
    void prepareStep(float timeStep, const StepDefaults& defaults);
    void recordVelocityBeforeSolve(float subStep);
    void finishStep(const StepDefaults& defaults);
    // For passes over thousands of actors, which do not stay in the caches between steps: first
    // the actor's own fields that a step, a contact's record or a pose read takes, then, once
    // those are in, what the same reads of its library body (all a step reads; the angular
    // velocity the limit after a step reads; the pose and sleep state).
    void prefetchStepFields() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(&m_Shapes);
    }
    void prefetchPoseFields() const { __builtin_prefetch(&m_Body); }
    void prefetchBodyStepFields() const;
    void prefetchBodyVelocity() const;
    void prefetchBodyPose() const;
    btRigidBody* getRigidBody() const { return m_Body; }
    // What the library body collides as, without reading the body: a compound of the solid
    // shapes, or the one kit shape that is its own shape (null for none).
    bool bodyShapeIsCompound() const { return m_BodyShapeIsCompound; }
    NxShape* getBodyShape() const { return m_BodyShape; }
    void prefetchBodyShapeFields() const
    {
        __builtin_prefetch(&m_BodyShapeIsCompound);
        __builtin_prefetch(&m_BodyShape);
    }
    // Where the library's body sits in the actor's frame (its centre of mass, for a dynamic actor).
    const NxMat34& getBodyOffset() const { return m_BodyOffset; }
    // The library's collision shape changed (a shape was added or removed, resized, moved or made
    // a trigger; the centre of mass moved).
    void rebuildCollisionShape();
    // The sweep of continuous collision: from the smallest skeleton of the actor's solid shapes,
    // off without one or while the SDK's continuous collision is off.
    void updateContinuousCollision();

    void* userData = nullptr;

private:
    // A shape of the descriptor's kind, not yet in the body.
    NxShape* makeShape(const NxShapeDesc& desc);
    void destroyShape(NxShape* shape);
    void applyBodyFlags();
    // Adds a world-space force and torque of the mode to what the next step applies.
    void accumulate(const NxVec3& force, const NxVec3& torque, NxForceMode mode, bool wakeUp, const char* operation);
    void applyAccumulatedForces(float timeStep);
    void applyMassProperties();
    void setBodyPose(const NxMat34& actorPose, bool teleport);
    NxMat34 bodyPoseToActorPose(const NxMat34& bodyPose) const;

    NxScene& m_Scene;
    NxU32 m_CreationIndex;
    // The scene's step count when the body last joined the world: while no step has run since,
    // none of its pairs holds contacts, and a new shape needs no new entry in the broad phase.
    NxU32 m_JoinedAtStep;
    // What the step's passes over thousands of actors, a pose read and a contact's record take,
    // side by side after the user data.
    btRigidBody* m_Body;
    bool m_Dynamic;
    // The common case of a body at the actor's frame, whose poses need no conversion.
    bool m_BodyAtActorFrame;
    bool m_HasMoveTarget;
    bool m_HasAccumulated;
    NxU32 m_BodyFlags;
    // Negative: the SDK's value.
    float m_MaxAngularVelocity;
    float m_SleepLinearVelocity;
    float m_SleepAngularVelocity;
    NxU32 m_SolverIterationCount;
    NxVec3 m_VelocityBeforeSolve;
    NxActorGroup m_Group;
    // Whether the library body's shape is the compound of the solid shapes, and else the one
    // kit shape that is the body's own shape (null for a body without solid shapes).
    bool m_BodyShapeIsCompound;
    NxShape* m_BodyShape;
    NxKitArray<NxShape*> m_Shapes;
    btCompoundShape* m_Compound;
    btCollisionShape* m_EmptyShape;
    NxU32 m_ActorFlags;
    float m_Mass;
    NxVec3 m_Inertia;
    NxMat34 m_MassLocalPose;
    // Where the library's body sits in the actor's frame: at the centre of mass of a dynamic
    // actor, at the one solid shape of a static actor (which then needs no compound around it).
    NxMat34 m_BodyOffset;
    float m_LinearDamping;
    float m_AngularDamping;
    NxMat34 m_MoveTarget;
    // What force calls left for the next step: forces, impulses and impulses over the step, each
    // linear and angular, in the world's frame.
    NxVec3 m_Force;
    NxVec3 m_Torque;
    NxVec3 m_Impulse;
    NxVec3 m_AngularImpulse;
    NxVec3 m_SmoothImpulse;
    NxVec3 m_SmoothAngularImpulse;
};
