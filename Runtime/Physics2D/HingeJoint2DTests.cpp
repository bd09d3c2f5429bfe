// Tests of the hinge joint: its defaults and kept ranges, the motor and limits on a live joint
// in Box2D's radians, limits stored in either order, the reference angle across rebuilds, and
// the stored type names of its records.
#include "Runtime/Physics2D/HingeJoint2D.h"

#include <gtest/gtest.h>

#include <box2d/b2_revolute_joint.h>

#include <string>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Physics2D/Joint2DTestFixture.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
// Checks the hinge from both sides: the values its getters return in degrees and those the live
// Box2D joint holds in radians. Each test builds its own hinge through MakeHinge, apart from the
// type-tree test, which needs no body. Gravity is zero, so an unhinged body stays put and a hinged
// one turns only because of its motor. With no connected body, body B is the static ground, so
// body A turns against the sign of the motor speed.
class HingeJoint2DTest : public Joint2DFixture
{
protected:
    void SetUp() override
    {
        Joint2DFixture::SetUp();
        m_Settings->SetGravity(Vector2f(0.0f, 0.0f));
    }

    // Needs a live joint, since the pointer is dereferenced unchecked. Fetch it again after each
    // rebuild, because the old Box2D joint is destroyed.
    static const b2RevoluteJoint& Box2DJoint(const HingeJoint2D& hinge) { return *static_cast<const b2RevoluteJoint*>(hinge.GetJoint()); }

    static JointMotor2D Motor(float speed, float force)
    {
        JointMotor2D motor;
        motor.m_MotorSpeed = speed;
        motor.m_MaximumMotorForce = force;
        return motor;
    }
    static JointAngleLimits2D Limits(float lower, float upper)
    {
        JointAngleLimits2D limits;
        limits.m_LowerAngle = lower;
        limits.m_UpperAngle = upper;
        return limits;
    }

    // A box-shaped body pinned at its centre to the world.
    HingeJoint2D* MakeHinge(const char* name)
    {
        // The fixture and mass come before the joint, so the hinge is built on a finished body.
        Rigidbody2D* body = MakeBody(name, Vector3f(0.0f, 0.0f, 0.0f));
        AddBoxFixture(*body->GetBody(), 0.5f, 0.5f);
        body->CalculateColliderBodyMass();
        return AddJoint<HingeJoint2D>(*body, kHingeJoint2DClassID);
    }
};
}

TEST_F(HingeJoint2DTest, ANewHingeHasMotorAndLimitsOffAndItsDefaults)
{
    HingeJoint2D* hinge = MakeHinge("new");
    EXPECT_FALSE(hinge->GetUseMotor());
    EXPECT_FALSE(hinge->GetUseLimits());
    EXPECT_EQ(hinge->GetMotor().m_MotorSpeed, 0.0f);
    EXPECT_EQ(hinge->GetMotor().m_MaximumMotorForce, 10000.0f);
    EXPECT_EQ(hinge->GetLimits().m_LowerAngle, 0.0f);
    EXPECT_EQ(hinge->GetLimits().m_UpperAngle, 359.0f);
    ASSERT_NE(hinge->GetJoint(), nullptr);
    EXPECT_FALSE(Box2DJoint(*hinge).IsMotorEnabled());
    EXPECT_FALSE(Box2DJoint(*hinge).IsLimitEnabled());
}

TEST_F(HingeJoint2DTest, TheMotorRunsInRadiansWithinItsRanges)
{
    HingeJoint2D* hinge = MakeHinge("motor");
    hinge->SetMotor(Motor(90.0f, 50.0f));
    EXPECT_TRUE(hinge->GetUseMotor());
    EXPECT_TRUE(Box2DJoint(*hinge).IsMotorEnabled());
    // 90 degrees per second times 0.017453292 gives 1.5707964 radians per second.
    EXPECT_EQ(Box2DJoint(*hinge).GetMotorSpeed(), 1.5707964f);
    EXPECT_EQ(Box2DJoint(*hinge).GetMaxMotorTorque(), 50.0f);
    Step(50);
    // Box2D measures joint speed as body B's angular velocity minus body A's. B is static, so a
    // motor speed of +1.5708 shows up as -1.5708 on body A.
    EXPECT_NEAR(hinge->GetJoint()->GetBodyA()->GetAngularVelocity(), -1.5707964f, 1e-3f);

    // Off keeps the motor; on uses it again.
    hinge->SetUseMotor(false);
    EXPECT_FALSE(Box2DJoint(*hinge).IsMotorEnabled());
    EXPECT_EQ(hinge->GetMotor().m_MaximumMotorForce, 50.0f);
    hinge->SetUseMotor(true);
    EXPECT_TRUE(Box2DJoint(*hinge).IsMotorEnabled());

    // A negative force is raised to 0 and large values stop at 1000000 in size. Speed keeps its
    // sign: -2000000 is stored as -1000000.
    const struct
    {
        float speed, force, storedSpeed, storedForce;
    } rows[] = {
        { 10.0f, -5.0f, 10.0f, 0.0f },
        { -2000000.0f, 2000000.0f, -1000000.0f, 1000000.0f },
        { 2000000.0f, 7.0f, 1000000.0f, 7.0f },
    };
    for (const auto& row : rows)
    {
        hinge->SetMotor(Motor(row.speed, row.force));
        EXPECT_EQ(hinge->GetMotor().m_MotorSpeed, row.storedSpeed) << row.speed;
        EXPECT_EQ(hinge->GetMotor().m_MaximumMotorForce, row.storedForce) << row.force;
        EXPECT_EQ(Box2DJoint(*hinge).GetMaxMotorTorque(), row.storedForce) << row.force;
    }
}

