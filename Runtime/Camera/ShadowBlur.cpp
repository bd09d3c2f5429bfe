// The screen-space blur of soft shadows: the collected shadow texture sampled at eight disc
// offsets scaled by the light's softness, into a new temporary texture.
#include "Runtime/Camera/Shadows.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFillrate.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// A Poisson disc of eight samples in the unit square.
const float kBlurTable[8][2] = {
    { -0.957152f, -0.387798f },
    { -0.799006f, 0.953368f },
    { 0.940856f, 0.726248f },
    { 0.59923f, -0.8810998f },
    { -0.288248f, -0.8555254f },
    { 0.038728f, 0.890072f },
    { 0.9541f, -0.130284f },
    { -0.455428f, 0.317178f },
};

// Made on first use and kept for the process, like the other built-in materials.
PPtr<Korva::Material> s_ShadowBlurDiscMaterial;
// Kept apart from the plain material because the choice between the two is made again on each
// blur.
PPtr<Korva::Material> s_ShadowBlurDiscRotatedMaterial;

// Returns the slot's material, or makes it from the named built-in shader. A missing mapper or
// shader gives null and leaves the slot empty, so the next call looks again.
Korva::Material* BlurMaterial(PPtr<Korva::Material>& slot, const char* shaderName)
{
    if (Korva::Material* material = slot)
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(KorvaStr(shaderName)) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Korva::Material* material = Korva::Material::CreateMaterial(*shader, 13);
    slot = material;
    return material;
}

// The names are built once, on the first call. The index must be 0 to 7, one for each row of
// kBlurTable.
const Tintcraft::FastPropertyName& BlurOffsetName(int i)
{
    static const Tintcraft::FastPropertyName names[8] = { Tintcraft::FastPropertyName("_BlurOffsets0"), Tintcraft::FastPropertyName("_BlurOffsets1"),
        Tintcraft::FastPropertyName("_BlurOffsets2"), Tintcraft::FastPropertyName("_BlurOffsets3"), Tintcraft::FastPropertyName("_BlurOffsets4"),
        Tintcraft::FastPropertyName("_BlurOffsets5"), Tintcraft::FastPropertyName("_BlurOffsets6"), Tintcraft::FastPropertyName("_BlurOffsets7") };
    return names[i];
}
}

// Returns the texture to use from here on. On success that is a new temporary one, and
// shadowTexture has gone back to the pool; on failure it is shadowTexture itself, unblurred and
// still the caller's. Callers must therefore go on with the result and drop the pointer they
// passed in.
RenderTexture* BlurScreenShadowMap(RenderTexture* shadowTexture, ShadowType, float cameraFar, float softness, float softnessFade)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (shadowTexture == nullptr || pool == nullptr)
        return shadowTexture;
    static const Tintcraft::FastPropertyName blurParamsName("korva_ShadowBlurParams");
    static const Tintcraft::FastPropertyName mainTexName("_MainTex");
    // Both values shrink as the far plane moves out: with cameraFar 100 and softnessFade 1 they
    // are 0.002 and 0.04. cameraFar must not be zero.
    Tintcraft::g_GlobalProperties->SetVector(blurParamsName, 0.2f / cameraFar, 4.0f / cameraFar * softnessFade, 0.0f, 0.0f);
    // Nearest filtering makes each tap read one stored texel instead of a mix of neighbours.
    shadowTexture->SetFilterMode(kTexFilterNearest);
    shadowTexture->ApplySettings();

    Korva::Material* plain = BlurMaterial(s_ShadowBlurDiscMaterial, "Hidden/Shadow-ScreenBlur");
    Korva::Material* rotated = BlurMaterial(s_ShadowBlurDiscRotatedMaterial, "Hidden/Shadow-ScreenBlurRotated");
    const GraphicsCaps& caps = GetGraphicsCaps();
    // A result of -1 means that the device is unknown.
    const int fillrate = GetGraphicsPixelFillrate(caps.vendorID, caps.rendererID);
    Korva::Material* material = plain;
    // The rotated disc costs more per pixel; unknown devices are taken to afford it.
    if (rotated != nullptr && rotated->GetShader() != nullptr && rotated->GetShader()->IsSupported() && (fillrate == -1 || fillrate >= 4000))
    {
        material = rotated;
        // The rotated disc is drawn a fifth smaller, so a softness of 1 becomes 0.8. This has to
        // come before sx and sy are worked out from it.
        softness *= 0.8f;
    }
    // Reached only when the plain shader is missing and the rotated one was not chosen either.
    if (material == nullptr)
    {
        ErrorString("Soft shadows: the built-in blur shader \"Hidden/Shadow-ScreenBlur\" is missing; shadows stay hard");
        return shadowTexture;
    }

    RenderTexture* blurred = pool->GetTempBuffer(shadowTexture->GetWidth(), shadowTexture->GetHeight(), kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    if (blurred == nullptr || !RenderTexture::SetActive(blurred))
    {
        // The buffer may have been handed out and only its activation have failed; it then goes
        // back to the pool.
        if (blurred != nullptr)
            pool->ReleaseTempBuffer(blurred);
        return shadowTexture;
    }
    GfxDevice& device = GetGfxDevice();
    // In wireframe the quad would be drawn as lines and leave most of the target unblurred. No
    // return lies between here and the restore at the end.
    const bool savedWireframe = device.GetWireframe();
    device.SetWireframe(false);

    const Rectf& window = GetRenderManager().GetWindowRect();
    const float k = CalculateShadowBlurScale(window.width, window.height);
    // Offsets are in texture coordinates, scaled per axis so that a texture that is not square
    // still gets an even blur in texels. With k 2, softness 1 and a texel size of 0.001, sx is
    // 0.002, and the first sample lies about 1.9 texels to the left.
    const float sx = k * softness * shadowTexture->GetTexelSizeX();
    const float sy = k * softness * shadowTexture->GetTexelSizeY();
    {
        // Holds the matrices for the length of this block, since the full-screen projection below
        // replaces them.
        DeviceMVPMatricesState savedMatrices;
        const float clearColor[4] = { 1.0f, 0.0f, 1.0f, 0.0f };
        device.Clear(kGfxClearColor, clearColor, 1.0f, 0);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f);
        // Set on each call, because the material is shared between blurs while softness and
        // texture size can change.
        for (int i = 0; i < 8; ++i)
            material->SetColor(BlurOffsetName(i), ColorRGBAf(kBlurTable[i][0] * sx, kBlurTable[i][1] * sy, 0.0f, 0.0f));
        material->SetTexture(mainTexName, shadowTexture);
        // The offsets and the texture must be set before this, as the pass is applied with the
        // values the material has now.
        if (material->SetPass(0) != nullptr)
        {
            device.ImmediateBegin(kPrimitiveQuads);
            // The corners serve as positions and as texture coordinates, so the source covers the
            // target exactly once.
            const float corners[4][2] = { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 1.0f, 1.0f }, { 0.0f, 1.0f } };
            for (const float* corner : corners)
            {
                device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
                device.ImmediateVertex(corner[0], corner[1], 0.1f);
            }
            device.ImmediateEnd();
        }
        // Released only after the quad that samples it has been issued; from here on the pool may
        // hand it to someone else.
        pool->ReleaseTempBuffer(shadowTexture);
    }
    // Comes after the block, when the camera's matrices are back in place of the full-screen ones.
    SetClippingPlaneShaderProps();
    device.SetWireframe(savedWireframe);
    return blurred;
}
