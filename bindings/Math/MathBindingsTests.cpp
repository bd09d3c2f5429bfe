// The math internal calls reached from script code: the edge cases of each member against
// values worked out by hand or by a double-precision reference written here.
#include "bindings/Math/MathBindings.h"

#include "bindings/Debug/ServiceScriptsTestUtility.h"

#include <algorithm>
#include <climits>
#include <cmath>

using namespace ServiceScripts;

namespace
{
// Script calls receive these values only by address, so the fields must stay plain floats in x, y,
// z order with nothing added.
struct V3
{
    float x, y, z;
};
// The scalar part w comes last, so the identity is { 0, 0, 0, 1 }; a w-first reading would
// scramble each quaternion passed below.
struct Q
{
    float x, y, z, w;
};

// Kept in double so that the reference error stays far below the float tolerances of the checks.
const double kPiDouble = 3.14159265358979323846;

// Runs a static test method of the script class MathCases and unpacks the float array it returns.
// The arguments are addresses of the caller's locals, in the order of the script method's
// parameters.
std::vector<float> CallFloats(const char* method, std::initializer_list<void*> arguments)
{
    // The elements of an initializer_list are const, while the call takes a mutable void**, hence
    // the copy.
    std::vector<void*> args(arguments);
    return ArrayOf<float>(Call("MathCases", method, args.data(), (int)args.size()));
}

// Double-precision Hamilton product and rotation, kept apart from the engine's float code.
struct DQ
{
    double x, y, z, w;
};
// The right operand acts first: rotating by Mul(a, b) turns by b and then by a. The Euler
// reference below depends on this order.
DQ Mul(const DQ& a, const DQ& b)
{
    return { a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z };
}
// Takes the full angle in degrees; dividing by 360 rather than 180 gives the half angle a
// quaternion stores, so 90 becomes pi / 4. The axis may have any length except zero, because s
// divides by it.
DQ AxisAngle(double ax, double ay, double az, double degrees)
{
    const double h = degrees * kPiDouble / 360.0;
    const double s = std::sin(h) / std::sqrt(ax * ax + ay * ay + az * az);
    return { ax * s, ay * s, az * s, std::cos(h) };
}
// Computes q * p * conjugate(q) with the vector as a quaternion of w = 0. The conjugate stands in
// for the inverse only when q has unit length, so pass unit quaternions.
void Rotate(const DQ& q, const double v[3], double out[3])
{
    const DQ p { v[0], v[1], v[2], 0.0 };
    const DQ r = Mul(Mul(q, p), DQ { -q.x, -q.y, -q.z, q.w });
    out[0] = r.x;
    out[1] = r.y;
    out[2] = r.z;
}
// Same rotation: q and -q both count.
void ExpectSameRotation(const DQ& expected, const float* q, double tolerance, const char* what)
{
    // For unit quaternions the absolute dot product is the cosine of half the angle between the
    // two rotations. It is flat near 1, so the tolerance is looser than it looks: 1e-5 still lets
    // through about half a degree.
    const double dot = expected.x * q[0] + expected.y * q[1] + expected.z * q[2] + expected.w * q[3];
    EXPECT_NEAR(1.0, std::fabs(dot), tolerance) << what << ": (" << q[0] << ", " << q[1] << ", " << q[2] << ", " << q[3] << ")";
}
}

