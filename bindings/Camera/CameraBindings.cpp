// The internal calls of KorvaEngine.Camera: its settings, matrices and rectangles, conversions
// between world, viewport and screen space and rays through points, script-driven renders (plain,
// with a replacement shader, into cube maps, into render buffers), the render manager's camera
// lists and the screen size. Every member checks the thread first; value structs travel by pointer.
#include "bindings/Camera/CameraBindings.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ScriptingRenderBuffer.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectArray.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <type_traits>

namespace
{
// The handle through which the members receive their managed camera. Going through -> or *
// resolves it and raises when the camera is missing; GetPtr answers null instead and leaves the
// decision to the member. The place of the first -> or * in a body therefore decides whether a bad
// argument or a missing camera is reported first, so moving it changes what scripts see.
typedef ReadOnlyScriptingObjectOfType<Camera> ScriptCamera;

// Rays go back by value under the platform's C calling convention: the engine type must be the
// script struct's 24 plain bytes.
static_assert(sizeof(Ray) == 24 && std::is_trivially_copyable<Ray>::value, "a Ray result is two plain Vector3s");

// ---- values the camera operations store -----------------------------------------------------

float Camera_Get_Custom_PropFieldOfView(ScriptCamera self)
{
    // The string is the member's name as registered, the part after :: in the name table below, so
    // renaming a member means changing both. The check stands ahead of the first use of self, so
    // the camera is not resolved until it has run.
    SCRIPTINGAPI_THREAD_CHECK("get_fieldOfView");
    return self->GetFov();
}

// The number goes on as it came. Neither this setter nor the other float setters check for zero,
// negative or NaN values on this side, so any limit has to be kept by the camera itself.
void Camera_Set_Custom_PropFieldOfView(ScriptCamera self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_fieldOfView");
    self->SetFov(value);
}

float Camera_Get_Custom_PropNearClipPlane(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_nearClipPlane");
    return self->GetNear();
}

// Near and far arrive through separate calls and nothing here compares them. A script that moves
// the planes from 0.3 and 100 to 200 and 500, near first, makes SetNear run with 200 while far is
// still 100.
void Camera_Set_Custom_PropNearClipPlane(ScriptCamera self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_nearClipPlane");
    self->SetNear(value);
}

float Camera_Get_Custom_PropFarClipPlane(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_farClipPlane");
    return self->GetFar();
}

void Camera_Set_Custom_PropFarClipPlane(ScriptCamera self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_farClipPlane");
    self->SetFar(value);
}

// Any value is stored; -1 takes the player setting's path.
int Camera_Get_Custom_PropRenderingPath(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_renderingPath");
    return self->GetRenderingPath();
}

// Changes the request only. What the camera ends up using is read through get_actualRenderingPath
// and may differ from the number passed here.
void Camera_Set_Custom_PropRenderingPath(ScriptCamera self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_renderingPath");
    self->SetRenderingPath(value);
}

// The path this device and view really allow.
int Camera_Get_Custom_PropActualRenderingPath(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_actualRenderingPath");
    // Asked of the camera at each call, so the answer can change between two reads without a
    // script setting anything. The cast gives the script side the plain int it expects.
    return (int)self->CalculateRenderingPath();
}

// Whether the camera will really render in HDR, not the stored request.
ScriptingBool Camera_Get_Custom_PropHdr(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_hdr");
    // Native bool is turned into an explicit 1 or 0 because ScriptingBool is the type that crosses
    // to the script side. The other bool getters here do the same.
    return self->CalculateUsingHDR() ? 1 : 0;
}

// Stores the request, while get_hdr answers from CalculateUsingHDR. The property is thus not
// symmetric: a script may set true and read back false, and code that saves and restores the value
// through the pair can lose the request.
void Camera_Set_Custom_PropHdr(ScriptCamera self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_hdr");
    self->SetHDR(value != 0);
}

float Camera_Get_Custom_PropOrthographicSize(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_orthographicSize");
    return self->GetOrthographicSize();
}

void Camera_Set_Custom_PropOrthographicSize(ScriptCamera self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_orthographicSize");
    self->SetOrthographicSize(value);
}

ScriptingBool Camera_Get_Custom_PropOrthographic(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_orthographic");
    return self->GetOrthographic() ? 1 : 0;
}

void Camera_Set_Custom_PropOrthographic(ScriptCamera self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_orthographic");
    // Any nonzero value counts as true: 1 and 2 both arrive as true, only 0 as false. The other
    // bool setters compare in the same way, so the camera is handed a proper bool.
    self->SetOrthographic(value != 0);
}

int Camera_Get_Custom_PropTransparencySortMode(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_transparencySortMode");
    return self->GetSortMode();
}

// The mode is handed on as a plain int with no range check, as set_renderingPath and
// set_depthTextureMode do. An unknown number is not refused on this side.
void Camera_Set_Custom_PropTransparencySortMode(ScriptCamera self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_transparencySortMode");
    self->SetSortMode(value);
}

float Camera_Get_Custom_PropDepth(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_depth");
    return self->GetDepth();
}

void Camera_Set_Custom_PropDepth(ScriptCamera self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_depth");
    self->SetDepth(value);
}

float Camera_Get_Custom_PropAspect(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_aspect");
    return self->GetAspect();
}

void Camera_Set_Custom_PropAspect(ScriptCamera self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_aspect");
    self->SetAspect(value);
}

int Camera_Get_Custom_PropCullingMask(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_cullingMask");
    // The mask is 32 separate bits, not a quantity, and the cast keeps the bits. With bit 31 set
    // the script sees a negative number: 0x80000000 comes out as -2147483648.
    return (int)self->GetCullingMask();
}

void Camera_Set_Custom_PropCullingMask(ScriptCamera self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_cullingMask");
    // The way back from the signed int keeps the bits as well: -1 becomes 0xFFFFFFFF, all 32 bits
    // set, and 5 becomes bits 0 and 2. No value is out of range.
    self->SetCullingMask((uint32_t)value);
}

int Camera_Get_Custom_PropEventMask(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_eventMask");
    return (int)self->GetEventMask();
}

// Kept apart from the culling mask: setting one leaves the other's setter uncalled. The conversion
// is the same, so -1 again stands for all 32 bits.
void Camera_Set_Custom_PropEventMask(ScriptCamera self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_eventMask");
    self->SetEventMask((uint32_t)value);
}

// Struct getters write into storage the caller supplies instead of returning the value. The camera
// is resolved and asked before the assignment takes place, so when a missing camera raises, the
// caller's struct keeps its old contents.
void Camera_CUSTOM_INTERNAL_get_backgroundColor(ScriptCamera self, ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_backgroundColor");
    *value = self->GetBackgroundColor();
}

// The struct is read through the pointer during the call and passed on by dereferencing it. There
// is no null test, so the pointer must lead to a complete value; the same holds for the rectangle,
// matrix and point arguments.
void Camera_CUSTOM_INTERNAL_set_backgroundColor(ScriptCamera self, const ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_backgroundColor");
    self->SetBackgroundColor(*value);
}

void Camera_CUSTOM_INTERNAL_get_rect(ScriptCamera self, Rectf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_rect");
    *value = self->GetNormalizedViewportRect();
}

// Sets the normalized rectangle, the one INTERNAL_get_rect reads. The pixel rectangle has its own
// setter and goes to a different camera method, so the units of the two must not be mixed.
void Camera_CUSTOM_INTERNAL_set_rect(ScriptCamera self, const Rectf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_rect");
    self->SetNormalizedViewportRect(*value);
}

// Takes the rectangle from GetCameraRect(true), the same call that get_pixelWidth and
// get_pixelHeight use. Change the argument in one of the three and the sizes scripts read stop
// agreeing with the rectangle.
void Camera_CUSTOM_INTERNAL_get_pixelRect(ScriptCamera self, Rectf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_pixelRect");
    *value = self->GetCameraRect(true);
}

// Goes through SetScreenViewportRect, while the getter reads GetCameraRect. The two ends are
// different camera methods, so a value read back is what the camera reports, not simply an echo of
// what was set.
void Camera_CUSTOM_INTERNAL_set_pixelRect(ScriptCamera self, const Rectf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_pixelRect");
    self->SetScreenViewportRect(*value);
}

ScriptingObjectPtr Camera_Get_Custom_PropTargetTexture(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_targetTexture");
    // The camera deals in native textures, but a script needs the managed object that stands for
    // one. ScriptingWrapperFor makes that step here, and again for the cameras in get_main and
    // get_current.
    return Scripting::ScriptingWrapperFor(self->GetTargetTexture());
}

// A null or destroyed texture makes the screen the target.
void Camera_Set_Custom_PropTargetTexture(ScriptCamera self, ReadOnlyScriptingObjectOfType<RenderTexture> value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_targetTexture");
    // Resolving the camera in a statement of its own fixes the order: a missing camera raises
    // before the texture is looked up. In a single expression that order would depend on the
    // language version.
    Camera& camera = *self;
    camera.SetTargetTexture(value.GetPtr());
}

// The camera checks the buffers against their render textures and logs its refusals.
void Camera_CUSTOM_SetTargetBuffersImpl(ScriptCamera self, const ScriptingRenderBuffer* color, const ScriptingRenderBuffer* depth)
{
    SCRIPTINGAPI_THREAD_CHECK("SetTargetBuffersImpl");
    // One color buffer is the smallest case of the multiple-target call: the pointer is treated as
    // an array of one element, so the count must stay 1. The depth buffer is dereferenced here, so
    // it has to be present.
    self->SetTargetBuffersScript(1, color, *depth);
}

// The count is checked before the camera is resolved, so that a bad count on a destroyed camera
// only logs.
void Camera_CUSTOM_SetTargetBuffersMRTImpl(ScriptCamera self, MonoArray* colors, const ScriptingRenderBuffer* depth)
{
    SCRIPTINGAPI_THREAD_CHECK("SetTargetBuffersMRTImpl");
    const int count = mono_array_length_safe(colors);
    // Both ends are inclusive: 1 and kMaxTargetColorBuffers pass, while 0 and
    // kMaxTargetColorBuffers + 1 are refused. An empty array therefore logs and leaves the current
    // targets as they are.
    if (count < 1 || count > Camera::kMaxTargetColorBuffers)
    {
        ErrorString("Invalid color buffer count for SetTargetBuffers");
        return;
    }
    // From here on the count is known to be good, so a missing camera may raise. Moving this line
    // above the check would make a bad count on a destroyed camera raise instead of log.
    Camera& camera = *self;
    // The array holds the buffer structs themselves, one after another, so the address of element
    // 0 serves as a native array of count elements. The elements are not copied here: the pointer
    // leads into the managed array, which has to stay alive until the call returns.
    camera.SetTargetBuffersScript(count, reinterpret_cast<const ScriptingRenderBuffer*>(mono_array_addr_with_size(colors, sizeof(ScriptingRenderBuffer), 0)), *depth);
}

// Fetches the whole rectangle and keeps one side, without rounding. A rectangle of 640 by 480
// gives 640 here and 480 from get_pixelHeight; a fractional side would come through as a fraction,
// since the result is a float.
float Camera_Get_Custom_PropPixelWidth(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_pixelWidth");
    return self->GetCameraRect(true).width;
}

float Camera_Get_Custom_PropPixelHeight(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_pixelHeight");
    return self->GetCameraRect(true).height;
}

// ---- matrices ---------------------------------------------------------------------------------

void Camera_CUSTOM_INTERNAL_get_cameraToWorldMatrix(ScriptCamera self, Matrix4x4f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_cameraToWorldMatrix");
    *value = self->GetCameraToWorldMatrix();
}

void Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix(ScriptCamera self, Matrix4x4f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_worldToCameraMatrix");
    *value = self->GetWorldToCameraMatrix();
}

// Explicit from now on: the matrix no longer follows the transform.
void Camera_CUSTOM_INTERNAL_set_worldToCameraMatrix(ScriptCamera self, const Matrix4x4f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_worldToCameraMatrix");
    self->SetWorldToCameraMatrix(*value);
}

// The way back from an explicit matrix. Without this call a camera given one by the setter above
// stays detached from its transform, however the transform moves afterwards.
void Camera_CUSTOM_INTERNAL_CALL_ResetWorldToCameraMatrix(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_ResetWorldToCameraMatrix");
    self->ResetWorldToCameraMatrix();
}

void Camera_CUSTOM_INTERNAL_get_projectionMatrix(ScriptCamera self, Matrix4x4f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_projectionMatrix");
    *value = self->GetProjectionMatrix();
}

// Explicit from now on: later projection settings leave it alone until the reset.
void Camera_CUSTOM_INTERNAL_set_projectionMatrix(ScriptCamera self, const Matrix4x4f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_projectionMatrix");
    self->SetProjectionMatrix(*value);
}

// Releases the matrix stored by the setter above. A script that sets a custom projection for one
// render has to call this afterwards, or its later changes to settings such as the field of view
// have no effect on the projection.
void Camera_CUSTOM_INTERNAL_CALL_ResetProjectionMatrix(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_ResetProjectionMatrix");
    self->ResetProjectionMatrix();
}

void Camera_CUSTOM_INTERNAL_CALL_ResetAspect(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_ResetAspect");
    self->ResetAspect();
}

// As the camera computed it at its last render; zero before the first.
void Camera_CUSTOM_INTERNAL_get_velocity(ScriptCamera self, Vector3f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_velocity");
    *value = self->GetVelocity();
}

int Camera_Get_Custom_PropClearFlags(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_clearFlags");
    return (int)self->GetClearFlags();
}

void Camera_Set_Custom_PropClearFlags(ScriptCamera self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_clearFlags");
    // The flags are handed over as unsigned with no check against the known values. The getter
    // casts back to int, so the script side deals in plain ints both ways.
    self->SetClearFlags((unsigned)value);
}

// ---- points and rays --------------------------------------------------------------------------

Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint(ScriptCamera self, const Vector3f* position)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_WorldToScreenPoint");
    return self->WorldToScreenPoint(*position);
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint(ScriptCamera self, const Vector3f* position)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_WorldToViewportPoint");
    return self->WorldToViewportPoint(*position);
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint(ScriptCamera self, const Vector3f* position)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_ViewportToWorldPoint");
    return self->ViewportToWorldPoint(*position);
}

