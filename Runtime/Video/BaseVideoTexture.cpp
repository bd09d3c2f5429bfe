// The video texture: sizing its image and device texture, the uploads, the 4:2:0 conversion
// through the colour tables, and the passes over every video texture.
#include "Runtime/Video/BaseVideoTexture.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// The list holds plain pointers and owns no texture: the constructor adds an entry and the
// destructor takes it out. Erasing moves the later entries down, which keeps creation order but
// shifts their indices.
dynamic_array<BaseVideoTexture*> gVideoList { MemLabelId(kMemTextureId) };

namespace
{
// Video-range BT.601 in units of 1/256: the chroma tables centred on 128 and rounded, the luma
// table centred on 16 and not rounded. The clamp table covers every sum the conversion forms.
struct VideoColorTables
{
    // With the table's shift, 16 gives 0, 235 gives 254, 0 gives -19 and 255 gives 278, so results
    // outside 0 to 255 are normal here and are left to the clamp table.
    int32_t sAdjY[256];
    int32_t sAdjCrr[256];
    int32_t sAdjCrg[256];
    int32_t sAdjCbg[256];
    int32_t sAdjCbb[256];
    // The lowest sum is -19 - 258 = -277 and the highest 278 + 256 = 534, both from blue. With the
    // offset of 384 they become the indices 107 and 918, inside the 1024 entries. Changing a
    // coefficient means checking these limits again.
    uint8_t sClampBuff[1024];
};

constexpr VideoColorTables GenerateLookupTables()
{
    // The braces set every entry to zero first; a function evaluated by the compiler may not leave
    // them uninitialised in older language standards.
    VideoColorTables tables {};
    for (int i = 0; i < 256; ++i)
    {
        tables.sAdjY[i] = (298 * i - 4768) >> 8;
        // The constant is 409 * 128 less 128, half a unit for rounding. Entry 128 is therefore 128
        // >> 8 = 0, so neutral chroma adds no colour. The three tables below are built the same
        // way.
        tables.sAdjCrr[i] = (409 * i - 52224) >> 8;
        tables.sAdjCrg[i] = (208 * i - 26496) >> 8;
        tables.sAdjCbg[i] = (100 * i - 12672) >> 8;
        tables.sAdjCbb[i] = (516 * i - 65920) >> 8;
    }
    // Index 384 stands for the value 0 and index 639 for 255; lower indices give 0 and higher ones
    // 255.
    for (int i = 0; i < 1024; ++i)
        tables.sClampBuff[i] = (uint8_t)(i < 384 ? 0 : (i < 640 ? i - 384 : 255));
    return tables;
}

// Built once, by the compiler, for the whole process.
constexpr VideoColorTables kVideoColorTables = GenerateLookupTables();
// Must stay equal to the 384 used when the clamp table is filled, or all colours shift.
const int kClampOffset = 384;

// Without free sizes the result is the smallest power of two not below the size: 640 gives 1024,
// and 512 stays 512.
int VideoTextureSize(int size, bool npot)
{
    if (npot)
        return size;
    int power = 1;
    while (power < size)
        power <<= 1;
    return power;
}

// Four pixels of one 2 × 2 block (or two of a last odd column) from their luma samples and the
// block's chroma terms; only the colour bytes are written, so alpha stays as it was.
inline void WriteVideoPixel(uint8_t* pixel, int32_t luma, int32_t red, int32_t green, int32_t blue)
{
    // Pointing at the entry for 0 lets the negative sums index backwards into the table without a
    // branch.
    const uint8_t* clamp = kVideoColorTables.sClampBuff + kClampOffset;
    const int32_t y = kVideoColorTables.sAdjY[luma];
    pixel[1] = clamp[y + red];
    // Both green tables hold amounts to take away, so their sum is subtracted where red and blue
    // are added.
    pixel[2] = clamp[y - green];
    pixel[3] = clamp[y + blue];
}
}

BaseVideoTexture::BaseVideoTexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_ImageBuffer(nullptr)
    , m_VideoWidth(16)
    , m_VideoHeight(16)
    , m_TextureWidth(16)
    , m_TextureHeight(16)
    , m_PaddedWidth(0)
    , m_PaddedHeight(0)
    , m_VideoPlaying(false)
    , m_UploadedThisFrame(false)
    , m_Readable(true)
    , m_ImageAllocation(nullptr)
{
    // From here on the passes reach this texture and call its virtual methods, so they must not
    // run while a derived constructor is still at work.
    gVideoList.push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    // The image goes first, then the list entry, then the device texture. After the entry is gone,
    // no pass can reach the object.
    ReleaseVideoMemory();
    for (size_t i = 0; i < gVideoList.size(); ++i)
    {
        if (gVideoList[i] == this)
        {
            gVideoList.erase(gVideoList.begin() + i);
            break;
        }
    }
    // The list is a global, so its storage is given back with the last texture instead of staying
    // until the process ends.
    if (gVideoList.empty())
        gVideoList.clear_dealloc();
    if (IsGfxDevice() && m_TextureID != 0)
        GetGfxDevice().DeleteTexture(m_TextureID);
}

