// The terrain manager and component: which cameras get renderer entries and how long they live,
// what a move, the render flags and the change flags do to them, the list of enabled terrains,
// and the operations of a terrain without terrain data.
#include "Runtime/Terrain/TerrainManager.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/PatchRecordingDevice.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
// Holds what a culling test needs: a recording device, a time manager whose frame count the tests
// drive, and the cameras and terrains made so far. MakeCamera and MakeTerrain list what they make,
// so that TearDown can empty the queues and then free the terrains.
class TerrainManagerTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        SetGfxDevice(&m_Device);
        ManagerContextInitializeClasses();
        m_Time = static_cast<TimeManager*>(CreateGameManager(kTimeManagerClassID));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_SavedWindow = GetRenderManager().GetWindowRect();
        // The level choice divides by the camera's pixel height, so the window gets a fixed 800 x
        // 600 size for the length of a test.
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 800.0f, 600.0f));
        m_Manager = GetITerrainManager();
        ASSERT_NE(m_Manager, nullptr);
    }
    // Order matters: queued renderers are set up with pointers to a terrain's patches, so the
    // queues are emptied before any terrain goes. The terrains in turn go before the device is
    // reset, because freeing a terrain renderer deletes its buffers through the current device.
    void TearDown() override
    {
        for (Camera* camera : m_Cameras)
            camera->GetIntermediateRenderers().Clear();
        for (TerrainInstance* terrain : m_Terrains)
        {
            m_Manager->RemoveTerrain(terrain);
            delete terrain;
        }
        GetRenderManager().SetCurrentCamera(0);
        GetRenderManager().SetWindowRect(m_SavedWindow);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Time);
        SetGfxDevice(nullptr);
        RendererFixture::TearDown();
    }

    Korva::GameObject* MakePlaced(const char* name, const Vector3f& position)
    {
        Korva::GameObject* gameObject = MakeGameObject(name);
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        transform->SetPosition(position);
        gameObject->AddComponentInternal(transform);
        return gameObject;
    }
    Camera* MakeCamera(const Vector3f& position)
    {
        Korva::GameObject* gameObject = MakePlaced("Camera", position);
        Camera* camera = Make<Camera>(kCameraClassID);
        camera->Reset();
        gameObject->AddComponentInternal(camera);
        m_Cameras.push_back(camera);
        return camera;
    }
    // A flat 129 x 129 terrain of 256 x 256 units, enabled, with a bump that gives it errors.
    TerrainInstance* MakeTerrain(const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f), int layer = 0)
    {
        TerrainData* data = Make<TerrainData>(kTerrainDataClassID);
        Heightmap& map = data->GetHeightmap();
        // 129 samples a side make 128 steps; at 2 units a step that is the 256 units. The bump
        // covers samples 60 to 67 on both axes, so the ground away from the middle stays flat.
        map.SetResolution(129);
        map.SetScale(Vector3f(2.0f, 40.0f, 2.0f));
        std::vector<float> bump(64, 0.5f);
        map.SetHeights(60, 60, 8, 8, bump.data(), false);
        Korva::GameObject* gameObject = MakePlaced("Terrain", position);
        gameObject->SetLayer(layer);
        TerrainInstance* terrain = new TerrainInstance(gameObject);
        terrain->SetTerrainData(PPtr<TerrainData>(data));
        terrain->OnEnable();
        m_Manager->AddTerrainAndSetActive(terrain);
        m_Terrains.push_back(terrain);
        return terrain;
    }
    // CullAllTerrains receives only a mask, so the camera has to be made current first. The queue
    // is counted before it is cleared; m_Queued therefore holds the result of the latest call
    // alone, and no queued renderer is left pointing at patches that a later step may free.
    void Cull(Camera* camera)
    {
        GetRenderManager().SetCurrentCamera(camera->GetInstanceID());
        m_Manager->CullAllTerrains((int)camera->GetCullingMask());
        m_Queued = camera->GetIntermediateRenderers().GetRendererCount();
        camera->GetIntermediateRenderers().Clear();
    }
    // Returns null when the camera has no entry. The pointer reaches into the terrain's own list,
    // so it must be looked up again after anything that adds or drops entries.
    static const TerrainInstance::CameraRenderers* EntryOf(const TerrainInstance& terrain, const Camera* camera)
    {
        for (const TerrainInstance::CameraRenderers& entry : terrain.GetRenderers())
            if (entry.camera == camera)
                return &entry;
        return nullptr;
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Time->Update();
    }

    PatchDevice m_Device;
    TimeManager* m_Time = nullptr;
    ITerrainManager* m_Manager = nullptr;
    Rectf m_SavedWindow;
    std::vector<Camera*> m_Cameras;
    std::vector<TerrainInstance*> m_Terrains;
    size_t m_Queued = 0;
};
}

