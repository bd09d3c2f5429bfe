// RenderTexture's registration and factory, its device surfaces, the active render target and
// the global switch.
#include "Runtime/Graphics/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResetCallbacks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Creation flags of the device's surfaces.
enum
{
    // Each flag is a single bit, so Create can combine them. Shadow map and depth resolve go to
    // the depth surface, the others to the colour surfaces.
    kSurfaceMipmap = 2,
    kSurfaceSRGB = 4,
    kSurfaceShadowMap = 8,
    kSurfaceRandomWrite = 0x10,
    kSurfaceDepthResolve = 0x20,
    kSurfaceNoTexture = 0x40,
    kSurfaceAutoGenMips = 0x80
};

// Hints of the device's SetRenderTargets.
enum
{
    // SetActive translates the callers' kActivate flags into these one by one, so the two sets
    // need not share their values.
    kDeviceColorNotNeeded = 1,
    kDeviceDepthNotNeeded = 2,
    kDeviceForceResolve = 8
};

// Surface flag of textures made by scripts; the keep-mask leaves the device's own two low bits.
const unsigned int kScriptSurfaceFlag = 2;
const unsigned int kScriptSurfaceKeepMask = 0xFFFFFFFCu;

// The OpenGL device resolves anti-aliased samples only when asked: the samples always get a
// renderbuffer of their own.
const bool kDeviceResolvesMultiSampleAutomatically = false;

// Every render texture that has been awoken, the most recently awoken first.
List<RenderTexture> gRenderTextures;
// This is only half of the answer: IsEnabled also asks whether the device can render to textures
// at all.
bool gIsRenderTexEnabled = true;

ProfilerInformation gSetActiveProfile("RenderTexture.SetActive", kProfilerRender);
ProfilerInformation gGrabPixelsProfile("RenderTexture.GrabPixels", kProfilerRender);

// Bytes per pixel, indexed by the format's enum value, so the order must follow the enum. If the
// format count grows without new entries here, the added formats read as 0 bytes.
const int kRenderTextureFormatBPP[kGraphicsCapsRenderTextureFormatCount] = {
    4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4
};
const int kDepthFormatBPP[3] = { 0, 2, 4 };

// A format outside the table counts as 4 bytes instead of reading past its end; an unknown depth
// format counts as 0.
int ColorBytesPerPixel(RenderTextureFormat format)
{
    return (int)format >= 0 && (int)format < kGraphicsCapsRenderTextureFormatCount ? kRenderTextureFormatBPP[format] : 4;
}

int DepthBytesPerPixel(DepthBufferFormat format)
{
    return (int)format >= 0 && (int)format < 3 ? kDepthFormatBPP[format] : 0;
}

// Clearing the lowest set bit leaves nothing for a power of two: 64 & 63 is 0, while 96 & 95 is
// 64. Zero has to be excluded first, because 0 & -1 is 0 as well.
bool IsPowerOfTwoSide(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Depth formats sampled through the depth surface's own texture on this device.
bool IsNativeDepthFormat(RenderTextureFormat format)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return (format == kRTFormatDepth && caps.hasNativeDepthTexture) || (format == kRTFormatShadowMap && caps.hasNativeShadowMap);
}
}

// The object takes a second texture identifier for its depth and keeps it until the destructor. No
// surface exists yet, and the list node is not linked until AwakeFromLoad.
RenderTexture::RenderTexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_DepthTexID(CreateTextureHandle())
    , m_RenderTexturesNode(this)
{
    m_TextureSettings.m_WrapMode = 1;
}

RenderTexture::~RenderTexture()
{
    // The order matters: the device must first forget this texture as the active one, and the
    // surfaces must go before the depth identifier, since the depth surface may have been made on
    // it. Leaving the list keeps SetEnabled and ReleaseAll from visiting a dead object.
    ReleaseActiveCheck();
    DestroySurfaces();
    m_RenderTexturesNode.RemoveFromList();
    if (m_DepthTexID != 0)
    {
        UnregisterTextureID(m_DepthTexID);
        FreeTextureHandle(m_DepthTexID);
        m_DepthTexID = 0;
    }
}

// The size is fixed while surfaces exist, because they were allocated with it; call Release first
// to change it. The value itself is not checked here: AwakeFromLoad raises it to at least 1 and
// Create refuses anything smaller.
void RenderTexture::SetWidth(int width)
{
    if (IsCreated())
    {
        ErrorString("Resizing of render texture that is loaded not supported!");
        return;
    }
    m_Width = width;
    UpdateTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (IsCreated())
    {
        ErrorString("Resizing of render texture that is loaded not supported!");
        return;
    }
    m_Height = height;
    UpdateTexelSize();
}

