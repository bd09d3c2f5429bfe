// DeviceStateGL: the OpenGL device's shadow of GL state. Every cached value has an unknown
// value that makes the next setter call GL; Invalidate puts them all back to unknown. Beside it
// the device's state objects, made once per distinct description and compared by pointer.
#pragma once

#include <cstring>
#include <limits>
#include <map>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"

class BuiltinShaderParamValues;
class GpuProgram;
class GpuProgramParameters;

// The unknown value of cached floats: it equals nothing, so any value sent next reaches GL.
inline constexpr float kUnknownFloatGL = std::numeric_limits<float>::quiet_NaN();

struct DeviceBlendStateGL : DeviceBlendState
{
    unsigned int alphaFunc;
};

struct DeviceDepthStateGL : DeviceDepthState
{
    unsigned int depthFunc;
};

// GL stencil values: front function, fail, depth-fail, pass, then the same for back faces.
struct DeviceStencilStateGL : DeviceStencilState
{
    unsigned int stencilFuncFront, stencilFailOpFront, stencilZFailOpFront, stencilPassOpFront;
    unsigned int stencilFuncBack, stencilFailOpBack, stencilZFailOpBack, stencilPassOpBack;
};

struct DeviceRasterStateGL : DeviceRasterState
{
};

// Orders descriptions by their bytes; the shader system zero-fills them, so equal states
// compare equal.
template<typename State>
struct memcmp_less
{
    bool operator()(const State& a, const State& b) const { return memcmp(&a, &b, sizeof(State)) < 0; }
};

struct TextureUnitStateGL
{
    int texID;
    // The fixed-function target enabled, as a TextureDimension; -1 unknown, 0 none.
    int texDim;
    unsigned int combColor;
    unsigned int combAlpha;
    float color[4];
    int texGen;
    float bias;

    void Invalidate();
};

struct VertexLightStateGL
{
    int enabled;
    float attenQuad;
    float spotAngle;

    void Invalidate();
};

enum { kMaxTextureUnitsGL = 16, kMaxVertexLightsGL = 8 };

class DeviceStateGL
{
public:
    DeviceStateGL();
    ~DeviceStateGL();

    // Every cached value becomes unknown; GL is put into a known program, matrix and winding
    // state. The built-in view, projection and view-projection matrices become identity.
    void Invalidate(BuiltinShaderParamValues& builtins);
    // Front face from the two winding flags. Stored meshes wind their front faces clockwise as
    // the viewer sees them, and the camera keeps that turning sense on screen: clockwise unless
    // exactly one flag (a mirroring transform, a mirrored target) turns the picture over.
    void ApplyFrontFace() const;

    unsigned int m_SharedFBO = 0;
    unsigned int m_HelperFBO = 0;

    int depthFunc;
    int depthWrite;

    int blending;
    int srcBlend, destBlend, srcBlendAlpha, destBlendAlpha;
    int blendOp, blendOpAlpha;

    int alphaFunc;
    float alphaValue;

    int culling;
    float offsetFactor, offsetUnits;

    bool appBackfaceMode = false;
    bool userBackfaceMode = false;

    int normalization;
    int scissor;
    int lighting;
    int separateSpecular;
    int colorMaterial;

    float matDiffuse[4], matAmbient[4], matSpecular[4], matEmissive[4];
    float ambient[4];
    float matShininess;

    int colorWriteMask;

    GpuProgram* activeProgram[kShaderTypeCount];
    const GpuProgramParameters* activeProgramParams[kShaderTypeCount];
    int shaderEnabledImpl[kShaderTypeCount];
    int shaderEnabledID[kShaderTypeCount];

    TextureUnitStateGL textures[kMaxTextureUnitsGL];
    VertexLightStateGL vertexLights[kMaxVertexLightsGL];

    int viewport[4] = { 0, 0, 0, 0 };
    int scissorRect[4] = { 0, 0, 0, 0 };

    GfxPrimitiveType immediatePrimitive = kPrimitiveTriangles;
    dynamic_array<uint8_t> immediateBuffer;

    bool wireframe = false;

    std::map<GfxBlendState, DeviceBlendStateGL, memcmp_less<GfxBlendState>, stl_allocator<std::pair<const GfxBlendState, DeviceBlendStateGL>, kMemGfxDeviceId> > blendStates;
    std::map<GfxDepthState, DeviceDepthStateGL, memcmp_less<GfxDepthState>, stl_allocator<std::pair<const GfxDepthState, DeviceDepthStateGL>, kMemGfxDeviceId> > depthStates;
    std::map<GfxStencilState, DeviceStencilStateGL, memcmp_less<GfxStencilState>, stl_allocator<std::pair<const GfxStencilState, DeviceStencilStateGL>, kMemGfxDeviceId> > stencilStates;
    std::map<GfxRasterState, DeviceRasterStateGL, memcmp_less<GfxRasterState>, stl_allocator<std::pair<const GfxRasterState, DeviceRasterStateGL>, kMemGfxDeviceId> > rasterStates;

    const DeviceBlendStateGL* currentBlendState = nullptr;
    const DeviceDepthStateGL* currentDepthState = nullptr;
    const DeviceStencilStateGL* currentStencilState = nullptr;
    const DeviceRasterStateGL* currentRasterState = nullptr;
    int stencilRef = -1;

    Matrix4x4f worldMatrix;
};
