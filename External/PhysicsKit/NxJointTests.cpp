// Tests of the physics kit's joints on their own: scenes stepped by hand, and what the kit
// promises the joint classes: which way the revolute joint measures and drives, the distance
// joint's hard and springy ranges, the D6 drives and projection, breaking and the user notify,
// actors that go or move their centre of mass, and descriptors it refuses.
#include "External/PhysicsKit/NxJoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxRecordingErrorStream.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/NxShape.h"

namespace
{
// Fifty of these steps make one second, which is how the step counts in the tests turn into times:
// 25 steps are half a second.
const float kJointStep = 0.02f;
const float kJointGravity = 9.81f;
// Serves both as bad input for the refusal tests and, in the distance table, as the mark of a row
// whose final distance is not checked.
const float kJointNaN = std::numeric_limits<float>::quiet_NaN();
const float kJointInfinity = std::numeric_limits<float>::infinity();

// A turn about a unit axis.
NxQuat AboutAxis(const NxVec3& axis, float angle)
{
    // A quaternion holds half the angle: a turn of 0.5 about x gives x = sin(0.25), about 0.247,
    // and w = cos(0.25), about 0.969. An axis that is not of unit length would give a quaternion
    // that is not normalised.
    const float s = std::sin(angle * 0.5f);
    return NxQuat(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

// Every break as the notify hears it; answers as told.
class RecordingNotify : public NxUserNotify
{
public:
    // The return value tells the scene whether to release the broken joint. The recorded pointer
    // may therefore outlive its joint, so tests compare it and do not follow it.
    bool onJointBreak(float breakingImpulse, NxJoint& brokenJoint) override
    {
        forces.push_back(breakingImpulse);
        joints.push_back(&brokenJoint);
        return release;
    }
    void onWake(NxActor**, NxU32) override {}
    void onSleep(NxActor**, NxU32) override {}

    bool release = true;
    std::vector<float> forces;
    std::vector<NxJoint*> joints;
};

// GoogleTest makes a new fixture for each test, so no scene, recorded error or recorded break
// carries over from one test to the next. Rows within a test do share them, and clear or release
// what would disturb the next row.
class PhysicsKitJoint : public testing::Test
{
protected:
    void SetUp() override
    {
        // The error stream goes in at creation, so that what the kit reports about refused
        // descriptors and setter calls ends up in stream.errors.
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &stream, NxPhysicsSDKDesc());
        ASSERT_NE(sdk, nullptr);
        scene = sdk->createScene(NxSceneDesc());
        ASSERT_NE(scene, nullptr);
        // The expected values count each simulate call as one kJointStep of motion: 25 calls at 1
        // rad/s must give 0.5 rad.
        scene->setTiming(1.0f, 8, NX_TIMESTEP_VARIABLE);
        scene->setUserNotify(&notify);
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even when an assertion in SetUp has failed, so the kit may not
        // exist here. The stream and the notify are members and are still alive during this call.
        if (sdk != nullptr)
            sdk->release();
    }

    // A body of unit mass and inertia (a small sphere for the shape) where the pose puts it.
    NxActor* Body(const NxVec3& position, float mass = 1.0f)
    {
        // The actor descriptor holds only pointers to the shape and body descriptors, so all three
        // must live until createActor returns.
        NxSphereShapeDesc sphere;
        sphere.radius = 0.1f;
        NxBodyDesc body;
        body.mass = mass;
        // Given outright, because a solid sphere of this size and unit mass would have an inertia
        // of only 0.4 * 0.1 * 0.1 = 0.004. With 1, a torque of 1 gives 1 rad/s per second, and the
        // springs and dampers in the tests can be worked out by hand.
        body.massSpaceInertia = NxVec3(1.0f, 1.0f, 1.0f) * mass;
        // Damping would wear down the free spin that some tests expect to find unchanged; a test
        // that wants damping sets it on its body.
        body.angularDamping = 0.0f;
        NxActorDesc desc;
        desc.shapes.push_back(&sphere);
        desc.body = &body;
        desc.globalPose.t = position;
        NxActor* actor = scene->createActor(desc);
        // Nothing here may sleep: the tests watch bodies come to rest.
        actor->setSleepLinearVelocity(0.0f);
        actor->setSleepAngularVelocity(0.0f);
        return actor;
    }

    // The setting stays with the scene until the next call, so a table whose rows differ in
    // gravity sets it for each row.
    void Gravity(bool on) { scene->setGravity(NxVec3(0.0f, on ? -kJointGravity : 0.0f, 0.0f)); }

    // Runs whole steps, waiting for the results of each, so a break is already told to the notify
    // on return. A test that must look between the step and its results calls simulate and
    // fetchResults itself.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            scene->simulate(kJointStep);
            scene->flushStream();
            scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        }
    }

