// The quadtree level-of-detail renderer: which patches a camera draws, the transitions between
// neighbouring patches on a 2 x 2 grid of terrains (levels, edge masks, no cracks in the drawn
// triangles), and when patch buffers are filled, dropped and reused.
#include "Runtime/Terrain/TerrainRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Terrain/PatchRecordingDevice.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

class TerrainLodTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        SetGfxDevice(&m_Device);
        m_SavedWindow = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 800.0f, 600.0f));
    }
    void TearDown() override
    {
        if (m_Camera != nullptr)
            m_Camera->GetIntermediateRenderers().Clear();
        for (TerrainRenderer* renderer : m_Renderers)
            delete renderer;
        GetRenderManager().SetWindowRect(m_SavedWindow);
        SetGfxDevice(nullptr);
        RendererFixture::TearDown();
    }

    // 60 degrees, near 0.3, a 600-pixel-high view.
    Camera* MakeCamera(const Vector3f& position)
    {
        Korva::GameObject* gameObject = MakeGameObject("Camera");
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        transform->SetPosition(position);
        gameObject->AddComponentInternal(transform);
        m_Camera = Make<Camera>(kCameraClassID);
        m_Camera->Reset();
        gameObject->AddComponentInternal(m_Camera);
        return m_Camera;
    }
    void MoveCamera(const Vector3f& position) { m_Camera->GetGameObjectPtr()->GetComponentT<Transform>()->SetPosition(position); }

    // A terrain of the resolution, cells 2 x 2, 40 high, with heights from the function of the
    // sample's column and row in a larger field (so neighbouring terrains share their edges).
    template<class Height>
    TerrainData* MakeTerrain(int resolution, Height height, int columnBase = 0, int rowBase = 0)
    {
        TerrainData* data = Make<TerrainData>(kTerrainDataClassID);
        Heightmap& map = data->GetHeightmap();
        map.SetResolution(resolution);
        map.SetScale(Vector3f(2.0f, 40.0f, 2.0f));
        std::vector<float> values((size_t)resolution * resolution);
        // SetHeights takes rows of constant z.
        for (int z = 0; z < resolution; ++z)
            for (int x = 0; x < resolution; ++x)
                values[(size_t)z * resolution + x] = height(columnBase + x, rowBase + z);
        map.SetHeights(0, 0, resolution, resolution, values.data(), false);
        return data;
    }
    TerrainData* MakeFlatTerrain(int resolution)
    {
        return MakeTerrain(resolution, [](int, int) { return 0.0f; });
    }
    TerrainRenderer* NewRenderer(TerrainData* data, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        TerrainRenderer* renderer = new TerrainRenderer(PPtr<TerrainData>(data), position, -1);
        m_Renderers.push_back(renderer);
        return renderer;
    }

    static std::vector<const QuadTreeNode*> Drawn(TerrainRenderer& renderer)
    {
        std::vector<const QuadTreeNode*> drawn;
        for (const QuadTreeNode& node : renderer.GetNodes())
            if (node.visibility == QuadTreeNode::kDrawn)
                drawn.push_back(&node);
        return drawn;
    }

    // Draws what step 3 queued on the camera, then empties the list.
    void DrawQueued()
    {
        IntermediateRenderers& list = m_Camera->GetIntermediateRenderers();
        ChannelAssigns channels;
        for (size_t i = 0; i < list.GetRendererCount(); ++i)
            static_cast<QuadTreeNodeRenderer*>(list.GetSceneNodes()[i].renderer)->Render(0, channels);
        m_QueuedLastFrame = list.GetRendererCount();
        list.Clear();
    }
    // One frame of one renderer, every patch drawn with the base map.
    void Frame(TerrainRenderer& renderer, int maximumLOD = 0, float pixelError = 5.0f)
    {
        renderer.RenderStep1(m_Camera, maximumLOD, pixelError, 0.0f);
        renderer.RenderStep2();
        renderer.RenderStep3(m_Camera, 0, false, nullptr);
        DrawQueued();
    }

    PatchDevice m_Device;
    Rectf m_SavedWindow;
    Camera* m_Camera = nullptr;
    std::vector<TerrainRenderer*> m_Renderers;
    size_t m_QueuedLastFrame = 0;
};

float Rolling(int x, int z)
{
    // Smooth hills plus a little deterministic roughness, within 0..1.
    const unsigned hash = ((unsigned)x * 73856093u) ^ ((unsigned)z * 19349663u);
    return 0.5f + 0.25f * std::sin((float)x * 0.07f) + 0.15f * std::cos((float)z * 0.05f) + 0.05f * (float)(hash % 1000) / 1000.0f;
}
}

