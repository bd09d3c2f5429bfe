// The behaviour every device shares: lifetime resets, the world matrix with its transform type,
// vertex-light parameters, CPU skinning jobs, the vertex-buffer registry, statistics slots,
// texture identifiers; and the current and real device with their creation.
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceResetCallbacks.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/RenderPlugins.h"
#include "Runtime/GfxDevice/ShaderLibraryHooks.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"

bool g_ForceGLRefDevice = false;
GfxThreadingMode g_ForcedGfxThreadingMode = kGfxThreadingModeAutoDetect;

std::atomic<int> GfxDevice::ms_TextureIDGenerator { 10 };
std::atomic<int> GfxDevice::ms_ComputeBufferIDGenerator { 0 };

namespace
{
GfxDevice* gGfxDevice = nullptr;
uint32_t gGfxDeviceGeneration = 0;
// The device InitializeGfxDevice made and DestroyGfxDevice frees; a device a caller installed
// with SetGfxDevice stays the caller's.
GfxDevice* gOwnedGfxDevice = nullptr;
GfxDevice* gRealGfxDevice = nullptr;
// Written by the thread that takes the real device, read by the context code of either thread.
std::atomic<Thread::ThreadID> gRealGfxDeviceOwner;
GfxThreadingMode gGfxThreadingMode = kGfxThreadingModeDirect;
RealGfxDeviceFactory gRealGfxDeviceFactory = nullptr;

const char* const kNoRecordingMessage = "GfxDevice does not support recording";

// One CPU skinning batch: the jobs hold pointers into the array, so it never grows while a
// batch runs.
struct SkinTask
{
    SkinMeshInfo info;
    VBO* vbo;
};

dynamic_array<SkinTask>* gActiveSkins = nullptr;
size_t gSkinCapacity = 0;
JobScheduler::JobGroupID gSkinGroup = -1;
}

GfxDevice::GfxDevice()
{
    m_MaterialProperties = KORVA_NEW(MaterialPropertyBlock, kMemGfxDevice)();
    m_FogParams.mode = kFogUnknown;
    m_FogParams.color = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    m_FogParams.start = m_FogParams.end = m_FogParams.density = 0.0f;
    OnCreate();
}

GfxDevice::~GfxDevice()
{
    // The global sheet outlives any device: it must not keep writing texture companions into
    // this one's built-in values once they are freed.
    if (const ShaderLibraryHooks* library = GetShaderLibraryHooks())
        library->forgetDeviceValues(&m_BuiltinParamValues, &m_BuiltinParamValues + 1);
    OnDelete();
    ClearStaticBatchIndices();
    KORVA_DELETE(m_MaterialProperties, kMemGfxDevice);
}

void GfxDevice::OnCreate()
{
    m_Stats.ResetFrame();
    m_SavedStats.ResetFrame();
    m_ActiveRenderTexture = nullptr;
    m_InsideFrame = false;
    m_IsRecording = false;
    m_IsThreadable = false;
    m_FramebufferDepthFormat = kDepthFormatNone;
    for (const BuiltinShaderParamIndices*& indices : m_BuiltinParamIndices)
        indices = &m_NullBuiltinParamIndices;
    m_VBOList.clear();
    TextureIdMap::Initialize();
}

void GfxDevice::OnDelete()
{
    // The buffers belong to their owners: only their links go.
    m_VBOList.clear();
    TextureIdMap::Uninitialize();
}

void GfxDevice::RecordSetBlendState(const DeviceBlendState*, const Tintcraft::FloatVal&, const Tintcraft::PropertySheet*)
{
    ErrorString(kNoRecordingMessage);
}

void GfxDevice::RecordSetMaterial(const Tintcraft::VectorVal&, const Tintcraft::VectorVal&, const Tintcraft::VectorVal&, const Tintcraft::VectorVal&, const Tintcraft::FloatVal&, const Tintcraft::PropertySheet*)
{
    ErrorString(kNoRecordingMessage);
}

void GfxDevice::RecordSetColor(const Tintcraft::VectorVal&, const Tintcraft::PropertySheet*)
{
    ErrorString(kNoRecordingMessage);
}

void GfxDevice::RecordEnableFog(FogMode, const Tintcraft::FloatVal&, const Tintcraft::FloatVal&, const Tintcraft::FloatVal&, const Tintcraft::VectorVal&, const Tintcraft::PropertySheet*)
{
    ErrorString(kNoRecordingMessage);
}

