// Free functions over keyframe curves: splitting a segment with a key that keeps its shape,
// cutting a time range, merging per-component float curves into vector and rotation curves and
// back, spline slopes (also across a loop), quaternion continuity, script-side key edits and
// Euler conversions. Made for float, Vector3f and Quaternionf; no function logs.
#pragma once

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// Components of the curve value types: x, y, z for vectors, x, y, z, w for rotations.
namespace TToArray
{
template<class T> constexpr int CoordinateCount() { return (int)(sizeof(T) / sizeof(float)); }
inline float& Index(float& value, int) { return value; }
inline float Index(const float& value, int) { return value; }
inline float& Index(Vector3f& value, int i) { return value.GetPtr()[i]; }
inline float Index(const Vector3f& value, int i) { return value.GetPtr()[i]; }
inline float& Index(Quaternionf& value, int i) { return value[i]; }
inline float Index(const Quaternionf& value, int i) { return value[i]; }
}

// The derivative of the Hermite segment with respect to its normalised time t.
template<class T>
T HermiteInterpolateDerived(float t, const T& p0, const T& m0, const T& m1, const T& p1);
// Hermite weights of p0, m0, m1 and p1 at t.
void HermiteCooficients(double t, double& a, double& b, double& c, double& d);

// The key at time that splits the segment from lhs to rhs without changing its shape (in and
// out slope equal); outside the segment, the nearer end's value with zero slopes. Stepped
// components keep the step.
template<class T>
KeyframeTpl<T> CalculateInbetweenKey(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time);
// The Hermite value between two keys, without stepped handling; k0's value for a zero-length segment.
template<class T>
T InterpolateKeyframe(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float time);
// k0's out slope and k1's in slope so that the segment passes through va at normalised time ta
// and vb at tb.
template<class T>
void FitTangents(KeyframeTpl<T>& k0, KeyframeTpl<T>& k1, float ta, float tb, const T& va, const T& vb);

// The part of source between start and end (clamped to its keys), moved to begin at time 0 by
// the requested start. False, out untouched, for fewer than 2 keys or a range under 0.001.
template<class T>
bool ClipAnimationCurve(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& out, float start, float end);

// Writes the float curve into component (0 x … 3 w) of the vector or rotation curve: the
// component's keys are added on the destination's shape, then every destination key takes the
// component's value and slopes at its time.
template<class T>
void CombineCurve(const AnimationCurve& componentCurve, int component, AnimationCurveTpl<T>& destination);
// Splits the curve into 3 (4) float curves, one per component; each output's old keys go.
void ExpandVector3Curve(const AnimationCurveTpl<Vector3f>& source, AnimationCurve** outputs);
void ExpandQuaternionCurve(const AnimationCurveTpl<Quaternionf>& source, AnimationCurve** outputs);

// The average of the differences to the neighbours, weighted by bias (1 the left, −1 the right),
// as key's in and out slope; the end keys take their one-sided difference.
template<class T>
void RecalculateSplineSlopeT(AnimationCurveTpl<T>& curve, int key, float bias);
void RecalculateSplineSlope(AnimationCurve& curve, int key, float bias);
void RecalculateSplineSlope(AnimationCurve& curve);
// The same on a looped curve whose last key repeats the first: the neighbours wrap around.
template<class T>
void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int key, float bias);
// The straight line from key i to key i+1 as its out and in slope (every segment without i).
void RecalculateSplineSlopeLinear(AnimationCurve& curve, int key);
void RecalculateSplineSlopeLinear(AnimationCurve& curve);
// A last key at loopTime repeating the first, with the loop's slopes at both ends.
template<class T>
void AddLoopingFrame(AnimationCurveTpl<T>& curve, float loopTime);

// Flips keys into the hemisphere of the key before (the first compared with the last), then
// recomputes every slope.
void EnsureQuaternionContinuityAndRecalculateSlope(AnimationCurveTpl<Quaternionf>& curve);
// The same flips, slopes flipped with their keys and not recomputed.
void EnsureQuaternionContinuityPreserveSlope(AnimationCurveTpl<Quaternionf>& curve);
// The loop key flipped into the hemisphere of the key before it, with the loop's slope.
void EnsureQuaternionContinuityLoopFrame(AnimationCurveTpl<Quaternionf>& curve);
void EnsureLoopFrameContinuity(AnimationCurveTpl<Quaternionf>& curve);
// The continuity flips on four float curves (x, y, z, w) read as one rotation curve.
void EnsureQuaternionContinuity(AnimationCurve** curves);

// Script-side edits. The index of the added key with smooth slopes around it, or −1 when a key
// of that time exists.
int AddKeySmoothTangents(AnimationCurve& curve, float time, float value);
// The key at index replaced by key, re-sorted; a time within 1e-5 of a neighbour keeps the old
// time. −1, the curve unchanged, when a key of exactly the new time exists.
int MoveCurveKey(AnimationCurve& curve, int index, KeyframeFloat key);
// An inner key between its neighbours' times is overwritten in place, any other is moved.
int UpdateCurveKey(AnimationCurve& curve, int index, const KeyframeFloat& key);

// Euler angles in degrees.
Quaternionf EvaluateQuaternionFromEulerCurves(const AnimationCurve& x, const AnimationCurve& y, const AnimationCurve& z, float time);
void EulerToQuaternionCurve(const AnimationCurve& x, const AnimationCurve& y, const AnimationCurve& z, AnimationCurveTpl<Quaternionf>& out);
void QuaternionCurveToEulerCurve(const AnimationCurveTpl<Quaternionf>& source, AnimationCurve** curves);
