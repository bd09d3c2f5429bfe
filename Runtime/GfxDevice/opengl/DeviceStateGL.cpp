// The shadow record's unknown values and the GL state every invalidation starts from.
#include "Runtime/GfxDevice/opengl/DeviceStateGL.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/GfxDevice/opengl/VertexBuffersGL.h"
#include "Runtime/GfxDevice/opengl/VertexChannelsGL.h"

namespace
{
void SetFloats(float* values, int count, float value)
{
    for (int i = 0; i < count; ++i)
        values[i] = value;
}
}

// Sets values that stand for "not known", so a later comparison with a wanted setting finds a
// difference and the GL call is made rather than skipped.
void TextureUnitStateGL::Invalidate()
{
    texID = -1;
    texDim = kTexDimUnknown;
    combColor = combAlpha = 0xFFFFFFFF;
    SetFloats(color, 4, kUnknownFloatGL);
    texGen = -1;
    bias = kUnknownFloatGL;
}

void VertexLightStateGL::Invalidate()
{
    enabled = -1;
    attenQuad = kUnknownFloatGL;
    spotAngle = kUnknownFloatGL;
}

DeviceStateGL::DeviceStateGL()
    : immediateBuffer(kMemDynamicArray)
{
    worldMatrix.SetIdentity();
}

DeviceStateGL::~DeviceStateGL()
{
}

// The two flags cancel out: equal values give GL_CW, and only one of them set gives GL_CCW.
void DeviceStateGL::ApplyFrontFace() const
{
    glFrontFace(appBackfaceMode != userBackfaceMode ? GL_CCW : GL_CW);
}

// First forgets the recorded values, then puts GL itself into a known base state. It needs a
// current context, and the caller's matrices are reset as well.
void DeviceStateGL::Invalidate(BuiltinShaderParamValues& builtins)
{
    depthFunc = -1;
    depthWrite = -1;
    blending = -1;
    srcBlend = destBlend = srcBlendAlpha = destBlendAlpha = -1;
    blendOp = blendOpAlpha = -1;
    alphaFunc = -1;
    alphaValue = kUnknownFloatGL;
    culling = -1;
    offsetFactor = offsetUnits = kUnknownFloatGL;
    normalization = -1;
    scissor = -1;
    lighting = -1;
    separateSpecular = -1;
    colorMaterial = -1;
    SetFloats(matDiffuse, 4, kUnknownFloatGL);
    SetFloats(matAmbient, 4, kUnknownFloatGL);
    SetFloats(matSpecular, 4, kUnknownFloatGL);
    SetFloats(matEmissive, 4, kUnknownFloatGL);
    SetFloats(ambient, 4, kUnknownFloatGL);
    matShininess = kUnknownFloatGL;
    colorWriteMask = -1;
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        activeProgram[type] = nullptr;
        activeProgramParams[type] = nullptr;
        shaderEnabledImpl[type] = kShaderImplUndefined;
        // 0 is GL's name for no program, so unknown needs another value.
        shaderEnabledID[type] = -1;
    }
    for (TextureUnitStateGL& unit : textures)
        unit.Invalidate();
    for (VertexLightStateGL& light : vertexLights)
        light.Invalidate();
    // The state objects stay current: only the reference values are forgotten.
    stencilRef = -1;

    // These caches live outside this record and have to be forgotten with it, or they would go on
    // suppressing calls.
    InvalidateChannelStateGL();
    InvalidateFPParamCacheGL();

    const GraphicsCaps& caps = GetGraphicsCaps();
    // Guarded because the entry point needs GLSL support. A GLSL program left in use would
    // override the ARB programs and fixed function.
    if (caps.hasGLSL)
        glUseProgram(0);
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);

    glHint(GL_FOG_HINT, GL_NICEST);
    glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 1.0f);
    glLoadIdentity();
    // The recorded matrices follow GL to identity, so record and context agree again.
    worldMatrix.SetIdentity();
    builtins.SetMatrixParam(kShaderMatView, Matrix4x4f::identity);
    builtins.SetMatrixParam(kShaderMatProj, Matrix4x4f::identity);
    builtins.SetMatrixParam(kShaderMatViewProj, Matrix4x4f::identity);

    // Makes the generated R coordinate the eye-space z; GL's default plane for R is all zeros. GL
    // transforms an eye plane by the inverse modelview matrix current at the call, so identity
    // must be loaded beforehand.
    const GLfloat eyePlaneR[4] = { 0.0f, 0.0f, 1.0f, 0.0f };
    // Bounded by the driver's units and by the size of the record.
    for (int unit = 0; unit < caps.maxTexUnits && unit < kMaxTextureUnitsGL; ++unit)
    {
        if (caps.maxTexImageUnits >= 2)
            glActiveTexture(GL_TEXTURE0 + unit);
        glTexGenfv(GL_R, GL_EYE_PLANE, eyePlaneR);
    }

    // The two facing flags are kept through an invalidation, so the winding is sent again from
    // them.
    ApplyFrontFace();

    UnbindVertexBuffersGL();
    // Drops vertices collected for an unfinished immediate draw and frees their memory.
    immediateBuffer.clear_dealloc();
    immediatePrimitive = kPrimitiveTriangles;
}
