// The client device's life cycle and its state: the mirror of matrices, lights, fog, viewport
// and scissor; render state objects; frames and presents, fences and the hand-over of the real
// device between threads; statistics, skinning and batching. Render targets, textures, readback
// and programs are in GfxDeviceClientResources.cpp.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace gfxclient
{
// Marks the time the main thread spends in WaitForPendingPresent when a present is really
// outstanding.
PROFILER_INFORMATION(gWaitForPresent, "Gfx.WaitForPresent", kProfilerOverhead);

// Bounds SetLight and DisableLights. The diffuse vectors are addressed as kShaderVecLight0Diffuse
// + light, so the parameter list must keep that many of them in a row.
const int kMaxMirroredLights = 8;

// Charges what the call allocates to the client.
class ClientAllocationRoot
{
public:
    // Whether a root was pushed is kept, so that the destructor pops only what this object pushed.
    // Scopes must therefore nest, which local objects do by themselves.
    explicit ClientAllocationRoot(const void* owner) : m_Pushed(push_allocation_root(owner, false)) {}
    ~ClientAllocationRoot()
    {
        if (m_Pushed)
            pop_allocation_root();
    }

private:
    bool m_Pushed;
};

// The cast is not checked: a buffer passed in must be one that CreateVBO made. Null stays null, so
// a command can name no buffer at all.
ClientDeviceVBO* RecordOf(VBO* vbo)
{
    return vbo != nullptr ? static_cast<ThreadedVBO*>(vbo)->GetRecord() : nullptr;
}
}

using namespace gfxclient;

// Builds the streams first, then the worker that reads the main one, then the back buffer records.
// A threaded client starts by serializing its calls; otherwise they go straight to the real
// device. With workerElsewhere no worker object exists here, and WaitForSignal returns at once.
GfxDeviceClient::GfxDeviceClient(bool threaded, bool workerElsewhere, size_t bufferSize, void* externalBuffer)
    : m_Threaded(threaded)
    , m_Serialize(threaded)
    , m_ReadbackBuffer(kMemDynamicArray)
{
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();

    // Context 0 holds the main stream and the others the streams of nested display lists. The
    // memory is raw, so each context is constructed in place here and destroyed by hand in the
    // destructor.
    const int contextCount = m_MaxCallDepth + 1;
    m_DisplayListStack = static_cast<DisplayListContext*>(KORVA_MALLOC_ALIGNED(kMemGfxDevice, sizeof(DisplayListContext) * contextCount, alignof(DisplayListContext)));
    for (int i = 0; i < contextCount; ++i)
        new (&m_DisplayListStack[i]) DisplayListContext();
    if (threaded)
    {
        // The size is cast to the stream's own type below. The test comes first so that a request
        // beyond UINT32_MAX falls back to the default instead of being cut by the cast.
        if (bufferSize > UINT32_MAX)
        {
            ErrorString(Format("A command buffer of %zu bytes is more than the stream can address; %u bytes are used", bufferSize, (unsigned)kDefaultBufferSize));
            bufferSize = kDefaultBufferSize;
        }
        if (externalBuffer != nullptr)
            GetMainStream().CreateFromMemory(ThreadedStreamBuffer::kModeCrossProcess, (ThreadedStreamBuffer::size_type)bufferSize, externalBuffer);
        else
            GetMainStream().Create(ThreadedStreamBuffer::kModeThreaded, (ThreadedStreamBuffer::size_type)bufferSize);
        // Exists for a threaded client alone. Without it GetDynamicVBO hands out the real device's
        // object.
        m_DynamicVBO = KORVA_NEW(ThreadedDynamicVBO, kMemGfxDevice)(*this);
    }
    // Streams for lists have no reader while they are written, so they grow on demand from size 0
    // instead of wrapping.
    for (int i = 1; i < contextCount; ++i)
        m_DisplayListStack[i].commandQueue.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    // Writes go through m_CommandQueue, which starts on the main stream. Code that must reach the
    // main stream whatever is being recorded redirects it for a scope.
    m_CurrentContext = &m_DisplayListStack[0];
    m_CommandQueue = &m_CurrentContext->commandQueue;
    if (!workerElsewhere)
        m_DeviceWorker = KORVA_NEW(GfxDeviceWorker, kMemGfxThread)(4, &GetMainStream());
    OnCreate();

    // The back buffer's records stand for the real device's back buffer in every command.
    ClientDeviceRenderSurface* color = KORVA_NEW(ClientDeviceRenderSurface, kMemGfxDevice)();
    ClientDeviceRenderSurface* depth = KORVA_NEW(ClientDeviceRenderSurface, kMemGfxDevice)();
    // Only the color record is marked as a color surface. The real handles of both are filled in
    // by SetRealGfxDevice, so until then these records stand for nothing on the device.
    color->colorSurface = true;
    color->backBuffer = true;
    color->samples = 1;
    depth->backBuffer = true;
    depth->samples = 1;
    m_BackBufferColor = color;
    m_BackBufferDepth = depth;
}

// Stops the worker first and then takes apart what it could still be reading. The quit command
// needs a threaded client with a device and a worker; otherwise there is nobody to wait for.
GfxDeviceClient::~GfxDeviceClient()
{
    if (m_Threaded && m_RealDevice != nullptr && m_DeviceWorker != nullptr)
    {
        // A recording may still be open, and quit has to reach the ring and not that list.
        m_CommandQueue = &GetMainStream();
        WriteCommand(kGfxCmd_Quit);
        SubmitAndWait();
    }
    // SubmitCommands accepts a null queue, so a submit during the rest of the teardown does
    // nothing.
    m_CommandQueue = nullptr;
    // The worker's thread reads the main stream until it has run the quit command: it goes first.
    KORVA_DELETE(m_DeviceWorker, kMemGfxThread);
    // Matches the construction in place: one destructor call per context, then a single free of
    // the block.
    for (int i = 0; i < m_MaxCallDepth + 1; ++i)
        m_DisplayListStack[i].~DisplayListContext();
    KORVA_FREE(kMemGfxDevice, m_DisplayListStack);
    m_DisplayListStack = nullptr;
    m_CurrentContext = nullptr;
    KORVA_DELETE(m_DynamicVBO, kMemGfxDevice);
    // The real state objects belong to the real device.
    m_BlendStateMap.clear();
    m_DepthStateMap.clear();
    m_StencilStateMap.clear();
    m_RasterStateMap.clear();
    // The members have a base type, so the records are deleted through the type they were created
    // with.
    ClientDeviceRenderSurface* color = static_cast<ClientDeviceRenderSurface*>(m_BackBufferColor);
    ClientDeviceRenderSurface* depth = static_cast<ClientDeviceRenderSurface*>(m_BackBufferDepth);
    KORVA_DELETE(color, kMemGfxDevice);
    KORVA_DELETE(depth, kMemGfxDevice);
    m_BackBufferColor = nullptr;
    m_BackBufferDepth = nullptr;
}

// Copies the device's fixed properties, so that the client can answer for them without involving
// the render thread. The back buffer handles go into the existing records, so pointers to those
// records that are already in use stay good. A null device leaves plain OpenGL answers instead.
void GfxDeviceClient::SetRealGfxDevice(GfxThreadableDevice* device)
{
    m_RealDevice = device;
    if (device == nullptr)
    {
        m_Renderer = kGfxRendererOpenGL;
        m_UsesOpenGLTextureCoords = true;
        m_UsesHalfTexelOffset = false;
        m_MaxBufferedFrames = 1;
        return;
    }
    m_Renderer = device->GetRenderer();
    m_UsesOpenGLTextureCoords = device->UsesOpenGLTextureCoords();
    m_UsesHalfTexelOffset = device->UsesHalfTexelOffset();
    m_MaxBufferedFrames = device->GetMaxBufferedFrames();
    m_FramebufferDepthFormat = device->GetFramebufferDepthFormat();
    static_cast<ClientDeviceRenderSurface*>(m_BackBufferColor)->internalHandle = RenderSurfaceHandle(device->GetBackBufferColorSurface());
    static_cast<ClientDeviceRenderSurface*>(m_BackBufferDepth)->internalHandle = RenderSurfaceHandle(device->GetBackBufferDepthSurface());
}

