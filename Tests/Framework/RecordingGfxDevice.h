// Test doubles of the graphics device, shared by the tests of every area that draws: a device
// that records the calls made on it (as "Name arguments" lines) and keeps the matrices it is
// given, optionally into display lists, and a vertex buffer that maps a stream into memory the
// test can read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/ShaderStateValues.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Utilities/Word.h"

// Turns calls on a graphics device into lines of text, drawing nothing, so that a test can check
// what was asked for and in which order. The device and the buffers write to a vector of strings
// that they hold by reference, so one vector can take the lines of several objects in the order
// they happened. Between BeginRecording and EndRecording the device's own lines gather aside;
// EndRecording moves them into a display list and runs it once, and each later Call adds them to
// the trace again. Some state is stored and read back without leaving a line, and the create
// methods hand out null or empty handles.
class RecordingDynamicVBO : public DynamicVBO
{
public:
    // Only the reference is kept, so the vector must outlive this object.
    explicit RecordingDynamicVBO(std::vector<std::string>& trace) : m_Trace(trace) {}

    // Refuses each request without a line in the trace and leaves both output pointers as they
    // were, so a caller must check the answer before it writes vertices.
    bool GetChunk(unsigned int, unsigned int, unsigned int, RenderMode, void**, void**) override { return false; }
    void ReleaseChunk(unsigned int, unsigned int) override {}
    void DrawChunk(const ChannelAssigns&) override {}
    void Recreate() override { m_Trace.push_back("DynamicVBO Recreate"); }

private:
    std::vector<std::string>& m_Trace;
};

// A vertex buffer whose stream 0 is a block of `vertexCount` vertices of `stride` bytes.
class RecordingVBO : public VBO
{
public:
    // The count is widened to size_t before the multiplication, so a large block does not overflow
    // int. The bytes start at zero: 4 vertices of 12 bytes give 48 zero bytes. With the default
    // arguments the block is empty and a map reports 0 vertices.
    RecordingVBO(std::vector<std::string>& trace, std::string name, int vertexCount = 0, int stride = 0)
        : m_Trace(trace), m_Name(std::move(name)), m_Stride(stride), m_VertexCount(vertexCount), m_Memory((size_t)vertexCount * stride)
    {
    }

    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelAssigns&, unsigned int, unsigned int, GfxPrimitiveType, unsigned int, unsigned int) override {}
    void DrawCustomIndexed(const ChannelAssigns&, void*, unsigned int, GfxPrimitiveType, unsigned int, unsigned int, unsigned int) override {}
    void Recreate() override { m_Trace.push_back(m_Name + " Recreate"); }
    // The line is written before the checks, so a refused map shows in the trace too; outData is
    // then left untouched. Each stream number below kMaxVertexStreams gets the same block, not one
    // of its own.
    bool MapVertexStream(VertexStreamData& outData, unsigned int stream) override
    {
        m_Trace.push_back(Format("%s Map %u", m_Name.c_str(), stream));
        if (failMap || stream >= kMaxVertexStreams)
            return false;
        // The caller gets the block itself, not a copy, so what it writes is in GetMemory at once,
        // even before the unmap.
        outData.buffer = m_Memory.data();
        // The mask is fixed: it does not follow from the stride or from the stream asked for.
        outData.channelMask = 1;
        outData.stride = (uint32_t)m_Stride;
        outData.vertexCount = (uint32_t)m_VertexCount;
        // The range check above also guards this index into the base class's array.
        m_IsStreamMapped[stream] = true;
        return true;
    }
    // Nothing is copied back, since the caller wrote straight into the block. An unmap without a
    // map before it is traced like any other.
    void UnmapVertexStream(unsigned int stream) override
    {
        m_Trace.push_back(Format("%s Unmap %u", m_Name.c_str(), stream));
        // A number out of range still leaves its line, but must not index the array.
        if (stream < kMaxVertexStreams)
            m_IsStreamMapped[stream] = false;
    }
    bool IsVertexBufferLost() const override { return false; }
    int GetRuntimeMemorySize() const override { return (int)m_Memory.size(); }

    // A live view of the block rather than a snapshot: a test that compares before and after has
    // to copy it first. No method here resizes the block, so its address holds while the buffer
    // lives.
    const std::vector<uint8_t>& GetMemory() const { return m_Memory; }

    // Read at each map, so a test can let one map succeed and make the next one fail.
    bool failMap = false;

