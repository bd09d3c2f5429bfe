// Test support for the particle modules: the curves their tests are built from.
#pragma once

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"

// a + b·t over normalized time t: two keys with the slope b, optimized.
inline MinMaxCurve LinearCurve(float a, float b)
{
    AnimationCurve::Keyframe keys[2] = { AnimationCurve::Keyframe(0.0f, a), AnimationCurve::Keyframe(1.0f, a + b) };
    keys[0].inSlope = keys[0].outSlope = b;
    keys[1].inSlope = keys[1].outSlope = b;
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxStateCurve;
    curve.maxCurve.Assign(keys, keys + 2);
    curve.minCurve.Assign(keys, keys + 2);
    curve.BuildOptimizedCurves();
    return curve;
}

inline MinMaxCurve ConstantCurve(float value)
{
    MinMaxCurve curve;
    curve.scalar = value;
    curve.BuildOptimizedCurves();
    return curve;
}

// A blend of two flat curves, max and min, by each particle's factor.
inline MinMaxCurve RandomFlatCurves(float max, float min)
{
    const AnimationCurve::Keyframe maxKeys[2] = { AnimationCurve::Keyframe(0.0f, max), AnimationCurve::Keyframe(1.0f, max) };
    const AnimationCurve::Keyframe minKeys[2] = { AnimationCurve::Keyframe(0.0f, min), AnimationCurve::Keyframe(1.0f, min) };
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxStateRandomCurves;
    curve.maxCurve.Assign(maxKeys, maxKeys + 2);
    curve.minCurve.Assign(minKeys, minKeys + 2);
    curve.BuildOptimizedCurves();
    return curve;
}
