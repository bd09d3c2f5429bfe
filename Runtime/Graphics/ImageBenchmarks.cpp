// The mip chain of a 2048 x 2048 RGBA32 image beside stb_image_resize's box-filter halving of
// the same levels, and DXT compression of an image beside stb_dxt called on the same blocks
// directly; read each pair as a ratio.
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/Image.h"

#include <benchmark/benchmark.h>

#include <stb_dxt.h>
#include <stb_image_resize.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// A power of two, so each halving is exact: eleven steps lead from 2048 to 1 and size / 2 drops no
// row or column.
const int kMipSize = 2048;
// A multiple of 4, which the gathering loop needs to read whole 4 x 4 blocks; 512 gives 128 x 128
// = 16384 of them.
const int kCompressSize = 512;

// Fills only the first size x size x 4 bytes, so chainBytes must be at least that; space for
// smaller levels stays zero. The fixed seed hands both sides of a pair the same pixels.
std::vector<uint8_t> MakeImage(int size, int chainBytes)
{
    std::vector<uint8_t> pixels((size_t)chainBytes);
    std::mt19937 random(2048);
    // Smooth content with some noise, as photographs and paintings have.
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            uint8_t* p = &pixels[((size_t)y * size + x) * 4];
            // The cast wraps, so the ramp restarts every 256 pixels with a hard edge: x = 255 with
            // noise 3 gives 258, stored as 2.
            p[0] = (uint8_t)(x + (random() & 7));
            p[1] = (uint8_t)(y + (random() & 7));
            p[2] = (uint8_t)((x ^ y) >> 2);
            // Falls by one every 8 columns, so it is constant within a 4 x 4 block: at 2048 it
            // runs from 255 to 0, at 512 only to 192.
            p[3] = (uint8_t)(255 - (x >> 3));
        }
    }
    return pixels;
}

void MipChain2048_Korva(benchmark::State& state)
{
    std::vector<uint8_t> chain = MakeImage(kMipSize, CalculateImageMipMapSize(kMipSize, kMipSize, kTexFormatRGBA32));
    for (auto _ : state)
    {
        CreateMipMap(chain.data(), kMipSize, kMipSize, 1, kTexFormatRGBA32);
        benchmark::DoNotOptimize(chain.data());
        benchmark::ClobberMemory();
    }
    // Counts level 0 alone, 16 MiB per iteration, without the third or so that the smaller levels
    // add; the stb side counts the same way, so the rates compare.
    state.SetBytesProcessed(state.iterations() * (int64_t)kMipSize * kMipSize * 4);
}
BENCHMARK(MipChain2048_Korva)->Unit(benchmark::kMillisecond);

void MipChain2048_StbImageResize(benchmark::State& state)
{
    std::vector<uint8_t> chain = MakeImage(kMipSize, CalculateImageMipMapSize(kMipSize, kMipSize, kTexFormatRGBA32));
    for (auto _ : state)
    {
        uint8_t* level = chain.data();
        for (int size = kMipSize; size > 1; size /= 2)
        {
            uint8_t* next = level + (size_t)size * size * 4;
            // Strides of 0 mean tight rows. The linear colour space averages the bytes as they
            // are, and without an alpha channel named, alpha is filtered like a colour and weights
            // nothing.
            stbir_resize_uint8_generic(level, size, size, 0, next, size / 2, size / 2, 0, 4, STBIR_ALPHA_CHANNEL_NONE, 0,
                STBIR_EDGE_CLAMP, STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR, nullptr);
            level = next;
        }
        benchmark::DoNotOptimize(chain.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)kMipSize * kMipSize * 4);
}
BENCHMARK(MipChain2048_StbImageResize)->Unit(benchmark::kMillisecond);

void CompressDXT5_512_Korva(benchmark::State& state)
{
    const std::vector<uint8_t> image = MakeImage(kCompressSize, kCompressSize * kCompressSize * 4);
    std::vector<uint8_t> blocks((size_t)CalculateImageSize(kCompressSize, kCompressSize, kTexFormatDXT5));
    for (auto _ : state)
    {
        // The flags ask for DXT5 without dithering, matching the alpha argument 1 and
        // STB_DXT_NORMAL on the stb side.
        FastCompressImage(kCompressSize, kCompressSize, image.data(), blocks.data(), true, false);
        benchmark::DoNotOptimize(blocks.data());
    }
    // An item is one 4 x 4 block, 16384 per iteration.
    state.SetItemsProcessed(state.iterations() * (kCompressSize / 4) * (kCompressSize / 4));
}
BENCHMARK(CompressDXT5_512_Korva)->Unit(benchmark::kMillisecond);

// The same blocks, gathered and handed to stb_dxt by hand.
void CompressDXT5_512_StbDxt(benchmark::State& state)
{
    const std::vector<uint8_t> image = MakeImage(kCompressSize, kCompressSize * kCompressSize * 4);
    std::vector<uint8_t> blocks((size_t)CalculateImageSize(kCompressSize, kCompressSize, kTexFormatDXT5));
    for (auto _ : state)
    {
        uint8_t* out = blocks.data();
        for (int y = 0; y < kCompressSize; y += 4)
        {
            for (int x = 0; x < kCompressSize; x += 4, out += 16)
            {
                uint8_t block[64];
                for (int row = 0; row < 4; ++row)
                    memcpy(block + row * 16, &image[((size_t)(y + row) * kCompressSize + x) * 4], 16);
                stb_compress_dxt_block(out, block, 1, STB_DXT_NORMAL);
            }
        }
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetItemsProcessed(state.iterations() * (kCompressSize / 4) * (kCompressSize / 4));
}
BENCHMARK(CompressDXT5_512_StbDxt)->Unit(benchmark::kMillisecond);
}
