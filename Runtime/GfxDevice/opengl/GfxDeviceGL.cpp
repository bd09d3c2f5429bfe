// The OpenGL device: creation on the main context, invalidation, state objects, matrices, the
// fixed-function pipeline, viewport and scissor, clearing, readback and immediate mode.
// Texture units and combiners are in GfxDeviceGLTextures.cpp.
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "PlatformDependent/Linux/GraphicsContextEGL.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/RenderPlugins.h"
#include "Runtime/GfxDevice/opengl/ARBVBO.h"
#include "Runtime/GfxDevice/opengl/DynamicNullVBO.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/GfxDevice/opengl/RenderSurfaceGL.h"
#include "Runtime/GfxDevice/opengl/TimerQueriesGL.h"
#include "Runtime/GfxDevice/opengl/VertexBuffersGL.h"
#include "Runtime/GfxDevice/opengl/VertexChannelsGL.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The off-screen buffer of the main context; windows come with the screen manager's window.
const int kDefaultBufferWidth = 640;
const int kDefaultBufferHeight = 480;

const GLenum kTopologyGL[kPrimitiveTypeCount] = { GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_QUADS, GL_LINES, GL_LINE_STRIP, GL_POINTS };
const GLenum kCmpFuncGL[9] = { GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS };
const GLenum kBlendModeGL[11] = { GL_ZERO, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA };
const GLenum kBlendFuncGL[5] = { GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX };
const GLenum kStencilOpGL[8] = { GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP };
const GLenum kFogModeGL[kFogModeCount] = { 0, GL_LINEAR, GL_EXP, GL_EXP2 };
const GLenum kColorMatModeGL[3] = { 0, GL_EMISSION, GL_AMBIENT_AND_DIFFUSE };

// Immediate-mode command tags, each followed by its 32-bit payload.
enum ImmediateTag : uint32_t
{
    kImmediateVertex = 0,
    kImmediateNormal = 1,
    kImmediateColor = 2,
    kImmediateTexCoordAll = 3,
    kImmediateTexCoord = 4
};

// Values from state descriptions index the tables; an engine value outside them is clamped.
template<size_t N>
GLenum LookUp(const GLenum (&table)[N], unsigned int index)
{
    return table[index < N ? index : N - 1];
}

bool ColorDiffers(const float* cached, const float* value)
{
    // A NaN never equals, so an unknown cache always differs.
    for (int i = 0; i < 4; ++i)
        if (!(cached[i] == value[i]))
            return true;
    return false;
}

void CopyColor(float* cached, const float* value)
{
    memcpy(cached, value, sizeof(float) * 4);
}

void SetFogCacheUnknown(GfxFogParams& fog)
{
    fog.mode = kFogUnknown;
    fog.color = Vector4f(kUnknownFloatGL, kUnknownFloatGL, kUnknownFloatGL, kUnknownFloatGL);
    fog.start = fog.end = fog.density = kUnknownFloatGL;
}

void DisableFogGL(GfxFogParams& fog)
{
    glFogf(GL_FOG_DENSITY, 0.0f);
    glDisable(GL_FOG);
    fog.mode = kFogDisabled;
    fog.density = 0.0f;
}
}

GfxDeviceGL::GfxDeviceGL()
{
    OnCreate();
    SetFogCacheUnknown(m_FogParams);
    m_State.Invalidate(m_BuiltinParamValues);
    DisableFogGL(m_FogParams);
    m_Renderer = kGfxRendererOpenGL;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    m_MaxBufferedFrames = -1;
    m_FramebufferDepthFormat = kDepthFormat24;
    m_IsThreadable = true;
    m_BackBufferColor = CreateBackBufferColorSurfaceGL();
    m_BackBufferDepth = CreateBackBufferDepthSurfaceGL();
}

GfxTimerQuery* GfxDeviceGL::CreateTimerQuery()
{
    return gGraphicsCaps.hasTimerQuery ? KORVA_NEW(TimerQueryGL, kMemGfxDevice)() : nullptr;
}

void GfxDeviceGL::DeleteTimerQuery(GfxTimerQuery* query)
{
    KORVA_DELETE(query, kMemGfxDevice);
}

void GfxDeviceGL::BeginTimerQueries()
{
    if (gGraphicsCaps.hasTimerQuery)
        g_TimerQueriesGL.BeginTimerQueries();
}

void GfxDeviceGL::EndTimerQueries()
{
    if (gGraphicsCaps.hasTimerQuery)
        g_TimerQueriesGL.EndTimerQueries();
}

bool GfxDeviceGL::TimerQueriesIsActive()
{
    return gGraphicsCaps.hasTimerQuery && g_TimerQueriesGL.IsActive();
}

