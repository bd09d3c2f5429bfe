// Texture3D: the engine class with class ID 117, a volume texture of width x height x depth
// texels in one uncompressed format with an optional mip chain, kept on the CPU and uploaded
// whole. Level i holds its slices one after another, after all larger levels.
#pragma once

#include <cstdint>

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"

class ColorRGBAf;

class Texture3D : public Texture
{
    REGISTER_DERIVED_CLASS(Texture3D, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    Texture3D(MemLabelId label, ObjectCreationMode mode);
    ~Texture3D() override;

    bool MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    size_t GetRuntimeMemorySize() const override { return m_DataSize; }

    TextureDimension GetDimension() const override { return kTexDim3D; }
    bool ExtractImage(ImageReference* image, int imageIndex = 0) const override;
    int GetStorageMemorySize() const override { return (int)m_DataSize; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override { UploadTexture(true); }

    // Power-of-two sides up to 1024 and an uncompressed format; the data starts as 0xCD bytes.
    bool InitTexture(int width, int height, int depth, TextureFormat format, bool mipMap);
    bool GetPixels(ColorRGBAf* colors, int level) const;
    void SetPixels(int count, const ColorRGBAf* colors, int level);
    void UpdateImageData(bool rebuildMipMaps);
    void UploadTexture(bool dontUseSubImage);
    void DeleteGfxTexture();
    void RebuildMipMap();
    void DestroyTexture();

    int GetDepth() const { return m_Depth; }
    TextureFormat GetTextureFormat() const { return m_Format; }
    uint32_t GetDataSize() const { return m_DataSize; }
    const uint8_t* GetData() const { return m_Data; }
    uint8_t* GetData() { return m_Data; }
    bool IsUploaded() const { return m_TextureUploaded; }

private:
    uint8_t* AllocateTextureData(size_t byteCount, TextureFormat format, bool fill) const;
    void FreeTextureData();
    // Offset of a level and its 2D view: level width by level height x level depth.
    size_t LevelOffset(int level) const;
    void LevelSize(int level, int& width, int& height, int& depth) const;
    // After reading: the stored fields must describe the stored bytes.
    void FinishDataRead(uint32_t byteCount);

    int m_Width = 0;
    int m_Height = 0;
    int m_Depth = 0;
    TextureFormat m_Format = kTexFormatARGB32;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    bool m_MipMap = false;
    bool m_TextureUploaded = false;
};

template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Depth, "m_Depth");
    unsigned int format = (unsigned int)m_Format;
    transfer.Transfer(format, "m_Format");
    m_Format = (TextureFormat)format;
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Align();
    transfer.Transfer(m_DataSize, "m_DataSize");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    uint32_t byteCount = m_Data != nullptr ? m_DataSize : 0;
    if (transfer.IsReading())
    {
        transfer.TransferTypeless(&byteCount, "image data", kMetaHiddenField);
        FreeTextureData();
        DeleteGfxTexture();
        m_Data = AllocateTextureData(byteCount, IsValidTextureFormat(m_Format) ? m_Format : (TextureFormat)kTexFormatARGB32, false);
        transfer.TransferTypelessData(byteCount, m_Data);
        FinishDataRead(m_Data != nullptr ? byteCount : 0);
    }
    else
    {
        transfer.TransferTypeless(&byteCount, "image data", kMetaHiddenField);
        transfer.TransferTypelessData(byteCount, m_Data);
    }
}
