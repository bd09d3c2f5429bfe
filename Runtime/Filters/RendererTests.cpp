// The renderer component: joining the registry at the next drain (the last queued first) and
// leaving it at once, waking on active and inactive game objects, the scene node it keeps
// current, subset indices and the drawing transform of static batches, slot checks, placement
// under non-uniform scale, private material copies, the property block, light probe positions
// and the stored form.
#include "Runtime/Filters/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/LightingTestFiles.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
// Lets a braced list of log lines be compared in an EXPECT_EQ, where the parentheses around it
// keep its commas from splitting the macro's arguments.
typedef std::vector<std::string> Calls;

// Appends each event code to the vector passed as user data. The renderer keeps only the bare
// pointer to that vector, so a test removes the callback with the same pair of arguments before
// its vector goes out of scope.
void RecordEvent(void* userData, void*, int eventCode)
{
    static_cast<std::vector<int>*>(userData)->push_back(eventCode);
}

// The renderer's stored form field by field, after the component's reference.
struct StoredRenderer
{
    // Stays null in these tests, which matches a renderer built with Make and never added to a
    // game object.
    PPtr<Korva::GameObject> gameObject;
    // The defaults from here down stand in for a renderer's own. The byte comparison sets only the
    // fields it changed on the renderer, so receiveShadows, staticBatchRoot, lightProbeAnchor and
    // sortingLayer match only while both sides start from the same values.
    bool enabled = true;
    bool castShadows = true;
    bool receiveShadows = true;
    uint8_t lightmapIndex = 255;
    // Scale in x and y, offset in z and w: a scale of one and no offset leaves the lightmap
    // untiled.
    Vector4f lightmapTilingOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    dynamic_array<PPtr<Korva::Material> > materials { kMemTempAlloc };
    dynamic_array<uint32_t> subsetIndices { kMemTempAlloc };
    PPtr<Transform> staticBatchRoot;
    bool useLightProbes = false;
    PPtr<Transform> lightProbeAnchor;
    int16_t sortingLayer = 0;
    int16_t sortingOrder = 0;
    // Files written before sorting layers existed stop after the anchor.
    bool withSorting = true;

    // Order, names, types and meta flags all count here: the stored form test compares the built
    // file byte for byte with one written by the renderer itself, so a change to the renderer's
    // transfer has to be mirrored in this list.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gameObject, "m_GameObject", (TransferMetaFlags)0x10041);
        transfer.Transfer(enabled, "m_Enabled", (TransferMetaFlags)0x1);
        transfer.Transfer(castShadows, "m_CastShadows");
        transfer.Transfer(receiveShadows, "m_ReceiveShadows");
        transfer.Transfer(lightmapIndex, "m_LightmapIndex", (TransferMetaFlags)0x800001);
        transfer.Transfer(lightmapTilingOffset, "m_LightmapTilingOffset", (TransferMetaFlags)0x800001);
        transfer.Transfer(materials, "m_Materials");
        transfer.Transfer(subsetIndices, "m_SubsetIndices", (TransferMetaFlags)0x1);
        transfer.Transfer(staticBatchRoot, "m_StaticBatchRoot", (TransferMetaFlags)0x1);
        transfer.Transfer(useLightProbes, "m_UseLightProbes");
        // Pads after the lone bool so that the reference after it starts aligned. The padding is
        // part of the bytes compared.
        transfer.Align();
        transfer.Transfer(lightProbeAnchor, "m_LightProbeAnchor");
        transfer.Align();
        // Returning here leaves both sorting fields out of the transfer altogether, rather than
        // writing them as zero.
        if (!withSorting)
            return;
        transfer.Transfer(sortingLayer, "m_SortingLayer", (TransferMetaFlags)0x1);
        transfer.Transfer(sortingOrder, "m_SortingOrder", (TransferMetaFlags)0x1);
    }
};

