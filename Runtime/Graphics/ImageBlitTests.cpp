// Blits through the pixel kit: conversion among the ten image formats each way against an
// independent description of their layouts, round trips, point and bilinear scaling against a
// double-precision reference at the same 16.16 sample positions, clears, flips and clipped copies.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "External/PixelKit/PixelFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Math/Color.h"

namespace
{
// The conversion test pairs this list with itself, 100 ordered pairs, so a format added here also
// needs a case in LayoutOf.
const TextureFormat kImageFormats[] = { kTexFormatAlpha8, kTexFormatARGB4444, kTexFormatRGB24, kTexFormatRGBA32, kTexFormatARGB32,
    kTexFormatARGBFloat, kTexFormatRGB565, kTexFormatBGR24, kTexFormatRGBA4444, kTexFormatBGRA32 };

// Where each channel (r, g, b, a) of a format lives: its lowest bit in the little-endian pixel
// and its width; width 0 for a channel the format lacks. ARGBFloat holds floats a, r, g, b.
struct Layout
{
    int offset[4];
    int width[4];
};

// Offsets count bits from the low end of the pixel, so in byte formats they are 8 x the byte
// index: red of ARGB32 at 8 is the second byte. In the 16-bit formats they are shifts: ARGB4444
// 0xF84C holds a = 15, r = 8, g = 4, b = 12. A format not listed gets widths of 0 and reads as
// having no channels.
Layout LayoutOf(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatAlpha8: return { { 0, 0, 0, 0 }, { 0, 0, 0, 8 } };
        case kTexFormatARGB4444: return { { 8, 4, 0, 12 }, { 4, 4, 4, 4 } };
        case kTexFormatRGB24: return { { 0, 8, 16, 0 }, { 8, 8, 8, 0 } };
        case kTexFormatRGBA32: return { { 0, 8, 16, 24 }, { 8, 8, 8, 8 } };
        case kTexFormatARGB32: return { { 8, 16, 24, 0 }, { 8, 8, 8, 8 } };
        case kTexFormatARGBFloat: return { { 32, 64, 96, 0 }, { 32, 32, 32, 32 } };
        case kTexFormatRGB565: return { { 11, 5, 0, 0 }, { 5, 6, 5, 0 } };
        case kTexFormatBGR24: return { { 16, 8, 0, 0 }, { 8, 8, 8, 0 } };
        case kTexFormatRGBA4444: return { { 12, 8, 4, 0 }, { 4, 4, 4, 4 } };
        case kTexFormatBGRA32: return { { 16, 8, 0, 24 }, { 8, 8, 8, 8 } };
        default: return {};
    }
}

// The channel values 0 to 1 of one pixel; a missing colour reads 0 and a missing alpha 1.
// Widened, a channel narrower than 8 bits repeats its bits to 8 as the blits widen it;
// otherwise it is its raw value over its largest.
void ReadChannels(TextureFormat format, const uint8_t* pixel, double out[4], bool widened)
{
    const Layout layout = LayoutOf(format);
    for (int c = 0; c < 4; ++c)
    {
        // Set before the width test, so that a channel the format lacks keeps this default.
        out[c] = c == 3 ? 1.0 : 0.0;
        if (layout.width[c] == 0)
            continue;
        // Floats must leave before the integer path: their offsets reach bit 96, beyond the 32-bit
        // word, and a shift by their width of 32 would be undefined. The value is returned as
        // stored, not clamped to 0 to 1.
        if (format == kTexFormatARGBFloat)
        {
            float value;
            memcpy(&value, pixel + layout.offset[c] / 8, 4);
            out[c] = value;
            continue;
        }
        uint32_t word = 0;
        // Copies 1 to 4 bytes into the low end of a zeroed word, so the unused high bytes of a
        // short pixel read 0.
        memcpy(&word, pixel, GetBytesFromTextureFormat(format));
        const uint32_t largest = (1u << layout.width[c]) - 1;
        const uint32_t raw = (word >> layout.offset[c]) & largest;
        // Four bits repeat as raw x 17: 12 becomes 204 (0xCC). Five bits append their top three:
        // 16 becomes 132, so it reads 132 / 255 = 0.5176 and not 16 / 31 = 0.5161. Channels of 8
        // bits take the last branch either way.
        if (widened && layout.width[c] == 4)
            out[c] = raw * 17 / 255.0;
        else if (widened && layout.width[c] == 5)
            out[c] = (raw << 3 | raw >> 2) / 255.0;
        else if (widened && layout.width[c] == 6)
            out[c] = (raw << 2 | raw >> 4) / 255.0;
        else
            out[c] = raw / (double)largest;
    }
}