void RenderTexture::SetColorFormat(RenderTextureFormat format)
{
    if (IsCreated())
    {
        ErrorString("Changing format of render texture that is loaded not supported!");
        return;
    }
    // The default format is replaced by the device's concrete one as soon as it is set. Without a
    // device there is nothing to ask, and the default value is stored as it is.
    if (format == kRTFormatDefault && IsGfxDevice())
        format = GetGfxDevice().GetDefaultRTFormat();
    m_ColorFormat = format;
    if (IsDepthRTFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDepthFormat(DepthBufferFormat format)
{
    if (IsCreated())
    {
        ErrorString("Setting depth of render texture that is loaded not supported!");
        return;
    }
    m_DepthFormat = format;
}

// Accepts 1, 2, 4 and 8. The bit test rejects the values between them: 3 & 2 is 2 and 6 & 5 is 4.
void RenderTexture::SetAntiAliasing(int samples)
{
    // The value is checked before the state: a bad value is an error even on a described texture.
    if (samples < 1 || samples > 8 || (samples & (samples - 1)) != 0)
    {
        ErrorString("Invalid antiAliasing value (must be 1, 2, 4 or 8)");
        return;
    }
    // Setting the value it already has is accepted even on a created texture, so this comparison
    // has to come before the IsCreated check.
    if (samples == m_AntiAliasing)
        return;
    if (IsCreated())
    {
        ErrorString("Setting anti-aliasing of already created render texture is not supported!");
        return;
    }
    m_AntiAliasing = samples;
}

void RenderTexture::SetVolumeDepth(int depth)
{
    if (depth == m_VolumeDepth)
        return;
    if (IsCreated())
    {
        ErrorString("Setting volume depth of already created render texture is not supported!");
        return;
    }
    m_VolumeDepth = depth;
}

void RenderTexture::SetDimension(TextureDimension dimension)
{
    if (dimension == m_Dimension)
        return;
    if (IsCreated())
    {
        ErrorString("Setting dimension of already created render texture is not supported!");
        return;
    }
    m_Dimension = dimension;
}

// Answers what the device can do for the current dimension, and turns an unsupported wish into
// false without any message.
bool RenderTexture::GetSupportedMipMapFlag(bool wanted) const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasAutoMipMapGeneration)
        return false;
    if (m_Dimension == kTexDimCUBE && caps.noMipMappedCubeRenderTextures)
        return false;
    if (m_Dimension == kTexDim3D && caps.noMipMapped3DRenderTextures)
        return false;
    return wanted;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    // The wish is filtered before it is compared. On a device without automatic mip maps, true
    // becomes false here, and a texture without mip maps returns at the next test without an
    // error, even when it is created.
    mipMap = GetSupportedMipMapFlag(mipMap);
    if (mipMap == m_MipMap)
        return;
    if (IsCreated())
    {
        ErrorString("Setting mipmap mode of render texture that is loaded not supported!");
        return;
    }
    m_MipMap = mipMap;
}

void RenderTexture::SetGenerateMips(bool generateMips)
{
    if (generateMips == m_GenerateMips)
        return;
    if (IsCreated())
    {
        ErrorString("Can't change mipmap generation of already created RenderTexture");
        return;
    }
    // Reaching this branch means the flag is currently true, so forcing the argument back to true
    // leaves the member as it was; only the warning remains.
    if (!generateMips && m_MipMap && m_DepthFormat != kDepthFormatNone)
    {
        WarningStringObject("Mipmapped RenderTextures with manual mip generation can't have depth buffer", this);
        generateMips = true;
    }
    m_GenerateMips = generateMips;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    if (IsCreated())
    {
        ErrorString("Changing srgb mode of render texture that is loaded not supported!");
        return;
    }
    // The default HDR format never gets sRGB conversion. The test looks at the colour format held
    // at this moment, so the format has to be set before this call.
    const bool hdr = IsGfxDevice() && m_ColorFormat == GetGfxDevice().GetDefaultHDRRTFormat();
    m_SRGB = sRGB && GetActiveColorSpace() == kLinearColorSpace && !hdr;
}