// Starts from screen space, while ViewportToWorldPoint starts from viewport space. Both take the
// same vector type, so nothing but the choice of function tells the two spaces apart; a point
// passed to the wrong one is not detected.
Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint(ScriptCamera self, const Vector3f* position)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_ScreenToWorldPoint");
    return self->ScreenToWorldPoint(*position);
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint(ScriptCamera self, const Vector3f* position)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_ScreenToViewportPoint");
    return self->ScreenToViewportPoint(*position);
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_ViewportToScreenPoint(ScriptCamera self, const Vector3f* position)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_ViewportToScreenPoint");
    return self->ViewportToScreenPoint(*position);
}

// Rays take only x and y of the point: its z never changes the ray.
Ray Camera_CUSTOM_INTERNAL_CALL_ViewportPointToRay(ScriptCamera self, const Vector3f* position)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_ViewportPointToRay");
    // The narrowing to two components happens here, before the camera is asked. The points (0.5,
    // 0.5, 1) and (0.5, 0.5, 90) both become (0.5, 0.5) and give the same ray.
    const Vector2f point(position->x, position->y);
    return self->ViewportPointToRay(point);
}

// The screen-space twin of ViewportPointToRay. The position is read before the camera is resolved,
// so the pointer must be valid even when the camera turns out to be missing.
Ray Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(ScriptCamera self, const Vector3f* position)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_ScreenPointToRay");
    const Vector2f point(position->x, position->y);
    return self->ScreenPointToRay(point);
}

