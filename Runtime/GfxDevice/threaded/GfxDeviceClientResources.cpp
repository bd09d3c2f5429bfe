// The client device's render surfaces and targets, texture uploads, pixel readback, GPU programs
// with their per-draw values, texture combiners and material properties: each a record made on
// the main thread at once, whose real object the worker (or a direct call) fills in.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/ShaderLibraryHooks.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedTimerQuery.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Shaders/TextureBinding.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace gfxclient
{
ClientDeviceRenderSurface* SurfaceRecord(RenderSurfaceHandle handle)
{
    return static_cast<ClientDeviceRenderSurface*>(handle.object);
}

RenderSurfaceHandle RealSurfaceOf(RenderSurfaceHandle handle)
{
    const ClientDeviceRenderSurface* record = SurfaceRecord(handle);
    return record != nullptr ? record->internalHandle : RenderSurfaceHandle();
}

ClientDeviceTextureCombiners* CombinersRecord(TextureCombinersHandle handle)
{
    return static_cast<ClientDeviceTextureCombiners*>(handle.object);
}
}

using namespace gfxclient;

RenderSurfaceHandle GfxDeviceClient::CreateSurfaceRecord(TextureID, int width, int height, int, unsigned int, bool colorSurface, DepthBufferFormat depthFormat)
{
    // Freed by the worker with its surface, or by the direct destroy.
    ClientDeviceRenderSurface* record = KORVA_NEW(ClientDeviceRenderSurface, kMemGfxThread)();
    record->width = width;
    record->height = height;
    record->samples = 1;
    record->colorSurface = colorSurface;
    record->depthFormat = colorSurface ? kDepthFormatNone : depthFormat;
    return RenderSurfaceHandle(record);
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth, TextureDimension dim, RenderTextureFormat format, unsigned int createFlags)
{
    const RenderSurfaceHandle handle = CreateSurfaceRecord(textureID, width, height, samples, createFlags, true, kDepthFormatNone);
    ClientDeviceRenderSurface* record = SurfaceRecord(handle);
    if (!SendsToWorker())
    {
        record->internalHandle = m_RealDevice->CreateRenderColorSurface(textureID, width, height, samples, depth, dim, format, createFlags);
        return handle;
    }
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_CreateRenderColorSurface);
    Write(record);
    Write(GfxCmdCreateRenderColorSurface { textureID, width, height, samples, depth, (int32_t)dim, (int32_t)format, createFlags });
    return handle;
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim, DepthBufferFormat depthFormat, unsigned int createFlags)
{
    const RenderSurfaceHandle handle = CreateSurfaceRecord(textureID, width, height, samples, createFlags, false, depthFormat);
    ClientDeviceRenderSurface* record = SurfaceRecord(handle);
    if (!SendsToWorker())
    {
        record->internalHandle = m_RealDevice->CreateRenderDepthSurface(textureID, width, height, samples, dim, depthFormat, createFlags);
        return handle;
    }
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_CreateRenderDepthSurface);
    Write(record);
    Write(GfxCmdCreateRenderDepthSurface { textureID, width, height, samples, (int32_t)dim, (int32_t)depthFormat, createFlags });
    return handle;
}

void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    ClientDeviceRenderSurface* record = SurfaceRecord(surface);
    surface.Reset();
    if (record == nullptr)
        return;
    for (RenderSurfaceHandle& active : m_ActiveRenderColorSurfaces)
        if (active.object == record)
            active.Reset();
    if (m_ActiveRenderDepthSurface.object == record)
        m_ActiveRenderDepthSurface.Reset();
    if (!SendsToWorker())
    {
        m_RealDevice->DestroyRenderSurface(record->internalHandle);
        KORVA_DELETE(record, kMemGfxThread);
        return;
    }
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_DestroyRenderSurface);
    Write(record);
}

