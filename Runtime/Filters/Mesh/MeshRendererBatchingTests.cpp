// Runs of mesh renderers handed to the batch collector, on a device that records its batching
// calls and its buffers' draws: static runs and their index limit, the dynamic batching limits of
// a submesh and a pass, what never batches, the build setting, and the transform type of a
// uniformly scaled batch.
#include "Runtime/Filters/Mesh/MeshRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/BatchRenderer.h"
#include "Runtime/Filters/Mesh/MeshRendererTestFixture.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Tests/Framework/RecordingGfxDevice.h"

namespace
{
typedef std::vector<std::string> Trace;

// Records each draw of a mesh's own buffer.
class DrawRecordingVBO : public VBO
{
public:
    // Keeps a reference to the device, so the buffer must not outlive it.
    explicit DrawRecordingVBO(RecordingGfxDevice& device) : m_Device(device) {}
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    // Notes counts and topology only. A draw from the wrong first index or first vertex would
    // leave the same line.
    void DrawVBO(const ChannelAssigns&, unsigned int, unsigned int indexCount, GfxPrimitiveType topology, unsigned int, unsigned int vertexCount) override
    {
        m_Device.Record(Format("Draw %u %u %d", vertexCount, indexCount, (int)topology));
    }
    void DrawCustomIndexed(const ChannelAssigns&, void*, unsigned int, GfxPrimitiveType, unsigned int, unsigned int, unsigned int) override {}
    // Reports that mapping failed, so no caller gets memory to write to.
    bool MapVertexStream(VertexStreamData&, unsigned int) override { return false; }
    void UnmapVertexStream(unsigned int) override {}
    // Never lost, so no test has to deal with restoring the contents.
    bool IsVertexBufferLost() const override { return false; }
    int GetRuntimeMemorySize() const override { return 0; }

private:
    RecordingGfxDevice& m_Device;
};

class BatchRecordingDevice : public RecordingGfxDevice
{
public:
    // Every mesh buffer comes from here, which puts single draws in the same trace as the batching
    // calls. DeleteVBO frees with the matching macro and label.
    VBO* CreateVBO() override { return KORVA_NEW(DrawRecordingVBO, kMemGfxDevice)(*this); }
    void DeleteVBO(VBO* vbo) override
    {
        // The base class is told while the buffer still exists.
        OnDeleteVBO(vbo);
        KORVA_DELETE(vbo, kMemGfxDevice);
    }
    void BeginStaticBatching(const ChannelAssigns&, GfxPrimitiveType topology) override { Record(Format("BeginStaticBatching %d", (int)topology)); }
    void StaticBatchMesh(unsigned int firstVertex, unsigned int vertexCount, const IndexBufferData&, unsigned int firstByte, unsigned int indexCount) override
    {
        // Records the ranges as well as the counts, so a test can tell which submesh of the
        // combined mesh was taken.
        Record(Format("StaticBatchMesh %u %u %u %u", firstVertex, vertexCount, firstByte, indexCount));
    }
    void EndStaticBatching(VBO&, const Matrix4x4f&, TransformType type, int) override { Record(Format("EndStaticBatching %d", (int)type)); }
    void BeginDynamicBatching(const ChannelAssigns&, unsigned int channelMask, size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology) override
    {
        // Records the totals reserved for the batch, which the tests compare with the sum of the
        // meshes that follow.
        Record(Format("BeginDynamicBatching %u %zu %zu %d", channelMask, maxVertices, maxIndices, (int)topology));
    }
    void DynamicBatchMesh(const Matrix4x4f&, const VertexBufferData&, unsigned int, unsigned int vertexCount, const IndexBufferData&, unsigned int, unsigned int indexCount) override
    {
        Record(Format("DynamicBatchMesh %u %u", vertexCount, indexCount));
    }
    void EndDynamicBatching(TransformType type) override { Record(Format("EndDynamicBatching %d", (int)type)); }
    unsigned int InsertCPUFence() override
    {
        Record("InsertCPUFence");
        // The first fence is 1. GetNextCPUFence returns the number that the next call here will
        // return, the pairing RenderDynamicRun relies on, and leaves no line in the trace.
        return ++m_Fence;
    }
    unsigned int GetNextCPUFence() override { return m_Fence + 1; }

private:
    unsigned int m_Fence = 0;
};

// Appears as channel mask 7 in the expected traces.
const unsigned int kThreeChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor);
// The fourth channel takes a mesh of 300 vertices from 900 vertex channels to 1,200.
const unsigned int kFourChannels = kThreeChannels | (1u << kShaderChannelTexCoord0);

