/*
 * Chooses a velocity for one agent that stays near the desired one while putting off collisions
 * with nearby circles and wall segments. The caller resets the query, adds the obstacles and then
 * calls sampleVelocityAdaptive(). That call has prepare() work out what depends on the agent's
 * position, scores a pattern of candidate velocities with processSample(), and repeats the pattern
 * at half the size around the cheapest one. The obstacles stay in the query until the next reset,
 * so without it those of one agent would count for the next.
 */
#include "External/Recast/DetourCrowd/Source/DetourObstacleAvoidance.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourCommon.h"

namespace
{
// Uses x and z only, so differences in height do not affect the avoidance.
float Dot2D(const float* a, const float* b)
{
    return a[0] * b[0] + a[2] * b[2];
}

float Length2D(float x, float z)
{
    return sqrtf(x * x + z * z);
}
}

// These values give 1 + 7 x 3 = 22 candidates per level and at most 66 over the three levels.
dtObstacleAvoidanceParams dtDefaultObstacleAvoidanceParams()
{
    dtObstacleAvoidanceParams params;
    params.velocityBias = 0.7f;
    params.weightDesiredVelocity = 0.2f;
    params.weightCurrentVelocity = 0.1f;
    params.weightSide = 0.8f;
    params.weightTimeOfImpact = 1.0f;
    params.horizonTime = 2.0f;
    params.adaptiveDivisions = 7;
    params.adaptiveRings = 3;
    params.adaptiveDepth = 3;
    return params;
}

dtObstacleAvoidanceQuery* dtAllocObstacleAvoidanceQuery()
{
    return NewNavigationObject<dtObstacleAvoidanceQuery>();
}

void dtFreeObstacleAvoidanceQuery(dtObstacleAvoidanceQuery* query)
{
    DeleteNavigationObject(query);
}

dtObstacleAvoidanceQuery::dtObstacleAvoidanceQuery()
    : m_params(dtDefaultObstacleAvoidanceParams()), m_invHorizonTime(0.0f), m_invMaxSpeed(0.0f), m_circleCount(0), m_segmentCount(0)
{
    memset(m_circles, 0, sizeof(m_circles));
    memset(m_segments, 0, sizeof(m_segments));
}

void dtObstacleAvoidanceQuery::reset()
{
    // Clearing the counts is enough, because entries beyond them are not read and an added
    // obstacle overwrites its entry.
    m_circleCount = 0;
    m_segmentCount = 0;
}

void dtObstacleAvoidanceQuery::addCircle(const float* position, float radius, float weight, const float* velocity, const float* desiredVelocity)
{
    // Once the list is full, further circles are dropped without notice, so the ones that matter
    // most have to be added first.
    if (m_circleCount >= kMaxCircles)
        return;
    dtObstacleCircle& circle = m_circles[m_circleCount++];
    dtCopy3(circle.position, position);
    circle.radius = radius;
    circle.weight = weight;
    dtCopy3(circle.velocity, velocity);
    dtCopy3(circle.desiredVelocity, desiredVelocity);
}

void dtObstacleAvoidanceQuery::addSegment(const float* p, const float* q)
{
    if (m_segmentCount >= kMaxSegments)
        return;
    dtObstacleSegment& segment = m_segments[m_segmentCount++];
    dtCopy3(segment.p, p);
    dtCopy3(segment.q, q);
    // Decided in prepare(), since the agent's position is not known here.
    segment.touch = false;
}

// Must run after the obstacles are added and before a candidate is scored. Both horizonTime and
// maxSpeed are divisors here and have to be above zero; sampleVelocityAdaptive() returns earlier
// for a maxSpeed near 0.
void dtObstacleAvoidanceQuery::prepare(const float* position, const float* desiredVelocity, float maxSpeed, const dtObstacleAvoidanceParams* params)
{
    for (int i = 0; i < m_circleCount; ++i)
    {
        dtObstacleCircle& circle = m_circles[i];
        float* dir = circle.direction;
        dtSub3(dir, circle.position, position);
        // Two agents on one spot have no direction between them, so +x is taken; otherwise the
        // division below would have almost nothing to work with.
        if (dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2] < 0.00001f)
            dir[0] = 1.0f;
        const float length = sqrtf(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        if (length > 0.0f)
        {
            dir[0] /= length;
            dir[1] /= length;
            dir[2] /= length;
        }
        float dv[3];
        dtSub3(dv, circle.desiredVelocity, desiredVelocity);
        const float a = dv[0] * dir[2] - dv[2] * dir[0];
        // sideNormal holds x and z of the side on which passing costs more. The small threshold
        // settles a head-on meeting, where a is 0: for direction (1, 0, 0) the costly side is +z,
        // and for the other agent, looking along (-1, 0, 0), it is -z, so the two turn to opposite
        // sides and pass.
        if (a < 0.01f)
        {
            circle.sideNormal[0] = -dir[2];
            circle.sideNormal[1] = dir[0];
        }
        else
        {
            circle.sideNormal[0] = dir[2];
            circle.sideNormal[1] = -dir[0];
        }
    }

    for (int i = 0; i < m_segmentCount; ++i)
    {
        dtObstacleSegment& segment = m_segments[i];
        float t = 0.0f;
        // The limit is squared: the agent touches a wall when it is closer than 0.01.
        segment.touch = dtDistancePtSegSqr2D(position, segment.p, segment.q, t) < 0.0001f;
    }

    m_params = *params;
    m_invHorizonTime = 1.0f / m_params.horizonTime;
    m_invMaxSpeed = 1.0f / maxSpeed;
}