int ChannelWidth(TextureFormat format, int channel)
{
    return LayoutOf(format).width[channel];
}

// The generator is shared by reference and advances, so the pixels a caller gets depend on the
// calls made before; a fixed seed and order keep a failure repeatable.
std::vector<uint8_t> RandomPixels(TextureFormat format, int count, std::mt19937& random)
{
    std::vector<uint8_t> bytes((size_t)count * GetBytesFromTextureFormat(format));
    if (format == kTexFormatARGBFloat)
    {
        // Random bytes read as floats could be NaN or lie far outside 0 to 1, where clamping would
        // hide the conversion under test.
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (size_t i = 0; i < bytes.size(); i += 4)
        {
            const float value = unit(random);
            memcpy(&bytes[i], &value, 4);
        }
    }
    else
    {
        // Any bit pattern is a valid pixel in the integer formats, so plain random bytes will do.
        for (uint8_t& byte : bytes)
            byte = (uint8_t)random();
    }
    return bytes;
}

// Blits between two tight images and returns the destination's bytes alone. The buffer starts as
// 0xA5 with 16 more such bytes behind it, which show a write past the end. The checks must be
// EXPECT, since a fatal ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> Blit(TextureFormat from, const std::vector<uint8_t>& pixels, int width, int height, TextureFormat to, int toWidth, int toHeight, ImageReference::BlitMode mode)
{
    const size_t size = (size_t)toWidth * toHeight * GetBytesFromTextureFormat(to);
    std::vector<uint8_t> out(size + 16, 0xA5);
    ImageReference destination(toWidth, toHeight, toWidth * GetBytesFromTextureFormat(to), to, out.data());
    // The view takes a mutable pointer, hence the const_cast; here it serves only as the source of
    // the blit.
    destination.BlitImage(ImageReference(width, height, width * GetBytesFromTextureFormat(from), from, const_cast<uint8_t*>(pixels.data())), mode);
    for (size_t i = size; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xA5) << "written past the destination";
    return std::vector<uint8_t>(out.begin(), out.begin() + size);
}

// Half a step of a channel of `width` bits: what narrowing to it may lose.
double HalfStep(int width)
{
    // For 4 bits this is 0.5 / 15 = 0.0333. A width of 32 is taken apart because shifting 1u by 32
    // is undefined, and a float needs only room for its own rounding.
    return width >= 32 ? 1e-6 : 0.5 / ((1u << width) - 1) + 1e-6;
}
}

