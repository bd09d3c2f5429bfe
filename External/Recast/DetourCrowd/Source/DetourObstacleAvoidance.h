// The velocity an agent actually walks with: nearby agents and obstacles as moving circles and
// nearby walls as segments, candidate velocities sampled in rings around the desired one, each
// scored by closeness to the desired and current velocities, a passing-side preference and the
// time to the first collision, the best refined in smaller rings. A plain fixed-size record, so
// that each job of the crowd update keeps one on its stack.
#pragma once

#include <cstdint>

struct dtObstacleAvoidanceParams
{
    float velocityBias;
    float weightDesiredVelocity;
    float weightCurrentVelocity;
    float weightSide;
    float weightTimeOfImpact;
    float horizonTime;
    uint8_t adaptiveDivisions;
    uint8_t adaptiveRings;
    uint8_t adaptiveDepth;
};

// The crowd's default set: 0.7, 0.2, 0.1, 0.8, 1.0, 2 s, 7 divisions, 3 rings, depth 3.
dtObstacleAvoidanceParams dtDefaultObstacleAvoidanceParams();

struct dtObstacleCircle
{
    float position[3];
    float velocity[3];
    float radius;
    // The share of the avoidance this agent takes on.
    float weight;
    float desiredVelocity[3];
    // Set by prepare: unit direction from the agent, and the normal on the preferred side.
    float direction[3];
    float sideNormal[2];
};

struct dtObstacleSegment
{
    float p[3];
    float q[3];
    // Set by prepare: the agent stands on the segment.
    bool touch;
};

class dtObstacleAvoidanceQuery
{
public:
    static const int kMaxCircles = 8;
    static const int kMaxSegments = 8;
    static const int kMaxDivisions = 32;
    static const int kMaxRings = 4;

    dtObstacleAvoidanceQuery();

    void reset();
    void addCircle(const float* position, float radius, float weight, const float* velocity, const float* desiredVelocity);
    void addSegment(const float* p, const float* q);

    void prepare(const float* position, const float* desiredVelocity, float maxSpeed, const dtObstacleAvoidanceParams* params);
    // The sample radius and the steer target take no part in the score.
    float processSample(const float* candidate, float sampleRadius, const float* position, float radius, const float* velocity, const float* desiredVelocity,
        const float* steerTarget) const;
    // Returns the number of candidates evaluated.
    int sampleVelocityAdaptive(const float* position, float radius, float maxSpeed, const float* velocity, const float* desiredVelocity, const float* steerTarget,
        float* plannedVelocity, const dtObstacleAvoidanceParams* params);

    int getCircleCount() const { return m_circleCount; }
    const dtObstacleCircle* getCircle(int i) const { return &m_circles[i]; }
    int getSegmentCount() const { return m_segmentCount; }
    const dtObstacleSegment* getSegment(int i) const { return &m_segments[i]; }

private:
    dtObstacleAvoidanceParams m_params;
    float m_invHorizonTime;
    float m_invMaxSpeed;
    dtObstacleCircle m_circles[kMaxCircles];
    int m_circleCount;
    dtObstacleSegment m_segments[kMaxSegments];
    int m_segmentCount;
};

dtObstacleAvoidanceQuery* dtAllocObstacleAvoidanceQuery();
void dtFreeObstacleAvoidanceQuery(dtObstacleAvoidanceQuery* query);