void GfxDeviceClient::SetRenderTargetsImpl(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face, const unsigned int* flags)
{
    if (count < 0 || count > GfxCmdSetRenderTargets::kMaxColorTargets || (count > 0 && colorHandles == nullptr))
    {
        ErrorString(Format("SetRenderTargets: %d colour targets, at most %d can be set", count, (int)GfxCmdSetRenderTargets::kMaxColorTargets));
        count = colorHandles == nullptr ? 0 : std::clamp(count, 0, (int)GfxCmdSetRenderTargets::kMaxColorTargets);
    }
    BeforeRenderTargetChange(count, colorHandles, depthHandle);
    for (int i = 0; i < GfxCmdSetRenderTargets::kMaxColorTargets; ++i)
        m_ActiveRenderColorSurfaces[i] = i < count ? colorHandles[i] : RenderSurfaceHandle();
    m_ActiveRenderDepthSurface = depthHandle;
    AfterRenderTargetChange();

    if (!m_Serialize)
    {
        // A record without its real surface stands for the back buffer.
        RenderSurfaceHandle colors[GfxCmdSetRenderTargets::kMaxColorTargets];
        for (int i = 0; i < count; ++i)
        {
            colors[i] = RealSurfaceOf(colorHandles[i]);
            if (!colors[i].IsValid())
                colors[i] = RenderSurfaceHandle(m_RealDevice->GetBackBufferColorSurface());
        }
        RenderSurfaceHandle depth = RealSurfaceOf(depthHandle);
        if (!depth.IsValid())
            depth = RenderSurfaceHandle(m_RealDevice->GetBackBufferDepthSurface());
        if (flags != nullptr)
            m_RealDevice->SetRenderTargets(count, colors, depth, mipLevel, face, *flags);
        else
            m_RealDevice->SetRenderTargets(count, colors, depth, mipLevel, face);
        return;
    }
    GfxCmdSetRenderTargets record {};
    for (int i = 0; i < GfxCmdSetRenderTargets::kMaxColorTargets; ++i)
        record.colorSurfaces[i] = SurfaceRecord(m_ActiveRenderColorSurfaces[i]);
    record.depthSurface = SurfaceRecord(depthHandle);
    record.colorCount = count;
    record.mipLevel = mipLevel;
    record.face = (int32_t)face;
    WriteCommand(flags != nullptr ? kGfxCmd_SetRenderTargetsWithFlags : kGfxCmd_SetRenderTargets);
    Write(record);
    if (flags != nullptr)
        Write<uint32_t>(*flags);
    SubmitCommands();
}

void GfxDeviceClient::BeforeRenderTargetChange(int count, const RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle)
{
    if (!m_Stats.IsEnabled())
        return;
    // A surface left after it was cleared or drawn into must be cleared or discarded before it
    // is drawn into again; the same surface bound again in its slot is not left.
    for (int i = 0; i < GfxCmdSetRenderTargets::kMaxColorTargets; ++i)
    {
        if (i < count && colorHandles[i] == m_ActiveRenderColorSurfaces[i])
            continue;
        ClientDeviceRenderSurface* active = SurfaceRecord(m_ActiveRenderColorSurfaces[i]);
        if (active != nullptr && active->trackingState != ClientDeviceRenderSurface::kTrackNone)
            active->trackingState = ClientDeviceRenderSurface::kTrackSwitchedAwayUnresolved;
    }
    ClientDeviceRenderSurface* activeDepth = SurfaceRecord(m_ActiveRenderDepthSurface);
    if (m_ActiveRenderDepthSurface != depthHandle && activeDepth != nullptr && activeDepth->trackingState != ClientDeviceRenderSurface::kTrackNone)
        activeDepth->trackingState = ClientDeviceRenderSurface::kTrackSwitchedAwayUnresolved;
}

void GfxDeviceClient::AfterRenderTargetChange()
{
    // The client does not know the back buffer's size: only render textures are compared.
    const ClientDeviceRenderSurface* color = SurfaceRecord(m_ActiveRenderColorSurfaces[0]);
    const ClientDeviceRenderSurface* depth = SurfaceRecord(m_ActiveRenderDepthSurface);
    if (color == nullptr || color->backBuffer || depth == nullptr || depth->backBuffer)
        return;
    if (color->width != depth->width || color->height != depth->height)
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
}

void GfxDeviceClient::ResetBackBufferTracking()
{
    static_cast<ClientDeviceRenderSurface*>(m_BackBufferColor)->trackingState = ClientDeviceRenderSurface::kTrackNone;
    static_cast<ClientDeviceRenderSurface*>(m_BackBufferDepth)->trackingState = ClientDeviceRenderSurface::kTrackNone;
}

