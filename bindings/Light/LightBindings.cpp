// The internal calls of KorvaEngine.Light: the light's kind, colour, intensity, range, spot
// angle, cookie, flare, shadow settings, render mode and culling mask, the pixel light count of
// the quality level and the lights of a type on a layer. Every member checks the thread first.
#include "bindings/Light/LightBindings.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectArray.h"

namespace
{
// Gives scripts access to a native light through free functions that two parallel tables bind to
// script member names. A call passes the thread check, then resolves its script reference through
// -> or * and forwards to the Light method, so clamping and consistency rules stay in Light. Enums
// and masks cross as plain int, objects as script wrappers. The pixel light count and the layer
// query take no light and go to the quality settings and the light manager instead. The functions
// share no state; ExportKorvaEngineLight has to run before a script can reach them.
typedef ReadOnlyScriptingObjectOfType<Light> ScriptLight;

int Light_Get_Custom_PropType(ScriptLight self)
{
    // The check stands before the first use of self, so the light is not touched until the thread
    // has been checked. Its text is the script member's name, the same as in the name table
    // without the class prefix.
    SCRIPTINGAPI_THREAD_CHECK("get_type");
    return (int)self->GetType();
}

void Light_Set_Custom_PropType(ScriptLight self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_type");
    // The number is cast without a range test here, which leaves any rule about valid kinds to
    // SetType.
    self->SetType((LightType)value);
}

// The colour as the script gave it; the light keeps its own in the active colour space.
void Light_CUSTOM_INTERNAL_get_color(ScriptLight self, ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_color");
    *value = self->GetColor();
}

// The colour struct crosses by pointer in both directions. The pointer is dereferenced without a
// null test, so the caller has to pass valid storage.
void Light_CUSTOM_INTERNAL_set_color(ScriptLight self, const ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_color");
    self->SetColor(*value);
}

// Held to 0..8 by the light.
float Light_Get_Custom_PropIntensity(ScriptLight self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_intensity");
    return self->GetIntensity();
}

// Hands the number on unclamped; the light does the limiting. A script that sets 10 reads back 8,
// and one that sets -1 reads back 0.
void Light_Set_Custom_PropIntensity(ScriptLight self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_intensity");
    self->SetIntensity(value);
}

int Light_Get_Custom_PropShadows(ScriptLight self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_shadows");
    return (int)self->GetShadows();
}

void Light_Set_Custom_PropShadows(ScriptLight self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_shadows");
    // SetShadows accepts the plain number, so the cast to an enum that the type setter needs is
    // absent here.
    self->SetShadows(value);
}

// The shadow values are stored as given; the next consistency check holds them to its limits.
float Light_Get_Custom_PropShadowStrength(ScriptLight self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_shadowStrength");
    return self->GetShadowSettings().m_Strength;
}

// A script that sets 7 reads 7 back, because neither this call nor the setter behind it limits the
// strength.
void Light_Set_Custom_PropShadowStrength(ScriptLight self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_shadowStrength");
    self->SetShadowStrength(value);
}

// Reads the stored field directly, so an out-of-range bias is visible to scripts for a while: 20
// reads back as 20, and as 10 once the light has checked its values.
float Light_Get_Custom_PropShadowBias(ScriptLight self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_shadowBias");
    return self->GetShadowSettings().m_Bias;
}

void Light_Set_Custom_PropShadowBias(ScriptLight self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_shadowBias");
    self->SetShadowBias(value);
}

float Light_Get_Custom_PropShadowSoftness(ScriptLight self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_shadowSoftness");
    return self->GetShadowSettings().m_Softness;
}

// A softness of 0 is likewise kept at first and reads 1 after the check.
void Light_Set_Custom_PropShadowSoftness(ScriptLight self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_shadowSoftness");
    self->SetShadowSoftness(value);
}

float Light_Get_Custom_PropShadowSoftnessFade(ScriptLight self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_shadowSoftnessFade");
    return self->GetShadowSettings().m_SoftnessFade;
}

// A fade of 9 stays 9 until the check brings it down to 5.
void Light_Set_Custom_PropShadowSoftnessFade(ScriptLight self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_shadowSoftnessFade");
    self->SetShadowSoftnessFade(value);
}

float Light_Get_Custom_PropRange(ScriptLight self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_range");
    return self->GetRange();
}

// Unlike the shadow values, the range is limited at once: -5 and NaN both read back as 0.
void Light_Set_Custom_PropRange(ScriptLight self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_range");
    self->SetRange(value);
}

float Light_Get_Custom_PropSpotAngle(ScriptLight self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_spotAngle");
    return self->GetSpotAngle();
}

// The light keeps the angle within 1 to 179 as it is set, so 200 becomes 179 and 0 becomes 1.
void Light_Set_Custom_PropSpotAngle(ScriptLight self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_spotAngle");
    self->SetSpotAngle(value);
}

float Light_Get_Custom_PropCookieSize(ScriptLight self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_cookieSize");
    return self->GetCookieSize();
}

// A negative size is raised to 0 by the light; -3 reads back as 0.
void Light_Set_Custom_PropCookieSize(ScriptLight self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_cookieSize");
    self->SetCookieSize(value);
}

ScriptingObjectPtr Light_Get_Custom_PropCookie(ScriptLight self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_cookie");
    // A light without a cookie gives the script null.
    return Scripting::ScriptingWrapperFor(self->GetCookie());
}

// A null or destroyed texture clears the cookie; the light's check may refuse a new one.
void Light_Set_Custom_PropCookie(ScriptLight self, ReadOnlyScriptingObjectOfType<Texture> value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_cookie");
    // The light is resolved before the texture, so a missing light is dealt with before value is
    // looked at. GetPtr then yields null for a missing texture, where dereferencing is meant for
    // references that must exist.
    Light& light = *self;
    light.SetCookie(value.GetPtr());
}

ScriptingObjectPtr Light_Get_Custom_PropFlare(ScriptLight self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_flare");
    return Scripting::ScriptingWrapperFor(self->GetFlare());
}

// Works like the cookie setter: the light must exist, while a null flare is valid and removes the
// current one.
void Light_Set_Custom_PropFlare(ScriptLight self, ReadOnlyScriptingObjectOfType<Flare> value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_flare");
    Light& light = *self;
    light.SetFlare(value.GetPtr());
}

int Light_Get_Custom_PropRenderMode(ScriptLight self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_renderMode");
    return (int)self->GetRenderMode();
}

void Light_Set_Custom_PropRenderMode(ScriptLight self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_renderMode");
    self->SetRenderMode(value);
}

ScriptingBool Light_Get_Custom_PropAlreadyLightmapped(ScriptLight self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_alreadyLightmapped");
    // Written out as 1 or 0 because the script side receives a ScriptingBool and not a C++ bool.
    return self->GetActuallyLightmapped() ? 1 : 0;
}

void Light_Set_Custom_PropAlreadyLightmapped(ScriptLight self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_alreadyLightmapped");
    // Any non-zero value from the script counts as true.
    self->SetActuallyLightmapped(value != 0);
}

int Light_Get_Custom_PropCullingMask(ScriptLight self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_cullingMask");
    // The mask is unsigned in the engine and signed in the script. A mask with all 32 bits set
    // therefore reads as -1.
    return (int)self->GetCullingMask();
}

void Light_Set_Custom_PropCullingMask(ScriptLight self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_cullingMask");
    // The cast back keeps the bit pattern, so -1 from a script selects all 32 layers again.
    self->SetCullingMask((uint32_t)value);
}

// The current quality level's; any value is kept. Without quality settings there are none.
int Light_Get_Custom_PropPixelLightCount()
{
    SCRIPTINGAPI_THREAD_CHECK("get_pixelLightCount");
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().pixelLightCount : 0;
}

// Takes no light, since the count belongs to the quality level. Negative numbers pass too: -3
// reads back as -3. Without quality settings the value is dropped silently.
void Light_Set_Custom_PropPixelLightCount(int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_pixelLightCount");
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->SetPixelLightCount(value);
}

// The active lights of the type whose culling mask holds the layer, in the manager's order.
ScriptingArrayPtr Light_CUSTOM_GetLights(int type, int layer)
{
    SCRIPTINGAPI_THREAD_CHECK("GetLights");
    // The manager filters by type and by one mask bit. The layer counts modulo 32, so 1, 33 and
    // -31 all test bit 1.
    const dynamic_array<Light*> lights = GetLightManager().GetLights((LightType)type, layer);
    // The array is sized from the finished list, so no matching light gives an empty array and not
    // null.
    ScriptingArrayPtr array = Scripting::NewScriptingObjectArray(Scripting::ScriptingClassForClassID(kLightClassID), (int)lights.size());
    // The null test sits in the loop condition: if the array could not be made, nothing is filled
    // and null goes back to the script.
    for (size_t i = 0; array != nullptr && i < lights.size(); ++i)
        SetScriptingArrayObjectElementImpl(array, (int)i, Scripting::ScriptingWrapperFor(lights[i]));
    return array;
}

// Entry i here names the function at entry i of s_KorvaEngineLight_IcallFuncs. Both tables must
// keep the same length and order; an entry added to one alone would bind the names after it to the
// wrong functions.
const char* const s_KorvaEngineLight_IcallNames[] = {
    "KorvaEngine.Light::get_type",
    "KorvaEngine.Light::set_type",
    "KorvaEngine.Light::INTERNAL_get_color",
    "KorvaEngine.Light::INTERNAL_set_color",
    "KorvaEngine.Light::get_intensity",
    "KorvaEngine.Light::set_intensity",
    "KorvaEngine.Light::get_shadows",
    "KorvaEngine.Light::set_shadows",
    "KorvaEngine.Light::get_shadowStrength",
    "KorvaEngine.Light::set_shadowStrength",
    "KorvaEngine.Light::get_shadowBias",
    "KorvaEngine.Light::set_shadowBias",
    "KorvaEngine.Light::get_shadowSoftness",
    "KorvaEngine.Light::set_shadowSoftness",
    "KorvaEngine.Light::get_shadowSoftnessFade",
    "KorvaEngine.Light::set_shadowSoftnessFade",
    "KorvaEngine.Light::get_range",
    "KorvaEngine.Light::set_range",
    "KorvaEngine.Light::get_spotAngle",
    "KorvaEngine.Light::set_spotAngle",
    "KorvaEngine.Light::get_cookieSize",
    "KorvaEngine.Light::set_cookieSize",
    "KorvaEngine.Light::get_cookie",
    "KorvaEngine.Light::set_cookie",
    "KorvaEngine.Light::get_flare",
    "KorvaEngine.Light::set_flare",
    "KorvaEngine.Light::get_renderMode",
    "KorvaEngine.Light::set_renderMode",
    "KorvaEngine.Light::get_alreadyLightmapped",
    "KorvaEngine.Light::set_alreadyLightmapped",
    "KorvaEngine.Light::get_cullingMask",
    "KorvaEngine.Light::set_cullingMask",
    "KorvaEngine.Light::get_pixelLightCount",
    "KorvaEngine.Light::set_pixelLightCount",
    "KorvaEngine.Light::GetLights",
};

// The casts erase the signatures, so the compiler cannot notice a function paired with the wrong
// name or one whose parameters differ from the script declaration. Members of a light take self
// first; the pixel light count pair and GetLights have no such parameter.
const void* const s_KorvaEngineLight_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Light_Get_Custom_PropType),
    reinterpret_cast<const void*>(&Light_Set_Custom_PropType),
    reinterpret_cast<const void*>(&Light_CUSTOM_INTERNAL_get_color),
    reinterpret_cast<const void*>(&Light_CUSTOM_INTERNAL_set_color),
    reinterpret_cast<const void*>(&Light_Get_Custom_PropIntensity),
    reinterpret_cast<const void*>(&Light_Set_Custom_PropIntensity),
    reinterpret_cast<const void*>(&Light_Get_Custom_PropShadows),
    reinterpret_cast<const void*>(&Light_Set_Custom_PropShadows),
    reinterpret_cast<const void*>(&Light_Get_Custom_PropShadowStrength),
    reinterpret_cast<const void*>(&Light_Set_Custom_PropShadowStrength),
    reinterpret_cast<const void*>(&Light_Get_Custom_PropShadowBias),
    reinterpret_cast<const void*>(&Light_Set_Custom_PropShadowBias),
    reinterpret_cast<const void*>(&Light_Get_Custom_PropShadowSoftness),
    reinterpret_cast<const void*>(&Light_Set_Custom_PropShadowSoftness),
    reinterpret_cast<const void*>(&Light_Get_Custom_PropShadowSoftnessFade),
    reinterpret_cast<const void*>(&Light_Set_Custom_PropShadowSoftnessFade),
    reinterpret_cast<const void*>(&Light_Get_Custom_PropRange),
    reinterpret_cast<const void*>(&Light_Set_Custom_PropRange),
    reinterpret_cast<const void*>(&Light_Get_Custom_PropSpotAngle),
    reinterpret_cast<const void*>(&Light_Set_Custom_PropSpotAngle),
    reinterpret_cast<const void*>(&Light_Get_Custom_PropCookieSize),
    reinterpret_cast<const void*>(&Light_Set_Custom_PropCookieSize),
    reinterpret_cast<const void*>(&Light_Get_Custom_PropCookie),
    reinterpret_cast<const void*>(&Light_Set_Custom_PropCookie),
    reinterpret_cast<const void*>(&Light_Get_Custom_PropFlare),
    reinterpret_cast<const void*>(&Light_Set_Custom_PropFlare),
    reinterpret_cast<const void*>(&Light_Get_Custom_PropRenderMode),
    reinterpret_cast<const void*>(&Light_Set_Custom_PropRenderMode),
    reinterpret_cast<const void*>(&Light_Get_Custom_PropAlreadyLightmapped),
    reinterpret_cast<const void*>(&Light_Set_Custom_PropAlreadyLightmapped),
    reinterpret_cast<const void*>(&Light_Get_Custom_PropCullingMask),
    reinterpret_cast<const void*>(&Light_Set_Custom_PropCullingMask),
    reinterpret_cast<const void*>(&Light_Get_Custom_PropPixelLightCount),
    reinterpret_cast<const void*>(&Light_Set_Custom_PropPixelLightCount),
    reinterpret_cast<const void*>(&Light_CUSTOM_GetLights),
};
}

// Hands both tables over in one call. The functions above have internal linkage, so this is the
// way to them from outside.
void ExportKorvaEngineLight()
{
    AddInternalCalls(s_KorvaEngineLight_IcallNames, s_KorvaEngineLight_IcallFuncs);
}
