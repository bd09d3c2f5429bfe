// Transform hierarchy optimisation: flattening under the avatar root with the pruning of bare
// bones, the keep rules of RemoveUnnecessaryTransforms, and the rebuild of the bones from the
// Avatar's skeleton, default pose and the meshes' bone hashes.
#include "Runtime/Animation/OptimizeTransformHierarchy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorTestFixture.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Runtime/kinetra/skeleton/skeleton.h"

namespace optimizetransformhierarchytests
{
// Builds small hierarchies by hand and compares them by name and by pose. The tests on it mostly
// call the operations below the Animator directly, so they need no Animator.
class OptimizeHierarchy : public GameObjectFixture
{
protected:
    // The local pose is written last, after the parent is set, so the values passed in are the
    // final ones relative to the parent.
    Transform* Node(const char* name, Transform* parent, const Vector3f& localPosition = Vector3f(0.0f, 0.0f, 0.0f),
        const Quaternionf& localRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f))
    {
        Korva::GameObject* gameObject = MakeGameObject(name);
        Transform* transform = static_cast<Transform*>(AddNew(*gameObject, kTransformClassID));
        transform->Reset();
        if (parent != nullptr)
            transform->SetParent(parent, 0);
        gameObject->Activate();
        transform->SetLocalPositionAndRotation(localPosition, localRotation);
        return transform;
    }
    // Any component besides the Transform keeps a GameObject (a collider, a light, a script...).
    void GiveComponent(Transform& transform) { AddNew(*transform.GetGameObjectPtr(), ProbeComponent::kTestClassID); }

    // Adds a renderer with the given root bone and bones. Both may hold null: a null root bone
    // means none, and a null in the list becomes an empty slot that keeps its index.
    SkinnedMeshRenderer* Skin(Transform& transform, Transform* rootBone, const std::vector<Transform*>& bones)
    {
        SkinnedMeshRenderer* renderer = AddReset<SkinnedMeshRenderer>(transform, kSkinnedMeshRendererClassID);
        renderer->SetRootBone(rootBone);
        SkinnedMeshRenderer::Bones list { MemLabelId(kMemDynamicArrayId) };
        for (Transform* bone : bones)
            list.push_back(PPtr<Transform>(bone));
        renderer->SetBones(list);
        return renderer;
    }

    // Direct children only, in child order, so a comparison checks the order as well as the names.
    static std::vector<std::string> ChildNames(const Transform& transform)
    {
        std::vector<std::string> names;
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            names.push_back(transform.GetChild(i)->GetGameObjectPtr()->GetName());
        return names;
    }

    // The Transform itself and everything below it in pre-order: Hero above Hips above Spine gives
    // "Hero", "Hips", "Spine".
    static std::vector<std::string> AllNames(Transform& transform)
    {
        std::vector<std::string> names { transform.GetGameObjectPtr()->GetName() };
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            for (const std::string& name : AllNames(*transform.GetChild(i)))
                names.push_back(name);
        return names;
    }

    // Compared with a tolerance, because a world pose kept through a change of parent is
    // recomputed in floats and need not come back bit for bit.
    static void ExpectNear(const Vector3f& expected, const Vector3f& actual, const char* what)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
        EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
        EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
    }
    static void ExpectNear(const Quaternionf& expected, const Quaternionf& actual, const char* what)
    {
        // q and -q are one rotation.
        const float sign = expected.x * actual.x + expected.y * actual.y + expected.z * actual.z + expected.w * actual.w < 0.0f ? -1.0f : 1.0f;
        EXPECT_NEAR(expected.x, sign * actual.x, 1e-5f) << what;
        EXPECT_NEAR(expected.y, sign * actual.y, 1e-5f) << what;
        EXPECT_NEAR(expected.z, sign * actual.z, 1e-5f) << what;
        EXPECT_NEAR(expected.w, sign * actual.w, 1e-5f) << what;
    }
};

