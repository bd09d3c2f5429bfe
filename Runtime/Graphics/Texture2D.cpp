// Texture2D's data (creation, allocation, device size, stored form) and its way to the device
// and back: the scaled and padded copies for devices that cannot take the data's own size, the
// master texture limit, unloading and reloading, mip rebuilding and run-time DXT compression.
#include "Runtime/Graphics/Texture2D.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Holds a texture's pixels in main memory and carries them to the device. Pixels arrive through
// InitTexture or through the pair PrepareImageDataForRead and FinishImageDataRead; both ways then
// derive the device size from the data size. UploadTexture sends the data as it is when the device
// accepts its size. Otherwise it builds two temporary copies, a stretched one for the main handle
// and a padded one for the unscaled handle. An unreadable texture drops its pixels after
// uploading, so a later reload has to read the object from its file again.
bool Texture2D::s_ScreenReadAllowed = true;

namespace
{
ProfilerInformation gTextureAwakeFromLoadProfile("Texture.AwakeFromLoad", kProfilerLoading);

// Compressed levels larger than this are not sized (their int arithmetic would overflow).
const int kMaxCompressedSide = 16384;

// Zero passes the test too, so an empty texture counts as a power of two.
bool IsPowerOfTwoSize(int value)
{
    return (value & (value - 1)) == 0;
}

// Subtracting 1 first keeps exact powers as they are. For 100, 99 has its bits smeared down to 127
// and the result is 128; for 64, 63 stays 63 and gives 64.
int NextPowerOfTwoSize(int value)
{
    if (value <= 0)
        return 0;
    unsigned v = (unsigned)value - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return (int)(v + 1);
}

int Log2OfNextPowerOfTwo(int value)
{
    // Raising the value to at least 1 keeps HighestBit away from zero.
    return HighestBit(NextPowerOfTwoSize(std::max(value, 1)));
}

// The bytes of one image (with its mip chain when mipmapped) in 64 bits; -1 when the sides are
// negative or too large to size.
int64_t CalculateImageBytes64(int width, int height, TextureFormat format, bool mipmapped)
{
    if (width < 0 || height < 0)
        return -1;
    if (width == 0 || height == 0)
        return 0;
    // Far past any 32-bit image size, and small enough that the byte counts below cannot wrap.
    if ((int64_t)width * height > ((int64_t)1 << 40))
        return -1;
    const int levels = mipmapped ? CalculateMipMapCount3D(width, height, 1) : 1;
    // An 8 x 4 RGBA32 image with its full chain has levels of 32, 8, 2 and 1 pixels, so 43 pixels
    // or 172 bytes. Sides stop at 1 while the longer one goes on shrinking.
    int64_t total = 0;
    for (int level = 0; level < levels; ++level)
    {
        const int levelWidth = std::max(width >> level, 1);
        const int levelHeight = std::max(height >> level, 1);
        if (IsCompressedTextureFormat(format))
        {
            // Levels only shrink, so the first one decides whether this limit is passed.
            if (levelWidth > kMaxCompressedSide || levelHeight > kMaxCompressedSide)
                return -1;
            total += CalculateImageSize(levelWidth, levelHeight, format);
        }
        else
            total += (int64_t)levelWidth * levelHeight * GetBytesFromTextureFormat(format);
    }
    return total;
}

void SwapUnits16(uint8_t* data, size_t byteCount)
{
    // The bound stops before an incomplete unit, so an odd trailing byte stays as it is and
    // nothing past the buffer is touched.
    for (size_t i = 0; i + 1 < byteCount; i += 2)
        std::swap(data[i], data[i + 1]);
}

void SwapUnits32(uint8_t* data, size_t byteCount)
{
    for (size_t i = 0; i + 3 < byteCount; i += 4)
    {
        std::swap(data[i], data[i + 3]);
        std::swap(data[i + 1], data[i + 2]);
    }
}

// The packed 16-bit colour formats and the float format are stored in the file's byte order;
// everything else (Alpha16 and the block formats included) is byte data.
void ConvertTextureEndianess(TextureFormat format, uint8_t* data, size_t byteCount)
{
    if (format == kTexFormatARGB4444 || format == kTexFormatRGB565 || format == kTexFormatRGBA4444)
        SwapUnits16(data, byteCount);
    else if (format == kTexFormatARGBFloat)
        SwapUnits32(data, byteCount);
}
}

