// RenderSettings's registration and factory, its setters and what they push to the shader
// globals and the device (fog, the halo and attenuation textures, the ambient before drawing),
// the fog factor flares read and the default spot cookie; the class callbacks also start and
// stop the light manager.
#include "Runtime/Camera/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderState.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

namespace
{
// The built-in default cookie, looked up once; 0 until found.
int gBuiltinSpotCookieID = 0;

// Fog values a scene without fog leaves in the device: far enough never to tint anything.
const float kFogOffStart = 10000.0f;
const float kFogOffEnd = 20000.0f;

// With no global property sheet the call is dropped, not queued: the texture is bound only when a
// caller runs again.
void SetGlobalTexture(const char* name, Texture* texture)
{
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetTexture(Tintcraft::FastPropertyName(name), texture);
}

// One scalar fills all four components, so it can be read from whichever one is convenient; the
// tests read x.
Vector4f Splat(float value)
{
    return Vector4f(value, value, value, value);
}
}

// These defaults are repeated in Reset, so a change to one belongs in both. The three texture and
// material references are left out of the list and start unset.
RenderSettings::RenderSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_AmbientLight(0.2f, 0.2f, 0.2f, 1.0f)
    , m_HaloStrength(0.5f)
    , m_FlareStrength(1.0f)
    , m_FlareFadeSpeed(3.0f)
    , m_Fog(false)
    , m_FogMode(kFogExp2)
    , m_FogColor(0.5f, 0.5f, 0.5f, 1.0f)
    , m_LinearFogStart(0.0f)
    , m_LinearFogEnd(300.0f)
    , m_FogDensity(0.01f)
{
}

// The assignments below touch only the scalar and colour fields: the cookie, halo and sky
// references keep their values, and no fog is applied until a setter or AwakeFromLoad does it.
void RenderSettings::Reset()
{
    Super::Reset();
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_Fog = false;
    m_FogMode = kFogExp2;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // The setters store what they are given, so the range holds only once this has run: 4 becomes
    // 1 and -0.5 becomes 0. The clamped values are not applied from here.
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
}

void RenderSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SetGlobalTexture("_LightTextureB0", builtintex::GetAttenuationTexture());
    // Runs after the base class has woken and reads the fields as loaded, so a scene's fog takes
    // effect without any setter being called.
    ApplyFog();
    ApplyHaloTexture();
    if (IsGfxDevice())
        GetGfxDevice().DisableLights(0);
    // Lights of a loaded level set up their own halos and flares as they wake.
    if ((mode & kAwakeLoadedFromDisk) == 0)
        ApplyFlareAndHaloStrength();
}

// Switching fog off changes only the flag. Mode, density and distances stay stored, so switching
// it on again brings the same fog back.
void RenderSettings::SetUseFog(bool fog)
{
    m_Fog = fog;
    ApplyFog();
}

void RenderSettings::SetFogMode(FogMode mode)
{
    m_FogMode = mode;
    ApplyFog();
}

void RenderSettings::SetFogColor(const ColorRGBAf& color)
{
    m_FogColor = color;
    ApplyFog();
}

void RenderSettings::SetFogDensity(float density)
{
    m_FogDensity = density;
    ApplyFog();
}

void RenderSettings::SetLinearFogStart(float start)
{
    m_LinearFogStart = start;
    ApplyFog();
}

void RenderSettings::SetLinearFogEnd(float end)
{
    m_LinearFogEnd = end;
    ApplyFog();
}

void RenderSettings::SetAmbientLight(const ColorRGBAf& color)
{
    m_AmbientLight = color;
    ApplyFog();
}

void RenderSettings::SetHaloStrength(float strength)
{
    m_HaloStrength = strength;
    ApplyFlareAndHaloStrength();
}

void RenderSettings::SetFlareStrength(float strength)
{
    m_FlareStrength = strength;
    ApplyFlareAndHaloStrength();
}

void RenderSettings::SetFlareFadeSpeed(float speed)
{
    m_FlareFadeSpeed = speed;
    ApplyFlareAndHaloStrength();
}

void RenderSettings::SetSkyboxMaterial(Korva::Material* material)
{
    m_SkyboxMaterial = material;
}

Korva::Material* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial;
}