// Makes written commands visible to the worker. A list being recorded is not in threaded mode and
// has nothing to publish, so callers can submit without asking where they write.
void GfxDeviceClient::SubmitCommands()
{
    if (m_CommandQueue != nullptr && m_CommandQueue->GetMode() == ThreadedStreamBuffer::kModeThreaded)
        m_CommandQueue->WriteSubmitData();
}

// Publishes the main stream even while m_CommandQueue points to a list.
void GfxDeviceClient::SubmitMainCommands()
{
    ThreadedStreamBuffer& stream = GetMainStream();
    if (stream.GetMode() == ThreadedStreamBuffer::kModeThreaded)
        stream.WriteSubmitData();
}

// Takes a signal the worker posts. It must be paired with a command that makes the worker post
// one, as quit, the ownership commands and FinishRendering do here; without a worker object it
// returns at once.
void GfxDeviceClient::WaitForSignal()
{
    if (m_DeviceWorker != nullptr)
        m_DeviceWorker->WaitForSignal();
}

// The order matters: waiting before the submit would wait for a command the worker has not been
// shown.
void GfxDeviceClient::SubmitAndWait()
{
    SubmitCommands();
    WaitForSignal();
}

// The sixteen floats are copied into the stream, so the caller may change its matrix straight
// away.
void GfxDeviceClient::WriteMatrix(const float* matrix)
{
    GfxCmdMatrix record;
    memcpy(record.m, matrix, sizeof(record.m));
    Write(record);
}

// Reserves the block even when it is empty, which keeps the layout the same for any size.
// Alignment 1 packs the bytes directly behind the record, as texture names need.
void GfxDeviceClient::WriteBytes(const void* data, size_t size, size_t alignment)
{
    void* destination = m_CommandQueue->GetWriteDataPointer((ThreadedStreamBuffer::size_type)size, (ThreadedStreamBuffer::size_type)alignment);
    if (destination != nullptr && size != 0)
        memcpy(destination, data, size);
}

// Sends a block either in one piece or in chunks. With a ring of 65536 bytes, 32768 still go in
// one piece and 32769 are streamed. A display list takes the block in one piece whatever its size,
// because its stream grows.
void GfxDeviceClient::WriteBufferData(const void* data, size_t size)
{
    // The worker takes the same branch from the ring's size and whether it replays a list.
    if (m_RecordDepth == 0 && m_CommandQueue->GetBufferSize() / 2 < size)
    {
        m_CommandQueue->WriteStreamingData(data, (ThreadedStreamBuffer::size_type)size, GfxDeviceWorker::kStreamAlignment, GfxDeviceWorker::kStreamChunkSize);
        return;
    }
    // Publishes what was written so far, so the worker can work it off and free room for a block
    // that may need half the ring.
    SubmitCommands();
    // Rounds up to a multiple of 4: 10 bytes reserve 12, and the two spare ones are zeroed below
    // so that no old ring contents remain in them.
    const size_t blockSize = (size + 3) & ~(size_t)3;
    uint8_t* block = static_cast<uint8_t*>(m_CommandQueue->GetWriteDataPointer((ThreadedStreamBuffer::size_type)blockSize, GfxDeviceWorker::kStreamAlignment));
    if (block != nullptr)
    {
        if (size != 0)
            memcpy(block, data, size);
        memset(block + size, 0, blockSize - size);
    }
    // The block is published after it has been filled, as the worker may read it in place from
    // then on.
    SubmitCommands();
}

// Not the same as m_Serialize. If a recording is open while this thread owns the device,
// m_Serialize is true and this is false, so methods that ask here call the real device even then.
bool GfxDeviceClient::SendsToWorker() const
{
    // While the main thread holds the device, the worker runs nothing that needs it.
    return m_Threaded && m_ThreadOwnershipCount == 0;
}

// Resets the mirror and the device together. The fog gets an unknown mode and negative values, so
// the mirror does not claim a fog setting that may no longer hold.
void GfxDeviceClient::InvalidateState()
{
    m_WorldMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, Matrix4x4f::identity);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, Matrix4x4f::identity);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatViewProj, Matrix4x4f::identity);
    // Bit 1 stands for the world matrix, bit 2 for the view and bit 4 for the projection.
    // SetViewMatrix raises 3 because it changes both world and view.
    m_MatrixDirtyFlags = 7;
    m_FogParams.mode = kFogUnknown;
    m_FogParams.color = Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
    if (!m_Serialize)
    {
        m_RealDevice->InvalidateState();
        return;
    }
    WriteCommand(kGfxCmd_InvalidateState);
}

// Shows the pattern of the setters that keep a mirror: the client's copy is updated whichever way
// the call goes, then the call is either made directly or written as an id and its values. The
// values must be written in the order and with the types the worker reads, for nothing in the
// stream describes them.
void GfxDeviceClient::SetMaxBufferedFrames(int frames)
{
    m_MaxBufferedFrames = frames;
    if (!m_Serialize)
    {
        m_RealDevice->SetMaxBufferedFrames(frames);
        return;
    }
    WriteCommand(kGfxCmd_SetMaxBufferedFrames);
    Write<int32_t>(frames);
}

// The caller's color is copied, so it need not outlive the call. Submitting at the end lets the
// worker start on the clear while the client prepares the draws.
void GfxDeviceClient::Clear(unsigned int clearFlags, const float* color, float depth, int stencil)
{
    // Tracking is kept up only while statistics are on. Cleared color surfaces are marked one by
    // one, with empty slots skipped.
    if (m_Stats.IsEnabled())
    {
        if ((clearFlags & kGfxClearColor) != 0)
            for (RenderSurfaceHandle& surface : m_ActiveRenderColorSurfaces)
                if (surface.IsValid())
                    static_cast<ClientDeviceRenderSurface*>(surface.object)->trackingState = ClientDeviceRenderSurface::kTrackCleared;
        // A clear of the stencil alone marks this surface too, as depth and stencil share one
        // record.
        if ((clearFlags & (kGfxClearDepth | kGfxClearStencil)) != 0 && m_ActiveRenderDepthSurface.IsValid())
            static_cast<ClientDeviceRenderSurface*>(m_ActiveRenderDepthSurface.object)->trackingState = ClientDeviceRenderSurface::kTrackCleared;
    }
    if (!m_Serialize)
    {
        m_RealDevice->Clear(clearFlags, color, depth, stencil);
        return;
    }
    GfxCmdClear record { clearFlags, { color[0], color[1], color[2], color[3] }, depth, stencil };
    WriteCommand(kGfxCmd_Clear);
    Write(record);
    SubmitCommands();
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    m_InvertProjectionMatrix = enable;
    if (!m_Serialize)
    {
        m_RealDevice->SetInvertProjectionMatrix(enable);
        return;
    }
    WriteCommand(kGfxCmd_SetInvertProjectionMatrix);
    WriteBool(enable);
}