TEST(MathBindings, VectorSlerpClampsAndQuaternionUnclampedSlerpExtrapolates)
{
    V3 a { 1, 0, 0 };
    V3 b { 0, 3, 0 };
    // With t held to 1 the result is b itself, including its length of 3. Extrapolating would
    // swing the direction past the y axis.
    const std::vector<float> slerp = CallFloats("VectorSlerpAtTwo", { &a, &b });
    EXPECT_NEAR(0.0f, slerp[0], 1e-5f);
    EXPECT_NEAR(3.0f, slerp[1], 1e-5f);
    EXPECT_NEAR(0.0f, slerp[2], 1e-5f);

    Q identity { 0, 0, 0, 1 };
    const DQ quarter = AxisAngle(0, 1, 0, 90);
    Q turn { (float)quarter.x, (float)quarter.y, (float)quarter.z, (float)quarter.w };
    float t = 2.0f;
    // The result packs three quaternions of four floats: Slerp at 0, UnclampedSlerp at 4 and Lerp
    // at 8.
    const std::vector<float> q = CallFloats("QuaternionInterpolations", { &identity, &turn, &t });
    ExpectSameRotation(quarter, &q[0], 1e-5, "Slerp at 2 stops at b");
    ExpectSameRotation(AxisAngle(0, 1, 0, 180), &q[4], 1e-5, "UnclampedSlerp at 2 turns twice as far");
    ExpectSameRotation(quarter, &q[8], 1e-5, "Lerp at 2 stops at b");

    // Lerp takes the short way round and stays of unit length.
    Q negated { -turn.x, -turn.y, -turn.z, -turn.w };
    // The negated quaternion is the same quarter turn, but its dot product with the identity is
    // negative. Blending without flipping the sign would go the long way and give 135 degrees
    // about -y instead of 45 about y.
    t = 0.5f;
    const std::vector<float> half = CallFloats("QuaternionInterpolations", { &identity, &negated, &t });
    ExpectSameRotation(AxisAngle(0, 1, 0, 45), &half[0], 1e-5, "Slerp halfway");
    ExpectSameRotation(AxisAngle(0, 1, 0, 45), &half[8], 1e-5, "Lerp halfway");
    // An unnormalized blend fails here: the midpoint of the chord has length cos(22.5°), about
    // 0.924, and a squared length of about 0.854.
    EXPECT_NEAR(1.0f, half[8] * half[8] + half[9] * half[9] + half[10] * half[10] + half[11] * half[11], 1e-5f);
}

TEST(MathBindings, InverseOfANonUnitQuaternionIsItsConjugate)
{
    Q q { 1, 2, 3, 4 };
    // The squared length is 30, so a full inverse would hold -1/30 and so on. The call only flips
    // the signs of x, y and z, which is exact and allows comparison with equality.
    EXPECT_EQ((std::vector<float> { -1, -2, -3, 4 }), CallFloats("Inverse", { static_cast<void*>(&q) }));
}

TEST(MathBindings, LookRotationFallsBackToFromToAndLogsAZeroForward)
{
    // Using the same vector for forward and up leaves no sideways axis, as their cross product is
    // zero.
    V3 up { 0, 1, 0 };
    const std::vector<float> parallel = CallFloats("LookRotation", { &up, &up });
    // (0, 0, 1) turned onto (0, 1, 0): a quarter turn about -x.
    ExpectSameRotation(AxisAngle(-1, 0, 0, 90), parallel.data(), 1e-6, "forward along up");

    V3 zero { 0, 0, 0 };
    // The recorder has to exist before the call whose message it is to find.
    ServiceLogRecorder recorder;
    const std::vector<float> none = CallFloats("LookRotation", { &zero, &up });
    EXPECT_EQ((std::vector<float> { 0, 0, 0, 1 }), none);
    const LoggedEntry* entry = recorder.Find("Look rotation viewing vector is zero");
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(4, entry->mode);

    // This forward has length sqrt(2), so the call must normalize it. Equal x and z parts mean a
    // 45 degree turn from +z about y.
    V3 forward { 1, 0, 1 };
    ExpectSameRotation(AxisAngle(0, 1, 0, 45), CallFloats("LookRotation", { &forward, &up }).data(), 1e-6, "a proper frame");
}

TEST(MathBindings, AxisRotationsOfAZeroAxisAndTheAxisAngleReadBack)
{
    V3 zero { 0, 0, 0 };
    float angle = 37.0f;
    // The eight floats are two quaternions, the degree form first and the radian form second.
    // Exact equality also rules out the NaN that dividing by a zero axis length would bring.
    EXPECT_EQ((std::vector<float> { 0, 0, 0, 1, 0, 0, 0, 1 }), CallFloats("AngleAxis", { &angle, &zero }));

    // The axis has length 2, yet the result must equal the turn about the unit axis.
    V3 z { 0, 0, 2 };
    angle = 90.0f;
    const std::vector<float> both = CallFloats("AngleAxis", { &angle, &z });
    ExpectSameRotation(AxisAngle(0, 0, 1, 90), &both[0], 1e-6, "degrees");
    ExpectSameRotation(AxisAngle(0, 0, 1, 90), &both[4], 1e-6, "radians");

    // Scaling by 3 lifts w from about 0.707 to 2.12, which lies outside the domain of acos. The
    // read-back only gives 90 degrees if it normalizes first.
    Q scaled { both[0] * 3, both[1] * 3, both[2] * 3, both[3] * 3 };
    const std::vector<float> read = CallFloats("ToAngleAxis", { static_cast<void*>(&scaled) });
    EXPECT_NEAR(90.0f, read[0], 1e-3f);
    EXPECT_NEAR(1.0f, read[3], 1e-5f);
    Q identity { 0, 0, 0, 1 };
    // The first float is the angle and the other three the axis. An identity has no axis of its
    // own, and x is reported by convention with angle 0.
    EXPECT_EQ((std::vector<float> { 0, 1, 0, 0 }), CallFloats("ToAngleAxis", { static_cast<void*>(&identity) }));

    V3 x { 1, 0, 0 };
    // A zero vector has no direction to turn from or to, so either position must yield the exact
    // identity.
    EXPECT_EQ((std::vector<float> { 0, 0, 0, 1 }), CallFloats("FromToRotation", { &zero, &x }));
    EXPECT_EQ((std::vector<float> { 0, 0, 0, 1 }), CallFloats("FromToRotation", { &x, &zero }));
}