GfxDeviceGL::~GfxDeviceGL()
{
    PluginsSetGraphicsDevice(nullptr, kGfxRendererOpenGL, kGfxDeviceEventShutdown);
    if (m_State.m_SharedFBO != 0)
        glDeleteFramebuffers(1, &m_State.m_SharedFBO);
    if (m_State.m_HelperFBO != 0)
        glDeleteFramebuffers(1, &m_State.m_HelperFBO);
    // The active-target record is process-wide and must not outlive the back-buffer records.
    ResetActiveRenderTargetsGL();
    DestroyBackBufferSurfacesGL(m_BackBufferColor, m_BackBufferDepth);
    KORVA_DELETE(m_DynamicVBO, kMemGfxDevice);
}

void GfxDeviceGL::InvalidateState()
{
    SetFogCacheUnknown(m_FogParams);
    m_State.Invalidate(m_BuiltinParamValues);
    DisableFogGL(m_FogParams);
}

void GfxDeviceGL::Clear(unsigned int clearFlags, const float* color, float depth, int stencil)
{
    GLbitfield bits = 0;
    if ((clearFlags & 1) != 0 && IsActiveRenderTargetWithColorGL())
    {
        if (m_State.colorWriteMask != 15)
        {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            m_State.colorWriteMask = 15;
            // The next blend state must set its own write mask again.
            m_State.currentBlendState = nullptr;
        }
        glClearColor(color[0], color[1], color[2], color[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if ((clearFlags & 2) != 0)
    {
        glDepthMask(GL_TRUE);
        m_State.depthWrite = 1;
        m_State.currentDepthState = nullptr;
        glClearDepth(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if ((clearFlags & 4) != 0)
    {
        glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
}

DeviceBlendState* GfxDeviceGL::CreateBlendState(const GfxBlendState& state)
{
    auto inserted = m_State.blendStates.emplace(state, DeviceBlendStateGL());
    DeviceBlendStateGL& result = inserted.first->second;
    if (inserted.second)
    {
        result.sourceState = state;
        result.alphaFunc = LookUp(kCmpFuncGL, state.alphaTest);
    }
    return &result;
}

DeviceDepthState* GfxDeviceGL::CreateDepthState(const GfxDepthState& state)
{
    auto inserted = m_State.depthStates.emplace(state, DeviceDepthStateGL());
    DeviceDepthStateGL& result = inserted.first->second;
    if (inserted.second)
    {
        result.sourceState = state;
        result.depthFunc = LookUp(kCmpFuncGL, state.depthFunc);
    }
    return &result;
}

DeviceStencilState* GfxDeviceGL::CreateStencilState(const GfxStencilState& state)
{
    auto inserted = m_State.stencilStates.emplace(state, DeviceStencilStateGL());
    DeviceStencilStateGL& result = inserted.first->second;
    if (inserted.second)
    {
        result.sourceState = state;
        result.stencilFuncFront = LookUp(kCmpFuncGL, state.stencilFuncFront);
        result.stencilFailOpFront = LookUp(kStencilOpGL, state.stencilFailOpFront);
        result.stencilZFailOpFront = LookUp(kStencilOpGL, state.stencilZFailOpFront);
        result.stencilPassOpFront = LookUp(kStencilOpGL, state.stencilPassOpFront);
        result.stencilFuncBack = LookUp(kCmpFuncGL, state.stencilFuncBack);
        result.stencilFailOpBack = LookUp(kStencilOpGL, state.stencilFailOpBack);
        result.stencilZFailOpBack = LookUp(kStencilOpGL, state.stencilZFailOpBack);
        result.stencilPassOpBack = LookUp(kStencilOpGL, state.stencilPassOpBack);
    }
    return &result;
}

DeviceRasterState* GfxDeviceGL::CreateRasterState(const GfxRasterState& state)
{
    auto inserted = m_State.rasterStates.emplace(state, DeviceRasterStateGL());
    DeviceRasterStateGL& result = inserted.first->second;
    if (inserted.second)
        result.sourceState = state;
    return &result;
}

void GfxDeviceGL::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    const DeviceBlendStateGL* blend = static_cast<const DeviceBlendStateGL*>(state);
    if (blend == m_State.currentBlendState && alphaRef == m_State.alphaValue)
        return;
    m_State.currentBlendState = blend;
    if (blend == nullptr)
        return;
    const GfxBlendState& desc = blend->sourceState;
    const GraphicsCaps& caps = GetGraphicsCaps();

    const int mask = IsActiveRenderTargetWithColorGL() ? desc.renderTargetWriteMask : 0;
    if (mask != m_State.colorWriteMask)
    {
        glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
        m_State.colorWriteMask = mask;
    }

    const bool blendOff = desc.srcBlend == 1 && desc.dstBlend == 0 && desc.srcBlendAlpha == 1 && desc.dstBlendAlpha == 0;
    if (blendOff)
    {
        if (m_State.blending != 0)
        {
            glDisable(GL_BLEND);
            m_State.blending = 0;
        }
    }
    else
    {
        const int src = (int)LookUp(kBlendModeGL, desc.srcBlend);
        const int dst = (int)LookUp(kBlendModeGL, desc.dstBlend);
        const int srcAlpha = (int)LookUp(kBlendModeGL, desc.srcBlendAlpha);
        const int dstAlpha = (int)LookUp(kBlendModeGL, desc.dstBlendAlpha);
        if (src != m_State.srcBlend || dst != m_State.destBlend || srcAlpha != m_State.srcBlendAlpha || dstAlpha != m_State.destBlendAlpha)
        {
            if (caps.hasSeparateAlphaBlend)
                glBlendFuncSeparate(src, dst, srcAlpha, dstAlpha);
            else
                glBlendFunc(src, dst);
            m_State.srcBlend = src;
            m_State.destBlend = dst;
            m_State.srcBlendAlpha = srcAlpha;
            m_State.destBlendAlpha = dstAlpha;
        }
        const int op = (int)LookUp(kBlendFuncGL, desc.blendOp);
        const int opAlpha = (int)LookUp(kBlendFuncGL, desc.blendOpAlpha);
        if (op != m_State.blendOp || opAlpha != m_State.blendOpAlpha)
        {
            auto supported = [&caps](int equation) {
                if (equation == GL_FUNC_SUBTRACT || equation == GL_FUNC_REVERSE_SUBTRACT)
                    return caps.hasBlendSub;
                if (equation == GL_MIN || equation == GL_MAX)
                    return caps.hasBlendMinMax;
                return true;
            };
            if (supported(op) && supported(opAlpha))
            {
                if (caps.hasSeparateAlphaBlend)
                    glBlendEquationSeparate(op, opAlpha);
                else
                    glBlendEquation(op);
                m_State.blendOp = op;
                m_State.blendOpAlpha = opAlpha;
            }
        }
        if (m_State.blending != 1)
        {
            glEnable(GL_BLEND);
            m_State.blending = 1;
        }
    }

    if (desc.alphaTest == m_State.alphaFunc && alphaRef == m_State.alphaValue)
        return;
    if (desc.alphaTest != 0)
    {
        glAlphaFunc(blend->alphaFunc, alphaRef);
        glEnable(GL_ALPHA_TEST);
    }
    else
    {
        glDisable(GL_ALPHA_TEST);
    }
    m_State.alphaFunc = desc.alphaTest;
    m_State.alphaValue = alphaRef;
}

void GfxDeviceGL::SetRasterState(const DeviceRasterState* state)
{
    const DeviceRasterStateGL* raster = static_cast<const DeviceRasterStateGL*>(state);
    m_State.currentRasterState = raster;
    if (raster == nullptr)
        return;
    const GfxRasterState& desc = raster->sourceState;
    if (desc.cullMode != m_State.culling)
    {
        if (desc.cullMode == 0)
        {
            glDisable(GL_CULL_FACE);
        }
        else
        {
            glCullFace(desc.cullMode == 1 ? GL_FRONT : GL_BACK);
            glEnable(GL_CULL_FACE);
        }
        m_State.culling = desc.cullMode;
    }
    const float units = (float)desc.depthBias;
    if (desc.slopeScaledDepthBias != m_State.offsetFactor || units != m_State.offsetUnits)
    {
        glPolygonOffset(desc.slopeScaledDepthBias, units);
        if (desc.slopeScaledDepthBias != 0.0f || units != 0.0f)
            glEnable(GL_POLYGON_OFFSET_FILL);
        else
            glDisable(GL_POLYGON_OFFSET_FILL);
        m_State.offsetFactor = desc.slopeScaledDepthBias;
        m_State.offsetUnits = units;
    }
}

void GfxDeviceGL::SetDepthState(const DeviceDepthState* state)
{
    const DeviceDepthStateGL* depth = static_cast<const DeviceDepthStateGL*>(state);
    if (depth == m_State.currentDepthState)
        return;
    m_State.currentDepthState = depth;
    if (depth == nullptr)
        return;
    const GfxDepthState& desc = depth->sourceState;
    if (desc.depthFunc != m_State.depthFunc)
    {
        if (desc.depthFunc != 0)
        {
            glDepthFunc(depth->depthFunc);
            glEnable(GL_DEPTH_TEST);
        }
        else
        {
            glDisable(GL_DEPTH_TEST);
        }
        m_State.depthFunc = desc.depthFunc;
    }
    if (desc.depthWrite != m_State.depthWrite)
    {
        glDepthMask(desc.depthWrite != 0 ? GL_TRUE : GL_FALSE);
        m_State.depthWrite = desc.depthWrite;
    }
}

void GfxDeviceGL::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const DeviceStencilStateGL* stencil = static_cast<const DeviceStencilStateGL*>(state);
    if (stencil == m_State.currentStencilState && stencilRef == m_State.stencilRef)
        return;
    m_State.currentStencilState = stencil;
    if (stencil == nullptr)
        return;
    const GfxStencilState& desc = stencil->sourceState;
    if (desc.stencilEnable != 0)
        glEnable(GL_STENCIL_TEST);
    else
        glDisable(GL_STENCIL_TEST);
    if (GetGraphicsCaps().hasTwoSidedStencil)
    {
        glStencilFuncSeparate(GL_FRONT, stencil->stencilFuncFront, stencilRef, desc.readMask);
        glStencilOpSeparate(GL_FRONT, stencil->stencilFailOpFront, stencil->stencilZFailOpFront, stencil->stencilPassOpFront);
        glStencilFuncSeparate(GL_BACK, stencil->stencilFuncBack, stencilRef, desc.readMask);
        glStencilOpSeparate(GL_BACK, stencil->stencilFailOpBack, stencil->stencilZFailOpBack, stencil->stencilPassOpBack);
    }
    else
    {
        glStencilFunc(stencil->stencilFuncFront, stencilRef, desc.readMask);
        glStencilOp(stencil->stencilFailOpFront, stencil->stencilZFailOpFront, stencil->stencilPassOpFront);
    }
    glStencilMask(desc.writeMask);
    m_State.stencilRef = stencilRef;
}

void GfxDeviceGL::SetSRGBWrite(bool enable)
{
    if (!GetGraphicsCaps().hasSRGBReadWrite)
        return;
    if (enable)
        glEnable(GL_FRAMEBUFFER_SRGB);
    else
        glDisable(GL_FRAMEBUFFER_SRGB);
}

bool GfxDeviceGL::GetSRGBWrite()
{
    return GetGraphicsCaps().hasSRGBReadWrite && glIsEnabled(GL_FRAMEBUFFER_SRGB);
}

void GfxDeviceGL::SetUserBackfaceMode(bool enable)
{
    if (enable == m_State.userBackfaceMode)
        return;
    m_State.userBackfaceMode = enable;
    m_State.ApplyFrontFace();
}

void GfxDeviceGL::SetWireframe(bool wire)
{
    if (wire)
    {
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
    else
    {
        glDisable(GL_POLYGON_OFFSET_LINE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    m_State.wireframe = wire;
}

void GfxDeviceGL::SetWorldMatrix(const float matrix[16])
{
    CopyMatrix(matrix, m_State.worldMatrix.GetPtr());
    glLoadMatrixf(GetViewMatrix());
    glMultMatrixf(matrix);
}

void GfxDeviceGL::SetViewMatrix(const float matrix[16])
{
    glLoadMatrixf(matrix);
    const Matrix4x4f view(matrix);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, view);
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrixParam(kShaderMatProj), &view, &viewProjection);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatViewProj, viewProjection);
    m_State.worldMatrix.SetIdentity();
}

void GfxDeviceGL::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, matrix);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(matrix.GetPtr());
    glMatrixMode(GL_MODELVIEW);
}

void GfxDeviceGL::GetMatrix(float outMatrix[16]) const
{
    glGetFloatv(GL_MODELVIEW_MATRIX, outMatrix);
}

const float* GfxDeviceGL::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView).GetPtr();
}

