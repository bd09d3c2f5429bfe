// Tests of the 2D joint base: the bodies a joint ties, the refusal to tie a body to itself, the
// fields that wait for enabling, anchors scaled by their Transforms, what destroys and rebuilds
// the Box2D joint, and the stored form against hand-built bytes.
#include "Runtime/Physics2D/Joint2D.h"

#include <gtest/gtest.h>

#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_world.h>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Joint2DTestFixture.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"

namespace
{
// Drives joints through their setters and checks the Box2D joint that results: its bodies, anchors
// and reaction force, or that none exists. The usual path is to make bodies with the fixture, add
// a joint component, change a field, and then ask the component for its joint again. The joint is
// fetched anew after each change because a rebuild replaces it, and a kept pointer would dangle.
// The two anchor helpers cast without a check, so they need a hinge whose joint is known to exist;
// the tests assert that first.
class Joint2DTest : public Joint2DFixture
{
protected:
    // A hinge's local anchor on body B, as Box2D keeps it.
    static b2Vec2 LocalAnchorB(const HingeJoint2D& hinge) { return static_cast<const b2RevoluteJoint*>(hinge.GetJoint())->GetLocalAnchorB(); }
    // Body A is the one the joint component sits on; body B is the connected one, or the ground
    // body when there is none.
    static b2Vec2 LocalAnchorA(const HingeJoint2D& hinge) { return static_cast<const b2RevoluteJoint*>(hinge.GetJoint())->GetLocalAnchorA(); }
};
}

TEST_F(Joint2DTest, WithoutAConnectedBodyTheConnectedAnchorIsAWorldPointOnTheStaticBody)
{
    Rigidbody2D* body = MakeBody("swinging", Vector3f(0.0f, 0.0f, 0.0f));
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(*body, kHingeJoint2DClassID);
    // With no connected body the anchor is fixed to the ground body, which lies unrotated at the
    // origin, so its local (2, 3) is also the world point (2, 3).
    hinge->SetConnectedAnchor(Vector2f(2.0f, 3.0f));
    ASSERT_NE(hinge->GetJoint(), nullptr);
    EXPECT_EQ(hinge->GetJoint()->GetBodyA(), body->GetBody());
    EXPECT_EQ(hinge->GetJoint()->GetBodyB(), GetPhysicsGroundBody());
    // The user data leads from the Box2D joint back to its component; the world's clean-up relies
    // on it to tell joints to forget theirs.
    EXPECT_EQ(hinge->GetJoint()->GetUserData().pointer, reinterpret_cast<uintptr_t>(hinge));
    // The body starts about 3.6 units from the anchor, so the solver has to pull it there;
    // reaching (2, 3) shows that the joint acts on the body and is not merely present.
    Step(100);
    EXPECT_NEAR(body->GetBody()->GetPosition().x, 2.0f, 0.01f);
    EXPECT_NEAR(body->GetBody()->GetPosition().y, 3.0f, 0.01f);

    // A reference to nothing acts as none: the anchor stays a world point.
    hinge->SetConnectedBody(PPtr<Rigidbody2D>(987654));
    ASSERT_NE(hinge->GetJoint(), nullptr);
    EXPECT_EQ(hinge->GetJoint()->GetBodyB(), GetPhysicsGroundBody());
    EXPECT_EQ(AnchorB(*hinge), b2Vec2(2.0f, 3.0f));
}

TEST_F(Joint2DTest, AJointConnectedToItsOwnBodyBuildsNothingAndWarnsAtEveryRebuild)
{
    Rigidbody2D* body = MakeBody("Selfish", Vector3f(0.0f, 0.0f, 0.0f));
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(*body, kHingeJoint2DClassID);
    // Anything logged while the objects were made would upset both the count and the loop below,
    // which looks at every message.
    Logged().clear();
    hinge->SetConnectedBody(PPtr<Rigidbody2D>(body));
    EXPECT_EQ(hinge->GetJoint(), nullptr);
    // Any field change that rebuilds tries the build again, so this second setter brings the
    // second warning.
    hinge->SetCollideConnected(true);
    EXPECT_EQ(hinge->GetJoint(), nullptr);
    const std::string warning = "Cannot create 2D joint on 'Selfish' as it connects to itself.\n";
    ASSERT_EQ(CountLogged(warning), 2);
    for (const LoggedMessage& message : Logged())
    {
        EXPECT_EQ(message.mode & kScriptingWarning, kScriptingWarning);
        EXPECT_EQ(message.instanceID, hinge->GetInstanceID());
    }
    // Only the joint is refused. The component keeps the reference it was given, so what is read
    // back is what was set.
    EXPECT_EQ(hinge->GetConnectedBody().GetInstanceID(), body->GetInstanceID());
}

