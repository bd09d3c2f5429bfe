// RenderSettings: the engine class with class ID 104, derived from LevelGameManager, in
// manager-context slot 18: the scene-wide ambient light, the strengths lights give their halos
// and flares, and the cookie spot lights use when they have none of their own.
#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"

class Texture2D;

class RenderSettings : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(RenderSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    RenderSettings(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    // In gamma space.
    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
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
    PPtr<Texture2D> m_SpotCookie;
};

RenderSettings* GetRenderSettingsPtr();

template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
