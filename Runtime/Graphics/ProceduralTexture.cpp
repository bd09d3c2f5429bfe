// ProceduralTexture's registration, stored form and the upload of generated outputs; the
// substance system hands it each result on the main thread.
#include "Runtime/Graphics/ProceduralTexture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "External/ProceduralTextureKit/ProceduralTextureKit.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Utilities/LogAssert.h"

// Keeps one device texture filled with a placeholder texel, stored baked pixels or a generated
// result, and records in m_UploadState which of them it shows. AwakeFromLoad picks the first
// content; later results arrive through UploadSubstanceTexture, which reuses the device texture
// when size, level count and format are unchanged. A clone starts with its source's texture ID and
// takes over the material's properties at its first result. On destruction the system and the
// materials that may refer to the texture are told before the device texture goes.
ProceduralTexture::ProceduralTexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_BakedData(MemLabelId(kMemTextureId))
{
}

ProceduralTexture::~ProceduralTexture()
{
    // The owner pointer is unset if SetOwner never ran, so the owner is looked up by its stored
    // ID; it may be gone already, which leaves null.
    if (m_OwnerMaterial == nullptr)
        m_OwnerMaterial = ClassTestedCast<ProceduralMaterial>(Object::IDToPointerThreadSafe(m_SubstanceMaterial.GetInstanceID()));
    // No queued result may refer to this texture once it is gone.
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
    {
        // The object creation lock is given up just for this call and taken back before the object
        // lookups below.
        UnlockObjectCreation();
        system->NotifyTextureDestruction(this);
        LockObjectCreation();
    }
    // The owner's generations must not reach a texture that is gone, nor clones that still
    // share it with their source.
    if (m_OwnerMaterial != nullptr)
        m_OwnerMaterial->ForgetTexture(this);
    // The search yields IDs, so each one is looked up again and skipped if no object answers. The
    // owner is left out because it was told above.
    dynamic_array<int, alignof(int)> materials(kMemTempAlloc);
    Object::FindAllDerivedObjects(kProceduralMaterialClassID, &materials, false);
    for (int instanceID : materials)
        if (ProceduralMaterial* material = static_cast<ProceduralMaterial*>(Object::IDToPointerThreadSafe(instanceID)))
            if (material != m_OwnerMaterial && material->IsFlagEnabled(ProceduralMaterial::kFlagCloneAwaitingRebuild))
                material->ForgetTexture(this);
    DeleteDeviceTexture();
}

void ProceduralTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The owning material exists before the texture is used.
    const int materialID = m_SubstanceMaterial.GetInstanceID();
    // Reading the material from disk is left out during a load on the loading thread, for a
    // texture without a material and for a material already in memory.
    if ((mode & kAwakeLoadedOnLoadingThread) == 0 && materialID != 0 && Object::IDToPointer(materialID) == nullptr)
        ReadObjectFromPersistentManager(materialID);
    if (IsBaked())
    {
        // Baked pixels replace nothing or the placeholder, not content of a later state; the
        // comparison relies on the order of the upload states.
        if (m_UploadState <= kUploadPlaceholder)
            UploadBakedTexture();
    }
    else if (m_UploadState == kUploadNothing)
        UploadWaitingTexture();
    // The device format is derived from m_Format again after each load, since loading can change
    // m_Format.
    m_SubstanceFormat = ProceduralMaterial::GetSubstanceTextureFormat(m_Format);
}

// Only the format is derived here; uploads wait for AwakeFromLoad.
void ProceduralTexture::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    m_SubstanceFormat = ProceduralMaterial::GetSubstanceTextureFormat(m_Format);
}

void ProceduralTexture::SetSubstanceOutputFormat(int format)
{
    // Any value but 1 becomes 0. GetPixels32 works only with 1, the raw format.
    m_Format = format == 1 ? 1 : 0;
    m_SubstanceFormat = ProceduralMaterial::GetSubstanceTextureFormat(m_Format);
}

// The first owner stays: a later call with another material has no effect.
void ProceduralTexture::SetOwner(ProceduralMaterial* material)
{
    if (m_OwnerMaterial == nullptr)
        m_OwnerMaterial = material;
}

