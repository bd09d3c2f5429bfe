// Culling with baked occlusion data over the renderer registry: the static nodes that the
// set-up builds (placeholders where no renderer of its own answers for an object), portals and
// their gates, the occlusion kernel's lists against the frustum kernel's (exactly, when the kit
// asks for the frustum; a subset, on random scenes), and the shadow casters of a directional
// light numbered over the dynamic groups.
#include "Runtime/Camera/OcclusionCulling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "External/OcclusionKit/OcclusionQuery.h"
#include "External/OcclusionKit/OcclusionTome.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/RegistryCullSetup.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tools/DataFolderBuilder/OcclusionDataBaker.h"

namespace
{
typedef std::vector<int32_t> Indices;
typedef std::vector<std::string> Strings;

AABB UnitBoxAt(const Vector3f& position)
{
    return AABB(position, Vector3f(1, 1, 1));
}

class OcclusionCullingTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        settings = Make<SceneSettings>(kSceneSettingsClassID);
        SetManagerPtrInContext(ManagerContext::kSceneSettings, settings);
    }

    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kSceneSettings, nullptr);
        RendererFixture::TearDown();
    }

    // A registered renderer whose world box is a unit box around the point.
    BoxRenderer* Box(const char* name, const Vector3f& position, float half = 1.0f)
    {
        BoxRenderer* renderer = MakeRenderer(name, true, position);
        renderer->SetLocalBounds(AABB(Vector3f::zero, Vector3f(half, half, half)));
        Drain();
        return renderer;
    }

    OcclusionPortal* Portal(bool open)
    {
        Korva::GameObject* gameObject = MakeGameObject("door");
        OcclusionPortal* portal = Make<OcclusionPortal>(kOcclusionPortalClassID);
        gameObject->AddComponentInternal(portal);
        gameObject->Activate();
        portal->SetIsOpen(open);
        return portal;
    }

    // Hands the data to the scene and lets the next on-screen camera build the registry's
    // occlusion objects from it.
    void Use(const OcclusionDataBaker& baker, const std::vector<Renderer*>& renderers, const std::vector<OcclusionPortal*>& portals = {})
    {
        SceneSettings::RendererTable rendererTable(kMemTempAlloc);
        for (Renderer* renderer : renderers)
        {
            // A null entry names a renderer that is not loaded.
            rendererTable.push_back(PPtr<Renderer>(renderer));
            if (renderer == nullptr)
                rendererTable.back().SetInstanceID(987654);
        }
        SceneSettings::PortalTable portalTable(kMemTempAlloc);
        for (OcclusionPortal* portal : portals)
            portalTable.push_back(PPtr<OcclusionPortal>(portal));
        const std::vector<uint8_t> bytes = baker.Bake();
        settings->SetUmbraTome(rendererTable, portalTable, bytes.data(), bytes.size());
        TheScene().BeginCameraRender();
        TheScene().EndCameraRender();
    }

    // A 90 degree view from the point down +z, near 0.1 and far 100, over the registry, with the
    // occlusion data when asked and the registry has it.
    void Prepare(CullResults& results, const Vector3f& position, bool occlusion, const RendererCullData* cameraIntermediate = nullptr)
    {
        Korva::Scene& scene = TheScene();
        Matrix4x4f projection, flip, move, view, worldToClip;
        projection.SetPerspective(90.0f, 1.0f, 0.1f, 100.0f);
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        move.SetTranslate(-position);
        MultiplyMatrices4x4(&flip, &move, &view);
        MultiplyMatrices4x4(&projection, &view, &worldToClip);

        RendererCullData groups[kVisibleListCount];
        if (cameraIntermediate != nullptr)
            groups[kCameraIntermediate] = *cameraIntermediate;
        UmbraTomeData tome;
        if (occlusion)
            tome.tome = scene.m_OcclusionData;
        PrepareRegistryCull(groups, tome, worldToClip, results);
        SceneCullingParameters& parameters = results.sceneCullParameters;
        parameters.position = position;
        parameters.useOcclusionCulling = parameters.useShadowOcclusionCulling = tome.tome != nullptr;
        parameters.umbraTome = tome.tome;
        parameters.umbraQuery = tome.tome != nullptr ? scene.m_OcclusionQuery : nullptr;
    }

    // The labels of what one camera at the point sees, group 0 then group 1; with the places
    // they are drawn at, "A@2" for a box drawn at z 2.
    Strings Seen(const Vector3f& position, bool occlusion = true, bool withPlaces = false)
    {
        CullResults results;
        Prepare(results, position, occlusion);
        CullScene(results.sceneCullParameters, results);
        Strings labels;
        for (const VisibleNode& node : results.nodes)
        {
            std::string label = static_cast<const BoxRenderer*>(node.renderer)->label;
            if (withPlaces)
                label += "@" + std::to_string((int)node.worldMatrix.GetPosition().z);
            labels.push_back(label);
        }
        return labels;
    }

    static Indices List(const IndexList& list) { return Indices(list.indices, list.indices + list.size); }

    SceneSettings* settings = nullptr;
};