void GfxDevice::SetWorldMatrixAndType(const float matrix[16], TransformType type)
{
    SetWorldMatrix(matrix);
    SetNormalizationBackface((NormalizationMode)(type & 3), ((type >> 2) & 1) != 0);
}

void GfxDevice::SetInverseScale(float invScale)
{
    m_BuiltinParamValues.SetInstanceVectorParam(kShaderInstanceVecScale, Vector4f(0.0f, 0.0f, 0.0f, invScale));
}

void GfxDevice::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    *m_MaterialProperties = block;
}

GpuProgram* GfxDevice::CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    return ::CreateGpuProgram(source, output);
}

void GfxDevice::BeginSkinning(int maxSkinCount)
{
    if (gActiveSkins == nullptr)
        gActiveSkins = KORVA_NEW(dynamic_array<SkinTask>, kMemDynamicArray)(kMemDynamicArray);
    gSkinCapacity = maxSkinCount > 0 ? (size_t)maxSkinCount : 0;
    gActiveSkins->clear();
    gActiveSkins->reserve(gSkinCapacity);
    JobScheduler* scheduler = GetJobScheduler();
    gSkinGroup = scheduler != nullptr ? scheduler->BeginGroup((int)gSkinCapacity) : -1;
}

bool GfxDevice::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    // Growing the array would move tasks that running jobs are writing through.
    if (gActiveSkins == nullptr || gActiveSkins->size() >= gSkinCapacity)
    {
        ErrorString("SkinMesh: more meshes than BeginSkinning was given; the mesh is not skinned");
        skin.Release();
        return false;
    }
    VertexStreamData mapped;
    if (vbo != nullptr && !vbo->MapVertexStream(mapped, 0))
    {
        skin.Release();
        return false;
    }
    gActiveSkins->push_back({ skin, vbo });
    SkinTask& task = gActiveSkins->back();
    if (vbo != nullptr)
        task.info.outVertices = mapped.buffer;
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler != nullptr)
        scheduler->SubmitJob(gSkinGroup, GetDeformSkinnedMeshJob(), &task.info, nullptr);
    else
        GetDeformSkinnedMeshJob()(&task.info);
    return true;
}

void GfxDevice::EndSkinning()
{
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler != nullptr && gSkinGroup >= 0)
        scheduler->WaitForGroup(gSkinGroup);
    gSkinGroup = -1;
    if (gActiveSkins == nullptr)
        return;
    for (SkinTask& task : *gActiveSkins)
    {
        if (task.vbo != nullptr)
            task.vbo->UnmapVertexStream(0);
        task.info.Release();
    }
    gActiveSkins->clear();
    gSkinCapacity = 0;
}

void GfxDevice::AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls)
{
    m_Stats.AddBatch(batchedTris, batchedVerts, batchedCalls);
}

void GfxDevice::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face, unsigned int)
{
    SetRenderTargets(count, colorHandles, depthHandle, mipLevel, face);
}

bool GfxDevice::IsRenderTargetConfigValid(unsigned int width, unsigned int height, RenderTextureFormat, DepthBufferFormat)
{
    const unsigned int maxSize = (unsigned int)GetGraphicsCaps().maxRenderTextureSize;
    return width <= maxSize && height <= maxSize;
}

TextureID GfxDevice::CreateTextureID()
{
    return (TextureID)(ms_TextureIDGenerator.fetch_add(1) + 1);
}

TextureID GfxDevice::CreateExternalTextureFromNative(intptr_t nativeTexture)
{
    // A native name used as the identifier could equal a generated one: map a fresh one.
    const TextureID texture = CreateTextureID();
    TextureIdMap::UpdateTexture(texture, nativeTexture);
    return texture;
}

void GfxDevice::UpdateExternalTextureFromNative(TextureID texture, intptr_t nativeTexture)
{
    TextureIdMap::UpdateTexture(texture, nativeTexture);
}

intptr_t GfxDevice::GetNativeTextureID(TextureID texture)
{
    return TextureIdMap::QueryNativeTexture(texture);
}

void GfxDevice::InsertCustomMarker(int eventID)
{
    PluginsRenderMarker(eventID);
}

ComputeBufferID GfxDevice::CreateComputeBufferID()
{
    return (ComputeBufferID)(ms_ComputeBufferIDGenerator.fetch_add(1) + 1);
}

