// A camera culling the renderer registry: invalid cameras skipped without "OnPreCull", a camera
// that disables itself in "OnPreCull" left unculled (unless a script render forces the cull),
// the rendering path the cull resolves, layer distances reaching culling planar or spherical,
// the LOD levels the camera's position selects, the replacement shader of the render, the
// terrains culled with the camera's mask and handing over their trees, and renderers drawn where
// they are now after moves, bound and layer changes and other renderers' removals.
#include "Runtime/Camera/Camera.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
typedef std::vector<std::string> Strings;

// A terrain module that records what culling asks of it and hands over its tree renderers.
class RecordingTerrainManager : public ITerrainManager
{
public:
    // The stubs here only satisfy the interface and return neutral values. CullAllTerrains and
    // CollectTreeRenderers are the two that record their calls.
    NxHeightField* Heightmap_GetNxHeightField(Heightmap&) override { return nullptr; }
    int Heightmap_GetMaterialIndex(Heightmap&) override { return 0; }
    Vector3f Heightmap_GetSize(Heightmap&) override { return Vector3f::zero; }
    bool GetInterpolatedHeight(const Object*, const Vector3f&, const Vector3f&, float&) override { return false; }
    // The mask is logged in decimal, so a camera mask of 0x5 reads "CullAllTerrains 5".
    void CullAllTerrains(int cullingMask) override { calls.push_back("CullAllTerrains " + std::to_string(cullingMask)); }
    void SetLightmapIndexOnAllTerrains(int) override {}
    void AddTerrainAndSetActive(TerrainInstance*) override {}
    void RemoveTerrain(TerrainInstance*) override {}
    TerrainInstance* GetActiveTerrain() override { return nullptr; }
    std::list<TerrainInstance*>& GetActiveTerrains() override { return terrains; }
    void UnloadTerrainsFromGfxDevice() override {}
    void ReloadTerrainsToGfxDevice() override {}
    // Appends one node and one box per tree, which keeps the two arrays parallel as culling
    // expects.
    void CollectTreeRenderers(dynamic_array<SceneNode, alignof(void*)>& sceneNodes, dynamic_array<AABB>& boundingBoxes) override
    {
        calls.push_back("CollectTreeRenderers");
        for (BoxRenderer* tree : trees)
        {
            AABB bounds;
            tree->GetWorldAABB(bounds);
            sceneNodes.push_back(SceneNode(tree, 0));
            boundingBoxes.push_back(bounds);
        }
    }

    std::vector<std::string> calls;
    // Borrowed pointers: the test that fills this list makes the renderers through the fixture.
    std::vector<BoxRenderer*> trees;
    std::list<TerrainInstance*> terrains;
};