Texture2D::Texture2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_UnscaledTextureID(CreateTextureHandle())
    , m_ImageCount(0)
    , m_TextureDimension(kTexDimNone)
    , m_GLWidth(0)
    , m_GLHeight(0)
    , m_InitFlags(0)
    , m_MipMap(false)
    , m_IsPowerOfTwo(true)
    , m_TextureUploaded(false)
    , m_UnscaledTextureUploaded(false)
    , m_IsReadable(true)
    , m_ReadAllowed(true)
    , m_IsUnreloadable(false)
{
}

Texture2D::~Texture2D()
{
    // Pixels and device textures go first, while the handles still exist. The clean-up that
    // follows releases the handles, and the base destructor then finds the main handle already
    // zero.
    DestroyTexture();
    Texture2D::MainThreadCleanup();
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

// ---- data ----------------------------------------------------------------------------------

MemLabelId Texture2D::GetTextureDataMemoryLabel() const
{
    // Allocation and release both ask here for the label, so the answer must not change while
    // pixels are held: memory has to be freed under the label it was allocated with.
    const MemLabelId own = GetMemoryLabel();
    if (own.label == kMemTextureCacheId)
        return own;
    return MemLabelId(kMemTextureId, own.GetRootHeader());
}

// Reserves the bytes of one extra pixel behind the images, which is why InitTextureData includes
// them in its overflow check. Returns null when memory runs out, so callers must test the result.
// The fill gives new pixels a fixed content; callers that overwrite the whole buffer skip it.
uint8_t* Texture2D::AllocateTextureData(size_t byteCount, TextureFormat format, bool fill) const
{
    const size_t bytes = byteCount + (size_t)GetBytesFromTextureFormat(format);
    uint8_t* data = (uint8_t*)malloc_internal(bytes, 32, GetTextureDataMemoryLabel(), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (data != nullptr && fill)
        memset(data, 0xCD, bytes);
    return data;
}

void Texture2D::DeallocateTextureData(uint8_t* data) const
{
    if (data != nullptr)
        KORVA_FREE(GetTextureDataMemoryLabel(), data);
}

int Texture2D::CountMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount3D(m_GLWidth, m_GLHeight, 1) : 1;
}

// Counts the levels of the stored pixels, whereas CountMipmaps counts those of the device size.
// The two can differ once a side is raised, so offsets into m_TexData must rest on this one.
int Texture2D::CountDataMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount3D(m_TexData.width, m_TexData.height, 1) : 1;
}

bool Texture2D::IsNPOTTextureAllowed(bool mipmapped)
{
    // A support level of 1 covers such textures without mips; mipmapped ones need 2.
    const int support = GetGraphicsCaps().npot;
    return mipmapped ? support >= 2 : support >= 1;
}

// The side is first raised to the multiple the format needs, then to a power of two if the device
// requires it. With a multiple of 4, 18 becomes 20, and 32 on a device without the support. Zero
// stays zero.
int Texture2D::GetDeviceSize(int size, TextureFormat format, bool mipmapped)
{
    const int multiple = GetTextureSizeAllowedMultiple(format);
    const int raised = (size + multiple - 1) / multiple * multiple;
    return IsNPOTTextureAllowed(mipmapped) ? raised : NextPowerOfTwoSize(raised);
}

void Texture2D::UpdateDeviceSize()
{
    m_GLWidth = GetDeviceSize(m_TexData.width, m_TexData.format, m_MipMap);
    m_GLHeight = GetDeviceSize(m_TexData.height, m_TexData.format, m_MipMap);
    // The texel size follows the device size, not the data size, and falls back to 1 for an empty
    // side to avoid dividing by zero.
    m_TexelSize.x = m_GLWidth > 0 ? 1.0f / m_GLWidth : 1.0f;
    m_TexelSize.y = m_GLHeight > 0 ? 1.0f / m_GLHeight : 1.0f;
}