// ---- the render manager's cameras and the screen ---------------------------------------------

ScriptingObjectPtr Camera_Get_Custom_PropMain()
{
    SCRIPTINGAPI_THREAD_CHECK("get_main");
    return Scripting::ScriptingWrapperFor(FindMainCamera());
}

// Reports the render manager's current camera, the entry that SetupCurrent clears when it is
// called without a camera. It need not be the one that get_main finds.
ScriptingObjectPtr Camera_Get_Custom_PropCurrent()
{
    SCRIPTINGAPI_THREAD_CHECK("get_current");
    return Scripting::ScriptingWrapperFor(GetRenderManager().GetCurrentCameraPtr());
}

// The screen cameras, then the render-texture cameras, each list in its depth order.
ScriptingArrayPtr Camera_Get_Custom_PropAllCameras()
{
    SCRIPTINGAPI_THREAD_CHECK("get_allCameras");
    const RenderManager& manager = GetRenderManager();
    const RenderManager::CameraContainer& onscreen = manager.GetOnscreenCameras();
    const RenderManager::CameraContainer& offscreen = manager.GetOffscreenCameras();
    // The array cannot grow, so its size is fixed from both lists before anything is stored. The
    // loops below rely on the lists keeping that length: an entry added after this line would be
    // stored past the end.
    const int count = (int)(onscreen.size() + offscreen.size());
    ScriptingArrayPtr array = Scripting::NewScriptingObjectArray(Scripting::ScriptingClassForClassID(kCameraClassID), count);
    // When no array could be made the script gets null. Leaving here keeps the loops from storing
    // into nothing.
    if (array == nullptr)
        return nullptr;
    // One index runs on across both lists. With two screen cameras and one render-texture camera
    // the count is 3: the screen cameras fill 0 and 1 and the other goes to 2. Restarting it for
    // the second list would overwrite the first.
    int index = 0;
    // Pointers are used because an initializer list cannot hold references, and listing the
    // containers directly would copy them. The order inside the braces is the order scripts see.
    // Each entry is stored by its instance ID, so the loop itself does not dereference the camera.
    for (const RenderManager::CameraContainer* list : { &onscreen, &offscreen })
        for (const PPtr<Camera>& camera : *list)
            Scripting::StoreWrapperOfInstanceID(array, index++, camera.GetInstanceID(), kCameraClassID);
    return array;
}