void RenderTexture::SetEnableRandomWrite(bool randomWrite)
{
    if (randomWrite == m_EnableRandomWrite)
        return;
    if (IsCreated())
    {
        ErrorString("Can't change random write mode of already created render texture!");
        return;
    }
    m_EnableRandomWrite = randomWrite;
}

// A texture of 256 by 128 gets a texel size of 1/256 by 1/128. With a side of 0 the previous texel
// size stays, which avoids a division by zero.
void RenderTexture::UpdateTexelSize()
{
    m_UVScale = Vector2f(1.0f, 1.0f);
    NotifyUVScaleChanged();
    if (m_Width != 0 && m_Height != 0)
        m_TexelSize = Vector2f(1.0f / (float)m_Width, 1.0f / (float)m_Height);
}

void RenderTexture::CorrectVerticalTexelSize(bool positive)
{
    if (!IsGfxDevice() || GetGfxDevice().UsesOpenGLTextureCoords())
        return;
    // Taking the absolute value first makes repeated calls harmless: a height of 128 gives 1/128
    // or -1/128 however often the sign is set.
    m_TexelSize.y = positive ? std::abs(m_TexelSize.y) : -std::abs(m_TexelSize.y);
}

// Loaded values bypass the setters, so they are brought into range here before anything uses them.
// The texel size comes last because it depends on the corrected width and height.
void RenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    if (IsDepthRTFormat(m_ColorFormat))
        m_MipMap = false;
    // A cube's faces are square and the width decides: 64 by 32 becomes 64 by 64.
    if (m_Dimension == kTexDimCUBE)
        m_Height = m_Width;
    // Wrap mode 0 is kept only when both sides are powers of two; a texture of 100 by 64 is
    // switched to 1.
    if ((!IsPowerOfTwoSide(m_Width) || !IsPowerOfTwoSide(m_Height)) && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (IsDepthRTFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = 1;
    // An object can be awoken more than once. Unlinking first keeps its node in the list a single
    // time and moves it to the front.
    m_RenderTexturesNode.RemoveFromList();
    gRenderTextures.push_front(m_RenderTexturesNode);
    UpdateTexelSize();
}

void RenderTexture::ApplySettings()
{
    if (IsDepthRTFormat(m_ColorFormat) || m_DepthTexIDUsed)
        m_TextureSettings.m_Aniso = 0;
    if (IsGfxDevice())
    {
        // Outside the linear colour space the stored value is ignored and the linear setting is
        // passed, whatever the texture holds.
        const int colorSpace = GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : kTexColorSpaceLinear;
        m_TextureSettings.Apply(m_TextureID, GetDimension(), HasMipMap(), colorSpace);
        // The depth texture has an identifier of its own, so it does not pick up the settings
        // applied to the colour texture.
        if (m_DepthTexIDUsed)
            m_TextureSettings.Apply(m_DepthTexID, GetDimension(), HasMipMap(), colorSpace);
    }
    NotifyMipBiasChanged();
}

// For 64 by 64 with 4 bytes of colour and 4 of depth, colour takes 16384 bytes, mip maps add 16384
// / 3 = 5461 and depth adds 16384, which gives 38229.
int RenderTexture::EstimateRenderTextureSize(int width, int height, int depth, RenderTextureFormat format, DepthBufferFormat depthFormat, TextureDimension dimension, bool mipMap)
{
    // These formats keep their pixels in the depth surface alone, so they are counted once,
    // through the depth format.
    const int colorBpp = IsNativeDepthFormat(format) ? 0 : ColorBytesPerPixel(format);
    int64_t colorBytes = (int64_t)colorBpp * width * height;
    if (dimension == kTexDim3D)
        colorBytes *= depth;
    else if (dimension == kTexDimCUBE)
        colorBytes *= 6;
    // Each mip level has a quarter of the pixels of the one above it, and 1/4 + 1/16 + ...
    // approaches 1/3.
    if (mipMap && GetGraphicsCaps().hasAutoMipMapGeneration)
        colorBytes += colorBytes / 3;
    return (int)(colorBytes + (int64_t)width * height * DepthBytesPerPixel(depthFormat));
}

size_t RenderTexture::GetRuntimeMemorySize() const
{
    // Every sample stores its own colour and depth, so 4 samples count as four times the estimate.
    return (size_t)EstimateRenderTextureSize(m_Width, m_Height, m_VolumeDepth, m_ColorFormat, m_DepthFormat, m_Dimension, m_MipMap) * (size_t)std::max(m_AntiAliasing, 1);
}

// Checks the description against the device, decides which surface gets the texture identifier
// that materials sample, and then makes the surfaces. The old surfaces are destroyed before the
// checks, so a failed call on a created texture leaves it without any.
bool RenderTexture::Create()
{
    if (!IsEnabled())
        return false;
    DestroySurfaces();
    if (m_Width < 1 || m_Height < 1)
    {
        ErrorString("RenderTexture.Create failed: width & height must be larger than 0");
        return false;
    }
    // AwakeFromLoad squares a cube only once, and the setters can change the sides afterwards, so
    // the rule is tested again: 48 by 48 fails, 64 by 64 passes.
    if (m_Dimension == kTexDimCUBE && (!IsPowerOfTwoSide(m_Width) || !IsPowerOfTwoSide(m_Height) || m_Width != m_Height))
    {
        ErrorString("RenderTexture.Create failed: cube maps must be power of two and width must match height");
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!device.IsRenderTargetConfigValid(m_Width, m_Height, m_ColorFormat, m_DepthFormat))
    {
        if (!IsPowerOfTwoSide(m_Width) || !IsPowerOfTwoSide(m_Height))
        {
            ErrorString("RenderTexture.Create failed: requested size is too large.");
            return false;
        }
        // The halving below stops at 4, so a device limit under 4 could never be met and the loop
        // would not end.
        if (caps.maxRenderTextureSize < 4)
        {
            ErrorString("RenderTexture.Create failed: maxRenderTextureSize is too small");
            return false;
        }
        // Power-of-two sides too large for the device are halved until it accepts them.
        do
        {
            // Both sides shrink together until one reaches the floor of 4. With a limit of 2048,
            // 8192 by 8 becomes 4096 by 4 and then 2048 by 4. The members themselves change, so
            // the texture reports the reduced size from then on.
            m_Width = m_Width < 8 ? 4 : m_Width / 2;
            m_Height = m_Height < 8 ? 4 : m_Height / 2;
        } while (!device.IsRenderTargetConfigValid(m_Width, m_Height, m_ColorFormat, m_DepthFormat));
    }
    // The range is tested first because the format is then used as an index into the capability
    // table.
    if ((int)m_ColorFormat < 0 || (int)m_ColorFormat >= kGraphicsCapsRenderTextureFormatCount || !caps.supportsRenderTextureFormat[m_ColorFormat])
    {
        ErrorString("RenderTexture.Create failed: format unsupported.");
        return false;
    }
    const bool powerOfTwo = IsPowerOfTwoSide(m_Width) && IsPowerOfTwoSide(m_Height);
    if (!powerOfTwo && caps.npotRT == 0)
    {
        ErrorString("RenderTexture.Create failed: non-power-of-two sizes not supported.");
        return false;
    }
    if (m_Dimension == kTexDimCUBE && (!caps.hasRenderToCubemap || IsDepthRTFormat(m_ColorFormat)))
    {
        ErrorString("RenderTexture.Create failed: cubemap not supported.");
        return false;
    }
    if (m_Dimension == kTexDim3D && (!caps.has3DTexture || !caps.hasRenderTo3DTexture))
    {
        ErrorString("RenderTexture.Create failed: volume texture not supported.");
        return false;
    }

    // The result goes into a local, so the wish in m_MipMap survives a Create that could not
    // honour it.
    bool mipMap = m_MipMap && caps.hasAutoMipMapGeneration && powerOfTwo;
    if ((m_Dimension == kTexDimCUBE && caps.noMipMappedCubeRenderTextures) || (m_Dimension == kTexDim3D && caps.noMipMapped3DRenderTextures))
        mipMap = false;
    int samples = std::clamp(m_AntiAliasing, 1, 8);
    // Only 2D textures are made with several samples; a cube or volume falls back to one without
    // an error.
    if (!caps.hasMultiSample || m_Dimension != kTexDim2D)
        samples = 1;

    TextureID colorTexture = 0;
    TextureID resolvedTexture = 0;
    TextureID depthTexture = 0;
    m_DepthTexIDUsed = false;
    // A native depth format is sampled through its depth surface, so that surface gets the main
    // identifier and the colour surface gets none.
    if (IsNativeDepthFormat(m_ColorFormat))
        depthTexture = m_TextureID;
    else
    {
        // With several samples, drawing goes to a colour surface without a texture, and the main
        // identifier belongs to the resolved surface that the samples are later copied into. With
        // one sample, the drawn surface is the sampled one.
        const bool separateResolve = samples >= 2 && !kDeviceResolvesMultiSampleAutomatically;
        if (separateResolve)
            resolvedTexture = m_TextureID;
        else
            colorTexture = m_TextureID;
        // Depth gets a sampled texture of its own only in this case. Otherwise depthTexture stays
        // 0 and m_DepthTexIDUsed stays false, so ApplySettings leaves that identifier alone.
        if (m_Dimension == kTexDim2D && m_DepthFormat != kDepthFormatNone && samples == 1 && caps.hasStencilInDepthTexture && !caps.buggyPackedDepthStencil)
        {
            depthTexture = m_DepthTexID;
            m_DepthTexIDUsed = true;
        }
    }

    unsigned int colorFlags = 0;
    if (mipMap && samples == 1)
        colorFlags |= kSurfaceMipmap;
    if (m_GenerateMips)
        colorFlags |= kSurfaceAutoGenMips;
    if (m_SRGB)
        colorFlags |= kSurfaceSRGB;
    if (m_EnableRandomWrite)
        colorFlags |= kSurfaceRandomWrite;
    // This applies to single-sample native depth formats. A multi-sampled colour surface has no
    // texture either, but its flags are shared with the resolved surface, which does have one, so
    // the flag must stay off there.
    if (colorTexture == 0 && samples == 1)
        colorFlags |= kSurfaceNoTexture;

    m_ColorHandle = device.CreateRenderColorSurface(colorTexture, m_Width, m_Height, samples, m_VolumeDepth, m_Dimension, m_ColorFormat, colorFlags);
    if (resolvedTexture != 0)
        m_ResolvedColorHandle = device.CreateRenderColorSurface(resolvedTexture, m_Width, m_Height, 1, m_VolumeDepth, m_Dimension, m_ColorFormat, colorFlags);
    unsigned int depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowMap)
        depthFlags |= kSurfaceShadowMap;
    if (m_DepthResolveTarget)
        depthFlags |= kSurfaceDepthResolve;
    m_DepthHandle = device.CreateRenderDepthSurface(depthTexture, m_Width, m_Height, samples, m_Dimension, m_DepthFormat, depthFlags);

    // A colour surface the device could not make, or the resolved texture of one, leaves nothing
    // to draw into: all of it goes.
    if (!m_ColorHandle.IsValid() || (resolvedTexture != 0 && !m_ResolvedColorHandle.IsValid()) || (!m_DepthHandle.IsValid() && m_DepthFormat != kDepthFormatNone))
    {
        ErrorString("RenderTexture.Create failed");
        // Some of the surfaces may exist at this point, and this call removes those. No bytes have
        // been accounted yet, so the frame statistics stay untouched.
        DestroySurfaces();
        m_DepthTexIDUsed = false;
        return false;
    }

    // The amount is remembered so that DestroySurfaces takes back exactly what was added here,
    // even if the estimate would come out differently by then.
    m_AccountedBytes = (int)GetRuntimeMemorySize();
    device.GetFrameStats().ChangeRenderTextureBytes(m_AccountedBytes);
    if (m_CreatedFromScript)
    {
        device.SetSurfaceFlags(m_ColorHandle, kScriptSurfaceFlag, kScriptSurfaceKeepMask);
        if (m_DepthHandle.IsValid())
            device.SetSurfaceFlags(m_DepthHandle, kScriptSurfaceFlag, kScriptSurfaceKeepMask);
    }
    // This has to precede ApplySettings, which passes the stored colour space on to the device.
    SetStoredColorSpaceNoDirtyNoApply(m_SRGB ? kTexColorSpaceSRGB : kTexColorSpaceLinear);
    ApplySettings();
    // The sides may have been halved above, which makes the earlier texel size wrong.
    UpdateTexelSize();
    return true;
}

