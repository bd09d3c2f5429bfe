// Quaternion slerp and the conversions between quaternions, rotation matrices, Euler angles and
// directions.
#include "Runtime/Math/Quaternion.h"

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MathConstants.h"

#include <cmath>

namespace
{
// Above this cosine the sine of the angle is too small to divide by: blend linearly instead.
const float kSlerpLinearCosine = 0.95f;
// Cyclic successor of each axis, so i, kNextAxis[i] and the one after form a right-handed triple.
// For i = 1 that is (1, 2, 0), and the signs used in MatrixBlockToQuaternion depend on this order.
const int kNextAxis[3] = { 1, 2, 0 };

// Fills the upper-left 3×3 only, so it serves both matrix types. Column c is the image of axis c:
// a quarter turn about z, (0, 0, 0.707, 0.707), gives Get(0, 0) = 0 and Get(1, 0) = 1, which sends
// x to y.
template<class Matrix>
void QuaternionToMatrixBlock(const Quaternionf& q, Matrix& m)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    m.Get(0, 0) = 1.0f - (q.y * y2 + q.z * z2);
    m.Get(1, 0) = q.x * y2 + q.w * z2;
    m.Get(2, 0) = q.x * z2 - y2 * q.w;
    m.Get(0, 1) = q.x * y2 - q.w * z2;
    m.Get(1, 1) = 1.0f - (q.z * z2 + q.x * x2);
    m.Get(2, 1) = z2 * q.y + x2 * q.w;
    m.Get(0, 2) = q.x * z2 + y2 * q.w;
    m.Get(1, 2) = z2 * q.y - x2 * q.w;
    m.Get(2, 2) = 1.0f - (q.x * x2 + q.y * y2);
}

// For a rotation the trace is 4w² − 1, so a positive trace means |w| > 0.5 and w can be divided
// by. Otherwise one of x, y, z is large enough and takes that role. The component found by the
// root comes out positive, which settles the choice between q and -q.
template<class Matrix>
void MatrixBlockToQuaternion(const Matrix& m, Quaternionf& q)
{
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        float root = std::sqrt(trace + 1.0f);
        q.w = 0.5f * root;
        root = 0.5f / root;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * root;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * root;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * root;
    }
    else
    {
        // Start from the largest diagonal element so that the root stays well away from zero.
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = kNextAxis[i];
        const int k = kNextAxis[j];
        // For a rotation the radicand is four times the square of component i. A half turn about y
        // has the diagonal (−1, 1, −1): i = 1, root = 2 and y = 1.
        float root = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        // Indexing from x relies on x, y and z being declared in that order in Quaternionf.
        float* vector = &q.x;
        vector[i] = 0.5f * root;
        root = 0.5f / root;
        q.w = (m.Get(k, j) - m.Get(j, k)) * root;
        vector[j] = (m.Get(j, i) + m.Get(i, j)) * root;
        vector[k] = (m.Get(k, i) + m.Get(i, k)) * root;
    }
    // Takes out any uniform scale: the identity scaled by 2 has trace 6 and gives w ≈ 1.32 before
    // this line.
    q = Normalize(q);
}

// fmod keeps the sign of its argument, so a negative remainder needs one more turn: −0.1 becomes
// 2π − 0.1.
float WrapToTwoPi(float angle)
{
    angle = std::fmod(angle, kTwoPi);
    return angle < 0.0f ? angle + kTwoPi : angle;
}

// The comparison is strict, so π stays π, while 3π/2 becomes −π/2.
float WrapToSigned(float angle)
{
    angle = WrapToTwoPi(angle);
    return angle > kPi ? angle - kTwoPi : angle;
}
} // namespace