void ProceduralTexture::DeleteDeviceTexture()
{
    if (!m_DeviceTextureExists)
        return;
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TextureID);
    // The flag and state are reset even without a device, so a later upload creates the texture
    // anew. The texture ID is kept, and properties that refer to it stay valid.
    m_DeviceTextureExists = false;
    m_UploadState = kUploadNothing;
}

void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    DeleteDeviceTexture();
}

void ProceduralTexture::UploadToGfxDevice()
{
    // A width of 0 means there are no baked pixels to bring back, and nothing is uploaded.
    if (m_BakedParameters.width == 0)
        return;
    if (!m_BakedData.empty())
    {
        UploadBakedTexture();
        return;
    }
    // The baked pixels were dropped after their upload; the file still holds them.
    if (GetPersistentManagerPtr() != nullptr && IsPersistent())
        GetPersistentManager().ReloadFromDisk(this);
}

// Sizes of 0 match no result that UploadSubstanceTexture accepts, so the next one deletes the
// device texture and creates it again.
void ProceduralTexture::Invalidate()
{
    SetDataWidth(0);
    m_DataHeight = m_MipCount = 0;
    m_DataFormat = 60;
}

// Shared end of the placeholder and baked uploads. It must follow the upload, as it marks the
// texture as existing; the caller then sets m_UploadState.
void ProceduralTexture::FinishUpload(bool hasMipMap, int colorSpace)
{
    RegisterTextureID(m_TextureID);
    m_DeviceTextureExists = true;
    m_TextureSettings.Apply(m_TextureID, kTexDim2D, hasMipMap, colorSpace);
}

void ProceduralTexture::UploadWaitingTexture()
{
    DeleteDeviceTexture();
    if (!IsGfxDevice())
        return;
    // One opaque blue texel (ARGB) until baked or generated pixels arrive.
    uint8_t texel[4] = { 255, 0, 0, 255 };
    GetGfxDevice().UploadTexture2D(m_TextureID, kTexDim2D, texel, 4, 1, 1, kTexFormatARGB32, 1, 1, 0, (TextureUsageMode)m_LightmapFormat, (TextureColorSpace)0);
    FinishUpload(false, 0);
    m_UploadState = kUploadPlaceholder;
}

void ProceduralTexture::UploadBakedTexture()
{
    DeleteDeviceTexture();
    if (!IsGfxDevice())
        return;
    const TextureParameters& baked = m_BakedParameters;
    // Stored parameters are checked against the stored bytes before the device reads them.
    const bool shapeValid = baked.width > 0 && baked.height > 0 && baked.mipLevels > 0 && baked.mipLevels <= 32
        && CalculateMipMapOffset(baked.width, baked.height, baked.textureFormat, baked.mipLevels) <= (int)m_BakedData.size();
    // The stored bytes must cover all levels: 4 x 4 pixels of 4 bytes with 3 levels need 64 + 16 +
    // 4 = 84 bytes. Sizes and level count are tested first, so the offset is calculated only for
    // positive values. On a mismatch the placeholder is shown.
    if (!shapeValid)
    {
        ErrorStringObject(Format("Baked pixels of procedural texture '%s' do not match their size %d x %d", GetName(), baked.width, baked.height), this);
        UploadWaitingTexture();
        return;
    }
    const int colorSpace = GetSamplingColorSpace();
    GetGfxDevice().UploadTexture2D(m_TextureID, kTexDim2D, m_BakedData.data(), (int)m_BakedData.size(), baked.width, baked.height, baked.textureFormat, baked.mipLevels,
        1, 0, (TextureUsageMode)m_LightmapFormat, (TextureColorSpace)colorSpace);
    FinishUpload(baked.mipLevels != 1, colorSpace);
    m_UploadState = kUploadBaked;
    // The shape is recorded so that a generated result of the same shape can update this device
    // texture in place.
    SetDataWidth(baked.width);
    m_DataHeight = baked.height;
    m_MipCount = baked.mipLevels;
    m_DataFormat = baked.textureFormat;
    // The pixels are dropped only after the device has read them. m_BakedParameters keeps its
    // width, by which UploadToGfxDevice knows that there is something to reload from the file.
    m_BakedData.resize_uninitialized(0);
}

