// A camera's whole cull over the registry, the per-frame lists and the terrain's trees: the
// visible nodes group by group with their placements as "OnWillRenderObject" left them, the
// order of visibility calls and messages, renderers that game code run from culling disables or
// destroys, and the cull of a camera's own per-frame renderers alone.
#include "Runtime/Camera/SceneCulling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RegistryCullSetup.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
typedef std::vector<std::string> Strings;

// A per-frame renderer whose placement is a unit box at a point.
class PointIntermediateRenderer : public IntermediateRenderer
{
public:
    PointIntermediateRenderer(const char* rendererLabel, const Vector3f& position) : label(rendererLabel)
    {
        m_TransformInfo.worldMatrix.SetTranslate(position);
        m_TransformInfo.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformInfo.localAABB = AABB(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformInfo.invScale = 1.0f;
        m_TransformInfo.transformType = kScaleIdentity;
    }
    void Render(int, const ChannelAssigns&) override {}
    void OnAssetDeleted() override {}

    std::string label;
};

class CullSceneTest : public RendererFixture
{
protected:
    void TearDown() override
    {
        m_CameraIntermediate.Clear(0);
        TheScene().ClearIntermediateRenderers();
        RendererFixture::TearDown();
    }

    // A renderer at the position whose game object logs its messages as "<name> <message>";
    // registered at once, so that handles follow the order of making.
    BoxRenderer* MakeListened(const char* name, const Vector3f& position, bool activate = true)
    {
        BoxRenderer* renderer = MakeRenderer(name, activate, position);
        VisibilityListener* listener = Listen(*renderer);
        listener->prefix = std::string(name) + " ";
        Drain();
        return renderer;
    }

    VisibilityListener& ListenerOf(Renderer& renderer) { return *renderer.GetGameObjectPtr()->GetComponentT<VisibilityListener>(); }

    // Parameters of a 90 degree view from the origin down +z, near 0.1 and far 100, over the
    // registry, the scene's and this test's per-frame lists and the result's tree arrays.
    void Prepare(CullResults& results)
    {
        Matrix4x4f projection, view, worldToClip;
        projection.SetPerspective(90.0f, 1.0f, 0.1f, 100.0f);
        view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        MultiplyMatrices4x4(&projection, &view, &worldToClip);

        Korva::Scene& scene = TheScene();
        RendererCullData groups[kVisibleListCount];
        groups[kSceneIntermediate] = RendererCullData{ scene.m_IntermediateRenderers.GetBoundingBoxes(), scene.m_IntermediateRenderers.GetSceneNodes(), scene.m_IntermediateRenderers.GetRendererCount() };
        groups[kCameraIntermediate] = RendererCullData{ m_CameraIntermediate.GetBoundingBoxes(), m_CameraIntermediate.GetSceneNodes(), m_CameraIntermediate.GetRendererCount() };
        groups[kTreeRenderers] = RendererCullData{ results.treeBoundingBoxes.data(), results.treeSceneNodes.data(), results.treeSceneNodes.size() };
        PrepareRegistryCull(groups, UmbraTomeData(), worldToClip, results);
        SceneCullingParameters& parameters = results.sceneCullParameters;
        parameters.cullLights = true;
        parameters.needsPerObjectLights = true;
    }

    // A tree renderer of the terrain: a renderer outside the registry handed to this cull only.
    static void AddTree(CullResults& results, BoxRenderer* renderer)
    {
        SceneNode node(renderer, 0);
        node.needsCullCallback = true;
        AABB bounds;
        renderer->GetWorldAABB(bounds);
        results.treeSceneNodes.push_back(node);
        results.treeBoundingBoxes.push_back(bounds);
    }

    static std::string Label(const BaseRenderer* renderer)
    {
        if (renderer->GetRendererType() == kRendererIntermediate)
            return static_cast<const PointIntermediateRenderer*>(renderer)->label;
        return static_cast<const BoxRenderer*>(renderer)->label;
    }

    static Strings Labels(const CullResults& results)
    {
        Strings labels;
        for (const VisibleNode& node : results.nodes)
            labels.push_back(Label(node.renderer));
        return labels;
    }

    Strings TakeMessages()
    {
        Strings taken;
        taken.swap(messages);
        return taken;
    }

