// The plain types that cross the graphics device interface: identifiers, the enumerations the
// shared code depends on, light and fog records, render-state descriptions, surface and
// object handles. TransformType comes with the matrix type. Only the math types are included,
// so that this can go wherever the device goes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

// A texture's sampler modes, as its stored settings hold them.
enum TextureFilterMode
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2
};

enum TextureWrapMode
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1
};

// Made by the device; 0 is no texture. The first identifier handed out is 11.
typedef uint32_t TextureID;
typedef uint32_t ComputeBufferID;

enum GfxDeviceRenderer
{
    kGfxRendererOpenGL = 0
};

// How the device is driven; stored by the client device's creation. 3, as a forced mode,
// means none is forced.
enum GfxThreadingMode
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeThreaded = 1,
    kGfxThreadingModeNonThreaded = 2,
    kGfxThreadingModeAutoDetect = 3
};

enum GfxPrimitiveType
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
    kPrimitiveTypeCount
};

// The inputs a shader reads from a vertex, in stored order.
enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTangent = 5,
    kShaderChannelCount = 6
};

// Where a channel's data goes on the device: the fixed-function arrays, then the numbered
// vertex attributes.
enum VertexComponent
{
    kVertexCompNone = -1,
    kVertexCompVertex = 1,
    kVertexCompColor = 2,
    kVertexCompNormal = 3,
    kVertexCompTexCoord = 4,
    kVertexCompTexCoord0 = 5,
    kVertexCompTexCoord7 = 12,
    kVertexCompAttrib0 = 13,
    kVertexCompAttrib15 = 28,
    kVertexCompCount = 29
};

// Stored channel formats: 32-bit float, 16-bit float, four bytes of colour, signed byte.
enum VertexChannelFormat
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2,
    kChannelFormatByte = 3
};

// One channel of a vertex stream: its stream, byte offset within a vertex, format, dimension.
struct ChannelInfo
{
    uint8_t stream;
    uint8_t offset;
    uint8_t format;
    uint8_t dimension;
};

// One vertex stream: the channels it holds, its byte offset in the vertex data and its stride.
struct StreamInfo
{
    uint32_t channelMask;
    uint32_t offset;
    uint8_t stride;
};

enum NormalizationMode
{
    kNormalizationDisabled = 0,
    kNormalizationScale = 1,
    kNormalizationFull = 2
};

// Program stages; the fragment stage is the one fixed-function texture units belong to.
enum ShaderType
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    kShaderTypeCount = 6
};

// The value type of a program parameter.
enum ShaderParamType
{
    kShaderParamFloat = 0,
    kShaderParamInt = 1,
    kShaderParamBool = 2
};

enum GfxDeviceEventType
{
    kGfxDeviceEventInitialize = 0,
    kGfxDeviceEventShutdown = 1
};

enum FogMode
{
    kFogUnknown = -1,
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3,
    kFogModeCount
};

enum ColorMaterialMode
{
    kColorMatUnknown = -1,
    kColorMatDisabled = 0,
    kColorMatEmission = 1,
    kColorMatAmbientAndDiffuse = 2
};

enum TextureDimension
{
    kTexDimUnknown = -1,
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCUBE = 4,
    kTexDimAny = 5
};

// An int underneath: a texture property that is not found reads as -1.
enum TexGenMode : int
{
    // A texture property that is not found has no generation mode; the value travels through
    // the threaded device's commands like the others.
    kTexGenUnknown = -1,
    kTexGenDisabled = 0,
    kTexGenSphereMap = 1,
    kTexGenObject = 2,
    kTexGenEyeLinear = 3,
    kTexGenCubeReflect = 4,
    kTexGenCubeNormal = 5
};

enum TextureUsageMode
{
    kTexUsageNone = 0,
    kTexUsageLightmapDoubleLDR = 1,
    kTexUsageLightmapRGBM = 2,
    kTexUsageNormalmapDXT5nm = 3,
    kTexUsageNormalmapPlain = 4
};

enum RenderTextureFormat
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefault = 7,
    kRTFormatDefaultHDR = 9,
    kRTFormatARGBFloat = 11,
    kRTFormatRGFloat = 12,
    kRTFormatRGHalf = 13,
    kRTFormatRFloat = 14,
    kRTFormatRHalf = 15,
    kRTFormatR8 = 16
};

// The buffers Clear clears.
enum GfxClearFlags
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = kGfxClearColor | kGfxClearDepth | kGfxClearStencil
};

enum DepthBufferFormat
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2
};

