// Gradients: fixed-point evaluation at, between and outside the keys, the setters' key-count
// and sorting rules, the constant colour, alpha that follows the colour keys, and the merged form.
#include "Runtime/Math/Gradient.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
// The 1.0f passed as the colour's a has no effect: SetColorKeys copies just r, g, b and the time.
// Opacity comes from the alpha keys.
GradientNEW::ColorKey ColorKey(float r, float g, float b, float time)
{
    return GradientNEW::ColorKey { ColorRGBAf(r, g, b, 1.0f), time };
}

// The default alpha keys are opaque at 0 and 1, which is why the colour checks can expect an a of
// 255.
GradientNEW MakeGradient(std::vector<GradientNEW::ColorKey> colorKeys, std::vector<GradientNEW::AlphaKey> alphaKeys = { { 1.0f, 0.0f }, { 1.0f, 1.0f } })
{
    GradientNEW gradient;
    gradient.SetKeys(colorKeys.data(), (int)colorKeys.size(), alphaKeys.data(), (int)alphaKeys.size());
    return gradient;
}

const ColorRGBA32 kBlack(0, 0, 0, 255);
const ColorRGBA32 kWhite(255, 255, 255, 255);
}

TEST(Gradient, EvaluatesInFixedPointAtBetweenAndOutsideTheKeys)
{
    struct Row
    {
        const char* name;
        GradientNEW gradient;
        float time;
        ColorRGBA32 expected;
    };
    const GradientNEW blackToWhite = MakeGradient({ ColorKey(0, 0, 0, 0.0f), ColorKey(1, 1, 1, 1.0f) });
    // Halfway down, -255 · 128 >> 8 floors to -128, and 255 - 128 is 127, the same value as on the
    // way up.
    const GradientNEW whiteToBlack = MakeGradient({ ColorKey(1, 1, 1, 0.0f), ColorKey(0, 0, 0, 1.0f) });
    // The keys become 16384 and 49151. Time 0.1 is pulled up to 16384 and gets factor 0, pure red;
    // 0.9 is pulled down to 49151 and gets factor 256, pure blue.
    const GradientNEW inner = MakeGradient({ ColorKey(1, 0, 0, 0.25f), ColorKey(0, 0, 1, 0.75f) });
    // Two keys share time 32768. The sort keeps black before white, and at 0.5 the search stops at
    // the first segment whose end reaches the time, so black answers with factor 256. Time 0.51
    // becomes 33423 and falls in the last segment, white to white.
    const GradientNEW jump = MakeGradient({ ColorKey(0, 0, 0, 0.0f), ColorKey(0, 0, 0, 0.5f), ColorKey(1, 1, 1, 0.5f), ColorKey(1, 1, 1, 1.0f) });
    const Row rows[] = {
        { "default at 0", GradientNEW(), 0.0f, kWhite },
        { "default at 0.7", GradientNEW(), 0.7f, kWhite },
        { "halfway: time 32768, factor 128", blackToWhite, 0.5f, ColorRGBA32(127, 127, 127, 255) },
        { "halfway down floors", whiteToBlack, 0.5f, ColorRGBA32(127, 127, 127, 255) },
        { "at the first key", blackToWhite, 0.0f, kBlack },
        { "at the last key", blackToWhite, 1.0f, kWhite },
        { "before 0", blackToWhite, -1.0f, kBlack },
        { "after 1", blackToWhite, 2.0f, kWhite },
        { "NaN counts as 0", blackToWhite, std::numeric_limits<float>::quiet_NaN(), kBlack },
        { "before the first key", inner, 0.1f, ColorRGBA32(255, 0, 0, 255) },
        { "after the last key", inner, 0.9f, ColorRGBA32(0, 0, 255, 255) },
        { "keys at one time: before", jump, 0.49f, kBlack },
        { "keys at one time: at", jump, 0.5f, kBlack },
        { "keys at one time: after", jump, 0.51f, kWhite },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.gradient.Evaluate(row.time), row.expected) << row.name;
}