TEST_F(TerrainManagerTest, OnlyCamerasThatCullTheTerrainsLayerGetEntries)
{
    TerrainInstance* terrain = MakeTerrain(Vector3f(0.0f, 0.0f, 0.0f), 8);
    // Base map everywhere: one patch renderer per drawn patch even without layer materials.
    terrain->m_BasemapDistance = 0.0f;
    Camera* blind = MakeCamera(Vector3f(128.0f, 50.0f, -20.0f));
    blind->SetCullingMask(~(1u << 8));
    Cull(blind);
    EXPECT_EQ(terrain->GetRenderers().size(), 0u);
    EXPECT_EQ(m_Queued, 0u);
    Camera* seeing = MakeCamera(Vector3f(128.0f, 50.0f, -20.0f));
    Cull(seeing);
    ASSERT_EQ(terrain->GetRenderers().size(), 1u);
    EXPECT_EQ(terrain->GetRenderers()[0].camera, seeing);
    EXPECT_GT(m_Queued, 0u);
}

TEST_F(TerrainManagerTest, MovingATerrainRebuildsTheRenderersOfEveryCamera)
{
    TerrainInstance* terrain = MakeTerrain();
    Camera* first = MakeCamera(Vector3f(128.0f, 50.0f, -20.0f));
    Camera* second = MakeCamera(Vector3f(0.0f, 300.0f, 0.0f));
    Cull(first);
    Cull(second);
    ASSERT_EQ(terrain->GetRenderers().size(), 2u);
    const Vector3f moved(10.0f, 0.0f, 0.0f);
    // Renderers take the position when they are built and add it to the bounds of their patches,
    // so the existing ones can't follow a move.
    terrain->GetGameObject()->GetComponentT<Transform>()->SetPosition(moved);
    Cull(first);
    // One culling after the move drops the second camera's entry as well, though only the first
    // camera culls; the entry found here has the new position.
    ASSERT_EQ(terrain->GetRenderers().size(), 1u);
    EXPECT_EQ(terrain->GetRenderers()[0].camera, first);
    EXPECT_EQ(terrain->GetRenderers()[0].terrain->GetPosition(), moved);
    EXPECT_EQ(EntryOf(*terrain, second), nullptr);
}

TEST_F(TerrainManagerTest, AnUnusedCamerasEntryLivesAHundredRenderedFramesAndGoesWhenTheCountGoesBack)
{
    TerrainInstance* terrain = MakeTerrain();
    Camera* user = MakeCamera(Vector3f(128.0f, 50.0f, -20.0f));
    Camera* idle = MakeCamera(Vector3f(0.0f, 300.0f, 0.0f));
    // Marks the idle camera's last use. The culling 100 frames later sees an age of 100 and keeps
    // the entry; one frame more makes 101 and drops it, although another camera is culling.
    Cull(idle);
    Frames(100);
    Cull(user);
    EXPECT_NE(EntryOf(*terrain, idle), nullptr) << "exactly 100 frames keeps it";
    Frames(1);
    Cull(user);
    EXPECT_EQ(EntryOf(*terrain, idle), nullptr);
    EXPECT_NE(EntryOf(*terrain, user), nullptr);

    // The idle entry is gone by now, so this makes a new one. The second culling five frames later
    // moves its last use forward, so that the reset count lies behind it.
    Cull(idle);
    Frames(5);
    Cull(idle);
    m_Time->ResetTime();
    Cull(user);
    EXPECT_EQ(EntryOf(*terrain, idle), nullptr) << "a frame count gone backwards";
}