const float* GfxDeviceGL::GetProjectionMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatProj).GetPtr();
}

void GfxDeviceGL::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    if (mode != m_State.normalization)
    {
        if (mode == kNormalizationDisabled)
        {
            glDisable(GL_NORMALIZE);
            glDisable(GL_RESCALE_NORMAL);
        }
        else if (mode == kNormalizationScale)
        {
            glDisable(GL_NORMALIZE);
            glEnable(GL_RESCALE_NORMAL);
        }
        else
        {
            glEnable(GL_NORMALIZE);
            glDisable(GL_RESCALE_NORMAL);
        }
        m_State.normalization = mode;
    }
    if (backface != m_State.appBackfaceMode)
    {
        m_State.appBackfaceMode = backface;
        m_State.ApplyFrontFace();
    }
}

void GfxDeviceGL::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    if ((int)on != m_State.lighting)
    {
        if (on)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
        m_State.lighting = on;
    }
    if ((int)separateSpecular != m_State.separateSpecular)
    {
        if (separateSpecular)
        {
            glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
            glEnable(GL_COLOR_SUM);
        }
        else
        {
            glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
            glDisable(GL_COLOR_SUM);
        }
        m_State.separateSpecular = separateSpecular;
    }
    if ((int)colorMaterial != m_State.colorMaterial)
    {
        if (colorMaterial > kColorMatDisabled && colorMaterial <= kColorMatAmbientAndDiffuse)
        {
            glColorMaterial(GL_FRONT_AND_BACK, kColorMatModeGL[colorMaterial]);
            glEnable(GL_COLOR_MATERIAL);
        }
        else
        {
            glDisable(GL_COLOR_MATERIAL);
            // Vertex colours overwrote the material while colour material was on.
            m_State.matDiffuse[0] = m_State.matAmbient[0] = m_State.matSpecular[0] = m_State.matEmissive[0] = kUnknownFloatGL;
        }
        m_State.colorMaterial = colorMaterial;
    }
}