TEST_F(TerrainLodTest, APatchOfErrorOneSplitsExactlyWithinTheLODScaleOfItsBox)
{
    // 33 x 33 flat: 2 levels; only the root has an error.
    TerrainRenderer* renderer = NewRenderer(MakeFlatTerrain(33));
    ASSERT_EQ(renderer->GetLevels(), 1);
    for (QuadTreeNode& node : renderer->GetNodes())
        node.maxError = 0.0f;
    QuadTreeNode& root = renderer->GetNodes().back();
    root.maxError = 1.0f;
    MakeCamera(Vector3f(32.0f, 103.90f, 32.0f));

    renderer->RenderStep1(m_Camera, 0, 5.0f, 0.0f);
    EXPECT_NEAR(renderer->GetLODScale(), 600.0f / (2.0f * 5.0f * std::tan(3.14159265f / 6.0f)), 1e-3f);
    EXPECT_NEAR(renderer->GetLODScale(), 103.92f, 0.01f);
    EXPECT_EQ(root.visibility, QuadTreeNode::kSplit);

    MoveCamera(Vector3f(32.0f, 103.95f, 32.0f));
    renderer->RenderStep1(m_Camera, 0, 5.0f, 0.0f);
    EXPECT_EQ(root.visibility, QuadTreeNode::kDrawn);
    for (size_t i = 0; i + 1 < renderer->GetNodes().size(); ++i)
        EXPECT_EQ(renderer->GetNodes()[i].visibility, QuadTreeNode::kHidden) << "child " << i;

    // An infinite error splits from any distance.
    root.maxError = kInfinity;
    MoveCamera(Vector3f(32.0f, 1.0e6f, 32.0f));
    renderer->RenderStep1(m_Camera, 0, 5.0f, 0.0f);
    EXPECT_EQ(root.visibility, QuadTreeNode::kSplit);
}

TEST_F(TerrainLodTest, TheMaximumLODBoundsTheFinestDrawnLevel)
{
    // 513 x 513: 32 patches a side, 5 levels below the root.
    TerrainRenderer* renderer = NewRenderer(MakeFlatTerrain(513));
    ASSERT_EQ(renderer->GetLevels(), 5);
    // The camera stands inside every box under it, so it splits as far as it may even on flat
    // ground; far patches are not split at error 0.
    MakeCamera(Vector3f(10.0f, 0.0f, 10.0f));
    struct Case
    {
        const char* name;
        int maximumLOD;
        int finestNearCamera;
        int coarsestDrawn;
    };
    const Case cases[] = {
        {"full resolution", 0, 0, 5},
        {"two levels skipped", 2, 2, 5},
        {"above the levels: the root only", 7, 5, 5},
        {"negative allows level 0", -1, 0, 5},
    };
    for (const Case& c : cases)
    {
        renderer->RenderStep1(m_Camera, c.maximumLOD, 5.0f, 0.0f);
        int finest = 99, coarsest = -1;
        for (const QuadTreeNode* node : Drawn(*renderer))
        {
            finest = std::min(finest, node->level);
            coarsest = std::max(coarsest, node->level);
        }
        EXPECT_EQ(finest, c.finestNearCamera) << c.name;
        EXPECT_LE(coarsest, c.coarsestDrawn) << c.name;
        EXPECT_EQ(renderer->GetFinestLevel(), std::max(0, std::min(c.maximumLOD, 5))) << c.name;
    }
    // Pending errors everywhere: everything splits down to the finest allowed level.
    for (QuadTreeNode& node : renderer->GetNodes())
        node.maxError = kInfinity;
    renderer->RenderStep1(m_Camera, 2, 5.0f, 0.0f);
    for (const QuadTreeNode* node : Drawn(*renderer))
        ASSERT_EQ(node->level, 2);
    EXPECT_EQ(Drawn(*renderer).size(), 64u);
}