float dtObstacleAvoidanceQuery::processSample(const float* candidate, float /*sampleRadius*/, const float* position, float radius, const float* velocity,
    const float* desiredVelocity, const float* /*steerTarget*/) const
{
    const float* c = candidate;
    float tc = m_params.horizonTime;
    float side = 0.0f;
    for (int i = 0; i < m_circleCount; ++i)
    {
        const dtObstacleCircle& circle = m_circles[i];
        // The velocity relative to the circle, with the circle taking its share of the avoidance.
        float v[3];
        // With weight 1 the circle's velocity is subtracted whole, which leaves all the avoiding
        // to this agent. With 0.5 it is the mean of both velocities: for 1 and -1 that is 0, and a
        // candidate of 1 gives a relative speed of 1.
        v[0] = c[0] - (velocity[0] + (circle.velocity[0] - velocity[0]) * circle.weight);
        v[1] = 0.0f;
        v[2] = c[2] - (velocity[2] + (circle.velocity[2] - velocity[2]) * circle.weight);

        const float along = 0.5f + 0.5f * Dot2D(circle.direction, v);
        const float across = 2.0f * (circle.sideNormal[0] * v[0] + circle.sideNormal[1] * v[2]);
        // The side cost needs motion both towards the circle and to its costly side, because the
        // smaller of the two counts. It is taken before the test below, so a circle with almost no
        // relative motion still contributes.
        side += dtClamp(dtMin(along, across), 0.0f, 1.0f);

        const float vv = Dot2D(v, v);
        // vv is the divisor for the times below, and without relative motion no collision is
        // coming.
        if (vv < 0.0001f)
            continue;
        float s[3];
        dtSub3(s, circle.position, position);
        const float r = circle.radius + radius;
        const float b = Dot2D(v, s);
        const float k = Dot2D(s, s) - r * r;
        // Solves for the time at which the centres are r apart. With s = (4, 0, 0), v = (1, 0, 0)
        // and r = 1, b is 4, k is 15 and disc is 1, so contact comes at t = 4 - 1 = 3. A negative
        // disc means the paths miss.
        const float disc = b * b - vv * k;
        if (disc < 0.0f)
            continue;
        const float root = sqrtf(disc);
        float t = (b - root) / vv;
        // Already overlapping: half the time to get clear still ranks the candidate.
        if (t < 0.0f && (b + root) / vv > 0.0f)
            t = -0.5f * t;
        if (t >= 0.0f && t < tc)
            tc = t;
    }
    // The mean keeps the side cost between 0 and 1 however many circles there are.
    if (m_circleCount > 0)
        side /= (float)m_circleCount;

    float ts = m_params.horizonTime;
    for (int i = 0; i < m_segmentCount; ++i)
    {
        const dtObstacleSegment& segment = m_segments[i];
        const float sx = segment.q[0] - segment.p[0];
        const float sz = segment.q[2] - segment.p[2];
        if (segment.touch)
        {
            // Leaving the wall costs nothing; walking into it collides at once.
            if (sz * c[0] - sx * c[2] > 0.0f)
                continue;
            ts = 0.0f;
            break;
        }
        const float d = sx * c[2] - sz * c[0];
        if (fabsf(d) < 0.000001f)
            continue;
        const float wx = position[0] - segment.p[0];
        const float wz = position[2] - segment.p[2];
        // Crosses the agent's path with the wall line, treating the agent as a point. From (1, 2)
        // with c = (0, -1) and a wall from (0, 0) to (2, 0), d is -2, t is 2 and u is 0.5. The hit
        // counts only if it lies ahead and between the two ends.
        const float t = (sz * wx - sx * wz) / d;
        if (t < 0.0f)
            continue;
        const float u = (wx * c[2] - wz * c[0]) / d;
        if (u < 0.0f || u > 1.0f)
            continue;
        ts = dtMin(ts, t);
    }

    const float desiredDistance = Length2D(c[0] - desiredVelocity[0], c[2] - desiredVelocity[2]);
    const float currentDistance = Length2D(c[0] - velocity[0], c[2] - velocity[2]);
    // A wall hit counts at twice its time, so a wall 0.5 away in time ranks like a circle at 1.
    // The added 0.1 keeps the last term finite: with weight 1 it runs from 10 for an immediate hit
    // down to about 0.91 for none within the horizon.
    return m_params.weightDesiredVelocity * desiredDistance * m_invMaxSpeed + m_params.weightCurrentVelocity * currentDistance * m_invMaxSpeed +
           m_params.weightSide * side + m_params.weightTimeOfImpact / (dtMin(2.0f * ts, tc) * m_invHorizonTime + 0.1f);
}

