// Per-format facts of the texture formats and the sampler settings: defaults, validation,
// the anisotropy sent to the device under the global limits, and the stored form.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using namespace SerializeTest;

// Each row pins one code's answers. The rows mix usable formats with codes such as 0, 14, 29, 60
// and 0xFFFFFFFF, which must get the neutral answers: 0 bytes, multiple 1, smallest level 1, no
// alpha, "Unsupported" and the "Uncompressed" family. A changed format table therefore shows up
// here as a failure naming the code.
TEST(TextureFormat, EachCodeAnswersItsSizesAlphaAndNames)
{
    const struct
    {
        TextureFormat format;
        bool valid;
        // Whole bytes per pixel. Compressed formats expect 0 just as invalid codes do, so a 0
        // alone does not tell the two apart; `valid` does.
        int bytes;
        // DXT, ETC, EAC and ATC rows need sizes in steps of 4, the edge of their block. PVRTC,
        // ASTC and the packed formats expect 1, meaning no restriction is reported for them.
        int multiple;
        // Independent of the multiple: PVRTC allows a multiple of 1 yet has a smallest level of 16
        // at 2 bits and 8 at 4 bits.
        int minMip;
        bool alpha;
        const char* display;
        const char* family;
    } cases[] = {
        { 0, false, 0, 1, 1, false, "Unsupported", "Uncompressed" },
        { kTexFormatAlpha8, true, 1, 1, 1, true, "Alpha 8", "Uncompressed" },
        { kTexFormatARGB4444, true, 2, 1, 1, true, "ARGB 16 bit", "Uncompressed" },
        { kTexFormatRGB24, true, 3, 1, 1, false, "RGB 24 bit", "Uncompressed" },
        { kTexFormatARGBFloat, true, 16, 1, 1, true, "ARGB float", "Uncompressed" },
        { kTexFormatRGB565, true, 2, 1, 1, false, "RGB 16 bit", "Uncompressed" },
        { kTexFormatAlpha16, true, 2, 1, 1, true, "Alpha 16 bit", "Uncompressed" },
        { kTexFormatDXT1, true, 0, 4, 4, false, "RGB Compressed DXT1", "DXT1" },
        { kTexFormatDXT5, true, 0, 4, 4, true, "RGBA Compressed DXT5", "DXT5" },
        { kTexFormatRGBA4444, true, 2, 1, 1, true, "RGBA 16 bit", "Uncompressed" },
        { 14, false, 0, 1, 1, false, "Unsupported", "Uncompressed" },
        { 29, false, 0, 1, 1, false, "Unsupported", "Uncompressed" },
        { kTexFormatPVRTC_RGB2, true, 0, 1, 16, false, "RGB Compressed PVRTC 2 bits", "PVRTC" },
        { kTexFormatPVRTC_RGBA4, true, 0, 1, 8, true, "RGBA Compressed PVRTC 4 bits", "PVRTC" },
        { kTexFormatETC_RGB4, true, 0, 4, 4, false, "RGB Compressed ETC 4 bits", "ETC1" },
        { kTexFormatATC_RGBA8, true, 0, 4, 4, true, "RGBA Compressed ATC 8 bits", "ATC" },
        { kTexFormatBGRA32, true, 4, 1, 1, true, "BGRA 32 bit", "Uncompressed" },
        { kTexFormatPackedDXT1, true, 0, 1, 1, false, "RGB Compressed DXT1", "DXT1" },
        { kTexFormatPackedJPG_RGBA, true, 0, 1, 1, true, "RGBA JPG Compressed", "JPG" },
        { kTexFormatEAC_RG_SIGNED, true, 0, 4, 4, false, "11-bit signed RG Compressed EAC 8 bit", "EAC" },
        { kTexFormatETC2_RGBA1, true, 0, 4, 4, true, "RGB + 1-bit Alpha Compressed ETC2 4 bits", "ETC2" },
        { kTexFormatASTC_RGB_6x6, true, 0, 1, 1, false, "RGB Compressed ASTC 6x6 block", "ASTC" },
        { kTexFormatASTC_RGBA_12x12, true, 0, 1, 1, true, "RGBA Compressed ASTC 12x12 block", "ASTC" },
        { 60, false, 0, 1, 1, false, "Unsupported", "Uncompressed" },
        { 0xFFFFFFFF, false, 0, 1, 1, false, "Unsupported", "Uncompressed" },
    };
    for (const auto& row : cases)
    {
        // Puts the code into each failure message, since the checks below do not print which row
        // they belong to.
        SCOPED_TRACE(row.format);
        EXPECT_EQ(IsValidTextureFormat(row.format), row.valid);
        EXPECT_EQ(GetBytesFromTextureFormat(row.format), row.bytes);
        // An odd width shows that rows are not padded: 5 pixels of RGB 24 bit take 15 bytes, not
        // 16. For compressed formats the product is 0.
        EXPECT_EQ(GetRowBytesFromWidthAndFormat(5, row.format), 5 * row.bytes);
        EXPECT_EQ(GetTextureSizeAllowedMultiple(row.format), row.multiple);
        EXPECT_EQ(GetMinimumTextureMipSizeForFormat(row.format), row.minMip);
        EXPECT_EQ(HasAlphaTextureFormat(row.format), row.alpha);
        EXPECT_STREQ(GetTextureFormatString(row.format), row.display);
        EXPECT_STREQ(GetCompressionTypeString(row.format), row.family);
        // The same 16 is expected for each row, invalid codes included, so this is an upper bound
        // and not a property of the format.
        EXPECT_EQ(GetMaxBytesPerPixel(row.format), 16);
    }
    // The row above expects 4 bytes for this format while its table entry is 0, so code that
    // indexes the table directly would get a different answer from GetBytesFromTextureFormat.
    EXPECT_EQ(kTextureByteTable[kTexFormatBGRA32], 0) << "BGRA32 is answered without the table";
    // Having alpha and being alpha-only are separate questions: the 16 bit alpha format has alpha
    // in the table above but is not counted as alpha-only.
    EXPECT_TRUE(IsAlphaOnlyTextureFormat(kTexFormatAlpha8));
    EXPECT_FALSE(IsAlphaOnlyTextureFormat(kTexFormatAlpha16));
}