TEST_F(TerrainManagerTest, RenderFlagsChooseWhatIsDrawnAndWhereTheBaseMapStarts)
{
    TerrainInstance* terrain = MakeTerrain();
    // The camera stands 5 units in front of the terrain's edge and 5 units up, about 7 units from
    // the ground, so a distance of 20 leaves ground on both sides of the limit.
    terrain->m_BasemapDistance = 20.0f;
    Camera* camera = MakeCamera(Vector3f(128.0f, 5.0f, -5.0f));
    struct Case
    {
        const char* name;
        int flags;
        bool heightmap;
        bool farPatchesNear;
    };
    // The flags combine as bits: 1 for the heightmap, 2 for trees and 4 for details, so 6 leaves
    // the heightmap out. The last field says whether patches beyond the base map distance still
    // count as near.
    const Case cases[] = {
        {"heightmap only: layers everywhere", 1, true, true},
        {"heightmap and trees", 3, true, false},
        {"everything", 7, true, false},
        {"trees and details only", 6, false, false},
    };
    for (const Case& c : cases)
    {
        // Each case starts without the state of the case before; otherwise patches left at kDrawn
        // would still be counted in the case that draws no heightmap.
        terrain->Flush();
        terrain->m_EditorRenderFlags = c.flags;
        GetRenderManager().SetCurrentCamera(camera->GetInstanceID());
        m_Manager->CullAllTerrains(-1);
        const TerrainInstance::CameraRenderers* entry = EntryOf(*terrain, camera);
        ASSERT_NE(entry, nullptr) << c.name;
        int drawn = 0, near = 0, far = 0;
        for (const QuadTreeNode& node : entry->terrain->GetNodes())
        {
            if (node.visibility != QuadTreeNode::kDrawn)
                continue;
            ++drawn;
            const bool isNear = (node.flags & QuadTreeNode::kNear) != 0;
            // 400 is the square of the base map distance 20. The renderer marks a patch near when
            // its squared distance is below its limit, so >= picks the patches that would normally
            // get the base map.
            const bool beyond = CalculateSqrDistance(camera->GetPosition(), node.bounds) >= 400.0f;
            if (beyond)
                (isNear ? near : far)++;
        }
        EXPECT_EQ(drawn > 0, c.heightmap) << c.name;
        if (c.heightmap)
        {
            // If no drawn patch lay beyond the distance, far would be 0 anyway and the next check
            // would prove nothing.
            EXPECT_GT(near + far, 0) << c.name;
            EXPECT_EQ(far == 0, c.farPatchesNear) << c.name;
        }
        camera->GetIntermediateRenderers().Clear();
    }
}

TEST_F(TerrainManagerTest, TheTerrainListKeepsOneEntryEachAndLosesTheActiveTerrainWithIt)
{
    TerrainInstance* first = MakeTerrain();
    TerrainInstance* second = MakeTerrain(Vector3f(256.0f, 0.0f, 0.0f));
    // The first terrain is in the list already: the call makes it active again in place of the
    // second but adds no duplicate, so the size stays 2.
    m_Manager->AddTerrainAndSetActive(first);
    EXPECT_EQ(m_Manager->GetActiveTerrains().size(), 2u);
    EXPECT_EQ(m_Manager->GetActiveTerrain(), first);
    // TearDown removes this terrain once more, so RemoveTerrain has to accept one that is no
    // longer listed.
    m_Manager->RemoveTerrain(first);
    EXPECT_EQ(m_Manager->GetActiveTerrain(), nullptr) << "no other terrain becomes active";
    ASSERT_EQ(m_Manager->GetActiveTerrains().size(), 1u);
    EXPECT_EQ(m_Manager->GetActiveTerrains().front(), second);
}