void RenderTexture::DestroySurfaces()
{
    // Returning before the device is fetched lets a texture without surfaces be destroyed when no
    // device exists. The resolved handle is tested separately because a failed Create can leave
    // that surface alone.
    if (!IsCreated() && !m_ResolvedColorHandle.IsValid())
        return;
    GfxDevice& device = GetGfxDevice();
    if (m_AccountedBytes != 0)
        device.GetFrameStats().ChangeRenderTextureBytes(-(int64_t)m_AccountedBytes);
    m_AccountedBytes = 0;
    // Destroying the surfaces deletes the identifiers' GL textures; the next Create makes new ones.
    if (m_ColorHandle.IsValid())
        device.DestroyRenderSurface(m_ColorHandle);
    if (m_ResolvedColorHandle.IsValid())
        device.DestroyRenderSurface(m_ResolvedColorHandle);
    if (m_DepthHandle.IsValid())
        device.DestroyRenderSurface(m_DepthHandle);
    // The handles would otherwise still point at destroyed surfaces. Once they are empty the
    // texture counts as not created, and the setters accept new values again.
    m_ColorHandle.Reset();
    m_ResolvedColorHandle.Reset();
    m_DepthHandle.Reset();
}

// Keeps the device from holding a pointer to a texture that is about to lose its surfaces. It
// reports the mistake and clears the pointer, so callers can go on releasing.
void RenderTexture::ReleaseActiveCheck()
{
    if (!IsGfxDevice() || GetGfxDevice().GetActiveRenderTexture() != this)
        return;
    ErrorString("Releasing render texture that is set to be RenderTexture.active!");
    GetGfxDevice().SetActiveRenderTexture(nullptr);
}

