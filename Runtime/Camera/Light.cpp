// The light component: defaults and repairs of its stored values, the values it keeps ready
// for the render loops, its registration with the light, halo and flare managers, and the
// lighting services the render loops call.
#include "Runtime/Camera/Light.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The keyword table always gives "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT" and
// "POINT_COOKIE" the numbers 0 to 4.
enum LightKeyword
{
    // These numbers index the global keyword set directly, and SetLightKeyword loops from 0 up to
    // kLightKeywordCount, so they must stay contiguous and match the table.
    kKeywordSpot = 0,
    kKeywordDirectional = 1,
    kKeywordDirectionalCookie = 2,
    kKeywordPoint = 3,
    kKeywordPointCookie = 4,
    kLightKeywordCount = 5
};

// Lens flares of lights are never hidden by the ignore-raycast and transparent-effects layers.
const uint32_t kLightFlareIgnoreLayers = 6;
// Both terms belong to the default spot angle of 30 degrees, whose half is 15: cot 15° is about
// 3.732 and 1 / cos 15° about 1.035. Changing the default angle means changing these too.
const float kDefaultSpotCotanHalfAngle = 3.7320508f;
const float kDefaultSpotInvCosHalfAngle = 1.0352762f;

Tintcraft::FastPropertyName gLightTexture0;

// Accepts the cubemap class itself as well as classes derived from it. CheckConsistency uses the
// answer to match a cookie's shape to the light's type.
bool IsCubemap(const Texture& texture)
{
    return texture.GetClassID() == kCubemapClassID || IsDerivedFrom(texture.GetClassID(), kCubemapClassID);
}

// Maps 0..1 to a byte, clamping before the cast so that a bright halo saturates instead of
// wrapping. Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
uint8_t HaloChannel(float value)
{
    if (value < 0.0f)
        return 0;
    if (value > 1.0f)
        return 255;
    return (uint8_t)(int)(value * 255.0f + 0.5f);
}

// Null when the light has no game object or the object has no transform, so callers must check the
// result.
Transform* TransformOf(const Light& light)
{
    Korva::GameObject* gameObject = light.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}

// The transform's local forward axis (0, 0, 1) in world space.
Vector3f WorldForward(const Light& light)
{
    Transform* transform = TransformOf(light);
    return transform != nullptr ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : Vector3f(0.0f, 0.0f, 1.0f);
}

// Without a game object the mask is 1, which has just the lowest bit set.
uint32_t LayerMaskOf(const Light& light)
{
    Korva::GameObject* gameObject = light.GetGameObjectPtr();
    return gameObject != nullptr ? (uint32_t)gameObject->GetLayerMask() : 1u;
}

void LightTransformChanged(void* receiver, int, MessageData&)
{
    Korva::MessageReceiver<Light>(receiver).TransformChanged();
}
}