// A turn of 45 degrees about the y axis. Because it is not the identity, a test fails when a
// rotation is dropped or a local pose is taken for a world pose.
const Quaternionf kTilt(0.0f, 0.38268343f, 0.0f, 0.92387953f);

// Hero above Hips/Spine/Chest/Head and Hips/Spine/LeftLeg, with a skinned Body beside Hips.
TEST_F(OptimizeHierarchy, BonesFlattenUnderTheRootAndOnlyThoseThatCarrySomethingStay)
{
    // Hero stands away from the origin and two of the bones above Head are tilted, so the local
    // and world poses of the deeper bones differ and a pose that was not kept would show.
    Transform* hero = Node("Hero", nullptr, Vector3f(1.0f, 0.0f, 0.0f));
    Transform* hips = Node("Hips", hero, Vector3f(0.0f, 1.0f, 0.0f), kTilt);
    Transform* spine = Node("Spine", hips, Vector3f(0.0f, 0.5f, 0.2f), kTilt);
    Transform* chest = Node("Chest", spine, Vector3f(0.0f, 0.4f, 0.0f));
    Transform* head = Node("Head", chest, Vector3f(0.3f, 0.4f, 0.0f), kTilt);
    Node("LeftLeg", spine, Vector3f(0.2f, -0.5f, 0.0f));
    Transform* body = Node("Body", hero);
    // Head stays because of this component, although no exposed path names it.
    GiveComponent(*head);
    SkinnedMeshRenderer* renderer = Skin(*body, hips, { hips, spine, chest });
    // The world poses are read beforehand, since Hips is destroyed and Chest and Head change
    // parents.
    Vector3f hipsPosition, headPosition, chestPosition;
    Quaternionf hipsRotation, headRotation, chestRotation;
    hips->GetPositionAndRotation(hipsPosition, hipsRotation);
    head->GetPositionAndRotation(headPosition, headRotation);
    chest->GetPositionAndRotation(chestPosition, chestRotation);
    // Instance IDs are kept instead of pointers, because the pointers may not be used once the
    // objects are destroyed.
    const int hipsID = hips->GetGameObjectPtr()->GetInstanceID();
    const int legID = FindTransformWithName(hero, "LeftLeg")->GetGameObjectPtr()->GetInstanceID();

    // Only the last component of an exposed path counts; a name no child has is ignored.
    const KorvaStr exposed[] = { KorvaStr("Hips/Spine/Chest"), KorvaStr("Tail") };
    // Hero is both the Animator's Transform and the avatar root here. Flattening gives Hips, Body,
    // Spine, Chest, Head, LeftLeg; then Hips, Spine and LeftLeg go as bare, while Body stays for
    // its renderer, Chest for its exposed name and Head for its component.
    OptimizeTransformHierarchyBelow(*hero, *hero, exposed, 2);

    // The former direct children first, then the flattened ones in pre-order, minus the bare.
    EXPECT_EQ((std::vector<std::string> { "Body", "Chest", "Head" }), ChildNames(*hero));
    // An ID that no longer leads to an object shows that the bone was destroyed and not just moved
    // elsewhere.
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(hipsID), nullptr);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(legID), nullptr);
    Vector3f position;
    Quaternionf rotation;
    // Head hung below three bones and is now a direct child of Hero, so an equal world pose means
    // its local pose was recomputed.
    head->GetPositionAndRotation(position, rotation);
    ExpectNear(headPosition, position, "head position");
    ExpectNear(headRotation, rotation, "head rotation");
    chest->GetPositionAndRotation(position, rotation);
    ExpectNear(chestPosition, position, "chest position");
    ExpectNear(chestRotation, rotation, "chest rotation");

    // The renderer lost its bones and sits where its root bone was.
    EXPECT_EQ(renderer->GetRootBone(), nullptr);
    EXPECT_TRUE(renderer->GetBones().empty());
    // Body started at Hero's place, (1, 0, 0), and must now be at that of Hips, (1, 1, 0), with
    // the tilt of Hips.
    body->GetPositionAndRotation(position, rotation);
    ExpectNear(hipsPosition, position, "body position");
    ExpectNear(hipsRotation, rotation, "body rotation");
}