    // A frame about the world's z axis at the point, for a joint whose first actor is at that
    // point unturned and whose second is the world.
    template<class Desc>
    static void FrameAtWorldPoint(Desc& desc, NxActor* first, const NxVec3& point)
    {
        // The second actor is left null, which stands for the world. The body's position is read
        // here, so the body must already be in its starting place.
        desc.actor[0] = first;
        desc.localAxis[0] = desc.localAxis[1] = NxVec3(0.0f, 0.0f, 1.0f);
        desc.localNormal[0] = desc.localNormal[1] = NxVec3(1.0f, 0.0f, 0.0f);
        // A plain difference is right only while the body is unturned, since no rotation is
        // undone. For a body at (0.5, 0, 0) and the point at the origin the anchor is (-0.5, 0,
        // 0); the two frames then coincide and the joint starts at angle 0.
        desc.localAnchor[0] = point - first->getGlobalPosition();
        desc.localAnchor[1] = point;
    }

    NxRecordingErrorStream stream;
    RecordingNotify notify;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
};
}

TEST_F(PhysicsKitJoint, ARevoluteJointMeasuresAndDrivesTheFirstActorsTurnAgainstTheSecond)
{
    Gravity(false);
    // The last two columns are the angle and rate expected after the steps. The motor turns 1
    // rad/s * 0.5 s = 0.5, and the free body 2 rad/s * 0.5 s = 1. In one second the motor would
    // reach 1 rad, but the limit holds it at 0.3.
    const struct
    {
        const char* name;
        NxU32 flags;
        float startSpin;
        int steps;
        float angle;
        float velocity;
    } rows[] = {
        { "a motor of 1 rad/s for half a second", NX_RJF_MOTOR_ENABLED, 0.0f, 25, 0.5f, 1.0f },
        { "a spring towards 0.5", NX_RJF_SPRING_ENABLED, 0.0f, 300, 0.5f, 0.0f },
        { "the motor stopped at a limit of 0.3", NX_RJF_MOTOR_ENABLED | NX_RJF_LIMIT_ENABLED, 0.0f, 50, 0.3f, 0.0f },
        { "free, turning on at 2 rad/s", 0, 2.0f, 25, 1.0f, 2.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        NxActor* body = Body(NxVec3(0.0f, 0.0f, 0.0f));
        NxRevoluteJointDesc desc;
        FrameAtWorldPoint(desc, body, NxVec3(0.0f, 0.0f, 0.0f));
        desc.flags = row.flags;
        // Motor, spring and limits get the same values in every row, and only the flags choose
        // which of them act. The first row shows it: it ends at 0.5, past the limit of 0.3 that it
        // has not enabled.
        desc.motor.velTarget = 1.0f;
        desc.motor.maxForce = 100.0f;
        desc.spring.spring = 20.0f;
        // Slightly below critical damping, which for unit inertia is 2 * sqrt(20), about 8.9. The
        // six seconds of that row are ample for it to settle.
        desc.spring.damper = 8.0f;
        desc.spring.targetValue = 0.5f;
        desc.limit.low.value = -0.3f;
        desc.limit.high.value = 0.3f;
        NxRevoluteJoint* joint = static_cast<NxRevoluteJoint*>(scene->createJoint(desc));
        ASSERT_NE(joint, nullptr);
        // A spin about another axis as well, which the joint does not allow.
        body->setAngularVelocity(NxVec3(1.0f, 0.0f, row.startSpin));
        Step(row.steps);
        EXPECT_NEAR(joint->getAngle(), row.angle, 0.03f);
        EXPECT_NEAR(joint->getVelocity(), row.velocity, 0.03f);
        // Read from the body and not from the joint, so that a joint which measured and drove with
        // the same wrong sign could not pass.
        EXPECT_NEAR(body->getAngularVelocity().z, row.velocity, 0.03f) << "the first actor turns the positive way about the axis";
        EXPECT_NEAR(body->getAngularVelocity().x, 0.0f, 1e-3f);
        // The joint goes before its actor, because releasing the actor first would leave a broken
        // joint in the scene. The next row then starts with its place at the origin empty.
        scene->releaseJoint(*joint);
        scene->releaseActor(*body);
    }
}

// The body starts at 3 rad/s, above the motor's target of 1. A braking motor with a torque of 100
// on unit inertia can take off 100 * 0.02 = 2 rad/s in a step, so ten steps are plenty; with free
// spin the rate must stay at 3.
TEST_F(PhysicsKitJoint, AFreeSpinningMotorSpeedsAJointUpButNeverBrakesIt)
{
    Gravity(false);
    for (bool freeSpin : { false, true })
    {
        SCOPED_TRACE(freeSpin ? "free spin" : "braking");
        NxActor* body = Body(NxVec3(0.0f, 0.0f, 0.0f));
        NxRevoluteJointDesc desc;
        FrameAtWorldPoint(desc, body, NxVec3(0.0f, 0.0f, 0.0f));
        desc.flags = NX_RJF_MOTOR_ENABLED;
        desc.motor.velTarget = 1.0f;
        desc.motor.maxForce = 100.0f;
        desc.motor.freeSpin = freeSpin;
        NxRevoluteJoint* joint = static_cast<NxRevoluteJoint*>(scene->createJoint(desc));
        ASSERT_NE(joint, nullptr);
        body->setAngularVelocity(NxVec3(0.0f, 0.0f, 3.0f));
        Step(10);
        EXPECT_NEAR(joint->getVelocity(), freeSpin ? 3.0f : 1.0f, 0.01f);
        scene->releaseJoint(*joint);
        scene->releaseActor(*body);
    }
}

TEST_F(PhysicsKitJoint, ADistanceJointHoldsItsRangeHardOrPullsBackWithItsSpring)
{
    const float mass = 0.5f;
    const float spring = 20.0f;
    // nearest and farthest bound every distance after the first second; rest is where it ends.
    const struct
    {
        const char* name;
        NxU32 flags;
        float minDistance;
        float maxDistance;
        bool gravity;
        NxVec3 start;
        NxVec3 velocity;
        float nearest;
        float farthest;
        float rest;
    } rows[] = {
        { "hanging at its maximum", NX_DJF_MAX_DISTANCE_ENABLED, 0.0f, 2.0f, true, NxVec3(0.0f, -1.0f, 0.0f), NxVec3(0.0f, 0.0f, 0.0f), 0.0f, 2.02f, 2.0f },
        { "pushed in against its minimum", NX_DJF_MIN_DISTANCE_ENABLED, 1.0f, 0.0f, false, NxVec3(1.5f, 0.0f, 0.0f), NxVec3(-2.0f, 0.0f, 0.0f), 0.98f, 100.0f,
            kJointNaN },
        { "swinging round at equal distances", NX_DJF_MIN_DISTANCE_ENABLED | NX_DJF_MAX_DISTANCE_ENABLED, 1.5f, 1.5f, false, NxVec3(1.5f, 0.0f, 0.0f),
            NxVec3(0.0f, 2.0f, 0.0f), 1.47f, 1.53f, 1.5f },
        // The spring's stretch past the maximum carries the weight: m g / k.
        { "hanging on its spring", NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED | NX_DJF_SPRING_ENABLED, 0.0f, 0.5f, true,
            NxVec3(0.0f, -0.5f, 0.0f), NxVec3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f, 0.5f + mass * kJointGravity / spring },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Gravity(row.gravity);
        NxActor* body = Body(row.start, mass);
        // The hanging rows need damping to come to rest within the run. The others must keep their
        // speed, or a joint that slowed the body would go unnoticed.
        body->setLinearDamping(row.gravity ? 0.5f : 0.0f);
        // From the body's centre to the world's origin.
        NxDistanceJointDesc desc;
        desc.actor[0] = body;
        desc.flags = row.flags;
        desc.minDistance = row.minDistance;
        desc.maxDistance = row.maxDistance;
        desc.spring.spring = spring;
        desc.spring.damper = 2.0f;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        body->setLinearVelocity(row.velocity);
        float nearest = kJointInfinity;
        float farthest = 0.0f;
        for (int i = 0; i < 400; ++i)
        {
            Step();
            // Both anchors are left at zero, one at the body's centre and one at the world's
            // origin, so the length of the body's position is the joint's distance.
            const float distance = Magnitude(body->getGlobalPosition());
            // The first second is left out because it holds the start: the first row falls freely
            // from 1 to 2, which takes about 0.45 s, before the joint catches it.
            if (i >= 50)
            {
                nearest = std::min(nearest, distance);
                farthest = std::max(farthest, distance);
            }
        }
        EXPECT_GE(nearest, row.nearest);
        EXPECT_LE(farthest, row.farthest);
        // No comparison with a value that is not a number can succeed, so a row without a rest
        // distance has to skip the check.
        if (!std::isnan(row.rest))
        {
            EXPECT_NEAR(Magnitude(body->getGlobalPosition()), row.rest, row.rest * 0.02f);
        }
        scene->releaseJoint(*joint);
        scene->releaseActor(*body);
    }
}

// All six axes are locked, so the joint bears the whole load. A weight of 2 * 9.81 = 19.62 passes
// the force limit of 10, and at an arm of 0.5 its moment of 9.81 passes the torque limit of 5.
TEST_F(PhysicsKitJoint, AJointLoadedPastItsLimitBreaksInThatStepAndTheNotifySaysWhetherItIsReleased)
{
    Gravity(true);
    const float mass = 2.0f;
    const struct
    {
        const char* name;
        float maxForce;
        float maxTorque;
        // The body hangs this far to the side of the joint, so that its weight turns it there.
        float arm;
        bool release;
        // What the notify must hear: a force in the first two rows and a torque in the third. It
        // is not multiplied by the step, which would make the first 0.39 in place of 19.62.
        float force;
    } rows[] = {
        { "its weight past the force limit, released", 10.0f, kJointInfinity, 0.0f, true, mass * kJointGravity },
        { "its weight past the force limit, kept", 10.0f, kJointInfinity, 0.0f, false, mass * kJointGravity },
        { "its weight's moment past the torque limit", kJointInfinity, 5.0f, 0.5f, true, mass * kJointGravity * 0.5f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The notify is shared by the rows, and the checks below count its entries from none.
        notify.forces.clear();
        notify.joints.clear();
        notify.release = row.release;
        NxActor* body = Body(NxVec3(row.arm, 0.0f, 0.0f), mass);
        NxD6JointDesc desc;
        desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
        desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LOCKED;
        FrameAtWorldPoint(desc, body, NxVec3(0.0f, 0.0f, 0.0f));
        desc.maxForce = row.maxForce;
        desc.maxTorque = row.maxTorque;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        // Simulate is called without the fetch, so that the joint's state and the notify's silence
        // can be seen between the two.
        scene->simulate(kJointStep);
        EXPECT_EQ(joint->getState(), NX_JS_BROKEN) << "broken in the step";
        EXPECT_TRUE(notify.forces.empty()) << "told only when the results are fetched";
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        // Fatal on failure, because the lines below read the first entry.
        ASSERT_EQ(notify.forces.size(), 1u);
        EXPECT_EQ(notify.joints[0], joint);
        EXPECT_NEAR(notify.forces[0], row.force, row.force * 0.02f);
        EXPECT_EQ(scene->getNbJoints(), row.release ? 0u : 1u);
        // Broken, it holds nothing: the body falls free.
        Step(10);
        // Ten steps are 0.2 s, in which a free body falls about 0.2, well past the 0.05 asked for;
        // a joint that still held would keep it near 0.
        EXPECT_LT(body->getGlobalPosition().y, -0.05f);
        EXPECT_EQ(notify.forces.size(), 1u) << "told once";
        // When the notify answered true the scene has already released the joint, and its pointer
        // must not be used again.
        if (!row.release)
            scene->releaseJoint(*joint);
        scene->releaseActor(*body);
    }
}

// Loads a limit of 1 with a weight of 9.81 and releases the joint between simulate and
// fetchResults. A break still waiting to be told must be dropped with its joint, or the notify
// would be handed a dead reference.
TEST_F(PhysicsKitJoint, AJointReleasedBeforeItsBreakIsToldIsNeverNamedToTheNotify)
{
    Gravity(true);
    NxActor* body = Body(NxVec3(0.0f, 0.0f, 0.0f));
    NxDistanceJointDesc desc;
    desc.actor[0] = body;
    desc.flags = NX_DJF_MAX_DISTANCE_ENABLED;
    desc.maxForce = 1.0f;
    NxJoint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    scene->simulate(kJointStep);
    scene->releaseJoint(*joint);
    scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    EXPECT_TRUE(notify.joints.empty());
}

TEST_F(PhysicsKitJoint, AReleasedActorLeavesItsJointsBrokenAndHoldingNothing)
{
    Gravity(true);
    NxActor* first = Body(NxVec3(0.0f, 0.0f, 0.0f));
    NxActor* second = Body(NxVec3(1.0f, 0.0f, 0.0f));
    NxRevoluteJointDesc desc;
    desc.actor[0] = first;
    desc.actor[1] = second;
    // The two anchors meet at (0.5, 0, 0) in the world, halfway between the bodies, so the joint
    // starts without strain.
    desc.localAnchor[0] = NxVec3(0.5f, 0.0f, 0.0f);
    desc.localAnchor[1] = NxVec3(-0.5f, 0.0f, 0.0f);
    NxJoint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    Step(2);
    scene->releaseActor(*second);
    EXPECT_EQ(joint->getState(), NX_JS_BROKEN);
    // Filled with the opposite of what is expected, so that getActors must write both: the null
    // has to become the first actor, and the released pointer has to become null.
    NxActor* actors[2] = { nullptr, second };
    joint->getActors(&actors[0], &actors[1]);
    EXPECT_EQ(actors[0], first);
    EXPECT_EQ(actors[1], nullptr) << "no pointer to the released actor";
    Step(5);
    EXPECT_TRUE(notify.joints.empty()) << "not a break to tell";
    EXPECT_EQ(scene->getNbJoints(), 1u) << "the joint stays its owner's to release";
    scene->releaseJoint(*joint);
}

TEST_F(PhysicsKitJoint, AJointKeepsItsPointOnAnActorWhoseCentreOfMassMoves)
{
    Gravity(true);
    // Hanging from the world by a hinge one unit above its origin.
    NxActor* body = Body(NxVec3(0.0f, 0.0f, 0.0f));
    body->setAngularDamping(0.5f);
    NxRevoluteJointDesc desc;
    FrameAtWorldPoint(desc, body, NxVec3(0.0f, 1.0f, 0.0f));
    ASSERT_NE(scene->createJoint(desc), nullptr);
    // These steps run the joint with its frames as first made, so the move that follows has to
    // correct a constraint already in use.
    Step(10);
    // The library's frames are relative to the centre of mass, so they must be shifted by the same
    // offset. Left as they were, the held point would be off by about 0.58, far beyond the 0.01
    // allowed below.
    body->setCMassOffsetLocalPosition(NxVec3(0.3f, -0.5f, 0.0f));
    // It swings about the hinge, a period about 150 steps: on average its centre of mass hangs
    // under it, and the point held stays where the hinge is.
    Step(150);
    float sum = 0.0f;
    for (int i = 0; i < 150; ++i)
    {
        Step();
        sum += body->getCMassGlobalPosition().x;
        const NxMat34 pose = body->getGlobalPose();
        // Carries the hinge's point from the actor's own space to the world. That space does not
        // move with the centre of mass, so the point is still (0, 1, 0).
        const NxVec3 held = pose.M.MultiplyVector3(NxVec3(0.0f, 1.0f, 0.0f)) + pose.t;
        ASSERT_NEAR(held.x, 0.0f, 0.01f);
        ASSERT_NEAR(held.y, 1.0f, 0.01f);
    }
    // The average over about one whole period cancels the swing, so the body need not have come to
    // rest.
    EXPECT_NEAR(sum / 150.0f, 0.0f, 0.02f);
}

TEST_F(PhysicsKitJoint, ProjectionPutsADriftedBodyBackWithinItsDistance)
{
    Gravity(false);
    for (NxJointProjectionMode mode : { NX_JPM_NONE, NX_JPM_POINT_MINDIST })
    {
        SCOPED_TRACE(mode == NX_JPM_NONE ? "without projection" : "with projection");
        NxActor* body = Body(NxVec3(0.0f, 0.0f, 0.0f));
        NxD6JointDesc desc;
        desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
        desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LOCKED;
        FrameAtWorldPoint(desc, body, NxVec3(0.0f, 0.0f, 0.0f));
        desc.projectionMode = mode;
        desc.projectionDistance = 0.1f;
        desc.projectionAngle = 0.1f;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        // Moves the body one unit and turns it one radian at once, both ten times the projection's
        // limits of 0.1.
        body->setGlobalPose(NxMat34(AboutAxis(NxVec3(0.0f, 0.0f, 1.0f), 1.0f), NxVec3(1.0f, 0.0f, 0.0f)));
        Step();
        const float drift = Magnitude(body->getGlobalPosition());
        // The turn angle is twice the arc cosine of w. The absolute value is taken because a
        // quaternion and its negative are the same rotation, and the cap at 1 keeps rounding from
        // giving acos a value outside its range.
        const float turn = 2.0f * std::acos(std::min(1.0f, std::fabs(body->getGlobalOrientationQuat().w)));
        if (mode == NX_JPM_NONE)
        {
            EXPECT_GT(drift, 0.5f) << "the solver alone takes many steps";
            EXPECT_GT(turn, 0.5f);
        }
        else
        {
            // One step must bring the body almost all the way back, not merely to the edge of the
            // 0.1 that projection tolerates.
            EXPECT_LT(drift, 0.01f);
            EXPECT_LT(turn, 0.01f);
        }
        scene->releaseJoint(*joint);
        scene->releaseActor(*body);
    }
}

TEST_F(PhysicsKitJoint, DriveTargetsOfAD6JointAreTheFirstFrameAgainstTheSecond)
{
    Gravity(false);
    NxJointDriveDesc position;
    position.driveType = NX_D6JOINT_DRIVE_POSITION;
    position.spring = 200.0f;
    // Above the critical damping of 2 * sqrt(200), about 28, for unit mass, so the body closes in
    // on its target without overshoot and is there well within the two seconds.
    position.damping = 40.0f;
    NxJointDriveDesc velocity;
    velocity.driveType = NX_D6JOINT_DRIVE_VELOCITY;
    // A velocity drive has no spring; its damping times the error in speed is the force. At 1000
    // on unit mass the target speed is reached almost at once.
    velocity.damping = 1000.0f;
    const struct
    {
        const char* name;
        // A pointer to a member, so that each row names the one drive of the descriptor that
        // receives its values; the others keep driveType 0.
        NxJointDriveDesc NxD6JointDesc::*drive;
        bool linear;
        bool slerp;
        NxJointDriveDesc values;
        NxVec3 position;
        NxVec3 linearVelocity;
        float angle;
        float angularVelocity;
    } rows[] = {
        { "x towards 0.5", &NxD6JointDesc::xDrive, true, false, position, NxVec3(0.5f, 0.0f, 0.0f), NxVec3(0.0f, 0.0f, 0.0f), 0.0f, 0.0f },
        { "x at 1 a second", &NxD6JointDesc::xDrive, true, false, velocity, NxVec3(0.0f, 0.0f, 0.0f), NxVec3(1.0f, 0.0f, 0.0f), 0.0f, 0.0f },
        { "the twist towards 0.5", &NxD6JointDesc::twistDrive, false, false, position, NxVec3(0.0f, 0.0f, 0.0f), NxVec3(0.0f, 0.0f, 0.0f), 0.5f, 0.0f },
        { "the twist at 1 a second", &NxD6JointDesc::twistDrive, false, false, velocity, NxVec3(0.0f, 0.0f, 0.0f), NxVec3(0.0f, 0.0f, 0.0f), 0.0f, 1.0f },
        { "the slerp drive towards 0.5", &NxD6JointDesc::slerpDrive, false, true, position, NxVec3(0.0f, 0.0f, 0.0f), NxVec3(0.0f, 0.0f, 0.0f), 0.5f, 0.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        NxActor* body = Body(NxVec3(0.0f, 0.0f, 0.0f));
        NxD6JointDesc desc;
        // The joint's axis is the world's x here.
        desc.actor[0] = body;
        // With the normal along y, the joint's x, y and z are the world's. The targets can then be
        // compared with the body's own position, turn and rates.
        desc.localAxis[0] = desc.localAxis[1] = NxVec3(1.0f, 0.0f, 0.0f);
        desc.localNormal[0] = desc.localNormal[1] = NxVec3(0.0f, 1.0f, 0.0f);
        desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
        desc.swing1Motion = desc.swing2Motion = NX_D6JOINT_MOTION_LOCKED;
        (row.linear ? desc.twistMotion : desc.xMotion) = NX_D6JOINT_MOTION_LOCKED;
        // The dot binds tighter than the member pointer operator, so this reads as
        // desc.*(row.drive).
        desc.*row.drive = row.values;
        desc.flags = row.slerp ? NX_D6JOINT_SLERP_DRIVE : 0;
        desc.drivePosition = row.position;
        desc.driveOrientation = AboutAxis(NxVec3(1.0f, 0.0f, 0.0f), row.angle);
        desc.driveLinearVelocity = row.linearVelocity;
        desc.driveAngularVelocity = NxVec3(row.angularVelocity, 0.0f, 0.0f);
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        Step(100);
        // A row driven at 1 a second has moved about 2 units by now and has no set place to check;
        // the same goes for the turn below.
        if (row.linearVelocity.x == 0.0f)
        {
            EXPECT_NEAR(body->getGlobalPosition().x, row.position.x, 0.01f);
        }
        EXPECT_NEAR(body->getLinearVelocity().x, row.linearVelocity.x, 0.01f);
        EXPECT_NEAR(body->getAngularVelocity().x, row.angularVelocity, 0.01f);
        if (row.angularVelocity == 0.0f)
        {
            EXPECT_NEAR(2.0f * std::acos(std::min(1.0f, body->getGlobalOrientationQuat().w)), row.angle, 0.01f);
        }
        scene->releaseJoint(*joint);
        scene->releaseActor(*body);
    }
}

// The drive holds a weight of 9.81 along the vertical axis. With room to spare it sags until its
// spring carries the weight, 9.81 / 500, about 0.02. Held to 4.905 it leaves half the weight over,
// and the body falls nearly 10 units in two seconds.
TEST_F(PhysicsKitJoint, APositionDriveNeverPushesHarderThanItsForceLimit)
{
    Gravity(true);
    const float mass = 1.0f;
    for (float forceLimit : { 1000.0f, 0.5f * mass * kJointGravity })
    {
        SCOPED_TRACE(forceLimit);
        NxActor* body = Body(NxVec3(0.0f, 0.0f, 0.0f), mass);
        NxD6JointDesc desc;
        desc.actor[0] = body;
        // Turns the joint's x axis upright, so that xDrive works against gravity; xMotion keeps
        // its default of free, the one axis not locked.
        desc.localAxis[0] = desc.localAxis[1] = NxVec3(0.0f, 1.0f, 0.0f);
        desc.localNormal[0] = desc.localNormal[1] = NxVec3(1.0f, 0.0f, 0.0f);
        desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
        desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LOCKED;
        // Along the world's up axis, holding the body at the origin against its weight.
        desc.xDrive.driveType = NX_D6JOINT_DRIVE_POSITION;
        desc.xDrive.spring = 500.0f;
        desc.xDrive.damping = 50.0f;
        desc.xDrive.forceLimit = forceLimit;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        Step(100);
        if (forceLimit > mass * kJointGravity)
        {
            EXPECT_NEAR(body->getGlobalPosition().y, -mass * kJointGravity / 500.0f, 0.005f);
        }
        else
        {
            EXPECT_LT(body->getGlobalPosition().y, -1.0f) << "half its weight is all it may hold";
        }
        scene->releaseJoint(*joint);
        scene->releaseActor(*body);
    }
}

TEST_F(PhysicsKitJoint, DescriptorsThatAreNotFiniteOrOutOfRangeAreRefusedWithAnError)
{
    NxActor* body = Body(NxVec3(0.0f, 0.0f, 0.0f));
    NxActor* other = Body(NxVec3(2.0f, 0.0f, 0.0f));
    const struct
    {
        const char* name;
        // Each row damages a fresh copy of a descriptor already accepted, so a refusal can come
        // only from that row's change. The lambdas capture nothing, which lets them convert to
        // plain function pointers.
        void (*spoil)(NxD6JointDesc& desc, NxActor* body, NxActor* other);
    } rows[] = {
        { "an anchor that is not a number", [](NxD6JointDesc& d, NxActor*, NxActor*) { d.localAnchor[0].x = kJointNaN; } },
        { "an infinite axis", [](NxD6JointDesc& d, NxActor*, NxActor*) { d.localAxis[1] = NxVec3(kJointInfinity, 0.0f, 0.0f); } },
        { "an axis of no length", [](NxD6JointDesc& d, NxActor*, NxActor*) { d.localAxis[0] = NxVec3(0.0f, 0.0f, 0.0f); } },
        { "a normal along the axis", [](NxD6JointDesc& d, NxActor*, NxActor*) { d.localNormal[0] = d.localAxis[0] * 2.0f; } },
        { "no actor", [](NxD6JointDesc& d, NxActor*, NxActor*) { d.actor[0] = d.actor[1] = nullptr; } },
        { "one actor twice", [](NxD6JointDesc& d, NxActor* b, NxActor*) { d.actor[1] = b; } },
        { "a break force that is not a number", [](NxD6JointDesc& d, NxActor*, NxActor*) { d.maxForce = kJointNaN; } },
        { "a motion outside the three", [](NxD6JointDesc& d, NxActor*, NxActor*) { d.xMotion = (NxD6JointMotion)7; } },
        { "a drive target that is not finite", [](NxD6JointDesc& d, NxActor*, NxActor*) { d.drivePosition.y = kJointInfinity; } },
        { "a drive orientation that is not a number", [](NxD6JointDesc& d, NxActor*, NxActor*) { d.driveOrientation.w = kJointNaN; } },
        { "a negative drive spring", [](NxD6JointDesc& d, NxActor*, NxActor*) { d.twistDrive.spring = -1.0f; } },
        { "a twist limit low above high", [](NxD6JointDesc& d, NxActor*, NxActor*) { d.twistLimit.low.value = 1.0f; } },
    };
    NxD6JointDesc valid;
    valid.actor[0] = body;
    valid.actor[1] = other;
    NxD6Joint* live = static_cast<NxD6Joint*>(scene->createJoint(valid));
    ASSERT_NE(live, nullptr);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        NxD6JointDesc desc = valid;
        row.spoil(desc, body, other);
        stream.errors.clear();
        EXPECT_EQ(scene->createJoint(desc), nullptr);
        // The whole list is compared, so a second message for the same descriptor would fail as
        // well.
        EXPECT_EQ(stream.errors, std::vector<std::string> { "NxScene::createJoint: the joint descriptor is not valid" });
        // The live joint keeps what it had.
        stream.errors.clear();
        live->loadFromDesc(desc);
        EXPECT_EQ(stream.errors.size(), 1u);
        NxD6JointDesc kept;
        live->saveToDesc(kept);
        // These three fields are ones that rows above spoil, so a load that took even part of a
        // refused descriptor would show in them.
        EXPECT_EQ(kept.actor[1], other);
        EXPECT_EQ(kept.drivePosition.y, 0.0f);
        EXPECT_EQ(kept.twistDrive.spring, 0.0f);
    }
    // Twelve refused descriptors must have left nothing in the scene; only the live joint counts.
    EXPECT_EQ(scene->getNbJoints(), 1u);

    // Distance and revolute joints refuse negative springs and distances, and out-of-range limits.
    NxDistanceJointDesc distance;
    distance.actor[0] = body;
    // Refused although the descriptor's flags are 0: the value is checked even when the spring is
    // not enabled. The same holds for the limit of the revolute descriptor below.
    distance.spring.spring = -2.0f;
    EXPECT_EQ(scene->createJoint(distance), nullptr);
    NxRevoluteJointDesc revolute;
    revolute.actor[0] = body;
    revolute.limit.low.restitution = 1.5f;
    EXPECT_EQ(scene->createJoint(revolute), nullptr);

    // Setters of a live joint refuse what is not finite.
    stream.errors.clear();
    live->setDriveOrientation(NxQuat(kJointNaN, 0.0f, 0.0f, 1.0f));
    live->setDrivePosition(NxVec3(kJointInfinity, 0.0f, 0.0f));
    live->setBreakable(kJointNaN, 1.0f);
    // One error for each of the three calls. The last is refused for its force alone, though its
    // torque limit of 1 would be acceptable.
    EXPECT_EQ(stream.errors.size(), 3u);
    NxD6JointDesc kept;
    live->saveToDesc(kept);
    EXPECT_EQ(kept.driveOrientation.w, 1.0f);
    EXPECT_EQ(kept.drivePosition.x, 0.0f);
    EXPECT_EQ(kept.maxForce, NX_MAX_F32);
}