void Texture2D::UpdatePOTStatus()
{
    m_IsPowerOfTwo = IsPowerOfTwoSize(m_TexData.width) && IsPowerOfTwoSize(m_TexData.height);
    // Restricted non-power-of-two support samples such textures only with clamping.
    if (!m_IsPowerOfTwo && !m_MipMap && GetGraphicsCaps().npot == 1)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

bool Texture2D::InitTexture(int width, int height, TextureFormat format, int flags, int imageCount, intptr_t nativeTexture)
{
    return InitTextureData(width, height, format, flags, imageCount, nativeTexture, true);
}

bool Texture2D::InitTextureForDecoding(int width, int height, TextureFormat format, int flags)
{
    // The caller is about to write all the pixels, so the fill is skipped.
    return InitTextureData(width, height, format, flags, 1, 0, false);
}

// The checks and the allocation come before InitTextureInternal gives up the old pixels. A refused
// size, an invalid format or a failed allocation therefore returns false with the old data and
// fields still in place.
bool Texture2D::InitTextureData(int width, int height, TextureFormat format, int flags, int imageCount, intptr_t nativeTexture, bool fill)
{
    if (width < 0 || width > kMaxInitTextureSize || height < 0 || height > kMaxInitTextureSize)
    {
        ErrorStringObject("Texture has out of range width / height", this);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", this);
        return false;
    }
    const int64_t imageSize = CalculateImageBytes64(width, height, format, (flags & kMipmapMask) != 0);
    // A negative image count is treated as zero for the product and refused just below. The 64-bit
    // total is compared with INT_MAX because imageSize is stored as an int.
    const int64_t total = imageSize * std::max(imageCount, 0);
    if (imageSize < 0 || imageCount < 0 || total > INT_MAX || total + GetBytesFromTextureFormat(format) > INT_MAX)
        return false;

    uint8_t* data = nullptr;
    if (nativeTexture != 0)
    {
        if (IsGfxDevice())
            GetGfxDevice().UpdateExternalTextureFromNative(m_TextureID, nativeTexture);
    }
    else
    {
        data = AllocateTextureData((size_t)total, format, fill);
        if (data == nullptr)
        {
            ErrorStringObject(Format("Texture '%s' could not allocate %lld bytes", GetName(), (long long)total), this);
            return false;
        }
    }
    InitTextureInternal(width, height, format, (int)imageSize, data, flags, imageCount);
    return true;
}

// Takes ownership of data, which must come from AllocateTextureData because DeallocateTextureData
// later frees it. The old pixels are released before the fields change, and the power-of-two state
// and device size are worked out last because they read the new size, format and mip flag.
void Texture2D::InitTextureInternal(int width, int height, TextureFormat format, int imageSize, uint8_t* data, int flags, int imageCount)
{
    if ((flags & kThreadedInitialize) == 0)
        DestroyTexture();
    else
    {
        // No device call off the main thread, but the old pixels are still ours to free.
        DeallocateTextureData(m_TexData.data);
        m_TexData.data = nullptr;
    }
    m_TextureDimension = kTexDim2D;
    m_TexData.width = width;
    m_TexData.height = height;
    m_TexData.format = format;
    m_TexData.imageSize = imageSize;
    m_TexData.data = data;
    m_MipMap = (flags & kMipmapMask) != 0;
    m_InitFlags = flags;
    m_ImageCount = imageCount;
    UpdatePOTStatus();
    UpdateDeviceSize();
}

void Texture2D::DestroyTexture()
{
    DeallocateTextureData(m_TexData.data);
    m_TexData.data = nullptr;
    DeleteGfxTexture();
}

void Texture2D::DeleteGfxTexture()
{
    if (IsGfxDevice())
    {
        if (m_TextureUploaded)
            GetGfxDevice().DeleteTexture(m_TextureID);
        if (m_UnscaledTextureUploaded)
            GetGfxDevice().DeleteTexture(m_UnscaledTextureID);
    }
    // Clearing the flags makes the next upload of each handle a whole one instead of an update of
    // a texture that is gone.
    m_TextureUploaded = false;
    m_UnscaledTextureUploaded = false;
}

// ---- stored form ---------------------------------------------------------------------------

uint8_t* Texture2D::PrepareImageDataForRead(uint32_t byteCount)
{
    DestroyTexture();
    m_TexData.data = AllocateTextureData(byteCount, m_TexData.format, false);
    return m_TexData.data;
}

void Texture2D::FinishImageDataRead(uint32_t byteCount, bool swapEndian)
{
    // Stored sizes are untrusted: the data must hold every image the fields describe.
    std::string problem;
    // For a 4 x 4 RGBA32 texture without mips, needed is 64. A stored image size of 60 is refused;
    // 64 with two images needs 128 bytes of data. An image size above the needed one is accepted,
    // since it is also the stride between images.
    const int64_t needed = CalculateImageBytes64(m_TexData.width, m_TexData.height, m_TexData.format, m_MipMap);
    if (!IsValidTextureFormat(m_TexData.format))
        problem = Format("the stored format %u is not a texture format", m_TexData.format);
    else if (needed < 0 || m_ImageCount < 0 || m_TexData.imageSize < 0)
        problem = Format("its stored size %d x %d with %d images is out of range", m_TexData.width, m_TexData.height, m_ImageCount);
    else if (m_TexData.imageSize < needed)
        problem = Format("its image size %d is smaller than the %lld bytes a %d x %d %s image needs", m_TexData.imageSize, (long long)needed, m_TexData.width, m_TexData.height, GetTextureFormatString(m_TexData.format));
    else if (m_TexData.data == nullptr || (int64_t)m_TexData.imageSize * m_ImageCount > (int64_t)byteCount)
        problem = Format("its image data holds %u bytes of the %lld its %d images need", byteCount, (long long)m_TexData.imageSize * m_ImageCount, m_ImageCount);
    if (!problem.empty())
    {
        ErrorStringObject(Format("Texture2D '%s' is refused: %s", GetName(), problem.c_str()), this);
        DeallocateTextureData(m_TexData.data);
        // The refused texture becomes an empty one, so no later step can read past the data using
        // the stored sizes.
        m_TexData = TextureRepresentation();
        m_ImageCount = 0;
        m_MipMap = false;
    }
    else if (swapEndian)
        ConvertTextureEndianess(m_TexData.format, m_TexData.data, byteCount);
    // Both are derived from the stored fields and so must follow the check, which may just have
    // emptied them.
    UpdateDeviceSize();
    UpdatePOTStatus();
}

void Texture2D::CopySwappedImageData(dynamic_array<uint8_t>& swapped) const
{
    const size_t byteCount = (size_t)std::max<int64_t>(0, (int64_t)m_TexData.imageSize * m_ImageCount);
    if (m_TexData.data == nullptr || byteCount == 0)
        return;
    // The swap works on a copy, so the texture's own pixels keep the byte order the device needs.
    // Without pixels the output is left as the caller passed it.
    swapped.assign(m_TexData.data, m_TexData.data + byteCount);
    ConvertTextureEndianess(m_TexData.format, swapped.data(), byteCount);
}

void Texture2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The device would sample the texture at a NaN level of detail.
    if ((mode & kAwakeLoadedFromDisk) != 0)
        CheckStoredFinite(*this, "m_TextureSettings.m_MipBias", m_TextureSettings.m_MipBias, 0.0f);
    Super::AwakeFromLoad(mode);
    // In the default and created modes a texture without pixels is normal and is passed over
    // quietly. Any other mode goes on to UploadTexture, which reports missing pixels as an error.
    if ((mode != kAwakeDefault && mode != kAwakeCreatedOrInstantiated) || m_TexData.data != nullptr)
    {
        PROFILER_AUTO(gTextureAwakeFromLoadProfile, this);
        UploadTexture(false);
    }
}

