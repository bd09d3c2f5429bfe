// The renderer registry over several frames: handles as nodes are added and removed (the last
// node moving into a freed slot), bounds refreshes under moved handles, removals deferred while
// became-visible calls run and carried out highest handle first right after them, one
// became-visible call per frame whatever the number of culls, became-invisible a frame late,
// refused additions, invalid handles, and exactly the due nodes told among many.
#include "Runtime/Camera/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
typedef std::vector<std::string> Calls;

class SceneTest : public RendererFixture
{
protected:
    // Five renderers registered one by one, so that A holds handle 0 and E handle 4.
    void MakeFive()
    {
        const char* names[] = { "A", "B", "C", "D", "E" };
        for (const char* name : names)
        {
            all.push_back(MakeRenderer(name));
            Drain();
        }
        TakeCalls();
    }

    // The start of a frame as the player loop has it.
    void BeginFrame()
    {
        TheScene().NotifyInvisible();
        Drain();
    }

    // An on-screen camera: culled, then the registry told that it ended.
    void OnScreenCamera(const std::vector<Renderer*>& visible)
    {
        TheScene().BeginCameraRender();
        NotifyVisible(visible);
        TheScene().EndCameraRender();
    }

    BoxRenderer* Named(const char* name)
    {
        for (BoxRenderer* renderer : all)
            if (renderer->label == name)
                return renderer;
        return nullptr;
    }

    std::vector<BoxRenderer*> all;
};
}