// The camera is not resolved: a missing one still answers with the screen.
float Camera_CUSTOM_GetScreenWidth(ScriptCamera)
{
    SCRIPTINGAPI_THREAD_CHECK("GetScreenWidth");
    const ScreenManager* screen = GetScreenManagerPtr();
    // Without a screen manager the answer is 0 instead of a crash, so a caller that divides by the
    // size must allow for zero. Otherwise the whole-number width is widened to float, 1920 to
    // 1920.0.
    return screen != nullptr ? (float)screen->GetWidth() : 0.0f;
}

// Follows GetScreenWidth in each respect, including the 0 without a screen manager. It gives the
// size of the screen, so for a camera with a smaller rectangle or a texture target it can differ
// from get_pixelHeight.
float Camera_CUSTOM_GetScreenHeight(ScriptCamera)
{
    SCRIPTINGAPI_THREAD_CHECK("GetScreenHeight");
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? (float)screen->GetHeight() : 0.0f;
}

// ---- script-driven rendering ------------------------------------------------------------------

// The active target, not the camera's, inside the camera's render rectangle.
void Camera_CUSTOM_DoClear(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("DoClear");
    self->Clear();
}

void Camera_CUSTOM_Render(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("Render");
    // Resolved on its own line because the call below builds a temporary KorvaStr. If the raise
    // came after that temporary existed, its destructor would be skipped.
    Camera& camera = *self;
    camera.StandaloneRender(Camera::kRenderFlagSetRenderTarget, nullptr, KorvaStr());
}

