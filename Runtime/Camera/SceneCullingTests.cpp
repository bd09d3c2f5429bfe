// The frustum culling kernel over synthetic node groups: the plane test, the culling mask,
// placeholders and pending removals, LOD masks (with group indices the cull has no mask for),
// planar and spherical layer distances (with layers outside 0..31), and the lists group by group.
#include "Runtime/Camera/SceneCulling.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Filters/BaseRenderer.h"

namespace
{
class StubRenderer : public BaseRenderer
{
public:
    StubRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Korva::Material> GetMaterial(int) const override { return PPtr<Korva::Material>(); }
};

// Nodes and bounds of one group, kept index-parallel.
struct NodeGroup
{
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;

    SceneNode& Add(BaseRenderer* renderer, const Vector3f& center, float halfSize = 0.5f, int layer = 0)
    {
        nodes.push_back(SceneNode(renderer, layer));
        bounds.push_back(AABB(center, Vector3f(halfSize, halfSize, halfSize)));
        return nodes.back();
    }
    RendererCullData CullData() const { return RendererCullData{ bounds.data(), nodes.data(), nodes.size() }; }
};

class SceneCullingTest : public testing::Test
{
protected:
    // A 90 degree camera at the origin looking down -z, near 0.1 and far 100, everything in the
    // culling mask, no layer distances.
    void SetUp() override
    {
        Matrix4x4f projection;
        projection.SetPerspective(90.0f, 1.0f, 0.1f, 100.0f);
        ExtractProjectionPlanes(projection, parameters.cullingPlanes);
        parameters.cullingPlaneCount = 6;
        parameters.cullingMask = 0xFFFFFFFFu;
        parameters.position = Vector3f::zero;
    }

    void TearDown() override { DestroyCullingOutput(output); }

    // Culls the groups (in group order) and returns the visible list of each.
    std::vector<std::vector<int>> Cull(const std::vector<NodeGroup*>& groups)
    {
        for (int g = 0; g < kVisibleListCount; ++g)
            parameters.nodeGroups[g] = g < (int)groups.size() ? groups[(size_t)g]->CullData() : RendererCullData();
        DestroyCullingOutput(output);
        CreateCullingOutput(parameters.nodeGroups, output);
        CullSceneWithoutUmbra(parameters, output);
        std::vector<std::vector<int>> lists;
        for (const IndexList& list : output.visible)
            lists.push_back(std::vector<int>(list.indices, list.indices + list.size));
        return lists;
    }

    SceneCullingParameters parameters;
    CullingOutput output;
    StubRenderer renderer;
};

typedef std::vector<int> Indices;
}

TEST_F(SceneCullingTest, FrustumKeepsNodesInsideInAscendingOrder)
{
    NodeGroup group;
    group.Add(&renderer, Vector3f(0.0f, 0.0f, -10.0f));     // 0 ahead
    group.Add(&renderer, Vector3f(0.0f, 0.0f, 10.0f));      // 1 behind
    group.Add(&renderer, Vector3f(12.0f, 0.0f, -10.0f));    // 2 right of the view
    group.Add(&renderer, Vector3f(10.4f, 0.0f, -10.0f));    // 3 reaches into the view
    group.Add(&renderer, Vector3f(0.0f, 0.0f, -101.0f));    // 4 past the far plane
    group.Add(&renderer, Vector3f(0.0f, -50.0f, -60.0f));   // 5 inside, low
    EXPECT_EQ(Cull({ &group })[0], (Indices{ 0, 3, 5 }));
}

TEST_F(SceneCullingTest, CullingMaskPlaceholdersAndPendingRemovalsAreNeverVisible)
{
    NodeGroup group;
    group.Add(&renderer, Vector3f(0.0f, 0.0f, -10.0f), 0.5f, 3);  // 0 layer 3
    group.Add(nullptr, Vector3f(0.0f, 0.0f, -10.0f));             // 1 placeholder
    group.Add(&renderer, Vector3f(0.0f, 0.0f, -10.0f)).pendingRemoval = true;  // 2
    group.Add(&renderer, Vector3f(0.0f, 0.0f, -10.0f), 0.5f, 4);  // 3 layer 4
    group.Add(&renderer, Vector3f(0.0f, 0.0f, -10.0f), 0.5f, 35); // 4 layer 35 reads as 3
    parameters.cullingMask = ~(1u << 3);
    EXPECT_EQ(Cull({ &group })[0], (Indices{ 3 }));
    parameters.cullingMask = 1u << 3;
    EXPECT_EQ(Cull({ &group })[0], (Indices{ 0, 4 }));
}

