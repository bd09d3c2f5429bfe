// Tests of the 2D world and its manager: the world's life between the class initialisation and
// clean-up, the fixed step against the closed form of a fall, gravity changes waking bodies, the
// write-back of awake bodies, interpolation and extrapolation between steps, teleports and sleeping
// bodies across frames, the statistics and the module's class order and bindings hook.
#include "Runtime/Physics2D/Physics2DManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Physics2D/Physics2DModuleRegistration.h"
#include "Runtime/Physics2D/Physics2DTestFixture.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Each test builds bodies through the shared fixture, drives them with the fixture's single fixed
// step or with whole frames at a given rate, and then compares Transforms with the Box2D bodies
// behind them. The expected values come from arithmetic done here, chiefly the closed form of a
// fall, so they do not depend on the manager's own results. Transforms are sometimes moved without
// notification, so that body and Transform disagree on purpose and an unwanted write-back shows
// up. Two tests clean up all classes themselves to look at the state without a world.
const float kGravity2D = 9.81f;

// Where a body released at rest at y0 is after k steps of h: Box2D integrates the velocity first.
float FallenHeight(float y0, int steps, float h)
{
    // Step k moves the body by k * g * h * h, because the velocity already holds that step's
    // gravity; the sum over the steps gives steps * (steps + 1) / 2. With h = 0.02 the first step
    // falls 0.003924 and two steps fall 0.011772. Zero steps give y0 itself, which the
    // interpolation test relies on for the pose before the first step.
    return y0 - kGravity2D * h * h * (float)steps * (float)(steps + 1) * 0.5f;
}

// The turn about z in radians, so callers that compare degrees multiply by 57.29578.
float AngleOf(const Transform& transform)
{
    return QuaternionToEuler(transform.GetRotation()).z;
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class Physics2DWorldTest : public Physics2DFixture
{
};
}

TEST_F(Physics2DWorldTest, ExistsFromTheClassInitialisationToTheCleanupAndAcrossLevelUnloads)
{
    b2World* world = GetPhysics2DWorld();
    ASSERT_NE(world, nullptr);
    b2Body* ground = GetPhysicsGroundBody();
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->GetType(), b2_staticBody);
    EXPECT_EQ(ground->GetUserData().pointer, 0u);
    // The one body is the shared static body; no rigid body has been made yet.
    EXPECT_EQ(world->GetBodyCount(), 1);
    EXPECT_EQ(GetIPhysics2D(), GetPhysics2DManager());
    EXPECT_NE(gPlayerLoopCallbacks.Physics2DUpdate, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.Physics2DFixedUpdate, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.Physics2DResetInterpolatedTransformPosition, nullptr);

    Rigidbody2D* body = MakeBody("body", Vector3f(0.0f, 1.0f, 0.0f));
    body->SetInterpolation(kInterpolate2D);
    // Runs the class initialisation a second time with the world in place, then fires the
    // scene-unload callback by hand. Neither may replace the world, or every body pointer held by
    // a Rigidbody2D would dangle.
    Object::CallInitializeClass();
    GlobalCallbacks::Get().didUnloadScene.Invoke();
    EXPECT_EQ(GetPhysics2DWorld(), world) << "one world for the whole run";
    EXPECT_EQ(world->GetBodyCount(), 2) << "no second ground body";
    EXPECT_NE(body->GetBody(), nullptr);

    // The rigid body is deliberately still alive here. Destroying a b2World frees its bodies, so
    // the component has to drop its pointer as part of the clean-up.
    Object::CleanupAllClasses();
    EXPECT_EQ(GetPhysics2DWorld(), nullptr);
    EXPECT_EQ(GetPhysicsGroundBody(), nullptr);
    EXPECT_EQ(GetPhysics2DManager(), nullptr);
    EXPECT_EQ(GetIPhysics2D(), nullptr);
    // A rigid body that outlives the world lets go of its body and its interpolation entry.
    EXPECT_EQ(body->GetBody(), nullptr);
    EXPECT_EQ(body->GetInterpolationInfo(), nullptr);
    // With the body pointer null these calls must still return normally, and a component without a
    // body counts as not sleeping.
    body->SetMass(3.0f);
    body->AddForce(Vector2f(1.0f, 0.0f));
    EXPECT_FALSE(body->IsSleeping());
}

