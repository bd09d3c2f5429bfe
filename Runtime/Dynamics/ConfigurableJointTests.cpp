// Tests of the configurable joint: free motions after Reset, its limits, projection and drive
// values as the kit takes them, targets unconverted, changes that update the live kit joint in
// place (and those a broken one does not get), world-space axes and swapped bodies that rebuild it
// (only storing on an inactive object), frames that follow their actors, and a broken kit joint
// replaced at the next creation.
#include "Runtime/Dynamics/ConfigurableJoint.h"

#include <gtest/gtest.h>

#include <limits>

#include "Runtime/Dynamics/JointTestFixture.h"

namespace
{
// Drives real kit joints through the public setters and reads them back as descriptors, so each
// check compares what the kit holds with what was stored. A typical test makes one or two balls,
// adds a joint, changes it, reads a fresh descriptor and sometimes steps the scene to see the
// bodies obey. Two tests call simulate directly and hold back fetchResults, which leaves a joint
// broken in the kit before the game side has been told; they must fetch before they end or step
// again.
class ConfigurableJointTest : public JointFixture
{
protected:
    // The optional configure function sets values that have to be there when the kit joint is
    // first made, such as the connected body; null leaves the defaults of Reset.
    ConfigurableJoint* AddConfigurable(Rigidbody& body, std::function<void(ConfigurableJoint&)> configure = nullptr)
    {
        return AddJoint<ConfigurableJoint>(body, kConfigurableJointClassID, configure);
    }

    // A snapshot, not a view: it must be taken again after every change, as the tests do.
    static NxD6JointDesc Kit(const ConfigurableJoint& joint) { return KitDesc<NxD6Joint, NxD6JointDesc>(joint); }

    // Goes through the setters, so a live kit joint is updated along the way. Being static, it can
    // also be called from a configure lambda that captures nothing.
    static void LockAll(ConfigurableJoint& joint)
    {
        joint.SetXMotion(0);
        joint.SetYMotion(0);
        joint.SetZMotion(0);
        joint.SetAngularXMotion(0);
        joint.SetAngularYMotion(0);
        joint.SetAngularZMotion(0);
    }
};
}