// The camera is resolved before the tag is made: a raise runs no destructor.
void Camera_CUSTOM_RenderWithShader(ScriptCamera self, ReadOnlyScriptingObjectOfType<Shader> shader, ICallString replacementTag)
{
    SCRIPTINGAPI_THREAD_CHECK("RenderWithShader");
    Camera& camera = *self;
    // The same entry point as Render, this time with a shader and a tag. The replacement applies
    // to this one call and is passed as an argument; SetReplacementShader is the member that
    // stores one on the camera. A missing shader arrives as null, which is what Render passes.
    camera.StandaloneRender(Camera::kRenderFlagSetRenderTarget, shader.GetPtr(), replacementTag.AsUTF8());
}

// Stores the shader and tag on the camera, without rendering. They stay until another call
// replaces them or ResetReplacementShader clears them. The order matters as in RenderWithShader:
// camera first, then the string.
void Camera_CUSTOM_SetReplacementShader(ScriptCamera self, ReadOnlyScriptingObjectOfType<Shader> shader, ICallString replacementTag)
{
    SCRIPTINGAPI_THREAD_CHECK("SetReplacementShader");
    Camera& camera = *self;
    camera.SetReplacementShader(shader.GetPtr(), replacementTag.AsUTF8());
}

void Camera_CUSTOM_INTERNAL_CALL_ResetReplacementShader(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_ResetReplacementShader");
    Camera& camera = *self;
    // Clearing is not a separate operation in the camera: it is the same setter given a null
    // shader and an empty tag.
    camera.SetReplacementShader(nullptr, KorvaStr());
}

ScriptingBool Camera_Get_Custom_PropUseOcclusionCulling(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_useOcclusionCulling");
    return self->GetOcclusionCulling() ? 1 : 0;
}

void Camera_Set_Custom_PropUseOcclusionCulling(ScriptCamera self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_useOcclusionCulling");
    self->SetOcclusionCulling(value != 0);
}

// As Render, keeping whatever render state the render leaves.
void Camera_CUSTOM_RenderDontRestore(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("RenderDontRestore");
    Camera& camera = *self;
    // The two flags are joined with a bitwise or, so the render still sets its target as Render
    // does and the second flag only adds the part about state. Dropping the first would change
    // more than the restoring.
    camera.StandaloneRender(Camera::kRenderFlagSetRenderTarget | Camera::kRenderFlagDontRestoreRenderState, nullptr, KorvaStr());
}

// Without a camera nothing raises: no camera is current and the screen is the target again.
void Camera_CUSTOM_SetupCurrent(ScriptCamera current)
{
    SCRIPTINGAPI_THREAD_CHECK("SetupCurrent");
    // GetPtr is used instead of -> because a null camera is a valid request here, meaning that
    // nothing should be current.
    if (Camera* camera = current.GetPtr())
    {
        camera->StandaloneSetup();
        // Needed so that the reset below does not run straight after the setup and undo it.
        return;
    }
    // Both steps are needed to return to a neutral state: one clears the render manager's current
    // camera, after which get_current has none to report, and the other releases the active render
    // texture. Doing only the first would leave later drawing in the old texture.
    GetRenderManager().SetCurrentCamera(0);
    RenderTexture::SetActive(nullptr, 0, kCubeFaceUnknown, 0);
}

// The target is resolved first: without one the call only logs, whatever the camera.
ScriptingBool Camera_CUSTOM_Internal_RenderToCubemapRT(ScriptCamera self, ReadOnlyScriptingObjectOfType<RenderTexture> cubemap, int faceMask)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_RenderToCubemapRT");
    RenderTexture* target = cubemap.GetPtr();
    if (target == nullptr)
    {
        ErrorString("Cubemap must not be null");
        return 0;
    }
    // The camera is resolved only now, so with a valid target a missing camera raises. The face
    // mask goes on unchecked, and a 0 tells the script that the render did not succeed, the same
    // answer it gets for a missing target.
    return self->StandaloneRenderToCubemap(target, faceMask) ? 1 : 0;
}

// Differs from the render-texture variant only in the type of the target. The order is the same
// and has the same effect: a missing cube map logs and returns 0 even when the camera is missing
// too.
ScriptingBool Camera_CUSTOM_Internal_RenderToCubemapTexture(ScriptCamera self, ReadOnlyScriptingObjectOfType<Cubemap> cubemap, int faceMask)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_RenderToCubemapTexture");
    Cubemap* target = cubemap.GetPtr();
    if (target == nullptr)
    {
        ErrorString("Cubemap must not be null");
        return 0;
    }
    return self->StandaloneRenderToCubemap(target, faceMask) ? 1 : 0;
}

// ---- layer culling, copies and filters --------------------------------------------------------