TEST(MathBindings, EulerAnglesBothWaysAgainstTheReference)
{
    // Z first, then X, then Y; angles read back in 0..360.
    const struct { float x, y, z; } cases[] = { { 30, 45, 60 }, { 10, 200, 350 }, { 80, 0, 0 }, { 0, -90, 0 }, { 45, 135, 270 } };
    // Every x here stays short of 90 degrees. At exactly 90 the y and z turns share an axis and
    // could not be read back separately.
    for (const auto& row : cases)
    {
        V3 degrees { row.x, row.y, row.z };
        // Elements 0 to 3 are the quaternion built from the angles, 4 to 6 the angles read back
        // from it.
        const std::vector<float> out = CallFloats("Euler", { static_cast<void*>(&degrees) });
        // The rightmost factor acts first, so this product applies z, then x, then y.
        const DQ reference = Mul(Mul(AxisAngle(0, 1, 0, row.y), AxisAngle(1, 0, 0, row.x)), AxisAngle(0, 0, 1, row.z));
        ExpectSameRotation(reference, out.data(), 1e-5, "Euler");
        const float expected[3] = { row.x, row.y, row.z };
        for (int i = 0; i < 3; ++i)
        {
            // Adding 360 before fmod brings negative inputs into range: -90 becomes 270, while 45
            // becomes 405 and then 45 again.
            const float wrapped = std::fmod(expected[i] + 360.0f, 360.0f);
            const float got = out[4 + i];
            // The remainder folds the difference into -180..180, so 359.999 read back for an
            // expected 0 counts as an error of 0.001 and not of nearly 360.
            EXPECT_NEAR(0.0f, std::remainder(got - wrapped, 360.0f), 2e-3f) << row.x << " " << row.y << " " << row.z << " axis " << i;
            // Rounding may leave a value a hair below zero, but 360 itself must never appear.
            EXPECT_GE(got, -1e-2f);
            EXPECT_LT(got, 360.0f);
        }
    }
    // A non-unit quaternion reads as its normalized form; a tiny one as the identity.
    Q doubled { 0, 0.7071068f * 2, 0, 0.7071068f * 2 };
    const std::vector<float> angles = CallFloats("EulerOf", { static_cast<void*>(&doubled) });
    EXPECT_NEAR(90.0f, angles[1], 1e-3f);
    // Its direction is that of the 90 degree turn above, so normalizing would give 90. The squared
    // length of about 2e-14 must be treated as too small instead.
    Q tiny { 0, 1e-7f, 0, 1e-7f };
    EXPECT_EQ((std::vector<float> { 0, 0, 0 }), CallFloats("EulerOf", { static_cast<void*>(&tiny) }));
}

