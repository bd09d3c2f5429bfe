// The internal calls of KorvaEngine.GL: immediate-mode primitives, the device's matrices with a
// save and restore stack, the viewport, clears, wireframe and sRGB writes, culling reversal, a
// state reset and native plug-in events. Every member is static and checks the thread first.
#include "bindings/Graphics/GLBindings.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Scripting/ScriptingBindings.h"

// Slot depth - 1 of each is where the next save goes; 16 slots allow 15 saves.
MatrixStack g_WorldMatrixStack;
MatrixStack g_ViewMatrixStack;
MatrixStack g_ProjectionMatrixStack;

void ResetGLMatrixStacks()
{
    g_WorldMatrixStack.Reset();
    g_ViewMatrixStack.Reset();
    g_ProjectionMatrixStack.Reset();
}

namespace
{
// The device's clear flags: colour 1, depth 2, stencil 4.
const unsigned kGLClearColor = 1;
const unsigned kGLClearDepthStencil = 2 | 4;

// The world, view and projection matrices saved in that order.
void PushDeviceMatrices()
{
    const GfxDevice& device = GetGfxDevice();
    g_ViewMatrixStack.Push(device.GetViewMatrix());
    g_WorldMatrixStack.Push(device.GetWorldMatrix());
    g_ProjectionMatrixStack.Push(device.GetProjectionMatrix());
}

// The view matrix goes first: setting it resets the world matrix, which is set after it.
void PopDeviceMatrices()
{
    g_WorldMatrixStack.Pop();
    g_ViewMatrixStack.Pop();
    g_ProjectionMatrixStack.Pop();
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(g_ViewMatrixStack.GetMatrix().GetPtr());
    device.SetWorldMatrix(g_WorldMatrixStack.GetMatrix().GetPtr());
    device.SetProjectionMatrix(g_ProjectionMatrixStack.GetMatrix());
}

// ---- immediate mode ---------------------------------------------------------------------------

void GL_CUSTOM_Vertex3(float x, float y, float z)
{
    SCRIPTINGAPI_THREAD_CHECK("Vertex3");
    GetGfxDevice().ImmediateVertex(x, y, z);
}

void GL_CUSTOM_INTERNAL_CALL_Vertex(const Vector3f* v)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Vertex");
    GetGfxDevice().ImmediateVertex(v->x, v->y, v->z);
}

// Used as given, with no colour-space conversion.
void GL_CUSTOM_INTERNAL_CALL_Color(const ColorRGBAf* c)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Color");
    GetGfxDevice().ImmediateColor(c->r, c->g, c->b, c->a);
}

void GL_CUSTOM_INTERNAL_CALL_TexCoord(const Vector3f* v)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_TexCoord");
    GetGfxDevice().ImmediateTexCoordAll(v->x, v->y, v->z);
}

void GL_CUSTOM_TexCoord2(float x, float y)
{
    SCRIPTINGAPI_THREAD_CHECK("TexCoord2");
    GetGfxDevice().ImmediateTexCoordAll(x, y, 0.0f);
}

void GL_CUSTOM_TexCoord3(float x, float y, float z)
{
    SCRIPTINGAPI_THREAD_CHECK("TexCoord3");
    GetGfxDevice().ImmediateTexCoordAll(x, y, z);
}

void GL_CUSTOM_MultiTexCoord2(int unit, float x, float y)
{
    SCRIPTINGAPI_THREAD_CHECK("MultiTexCoord2");
    GetGfxDevice().ImmediateTexCoord(unit, x, y, 0.0f);
}

void GL_CUSTOM_MultiTexCoord3(int unit, float x, float y, float z)
{
    SCRIPTINGAPI_THREAD_CHECK("MultiTexCoord3");
    GetGfxDevice().ImmediateTexCoord(unit, x, y, z);
}

void GL_CUSTOM_INTERNAL_CALL_MultiTexCoord(int unit, const Vector3f* v)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_MultiTexCoord");
    GetGfxDevice().ImmediateTexCoord(unit, v->x, v->y, v->z);
}

