// Tests of Rigidbody: the actor's state across deactivation, the mass distribution and its
// end, constraints and waking, the stored layouts, following the Transform, the actor group from
// the game object's messages, and bodies made without a manager or without physics at all.
#include "Runtime/Dynamics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

namespace
{
// Rigidbody's fields as version 1 stored them: one switch for all rotations.
struct StoredRigidbodyVersion1
{
    // Checked after the load, to show that the fields around the changed one are still read.
    float mass = 2.0f;
    float drag = 0.5f;
    float angularDrag = 0.1f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = true;

    // The names match those Rigidbody reads, and the interpolation and collision detection fields
    // are left out. The bytes and the type tree are both made by this one function, so they agree
    // in order and layout.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(drag, "m_Drag");
        transfer.Transfer(angularDrag, "m_AngularDrag");
        transfer.Transfer(useGravity, "m_UseGravity");
        transfer.Transfer(isKinematic, "m_IsKinematic");
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
    }
};

class RigidbodyTest : public PhysicsFixture
{
protected:
    // Loads a body from the data of another struct. The struct is written to bytes, a type tree is
    // built from its fields, and the body then reads the bytes with that tree. The version set in
    // the struct's Transfer travels in the tree and picks the branch for old data in
    // Rigidbody::Transfer.
    template<class T>
    bool ReadStored(Rigidbody& body, T& stored)
    {
        dynamic_array<uint8_t> bytes = SerializeTest::WriteToBytes<false>(stored);
        TypeTree tree;
        // The proxy describes fields by their place inside the object, so it is given the start
        // and size of the very struct that is then transferred.
        ProxyTransfer proxy(tree, 0, &stored, (int)sizeof(stored));
        proxy.BeginTransfer("Base", "Rigidbody", reinterpret_cast<char*>(&stored), kNoTransferFlags);
        stored.Transfer(proxy);
        proxy.EndTransfer();
        return ObjectTransferTest::ReadWithTree(body, tree, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
};
}

TEST_F(RigidbodyTest, DeactivatingAndReactivatingAMovingBodyKeepsItsVelocity)
{
    Rigidbody* body = MakeBody("mover", Vector3f(0.0f, 10.0f, 0.0f));
    body->SetVelocity(Vector3f(3.0f, 1.0f, -2.0f));
    body->SetAngularVelocity(Vector3f(0.0f, 2.0f, 0.0f));
    Korva::GameObject& gameObject = *body->GetGameObjectPtr();
    gameObject.SetSelfActive(false);
    ASSERT_NE(body->GetActor(), nullptr);
    // An inactive body still has an actor, but in the inactive scene, where it holds the state
    // until the body is active again.
    EXPECT_EQ(&body->GetActor()->getScene(), GetInactiveDynamicsScene());
    // The game object has no parent, so its body belongs to the list of depth 0, which must now be
    // empty.
    EXPECT_FALSE(m_Physics->GetSortedBodies(0).begin() != m_Physics->GetSortedBodies(0).end()) << "out of the depth lists";
    gameObject.SetSelfActive(true);
    ASSERT_NE(body->GetActor(), nullptr);
    EXPECT_EQ(&body->GetActor()->getScene(), GetDynamicsScene());
    // No step has run since the velocity was set, so gravity has not touched it and the values can
    // be compared exactly.
    EXPECT_EQ(body->GetVelocity(), Vector3f(3.0f, 1.0f, -2.0f));
    EXPECT_EQ(body->GetAngularVelocity(), Vector3f(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(m_Physics->GetSortedBodies(0).begin()->GetData(), body);
}

TEST_F(RigidbodyTest, AnInertiaTensorWithAZeroComponentIsRefusedButEndsTheAutomaticDistribution)
{
    Rigidbody* body = MakeBody("body", Vector3f(0.0f, 0.0f, 0.0f));
    // Kept so that the refused call can be shown to leave the actor's tensor as it was.
    const Vector3f before = body->GetInertiaTensor();
    TestLogCapture log;
    body->SetInertiaTensor(Vector3f(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(log.Count("Inertia tensor must be larger then zero in all coordinates."), 1);
    // The flag is cleared although the tensor was refused: the call alone ends the automatic
    // distribution.
    EXPECT_FALSE(body->GetAutomaticMassDistribution());
    EXPECT_EQ(body->GetInertiaTensor(), before);
    body->SetInertiaTensor(Vector3f(2.0f, 3.0f, 4.0f));
    EXPECT_EQ(body->GetInertiaTensor(), Vector3f(2.0f, 3.0f, 4.0f));
}

TEST_F(RigidbodyTest, ACentreOfMassOnceSetSurvivesMassChanges)
{
    Rigidbody* body = MakeBody("body", Vector3f(0.0f, 0.0f, 0.0f));
    AddBox(*body->GetActor(), Vector3f(0.5f, 0.5f, 0.5f));
    body->SetCenterOfMass(Vector3f(0.0f, -0.25f, 0.0f));
    // The box is centred on the body, so working the centre out again from the shapes would put it
    // back at 0. The -0.25 can only be the value set by hand.
    body->SetMass(5.0f);
    EXPECT_EQ(body->GetCenterOfMass(), Vector3f(0.0f, -0.25f, 0.0f));
    EXPECT_FLOAT_EQ(body->GetMass(), 5.0f);
}

TEST_F(RigidbodyTest, TheAutomaticDistributionUsesTheSolidShapesOrAUnitInertiaWithoutThem)
{
    Rigidbody* body = MakeBody("body", Vector3f(0.0f, 0.0f, 0.0f));
    // A trigger 2 to the side: if it counted as mass, the centre would move to x = 2. It must be
    // ignored, which leaves the body with no solid shape and an inertia of 1 on each axis.
    NxShape* trigger = AddBox(*body->GetActor(), Vector3f(1.0f, 1.0f, 1.0f));
    trigger->setFlag(NX_TRIGGER_ENABLE, true);
    trigger->setLocalPose(NxMat34(Quaternionf::identity, Vector3f(2.0f, 0.0f, 0.0f)));
    body->SetMass(3.0f);
    EXPECT_FLOAT_EQ(body->GetMass(), 3.0f);
    EXPECT_EQ(body->GetCenterOfMass(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(body->GetInertiaTensor(), Vector3f(1.0f, 1.0f, 1.0f));

    NxShape* solid = AddBox(*body->GetActor(), Vector3f(0.5f, 0.5f, 0.5f));
    solid->setLocalPose(NxMat34(Quaternionf::identity, Vector3f(0.0f, 1.0f, 0.0f)));
    // The shape was added directly to the kit's actor, so the mass is set again, to the same
    // value, to have the distribution worked out anew.
    body->SetMass(3.0f);
    EXPECT_NEAR(body->GetCenterOfMass().y, 1.0f, 1e-5f) << "the solid box alone";
    // A solid cube's inertia is mass * side * side / 6, here 3 * 1 / 6 = 0.5. It is taken about
    // the centre of mass, so the box's offset of 1 adds nothing.
    EXPECT_NEAR(body->GetInertiaTensor().x, 3.0f / 6.0f, 1e-4f) << "a unit cube of mass 3";
}

TEST_F(RigidbodyTest, FreezeRotationFalseKeepsThePositionConstraints)
{
    Rigidbody* body = MakeBody("body", Vector3f(0.0f, 0.0f, 0.0f));
    // The bits are 2 + 8 + 1 = 11. Bit 1 is no axis flag and is dropped, which leaves 10.
    body->SetConstraints(kFreezePositionX | kFreezePositionZ | 1);
    EXPECT_EQ(body->GetConstraints(), kFreezePositionX | kFreezePositionZ) << "only the six axis bits";
    body->SetFreezeRotation(true);
    // 10 with the rotation bits 112 makes 122; taking the freeze away below clears only the 112
    // and leads back to 10.
    EXPECT_EQ(body->GetConstraints(), kFreezePositionX | kFreezePositionZ | kFreezeRotation);
    EXPECT_TRUE(body->GetFreezeRotation());
    body->SetFreezeRotation(false);
    EXPECT_EQ(body->GetConstraints(), kFreezePositionX | kFreezePositionZ);
    EXPECT_FALSE(body->GetFreezeRotation());
}

TEST_F(RigidbodyTest, ReleasingAConstraintWakesTheBodyAndAddingOneDoesNot)
{
    Rigidbody* body = MakeBody("body", Vector3f(0.0f, 0.0f, 0.0f));
    // Asleep from the start, so that each check below shows whether the call before it woke the
    // body.
    body->Sleep();
    body->SetConstraints(kFreezePositionY);
    EXPECT_TRUE(body->IsSleeping()) << "added";
    body->SetConstraints(kFreezePositionY | kFreezeRotationX);
    EXPECT_TRUE(body->IsSleeping()) << "added another";
    // The mask goes from 4 + 16 = 20 to 16. One released bit is enough to wake the body, even
    // though another constraint stays.
    body->SetConstraints(kFreezeRotationX);
    EXPECT_FALSE(body->IsSleeping()) << "released";
}

TEST_F(RigidbodyTest, VersionOneFreezeRotationLoadsAsTheThreeRotationConstraints)
{
    const struct
    {
        bool freezeRotation;
        int constraints;
    } rows[] = { { true, kFreezeRotation }, { false, 0 } };
    for (const auto& row : rows)
    {
        Rigidbody* body = Make<Rigidbody>(kRigidbodyClassID);
        body->Reset();
        // Set before the load to show that old data replaces the whole mask: the result is 112 or
        // 0, with no position bit left over.
        body->SetConstraints(kFreezePositionX);
        StoredRigidbodyVersion1 stored;
        stored.freezeRotation = row.freezeRotation;
        ASSERT_TRUE(ReadStored(*body, stored));
        EXPECT_EQ(body->GetConstraints(), row.constraints) << row.freezeRotation;
        EXPECT_FLOAT_EQ(body->GetMass(), 2.0f);
    }
}

TEST_F(RigidbodyTest, TheCurrentLayoutIsPinned)
{
    Rigidbody* body = MakeBody("body", Vector3f(0.0f, 0.0f, 0.0f));
    body->SetMass(2.0f);
    body->SetInterpolation(kExtrapolate);
    body->SetConstraints(kFreezeRotation);
    const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*body);
    // After the component's game object reference (8 bytes): three floats, two bools, the
    // interpolation byte, padding to 4, the constraints and the detection mode.
    ASSERT_EQ(bytes.size(), 8u + 12u + 4u + 4u + 4u);
    // Byte 22: the reference takes 0 to 7, the floats 8 to 19, gravity is 20 and kinematic 21. One
    // byte of padding follows, so the constraints start at 24.
    EXPECT_EQ(bytes[8 + 12 + 2], kExtrapolate);
    int32_t constraints = 0;
    // Copied out of the byte array, because the four bytes cannot simply be read there as an
    // int32_t.
    std::memcpy(&constraints, bytes.data() + 8 + 16, 4);
    EXPECT_EQ(constraints, kFreezeRotation);
    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*body);
    // The version stored with the data lets a later load tell this layout from the one with a
    // single rotation switch. A change of layout needs a new version and a branch for the old one.
    EXPECT_EQ(tree.m_Version, 2);
}

TEST_F(RigidbodyTest, AKinematicBodyFollowsItsTransformByMovesAndIsNotWrittenBack)
{
    Rigidbody* body = MakeBody("kinematic", Vector3f(0.0f, 2.0f, 0.0f));
    body->SetIsKinematic(true);
    Transform& transform = TransformOf(*body);
    transform.SetPosition(Vector3f(1.0f, 2.0f, 0.0f));
    // The change of the Transform marks the body as driven by it, and this mark holds back the
    // write-back in the step below.
    EXPECT_TRUE(body->IsTransformDriven());
    EXPECT_EQ(body->GetPosition(), Vector3f(1.0f, 2.0f, 0.0f));
    // The kit moves the actor elsewhere; the step leaves the Transform where it was put.
    body->GetActor()->moveGlobalPosition(Vector3f(4.0f, 2.0f, 0.0f));
    // The kit carries the actor to x = 4 in this step, while the Transform stays at 1. A
    // write-back would have made the two equal.
    Step();
    EXPECT_EQ(body->GetPosition(), Vector3f(4.0f, 2.0f, 0.0f));
    EXPECT_EQ(transform.GetPosition(), Vector3f(1.0f, 2.0f, 0.0f));
    // A dynamic body is led by the simulation, so the mark must go; if it stayed, the steps would
    // no longer move the Transform.
    body->SetIsKinematic(false);
    EXPECT_FALSE(body->IsTransformDriven());
}

TEST_F(RigidbodyTest, TheActorGroupFollowsTheCollisionMessagesTheGameObjectWants)
{
    // The first row asks for both kinds of message and gets group 2, so stay outranks enter and
    // exit. The last asks for a message that has nothing to do with collisions and gets 0.
    const struct
    {
        const char* name;
        uint32_t messages;
        int group;
    } rows[] = {
        { "OnCollisionStay", Korva::kSupportsCollisionStay | Korva::kSupportsCollisionEnterExit, 2 },
        { "OnCollisionEnter", Korva::kSupportsCollisionEnterExit, 1 },
        { "nothing", Korva::kSupportsTransformChanged, 0 },
    };
    for (const auto& row : rows)
    {
        Rigidbody* body = MakeBody(row.name, Vector3f(0.0f, 0.0f, 0.0f));
        Korva::GameObject& gameObject = *body->GetGameObjectPtr();
        ProbeComponent* script = static_cast<ProbeComponent*>(AddNew(gameObject, ProbeComponent::kTestClassID));
        // The wish comes after the body has its actor, so the group must be changed on the
        // existing actor and not just chosen when it is made.
        WantMessages(gameObject, *script, row.messages);
        EXPECT_EQ(body->GetActor()->getGroup(), row.group) << row.name;
    }
}

TEST_F(RigidbodyTest, ABodyMadeWhereNoManagerIsTakesTheDefaultSolverIterations)
{
    // Differs from the default of 6 on purpose: a body that still took the manager's count would
    // show 20.
    m_Physics->SetSolverIterationCount(20);
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
    Rigidbody* body = MakeBody("scripted", Vector3f(0.0f, 0.0f, 0.0f));
    // The manager is gone only while the body is made, and is put back before the checks, since a
    // failed ASSERT leaves the test at once.
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Physics);
    ASSERT_NE(body->GetActor(), nullptr);
    EXPECT_EQ(body->GetSolverIterationCount(), 6);
}

TEST_F(RigidbodyTest, WithoutPhysicsABodyIsMadeAndAnswersWithoutAnActor)
{
    // Takes the physics SDK away, so that the body made below gets no actor.
    PhysicsManager::CleanupClass();
    ASSERT_EQ(GetDynamicsSDK(), nullptr);
    Rigidbody* body = MakeBody("unsimulated", Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(body->GetActor(), nullptr);
    body->SetMass(4.0f);
    // A velocity lives only in the actor, so this one is lost and reads as zero below. Mass and
    // constraints are stored in the component and keep their values.
    body->SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    body->SetConstraints(kFreezeRotation);
    body->SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(body->GetMass(), 4.0f);
    EXPECT_EQ(body->GetVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(body->GetConstraints(), kFreezeRotation);
    // The manager's own calls must also get through without an SDK, with a body present that has
    // no actor.
    m_Physics->FixedUpdate();
    m_Physics->Update();
    m_Physics->SetGravity(Vector3f(0.0f, -1.0f, 0.0f));
    m_Physics->IgnoreCollision(1, 2, true);
    // Destroyed while the SDK is still gone, so that the body's clean-up is run without an actor
    // as well. Only then is the SDK brought back.
    DestroySingleObject(body->GetGameObjectPtr());
    PhysicsManager::InitializeClass();
    EXPECT_NE(GetDynamicsSDK(), nullptr);
}

TEST_F(RigidbodyTest, NonFiniteAndNonPositiveMassesFromScripts)
{
    Rigidbody* body = MakeBody("body", Vector3f(0.0f, 0.0f, 0.0f));
    body->SetMass(2.0f);
    TestLogCapture log;
    // NaN is refused with a message and the old mass stays, while the zero below is accepted and
    // raised to the smallest mass, 1e-7.
    body->SetMass(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(body->GetMass(), 2.0f);
    EXPECT_EQ(log.Count("Rigidbody mass must be finite."), 1);
    body->SetMass(0.0f);
    EXPECT_FLOAT_EQ(body->GetMass(), 1e-7f);
    // One infinite component is enough to refuse the whole velocity, and the body keeps its zero.
    body->SetVelocity(Vector3f(std::numeric_limits<float>::infinity(), 0.0f, 0.0f));
    EXPECT_EQ(body->GetVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(log.Contains("the velocity must be finite"));
    // A stored mass below the smallest is raised by the consistency check.
    body->SetMass(-1.0f);
    body->CheckConsistency();
    EXPECT_FLOAT_EQ(body->GetMass(), 1e-7f);
}
