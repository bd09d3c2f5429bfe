// GfxDeviceClient: the device the main thread draws through when the device is threaded. It
// answers what it can from its own mirror of the device state, and turns every other operation
// into a command for the worker (written into the command stream when it serializes, else a
// direct call of the real device); the worker owns the real device, normally on a render thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/CPUFenceCounter.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

// Forward declarations are enough here because the header uses these types only through pointers.
// An inline body that reached into one of them would need its full definition.
class GfxDeviceWorker;
class ThreadedDynamicVBO;
struct ClientDeviceRenderSurface;

// Render state descriptions are keys by their bytes, as the real device compares them.
template<class T>
struct GfxStateBytesLess
{
    // memcmp sees padding as well as fields, so a description must be zeroed before its fields are
    // filled; otherwise two descriptions with equal fields could become two keys. The frame
    // benchmark does this with memset. Its eight blend descriptions alternate between
    // source/destination factors 1/0 and 5/10, so they amount to two distinct keys under this
    // order, not eight.
    bool operator()(const T& a, const T& b) const { return memcmp(&a, &b, sizeof(T)) < 0; }
};

// Calls arrive through the GfxDevice interface. Getters of mirrored state answer from members,
// while other work is written to m_CommandQueue with the private Write helpers or made directly on
// m_RealDevice. That queue pointer is the stream in entry 0 of m_DisplayListStack, or a
// recording's own stream while one is open; MainStreamScope points it back for commands that are
// waited for. Written commands become visible to the worker once they are submitted, and a caller
// that needs them done then waits for the worker's signal.
class GfxDeviceClient : public GfxDevice
{
public:
    // 8,388,608 bytes. The constructor has no default for its size, so a caller that wants this
    // value has to pass it.
    static constexpr size_t kDefaultBufferSize = 8 * 1024 * 1024;

    // A threaded client writes its commands into a ring of bufferSize bytes (or into the external
    // buffer); with workerElsewhere the worker is not made here.
    GfxDeviceClient(bool threaded, bool workerElsewhere, size_t bufferSize, void* externalBuffer);
    // The device can be deleted through a GfxDevice pointer, as the frame benchmark does. Before
    // that, the benchmark deletes its vertex buffer, finishes rendering and puts the previous
    // global device back.
    ~GfxDeviceClient() override;

    void InvalidateState() override;
    void SetMaxBufferedFrames(int frames) override;
    void Clear(unsigned int clearFlags, const float* color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    // Answered from the client's own member, so the call writes no command and does not wait. The
    // worker may still have older commands to run at that moment.
    bool GetInvertProjectionMatrix() const override { return m_InvertProjectionMatrix; }
    // Blend, depth, stencil and raster states each have their own cache and record type below, and
    // CreateState is the template they can share. Callers pass the returned pointer back to the
    // matching Set method.
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void RecordSetBlendState(const DeviceBlendState* state, const Tintcraft::FloatVal& alphaRef, const Tintcraft::PropertySheet* props) override;
    // The frame benchmark calls this once per 250 draws (2,000 draws over 8 materials), with
    // neighbouring materials using different blend factors, so each of these calls within a frame
    // is a real change of state.
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }

    void SetWorldMatrix(const float matrix[16]) override;
    void SetViewMatrix(const float matrix[16]) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetMatrix(float outMatrix[16]) const override;
    // The pointer leads into the client's member, so it lives as long as the client and shows
    // whatever the member holds later. Copy the sixteen floats if the present value has to outlast
    // the next change.
    const float* GetWorldMatrix() const override { return m_WorldMatrix.GetPtr(); }
    // Not inline like its neighbours: this class declares a world, a projection and a combined
    // world-view matrix, but no separate view matrix member to return.
    const float* GetViewMatrix() const override;
    const float* GetProjectionMatrix() const override { return m_ProjectionMatrix.GetPtr(); }
    const float* GetDeviceProjectionMatrix() const override;
    void SetInverseScale(float invScale) override;
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void RecordSetMaterial(const Tintcraft::VectorVal& ambient, const Tintcraft::VectorVal& diffuse, const Tintcraft::VectorVal& specular, const Tintcraft::VectorVal& emissive, const Tintcraft::FloatVal& shininess, const Tintcraft::PropertySheet* props) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], const float shininess) override;
    void RecordSetColor(const Tintcraft::VectorVal& color, const Tintcraft::PropertySheet* props) override;
    void SetColor(const float color[4]) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int* values) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    // The comparison with 1 matters because the field starts at -1. Both -1 and 0 give false here,
    // whereas a plain conversion to bool would turn the starting -1 into true.
    bool IsScissorEnabled() const override { return m_ScissorEnabled == 1; }
    void GetScissorRect(int values[4]) const override;

    TextureCombinersHandle CreateTextureCombiners(int count, const Tintcraft::TextureBinding* texEnvs, const Tintcraft::PropertySheet* props, bool hasVertexColorOrLighting, bool usesAddSpecular) override;
    // The handle is taken by reference, so the caller's own variable can be changed by the call.
    // SetTextureCombiners takes a copy and cannot do that.
    void DeleteTextureCombiners(TextureCombinersHandle& textureCombiners) override;
    void SetTextureCombiners(TextureCombinersHandle textureCombiners, const Tintcraft::PropertySheet* props) override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel, bool hasMipMap, TextureColorSpace colorSpace) override;
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity, const float* matrix) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output) override;
    // The array parameter is really a pointer, so the compiler does not check its length. The
    // caller must supply kShaderTypeCount entries, one slot per shader type.
    void SetShadersMainThread(Tintcraft::SubProgram* programs[kShaderTypeCount], const Tintcraft::PropertySheet* props) override;
    bool IsShaderActive(ShaderType type) const override;
    void DestroySubProgram(Tintcraft::SubProgram* subprogram) override;
    void SetConstantBufferInfo(int id, int size) override;
    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void RecordEnableFog(FogMode fogMode, const Tintcraft::FloatVal& fogStart, const Tintcraft::FloatVal& fogEnd, const Tintcraft::FloatVal& fogDensity, const Tintcraft::VectorVal& fogColor, const Tintcraft::PropertySheet* props) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;
    void BeginSkinning(int maxSkinCount) override;
    bool SkinMesh(const SkinMeshInfo& skin, VBO* vbo) override;
    void EndSkinning() override;
    void BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology) override;
    void StaticBatchMesh(unsigned int firstVertex, unsigned int vertexCount, const IndexBufferData& indices, unsigned int firstIndexByte, unsigned int indexCount) override;
    void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType transformType, int further) override;
    void BeginDynamicBatching(const ChannelAssigns& channels, unsigned int channelMask, size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology) override;
    void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, unsigned int firstVertex, unsigned int vertexCount, const IndexBufferData& indices, unsigned int firstIndexByte, unsigned int indexCount) override;
    void EndDynamicBatching(TransformType transformType) override;
    void DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteRenderData* sprite, ColorRGBA32 color) override;
    void AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls) override;
    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const BoneInfluence* skinData, bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, const int boneCount, const Matrix4x4f* poses) override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth, TextureDimension dim, RenderTextureFormat format, unsigned int createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim, DepthBufferFormat depthFormat, unsigned int createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    // This overload has no flags to give, while the next one does. SetRenderTargetsImpl takes its
    // flags by pointer, which lets "none given" be told apart from a flags value of 0.
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face, unsigned int flags) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void IgnoreNextUnresolveOnCurrentRenderTarget() override;
    void IgnoreNextUnresolveOnRS(RenderSurfaceHandle surface) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    // The mirror has room for four colour targets, so the valid indices are 0 to 3.
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    // Returned from the mirror as a copy of the handle, without asking the real device.
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return m_ActiveRenderDepthSurface; }
    bool IsRenderTargetConfigValid(unsigned int width, unsigned int height, RenderTextureFormat colorFormat, DepthBufferFormat depthFormat) override;
    void SetSurfaceFlags(RenderSurfaceHandle surface, unsigned int flags, unsigned int keepFlags) override;

    TextureID CreateExternalTextureFromNative(intptr_t nativeTexture) override;
    void UpdateExternalTextureFromNative(TextureID texture, intptr_t nativeTexture) override;
    void UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* srcData, int srcSize, int width, int height, unsigned int format, int mipCount, unsigned int uploadFlags, int skipMipLevels, TextureUsageMode usageMode, TextureColorSpace colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height, unsigned int format, TextureColorSpace colorSpace) override;
    void UploadTextureCube(TextureID texture, uint8_t* srcData, int srcSize, int faceDataSize, int size, unsigned int format, int mipCount, unsigned int uploadFlags, TextureColorSpace colorSpace) override;
    void UploadTexture3D(TextureID texture, uint8_t* srcData, int srcSize, int width, int height, int depth, unsigned int format, int mipCount, unsigned int uploadFlags) override;
    void DeleteTexture(TextureID texture) override;

    PresentMode GetPresentMode() override;
    // The frame benchmark shows the expected order: BeginFrame, then the viewport, matrices,
    // states and draws, then EndFrame, and PresentFrame last.
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void ResetDynamicResources() override;
    bool IsReadyToBeginFrame() override;
    // The frame benchmark calls this after its warm-up frame, before the clock is read, so that
    // frame's queued work is not still running when timing starts. It calls it again before the
    // device is deleted.
    void FinishRendering() override;
    // The number returned is what WaitOnCPUFence takes, so a caller keeps it until it needs to
    // wait for the work written before the fence.
    unsigned int InsertCPUFence() override;
    unsigned int GetNextCPUFence() override;
    void WaitOnCPUFence(unsigned int fence) override;
    // While the main thread holds the device, work goes to the real device at once instead of to
    // the render thread, as SendsToWorker describes. Each acquire therefore needs its matching
    // release, or later work would keep bypassing the render thread.
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;
    // While a recording is open, the Write helpers fill its stream instead of the main one.
    // Nothing that must be waited for may go there, because the worker does not read that stream
    // as it is being filled.
    bool BeginRecording() override;
    bool EndRecording(GfxDisplayList** outDisplayList) override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width, int height) override;

    void BeforeDrawCall(bool immediateMode) override;
    bool IsPositionRequiredForTexGen(int texStageIndex) const override;
    bool IsNormalRequiredForTexGen(int texStageIndex) const override;
    bool IsPositionRequiredForTexGen() const override;
    bool IsNormalRequiredForTexGen() const override;
    void SetActiveContext(void* context) override;

    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveDrawStats() override;
    void RestoreDrawStats() override;
    void SynchronizeStats() override;
    void BeginProfileEvent(const char* name) override;
    void EndProfileEvent() override;
    void ProfileControl(GfxProfileControl control, unsigned int value) override;
    GfxTimerQuery* CreateTimerQuery() override;
    void DeleteTimerQuery(GfxTimerQuery* query) override;
    void BeginTimerQueries() override;
    void EndTimerQueries() override;

    RenderTextureFormat GetDefaultRTFormat() const override;
    RenderTextureFormat GetDefaultHDRRTFormat() const override;
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    intptr_t GetNativeTextureID(TextureID texture) override;
    bool IsNativeTexture(intptr_t nativeTexture) override;
    void InsertCustomMarker(int eventID) override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, unsigned int offset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void CreateComputeConstantBuffers(unsigned int count, const unsigned int* sizes, ConstantBufferHandle* outBuffers) override;
    void DestroyComputeConstantBuffers(unsigned int count, ConstantBufferHandle* buffers) override;
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, unsigned int flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    void UpdateComputeConstantBuffers(unsigned int count, ConstantBufferHandle* buffers, unsigned int dirtyMask, size_t size, const uint8_t* data, const unsigned int* sizes, const unsigned int* offsets, const int* bindPoints) override;
    // The arrays are parallel, and each count covers the arrays listed after it up to the next
    // count. The output buffers, output textures and output bind points thus share
    // outputBufferCount and must each have that many entries.
    void UpdateComputeResources(unsigned int textureCount, const TextureID* textures, const int* textureBindPoints, unsigned int samplerCount, const unsigned int* samplers,
        unsigned int inputBufferCount, const ComputeBufferID* inputBuffers, const int* inputBufferBindPoints, unsigned int outputBufferCount, const ComputeBufferID* outputBuffers, const TextureID* outputTextures, const unsigned int* outputBindPoints) override;
    void DispatchComputeProgram(ComputeProgramHandle program, unsigned int threadsX, unsigned int threadsY, unsigned int threadsZ) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle, unsigned int bufferOffset) override;

    // Stores the real device and takes over its description; null describes a device elsewhere.
    void SetRealGfxDevice(GfxThreadableDevice* device);
    // Can be null: the member starts out that way, and a null device stands for one that lives
    // elsewhere. Check before calling through it.
    GfxThreadableDevice* GetRealDevice() const { return m_RealDevice; }
    // Null when the client was made with workerElsewhere, since no worker is created here in that
    // case.
    GfxDeviceWorker* GetGfxDeviceWorker() const { return m_DeviceWorker; }
    // Where commands are written now: the main stream, or the stream of an open recording.
    ThreadedStreamBuffer* GetCommandQueue() const { return m_CommandQueue; }
    // The stream the render thread reads; work that must not be recorded goes here.
    ThreadedStreamBuffer& GetMainCommandQueue() { return m_DisplayListStack[0].commandQueue; }
    // Being threaded and serializing are held as two separate flags. Ask IsSerializing, not this,
    // to learn whether operations are written into the command stream.
    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serialize; }
    int GetThreadOwnershipCount() const { return m_ThreadOwnershipCount; }
    int GetRecordDepth() const { return m_RecordDepth; }
    // Dereferences a pointer that starts as null, so it may be called only once a context has been
    // set.
    DisplayListContext& GetCurrentContext() { return *m_CurrentContext; }
    // Work the render thread takes over goes to it while it holds the device; otherwise (no
    // render thread, or the main thread holds the device) it goes to the real device at once.
    bool SendsToWorker() const;

    // The client's mirror after a display list was played: its fog and shader stages.
    void UpdateFogDisabled();
    // A played list changes the device without passing through the client's own setters. Without
    // this update, later answers from the mirror would describe the state from before the list.
    void UpdateFogEnabled(const GfxFogParams& fog);
    void UpdateShadersActive(const bool active[kShaderTypeCount]);
    // Checks the active colour and depth targets' sizes against each other.
    void AfterRenderTargetChange();

    // Makes what was written visible to the worker.
    void SubmitCommands();
    void SubmitMainCommands();
    // Waits until the worker has signalled the command just submitted.
    void WaitForSignal();
    void WriteBufferData(const void* data, size_t size);
    // Reads a reply the worker writes into slots of the stream, chunk by chunk.
    void ReadbackData(dynamic_array<uint8_t>& data, int maxChunk);
    // The capabilities of a worker elsewhere, copied over this process's capability record.
    void QueryGraphicsCaps();
    void WaitForPendingPresent();
    void CheckMainThread() const {}