Light::Light(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Type(kLightPoint)
    , m_Color(1.0f, 1.0f, 1.0f, 1.0f)
    , m_Intensity(1.0f)
    , m_Range(10.0f)
    , m_SpotAngle(30.0f)
    , m_CookieSize(10.0f)
    , m_DrawHalo(false)
    , m_ActuallyLightmapped(false)
    , m_RenderMode(kLightRenderModeAuto)
    , m_CullingMask(0xFFFFFFFFu)
    , m_Lightmapping(kLightmappingAuto)
    , m_ManagerNode(this)
    , m_WorldPosition(0.0f, 0.0f, 0.0f)
    , m_FinalColor(1.0f, 1.0f, 1.0f, 1.0f)
    , m_CotanHalfSpotAngle(kDefaultSpotCotanHalfAngle)
    , m_InvCosHalfSpotAngle(kDefaultSpotInvCosHalfAngle)
    , m_LightTextureID(0)
    , m_LightMatrixKind(kLightMatrixSpot)
    , m_LightKeyword(kKeywordDirectional)
    , m_HaloHandle(0)
    , m_FlareHandle(-1)
    , m_VertexLightCacheValid(false)
{
    // Placeholders, since the cache starts out invalid. ComputeGfxLight overwrites type, colour
    // and range for an area light but not the rest, so one that has had no other type keeps the
    // position and direction set here.
    m_WorldToLocal.SetIdentity();
    m_VertexLightCache.position = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
    m_VertexLightCache.spotDirection = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    m_VertexLightCache.color = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
    m_VertexLightCache.range = 0.0f;
    m_VertexLightCache.quadAtten = 0.0f;
    m_VertexLightCache.spotAngle = 0.0f;
    m_VertexLightCache.type = kLightDirectional;
}

// The manager node unlinks itself; the halo and flare entries went with RemoveFromManager.
Light::~Light()
{
}

// Restores the stored defaults plus the two spot terms that go with 30 degrees. The halo and flare
// handles are left as they are, because they name manager entries that DeleteHalo and DeleteFlare
// still have to free.
void Light::Reset()
{
    Super::Reset();
    m_Shadows.Reset();
    m_Type = kLightPoint;
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_Cookie = nullptr;
    m_DrawHalo = false;
    m_Flare = nullptr;
    m_RenderMode = kLightRenderModeAuto;
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_Lightmapping = kLightmappingAuto;
    m_CotanHalfSpotAngle = kDefaultSpotCotanHalfAngle;
    m_InvCosHalfSpotAngle = kDefaultSpotInvCosHalfAngle;
}

// Brings stored values back into the limits the derived maths relies on. It can also drop the
// cookie, so setters that call it do so before Precalc, which reads the results.
void Light::CheckConsistency()
{
    Super::CheckConsistency();
    if (Texture* cookie = GetCookie())
    {
        const bool cubemap = IsCubemap(*cookie);
        // A point light needs a cubemap cookie, and the other types need one that is not a
        // cubemap. A 2D texture on a point light or a cubemap on a spot light is therefore cleared
        // without a message.
        if (m_Type == kLightPoint ? !cubemap : cubemap)
        {
            m_Cookie = nullptr;
        }
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", this);
            m_Cookie = nullptr;
        }
    }
    m_Range = std::max(m_Range, 0.0f);
    // Keeps half the angle between 0.5 and 89.5 degrees. Precalc divides by its sine and its
    // cosine, which reach zero at 0 and 90 degrees.
    m_SpotAngle = std::min(std::max(m_SpotAngle, 1.0f), 179.0f);
    m_CookieSize = std::max(m_CookieSize, 0.0f);
    m_Shadows.m_Bias = std::min(std::max(m_Shadows.m_Bias, 0.0f), 10.0f);
    m_Shadows.m_Softness = std::min(std::max(m_Shadows.m_Softness, 1.0f), 8.0f);
    m_Shadows.m_SoftnessFade = std::min(std::max(m_Shadows.m_SoftnessFade, 0.1f), 5.0f);
}

void Light::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Any of these would make NaN of what the light adds to every pixel it reaches, of its
    // culling volume or of its shadows.
    if ((mode & kAwakeLoadedFromDisk) != 0)
    {
        // The fallbacks in these calls repeat the defaults in Reset and the constructor; keep the
        // three places in step.
        CheckStoredFinite(*this, "m_Color", m_Color, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        CheckStoredFinite(*this, "m_Intensity", m_Intensity, 1.0f);
        CheckStoredFinite(*this, "m_Range", m_Range, 10.0f);
        CheckStoredFinite(*this, "m_SpotAngle", m_SpotAngle, 30.0f);
        CheckStoredFinite(*this, "m_CookieSize", m_CookieSize, 10.0f);
        // A default-constructed ShadowSettings supplies the shadow fallbacks, so they follow that
        // type's own defaults without being repeated here.
        const ShadowSettings defaults;
        CheckStoredFinite(*this, "m_Shadows.m_Strength", m_Shadows.m_Strength, defaults.m_Strength);
        CheckStoredFinite(*this, "m_Shadows.m_Bias", m_Shadows.m_Bias, defaults.m_Bias);
        CheckStoredFinite(*this, "m_Shadows.m_Softness", m_Shadows.m_Softness, defaults.m_Softness);
        CheckStoredFinite(*this, "m_Shadows.m_SoftnessFade", m_Shadows.m_SoftnessFade, defaults.m_SoftnessFade);
    }
    Super::AwakeFromLoad(mode);
    // A light changed in place may already be registered, so its transform, halo and flare are
    // brought up to date here. For a load from disk this is skipped, and AddToManager does the
    // same work on registration.
    if ((mode & kAwakeLoadedFromDisk) == 0 && IsEnabledOnActiveGameObject())
    {
        RefreshWorldTransform();
        SetupHalo();
        SetupFlare();
    }
    // Fields may have changed without going through the setters, so both the cached fixed-function
    // light and the values made by Precalc have to be rebuilt.
    m_VertexLightCacheValid = false;
    Precalc();
}

