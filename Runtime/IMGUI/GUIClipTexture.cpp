// The clip mask, the clip rectangle's matrix and the three GUI materials.
#include "Runtime/IMGUI/GUIClipTexture.h"

#include <limits>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

namespace
{
// The clip rectangle's edges map to 1/16 and 15/16: the interior texels 1 to 14.
const float kClipInteriorScale = 0.875f;
const float kClipInteriorOffset = 0.0625f;

// Held by instance ID: objects destroyed behind our back are made again.
PPtr<Texture2D> gGUIClipTexture;
PPtr<Korva::Material> kBlendMaterial;
PPtr<Korva::Material> kBlitMaterial;
PPtr<Korva::Material> kGUITextMaterial;
// What GetGUIClipRect returns until the first SetGUIClipRect.
Rectf s_GUIClipRect(0.0f, 0.0f, 1.0f, 1.0f);

void FillClipTexel(Texture2D*, uint8_t* texel, int x, int y, int width, int)
{
    *texel = GUIClipTexture(x, y, width);
}

// Returns the kept material, or makes it from the built-in shader. A failed lookup is not
// remembered, so a later call tries again once the resources are there.
Korva::Material* MaterialOf(PPtr<Korva::Material>& kept, const char* shaderName)
{
    if (Korva::Material* material = kept)
        return material;
    BuiltinResourceManager* builtins = GetBuiltinResourceManagerPtr();
    Shader* shader = builtins != nullptr ? static_cast<Shader*>(builtins->GetResource(kShaderClassID, shaderName)) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Korva::Material* material = Korva::Material::CreateMaterial(*shader, kGUIMaterialHideFlags);
    kept = material;
    // The materials sample the mask, so it is made along with the first of them; later calls
    // return early.
    InitializeGUIClipTexture();
    return material;
}
}

uint8_t GUIClipTexture(int x, int y, int size)
{
    return x == 0 || y == 0 || x == size - 1 || y == size - 1 ? 0 : 255;
}

void InitializeGUIClipTexture()
{
    // The pointer is null both before the first call and after the texture was destroyed
    // elsewhere.
    if ((Texture2D*)gGUIClipTexture != nullptr)
        return;
    Texture2D* texture = BuildTexture<uint8_t>(kGUIClipTextureSize, kGUIClipTextureSize, kTexFormatAlpha8, FillClipTexel, false);
    if (texture == nullptr)
        return;
    // Nearest filtering takes a single texel, so the mask is either 0 or 255 and the clip edge
    // stays hard. Blending would fade it across the transparent ring.
    texture->SetFilterMode(kTexFilterNearest);
    texture->SetWrapMode(1);
    // Binding happens only in the call that makes the mask, so the global properties have to exist
    // by then.
    gGUIClipTexture = texture;
    if (Tintcraft::g_GlobalProperties == nullptr)
        return;
    const Tintcraft::FastPropertyName clipTexture("_GUIClipTexture");
    Tintcraft::g_GlobalProperties->SetTexture(clipTexture, texture);
    if (Tintcraft::TexEnv* binding = Tintcraft::g_GlobalProperties->GetTexEnv(clipTexture))
    {
        binding->SetMatrixName(Tintcraft::FastPropertyName("_GUIClipTextureMatrix"));
        // The generated coordinates start from the eye-space position. SetupDeviceForClip sets an
        // identity view, so for vertices without a world transform this is the clip's local space,
        // the same one the clip rectangle is given in.
        binding->SetTexGen(kTexGenEyeLinear);
    }
}

Korva::Material* GetGUIBlendMaterial()
{
    return MaterialOf(kBlendMaterial, "Internal-GUITextureClip.shader");
}

Korva::Material* GetGUIBlitMaterial()
{
    return MaterialOf(kBlitMaterial, "Internal-GUITextureBlit.shader");
}

Korva::Material* GetGUITextMaterial()
{
    return MaterialOf(kGUITextMaterial, "Internal-GUITextureClipText.shader");
}

void DestroyGUIClipTextureAndMaterials()
{
    for (PPtr<Korva::Material>* kept : { &kBlendMaterial, &kBlitMaterial, &kGUITextMaterial })
    {
        // A material already destroyed elsewhere reads as null and is skipped; its reference is
        // cleared all the same.
        if (Korva::Material* material = *kept)
            DestroySingleObject(material);
        *kept = PPtr<Korva::Material>();
    }
    if (Texture2D* texture = gGUIClipTexture)
        DestroySingleObject(texture);
    gGUIClipTexture = PPtr<Texture2D>();
}

Texture2D* GUIStyle::GetClipTexture()
{
    return gGUIClipTexture;
}

void GUIStyle::SetGUIClipRect(const Rectf& rect)
{
    // Stored even without a device, so the getter agrees with the last call.
    s_GUIClipRect = rect;
    // A rectangle without width or height scales every position off the mask's interior.
    const float infinity = std::numeric_limits<float>::infinity();
    // A rectangle at x = 10, 100 wide, gives sx = 0.00875 and an offset of 0.0625 - 0.0875 =
    // -0.025. Its edges at 10 and 110 then map to 0.0625 and 0.9375.
    const float sx = rect.width > 0.0f ? kClipInteriorScale / rect.width : infinity;
    const float sy = rect.height > 0.0f ? kClipInteriorScale / rect.height : infinity;
    Matrix4x4f matrix = Matrix4x4f::identity;
    matrix.Get(0, 0) = sx;
    matrix.Get(1, 1) = sy;
    // Together with the 1 in the last column this makes the third coordinate 1 at any depth.
    matrix.Get(2, 2) = 0.0f;
    matrix.Get(0, 3) = kClipInteriorOffset - sx * rect.x;
    matrix.Get(1, 3) = kClipInteriorOffset - sy * rect.y;
    matrix.Get(2, 3) = 1.0f;
    if (IsGfxDevice())
        GetGfxDevice().GetBuiltinParamValues().SetMatrixParam(kShaderMatGUIClip, matrix);
}

const Rectf& GUIStyle::GetGUIClipRect()
{
    return s_GUIClipRect;
}
