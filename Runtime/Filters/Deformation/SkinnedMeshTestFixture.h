// Test support for skinned mesh renderers: a device whose vertex buffers keep what they are given
// and map it for the skinning jobs (so a test reads the skinned vertices back), that can skin on
// the GPU and keeps fence numbers; a two-bone bar mesh; and a fixture that builds bones and
// renderers and runs frames of culling and skinning.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Filters/Deformation/MeshSkinning.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Framework/RecordingGfxDevice.h"

// Keeps the vertices it is given; stream 0 maps onto that copy.
class SkinningTestVBO : public VBO
{
    std::vector<std::string>& m_Trace;

public:
    SkinningTestVBO(std::vector<std::string>& trace, std::string bufferName) : m_Trace(trace), name(std::move(bufferName)) {}

    void UpdateVertexData(const VertexBufferData& data) override
    {
        m_Trace.push_back(name + Format(" UpdateVertexData %u", data.vertexCount));
        memcpy(m_Streams, data.streams, sizeof(m_Streams));
        memcpy(channels, data.channels, sizeof(channels));
        // Without vertex data the buffer is made empty, to be filled through the mapped stream.
        if (data.buffer != nullptr)
            vertices.assign(data.buffer, data.buffer + data.bufferSize);
        else
            vertices.assign(data.bufferSize, 0);
        vertexCount = data.vertexCount;
    }
    void UpdateIndexData(const IndexBufferData& data) override
    {
        m_Trace.push_back(name + Format(" UpdateIndexData %u", data.count));
        indexCount = data.count;
    }
    void DrawVBO(const ChannelAssigns&, unsigned int firstIndexByte, unsigned int count, GfxPrimitiveType, unsigned int, unsigned int) override
    {
        m_Trace.push_back(name + Format(" DrawVBO %u %u", firstIndexByte, count));
    }
    void DrawCustomIndexed(const ChannelAssigns&, void*, unsigned int, GfxPrimitiveType, unsigned int, unsigned int, unsigned int) override {}
    bool MapVertexStream(VertexStreamData& out, unsigned int stream) override
    {
        m_Trace.push_back(name + Format(" Map %u", stream));
        if (failMap || stream >= kMaxVertexStreams || vertices.empty())
            return false;
        out.buffer = vertices.data() + m_Streams[stream].offset;
        out.channelMask = m_Streams[stream].channelMask;
        out.stride = m_Streams[stream].stride;
        out.vertexCount = vertexCount;
        m_IsStreamMapped[stream] = true;
        return true;
    }
    void UnmapVertexStream(unsigned int stream) override
    {
        m_Trace.push_back(name + Format(" Unmap %u", stream));
        if (stream < kMaxVertexStreams)
            m_IsStreamMapped[stream] = false;
    }
    bool IsVertexBufferLost() const override { return lost; }
    void SetMappedFromRenderThread(bool fromRenderThread) override { m_Trace.push_back(name + Format(" SetMappedFromRenderThread %d", fromRenderThread ? 1 : 0)); }
    void SetVertexStreamMode(unsigned int stream, StreamMode mode) override
    {
        m_Trace.push_back(name + Format(" SetVertexStreamMode %u %d", stream, (int)mode));
        VBO::SetVertexStreamMode(stream, mode);
    }
    void SetIndicesDynamic(bool dynamic) override
    {
        m_Trace.push_back(name + Format(" SetIndicesDynamic %d", dynamic ? 1 : 0));
        VBO::SetIndicesDynamic(dynamic);
    }
    void UseAsStreamOutput() override { m_Trace.push_back(name + " UseAsStreamOutput"); }
    int GetRuntimeMemorySize() const override { return (int)vertices.size(); }

    // The value of a channel of vertex v as stream 0 holds it now.
    template<class T>
    T Read(unsigned int v, ShaderChannel channel) const
    {
        T value;
        memcpy(&value, vertices.data() + m_Streams[0].offset + (size_t)v * m_Streams[0].stride + channels[channel].offset, sizeof(value));
        return value;
    }
    Vector3f Position(unsigned int v) const { return Read<Vector3f>(v, kShaderChannelVertex); }
    uint32_t Stride() const { return m_Streams[0].stride; }

