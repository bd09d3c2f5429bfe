// Texture2D's pixel operations: single texels, bilinear samples, blocks of float colours, whole
// levels of 8-bit colours, read-back of the current render target, resizing and PNG encoding.
// Changes stay on the CPU until Apply uploads them.
#include "Runtime/Graphics/Texture2D.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// GetPixel and GetPixelBilinear return this opaque white after logging an error. A texel that
// really is white gives the same value, so the result alone can't tell a caller that the read
// failed.
const ColorRGBAf kPixelReadFailed(1.0f, 1.0f, 1.0f, 1.0f);

// Dividing by 255 rather than 256 makes a full byte exactly 1.0; a byte of 128 becomes about
// 0.502.
ColorRGBAf ToColorRGBAf(const ColorRGBA32& color)
{
    return ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}
}

// The answer depends on the data pointer alone. m_IsReadable only picks the message, so a texture
// marked not readable still passes while its CPU data exists.
bool Texture2D::CheckHasPixelData() const
{
    if (m_TexData.data != nullptr)
        return true;
    if (m_IsReadable)
        ErrorString(Format("Texture '%s' has no data", GetName()));
    else
        ErrorString(Format("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in the Texture Import Settings.", GetName()));
    return false;
}

// Describes one level of one image in place: the reference points into m_TexData.data, so writing
// through it changes the texture, although the method is const. It must not be used after that
// data is freed or replaced. Failure is silent, which leaves the message to the caller.
bool Texture2D::GetImageReferenceInternal(ImageReference* image, int imageIndex, int level) const
{
    // Compressed formats are refused because their blocks have no single texels to address. The
    // index and level bounds keep the pointer computed below inside the data.
    if (m_TexData.data == nullptr || IsCompressedTextureFormat(m_TexData.format) || imageIndex < 0 || imageIndex >= m_ImageCount || level < 0 || level >= CountDataMipmaps())
        return false;
    // Each level halves both sides, and the shorter side stops at 1. A 256 x 64 texture at level 7
    // gives 256 >> 7 = 2 and 64 >> 7 = 0, so the level is 2 x 1.
    const int width = std::max(1, m_TexData.width >> level);
    const int height = std::max(1, m_TexData.height >> level);
    // Images lie imageSize bytes apart, each with its own mip chain, so the image is found first
    // and the level within it second. The cast to size_t comes before the multiplication, so the
    // product of index and size can't overflow an int.
    uint8_t* data = m_TexData.data + (size_t)imageIndex * m_TexData.imageSize + CalculateMipMapOffset(m_TexData.width, m_TexData.height, m_TexData.format, level);
    *image = ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, m_TexData.format), m_TexData.format, data);
    return image->GetImageData() != nullptr;
}

bool Texture2D::GetWriteImageReference(ImageReference* image, int imageIndex, int level)
{
    return GetImageReferenceInternal(image, imageIndex, level);
}

ColorRGBAf Texture2D::GetPixel(int imageIndex, int x, int y) const
{
    if (!CheckHasPixelData())
        return kPixelReadFailed;
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorString(Format("GetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1));
        return kPixelReadFailed;
    }
    // The start of an image is its level 0, so no mip offset is added. The texel arrives as 8-bit
    // channels and is widened to floats here.
    return ToColorRGBAf(GetImagePixel(GetRawImageData(imageIndex), m_TexData.width, m_TexData.height, m_TexData.format, m_TextureSettings.m_WrapMode, x, y));
}

ColorRGBAf Texture2D::GetPixelBilinear(int imageIndex, float u, float v) const
{
    if (!CheckHasPixelData())
        return kPixelReadFailed;
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorString(Format("GetPixelBilinear called on an undefined image (valid values are 0 - %d", m_ImageCount - 1));
        return kPixelReadFailed;
    }
    return GetImagePixelBilinear(GetRawImageData(imageIndex), m_TexData.width, m_TexData.height, m_TexData.format, m_TextureSettings.m_WrapMode, u, v);
}

void Texture2D::SetPixel(int imageIndex, int x, int y, const ColorRGBAf& color)
{
    if (!CheckHasPixelData())
        return;
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorString(Format("SetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1));
        return;
    }
    ImageReference image;
    if (!GetImageReferenceInternal(&image, imageIndex, 0))
    {
        // Data and index have been checked by now, so a compressed format is the main reason left
        // for getting no reference, and it has its own message.
        ErrorString(IsCompressedTextureFormat(m_TexData.format) ? kUnsupportedSetPixelOpFormatMessage : "Unable to retrieve image reference");
        return;
    }
    SetImagePixel(image, x, y, m_TextureSettings.m_WrapMode, color);
}

bool Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight, int level, ColorRGBAf* colors, int imageIndex) const
{
    // An empty block succeeds before any other check, even on a texture without data, and colors
    // is left untouched.
    if (blockWidth == 0 || blockHeight == 0)
        return true;
    if (!CheckHasPixelData())
        return false;
    // The level has to exist both in the texture's mip count and in the CPU data, since the offset
    // below is taken into that data.
    if (level < 0 || level >= CountMipmaps() || level >= CountDataMipmaps())
    {
        ErrorString("Invalid mip level");
        return false;
    }
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorString(Format("GetPixels called on an undefined image (valid values are 0 - %d", m_ImageCount - 1));
        return false;
    }
    const int width = std::max(1, m_TexData.width >> level);
    const int height = std::max(1, m_TexData.height >> level);
    const uint8_t* data = GetRawImageData(imageIndex) + CalculateMipMapOffset(m_TexData.width, m_TexData.height, m_TexData.format, level);
    return GetImagePixelBlock(data, width, height, m_TexData.format, x, y, blockWidth, blockHeight, colors);
}

