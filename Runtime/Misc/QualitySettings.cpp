// QualitySettings: the default levels, validation of stored levels, selection of the current
// level with its player preference, and the per-value setters of the script API.
#include "Runtime/Misc/QualitySettings.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// SetCurrentIndex writes the level index under this key and AwakeFromLoad reads it back. With
// another key, the choices players have already saved would no longer be found.
const char kGraphicsQualityPreference[] = "KorvaGraphicsQuality";

// With high below low the result is high, so callers that work high out from the level count keep
// it at 0 or more.
int Clamp(int value, int low, int high)
{
    return std::min(std::max(value, low), high);
}

// 1, 2 or 4; 3 becomes 2.
int ClampPowerOfTwoUpTo4(int value)
{
    // After the clamp 3 is the only value left that is not a power of two.
    value = Clamp(value, 1, 4);
    return value == 3 ? 2 : value;
}
}

// In the order of the rows in InitializeDefaultQualitySettings. ConvertFromVersion4 also gives
// these names out by index, so moving one renames levels in converted data.
const char* const QualitySettings::kDefaultLevelNames[kDefaultLevelCount] = {
    "Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"
};

// Moves each checked value to one that is supported. A second run changes nothing more, and
// CorrectStoredLevels relies on the difference between before and after to find what to warn
// about.
void QualitySetting::CheckConsistency()
{
    pixelLightCount = std::max(pixelLightCount, 0);
    shadows = Clamp(shadows, 0, 2);
    shadowResolution = Clamp(shadowResolution, 0, 3);
    shadowProjection = Clamp(shadowProjection, 0, 1);
    shadowCascades = shadowCascades <= 0 ? 1 : ClampPowerOfTwoUpTo4(shadowCascades);
    // Rounds down to 0, 2, 4 or 8 samples. A single sample is the same as none and becomes 0; 5
    // gives 4 and 16 gives 8.
    if (antiAliasing <= 1)
        antiAliasing = 0;
    else if (antiAliasing <= 3)
        antiAliasing = 2;
    else if (antiAliasing <= 7)
        antiAliasing = 4;
    else
        antiAliasing = 8;
    shadowDistance = std::max(shadowDistance, 0.0f);
    blendWeights = ClampPowerOfTwoUpTo4(blendWeights);
    textureQuality = Clamp(textureQuality, 0, 10);
    anisotropicTextures = Clamp(anisotropicTextures, 0, 3);
    vSyncCount = Clamp(vSyncCount, 0, 2);
    // Written as a negation so that NaN, for which every comparison is false, becomes 0 too; a
    // test for lodBias <= 0 would let it through.
    if (!(lodBias > 0.0f))
        lodBias = 0.0f;
    maximumLODLevel = Clamp(maximumLODLevel, 0, 7);
}

// Starts without any level; Reset, loading or CheckConsistency has to supply one before the
// current level can be read.
QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_StrippedMaximumLODLevel(0)
    , m_CurrentQuality(0)
{
}

void QualitySettings::InitializeClass()
{
}

void QualitySettings::CleanupClass()
{
}

QualitySettings::QualitySettingsVector QualitySettings::InitializeDefaultQualitySettings()
{
    struct Row
    {
        // The rows below are filled by position, so the order of these fields and the order of the
        // columns must change together.
        int pixelLightCount, shadows, shadowResolution, shadowCascades;
        float shadowDistance;
        int blendWeights, textureQuality, anisotropicTextures, antiAliasing, vSyncCount;
        bool softParticles, softVegetation;
        float lodBias;
        int particleRaycastBudget;
    };
    // One row per name in kDefaultLevelNames. The shadow projection and the maximum LOD level have
    // no column, so they keep the values a new QualitySetting starts with.
    static const Row kRows[kDefaultLevelCount] = {
        { 0, 0, 0, 1, 15.0f, 1, 1, 0, 0, 0, false, false, 0.3f, 4 },
        { 0, 0, 0, 1, 20.0f, 2, 0, 0, 0, 0, false, false, 0.4f, 16 },
        { 1, 1, 0, 1, 20.0f, 2, 0, 1, 0, 0, false, false, 0.7f, 64 },
        { 2, 2, 1, 2, 40.0f, 2, 0, 1, 0, 1, false, true, 1.0f, 256 },
        { 3, 2, 2, 2, 70.0f, 4, 0, 2, 2, 1, true, true, 1.5f, 1024 },
        { 4, 2, 2, 4, 150.0f, 4, 0, 2, 2, 1, true, true, 2.0f, 4096 },
    };
    QualitySettingsVector levels(kDefaultLevelCount);
    for (int i = 0; i < kDefaultLevelCount; ++i)
    {
        const Row& row = kRows[i];
        QualitySetting& level = levels[i];
        level.name = kDefaultLevelNames[i];
        level.pixelLightCount = row.pixelLightCount;
        level.shadows = row.shadows;
        level.shadowResolution = row.shadowResolution;
        level.shadowCascades = row.shadowCascades;
        level.shadowDistance = row.shadowDistance;
        level.blendWeights = row.blendWeights;
        level.textureQuality = row.textureQuality;
        level.anisotropicTextures = row.anisotropicTextures;
        level.antiAliasing = row.antiAliasing;
        level.vSyncCount = row.vSyncCount;
        level.softParticles = row.softParticles;
        level.softVegetation = row.softVegetation;
        level.lodBias = row.lodBias;
        level.particleRaycastBudget = row.particleRaycastBudget;
    }
    return levels;
}

