// Texture3D: volume data on the CPU, its levels, pixel access and the whole-volume upload.
#include "Runtime/Graphics/Texture3D.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Keeps the texels of a volume in one CPU buffer and mirrors that buffer to a device texture.
// InitTexture and the read path, which ends in FinishDataRead, set the size, format and buffer.
// Level counts, sizes and offsets are then computed from those fields on demand, so fields and
// buffer have to change together. Pixel writes reach just the CPU copy, and UpdateImageData or
// UploadTexture must follow before the device sees them. m_TextureUploaded tells whether a device
// texture exists and steers both the upload flag and the deletion.
bool IsVolumeSidePowerOfTwo(int value)
{
    return value >= 0 && (value & (value - 1)) == 0;
}

bool IsVolumeTextureFormat(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatAlpha8: case kTexFormatARGB4444: case kTexFormatRGB24: case kTexFormatRGBA32: case kTexFormatARGB32:
        case kTexFormatARGBFloat: case kTexFormatRGB565: case kTexFormatBGR24: case kTexFormatAlpha16:
            return true;
        default:
            return false;
    }
}

bool IsVolumeSideInRange(int value)
{
    return value >= 0 && value <= 1024;
}

// Bytes of every level of a volume, in 64 bits so that no stored size can wrap.
int64_t VolumeBytes(int width, int height, int depth, TextureFormat format, int levels)
{
    // A side that has shrunk below 1 counts as 1, so a zero side does too. For 4 x 4 x 4 at 4
    // bytes per texel and 3 levels the sum is 256 + 32 + 4 = 292.
    int64_t total = 0;
    for (int level = 0; level < levels; ++level)
        total += (int64_t)std::max(1, width >> level) * std::max(1, height >> level) * std::max(1, depth >> level) * GetBytesFromTextureFormat(format);
    return total;
}
}

Texture3D::Texture3D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

Texture3D::~Texture3D()
{
    FreeTextureData();
    DeleteGfxTexture();
}

bool Texture3D::MainThreadCleanup()
{
    // Clears m_TextureUploaded as well, so the same call in the destructor finds nothing left to
    // delete.
    DeleteGfxTexture();
    return Super::MainThreadCleanup();
}

void Texture3D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

int Texture3D::CountMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, m_Depth) : 1;
}