TEST_F(Physics2DWorldTest, ABodyWithoutCollidersFallsByTheClosedFormAndGravityScaleZeroKeepsItStill)
{
    const float y0 = 10.0f;
    Rigidbody2D* falling = MakeBody("falling", Vector3f(2.0f, y0, 0.0f));
    Rigidbody2D* floating = MakeBody("floating", Vector3f(-2.0f, y0, 0.0f));
    floating->SetGravityScale(0.0f);
    // There is no fixture to derive mass from, so these are the values a collider-less body gets:
    // mass 1 and inertia 10.
    EXPECT_FLOAT_EQ(falling->GetBody()->GetMass(), 1.0f);
    EXPECT_FLOAT_EQ(falling->GetBody()->GetInertia(), 10.0f);

    // Checking after each of the 40 steps catches an error in the order of integration at once; by
    // the last step the fall is 820 * 0.003924, about 3.218.
    for (int k = 1; k <= 40; ++k)
    {
        Step();
        const Vector3f position = TransformOf(*falling).GetPosition();
        EXPECT_NEAR(position.y, FallenHeight(y0, k, kFixedStep), 1e-4f) << "step " << k;
        EXPECT_FLOAT_EQ(position.x, 2.0f) << "step " << k;
    }
    // Exact equality is meant: a body at rest without gravity gets no velocity, so the write-back
    // must reproduce the position without rounding drift.
    EXPECT_EQ(TransformOf(*floating).GetPosition(), Vector3f(-2.0f, y0, 0.0f));
}

TEST_F(Physics2DWorldTest, SetGravityWakesSleepingDynamicBodiesThatGravityPullsUnlessItIsZero)
{
    // The first row shows that setting an equal value is not skipped: it still wakes the bodies.
    // The last row shows that zero gravity, which pulls nothing, wakes none.
    const struct
    {
        const char* name;
        Vector2f gravity;
        bool wakes;
    } rows[] = {
        { "the value it already has", Vector2f(0.0f, -9.81f), true },
        { "sideways", Vector2f(3.0f, 0.0f), true },
        { "none", Vector2f(0.0f, 0.0f), false },
    };
    for (const auto& row : rows)
    {
        Rigidbody2D* pulled = MakeBody("pulled", Vector3f(0.0f, 0.0f, 0.0f));
        Rigidbody2D* weightless = MakeBody("weightless", Vector3f(2.0f, 0.0f, 0.0f));
        weightless->SetGravityScale(0.0f);
        Rigidbody2D* kinematic = MakeBody("kinematic", Vector3f(4.0f, 0.0f, 0.0f));
        kinematic->SetIsKinematic(true);
        // No step runs between this and the checks, so only SetGravity can have woken a body. New
        // bodies are made for each row; those of earlier rows stay in the world but have no
        // fixtures to collide with.
        for (Rigidbody2D* body : { pulled, weightless, kinematic })
            body->SetSleeping(true);

        m_Settings->SetGravity(row.gravity);
        EXPECT_EQ(pulled->IsSleeping(), !row.wakes) << row.name;
        EXPECT_TRUE(weightless->IsSleeping()) << row.name;
        EXPECT_TRUE(kinematic->IsSleeping()) << row.name;
        const b2Vec2 worldGravity = GetPhysics2DWorld()->GetGravity();
        EXPECT_EQ(Vector2f(worldGravity.x, worldGravity.y), row.gravity) << row.name;
        EXPECT_EQ(m_Settings->GetGravity(), row.gravity) << row.name;
    }
}