// Copies the file out of the temporary allocation into a vector that gtest can compare and print.
// A failed build is reported here, so two builds that both fail cannot pass as equal.
std::vector<uint8_t> BuildRendererBytes(const DataFileBuilder& builder)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    EXPECT_TRUE(builder.Build(bytes));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Copies the indices into a std::vector, so that a failed comparison prints both lists.
std::vector<uint32_t> SubsetsOf(const Renderer& renderer)
{
    return std::vector<uint32_t>(renderer.GetSubsetIndices().begin(), renderer.GetSubsetIndices().end());
}

class RendererTest : public RendererFixture
{
protected:
    void TearDown() override
    {
        // Comes before the base TearDown, which destroys the shared identity Transform and then
        // runs the game object fixture's own teardown. What the files hold has to go while the
        // classes are still running.
        m_Files.Clear();
        RendererFixture::TearDown();
    }

    Korva::Material* MakeMaterial(const char* name)
    {
        Korva::Material* material = Make<Korva::Material>(kMaterialClassID);
        material->SetName(name);
        return material;
    }

    // Loads the files the tests build, and takes over objects that were not created through Make,
    // such as a renderer's private material copy.
    LightingTestFiles m_Files { "RendererTest" };
};
}

TEST_F(RendererTest, EnabledRenderersJoinAtTheNextDrainTheLastQueuedFirst)
{
    BoxRenderer* a = MakeRenderer("A");
    BoxRenderer* b = MakeRenderer("B");
    BoxRenderer* c = MakeRenderer("C");
    EXPECT_TRUE(a->IsQueuedForUpdate());
    // A handle of -1 means that the renderer has no node in the scene.
    EXPECT_EQ(Handles({ a, b, c }), "A-1 B-1 C-1") << "nothing registers before the drain";
    Drain();
    EXPECT_EQ(TakeCalls(), (Calls{ "C update", "B update", "A update" }));
    // Handles are given out in update order: C is updated first and gets 0, then B gets 1 and A
    // gets 2.
    EXPECT_EQ(Handles({ a, b, c }), "A2 B1 C0");
    EXPECT_FALSE(a->IsQueuedForUpdate());
    // The renderer sits unscaled at the origin, so its world box equals its local one, with half a
    // unit to each side.
    AABB box = TheScene().GetRendererAABB(a->GetSceneHandle());
    EXPECT_EQ(box.m_Extent, Vector3f(0.5f, 0.5f, 0.5f)) << "the node holds the world bounds";
}

TEST_F(RendererTest, TheDrainSkipsRenderersTakenOffTheListAndKeepsRequeuedOnesForNextTime)
{
    BoxRenderer* a = MakeRenderer("A");
    BoxRenderer* b = MakeRenderer("B");
    BoxRenderer* c = MakeRenderer("C");
    // C (updated first) takes B off the list before B's turn; A asks for another update of its
    // own.
    c->onUpdate = [&]() { b->UpdateManagerState(false); };
    // A puts itself back on the list during its own update. The drain must still end, and must
    // update A only once: the log below has a single "A update", with A queued again afterwards.
    a->onUpdate = [&]() { a->UpdateManagerState(true); };
    Drain();
    EXPECT_EQ(TakeCalls(), (Calls{ "C update", "A update" }));
    // B was queued but never updated, so it never got a node.
    EXPECT_FALSE(b->IsInScene());
    EXPECT_TRUE(a->IsQueuedForUpdate());
    // Without this the second drain would queue A yet again.
    a->onUpdate = nullptr;
    Drain();
    EXPECT_EQ(TakeCalls(), (Calls{ "A update" }));
}

