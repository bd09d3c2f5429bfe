// Colour space: the sRGB curves at their segment ends and against the standard's formulas in
// double precision, and the conversions that follow the active colour space (how the player
// settings and the device decide it: Runtime/Misc/PlayerSettingsColorSpaceTests.cpp).
#include "Runtime/Math/ColorSpaceConversion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Has no branch for values above 1, where the function under test drops the offset, so it serves
// only for 0 to 1.
double StandardGammaToLinear(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double StandardLinearToGamma(double v)
{
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}
}

TEST(ColorSpaceConversion, CurvesKeepTheirSegmentEnds)
{
    struct Row
    {
        const char* name;
        float result;
        float expected;
    };
    // Results are compared exactly, so each expected value repeats the same float operations.
    // Gamma 2 must give about 5.28; with the offset it would be about 4.95. Linear 1 ends one
    // float step below 1 because 1.055f - 0.055f rounds.
    const Row rows[] = {
        { "gamma 0.04045 is still linear", GammaToLinearSpace(0.04045f), 0.04045f / 12.92f },
        { "gamma 1", GammaToLinearSpace(1.0f), 1.0f },
        { "gamma 2 has no offset", GammaToLinearSpace(2.0f), std::pow(2.0f, 2.4f) },
        { "negative gamma is linear", GammaToLinearSpace(-0.5f), -0.5f / 12.92f },
        { "linear 1 in single precision", LinearToGammaSpace(1.0f), 0.99999994f },
        { "linear 4 has no offset", LinearToGammaSpace(4.0f), std::pow(4.0f, 0.41666f) },
        { "negative linear is 0", LinearToGammaSpace(-1.0f), 0.0f },
        { "linear 0.0031308 is still linear", LinearToGammaSpace(0.0031308f), 0.0031308f * 12.92f },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.result, row.expected) << row.name;
}

TEST(ColorSpaceConversion, CurvesFollowTheStandardFormulas)
{
    for (int i = 0; i <= 2000; ++i)
    {
        const float v = (float)i / 2000.0f;
        const double linear = StandardGammaToLinear(v);
        EXPECT_NEAR(GammaToLinearSpace(v), linear, 1e-6 + 2e-6 * linear) << v;
        // The exponent 0.41666 is a little below 1/2.4.
        const double gamma = StandardLinearToGamma(v);
        // The relative tolerance is wider than for the other curve because of the exponent. The
        // relative gap is largest just above the linear segment: at 0.0035 it is about 8.4e-5 of
        // the result.
        EXPECT_NEAR(LinearToGammaSpace(v), gamma, 1e-6 + 1e-4 * gamma) << v;
    }
}

namespace
{
// A global, because the installed function is a plain pointer and can carry no state of its own.
int gInstalledColorSpace = -1;

int InstalledColorSpace()
{
    return gInstalledColorSpace;
}
}

TEST(ColorSpaceConversion, ConversionsFollowTheInstalledColorSpace)
{
    // Blue lies above 1 to reach the branches without offset. Alpha equals red, so an alpha sent
    // through the curve would show.
    const ColorRGBAf color(0.5f, 0.25f, 1.5f, 0.5f);
    // Holds only while no function is installed, so a test that installs one has to remove it
    // again.
    ASSERT_EQ(GetActiveColorSpace(), -1);
    EXPECT_EQ(GammaToActiveColorSpace(color), color);

    // Installed once for all rows: the function is asked on every call, so changing the global is
    // enough.
    SetActiveColorSpaceFunction(InstalledColorSpace);
    const struct
    {
        const char* name;
        int space;
        ColorRGBAf toActive;
        ColorRGBAf toGamma;
    } cases[] = {
        { "none yet", -1, color, color },
        { "gamma", kGammaColorSpace, color, color },
        { "linear", kLinearColorSpace,
            ColorRGBAf(GammaToLinearSpace(0.5f), GammaToLinearSpace(0.25f), GammaToLinearSpace(1.5f), 0.5f),
            ColorRGBAf(LinearToGammaSpace(0.5f), LinearToGammaSpace(0.25f), LinearToGammaSpace(1.5f), 0.5f) },
    };
    for (const auto& row : cases)
    {
        gInstalledColorSpace = row.space;
        EXPECT_EQ(GetActiveColorSpace(), row.space) << row.name;
        EXPECT_EQ(GammaToActiveColorSpace(color), row.toActive) << row.name;
        EXPECT_EQ(ActiveToGammaColorSpace(color), row.toGamma) << row.name;
    }
    // The checks since the installation are EXPECTs, which do not return, so this reset is reached
    // even when one fails.
    SetActiveColorSpaceFunction(nullptr);
    EXPECT_EQ(GetActiveColorSpace(), -1);
}