void GfxDeviceClient::BeforeDrawCall(bool)
{
    if (!m_Stats.IsEnabled())
        return;
    ClientDeviceRenderSurface* unresolvedColor = nullptr;
    ClientDeviceRenderSurface* unresolvedDepth = nullptr;
    for (RenderSurfaceHandle& handle : m_ActiveRenderColorSurfaces)
    {
        ClientDeviceRenderSurface* color = SurfaceRecord(handle);
        if (color == nullptr)
            continue;
        if (color->trackingState == ClientDeviceRenderSurface::kTrackSwitchedAwayUnresolved)
            unresolvedColor = color;
        color->trackingState = ClientDeviceRenderSurface::kTrackRenderedTo;
    }
    if (ClientDeviceRenderSurface* depth = SurfaceRecord(m_ActiveRenderDepthSurface))
    {
        if (depth->trackingState == ClientDeviceRenderSurface::kTrackSwitchedAwayUnresolved && depth->depthFormat != kDepthFormatNone)
            unresolvedDepth = depth;
        depth->trackingState = ClientDeviceRenderSurface::kTrackRenderedTo;
    }
    if (GetGraphicsCaps().warnDrawCallRenderTargets && (unresolvedColor != nullptr || unresolvedDepth != nullptr))
        LogUnresolvedSurface(unresolvedColor, unresolvedDepth);
}

void GfxDeviceClient::LogUnresolvedSurface(const ClientDeviceRenderSurface* color, const ClientDeviceRenderSurface* depth)
{
    // Where the draw happens: the three sample levels above the innermost, outermost first.
    std::string context;
    if (KorvaProfilerPerThread* profiler = KorvaProfilerPerThread::Get())
    {
        for (int level = 3; level >= 1; --level)
        {
            const ProfilerSample* sample = profiler->GetActiveSample(level);
            if (sample == nullptr || sample->information == nullptr || sample->information->name == nullptr)
                continue;
            if (!context.empty())
                context += "/";
            context += sample->information->name;
        }
    }
    if (context.empty())
        context = "<run with profiler for info>";
    if (color != nullptr)
        WarningString(Format("Tiled GPU perf. warning: RenderTexture %s (%dx%d) was not cleared/discarded, doing %s", depth == nullptr ? "color surface " : "", color->width, color->height, context.c_str()));
    else
        WarningString(Format("Tiled GPU perf. warning: RenderTexture depth surface (%dx%d) was not cleared/discarded, doing %s", depth->width, depth->height, context.c_str()));
}

void GfxDeviceClient::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face)
{
    SetRenderTargetsImpl(count, colorHandles, depthHandle, mipLevel, face, nullptr);
}

void GfxDeviceClient::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face, unsigned int flags)
{
    SetRenderTargetsImpl(count, colorHandles, depthHandle, mipLevel, face, &flags);
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (!m_Serialize)
    {
        m_RealDevice->ResolveColorSurface(RealSurfaceOf(source), RealSurfaceOf(destination));
        return;
    }
    WriteCommand(kGfxCmd_ResolveColorSurface);
    Write(SurfaceRecord(source));
    Write(SurfaceRecord(destination));
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& surface)
{
    if (!surface.IsValid())
        return;
    SurfaceRecord(surface)->trackingState = ClientDeviceRenderSurface::kTrackNone;
    if (!m_Serialize)
    {
        RenderSurfaceHandle real = RealSurfaceOf(surface);
        m_RealDevice->DiscardContents(real);
        return;
    }
    WriteCommand(kGfxCmd_DiscardContents);
    Write(SurfaceRecord(surface));
}

void GfxDeviceClient::IgnoreNextUnresolveOnCurrentRenderTarget()
{
    for (RenderSurfaceHandle& handle : m_ActiveRenderColorSurfaces)
        if (ClientDeviceRenderSurface* color = SurfaceRecord(handle))
            color->trackingState = ClientDeviceRenderSurface::kTrackNone;
    if (ClientDeviceRenderSurface* depth = SurfaceRecord(m_ActiveRenderDepthSurface))
        depth->trackingState = ClientDeviceRenderSurface::kTrackNone;
}