namespace
{
// A drawn patch of one of the grid's terrains, in world space, with the triangles it drew.
struct DrawnPatch
{
    const QuadTreeNode* node;
    float minX, maxX, minZ, maxZ;
    std::vector<Vector3f> triangles;
    // For each edge, the triangles with a corner on it: the only ones a point on the edge can lie in.
    std::vector<Vector3f> rim[4];
};

bool Near(float a, float b)
{
    return std::fabs(a - b) < 1e-3f;
}

bool OnEdge(const DrawnPatch& p, const Vector3f& v, int d)
{
    return d == 0 ? Near(v.x, p.minX) : d == 1 ? Near(v.x, p.maxX) : d == 2 ? Near(v.z, p.maxZ) : Near(v.z, p.minZ);
}

void CollectRimTriangles(DrawnPatch& p)
{
    for (size_t i = 0; i + 2 < p.triangles.size(); i += 3)
        for (int d = 0; d < 4; ++d)
            if (OnEdge(p, p.triangles[i], d) || OnEdge(p, p.triangles[i + 1], d) || OnEdge(p, p.triangles[i + 2], d))
                p.rim[d].insert(p.rim[d].end(), p.triangles.begin() + (std::ptrdiff_t)i, p.triangles.begin() + (std::ptrdiff_t)i + 3);
}

// Patches that share a stretch of edge d of p (0 -x, 1 +x, 2 +z, 3 -z).
std::vector<const DrawnPatch*> Across(const DrawnPatch& p, int d, const std::vector<DrawnPatch>& all)
{
    std::vector<const DrawnPatch*> touching;
    for (const DrawnPatch& q : all)
    {
        if (&q == &p)
            continue;
        const bool alongZ = d < 2;
        const bool meets = d == 0 ? Near(q.maxX, p.minX) : d == 1 ? Near(q.minX, p.maxX) : d == 2 ? Near(q.minZ, p.maxZ) : Near(q.maxZ, p.minZ);
        const float overlap = alongZ ? std::min(p.maxZ, q.maxZ) - std::max(p.minZ, q.minZ) : std::min(p.maxX, q.maxX) - std::max(p.minX, q.minX);
        if (meets && overlap > 1e-3f)
            touching.push_back(&q);
    }
    return touching;
}

// The height of the drawn surface at (x, z), from the triangle of the list holding it; NaN when none does.
float SurfaceHeight(const std::vector<Vector3f>& triangles, float x, float z)
{
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    {
        const Vector3f& a = triangles[i];
        const Vector3f& b = triangles[i + 1];
        const Vector3f& c = triangles[i + 2];
        const float det = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        if (std::fabs(det) < 1e-9f)
            continue;
        const float wa = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / det;
        const float wb = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / det;
        const float wc = 1.0f - wa - wb;
        if (wa >= -1e-4f && wb >= -1e-4f && wc >= -1e-4f)
            return wa * a.y + wb * b.y + wc * c.y;
    }
    return std::numeric_limits<float>::quiet_NaN();
}
}