// Cells 0, 1 and 2 one after another down +z (0 around the origin, the camera's); gate 0 closes
// the portal between 0 and 1; the portal between 1 and 2 never closes.
void AddCorridor(OcclusionDataBaker& baker, int32_t gateUserID)
{
    baker.AddCell(AABB(Vector3f(0, 0, 0), Vector3f(5, 5, 5)));
    baker.AddCell(AABB(Vector3f(0, 0, 10), Vector3f(5, 5, 5)));
    baker.AddCell(AABB(Vector3f(0, 0, 20), Vector3f(5, 5, 5)));
    baker.AddGate(gateUserID, AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 0)));
    baker.AddPortal(0, 1, 0, AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 0)));
    baker.AddPortal(1, 2, -1, AABB(Vector3f(0, 0, 15), Vector3f(1, 1, 0)));
}
} // namespace

TEST_F(OcclusionCullingTest, EveryObjectOfTheDataGetsAStaticNodeOfItsOwn)
{
    BoxRenderer* A = Box("A", Vector3f(0, 0, 2));
    BoxRenderer* B = Box("B", Vector3f(0, 0, 3));
    BoxRenderer* C = Box("C", Vector3f(0, 0, 4));
    BoxRenderer* D = Box("D", Vector3f(0, 0, 5));
    BoxRenderer* E = Box("E", Vector3f(0, 0, 6));
    Korva::Scene& scene = TheScene();

    // The renderer table: A, B, a renderer that is not loaded, C.
    OcclusionDataBaker baker;
    baker.AddCell(AABB(Vector3f::zero, Vector3f(50, 50, 50)));
    baker.AddObject(3, UnitBoxAt(Vector3f(0, 0, 4)));  // C
    baker.AddObject(0, UnitBoxAt(Vector3f(0, 0, 2)));  // A
    baker.AddObject(2, UnitBoxAt(Vector3f(0, 0, 7)));  // not loaded: a placeholder
    baker.AddObject(9, UnitBoxAt(Vector3f(0, 0, 8)));  // outside the table: a placeholder
    baker.AddObject(0, UnitBoxAt(Vector3f(0, 0, 2)));  // A again: a placeholder
    baker.AddObject(1, UnitBoxAt(Vector3f(0, 0, 3)));  // B
    baker.AddObject(-1, UnitBoxAt(Vector3f(0, 0, 9))); // a negative ID: a placeholder
    Use(baker, { A, B, nullptr, C });

    ASSERT_EQ(scene.GetStaticObjectCount(), 7u);
    ASSERT_EQ(scene.GetNodeCount(), 9u);
    const BaseRenderer* expected[7] = { C, A, nullptr, nullptr, nullptr, B, nullptr };
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(scene.GetRendererNode((SceneHandle)i).renderer, expected[i]) << "static node " << i;
        EXPECT_EQ(scene.GetRendererNode((SceneHandle)i).occlusionIndex, (int32_t)i) << "static node " << i;
    }
    // Every renderer holds the index of its node; D and E follow as dynamic nodes.
    for (BoxRenderer* renderer : { A, B, C, D, E })
    {
        ASSERT_GE(renderer->GetSceneHandle(), 0) << renderer->label;
        EXPECT_EQ(scene.GetRendererNode(renderer->GetSceneHandle()).renderer, renderer) << renderer->label;
    }
    EXPECT_GE(D->GetSceneHandle(), 7);
    EXPECT_GE(E->GetSceneHandle(), 7);
    EXPECT_EQ(scene.GetRendererAABB(C->GetSceneHandle()).m_Center, Vector3f(0, 0, 4));
    EXPECT_EQ(Seen(Vector3f::zero, false, true), (Strings{ "C@4", "A@2", "B@3", "E@6", "D@5" })) << "each node drawn at its own renderer's place";

    // A static renderer that goes keeps its slot empty.
    B->SetEnabled(false);
    EXPECT_EQ(scene.GetNodeCount(), 9u);
    EXPECT_EQ(scene.GetRendererNode(5).renderer, nullptr);

    // Without the data every placeholder and empty slot goes and every node is dynamic again.
    scene.CleanupUmbra();
    EXPECT_EQ(scene.GetStaticObjectCount(), 0u);
    ASSERT_EQ(scene.GetNodeCount(), 4u);
    for (BoxRenderer* renderer : { A, C, D, E })
    {
        ASSERT_GE(renderer->GetSceneHandle(), 0) << renderer->label;
        const SceneNode& node = scene.GetRendererNode(renderer->GetSceneHandle());
        EXPECT_EQ(node.renderer, renderer) << renderer->label;
        EXPECT_EQ(node.occlusionIndex, -1) << renderer->label;
    }
    Strings placed = Seen(Vector3f::zero, false, true);
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed, (Strings{ "A@2", "C@4", "D@5", "E@6" }));
}