void GfxDeviceClient::IgnoreNextUnresolveOnRS(RenderSurfaceHandle surface)
{
    if (ClientDeviceRenderSurface* record = SurfaceRecord(surface))
        record->trackingState = ClientDeviceRenderSurface::kTrackNone;
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (!m_Serialize)
    {
        m_RealDevice->ResolveDepthIntoTexture(RealSurfaceOf(color), RealSurfaceOf(depth));
        return;
    }
    WriteCommand(kGfxCmd_ResolveDepthIntoTexture);
    Write(GfxCmdSurfacePair { SurfaceRecord(color), SurfaceRecord(depth) });
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index)
{
    if (index < 0 || index >= GfxCmdSetRenderTargets::kMaxColorTargets)
        return RenderSurfaceHandle();
    return m_ActiveRenderColorSurfaces[index];
}

bool GfxDeviceClient::IsRenderTargetConfigValid(unsigned int width, unsigned int height, RenderTextureFormat colorFormat, DepthBufferFormat depthFormat)
{
    return m_RealDevice != nullptr ? m_RealDevice->IsRenderTargetConfigValid(width, height, colorFormat, depthFormat) : GfxDevice::IsRenderTargetConfigValid(width, height, colorFormat, depthFormat);
}

void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceHandle surface, unsigned int flags, unsigned int keepFlags)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetSurfaceFlags(RealSurfaceOf(surface), flags, keepFlags);
        return;
    }
    WriteCommand(kGfxCmd_SetSurfaceFlags);
    Write(GfxCmdSetSurfaceFlags { SurfaceRecord(surface), flags, keepFlags });
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width, int height)
{
    if (!m_Serialize)
    {
        m_RealDevice->GrabIntoRenderTexture(RealSurfaceOf(color), RealSurfaceOf(depth), x, y, width, height);
        return;
    }
    WriteCommand(kGfxCmd_GrabIntoRenderTexture);
    Write(GfxCmdGrabIntoRenderTexture { SurfaceRecord(color), SurfaceRecord(depth), x, y, width, height });
    SubmitCommands();
}

bool GfxDeviceClient::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    if (!SendsToWorker())
        return m_RealDevice->CaptureScreenshot(left, bottom, width, height, rgba32);
    MainStreamScope mainStream(*this);
    bool captured = false;
    WriteCommand(kGfxCmd_CaptureScreenshot);
    Write(GfxCmdCaptureScreenshot { left, bottom, width, height, rgba32, &captured });
    SubmitAndWait();
    std::atomic_thread_fence(std::memory_order_acquire);
    return captured;
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    if (!SendsToWorker())
        return m_RealDevice->ReadbackImage(image, left, bottom, width, height, destX, destY);
    MainStreamScope mainStream(*this);
    bool readBack = false;
    WriteCommand(kGfxCmd_ReadbackImage);
    Write(GfxCmdReadbackImage { &image, left, bottom, width, height, destX, destY, &readBack });
    SubmitAndWait();
    std::atomic_thread_fence(std::memory_order_acquire);
    return readBack;
}

TextureID GfxDeviceClient::CreateExternalTextureFromNative(intptr_t nativeTexture)
{
    AcquireThreadOwnership();
    const TextureID texture = m_RealDevice->CreateExternalTextureFromNative(nativeTexture);
    ReleaseThreadOwnership();
    return texture;
}

void GfxDeviceClient::UpdateExternalTextureFromNative(TextureID texture, intptr_t nativeTexture)
{
    AcquireThreadOwnership();
    m_RealDevice->UpdateExternalTextureFromNative(texture, nativeTexture);
    ReleaseThreadOwnership();
}