void GfxDevice::ResetFrameStats()
{
    m_Stats.ResetFrame();
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.BeginFrameStats();
}

void GfxDevice::EndFrameStats()
{
    m_Stats.EndClientFrameStats();
}

void GfxDevice::SaveDrawStats()
{
    m_SavedStats.CopyAllDrawStats(m_Stats);
    m_SavedStats.CopyClientStats(m_Stats);
}

void GfxDevice::RestoreDrawStats()
{
    m_Stats.CopyAllDrawStats(m_SavedStats);
    m_Stats.CopyClientStats(m_SavedStats);
}

void GfxDevice::OnCreateVBO(VBO* vbo)
{
    m_VBOList.push_front(vbo->GetRegistryNode());
}

void GfxDevice::OnDeleteVBO(VBO* vbo)
{
    vbo->GetRegistryNode().RemoveFromList();
}

void GfxDevice::RecreateAllVBOs()
{
    for (ListNode<VBO>* node = m_VBOList.begin(); node != m_VBOList.end(); node = node->GetNext())
        node->GetData()->Recreate();
    GetDynamicVBO().Recreate();
}

int GfxDevice::GetTotalVBOCount() const
{
    int count = 0;
    for (ListNode<VBO>* node = m_VBOList.begin(); node != m_VBOList.end(); node = node->GetNext())
        if (!node->GetData()->GetHideFromRuntimeStats())
            ++count;
    return count;
}

int GfxDevice::GetTotalVBOBytes() const
{
    int bytes = 0;
    for (ListNode<VBO>* node = m_VBOList.begin(); node != m_VBOList.end(); node = node->GetNext())
        if (!node->GetData()->GetHideFromRuntimeStats())
            bytes += node->GetData()->GetRuntimeMemorySize();
    return bytes;
}

void GfxDevice::SetupVertexLightParams(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= kMaxSupportedVertexLights)
    {
        ErrorString("SetupVertexLightParams: light index out of range");
        return;
    }
    const Matrix4x4f& view = m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
    const Vector3f position(data.position.x, data.position.y, data.position.z);
    Vector4f viewPosition;
    if (data.type == GfxVertexLight::kDirectional)
    {
        // The position field of a directional light carries its direction.
        const Vector3f direction = view.MultiplyVector3(position);
        viewPosition = Vector4f(-direction.x, -direction.y, -direction.z, 0.0f);
    }
    else
    {
        viewPosition = Vector4f(view.MultiplyPoint3(position), 1.0f);
    }

    Vector4f spotDirection(0.0f, 0.0f, 1.0f, 0.0f);
    Vector4f atten(-1.0f, 1.0f, data.quadAtten, data.range * data.range);
    if (data.spotAngle > 0.0f)
    {
        const Vector3f direction = view.MultiplyVector3(Vector3f(data.spotDirection.x, data.spotDirection.y, data.spotDirection.z));
        spotDirection = Vector4f(-direction.x, -direction.y, -direction.z, 0.0f);
        const float radians = data.spotAngle / 360.0f * 2.0f * 3.1415927f;
        const float cosHalf = cosf(radians * 0.5f);
        const float cosQuarter = cosf(radians * 0.25f);
        const float spread = cosQuarter - cosHalf;
        atten.x = cosHalf;
        atten.y = spread != 0.0f ? 1.0f / spread : 1.0f;
    }

    m_BuiltinParamValues.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecLight0Diffuse + light), data.color);
    m_BuiltinParamValues.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecLight0Position + light), viewPosition);
    m_BuiltinParamValues.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecLight0SpotDirection + light), spotDirection);
    m_BuiltinParamValues.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecLight0Atten + light), atten);
}

void GfxDevice::CommonReloadResources(unsigned int flags)
{
    // Textures first, then shaders, then render textures (GfxDeviceResetCallbacks.h).
    if (flags & kReloadTextures)
        InvokeGfxDeviceReloadStage(kGfxReloadTextures);
    if (flags & kReloadShaders)
        InvokeGfxDeviceReloadStage(kGfxReloadShaders);
    if (flags & kReleaseRenderTextures)
        InvokeGfxDeviceReloadStage(kGfxReleaseRenderTextures);
}

