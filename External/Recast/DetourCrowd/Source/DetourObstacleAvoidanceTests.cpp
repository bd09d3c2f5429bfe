// Tests of the avoidance query: no neighbours, the circle and segment limits, zero speed, the
// clamped sample pattern, the time of impact when already overlapping and at a touched wall, a
// head-on pair, and the sample count of the densest preset.
#include "External/Recast/DetourCrowd/Source/DetourObstacleAvoidance.h"

#include <gtest/gtest.h>

namespace
{
// The two constants hold the same numbers; kOrigin is passed where a position is wanted and kZero
// where a velocity is.
const float kOrigin[3] = { 0.0f, 0.0f, 0.0f };
const float kZero[3] = { 0.0f, 0.0f, 0.0f };

// With the other three weights at zero the tests expect a score of 1 / (t / horizon + 0.1), so a
// time of impact can be checked straight from the score. With a horizon of 2 s, an impact at once
// gives 10, and one at the horizon or none at all gives about 0.909.
dtObstacleAvoidanceParams OnlyTimeOfImpact()
{
    dtObstacleAvoidanceParams params = dtDefaultObstacleAvoidanceParams();
    params.weightDesiredVelocity = params.weightCurrentVelocity = params.weightSide = 0.0f;
    params.weightTimeOfImpact = 1.0f;
    params.horizonTime = 2.0f;
    return params;
}
}

TEST(DetourObstacleAvoidance, NothingAroundOrNoSpeed)
{
    dtObstacleAvoidanceQuery query;
    const dtObstacleAvoidanceParams params = dtDefaultObstacleAvoidanceParams();
    const float desired[3] = { 1.0f, 0.5f, 2.0f };
    // Filled with 9 so that a call which returns without writing its output fails the checks
    // below.
    float planned[3] = { 9, 9, 9 };
    // With no circle and no segment there is nothing to score: the desired velocity comes back
    // unchanged, its height part of 0.5 included, and the count is 0.
    EXPECT_EQ(query.sampleVelocityAdaptive(kOrigin, 0.5f, 3.0f, kZero, desired, desired, planned, &params), 0);
    EXPECT_EQ(planned[0], 1.0f);
    EXPECT_EQ(planned[1], 0.5f);
    EXPECT_EQ(planned[2], 2.0f);

    const float far[3] = { 10.0f, 0.0f, 0.0f };
    query.addCircle(far, 0.5f, 0.5f, kZero, kZero);
    // A circle is registered now, so the zero maximum speed alone has to end the call, and the
    // result is standing still rather than the desired velocity.
    EXPECT_EQ(query.sampleVelocityAdaptive(kOrigin, 0.5f, 0.0f, kZero, desired, desired, planned, &params), 0);
    EXPECT_EQ(planned[0], 0.0f);
    EXPECT_EQ(planned[1], 0.0f);
    EXPECT_EQ(planned[2], 0.0f);
}

TEST(DetourObstacleAvoidance, AtMostEightCirclesAndSegments)
{
    dtObstacleAvoidanceQuery query;
    const float p[3] = { 1, 0, 1 }, q[3] = { 2, 0, 2 };
    for (int i = 0; i < 9; ++i)
    {
        // The x coordinate equals the order of adding, which lets the check on circle 7 tell which
        // circles were kept.
        const float position[3] = { (float)i, 0.0f, 0.0f };
        query.addCircle(position, 0.5f, 0.5f, kZero, kZero);
        query.addSegment(p, q);
    }
    EXPECT_EQ(query.getCircleCount(), 8);
    EXPECT_EQ(query.getSegmentCount(), 8);
    // Entry 7 still has x = 7, so the ninth add (x = 8) was dropped and did not overwrite the last
    // slot.
    EXPECT_EQ(query.getCircle(7)->position[0], 7.0f);
    query.reset();
    EXPECT_EQ(query.getCircleCount(), 0);
    EXPECT_EQ(query.getSegmentCount(), 0);
}