// Always a new array of the 32 distances.
ScriptingArrayPtr Camera_Get_Custom_PropLayerCullDistances(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_layerCullDistances");
    // Resolves the camera before the array is made, so a missing camera raises without an
    // allocation. The pointer is used only after the allocation, so it has to stay valid across
    // it.
    const float* distances = self->GetLayerCullDistances();
    // The allocation enters the Mono runtime, so it is wrapped in InScriptRunningState, which runs
    // the lambda in the thread state that managed code needs. Calling mono_array_new directly here
    // would bypass that switch.
    MonoArray* array = InScriptRunningState([] { return mono_array_new(mono_domain_get(), mono_get_single_class(), Camera::kNumLayers); });
    if (array == nullptr)
        return nullptr;
    // Copies 32 floats of 4 bytes, 128 bytes in all. A plain memcpy is enough because floats are
    // not object references and need no write barrier. Since it is a copy, a script that changes
    // an element must assign the whole array back for the camera to notice.
    memcpy(mono_array_addr_with_size(array, sizeof(float), 0), distances, sizeof(float) * Camera::kNumLayers);
    return array;
}

// Both checks come before the camera is resolved; nothing is copied unless there are 32 values.
void Camera_Set_Custom_PropLayerCullDistances(ScriptCamera self, MonoArray* value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_layerCullDistances");
    // Runs before the length is read, so null and a wrong length raise different errors. The cast
    // is possible because a Mono array is itself an object.
    Scripting::RaiseIfNull(reinterpret_cast<ScriptingObjectPtr>(value));
    if (mono_array_length_safe(value) != Camera::kNumLayers)
        Scripting::RaiseMonoException(" Array needs to contain exactly 32 floats for layerCullDistances.");
    // Only the address of the first element is passed, without a count, so the camera has to take
    // it on trust that 32 floats follow. The exact length test above guarantees that: arrays of 31
    // and of 33 elements have both raised by now.
    self->SetLayerCullDistances(reinterpret_cast<const float*>(mono_array_addr_with_size(value, sizeof(float), 0)));
}

ScriptingBool Camera_Get_Custom_PropLayerCullSpherical(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_layerCullSpherical");
    return self->GetLayerCullSpherical() ? 1 : 0;
}

// Touches only the flag. The 32 distances have their own setter, so the two can be changed in
// either order.
void Camera_Set_Custom_PropLayerCullSpherical(ScriptCamera self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_layerCullSpherical");
    self->SetLayerCullSpherical(value != 0);
}

// The source is resolved first: without one the call only logs, whatever this camera.
void Camera_CUSTOM_CopyFrom(ScriptCamera self, ScriptCamera other)
{
    SCRIPTINGAPI_THREAD_CHECK("CopyFrom");
    // Uses GetPtr so that a missing source can be told apart from a missing destination: the first
    // logs and returns, the second raises at the last line.
    const Camera* source = other.GetPtr();
    if (source == nullptr)
    {
        ErrorString("Camera to copy from must not be null");
        return;
    }
    // The source goes over as a const reference, so the copy runs one way, from other into self.
    // By this point the source is known to exist.
    self->CopyFrom(*source);
}

int Camera_Get_Custom_PropDepthTextureMode(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_depthTextureMode");
    return self->GetDepthTextureMode();
}

// Passes the int through whole. Nothing is masked out or refused here, so the meaning of each
// number is left to the camera.
void Camera_Set_Custom_PropDepthTextureMode(ScriptCamera self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_depthTextureMode");
    self->SetDepthTextureMode(value);
}

ScriptingBool Camera_Get_Custom_PropClearStencilAfterLightingPass(ScriptCamera self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_clearStencilAfterLightingPass");
    return self->GetClearStencilAfterLightingPass() ? 1 : 0;
}

void Camera_Set_Custom_PropClearStencilAfterLightingPass(ScriptCamera self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_clearStencilAfterLightingPass");
    self->SetClearStencilAfterLightingPass(value != 0);
}

// Every game object passes: neither it nor the camera is resolved.
ScriptingBool Camera_CUSTOM_IsFiltered(ScriptCamera, ReadOnlyScriptingObjectOfType<Korva::GameObject>)
{
    SCRIPTINGAPI_THREAD_CHECK("IsFiltered");
    return 1;
}

