// Tests of the character joint: its limits as the kit takes them and as a turning body meets them,
// the consistency clamps, the swing axis made perpendicular, the target rotation (kept only with
// a kit joint, the pose at creation after Create) and the rotation drive that holds values without
// driving.
#include "Runtime/Dynamics/CharacterJoint.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/JointTestFixture.h"

namespace
{
class CharacterJointTest : public JointFixture
{
protected:
    CharacterJoint* AddCharacter(Rigidbody& body, std::function<void(CharacterJoint&)> configure = nullptr)
    {
        return AddJoint<CharacterJoint>(body, kCharacterJointClassID, configure);
    }

    // Reads the descriptor back from the kit joint, so the tests check what the kit holds and not
    // the component's fields.
    static NxD6JointDesc Kit(const CharacterJoint& joint) { return KitDesc<NxD6Joint, NxD6JointDesc>(joint); }

    // The kit's angles are in radians: 90 degrees gives 90 / 360 * 2 * pi, about 1.571.
    static float Radians(float degrees) { return degrees / 360.0f * 2.0f * kKitPi; }
};
}

TEST_F(CharacterJointTest, AFreshJointLimitsTwistAndSwingAndLocksTheBodyToTheAnchor)
{
    Rigidbody* body = MakeBall("limb", Vector3f(0.0f, 0.0f, 0.0f));
    CharacterJoint* joint = AddCharacter(*body);
    const NxD6JointDesc kit = Kit(*joint);
    EXPECT_FLOAT_EQ(kit.twistLimit.low.value, Radians(-20.0f));
    EXPECT_FLOAT_EQ(kit.twistLimit.high.value, Radians(70.0f));
    EXPECT_FLOAT_EQ(kit.swing1Limit.value, Radians(40.0f));
    // Compared exactly, since 0 degrees converts to 0 without rounding.
    EXPECT_EQ(kit.swing2Limit.value, 0.0f);
    EXPECT_EQ(kit.xMotion, NX_D6JOINT_MOTION_LOCKED);
    EXPECT_EQ(kit.yMotion, NX_D6JOINT_MOTION_LOCKED);
    EXPECT_EQ(kit.zMotion, NX_D6JOINT_MOTION_LOCKED);
    EXPECT_EQ(kit.twistMotion, NX_D6JOINT_MOTION_LIMITED);
    EXPECT_EQ(kit.swing1Motion, NX_D6JOINT_MOTION_LIMITED);
    EXPECT_EQ(kit.swing2Motion, NX_D6JOINT_MOTION_LIMITED);
    EXPECT_EQ(kit.flags, (NxU32)NX_D6JOINT_SLERP_DRIVE);
    // WriteDrives copies one drive into all three slots, so each slot must show the same default
    // values.
    for (const NxJointDriveDesc* drive : { &kit.swingDrive, &kit.twistDrive, &kit.slerpDrive })
    {
        EXPECT_EQ(drive->driveType, 0u);
        EXPECT_EQ(drive->spring, 50.0f);
        EXPECT_EQ(drive->damping, 5.0f);
        EXPECT_EQ(drive->forceLimit, 20.0f);
    }
}

TEST_F(CharacterJointTest, TwistLimitsReachTheKitLowBeforeHighWithTheirValuesAlong)
{
    Rigidbody* body = MakeBall("twisted", Vector3f(0.0f, 0.0f, 0.0f));
    // One joint gets its limits through the configure callback, the other through setters after
    // AddCharacter has returned. Both ways must end in the same kit pair.
    CharacterJoint* created = AddCharacter(*body, [](CharacterJoint& joint) {
        // The limits are crossed on purpose, low 30 above high -10, and each has its own
        // restitution, spring and damping. A swap that moved the angles alone would fail the
        // checks below.
        joint.SetLowTwistLimit(Limit(30.0f, 0.5f, 2.0f, 3.0f));
        joint.SetHighTwistLimit(Limit(-10.0f, 0.25f, 4.0f, 5.0f));
    });
    CharacterJoint* changed = AddCharacter(*body);
    changed->SetLowTwistLimit(Limit(30.0f, 0.5f, 2.0f, 3.0f));
    changed->SetHighTwistLimit(Limit(-10.0f, 0.25f, 4.0f, 5.0f));
    for (CharacterJoint* joint : { created, changed })
    {
        const NxJointLimitSoftPairDesc twist = Kit(*joint).twistLimit;
        EXPECT_FLOAT_EQ(twist.low.value, Radians(-10.0f));
        EXPECT_EQ(twist.low.restitution, 0.25f);
        EXPECT_EQ(twist.low.spring, 4.0f);
        EXPECT_EQ(twist.low.damping, 5.0f);
        EXPECT_FLOAT_EQ(twist.high.value, Radians(30.0f));
        EXPECT_EQ(twist.high.restitution, 0.5f);
        EXPECT_EQ(twist.high.spring, 2.0f);
        EXPECT_EQ(twist.high.damping, 3.0f);
        // The ordering happens on the way to the kit; the component's own low limit stays 30,
        // above its high one.
        EXPECT_EQ(joint->GetLowTwistLimit().limit, 30.0f) << "stored as given";
    }
    changed->SetSwing1Limit(Limit(90.0f));
    EXPECT_FLOAT_EQ(Kit(*changed).swing1Limit.value, Radians(90.0f));
}