// ---- upload --------------------------------------------------------------------------------

void Texture2D::FreeRepresentation(TextureRepresentation& representation)
{
    // A representation may simply share the texture's own pixels, and those must survive. This
    // comparison needs m_TexData.data to be still in place, so UploadTexture frees its copies
    // before dropping the pixels.
    if (representation.data != nullptr && representation.data != m_TexData.data)
        DeallocateTextureData(representation.data);
    representation.data = nullptr;
}

// Compares sizes as powers of two. A 200-pixel side counts as 256, so a 64-pixel destination gives
// 8 - 6 = 2 and reads the 50-pixel level. The axis that shrinks more decides, and the clamp keeps
// a larger destination at level 0 and a tiny one at the last stored level.
int Texture2D::ChooseSourceMipLevel(int destinationWidth, int destinationHeight) const
{
    if (!m_MipMap)
        return 0;
    const int level = std::max(Log2OfNextPowerOfTwo(m_TexData.width) - Log2OfNextPowerOfTwo(destinationWidth),
        Log2OfNextPowerOfTwo(m_TexData.height) - Log2OfNextPowerOfTwo(destinationHeight));
    return std::clamp(level, 0, CountDataMipmaps() - 1);
}

bool Texture2D::ExtractImageInternal(ImageReference* destination, bool scale, int imageIndex) const
{
    if (m_TexData.data == nullptr)
    {
        ErrorString("Texture is not accessible.");
        return false;
    }
    const int level = ChooseSourceMipLevel(destination->GetWidth(), destination->GetHeight());
    const int mipWidth = std::max(m_TexData.width >> level, 1);
    const int mipHeight = std::max(m_TexData.height >> level, 1);
    // Images lie one after another at a stride of imageSize, each with its own mip chain, so the
    // level's offset is added to the start of the image.
    const uint8_t* source = m_TexData.data + (size_t)imageIndex * m_TexData.imageSize + CalculateMipMapOffset(m_TexData.width, m_TexData.height, m_TexData.format, level);

    Image decoded;
    ImageReference sourceImage;
    if (IsCompressedTextureFormat(m_TexData.format))
    {
        const int multiple = 4;
        // Blocks decode in units of 4 x 4, so a 6 x 3 level is decoded into 8 x 4. The clip below
        // then hides the surplus columns and row, which would otherwise blend into a scaled
        // result.
        decoded.SetImage((mipWidth + multiple - 1) / multiple * multiple, (mipHeight + multiple - 1) / multiple * multiple, kTexFormatRGBA32, false);
        if (!DecompressNativeTextureFormatWithMipLevel(m_TexData.format, mipWidth, mipHeight, level, (const uint32_t*)source, decoded.GetWidth(), decoded.GetHeight(), (uint32_t*)decoded.GetImageData()))
            return false;
        sourceImage = decoded.ClipImage(0, 0, mipWidth, mipHeight);
    }
    else
        sourceImage = ImageReference(mipWidth, mipHeight, GetRowBytesFromWidthAndFormat(mipWidth, m_TexData.format), m_TexData.format, const_cast<uint8_t*>(source));

    if (scale)
        destination->BlitImage(sourceImage, ImageReference::kBlitBilinearScale);
    else
    {
        destination->BlitImage(sourceImage, ImageReference::kBlitCopy);
        // A plain copy fills only the level's own area, so the rest of a larger destination is
        // filled from its border.
        PadImageBorder(*destination, mipWidth, mipHeight);
    }
    return true;
}