bool Light::IsEnabledOnActiveGameObject() const
{
    return GetEnabled() && IsActive();
}

// Caches the matrix and position that the halo, the flare and the fixed-function light read.
// Without a transform the former values stay. The matrix leaves out scale, so a scaled object does
// not stretch the light's space.
void Light::RefreshWorldTransform()
{
    Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return;
    transform->GetWorldToLocalMatrixNoScale(m_WorldToLocal);
    m_WorldPosition = transform->GetPosition();
}

void Light::AddToManager()
{
    // Must come first: SetupHalo and SetupFlare send m_WorldPosition to their managers, and it may
    // be stale because TransformChanged does not refresh it while the light is unregistered.
    RefreshWorldTransform();
    GetLightManager().AddLight(this);
    SetupHalo();
    SetupFlare();
}

void Light::RemoveFromManager()
{
    // The list check allows a call for a light that is not linked. The two deletes below likewise
    // do nothing when their handle is empty.
    if (m_ManagerNode.IsInList())
        GetLightManager().RemoveLight(this);
    DeleteHalo();
    DeleteFlare();
}

void Light::TransformChanged()
{
    // An unregistered light skips this work, as AddToManager reads the transform again. Precalc is
    // called for its last two steps, which move the halo and the flare.
    if (IsAddedToManager())
    {
        RefreshWorldTransform();
        Precalc();
    }
    // Cleared even when unregistered, because the cached light also holds the forward direction,
    // which ComputeGfxLight takes straight from the transform.
    m_VertexLightCacheValid = false;
}

// The type decides the texture, matrix kind and keyword, and whether the flare is given a position
// or a direction. Precalc redoes these, while the cleared flag makes the fixed-function light be
// rebuilt on its next use.
void Light::SetType(LightType type)
{
    m_Type = type;
    m_VertexLightCacheValid = false;
    Precalc();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    m_VertexLightCacheValid = false;
    Precalc();
}

void Light::SetIntensity(float intensity)
{
    m_Intensity = std::min(std::max(intensity, 0.0f), 8.0f);
    m_VertexLightCacheValid = false;
    Precalc();
}

void Light::SetRange(float range)
{
    m_Range = range > 0.0f ? range : 0.0f;
    m_VertexLightCacheValid = false;
    Precalc();
}

void Light::SetSpotAngle(float angle)
{
    m_SpotAngle = angle;
    // Has to run between the store and Precalc: an angle of 200 becomes 179 here, so the spot
    // terms are computed from a half angle of 89.5 degrees.
    CheckConsistency();
    m_VertexLightCacheValid = false;
    Precalc();
}

void Light::SetCookieSize(float size)
{
    m_CookieSize = size;
    CheckConsistency();
    m_VertexLightCacheValid = false;
    Precalc();
}

// Precalc is not needed, since none of the values it derives depends on the render mode.
void Light::SetRenderMode(int mode)
{
    m_RenderMode = mode;
    m_VertexLightCacheValid = false;
}

Texture* Light::GetCookie() const
{
    return m_Cookie;
}

void Light::SetCookie(Texture* cookie)
{
    // Compares references, so setting the present cookie again costs no recalculation.
    if (m_Cookie == PPtr<Texture>(cookie))
        return;
    m_Cookie = cookie;
    // May clear the cookie just stored. A cubemap given to a spot light is gone by the time
    // Precalc runs, which then picks the default spot cookie.
    CheckConsistency();
    Precalc();
}

Flare* Light::GetFlare() const
{
    return m_Flare;
}

void Light::SetFlare(Flare* flare)
{
    if (m_Flare == PPtr<Flare>(flare))
        return;
    m_Flare = flare;
    // SetupFlare covers each case: it takes a slot for a first flare, reuses the slot for a
    // replacement and frees it for null. A disabled light just stores the reference, and
    // AddToManager picks it up.
    if (IsEnabledOnActiveGameObject())
        SetupFlare();
}

