// Cubemap: face set-up, the cube upload, mip rebuilding and the seam fix-up of its faces.
#include "Runtime/Graphics/Cubemap.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/CubemapEdgeFixup.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

namespace
{
// Keeps six square faces in one Texture2D image block and works on that CPU copy until it is
// uploaded. InitTexture fixes the layout at six images, and the upload, mip rebuild and edge
// fix-up check that count before they index faces. RebuildMipMap and FixupEdges change only the
// CPU copy, so UploadTexture has to follow for the device to see the result. For a texture that is
// not readable the upload also frees that copy, after which these three methods return without
// doing anything.
const int kCubeFaceCount = 6;

bool IsCubeFaceSidePowerOfTwo(int value)
{
    // Clearing the lowest set bit leaves zero for a power of two: 64 & 63 is 0, while 48 & 47 is
    // 32. Zero passes as well; negative values are stopped by the first test.
    return value >= 0 && (value & (value - 1)) == 0;
}
}

Cubemap::Cubemap(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_SourceTextures(kCubeFaceCount)
{
}

// The caller's image count and native texture are ignored. The power-of-two test runs first, so 48
// x 48 gets that message and 64 x 32 reaches the square test.
bool Cubemap::InitTexture(int width, int height, TextureFormat format, int flags, int, intptr_t)
{
    if (!IsCubeFaceSidePowerOfTwo(width) || !IsCubeFaceSidePowerOfTwo(height))
    {
        ErrorStringObject("Texture has non-power of two size", this);
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", this);
        return false;
    }
    return Texture2D::InitTexture(width, width, format, flags, kCubeFaceCount, 0);
}

void Cubemap::SetSourceTexture(int face, PPtr<Texture2D> texture)
{
    if (face < 0 || face >= kCubeFaceCount)
    {
        ErrorStringObject(Format("Cubemap face %d is out of range (0 - 5)", face), this);
        return;
    }
    // The list is serialized and may have been loaded with fewer than six entries, so it is grown
    // before the write.
    if (m_SourceTextures.size() < (size_t)kCubeFaceCount)
        m_SourceTextures.resize(kCubeFaceCount);
    m_SourceTextures[face] = texture;
}

PPtr<Texture2D> Cubemap::GetSourceTexture(int face) const
{
    // The bound is the list's real size rather than six, because a loaded list can be shorter.
    if (face < 0 || (size_t)face >= m_SourceTextures.size())
        return PPtr<Texture2D>();
    return m_SourceTextures[face];
}

void Cubemap::UploadTexture(bool dontUseSubImage)
{
    if (GetGLWidth() != GetGLHeight() || m_ImageCount != kCubeFaceCount)
    {
        ErrorString("GetGLWidth() != GetGLHeight() || m_ImageCount != 6");
        return;
    }
    if (!IsGfxDevice() || m_TexData.data == nullptr)
        return;
    // The flag is 1 for the first upload or when the caller rules out a partial update, and 0 when
    // an already uploaded texture is refreshed.
    const unsigned uploadFlags = (dontUseSubImage || !m_TextureUploaded) ? 1u : 0u;
    GetGfxDevice().UploadTextureCube(m_TextureID, m_TexData.data, m_TexData.imageSize * kCubeFaceCount, m_TexData.imageSize, GetGLWidth(), m_TexData.format, CountMipmaps(), uploadFlags, (TextureColorSpace)GetSamplingColorSpace());
    RegisterTextureID(m_TextureID);
    // Wrap mode 1 replaces whatever was set before, and must be stored before ApplySettings passes
    // the settings on.
    m_TextureSettings.m_WrapMode = 1;
    ApplySettings();
    m_TextureUploaded = true;
    // The pixels are released only after the upload has read them; the null pointer is what the
    // other methods test.
    if (!m_IsReadable)
    {
        DeallocateTextureData(m_TexData.data);
        m_TexData.data = nullptr;
        m_TexData.imageSize = 0;
    }
}

void Cubemap::RebuildMipMap()
{
    if (m_TexData.data == nullptr || !HasMipMap())
        return;
    if (IsCompressedTextureFormat(m_TexData.format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", this);
        return;
    }
    if (m_ImageCount != kCubeFaceCount)
    {
        ErrorStringObject("Cubemap must have 6 faces", this);
        return;
    }
    // Each face gets its own mip chain from its top level. Run this before FixupEdges, since it
    // overwrites the blended smaller levels.
    for (int face = 0; face < kCubeFaceCount; ++face)
        CreateMipMap(GetRawImageData(face), m_TexData.width, m_TexData.width, 1, m_TexData.format);
}

void Cubemap::FixupEdges(int fixupWidth)
{
    if (m_TexData.data == nullptr || !HasMipMap() || m_ImageCount != kCubeFaceCount)
        return;
    const int side = m_TexData.width;
    float* work[kCubeFaceCount] = {};
    // Each buffer holds four floats per texel of the largest level, 1024 bytes for a side of 8,
    // and is reused for the smaller levels.
    for (int face = 0; face < kCubeFaceCount; ++face)
        work[face] = static_cast<float*>(KORVA_MALLOC(kMemDefault, (size_t)side * side * 4 * sizeof(float)));
    const int levels = CountMipmaps();
    int size = side;
    for (int level = 0; level < levels; ++level, size = std::max(size / 2, 1))
    {
        ImageReference views[kCubeFaceCount];
        bool writable = true;
        // All six views are obtained before a texel of this level changes. Compressed faces fail
        // here, and the break still reaches the release of the buffers.
        for (int face = 0; face < kCubeFaceCount && writable; ++face)
            writable = GetWriteImageReference(&views[face], face, level);
        if (!writable)
        {
            ErrorStringObject("Can't draw into cubemap", this);
            break;
        }
        CImageSurface surfaces[kCubeFaceCount];
        for (int face = 0; face < kCubeFaceCount; ++face)
        {
            float* texel = work[face];
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                {
                    const ColorRGBA32 c = GetImagePixel(views[face].GetImageData(), size, size, views[face].GetFormat(), 1, x, y);
                    *texel++ = c.r / 255.0f;
                    *texel++ = c.g / 255.0f;
                    *texel++ = c.b / 255.0f;
                    *texel++ = c.a / 255.0f;
                }
            surfaces[face] = CImageSurface{ size, size, 4, work[face] };
        }
        // The width is in texels of the current level, so the same value covers a larger share of
        // a smaller face; FixupCubeEdges caps it at half the side.
        FixupCubeEdges(surfaces, kCubeFixupSmoothTexel, fixupWidth);
        for (int face = 0; face < kCubeFaceCount; ++face)
        {
            const float* texel = work[face];
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x, texel += 4)
                    SetImagePixel(views[face], x, y, 1, ColorRGBAf(texel[0], texel[1], texel[2], texel[3]));
        }
    }
    for (int face = 0; face < kCubeFaceCount; ++face)
        KORVA_FREE(kMemDefault, work[face]);
}

IMPLEMENT_CLASS(Cubemap)
IMPLEMENT_OBJECT_SERIALIZE(Cubemap)

IMPLEMENT_REGISTER_CLASS(Cubemap, nullptr, nullptr, nullptr)