// Tests the flattening alone, without pruning, so every node must still be there afterwards.
TEST_F(OptimizeHierarchy, FlatteningKeepsEveryDescendantInPreOrder)
{
    Transform* root = Node("Root", nullptr);
    Transform* a = Node("A", root, Vector3f(1.0f, 0.0f, 0.0f), kTilt);
    Transform* a1 = Node("A1", a, Vector3f(0.0f, 1.0f, 0.0f));
    Node("A1x", a1, Vector3f(0.0f, 0.0f, 1.0f));
    Node("A2", a);
    Transform* b = Node("B", root);
    Node("B1", b);
    // A stands at (1, 0, 0) and A1 one unit above it; A's turn of 45 degrees takes A1x's offset
    // (0, 0, 1) to about (0.707, 0, 0.707). The world position to keep is therefore about (1.707,
    // 1, 0.707).
    const Vector3f deep = FindTransformWithName(root, "A1x")->GetPosition();
    // The count is read once, before the loop. Flattened nodes are added behind A and B, so
    // indices 0 and 1 still mean those two while the list grows.
    for (int i = 0, count = root->GetChildrenCount(); i < count; ++i)
    {
        Transform* child = root->GetChild(i);
        FlattenHierarchyRecurse(*child, *root);
    }
    // A and B come first, then A1, A1x and A2 from below A, and last B1 from below B.
    EXPECT_EQ((std::vector<std::string> { "A", "B", "A1", "A1x", "A2", "B1" }), ChildNames(*root));
    ExpectNear(deep, FindTransformWithName(root, "A1x")->GetPosition(), "world pose kept");
}

// Which GameObjects survive RemoveUnnecessaryTransforms, by rule.
TEST_F(OptimizeHierarchy, UnnecessaryTransformsGoUnlessAComponentANameOrASkinKeepsThem)
{
    // One call of RemoveUnnecessaryTransforms: the inputs that may keep a node, and the names that
    // must be left, in pre-order. An empty rootMotion stands for no root-motion bone.
    struct Row
    {
        const char* name;
        std::vector<std::string> humanBones;
        const char* rootMotion;
        std::vector<std::string> names;
        bool keepSkinnedBones;
        std::vector<std::string> survivors;
    };
    // Top, Arm, Hand and Mesh are left in every row: Hand has a component and keeps its ancestors
    // Arm and Top, and Mesh has its renderer. What each row adds shows its rule. Human bones match
    // by plain name, so "Spine" is enough there, while in the row of paths "Spine" finds nothing,
    // since the path from Top is "Hips/Spine".
    const Row rows[] = {
        { "components only", {}, "", {}, false, { "Top", "Arm", "Hand", "Mesh" } },
        { "human bone keeps its chain", { "Spine", "Nobody" }, "", {}, false, { "Top", "Hips", "Spine", "Arm", "Hand", "Mesh" } },
        { "root motion bone", {}, "Leg", {}, false, { "Top", "Hips", "Leg", "Arm", "Hand", "Mesh" } },
        // Names are paths from the GameObject; one that finds nothing is ignored.
        { "named paths", {}, "", { "Hips/Leg/Foot", "Missing", "Spine" }, false, { "Top", "Hips", "Leg", "Foot", "Arm", "Hand", "Mesh" } },
        { "skinned bones", {}, "", {}, true, { "Top", "Hips", "Spine", "Arm", "Hand", "Mesh" } },
    };
    for (const Row& row : rows)
    {
        // Built anew for each row, because the call destroys part of the hierarchy.
        Transform* top = Node("Top", nullptr);
        Transform* hips = Node("Hips", top);
        Transform* spine = Node("Spine", hips);
        Transform* leg = Node("Leg", hips);
        Node("Foot", leg);
        Transform* arm = Node("Arm", top);
        Transform* hand = Node("Hand", arm);
        GiveComponent(*hand);
        Transform* mesh = Node("Mesh", top);
        // Spine is the only bone of the skin, so it and its parent Hips stay only when the row
        // asks for skinned bones.
        Skin(*mesh, nullptr, { spine });

        HumanDescription description;
        for (const std::string& bone : row.humanBones)
        {
            // The pruning reads only m_BoneName, so the name given to the constructor has no
            // bearing on the result.
            HumanBone human(KorvaStr("Chest"));
            human.m_BoneName = bone.c_str();
            description.m_Human.push_back(human);
        }
        description.m_RootMotionBoneName = row.rootMotion;
        std::vector<KorvaStr> names;
        for (const std::string& name : row.names)
            names.push_back(KorvaStr(name.c_str()));
        // Rows without a human bone or a root-motion bone pass a null description, which covers
        // that case too.
        const bool withDescription = !row.humanBones.empty() || row.rootMotion[0] != 0;
        RemoveUnnecessaryTransforms(*top->GetGameObjectPtr(), withDescription ? &description : nullptr, names.data(), names.size(), row.keepSkinnedBones);
        EXPECT_EQ(row.survivors, AllNames(*top)) << row.name;
        // Top is never pruned here, since Hand keeps it, so the pointer is still good and takes
        // the rest of the row's hierarchy with it.
        DestroyObjectHighLevel(top->GetGameObjectPtr());
    }
}

