// ProceduralTexture's registration, stored form and the upload of generated outputs; the
// substance system hands it each result on the main thread.
#include "Runtime/Graphics/ProceduralTexture.h"

#include <algorithm>

#include "External/ProceduralTextureKit/ProceduralTextureKit.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/SubstanceSystem.h"

ProceduralTexture::ProceduralTexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_BakedData(MemLabelId(kMemTextureId))
{
}

ProceduralTexture::~ProceduralTexture()
{
    if (m_OwnerMaterial == nullptr)
        m_OwnerMaterial = ClassTestedCast<ProceduralMaterial>(Object::IDToPointerThreadSafe(m_SubstanceMaterial.GetInstanceID()));
    // No queued result may refer to this texture once it is gone.
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
    {
        UnlockObjectCreation();
        system->NotifyTextureDestruction(this);
        LockObjectCreation();
    }
    // The owner's generations must not reach a texture that is gone.
    if (m_OwnerMaterial != nullptr)
        m_OwnerMaterial->ForgetTexture(this);
    DeleteDeviceTexture();
}

void ProceduralTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_SubstanceFormat = ProceduralMaterial::GetSubstanceTextureFormat(m_Format);
}

void ProceduralTexture::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    m_SubstanceFormat = ProceduralMaterial::GetSubstanceTextureFormat(m_Format);
}

void ProceduralTexture::SetSubstanceOutputFormat(int format)
{
    m_Format = format == 1 ? 1 : 0;
    m_SubstanceFormat = ProceduralMaterial::GetSubstanceTextureFormat(m_Format);
}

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
    m_DeviceTextureExists = false;
    m_UploadState = kUploadNothing;
}

void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    DeleteDeviceTexture();
}

void ProceduralTexture::UploadSubstanceTexture(SubstanceTexture_& result)
{
    // A result the kit could not hand over leaves the texture showing what it showed.
    if (result.buffer == nullptr || result.level0Width == 0 || result.level0Height == 0)
        return;
    if (result.mipmapCount == 0)
        result.mipmapCount = (uint8_t)CalculateMipMapCount3D(result.level0Width, result.level0Height, 1);
    const int width = result.level0Width, height = result.level0Height, mipCount = result.mipmapCount;
    const bool sameShape = width == m_DataWidth && height == m_DataHeight && mipCount == m_MipCount && m_SubstanceFormat == m_DataFormat;
    if (!sameShape)
        DeleteDeviceTexture();
    if (!IsGfxDevice())
        return;
    const int byteSize = CalculateMipMapOffset(width, height, m_SubstanceFormat, mipCount);
    const int skipLevels = std::min(Texture::GetMasterTextureLimit(), mipCount - 1);
    const int colorSpace = GetSamplingColorSpace();
    GetGfxDevice().UploadTexture2D(m_TextureID, kTexDim2D, static_cast<uint8_t*>(result.buffer), byteSize, width, height, m_SubstanceFormat, mipCount,
        sameShape && m_DeviceTextureExists ? 0 : 1, skipLevels, (TextureUsageMode)m_LightmapFormat, (TextureColorSpace)colorSpace);
    RegisterTextureID(m_TextureID);
    m_DeviceTextureExists = true;
    m_DataWidth = width;
    m_DataHeight = height;
    m_MipCount = mipCount;
    m_DataFormat = m_SubstanceFormat;
    m_TextureSettings.Apply(m_TextureID, kTexDim2D, mipCount != 1, colorSpace);
    m_UploadState = kUploadGenerated;
}

IMPLEMENT_CLASS(ProceduralTexture)
IMPLEMENT_OBJECT_SERIALIZE(ProceduralTexture)

IMPLEMENT_REGISTER_CLASS(ProceduralTexture, nullptr, nullptr, nullptr)
