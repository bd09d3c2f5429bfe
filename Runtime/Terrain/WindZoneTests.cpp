// Wind zones and the wind manager: the directional and spherical forces, their sum over the
// enabled zones, and an independent evaluation of the pulse and the fall-off on random boxes.
#include "Runtime/Terrain/WindZone.h"

#include <cmath>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

namespace
{
// Builds zones that are already linked into the global manager, and empties that list after the
// test so that no zone reaches the next one.
class WindZoneTest : public GameObjectFixture
{
protected:
    // Each zone gets a transform of its own. Settings not passed here keep their defaults,
    // including a pulse, so tests that expect round numbers set the pulse magnitude to 0.
    WindZone& MakeZone(const Vector3f& position, int mode, float radius = 20.0f)
    {
        Transform* transform = MakeTransform("wind", position);
        WindZone* zone = AddReset<WindZone>(*transform, kWindZoneClassID);
        zone->m_Mode = mode;
        zone->m_Radius = radius;
        // Called directly, since the tests do not go through activation; without it the manager's
        // sum would miss the zone.
        zone->AddToManager();
        return *zone;
    }

    void TearDown() override
    {
        WindManager::GetInstance().GetList().clear();
        GameObjectFixture::TearDown();
    }
};

// The tolerance absorbs float rounding only. Tests that need an exact zero compare the components
// themselves.
void ExpectForce(const Vector4f& force, const Vector4f& expected, const char* what)
{
    EXPECT_NEAR(force.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(force.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(force.z, expected.z, 1e-5f) << what;
    EXPECT_NEAR(force.w, expected.w, 1e-5f) << what;
}

// The formulas written out in double precision, apart from the zone's code.
Vector4f ReferenceForce(const Vector3f& zonePosition, const Vector3f& forward, int mode, float radius, float main, float turbulence,
                        float magnitude, float frequency, const AABB& box, float time)
{
    const double phase = (double)time * 3.1415927 * frequency + 0.1 * box.m_Center.x + 0.1 * box.m_Center.z;
    // Keeps the factor 0.333, not 1/3: it is part of the formula, and a third would differ by a
    // thousandth of the magnitude at the peak.
    const double pulse = (std::cos(phase) + std::cos(0.05 * phase) + std::cos(0.375 * phase)) * 0.333 * magnitude + 1.0;
    // Only 0 is directional, so mode 2 takes the spherical path below, as it does in the zone.
    if (mode == 0)
        return Vector4f(forward * (float)(main * pulse), (float)(pulse * turbulence));
    // Squared distance from the zone to the box, summed axis by axis; an axis on which the zone
    // lies within the box's span adds 0. For a zone at 0 and a box at 10 with extent 1, low is 9
    // and the axis adds 81.
    double squared = 0.0;
    for (int axis = 0; axis < 3; ++axis)
    {
        const double low = box.m_Center[axis] - box.m_Extent[axis];
        const double high = box.m_Center[axis] + box.m_Extent[axis];
        const double p = zonePosition[axis];
        const double outside = p < low ? low - p : (p > high ? p - high : 0.0);
        squared += outside * outside;
    }
    const double attenuation = 1.0 - squared / ((double)radius * radius);
    if (attenuation <= 0.0)
        return Vector4f(0, 0, 0, 0);
    const double tx = box.m_Center.x - zonePosition.x;
    // The extent is half the height, so half of it raises the target by a quarter of the box.
    const double ty = box.m_Center.y + 0.5 * box.m_Extent.y - zonePosition.y;
    const double tz = box.m_Center.z - zonePosition.z;
    const double length = std::sqrt(tx * tx + ty * ty + tz * tz);
    const double k = attenuation * pulse;
    return Vector4f((float)(tx / length * main * k), (float)(ty / length * main * k), (float)(tz / length * main * k), (float)(k * turbulence));
}
}

TEST_F(WindZoneTest, WithoutZonesTheManagerGivesNoWind)
{
    ExpectForce(WindManager::GetInstance().ComputeWindForce(AABB(Vector3f(3, 4, 5), Vector3f(1, 1, 1))), Vector4f(0, 0, 0, 0), "no zones");
}

TEST_F(WindZoneTest, ASphericalZoneFadesToExactlyNothingAndIsFullInsideTheBox)
{
    WindZone& zone = MakeZone(Vector3f::zero, kWindZoneSpherical, 5.0f);
    // Makes the pulse exactly 1, so the times passed below do not matter.
    zone.m_WindPulseMagnitude = 0.0f;
    // Strength and turbulence differ so that a mix-up shows. For the box around the zone the
    // target is (0, 0.5 * 2, 0), which gives direction (0, 1, 0) times 2, and w = 3.
    zone.m_WindMain = 2.0f;
    zone.m_WindTurbulence = 3.0f;

    // The nearest face is 9 away: 1 - 81 / 25 = -2.24. The zone returns a literal zero vector for
    // that, hence the exact comparisons.
    const Vector4f far = zone.ComputeWindForce(AABB(Vector3f(10, 0, 0), Vector3f(1, 1, 1)), 7.0f);
    EXPECT_EQ(far.x, 0.0f);
    EXPECT_EQ(far.y, 0.0f);
    EXPECT_EQ(far.z, 0.0f);
    EXPECT_EQ(far.w, 0.0f);

    // The zone inside the box: attenuation 1, blowing up towards the raised centre.
    ExpectForce(zone.ComputeWindForce(AABB(Vector3f(0, 0, 0), Vector3f(1, 2, 1)), 0.0f), Vector4f(0, 2, 0, 3), "inside");
}

TEST_F(WindZoneTest, WithoutPulseADirectionalZoneBlowsItsMainStrengthAlongItsForwardAxis)
{
    // The box lies 52 units away along x, far past the default radius of 20, which a directional
    // zone must ignore.
    WindZone& zone = MakeZone(Vector3f(50, 0, 0), kWindZoneDirectional);
    zone.m_WindPulseMagnitude = 0.0f;
    zone.m_WindMain = 4.0f;
    zone.m_WindTurbulence = 0.5f;
    // The quaternion (0, sin 45, 0, cos 45) is a quarter turn about y, which takes the forward
    // axis +z to +x.
    const float half = std::sqrt(0.5f);
    zone.GetGameObject()->GetComponentT<Transform>()->SetRotation(Quaternionf(0.0f, half, 0.0f, half));
    ExpectForce(zone.ComputeWindForce(AABB(Vector3f(-3, 1, 9), Vector3f(1, 1, 1)), 123.0f), Vector4f(4, 0, 0, 0.5f), "turned to +x");
}

TEST_F(WindZoneTest, OpposedDirectionalZonesCancelInDirectionAndAddTurbulence)
{
    WindZone& forward = MakeZone(Vector3f::zero, kWindZoneDirectional);
    WindZone& backward = MakeZone(Vector3f(1, 2, 3), kWindZoneDirectional);
    forward.m_WindMain = 1.0f;
    // Both zones face +z, so the negative strength is what opposes them: 1 - 1 = 0 along z. The
    // turbulence does not depend on it and adds to 0.25 + 0.75 = 1.
    backward.m_WindMain = -1.0f;
    forward.m_WindTurbulence = 0.25f;
    backward.m_WindTurbulence = 0.75f;
    forward.m_WindPulseMagnitude = backward.m_WindPulseMagnitude = 0.0f;
    ExpectForce(WindManager::GetInstance().ComputeWindForce(AABB(Vector3f(5, 5, 5), Vector3f(1, 1, 1))), Vector4f(0, 0, 0, 1), "sum");
}

TEST_F(WindZoneTest, AZoneSittingOnTheRaisedCentreAddsNoWind)
{
    // The box's target is (2, 2 + 0.5 * 2, 4), exactly this position. The zone is also inside the
    // box, so the attenuation is 1 and it is the zero length that ends the calculation; dividing
    // by it would give NaN.
    WindZone& zone = MakeZone(Vector3f(2, 3, 4), kWindZoneSpherical);
    const Vector4f force = zone.ComputeWindForce(AABB(Vector3f(2, 2, 4), Vector3f(1, 2, 1)), 1.0f);
    EXPECT_EQ(force.x, 0.0f);
    EXPECT_EQ(force.y, 0.0f);
    EXPECT_EQ(force.z, 0.0f);
    EXPECT_EQ(force.w, 0.0f);
}

TEST_F(WindZoneTest, ForcesOnRandomBoxesAndTimesMatchTheFormulas)
{
    // A fixed seed repeats the same boxes from run to run, so a failing row can be found again.
    std::mt19937 random(158);
    std::uniform_real_distribution<float> coordinate(-30.0f, 30.0f);
    std::uniform_real_distribution<float> extent(0.1f, 6.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // 2 is no named mode; it checks that a value other than 0 blows as a spherical zone.
    for (int mode : { 0, 1, 2 })
    {
        const Vector3f position(coordinate(random), coordinate(random), coordinate(random));
        WindZone& zone = MakeZone(position, mode, 25.0f);
        zone.m_WindMain = 1.5f;
        zone.m_WindTurbulence = 0.7f;
        // Large enough for the pulse to turn negative at times, so reversed wind is compared as
        // well.
        zone.m_WindPulseMagnitude = 2.0f;
        zone.m_WindPulseFrequency = 0.3f;
        Quaternionf rotation(unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f, unit(random));
        const float length = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z + rotation.w * rotation.w);
        // Brought to unit length, since a rotation must not scale the forward axis that the
        // reference uses as it is.
        rotation *= 1.0f / length;
        Transform& transform = *zone.GetGameObject()->GetComponentT<Transform>();
        transform.SetRotation(rotation);
        // Taken from the transform itself, so this test checks strength and fall-off; the
        // quarter-turn test above checks which axis is forward.
        const Vector3f forward = transform.TransformDirection(Vector3f(0, 0, 1));
        int nonZero = 0;
        for (int i = 0; i < 200; ++i)
        {
            const AABB box(Vector3f(coordinate(random), coordinate(random), coordinate(random)), Vector3f(extent(random), extent(random), extent(random)));
            // Times up to 100 at frequency 0.3 bring the phase to about 94 radians, where float
            // rounding is coarser; the comparisons below therefore allow 1e-3 instead of 1e-5.
            const float time = unit(random) * 100.0f;
            const Vector4f expected = ReferenceForce(position, forward, mode, zone.m_Radius, zone.m_WindMain, zone.m_WindTurbulence,
                                                     zone.m_WindPulseMagnitude, zone.m_WindPulseFrequency, box, time);
            const Vector4f force = zone.ComputeWindForce(box, time);
            nonZero += force.w != 0.0f;
            const std::string row = "mode " + std::to_string(mode) + " box " + std::to_string(i);
            EXPECT_NEAR(force.x, expected.x, 1e-3f) << row;
            EXPECT_NEAR(force.y, expected.y, 1e-3f) << row;
            EXPECT_NEAR(force.z, expected.z, 1e-3f) << row;
            EXPECT_NEAR(force.w, expected.w, 1e-3f) << row;
        }
        // Spherical zones give zero for boxes beyond their radius. Without this floor the rows
        // could all agree by comparing nothing with nothing.
        EXPECT_GT(nonZero, 20) << mode;
        zone.RemoveFromManager();
    }
}

namespace
{
// Writes the zone, checks the bytes of its settings against values spelled out here, then reads
// them into the copy. Checking the bytes as well catches an error that writing and reading share,
// such as two swapped fields.
template<bool kSwap>
void ExpectStoredFormRoundTrips(WindZone& zone, WindZone& copy, const char* order)
{
    dynamic_array<uint8_t> bytes = SerializeTest::WriteToBytes<kSwap>(zone);
    // The six settings close the record: 4 bytes each, in order, with no alignment after them.
    ASSERT_GE(bytes.size(), 24u) << order;
    // The first entry only holds the place of the mode, which is an integer and is encoded
    // separately below.
    const float values[] = { 0.0f, 7.5f, 3.0f, 0.25f, 2.0f, 0.125f };
    for (int i = 0; i < 6; ++i)
    {
        uint8_t expected[4];
        if (i == 0)
        {
            const int32_t mode = 2;
            std::memcpy(expected, &mode, 4);
        }
        else
            std::memcpy(expected, &values[i], 4);
        // Reverses the four bytes: 7.5f is 00 00 F0 40 in little-endian order and 40 F0 00 00
        // after the swap.
        if (kSwap)
            std::swap(expected[0], expected[3]), std::swap(expected[1], expected[2]);
        // Counted back from the end, so the size of what the base class writes first does not
        // matter: field 1 starts 20 bytes before the end.
        const uint8_t* stored = bytes.data() + bytes.size() - 24 + 4 * i;
        EXPECT_EQ(std::memcmp(stored, expected, 4), 0) << order << " field " << i;
    }
    ASSERT_TRUE(SerializeTest::ReadFromBytes<kSwap>(copy, bytes)) << order << ": the read ends exactly at the end";
    // The expected values all differ from the constructor's defaults, so a field that the read
    // skipped would show. The mode must come back as 2, not be folded into the spherical 1.
    EXPECT_EQ(copy.m_Mode, 2) << order;
    EXPECT_EQ(copy.m_Radius, 7.5f) << order;
    EXPECT_EQ(copy.m_WindMain, 3.0f) << order;
    EXPECT_EQ(copy.m_WindTurbulence, 0.25f) << order;
    EXPECT_EQ(copy.m_WindPulseMagnitude, 2.0f) << order;
    EXPECT_EQ(copy.m_WindPulseFrequency, 0.125f) << order;
}
}

TEST_F(WindZoneTest, TheStoredFormRoundTripsInBothByteOrdersWithoutAlignment)
{
    WindZone& zone = MakeZone(Vector3f::zero, 2, 7.5f);
    zone.m_WindMain = 3.0f;
    zone.m_WindTurbulence = 0.25f;
    zone.m_WindPulseMagnitude = 2.0f;
    zone.m_WindPulseFrequency = 0.125f;
    // Each order reads into a new zone, so the second check cannot pass on values left by the
    // first.
    ExpectStoredFormRoundTrips<false>(zone, *Make<WindZone>(kWindZoneClassID), "little-endian");
    ExpectStoredFormRoundTrips<true>(zone, *Make<WindZone>(kWindZoneClassID), "big-endian");
}
