// Texture2D: the texture asset with CPU-side pixels (class ID 28): one or more images of one
// size and format, each optionally followed by its mip chain, with the size the device image
// gets, the stored form, the uploads to the device and back, run-time DXT compression and the
// pixel operations scripts use.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"

class ColorRGBA32;
class ColorRGBAf;

// Scripts, the atlas packer and the picture loaders create textures up to this size on either side.
const int kMaxInitTextureSize = 10000;

class Texture2D : public Texture
{
    REGISTER_DERIVED_CLASS(Texture2D, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    // One image set: the images follow each other at multiples of imageSize.
    struct TextureRepresentation
    {
        uint8_t* data = nullptr;
        int width = 0;
        int height = 0;
        TextureFormat format = kTexFormatARGB32;
        int imageSize = 0;
    };

    enum CreationFlags
    {
        kMipmapMask = 1,
        // Takes the new data without DestroyTexture: no device call is made.
        kThreadedInitialize = 4,
        // Passed on with every upload as upload flag 2.
        kOSDrawingCompatible = 8
    };

    enum UploadFlags
    {
        kUploadTextureDontUseSubImage = 1,
        kUploadTextureOSDrawingCompatible = 2
    };

    Texture2D(MemLabelId label, ObjectCreationMode mode);
    ~Texture2D() override;

    // Object slots.
    bool MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override {}
    void Reset() override;

    // Texture slots.
    TextureDimension GetDimension() const override { return (TextureDimension)m_TextureDimension; }
    bool ExtractImage(ImageReference* image, int imageIndex = 0) const override;
    int GetStorageMemorySize() const override { return m_ImageCount * m_TexData.imageSize; }
    TextureID GetUnscaledTextureID() const override { return m_UnscaledTextureUploaded ? m_UnscaledTextureID : m_TextureID; }
    int GetDataWidth() const override { return m_TexData.width; }
    int GetDataHeight() const override { return m_TexData.height; }
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    // New slots.
    virtual void UploadTexture(bool dontUseSubImage);
    // Width and height 0 to 10000, a valid format; nativeTexture 0 allocates CPU data (0xCD).
    virtual bool InitTexture(int width, int height, TextureFormat format, int flags = kMipmapMask, int imageCount = 1, intptr_t nativeTexture = 0);
    // As InitTexture for one image of CPU data, without the fill: for a decoder that writes
    // every pixel, so that a picture stating a large size costs no pass over that much memory
    // before its data proves too short.
    bool InitTextureForDecoding(int width, int height, TextureFormat format, int flags);
    virtual void UpdateImageData();
    virtual void UpdateImageDataDontTouchMipmap();
    virtual void RebuildMipMap();

    int CountDataMipmaps() const;
    TextureFormat GetTextureFormat() const { return m_TexData.format; }
    int GetImageCount() const { return m_ImageCount; }
    int GetCompleteImageSize() const { return m_TexData.imageSize; }
    uint8_t* GetRawImageData(int imageIndex = 0) { return m_TexData.data != nullptr ? m_TexData.data + (size_t)imageIndex * m_TexData.imageSize : nullptr; }
    const uint8_t* GetRawImageData(int imageIndex = 0) const { return m_TexData.data != nullptr ? m_TexData.data + (size_t)imageIndex * m_TexData.imageSize : nullptr; }
    bool IsPowerOfTwo() const { return m_IsPowerOfTwo; }
    bool IsUploaded() const { return m_TextureUploaded; }
    bool IsUnscaledUploaded() const { return m_UnscaledTextureUploaded; }
    TextureID GetUnscaledTextureIDRaw() const { return m_UnscaledTextureID; }
    int GetInitFlags() const { return m_InitFlags; }

    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool GetReadAllowed() const { return m_ReadAllowed; }
    void SetReadAllowed(bool allowed) { m_ReadAllowed = allowed; }
    bool GetIsUnreloadable() const { return m_IsUnreloadable; }
    void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }

    // Frees the CPU data and deletes both device textures.
    void DestroyTexture();
    void DeleteGfxTexture();
    void UpdatePOTStatus();
    MemLabelId GetTextureDataMemoryLabel() const;
    // byteCount plus one pixel of the format, 32-byte aligned; null when out of memory.
    uint8_t* AllocateTextureData(size_t byteCount, TextureFormat format, bool fill) const;
    void DeallocateTextureData(uint8_t* data) const;

    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void Compress(bool highQuality);

