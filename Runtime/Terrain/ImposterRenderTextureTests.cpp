// The imposter atlas layout, the turn that asks for new pictures, and the billboard angle factors.
#include "Runtime/Terrain/ImposterRenderTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Radians in one degree; the functions under test take radians while the cases are written in
// degrees.
constexpr float kDegree = 3.14159265359f / 180.0f;

// The wanted width is 256 texels times each aspect, capped at 1, plus one texel for each
// prototype. An aspect of 0.5 gives 128 + 1 = 129, which is 1 away from 128 and 127 away from 256.
TEST(ImposterAtlasLayout, WidthIsTheNearestPowerOfTwoCapped)
{
    struct Case { std::vector<float> aspects; int width; };
    const Case cases[] = {
        {{0.5f}, 128},                              // 129 texels: nearer 128 than 256
        {{1.0f, 3.0f}, 512},                        // 514 texels; aspects above 1 count as 1
        {std::vector<float>(15, 1.0f), 2048},       // 3855 texels round to 4096, capped
        {{0.25f}, 64},                              // 65: ties and near ties go to the nearer
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayOutImposterAtlas(c.aspects).width, c.width) << c.aspects.size() << " prototypes";
}

// Each area is inset by a texel on both sides, so that filtering at its edge does not pick up the
// neighbouring strip.
TEST(ImposterAtlasLayout, StripsSitOneTexelInsideAndLeaveTheRightMargin)
{
    ImposterAtlasLayout one = LayOutImposterAtlas({0.5f});
    ASSERT_EQ(one.areas.size(), 1u);
    EXPECT_FLOAT_EQ(one.areas[0].x, 1.0f / 128.0f);
    // The strip covers 128 of the 129 wanted texels, and the inset takes one real texel off each
    // end: 0.9922 - 0.0156 = 0.9766.
    EXPECT_FLOAT_EQ(one.areas[0].width, 128.0f / 129.0f - 2.0f / 128.0f);
    EXPECT_FLOAT_EQ(one.areas[0].y, 0.0f);
    EXPECT_FLOAT_EQ(one.areas[0].height, 1.0f);

    // 257 + 129 = 386 texels, nearer 512 than 256, so a texel here is 1/512.
    ImposterAtlasLayout two = LayOutImposterAtlas({1.0f, 0.5f});
    ASSERT_EQ(two.areas.size(), 2u);
    const float texel = 1.0f / static_cast<float>(two.width);
    // Undoing the inset on both sides shows that the second strip begins exactly where the first
    // one ends.
    EXPECT_FLOAT_EQ(two.areas[1].x - texel, two.areas[0].x - texel + two.areas[0].width + 2.0f * texel);
    // The last strip ends one texel before the 2-texel margin: nothing reaches 1.
    EXPECT_LT(two.areas[1].x + two.areas[1].width, 1.0f - 2.0f / 386.0f);
}

TEST(ImposterAtlasLayout, NoPrototypesGiveNoStrips)
{
    ImposterAtlasLayout none = LayOutImposterAtlas({});
    EXPECT_TRUE(none.areas.empty());
    // The width stays at least 1 even with nothing to lay out, so dividing by it is still
    // possible.
    EXPECT_GE(none.width, 1);
}

TEST(ImposterAngles, ATenthOfADegreeAsksForNewPictures)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float pitch = 30.0f * kDegree;
    // Infinite painted angles ask for pictures whatever the view. The arguments are the painted
    // pitch and heading, then the new pitch and heading.
    EXPECT_TRUE(ImposterAnglesChanged(inf, inf, pitch, 0.0f));
    EXPECT_FALSE(ImposterAnglesChanged(pitch, 0.0f, pitch + 0.05f * kDegree, 0.0f));
    EXPECT_TRUE(ImposterAnglesChanged(pitch, 0.0f, pitch + 0.2f * kDegree, 0.0f));
    EXPECT_FALSE(ImposterAnglesChanged(pitch, 359.9f * kDegree, pitch, 359.95f * kDegree));
    // Across the full turn the heading moves by 0.2 degrees, not 359.8.
    EXPECT_NEAR(WrapImposterAngle(0.1f * kDegree - 359.9f * kDegree), 0.2f * kDegree, 1e-5f);
    // 359.9 to 0.1 is a real turn of 0.2 degrees and asks for pictures, while 359.9 to 359.95
    // above is only 0.05 and does not.
    EXPECT_TRUE(ImposterAnglesChanged(pitch, 359.9f * kDegree, pitch, 0.1f * kDegree));
}

// The angle factor is one minus the cosine of the pitch, the same for looking up as for looking
// down: 350 degrees counts as 10. The offset factor is 0.1 at shallow pitches and reaches 1 at 90
// degrees.
TEST(ImposterAngles, BillboardFactorsFollowThePitch)
{
    struct Case { float pitchDegrees; float angleFactor; float offsetFactor; };
    const Case cases[] = {
        {30.0f, 1.0f - std::cos(30.0f * kDegree), 0.1f},
        {65.0f, 1.0f - std::cos(65.0f * kDegree), 0.5f},
        {90.0f, 1.0f, 1.0f},
        {350.0f, 1.0f - std::cos(10.0f * kDegree), 0.1f}, // looking up by 10 degrees
        {270.0f, 1.0f, 1.0f},                             // straight up, beyond 90
    };
    for (const Case& c : cases)
    {
        float angleFactor = 0.0f;
        float offsetFactor = 0.0f;
        ComputeImposterBillboardParams(c.pitchDegrees * kDegree, angleFactor, offsetFactor);
        EXPECT_NEAR(angleFactor, c.angleFactor, 1e-4f) << c.pitchDegrees;
        EXPECT_NEAR(offsetFactor, c.offsetFactor, 1e-4f) << c.pitchDegrees;
    }
    float angleFactor = 0.0f;
    float offsetFactor = 0.0f;
    ComputeImposterBillboardParams(30.0f * kDegree, angleFactor, offsetFactor);
    // A number written out rather than computed by the test's own formula: 1 - 0.8660 = 0.134.
    EXPECT_NEAR(angleFactor, 0.134f, 1e-3f);
}
}