TEST(TextureFormat, CompressedGroupCoversTheBlockAndPackedCodes)
{
    // The loop runs past 59 so that the end of the last range is checked too.
    for (TextureFormat format = 0; format < 64; ++format)
    {
        // Three separate ranges; 13 to 29 and 37 lie between them and must answer false. A format
        // added inside a gap needs this expression changed with it.
        const bool compressed = (format >= 10 && format <= 12) || (format >= 30 && format <= 36) || (format >= 38 && format <= 59);
        EXPECT_EQ(IsCompressedTextureFormat(format), compressed) << format;
    }
}

// Covers three outcomes: a counterpart in the same family (DXT1 to DXT5), a move to another family
// (ETC to the uncompressed ARGB4444, packed DXT1 to packed JPG), and a format returned as it came.
// The last holds for formats that already have alpha, and also for ASTC RGB 4x4.
TEST(TextureFormat, FormatsWithoutAlphaTurnIntoTheirAlphaCounterpart)
{
    const struct
    {
        TextureFormat from, to;
    } cases[] = {
        { kTexFormatRGB24, kTexFormatARGB32 }, { kTexFormatBGR24, kTexFormatARGB32 }, { kTexFormatRGB565, kTexFormatARGB4444 },
        { kTexFormatETC_RGB4, kTexFormatARGB4444 }, { kTexFormatDXT1, kTexFormatDXT5 }, { kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA2 },
        { kTexFormatPVRTC_RGB4, kTexFormatPVRTC_RGBA4 }, { kTexFormatATC_RGB4, kTexFormatATC_RGBA8 }, { kTexFormatPackedDXT1, kTexFormatPackedJPG_RGBA },
        { kTexFormatPackedJPG_RGB, kTexFormatPackedJPG_RGBA }, { kTexFormatETC2_RGB, kTexFormatETC2_RGBA8 }, { kTexFormatETC2_RGBA1, kTexFormatETC2_RGBA1 },
        { kTexFormatRGBA32, kTexFormatRGBA32 }, { kTexFormatASTC_RGB_4x4, kTexFormatASTC_RGB_4x4 },
    };
    for (const auto& row : cases)
        EXPECT_EQ(ConvertToAlphaTextureFormat(row.from), row.to) << row.from;
}