void Light::SetActuallyLightmapped(bool lightmapped)
{
    if (m_ActuallyLightmapped == lightmapped)
        return;
    m_ActuallyLightmapped = lightmapped;
    m_VertexLightCacheValid = false;
}

int Light::GetFinalShadowResolution() const
{
    // -1 means "follow the quality settings". If there are no quality settings either, the result
    // is 0.
    if (m_Shadows.m_Resolution != -1)
        return m_Shadows.m_Resolution;
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().shadowResolution : 0;
}

int Light::GetLightmappingForBake() const
{
    return m_Type == kLightArea ? kLightmappingBakedOnly : m_Lightmapping;
}

// Rejects spot and point lights whose range, or cone, is practically zero. Directional and area
// lights pass whatever their range, as it is not tested for them.
bool Light::IsValidToRender() const
{
    switch (m_Type)
    {
    case kLightSpot:
        return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    case kLightPoint:
        return m_Range >= 1e-8f;
    default:
        return true;
    }
}

// Rebuilds what the render loops read from the stored fields: light texture, matrix kind, keyword,
// final colour and spot terms. The halo and flare come last because the flare is sent
// m_FinalColor. Setters whose field feeds one of these must call it after storing.
void Light::Precalc()
{
    Texture* cookie = GetCookie();
    switch (m_Type)
    {
    case kLightSpot:
    {
        Texture* texture = cookie;
        if (texture == nullptr)
        {
            RenderSettings* settings = GetRenderSettingsPtr();
            if (settings != nullptr)
                texture = settings->GetDefaultSpotCookie();
        }
        // The texture is kept as an instance ID, not a pointer, and SetPropsToTintcraft looks it
        // up on use. 0 stands for no texture.
        m_LightTextureID = texture != nullptr ? texture->GetInstanceID() : 0;
        m_LightMatrixKind = kLightMatrixSpot;
        m_LightKeyword = kKeywordSpot;
        break;
    }
    case kLightDirectional:
        m_LightTextureID = cookie != nullptr ? cookie->GetInstanceID() : 0;
        m_LightMatrixKind = cookie != nullptr ? kLightMatrixDirectionalCookie : kLightMatrixDirectional;
        m_LightKeyword = cookie != nullptr ? kKeywordDirectionalCookie : kKeywordDirectional;
        break;
    case kLightPoint:
    {
        // Without a cookie the slot carries the built-in attenuation texture. The keyword tells
        // the two uses apart, so texture and keyword must be chosen from the same test.
        Texture* texture = cookie != nullptr ? cookie : builtintex::GetAttenuationTexture();
        m_LightTextureID = texture != nullptr ? texture->GetInstanceID() : 0;
        m_LightMatrixKind = kLightMatrixPoint;
        m_LightKeyword = cookie != nullptr ? kKeywordPointCookie : kKeywordPoint;
        break;
    }
    // An area light has no case here and keeps the texture, matrix kind and keyword it had before.
    default:
        break;
    }

    // Conversion comes before the intensity, so intensity scales the colour in the active colour
    // space. Alpha is scaled as well: alpha 0.5 at intensity 2 gives 1.
    const ColorRGBAf color = GammaToActiveColorSpace(m_Color);
    m_FinalColor = ColorRGBAf(color.r * m_Intensity, color.g * m_Intensity, color.b * m_Intensity, color.a * m_Intensity);

    // Half the spot angle in radians: 30 degrees gives 15 / 360 * 2π, about 0.262.
    const float halfAngle = m_SpotAngle * 0.5f / 360.0f * 2.0f * 3.14159265f;
    m_CotanHalfSpotAngle = std::cos(halfAngle) / std::sin(halfAngle);
    m_InvCosHalfSpotAngle = 1.0f / std::cos(halfAngle);

    SetupHalo();
    SetupFlare();
}

// With range 10 this gives 0.25, so at distance 10 the falloff 1 / (1 + 0.25 * 100) is 1/26. The
// squared range is the divisor, so a zero range has no finite result.
float Light::CalcQuadFac(float range)
{
    return 25.0f / (range * range);
}

