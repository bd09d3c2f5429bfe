// RenderTexture: the engine class with class ID 84, derived from Texture; its declaration,
// stored form and factory, and the device surfaces it draws into: a colour surface (a texture,
// or an anti-aliased renderbuffer resolved into the texture) and a depth surface (sampled under
// its own texture ID when the device allows), made on demand, made active as the device's render
// target, and counted in the device statistics. Also the global switch for render textures.
#pragma once

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Utilities/LinkedList.h"

namespace Tintcraft
{
class TexEnv;
}

class RenderTexture : public Texture
{
    REGISTER_DERIVED_CLASS(RenderTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Flags of SetActive.
    enum
    {
        kActivateKeepViewport = 1,
        kActivateForceResolve = 2,
        kActivateColorNotNeeded = 4,
        kActivateDepthNotNeeded = 8
    };

    RenderTexture(MemLabelId label, ObjectCreationMode mode);
    ~RenderTexture() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    size_t GetRuntimeMemorySize() const override;
    TextureDimension GetDimension() const override { return m_Dimension; }
    bool HasMipMap() const override { return m_MipMap; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    void ApplySettings() override;

    // Settings take effect at the next Create; they are refused while the surfaces exist.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetColorFormat(RenderTextureFormat format);
    void SetDepthFormat(DepthBufferFormat format);
    void SetAntiAliasing(int samples);
    void SetVolumeDepth(int depth);
    void SetDimension(TextureDimension dimension);
    void SetMipMap(bool mipMap);
    void SetGenerateMips(bool generateMips);
    void SetSRGBReadWrite(bool sRGB);
    void SetEnableRandomWrite(bool randomWrite);
    // False unless the device makes mip chains itself (and not for the kinds it gets wrong).
    bool GetSupportedMipMapFlag(bool wanted) const;
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    RenderTextureFormat GetColorFormat() const { return m_ColorFormat; }
    DepthBufferFormat GetDepthFormat() const { return m_DepthFormat; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetEnableRandomWrite() const { return m_EnableRandomWrite; }
    bool GetCreatedFromScript() const { return m_CreatedFromScript; }
    void SetCreatedFromScript(bool fromScript) { m_CreatedFromScript = fromScript; }
    bool GetDepthResolveTarget() const { return m_DepthResolveTarget; }
    void SetDepthResolveTarget(bool resolve) { m_DepthResolveTarget = resolve; }
    // The texture under which the depth surface is sampled; only used when IsDepthTextureUsed.
    TextureID GetDepthTextureID() const { return m_DepthTexID; }
    bool IsDepthTextureUsed() const { return m_DepthTexIDUsed; }

    // Bytes a render texture of this description takes on the device, for one sample.
    static int EstimateRenderTextureSize(int width, int height, int depth, RenderTextureFormat format, DepthBufferFormat depthFormat, TextureDimension dimension, bool mipMap);

    // Makes the device surfaces; false (logged) when the device cannot make them.
    bool Create();
    void Release();
    // Tells the device that the contents need not be kept; only while created.
    void DiscardContents(bool color = true, bool depth = true);
    // Tells the device that the surfaces will be used again with their contents.
    void MarkRestoreExpected();
    bool IsCreated() const { return m_ColorHandle.IsValid() || m_DepthHandle.IsValid(); }

    // The surface drawn into, the texture sampled afterwards (the resolved one when anti-aliased).
    RenderSurfaceHandle GetColorSurfaceHandle() const { return m_ColorHandle; }
    RenderSurfaceHandle GetResolvedColorSurfaceHandle() const { return m_ResolvedColorHandle.IsValid() ? m_ResolvedColorHandle : m_ColorHandle; }
    RenderSurfaceHandle GetDepthSurfaceHandle() const { return m_DepthHandle; }
    // Copies the anti-aliased samples into the sampled texture.
    void ResolveAntiAliasedSurface();
    // Copies a rectangle of the current render target into the texture (made first when needed).
    void GrabPixels(int x, int y, int width, int height);
    // Binds the texture to the name in the global property sheet, with identity placement.
    Tintcraft::TexEnv* SetGlobalProperty(Tintcraft::FastPropertyName name);
    void CorrectVerticalTexelSize(bool positive);

    // Draws into the texture from now on (made first when needed); null is the back buffer. The
    // render texture left behind is resolved when it is anti-aliased. False when the target was
    // already active: the viewport is left alone then.
    static bool SetActive(RenderTexture* texture, int mipLevel = 0, CubemapFace face = kCubeFaceUnknown, unsigned flags = 0);
    // The same with explicit surfaces: up to the device's number of colour targets and a depth.
    static bool SetActive(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, RenderTexture* texture, int mipLevel = 0, CubemapFace face = kCubeFaceUnknown, unsigned flags = 0);
    static RenderTexture* GetActive();
    // sRGB writes while working in linear space, for the texture (or the back buffer) drawn into.
    static void FindAndSetSRGBWrite(RenderTexture* texture);

    // The device can render into textures and the global switch is on.
    static bool IsEnabled();
    // Off makes the back buffer active and destroys every render texture's surfaces.
    static void SetEnabled(bool enabled);

    static int GetCreatedRenderTextureCount();
    static int64_t GetCreatedRenderTextureBytes();
    // Releases the device surfaces of every render texture; they are made again on next use.
    static void ReleaseAll();

private:
    void UpdateTexelSize();
    void DestroySurfaces();
    // The active-texture check of Release and destruction.
    void ReleaseActiveCheck();

    int m_Width = 256;
    int m_Height = 256;
    int m_AntiAliasing = 1;
    int m_VolumeDepth = 1;
    RenderTextureFormat m_ColorFormat = kRTFormatARGB32;
    DepthBufferFormat m_DepthFormat = kDepthFormat24;
    TextureDimension m_Dimension = kTexDim2D;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_EnableRandomWrite = false;
    bool m_CreatedFromScript = false;
    bool m_DepthResolveTarget = false;
    TextureID m_DepthTexID = 0;

    RenderSurfaceHandle m_ColorHandle;
    RenderSurfaceHandle m_ResolvedColorHandle;
    RenderSurfaceHandle m_DepthHandle;
    int m_AccountedBytes = 0;
    ListNode<RenderTexture> m_RenderTexturesNode;
    bool m_DepthTexIDUsed = false;
};

// The texture, created when it has no surfaces yet; null when render textures are off, the
// argument is null or creation fails.
RenderTexture* EnsureRenderTextureIsCreated(RenderTexture* texture);
// Stencil needs the 24-bit depth format (the texture's, or the back buffer's for null).
bool RenderTextureSupportsStencil(RenderTexture* texture);
// DiscardContents of the texture; for null, of the back buffer's surfaces.
void RenderTextureDiscardContents(RenderTexture* texture, bool color, bool depth);

template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
    int depthFormat = (int)m_DepthFormat;
    transfer.Transfer(depthFormat, "m_DepthFormat");
    m_DepthFormat = (DepthBufferFormat)depthFormat;
    int colorFormat = (int)m_ColorFormat;
    transfer.Transfer(colorFormat, "m_ColorFormat");
    m_ColorFormat = (RenderTextureFormat)colorFormat;
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_GenerateMips, "m_GenerateMips");
    transfer.Transfer(m_SRGB, "m_SRGB");
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}
