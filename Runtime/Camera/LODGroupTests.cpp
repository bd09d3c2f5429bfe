// LOD groups and LOD selection: the level masks and fades a camera gets at various distances,
// biases, maximum levels, transition heights, forced levels and orthographic sizes; the manager
// entries as groups register, move, scale, disable and leave; the renderers a group claims and
// the level bits their scene nodes carry; and the stored form with more levels than the manager
// holds.
#include "Runtime/Camera/LODGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/LightingTestFiles.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LODUtility.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
// The group's stored fields after the component's.
struct StoredLODGroup
{
    PPtr<Korva::GameObject> gameObject;
    Vector3f referencePoint = Vector3f(0.0f, 1.0f, 0.0f);
    float size = 4.0f;
    float transition = 0.05f;
    std::vector<float> levels;
    bool enabled = true;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject", (TransferMetaFlags)0x10041);
        transfer.Transfer(referencePoint, "m_LocalReferencePoint");
        transfer.Transfer(size, "m_Size");
        transfer.Transfer(transition, "m_ScreenRelativeTransitionHeight");
        LODGroup::LODArray lods(kMemTempAlloc);
        for (float height : levels)
        {
            LODGroup::LOD lod;
            lod.screenRelativeHeight = height;
            lods.push_back(lod);
        }
        transfer.Transfer(lods, "m_LODs");
        transfer.Transfer(enabled, "m_Enabled", (TransferMetaFlags)1);
    }
};

class LODTest : public RendererFixture
{
protected:
    void TearDown() override
    {
        m_Files.Clear();
        RendererFixture::TearDown();
    }

    // Level i lists renderers[i] when there is such an entry.
    static LODGroup::LODArray Levels(const std::vector<float>& heights, const std::vector<std::vector<Renderer*>>& renderers = {})
    {
        LODGroup::LODArray lods(kMemTempAlloc);
        for (size_t level = 0; level < heights.size(); ++level)
        {
            LODGroup::LOD lod;
            lod.screenRelativeHeight = heights[level];
            if (level < renderers.size())
                for (Renderer* renderer : renderers[level])
                    lod.renderers.push_back(LODGroup::LODRenderer{ PPtr<Renderer>(renderer) });
            lods.push_back(lod);
        }
        return lods;
    }

    // A group on an active game object at the position, with those levels and size.
    LODGroup* MakeGroup(const std::vector<float>& heights, float size, const Vector3f& position = Vector3f::zero, float transition = 0.0f,
        const char* name = "Group", const std::vector<std::vector<Renderer*>>& renderers = {})
    {
        Korva::GameObject* gameObject = MakeGameObject(name);
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        transform->SetPosition(position);
        LODGroup* group = Make<LODGroup>(kLODGroupClassID);
        group->Reset();
        group->SetScreenRelativeTransitionHeight(transition);
        group->SetLODArray(Levels(heights, renderers));
        group->SetSize(size);
        gameObject->AddComponentInternal(group);
        gameObject->Activate();
        return group;
    }

    // A perspective camera of that field of view at (0, 0, -distance), looking at the origin.
    static CullingParameters Perspective(float distance, float fov = 60.0f)
    {
        CullingParameters parameters;
        parameters.lodPosition = Vector3f(0.0f, 0.0f, -distance);
        parameters.lodFieldOfView = fov;
        parameters.lodOrthoSize = 5.0f;
        parameters.cameraPixelHeight = 480;
        return parameters;
    }

    struct Selection
    {
        uint8_t mask;
        float fade;
    };

    static Selection Select(const CullingParameters& parameters, const LODGroup& group)
    {
        LODGroupManager& manager = GetLODGroupManager();
        std::vector<uint8_t> masks(manager.GetLODGroupCount(), 0xEE);
        std::vector<float> fades(manager.GetLODGroupCount(), -1.0f);
        manager.CalculateLODMasks(parameters, masks.data(), fades.data());
        EXPECT_EQ(masks[0], 0) << "the reserved entry";
        EXPECT_EQ(fades[0], 0.0f) << "the reserved entry";
        const int index = group.GetLODGroupManagerIndex();
        return Selection{ masks[(size_t)index], fades[(size_t)index] };
    }

    static const SceneNode& NodeOf(const Renderer& renderer) { return Korva::GetScene().GetRendererNode(renderer.GetSceneHandle()); }

    LightingTestFiles m_Files{"LODTest"};
};
}

