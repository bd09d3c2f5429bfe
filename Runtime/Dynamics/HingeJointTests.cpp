// Tests of the hinge joint: a fresh hinge turns freely, its limits, motor and spring as the kit
// takes them (clamped, converted and exchanged, the stored record unchanged), the flags on a live
// joint, the angle and rate it reports, a pendulum's period and a hinge resting at its limit.
#include "Runtime/Dynamics/HingeJoint.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/JointTestFixture.h"

namespace
{
class HingeJointTest : public JointFixture
{
protected:
    HingeJoint* AddHinge(Rigidbody& body, std::function<void(HingeJoint&)> configure = nullptr)
    {
        return AddJoint<HingeJoint>(body, kHingeJointClassID, configure);
    }

    static NxRevoluteJointDesc Kit(const HingeJoint& hinge) { return KitDesc<NxRevoluteJoint, NxRevoluteJointDesc>(hinge); }

    static JointLimits Limits(float min, float max, float minBounce = 0.0f, float maxBounce = 0.0f)
    {
        JointLimits limits;
        limits.min = min;
        limits.max = max;
        limits.minBounce = minBounce;
        limits.maxBounce = maxBounce;
        return limits;
    }

    // A ball hanging from a hinge about the world's z axis at the pivot, its length below it,
    // turned out of the vertical by the angle (radians) about that axis.
    HingeJoint* Pendulum(const Vector3f& pivot, float length, float angle, const Vector3f& axis = Vector3f(0.0f, 0.0f, 1.0f))
    {
        const Vector3f position = pivot + Vector3f(length * std::sin(angle), -length * std::cos(angle), 0.0f);
        Rigidbody* ball = MakeBall("bob", position);
        TransformOf(*ball).SetRotation(EulerToQuaternion(Vector3f(0.0f, 0.0f, angle)));
        return AddHinge(*ball, [&](HingeJoint& hinge) {
            hinge.SetAnchor(Vector3f(0.0f, length, 0.0f));
            hinge.SetAxis(axis);
        });
    }
};
}

TEST_F(HingeJointTest, AFreshHingeTurnsFreelyAboutItsAxisOnly)
{
    Rigidbody* body = MakeBall("wheel", Vector3f(0.0f, 0.0f, 0.0f));
    body->SetUseGravity(false);
    HingeJoint* hinge = AddHinge(*body, [](HingeJoint& joint) { joint.SetAxis(Vector3f(0.0f, 0.0f, 1.0f)); });
    EXPECT_EQ(Kit(*hinge).flags, 0u) << "no limit, motor or spring";
    body->SetAngularVelocity(Vector3f(1.0f, 0.0f, 3.0f));
    Step(150);
    EXPECT_NEAR(hinge->GetVelocity(), 3.0f * 180.0f / kKitPi, 0.5f);
    EXPECT_NEAR(body->GetAngularVelocity().x, 0.0f, 1e-3f);
    // Three turns of a radian a second: well past any limit it might have had.
    EXPECT_LT(std::fabs(hinge->GetAngle()), 180.0f);
}