private:
    std::vector<std::string>& m_Trace;
    std::string m_Name;
    int m_Stride;
    int m_VertexCount;
    std::vector<uint8_t> m_Memory;
};

// The list below holds a reference to the device, and the device creates lists, so one has to be
// named before it is defined. For the same reason Call is defined at the end, where the device's
// members are known.
class RecordingGfxDevice;

// The lines recorded between BeginRecording and EndRecording; each call adds them to the
// device's trace again.
class RecordedDisplayList : public GfxDisplayList
{
public:
    RecordedDisplayList(RecordingGfxDevice& device, std::vector<std::string> recordedLines) : lines(std::move(recordedLines)), m_Device(device) {}
    void Call() override;

    // These already carry the device's prefix, and being const they are the same at each replay.
    const std::vector<std::string> lines;
    // Counts the run that EndRecording makes itself, so a list just handed out stands at 1 and the
    // test's first own Call makes it 2.
    int calls = 0;

private:
    // The list writes into this device's trace, so it must not be called once the device is gone.
    RecordingGfxDevice& m_Device;
};

// Lines start with `prefix`, so that a test tracing several systems can tell the device apart.
// With recordsDisplayLists set it records as the threaded device does: the calls between
// BeginRecording and EndRecording go into a list, which runs once when the recording ends.
class RecordingGfxDevice : public GfxThreadableDevice
{
public:
    // With no shared vector the trace refers to the device's own one. Binding to m_OwnTrace before
    // it is constructed is fine because only the reference is taken here; nothing is added until
    // the constructor's body runs.
    explicit RecordingGfxDevice(std::vector<std::string>* sharedTrace = nullptr, std::string linePrefix = std::string())
        : trace(sharedTrace != nullptr ? *sharedTrace : m_OwnTrace), prefix(std::move(linePrefix)), m_DynamicVBO(trace)
    {
        m_World.SetIdentity();
        m_View.SetIdentity();
        m_Projection.SetIdentity();
        // Runs last, when the members are constructed and the matrices set, since virtual calls
        // made from here land on this class's overrides, which may record lines.
        OnCreate();
    }

    // The prefix is added here, whichever vector takes the line. With the prefix "gfx " a call to
    // DisableFog gives "gfx DisableFog". Lines of the vertex buffers do not pass through here:
    // they have no prefix and go to the trace even while a recording is open.
    void Record(const std::string& line) { (m_IsRecording ? m_RecordedLines : trace).push_back(prefix + line); }