TEST(MathBindings, OrthoNormalizeAndRotateTowards)
{
    // All three inputs lie along z, so only the normal keeps a direction and the other two must be
    // made up.
    V3 normal { 0, 0, 5 };
    V3 tangent { 0, 0, 1 };
    V3 binormal { 0, 0, 2 };
    const std::vector<float> o = CallFloats("OrthoNormalize", { &normal, &tangent, &binormal });
    EXPECT_EQ((std::vector<float> { 0, 0, 1 }), std::vector<float>(o.begin(), o.begin() + 3));
    // A tangent along the normal becomes a unit vector perpendicular to it.
    EXPECT_NEAR(1.0f, o[3] * o[3] + o[4] * o[4] + o[5] * o[5], 1e-5f);
    // The normal is z, so perpendicular to it means no z part. Which direction in the xy plane is
    // chosen stays open.
    EXPECT_NEAR(0.0f, o[5], 1e-6f);
    // The binormal along the normal becomes normal × tangent.
    EXPECT_NEAR(-o[10], o[12], 1e-5f);
    // With tangent (tx, ty, 0) in elements 9 to 11, (0, 0, 1) × tangent is (-ty, tx, 0), which is
    // what elements 12 to 14 must hold.
    EXPECT_NEAR(o[9], o[13], 1e-5f);
    EXPECT_NEAR(0.0f, o[14], 1e-5f);

    V3 current { 2, 0, 0 };
    V3 target { 0, 4, 0 };
    float radians = (float)(kPiDouble / 4);
    float magnitude = 1.0f;
    // Direction and length move separately. The vectors are 90 degrees apart and the turn is
    // limited to 45; the length goes from 2 towards 4 by at most 1, giving 3 and so about (2.12,
    // 2.12, 0).
    const std::vector<float> r = CallFloats("RotateTowards", { &current, &target, &radians, &magnitude });
    EXPECT_NEAR(3.0f * std::cos(kPiDouble / 4), r[0], 1e-5f);
    EXPECT_NEAR(3.0f * std::sin(kPiDouble / 4), r[1], 1e-5f);
}

TEST(MathBindings, MatrixInverseTransposeAndIdentityTest)
{
    // Storage is column by column. The second column is twice the first, so the determinant is
    // zero.
    float singular[16] = { 1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 0 };
    EXPECT_EQ(std::vector<float>(16, 0.0f), CallFloats("MatrixInverse", { static_cast<void*>(singular) }));
    // Invert reports the failure and writes zeros over what the output held.
    float written[16];
    // The sevens make an output that was left untouched distinguishable from one that was cleared.
    std::fill(written, written + 16, 7.0f);
    void* invertArguments[] = { singular, written };
    EXPECT_FALSE(Unbox<bool>(CallEngine("Matrix4x4", "Invert", invertArguments, 2)));
    EXPECT_EQ(std::vector<float>(16, 0.0f), std::vector<float>(written, written + 16));
    // Powers of two have exact float reciprocals, so the inverse can be compared with equality.
    // The output buffer still holds zeros from the failed call, so success has to overwrite them.
    float diagonal[16] = { 2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 1 };
    void* diagonalArguments[] = { diagonal, written };
    EXPECT_TRUE(Unbox<bool>(CallEngine("Matrix4x4", "Invert", diagonalArguments, 2)));
    EXPECT_EQ((std::vector<float> { 0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, 0, 0, 0, 1 }), std::vector<float>(written, written + 16));

    V3 position { 1, -2, 3 };
    const DQ rotation = AxisAngle(1, 2, 3, 70);
    Q q { (float)rotation.x, (float)rotation.y, (float)rotation.z, (float)rotation.w };
    V3 scale { 2, 0.5f, 3 };
    // The matrix is not const because its data is later passed as an argument through a void
    // pointer.
    std::vector<float> trs = CallFloats("TRS", { &position, &q, &scale });
    // Each column is the rotated, scaled axis; the translation sits in elements 12 to 14.
    const double axes[3][3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
    const float scales[3] = { scale.x, scale.y, scale.z };
    for (int c = 0; c < 3; ++c)
    {
        double rotated[3];
        Rotate(rotation, axes[c], rotated);
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(rotated[r] * scales[c], trs[r + 4 * c], 1e-5) << r << ", " << c;
        // The bottom row of an affine matrix is 0, 0, 0, 1 and must be exact, as no rounding
        // enters it.
        EXPECT_EQ(0.0f, trs[3 + 4 * c]);
    }
    EXPECT_EQ(1.0f, trs[12]);
    EXPECT_EQ(-2.0f, trs[13]);
    EXPECT_EQ(3.0f, trs[14]);
    EXPECT_EQ(1.0f, trs[15]);

    const std::vector<float> inverse = CallFloats("MatrixInverse", { static_cast<void*>(trs.data()) });
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            // Multiplies row r of the matrix by column c of the inverse, summing in double so that
            // the check adds next to no error of its own.
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += (double)trs[r + 4 * k] * inverse[k + 4 * c];
            EXPECT_NEAR(r == c ? 1.0 : 0.0, sum, 1e-5) << r << ", " << c;
        }
    const std::vector<float> transposed = CallFloats("Transpose", { static_cast<void*>(trs.data()) });
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(trs[c + 4 * r], transposed[r + 4 * c]);

    // The limit is strict: an offset of exactly 1e-5 already fails and 0.99e-5 passes. On the
    // diagonal the offset meets a 1, where float spacing is about 6e-8, so the extra one percent
    // keeps the rounded difference beyond the limit.
    const struct { int index; float offset; bool identity; } cases[] = {
        { 4, 1e-5f, false }, { 4, 0.99e-5f, true }, { 15, -1e-5f * 1.01f, false }, { 0, 0.0f, true }, { 7, -1e-5f, false },
    };
    for (const auto& row : cases)
    {
        int index = row.index;
        float offset = row.offset;
        void* arguments[] = { &index, &offset };
        EXPECT_EQ(row.identity, Unbox<bool>(Call("MathCases", "IsIdentityWithOffset", arguments, 2))) << row.index << " " << row.offset;
    }
}