// Gives equal descriptions one shared record. The record's address is returned to the caller and
// sent to the worker, so the cache must not move its elements when it grows. The caller may get
// the record before the worker has filled in internalState; that is fine for commands written
// later, since they run after the creation.
template<class Description, class Record, class RealState>
Record* GfxDeviceClient::CreateState(StateCache<Description, Record>& cache, const Description& description, GfxCommand command, RealState* (GfxDevice::*create)(const Description&))
{
    ClientAllocationRoot root(this);
    Record fresh;
    static_cast<Description&>(fresh) = description;
    // One insert does both jobs: it adds the fresh record, or finds the one already there and
    // leaves it untouched. The second part of the result tells which.
    const std::pair<typename StateCache<Description, Record>::iterator, bool> inserted = cache.insert(std::make_pair(description, fresh));
    Record* record = &inserted.first->second;
    if (!inserted.second)
        return record;
    // Made once: a state made while a display list is recorded must not be made again at every
    // replay, so its command goes to the main stream.
    if (SendsToWorker())
    {
        MainStreamScope mainStream(*this);
        WriteCommand(command);
        Write(record);
        SubmitCommands();
    }
    else
    {
        // This thread may call the device here, so the state is complete before the method
        // returns.
        record->internalState = (m_RealDevice->*create)(description);
    }
    return record;
}

// The pointer handed out is the client's own record under the device's type. SetBlendState casts
// it back, so a state from another device must not be passed to it. The other three state kinds
// work the same way.
DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    return reinterpret_cast<DeviceBlendState*>(CreateState(m_BlendStateMap, state, kGfxCmd_CreateBlendState, &GfxDevice::CreateBlendState));
}

DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    return reinterpret_cast<DeviceDepthState*>(CreateState(m_DepthStateMap, state, kGfxCmd_CreateDepthState, &GfxDevice::CreateDepthState));
}

DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    return reinterpret_cast<DeviceStencilState*>(CreateState(m_StencilStateMap, state, kGfxCmd_CreateStencilState, &GfxDevice::CreateStencilState));
}

DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    return reinterpret_cast<DeviceRasterState*>(CreateState(m_RasterStateMap, state, kGfxCmd_CreateRasterState, &GfxDevice::CreateRasterState));
}

// Calling directly, the real state is taken out of the record at once. In the stream the record
// itself is sent, because internalState may still be unset while the client writes; by the time
// the worker gets here it has run the creation. Null passes through as null either way.
void GfxDeviceClient::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    const ClientDeviceBlendState* record = reinterpret_cast<const ClientDeviceBlendState*>(state);
    if (!m_Serialize)
    {
        m_RealDevice->SetBlendState(record != nullptr ? record->internalState : nullptr, alphaRef);
        return;
    }
    WriteCommand(kGfxCmd_SetBlendState);
    Write(record);
    Write(alphaRef);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    const ClientDeviceRasterState* record = reinterpret_cast<const ClientDeviceRasterState*>(state);
    if (!m_Serialize)
    {
        m_RealDevice->SetRasterState(record != nullptr ? record->internalState : nullptr);
        return;
    }
    WriteCommand(kGfxCmd_SetRasterState);
    Write(record);
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    const ClientDeviceDepthState* record = reinterpret_cast<const ClientDeviceDepthState*>(state);
    if (!m_Serialize)
    {
        m_RealDevice->SetDepthState(record != nullptr ? record->internalState : nullptr);
        return;
    }
    WriteCommand(kGfxCmd_SetDepthState);
    Write(record);
}

// The reference value is not part of the shared record. It travels with each command, so states
// that differ in nothing else share one record.
void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const ClientDeviceStencilState* record = reinterpret_cast<const ClientDeviceStencilState*>(state);
    if (!m_Serialize)
    {
        m_RealDevice->SetStencilState(record != nullptr ? record->internalState : nullptr, stencilRef);
        return;
    }
    WriteCommand(kGfxCmd_SetStencilState);
    Write(record);
    Write<int32_t>(stencilRef);
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (!m_Serialize)
    {
        m_RealDevice->SetSRGBWrite(enable);
        return;
    }
    WriteCommand(kGfxCmd_SetSRGBWrite);
    WriteBool(enable);
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetUserBackfaceMode(enable);
        return;
    }
    WriteCommand(kGfxCmd_SetUserBackfaceMode);
    WriteBool(enable);
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    if (!m_Serialize)
    {
        m_RealDevice->SetWireframe(wire);
        return;
    }
    WriteCommand(kGfxCmd_SetWireframe);
    WriteBool(wire);
}

// Marks the combined world-view matrix as out of date instead of computing it. GetMatrix does the
// multiplication when somebody asks.
void GfxDeviceClient::SetWorldMatrix(const float matrix[16])
{
    m_MatrixDirtyFlags |= 1;
    memcpy(m_WorldMatrix.GetPtr(), matrix, sizeof(float) * 16);
    if (!m_Serialize)
    {
        m_RealDevice->SetWorldMatrix(matrix);
        return;
    }
    WriteCommand(kGfxCmd_SetWorldMatrix);
    WriteMatrix(matrix);
}

// Also resets the mirrored world matrix to identity, so a world matrix must be set after the view
// and not before it.
void GfxDeviceClient::SetViewMatrix(const float matrix[16])
{
    m_MatrixDirtyFlags |= 3;
    const Matrix4x4f view(matrix);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, view);
    Matrix4x4f viewProjection;
    // The product uses the device projection stored at this moment. SetProjectionMatrix does not
    // refresh it, so the projection has to be set before the view.
    MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrixParam(kShaderMatProj), &view, &viewProjection);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatViewProj, viewProjection);
    m_WorldMatrix.SetIdentity();
    if (!m_Serialize)
    {
        m_RealDevice->SetViewMatrix(matrix);
        return;
    }
    WriteCommand(kGfxCmd_SetViewMatrix);
    WriteMatrix(matrix);
}

// Keeps two forms: the matrix as given, which is also what the real device receives, and a copy
// converted to the device's conventions for the shader parameters. The conversion reads
// m_InvertProjectionMatrix, so that flag must be set beforehand.
void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_MatrixDirtyFlags |= 4;
    m_ProjectionMatrix = matrix;
    Matrix4x4f deviceMatrix = matrix;
    CalculateDeviceProjectionMatrix(deviceMatrix, m_UsesOpenGLTextureCoords, m_InvertProjectionMatrix);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, deviceMatrix);
    if (!m_Serialize)
    {
        m_RealDevice->SetProjectionMatrix(matrix);
        return;
    }
    WriteCommand(kGfxCmd_SetProjectionMatrix);
    WriteMatrix(matrix.GetPtr());
}

void GfxDeviceClient::GetMatrix(float outMatrix[16]) const
{
    // Only world and view changes matter here. After a new projection alone the flags are 4, 4 & 3
    // is 0, and the stored product is returned as it is. Bit 4 is left standing when the lower two
    // are cleared.
    if ((m_MatrixDirtyFlags & 3) != 0)
    {
        MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrixParam(kShaderMatView), &m_WorldMatrix, &m_WorldViewMatrix);
        m_MatrixDirtyFlags &= ~3;
    }
    memcpy(outMatrix, m_WorldViewMatrix.GetPtr(), sizeof(float) * 16);
}

const float* GfxDeviceClient::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView).GetPtr();
}

// Returns the converted matrix, not the one passed to SetProjectionMatrix.
const float* GfxDeviceClient::GetDeviceProjectionMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatProj).GetPtr();
}

void GfxDeviceClient::SetInverseScale(float invScale)
{
    GfxDevice::SetInverseScale(invScale);
    if (!m_Serialize)
    {
        m_RealDevice->SetInverseScale(invScale);
        return;
    }
    WriteCommand(kGfxCmd_SetInverseScale);
    Write(invScale);
}

void GfxDeviceClient::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetNormalizationBackface(mode, backface);
        return;
    }
    WriteCommand(kGfxCmd_SetNormalizationBackface);
    // Flags travel as single bytes, and the empty braces zero the padding behind them, so the
    // record has the same bytes for the same arguments.
    Write(GfxCmdSetNormalizationBackface { (int32_t)mode, (uint8_t)(backface ? 1 : 0), {} });
}