void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, int pixelCount, const ColorRGBAf* colors, int level, int imageIndex)
{
    // An empty block returns before CheckHasPixelData runs, so it logs nothing even when the data
    // is gone.
    if (blockWidth == 0 || blockHeight == 0 || !CheckHasPixelData())
        return;
    if (level < 0 || level >= CountMipmaps() || level >= CountDataMipmaps())
    {
        ErrorString("Invalid mip level");
        return;
    }
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorString(Format("SetPixels called on an undefined image (valid values are 0 - %d", m_ImageCount - 1));
        return;
    }
    const int width = std::max(1, m_TexData.width >> level);
    const int height = std::max(1, m_TexData.height >> level);
    uint8_t* data = GetRawImageData(imageIndex) + CalculateMipMapOffset(m_TexData.width, m_TexData.height, m_TexData.format, level);
    SetImagePixelBlock(data, width, height, m_TexData.format, x, y, blockWidth, blockHeight, pixelCount, colors);
}

int Texture2D::GetPixels32ColorCount(int level) const
{
    // Returns 0 where there is nothing to decode. GetPixels32 checks the level itself first, so it
    // can report a bad one.
    if (m_TexData.data == nullptr || m_TexData.width <= 0 || m_TexData.height <= 0 || level < 0 || level >= CountDataMipmaps())
        return 0;
    int width = std::max(1, m_TexData.width >> level);
    int height = std::max(1, m_TexData.height >> level);
    if (IsCompressedTextureFormat(m_TexData.format))
    {
        // Small levels of block formats decode to a whole block.
        const int minimum = GetMinimumTextureMipSizeForFormat(m_TexData.format);
        // For example, a 16 x 8 texture at level 2 is nominally 4 x 2; with a minimum of 4 it
        // counts as 4 x 4, or 16 colours. GetPixels32 derives its size the same way, and the two
        // must stay in step or its room check no longer matches what it writes.
        width = std::max(m_TexData.width >> level, minimum);
        height = std::max(m_TexData.height >> level, minimum);
    }
    return width * height;
}

bool Texture2D::GetPixels32(int level, ColorRGBA32* colors, int colorCount) const
{
    if (m_TexData.data == nullptr || m_ImageCount < 1)
        return false;
    if (level < 0 || level >= CountDataMipmaps())
    {
        ErrorString("Invalid mip level");
        return false;
    }
    // The room is checked before anything is decoded, so a short destination is refused whole and
    // never partly filled.
    const int needed = GetPixels32ColorCount(level);
    if (colors == nullptr || colorCount < needed)
    {
        ErrorString(Format("GetPixels32 needs room for %d colours, the destination holds %d", needed, colorCount));
        return false;
    }
    if (!IsCompressedTextureFormat(m_TexData.format))
    {
        ImageReference source;
        if (!GetImageReferenceInternal(&source, 0, level))
            return false;
        // Wraps the caller's array as a tightly packed RGBA32 image, four bytes per colour with no
        // row padding, so the blit converts the format straight into it.
        ImageReference destination(source.GetWidth(), source.GetHeight(), source.GetWidth() * 4, kTexFormatRGBA32, colors);
        destination.BlitImage(source, ImageReference::kBlitCopy);
        return true;
    }

    const int minimum = GetMinimumTextureMipSizeForFormat(m_TexData.format);
    const int width = std::max(m_TexData.width >> level, minimum);
    const int height = std::max(m_TexData.height >> level, minimum);
    const uint32_t* source = (const uint32_t*)(m_TexData.data + CalculateMipMapOffset(m_TexData.width, m_TexData.height, m_TexData.format, level));
    // When both sides are whole multiples of the block size, decoding can go directly to the
    // caller's array.
    if (width % minimum == 0 && height % minimum == 0)
        return DecompressNativeTextureFormatWithMipLevel(m_TexData.format, width, height, level, source, width, height, (uint32_t*)colors);
    // Otherwise the level is decoded into a temporary rounded up to whole blocks, because the
    // caller's array has no room for the excess. With a minimum of 4, a 6 x 6 level decodes to 8 x
    // 8, since (6 + 3) / 4 * 4 = 8, and only 36 of the 64 colours are copied out.
    Image decoded((width + minimum - 1) / minimum * minimum, (height + minimum - 1) / minimum * minimum, kTexFormatRGBA32);
    if (!DecompressNativeTextureFormatWithMipLevel(m_TexData.format, width, height, level, source, decoded.GetWidth(), decoded.GetHeight(), (uint32_t*)decoded.GetImageData()))
        return false;
    ImageReference destination(width, height, width * 4, kTexFormatRGBA32, colors);
    destination.BlitImage(decoded.ClipImage(0, 0, width, height), ImageReference::kBlitCopy);
    return true;
}

