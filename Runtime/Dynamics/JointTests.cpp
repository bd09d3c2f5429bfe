// Tests of the joint base: the kit frames from anchors, axes and scale, the connected anchor, the
// world side, break limits, consistency, reset, the life of the kit joint across inactive objects,
// new connected bodies and bodies that go, breaking in a step and its message, bad values, and the
// stored forms of the five kinds and of the value records.
#include "Runtime/Dynamics/Joint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/JointTestFixture.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

namespace
{
// Two drives as version 1 stored them, beside a configurable joint's other fields.
struct StoredDriveVersion1
{
    // No default here: the struct stays an aggregate, so StoredDrivesVersion1 can write { 1 } or {
    // 2 } for the mode and let the other three fields keep their initial values.
    int32_t mode;
    float positionSpring = 10.0f;
    float positionDamper = 1.0f;
    // Finite on purpose, so that a limit replaced on loading (the largest float) can be told from
    // one that was kept (7).
    float maximumForce = 7.0f;

    // Gives the current record's name rather than this struct's own, so that the stored
    // description names the type JointDrive.
    static const char* GetTypeString() { return "JointDrive"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // JointDrive::Transfer declares version 2 and asks IsOldVersion(1), so this number is what
        // leads the reader into its conversion branch.
        transfer.SetVersion(1);
        transfer.Transfer(mode, "mode");
        transfer.Transfer(positionSpring, "positionSpring");
        transfer.Transfer(positionDamper, "positionDamper");
        transfer.Transfer(maximumForce, "maximumForce");
    }
};

// Carries the two field names that a configurable joint uses for these drives and nothing else, so
// the joint's other fields find no data when this is read.
struct StoredDrivesVersion1
{
    // Mode 1 is the position drive, whose limit the conversion replaces; the y drive below has
    // mode 2 and must pass through unchanged.
    StoredDriveVersion1 xDrive { 1 };
    StoredDriveVersion1 yDrive { 2 };

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(xDrive, "m_XDrive");
        transfer.Transfer(yDrive, "m_YDrive");
    }
};

// Hinges stand in for joints in general here, because their kit descriptor exposes both anchors,
// both axes and the normals. The other kinds appear where their own stored form or breaking
// matters.
class JointTest : public JointFixture
{
protected:
    // The configure function runs after Reset and before the joint wakes, so the first kit joint
    // is already built from the configured values. Changes made on the returned hinge go through
    // the setters of a live joint instead.
    HingeJoint* AddHinge(Rigidbody& body, std::function<void(HingeJoint&)> configure = nullptr)
    {
        return AddJoint<HingeJoint>(body, kHingeJointClassID, configure);
    }

    // Returns a copy taken at the time of the call, so it has to be asked again after each change.
    // Without a live kit joint it returns a default descriptor, which is why tests check
    // GetJoint() where its absence is possible.
    static NxRevoluteJointDesc Kit(const Joint& joint) { return KitDesc<NxRevoluteJoint, NxRevoluteJointDesc>(joint); }

    // Needs a live kit joint, since the pointer is used unchecked. A null result means that the
    // second side is held by the world.
    static NxActor* SecondActor(const Joint& joint)
    {
        NxActor* actors[2] = { nullptr, nullptr };
        joint.GetJoint()->getActors(&actors[0], &actors[1]);
        return actors[1];
    }

    // The children of a stored form's root after the component's own head, as name, type and
    // meta flags (without those of alignment and of the math types' own).
    static std::vector<std::string> StoredFields(Object& object)
    {
        // Walks the direct children alone, so a nested record appears as a single entry such as
        // "m_Spring JointSpring 0"; its inner fields are listed separately by the record lambda in
        // the stored-form test.
        const TypeTree tree = ObjectTransferTest::GenerateObjectTree(object);
        std::vector<std::string> fields;
        for (TypeTree::const_iterator child = tree.m_Children.begin(); child != tree.m_Children.end(); ++child)
            if (std::string(child->m_Name.c_str()) != "m_GameObject")
                fields.push_back(std::string(child->m_Name.c_str()) + " " + child->m_Type.c_str() + " " + std::to_string(child->m_MetaFlag & ~(kMetaAlignAfter | kMetaCompactValue)));
        return fields;
    }

    static float FloatAt(const std::vector<uint8_t>& bytes, size_t offset)
    {
        float value;
        std::memcpy(&value, &bytes[offset], 4);
        return value;
    }
};
}