// Uploads carry their pixels: the caller may free them as soon as the call returns.
void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* srcData, int srcSize, int width, int height, unsigned int format, int mipCount, unsigned int uploadFlags, int skipMipLevels, TextureUsageMode usageMode, TextureColorSpace colorSpace)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format, mipCount, uploadFlags, skipMipLevels, usageMode, colorSpace);
        return;
    }
    const int size = srcData != nullptr ? std::max(srcSize, 0) : 0;
    m_CurrentContext->recordFailed = true;
    WriteCommand(kGfxCmd_UploadTexture2D);
    Write(GfxCmdUploadTexture2D { texture, (int32_t)dimension, size, width, height, format, mipCount, uploadFlags, skipMipLevels, (int32_t)usageMode, (int32_t)colorSpace });
    WriteBufferData(srcData, (size_t)size);
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height, unsigned int format, TextureColorSpace colorSpace)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTextureSubData2D(texture, srcData, srcSize, mipLevel, x, y, width, height, format, colorSpace);
        return;
    }
    const int size = srcData != nullptr ? std::max(srcSize, 0) : 0;
    m_CurrentContext->recordFailed = true;
    WriteCommand(kGfxCmd_UploadTextureSubData2D);
    Write(GfxCmdUploadTextureSubData2D { texture, size, mipLevel, x, y, width, height, format, (int32_t)colorSpace });
    WriteBufferData(srcData, (size_t)size);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, uint8_t* srcData, int srcSize, int faceDataSize, int size, unsigned int format, int mipCount, unsigned int uploadFlags, TextureColorSpace colorSpace)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTextureCube(texture, srcData, srcSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
        return;
    }
    const int dataSize = srcData != nullptr ? std::max(srcSize, 0) : 0;
    m_CurrentContext->recordFailed = true;
    WriteCommand(kGfxCmd_UploadTextureCube);
    Write(GfxCmdUploadTextureCube { texture, dataSize, faceDataSize, size, format, mipCount, uploadFlags, (int32_t)colorSpace });
    WriteBufferData(srcData, (size_t)dataSize);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, uint8_t* srcData, int srcSize, int width, int height, int depth, unsigned int format, int mipCount, unsigned int uploadFlags)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTexture3D(texture, srcData, srcSize, width, height, depth, format, mipCount, uploadFlags);
        return;
    }
    const int size = srcData != nullptr ? std::max(srcSize, 0) : 0;
    m_CurrentContext->recordFailed = true;
    WriteCommand(kGfxCmd_UploadTexture3D);
    Write(GfxCmdUploadTexture3D { texture, size, width, height, depth, format, mipCount, uploadFlags });
    WriteBufferData(srcData, (size_t)size);
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    if (!SendsToWorker())
    {
        m_RealDevice->DeleteTexture(texture);
        return;
    }
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_DeleteTexture);
    Write<uint32_t>(texture);
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    if (!SendsToWorker())
        return m_RealDevice->CreateGpuProgram(source, output);
    MainStreamScope mainStream(*this);
    GpuProgram* program = nullptr;
    WriteCommand(kGfxCmd_CreateGpuProgram);
    Write(GfxCmdCreateGpuProgram { source.c_str(), &output, &program });
    SubmitAndWait();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return program;
}

void GfxDeviceClient::CreateShaderParameters(Tintcraft::SubProgram* program, FogMode fogMode)
{
    if (!SendsToWorker())
    {
        m_RealDevice->CreateShaderParameters(program, fogMode);
        return;
    }
    // The list is needed here at once: the request goes through the main stream and is waited for.
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_CreateShaderParameters);
    Write(GfxCmdCreateShaderParameters { program, (int32_t)fogMode, {} });
    SubmitAndWait();
}

void GfxDeviceClient::SetShadersMainThread(Tintcraft::SubProgram* programs[kShaderTypeCount], const Tintcraft::PropertySheet* props)
{
    const FogMode fog = m_FogParams.mode;
    DisplayListContext& context = *m_CurrentContext;
    GfxCmdSetShaders record {};
    for (bool& active : context.shadersActive)
        active = false;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        Tintcraft::SubProgram* subProgram = programs[stage];
        if (subProgram == nullptr)
            continue;
        GpuProgramParameters* params = subProgram->GetParams(fog);
        GpuProgram* program = subProgram->GetGpuProgram();
        if (params != nullptr && params->GetStatus() != GpuProgramParameters::kStatusReady)
        {
            CreateShaderParameters(subProgram, fog);
            params->MakeReady();
            // Making the list may have replaced the program.
            program = subProgram->GetGpuProgram();
        }
        record.programs[stage] = program;
        record.params[stage] = params;
        record.paramsBufferSize[stage] = params != nullptr ? params->GetValuesSize() : 0;
        if (program == nullptr)
            continue;
        const int kind = (int)program->GetImplType();
        // A linked program covers the vertex and the fragment stage.
        if (kind == kShaderImplGLSL)
            context.shadersActive[kShaderVertex] = context.shadersActive[kShaderFragment] = true;
        else if (kind == stage)
            context.shadersActive[stage] = true;
    }
    context.hasSetShaders = true;

    if (!m_Serialize)
    {
        GraphicsHelper::SetShaders(*m_RealDevice, programs, props);
        return;
    }
    WriteCommand(kGfxCmd_SetShadersMainThread);
    Write(record);
    // The values are computed straight into the stream; a recording notes where each value
    // that may change lies, and a texture found nowhere makes it unusable.
    const bool recording = m_RecordDepth > 0;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        const int size = record.paramsBufferSize[stage];
        if (size <= 0)
            continue;
        uint8_t* values = static_cast<uint8_t*>(m_CommandQueue->GetWriteDataPointer((ThreadedStreamBuffer::size_type)size, 1));
        if (values == nullptr)
            continue;
        GpuProgramParameters* params = const_cast<GpuProgramParameters*>(record.params[stage]);
        if (recording)
            params->PrepareValues(props, values, static_cast<const uint8_t*>(m_CommandQueue->GetBuffer()), &context.patchInfo, &context.recordFailed);
        else
            params->PrepareValues(props, values, values, nullptr, nullptr);
    }
}