// Only the surfaces go; the object and its description stay, and the next Create or SetActive
// builds them again.
void RenderTexture::Release()
{
    ReleaseActiveCheck();
    DestroySurfaces();
}

void RenderTexture::DiscardContents(bool color, bool depth)
{
    if (!IsCreated())
        return;
    GfxDevice& device = GetGfxDevice();
    if (color)
    {
        // An anti-aliased texture has two colour surfaces, the samples and the resolved copy, and
        // both are given up.
        if (m_ColorHandle.IsValid())
            device.DiscardContents(m_ColorHandle);
        if (m_ResolvedColorHandle.IsValid())
            device.DiscardContents(m_ResolvedColorHandle);
    }
    if (depth && m_DepthHandle.IsValid())
        device.DiscardContents(m_DepthHandle);
}

void RenderTexture::MarkRestoreExpected()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.IgnoreNextUnresolveOnRS(m_ColorHandle);
    device.IgnoreNextUnresolveOnRS(m_DepthHandle);
    device.IgnoreNextUnresolveOnRS(m_ResolvedColorHandle);
}

void RenderTextureDiscardContents(RenderTexture* texture, bool color, bool depth)
{
    // A null texture stands for the back buffer, whose surfaces are fetched from the device.
    if (texture != nullptr)
    {
        texture->DiscardContents(color, depth);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle backColor(device.GetBackBufferColorSurface());
    RenderSurfaceHandle backDepth(device.GetBackBufferDepthSurface());
    if (color && backColor.IsValid())
        device.DiscardContents(backColor);
    if (depth && backDepth.IsValid())
        device.DiscardContents(backDepth);
}

// Both handles are valid only for a texture created with several samples; for any other the call
// does nothing.
void RenderTexture::ResolveAntiAliasedSurface()
{
    if (m_ResolvedColorHandle.IsValid() && m_ColorHandle.IsValid())
        GetGfxDevice().ResolveColorSurface(m_ColorHandle, m_ResolvedColorHandle);
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!IsCreated() && !Create())
        return;
    // For an anti-aliased texture the pixels go straight into the resolved surface, the one that
    // is sampled.
    const RenderSurfaceHandle target = m_AntiAliasing >= 2 ? m_ResolvedColorHandle : m_ColorHandle;
    if (!target.IsValid())
        return;
    if (x < 0)
    {
        // The part left of the edge is cut off: x = -10 with a width of 100 becomes x = 0 with a
        // width of 90. A rectangle wholly outside ends with a width of 0 or less and is dropped
        // below.
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    if (width <= 0 || height <= 0)
        return;
    PROFILER_AUTO(gGrabPixelsProfile, this);
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(target, m_DepthHandle, x, y, width, height);
    device.GetFrameStats().AddRenderTextureChange();
}

// Binds this texture in the global property sheet and returns the binding with its placement
// reset. The result is null when there is no global sheet, so callers have to test it.
Tintcraft::TexEnv* RenderTexture::SetGlobalProperty(Tintcraft::FastPropertyName name)
{
    if (Tintcraft::g_GlobalProperties == nullptr)
        return nullptr;
    Tintcraft::g_GlobalProperties->SetTexture(name, this);
    Tintcraft::TexEnv* binding = Tintcraft::g_GlobalProperties->GetTexEnv(name);
    if (binding != nullptr)
        binding->ResetPlacement();
    return binding;
}

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, CubemapFace face, unsigned flags)
{
    if (IsEnabled() && texture != nullptr && !texture->IsCreated())
        texture->Create();
    // A texture whose surfaces could not be made is treated like null, so drawing goes to the back
    // buffer and not to empty handles.
    if (texture != nullptr && !texture->IsCreated())
        texture = nullptr;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle color;
    RenderSurfaceHandle depth;
    if (texture != nullptr)
    {
        color = texture->m_ColorHandle;
        depth = texture->m_DepthHandle;
    }
    else
    {
        color = RenderSurfaceHandle(device.GetBackBufferColorSurface());
        depth = RenderSurfaceHandle(device.GetBackBufferDepthSurface());
    }
    if (texture == nullptr || !texture->HasMipMap())
        mipLevel = 0;
    return SetActive(1, &color, depth, texture, mipLevel, face, flags);
}

