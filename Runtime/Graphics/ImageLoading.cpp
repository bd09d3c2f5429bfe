// JPEG and PNG decoding into textures through libjpeg and libpng, and PNG encoding. Both
// libraries report errors by jumping back to the frame that set the jump target: those frames
// hold only plain data, and every object with a destructor lives in a caller's frame.
#include "Runtime/Graphics/ImageLoading.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/JPEGMemsrc.h"
#include "Runtime/File/File.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
// A red question mark on white, listed from texture row 0 (the bottom row) upwards.
const char* const kErrorImageRows[8] = {
    "WWWRRWWW",
    "WWWRRWWW",
    "WWWWWWWW",
    "WWWRRWWW",
    "WWWWRRWW",
    "WRRWWRRW",
    "WRRWWRRW",
    "WWRRRRWW",
};

void WriteErrorImage(Texture2D& texture)
{
    uint8_t* pixels = texture.GetRawImageData(0);
    if (pixels == nullptr)
        return;
    for (int row = 0; row < 8; ++row)
    {
        for (int column = 0; column < 8; ++column)
        {
            const bool red = kErrorImageRows[row][column] == 'R';
            uint8_t* pixel = pixels + (row * 8 + column) * 3;
            pixel[0] = 255;
            pixel[1] = red ? 0 : 255;
            pixel[2] = red ? 0 : 255;
        }
    }
}

bool IsDXTFormat(TextureFormat format)
{
    return format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
}

// The RGBA32 buffer a compressing load decodes into: the whole chain's size when mipmapped.
uint8_t* AllocateDecodeBuffer(unsigned width, unsigned height, bool mipmapped)
{
    if (!ImageSizeBoundCheck(width, height))
        return nullptr;
    uint64_t bytes = (uint64_t)width * height * 4;
    if (mipmapped)
    {
        bytes = 0;
        for (unsigned w = width, h = height;; w = std::max(w >> 1, 1u), h = std::max(h >> 1, 1u))
        {
            bytes += (uint64_t)w * h * 4;
            if (w == 1 && h == 1)
                break;
        }
    }
    if (bytes > 0xFFFFFFFFull)
        return nullptr;
    return (uint8_t*)KORVA_MALLOC_NULL(kMemTexture, (size_t)bytes);
}

// Makes the texture width x height of format unless it already is; keeps its mip setting. The
// decoder writes every pixel (a picture cut short ends in the error image), so the new data is
// not filled first.
bool PrepareTexture(Texture2D& texture, unsigned width, unsigned height, TextureFormat format)
{
    if (texture.GetDataWidth() == (int)width && texture.GetDataHeight() == (int)height && texture.GetTextureFormat() == format && texture.GetRawImageData(0) != nullptr)
        return true;
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return false;
    return texture.InitTextureForDecoding((int)width, (int)height, format, texture.HasMipMap() ? Texture2D::kMipmapMask : 0);
}

// Why a decoder refused bytes it recognised. Called from the frames the libraries jump back
// to, so the text is put together in plain storage.
void SetFailure(std::string* failure, const char* text)
{
    if (failure != nullptr)
        *failure = text;
}

// A texture of the picture's size could not be made: a side over the limit, or no memory.
void SetSizeFailure(std::string* failure, const char* kind, unsigned width, unsigned height)
{
    if (failure == nullptr)
        return;
    char text[160];
    if (width > (unsigned)kMaxInitTextureSize || height > (unsigned)kMaxInitTextureSize)
        snprintf(text, sizeof(text), "a %u x %u %s picture, with a side over the %d pixels a texture may have", width, height, kind, kMaxInitTextureSize);
    else
        snprintf(text, sizeof(text), "a %u x %u %s picture, for whose pixels there is no memory", width, height, kind);
    *failure = text;
}

const char kDamagedJpeg[] = "a JPEG picture that is damaged or cut short";
const char kDamagedPng[] = "a PNG picture that is damaged or cut short";

// ---- JPEG ----------------------------------------------------------------------------------

