// QualitySettings: the global manager (class ID 47, slot 11) of the game's graphics quality
// levels and the level in use, remembered in the player preference "KorvaGraphicsQuality";
// its stored form, with the conversions of older layouts.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Serialize/SerializeUtility.h"

// One quality level: the rendering limits the engine reads while the level is current.
struct QualitySetting
{
    DECLARE_SERIALIZE(QualitySetting)

    KorvaStr name = "Fastest";
    int pixelLightCount = 0;
    int shadows = 0;
    int shadowResolution = 0;
    int shadowProjection = 1;
    int shadowCascades = 1;
    float shadowDistance = 15.0f;
    int blendWeights = 1;
    int textureQuality = 1;
    int anisotropicTextures = 0;
    int antiAliasing = 0;
    int vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    float lodBias = 0.3f;
    int maximumLODLevel = 0;
    int particleRaycastBudget = 4;

    // Clamps every limit to the values the renderers accept.
    void CheckConsistency();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class QualitySettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(QualitySettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<QualitySetting, stl_allocator<QualitySetting, kMemManagerId> > QualitySettingsVector;
    typedef std::vector<KorvaStr, stl_allocator<KorvaStr, kMemManagerId> > NameVector;
    enum { kDefaultLevelCount = 6, kGoodLevel = 3 };

    QualitySettings(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;

    // The six default levels, from "Fastest" to "Fantastic".
    static QualitySettingsVector InitializeDefaultQualitySettings();
    static const char* const kDefaultLevelNames[kDefaultLevelCount];

    int GetQualitySettingsCount() const { return (int)m_QualitySettings.size(); }
    const QualitySetting& GetCurrent() const { return m_QualitySettings[m_CurrentQuality]; }
    const QualitySettingsVector& GetQualitySettings() const { return m_QualitySettings; }
    int GetCurrentIndex() const { return m_CurrentQuality; }
    NameVector GetQualitySettingsNames() const;

    void SetCurrentIndex(int index, bool applyExpensiveChanges);
    bool SetCurrent(const KorvaStr& name, bool applyExpensiveChanges);
    // Pushes the current level's cached values; answers whether the rendering surface was asked
    // for again (anti-aliasing or vSync differ from the level at the previous index).
    bool ApplySettings(int previousIndex, bool applyExpensiveChanges);
    void ApplyExpensiveSettings();
    float GetShadowDistanceForRendering() const { return GetCurrent().shadowDistance; }
    // The maximum LOD level given to the LOD groups: never below the stripped one while playing.
    int CalculateMaximumLODLevel(bool worldIsPlaying) const;

    void SetPixelLightCount(int count) { Current().pixelLightCount = count; }
    void SetSoftParticles(bool enabled) { Current().softParticles = enabled; }
    void SetSoftVegetation(bool enabled) { Current().softVegetation = enabled; }
    void SetShadowDistance(float distance);
    void SetShadowDistanceTemporarily(float distance) { SetShadowDistance(distance); }
    void SetShadowCascades(int cascades);
    void SetShadowProjection(int projection);
    // These answer whether the rendering surface was asked for again.
    bool SetAntiAliasing(int samples);
    bool SetVSyncCount(int count);
    void SetMasterTextureLimit(int limit);
    void SetBlendWeights(int weights);
    void SetParticleRaycastBudget(int budget);
    void SetMaximumLODLevel(int level);
    void SetAnisotropicTextures(int mode);
    void SetLODBias(float bias);

    // Stored data of version 4 and older: the stand-alone default becomes the current level and
    // exactly six levels get the default names.
    void ConvertFromVersion4(int defaultStandaloneQuality);
    // Stored data of version 3 and older held six named records; version 2 and older had no
    // shadow projection choice (0).
    void ConvertFromNamedRecords(QualitySettingsVector& levels, bool storedBeforeShadowProjection);

    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }

private:
    // Stored levels made consistent, with a warning for each value that had to change.
    void CorrectStoredLevels();
    QualitySetting& Current() { return m_QualitySettings[m_CurrentQuality]; }
    void ClampCurrentIndex();
    bool SetExpensiveValue(int& field, int value);
    template<class T> void SetCheapValue(T& field, T value);

    QualitySettingsVector m_QualitySettings;
    int m_StrippedMaximumLODLevel;
    int m_CurrentQuality;
};

QualitySettings& GetQualitySettings();
QualitySettings* GetQualitySettingsPtr();

template<class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    const TransferMetaFlags kFlags = (TransferMetaFlags)0x800;
    transfer.SetVersion(2);
    transfer.Transfer(name, "name", kFlags);
    transfer.Transfer(pixelLightCount, "pixelLightCount", kFlags);
    transfer.Transfer(shadows, "shadows", kFlags);
    transfer.Transfer(shadowResolution, "shadowResolution", kFlags);
    transfer.Transfer(shadowProjection, "shadowProjection", kFlags);
    transfer.Transfer(shadowCascades, "shadowCascades", kFlags);
    transfer.Transfer(shadowDistance, "shadowDistance", kFlags);
    transfer.Transfer(blendWeights, "blendWeights", kFlags);
    transfer.Transfer(textureQuality, "textureQuality", kFlags);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kFlags);
    transfer.Transfer(antiAliasing, "antiAliasing", kFlags);
    transfer.Transfer(softParticles, "softParticles", kFlags);
    transfer.Transfer(softVegetation, "softVegetation", (TransferMetaFlags)0x801);
    transfer.Align();
    // Version 1 levels chose vertical sync with a flag.
    if (transfer.IsOldVersion(1))
    {
        bool syncToVBL = false;
        transfer.Transfer(syncToVBL, "syncToVBL", (TransferMetaFlags)0x801);
        vSyncCount = syncToVBL ? 1 : 0;
    }
    else
        transfer.Transfer(vSyncCount, "vSyncCount", kFlags);
    transfer.Transfer(lodBias, "lodBias", kFlags);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", kFlags);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", kFlags);
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    const TransferMetaFlags kFlags = (TransferMetaFlags)0x800;
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kFlags);
    if (transfer.IsVersionSmallerOrEqual(3))
    {
        // Each stored record is read over its default level; a missing one keeps the default.
        QualitySettingsVector levels = InitializeDefaultQualitySettings();
        for (int i = 0; i < kDefaultLevelCount; ++i)
            transfer.Transfer(levels[i], kDefaultLevelNames[i], kFlags);
        ConvertFromNamedRecords(levels, transfer.IsVersionSmallerOrEqual(2));
    }
    else
        transfer.Transfer(m_QualitySettings, "m_QualitySettings", kFlags);
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");

    if (transfer.IsVersionSmallerOrEqual(4))
    {
        int defaultStandaloneQuality = 3;
        int defaultWebPlayerQuality = 3;
        int defaultMobileQuality = 2;
        transfer.Transfer(defaultStandaloneQuality, "m_DefaultStandaloneQuality");
        transfer.Transfer(defaultWebPlayerQuality, "m_DefaultWebPlayerQuality");
        transfer.Transfer(defaultMobileQuality, "m_DefaultMobileQuality");
        transfer.Transfer(m_CurrentQuality, "m_EditorQuality");
        ConvertFromVersion4(defaultStandaloneQuality);
    }
}