TEST_F(Physics2DWorldTest, TheStepWritesAwakeBodiesOnlyKeepingTheTransformsDepthAndTilt)
{
    Transform* tiltedTransform = MakeTransform("tilted", Vector3f(1.0f, 2.0f, 3.0f));
    tiltedTransform->SetRotation(EulerToQuaternion(Vector3f(0.3f, 0.2f, 0.5f)));
    Rigidbody2D* tilted = AddBody(*tiltedTransform);
    tilted->SetAngularVelocity(90.0f);
    Rigidbody2D* sleeping = MakeBody("sleeping", Vector3f(5.0f, 5.0f, 0.0f));
    sleeping->SetSleeping(true);
    // The body stays asleep at (5, 5) while its Transform says (7, 7, 7). If the step wrote
    // sleeping bodies too, the Transform would jump back to (5, 5).
    TransformOf(*sleeping).SetPositionWithoutNotification(Vector3f(7.0f, 7.0f, 7.0f));

    Step();
    const b2Body& body = *tilted->GetBody();
    const Vector3f position = tiltedTransform->GetPosition();
    EXPECT_FLOAT_EQ(position.x, body.GetPosition().x);
    EXPECT_FLOAT_EQ(position.y, body.GetPosition().y);
    EXPECT_FLOAT_EQ(position.z, 3.0f);
    const Vector3f euler = QuaternionToEuler(tiltedTransform->GetRotation());
    EXPECT_NEAR(euler.x, 0.3f, 1e-5f);
    EXPECT_NEAR(euler.y, 0.2f, 1e-5f);
    EXPECT_NEAR(euler.z, body.GetAngle(), 1e-5f);
    // Starting at 0.5 rad, 90 degrees per second adds about 0.031 rad in one step. Without this
    // check the comparison above would also pass for a body that never turned.
    EXPECT_GT(body.GetAngle(), 0.5f);
    EXPECT_EQ(TransformOf(*sleeping).GetPosition(), Vector3f(7.0f, 7.0f, 7.0f));

    // Interpolated poses are rotations about z alone: the tilt goes.
    tilted->SetInterpolation(kInterpolate2D);
    // A new interpolation entry starts with skip set, so a step has to record a pose before
    // DynamicUpdate blends anything.
    Step();
    Manager().DynamicUpdate();
    const Vector3f blended = QuaternionToEuler(tiltedTransform->GetRotation());
    EXPECT_NEAR(blended.x, 0.0f, 1e-5f);
    EXPECT_NEAR(blended.y, 0.0f, 1e-5f);
}

TEST_F(Physics2DWorldTest, InterpolationBlendsThePoseBeforeTheLatestStepWithTheCurrentOne)
{
    const float y0 = 20.0f;
    Rigidbody2D* body = MakeBody("body", Vector3f(0.0f, y0, 4.0f));
    body->SetInterpolation(kInterpolate2D);
    // Frames of 5 ms, then one of 62.5 ms with three fixed steps, then 5 ms again.
    const int frameRates[] = { 200, 200, 200, 200, 200, 16, 200, 200 };
    // Counts the steps run so far. They fall at 0, 0.02, 0.04, 0.06 and 0.08 s, and the long
    // frame, from 0.025 to 0.0875 s, takes in the last three.
    int steps = 0;
    for (size_t frame = 0; frame < sizeof(frameRates) / sizeof(frameRates[0]); ++frame)
    {
        steps += RunFrame(frameRates[frame]);
        // The share of a step that has passed since the latest one. In the first frame it is 0.005
        // / 0.02 = 0.25, between y0 and the height after one step; after the long frame it is
        // 0.0075 / 0.02 = 0.375. The shown pose therefore trails the body by up to one step.
        const float t = (float)(m_Time->GetCurTime() - m_Time->GetFixedTime()) / kFixedStep;
        const float previous = FallenHeight(y0, steps - 1, kFixedStep);
        const float current = FallenHeight(y0, steps, kFixedStep);
        const Vector3f shown = TransformOf(*body).GetPosition();
        EXPECT_NEAR(shown.y, previous * (1.0f - t) + current * t, 1e-4f) << "frame " << frame << " at t " << t;
        EXPECT_NEAR(shown.z, 4.0f, 1e-5f) << "frame " << frame;
    }
    EXPECT_EQ(steps, 5);
    EXPECT_NEAR(body->GetBody()->GetPosition().y, FallenHeight(y0, steps, kFixedStep), 1e-4f) << "the reset puts the body's own pose back";
}

TEST_F(Physics2DWorldTest, ExtrapolationMovesOnAlongTheVelocityAndTurnsOnByTheSpin)
{
    Rigidbody2D* spinning = MakeBody("spinning", Vector3f(0.0f, 0.0f, 2.0f));
    Rigidbody2D* steady = MakeBody("steady", Vector3f(5.0f, 0.0f, 0.0f));
    TransformOf(*steady).SetRotation(EulerToQuaternion(Vector3f(0.0f, 0.0f, 0.3f)));
    for (Rigidbody2D* body : { spinning, steady })
    {
        // Without gravity and angular drag the velocity and spin stay constant, so the expected
        // poses are plain products.
        body->SetGravityScale(0.0f);
        body->SetAngularDrag(0.0f);
        body->SetInterpolation(kExtrapolate2D);
        body->SetVelocity(Vector2f(2.0f, -1.0f));
    }
    spinning->SetAngularVelocity(90.0f);

    // 10 ms after the step at time 0.
    ASSERT_EQ(RunFrame(100), 1);
    const b2Body& body = *spinning->GetBody();
    // One step of 0.02 s at 90 degrees per second turns the body by 1.8 degrees; the 10 ms since
    // then add 0.9 to the Transform only, which shows 2.7.
    EXPECT_NEAR(body.GetAngle() * 57.29578f, 1.8f, 1e-4f);
    const Transform& shown = TransformOf(*spinning);
    EXPECT_NEAR(AngleOf(shown) * 57.29578f, 1.8f + 0.9f, 1e-3f);
    EXPECT_NEAR(shown.GetPosition().x, body.GetPosition().x + 2.0f * 0.01f, 1e-5f);
    EXPECT_NEAR(shown.GetPosition().y, body.GetPosition().y - 1.0f * 0.01f, 1e-5f);
    EXPECT_NEAR(shown.GetPosition().z, 2.0f, 1e-6f);
    EXPECT_EQ(TransformOf(*steady).GetRotation(), steady->GetBodyRotation()) << "without spin the body's own rotation";
}

