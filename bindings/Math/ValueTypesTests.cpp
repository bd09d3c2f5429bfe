// The script value types' own arithmetic (quaternion and matrix products, TRS, the inverse,
// Euler angles, interpolation, SmoothDamp, text) against a double-precision reference over a
// table of random inputs.
#include "bindings/Debug/ServiceScriptsTestUtility.h"

#include <cmath>
#include <random>

using namespace ServiceScripts;

namespace
{
const double kPi = 3.14159265358979323846;

struct DQ
{
    double x, y, z, w;
};
struct DV
{
    double x, y, z;
};

DQ Mul(const DQ& a, const DQ& b)
{
    return { a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z };
}
// The conjugate serves as the inverse, so q must have unit length; the inputs are normalized for
// this reason.
DV Rotate(const DQ& q, const DV& v)
{
    const DQ r = Mul(Mul(q, DQ { v.x, v.y, v.z, 0.0 }), DQ { -q.x, -q.y, -q.z, q.w });
    return { r.x, r.y, r.z };
}
// Unlike a general axis-angle helper this does not normalize, so the axis must be a unit vector.
// The factor pi / 360 yields the half angle in radians.
DQ About(double ax, double ay, double az, double degrees)
{
    const double h = degrees * kPi / 360.0;
    return { ax * std::sin(h), ay * std::sin(h), az * std::sin(h), std::cos(h) };
}
// Scales first, then rotates, then translates. Nesting two calls gives the reference for a product
// of two matrices.
DV Trs(const DV& p, const DQ& q, const DV& s, const DV& v) // p + q·(s∘v)
{
    const DV r = Rotate(q, DV { s.x * v.x, s.y * v.y, s.z * v.z });
    return { p.x + r.x, p.y + r.y, p.z + r.z };
}
double Length(const DV& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
}

TEST(ValueTypes, ProductsTransformsAndInterpolationsMatchTheReference)
{
    // The fixed seed repeats the same sequence, so a case number in a failure message can be found
    // again.
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const int cases = 200;
    std::vector<float> inputs;
    std::vector<DQ> as, bs;
    for (int c = 0; c < cases; ++c)
    {
        for (int q = 0; q < 2; ++q)
        {
            float v[4];
            double length = 0;
            // Draws again while the squared length is under 0.01, since normalizing a very short
            // vector would magnify its rounding error.
            do
            {
                length = 0;
                for (float& x : v)
                {
                    x = unit(random);
                    length += (double)x * x;
                }
            } while (length < 0.01);
            for (float& x : v)
                x = (float)(x / std::sqrt(length));
            // Starts a record of 18 floats: a at 0, b at 4, v at 8, p at 11, s at 14 and t at 17.
            // The reading code below relies on this order and length.
            inputs.insert(inputs.end(), v, v + 4);
            (q == 0 ? as : bs).push_back(DQ { v[0], v[1], v[2], v[3] });
        }
        for (int i = 0; i < 6; ++i)
            inputs.push_back(unit(random) * 5.0f);
        for (int i = 0; i < 3; ++i)
            inputs.push_back(0.5f + (unit(random) + 1.0f)); // scale 0.5 .. 2.5
        // Values run from -1.5 to 1.5, so the clamping is exercised at both ends.
        inputs.push_back(unit(random) * 1.5f); // t, also outside 0..1
    }
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_single_class(), inputs.size());
    memcpy(mono_array_addr_with_size(array, sizeof(float), 0), inputs.data(), inputs.size() * sizeof(float));
    void* arguments[] = { array };
    const std::vector<float> out = ArrayOf<float>(Call("ValueTypeCases", "Evaluate", arguments, 1));
    // Per case: product at 0, rotated vector at 4, transformed point at 7, combined transforms at
    // 10, v recovered at 13, interpolation at 16, Euler quaternion at 19 and the two angles at 23
    // and 24.
    const int outputs = 25;
    ASSERT_EQ((size_t)(cases * outputs), out.size());
    for (int c = 0; c < cases; ++c)
    {
        const float* in = &inputs[c * 18];
        const float* o = &out[c * outputs];
        // These were stored from the rounded floats, so the reference starts from exactly the
        // values the script received.
        const DQ a = as[c], b = bs[c];
        const DV v { in[8], in[9], in[10] }, p { in[11], in[12], in[13] }, s { in[14], in[15], in[16] };
        // The interpolation clamps, so the reference does too: 1.4 counts as 1 and -0.3 as 0.
        const double t = std::min(1.0, std::max(0.0, (double)in[17]));
        const DQ ab = Mul(a, b);
        const double expected[] = {
            ab.x, ab.y, ab.z, ab.w,
            Rotate(a, v).x, Rotate(a, v).y, Rotate(a, v).z,
            Trs(p, a, s, v).x, Trs(p, a, s, v).y, Trs(p, a, s, v).z,
            Trs(p, a, s, Trs(v, b, DV { 1, 1, 1 }, p)).x, Trs(p, a, s, Trs(v, b, DV { 1, 1, 1 }, p)).y, Trs(p, a, s, Trs(v, b, DV { 1, 1, 1 }, p)).z,
            v.x, v.y, v.z,
            p.x + (v.x - p.x) * t, p.y + (v.y - p.y) * t, p.z + (v.z - p.z) * t,
        };
        for (int i = 0; i < 19; ++i)
        {
            // The tolerance is absolute below 1 and relative above it. Outputs from 10 on get five
            // times more room: for an expected 10 it is 4e-4 before that point and 2e-3 after.
            const double tolerance = 1e-5 * std::max(1.0, std::fabs(expected[i])) * (i >= 10 ? 20.0 : 4.0);
            EXPECT_NEAR(expected[i], o[i], tolerance) << "case " << c << " output " << i;
        }
        // Euler in degrees: z first, then x, then y; either sign of the quaternion.
        const DQ euler = Mul(Mul(About(0, 1, 0, p.y * 100.0f), About(1, 0, 0, p.x * 100.0f)), About(0, 0, 1, p.z * 100.0f));
        // The angles are p times 100, up to 500 degrees either way, so turns beyond a full circle
        // are covered as well.
        const double dot = euler.x * o[19] + euler.y * o[20] + euler.z * o[21] + euler.w * o[22];
        EXPECT_NEAR(1.0, std::fabs(dot), 1e-5) << "case " << c << " Euler";
        // The absolute value picks the shorter way round, and the cap at 1 keeps rounding from
        // pushing acos out of its domain.
        const double cosine = std::min(1.0, std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w));
        // The arc cosine is half the rotation angle, hence 360 and not 180: a cosine of 0.7071
        // gives 90 degrees. The steep slope of acos near 1 explains the wide 0.05.
        EXPECT_NEAR(std::acos(cosine) * 360.0 / kPi, o[23], 0.05) << "case " << c << " Quaternion.Angle";
        const double vp = (v.x * p.x + v.y * p.y + v.z * p.z) / (Length(v) * Length(p));
        EXPECT_NEAR(std::acos(std::min(1.0, std::max(-1.0, vp))) * 180.0 / kPi, o[24], 0.05) << "case " << c << " Vector3.Angle";
    }
}

