// The internal calls of the script value types (Vector3, Quaternion, Matrix4x4, Bounds) and of
// Mathf over the engine's math. Pure functions of their arguments that touch no engine object,
// so none checks the thread: script constructors and finalisers may call them too.
#include "bindings/Math/MathBindings.h"

#include <cmath>
#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Thin adapters between script calls and the engine's math. Struct arguments arrive as pointers
// that are read directly as the native types, so the script structs must share their layout;
// results go back by value or through an output pointer. What the adapters add is the handling of
// awkward input: blend factors held to 0 to 1, zero-length axes and quaternions turned into
// identity, and power-of-two rounding in unsigned arithmetic. ExportMath registers everything from
// two parallel tables.
float Clamp01(float t)
{
    if (t < 0.0f)
        return 0.0f;
    if (t > 1.0f)
        return 1.0f;
    return t;
}

// halfAngle in radians; a zero axis has no rotation to give.
Quaternionf AxisHalfAngleToQuaternion(const Vector3f& axis, float halfAngle)
{
    const float length = Magnitude(axis);
    // Written as a negated greater-than so that a NaN length also ends up here; a plain less-than
    // would let it through.
    if (!(length > 1e-6f))
        return Quaternionf::identity;
    // Dividing by the length normalises the axis in the same step. For axis (0, 0, 2) and a half
    // angle of pi/4 this gives z = 2 * 0.7071 / 2 = 0.7071, and with w = 0.7071 the result has
    // unit length.
    const Vector3f v = axis * (std::sin(halfAngle) / length);
    return Quaternionf(v.x, v.y, v.z, std::cos(halfAngle));
}

// Scripts can hold an all-zero quaternion, the default value of the struct. Dividing it by its
// length would give NaN, so anything shorter than 1e-5 is read as no rotation.
Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    if (length < 1e-5f)
        return Quaternionf::identity;
    return q / length;
}

// Unsigned arithmetic throughout: no signed overflow for any input. Values above 2^30 have no
// int power of two above them; they give 2^31 as unsigned, which reaches scripts as int.MinValue.
uint32_t NextPowerOfTwoUnsigned(uint32_t v)
{
    // Subtracting first keeps exact powers unchanged: 8 becomes 7 and returns to 8, while 5
    // becomes 4, fills to 7 and also gives 8. Zero wraps to all ones, and the final addition wraps
    // it back to 0.
    v -= 1;
    // The five shifts copy the highest set bit into every position below it. They add up to any
    // distance from 0 to 31, so their order does not matter.
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    return v + 1;
}

Vector3f Vector3_CUSTOM_INTERNAL_CALL_Slerp(const Vector3f* a, const Vector3f* b, float t)
{
    // A factor of 1.5 gives the end vector, not a point beyond it.
    return Slerp(*a, *b, Clamp01(t));
}

// Works in place: the pointers refer to the caller's own vectors, which are overwritten with the
// result.
void Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize2(Vector3f* normal, Vector3f* tangent)
{
    OrthoNormalize(normal, tangent);
}

void Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize3(Vector3f* normal, Vector3f* tangent, Vector3f* binormal)
{
    OrthoNormalize(normal, tangent, binormal);
}