// Returns true when the targets changed and the viewport and projection state were updated, and
// false for bad arguments or when the same texture surfaces were already bound. The caller's
// colour array can be overwritten.
bool RenderTexture::SetActive(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture* texture, int mipLevel, CubemapFace face, unsigned flags)
{
    GfxDevice& device = GetGfxDevice();
    if (count < 1 || colors == nullptr)
    {
        ErrorString(Format("RenderTexture.SetActive: %d colour targets given, at least one is needed", count));
        return false;
    }
    if (!IsEnabled())
    {
        // With render textures switched off, every slot is emptied and the back buffer takes the
        // first, so callers need no path of their own for that state.
        for (int i = 0; i < count; ++i)
            colors[i].Reset();
        colors[0] = RenderSurfaceHandle(device.GetBackBufferColorSurface());
        depth = RenderSurfaceHandle(device.GetBackBufferDepthSurface());
    }

    const RenderSurfaceBase* firstColor = colors[0].object;
    const bool textureSurface = firstColor != nullptr && !firstColor->backBuffer;
    const int width = textureSurface ? firstColor->width : 1;
    const int height = textureSurface ? firstColor->height : 1;
    // A 64 by 64 surface has 7 levels, so the level is held to 0 through 6. The back buffer counts
    // as 1 by 1 here, which forces level 0.
    mipLevel = std::clamp(mipLevel, 0, CalculateMipMapCount3D(width, height, 1) - 1);

    // The current targets are read before SetRenderTargets replaces them; the resolve test and the
    // comparison after the switch both need the old ones.
    const RenderSurfaceHandle currentColor = device.GetActiveRenderColorSurface(0);
    const RenderSurfaceHandle currentDepth = device.GetActiveRenderDepthSurface();
    RenderTexture* previous = device.GetActiveRenderTexture();
    // The samples of the texture being left must be copied now, or whoever samples it next would
    // see its earlier contents. Staying on the same surface skips the copy unless the caller
    // forces it.
    if ((currentColor != colors[0] || (flags & kActivateForceResolve) != 0) && previous != nullptr && previous->m_AntiAliasing >= 2 && previous->m_ResolvedColorHandle.IsValid())
        previous->ResolveAntiAliasedSurface();

    PROFILER_AUTO(gSetActiveProfile, texture);
    unsigned int deviceFlags = 0;
    if (flags & kActivateColorNotNeeded)
        deviceFlags |= kDeviceColorNotNeeded;
    if (flags & kActivateDepthNotNeeded)
        deviceFlags |= kDeviceDepthNotNeeded;
    if (flags & kActivateForceResolve)
        deviceFlags |= kDeviceForceResolve;
    // The device is called even for unchanged surfaces, since the mip level, the face or the hints
    // may still differ.
    device.SetRenderTargets(count, colors, depth, mipLevel, face, deviceFlags);

    // The same texture surfaces again leave the viewport and state as they were.
    if (currentColor == colors[0] && currentDepth == depth && textureSurface)
        return false;

    device.SetActiveRenderTexture(texture);
    if ((flags & kActivateKeepViewport) == 0)
    {
        // The viewport covers the chosen mip level: 64 by 16 at level 5 gives 2 by 1, where 16 >>
        // 5 is 0 and is raised to 1.
        if (textureSurface)
            device.SetViewport(0, 0, std::max(width >> mipLevel, 1), std::max(height >> mipLevel, 1));
        else
        {
            int viewport[4];
            // The back buffer's drawing area is the render manager's window rectangle, not the
            // size of the surface.
            RectfToViewport(GetRenderManager().GetWindowRect(), viewport);
            FlipScreenRectIfNeeded(device, viewport);
            device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        }
    }
    // The projection is flipped only when drawing into a texture on a device that does not use
    // OpenGL's texture coordinates; for the back buffer the flag is cleared again.
    device.SetInvertProjectionMatrix(textureSurface && !device.UsesOpenGLTextureCoords());
    return true;
}