void GfxDeviceGL::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], const float shininess)
{
    const struct
    {
        GLenum name;
        float* cached;
        const float* value;
    } colors[] = {
        { GL_AMBIENT, m_State.matAmbient, ambient },
        { GL_DIFFUSE, m_State.matDiffuse, diffuse },
        { GL_SPECULAR, m_State.matSpecular, specular },
        { GL_EMISSION, m_State.matEmissive, emissive },
    };
    for (const auto& color : colors)
    {
        if (ColorDiffers(color.cached, color.value))
        {
            glMaterialfv(GL_FRONT, color.name, color.value);
            CopyColor(color.cached, color.value);
        }
    }
    if (!(shininess == m_State.matShininess))
    {
        glMaterialf(GL_FRONT, GL_SHININESS, std::clamp(shininess, 0.0f, 1.0f) * 128.0f);
        m_State.matShininess = shininess;
    }
    // Vertex colours overwrite what colour material tracks.
    if (m_State.colorMaterial == kColorMatAmbientAndDiffuse)
        m_State.matAmbient[0] = m_State.matDiffuse[0] = kUnknownFloatGL;
    else if (m_State.colorMaterial == kColorMatEmission)
        m_State.matEmissive[0] = kUnknownFloatGL;
}

void GfxDeviceGL::SetColor(const float color[4])
{
    glColor4fv(color);
}