TEST_F(LODTest, PerspectiveSelectionByDistanceBiasAndMaximumLevel)
{
    LODGroup* group = MakeGroup({ 0.6f, 0.3f, 0.1f }, 10.0f);
    ASSERT_GE(group->GetLODGroupManagerIndex(), 1);
    const LODGroupManager::LODSelectionData& data = GetLODGroupManager().GetSelectionData((size_t)group->GetLODGroupManagerIndex());
    EXPECT_NEAR(data.distances[0], 16.667f, 1e-3f);
    EXPECT_NEAR(data.distances[1], 33.333f, 1e-3f);
    EXPECT_NEAR(data.distances[2], 100.0f, 1e-3f);
    EXPECT_EQ(data.fadeDistance, 0.0f);

    const struct
    {
        const char* name;
        float bias;
        int maximumLevel;
        float distance;
        uint8_t mask;
    } cases[] = {
        { "close: level 0", 1.0f, 0, 10.0f, 0x1 },
        { "level 1", 1.0f, 0, 20.0f, 0x2 },
        { "level 2", 1.0f, 0, 80.0f, 0x4 },
        { "just inside the last distance", 1.0f, 0, 86.5f, 0x4 },
        { "beyond 86.6: nothing", 1.0f, 0, 86.7f, 0x0 },
        { "bias 2 at 90: level 2", 2.0f, 0, 90.0f, 0x4 },
        { "bias 2 at 40: level 1", 2.0f, 0, 40.0f, 0x2 },
        { "maximum level 1 close up", 1.0f, 1, 1.0f, 0x2 },
        { "maximum level 1 far", 1.0f, 1, 80.0f, 0x4 },
    };
    LODGroupManager& manager = GetLODGroupManager();
    for (const auto& row : cases)
    {
        manager.SetLODBias(row.bias);
        manager.SetMaximumLODLevel(row.maximumLevel);
        const Selection selection = Select(Perspective(row.distance), *group);
        EXPECT_EQ(selection.mask, row.mask) << row.name;
        EXPECT_EQ(selection.fade, row.mask != 0 ? 1.0f : 0.0f) << row.name;
    }
    manager.SetLODBias(1.0f);
    manager.SetMaximumLODLevel(0);
}

TEST_F(LODTest, TransitionHeightCrossFadesBeforeEverySwitch)
{
    LODGroup* group = MakeGroup({ 0.6f, 0.3f, 0.1f }, 10.0f, Vector3f::zero, 0.05f);
    const LODGroupManager::LODSelectionData& data = GetLODGroupManager().GetSelectionData((size_t)group->GetLODGroupManagerIndex());
    EXPECT_NEAR(data.fadeDistance, 10.0f / 0.55f - 10.0f / 0.6f, 1e-4f);
    EXPECT_NEAR(data.fadeDistance, 1.515f, 1e-3f);

    // At 13.86 units v is 16.0, 0.67 before level 0's switch at 16.67.
    Selection selection = Select(Perspective(13.86f), *group);
    EXPECT_EQ(selection.mask, 0x3);
    EXPECT_NEAR(selection.fade, 0.44f, 0.005f);
    // Just before the switch to level 2 (v a little below 33.33).
    selection = Select(Perspective(28.5f), *group);
    EXPECT_EQ(selection.mask, 0x6);
    EXPECT_GT(selection.fade, 0.0f);
    EXPECT_LT(selection.fade, 1.0f);
    // Outside every zone one level with fade 1.
    selection = Select(Perspective(20.0f), *group);
    EXPECT_EQ(selection.mask, 0x2);
    EXPECT_EQ(selection.fade, 1.0f);
}