void GfxDeviceClient::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetFFLighting(on, separateSpecular, colorMaterial);
        return;
    }
    WriteCommand(kGfxCmd_SetFFLighting);
    Write(GfxCmdSetFFLighting { (uint8_t)(on ? 1 : 0), (uint8_t)(separateSpecular ? 1 : 0), {}, (int32_t)colorMaterial });
}

void GfxDeviceClient::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], const float shininess)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetMaterial(ambient, diffuse, specular, emissive, shininess);
        return;
    }
    // The five inputs are gathered into one record by value, so the caller's arrays may change as
    // soon as the call returns.
    GfxCmdSetMaterial record;
    memcpy(record.ambient, ambient, sizeof(record.ambient));
    memcpy(record.diffuse, diffuse, sizeof(record.diffuse));
    memcpy(record.specular, specular, sizeof(record.specular));
    memcpy(record.emissive, emissive, sizeof(record.emissive));
    record.shininess = shininess;
    WriteCommand(kGfxCmd_SetMaterial);
    Write(record);
}

void GfxDeviceClient::SetColor(const float color[4])
{
    if (!m_Serialize)
    {
        m_RealDevice->SetColor(color);
        return;
    }
    WriteCommand(kGfxCmd_SetColor);
    Write(GfxCmdFloat4 { { color[0], color[1], color[2], color[3] } });
}

void GfxDeviceClient::SetViewport(int x, int y, int width, int height)
{
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
    if (!m_Serialize)
    {
        m_RealDevice->SetViewport(x, y, width, height);
        return;
    }
    WriteCommand(kGfxCmd_SetViewport);
    Write(GfxCmdInt4 { { x, y, width, height } });
}

// Answers from the client's copy, which already holds the last value set, even if the worker has
// not yet reached that command.
void GfxDeviceClient::GetViewport(int* values) const
{
    memcpy(values, m_Viewport, sizeof(m_Viewport));
}

void GfxDeviceClient::SetScissorRect(int x, int y, int width, int height)
{
    m_ScissorRect[0] = x;
    m_ScissorRect[1] = y;
    m_ScissorRect[2] = width;
    m_ScissorRect[3] = height;
    // Setting a rectangle also turns the scissor on. DisableScissor clears this flag but keeps the
    // rectangle, so GetScissorRect still returns the last one.
    m_ScissorEnabled = 1;
    if (!m_Serialize)
    {
        m_RealDevice->SetScissorRect(x, y, width, height);
        return;
    }
    WriteCommand(kGfxCmd_SetScissorRect);
    Write(GfxCmdInt4 { { x, y, width, height } });
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorEnabled = 0;
    if (!m_Serialize)
    {
        m_RealDevice->DisableScissor();
        return;
    }
    WriteCommand(kGfxCmd_DisableScissor);
}

void GfxDeviceClient::GetScissorRect(int values[4]) const
{
    memcpy(values, m_ScissorRect, sizeof(m_ScissorRect));
}

void GfxDeviceClient::SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetTexture(shaderType, unit, samplerUnit, texture, dim, bias);
        return;
    }
    WriteCommand(kGfxCmd_SetTexture);
    Write(GfxCmdSetTexture { (int32_t)shaderType, unit, samplerUnit, texture, (int32_t)dim, bias });
}

void GfxDeviceClient::SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel, bool hasMipMap, TextureColorSpace colorSpace)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetTextureParams(texture, texDim, filter, wrap, anisoLevel, hasMipMap, colorSpace);
        return;
    }
    WriteCommand(kGfxCmd_SetTextureParams);
    Write(GfxCmdSetTextureParams { texture, (int32_t)texDim, (int32_t)filter, (int32_t)wrap, anisoLevel, (uint8_t)(hasMipMap ? 1 : 0), {}, (int32_t)colorSpace });
    SubmitCommands();
}

// The record holds sixteen floats in every case, so a null matrix is written as identity to keep
// the layout fixed. The direct path passes the null on unchanged.
void GfxDeviceClient::SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity, const float* matrix)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetTextureTransform(unit, dim, texGen, identity, matrix);
        return;
    }
    GfxCmdSetTextureTransform record {};
    record.unit = unit;
    record.dimension = (int32_t)dim;
    record.texGen = (int32_t)texGen;
    record.identity = identity ? 1 : 0;
    if (matrix != nullptr)
        memcpy(record.matrix, matrix, sizeof(record.matrix));
    else
        memcpy(record.matrix, Matrix4x4f::identity.GetPtr(), sizeof(record.matrix));
    WriteCommand(kGfxCmd_SetTextureTransform);
    Write(record);
}

// A null name becomes an empty one before the paths part. The length counts the terminator, so
// "abcde" is sent as 6 and an empty name as 1, and the characters follow the header without
// alignment.
void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (name == nullptr)
        name = "";
    if (!m_Serialize)
    {
        m_RealDevice->SetTextureName(texture, name);
        return;
    }
    const size_t length = strlen(name) + 1;
    WriteCommand(kGfxCmd_SetTextureName);
    Write(GfxCmdSetTextureName { texture, (int32_t)length });
    WriteBytes(name, length, 1);
}

void GfxDeviceClient::SetConstantBufferInfo(int id, int size)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetConstantBufferInfo(id, size);
        return;
    }
    WriteCommand(kGfxCmd_SetConstantBufferInfo);
    Write<int32_t>(id);
    Write<int32_t>(size);
}

void GfxDeviceClient::DisableLights(int startLight)
{
    // Turns off the mirrored lights from startLight on: 5 clears lights 5, 6 and 7, a negative
    // start clears all eight, and 8 or more clears none. The device gets the number as it was
    // passed.
    for (int light = std::max(startLight, 0); light < kMaxMirroredLights; ++light)
        m_BuiltinParamValues.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecLight0Diffuse + light), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    if (!m_Serialize)
    {
        m_RealDevice->DisableLights(startLight);
        return;
    }
    WriteCommand(kGfxCmd_DisableLights);
    Write<int32_t>(startLight);
}

void GfxDeviceClient::SetLight(int light, const GfxVertexLight& data)
{
    // A light out of range is dropped before the mirror is touched, so the mirror and the device
    // ignore the same lights.
    if (light < 0 || light >= kMaxMirroredLights)
        return;
    // The shader parameters are kept on the client as well, so code that reads them here sees the
    // new light at once.
    SetupVertexLightParams(light, data);
    if (!m_Serialize)
    {
        m_RealDevice->SetLight(light, data);
        return;
    }
    WriteCommand(kGfxCmd_SetLight);
    Write<int32_t>(light);
    Write(data);
}

void GfxDeviceClient::SetAmbient(const float ambient[4])
{
    m_BuiltinParamValues.SetVectorParam(kShaderVecLightModelAmbient, Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]));
    if (!m_Serialize)
    {
        m_RealDevice->SetAmbient(ambient);
        return;
    }
    WriteCommand(kGfxCmd_SetAmbient);
    Write(GfxCmdFloat4 { { ambient[0], ambient[1], ambient[2], ambient[3] } });
}

void GfxDeviceClient::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
    if (!m_Serialize)
    {
        m_RealDevice->EnableFog(fog);
        return;
    }
    WriteCommand(kGfxCmd_EnableFog);
    // The record is filled in place, and not through Write, because its position is needed below.
    // That position is kept as an offset from the start of the buffer, which stays right if a
    // growing list moves its memory.
    void* record = m_CommandQueue->GetWriteDataPointer(sizeof(GfxFogParams), alignof(GfxFogParams));
    if (record == nullptr)
        return;
    memcpy(record, &fog, sizeof(fog));
    // A list that sets the fog leaves it set on the client after every call.
    if (m_RecordDepth > 0)
        m_CurrentContext->fogParamsOffset = (int)(static_cast<const uint8_t*>(record) - static_cast<const uint8_t*>(m_CommandQueue->GetBuffer()));
}

