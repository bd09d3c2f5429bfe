// Tests of Rigidbody2D: the mass policy, kept ranges, sleep modes, kinematic switches, forces,
// angular units, the body following its Transform (and not the manager's own writes), root
// motion, the body and interpolation entry across deactivation, the choice of body for colliders,
// and the stored form through every transfer function and the data-file builder.
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Physics2D/Physics2DTestFixture.h"

namespace
{
const float kPi2D = 3.14159265f;

class Rigidbody2DTest : public Physics2DFixture
{
protected:
    // Compares exactly, as a transfer has to hand back the same bits. The text in what tells which
    // transfer function failed.
    static void ExpectSameStoredFields(const Rigidbody2D& read, const Rigidbody2D& written, const std::string& what)
    {
        EXPECT_EQ(read.GetMass(), written.GetMass()) << what;
        EXPECT_EQ(read.GetDrag(), written.GetDrag()) << what;
        EXPECT_EQ(read.GetAngularDrag(), written.GetAngularDrag()) << what;
        EXPECT_EQ(read.GetGravityScale(), written.GetGravityScale()) << what;
        EXPECT_EQ(read.GetFixedAngle(), written.GetFixedAngle()) << what;
        EXPECT_EQ(read.GetIsKinematic(), written.GetIsKinematic()) << what;
        EXPECT_EQ(read.GetInterpolation(), written.GetInterpolation()) << what;
        EXPECT_EQ(read.GetSleepMode(), written.GetSleepMode()) << what;
        EXPECT_EQ(read.GetCollisionDetectionMode(), written.GetCollisionDetectionMode()) << what;
    }
};
}

// Each row weighs a body with a different fixture and expects a mass of 5 every time; only centre
// and inertia may follow the shape.
TEST_F(Rigidbody2DTest, TheStoredMassIsTheBodysMassWhateverTheFixturesDensitiesAre)
{
    // The disc's area, pi times 0.5 squared, at density 1: about 0.785.
    const float circleMass = kPi2D * 0.25f;
    const struct
    {
        const char* name;
        bool circle;
        b2Vec2 centre;
        // b2Body::GetInertia measures about the body's origin, not the centre of mass. The last
        // row therefore adds mass times distance squared: 5 * (0.125 + 1) = 5.625.
        float inertia;
    } rows[] = {
        // Ten times the mass: there is no shape to take it from.
        { "no fixture", false, b2Vec2(0.0f, 0.0f), 50.0f },
        // The disc's m r² / 2, scaled from its own mass to 5.
        { "a circle on the origin", true, b2Vec2(0.0f, 0.0f), 5.0f * 0.125f },
        { "a circle one unit off", true, b2Vec2(1.0f, 0.0f), 5.0f * (0.125f + 1.0f) },
    };
    for (const auto& row : rows)
    {
        Rigidbody2D* body = MakeBody(row.name, Vector3f(0.0f, 0.0f, 0.0f));
        if (row.circle)
        {
            AddCircleFixture(*body->GetBody(), 0.5f, 1.0f, row.centre);
            // Lets Box2D weigh the disc first, so the check after SetMass proves that 5 replaced a
            // different mass and was not there already.
            body->GetBody()->ResetMassData();
            EXPECT_NEAR(body->GetBody()->GetMass(), circleMass, 1e-5f) << row.name;
        }
        body->SetMass(5.0f);
        EXPECT_FLOAT_EQ(body->GetBody()->GetMass(), 5.0f) << row.name;
        EXPECT_NEAR(body->GetBody()->GetInertia(), row.inertia, 1e-4f) << row.name;
        EXPECT_EQ(body->GetBody()->GetLocalCenter(), row.centre) << row.name;
    }
}

