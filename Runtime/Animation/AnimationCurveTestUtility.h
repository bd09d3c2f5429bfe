// Test support: float keys and curves written inline.
#pragma once

#include <initializer_list>

#include "Runtime/Math/AnimationCurve.h"

namespace AnimationCurveTest
{
// With the slopes left out the key is flat on both sides, so a curve between two such keys eases
// out of one and into the other.
inline KeyframeFloat Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    KeyframeFloat key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

inline AnimationCurve Curve(std::initializer_list<KeyframeFloat> keys)
{
    AnimationCurve curve;
    curve.Assign(keys.begin(), keys.end());
    return curve;
}
}