class MeshRendererBatchingTest : public MeshRendererFixture
{
protected:
    void SetUp() override
    {
        MeshRendererFixture::SetUp();
        // Installed before any mesh is made, so that buffers are created by the recording device.
        SetGfxDevice(&m_Device);
        m_BuildSettings = static_cast<BuildSettings*>(CreateGameManager(kBuildSettingsClassID));
        SetManagerPtrInContext(ManagerContext::kBuildSettings, m_BuildSettings);
        // The default for every test; one that needs another mask calls Channels again.
        Channels(kThreeChannels);
    }
    void TearDown() override
    {
        // The order matters: the settings are unregistered before they are destroyed, and the
        // fixture cleans up while the device is still installed, since buffers go back through
        // DeleteVBO.
        SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
        DestroySingleObject(m_BuildSettings);
        MeshRendererFixture::TearDown();
        SetGfxDevice(nullptr);
    }

    void Channels(unsigned int mask)
    {
        // The collector batches only passes that read positions as positions.
        const VertexComponent targets[] = { kVertexCompVertex, kVertexCompNormal, kVertexCompColor, kVertexCompTexCoord0 };
        // Paired with targets by position, so the two arrays must keep the same order and length.
        const ShaderChannel sources[] = { kShaderChannelVertex, kShaderChannelNormal, kShaderChannelColor, kShaderChannelTexCoord0 };
        // Starts from nothing, so channels bound by an earlier call don't linger when a test
        // narrows the mask.
        m_Channels = ChannelAssigns();
        for (int i = 0; i < 4; ++i)
            if ((mask & (1u << sources[i])) != 0)
                m_Channels.Bind(sources[i], targets[i]);
    }

    // count vertices at (i, 2i, 0), all used by consecutive triangles (or one strip), in one
    // submesh of that topology.
    Mesh* MakeSmallMesh(unsigned int count, GfxPrimitiveType topology = kPrimitiveTriangles)
    {
        Mesh* mesh = Make<Mesh>(kMeshClassID);
        std::vector<Vector3f> positions;
        for (unsigned int i = 0; i < count; ++i)
            positions.push_back(Vector3f((float)i, 2.0f * (float)i, 0.0f));
        mesh->SetVertices(positions.data(), positions.size());
        std::vector<uint32_t> indices;
        if (topology == kPrimitiveTriangles)
        {
            // Whole triangles only; left-over vertices are picked up by one extra triangle that
            // overlaps the last. For 301 vertices, 100 triangles reach vertex 299 and the extra
            // one is 298, 299, 300, which makes 303 indices.
            for (unsigned int i = 0; i + 2 < count; i += 3)
                indices.insert(indices.end(), { i, i + 1, i + 2 });
            // The submesh spans every vertex.
            if (count % 3 != 0 && count >= 3)
                indices.insert(indices.end(), { count - 3, count - 2, count - 1 });
        }
        else
        {
            // Any other topology gets each vertex once, in order, so index and vertex counts are
            // equal.
            for (unsigned int i = 0; i < count; ++i)
                indices.push_back(i);
        }
        EXPECT_TRUE(mesh->SetIndices(indices.data(), (unsigned int)indices.size(), 0, topology));
        return mesh;
    }