float Light::AttenuateNormalized(float distanceSqr)
{
    // 0.64 is 0.8 squared, so the fade covers the last fifth of the distance. At 0.82 the curve
    // gives 1 / 21.5, about 0.047, and the fade factor 1 - 0.18 / 0.36 halves it to about 0.023.
    const float attenuation = 1.0f / (1.0f + 25.0f * distanceSqr);
    if (distanceSqr < 0.64f)
        return attenuation;
    if (distanceSqr > 1.0f)
        return 0.0f;
    return attenuation * (1.0f - (distanceSqr - 0.64f) / 0.36f);
}

// Takes a squared distance in world units, unlike AttenuateNormalized, and has no fade or cutoff:
// at the range itself it still returns 1/26, about 0.038.
float Light::AttenuateApprox(float distanceSqr) const
{
    return 1.0f / (1.0f + CalcQuadFac(m_Range) * distanceSqr);
}

void Light::GetMatrix(const Matrix4x4f* worldToLight, Matrix4x4f* out) const
{
    switch (m_LightMatrixKind)
    {
    case kLightMatrixSpot:
    {
        Matrix4x4f scale;
        scale.SetScale(Vector3f(1.0f / m_Range, 1.0f / m_Range, 1.0f / m_Range));
        // w = 2 tan(h) z: the projective divide spreads the cone over the cookie.
        Matrix4x4f projection;
        projection.SetIdentity();
        projection.Get(3, 0) = 0.0f;
        projection.Get(3, 1) = 0.0f;
        // Puts 2 tan(h) into the w row. With a 90 degree cone the cotangent is 1 and w = 2z, so a
        // point on the cone's edge, where x = z, divides to 0.5 and the opposite edge to -0.5.
        projection.Get(3, 2) = 2.0f / m_CotanHalfSpotAngle;
        projection.Get(3, 3) = 0.0f;
        Matrix4x4f scaled;
        MultiplyMatrices4x4(&scale, worldToLight, &scaled);
        MultiplyMatrices4x4(&projection, &scaled, out);
        break;
    }
    case kLightMatrixPoint:
    {
        Matrix4x4f scale;
        scale.SetScale(Vector3f(1.0f / m_Range, 1.0f / m_Range, 1.0f / m_Range));
        MultiplyMatrices4x4(&scale, worldToLight, out);
        break;
    }
    case kLightMatrixDirectionalCookie:
    {
        Matrix4x4f scale;
        // Dividing by the cookie size makes one tile one unit wide, and the translation below
        // centres it on the light. With size 10, x = -5 maps to 0 and x = 5 to 1. The zero scale
        // flattens depth, which the cookie lookup does not need.
        scale.SetScale(Vector3f(1.0f / m_CookieSize, 1.0f / m_CookieSize, 0.0f));
        Matrix4x4f translation;
        translation.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        Matrix4x4f scaled;
        MultiplyMatrices4x4(&scale, worldToLight, &scaled);
        MultiplyMatrices4x4(&translation, &scaled, out);
        break;
    }
    default:
        break;
    }
}

void Light::SetPropsToTintcraft(float colorMultiplier) const
{
    const ColorRGBAf& c = m_FinalColor;
    GetGfxDevice().GetBuiltinParamValues().SetVectorParam(kShaderVecLightColor0,
        Vector4f(c.r * colorMultiplier, c.g * colorMultiplier, c.b * colorMultiplier, c.a * colorMultiplier));
    // The colour above is set regardless, but without a texture ID or a global property sheet the
    // former light texture stays in place.
    if (m_LightTextureID == 0 || Tintcraft::g_GlobalProperties == nullptr)
        return;
    // The texture may be gone since Precalc stored its ID, so the lookup result is tested before
    // use.
    if (Texture* texture = dynamic_instanceID_cast<Texture*>(m_LightTextureID))
    {
        if (!gLightTexture0.IsValid())
            gLightTexture0.Init("_LightTexture0");
        Tintcraft::g_GlobalProperties->SetTexture(gLightTexture0, texture);
    }
}

void Light::SetLightKeyword()
{
    // Clearing the whole group first leaves exactly one light keyword on, whichever light was set
    // up before.
    for (int keyword = 0; keyword < kLightKeywordCount; ++keyword)
        g_ShaderKeywords.Disable(keyword);
    g_ShaderKeywords.Enable(m_LightKeyword);
}