size_t BaseVideoTexture::GetRuntimeMemorySize() const
{
    // Counts the device texture at 4 bytes a pixel, not the image kept beside it. A 1024 x 512
    // texture gives 2097152.
    return (size_t)m_TextureWidth * (size_t)m_TextureHeight * 4;
}

TextureColorSpace BaseVideoTexture::GetUploadColorSpace() const
{
    return GetActiveColorSpace() == kLinearColorSpace ? (TextureColorSpace)m_ColorSpace : kTexColorSpaceLinear;
}

bool BaseVideoTexture::ExtractImage(ImageReference* image, int) const
{
    if (m_ImageBuffer == nullptr || image == nullptr)
        return false;
    // The row length in bytes comes from the padded width, because rows of the image may hold one
    // pixel more than the picture. The padding itself is not copied.
    ImageReference source(m_VideoWidth, m_VideoHeight, m_PaddedWidth * 4, kTexFormatARGB32, m_ImageBuffer);
    image->BlitImage(source);
    return true;
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    // m_ImageBuffer points one row into this block, so the block's own address must be freed.
    // Clearing both pointers afterwards makes a repeated call harmless.
    if (m_ImageAllocation != nullptr)
        KORVA_FREE(GetMemoryLabel(), m_ImageAllocation);
    m_ImageAllocation = nullptr;
    m_ImageBuffer = nullptr;
}

void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    // Dropping the old image before anything else means that the error returns below leave no
    // image behind, and YuvToRgb then does nothing.
    ReleaseVideoMemory();
    if (width <= 0 || height <= 0)
    {
        // A movie without pictures: a black texel, no image.
        m_VideoWidth = m_VideoHeight = 0;
        m_TextureWidth = m_TextureHeight = 1;
        m_PaddedWidth = m_PaddedHeight = 0;
        CreateGfxTextureAndUploadData(false);
        return;
    }
    const bool npot = Texture2D::IsNPOTTextureAllowed(false);
    m_VideoWidth = width;
    m_VideoHeight = height;
    m_TextureWidth = VideoTextureSize(width, npot);
    m_TextureHeight = VideoTextureSize(height, npot);
    // One spare column and row are kept where the texture has room for them. A 640-pixel width in
    // a 1024 texture is padded to 641; a 512-pixel width in a 512 texture stays 512.
    m_PaddedWidth = std::min(width + 1, m_TextureWidth);
    m_PaddedHeight = std::min(height + 1, m_TextureHeight);
    if (m_Readable)
    {
        // The extra row is the spare one in front of the image. Counting in 64 bits lets the limit
        // below be tested without the product wrapping.
        const int64_t pixels = (int64_t)(m_PaddedHeight + 1) * m_PaddedWidth;
        if (width > kMaxVideoSize || height > kMaxVideoSize)
        {
            ErrorStringObject(Format("A video picture of %d x %d is larger than %d pixels a side.", width, height, (int)kMaxVideoSize), this);
            return;
        }
        if (pixels * 4 > INT32_MAX)
        {
            ErrorStringObject("integer overflow in multiplication", this);
            return;
        }
        m_ImageAllocation = KORVA_MALLOC_ALIGNED(GetMemoryLabel(), (size_t)pixels * 4, 16);
        // Skipping one padded row makes row -1 of the image valid memory, which YuvToRgb writes to
        // for pictures of odd height.
        m_ImageBuffer = static_cast<uint32_t*>(m_ImageAllocation) + m_PaddedWidth;
        // 255 in every pixel: the bytes 255, 0, 0, 0, opaque black.
        std::fill(m_ImageBuffer, m_ImageBuffer + (size_t)m_PaddedWidth * m_PaddedHeight, 255u);
    }
    CreateGfxTextureAndUploadData(false);
}