// Restores the levels and the index only: the player preference is not written and nothing is
// applied.
void QualitySettings::Reset()
{
    Super::Reset();
    m_QualitySettings = InitializeDefaultQualitySettings();
    m_CurrentQuality = kGoodLevel;
}

// With no levels the upper end would be -1, so it is held at 0 and the index stays 0.
void QualitySettings::ClampCurrentIndex()
{
    m_CurrentQuality = Clamp(m_CurrentQuality, 0, std::max(GetQualitySettingsCount() - 1, 0));
}

// The list is filled first, so that there is a level to check and the index is clamped against the
// final count. An empty list with index 5 ends as the one Good level with index 0.
void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(InitializeDefaultQualitySettings()[kGoodLevel]);
    for (QualitySetting& level : m_QualitySettings)
        level.CheckConsistency();
    ClampCurrentIndex();
}

void QualitySettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Stored levels are checked as they arrive: a value no reader supports is corrected, with a
    // warning. Stored data may also hold no level at all; every reader needs a current one.
    if ((mode & kAwakeLoadedFromDisk) != 0)
        CorrectStoredLevels();
    else if (m_QualitySettings.empty())
        CheckConsistency();
    // The player's saved choice wins over the stored index, which serves only when there is no
    // preference. The choice may have been saved when there were more levels, so it is clamped
    // again.
    m_CurrentQuality = PlayerPrefs::GetInt(kGraphicsQualityPreference, m_CurrentQuality);
    ClampCurrentIndex();
    // With -1 there is no earlier level to compare with, so loading does not ask for a new screen
    // surface.
    ApplySettings(-1, false);
}

void QualitySettings::CorrectStoredLevels()
{
    // Pointers to members let one loop compare all the fields. A field that
    // QualitySetting::CheckConsistency corrects but that is in neither table would change without
    // a warning.
    struct IntField { const char* name; int QualitySetting::*field; };
    static const IntField kIntFields[] = {
        { "pixelLightCount", &QualitySetting::pixelLightCount }, { "shadows", &QualitySetting::shadows },
        { "shadowResolution", &QualitySetting::shadowResolution }, { "shadowProjection", &QualitySetting::shadowProjection },
        { "shadowCascades", &QualitySetting::shadowCascades }, { "blendWeights", &QualitySetting::blendWeights },
        { "textureQuality", &QualitySetting::textureQuality }, { "anisotropicTextures", &QualitySetting::anisotropicTextures },
        { "antiAliasing", &QualitySetting::antiAliasing }, { "vSyncCount", &QualitySetting::vSyncCount },
        { "maximumLODLevel", &QualitySetting::maximumLODLevel },
    };
    struct FloatField { const char* name; float QualitySetting::*field; };
    static const FloatField kFloatFields[] = { { "shadowDistance", &QualitySetting::shadowDistance }, { "lodBias", &QualitySetting::lodBias } };

    PersistentManager* persistentManager = GetPersistentManagerPtr();
    const KorvaStr file = persistentManager != nullptr ? persistentManager->GetPathName(GetInstanceID()) : KorvaStr();
    // May point into the text held by file, which therefore has to live as long as the warnings
    // that use it.
    const char* source = file.empty() ? "the stored quality settings" : file.c_str();
    // A newly constructed level supplies the finite replacements for distances and biases that are
    // not finite.
    const QualitySetting defaults;
    for (QualitySetting& level : m_QualitySettings)
    {
        // Copied before anything is corrected, so that the warnings can show the value as it was
        // stored.
        const QualitySetting stored = level;
        // The clamps below keep a NaN distance and take an infinite one or bias as it is.
        for (const FloatField& each : kFloatFields)
        {
            if (!std::isfinite(level.*each.field))
                level.*each.field = defaults.*each.field;
        }
        level.CheckConsistency();
        for (const IntField& each : kIntFields)
        {
            if (stored.*each.field != level.*each.field)
                WarningStringObject(Format("Quality level '%s' in %s has %s %d, which is not supported; %d is used.", level.name.c_str(), source, each.name, stored.*each.field, level.*each.field), this);
        }
        // Exact comparison is right here: an untouched value equals its copy, and a stored NaN
        // differs from everything, so its replacement is reported.
        for (const FloatField& each : kFloatFields)
        {
            if (stored.*each.field != level.*each.field)
                WarningStringObject(Format("Quality level '%s' in %s has %s %g, which is not supported; %g is used.", level.name.c_str(), source, each.name, (double)(stored.*each.field), (double)(level.*each.field)), this);
        }
    }
    // The levels are already corrected; this call adds a level when none was stored and clamps the
    // index.
    CheckConsistency();
}