TEST_F(RendererTest, DisablingLeavesTheRegistryAtOnce)
{
    // The codes are those that RecordEvent collects: 1 here, where a renderer goes out of view or
    // leaves, and 0 in the test below, where it becomes visible.
    const struct
    {
        const char* name;
        bool seen;
        Calls messages;
        std::vector<int> events;
    } cases[] = {
        // Event 1 twice: once from the became-invisible call, once from leaving.
        { "seen by a camera", true, { "OnBecameInvisible" }, { 1, 1 } },
        { "never seen", false, {}, { 1 } },
    };
    for (const auto& row : cases)
    {
        BoxRenderer* renderer = MakeRenderer(row.name);
        Listen(*renderer);
        // Must come before NotifyVisible, which lists renderers by scene handle; until the drain
        // the handle is -1.
        Drain();
        if (row.seen)
            NotifyVisible({ renderer });
        // Drops the "OnBecameVisible" that NotifyVisible has just caused and, in the second row,
        // whatever the first row left behind.
        messages.clear();
        std::vector<int> events;
        // Added after the renderer was made visible, so the visible event, code 0, is not in the
        // expected lists.
        renderer->AddEvent(&RecordEvent, &events);
        // Compared as a difference, so the check does not depend on what else the scene holds.
        const size_t nodes = TheScene().GetNodeCount();

        // No drain follows: the checks below hold only if disabling removes the node within this
        // call.
        renderer->SetEnabled(false);
        EXPECT_FALSE(renderer->IsInScene()) << row.name;
        EXPECT_EQ(TheScene().GetNodeCount(), nodes - 1) << row.name;
        EXPECT_FALSE(renderer->IsVisibleInScene()) << row.name;
        EXPECT_EQ(messages, row.messages) << row.name;
        EXPECT_EQ(events, row.events) << row.name;
        // The vector ends with this pass of the loop while the renderer lives on, so the callback
        // must not stay registered.
        renderer->RemoveEvent(&RecordEvent, &events);
    }
}

TEST_F(RendererTest, BecomingVisibleTellsScriptsAndListeners)
{
    BoxRenderer* renderer = MakeRenderer("A");
    Listen(*renderer);
    Drain();
    std::vector<int> events;
    renderer->AddEvent(&RecordEvent, &events);
    NotifyVisible({ renderer });
    EXPECT_TRUE(renderer->IsVisibleInScene());
    // Becoming visible is reported two ways: as a message to the components of the game object,
    // and as event 0 to the callbacks added with AddEvent.
    EXPECT_EQ(messages, (Calls{ "OnBecameVisible" }));
    EXPECT_EQ(events, (std::vector<int>{ 0 }));
    renderer->RemoveEvent(&RecordEvent, &events);
}

TEST_F(RendererTest, ShowingADisabledRendererOnlyStoresTheFlag)
{
    BoxRenderer* renderer = MakeRenderer("A");
    Drain();
    renderer->SetEnabled(false);
    renderer->SetVisible(false);
    // Showing would normally put the renderer on the update list. While it is disabled only the
    // flag changes, and the flag is what lets SetEnabled(true) queue it below.
    renderer->SetVisible(true);
    EXPECT_FALSE(renderer->IsQueuedForUpdate());
    renderer->SetEnabled(true);
    EXPECT_TRUE(renderer->IsQueuedForUpdate());
    Drain();
    EXPECT_TRUE(renderer->IsInScene());
}

TEST_F(RendererTest, WakingOnAnInactiveGameObjectDoesNotQueue)
{
    BoxRenderer* renderer = MakeRenderer("A", false);
    Korva::GameObject* gameObject = renderer->GetGameObjectPtr();
    gameObject->SetSelfActive(false);
    // Wakes the renderer by hand while its game object is inactive, which must leave it off the
    // list.
    renderer->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    EXPECT_FALSE(renderer->IsQueuedForUpdate());
    Drain();
    EXPECT_FALSE(renderer->IsInScene());

    // Activation wakes it again and queues it.
    gameObject->SetSelfActive(true);
    EXPECT_TRUE(renderer->IsQueuedForUpdate());
    Drain();
    EXPECT_TRUE(renderer->IsInScene());

    // Deactivation leaves at once.
    gameObject->SetSelfActive(false);
    // Checked without a drain in between: leaving is immediate, while joining waits for the drain.
    EXPECT_FALSE(renderer->IsInScene());
    EXPECT_FALSE(renderer->IsQueuedForUpdate());
}

TEST_F(RendererTest, WakingAfterAReadOnAnActiveGameObjectQueuesForTheNextDrain)
{
    BoxRenderer* renderer = MakeRenderer("A");
    Drain();
    // The first drain must have emptied the list, or the check after AwakeFromLoad would pass
    // without the wake having queued anything.
    ASSERT_FALSE(renderer->IsQueuedForUpdate());
    renderer->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_TRUE(renderer->IsQueuedForUpdate()) << "registered and queued: its node is refreshed at the drain";
}