    std::string name;
    std::vector<uint8_t> vertices;
    ChannelInfo channels[kShaderChannelCount] = {};
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    bool lost = false;
    bool failMap = false;
};

// Numbers its buffers ("vbo1", "vbo2", ...) in the trace, skins on the GPU when asked to, and
// counts fences as a device with a render thread does.
class SkinningTestDevice : public RecordingGfxDevice
{
public:
    VBO* CreateVBO() override
    {
        SkinningTestVBO* vbo = KORVA_NEW(SkinningTestVBO, kMemGfxDevice)(trace, "vbo" + std::to_string(++m_MadeBuffers));
        OnCreateVBO(vbo);
        Record("CreateVBO " + vbo->name);
        return vbo;
    }
    void DeleteVBO(VBO* vbo) override
    {
        if (vbo == nullptr)
            return;
        Record("DeleteVBO " + static_cast<SkinningTestVBO*>(vbo)->name);
        OnDeleteVBO(vbo);
        KORVA_DELETE(vbo, kMemGfxDevice);
    }
    GPUSkinningInfo* CreateGPUSkinningInfo() override
    {
        if (!skinsOnGPU)
            return nullptr;
        ++liveSkinningInfos;
        return KORVA_NEW(GPUSkinningInfo, kMemGfxDevice)();
    }
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override
    {
        if (info == nullptr)
            return;
        --liveSkinningInfos;
        KORVA_DELETE(info, kMemGfxDevice);
    }
    void SkinOnGPU(GPUSkinningInfo* info, bool last) override
    {
        Record(Format("SkinOnGPU %s last %d", NameOf(info->GetDestVBO()).c_str(), last ? 1 : 0));
    }
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void*, const BoneInfluence*, bool dirty) override
    {
        Record(Format("UpdateSkinSourceData %s bones %d dirty %d", NameOf(info->GetDestVBO()).c_str(), info->GetBonesPerVertex(), dirty ? 1 : 0));
    }
    void UpdateSkinBonePoses(GPUSkinningInfo*, const int count, const Matrix4x4f* poses) override
    {
        Record(Format("UpdateSkinBonePoses %d", count));
        gpuPoses.assign(poses, poses + count);
    }
    void BeginSkinning(int count) override
    {
        Record(Format("BeginSkinning %d", count));
        RecordingGfxDevice::BeginSkinning(count);
    }
    bool SkinMesh(const SkinMeshInfo& info, VBO* vbo) override
    {
        Record(Format("SkinMesh bones %d blendshapes %d into %s", info.boneCount, info.blendshapeCount, vbo != nullptr ? NameOf(vbo).c_str() : "memory"));
        return RecordingGfxDevice::SkinMesh(info, vbo);
    }
    void EndSkinning() override
    {
        Record("EndSkinning");
        RecordingGfxDevice::EndSkinning();
    }
    unsigned int GetNextCPUFence() override { return m_Fences + 1; }
    unsigned int InsertCPUFence() override
    {
        Record("InsertCPUFence");
        return ++m_Fences;
    }
    void WaitOnCPUFence(unsigned int fence) override { Record(Format("WaitOnCPUFence %u", fence)); }

    static std::string NameOf(VBO* vbo) { return vbo != nullptr ? static_cast<SkinningTestVBO*>(vbo)->name : "none"; }

    // CreateGPUSkinningInfo makes one: the device skins on the GPU.
    bool skinsOnGPU = false;
    int liveSkinningInfos = 0;
    std::vector<Matrix4x4f> gpuPoses;

private:
    int m_MadeBuffers = 0;
    unsigned int m_Fences = 0;
};