void BaseVideoTexture::CreateGfxTextureAndUploadData(bool uploadImage)
{
    if (!IsGfxDevice())
        return;
    if (m_Readable)
    {
        // The image can be uploaded as it stands only if it has the texture's exact size, since
        // UploadGfxTextureBuffer sends texture width times height pixels.
        if (m_ImageBuffer != nullptr && m_TextureWidth == m_PaddedWidth && m_TextureHeight == m_PaddedHeight)
            UploadGfxTextureBuffer(m_ImageBuffer);
        else
        {
            // A texture larger than the picture starts black; the filler lives on the stack when small.
            const size_t pixels = (size_t)m_TextureWidth * (size_t)m_TextureHeight;
            // The three extra bytes leave room to move the start up to a multiple of 4. The stack
            // buffer therefore serves up to 499 pixels: 499 * 4 + 3 = 1999.
            const size_t bytes = pixels * 4 + 3;
            uint8_t stackFiller[1999];
            void* heapFiller = bytes > sizeof(stackFiller) ? KORVA_MALLOC(kMemTempAlloc, bytes) : nullptr;
            uint8_t* raw = heapFiller != nullptr ? static_cast<uint8_t*>(heapFiller) : stackFiller;
            // Rounds the address up to a multiple of 4: one that ends in binary 01 moves by 3, and
            // an aligned one by (4 - 0) & 3 = 0.
            uint32_t* filler = reinterpret_cast<uint32_t*>(raw + ((4 - ((uintptr_t)raw & 3)) & 3));
            std::fill(filler, filler + pixels, 255u);
            UploadGfxTextureBuffer(filler);
            if (heapFiller != nullptr)
                KORVA_FREE(kMemTempAlloc, heapFiller);
            if (uploadImage)
                UploadTextureData();
        }
        m_UploadedThisFrame = true;
    }
    GetGfxDevice().SetTextureParams(m_TextureID, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, GetUploadColorSpace());
    // The share of the texture that the picture covers: 640 x 480 in 1024 x 512 gives 0.625 and
    // 0.9375. A movie without pictures uses 1, which also avoids scaling by zero.
    if (m_VideoWidth > 0 && m_VideoHeight > 0)
        m_UVScale = Vector2f((float)m_VideoWidth / (float)m_TextureWidth, (float)m_VideoHeight / (float)m_TextureHeight);
    else
        m_UVScale = Vector2f(1.0f, 1.0f);
    NotifyUVScaleChanged();
}

void BaseVideoTexture::UploadGfxTextureBuffer(const uint32_t* pixels)
{
    if (!IsGfxDevice())
        return;
    GetGfxDevice().UploadTexture2D(m_TextureID, kTexDim2D, reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(pixels)), m_TextureWidth * m_TextureHeight * 4, m_TextureWidth, m_TextureHeight, kTexFormatARGB32,
        1, 1, 0, kTexUsageNone, GetUploadColorSpace());
    RegisterTextureID(m_TextureID);
}

void BaseVideoTexture::UploadTextureData()
{
    if (m_ImageBuffer == nullptr)
    {
        // Without an image, a texture that is not readable counts as uploaded, and a readable one
        // does not.
        m_UploadedThisFrame = !m_Readable;
        return;
    }
    // The row and column past the picture repeat its edge, so bilinear sampling at the edge of
    // the picture does not blend in the black beyond it.
    if (m_PaddedHeight > m_VideoHeight && m_PaddedHeight >= 2)
        memcpy(m_ImageBuffer + (size_t)m_VideoHeight * m_PaddedWidth, m_ImageBuffer + (size_t)(m_VideoHeight - 1) * m_PaddedWidth, (size_t)m_PaddedWidth * 4);
    // This runs after the row copy and covers the padded row too, so the corner pixel is filled as
    // well. In the other order the corner would keep its old value.
    if (m_PaddedWidth > m_VideoWidth && m_PaddedWidth >= 2)
        for (int row = 0; row < m_PaddedHeight; ++row)
            m_ImageBuffer[(size_t)row * m_PaddedWidth + m_VideoWidth] = m_ImageBuffer[(size_t)row * m_PaddedWidth + m_VideoWidth - 1];
    if (IsGfxDevice())
        GetGfxDevice().UploadTextureSubData2D(m_TextureID, reinterpret_cast<uint8_t*>(m_ImageBuffer), m_PaddedWidth * m_PaddedHeight * 4, 0, 0, 0, m_PaddedWidth, m_PaddedHeight, kTexFormatARGB32, GetUploadColorSpace());
    m_UploadedThisFrame = true;
}

