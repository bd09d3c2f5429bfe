// RenderSettings: the level game manager (class ID 104, manager-context slot 18) with the scene's
// look: fog, ambient light, the default sky material, the strengths lights give their halos and
// flares, the halo fall-off texture and the cookie spot lights use when they have none of their
// own. It pushes fog into the shader globals and device vectors when it wakes or changes.
#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
// The stored references name their classes.
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"

class RenderSettings : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(RenderSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    RenderSettings(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Fog density and halo strength are kept in 0..1.
    void CheckConsistency() override;

    // Fog group: each setter applies the fog again.
    void SetUseFog(bool fog);
    void SetUseFogNoDirty(bool fog) { SetUseFog(fog); }
    void SetFogMode(FogMode mode);
    void SetFogColor(const ColorRGBAf& color);
    void SetFogDensity(float density);
    void SetLinearFogStart(float start);
    void SetLinearFogEnd(float end);
    // In gamma space; it reaches the device only through SetupAmbient.
    void SetAmbientLight(const ColorRGBAf& color);
    bool GetUseFog() const { return m_Fog; }
    FogMode GetFogMode() const { return (FogMode)m_FogMode; }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    float GetFogDensity() const { return m_FogDensity; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }

    // Flare and halo group: each setter refreshes every light's halo and flare.
    void SetHaloStrength(float strength);
    void SetFlareStrength(float strength);
    void SetFlareFadeSpeed(float speed);
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }

    void SetSkyboxMaterial(Korva::Material* material);
    // Loaded on demand; null when unset or gone.
    Korva::Material* GetSkyboxMaterial() const;
    PPtr<Texture2D> GetHaloTexture() const { return m_HaloTexture; }
    void SetHaloTexture(PPtr<Texture2D> texture) { m_HaloTexture = texture; }
    PPtr<Texture2D> GetSpotCookie() const { return m_SpotCookie; }
    void SetSpotCookie(PPtr<Texture2D> texture) { m_SpotCookie = texture; }

    // The effective fog into the shader system's global fog mode and the device's fog vectors.
    void ApplyFog();
    // The ambient in the active colour space, halved, as the device's fixed-function ambient.
    void SetupAmbient() const;
    // The halo texture, else the built-in one, as the global "_HaloFalloff".
    void ApplyHaloTexture();
    void ApplyFlareAndHaloStrength();
    // The part of a flare's light at that distance that fog swallows; 0 without fog.
    float CalcFogFactor(float distance) const;
    // The scene's spot cookie, else the built-in "Soft.psd", else null.
    Texture2D* GetDefaultSpotCookie();

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

private:
    ColorRGBAf m_AmbientLight;
    float m_HaloStrength;
    float m_FlareStrength;
    float m_FlareFadeSpeed;
    bool m_Fog;
    int m_FogMode;
    ColorRGBAf m_FogColor;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    float m_FogDensity;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Korva::Material> m_SkyboxMaterial;
};

RenderSettings* GetRenderSettingsPtr();

template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(1);
    Super::Transfer(transfer);
    transfer.Transfer(m_Fog, "m_Fog", (TransferMetaFlags)2048);
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", (TransferMetaFlags)2048);
    transfer.Transfer(m_FogMode, "m_FogMode", (TransferMetaFlags)2048);
    transfer.Transfer(m_FogDensity, "m_FogDensity", (TransferMetaFlags)2048);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", (TransferMetaFlags)2048);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", (TransferMetaFlags)2048);
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", (TransferMetaFlags)2048);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", (TransferMetaFlags)2048);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
}