void GfxDeviceClient::DisableFog()
{
    m_FogParams.mode = kFogDisabled;
    if (!m_Serialize)
    {
        m_RealDevice->DisableFog();
        return;
    }
    WriteCommand(kGfxCmd_DisableFog);
    // Takes the place of an offset noted earlier, so the last fog command in a list decides which
    // fog the client has after a call.
    if (m_RecordDepth > 0)
        m_CurrentContext->fogParamsOffset = DisplayListContext::kFogDisabled;
}

// Changes the mirror and nothing else: unlike DisableFog, it writes no command and does not call
// the device. UpdateFogEnabled is its counterpart.
void GfxDeviceClient::UpdateFogDisabled()
{
    m_FogParams.mode = kFogDisabled;
}

void GfxDeviceClient::UpdateFogEnabled(const GfxFogParams& fog)
{
    m_FogParams = fog;
}

// Returns the client's wrapper, which other methods cast back to ThreadedVBO. OnCreateVBO and the
// OnDeleteVBO in DeleteVBO form a pair, so a buffer must be released through DeleteVBO.
VBO* GfxDeviceClient::CreateVBO()
{
    ThreadedVBO* vbo = KORVA_NEW(ThreadedVBO, kMemGfxDevice)(*this);
    OnCreateVBO(vbo);
    return vbo;
}

void GfxDeviceClient::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    OnDeleteVBO(vbo);
    KORVA_DELETE(vbo, kMemGfxDevice);
}

DynamicVBO& GfxDeviceClient::GetDynamicVBO()
{
    if (m_DynamicVBO != nullptr)
        return *m_DynamicVBO;
    return m_RealDevice->GetDynamicVBO();
}

// The base class is called whether or not a command was written, and EndSkinning does the same, so
// its begin and end stay balanced.
void GfxDeviceClient::BeginSkinning(int maxSkinCount)
{
    if (SendsToWorker())
    {
        WriteCommand(kGfxCmd_BeginSkinning);
        Write<int32_t>(maxSkinCount);
    }
    GfxDevice::BeginSkinning(maxSkinCount);
}

bool GfxDeviceClient::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    // A record that names its output is skinned here, into the memory it names.
    if (!SendsToWorker() || skin.outVertices != nullptr)
        return GfxDevice::SkinMesh(skin, vbo);
    WriteCommand(kGfxCmd_SkinMesh);
    Write(skin);
    // The worker is given the client's record for the buffer, or null if there is none.
    Write(RecordOf(vbo));
    SubmitCommands();
    // True means here that the work was queued, not that the skinned vertices exist already.
    return true;
}

void GfxDeviceClient::EndSkinning()
{
    if (SendsToWorker())
        WriteCommand(kGfxCmd_EndSkinning);
    GfxDevice::EndSkinning();
}

void GfxDeviceClient::BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology)
{
    if (!SendsToWorker())
    {
        m_RealDevice->BeginStaticBatching(channels, topology);
        return;
    }
    GfxCmdBeginStaticBatching record;
    memcpy(&record.channels, &channels, sizeof(record.channels));
    record.topology = (int32_t)topology;
    WriteCommand(kGfxCmd_BeginStaticBatching);
    Write(record);
}

// firstIndexByte is an offset in bytes and indexCount a number of 16-bit indices. Six indices from
// byte 12 on therefore send 12 bytes, taken from offset 12, so the block starts with the first
// index used.
void GfxDeviceClient::StaticBatchMesh(unsigned int firstVertex, unsigned int vertexCount, const IndexBufferData& indices, unsigned int firstIndexByte, unsigned int indexCount)
{
    if (!SendsToWorker())
    {
        m_RealDevice->StaticBatchMesh(firstVertex, vertexCount, indices, firstIndexByte, indexCount);
        return;
    }
    GfxCmdStaticBatchMesh record {};
    record.firstVertex = firstVertex;
    record.vertexCount = vertexCount;
    memcpy(&record.indices, &indices, sizeof(indices));
    record.firstIndexByte = firstIndexByte;
    record.indexCount = indexCount;
    WriteCommand(kGfxCmd_StaticBatchMesh);
    Write(record);
    // The indices go with the command: the mesh may change them before the worker runs it.
    if (indices.indices != nullptr)
        WriteBufferData(static_cast<const uint8_t*>(indices.indices) + firstIndexByte, (size_t)indexCount * sizeof(uint16_t));
}

void GfxDeviceClient::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType transformType, int further)
{
    if (!SendsToWorker())
    {
        VBO* real = static_cast<ThreadedVBO&>(vbo).GetRealVBO();
        // Calling directly, a buffer that has no real counterpart has nothing to receive the
        // batch, so the call is left out.
        if (real != nullptr)
            m_RealDevice->EndStaticBatching(*real, matrix, transformType, further);
        return;
    }
    WriteCommand(kGfxCmd_EndStaticBatching);
    Write(GfxCmdEndStaticBatching { RecordOf(&vbo), matrix, (int32_t)transformType, further });
    // The batch is complete with this command, so it is published now and does not wait for a
    // later submit.
    SubmitCommands();
}

void GfxDeviceClient::BeginDynamicBatching(const ChannelAssigns& channels, unsigned int channelMask, size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology)
{
    if (!SendsToWorker())
    {
        m_RealDevice->BeginDynamicBatching(channels, channelMask, maxVertices, maxIndices, topology);
        return;
    }
    GfxCmdBeginDynamicBatching record {};
    memcpy(&record.channels, &channels, sizeof(record.channels));
    record.channelMask = channelMask;
    record.maxVertices = maxVertices;
    record.maxIndices = maxIndices;
    record.topology = (int32_t)topology;
    WriteCommand(kGfxCmd_BeginDynamicBatching);
    Write(record);
}

// Sends the record, then the vertices, then the indices, and the reader must take them in that
// order. The pointers copied into the record show whether each block was written.
void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, unsigned int firstVertex, unsigned int vertexCount, const IndexBufferData& indices, unsigned int firstIndexByte, unsigned int indexCount)
{
    if (!SendsToWorker())
    {
        m_RealDevice->DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, firstIndexByte, indexCount);
        return;
    }
    GfxCmdDynamicBatchMesh record {};
    record.matrix = matrix;
    memcpy(&record.vertices, &vertices, sizeof(vertices));
    record.firstVertex = firstVertex;
    record.vertexCount = vertexCount;
    memcpy(&record.indices, &indices, sizeof(indices));
    record.firstIndexByte = firstIndexByte;
    record.indexCount = indexCount;
    WriteCommand(kGfxCmd_DynamicBatchMesh);
    Write(record);
    // The geometry goes with the command: the mesh may change it before the worker runs it.
    if (vertices.buffer != nullptr)
        WriteBufferData(vertices.buffer, vertices.bufferSize);
    if (indices.indices != nullptr)
        WriteBufferData(static_cast<const uint8_t*>(indices.indices) + firstIndexByte, (size_t)indexCount * sizeof(uint16_t));
    SubmitCommands();
}

void GfxDeviceClient::EndDynamicBatching(TransformType transformType)
{
    if (!SendsToWorker())
    {
        m_RealDevice->EndDynamicBatching(transformType);
        return;
    }
    WriteCommand(kGfxCmd_EndDynamicBatching);
    Write<int32_t>((int32_t)transformType);
    SubmitCommands();
}

