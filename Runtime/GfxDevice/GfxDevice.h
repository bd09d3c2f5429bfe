// GfxDevice: the one interface every renderer draws through, with the state and behaviour that
// all devices share (built-in parameter values, fog, statistics, the vertex-buffer registry,
// CPU skinning jobs, texture identifiers); the current and real device and their owner thread.
// The virtual operations keep a fixed slot order; the OpenGL device (opengl/) is the real one.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/LinkedList.h"

struct BoneInfluence;
class ChannelAssigns;
class ColorRGBA32;
class DynamicVBO;
class GfxDisplayList;
class GfxTimerQuery;
class GPUSkinningInfo;
class GpuProgram;
class GpuProgramParameters;
class ImageReference;
class MaterialPropertyBlock;
class RenderTexture;
class VBO;
struct CreateGpuProgramOutput;
struct IndexBufferData;
struct SkinMeshInfo;
struct SpriteRenderData;
struct VertexBufferData;

namespace Tintcraft
{
class FloatVal;
class PropertySheet;
class SubProgram;
struct TextureBinding;
class VectorVal;
}

class GfxDevice
{
public:
    enum PresentMode
    {
        kPresentBeforeUpdate = 0,
        kPresentAfterDraw = 1
    };

    enum ImmediateShapeType
    {
        kShapeCube = 0,
        kShapeSphere = 1
    };

    enum GfxProfileControl
    {
        kGfxProfBeginFrame = 0,
        kGfxProfEndFrame = 1,
        kGfxProfDisableSampling = 2,
        kGfxProfSetActive = 3
    };

    // CommonReloadResources flags, applied from the highest bit down.
    enum
    {
        kReleaseRenderTextures = 1 << 0,
        kReloadShaders = 1 << 1,
        kReloadTextures = 1 << 2
    };

    GfxDevice();

    // Lifetime, state objects, clearing and raster state.
    virtual ~GfxDevice();
    virtual void InvalidateState() = 0;
    virtual void SetMaxBufferedFrames(int frames) { m_MaxBufferedFrames = frames; }
    virtual void Clear(unsigned int clearFlags, const float* color, float depth, int stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool enable) = 0;
    virtual bool GetInvertProjectionMatrix() const = 0;
    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    virtual void RecordSetBlendState(const DeviceBlendState* state, const Tintcraft::FloatVal& alphaRef, const Tintcraft::PropertySheet* props);
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetUserBackfaceMode(bool enable) = 0;
    virtual void SetWireframe(bool wire) = 0;
    virtual bool GetWireframe() const = 0;

