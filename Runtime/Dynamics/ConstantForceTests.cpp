// Tests of ConstantForce: its fixed-step push of the body, world and body-relative, nothing on a
// kinematic body or while disabled, the error each fixed step without a body, and its stored form.
#include "Runtime/Dynamics/ConstantForce.h"

#include <gtest/gtest.h>

#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"

namespace
{
// Checks the constant force by running whole fixed frames and reading the body's velocity,
// position or the log afterwards. Each test adds the force to a game object, sets its vectors and
// calls FixedFrame, which updates the behaviours before the physics. The last test runs no frames
// and looks at the bytes the object is written as.
const char* const kNoBody = "ConstantForce requires a Rigidbody component, but non is present.";

class ConstantForceTest : public PhysicsFixture
{
protected:
    // Reset comes before attaching, so the four vectors are zero and a test sets just those it
    // needs.
    ConstantForce* AddConstantForce(Transform& transform)
    {
        ConstantForce* force = Make<ConstantForce>(kConstantForceClassID);
        force->Reset();
        transform.GetGameObjectPtr()->AddComponentInternal(force);
        return force;
    }

    // The behaviours' fixed update and then the physics step, as the player loop runs them.
    void FixedFrame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // The behaviours go first so that their force is used by the physics step right after.
            // The other way round, five frames would show the speed gained in four steps.
            GetFixedBehaviourManager().Update();
            m_Physics->FixedUpdate();
        }
    }
};
}

TEST_F(ConstantForceTest, ARelativeForceFollowsTheBodysRotationAndAWorldForceDoesNot)
{
    struct Row
    {
        const char* name;
        bool relative;
        Vector3f expectedDirection;
    };
    // A quarter turn about y takes the body's x to the world's -z.
    const Row rows[] = { { "world", false, Vector3f(1.0f, 0.0f, 0.0f) }, { "relative", true, Vector3f(0.0f, 0.0f, -1.0f) } };
    for (const Row& row : rows)
    {
        Rigidbody* body = MakeBody(row.name, Vector3f(0.0f, 0.0f, 0.0f));
        body->SetUseGravity(false);
        // A quarter turn about y: the sine and cosine of half the angle, 45 degrees, are both
        // about 0.7071.
        TransformOf(*body).SetRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
        ConstantForce* force = AddConstantForce(TransformOf(*body));
        if (row.relative)
            force->SetRelativeForce(Vector3f(1.0f, 0.0f, 0.0f));
        else
            force->SetForce(Vector3f(1.0f, 0.0f, 0.0f));
        FixedFrame(5);
        // A force of 1 on a mass of 1 for five steps.
        const Vector3f expected = row.expectedDirection * (5.0f * kFixedStep);
        // With a step of 0.02 the expected speed is 5 * 0.02 = 0.1.
        EXPECT_LT(Magnitude(body->GetVelocity() - expected), 1e-4f) << row.name;
        // Both rows place a body at the origin, so the first pair has to be gone before the second
        // is made.
        DestroySingleObject(force);
        DestroySingleObject(body);
    }
}

TEST_F(ConstantForceTest, ATorqueTurnsTheBody)
{
    Rigidbody* body = MakeBody("spinner", Vector3f(0.0f, 0.0f, 0.0f));
    body->SetUseGravity(false);
    ConstantForce* force = AddConstantForce(TransformOf(*body));
    force->SetTorque(Vector3f(0.0f, 1.0f, 0.0f));
    // The body starts unturned, so this torque points the same way as the world one and the two
    // add up instead of cancelling.
    force->SetRelativeTorque(Vector3f(0.0f, 1.0f, 0.0f));
    FixedFrame(2);
    EXPECT_GT(body->GetAngularVelocity().y, 0.0f);
}

TEST_F(ConstantForceTest, ADisabledForceOrOneOnAKinematicBodyDoesNothingAndLogsNothing)
{
    Rigidbody* body = MakeBody("body", Vector3f(0.0f, 0.0f, 0.0f));
    body->SetUseGravity(false);
    ConstantForce* force = AddConstantForce(TransformOf(*body));
    force->SetForce(Vector3f(10.0f, 0.0f, 0.0f));
    TestLogCapture log;
    // The disabled case runs first, while the velocity is still zero and any push would show.
    force->SetEnabled(false);
    FixedFrame(3);
    EXPECT_EQ(body->GetVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
    force->SetEnabled(true);
    body->SetIsKinematic(true);
    FixedFrame(3);
    // A kinematic body is judged by its position: three frames with a force of 10 must not have
    // moved it.
    EXPECT_EQ(body->GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    // A kinematic body is still a body, so the missing-body error must not appear either.
    EXPECT_TRUE(log.GetLines().empty());
}

TEST_F(ConstantForceTest, WithoutABodyTheErrorIsLoggedEveryFixedStepWhileEnabled)
{
    Transform* transform = MakeTransform("no body", Vector3f(0.0f, 0.0f, 0.0f));
    ConstantForce* force = AddConstantForce(*transform);
    TestLogCapture log;
    FixedFrame(3);
    // One error per step, not one in total.
    EXPECT_EQ(log.Count(kNoBody), 3);
    force->SetEnabled(false);
    FixedFrame(2);
    // The count is of all lines since the capture began, so staying at 3 means the disabled frames
    // added none.
    EXPECT_EQ(log.Count(kNoBody), 3);
}

TEST_F(ConstantForceTest, StoresItsFourVectorsAfterTheEnabledFlag)
{
    // Attached to no game object, as writing it needs none; the reference still takes up its 8
    // bytes.
    ConstantForce* force = Make<ConstantForce>(kConstantForceClassID);
    force->Reset();
    force->SetForce(Vector3f(1.0f, 2.0f, 3.0f));
    force->SetRelativeForce(Vector3f(4.0f, 5.0f, 6.0f));
    force->SetTorque(Vector3f(7.0f, 8.0f, 9.0f));
    force->SetRelativeTorque(Vector3f(10.0f, 11.0f, 12.0f));
    // The game object reference (8 bytes), the enabled byte padded to 4, then the vectors.
    const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*force);
    // 8 + 4 + 48 = 60 bytes: four vectors of three floats each.
    ASSERT_EQ(bytes.size(), 8u + 4u + 4u * 12u);
    EXPECT_EQ(bytes[8], 1) << "m_Enabled";
    for (int i = 0; i < 12; ++i)
    {
        float value = 0.0f;
        // Copied out because the bytes need not be aligned for a float. The vectors start at 8 + 4
        // = 12, so component 3 lies at 24 and must be 4, the first of the relative force. The
        // numbers run from 1 to 12 without repeats, so two exchanged vectors would show.
        std::memcpy(&value, bytes.data() + 12 + 4 * i, sizeof(value));
        EXPECT_EQ(value, (float)(i + 1)) << "component " << i;
    }
    EXPECT_EQ(ObjectTransferTest::GenerateObjectTree(*force).m_Version, 1);
    // Resets an object whose vectors are all non-zero, so the zero read below must come from Reset
    // and not from construction.
    force->Reset();
    EXPECT_EQ(force->GetRelativeTorque(), Vector3f(0.0f, 0.0f, 0.0f));
}