bool Texture2D::ExtractCompressedImageInternal(uint8_t* destination, int destinationWidth, int destinationHeight, int imageIndex) const
{
    if (m_TexData.data == nullptr)
    {
        ErrorString("Texture data can not be accessed");
        return false;
    }
    const int level = ChooseSourceMipLevel(destinationWidth, destinationHeight);
    const int mipWidth = std::max(m_TexData.width >> level, 1);
    const int mipHeight = std::max(m_TexData.height >> level, 1);
    const uint8_t* source = m_TexData.data + (size_t)imageIndex * m_TexData.imageSize + CalculateMipMapOffset(m_TexData.width, m_TexData.height, m_TexData.format, level);
    // The blocks are copied without being decoded, so the destination must have the same format as
    // the texture.
    BlitCopyCompressedImage(m_TexData.format, source, mipWidth, mipHeight, destination, destinationWidth, destinationHeight, true);
    return true;
}

bool Texture2D::ExtractImage(ImageReference* image, int imageIndex) const
{
    if (image == nullptr || imageIndex < 0 || imageIndex >= m_ImageCount)
        return false;
    // The range check lives here because ExtractImageInternal uses the index unchecked to find its
    // source.
    return ExtractImageInternal(image, true, imageIndex);
}

void Texture2D::ExtractMipLevel(TextureRepresentation& representation, int imageIndex, int level, bool blockCopy, bool scale) const
{
    if (representation.width == 0 || representation.height == 0)
        return;
    uint8_t* destination = representation.data + (size_t)imageIndex * representation.imageSize + CalculateMipMapOffset(representation.width, representation.height, representation.format, level);
    const int width = std::max(1, representation.width >> level);
    const int height = std::max(1, representation.height >> level);
    // Only the padded copy of a block format takes this path. Its scaled copy is RGBA32, because
    // blocks cannot be stretched without decoding them.
    if (blockCopy && IsCompressedTextureFormat(representation.format))
    {
        ExtractCompressedImageInternal(destination, width, height, imageIndex);
        return;
    }
    ImageReference image(width, height, GetRowBytesFromWidthAndFormat(width, representation.format), representation.format, destination);
    ExtractImageInternal(&image, scale, imageIndex);
}