private:
    // Nothing here adds a type tag or a length to the value, so the reader must take the same
    // types in the same order. Adding, removing or reordering a Write means changing the reading
    // side with it, or each later value is misread.
    template<class T> void Write(const T& value) { m_CommandQueue->WriteValueType(value); }
    // The cast fixes the size at four bytes whatever type underlies the enum, and the reader must
    // take a uint32_t.
    void WriteCommand(GfxCommand command) { m_CommandQueue->WriteValueType<uint32_t>((uint32_t)command); }
    // A bool takes four bytes in the stream, holding 1 or 0, and not the size of a bool. The
    // reader must take an int32_t, or it would fall out of step with the values that follow.
    void WriteBool(bool value) { m_CommandQueue->WriteValueType<int32_t>(value ? 1 : 0); }
    void WriteMatrix(const float* matrix);
    void WriteBytes(const void* data, size_t size, size_t alignment);
    // Forwarded and then waited for: the real device's work has been done when it returns.
    void SubmitAndWait();
    // Entry 0 is the main stream however deep the recording, so this reaches it without looking at
    // m_CommandQueue. The stack must already have been allocated.
    ThreadedStreamBuffer& GetMainStream() { return m_DisplayListStack[0].commandQueue; }
    // What is waited for cannot be waited for inside a recording: while it is open, these
    // commands go to the main stream.
    class MainStreamScope
    {
    public:
        // The initializers run before the body, so m_Saved takes the old pointer before it is
        // overwritten. Saving afterwards would store the main stream and leave the rest of an open
        // recording going there. With no recording open, the old and new pointers are the same and
        // the scope changes nothing.
        explicit MainStreamScope(GfxDeviceClient& client) : m_Client(client), m_Saved(client.m_CommandQueue) { client.m_CommandQueue = &client.GetMainStream(); }
        // Runs on early returns too, so the recording continues in its own stream. Scopes may
        // nest: an inner one saves and restores the main stream, and the outer one then restores
        // the recording's stream.
        ~MainStreamScope() { m_Client.m_CommandQueue = m_Saved; }
        // A copy would restore the saved pointer a second time, possibly after the queue had moved
        // on to another stream.
        MainStreamScope(const MainStreamScope&) = delete;
        MainStreamScope& operator=(const MainStreamScope&) = delete;

    private:
        // A reference, so the client must outlive the scope.
        GfxDeviceClient& m_Client;
        ThreadedStreamBuffer* m_Saved;
    };

    // Surface states of the render targets, kept while frame statistics are gathered.
    void BeforeRenderTargetChange(int count, const RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle);
    void ResetBackBufferTracking();
    void LogUnresolvedSurface(const ClientDeviceRenderSurface* color, const ClientDeviceRenderSurface* depth);

    // Serves colour and depth surfaces alike, with colorSurface telling them apart. A depth format
    // is passed but no colour format, so the format given to CreateRenderColorSurface does not
    // travel through this call.
    RenderSurfaceHandle CreateSurfaceRecord(TextureID textureID, int width, int height, int samples, unsigned int createFlags, bool colorSurface, DepthBufferFormat depthFormat);
    void SetRenderTargetsImpl(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face, const unsigned int* flags);
    void CreateShaderParameters(Tintcraft::SubProgram* program, FogMode fogMode);

    // A std::map keeps its nodes in place while entries are added, so a Record pointer handed out
    // earlier stays valid. A container that moves its elements as it grows would leave callers
    // with dangling states. The allocator's pair must keep its const key to match the map's value
    // type.
    template<class Description, class Record>
    using StateCache = std::map<Description, Record, GfxStateBytesLess<Description>, stl_allocator<std::pair<const Description, Record>, kMemGfxDeviceId> >;
    // The command and the member pointer are the two routes to the real device: one for the
    // stream, the other for a direct call, which still dispatches virtually. For blend states,
    // Description is GfxBlendState, Record is ClientDeviceBlendState, and RealState is deduced as
    // DeviceBlendState from CreateBlendState.
    template<class Description, class Record, class RealState>
    Record* CreateState(StateCache<Description, Record>& cache, const Description& description, GfxCommand command, RealState* (GfxDevice::*create)(const Description&));

    GfxDeviceWorker* m_DeviceWorker = nullptr;
    GfxThreadableDevice* m_RealDevice = nullptr;
    // This flag and m_Serialize have no default value, unlike most of the fields around them, so
    // the constructor must set both before anything reads them.
    bool m_Threaded;
    bool m_Serialize;
    // 0 means that no recording is open.
    int m_RecordDepth = 0;
    int m_MaxCallDepth = 1;
    // Not an owner: it points at a stream inside an entry of m_DisplayListStack, so that array
    // must not be moved or freed while this pointer is in use.
    ThreadedStreamBuffer* m_CommandQueue = nullptr;
    DisplayListContext* m_DisplayListStack = nullptr;
    DisplayListContext* m_CurrentContext = nullptr;
    ThreadedDynamicVBO* m_DynamicVBO = nullptr;
    bool m_InvertProjectionMatrix = false;
    StateCache<GfxBlendState, ClientDeviceBlendState> m_BlendStateMap;
    StateCache<GfxDepthState, ClientDeviceDepthState> m_DepthStateMap;
    StateCache<GfxStencilState, ClientDeviceStencilState> m_StencilStateMap;
    StateCache<GfxRasterState, ClientDeviceRasterState> m_RasterStateMap;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;
    // Mutable, as are the dirty flags, so that a const getter such as GetMatrix can bring the
    // cached product up to date when it is asked for.
    mutable Matrix4x4f m_WorldViewMatrix;
    // Starts at 7, which is 1 + 2 + 4, so the three lowest bits are set and nothing cached counts
    // as current before its first use.
    mutable int m_MatrixDirtyFlags = 7;
    int m_Viewport[4] = {};
    int m_ScissorRect[4] = {};
    // The starting -1 differs from both 0 and 1, so "not set yet" can be told from off and on.
    // IsScissorEnabled reports it as not enabled.
    int m_ScissorEnabled = -1;
    RenderSurfaceHandle m_ActiveRenderColorSurfaces[4];
    RenderSurfaceHandle m_ActiveRenderDepthSurface;
    int m_ThreadOwnershipCount = 0;
    CPUFenceCounter m_CPUFences;
    // Unsigned, so it wraps from 4,294,967,295 to 0. Compare frame numbers for equality or by
    // their difference, not by which is larger.
    uint32_t m_PresentFrameID = 0;
    // A single flag, not a count, so it can note one outstanding present at a time. An earlier one
    // has to be waited for before the next is marked.
    bool m_PresentPending = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    // Kept as a member so that its storage can be reused from one readback to the next.
    dynamic_array<uint8_t> m_ReadbackBuffer;
    // The main stream's writer wait when the frame statistics began.
    double m_WriterWaitAtFrameStart = 0.0;
};