    IntermediateRenderers m_CameraIntermediate;
};
}

TEST_F(CullSceneTest, VisibleNodesComeGroupByGroupWithThePlacementsTheMessagesLeft)
{
    BoxRenderer* A = MakeListened("A", Vector3f(0.0f, 0.0f, 10.0f));
    BoxRenderer* behind = MakeListened("Behind", Vector3f(0.0f, 0.0f, -10.0f));
    BoxRenderer* C = MakeRenderer("C", true, Vector3f(2.0f, 0.0f, 20.0f));
    Drain();
    BoxRenderer* tree = MakeListened("Tree", Vector3f(-1.0f, 0.0f, 30.0f), false);
    Drain();
    TheScene().m_IntermediateRenderers.Add(new PointIntermediateRenderer("SceneDraw", Vector3f(0.0f, 1.0f, 5.0f)), 0);
    m_CameraIntermediate.Add(new PointIntermediateRenderer("CameraDraw", Vector3f(0.0f, -1.0f, 6.0f)), 0);
    m_CameraIntermediate.Add(new PointIntermediateRenderer("CameraDrawBehind", Vector3f(0.0f, 0.0f, -6.0f)), 0);
    (void)behind;
    (void)C;

    // A's receiver moves it; the tree's receiver moves the tree. The draw sees the new places.
    ListenerOf(*A).onMessage = [&](const std::string& message) {
        if (message == "OnWillRenderObject")
            A->GetTransform()->SetPosition(Vector3f(0.0f, 0.0f, 12.0f));
    };
    ListenerOf(*tree).onMessage = [&](const std::string& message) {
        if (message == "OnWillRenderObject")
            tree->GetTransform()->SetPosition(Vector3f(-1.0f, 0.0f, 33.0f));
    };

    CullResults results;
    AddTree(results, tree);
    Prepare(results);
    TakeMessages();
    TakeCalls();
    CullScene(results.sceneCullParameters, results);

    EXPECT_EQ(Labels(results), (Strings{ "A", "C", "SceneDraw", "CameraDraw", "Tree" }));
    EXPECT_EQ(TakeCalls(), (Strings{ "A visible", "C visible" })) << "only registry nodes are tracked";
    EXPECT_EQ(TakeMessages(), (Strings{ "A OnBecameVisible", "A OnWillRenderObject", "Tree OnWillRenderObject" }))
        << "visibility merged before the messages; only game objects that handle it get one";
    ASSERT_EQ(results.nodes.size(), 5u);
    EXPECT_EQ(results.nodes[0].worldMatrix.GetPosition(), Vector3f(0.0f, 0.0f, 12.0f));
    EXPECT_EQ(results.nodes[0].worldAABB.m_Center, Vector3f(0.0f, 0.0f, 12.0f));
    EXPECT_EQ(results.nodes[1].worldAABB.m_Center, Vector3f(2.0f, 0.0f, 20.0f));
    EXPECT_EQ(results.nodes[2].worldMatrix.GetPosition(), Vector3f(0.0f, 1.0f, 5.0f));
    EXPECT_EQ(results.nodes[4].worldMatrix.GetPosition(), Vector3f(-1.0f, 0.0f, 33.0f));
    for (const VisibleNode& node : results.nodes)
        EXPECT_EQ(node.lodFade, 0.0f);
    EXPECT_EQ(results.perObjectLightOffsets.size(), results.nodes.size() + 1);
    EXPECT_FALSE(TheScene().IsPreventAddRemoveRenderer());
}