    bool BeginRecording() override
    {
        // Recordings do not nest: a second begin is refused and leaves the open one and its lines
        // as they are.
        if (!recordsDisplayLists || m_IsRecording)
            return false;
        m_IsRecording = true;
        m_RecordedLines.clear();
        return true;
    }
    // Values a recording reads are taken when recorded; the threaded device patches them in at
    // every call instead. Outside a recording the calls get the base device's refusal.
    void RecordSetBlendState(const DeviceBlendState* state, const Tintcraft::FloatVal& alphaRef, const Tintcraft::PropertySheet* props) override
    {
        if (!m_IsRecording)
            return GfxThreadableDevice::RecordSetBlendState(state, alphaRef, props);
        // Goes through the plain setter, which records into the open list. The value is fixed from
        // here on: if the property reads 0.5 now, each replay says "SetBlendState 0.5" even after
        // the sheet has changed.
        SetBlendState(state, alphaRef.Get(props));
    }
    void RecordSetColor(const Tintcraft::VectorVal& color, const Tintcraft::PropertySheet* props) override
    {
        if (!m_IsRecording)
            return GfxThreadableDevice::RecordSetColor(color, props);
        // SetColor reads four floats from the pointer, so the value is held in a local that lives
        // until the call is over.
        const Vector4f value = color.Get(props);
        SetColor(&value.x);
    }
    void RecordSetMaterial(const Tintcraft::VectorVal& ambient, const Tintcraft::VectorVal& diffuse, const Tintcraft::VectorVal& specular, const Tintcraft::VectorVal& emission, const Tintcraft::FloatVal& shininess, const Tintcraft::PropertySheet* props) override
    {
        if (!m_IsRecording)
            return GfxThreadableDevice::RecordSetMaterial(ambient, diffuse, specular, emission, shininess, props);
        // All five properties are evaluated, but SetMaterial puts only the shininess in its line,
        // so a test cannot see the four colours in the trace.
        const Vector4f values[4] = { ambient.Get(props), diffuse.Get(props), specular.Get(props), emission.Get(props) };
        SetMaterial(&values[0].x, &values[1].x, &values[2].x, &values[3].x, shininess.Get(props));
    }
    void RecordEnableFog(FogMode mode, const Tintcraft::FloatVal& start, const Tintcraft::FloatVal& end, const Tintcraft::FloatVal& density, const Tintcraft::VectorVal& color, const Tintcraft::PropertySheet* props) override
    {
        if (!m_IsRecording)
            return GfxThreadableDevice::RecordEnableFog(mode, start, end, density, color, props);
        // EnableFog also stores the evaluated parameters in the device, and does so now, not when
        // the list is called.
        EnableFog(GraphicsHelper::EvaluateFogParams(mode, start, end, density, color, props));
    }
    bool EndRecording(GfxDisplayList** list) override
    {
        if (!m_IsRecording)
            return false;
        // Cleared before the list runs, so that what is recorded from here on goes to the trace
        // and not into the finished recording.
        m_IsRecording = false;
        RecordedDisplayList* made = KORVA_NEW(RecordedDisplayList, kMemGfxDevice)(*this, std::move(m_RecordedLines));
        // A moved-from vector has no guaranteed content, so it is emptied explicitly.
        m_RecordedLines.clear();
        // The calls made while recording left nothing in the trace; this run puts their lines
        // there, once. Recording one SetColor thus gives one line after EndRecording and a second
        // at the next Call.
        made->Call();
        // Checked after the run, so a refused recording has had its effect on the trace all the
        // same. The output pointer is not written and recordingsMade does not grow; the caller
        // must go by the returned false.
        if (rejectRecordings)
        {
            made->Release();
            return false;
        }
        ++recordingsMade;
        *list = made;
        return true;
    }

    void InvalidateState() override { Record("InvalidateState"); }
    void Clear(unsigned int flags, const float*, float depth, int stencil) override { Record(Format("Clear %u %g %d", flags, depth, stencil)); }
    // Stored without a line, so it cannot be found in the trace; the getter is the way to check
    // it. The sRGB write, wireframe and viewport setters work the same way.
    void SetInvertProjectionMatrix(bool enable) override { m_InvertProjection = enable; }
    bool GetInvertProjectionMatrix() const override { return m_InvertProjection; }
    DeviceBlendState* CreateBlendState(const GfxBlendState&) override { return nullptr; }
    DeviceDepthState* CreateDepthState(const GfxDepthState&) override { return nullptr; }
    DeviceStencilState* CreateStencilState(const GfxStencilState&) override { return nullptr; }
    DeviceRasterState* CreateRasterState(const GfxRasterState&) override { return nullptr; }
    // The state object is not named in the line. CreateBlendState gives null for each description,
    // so a trace shows that a state was set and its alpha reference, not which state it was.
    void SetBlendState(const DeviceBlendState*, float alphaRef) override { Record(Format("SetBlendState %g", alphaRef)); }
    void SetRasterState(const DeviceRasterState*) override { Record("SetRasterState"); }
    void SetDepthState(const DeviceDepthState*) override { Record("SetDepthState"); }
    void SetStencilState(const DeviceStencilState*, int stencilRef) override { Record(Format("SetStencilState %d", stencilRef)); }
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override { Record(Format("SetUserBackfaceMode %s", enable ? "true" : "false")); }
    void SetWireframe(bool wire) override { m_Wireframe = wire; }
    bool GetWireframe() const override { return m_Wireframe; }

