// The heightmap: resolutions and patch layout, edits and their level-of-detail errors, and the
// height and normal queries against independent computations.
#include "Runtime/Terrain/Heightmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Terrain/TerrainData.h"

using SerializeTest::LogCapture;

namespace
{
// Each test runs against the heightmap of a fresh TerrainData that the fixture produces in SetUp
// and destroys in TearDown. A test fixes the resolution, usually the world size too, writes
// samples through SetHeights, and then reads back samples, patch errors, bounds, heights or
// normals. Expected values are written out or worked out again in the test from grid arithmetic,
// so they do not lean on the class's own formulas. Edits are applied at once except in the delayed
// test, where patches stay pending until RecomputeInvalidPatches runs.
class HeightmapTest : public ObjectRegistryFixture
{
protected:
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        m_Data = static_cast<TerrainData*>(Object::Produce(kTerrainDataClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        m_Data->SetName("Valley");
    }
    void TearDown() override
    {
        // Destroyed before the base TearDown, in the reverse order of SetUp, so the object goes
        // while the base fixture's set-up still stands.
        DestroySingleObject(m_Data);
        ObjectRegistryFixture::TearDown();
    }
    Heightmap& Map() { return m_Data->GetHeightmap(); }
    // A failed ASSERT_TRUE returns from this helper only; the calling test records the failure and
    // runs on.
    void Set(int x, int z, float value) { ASSERT_TRUE(Map().SetHeights(x, z, 1, 1, &value, false)); }

    TerrainData* m_Data = nullptr;
};
}

TEST_F(HeightmapTest, SetResolutionRoundsToAPowerOfTwoGrid)
{
    struct Case
    {
        int resolution, side, levels;
    };
    // Levels follow from 16-cell patches: side 513 has 512 cells, so 32 patches a side, which
    // halve to one in 5 steps. Sizes 0 and 16 land on the smallest grid, 33. The pair 545 and 600
    // shows that rounding is not to the nearest side, since 600 is closer to 513 yet gives 1025.
    for (const Case& c : {Case {513, 513, 5}, Case {33, 33, 1}, Case {0, 33, 1}, Case {16, 33, 1}, Case {100, 129, 3},
             Case {545, 513, 5}, Case {600, 1025, 6}})
    {
        EXPECT_EQ(Heightmap::GetAdjustedSize(c.resolution), c.side) << c.resolution;
        Map().SetResolution(c.resolution);
        EXPECT_EQ(Map().GetWidth(), c.side) << c.resolution;
        EXPECT_EQ(Map().GetHeight(), c.side) << c.resolution;
        EXPECT_EQ(Map().GetLevels(), c.levels) << c.resolution;
        EXPECT_EQ(Map().GetHeights().size(), (size_t)c.side * c.side) << c.resolution;
        EXPECT_EQ(Map().GetMinMaxPatchHeights().size(), 2 * Map().GetPrecomputedError().size()) << c.resolution;
    }
    Map().SetResolution(513);
    // One error per patch over all levels: 1024 + 256 + 64 + 16 + 4 + 1 = 1365, and twice as many
    // entries for the minimum and maximum.
    EXPECT_EQ(Map().GetPrecomputedError().size(), 1365u);
    EXPECT_EQ(Map().GetMinMaxPatchHeights().size(), 2730u);
    Map().SetResolution(33);
    EXPECT_EQ(Map().GetPrecomputedError().size(), 5u);
    // Finest first, x fastest; the root is last.
    EXPECT_EQ(Map().GetPatchIndex(1, 1, 0), 3);
    EXPECT_EQ(Map().GetPatchIndex(0, 0, 1), 4);
}

TEST_F(HeightmapTest, SetHeightsRoundsAndClampsIntoTheSampleRange)
{
    Map().SetResolution(33);
    // Full height is stored as 32766, so 1.5 clamps to the same sample as 1.0, -0.2 clamps to 0,
    // and 0.5 gives 16383.
    const float values[] = {1.0f, 1.5f, -0.2f, 0.5f};
    ASSERT_TRUE(Map().SetHeights(2, 3, 4, 1, values, false));
    EXPECT_EQ(Map().GetSample(2, 3), 32766);
    EXPECT_EQ(Map().GetSample(3, 3), 32766);
    EXPECT_EQ(Map().GetSample(4, 3), 0);
    EXPECT_EQ(Map().GetSample(5, 3), 16383);
    // x fastest in the values, z fastest in the samples.
    const float column[] = {0.25f, 0.75f};
    ASSERT_TRUE(Map().SetHeights(7, 1, 1, 2, column, false));
    // Sample (7, 2) sits at x * 33 + z. The value 0.75 * 32766 is 24574.5, so 24575 shows rounding
    // where truncation would give 24574.
    EXPECT_EQ(Map().GetHeights()[7 * 33 + 2], 24575);
    float back[2] = {};
    ASSERT_TRUE(Map().GetHeights(7, 1, 1, 2, back));
    EXPECT_NEAR(back[1], 0.75f, 1e-4f);
}

TEST_F(HeightmapTest, ARectangleLeavingTheGridIsRefusedAndChangesNothing)
{
    Map().SetResolution(33);
    const std::vector<float> values(64, 0.5f);
    struct Rect
    {
        int x, z, w, h;
    };
    // The first two end one sample past the side of 33 (30 + 4 and 32 + 2 are both 34). In the
    // last, x + w exceeds the largest int, so a plain int sum could not be relied on to catch it.
    for (const Rect& r : {Rect {30, 0, 4, 1}, Rect {0, 32, 1, 2}, Rect {-1, 0, 1, 1}, Rect {0, 0, -1, 1}, Rect {0x7FFFFFF0, 0, 32, 1}})
    {
        LogCapture log;
        EXPECT_FALSE(Map().SetHeights(r.x, r.z, r.w, r.h, values.data(), false)) << r.x;
        float out[64];
        EXPECT_FALSE(Map().GetHeights(r.x, r.z, r.w, r.h, out)) << r.x;
        // One message from the refused write and one from the refused read, each carrying the name
        // given in SetUp.
        EXPECT_EQ(log.Count("terrain data 'Valley'"), 2) << r.x;
    }
    for (int16_t sample : Map().GetHeights())
        ASSERT_EQ(sample, 0);
}

TEST_F(HeightmapTest, ErrorsAreZeroAtLevel0AndARaisedOddSampleRaisesEveryCoarserPatch)
{
    Map().SetSize(Vector3f(64.0f, 100.0f, 64.0f));
    Map().SetResolution(129);
    // 128 cells over 128 units make each cell one unit wide, so sample indexes and world x and z
    // agree in the checks below.
    Map().SetSize(Vector3f(128.0f, 100.0f, 128.0f));
    Set(37, 53, 0.5f);
    const int levels = Map().GetLevels();
    for (int level = 0; level <= levels; ++level)
    {
        const int patches = 1 << (levels - level);
        for (int pz = 0; pz < patches; ++pz)
        {
            for (int px = 0; px < patches; ++px)
            {
                const int span = 16 << level;
                // Both ends are inclusive because neighbouring patches share their edge samples.
                // At level 0 the sample (37, 53) lies in patch (2, 3), which spans 32 to 48 and 48
                // to 64.
                const bool holds = 37 >= px * span && 37 <= (px + 1) * span && 53 >= pz * span && 53 <= (pz + 1) * span;
                const float error = Map().GetMaximumHeightError(px, pz, level);
                // Level 0 uses every sample, so it has no error. Coarser levels step by 2 or more
                // and skip odd indexes; their surface stays at 0 under the raised sample, which is
                // off by 0.5 * 100 = 50.
                if (level == 0 || !holds)
                    EXPECT_EQ(error, 0.0f) << px << " " << pz << " " << level;
                else
                    EXPECT_NEAR(error, 50.0f, 1e-3f) << px << " " << pz << " " << level;
            }
        }
    }
    // The patch holding the sample knows its highest point as a fraction.
    const int index = Map().GetPatchIndex(2, 3, 0);
    EXPECT_NEAR(Map().GetMinMaxPatchHeights()[2 * index + 1], 0.5f, 1e-4f);
    // Its box spans its cells and heights; the root's coarse samples pass the raised one by.
    const AABB patch = Map().GetBounds(2, 3, 0);
    EXPECT_NEAR(patch.m_Center.x, 40.0f, 1e-4f);
    EXPECT_NEAR(patch.m_Center.y, 25.0f, 1e-3f);
    EXPECT_NEAR(patch.m_Center.z, 56.0f, 1e-4f);
    EXPECT_NEAR(patch.m_Extent.x, 8.0f, 1e-4f);
    EXPECT_NEAR(patch.m_Extent.y, 25.0f, 1e-3f);
    EXPECT_NEAR(patch.m_Extent.z, 8.0f, 1e-4f);
    const AABB root = Map().GetBounds();
    EXPECT_NEAR(root.m_Center.x, 64.0f, 1e-4f);
    EXPECT_NEAR(root.m_Extent.z, 64.0f, 1e-4f);
    EXPECT_EQ(root.m_Extent.y, 0.0f);
}

TEST_F(HeightmapTest, ADelayedEditPendsOnlyTheTouchedPatchesUntilRecomputed)
{
    Map().SetResolution(129);
    Map().SetSize(Vector3f(128.0f, 10.0f, 128.0f));
    const float values[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    ASSERT_TRUE(Map().SetHeights(40, 70, 2, 2, values, true));
    // Independently: a patch is touched when the rectangle reaches it or its one-step margin.
    std::vector<int> expected;
    const int levels = Map().GetLevels();
    for (int level = 0; level <= levels; ++level)
    {
        const int step = 1 << level;
        const int patches = 1 << (levels - level);
        for (int pz = 0; pz < patches; ++pz)
            for (int px = 0; px < patches; ++px)
            {
                const int x0 = px * 16 * step, z0 = pz * 16 * step;
                // The rectangle covers samples 40 to 41 and 70 to 71, and 42 and 72 are its open
                // ends. A patch reaches 16 steps plus one of margin, hence 17. At level 0 only
                // patch (2, 4) passes: x0 = 32 reaches 49, while x0 = 16 stops at 33.
                if (x0 + 17 * step >= 40 && x0 <= 42 && z0 + 17 * step >= 70 && z0 <= 72)
                    expected.push_back(Map().GetPatchIndex(px, pz, level));
            }
    }
    std::vector<int> pending;
    for (size_t i = 0; i < Map().GetPrecomputedError().size(); ++i)
        if (std::isinf(Map().GetPrecomputedError()[i]))
            pending.push_back((int)i);
    EXPECT_EQ(pending, expected);
    // The leftover 99 proves that the call replaces the list's contents instead of appending to
    // them.
    std::vector<int> recomputed = {99};
    Map().RecomputeInvalidPatches(recomputed);
    EXPECT_EQ(recomputed, expected);
    Map().RecomputeInvalidPatches(recomputed);
    EXPECT_TRUE(recomputed.empty());
}

TEST_F(HeightmapTest, InterpolatedHeightsFollowTheCellDiagonal)
{
    Map().SetResolution(33);
    Map().SetSize(Vector3f(32.0f, 100.0f, 32.0f));
    Set(32, 32, 0.75f);
    Set(16, 16, 0.25f);
    // The coordinates are fractions of the terrain, so 1.0 falls on the last sample, 32, which has
    // no cell beyond it.
    EXPECT_FLOAT_EQ(Map().GetInterpolatedHeight(1.0f, 1.0f), Map().GetHeight(32, 32));
    EXPECT_FLOAT_EQ(Map().GetInterpolatedHeight(0.5f, 0.5f), Map().GetHeight(16, 16));

    // Corners 0, 0, 0 and h at (ix + 1, iz + 1).
    Map().SetResolution(33);
    Set(4, 6, 0.5f);
    const float h = Map().GetHeight(4, 6);
    // The middle of cell (3, 5) lies on the diagonal from (3, 5) to (4, 6), halfway between 0 and
    // h. Blending all four corners would give h / 4, and a split along the other diagonal 0.
    EXPECT_NEAR(Map().GetInterpolatedHeight(3.5f / 32.0f, 5.5f / 32.0f), h / 2.0f, 1e-4f);
    // This point and the next lie on cell edges whose two end samples are both 0, so the raised
    // corner must not show.
    EXPECT_NEAR(Map().GetInterpolatedHeight(3.5f / 32.0f, 5.0f / 32.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(Map().GetInterpolatedHeight(3.0f / 32.0f, 5.5f / 32.0f), 0.0f, 1e-4f);
}

TEST_F(HeightmapTest, AnInclinedPlaneHasItsAnalyticNormalAndSteepness)
{
    Map().SetResolution(33);
    Map().SetSize(Vector3f(64.0f, 32.0f, 64.0f));
    EXPECT_EQ(Map().GetSteepness(0.3f, 0.6f), 0.0f);
    // Height rises along x only: sample value x / 32 of the full 32 units, over cells 2 wide.
    std::vector<float> values(33 * 33);
    for (int z = 0; z < 33; ++z)
        for (int x = 0; x < 33; ++x)
            values[(size_t)z * 33 + x] = (float)x / 32.0f;
    ASSERT_TRUE(Map().SetHeights(0, 0, 33, 33, values.data(), false));
    const float slope = 32.0f / 64.0f;
    // A surface rising by slope along x has the normal (-slope, 1, 0) before scaling. With slope
    // 0.5 the length is about 1.118, giving (-0.447, 0.894, 0) and a steepness of about 26.57
    // degrees.
    const float length = std::sqrt(slope * slope + 1.0f);
    for (float x : {0.1f, 0.37f, 0.5f, 0.9f})
        for (float z : {0.1f, 0.5f, 0.83f})
        {
            const Vector3f n = Map().GetInterpolatedNormal(x, z);
            // The tolerances absorb sample rounding: one column's rise is 32766 / 32, about
            // 1023.94, which is not a whole sample.
            EXPECT_NEAR(n.x, -slope / length, 1e-3f) << x << " " << z;
            EXPECT_NEAR(n.y, 1.0f / length, 1e-3f) << x << " " << z;
            EXPECT_NEAR(n.z, 0.0f, 1e-3f) << x << " " << z;
            EXPECT_NEAR(Map().GetSteepness(x, z), std::atan(slope) * 180.0f / 3.14159265f, 0.05f) << x << " " << z;
        }
}

TEST_F(HeightmapTest, AFlatTerrainOfNoHeightStoresZeroFractions)
{
    Map().SetResolution(33);
    Map().SetSize(Vector3f(32.0f, 0.0f, 32.0f));
    // The stored sample is not zero although the terrain has no height. Dividing by that height
    // would give NaN or infinity, and neither equals 0 in the check below.
    Set(3, 3, 0.5f);
    for (float f : Map().GetMinMaxPatchHeights())
        EXPECT_EQ(f, 0.0f);
}