RenderTexture* RenderTexture::GetActive()
{
    return IsGfxDevice() ? GetGfxDevice().GetActiveRenderTexture() : nullptr;
}

void RenderTexture::FindAndSetSRGBWrite(RenderTexture* texture)
{
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    // In the linear colour space the back buffer, given as null, is written with sRGB conversion
    // and a texture follows its own flag. Outside that space the conversion is off for both.
    GetGfxDevice().SetSRGBWrite(linear && (texture == nullptr || texture->m_SRGB));
}

bool RenderTexture::IsEnabled()
{
    return GetGraphicsCaps().hasRenderToTexture && gIsRenderTexEnabled;
}

void RenderTexture::SetEnabled(bool enabled)
{
    if (!enabled && IsGfxDevice())
    {
        // The back buffer is bound first, so that none of the textures released in the loop is
        // still the active one.
        SetActive(nullptr, 0, kCubeFaceUnknown, 0);
        // The loop destroys surfaces, not objects, so the list does not change under the walk. The
        // textures stay linked and can be created again after the switch is turned back on.
        for (ListNode<RenderTexture>* node = gRenderTextures.begin(); node != gRenderTextures.end(); node = node->GetNext())
        {
            node->GetData()->ReleaseActiveCheck();
            node->GetData()->DestroySurfaces();
        }
    }
    gIsRenderTexEnabled = enabled;
}