TEST(MathBindings, ProjectionMatrices)
{
    // Half of 90 degrees has cotangent 1, which gives p[5] = 1 and p[0] = 1 / aspect = 0.5. Depth
    // follows from near 1 and far 3: p[10] = -(3 + 1) / 2 = -2 and p[14] = -2 * 3 * 1 / 2 = -3.
    // The -1 in p[11] makes w equal to -z, as the view looks down -z.
    float fov = 90, aspect = 2, zNear = 1, zFar = 3;
    const std::vector<float> p = CallFloats("Perspective", { &fov, &aspect, &zNear, &zFar });
    EXPECT_NEAR(0.5f, p[0], 1e-6f);
    EXPECT_NEAR(1.0f, p[5], 1e-6f);
    EXPECT_NEAR(-2.0f, p[10], 1e-6f);
    EXPECT_NEAR(-1.0f, p[11], 1e-6f);
    EXPECT_NEAR(-3.0f, p[14], 1e-6f);
    EXPECT_EQ(0.0f, p[15]);

    // Scales are 2 / width = 0.5, 2 / height = 2 and -2 / depth = -0.5. The y range 0..1 is off
    // centre, hence the shift of -1 in o[13]. A near plane of 0 is valid here because nothing is
    // divided by depth.
    float left = -2, right = 2, bottom = 0, top = 1, n = 0, f = 4;
    const std::vector<float> o = CallFloats("Ortho", { &left, &right, &bottom, &top, &n, &f });
    EXPECT_NEAR(0.5f, o[0], 1e-6f);
    EXPECT_NEAR(2.0f, o[5], 1e-6f);
    EXPECT_NEAR(-0.5f, o[10], 1e-6f);
    EXPECT_NEAR(0.0f, o[12], 1e-6f);
    EXPECT_NEAR(-1.0f, o[13], 1e-6f);
    EXPECT_NEAR(-1.0f, o[14], 1e-6f);
    EXPECT_EQ(1.0f, o[15]);
}

TEST(MathBindings, BoundsContainmentDistanceAndRays)
{
    V3 center { 0, 0, 0 };
    // The size is the full edge length, so the box spans -1 to 1 on each axis.
    V3 size { 2, 2, 2 };
    const struct { V3 point; float contains; float sqrDistance; } points[] = {
        { { 1, 1, 1 }, 1, 0 }, { { 0, 0.5f, 0 }, 1, 0 }, { { 3, 0, 0 }, 0, 4 }, { { 2, 2, -1 }, 0, 2 },
    };
    // The corner (1, 1, 1) counts as inside. For (2, 2, -1) the excess is 1 on x and 1 on y and
    // none on z, so the squared distance is 2.
    for (const auto& row : points)
    {
        V3 point = row.point;
        EXPECT_EQ((std::vector<float> { row.contains, row.sqrDistance }), CallFloats("ContainsAndSqrDistance", { &center, &size, &point }));
    }

    // The distance is where the line enters the box: from -5 to the face at -1 is 4, and from the
    // centre the entry lies behind at -1. A miss gives 0 for both floats, so the distance means
    // something only when the hit flag is 1.
    const struct { V3 origin, direction; float hit, distance; const char* name; } rays[] = {
        { { 0, 0, 0 }, { 1, 0, 0 }, 1, -1, "from inside: negative entry" },
        { { -5, 0.5f, 0 }, { 1, 0, 0 }, 1, 4, "from outside" },
        { { 5, 0, 0 }, { 1, 0, 0 }, 0, 0, "box behind" },
        { { -5, 3, 0 }, { 1, 0, 0 }, 0, 0, "passing by" },
    };
    for (const auto& row : rays)
    {
        V3 origin = row.origin;
        V3 direction = row.direction;
        const std::vector<float> result = CallFloats("IntersectRay", { &center, &size, &origin, &direction });
        EXPECT_EQ(row.hit, result[0]) << row.name;
        EXPECT_NEAR(row.distance, result[1], 1e-5f) << row.name;
    }
}