TEST_F(HingeJoint2DTest, LimitsAreClampedAndReachBox2DInAscendingOrder)
{
    HingeJoint2D* hinge = MakeHinge("limits");
    hinge->SetLimits(Limits(-400.0f, 400.0f));
    EXPECT_TRUE(hinge->GetUseLimits());
    EXPECT_TRUE(Box2DJoint(*hinge).IsLimitEnabled());
    EXPECT_EQ(hinge->GetLimits().m_LowerAngle, -359.9999f);
    EXPECT_EQ(hinge->GetLimits().m_UpperAngle, 359.9999f);

    // The getters return the pair as it was given, 90 then -90; only the Box2D side is sorted.
    hinge->SetLimits(Limits(90.0f, -90.0f));
    EXPECT_EQ(hinge->GetLimits().m_LowerAngle, 90.0f);
    EXPECT_EQ(hinge->GetLimits().m_UpperAngle, -90.0f);
    EXPECT_EQ(Box2DJoint(*hinge).GetLowerLimit(), -1.5707964f);
    EXPECT_EQ(Box2DJoint(*hinge).GetUpperLimit(), 1.5707964f);

    // Driven hard either way, the body stops at the limits; a rebuild orders them too.
    for (float speed : { 500.0f, -500.0f })
    {
        hinge->SetMotor(Motor(speed, 1000.0f));
        Step(100);
        const float angle = Box2DJoint(*hinge).GetJointAngle();
        // The two speeds end at opposite limits, hence the absolute value. The tolerance of 0.02
        // radians allows for the solver's small overshoot.
        EXPECT_NEAR(std::fabs(angle), 1.5707964f, 0.02f) << speed;
        EXPECT_LE(std::fabs(angle), 1.5707964f + 0.02f) << speed;
    }
    // The anchor value does not change, but SetAnchor does not compare and rebuilds any live
    // joint. Switching the hinge off and on then covers a build that starts without a live joint.
    hinge->SetAnchor(Vector2f(0.0f, 0.0f));
    hinge->SetEnabled(false);
    hinge->SetEnabled(true);
    EXPECT_EQ(Box2DJoint(*hinge).GetLowerLimit(), -1.5707964f);
    EXPECT_EQ(Box2DJoint(*hinge).GetUpperLimit(), 1.5707964f);
}

TEST_F(HingeJoint2DTest, ALiveRebuildKeepsTheReferenceAngleWhileANewBuildTakesTheCurrentOne)
{
    HingeJoint2D* hinge = MakeHinge("turning");
    Rigidbody2D* other = MakeBody("other", Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Box2DJoint(*hinge).GetReferenceAngle(), 0.0f);
    hinge->SetMotor(Motor(90.0f, 1000.0f));
    Step(50);
    const float turned = hinge->GetJoint()->GetBodyA()->GetAngle();
    // Makes sure the body has really turned. Otherwise a reference angle taken afresh would also
    // be near 0, and the checks below could not tell a kept angle from a new one.
    ASSERT_LT(turned, -0.5f);

    hinge->SetAnchor(Vector2f(0.0f, 0.0f));
    EXPECT_EQ(Box2DJoint(*hinge).GetReferenceAngle(), 0.0f);
    // Even with another connected body.
    hinge->SetConnectedBody(PPtr<Rigidbody2D>(other));
    EXPECT_EQ(Box2DJoint(*hinge).GetReferenceAngle(), 0.0f);
    hinge->SetConnectedBody(PPtr<Rigidbody2D>());

    hinge->SetEnabled(false);
    hinge->SetEnabled(true);
    // The joint was gone while the hinge was disabled, so no angle is kept. The new reference is
    // the ground's angle 0 minus body A's, which makes the present pose the joint's zero.
    EXPECT_FLOAT_EQ(Box2DJoint(*hinge).GetReferenceAngle(), -hinge->GetJoint()->GetBodyA()->GetAngle());
    EXPECT_NEAR(Box2DJoint(*hinge).GetJointAngle(), 0.0f, 1e-6f);
}

TEST_F(HingeJoint2DTest, TheRecordsStoreUnderTheirTypeNames)
{
    HingeJoint2D* hinge = Make<HingeJoint2D>(kHingeJoint2DClassID);
    hinge->Reset();
    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*hinge);
    // Counts the matches, because a field missing from the tree would otherwise skip its check
    // without failing. Two records and three flags make 5.
    int found = 0;
    for (TypeTree::const_iterator child = tree.m_Children.begin(); child != tree.m_Children.end(); ++child)
    {
        const std::string name = child->m_Name.c_str();
        if (name == "m_AngleLimits")
        {
            // The stored type name is singular, unlike the C++ struct JointAngleLimits2D.
            EXPECT_EQ(std::string(child->m_Type.c_str()), "JointAngleLimit2D");
            ++found;
        }
        if (name == "m_Motor")
        {
            EXPECT_EQ(std::string(child->m_Type.c_str()), "JointMotor2D");
            ++found;
        }
        if (name == "m_UseMotor" || name == "m_UseLimits" || name == "m_CollideConnected")
        {
            // A bool is followed by alignment, so the next field starts on an aligned offset;
            // dropping an Align call in Transfer changes the stored layout.
            EXPECT_NE(child->m_MetaFlag & kMetaAlignAfter, 0) << name;
            ++found;
        }
    }
    EXPECT_EQ(found, 5);
}
