// Block extraction and completion for the DXT compressor.
#include "Runtime/Graphics/DXTCompression.h"

#include <algorithm>
#include <cstring>

#include <stb_dxt.h>

// Cuts the image into 4 x 4 blocks and hands them to stb_dxt through one 64-byte scratch block.
// Each block gets its real pixels first, then its missing columns, then its missing rows; columns
// must come first because the row step copies whole 16-byte rows. The destination pointer advances
// one block at a time, so the output is tightly packed.
void FastCompressImage(int width, int height, const uint8_t* rgba, uint8_t* destination, bool dxt5, bool dither)
{
    if (width < 1 || height < 1 || rgba == nullptr || destination == nullptr)
        return;
    const int blockBytes = dxt5 ? 16 : 8;
    const int mode = dither ? STB_DXT_DITHER : STB_DXT_NORMAL;
    const size_t rowBytes = (size_t)width * 4;
    uint8_t block[64];
    for (int y = 0; y < height; y += 4)
    {
        const int rows = std::min(4, height - y);
        for (int x = 0; x < width; x += 4, destination += blockBytes)
        {
            const int columns = std::min(4, width - x);
            for (int r = 0; r < rows; ++r)
            {
                uint8_t* row = block + r * 16;
                memcpy(row, rgba + (size_t)(y + r) * rowBytes + (size_t)x * 4, (size_t)columns * 4);
                // Missing columns repeat real ones, so the end points stay among the block's colours.
                if (columns == 3)
                    memcpy(row + 12, row + 4, 4);
                else if (columns == 2)
                    memcpy(row + 8, row, 8);
                else if (columns == 1)
                {
                    memcpy(row + 4, row, 4);
                    memcpy(row + 8, row, 8);
                }
            }
            // With a single real row, each pass copies the row written just before: 0 to 1, 1 to
            // 2, 2 to 3.
            for (int k = 0; rows + k < 4; ++k)
                memcpy(block + (rows + k) * 16, block + k * 16, 16);
            stb_compress_dxt_block(destination, block, dxt5 ? 1 : 0, mode);
        }
    }
}
