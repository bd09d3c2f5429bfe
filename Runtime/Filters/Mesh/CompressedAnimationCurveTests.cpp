// Tests of compressed rotation curves: key times as steps of 1/100, slopes stored once when
// every key's in- and out-slopes agree, and records whose counts disagree refused.
#include "Runtime/Filters/Mesh/CompressedAnimationCurve.h"

#include <gtest/gtest.h>

#include <vector>

#include "Tests/Framework/TestLogCapture.h"

namespace
{
// The tests compress a small curve built here, then check the packed record directly, or rebuild a
// curve from it and compare the keys. MakeCurve gives each key equal in- and out-slopes, so a test
// that wants separate out-slopes, or a damaged record, changes just that one thing afterwards. The
// refusal test also checks that the destination curve survives.
AnimationClip::QuaternionCurve MakeCurve(const std::vector<float>& times)
{
    AnimationClip::QuaternionCurve curve;
    curve.path = "Hips/Spine";
    for (size_t k = 0; k < times.size(); ++k)
    {
        const Quaternionf value = Normalize(Quaternionf(0.1f * (float)k, 0.2f, -0.3f, 0.9f));
        KeyframeTpl<Quaternionf> key(times[k], value);
        key.inSlope = Quaternionf(0.5f, -0.25f, 0.0f, (float)k);
        key.outSlope = key.inSlope;
        curve.curve.AddKey(key);
    }
    curve.curve.SetPreInfinity(2);
    // Different from the pre-infinity value, so exchanging the two would show.
    curve.curve.SetPostInfinity(4);
    return curve;
}

std::vector<uint32_t> Steps(const PackedIntVector& times)
{
    std::vector<uint32_t> values(times.m_NumItems);
    EXPECT_TRUE(times.UnpackInts(values.data()));
    return values;
}
}

TEST(CompressedAnimationCurve, KeyTimesPackAsStepsOfAHundredthAndComeBack)
{
    const AnimationClip::QuaternionCurve source = MakeCurve({ 0.0f, 0.5f, 1.25f });
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(source);
    // The positions are 0, 50 and 125 hundredths; the last step is 125 - 50 = 75.
    EXPECT_EQ(Steps(compressed.m_Times), (std::vector<uint32_t>{ 0, 50, 75 }));
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 3u * 4) << "equal slopes are stored once";

    AnimationClip::QuaternionCurve restored;
    ASSERT_TRUE(compressed.DecompressQuatCurve(restored));
    ASSERT_EQ(restored.curve.GetKeyCount(), 3);
    const float times[3] = { 0.0f, 0.5f, 1.25f };
    for (int k = 0; k < 3; ++k)
    {
        const KeyframeTpl<Quaternionf>& key = restored.curve.GetKey(k);
        const KeyframeTpl<Quaternionf>& original = source.curve.GetKey(k);
        // Exact equality holds because these times are whole hundredths, so quantising loses
        // nothing.
        EXPECT_EQ(key.time, times[k]);
        EXPECT_NEAR(key.value.x, original.value.x, 0.01f);
        EXPECT_NEAR(key.value.w, original.value.w, 0.01f);
        // Six bits over the slopes' range of 2.5.
        EXPECT_NEAR(key.inSlope.w, original.inSlope.w, 2.5f / 63.0f);
        // Both slopes are read from the same stored values, so they match exactly despite the
        // 6-bit rounding.
        EXPECT_EQ(key.outSlope.w, key.inSlope.w);
    }
    EXPECT_EQ(restored.path, "Hips/Spine");
    EXPECT_EQ(restored.curve.GetPreInfinity(), 2);
    EXPECT_EQ(restored.curve.GetPostInfinity(), 4);
}

TEST(CompressedAnimationCurve, OneKeyWithDifferentSlopesStoresOutSlopesForAll)
{
    AnimationClip::QuaternionCurve source = MakeCurve({ 0.0f, 1.0f });
    // Only key 1 changes, yet key 0 stores its out-slopes too: 16 values instead of 8.
    source.curve.GetKey(1).outSlope = Quaternionf(-0.5f, 0.25f, 1.0f, 0.0f);
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(source);
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 2u * 8);

    AnimationClip::QuaternionCurve restored;
    ASSERT_TRUE(compressed.DecompressQuatCurve(restored));
    const KeyframeTpl<Quaternionf>& key = restored.curve.GetKey(1);
    // The slopes run from -0.5 to 1, so a 6-bit step is 1.5 / 63, about 0.024, which is within the
    // tolerance.
    EXPECT_NEAR(key.outSlope.z, 1.0f, 0.05f);
    EXPECT_NEAR(key.inSlope.z, 0.0f, 0.05f);
}

TEST(CompressedAnimationCurve, RecordsWhoseCountsDisagreeAreRefused)
{
    const AnimationClip::QuaternionCurve source = MakeCurve({ 0.0f, 0.5f, 1.0f });
    const struct
    {
        const char* name;
        void (*spoil)(CompressedAnimationCurve&);
        const char* reason;
    } cases[] = {
        { "more times than values", [](CompressedAnimationCurve& c) { const uint32_t steps[4] = { 0, 1, 2, 3 }; c.m_Times.PackInts(steps, 4); }, "another number of key times" },
        { "slopes of no known count", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 5; }, "neither 4 nor 8" },
        { "values without their bytes", [](CompressedAnimationCurve& c) { c.m_Values.m_Data.resize_initialized(8); }, "shorter than its counts" },
    };
    // The sound record has 3 times, 3 values and 12 slopes. The rows make that 4 times against 3
    // values, 5 slopes where 12 or 24 would pass, and 8 bytes for three 32-bit rotations that take
    // 12.
    for (const auto& row : cases)
    {
        CompressedAnimationCurve compressed;
        compressed.CompressQuatCurve(source);
        row.spoil(compressed);
        // The destination starts with one key of its own, so a partial rebuild from the 3-key
        // record would change the count checked below.
        AnimationClip::QuaternionCurve restored = MakeCurve({ 7.0f });
        TestLogCapture log;
        EXPECT_FALSE(compressed.DecompressQuatCurve(restored)) << row.name;
        EXPECT_EQ(log.Count("The compressed rotation curve 'Hips/Spine' is refused"), 1) << row.name << ": " << log.Text();
        EXPECT_TRUE(log.Contains(row.reason)) << row.name << ": " << log.Text();
        EXPECT_EQ(restored.curve.GetKeyCount(), 1) << row.name << ": the curve is left as it was";
    }
}