QualitySettings::NameVector QualitySettings::GetQualitySettingsNames() const
{
    NameVector names;
    for (const QualitySetting& level : m_QualitySettings)
        names.push_back(level.name);
    return names;
}

// The old index is kept before it is overwritten, since ApplySettings compares the two levels. The
// preference gets the clamped index: with six levels, asking for 9 selects and saves 5.
void QualitySettings::SetCurrentIndex(int index, bool applyExpensiveChanges)
{
    const int previous = m_CurrentQuality;
    m_CurrentQuality = Clamp(index, 0, std::max(GetQualitySettingsCount() - 1, 0));
    PlayerPrefs::SetInt(kGraphicsQualityPreference, m_CurrentQuality);
    ApplySettings(previous, applyExpensiveChanges);
}

// The first level with the name wins if two share it. An unknown name returns false and leaves the
// level and the preference as they were.
bool QualitySettings::SetCurrent(const KorvaStr& name, bool applyExpensiveChanges)
{
    for (int i = 0; i < GetQualitySettingsCount(); ++i)
    {
        if (m_QualitySettings[i].name == name)
        {
            SetCurrentIndex(i, applyExpensiveChanges);
            return true;
        }
    }
    return false;
}

int QualitySettings::CalculateMaximumLODLevel(bool worldIsPlaying) const
{
    int level = GetCurrent().maximumLODLevel;
    // The larger value wins, and only while the world is playing: a level set to 0 with a stripped
    // level of 2 gives 2 in play and 0 otherwise.
    if (worldIsPlaying)
        level = std::max(level, m_StrippedMaximumLODLevel);
    return level;
}

// The texture and LOD values are applied on every call that finds a level. The result tells
// whether the screen surface was also asked for again.
bool QualitySettings::ApplySettings(int previousIndex, bool applyExpensiveChanges)
{
    if (m_QualitySettings.empty())
        return false;
    Texture::SetAnisoLimit(GetCurrent().anisotropicTextures);
    Texture::SetMasterTextureLimit(GetCurrent().textureQuality, true);
    // Loading may create the LOD group manager after the settings were first applied.
    if (LODGroupManager* lodGroups = GetLODGroupManagerPtr())
    {
        lodGroups->SetLODBias(GetCurrent().lodBias);
        lodGroups->SetMaximumLODLevel(CalculateMaximumLODLevel(IsWorldPlaying()));
    }
    // A previous index outside the list, such as the -1 passed by AwakeFromLoad and SetCheapValue,
    // means there is nothing to compare with.
    if (!applyExpensiveChanges || previousIndex < 0 || previousIndex >= GetQualitySettingsCount())
        return false;
    const QualitySetting& previous = m_QualitySettings[previousIndex];
    const QualitySetting& current = GetCurrent();
    // Only the sample count and the sync need a new surface, so levels that agree on both are
    // switched without one.
    if (previous.antiAliasing == current.antiAliasing && previous.vSyncCount == current.vSyncCount)
        return false;
    ApplyExpensiveSettings();
    return true;
}

void QualitySettings::ApplyExpensiveSettings()
{
    // Asks the screen manager for the resolution it already has (or is about to get), so the
    // surface is made again with the new sample count and sync at the end of the frame.
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    // -1 marks a value nobody has requested. A pending request comes before the present state, as
    // otherwise this call would undo a resolution change asked for earlier in the same frame.
    const int width = screen->GetRequestedWidth() != -1 ? screen->GetRequestedWidth() : screen->GetWidth();
    const int height = screen->GetRequestedHeight() != -1 ? screen->GetRequestedHeight() : screen->GetHeight();
    // The requested value has three states, -1 for none, 0 for windowed and 1 for fullscreen, so
    // it is compared with 1 and not used as a bool.
    const bool fullscreen = screen->GetRequestedFullscreen() != -1 ? screen->GetRequestedFullscreen() == 1 : screen->IsFullScreen();
    const int refreshRate = screen->GetRequestedRefreshRate() != -1 ? screen->GetRequestedRefreshRate() : screen->GetCurrentResolution().refreshRate;
    screen->RequestResolution(width, height, fullscreen, refreshRate);
}