TEST(DetourObstacleAvoidance, SamplePatternIsClamped)
{
    struct Case
    {
        // One level evaluates 1 + rings * divisions candidates after clamping: 40 divisions become
        // 32 (1 + 2 * 32 = 65), 9 rings become 4 (1 + 4 * 7 = 29), and zeros become 1 each (2
        // candidates).
        int divisions, rings, expected;
    };
    // One level; every candidate is within the maximum speed, so each pattern point counts.
    const Case cases[] = { { 40, 2, 1 + 2 * 32 }, { 7, 9, 1 + 4 * 7 }, { 0, 0, 1 + 1 }, { 5, 2, 1 + 2 * 5 } };
    for (const Case& c : cases)
    {
        dtObstacleAvoidanceQuery query;
        const float far[3] = { 50.0f, 0.0f, 0.0f };
        // An obstacle has to exist, however far away, because a query without one returns 0
        // candidates and never samples.
        query.addCircle(far, 0.5f, 0.5f, kZero, kZero);
        dtObstacleAvoidanceParams params = dtDefaultObstacleAvoidanceParams();
        params.adaptiveDivisions = (uint8_t)c.divisions;
        params.adaptiveRings = (uint8_t)c.rings;
        // Deeper levels would add their own candidates to the count.
        params.adaptiveDepth = 1;
        const float desired[3] = { 1.0f, 0.0f, 0.0f };
        float planned[3];
        EXPECT_EQ(query.sampleVelocityAdaptive(kOrigin, 0.5f, 2.0f, kZero, desired, desired, planned, &params), c.expected)
            << c.divisions << " divisions, " << c.rings << " rings";
    }
}

TEST(DetourObstacleAvoidance, TimeOfImpact)
{
    const dtObstacleAvoidanceParams params = OnlyTimeOfImpact();
    const float inv = 1.0f / params.horizonTime;

    // Already overlapping a circle: half the time to get clear, (b - root) / vv = -1.5 here.
    dtObstacleAvoidanceQuery overlapping;
    const float near[3] = { 0.5f, 0.0f, 0.0f };
    // The centres are 0.5 apart, the radii add up to 2 and the speed is 1, so the root is
    // sqrt(0.25 + 4 - 0.25) = 2 and (0.5 - 2) / 1 = -1.5. Half of that without its sign is the
    // 0.75 expected below, a score of 1 / (0.375 + 0.1), about 2.1.
    overlapping.addCircle(near, 1.0f, 0.5f, kZero, kZero);
    overlapping.prepare(kOrigin, kZero, 2.0f, &params);
    const float east[3] = { 1.0f, 0.0f, 0.0f };
    EXPECT_NEAR(overlapping.processSample(east, 0.0f, kOrigin, 1.0f, kZero, kZero, nullptr), 1.0f / (0.75f * inv + 0.1f), 1e-5f);

    // Standing on a wall along x: leaving it (towards -z) is free, walking into it collides at once.
    dtObstacleAvoidanceQuery wall;
    const float p[3] = { -1.0f, 0.0f, 0.0f }, q[3] = { 1.0f, 0.0f, 0.0f };
    wall.addSegment(p, q);
    // processSample takes no parameter set and reads the touch flag, so prepare must run after the
    // obstacles are added and before any sample is scored.
    wall.prepare(kOrigin, kZero, 2.0f, &params);
    ASSERT_TRUE(wall.getSegment(0)->touch);
    const float away[3] = { 0.0f, 0.0f, -1.0f }, into[3] = { 0.0f, 0.0f, 1.0f };
    EXPECT_NEAR(wall.processSample(away, 0.0f, kOrigin, 0.5f, kZero, kZero, nullptr), 1.0f / (params.horizonTime * inv + 0.1f), 1e-5f);
    // The time of impact is 0 and only the 0.1 in the divisor is left, which makes the score 10;
    // the tolerance is wider because the value is larger.
    EXPECT_NEAR(wall.processSample(into, 0.0f, kOrigin, 0.5f, kZero, kZero, nullptr), 1.0f / 0.1f, 1e-4f);

    // A wall ahead, not touched: hit after 2 s at unit speed, beyond one candidate length.
    dtObstacleAvoidanceQuery ahead;
    const float a[3] = { -1.0f, 0.0f, 0.5f }, b[3] = { 1.0f, 0.0f, 0.5f };
    ahead.addSegment(a, b);
    // The wall is 0.5 away and the agent's radius is 0.5 too. The candidate speed of 0.25 covers
    // that distance in 0.5 / 0.25 = 2 s, which is the horizon itself.
    ahead.prepare(kOrigin, kZero, 2.0f, &params);
    const float slow[3] = { 0.0f, 0.0f, 0.25f };
    EXPECT_NEAR(ahead.processSample(slow, 0.0f, kOrigin, 0.5f, kZero, kZero, nullptr), 1.0f / (2.0f * inv + 0.1f), 1e-5f);
}