TEST_F(SceneTest, RegistryFollowsRenderersFrameByFrame)
{
    MakeFive();
    BoxRenderer* A = Named("A");
    BoxRenderer* B = Named("B");
    BoxRenderer* C = Named("C");
    BoxRenderer* D = Named("D");
    BoxRenderer* E = Named("E");
    ASSERT_EQ(Handles(all), "A0 B1 C2 D3 E4");
    Korva::Scene& scene = TheScene();

    // Frame 1: two cameras both see C; each renderer becomes visible once.
    BeginFrame();
    OnScreenCamera({ A, C });
    OnScreenCamera({ C, E });
    EXPECT_EQ(TakeCalls(), (Calls{ "A visible", "C visible", "E visible" }));

    // Frame 2: only A is seen again; nobody is told anything yet.
    BeginFrame();
    OnScreenCamera({ A });
    EXPECT_EQ(TakeCalls(), Calls());

    // Frame 3 starts: C and E, seen in frame 1 and not in frame 2, become invisible.
    BeginFrame();
    EXPECT_EQ(TakeCalls(), (Calls{ "C invisible", "E invisible" }));

    // E moves, so its node waits for a bounds refresh under handle 4; removing B moves E into
    // B's slot, and the refresh follows it there.
    E->GetTransform()->SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    B->SetEnabled(false);
    EXPECT_EQ(Handles(all), "A0 B-1 C2 D3 E1");
    EXPECT_EQ(scene.GetNodeCount(), 4u);
    EXPECT_TRUE(scene.GetRendererNode(1).dirtyBounds);
    scene.RecalculateDirtyBounds();
    EXPECT_EQ(scene.GetRendererAABB(1).m_Center, Vector3f(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(scene.GetRendererNode(1).renderer, static_cast<BaseRenderer*>(E));

    // Removing the last node (D) only shrinks the arrays: nobody else's handle changes.
    D->SetEnabled(false);
    EXPECT_EQ(Handles(all), "A0 B-1 C2 D-1 E1");
    EXPECT_EQ(scene.GetNodeCount(), 3u);
    EXPECT_EQ(TakeCalls(), Calls());

    // Frame 4: A, seen in frame 2 only, becomes invisible; B and D come back, drained the last
    // queued first (D3, then B4).
    B->SetEnabled(true);
    D->SetEnabled(true);
    BeginFrame();
    EXPECT_EQ(TakeCalls(), (Calls{ "A invisible", "D update", "B update" }));
    ASSERT_EQ(Handles(all), "A0 B4 C2 D3 E1");

    // An off-screen camera sees E, C and B; C's became-visible call disables E and B. Both
    // removals wait while the calls run: B (after C in handle order) is skipped, not called,
    // even by a bounds refresh, and both nodes stay in place until the calls are done.
    size_t nodesDuringCall = 0;
    bool bPendingDuringCall = false;
    int bPlacementUpdates = -1;
    C->onVisible = [&]() {
        E->SetEnabled(false);
        B->BoundsChanged();
        B->SetEnabled(false);
        nodesDuringCall = scene.GetNodeCount();
        bPendingDuringCall = scene.GetRendererNode(4).pendingRemoval;
        const int before = B->placementUpdates;
        scene.RecalculateDirtyBounds();
        bPlacementUpdates = B->placementUpdates - before;
    };
    TestLogCapture log;
    scene.BeginCameraRender();
    NotifyVisible({ E, C, B });
    // No EndCameraRender: the removals are carried out right after the calls, highest handle
    // first (B at 4 shrinks the arrays, then D moves from 3 into E's slot 1).
    EXPECT_EQ(TakeCalls(), (Calls{ "E visible", "C visible", "E invisible" }));
    EXPECT_EQ(nodesDuringCall, 5u);
    EXPECT_TRUE(bPendingDuringCall);
    EXPECT_EQ(bPlacementUpdates, 0) << "a pending node's renderer is not asked for its bounds";
    EXPECT_EQ(Handles(all), "A0 B-1 C2 D1 E-1");
    EXPECT_EQ(scene.GetNodeCount(), 3u);
    EXPECT_EQ(scene.GetPendingRemovalCount(), 0u);
    EXPECT_EQ(scene.GetRendererNode(1).renderer, static_cast<BaseRenderer*>(D));
    EXPECT_FALSE(log.Contains("Invalid SceneHandle"));
    C->onVisible = nullptr;

    // Frames 5 and 6: C, seen only by the off-screen camera of frame 4, becomes invisible at
    // the start of frame 6; E and B, gone from the registry, are never told again.
    BeginFrame();
    EXPECT_EQ(TakeCalls(), Calls());
    BeginFrame();
    EXPECT_EQ(TakeCalls(), (Calls{ "C invisible" }));
}

TEST_F(SceneTest, ARendererDestroyedDuringBecameVisibleIsNeverCalledAgain)
{
    MakeFive();
    BoxRenderer* B = Named("B");
    BoxRenderer* D = Named("D");
    Named("A")->onVisible = [&]() { DestroySingleObject(D); };
    NotifyVisible({ Named("A"), B, D });
    EXPECT_EQ(TakeCalls(), (Calls{ "A visible", "B visible" }));
    EXPECT_EQ(TheScene().GetNodeCount(), 4u);
    EXPECT_EQ(Handles({ Named("A"), B, Named("C"), Named("E") }), "A0 B1 C2 E3");
    TheScene().NotifyInvisible();
    TheScene().NotifyInvisible();
    EXPECT_EQ(TakeCalls(), (Calls{ "A invisible", "B invisible" }));
}

TEST_F(SceneTest, AdditionsAreRefusedWhileCullingRunsGameCode)
{
    MakeFive();
    BoxRenderer* late = MakeRenderer("F");
    SceneHandle handleDuringCall = 0;
    Named("A")->onVisible = [&]() {
        Drain();
        handleDuringCall = late->GetSceneHandle();
    };
    NotifyVisible({ Named("A") });
    EXPECT_EQ(handleDuringCall, kInvalidSceneHandle);
    EXPECT_FALSE(late->IsQueuedForUpdate()) << "the drain took it off the list";
    Drain();
    EXPECT_FALSE(late->IsInScene()) << "it waits until something queues it again";
    late->SetVisible(false);
    late->SetVisible(true);
    Drain();
    EXPECT_EQ(late->GetSceneHandle(), 5);
}

TEST_F(SceneTest, InvalidHandlesAreRefusedWithAnError)
{
    MakeFive();
    const SceneHandle invalid[] = { -1, 5, 1000 };
    for (SceneHandle handle : invalid)
    {
        TestLogCapture log;
        EXPECT_EQ(TheScene().RemoveRenderer(handle), nullptr) << handle;
        EXPECT_EQ(log.Count("Invalid SceneHandle"), 1) << handle;
        EXPECT_EQ(TheScene().GetNodeCount(), 5u) << handle;
    }
}

TEST_F(SceneTest, AMovedNodeCountsAsSeenThisFrame)
{
    MakeFive();
    BoxRenderer* E = Named("E");
    NotifyVisible({ E });
    TheScene().NotifyInvisible();
    TakeCalls();
    // E was seen last frame and not yet in this one when it moves into A's slot.
    Named("A")->SetEnabled(false);
    ASSERT_EQ(E->GetSceneHandle(), 0);
    EXPECT_EQ(TheScene().GetVisibilityBits(0), Korva::Scene::kVisibleThisFrame);
    // Its became-invisible call comes a frame later than it would have, but it comes.
    TheScene().NotifyInvisible();
    EXPECT_EQ(TakeCalls(), Calls());
    TheScene().NotifyInvisible();
    EXPECT_EQ(TakeCalls(), (Calls{ "E invisible" }));
}

TEST_F(SceneTest, AmongManyNodesExactlyThoseDueAreToldInHandleOrder)
{
    // Twenty renderers, N0 at handle 0 to N19 at handle 19; the ones seen sit on both sides of
    // the eight-node steps the registry scans in.
    std::vector<Renderer*> renderers;
    for (int i = 0; i < 20; ++i)
    {
        all.push_back(MakeRenderer(("N" + std::to_string(i)).c_str()));
        renderers.push_back(all.back());
        Drain();
    }
    TakeCalls();
    auto seen = [&](std::initializer_list<int> handles) {
        std::vector<Renderer*> listed;
        for (int handle : handles)
            listed.push_back(renderers[(size_t)handle]);
        return listed;
    };

    BeginFrame();
    OnScreenCamera(seen({ 0, 7, 8, 15, 16, 19 }));
    EXPECT_EQ(TakeCalls(), (Calls{ "N0 visible", "N7 visible", "N8 visible", "N15 visible", "N16 visible", "N19 visible" }));

    // Only N8 is seen in frame 2. When frame 3 starts, N7's became-invisible message disables
    // N15, whose slot N19 takes: N19 counts as seen this frame and is told a frame later.
    BeginFrame();
    OnScreenCamera(seen({ 8 }));
    EXPECT_EQ(TakeCalls(), Calls());
    Listen(*renderers[7])->onMessage = [&](const std::string& message) {
        if (message == "OnBecameInvisible")
            renderers[15]->SetEnabled(false);
    };
    BeginFrame();
    // N7 logs its call once its message has run, and with it N15's.
    EXPECT_EQ(TakeCalls(), (Calls{ "N0 invisible", "N15 invisible", "N7 invisible", "N16 invisible" }));
    EXPECT_EQ(Handles({ static_cast<BoxRenderer*>(renderers[19]) }), "N1915");
    BeginFrame();
    EXPECT_EQ(TakeCalls(), (Calls{ "N8 invisible", "N19 invisible" }));
}

TEST_F(SceneTest, PerFrameRenderersAreDestroyedWhenCleared)
{
    // Counts its own destruction.
    class CountedRenderer : public IntermediateRenderer
    {
    public:
        explicit CountedRenderer(int& destroyed) : m_Destroyed(destroyed)
        {
            m_TransformInfo.worldAABB = AABB(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(1.0f, 1.0f, 1.0f));
            SetTransformInfoCurrent();
        }
        ~CountedRenderer() override { ++m_Destroyed; }
        void Render(int, const ChannelAssigns&) override {}
        void OnAssetDeleted() override {}

    private:
        int& m_Destroyed;
    };

    int destroyed = 0;
    IntermediateRenderers& list = TheScene().m_IntermediateRenderers;
    for (int i = 0; i < 3; ++i)
        list.Add(new CountedRenderer(destroyed), 40 + i);
    ASSERT_EQ(TheScene().GetIntermediateObjectCount(), 3u);
    EXPECT_EQ(list.GetSceneNodes()[2].layer, 42);
    EXPECT_EQ(list.GetBoundingBoxes()[1].m_Center, Vector3f(1.0f, 2.0f, 3.0f));
    list.Clear(2);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(list.GetRendererCount(), 2u);
    list.Clear(2);
    EXPECT_EQ(destroyed, 1) << "nothing from the end on";
    TheScene().ClearIntermediateRenderers();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(TheScene().GetIntermediateObjectCount(), 0u);
}
