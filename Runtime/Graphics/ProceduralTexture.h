// ProceduralTexture: the engine class with class ID 186, derived from Texture: one output of a
// procedural material, with the output's identity in its package, how the output is produced,
// and the device texture its generated pixels are uploaded to.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Serialize/SerializeUtility.h"

class ProceduralMaterial;
struct SubstanceTexture_;
class ColorRGBA32;
class ImageReference;

// The shape of baked pixels; 60 names no texture format.
struct TextureParameters
{
    static const char* GetTypeString() { return "TextureParameters"; }

    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = 60;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
};

class ProceduralTexture : public Texture
{
    REGISTER_DERIVED_CLASS(ProceduralTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    // What the device texture holds.
    enum UploadState
    {
        kUploadNothing = 0,
        kUploadPlaceholder = 1,
        kUploadBaked = 3,
        kUploadGenerated = 4
    };

    ProceduralTexture(MemLabelId label, ObjectCreationMode mode);
    ~ProceduralTexture() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    TextureDimension GetDimension() const override { return kTexDim2D; }
    // The worker reads the width (0 asks for a regeneration) while the main thread uploads.
    int GetDataWidth() const override { return std::atomic_ref<int>(const_cast<int&>(m_DataWidth)).load(); }
    int GetDataHeight() const override { return m_DataHeight; }
    bool HasMipMap() const override { return m_MipCount != 1; }
    int CountMipmaps() const override { return m_MipCount; }
    bool ExtractImage(ImageReference*, int = 0) const override { return false; }
    int GetStorageMemorySize() const override { return m_DataWidth * m_DataHeight; }
    void UnloadFromGfxDevice(bool) override;
    // Baked pixels when there are any, else the asset read again from its file.
    void UploadToGfxDevice() override;

    // The next generated upload re-creates the device texture.
    void Invalidate();
    bool IsBaked() const { return m_BakedParameters.width != 0 && !m_BakedData.empty(); }
    // A new texture for the cloned material, showing the placeholder until its first result.
    ProceduralTexture* Clone(ProceduralMaterial* material) const;
    // The clone's material properties that still sample the source now sample this texture.
    void AwakeClone();
    // The readable copy's level 0 as RGBA32: the block at (x, y) of the given size, clipped to
    // the image; false (with a warning where the owner could fix it) when there is none.
    bool GetPixels32(int x, int y, int blockWidth, int blockHeight, ColorRGBA32* destination) const;

    // One generated output, main thread only; the buffer stays the caller's. A mip count of 0
    // is replaced, in the caller's record too, by the full chain count.
    void UploadSubstanceTexture(SubstanceTexture_& result);

    uint32_t GetSubstanceBaseUID() const { return (uint32_t)(m_SubstanceTextureUID >> 32); }
    uint32_t GetSubstanceShuffledUID() const { return (uint32_t)m_SubstanceTextureUID; }
    void SetSubstanceShuffledUID(uint32_t uid) { m_SubstanceTextureUID = (m_SubstanceTextureUID & 0xFFFFFFFF00000000ull) | uid; }
    // Both halves: the output's UID in its package (high) and the shuffled UID (low).
    void SetSubstanceTextureUID(uint64_t uid) { m_SubstanceTextureUID = uid; }
    uint32_t GetPreShuffleUID() const { return m_PreShuffleUID; }
    void SetPreShuffleUID(uint32_t uid) { m_PreShuffleUID = uid; }

    // Sets the owner only while there is none.
    void SetOwner(ProceduralMaterial* material);
    ProceduralMaterial* GetOwner() const { return m_OwnerMaterial; }
    // The owner is being destroyed.
    void ReleaseOwner(const ProceduralMaterial* material)
    {
        if (m_OwnerMaterial == material)
            m_OwnerMaterial = nullptr;
    }
    void SetSubstanceMaterial(const PPtr<ProceduralMaterial>& material) { m_SubstanceMaterial = material; }

    TextureFormat GetSubstanceFormat() const { return m_SubstanceFormat; }
    int GetSubstanceOutputFormat() const { return m_Format; }
    void SetSubstanceOutputFormat(int format);
    int GetUploadState() const { return m_UploadState; }

    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
    dynamic_array<uint8_t>& GetBakedData() { return m_BakedData; }
    void SetBakedParameters(const TextureParameters& parameters) { m_BakedParameters = parameters; }
    int GetSubstanceType() const { return m_Type; }
    void SetSubstanceType(int type) { m_Type = type; }
    int GetAlphaSource() const { return m_AlphaSource; }
    void SetAlphaSource(int type) { m_AlphaSource = type; }
    void SetSubstanceFormat(TextureFormat format) { m_SubstanceFormat = format; }
    bool IsClonePendingBinding() const { return m_ClonePendingBinding; }

private:
    void DeleteDeviceTexture();
    void SetDataWidth(int width) { std::atomic_ref<int>(m_DataWidth).store(width); }
    // The device texture is registered and sampled with the settings.
    void FinishUpload(bool hasMipMap, int colorSpace);
    void UploadWaitingTexture();
    void UploadBakedTexture();

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    uint64_t m_SubstanceTextureUID = 0;
    int32_t m_Type = 0;
    int32_t m_AlphaSource = 0;
    int32_t m_Format = 0;
    dynamic_array<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;

    ProceduralMaterial* m_OwnerMaterial = nullptr;
    uint32_t m_PreShuffleUID = 0;
    int m_UploadState = kUploadNothing;
    bool m_DeviceTextureExists = false;
    TextureFormat m_SubstanceFormat = kTexFormatDXT5;
    int m_DataWidth = 0;
    int m_DataHeight = 0;
    int m_MipCount = 0;
    TextureFormat m_DataFormat = 60;
    // A fresh clone whose material properties still sample the source's device texture.
    bool m_ClonePendingBinding = false;
    TextureID m_ClonedTextureID = 0;
};

template<class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_SubstanceMaterial);
    TRANSFER(m_SubstanceTextureUID);
    transfer.Transfer(m_Type, "Type");
    transfer.Transfer(m_AlphaSource, "AlphaSource");
    transfer.Transfer(m_Format, "Format");
    // Only compressed (0) and raw (1) outputs exist.
    if (m_Format < 0 || m_Format > 1)
        m_Format = 0;
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Align();
    TRANSFER(m_BakedParameters);
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
}