void GfxDeviceClient::DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteRenderData* sprite, ColorRGBA32 color)
{
    if (!SendsToWorker())
    {
        m_RealDevice->DynamicBatchSprite(matrix, sprite, color);
        return;
    }
    GfxCmdDynamicBatchSprite record {};
    // The record holds the matrix itself and not a pointer, so a null becomes identity.
    record.matrix = matrix != nullptr ? *matrix : Matrix4x4f::identity;
    record.sprite = sprite;
    memcpy(&record.color, &color, sizeof(record.color));
    WriteCommand(kGfxCmd_DynamicBatchSprite);
    Write(record);
    // Counts and geometry follow only for a sprite that is not null, and the pointer in the record
    // shows which it is. The counts come first because the sizes of the two blocks depend on them.
    if (sprite != nullptr)
    {
        const uint32_t vertexCount = (uint32_t)sprite->vertices.size();
        const uint32_t indexCount = (uint32_t)sprite->indices.size();
        Write(GfxCmdSpriteCounts { vertexCount, indexCount });
        WriteBufferData(sprite->vertices.data(), (size_t)vertexCount * sizeof(SpriteVertex));
        // Both arrays travel by value, so the sprite's vertices and indices may change after the
        // call.
        WriteBufferData(sprite->indices.data(), (size_t)indexCount * sizeof(uint16_t));
    }
    SubmitCommands();
}

void GfxDeviceClient::AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls)
{
    if (!SendsToWorker())
    {
        m_RealDevice->AddBatchingStats(batchedTris, batchedVerts, batchedCalls);
        return;
    }
    WriteCommand(kGfxCmd_AddBatchingStats);
    Write(GfxCmdAddBatchingStats { batchedTris, batchedVerts, batchedCalls });
}

// The skinning records of the real device pass through as they are: no device of this player
// makes one, so the client has no record of its own to wrap them in.
GPUSkinningInfo* GfxDeviceClient::CreateGPUSkinningInfo()
{
    ClientAllocationRoot root(this);
    return m_RealDevice != nullptr ? m_RealDevice->CreateGPUSkinningInfo() : nullptr;
}

// The deletion takes its place in the stream behind the commands that use the record, so those
// have run before the record goes.
void GfxDeviceClient::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    if (!SendsToWorker())
    {
        m_RealDevice->DeleteGPUSkinningInfo(info);
        return;
    }
    WriteCommand(kGfxCmd_DeleteGPUSkinningInfo);
    Write(info);
    SubmitCommands();
}

void GfxDeviceClient::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    if (!SendsToWorker())
    {
        m_RealDevice->SkinOnGPU(info, lastThisFrame);
        return;
    }
    WriteCommand(kGfxCmd_SkinOnGPU);
    Write(info);
    // The command's layout has a place for a vertex buffer record. It is filled with null and
    // cannot be left out, or the flag would be read from the wrong offset.
    Write<ClientDeviceVBO*>(nullptr);
    Write<uint8_t>(lastThisFrame ? 1 : 0);
    SubmitCommands();
}

void GfxDeviceClient::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData, const BoneInfluence* skinData, bool dirty)
{
    if (!SendsToWorker())
    {
        m_RealDevice->UpdateSkinSourceData(info, vertData, skinData, dirty);
        return;
    }
    // The command carries addresses and no data. In a list it would read them again at each
    // replay, when the caller's memory may be gone, so it goes to the main stream, as does the
    // fence.
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_UpdateSkinSourceData);
    Write(info);
    Write(vertData);
    Write(skinData);
    Write<uint8_t>(dirty ? 1 : 0);
    SubmitCommands();
    // The worker reads the caller's memory: the call returns once it has.
    WaitOnCPUFence(InsertCPUFence());
}

// The matrices are copied into the stream, so no fence is needed, unlike in UpdateSkinSourceData.
void GfxDeviceClient::UpdateSkinBonePoses(GPUSkinningInfo* info, const int boneCount, const Matrix4x4f* poses)
{
    if (!SendsToWorker())
    {
        m_RealDevice->UpdateSkinBonePoses(info, boneCount, poses);
        return;
    }
    // A null array or a negative count becomes 0, so the count written always agrees with the
    // block behind it, and the copy does not read through a null pointer.
    const int count = poses != nullptr ? std::max(boneCount, 0) : 0;
    WriteCommand(kGfxCmd_UpdateSkinBonePoses);
    Write(info);
    Write<int32_t>(count);
    WriteBytes(poses, sizeof(Matrix4x4f) * (size_t)count, 4);
    SubmitCommands();
}

GfxDevice::PresentMode GfxDeviceClient::GetPresentMode()
{
    if (!m_Threaded)
        return m_RealDevice->GetPresentMode();
    // The frame is presented after the draws while the render thread works on it.
    return kPresentAfterDraw;
}

// Waits for the previous present before it writes the new frame, which keeps the client from
// running further and further ahead of the render thread. Frame commands go to the main stream,
// since a replayed list must not begin a frame again.
void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (!SendsToWorker())
    {
        m_RealDevice->BeginFrame();
        return;
    }
    WaitForPendingPresent();
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_BeginFrame);
}

// Takes the one event that PresentFrame asked for and clears the flag, so the next present asks
// for a new one. Without a pending present it returns at once; waiting then would have no event to
// end it.
void GfxDeviceClient::WaitForPendingPresent()
{
    if (!m_PresentPending)
        return;
    PROFILER_AUTO(gWaitForPresent, nullptr);
    if (m_DeviceWorker != nullptr)
        m_DeviceWorker->WaitForEvent(GfxDeviceWorker::kEventPresent);
    m_PresentPending = false;
}

// Does nothing unless a frame is open, so a second call or one without BeginFrame is harmless to
// the stream.
void GfxDeviceClient::EndFrame()
{
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (!SendsToWorker())
    {
        m_RealDevice->EndFrame();
        return;
    }
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_EndFrame);
}

// Two presents without a BeginFrame between them write true and then false, so a single event is
// asked for, and the one wait in WaitForPendingPresent takes it. The frame number goes up for
// both.
void GfxDeviceClient::PresentFrame()
{
    ResetBackBufferTracking();
    if (!SendsToWorker())
    {
        m_RealDevice->PresentFrame();
        return;
    }
    MainStreamScope mainStream(*this);
    // At most one present event is outstanding: only a present with none pending asks for it.
    const bool wasPending = m_PresentPending;
    m_PresentPending = true;
    ++m_PresentFrameID;
    WriteCommand(kGfxCmd_PresentFrame);
    WriteBool(!wasPending);
    Write<uint32_t>(m_PresentFrameID);
    SubmitCommands();
}

// Without a real device there is nothing to lose, so the state counts as valid.
bool GfxDeviceClient::IsValidState()
{
    return m_RealDevice == nullptr || m_RealDevice->IsValidState();
}

// Recovers a device that has lost its state. The order is to release the render textures, close an
// open frame, take the device over from the render thread, restore it and give it back. The frame
// is opened again only if that worked; after a failure the client stays outside a frame.
bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    CommonReloadResources(kReleaseRenderTextures);
    // Must be read before EndFrame, which clears the flag.
    const bool wasInsideFrame = m_InsideFrame;
    if (wasInsideFrame)
        EndFrame();
    AcquireThreadOwnership();
    const bool restored = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    if (restored && wasInsideFrame)
        BeginFrame();
    return restored;
}

void GfxDeviceClient::ResetDynamicResources()
{
    ::GetRealGfxDevice().ResetDynamicResources();
}

// Answers yes without asking anyone, as the wait for the render thread is in BeginFrame.
bool GfxDeviceClient::IsReadyToBeginFrame()
{
    return true;
}