uint8_t* Texture3D::AllocateTextureData(size_t byteCount, TextureFormat format, bool fill) const
{
    // One texel more than asked for is allocated, so even a request for 0 bytes gets a block. The
    // caller owns the result and has to handle null, which is what running out of memory gives.
    const size_t bytes = byteCount + (size_t)GetBytesFromTextureFormat(format);
    uint8_t* data = (uint8_t*)malloc_internal(bytes, 32, MemLabelId(kMemTextureId, GetMemoryLabel().GetRootHeader()), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (data != nullptr && fill)
        memset(data, 0xCD, bytes);
    return data;
}

void Texture3D::FreeTextureData()
{
    // The label has to be built the same way as in AllocateTextureData, since the block is
    // returned under it.
    if (m_Data != nullptr)
        KORVA_FREE(MemLabelId(kMemTextureId, GetMemoryLabel().GetRootHeader()), m_Data);
    m_Data = nullptr;
}

bool Texture3D::InitTexture(int width, int height, int depth, TextureFormat format, bool mipMap)
{
    // Zero passes all three checks, which is why the texel size below is guarded. A side of 2048
    // is a power of two and is refused by the range check instead.
    if (!IsVolumeSidePowerOfTwo(width) || !IsVolumeSidePowerOfTwo(height) || !IsVolumeSidePowerOfTwo(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", this);
        return false;
    }
    if (!IsVolumeTextureFormat(format))
    {
        ErrorStringObject("Invalid texture format for Texture3D", this);
        return false;
    }
    if (!IsVolumeSideInRange(width) || !IsVolumeSideInRange(height) || !IsVolumeSideInRange(depth))
    {
        ErrorStringObject("Texture3D has out of range width / height / depth", this);
        return false;
    }
    // The fields are set before the size is computed because CountMipmaps reads them.
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipMap = mipMap;
    const int64_t total = VolumeBytes(width, height, depth, format, CountMipmaps());
    uint8_t* data = AllocateTextureData((size_t)total, format, true);
    if (data == nullptr)
        return false;
    // The old buffer goes once the new one exists. Dropping the device texture too makes the next
    // upload start afresh instead of updating a texture of the old size.
    FreeTextureData();
    DeleteGfxTexture();
    m_Data = data;
    m_DataSize = (uint32_t)total;
    if (width != 0 && height != 0)
        m_TexelSize = Vector2f(1.0f / (float)width, 1.0f / (float)height);
    return true;
}

void Texture3D::LevelSize(int level, int& width, int& height, int& depth) const
{
    // Each side halves on its own and stops at 1: level 4 of 32 x 16 x 8 is 2 x 1 x 1.
    width = std::max(1, m_Width >> level);
    height = std::max(1, m_Height >> level);
    depth = std::max(1, m_Depth >> level);
}

size_t Texture3D::LevelOffset(int level) const
{
    // Sums the levels before this one, so level 0 gives 0. The level must already have been
    // checked against CountMipmaps.
    return (size_t)VolumeBytes(m_Width, m_Height, m_Depth, m_Format, level);
}

bool Texture3D::GetPixels(ColorRGBAf* colors, int level) const
{
    // Having nowhere to write counts as success, even when the texture has no data.
    if (colors == nullptr)
        return true;
    if (m_Data == nullptr)
    {
        ErrorStringObject("Texture has no data", this);
        return false;
    }
    if (level < 0 || level >= CountMipmaps())
    {
        ErrorStringObject("Invalid mip level", this);
        return false;
    }
    int width, height, depth;
    LevelSize(level, width, height, depth);
    // The slices are read as one tall image: row y of slice z is row z * height + y. The caller's
    // array needs room for width * height * depth colors.
    return GetImagePixelBlock(m_Data + LevelOffset(level), width, height * depth, m_Format, 0, 0, width, height * depth, colors);
}

void Texture3D::SetPixels(int count, const ColorRGBAf* colors, int level)
{
    if (count == 0 || colors == nullptr)
        return;
    if (m_Data == nullptr)
    {
        ErrorStringObject("Texture has no data", this);
        return;
    }
    if (level < 0 || level >= CountMipmaps())
    {
        ErrorStringObject("Invalid mip level", this);
        return;
    }
    int width, height, depth;
    LevelSize(level, width, height, depth);
    SetImagePixelBlock(m_Data + LevelOffset(level), width, height * depth, m_Format, 0, 0, width, height * depth, count, colors);
}

void Texture3D::RebuildMipMap()
{
    if (!m_MipMap || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", this);
        return;
    }
    CreateMipMap(m_Data, m_Width, m_Height, m_Depth, m_Format);
}

void Texture3D::UpdateImageData(bool rebuildMipMaps)
{
    // The rebuild has to come first, because the upload sends the whole chain from the same
    // buffer.
    if (rebuildMipMaps)
        RebuildMipMap();
    UploadTexture(false);
}

void Texture3D::UploadTexture(bool dontUseSubImage)
{
    if (!IsGfxDevice() || !GetGraphicsCaps().has3DTexture || m_Data == nullptr)
        return;
    // The flag is 1 when the caller rules out a partial update or no device texture exists yet,
    // and 0 for later refreshes.
    const unsigned uploadFlags = (dontUseSubImage || !m_TextureUploaded) ? 1u : 0u;
    GetGfxDevice().UploadTexture3D(m_TextureID, m_Data, (int)m_DataSize, m_Width, m_Height, m_Depth, m_Format, CountMipmaps(), uploadFlags);
    RegisterTextureID(m_TextureID);
    ApplySettings();
    m_TextureUploaded = true;
}

void Texture3D::DeleteGfxTexture()
{
    if (m_TextureUploaded && IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TextureID);
    // Cleared even without a device. The CPU data stays, so the texture can be uploaded again.
    m_TextureUploaded = false;
}

void Texture3D::UnloadFromGfxDevice(bool)
{
    DeleteGfxTexture();
}

void Texture3D::DestroyTexture()
{
    FreeTextureData();
    m_DataSize = 0;
    DeleteGfxTexture();
}

bool Texture3D::ExtractImage(ImageReference* image, int) const
{
    if (m_Data == nullptr || image == nullptr)
        return false;
    // Wraps the start of the buffer, which is the first slice of the top level; the image index is
    // ignored. The const_cast is needed to build the reference, which serves here just as the blit
    // source.
    ImageReference slice(m_Width, m_Height, m_Width * GetBytesFromTextureFormat(m_Format), m_Format, const_cast<uint8_t*>(m_Data));
    image->BlitImage(slice, ImageReference::kBlitBilinearScale);
    return true;
}

void Texture3D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode != kAwakeDefault && mode != kAwakeCreatedOrInstantiated) || m_Data != nullptr)
        UploadTexture(false);
}

void Texture3D::FinishDataRead(uint32_t byteCount)
{
    // Stored fields are untrusted: they must describe a volume the bytes hold in full.
    std::string problem;
    // The order matters: format and sides are checked before VolumeBytes uses them, which keeps
    // its shifts and products in range. Surplus bytes are accepted, and so is a count of 0.
    if (!IsVolumeTextureFormat(m_Format))
        problem = Format("the stored format %u is not a volume texture format", (unsigned)m_Format);
    else if (!IsVolumeSideInRange(m_Width) || !IsVolumeSideInRange(m_Height) || !IsVolumeSideInRange(m_Depth))
        problem = Format("its stored size %d x %d x %d is out of range", m_Width, m_Height, m_Depth);
    else if (m_Data == nullptr && byteCount > 0)
        problem = "there is no memory for its data";
    else if (byteCount > 0 && (int64_t)byteCount < VolumeBytes(m_Width, m_Height, m_Depth, m_Format, CountMipmaps()))
        problem = Format("its %u bytes of data are fewer than its size needs", byteCount);
    if (problem.empty())
    {
        m_DataSize = byteCount;
        if (m_Width != 0 && m_Height != 0)
            m_TexelSize = Vector2f(1.0f / (float)m_Width, 1.0f / (float)m_Height);
        return;
    }
    ErrorStringObject(Format("Texture3D '%s' is refused: %s", GetName(), problem.c_str()), this);
    // The object is left as an empty volume without mips, so pixel access reports missing data and
    // uploads return early.
    FreeTextureData();
    m_DataSize = 0;
    m_Width = m_Height = m_Depth = 0;
    m_Format = kTexFormatARGB32;
    m_MipMap = false;
}

IMPLEMENT_CLASS(Texture3D)
IMPLEMENT_OBJECT_SERIALIZE(Texture3D)

IMPLEMENT_REGISTER_CLASS(Texture3D, nullptr, nullptr, nullptr)