void GfxDeviceGL::SetViewport(int x, int y, int width, int height)
{
    m_State.viewport[0] = x;
    m_State.viewport[1] = y;
    m_State.viewport[2] = width;
    m_State.viewport[3] = height;
    glViewport(x, y, width, height);
}

void GfxDeviceGL::GetViewport(int* values) const
{
    memcpy(values, m_State.viewport, sizeof(m_State.viewport));
}

void GfxDeviceGL::SetScissorRect(int x, int y, int width, int height)
{
    if (m_State.scissor != 1)
    {
        glEnable(GL_SCISSOR_TEST);
        m_State.scissor = 1;
    }
    m_State.scissorRect[0] = x;
    m_State.scissorRect[1] = y;
    m_State.scissorRect[2] = width;
    m_State.scissorRect[3] = height;
    glScissor(x, y, width, height);
}

void GfxDeviceGL::DisableScissor()
{
    if (m_State.scissor != 0)
    {
        glDisable(GL_SCISSOR_TEST);
        m_State.scissor = 0;
    }
}

void GfxDeviceGL::GetScissorRect(int values[4]) const
{
    memcpy(values, m_State.scissorRect, sizeof(m_State.scissorRect));
}

bool GfxDeviceGL::IsShaderActive(ShaderType type) const
{
    return m_State.shaderEnabledImpl[type] != kShaderImplUndefined;
}