// An avatar of Hero/Hips/Spine/Chest; after the bones are gone (Spine kept as exposed), the
// rebuild makes Hips and Chest again, moves Spine back, and rebinds the skin by its hashes.
TEST_F(OptimizeHierarchy, DeoptimizingRebuildsTheSkeletonAtTheDefaultPose)
{
    Transform* hero = Node("Hero", nullptr);
    Transform* hips = Node("Hips", hero, Vector3f(0.0f, 1.0f, 0.0f), kTilt);
    Transform* spine = Node("Spine", hips, Vector3f(0.0f, 0.5f, 0.2f));
    Transform* chest = Node("Chest", spine, Vector3f(0.1f, 0.4f, 0.0f), kTilt);
    // A scale that differs between the axes makes the Transform type worth checking after the
    // rebuild.
    chest->SetLocalScale(Vector3f(1.0f, 2.0f, 1.0f));
    Transform* body = Node("Body", hero);
    Avatar* avatar = Make<Avatar>(kAvatarClassID);
    avatar->Reset();
    AvatarBuilder::Options options;
    options.avatarType = AvatarBuilder::kGeneric;
    options.readTransform = true;
    // The avatar is built while all the bones are in place, because its skeleton and default pose
    // are taken from this hierarchy. The builder returns an error text, empty on success.
    ASSERT_EQ("", std::string(AvatarBuilder::BuildAvatar(*avatar, *hero->GetGameObjectPtr(), HumanDescription(), options).c_str()));
    const kinetra::skeleton::Skeleton* skeleton = avatar->GetAsset()->m_AvatarSkeleton.Get();
    const kinetra::skeleton::SkeletonPose* pose = avatar->GetAsset()->m_DefaultPose.Get();
    // Body is a node of the generic skeleton too.
    ASSERT_EQ(5u, skeleton->m_Count);

    Mesh* mesh = Make<Mesh>(kMeshClassID);
    // The hashes are of whole paths from Hero. "Nowhere" is no node of the skeleton and must give
    // an empty slot at index 2, without shifting Spine from index 3.
    const uint32_t hashes[] = { kinetra::processCRC32("Hips"), kinetra::processCRC32("Hips/Spine/Chest"), kinetra::processCRC32("Nowhere"),
        kinetra::processCRC32("Hips/Spine") };
    mesh->SetBoneNameHashes(hashes, 4);
    mesh->SetRootBoneNameHash(kinetra::processCRC32("Hips"));
    // The optimisation empties these bones, so whatever the renderer holds at the end can only
    // come from the mesh's hashes.
    SkinnedMeshRenderer* renderer = Skin(*body, hips, { hips, chest, nullptr, spine });
    renderer->SetMesh(mesh);

    // Spine survives as an exposed name; its ID later shows whether the rebuild reused it or made
    // a second one.
    const int spineID = spine->GetInstanceID();
    const KorvaStr exposed[] = { KorvaStr("Spine") };
    OptimizeTransformHierarchyBelow(*hero, *hero, exposed, 1);
    // Body stays for its renderer and Spine for its name; Hips and Chest are gone and have to be
    // made again.
    ASSERT_EQ((std::vector<std::string> { "Body", "Spine" }), ChildNames(*hero));
    // A stray Chest elsewhere in the scene is not the one reused.
    Transform* stranger = Node("Chest", nullptr, Vector3f(5.0f, 5.0f, 5.0f));

    // Given the avatar root and the avatar directly, so no Animator takes part.
    DeoptimizeTransformHierarchyBelow(*hero, *avatar);
    std::vector<std::string> names = AllNames(*hero);
    // Sorted, because only the set of names matters here, with no node missing and none made
    // twice; the lookups by path below check where each one hangs.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string> { "Body", "Chest", "Hero", "Hips", "Spine" }), names);
    Transform* newHips = FindRelativeTransformWithPath(hero, "Hips");
    Transform* newSpine = FindRelativeTransformWithPath(hero, "Hips/Spine");
    Transform* newChest = FindRelativeTransformWithPath(hero, "Hips/Spine/Chest");
    ASSERT_NE(newHips, nullptr);
    ASSERT_NE(newSpine, nullptr);
    ASSERT_NE(newChest, nullptr);
    // The same Transform as before, moved from directly below Hero back under the new Hips.
    EXPECT_EQ(spineID, newSpine->GetInstanceID());
    EXPECT_NE(stranger, newChest);
    EXPECT_EQ(stranger->GetParent(), nullptr);
    for (Transform* transform : { newHips, newSpine, newChest })
    {
        // The path is hashed as the skeleton's IDs are, which leads from the rebuilt Transform to
        // its node and to the pose expected of it.
        const std::string path = CalculateTransformPath(*transform, hero);
        const int32_t node = kinetra::skeleton::SkeletonFindNode(skeleton, kinetra::processCRC32(path.c_str()));
        // Above 0 rules out both a path the skeleton does not know, which gives a negative index,
        // and the root node.
        ASSERT_GT(node, 0) << path;
        const math::xform& x = pose->m_X[node];
        ExpectNear(Vector3f(x.t.x, x.t.y, x.t.z), transform->GetLocalPosition(), path.c_str());
        ExpectNear(Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w), transform->GetLocalRotation(), path.c_str());
        ExpectNear(Vector3f(x.s.x, x.s.y, x.s.z), transform->GetLocalScale(), path.c_str());
    }
    // The default pose is the one the hierarchy had when the avatar was built.
    ExpectNear(Vector3f(0.1f, 0.4f, 0.0f), newChest->GetLocalPosition(), "chest");
    ExpectNear(Vector3f(1.0f, 2.0f, 1.0f), newChest->GetLocalScale(), "chest scale");
    ExpectNear(kTilt, newHips->GetLocalRotation(), "hips");
    // The type must match the scale from the default pose, which shows that it was worked out
    // again after the pose was written.
    EXPECT_EQ(TransformType(newChest->GetLocalTransformType()), ClassifyLocalScale(Vector3f(1.0f, 2.0f, 1.0f)));

    // The mesh's root bone hash leads to the new Hips; the one the renderer was first given no
    // longer exists.
    EXPECT_EQ(renderer->GetRootBone(), newHips);
    ASSERT_EQ(4u, renderer->GetBones().size());
    EXPECT_EQ(renderer->GetBones()[0].GetInstanceID(), newHips->GetInstanceID());
    EXPECT_EQ(renderer->GetBones()[1].GetInstanceID(), newChest->GetInstanceID());
    // An instance ID of 0 is a null reference: the unknown hash kept its place in the list.
    EXPECT_EQ(renderer->GetBones()[2].GetInstanceID(), 0);
    EXPECT_EQ(renderer->GetBones()[3].GetInstanceID(), newSpine->GetInstanceID());

    // The made GameObjects are not the fixture's: they go with the hierarchy.
    DestroyObjectHighLevel(hero->GetGameObjectPtr());
}