TEST_F(CullSceneTest, RenderersRemovedByGameCodeDuringTheCullAreDroppedBeforeUse)
{
    BoxRenderer* A = MakeListened("A", Vector3f(0.0f, 0.0f, 10.0f));
    BoxRenderer* B = MakeListened("B", Vector3f(0.0f, 0.0f, 11.0f));
    BoxRenderer* C = MakeListened("C", Vector3f(0.0f, 0.0f, 12.0f));
    BoxRenderer* D = MakeListened("D", Vector3f(0.0f, 0.0f, 13.0f));
    BoxRenderer* E = MakeListened("E", Vector3f(0.0f, 0.0f, 14.0f));
    Drain();
    ASSERT_EQ(Handles({ A, B, C, D, E }), "A0 B1 C2 D3 E4");

    // A's became-visible call destroys E; A's "OnWillRenderObject" destroys C, which has not had
    // its message yet; D's disables B, which has. Each removal waits while game code runs.
    ListenerOf(*A).onMessage = [&](const std::string& message) {
        if (message == "OnBecameVisible")
            DestroySingleObject(E);
        if (message == "OnWillRenderObject")
            DestroySingleObject(C);
    };
    ListenerOf(*D).onMessage = [&](const std::string& message) {
        if (message == "OnWillRenderObject")
            B->SetEnabled(false);
    };

    CullResults results;
    Prepare(results);
    TakeMessages();
    TakeCalls();
    TestLogCapture log;
    CullScene(results.sceneCullParameters, results);

    EXPECT_EQ(TakeMessages(), (Strings{ "A OnBecameVisible", "B OnBecameVisible", "C OnBecameVisible", "D OnBecameVisible",
                                  "A OnWillRenderObject", "B OnWillRenderObject", "D OnWillRenderObject", "B OnBecameInvisible" }))
        << "C and E are gone before their turn; B, disabled after its message, is told it is no longer seen";
    EXPECT_EQ(Labels(results), (Strings{ "A", "D" }));
    EXPECT_EQ(results.output.visible[kDynamicRenderers].size, 2) << "the lists stay aligned with the nodes";
    EXPECT_EQ(results.perObjectLightOffsets.size(), 3u);
    // The removals were carried out once the cull was done.
    EXPECT_FALSE(TheScene().IsPreventAddRemoveRenderer());
    EXPECT_EQ(TheScene().GetPendingRemovalCount(), 0u);
    EXPECT_EQ(TheScene().GetNodeCount(), 2u);
    EXPECT_EQ(Handles({ A, B, D }), "A0 B-1 D1");
    EXPECT_FALSE(log.Contains("Invalid SceneHandle"));
}

TEST_F(CullSceneTest, OnlyTheCamerasOwnPerFrameRenderersWithoutTestsOrMessages)
{
    MakeListened("A", Vector3f(0.0f, 0.0f, 10.0f));
    Drain();
    TheScene().m_IntermediateRenderers.Add(new PointIntermediateRenderer("SceneDraw", Vector3f(0.0f, 0.0f, 5.0f)), 0);
    m_CameraIntermediate.Add(new PointIntermediateRenderer("CameraDraw", Vector3f(0.0f, 0.0f, 6.0f)), 0);
    m_CameraIntermediate.Add(new PointIntermediateRenderer("CameraDrawBehind", Vector3f(0.0f, 0.0f, -6.0f)), 0);

    CullResults results;
    Prepare(results);
    TakeMessages();
    TakeCalls();
    CullIntermediateRenderersOnly(results.sceneCullParameters, results);

    EXPECT_EQ(Labels(results), (Strings{ "CameraDraw", "CameraDrawBehind" }));
    ASSERT_EQ(results.nodes.size(), 2u);
    EXPECT_EQ(results.nodes[1].worldMatrix.GetPosition(), Vector3f(0.0f, 0.0f, -6.0f));
    EXPECT_EQ(results.perObjectLightOffsets.size(), 3u);
    EXPECT_EQ(TakeCalls(), Strings());
    EXPECT_EQ(TakeMessages(), Strings());
    for (const IndexList& list : results.output.visible)
        EXPECT_EQ(list.size, 0);
}

