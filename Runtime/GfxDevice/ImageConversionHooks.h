// What the device's texture uploads and read-backs ask of the texture subsystem's CPU images:
// decoding a level of a block-compressed format, converting and scaling uncompressed pixels,
// decoding RGBM lightmap pixels, and where an image view of the texture code keeps its pixels.
// The texture subsystem installs its table when the program starts; the device names none of
// its files. Uploads run on the render thread too, which is why the table never changes after
// start-up.
#pragma once

#include <cstdint>

#include "Runtime/Graphics/TextureFormat.h"

class ImageReference;

// Pixels as the device hands them to the conversions.
struct ImageConversionView
{
    int width;
    int height;
    int rowBytes;
    TextureFormat format;
    uint8_t* pixels;
};

struct ImageConversionHooks
{
    // One level of a block-compressed format into RGBA32 pixels, rows destinationWidth pixels
    // apart; false, with nothing written, for a format it cannot decode.
    bool (*decompressLevel)(TextureFormat format, int width, int height, int mipLevel, const uint32_t* source, int destinationWidth, int destinationHeight, uint32_t* destination);
    // The view the texture code makes of the pixels: without pixels when it cannot address them
    // directly (an empty size, a compressed or packed format).
    ImageConversionView (*makeView)(int width, int height, int rowBytes, TextureFormat format, void* pixels);
    // What an image view of the texture code holds.
    ImageConversionView (*describeImage)(const ImageReference& image);
    // The source's pixels in the destination's format, copied or scaled bilinearly to its size;
    // nothing when either has no pixels.
    void (*blitImage)(const ImageConversionView& source, const ImageConversionView& destination, bool bilinearScale);
    // RGBM-encoded 32-bit pixels decoded in place.
    void (*decodeRGBM)(const ImageConversionView& image);
};

// Called from a static instance of the texture code; the table must outlive every device.
void SetImageConversionHooks(const ImageConversionHooks* hooks);
// Null until the texture code installed its table; a program that uploads textures links it.
const ImageConversionHooks* GetImageConversionHooks();
