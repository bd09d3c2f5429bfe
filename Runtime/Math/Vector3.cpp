// The direction functions of Vector3f whose thresholds and fallbacks scripts observe: robust
// normalisation, orthonormalisation, moving and rotating towards a target, direction slerp.
#include "Runtime/Math/Vector3.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/MathConstants.h"

#include <cmath>

namespace
{
// Two unit directions with a cosine beyond this count as parallel (or, negated, as opposite).
const float kParallelCosine = 0.99999f;

// Scales the vector by its largest component, then normalises. For (3, 4, 0) the pivot is y and
// maxAbs is 4; the ratios are 0 and 0.75, their sum with 1 is 1.5625, invLength is 0.8 and the
// result (0.6, 0.8, 0).
Vector3f NormalizeRobust(const Vector3f& a, float& invLength, float& maxAbs)
{
    float values[3], magnitudes[3];
    for (int i = 0; i < 3; ++i)
    {
        values[i] = a[i];
        magnitudes[i] = std::fabs(values[i]);
        // Each component is cleared on its own, so a small one is dropped even beside large ones.
        // A NaN passes this test and stays.
        if (magnitudes[i] < Vector3f::epsilon)
        {
            values[i] = 0.0f;
            magnitudes[i] = 0.0f;
        }
    }

    // Ties go to the lower axis.
    int pivot = 0;
    if (magnitudes[1] > magnitudes[pivot])
        pivot = 1;
    if (magnitudes[2] > magnitudes[pivot])
        pivot = 2;

    // Written as a negation so that a NaN in x, which no comparison above can displace as pivot,
    // also takes the fallback.
    if (!(magnitudes[pivot] > 0.0f))
    {
        // With 0 and 1 the caller's invLength / maxAbs comes to 0, not to 0 / 0.
        invLength = 0.0f;
        maxAbs = 1.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    // Dividing by the largest magnitude keeps the squares in range for tiny and huge inputs.
    const int first = (pivot + 1) % 3;
    const int second = (pivot + 2) % 3;
    const float a1 = values[first] / magnitudes[pivot];
    const float a2 = values[second] / magnitudes[pivot];
    const float sum = a1 * a1 + a2 * a2 + 1.0f;
    // Neither ratio exceeds 1 in magnitude, so sum lies between 1 and 3 and the root needs no
    // guard.
    invLength = (float)(1.0 / std::sqrt((double)sum));
    maxAbs = magnitudes[pivot];

    Vector3f result;
    result[first] = a1 * invLength;
    result[second] = a2 * invLength;
    // The pivot divided by its own magnitude is 1 or -1, so only its sign is needed.
    result[pivot] = values[pivot] < 0.0f ? -invLength : invLength;
    return result;
}

// Callers pass a unit axis and an angle in radians.
Vector3f RotateAbout(const Vector3f& v, const Vector3f& axis, float angle)
{
    Matrix3x3f rotation;
    rotation.SetAxisAngle(axis, angle);
    return rotation.MultiplyVector3(v);
}
} // namespace

Vector3f NormalizeRobust(const Vector3f& v)
{
    float invLength, maxAbs;
    return NormalizeRobust(v, invLength, maxAbs);
}

Vector3f NormalizeRobust(const Vector3f& v, float& inverseLength)
{
    float invLength, maxAbs;
    const Vector3f result = NormalizeRobust(v, invLength, maxAbs);
    // invLength belongs to the vector already divided by maxAbs; dividing once more gives the
    // inverse length of v itself. For (3, 4, 0) that is 0.8 / 4 = 0.2.
    inverseLength = invLength / maxAbs;
    return result;
}

Vector3f OrthoNormalVectorFast(const Vector3f& n)
{
    const float kHalfSqrt2 = 0.70710678118654752f;
    // The branch picks two components that cannot both be near zero: above the limit y² + z²
    // exceeds 0.5, otherwise x² + y² is at least about 0.5 for a unit n. The divisor therefore
    // stays away from zero.
    if (std::fabs(n.z) > kHalfSqrt2)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

// The order matters: u keeps its direction, v loses its part along u, and w loses its parts along
// both. An ordinary w stays on its own side of the plane of u and v, so the result may be
// left-handed.
void OrthoNormalize(Vector3f* u, Vector3f* v, Vector3f* w)
{
    float length = Magnitude(*u);
    if (length > Vector3f::epsilon)
        *u /= length;
    else
        *u = Vector3f(1.0f, 0.0f, 0.0f);

    *v -= Dot(*u, *v) * *u;
    length = Magnitude(*v);
    if (length > Vector3f::epsilon)
        *v /= length;
    else
        *v = OrthoNormalVectorFast(*u);

    // Both dots are taken from the unchanged w. They can be subtracted together because u and v
    // are perpendicular unit vectors by now.
    const float dotU = Dot(*u, *w);
    const float dotV = Dot(*v, *w);
    *w = *w - dotU * *u - dotV * *v;
    length = Magnitude(*w);
    if (length > Vector3f::epsilon)
        *w /= length;
    else
        *w = Cross(*u, *v);
}

// A NaN length of v also differs from the three-vector form: here it fails the comparison and is
// divided through, there it takes the fallback.
void OrthoNormalize(Vector3f* u, Vector3f* v)
{
    float length = Magnitude(*u);
    if (length > Vector3f::epsilon)
        *u /= length;
    else
        *u = Vector3f(1.0f, 0.0f, 0.0f);

    // Unlike the three-vector form, a length of exactly epsilon is still normalised.
    *v -= Dot(*u, *v) * *u;
    length = Magnitude(*v);
    if (length < Vector3f::epsilon)
        *v = OrthoNormalVectorFast(*u);
    else
        *v /= length;
}

void OrthoNormalize(Matrix3x3f& matrix)
{
    // The first index varies within each vector. The vector at second index 0 goes in as u and so
    // keeps its direction.
    Vector3f u(matrix.Get(0, 0), matrix.Get(1, 0), matrix.Get(2, 0));
    Vector3f v(matrix.Get(0, 1), matrix.Get(1, 1), matrix.Get(2, 1));
    Vector3f w(matrix.Get(0, 2), matrix.Get(1, 2), matrix.Get(2, 2));
    OrthoNormalize(&u, &v, &w);
    matrix.SetOrthoNormalBasis(u, v, w);
}

// There are no fallbacks here: the inputs must be non-zero and linearly independent, because
// Normalize divides by whatever length is left.
void OrthoNormalizeFast(Vector3f* u, Vector3f* v, Vector3f* w)
{
    *u = Normalize(*u);
    *v -= Dot(*u, *v) * *u;
    *v = Normalize(*v);
    const float dotU = Dot(*u, *w);
    const float dotV = Dot(*v, *w);
    *w = *w - dotU * *u - dotV * *v;
    *w = Normalize(*w);
}

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistanceDelta)
{
    const Vector3f delta = target - current;
    const float sqrDistance = SqrMagnitude(delta);
    // Squaring loses the sign of maxDistanceDelta, so a negative step also returns the target when
    // its size covers the distance.
    if (sqrDistance <= maxDistanceDelta * maxDistanceDelta)
        return target;
    const float distance = std::sqrt(sqrDistance);
    // A distance this small that still exceeds the step leaves current where it is.
    if (distance > Vector3f::epsilon)
        return current + delta / distance * maxDistanceDelta;
    return current;
}

// Turns the direction of a by the fraction t of the angle to b and scales it to the blended
// length. For (2, 0, 0) and (0, 4, 0) at t = 0.5 that is 45 degrees and length 3. t is not
// clamped.
Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t)
{
    const float lengthA = Magnitude(a);
    const float lengthB = Magnitude(b);
    if (lengthA < Vector3f::epsilon || lengthB < Vector3f::epsilon)
        return Lerp(a, b, t);

    const float cosine = Dot(a, b) / (lengthA * lengthB);
    // The limit is an angle of about 0.26 degrees. Below it the cross product is too short to give
    // a reliable axis, and rounding could push the cosine past 1, where acos gives NaN.
    if (cosine > kParallelCosine)
        return Lerp(a, b, t);

    const float length = lengthB * t + (1.0f - t) * lengthA;
    const Vector3f direction = a / lengthA;
    // The cross product of opposite vectors vanishes too, so a perpendicular axis is chosen and
    // the angle is taken as a half turn.
    if (cosine < -kParallelCosine)
        return RotateAbout(direction, OrthoNormalVectorFast(direction), t * kPi) * length;

    const Vector3f axis = Normalize(Cross(a, b));
    return RotateAbout(direction, axis, std::acos(cosine) * t) * length;
}