TEST_F(OcclusionCullingTest, TheRegistryLetsGoOfDataBeforeItIsReplacedOrDestroyed)
{
    BoxRenderer* A = Box("A", Vector3f(0, 0, 2));
    OcclusionDataBaker baker;
    baker.AddCell(AABB(Vector3f::zero, Vector3f(5, 5, 5)));
    baker.AddObject(0, UnitBoxAt(Vector3f(0, 0, 2)));
    Use(baker, { A });
    Korva::Scene& scene = TheScene();
    ASSERT_EQ(scene.m_OcclusionData, settings->GetUmbraTome());
    ASSERT_NE(scene.m_OcclusionQuery, nullptr);

    const std::vector<uint8_t> bytes = baker.Bake();
    settings->SetUmbraTome(SceneSettings::RendererTable(kMemTempAlloc), SceneSettings::PortalTable(kMemTempAlloc), bytes.data(), bytes.size());
    EXPECT_EQ(scene.m_OcclusionData, nullptr);
    EXPECT_EQ(scene.m_OcclusionQuery, nullptr);
    EXPECT_TRUE(scene.IsOcclusionRebuildRequested());
    scene.BeginCameraRender();
    // The new table is empty: the object's node is a placeholder, A is dynamic.
    EXPECT_EQ(scene.GetStaticObjectCount(), 1u);
    EXPECT_EQ(A->GetSceneHandle(), 1);

    DestroySingleObject(settings);
    settings = nullptr;
    EXPECT_EQ(scene.m_OcclusionData, nullptr);
    EXPECT_EQ(scene.GetStaticObjectCount(), 0u);
    EXPECT_EQ(A->GetSceneHandle(), 0);
    EXPECT_EQ(Seen(Vector3f::zero), (Strings { "A" }));
}

