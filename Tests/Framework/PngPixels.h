// A PNG file read back as 8-bit RGB with libpng's own decoder, for tests that check pictures the
// engine wrote (screenshots) against what they should show.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct PngPixels
{
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    // RGB, the picture's top row first.
    std::vector<uint8_t> rgb;

    // Column c, row r counted from the bottom as the device reads them.
    const uint8_t* At(int c, int r) const { return &rgb[((size_t)(height - 1 - r) * width + c) * 3]; }
};

inline bool ReadPng(const std::string& path, PngPixels& out)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    out.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGB;
    out.width = (int)image.width;
    out.height = (int)image.height;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}