TEST_F(CharacterJointTest, ConsistencyClampsTwistToAHalfTurnEitherWayAndSwingToAHalfTurn)
{
    // The first row puts every limit out of range, so each clamp has to act; the second holds the
    // default limits, which must come through unchanged.
    const struct
    {
        float low;
        float high;
        float swing1;
        float swing2;
        float lowAfter;
        float highAfter;
        float swing1After;
        float swing2After;
    } rows[] = {
        { -200.0f, 200.0f, -15.0f, 190.0f, -180.0f, 180.0f, 0.0f, 180.0f },
        { -20.0f, 70.0f, 40.0f, 0.0f, -20.0f, 70.0f, 40.0f, 0.0f },
    };
    for (const auto& row : rows)
    {
        CharacterJoint* joint = Make<CharacterJoint>(kCharacterJointClassID);
        joint->SetLowTwistLimit(Limit(row.low));
        joint->SetHighTwistLimit(Limit(row.high));
        joint->SetSwing1Limit(Limit(row.swing1));
        joint->SetSwing2Limit(Limit(row.swing2));
        // The setters store out-of-range values as they are, so the values checked below come from
        // this call.
        joint->CheckConsistency();
        EXPECT_EQ(joint->GetLowTwistLimit().limit, row.lowAfter);
        EXPECT_EQ(joint->GetHighTwistLimit().limit, row.highAfter);
        EXPECT_EQ(joint->GetSwing1Limit().limit, row.swing1After);
        EXPECT_EQ(joint->GetSwing2Limit().limit, row.swing2After);
    }
}