// Names under which the runtime looks up the functions, paired by position with the table that
// follows: entry 0 here belongs to entry 0 there, up to entry 81, IsFiltered. A new member has to
// go in at the same position in both. A shifted entry would still compile and send scripts to the
// wrong function.
const char* const s_KorvaEngineCamera_IcallNames[] = {
    "KorvaEngine.Camera::get_fieldOfView",
    "KorvaEngine.Camera::set_fieldOfView",
    "KorvaEngine.Camera::get_nearClipPlane",
    "KorvaEngine.Camera::set_nearClipPlane",
    "KorvaEngine.Camera::get_farClipPlane",
    "KorvaEngine.Camera::set_farClipPlane",
    "KorvaEngine.Camera::get_renderingPath",
    "KorvaEngine.Camera::set_renderingPath",
    "KorvaEngine.Camera::get_actualRenderingPath",
    "KorvaEngine.Camera::get_hdr",
    "KorvaEngine.Camera::set_hdr",
    "KorvaEngine.Camera::get_orthographicSize",
    "KorvaEngine.Camera::set_orthographicSize",
    "KorvaEngine.Camera::get_orthographic",
    "KorvaEngine.Camera::set_orthographic",
    "KorvaEngine.Camera::get_transparencySortMode",
    "KorvaEngine.Camera::set_transparencySortMode",
    "KorvaEngine.Camera::get_depth",
    "KorvaEngine.Camera::set_depth",
    "KorvaEngine.Camera::get_aspect",
    "KorvaEngine.Camera::set_aspect",
    "KorvaEngine.Camera::get_cullingMask",
    "KorvaEngine.Camera::set_cullingMask",
    "KorvaEngine.Camera::get_eventMask",
    "KorvaEngine.Camera::set_eventMask",
    "KorvaEngine.Camera::INTERNAL_get_backgroundColor",
    "KorvaEngine.Camera::INTERNAL_set_backgroundColor",
    "KorvaEngine.Camera::INTERNAL_get_rect",
    "KorvaEngine.Camera::INTERNAL_set_rect",
    "KorvaEngine.Camera::INTERNAL_get_pixelRect",
    "KorvaEngine.Camera::INTERNAL_set_pixelRect",
    "KorvaEngine.Camera::get_targetTexture",
    "KorvaEngine.Camera::set_targetTexture",
    "KorvaEngine.Camera::SetTargetBuffersImpl",
    "KorvaEngine.Camera::SetTargetBuffersMRTImpl",
    "KorvaEngine.Camera::get_pixelWidth",
    "KorvaEngine.Camera::get_pixelHeight",
    "KorvaEngine.Camera::INTERNAL_get_cameraToWorldMatrix",
    "KorvaEngine.Camera::INTERNAL_get_worldToCameraMatrix",
    "KorvaEngine.Camera::INTERNAL_set_worldToCameraMatrix",
    "KorvaEngine.Camera::INTERNAL_CALL_ResetWorldToCameraMatrix",
    "KorvaEngine.Camera::INTERNAL_get_projectionMatrix",
    "KorvaEngine.Camera::INTERNAL_set_projectionMatrix",
    "KorvaEngine.Camera::INTERNAL_CALL_ResetProjectionMatrix",
    "KorvaEngine.Camera::INTERNAL_CALL_ResetAspect",
    "KorvaEngine.Camera::INTERNAL_get_velocity",
    "KorvaEngine.Camera::get_clearFlags",
    "KorvaEngine.Camera::set_clearFlags",
    "KorvaEngine.Camera::INTERNAL_CALL_WorldToScreenPoint",
    "KorvaEngine.Camera::INTERNAL_CALL_WorldToViewportPoint",
    "KorvaEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint",
    "KorvaEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint",
    "KorvaEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint",
    "KorvaEngine.Camera::INTERNAL_CALL_ViewportToScreenPoint",
    "KorvaEngine.Camera::INTERNAL_CALL_ViewportPointToRay",
    "KorvaEngine.Camera::INTERNAL_CALL_ScreenPointToRay",
    "KorvaEngine.Camera::get_main",
    "KorvaEngine.Camera::get_current",
    "KorvaEngine.Camera::get_allCameras",
    "KorvaEngine.Camera::GetScreenWidth",
    "KorvaEngine.Camera::GetScreenHeight",
    "KorvaEngine.Camera::DoClear",
    "KorvaEngine.Camera::Render",
    "KorvaEngine.Camera::RenderWithShader",
    "KorvaEngine.Camera::SetReplacementShader",
    "KorvaEngine.Camera::INTERNAL_CALL_ResetReplacementShader",
    "KorvaEngine.Camera::get_useOcclusionCulling",
    "KorvaEngine.Camera::set_useOcclusionCulling",
    "KorvaEngine.Camera::RenderDontRestore",
    "KorvaEngine.Camera::SetupCurrent",
    "KorvaEngine.Camera::Internal_RenderToCubemapRT",
    "KorvaEngine.Camera::Internal_RenderToCubemapTexture",
    "KorvaEngine.Camera::get_layerCullDistances",
    "KorvaEngine.Camera::set_layerCullDistances",
    "KorvaEngine.Camera::get_layerCullSpherical",
    "KorvaEngine.Camera::set_layerCullSpherical",
    "KorvaEngine.Camera::CopyFrom",
    "KorvaEngine.Camera::get_depthTextureMode",
    "KorvaEngine.Camera::set_depthTextureMode",
    "KorvaEngine.Camera::get_clearStencilAfterLightingPass",
    "KorvaEngine.Camera::set_clearStencilAfterLightingPass",
    "KorvaEngine.Camera::IsFiltered",
};