// Builds cameras and labelled renderers and compares what a cull lists by label. The window, the
// current camera and the terrain manager are global, so they are put back or reset after each
// test.
class CameraCullingTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        m_SavedTerrainManager = GetITerrainManager();
        m_SavedWindow = GetRenderManager().GetWindowRect();
        // A fixed 4:3 window keeps the frustum's width and the camera's pixel height the same
        // wherever the tests run.
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    }

    void TearDown() override
    {
        // Out of the render manager's lists before the objects go.
        for (Camera* camera : m_Cameras)
            camera->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
        GetRenderManager().SetWindowRect(m_SavedWindow);
        GetRenderManager().SetCurrentCamera(0);
        // A test may install a terrain manager that is local to its body, so the global pointer
        // must not keep pointing at it.
        SetITerrainManager(m_SavedTerrainManager);
        RendererFixture::TearDown();
    }

    // An active camera at the position looking down +z (60 degrees, near 0.3, far 1000) whose
    // game object logs its messages.
    Camera* MakeCamera(const Vector3f& position = Vector3f::zero)
    {
        Korva::GameObject* gameObject = MakeGameObject("Camera");
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        transform->SetPosition(position);
        gameObject->AddComponentInternal(transform);
        Camera* camera = Make<Camera>(kCameraClassID);
        camera->Reset();
        gameObject->AddComponentInternal(camera);
        // Replaced by each new camera, so a test that hooks the listener reaches the camera made
        // last.
        m_CameraListener = Make<VisibilityListener>(VisibilityListener::kTestClassID);
        m_CameraListener->log = &messages;
        gameObject->AddComponentInternal(m_CameraListener);
        // Activated once the transform, camera and listener are all attached, so that they become
        // active together.
        gameObject->Activate();
        m_Cameras.push_back(camera);
        return camera;
    }

    // A registered renderer at the position on that layer.
    BoxRenderer* MakeAt(const char* name, const Vector3f& position, int layer = 0)
    {
        // The layer is set before activation, so the renderer is already on it when it registers.
        // The expected lists rely on the order of these calls, since visible renderers are listed
        // in the order they registered until one is removed.
        BoxRenderer* renderer = MakeRenderer(name, false, position);
        renderer->GetGameObjectPtr()->SetLayer(layer);
        renderer->GetGameObjectPtr()->Activate();
        Drain();
        return renderer;
    }

    // Keeps the order of the visible nodes, so comparing labels checks the order as well as the
    // set. The cast requires every renderer in the scene to be a BoxRenderer.
    static Strings Labels(const CullResults& results)
    {
        Strings labels;
        for (const VisibleNode& node : results.nodes)
            labels.push_back(static_cast<const BoxRenderer*>(node.renderer)->label);
        return labels;
    }

    // The labels a fresh cull of the camera lists; the messages it sent go to `sent`.
    Strings CullLabels(Camera& camera, Strings* sent = nullptr)
    {
        // Cleared first so that `sent` holds the messages of this cull alone, not those of the
        // set-up or of an earlier cull.
        messages.clear();
        CullResults results;
        camera.Cull(results);
        if (sent != nullptr)
            *sent = messages;
        return Labels(results);
    }

    Rectf m_SavedWindow;
    ITerrainManager* m_SavedTerrainManager = nullptr;
    VisibilityListener* m_CameraListener = nullptr;
    std::vector<Camera*> m_Cameras;
};
}

// The first row proves that the scene and the camera do work, so the empty lists of the others
// come from the one setting each of them breaks.
TEST_F(CameraCullingTest, InvalidCamerasNeitherCullNorHearOnPreCull)
{
    MakeAt("Ahead", Vector3f(0.0f, 0.0f, 10.0f));
    // Always outside the view; it shows that the valid camera really culls instead of listing
    // every renderer.
    MakeAt("Behind", Vector3f(0.0f, 0.0f, -10.0f));
    const struct
    {
        // A viewport at x = 1 starts at the target's right edge, and one at x = -1 with width 1
        // ends at its left edge, so neither covers any of it.
        const char* name;
        Rectf viewport;
        float nearClip;
        float fieldOfView;
        bool valid;
    } cases[] = {
        { "a valid camera", Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0.3f, 60.0f, true },
        { "viewport width 0.00001", Rectf(0.0f, 0.0f, 0.00001f, 1.0f), 0.3f, 60.0f, false },
        { "viewport x at 1", Rectf(1.0f, 0.0f, 1.0f, 1.0f), 0.3f, 60.0f, false },
        { "viewport left of the target", Rectf(-1.0f, 0.0f, 1.0f, 1.0f), 0.3f, 60.0f, false },
        { "perspective near 0", Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0.0f, 60.0f, false },
        { "field of view 0", Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0.3f, 0.0f, false },
    };
    for (const auto& row : cases)
    {
        // A new camera per row, so no setting carries over from the row before.
        Camera* camera = MakeCamera();
        camera->SetNormalizedViewportRect(row.viewport);
        camera->SetNear(row.nearClip);
        camera->SetFov(row.fieldOfView);
        Strings sent;
        const Strings culled = CullLabels(*camera, &sent);
        EXPECT_EQ(culled, row.valid ? Strings{ "Ahead" } : Strings()) << row.name;
        // The log must stay empty for invalid cameras, which holds because validity is tested
        // before the message is sent.
        EXPECT_EQ(sent, row.valid ? Strings{ "OnPreCull" } : Strings()) << row.name;
    }
}