// First checks what each setter stores, then what reached Box2D, then that the same clamps hold
// while there is no body.
TEST_F(Rigidbody2DTest, SettersKeepTheirRangesAndReachTheBody)
{
    Rigidbody2D* body = MakeBody("body", Vector3f(0.0f, 0.0f, 0.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        void (Rigidbody2D::*set)(float);
        float (Rigidbody2D::*get)() const;
        float given, stored;
    } rows[] = {
        { "mass 0", &Rigidbody2D::SetMass, &Rigidbody2D::GetMass, 0.0f, 0.0001f },
        { "mass too large", &Rigidbody2D::SetMass, &Rigidbody2D::GetMass, 2000000.0f, 1000000.0f },
        { "mass not a number", &Rigidbody2D::SetMass, &Rigidbody2D::GetMass, nan, 1.0f },
        { "drag -1", &Rigidbody2D::SetDrag, &Rigidbody2D::GetDrag, -1.0f, 0.0f },
        { "drag 3", &Rigidbody2D::SetDrag, &Rigidbody2D::GetDrag, 3.0f, 3.0f },
        { "angular drag not a number", &Rigidbody2D::SetAngularDrag, &Rigidbody2D::GetAngularDrag, nan, 0.05f },
        { "angular drag too large", &Rigidbody2D::SetAngularDrag, &Rigidbody2D::GetAngularDrag, 1e9f, 1000000.0f },
        { "gravity scale too small", &Rigidbody2D::SetGravityScale, &Rigidbody2D::GetGravityScale, -2000000.0f, -1000000.0f },
        { "gravity scale -2", &Rigidbody2D::SetGravityScale, &Rigidbody2D::GetGravityScale, -2.0f, -2.0f },
    };
    // Every row acts on the same body, so the later checks see the last value given to each
    // setting.
    for (const auto& row : rows)
    {
        (body->*row.set)(row.given);
        EXPECT_EQ((body->*row.get)(), row.stored) << row.name;
    }
    // The last rows left a mass of 1 (from the NaN), a drag of 3, an angular drag at the ceiling
    // and a gravity scale of -2.
    const b2Body& applied = *body->GetBody();
    EXPECT_FLOAT_EQ(applied.GetMass(), 1.0f);
    EXPECT_FLOAT_EQ(applied.GetLinearDamping(), 3.0f);
    EXPECT_FLOAT_EQ(applied.GetAngularDamping(), 1000000.0f);
    EXPECT_FLOAT_EQ(applied.GetGravityScale(), -2.0f);

    // Without a body the values are kept for the body to come.
    TransformOf(*body).GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    ASSERT_EQ(body->GetBody(), nullptr);
    // CalculateColliderBodyMass returns early here, yet the clamp has already run, so 0 is stored
    // as 0.0001 and waits for Create.
    body->SetMass(0.0f);
    body->SetDrag(7.0f);
    EXPECT_EQ(body->GetMass(), 0.0001f);
    TransformOf(*body).GetGameObjectPtr()->Activate();
    ASSERT_NE(body->GetBody(), nullptr);
    // Shows both routes from field to new body: the mass through the weighing at the end of
    // Create, the drag through the body definition.
    EXPECT_FLOAT_EQ(body->GetBody()->GetMass(), 0.0001f);
    EXPECT_FLOAT_EQ(body->GetBody()->GetLinearDamping(), 7.0f);
}

TEST_F(Rigidbody2DTest, SleepModesStartAsleepKeepSleepingWhenAllowedAndNeverSleepWhenNot)
{
    // Start-asleep has an effect only in Create, so the mode has to be stored before the body is
    // made; setting it on a living body would leave it awake.
    Rigidbody2D* body = MakeLoadedBody("asleep", Vector3f(0.0f, 0.0f, 0.0f), [](Rigidbody2D& stored) { stored.SetSleepMode(kStartAsleep2D); });
    ASSERT_NE(body->GetBody(), nullptr);
    EXPECT_TRUE(body->IsSleeping()) << "made asleep";
    body->SetSleepMode(kStartAwake2D);
    EXPECT_TRUE(body->IsSleeping()) << "allowing sleep wakes nobody";
    // SetSleepingAllowed(false) wakes the body, which none of the other modes does.
    body->SetSleepMode(kNeverSleep2D);
    EXPECT_FALSE(body->IsSleeping());

    // A still body that may sleep does so after half a second; one that may not stays awake.
    Rigidbody2D* sleepy = MakeBody("sleepy", Vector3f(5.0f, 0.0f, 0.0f));
    // Without this both would fall and stay too fast for Box2D to put to sleep. A scale of 0 does
    // not itself wake a body.
    for (Rigidbody2D* still : { body, sleepy })
        still->SetGravityScale(0.0f);
    Step(60);
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_TRUE(sleepy->IsSleeping());
}

// Starts from a body that both moves and turns, so each of the two velocities has something to
// lose in the switch.
TEST_F(Rigidbody2DTest, MakingAMovingBodyKinematicStopsItAtOnceAndKeepsItAwake)
{
    Rigidbody2D* body = MakeBody("body", Vector3f(1.0f, 2.0f, 0.0f));
    body->SetVelocity(Vector2f(3.0f, 0.0f));
    body->SetAngularVelocity(45.0f);
    body->SetIsKinematic(true);
    EXPECT_EQ(body->GetBody()->GetType(), b2_kinematicBody);
    EXPECT_EQ(body->GetVelocity(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(body->GetAngularVelocity(), 0.0f);
    EXPECT_FALSE(body->IsSleeping());
    // Neither gravity nor a leftover velocity may move a kinematic body, so the Transform is
    // compared exactly.
    Step(3);
    EXPECT_EQ(TransformOf(*body).GetPosition(), Vector3f(1.0f, 2.0f, 0.0f));

    // Dynamic again, with the stored mass rather than Box2D's own.
    body->SetMass(4.0f);
    // The mass of 4 was stored while the body was kinematic and could not take it. The switch back
    // applies it, with ten times as much inertia since there is no fixture.
    body->SetIsKinematic(false);
    EXPECT_FLOAT_EQ(body->GetBody()->GetMass(), 4.0f);
    EXPECT_FLOAT_EQ(body->GetBody()->GetInertia(), 40.0f);
}

// Goes through Box2D's own accessor on one side each time, so a wrong factor in both directions
// cannot cancel out: pi radians read as 180 degrees, and 90 degrees are written as pi / 2.
TEST_F(Rigidbody2DTest, AngularVelocityReadsAndWritesInDegreesPerSecond)
{
    Rigidbody2D* body = MakeBody("body", Vector3f(0.0f, 0.0f, 0.0f));
    body->GetBody()->SetAngularVelocity(kPi2D);
    EXPECT_NEAR(body->GetAngularVelocity(), 180.0f, 1e-4f);
    body->SetAngularVelocity(90.0f);
    EXPECT_NEAR(body->GetBody()->GetAngularVelocity(), kPi2D / 2.0f, 1e-6f);
}

TEST_F(Rigidbody2DTest, ForcesPushAndWakeDynamicBodiesOnlyAndSleepClearsThem)
{
    const struct
    {
        const char* name;
        bool kinematic;
        bool moves;
    } rows[] = { { "dynamic", false, true }, { "kinematic", true, false } };
    for (const auto& row : rows)
    {
        Rigidbody2D* body = MakeBody(row.name, Vector3f(0.0f, 0.0f, 0.0f));
        // With gravity off, the pushed force is the only thing that can change the velocity.
        body->SetGravityScale(0.0f);
        body->SetIsKinematic(row.kinematic);
        // Must come after SetIsKinematic, which wakes the body.
        body->SetSleeping(true);
        body->AddForce(Vector2f(10.0f, 0.0f));
        // The force wakes the dynamic body and is ignored by the kinematic one, which sleeps on.
        EXPECT_EQ(body->IsSleeping(), !row.moves) << row.name;
        Step();
        // A mass of 1 and no linear drag make the velocity after one step simply the force times
        // the step.
        EXPECT_NEAR(body->GetVelocity().x, row.moves ? 10.0f * kFixedStep : 0.0f, 1e-6f) << row.name;
        EXPECT_EQ(body->GetBody()->GetPosition().x != 0.0f, row.moves) << row.name;
    }

    // A force off the centre turns the body; sleeping drops what was gathered for the step.
    Rigidbody2D* turned = MakeBody("turned", Vector3f(0.0f, 0.0f, 0.0f));
    turned->SetGravityScale(0.0f);
    // The lever of 2 along x and the force of 1 along y give the torque of 2 used in the expected
    // value below.
    turned->AddForceAtPosition(Vector2f(0.0f, 1.0f), Vector2f(2.0f, 0.0f));
    EXPECT_FLOAT_EQ(turned->GetBody()->GetPosition().x, 0.0f);
    Rigidbody2D* dropped = MakeBody("dropped", Vector3f(0.0f, 0.0f, 0.0f));
    dropped->SetGravityScale(0.0f);
    // The torque is gathered, cleared by the sleep and not brought back by the waking, so the step
    // finds nothing to apply.
    dropped->AddTorque(5.0f);
    dropped->SetSleeping(true);
    dropped->SetSleeping(false);
    Step();
    // Torque 2 on an inertia of 10 for one step, then the default angular drag of 0.05.
    EXPECT_NEAR(turned->GetBody()->GetAngularVelocity(), 2.0f / 10.0f * kFixedStep / (1.0f + kFixedStep * 0.05f), 1e-7f);
    EXPECT_EQ(dropped->GetBody()->GetAngularVelocity(), 0.0f);
}

// Shows a move from outside overriding the body: asleep at the origin, it has to end up awake at
// the Transform's pose.
TEST_F(Rigidbody2DTest, AScriptMovingTheTransformTeleportsAndWakesTheBody)
{
    Rigidbody2D* body = MakeBody("body", Vector3f(0.0f, 0.0f, 0.0f));
    body->SetSleeping(true);
    Transform& transform = TransformOf(*body);
    // The z of 4 has no counterpart in the body. The rotation that follows sends a change of its
    // own, and the position read again then must still be (2, 3).
    transform.SetPosition(Vector3f(2.0f, 3.0f, 4.0f));
    transform.SetRotation(EulerToQuaternion(Vector3f(0.0f, 0.0f, 0.5f)));
    EXPECT_EQ(body->GetBody()->GetPosition(), b2Vec2(2.0f, 3.0f));
    EXPECT_NEAR(body->GetBody()->GetAngle(), 0.5f, 1e-6f);
    EXPECT_FALSE(body->IsSleeping());
}

TEST_F(Rigidbody2DTest, TheManagersOwnWriteBackDoesNotTeleportAChildBody)
{
    // The parent falls; writing it moves the child's Transform, which must not drag the child's
    // body along.
    Rigidbody2D* parent = MakeBody("parent", Vector3f(0.0f, 10.0f, 0.0f));
    // A child Transform moves with its parent, so the parent's write-back changes the child's
    // world pose as well.
    Rigidbody2D* child = MakeBody("child", Vector3f(1.0f, 10.0f, 0.0f), &TransformOf(*parent));
    // Takes away the child's own reason to move; any difference after the step would come from the
    // parent.
    child->SetGravityScale(0.0f);
    child->SetSleepMode(kNeverSleep2D);
    // Gives the parent an interpolation entry, whose skip flag would be set to 1 if its own
    // write-back were taken for a teleport.
    parent->SetInterpolation(kInterpolate2D);
    Step();
    EXPECT_EQ(child->GetBody()->GetPosition(), b2Vec2(1.0f, 10.0f));
    // Makes sure that the parent really fell; otherwise the child staying in place would prove
    // nothing.
    EXPECT_LT(parent->GetBody()->GetPosition().y, 10.0f);
    EXPECT_EQ(parent->GetInterpolationInfo()->skip, 0) << "not treated as a teleport";
}

// Sends the message instead of calling the method, so the handler registered in InitializeClass is
// tested along with it.
TEST_F(Rigidbody2DTest, RootMotionMovesAKinematicBodyOnceAndTurnsItToTheTarget)
{
    Rigidbody2D* body = MakeBody("body", Vector3f(1.0f, 1.0f, 0.0f));
    body->SetIsKinematic(true);
    body->SetSleeping(true);
    RootMotionData motion;
    // The z of 5 must vanish: from (1, 1) the body may only reach (2, 3).
    motion.deltaPosition = Vector3f(1.0f, 2.0f, 5.0f);
    motion.targetRotation = EulerToQuaternion(Vector3f(0.0f, 0.0f, 30.0f * 0.017453292f));
    MessageData data = MessageData::Pointer(kMessageParamRootMotion, &motion);
    body->GetGameObjectPtr()->SendMessageAny(kAnimatorMoveBuiltin, data);
    EXPECT_TRUE(motion.didApply);
    EXPECT_EQ(body->GetBody()->GetPosition(), b2Vec2(2.0f, 3.0f));
    EXPECT_NEAR(body->GetBody()->GetAngle(), 30.0f * 0.017453292f, 1e-5f);
    EXPECT_FALSE(body->IsSleeping());

    // Already applied by another component: nothing more.
    body->GetGameObjectPtr()->SendMessageAny(kAnimatorMoveBuiltin, data);
    // The data still carries didApply from the first message. A second application would have led
    // to (3, 5).
    EXPECT_EQ(body->GetBody()->GetPosition(), b2Vec2(2.0f, 3.0f));
}

TEST_F(Rigidbody2DTest, RootMotionOnADynamicBodySetsTheAnimatedVelocityAndTakesGravityBack)
{
    // A body falling at 4 units per second, animated by (0.1, 0.04) over a frame of 0.02 s:
    // (5, 2) per second. The vertical share is blended in the Transform's own frame.
    Rigidbody2D* body = MakeBody("body", Vector3f(0.0f, 0.0f, 0.0f));
    RootMotionData motion;
    motion.deltaPosition = Vector3f(0.1f, 0.04f, 0.0f);
    motion.targetRotation = EulerToQuaternion(Vector3f(0.0f, 0.0f, 0.25f));
    // Fixes the frame rate on which the expected velocities rest: 0.1 * 50 = 5 and 0.04 * 50 = 2.
    ASSERT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 50.0f);
    const struct
    {
        const char* name;
        float transformAngle;
        float gravityWeight;
        // With half gravity the upright row mixes 2 * 0.5 + -4 * 0.5 = -1 for y. In the turned row
        // the world fall has no local y part, so only half of the animated -5 remains there, and
        // turning (2, -2.5) back by a quarter gives (2.5, 2).
        Vector2f velocity;
    } rows[] = {
        { "animation carries the vertical motion", 0.0f, 0.0f, Vector2f(5.0f, 2.0f) },
        { "half gravity", 0.0f, 0.5f, Vector2f(5.0f, -1.0f) },
        // Locally the fall is sideways and the animation (2, -5): (2, -2.5), turned back.
        { "half gravity, turned a quarter", kPi2D / 2.0f, 0.5f, Vector2f(2.5f, 2.0f) },
    };
    for (const auto& row : rows)
    {
        // Each row sets the Transform's angle afresh, because the row before left the body turned
        // to the target angle of 0.25.
        TransformOf(*body).SetRotation(EulerToQuaternion(Vector3f(0.0f, 0.0f, row.transformAngle)));
        body->SetVelocity(Vector2f(0.0f, -4.0f));
        motion.gravityWeight = row.gravityWeight;
        // Without this reset the second row would return at once and check the untouched fall of
        // -4.
        motion.didApply = false;
        body->ApplyRootMotionBuiltin(motion);
        EXPECT_TRUE(motion.didApply) << row.name;
        EXPECT_NEAR(body->GetVelocity().x, row.velocity.x, 1e-5f) << row.name;
        EXPECT_NEAR(body->GetVelocity().y, row.velocity.y, 1e-5f) << row.name;
        // The target angle wins over the Transform's, even in the row turned by a quarter.
        EXPECT_NEAR(body->GetBody()->GetAngle(), 0.25f, 1e-6f) << row.name;
        // The force taken back leaves the gravity weight's share of gravity for the step.
        Step();
        // At a weight of 0 the whole pull is taken back and y stays at 2; at 0.5 half of it, 4.905
        // per second, still acts during the step.
        EXPECT_NEAR(body->GetVelocity().y, row.velocity.y - 9.81f * row.gravityWeight * kFixedStep, 1e-4f) << row.name;
    }
}

TEST_F(Rigidbody2DTest, DeactivationDestroysTheBodyAndActivationMakesItAgainWhereTheTransformIs)
{
    Rigidbody2D* body = MakeBody("body", Vector3f(1.0f, 1.0f, 0.0f));
    body->SetInterpolation(kExtrapolate2D);
    body->SetIsKinematic(true);
    ASSERT_NE(body->GetInterpolationInfo(), nullptr);
    EXPECT_EQ(Manager().GetInterpolatedBodies().size(), 1u);
    // Compared as a difference, so the test does not depend on what else lives in the world.
    const int bodies = GetPhysics2DWorld()->GetBodyCount();

    Korva::GameObject& gameObject = *body->GetGameObjectPtr();
    gameObject.Deactivate(kNormalDeactivate);
    EXPECT_EQ(body->GetBody(), nullptr);
    EXPECT_EQ(body->GetInterpolationInfo(), nullptr);
    EXPECT_TRUE(Manager().GetInterpolatedBodies().empty());
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), bodies - 1);

    // There is no body to receive this change message, so the new place can only come from Create
    // reading the Transform.
    TransformOf(*body).SetPosition(Vector3f(-3.0f, 4.0f, 0.0f));
    gameObject.Activate();
    ASSERT_NE(body->GetBody(), nullptr);
    EXPECT_EQ(body->GetBody()->GetPosition(), b2Vec2(-3.0f, 4.0f));
    // The type was set on the destroyed body; it returns because m_IsKinematic outlived it.
    EXPECT_EQ(body->GetBody()->GetType(), b2_kinematicBody);
    ASSERT_NE(body->GetInterpolationInfo(), nullptr);
    // A new entry has no earlier pose to blend from and so starts with skip set.
    EXPECT_EQ(body->GetInterpolationInfo()->skip, 1);
    EXPECT_EQ(reinterpret_cast<Rigidbody2D*>(body->GetBody()->GetUserData().pointer), body);

    // Removes the entry while the body lives on, the other way to lose it besides deactivation.
    body->SetInterpolation(kNoInterpolation2D);
    EXPECT_EQ(body->GetInterpolationInfo(), nullptr);
    EXPECT_TRUE(Manager().GetInterpolatedBodies().empty());
}