bool Texture2D::InitTextureRepresentation(TextureRepresentation& representation, TextureFormat format, const char* what)
{
    // Both copies take the device size of the texture's own format: the scaled RGBA32 copy of a
    // block format must match the device size (the texel size, the device mip chain) too.
    representation.format = format;
    representation.width = m_GLWidth;
    representation.height = m_GLHeight;
    // The size is computed afresh from the device size, which may be larger than the data's. A
    // texture whose own pixels fit an int can therefore still be refused here.
    const int64_t imageSize = CalculateImageBytes64(representation.width, representation.height, format, m_MipMap);
    const int64_t total = imageSize * m_ImageCount;
    representation.data = nullptr;
    if (imageSize < 0 || total > INT_MAX)
    {
        ErrorStringObject(Format("Texture '%s' is too large for its %s copy", GetName(), what), this);
        return false;
    }
    representation.imageSize = (int)imageSize;
    representation.data = AllocateTextureData((size_t)total, format, false);
    return representation.data != nullptr;
}

bool Texture2D::InitTextureRepresentations(TextureRepresentation& scaled, TextureRepresentation& padded)
{
    if (m_TextureDimension == kTexDim1D)
        m_TextureDimension = kTexDim2D;
    const int multiple = GetTextureSizeAllowedMultiple(m_TexData.format);
    const bool multiplesFit = m_TexData.width % multiple == 0 && m_TexData.height % multiple == 0;
    if (multiplesFit && (m_IsPowerOfTwo || IsNPOTTextureAllowed(m_MipMap)))
    {
        // Both representations borrow the texture's pixels, so the common case copies nothing. The
        // device size equals the data size here, and UploadTexture then leaves the padded one
        // unused.
        scaled = m_TexData;
        padded = m_TexData;
        m_TexelSize.x = 1.0f / std::max(m_TexData.width, 1);
        m_TexelSize.y = 1.0f / std::max(m_TexData.height, 1);
        return true;
    }
    const TextureFormat scaledFormat = IsCompressedTextureFormat(m_TexData.format) ? (TextureFormat)kTexFormatRGBA32 : m_TexData.format;
    if (!InitTextureRepresentation(scaled, scaledFormat, "tex.scaled") || !InitTextureRepresentation(padded, m_TexData.format, "tex.padded"))
    {
        // Either allocation may have failed, so both are released; one that holds no data is
        // skipped.
        FreeRepresentation(scaled);
        FreeRepresentation(padded);
        return false;
    }
    for (int image = 0; image < m_ImageCount; ++image)
    {
        // The loop runs over the device's mip count, since the copies have the device size.
        // ChooseSourceMipLevel picks the stored level that matches each destination.
        for (int level = 0; level < CountMipmaps(); ++level)
        {
            ExtractMipLevel(scaled, image, level, false, true);
            ExtractMipLevel(padded, image, level, true, false);
        }
    }
    return true;
}