TEST_F(LODTest, ForcedOrthographicAndDegenerateGroups)
{
    LODGroup* group = MakeGroup({ 0.6f, 0.3f, 0.1f }, 10.0f);
    LODGroupManager& manager = GetLODGroupManager();

    // A forced level is drawn whatever the distance, beyond the last one too.
    TestLogCapture log;
    ForceLODLevel(*group, 1);
    Selection selection = Select(Perspective(500.0f), *group);
    EXPECT_EQ(selection.mask, 0x2);
    EXPECT_EQ(selection.fade, 1.0f);
    ForceLODLevel(*group, -1);
    EXPECT_EQ(Select(Perspective(500.0f), *group).mask, 0x0) << "forcing cleared";
    EXPECT_TRUE(log.GetLines().empty());
    ForceLODLevel(*group, 3);
    EXPECT_EQ(log.Count("SetLODs: Attempting to force a LOD outside the number available LODs"), 1);

    // An orthographic camera of size 5 selects by size alone: k = 10.
    CullingParameters ortho = Perspective(1000.0f);
    ortho.isOrthographic = true;
    ortho.lodOrthoSize = 5.0f;
    EXPECT_EQ(Select(ortho, *group).mask, 0x1) << "distance 16.7 is the first above 10";
    ortho.lodOrthoSize = 10.0f;
    EXPECT_EQ(Select(ortho, *group).mask, 0x2) << "distance 33.3 is the first above 20";
    ortho.lodOrthoSize = 60.0f;
    EXPECT_EQ(Select(ortho, *group).mask, 0x0);

    // A level of height 0 has no distance limit; a first level no taller than the transition
    // height has no fade zone. Neither divides by zero.
    LODGroup* endless = MakeGroup({ 0.5f, 0.0f }, 2.0f, Vector3f::zero, 0.5f);
    const LODGroupManager::LODSelectionData& data = manager.GetSelectionData((size_t)endless->GetLODGroupManagerIndex());
    EXPECT_TRUE(std::isinf(data.distances[1]));
    EXPECT_EQ(data.fadeDistance, 0.0f);
    EXPECT_EQ(Select(Perspective(1.0f), *endless).mask, 0x1);
    EXPECT_EQ(Select(Perspective(1.0e6f), *endless).mask, 0x2);

    // A bias of 0 (the quality settings' repair of one that is not positive) draws nothing.
    manager.SetLODBias(0.0f);
    EXPECT_EQ(Select(Perspective(10.0f), *group).mask, 0x0);
    EXPECT_EQ(Select(Perspective(0.0f), *group).mask, 0x0);
    manager.SetLODBias(1.0f);
}

TEST_F(LODTest, FadeOfARendererFollowsItsLevelBits)
{
    const uint8_t masks[] = { 0x0, 0x3, 0x6, 0x4 };
    const float fades[] = { 0.0f, 0.25f, 0.75f, 1.0f };
    const struct
    {
        const char* name;
        size_t index;
        uint32_t rendererMask;
        float fade;
    } cases[] = {
        { "no LOD bits", 1, 0x0, 0.999f },
        { "draws every selected level", 1, 0x3, 0.999f },
        { "selected nothing", 0, 0x1, 0.999f },
        { "in the current of two levels", 1, 0x1, 0.25f },
        { "in the next of two levels", 1, 0x2, 0.75f },
        { "current level 1 of 0x6", 2, 0x2, 0.75f },
        { "next level 2 of 0x6", 2, 0x4, 0.25f },
        { "not in the one level, fade capped at 0", 3, 0x1, 0.0f },
    };
    for (const auto& row : cases)
        EXPECT_FLOAT_EQ(LODGroupManager::CalculateLODFade(row.index, row.rendererMask, masks, fades), row.fade) << row.name;
}

