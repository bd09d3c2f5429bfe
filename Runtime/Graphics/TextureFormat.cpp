// Per-format facts of the numbered texture formats.
#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>

// Answers questions about a texture format from its number alone, with no state beyond constant
// tables. Sizes of uncompressed formats come from this table of bytes per pixel, while block
// formats are sized by their own rules in CalculateImageSize. Many tests are ranges over the
// numeric codes, and some arrays are indexed by the distance from a first code, so the numbering
// and its order must not change. A new format needs an entry in the table and a look at each range
// and switch below.
const int kTextureByteTable[kTexFormatTotalCount] = {
    0, 1, 2, 3, 4, 4, 16, 2, 3, 2, // 0-9
    0, 0, 0, 2, 0, 0, 0, 0, 0, 0, // 10-19
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 20-29
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 30-39 (BGRA32 is answered without the table)
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 40-49
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 50-59
};

// Accepts the two used code ranges; 0 and the gap from 14 to 29 are refused. The type is unsigned,
// so a negative number converted to it becomes huge and is refused as well.
bool IsValidTextureFormat(TextureFormat format)
{
    return (format >= 1 && format <= 13) || (format >= 30 && format <= 59);
}

// Relies on the three DXT codes being consecutive, 10 to 12.
bool IsCompressedDXTTextureFormat(TextureFormat format)
{
    return format >= kTexFormatDXT1 && format <= kTexFormatDXT5;
}

bool IsCompressedTextureFormat(TextureFormat format)
{
    // The gap between the last two ranges is 37, BGRA32, an uncompressed format numbered among the
    // compressed ones.
    return IsCompressedDXTTextureFormat(format) || (format >= 30 && format <= 36) || (format >= 38 && format <= 59);
}

// Returns 0 for compressed formats and unknown codes, so a caller must not divide by the result
// without checking it.
int GetBytesFromTextureFormat(TextureFormat format)
{
    // Must come before the table lookup, because the table holds 0 for this code.
    if (format == kTexFormatBGRA32)
        return 4;
    // The bound keeps codes of 60 and above from reading past the table.
    return format < kTexFormatTotalCount ? kTextureByteTable[format] : 0;
}

// Gives 0 for compressed formats, which have no bytes-per-pixel value; their sizes come from
// CalculateImageSize.
int GetRowBytesFromWidthAndFormat(int width, TextureFormat format)
{
    return width * GetBytesFromTextureFormat(format);
}

int CalculateImageSize(int width, int height, TextureFormat format)
{
    // Rounds up to whole 4 x 4 blocks: a 6 x 6 DXT1 image has 2 x 2 blocks of 8 bytes, 32 in all,
    // and a 1 x 1 level still takes a full block.
    const int blocksWide = (width + 3) / 4;
    const int blocksHigh = (height + 3) / 4;
    switch (format)
    {
        case kTexFormatDXT1: case kTexFormatATC_RGB4:
            return blocksWide * blocksHigh * 8;
        case kTexFormatDXT3: case kTexFormatDXT5: case kTexFormatATC_RGBA8:
            return blocksWide * blocksHigh * 16;
        case kTexFormatPVRTC_RGB2: case kTexFormatPVRTC_RGBA2:
            // Small levels are counted as at least 16 x 8 pixels at 2 bits each, so the smallest
            // result is 16 * 8 * 2 / 8 = 32 bytes.
            return (std::max(width, 16) * std::max(height, 8) * 2 + 7) / 8;
        case kTexFormatPVRTC_RGB4: case kTexFormatPVRTC_RGBA4:
            // At 4 bits per pixel the minimum is 8 x 8 pixels, which again gives 32 bytes.
            return (std::max(width, 8) * std::max(height, 8) * 4 + 7) / 8;
        case kTexFormatETC_RGB4: case kTexFormatEAC_R: case kTexFormatEAC_R_SIGNED: case kTexFormatETC2_RGB: case kTexFormatETC2_RGBA1:
            return (std::max(width, 4) * std::max(height, 4) * 4 + 7) / 8;
        case kTexFormatEAC_RG: case kTexFormatEAC_RG_SIGNED: case kTexFormatETC2_RGBA8:
            return (std::max(width, 4) * std::max(height, 4) * 8 + 7) / 8;
        case kTexFormatPackedDXT1: case kTexFormatPackedJPG_RGBA: case kTexFormatPackedJPG_RGB:
            return 0;
        default:
            break;
    }
    if (format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGBA_12x12)
    {
        // RGB and RGBA codes list the same six block sizes in the same order, so the remainder
        // maps both to one entry: code 55 gives 7 % 6 = 1, a 5 x 5 block.
        static const int kBlockSizes[6] = { 4, 5, 6, 8, 10, 12 };
        const float block = (float)kBlockSizes[(format - kTexFormatASTC_RGB_4x4) % 6];
        // The stored sizes round up in single precision this way.
        const int columns = (int)(width / block + 0.99999994f);
        const int rows = (int)(height / block + 0.99999994f);
        // An ASTC block takes 16 bytes whatever its pixel dimensions are.
        return columns * rows * 16;
    }
    // Reached by uncompressed formats, whose rows are counted without padding. An unknown code has
    // 0 bytes per pixel and so gives 0.
    return height * GetRowBytesFromWidthAndFormat(width, format);
}

