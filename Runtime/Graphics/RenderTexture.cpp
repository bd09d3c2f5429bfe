// RenderTexture's registration and factory, and its device surfaces.
#include "Runtime/Graphics/RenderTexture.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

PROFILER_INFORMATION(gGrabPixelsProfile, "RenderTexture.GrabPixels", kProfilerRender);

// Render textures can be switched off as a whole; on unless switched off.
bool gIsRenderTexEnabled = true;

namespace
{
// Creation flags the device's surfaces take.
enum
{
    kRTCreateMipmap = 2,
    kRTCreateSRGB = 4,
    kRTCreateAutoGenMips = 0x80
};

// Render textures whose surfaces exist; the one drawn into.
List<RenderTexture> s_CreatedRenderTextures;
RenderTexture* s_ActiveRenderTexture = nullptr;

int RenderTextureBytesPerPixel(RenderTextureFormat format)
{
    switch ((int)format)
    {
        case 0: case 1: case 3: case 13: case 14: return 4;
        case 2: case 12: return 8;
        case 4: case 5: case 6: case 15: return 2;
        case 11: return 16;
        case 16: return 1;
        default: return 4;
    }
}

bool IsPowerOfTwoSide(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

int DepthBytesPerPixel(DepthBufferFormat format)
{
    return format == kDepthFormat16 ? 2 : format == kDepthFormat24 ? 4 : 0;
}
}

RenderTexture::RenderTexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_CreatedNode(this)
{
    m_TextureSettings.m_WrapMode = 1;
}

RenderTexture::~RenderTexture()
{
    Release();
}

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

void RenderTexture::SetAntiAliasing(int samples)
{
    // The value is checked before the state: a bad value is an error even on a described texture.
    if (samples < 1 || samples > 8 || (samples & (samples - 1)) != 0)
    {
        ErrorString("Invalid antiAliasing value (must be 1, 2, 4 or 8)");
        return;
    }
    if (samples == m_AntiAliasing)
        return;
    if (IsCreated())
    {
        ErrorString("Setting anti-aliasing of already created render texture is not supported!");
        return;
    }
    m_AntiAliasing = samples;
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

void RenderTexture::SetMipMap(bool mipMap)
{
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
    const bool hdr = IsGfxDevice() && m_ColorFormat == GetGfxDevice().GetDefaultHDRRTFormat();
    m_SRGB = sRGB && GetActiveColorSpace() == 1 && !hdr;
}

void RenderTexture::UpdateTexelSize()
{
    if (m_Width != 0 && m_Height != 0)
        m_TexelSize = Vector2f(1.0f / (float)m_Width, 1.0f / (float)m_Height);
}

void RenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    if (IsDepthRTFormat(m_ColorFormat))
        m_MipMap = false;
    if (m_Dimension == kTexDimCUBE)
        m_Height = m_Width;
    if ((!IsPowerOfTwoSide(m_Width) || !IsPowerOfTwoSide(m_Height)) && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (IsDepthRTFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = 1;
    UpdateTexelSize();
}

int RenderTexture::EstimateRenderTextureSize(int width, int height, int depth, RenderTextureFormat format, DepthBufferFormat depthFormat, TextureDimension dimension, bool mipMap)
{
    int colorBpp = RenderTextureBytesPerPixel(format);
    if (IsGfxDevice())
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        if ((format == kRTFormatDepth && caps.hasNativeDepthTexture) || (format == kRTFormatShadowMap && caps.hasNativeShadowMap))
            colorBpp = 0;
    }
    int64_t colorBytes = (int64_t)colorBpp * width * height;
    if (dimension == kTexDim3D)
        colorBytes *= depth;
    else if (dimension == kTexDimCUBE)
        colorBytes *= 6;
    if (mipMap && IsGfxDevice() && GetGraphicsCaps().hasAutoMipMapGeneration)
        colorBytes += colorBytes / 3;
    return (int)(colorBytes + (int64_t)width * height * DepthBytesPerPixel(depthFormat));
}

size_t RenderTexture::GetRuntimeMemorySize() const
{
    return (size_t)EstimateRenderTextureSize(m_Width, m_Height, 1, m_ColorFormat, m_DepthFormat, m_Dimension, m_MipMap) * (size_t)std::max(m_AntiAliasing, 1);
}

bool RenderTexture::Create()
{
    if (IsCreated())
        return true;
    if (m_Width <= 0 || m_Height <= 0)
    {
        ErrorString("RenderTexture.Create failed: width & height must be larger than 0");
        return false;
    }
    if (m_Dimension == kTexDimCUBE && (!IsPowerOfTwoSide(m_Width) || m_Width != m_Height))
    {
        ErrorString("RenderTexture.Create failed: cube maps must be power of two and width must match height");
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.IsRenderTargetConfigValid(m_Width, m_Height, m_ColorFormat, m_DepthFormat))
    {
        if (!IsPowerOfTwoSide(m_Width) || !IsPowerOfTwoSide(m_Height))
        {
            ErrorString("RenderTexture.Create failed: requested size is too large.");
            return false;
        }
        if (GetGraphicsCaps().maxRenderTextureSize < 4)
        {
            ErrorString("RenderTexture.Create failed: maxRenderTextureSize is too small");
            return false;
        }
        // Power-of-two sides too large for the device are halved until it accepts them.
        do
        {
            m_Width = m_Width < 8 ? 4 : m_Width / 2;
            m_Height = m_Height < 8 ? 4 : m_Height / 2;
        } while (!device.IsRenderTargetConfigValid(m_Width, m_Height, m_ColorFormat, m_DepthFormat));
    }
    if (m_TextureID == 0)
        m_TextureID = device.CreateTextureID();
    unsigned int flags = 0;
    if (m_MipMap)
        flags |= kRTCreateMipmap | (m_GenerateMips ? kRTCreateAutoGenMips : 0);
    if (m_SRGB)
        flags |= kRTCreateSRGB;

    // Anti-aliased samples go into a renderbuffer; the texture is what they resolve into.
    const bool antiAliased = m_AntiAliasing > 1 && m_Dimension == kTexDim2D;
    m_ColorHandle = device.CreateRenderColorSurface(antiAliased ? 0 : m_TextureID, m_Width, m_Height, antiAliased ? m_AntiAliasing : 1, 1, m_Dimension, m_ColorFormat, flags);
    if (antiAliased && m_ColorHandle.IsValid())
        m_ResolvedColorHandle = device.CreateRenderColorSurface(m_TextureID, m_Width, m_Height, 1, 1, m_Dimension, m_ColorFormat, flags);
    m_DepthHandle = device.CreateRenderDepthSurface(0, m_Width, m_Height, antiAliased ? m_AntiAliasing : 1, m_Dimension, m_DepthFormat, 0);
    if (!m_ColorHandle.IsValid() || (antiAliased && !m_ResolvedColorHandle.IsValid()) || (!m_DepthHandle.IsValid() && m_DepthFormat != kDepthFormatNone))
    {
        ErrorString(Format("RenderTexture.Create failed: the device cannot make a %ix%i render texture of format %i", m_Width, m_Height, (int)m_ColorFormat));
        Release();
        return false;
    }
    m_RegisteredBytes = (int64_t)GetRuntimeMemorySize();
    device.GetFrameStats().ChangeRenderTextureBytes(m_RegisteredBytes);
    s_CreatedRenderTextures.push_back(m_CreatedNode);
    // The new device texture takes the sampler settings (a texture without mips must not be
    // sampled with a mip filter).
    ApplySettings();
    return true;
}

void RenderTexture::Release()
{
    if (!m_ColorHandle.IsValid() && !m_DepthHandle.IsValid() && !m_ResolvedColorHandle.IsValid())
        return;
    if (s_ActiveRenderTexture == this)
    {
        ErrorString("Releasing render texture that is set to be RenderTexture.active!");
        SetActive(nullptr);
    }
    GfxDevice& device = GetGfxDevice();
    // Destroying the surfaces deletes the identifier's GL texture; the next Create makes a new one.
    if (m_ColorHandle.IsValid())
        device.DestroyRenderSurface(m_ColorHandle);
    if (m_ResolvedColorHandle.IsValid())
        device.DestroyRenderSurface(m_ResolvedColorHandle);
    if (m_DepthHandle.IsValid())
        device.DestroyRenderSurface(m_DepthHandle);
    m_ColorHandle.Reset();
    m_ResolvedColorHandle.Reset();
    m_DepthHandle.Reset();
    if (m_RegisteredBytes != 0)
        device.GetFrameStats().ChangeRenderTextureBytes(-m_RegisteredBytes);
    m_RegisteredBytes = 0;
    m_CreatedNode.RemoveFromList();
}

void RenderTexture::DiscardContents(bool color, bool depth)
{
    if (!IsCreated())
        return;
    GfxDevice& device = GetGfxDevice();
    if (color)
    {
        device.DiscardContents(m_ColorHandle);
        if (m_ResolvedColorHandle.IsValid())
            device.DiscardContents(m_ResolvedColorHandle);
    }
    if (depth && m_DepthHandle.IsValid())
        device.DiscardContents(m_DepthHandle);
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    if (m_ResolvedColorHandle.IsValid() && m_ColorHandle.IsValid())
        GetGfxDevice().ResolveColorSurface(m_ColorHandle, m_ResolvedColorHandle);
}

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, CubemapFace face)
{
    GfxDevice& device = GetGfxDevice();
    if (texture != nullptr && !texture->Create())
        return false;
    RenderTexture* previous = s_ActiveRenderTexture;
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
    const RenderSurfaceHandle currentColor = device.GetActiveRenderColorSurface(0);
    const RenderSurfaceHandle currentDepth = device.GetActiveRenderDepthSurface();
    if (previous != nullptr && previous != texture && currentColor.object != color.object)
        previous->ResolveAntiAliasedSurface();
    device.SetRenderTargets(1, &color, depth, mipLevel, face);
    // The same texture surfaces again leave the viewport and state as they were.
    if (texture != nullptr && currentColor.object == color.object && currentDepth.object == depth.object)
        return false;
    s_ActiveRenderTexture = texture;
    device.SetActiveRenderTexture(texture);
    if (texture != nullptr)
        device.SetViewport(0, 0, std::max(texture->m_Width >> mipLevel, 1), std::max(texture->m_Height >> mipLevel, 1));
    return true;
}

bool RenderTexture::IsEnabled()
{
    return GetGraphicsCaps().hasRenderToTexture && gIsRenderTexEnabled;
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!m_ColorHandle.IsValid() && !m_DepthHandle.IsValid() && !Create())
        return;
    const RenderSurfaceHandle target = m_AntiAliasing >= 2 ? m_ResolvedColorHandle : m_ColorHandle;
    if (!target.IsValid())
        return;
    if (x < 0)
    {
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
    PROFILER_AUTO(gGrabPixelsProfile, this);
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(target, m_DepthHandle, x, y, width, height);
    device.GetFrameStats().AddRenderTextureChange();
}

Tintcraft::TexEnv* RenderTexture::SetGlobalProperty(Tintcraft::FastPropertyName name)
{
    if (Tintcraft::g_GlobalProperties == nullptr)
        Tintcraft::InitTintcraft();
    Tintcraft::PropertySheet& globals = *Tintcraft::g_GlobalProperties;
    globals.SetTexture(name, this);
    Tintcraft::TexEnv* texEnv = globals.GetTexEnv(name);
    if (texEnv != nullptr)
        texEnv->ResetTransform();
    return texEnv;
}

void RenderTexture::CorrectVerticalTexelSize(bool positive)
{
    if (GetGfxDevice().UsesOpenGLTextureCoords())
        return;
    const float size = std::fabs(m_TexelSize.y);
    m_TexelSize.y = positive ? size : -size;
}

RenderTexture* RenderTexture::GetActive()
{
    return s_ActiveRenderTexture;
}

int RenderTexture::GetCreatedRenderTextureCount()
{
    return (int)s_CreatedRenderTextures.size();
}

int64_t RenderTexture::GetCreatedRenderTextureBytes()
{
    int64_t bytes = 0;
    for (ListNode<RenderTexture>* node = s_CreatedRenderTextures.begin(); node != s_CreatedRenderTextures.end(); node = node->GetNext())
        bytes += node->GetData()->m_RegisteredBytes;
    return bytes;
}

void RenderTexture::ReleaseAll()
{
    while (!s_CreatedRenderTextures.empty())
        s_CreatedRenderTextures.front()->GetData()->Release();
}

IMPLEMENT_CLASS(RenderTexture)
IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)

IMPLEMENT_REGISTER_CLASS(RenderTexture, nullptr, nullptr, nullptr)