TEST(TextureFormat, ColorSpacesAndRenderTextureFormatGroups)
{
    EXPECT_STREQ(GetTextureColorSpaceString(0), "Linear");
    EXPECT_STREQ(GetTextureColorSpaceString(1), "sRGB");
    EXPECT_STREQ(GetTextureColorSpaceString(2), "sRGB (Xenon)");
    // The first value past the known colour spaces gets a fallback string and not a null pointer.
    EXPECT_STREQ(GetTextureColorSpaceString(3), "Unsupported");
    // The same first argument, 11, gives linear when the second is 1 and the Xenon kind when it is
    // 0, so both arguments take part in the choice.
    EXPECT_EQ(ColorSpaceToTextureColorSpace(11, 1), kTexColorSpaceLinear);
    EXPECT_EQ(ColorSpaceToTextureColorSpace(11, 0), kTexColorSpaceSRGBXenon);
    EXPECT_EQ(ColorSpaceToTextureColorSpace(2, 0), kTexColorSpaceSRGB);
    // The two groups overlap: 1 and 3 are in both, while 2, 13 and 15 are in the second only. The
    // remaining values up to 19 must be in neither.
    for (int f = 0; f < 20; ++f)
    {
        EXPECT_EQ(IsDepthRTFormat(f), f == 1 || f == 3) << f;
        EXPECT_EQ(IsHalfRTFormat(f), f == 1 || f == 2 || f == 3 || f == 13 || f == 15) << f;
    }
}

namespace
{
// The anisotropy limits are process-wide, so each test saves them first and puts them back
// afterwards. Without this, a test that leaves a minimum of 9 behind would change what later tests
// see from GetEffectiveAniso.
class TextureSettingsTest : public testing::Test
{
protected:
    void SetUp() override { TextureSettings::GetAnisoLimits(m_Min, m_Max); }
    void TearDown() override { TextureSettings::SetAnisoLimits(m_Min, m_Max); }
    int m_Min = 1, m_Max = 16;
};
}

TEST_F(TextureSettingsTest, AnisotropyFollowsTheRequestWithinTheUserLimits)
{
    const struct
    {
        const char* name;
        int filter, aniso, minLimit, maxLimit, expected;
    } cases[] = {
        { "trilinear 4 within 1..16", kTexFilterTrilinear, 4, 1, 16, 4 },
        { "raised to the minimum", kTexFilterTrilinear, 4, 9, 16, 9 },
        { "a request of 1 is raised too", kTexFilterBilinear, 1, 9, 16, 9 },
        { "cut to the maximum", kTexFilterBilinear, 12, 1, 8, 8 },
        { "0 is off whatever the limits", kTexFilterTrilinear, 0, 9, 16, 1 },
        { "point filtering has none", kTexFilterNearest, 8, 9, 16, 1 },
    };
    for (const auto& row : cases)
    {
        // Limits are read when GetEffectiveAniso is called, not when the settings are built, so
        // they must be in place before the check. Each row replaces both, and no row depends on
        // the one before.
        TextureSettings::SetAnisoLimits(row.minLimit, row.maxLimit);
        TextureSettings settings;
        settings.m_FilterMode = row.filter;
        settings.m_Aniso = row.aniso;
        // For the second row the request 4 is below the minimum 9, giving 9; for the fourth, 12
        // passes the minimum 1 and is cut to 8. The last two rows give 1 although the minimum is
        // 9.
        EXPECT_EQ(settings.GetEffectiveAniso(), row.expected) << row.name;
    }
}

TEST_F(TextureSettingsTest, ApplySendsTheSettingsWithTheEffectiveAnisotropyButNotTheMipBias)
{
    RecordingGfxDevice device;
    // Apply sends to the current device, so the recorder has to be installed before the call.
    SetGfxDevice(&device);
    TextureSettings::SetAnisoLimits(9, 16);
    TextureSettings settings;
    settings.m_FilterMode = kTexFilterTrilinear;
    settings.m_Aniso = 4;
    settings.m_WrapMode = kTexWrapClamp;
    // Set to a value that would be noticeable in the trace; the expected line below has no place
    // for it.
    settings.m_MipBias = 2.5f;
    settings.Apply(21, kTexDim2D, true, kTexColorSpaceSRGB);
    // Done before the assertions because a failed ASSERT leaves the function, and the global
    // device would then point at a destroyed local.
    SetGfxDevice(nullptr);
    ASSERT_EQ(device.trace.size(), 1u);
    // The request of 4 arrives as 9, the minimum set above, which shows that Apply sends the
    // effective value and not m_Aniso.
    EXPECT_EQ(device.trace[0], "SetTextureParams 21 dim 2 filter 2 wrap 1 aniso 9 mips 1 space 1");
}

