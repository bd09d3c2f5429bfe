// The argument records of the graphics command stream, laid out as both sides copy them: each
// record starts at its natural alignment (4, or 8 when it holds an address or 64-bit count),
// and the sizes are fixed by the protocol, hence the asserts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"

class GpuProgram;
class GpuProgramParameters;
class ImageReference;
struct ClientDeviceRenderSurface;
struct ClientDeviceVBO;
struct CreateGpuProgramOutput;
struct SpriteRenderData;

namespace Tintcraft
{
class SubProgram;
}

// Device records that travel bytewise. The device's own types are passed on as these bytes.
struct GfxCmdChannelAssigns
{
    uint32_t words[10];
};

struct GfxCmdIndexBufferData
{
    const void* indices;
    uint32_t count;
    uint32_t further;
};

struct GfxCmdVertexBufferData
{
    uint8_t channels[24];
    uint8_t streams[48];
    void* buffer;
    uint32_t bufferSize;
    uint32_t vertexCount;
};

// Arrays travel as one record each, so both sides wrap the ring at the same place.
struct GfxCmdFloat3
{
    float v[3];
};

struct GfxCmdFloat4
{
    float v[4];
};

struct GfxCmdInt4
{
    int32_t v[4];
};

struct GfxCmdMatrix
{
    float m[16];
};

struct GfxCmdClear
{
    uint32_t clearFlags;
    float color[4];
    float depth;
    int32_t stencil;
};

struct GfxCmdSetNormalizationBackface
{
    int32_t mode;
    uint8_t backface;
    uint8_t padding[3];
};

struct GfxCmdSetFFLighting
{
    uint8_t on;
    uint8_t separateSpecular;
    uint8_t padding[2];
    int32_t colorMaterial;
};

struct GfxCmdSetMaterial
{
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float emissive[4];
    float shininess;
};

struct GfxCmdCreateTextureCombiners
{
    int32_t count;
    uint8_t hasVertexColorOrLighting;
    uint8_t usesAddSpecular;
    uint8_t padding[2];
};

struct GfxCmdSetTexture
{
    int32_t shaderType;
    int32_t unit;
    int32_t samplerUnit;
    uint32_t texture;
    int32_t dimension;
    float bias;
};

struct GfxCmdSetTextureParams
{
    uint32_t texture;
    int32_t dimension;
    int32_t filter;
    int32_t wrap;
    int32_t anisoLevel;
    uint8_t hasMipMap;
    uint8_t padding[3];
    int32_t colorSpace;
};

struct GfxCmdSetTextureTransform
{
    int32_t unit;
    int32_t dimension;
    int32_t texGen;
    uint8_t identity;
    uint8_t padding[3];
    float matrix[16];
};

struct GfxCmdSetTextureName
{
    uint32_t texture;
    // Bytes of the name that follow, its terminating zero included.
    int32_t length;
};

struct GfxCmdSetMaterialProperties
{
    int32_t propertyCount;
    int32_t floatCount;
};

// One entry of a material property block; the value is rows x cols floats at offset.
struct GfxCmdMaterialProperty
{
    int32_t nameIndex;
    uint8_t rows;
    uint8_t cols;
    int8_t texDim;
    uint8_t padding;
    int32_t offset;
    // Elements of an array property; 0 is taken as 1.
    int32_t arraySize;
};

struct GfxCmdCreateGpuProgram
{
    const char* source;
    CreateGpuProgramOutput* output;
    GpuProgram** result;
};

struct GfxCmdSetShaders
{
    GpuProgram* programs[kShaderTypeCount];
    const GpuProgramParameters* params[kShaderTypeCount];
    int32_t paramsBufferSize[kShaderTypeCount];
};

struct GfxCmdCreateShaderParameters
{
    Tintcraft::SubProgram* program;
    int32_t fogMode;
    uint8_t padding[4];
};

struct GfxCmdBeginStaticBatching
{
    GfxCmdChannelAssigns channels;
    int32_t topology;
};