void BaseVideoTexture::YuvToRgb(const YuvFrame& frame)
{
    if (frame.u == nullptr || frame.v == nullptr || frame.y == nullptr || frame.height <= 0 || frame.width <= 0 || m_ImageBuffer == nullptr)
        return;
    // A smaller frame is accepted: it fills the first rows and columns of the image and leaves the
    // rest as it was.
    if (frame.width > m_VideoWidth || frame.height > m_VideoHeight)
    {
        ErrorStringObject(Format("A video frame of %d x %d does not fit the texture's %d x %d picture.", frame.width, frame.height, m_VideoWidth, m_VideoHeight), this);
        return;
    }
    const int32_t* adjCrr = kVideoColorTables.sAdjCrr;
    const int32_t* adjCrg = kVideoColorTables.sAdjCrg;
    const int32_t* adjCbg = kVideoColorTables.sAdjCbg;
    const int32_t* adjCbb = kVideoColorTables.sAdjCbb;
    // The offsets are computed in a signed, pointer-wide type, because a negative stride has to
    // step backwards through the plane.
    const uint8_t* lumaOrigin = frame.y + (ptrdiff_t)frame.offsetY * frame.lumaStride + frame.offsetX;
    // Chroma has half the resolution both ways: a picture at (8, 16) in the luma plane starts at
    // (4, 8) in the chroma planes.
    const ptrdiff_t chromaOffset = (ptrdiff_t)(frame.offsetY / 2) * frame.chromaStride + frame.offsetX / 2;
    const int width = frame.width;
    const int height = frame.height;
    const int pairs = width / 2;
    for (int i = 0; i < height; i += 2)
    {
        const uint8_t* luma0 = lumaOrigin + (ptrdiff_t)i * frame.lumaStride;
        // The last row of an odd picture stands in for the row below it, which goes to the
        // spare row in front of the image.
        const uint8_t* luma1 = i + 1 < height ? luma0 + frame.lumaStride : luma0;
        const ptrdiff_t chromaRow = chromaOffset + (ptrdiff_t)(i / 2) * frame.chromaStride;
        const uint8_t* cb = frame.u + chromaRow;
        const uint8_t* cr = frame.v + chromaRow;
        // Rows are written from the last to the first. At a height of 480 the first pass writes
        // rows 479 and 478. At a height of 5 the last pass has i = 4 and writes row 0 and row -1,
        // the spare row.
        uint8_t* out0 = reinterpret_cast<uint8_t*>(m_ImageBuffer + (ptrdiff_t)(height - 1 - i) * m_PaddedWidth);
        uint8_t* out1 = reinterpret_cast<uint8_t*>(m_ImageBuffer + (ptrdiff_t)(height - 2 - i) * m_PaddedWidth);
        int c = 0;
        // The chroma index moves by chromaStep, so planes with a step of 1 and samples interleaved
        // with a step of 2 use the same loop.
        for (int pair = 0; pair < pairs; ++pair, c += frame.chromaStep)
        {
            // The three chroma terms are looked up once and shared by the block's four pixels; the
            // luma differs for each of them.
            const int32_t red = adjCrr[cr[c]];
            const int32_t green = adjCbg[cb[c]] + adjCrg[cr[c]];
            const int32_t blue = adjCbb[cb[c]];
            const int j = pair * 2;
            WriteVideoPixel(out0 + j * 4, luma0[j], red, green, blue);
            WriteVideoPixel(out0 + j * 4 + 4, luma0[j + 1], red, green, blue);
            WriteVideoPixel(out1 + j * 4, luma1[j], red, green, blue);
            WriteVideoPixel(out1 + j * 4 + 4, luma1[j + 1], red, green, blue);
        }
        // An odd picture's last column is converted alone: nothing is read or written past it.
        if ((width & 1) != 0)
        {
            // The index c already stands at the sample after the last pair. For a width of 5, two
            // pairs have used samples 0 and 1, and this column takes sample 2.
            const int j = width - 1;
            const int32_t red = adjCrr[cr[c]];
            const int32_t green = adjCbg[cb[c]] + adjCrg[cr[c]];
            const int32_t blue = adjCbb[cb[c]];
            WriteVideoPixel(out0 + j * 4, luma0[j], red, green, blue);
            WriteVideoPixel(out1 + j * 4, luma1[j], red, green, blue);
        }
    }
}

// ---- the passes ------------------------------------------------------------------------------

void BaseVideoTexture::UpdateVideoTextures()
{
    // Index by index: an update may not add or remove textures, but the list is read afresh.
    for (size_t i = 0; i < gVideoList.size(); ++i)
    {
        BaseVideoTexture* texture = gVideoList[i];
        // Cleared for paused textures too, so that the flag never carries over from an earlier
        // frame.
        texture->m_UploadedThisFrame = false;
        if (texture->m_VideoPlaying)
            texture->Update();
    }
}

void BaseVideoTexture::PauseVideoTextures()
{
    for (size_t i = 0; i < gVideoList.size(); ++i)
        gVideoList[i]->Pause();
}

void BaseVideoTexture::StopVideoTextures()
{
    for (size_t i = 0; i < gVideoList.size(); ++i)
    {
        BaseVideoTexture* texture = gVideoList[i];
        // Stopping comes first, so a derived class that overrides the two device calls sees a
        // texture that no longer plays. In this class both calls do nothing.
        texture->Stop();
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
}