    // A combined mesh of three vertices whose submeshes repeat its triangle that many times.
    Mesh* MakeCombinedMesh(const std::vector<unsigned int>& trianglesPerSubmesh)
    {
        Mesh* mesh = Make<Mesh>(kMeshClassID);
        const Vector3f positions[] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0) };
        mesh->SetVertices(positions, 3);
        // The submeshes must exist before the loop fills them by number.
        mesh->SetSubMeshCount((unsigned int)trianglesPerSubmesh.size());
        for (size_t s = 0; s < trianglesPerSubmesh.size(); ++s)
        {
            std::vector<uint32_t> indices;
            // Repeating one triangle raises the index count while the vertex count stays at 3, so
            // the index limit can be reached with a tiny mesh.
            for (unsigned int t = 0; t < trianglesPerSubmesh[s]; ++t)
                indices.insert(indices.end(), { 0, 1, 2 });
            EXPECT_TRUE(mesh->SetIndices(indices.data(), (unsigned int)indices.size(), (unsigned int)s, kPrimitiveTriangles));
        }
        return mesh;
    }

    // Gives the renderer a subset index into the combined mesh. The static traces expected below
    // come from renderers made this way; those straight from MakeMeshObject batch dynamically or
    // not at all.
    MeshRenderer* MakeBatched(Mesh* combined, int submesh)
    {
        MeshRenderer* renderer = MakeMeshObject(combined);
        renderer->SetMaterialCount(1);
        renderer->SetSubsetIndex(0, submesh);
        return renderer;
    }

    struct Entry
    {
        MeshRenderer* renderer;
        int transformType;
    };

    // The batching and draw calls of one flush of the entries, in order.
    Trace Flush(const std::vector<Entry>& entries)
    {
        // Drops what setting up the meshes or an earlier flush recorded.
        m_Device.trace.clear();
        BatchRenderer batch;
        for (const Entry& entry : entries)
            batch.Add(entry.renderer, entry.renderer->GetSubsetIndex(0), &m_Channels, Matrix4x4f::identity, entry.transformType);
        // Flushed before the trace is read, since the collector may still hold entries.
        batch.Flush();
        Trace calls;
        // A search from position 0 returns 0 only for lines that begin with the name, so this
        // drops the per-object matrix and normalisation lines and keeps the rest in order.
        for (const std::string& line : m_Device.trace)
            if (line.rfind("SetWorldMatrix", 0) != 0 && line.rfind("SetNormalizationBackface", 0) != 0)
                calls.push_back(line);
        return calls;
    }

    BatchRecordingDevice m_Device;
    BuildSettings* m_BuildSettings = nullptr;
    // Handed to the collector by address, so it must not change between Add and Flush.
    ChannelAssigns m_Channels;
};
}

TEST_F(MeshRendererBatchingTest, StaticRunsShareOneCombinedMeshAndTransformTypeWithinTheIndexLimit)
{
    // 4,000 triangles are 12,000 indices. At two bytes each the submeshes start at bytes 0,
    // 24,000, 48,000 and 72,000, the third number in the expected StaticBatchMesh lines.
    Mesh* combined = MakeCombinedMesh({ 4000, 4000, 4000, 1 });
    Mesh* other = MakeCombinedMesh({ 1 });
    MeshRenderer* a = MakeBatched(combined, 0);
    MeshRenderer* b = MakeBatched(combined, 1);
    MeshRenderer* c = MakeBatched(combined, 2);
    MeshRenderer* small = MakeBatched(combined, 3);
    // In the second flush it follows the small renderer with the same transform type, so only the
    // different mesh can separate the two.
    MeshRenderer* elsewhere = MakeBatched(other, 0);

    // 24,000 indices fit; the third would bring the run to 36,000 and starts the next, which
    // goes on with the small one.
    EXPECT_EQ(Flush({ { a, 0 }, { b, 0 }, { c, 0 }, { small, 0 } }), (Trace{
        "BeginStaticBatching 0", "StaticBatchMesh 0 3 0 12000", "StaticBatchMesh 0 3 24000 12000", "EndStaticBatching 0", "InsertCPUFence",
        "BeginStaticBatching 0", "StaticBatchMesh 0 3 48000 12000", "StaticBatchMesh 0 3 72000 3", "EndStaticBatching 0", "InsertCPUFence" }));
    // Another transform type or another combined mesh draws alone.
    EXPECT_EQ(Flush({ { a, 0 }, { small, 1 }, { elsewhere, 1 } }), (Trace{ "Draw 3 12000 0", "Draw 3 3 0", "Draw 3 3 0" }));
}