struct JpegErrorManager
{
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// libjpeg's text is never shown: a PNG passes through a failed JPEG decode first.
void SilentJpegOutputMessage(j_common_ptr)
{
}

extern "C" void korva_jpeg_error_exit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// ---- PNG -----------------------------------------------------------------------------------

struct PngReadCursor
{
    const uint8_t* data;
    size_t remaining;
};

void PngReadFromMemoryFunc(png_structp png, png_bytep destination, png_size_t count)
{
    PngReadCursor* cursor = static_cast<PngReadCursor*>(png_get_io_ptr(png));
    const size_t copied = std::min(count, cursor->remaining);
    memcpy(destination, cursor->data, copied);
    cursor->data += copied;
    cursor->remaining -= copied;
    // A file cut short would otherwise be decoded from whatever lay in the buffer.
    if (copied < count)
    {
        memset(destination + copied, 0, count - copied);
        png_error(png, "Read Error");
    }
}

void PngReadWarningFunc(png_structp, png_const_charp)
{
}

void PngWriteToMemoryFunc(png_structp png, png_bytep data, png_size_t count)
{
    dynamic_array<uint8_t>* out = static_cast<dynamic_array<uint8_t>*>(png_get_io_ptr(png));
    const size_t size = out->size();
    // Past the capacity the array grows to exactly the new size.
    if (size + count > out->capacity())
        out->reserve(size + count);
    out->resize_uninitialized(size + count);
    memcpy(out->data() + size, data, count);
}

void PngWriteFlushFunc(png_structp)
{
}

bool WritePngRows(png_bytep* rows, int width, int height, bool rgb, dynamic_array<uint8_t>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (out.capacity() < 4096)
        out.reserve(4096);
    png_set_write_fn(png, &out, PngWriteToMemoryFunc, PngWriteFlushFunc);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return !out.empty();
}
}

bool ImageSizeBoundCheck(unsigned width, unsigned height)
{
    if (width > 0xFFFFFFFCu || height > 0xFFFFFFFCu)
        return false;
    const uint64_t pixels = (uint64_t)width * height;
    return pixels <= 0xFFFFFFFFull && pixels < (1ull << 27);
}

void FreeLoadedImageBuffer(uint8_t* rgba)
{
    if (rgba != nullptr)
        KORVA_FREE(kMemTexture, rgba);
}