struct GfxCmdStaticBatchMesh
{
    uint32_t firstVertex;
    uint32_t vertexCount;
    GfxCmdIndexBufferData indices;
    uint32_t firstIndexByte;
    uint32_t indexCount;
};

struct GfxCmdEndStaticBatching
{
    ClientDeviceVBO* vbo;
    Matrix4x4f matrix;
    int32_t transformType;
    int32_t further;
};

struct GfxCmdBeginDynamicBatching
{
    GfxCmdChannelAssigns channels;
    uint32_t channelMask;
    uint8_t padding[4];
    uint64_t maxVertices;
    uint64_t maxIndices;
    int32_t topology;
    uint8_t padding2[4];
};

struct GfxCmdDynamicBatchMesh
{
    Matrix4x4f matrix;
    GfxCmdVertexBufferData vertices;
    uint32_t firstVertex;
    uint32_t vertexCount;
    GfxCmdIndexBufferData indices;
    uint32_t firstIndexByte;
    uint32_t indexCount;
};

// Batched meshes and sprites carry their geometry: after a static batch mesh its indices, after
// a dynamic batch mesh its vertex block and its indices, after a sprite these counts and then its
// vertices and indices, each as buffer data. A null address in the record sends nothing.
struct GfxCmdDynamicBatchSprite
{
    Matrix4x4f matrix;
    const SpriteRenderData* sprite;
    uint32_t color;
    uint8_t padding[4];
};

struct GfxCmdSpriteCounts
{
    uint32_t vertexCount;
    uint32_t indexCount;
};

struct GfxCmdAddBatchingStats
{
    int32_t batchedTris;
    int32_t batchedVerts;
    int32_t batchedCalls;
};

struct GfxCmdCreateRenderColorSurface
{
    uint32_t texture;
    int32_t width;
    int32_t height;
    int32_t samples;
    int32_t depth;
    int32_t dimension;
    int32_t format;
    uint32_t createFlags;
};

struct GfxCmdCreateRenderDepthSurface
{
    uint32_t texture;
    int32_t width;
    int32_t height;
    int32_t samples;
    int32_t dimension;
    int32_t depthFormat;
    uint32_t createFlags;
};

struct GfxCmdSetRenderTargets
{
    enum { kMaxColorTargets = 4 };
    ClientDeviceRenderSurface* colorSurfaces[kMaxColorTargets];
    ClientDeviceRenderSurface* depthSurface;
    int32_t colorCount;
    int32_t mipLevel;
    int32_t face;
    uint8_t padding[4];
};

struct GfxCmdSurfacePair
{
    ClientDeviceRenderSurface* first;
    ClientDeviceRenderSurface* second;
};

struct GfxCmdSetSurfaceFlags
{
    ClientDeviceRenderSurface* surface;
    uint32_t flags;
    uint32_t keepFlags;
};

struct GfxCmdUploadTexture2D
{
    uint32_t texture;
    int32_t dimension;
    int32_t dataSize;
    int32_t width;
    int32_t height;
    uint32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
    int32_t skipMipLevels;
    int32_t usageMode;
    int32_t colorSpace;
};

struct GfxCmdUploadTextureSubData2D
{
    uint32_t texture;
    int32_t dataSize;
    int32_t mipLevel;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    uint32_t format;
    int32_t colorSpace;
};

struct GfxCmdUploadTextureCube
{
    uint32_t texture;
    int32_t dataSize;
    int32_t faceDataSize;
    int32_t size;
    uint32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace;
};

struct GfxCmdUploadTexture3D
{
    uint32_t texture;
    int32_t dataSize;
    int32_t width;
    int32_t height;
    int32_t depth;
    uint32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
};

struct GfxCmdCaptureScreenshot
{
    int32_t left;
    int32_t bottom;
    int32_t width;
    int32_t height;
    uint8_t* rgba32;
    bool* result;
};