// Copies the settings but neither pixels nor device texture; the clone's own pixels come with its
// first result. Returns null if the object cannot be created.
ProceduralTexture* ProceduralTexture::Clone(ProceduralMaterial* material) const
{
    ProceduralTexture* clone = CreateObjectFromCode<ProceduralTexture>(kAwakeCreatedOrInstantiated, MemLabelId(kMemBaseObjectId));
    if (clone == nullptr)
        return nullptr;
    clone->m_SubstanceMaterial = PPtr<ProceduralMaterial>(material);
    clone->m_OwnerMaterial = material;
    clone->m_SubstanceTextureUID = m_SubstanceTextureUID;
    clone->m_Type = m_Type;
    clone->m_AlphaSource = m_AlphaSource;
    clone->m_Format = m_Format;
    clone->m_SubstanceFormat = m_SubstanceFormat;
    // The source's texture ID is kept because AwakeClone uses it to find the properties that still
    // show the source.
    clone->m_ClonedTextureID = m_TextureID;
    clone->SetName(GetName());
    clone->m_ClonePendingBinding = true;
    clone->SetUsageMode((TextureUsageMode)m_LightmapFormat);
    return clone;
}

// Runs after every generated upload, but the pending flag lets it do its work once. Without an
// owner the flag stays set for a later call.
void ProceduralTexture::AwakeClone()
{
    if (!m_ClonePendingBinding || m_OwnerMaterial == nullptr)
        return;
    m_ClonePendingBinding = false;
    if (!IsGfxDevice())
        return;
    Tintcraft::PropertySheet* properties = m_OwnerMaterial->GetWritableProperties();
    if (properties == nullptr)
        return;
    // Names are collected first because SetTexture writes to the material's properties, which must
    // not change while their map is walked. If two properties show the source, both are bound to
    // the clone; others keep their texture.
    std::vector<Tintcraft::FastPropertyName> rebound;
    for (const auto& entry : properties->GetTexEnvsMap())
        if (entry.second.texEnv != nullptr && entry.second.texEnv->GetTextureID() == m_ClonedTextureID)
            rebound.push_back(entry.first);
    for (const Tintcraft::FastPropertyName& name : rebound)
        m_OwnerMaterial->SetTexture(name, this);
}

// Copies a block of level 0 from the copy in memory, not from the device. It returns false, with
// the destination untouched, unless the texture is raw, its owner readable and pixels are present.
bool ProceduralTexture::GetPixels32(int x, int y, int blockWidth, int blockHeight, ColorRGBA32* destination) const
{
    if (m_OwnerMaterial == nullptr)
        return false;
    if (m_Format != 1)
    {
        WarningStringObject(Format("Substance %s should be set to RAW in order to use GetPixels32 on its texture outputs.", m_OwnerMaterial->GetName()), m_OwnerMaterial);
        return false;
    }
    if (!m_OwnerMaterial->IsFlagEnabled(ProceduralMaterial::kFlagReadable))
    {
        WarningStringObject(Format("The isReadable property of Substance %s should be set to true in order to use GetPixels32 on its texture outputs.", m_OwnerMaterial->GetName()), m_OwnerMaterial);
        return false;
    }
    const TextureParameters& baked = m_BakedParameters;
    if (m_BakedData.empty() || (baked.textureFormat != kTexFormatRGBA32 && baked.textureFormat != kTexFormatARGB32))
        return false;
    // The cast to size_t comes first so that the byte count is not multiplied as int.
    if (destination == nullptr || blockWidth <= 0 || blockHeight <= 0 || baked.width <= 0 || baked.height <= 0
        || (size_t)baked.width * baked.height * 4 > m_BakedData.size())
        return false;
    // The requested block of level 0, clipped to the image: the destination holds the block
    // and nothing past it is written.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // For x = -2 and a width of 4 on an image 8 wide, x0 is 0 and x1 is 2, so two columns are
    // copied. A block wholly outside gives x0 >= x1 or y0 >= y1.
    const int x1 = std::min(x + blockWidth, baked.width), y1 = std::min(y + blockHeight, baked.height);
    if (x0 >= x1 || y0 >= y1)
        return false;
    const int rowBytes = GetRowBytesFromWidthAndFormat(baked.width, baked.textureFormat);
    ImageReference source(x1 - x0, y1 - y0, rowBytes, baked.textureFormat, const_cast<uint8_t*>(m_BakedData.data()) + (size_t)y0 * rowBytes + (size_t)x0 * 4);
    // The clipped part keeps its place in the block: with x = -2, y = -1 and a width of 4 it
    // starts (1 * 4 + 2) * 4 = 24 bytes in. Pixels outside the image keep what the caller had
    // there.
    uint8_t* block = reinterpret_cast<uint8_t*>(destination) + ((size_t)(y0 - y) * blockWidth + (x0 - x)) * 4;
    // Rows are a full block width apart even if fewer pixels are copied. The target is RGBA32
    // whatever the source's order, so callers get one layout.
    ImageReference target(x1 - x0, y1 - y0, blockWidth * 4, kTexFormatRGBA32, block);
    target.BlitImage(source, ImageReference::kBlitCopy);
    return true;
}