    // Matrices, fixed-function material and colour, viewport and scissor.
    virtual void SetWorldMatrixAndType(const float matrix[16], TransformType type);
    virtual void SetWorldMatrix(const float matrix[16]) = 0;
    virtual void SetViewMatrix(const float matrix[16]) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual void GetMatrix(float outMatrix[16]) const = 0;
    virtual const float* GetWorldMatrix() const = 0;
    virtual const float* GetViewMatrix() const = 0;
    virtual const float* GetProjectionMatrix() const = 0;
    virtual const float* GetDeviceProjectionMatrix() const = 0;
    virtual void SetInverseScale(float invScale);
    virtual void SetNormalizationBackface(NormalizationMode mode, bool backface) = 0;
    virtual void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) = 0;
    virtual void RecordSetMaterial(const Tintcraft::VectorVal& ambient, const Tintcraft::VectorVal& diffuse, const Tintcraft::VectorVal& specular, const Tintcraft::VectorVal& emissive, const Tintcraft::FloatVal& shininess, const Tintcraft::PropertySheet* props);
    virtual void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], const float shininess) = 0;
    virtual void RecordSetColor(const Tintcraft::VectorVal& color, const Tintcraft::PropertySheet* props);
    virtual void SetColor(const float color[4]) = 0;
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void GetViewport(int* values) const = 0;
    virtual void SetScissorRect(int x, int y, int width, int height) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual void GetScissorRect(int values[4]) const = 0;

    // Textures, programs, lights and fog.
    virtual TextureCombinersHandle CreateTextureCombiners(int count, const Tintcraft::TextureBinding* texEnvs, const Tintcraft::PropertySheet* props, bool hasVertexColorOrLighting, bool usesAddSpecular) = 0;
    virtual void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) = 0;
    virtual void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Tintcraft::PropertySheet* props) = 0;
    virtual void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias) = 0;
    virtual void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel, bool hasMipMap, TextureColorSpace colorSpace) = 0;
    virtual void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity, const float* matrix) = 0;
    virtual void SetTextureName(TextureID texture, const char* name) = 0;
    virtual void SetMaterialProperties(const MaterialPropertyBlock& block);
    virtual GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output);
    virtual void SetShadersMainThread(Tintcraft::SubProgram* programs[kShaderTypeCount], const Tintcraft::PropertySheet* props) = 0;
    virtual bool IsShaderActive(ShaderType type) const = 0;
    virtual void DestroySubProgram(Tintcraft::SubProgram* subprogram) = 0;
    virtual void SetConstantBufferInfo(int, int) {}
    virtual void DisableLights(int startLight) = 0;
    virtual void SetLight(int light, const GfxVertexLight& data) = 0;
    virtual void SetAmbient(const float ambient[4]) = 0;
    virtual void RecordEnableFog(FogMode fogMode, const Tintcraft::FloatVal& fogStart, const Tintcraft::FloatVal& fogEnd, const Tintcraft::FloatVal& fogDensity, const Tintcraft::VectorVal& fogColor, const Tintcraft::PropertySheet* props);
    virtual void EnableFog(const GfxFogParams& fog) = 0;
    virtual void DisableFog() = 0;

    // Vertex buffers, skinning and batching.
    virtual VBO* CreateVBO() = 0;
    virtual void DeleteVBO(VBO* vbo) = 0;
    virtual DynamicVBO& GetDynamicVBO() = 0;
    virtual void BeginSkinning(int maxSkinCount);
    virtual bool SkinMesh(const SkinMeshInfo& skin, VBO* vbo);
    virtual void EndSkinning();
    // Batching (GfxDeviceBatching.cpp): one static and one dynamic batch at a time.
    virtual void BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology);
    virtual void StaticBatchMesh(unsigned int firstVertex, unsigned int vertexCount, const IndexBufferData& indices, unsigned int firstIndexByte, unsigned int indexCount);
    virtual void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType transformType, int);
    virtual void BeginDynamicBatching(const ChannelAssigns& channels, unsigned int channelMask, size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology);
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, unsigned int firstVertex, unsigned int vertexCount, const IndexBufferData& indices, unsigned int firstIndexByte, unsigned int indexCount);
    virtual void EndDynamicBatching(TransformType transformType);
    virtual void DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteRenderData* sprite, ColorRGBA32 color);
    virtual void AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls);
    virtual GPUSkinningInfo* CreateGPUSkinningInfo() = 0;
    virtual void DeleteGPUSkinningInfo(GPUSkinningInfo* info) = 0;
    virtual void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) = 0;
    virtual void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const BoneInfluence* skinData, bool dirty) = 0;
    virtual void UpdateSkinBonePoses(GPUSkinningInfo* info, const int boneCount, const Matrix4x4f* poses) = 0;

    // Render surfaces.
    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth, TextureDimension dim, RenderTextureFormat format, unsigned int createFlags) = 0;
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim, DepthBufferFormat depthFormat, unsigned int createFlags) = 0;
    virtual void DestroyRenderSurface(RenderSurfaceHandle& surface) = 0;
    virtual void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face) = 0;
    virtual void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face, unsigned int flags);
    virtual void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) = 0;
    virtual void DiscardContents(RenderSurfaceHandle& surface) = 0;
    virtual void IgnoreNextUnresolveOnCurrentRenderTarget() {}
    virtual void IgnoreNextUnresolveOnRS(RenderSurfaceHandle) {}
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle) {}
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() = 0;
    virtual RenderSurfaceBase* GetBackBufferColorSurface() { return m_BackBufferColor; }
    virtual RenderSurfaceBase* GetBackBufferDepthSurface() { return m_BackBufferDepth; }
    virtual void SetBackBufferColorSurface(RenderSurfaceBase* color) { m_BackBufferColor = color; }
    virtual void SetBackBufferDepthSurface(RenderSurfaceBase* depth) { m_BackBufferDepth = depth; }
    virtual bool IsRenderTargetConfigValid(unsigned int width, unsigned int height, RenderTextureFormat colorFormat, DepthBufferFormat depthFormat);
    virtual void SetSurfaceFlags(RenderSurfaceHandle surface, unsigned int flags, unsigned int keepFlags) = 0;

    // Texture identifiers and uploads.
    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID) {}
    virtual TextureID CreateExternalTextureFromNative(intptr_t nativeTexture);
    virtual void UpdateExternalTextureFromNative(TextureID texture, intptr_t nativeTexture);
    virtual void UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* srcData, int srcSize, int width, int height, unsigned int format, int mipCount, unsigned int uploadFlags, int skipMipLevels, TextureUsageMode usageMode, TextureColorSpace colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height, unsigned int format, TextureColorSpace colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, uint8_t* srcData, int srcSize, int faceDataSize, int size, unsigned int format, int mipCount, unsigned int uploadFlags, TextureColorSpace colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, uint8_t* srcData, int srcSize, int width, int height, int depth, unsigned int format, int mipCount, unsigned int uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;

    // Frame, presentation, fences and thread ownership.
    virtual PresentMode GetPresentMode() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    virtual bool IsValidState() = 0;
    // True when the device could be restored; the base never loses its device.
    virtual bool HandleInvalidState() { return true; }
    virtual void ResetDynamicResources() {}
    virtual bool IsReadyToBeginFrame() { return true; }
    // Waits for all submitted rendering.
    virtual void FinishRendering() = 0;
    virtual unsigned int InsertCPUFence() { return 0; }
    virtual unsigned int GetNextCPUFence() { return 0; }
    virtual void WaitOnCPUFence(unsigned int) {}
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}

    // Immediate mode, display lists and readback.
    // A cube (2 · size wide) or a sphere of radius size around (x, y, z), through the immediate slots.
    virtual void ImmediateShape(float x, float y, float z, float size, ImmediateShapeType shape);
    virtual void ImmediateVertex(float x, float y, float z) = 0;
    virtual void ImmediateNormal(float x, float y, float z) = 0;
    virtual void ImmediateColor(float r, float g, float b, float a) = 0;
    virtual void ImmediateTexCoordAll(float x, float y, float z) = 0;
    virtual void ImmediateTexCoord(int unit, float x, float y, float z) = 0;
    virtual void ImmediateBegin(GfxPrimitiveType type) = 0;
    virtual void ImmediateEnd() = 0;
    virtual bool BeginRecording() { return false; }
    virtual bool EndRecording(GfxDisplayList**) { return false; }
    virtual bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) = 0;
    virtual bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width, int height) = 0;

    // Draw hooks, texture-coordinate generation queries, context.
    virtual void BeforeDrawCall(bool immediateMode) = 0;
    virtual void AfterDrawCall() {}
    virtual bool IsPositionRequiredForTexGen(int texStageIndex) const = 0;
    virtual bool IsNormalRequiredForTexGen(int texStageIndex) const = 0;
    virtual bool IsPositionRequiredForTexGen() const = 0;
    virtual bool IsNormalRequiredForTexGen() const = 0;
    virtual void SetActiveContext(void*) {}

    // Statistics, profiling and timer queries.
    virtual void ResetFrameStats();
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    virtual void SaveDrawStats();
    virtual void RestoreDrawStats();
    virtual void SynchronizeStats() {}
    virtual void BeginProfileEvent(const char*) {}
    virtual void EndProfileEvent() {}
    virtual void ProfileControl(GfxProfileControl, unsigned int) {}
    virtual GfxTimerQuery* CreateTimerQuery() = 0;
    virtual void DeleteTimerQuery(GfxTimerQuery* query) = 0;
    virtual void BeginTimerQueries() = 0;
    virtual void EndTimerQueries() = 0;
    virtual bool TimerQueriesIsActive() { return false; }
    virtual void UnbindObjects() {}

    // Formats, native handles, plug-in markers.
    virtual RenderTextureFormat GetDefaultRTFormat() const { return kRTFormatARGB32; }
    virtual RenderTextureFormat GetDefaultHDRRTFormat() const { return kRTFormatARGBHalf; }
    virtual void* GetNativeGfxDevice() { return nullptr; }
    virtual void* GetNativeTexturePointer(TextureID) { return nullptr; }
    virtual intptr_t GetNativeTextureID(TextureID texture);
    // Whether the value names a texture of the device's graphics API, for code that wraps
    // textures made elsewhere; a device without an API of its own knows none.
    virtual bool IsNativeTexture(intptr_t) { return false; }
    virtual void InsertCustomMarker(int eventID);

    // Compute and procedural geometry: no device of this player supports them.
    virtual ComputeBufferID CreateComputeBufferID();
    virtual void FreeComputeBufferID(ComputeBufferID) {}
    virtual void SetComputeBufferData(ComputeBufferID, const void*, size_t) {}
    virtual void GetComputeBufferData(ComputeBufferID, void*, size_t) {}
    virtual void CopyComputeBufferCount(ComputeBufferID, ComputeBufferID, unsigned int) {}
    virtual void SetRandomWriteTargetTexture(int, TextureID) {}
    virtual void SetRandomWriteTargetBuffer(int, ComputeBufferID) {}
    virtual void ClearRandomWriteTargets() {}
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t*, size_t) { return ComputeProgramHandle(); }
    virtual void DestroyComputeProgram(ComputeProgramHandle&) {}
    virtual void CreateComputeConstantBuffers(unsigned int, const unsigned int*, ConstantBufferHandle*) {}
    virtual void DestroyComputeConstantBuffers(unsigned int, ConstantBufferHandle*) {}
    virtual void CreateComputeBuffer(ComputeBufferID, size_t, size_t, unsigned int) {}
    virtual void DestroyComputeBuffer(ComputeBufferID) {}
    virtual void UpdateComputeConstantBuffers(unsigned int, ConstantBufferHandle*, unsigned int, size_t, const uint8_t*, const unsigned int*, const unsigned int*, const int*) {}
    virtual void UpdateComputeResources(unsigned int, const TextureID*, const int*, unsigned int, const unsigned int*, unsigned int, const ComputeBufferID*, const int*, unsigned int, const ComputeBufferID*, const TextureID*, const unsigned int*) {}
    virtual void DispatchComputeProgram(ComputeProgramHandle, unsigned int, unsigned int, unsigned int) {}
    virtual void DrawNullGeometry(GfxPrimitiveType, int, int) {}
    virtual void DrawNullGeometryIndirect(GfxPrimitiveType, ComputeBufferID, unsigned int) {}

    // Resets of a new device; implementations call it again from their own constructor.
    void OnCreate();
    // Detaches every registered vertex buffer and releases the texture map's use.
    void OnDelete();

    // The registry of live vertex buffers.
    void OnCreateVBO(VBO* vbo);
    void OnDeleteVBO(VBO* vbo);
    void RecreateAllVBOs();
    int GetTotalVBOCount() const;
    int GetTotalVBOBytes() const;

    // Writes the eight built-in vectors of light `light` (0 to 7) from the view matrix.
    void SetupVertexLightParams(int light, const GfxVertexLight& data);
    void CommonReloadResources(unsigned int flags);

    static int GetMaxStaticBatchIndices() { return 32000; }

    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    void SetInsideFrame(bool inside) { m_InsideFrame = inside; }
    bool IsRecording() const { return m_IsRecording; }
    bool IsThreadable() const { return m_IsThreadable; }
    bool UsesOpenGLTextureCoords() const { return m_UsesOpenGLTextureCoords; }
    bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }
    int GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }
    DepthBufferFormat GetFramebufferDepthFormat() const { return m_FramebufferDepthFormat; }
    bool HasFramebufferStencil() const { return m_FramebufferDepthFormat > kDepthFormat16; }

    RenderTexture* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
    void SetActiveRenderTexture(RenderTexture* texture) { m_ActiveRenderTexture = texture; }

    const GfxFogParams& GetFogParams() const { return m_FogParams; }
    GfxFogParams& GetFogParams() { return m_FogParams; }

    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamIndices& GetBuiltinParamIndices(ShaderType stage) const { return *m_BuiltinParamIndices[stage]; }
    // Null gives the stage the device's empty index set (no program active).
    void SetBuiltinParamIndices(ShaderType stage, const BuiltinShaderParamIndices* indices) { m_BuiltinParamIndices[stage] = indices != nullptr ? indices : &m_NullBuiltinParamIndices; }

    const MaterialPropertyBlock& GetMaterialProperties() const { return *m_MaterialProperties; }
    MaterialPropertyBlock& GetMaterialProperties() { return *m_MaterialProperties; }

    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    const GfxDeviceStats& GetSavedFrameStats() const { return m_SavedStats; }

    // Identifier counters shared by every device and thread; the first identifiers are 11 and 1.
    static std::atomic<int> ms_TextureIDGenerator;
    static std::atomic<int> ms_ComputeBufferIDGenerator;