TEST_F(TextureSettingsTest, LimitsOutOfRangeAreReportedAndKept)
{
    LogCapture log;
    // Both ends are wrong at once, so one call must give both messages. The fixture restores
    // usable limits afterwards.
    TextureSettings::SetAnisoLimits(0, 17);
    EXPECT_EQ(log.Count("gUserMinAniso < 1"), 1);
    EXPECT_EQ(log.Count("gUserMaxAniso > 16"), 1);
    int minAniso = 0, maxAniso = 0;
    TextureSettings::GetAnisoLimits(minAniso, maxAniso);
    EXPECT_EQ(minAniso, 0);
    EXPECT_EQ(maxAniso, 17);
}

TEST(TextureSettings, DefaultsAndConsistencyClamping)
{
    TextureSettings settings;
    EXPECT_EQ(settings.m_FilterMode, kTexFilterBilinear);
    EXPECT_EQ(settings.m_Aniso, 1);
    EXPECT_EQ(settings.m_MipBias, 0.0f);
    EXPECT_EQ(settings.m_WrapMode, kTexWrapRepeat);

    // One mode lies above its range and the other below. The second round swaps the directions, so
    // both ends of both clamps are exercised.
    settings.m_FilterMode = 7;
    settings.m_WrapMode = -3;
    settings.m_Aniso = -5;
    settings.m_MipBias = 9.5f;
    settings.CheckConsistency();
    EXPECT_EQ(settings.m_FilterMode, kTexFilterTrilinear);
    EXPECT_EQ(settings.m_WrapMode, kTexWrapRepeat);
    EXPECT_EQ(settings.m_Aniso, -5) << "anisotropy and bias are left alone";
    EXPECT_EQ(settings.m_MipBias, 9.5f);
    settings.m_FilterMode = -1;
    settings.m_WrapMode = 4;
    settings.CheckConsistency();
    EXPECT_EQ(settings.m_FilterMode, kTexFilterNearest);
    EXPECT_EQ(settings.m_WrapMode, kTexWrapClamp);
}

TEST(TextureSettings, StoredAsFourValuesInOrderInEitherByteOrder)
{
    TextureSettings settings;
    settings.m_FilterMode = 2;
    settings.m_Aniso = 9;
    settings.m_MipBias = -0.5f;
    settings.m_WrapMode = 1;
    // The order is filter, anisotropy, bias, wrap, four bytes each with nothing before or between
    // them. The bias -0.5 is 0xBF000000 as a float, so its single non-zero byte comes last here
    // and first in the big-endian form.
    const uint8_t little[] = { 2, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0xBF, 1, 0, 0, 0 };
    const uint8_t big[] = { 0, 0, 0, 2, 0, 0, 0, 9, 0xBF, 0, 0, 0, 0, 0, 0, 1 };
    // The template argument selects the byte order: false gives the little-endian bytes, true the
    // big-endian ones.
    EXPECT_EQ(ToVector(WriteToBytes<false>(settings)), std::vector<uint8_t>(little, little + 16));
    EXPECT_EQ(ToVector(WriteToBytes<true>(settings)), std::vector<uint8_t>(big, big + 16));

    dynamic_array<uint8_t> stored(kMemTempAlloc);
    stored.assign(big, big + 16);
    // Starts from the defaults, which differ from the stored value in all four fields, so a field
    // that is not read fails its check.
    TextureSettings read;
    ASSERT_TRUE(ReadFromBytes<true>(read, stored));
    EXPECT_EQ(read.m_FilterMode, 2);
    EXPECT_EQ(read.m_Aniso, 9);
    EXPECT_EQ(read.m_MipBias, -0.5f);
    EXPECT_EQ(read.m_WrapMode, 1);
}