struct GfxCmdReadbackImage
{
    ImageReference* image;
    int32_t left;
    int32_t bottom;
    int32_t width;
    int32_t height;
    int32_t destX;
    int32_t destY;
    bool* result;
};

struct GfxCmdGrabIntoRenderTexture
{
    ClientDeviceRenderSurface* color;
    ClientDeviceRenderSurface* depth;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

struct GfxCmdDrawVBO
{
    ClientDeviceVBO* vbo;
    GfxCmdChannelAssigns channels;
    uint32_t firstIndexByte;
    uint32_t indexCount;
    int32_t topology;
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint8_t padding[4];
};

struct GfxCmdDrawCustomIndexed
{
    ClientDeviceVBO* vbo;
    GfxCmdChannelAssigns channels;
    uint32_t indexCount;
    int32_t topology;
    uint32_t vertexRangeBegin;
    uint32_t vertexRangeEnd;
    uint32_t drawVertexCount;
    uint8_t padding[4];
};

struct GfxCmdVBOUnmapVertexStream
{
    ClientDeviceVBO* vbo;
    uint32_t stream;
    uint32_t size;
};

struct GfxCmdVBOSetVertexStreamMode
{
    ClientDeviceVBO* vbo;
    uint32_t stream;
    int32_t mode;
};

struct GfxCmdVBOSetIndicesDynamic
{
    ClientDeviceVBO* vbo;
    int32_t dynamic;
    uint8_t padding[4];
};

struct GfxCmdDynamicVBOChunk
{
    uint32_t channelMask;
    uint32_t vertexStride;
    uint32_t vertexCount;
    uint32_t indexCount;
    int32_t renderMode;
};

static_assert(sizeof(GfxCmdChannelAssigns) == 40 && sizeof(GfxCmdIndexBufferData) == 16 && sizeof(GfxCmdVertexBufferData) == 88, "device records");
static_assert(offsetof(GfxCmdVertexBufferData, buffer) == 72, "vertex data address after the channel and stream records");
static_assert(alignof(Matrix4x4f) == 4 && alignof(GfxVertexLight) == 4 && alignof(TexEnvData) == 4, "plain records of 4");
static_assert(sizeof(GfxVertexLight) == 64 && sizeof(GfxFogParams) == 32 && sizeof(TexEnvData) == 80 && sizeof(Matrix4x4f) == 64, "device records");
static_assert(sizeof(GfxCmdClear) == 28 && sizeof(GfxCmdSetMaterial) == 68 && sizeof(GfxCmdSetTextureParams) == 28 && sizeof(GfxCmdSetTextureTransform) == 80, "records of 4");
static_assert(sizeof(GfxCmdMaterialProperty) == 16 && sizeof(GfxCmdSetTexture) == 24, "records of 4");
static_assert(sizeof(GfxCmdSetShaders) == 120 && sizeof(GfxCmdCreateShaderParameters) == 16 && sizeof(GfxCmdCreateGpuProgram) == 24, "records of 8");
static_assert(sizeof(GfxCmdBeginStaticBatching) == 44 && sizeof(GfxCmdStaticBatchMesh) == 32 && sizeof(GfxCmdEndStaticBatching) == 80, "batching");
static_assert(sizeof(GfxCmdBeginDynamicBatching) == 72 && sizeof(GfxCmdDynamicBatchMesh) == 184 && sizeof(GfxCmdDynamicBatchSprite) == 80, "batching");
static_assert(sizeof(GfxCmdSetRenderTargets) == 56 && sizeof(GfxCmdReadbackImage) == 40 && sizeof(GfxCmdCaptureScreenshot) == 32, "surfaces");
static_assert(sizeof(GfxCmdDrawVBO) == 72 && sizeof(GfxCmdDrawCustomIndexed) == 72 && sizeof(GfxCmdDynamicVBOChunk) == 20, "draws");
static_assert(sizeof(GfxCmdUploadTexture2D) == 44 && sizeof(GfxCmdUploadTextureSubData2D) == 36 && sizeof(GfxCmdUploadTextureCube) == 32, "uploads");
