// Tests of the slider joint: the axis as a world angle taken into body A's frame, its kept range
// and the rebuild it causes, the motor's speed factor, and limits in either stored order.
#include "Runtime/Physics2D/SliderJoint2D.h"

#include <gtest/gtest.h>

#include <box2d/b2_prismatic_joint.h>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Physics2D/Joint2DTestFixture.h"

namespace
{
class SliderJoint2DTest : public Joint2DFixture
{
protected:
    // Dereferences the joint without a check, so a test whose slider may have no joint must assert
    // GetJoint() first.
    static const b2PrismaticJoint& Box2DJoint(const SliderJoint2D& slider) { return *static_cast<const b2PrismaticJoint*>(slider.GetJoint()); }

    SliderJoint2D* MakeSlider(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        Rigidbody2D* body = MakeBody(name, position);
        return AddJoint<SliderJoint2D>(*body, kSliderJoint2DClassID);
    }
};
}

TEST_F(SliderJoint2DTest, ANewSliderSlidesAlongWorldMinusYUnderGravity)
{
    SliderJoint2D* slider = MakeSlider("falling");
    EXPECT_EQ(slider->GetAngle(), 0.0f);
    EXPECT_FALSE(slider->GetUseMotor());
    EXPECT_FALSE(slider->GetUseLimits());
    EXPECT_EQ(slider->GetMotor().m_MaximumMotorForce, 10000.0f);
    EXPECT_EQ(slider->GetLimits().m_LowerTranslation, 0.0f);
    EXPECT_EQ(slider->GetLimits().m_UpperTranslation, 0.0f);
    ASSERT_NE(slider->GetJoint(), nullptr);
    EXPECT_NEAR(Box2DJoint(*slider).GetLocalAxisA().x, 0.0f, 1e-6f);
    EXPECT_NEAR(Box2DJoint(*slider).GetLocalAxisA().y, -1.0f, 1e-6f);
    // Gravity pulls straight along the axis; sideways the body is held.
    m_Settings->SetGravity(Vector2f(3.0f, -9.81f));
    // At 50 steps a second this is half a second: a free fall of over 1.2, well past the 0.5 asked
    // for. The sideways gravity of 3 would move an unheld body by nearly 0.4, so the x check does
    // prove the constraint.
    Step(25);
    const b2Vec2 position = slider->GetJoint()->GetBodyA()->GetPosition();
    EXPECT_LT(position.y, -0.5f);
    EXPECT_NEAR(position.x, 0.0f, 1e-3f);
}

TEST_F(SliderJoint2DTest, SetAngleKeepsItsRangeAndRebuildsALiveSlider)
{
    SliderJoint2D* slider = MakeSlider("turning");
    // 400 is clamped to the top of the range and not wrapped to 40. At 359.9999 degrees the axis
    // is only about 2e-6 away from world -y, which the 1e-5 tolerance allows.
    const struct
    {
        float angle, stored, axisX, axisY;
    } rows[] = {
        { -10.0f, 0.0f, 0.0f, -1.0f },
        { 400.0f, 359.9999f, 0.0f, -1.0f },
        { 90.0f, 90.0f, 1.0f, 0.0f },
        { 180.0f, 180.0f, 0.0f, 1.0f },
        { 270.0f, 270.0f, -1.0f, 0.0f },
    };
    // The slider stays live from row to row, so each SetAngle has a joint to replace, and the axis
    // read back comes from the rebuilt one.
    for (const auto& row : rows)
    {
        slider->SetAngle(row.angle);
        EXPECT_EQ(slider->GetAngle(), row.stored) << row.angle;
        ASSERT_NE(slider->GetJoint(), nullptr);
        EXPECT_NEAR(Box2DJoint(*slider).GetLocalAxisA().x, row.axisX, 1e-5f) << row.angle;
        EXPECT_NEAR(Box2DJoint(*slider).GetLocalAxisA().y, row.axisY, 1e-5f) << row.angle;
    }
    // A slider that is not live only stores.
    slider->SetEnabled(false);
    slider->SetAngle(45.0f);
    EXPECT_EQ(slider->GetJoint(), nullptr);
    EXPECT_EQ(slider->GetAngle(), 45.0f);
}

TEST_F(SliderJoint2DTest, TheAxisIsAWorldDirectionInTheTurnedBodysFrame)
{
    Transform* transform = MakeTransform("turned", Vector3f(0.0f, 0.0f, 0.0f));
    // EulerToQuaternion takes radians here, hence the factor on the 30 degrees.
    transform->SetRotation(EulerToQuaternion(Vector3f(0.0f, 0.0f, 30.0f * 0.017453292f)));
    Rigidbody2D* body = AddBody(*transform);
    // The expected axis depends on the Box2D body having taken the transform's rotation, so the
    // test stops here if it has not.
    ASSERT_NEAR(body->GetBody()->GetAngle(), 0.5235988f, 1e-5f);
    SliderJoint2D* slider = AddJoint<SliderJoint2D>(*body, kSliderJoint2DClassID);
    slider->SetAngle(90.0f);
    ASSERT_NE(slider->GetJoint(), nullptr);
    // World +x, seen from a frame turned by +30 degrees, points at -30 degrees: (cos 30, -sin 30)
    // = (0.866, -0.5). An axis passed on without the turn would read (1, 0).
    EXPECT_NEAR(Box2DJoint(*slider).GetLocalAxisA().x, 0.8660254f, 1e-5f);
    EXPECT_NEAR(Box2DJoint(*slider).GetLocalAxisA().y, -0.5f, 1e-5f);
}

