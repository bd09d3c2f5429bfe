// Test double of the real device behind the worker: every operation a command reaches records
// one line with all of its arguments, so a test can see that each command arrived intact.
// Vertex buffers, the dynamic buffer and timer queries record themselves the same way.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxTimerQuery.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Utilities/Word.h"

namespace gfxtest
{
// Joins the values with commas in %g form: 1 and 0.5 give "1,0.5". A count of 0 gives an empty
// string and never touches the pointer.
inline std::string Floats(const float* values, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += Format(i == 0 ? "%g" : ",%g", values[i]);
    return text;
}

// The first and last words of a 40-byte channel assignment.
inline std::string Channels(const ChannelAssigns& channels)
{
    // Copied out with memcpy, so the argument's own type does not matter. Words 1 to 8 are not
    // printed: a test has to set the first or last word for a difference to show in the trace.
    uint32_t words[10];
    memcpy(words, &channels, sizeof(words));
    return Format("ch%u-%u", words[0], words[9]);
}

// Mirrors the start of IndexBufferData, which is copied into it byte by byte; order and sizes of
// the fields have to match that type.
struct IndexData
{
    const void* indices;
    uint32_t count;
    uint32_t further;
};

inline std::string Indices(const IndexBufferData& data)
{
    IndexData indices;
    memcpy(&indices, &data, sizeof(indices));
    return Format("ib%p/%u/%u", indices.indices, indices.count, indices.further);
}

// The indices a batched mesh reads, by value: the batching commands carry a copy of them. The
// word after the count is the caller's padding and is left out.
inline std::string BatchIndices(const IndexBufferData& data, unsigned int firstIndexByte, unsigned int indexCount)
{
    IndexData indices;
    memcpy(&indices, &data, sizeof(indices));
    std::string text = Format("ib/%u", indices.count);
    if (indices.indices == nullptr)
        return text + "/null";
    // The start is a byte offset, not an index number. With firstIndexByte 4 and indexCount 3, the
    // loop reads bytes 4 to 9, the third to fifth index; if they hold 5, 6, 7 and the count is 12,
    // the text is "ib/12=5,6,7".
    const uint8_t* bytes = static_cast<const uint8_t*>(indices.indices) + firstIndexByte;
    for (unsigned int i = 0; i < indexCount; ++i)
    {
        uint16_t value;
        // Read through memcpy because the bytes come from a copied command and need not be aligned
        // for 16-bit access.
        memcpy(&value, bytes + i * sizeof(uint16_t), sizeof(value));
        text += Format("%c%u", i == 0 ? '=' : ',', value);
    }
    return text;
}

inline std::string Vertices(const VertexBufferData& data)
{
    // The description is taken as 88 raw bytes: the buffer pointer at 72, the size at 80 and the
    // vertex count at 84. Of the 72 bytes before the pointer only the first is printed. If
    // VertexBufferData changes its layout, these offsets have to change with it.
    uint8_t bytes[88];
    memcpy(bytes, &data, sizeof(bytes));
    const uint8_t* buffer;
    uint32_t size;
    uint32_t count;
    memcpy(&buffer, bytes + 72, sizeof(buffer));
    memcpy(&size, bytes + 80, sizeof(size));
    memcpy(&count, bytes + 84, sizeof(count));
    std::string text = Format("vb%u/%u/%u", bytes[0], size, count);
    // Contents are shown as first and last byte, so 64 bytes for 4 vertices may read
    // "vb1/64/4/7..9". The size test also keeps size - 1 from wrapping around at 0.
    if (buffer != nullptr && size != 0)
        text += Format("/%u..%u", buffer[0], buffer[size - 1]);
    return text;
}
}

// Stands in for a mesh buffer. It keeps only a reference to the trace, which therefore has to
// outlive it, and prefixes its lines with a name so that several buffers can share one trace.
// Mapped streams share a single block of memory.
class CommandRecordingVBO : public VBO
{
public:
    CommandRecordingVBO(std::vector<std::string>& trace, std::string name, size_t streamBytes = 64)
        : m_Trace(trace), m_Name(std::move(name)), m_Memory(streamBytes) {}

