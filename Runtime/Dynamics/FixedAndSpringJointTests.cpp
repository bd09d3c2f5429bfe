// Tests of the fixed and spring joints: a spring joint's range and spring as the kit takes them
// and as a hanging body feels them, changes to a live one, spring values the kit refuses, and a
// fixed joint holding its body to the world or to another body in the pose they had.
#include "Runtime/Dynamics/SpringJoint.h"

#include <gtest/gtest.h>

#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/JointTestFixture.h"

namespace
{
class FixedAndSpringJointTest : public JointFixture
{
protected:
    SpringJoint* AddSpring(Rigidbody& body, std::function<void(SpringJoint&)> configure = nullptr)
    {
        return AddJoint<SpringJoint>(body, kSpringJointClassID, configure);
    }

    static NxDistanceJointDesc Kit(const SpringJoint& joint) { return KitDesc<NxDistanceJoint, NxDistanceJointDesc>(joint); }
};
}

TEST_F(FixedAndSpringJointTest, AFreshSpringJointKeepsItsAnchorsUpToHalfAUnitApartOnASpringOfTwo)
{
    // A body of 0.2 hangs from the world: the spring's stretch past half a unit carries it.
    Rigidbody* body = MakeBall("weight", Vector3f(0.0f, 0.0f, 0.0f));
    body->SetMass(0.2f);
    body->SetDrag(0.5f);
    // It would fall asleep creeping towards its rest.
    body->SetSleepVelocity(0.0f);
    SpringJoint* spring = AddSpring(*body);
    EXPECT_EQ(spring->GetSpring(), 2.0f);
    EXPECT_EQ(spring->GetDamper(), 0.2f);
    const NxDistanceJointDesc kit = Kit(*spring);
    EXPECT_EQ(kit.minDistance, 0.0f);
    EXPECT_EQ(kit.maxDistance, 0.5f);
    EXPECT_EQ(kit.spring.spring, 2.0f);
    EXPECT_FLOAT_EQ(kit.spring.damper, 0.2f);
    EXPECT_EQ(kit.spring.targetValue, 0.0f);
    EXPECT_EQ(kit.flags, (NxU32)(NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED | NX_DJF_SPRING_ENABLED));
    Step(1000);
    EXPECT_NEAR(TransformOf(*body).GetPosition().y, -(0.5f + 0.2f * 9.81f / 2.0f), 0.02f);
}

TEST_F(FixedAndSpringJointTest, TheKitsRangeIsTheSmallerDistanceToTheLarger)
{
    const struct
    {
        float minDistance;
        float maxDistance;
        float kitMin;
        float kitMax;
    } rows[] = { { 1.0f, 0.5f, 0.5f, 1.0f }, { 0.25f, 2.0f, 0.25f, 2.0f }, { 0.75f, 0.75f, 0.75f, 0.75f } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.minDistance) + " to " + std::to_string(row.maxDistance));
        Rigidbody* body = MakeBall("ranged", Vector3f(0.0f, 0.0f, 0.0f));
        SpringJoint* created = AddSpring(*body, [&row](SpringJoint& joint) {
            joint.SetMinDistance(row.minDistance);
            joint.SetMaxDistance(row.maxDistance);
        });
        EXPECT_EQ(Kit(*created).minDistance, row.kitMin) << "at creation";
        EXPECT_EQ(Kit(*created).maxDistance, row.kitMax);
        SpringJoint* changed = AddSpring(*body);
        changed->SetMinDistance(row.minDistance);
        changed->SetMaxDistance(row.maxDistance);
        EXPECT_EQ(Kit(*changed).minDistance, row.kitMin) << "on the live joint";
        EXPECT_EQ(Kit(*changed).maxDistance, row.kitMax);
        EXPECT_EQ(changed->GetMinDistance(), row.minDistance) << "stored as given";
    }
}