TEST_F(LODTest, EntriesFollowRegistrationMovesAndScale)
{
    LODGroupManager& manager = GetLODGroupManager();
    const size_t before = manager.GetLODGroupCount();
    LODGroup* first = MakeGroup({ 0.5f }, 1.0f, Vector3f(1.0f, 0.0f, 0.0f));
    LODGroup* second = MakeGroup({ 0.5f }, 1.0f, Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(manager.GetLODGroupCount(), before + 2);
    const int firstIndex = first->GetLODGroupManagerIndex();

    // Moving updates the reference point; scaling recomputes the distances.
    Transform* transform = second->GetGameObjectPtr()->GetComponentT<Transform>();
    transform->SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(manager.GetSelectionData((size_t)second->GetLODGroupManagerIndex()).worldReferencePoint.x, 5.0f);
    transform->SetLocalScale(Vector3f(2.0f, -3.0f, 1.0f));
    EXPECT_FLOAT_EQ(second->GetWorldSpaceScale(), 3.0f);
    EXPECT_FLOAT_EQ(manager.GetSelectionData((size_t)second->GetLODGroupManagerIndex()).distances[0], 6.0f);

    // Disabling takes the reserved entry; the last entry moves into the freed one.
    first->SetEnabled(false);
    EXPECT_EQ(first->GetLODGroupManagerIndex(), 0);
    EXPECT_EQ(manager.GetLODGroupCount(), before + 1);
    EXPECT_EQ(second->GetLODGroupManagerIndex(), firstIndex) << "told its new index";
    EXPECT_EQ(manager.GetSelectionData((size_t)firstIndex).lodGroup, second);
    TestLogCapture log;
    ForceLODLevel(*first, 0);
    EXPECT_TRUE(log.GetLines().empty()) << "a disabled group is registered";
    first->SetEnabled(true);
    EXPECT_EQ(first->GetLODGroupManagerIndex(), (int)before + 1);

    // Leaving unregisters; forcing then warns.
    first->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    EXPECT_EQ(first->GetLODGroupManagerIndex(), -1);
    ForceLODLevel(*first, 0);
    EXPECT_EQ(log.Count("SetLODs: Attempting to force a LOD outside the number available LODs"), 1);
}

TEST_F(LODTest, RendererLevelBitsComeFromTheLevelsThatListIt)
{
    MeshRenderer* listed = Make<MeshRenderer>(kMeshRendererClassID);
    MeshRenderer* other = Make<MeshRenderer>(kMeshRendererClassID);
    LODGroup::LODArray lods(kMemTempAlloc);
    for (int level = 0; level < 3; ++level)
    {
        LODGroup::LOD lod;
        lod.screenRelativeHeight = 0.5f / (float)(level + 1);
        if (level != 1)
            lod.renderers.push_back(LODGroup::LODRenderer{ PPtr<Renderer>(listed) });
        lods.push_back(lod);
    }
    LODGroup* group = MakeGroup({}, 1.0f);
    group->SetLODArray(lods);
    uint32_t index = 0, mask = 0;
    group->GetLODGroupIndexAndMask(listed, &index, &mask);
    EXPECT_EQ(mask, 0x5u);
    EXPECT_EQ(index, (uint32_t)group->GetLODGroupManagerIndex());
    group->GetLODGroupIndexAndMask(other, &index, &mask);
    EXPECT_EQ(mask, 0u);
}

TEST_F(LODTest, StoredGroupKeepsItsFirstEightLevels)
{
    StoredLODGroup stored;
    for (int i = 0; i < 10; ++i)
        stored.levels.push_back(1.0f / (float)(i + 2));
    DataFileBuilder builder;
    builder.AddValue(1, kLODGroupClassID, "LODGroup", stored);
    TestLogCapture log;
    LODGroup* group = dynamic_cast<LODGroup*>(m_Files.LoadFirst(builder));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetLODCount(), 8);
    EXPECT_FLOAT_EQ(group->GetLOD(7).screenRelativeHeight, 1.0f / 9.0f);
    EXPECT_FLOAT_EQ(group->GetSize(), 4.0f);
    EXPECT_FLOAT_EQ(group->GetLocalReferencePoint().y, 1.0f);
    EXPECT_FLOAT_EQ(group->GetScreenRelativeTransitionHeight(), 0.05f);
    EXPECT_TRUE(group->GetEnabled());
    EXPECT_EQ(log.Count("only the first 8 are used"), 1);
}

TEST_F(LODTest, SmartResetGivesThreeLevels)
{
    LODGroup* group = Make<LODGroup>(kLODGroupClassID);
    group->Reset();
    group->SmartReset();
    ASSERT_EQ(group->GetLODCount(), 3);
    EXPECT_FLOAT_EQ(group->GetLOD(0).screenRelativeHeight, 0.6f);
    EXPECT_FLOAT_EQ(group->GetLOD(2).screenRelativeHeight, 0.1f);
    EXPECT_EQ(group->GetLODGroupManagerIndex(), -1) << "not on a game object: not registered";
}

