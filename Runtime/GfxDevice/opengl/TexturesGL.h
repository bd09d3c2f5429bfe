// The OpenGL textures: the step that gives a texture identifier its GL name, the engine format to
// GL format table, and the uploads of 2D, cube, volume and sub-rectangle data with their mip-level
// skipping for the quality setting and the memory budget; readback of the framebuffer into images.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
struct ImageConversionView;

// The GL texture name mapped to the identifier; a new name is made and mapped when there is none.
unsigned int TextureIdMapGL_QueryOrCreate(TextureID texture);

// Internal format, internal format for the sRGB colour spaces, pixel format, pixel type.
struct TextureFormatGL
{
    unsigned int internalFormat;
    unsigned int internalFormatSRGB;
    unsigned int pixelFormat;
    unsigned int pixelType;
};
// Formats 0 to 13; formats 0 and 6 (and everything past 13) have no GL form.
enum { kTextureFormatTableSizeGL = 14 };
extern const TextureFormatGL kTextureFormatTable[kTextureFormatTableSizeGL];
// The table row of a format, or null when it has none.
const TextureFormatGL* GetTextureFormatGL(TextureFormat format);

// Upload flag: re-specify every level instead of replacing it in place.
enum { kUploadTextureDontUseSubImage = 1 };

// What the level skipping chose for a 2D upload.
struct SkipLevelsResult
{
    int firstLevel;
    int lastLevel;
    int uploadWidth;
    int uploadHeight;
    int uploadBytes;
};

// Skips levels for the master texture limit and then halves the upload until it fits
// maxTextureSize and 40 % of the free video memory (down to 4 x 4), printing one line per halving.
// data, width and height step past the skipped source levels. True when the memory loop ran.
bool SkipLevelsForMasterTextureLimit(const GfxDevice& device, int masterTextureLimit, TextureFormat sourceFormat, TextureFormat uploadFormat, int mipCount, bool compressed, const uint8_t** data, int* width, int* height, SkipLevelsResult& result);

// dataSize bounds every read: a chain shorter than mipCount levels uploads the levels it holds.
void UploadTexture2DGL(GfxDevice& device, TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize, int width, int height, TextureFormat format, int mipCount, unsigned int uploadFlags, int masterTextureLimit, TextureUsageMode usageMode, TextureColorSpace colorSpace);
void UploadTextureCubeGL(GfxDevice& device, TextureID texture, const uint8_t* data, size_t dataSize, int bytesPerFace, int faceSize, TextureFormat format, int mipCount, TextureColorSpace colorSpace);
void UploadTexture3DGL(GfxDevice& device, TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, TextureFormat format, int mipCount);
void UploadTextureSubData2DGL(GfxDevice& device, TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y, int width, int height, TextureFormat format);
// Reads the current framebuffer into the image at (destX, destY); the rectangle is clipped to the
// image. False, with nothing written, for formats other than "Alpha 8", "RGB 24 bit" and
// "ARGB 32 bit" or a destination outside the image.
bool ReadbackTextureGL(const ImageConversionView& image, int left, int bottom, int width, int height, int destX, int destY);

// Bytes the last upload of the identifier gave GL (0 when none); cleared by DeleteTexture.
int64_t GetUploadedTextureBytesGL(TextureID texture);
void ForgetUploadedTextureBytesGL(TextureID texture);