bool LoadJpegIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool compress, uint8_t** rgbaOut, std::string* failure)
{
    if (data == nullptr || size == 0)
        return false;
    // Every JPEG begins with its start-of-image marker; other bytes are no JPEG to explain.
    const bool startsAsJpeg = size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
    // Zeroed, so that an error before the object is set up finds no memory manager to free.
    jpeg_decompress_struct cinfo;
    memset(&cinfo, 0, sizeof(cinfo));
    JpegErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = korva_jpeg_error_exit;
    errors.manager.output_message = SilentJpegOutputMessage;
    if (setjmp(errors.jump))
    {
        jpeg_destroy_decompress(&cinfo);
        if (startsAsJpeg)
            SetFailure(failure, kDamagedJpeg);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_memory_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    // The output size is known before decompression starts: the texture refuses pictures too
    // large for it before libjpeg sets up buffers (a progressive picture's whole image) for them.
    jpeg_calc_output_dimensions(&cinfo);
    const unsigned width = cinfo.output_width;
    const unsigned height = cinfo.output_height;
    const unsigned components = (unsigned)cinfo.output_components;
    const uint64_t stride = (uint64_t)width * components;
    const TextureFormat target = compress ? kTexFormatDXT1 : kTexFormatRGB24;
    if (components != 1 && components != 3)
    {
        jpeg_destroy_decompress(&cinfo);
        if (failure != nullptr)
        {
            char text[128];
            snprintf(text, sizeof(text), "a JPEG picture of %u colour components, where only grey (1) and colour (3) ones load", components);
            *failure = text;
        }
        return false;
    }
    if (stride == 0 || stride > 0xFFFFFFFFull || !PrepareTexture(texture, width, height, target))
    {
        jpeg_destroy_decompress(&cinfo);
        SetSizeFailure(failure, "JPEG", width, height);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    JSAMPARRAY scanline = (*cinfo.mem->alloc_sarray)((j_common_ptr)&cinfo, JPOOL_IMAGE, (JDIMENSION)stride, 1);
    uint8_t* rgba = nullptr;
    ImageReference view;
    if (compress)
    {
        rgba = AllocateDecodeBuffer(width, height, texture.HasMipMap());
        *rgbaOut = rgba;
    }
    if (compress ? rgba == nullptr : !texture.GetWriteImageReference(&view, 0, 0))
    {
        jpeg_destroy_decompress(&cinfo);
        SetSizeFailure(failure, "JPEG", width, height);
        return false;
    }

    // The first scanline is the top of the picture, the texture's last row.
    while (cinfo.output_scanline < height)
    {
        const unsigned row = height - 1 - cinfo.output_scanline;
        // Colour scanlines without compression are already the texture's RGB24 row.
        // A row not delivered leaves the picture incomplete: it is no picture.
        if (!compress && components == 3)
        {
            JSAMPROW destinationRow = view.GetRowPtr((int)row);
            if (jpeg_read_scanlines(&cinfo, &destinationRow, 1) != 1)
            {
                jpeg_destroy_decompress(&cinfo);
                SetFailure(failure, kDamagedJpeg);
                return false;
            }
            continue;
        }
        if (jpeg_read_scanlines(&cinfo, scanline, 1) != 1)
        {
            jpeg_destroy_decompress(&cinfo);
            SetFailure(failure, kDamagedJpeg);
            return false;
        }
        const uint8_t* source = scanline[0];
        uint8_t* destination = compress ? rgba + (size_t)row * width * 4 : view.GetRowPtr((int)row);
        for (unsigned x = 0; x < width; ++x)
        {
            const uint8_t* pixel = source + x * components;
            const uint8_t red = pixel[0];
            const uint8_t green = components == 3 ? pixel[1] : pixel[0];
            const uint8_t blue = components == 3 ? pixel[2] : pixel[0];
            if (compress)
            {
                destination[x * 4 + 0] = red;
                destination[x * 4 + 1] = green;
                destination[x * 4 + 2] = blue;
                destination[x * 4 + 3] = 255;
            }
            else
            {
                destination[x * 3 + 0] = red;
                destination[x * 3 + 1] = green;
                destination[x * 3 + 2] = blue;
            }
        }
    }
    // Every row is there: what follows it (the end marker, which a few encoders leave out) is
    // not read, since the source treats data that ends early as an error.
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool LoadPngIntoTexture(Texture2D& texture, const void* data, size_t size, bool compress, uint8_t** rgbaOut, std::string* failure)
{
    if (data == nullptr || size <= 7 || png_sig_cmp((png_const_bytep)data, 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngReadWarningFunc);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngReadCursor cursor = { (const uint8_t*)data, size };
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        if (rows != nullptr)
            KORVA_FREE(kMemTempAlloc, rows);
        SetFailure(failure, kDamagedPng);
        return false;
    }
    png_set_read_fn(png, &cursor, PngReadFromMemoryFunc);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlaceType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlaceType, nullptr, nullptr);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
        png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTransparency)
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!compress)
        png_set_swap_alpha(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTransparency)
        png_set_filler(png, 0xFF, compress ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma) != 0)
        png_set_gamma(png, 2.0, fileGamma);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != (size_t)width * 4)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        SetFailure(failure, kDamagedPng);
        return false;
    }

    const TextureFormat target = compress ? kTexFormatDXT5 : kTexFormatARGB32;
    if (!PrepareTexture(texture, width, height, target))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        SetSizeFailure(failure, "PNG", width, height);
        return false;
    }
    uint8_t* rgba = nullptr;
    ImageReference view;
    if (compress)
    {
        rgba = AllocateDecodeBuffer(width, height, texture.HasMipMap());
        *rgbaOut = rgba;
    }
    if (compress ? rgba == nullptr : !texture.GetWriteImageReference(&view, 0, 0))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        SetSizeFailure(failure, "PNG", width, height);
        return false;
    }
    rows = (png_bytep*)KORVA_MALLOC_NULL(kMemTempAlloc, sizeof(png_bytep) * height);
    if (rows == nullptr)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        SetSizeFailure(failure, "PNG", width, height);
        return false;
    }
    // PNG row k is the picture's k-th row from the top: the texture's row height - 1 - k.
    for (png_uint_32 k = 0; k < height; ++k)
    {
        const png_uint_32 row = height - 1 - k;
        rows[k] = compress ? rgba + (size_t)row * width * 4 : view.GetRowPtr((int)row);
    }
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, rows, nullptr, height);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    KORVA_FREE(kMemTempAlloc, rows);
    return true;
}