// Writes image 0 only. Null colours, missing data, a compressed format, a bad level or a wrong
// count all leave the texture unchanged without a message.
void Texture2D::SetPixels32(int level, const ColorRGBA32* colors, int count)
{
    ImageReference destination;
    if (colors == nullptr || !GetWriteImageReference(&destination, 0, level))
        return;
    // The count must match the level exactly; the blit reads that many colours from the array.
    if (count != destination.GetWidth() * destination.GetHeight())
        return;
    // The const_cast is needed because ImageReference takes a writable pointer; here the array
    // serves only as the source of the blit.
    ImageReference source(destination.GetWidth(), destination.GetHeight(), destination.GetWidth() * 4, kTexFormatRGBA32, const_cast<ColorRGBA32*>(colors));
    destination.BlitImage(source, ImageReference::kBlitCopy);
}

void Texture2D::ReadPixels(int imageIndex, int left, int bottom, int width, int height, int destX, int destY, bool flipped, bool computeMipMap)
{
    if (destX < 0 || destY < 0 || destX >= GetDataWidth() || destY >= GetDataHeight())
    {
        ErrorString("Trying to read pixels out of bounds");
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorString("Negative read pixels rectangle width|height");
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Outside a frame, reading is expected only from an active render texture. The message does
    // not stop the read.
    if (!device.IsInsideFrame() && device.GetActiveRenderTexture() == nullptr)
        ErrorString("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.");
    if (imageIndex < 0 || imageIndex >= m_ImageCount)
    {
        ErrorString(Format("ReadPixels called on undefined image %d (valid values are 0 - %d", imageIndex, m_ImageCount - 1));
        return;
    }
    if (m_TexData.format != kTexFormatRGB24 && m_TexData.format != kTexFormatARGB32)
    {
        ErrorString("Unsupported image format - the texture needs to be ARGB32 or RGB24");
        return;
    }
    ImageReference image;
    if (!GetWriteImageReference(&image, imageIndex, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return;
    }
    // The back buffer's origin is the window rectangle's, which is 0, 0 for this player's
    // full-window views.
    if (left < 0)
    {
        width += left;
        left = 0;
    }
    if (bottom < 0)
    {
        height += bottom;
        bottom = 0;
    }
    // Trims the block to what fits right of and above the destination corner: with a 256 wide
    // texture and destX 200, a width of 100 becomes 56. The first check keeps the corner inside
    // the texture, so this trim alone never empties a block.
    width = std::min(width, GetDataWidth() - destX);
    height = std::min(height, GetDataHeight() - destY);
    if (width <= 0 || height <= 0)
        return;
    device.ReadbackImage(image, left, bottom, width, height, destX, destY);
    // Only the block just read is turned over; texels around it keep their place.
    if (flipped)
    {
        ImageReference part = image.ClipImage(destX, destY, width, height);
        part.FlipImageY();
    }
    // Runs last so that the smaller levels are built from the final, flipped texels. Without it
    // they keep their earlier contents.
    if (computeMipMap && m_MipMap)
        RebuildMipMap();
}

bool Texture2D::ResizeWithFormat(int width, int height, TextureFormat format, int flags)
{
    if (!m_IsReadable)
    {
        ErrorString("Texture is not readable.");
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", this);
        return false;
    }
    // The old pixels are not scaled or kept: InitTexture sets up new CPU data, and a texture with
    // several images ends up with one.
    return InitTexture(width, height, format, flags, 1, 0);
}

bool Texture2D::EncodeToPNG(dynamic_array<uint8_t>& bytes)
{
    if (IsCompressedTextureFormat(m_TexData.format))
    {
        ErrorString(kUnsupportedSetPixelOpFormatMessage);
        return false;
    }
    // Encodes level 0 of the first image. With compressed formats already refused, missing CPU
    // data is what typically makes this fail.
    ImageReference image;
    if (!GetImageReferenceInternal(&image, 0, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return false;
    }
    if (!ConvertImageToPNGBuffer(image, bytes))
    {
        ErrorString("Failed to encode to PNG");
        return false;
    }
    return true;
}