// The two limits are separate: one bounds the turn in radians, the other the change in length.
Vector3f Vector3_CUSTOM_INTERNAL_CALL_RotateTowards(const Vector3f* current, const Vector3f* target, float maxRadiansDelta, float maxMagnitudeDelta)
{
    return RotateTowards(*current, *target, maxRadiansDelta, maxMagnitudeDelta);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis(float degrees, const Vector3f* axis)
{
    // Degrees become radians and are then halved for the helper: 90 / 360 * 2 * pi * 0.5 is about
    // 0.785, or pi/4.
    return AxisHalfAngleToQuaternion(*axis, degrees / 360.0f * 2.0f * 3.1415927f * 0.5f);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation(const Vector3f* from, const Vector3f* to)
{
    // The vectors are handed over at whatever length the script gave them, whereas the fallback in
    // LookRotation scales its vector to unit length before calling FromToQuaternion.
    return FromToQuaternionSafe(*from, *to);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_LookRotation(const Vector3f* forward, const Vector3f* up)
{
    Quaternionf q = Quaternionf::identity;
    // q is used only when the call reports success; otherwise its content is ignored.
    if (LookRotationToQuaternion(*forward, *up, &q))
        return q;
    // No frame from the two: turn the z axis onto forward and let the up vector go.
    const float length = Magnitude(*forward);
    if (length > 1e-5f)
        return FromToQuaternion(Vector3f::zAxis, *forward / length);
    // Reached when forward is too short to have a direction. The script gets a log line and
    // identity, not an exception.
    LogString("Look rotation viewing vector is zero");
    return Quaternionf::identity;
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Slerp(const Quaternionf* a, const Quaternionf* b, float t)
{
    return Slerp(*a, *b, Clamp01(t));
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Lerp(const Quaternionf* a, const Quaternionf* b, float t)
{
    t = Clamp01(t);
    // q and -q are the same rotation, so b is negated when it lies on the far side, which makes
    // the blend take the shorter way. With a = (0, 0, 0, 1) and b = (0, 0, 0, -1) an unflipped
    // blend would pass through zero at t = 0.5.
    const Quaternionf to = Dot(*a, *b) < 0.0f ? -*b : *b;
    // A straight blend of unit quaternions comes out shorter than unit length, about 0.707 halfway
    // to a half turn, so it has to be scaled back.
    return Normalize(*a + (to - *a) * t);
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_UnclampedSlerp(const Quaternionf* a, const Quaternionf* b, float t)
{
    // The factor is passed on as given, which is the only difference from Quaternion Slerp above.
    return Slerp(*a, *b, t);
}

// The conjugate: the inverse only of unit quaternions, which is what scripts hold.
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Inverse(const Quaternionf* q)
{
    return Conjugate(*q);
}

Vector3f Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* q)
{
    // Normalised first, so scaled quaternions give the same angles as their unit form and an
    // all-zero one gives those of identity.
    return QuaternionToEuler(NormalizeOrIdentity(*q));
}

Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler)
{
    return EulerToQuaternion(*euler);
}

void Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToAxisAngleRad(const Quaternionf* q, Vector3f* axis, float* angle)
{
    // An all-zero quaternion becomes identity here and so comes out as angle 0 about the x axis.
    const Quaternionf n = NormalizeOrIdentity(*q);
    *angle = 2.0f * std::acos(n.w);
    if (std::fabs(*angle) < 1e-6f)
    {
        *axis = Vector3f::xAxis;
        return;
    }
    *axis = Vector3f(n.x, n.y, n.z) / std::sqrt(1.0f - n.w * n.w);
}

// Takes the axis first and the angle in radians, while AngleAxis takes degrees first; both end in
// the same helper.
Quaternionf Quaternion_CUSTOM_INTERNAL_CALL_AxisAngle(const Vector3f* axis, float radians)
{
    return AxisHalfAngleToQuaternion(*axis, radians * 0.5f);
}

// Returns the matrix alone. Invert below runs the same routine and also tells the script whether
// it succeeded.
Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse(const Matrix4x4f* m)
{
    Matrix4x4f result;
    InvertMatrix4x4_Full(m->GetPtr(), result.GetPtr());
    return result;
}

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose(const Matrix4x4f* m)
{
    // Transpose works in place and m points at the script's own matrix, so a copy is turned
    // instead.
    Matrix4x4f result = *m;
    result.Transpose();
    return result;
}

bool Matrix4x4_CUSTOM_INTERNAL_CALL_Invert(const Matrix4x4f* in, Matrix4x4f* out)
{
    return InvertMatrix4x4_Full(in->GetPtr(), out->GetPtr());
}

// An instance property of a value type: the runtime passes the struct by reference.
bool Matrix4x4_Get_Custom_PropIsIdentity(const Matrix4x4f* self)
{
    // Compared within a tolerance of 1e-5, so a matrix that is identity but for small rounding
    // errors still counts.
    return self->IsIdentity(1e-5f);
}

Matrix4x4f Matrix4x4_CUSTOM_INTERNAL_CALL_TRS(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale)
{
    Matrix4x4f result;
    result.SetTRS(*position, *rotation, *scale);
    return result;
}

// Plain numbers are passed by value, so this and Perspective are registered without the
// INTERNAL_CALL_ prefix that the functions taking struct pointers carry, get_isIdentity aside.
Matrix4x4f Matrix4x4_CUSTOM_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f m;
    m.SetOrtho(left, right, bottom, top, zNear, zFar);
    return m;
}

Matrix4x4f Matrix4x4_CUSTOM_Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f m;
    m.SetPerspective(fov, aspect, zNear, zFar);
    return m;
}

bool Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains(const AABB* bounds, const Vector3f* point)
{
    return bounds->IsInside(*point);
}

float Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance(const AABB* bounds, const Vector3f* point)
{
    // The native function takes the point first, the reverse of the order in which the script
    // passes them.
    return CalculateSqrDistance(*point, *bounds);
}

// The ray comes first here, unlike in the other two Bounds calls, and the distance is returned
// through the pointer.
bool Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay(const Ray* ray, const AABB* bounds, float* distance)
{
    return IntersectRayAABB(*ray, *bounds, distance);
}

int Mathf_CUSTOM_ClosestPowerOfTwo(int value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    const uint32_t next = NextPowerOfTwoUnsigned(v);
    const uint32_t previous = next / 2;
    // A tie goes up: 6 is two away from both 4 and 8 and gives 8, while 5 gives 4. An exact power
    // has distance 0 to next and returns itself, and 0 gives 0.
    return static_cast<int>(v - previous < next - v ? previous : next);
}

float Mathf_CUSTOM_GammaToLinearSpace(float value)
{
    return GammaToLinearSpace(value);
}

float Mathf_CUSTOM_LinearToGammaSpace(float value)
{
    return LinearToGammaSpace(value);
}

bool Mathf_CUSTOM_IsPowerOfTwo(int value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    // Subtracting one flips the lowest set bit and the zeros below it, so the AND is zero when at
    // most one bit is set: 8 & 7 is 0, 6 & 5 is 4. An input of 0 also gives true.
    return (v & (v - 1)) == 0;
}

int Mathf_CUSTOM_NextPowerOfTwo(int value)
{
    return static_cast<int>(NextPowerOfTwoUnsigned(static_cast<uint32_t>(value)));
}

float Mathf_CUSTOM_PerlinNoise(float x, float y)
{
    // Shifts and scales the noise so that -0.69 maps to 0 and 0.793 to 1; raw 0 gives about 0.465.
    // Nothing is clamped, so noise beyond those two values lands outside 0 to 1.
    return (PerlinNoise::Noise(x, y) + 0.69f) / 1.483f;
}

// Index i here belongs to index i in s_Math_IcallFuncs. The function pointers are stored untyped,
// so the compiler cannot notice a swapped pair or a wrong signature.
const char* const s_Math_IcallNames[] = {
    "KorvaEngine.Vector3::INTERNAL_CALL_Slerp",
    "KorvaEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize2",
    "KorvaEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize3",
    "KorvaEngine.Vector3::INTERNAL_CALL_RotateTowards",
    "KorvaEngine.Quaternion::INTERNAL_CALL_AngleAxis",
    "KorvaEngine.Quaternion::INTERNAL_CALL_FromToRotation",
    "KorvaEngine.Quaternion::INTERNAL_CALL_LookRotation",
    "KorvaEngine.Quaternion::INTERNAL_CALL_Slerp",
    "KorvaEngine.Quaternion::INTERNAL_CALL_Lerp",
    "KorvaEngine.Quaternion::INTERNAL_CALL_UnclampedSlerp",
    "KorvaEngine.Quaternion::INTERNAL_CALL_Inverse",
    "KorvaEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad",
    "KorvaEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
    "KorvaEngine.Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad",
    "KorvaEngine.Quaternion::INTERNAL_CALL_AxisAngle",
    "KorvaEngine.Matrix4x4::INTERNAL_CALL_Inverse",
    "KorvaEngine.Matrix4x4::INTERNAL_CALL_Transpose",
    "KorvaEngine.Matrix4x4::INTERNAL_CALL_Invert",
    "KorvaEngine.Matrix4x4::get_isIdentity",
    "KorvaEngine.Matrix4x4::INTERNAL_CALL_TRS",
    "KorvaEngine.Matrix4x4::Ortho",
    "KorvaEngine.Matrix4x4::Perspective",
    "KorvaEngine.Bounds::INTERNAL_CALL_Internal_Contains",
    "KorvaEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance",
    "KorvaEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay",
    "KorvaEngine.Mathf::ClosestPowerOfTwo",
    "KorvaEngine.Mathf::GammaToLinearSpace",
    "KorvaEngine.Mathf::LinearToGammaSpace",
    "KorvaEngine.Mathf::IsPowerOfTwo",
    "KorvaEngine.Mathf::NextPowerOfTwo",
    "KorvaEngine.Mathf::PerlinNoise",
};

const void* const s_Math_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Vector3_CUSTOM_INTERNAL_CALL_Slerp),
    reinterpret_cast<const void*>(&Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize2),
    reinterpret_cast<const void*>(&Vector3_CUSTOM_INTERNAL_CALL_Internal_OrthoNormalize3),
    reinterpret_cast<const void*>(&Vector3_CUSTOM_INTERNAL_CALL_RotateTowards),
    reinterpret_cast<const void*>(&Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis),
    reinterpret_cast<const void*>(&Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation),
    reinterpret_cast<const void*>(&Quaternion_CUSTOM_INTERNAL_CALL_LookRotation),
    reinterpret_cast<const void*>(&Quaternion_CUSTOM_INTERNAL_CALL_Slerp),
    reinterpret_cast<const void*>(&Quaternion_CUSTOM_INTERNAL_CALL_Lerp),
    reinterpret_cast<const void*>(&Quaternion_CUSTOM_INTERNAL_CALL_UnclampedSlerp),
    reinterpret_cast<const void*>(&Quaternion_CUSTOM_INTERNAL_CALL_Inverse),
    reinterpret_cast<const void*>(&Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad),
    reinterpret_cast<const void*>(&Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad),
    reinterpret_cast<const void*>(&Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToAxisAngleRad),
    reinterpret_cast<const void*>(&Quaternion_CUSTOM_INTERNAL_CALL_AxisAngle),
    reinterpret_cast<const void*>(&Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse),
    reinterpret_cast<const void*>(&Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose),
    reinterpret_cast<const void*>(&Matrix4x4_CUSTOM_INTERNAL_CALL_Invert),
    reinterpret_cast<const void*>(&Matrix4x4_Get_Custom_PropIsIdentity),
    reinterpret_cast<const void*>(&Matrix4x4_CUSTOM_INTERNAL_CALL_TRS),
    reinterpret_cast<const void*>(&Matrix4x4_CUSTOM_Ortho),
    reinterpret_cast<const void*>(&Matrix4x4_CUSTOM_Perspective),
    reinterpret_cast<const void*>(&Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains),
    reinterpret_cast<const void*>(&Bounds_CUSTOM_INTERNAL_CALL_Internal_SqrDistance),
    reinterpret_cast<const void*>(&Bounds_CUSTOM_INTERNAL_CALL_Internal_IntersectRay),
    reinterpret_cast<const void*>(&Mathf_CUSTOM_ClosestPowerOfTwo),
    reinterpret_cast<const void*>(&Mathf_CUSTOM_GammaToLinearSpace),
    reinterpret_cast<const void*>(&Mathf_CUSTOM_LinearToGammaSpace),
    reinterpret_cast<const void*>(&Mathf_CUSTOM_IsPowerOfTwo),
    reinterpret_cast<const void*>(&Mathf_CUSTOM_NextPowerOfTwo),
    reinterpret_cast<const void*>(&Mathf_CUSTOM_PerlinNoise),
};

// Counts the names only. A new member needs an entry at the same position in both tables and a
// higher number here.
static_assert(sizeof(s_Math_IcallNames) / sizeof(s_Math_IcallNames[0]) == 31, "31 math members");
}

// Scripts can reach these functions only after this has run.
void ExportMath()
{
    AddInternalCalls(s_Math_IcallNames, s_Math_IcallFuncs);
}