TEST(Gradient, AlphaKeysBlendIndependentlyOfTheColourKeys)
{
    const GradientNEW gradient = MakeGradient({ ColorKey(1, 1, 1, 0.0f), ColorKey(1, 1, 1, 1.0f) }, { { 0.0f, 0.5f }, { 1.0f, 1.0f } });
    EXPECT_EQ(gradient.Evaluate(0.25f).a, 0);
    EXPECT_EQ(gradient.Evaluate(1.0f).a, 255);
    // Time 49151, factor 127: 255 · 127 / 256 floors to 126.
    EXPECT_EQ(gradient.Evaluate(0.75f).a, 126);
    EXPECT_EQ(gradient.Evaluate(0.75f).r, 255);

    // With fewer than two alpha keys the alpha follows the a bytes of the colour keys.
    GradientNEW following = gradient;
    // The fields are written directly because SetAlphaKeys would repair one key into two. The
    // alpha times are still 32768 and 65535, under which 0.5 would give 0; the expected 127 comes
    // from the colour times 0 and 65535 with factor 128.
    following.m_Keys[0].a = 0;
    following.m_Keys[1].a = 255;
    following.m_NumAlphaKeys = 1;
    EXPECT_EQ(following.Evaluate(0.5f).a, 127);
}

TEST(Gradient, SettersKeepEightKeysSortedAndRepairFewerThanTwo)
{
    // Nine keys, latest first: the ninth is dropped before the eight are sorted.
    std::vector<GradientNEW::ColorKey> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back(ColorKey(i == 8 ? 1.0f : 0.0f, (float)i / 8.0f, 0.0f, 1.0f - (float)i / 8.0f));
    GradientNEW gradient = MakeGradient(nine);
    ASSERT_EQ(gradient.m_NumColorKeys, 8);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(gradient.m_Keys[i].r, 0) << i;
        if (i > 0)
        {
            EXPECT_LT(gradient.m_ColorTimes[i - 1], gradient.m_ColorTimes[i]) << i;
        }
    }
    // Input key 7, at time 0.125, now comes first: 0.875 · 255 + 0.5 is 223.625, cut to 223. Had
    // the ninth key been kept, its time 0 and red 255 would stand here instead.
    EXPECT_EQ(gradient.m_Keys[0].g, 223);

    // Keys of equal time keep their given order.
    gradient = MakeGradient({ ColorKey(1, 0, 0, 0.5f), ColorKey(0, 1, 0, 0.5f), ColorKey(0, 0, 1, 0.0f) });
    EXPECT_EQ(gradient.m_Keys[0], ColorRGBA32(0, 0, 255, 255));
    EXPECT_EQ(gradient.m_Keys[1], ColorRGBA32(255, 0, 0, 255));
    // Entry 2's a byte belongs to the alpha keys, of which there are two.
    EXPECT_EQ(gradient.m_Keys[2], ColorRGBA32(0, 255, 0, 0));

    // One key spans 0 to 1; none keeps key 0's colour and spans 0 to 1.
    gradient = MakeGradient({ ColorKey(0.2f, 0.4f, 0.6f, 0.3f) });
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    EXPECT_EQ(gradient.m_ColorTimes[0], 0);
    EXPECT_EQ(gradient.m_ColorTimes[1], 65535);
    EXPECT_EQ(gradient.Evaluate(0.9f), ColorRGBA32(51, 102, 153, 255));
    // This continues with the gradient above: a count of 0 leaves the pointer unread and entry 0's
    // r, g, b in place, and the repair copies them to entry 1.
    gradient.SetColorKeys(nullptr, 0);
    EXPECT_EQ(gradient.Evaluate(0.1f), ColorRGBA32(51, 102, 153, 255));

    // Channels and times outside 0 to 1 are clamped.
    gradient = MakeGradient({ ColorKey(-1.0f, 2.0f, 0.5f, -3.0f), ColorKey(0, 0, 0, 4.0f) });
    EXPECT_EQ(gradient.m_Keys[0], ColorRGBA32(0, 255, 128, 255));
    EXPECT_EQ(gradient.m_ColorTimes[0], 0);
    EXPECT_EQ(gradient.m_ColorTimes[1], 65535);
}

