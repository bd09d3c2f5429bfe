// Light: the component that makes a game object emit light (class ID 108, a Behaviour). It
// stores the light's kind, colour, range, cookie, shadows, halo and flare, keeps the values the
// render loops read ready (final colour, spot terms, light texture and keyword), and offers the
// small lighting services: attenuation, the light texture matrix, shader properties, the
// fixed-function light and the light's scissor rectangle. An enabled light on an active game
// object is in the light manager's list and keeps its halo and flare entries current.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/ShadowSettings.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/BitField.h"
#include "Runtime/Utilities/LinkedList.h"

#include <vector>

class Flare;
class GfxDevice;
class Rectf;
class Texture;

enum LightType
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3
};

enum LightmappingMode
{
    kLightmappingRealtimeOnly = 0,
    kLightmappingAuto = 1,
    kLightmappingBakedOnly = 2
};

// How the per-object light choice treats the light; "not important" also keeps a directional
// light from being the main light.
enum LightRenderMode
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2
};

// Which light texture matrix GetMatrix builds.
enum LightMatrixKind
{
    kLightMatrixSpot = 0,
    kLightMatrixPoint = 1,
    kLightMatrixDirectionalCookie = 2,
    kLightMatrixDirectional = 3
};

class Light : public Behaviour
{
    REGISTER_DERIVED_CLASS(Light, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    Light(MemLabelId label, ObjectCreationMode mode);
    ~Light() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void InitializeClass();
    static void CleanupClass();

    LightType GetType() const { return (LightType)m_Type; }
    void SetType(LightType type);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    // Kept in 0..8.
    void SetIntensity(float intensity);
    float GetRange() const { return m_Range; }
    // Never below 0; a NaN range is 0.
    void SetRange(float range);
    float GetSpotAngle() const { return m_SpotAngle; }
    // Stored, then held to its limits by the consistency check, which also repairs the rest.
    void SetSpotAngle(float angle);
    float GetCookieSize() const { return m_CookieSize; }
    void SetCookieSize(float size);
    Texture* GetCookie() const;
    void SetCookie(Texture* cookie);
    Flare* GetFlare() const;
    void SetFlare(Flare* flare);
    const ShadowSettings& GetShadowSettings() const { return m_Shadows; }
    ShadowType GetShadows() const { return (ShadowType)m_Shadows.m_Type; }
    void SetShadows(int type) { m_Shadows.m_Type = type; }
    // Stored as given: the next consistency check holds bias, softness and fade to their limits.
    void SetShadowStrength(float strength) { m_Shadows.m_Strength = strength; }
    void SetShadowBias(float bias) { m_Shadows.m_Bias = bias; }
    void SetShadowSoftness(float softness) { m_Shadows.m_Softness = softness; }
    void SetShadowSoftnessFade(float fade) { m_Shadows.m_SoftnessFade = fade; }
    // The stored resolution, or the current quality level's when it is -1.
    int GetFinalShadowResolution() const;
    bool GetDrawHalo() const { return m_DrawHalo; }
    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetActuallyLightmapped(bool lightmapped);
    LightRenderMode GetRenderMode() const { return (LightRenderMode)m_RenderMode; }
    // Any value is kept; the fixed-function light is made again.
    void SetRenderMode(int mode);
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    int GetLightmapping() const { return m_Lightmapping; }
    // Area lights only ever bake.
    int GetLightmappingForBake() const;

    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }
    float GetInvCosHalfSpotAngle() const { return m_InvCosHalfSpotAngle; }
    int GetLightTextureID() const { return m_LightTextureID; }
    LightMatrixKind GetLightMatrixKind() const { return (LightMatrixKind)m_LightMatrixKind; }
    int GetLightKeyword() const { return m_LightKeyword; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocal; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }
    bool IsValidToRender() const;

    // For a range r: 25 / r², the quadratic term of the fixed-function falloff.
    static float CalcQuadFac(float range);
    // Falloff at a squared distance given as a fraction of the squared range: the fixed-function
    // curve, faded to zero over the last 36 % so that it ends exactly at the range.
    static float AttenuateNormalized(float distanceSqr);
    float AttenuateApprox(float distanceSqr) const;
    // The light texture matrix from a world-to-light matrix; a directional light without a
    // cookie leaves out unchanged.
    void GetMatrix(const Matrix4x4f* worldToLight, Matrix4x4f* out) const;

    // "_LightColor0" and "_LightTexture0" for the pass about to be set.
    void SetPropsToTintcraft(float colorMultiplier) const;
    // The light's keyword on and the other light keywords off in the global keyword set.
    void SetLightKeyword();
    void ComputeGfxLight(GfxVertexLight& light) const;
    void SetupVertexLight(int lightIndex, float colorMultiplier);

    void SetupHalo();
    void SetupFlare();
    void Precalc();
    void TransformChanged();

    ListNode<Light>& GetManagerNode() { return m_ManagerNode; }

private:
    bool IsEnabledOnActiveGameObject() const;
    void RefreshWorldTransform();
    void DeleteHalo();
    void DeleteFlare();
    void RefreshVertexLightCache();

    // Stored.
    int m_Type;
    ColorRGBAf m_Color;
    float m_Intensity;
    float m_Range;
    float m_SpotAngle;
    float m_CookieSize;
    ShadowSettings m_Shadows;
    PPtr<Texture> m_Cookie;
    bool m_DrawHalo;
    bool m_ActuallyLightmapped;
    PPtr<Flare> m_Flare;
    int m_RenderMode;
    BitField m_CullingMask;
    int m_Lightmapping;

    // Derived, not stored.
    ListNode<Light> m_ManagerNode;
    Matrix4x4f m_WorldToLocal;
    Vector3f m_WorldPosition;
    ColorRGBAf m_FinalColor;
    float m_CotanHalfSpotAngle;
    float m_InvCosHalfSpotAngle;
    int m_LightTextureID;
    int m_LightMatrixKind;
    int m_LightKeyword;
    int m_HaloHandle;
    int m_FlareHandle;
    GfxVertexLight m_VertexLightCache;
    bool m_VertexLightCacheValid;
};

// The fixed-function lights of a vertex-lit pass: the ambient, then the listed lights in order
// (null entries skipped), the remaining device lights off.
void SetupVertexLights(const std::vector<Light*>& lights);
// The light's rectangle (normalized to the viewport) as the device's scissor rectangle.
void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, bool intoRenderTexture, GfxDevice& device);
void ClearScissorRect(bool restorePrevious, const int previousRect[4], GfxDevice& device);

template<class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    Super::Transfer(transfer);
    transfer.Transfer(m_Type, "m_Type", (TransferMetaFlags)2048);
    transfer.Transfer(m_Color, "m_Color", (TransferMetaFlags)2048);
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", (TransferMetaFlags)2048);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", (TransferMetaFlags)2048);
    // Files of version 2 and older have no cookie size: theirs followed the spot angle.
    if (transfer.IsVersionSmallerOrEqual(2))
        m_CookieSize = m_SpotAngle * 2.0f;
    else
        transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", (TransferMetaFlags)2048);
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped", (TransferMetaFlags)0x800000);
    transfer.Align();
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
}
