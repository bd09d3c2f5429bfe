// Pictures from bytes at run time: JPEG or PNG decoded into a Texture2D (optionally compressed
// to DXT on the CPU), anything else replaced by an 8 x 8 error picture; and images encoded as
// PNG into memory or a file, for scripts and screenshots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Containers/dynamic_array.h"

class ImageReference;
class Texture2D;

enum LoadImageCompression
{
    kLoadImageUncompressed = 0,
    kLoadImageDXTCompress = 1,
    kLoadImageDXTCompressDithered = 2
};

// Loads JPEG, else PNG, else the error picture into the texture and uploads it; false when the
// error picture was installed. A failure, when given, then says why a decoder that recognised
// the bytes refused them ("a JPEG picture of 4 colour components, ..."), and stays empty for
// bytes that are neither picture.
bool LoadMemoryBufferIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, LoadImageCompression compression, bool makeNoLongerReadable = false,
    std::string* failure = nullptr);
// With compress the texture is made DXT1 (JPEG) or DXT5 (PNG) and the decoded pixels go to a
// new RGBA32 buffer (the whole mip chain's size when the texture has mips) in *rgbaOut, which
// the caller frees with FreeLoadedImageBuffer; without, they go straight into the texture.
bool LoadJpegIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool compress, uint8_t** rgbaOut, std::string* failure = nullptr);
bool LoadPngIntoTexture(Texture2D& texture, const void* data, size_t size, bool compress, uint8_t** rgbaOut, std::string* failure = nullptr);
void FreeLoadedImageBuffer(uint8_t* rgba);
// Decoded pictures are at most 2^27 pixels, so that 16 bytes per pixel still fit 32 bits.
bool ImageSizeBoundCheck(unsigned width, unsigned height);

// 8-bit RGB (RGB24 and RGB565 images) or RGBA (every other format), not interlaced, zlib
// level 1, the image's top row first; appends to out.
bool ConvertImageToPNGBuffer(const ImageReference& image, dynamic_array<uint8_t>& out);
bool ConvertImageToPNGFile(const ImageReference& image, const std::string& path);