TEST(Gradient, ConstantColourShowsOnceValidated)
{
    GradientNEW gradient;
    // Entry 1 still holds the constructor's white. With one key per list no segment is found, so
    // evaluation returns its initial opaque white.
    gradient.SetConstantColor(ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(gradient.m_NumColorKeys, 1);
    EXPECT_EQ(gradient.m_NumAlphaKeys, 1);
    EXPECT_EQ(gradient.Evaluate(0.5f), kWhite);
    // Both repairs are needed. The colour one copies r, g and b but leaves entry 1's a at 255, so
    // with one alpha key the alpha would run from 40 to 255.
    gradient.ValidateColorKeys();
    gradient.ValidateAlphaKeys();
    EXPECT_EQ(gradient.Evaluate(0.0f), ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(gradient.Evaluate(0.8f), ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(gradient.GetConstantColor(), ColorRGBA32(10, 20, 30, 40));
}

TEST(Gradient, CountsPastTheEightEntriesEvaluateAsEight)
{
    std::vector<GradientNEW::ColorKey> keys;
    for (int i = 0; i < 8; ++i)
        keys.push_back(ColorKey((float)(i % 2), 0.0f, 0.0f, (float)i / 7.0f));
    GradientNEW gradient = MakeGradient(keys);
    GradientNEW overCounted = gradient;
    // Setting the counts directly tests Evaluate's own limit. Eight alpha entries are then read,
    // and the unset times end that list with 0: the time is clamped to 0 and entry 0's a of 255
    // answers, as the two-key list does.
    overCounted.m_NumColorKeys = 200;
    overCounted.m_NumAlphaKeys = 200;
    for (float t : { 0.0f, 0.3f, 0.95f, 1.0f })
        EXPECT_EQ(overCounted.Evaluate(t), gradient.Evaluate(t)) << t;
    OptimizedGradient optimized;
    // The limit matters here too: the merge collects into a local array of 16 times, just enough
    // for 8 + 8 before duplicates are dropped.
    overCounted.InitializeOptimized(optimized);
    EXPECT_LE(optimized.keyCount, 16u);
}

TEST(Gradient, OptimizedFormMergesTheKeyTimes)
{
    GradientNEW gradient = MakeGradient({ ColorKey(0, 0, 0, 0.0f), ColorKey(1, 1, 1, 1.0f) }, { { 1.0f, 0.0f }, { 0.0f, 0.5f }, { 1.0f, 1.0f } });
    ASSERT_EQ(gradient.m_AlphaTimes[1], 32768);
    OptimizedGradient optimized;
    gradient.InitializeOptimized(optimized);
    ASSERT_EQ(optimized.keyCount, 3u);
    const uint32_t expectedTimes[] = { 0, 32768, 65535 };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(optimized.times[i], expectedTimes[i]) << i;
        EXPECT_EQ(optimized.colors[i], gradient.Evaluate((float)expectedTimes[i] / 65535.0f)) << i;
    }
    EXPECT_EQ(optimized.reciprocals[1], 513u);
    // Both reciprocals are 513. The added 1 lets the segment's end reach the full factor: 32767 ·
    // 513 >> 16 is 256, where 512 would give 255.
    EXPECT_EQ(optimized.reciprocals[2], (1u << 24) / 32767u + 1u);
    EXPECT_EQ(optimized.colors[1], ColorRGBA32(127, 127, 127, 0));

    // Keys of both lists at shared and distinct times come out ascending and distinct.
    gradient = MakeGradient({ ColorKey(0, 0, 0, 0.0f), ColorKey(1, 0, 0, 0.2f), ColorKey(1, 1, 1, 1.0f) }, { { 1.0f, 0.0f }, { 0.0f, 0.6f }, { 0.5f, 0.2f }, { 1.0f, 1.0f } });
    // Time 0.2 rounds to 13107 in both lists, so the seven collected times merge to four.
    gradient.InitializeOptimized(optimized);
    ASSERT_EQ(optimized.keyCount, 4u);
    for (uint32_t i = 1; i < optimized.keyCount; ++i)
        EXPECT_LT(optimized.times[i - 1], optimized.times[i]) << i;
}
