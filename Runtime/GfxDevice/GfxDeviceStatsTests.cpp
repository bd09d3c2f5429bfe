// Device statistics: the screen memory figure, the counting of each primitive type, the
// enabled gate, used textures, and saving and restoring around uncounted drawing.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
// Most tests drive a bare GfxDeviceStats and check its sums; the save and restore test goes
// through a RecordingGfxDevice, whose frame statistics it holds by reference. Time comes from this
// variable, which the fixture installs as the startup time source, so a test sets the clock by
// hand and can expect exact frame times. Tests outside the fixture check no times.
double gStatsClock = 0.0;
double StatsClock()
{
    return gStatsClock;
}

class StatsClockFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        gStatsClock = 0.0;
        SetTimeSinceStartupSource(&StatsClock);
    }
    // The time source is global, so it is handed back here to keep StatsClock out of tests that
    // run later in the same process.
    void TearDown() override { SetTimeSinceStartupSource(nullptr); }
};
}

TEST(GfxDeviceStats, ScreenParamsGiveBytesPerPixelAndKeepNegativeValues)
{
    GfxDeviceStats stats;
    // The constructor's defaults: 64 * 64 pixels at 4 + 4 + 4 bytes.
    EXPECT_EQ(stats.GetScreenBytes(), 49152);
    // The front buffer holds one sample; the back and depth buffers hold every sample, as in
    // the anti-aliasing budget.
    EXPECT_EQ(stats.SetScreenParams(1024, 768, 4, 4, 4, 4), 4 + (4 + 4) * 4);
    EXPECT_EQ(stats.GetScreenBytes(), 1024 * 768 * 36);
    // Only the size changes: the stored 4, 4 and 4 bytes and the 4 samples again give 36.
    EXPECT_EQ(stats.SetScreenParams(800, 600, -1, -1, -1, -1), 36);
    EXPECT_EQ(stats.GetScreenBytes(), 800 * 600 * 36);
    EXPECT_EQ(stats.GetAntiAliasing(), 4);
    // The arguments come as back, front, depth, so the front buffer has 2 bytes here and the back
    // buffer 4. Sample counts 0 and 1 must both give 7.
    EXPECT_EQ(stats.SetScreenParams(800, 600, 4, 2, 1, 0), 2 + 4 + 1);
    EXPECT_EQ(stats.SetScreenParams(800, 600, 4, 2, 1, 1), 2 + 4 + 1);
    // Mixes new and kept values: back becomes 8, while front 2 and depth 1 stay from the call
    // before, giving 20.
    EXPECT_EQ(stats.SetScreenParams(800, 600, 8, -1, -1, 2), 2 + (8 + 1) * 2);
    EXPECT_EQ(stats.GetScreenWidth(), 800);
    EXPECT_EQ(stats.GetScreenHeight(), 600);
}

TEST(GfxDeviceStats, HugeScreenMemorySaturatesInsteadOfWrapping)
{
    GfxDeviceStats stats;
    // 7680 x 4320 x (4 + 8 * 8) bytes is past 2 GB.
    EXPECT_EQ(stats.SetScreenParams(7680, 4320, 4, 4, 4, 8), 4 + (4 + 4) * 8);
    // The product is 33,177,600 * 68 = 2,256,076,800, above the int limit of 2,147,483,647, so the
    // clamp's upper bound is what comes back.
    EXPECT_EQ(stats.GetScreenBytes(), 2147483647);
}

TEST(GfxDeviceStats, EachPrimitiveTypeCountsItsTriangles)
{
    // Several rows leave elements over, such as 13 indices for 4 triangles or 7 for 3 lines, and
    // the shortest strips check that the count stops at 0 instead of going negative.
    const struct
    {
        GfxPrimitiveType topology;
        int elements;
        int primitives;
    } cases[] = {
        { kPrimitiveTriangles, 12, 4 },
        { kPrimitiveTriangles, 13, 4 },
        { kPrimitiveTriangleStrip, 6, 4 },
        { kPrimitiveTriangleStrip, 1, 0 },
        { kPrimitiveQuads, 8, 4 },
        { kPrimitiveQuads, 9, 4 },
        { kPrimitiveLines, 7, 3 },
        { kPrimitiveLineStrip, 5, 4 },
        { kPrimitiveLineStrip, 0, 0 },
        { kPrimitivePoints, 9, 9 },
    };
    for (const auto& row : cases)
    {
        // A fresh object for each row, so that one call is expected every time and no row's sums
        // reach the next.
        GfxDeviceStats stats;
        stats.BeginFrameStats();
        stats.AddDrawCall(row.topology, row.elements, 30);
        const GfxDeviceStats::DrawStats& draw = stats.GetDrawStats();
        EXPECT_EQ(draw.calls, 1) << row.topology << " " << row.elements;
        EXPECT_EQ(draw.tris, row.primitives) << row.topology << " " << row.elements;
        EXPECT_EQ(draw.trisSent, row.primitives) << row.topology << " " << row.elements;
        EXPECT_EQ(draw.verts, 30) << row.topology << " " << row.elements;
    }
}