void Light::ComputeGfxLight(GfxVertexLight& light) const
{
    light.type = m_Type;
    light.color = Vector4f(m_FinalColor.r, m_FinalColor.g, m_FinalColor.b, m_FinalColor.a);
    light.range = m_Range;
    switch (m_Type)
    {
    case kLightSpot:
        // w = 1 marks a position. The directional case stores its forward axis with w = 0, which
        // marks a direction, in the same field.
        light.position = Vector4f(m_WorldPosition, 1.0f);
        light.spotDirection = Vector4f(WorldForward(*this), 0.0f);
        light.spotAngle = m_SpotAngle;
        light.quadAtten = CalcQuadFac(m_Range);
        break;
    case kLightDirectional:
        light.position = Vector4f(WorldForward(*this), 0.0f);
        light.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        // -1 marks a light without a cone; point lights use the same value. The quadratic term of
        // 0 means no falloff with distance.
        light.spotAngle = -1.0f;
        light.quadAtten = 0.0f;
        break;
    case kLightPoint:
        light.position = Vector4f(m_WorldPosition, 1.0f);
        light.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        light.spotAngle = -1.0f;
        light.quadAtten = CalcQuadFac(m_Range);
        break;
    case kLightArea:
        break;
    default:
        ErrorStringObject("Unsupported light type", this);
        break;
    }
}

// Rebuilds the cached light only if a setter, a load or a transform message has cleared the flag.
// Code that changes a field read by ComputeGfxLight must clear it too.
void Light::RefreshVertexLightCache()
{
    if (m_VertexLightCacheValid)
        return;
    ComputeGfxLight(m_VertexLightCache);
    m_VertexLightCacheValid = true;
}

void Light::SetupVertexLight(int lightIndex, float colorMultiplier)
{
    RefreshVertexLightCache();
    // Red, green and blue are written from m_FinalColor on each call, so multipliers do not build
    // up and a colour left by an earlier call cannot leak in. Alpha keeps the unmultiplied value.
    m_VertexLightCache.color.x = m_FinalColor.r * colorMultiplier;
    m_VertexLightCache.color.y = m_FinalColor.g * colorMultiplier;
    m_VertexLightCache.color.z = m_FinalColor.b * colorMultiplier;
    GetGfxDevice().SetLight(lightIndex, m_VertexLightCache);
}

void Light::SetupHalo()
{
    // Folds three conditions into one pointer: halo wanted, light enabled on an active object,
    // manager present. If one fails, an existing halo is removed, so this method also serves to
    // switch it off.
    HaloManager* halos = m_DrawHalo && IsEnabledOnActiveGameObject() ? GetHaloManagerPtr() : nullptr;
    if (halos == nullptr)
    {
        DeleteHalo();
        return;
    }
    // 0 means no halo. If AddHalo also returns 0, the method gives up for now and a later call
    // tries again.
    if (m_HaloHandle == 0)
        m_HaloHandle = halos->AddHalo();
    if (m_HaloHandle == 0)
        return;
    RenderSettings* settings = GetRenderSettingsPtr();
    const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.5f;
    // Alpha dims the colour channels and then enters its own channel a second time. With intensity
    // 1, strength 0.5 and alpha 0.5 the scale is 0.25: a red of 1 becomes 64 and the alpha byte
    // 32.
    const float scale = m_Intensity * strength * m_Color.a;
    const ColorRGBA32 color(HaloChannel(m_Color.r * scale), HaloChannel(m_Color.g * scale), HaloChannel(m_Color.b * scale), HaloChannel(m_Color.a * scale));
    halos->UpdateHalo(m_HaloHandle, m_WorldPosition, color, strength * m_Range, LayerMaskOf(*this));
}