void GfxDeviceGL::DisableLights(int startLight)
{
    const int lightCount = std::min(GetGraphicsCaps().maxLights, (int)kMaxVertexLightsGL);
    const GLfloat black[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    for (int light = std::max(startLight, 0); light < lightCount; ++light)
    {
        if (m_State.vertexLights[light].enabled != 0)
        {
            glLightfv(GL_LIGHT0 + light, GL_DIFFUSE, black);
            glDisable(GL_LIGHT0 + light);
            m_State.vertexLights[light].enabled = 0;
        }
    }
    for (int light = std::max(startLight, 0); light < kMaxSupportedVertexLights; ++light)
        m_BuiltinParamValues.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecLight0Diffuse + light), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

void GfxDeviceGL::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= std::min(GetGraphicsCaps().maxLights, (int)kMaxVertexLightsGL))
    {
        ErrorString("SetLight: light index out of range");
        return;
    }
    VertexLightStateGL& cached = m_State.vertexLights[light];
    const GLenum lightGL = GL_LIGHT0 + light;
    if (cached.enabled != 1)
    {
        glEnable(lightGL);
        cached.enabled = 1;
    }

    // A directional light's position is the direction it shines in; GL wants the way to it.
    if (data.position.w == 0.0f)
    {
        const GLfloat direction[4] = { -data.position.x, -data.position.y, -data.position.z, 0.0f };
        glLightfv(lightGL, GL_POSITION, direction);
    }
    else
    {
        glLightfv(lightGL, GL_POSITION, &data.position.x);
    }
    // An angle of 0 or less is no spot light, as for the built-in light parameters.
    const bool isSpot = data.spotAngle > 0.0f;
    if (isSpot)
        glLightfv(lightGL, GL_SPOT_DIRECTION, &data.spotDirection.x);
    const GLfloat black[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    glLightfv(lightGL, GL_DIFFUSE, &data.color.x);
    glLightfv(lightGL, GL_SPECULAR, &data.color.x);
    glLightfv(lightGL, GL_AMBIENT, black);

    if (!(data.quadAtten == cached.attenQuad))
    {
        glLightf(lightGL, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(lightGL, GL_QUADRATIC_ATTENUATION, data.quadAtten);
        cached.attenQuad = data.quadAtten;
    }
    const float spotAngle = isSpot ? data.spotAngle : -1.0f;
    if (spotAngle != cached.spotAngle)
    {
        if (!isSpot)
        {
            glLightf(lightGL, GL_SPOT_CUTOFF, 180.0f);
        }
        else
        {
            glLightf(lightGL, GL_SPOT_CUTOFF, spotAngle * 0.5f);
            glLightf(lightGL, GL_SPOT_EXPONENT, 18.0f - spotAngle * 0.1f);
        }
        cached.spotAngle = spotAngle;
    }
    SetupVertexLightParams(light, data);
}

void GfxDeviceGL::SetAmbient(const float ambient[4])
{
    if (!ColorDiffers(m_State.ambient, ambient))
        return;
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    CopyColor(m_State.ambient, ambient);
}

void GfxDeviceGL::EnableFog(const GfxFogParams& fog)
{
    if (fog.mode <= kFogDisabled || fog.mode >= kFogModeCount)
    {
        DisableFog();
        return;
    }
    if (fog.mode != m_FogParams.mode)
    {
        glFogi(GL_FOG_MODE, kFogModeGL[fog.mode]);
        glEnable(GL_FOG);
        m_FogParams.mode = fog.mode;
    }
    if (!(fog.start == m_FogParams.start))
    {
        glFogf(GL_FOG_START, fog.start);
        m_FogParams.start = fog.start;
    }
    if (!(fog.end == m_FogParams.end))
    {
        glFogf(GL_FOG_END, fog.end);
        m_FogParams.end = fog.end;
    }
    if (!(fog.density == m_FogParams.density))
    {
        glFogf(GL_FOG_DENSITY, fog.density);
        m_FogParams.density = fog.density;
    }
    if (ColorDiffers(&m_FogParams.color.x, &fog.color.x))
    {
        glFogfv(GL_FOG_COLOR, &fog.color.x);
        m_FogParams.color = fog.color;
    }
}

void GfxDeviceGL::DisableFog()
{
    if (m_FogParams.mode != kFogDisabled)
        DisableFogGL(m_FogParams);
}

void GfxDeviceGL::PresentFrame()
{
    // The main context changes when the screen manager makes a window.
    PresentContextGL(GetMainGraphicsContext());
}

void GfxDeviceGL::FinishRendering()
{
    glFinish();
}

void GfxDeviceGL::AppendImmediate(const void* data, size_t size)
{
    dynamic_array<uint8_t>& buffer = m_State.immediateBuffer;
    const size_t offset = buffer.size();
    const size_t needed = offset + size;
    if (needed > buffer.capacity())
        buffer.reserve(std::max(needed, buffer.capacity() * 2));
    buffer.resize_uninitialized(needed);
    memcpy(buffer.data() + offset, data, size);
}

void GfxDeviceGL::ImmediateBegin(GfxPrimitiveType type)
{
    m_State.immediatePrimitive = type;
    m_State.immediateBuffer.resize_uninitialized(0);
}

void GfxDeviceGL::ImmediateVertex(float x, float y, float z)
{
    const struct { uint32_t tag; float x, y, z; } command = { kImmediateVertex, x, y, z };
    AppendImmediate(&command, sizeof(command));
}

void GfxDeviceGL::ImmediateNormal(float x, float y, float z)
{
    const struct { uint32_t tag; float x, y, z; } command = { kImmediateNormal, x, y, z };
    AppendImmediate(&command, sizeof(command));
}

void GfxDeviceGL::ImmediateColor(float r, float g, float b, float a)
{
    const struct { uint32_t tag; float r, g, b, a; } command = { kImmediateColor, r, g, b, a };
    AppendImmediate(&command, sizeof(command));
}

void GfxDeviceGL::ImmediateTexCoordAll(float x, float y, float z)
{
    const struct { uint32_t tag; float x, y, z; } command = { kImmediateTexCoordAll, x, y, z };
    AppendImmediate(&command, sizeof(command));
}

void GfxDeviceGL::ImmediateTexCoord(int unit, float x, float y, float z)
{
    const struct { uint32_t tag; int32_t unit; float x, y, z; } command = { kImmediateTexCoord, unit, x, y, z };
    AppendImmediate(&command, sizeof(command));
}

void GfxDeviceGL::ImmediateEnd()
{
    dynamic_array<uint8_t>& buffer = m_State.immediateBuffer;
    if (buffer.size() == 0)
        return;
    const GfxPrimitiveType primitive = m_State.immediatePrimitive;
    if (primitive < 0 || primitive >= kPrimitiveTypeCount)
    {
        ErrorString("ImmediateEnd: unknown primitive type");
        buffer.clear_dealloc();
        return;
    }

    UnbindVertexBuffersGL();
    ClearActiveChannelsGL();
    ActivateChannelsGL();
    BeforeDrawCall(true);

    const int texCoordUnits = std::min(GetGraphicsCaps().maxTexCoords, (int)kMaxTextureUnitsGL);
    int vertexCount = 0;
    const uint8_t* command = buffer.data();
    const uint8_t* const end = command + buffer.size();
    auto readFloats = [](const uint8_t* at, float* out, int count) { memcpy(out, at, sizeof(float) * count); };
    glBegin(kTopologyGL[primitive]);
    while (end - command >= 4)
    {
        uint32_t tag;
        memcpy(&tag, command, 4);
        command += 4;
        float values[4];
        const size_t payload = tag == kImmediateColor || tag == kImmediateTexCoord ? 16 : tag <= kImmediateTexCoordAll ? 12 : 0;
        if ((size_t)(end - command) < payload)
            break;
        switch (tag)
        {
        case kImmediateVertex:
            readFloats(command, values, 3);
            glVertex3f(values[0], values[1], values[2]);
            ++vertexCount;
            command += 12;
            break;
        case kImmediateNormal:
            readFloats(command, values, 3);
            glNormal3f(values[0], values[1], values[2]);
            command += 12;
            break;
        case kImmediateColor:
            readFloats(command, values, 4);
            glColor4f(values[0], values[1], values[2], values[3]);
            command += 16;
            break;
        case kImmediateTexCoordAll:
            readFloats(command, values, 3);
            // Units whose coordinates are generated keep them.
            for (int unit = texCoordUnits - 1; unit >= 0; --unit)
                if (m_State.textures[unit].texGen <= 0)
                    glMultiTexCoord3f(GL_TEXTURE0 + unit, values[0], values[1], values[2]);
            command += 12;
            break;
        case kImmediateTexCoord:
        {
            int32_t unit;
            memcpy(&unit, command, 4);
            readFloats(command + 4, values, 3);
            glMultiTexCoord3f(GL_TEXTURE0 + unit, values[0], values[1], values[2]);
            command += 16;
            break;
        }
        default:
            ErrorString("Unknown immediate type!");
            break;
        }
    }
    glEnd();
    buffer.clear_dealloc();

    int primitiveCount = 0;
    switch (primitive)
    {
    case kPrimitiveTriangles: primitiveCount = vertexCount / 3; break;
    case kPrimitiveTriangleStrip: primitiveCount = std::max(vertexCount - 2, 0); break;
    case kPrimitiveQuads: primitiveCount = vertexCount / 4 * 2; break;
    case kPrimitiveLines: primitiveCount = vertexCount / 2; break;
    default:
        // Line strips and points are not counted at all.
        return;
    }
    m_Stats.AddDrawCallPrimitives(primitiveCount, vertexCount);
}

bool GfxDeviceGL::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    if (rgba32 == nullptr || width <= 0 || height <= 0)
        return false;
    GLReadPixelsWrapper(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return true;
}

VBO* GfxDeviceGL::CreateVBO()
{
    VBO* vbo = KORVA_NEW(ARBVBO, kMemGfxDevice)();
    OnCreateVBO(vbo);
    return vbo;
}

void GfxDeviceGL::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    OnDeleteVBO(vbo);
    KORVA_DELETE(vbo, kMemGfxDevice);
}