    // The line has no numbers; a test reads the values through the getters. The matrix changes at
    // once even while recording, and replaying the list adds the line again without setting the
    // matrix again.
    void SetWorldMatrix(const float matrix[16]) override { m_World = Matrix4x4f(matrix); Record("SetWorldMatrix"); }
    void SetViewMatrix(const float matrix[16]) override { m_View = Matrix4x4f(matrix); Record("SetViewMatrix"); }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override { m_Projection = matrix; Record("SetProjectionMatrix"); }
    // Computed from the current view and world matrices at each call, as view times world, so it
    // does not matter which of them was set last.
    void GetMatrix(float outMatrix[16]) const override
    {
        Matrix4x4f modelView = m_View;
        modelView *= m_World;
        for (int i = 0; i < 16; ++i)
            outMatrix[i] = modelView[i];
    }
    const float* GetWorldMatrix() const override { return m_World.GetPtr(); }
    const float* GetViewMatrix() const override { return m_View.GetPtr(); }
    const float* GetProjectionMatrix() const override { return m_Projection.GetPtr(); }
    // The same matrix as GetProjectionMatrix: it is not converted for a device, nor changed by
    // SetInvertProjectionMatrix.
    const float* GetDeviceProjectionMatrix() const override { return m_Projection.GetPtr(); }
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override { Record(Format("SetNormalizationBackface %d %s", (int)mode, backface ? "true" : "false")); }
    void SetFFLighting(bool on, bool, ColorMaterialMode) override { Record(Format("SetFFLighting %s", on ? "true" : "false")); }
    // Only the shininess is traced, so two materials that differ in colour alone give equal lines.
    void SetMaterial(const float*, const float*, const float*, const float*, const float shininess) override { Record(Format("SetMaterial %g", shininess)); }
    void SetColor(const float* color) override { Record(Format("SetColor %g %g %g %g", color[0], color[1], color[2], color[3])); }
    void SetViewport(int x, int y, int width, int height) override { m_Viewport[0] = x; m_Viewport[1] = y; m_Viewport[2] = width; m_Viewport[3] = height; }
    void GetViewport(int* values) const override { for (int i = 0; i < 4; ++i) values[i] = m_Viewport[i]; }
    void SetScissorRect(int x, int y, int width, int height) override { Record(Format("SetScissorRect %d %d %d %d", x, y, width, height)); }
    void DisableScissor() override { Record("DisableScissor"); }
    // Does not follow SetScissorRect: the answer is false, and the rectangle below all zeros,
    // whatever was set. Scissor calls are to be checked in the trace.
    bool IsScissorEnabled() const override { return false; }
    void GetScissorRect(int values[4]) const override { for (int i = 0; i < 4; ++i) values[i] = 0; }

