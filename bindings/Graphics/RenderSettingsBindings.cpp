// The internal calls of the static script classes RenderSettings (the loaded level's fog, ambient
// light, halo and flare strengths and sky) and QualitySettings (the quality levels, the current
// one and its settings, the device's queued frames and the colour space). Each checks that it runs
// on the main thread. Without the manager (no level loaded, no settings read yet) getters answer
// zeros and setters do nothing.
#include "bindings/Graphics/RenderSettingsBindings.h"

#include <algorithm>
#include <vector>

#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"

namespace RenderSettingsBindings
{
namespace
{
// The device never queues more than this many frames on a script's request; -1 lets it choose.
const int kMinQueuedFrames = -1;
// Upper end of the clamp in the maxQueuedFrames setter; the getter does not apply it to what the
// device reports.
const int kMaxQueuedFrames = 10;

// ---- RenderSettings ------------------------------------------------------------------------

ScriptingBool RenderSettings_Get_Custom_PropFog()
{
    // The check comes before the manager is touched and carries the name of the script member. The
    // entry points below keep the same order.
    SCRIPTINGAPI_THREAD_CHECK("get_fog");
    // The manager is looked up on every call and not kept, so no pointer is held here from one
    // level to the next.
    const RenderSettings* settings = GetRenderSettingsPtr();
    // The && binds tighter than the ?:, so a missing manager and fog that is off both give 0, and
    // script sees exactly 0 or 1.
    return settings != nullptr && settings->GetUseFog() ? 1 : 0;
}

// Script booleans arrive as numbers; comparing with 0 makes any non-zero value count as true.
void RenderSettings_Set_Custom_PropFog(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_fog");
    // The pointer lives only inside the condition, so without a manager the value is dropped
    // without a message or an exception.
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetUseFog(value != 0);
}

// The mode crosses to script as a plain number. The 0 given without a manager is a fallback and
// does not say that a mode was chosen.
int RenderSettings_Get_Custom_PropFogMode()
{
    SCRIPTINGAPI_THREAD_CHECK("get_fogMode");
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? (int)settings->GetFogMode() : 0;
}

// Any number is stored as the script gives it.
void RenderSettings_Set_Custom_PropFogMode(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_fogMode");
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFogMode((FogMode)value);
}

// A colour is handed back through the caller's pointer instead of as a return value. Both cases
// write it, so the script variable is filled even when no level is loaded, then with alpha 0 as
// well.
void RenderSettings_CUSTOM_INTERNAL_get_fogColor(ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_fogColor");
    const RenderSettings* settings = GetRenderSettingsPtr();
    *value = settings != nullptr ? settings->GetFogColor() : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}

void RenderSettings_CUSTOM_INTERNAL_set_fogColor(const ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_fogColor");
    // The pointed-to colour is read only when there is a manager to take it.
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFogColor(*value);
}

// A result of 0 can mean a density of 0 or no manager; script cannot tell the two apart from this
// value.
float RenderSettings_Get_Custom_PropFogDensity()
{
    SCRIPTINGAPI_THREAD_CHECK("get_fogDensity");
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetFogDensity() : 0.0f;
}

// The number is passed on as given. No range is applied at this point, so a limit would have to
// come from the settings themselves.
void RenderSettings_Set_Custom_PropFogDensity(float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_fogDensity");
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFogDensity(value);
}

// The script's start distance is the settings' linear fog start, so the names differ on the two
// sides; the end distance below is mapped likewise.
float RenderSettings_Get_Custom_PropFogStartDistance()
{
    SCRIPTINGAPI_THREAD_CHECK("get_fogStartDistance");
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetLinearFogStart() : 0.0f;
}

void RenderSettings_Set_Custom_PropFogStartDistance(float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_fogStartDistance");
    // Start and end are stored by separate calls and not compared with each other here, so a
    // script may set them in either order.
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetLinearFogStart(value);
}

float RenderSettings_Get_Custom_PropFogEndDistance()
{
    SCRIPTINGAPI_THREAD_CHECK("get_fogEndDistance");
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetLinearFogEnd() : 0.0f;
}

void RenderSettings_Set_Custom_PropFogEndDistance(float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_fogEndDistance");
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetLinearFogEnd(value);
}

// Works like the fog colour getter: the result goes through the pointer, and all four components
// are 0 without a manager.
void RenderSettings_CUSTOM_INTERNAL_get_ambientLight(ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_ambientLight");
    const RenderSettings* settings = GetRenderSettingsPtr();
    *value = settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
}

void RenderSettings_CUSTOM_INTERNAL_set_ambientLight(const ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_ambientLight");
    // The colour is passed by reference from the script's own variable and handed on with its
    // alpha.
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetAmbientLight(*value);
}

// Halo strength, flare strength and flare fade speed follow one pattern: the settings' value, or 0
// without a manager.
float RenderSettings_Get_Custom_PropHaloStrength()
{
    SCRIPTINGAPI_THREAD_CHECK("get_haloStrength");
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetHaloStrength() : 0.0f;
}

void RenderSettings_Set_Custom_PropHaloStrength(float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_haloStrength");
    // As with the fog numbers, no clamping happens here; script may pass a negative or very large
    // strength and the settings receive it.
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetHaloStrength(value);
}

float RenderSettings_Get_Custom_PropFlareStrength()
{
    SCRIPTINGAPI_THREAD_CHECK("get_flareStrength");
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetFlareStrength() : 0.0f;
}

void RenderSettings_Set_Custom_PropFlareStrength(float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_flareStrength");
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFlareStrength(value);
}

float RenderSettings_Get_Custom_PropFlareFadeSpeed()
{
    SCRIPTINGAPI_THREAD_CHECK("get_flareFadeSpeed");
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetFlareFadeSpeed() : 0.0f;
}

void RenderSettings_Set_Custom_PropFlareFadeSpeed(float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_flareFadeSpeed");
    // The value goes on as a plain float, without a conversion or a statement of its unit at this
    // point.
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFlareFadeSpeed(value);
}

ScriptingObjectPtr RenderSettings_Get_Custom_PropSkybox()
{
    SCRIPTINGAPI_THREAD_CHECK("get_skybox");
    const RenderSettings* settings = GetRenderSettingsPtr();
    // Script receives the wrapper of the sky material, not the native pointer. Without a manager
    // the answer is a null reference.
    return settings != nullptr ? Scripting::ScriptingWrapperFor(settings->GetSkyboxMaterial()) : nullptr;
}

// A destroyed material resolves to none and clears the sky.
void RenderSettings_Set_Custom_PropSkybox(ReadOnlyScriptingObjectOfType<Korva::Material> value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_skybox");
    // The reference is resolved before the manager is looked up. A null result is passed on
    // deliberately, since that is how the sky is removed.
    Korva::Material* material = value.GetPtr();
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetSkyboxMaterial(material);
}

// ---- QualitySettings -----------------------------------------------------------------------

// The settings with a current level to read and write; null before any level exists (settings
// that were never woken), which the members treat as no settings.
QualitySettings* QualityWithLevels()
{
    // An existing manager is not enough: with an empty list there is no current level to refer to,
    // so the count is tested too. Members that touch the current level come through here.
    QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr && settings->GetQualitySettingsCount() > 0 ? settings : nullptr;
}

// Gives a pointer into the settings' own list. The getters use it at once and do not keep it; it
// is const because changes have to go through the setters of QualitySettings.
const QualitySetting* CurrentLevel()
{
    const QualitySettings* settings = QualityWithLevels();
    return settings != nullptr ? &settings->GetCurrent() : nullptr;
}

ScriptingArrayPtr QualitySettings_Get_Custom_PropNames()
{
    SCRIPTINGAPI_THREAD_CHECK("get_names");
    std::vector<KorvaStr> names;
    // Asks for the manager directly and not through QualityWithLevels, because an empty list is no
    // special case here: it simply gives no names, the same as a missing manager.
    if (const QualitySettings* settings = GetQualitySettingsPtr())
    {
        // Holding the list in a local variable makes begin and end on the next line belong to the
        // same container, also if the getter returns a new one on each call.
        const QualitySettings::NameVector stored = settings->GetQualitySettingsNames();
        names.assign(stored.begin(), stored.end());
    }
    // Reached with or without a manager, so the conversion to a script array also runs for an
    // empty list.
    return Scripting::StringVectorToMono(names);
}

// Shared by both getters of the level and by the two step calls. It makes no thread check of its
// own, so a caller has to do that first. The 0 for missing levels equals the index of the first
// level.
int CurrentQualityIndex()
{
    const QualitySettings* settings = QualityWithLevels();
    return settings != nullptr ? settings->GetCurrentIndex() : 0;
}

// The index is clamped into the list by the settings, which also remember it.
void SelectQualityLevel(int index, bool applyExpensiveChanges)
{
    // Index and flag are passed on unchecked, so callers may ask for -1 or one past the end.
    // Without levels the request is dropped, which spares the step calls a test of their own.
    if (QualitySettings* settings = QualityWithLevels())
        settings->SetCurrentIndex(index, applyExpensiveChanges);
}

int QualitySettings_CUSTOM_GetQualityLevel()
{
    SCRIPTINGAPI_THREAD_CHECK("GetQualityLevel");
    // Gives the same number as the currentLevel property below, as both read through one helper.
    return CurrentQualityIndex();
}

void QualitySettings_CUSTOM_SetQualityLevel(int index, ScriptingBool applyExpensiveChanges)
{
    SCRIPTINGAPI_THREAD_CHECK("SetQualityLevel");
    // Here the script decides whether the expensive changes are applied, unlike the currentLevel
    // property, which has no room for such an argument.
    SelectQualityLevel(index, applyExpensiveChanges != 0);
}

int QualitySettings_Get_Custom_PropCurrentLevel()
{
    SCRIPTINGAPI_THREAD_CHECK("get_currentLevel");
    return CurrentQualityIndex();
}

void QualitySettings_Set_Custom_PropCurrentLevel(int index)
{
    SCRIPTINGAPI_THREAD_CHECK("set_currentLevel");
    // A property setter receives only the index, so the flag is fixed to true and assigning
    // currentLevel includes the expensive changes.
    SelectQualityLevel(index, true);
}

// At either end the clamp keeps the level, which is applied again.
void QualitySettings_CUSTOM_IncreaseLevel(ScriptingBool applyExpensiveChanges)
{
    SCRIPTINGAPI_THREAD_CHECK("IncreaseLevel");
    // With three levels and index 2 current, this asks for 3 and the clamp gives 2 again. From
    // index 0 it asks for 1, which is the plain step up.
    SelectQualityLevel(CurrentQualityIndex() + 1, applyExpensiveChanges != 0);
}

void QualitySettings_CUSTOM_DecreaseLevel(ScriptingBool applyExpensiveChanges)
{
    SCRIPTINGAPI_THREAD_CHECK("DecreaseLevel");
    // At index 0 this asks for -1, which the clamp turns back into 0. Without any levels the
    // helper also gives 0, but the request is then dropped.
    SelectQualityLevel(CurrentQualityIndex() - 1, applyExpensiveChanges != 0);
}

// This and the level getters that follow read a field of the current level, so their answer may
// change when another level is selected.
int QualitySettings_Get_Custom_PropPixelLightCount()
{
    SCRIPTINGAPI_THREAD_CHECK("get_pixelLightCount");
    const QualitySetting* level = CurrentLevel();
    return level != nullptr ? level->pixelLightCount : 0;
}

void QualitySettings_Set_Custom_PropPixelLightCount(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_pixelLightCount");
    // Writing goes through the manager and not through the level record, which CurrentLevel offers
    // only as const.
    if (QualitySettings* settings = QualityWithLevels())
        settings->SetPixelLightCount(value);
}

int QualitySettings_Get_Custom_PropShadowProjection()
{
    SCRIPTINGAPI_THREAD_CHECK("get_shadowProjection");
    const QualitySetting* level = CurrentLevel();
    // The field is handed out as a number, and 0 stands in when there is no level.
    return level != nullptr ? level->shadowProjection : 0;
}

void QualitySettings_Set_Custom_PropShadowProjection(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_shadowProjection");
    // The number is not checked against the known projections here; it reaches the settings as the
    // script gave it.
    if (QualitySettings* settings = QualityWithLevels())
        settings->SetShadowProjection(value);
}

int QualitySettings_Get_Custom_PropShadowCascades()
{
    SCRIPTINGAPI_THREAD_CHECK("get_shadowCascades");
    const QualitySetting* level = CurrentLevel();
    return level != nullptr ? level->shadowCascades : 0;
}

void QualitySettings_Set_Custom_PropShadowCascades(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_shadowCascades");
    // Passed on unchecked as well, so which cascade counts are accepted is up to the settings.
    if (QualitySettings* settings = QualityWithLevels())
        settings->SetShadowCascades(value);
}

float QualitySettings_Get_Custom_PropShadowDistance()
{
    SCRIPTINGAPI_THREAD_CHECK("get_shadowDistance");
    const QualitySetting* level = CurrentLevel();
    // Without a level the distance is 0, the same number a level with a shadow distance of 0 would
    // give.
    return level != nullptr ? level->shadowDistance : 0.0f;
}

void QualitySettings_Set_Custom_PropShadowDistance(float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_shadowDistance");
    if (QualitySettings* settings = QualityWithLevels())
        settings->SetShadowDistance(value);
}

// The script name and the field differ: masterTextureLimit is read from the level's
// textureQuality. Look for that name when following the value into the settings.
int QualitySettings_Get_Custom_PropMasterTextureLimit()
{
    SCRIPTINGAPI_THREAD_CHECK("get_masterTextureLimit");
    const QualitySetting* level = CurrentLevel();
    return level != nullptr ? level->textureQuality : 0;
}

void QualitySettings_Set_Custom_PropMasterTextureLimit(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_masterTextureLimit");
    if (QualitySettings* settings = QualityWithLevels())
        settings->SetMasterTextureLimit(value);
}

// Here too the names differ: the property anisotropicFiltering is the level's field
// anisotropicTextures.
int QualitySettings_Get_Custom_PropAnisotropicFiltering()
{
    SCRIPTINGAPI_THREAD_CHECK("get_anisotropicFiltering");
    const QualitySetting* level = CurrentLevel();
    return level != nullptr ? level->anisotropicTextures : 0;
}

void QualitySettings_Set_Custom_PropAnisotropicFiltering(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_anisotropicFiltering");
    if (QualitySettings* settings = QualityWithLevels())
        settings->SetAnisotropicTextures(value);
}

float QualitySettings_Get_Custom_PropLodBias()
{
    SCRIPTINGAPI_THREAD_CHECK("get_lodBias");
    const QualitySetting* level = CurrentLevel();
    // The fallback of 0 is not a usual bias but only the sign that no level exists; script code
    // that divides by this value has to expect it.
    return level != nullptr ? level->lodBias : 0.0f;
}

void QualitySettings_Set_Custom_PropLodBias(float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_lodBias");
    if (QualitySettings* settings = QualityWithLevels())
        settings->SetLODBias(value);
}

int QualitySettings_Get_Custom_PropMaximumLODLevel()
{
    SCRIPTINGAPI_THREAD_CHECK("get_maximumLODLevel");
    const QualitySetting* level = CurrentLevel();
    return level != nullptr ? level->maximumLODLevel : 0;
}

void QualitySettings_Set_Custom_PropMaximumLODLevel(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_maximumLODLevel");
    // Sets the limit on the level through the manager; this is separate from lodBias, and neither
    // call touches the other value.
    if (QualitySettings* settings = QualityWithLevels())
        settings->SetMaximumLODLevel(value);
}

// Reads the budget set for the level, not how much of it is still unused.
int QualitySettings_Get_Custom_PropParticleRaycastBudget()
{
    SCRIPTINGAPI_THREAD_CHECK("get_particleRaycastBudget");
    const QualitySetting* level = CurrentLevel();
    return level != nullptr ? level->particleRaycastBudget : 0;
}

void QualitySettings_Set_Custom_PropParticleRaycastBudget(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_particleRaycastBudget");
    if (QualitySettings* settings = QualityWithLevels())
        settings->SetParticleRaycastBudget(value);
}

ScriptingBool QualitySettings_Get_Custom_PropSoftVegetation()
{
    SCRIPTINGAPI_THREAD_CHECK("get_softVegetation");
    const QualitySetting* level = CurrentLevel();
    // A missing level and a level with the setting off both read as 0, by the same short-circuit
    // as in the fog getter.
    return level != nullptr && level->softVegetation ? 1 : 0;
}

void QualitySettings_Set_Custom_PropSoftVegetation(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_softVegetation");
    if (QualitySettings* settings = QualityWithLevels())
        settings->SetSoftVegetation(value != 0);
}

int QualitySettings_Get_Custom_PropMaxQueuedFrames()
{
    SCRIPTINGAPI_THREAD_CHECK("get_maxQueuedFrames");
    // This value belongs to the graphics device and not to a quality level, so it can be read
    // without any levels. With no device the answer is -1, the value that lets the device choose.
    return IsGfxDevice() ? GetGfxDevice().GetMaxBufferedFrames() : kMinQueuedFrames;
}

void QualitySettings_Set_Custom_PropMaxQueuedFrames(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_maxQueuedFrames");
    // The clamp keeps the request in -1 to 10: 25 becomes 10, -5 becomes -1, and 0 passes
    // unchanged. Without a device the request is dropped and not remembered for later.
    if (IsGfxDevice())
        GetGfxDevice().SetMaxBufferedFrames(std::clamp(value, kMinQueuedFrames, kMaxQueuedFrames));
}

// Reads the count stored in the level; the device is not asked, in contrast to maxQueuedFrames.
int QualitySettings_Get_Custom_PropVSyncCount()
{
    SCRIPTINGAPI_THREAD_CHECK("get_vSyncCount");
    const QualitySetting* level = CurrentLevel();
    return level != nullptr ? level->vSyncCount : 0;
}

// A change asks for the current resolution again, through which it takes effect.
void QualitySettings_Set_Custom_PropVSyncCount(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_vSyncCount");
    // Without levels nothing is stored, and so no resolution is requested either.
    if (QualitySettings* settings = QualityWithLevels())
        settings->SetVSyncCount(value);
}

int QualitySettings_Get_Custom_PropAntiAliasing()
{
    SCRIPTINGAPI_THREAD_CHECK("get_antiAliasing");
    const QualitySetting* level = CurrentLevel();
    // Gives the level's setting, which is not a report of what the device is using at the moment.
    return level != nullptr ? level->antiAliasing : 0;
}

void QualitySettings_Set_Custom_PropAntiAliasing(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_antiAliasing");
    // The sample number is not checked at this point; the settings receive whatever the script
    // passes.
    if (QualitySettings* settings = QualityWithLevels())
        settings->SetAntiAliasing(value);
}

// Comes from the player settings, not from the quality levels, so changing the level does not
// alter it. The script's desired space is the field m_ActiveColorSpace as stored, despite that
// field's name.
int QualitySettings_Get_Custom_PropDesiredColorSpace()
{
    SCRIPTINGAPI_THREAD_CHECK("get_desiredColorSpace");
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->m_ActiveColorSpace : 0;
}

int QualitySettings_Get_Custom_PropActiveColorSpace()
{
    SCRIPTINGAPI_THREAD_CHECK("get_activeColorSpace");
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Unlike the desired space, this is the value after validation, so the two properties may give
    // different answers. Neither has a setter in the tables below.
    return settings != nullptr ? settings->GetValidatedColorSpace() : 0;
}

int QualitySettings_Get_Custom_PropBlendWeights()
{
    SCRIPTINGAPI_THREAD_CHECK("get_blendWeights");
    const QualitySetting* level = CurrentLevel();
    // Handed out as the stored number, with 0 when no level exists.
    return level != nullptr ? level->blendWeights : 0;
}

void QualitySettings_Set_Custom_PropBlendWeights(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_blendWeights");
    // Like the other level setters, this changes the setting through the manager and does nothing
    // while the list of levels is empty.
    if (QualitySettings* settings = QualityWithLevels())
        settings->SetBlendWeights(value);
}

// Each name belongs to the function at the same position in the table below. The two lists have 59
// entries each, 22 for RenderSettings and then 37 for QualitySettings, and a new member has to be
// added to both at the same place.
const char* const s_RenderSettings_IcallNames[] = {
    "KorvaEngine.RenderSettings::get_fog",
    "KorvaEngine.RenderSettings::set_fog",
    "KorvaEngine.RenderSettings::get_fogMode",
    "KorvaEngine.RenderSettings::set_fogMode",
    "KorvaEngine.RenderSettings::INTERNAL_get_fogColor",
    "KorvaEngine.RenderSettings::INTERNAL_set_fogColor",
    "KorvaEngine.RenderSettings::get_fogDensity",
    "KorvaEngine.RenderSettings::set_fogDensity",
    "KorvaEngine.RenderSettings::get_fogStartDistance",
    "KorvaEngine.RenderSettings::set_fogStartDistance",
    "KorvaEngine.RenderSettings::get_fogEndDistance",
    "KorvaEngine.RenderSettings::set_fogEndDistance",
    "KorvaEngine.RenderSettings::INTERNAL_get_ambientLight",
    "KorvaEngine.RenderSettings::INTERNAL_set_ambientLight",
    "KorvaEngine.RenderSettings::get_haloStrength",
    "KorvaEngine.RenderSettings::set_haloStrength",
    "KorvaEngine.RenderSettings::get_flareStrength",
    "KorvaEngine.RenderSettings::set_flareStrength",
    "KorvaEngine.RenderSettings::get_flareFadeSpeed",
    "KorvaEngine.RenderSettings::set_flareFadeSpeed",
    "KorvaEngine.RenderSettings::get_skybox",
    "KorvaEngine.RenderSettings::set_skybox",
    "KorvaEngine.QualitySettings::get_names",
    "KorvaEngine.QualitySettings::GetQualityLevel",
    "KorvaEngine.QualitySettings::SetQualityLevel",
    "KorvaEngine.QualitySettings::get_currentLevel",
    "KorvaEngine.QualitySettings::set_currentLevel",
    "KorvaEngine.QualitySettings::IncreaseLevel",
    "KorvaEngine.QualitySettings::DecreaseLevel",
    "KorvaEngine.QualitySettings::get_pixelLightCount",
    "KorvaEngine.QualitySettings::set_pixelLightCount",
    "KorvaEngine.QualitySettings::get_shadowProjection",
    "KorvaEngine.QualitySettings::set_shadowProjection",
    "KorvaEngine.QualitySettings::get_shadowCascades",
    "KorvaEngine.QualitySettings::set_shadowCascades",
    "KorvaEngine.QualitySettings::get_shadowDistance",
    "KorvaEngine.QualitySettings::set_shadowDistance",
    "KorvaEngine.QualitySettings::get_masterTextureLimit",
    "KorvaEngine.QualitySettings::set_masterTextureLimit",
    "KorvaEngine.QualitySettings::get_anisotropicFiltering",
    "KorvaEngine.QualitySettings::set_anisotropicFiltering",
    "KorvaEngine.QualitySettings::get_lodBias",
    "KorvaEngine.QualitySettings::set_lodBias",
    "KorvaEngine.QualitySettings::get_maximumLODLevel",
    "KorvaEngine.QualitySettings::set_maximumLODLevel",
    "KorvaEngine.QualitySettings::get_particleRaycastBudget",
    "KorvaEngine.QualitySettings::set_particleRaycastBudget",
    "KorvaEngine.QualitySettings::get_softVegetation",
    "KorvaEngine.QualitySettings::set_softVegetation",
    "KorvaEngine.QualitySettings::get_maxQueuedFrames",
    "KorvaEngine.QualitySettings::set_maxQueuedFrames",
    "KorvaEngine.QualitySettings::get_vSyncCount",
    "KorvaEngine.QualitySettings::set_vSyncCount",
    "KorvaEngine.QualitySettings::get_antiAliasing",
    "KorvaEngine.QualitySettings::set_antiAliasing",
    "KorvaEngine.QualitySettings::get_desiredColorSpace",
    "KorvaEngine.QualitySettings::get_activeColorSpace",
    "KorvaEngine.QualitySettings::get_blendWeights",
    "KorvaEngine.QualitySettings::set_blendWeights",
};

// The casts remove the signatures, so the compiler cannot notice two swapped entries. A getter
// bound to a setter's name would only show when a script calls it, with wrong arguments or a
// meaningless result.
const void* const s_RenderSettings_IcallFuncs[] = {
    reinterpret_cast<const void*>(&RenderSettings_Get_Custom_PropFog),
    reinterpret_cast<const void*>(&RenderSettings_Set_Custom_PropFog),
    reinterpret_cast<const void*>(&RenderSettings_Get_Custom_PropFogMode),
    reinterpret_cast<const void*>(&RenderSettings_Set_Custom_PropFogMode),
    reinterpret_cast<const void*>(&RenderSettings_CUSTOM_INTERNAL_get_fogColor),
    reinterpret_cast<const void*>(&RenderSettings_CUSTOM_INTERNAL_set_fogColor),
    reinterpret_cast<const void*>(&RenderSettings_Get_Custom_PropFogDensity),
    reinterpret_cast<const void*>(&RenderSettings_Set_Custom_PropFogDensity),
    reinterpret_cast<const void*>(&RenderSettings_Get_Custom_PropFogStartDistance),
    reinterpret_cast<const void*>(&RenderSettings_Set_Custom_PropFogStartDistance),
    reinterpret_cast<const void*>(&RenderSettings_Get_Custom_PropFogEndDistance),
    reinterpret_cast<const void*>(&RenderSettings_Set_Custom_PropFogEndDistance),
    reinterpret_cast<const void*>(&RenderSettings_CUSTOM_INTERNAL_get_ambientLight),
    reinterpret_cast<const void*>(&RenderSettings_CUSTOM_INTERNAL_set_ambientLight),
    reinterpret_cast<const void*>(&RenderSettings_Get_Custom_PropHaloStrength),
    reinterpret_cast<const void*>(&RenderSettings_Set_Custom_PropHaloStrength),
    reinterpret_cast<const void*>(&RenderSettings_Get_Custom_PropFlareStrength),
    reinterpret_cast<const void*>(&RenderSettings_Set_Custom_PropFlareStrength),
    reinterpret_cast<const void*>(&RenderSettings_Get_Custom_PropFlareFadeSpeed),
    reinterpret_cast<const void*>(&RenderSettings_Set_Custom_PropFlareFadeSpeed),
    reinterpret_cast<const void*>(&RenderSettings_Get_Custom_PropSkybox),
    reinterpret_cast<const void*>(&RenderSettings_Set_Custom_PropSkybox),
    reinterpret_cast<const void*>(&QualitySettings_Get_Custom_PropNames),
    reinterpret_cast<const void*>(&QualitySettings_CUSTOM_GetQualityLevel),
    reinterpret_cast<const void*>(&QualitySettings_CUSTOM_SetQualityLevel),
    reinterpret_cast<const void*>(&QualitySettings_Get_Custom_PropCurrentLevel),
    reinterpret_cast<const void*>(&QualitySettings_Set_Custom_PropCurrentLevel),
    reinterpret_cast<const void*>(&QualitySettings_CUSTOM_IncreaseLevel),
    reinterpret_cast<const void*>(&QualitySettings_CUSTOM_DecreaseLevel),
    reinterpret_cast<const void*>(&QualitySettings_Get_Custom_PropPixelLightCount),
    reinterpret_cast<const void*>(&QualitySettings_Set_Custom_PropPixelLightCount),
    reinterpret_cast<const void*>(&QualitySettings_Get_Custom_PropShadowProjection),
    reinterpret_cast<const void*>(&QualitySettings_Set_Custom_PropShadowProjection),
    reinterpret_cast<const void*>(&QualitySettings_Get_Custom_PropShadowCascades),
    reinterpret_cast<const void*>(&QualitySettings_Set_Custom_PropShadowCascades),
    reinterpret_cast<const void*>(&QualitySettings_Get_Custom_PropShadowDistance),
    reinterpret_cast<const void*>(&QualitySettings_Set_Custom_PropShadowDistance),
    reinterpret_cast<const void*>(&QualitySettings_Get_Custom_PropMasterTextureLimit),
    reinterpret_cast<const void*>(&QualitySettings_Set_Custom_PropMasterTextureLimit),
    reinterpret_cast<const void*>(&QualitySettings_Get_Custom_PropAnisotropicFiltering),
    reinterpret_cast<const void*>(&QualitySettings_Set_Custom_PropAnisotropicFiltering),
    reinterpret_cast<const void*>(&QualitySettings_Get_Custom_PropLodBias),
    reinterpret_cast<const void*>(&QualitySettings_Set_Custom_PropLodBias),
    reinterpret_cast<const void*>(&QualitySettings_Get_Custom_PropMaximumLODLevel),
    reinterpret_cast<const void*>(&QualitySettings_Set_Custom_PropMaximumLODLevel),
    reinterpret_cast<const void*>(&QualitySettings_Get_Custom_PropParticleRaycastBudget),
    reinterpret_cast<const void*>(&QualitySettings_Set_Custom_PropParticleRaycastBudget),
    reinterpret_cast<const void*>(&QualitySettings_Get_Custom_PropSoftVegetation),
    reinterpret_cast<const void*>(&QualitySettings_Set_Custom_PropSoftVegetation),
    reinterpret_cast<const void*>(&QualitySettings_Get_Custom_PropMaxQueuedFrames),
    reinterpret_cast<const void*>(&QualitySettings_Set_Custom_PropMaxQueuedFrames),
    reinterpret_cast<const void*>(&QualitySettings_Get_Custom_PropVSyncCount),
    reinterpret_cast<const void*>(&QualitySettings_Set_Custom_PropVSyncCount),
    reinterpret_cast<const void*>(&QualitySettings_Get_Custom_PropAntiAliasing),
    reinterpret_cast<const void*>(&QualitySettings_Set_Custom_PropAntiAliasing),
    reinterpret_cast<const void*>(&QualitySettings_Get_Custom_PropDesiredColorSpace),
    reinterpret_cast<const void*>(&QualitySettings_Get_Custom_PropActiveColorSpace),
    reinterpret_cast<const void*>(&QualitySettings_Get_Custom_PropBlendWeights),
    reinterpret_cast<const void*>(&QualitySettings_Set_Custom_PropBlendWeights),
};
}
}

// Stands outside the namespace so that other files can call it, while the tables stay private to
// this one. It has to run before a script uses either class, since the names are bound to their
// functions only here.
void AddRenderSettingsInternalCalls()
{
    AddInternalCalls(RenderSettingsBindings::s_RenderSettings_IcallNames, RenderSettingsBindings::s_RenderSettings_IcallFuncs);
}