TEST_F(TerrainLodTest, OnAGridOfFourTerrainsNeighboursDifferByOneLevelAndShareEveryEdgeVertex)
{
    // Four 129 x 129 terrains cut from one 257 x 257 field, 256 units each.
    TerrainRenderer* grid[2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            grid[i][j] = NewRenderer(MakeTerrain(129, Rolling, 128 * i, 128 * j), Vector3f(256.0f * (float)i, 0.0f, 256.0f * (float)j));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            grid[i][j]->SetNeighbors(i > 0 ? grid[i - 1][j] : nullptr, j < 1 ? grid[i][j + 1] : nullptr, i < 1 ? grid[i + 1][j] : nullptr, j > 0 ? grid[i][j - 1] : nullptr);
    MakeCamera(Vector3f(0.0f, 0.0f, 0.0f));

    std::mt19937 random(152);
    std::uniform_real_distribution<float> across(-100.0f, 612.0f);
    std::uniform_real_distribution<float> up(0.0f, 80.0f);
    int checkedEdgeVertices = 0, coarserEdges = 0, borderEdges = 0;
    for (int path = 0; path < 3; ++path)
    {
        Vector3f position(across(random), up(random), across(random));
        const Vector3f step(across(random) * 0.05f, 0.0f, across(random) * 0.05f);
        for (int frame = 0; frame < 12; ++frame, position += step)
        {
            MoveCamera(position);
            const float pixelError = frame % 2 == 0 ? 1.0f : 5.0f;
            for (auto& column : grid)
                for (TerrainRenderer* renderer : column)
                    renderer->RenderStep1(m_Camera, 0, pixelError, 0.0f);
            for (auto& column : grid)
                for (TerrainRenderer* renderer : column)
                    renderer->RenderStep2();

            std::vector<DrawnPatch> patches;
            for (auto& column : grid)
            {
                for (TerrainRenderer* renderer : column)
                {
                    renderer->RenderStep3(m_Camera, 0, false, nullptr);
                    for (const QuadTreeNode* node : Drawn(*renderer))
                        patches.push_back({node, node->bounds.GetMin().x, node->bounds.GetMax().x, node->bounds.GetMin().z, node->bounds.GetMax().z, {}, {}});
                }
            }
            DrawQueued();
            for (DrawnPatch& patch : patches)
            {
                const PatchVBO* vbo = static_cast<const PatchVBO*>(patch.node->vbo);
                ASSERT_NE(vbo, nullptr);
                // The terrain's offset: the patch's world box minus its local one.
                const Vector3f offset = patch.node->bounds.m_Center - patch.node->subMesh.localAABB.m_Center;
                for (size_t k = 0; k + 2 < vbo->indices.size(); ++k)
                {
                    const uint16_t a = vbo->indices[k], b = vbo->indices[k + 1], c = vbo->indices[k + 2];
                    if (a == b || b == c || a == c)
                        continue;
                    for (uint16_t index : {a, b, c})
                    {
                        const float* v = vbo->Vertex(index);
                        patch.triangles.push_back(Vector3f(v[0], v[1], v[2]) + offset);
                    }
                }
                CollectRimTriangles(patch);
            }

            for (const DrawnPatch& p : patches)
            {
                std::vector<const DrawnPatch*> across[4];
                for (int d = 0; d < 4; ++d)
                {
                    across[d] = Across(p, d, patches);
                    const std::vector<const DrawnPatch*>& touching = across[d];
                    bool coarser = false;
                    for (const DrawnPatch* q : touching)
                    {
                        ASSERT_LE(std::abs(q->node->level - p.node->level), 1) << "path " << path << " frame " << frame;
                        coarser = coarser || q->node->level > p.node->level;
                    }
                    const bool bit = (p.node->edgeMask & (1 << d)) != 0;
                    if (touching.empty())
                    {
                        ++borderEdges;
                        EXPECT_TRUE(bit) << "outer border, direction " << d;
                    }
                    else if (coarser)
                    {
                        ++coarserEdges;
                        EXPECT_FALSE(bit) << "next to a coarser patch, direction " << d;
                    }
                    else
                        EXPECT_TRUE(bit) << "next to a patch as fine, direction " << d;
                }
                // Every vertex on the patch's rim lies on the surface the neighbour drew along the
                // shared edge (checked on every third frame).
                if (frame % 3 != 0)
                    continue;
                for (const Vector3f& v : p.triangles)
                {
                    const int side = OnEdge(p, v, 0) ? 0 : OnEdge(p, v, 1) ? 1 : OnEdge(p, v, 2) ? 2 : OnEdge(p, v, 3) ? 3 : -1;
                    if (side < 0)
                        continue;
                    // The neighbour's edge facing this one: -x faces +x, +z faces -z.
                    const int facing = side ^ 1;
                    for (const DrawnPatch* q : across[side])
                    {
                        if (v.x < q->minX - 1e-3f || v.x > q->maxX + 1e-3f || v.z < q->minZ - 1e-3f || v.z > q->maxZ + 1e-3f)
                            continue;
                        const float other = SurfaceHeight(q->rim[facing], v.x, v.z);
                        ASSERT_FALSE(std::isnan(other));
                        ASSERT_NEAR(other, v.y, 1e-3f) << "crack at (" << v.x << ", " << v.z << ")";
                        ++checkedEdgeVertices;
                    }
                }
            }
        }
    }
    EXPECT_GT(checkedEdgeVertices, 1000);
    EXPECT_GT(coarserEdges, 10);
    EXPECT_GT(borderEdges, 10);
}

TEST_F(TerrainLodTest, PatchesUploadOnceWhileTheViewStaysAndAgainOnlyWhenTheyMust)
{
    TerrainData* data = MakeTerrain(129, Rolling);
    TerrainRenderer* renderer = NewRenderer(data);
    MakeCamera(Vector3f(40.0f, 30.0f, 60.0f));
    for (int frame = 0; frame < 100; ++frame)
        Frame(*renderer, 0, 2.0f);
    const std::vector<const QuadTreeNode*> drawn = Drawn(*renderer);
    ASSERT_GT(drawn.size(), 4u);
    EXPECT_EQ(m_QueuedLastFrame, drawn.size());
    EXPECT_EQ(m_Device.created, (int)drawn.size());
    for (const QuadTreeNode* node : drawn)
    {
        const PatchVBO* vbo = static_cast<const PatchVBO*>(node->vbo);
        EXPECT_EQ(vbo->vertexUploads, 1);
        EXPECT_EQ(vbo->indexUploads, 1);
        EXPECT_EQ(vbo->draws, 100);
    }

    // An edit with the level-of-detail update delayed: its patches re-upload every frame.
    const float raised[4] = {0.9f, 0.9f, 0.9f, 0.9f};
    ASSERT_TRUE(data->GetHeightmap().SetHeights(100, 100, 2, 2, raised, true));
    renderer->ReloadPrecomputedError();
    for (int frame = 0; frame < 3; ++frame)
        Frame(*renderer, 0, 2.0f);
    int pending = 0;
    for (const QuadTreeNode* node : Drawn(*renderer))
    {
        const PatchVBO* vbo = static_cast<const PatchVBO*>(node->vbo);
        if (node->maxError == kInfinity)
        {
            ++pending;
            EXPECT_GE(vbo->vertexUploads, 3) << "pending patch " << node->x << ", " << node->z;
        }
    }
    EXPECT_GT(pending, 0);
    std::vector<int> recomputed;
    data->GetHeightmap().RecomputeInvalidPatches(recomputed);
    renderer->ReloadPrecomputedError();
    Frame(*renderer, 0, 2.0f);
    std::vector<int> uploads;
    for (const QuadTreeNode* node : Drawn(*renderer))
        uploads.push_back(static_cast<const PatchVBO*>(node->vbo)->vertexUploads);
    for (int frame = 0; frame < 5; ++frame)
        Frame(*renderer, 0, 2.0f);
    size_t i = 0;
    for (const QuadTreeNode* node : Drawn(*renderer))
        EXPECT_EQ(static_cast<const PatchVBO*>(node->vbo)->vertexUploads, uploads[i++]) << "settled patch " << node->x << ", " << node->z;

    // Device loss: every buffer goes; each drawn patch fills a new one at its next draw.
    const int createdBefore = m_Device.created;
    const size_t drawnCount = Drawn(*renderer).size();
    renderer->UnloadVBOFromGfxDevice();
    EXPECT_EQ(renderer->GetFreeVBOCount(), 0u);
    for (const QuadTreeNode& node : renderer->GetNodes())
        EXPECT_EQ(node.vbo, nullptr);
    renderer->ReloadVBOToGfxDevice();
    Frame(*renderer, 0, 2.0f);
    EXPECT_EQ(m_Device.created - createdBefore, (int)drawnCount);
    for (const QuadTreeNode* node : Drawn(*renderer))
    {
        const PatchVBO* vbo = static_cast<const PatchVBO*>(node->vbo);
        EXPECT_EQ(vbo->vertexUploads, 1);
        EXPECT_EQ(vbo->indexUploads, 1);
    }
}

TEST_F(TerrainLodTest, BuffersOfPatchesThatGoAreReusedLastInFirstOut)
{
    TerrainRenderer* renderer = NewRenderer(MakeTerrain(129, Rolling));
    MakeCamera(Vector3f(10.0f, 5.0f, 10.0f));
    Frame(*renderer, 0, 1.0f);
    const int created = m_Device.created;
    const size_t nearDrawn = Drawn(*renderer).size();
    // From far away the terrain is the root patch alone: every other buffer is released.
    MoveCamera(Vector3f(10.0f, 1.0e6f, 10.0f));
    Frame(*renderer, 0, 1.0f);
    ASSERT_EQ(Drawn(*renderer).size(), 1u);
    EXPECT_EQ(renderer->GetFreeVBOCount(), nearDrawn - 1);
    // Last in, first out: two handed out come back in the reverse order of release.
    VBO* first = renderer->CreateVBO();
    VBO* second = renderer->CreateVBO();
    renderer->ReclaimVBO(first);
    renderer->ReclaimVBO(second);
    EXPECT_EQ(renderer->CreateVBO(), second);
    EXPECT_EQ(renderer->CreateVBO(), first);
    renderer->ReclaimVBO(first);
    renderer->ReclaimVBO(second);
    // Coming back reuses the released buffers before the device makes any.
    MoveCamera(Vector3f(10.0f, 5.0f, 10.0f));
    Frame(*renderer, 0, 1.0f);
    EXPECT_EQ(m_Device.created, created);
}
