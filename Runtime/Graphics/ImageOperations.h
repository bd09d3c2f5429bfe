// Whole-image operations on CPU pixels: mip chains, border padding, copies of block-compressed
// images into larger ones, per-pixel recodings of 32-bit images (RGBM, alpha, gamma curve) and
// byte swizzles.
#pragma once

#include <cstdint>

#include "Runtime/Graphics/TextureFormat.h"

class ImageReference;
namespace prcore
{
class PixelFormat;
}

// Fills every lower level of a chain (levels stored one after another, tightly packed) from
// level 0 at data; volumes average pairs of slices.
void CreateMipMap(uint8_t* data, int width, int height, int depth, TextureFormat format);
// Repeats the last used column and row of the top-left usedWidth x usedHeight area over the rest.
void PadImageBorder(ImageReference& image, int usedWidth, int usedHeight);
// Copies the block rows of a compressed image into a destination at least as large;
// clearRest zeroes the destination blocks the source does not cover.
void BlitCopyCompressedImage(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination, int destinationWidth, int destinationHeight, bool clearRest);
void BlitCopyCompressedDXT1ToDXT5(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination, int destinationWidth, int destinationHeight);

// Recodings of 32-bit pixels in place, width pixels per row, rows rowBytes apart.
void DecodeRGBM(int width, int height, uint8_t* data, int rowBytes, const prcore::PixelFormat& format);
void SetAlphaChannel(int width, int height, uint8_t* data, int rowBytes, const prcore::PixelFormat& format, uint8_t alpha);
void SetAlphaToRedChannel(int width, int height, uint8_t* data, int rowBytes, const prcore::PixelFormat& format);
void XenonToNormalSRGBTexture(int width, int height, uint8_t* data, int rowBytes, const prcore::PixelFormat& format);

void SwizzleRGB24ToBGR24(uint8_t* data, int byteCount);
void SwizzleBGRAToRGBA32(uint8_t* data, int byteCount);
void SwizzleRGBA32ToBGRA32(uint8_t* data, int byteCount);
void SwizzleARGB32ToBGRA32(uint8_t* data, int byteCount);