TEST_F(MeshRendererBatchingTest, DynamicBatchesKeepToTheVertexAndChannelLimitsOfASubmesh)
{
    // Two separate meshes, which shows that a dynamic batch, unlike a static run, does not need a
    // shared buffer.
    MeshRenderer* first300 = MakeMeshObject(MakeSmallMesh(300));
    MeshRenderer* second300 = MakeMeshObject(MakeSmallMesh(300));
    // One vertex over the limit; the extra closing triangle gives it 303 indices.
    MeshRenderer* first301 = MakeMeshObject(MakeSmallMesh(301));
    MeshRenderer* second301 = MakeMeshObject(MakeSmallMesh(301));

    // The first already fails to start a batch, so each renderer is drawn on its own.
    EXPECT_EQ(Flush({ { first301, 0 }, { second301, 0 } }), (Trace{ "Draw 301 303 0", "Draw 301 303 0" }));
    // 300 vertices of 3 channels are 900 vertex channels: batched.
    EXPECT_EQ(Flush({ { first300, 0 }, { second300, 0 } }), (Trace{
        "BeginDynamicBatching 7 600 600 0", "DynamicBatchMesh 300 300", "DynamicBatchMesh 300 300", "EndDynamicBatching 0", "InsertCPUFence" }));
    // With 4 channels they are 1,200: drawn one by one.
    Channels(kFourChannels);
    // The meshes are the same as before. Only the pass changed, since the limit counts the
    // channels it reads.
    EXPECT_EQ(Flush({ { first300, 0 }, { second300, 0 } }), (Trace{ "Draw 300 300 0", "Draw 300 300 0" }));
    // A qualifying first followed by one that fails: two single draws.
    Channels(kThreeChannels);
    // The first does start a dynamic run, but the run ends with one instance and falls back to a
    // single draw.
    EXPECT_EQ(Flush({ { first300, 0 }, { first301, 0 } }), (Trace{ "Draw 300 300 0", "Draw 301 303 0" }));
}

TEST_F(MeshRendererBatchingTest, LineStripsCompressedMeshesAndMeshesWithoutIndicesNeverBatchDynamically)
{
    // All three meshes have 6 vertices, far below the size limits, so only the property under test
    // can keep them from batching.
    Mesh* strip = MakeSmallMesh(6, kPrimitiveLineStrip);
    Mesh* compressed = MakeSmallMesh(6);
    compressed->SetStreamCompression(1);
    Mesh* unindexed = MakeSmallMesh(6);
    // Keeps one submesh in place with an empty index list, so the missing indices are tested and
    // not a missing submesh.
    unindexed->SetSubMeshCount(1);
    // The cast selects the 32-bit overload, which a bare nullptr would leave ambiguous.
    unindexed->SetIndices(static_cast<const uint32_t*>(nullptr), 0, 0, kPrimitiveTriangles);
    const struct
    {
        const char* name;
        Mesh* mesh;
        // What is expected from two renderers that share the mesh.
        Trace calls;
    } cases[] = {
        { "line strip", strip, { "Draw 6 6 4", "Draw 6 6 4" } },
        { "stream compressed", compressed, { "Draw 6 6 0", "Draw 6 6 0" } },
        // Without indices there is no buffer to draw from at all.
        { "without indices", unindexed, {} },
    };
    for (const auto& test : cases)
    {
        // Names the case in a failure message, as all cases share one expectation.
        SCOPED_TRACE(test.name);
        MeshRenderer* first = MakeMeshObject(test.mesh);
        MeshRenderer* second = MakeMeshObject(test.mesh);
        EXPECT_EQ(Flush({ { first, 0 }, { second, 0 } }), test.calls);
    }
    EXPECT_FALSE(MeshRenderer::CanUseDynamicBatching(*compressed, kThreeChannels, 6));
    EXPECT_FALSE(MeshRenderer::CanUseDynamicBatching(*unindexed, kThreeChannels, 6));
    // True although two line strips were just drawn singly: the function takes no account of
    // topology, which is checked only where a run starts.
    EXPECT_TRUE(MeshRenderer::CanUseDynamicBatching(*strip, kThreeChannels, 6));
}

TEST_F(MeshRendererBatchingTest, TheBuildSettingTurnsDynamicBatchingOffAndAUniformScaleBatchIsReportedNonUniform)
{
    MeshRenderer* a = MakeMeshObject(MakeSmallMesh(6));
    MeshRenderer* b = MakeMeshObject(MakeSmallMesh(6));
    // Both go in with kScaleUniform, and the batch ends with type 2, kScaleNonUniform, because the
    // uniform bit is exchanged once the CPU has scaled the vertices. The totals of 12 are twice 6
    // vertices and 6 indices.
    EXPECT_EQ(Flush({ { a, kScaleUniform }, { b, kScaleUniform } }), (Trace{
        "BeginDynamicBatching 7 12 12 0", "DynamicBatchMesh 6 6", "DynamicBatchMesh 6 6", "EndDynamicBatching 2", "InsertCPUFence" }));
    // Takes effect at the next flush without rebuilding anything, since RenderMultiple reads the
    // setting on every call.
    m_BuildSettings->enableDynamicBatching = false;
    EXPECT_EQ(Flush({ { a, 0 }, { b, 0 } }), (Trace{ "Draw 6 6 0", "Draw 6 6 0" }));
}