TEST(ImageBlit, KnownPixelsConvertToTheirValues)
{
    // Stores the low byte first, as the 16-bit formats lie in memory: 0xF800 becomes 0x00, 0xF8.
    const auto word = [](uint16_t w) { return std::vector<uint8_t> { (uint8_t)w, (uint8_t)(w >> 8) }; };
    // In memory order a, r, g, b: red 1.2 clamps to 255, green -0.5 to 0, and blue 0.5 x 255 =
    // 127.5 rounds up to 128.
    float argbFloat[4] = { 1.0f, 1.2f, -0.5f, 0.5f };
    std::vector<uint8_t> floatPixel(16);
    memcpy(floatPixel.data(), argbFloat, 16);
    // The expected bytes are worked out by hand. RGB24 10, 20, 30 in 4 bits is 0.59, 1.18 and
    // 1.76, rounded to 1, 1 and 2; with opaque alpha the word is 0xF112, stored 0x12, 0xF1. ARGB32
    // with r = 255, g = 130, b = 0 gives RGB565 31, 32 and 0, the word 0xFC00.
    const struct
    {
        const char* name;
        TextureFormat from;
        std::vector<uint8_t> pixel;
        TextureFormat to;
        std::vector<uint8_t> expected;
    } cases[] = {
        { "RGB565 red", kTexFormatRGB565, word(0xF800), kTexFormatRGBA32, { 255, 0, 0, 255 } },
        { "RGB565 green", kTexFormatRGB565, word(0x07E0), kTexFormatRGBA32, { 0, 255, 0, 255 } },
        { "ARGB4444", kTexFormatARGB4444, word(0xF84C), kTexFormatRGBA32, { 136, 68, 204, 255 } },
        { "float colour clamps and rounds", kTexFormatARGBFloat, floatPixel, kTexFormatRGBA32, { 255, 0, 128, 255 } },
        { "BGR24 keeps red and blue", kTexFormatBGR24, { 1, 2, 3 }, kTexFormatRGBA32, { 3, 2, 1, 255 } },
        { "RGB24 to BGR24", kTexFormatRGB24, { 1, 2, 3 }, kTexFormatBGR24, { 3, 2, 1 } },
        { "Alpha8 has no colour", kTexFormatAlpha8, { 77 }, kTexFormatRGBA32, { 0, 0, 0, 77 } },
        { "missing alpha is opaque", kTexFormatRGB24, { 10, 20, 30 }, kTexFormatARGB4444, { 0x12, 0xF1 } },
        { "narrowing rounds to nearest", kTexFormatRGBA32, { 8, 9, 247, 136 }, kTexFormatRGBA4444, { 0xF8, 0x01 } }, // r 0.47 -> 0, g 0.53 -> 1, b 14.53 -> 15, a 8
        { "RGBA32 to BGRA32", kTexFormatRGBA32, { 1, 2, 3, 4 }, kTexFormatBGRA32, { 3, 2, 1, 4 } },
        { "ARGB32 to RGB565", kTexFormatARGB32, { 9, 255, 130, 0 }, kTexFormatRGB565, { 0x00, 0xFC } },
    };
    for (const auto& row : cases)
        EXPECT_EQ(Blit(row.from, row.pixel, 1, 1, row.to, 1, 1, ImageReference::kBlitCopy), row.expected) << row.name;

    // The widening direction: full red must reach exactly 1.0, so these comparisons have no
    // tolerance, and the alpha RGB565 lacks must arrive as 1.0 in the first slot.
    std::vector<uint8_t> toFloat = Blit(kTexFormatRGB565, word(0xF800), 1, 1, kTexFormatARGBFloat, 1, 1, ImageReference::kBlitCopy);
    float channels[4];
    memcpy(channels, toFloat.data(), 16);
    EXPECT_EQ(channels[0], 1.0f) << "alpha slot";
    EXPECT_EQ(channels[1], 1.0f);
    EXPECT_EQ(channels[2], 0.0f);
    EXPECT_EQ(channels[3], 0.0f);
}

TEST(ImageBlit, EveryFormatConvertsToEveryOtherKeepingWhatItCanHold)
{
    std::mt19937 random(121);
    for (TextureFormat from : kImageFormats)
    {
        const std::vector<uint8_t> source = RandomPixels(from, 64, random);
        for (TextureFormat to : kImageFormats)
        {
            SCOPED_TRACE(std::string(GetTextureFormatString(from)) + " to " + GetTextureFormatString(to));
            const std::vector<uint8_t> converted = Blit(from, source, 8, 8, to, 8, 8, ImageReference::kBlitCopy);
            for (int i = 0; i < 64; ++i)
            {
                double expected[4], actual[4];
                // The source is read widened because the blit expands narrow channels to 8 bits
                // first. The result is read as raw over largest, the plain value of what was
                // stored.
                ReadChannels(from, &source[(size_t)i * GetBytesFromTextureFormat(from)], expected, true);
                ReadChannels(to, &converted[(size_t)i * GetBytesFromTextureFormat(to)], actual, false);
                for (int c = 0; c < 4; ++c)
                {
                    // Only the destination's channels are compared. One that the source lacks is
                    // still checked, against the default of 0 for colour or 1 for alpha.
                    if (ChannelWidth(to, c) == 0)
                        continue;
                    // For example, 9 narrowed to 4 bits becomes 1: 9 / 255 = 0.0353 against 1 / 15
                    // = 0.0667 differs by 0.0314, inside the 0.0333 allowed.
                    ASSERT_NEAR(actual[c], expected[c], HalfStep(ChannelWidth(to, c))) << "pixel " << i << " channel " << c;
                }
            }

            // Back again: exact when the other format holds every channel at least as wide.
            const std::vector<uint8_t> back = Blit(to, converted, 8, 8, from, 8, 8, ImageReference::kBlitCopy);
            // Decided channel by channel: RGB565 survives RGB24, as 5 and 6 bits fit in 8, but
            // ARGB4444 does not survive RGB565, whose alpha width is 0. Alpha8 survives RGBA32,
            // since its absent colours have width 0 and cannot be lost.
            bool lossless = true;
            for (int c = 0; c < 4; ++c)
            {
                if (ChannelWidth(from, c) > ChannelWidth(to, c))
                    lossless = false;
            }
            if (lossless)
            {
                EXPECT_EQ(back, source);
            }
        }
    }
}