// The script modes are GL's numbers: lines 1, triangles 4, strips 5, quads 7. A refused mode
// begins nothing, and the pending vertices stay.
void GL_CUSTOM_Begin(int mode)
{
    SCRIPTINGAPI_THREAD_CHECK("Begin");
    GfxPrimitiveType type;
    switch (mode)
    {
    case 4: type = kPrimitiveTriangles; break;
    case 5: type = kPrimitiveTriangleStrip; break;
    case 7: type = kPrimitiveQuads; break;
    case 1: type = kPrimitiveLines; break;
    default: Scripting::RaiseMonoException("Invalid mode for GL.Begin");
    }
    GetGfxDevice().ImmediateBegin(type);
}

void GL_CUSTOM_End()
{
    SCRIPTINGAPI_THREAD_CHECK("End");
    GetGfxDevice().ImmediateEnd();
    gpu_time_sample();
}

// ---- matrices and the viewport ----------------------------------------------------------------

void GL_CUSTOM_LoadOrtho()
{
    SCRIPTINGAPI_THREAD_CHECK("LoadOrtho");
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false);
}

// Nothing without a current camera.
void GL_CUSTOM_LoadPixelMatrix()
{
    SCRIPTINGAPI_THREAD_CHECK("LoadPixelMatrix");
    const Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    if (camera == nullptr)
        return;
    LoadPixelMatrix(camera->GetCameraRect(true), GetGfxDevice(), true, true);
}

void GL_CUSTOM_LoadPixelMatrixArgs(float left, float right, float bottom, float top)
{
    SCRIPTINGAPI_THREAD_CHECK("LoadPixelMatrixArgs");
    LoadPixelMatrix(Rectf(left, bottom, right - left, top - bottom), GetGfxDevice(), true, true);
}

void GL_CUSTOM_INTERNAL_CALL_Viewport(const Rectf* pixelRect)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Viewport");
    SetGLViewport(*pixelRect);
}

void GL_CUSTOM_INTERNAL_CALL_LoadProjectionMatrix(const Matrix4x4f* matrix)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_LoadProjectionMatrix");
    GetGfxDevice().SetProjectionMatrix(*matrix);
}

// The view and with it the world matrix become the identity.
void GL_CUSTOM_LoadIdentity()
{
    SCRIPTINGAPI_THREAD_CHECK("LoadIdentity");
    GetGfxDevice().SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

// View × world.
void GL_CUSTOM_INTERNAL_get_modelview(Matrix4x4f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_modelview");
    GetGfxDevice().GetMatrix(value->GetPtr());
}

// The matrix becomes the view matrix, the world matrix the identity.
void GL_CUSTOM_INTERNAL_set_modelview(const Matrix4x4f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_modelview");
    GetGfxDevice().SetViewMatrix(value->GetPtr());
}

// Replaces the world matrix rather than multiplying onto it: the model-view becomes view × m.
void GL_CUSTOM_INTERNAL_CALL_MultMatrix(const Matrix4x4f* matrix)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_MultMatrix");
    GetGfxDevice().SetWorldMatrix(matrix->GetPtr());
}

// A full stack logs once per stack and keeps its contents.
void GL_CUSTOM_PushMatrix()
{
    SCRIPTINGAPI_THREAD_CHECK("PushMatrix");
    PushDeviceMatrices();
}

// Without a save each stack logs and the device gets slot 0 again.
void GL_CUSTOM_PopMatrix()
{
    SCRIPTINGAPI_THREAD_CHECK("PopMatrix");
    PopDeviceMatrices();
}

// The device's own convention; OpenGL's gives the matrix back unchanged.
Matrix4x4f GL_CUSTOM_INTERNAL_CALL_GetGPUProjectionMatrix(const Matrix4x4f* projection, ScriptingBool renderIntoTexture)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_GetGPUProjectionMatrix");
    Matrix4x4f converted = *projection;
    const bool openGLConvention = GetGfxDevice().UsesOpenGLTextureCoords();
    CalculateDeviceProjectionMatrix(converted, openGLConvention, renderIntoTexture != 0 && !openGLConvention);
    return converted;
}