DynamicVBO& GfxDeviceGL::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = KORVA_NEW(DynamicNullVBO, kMemGfxDevice)();
    return *m_DynamicVBO;
}

void GfxDeviceGL::UnbindObjects()
{
    const int units = std::min(GetGraphicsCaps().maxTexUnits, (int)kMaxTextureUnitsGL);
    for (int unit = 0; unit < units; ++unit)
        ClearTextureUnitGL(m_State, unit);
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    const uint8_t* buffers[kShaderTypeCount] = {};
    SetShadersThreadable(programs, params, buffers);
    UnbindVertexBuffersGL();
}

void GfxDeviceGL::OnDeviceCreated(bool)
{
    ActivateGraphicsContext(GetMainGraphicsContext(), true, 0);
}

void GfxDeviceGL::AcquireThreadOwnership()
{
    CGLContextObj context = m_ReleasedContext;
    if (context == nullptr)
    {
        const GraphicsContextHandle main = GetMainGraphicsContext();
        if (main.IsValid())
            context = main.object->context;
    }
    if (context == nullptr || CGLGetCurrentContext() == context)
        return;
    const CGLError error = CGLSetCurrentContext(context);
    if (error != kCGLNoError)
        printf_console("GLContext: CGLSetCurrentContext() failed: %s\n", CGLErrorString(error));
}