    void UpdateVertexData(const VertexBufferData& data) override { Record("UpdateVertexData " + gfxtest::Vertices(data)); }
    void UpdateIndexData(const IndexBufferData& data) override
    {
        gfxtest::IndexData indices;
        memcpy(&indices, &data, sizeof(indices));
        const uint16_t* values = static_cast<const uint16_t*>(indices.indices);
        // The values are read while the call runs, so the trace shows what the pointer held when
        // the command was executed. Three indices 4, 5, 6 with a further word of 0 give "3 0
        // 4..6"; with a count of 0 the pointer is not read and "0..0" is printed.
        Record(Format("UpdateIndexData %u %u %u..%u", indices.count, indices.further, indices.count ? values[0] : 0, indices.count ? values[indices.count - 1] : 0));
    }
    void DrawVBO(const ChannelAssigns& channels, unsigned int firstIndexByte, unsigned int indexCount, GfxPrimitiveType topology, unsigned int firstVertex, unsigned int vertexCount) override
    {
        Record(Format("DrawVBO %s %u %u %d %u %u", gfxtest::Channels(channels).c_str(), firstIndexByte, indexCount, (int)topology, firstVertex, vertexCount));
    }
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, unsigned int indexCount, GfxPrimitiveType topology, unsigned int begin, unsigned int end, unsigned int drawVertexCount) override
    {
        const uint16_t* values = static_cast<const uint16_t*>(indices);
        // First and last index are taken from the caller's memory during the call. A command that
        // carried the wrong copy shows up here, while an empty list prints zeros without reading
        // anything.
        Record(Format("DrawCustomIndexed %s %u %d %u %u %u %u..%u", gfxtest::Channels(channels).c_str(), indexCount, (int)topology, begin, end, drawVertexCount, indexCount ? values[0] : 0, indexCount ? values[indexCount - 1] : 0));
    }
    void Recreate() override { Record("Recreate"); }
    bool MapVertexStream(VertexStreamData& outData, unsigned int stream) override
    {
        // Recorded before the checks, so a map that is refused still leaves its line.
        Record(Format("Map %u", stream));
        // A refused map returns before any output field is written or the stream is marked as
        // mapped.
        if (failMap || stream >= kMaxVertexStreams)
            return false;
        outData.buffer = m_Memory.data();
        outData.channelMask = 1;
        // With a stride of one byte the vertex count equals the size of the memory, 64 by default,
        // so a caller that copies stride times count bytes fills exactly this block.
        outData.stride = 1;
        outData.vertexCount = (uint32_t)m_Memory.size();
        m_IsStreamMapped[stream] = true;
        return true;
    }
    void UnmapVertexStream(unsigned int stream) override
    {
        Record(Format("Unmap %u", stream));
        // An unmap with a stream number out of range is recorded, but must not write past the
        // array of flags.
        if (stream < kMaxVertexStreams)
            m_IsStreamMapped[stream] = false;
    }
    bool IsVertexBufferLost() const override { return false; }
    int GetRuntimeMemorySize() const override { return (int)m_Memory.size(); }
    void SetVertexStreamMode(unsigned int stream, StreamMode mode) override { Record(Format("SetVertexStreamMode %u %d", stream, (int)mode)); }
    void SetIndicesDynamic(bool dynamic) override { Record(Format("SetIndicesDynamic %d", dynamic ? 1 : 0)); }
    void UseAsStreamOutput() override { Record("UseAsStreamOutput"); }

    // Lets a test read what was written through the mapped pointer. Resizing the vector would
    // invalidate a pointer handed out earlier.
    std::vector<uint8_t>& GetMemory() { return m_Memory; }
    // Set by a test to make each following map fail until it is cleared again.
    bool failMap = false;

private:
    // Puts the buffer's name in front: for a buffer named "mesh", "Unmap 0" becomes "mesh Unmap
    // 0".
    void Record(const std::string& line) { m_Trace.push_back(m_Name + " " + line); }

    std::vector<std::string>& m_Trace;
    std::string m_Name;
    std::vector<uint8_t> m_Memory;
};

// Hands out real memory for a chunk, so that commands which fill it have somewhere to write, and
// leaves the contents in place for the test to inspect. It draws nothing and does not check that
// get, release and draw come in order.
class CommandRecordingDynamicVBO : public DynamicVBO
{
public:
    explicit CommandRecordingDynamicVBO(std::vector<std::string>& trace) : m_Trace(trace) {}

    bool GetChunk(unsigned int channelMask, unsigned int maxVertices, unsigned int maxIndices, RenderMode mode, void** outVertices, void** outIndices) override
    {
        m_Trace.push_back(Format("DynamicVBO GetChunk %u %u %u %d", channelMask, maxVertices, maxIndices, (int)mode));
        // Room is counted at 16 bytes a vertex whatever the mask, plus 16 spare bytes and one
        // spare index. Four vertices and six indices give 80 bytes and 7 indices, and a request
        // for none still yields valid pointers. Assigning also zeroes old contents and may move
        // the memory, so pointers from an earlier chunk must not be kept.
        vertices.assign(maxVertices * 16 + 16, 0);
        indices.assign(maxIndices + 1, 0);
        *outVertices = vertices.data();
        *outIndices = indices.data();
        return true;
    }
    // Only the counts are recorded; the vectors stay as they are, so a test can still compare the
    // data after the release.
    void ReleaseChunk(unsigned int vertexCount, unsigned int indexCount) override { m_Trace.push_back(Format("DynamicVBO ReleaseChunk %u %u", vertexCount, indexCount)); }
    void DrawChunk(const ChannelAssigns& channels) override { m_Trace.push_back("DynamicVBO DrawChunk " + gfxtest::Channels(channels)); }