void Light::SetupFlare()
{
    Flare* flare = IsEnabledOnActiveGameObject() ? GetFlare() : nullptr;
    if (flare == nullptr)
    {
        DeleteFlare();
        return;
    }
    const bool directional = m_Type == kLightDirectional;
    // A directional light has no meaningful position, so the forward axis is sent instead,
    // together with the directional flag.
    const Vector3f position = directional ? WorldForward(*this) : m_WorldPosition;
    FlareManager& flares = FlareManager::Get();
    if (m_FlareHandle == -1)
        m_FlareHandle = flares.AddFlare();
    RenderSettings* settings = GetRenderSettingsPtr();
    const float strength = settings != nullptr ? settings->GetFlareStrength() : 1.0f;
    const float fadeSpeed = settings != nullptr ? settings->GetFlareFadeSpeed() : 3.0f;
    // Intensity reaches the flare through m_FinalColor, so the brightness argument carries just
    // the scene's flare strength.
    flares.UpdateFlare(m_FlareHandle, flare, position, directional, strength, m_FinalColor, fadeSpeed, LayerMaskOf(*this), kLightFlareIgnoreLayers);
}

void Light::DeleteHalo()
{
    if (m_HaloHandle == 0)
        return;
    if (HaloManager* halos = GetHaloManagerPtr())
        halos->DeleteHalo(m_HaloHandle);
    // Cleared even if the manager is gone, so that a later SetupHalo asks for a new entry instead
    // of reusing a dead handle.
    m_HaloHandle = 0;
}

void Light::DeleteFlare()
{
    if (m_FlareHandle == -1)
        return;
    FlareManager::Get().DeleteFlare(m_FlareHandle);
    // Back to -1, which SetupFlare takes as the sign to request a new slot; here 0 does not mean
    // empty, as it does for halos.
    m_FlareHandle = -1;
}

void Light::InitializeClass()
{
    gLightTexture0.Init("_LightTexture0");
    // Connects transform messages to Light::TransformChanged; without it a moving light would keep
    // its old position, halo and flare.
    Korva::GameObject::RegisterMessageHandler(kLightClassID, kTransformChanged, &LightTransformChanged, kMessageParamInt);
}

void Light::CleanupClass()
{
}

void SetupVertexLights(const std::vector<Light*>& lights)
{
    GfxDevice& device = GetGfxDevice();
    RenderSettings* settings = GetRenderSettingsPtr();
    const ColorRGBAf ambient = settings != nullptr ? GammaToActiveColorSpace(settings->GetAmbientLight()) : ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    // Halves the ambient colour but not its alpha: a channel of 0.4 is sent as 0.2.
    const float deviceAmbient[4] = { ambient.r * 0.5f, ambient.g * 0.5f, ambient.b * 0.5f, ambient.a };
    device.SetAmbient(deviceAmbient);
    int lightIndex = 0;
    for (Light* light : lights)
    {
        if (light == nullptr)
            continue;
        light->SetupVertexLight(lightIndex, 1.0f);
        // Counts only lights actually set, so device slots stay contiguous. For a list of light,
        // null, light, slots 0 and 1 are filled and DisableLights receives 2.
        ++lightIndex;
    }
    device.DisableLights(lightIndex);
}

void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, bool intoRenderTexture, GfxDevice& device)
{
    // A rectangle at (0.25, 0.5) sized 0.5 by 0.25 in an 800 by 600 viewport becomes (200, 300)
    // sized 400 by 150. With a viewport origin of (100, 50), drawing to the screen moves it to
    // (300, 350).
    Rectf pixels(lightRect.x * viewport.width, lightRect.y * viewport.height, lightRect.width * viewport.width, lightRect.height * viewport.height);
    if (!intoRenderTexture)
    {
        pixels.x += viewport.x;
        pixels.y += viewport.y;
    }
    int rect[4];
    RectfToViewport(pixels, rect);
    // The flip works on the integer rectangle, so it has to follow the conversion and come before
    // the device call.
    FlipScreenRectIfNeeded(device, rect);
    device.SetScissorRect(rect[0], rect[1], rect[2], rect[3]);
}

void ClearScissorRect(bool restorePrevious, const int previousRect[4], GfxDevice& device)
{
    // previousRect is read only in this branch, so its contents do not matter when restorePrevious
    // is false.
    if (restorePrevious)
        device.SetScissorRect(previousRect[0], previousRect[1], previousRect[2], previousRect[3]);
    else
        device.DisableScissor();
}

IMPLEMENT_CLASS(Light)
IMPLEMENT_OBJECT_SERIALIZE(Light)

IMPLEMENT_REGISTER_CLASS(Light, &Light::InitializeClass, nullptr, &Light::CleanupClass)