TEST_F(TerrainManagerTest, ChangeFlagsReloadWhatTheyNameAndWhenTheySay)
{
    TerrainInstance* terrain = MakeTerrain();
    Camera* camera = MakeCamera(Vector3f(128.0f, 20.0f, 100.0f));
    Cull(camera);
    const TerrainInstance::CameraRenderers* entry = EntryOf(*terrain, camera);
    ASSERT_NE(entry, nullptr);
    TerrainRenderer* renderer = entry->terrain;
    DetailRenderer* details = entry->details;

    // 16: the dirty details now; the flag stays pending and does nothing more at the culling.
    terrain->OnTerrainChanged(TerrainData::kDetailLayerChanged);
    EXPECT_EQ(details->GetDirtyDetailsReloads(), 1);
    EXPECT_EQ(terrain->m_DirtyFlags, (int)TerrainData::kDetailLayerChanged);
    Cull(camera);
    EXPECT_EQ(terrain->m_DirtyFlags, 0);
    EXPECT_EQ(details->GetDirtyDetailsReloads(), 1);
    EXPECT_EQ(details->GetAllDetailsReloads(), 0);
    EXPECT_EQ(EntryOf(*terrain, camera)->terrain, renderer);

    // 4: only the errors, at the next culling: drawn patches keep their buffers.
    for (QuadTreeNode& node : renderer->GetNodes())
        node.maxError = 1234.0f;
    std::vector<VBO*> buffers;
    for (const QuadTreeNode& node : renderer->GetNodes())
        buffers.push_back(node.vbo);
    terrain->OnTerrainChanged(TerrainData::kHeightmapChangedDelayed);
    EXPECT_EQ(renderer->GetNodes().back().maxError, 1234.0f) << "nothing before the culling";
    GetRenderManager().SetCurrentCamera(camera->GetInstanceID());
    terrain->FlushDirty();
    const Heightmap& heightmap = terrain->GetTerrainData()->GetHeightmap();
    for (const QuadTreeNode& node : renderer->GetNodes())
        ASSERT_EQ(node.maxError, heightmap.GetMaximumHeightError(node.x, node.z, node.level));
    for (size_t i = 0; i < buffers.size(); ++i)
        ASSERT_EQ(renderer->GetNodes()[i].vbo, buffers[i]);
    EXPECT_EQ(details->GetAllDetailsReloads(), 0);

    // 8: everything goes at once and the flags are dropped.
    terrain->OnTerrainChanged(TerrainData::kPrototypesChanged | TerrainData::kHeightmapChanged);
    // The entries are gone, so entry, renderer and details must not be used from here on. With no
    // renderer left, the heightmap flag passed along has nothing to reload.
    EXPECT_EQ(terrain->GetRenderers().size(), 0u);
    EXPECT_EQ(terrain->m_DirtyFlags, 0);

    // 1: details and the whole heightmap renderer reload at the culling.
    Cull(camera);
    entry = EntryOf(*terrain, camera);
    ASSERT_NE(entry, nullptr);
    terrain->OnTerrainChanged(TerrainData::kHeightmapChanged);
    GetRenderManager().SetCurrentCamera(camera->GetInstanceID());
    terrain->FlushDirty();
    EXPECT_EQ(entry->details->GetAllDetailsReloads(), 1);
    for (const QuadTreeNode& node : entry->terrain->GetNodes())
        ASSERT_EQ(node.vbo, nullptr);
}

TEST_F(TerrainManagerTest, DetailDensityIsClampedAndReloadsOnlyOnChange)
{
    TerrainInstance* terrain = MakeTerrain();
    Camera* camera = MakeCamera(Vector3f(128.0f, 20.0f, 100.0f));
    Cull(camera);
    DetailRenderer* details = terrain->GetRenderers()[0].details;
    terrain->SetDetailObjectDensity(2.0f);
    EXPECT_EQ(terrain->GetDetailObjectDensity(), 1.0f);
    EXPECT_EQ(details->GetAllDetailsReloads(), 0) << "1 was stored already";
    // -1 becomes 0, which differs from the stored 1 and causes the one reload; the 0 that follows
    // equals the stored value and causes none. The comparison is made on the clamped value.
    terrain->SetDetailObjectDensity(-1.0f);
    EXPECT_EQ(terrain->GetDetailObjectDensity(), 0.0f);
    terrain->SetDetailObjectDensity(0.0f);
    EXPECT_EQ(details->GetAllDetailsReloads(), 1);
    terrain->SetLightmapIndex(3);
    EXPECT_EQ(terrain->GetRenderers()[0].terrain->GetLightmapIndex(), 3);
    EXPECT_EQ(details->GetLightmapIndex(), 3);
}