// Direction and length are stepped separately, each with its own limit, and multiplied at the end.
// Inputs without a usable angle move along the straight line, where only maxMagnitudeDelta counts.
Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta, float maxMagnitudeDelta)
{
    const float currentLength = Magnitude(current);
    const float targetLength = Magnitude(target);
    // The negated form sends NaN lengths this way as well.
    if (!(currentLength > Vector3f::epsilon && targetLength > Vector3f::epsilon))
        return MoveTowards(current, target, maxMagnitudeDelta);

    const Vector3f currentDirection = current / currentLength;
    const Vector3f targetDirection = target / targetLength;
    const float cosine = Dot(currentDirection, targetDirection);
    if (cosine > kParallelCosine)
        return MoveTowards(current, target, maxMagnitudeDelta);

    Vector3f rotated;
    if (cosine < -kParallelCosine)
    {
        // Opposite directions have no shortest way round: any perpendicular axis, the full step.
        rotated = RotateAbout(currentDirection, OrthoNormalVectorFast(currentDirection), maxRadiansDelta);
    }
    else
    {
        const float angle = std::acos(cosine);
        const Vector3f axis = Normalize(Cross(currentDirection, targetDirection));
        // The cap stops the turn at the target. A negative maxRadiansDelta is always the smaller
        // value and turns away from it.
        rotated = RotateAbout(currentDirection, axis, angle < maxRadiansDelta ? angle : maxRadiansDelta);
    }

    // The length moves towards targetLength without passing it: from 4 to 1 with a limit of 1,
    // delta is -3 and the result 3.
    const float delta = targetLength - currentLength;
    float length;
    if (delta > 0.0f)
        length = currentLength + (delta < maxMagnitudeDelta ? delta : maxMagnitudeDelta);
    else
        length = currentLength - (-delta < maxMagnitudeDelta ? -delta : maxMagnitudeDelta);
    return rotated * length;
}