// Builds the chain root, middle, inner, leaf, with bodies on root and inner only, and one loose
// object beside it.
TEST_F(Rigidbody2DTest, AColliderJoinsItsOwnOrTheNearestActiveAncestorsRigidBody)
{
    Rigidbody2D* root = MakeBody("root", Vector3f(0.0f, 0.0f, 0.0f));
    Transform* middle = MakeTransform("middle", Vector3f(0.0f, 0.0f, 0.0f), &TransformOf(*root));
    Rigidbody2D* inner = MakeBody("inner", Vector3f(0.0f, 0.0f, 0.0f), middle);
    Transform* leaf = MakeTransform("leaf", Vector3f(0.0f, 0.0f, 0.0f), &TransformOf(*inner));
    Transform* loose = MakeTransform("loose", Vector3f(0.0f, 0.0f, 0.0f));

    EXPECT_EQ(Rigidbody2D::FindRigidbody(leaf->GetGameObjectPtr(), nullptr), inner);
    EXPECT_EQ(Rigidbody2D::FindRigidbody(inner->GetGameObjectPtr(), nullptr), inner);
    // The search steps past inner and then through middle, which has no body, before it reaches
    // root.
    EXPECT_EQ(Rigidbody2D::FindRigidbody(leaf->GetGameObjectPtr(), inner), root) << "the excluded body is passed over";
    EXPECT_EQ(Rigidbody2D::FindRigidbody(middle->GetGameObjectPtr(), nullptr), root);
    // No ancestor and no body of its own: the search ends with null.
    EXPECT_EQ(Rigidbody2D::FindRigidbody(loose->GetGameObjectPtr(), nullptr), nullptr);
}