// An upper bound for any format, so the argument is ignored. It equals the largest table entry,
// ARGBFloat's 16, and must grow if a larger one is added.
int GetMaxBytesPerPixel(TextureFormat)
{
    return 16;
}

// Covers DXT, ETC, ATC, EAC and ETC2. PVRTC and ASTC are left out, as is the packed DXT1 code 38.
static bool IsFourPixelBlockFormat(TextureFormat format)
{
    return IsCompressedDXTTextureFormat(format) || (format >= 34 && format <= 36) || (format >= 41 && format <= 47);
}

// PVRTC and ASTC get 1 here, so a result of 1 does not mean the format is uncompressed.
int GetTextureSizeAllowedMultiple(TextureFormat format)
{
    return IsFourPixelBlockFormat(format) ? 4 : 1;
}

// The smallest side length of a mip level. The PVRTC cases must be asked separately because
// IsFourPixelBlockFormat does not include them and they would otherwise get 1.
int GetMinimumTextureMipSizeForFormat(TextureFormat format)
{
    if (format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2)
        return 16;
    if (format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4)
        return 8;
    return IsFourPixelBlockFormat(format) ? 4 : 1;
}

// Tells whether the format is one that carries alpha, not whether the pixels use it. DXT1 answers
// false although its three-colour blocks can decode to transparent black.
bool HasAlphaTextureFormat(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatAlpha8: case kTexFormatARGB4444: case kTexFormatRGBA32: case kTexFormatARGB32:
        case kTexFormatARGBFloat: case kTexFormatAlpha16: case kTexFormatDXT3: case kTexFormatDXT5:
        case kTexFormatRGBA4444: case kTexFormatPVRTC_RGBA2: case kTexFormatPVRTC_RGBA4:
        case kTexFormatATC_RGBA8: case kTexFormatBGRA32: case kTexFormatPackedJPG_RGBA:
        case kTexFormatETC2_RGBA1: case kTexFormatETC2_RGBA8:
            return true;
        default:
            // Only the second half of the ASTC codes, 54 to 59, has alpha.
            return format >= kTexFormatASTC_RGBA_4x4 && format <= kTexFormatASTC_RGBA_12x12;
    }
}

bool IsAlphaOnlyTextureFormat(TextureFormat format)
{
    return format == kTexFormatAlpha8;
}

// Picks a format code only and converts no pixels. The layout can differ completely: ETC_RGB4 maps
// to uncompressed ARGB4444, and DXT5 needs twice the bytes of DXT1.
TextureFormat ConvertToAlphaTextureFormat(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatRGB24: case kTexFormatBGR24: return kTexFormatARGB32;
        case kTexFormatRGB565: case kTexFormatETC_RGB4: return kTexFormatARGB4444;
        case kTexFormatDXT1: return kTexFormatDXT5;
        case kTexFormatPVRTC_RGB2: return kTexFormatPVRTC_RGBA2;
        case kTexFormatPVRTC_RGB4: return kTexFormatPVRTC_RGBA4;
        case kTexFormatATC_RGB4: return kTexFormatATC_RGBA8;
        case kTexFormatPackedDXT1: case kTexFormatPackedJPG_RGBA: case kTexFormatPackedJPG_RGB: return kTexFormatPackedJPG_RGBA;
        case kTexFormatETC2_RGB: return kTexFormatETC2_RGBA8;
        // Formats that already have alpha come back unchanged, but so do others not listed, such
        // as EAC_R. A caller that depends on alpha should test the result with
        // HasAlphaTextureFormat.
        default: return format;
    }
}