// Casting to const void* drops the signatures, so the compiler cannot check a function against its
// script declaration. A changed parameter or return type must be changed on the script side too,
// or the call passes its arguments wrongly. The functions have internal linkage, so this table is
// how the runtime reaches them.
const void* const s_KorvaEngineCamera_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropFieldOfView),
    reinterpret_cast<const void*>(&Camera_Set_Custom_PropFieldOfView),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropNearClipPlane),
    reinterpret_cast<const void*>(&Camera_Set_Custom_PropNearClipPlane),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropFarClipPlane),
    reinterpret_cast<const void*>(&Camera_Set_Custom_PropFarClipPlane),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropRenderingPath),
    reinterpret_cast<const void*>(&Camera_Set_Custom_PropRenderingPath),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropActualRenderingPath),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropHdr),
    reinterpret_cast<const void*>(&Camera_Set_Custom_PropHdr),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropOrthographicSize),
    reinterpret_cast<const void*>(&Camera_Set_Custom_PropOrthographicSize),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropOrthographic),
    reinterpret_cast<const void*>(&Camera_Set_Custom_PropOrthographic),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropTransparencySortMode),
    reinterpret_cast<const void*>(&Camera_Set_Custom_PropTransparencySortMode),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropDepth),
    reinterpret_cast<const void*>(&Camera_Set_Custom_PropDepth),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropAspect),
    reinterpret_cast<const void*>(&Camera_Set_Custom_PropAspect),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropCullingMask),
    reinterpret_cast<const void*>(&Camera_Set_Custom_PropCullingMask),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropEventMask),
    reinterpret_cast<const void*>(&Camera_Set_Custom_PropEventMask),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_get_backgroundColor),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_set_backgroundColor),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_get_rect),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_set_rect),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_get_pixelRect),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_set_pixelRect),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropTargetTexture),
    reinterpret_cast<const void*>(&Camera_Set_Custom_PropTargetTexture),
    reinterpret_cast<const void*>(&Camera_CUSTOM_SetTargetBuffersImpl),
    reinterpret_cast<const void*>(&Camera_CUSTOM_SetTargetBuffersMRTImpl),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropPixelWidth),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropPixelHeight),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_get_cameraToWorldMatrix),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_set_worldToCameraMatrix),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_CALL_ResetWorldToCameraMatrix),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_get_projectionMatrix),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_set_projectionMatrix),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_CALL_ResetProjectionMatrix),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_CALL_ResetAspect),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_get_velocity),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropClearFlags),
    reinterpret_cast<const void*>(&Camera_Set_Custom_PropClearFlags),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_CALL_ViewportToScreenPoint),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_CALL_ViewportPointToRay),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropMain),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropCurrent),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropAllCameras),
    reinterpret_cast<const void*>(&Camera_CUSTOM_GetScreenWidth),
    reinterpret_cast<const void*>(&Camera_CUSTOM_GetScreenHeight),
    reinterpret_cast<const void*>(&Camera_CUSTOM_DoClear),
    reinterpret_cast<const void*>(&Camera_CUSTOM_Render),
    reinterpret_cast<const void*>(&Camera_CUSTOM_RenderWithShader),
    reinterpret_cast<const void*>(&Camera_CUSTOM_SetReplacementShader),
    reinterpret_cast<const void*>(&Camera_CUSTOM_INTERNAL_CALL_ResetReplacementShader),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropUseOcclusionCulling),
    reinterpret_cast<const void*>(&Camera_Set_Custom_PropUseOcclusionCulling),
    reinterpret_cast<const void*>(&Camera_CUSTOM_RenderDontRestore),
    reinterpret_cast<const void*>(&Camera_CUSTOM_SetupCurrent),
    reinterpret_cast<const void*>(&Camera_CUSTOM_Internal_RenderToCubemapRT),
    reinterpret_cast<const void*>(&Camera_CUSTOM_Internal_RenderToCubemapTexture),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropLayerCullDistances),
    reinterpret_cast<const void*>(&Camera_Set_Custom_PropLayerCullDistances),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropLayerCullSpherical),
    reinterpret_cast<const void*>(&Camera_Set_Custom_PropLayerCullSpherical),
    reinterpret_cast<const void*>(&Camera_CUSTOM_CopyFrom),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropDepthTextureMode),
    reinterpret_cast<const void*>(&Camera_Set_Custom_PropDepthTextureMode),
    reinterpret_cast<const void*>(&Camera_Get_Custom_PropClearStencilAfterLightingPass),
    reinterpret_cast<const void*>(&Camera_Set_Custom_PropClearStencilAfterLightingPass),
    reinterpret_cast<const void*>(&Camera_CUSTOM_IsFiltered),
};
}

// The one function here that is visible to other source files. It must run before a script makes
// its first call to one of these members, since until then the runtime has no function to bind to
// the names.
void ExportKorvaEngineCamera()
{
    // No count is passed along, so the two tables have to agree in length as well as in order;
    // both hold 82 entries.
    AddInternalCalls(s_KorvaEngineCamera_IcallNames, s_KorvaEngineCamera_IcallFuncs);
}