TEST_F(OcclusionCullingTest, ClosedGatesHideWhatLiesBehindThem)
{
    BoxRenderer* near = Box("near", Vector3f(0, 0, 2));
    BoxRenderer* behind = Box("behind", Vector3f(0, 0, 10));
    BoxRenderer* far = Box("far", Vector3f(0, 0, 20));
    Box("movingNear", Vector3f(1, 1, 3), 0.5f);
    Box("movingBehind", Vector3f(1, 1, 11), 0.5f);
    OcclusionPortal* door = Portal(false);
    OcclusionPortal* unreferenced = Portal(false);

    OcclusionDataBaker baker;
    AddCorridor(baker, 3); // the renderer table has 3 entries: portal 0
    baker.AddObject(0, UnitBoxAt(Vector3f(0, 0, 2)));
    baker.AddObject(1, UnitBoxAt(Vector3f(0, 0, 10)));
    baker.AddObject(2, UnitBoxAt(Vector3f(0, 0, 20)));
    Use(baker, { near, behind, far }, { door, unreferenced });
    ASSERT_EQ(door->GetPortalIndex(), 0);
    EXPECT_EQ(unreferenced->GetPortalIndex(), -1);

    EXPECT_EQ(Seen(Vector3f::zero), (Strings { "near", "movingNear" }));
    // Without occlusion the camera sees through the door.
    EXPECT_EQ(Seen(Vector3f::zero, false), (Strings { "near", "behind", "far", "movingNear", "movingBehind" }));

    door->SetIsOpen(true);
    EXPECT_EQ(Seen(Vector3f::zero), (Strings { "near", "behind", "far", "movingNear", "movingBehind" }));
    door->SetIsOpen(false);
    EXPECT_EQ(Seen(Vector3f::zero), (Strings { "near", "movingNear" }));

    // A door whose game object is inactive counts as open, whatever it holds; activating it
    // closes the gate again.
    door->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    EXPECT_FALSE(door->GetIsOpen());
    EXPECT_EQ(Seen(Vector3f::zero).size(), 5u);
    door->SetIsOpen(false);
    EXPECT_EQ(Seen(Vector3f::zero).size(), 5u);
    door->GetGameObjectPtr()->Activate();
    EXPECT_EQ(Seen(Vector3f::zero), (Strings { "near", "movingNear" }));

    // From the middle cell the whole corridor ahead is in sight.
    EXPECT_EQ(Seen(Vector3f(0, 0, 6)), (Strings { "behind", "far", "movingBehind" }));

    // Rebaked with the gate driven by the other portal: the first one drives no gate any more.
    OcclusionDataBaker rebaked;
    AddCorridor(rebaked, 4);
    rebaked.AddObject(0, UnitBoxAt(Vector3f(0, 0, 2)));
    rebaked.AddObject(1, UnitBoxAt(Vector3f(0, 0, 10)));
    rebaked.AddObject(2, UnitBoxAt(Vector3f(0, 0, 20)));
    Use(rebaked, { near, behind, far }, { door, unreferenced });
    EXPECT_EQ(door->GetPortalIndex(), -1);
    EXPECT_EQ(unreferenced->GetPortalIndex(), 0);
    door->SetIsOpen(true);
    EXPECT_EQ(Seen(Vector3f::zero), (Strings { "near", "movingNear" }));

    TestLogCapture log;
    TheScene().SetOcclusionPortalEnabled(1, true);
    EXPECT_EQ(log.Count("Invalid portal index"), 1);
}

TEST_F(OcclusionCullingTest, OnlyWhatTheOcclusionCullKeepsGetsOnWillRenderObject)
{
    BoxRenderer* near = Box("near", Vector3f(0, 0, 2));
    BoxRenderer* behind = Box("behind", Vector3f(0, 0, 10));
    BoxRenderer* movingNear = Box("movingNear", Vector3f(1, 1, 3), 0.5f);
    BoxRenderer* movingBehind = Box("movingBehind", Vector3f(1, 1, 11), 0.5f);
    for (BoxRenderer* renderer : { near, behind, movingNear, movingBehind })
        Listen(*renderer)->prefix = renderer->label + " ";
    OcclusionPortal* door = Portal(false);
    OcclusionDataBaker baker;
    AddCorridor(baker, 2);
    baker.AddObject(0, UnitBoxAt(Vector3f(0, 0, 2)));
    baker.AddObject(1, UnitBoxAt(Vector3f(0, 0, 10)));
    Use(baker, { near, behind }, { door });

    for (const bool occlusion : { true, false })
    {
        messages.clear();
        EXPECT_EQ(Seen(Vector3f::zero, occlusion).size(), occlusion ? 2u : 4u);
        Strings told;
        for (const std::string& message : messages)
            if (message.find("OnWillRenderObject") != std::string::npos)
                told.push_back(message);
        EXPECT_EQ(told, occlusion ? (Strings { "near OnWillRenderObject", "movingNear OnWillRenderObject" })
                                  : (Strings { "near OnWillRenderObject", "behind OnWillRenderObject", "movingNear OnWillRenderObject", "movingBehind OnWillRenderObject" }))
            << (occlusion ? "behind the closed door" : "without occlusion");
    }
}