// Returns when the worker has signalled, so the commands written to the main stream before it have
// been run by then.
void GfxDeviceClient::FinishRendering()
{
    if (!SendsToWorker())
    {
        m_RealDevice->FinishRendering();
        return;
    }
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_FinishRendering);
    SubmitAndWait();
}

// Each fence command is matched by one Insert on the client, which keeps the numbers of both sides
// in step. In a display list it would run once per replay and break that, so it goes to the main
// stream. It is submitted before the number is returned, or a wait on it might not end. Without
// threading the result is 0, and WaitOnCPUFence ignores it.
unsigned int GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_InsertCPUFence);
    SubmitCommands();
    return m_CPUFences.Insert();
}

unsigned int GfxDeviceClient::GetNextCPUFence()
{
    return m_Threaded ? m_CPUFences.GetNext() : 0;
}

void GfxDeviceClient::WaitOnCPUFence(unsigned int fence)
{
    if (!m_Threaded)
        return;
    m_CPUFences.Wait(m_DeviceWorker, fence);
}

// Brings the real device to this thread. Calls nest: only the first one hands the device over, the
// others just count. The worker must have given the device up before this thread takes it, hence
// the wait between the two steps. Afterwards calls go directly to the device.
void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded || m_RealDevice == nullptr)
        return;
    // After two acquires and one release the count is 1 and this thread still has the device.
    if (++m_ThreadOwnershipCount != 1)
        return;
    // The worker runs everything written before and then gives the device up.
    {
        MainStreamScope mainStream(*this);
        WriteCommand(kGfxCmd_AcquireThreadOwnership);
        SubmitAndWait();
    }
    m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    // An open recording keeps writing into its own stream.
    m_Serialize = m_RecordDepth > 0;
}

// The reverse of the hand-over: this thread lets go first, and only then is the worker told to
// take the device. Waiting for its signal means the render thread has the device again when the
// call returns. Inner releases only lower the count.
void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded || m_RealDevice == nullptr)
        return;
    // A release without an acquire is reported and changes nothing, so the count cannot become
    // negative and upset later pairs.
    if (m_ThreadOwnershipCount <= 0)
    {
        ErrorString("ReleaseThreadOwnership without AcquireThreadOwnership: the render thread keeps the device");
        return;
    }
    if (--m_ThreadOwnershipCount > 0)
        return;
    m_RealDevice->ReleaseThreadOwnership();
    // Set before the command is written, so calls from here on go into the stream again.
    m_Serialize = true;
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_ReleaseThreadOwnership);
    SubmitAndWait();
}

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateVertex(x, y, z);
        return;
    }
    WriteCommand(kGfxCmd_ImmediateVertex);
    Write(GfxCmdFloat3 { { x, y, z } });
    // Immediate geometry streams to the worker while it is being made.
    SubmitCommands();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateNormal(x, y, z);
        return;
    }
    WriteCommand(kGfxCmd_ImmediateNormal);
    Write(GfxCmdFloat3 { { x, y, z } });
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateColor(r, g, b, a);
        return;
    }
    WriteCommand(kGfxCmd_ImmediateColor);
    Write(GfxCmdFloat4 { { r, g, b, a } });
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateTexCoordAll(x, y, z);
        return;
    }
    WriteCommand(kGfxCmd_ImmediateTexCoordAll);
    Write(GfxCmdFloat3 { { x, y, z } });
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateTexCoord(unit, x, y, z);
        return;
    }
    WriteCommand(kGfxCmd_ImmediateTexCoord);
    Write<int32_t>(unit);
    Write(GfxCmdFloat3 { { x, y, z } });
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type)
{
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateBegin(type);
        return;
    }
    WriteCommand(kGfxCmd_ImmediateBegin);
    Write<int32_t>((int32_t)type);
    SubmitCommands();
}

// BeforeDrawCall runs on both paths and ahead of the end command, because it is the end that draws
// the collected vertices.
void GfxDeviceClient::ImmediateEnd()
{
    BeforeDrawCall(true);
    if (!m_Serialize)
    {
        m_RealDevice->ImmediateEnd();
        return;
    }
    WriteCommand(kGfxCmd_ImmediateEnd);
    SubmitCommands();
}


bool GfxDeviceClient::IsPositionRequiredForTexGen(int texStageIndex) const
{
    return m_RealDevice->IsPositionRequiredForTexGen(texStageIndex);
}

bool GfxDeviceClient::IsNormalRequiredForTexGen(int texStageIndex) const
{
    return m_RealDevice->IsNormalRequiredForTexGen(texStageIndex);
}

bool GfxDeviceClient::IsPositionRequiredForTexGen() const
{
    return m_RealDevice->IsPositionRequiredForTexGen();
}

bool GfxDeviceClient::IsNormalRequiredForTexGen() const
{
    return m_RealDevice->IsNormalRequiredForTexGen();
}

// Waits for the worker, so the switch has been carried out on the render thread when the call
// returns. Going through the main stream also keeps it out of any open list.
void GfxDeviceClient::SetActiveContext(void* context)
{
    if (!SendsToWorker())
    {
        m_RealDevice->SetActiveContext(context);
        return;
    }
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_SetActiveContext);
    Write(context);
    SubmitAndWait();
}

void GfxDeviceClient::ResetFrameStats()
{
    // The client and the real device keep counts of their own, so both are reset. Saving and
    // restoring the draw counts works the same way.
    GfxDevice::ResetFrameStats();
    if (!m_Serialize)
    {
        m_RealDevice->ResetFrameStats();
        return;
    }
    WriteCommand(kGfxCmd_ResetFrameStats);
}

void GfxDeviceClient::BeginFrameStats()
{
    ResetBackBufferTracking();
    m_Stats.BeginFrameStats();
    if (!m_Serialize)
    {
        m_RealDevice->BeginFrameStats();
        return;
    }
    // The time the main thread waits for room in the ring is the render thread's, not its own.
    m_WriterWaitAtFrameStart = GetMainStream().GetWaitStatistics().writerWaitSeconds;
    WriteCommand(kGfxCmd_BeginFrameStats);
}

void GfxDeviceClient::EndFrameStats()
{
    // The client's time is closed first and then corrected below by the time spent waiting for
    // room.
    m_Stats.EndClientFrameStats();
    if (!m_Serialize)
    {
        m_RealDevice->EndFrameStats();
        return;
    }
    // The statistic is a running total, so the frame's share is a difference: 2.0 seconds at the
    // start and 2.25 now mean that 0.25 are taken off the frame.
    const double waited = GetMainStream().GetWaitStatistics().writerWaitSeconds - m_WriterWaitAtFrameStart;
    m_Stats.SubtractClientFrameTime((float)waited);
    WriteCommand(kGfxCmd_EndFrameStats);
}

void GfxDeviceClient::SaveDrawStats()
{
    GfxDevice::SaveDrawStats();
    if (!m_Serialize)
    {
        m_RealDevice->SaveDrawStats();
        return;
    }
    WriteCommand(kGfxCmd_SaveDrawStats);
}

void GfxDeviceClient::RestoreDrawStats()
{
    GfxDevice::RestoreDrawStats();
    if (!m_Serialize)
    {
        m_RealDevice->RestoreDrawStats();
        return;
    }
    WriteCommand(kGfxCmd_RestoreDrawStats);
}

// Does not wait. It takes the statistics the worker published last and then asks for new ones, so
// a threaded client sees numbers from an earlier request. Without threading they are copied
// directly and are up to date.
void GfxDeviceClient::SynchronizeStats()
{
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_Stats.CopyAllDrawStats(m_RealDevice->GetFrameStats());
        return;
    }
    if (m_DeviceWorker != nullptr)
        m_DeviceWorker->GetLastFrameStats(m_Stats);
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_SynchronizeStats);
}

