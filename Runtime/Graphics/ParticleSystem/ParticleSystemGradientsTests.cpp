// Tests of the particle gradients: the blend of two colours by the random byte, the states of
// the keyed evaluation, the flattened tables against the gradient they come from, and the
// stored layout.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemGradients.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"

namespace
{
// Checks the gradient code against independent references: a floating-point blend, the keyed
// evaluation and a literal byte layout. The blend and state tests go through Evaluate, the table
// test compares InitializeOptimized and the table readers with the gradient they came from, and
// the last test writes, describes and reads back a setting. Blends must match exactly, while the
// max table may differ from its gradient by one step per channel.
uint8_t ExpectedBlend(uint8_t from, uint8_t to, int factor)
{
    // Floor rather than truncation matches the shift in BlendColors when a channel falls: 255 to 0
    // at factor 1 is −255/256, which floors to −1 and gives 254. Truncation would give 255.
    return (uint8_t)(from + (int)std::floor(((int)to - (int)from) * factor / 256.0));
}

void ExpectColorNear(ColorRGBA32 actual, ColorRGBA32 expected, int tolerance, const char* what)
{
    EXPECT_LE(std::abs(actual.r - expected.r), tolerance) << what;
    EXPECT_LE(std::abs(actual.g - expected.g), tolerance) << what;
    EXPECT_LE(std::abs(actual.b - expected.b), tolerance) << what;
    EXPECT_LE(std::abs(actual.a - expected.a), tolerance) << what;
}

// The alpha key at 0.7 lies between two colour keys, and the colour key at 0.4 between two alpha
// keys, so a flattened table needs entries where one of the two has to be interpolated.
GradientNEW ThreeKeyGradient()
{
    GradientNEW gradient;
    const GradientNEW::ColorKey colors[] = { { ColorRGBAf(1, 0, 0), 0.0f }, { ColorRGBAf(0, 1, 0.5f), 0.4f }, { ColorRGBAf(0, 0, 1), 1.0f } };
    const GradientNEW::AlphaKey alphas[] = { { 1.0f, 0.0f }, { 0.2f, 0.7f } };
    gradient.SetKeys(colors, 3, alphas, 2);
    return gradient;
}
}

TEST(ParticleSystemGradients, TheRandomByteBlendsEachChannelFromMinTowardsMax)
{
    struct Row
    {
        const char* name;
        ColorRGBA32 min, max;
    };
    // Channels that fall from min to max must not borrow from their neighbours.
    const Row rows[] = {
        { "rising", ColorRGBA32(0, 10, 20, 30), ColorRGBA32(255, 200, 100, 40) },
        { "falling", ColorRGBA32(255, 200, 100, 40), ColorRGBA32(0, 10, 20, 30) },
        { "mixed", ColorRGBA32(10, 200, 0, 255), ColorRGBA32(200, 10, 255, 0) },
        { "equal", ColorRGBA32(7, 7, 7, 7), ColorRGBA32(7, 7, 7, 7) },
    };
    MinMaxGradient gradient;
    gradient.minMaxState = kGradientStateRandomColors;
    for (const Row& row : rows)
    {
        gradient.minColor = row.min;
        gradient.maxColor = row.max;
        EXPECT_EQ(Evaluate(gradient, 0.5f, 0), row.min) << row.name;
        // 255 is the largest random byte and still stops short of max: a channel from 0 to 255
        // ends at 255·255 >> 8 = 254.
        for (int factor : { 1, 100, 128, 255 })
        {
            const ColorRGBA32 blended = Evaluate(gradient, 0.5f, (uint32_t)factor);
            const ColorRGBA32 expected(ExpectedBlend(row.min.r, row.max.r, factor), ExpectedBlend(row.min.g, row.max.g, factor), ExpectedBlend(row.min.b, row.max.b, factor), ExpectedBlend(row.min.a, row.max.a, factor));
            EXPECT_EQ(blended, expected) << row.name << " byte " << factor;
        }
    }
}

TEST(ParticleSystemGradients, EachStatePicksItsColours)
{
    MinMaxGradient gradient;
    gradient.maxGradient = ThreeKeyGradient();
    gradient.minColor = ColorRGBA32(0, 0, 0, 0);
    gradient.maxColor = ColorRGBA32(10, 20, 30, 40);
    const float t = 0.4f;

    // The non-zero byte matters in the first two states: if either blended with the min side, 200
    // would change the result.
    gradient.minMaxState = kGradientStateColor;
    EXPECT_EQ(Evaluate(gradient, t, 200), ColorRGBA32(10, 20, 30, 40));
    gradient.minMaxState = kGradientStateGradient;
    EXPECT_EQ(Evaluate(gradient, t, 200), gradient.maxGradient.Evaluate(t));
    gradient.minMaxState = kGradientStateRandomGradients;
    // minGradient still has its default keys. Byte 0 must return its value untouched, which shows
    // that min is the side the blend starts from.
    const ColorRGBA32 white = gradient.minGradient.Evaluate(t);
    EXPECT_EQ(Evaluate(gradient, t, 0), white);
    EXPECT_EQ(Evaluate(gradient, t, 128), BlendColors(white, gradient.maxGradient.Evaluate(t), 128));
}