TEST_F(TerrainManagerTest, DeviceLossEmptiesEveryCamerasBuffersAndADestroyedTerrainFreesItsRenderers)
{
    TerrainInstance* terrain = MakeTerrain();
    Camera* camera = MakeCamera(Vector3f(128.0f, 20.0f, 100.0f));
    Cull(camera);
    Cull(camera);
    TerrainRenderer* renderer = terrain->GetRenderers()[0].terrain;
    // The patches are drawn by the render loop; here they were only queued, so fill them.
    int withBuffer = 0;
    for (QuadTreeNode& node : renderer->GetNodes())
    {
        if (node.visibility != QuadTreeNode::kDrawn)
            continue;
        node.vbo = renderer->CreateVBO();
        ++withBuffer;
    }
    ASSERT_GT(withBuffer, 0);
    m_Manager->UnloadTerrainsFromGfxDevice();
    for (const QuadTreeNode& node : renderer->GetNodes())
        ASSERT_EQ(node.vbo, nullptr);
    // Unloading passes the patches' buffers through the free list and then deletes the list, so
    // both places have to be empty.
    EXPECT_EQ(renderer->GetFreeVBOCount(), 0u);
    EXPECT_EQ(m_Device.deleted, m_Device.created);

    // Destroyed without being flushed first: its renderers and their buffers go with it.
    Cull(camera);
    renderer = terrain->GetRenderers()[0].terrain;
    for (QuadTreeNode& node : renderer->GetNodes())
        if (node.visibility == QuadTreeNode::kDrawn)
            node.vbo = renderer->CreateVBO();
    // Cull has emptied the camera's queue, so no queued renderer refers to the patches when the
    // terrain is deleted. Clearing m_Terrains afterwards keeps TearDown from deleting it a second
    // time.
    m_Manager->RemoveTerrain(terrain);
    delete terrain;
    m_Terrains.clear();
    EXPECT_EQ(m_Device.deleted, m_Device.created);
}

TEST_F(TerrainManagerTest, ATerrainWithoutDataAnswersZeroAndDrawsNothing)
{
    Korva::GameObject* gameObject = MakePlaced("Bare", Vector3f(0.0f, 0.0f, 0.0f));
    TerrainInstance* terrain = new TerrainInstance(gameObject);
    m_Terrains.push_back(terrain);
    m_Manager->AddTerrainAndSetActive(terrain);
    EXPECT_EQ(terrain->SampleHeight(Vector3f(1.0f, 2.0f, 3.0f)), 0.0f);
    EXPECT_EQ(terrain->RemoveTrees(Vector2f(0.5f, 0.5f), 1.0f, -1), 0);
    // These two calls have no result to compare; the test is that they return without terrain
    // data.
    terrain->AddTreeInstance(TreeInstance());
    terrain->ApplyDelayedHeightmapModification();
    Camera* camera = MakeCamera(Vector3f(0.0f, 10.0f, 0.0f));
    Cull(camera);
    EXPECT_EQ(terrain->GetRenderers().size(), 0u);
    EXPECT_EQ(m_Queued, 0u);
}

TEST_F(TerrainManagerTest, ADelayedEditSettlesWhenApplied)
{
    TerrainInstance* terrain = MakeTerrain();
    TerrainData* data = terrain->GetTerrainData();
    TreeInstance tree;
    // 0.25 of the 128 steps is sample 32 on both axes, outside the bump, where the ground is at 0.
    // The 0.9 given as height is replaced by the ground's height when the tree is added.
    tree.position = Vector3f(0.25f, 0.9f, 0.25f);
    terrain->AddTreeInstance(tree);
    ASSERT_EQ(data->GetTreeDatabase().GetInstances().size(), 1u);
    EXPECT_EQ(data->GetTreeDatabase().GetInstances()[0].position.y, 0.0f) << "stands on the flat ground";
    Camera* camera = MakeCamera(Vector3f(128.0f, 20.0f, 100.0f));
    Cull(camera);
    const float raised[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Raises samples 31 and 32 on both axes, so the tree at sample 32 stands on a raised one. The
    // last argument puts off the error computation.
    ASSERT_TRUE(data->GetHeightmap().SetHeights(31, 31, 2, 2, raised, true));
    terrain->OnTerrainChanged(TerrainData::kHeightmapChangedDelayed);
    Cull(camera);
    TerrainRenderer* renderer = terrain->GetRenderers()[0].terrain;
    int pending = 0;
    // The culling copied the heightmap's errors into the patches; those the edit touched are
    // marked as pending by a value this large.
    for (const QuadTreeNode& node : renderer->GetNodes())
        pending += node.maxError == FLT_MAX || std::isinf(node.maxError) ? 1 : 0;
    EXPECT_GT(pending, 0);
    terrain->ApplyDelayedHeightmapModification();
    for (const QuadTreeNode& node : renderer->GetNodes())
        ASSERT_FALSE(std::isinf(node.maxError));
    EXPECT_GT(data->GetTreeDatabase().GetInstances()[0].position.y, 0.5f) << "the tree stands on the raised ground";
    EXPECT_EQ(terrain->GetRenderers()[0].details->GetAllDetailsReloads(), 1);
}