// Covers both sides of the active check that follows the message: the ordinary cull stops there,
// the forced one goes on.
TEST_F(CameraCullingTest, ACameraThatDisablesItselfInOnPreCullIsNotCulled)
{
    MakeAt("Ahead", Vector3f(0.0f, 0.0f, 10.0f));
    Camera* camera = MakeCamera();
    // Runs inside the cull, after the validity check and before the active check, so the camera is
    // still enabled when its cull begins.
    m_CameraListener->onMessage = [&](const std::string& message) {
        if (message == "OnPreCull")
            camera->SetEnabled(false);
    };
    Strings sent;
    EXPECT_EQ(CullLabels(*camera, &sent), Strings());
    // The message was sent although nothing was culled, so the cull ended after it and not before.
    EXPECT_EQ(sent, Strings{ "OnPreCull" });
    EXPECT_FALSE(camera->GetEnabled());

    // A script render culls a disabled camera all the same, after "OnPreCull".
    messages.clear();
    // The camera is still disabled here and the hook still installed, so the force flag alone
    // accounts for the renderer being listed.
    CullResults results;
    camera->StandaloneCull(nullptr, KorvaStr(), results);
    EXPECT_EQ(messages, Strings{ "OnPreCull" });
    EXPECT_EQ(Labels(results), Strings{ "Ahead" });
    // No shader was passed and the camera has none of its own, so neither branch of the
    // replacement choice writes one.
    EXPECT_EQ(results.shaderReplaceData.replacementShader, nullptr);
}

// All the rows ask for deferred; projection and shader level decide what the cull ends up with.
TEST_F(CameraCullingTest, TheCullCarriesTheResolvedRenderingPath)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are global and changed in place, so a copy is kept and written back at the
    // end. The checks in between are non-fatal, so a failing row still reaches that line.
    const GraphicsCaps saved = caps;
    // Both device conditions of deferred are forced on, which leaves the projection as the one
    // thing that can turn it down.
    caps.hasPrePassRenderLoop = true;
    caps.hasRenderToTexture = true;
    const struct
    {
        const char* name;
        bool orthographic;
        int shaderLevel;
        int expected;
    } cases[] = {
        { "perspective deferred", false, 30, kRenderPathPrePass },
        { "orthographic deferred is forward", true, 30, kRenderPathForward },
        { "orthographic deferred on an old device is vertex lit", true, 10, kRenderPathVertex },
    };
    MakeAt("Ahead", Vector3f(0.0f, 0.0f, 10.0f));
    for (const auto& row : cases)
    {
        caps.shaderLevel = row.shaderLevel;
        Camera* camera = MakeCamera();
        camera->SetRenderingPath(kRenderPathPrePass);
        camera->SetOrthographic(row.orthographic);
        CullResults results;
        camera->Cull(results);
        const SceneCullingParameters& parameters = results.sceneCullParameters;
        EXPECT_EQ(parameters.renderPath, row.expected) << row.name;
        // True just for the row that resolves to forward: neither deferred nor vertex lit leaves
        // lightmapped casters out.
        EXPECT_EQ(parameters.excludeLightmappedShadowCasters, row.expected == kRenderPathForward) << row.name;
        EXPECT_TRUE(parameters.cullLights) << row.name;
        EXPECT_FALSE(parameters.useOcclusionCulling) << row.name << ": the scene has no occlusion data";
        // The parameters point back at the results that contain them, so this pointer would go
        // stale if the results were copied or moved.
        EXPECT_EQ(parameters.cullResults, &results) << row.name;
        EXPECT_EQ(Labels(results), Strings{ "Ahead" }) << row.name;
    }
    caps = saved;
}