bool LoadMemoryBufferIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, LoadImageCompression compression, bool makeNoLongerReadable, std::string* failure)
{
    const bool compress = compression != kLoadImageUncompressed && GetGraphicsCaps().hasS3TCCompression;
    const bool dither = compress && compression == kLoadImageDXTCompressDithered;

    if (failure != nullptr)
        failure->clear();
    uint8_t* rgba = nullptr;
    bool loaded = LoadJpegIntoTexture(texture, data, size, compress, &rgba, failure);
    if (!loaded)
    {
        FreeLoadedImageBuffer(rgba);
        rgba = nullptr;
        // At most one of the two recognises the bytes, so at most one says why.
        loaded = LoadPngIntoTexture(texture, data, size, compress, &rgba, failure);
    }
    if (loaded && failure != nullptr)
        failure->clear();
    if (!loaded)
    {
        FreeLoadedImageBuffer(rgba);
        rgba = nullptr;
        if (texture.InitTexture(8, 8, kTexFormatRGB24, 0, 1, 0))
            WriteErrorImage(texture);
    }

    const TextureFormat format = texture.GetTextureFormat();
    const bool compressed = rgba != nullptr && IsDXTFormat(format) && texture.GetRawImageData(0) != nullptr;
    if (compressed)
    {
        const int width = texture.GetDataWidth();
        const int height = texture.GetDataHeight();
        uint8_t* destination = texture.GetRawImageData(0);
        FastCompressImage(width, height, rgba, destination, format == kTexFormatDXT5, dither);
        if (texture.HasMipMap())
        {
            CreateMipMap(rgba, width, height, 1, kTexFormatRGBA32);
            for (int level = 1; level < texture.CountDataMipmaps(); ++level)
            {
                FastCompressImage(std::max(width >> level, 1), std::max(height >> level, 1), rgba + CalculateMipMapOffset(width, height, kTexFormatRGBA32, level),
                    destination + CalculateMipMapOffset(width, height, format, level), format == kTexFormatDXT5, dither);
            }
        }
    }
    FreeLoadedImageBuffer(rgba);

    if (makeNoLongerReadable)
    {
        texture.SetIsReadable(false);
        texture.SetIsUnreloadable(true);
    }
    if (compressed)
        texture.UpdateImageDataDontTouchMipmap();
    else
        texture.UpdateImageData();
    return loaded;
}

bool ConvertImageToPNGBuffer(const ImageReference& image, dynamic_array<uint8_t>& out)
{
    if (image.GetImageData() == nullptr || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return false;
    const bool rgb = image.GetFormat() == kTexFormatRGB24 || image.GetFormat() == kTexFormatRGB565;
    // Images already in the file's pixel layout are written from their own rows: screenshots
    // can be large enough that a second copy cannot be had.
    const ImageReference* rowsOf = &image;
    Image converted;
    if (image.GetFormat() != kTexFormatRGB24 && image.GetFormat() != kTexFormatRGBA32)
    {
        converted.SetImage(image.GetWidth(), image.GetHeight(), rgb ? kTexFormatRGB24 : kTexFormatRGBA32, false);
        if (converted.GetImageData() == nullptr)
            return false;
        converted.BlitImage(image, ImageReference::kBlitCopy);
        rowsOf = &converted;
    }
    // The picture's top row, the image's last, comes first in the file.
    dynamic_array<png_bytep> rows(kMemTempAlloc);
    rows.resize_uninitialized((size_t)rowsOf->GetHeight());
    for (int k = 0; k < rowsOf->GetHeight(); ++k)
        rows[k] = rowsOf->GetRowPtr(rowsOf->GetHeight() - 1 - k);
    return WritePngRows(rows.data(), rowsOf->GetWidth(), rowsOf->GetHeight(), rgb, out);
}

bool ConvertImageToPNGFile(const ImageReference& image, const std::string& path)
{
    dynamic_array<uint8_t> bytes;
    if (!ConvertImageToPNGBuffer(image, bytes))
        return false;
    return WriteBytesToFile(bytes.data(), (int64_t)bytes.size(), path);
}