void ProceduralTexture::UploadSubstanceTexture(SubstanceTexture_& result)
{
    // A result the kit could not hand over leaves the texture showing what it showed.
    if (result.buffer == nullptr || result.level0Width == 0 || result.level0Height == 0)
        return;
    // A count of 0 stands for the full chain, 9 levels for 256 x 256, and is written back into the
    // result.
    if (result.mipmapCount == 0)
        result.mipmapCount = (uint8_t)CalculateMipMapCount3D(result.level0Width, result.level0Height, 1);
    const int width = result.level0Width, height = result.level0Height, mipCount = result.mipmapCount;
    // m_DataFormat takes part too, so a changed output format also forces a new device texture.
    const bool sameShape = width == m_DataWidth && height == m_DataHeight && mipCount == m_MipCount && m_SubstanceFormat == m_DataFormat;
    if (!sameShape)
        DeleteDeviceTexture();
    if (!IsGfxDevice())
        return;
    const int byteSize = CalculateMipMapOffset(width, height, m_SubstanceFormat, mipCount);
    // At least one level is left to upload: a limit of 3 with 2 levels skips 1.
    const int skipLevels = std::min(Texture::GetMasterTextureLimit(), mipCount - 1);
    const int colorSpace = GetSamplingColorSpace();
    // The device texture is updated in place only if the shape matches and it still exists; it may
    // have been unloaded since the last result.
    GetGfxDevice().UploadTexture2D(m_TextureID, kTexDim2D, static_cast<uint8_t*>(result.buffer), byteSize, width, height, m_SubstanceFormat, mipCount,
        sameShape && m_DeviceTextureExists ? 0 : 1, skipLevels, (TextureUsageMode)m_LightmapFormat, (TextureColorSpace)colorSpace);
    RegisterTextureID(m_TextureID);
    m_DeviceTextureExists = true;
    SetDataWidth(width);
    m_DataHeight = height;
    m_MipCount = mipCount;
    m_DataFormat = m_SubstanceFormat;
    // The readable copy holds level 0 only, and says so: a device reload that uploads it must
    // not read past it.
    if (m_OwnerMaterial != nullptr && m_OwnerMaterial->IsFlagEnabled(ProceduralMaterial::kFlagReadable)
        && (m_SubstanceFormat == kTexFormatRGBA32 || m_SubstanceFormat == kTexFormatARGB32))
    {
        // Level 0 is the start of the buffer, so the first width * height * 4 bytes are enough,
        // 262144 for 256 x 256.
        const size_t levelBytes = (size_t)width * height * 4;
        m_BakedData.resize_initialized(levelBytes, 0);
        memcpy(m_BakedData.data(), result.buffer, levelBytes);
        m_BakedParameters = { width, height, 1, (int32_t)m_SubstanceFormat };
    }
    // The clone takes over the properties only now, when its own texture ID is registered and has
    // pixels; until then the material goes on showing the source.
    AwakeClone();
    m_TextureSettings.Apply(m_TextureID, kTexDim2D, mipCount != 1, colorSpace);
    // With this state a later AwakeFromLoad of a texture without baked pixels does not put the
    // placeholder over the result.
    m_UploadState = kUploadGenerated;
}

IMPLEMENT_CLASS(ProceduralTexture)
IMPLEMENT_OBJECT_SERIALIZE(ProceduralTexture)

IMPLEMENT_REGISTER_CLASS(ProceduralTexture, nullptr, nullptr, nullptr)