void Texture2D::UploadRepresentation(const TextureRepresentation& representation, TextureID texture, bool wholeUpload, int mipCount, int skip, int colorSpace)
{
    unsigned int flags = wholeUpload ? kUploadTextureDontUseSubImage : 0;
    if ((m_InitFlags & kOSDrawingCompatible) != 0)
        flags |= kUploadTextureOSDrawingCompatible;
    GetGfxDevice().UploadTexture2D(texture, GetDimension(), representation.data, representation.imageSize, representation.width, representation.height,
        representation.format, mipCount, flags, skip, (TextureUsageMode)m_LightmapFormat, (TextureColorSpace)colorSpace);
    // Registering on each upload is harmless, since an existing map entry stays. This is the step
    // that lets FindTextureByID find the texture, also by its unscaled handle.
    RegisterTextureID(texture);
    m_TextureSettings.Apply(texture, GetDimension(), m_MipMap, colorSpace);
}

void Texture2D::UploadTexture(bool dontUseSubImage)
{
    if (m_TexData.data == nullptr)
    {
        ErrorString("No Texture memory available to upload");
        return;
    }
    if (m_TexData.width == 0 || m_TexData.height == 0)
        return;
    // Textures read while no device exists keep their data until one does.
    if (!IsGfxDevice())
        return;

    TextureRepresentation scaled;
    TextureRepresentation padded;
    if (!InitTextureRepresentations(scaled, padded))
        return;
    const int mipCount = CountMipmaps();
    // At least one level is left to upload: a limit of 3 skips 3 of 10 levels, but none of a
    // texture that has a single level.
    const int skip = std::max(0, std::min(GetMasterTextureLimit(), mipCount - 1));
    const int colorSpace = GetSamplingColorSpace();

    // The first upload of a handle must be a whole one, as there is nothing on the device to
    // update yet. The flag is therefore read before it is set.
    UploadRepresentation(scaled, m_TextureID, dontUseSubImage || !m_TextureUploaded, mipCount, skip, colorSpace);
    m_TextureUploaded = true;
    if (m_GLWidth != m_TexData.width || m_GLHeight != m_TexData.height)
    {
        const bool whole = dontUseSubImage || !m_UnscaledTextureUploaded;
        m_UnscaledTextureUploaded = true;
        UploadRepresentation(padded, GetUnscaledTextureID(), whole, mipCount, skip, colorSpace);
    }

    FreeRepresentation(scaled);
    FreeRepresentation(padded);
    // The image size is cleared with the pixels. Width, height and format stay, so the texture
    // still reports its size, but any later read or upload of the pixels fails until they are
    // loaded again.
    if (!m_IsReadable)
    {
        DeallocateTextureData(m_TexData.data);
        m_TexData.data = nullptr;
        m_TexData.imageSize = 0;
    }
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    // Such a texture could not be uploaded again from its file, so only a forced unload removes
    // its device copy.
    if (m_IsUnreloadable && !forceUnloadAll)
        return;
    DeleteGfxTexture();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_IsUnreloadable)
        return;
    if (m_TexData.data != nullptr || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    // The pixels were dropped after the first upload: read the object again from its file,
    // which uploads it, and keep the sampler settings changed since.
    const TextureSettings settings = m_TextureSettings;
    // Reading the object again also overwrites the sampler settings, which is why they are saved
    // before and applied after it.
    GetPersistentManager().ReloadFromDisk(this);
    m_TextureSettings = settings;
    ApplySettings();
}

void Texture2D::ApplySettings()
{
    if (IsGfxDevice())
    {
        const int colorSpace = GetSamplingColorSpace();
        m_TextureSettings.Apply(m_TextureID, GetDimension(), HasMipMap(), colorSpace);
        // The unscaled handle gets the settings only once it has a device texture, which is the
        // case just for textures whose device size differs from their data size.
        if (m_UnscaledTextureUploaded)
            m_TextureSettings.Apply(GetUnscaledTextureID(), GetDimension(), HasMipMap(), colorSpace);
    }
    NotifyMipBiasChanged();
}

bool Texture2D::MainThreadCleanup()
{
    // The device textures are deleted by handle, so this has to come before either handle is
    // released. The zeroed handle and the cleared upload flags let a second call pass without
    // effect.
    DeleteGfxTexture();
    if (m_UnscaledTextureID != 0)
    {
        UnregisterTextureID(m_UnscaledTextureID);
        FreeTextureHandle(m_UnscaledTextureID);
        m_UnscaledTextureID = 0;
    }
    return Super::MainThreadCleanup();
}