TEST_F(HingeJointTest, LimitsReachTheKitInRadiansExchangedWhenLowIsAboveHighAndClampedToAFullTurn)
{
    const float twoPi = 2.0f * kKitPi;
    const struct
    {
        const char* name;
        JointLimits limits;
        float low;
        float lowBounce;
        float high;
        float highBounce;
        int errors;
    } rows[] = {
        { "90 and -90 exchanged with their bounces", Limits(90.0f, -90.0f, 0.25f, 0.75f), -kKitPi / 2.0f, 0.75f, kKitPi / 2.0f, 0.25f, 0 },
        { "400 clamped to a full turn", Limits(0.0f, 400.0f), 0.0f, 0.0f, twoPi, 0.0f, 1 },
        { "-500 and 500 both clamped", Limits(-500.0f, 500.0f), -twoPi, 0.0f, twoPi, 0.0f, 2 },
        { "360 itself passes", Limits(-360.0f, 360.0f), -twoPi, 0.0f, twoPi, 0.0f, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Rigidbody* body = MakeBall(row.name, Vector3f(0.0f, 0.0f, 0.0f));
        HingeJoint* hinge = AddHinge(*body);
        TestLogCapture log;
        hinge->SetLimits(row.limits);
        EXPECT_EQ(log.Count("Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees."), row.errors);
        const NxRevoluteJointDesc kit = Kit(*hinge);
        EXPECT_FLOAT_EQ(kit.limit.low.value, row.low);
        EXPECT_EQ(kit.limit.low.restitution, row.lowBounce);
        EXPECT_FLOAT_EQ(kit.limit.high.value, row.high);
        EXPECT_EQ(kit.limit.high.restitution, row.highBounce);
        EXPECT_EQ(hinge->GetLimits().min, row.limits.min) << "the stored record is unchanged";
        EXPECT_EQ(hinge->GetLimits().max, row.limits.max);
    }
}

TEST_F(HingeJointTest, AMotorReachesTheKitInRadiansPerSecondAndTurnsTheHingeAtItsSpeed)
{
    Rigidbody* body = MakeBall("motor", Vector3f(0.0f, 0.0f, 0.0f));
    body->SetUseGravity(false);
    HingeJoint* hinge = AddHinge(*body);
    JointMotor motor;
    motor.targetVelocity = 180.0f;
    motor.force = 50.0f;
    motor.freeSpin = 1;
    hinge->SetMotor(motor);
    EXPECT_FLOAT_EQ(Kit(*hinge).motor.velTarget, kKitPi);
    EXPECT_EQ(Kit(*hinge).motor.maxForce, 50.0f);
    EXPECT_TRUE(Kit(*hinge).motor.freeSpin);
    EXPECT_EQ(Kit(*hinge).flags & NX_RJF_MOTOR_ENABLED, 0u) << "not used yet";
    hinge->SetUseMotor(true);
    EXPECT_EQ(Kit(*hinge).flags, (NxU32)NX_RJF_MOTOR_ENABLED) << "the flag reaches the live joint";
    Step(25);
    EXPECT_NEAR(hinge->GetVelocity(), 180.0f, 1.0f);
    EXPECT_NEAR(hinge->GetAngle(), 90.0f, 5.0f);
    hinge->SetUseMotor(false);
    hinge->SetUseSpring(true);
    hinge->SetUseLimits(true);
    EXPECT_EQ(Kit(*hinge).flags, (NxU32)(NX_RJF_SPRING_ENABLED | NX_RJF_LIMIT_ENABLED));
}

TEST_F(HingeJointTest, TheAngleAndVelocityReadZeroWhileTheObjectIsInactive)
{
    Rigidbody* body = MakeBall("parked", Vector3f(0.0f, 0.0f, 0.0f));
    body->SetUseGravity(false);
    HingeJoint* hinge = AddHinge(*body);
    body->SetAngularVelocity(Vector3f(2.0f, 0.0f, 0.0f));
    Step(10);
    EXPECT_NE(hinge->GetAngle(), 0.0f);
    body->GetGameObjectPtr()->SetSelfActive(false);
    EXPECT_EQ(hinge->GetAngle(), 0.0f);
    EXPECT_EQ(hinge->GetVelocity(), 0.0f);
    // Flags set meanwhile are only stored; the next creation applies them.
    hinge->SetUseSpring(true);
    body->GetGameObjectPtr()->SetSelfActive(true);
    EXPECT_EQ(Kit(*hinge).flags, (NxU32)NX_RJF_SPRING_ENABLED);
}

TEST_F(HingeJointTest, ChangingTheLimitsSendsTheStoredMotorAgain)
{
    Rigidbody* body = MakeBall("resent", Vector3f(0.0f, 0.0f, 0.0f));
    HingeJoint* hinge = AddHinge(*body);
    JointMotor motor;
    motor.targetVelocity = 90.0f;
    motor.force = 10.0f;
    hinge->SetMotor(motor);
    NxRevoluteJoint* kit = static_cast<NxRevoluteJoint*>(hinge->GetJoint());
    NxMotorDesc other;
    other.velTarget = 7.0f;
    kit->setMotor(other);
    hinge->SetLimits(Limits(-10.0f, 10.0f));
    NxMotorDesc sent;
    kit->getMotor(sent);
    EXPECT_FLOAT_EQ(sent.velTarget, kKitPi / 2.0f);
    EXPECT_EQ(sent.maxForce, 10.0f);
}

TEST_F(HingeJointTest, APendulumSwingsWithThePeriodOfItsLength)
{
    const float length = 2.0f;
    // Swung a quarter radian: the period of small swings within half a per cent, and fast enough
    // never to fall asleep at the ends.
    HingeJoint* hinge = Pendulum(Vector3f(0.0f, 3.0f, 0.0f), length, 0.25f);
    Transform& bob = TransformOf(*hinge);
    // The times the bob passes under the pivot from the side it started on, found between steps.
    std::vector<float> crossings;
    float previous = bob.GetPosition().x;
    for (int i = 1; i <= 600; ++i)
    {
        Step();
        const float side = bob.GetPosition().x;
        if (previous > 0.0f && side <= 0.0f)
            crossings.push_back(kFixedStep * ((float)(i - 1) + previous / (previous - side)));
        previous = side;
    }
    ASSERT_GE(crossings.size(), 3u);
    const float period = (crossings.back() - crossings.front()) / (float)(crossings.size() - 1);
    const float expected = 2.0f * kKitPi * std::sqrt(length / 9.81f);
    EXPECT_NEAR(period, expected, expected * 0.02f);
}

TEST_F(HingeJointTest, AHingeLimitedToFortyFiveDegreesRestsAtItsLimit)
{
    // A rod held level at one end falls a quarter turn to hang, but the limit stops it halfway.
    Rigidbody* rod = MakeBody("rod", Vector3f(0.5f, 3.0f, 0.0f));
    rod->SetAngularDrag(0.5f);
    AddCollider<BoxCollider>(TransformOf(*rod), kBoxColliderClassID)->SetSize(Vector3f(1.0f, 0.1f, 0.1f));
    HingeJoint* hinge = AddHinge(*rod, [](HingeJoint& joint) {
        joint.SetAnchor(Vector3f(-0.5f, 0.0f, 0.0f));
        joint.SetAxis(Vector3f(0.0f, 0.0f, -1.0f));
        joint.SetLimits(Limits(-45.0f, 45.0f));
        joint.SetUseLimits(true);
    });
    Step(300);
    EXPECT_NEAR(hinge->GetAngle(), 45.0f, 1.0f);
    EXPECT_NEAR(hinge->GetVelocity(), 0.0f, 0.5f);
    EXPECT_NEAR(TransformOf(*rod).GetPosition().y, 3.0f - 0.5f * std::sqrt(0.5f), 0.02f);
}
