// The batch collector: runs of batchable renderers that share the channel object and renderer
// type go to that type's multiple-draw function, others draw themselves; on a recording device
// whose dynamic vertex buffer is plain memory, with the tests' own renderer.
#include "Runtime/Filters/BatchRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Framework/BatchingTestSupport.h"

namespace
{
// The tests' renderer: records what it is asked to draw; its mesh is one triangle.
class TestRenderer : public BaseRenderer
{
public:
    // The log is held by reference, so several renderers can write to one list and the order of
    // their draws shows in it.
    TestRenderer(RendererType type, std::vector<std::string>& log, int renderMode = 0) : BaseRenderer(type), m_Log(log), m_RenderMode(renderMode), mesh(3, { 0, 1, 2 }) {}
    void Render(int subsetIndex, const ChannelAssigns&) override { m_Log.push_back(Format("Render %d", subsetIndex)); }
    int GetParticleRenderMode() const override { return m_RenderMode; }
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Korva::Material> GetMaterial(int) const override { return PPtr<Korva::Material>(); }

    std::vector<std::string>& m_Log;
    int m_RenderMode;
    BatchTestMesh mesh;
};

// A RenderMultipleFunction is a plain function pointer without a context argument, so the fixture
// hands its log over through this global.
std::vector<std::string>* gMultipleLog = nullptr;

// The tests' multiple-draw function: one dynamic batch of the run.
void BatchTestRenderers(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels)
{
    gMultipleLog->push_back(Format("RenderMultiple %zu", count));
    GfxDevice& device = GetGfxDevice();
    // One bit per shader channel: the batch asks for position and colour.
    const unsigned int positionAndColor = (1 << kShaderChannelVertex) | (1 << kShaderChannelColor);
    // Each mesh is one triangle, so a run of 3 asks for 9 vertices and 9 indices.
    device.BeginDynamicBatching(channels, positionAndColor, count * 3, count * 3, kPrimitiveTriangles);
    for (size_t i = 0; i < count; ++i)
    {
        // The cast holds because the tests add nothing but TestRenderer objects to the batcher.
        const BatchTestMesh& mesh = static_cast<TestRenderer*>(instances[i].renderer)->mesh;
        device.DynamicBatchMesh(instances[i].xform, mesh.data, 0, 3, mesh.indexData, 0, 3);
    }
    device.EndDynamicBatching((TransformType)0);
}

class BatchRendererTest : public testing::Test
{
protected:
    // Channels are bound and the device is installed before any test body runs. Only the mesh type
    // gets a multiple-draw function; sprites and particle systems have none here.
    void SetUp() override
    {
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        device.GetFrameStats().BeginFrameStats();
        SetGfxDevice(&device);
        gMultipleLog = &log;
        SetRenderMultipleFunction(kRendererMesh, BatchTestRenderers);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
    }
    void TearDown() override
    {
        // The function table and the device pointer are global and outlive the fixture. Clearing
        // them keeps later tests from reaching this fixture's log and device after they are
        // destroyed.
        SetRenderMultipleFunction(kRendererMesh, nullptr);
        gMultipleLog = nullptr;
        SetGfxDevice(nullptr);
    }

    const GfxDeviceStats::DrawStats& Stats() const { return device.GetFrameStats().GetDrawStats(); }

    BatchingDevice device;
    ChannelAssigns channels;
    std::vector<std::string> log;
    BatchRenderer batcher;
};
}

TEST_F(BatchRendererTest, RunsOfBatchableRenderersGoToTheirMultipleDraw)
{
    TestRenderer a(kRendererMesh, log), b(kRendererMesh, log), c(kRendererMesh, log);
    Matrix4x4f offset = Matrix4x4f::identity;
    // Row 0, column 3 is the x translation, so b is moved by 5 along x and its vertices can be
    // told from those of a and c.
    offset.Get(0, 3) = 5.0f;
    batcher.Add(&a, 0, &channels, Matrix4x4f::identity, 0);
    batcher.Add(&b, 1, &channels, offset, 0);
    batcher.Add(&c, 2, &channels, Matrix4x4f::identity, 0);
    // Adding only collects: three renderers with the same type and channel object cause no draw
    // before the flush.
    EXPECT_TRUE(log.empty());
    batcher.Flush();
    EXPECT_EQ(log, std::vector<std::string>{ "RenderMultiple 3" });
    // Three instances of three vertices each.
    EXPECT_EQ(device.chunk.releasedVertices, 9u);
    float x;
    // Vertices take 16 bytes here, so byte 48 is where b's first vertex starts, after the three of
    // a. Its x carries the offset, which shows that each instance was transformed by its own
    // matrix.
    memcpy(&x, &device.chunk.vertices[3 * 16], 4);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(Stats().batchedCalls, 3);
    EXPECT_EQ(batcher.GetInstanceCount(), 0u);
}

TEST_F(BatchRendererTest, SingleAndUnbatchableRenderersDrawThemselves)
{
    // instancesLeft is the count between Add and Flush: 0 when the renderer was drawn at once, 1
    // when it was queued.
    const struct
    {
        const char* name;
        uint8_t type;
        int renderMode;
        bool feedsPosition;
        int instancesLeft;
    } cases[] = {
        { "mesh renderer without vertex positions", kRendererMesh, 0, false, 0 },
        { "particle system in mesh mode", kRendererParticleSystem, 4, true, 0 },
        { "particle system in billboard mode", kRendererParticleSystem, 0, true, 1 },
        { "type 2 never batches", 2, 0, true, 0 },
    };
    // Colour is the only target bound, so the vertex position bit is missing from the target map
    // and even a mesh renderer is not queued.
    ChannelAssigns colourOnly;
    colourOnly.Bind(kShaderChannelColor, kVertexCompColor);
    for (const auto& row : cases)
    {
        log.clear();
        // The batcher stores a bare pointer to this renderer, which dies at the end of the loop
        // body; the flush in each pass therefore has to come before that.
        TestRenderer renderer((RendererType)row.type, log, row.renderMode);
        batcher.Add(&renderer, 3, row.feedsPosition ? &channels : &colourOnly, Matrix4x4f::identity, 0);
        EXPECT_EQ(batcher.GetInstanceCount(), (size_t)row.instancesLeft) << row.name;
        batcher.Flush();
        // Drawn at once or, as the only instance, through its own Render at the flush.
        EXPECT_EQ(log, std::vector<std::string>{ "Render 3" }) << row.name;
    }
}

TEST_F(BatchRendererTest, AnotherChannelObjectFlushesEvenWhenEqual)
{
    // A copy has the same bindings but another address, and the batcher compares addresses.
    ChannelAssigns equal = channels;
    ASSERT_TRUE(equal == channels);
    TestRenderer a(kRendererMesh, log), b(kRendererMesh, log), c(kRendererSprite, log);
    batcher.Add(&a, 0, &channels, Matrix4x4f::identity, 0);
    batcher.Add(&b, 1, &equal, Matrix4x4f::identity, 0);
    // Adding b flushed a. As a run of one, a went through its own Render, so no "RenderMultiple"
    // entry appears although the mesh type has a function.
    EXPECT_EQ(log, std::vector<std::string>{ "Render 0" });
    // Another renderer type flushes too.
    batcher.Add(&c, 2, &equal, Matrix4x4f::identity, 0);
    // c shares the channel object with b, so the change from mesh to sprite is what pushed b out.
    EXPECT_EQ(log, (std::vector<std::string>{ "Render 0", "Render 1" }));
    batcher.Flush();
    EXPECT_EQ(log.back(), "Render 2");
}