    // Public so that tests can read the bytes and indices written into the last chunk.
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;

private:
    std::vector<std::string>& m_Trace;
};

// Measuring leaves a line but no time: the answer is whatever the test last put into the elapsed
// field, independent of the number of measurements.
class CommandRecordingTimerQuery : public GfxTimerQuery
{
public:
    explicit CommandRecordingTimerQuery(std::vector<std::string>& trace) : m_Trace(trace) {}
    void Measure() override { m_Trace.push_back("TimerQuery Measure"); }
    uint64_t GetElapsed(unsigned int flags) override
    {
        m_Trace.push_back(Format("TimerQuery GetElapsed %u", flags));
        return elapsed;
    }
    // A fixed answer that is not all ones, so by default the query counts as ready.
    uint64_t elapsed = 1000;

private:
    std::vector<std::string>& m_Trace;
};

// Most operations only write a line; those that must return an object return the address of a
// member. Such addresses serve as identities: when the object comes back in a later command, the
// line prints 1 if it is the same one. The members belong to the device and must not be deleted by
// callers.
class CommandRecordingDevice : public RecordingGfxDevice
{
public:
    // With a shared trace the lines outlive the device, for tests in which the device is destroyed
    // by its owner.
    explicit CommandRecordingDevice(std::vector<std::string>* sharedTrace = nullptr) : RecordingGfxDevice(sharedTrace), m_Dynamic(trace), m_Query(trace) {}