TEST_F(SliderJoint2DTest, TheMotorSpeedGoesThroughTheDegreesFactor)
{
    // With gravity off, the motor alone moves the body, and the joint speed can settle at the
    // motor speed.
    m_Settings->SetGravity(Vector2f(0.0f, 0.0f));
    SliderJoint2D* slider = MakeSlider("driven");
    JointMotor2D motor;
    motor.m_MotorSpeed = 100.0f;
    motor.m_MaximumMotorForce = 20.0f;
    slider->SetMotor(motor);
    EXPECT_TRUE(slider->GetUseMotor());
    EXPECT_TRUE(Box2DJoint(*slider).IsMotorEnabled());
    EXPECT_FLOAT_EQ(Box2DJoint(*slider).GetMotorSpeed(), 1.7453292f);
    EXPECT_EQ(Box2DJoint(*slider).GetMaxMotorForce(), 20.0f);
    Step(50);
    // With a mass of 1, a force of 20 adds 0.4 to the speed in each 0.02 s step, so 1.745 is
    // reached in about 5 steps and the other 45 only hold it.
    EXPECT_NEAR(Box2DJoint(*slider).GetJointSpeed(), 1.7453292f, 1e-3f);
}

// Box2D's prismatic limits assume lower <= upper: limits stored the other way round bound the
// translation just the same, built or changed live.
TEST_F(SliderJoint2DTest, LimitsInEitherOrderKeepTheTranslationWithinThem)
{
    m_Settings->SetGravity(Vector2f(0.0f, 0.0f));
    for (bool reversed : { false, true })
    {
        SliderJoint2D* slider = MakeSlider(reversed ? "reversed" : "ordered");
        JointTranslationLimits2D limits;
        limits.m_LowerTranslation = reversed ? 5.0f : -5.0f;
        limits.m_UpperTranslation = reversed ? -5.0f : 5.0f;
        slider->SetLimits(limits);
        EXPECT_TRUE(slider->GetUseLimits());
        // The getter returns the limits as they were set, reversed or not, while the two checks
        // after it see the ordered pair in the live joint.
        EXPECT_EQ(slider->GetLimits().m_LowerTranslation, limits.m_LowerTranslation);
        EXPECT_EQ(Box2DJoint(*slider).GetLowerLimit(), -5.0f);
        EXPECT_EQ(Box2DJoint(*slider).GetUpperLimit(), 5.0f);
        JointMotor2D motor;
        // Strong enough to reach full speed almost at once. A speed of 1000 becomes about 17.5
        // units a second, so 100 steps could cover some 35 units, and the 10 between the limits
        // are crossed with plenty to spare, even when the second speed starts from the opposite
        // end.
        motor.m_MaximumMotorForce = 1000.0f;
        for (float speed : { 1000.0f, -1000.0f })
        {
            motor.m_MotorSpeed = speed;
            slider->SetMotor(motor);
            // And the same once built from the stored limits.
            slider->SetEnabled(false);
            // Enabling again builds the joint in Create, so the checks below cover the ordering
            // done there, while those above cover the one in SetLimits.
            slider->SetEnabled(true);
            EXPECT_EQ(Box2DJoint(*slider).GetLowerLimit(), -5.0f);
            EXPECT_EQ(Box2DJoint(*slider).GetUpperLimit(), 5.0f);
            Step(100);
            const float translation = Box2DJoint(*slider).GetJointTranslation();
            // Only the size is compared, since the end reached depends on the motor's direction.
            // Being near 5 shows that the motor really pushed the body against a limit.
            EXPECT_NEAR(std::fabs(translation), 5.0f, 0.05f) << speed;
            EXPECT_LE(std::fabs(translation), 5.0f + 0.05f) << speed;
        }
        DestroySingleObject(slider);
    }
}

TEST_F(SliderJoint2DTest, ALiveRebuildKeepsTheReferenceAngleWhileANewBuildTakesTheCurrentOne)
{
    m_Settings->SetGravity(Vector2f(0.0f, 0.0f));
    Rigidbody2D* base = MakeBody("base", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody2D* rider = MakeBody("rider", Vector3f(0.0f, 0.0f, 0.0f));
    SliderJoint2D* slider = AddJoint<SliderJoint2D>(*base, kSliderJoint2DClassID);
    slider->SetConnectedBody(PPtr<Rigidbody2D>(rider));
    EXPECT_EQ(Box2DJoint(*slider).GetReferenceAngle(), 0.0f);
    slider->SetEnabled(false);
    // Turned while the slider is disabled, so no joint exists whose reference angle could be kept.
    // The next build must measure the bodies again, giving 0.25 - 0.
    rider->GetBody()->SetTransform(b2Vec2(0.0f, 0.0f), 0.25f);
    slider->SetEnabled(true);
    EXPECT_EQ(Box2DJoint(*slider).GetReferenceAngle(), 0.25f);
    rider->GetBody()->SetTransform(b2Vec2(0.0f, 0.0f), 0.75f);
    // An anchor change rebuilds the live joint. The rider now stands at 0.75, and measuring again
    // would make that the new rest angle; keeping 0.25 lets the joint still pull the rider back by
    // the 0.5 it was turned.
    slider->SetAnchor(Vector2f(0.5f, 0.0f));
    EXPECT_EQ(Box2DJoint(*slider).GetReferenceAngle(), 0.25f);
}