namespace
{
// The 16.16 sample positions of one axis, as the blit modes define them.
struct Stepping
{
    // In units of 1 / 65536 of a source pixel; 64 bits leave room for the shift by 16 and for step
    // x index.
    int64_t start, step;
};

// Each destination pixel takes the source pixel under its middle, hence the start of half a step.
// From 16 to 8 the step is 2.0 and the start 1.0, which picks pixels 1, 3, 5 up to 15. The
// division truncates, and the test must truncate alike to land on the same positions.
Stepping PointStepping(int source, int destination)
{
    const int64_t step = ((int64_t)source << 16) / destination;
    return { step / 2, step };
}

// Shrinking and enlarging place their samples differently; equal sizes take the second path, with
// a step of exactly one pixel.
Stepping BilinearStepping(int source, int destination)
{
    if (destination < source)
    {
        const int64_t step = ((int64_t)source << 16) / destination;
        // Taking off 32768, half a pixel, turns a position into a distance from the first pixel's
        // centre. From 16 to 8 the start is 1.0 - 0.5 = 0.5, an even blend of pixels 0 and 1. The
        // step is at least 65536 here, so the start is never negative.
        return { step / 2 - 32768, step };
    }
    // The first and last samples are tied to the first and last source pixels: from 2 to 3 the
    // step is 0.5 and the positions 0, 0.5 and 1. The max avoids a division by zero for a
    // destination of one pixel, where the source also has one and the step is 0.
    return { 0, ((int64_t)(source - 1) << 16) / std::max(destination - 1, 1) };
}
}

TEST(ImageBlit, ScalingSamplesAtTheFixedPointPositions)
{
    const struct
    {
        // Covers exact halving, uneven shrinking and enlarging, a single pixel at either end, and
        // 12 x 3 to 5 x 11, where one axis shrinks while the other grows.
        int width, height, toWidth, toHeight;
    } sizes[] = { { 16, 16, 8, 8 }, { 13, 9, 5, 4 }, { 5, 4, 13, 9 }, { 1, 1, 7, 3 }, { 7, 3, 1, 1 }, { 12, 3, 5, 11 }, { 2, 2, 1, 1 } };
    std::mt19937 random(16);
    for (const auto& size : sizes)
    {
        const std::vector<uint8_t> source = RandomPixels(kTexFormatRGBA32, size.width * size.height, random);
        // Gives the raw 0 to 255 value and does not check its range; the caller clamps the
        // coordinates.
        auto sourceAt = [&](int x, int y, int c) { return (double)source[((size_t)y * size.width + x) * 4 + c]; };
        // The float destination shows the blend before it is rounded to 8 bits, so errors in
        // position or weight too small for RGBA32 to reveal still fail.
        for (TextureFormat to : { kTexFormatRGBA32, kTexFormatARGBFloat })
        {
            for (ImageReference::BlitMode mode : { ImageReference::kBlitScale, ImageReference::kBlitBilinearScale })
            {
                SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " to " << size.toWidth << "x" << size.toHeight << (mode == ImageReference::kBlitScale ? " point" : " bilinear") << " into format " << to);
                const std::vector<uint8_t> scaled = Blit(kTexFormatRGBA32, source, size.width, size.height, to, size.toWidth, size.toHeight, mode);
                const bool point = mode == ImageReference::kBlitScale;
                const Stepping columns = point ? PointStepping(size.width, size.toWidth) : BilinearStepping(size.width, size.toWidth);
                const Stepping rows = point ? PointStepping(size.height, size.toHeight) : BilinearStepping(size.height, size.toHeight);
                for (int y = 0; y < size.toHeight; ++y)
                {
                    for (int x = 0; x < size.toWidth; ++x)
                    {
                        const double px = (double)(columns.start + columns.step * x) / 65536.0;
                        const double py = (double)(rows.start + rows.step * y) / 65536.0;
                        // Positions are not negative, so the cast rounds down. The neighbour is
                        // clamped as well: at the last row or column it is the same pixel again,
                        // and the weight no longer matters.
                        const int x0 = std::min((int)px, size.width - 1), y0 = std::min((int)py, size.height - 1);
                        const int x1 = std::min(x0 + 1, size.width - 1), y1 = std::min(y0 + 1, size.height - 1);
                        // With both fractions 0 the formula below reduces to the one pixel at x0,
                        // y0, so point sampling needs no formula of its own.
                        const double fx = point ? 0.0 : px - (int)px, fy = point ? 0.0 : py - (int)py;
                        double actual[4];
                        ReadChannels(to, &scaled[((size_t)y * size.toWidth + x) * GetBytesFromTextureFormat(to)], actual, false);
                        for (int c = 0; c < 4; ++c)
                        {
                            // Blends along x in both rows, then between the rows, and divides by
                            // 255 to match the 0 to 1 scale of ReadChannels.
                            const double expected = ((sourceAt(x0, y0, c) * (1 - fx) + sourceAt(x1, y0, c) * fx) * (1 - fy)
                                + (sourceAt(x0, y1, c) * (1 - fx) + sourceAt(x1, y1, c) * fx) * fy) / 255.0;
                            // Half an 8-bit step for the rounding to bytes, or for floats only the
                            // error of single-precision arithmetic.
                            const double tolerance = to == kTexFormatARGBFloat ? 1e-5 : 0.5 / 255.0 + 1e-9;
                            ASSERT_NEAR(actual[c], expected, tolerance) << x << "," << y << " channel " << c;
                        }
                    }
                }
            }
        }
    }
}