bool GfxDeviceClient::IsShaderActive(ShaderType type) const
{
    return type >= 0 && type < kShaderTypeCount && m_CurrentContext->shadersActive[type];
}

void GfxDeviceClient::DestroySubProgram(Tintcraft::SubProgram* subprogram)
{
    if (!SendsToWorker())
    {
        m_RealDevice->DestroySubProgram(subprogram);
        return;
    }
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_DestroySubProgram);
    Write(subprogram);
}

void GfxDeviceClient::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    GfxDevice::SetMaterialProperties(block);
    if (!m_Serialize)
    {
        m_RealDevice->SetMaterialProperties(block);
        return;
    }
    const dynamic_array<MaterialPropertyBlock::Property>& properties = block.GetProperties();
    WriteCommand(kGfxCmd_SetMaterialProperties);
    Write(GfxCmdSetMaterialProperties { (int32_t)properties.size(), (int32_t)block.GetValueCount() });
    GfxCmdMaterialProperty* entries = static_cast<GfxCmdMaterialProperty*>(m_CommandQueue->GetWriteDataPointer((ThreadedStreamBuffer::size_type)(sizeof(GfxCmdMaterialProperty) * properties.size()), 4));
    for (size_t i = 0; entries != nullptr && i < properties.size(); ++i)
    {
        const MaterialPropertyBlock::Property& property = properties[i];
        entries[i] = GfxCmdMaterialProperty { property.name.index, property.rows, property.cols, (int8_t)property.texDim, 0, property.offset, property.arraySize };
    }
    WriteBytes(block.GetValuesBegin(), sizeof(float) * block.GetValueCount(), 4);
}

TextureCombinersHandle GfxDeviceClient::CreateTextureCombiners(int count, const Tintcraft::TextureBinding* texEnvs, const Tintcraft::PropertySheet* props, bool hasVertexColorOrLighting, bool usesAddSpecular)
{
    // The worker makes the real combiners without a sheet: everything the sheet decides is
    // checked here, as the real device would.
    if (count < 0 || count > GetGraphicsCaps().maxTexUnits || (count > 0 && texEnvs == nullptr) || m_RealDevice == nullptr)
        return TextureCombinersHandle();
    for (int stage = 0; stage < count; ++stage)
        if (!m_RealDevice->IsCombineModeSupported(texEnvs[stage].m_CombColor))
            return TextureCombinersHandle();
    if (props != nullptr)
    {
        const ShaderLibraryHooks& library = *GetShaderLibraryHooks();
        for (int stage = 0; stage < count; ++stage)
        {
            TextureDimension dimension;
            TexGenMode texGen;
            library.getTexEnvInfo(props, texEnvs[stage].m_TextureName, dimension, texGen);
            if (!library.isTexEnvSupported(texEnvs[stage].m_TextureName, dimension, texGen))
                return TextureCombinersHandle();
        }
    }
    ClientDeviceTextureCombiners* record = CreateClientDeviceTextureCombiners(count, texEnvs);
    if (!m_Serialize)
    {
        record->internalHandle = m_RealDevice->CreateTextureCombiners(count, record->bindings, props, hasVertexColorOrLighting, usesAddSpecular);
        if (!record->internalHandle.IsValid())
        {
            DestroyClientDeviceTextureCombiners(record);
            return TextureCombinersHandle();
        }
        return TextureCombinersHandle(record);
    }
    m_CurrentContext->recordFailed = true;
    WriteCommand(kGfxCmd_CreateTextureCombiners);
    Write(record);
    Write(GfxCmdCreateTextureCombiners { count, (uint8_t)(hasVertexColorOrLighting ? 1 : 0), (uint8_t)(usesAddSpecular ? 1 : 0), {} });
    return TextureCombinersHandle(record);
}