TEST_F(FixedAndSpringJointTest, ChangingTheSpringOfALiveJointKeepsItsActorsFramesAndFlags)
{
    Rigidbody* body = MakeBall("live", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody* other = MakeBall("other", Vector3f(0.0f, 2.0f, 0.0f));
    SpringJoint* spring = AddSpring(*body, [other](SpringJoint& joint) {
        joint.SetAnchor(Vector3f(0.0f, 0.5f, 0.0f));
        joint.SetConnectedBody(other);
    });
    NxJoint* kitJoint = spring->GetJoint();
    NxDistanceJointDesc before = Kit(*spring);
    // The body moves away; only the next set-up of frames would see it.
    TransformOf(*body).SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    spring->SetSpring(7.0f);
    spring->SetDamper(0.5f);
    const NxDistanceJointDesc after = Kit(*spring);
    EXPECT_EQ(spring->GetJoint(), kitJoint);
    EXPECT_EQ(after.spring.spring, 7.0f);
    EXPECT_EQ(after.spring.damper, 0.5f);
    before.spring = after.spring;
    EXPECT_EQ(after.actor[0], before.actor[0]);
    EXPECT_EQ(after.actor[1], before.actor[1]);
    EXPECT_EQ(after.localAnchor[0], before.localAnchor[0]);
    EXPECT_EQ(after.localAnchor[1], before.localAnchor[1]);
    EXPECT_EQ(after.flags, before.flags);
    EXPECT_EQ(after.maxDistance, before.maxDistance);
}

TEST_F(FixedAndSpringJointTest, ASpringTheKitRefusesLeavesNoKitJoint)
{
    Rigidbody* body = MakeBall("refused", Vector3f(0.0f, 0.0f, 0.0f));
    TestLogCapture log;
    SpringJoint* spring = AddSpring(*body, [](SpringJoint& joint) { joint.SetSpring(-1.0f); });
    EXPECT_EQ(spring->GetJoint(), nullptr);
    EXPECT_EQ(log.Count("NxScene::createJoint: the joint descriptor is not valid"), 1);
    Step();
    // The next creation tries again.
    spring->SetSpring(1.0f);
    spring->AwakeFromLoad(kAwakeDefault);
    EXPECT_NE(spring->GetJoint(), nullptr);
}

TEST_F(FixedAndSpringJointTest, AFixedJointPinsItsBodyToTheWorldOrKeepsTwoBodiesInTheirPoseAtCreation)
{
    // To the world: the body stays where it was under gravity.
    Rigidbody* pinned = MakeBall("pinned", Vector3f(0.0f, 5.0f, 0.0f));
    FixedJoint* toWorld = AddJoint<FixedJoint>(*pinned, kFixedJointClassID);
    const NxD6JointDesc kit = KitDesc<NxD6Joint, NxD6JointDesc>(*toWorld);
    const NxD6JointMotion motions[] = { kit.xMotion, kit.yMotion, kit.zMotion, kit.swing1Motion, kit.swing2Motion, kit.twistMotion };
    for (NxD6JointMotion motion : motions)
        EXPECT_EQ(motion, NX_D6JOINT_MOTION_LOCKED);
    EXPECT_EQ(kit.actor[1], nullptr);

    // Two bodies turned against each other, the connected one kicked: they move as one.
    Rigidbody* body = MakeBall("welded", Vector3f(1.0f, 0.0f, 0.0f));
    Rigidbody* other = MakeBall("base", Vector3f(-1.0f, 0.5f, 0.0f));
    TransformOf(*body).SetRotation(EulerToQuaternion(Vector3f(0.3f, 0.0f, 0.0f)));
    const Vector3f offset = TransformOf(*other).InverseTransformPoint(TransformOf(*body).GetPosition());
    const Quaternionf turn = Conjugate(TransformOf(*other).GetRotation()) * TransformOf(*body).GetRotation();
    AddJoint<FixedJoint>(*body, kFixedJointClassID, [other](FixedJoint& joint) { joint.SetConnectedBody(other); });
    other->SetAngularVelocity(Vector3f(0.0f, 2.0f, 1.0f));
    Step(50);
    EXPECT_TRUE(Near(TransformOf(*pinned).GetPosition(), Vector3f(0.0f, 5.0f, 0.0f), 0.01f));
    EXPECT_TRUE(Near(TransformOf(*other).InverseTransformPoint(TransformOf(*body).GetPosition()), offset, 0.02f));
    const Quaternionf turnNow = Conjugate(TransformOf(*other).GetRotation()) * TransformOf(*body).GetRotation();
    EXPECT_TRUE(CompareApproximately(turnNow, turn, 0.01f));
    EXPECT_LT(TransformOf(*other).GetPosition().y, 0.0f) << "falling together";
}