TEST(ImageBlit, HalvingAveragesEachPairInEachDirection)
{
    // Only red carries values: 10 and 20 in row 0, 30 and 41 in row 1. Their sum, 101, is no
    // multiple of 4, so the average 25.25 also exercises the rounding.
    const std::vector<uint8_t> source = { 10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 41, 0, 0, 0 };
    const std::vector<uint8_t> halved = Blit(kTexFormatRGBA32, source, 2, 2, kTexFormatRGBA32, 1, 1, ImageReference::kBlitBilinearScale);
    EXPECT_EQ(halved[0], 25) << "(10 + 20 + 30 + 41) / 4 rounded";
    // From 2 to 1 the step is 2.0 and the start 1.0 on both axes, which selects pixel 1, 1.
    const std::vector<uint8_t> point = Blit(kTexFormatRGBA32, source, 2, 2, kTexFormatRGBA32, 1, 1, ImageReference::kBlitScale);
    EXPECT_EQ(point[0], 41) << "point sampling starts half a step in";
}

TEST(ImageBlit, ClearSetsOnlyTheChosenChannels)
{
    // Four different values, so a swapped channel shows. Each repeats its hex digit and so narrows
    // to 4 bits exactly: alpha 0x44 becomes 4, turning the ARGB4444 word 0x1234 into 0x4234.
    const ColorRGBA32 color(0x11, 0x22, 0x33, 0x44);
    const struct
    {
        const char* name;
        TextureFormat format;
        std::vector<uint8_t> pixel;
        ImageReference::ClearMode mode;
        std::vector<uint8_t> expected;
    } cases[] = {
        { "RGBA32 colour", kTexFormatRGBA32, { 1, 2, 3, 4 }, ImageReference::kClearColor, { 0x11, 0x22, 0x33, 4 } },
        { "RGBA32 alpha", kTexFormatRGBA32, { 1, 2, 3, 4 }, ImageReference::kClearAlpha, { 1, 2, 3, 0x44 } },
        { "ARGB32 both", kTexFormatARGB32, { 1, 2, 3, 4 }, ImageReference::kClearColorAlpha, { 0x44, 0x11, 0x22, 0x33 } },
        { "BGRA32 colour", kTexFormatBGRA32, { 1, 2, 3, 4 }, ImageReference::kClearColor, { 0x33, 0x22, 0x11, 4 } },
        { "BGR24 colour", kTexFormatBGR24, { 1, 2, 3 }, ImageReference::kClearColor, { 0x33, 0x22, 0x11 } },
        { "RGB565 alpha is nothing", kTexFormatRGB565, { 0x34, 0x12 }, ImageReference::kClearAlpha, { 0x34, 0x12 } },
        { "ARGB4444 alpha", kTexFormatARGB4444, { 0x34, 0x12 }, ImageReference::kClearAlpha, { 0x34, 0x42 } },
        { "Alpha8 colour is nothing", kTexFormatAlpha8, { 9 }, ImageReference::kClearColor, { 9 } },
        { "Alpha8 alpha", kTexFormatAlpha8, { 9 }, ImageReference::kClearAlpha, { 0x44 } },
    };
    for (const auto& row : cases)
    {
        // The pixel is laid down twice for an image two wide, so the clear must also step
        // correctly from one pixel to the next, which matters for the 1, 2 and 3 byte formats.
        std::vector<uint8_t> pixels = row.pixel;
        pixels.insert(pixels.end(), row.pixel.begin(), row.pixel.end());
        ImageReference image(2, 1, (int)pixels.size(), row.format, pixels.data());
        image.ClearImage(color, row.mode);
        std::vector<uint8_t> expected = row.expected;
        expected.insert(expected.end(), row.expected.begin(), row.expected.end());
        EXPECT_EQ(pixels, expected) << row.name;
    }
}