// Expects unit quaternions, since the dot product is used as the cosine. t is not clamped.
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    // q and -q are the same rotation: take the one on a's side for the shorter arc.
    float cosine = Dot(a, b);
    Quaternionf target = b;
    if (cosine < 0.0f)
    {
        target = -b;
        cosine = -cosine;
    }

    // Past the flip cosine is not negative, so this branch also keeps acos within its domain.
    if (cosine < kSlerpLinearCosine)
    {
        const float angle = std::acos(cosine);
        const float invSine = 1.0f / std::sin(angle);
        const float weightA = std::sin((1.0f - t) * angle);
        const float weightB = std::sin(t * angle);
        return (a * weightA + target * weightB) * invSine;
    }
    // The straight blend cuts inside the unit sphere, so its length must be restored: at cosine
    // 0.95 and t = 0.5 it is about 0.987.
    return Normalize(a + (target - a) * t);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    QuaternionToMatrixBlock(q, m);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    QuaternionToMatrixBlock(q, m);
    // The shared block leaves the last row and column alone, so m would keep its old values there.
    m.Get(3, 0) = m.Get(3, 1) = m.Get(3, 2) = 0.0f;
    m.Get(0, 3) = m.Get(1, 3) = m.Get(2, 3) = 0.0f;
    m.Get(3, 3) = 1.0f;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    MatrixBlockToQuaternion(m, q);
}

void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q)
{
    MatrixBlockToQuaternion(m, q);
}

// The product Ry·Rx·Rz written out, angles in radians: a vector turns about z first, then x, then
// y. Half angles appear because a turn by θ is stored as sin(θ/2) and cos(θ/2).
Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    const float cx = std::cos(euler.x * 0.5f), sx = std::sin(euler.x * 0.5f);
    const float cy = std::cos(euler.y * 0.5f), sy = std::sin(euler.y * 0.5f);
    const float cz = std::cos(euler.z * 0.5f), sz = std::sin(euler.z * 0.5f);
    return Quaternionf(cy * sx * cz + sy * cx * sz,
        sy * cx * cz - cy * sx * sz,
        cy * cx * sz - sy * sx * cz,
        cy * cx * cz + sy * sx * sz);
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    Vector3f euler;
    MatrixToEuler(m, euler);
    return euler;
}

// Always five entries, duplicates included: for euler = (0, 0, 0) the third repeats the first and
// the fourth repeats the second.
dynamic_array<Vector3f, alignof(Vector3f)> GetEquivalentEulerAngles(const Quaternionf& q)
{
    // Ry(y)·Rx(x)·Rz(z) equals Ry(y + π)·Rx(π − x)·Rz(z + π); each triple is listed in [0, 2π)
    // and in (−π, π].
    const Vector3f euler = QuaternionToEuler(q);
    const Vector3f flipped(WrapToTwoPi(kPi - euler.x), WrapToTwoPi(euler.y + kPi), WrapToTwoPi(euler.z + kPi));
    dynamic_array<Vector3f, alignof(Vector3f)> result(kMemDefault);
    result.reserve(5);
    result.push_back(euler);
    result.push_back(flipped);
    result.push_back(Vector3f(WrapToSigned(euler.x), WrapToSigned(euler.y), WrapToSigned(euler.z)));
    result.push_back(Vector3f(WrapToSigned(flipped.x), WrapToSigned(flipped.y), WrapToSigned(flipped.z)));
    // The same rotation with x taken the other way round the circle.
    result.push_back(Vector3f(euler.x - kTwoPi, euler.y, euler.z));
    return result;
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    m.SetFromToRotation(from, to);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

// The length test comes before the divisions, so a near-zero vector never becomes a divisor.
Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (fromLength < Vector3f::epsilon || toLength < Vector3f::epsilon)
        return Quaternionf::identity;
    return FromToQuaternion(from / fromLength, to / toLength);
}

bool LookRotationToQuaternion(const Vector3f& viewVec, const Vector3f& upVec, Quaternionf* q)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(viewVec, upVec, &m))
        return false;
    MatrixToQuaternion(m, *q);
    return true;
}

// For unit quaternions the dot product is the cosine of half the angle between them, hence the
// doubling. The absolute value makes q and -q equal and limits the result to 0 to π.
float AngularDistance(const Quaternionf& a, const Quaternionf& b)
{
    const float cosine = std::fabs(Dot(a, b));
    return 2.0f * std::acos(cosine < 1.0f ? cosine : 1.0f);
}