TEST(ValueTypes, SmoothDampFollowsTheCriticallyDampedStep)
{
    float target = 2.0f, smoothTime = 0.5f, deltaTime = 1.0f / 60.0f;
    int frames = 180;
    void* arguments[] = { &target, &smoothTime, &deltaTime, &frames };
    const std::vector<float> out = ArrayOf<float>(Call("ValueTypeCases", "SmoothDampStep", arguments, 4));
    ASSERT_EQ((size_t)frames * 2, out.size());
    // The closed form below starts at 0 at rest. With omega = 4, half a second gives 2 * (1 - 3 *
    // exp(-2)), about 1.19.
    const double omega = 2.0 / smoothTime;
    float previous = 0.0f;
    for (int i = 0; i < frames; ++i)
    {
        // Outputs are taken after each step, so frame 0 already stands at one delta time.
        const double time = (i + 1) * deltaTime;
        const double exact = target * (1.0 - (1.0 + omega * time) * std::exp(-omega * time));
        EXPECT_NEAR(exact, out[2 * i], 0.01 * target) << "frame " << i;
        // Each frame holds two floats, the scalar result and then the vector one, which must agree
        // along a single axis.
        EXPECT_FLOAT_EQ(out[2 * i], out[2 * i + 1]) << "the vector form along one axis, frame " << i;
        EXPECT_GE(out[2 * i], previous) << "frame " << i;
        EXPECT_LE(out[2 * i], target) << "no overshoot, frame " << i;
        previous = out[2 * i];
    }
}

TEST(ValueTypes, TextsUseOneDecimalAndTheInvariantCulture)
{
    // The decimals depend on the type: one for vectors, quaternions and bounds, two for the
    // rectangle, three for the colour. The decimal mark must be a point under any system locale,
    // since commas separate the parts.
    EXPECT_EQ((std::vector<std::string> { "(1.0, -2.3, 3.1)", "(0.0, 0.5, -0.5, 1.0)", "(0.0, 10.0)", "RGBA(1.000, 0.500, 0.250, 1.000)",
                  "(x:1.00, y:2.00, width:3.00, height:4.00)", "Center: (0.0, 0.0, 0.0), Extents: (0.5, 0.5, 0.5)" }),
        StringArrayOf(Call("ValueTypeCases", "Texts")));
}