TEST_F(OcclusionCullingTest, ADoorClosedBeforeTheSetUpStartsClosedAndAMissingOneStaysClosed)
{
    BoxRenderer* behind = Box("behind", Vector3f(0, 0, 10));
    OcclusionPortal* door = Portal(false);
    OcclusionDataBaker baker;
    AddCorridor(baker, 1);
    baker.AddObject(0, UnitBoxAt(Vector3f(0, 0, 10)));
    Use(baker, { behind }, { door });
    EXPECT_EQ(Seen(Vector3f::zero), Strings());

    // The portal table names an object that is not a portal: its gate stays closed.
    OcclusionDataBaker other;
    AddCorridor(other, 1);
    other.AddObject(0, UnitBoxAt(Vector3f(0, 0, 10)));
    SceneSettings::RendererTable renderers(kMemTempAlloc);
    renderers.push_back(PPtr<Renderer>(behind));
    SceneSettings::PortalTable portals(kMemTempAlloc);
    portals.push_back(PPtr<OcclusionPortal>());
    portals[0].SetInstanceID(behind->GetInstanceID());
    const std::vector<uint8_t> bytes = other.Bake();
    settings->SetUmbraTome(renderers, portals, bytes.data(), bytes.size());
    TheScene().BeginCameraRender();
    EXPECT_EQ(Seen(Vector3f::zero), Strings());
}

TEST_F(OcclusionCullingTest, WhenTheKitAsksForTheFrustumTheListsAreTheFrustumKernels)
{
    std::vector<Renderer*> table;
    for (int i = 0; i < 6; ++i)
        table.push_back(Box(("static" + std::to_string(i)).c_str(), Vector3f((float)i - 3.0f, 0, 4.0f * (float)i)));
    Box("dynamicAhead", Vector3f(0, 1, 8));
    Box("dynamicBehind", Vector3f(0, 1, -8));
    OcclusionDataBaker baker;
    AddCorridor(baker, 6);
    for (int i = 0; i < 6; ++i)
        baker.AddObject(i, UnitBoxAt(Vector3f((float)i - 3.0f, 0, 4.0f * (float)i)));
    baker.SetForceFrustum(true);
    Use(baker, table);

    CullResults occluded;
    Prepare(occluded, Vector3f::zero, true);
    ASSERT_NE(occluded.output.umbraVisibility, nullptr);
    CullSceneWithUmbra(occluded.sceneCullParameters, occluded.output);
    // The rest of this render, its shadow casters included, culls by the frustum.
    EXPECT_FALSE(occluded.sceneCullParameters.useOcclusionCulling);
    EXPECT_FALSE(occluded.sceneCullParameters.useShadowOcclusionCulling);

    CullResults plain;
    Prepare(plain, Vector3f::zero, false);
    CullSceneWithoutUmbra(plain.sceneCullParameters, plain.output);
    for (int g = 0; g < kVisibleListCount; ++g)
        EXPECT_EQ(List(occluded.output.visible[g]), List(plain.output.visible[g])) << "group " << g;
    // The first static box lies left of the view.
    EXPECT_EQ(List(plain.output.visible[kStaticRenderers]), (Indices { 1, 2, 3, 4, 5 }));
    EXPECT_EQ(plain.output.visible[kDynamicRenderers].size, 1);
}

