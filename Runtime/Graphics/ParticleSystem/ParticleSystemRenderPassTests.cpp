// The particle render pass on a recording device whose chunks are memory: batches and slices by
// particle count, refused chunks, batching statistics, the gathering of renderer-less
// descendants, bad render and sort modes, drawing without a camera, and the depth and age sorts.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Filters/BatchRenderer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRendererTestFixture.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemSort.h"
#include "Runtime/Math/Random/Rand.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// The alias gives these tests a suite name of their own while they run on the shared fixture,
// whose device, channels and system helpers they use.
typedef ParticleRendererTest ParticleRenderPassTest;

BatchInstanceData InstanceOf(ParticleSystemRenderer& renderer)
{
    return BatchInstanceData { Matrix4x4f::identity, static_cast<BaseRenderer*>(&renderer), 0, 0 };
}

// The view-space centres of the drawn quads, in drawing order.
std::vector<Vector3f> QuadCentres(const std::vector<ParticleSystemVertex>& vertices)
{
    std::vector<Vector3f> centres;
    // Four consecutive vertices make one quad. Writing the bound as i + 3 < size() keeps an empty
    // list out of the loop, where size() - 3 would wrap to a huge unsigned value; an incomplete
    // last quad is dropped.
    for (size_t i = 0; i + 3 < vertices.size(); i += 4)
        centres.push_back((vertices[i].position + vertices[i + 1].position + vertices[i + 2].position + vertices[i + 3].position) * 0.25f);
    // The mean of the four corners is the centre whatever the quad's size or rotation, so the
    // tests need not know how a particle is expanded.
    return centres;
}

// A storage of resting particles at the given ages (start lifetime 1000 s) and positions.
void FillSortStorage(ParticleSystemParticles& particles, const std::vector<float>& ages, const std::vector<float>& depths = {})
{
    for (size_t i = 0; i < ages.size(); ++i)
    {
        ParticleSystemParticle particle = ParticleSystemParticle();
        particle.startLifetime = 1000.0f;
        // lifetime is the time left, so an age of 0.3 s is stored as 999.7. An age above the start
        // lifetime gives a negative rest: 60000 s is stored as -59000.
        particle.lifetime = 1000.0f - ages[i];
        // x carries the storage index, which lets a test read the resulting order straight from
        // the positions after a sort. An empty depths list means depth 0; otherwise it needs an
        // entry for each age.
        particle.position = Vector3f((float)i, 0.0f, depths.empty() ? 0.0f : depths[i]);
        particles.AddParticle(particle);
    }
}
}