    void SetMaxBufferedFrames(int frames) override { Record(Format("SetMaxBufferedFrames %d", frames)); }
    // The colour has to point at four floats, as a null pointer would be read. Values travel in
    // the line itself, so the trace stays valid after the command memory is reused.
    void Clear(unsigned int flags, const float* color, float depth, int stencil) override { Record(Format("Clear %u %s %g %d", flags, gfxtest::Floats(color, 4).c_str(), depth, stencil)); }
    void SetInvertProjectionMatrix(bool enable) override { Record(Format("SetInvertProjectionMatrix %d", enable ? 1 : 0)); }
    // One field of the description is enough to show that the right record arrived. Each call
    // returns the same member, so two blend states made here cannot be told apart by address.
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override { Record(Format("CreateBlendState %u", state.srcBlend)); return &m_Blend; }
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override { Record(Format("CreateDepthState %u", state.depthFunc)); return &m_Depth; }
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override { Record(Format("CreateStencilState %u", state.readMask)); return &m_Stencil; }
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override { Record(Format("CreateRasterState %d", state.cullMode)); return &m_Raster; }
    // Prints 1 only for the address CreateBlendState returned. If the worker passed its client
    // record instead of the internal state stored in it, the line would say 0; a null state also
    // gives 0.
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override { Record(Format("SetBlendState %d %g", state == &m_Blend ? 1 : 0, alphaRef)); }
    void SetDepthState(const DeviceDepthState* state) override { Record(Format("SetDepthState %d", state == &m_Depth ? 1 : 0)); }
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override { Record(Format("SetStencilState %d %d", state == &m_Stencil ? 1 : 0, stencilRef)); }
    void SetRasterState(const DeviceRasterState* state) override { Record(Format("SetRasterState %d", state == &m_Raster ? 1 : 0)); }
    void SetSRGBWrite(bool enable) override { Record(Format("SetSRGBWrite %d", enable ? 1 : 0)); }
    void SetWireframe(bool wire) override { Record(Format("SetWireframe %d", wire ? 1 : 0)); }
    // All 16 elements are written out, so one shifted or missing float in the command stream
    // changes the line.
    void SetWorldMatrix(const float matrix[16]) override { Record("SetWorldMatrix " + gfxtest::Floats(matrix, 16)); }
    void SetViewMatrix(const float matrix[16]) override { Record("SetViewMatrix " + gfxtest::Floats(matrix, 16)); }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override { Record("SetProjectionMatrix " + gfxtest::Floats(matrix.GetPtr(), 16)); }
    void SetInverseScale(float scale) override { Record(Format("SetInverseScale %g", scale)); }
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override { Record(Format("SetNormalizationBackface %d %d", (int)mode, backface ? 1 : 0)); }
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode mode) override { Record(Format("SetFFLighting %d %d %d", on ? 1 : 0, separateSpecular ? 1 : 0, (int)mode)); }
    void SetMaterial(const float* ambient, const float* diffuse, const float* specular, const float* emissive, const float shininess) override
    {
        // Each of the four colour pointers is read for four floats; the shininess comes by value.
        // Swapped colours show up as long as the test gives them different values.
        Record(Format("SetMaterial %s %s %s %s %g", gfxtest::Floats(ambient, 4).c_str(), gfxtest::Floats(diffuse, 4).c_str(), gfxtest::Floats(specular, 4).c_str(), gfxtest::Floats(emissive, 4).c_str(), shininess));
    }
    void SetColor(const float* color) override { Record("SetColor " + gfxtest::Floats(color, 4)); }
    void SetViewport(int x, int y, int width, int height) override { Record(Format("SetViewport %d %d %d %d", x, y, width, height)); }

    TextureCombinersHandle CreateTextureCombiners(int count, const Tintcraft::TextureBinding* bindings, const Tintcraft::PropertySheet* props, bool vertexColor, bool addSpecular) override
    {
        // Remembered because SetTextureCombinersThreadable gets its arrays without a length and
        // must know how far it may read.
        m_CombinerStages = count;
        Record(Format("CreateTextureCombiners %d %d %d %d %d", count, bindings != nullptr ? 1 : 0, props != nullptr ? 1 : 0, vertexColor ? 1 : 0, addSpecular ? 1 : 0));
        // The handle wraps the address of an int that serves purely as an identity.
        return TextureCombinersHandle(&m_Combiners);
    }
    // The line is written before the reset, since the comparison needs the object the handle still
    // holds.
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override { Record(Format("DeleteTextureCombiners %d", combiners.object == &m_Combiners ? 1 : 0)); combiners.Reset(); }
    void SetTextureCombinersThreadable(TextureCombinersHandle combiners, const TexEnvData* environments, const Vector4f* colors) override
    {
        // The second stage's values where the combiners have one: the arrays hold one per stage.
        if (m_CombinerStages < 2)
        {
            // With fewer than two stages, element 1 of the arrays does not exist, so the line
            // gives the stage count instead.
            Record(Format("SetTextureCombinersThreadable %d stages %d", combiners.object == &m_Combiners ? 1 : 0, m_CombinerStages));
            return;
        }
        // Reading the second element shows that the arrays were carried over past their first
        // entry; the colour's last component stands for the whole vector.
        Record(Format("SetTextureCombinersThreadable %d %u %g", combiners.object == &m_Combiners ? 1 : 0, environments[1].textureID, colors[1].w));
    }
    void SetTextureName(TextureID texture, const char* name) override { Record(Format("SetTextureName %u %s", texture, name)); }
    void SetMaterialProperties(const MaterialPropertyBlock& block) override
    {
        // The line starts with the number of properties, followed by one "index:values" group for
        // each. A single float of 0.5 under name index 7 gives "SetMaterialProperties 1 7:0.5".
        std::string line = Format("SetMaterialProperties %d", (int)block.GetProperties().size());
        for (const MaterialPropertyBlock::Property& property : block.GetProperties())
            line += Format(" %d:%s", property.name.index, gfxtest::Floats(block.GetValues(property), property.GetFloatCount()).c_str());
        Record(line);
    }
    GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput&) override
    {
        // The whole source goes into the line, while the output argument is left untouched.
        Record("CreateGpuProgram " + source);
        // The result is the address of an int dressed up as a program: it may be compared and
        // passed back, but never dereferenced.
        return reinterpret_cast<GpuProgram*>(&m_Program);
    }
    void SetShadersThreadable(GpuProgram* programs[kShaderTypeCount], const GpuProgramParameters* params[kShaderTypeCount], const uint8_t* const buffers[kShaderTypeCount]) override
    {
        std::string line = "SetShadersThreadable";
        // Each stage adds program, parameters and the first byte of its buffer, separated by
        // slashes. A stage without a buffer ends in "-", so null stays distinct from a buffer that
        // starts with 0; a buffer that is present needs at least one byte.
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            line += Format(" %p/%p/%s", (void*)programs[stage], (const void*)params[stage], buffers[stage] != nullptr ? Format("%u", buffers[stage][0]).c_str() : "-");
        Record(line);
    }
    // Programs are printed by address and never dereferenced, so a test may pass any distinct
    // pointer value.
    void CreateShaderParameters(Tintcraft::SubProgram* program, FogMode fog) override { Record(Format("CreateShaderParameters %p %d", (void*)program, (int)fog)); }
    void DestroySubProgram(Tintcraft::SubProgram* program) override { Record(Format("DestroySubProgram %p", (void*)program)); }
    void SetConstantBufferInfo(int a, int b) override { Record(Format("SetConstantBufferInfo %d %d", a, b)); }
    // The position is read as four consecutive floats starting at x, so its fourth component
    // appears as well. The fog colour below is read the same way.
    void SetLight(int light, const GfxVertexLight& data) override { Record(Format("SetLight %d %s %g %g %g %d", light, gfxtest::Floats(&data.position.x, 4).c_str(), data.range, data.quadAtten, data.spotAngle, data.type)); }
    void SetAmbient(const float* ambient) override { Record("SetAmbient " + gfxtest::Floats(ambient, 4)); }
    void EnableFog(const GfxFogParams& fog) override { Record(Format("EnableFog %d %s %g %g %g", (int)fog.mode, gfxtest::Floats(&fog.color.x, 4).c_str(), fog.start, fog.end, fog.density)); }

    // Null until a test sets createdVBO. The device does not own the buffer, and deleting it only
    // records whether the pointer matches, so the test keeps it alive and frees it.
    VBO* CreateVBO() override { Record("CreateVBO"); return createdVBO; }
    void DeleteVBO(VBO* vbo) override { Record(Format("DeleteVBO %d", vbo == createdVBO ? 1 : 0)); }
    DynamicVBO& GetDynamicVBO() override { return m_Dynamic; }
    void BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology) override { Record(Format("BeginStaticBatching %s %d", gfxtest::Channels(channels).c_str(), (int)topology)); }
    void StaticBatchMesh(unsigned int firstVertex, unsigned int vertexCount, const IndexBufferData& indices, unsigned int firstIndexByte, unsigned int indexCount) override
    {
        // Indices go in by value because the command carries a copy: its address would differ from
        // the caller's, but its contents must not.
        Record(Format("StaticBatchMesh %u %u %s %u", firstVertex, vertexCount, gfxtest::BatchIndices(indices, firstIndexByte, indexCount).c_str(), indexCount));
    }
    // Of the matrix only the last of 16 elements is printed; a test gives that element a value of
    // its own to see that the matrix arrived to its end.
    void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType type, int further) override { Record(Format("EndStaticBatching %p %g %d %d", (void*)&vbo, matrix.GetPtr()[15], (int)type, further)); }
    void BeginDynamicBatching(const ChannelAssigns& channels, unsigned int channelMask, size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology) override
    {
        Record(Format("BeginDynamicBatching %s %u %zu %zu %d", gfxtest::Channels(channels).c_str(), channelMask, maxVertices, maxIndices, (int)topology));
    }
    void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, unsigned int firstVertex, unsigned int vertexCount, const IndexBufferData& indices, unsigned int firstIndexByte, unsigned int indexCount) override
    {
        // Vertices are shown by size, count and their first and last byte, indices one by one. The
        // window into the indices starts at firstIndexByte, as in the static case.
        Record(Format("DynamicBatchMesh %g %s %u %u %s %u", matrix.GetPtr()[15], gfxtest::Vertices(vertices).c_str(), firstVertex, vertexCount, gfxtest::BatchIndices(indices, firstIndexByte, indexCount).c_str(), indexCount));
    }
    void EndDynamicBatching(TransformType type) override { Record(Format("EndDynamicBatching %d", (int)type)); }
    void DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteRenderData* sprite, ColorRGBA32 color) override
    {
        // A null sprite is printed as "null"; otherwise the geometry is read during the call, so
        // the sprite has to be alive when the command executes.
        std::string geometry = "null";
        if (sprite != nullptr)
        {
            // Vertices contribute their x coordinate, indices their value: two vertices at 0 and 1
            // with indices 0, 1, 0 give "v2=0,1 i3=0,1,0". The count before each list makes a
            // truncated one visible.
            geometry = Format("v%zu", sprite->vertices.size());
            for (size_t i = 0; i < sprite->vertices.size(); ++i)
                geometry += Format("%c%g", i == 0 ? '=' : ',', sprite->vertices[i].pos.x);
            geometry += Format(" i%zu", sprite->indices.size());
            for (size_t i = 0; i < sprite->indices.size(); ++i)
                geometry += Format("%c%u", i == 0 ? '=' : ',', sprite->indices[i]);
        }
        // The matrix is dereferenced even when the sprite is null, so its pointer has to be valid.
        Record(Format("DynamicBatchSprite %g %s %u %u %u %u", matrix->GetPtr()[15], geometry.c_str(), color.r, color.g, color.b, color.a));
    }
    void AddBatchingStats(int tris, int verts, int calls) override
    {
        Record(Format("AddBatchingStats %d %d %d", tris, verts, calls));
        // Passed on after recording, so the base class still sees the numbers as it would without
        // this override.
        RecordingGfxDevice::AddBatchingStats(tris, verts, calls);
    }
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override { Record(Format("DeleteGPUSkinningInfo %p", (void*)info)); }
    void SkinOnGPU(GPUSkinningInfo* info, bool last) override { Record(Format("SkinOnGPU %p %d", (void*)info, last ? 1 : 0)); }
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const BoneInfluence* influences, bool dirty) override
    {
        // Source vertices and influences are compared by address, not by content, so the command
        // has to deliver the very pointers the caller gave.
        Record(Format("UpdateSkinSourceData %p %p %p %d", (void*)info, vertices, (const void*)influences, dirty ? 1 : 0));
    }
    void UpdateSkinBonePoses(GPUSkinningInfo* info, const int count, const Matrix4x4f* poses) override
    {
        // Prints the last element of the last pose, which checks the far end of the array: with
        // count 3 that is element 15 of pose 2. A count of 0 prints 0 and does not read the array.
        Record(Format("UpdateSkinBonePoses %p %d %g", (void*)info, count, count > 0 ? poses[count - 1].GetPtr()[15] : 0.0f));
    }

    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth, TextureDimension dim, RenderTextureFormat format, unsigned int flags) override
    {
        Record(Format("CreateRenderColorSurface %u %d %d %d %d %d %d %u", texture, width, height, samples, depth, (int)dim, (int)format, flags));
        // Each colour surface made here gets this same member, so the trace can tell colour from
        // depth but not one colour surface from another.
        return RenderSurfaceHandle(&colorSurface);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, TextureDimension dim, DepthBufferFormat format, unsigned int flags) override
    {
        Record(Format("CreateRenderDepthSurface %u %d %d %d %d %d %u", texture, width, height, samples, (int)dim, (int)format, flags));
        return RenderSurfaceHandle(&depthSurface);
    }
    // The name has to be taken before the reset; afterwards the handle would read "none".
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override { Record("DestroyRenderSurface " + SurfaceName(surface)); surface.Reset(); }
    void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel, CubemapFace face) override
    {
        // Names the last colour target, which shows that the array arrived to its end. The
        // overload with flags names the first one instead. With a count of 0 both print "-" and
        // leave the array alone.
        Record(Format("SetRenderTargets %d %s %s %d %d", count, count > 0 ? SurfaceName(colors[count - 1]).c_str() : "-", SurfaceName(depth).c_str(), mipLevel, (int)face));
    }
    void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel, CubemapFace face, unsigned int flags) override
    {
        Record(Format("SetRenderTargets %d %s %s %d %d flags %u", count, count > 0 ? SurfaceName(colors[0]).c_str() : "-", SurfaceName(depth).c_str(), mipLevel, (int)face, flags));
    }
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override { Record("ResolveColorSurface " + SurfaceName(source) + " " + SurfaceName(destination)); }
    void DiscardContents(RenderSurfaceHandle& surface) override { Record("DiscardContents " + SurfaceName(surface)); }
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override { Record("ResolveDepthIntoTexture " + SurfaceName(color) + " " + SurfaceName(depth)); }
    // The surface is given by name, the two masks as plain numbers, so flags and keep can be told
    // apart only if the test makes them differ.
    void SetSurfaceFlags(RenderSurfaceHandle surface, unsigned int flags, unsigned int keep) override { Record(Format("SetSurfaceFlags %s %u %u", SurfaceName(surface).c_str(), flags, keep)); }

    void UploadTexture2D(TextureID texture, TextureDimension dim, uint8_t* data, int size, int width, int height, unsigned int format, int mips, unsigned int flags, int skip, TextureUsageMode usage, TextureColorSpace space) override
    {
        // Kept so that a test can compare addresses and tell whether the upload used the caller's
        // memory or a copy. It should be compared, not read, once the command is done, since a
        // copy may be gone by then.
        lastUploadData = data;
        // The pixels are summed up as size, first byte and last byte by the Data helper; the rest
        // of the line follows the argument order.
        Record(Format("UploadTexture2D %u %d %s %d %d %u %d %u %d %d %d", texture, (int)dim, Data(data, size).c_str(), width, height, format, mips, flags, skip, (int)usage, (int)space));
    }
    void UploadTextureSubData2D(TextureID texture, uint8_t* data, int size, int mip, int x, int y, int width, int height, unsigned int format, TextureColorSpace space) override
    {
        Record(Format("UploadTextureSubData2D %u %s %d %d %d %d %d %u %d", texture, Data(data, size).c_str(), mip, x, y, width, height, format, (int)space));
    }
    void UploadTextureCube(TextureID texture, uint8_t* data, int size, int faceSize, int dimension, unsigned int format, int mips, unsigned int flags, TextureColorSpace space) override
    {
        Record(Format("UploadTextureCube %u %s %d %d %u %d %u %d", texture, Data(data, size).c_str(), faceSize, dimension, format, mips, flags, (int)space));
    }
    void UploadTexture3D(TextureID texture, uint8_t* data, int size, int width, int height, int depth, unsigned int format, int mips, unsigned int flags) override
    {
        Record(Format("UploadTexture3D %u %s %d %d %d %u %d %u", texture, Data(data, size).c_str(), width, height, depth, format, mips, flags));
    }

    void AcquireThreadOwnership() override { Record("AcquireThreadOwnership"); }
    void ReleaseThreadOwnership() override { Record("ReleaseThreadOwnership"); }
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* pixels) override
    {
        // Records where the pixels should go but writes none, and reports success. A test that
        // looks into the buffer finds its own earlier contents; the readback below treats its
        // image the same way.
        Record(Format("CaptureScreenshot %d %d %d %d %p", left, bottom, width, height, (void*)pixels));
        return true;
    }
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) override
    {
        Record(Format("ReadbackImage %p %d %d %d %d %d %d", (void*)&image, left, bottom, width, height, destX, destY));
        return true;
    }
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width, int height) override
    {
        Record(Format("GrabIntoRenderTexture %s %s %d %d %d %d", SurfaceName(color).c_str(), SurfaceName(depth).c_str(), x, y, width, height));
    }
    void SetActiveContext(void* context) override { Record(Format("SetActiveContext %p", context)); }
    void SaveDrawStats() override { Record("SaveDrawStats"); }
    void RestoreDrawStats() override { Record("RestoreDrawStats"); }
    // Copies the text into the trace, so the name needs to be terminated and valid only for the
    // duration of the call.
    void BeginProfileEvent(const char* name) override { Record(Format("BeginProfileEvent %s", name)); }
    void EndProfileEvent() override { Record("EndProfileEvent"); }
    // There is one query per device; a test that creates two gets the same address twice, and both
    // share one elapsed value.
    GfxTimerQuery* CreateTimerQuery() override { Record("CreateTimerQuery"); return &m_Query; }
    void DeleteTimerQuery(GfxTimerQuery* query) override { Record(Format("DeleteTimerQuery %d", query == &m_Query ? 1 : 0)); }
    void InsertCustomMarker(int marker) override { Record(Format("InsertCustomMarker %d", marker)); }

    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override { Record(Format("SetComputeBufferData %u %s", buffer, Data(static_cast<const uint8_t*>(data), (int)size).c_str())); }
    // Prints the destination's address and leaves its memory unchanged, whereas the set operation
    // above reads its data for the first and last byte.
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override { Record(Format("GetComputeBufferData %u %p %zu", buffer, destination, size)); }
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, unsigned int offset) override { Record(Format("CopyComputeBufferCount %u %u %u", source, destination, offset)); }
    void SetRandomWriteTargetTexture(int index, TextureID texture) override { Record(Format("SetRandomWriteTargetTexture %d %u", index, texture)); }
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override { Record(Format("SetRandomWriteTargetBuffer %d %u", index, buffer)); }
    void ClearRandomWriteTargets() override { Record("ClearRandomWriteTargets"); }
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override
    {
        Record(Format("CreateComputeProgram %s", Data(code, (int)size).c_str()));
        // Points at the same member that GetComputeObject returns, so a test can check which
        // object ended up in its record.
        return ComputeProgramHandle(&m_Compute);
    }
    void DestroyComputeProgram(ComputeProgramHandle& program) override { Record(Format("DestroyComputeProgram %d", program.object == &m_Compute ? 1 : 0)); }
    void CreateComputeConstantBuffers(unsigned int count, const unsigned int* sizes, ConstantBufferHandle* handles) override
    {
        std::string line = Format("CreateComputeConstantBuffers %u", count);
        for (unsigned int i = 0; i < count; ++i)
        {
            line += Format(" %u", sizes[i]);
            // Handles cycle through four members: buffers 0 to 3 get distinct objects, and the
            // fifth gets the first one's again. Tests that need to tell buffers apart should stay
            // within four.
            handles[i] = ConstantBufferHandle(&m_ConstBuffers[i % 4]);
        }
        Record(line);
    }
    void DestroyComputeConstantBuffers(unsigned int count, ConstantBufferHandle* handles) override
    {
        std::string line = Format("DestroyComputeConstantBuffers %u", count);
        for (unsigned int i = 0; i < count; ++i)
            line += Format(" %d", ConstBufferIndex(handles[i]));
        Record(line);
    }
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, unsigned int flags) override { Record(Format("CreateComputeBuffer %u %zu %zu %u", buffer, count, stride, flags)); }
    void DestroyComputeBuffer(ComputeBufferID buffer) override { Record(Format("DestroyComputeBuffer %u", buffer)); }
    void UpdateComputeConstantBuffers(unsigned int count, ConstantBufferHandle* handles, unsigned int dirty, size_t size, const uint8_t* data, const unsigned int* first, const unsigned int* second, const int* third) override
    {
        std::string line = Format("UpdateComputeConstantBuffers %u %u %s", count, dirty, Data(data, (int)size).c_str());
        for (unsigned int i = 0; i < count; ++i)
            line += Format(" %d:%u/%u/%d", ConstBufferIndex(handles[i]), first[i], second[i], third[i]);
        Record(line);
    }
    void UpdateComputeResources(unsigned int textureCount, const TextureID* textures, const int* textureBindings, unsigned int samplerCount, const unsigned int* samplers,
        unsigned int inputCount, const ComputeBufferID* inputs, const int* inputBindings, unsigned int outputCount, const ComputeBufferID* outputs, const TextureID* outputTextures, const unsigned int* outputBindings) override
    {
        // Four groups follow each other, each opened by a letter and its count, which is printed
        // even when it is 0 so the borders stay clear. One texture 5 at binding 0, one sampler 9,
        // no inputs and one output 7 with texture 0 at binding 2 give "t1 5/0 s1 9 i0 o1 7/0/2".
        std::string line = Format("UpdateComputeResources t%u", textureCount);
        for (unsigned int i = 0; i < textureCount; ++i)
            line += Format(" %u/%d", textures[i], textureBindings[i]);
        line += Format(" s%u", samplerCount);
        for (unsigned int i = 0; i < samplerCount; ++i)
            line += Format(" %u", samplers[i]);
        line += Format(" i%u", inputCount);
        for (unsigned int i = 0; i < inputCount; ++i)
            line += Format(" %u/%d", inputs[i], inputBindings[i]);
        line += Format(" o%u", outputCount);
        // Outputs read three parallel arrays, one more than textures and inputs, so each of the
        // three needs outputCount entries.
        for (unsigned int i = 0; i < outputCount; ++i)
            line += Format(" %u/%u/%u", outputs[i], outputTextures[i], outputBindings[i]);
        Record(line);
    }
    // The leading 1 shows that the worker resolved its record to the handle made by
    // CreateComputeProgram; the three group counts follow in x, y, z order.
    void DispatchComputeProgram(ComputeProgramHandle program, unsigned int x, unsigned int y, unsigned int z) override { Record(Format("DispatchComputeProgram %d %u %u %u", program.object == &m_Compute ? 1 : 0, x, y, z)); }
    void DrawNullGeometry(GfxPrimitiveType topology, int vertices, int instances) override { Record(Format("DrawNullGeometry %d %d %d", (int)topology, vertices, instances)); }
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, unsigned int offset) override { Record(Format("DrawNullGeometryIndirect %d %u %u", (int)topology, buffer, offset)); }

    CommandRecordingDynamicVBO& GetRecordingDynamicVBO() { return m_Dynamic; }
    CommandRecordingTimerQuery& GetTimerQuery() { return m_Query; }
    std::string SurfaceName(RenderSurfaceHandle handle) const
    {
        // Surfaces are recognised by address alone. "other" means a valid handle to none of the
        // four members, as a client record passed on without being translated would give; "none"
        // means an invalid handle.
        if (handle.object == &colorSurface)
            return "color";
        if (handle.object == &depthSurface)
            return "depth";
        if (handle.object == &backColor)
            return "backColor";
        if (handle.object == &backDepth)
            return "backDepth";
        return handle.IsValid() ? "other" : "none";
    }
    void* GetComputeObject() { return &m_Compute; }

    RenderSurfaceBase colorSurface {};
    RenderSurfaceBase depthSurface {};
    // These two are never returned by the create calls; they give a test separate identities with
    // names of their own in the trace.
    RenderSurfaceBase backColor {};
    RenderSurfaceBase backDepth {};
    VBO* createdVBO = nullptr;
    const uint8_t* lastUploadData = nullptr;