TEST(DetourObstacleAvoidance, HeadOnPairPassesOnOppositeSides)
{
    const dtObstacleAvoidanceParams params = dtDefaultObstacleAvoidanceParams();
    const float westPos[3] = { -1.0f, 0.0f, 0.0f }, eastPos[3] = { 1.0f, 0.0f, 0.0f };
    const float eastward[3] = { 1.0f, 0.0f, 0.0f }, westward[3] = { -1.0f, 0.0f, 0.0f };

    dtObstacleAvoidanceQuery west, east;
    // Each query holds only the other agent, seen from its own side, so the two plans are made
    // independently from mirrored input.
    west.addCircle(eastPos, 0.5f, 0.5f, westward, westward);
    east.addCircle(westPos, 0.5f, 0.5f, eastward, eastward);
    float westPlanned[3], eastPlanned[3];
    const int westSamples = west.sampleVelocityAdaptive(westPos, 0.5f, 1.0f, eastward, eastward, eastPos, westPlanned, &params);
    east.sampleVelocityAdaptive(eastPos, 0.5f, 1.0f, westward, westward, westPos, eastPlanned, &params);
    EXPECT_GT(westPlanned[0], 0.0f) << "still heading east";
    EXPECT_LT(eastPlanned[0], 0.0f) << "still heading west";
    EXPECT_NE(westPlanned[2], 0.0f) << westPlanned[0];
    // A negative product means the z parts have opposite signs. Equal signs would send both agents
    // to the same side of the line between them, and they would still meet.
    EXPECT_LT(westPlanned[2] * eastPlanned[2], 0.0f) << "each swerves to its own side";
    // Three levels of 1 + 3 * 7 = 22 candidates make 66 at most; pattern points beyond the maximum
    // speed are not counted, hence an upper bound.
    EXPECT_LE(westSamples, 3 * (1 + 3 * 7));
}

TEST(DetourObstacleAvoidance, DensestPresetEvaluatesAtMost66Candidates)
{
    dtObstacleAvoidanceParams params = dtDefaultObstacleAvoidanceParams();
    // Written out although they equal the defaults, so that the bounds below still fit if the
    // defaults change.
    params.adaptiveDivisions = 7;
    params.adaptiveRings = 3;
    params.adaptiveDepth = 3;
    dtObstacleAvoidanceQuery query;
    const float other[3] = { 1.0f, 0.0f, 0.2f };
    query.addCircle(other, 0.5f, 0.5f, kZero, kZero);
    const float desired[3] = { 2.0f, 0.0f, 0.0f };
    float planned[3];
    const int evaluated = query.sampleVelocityAdaptive(kOrigin, 0.5f, 2.0f, kZero, desired, desired, planned, &params);
    // More than the 22 candidates of a single level shows that at least one refinement took place.
    EXPECT_GT(evaluated, 22);
    EXPECT_LE(evaluated, 66);
}
