// Tests of what acts on a Rigidbody's actor: forces on kinematic and dynamic bodies, direct and
// kinematic moves against the interpolation, explosions and the nearest bounds point, sweeps of
// the body's shapes, and the animator's root motion with its gravity weight.
#include "Runtime/Dynamics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/RaycastHit.h"

namespace
{
const Vector3f kZero(0.0f, 0.0f, 0.0f);

class RigidbodyForcesTest : public PhysicsFixture
{
protected:
    // A body of mass 1 without gravity, with a unit box collider.
    Rigidbody* FloatingBox(const char* name, const Vector3f& position)
    {
        Rigidbody* body = MakeBody(name, position);
        AddCollider<BoxCollider>(TransformOf(*body), kBoxColliderClassID);
        // Without gravity, the velocities the tests read come from the forces under test alone.
        body->SetUseGravity(false);
        return body;
    }

    // A frame a quarter of a fixed step long, with the fixed steps that fall due in it.
    void QuarterStepFrame()
    {
        // Four frames to a fixed step: with a step of 0.02 s that is 200 frames a second, each
        // 0.005 s long.
        m_Time->SetCaptureFramerate((int)std::lround(4.0 / kFixedStep));
        m_Time->Update();
        // A frame this short often has no step due, so the loop may not run at all. Update comes
        // after it, because it blends from the pose the last step left.
        while (m_Time->StepFixedTime())
            m_Physics->FixedUpdate();
        m_Physics->Update();
    }
};
}