TEST_F(Joint2DTest, FieldsSetOnADisabledJointApplyWhenItIsEnabled)
{
    Rigidbody2D* body = MakeBody("a", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody2D* other = MakeBody("b", Vector3f(4.0f, 0.0f, 0.0f));
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(*body, kHingeJoint2DClassID);
    // Disabling destroys the joint, and the setters that follow only store their values.
    hinge->SetEnabled(false);
    EXPECT_EQ(hinge->GetJoint(), nullptr);
    hinge->SetConnectedBody(PPtr<Rigidbody2D>(other));
    hinge->SetCollideConnected(true);
    hinge->SetAnchor(Vector2f(1.0f, 0.0f));
    hinge->SetConnectedAnchor(Vector2f(-3.0f, 0.0f));
    EXPECT_EQ(hinge->GetJoint(), nullptr);

    // Enabling builds once from all four stored fields.
    hinge->SetEnabled(true);
    ASSERT_NE(hinge->GetJoint(), nullptr);
    EXPECT_EQ(hinge->GetJoint()->GetBodyB(), other->GetBody());
    EXPECT_TRUE(hinge->GetJoint()->GetCollideConnected());
    EXPECT_EQ(LocalAnchorA(*hinge), b2Vec2(1.0f, 0.0f));
    // The anchors meet in the world: body a at x 0 plus 1 gives 1, and body b at x 4 minus 3 gives
    // 1, so the hinge starts without strain.
    EXPECT_EQ(LocalAnchorB(*hinge), b2Vec2(-3.0f, 0.0f));
}

TEST_F(Joint2DTest, AnchorsFollowTheLossyScaleOfTheirTransforms)
{
    Rigidbody2D* body = MakeBody("scaled", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody2D* other = MakeBody("other", Vector3f(3.0f, 0.0f, 0.0f));
    TransformOf(*body).SetLocalScale(Vector3f(2.0f, 0.5f, 1.0f));
    TransformOf(*other).SetLocalScale(Vector3f(3.0f, 4.0f, 1.0f));
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(*body, kHingeJoint2DClassID);
    // Kept disabled while its fields are set, so that the first joint examined is built from the
    // final values and scales.
    hinge->SetEnabled(false);
    hinge->SetConnectedBody(PPtr<Rigidbody2D>(other));
    hinge->SetAnchor(Vector2f(1.0f, 1.0f));
    hinge->SetConnectedAnchor(Vector2f(1.0f, 1.0f));
    hinge->SetEnabled(true);
    ASSERT_NE(hinge->GetJoint(), nullptr);
    // The scale applies per component: (1, 1) times (2, 0.5) is (2, 0.5) here and (1, 1) times (3,
    // 4) is (3, 4) on the other body. These products are exact in floats, so plain equality works.
    EXPECT_EQ(LocalAnchorA(*hinge), b2Vec2(2.0f, 0.5f));
    EXPECT_EQ(LocalAnchorB(*hinge), b2Vec2(3.0f, 4.0f));

    // A live scale change of either body rebuilds the joint.
    TransformOf(*body).SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    ASSERT_NE(hinge->GetJoint(), nullptr);
    EXPECT_EQ(LocalAnchorA(*hinge), b2Vec2(1.0f, 1.0f));
    // The joint component is not on this body's game object, yet it must follow this scale as
    // well, since body B's anchor is scaled by it.
    TransformOf(*other).SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    ASSERT_NE(hinge->GetJoint(), nullptr);
    EXPECT_EQ(LocalAnchorB(*hinge), b2Vec2(1.0f, 1.0f));
}

TEST_F(Joint2DTest, WhatDestroysTheBox2DJointAndWhatBuildsItAgain)
{
    Rigidbody2D* body = MakeBody("a", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody2D* other = MakeBody("b", Vector3f(2.0f, 0.0f, 0.0f));
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(*body, kHingeJoint2DClassID);
    hinge->SetConnectedBody(PPtr<Rigidbody2D>(other));
    ASSERT_NE(hinge->GetJoint(), nullptr);

    // The own game object going inactive and active again.
    Korva::GameObject& own = *body->GetGameObjectPtr();
    own.Deactivate(kNormalDeactivate);
    EXPECT_EQ(hinge->GetJoint(), nullptr);
    own.Activate();
    ASSERT_NE(hinge->GetJoint(), nullptr);
    // A count of one shows that the earlier joint left the world and was not merely dropped by the
    // component.
    EXPECT_EQ(GetPhysics2DWorld()->GetJointCount(), 1);

    // The connected body's game object going away and back: no joint until the next rebuild.
    Korva::GameObject& connected = *other->GetGameObjectPtr();
    connected.Deactivate(kNormalDeactivate);
    EXPECT_EQ(hinge->GetJoint(), nullptr);
    connected.Activate();
    // Activating the connected object gives no sign to the joint, which sits on another object;
    // switching the component off and on forces the rebuild.
    EXPECT_EQ(hinge->GetJoint(), nullptr);
    hinge->SetEnabled(false);
    hinge->SetEnabled(true);
    ASSERT_NE(hinge->GetJoint(), nullptr);
    EXPECT_EQ(hinge->GetJoint()->GetBodyB(), other->GetBody());

    // Destroying the connected rigid body takes the joint at once; the reference stays and a
    // rebuild finds the static body.
    const int otherID = other->GetInstanceID();
    // The pointer dangles after this call, which is why the ID was taken beforehand.
    DestroySingleObject(other);
    EXPECT_EQ(hinge->GetJoint(), nullptr);
    EXPECT_EQ(GetPhysics2DWorld()->GetJointCount(), 0);
    EXPECT_EQ(hinge->GetConnectedBody().GetInstanceID(), otherID);
    // The call serves only to force a rebuild. The kept ID no longer resolves to an object, so the
    // joint falls back to the ground body.
    hinge->SetCollideConnected(false);
    ASSERT_NE(hinge->GetJoint(), nullptr);
    EXPECT_EQ(hinge->GetJoint()->GetBodyB(), GetPhysicsGroundBody());

    // Reset destroys and does not rebuild.
    hinge->Reset();
    EXPECT_EQ(hinge->GetJoint(), nullptr);
    // Instance ID 0 stands for no object, so Reset has cleared the reference that destroying the
    // body left in place.
    EXPECT_EQ(hinge->GetConnectedBody().GetInstanceID(), 0);
    EXPECT_EQ(GetPhysics2DWorld()->GetJointCount(), 0);
}

TEST_F(Joint2DTest, BuildingAgainstAnInactiveConnectedBodyCreatesThatBodysBox2DBody)
{
    Rigidbody2D* body = MakeBody("a", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody2D* other = MakeBody("sleeper", Vector3f(2.0f, 0.0f, 0.0f));
    other->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    // An inactive rigid body has no Box2D body, which is the state this test depends on.
    ASSERT_EQ(other->GetBody(), nullptr);
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(*body, kHingeJoint2DClassID);
    hinge->SetConnectedBody(PPtr<Rigidbody2D>(other));
    // A Box2D joint needs two bodies at creation, so the build has to bring the missing one into
    // being first.
    ASSERT_NE(other->GetBody(), nullptr);
    ASSERT_NE(hinge->GetJoint(), nullptr);
    EXPECT_EQ(hinge->GetJoint()->GetBodyB(), other->GetBody());
}

TEST_F(Joint2DTest, AWakeUpInTheDefaultModeRebuildsAndOtherModesDoNot)
{
    Rigidbody2D* body = MakeBody("a", Vector3f(0.0f, 0.0f, 0.0f));
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(*body, kHingeJoint2DClassID);
    // Ten steps of holding the body up against gravity leave an impulse in the joint that tells an
    // old joint from a fresh one.
    Step(10);
    ASSERT_NE(hinge->GetJoint(), nullptr);
    // Warm starting has built up an impulse against gravity; a rebuild starts from nothing.
    EXPECT_NE(hinge->GetJoint()->GetReactionForce(50.0f).y, 0.0f);
    hinge->AwakeFromLoad(kAwakeLoadedFromDisk);
    // The impulse is still there, so this mode left the same joint in place.
    EXPECT_NE(hinge->GetJoint()->GetReactionForce(50.0f).y, 0.0f);
    hinge->AwakeFromLoad(kAwakeDefault);
    ASSERT_NE(hinge->GetJoint(), nullptr);
    // The reaction force is the stored impulse times the inverse step, 50 for a step of 0.02 s. A
    // new joint's impulse is 0, so the product is exactly 0.
    EXPECT_EQ(hinge->GetJoint()->GetReactionForce(50.0f).y, 0.0f);
}

TEST_F(Joint2DTest, TheWorldGoingAwayLeavesJointsWithoutTheirFreedJoint)
{
    Rigidbody2D* body = MakeBody("a", Vector3f(0.0f, 0.0f, 0.0f));
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(*body, kHingeJoint2DClassID);
    ASSERT_NE(hinge->GetJoint(), nullptr);
    // Frees the world and every joint in it while the component lives on, so the component must
    // have let go of its pointer.
    CleanupPhysics2DManager();
    EXPECT_EQ(hinge->GetJoint(), nullptr);
    // Leaves a world in place, as the test found one.
    InitializePhysics2DManager();
}

// The slider's stored form covers the base, the anchors, the motor and the limits with every
// alignment: each field in its place, each bool padded to 4.
TEST_F(Joint2DTest, TheStoredFormMatchesHandBuiltBytes)
{
    SliderJoint2D* slider = Make<SliderJoint2D>(kSliderJoint2DClassID);
    slider->Reset();
    slider->SetCollideConnected(true);
    slider->SetAnchor(Vector2f(1.5f, -2.0f));
    slider->SetConnectedAnchor(Vector2f(0.25f, 4.0f));
    slider->SetAngle(30.0f);
    JointMotor2D motor;
    motor.m_MotorSpeed = 12.0f;
    motor.m_MaximumMotorForce = 34.0f;
    slider->SetMotor(motor);
    JointTranslationLimits2D limits;
    limits.m_LowerTranslation = -1.0f;
    limits.m_UpperTranslation = 2.0f;
    slider->SetLimits(limits);
    for (bool bigEndian : { false, true })
    {
        std::vector<uint8_t> expected;
        // A reference is stored as two ints, both 0 when it points at nothing, as for this slider
        // made without a game object.
        ObjectTransferTest::AppendInt(expected, 0, bigEndian);
        ObjectTransferTest::AppendInt(expected, 0, bigEndian);
        // Written as single bytes because a bool does not depend on byte order: as a big-endian
        // int the 1 would come last. The second of the two is the collide flag set above.
        for (uint8_t value : { 1, 0, 0, 0, 1, 0, 0, 0 })
            expected.push_back(value);
        // The connected body was not set, so its reference is also two zeros.
        ObjectTransferTest::AppendInt(expected, 0, bigEndian);
        ObjectTransferTest::AppendInt(expected, 0, bigEndian);
        // Anchor, connected anchor and angle, in that order. The whole form comes to 68 bytes.
        for (float value : { 1.5f, -2.0f, 0.25f, 4.0f, 30.0f })
            ObjectTransferTest::AppendFloat(expected, value, bigEndian);
        for (uint8_t value : { 1, 0, 0, 0 })
            expected.push_back(value);
        for (float value : { 12.0f, 34.0f })
            ObjectTransferTest::AppendFloat(expected, value, bigEndian);
        for (uint8_t value : { 1, 0, 0, 0 })
            expected.push_back(value);
        for (float value : { -1.0f, 2.0f })
            ObjectTransferTest::AppendFloat(expected, value, bigEndian);
        // The byte order is a template argument, so a run-time flag has to choose between two
        // instantiations.
        const std::vector<uint8_t> written = bigEndian ? ObjectTransferTest::WriteObject<true>(*slider) : ObjectTransferTest::WriteObject<false>(*slider);
        EXPECT_EQ(written, expected) << (bigEndian ? "big-endian" : "little-endian");
    }

    // One value is checked from each group of fields, so a shift anywhere in the layout shows up
    // in some later value.
    RoundTripThroughEveryTransferFunction(*slider, [](SliderJoint2D& read, const std::string& what) {
        EXPECT_TRUE(read.GetCollideConnected()) << what;
        EXPECT_EQ(read.GetConnectedAnchor().y, 4.0f) << what;
        EXPECT_EQ(read.GetAngle(), 30.0f) << what;
        EXPECT_EQ(read.GetMotor().m_MaximumMotorForce, 34.0f) << what;
        EXPECT_EQ(read.GetLimits().m_LowerTranslation, -1.0f) << what;
    });
}

TEST_F(Joint2DTest, EveryJointAddedAsAScriptAddsItHoldsItsBody)
{
    struct Row
    {
        const char* name;
        int classID;
        // The anchors set after the add, as a script sets them.
        bool setters;
        // Steps the body falls freely before the joint is added.
        int stepsBefore;
    };
    const Row rows[] = {
        { "spring", kSpringJoint2DClassID, false, 0 },
        { "spring with anchors", kSpringJoint2DClassID, true, 0 },
        { "spring added later", kSpringJoint2DClassID, true, 10 },
        { "distance", kDistanceJoint2DClassID, false, 0 },
        { "distance with anchors", kDistanceJoint2DClassID, true, 0 },
        { "distance added later", kDistanceJoint2DClassID, false, 10 },
        { "hinge", kHingeJoint2DClassID, false, 0 },
        { "hinge with anchors", kHingeJoint2DClassID, true, 0 },
        { "hinge added later", kHingeJoint2DClassID, true, 10 },
        { "slider", kSliderJoint2DClassID, false, 0 },
        { "slider with anchors", kSliderJoint2DClassID, true, 0 },
        { "slider added later", kSliderJoint2DClassID, false, 10 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Rigidbody2D* body = MakeBody(row.name, Vector3f(0.0f, 0.0f, 0.0f));
        // Ten steps of free fall take the body about 0.2 m down, so a joint added then must hold
        // it where it is and not at the origin.
        Step(row.stepsBefore);
        const float heightAtAdd = body->GetBody()->GetPosition().y;
        // Held through the base type, so one loop can serve all four kinds; the class ID decides
        // which is made.
        Joint2D* joint = AddJoint<Joint2D>(*body, row.classID);
        ASSERT_NE(joint, nullptr);
        if (row.setters)
        {
            joint->SetAnchor(Vector2f(0.0f, 0.0f));
            // With no connected body this is a world point, set to the body's present height so
            // that the joint starts with its anchors together.
            joint->SetConnectedAnchor(Vector2f(0.0f, heightAtAdd));
        }
        ASSERT_NE(joint->GetJoint(), nullptr) << "the Box2D joint is built";
        EXPECT_EQ(joint->GetJoint()->GetBodyA(), body->GetBody());
        // Two seconds, thrown sideways: a free body falls about 20 m and moves 10 m across; the
        // slider's axis is upright at its default angle, so its body only falls.
        body->GetBody()->SetLinearVelocity(b2Vec2(5.0f, 0.0f));
        Step(100);
        // The slider leaves the upright direction free, so only sideways drift counts against it.
        // The others must stay within 2 m of their height, which leaves a spring room to stretch
        // but is far less than a free fall.
        if (row.classID == kSliderJoint2DClassID)
            EXPECT_NEAR(body->GetBody()->GetPosition().x, 0.0f, 0.05f);
        else
            EXPECT_GT(body->GetBody()->GetPosition().y, heightAtAdd - 2.0f);
        // Clears the row's objects before the next row puts its own body at the origin.
        DestroyCreatedObjects();
    }
}