TEST_F(CameraCullingTest, LayerDistancesReachCullingPlanarOrSpherical)
{
    // Layer 3 is cut at 10: planar by depth, spherical by the distance to the bounds' centre.
    MakeAt("Near", Vector3f(0.0f, 0.0f, 5.0f), 3);
    MakeAt("Deep", Vector3f(0.0f, 0.0f, 15.0f), 3);
    // At depth 9.5 it passes the planar cut of 10, but its centre is sqrt(4 * 4 + 9.5 * 9.5),
    // about 10.31, from the camera, so the spherical cut drops it. It is the renderer that tells
    // the two modes apart.
    MakeAt("Diagonal", Vector3f(0.0f, 4.0f, 9.5f), 3);
    // At the same place as "Deep" but on a layer without a distance, so it shows that the cut
    // applies per layer.
    MakeAt("OtherLayer", Vector3f(0.0f, 0.0f, 15.0f), 0);
    Camera* camera = MakeCamera();
    // The other layers stay at 0, which the two modes read differently: planar takes the far clip,
    // spherical sets no limit.
    float distances[Camera::kNumLayers] = {};
    distances[3] = 10.0f;
    camera->SetLayerCullDistances(distances);

    CullResults planar;
    camera->Cull(planar);
    EXPECT_EQ(planar.sceneCullParameters.layerCull, kLayerCullPlanar);
    // The camera stands at the origin, so the base added to planar distances is 0 and the value
    // arrives unchanged.
    EXPECT_FLOAT_EQ(planar.sceneCullParameters.layerCullDistances[3], 10.0f);
    EXPECT_FLOAT_EQ(planar.sceneCullParameters.layerCullDistances[0], 1000.0f) << "0 takes the far clip";
    EXPECT_EQ(Labels(planar), (Strings{ "Near", "Diagonal", "OtherLayer" }));

    camera->SetLayerCullSpherical(true);
    // Fresh results, so nothing of the planar cull can reach this one.
    CullResults spherical;
    camera->Cull(spherical);
    EXPECT_EQ(spherical.sceneCullParameters.layerCull, kLayerCullSpherical);
    EXPECT_FLOAT_EQ(spherical.sceneCullParameters.layerCullDistances[3], 10.0f);
    EXPECT_FLOAT_EQ(spherical.sceneCullParameters.layerCullDistances[0], 0.0f) << "0 stays: no limit";
    EXPECT_EQ(Labels(spherical), (Strings{ "Near", "OtherLayer" }));
}