TEST_F(RigidbodyForcesTest, ForcesOnAKinematicBodyChangeNothingWhileSettingItsVelocityDoes)
{
    Rigidbody* body = FloatingBox("kinematic", Vector3f(0.0f, 0.0f, 0.0f));
    body->SetIsKinematic(true);
    // Mode 1 is an impulse, so on a dynamic body of mass 1 this call alone would add a velocity of
    // 100.
    body->AddForce(Vector3f(100.0f, 0.0f, 0.0f), 1);
    body->AddRelativeForce(Vector3f(100.0f, 0.0f, 0.0f), 1);
    body->AddTorque(Vector3f(0.0f, 100.0f, 0.0f), 1);
    body->AddRelativeTorque(Vector3f(0.0f, 100.0f, 0.0f), 1);
    body->AddForceAtPosition(Vector3f(100.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), 1);
    // A radius of 0 takes out the falloff: the zero velocity below must come from the kinematic
    // check and not from the distance.
    body->AddExplosionForce(100.0f, Vector3f(-1.0f, 0.0f, 0.0f), 0.0f, 0.0f, 1);
    Step();
    EXPECT_EQ(body->GetPosition(), kZero);
    EXPECT_EQ(body->GetVelocity(), kZero);
    body->SetVelocity(Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(body->GetVelocity(), Vector3f(2.0f, 0.0f, 0.0f));

    // The counterpart to the kinematic body: the same method on a dynamic one does change its
    // velocity. It stands 10 away so that the two boxes cannot touch.
    Rigidbody* dynamic = FloatingBox("dynamic", Vector3f(10.0f, 0.0f, 0.0f));
    dynamic->AddForce(Vector3f(0.0f, 0.0f, 3.0f), 2);
    Step();
    EXPECT_NEAR(dynamic->GetVelocity().z, 3.0f, 1e-4f) << "a velocity change with the mode as given";
}

TEST_F(RigidbodyForcesTest, ARelativeForceFollowsTheBodysRotation)
{
    Rigidbody* body = FloatingBox("turned", Vector3f(0.0f, 0.0f, 0.0f));
    // A quarter turn about y takes the body's x to the world's -z.
    body->SetRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    // Along the body's x, which now points to the world's -z; a force taken in world space would
    // show up in the x velocity instead.
    body->AddRelativeForce(Vector3f(1.0f, 0.0f, 0.0f), 2);
    Step();
    EXPECT_NEAR(body->GetVelocity().z, -1.0f, 1e-4f);
    EXPECT_NEAR(body->GetVelocity().x, 0.0f, 1e-4f);
}

TEST_F(RigidbodyForcesTest, SetPositionSkipsTheInterpolationUntilTheNextStepAndMovePositionDoesNot)
{
    struct Row
    {
        const char* name;
        bool move;
    };
    const Row rows[] = { { "SetPosition", false }, { "MovePosition", true } };
    for (const Row& row : rows)
    {
        Rigidbody* body = FloatingBox(row.name, Vector3f(0.0f, 0.0f, 0.0f));
        body->SetInterpolation(kInterpolate);
        // Both rows start from reset time, so that their quarter frames fall at the same place
        // within the fixed step.
        m_Time->ResetTime();
        QuarterStepFrame();
        QuarterStepFrame();
        if (row.move)
            body->MovePosition(Vector3f(4.0f, 0.0f, 0.0f));
        else
            body->SetPosition(Vector3f(4.0f, 0.0f, 0.0f));
        // The actor is at 4 in both rows. Only what the Transform shows can tell the two calls
        // apart.
        EXPECT_EQ(body->GetPosition(), Vector3f(4.0f, 0.0f, 0.0f)) << row.name;
        // Part of the way after the last step: a moved body is blended from the step's pose
        // towards the new one, a body set there is not blended from the pose before the jump.
        m_Physics->Update();
        const float shown = TransformOf(*body).GetPosition().x;
        if (row.move)
        {
            // Wide limits between the old pose at 0 and the new one at 4: they prove a blend
            // without fixing its exact fraction.
            EXPECT_GT(shown, 0.5f);
            EXPECT_LT(shown, 3.5f);
        }
        else
        {
            // The actor has already jumped to 4, but its Transform keeps the old place until a
            // step has run.
            EXPECT_EQ(shown, 0.0f);
        }
        DestroySingleObject(body);
    }
}

TEST_F(RigidbodyForcesTest, KinematicMovesReachTheirTargetInTheNextStepAndHandTheTransformToTheStep)
{
    Rigidbody* body = FloatingBox("kinematic", Vector3f(0.0f, 0.0f, 0.0f));
    body->SetIsKinematic(true);
    // Moving the Transform of a kinematic body places the actor there too, which is why the
    // position reads 1 below before any step.
    TransformOf(*body).SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(body->IsTransformDriven());
    body->MovePosition(Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_FALSE(body->IsTransformDriven());
    // MovePosition has only recorded a target, so the actor still stands where the Transform put
    // it.
    EXPECT_EQ(body->GetPosition().x, 1.0f);
    Step();
    EXPECT_NEAR(body->GetPosition().x, 2.0f, 1e-5f);
    EXPECT_NEAR(TransformOf(*body).GetPosition().x, 2.0f, 1e-5f) << "written back now the Transform does not drive it";
    body->MoveRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    Step();
    EXPECT_NEAR(body->GetRotation().y, 0.70710678f, 1e-4f);
    // Unlike the moves above, this shows in the actor at once, without a step.
    body->SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(body->GetPosition().x, 5.0f);
    EXPECT_FALSE(body->IsTransformDriven());
}

TEST_F(RigidbodyForcesTest, ExplosionsPushFromTheLoweredPointTowardsTheNearestBoundsPoint)
{
    struct Row
    {
        const char* name;
        Vector3f explosion;
        float radius;
        float upwards;
        // The velocity change of an explosion of force 10 (mass 1, impulse mode).
        Vector3f expected;
    };
    // The box reaches from -0.5 to 0.5. In the second row the nearest point is 2 away with a
    // radius of 4, so half of the 10 is left. In the third the distance of 19.5 is past the
    // radius. In the last, the explosion lowered from y = 1 to y = 0 lies on the box's face at x =
    // -0.5, so there is no offset to push along.
    const Row rows[] = {
        { "radius 0 pushes fully at any distance", Vector3f(-100.0f, 0.0f, 0.0f), 0.0f, 0.0f, Vector3f(10.0f, 0.0f, 0.0f) },
        { "from the explosion to the nearest bounds point", Vector3f(-2.5f, 0.0f, 0.0f), 4.0f, 0.0f, Vector3f(5.0f, 0.0f, 0.0f) },
        { "outside the radius a zero force", Vector3f(-20.0f, 0.0f, 0.0f), 4.0f, 0.0f, kZero },
        // Lowered by 1 onto the bounds' nearest point itself: straight up.
        { "where the lowered point meets the bounds", Vector3f(-0.5f, 1.0f, 0.0f), 0.0f, 1.0f, Vector3f(0.0f, 10.0f, 0.0f) },
    };
    for (const Row& row : rows)
    {
        Rigidbody* body = FloatingBox(row.name, Vector3f(0.0f, 0.0f, 0.0f));
        Step();
        // Put to sleep first, so that being awake afterwards is the explosion's doing. This holds
        // for the row with a zero force too.
        body->Sleep();
        body->AddExplosionForce(10.0f, row.explosion, row.radius, row.upwards, 1);
        EXPECT_FALSE(body->IsSleeping()) << row.name;
        Step();
        // Comparing the whole vector also catches a push in a direction the row does not expect.
        EXPECT_LT(Magnitude(body->GetVelocity() - row.expected), 1e-3f) << row.name << ": " << body->GetVelocity().x << ", " << body->GetVelocity().y;
        DestroySingleObject(body);
    }
}

TEST_F(RigidbodyForcesTest, TheNearestBoundsPointTakesTheClosestShapeBoxOrTheCentreOfMassWithoutShapes)
{
    Rigidbody* body = FloatingBox("box", Vector3f(0.0f, 0.0f, 0.0f));
    Vector3f point;
    float sqrDistance;
    body->ClosestPointOnBounds(Vector3f(3.0f, 0.25f, 0.0f), point, sqrDistance);
    EXPECT_EQ(point, Vector3f(0.5f, 0.25f, 0.0f));
    EXPECT_FLOAT_EQ(sqrDistance, 6.25f);
    // Made without a collider, so its actor has no shapes and the centre of mass at y = 5 answers;
    // from y = 7 the squared distance is 2 * 2 = 4.
    Rigidbody* empty = MakeBody("empty", Vector3f(0.0f, 5.0f, 0.0f));
    empty->ClosestPointOnBounds(Vector3f(0.0f, 7.0f, 0.0f), point, sqrDistance);
    EXPECT_EQ(point, Vector3f(0.0f, 5.0f, 0.0f));
    EXPECT_FLOAT_EQ(sqrDistance, 4.0f);
}

TEST_F(RigidbodyForcesTest, SweepTestHitsWhatTheShapesMeetAndNothingWithoutAnActor)
{
    Rigidbody* body = FloatingBox("mover", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider* wall = MakeCollider<BoxCollider>("wall", kBoxColliderClassID, Vector3f(0.0f, 0.0f, 5.0f));
    BoxCollider* farWall = MakeCollider<BoxCollider>("far wall", kBoxColliderClassID, Vector3f(0.0f, 0.0f, 8.0f));
    RaycastHit hit;
    // The direction's length of 2 must not change the result. The distance runs from face to face:
    // the box ends at z = 0.5 and the wall begins at 4.5, which gives 4 and not the 5 between
    // their centres.
    ASSERT_TRUE(body->SweepTest(Vector3f(0.0f, 0.0f, 2.0f), 10.0f, hit));
    EXPECT_EQ(hit.collider, wall);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    // An infinite distance is accepted and reaches both walls. The size is read straight from each
    // call, because the next one overwrites the shared list.
    EXPECT_EQ(body->SweepTestAll(Vector3f(0.0f, 0.0f, 1.0f), std::numeric_limits<float>::infinity()).size(), 2u);
    // The near wall is met after 4, but the far one begins at z = 7.5 and would need 7.
    EXPECT_EQ(body->SweepTestAll(Vector3f(0.0f, 0.0f, 1.0f), 5.0f).size(), 1u);
    (void)farWall;

    // Made on its own and never given an actor, so both sweeps must return early.
    Rigidbody* noActor = Make<Rigidbody>(kRigidbodyClassID);
    EXPECT_EQ(noActor->GetActor(), nullptr);
    EXPECT_FALSE(noActor->SweepTest(Vector3f(0.0f, 0.0f, 1.0f), 10.0f, hit));
    EXPECT_TRUE(noActor->SweepTestAll(Vector3f(0.0f, 0.0f, 1.0f), 10.0f).empty());
}

TEST_F(RigidbodyForcesTest, RootMotionKeepsTheBodysVerticalVelocityAtGravityWeightOneAndCancelsGravityAtZero)
{
    struct Row
    {
        const char* name;
        float gravityWeight;
        float expectedVerticalVelocity;
    };
    // The body falls at 2 when the animation moves it 0.02 up and 0.1 along x in a 0.02 s frame.
    const Row rows[] = {
        { "weight 1: its own fall, and gravity as it is", 1.0f, -2.0f - 9.81f * kFixedStep },
        { "weight 0: the animation's rise, gravity cancelled", 0.0f, 1.0f },
    };
    for (const Row& row : rows)
    {
        Rigidbody* body = MakeBody(row.name, Vector3f(0.0f, 10.0f, 0.0f));
        // A mass other than 1 shows that gravity is cancelled as an acceleration; a plain force of
        // the same size would cancel only a third of it.
        body->SetMass(3.0f);
        body->SetVelocity(Vector3f(0.0f, -2.0f, 0.0f));
        RootMotionData rootMotion;
        rootMotion.deltaPosition = Vector3f(0.1f, 0.02f, 0.0f);
        rootMotion.gravityWeight = row.gravityWeight;
        // The message carries a pointer to the local record, so the handler marks this very object
        // and didApply can be read after the send.
        MessageData data = MessageData::Pointer(kMessageParamRootMotion, &rootMotion);
        body->GetGameObjectPtr()->SendMessageAny(kAnimatorMoveBuiltin, data);
        EXPECT_TRUE(rootMotion.didApply) << row.name;
        // Read before the step, because the velocity is set directly: 0.1 / 0.02 = 5 for either
        // weight.
        EXPECT_NEAR(body->GetVelocity().x, 5.0f, 1e-4f) << row.name;
        Step();
        // The step adds gravity for one fixed step. At weight 1 nothing opposes it; at weight 0
        // the added acceleration cancels it and the rise of 1 remains.
        EXPECT_NEAR(body->GetVelocity().y, row.expectedVerticalVelocity, 1e-3f) << row.name;
        // Applied once: a second handler of the same record leaves the body alone.
        body->SetVelocity(kZero);
        body->ApplyRootMotionBuiltin(rootMotion);
        EXPECT_EQ(body->GetVelocity(), kZero) << row.name;
        DestroySingleObject(body);
    }
}