void RenderSettings::ApplyFog()
{
    // The effective mode, not the stored one: with fog off and kFogExp2 stored this is
    // kFogDisabled, while m_FogMode keeps kFogExp2.
    const int mode = m_Fog ? m_FogMode : kFogDisabled;
    // Set ahead of the device check, so the global mode follows the settings even when there is no
    // device to receive the vectors.
    Tintcraft::g_GlobalFogMode = (FogMode)mode;
    if (!IsGfxDevice())
        return;
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    const bool on = mode != kFogDisabled;
    // All three scalars are written in both cases, so nothing of an earlier fog lingers in the
    // device. With fog off they become 10000, 20000 and density 0, for which an exponential curve
    // gives exp(0) = 1, no fog.
    values.SetVectorParam(kShaderVecFogStart, Splat(on ? m_LinearFogStart : kFogOffStart));
    values.SetVectorParam(kShaderVecFogEnd, Splat(on ? m_LinearFogEnd : kFogOffEnd));
    values.SetVectorParam(kShaderVecFogDensity, Splat(on ? m_FogDensity : 0.0f));
    // The stored colour is in gamma space and is converted on each push; it is sent even with fog
    // off.
    const ColorRGBAf color = GammaToActiveColorSpace(m_FogColor);
    values.SetVectorParam(kShaderVecFogColor, Vector4f(color.r, color.g, color.b, color.a));
}

void RenderSettings::SetupAmbient() const
{
    if (!IsGfxDevice())
        return;
    const ColorRGBAf color = GammaToActiveColorSpace(m_AmbientLight);
    // Halved after the conversion, and the order matters because the conversion is not linear. In
    // linear space 0.5 becomes about 0.214 and then 0.107; halving first would give about 0.05.
    // Alpha is halved too, so 1 arrives as 0.5.
    const float ambient[4] = { color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, color.a * 0.5f };
    GetGfxDevice().SetAmbient(ambient);
}

float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    // Flares fade by the squared-exponential curve whatever equation the scene's fog uses.
    const float scaled = m_FogDensity * distance;
    // With density 0.01 and distance 100, scaled is 1 and the result 1 - exp(-1), about 0.632.
    // Distance 0 gives 0, and the result nears 1 as the distance grows.
    return 1.0f - std::exp(-(scaled * scaled));
}

void RenderSettings::ApplyHaloTexture()
{
    Texture* texture = (Texture2D*)m_HaloTexture;
    // An unset halo, or one that no longer resolves, gets the built-in texture instead of leaving
    // the global empty.
    if (texture == nullptr)
        texture = builtintex::GetHaloTexture();
    SetGlobalTexture("_HaloFalloff", texture);
}

void RenderSettings::ApplyFlareAndHaloStrength()
{
    dynamic_array<Object*, alignof(Object*)> lights(kMemTempAlloc);
    Object::FindObjectsOfType(kLightClassID, &lights, false);
    for (Object* object : lights)
    {
        // The unchecked cast relies on the search by class ID returning nothing but lights.
        Light* light = static_cast<Light*>(object);
        light->SetupHalo();
        light->SetupFlare();
    }
}

Texture2D* RenderSettings::GetDefaultSpotCookie()
{
    if (Texture2D* cookie = m_SpotCookie)
        return cookie;
    if (gBuiltinSpotCookieID != 0)
    {
        // The ID is kept instead of a pointer because the texture may be unloaded between calls.
        // The cast then gives null and the resource is looked up again below.
        if (Texture2D* builtin = dynamic_instanceID_cast<Texture2D*>(gBuiltinSpotCookieID))
            return builtin;
    }
    BuiltinResourceManager* resources = GetBuiltinResourceManagerPtr();
    Object* resource = resources != nullptr ? resources->GetResource(kTexture2DClassID, "Soft.psd") : nullptr;
    // A failed lookup stores 0, so the next call tries again instead of remembering the failure.
    gBuiltinSpotCookieID = resource != nullptr ? resource->GetInstanceID() : 0;
    return ClassTestedCast<Texture2D>(resource);
}

RenderSettings* GetRenderSettingsPtr()
{
    return ClassTestedCast<RenderSettings>(GetManagerPtrFromContext(ManagerContext::kRenderSettings));
}

void RenderSettings::InitializeClass()
{
    // Lets files that store the ambient as "m_Ambient" fill m_AmbientLight. It must be registered
    // before such a file is read, or the ambient would stay at its default.
    RegisterAllowNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight");
    LightManager::InitializeClass();
}

// The built-in halo and attenuation textures exist before any settings wake.
void RenderSettings::PostInitializeClass()
{
    builtintex::GenerateBuiltinTextures();
}

// Counterpart of InitializeClass: the light manager has no start or stop of its own here, so the
// two calls must stay paired.
void RenderSettings::CleanupClass()
{
    LightManager::CleanupClass();
}

IMPLEMENT_CLASS(RenderSettings)
IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

IMPLEMENT_REGISTER_CLASS(RenderSettings, &RenderSettings::InitializeClass, &RenderSettings::PostInitializeClass, &RenderSettings::CleanupClass)