void GfxThreadableDevice::SetShadersMainThread(Tintcraft::SubProgram**, const Tintcraft::PropertySheet*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

uint32_t GetGfxDeviceGeneration()
{
    return gGfxDeviceGeneration;
}

GfxDevice& GetGfxDevice()
{
    return *gGfxDevice;
}

GfxDevice& GetUncheckedGfxDevice()
{
    return *gGfxDevice;
}

bool IsGfxDevice()
{
    return gGfxDevice != nullptr;
}

void SetGfxDevice(GfxDevice* device)
{
    if (device != gGfxDevice)
        ++gGfxDeviceGeneration;
    gGfxDevice = device;
}

GfxDevice& GetRealGfxDevice()
{
    return gRealGfxDevice != nullptr ? *gRealGfxDevice : *gGfxDevice;
}

void SetRealGfxDevice(GfxDevice* device)
{
    gRealGfxDevice = device;
    SetRealGfxDeviceThreadOwnership();
}

void SetRealGfxDeviceThreadOwnership()
{
    gRealGfxDeviceOwner.store(Thread::GetCurrentThreadID(), std::memory_order_release);
}

bool IsRealGfxDeviceThreadOwner()
{
    return gRealGfxDevice == nullptr || Thread::EqualsCurrentThreadID(gRealGfxDeviceOwner.load(std::memory_order_acquire));
}

void DestroyRealGfxDevice()
{
    if (gRealGfxDevice == nullptr)
        return;
    GfxDevice* device = gRealGfxDevice;
    gRealGfxDevice = nullptr;
    KORVA_DELETE(device, kMemGfxThread);
}

void ParseGfxDeviceArgs()
{
    if (HasARGV("force-gfx-direct"))
        g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
    else if (HasARGV("force-gfx-st"))
        g_ForcedGfxThreadingMode = kGfxThreadingModeNonThreaded;
    else if (HasARGV("force-gfx-mt"))
        g_ForcedGfxThreadingMode = kGfxThreadingModeThreaded;
}

GfxThreadingMode GetGfxThreadingMode()
{
    return gGfxThreadingMode;
}

void SetGfxThreadingMode(GfxThreadingMode mode)
{
    gGfxThreadingMode = mode;
}

void SetGraphicsBatchMode(bool)
{
}

unsigned int ComputeGfxDeviceCreationFlags(GfxThreadingMode mode, bool humanControlling, int processorCount)
{
    // A forced direct device still computes whether it would have been threaded.
    const bool threaded = mode == kGfxThreadingModeThreaded
        || (mode != kGfxThreadingModeNonThreaded && humanControlling && processorCount > 1);
    unsigned int flags = threaded ? kGfxCreateThreaded : 0;
    if (mode == kGfxThreadingModeDirect)
        flags |= kGfxCreateNoClient;
    return flags;
}

GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, bool flag)
{
    if (renderer != kGfxRendererOpenGL)
        return nullptr;
    if (gRealGfxDeviceFactory != nullptr)
        return gRealGfxDeviceFactory(renderer, flag);
    return CreateGLGfxDevice();
}

void SetRealGfxDeviceFactory(RealGfxDeviceFactory factory)
{
    gRealGfxDeviceFactory = factory;
}

bool IsThreadableGfxDevice(GfxDeviceRenderer renderer)
{
    // The renderer numbers of the stored settings, of which this build makes only OpenGL.
    const int number = renderer;
    return number == 0 || number == 1 || number == 2 || number == 6;
}

GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, unsigned int flags, size_t bufferSize, void* buffer)
{
    const bool realDeviceFlag = (flags & kGfxCreateRealDeviceFlag) != 0;
    if ((flags & kGfxCreateNoClient) != 0)
    {
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        return CreateRealGfxDevice(renderer, realDeviceFlag);
    }
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    const bool localWorker = (flags & kGfxCreateNoLocalWorker) == 0;
    printf_console("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded);

    GfxDeviceClient* client = KORVA_NEW_AS_ROOT_NO_POP(GfxDeviceClient, kMemGfxDevice)(threaded, !localWorker, bufferSize != 0 ? bufferSize : GfxDeviceClient::kDefaultBufferSize, buffer);
    set_root_allocation(client, kMemGfxDevice, "GfxDevice", "GfxClientDevice");
    if (!localWorker)
    {
        // The worker elsewhere owns the real device; it sends the capabilities it found.
        client->SetRealGfxDevice(nullptr);
        client->QueryGraphicsCaps();
        return client;
    }

    const bool renderThread = threaded && (flags & kGfxCreateWorkerWithoutThread) == 0;
    GfxThreadableDevice* realDevice = client->GetGfxDeviceWorker()->Startup(renderer, renderThread, realDeviceFlag);
    if (realDevice == nullptr)
    {
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        KORVA_DELETE(client, kMemGfxDevice);
        return nullptr;
    }
    client->SetRealGfxDevice(realDevice);
    // With a render thread the device's context comes to this thread for the call and goes back.
    client->AcquireThreadOwnership();
    realDevice->OnDeviceCreated(false);
    client->ReleaseThreadOwnership();
    return client;
}

bool InitializeGfxDevice()
{
    const unsigned int flags = ComputeGfxDeviceCreationFlags(g_ForcedGfxThreadingMode, IsHumanControllingUs(), systeminfo::GetProcessorCount());
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGL, flags, 0, nullptr);
    gOwnedGfxDevice = device;
    SetGfxDevice(device);
    GetGraphicsCaps().SharedCapsPostInitialize();
    return device != nullptr;
}

void DestroyGfxDevice()
{
    if (gGfxDevice == gOwnedGfxDevice)
        SetGfxDevice(nullptr);
    if (gOwnedGfxDevice != nullptr)
    {
        GfxDevice* device = gOwnedGfxDevice;
        gOwnedGfxDevice = nullptr;
        KORVA_DELETE(device, kMemGfxDevice);
    }
}

// Textures and terrain keep no device data yet; each joins the two orders below when it uploads
// to the device. The areas above the device run their part at their stages
// (GfxDeviceResetCallbacks.h).
void CleanupAllGfxDeviceResources()
{
    InvokeGfxDeviceResetStage(kGfxResetFlushTextMeshes);
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    InvokeGfxDeviceResetStage(kGfxResetUnloadShaders);
    InvokeGfxDeviceResetStage(kGfxResetUnloadMeshes);
    InvokeGfxDeviceResetStage(kGfxResetUnloadSkins);
    InvokeGfxDeviceResetStage(kGfxResetUnloadCloth);
    InvokeGfxDeviceResetStage(kGfxResetUnloadComputeShaders);
    InvokeGfxDeviceResetStage(kGfxResetUnloadComputeBuffers);
    DestroyGfxDevice();
}

void RecreateAllGfxDeviceResources()
{
    GetGraphicsCaps() = GraphicsCaps();
    InitializeGfxDevice();
    InvokeGfxDeviceResetStage(kGfxResetReloadShaders);
    InvokeGfxDeviceResetStage(kGfxResetRestartFontAtlases);
    InvokeGfxDeviceResetStage(kGfxResetReloadMeshes);
    InvokeGfxDeviceResetStage(kGfxResetReloadSkins);
    InvokeGfxDeviceResetStage(kGfxResetReloadCloth);
    InvokeGfxDeviceResetStage(kGfxResetReloadComputeBuffers);
    InvokeGfxDeviceResetStage(kGfxResetReloadComputeShaders);
    InvokeGfxDeviceResetStage(kGfxResetRebindBuiltinTextures);
    InvokeGfxDeviceResetStage(kGfxResetAwakeTextMeshes);
}

void RecreateGfxDevice()
{
    CleanupAllGfxDeviceResources();
    RecreateAllGfxDeviceResources();
}

void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLClipSpace, bool invertY)
{
    if (usesOpenGLClipSpace)
        return;
    if (invertY)
    {
        m.Get(1, 0) = -m.Get(1, 0);
        m.Get(1, 1) = -m.Get(1, 1);
        m.Get(1, 2) = -m.Get(1, 2);
        m.Get(1, 3) = -m.Get(1, 3);
    }
    for (int column = 0; column < 4; ++column)
        m.Get(2, column) = 0.5f * m.Get(2, column) + 0.5f * m.Get(3, column);
}

void ApplyTexEnvData(unsigned int unit, unsigned int samplerUnit, const TexEnvData& data)
{
    GfxDevice& device = GetRealGfxDevice();
    const TextureDimension dimension = data.GetDimension();
    device.SetTexture(kShaderFragment, unit, samplerUnit, data.textureID, dimension, data.mipBias);
    if (unit < 8)
        device.SetTextureTransform(unit, dimension, data.GetTexGen(), data.IsIdentityMatrix(), data.matrix);
}