TEST_F(LODTest, GroupsClaimTheirRenderersAndTheFirstClaimHolds)
{
    BoxRenderer* both = MakeRenderer("Both");
    Drain();
    BoxRenderer* middle = MakeRenderer("Middle");
    Drain();
    // Queued, not yet registered when the group claims it.
    BoxRenderer* late = MakeRenderer("Late");
    const std::vector<float> heights = { 0.6f, 0.3f, 0.1f };
    LODGroup* first = MakeGroup(heights, 10.0f, Vector3f::zero, 0.0f, "First", { { both, late }, { middle }, { both } });
    Drain();
    const uint32_t firstIndex = (uint32_t)first->GetLODGroupManagerIndex();
    EXPECT_EQ(both->GetLODGroup(), first);
    EXPECT_EQ(NodeOf(*both).lodIndexMask, 0x5u) << "levels 0 and 2";
    EXPECT_EQ(NodeOf(*both).lodGroupIndex, firstIndex);
    EXPECT_EQ(NodeOf(*middle).lodIndexMask, 0x2u);
    EXPECT_EQ(NodeOf(*late).lodIndexMask, 0x1u) << "a renderer that registers later asks its group";
    EXPECT_EQ(NodeOf(*late).lodGroupIndex, firstIndex);

    // A second group listing a claimed renderer leaves it with the first.
    TestLogCapture log;
    BoxRenderer* own = MakeRenderer("Own");
    Drain();
    LODGroup* second = MakeGroup(heights, 10.0f, Vector3f::zero, 0.0f, "Second", { { both }, {}, { own } });
    EXPECT_TRUE(log.Contains("Renderer 'Both' is registered with more than one LODGroup ('Second' and 'First')."));
    EXPECT_EQ(both->GetLODGroup(), first);
    EXPECT_EQ(NodeOf(*both).lodIndexMask, 0x5u);
    EXPECT_EQ(NodeOf(*both).lodGroupIndex, firstIndex);
    EXPECT_EQ(NodeOf(*own).lodIndexMask, 0x4u);

    // A disabled group keeps its renderers on the reserved entry, which draws nothing.
    second->SetEnabled(false);
    EXPECT_EQ(NodeOf(*own).lodGroupIndex, 0u);
    EXPECT_EQ(own->GetLODGroup(), second);
    second->SetEnabled(true);
    const uint32_t secondIndex = (uint32_t)second->GetLODGroupManagerIndex();
    EXPECT_EQ(NodeOf(*own).lodGroupIndex, secondIndex);
    ASSERT_GT(secondIndex, firstIndex);

    // A claimed renderer destroyed first is forgotten by its group. When the first group leaves,
    // its renderers are let go and the last entry (the second group) moves into its place: the
    // nodes of the second group's renderers follow.
    DestroySingleObject(middle);
    first->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    EXPECT_EQ(both->GetLODGroup(), nullptr);
    EXPECT_EQ(NodeOf(*both).lodIndexMask, 0u);
    EXPECT_EQ(NodeOf(*both).lodGroupIndex, 0u);
    EXPECT_EQ(late->GetLODGroup(), nullptr);
    EXPECT_EQ(second->GetLODGroupManagerIndex(), (int)firstIndex);
    EXPECT_EQ(NodeOf(*own).lodGroupIndex, firstIndex);
    EXPECT_EQ(NodeOf(*own).lodIndexMask, 0x4u);
}

TEST_F(LODTest, BoundingBoxFitsTheLevelsRenderersInTheGroupsSpace)
{
    // Two unit boxes, at x = 1 and x = 5 in the world, listed on two levels; the group at x = 2,
    // scaled by 2: the box in the group's space runs from -0.75 to 1.75 on x and -0.25 to 0.25 on
    // y and z, so its centre is x = 0.5 and its largest edge 2.5, divided by the scale.
    BoxRenderer* near = MakeRenderer("near", true, Vector3f(1.0f, 0.0f, 0.0f));
    BoxRenderer* far = MakeRenderer("far", true, Vector3f(5.0f, 0.0f, 0.0f));
    LODGroup* group = MakeGroup({ 0.6f, 0.3f }, 10.0f, Vector3f(2.0f, 0.0f, 0.0f), 0.0f, "Group", { { near }, { far } });
    group->GetGameObject()->GetComponentT<Transform>()->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    CalculateLODGroupBoundingBox(*group);
    EXPECT_NEAR(group->GetLocalReferencePoint().x, 0.5f, 1e-5f);
    EXPECT_NEAR(group->GetLocalReferencePoint().y, 0.0f, 1e-5f);
    EXPECT_NEAR(group->GetLocalReferencePoint().z, 0.0f, 1e-5f);
    EXPECT_NEAR(group->GetSize(), 2.5f / 2.0f, 1e-5f);
    EXPECT_NEAR(group->GetWorldSpaceSize(), 2.5f, 1e-5f) << "the size registered with the manager spans both boxes";

    // With nothing left to bound (a hidden renderer has no bounds and an empty entry is passed
    // over) the group falls back to the origin and size 1, divided by the scale.
    near->SetVisible(false);
    far->SetVisible(false);
    CalculateLODGroupBoundingBox(*group);
    EXPECT_EQ(group->GetLocalReferencePoint(), Vector3f::zero);
    EXPECT_NEAR(group->GetSize(), 0.5f, 1e-6f);
}
