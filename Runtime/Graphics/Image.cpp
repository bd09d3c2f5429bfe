// Views and owned images, their size arithmetic, and the kit calls behind blits and clears.
#include "Runtime/Graphics/Image.h"

#include <algorithm>
#include <cstring>

#include "External/PixelKit/Surface.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ImageConversionHooks.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Math/Color.h"

// Gives pixel memory a size, row size and format, and leaves the pixel work to PixelKit.
// ImageReference is a view of memory it does not own; Image derives from it and owns the buffer
// behind the same m_Image pointer, so blits, clears and flips serve both. A null m_Image marks an
// image without usable pixels, and those operations return at once on it. The mip functions are
// plain arithmetic, and a static object at the end registers the conversion hooks that devices
// use.
bool IsImageFormat(TextureFormat format)
{
    return (format >= kTexFormatAlpha8 && format <= kTexFormatBGR24) || format == kTexFormatRGBA4444 || format == kTexFormatBGRA32;
}

bool CheckImageFormatValid(int width, int height, TextureFormat format)
{
    return width > 0 && height > 0 && IsImageFormat(format);
}

// Dropping the pointer for a bad size or format lets later operations test m_Image alone.
ImageReference::ImageReference(int width, int height, int rowBytes, TextureFormat format, void* image)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes), m_Image((uint8_t*)image)
{
    if (!CheckImageFormatValid(width, height, format))
        m_Image = nullptr;
}

// Leaves m_Image null for Image, whose constructor bodies allocate once these fields are set.
ImageReference::ImageReference(int width, int height, TextureFormat format)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(GetRowBytesFromWidthAndFormat(width, format)), m_Image(nullptr)
{
}

bool ImageReference::IsValidImage() const
{
    return m_Image != nullptr && CheckImageFormatValid(m_Width, m_Height, m_Format);
}

bool ImageReference::NeedsReformat(int width, int height, TextureFormat format) const
{
    return width != m_Width || height != m_Height || format != m_Format;
}

// The result shares this image's memory and row size, so it must not outlive the buffer.
ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    if (m_Image == nullptr)
        return ImageReference(0, 0, 0, m_Format, nullptr);
    // A start past the edge is pulled back to it: x = 120 in an image 100 wide becomes 100, the
    // width becomes 0, and the constructor then gives a view with no pixels.
    const int clippedX = x < 0 ? 0 : std::min(x, m_Width);
    const int clippedY = y < 0 ? 0 : std::min(y, m_Height);
    // 64-bit: a large requested size must not wrap around past the image's edge.
    const int clippedWidth = (int)std::max<int64_t>(0, std::min<int64_t>((int64_t)clippedX + width, m_Width) - clippedX);
    const int clippedHeight = (int)std::max<int64_t>(0, std::min<int64_t>((int64_t)clippedY + height, m_Height) - clippedY);
    // The row step uses m_RowBytes, not width times pixel size, because rows may be padded or
    // belong to a larger image.
    uint8_t* start = m_Image + (size_t)clippedX * GetBytesFromTextureFormat(m_Format) + (size_t)clippedY * m_RowBytes;
    return ImageReference(clippedWidth, clippedHeight, m_RowBytes, m_Format, start);
}

bool operator==(const ImageReference& lhs, const ImageReference& rhs)
{
    // The row size counts too, so equal pixels stored with different row sizes compare as
    // different.
    if (lhs.m_Width != rhs.m_Width || lhs.m_Height != rhs.m_Height || lhs.m_RowBytes != rhs.m_RowBytes || lhs.m_Format != rhs.m_Format)
        return false;
    // Two images without pixels are equal once their descriptions match; this also keeps null away
    // from memcmp.
    if (lhs.m_Image == nullptr && rhs.m_Image == nullptr)
        return true;
    if (lhs.m_Image == nullptr || rhs.m_Image == nullptr)
        return false;
    return memcmp(lhs.m_Image, rhs.m_Image, lhs.GetImageByteCount()) == 0;
}