void GfxDeviceClient::BeginProfileEvent(const char* name)
{
    if (!m_Serialize)
    {
        m_RealDevice->BeginProfileEvent(name);
        return;
    }
    WriteCommand(kGfxCmd_BeginProfileEvent);
    // The pointer is written and not the characters. The name must stay in memory until the worker
    // has run the command, and for a recorded list until its last replay; a string literal does.
    Write(name);
}

void GfxDeviceClient::EndProfileEvent()
{
    if (!m_Serialize)
    {
        m_RealDevice->EndProfileEvent();
        return;
    }
    WriteCommand(kGfxCmd_EndProfileEvent);
}

void GfxDeviceClient::ProfileControl(GfxProfileControl control, unsigned int value)
{
    if (!m_Serialize)
    {
        m_RealDevice->ProfileControl(control, value);
        return;
    }
    WriteCommand(kGfxCmd_ProfileControl);
    Write<int32_t>((int32_t)control);
    Write<int32_t>((int32_t)value);
}

// Before a real device is set, the base class supplies the answer. The HDR format is handled
// alike.
RenderTextureFormat GfxDeviceClient::GetDefaultRTFormat() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultRTFormat() : GfxDevice::GetDefaultRTFormat();
}

RenderTextureFormat GfxDeviceClient::GetDefaultHDRRTFormat() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultHDRRTFormat() : GfxDevice::GetDefaultHDRRTFormat();
}

// The device is taken over for the query, so this thread can call it while the worker keeps away.
// That costs a round trip to the render thread, unless the caller already owns the device, in
// which case only the count changes. The three native texture queries below do the same.
void* GfxDeviceClient::GetNativeGfxDevice()
{
    AcquireThreadOwnership();
    void* native = m_RealDevice->GetNativeGfxDevice();
    ReleaseThreadOwnership();
    return native;
}

void* GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    AcquireThreadOwnership();
    void* native = m_RealDevice->GetNativeTexturePointer(texture);
    ReleaseThreadOwnership();
    return native;
}

intptr_t GfxDeviceClient::GetNativeTextureID(TextureID texture)
{
    AcquireThreadOwnership();
    const intptr_t native = m_RealDevice->GetNativeTextureID(texture);
    ReleaseThreadOwnership();
    return native;
}

bool GfxDeviceClient::IsNativeTexture(intptr_t nativeTexture)
{
    AcquireThreadOwnership();
    const bool known = m_RealDevice->IsNativeTexture(nativeTexture);
    ReleaseThreadOwnership();
    return known;
}

void GfxDeviceClient::InsertCustomMarker(int eventID)
{
    if (!m_Serialize)
    {
        m_RealDevice->InsertCustomMarker(eventID);
        return;
    }
    WriteCommand(kGfxCmd_InsertCustomMarker);
    Write<int32_t>(eventID);
}

void GfxDeviceClient::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    if (!m_Serialize)
    {
        m_RealDevice->DrawNullGeometry(topology, vertexCount, instanceCount);
        return;
    }
    WriteCommand(kGfxCmd_DrawNullGeometry);
    Write<int32_t>((int32_t)topology);
    Write<int32_t>(vertexCount);
    Write<int32_t>(instanceCount);
}

void GfxDeviceClient::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle, unsigned int bufferOffset)
{
    if (!m_Serialize)
    {
        m_RealDevice->DrawNullGeometryIndirect(topology, bufferHandle, bufferOffset);
        return;
    }
    WriteCommand(kGfxCmd_DrawNullGeometryIndirect);
    Write<int32_t>((int32_t)topology);
    Write<int32_t>((int32_t)bufferHandle);
    Write<uint32_t>(bufferOffset);
}

// Collects a reply through slots in the command stream. The command that asks for it must have
// been written just before, since the worker looks for the chunk size and the slots directly
// behind it. The result may arrive in several pieces, and a piece shorter than maxChunk is the
// last.
void GfxDeviceClient::ReadbackData(dynamic_array<uint8_t>& data, int maxChunk)
{
    data.clear();
    if (maxChunk <= 0)
        return;
    Write<uint32_t>((uint32_t)maxChunk);
    for (;;)
    {
        // A slot is a count word and room for maxChunk bytes, rounded up to 4. With a maxChunk of
        // 10 it takes 4 + 12 = 16 bytes, and a reply of 25 bytes arrives as 10, 10 and 5.
        const size_t slotSize = sizeof(int32_t) + (((size_t)maxChunk + 3) & ~(size_t)3);
        uint8_t* slot = static_cast<uint8_t*>(m_CommandQueue->GetWriteDataPointer((ThreadedStreamBuffer::size_type)slotSize, 4));
        if (slot == nullptr)
            return;
        std::atomic_ref<int32_t> count(*reinterpret_cast<int32_t*>(slot));
        // -1 means that no answer has come. It must be in place before the submit: the ring holds
        // old bytes that could pass for a count, and a later store could overwrite the worker's
        // answer.
        count.store(-1, std::memory_order_relaxed);
        SubmitCommands();
        // The worker posts no signal for a reply: the client watches the count word.
        int32_t received;
        // Acquire keeps the copy below from reading the slot's bytes before the count has been
        // seen.
        while ((received = count.load(std::memory_order_acquire)) == -1)
        {
            // If the host runs the worker from its own loop, no other thread will fill the slot,
            // so this thread runs the commands itself. When there is nothing left to run, no
            // answer can come, and the method returns with what it has.
            if (m_DeviceWorker != nullptr && m_DeviceWorker->IsRunByHost())
            {
                if (!m_DeviceWorker->RunCommandIfDataIsAvailable())
                    return;
            }
            else
            {
                // Gives up the time slice between looks, so that the render thread gets to run
                // even if both share a processor.
                Thread::Sleep(0.0);
            }
        }
        if (received > 0 && received <= maxChunk)
        {
            // Each piece goes behind the ones before it, without clearing bytes that are
            // overwritten at once.
            const size_t start = data.size();
            data.resize_uninitialized(start + (size_t)received);
            memcpy(data.data() + start, slot + sizeof(int32_t), (size_t)received);
        }
        // A piece that fills the slot says nothing about the end, so another slot is offered. A
        // reply that is an exact multiple of maxChunk therefore needs an empty piece to finish it.
        if (received < maxChunk)
            return;
    }
}

// Brings the worker's capabilities into this side's shared block. The request and its reply slot
// are written back to back, as ReadbackData requires.
void GfxDeviceClient::QueryGraphicsCaps()
{
    WriteCommand(kGfxCmd_QueryGraphicsCaps);
    ReadbackData(m_ReadbackBuffer, GfxDeviceWorker::kReplyChunkSize);
    const uint8_t* block = nullptr;
    uint32_t size = 0;
    GetSharedGraphicsCapsBlock(block, size);
    // The smaller of the two sizes is copied, so neither the reply nor the block is overrun. An
    // empty reply leaves the block as it was.
    const size_t copied = std::min((size_t)size, m_ReadbackBuffer.size());
    if (copied != 0)
        memcpy(const_cast<uint8_t*>(block), m_ReadbackBuffer.data(), copied);
}

// Lets a host drive the worker from its own loop, one call at a time. It returns false when there
// is no device, when the device is not a threaded client's or when that client has no worker
// object; otherwise the worker's own answer is passed on.
bool GfxDeviceWorkerProcessRunCommand()
{
    if (!IsGfxDevice())
        return false;
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(&GetGfxDevice());
    if (client == nullptr || client->GetGfxDeviceWorker() == nullptr)
        return false;
    return client->GetGfxDeviceWorker()->RunCommandIfDataIsAvailable();
}