TEST_F(SceneCullingTest, LODMasksSelectLevelsOfTheirGroup)
{
    NodeGroup group;
    group.Add(&renderer, Vector3f(0.0f, 0.0f, -10.0f));                 // 0 in no LOD group
    SceneNode& level0 = group.Add(&renderer, Vector3f(0.0f, 0.0f, -10.0f));  // 1
    level0.lodGroupIndex = 1;
    level0.lodIndexMask = 0x1;
    SceneNode& level2 = group.Add(&renderer, Vector3f(0.0f, 0.0f, -10.0f));  // 2
    level2.lodGroupIndex = 1;
    level2.lodIndexMask = 0x4;
    SceneNode& stale = group.Add(&renderer, Vector3f(0.0f, 0.0f, -10.0f));   // 3 index past the masks
    stale.lodGroupIndex = 7;
    stale.lodIndexMask = 0x1;
    SceneNode& disabled = group.Add(&renderer, Vector3f(0.0f, 0.0f, -10.0f)); // 4 reserved entry
    disabled.lodGroupIndex = 0;
    disabled.lodIndexMask = 0x1;

    const uint8_t masks[] = { 0x0, 0x3 };
    parameters.lodMasks = masks;
    parameters.lodGroupCount = 2;
    EXPECT_EQ(Cull({ &group })[0], (Indices{ 0, 1 }));
    parameters.lodMasks = nullptr;
    parameters.lodGroupCount = 0;
    EXPECT_EQ(Cull({ &group })[0], (Indices{ 0 })) << "without masks only nodes outside LOD groups";
}

TEST_F(SceneCullingTest, PlanarLayerDistancesMoveTheFarPlane)
{
    NodeGroup group;
    group.Add(&renderer, Vector3f(0.0f, 0.0f, -10.0f), 0.5f, 2);  // 0
    group.Add(&renderer, Vector3f(0.0f, 0.0f, -30.0f), 0.5f, 2);  // 1 beyond 20 on layer 2
    group.Add(&renderer, Vector3f(0.0f, 0.0f, -30.0f), 0.5f, 0);  // 2 layer 0 at the far plane
    group.Add(&renderer, Vector3f(0.0f, 0.0f, -30.0f), 0.5f, 34); // 3 layer 34 reads as 2
    parameters.layerCull = kLayerCullPlanar;
    // The far plane's normal points back at the camera (0, 0, 1): a plane at distance 20 ahead
    // has d = 20, one at the far clip d = 100.
    for (float& distance : parameters.layerCullDistances)
        distance = 100.0f;
    parameters.layerCullDistances[2] = 20.0f;
    EXPECT_EQ(Cull({ &group })[0], (Indices{ 0, 2 }));
}

TEST_F(SceneCullingTest, SphericalLayerDistancesMeasureFromTheBoundsCentre)
{
    NodeGroup group;
    group.Add(&renderer, Vector3f(0.0f, 0.0f, -10.001f), 2.0f, 1);  // 0 centre past 10, box reaches 8
    group.Add(&renderer, Vector3f(0.0f, 0.0f, -9.99f), 0.5f, 1);    // 1 inside 10
    group.Add(&renderer, Vector3f(0.0f, 0.0f, -90.0f), 0.5f, 0);    // 2 layer 0 has no limit
    group.Add(&renderer, Vector3f(0.0f, 0.0f, -10.001f), 0.5f, 33); // 3 layer 33 reads as 1
    parameters.layerCull = kLayerCullSpherical;
    parameters.layerCullDistances[1] = 10.0f;
    EXPECT_EQ(Cull({ &group })[0], (Indices{ 1, 2 }));
}

TEST_F(SceneCullingTest, EveryGroupHasItsOwnListAndEmptyGroupsTouchNoBuffer)
{
    NodeGroup staticNodes, dynamicNodes, sceneIntermediate, cameraIntermediate, trees;
    staticNodes.Add(&renderer, Vector3f(0.0f, 0.0f, 10.0f));
    staticNodes.Add(&renderer, Vector3f(0.0f, 0.0f, -5.0f));
    dynamicNodes.Add(&renderer, Vector3f(0.0f, 0.0f, -5.0f));
    dynamicNodes.Add(&renderer, Vector3f(0.0f, 0.0f, -6.0f));
    cameraIntermediate.Add(&renderer, Vector3f(0.0f, 0.0f, -7.0f));
    trees.Add(&renderer, Vector3f(0.0f, 500.0f, -7.0f));
    trees.Add(&renderer, Vector3f(0.0f, 0.0f, -8.0f));
    const std::vector<std::vector<int>> lists = Cull({ &staticNodes, &dynamicNodes, &sceneIntermediate, &cameraIntermediate, &trees });
    EXPECT_EQ(lists[kStaticRenderers], (Indices{ 1 }));
    EXPECT_EQ(lists[kDynamicRenderers], (Indices{ 0, 1 }));
    EXPECT_EQ(lists[kSceneIntermediate], (Indices{}));
    EXPECT_EQ(output.visible[kSceneIntermediate].indices, nullptr) << "an empty group has no storage";
    EXPECT_EQ(lists[kCameraIntermediate], (Indices{ 0 }));
    EXPECT_EQ(lists[kTreeRenderers], (Indices{ 1 }));
    for (int g = 0; g < kVisibleListCount; ++g)
        EXPECT_EQ(output.visible[g].reservedSize, (int)parameters.nodeGroups[g].size) << "group " << g << " never grows";
}
