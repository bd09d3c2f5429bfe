// The generator's float scaling and the shapes drawn from it. The constants are given by their
// bits: stored replays and seeded scripts depend on the exact values.
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Math/MathConstants.h"

#include <cmath>
#include <cstring>

namespace
{
// Copying the bytes reinterprets the bits without breaking the aliasing rules, as a pointer cast
// would.
float FloatFromBits(uint32_t bits)
{
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

const float kOneThird = FloatFromBits(0x3EAAAAAB);

// Runs downwards: 0 gives 1, 0.25 gives 0.5 and 1 gives −1.
float SignedUnit(Rand& rand)
{
    const float t = rand.GetFloat();
    return 1.0f - t - t;
}
}

// max is excluded in both directions: (5, 2) has span 3 and yields 5, 4 or 3. Equal bounds return
// min without drawing, so the generator does not advance.
int RangedRandom(Rand& rand, int min, int max)
{
    // The span is taken as unsigned so the full int range works without overflow.
    if (min < max)
    {
        const uint32_t span = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
        return static_cast<int>(static_cast<uint32_t>(min) + rand.Get() % span);
    }
    if (min > max)
    {
        const uint32_t span = static_cast<uint32_t>(min) - static_cast<uint32_t>(max);
        return static_cast<int>(static_cast<uint32_t>(min) - rand.Get() % span);
    }
    return min;
}

// Uniform z with a uniform angle covers the sphere evenly, because bands of equal height have
// equal area.
Vector3f RandomUnitVector(Rand& rand)
{
    const float z = rand.Range(-1.0f, 1.0f);
    const float angle = rand.Range(0.0f, kTwoPi);
    const float radius = sqrtf(1.0f - z * z);
    return Vector3f(radius * cosf(angle), radius * sinf(angle), z);
}

Vector3f RandomPointInsideUnitSphere(Rand& rand)
{
    const Vector3f direction = RandomUnitVector(rand);
    // The cube root offsets volume growing with the cube of the radius; without it points would
    // crowd the centre.
    const float radius = powf(rand.GetFloat(), kOneThird);
    return direction * radius;
}

Vector2f RandomPointInsideUnitCircle(Rand& rand)
{
    const float angle = rand.Range(0.0f, kTwoPi);
    // Area grows with the square of the radius, so a draw of 0.25 becomes 0.5.
    const float radius = sqrtf(rand.Range(0.0f, 1.0f));
    return Vector2f(radius * cosf(angle), radius * sinf(angle));
}

// Normalises a point drawn from a cube, so rotations towards its corners are more likely. A length
// too small to divide by gives the identity.
Quaternionf RandomQuaternion(Rand& rand)
{
    Quaternionf q;
    q.x = SignedUnit(rand);
    q.y = SignedUnit(rand);
    q.z = SignedUnit(rand);
    q.w = SignedUnit(rand);
    const float length = Magnitude(q);
    if (length < 1e-5f)
        return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    q = q / length;
    if (q.w < 0.0f)
        q = Quaternionf(-q.x, -q.y, -q.z, -q.w);
    return q;
}

// u splits the squared length between the two pairs. As p² + q² = 1, no normalising is needed.
Quaternionf RandomQuaternionUniformDistribution(Rand& rand)
{
    const float u = rand.Range(0.0f, 1.0f);
    const float angle1 = rand.Range(0.0f, kTwoPi);
    const float angle2 = rand.Range(0.0f, kTwoPi);
    const float p = sqrtf(1.0f - u);
    const float q = sqrtf(u);
    Quaternionf result(sinf(angle1) * p, cosf(angle1) * p, sinf(angle2) * q, cosf(angle2) * q);
    // Negating all four keeps the rotation and makes w non-negative.
    if (result.w < 0.0f)
        result = Quaternionf(-result.x, -result.y, -result.z, -result.w);
    return result;
}