TEST_F(Rigidbody2DTest, TheStoredFormRoundTripsThroughEveryTransferFunction)
{
    Rigidbody2D* written = Make<Rigidbody2D>(kRigidbody2DClassID);
    // Begins from the defaults, after which every setting gets a value that differs from its
    // default, so a field left out of the transfer cannot go unnoticed.
    written->Reset();
    written->SetMass(2.5f);
    written->SetDrag(0.75f);
    written->SetAngularDrag(1.25f);
    written->SetGravityScale(-3.0f);
    written->SetFixedAngle(true);
    written->SetIsKinematic(true);
    written->SetInterpolation(kExtrapolate2D);
    written->SetSleepMode(kStartAsleep2D);
    written->SetCollisionDetectionMode(kContinuousCollision2D);

    // The component's reference, four floats, five byte fields padded to 4.
    const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*written);
    // The 8 bytes of the reference, 4 floats of 4 bytes, and 5 single bytes filled up to 8 make
    // 32.
    ASSERT_EQ(bytes.size(), 8u + 16u + 8u);
    // In stored order: fixed angle, kinematic, extrapolate (2), start asleep (2), continuous (1),
    // then three bytes of padding. They begin at offset 24, after the reference and the floats.
    const uint8_t byteFields[] = { 1, 1, 2, 2, 1, 0, 0, 0 };
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.end()), std::vector<uint8_t>(byteFields, byteFields + 8));

    RoundTripThroughEveryTransferFunction(*written, [&](Rigidbody2D& read, const std::string& what)
    {
        ExpectSameStoredFields(read, *written, what);
        EXPECT_EQ(read.GetBody(), nullptr) << what << ": no game object, no body";
    });
}