TEST_F(ConfigurableJointTest, AfterResetEveryMotionIsFreeAndTheJointConstrainsNothing)
{
    Rigidbody* body = MakeBall("free", Vector3f(0.0f, 0.0f, 0.0f));
    // With gravity off, a body held by nothing keeps its velocity, so any change would come from
    // the joint.
    body->SetUseGravity(false);
    ConfigurableJoint* joint = AddConfigurable(*body);
    const NxD6JointDesc kit = Kit(*joint);
    // The three linear motions, then the turn about the joint's x axis (twist) and about its y and
    // z axes (swing1 and swing2).
    for (NxD6JointMotion motion : { kit.xMotion, kit.yMotion, kit.zMotion, kit.twistMotion, kit.swing1Motion, kit.swing2Motion })
        EXPECT_EQ(motion, NX_D6JOINT_MOTION_FREE);
    EXPECT_EQ(joint->GetSecondaryAxis(), Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(joint->GetProjectionDistance(), 0.1f);
    EXPECT_EQ(joint->GetXDrive().maximumForce, kLargestFloat);
    body->SetVelocity(Vector3f(1.0f, 2.0f, 0.0f));
    body->SetAngularVelocity(Vector3f(0.0f, 0.5f, 0.5f));
    // Fifty steps of 0.02 make one second, which is why the expected position has the same numbers
    // as the velocity.
    Step(50);
    EXPECT_TRUE(Near(body->GetVelocity(), Vector3f(1.0f, 2.0f, 0.0f), 1e-3f));
    EXPECT_TRUE(Near(TransformOf(*body).GetPosition(), Vector3f(1.0f, 2.0f, 0.0f), 0.01f));
}

TEST_F(ConfigurableJointTest, LimitsProjectionAndDrivesReachTheKitAsItTakesThem)
{
    Rigidbody* body = MakeBall("limited", Vector3f(0.0f, 0.0f, 0.0f));
    ConfigurableJoint* joint = AddConfigurable(*body);
    // Low is given above high on purpose, and the two differ in restitution, spring and damping so
    // that each can be recognised in the kit.
    joint->SetLowAngularXLimit(Limit(45.0f, 0.5f, 2.0f, 3.0f));
    joint->SetHighAngularXLimit(Limit(-45.0f, 0.25f, 4.0f, 5.0f));
    joint->SetLinearLimit(Limit(2.5f, 0.1f));
    joint->SetAngularYLimit(Limit(30.0f));
    joint->SetProjectionAngle(5.0f);
    joint->SetProjectionDistance(0.3f);
    joint->SetProjectionMode(1);
    JointDrive drive;
    drive.mode = kJointDrivePosition;
    drive.positionSpring = 10.0f;
    drive.positionDamper = 2.0f;
    drive.maximumForce = 30.0f;
    joint->SetZDrive(drive);
    const NxD6JointDesc kit = Kit(*joint);
    // -45 degrees is -pi/4. It was given as the high limit, and its restitution of 0.25 and
    // damping of 5 come along to the kit's low side.
    EXPECT_FLOAT_EQ(kit.twistLimit.low.value, -kKitPi / 4.0f);
    EXPECT_EQ(kit.twistLimit.low.restitution, 0.25f);
    EXPECT_EQ(kit.twistLimit.low.damping, 5.0f);
    EXPECT_FLOAT_EQ(kit.twistLimit.high.value, kKitPi / 4.0f);
    // The spring of 2 belongs to the limit set as low, which now stands on the kit's high side.
    EXPECT_EQ(kit.twistLimit.high.spring, 2.0f);
    EXPECT_EQ(kit.linearLimit.value, 2.5f) << "a distance, not converted";
    EXPECT_EQ(kit.linearLimit.restitution, 0.1f);
    // The limit about y is the kit's swing1, and 30 degrees is pi/6.
    EXPECT_FLOAT_EQ(kit.swing1Limit.value, kKitPi / 6.0f);
    // 5 * pi / 180, compared exactly and not with a tolerance, so even a change in the last bit of
    // the conversion shows.
    EXPECT_EQ(kit.projectionAngle, 0.08726647f);
    EXPECT_EQ(kit.projectionDistance, 0.3f);
    EXPECT_EQ(kit.projectionMode, NX_JPM_POINT_MINDIST);
    EXPECT_EQ(kit.zDrive.driveType, (NxU32)NX_D6JOINT_DRIVE_POSITION);
    EXPECT_EQ(kit.zDrive.spring, 10.0f);
    EXPECT_EQ(kit.zDrive.damping, 2.0f);
    EXPECT_EQ(kit.zDrive.forceLimit, 30.0f);
    EXPECT_EQ(joint->GetHighAngularXLimit().limit, -45.0f) << "stored as given";
}

TEST_F(ConfigurableJointTest, AnyRotationDriveModeButZeroSetsTheSlerpFlag)
{
    Rigidbody* body = MakeBall("slerp", Vector3f(0.0f, 0.0f, 0.0f));
    ConfigurableJoint* joint = AddConfigurable(*body);
    // 2 shows that the value is not compared with 1, and 0 comes last so that the flag must also
    // be taken away again.
    for (int mode : { 1, 2, 0 })
    {
        joint->SetRotationDriveMode(mode);
        // The whole flag word is compared, so no other flag may be set either.
        EXPECT_EQ(Kit(*joint).flags, mode != 0 ? (NxU32)NX_D6JOINT_SLERP_DRIVE : 0u) << mode;
    }
}

TEST_F(ConfigurableJointTest, TargetsReachTheKitUnconvertedAndAPositionDriveMovesTheBodyThere)
{
    Rigidbody* body = MakeBall("target", Vector3f(0.0f, 0.0f, 0.0f));
    body->SetUseGravity(false);
    ConfigurableJoint* joint = AddConfigurable(*body, [](ConfigurableJoint& configurable) {
        // A length of 2 on purpose: normalised it would read (0, 0, 1, 0). Set here it arrives
        // with creation; the later calls test the other way in, through a live joint.
        configurable.SetTargetRotation(Quaternionf(0.0f, 0.0f, 2.0f, 0.0f));
    });
    EXPECT_EQ(Kit(*joint).driveOrientation, Quaternionf(0.0f, 0.0f, 2.0f, 0.0f)) << "at creation, not normalised";
    joint->SetTargetRotation(Quaternionf(0.0f, 3.0f, 0.0f, 1.0f));
    joint->SetTargetVelocity(Vector3f(0.0f, 0.0f, 4.0f));
    joint->SetTargetAngularVelocity(Vector3f(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(Kit(*joint).driveOrientation, Quaternionf(0.0f, 3.0f, 0.0f, 1.0f));
    EXPECT_EQ(Kit(*joint).driveLinearVelocity, Vector3f(0.0f, 0.0f, 4.0f));
    EXPECT_EQ(Kit(*joint).driveAngularVelocity, Vector3f(5.0f, 0.0f, 0.0f));
    // Back to no turn and no speed before the simulated part, so that the position target alone is
    // at work.
    joint->SetTargetRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    joint->SetTargetVelocity(Vector3f(0.0f, 0.0f, 0.0f));
    joint->SetTargetAngularVelocity(Vector3f(0.0f, 0.0f, 0.0f));

    // Along the joint's x axis only, driven to 1.5 along it.
    LockAll(*joint);
    // Freed again after everything was locked: the body can slide along x but neither leave that
    // line nor turn.
    joint->SetXMotion(2);
    JointDrive drive;
    drive.mode = kJointDrivePosition;
    drive.positionSpring = 100.0f;
    // For a mass of 1, critical damping is 2 * sqrt(100 * 1) = 20, which brings the body to its
    // target without swinging past it.
    drive.positionDamper = 20.0f;
    joint->SetXDrive(drive);
    joint->SetTargetPosition(Vector3f(1.5f, 0.0f, 0.0f));
    EXPECT_EQ(Kit(*joint).drivePosition, Vector3f(1.5f, 0.0f, 0.0f));
    // Three seconds in steps of 0.02, long enough for the drive to settle within the 0.01 allowed
    // below.
    Step(150);
    EXPECT_TRUE(Near(TransformOf(*body).GetPosition(), Vector3f(1.5f, 0.0f, 0.0f), 0.01f));
}

TEST_F(ConfigurableJointTest, ChangesUpdateTheLiveJointInPlaceAndABrokenOneGetsNothing)
{
    Rigidbody* body = MakeBall("updated", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody* other = MakeBall("other", Vector3f(0.0f, 2.0f, 0.0f));
    ConfigurableJoint* joint = AddConfigurable(*body, [other](ConfigurableJoint& configurable) {
        configurable.SetAnchor(Vector3f(0.0f, 1.0f, 0.0f));
        configurable.SetConnectedBody(other);
    });
    // Kept to compare identity later: an update in place leaves this pointer as it is, a rebuild
    // would not be expected to.
    NxJoint* kitJoint = joint->GetJoint();
    const NxD6JointDesc before = Kit(*joint);
    // Moved, the body's frames would come out otherwise if they were made again.
    TransformOf(*body).SetPosition(Vector3f(4.0f, 0.0f, 0.0f));
    // Each row pairs one setter with a check that its value arrived. One change is taken from each
    // group: motions, limits, drives and projection.
    const struct
    {
        const char* name;
        std::function<void(ConfigurableJoint&)> change;
        std::function<bool(const NxD6JointDesc&)> arrived;
    } rows[] = {
        { "a motion", [](ConfigurableJoint& j) { j.SetYMotion(0); }, [](const NxD6JointDesc& d) { return d.yMotion == NX_D6JOINT_MOTION_LOCKED; } },
        { "a limit", [](ConfigurableJoint& j) { j.SetLinearLimit(Limit(0.5f)); }, [](const NxD6JointDesc& d) { return d.linearLimit.value == 0.5f; } },
        { "a drive",
            [](ConfigurableJoint& j) {
                JointDrive drive;
                drive.mode = kJointDriveVelocity;
                drive.positionDamper = 3.0f;
                j.SetAngularYZDrive(drive);
            },
            [](const NxD6JointDesc& d) { return d.swingDrive.damping == 3.0f; } },
        { "the projection", [](ConfigurableJoint& j) { j.SetProjectionDistance(0.7f); }, [](const NxD6JointDesc& d) { return d.projectionDistance == 0.7f; } },
    };
    // The changes pile up on the same joint, and the frames are compared with those from before
    // the first of them.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        row.change(*joint);
        const NxD6JointDesc after = Kit(*joint);
        EXPECT_TRUE(row.arrived(after));
        EXPECT_EQ(joint->GetJoint(), kitJoint);
        EXPECT_EQ(after.actor[0], before.actor[0]);
        EXPECT_EQ(after.actor[1], before.actor[1]);
        EXPECT_EQ(after.localAnchor[0], before.localAnchor[0]);
        // The shared anchor was at (0, 1, 0), which the other body at height 2 sees as (0, -1, 0).
        // Frames made again after the move to x = 4 would give (4, -1, 0).
        EXPECT_EQ(after.localAnchor[1], before.localAnchor[1]);
        EXPECT_EQ(after.localAxis[1], before.localAxis[1]);
    }

    // Broken in a step whose results are not fetched yet: the changes do not reach it.
    LockAll(*joint);
    joint->SetBreakForce(0.001f);
    GetDynamicsScene()->simulate(kFixedStep);
    // An assertion that ends the test: on an unbroken joint the checks below would mean nothing.
    ASSERT_EQ(joint->GetJoint()->getState(), NX_JS_BROKEN);
    joint->SetZMotion(2);
    joint->SetProjectionMode(2);
    // The kit still shows the lock from LockAll and the projection it had before the break.
    EXPECT_EQ(Kit(*joint).zMotion, NX_D6JOINT_MOTION_LOCKED);
    EXPECT_EQ(Kit(*joint).projectionMode, NX_JPM_NONE);
    // Ends the step begun above; simulate has to be paired with fetchResults before the scene is
    // used for another step. The true makes it wait.
    GetDynamicsScene()->fetchResults(NX_RIGID_BODY_FINISHED, true);
}

TEST_F(ConfigurableJointTest, WorldSpaceAxesAndSwappedBodiesRebuildTheKitJointAtOnce)
{
    Rigidbody* body = MakeBall("turned", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody* other = MakeBall("other", Vector3f(0.0f, 2.0f, 0.0f));
    // Half of pi in radians about y, which takes the body's x axis to the world's -z.
    const Quaternionf quarterTurn = EulerToQuaternion(Vector3f(0.0f, 1.5707964f, 0.0f));
    TransformOf(*body).SetRotation(quarterTurn);
    ConfigurableJoint* joint = AddConfigurable(*body, [other](ConfigurableJoint& configurable) {
        configurable.SetAnchor(Vector3f(0.0f, 1.0f, 0.0f));
        configurable.SetConnectedBody(other);
    });
    EXPECT_TRUE(Near(Kit(*joint).localAxis[0], Vector3f(1.0f, 0.0f, 0.0f))) << "the body's own x";

    joint->SetConfiguredInWorldSpace(true);
    ASSERT_NE(joint->GetJoint(), nullptr);
    // Still one joint, so the old one was released and not left beside the new one.
    EXPECT_EQ(GetDynamicsScene()->getNbJoints(), 1u);
    // The axes are the world's x and y whatever the body's turn.
    const NxD6JointDesc world = Kit(*joint);
    // Undoing the turn takes the world's x to (0, 0, 1) in the body's own frame, clearly apart
    // from the (1, 0, 0) read before.
    EXPECT_TRUE(Near(world.localAxis[0], RotateVectorByQuat(Conjugate(quarterTurn), Vector3f(1.0f, 0.0f, 0.0f))));
    EXPECT_TRUE(Near(world.localAxis[1], Vector3f(1.0f, 0.0f, 0.0f))) << "the unturned connected body's frame";
    EXPECT_TRUE(Near(world.localNormal[1], Vector3f(0.0f, 1.0f, 0.0f)));

    // Swapped, the connected body comes first; each frame stays with its own actor.
    joint->SetSwapBodies(true);
    NxD6JointDesc swapped = Kit(*joint);
    EXPECT_EQ(swapped.actor[0], other->GetActor());
    EXPECT_EQ(swapped.actor[1], body->GetActor());
    // The anchor is at height 1 in the world and the connected body at height 2, hence -1 in its
    // frame. The turn about y leaves a point on the y axis alone.
    EXPECT_TRUE(Near(swapped.localAnchor[0], Vector3f(0.0f, -1.0f, 0.0f)));
    EXPECT_TRUE(Near(swapped.localAnchor[1], Vector3f(0.0f, 1.0f, 0.0f)));
    // So also for frames pushed by the anchor setters into the live joint.
    joint->SetAnchor(Vector3f(0.0f, 0.5f, 0.0f));
    swapped = Kit(*joint);
    EXPECT_TRUE(Near(swapped.localAnchor[1], Vector3f(0.0f, 0.5f, 0.0f)));
    // An anchor at 0.5 seen from height 2 is -1.5. A setter that ignored the swap would leave
    // these two values exchanged.
    EXPECT_TRUE(Near(swapped.localAnchor[0], Vector3f(0.0f, -1.5f, 0.0f)));
    EXPECT_TRUE(Near(swapped.localAxis[0], Vector3f(1.0f, 0.0f, 0.0f)));
    // Already perpendicular to the x axis, so it becomes the normal unchanged.
    joint->SetSecondaryAxis(Vector3f(0.0f, 0.0f, 1.0f));
    swapped = Kit(*joint);
    EXPECT_TRUE(Near(swapped.localNormal[0], Vector3f(0.0f, 0.0f, 1.0f)));
    // The world's z seen from the turned body is (-1, 0, 0).
    EXPECT_TRUE(Near(swapped.localNormal[1], RotateVectorByQuat(Conjugate(quarterTurn), Vector3f(0.0f, 0.0f, 1.0f))));
    // Locked, the pair holds where it is.
    LockAll(*joint);
    Step(20);
    // The two anchors are compared with each other and not with fixed points, so a movement shared
    // by the pair does not count.
    const Vector3f ownAnchor = TransformOf(*body).TransformPoint(Vector3f(0.0f, 0.5f, 0.0f));
    const Vector3f otherAnchor = TransformOf(*other).TransformPoint(Vector3f(0.0f, -1.5f, 0.0f));
    EXPECT_TRUE(Near(ownAnchor, otherAnchor, 0.01f));
}

TEST_F(ConfigurableJointTest, OnAnInactiveObjectWorldSpaceAndSwappingAreOnlyStored)
{
    Rigidbody* body = MakeBall("parked", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody* other = MakeBall("other", Vector3f(0.0f, 2.0f, 0.0f));
    ConfigurableJoint* joint = AddConfigurable(*body, [other](ConfigurableJoint& configurable) { configurable.SetConnectedBody(other); });
    // Takes the kit joint away, so the two setters below have nothing live to change.
    body->GetGameObjectPtr()->SetSelfActive(false);
    joint->SetSwapBodies(true);
    joint->SetConfiguredInWorldSpace(true);
    EXPECT_EQ(joint->GetJoint(), nullptr);
    EXPECT_EQ(&body->GetActor()->getScene(), GetInactiveDynamicsScene()) << "the body stays parked";
    body->GetGameObjectPtr()->SetSelfActive(true);
    ASSERT_NE(joint->GetJoint(), nullptr);
    // The swap stored while inactive shows up only now, in the joint made on waking.
    EXPECT_EQ(Kit(*joint).actor[1], body->GetActor());
}

TEST_F(ConfigurableJointTest, AKitJointBrokenBeforeItsBreakIsToldIsReplacedByTheNextCreation)
{
    Rigidbody* body = MakeBall("replaced", Vector3f(0.0f, 0.0f, 0.0f));
    Listen(*body);
    ConfigurableJoint* joint = AddConfigurable(*body, [](ConfigurableJoint& configurable) {
        LockAll(configurable);
        // With the motions locked this limit has no effect on the bodies; it is a mark to find
        // again in the replacement.
        configurable.SetLinearLimit(Limit(0.25f));
        configurable.SetBreakForce(1.0f);
    });
    // Stepped without fetching, so the joint is broken in the kit while its break is still to be
    // told.
    GetDynamicsScene()->simulate(kFixedStep);
    ASSERT_EQ(joint->GetJoint()->getState(), NX_JS_BROKEN);
    // Must come before the creation below, or the new joint would take the old force of 1 and
    // break like the first.
    joint->SetBreakForce(std::numeric_limits<float>::infinity());
    joint->AwakeFromLoad(kAwakeDefault);
    ASSERT_NE(joint->GetJoint(), nullptr);
    EXPECT_EQ(joint->GetJoint()->getState(), NX_JS_SIMULATING);
    // The replacement is the only joint in the scene; the broken one does not linger beside it.
    EXPECT_EQ(GetDynamicsScene()->getNbJoints(), 1u);
    const NxD6JointDesc kit = Kit(*joint);
    EXPECT_EQ(kit.xMotion, NX_D6JOINT_MOTION_LOCKED) << "made from the same values";
    EXPECT_EQ(kit.linearLimit.value, 0.25f);
    GetDynamicsScene()->fetchResults(NX_RIGID_BODY_FINISHED, true);
    // Comes after the fetch and before the check on s_Breaks, since a pending break would be told
    // here. Without this call an empty list would prove little.
    m_Physics->ProcessRecordedReports();
    Step(5);
    EXPECT_TRUE(s_Breaks.empty()) << "the replaced joint's break is not told";
    // Under a gravity of 9.81, five steps of free fall would drop the ball by about 0.06, well
    // past the 0.01 allowed.
    EXPECT_TRUE(Near(TransformOf(*body).GetPosition(), Vector3f(0.0f, 0.0f, 0.0f), 0.01f)) << "held by the new one";
}