void GfxDeviceGL::ReleaseThreadOwnership()
{
    // No context current (the one that was may have been destroyed): the next owner takes the main one.
    CGLContextObj current = CGLGetCurrentContext();
    m_ReleasedContext = current;
    if (current == nullptr)
        return;
    glFlush();
    CGLSetCurrentContext(nullptr);
}

void GfxDeviceGL::SetActiveContext(void* context)
{
    // Flags 1, 2 and 8: no flush, no fence, no timer queries; the caller did those.
    if (context != nullptr)
        ActivateGraphicsContextGL(*static_cast<GraphicsContextGL*>(context), 11);
}

void GLReadPixelsWrapper(int x, int y, int width, int height, unsigned int format, unsigned int type, void* destination)
{
    GLint boundFramebuffer = 0;
    if (gDefaultFBOGL != 0)
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundFramebuffer);
    if (gDefaultFBOGL == 0 || (GLuint)boundFramebuffer != gDefaultFBOGL)
    {
        glReadPixels(x, y, width, height, format, type, destination);
        return;
    }
    if (!GetGraphicsCaps().hasFrameBufferBlit)
    {
        ErrorString("Cannot read from image without framebuffer blit extension!");
        return;
    }
    // Copy the region into a plain texture first, then read it from the copy's origin.
    GLint previousTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    GLuint copyTexture = 0;
    glGenTextures(1, &copyTexture);
    glBindTexture(GL_TEXTURE_2D, copyTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLuint copyFramebuffer = 0;
    glGenFramebuffers(1, &copyFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, copyFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, copyTexture, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gDefaultFBOGL);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFramebuffer);
    glBlitFramebuffer(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, copyFramebuffer);
    glReadPixels(0, 0, width, height, format, type, destination);
    glBindTexture(GL_TEXTURE_2D, (GLuint)previousTexture);
    glBindFramebuffer(GL_FRAMEBUFFER, gDefaultFBOGL);
    glDeleteFramebuffers(1, &copyFramebuffer);
    glDeleteTextures(1, &copyTexture);
}

GfxDevice* CreateGLGfxDevice()
{
    GraphicsContextHandle context = GetMainGraphicsContext();
    if (!context.IsValid())
    {
        context = MakeNewContext(kDefaultBufferWidth, kDefaultBufferHeight);
        if (!context.IsValid())
            return nullptr;
        SetMainGraphicsContext(context);
    }
    if (!ActivateGraphicsContext(context))
        return nullptr;
    GetGraphicsCaps().InitGL();
    GfxDeviceGL* device = KORVA_NEW_AS_ROOT_NO_POP(GfxDeviceGL, kMemGfxDevice)();
    set_root_allocation(device, kMemGfxDevice, "GfxDevice", "GLGfxDevice");
    return device;
}
