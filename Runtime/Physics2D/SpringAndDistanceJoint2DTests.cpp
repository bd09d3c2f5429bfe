// Tests of the spring and distance joints: the kept ranges, the setters that change a live joint
// in place against those that rebuild it, the spring's stiffness following the bodies' masses,
// its period, and the rope that only ever pulls.
#include "Runtime/Physics2D/SpringJoint2D.h"

#include <gtest/gtest.h>

#include <box2d/b2_distance_joint.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/Joint2DTestFixture.h"

namespace
{
const float kTwoPi2D = 6.2831853f;

class SpringAndDistanceJoint2DTest : public Joint2DFixture
{
protected:
    static const b2DistanceJoint& Box2DJoint(const Joint2D& joint) { return *static_cast<const b2DistanceJoint*>(joint.GetJoint()); }
};
}

TEST_F(SpringAndDistanceJoint2DTest, NewJointsStartFromTheirDefaultsAndSettersKeepTheRanges)
{
    Rigidbody2D* body = MakeBody("a", Vector3f(0.0f, 0.0f, 0.0f));
    SpringJoint2D* spring = AddJoint<SpringJoint2D>(*body, kSpringJoint2DClassID);
    DistanceJoint2D* rope = AddJoint<DistanceJoint2D>(*body, kDistanceJoint2DClassID);
    EXPECT_EQ(spring->GetDistance(), 1.0f);
    EXPECT_EQ(spring->GetDampingRatio(), 0.0f);
    EXPECT_EQ(spring->GetFrequency(), 10.0f);
    EXPECT_EQ(spring->GetAnchor(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(rope->GetDistance(), 1.0f);

    const struct
    {
        float value, distance, damping, frequency;
    } rows[] = {
        { 0.0f, 0.005f, 0.0f, 0.0f },
        { 2000000.0f, 1000000.0f, 1.0f, 1000000.0f },
        { 1.5f, 1.5f, 1.0f, 1.5f },
        { -0.5f, 0.005f, 0.0f, 0.0f },
        { -1.0f, 0.005f, 0.0f, 0.0f },
        { 0.5f, 0.5f, 0.5f, 0.5f },
    };
    for (const auto& row : rows)
    {
        spring->SetDistance(row.value);
        spring->SetDampingRatio(row.value);
        spring->SetFrequency(row.value);
        rope->SetDistance(row.value);
        EXPECT_EQ(spring->GetDistance(), row.distance) << row.value;
        EXPECT_EQ(spring->GetDampingRatio(), row.damping) << row.value;
        EXPECT_EQ(spring->GetFrequency(), row.frequency) << row.value;
        EXPECT_EQ(rope->GetDistance(), row.distance) << row.value;
        // The live joints get the stored values.
        EXPECT_EQ(Box2DJoint(*spring).GetLength(), row.distance) << row.value;
        EXPECT_EQ(Box2DJoint(*rope).GetMaxLength(), row.distance) << row.value;
    }

    // Frequency 0 holds the length rigidly.
    spring->SetDistance(2.0f);
    spring->SetFrequency(0.0f);
    EXPECT_EQ(Box2DJoint(*spring).GetStiffness(), 0.0f);
    EXPECT_EQ(Box2DJoint(*spring).GetMinLength(), 2.0f);
    EXPECT_EQ(Box2DJoint(*spring).GetMaxLength(), 2.0f);
    spring->SetFrequency(3.0f);
    EXPECT_GT(Box2DJoint(*spring).GetStiffness(), 0.0f);
    EXPECT_GT(Box2DJoint(*spring).GetMaxLength(), 1.0e6f);
}

TEST_F(SpringAndDistanceJoint2DTest, CheckConsistencyClampsAndResetsEachBadAnchorAlone)
{
    SpringJoint2D* spring = Make<SpringJoint2D>(kSpringJoint2DClassID);
    spring->Reset();
    spring->SetAnchor(Vector2f(std::numeric_limits<float>::infinity(), 1.0f));
    spring->SetConnectedAnchor(Vector2f(3.0f, 4.0f));
    spring->CheckConsistency();
    EXPECT_EQ(spring->GetAnchor(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(spring->GetConnectedAnchor(), Vector2f(3.0f, 4.0f));

    DistanceJoint2D* rope = Make<DistanceJoint2D>(kDistanceJoint2DClassID);
    rope->Reset();
    rope->SetConnectedAnchor(Vector2f(1.0f, std::nanf("")));
    rope->CheckConsistency();
    EXPECT_EQ(rope->GetConnectedAnchor(), Vector2f(0.0f, 0.0f));
}

// Box2D puts a new joint at the head of the world's list: a rebuilt spring comes before a rope
// made after it, a live one stays behind it.
TEST_F(SpringAndDistanceJoint2DTest, InPlaceSettersKeepTheLiveJointWhileAnAnchorChangeReplacesIt)
{
    Rigidbody2D* body = MakeBody("hanging", Vector3f(0.0f, -1.0f, 0.0f));
    SpringJoint2D* spring = AddJoint<SpringJoint2D>(*body, kSpringJoint2DClassID);
    DistanceJoint2D* rope = AddJoint<DistanceJoint2D>(*body, kDistanceJoint2DClassID);
    rope->SetDistance(5.0f);
    ASSERT_EQ(GetPhysics2DWorld()->GetJointList(), rope->GetJoint());
    Step(20);
    // Warm starting carries the load over, as long as the length stays.
    const float loaded = Box2DJoint(*spring).GetReactionForce(50.0f).y;
    ASSERT_NE(loaded, 0.0f);
    spring->SetDampingRatio(0.3f);
    spring->SetFrequency(5.0f);
    EXPECT_EQ(Box2DJoint(*spring).GetReactionForce(50.0f).y, loaded);
    spring->SetDistance(1.1f);
    spring->SetFrequency(0.0f);
    spring->SetFrequency(5.0f);
    EXPECT_EQ(GetPhysics2DWorld()->GetJointList(), rope->GetJoint());
    EXPECT_EQ(Box2DJoint(*spring).GetLength(), 1.1f);
    spring->SetAnchor(Vector2f(0.0f, 0.1f));
    ASSERT_NE(spring->GetJoint(), nullptr);
    EXPECT_EQ(GetPhysics2DWorld()->GetJointList(), spring->GetJoint());
    EXPECT_EQ(Box2DJoint(*spring).GetLength(), 1.1f);
}

TEST_F(SpringAndDistanceJoint2DTest, AMassChangeOnEitherBodyGivesTheSpringItsNewStiffness)
{
    Rigidbody2D* body = MakeBody("a", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody2D* other = MakeBody("b", Vector3f(2.0f, 0.0f, 0.0f));
    SpringJoint2D* spring = AddJoint<SpringJoint2D>(*body, kSpringJoint2DClassID);
    spring->SetConnectedBody(PPtr<Rigidbody2D>(other));
    spring->SetFrequency(2.0f);
    const float omega = kTwoPi2D * 2.0f;
    // Two bodies share the spring through their reduced mass.
    const auto expectedStiffness = [&](float massA, float massB) { return massA * massB / (massA + massB) * omega * omega; };
    EXPECT_NEAR(Box2DJoint(*spring).GetStiffness(), expectedStiffness(1.0f, 1.0f), 1e-3f);
    body->SetMass(3.0f);
    EXPECT_NEAR(Box2DJoint(*spring).GetStiffness(), expectedStiffness(3.0f, 1.0f), 1e-3f);
    other->SetMass(5.0f);
    EXPECT_NEAR(Box2DJoint(*spring).GetStiffness(), expectedStiffness(3.0f, 5.0f), 1e-3f);
}

TEST_F(SpringAndDistanceJoint2DTest, AnUndampedSpringOscillatesWithThePeriodOfItsFrequency)
{
    // Box2D's soft constraint lengthens the period by about (w h)^2 / 8 of it: 0.01 s keeps
    // 4 Hz within 2%.
    const float step = 0.01f;
    m_Time->SetFixedDeltaTime(step);
    m_Settings->SetGravity(Vector2f(0.0f, 0.0f));
    for (float frequency : { 1.0f, 2.0f, 3.0f, 4.0f })
    {
        // Held 1 to the right of the world anchor, rest length 1, started 0.2 out.
        Rigidbody2D* body = MakeBody("bob", Vector3f(1.2f, 0.0f, 0.0f));
        SpringJoint2D* spring = AddJoint<SpringJoint2D>(*body, kSpringJoint2DClassID);
        spring->SetFrequency(frequency);
        // Upward crossings of the rest length, between steps, interpolated.
        std::vector<float> crossings;
        float previous = body->GetBody()->GetPosition().x - 1.0f;
        for (int count = 1; count <= 600 && crossings.size() < 3; ++count)
        {
            Step();
            const float offset = body->GetBody()->GetPosition().x - 1.0f;
            if (previous < 0.0f && offset >= 0.0f)
                crossings.push_back(step * ((float)count - offset / (offset - previous)));
            previous = offset;
        }
        ASSERT_EQ(crossings.size(), 3u) << frequency;
        const float period = (crossings[2] - crossings[0]) / 2.0f;
        EXPECT_NEAR(period, 1.0f / frequency, 0.05f / frequency) << frequency;
        DestroySingleObject(spring);
        DestroySingleObject(body);
    }
}

TEST_F(SpringAndDistanceJoint2DTest, TheDistanceJointOnlyPullsAtItsDistance)
{
    // Falls freely from 0.5 below the anchor until the rope of 2 is taut.
    Rigidbody2D* body = MakeBody("falling", Vector3f(0.0f, -0.5f, 0.0f));
    DistanceJoint2D* rope = AddJoint<DistanceJoint2D>(*body, kDistanceJoint2DClassID);
    rope->SetDistance(2.0f);
    const float gravity = m_Settings->GetGravity().y;
    float longest = 0.0f;
    bool taut = false;
    for (int step = 1; step <= 100; ++step)
    {
        Step();
        const b2Vec2 apart = AnchorA(*rope) - AnchorB(*rope);
        longest = std::max(longest, apart.Length());
        if (apart.Length() < 1.9f)
        {
            EXPECT_EQ(Box2DJoint(*rope).GetReactionForce(50.0f).Length(), 0.0f) << step;
            EXPECT_NEAR(body->GetBody()->GetLinearVelocity().y, gravity * kFixedStep * (float)step, 1e-3f) << step;
        }
        else if (apart.Length() > 1.999f)
            taut = true;
    }
    EXPECT_TRUE(taut);
    EXPECT_LE(longest, 2.0f + 0.005f);
}
