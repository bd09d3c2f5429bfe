// Run-time compression of RGBA32 images to DXT1 or DXT5: the image is cut into 4 x 4 blocks,
// blocks past the last column or row are completed from their own pixels, and each block goes
// to the stb_dxt block compressor.
#pragma once

#include <cstdint>

// Writes ceil(width / 4) x ceil(height / 4) blocks of 8 (DXT1) or 16 (DXT5) bytes, block row
// after block row; rgba has rows of exactly width x 4 bytes. Nothing happens for an empty image.
void FastCompressImage(int width, int height, const uint8_t* rgba, uint8_t* destination, bool dxt5, bool dither);