TEST_F(Physics2DWorldTest, AScriptMovingAnInterpolatedBodyIsLeftWhereItPutIt)
{
    Rigidbody2D* body = MakeBody("body", Vector3f(0.0f, 10.0f, 0.0f));
    body->SetInterpolation(kInterpolate2D);
    ASSERT_EQ(RunFrame(200), 1);
    // The step has cleared skip, so the next frame would blend if the move below did not set it
    // again.
    ASSERT_EQ(body->GetInterpolationInfo()->skip, 0);

    TransformOf(*body).SetPosition(Vector3f(3.0f, 4.0f, 0.0f));
    EXPECT_EQ(body->GetBody()->GetPosition(), b2Vec2(3.0f, 4.0f)) << "teleported";
    // No step runs in this frame, so blending would still use the poses from before the move and
    // pull the Transform back towards y = 10.
    ASSERT_EQ(RunFrame(200), 0);
    EXPECT_EQ(TransformOf(*body).GetPosition(), Vector3f(3.0f, 4.0f, 0.0f));

    // The next step records the new pose and blending starts again from there.
    while (RunFrame(200) == 0)
    {
    }
    EXPECT_EQ(body->GetInterpolationInfo()->skip, 0);
    EXPECT_NEAR(TransformOf(*body).GetPosition().y, 4.0f, 1e-6f) << "the frame lands on the step: the recorded pose";
}

TEST_F(Physics2DWorldTest, ASleepingBodysTransformIsTouchedByNoneOfTheThreeSlots)
{
    Rigidbody2D* interpolated = MakeBody("interpolated", Vector3f(0.0f, 0.0f, 0.0f));
    interpolated->SetInterpolation(kInterpolate2D);
    Rigidbody2D* extrapolated = MakeBody("extrapolated", Vector3f(2.0f, 0.0f, 0.0f));
    extrapolated->SetInterpolation(kExtrapolate2D);
    // The step in this frame clears skip on both entries, so that it is sleep, and not a fresh
    // entry, that keeps the Transforms untouched below.
    RunFrame(200);
    for (Rigidbody2D* body : { interpolated, extrapolated })
    {
        body->SetSleeping(true);
        TransformOf(*body).SetPositionWithoutNotification(Vector3f(9.0f, 9.0f, 9.0f));
    }
    ASSERT_EQ(RunFrame(16), 3);
    for (Rigidbody2D* body : { interpolated, extrapolated })
    {
        EXPECT_EQ(TransformOf(*body).GetPosition(), Vector3f(9.0f, 9.0f, 9.0f)) << body->GetGameObjectPtr()->GetName();
        EXPECT_TRUE(body->IsSleeping());
    }
}