// Without an Animator that can be optimised, both operations leave the hierarchy alone.
TEST_F(OptimizeHierarchy, WithoutAnOptimisableAnimatorNothingHappens)
{
    Transform* hero = Node("Hero", nullptr);
    Transform* hips = Node("Hips", hero);
    Node("Spine", hips);
    const KorvaStr exposed[] = { KorvaStr("Spine") };
    // Hero has no Animator, so both calls return at the first test of FindOptimizableAnimator,
    // before any bone is touched.
    OptimizeTransformHierarchy(*hero->GetGameObjectPtr(), exposed, 1);
    DeoptimizeTransformHierarchy(*hero->GetGameObjectPtr());
    EXPECT_EQ((std::vector<std::string> { "Hero", "Hips", "Spine" }), AllNames(*hero));
}

// These tests go through the public entry points, so they need an Animator and an avatar that fits
// the bones.
class OptimizeAnimator : public AnimatorTest::AnimatorFixture
{
};

// Through the Animator: without an Avatar nothing happens; with one the bones go, the Animator
// evaluates into its own pose, and de-optimising brings both back.
TEST_F(OptimizeAnimator, TheAnimatorSwitchesBetweenItsPoseAndTheBoneTransforms)
{
    Transform* hero = Node("Hero");
    AddGenericBones(*hero);
    const KorvaStr exposed[] = { KorvaStr("Hips/Spine") };
    Animator* bare = AddAnimator(*hero);
    // The Animator has no Avatar yet, so the call must return early, with its flag still true and
    // the deepest bone still there.
    OptimizeTransformHierarchy(*hero->GetGameObjectPtr(), exposed, 1);
    EXPECT_TRUE(bare->GetHasTransformHierarchy());
    EXPECT_NE(FindRelativeTransformWithPath(hero, "Hips/Spine/Chest"), nullptr);

    bare->SetAvatar(MakeGenericAvatar());
    // Checked first, since the call below would otherwise do nothing and the failure would show up
    // only later.
    ASSERT_TRUE(bare->IsOptimizable());
    OptimizeTransformHierarchy(*hero->GetGameObjectPtr(), exposed, 1);
    EXPECT_FALSE(bare->GetHasTransformHierarchy());
    // Spine is left alone below Hero: it is the exposed name, and the other bones carry nothing.
    ASSERT_EQ(1, hero->GetChildrenCount());
    EXPECT_EQ(std::string("Spine"), hero->GetChild(0)->GetGameObjectPtr()->GetName());

    DeoptimizeTransformHierarchy(*hero->GetGameObjectPtr());
    EXPECT_TRUE(bare->GetHasTransformHierarchy());
    Transform* chest = FindRelativeTransformWithPath(hero, "Hips/Spine/Chest");
    // Chest was destroyed by the optimisation, so finding it at its full path means that it was
    // rebuilt under its old parents.
    ASSERT_NE(chest, nullptr);
    // The rebuilt bones are not the fixture's: they go with the hierarchy.
    DestroyObjectHighLevel(FindRelativeTransformWithPath(hero, "Hips")->GetGameObjectPtr());
}

} // namespace optimizetransformhierarchytests
