// RenderTexture: the engine class with class ID 84, derived from Texture; its declaration,
// stored form and factory, and the device surfaces it draws into: a colour surface (a texture,
// or an anti-aliased renderbuffer resolved into the texture) and a depth surface, made on
// demand, made active as the device's render target, and counted in the device statistics.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Utilities/LinkedList.h"

namespace Tintcraft
{
struct FastPropertyName;
class TexEnv;
}

class RenderTexture : public Texture
{
    REGISTER_DERIVED_CLASS(RenderTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    RenderTexture(MemLabelId label, ObjectCreationMode mode);
    ~RenderTexture() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    size_t GetRuntimeMemorySize() const override;
    TextureDimension GetDimension() const override { return m_Dimension; }
    bool HasMipMap() const override { return m_MipMap; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }

    // Settings take effect at the next Create; they are refused while the surfaces exist.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetColorFormat(RenderTextureFormat format);
    void SetDepthFormat(DepthBufferFormat format);
    void SetAntiAliasing(int samples);
    void SetDimension(TextureDimension dimension);
    void SetMipMap(bool mipMap);
    void SetGenerateMips(bool generateMips);
    void SetSRGBReadWrite(bool sRGB);
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    DepthBufferFormat GetDepthFormat() const { return m_DepthFormat; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetCreatedFromScript() const { return m_CreatedFromScript; }
    void SetCreatedFromScript(bool fromScript) { m_CreatedFromScript = fromScript; }
    bool GetDepthResolveTarget() const { return m_DepthResolveTarget; }
    void SetDepthResolveTarget(bool resolve) { m_DepthResolveTarget = resolve; }

    // Bytes a render texture of this description takes on the device, for one sample.
    static int EstimateRenderTextureSize(int width, int height, int depth, RenderTextureFormat format, DepthBufferFormat depthFormat, TextureDimension dimension, bool mipMap);
    RenderTextureFormat GetColorFormat() const { return m_ColorFormat; }

    // Makes the device surfaces; false (logged) when the device cannot make them.
    bool Create();
    void Release();
    // Tells the device that the contents need not be kept; only while created.
    void DiscardContents(bool color = true, bool depth = true);
    bool IsCreated() const { return m_ColorHandle.IsValid(); }

    // The surface drawn into, the texture sampled afterwards (the resolved one when anti-aliased).
    RenderSurfaceHandle GetColorSurfaceHandle() const { return m_ColorHandle; }
    RenderSurfaceHandle GetResolvedColorSurfaceHandle() const { return m_ResolvedColorHandle.IsValid() ? m_ResolvedColorHandle : m_ColorHandle; }
    RenderSurfaceHandle GetDepthSurfaceHandle() const { return m_DepthHandle; }
    // Copies the anti-aliased samples into the sampled texture.
    void ResolveAntiAliasedSurface();
    // Copies a rectangle of the current render target into the texture (made first when needed),
    // clipped to the texture.
    void GrabPixels(int x, int y, int width, int height);
    // Binds the texture to the name in the global property sheet with an untransformed binding.
    Tintcraft::TexEnv* SetGlobalProperty(Tintcraft::FastPropertyName name);
    // Devices whose texture coordinates start at the top store a signed vertical texel size.
    void CorrectVerticalTexelSize(bool positive);

    // Render targets supported and not switched off.
    static bool IsEnabled();

    // Draws into the texture from now on (made first when needed); null is the back buffer. The
    // render texture left behind is resolved when it is anti-aliased.
    static bool SetActive(RenderTexture* texture, int mipLevel = 0, CubemapFace face = kCubeFaceUnknown);
    static RenderTexture* GetActive();

    static int GetCreatedRenderTextureCount();
    static int64_t GetCreatedRenderTextureBytes();
    // Releases the device surfaces of every render texture.
    static void ReleaseAll();

private:
    void UpdateTexelSize();

    int m_Width = 256;
    int m_Height = 256;
    int m_AntiAliasing = 1;
    RenderTextureFormat m_ColorFormat = kRTFormatARGB32;
    DepthBufferFormat m_DepthFormat = kDepthFormat24;
    TextureDimension m_Dimension = kTexDim2D;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_CreatedFromScript = false;
    bool m_DepthResolveTarget = false;

    RenderSurfaceHandle m_ColorHandle;
    RenderSurfaceHandle m_ResolvedColorHandle;
    RenderSurfaceHandle m_DepthHandle;
    int64_t m_RegisteredBytes = 0;
    ListNode<RenderTexture> m_CreatedNode;
};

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