TEST(ParticleSystemGradients, TablesFollowTheGradientAndOneMergedKeyGivesWhite)
{
    MinMaxGradient gradient;
    gradient.maxGradient = ThreeKeyGradient();
    gradient.minMaxState = kGradientStateRandomGradients;
    OptimizedMinMaxGradient tables;
    gradient.InitializeOptimized(tables);
    // Key times 0, 0.4, 0.7 and 1 merge into four entries.
    ASSERT_EQ(tables.max.keyCount, 4u);
    // The times below 0 and above 1 check that the table holds its end keys, so the reference time
    // is clamped to match. The tolerance of 1 leaves room for the rounding of fixed-point times
    // and factors.
    for (float t : { -1.0f, 0.0f, 0.2f, 0.4f, 0.55f, 0.7f, 0.9f, 1.0f, 3.0f })
        ExpectColorNear(EvaluateOptimizedGradient(tables.max, t), gradient.maxGradient.Evaluate(std::min(std::max(t, 0.0f), 1.0f)), 1, "max table");
    EXPECT_EQ(EvaluateRandomGradient(tables, 0.55f, 0), EvaluateOptimizedGradient(tables.min, 0.55f));
    EXPECT_EQ(EvaluateRandomGradient(tables, 0.55f, 64), BlendColors(EvaluateOptimizedGradient(tables.min, 0.55f), EvaluateOptimizedGradient(tables.max, 0.55f), 64));

    // A colour key and an alpha key at one time leave a single entry: the table answers white.
    GradientNEW single;
    single.m_Keys[0] = ColorRGBA32(255, 0, 0, 10);
    single.m_ColorTimes[0] = 0;
    single.m_AlphaTimes[0] = 0;
    single.m_NumColorKeys = 1;
    single.m_NumAlphaKeys = 1;
    OptimizedGradient merged;
    single.InitializeOptimized(merged);
    ASSERT_EQ(merged.keyCount, 1u);
    // With fewer than two entries there is no span to interpolate, so neither the key's red nor
    // its alpha of 10 may show.
    EXPECT_EQ(EvaluateOptimizedGradient(merged, 0.5f), ColorRGBA32(255, 255, 255, 255));

    // Only random gradients fill the min table.
    gradient.minMaxState = kGradientStateGradient;
    OptimizedMinMaxGradient onlyMax;
    // 99 is a marker: it survives only if InitializeOptimized leaves the min table alone.
    onlyMax.min.keyCount = 99;
    gradient.InitializeOptimized(onlyMax);
    EXPECT_EQ(onlyMax.min.keyCount, 99u);
}

TEST(ParticleSystemGradients, TheStoredLayoutEndsWithTheStateAndAnAlignment)
{
    MinMaxGradient gradient;
    gradient.minColor = ColorRGBA32(1, 2, 3, 4);
    gradient.maxColor = ColorRGBA32(5, 6, 7, 8);
    gradient.minMaxState = kGradientStateRandomColors;
    const std::vector<uint8_t> written = ObjectTransferTest::WriteValue<false>(gradient);

    // Two gradients of 68 bytes each (8 colours, 16 times, two counts, padding), the two colours
    // as words holding r, g, b, a in that byte order, the SInt16 state and two bytes of padding.
    ASSERT_EQ(written.size(), 148u);
    // Skips the two gradients, 2·68 = 136 bytes, and leaves 4 + 4 + 2 + 2 = 12. The state's value
    // 2 comes first because the low byte is stored first.
    const std::vector<uint8_t> tail(written.begin() + 136, written.end());
    EXPECT_EQ(tail, std::vector<uint8_t>({ 1, 2, 3, 4, 5, 6, 7, 8, 2, 0, 0, 0 }));

    const TypeTree tree = ObjectTransferTest::DescribeStored(gradient, "MinMaxGradient");
    ASSERT_EQ(tree.m_Children.size(), 5u);
    // Names and order follow the TRANSFER lines in MinMaxGradient, so renaming or moving a field
    // there changes the stored format and fails here.
    const char* const names[] = { "maxGradient", "minGradient", "minColor", "maxColor", "minMaxState" };
    const char* const types[] = { "GradientNEW", "GradientNEW", "ColorRGBA", "ColorRGBA", "SInt16" };
    size_t i = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        EXPECT_STREQ(child.m_Name.c_str(), names[i]) << i;
        EXPECT_STREQ(child.m_Type.c_str(), types[i]) << i;
        ++i;
    }
    // The alignment belongs to the last child because Transfer calls Align right after the state.
    EXPECT_NE(tree.m_Children.back().m_MetaFlag & kMetaAlignAfter, 0);
    EXPECT_EQ(std::next(tree.m_Children.begin(), 2)->m_Version, 2);

    // A new MinMaxGradient is white with the constant colour state, so the values matched below
    // can only come from the data read.
    MinMaxGradient read;
    ASSERT_TRUE(ObjectTransferTest::ReadValue<true>(read, ObjectTransferTest::WriteValue<true>(gradient)));
    EXPECT_EQ(read.minColor, ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(read.maxColor, ColorRGBA32(5, 6, 7, 8));
    EXPECT_EQ(read.minMaxState, kGradientStateRandomColors);
}