    TextureCombinersHandle CreateTextureCombiners(int, const Tintcraft::TextureBinding*, const Tintcraft::PropertySheet*, bool, bool) override { return TextureCombinersHandle(); }
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override { combiners.Reset(); }
    void SetTextureCombiners(TextureCombinersHandle, const Tintcraft::PropertySheet*) override { Record("SetTextureCombiners"); }
    // The numbers are, in order, stage, unit, sampler unit, texture, dimension and bias. Enums are
    // written as integers, so an expected line has to use their numeric values.
    void SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture, TextureDimension dim, float bias) override { Record(Format("SetTexture %d %d %d %u %d %g", (int)stage, unit, samplerUnit, texture, (int)dim, bias)); }
    void SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter, TextureWrapMode wrap, int aniso, bool hasMipMap, TextureColorSpace colorSpace) override
    {
        Record(Format("SetTextureParams %u dim %d filter %d wrap %d aniso %d mips %d space %d", texture, dimension, filter, wrap, aniso, hasMipMap ? 1 : 0, colorSpace));
    }
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity, const float*) override { Record(Format("SetTextureTransform %d %d %d %s", unit, (int)dim, (int)texGen, identity ? "true" : "false")); }
    void SetTextureName(TextureID, const char*) override {}
    bool IsShaderActive(ShaderType) const override { return false; }
    // Really frees the object, so the program passed in must have been allocated to match this
    // delete and must not be used afterwards.
    void DestroySubProgram(Tintcraft::SubProgram* subProgram) override { KORVA_DELETE(subProgram, kMemShader); }
    void DisableLights(int startLight) override { Record(Format("DisableLights %d", startLight)); }
    // The base class's light setup is handed the data as well; the line gives only the light's
    // index.
    void SetLight(int light, const GfxVertexLight& data) override { SetupVertexLightParams(light, data); Record(Format("SetLight %d", light)); }
    void SetAmbient(const float*) override { Record("SetAmbient"); }
    void EnableFog(const GfxFogParams& fog) override { m_FogParams = fog; Record(Format("EnableFog %d", (int)fog.mode)); }
    void DisableFog() override { Record("DisableFog"); }

    VBO* CreateVBO() override { return nullptr; }
    void DeleteVBO(VBO* vbo) override { OnDeleteVBO(vbo); }
    DynamicVBO& GetDynamicVBO() override { return m_DynamicVBO; }
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {}
    void SkinOnGPU(GPUSkinningInfo*, bool) override { Record("SkinOnGPU"); }
    void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const BoneInfluence*, bool) override {}
    void UpdateSkinBonePoses(GPUSkinningInfo*, const int, const Matrix4x4f*) override {}

    RenderSurfaceHandle CreateRenderColorSurface(TextureID, int, int, int, int, TextureDimension, RenderTextureFormat, unsigned int) override { return RenderSurfaceHandle(); }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int, int, int, TextureDimension, DepthBufferFormat, unsigned int) override { return RenderSurfaceHandle(); }
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override { surface.Reset(); }
    using GfxDevice::SetRenderTargets;
    // The using-declaration above keeps the base class's other overloads callable on this type;
    // this override would hide them otherwise. The line gives the count, mip level and face, but
    // not which surfaces were set.
    void SetRenderTargets(int count, RenderSurfaceHandle*, RenderSurfaceHandle, int mipLevel, CubemapFace face) override { Record(Format("SetRenderTargets %d %d %d", count, mipLevel, (int)face)); }
    void ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) override { Record("ResolveColorSurface"); }
    void DiscardContents(RenderSurfaceHandle&) override { Record("DiscardContents"); }
    // Answers the back buffer for any index, also after SetRenderTargets, which only records its
    // line here.
    RenderSurfaceHandle GetActiveRenderColorSurface(int) override { return RenderSurfaceHandle(m_BackBufferColor); }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return RenderSurfaceHandle(m_BackBufferDepth); }
    void SetSurfaceFlags(RenderSurfaceHandle, unsigned int, unsigned int) override {}

    void UploadTexture2D(TextureID texture, TextureDimension, uint8_t*, int, int width, int height, unsigned int, int, unsigned int, int, TextureUsageMode, TextureColorSpace) override { Record(Format("UploadTexture2D %u %d %d", texture, width, height)); }
    void UploadTextureSubData2D(TextureID texture, uint8_t*, int, int, int, int, int, int, unsigned int, TextureColorSpace) override { Record(Format("UploadTextureSubData2D %u", texture)); }
    void UploadTextureCube(TextureID texture, uint8_t*, int, int, int, unsigned int, int, unsigned int, TextureColorSpace) override { Record(Format("UploadTextureCube %u", texture)); }
    void UploadTexture3D(TextureID texture, uint8_t*, int, int, int, int, unsigned int, int, unsigned int) override { Record(Format("UploadTexture3D %u", texture)); }
    void DeleteTexture(TextureID texture) override { Record(Format("DeleteTexture %u", texture)); }

    PresentMode GetPresentMode() override { return presentMode; }
    // The flag belongs to the base class and has to be kept here, because this override replaces
    // the base's own.
    void BeginFrame() override { m_InsideFrame = true; Record("BeginFrame"); }
    void EndFrame() override { m_InsideFrame = false; Record("EndFrame"); }
    void PresentFrame() override { Record("PresentFrame"); }
    bool IsValidState() override { return valid; }
    // Answers what the test chose but does not touch `valid`: if that was false, IsValidState goes
    // on saying so until the test sets it back.
    bool HandleInvalidState() override { Record("HandleInvalidState"); return restorable; }
    void FinishRendering() override { Record("FinishRendering"); }

    void ImmediateVertex(float x, float y, float z) override { Record(Format("ImmediateVertex %g %g %g", x, y, z)); }
    void ImmediateNormal(float x, float y, float z) override { Record(Format("ImmediateNormal %g %g %g", x, y, z)); }
    void ImmediateColor(float r, float g, float b, float a) override { Record(Format("ImmediateColor %g %g %g %g", r, g, b, a)); }
    void ImmediateTexCoordAll(float x, float y, float z) override { Record(Format("ImmediateTexCoordAll %g %g %g", x, y, z)); }
    void ImmediateTexCoord(int unit, float x, float y, float z) override { Record(Format("ImmediateTexCoord %d %g %g %g", unit, x, y, z)); }
    void ImmediateBegin(GfxPrimitiveType type) override { Record(Format("ImmediateBegin %d", (int)type)); }
    void ImmediateEnd() override { Record("ImmediateEnd"); }
    bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return false; }
    bool ReadbackImage(ImageReference&, int, int, int, int, int, int) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int) override { Record("GrabIntoRenderTexture"); }

    void BeforeDrawCall(bool immediateMode) override { Record(Format("BeforeDrawCall %s", immediateMode ? "true" : "false")); }
    bool IsPositionRequiredForTexGen(int) const override { return false; }
    bool IsNormalRequiredForTexGen(int) const override { return false; }
    bool IsPositionRequiredForTexGen() const override { return false; }
    bool IsNormalRequiredForTexGen() const override { return false; }

    // The line comes first, then the base class's reset still runs, so the statistics are cleared
    // as well as traced.
    void ResetFrameStats() override { Record("ResetFrameStats"); GfxThreadableDevice::ResetFrameStats(); }

    GfxTimerQuery* CreateTimerQuery() override { return nullptr; }
    void DeleteTimerQuery(GfxTimerQuery*) override {}
    void BeginTimerQueries() override { Record("BeginTimerQueries"); }
    void EndTimerQueries() override { Record("EndTimerQueries"); }

    bool IsCombineModeSupported(unsigned int) override { return true; }
    void SetTextureCombinersThreadable(TextureCombinersHandle, const TexEnvData*, const Vector4f*) override { Record("SetTextureCombinersThreadable"); }

    // The traced lines of one kind: those that begin with `start`.
    std::vector<std::string> TraceLinesStartingWith(const std::string& start) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : trace)
            if (line.compare(0, start.size(), start) == 0)
                lines.push_back(line);
        return lines;
    }

    // Declared ahead of m_DynamicVBO because members are initialised in declaration order and that
    // one is given this reference. A shared vector must outlive the device.
    std::vector<std::string>& trace;
    std::string prefix;
    PresentMode presentMode = kPresentBeforeUpdate;
    bool valid = true;
    bool restorable = true;
    // Off by default, in which case BeginRecording refuses and calls are traced directly.
    bool recordsDisplayLists = false;
    // Recordings are made and run, then refused, as a list that cannot be replayed is.
    bool rejectRecordings = false;
    // Counts only lists that were handed out, not refused ones.
    int recordingsMade = 0;

private:
    std::vector<std::string> m_OwnTrace;
    // Lines of the open recording; empty again once EndRecording has moved them into a list.
    std::vector<std::string> m_RecordedLines;
    RecordingDynamicVBO m_DynamicVBO;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
    int m_Viewport[4] = {};
    bool m_InvertProjection = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
};

// Inline because the definition stands in a header outside its class, and several sources may
// include it.
inline void RecordedDisplayList::Call()
{
    ++calls;
    // Goes around Record on purpose of the prefix, which the lines already have and would
    // otherwise get twice. It also means that a list called while another recording is open writes
    // to the trace at once and does not become part of that recording.
    m_Device.trace.insert(m_Device.trace.end(), lines.begin(), lines.end());
}