namespace
{
// Both members point to string literals, which live as long as the program, so nobody has to free
// them.
struct FormatNames
{
    const char* display;
    const char* family;
};

const char* const kUnsupported = "Unsupported";
const char* const kUncompressed = "Uncompressed";

// The single source for both name functions, so a display name and its family cannot drift apart.
// Display names are not unique: DXT1 and PackedDXT1 share one, so a name cannot be turned back
// into a code.
FormatNames GetFormatNames(TextureFormat format)
{
    // Must stay in the order of the codes 48 to 59, because the default case indexes it by the
    // distance from the first: code 55 takes entry 7, RGBA 5x5.
    static const char* const kASTCNames[12] = {
        "RGB Compressed ASTC 4x4 block", "RGB Compressed ASTC 5x5 block", "RGB Compressed ASTC 6x6 block",
        "RGB Compressed ASTC 8x8 block", "RGB Compressed ASTC 10x10 block", "RGB Compressed ASTC 12x12 block",
        "RGBA Compressed ASTC 4x4 block", "RGBA Compressed ASTC 5x5 block", "RGBA Compressed ASTC 6x6 block",
        "RGBA Compressed ASTC 8x8 block", "RGBA Compressed ASTC 10x10 block", "RGBA Compressed ASTC 12x12 block",
    };
    switch (format)
    {
        case kTexFormatAlpha8: return { "Alpha 8", kUncompressed };
        case kTexFormatARGB4444: return { "ARGB 16 bit", kUncompressed };
        case kTexFormatRGB24: return { "RGB 24 bit", kUncompressed };
        case kTexFormatRGBA32: return { "RGBA 32 bit", kUncompressed };
        case kTexFormatARGB32: return { "ARGB 32 bit", kUncompressed };
        case kTexFormatARGBFloat: return { "ARGB float", kUncompressed };
        case kTexFormatRGB565: return { "RGB 16 bit", kUncompressed };
        case kTexFormatBGR24: return { "BGR 24 bit", kUncompressed };
        case kTexFormatAlpha16: return { "Alpha 16 bit", kUncompressed };
        case kTexFormatDXT1: return { "RGB Compressed DXT1", "DXT1" };
        case kTexFormatDXT3: return { "RGBA Compressed DXT3", "DXT3" };
        case kTexFormatDXT5: return { "RGBA Compressed DXT5", "DXT5" };
        case kTexFormatRGBA4444: return { "RGBA 16 bit", kUncompressed };
        case kTexFormatPVRTC_RGB2: return { "RGB Compressed PVRTC 2 bits", "PVRTC" };
        case kTexFormatPVRTC_RGBA2: return { "RGBA Compressed PVRTC 2 bits", "PVRTC" };
        case kTexFormatPVRTC_RGB4: return { "RGB Compressed PVRTC 4 bits", "PVRTC" };
        case kTexFormatPVRTC_RGBA4: return { "RGBA Compressed PVRTC 4 bits", "PVRTC" };
        case kTexFormatETC_RGB4: return { "RGB Compressed ETC 4 bits", "ETC1" };
        case kTexFormatATC_RGB4: return { "RGB Compressed ATC 4 bits", "ATC" };
        case kTexFormatATC_RGBA8: return { "RGBA Compressed ATC 8 bits", "ATC" };
        case kTexFormatBGRA32: return { "BGRA 32 bit", kUncompressed };
        case kTexFormatPackedDXT1: return { "RGB Compressed DXT1", "DXT1" };
        case kTexFormatPackedJPG_RGBA: return { "RGBA JPG Compressed", "JPG" };
        case kTexFormatPackedJPG_RGB: return { "RGB JPG Compressed", "JPG" };
        case kTexFormatEAC_R: return { "11-bit R Compressed EAC 4 bit", "EAC" };
        case kTexFormatEAC_R_SIGNED: return { "11-bit signed R Compressed EAC 4 bit", "EAC" };
        case kTexFormatEAC_RG: return { "11-bit RG Compressed EAC 8 bit", "EAC" };
        case kTexFormatEAC_RG_SIGNED: return { "11-bit signed RG Compressed EAC 8 bit", "EAC" };
        case kTexFormatETC2_RGB: return { "RGB Compressed ETC2 4 bits", "ETC2" };
        case kTexFormatETC2_RGBA1: return { "RGB + 1-bit Alpha Compressed ETC2 4 bits", "ETC2" };
        case kTexFormatETC2_RGBA8: return { "RGBA Compressed ETC2 8 bits", "ETC2" };
        default:
            if (format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGBA_12x12)
                return { kASTCNames[format - kTexFormatASTC_RGB_4x4], "ASTC" };
            // An unknown code still gets the family "Uncompressed", so validity has to be checked
            // with IsValidTextureFormat and not through the family name.
            return { kUnsupported, kUncompressed };
    }
}
}

const char* GetTextureFormatString(TextureFormat format)
{
    return GetFormatNames(format).display;
}

const char* GetCompressionTypeString(TextureFormat format)
{
    return GetFormatNames(format).family;
}

// Takes a plain int, so a stored value outside the enum is possible and yields "Unsupported",
// never a null pointer.
const char* GetTextureColorSpaceString(int colorSpace)
{
    switch (colorSpace)
    {
        case kTexColorSpaceLinear: return "Linear";
        case kTexColorSpaceSRGB: return "sRGB";
        case kTexColorSpaceSRGBXenon: return "sRGB (Xenon)";
        default: return kUnsupported;
    }
}

TextureColorSpace ColorSpaceToTextureColorSpace(int buildTarget, int projectColorSpace)
{
    if (projectColorSpace != 0)
        return kTexColorSpaceLinear;
    // Build target 11 samples sRGB through its own piecewise-linear curve.
    return buildTarget == 11 ? kTexColorSpaceSRGBXenon : kTexColorSpaceSRGB;
}

bool IsDepthRTFormat(int renderTextureFormat)
{
    return renderTextureFormat == 1 || renderTextureFormat == 3;
}

// The two depth codes 1 and 3 answer true here as well, so code that treats depth separately has
// to ask IsDepthRTFormat too. These numbers are not TextureFormat codes: 1 is not Alpha8 here.
bool IsHalfRTFormat(int renderTextureFormat)
{
    switch (renderTextureFormat)
    {
        case 1: case 2: case 3: case 13: case 15: return true;
        default: return false;
    }
}