// ---- script-side updates -------------------------------------------------------------------

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        // Both flags are set before the upload, which drops the pixels of an unreadable texture.
        // Those may be pixels set at run time that no file holds, so the second flag keeps
        // UploadToGfxDevice from replacing them with the stored ones.
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    if (!IsCompressedTextureFormat(m_TexData.format) && updateMipmaps)
        UpdateImageData();
    else
        UpdateImageDataDontTouchMipmap();
}

void Texture2D::UpdateImageData()
{
    // The smaller levels are computed from the top one, so they must be rebuilt before the upload
    // sends the chain.
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    UploadTexture(false);
}

void Texture2D::RebuildMipMap()
{
    if (m_TexData.data == nullptr || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TexData.format))
    {
        ErrorString("Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    // Each image has its own chain, so all are rebuilt and not just the first.
    for (int image = 0; image < m_ImageCount; ++image)
        CreateMipMap(GetRawImageData(image), m_TexData.width, m_TexData.height, 1, m_TexData.format);
}

void Texture2D::Compress(bool highQuality)
{
    if (!m_IsReadable)
    {
        ErrorString(Format("Texture '%s' is not readable, Compress will not work. You can make the texture readable in the Texture Import Settings.", GetName()));
        return;
    }
    if (!GetGraphicsCaps().hasS3TCCompression || IsCompressedTextureFormat(m_TexData.format) || m_TexData.data == nullptr || m_ImageCount < 1)
        return;

    const int width = m_TexData.width;
    const int height = m_TexData.height;
    const bool hadMips = m_MipMap;
    // The size, mip flag and level count are taken now, because InitTexture below replaces the
    // fields they come from.
    const int levels = hadMips ? CountDataMipmaps() : 1;
    const int rgbaBytes = hadMips ? CalculateImageMipMapSize(width, height, kTexFormatRGBA32) : CalculateImageSize(width, height, kTexFormatRGBA32);
    uint8_t* rgba = (uint8_t*)KORVA_MALLOC_NULL(kMemTempAlloc, (size_t)rgbaBytes + 4);
    if (rgba == nullptr)
        return;
    // All levels are turned into RGBA32 before InitTexture runs, since that call frees the pixels
    // being read here. Only image 0 is taken, and the compressed texture ends up with a single
    // image.
    for (int level = 0; level < levels; ++level)
    {
        const int levelWidth = std::max(1, width >> level);
        const int levelHeight = std::max(1, height >> level);
        ImageReference levelImage(levelWidth, levelHeight, levelWidth * 4, kTexFormatRGBA32, rgba + CalculateMipMapOffset(width, height, kTexFormatRGBA32, level));
        ExtractImageInternal(&levelImage, false, 0);
    }

    const bool alpha = HasAlphaTextureFormat(m_TexData.format);
    // The source format decides, not the pixels: a format with an alpha channel gives DXT5 even if
    // the whole image is opaque.
    const TextureFormat target = alpha ? kTexFormatDXT5 : kTexFormatDXT1;
    if (InitTexture(width, height, target, hadMips ? kMipmapMask : 0, 1, 0))
    {
        for (int level = 0; level < levels; ++level)
        {
            FastCompressImage(std::max(1, width >> level), std::max(1, height >> level), rgba + CalculateMipMapOffset(width, height, kTexFormatRGBA32, level),
                m_TexData.data + CalculateMipMapOffset(width, height, target, level), alpha, highQuality);
        }
    }
    KORVA_FREE(kMemTempAlloc, rgba);
    // If InitTexture failed, the texture still has its old format and pixels, and this uploads
    // those. The levels were compressed one by one above, so no mip rebuild is needed, and
    // RebuildMipMap would refuse a block format anyway.
    UpdateImageDataDontTouchMipmap();
}

IMPLEMENT_CLASS(Texture2D)
IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

IMPLEMENT_REGISTER_CLASS(Texture2D, nullptr, nullptr, nullptr)