enum CubemapFace
{
    kCubeFaceUnknown = -1,
    kCubeFacePX = 0,
    kCubeFaceNX = 1,
    kCubeFacePY = 2,
    kCubeFaceNY = 3,
    kCubeFacePZ = 4,
    kCubeFaceNZ = 5
};

// One vertex light as the device takes it; a spot angle of 0 or less is not a spot light.
struct GfxVertexLight
{
    enum { kDirectional = 1 };

    Vector4f position;
    Vector4f spotDirection;
    Vector4f color;
    float range;
    float quadAtten;
    float spotAngle;
    int type;
};

struct GfxFogParams
{
    FogMode mode;
    Vector4f color;
    float start;
    float end;
    float density;
};

// Render-state descriptions. Callers zero-fill them before setting fields, and the device
// compares them bytewise, so every field is a plain number without padding surprises.
struct GfxBlendState
{
    uint8_t renderTargetWriteMask;
    uint8_t srcBlend;
    uint8_t dstBlend;
    uint8_t srcBlendAlpha;
    uint8_t dstBlendAlpha;
    uint8_t blendOp;
    uint8_t blendOpAlpha;
    uint8_t alphaTest;
    uint8_t alphaToMask;
};

struct GfxDepthState
{
    uint8_t depthWrite;
    uint8_t depthFunc;
};

struct GfxStencilState
{
    uint8_t stencilEnable;
    uint8_t readMask;
    uint8_t writeMask;
    uint8_t stencilFuncFront;
    uint8_t stencilPassOpFront;
    uint8_t stencilFailOpFront;
    uint8_t stencilZFailOpFront;
    uint8_t stencilFuncBack;
    uint8_t stencilPassOpBack;
    uint8_t stencilFailOpBack;
    uint8_t stencilZFailOpBack;
};

struct GfxRasterState
{
    int32_t cullMode;
    int32_t depthBias;
    float slopeScaledDepthBias;
};

// The device's immutable state objects; implementations derive their own records from these.
struct DeviceBlendState { GfxBlendState sourceState; };
struct DeviceDepthState { GfxDepthState sourceState; };
struct DeviceStencilState { GfxStencilState sourceState; };
struct DeviceRasterState { GfxRasterState sourceState; };

// The texture of one unit as the shader system prepares it per draw.
struct TexEnvData
{
    enum
    {
        kDimensionMask = 0x000F,
        kTexGenShift = 4,
        kTexGenMask = 0x00F0,
        kIdentityMatrixBit = 0x0100
    };

    TextureID textureID;
    // Filled by the shader system and not read by the device.
    uint32_t unitData;
    float mipBias;
    uint16_t flags;
    float matrix[16];

    TextureDimension GetDimension() const { return (TextureDimension)(flags & kDimensionMask); }
    TexGenMode GetTexGen() const { return (TexGenMode)((flags & kTexGenMask) >> kTexGenShift); }
    bool IsIdentityMatrix() const { return (flags & kIdentityMatrixBit) != 0; }
};

// The per-draw record without the matrix (the bit of an identity matrix is never set in it).
struct TexEnvProperties
{
    TextureID textureID;
    int32_t nameID;
    float mipBias;
    uint16_t flags;
};

// A typed wrapper of one pointer, so that surfaces, combiners and compute objects cannot be
// passed for one another.
template<class Tag, class ObjectType>
struct ObjectHandle
{
    explicit ObjectHandle(ObjectType obj = ObjectType()) : object(obj) {}
    bool IsValid() const { return object != ObjectType(); }
    void Reset() { object = ObjectType(); }
    bool operator==(const ObjectHandle& other) const { return object == other.object; }
    bool operator!=(const ObjectHandle& other) const { return object != other.object; }

    ObjectType object;
};

struct RenderSurfaceBase;
struct RenderSurface_Tag;
struct TextureCombiners_Tag;
struct ComputeProgram_Tag;
struct ConstantBuffer_Tag;
typedef ObjectHandle<RenderSurface_Tag, RenderSurfaceBase*> RenderSurfaceHandle;
typedef ObjectHandle<TextureCombiners_Tag, void*> TextureCombinersHandle;
typedef ObjectHandle<ComputeProgram_Tag, void*> ComputeProgramHandle;
typedef ObjectHandle<ConstantBuffer_Tag, void*> ConstantBufferHandle;

// The start of every render surface record: the back buffer's and those of render textures.
struct RenderSurfaceBase
{
    TextureID textureID;
    int width;
    int height;
    int samples;
    uint32_t flags;
    bool colorSurface;
    bool backBuffer;
    bool shouldDiscard;
    bool shouldClear;
};