    // Pixel operations (Texture2DPixels.cpp).
    bool CheckHasPixelData() const;
    bool GetImageReferenceInternal(ImageReference* image, int imageIndex, int level) const;
    bool GetWriteImageReference(ImageReference* image, int imageIndex, int level);
    ColorRGBAf GetPixel(int imageIndex, int x, int y) const;
    ColorRGBAf GetPixelBilinear(int imageIndex, float u, float v) const;
    void SetPixel(int imageIndex, int x, int y, const ColorRGBAf& color);
    bool GetPixels(int x, int y, int blockWidth, int blockHeight, int level, ColorRGBAf* colors, int imageIndex = 0) const;
    void SetPixels(int x, int y, int blockWidth, int blockHeight, int pixelCount, const ColorRGBAf* colors, int level, int imageIndex = 0);
    // colorCount is what the destination holds; never more colours are written.
    bool GetPixels32(int level, ColorRGBA32* colors, int colorCount) const;
    void SetPixels32(int level, const ColorRGBA32* colors, int count);
    void ReadPixels(int imageIndex, int left, int bottom, int width, int height, int destX, int destY, bool flipped, bool computeMipMap);
    bool ResizeWithFormat(int width, int height, TextureFormat format, int flags);
    bool EncodeToPNG(dynamic_array<uint8_t>& bytes);
    // The number of colours GetPixels32 writes for a level: the decoded size for compressed data.
    int GetPixels32ColorCount(int level) const;

    // Device size of one side: raised to the format's multiple, then to a power of two unless
    // the device takes other sizes for this kind of texture.
    static int GetDeviceSize(int size, TextureFormat format, bool mipmapped);
    static bool IsNPOTTextureAllowed(bool mipmapped);

    // Cleared by the download code for pictures from sources that did not authorise reading.
    static bool s_ScreenReadAllowed;

protected:
    bool InitTextureData(int width, int height, TextureFormat format, int flags, int imageCount, intptr_t nativeTexture, bool fill);
    // Replaces the data and the fields that describe it (no allocation).
    void InitTextureInternal(int width, int height, TextureFormat format, int imageSize, uint8_t* data, int flags, int imageCount);
    void UpdateDeviceSize();
    bool InitTextureRepresentations(TextureRepresentation& scaled, TextureRepresentation& padded);
    bool InitTextureRepresentation(TextureRepresentation& representation, TextureFormat format, const char* what);
    void ExtractMipLevel(TextureRepresentation& representation, int imageIndex, int level, bool blockCopy, bool scale) const;
    // The level of the data that best fits a destination of that size.
    int ChooseSourceMipLevel(int destinationWidth, int destinationHeight) const;
    bool ExtractImageInternal(ImageReference* destination, bool scale, int imageIndex) const;
    bool ExtractCompressedImageInternal(uint8_t* destination, int destinationWidth, int destinationHeight, int imageIndex) const;
    void UploadRepresentation(const TextureRepresentation& representation, TextureID texture, bool wholeUpload, int mipCount, int skip, int colorSpace);
    void FreeRepresentation(TextureRepresentation& representation);

    // Loading: the byte count arrives before the bytes.
    uint8_t* PrepareImageDataForRead(uint32_t byteCount);
    // After the bytes: the other byte order's swaps, the device size and the checks.
    void FinishImageDataRead(uint32_t byteCount, bool swapEndian);
    // The bytes of the image data as a file of the other byte order holds them.
    void CopySwappedImageData(dynamic_array<uint8_t>& swapped) const;

    TextureRepresentation m_TexData;
    TextureID m_UnscaledTextureID;
    int m_ImageCount;
    int m_TextureDimension;
    int m_GLWidth;
    int m_GLHeight;
    int m_InitFlags;
    bool m_MipMap;
    bool m_IsPowerOfTwo;
    bool m_TextureUploaded;
    bool m_UnscaledTextureUploaded;
    bool m_IsReadable;
    bool m_ReadAllowed;
    bool m_IsUnreloadable;
};

template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    int format = (int)m_TexData.format;
    transfer.Transfer(m_TexData.width, "m_Width");
    transfer.Transfer(m_TexData.height, "m_Height");
    transfer.Transfer(m_TexData.imageSize, "m_CompleteImageSize");
    transfer.Transfer(format, "m_TextureFormat");
    m_TexData.format = (TextureFormat)format;
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed");
    transfer.Align();
    transfer.Transfer(m_ImageCount, "m_ImageCount");
    transfer.Transfer(m_TextureDimension, "m_TextureDimension");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");

    uint32_t byteCount = (uint32_t)((int64_t)m_TexData.imageSize * m_ImageCount);
    if (transfer.IsReading())
    {
        transfer.TransferTypeless(&byteCount, "image data", kMetaHiddenField);
        uint8_t* data = PrepareImageDataForRead(byteCount);
        // Without memory the bytes are skipped and the texture stays empty.
        transfer.TransferTypelessData(byteCount, data);
        FinishImageDataRead(data != nullptr ? byteCount : 0, transfer.ConvertEndianess());
    }
    else if (transfer.IsWriting() && transfer.ConvertEndianess())
    {
        // Stored as a reader of the other byte order takes it, so that it reads back unchanged.
        dynamic_array<uint8_t> swapped(kMemTempAlloc);
        CopySwappedImageData(swapped);
        byteCount = m_TexData.data != nullptr ? byteCount : 0;
        transfer.TransferTypeless(&byteCount, "image data", kMetaHiddenField);
        transfer.TransferTypelessData(byteCount, swapped.data());
    }
    else
    {
        byteCount = m_TexData.data != nullptr ? byteCount : 0;
        transfer.TransferTypeless(&byteCount, "image data", kMetaHiddenField);
        transfer.TransferTypelessData(byteCount, m_TexData.data);
    }
}