int RenderTexture::GetCreatedRenderTextureCount()
{
    int count = 0;
    for (ListNode<RenderTexture>* node = gRenderTextures.begin(); node != gRenderTextures.end(); node = node->GetNext())
        count += node->GetData()->IsCreated() ? 1 : 0;
    return count;
}

int64_t RenderTexture::GetCreatedRenderTextureBytes()
{
    int64_t bytes = 0;
    for (ListNode<RenderTexture>* node = gRenderTextures.begin(); node != gRenderTextures.end(); node = node->GetNext())
        if (node->GetData()->IsCreated())
            bytes += (int64_t)node->GetData()->GetRuntimeMemorySize();
    return bytes;
}

// Does the same release as SetEnabled(false) but leaves the switch alone, so textures come back
// the next time they are activated or ensured.
void RenderTexture::ReleaseAll()
{
    if (!IsGfxDevice())
        return;
    SetActive(nullptr, 0, kCubeFaceUnknown, 0);
    for (ListNode<RenderTexture>* node = gRenderTextures.begin(); node != gRenderTextures.end(); node = node->GetNext())
    {
        node->GetData()->ReleaseActiveCheck();
        node->GetData()->DestroySurfaces();
    }
}

namespace
{
// Constructing this static object registers ReleaseAll with the device reset callbacks, so no
// other code in this file has to call it.
RegisterGfxDeviceResetCallback s_RenderTextureReleaseOnResourceReload(kGfxReleaseRenderTextures, &RenderTexture::ReleaseAll);
}

// Null covers three cases: a null argument, render textures switched off, and a failed Create. One
// test of the result is enough for the caller.
RenderTexture* EnsureRenderTextureIsCreated(RenderTexture* texture)
{
    if (!RenderTexture::IsEnabled() || texture == nullptr)
        return nullptr;
    if (!texture->IsCreated() && !texture->Create())
        return nullptr;
    return texture;
}

bool RenderTextureSupportsStencil(RenderTexture* texture)
{
    if (!GetGraphicsCaps().hasStencil)
        return false;
    // A null texture again means the back buffer, whose depth format the device knows. Of the
    // depth formats only kDepthFormat24 counts as having a stencil.
    const DepthBufferFormat format = texture != nullptr ? texture->GetDepthFormat() : GetGfxDevice().GetFramebufferDepthFormat();
    return format == kDepthFormat24;
}

IMPLEMENT_CLASS(RenderTexture)
IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)

IMPLEMENT_REGISTER_CLASS(RenderTexture, nullptr, nullptr, nullptr)