TEST_F(CullSceneTest, PlacementsFollowTheirRenderersWhenRemovalsMoveNodes)
{
    BoxRenderer* A = MakeListened("A", Vector3f(0.0f, 0.0f, 10.0f));
    BoxRenderer* B = MakeListened("B", Vector3f(0.0f, 0.0f, 11.0f));
    BoxRenderer* C = MakeListened("C", Vector3f(0.0f, 0.0f, -10.0f));
    BoxRenderer* D = MakeListened("D", Vector3f(0.0f, 0.0f, 13.0f));
    BoxRenderer* E = MakeListened("E", Vector3f(0.0f, 0.0f, 12.0f));
    ASSERT_EQ(Handles({ A, B, C, D, E }), "A0 B1 C2 D3 E4");
    // E moves into A's slot with its placement as it was; D is moved by its receiver during the
    // first cull.
    DestroySingleObject(A);
    ASSERT_EQ(Handles({ B, C, D, E }), "B1 C2 D3 E0");
    bool moveD = true;
    ListenerOf(*D).onMessage = [&](const std::string& message) {
        if (message != "OnWillRenderObject" || !moveD)
            return;
        D->GetTransform()->SetPosition(Vector3f(0.0f, 0.0f, 14.0f));
        moveD = false;
    };

    for (int cull = 0; cull < 2; ++cull)
    {
        SCOPED_TRACE(cull == 0 ? "D moved by its receiver" : "nothing moved");
        const int updates[] = { B->placementUpdates, D->placementUpdates, E->placementUpdates };
        CullResults results;
        Prepare(results);
        results.sceneCullParameters.cullLights = false;
        CullScene(results.sceneCullParameters, results);

        EXPECT_EQ(Labels(results), (Strings{ "E", "B", "D" }));
        ASSERT_EQ(results.nodes.size(), 3u);
        EXPECT_EQ(results.nodes[0].worldAABB.m_Center, Vector3f(0.0f, 0.0f, 12.0f));
        EXPECT_EQ(results.nodes[1].worldAABB.m_Center, Vector3f(0.0f, 0.0f, 11.0f));
        EXPECT_EQ(results.nodes[2].worldAABB.m_Center, Vector3f(0.0f, 0.0f, 14.0f));
        EXPECT_EQ(results.nodes[2].worldMatrix.GetPosition(), Vector3f(0.0f, 0.0f, 14.0f));
        // A placement is worked out once after it changes; otherwise it is copied from the
        // registry without asking the renderer.
        EXPECT_EQ(B->placementUpdates, updates[0]);
        EXPECT_EQ(D->placementUpdates, updates[1] + (cull == 0 ? 1 : 0));
        EXPECT_EQ(E->placementUpdates, updates[2]);
    }
}

// Without lights nothing reads the visible nodes before the placement copy at the end of the
// cull; with them, the per-object light lists read them in between and are kept aligned.
class CullSceneDropTest : public CullSceneTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(CullSceneDropTest, NodesAfterADroppedOneKeepTheirOwnRenderersAndPlacements)
{
    BoxRenderer* A = MakeListened("A", Vector3f(0.0f, 0.0f, 10.0f));
    BoxRenderer* B = MakeListened("B", Vector3f(0.0f, 0.0f, 11.0f));
    MakeListened("C", Vector3f(0.0f, 0.0f, 12.0f));
    BoxRenderer* tree = MakeListened("Tree", Vector3f(-1.0f, 0.0f, 30.0f), false);
    Drain();
    TheScene().m_IntermediateRenderers.Add(new PointIntermediateRenderer("SceneDraw", Vector3f(0.0f, 1.0f, 5.0f)), 0);
    ListenerOf(*A).onMessage = [&](const std::string& message) {
        if (message == "OnWillRenderObject")
            DestroySingleObject(B);
    };

    CullResults results;
    AddTree(results, tree);
    Prepare(results);
    results.sceneCullParameters.cullLights = GetParam();
    results.sceneCullParameters.needsPerObjectLights = GetParam();
    CullScene(results.sceneCullParameters, results);

    EXPECT_EQ(Labels(results), (Strings{ "A", "C", "SceneDraw", "Tree" }));
    ASSERT_EQ(results.nodes.size(), 4u);
    EXPECT_EQ(results.nodes[0].worldAABB.m_Center, Vector3f(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(results.nodes[1].worldAABB.m_Center, Vector3f(0.0f, 0.0f, 12.0f));
    EXPECT_EQ(results.nodes[2].worldMatrix.GetPosition(), Vector3f(0.0f, 1.0f, 5.0f));
    EXPECT_EQ(results.nodes[3].worldAABB.m_Center, Vector3f(-1.0f, 0.0f, 30.0f));
    for (const VisibleNode& node : results.nodes)
        EXPECT_EQ(node.lodFade, 0.0f);
    EXPECT_EQ(results.perObjectLightOffsets.size(), GetParam() ? 5u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Lights, CullSceneDropTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) { return info.param ? std::string("WithLights") : std::string("WithoutLights"); });