// Each particle takes four vertices, so the 5333 limit shows as a chunk of 21332. The rows cover
// both ways into drawing, RenderMultiple and a single Render, and compare the chunks asked for
// with the draws that resulted.
TEST_F(ParticleRenderPassTest, BatchesHoldUpTo5333ParticlesAndLargerRenderersDrawAloneInSlices)
{
    const struct
    {
        const char* name;
        // One renderer is made per entry, with that many particles. When modes is not empty it is
        // indexed in step with counts and must be as long.
        std::vector<int> counts;
        // Render modes by renderer; billboards when empty.
        std::vector<int> modes;
        bool multiple;
        bool camera;
        bool refuse;
        // The number of chunks granted before the device starts refusing; the rows that leave this
        // unused pass -1. With 1, the 12000-particle row gets its first slice and is refused the
        // second.
        int granted;
        // Vertex counts in the order they are requested, refused ones included. For 100 and 6000
        // particles that is 100 * 4 = 400, then 5333 * 4 = 21332 and the remaining 667 * 4 = 2668.
        // After a refused slice no further one is requested, so 12000 particles list two chunks
        // and not three.
        std::vector<unsigned int> chunks;
        int draws;
        // Counts the renderers that shared a batch with another one. 3000 and 2000 fit together
        // and count 2; the 1000 after them would make 6000, goes into a batch alone and adds
        // nothing.
        int batchedCalls;
    } rows[] = {
        { "5333 alone draw with one chunk", { 5333 }, {}, false, true, false, -1, { 21332 }, 1, 0 },
        { "5334 alone draw in slices of 5333 and 1", { 5334 }, {}, false, true, false, -1, { 21332, 4 }, 2, 0 },
        { "3000, 2000 and 1000 draw as batches of 5000 and 1000", { 3000, 2000, 1000 }, {}, true, true, false, -1, { 20000, 4000 }, 2, 2 },
        { "100 and 6000 draw as a batch and then slices", { 100, 6000 }, {}, true, true, false, -1, { 400, 21332, 2668 }, 3, 0 },
        { "a refused chunk skips its batch", { 10, 20 }, {}, true, true, true, -1, { 120 }, 0, 0 },
        { "a refused slice ends the renderer's drawing", { 6000 }, {}, false, true, true, -1, { 21332 }, 0, 0 },
        { "a refused second slice keeps the first", { 12000 }, {}, false, true, false, 1, { 21332, 21332 }, 1, 0 },
        { "an unknown render mode draws nothing and takes no room", { 10, 20 }, { 9, 0 }, true, true, false, -1, { 80 }, 1, 0 },
        { "an unknown render mode alone draws nothing", { 10 }, { 5 }, false, true, false, -1, {}, 0, 0 },
        { "a run without a camera draws nothing", { 10, 20 }, {}, true, false, false, -1, {}, 0, 0 },
        { "a renderer without a camera draws nothing", { 10 }, {}, false, false, false, -1, {}, 0, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<BatchInstanceData> instances;
        for (size_t i = 0; i < row.counts.size(); ++i)
        {
            ParticleSystem* system = MakeDrawnSystem("batched");
            AddParticles(*system, row.counts[i], Vector3f(0.0f, 0.0f, 10.0f), Vector3f(0.001f, 0.0f, 0.0f));
            ParticleSystemRenderer* renderer = RendererOf(*system);
            renderer->GetData().m_RenderMode = row.modes.empty() ? kParticleRenderModeBillboard : row.modes[i];
            instances.push_back(InstanceOf(*renderer));
        }
        // The camera is set or cleared explicitly for each row, because the rows share one fixture
        // and an earlier row's camera would still be current.
        if (row.camera)
            MakeCurrentCamera();
        else
            GetRenderManager().SetCurrentCamera(0);
        // A fresh chunk recorder drops the requests and draws of the row before. It has to be
        // assigned before the refusal settings, which it would otherwise overwrite.
        device.chunks = MemoryDynamicVBO();
        device.chunks.refuse = row.refuse;
        device.chunks.grantedBeforeRefusing = row.granted;
        // The draw statistics add up over a frame, so without the reset a row would also see the
        // batched calls of earlier rows.
        device.GetFrameStats().ResetFrame();
        // Capturing starts only after the set-up, so the check at the end of the row is about
        // drawing alone: refused chunks, unknown modes and a lacking camera must all pass without
        // a log line.
        TestLogCapture log;
        if (row.multiple)
            ParticleSystemRenderer::RenderMultiple(instances.data(), instances.size(), channels);
        else
            instances[0].renderer->Render(0, channels);
        EXPECT_EQ(RequestedVertexCounts(), row.chunks);
        EXPECT_EQ(Chunks().draws, row.draws);
        EXPECT_EQ(device.GetFrameStats().GetDrawStats().batchedCalls, row.batchedCalls);
        for (const MemoryDynamicVBO::ChunkRequest& request : Chunks().requests)
        {
            EXPECT_EQ(request.channelMask, 0x2Fu);
            // Quads are requested by vertices only, with no room for indices. Rows that expect no
            // chunk skip this loop, and the comparison of the counts above covers them.
            EXPECT_EQ(request.indices, 0u);
            EXPECT_EQ(request.mode, DynamicVBO::kDrawQuads);
        }
        EXPECT_TRUE(log.GetLines().empty()) << log.Text();
    }
}

TEST_F(ParticleRenderPassTest, ABatchOfTwoCountsItsTrianglesVerticesAndCalls)
{
    MakeCurrentCamera();
    ParticleSystem* a = MakeDrawnSystem("a");
    ParticleSystem* b = MakeDrawnSystem("b");
    // The two systems differ in y, 0 for a and 1 for b, which is how the quads are told apart
    // further down.
    AddParticles(*a, 3, Vector3f(0.0f, 0.0f, 10.0f));
    AddParticles(*b, 4, Vector3f(0.0f, 1.0f, 10.0f));
    const BatchInstanceData instances[] = { InstanceOf(*RendererOf(*a)), InstanceOf(*RendererOf(*b)) };
    ParticleSystemRenderer::RenderMultiple(instances, 2, channels);
    const GfxDeviceStats::DrawStats& stats = device.GetFrameStats().GetDrawStats();
    EXPECT_EQ(stats.batchedCalls, 2);
    // 3 + 4 particles are 7 quads, which makes 7 * 2 = 14 triangles and 7 * 4 = 28 vertices.
    EXPECT_EQ(stats.batchedTris, 14);
    EXPECT_EQ(stats.batchedVerts, 28);
    // One chunk, a's quads then b's; quads are in view space, drawn with the identity view, and
    // the camera's view is set again afterwards.
    ASSERT_EQ(Chunks().draws, 1);
    const std::vector<Vector3f> centres = QuadCentres(DrawnQuadVertices(0));
    ASSERT_EQ(centres.size(), 7u);
    // Quad 2 is the last of a's three and quad 3 the first of b's, so these two lines pin down the
    // place where one renderer's quads end and the next one's begin.
    EXPECT_NEAR(centres[2].y, 0.0f, 1e-5f);
    EXPECT_NEAR(centres[3].y, 1.0f, 1e-5f);
    // View space looks along -z, so a particle 10 in front of the camera has its centre at z =
    // -10.
    EXPECT_NEAR(centres[0].z, -10.0f, 1e-4f);
    // The camera's view flips z and has -1 here. An identity matrix left over from the batch would
    // give 1.
    EXPECT_EQ(Matrix4x4f(device.GetViewMatrix()).Get(2, 2), -1.0f);
}

// Neither system is given particles; the test looks only at which renderers the batcher holds back
// for a common draw. The two Add calls differ in nothing but the renderer's mode.
TEST_F(ParticleRenderPassTest, AMeshRendererIsNeverCollectedIntoARun)
{
    MakeCurrentCamera();
    ParticleSystemRenderer* meshes = RendererOf(*MakeDrawnSystem("meshes"));
    meshes->GetData().m_RenderMode = kParticleRenderModeMesh;
    ParticleSystemRenderer* quads = RendererOf(*MakeDrawnSystem("quads"));
    BatchRenderer batcher;
    batcher.Add(meshes, 0, &channels, Matrix4x4f::identity, 0);
    EXPECT_EQ(batcher.GetInstanceCount(), 0u) << "drawn at once";
    batcher.Add(quads, 0, &channels, Matrix4x4f::identity, 0);
    EXPECT_EQ(batcher.GetInstanceCount(), 1u);
    batcher.Flush();
}

// The gathered set is the parent's 10 particles, the child's 5 and the grandchild's 2, together
// 17. The system below the bare object is left out because the walk goes from system to child
// system, and the drawn child because its own renderer draws it.
TEST_F(ParticleRenderPassTest, RendererlessDescendantsAreGatheredAfterTheirParentInWorldSpace)
{
    MakeCurrentCamera();
    ParticleSystem* parent = MakeDrawnSystem("parent");
    ParticleSystem* child = MakeDrawnSystem("child", parent, false);
    ParticleSystem* grandchild = MakeDrawnSystem("grandchild", child, false);
    // Below a game object without a system, and below a child with a renderer of its own.
    Transform* bare = MakeTransform("bare", Vector3f::zero, &TransformOf(*parent));
    ParticleSystem* belowBare = MakeDrawnSystemUnder("below bare", bare, false);
    ParticleSystem* drawnChild = MakeDrawnSystem("drawn child", parent);
    // Only the child is moved. The grandchild hangs below it and is lifted by the same 5 units
    // through the hierarchy.
    TransformOf(*child).SetLocalPosition(Vector3f(0.0f, 5.0f, 0.0f));
    // The x offsets in steps of 100 name the system a quad came from, so a particle from an
    // excluded system would show up at 300 or 400.
    AddParticles(*parent, 10, Vector3f(0.0f, 0.0f, 10.0f));
    AddParticles(*child, 5, Vector3f(100.0f, 0.0f, 5.0f));
    AddParticles(*grandchild, 2, Vector3f(200.0f, 0.0f, 5.0f));
    AddParticles(*belowBare, 3, Vector3f(300.0f, 0.0f, 10.0f));
    AddParticles(*drawnChild, 4, Vector3f(400.0f, 0.0f, 10.0f));

    // The function adds to total instead of setting it, so the count has to start at zero.
    unsigned int total = 0;
    ParticleSystemRenderer::CalculateTotalParticleCount(total, *parent, true);
    EXPECT_EQ(total, 17u);
    RendererOf(*parent)->Render(0, channels);
    // A single request of 17 * 4 = 68 vertices shows that the descendants share the parent's
    // chunk.
    EXPECT_EQ(RequestedVertexCounts(), (std::vector<unsigned int> { 68 }));
    const std::vector<Vector3f> centres = QuadCentres(DrawnQuadVertices(0));
    ASSERT_EQ(centres.size(), 17u);
    EXPECT_NEAR(centres[9].x, 9.0f, 1e-4f);
    // The child's local particles placed by its transform, 5 up.
    EXPECT_NEAR(centres[10].x, 100.0f, 1e-4f);
    EXPECT_NEAR(centres[10].y, 5.0f, 1e-4f);
    EXPECT_NEAR(centres[10].z, -5.0f, 1e-4f);
    // Quads 0 to 9 are the parent's, 10 to 14 the child's, and 15 is the grandchild's first.
    EXPECT_NEAR(centres[15].x, 200.0f, 1e-4f);
    EXPECT_NEAR(centres[15].y, 5.0f, 1e-4f);
    // The systems' own storages keep their particles where they were.
    EXPECT_EQ(child->GetParticles().position[0], Vector3f(100.0f, 0.0f, 5.0f));
}

// Particles are drawn in storage order, so the one meant to appear in front has to end up last.
// Ages 0.1, 0.3 and 0.2 with the oldest in front therefore give the indices 0, 2, 1.
TEST_F(ParticleRenderPassTest, SortModesOrderByAgeOrByDepth)
{
    const struct
    {
        const char* name;
        ParticleSystemSortMode mode;
        std::vector<float> ages;
        std::vector<float> depths;
        // Storage indices in the order they end up in.
        std::vector<float> expectedX;
    } rows[] = {
        { "oldest in front draws the youngest first", kParticleSortModeOldestInFront, { 0.1f, 0.3f, 0.2f }, {}, { 0, 2, 1 } },
        { "youngest in front draws the oldest first", kParticleSortModeYoungestInFront, { 0.1f, 0.3f, 0.2f }, {}, { 1, 2, 0 } },
        { "by distance draws the farthest first", kParticleSortModeDistance, { 0, 0, 0 }, { 5.0f, 9.0f, 7.0f }, { 1, 2, 0 } },
        // 60000 s × 40000 is past the keys' range: it takes the end of it, not a wrapped value.
        { "an age past the key range stays the oldest", kParticleSortModeOldestInFront, { 60000.0f, 1.0f }, {}, { 1, 0 } },
        { "depths past the key range keep their order", kParticleSortModeDistance, { 0, 0, 0 }, { -60000.0f, 5.0f, 70000.0f }, { 2, 1, 0 } },
        { "an unknown mode keeps the storage order", (ParticleSystemSortMode)7, { 0.3f, 0.1f }, {}, { 0, 1 } },
    };
    // The view of a camera at the origin looking along +z.
    Matrix4x4f view;
    // Flipping z turns depths 5, 9 and 7 into view depths -5, -9 and -7. In ascending order these
    // are -9, -7, -5, which draws the farthest first and gives the indices 1, 2, 0.
    view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    for (const auto& row : rows)
    {
        ParticleSystemParticles particles;
        FillSortStorage(particles, row.ages, row.depths);
        std::vector<ColorRGBA32> colors;
        std::vector<float> sizes;
        for (size_t i = 0; i < row.ages.size(); ++i)
        {
            // Colour and size both repeat the storage index, so a value that did not travel with
            // its particle no longer matches the particle's x.
            colors.push_back(ColorRGBA32((uint8_t)i, 0, 0, 255));
            sizes.push_back((float)i);
        }
        ParticleSystemParticlesTempData temp;
        // The temp data only points into the two vectors, which must therefore not grow or go away
        // before the sort is done.
        temp.color = colors.data();
        temp.size = sizes.data();
        temp.particleCount = colors.size();
        Sort(view, particles, row.mode, &temp, true);
        std::vector<float> order;
        for (size_t i = 0; i < particles.array_size(); ++i)
        {
            order.push_back(particles.position[i].x);
            // The render-time values move along.
            EXPECT_EQ(sizes[i], particles.position[i].x) << row.name;
            EXPECT_EQ(colors[i].r, (uint8_t)particles.position[i].x) << row.name;
        }
        // Exact comparison of floats is sound here, as the values are small whole numbers that are
        // moved and not computed with.
        EXPECT_EQ(order, row.expectedX) << row.name;
    }
}

TEST_F(ParticleRenderPassTest, SortsUpTo248ParticlesOnTheStackAndLargerOnesFromTemporaryMemory)
{
    EXPECT_TRUE(ParticleSortFitsOnStack(248));
    EXPECT_FALSE(ParticleSortFitsOnStack(249));
    // Both ways of sorting, over keys of both signs (the youngest-in-front keys are all negative)
    // and, by depth, keys at both ends of their range.
    for (size_t count : { (size_t)248, (size_t)249, (size_t)5000 })
    {
        for (ParticleSystemSortMode mode : { kParticleSortModeOldestInFront, kParticleSortModeYoungestInFront, kParticleSortModeDistance })
        {
            SCOPED_TRACE(testing::Message() << count << " particles, mode " << (int)mode);
            // The same seed for each combination makes the ages and depths repeat from run to run,
            // so a failure can be reproduced.
            Rand random(7);
            std::vector<float> ages(count);
            std::vector<float> depths(count);
            for (size_t i = 0; i < count; ++i)
            {
                ages[i] = random.GetFloat() * 10.0f;
                // Every 97th particle gets a depth past the key range. Since 97 is odd the signs
                // alternate: entry 0 has 70000, entry 97 has -70000 and entry 194 has 70000 again.
                // The others lie between -100 and 100.
                depths[i] = i % 97 == 0 ? (i % 2 == 0 ? 70000.0f : -70000.0f) : random.GetFloat() * 200.0f - 100.0f;
            }
            ParticleSystemParticles particles;
            FillSortStorage(particles, ages, depths);
            // With an identity view the depth is z itself, unflipped, so the distance mode must
            // leave z ascending. No temp data is passed, which covers sorting the particles alone.
            Sort(Matrix4x4f::identity, particles, mode, nullptr, false);
            ASSERT_EQ(particles.array_size(), count);
            // Each particle ends at a place its key orders it into, and none is lost or doubled.
            std::vector<bool> seen(count, false);
            for (size_t i = 0; i < count; ++i)
            {
                const size_t original = (size_t)particles.position[i].x;
                // This must stop the test on failure, because the value is used as an index into
                // seen and depths right after.
                ASSERT_LT(original, count);
                EXPECT_FALSE(seen[original]) << "entry " << i;
                seen[original] = true;
                EXPECT_EQ(particles.position[i].z, depths[original]) << "entry " << i;
            }
            for (size_t i = 1; i < count; ++i)
            {
                // Ages went through 1000 - age as floats, whose spacing near 1000 is about 6e-5.
                // Two nearly equal ages can therefore come back tied, and the 1e-4 tolerance below
                // allows for that.
                const float age = ages[(size_t)particles.position[i].x];
                const float previousAge = ages[(size_t)particles.position[i - 1].x];
                if (mode == kParticleSortModeOldestInFront)
                    EXPECT_LE(previousAge, age + 1e-4f) << "entry " << i;
                else if (mode == kParticleSortModeYoungestInFront)
                    EXPECT_GE(previousAge, age - 1e-4f) << "entry " << i;
                else
                    EXPECT_LE(particles.position[i - 1].z, particles.position[i].z + 1e-4f) << "entry " << i;
            }
        }
    }
}

// With no descendants to gather, the sort works on the system's own storage and its result stays
// there after the draw. Ages 0.3, 0.1 and 0.2 with the oldest in front leave x as 1, 2, 0.
TEST_F(ParticleRenderPassTest, ASystemDrawnWithoutGatheringKeepsItsSortedOrder)
{
    MakeCurrentCamera();
    ParticleSystem* system = MakeDrawnSystem("sorted");
    AddParticles(*system, 3, Vector3f(0.0f, 0.0f, 10.0f));
    const float ages[] = { 0.3f, 0.1f, 0.2f };
    for (int i = 0; i < 3; ++i)
        system->GetParticles().lifetime[(size_t)i] -= ages[i];
    RendererOf(*system)->GetData().m_SortMode = kParticleSortModeOldestInFront;
    RendererOf(*system)->Render(0, channels);
    EXPECT_EQ(system->GetParticles().position[0].x, 1.0f);
    EXPECT_EQ(system->GetParticles().position[1].x, 2.0f);
    EXPECT_EQ(system->GetParticles().position[2].x, 0.0f);
    const std::vector<Vector3f> centres = QuadCentres(DrawnQuadVertices(0));
    ASSERT_EQ(centres.size(), 3u);
    EXPECT_NEAR(centres[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(centres[2].x, 0.0f, 1e-5f);

    // A stored sort mode past the last one draws in storage order.
    RendererOf(*system)->GetData().m_SortMode = 12;
    // The storage held x = 1, 2, 0 after the first draw, and the swap makes it 0, 2, 1. The quads
    // of the second draw, recorded at index 1, must then begin with x = 0.
    std::swap(system->GetParticles().position[0], system->GetParticles().position[2]);
    RendererOf(*system)->Render(0, channels);
    EXPECT_NEAR(QuadCentres(DrawnQuadVertices(1))[0].x, 0.0f, 1e-5f);
}

TEST_F(ParticleRenderPassTest, LocalSpaceParticlesDrawThroughTheirTransform)
{
    MakeCurrentCamera();
    ParticleSystem* system = MakeDrawnSystem("local");
    TransformOf(*system).SetLocalPosition(Vector3f(0.0f, 2.0f, 10.0f));
    // The scale is far from 1 on purpose: applied to the particle at x = 1 it would put the quad's
    // centre at x = 4.
    TransformOf(*system).SetLocalScale(Vector3f(4.0f, 4.0f, 4.0f));
    AddParticles(*system, 1, Vector3f(1.0f, 0.0f, 0.0f));
    RendererOf(*system)->Render(0, channels);
    const std::vector<Vector3f> centres = QuadCentres(DrawnQuadVertices(0));
    ASSERT_EQ(centres.size(), 1u);
    // The scale is left out.
    EXPECT_NEAR(centres[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(centres[0].y, 2.0f, 1e-5f);
    // The transform's z of 10 is added to the particle's 0 and becomes -10 in view space.
    EXPECT_NEAR(centres[0].z, -10.0f, 1e-5f);
}