protected:
    BuiltinShaderParamValues m_BuiltinParamValues;
    GfxFogParams m_FogParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame = false;
    bool m_IsRecording = false;
    bool m_IsThreadable = false;
    RenderTexture* m_ActiveRenderTexture = nullptr;
    const BuiltinShaderParamIndices* m_BuiltinParamIndices[kShaderTypeCount];
    BuiltinShaderParamIndices m_NullBuiltinParamIndices;
    MaterialPropertyBlock* m_MaterialProperties;
    GfxDeviceRenderer m_Renderer = kGfxRendererOpenGL;
    bool m_UsesOpenGLTextureCoords = false;
    bool m_UsesHalfTexelOffset = false;
    int m_MaxBufferedFrames = -1;
    DepthBufferFormat m_FramebufferDepthFormat = kDepthFormatNone;
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    List<VBO> m_VBOList;

private:
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;
};

// A device the render thread can drive: the OpenGL device. Programs reach it through the
// threadable slots, never through SetShadersMainThread.
class GfxThreadableDevice : public GfxDevice
{
public:
    virtual void OnDeviceCreated(bool) {}
    virtual bool IsCombineModeSupported(unsigned int combiner) = 0;
    virtual void SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const TexEnvData* texEnvData, const Vector4f* texColors) = 0;
    virtual void SetShadersThreadable(GpuProgram*[kShaderTypeCount], const GpuProgramParameters*[kShaderTypeCount], const uint8_t* const[kShaderTypeCount]) {}
    virtual void CreateShaderParameters(Tintcraft::SubProgram*, FogMode) {}

    void SetShadersMainThread(Tintcraft::SubProgram* programs[kShaderTypeCount], const Tintcraft::PropertySheet* props) override;
};

