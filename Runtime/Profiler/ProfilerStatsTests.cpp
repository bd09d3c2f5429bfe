// Tests of the statistics words inside the frame record: memory sizes as kilobytes and the
// per-class object counts as pairs.
#include "Runtime/Profiler/ProfilerStats.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Profiler/SerializationUtility.h"
#include "Tests/Framework/RecordingGfxDevice.h"

#include <gtest/gtest.h>

namespace
{
// The 15 sizes and 14 counts take words 0 to 28, so this is the index of the class list's length
// word.
const size_t kWordsBeforeClassList = 15 + 14;

TEST(ProfilerStats, MemorySizesTravelAsTruncatedKilobytes)
{
    AllProfilerStats stats;
    stats.memoryStats.bytesUsedTotal = 1500;
    // 1 TiB does not fit 32 bits as bytes but does as kilobytes, so it shows that both conversions
    // work in 64 bits.
    stats.memoryStats.bytesVirtual = 1ll << 40;
    dynamic_array<int> words{MemLabelId(kMemProfilerId)};
    stats.Serialize(words);
    EXPECT_EQ(1, words[0]);
    // bytesVirtual is the thirteenth entry of the size table, so this also pins the stored order.
    EXPECT_EQ(1 << 30, words[12]);

    AllProfilerStats read;
    IntArrayReader cursor(words.data(), words.data() + words.size());
    ASSERT_TRUE(read.Deserialize(cursor));
    // The round trip loses the remainder: 1500 is stored as 1 and comes back as 1024.
    EXPECT_EQ(1024, read.memoryStats.bytesUsedTotal);
    EXPECT_EQ(1ll << 40, read.memoryStats.bytesVirtual);
    // The reader must end exactly where the writer did; a part read too short or too long would
    // show here.
    EXPECT_EQ(cursor.end, cursor.position);
}

TEST(ProfilerStats, PerClassCountsTravelAsPairsOfTheClassesPresent)
{
    AllProfilerStats stats;
    stats.memoryStats.classCount.resize_initialized(200, 0);
    stats.memoryStats.classCount[1] = 31;
    stats.memoryStats.classCount[28] = 4;
    // This is the last word of the draw part, and the chart value below is the last word of the
    // record, so a shift in the parts before either one would be noticed.
    stats.drawStats.totalAvailableVRamMBytes = 256;
    stats.chartSampleSelected[13] = 5;
    dynamic_array<int> words{MemLabelId(kMemProfilerId)};
    stats.Serialize(words);

    // The list length, two (class ID, count) pairs and the end mark; the other 198 classes leave
    // no words.
    const int expected[] = {200, 1, 31, 28, 4, -1};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], words[kWordsBeforeClassList + i]) << "word " << i;
    // 29 words before the list, 6 for it and 136 for the fixed parts make 171.
    EXPECT_EQ(kWordsBeforeClassList + 6 + 24 + 5 + 19 + 3 + 57 + 14 + 14, words.size());

    AllProfilerStats read;
    IntArrayReader cursor(words.data(), words.data() + words.size());
    ASSERT_TRUE(read.Deserialize(cursor));
    ASSERT_EQ(200u, read.memoryStats.classCount.size());
    EXPECT_EQ(31, read.memoryStats.classCount[1]);
    EXPECT_EQ(4, read.memoryStats.classCount[28]);
    // Class 2 had no pair in the record, so its zero comes from the reader's own fill.
    EXPECT_EQ(0, read.memoryStats.classCount[2]);
    EXPECT_EQ(256, read.drawStats.totalAvailableVRamMBytes);
    EXPECT_EQ(5, read.chartSampleSelected[13]);
}

// The rows sit on both sides of the switch at 100000 ns and of the first whole millisecond, and
// 999999 shows that digits are cut, not rounded up.
TEST(ProfilerStats, SmallTimesAsNanosecondsOrTruncatedMilliseconds)
{
    const struct
    {
        uint64_t nanoseconds;
        const char* text;
    } cases[] = {
        {0, "0 nano"},
        {99999, "99999 nano"},
        {100000, "0.1000"},
        {123456, "0.1234"},
        {999999, "0.9999"},
        {1000000, "1.0000"},
        {12345678, "12.3456"},
        {5000000000ull, "5000.0000"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(GetFormattedSmallTime(row.nanoseconds), row.text) << row.nanoseconds;
}

TEST(ProfilerStats, VideoMemoryRoundsHalvesAwayFromZero)
{
    const struct
    {
        float megabytes;
        int rounded;
    } cases[] = {{255.5f, 256}, {255.4f, 255}, {0.0f, 0}, {-1.5f, -2}, {-1.4f, -1}};
    for (const auto& row : cases)
        EXPECT_EQ(RoundVideoMemoryMB(row.megabytes), row.rounded) << row.megabytes;
}

TEST(ProfilerStats, DrawPartComesFromTheDeviceStatistics)
{
    // The capabilities are global, so the old value is put back before the checks to keep it from
    // leaking into other tests.
    const float savedVideoMemory = gGraphicsCaps.videoMemoryMB;
    gGraphicsCaps.videoMemoryMB = 255.5f;
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    GfxDeviceStats& deviceStats = device.GetFrameStats();
    deviceStats.BeginFrameStats();
    // Triangles come from the index counts: 30 / 3 + 6 / 3 = 12. The vertices add up to 24 + 4 =
    // 28.
    deviceStats.AddDrawCall(kPrimitiveTriangles, 30, 24);
    deviceStats.AddDrawCall(kPrimitiveTriangles, 6, 4);
    deviceStats.AddUploadVBO(640);
    deviceStats.AddShadowCasters(3);

    DrawStats stats = {};
    stats.visibleSkinnedMeshes = 9;
    CollectDrawStats(stats);
    // The device is a local object, so it must be unregistered before the test returns.
    SetGfxDevice(nullptr);
    gGraphicsCaps.videoMemoryMB = savedVideoMemory;

    EXPECT_EQ(stats.calls, 2);
    EXPECT_EQ(stats.triangles, 12);
    EXPECT_EQ(stats.vertices, 28);
    EXPECT_EQ(stats.vboUploads, 1);
    EXPECT_EQ(stats.vboUploadBytes, 640);
    EXPECT_EQ(stats.shadowCasters, 3);
    EXPECT_EQ(stats.totalAvailableVRamMBytes, 256);
}
}