private:
    static std::string Data(const uint8_t* data, int size)
    {
        // Null or empty data prints only the size, so a null pointer with size 5 gives "[5]".
        // Otherwise the bytes 1, 2, 3 give "[3:1..3]", which shows both ends of a copied block
        // without filling the trace.
        if (data == nullptr || size <= 0)
            return Format("[%d]", size);
        return Format("[%d:%u..%u]", size, data[0], data[size - 1]);
    }
    int ConstBufferIndex(ConstantBufferHandle handle) const
    {
        for (int i = 0; i < 4; ++i)
            if (handle.object == &m_ConstBuffers[i])
                return i;
        // 9 lies outside the valid positions 0 to 3 and marks a foreign object, while -1 marks a
        // handle that holds none.
        return handle.IsValid() ? 9 : -1;
    }

    // Both helpers write into the base class's trace, which exists by the time they are
    // constructed, so their lines fall in order between the device's own.
    CommandRecordingDynamicVBO m_Dynamic;
    CommandRecordingTimerQuery m_Query;
    DeviceBlendState m_Blend {};
    DeviceDepthState m_Depth {};
    DeviceStencilState m_Stencil {};
    DeviceRasterState m_Raster {};
    int m_Combiners = 0;
    // Overwritten by each CreateTextureCombiners call, so it describes the combiners made last.
    int m_CombinerStages = 0;
    int m_Program = 0;
    int m_Compute = 0;
    int m_ConstBuffers[4] = {};
};