// The current device: the client device when one exists, else the real device.
GfxDevice& GetGfxDevice();
GfxDevice& GetUncheckedGfxDevice();
bool IsGfxDevice();
// Makes the device current (null clears it); the caller keeps ownership only of a device it did
// not get from InitializeGfxDevice.
void SetGfxDevice(GfxDevice* device);
// Changes whenever another device (or none) becomes current: objects that cache a device's
// state objects compare it to drop what an earlier device made.
uint32_t GetGfxDeviceGeneration();
// The device behind the client device, or the current device when there is none.
GfxDevice& GetRealGfxDevice();
// Sets the real device and makes the calling thread its owner.
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceThreadOwnership();
// True when there is no real device or the calling thread owns it.
bool IsRealGfxDeviceThreadOwner();
void DestroyRealGfxDevice();

// The mode the options force (3: chosen from the machine); ParseGfxDeviceArgs sets it.
extern GfxThreadingMode g_ForcedGfxThreadingMode;
// Reads "force-gfx-direct", "force-gfx-st" and "force-gfx-mt"; the first match wins.
void ParseGfxDeviceArgs();
// The mode the device was made in: 0 direct (also before creation and after a failed one),
// 1 threaded client, 2 client without render thread.
GfxThreadingMode GetGfxThreadingMode();
void SetGfxThreadingMode(GfxThreadingMode mode);
void SetGraphicsBatchMode(bool batchmode);

