// Picture loading benchmarks: a 512 x 512 PNG (RGBA) and JPEG (colour) loaded into a texture by
// LoadMemoryBufferIntoTexture, against the libraries' own plain decodes of the same bytes into a
// buffer: libpng's simplified reader and a scanline loop over libjpeg's memory source. No device
// exists, so the texture's upload is not part of the figure.
#include "Runtime/Graphics/ImageLoading.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Framework/BenchmarkIsolation.h"
#include "Tests/Framework/BenchmarkChildProcess.h"

namespace
{
// Encodes one synthetic picture to PNG and to JPEG and times decoding those bytes, once through
// the program's loader and once through the bare library for each format. FillPicture supplies the
// same pixels to both encoders, and PngBytes and JpegBytes each encode on first use and keep the
// result for later calls. Each benchmark obtains its bytes before its timed loop starts, so
// encoding never enters the figures. LoadIntoTexture is the shared body of the two loader
// benchmarks. The constants at namespace scope register the benchmarks during static
// initialisation.
const int kSide = 512;

// Smooth colour ramps with a little texture, as photographs and painted textures have.
void FillPicture(Image& picture)
{
    // The fixed seed makes every call draw the same picture, so the PNG and the JPEG hold the same
    // colours and runs can be compared.
    uint32_t noise = 12345;
    for (int y = 0; y < kSide; ++y)
    {
        uint8_t* row = picture.GetRowPtr(y);
        for (int x = 0; x < kSide; ++x)
        {
            noise = noise * 1664525u + 1013904223u;
            // The shift by 29 keeps the top three bits, 0 to 7, and the shift by 30 on the next
            // line keeps two, 0 to 3.
            row[x * 4 + 0] = (uint8_t)(x / 2 + (noise >> 29));
            row[x * 4 + 1] = (uint8_t)(y / 2 + (noise >> 30));
            row[x * 4 + 2] = (uint8_t)((x + y) / 4);
            // Alpha falls from 255 in row 0 to 255 - 127 = 128 in row 511, so the PNG has a
            // varying alpha channel to decode.
            row[x * 4 + 3] = (uint8_t)(255 - y / 4);
        }
    }
}

const std::vector<uint8_t>& PngBytes()
{
    // The static is initialised by the first call alone; later calls return a reference to the
    // same vector, which lives until the program ends.
    static const std::vector<uint8_t> bytes = [] {
        Image picture(kSide, kSide, kTexFormatRGBA32);
        FillPicture(picture);
        dynamic_array<uint8_t> encoded(kMemTempAlloc);
        ConvertImageToPNGBuffer(picture, encoded);
        return std::vector<uint8_t>(encoded.begin(), encoded.end());
    }();
    return bytes;
}

const std::vector<uint8_t>& JpegBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        Image picture(kSide, kSide, kTexFormatRGBA32);
        FillPicture(picture);
        jpeg_compress_struct cinfo;
        jpeg_error_mgr errors;
        // The error manager must be in place before the compressor is created, because creation
        // itself can already report through it.
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_compress(&cinfo);
        unsigned char* output = nullptr;
        unsigned long outputSize = 0;
        jpeg_mem_dest(&cinfo, &output, &outputSize);
        cinfo.image_width = kSide;
        cinfo.image_height = kSide;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        // The defaults are derived from the input colour space, so that is set first; the quality
        // follows because the defaults would overwrite its tables.
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 90, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        // The JPEG input has three bytes per pixel, so each RGBA row is repacked here without its
        // alpha: pixel 2 moves from bytes 8-10 to bytes 6-8.
        std::vector<uint8_t> row((size_t)kSide * 3);
        while (cinfo.next_scanline < cinfo.image_height)
        {
            const uint8_t* source = picture.GetRowPtr((int)cinfo.next_scanline);
            for (int x = 0; x < kSide; ++x)
                for (int c = 0; c < 3; ++c)
                    row[x * 3 + c] = source[x * 4 + c];
            JSAMPROW rows[1] = { row.data() };
            jpeg_write_scanlines(&cinfo, rows, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        // libjpeg stores the final address and size only when compression finishes, so the copy
        // comes after that. The buffer was allocated by the library with malloc and belongs to the
        // caller, hence the free.
        std::vector<uint8_t> result(output, output + outputSize);
        free(output);
        return result;
    }();
    return bytes;
}

// Bytes processed count the decoded pixels: 4 per pixel for the PNG, 3 for the JPEG.
void LoadIntoTexture(benchmark::State& state, const std::vector<uint8_t>& bytes, int bytesPerPixel)
{
    // Decoded into the texture's memory with no device current, as a fresh program has it,
    // whichever device an earlier benchmark left; the device comes back afterwards.
    BenchmarkIsolation::Scope isolation;
    SetGfxDevice(nullptr);
    Texture2D* texture = static_cast<Texture2D*>(Texture2D::PRODUCE(MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    texture->Reset();
    texture->InitTexture(4, 4, kTexFormatRGB24, 0, 1);
    for (auto _ : state)
    {
        const bool loaded = LoadMemoryBufferIntoTexture(*texture, bytes.data(), bytes.size(), kLoadImageUncompressed);
        benchmark::DoNotOptimize(loaded);
        benchmark::DoNotOptimize(texture->GetRawImageData());
    }
    // One iteration counts 512 * 512 * 4 = 1048576 bytes for the PNG and 786432 for the JPEG.
    state.SetBytesProcessed((int64_t)state.iterations() * kSide * kSide * bytesPerPixel);
    // Deleted while the isolation scope is still open, so the texture goes away under the same
    // absence of a device it was made under.
    delete_object_internal(texture);
}

void BM_PngLoadIntoTexture(benchmark::State& state)
{
    LoadIntoTexture(state, PngBytes(), 4);
}
benchmark::internal::Benchmark* const kBM_PngLoadIntoTextureRegistration = BenchmarkIsolation::RegisterInChildProcess("BM_PngLoadIntoTexture", &BM_PngLoadIntoTexture)->Unit(benchmark::kMillisecond);

void BM_PngLibpngSimpleDecode(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = PngBytes();
    std::vector<uint8_t> pixels((size_t)kSide * kSide * 4);
    for (auto _ : state)
    {
        png_image image = {};
        // libpng requires a zeroed structure with the version set before reading begins.
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
        // Beginning the read fills in the file's own format, so the wanted one is assigned
        // afterwards. The row stride of 0 passed below means tightly packed rows, here 512 * 4 =
        // 2048 bytes.
        image.format = PNG_FORMAT_ARGB;
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        png_image_free(&image);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * kSide * kSide * 4);
}
benchmark::internal::Benchmark* const kBM_PngLibpngSimpleDecodeRegistration = BenchmarkIsolation::RegisterInChildProcess("BM_PngLibpngSimpleDecode", &BM_PngLibpngSimpleDecode)->Unit(benchmark::kMillisecond);

void BM_JpegLoadIntoTexture(benchmark::State& state)
{
    LoadIntoTexture(state, JpegBytes(), 3);
}
benchmark::internal::Benchmark* const kBM_JpegLoadIntoTextureRegistration = BenchmarkIsolation::RegisterInChildProcess("BM_JpegLoadIntoTexture", &BM_JpegLoadIntoTexture)->Unit(benchmark::kMillisecond);

void BM_JpegLibjpegSimpleDecode(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = JpegBytes();
    std::vector<uint8_t> pixels((size_t)kSide * kSide * 3);
    for (auto _ : state)
    {
        // The decompressor is created and destroyed inside the loop, so its set-up cost is part of
        // the measured time.
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr errors;
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        while (cinfo.output_scanline < cinfo.output_height)
        {
            // libjpeg advances output_scanline itself after each read, so the destination is
            // recomputed from it: scanline 2 starts at byte 2 * 512 * 3 = 3072.
            JSAMPROW row = pixels.data() + (size_t)cinfo.output_scanline * kSide * 3;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * kSide * kSide * 3);
}
benchmark::internal::Benchmark* const kBM_JpegLibjpegSimpleDecodeRegistration = BenchmarkIsolation::RegisterInChildProcess("BM_JpegLibjpegSimpleDecode", &BM_JpegLibjpegSimpleDecode)->Unit(benchmark::kMillisecond);
}