// The body is both moved and turned, so the two frames can't be confused: the anchor stays (0.5,
// 1, 0) in the body's frame, while a world anchor that forgot the quarter turn would come out as
// (1.5, 3, 3). The rotation is set before the hinge is added because a later move would not reach
// the kit frames.
TEST_F(JointTest, WithoutAConnectedBodyTheJointHoldsToTheWorldWhereItsAnchorIs)
{
    Rigidbody* body = MakeBall("door", Vector3f(1.0f, 2.0f, 3.0f));
    TransformOf(*body).SetRotation(EulerToQuaternion(Vector3f(0.0f, 1.5707964f, 0.0f)));
    HingeJoint* hinge = AddHinge(*body, [](HingeJoint& joint) { joint.SetAnchor(Vector3f(0.5f, 1.0f, 0.0f)); });
    ASSERT_NE(hinge->GetJoint(), nullptr);
    const NxRevoluteJointDesc kit = Kit(*hinge);
    const Vector3f world = TransformOf(*body).TransformPoint(Vector3f(0.5f, 1.0f, 0.0f));
    EXPECT_EQ(kit.actor[0], body->GetActor());
    EXPECT_EQ(kit.actor[1], nullptr) << "the world";
    EXPECT_TRUE(Near(kit.localAnchor[0], Vector3f(0.5f, 1.0f, 0.0f))) << "in the body's own frame";
    EXPECT_TRUE(Near(kit.localAnchor[1], world));
    EXPECT_TRUE(Near(hinge->GetConnectedAnchor(), world));
    // The hinge keeps the x axis that Reset gave it, so the world-side axis must be that axis
    // turned with the body.
    EXPECT_TRUE(Near(kit.localAxis[1], TransformOf(*body).TransformDirection(Vector3f(1.0f, 0.0f, 0.0f))));
}

// The normal comes from the cross product of axis and anchor, which is zero when the anchor lies
// at the origin or on the axis, as with (0, 3, 0) and (0, -2, 0). A zero vector can't be
// normalized, so another perpendicular has to be used there. The rows therefore demand unit length
// and a right angle, not one particular direction. They also show that axes of length 2 and 3
// reach the kit with length 1.
TEST_F(JointTest, AZeroAxisIsTheXAxisAndEveryAnchorGivesAUnitNormalAcrossTheAxis)
{
    const struct
    {
        const char* name;
        Vector3f axis;
        Vector3f anchor;
        Vector3f kitAxis;
    } rows[] = {
        { "a zero axis", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f) },
        { "an anchor at the origin", Vector3f(0.0f, 0.0f, 2.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f) },
        { "an anchor on the axis", Vector3f(0.0f, 3.0f, 0.0f), Vector3f(0.0f, -2.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f) },
        { "an anchor off the axis", Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f) },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Rigidbody* body = MakeBall(row.name, Vector3f(0.0f, 0.0f, 0.0f));
        HingeJoint* hinge = AddHinge(*body, [&row](HingeJoint& joint) {
            joint.SetAxis(row.axis);
            joint.SetAnchor(row.anchor);
        });
        const NxRevoluteJointDesc kit = Kit(*hinge);
        EXPECT_TRUE(Near(kit.localAxis[0], row.kitAxis));
        EXPECT_NEAR(Magnitude(kit.localNormal[0]), 1.0f, 1e-5f);
        EXPECT_NEAR(Dot(kit.localNormal[0], kit.localAxis[0]), 0.0f, 1e-5f);
    }
    // Off the axis, the normal is the axis crossed with the anchor: the hinge's zero angle.
    Rigidbody* body = MakeBall("normal", Vector3f(0.0f, 0.0f, 0.0f));
    // With the default x axis the result is (1, 0, 0) x (0, 1, 0) = (0, 0, 1). The sign matters,
    // since the opposite normal would also pass the checks in the loop above.
    HingeJoint* hinge = AddHinge(*body, [](HingeJoint& joint) { joint.SetAnchor(Vector3f(0.0f, 1.0f, 0.0f)); });
    EXPECT_TRUE(Near(Kit(*hinge).localNormal[0], Vector3f(0.0f, 0.0f, 1.0f)));
}