int dtObstacleAvoidanceQuery::sampleVelocityAdaptive(const float* position, float radius, float maxSpeed, const float* velocity, const float* desiredVelocity,
    const float* steerTarget, float* plannedVelocity, const dtObstacleAvoidanceParams* params)
{
    // With nothing to avoid, the desired velocity is taken over unchanged, and 0 reports that no
    // candidate was scored.
    if (m_circleCount == 0 && m_segmentCount == 0)
    {
        dtCopy3(plannedVelocity, desiredVelocity);
        return 0;
    }
    plannedVelocity[0] = plannedVelocity[1] = plannedVelocity[2] = 0.0f;
    if (maxSpeed < 0.00001f)
        return 0;

    prepare(position, desiredVelocity, maxSpeed, params);
    // The clamps keep the pattern within the fixed array below and the divisors above zero.
    const int divisions = dtClamp((int)params->adaptiveDivisions, 1, kMaxDivisions);
    const int rings = dtClamp((int)params->adaptiveRings, 1, kMaxRings);
    const int depth = params->adaptiveDepth;

    // The pattern: the centre, then the rings from the outermost in, odd rings turned half a step.
    float pattern[(kMaxDivisions * kMaxRings + 1) * 2];
    int points = 0;
    pattern[points * 2 + 0] = 0.0f;
    pattern[points * 2 + 1] = 0.0f;
    points++;
    const float step = 2.0f * 3.14159265f / (float)divisions;
    // Turning the pattern to the desired direction puts the first point of the outermost ring
    // straight ahead.
    const float base = atan2f(desiredVelocity[2], desiredVelocity[0]);
    for (int j = 0; j < rings; ++j)
    {
        const float ringRadius = (float)(rings - j) / (float)rings;
        const float start = base + ((j & 1) != 0 ? step * 0.5f : 0.0f);
        for (int i = 0; i < divisions; ++i)
        {
            const float a = start + (float)i * step;
            pattern[points * 2 + 0] = cosf(a) * ringRadius;
            pattern[points * 2 + 1] = sinf(a) * ringRadius;
            points++;
        }
    }

    // With a desired speed and maxSpeed of 2 and a bias of 0.7, the centre lies at 1.4 and the
    // radius is 0.6, so the outermost ring just reaches 2. The later levels use 0.3 and 0.15.
    float centre[3] = { desiredVelocity[0] * params->velocityBias, 0.0f, desiredVelocity[2] * params->velocityBias };
    float sampleRadius = (1.0f - params->velocityBias) * maxSpeed;
    // The 0.001 keeps candidates at full speed from being lost to rounding.
    const float limitSqr = dtSqr(maxSpeed + 0.001f);
    int evaluated = 0;
    for (int level = 0; level < depth; ++level)
    {
        float bestPenalty = FLT_MAX;
        float best[3] = { 0.0f, 0.0f, 0.0f };
        for (int i = 0; i < points; ++i)
        {
            const float candidate[3] = { centre[0] + pattern[i * 2 + 0] * sampleRadius, 0.0f, centre[2] + pattern[i * 2 + 1] * sampleRadius };
            if (dtSqr(candidate[0]) + dtSqr(candidate[2]) > limitSqr)
                continue;
            const float penalty = processSample(candidate, sampleRadius, position, radius, velocity, desiredVelocity, steerTarget);
            evaluated++;
            // On a tie the earlier candidate stays. The first point of a later level is the best
            // of the level before, so refining cannot end with a higher penalty. If a level has no
            // candidate within the speed limit, best stays at zero.
            if (penalty < bestPenalty)
            {
                bestPenalty = penalty;
                dtCopy3(best, candidate);
            }
        }
        dtCopy3(centre, best);
        sampleRadius *= 0.5f;
    }

    plannedVelocity[0] = centre[0];
    plannedVelocity[1] = 0.0f;
    plannedVelocity[2] = centre[2];
    return evaluated;
}