// ---- device switches, clears and events -------------------------------------------------------

ScriptingBool GL_Get_Custom_PropWireframe()
{
    SCRIPTINGAPI_THREAD_CHECK("get_wireframe");
    return GetGfxDevice().GetWireframe() ? 1 : 0;
}

void GL_Set_Custom_PropWireframe(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_wireframe");
    GetGfxDevice().SetWireframe(value != 0);
}

ScriptingBool GL_Get_Custom_PropSRGBWrite()
{
    SCRIPTINGAPI_THREAD_CHECK("get_sRGBWrite");
    return GetGfxDevice().GetSRGBWrite() ? 1 : 0;
}

void GL_Set_Custom_PropSRGBWrite(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_sRGBWrite");
    GetGfxDevice().SetSRGBWrite(value != 0);
}

// True culls the faces that would otherwise be drawn.
void GL_CUSTOM_SetRevertBackfacing(ScriptingBool revertBackFaces)
{
    SCRIPTINGAPI_THREAD_CHECK("SetRevertBackfacing");
    GetGfxDevice().SetUserBackfaceMode(revertBackFaces != 0);
}

// A depth clear always clears the stencil with it; the colour is used unconverted.
void GL_CUSTOM_INTERNAL_CALL_Internal_Clear(ScriptingBool clearDepth, ScriptingBool clearColor, const ColorRGBAf* backgroundColor, float depth)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_Clear");
    unsigned int flags = 0;
    if (clearColor != 0)
        flags |= kGLClearColor;
    if (clearDepth != 0)
        flags |= kGLClearDepthStencil;
    const float color[4] = { backgroundColor->r, backgroundColor->g, backgroundColor->b, backgroundColor->a };
    GraphicsHelper::Clear(flags, color, depth, 0);
    gpu_time_sample();
}

// A null or missing camera draws nothing.
void GL_CUSTOM_ClearWithSkybox(ScriptingBool clearDepth, ReadOnlyScriptingObjectOfType<Camera> camera)
{
    SCRIPTINGAPI_THREAD_CHECK("ClearWithSkybox");
    ClearWithSkybox(clearDepth != 0, camera.GetPtr());
}

// The device forgets its cached state; the matrices survive it.
void GL_CUSTOM_InvalidateState()
{
    SCRIPTINGAPI_THREAD_CHECK("InvalidateState");
    PushDeviceMatrices();
    GetGfxDevice().InvalidateState();
    PopDeviceMatrices();
}

// Reaches the render-event entry of every loaded native rendering plug-in.
void GL_CUSTOM_IssuePluginEvent(int eventID)
{
    SCRIPTINGAPI_THREAD_CHECK("IssuePluginEvent");
    GetGfxDevice().InsertCustomMarker(eventID);
}

const char* const s_GL_IcallNames[] = {
    "KorvaEngine.GL::Vertex3",
    "KorvaEngine.GL::INTERNAL_CALL_Vertex",
    "KorvaEngine.GL::INTERNAL_CALL_Color",
    "KorvaEngine.GL::INTERNAL_CALL_TexCoord",
    "KorvaEngine.GL::TexCoord2",
    "KorvaEngine.GL::TexCoord3",
    "KorvaEngine.GL::MultiTexCoord2",
    "KorvaEngine.GL::MultiTexCoord3",
    "KorvaEngine.GL::INTERNAL_CALL_MultiTexCoord",
    "KorvaEngine.GL::Begin",
    "KorvaEngine.GL::End",
    "KorvaEngine.GL::LoadOrtho",
    "KorvaEngine.GL::LoadPixelMatrix",
    "KorvaEngine.GL::LoadPixelMatrixArgs",
    "KorvaEngine.GL::INTERNAL_CALL_Viewport",
    "KorvaEngine.GL::INTERNAL_CALL_LoadProjectionMatrix",
    "KorvaEngine.GL::LoadIdentity",
    "KorvaEngine.GL::INTERNAL_get_modelview",
    "KorvaEngine.GL::INTERNAL_set_modelview",
    "KorvaEngine.GL::INTERNAL_CALL_MultMatrix",
    "KorvaEngine.GL::PushMatrix",
    "KorvaEngine.GL::PopMatrix",
    "KorvaEngine.GL::INTERNAL_CALL_GetGPUProjectionMatrix",
    "KorvaEngine.GL::get_wireframe",
    "KorvaEngine.GL::set_wireframe",
    "KorvaEngine.GL::get_sRGBWrite",
    "KorvaEngine.GL::set_sRGBWrite",
    "KorvaEngine.GL::SetRevertBackfacing",
    "KorvaEngine.GL::INTERNAL_CALL_Internal_Clear",
    "KorvaEngine.GL::ClearWithSkybox",
    "KorvaEngine.GL::InvalidateState",
    "KorvaEngine.GL::IssuePluginEvent",
};

