// The internal calls of five scene components, plain properties each: the box of an occlusion
// area, whether an occlusion portal is open, a lens flare's flare, brightness, fade speed and
// colour, a projector's frustum, layers and material, and a camera skybox's material. Each checks
// that it runs on the main thread and raises the empty null reference for a missing component.
// No value is checked or clamped.
#include "bindings/Camera/SceneComponentBindings.h"

#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/LensFlare.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"

namespace SceneComponentBindings
{
namespace
{
typedef ReadOnlyScriptingObjectOfType<OcclusionArea> ScriptOcclusionArea;
typedef ReadOnlyScriptingObjectOfType<OcclusionPortal> ScriptOcclusionPortal;
typedef ReadOnlyScriptingObjectOfType<LensFlare> ScriptLensFlare;
typedef ReadOnlyScriptingObjectOfType<Projector> ScriptProjector;
typedef ReadOnlyScriptingObjectOfType<Skybox> ScriptSkybox;
typedef ReadOnlyScriptingObjectOfType<Korva::Material> ScriptMaterial;

// ---- OcclusionArea and OcclusionPortal -----------------------------------------------------

void OcclusionArea_CUSTOM_INTERNAL_get_center(ScriptOcclusionArea self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_center");
    *value = self->m_Center;
}

void OcclusionArea_CUSTOM_INTERNAL_set_center(ScriptOcclusionArea self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_center");
    self->m_Center = *value;
}

void OcclusionArea_CUSTOM_INTERNAL_get_size(ScriptOcclusionArea self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_size");
    *value = self->m_Size;
}

void OcclusionArea_CUSTOM_INTERNAL_set_size(ScriptOcclusionArea self, const Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_size");
    self->m_Size = *value;
}

// The state as set: occlusion culling also counts a portal of an inactive game object as open.
ScriptingBool OcclusionPortal_Get_Custom_PropOpen(ScriptOcclusionPortal self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_open");
    return self->GetIsOpen() ? 1 : 0;
}

void OcclusionPortal_Set_Custom_PropOpen(ScriptOcclusionPortal self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_open");
    self->SetIsOpen(value != 0);
}

// ---- LensFlare -----------------------------------------------------------------------------

ScriptingObjectPtr LensFlare_Get_Custom_PropFlare(ScriptLensFlare self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_flare");
    return Scripting::ScriptingWrapperFor(self->GetFlare());
}

// A destroyed flare resolves to none and clears the reference.
void LensFlare_Set_Custom_PropFlare(ScriptLensFlare self, ReadOnlyScriptingObjectOfType<Flare> value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_flare");
    Flare* flare = value.GetPtr();
    self->SetFlare(flare);
}

float LensFlare_Get_Custom_PropBrightness(ScriptLensFlare self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_brightness");
    return self->GetBrightness();
}

void LensFlare_Set_Custom_PropBrightness(ScriptLensFlare self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_brightness");
    self->SetBrightness(value);
}

float LensFlare_Get_Custom_PropFadeSpeed(ScriptLensFlare self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_fadeSpeed");
    return self->GetFadeSpeed();
}

void LensFlare_Set_Custom_PropFadeSpeed(ScriptLensFlare self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_fadeSpeed");
    self->SetFadeSpeed(value);
}

void LensFlare_CUSTOM_INTERNAL_get_color(ScriptLensFlare self, ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_color");
    *value = self->GetColor();
}

void LensFlare_CUSTOM_INTERNAL_set_color(ScriptLensFlare self, const ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_color");
    self->SetColor(*value);
}

// ---- Projector -----------------------------------------------------------------------------

float Projector_Get_Custom_PropNearClipPlane(ScriptProjector self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_nearClipPlane");
    return self->GetNearClipPlane();
}

void Projector_Set_Custom_PropNearClipPlane(ScriptProjector self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_nearClipPlane");
    self->SetNearClipPlane(value);
}

float Projector_Get_Custom_PropFarClipPlane(ScriptProjector self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_farClipPlane");
    return self->GetFarClipPlane();
}

void Projector_Set_Custom_PropFarClipPlane(ScriptProjector self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_farClipPlane");
    self->SetFarClipPlane(value);
}

float Projector_Get_Custom_PropFieldOfView(ScriptProjector self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_fieldOfView");
    return self->GetFieldOfView();
}

void Projector_Set_Custom_PropFieldOfView(ScriptProjector self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_fieldOfView");
    self->SetFieldOfView(value);
}

float Projector_Get_Custom_PropAspectRatio(ScriptProjector self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_aspectRatio");
    return self->GetAspectRatio();
}

void Projector_Set_Custom_PropAspectRatio(ScriptProjector self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_aspectRatio");
    self->SetAspectRatio(value);
}

ScriptingBool Projector_Get_Custom_PropOrthographic(ScriptProjector self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_orthographic");
    return self->GetOrthographic() ? 1 : 0;
}

void Projector_Set_Custom_PropOrthographic(ScriptProjector self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_orthographic");
    self->SetOrthographic(value != 0);
}

float Projector_Get_Custom_PropOrthographicSize(ScriptProjector self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_orthographicSize");
    return self->GetOrthographicSize();
}

void Projector_Set_Custom_PropOrthographicSize(ScriptProjector self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_orthographicSize");
    self->SetOrthographicSize(value);
}

int Projector_Get_Custom_PropIgnoreLayers(ScriptProjector self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_ignoreLayers");
    return (int)self->GetIgnoreLayers();
}

void Projector_Set_Custom_PropIgnoreLayers(ScriptProjector self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_ignoreLayers");
    self->SetIgnoreLayers((uint32_t)value);
}

// Null once the material stored by ID is gone.
ScriptingObjectPtr Projector_Get_Custom_PropMaterial(ScriptProjector self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_material");
    return Scripting::ScriptingWrapperFor(self->GetMaterial());
}

// The wrapper's instance ID is kept unresolved, a destroyed material's too.
void Projector_Set_Custom_PropMaterial(ScriptProjector self, ScriptMaterial value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_material");
    self->SetMaterialReference(PPtr<Korva::Material>(value.GetInstanceID()));
}

// ---- Skybox --------------------------------------------------------------------------------

ScriptingObjectPtr Skybox_Get_Custom_PropMaterial(ScriptSkybox self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_material");
    return Scripting::ScriptingWrapperFor(self->GetMaterial());
}

// A destroyed material resolves to none and clears the reference.
void Skybox_Set_Custom_PropMaterial(ScriptSkybox self, ScriptMaterial value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_material");
    Korva::Material* material = value.GetPtr();
    self->SetMaterial(material);
}

const char* const s_SceneComponent_IcallNames[] = {
    "KorvaEngine.OcclusionArea::INTERNAL_get_center",
    "KorvaEngine.OcclusionArea::INTERNAL_set_center",
    "KorvaEngine.OcclusionArea::INTERNAL_get_size",
    "KorvaEngine.OcclusionArea::INTERNAL_set_size",
    "KorvaEngine.OcclusionPortal::get_open",
    "KorvaEngine.OcclusionPortal::set_open",
    "KorvaEngine.LensFlare::get_flare",
    "KorvaEngine.LensFlare::set_flare",
    "KorvaEngine.LensFlare::get_brightness",
    "KorvaEngine.LensFlare::set_brightness",
    "KorvaEngine.LensFlare::get_fadeSpeed",
    "KorvaEngine.LensFlare::set_fadeSpeed",
    "KorvaEngine.LensFlare::INTERNAL_get_color",
    "KorvaEngine.LensFlare::INTERNAL_set_color",
    "KorvaEngine.Projector::get_nearClipPlane",
    "KorvaEngine.Projector::set_nearClipPlane",
    "KorvaEngine.Projector::get_farClipPlane",
    "KorvaEngine.Projector::set_farClipPlane",
    "KorvaEngine.Projector::get_fieldOfView",
    "KorvaEngine.Projector::set_fieldOfView",
    "KorvaEngine.Projector::get_aspectRatio",
    "KorvaEngine.Projector::set_aspectRatio",
    "KorvaEngine.Projector::get_orthographic",
    "KorvaEngine.Projector::set_orthographic",
    "KorvaEngine.Projector::get_orthographicSize",
    "KorvaEngine.Projector::set_orthographicSize",
    "KorvaEngine.Projector::get_ignoreLayers",
    "KorvaEngine.Projector::set_ignoreLayers",
    "KorvaEngine.Projector::get_material",
    "KorvaEngine.Projector::set_material",
    "KorvaEngine.Skybox::get_material",
    "KorvaEngine.Skybox::set_material",
};

const void* const s_SceneComponent_IcallFuncs[] = {
    reinterpret_cast<const void*>(&OcclusionArea_CUSTOM_INTERNAL_get_center),
    reinterpret_cast<const void*>(&OcclusionArea_CUSTOM_INTERNAL_set_center),
    reinterpret_cast<const void*>(&OcclusionArea_CUSTOM_INTERNAL_get_size),
    reinterpret_cast<const void*>(&OcclusionArea_CUSTOM_INTERNAL_set_size),
    reinterpret_cast<const void*>(&OcclusionPortal_Get_Custom_PropOpen),
    reinterpret_cast<const void*>(&OcclusionPortal_Set_Custom_PropOpen),
    reinterpret_cast<const void*>(&LensFlare_Get_Custom_PropFlare),
    reinterpret_cast<const void*>(&LensFlare_Set_Custom_PropFlare),
    reinterpret_cast<const void*>(&LensFlare_Get_Custom_PropBrightness),
    reinterpret_cast<const void*>(&LensFlare_Set_Custom_PropBrightness),
    reinterpret_cast<const void*>(&LensFlare_Get_Custom_PropFadeSpeed),
    reinterpret_cast<const void*>(&LensFlare_Set_Custom_PropFadeSpeed),
    reinterpret_cast<const void*>(&LensFlare_CUSTOM_INTERNAL_get_color),
    reinterpret_cast<const void*>(&LensFlare_CUSTOM_INTERNAL_set_color),
    reinterpret_cast<const void*>(&Projector_Get_Custom_PropNearClipPlane),
    reinterpret_cast<const void*>(&Projector_Set_Custom_PropNearClipPlane),
    reinterpret_cast<const void*>(&Projector_Get_Custom_PropFarClipPlane),
    reinterpret_cast<const void*>(&Projector_Set_Custom_PropFarClipPlane),
    reinterpret_cast<const void*>(&Projector_Get_Custom_PropFieldOfView),
    reinterpret_cast<const void*>(&Projector_Set_Custom_PropFieldOfView),
    reinterpret_cast<const void*>(&Projector_Get_Custom_PropAspectRatio),
    reinterpret_cast<const void*>(&Projector_Set_Custom_PropAspectRatio),
    reinterpret_cast<const void*>(&Projector_Get_Custom_PropOrthographic),
    reinterpret_cast<const void*>(&Projector_Set_Custom_PropOrthographic),
    reinterpret_cast<const void*>(&Projector_Get_Custom_PropOrthographicSize),
    reinterpret_cast<const void*>(&Projector_Set_Custom_PropOrthographicSize),
    reinterpret_cast<const void*>(&Projector_Get_Custom_PropIgnoreLayers),
    reinterpret_cast<const void*>(&Projector_Set_Custom_PropIgnoreLayers),
    reinterpret_cast<const void*>(&Projector_Get_Custom_PropMaterial),
    reinterpret_cast<const void*>(&Projector_Set_Custom_PropMaterial),
    reinterpret_cast<const void*>(&Skybox_Get_Custom_PropMaterial),
    reinterpret_cast<const void*>(&Skybox_Set_Custom_PropMaterial),
};
}
}

void AddSceneComponentInternalCalls()
{
    AddInternalCalls(SceneComponentBindings::s_SceneComponent_IcallNames, SceneComponentBindings::s_SceneComponent_IcallFuncs);
}