TEST(GfxDeviceStats, NothingCountsWhileDisabled)
{
    GfxDeviceStats stats;
    stats.AddDrawCall(kPrimitiveTriangles, 3, 3);
    stats.AddBatch(10, 20, 3);
    stats.AddUsedTexture(12);
    stats.AddUploadVBO(100);
    stats.AddShadowCasters(2);
    // This call is not gated by the enabled flag; the count stays 0 because AddUsedTexture put
    // nothing into the set.
    stats.AccumulateUsedTextureUsage();
    EXPECT_EQ(stats.GetDrawStats().calls, 0);
    EXPECT_EQ(stats.GetDrawStats().batches, 0);
    EXPECT_EQ(stats.GetDrawStats().usedTextureCount, 0);
    EXPECT_EQ(stats.GetStateStats().vboUploads, 0);
    EXPECT_EQ(stats.GetClientStats().shadowCasters, 0);
}

TEST(GfxDeviceStats, AUsedTextureCountsOncePerAccumulation)
{
    GfxDeviceStats stats;
    stats.BeginFrameStats();
    stats.AddUsedTexture(12);
    stats.AddUsedTexture(12);
    stats.AddUsedTexture(13);
    stats.AccumulateUsedTextureUsage();
    EXPECT_EQ(stats.GetDrawStats().usedTextureCount, 2);
    // The accumulation emptied the set, so texture 12 counts a second time: 2 + 1 = 3.
    stats.AddUsedTexture(12);
    stats.AccumulateUsedTextureUsage();
    EXPECT_EQ(stats.GetDrawStats().usedTextureCount, 3);
    EXPECT_TRUE(stats.GetDrawStats().usedTextures.empty());
}

TEST_F(StatsClockFixture, RestoreBringsBackTheSavedNumbers)
{
    RecordingGfxDevice device;
    GfxDeviceStats& stats = device.GetFrameStats();
    device.BeginFrameStats();
    stats.AddDrawCall(kPrimitiveTriangles, 6, 4);
    stats.AddUploadIB(64);
    stats.AddShadowCasters(3);
    device.AddBatchingStats(2, 4, 1);
    gStatsClock = 0.25;
    device.EndFrameStats();
    EXPECT_FLOAT_EQ(stats.GetClientFrameTime(), 0.25f);
    // Saved at this point: 1 call, 2 triangles, 64 index bytes, 3 shadow casters and 0.25 seconds.
    device.SaveDrawStats();

    // The second frame draws 10 triangles and adds 5 casters, amounts unlike the first frame's, so
    // anything left of it after the restore would show in the checks below.
    device.BeginFrameStats();
    stats.AddDrawCall(kPrimitiveTriangles, 30, 30);
    stats.AddUploadIB(64);
    stats.AddShadowCasters(5);
    gStatsClock = 1.0;
    device.EndFrameStats();
    device.RestoreDrawStats();

    EXPECT_EQ(stats.GetDrawStats().calls, 1);
    EXPECT_EQ(stats.GetDrawStats().tris, 2);
    EXPECT_EQ(stats.GetDrawStats().batches, 1);
    EXPECT_EQ(stats.GetDrawStats().batchedTris, 2);
    EXPECT_EQ(stats.GetStateStats().ibUploadBytes, 64);
    EXPECT_EQ(stats.GetClientStats().shadowCasters, 3);
    EXPECT_FLOAT_EQ(stats.GetClientFrameTime(), 0.25f);

    device.ResetFrameStats();
    EXPECT_EQ(stats.GetDrawStats().calls, 0);
    EXPECT_EQ(stats.GetClientFrameTime(), 0.0f);
    // The reset clears the current record only; the saved one still holds the first frame's call.
    EXPECT_EQ(device.GetSavedFrameStats().GetDrawStats().calls, 1);
}

TEST_F(StatsClockFixture, ResetKeepsScreenRenderTextureBytesAndTheEnabledFlag)
{
    GfxDeviceStats stats;
    stats.SetScreenParams(100, 100, 4, 4, 4, 0);
    stats.ChangeRenderTextureBytes(4096);
    stats.BeginFrameStats();
    stats.AddDrawCall(kPrimitivePoints, 5, 5);
    // Called while the frame is still open, to show that the enabled flag survives along with the
    // 100 * 100 * 12 screen bytes.
    stats.ResetFrame();
    EXPECT_TRUE(stats.IsEnabled());
    EXPECT_EQ(stats.GetScreenBytes(), 120000);
    EXPECT_EQ(stats.GetRenderTextureBytes(), 4096);
    EXPECT_EQ(stats.GetDrawStats().calls, 0);
}