TEST_F(CharacterJointTest, TheTargetRotationIsKeptOnlyWithAKitJointAndIsThePoseAtCreation)
{
    Rigidbody* body = MakeBall("pose", Vector3f(0.0f, 0.0f, 0.0f));
    const Quaternionf posed = EulerToQuaternion(Vector3f(0.2f, 0.4f, -0.3f));
    // Set before the joint is added, because Create takes its target from the Transform's rotation
    // at that moment.
    TransformOf(*body).SetRotation(posed);
    CharacterJoint* joint = AddCharacter(*body);
    EXPECT_TRUE(CompareApproximately(joint->GetTargetRotation(), posed, 1e-5f)) << "the pose at creation";

    joint->SetTargetRotation(Quaternionf(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(joint->GetTargetRotation(), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)) << "no rotation is the identity";
    // A length of 2 divides out exactly, so the result can be compared without a tolerance.
    joint->SetTargetRotation(Quaternionf(0.0f, 0.0f, 2.0f, 0.0f));
    EXPECT_EQ(joint->GetTargetRotation(), Quaternionf(0.0f, 0.0f, 1.0f, 0.0f)) << "normalised";

    // An inactive object has no kit joint, so the next SetTargetRotation must leave the former
    // target, (0, 0, 1, 0), in place.
    body->GetGameObjectPtr()->SetSelfActive(false);
    joint->SetTargetRotation(Quaternionf(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(joint->GetTargetRotation(), Quaternionf(0.0f, 0.0f, 1.0f, 0.0f)) << "not kept without a kit joint";
    const Quaternionf turned = EulerToQuaternion(Vector3f(0.0f, 1.0f, 0.0f));
    // The body is turned while inactive; making it active creates the joint again, and the target
    // must then be this new pose and not the one kept from before.
    TransformOf(*body).SetRotation(turned);
    body->GetGameObjectPtr()->SetSelfActive(true);
    EXPECT_TRUE(CompareApproximately(joint->GetTargetRotation(), turned, 1e-5f));
}

TEST_F(CharacterJointTest, TheSwingAxisIsMadePerpendicularToTheAxis)
{
    const struct
    {
        const char* name;
        Vector3f swingAxis;
        Vector3f normal;
    } rows[] = {
        { "slanted", Vector3f(1.0f, 1.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f) },
        { "parallel", Vector3f(3.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f) },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Rigidbody* body = MakeBall(row.name, Vector3f(0.0f, 0.0f, 0.0f));
        CharacterJoint* joint = AddCharacter(*body);
        joint->SetSwingAxis(row.swingAxis);
        const NxD6JointDesc kit = Kit(*joint);
        EXPECT_TRUE(Near(kit.localAxis[0], Vector3f(1.0f, 0.0f, 0.0f)));
        // Holds for both rows: even a parallel swing axis must give the kit a unit normal at right
        // angles to the axis.
        EXPECT_NEAR(Magnitude(kit.localNormal[0]), 1.0f, 1e-5f);
        EXPECT_NEAR(Dot(kit.localNormal[0], kit.localAxis[0]), 0.0f, 1e-5f);
        if (SqrMagnitude(row.normal) > 0.0f)
        {
            EXPECT_TRUE(Near(kit.localNormal[0], row.normal));
        }
        EXPECT_EQ(kit.twistMotion, NX_D6JOINT_MOTION_LIMITED) << "the angular motions stay limited";
    }
}

TEST_F(CharacterJointTest, TheRotationDriveReachesTheKitButMovesNothing)
{
    Rigidbody* body = MakeBall("still", Vector3f(0.0f, 0.0f, 0.0f));
    // With gravity off, a working drive would be the one thing left to turn the body.
    body->SetUseGravity(false);
    CharacterJoint* joint = AddCharacter(*body);
    JointDrive drive;
    // Both mode bits are set, along with a strong spring, a target rotation and a target velocity,
    // so the body would visibly turn if the mode reached the kit.
    drive.mode = kJointDrivePosition | kJointDriveVelocity;
    drive.positionSpring = 1000.0f;
    drive.positionDamper = 10.0f;
    drive.maximumForce = 500.0f;
    joint->SetRotationDrive(drive);
    joint->SetTargetRotation(EulerToQuaternion(Vector3f(0.3f, 0.0f, 0.0f)));
    joint->SetTargetAngularVelocity(Vector3f(2.0f, 0.0f, 0.0f));
    const NxD6JointDesc kit = Kit(*joint);
    EXPECT_EQ(kit.twistDrive.spring, 1000.0f);
    EXPECT_EQ(kit.slerpDrive.forceLimit, 500.0f);
    EXPECT_EQ(kit.slerpDrive.driveType, 0u) << "the mode is stored, not passed on";
    EXPECT_EQ(kit.driveAngularVelocity, Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(joint->GetRotationDrive().mode, kJointDrivePosition | kJointDriveVelocity);
    Step(50);
    EXPECT_NEAR(Magnitude(body->GetAngularVelocity()), 0.0f, 1e-4f);
    EXPECT_TRUE(CompareApproximately(TransformOf(*body).GetRotation(), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), 1e-4f));
}

TEST_F(CharacterJointTest, ATwistingLimbStopsAtItsHighTwistLimit)
{
    Rigidbody* limb = MakeBody("limb", Vector3f(0.0f, 0.0f, 0.0f));
    // Gravity and angular drag are off, so that the twist limit is what stops the spin.
    limb->SetUseGravity(false);
    limb->SetAngularDrag(0.0f);
    AddCollider<BoxCollider>(TransformOf(*limb), kBoxColliderClassID)->SetSize(Vector3f(1.0f, 0.2f, 0.2f));
    // The box is 1 long, so this anchor is the centre of its end face. It lies on the x axis
    // through the body's centre, and a spin about x is a pure twist that leaves the anchor in
    // place.
    CharacterJoint* joint = AddCharacter(*limb, [](CharacterJoint& character) { character.SetAnchor(Vector3f(-0.5f, 0.0f, 0.0f)); });
    // At 3 radians a second the 70 degree limit, about 1.22 radians, is reached after roughly 0.41
    // seconds.
    limb->SetAngularVelocity(Vector3f(3.0f, 0.0f, 0.0f));
    float most = 0.0f;
    for (int i = 0; i < 50; ++i)
    {
        Step();
        const Quaternionf rotation = TransformOf(*limb).GetRotation();
        // A turn by angle a about x has x = sin(a / 2) and w = cos(a / 2), so twice the arctangent
        // gives a back; at 70 degrees they are about 0.574 and 0.819. The largest angle is kept
        // because the limb may swing back from the limit.
        most = std::max(most, 2.0f * std::atan2(rotation.x, rotation.w) * 180.0f / kKitPi);
    }
    // Checks both sides: the limb must get as far as the limit and must not pass it by more than 3
    // degrees.
    EXPECT_NEAR(most, 70.0f, 3.0f);
    EXPECT_NE(joint->GetJoint(), nullptr);
}