TEST_F(Physics2DWorldTest, StatisticsCountBodiesByTypeAwakeAndBulletFlagsAndLeaveOutTheSharedBody)
{
    Physics2DStats stats = {};
    GetIPhysics2D()->GetProfilerStats(stats);
    // The shared static body is in the world already but is not counted.
    EXPECT_EQ(stats.totalBodyCount, 0);

    Rigidbody2D* bullet = MakeBody("bullet", Vector3f(0.0f, 0.0f, 0.0f));
    bullet->SetCollisionDetectionMode(kContinuousCollision2D);
    AddBoxFixture(*bullet->GetBody(), 0.5f, 0.5f);
    AddCircleFixture(*bullet->GetBody(), 0.25f);
    Rigidbody2D* sleeper = MakeBody("sleeper", Vector3f(10.0f, 0.0f, 0.0f));
    AddBoxFixture(*sleeper->GetBody(), 0.5f, 0.5f);
    sleeper->SetSleeping(true);
    Rigidbody2D* kinematic = MakeBody("kinematic", Vector3f(20.0f, 0.0f, 0.0f));
    kinematic->SetIsKinematic(true);
    // A fixture on the shared body, far below the others: it must not raise the shape counts, and
    // it touches nothing, so the contact count stays 0.
    AddBoxFixture(*GetPhysicsGroundBody(), 100.0f, 0.5f, 0.0f, b2Vec2(0.0f, -50.0f));
    Step();

    stats = {};
    GetIPhysics2D()->GetProfilerStats(stats);
    EXPECT_EQ(stats.totalBodyCount, 3);
    // The bullet and the kinematic body are awake. The two active shapes both belong to the
    // bullet, as the kinematic body has none, and the sleeper brings the one sleeping shape.
    EXPECT_EQ(stats.activeBodyCount, 2);
    EXPECT_EQ(stats.sleepingBodyCount, 1);
    EXPECT_EQ(stats.dynamicBodyCount, 2);
    EXPECT_EQ(stats.kinematicBodyCount, 1);
    EXPECT_EQ(stats.discreteBodyCount, 2);
    EXPECT_EQ(stats.continuousBodyCount, 1);
    EXPECT_EQ(stats.jointCount, 0);
    EXPECT_EQ(stats.contactCount, 0);
    EXPECT_EQ(stats.activeColliderShapesCount, 2);
    EXPECT_EQ(stats.sleepingColliderShapesCount, 1);
    // Box2D's solve time is part of its step time, so it can never be the larger.
    EXPECT_GE(stats.stepTime, stats.solveTime);
    EXPECT_GE(stats.solveTime, 0);

    // Without a world the record is left as it is.
    Object::CleanupAllClasses();
    Physics2DStats untouched = {};
    untouched.totalBodyCount = 77;
    // A manager made by hand after the clean-up, so that it exists while the world does not; the
    // 77 shows that no field was reset.
    Physics2DManager stranded;
    stranded.GetProfilerStats(untouched);
    EXPECT_EQ(untouched.totalBodyCount, 77);
}

TEST(Physics2DProfile, StepTimesAreScaledByAMillionTruncatedAndSaturated)
{
    // Converting a float outside the integer's range, or NaN, is undefined in C++, so those rows
    // need explicit handling. 2147 ms gives 2147000000, just below the limit of 2147483647, while
    // 5000 ms would give 5000000000 and saturates.
    const struct
    {
        const char* name;
        float milliseconds;
        int32_t scaled;
    } rows[] = {
        { "half a millisecond", 0.5f, 500000 },
        { "a fraction is cut", 0.0000015f, 1 },
        { "the longest that fits", 2147.0f, 2147000000 },
        { "a long step", 5000.0f, std::numeric_limits<int32_t>::max() },
        { "infinite", std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max() },
        { "backwards", -5000.0f, std::numeric_limits<int32_t>::min() },
        { "not a number", std::numeric_limits<float>::quiet_NaN(), 0 },
    };
    for (const auto& row : rows)
        EXPECT_EQ(Physics2DManager::ScaleProfileTime(row.milliseconds), row.scaled) << row.name;
}

TEST_F(Physics2DWorldTest, TheModuleRegistersItsClassesSettingsAndBodyFirstAndHooksItsBindings)
{
    RegisterAvailableModules();
    const ModuleRegistrationInfo* physics2D = nullptr;
    // The module is recognised by the address of its class-list function, as its place in the
    // table depends on the other modules.
    for (int i = 0; i < GetAvailableModuleCount(); ++i)
        if (GetAvailableModuleInfo(i)->registerClassList == &RegisterPhysics2DClasses)
            physics2D = GetAvailableModuleInfo(i);
    ASSERT_NE(physics2D, nullptr);
    EXPECT_EQ(physics2D->registerBindings, &RegisterPhysics2DICallModule);

    // Every class is queued already, so queuing them again names each in the module's order.
    TestLogCapture log;
    ClassRegistrationContext context;
    RegisterPhysics2DClasses(context);
    std::vector<int> order;
    for (const std::string& line : log.GetLines())
    {
        const size_t at = line.find("ClassID: ");
        // The prefix is 9 characters long, and stoi stops at the first character after the digits.
        if (at != std::string::npos)
            order.push_back(std::stoi(line.substr(at + 9)));
    }
    EXPECT_EQ(order, (std::vector<int>{ 19, 50, 53, 58, 60, 69, 61, 68, 230, 231, 232, 233, 234, 62 }));
}