TEST(MathBindings, PowersOfTwoIncludingTheEndsOfTheIntRange)
{
    // value, closest, next, is a power.
    const int cases[][4] = {
        { 0, 0, 0, 1 }, { 1, 1, 1, 1 }, { 2, 2, 2, 1 }, { 3, 4, 4, 0 }, { 5, 4, 8, 0 }, { 6, 8, 8, 0 },
        { 1000, 1024, 1024, 0 }, { 1 << 30, 1 << 30, 1 << 30, 1 },
        { -3, 0, 0, 0 },
        // No int power of two lies above 2^30: 2^31 reaches scripts as int.MinValue.
        { (1 << 30) + 1, 1 << 30, INT_MIN, 0 }, { INT_MAX, INT_MIN, INT_MIN, 0 },
        { INT_MIN, INT_MIN, INT_MIN, 1 },
    };
    // Inputs cross as a managed int array, so a single call covers the whole table.
    MonoArray* inputs = mono_array_new(mono_domain_get(), mono_get_int32_class(), sizeof(cases) / sizeof(cases[0]));
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        mono_array_set(inputs, int, i, cases[i][0]);
    void* arguments[] = { inputs };
    const std::vector<int> out = ArrayOf<int>(Call("MathCases", "PowersOfTwo", arguments, 1));
    // Each input yields three ints. A wrong length must end the test here, before the loop indexes
    // past the result.
    ASSERT_EQ(3 * sizeof(cases) / sizeof(cases[0]), out.size());
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        // Ties go up: 3 lies midway between 2 and 4 and gives 4, and 6 gives 8, whereas 5 is
        // nearer to 4. Both 0 and INT_MIN count as powers, having at most one bit set.
        EXPECT_EQ(cases[i][1], out[3 * i]) << "closest of " << cases[i][0];
        EXPECT_EQ(cases[i][2], out[3 * i + 1]) << "next of " << cases[i][0];
        EXPECT_EQ(cases[i][3], out[3 * i + 2]) << "is power " << cases[i][0];
    }
}

TEST(MathBindings, ColorSpaceCurvesAboveOne)
{
    float two = 2.0f;
    const std::vector<float> out = CallFloats("ColorSpace", { static_cast<void*>(&two) });
    // Above 1 the curves are plain powers, about 5.28 and 1.33 for an input of 2. The sRGB segment
    // with its 0.055 offset would give about 4.95 for the first.
    EXPECT_FLOAT_EQ(std::pow(2.0f, 2.4f), out[0]);
    EXPECT_FLOAT_EQ(std::pow(2.0f, 0.41666f), out[1]);
}

TEST(MathBindings, PerlinNoiseMirrorsAndIsCentredAtIntegerPoints)
{
    auto noise = [](float x, float y) {
        void* arguments[] = { &x, &y };
        return Unbox<float>(Call("MathCases", "PerlinNoise", arguments, 2));
    };
    // Gradient noise is zero at lattice points, leaving only the remapping (0 + 0.69) / 1.483,
    // about 0.465.
    for (float x : { 0.0f, 1.0f, 7.0f, 300.0f, -12.0f })
        EXPECT_FLOAT_EQ(0.69f / 1.483f, noise(x, 3.0f)) << x;
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        // Unequal fractional steps in x and y sample many different places within the noise cells.
        const float x = i * 0.37f + 0.11f;
        const float y = i * 0.53f + 0.29f;
        const float value = noise(x, y);
        // Equality is exact, so the sign must be dropped before the noise is evaluated.
        EXPECT_EQ(value, noise(-x, -y)) << x << ", " << y;
        EXPECT_EQ(value, noise(-x, y)) << x << ", " << y;
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    // The noise may stray slightly outside 0..1, hence the margins of 0.2. The spread check
    // rejects a function that returns 0.465 everywhere, which would satisfy all the other checks.
    EXPECT_GT(lowest, -0.2f);
    EXPECT_LT(highest, 1.2f);
    EXPECT_GT(highest - lowest, 0.3f);
}