// Masks are given as red, green, blue, alpha of the pixel read as a little-endian number: RGBA32
// has red in its first byte, mask 0x000000FF, while ARGB32 has alpha there. Formats not listed get
// a default PixelFormat.
prcore::PixelFormat GetProphecyPixelFormat(TextureFormat format)
{
    using prcore::PixelFormat;
    switch (format)
    {
        case kTexFormatAlpha8: return PixelFormat::IntensityAlpha(8, 0, 0xFF);
        case kTexFormatARGB4444: return PixelFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
        case kTexFormatRGB24: return PixelFormat(24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
        case kTexFormatRGBA32: return PixelFormat(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
        case kTexFormatARGB32: return PixelFormat(32, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF);
        // Float pixels have channel positions instead of masks: alpha is channel 0, and red, green
        // and blue are 1 to 3.
        case kTexFormatARGBFloat: return PixelFormat::FloatChannels(1, 2, 3, 0);
        case kTexFormatRGB565: return PixelFormat(16, 0xF800, 0x07E0, 0x001F, 0);
        // Bytes blue, green, red: red is the high byte of the 24-bit number.
        case kTexFormatBGR24: return PixelFormat(24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
        case kTexFormatRGBA4444: return PixelFormat(16, 0xF000, 0x0F00, 0x00F0, 0x000F);
        case kTexFormatBGRA32: return PixelFormat(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
        default: return PixelFormat();
    }
}

static prcore::Surface MakeSurface(const ImageReference& image)
{
    return prcore::Surface(image.GetWidth(), image.GetHeight(), image.GetRowBytes(), GetProphecyPixelFormat(image.GetFormat()), image.GetImageData());
}

void ImageReference::BlitImage(const ImageReference& source, BlitMode mode)
{
    if (m_Image == nullptr || source.m_Image == nullptr)
        return;
    // The cast passes the number through, so both BlitMode enums must keep the same values.
    MakeSurface(*this).BlitImage(MakeSurface(source), (prcore::BlitMode)mode);
}

void ImageReference::BlitImage(int x, int y, const ImageReference& source)
{
    if (m_Image == nullptr || source.m_Image == nullptr)
        return;
    MakeSurface(*this).BlitImage(x, y, MakeSurface(source));
}

void ImageReference::ClearImage(const ColorRGBA32& color, ClearMode mode)
{
    if (m_Image == nullptr)
        return;
    // The kit's clear colour is packed as ARGB whatever the image's format: r 255, g 128, b 0, a
    // 255 becomes 0xFFFF8000.
    const uint32_t argb = (uint32_t)color.a << 24 | (uint32_t)color.r << 16 | (uint32_t)color.g << 8 | color.b;
    MakeSurface(*this).ClearImage(argb, mode);
}

void ImageReference::FlipImageY()
{
    if (m_Image == nullptr)
        return;
    MakeSurface(*this).FlipImageY();
}

Image::Image(int width, int height, TextureFormat format)
    : ImageReference(width, height, format)
{
    AllocateBuffer();
}

// rowBytes describes the caller's pixels only. The new buffer uses the row size computed for its
// format, so the copy goes through a blit that knows both. With null pixels the buffer is
// allocated but not filled.
Image::Image(int width, int height, int rowBytes, TextureFormat format, const void* pixels)
    : ImageReference(width, height, format)
{
    AllocateBuffer();
    if (pixels != nullptr && m_Image != nullptr)
        BlitImage(ImageReference(width, height, rowBytes, format, const_cast<void*>(pixels)), kBlitCopy);
}

Image::~Image()
{
    FreeBuffer();
}

void Image::AllocateBuffer()
{
    // Any earlier pointer is overwritten, not freed, so a caller that may hold a buffer must call
    // FreeBuffer first.
    m_Image = nullptr;
    if (!CheckImageFormatValid(m_Width, m_Height, m_Format))
        return;
    // One pixel of slack of the largest size, so that readers of whole words never run off.
    const size_t bytes = (size_t)m_Height * (size_t)m_RowBytes + GetMaxBytesPerPixel(m_Format);
    m_Image = (uint8_t*)KORVA_MALLOC_ALIGNED(kMemNewDelete, bytes, 16);
}

// Resetting the pointer makes a second call, such as the destructor's, harmless.
void Image::FreeBuffer()
{
    if (m_Image != nullptr)
        KORVA_FREE(kMemNewDelete, m_Image);
    m_Image = nullptr;
}

void Image::SetImage(int width, int height, TextureFormat format, bool shrink)
{
    // Must be computed before the fields below are overwritten, as it describes the current size.
    const int64_t oldSize = (int64_t)m_Height * m_RowBytes + GetBytesFromTextureFormat(m_Format);
    const int rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    const int64_t newSize = (int64_t)height * rowBytes + GetBytesFromTextureFormat(format);
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = rowBytes;
    // Without shrink, a buffer that is large enough is kept and its old bytes stay in it; with
    // shrink, any difference in size reallocates. After a reuse, the next call compares with the
    // smaller size, so growing back reallocates even if the buffer would have fitted.
    if (newSize > oldSize || (shrink && newSize != oldSize) || m_Image == nullptr)
    {
        FreeBuffer();
        AllocateBuffer();
    }
    else if (!CheckImageFormatValid(width, height, format))
    {
        // The buffer stays for a later size, but a view without a valid size has no pixels.
        FreeBuffer();
    }
}

void Image::SetImage(const ImageReference& source, bool shrink)
{
    // Only the very same object is caught here. A clipped view of this image must not be passed,
    // since the resize below may free the pixels it points to.
    if (&source == this)
        return;
    SetImage(source.GetWidth(), source.GetHeight(), source.GetFormat(), shrink);
    BlitImage(source, kBlitCopy);
}

void Image::ReformatImage(const ImageReference& source, int width, int height, TextureFormat format, BlitMode mode)
{
    // The new image is complete before the old buffer goes, so source may be this image itself, as
    // in the overload below, or a view of it.
    Image reformatted(width, height, format);
    reformatted.BlitImage(source, mode);
    FreeBuffer();
    m_Width = reformatted.m_Width;
    m_Height = reformatted.m_Height;
    m_Format = reformatted.m_Format;
    m_RowBytes = reformatted.m_RowBytes;
    m_Image = reformatted.m_Image;
    // Ownership has moved to this image; without this line the local's destructor would free the
    // buffer just taken over.
    reformatted.m_Image = nullptr;
}

void Image::ReformatImage(int width, int height, TextureFormat format, BlitMode mode)
{
    if (NeedsReformat(width, height, format))
        ReformatImage(*this, width, height, format, mode);
}

int HighestBit(int value)
{
    // __builtin_clz is undefined for 0, and -1 lets callers add 1 to get a count of zero levels.
    // HighestBit(640) is 9.
    if (value <= 0)
        return -1;
    return 31 - __builtin_clz((unsigned)value);
}

int CalculateMipMapOffset(int width, int height, TextureFormat format, int level)
{
    if (width == 0 || height == 0 || level <= 0)
        return 0;
    int offset = 0;
    // Sums the levels before the requested one, each side halving but never going below 1. For 8 x
    // 4 and level 2 that is the size of 8 x 4 plus that of 4 x 2.
    for (int i = 0; i < level; ++i)
        offset += CalculateImageSize(std::max(width >> i, 1), std::max(height >> i, 1), format);
    return offset;
}

int CalculateImageMipMapSize(int width, int height, TextureFormat format)
{
    if (width == 0 || height == 0)
        return 0;
    // The longer side sets the count: 8 x 4 has highest bits 3 and 2, so 4 levels, 8 x 4, 4 x 2, 2
    // x 1 and 1 x 1. The offset of the level after the last is the size of the whole chain.
    const int levels = std::max(HighestBit(width), HighestBit(height)) + 1;
    return CalculateMipMapOffset(width, height, format, levels);
}

int CalculateMipMapCount3D(int width, int height, int depth)
{
    // The largest dimension decides: 16 x 8 x 32 gives 1 + 5 = 6.
    return 1 + std::max({ HighestBit(width), HighestBit(height), HighestBit(depth) });
}

namespace
{
ImageConversionView DescribeImageForDevice(const ImageReference& image)
{
    return { image.GetWidth(), image.GetHeight(), image.GetRowBytes(), image.GetFormat(), image.GetImageData() };
}

ImageConversionView MakeImageViewForDevice(int width, int height, int rowBytes, TextureFormat format, void* pixels)
{
    // Going through ImageReference applies its check, so a bad size or format yields a view with
    // null pixels.
    return DescribeImageForDevice(ImageReference(width, height, rowBytes, format, pixels));
}

void BlitImageForDevice(const ImageConversionView& source, const ImageConversionView& destination, bool bilinearScale)
{
    ImageReference to(destination.width, destination.height, destination.rowBytes, destination.format, destination.pixels);
    to.BlitImage(ImageReference(source.width, source.height, source.rowBytes, source.format, source.pixels), bilinearScale ? ImageReference::kBlitBilinearScale : ImageReference::kBlitCopy);
}

void DecodeRGBMForDevice(const ImageConversionView& image)
{
    DecodeRGBM(image.width, image.height, image.pixels, image.rowBytes, GetProphecyPixelFormat(image.format));
}

// The entries are matched by position, so they must follow the member order of
// ImageConversionHooks. constinit has the table ready before any dynamic initialiser runs,
// including the one that registers its address.
constinit const ImageConversionHooks kImageConversionHooks = {
    &DecompressNativeTextureFormatWithMipLevel,
    &MakeImageViewForDevice,
    &DescribeImageForDevice,
    &BlitImageForDevice,
    &DecodeRGBMForDevice,
};

// Installed from a static instance: a device may upload before any class initialises.
struct InstallImageConversionHooks
{
    InstallImageConversionHooks() { SetImageConversionHooks(&kImageConversionHooks); }
} s_InstallImageConversionHooks;
}
