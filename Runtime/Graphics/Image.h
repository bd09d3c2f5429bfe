// CPU-side images: ImageReference, a non-owning view of pixels (format, size, row pitch,
// pointer), and Image, a view that owns its buffer; the size arithmetic of mip chains; and the
// blits, clears and flips that go through the pixel kit, which the device's uploads reach
// through the conversions installed for them (ImageConversionHooks.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/TextureFormat.h"

class ColorRGBA32;
namespace prcore
{
class PixelFormat;
}

class ImageReference
{
public:
    enum BlitMode
    {
        kBlitCopy = 0,
        kBlitScale = 1,
        kBlitBilinearScale = 2
    };

    enum ClearMode
    {
        kClearColor = 1,
        kClearAlpha = 2,
        kClearColorAlpha = kClearColor | kClearAlpha
    };

    ImageReference() : m_Format(0), m_Width(0), m_Height(0), m_RowBytes(0), m_Image(nullptr) {}
    ImageReference(int width, int height, int rowBytes, TextureFormat format, void* image);
    ImageReference(int width, int height, TextureFormat format);

    TextureFormat GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    // Bytes of all rows: height x row bytes.
    size_t GetImageByteCount() const { return (size_t)m_Height * (size_t)m_RowBytes; }
    uint8_t* GetRowPtr(int row) const { return m_Image + (size_t)row * m_RowBytes; }

    bool IsValidImage() const;
    bool NeedsReformat(int width, int height, TextureFormat format) const;
    // A view of the sub-rectangle; the origin is clipped first and the size added to it.
    ImageReference ClipImage(int x, int y, int width, int height) const;

    void BlitImage(const ImageReference& source, BlitMode mode = kBlitCopy);
    void BlitImage(int x, int y, const ImageReference& source);
    void ClearImage(const ColorRGBA32& color, ClearMode mode = kClearColorAlpha);
    void FlipImageY();

    friend bool operator==(const ImageReference& lhs, const ImageReference& rhs);

protected:
    TextureFormat m_Format;
    int m_Width;
    int m_Height;
    int m_RowBytes;
    uint8_t* m_Image;
};

// Owns its pixels; rows are always tight (width x bytes per pixel).
class Image : public ImageReference
{
public:
    Image() = default;
    Image(int width, int height, TextureFormat format);
    // Copies the pixels of a view with the given row bytes.
    Image(int width, int height, int rowBytes, TextureFormat format, const void* pixels);
    ~Image();

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // New size and format; the buffer is reused unless it is too small (or, with shrink, of
    // another size). Pixels are undefined afterwards.
    void SetImage(int width, int height, TextureFormat format, bool shrink);
    void SetImage(const ImageReference& source, bool shrink = false);
    void ReformatImage(const ImageReference& source, int width, int height, TextureFormat format, BlitMode mode = kBlitCopy);
    void ReformatImage(int width, int height, TextureFormat format, BlitMode mode = kBlitCopy);

private:
    void AllocateBuffer();
    void FreeBuffer();
};

// width > 0, height > 0 and a format whose pixels are addressed directly.
bool CheckImageFormatValid(int width, int height, TextureFormat format);
// The ten formats 1 to 8, 13 and 37.
bool IsImageFormat(TextureFormat format);

int CalculateMipMapOffset(int width, int height, TextureFormat format, int level);
int CalculateImageMipMapSize(int width, int height, TextureFormat format);
int CalculateMipMapCount3D(int width, int height, int depth);
// floor(log2 value); -1 for 0.
int HighestBit(int value);

// The kit's description of a format; the empty format for anything but an image format.
prcore::PixelFormat GetProphecyPixelFormat(TextureFormat format);