// Device creation flags: a render thread; passed on to the real device's creation; no client
// (the real device is returned); no worker in this process; a worker without thread of its own.
enum
{
    kGfxCreateThreaded = 1 << 0,
    kGfxCreateRealDeviceFlag = 1 << 1,
    kGfxCreateNoClient = 1 << 2,
    kGfxCreateNoLocalWorker = 1 << 3,
    kGfxCreateWorkerWithoutThread = 1 << 4
};
// Threaded when forced, or when not forced single-threaded with a person at the controls and
// more than one processor; a forced direct device adds no-client.
unsigned int ComputeGfxDeviceCreationFlags(GfxThreadingMode mode, bool humanControlling, int processorCount);
// A new OpenGL device for renderer 0; null for any other renderer.
GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, bool);
// Tests put a device of their own behind the renderer 0 (null: the OpenGL device again). The
// device it makes is freed as the real device is.
typedef GfxDevice* (*RealGfxDeviceFactory)(GfxDeviceRenderer renderer, bool flag);
void SetRealGfxDeviceFactory(RealGfxDeviceFactory factory);
bool IsThreadableGfxDevice(GfxDeviceRenderer renderer);
// The device the player draws through: the real device itself with kGfxCreateNoClient, else the
// client device in front of it; null when no real device could be made. A buffer size of 0
// takes the client's default of 8 MiB.
GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, unsigned int flags, size_t bufferSize, void* buffer);

// Creates the device and makes it current; false when none could be made.
bool InitializeGfxDevice();
void DestroyGfxDevice();
// Releases every object's device resources and destroys the device.
void CleanupAllGfxDeviceResources();
// A fresh capability record and device, then every object's device resources again.
void RecreateAllGfxDeviceResources();
void RecreateGfxDevice();

// Leaves an OpenGL-convention projection unchanged; otherwise flips Y when asked and maps clip
// depth from -1..1 to 0..1.
void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLClipSpace, bool invertY);
// Binds one unit's texture on the real device; fixed-function units (below 8) also take the
// texture transform.
void ApplyTexEnvData(unsigned int unit, unsigned int samplerUnit, const TexEnvData& data);

// Frees the static batch's index buffer (made again by the next static batch).
void ClearStaticBatchIndices();
// True while a dynamic batch holds a chunk of the dynamic vertex buffer.
bool IsDynamicBatchActive();

// Set by the option "force-gl-ref": the reference (software) renderer is asked for.
extern bool g_ForceGLRefDevice;