TEST_F(OcclusionCullingTest, OnRandomScenesTheOcclusionResultIsPartOfTheFrustumResult)
{
    std::mt19937 random(661);
    std::uniform_real_distribution<float> coordinate(-30.0f, 30.0f);
    std::uniform_real_distribution<float> size(0.2f, 3.0f);
    const int kStatic = 40, kDynamic = 30;
    std::vector<BoxRenderer*> statics, dynamics;
    for (int i = 0; i < kStatic; ++i)
        statics.push_back(Box(("s" + std::to_string(i)).c_str(), Vector3f::zero));
    for (int i = 0; i < kDynamic; ++i)
        dynamics.push_back(Box(("d" + std::to_string(i)).c_str(), Vector3f::zero));
    std::vector<OcclusionPortal*> doors;
    for (int i = 0; i < 6; ++i)
        doors.push_back(Portal(true));
    const std::vector<Renderer*> table(statics.begin(), statics.end());

    int occludedAway = 0, compared = 0;
    for (int scene = 0; scene < 30; ++scene)
    {
        auto place = [&](BoxRenderer* renderer) {
            const float half = size(random);
            renderer->GetGameObjectPtr()->GetComponentT<Transform>()->SetPosition(Vector3f(coordinate(random), coordinate(random), coordinate(random)));
            renderer->SetLocalBounds(AABB(Vector3f::zero, Vector3f(half, half, half)));
        };
        for (BoxRenderer* renderer : statics)
            place(renderer);
        for (BoxRenderer* renderer : dynamics)
            place(renderer);
        TheScene().RecalculateDirtyBounds();

        // A grid of 3 x 3 x 3 cells of 20 units joined by portals along x and z, half of them
        // behind gates that the doors drive.
        OcclusionDataBaker baker;
        for (int c = 0; c < 27; ++c)
            baker.AddCell(AABB(Vector3f(-20.0f + 20.0f * (float)(c % 3), -20.0f + 20.0f * (float)(c / 3 % 3), -20.0f + 20.0f * (float)(c / 9)), Vector3f(10, 10, 10)), c % 4);
        for (int g = 0; g < 6; ++g)
            baker.AddGate(kStatic + g, AABB(Vector3f::zero, Vector3f(1, 1, 1)));
        for (int c = 0; c < 27; ++c)
        {
            const Vector3f centre(-20.0f + 20.0f * (float)(c % 3), -20.0f + 20.0f * (float)(c / 3 % 3), -20.0f + 20.0f * (float)(c / 9));
            const int gate = random() % 2 == 0 ? (int)(random() % 6) : -1;
            if (c % 3 != 2)
                baker.AddPortal(c, c + 1, gate, AABB(centre + Vector3f(10, 0, 0), Vector3f(0, 4, 4)));
            if (c / 9 != 2)
                baker.AddPortal(c, c + 9, -1, AABB(centre + Vector3f(0, 0, 10), Vector3f(4, 4, 0)));
        }
        for (int i = 0; i < kStatic; ++i)
        {
            AABB bounds;
            statics[(size_t)i]->GetWorldAABB(bounds);
            baker.AddObject(i, bounds);
        }
        Use(baker, table, doors);
        for (OcclusionPortal* door : doors)
            door->SetIsOpen(random() % 2 == 0);

        for (int view = 0; view < 4; ++view)
        {
            const Vector3f eye(coordinate(random), coordinate(random), coordinate(random));
            CullResults occluded, plain;
            Prepare(occluded, eye, true);
            Prepare(plain, eye, false);
            CullSceneWithUmbra(occluded.sceneCullParameters, occluded.output);
            CullSceneWithoutUmbra(plain.sceneCullParameters, plain.output);
            ASSERT_TRUE(occluded.sceneCullParameters.useOcclusionCulling) << "the eye lies in a cell";
            for (int g = 0; g < 2; ++g)
            {
                Indices occludedList = List(occluded.output.visible[g]);
                const Indices plainList = List(plain.output.visible[g]);
                if (g == kStaticRenderers)
                    EXPECT_EQ(occludedList.size(), (size_t)occluded.output.umbraVisibility->getOutputObjects()->getSize());
                else
                    EXPECT_TRUE(std::is_sorted(occludedList.begin(), occludedList.end()));
                std::sort(occludedList.begin(), occludedList.end());
                EXPECT_TRUE(std::includes(plainList.begin(), plainList.end(), occludedList.begin(), occludedList.end()))
                    << "scene " << scene << " view " << view << " group " << g;
                occludedAway += (int)(plainList.size() - occludedList.size());
                compared += (int)plainList.size();
            }
        }
    }
    // Occlusion took away a fair share of what the frustum let through.
    EXPECT_GT(compared, 200);
    EXPECT_GT(occludedAway, compared / 10);
}