// The shadow setters write straight to the current level: ApplySettings passes no shadow value on,
// so there is nothing to apply.
void QualitySettings::SetShadowDistance(float distance)
{
    Current().shadowDistance = std::max(distance, 0.0f);
}

void QualitySettings::SetShadowCascades(int cascades)
{
    // Corrected on the way in, since CheckConsistency is not run here: 0 gives 1, 3 gives 2 and 8
    // gives 4.
    Current().shadowCascades = ClampPowerOfTwoUpTo4(cascades);
}

void QualitySettings::SetShadowProjection(int projection)
{
    Current().shadowProjection = Clamp(projection, 0, 1);
}

// The field must belong to the current level. An equal value returns false at once and asks
// nothing of the screen.
bool QualitySettings::SetExpensiveValue(int& field, int value)
{
    if (field == value)
        return false;
    field = value;
    // The raw value is corrected in place before the surface is requested, so the unsupported
    // number is never the one in effect.
    CheckConsistency();
    ApplyExpensiveSettings();
    return true;
}

bool QualitySettings::SetAntiAliasing(int samples)
{
    return SetExpensiveValue(Current().antiAliasing, samples);
}

bool QualitySettings::SetVSyncCount(int count)
{
    return SetExpensiveValue(Current().vSyncCount, count);
}

// For values that need no new surface: passing -1 to ApplySettings stops it before the comparison
// of sample count and sync. An equal value does nothing at all.
template<class T>
void QualitySettings::SetCheapValue(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    CheckConsistency();
    ApplySettings(-1, false);
}

void QualitySettings::SetMasterTextureLimit(int limit) { SetCheapValue(Current().textureQuality, limit); }
void QualitySettings::SetBlendWeights(int weights) { SetCheapValue(Current().blendWeights, weights); }
void QualitySettings::SetParticleRaycastBudget(int budget) { SetCheapValue(Current().particleRaycastBudget, budget); }
void QualitySettings::SetMaximumLODLevel(int level) { SetCheapValue(Current().maximumLODLevel, level); }
void QualitySettings::SetAnisotropicTextures(int mode) { SetCheapValue(Current().anisotropicTextures, mode); }
// A bias that is negative or NaN ends as 0 through CheckConsistency.
void QualitySettings::SetLODBias(float bias) { SetCheapValue(Current().lodBias, bias); }

void QualitySettings::ConvertFromVersion4(int defaultStandaloneQuality)
{
    // Taken over whatever the number of levels, and not clamped here; AwakeFromLoad clamps it
    // later.
    m_CurrentQuality = defaultStandaloneQuality;
    // Names are matched to levels by position alone, which holds only when the list has exactly
    // the default number of levels.
    if (GetQualitySettingsCount() != kDefaultLevelCount)
        return;
    for (int i = 0; i < kDefaultLevelCount; ++i)
        m_QualitySettings[i].name = kDefaultLevelNames[i];
}

// Takes the levels over by swapping, so the caller's vector is left with the previous ones.
// Records from before shadow projection was stored are set to 0 instead of keeping the value a new
// level starts with.
void QualitySettings::ConvertFromNamedRecords(QualitySettingsVector& levels, bool storedBeforeShadowProjection)
{
    if (storedBeforeShadowProjection)
    {
        for (QualitySetting& level : levels)
            level.shadowProjection = 0;
    }
    m_QualitySettings.swap(levels);
}

// The cast is unchecked, here and in the pointer form below, so this slot of the manager context
// must hold a QualitySettings.
QualitySettings& GetQualitySettings()
{
    return static_cast<QualitySettings&>(GetManagerFromContext(ManagerContext::kQualitySettings));
}

QualitySettings* GetQualitySettingsPtr()
{
    return static_cast<QualitySettings*>(GetManagerPtrFromContext(ManagerContext::kQualitySettings));
}

IMPLEMENT_CLASS(QualitySettings)
IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

IMPLEMENT_REGISTER_CLASS(QualitySettings, &QualitySettings::InitializeClass, nullptr, &QualitySettings::CleanupClass)