void GfxDeviceClient::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    ClientDeviceTextureCombiners* record = CombinersRecord(textureCombiners);
    textureCombiners.Reset();
    if (record == nullptr)
        return;
    if (!SendsToWorker())
    {
        m_RealDevice->DeleteTextureCombiners(record->internalHandle);
        DestroyClientDeviceTextureCombiners(record);
        return;
    }
    MainStreamScope mainStream(*this);
    WriteCommand(kGfxCmd_DeleteTextureCombiners);
    Write(record);
}

void GfxDeviceClient::SetTextureCombiners(TextureCombinersHandle textureCombiners, const Tintcraft::PropertySheet* props)
{
    ClientDeviceTextureCombiners* record = CombinersRecord(textureCombiners);
    if (record == nullptr)
        return;
    if (!m_Serialize)
    {
        m_RealDevice->SetTextureCombiners(record->internalHandle, props);
        return;
    }
    // Without a sheet the real device sets nothing either.
    if (props == nullptr)
        return;
    const int count = std::max(record->count, 0);
    WriteCommand(kGfxCmd_SetTextureCombiners);
    Write(record);
    TexEnvData* environments = static_cast<TexEnvData*>(m_CommandQueue->GetWriteDataPointer((ThreadedStreamBuffer::size_type)(sizeof(TexEnvData) * count), 4));
    const uint8_t* recordingStart = m_RecordDepth > 0 ? static_cast<const uint8_t*>(m_CommandQueue->GetBuffer()) : nullptr;
    for (int stage = 0; environments != nullptr && stage < count; ++stage)
    {
        const Tintcraft::TextureBinding& binding = record->bindings[stage];
        if (recordingStart != nullptr)
        {
            // A texture found nowhere cannot be refreshed at a later call.
            if (!m_CurrentContext->patchInfo.AddPatchableTexEnv(binding.m_TextureName, binding.m_MatrixName, kTexDimAny, &environments[stage], recordingStart, props))
                m_CurrentContext->recordFailed = true;
            continue;
        }
        const ShaderLibraryHooks& library = *GetShaderLibraryHooks();
        Tintcraft::shaderprops::PropertyLocation location;
        Tintcraft::TexEnv* texEnv = library.getTexEnv(props, binding.m_TextureName, kTexDimAny, location);
        library.prepareTexEnvData(texEnv, binding.m_TextureName.index, binding.m_MatrixName, props, &environments[stage]);
    }
    Vector4f* colors = static_cast<Vector4f*>(m_CommandQueue->GetWriteDataPointer((ThreadedStreamBuffer::size_type)(sizeof(Vector4f) * count), 4));
    for (int stage = 0; colors != nullptr && stage < count; ++stage)
        colors[stage] = record->bindings[stage].m_ConstantColor.Get(props);
    SubmitCommands();
}

GfxTimerQuery* GfxDeviceClient::CreateTimerQuery()
{
    return KORVA_NEW(ThreadedTimerQuery, kMemGfxDevice)(*this);
}

void GfxDeviceClient::DeleteTimerQuery(GfxTimerQuery* query)
{
    ThreadedTimerQuery* threaded = static_cast<ThreadedTimerQuery*>(query);
    KORVA_DELETE(threaded, kMemGfxDevice);
}

void GfxDeviceClient::BeginTimerQueries()
{
    if (!m_Serialize)
    {
        m_RealDevice->BeginTimerQueries();
        return;
    }
    WriteCommand(kGfxCmd_BeginTimerQueries);
}

void GfxDeviceClient::EndTimerQueries()
{
    if (!m_Serialize)
    {
        m_RealDevice->EndTimerQueries();
        return;
    }
    WriteCommand(kGfxCmd_EndTimerQueries);
    SubmitCommands();
}