TEST_F(RendererTest, TheNodeFollowsTheGameObjectsLayerAndCullCallbackAndTheRendererBounds)
{
    BoxRenderer* renderer = MakeRenderer("A");
    Drain();
    Korva::Scene& scene = TheScene();
    // Can be kept for the whole test because no other renderer leaves the scene; removing a node
    // may change the handles of others.
    const SceneHandle handle = renderer->GetSceneHandle();
    Korva::GameObject* gameObject = renderer->GetGameObjectPtr();

    gameObject->SetLayer(5);
    EXPECT_EQ(scene.GetRendererNode(handle).layer, 5);

    EXPECT_FALSE(scene.GetRendererNode(handle).needsCullCallback);
    ProbeComponent* probe = Make<ProbeComponent>(ProbeComponent::kTestClassID);
    // Set before the component is added, since the node's flag is checked right after the add,
    // with no drain to refresh it.
    probe->wantedMessages = Korva::kSupportsOnWillRenderObject;
    gameObject->AddComponentInternal(probe);
    EXPECT_TRUE(scene.GetRendererNode(handle).needsCullCallback);

    // A bounds change queues the node once; the refresh writes the new world box.
    renderer->SetLocalBounds(AABB(Vector3f(0.0f, 1.0f, 0.0f), Vector3f(2.0f, 2.0f, 2.0f)));
    renderer->BoundsChanged();
    EXPECT_TRUE(scene.GetRendererNode(handle).dirtyBounds);
    // Counted as a difference, because joining the scene has already computed the placement.
    const int before = renderer->placementUpdates;
    scene.RecalculateDirtyBounds();
    EXPECT_EQ(renderer->placementUpdates - before, 1);
    EXPECT_FALSE(scene.GetRendererNode(handle).dirtyBounds);
    EXPECT_EQ(scene.GetRendererAABB(handle).m_Center, Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(scene.GetRendererAABB(handle).m_Extent, Vector3f(2.0f, 2.0f, 2.0f));
}

TEST_F(RendererTest, ARendererDestroyedWithoutDeactivationLeavesNoNodeBehind)
{
    BoxRenderer* a = MakeRenderer("A");
    BoxRenderer* b = MakeRenderer("B");
    Drain();
    // B was queued last, so it registered first and holds handle 0, with A at 1. Destroying B
    // moves A's node into slot 0, and A's own handle has to follow it, or A would address a node
    // that is gone.
    DestroySingleObject(b);
    EXPECT_EQ(TheScene().GetNodeCount(), 1u);
    EXPECT_EQ(TheScene().GetRendererNode(0).renderer, static_cast<BaseRenderer*>(a));
    EXPECT_EQ(a->GetSceneHandle(), 0);
}

TEST_F(RendererTest, SubsetIndicesHealAndDecideTheDrawingTransform)
{
    BoxRenderer* renderer = MakeRenderer("A");
    Transform* own = renderer->GetGameObjectPtr()->GetComponentT<Transform>();
    renderer->SetMaterialCount(3);
    EXPECT_EQ(renderer->GetTransform(), own);

    // The list is empty before this call. Writing slot 1 first fills it to the material count with
    // each slot's own index, {0, 1, 2}, and then stores 7, which gives {0, 7, 2}.
    renderer->SetSubsetIndex(1, 7);
    EXPECT_EQ(SubsetsOf(*renderer), (std::vector<uint32_t>{ 0, 7, 2 }));
    EXPECT_EQ(renderer->GetSubsetIndex(1), 7);
    // Guards the next check, which would otherwise also pass if both sides were null.
    ASSERT_NE(GetIdentityTransform(), nullptr);
    // A list with entries marks the renderer as part of a static batch. It is then drawn with the
    // batch root's transform, or with the shared identity when there is no root, and no longer
    // with its own.
    EXPECT_EQ(renderer->GetTransform(), GetIdentityTransform()) << "batched without a root";
    Transform* root = MakeRenderer("Root", false)->GetGameObjectPtr()->GetComponentT<Transform>();
    renderer->SetStaticBatchRoot(root);
    EXPECT_EQ(renderer->GetTransform(), root);
    // An instance ID that belongs to no object in this test.
    renderer->SetStaticBatchRoot(PPtr<Transform>(123456));
    EXPECT_EQ(renderer->GetTransform(), GetIdentityTransform()) << "a root that does not resolve";

    // Growing keeps the entries already set and gives each new slot its own index, here 3 and 4.
    renderer->SetMaterialCount(5);
    EXPECT_EQ(SubsetsOf(*renderer), (std::vector<uint32_t>{ 0, 7, 2, 3, 4 }));
    // Dropping to no materials empties the index list as well, so the renderer no longer counts as
    // batched and its own transform applies again.
    renderer->SetMaterialCount(0);
    EXPECT_TRUE(SubsetsOf(*renderer).empty());
    EXPECT_EQ(renderer->GetTransform(), own);
}

TEST_F(RendererTest, MaterialSlotsOutsideTheListAreRefused)
{
    BoxRenderer* renderer = MakeRenderer("A");
    Korva::Material* stone = MakeMaterial("Stone");
    renderer->SetMaterialCount(3);
    // One below the range, the first past its end, and one far beyond it.
    const int slots[] = { -1, 3, 100 };
    for (int slot : slots)
    {
        // A new capture for each slot, so that each count covers this pass alone.
        TestLogCapture log;
        renderer->SetMaterial(stone, slot);
        renderer->SetSubsetIndex(slot, 1);
        EXPECT_EQ(log.Count("Material slot " + std::to_string(slot) + " is out of range"), 1) << slot;
        EXPECT_EQ(log.Count("Subset index slot " + std::to_string(slot) + " is out of range"), 1) << slot;
        EXPECT_EQ(renderer->GetMaterialCount(), 3) << slot;
        // The slot has to be checked before the list is filled. Filling first would leave {0, 1,
        // 2} behind after a refused call, and the renderer would then be drawn with the identity
        // transform instead of its own.
        EXPECT_TRUE(SubsetsOf(*renderer).empty()) << slot << ": not turned into a static batch";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(renderer->GetMaterial(i).GetInstanceID(), 0) << slot;
    }
    // The last valid slot is still accepted after the refusals.
    renderer->SetMaterial(stone, 2);
    EXPECT_EQ(renderer->GetMaterial(2).GetInstanceID(), stone->GetInstanceID());
}

TEST_F(RendererTest, NonUniformScaleStaysOutOfTheMatrixAndInTheLocalBounds)
{
    BoxRenderer* renderer = MakeRenderer("A", true, Vector3f(5.0f, 0.0f, 0.0f));
    renderer->localBounds = AABB(Vector3f::zero, Vector3f(1.0f, 1.0f, 1.0f));
    renderer->GetTransform()->SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f));
    AABB world;
    renderer->GetWorldAABB(world);
    const TransformInfo& info = renderer->GetTransformInfo();
    EXPECT_NE(info.transformType & kScaleNonUniform, 0);
    // The X axis keeps length 1 although the transform scales x by 2. That factor is in the local
    // bounds instead: extent 1 times 2 gives 2, and the matrix adds only the position.
    EXPECT_FLOAT_EQ(Magnitude(info.worldMatrix.GetAxisX()), 1.0f) << "the device matrix has no non-uniform scale";
    EXPECT_EQ(info.worldMatrix.GetPosition(), Vector3f(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(info.localAABB.m_Extent, Vector3f(2.0f, 1.0f, 1.0f)) << "the scale is baked into the local bounds";
    EXPECT_EQ(world.m_Center, Vector3f(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(world.m_Extent, Vector3f(2.0f, 1.0f, 1.0f)) << "the world box of the full matrix";

    // A change of the bounds alone keeps the scale in the world box.
    renderer->SetLocalBounds(AABB(Vector3f::zero, Vector3f(1.0f, 2.0f, 1.0f)));
    renderer->GetWorldAABB(world);
    // Local extents (1, 2, 1) times the scale (2, 1, 1) give (2, 2, 1).
    EXPECT_EQ(world.m_Extent, Vector3f(2.0f, 2.0f, 1.0f));
    EXPECT_EQ(renderer->GetTransformInfo().localAABB.m_Extent, Vector3f(2.0f, 2.0f, 1.0f));
}

TEST_F(RendererTest, BoundsAreRecomputedOnlyWhenSomethingChanged)
{
    BoxRenderer* renderer = MakeRenderer("A");
    AABB box;
    // The first read computes the placement, so that the count below starts from an up-to-date
    // renderer.
    renderer->GetWorldAABB(box);
    const int afterFirst = renderer->placementUpdates;
    renderer->SetLocalBounds(AABB(Vector3f::zero, Vector3f(3.0f, 3.0f, 3.0f)));
    renderer->GetWorldAABB(box);
    // The second read finds the placement current and adds no update. It also overwrites the box,
    // so the last check is on the local bounds.
    renderer->GetLocalAABB(box);
    EXPECT_EQ(renderer->placementUpdates - afterFirst, 1);
    EXPECT_FALSE(renderer->IsTransformInfoDirty());
    EXPECT_EQ(box.m_Extent, Vector3f(3.0f, 3.0f, 3.0f));
}

TEST_F(RendererTest, PrivateMaterialCopiesGoIntoTheirSlot)
{
    BoxRenderer* renderer = MakeRenderer("A");
    Korva::Material* stone = MakeMaterial("Stone");
    renderer->SetMaterialCount(2);
    renderer->SetMaterial(stone, 1);
    Korva::Material* copy = renderer->GetAndAssignInstantiatedMaterial(1, false);
    ASSERT_NE(copy, nullptr);
    // The copy was made by the renderer, not through Make, so it is handed over for cleanup before
    // any further check.
    m_Files.Own(copy);
    EXPECT_NE(copy, stone);
    EXPECT_STREQ(copy->GetName(), "Stone (Instance)");
    // The renderer's slot now refers to the copy, while the shared material keeps its name and is
    // not renamed along with it.
    EXPECT_EQ(renderer->GetMaterial(1).GetInstanceID(), copy->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterialCount(), 2);
    EXPECT_STREQ(stone->GetName(), "Stone");

    TestLogCapture log;
    // A slot outside the list yields null and one log line, and no copy is made.
    EXPECT_EQ(renderer->GetAndAssignInstantiatedMaterial(-1, false), nullptr);
    EXPECT_EQ(log.Count("Material slot -1 is out of range"), 1);
}

TEST_F(RendererTest, ThePropertyBlockIsTheRenderersOwnCopy)
{
    BoxRenderer* renderer = MakeRenderer("A");
    MaterialPropertyBlock outside;
    const float gloss = 0.5f;
    Tintcraft::FastPropertyName name;
    name.index = 7;
    outside.AddProperty(name, &gloss, 1, 1, 1);

    // Filled beforehand, so that finding it empty proves that GetPropertyBlock cleared it and did
    // not merely leave it alone.
    MaterialPropertyBlock read;
    name.index = 3;
    read.AddProperty(name, &gloss, 1, 1, 1);
    renderer->GetPropertyBlock(read);
    EXPECT_TRUE(read.GetProperties().empty()) << "no block empties the caller's";
    EXPECT_EQ(read.GetValueCount(), 0u);
    EXPECT_EQ(renderer->GetCustomPropertiesHash(), 0u);

    renderer->SetPropertyBlock(outside);
    EXPECT_EQ(renderer->GetCustomPropertiesHash(), ComputePropertyBlockHash(outside));
    // Emptying the source after it was set shows that the renderer holds its own copy: index 7 is
    // still read back.
    outside.Clear();
    renderer->GetPropertyBlock(read);
    // Stops the test before the element access below if the list is empty.
    ASSERT_EQ(read.GetProperties().size(), 1u);
    EXPECT_EQ(read.GetProperties()[0].name.index, 7);

    renderer->ClearPropertyBlock();
    EXPECT_EQ(renderer->GetCustomProperties(), nullptr);
    EXPECT_EQ(renderer->GetCustomPropertiesHash(), 0u);
}

TEST_F(RendererTest, LightProbesAreInterpolatedAtTheAnchorOrTheBoundsCentre)
{
    BoxRenderer* renderer = MakeRenderer("A", true, Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(renderer->GetLightProbeInterpolationPosition(), Vector3f(1.0f, 0.0f, 0.0f));
    // A box passed in replaces the renderer's own bounds, so the result is that box's centre and
    // not (1, 0, 0).
    EXPECT_EQ(renderer->GetLightProbeInterpolationPosition(AABB(Vector3f(0.0f, 4.0f, 0.0f), Vector3f::zero)), Vector3f(0.0f, 4.0f, 0.0f));

    const float infinity = std::numeric_limits<float>::infinity();
    // One infinite extent is enough: the position falls back to the origin even though the
    // renderer stands at (1, 0, 0).
    renderer->SetLocalBounds(AABB(Vector3f::zero, Vector3f(infinity, 1.0f, 1.0f)));
    EXPECT_EQ(renderer->GetLightProbeInterpolationPosition(), Vector3f::zero) << "bounds that are not finite";

    Transform* anchor = MakeRenderer("Anchor", true, Vector3f(1.0f, 2.0f, 3.0f))->GetTransform();
    renderer->SetLightProbeAnchor(anchor);
    EXPECT_EQ(renderer->GetLightProbeInterpolationPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    // The anchor wins over both sources, the renderer's bounds, which are still infinite, and the
    // box passed in.
    EXPECT_EQ(renderer->GetLightProbeInterpolationPosition(AABB(Vector3f(0.0f, 4.0f, 0.0f), Vector3f::zero)), Vector3f(1.0f, 2.0f, 3.0f));
}

TEST_F(RendererTest, TheStoredFormIsWrittenAsTabledAndReadBack)
{
    Korva::Material* stone = MakeMaterial("Stone");
    // Made without a game object, so its stored reference is null like the one in StoredRenderer.
    BoxRenderer* renderer = Make<BoxRenderer>(BoxRenderer::kTestClassID);
    renderer->SetEnabled(false);
    renderer->SetCastShadows(false);
    renderer->SetLightmapIndexInt(3);
    renderer->SetLightmapST(Vector4f(2.0f, 3.0f, 0.5f, 0.25f));
    Renderer::Materials materials(kMemTempAlloc);
    materials.push_back(PPtr<Korva::Material>(stone));
    // An empty slot among the materials must be stored and read back as a slot, not dropped.
    materials.push_back(PPtr<Korva::Material>());
    Renderer::SubsetIndices subsets(kMemTempAlloc);
    // Deliberately not the slots' own order, so a list that was rebuilt with default indices would
    // show up as {0, 1}.
    subsets.push_back(1);
    subsets.push_back(0);
    renderer->SetMaterialArray(materials, subsets);
    renderer->SetUseLightProbes(true);
    renderer->SetSortingOrder(-7);

    StoredRenderer stored;
    stored.enabled = false;
    stored.castShadows = false;
    stored.lightmapIndex = 3;
    stored.lightmapTilingOffset = Vector4f(2.0f, 3.0f, 0.5f, 0.25f);
    stored.materials.push_back(PPtr<Korva::Material>(stone));
    stored.materials.push_back(PPtr<Korva::Material>());
    stored.subsetIndices.push_back(1);
    stored.subsetIndices.push_back(0);
    stored.useLightProbes = true;
    stored.sortingOrder = -7;

    DataFileBuilder written;
    // Maps the material to object 2, the number it is added under below. Both builders need the
    // same mapping, or the stored references would differ although the renderers agree.
    written.MapInstanceID(stone->GetInstanceID(), 0, 2);
    written.AddObject(1, *renderer);
    written.AddObject(2, *stone);
    DataFileBuilder expected;
    expected.MapInstanceID(stone->GetInstanceID(), 0, 2);
    // Written from the struct under the renderer's class ID and the type name "Renderer", so that
    // the file's type description can match the one the real object produces.
    expected.AddValue(1, BoxRenderer::kTestClassID, "Renderer", stored);
    expected.AddObject(2, *stone);
    // The type tree (names, types, meta flags, the "Base" of type "Renderer") and the bytes.
    EXPECT_EQ(BuildRendererBytes(written), BuildRendererBytes(expected));

    BoxRenderer* read = dynamic_cast<BoxRenderer*>(m_Files.LoadFirst(written));
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->GetEnabled());
    EXPECT_FALSE(read->GetCastShadows());
    // Never set on the renderer, so this reads back the default.
    EXPECT_TRUE(read->GetReceiveShadows());
    EXPECT_EQ(read->GetLightmapIndexInt(), 3);
    EXPECT_EQ(read->GetLightmapST(), Vector4f(2.0f, 3.0f, 0.5f, 0.25f));
    ASSERT_EQ(read->GetMaterialCount(), 2);
    // The conversion to a pointer resolves the stored reference to the material loaded from the
    // same file.
    Korva::Material* readStone = read->GetMaterial(0);
    ASSERT_NE(readStone, nullptr);
    EXPECT_STREQ(readStone->GetName(), "Stone");
    EXPECT_EQ(read->GetMaterial(1).GetInstanceID(), 0);
    EXPECT_EQ(SubsetsOf(*read), (std::vector<uint32_t>{ 1, 0 }));
    EXPECT_TRUE(read->GetUseLightProbes());
    EXPECT_EQ(read->GetSortingOrder(), -7);
    EXPECT_EQ(read->GetRenderSortingOrder(), -7) << "the render loops' copy follows the stored order";
}

// A lightmapped renderer samples its lightmap through the stored scale and offset: one that is
// not finite is the untiled one, with one line. A renderer without a lightmap never reads them.
TEST_F(RendererTest, AStoredLightmapScaleAndOffsetThatIsNotFiniteIsUntiledWhereALightmapReadsIt)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The same stored value is read twice, with 3 as a renderer that has a lightmap and 255 as one
    // that has none.
    for (const uint8_t lightmapIndex : { (uint8_t)3, (uint8_t)255 })
    {
        SCOPED_TRACE((int)lightmapIndex);
        StoredRenderer stored;
        stored.lightmapIndex = lightmapIndex;
        // Only one component is not a number, yet the whole vector is replaced: the finite 2, 0.5
        // and 0.25 are not kept.
        stored.lightmapTilingOffset = Vector4f(2.0f, nan, 0.5f, 0.25f);
        DataFileBuilder builder;
        builder.AddValue(1, BoxRenderer::kTestClassID, "Renderer", stored);
        TestLogCapture log;
        BoxRenderer* read = dynamic_cast<BoxRenderer*>(m_Files.LoadFirst(builder));
        ASSERT_NE(read, nullptr);
        const Vector4f scaleOffset = read->GetLightmapST();
        if (lightmapIndex == 3)
        {
            EXPECT_EQ(scaleOffset, Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
            EXPECT_EQ(log.Count("m_LightmapTilingOffset (2, nan, 0.5, 0.25) is not finite; it is (1, 1, 0, 0)."), 1);
        }
        else
        {
            // Tested with isnan because NaN compares unequal even to itself, so EXPECT_EQ could
            // not confirm it.
            EXPECT_TRUE(std::isnan(scaleOffset.y));
            EXPECT_EQ(log.Count("m_LightmapTilingOffset"), 0);
        }
    }
}

TEST_F(RendererTest, AnOlderStoredFormWithoutSortingReadsWithDefaults)
{
    StoredRenderer stored;
    // Values other than the defaults in the fields before the sorting ones show that the shorter
    // form is still read in full up to its end.
    stored.lightmapIndex = 254;
    stored.useLightProbes = true;
    stored.withSorting = false;
    DataFileBuilder builder;
    builder.AddValue(1, BoxRenderer::kTestClassID, "Renderer", stored);
    BoxRenderer* read = dynamic_cast<BoxRenderer*>(m_Files.LoadFirst(builder));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetLightmapIndexInt(), 254);
    EXPECT_TRUE(read->GetUseLightProbes());
    // Neither field is in the file, so both keep the value the renderer was created with.
    EXPECT_EQ(read->GetSortingLayer(), 0);
    EXPECT_EQ(read->GetSortingOrder(), 0);
}