// The scale multiplies the anchor per component: (1, 1, 1) becomes (2, 3, 4) in the kit's body
// frame, and the body's position (1, 0, 0) added to it gives the world point (3, 3, 4). The axis
// is a direction and stays (0, 1, 0) instead of growing to (0, 3, 0).
TEST_F(JointTest, AnAnchorOnAScaledTransformLandsAtTheScaledPointAndAxesIgnoreTheScale)
{
    Rigidbody* body = MakeBall("scaled", Vector3f(1.0f, 0.0f, 0.0f));
    TransformOf(*body).SetLocalScale(Vector3f(2.0f, 3.0f, 4.0f));
    HingeJoint* hinge = AddHinge(*body, [](HingeJoint& joint) {
        joint.SetAnchor(Vector3f(1.0f, 1.0f, 1.0f));
        joint.SetAxis(Vector3f(0.0f, 1.0f, 0.0f));
    });
    const NxRevoluteJointDesc kit = Kit(*hinge);
    EXPECT_TRUE(Near(kit.localAnchor[0], Vector3f(2.0f, 3.0f, 4.0f)));
    EXPECT_TRUE(Near(kit.localAnchor[1], Vector3f(3.0f, 3.0f, 4.0f)));
    EXPECT_TRUE(Near(kit.localAxis[0], Vector3f(0.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(Near(kit.localAxis[1], Vector3f(0.0f, 1.0f, 0.0f)));
}

// The frames are computed when the joint is set up, so both sides go stale together when the
// transform moves or is scaled. Code that changes the transform and wants new frames has to call a
// setter that sets the joint up again.
TEST_F(JointTest, MovingTheTransformLeavesTheKitFramesUntilTheNextSetUp)
{
    Rigidbody* body = MakeBall("moved", Vector3f(0.0f, 0.0f, 0.0f));
    HingeJoint* hinge = AddHinge(*body, [](HingeJoint& joint) { joint.SetAnchor(Vector3f(0.0f, 1.0f, 0.0f)); });
    // Kept to tell an update in place from a rebuild, which would give the hinge another kit
    // joint.
    NxJoint* kitJoint = hinge->GetJoint();
    TransformOf(*body).SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    TransformOf(*body).SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_TRUE(Near(Kit(*hinge).localAnchor[1], Vector3f(0.0f, 1.0f, 0.0f))) << "a joint handles no transform messages";
    EXPECT_TRUE(Near(Kit(*hinge).localAnchor[0], Vector3f(0.0f, 1.0f, 0.0f)));
    // The same anchor as before, so it is the call and not a changed value that recomputes the
    // frames. Scale 2 makes the local anchor (0, 2, 0), and the position (5, 0, 0) added to that
    // gives (5, 2, 0) in the world.
    hinge->SetAnchor(Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(hinge->GetJoint(), kitJoint) << "updated in place";
    EXPECT_TRUE(Near(Kit(*hinge).localAnchor[1], Vector3f(5.0f, 2.0f, 0.0f)));
    EXPECT_TRUE(Near(Kit(*hinge).localAnchor[0], Vector3f(0.0f, 2.0f, 0.0f)));
}

// The kit is given a finite number in place of infinity, while the component keeps what was set,
// so a script reads back the infinity it wrote.
TEST_F(JointTest, AnInfiniteBreakForceReachesTheKitAsTheLargestFloatAndReadsBackInfinite)
{
    Rigidbody* body = MakeBall("breakable", Vector3f(0.0f, 0.0f, 0.0f));
    HingeJoint* hinge = AddHinge(*body);
    float maxForce = 0.0f, maxTorque = 0.0f;
    hinge->GetJoint()->getBreakable(maxForce, maxTorque);
    EXPECT_EQ(maxForce, kLargestFloat) << "the default";
    // Set before the force, so the later check of 5 shows that changing the force passes the
    // stored torque along instead of resetting it.
    hinge->SetBreakTorque(5.0f);
    hinge->SetBreakForce(std::numeric_limits<float>::infinity());
    hinge->GetJoint()->getBreakable(maxForce, maxTorque);
    EXPECT_EQ(maxForce, kLargestFloat);
    EXPECT_EQ(maxTorque, 5.0f);
    EXPECT_EQ(hinge->GetBreakForce(), std::numeric_limits<float>::infinity());
    // The conversion replaces positive infinity; the negative one comes back as it went in.
    EXPECT_EQ(Joint::ToNovodexInfinity(-std::numeric_limits<float>::infinity()), -std::numeric_limits<float>::infinity());
}

// A joint can't tie a body to itself, so CheckConsistency drops such a reference. The other body
// goes first, to show that the check doesn't simply clear whatever is connected.
TEST_F(JointTest, ConsistencyClearsTheJointsOwnBodyAsItsConnectedBody)
{
    Rigidbody* body = MakeBall("self", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody* other = MakeBall("other", Vector3f(1.0f, 0.0f, 0.0f));
    HingeJoint* hinge = AddHinge(*body);
    hinge->SetConnectedBody(other);
    hinge->CheckConsistency();
    EXPECT_EQ(hinge->GetConnectedBody(), PPtr<Rigidbody>(other)) << "another body stays";
    hinge->SetConnectedBody(body);
    hinge->CheckConsistency();
    EXPECT_EQ(hinge->GetConnectedBody(), PPtr<Rigidbody>());
}

// Deactivating the object releases the kit joint and parks the actor in the inactive scene. The
// setters must then change the stored fields without building a joint, and waking builds it from
// those fields.
TEST_F(JointTest, AnAnchorChangedOnAnInactiveObjectIsOnlyStoredUntilItWakes)
{
    Rigidbody* body = MakeBall("parked", Vector3f(0.0f, 0.0f, 0.0f));
    HingeJoint* hinge = AddHinge(*body);
    body->GetGameObjectPtr()->SetSelfActive(false);
    EXPECT_EQ(hinge->GetJoint(), nullptr);
    hinge->SetAnchor(Vector3f(0.0f, 2.0f, 0.0f));
    hinge->SetAxis(Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(hinge->GetJoint(), nullptr);
    // A setter that built a joint here could pull the actor back into the live scene, so the
    // actor's scene is checked as well as the missing kit joint.
    EXPECT_EQ(&body->GetActor()->getScene(), GetInactiveDynamicsScene()) << "its body stays parked";
    EXPECT_EQ(hinge->GetAnchor(), Vector3f(0.0f, 2.0f, 0.0f));
    // Both values set while inactive must arrive together, as no kit joint existed to take either
    // of them.
    body->GetGameObjectPtr()->SetSelfActive(true);
    ASSERT_NE(hinge->GetJoint(), nullptr);
    EXPECT_TRUE(Near(Kit(*hinge).localAnchor[0], Vector3f(0.0f, 2.0f, 0.0f)));
    EXPECT_TRUE(Near(Kit(*hinge).localAxis[0], Vector3f(0.0f, 0.0f, 1.0f)));
}

TEST_F(JointTest, ResetPutsTheAnchorAtTheTopOfTheLocalBounds)
{
    Mesh* mesh = Make<Mesh>(kMeshClassID);
    // Centre and extent: the top is 1 + 1.5 = 2.5 in y. The centre's x of 1 is there to show that
    // the anchor takes the height alone and stays at 0 in x.
    mesh->SetBounds(AABB(Vector3f(1.0f, 1.0f, 0.0f), Vector3f(2.0f, 1.5f, 1.5f)));
    Rigidbody* shown = MakeBody("shown", Vector3f(0.0f, 0.0f, 0.0f));
    static_cast<MeshFilter*>(AddNew(*shown->GetGameObjectPtr(), kMeshFilterClassID))->SetSharedMesh(mesh);
    // No mesh and so no bounds to take a height from; the anchor then falls back to the origin.
    Rigidbody* bare = MakeBody("bare", Vector3f(0.0f, 0.0f, 0.0f));
    const struct
    {
        Rigidbody* body;
        Vector3f anchor;
    } rows[] = { { shown, Vector3f(0.0f, 2.5f, 0.0f) }, { bare, Vector3f(0.0f, 0.0f, 0.0f) } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.body->GetGameObjectPtr()->GetName());
        // AddHinge has already reset the joint once. The fields are changed afterwards so that the
        // second Reset has something to put back.
        HingeJoint* hinge = AddHinge(*row.body);
        hinge->SetAxis(Vector3f(0.0f, 0.0f, 1.0f));
        hinge->SetConnectedAnchor(Vector3f(1.0f, 1.0f, 1.0f));
        hinge->SetAutoConfigureConnectedAnchor(false);
        hinge->SetBreakForce(3.0f);
        hinge->Reset();
        EXPECT_EQ(hinge->GetAnchor(), row.anchor);
        EXPECT_EQ(hinge->GetAxis(), Vector3f(1.0f, 0.0f, 0.0f));
        // Reset stores a plain zero. For the body with the mesh, a set-up with auto-configure on
        // would have put the anchor's world point (0, 2.5, 0) here.
        EXPECT_EQ(hinge->GetConnectedAnchor(), Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_TRUE(hinge->GetAutoConfigureConnectedAnchor());
        EXPECT_EQ(hinge->GetBreakForce(), 3.0f) << "untouched";
    }
}

// JointDrive::Transfer reads all four fields first and converts afterwards, since the conversion
// depends on the mode just read. Both drives are stored with a limit of 7: the x drive has mode 1
// and ends with the largest float, the y drive has mode 2 and keeps 7.
TEST_F(JointTest, AVersionOneDriveOfModeOneLoadsWithTheLargestForceLimit)
{
    ConfigurableJoint* joint = Make<ConfigurableJoint>(kConfigurableJointClassID);
    // Gives defined values to the joint's other fields, for which the stored data has nothing.
    joint->Reset();
    StoredDrivesVersion1 stored;
    dynamic_array<uint8_t> bytes = SerializeTest::WriteToBytes<false>(stored);
    const TypeTree tree = ObjectTransferTest::DescribeStored(stored, "ConfigurableJoint");
    // Reading by the stored tree lets the old, partial layout be matched to the joint's fields;
    // the bytes alone don't follow its current layout.
    ASSERT_TRUE(ObjectTransferTest::ReadWithTree(*joint, tree, std::vector<uint8_t>(bytes.begin(), bytes.end())));
    EXPECT_EQ(joint->GetXDrive().mode, 1);
    // Shows that the drive was really read, so the limit checked next comes from the conversion
    // and not from an untouched default.
    EXPECT_EQ(joint->GetXDrive().positionSpring, 10.0f);
    EXPECT_EQ(joint->GetXDrive().maximumForce, kLargestFloat) << "mode 1 pushed without a limit";
    EXPECT_EQ(joint->GetYDrive().mode, 2);
    EXPECT_EQ(joint->GetYDrive().maximumForce, 7.0f) << "other modes keep theirs";
}

// The hinge's anchor stays at (0, 1, 0) in the world while its partner changes, so each expected
// second anchor is that point less the partner's position. For the first body at (0, 2, 0) this
// gives (0, -1, 0), for the second at (3, 0, 0) it gives (-3, 1, 0).
TEST_F(JointTest, ANewConnectedBodyRebuildsTheKitJointAndOneOnAnInactiveObjectHoldsToTheWorld)
{
    Rigidbody* body = MakeBall("link", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody* first = MakeBall("first", Vector3f(0.0f, 2.0f, 0.0f));
    Rigidbody* second = MakeBall("second", Vector3f(3.0f, 0.0f, 0.0f));
    HingeJoint* hinge = AddHinge(*body, [&](HingeJoint& joint) {
        joint.SetAnchor(Vector3f(0.0f, 1.0f, 0.0f));
        joint.SetConnectedBody(first);
    });
    EXPECT_EQ(SecondActor(*hinge), first->GetActor());
    EXPECT_TRUE(Near(Kit(*hinge).localAnchor[1], Vector3f(0.0f, -1.0f, 0.0f))) << "in the connected body's frame";

    hinge->SetConnectedBody(second);
    ASSERT_NE(hinge->GetJoint(), nullptr);
    EXPECT_EQ(GetDynamicsScene()->getNbJoints(), 1u) << "the old kit joint went";
    EXPECT_EQ(SecondActor(*hinge), second->GetActor());
    EXPECT_TRUE(Near(Kit(*hinge).localAnchor[1], Vector3f(-3.0f, 1.0f, 0.0f))) << "frames made afresh";
    // The component's connected anchor follows the rebuild too, because auto-configure is still on
    // after Reset.
    EXPECT_TRUE(Near(hinge->GetConnectedAnchor(), Vector3f(-3.0f, 1.0f, 0.0f)));

    // Placed away from the origin so that the two frames differ: in this body's frame the anchor
    // would be (0, 5, 0), in the world it is (0, 1, 0).
    Rigidbody* parked = MakeBall("parked", Vector3f(0.0f, -4.0f, 0.0f));
    parked->GetGameObjectPtr()->SetSelfActive(false);
    // The parked actor lives in another scene than the hinge's own, so the joint is built against
    // the world instead of being left out.
    hinge->SetConnectedBody(parked);
    ASSERT_NE(hinge->GetJoint(), nullptr);
    EXPECT_EQ(SecondActor(*hinge), nullptr);
    EXPECT_TRUE(Near(Kit(*hinge).localAnchor[1], Vector3f(0.0f, 1.0f, 0.0f))) << "the anchor's place in the world";
    EXPECT_EQ(&parked->GetActor()->getScene(), GetInactiveDynamicsScene()) << "the parked body stays parked";
}

// Two ways of losing the connected body are kept apart. When it is parked, its actor leaves the
// live scene and the hinge is rebuilt against the world; when it is destroyed, the kit joint is
// released and nothing replaces it until the hinge wakes again.
TEST_F(JointTest, ABodyThatGoesTakesTheKitJointsHoldingItAndOneParkedLeavesThemHoldingTheWorld)
{
    Rigidbody* body = MakeBall("hanging", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody* holder = MakeBall("holder", Vector3f(0.0f, 1.0f, 0.0f));
    HingeJoint* hinge = AddHinge(*body, [&](HingeJoint& joint) { joint.SetConnectedBody(holder); });
    ASSERT_EQ(SecondActor(*hinge), holder->GetActor());

    holder->GetGameObjectPtr()->SetSelfActive(false);
    ASSERT_NE(hinge->GetJoint(), nullptr);
    EXPECT_EQ(hinge->GetJoint()->getState(), NX_JS_SIMULATING);
    EXPECT_EQ(SecondActor(*hinge), nullptr) << "built again, holding to the world";
    holder->GetGameObjectPtr()->SetSelfActive(true);
    // The connected body is set again after the holder wakes, so this test makes no claim about
    // waking alone tying the two together.
    hinge->SetConnectedBody(holder);
    ASSERT_EQ(SecondActor(*hinge), holder->GetActor());

    DestroyObjectHighLevel(holder->GetGameObjectPtr());
    // The hinge component outlives the kit joint, so its pointer has to be cleared as well; a
    // pointer left behind would refer to a released joint.
    EXPECT_EQ(hinge->GetJoint(), nullptr) << "released before the actor went";
    EXPECT_EQ(GetDynamicsScene()->getNbJoints(), 0u);
    // The scene has to step with a hinge that still exists but has no kit joint.
    Step(3);
    hinge->AwakeFromLoad(kAwakeDefault);
    ASSERT_NE(hinge->GetJoint(), nullptr);
    EXPECT_EQ(SecondActor(*hinge), nullptr) << "the next creation holds to the world";
}

// AddJoint needs a Rigidbody, so its steps are repeated by hand here. Without one there is no
// actor to hold, and waking as well as the base and hinge setters must cope with having no kit
// joint.
TEST_F(JointTest, AJointOnAnObjectWithoutARigidbodyMakesNoKitJoint)
{
    Transform* lone = MakeTransform("lone", Vector3f(0.0f, 0.0f, 0.0f));
    HingeJoint* hinge = Make<HingeJoint>(kHingeJointClassID);
    Korva::GameObject::AddComponentInternal(*lone->GetGameObjectPtr(), *hinge);
    hinge->Reset();
    hinge->AwakeFromLoad(kAwakeLoadedFromDisk);
    hinge->SetAnchor(Vector3f(0.0f, 1.0f, 0.0f));
    hinge->SetUseMotor(true);
    EXPECT_EQ(hinge->GetJoint(), nullptr);
    EXPECT_EQ(GetDynamicsScene()->getNbJoints(), 0u);
}

// A refused descriptor has different results by moment: a live kit joint keeps the frames it had,
// while a joint being created gets none at all.
TEST_F(JointTest, ValuesThatAreNotFiniteAreRefusedByTheKitWithAnError)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Rigidbody* body = MakeBall("body", Vector3f(0.0f, 0.0f, 0.0f));
    HingeJoint* hinge = AddHinge(*body, [](HingeJoint& joint) { joint.SetAnchor(Vector3f(0.0f, 1.0f, 0.0f)); });
    {
        // In a scope of its own, so that this capture ends before the second one starts and each
        // counts its own errors.
        TestLogCapture log;
        hinge->SetAnchor(Vector3f(nan, 0.0f, 0.0f));
        hinge->SetAxis(Vector3f(0.0f, std::numeric_limits<float>::infinity(), 0.0f));
        // One error for each setter, as each hands the kit a whole descriptor.
        EXPECT_EQ(log.Count("NxRevoluteJoint::loadFromDesc: the joint descriptor is not valid"), 2);
    }
    EXPECT_TRUE(Near(Kit(*hinge).localAnchor[0], Vector3f(0.0f, 1.0f, 0.0f))) << "the kit keeps its frames";
    // The x axis from Reset, so the refused axis didn't get through either.
    EXPECT_TRUE(Near(Kit(*hinge).localAxis[0], Vector3f(1.0f, 0.0f, 0.0f)));

    // Stored so, a joint gets no kit joint.
    Rigidbody* other = MakeBall("other", Vector3f(2.0f, 0.0f, 0.0f));
    TestLogCapture log;
    HingeJoint* broken = AddHinge(*other, [nan](HingeJoint& joint) { joint.SetAxis(Vector3f(nan, 1.0f, 0.0f)); });
    EXPECT_EQ(broken->GetJoint(), nullptr);
    EXPECT_EQ(log.Count("NxScene::createJoint: the joint descriptor is not valid"), 1);
    // The failed creation must leave a scene that can still step.
    Step();
}

// A mass of 2 hanging from the world loads the joint with 2 x 9.81 = 19.62, well past the limit of
// 10, so a single step is enough. The message carries the load and not the limit.
TEST_F(JointTest, AJointLoadedPastItsBreakForceBreaksInThatStepAndItsMessageCarriesTheForce)
{
    Rigidbody* body = MakeBall("heavy", Vector3f(0.0f, 0.0f, 0.0f));
    body->SetMass(2.0f);
    Listen(*body);
    FixedJoint* joint = AddJoint<FixedJoint>(*body, kFixedJointClassID);
    joint->SetBreakForce(10.0f);
    // Taken before the step because the joint is destroyed during it; afterwards the pointer can't
    // be used, but the ID can still be looked up.
    const int jointID = joint->GetInstanceID();
    Step();
    ASSERT_EQ(s_Breaks.size(), 1u);
    EXPECT_EQ(s_Breaks[0].receiver, "heavy");
    EXPECT_NEAR(s_Breaks[0].force, 2.0f * 9.81f, 0.2f);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(jointID), nullptr) << "gone after the dispatch";
    EXPECT_EQ(GetDynamicsScene()->getNbJoints(), 0u);
}

// Each joint carries about 9.81 against a limit of 1, so both break in the same step. The first
// message then switches off the second object before its own message is due. Delivery depends on
// the receiver being active, destruction doesn't, so one message is heard and both joints are
// gone.
TEST_F(JointTest, AJointWhoseObjectAnEarlierMessageDeactivatedHearsNothingButIsStillDestroyed)
{
    Rigidbody* first = MakeBall("first", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody* second = MakeBall("second", Vector3f(5.0f, 0.0f, 0.0f));
    Listen(*first);
    Listen(*second);
    FixedJoint* firstJoint = AddJoint<FixedJoint>(*first, kFixedJointClassID);
    FixedJoint* secondJoint = AddJoint<FixedJoint>(*second, kFixedJointClassID);
    firstJoint->SetBreakForce(1.0f);
    secondJoint->SetBreakForce(1.0f);
    const int firstID = firstJoint->GetInstanceID();
    const int secondID = secondJoint->GetInstanceID();
    // The handler captures the game object, which survives the step, and neither of the joints,
    // which don't.
    Korva::GameObject* secondObject = second->GetGameObjectPtr();
    // Called by HearBreak from within the dispatch, right after the break is recorded. That puts
    // the deactivation between the two messages.
    s_OnBreak = [secondObject](const Break& heard) {
        if (heard.receiver == "first")
            secondObject->SetSelfActive(false);
    };
    Step();
    ASSERT_EQ(s_Breaks.size(), 1u);
    EXPECT_EQ(s_Breaks[0].receiver, "first");
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(firstID), nullptr);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(secondID), nullptr);
}

TEST_F(JointTest, TheStoredFormsFollowTheirFieldTables)
{
    // 2048 is the value of kJointFieldMetaFlags. The order of the entries counts, because the
    // lists are compared element by element.
    const std::vector<std::string> head = { "m_ConnectedBody PPtr<Rigidbody> 2048", "m_Anchor Vector3f 2048", "m_Axis Vector3f 2048",
        "m_AutoConfigureConnectedAnchor bool 2048", "m_ConnectedAnchor Vector3f 2048" };
    const std::vector<std::string> tail = { "m_BreakForce float 0", "m_BreakTorque float 0" };
    // Builds an expected list as shared head, own fields, shared tail. The rfind at position 0
    // tests for a prefix, and so drops m_Axis for the spring joint, which doesn't store one.
    auto form = [&](std::vector<std::string> own, bool withHead, bool withAxis) {
        std::vector<std::string> fields;
        if (withHead)
            for (const std::string& field : head)
                if (withAxis || field.rfind("m_Axis", 0) != 0)
                    fields.push_back(field);
        // The fixed joint stores no anchors or axis but still needs its connected body, the first
        // entry of the head. With the two break limits its whole list has three entries.
        if (!withHead)
            fields.push_back(head[0]);
        fields.insert(fields.end(), own.begin(), own.end());
        fields.insert(fields.end(), tail.begin(), tail.end());
        return fields;
    };
    EXPECT_EQ(StoredFields(*Make<HingeJoint>(kHingeJointClassID)),
        form({ "m_UseSpring bool 0", "m_Spring JointSpring 0", "m_UseMotor bool 0", "m_Motor JointMotor 0", "m_UseLimits bool 0", "m_Limits JointLimits 0" }, true, true));
    EXPECT_EQ(StoredFields(*Make<FixedJoint>(kFixedJointClassID)), form({}, false, false));
    EXPECT_EQ(StoredFields(*Make<SpringJoint>(kSpringJointClassID)),
        form({ "m_Spring float 2048", "m_Damper float 2048", "m_MinDistance float 2048", "m_MaxDistance float 2048" }, true, false));
    EXPECT_EQ(StoredFields(*Make<CharacterJoint>(kCharacterJointClassID)),
        form({ "m_SwingAxis Vector3f 0", "m_LowTwistLimit SoftJointLimit 0", "m_HighTwistLimit SoftJointLimit 0", "m_Swing1Limit SoftJointLimit 0",
                 "m_Swing2Limit SoftJointLimit 0" },
            true, true));
    EXPECT_EQ(StoredFields(*Make<ConfigurableJoint>(kConfigurableJointClassID)),
        form({ "m_SecondaryAxis Vector3f 0", "m_XMotion int 0", "m_YMotion int 0", "m_ZMotion int 0", "m_AngularXMotion int 0", "m_AngularYMotion int 0",
                 "m_AngularZMotion int 0", "m_LinearLimit SoftJointLimit 0", "m_LowAngularXLimit SoftJointLimit 0", "m_HighAngularXLimit SoftJointLimit 0",
                 "m_AngularYLimit SoftJointLimit 0", "m_AngularZLimit SoftJointLimit 0", "m_TargetPosition Vector3f 0", "m_TargetVelocity Vector3f 0",
                 "m_XDrive JointDrive 0", "m_YDrive JointDrive 0", "m_ZDrive JointDrive 0", "m_TargetRotation Quaternionf 0",
                 "m_TargetAngularVelocity Vector3f 0", "m_RotationDriveMode int 0", "m_AngularXDrive JointDrive 0", "m_AngularYZDrive JointDrive 0",
                 "m_SlerpDrive JointDrive 0", "m_ProjectionMode int 0", "m_ProjectionDistance float 0", "m_ProjectionAngle float 0",
                 "m_ConfiguredInWorldSpace bool 0", "m_SwapBodies bool 0" },
            true, true));

    // The records' own fields, in stored order with their flags; the drive is of version 2.
    HingeJoint* hinge = Make<HingeJoint>(kHingeJointClassID);
    ConfigurableJoint* configurable = Make<ConfigurableJoint>(kConfigurableJointClassID);
    // Looks one level deeper than StoredFields and puts the record's version first. The flags
    // aren't masked here, so they are compared whole.
    auto record = [](Object& object, const char* field) {
        const TypeTree tree = ObjectTransferTest::GenerateObjectTree(object);
        std::vector<std::string> children;
        for (TypeTree::const_iterator child = tree.m_Children.begin(); child != tree.m_Children.end(); ++child)
            if (std::string(child->m_Name.c_str()) == field)
            {
                children.push_back("version " + std::to_string(child->m_Version));
                for (TypeTree::const_iterator inner = child->m_Children.begin(); inner != child->m_Children.end(); ++inner)
                    children.push_back(std::string(inner->m_Name.c_str()) + " " + inner->m_Type.c_str() + " " + std::to_string(inner->m_MetaFlag));
            }
        return children;
    };
    EXPECT_EQ(record(*hinge, "m_Spring"), (std::vector<std::string> { "version 1", "spring float 2048", "damper float 2048", "targetPosition float 2048" }));
    EXPECT_EQ(record(*hinge, "m_Motor"), (std::vector<std::string> { "version 1", "targetVelocity float 2048", "force float 0", "freeSpin int 256" }));
    // The stored order differs from the order of declaration: both angles come before both
    // bounces. The two hardness values must not appear.
    EXPECT_EQ(record(*hinge, "m_Limits"),
        (std::vector<std::string> { "version 1", "min float 2048", "max float 2048", "minBounce float 2048", "maxBounce float 2048" }));
    EXPECT_EQ(record(*configurable, "m_LinearLimit"),
        (std::vector<std::string> { "version 1", "limit float 2048", "bounciness float 2048", "spring float 2048", "damper float 2048" }));
    // Version 2 has to stay above the 1 in StoredDriveVersion1, or old position drives would no
    // longer be converted on loading.
    EXPECT_EQ(record(*configurable, "m_XDrive"),
        (std::vector<std::string> { "version 2", "mode int 2048", "positionSpring float 2048", "positionDamper float 2048", "maximumForce float 2048" }));
}

// The layout is written out by hand, so a change in the order, size or padding of the fields shows
// up even if reading and writing change together. In all it is 16 bytes of references, 12 of
// anchor, 4 for the flag and 36 for nine floats, 68 bytes.
TEST_F(JointTest, ASpringJointReadsFromHandBuiltBytes)
{
    // The component's game object (file and path ID), the connected body (file and path ID), the
    // anchor, the auto-configure byte padded to 4, the connected anchor, then the spring's own
    // four floats and the break limits.
    std::vector<uint8_t> bytes;
    // Four zero integers make both references null, so no other object is needed for the read.
    for (int i = 0; i < 4; ++i)
        ObjectTransferTest::AppendInt(bytes, 0);
    for (float value : { 0.0f, 1.0f, 0.0f })
        ObjectTransferTest::AppendFloat(bytes, value);
    // The first byte is the flag, the other three are padding. False is the opposite of what Reset
    // sets.
    bytes.insert(bytes.end(), { 0, 0, 0, 0 });
    // Nine different values, so two fields read in swapped order can't go unnoticed.
    for (float value : { 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 0.25f, 0.75f, 100.0f, 50.0f })
        ObjectTransferTest::AppendFloat(bytes, value);
    SpringJoint* spring = Make<SpringJoint>(kSpringJointClassID);
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*spring, bytes));
    EXPECT_EQ(spring->GetAnchor(), Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(spring->GetAutoConfigureConnectedAnchor());
    EXPECT_EQ(spring->GetConnectedAnchor(), Vector3f(2.0f, 3.0f, 4.0f));
    EXPECT_EQ(spring->GetSpring(), 5.0f);
    EXPECT_EQ(spring->GetDamper(), 6.0f);
    EXPECT_EQ(spring->GetMinDistance(), 0.25f);
    EXPECT_EQ(spring->GetMaxDistance(), 0.75f);
    EXPECT_EQ(spring->GetBreakForce(), 100.0f);
    EXPECT_EQ(spring->GetBreakTorque(), 50.0f);
    // The axis is missing from the spring joint's stored form, so reading leaves the value that
    // the joint already had.
    EXPECT_EQ(spring->GetAxis(), Vector3f(1.0f, 0.0f, 0.0f)) << "not stored";
    // Writing must give back the same 68 bytes, including the zeros of the padding.
    EXPECT_EQ(ObjectTransferTest::WriteObject<false>(*spring), bytes);
}