const void* const s_GL_IcallFuncs[] = {
    reinterpret_cast<const void*>(&GL_CUSTOM_Vertex3),
    reinterpret_cast<const void*>(&GL_CUSTOM_INTERNAL_CALL_Vertex),
    reinterpret_cast<const void*>(&GL_CUSTOM_INTERNAL_CALL_Color),
    reinterpret_cast<const void*>(&GL_CUSTOM_INTERNAL_CALL_TexCoord),
    reinterpret_cast<const void*>(&GL_CUSTOM_TexCoord2),
    reinterpret_cast<const void*>(&GL_CUSTOM_TexCoord3),
    reinterpret_cast<const void*>(&GL_CUSTOM_MultiTexCoord2),
    reinterpret_cast<const void*>(&GL_CUSTOM_MultiTexCoord3),
    reinterpret_cast<const void*>(&GL_CUSTOM_INTERNAL_CALL_MultiTexCoord),
    reinterpret_cast<const void*>(&GL_CUSTOM_Begin),
    reinterpret_cast<const void*>(&GL_CUSTOM_End),
    reinterpret_cast<const void*>(&GL_CUSTOM_LoadOrtho),
    reinterpret_cast<const void*>(&GL_CUSTOM_LoadPixelMatrix),
    reinterpret_cast<const void*>(&GL_CUSTOM_LoadPixelMatrixArgs),
    reinterpret_cast<const void*>(&GL_CUSTOM_INTERNAL_CALL_Viewport),
    reinterpret_cast<const void*>(&GL_CUSTOM_INTERNAL_CALL_LoadProjectionMatrix),
    reinterpret_cast<const void*>(&GL_CUSTOM_LoadIdentity),
    reinterpret_cast<const void*>(&GL_CUSTOM_INTERNAL_get_modelview),
    reinterpret_cast<const void*>(&GL_CUSTOM_INTERNAL_set_modelview),
    reinterpret_cast<const void*>(&GL_CUSTOM_INTERNAL_CALL_MultMatrix),
    reinterpret_cast<const void*>(&GL_CUSTOM_PushMatrix),
    reinterpret_cast<const void*>(&GL_CUSTOM_PopMatrix),
    reinterpret_cast<const void*>(&GL_CUSTOM_INTERNAL_CALL_GetGPUProjectionMatrix),
    reinterpret_cast<const void*>(&GL_Get_Custom_PropWireframe),
    reinterpret_cast<const void*>(&GL_Set_Custom_PropWireframe),
    reinterpret_cast<const void*>(&GL_Get_Custom_PropSRGBWrite),
    reinterpret_cast<const void*>(&GL_Set_Custom_PropSRGBWrite),
    reinterpret_cast<const void*>(&GL_CUSTOM_SetRevertBackfacing),
    reinterpret_cast<const void*>(&GL_CUSTOM_INTERNAL_CALL_Internal_Clear),
    reinterpret_cast<const void*>(&GL_CUSTOM_ClearWithSkybox),
    reinterpret_cast<const void*>(&GL_CUSTOM_InvalidateState),
    reinterpret_cast<const void*>(&GL_CUSTOM_IssuePluginEvent),
};
}

void ExportGLBindings()
{
    AddInternalCalls(s_GL_IcallNames, s_GL_IcallFuncs);
}