TEST_F(Rigidbody2DTest, StoredValuesOutOfRangeAreCorrectedByTheConsistencyCheck)
{
    // Runs in both byte orders, since the floats have to be swapped in one of them while the
    // single bytes are the same in both.
    for (bool bigEndian : { false, true })
    {
        // Hand-built: an empty reference, mass 0, drag -1, angular drag 2, gravity scale 5e6,
        // fixed angle, kinematic, interpolation 3, sleep mode 3, collision detection 2, padding.
        std::vector<uint8_t> bytes;
        ObjectTransferTest::AppendInt(bytes, 0, bigEndian);
        ObjectTransferTest::AppendInt(bytes, 0, bigEndian);
        for (float value : { 0.0f, -1.0f, 2.0f, 5000000.0f })
            ObjectTransferTest::AppendFloat(bytes, value, bigEndian);
        for (uint8_t value : { 1, 1, 3, 3, 2, 0, 0, 0 })
            bytes.push_back(value);

        Rigidbody2D* read = Make<Rigidbody2D>(kRigidbody2DClassID);
        ASSERT_TRUE(bigEndian ? ObjectTransferTest::ReadObject<true>(*read, bytes) : ObjectTransferTest::ReadObject<false>(*read, bytes));
        // Reading alone corrects nothing: the unknown mode 3 is still there until the check runs.
        EXPECT_EQ(read->GetInterpolation(), 3);
        read->CheckConsistency();
        EXPECT_EQ(read->GetMass(), 0.0001f);
        EXPECT_EQ(read->GetDrag(), 0.0f);
        // A value within its range passes through unchanged, next to neighbours that were moved to
        // a bound.
        EXPECT_EQ(read->GetAngularDrag(), 2.0f);
        EXPECT_EQ(read->GetGravityScale(), 1000000.0f);
        EXPECT_TRUE(read->GetFixedAngle());
        EXPECT_TRUE(read->GetIsKinematic());
        // Unknown modes go back to the default and not to the last valid one, which would have
        // been 2 here and 1 for the collision detection.
        EXPECT_EQ(read->GetInterpolation(), kNoInterpolation2D);
        EXPECT_EQ(read->GetSleepMode(), kStartAwake2D);
        EXPECT_EQ(read->GetCollisionDetectionMode(), kDiscreteCollision2D);
    }
}
