// The numbered texture formats that assets store and the device receives, with the per-format
// facts the texture, image and upload code ask for: bytes per pixel and per image, block
// multiples, alpha, display names, and the colour spaces texture data is stored in.
#pragma once

#include <cstdint>

// The codes are stored in asset files and passed to the device unchanged.
typedef uint32_t TextureFormat;
enum
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatAlpha16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,

    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatBGRA32 = 37,
    kTexFormatPackedDXT1 = 38,
    kTexFormatPackedJPG_RGBA = 39,
    kTexFormatPackedJPG_RGB = 40,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_5x5 = 49,
    kTexFormatASTC_RGB_6x6 = 50,
    kTexFormatASTC_RGB_8x8 = 51,
    kTexFormatASTC_RGB_10x10 = 52,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_5x5 = 55,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_10x10 = 58,
    kTexFormatASTC_RGBA_12x12 = 59,

    kTexFormatTotalCount = 60
};

enum TextureColorSpace
{
    kTexColorSpaceLinear = 0,
    kTexColorSpaceSRGB = 1,
    kTexColorSpaceSRGBXenon = 2
};

// One entry per code 0 to 59; 0 for compressed codes and for the unused codes 14 to 29.
extern const int kTextureByteTable[kTexFormatTotalCount];

bool IsValidTextureFormat(TextureFormat format);
// Codes 10-12, 30-36 and 38-59.
bool IsCompressedTextureFormat(TextureFormat format);
bool IsCompressedDXTTextureFormat(TextureFormat format);
int GetBytesFromTextureFormat(TextureFormat format);
int GetRowBytesFromWidthAndFormat(int width, TextureFormat format);
// The bytes of one width x height image (or mip level) of the format, whole blocks for
// compressed formats; 0 for the packed formats, whose size only their data knows.
int CalculateImageSize(int width, int height, TextureFormat format);
int GetMaxBytesPerPixel(TextureFormat format);
int GetTextureSizeAllowedMultiple(TextureFormat format);
int GetMinimumTextureMipSizeForFormat(TextureFormat format);
bool HasAlphaTextureFormat(TextureFormat format);
bool IsAlphaOnlyTextureFormat(TextureFormat format);
TextureFormat ConvertToAlphaTextureFormat(TextureFormat format);

const char* GetTextureFormatString(TextureFormat format);
const char* GetCompressionTypeString(TextureFormat format);
const char* GetTextureColorSpaceString(int colorSpace);
// Linear whenever the project works in linear space; otherwise the sRGB flavour of the target.
TextureColorSpace ColorSpaceToTextureColorSpace(int buildTarget, int projectColorSpace);

// Render-texture format codes: the depth formats, and the formats with half-float channels.
bool IsDepthRTFormat(int renderTextureFormat);
bool IsHalfRTFormat(int renderTextureFormat);