TEST(ImageBlit, FlipReversesRowsAndLeavesThePadding)
{
    // Rows of two pixels and one 0xEE byte, which the width of 2 and row bytes of 3 leave outside
    // the image. With three rows the middle one has no partner and stays.
    std::vector<uint8_t> pixels = { 1, 2, 0xEE, 3, 4, 0xEE, 5, 6, 0xEE };
    ImageReference image(2, 3, 3, kTexFormatAlpha8, pixels.data());
    image.FlipImageY();
    EXPECT_EQ(pixels, std::vector<uint8_t>({ 5, 6, 0xEE, 3, 4, 0xEE, 1, 2, 0xEE }));
}

TEST(ImageBlit, CopyAtAPositionIsClippedToTheDestination)
{
    const std::vector<uint8_t> source = { 1, 2, 3, 4, 5, 6 }; // 3 x 2 Alpha8
    const ImageReference sourceView(3, 2, 3, kTexFormatAlpha8, const_cast<uint8_t*>(source.data()));
    // At 2, 1 the source's third column falls off the right edge, leaving 1, 2 and 4, 5. At -1, -1
    // its first row and column are cut, leaving 5, 6 in the corner. At the INT_MAX positions x + 3
    // or y + 2 does not fit an int, and nothing may be written.
    const struct
    {
        int x, y;
        std::vector<uint8_t> expected; // 4 x 3 RGBA32 alpha bytes
    } cases[] = {
        { 0, 0, { 1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0 } },
        { 2, 1, { 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 4, 5 } },
        { -1, -1, { 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { INT_MAX, 0, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { INT_MIN, INT_MIN, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 0, INT_MAX - 1, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const auto& row : cases)
    {
        // Starts at zero, so an untouched pixel reads 0, with 4 spare bytes behind the 48 of the
        // image to catch a write past it.
        std::vector<uint8_t> pixels(4 * 3 * 4 + 4, 0);
        ImageReference destination(4, 3, 16, kTexFormatRGBA32, pixels.data());
        destination.BlitImage(row.x, row.y, sourceView);
        std::vector<uint8_t> alphas;
        for (int i = 0; i < 12; ++i)
            alphas.push_back(pixels[i * 4 + 3]);
        EXPECT_EQ(alphas, row.expected) << row.x << "," << row.y;
        EXPECT_EQ(std::vector<uint8_t>(pixels.end() - 4, pixels.end()), std::vector<uint8_t>(4, 0)) << "nothing past the image";
    }
}

TEST(ImageBlit, ViewsWithoutPixelsAreLeftAlone)
{
    // A block-compressed format and a plain one outside the ten both give the empty description,
    // the sign that the kit cannot address their pixels.
    EXPECT_FALSE(GetProphecyPixelFormat(kTexFormatDXT5).IsValid());
    EXPECT_FALSE(GetProphecyPixelFormat(kTexFormatAlpha16).IsValid());
    // Red is the third byte of a BGR24 pixel, bits 16 to 23 of the little-endian value.
    EXPECT_EQ(GetProphecyPixelFormat(kTexFormatBGR24).GetRedMask(), 0xFF0000u) << "BGR24 is described by its own layout";
    uint8_t pixels[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    uint8_t blocks[16] = {};
    ImageReference image(2, 2, 8, kTexFormatRGBA32, pixels);
    // A compressed source must leave the destination as it was, even in a scaling mode.
    image.BlitImage(ImageReference(4, 4, 8, kTexFormatDXT1, blocks), ImageReference::kBlitBilinearScale);
    // The temporary views do not own their memory, so a write through either would land in blocks
    // and show in the loop below. The first has a compressed format, the second a valid format but
    // a width of 0.
    ImageReference(4, 4, 8, kTexFormatDXT1, blocks).BlitImage(image);
    ImageReference(0, 2, 8, kTexFormatRGBA32, blocks).BlitImage(image);
    EXPECT_EQ(pixels[0], 1);
    EXPECT_EQ(pixels[15], 16);
    for (uint8_t byte : blocks)
        EXPECT_EQ(byte, 0);
}