// A bar of two quads along y, 0.4 wide: the lower one (y -0.8 to 0) follows bone 0, placed at
// (0, -0.8, 0) when bound, and the upper one (y 0 to 0.8) bone 1, at the origin. Vertices 0-3
// are the lower quad, 4-7 the upper, each counter-clockwise from its lower left.
struct SkinnedBar
{
    static const int kVertexCount = 8;

    static Vector3f Corner(int v)
    {
        const float x = (v % 4 == 0 || v % 4 == 3) ? -0.2f : 0.2f;
        const float y = (v < 4 ? -0.8f : 0.0f) + ((v % 4) >= 2 ? 0.8f : 0.0f);
        return Vector3f(x, y, 0.0f);
    }
    static int BoneOf(int v) { return v < 4 ? 0 : 1; }
    static Vector3f BindPosition(int bone) { return bone == 0 ? Vector3f(0.0f, -0.8f, 0.0f) : Vector3f::zero; }
};

// Turns a bone about z.
inline Quaternionf SkinnedTestRotationZ(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half));
}

class SkinnedMeshFixture : public RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        CreateJobScheduler();
        SetGfxDevice(&device);
        SetIsWorldPlaying(true);
    }
    void TearDown() override
    {
        // The renderers give their buffers back while the device is there.
        RendererFixture::TearDown();
        SetGfxDevice(nullptr);
        DestroyJobScheduler();
    }

    // The bar mesh: positions, normals, tangents and red colours, one bone per vertex (or no
    // bone weights at all), and the bind poses of the two bones.
    Mesh* MakeBarMesh(bool boneWeights = true)
    {
        Mesh* mesh = Make<Mesh>(kMeshClassID);
        mesh->SetName("Bar");
        Vector3f positions[SkinnedBar::kVertexCount];
        Vector3f normals[SkinnedBar::kVertexCount];
        Vector4f tangents[SkinnedBar::kVertexCount];
        ColorRGBA32 colors[SkinnedBar::kVertexCount];
        BoneInfluence influences[SkinnedBar::kVertexCount] = {};
        for (int v = 0; v < SkinnedBar::kVertexCount; ++v)
        {
            positions[v] = SkinnedBar::Corner(v);
            normals[v] = Vector3f(0.0f, 0.0f, 1.0f);
            tangents[v] = Vector4f(1.0f, 0.0f, 0.0f, -1.0f);
            colors[v] = ColorRGBA32(255, 0, 0, 255);
            influences[v].weight[0] = 1.0f;
            influences[v].boneIndex[0] = SkinnedBar::BoneOf(v);
        }
        mesh->SetVertices(positions, SkinnedBar::kVertexCount);
        mesh->SetNormals(normals, SkinnedBar::kVertexCount);
        mesh->SetTangents(tangents, SkinnedBar::kVertexCount);
        mesh->SetColors(colors, SkinnedBar::kVertexCount);
        const uint16_t indices[12] = { 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7 };
        EXPECT_TRUE(mesh->SetIndices(indices, 12, 0, kPrimitiveTriangles));
        if (boneWeights)
        {
            EXPECT_TRUE(mesh->SetBoneWeights(influences, SkinnedBar::kVertexCount));
        }
        Matrix4x4f bindposes[2];
        for (int bone = 0; bone < 2; ++bone)
            bindposes[bone].SetTranslate(-SkinnedBar::BindPosition(bone));
        mesh->SetBindposes(bindposes, 2);
        return mesh;
    }

    // One channel "Stretch" of one frame at full weight 100 that moves the upper quad's top
    // vertices up by 1.
    static void AddStretchShape(Mesh& mesh, const char* name = "Stretch")
    {
        BlendShapeData shapes;
        dynamic_array<Vector3f> deltas(SkinnedBar::kVertexCount, Vector3f::zero, kMemTempAlloc);
        deltas[6] = deltas[7] = Vector3f(0.0f, 1.0f, 0.0f);
        shapes.shapes.resize_initialized(1);
        SetBlendShapeVertices(deltas, dynamic_array<Vector3f>(kMemTempAlloc), dynamic_array<Vector3f>(kMemTempAlloc), shapes.vertices, shapes.shapes[0]);
        shapes.fullWeights.push_back(100.0f);
        shapes.channels.resize(1);
        InitializeChannel(name, 0, 1, shapes.channels[0]);
        mesh.SwapBlendShapeData(shapes);
    }

    Transform* MakeBone(const char* name, const Vector3f& position)
    {
        Korva::GameObject* gameObject = MakeGameObject(name);
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        transform->SetLocalPosition(position);
        gameObject->AddComponentInternal(transform);
        return transform;
    }

    // The bar's two bones at their bind positions.
    std::vector<Transform*> MakeBarBones()
    {
        return { MakeBone("Bone0", SkinnedBar::BindPosition(0)), MakeBone("Bone1", SkinnedBar::BindPosition(1)) };
    }

    // A renderer of the mesh with the bones, four bones per vertex, on an active game object at
    // the position (it registers at the next drain).
    // A mesh with the given number of blend-shape channels (one frame each) and no bones.
    Mesh* MakeShapedMesh(int channels)
    {
        Mesh* mesh = MakeBarMesh(false);
        BlendShapeData shapes;
        dynamic_array<Vector3f> deltas(SkinnedBar::kVertexCount, Vector3f(0.0f, 1.0f, 0.0f), kMemTempAlloc);
        shapes.shapes.resize_initialized((size_t)channels);
        shapes.channels.resize((size_t)channels);
        for (int c = 0; c < channels; ++c)
        {
            SetBlendShapeVertices(deltas, dynamic_array<Vector3f>(kMemTempAlloc), dynamic_array<Vector3f>(kMemTempAlloc), shapes.vertices, shapes.shapes[(size_t)c]);
            shapes.fullWeights.push_back(100.0f);
            InitializeChannel(("Shape" + std::to_string(c)).c_str(), c, 1, shapes.channels[(size_t)c]);
        }
        mesh->SwapBlendShapeData(shapes);
        return mesh;
    }

    SkinnedMeshRenderer* MakeSkinned(Mesh* mesh, const std::vector<Transform*>& bones, const char* name = "Skin", const Vector3f& position = Vector3f::zero, bool activate = true)
    {
        Korva::GameObject* gameObject = MakeGameObject(name);
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        transform->SetLocalPosition(position);
        gameObject->AddComponentInternal(transform);
        SkinnedMeshRenderer* renderer = Make<SkinnedMeshRenderer>(kSkinnedMeshRendererClassID);
        renderer->Reset();
        renderer->SetQuality(4);
        SkinnedMeshRenderer::Bones bonePointers(kMemTempAlloc);
        for (Transform* bone : bones)
            bonePointers.push_back(PPtr<Transform>(bone));
        renderer->Setup(mesh, bonePointers);
        gameObject->AddComponentInternal(renderer);
        if (activate)
            gameObject->Activate();
        return renderer;
    }

    // One frame as the player runs it: last frame's invisible renderers are told, the queued
    // renderers are updated, the visible ones skinned, then the cameras see the given ones.
    void Frame(const std::vector<Renderer*>& seen)
    {
        TheScene().NotifyInvisible();
        Drain();
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
        NotifyVisible(seen);
    }

    static SkinningTestVBO* BufferOf(const SkinnedMeshRenderer& renderer) { return static_cast<SkinningTestVBO*>(renderer.GetDeviceBuffer()); }

    // The trace lines that begin with one of the prefixes, taken off the trace.
    std::vector<std::string> TakeTrace(const std::vector<std::string>& prefixes)
    {
        std::vector<std::string> kept;
        for (const std::string& line : device.trace)
        {
            for (const std::string& prefix : prefixes)
            {
                if (line.compare(0, prefix.size(), prefix) == 0)
                {
                    kept.push_back(line);
                    break;
                }
            }
        }
        device.trace.clear();
        return kept;
    }

    SkinningTestDevice device;
};