// All renderers share one centre and lie in view, so the LOD masks alone decide which of them are
// listed.
TEST_F(CameraCullingTest, TheCamerasPositionSelectsTheLODLevelsItSees)
{
    LODGroupManager& manager = GetLODGroupManager();
    // Bias and maximum level belong to the shared manager. They are fixed here because the
    // distances in the table below hold only for these values.
    manager.SetLODBias(1.0f);
    manager.SetMaximumLODLevel(0);
    const Vector3f centre(0.0f, 0.0f, 100.0f);
    BoxRenderer* level0 = MakeAt("Level0", centre);
    BoxRenderer* level2 = MakeAt("Level2", centre);
    BoxRenderer* both = MakeAt("Both", centre);
    // In no LOD group, so it must be listed at every distance; a row that expects it alone still
    // proves that the cull ran.
    MakeAt("Plain", centre);

    // Levels at 0.6, 0.3 and 0.1 of the screen for a group of size 10: drawn up to about 16.67,
    // 33.33 and 100 units of biased distance; the camera's k is 2 tan 30.
    Korva::GameObject* gameObject = MakeGameObject("Group");
    Transform* transform = Make<Transform>(kTransformClassID);
    transform->Reset();
    transform->SetPosition(centre);
    gameObject->AddComponentInternal(transform);
    LODGroup* group = Make<LODGroup>(kLODGroupClassID);
    group->Reset();
    LODGroup::LODArray lods(kMemTempAlloc);
    const float heights[] = { 0.6f, 0.3f, 0.1f };
    // Level 1 gets no renderers on purpose, so selecting it draws nothing of the group. "Both" is
    // in levels 0 and 2, which checks that a renderer can belong to more than one level.
    for (int level = 0; level < 3; ++level)
    {
        LODGroup::LOD lod;
        lod.screenRelativeHeight = heights[level];
        if (level == 0)
            lod.renderers.push_back(LODGroup::LODRenderer{ PPtr<Renderer>(level0) });
        if (level == 2)
            lod.renderers.push_back(LODGroup::LODRenderer{ PPtr<Renderer>(level2) });
        if (level != 1)
            lod.renderers.push_back(LODGroup::LODRenderer{ PPtr<Renderer>(both) });
        lods.push_back(lod);
    }
    group->SetLODArray(lods);
    group->SetSize(10.0f);
    gameObject->AddComponentInternal(group);
    gameObject->Activate();

    const struct
    {
        // With k about 1.1547, distance 10 becomes 11.5, below 16.67, so level 0. 20 becomes 23.1,
        // level 1. 80 becomes 92.4, level 2. 87 becomes 100.5, past the last limit of 100, so no
        // level is drawn; the edge is at 100 / 1.1547, about 86.6.
        const char* name;
        float distance;
        Strings expected;
    } cases[] = {
        { "level 0 at 10", 10.0f, { "Level0", "Both", "Plain" } },
        { "level 1 at 20 draws neither", 20.0f, { "Plain" } },
        { "level 2 at 80", 80.0f, { "Level2", "Both", "Plain" } },
        { "nothing beyond 86.6", 87.0f, { "Plain" } },
    };
    for (const auto& row : cases)
    {
        // Moves the viewpoint back along z and leaves the group where it is, so the camera's
        // position is all that differs between the rows.
        Camera* camera = MakeCamera(centre - Vector3f(0.0f, 0.0f, row.distance));
        CullResults results;
        camera->Cull(results);
        EXPECT_EQ(Labels(results), row.expected) << row.name;
        // The masks are indexed by group, so the count handed to culling has to match the
        // manager's.
        EXPECT_EQ(results.sceneCullParameters.lodGroupCount, manager.GetLODGroupCount()) << row.name;
    }

    group->SetEnabled(false);
    // At distance 10 an enabled group would draw level 0, so the missing labels come from the
    // disabling and not from the distance.
    Camera* camera = MakeCamera(centre - Vector3f(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(CullLabels(*camera), Strings{ "Plain" }) << "a disabled group draws none of its renderers";
    group->SetEnabled(true);
    // The same camera sees level 0 again, in the old order, so disabling the group did not take
    // its renderers out of the scene's list.
    EXPECT_EQ(CullLabels(*camera), (Strings{ "Level0", "Both", "Plain" }));
}

// Checks the two sources of a replacement shader in turn: first an argument of the call, then the
// setting on the camera.
TEST_F(CameraCullingTest, TheReplacementShaderComesFromTheCallOrTheCamera)
{
    MakeAt("Ahead", Vector3f(0.0f, 0.0f, 10.0f));
    Camera* camera = MakeCamera();
    Shader* given = Make<Shader>(kShaderClassID);
    Shader* own = Make<Shader>(kShaderClassID);

    CullResults withGiven;
    // The call gives a shader and a tag while the camera has no replacement set, so what arrives
    // can only come from the arguments.
    camera->StandaloneCull(given, KorvaStr("RenderType"), withGiven);
    EXPECT_EQ(withGiven.shaderReplaceData.replacementShader, given);
    EXPECT_EQ(withGiven.shaderReplaceData.replacementTagID, Tintcraft::GetShaderTagID(KorvaStr("RenderType")));
    EXPECT_TRUE(withGiven.shaderReplaceData.replacementTagSet);

    camera->SetReplacementShader(own, KorvaStr());
    CullResults withOwn;
    // An ordinary cull passes no shader, so CustomCull takes the one set on the camera.
    camera->Cull(withOwn);
    EXPECT_EQ(withOwn.shaderReplaceData.replacementShader, own);
    EXPECT_FALSE(withOwn.shaderReplaceData.replacementTagSet) << "an empty tag replaces every subshader";
}

TEST_F(CameraCullingTest, TerrainsAreCulledAndTheirTreesJoinTheCull)
{
    MakeAt("Ahead", Vector3f(0.0f, 0.0f, 10.0f));
    RecordingTerrainManager terrain;
    // Made without being activated, unlike the renderers of MakeAt, so the trees reach the cull
    // through the terrain's lists and are not listed twice.
    terrain.trees.push_back(MakeRenderer("TreeAhead", false, Vector3f(1.0f, 0.0f, 20.0f)));
    terrain.trees.push_back(MakeRenderer("TreeBehind", false, Vector3f(1.0f, 0.0f, -20.0f)));
    SetITerrainManager(&terrain);
    Camera* camera = MakeCamera();
    // Layers 0 and 2. The terrain must receive this very mask, logged as 5, before it is asked for
    // its trees.
    camera->SetCullingMask(0x5u);
    CullResults results;
    camera->Cull(results);
    EXPECT_EQ(terrain.calls, (Strings{ "CullAllTerrains 5", "CollectTreeRenderers" }));
    EXPECT_EQ(Labels(results), (Strings{ "Ahead", "TreeAhead" })) << "trees come last, in the terrain's group";
    // Two trees were handed over and one is visible, so trees go through the same frustum test as
    // other renderers.
    EXPECT_EQ(results.output.visible[kTreeRenderers].size, 1);

    // A camera that sees no layer asks no terrain to cull.
    terrain.calls.clear();
    camera->SetCullingMask(0u);
    CullResults nothing;
    camera->Cull(nothing);
    // The trees are still collected, because gathering the node groups does not look at the mask;
    // the empty mask then rejects them along with everything else.
    EXPECT_EQ(terrain.calls, Strings{ "CollectTreeRenderers" });
    EXPECT_TRUE(nothing.nodes.empty());
}

// The steps build on one another: each starts from the scene the previous one left, so a row
// cannot be moved or removed without working out the rows after it again.
TEST_F(CameraCullingTest, EachVisibleRendererIsDrawnWhereItIsNowWhateverHappenedSinceTheLastCull)
{
    BoxRenderer* A = MakeAt("A", Vector3f(0.0f, 0.0f, 10.0f));
    BoxRenderer* B = MakeAt("B", Vector3f(1.0f, 0.0f, 12.0f));
    BoxRenderer* C = MakeAt("C", Vector3f(-1.0f, 0.0f, 14.0f));
    BoxRenderer* D = MakeAt("D", Vector3f(0.0f, 1.0f, 16.0f));
    Camera* camera = MakeCamera();
    // Each step acts on the scene between two frames' culls; the renderer it names must then be
    // drawn with its world box centred at the point.
    const struct
    {
        const char* step;
        std::function<void()> act;
        // The order shows the slots. Removing a renderer moves the last one into its place, so A,
        // B, C, D without A is D, B, C. A returns at the end, giving D, B, C, A, and destroying B
        // puts A in its slot: D, A, C. A layer change keeps the slot, so D is first again once it
        // is back on a seen layer.
        Strings seen;
        // Compared by address only. No step after the one that destroys B names it here.
        BoxRenderer* placed;
        // Worked out by hand, not read from the renderer: B stands at (1, 0, 12) and its bounds
        // are centred 2 above its origin, so the box is centred at (1, 2, 12).
        Vector3f center;
    } steps[] = {
        { "first cull", [] {}, { "A", "B", "C", "D" }, A, Vector3f(0.0f, 0.0f, 10.0f) },
        { "A moved", [&] { A->GetTransform()->SetPosition(Vector3f(0.0f, 0.0f, 11.0f)); }, { "A", "B", "C", "D" }, A, Vector3f(0.0f, 0.0f, 11.0f) },
        { "B's bounds moved off its origin", [&] { B->SetLocalBounds(AABB(Vector3f(0.0f, 2.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f))); }, { "A", "B", "C", "D" }, B,
            Vector3f(1.0f, 2.0f, 12.0f) },
        { "C scaled unevenly", [&] { C->GetTransform()->SetLocalScale(Vector3f(3.0f, 1.0f, 1.0f)); }, { "A", "B", "C", "D" }, C, Vector3f(-1.0f, 0.0f, 14.0f) },
        { "A disabled: D takes its slot", [&] { A->SetEnabled(false); }, { "D", "B", "C" }, D, Vector3f(0.0f, 1.0f, 16.0f) },
        { "A enabled and moved: a new node", [&] { A->SetEnabled(true); A->GetTransform()->SetPosition(Vector3f(0.0f, 0.0f, 9.0f)); }, { "D", "B", "C", "A" }, A,
            Vector3f(0.0f, 0.0f, 9.0f) },
        { "B destroyed: A takes its slot", [&] { DestroySingleObject(B); }, { "D", "A", "C" }, A, Vector3f(0.0f, 0.0f, 9.0f) },
        { "D moved onto a layer the camera does not see", [&] { D->GetGameObjectPtr()->SetLayer(3); D->GetTransform()->SetPosition(Vector3f(0.0f, 1.0f, 18.0f)); },
            { "A", "C" }, C, Vector3f(-1.0f, 0.0f, 14.0f) },
        { "D back on a seen layer", [&] { D->GetGameObjectPtr()->SetLayer(0); }, { "D", "A", "C" }, D, Vector3f(0.0f, 1.0f, 18.0f) },
        { "C moved behind the camera", [&] { C->GetTransform()->SetPosition(Vector3f(-1.0f, 0.0f, -14.0f)); }, { "D", "A" }, D, Vector3f(0.0f, 1.0f, 18.0f) },
    };
    // Every layer except 3, the one D is moved to and back from.
    camera->SetCullingMask(~(1u << 3));
    for (const auto& step : steps)
    {
        step.act();
        TheScene().NotifyInvisible();
        Drain();
        // Fresh results for each step, so a node that is out of date must come from the scene and
        // not from the previous cull.
        CullResults results;
        camera->Cull(results);
        EXPECT_EQ(Labels(results), step.seen) << step.step;
        bool placedSeen = false;
        for (const VisibleNode& node : results.nodes)
        {
            BaseRenderer* renderer = node.renderer;
            // Brings the renderer's own transform data up to date, so that the node written by the
            // cull is compared with current values and not with ones that are equally old.
            renderer->RefreshTransformInfoIfDirty();
            const TransformInfo& own = renderer->GetTransformInfo();
            const std::string what = std::string(step.step) + ": " + static_cast<BoxRenderer*>(renderer)->label;
            // Compared byte for byte, so a matrix that is merely close, such as one from before a
            // small move, fails.
            EXPECT_EQ(memcmp(&node.worldMatrix, &own.worldMatrix, sizeof(Matrix4x4f)), 0) << what;
            EXPECT_EQ(node.worldAABB.m_Center, own.worldAABB.m_Center) << what;
            EXPECT_EQ(node.worldAABB.m_Extent, own.worldAABB.m_Extent) << what;
            EXPECT_EQ(node.localAABB.m_Center, own.localAABB.m_Center) << what;
            EXPECT_EQ(node.localAABB.m_Extent, own.localAABB.m_Extent) << what;
            // The step that scales C unevenly leaves its centre in place, so the checks on
            // extents, inverse scale and transform type are what would catch an outdated node
            // there.
            EXPECT_EQ(node.invScale, own.invScale) << what;
            EXPECT_EQ(node.transformType, own.transformType) << what;
            if (renderer == step.placed)
            {
                // Without this flag the step would pass even if the named renderer were missing
                // from the nodes, as the centre check would simply not run.
                placedSeen = true;
                // Matches the hand-written point, so the step also fails when node and renderer
                // agree with each other on a wrong place.
                EXPECT_EQ(node.worldAABB.m_Center, step.center) << what;
            }
        }
        EXPECT_TRUE(placedSeen) << step.step;
    }
}
