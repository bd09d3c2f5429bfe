// Software decoding of block-compressed texture data into RGBA32 pixels: DXT1, DXT3 and DXT5
// blocks, and ETC2 RGB, RGB with punch-through alpha and RGBA (EAC alpha) blocks. Pixel reads,
// whole-level reads and uploads of formats the device lacks decode here.
#pragma once

#include <cstdint>

#include "Runtime/Graphics/TextureFormat.h"

// The blocks of the DXT formats: two RGB565 end colours and a 2-bit index per pixel, a row
// of four indices per byte; the interpolated alpha block of DXT5.
struct DXTColBlock
{
    uint16_t col0;
    uint16_t col1;
    uint8_t row[4];
};

struct DXTAlphaBlock3BitLinear
{
    uint8_t alpha0;
    uint8_t alpha1;
    uint8_t stuff[6];
};

struct Color8888
{
    uint8_t r, g, b, a;
};

// Decodes ceil(width / 4) x ceil(height / 4) DXT blocks into rows of destinationWidth pixels,
// or the ETC2 blocks of a destinationWidth x destinationHeight image (partial edge blocks are
// cropped). False, with nothing written, for any other format.
bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, const uint32_t* source, int destinationWidth, int destinationHeight, uint32_t* destination);
// The same; the caller points source at the level.
bool DecompressNativeTextureFormatWithMipLevel(TextureFormat format, int width, int height, int mipLevel, const uint32_t* source, int destinationWidth, int destinationHeight, uint32_t* destination);

void DecompressDXT1(int blocksWide, int blocksHigh, int destinationWidth, const uint32_t* source, uint32_t* destination);
void DecompressDXT3(int blocksWide, int blocksHigh, int destinationWidth, const uint32_t* source, uint32_t* destination);
void DecompressDXT5(int blocksWide, int blocksHigh, int destinationWidth, const uint32_t* source, uint32_t* destination);

void DecompressETC2_RGB8(uint8_t* destination, const uint8_t* source, int destinationWidth, int destinationHeight);
void DecompressETC2_RGB8_A1(uint8_t* destination, const uint8_t* source, int destinationWidth, int destinationHeight);
void DecompressETC2_RGBA8(uint8_t* destination, const uint8_t* source, int destinationWidth, int destinationHeight);

// The four palette colours of a DXT1 colour block (three and transparent black when
// col0 <= col1), and of a DXT3 or DXT5 colour block, which always has four.
void GetColorBlockColors(const DXTColBlock* block, Color8888 colors[4]);
void GetFourColorBlockColors(const DXTColBlock* block, Color8888 colors[4]);
// Writes a DXT5 block's alpha into 4 x 4 pixels (rows destinationWidth apart), keeping the
// pixel bits of keepMask.
void DecodeAlpha3BitLinear(uint32_t* pixels, const DXTAlphaBlock3BitLinear& block, int destinationWidth, uint32_t keepMask);