TEST_F(OcclusionCullingTest, ShadowCastersAreNumberedOverTheDynamicGroupsInOneWay)
{
    BoxRenderer* floor = Box("floor", Vector3f(0, -5, 10));
    BoxRenderer* aboveFloor = Box("aboveFloor", Vector3f(0, 5, 10));
    Box("behindTheCamera", Vector3f(0, 5, -10));
    // The camera's own per-frame group, as nodes over renderers of their own.
    BoxRenderer* firstOwn = MakeRenderer("firstOwn", false, Vector3f(0, 8, 10));
    BoxRenderer* secondOwn = MakeRenderer("secondOwn", false, Vector3f(20, 8, -10));
    std::vector<SceneNode> ownNodes = { SceneNode(firstOwn, 0), SceneNode(secondOwn, 0) };
    std::vector<AABB> ownBounds = { UnitBoxAt(Vector3f(0, 8, 10)), UnitBoxAt(Vector3f(20, 8, -10)) };
    const RendererCullData own { ownBounds.data(), ownNodes.data(), ownNodes.size() };

    OcclusionDataBaker baker;
    baker.AddCell(AABB(Vector3f::zero, Vector3f(50, 50, 50)));
    baker.AddObject(0, UnitBoxAt(Vector3f(0, -5, 10)));
    Use(baker, { floor });

    CullResults camera;
    Prepare(camera, Vector3f::zero, true, &own);
    CullScene(camera.sceneCullParameters, camera);
    ASSERT_TRUE(camera.sceneCullParameters.useShadowOcclusionCulling);
    ASSERT_EQ(List(camera.output.visible[kCameraIntermediate]), (Indices { 0 }));

    // The shadow code's copy of the camera's parameters, lit from straight above.
    SceneCullingParameters shadow = camera.sceneCullParameters;
    shadow.lightDirection = Vector3f(0, 1, 0);
    CullingOutput casters;
    CreateCullingOutput(shadow.nodeGroups, casters);
    CullShadowCastersWithUmbra(shadow, casters);
    EXPECT_EQ(List(casters.visible[kStaticRenderers]), (Indices { 0 }));
    ASSERT_EQ(casters.visible[kDynamicRenderers].size, 1);
    EXPECT_EQ(shadow.nodeGroups[kDynamicRenderers].nodes[casters.visible[kDynamicRenderers].indices[0]].renderer, aboveFloor);
    // Its first box is number 2 of the concatenation (after two dynamic nodes and no scene
    // per-frame ones): it lands at index 0 of its own group.
    EXPECT_EQ(List(casters.visible[kCameraIntermediate]), (Indices { 0 }));
    DestroyCullingOutput(casters);

    // Lists made for other groups than the parameters' would number the boxes another way: an
    // assertion, and the casters come from the frustum kernel.
    RendererCullData otherGroups[kVisibleListCount];
    for (int g = 0; g < kVisibleListCount; ++g)
        otherGroups[g] = shadow.nodeGroups[g];
    otherGroups[kDynamicRenderers].size += 1;
    CullingOutput mismatched, frustum;
    CreateCullingOutput(otherGroups, mismatched);
    CreateCullingOutput(shadow.nodeGroups, frustum);
    {
        TestLogCapture log;
        CullShadowCastersWithUmbra(shadow, mismatched);
        EXPECT_EQ(log.Count("Shadow caster lists were not made for the camera's node groups"), 1);
    }
    CullSceneWithoutUmbra(shadow, frustum);
    for (int g = 0; g < kVisibleListCount; ++g)
        EXPECT_EQ(List(mismatched.visible[g]), List(frustum.visible[g])) << "group " << g;
    DestroyCullingOutput(mismatched);
    DestroyCullingOutput(frustum);
}
