// The avatar builder: generic builds over small hierarchies (nodes, parents, path and name IDs,
// the root-motion chain) and the table of description and hierarchy faults, after each of which
// the target avatar still holds what it had.
#include "Runtime/Animation/AvatarBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "Runtime/Animation/AvatarTestFixture.h"
#include "Runtime/Animation/HumanDescriptionTestUtility.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Runtime/kinetra/human/hand.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/human/humanoidTestFixture.h"
#include "Runtime/kinetra/skeleton/skeleton.h"

using namespace avatarasset;

namespace avatarbuilding
{
// Both hierarchy makers fill m_Bones, and the fault cases read it to reach a transform by bone
// name. The members are public because the table lambdas work through an AvatarBuilderTest
// reference, which would not give them protected access. The table cases share one fixture object,
// so a later MakeHumanoidHierarchy overwrites the entries of an earlier one.
class AvatarBuilderTest : public AvatarFixture
{
public:
    // The position is in world space, not relative to the parent: a child added at (0, 3, 0) under
    // a parent at (0, 1, 0) gets the local position (0, 2, 0).
    Transform* Add(const char* name, Transform* parent, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        return MakeTransform(name, position, parent);
    }

    // "Hero" above the required body bones, each transform named as its bone and placed under
    // its bone parent; the description maps every one of them.
    Transform* MakeHumanoidHierarchy(HumanDescription& description)
    {
        Transform* root = Add("Hero", nullptr);
        std::map<int, Transform*> placed;
        for (int bone = 0; bone < HumanTrait::Body::GetBoneCount(); ++bone)
        {
            if (!HumanTrait::RequiredBone(bone))
                continue;
            // Bones that are not required have no transform here, so the walk goes up until it
            // meets a placed ancestor. Chest is such a bone: one whose parent is Chest hangs from
            // the nearest placed bone above Chest. The lookup relies on ancestors having lower
            // bone indices, since a parent visited later would be passed over.
            int parent = HumanTrait::GetParent(bone);
            while (parent != -1 && placed.count(parent) == 0)
                parent = HumanTrait::GetParent(parent);
            const KorvaStr name = HumanTrait::Body::GetBoneName(bone);
            // Inserting into a std::map leaves references to other entries valid, so it does not
            // matter whether placed[bone] is created before or after placed[parent] is read. The
            // bones share one world position, which is enough for checks on names and parents.
            placed[bone] = m_Bones[name.c_str()] = Add(name.c_str(), parent == -1 ? root : placed[parent], Vector3f(0.0f, 1.0f, 0.0f));
            // The constructor sets the human name and the next line the transform name, here the
            // same text. Entries are added in bone order, so Hips ends up as entry 0, and the
            // "Hips transform missing" case depends on that.
            HumanBone humanBone(name);
            humanBone.m_BoneName = name;
            description.m_Human.push_back(humanBone);
        }
        return root;
    }

    // Static, so the captureless lambdas of the fault table can call it without a fixture object.
    // It erases the first entry with that name and stops; with no such entry the description stays
    // as it was.
    static void RemoveHumanBone(HumanDescription& description, const char* humanName)
    {
        for (size_t i = 0; i < description.m_Human.size(); ++i)
            if (description.m_Human[i].m_HumanName == humanName)
            {
                description.m_Human.erase(description.m_Human.begin() + (long)i);
                return;
            }
    }

    // The transforms of MakeHumanoidHierarchy by name.
    std::map<std::string, Transform*> m_Bones;

    // The synthetic T-pose humanoid as a game-object hierarchy under "Hero", with the description
    // the script bindings would make of it: every bone and finger mapped, every node in the
    // skeleton with its local rest values.
    Transform* MakeTPose(const humantest::Humanoid& humanoid, HumanDescription& description)
    {
        // Runs parallel to the humanoid's node indices, so a parent index can be used directly to
        // find the parent's transform. This needs parents to come before their children in the
        // reference skeleton.
        std::vector<Transform*> nodes;
        for (int32_t i = 0; i < humanoid.NodeCount(); ++i)
        {
            // The global rest pose is the right source because Add expects world positions; local
            // values would be misplaced from the second level down.
            const math::float4 p = humanoid.m_GlobalRest->m_X[i].t;
            const int32_t parent = humanoid.m_Skeleton->m_Node[i].m_ParentId;
            // Node 0 is named "Hero" whatever the reference calls it. Paths leave out the name of
            // the top, so the path hashes of the nodes below still agree with the reference's.
            nodes.push_back(Add(i == 0 ? "Hero" : humanoid.m_Names[(size_t)i].c_str(), parent == -1 ? nullptr : nodes[(size_t)parent], Vector3f(p.x, p.y, p.z)));
            m_Bones[nodes.back()->GetName()] = nodes.back();
            humandescriptiontest::AppendSkeletonBone(description, *nodes.back());
        }
        humandescriptiontest::AppendHumanBones(description, humanoid, true);
        return nodes[0];
    }

    // With both flags off, the transforms are collected whatever the skeleton list names, and the
    // pose does not start from their local values. A case can therefore leave m_Skeleton empty.
    static AvatarBuilder::Options Humanoid() { return AvatarBuilder::Options { AvatarBuilder::kHumanoid, false, false }; }
};

TEST_F(AvatarBuilderTest, GenericBuildOfALoneObjectGivesOneNodeWithoutHumanOrRootMotion)
{
    Transform* root = Add("Crate", nullptr);
    Avatar* avatar = MakeAvatar();
    // A default description is enough for a generic build: there are no human or skeleton entries,
    // and the empty root-motion name means no root motion rather than a bone that cannot be found.
    HumanDescription description;

    EXPECT_EQ("", std::string(AvatarBuilder::BuildAvatar(*avatar, *root->GetGameObject(), description, AvatarBuilder::Options()).c_str()));

    const kinetra::animation::AvatarConstant* constant = avatar->GetAsset();
    ASSERT_NE(nullptr, constant);
    ASSERT_EQ(1u, constant->m_AvatarSkeleton->m_Count);
    EXPECT_EQ(-1, constant->m_AvatarSkeleton->m_Node[0].m_ParentId);
    EXPECT_EQ(0u, constant->m_AvatarSkeleton->m_ID[0]);
    ASSERT_EQ(1u, constant->m_SkeletonNameIDCount);
    // The name ID of the top is 0 as well, not the hash of "Crate", so renaming the object would
    // not change the result.
    EXPECT_EQ(0u, constant->m_SkeletonNameIDArray[0]);
    EXPECT_FALSE(avatar->IsHuman());
    EXPECT_FALSE(avatar->HasRootMotion());
}

TEST_F(AvatarBuilderTest, GenericBuildWithARootMotionGrandchildChainsItToTheTop)
{
    Transform* root = Add("Crate", nullptr);
    Transform* lid = Add("Lid", root, Vector3f(0.0f, 1.0f, 0.0f));
    Add("Side", root);
    // Given in world space, as for the others. Side is added before Handle but comes after it in
    // the skeleton, because the order follows depth and not creation.
    Add("Handle", lid, Vector3f(0.0f, 1.5f, 2.0f));
    Avatar* avatar = MakeAvatar();
    HumanDescription description;
    // The root-motion bone is given by its bare name; its path would be "Lid/Handle".
    description.m_RootMotionBoneName = "Handle";

    ASSERT_EQ("", std::string(AvatarBuilder::BuildAvatar(*avatar, *root->GetGameObject(), description, AvatarBuilder::Options()).c_str()));

    // Depth first: Crate, Lid, Lid/Handle, Side.
    const kinetra::animation::AvatarConstant* constant = avatar->GetAsset();
    const kinetra::skeleton::Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    ASSERT_EQ(4u, skeleton->m_Count);
    // Parent values index the same depth-first list: Handle at 2 points to Lid at 1, and Side at 3
    // goes back to Crate at 0.
    const int parents[] = { -1, 0, 1, 0 };
    const char* paths[] = { "", "Lid", "Lid/Handle", "Side" };
    const char* names[] = { "", "Lid", "Handle", "Side" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(parents[i], skeleton->m_Node[i].m_ParentId) << i;
        EXPECT_EQ(i == 0 ? 0u : kinetra::processCRC32(paths[i]), skeleton->m_ID[i]) << i;
        EXPECT_EQ(i == 0 ? 0u : kinetra::processCRC32(names[i]), constant->m_SkeletonNameIDArray[i]) << i;
        // The avatar's name table must lead from a node ID back to the full path, not to the bare
        // name; for the top that is the empty text.
        EXPECT_EQ(std::string(paths[i]), FindString(avatar->GetTOS(), skeleton->m_ID[i]).c_str()) << i;
    }
    EXPECT_TRUE(avatar->HasRootMotion());
    EXPECT_EQ(2, constant->m_RootMotionBoneIndex);
    // The chain runs from the top down to the root-motion node and leaves Side out, so the parent
    // of entry k is k - 1.
    const kinetra::skeleton::Skeleton* chain = constant->m_RootMotionSkeleton.Get();
    ASSERT_EQ(3u, chain->m_Count);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(k - 1, chain->m_Node[k].m_ParentId);
        // Comparing at the same index works because Crate, Lid and Handle are also the first three
        // nodes of the full skeleton. If Side came before Lid, the indices would no longer line
        // up.
        EXPECT_EQ(skeleton->m_ID[k], chain->m_ID[k]);
    }
    // Without readTransform the pose starts from identities, so the root-motion node sits at the
    // origin while the default pose keeps the hierarchy's local values.
    EXPECT_EQ(0.0f, constant->m_RootMotionBoneX.t.y);
    // MakeTransform places at world positions: Handle's local is (0, 0.5, 2) under Lid.
    EXPECT_FLOAT_EQ(0.5f, constant->m_DefaultPose->m_X[2].t.y);
    EXPECT_FLOAT_EQ(2.0f, constant->m_DefaultPose->m_X[2].t.z);
}

TEST_F(AvatarBuilderTest, SkeletonDefaultsSetThePoseAndReadTransformStartsFromTheHierarchy)
{
    Transform* root = Add("Crate", nullptr);
    Transform* lid = Add("Lid", root, Vector3f(0.0f, 1.0f, 0.0f));
    // World height 3 under Lid at 1 gives a local height of 2, the value expected for the pose
    // below.
    Add("Handle", lid, Vector3f(0.0f, 3.0f, 0.0f));
    HumanDescription description;
    description.m_RootMotionBoneName = "Handle";
    SkeletonBone top;
    top.m_Name = "Crate";
    top.m_Position = Vector3f(5.0f, 0.0f, 0.0f);
    SkeletonBone lidBone;
    lidBone.m_Name = "Lid";
    lidBone.m_Position = Vector3f(0.0f, 0.0f, 7.0f);
    // Handle has no entry, so its pose must come from its transform. It is still collected,
    // because the build below leaves useSkeletonBoneNames off.
    description.m_Skeleton = { top, lidBone };

    Avatar* avatar = MakeAvatar();
    ASSERT_EQ("", std::string(AvatarBuilder::BuildAvatar(*avatar, *root->GetGameObject(), description, AvatarBuilder::Options { AvatarBuilder::kGeneric, true, false }).c_str()));
    const kinetra::animation::AvatarConstant* constant = avatar->GetAsset();
    // Crate and Lid from the description, Handle from its transform; the root-motion node global.
    EXPECT_FLOAT_EQ(5.0f, constant->m_AvatarSkeletonPose->m_X[0].t.x);
    EXPECT_FLOAT_EQ(7.0f, constant->m_AvatarSkeletonPose->m_X[1].t.z);
    EXPECT_FLOAT_EQ(2.0f, constant->m_AvatarSkeletonPose->m_X[2].t.y);
    // Each of the three nodes contributes on its own axis, so a wrong source shows up separately:
    // x = 5 from Crate, y = 2 from Handle, z = 7 from Lid. Lid's own height of 1 in the hierarchy
    // is replaced by the 0 of its description entry; otherwise y would be 3.
    EXPECT_FLOAT_EQ(5.0f, constant->m_RootMotionBoneX.t.x);
    EXPECT_FLOAT_EQ(2.0f, constant->m_RootMotionBoneX.t.y);
    EXPECT_FLOAT_EQ(7.0f, constant->m_RootMotionBoneX.t.z);
}

TEST_F(AvatarBuilderTest, SkeletonBoneNamesKeepOnlyNamedTransformsAndTheirChildrenCanStay)
{
    Transform* root = Add("Crate", nullptr);
    Transform* lid = Add("Lid", root);
    Add("Handle", lid);
    HumanDescription description;
    SkeletonBone top;
    top.m_Name = "Crate";
    SkeletonBone handleBone;
    handleBone.m_Name = "Handle";
    // Lid is left out, yet the search must go on through it to reach Handle.
    description.m_Skeleton = { top, handleBone };

    Avatar* avatar = MakeAvatar();
    ASSERT_EQ("", std::string(AvatarBuilder::BuildAvatar(*avatar, *root->GetGameObject(), description, AvatarBuilder::Options { AvatarBuilder::kGeneric, false, true }).c_str()));
    const kinetra::skeleton::Skeleton* skeleton = avatar->GetAsset()->m_AvatarSkeleton.Get();
    ASSERT_EQ(2u, skeleton->m_Count);
    // The ID hashes the full path in the hierarchy, so the skipped Lid still appears in it.
    // Filtering removes a node without renaming those below it.
    EXPECT_EQ(kinetra::processCRC32("Lid/Handle"), skeleton->m_ID[1]);
    // Its parent transform was left out.
    EXPECT_EQ(-1, skeleton->m_Node[1].m_ParentId);
}

// Every failure, through BuildAvatar, with the avatar's previous constant and names kept.
TEST_F(AvatarBuilderTest, FailuresReportTheFirstFaultAndLeaveTheAvatarAsItWas)
{
    // The build goes through the same call for each case; what differs is the hierarchy, the
    // description and the options. The text in what is printed with a failed expectation, to tell
    // which entry it came from.
    struct Case
    {
        const char* what;
        // Makes the hierarchy and description; answers the object to build.
        std::function<Transform*(AvatarBuilderTest&, HumanDescription&)> make;
        AvatarBuilder::Options options;
        const char* expected;
    };
    const Case cases[] = {
        { "root motion names nothing",
            [](AvatarBuilderTest& t, HumanDescription& d) {
                Transform* root = t.Add("Crate", nullptr);
                t.Add("Lid", root);
                d.m_RootMotionBoneName = "Wheel";
                return root;
            },
            AvatarBuilder::Options(), "AvatarBuilder 'Crate': Cannot find root motion transform 'Wheel'" },
        { "no Spine",
            [](AvatarBuilderTest& t, HumanDescription& d) {
                Transform* root = t.MakeHumanoidHierarchy(d);
                // The Spine transform stays in the hierarchy. What is missing is its mapping, and
                // that alone must fail the build.
                RemoveHumanBone(d, "Spine");
                return root;
            },
            Humanoid(), "AvatarBuilder 'Hero': Required human bone 'Spine' not found" },
        { "Head twice, A then B",
            [](AvatarBuilderTest& t, HumanDescription& d) {
                Transform* root = t.MakeHumanoidHierarchy(d);
                // The good entry goes first, so that the two new ones are the only Head entries.
                // No transform is called A or B, so the expected message also shows that
                // duplicates are found before transforms are looked up. The later entry, B, is
                // named first.
                RemoveHumanBone(d, "Head");
                HumanBone a("Head"), b("Head");
                a.m_BoneName = "A";
                b.m_BoneName = "B";
                d.m_Human.push_back(a);
                d.m_Human.push_back(b);
                return root;
            },
            Humanoid(), "AvatarBuilder 'Hero': Found duplicate human bone 'Head' with transform 'B' and 'A'" },
        { "one transform for two bones",
            [](AvatarBuilderTest& t, HumanDescription& d) {
                Transform* root = t.MakeHumanoidHierarchy(d);
                // Chest is not required, so it has no entry yet and this one is no duplicate human
                // bone. The clash is in the transform, which Spine already uses; the message names
                // the later bone, Chest, first.
                HumanBone chest("Chest");
                chest.m_BoneName = "Spine";
                d.m_Human.push_back(chest);
                return root;
            },
            Humanoid(), "AvatarBuilder 'Hero': Found duplicate transform 'Spine' for human bone 'Chest' and 'Spine'" },
        { "Hips transform missing",
            [](AvatarBuilderTest& t, HumanDescription& d) {
                Transform* root = t.MakeHumanoidHierarchy(d);
                d.m_Human[0].m_BoneName = "Pelvis";
                return root;
            },
            Humanoid(), "AvatarBuilder 'Hero': Transform 'Pelvis' for human bone 'Hips' not found" },
        { "a required transform missing",
            [](AvatarBuilderTest& t, HumanDescription& d) {
                Transform* root = t.MakeHumanoidHierarchy(d);
                // Found by name because the position of Head in the list is not fixed here, unlike
                // Hips at entry 0.
                for (HumanBone& bone : d.m_Human)
                    if (bone.m_HumanName == "Head")
                        bone.m_BoneName = "Skull";
                return root;
            },
            Humanoid(), "AvatarBuilder 'Hero': Transform 'Skull' for human bone 'Head' not found" },
        { "top-level Hips",
            [](AvatarBuilderTest& t, HumanDescription& d) {
                Transform* root = t.MakeHumanoidHierarchy(d);
                (void)root;
                Transform* hips = t.m_Bones["Hips"];
                // The bones below Hips move along with it, so a build started at Hips still finds
                // the mapped transforms. The missing parent is then the fault that remains.
                hips->SetParent(nullptr, 0);
                return hips;
            },
            Humanoid(), "AvatarBuilder 'Hips': Hips bone 'Hips' must have a parent" },
        { "Hips parent not collected",
            [](AvatarBuilderTest& t, HumanDescription& d) {
                t.MakeHumanoidHierarchy(d);
                // Hips keeps its parent Hero here, but collection starts at the object being built
                // and goes down, so Hero is never in the list. The message differs from that of
                // the previous case, where no parent exists at all.
                return t.m_Bones["Hips"];
            },
            Humanoid(), "AvatarBuilder 'Hips': Hips bone parent 'Hero' must be included in the HumanDescription Skeleton" },
        { "Hips parent left out of the skeleton names",
            [](AvatarBuilderTest& t, HumanDescription& d) {
                Transform* root = t.MakeHumanoidHierarchy(d);
                // The skeleton names cover the mapped bones but not Hero. As this case turns on
                // useSkeletonBoneNames, Hero is dropped although the build starts there, giving
                // the same fault as above by another route.
                for (const HumanBone& bone : d.m_Human)
                {
                    SkeletonBone named;
                    named.m_Name = bone.m_BoneName;
                    d.m_Skeleton.push_back(named);
                }
                return root;
            },
            AvatarBuilder::Options { AvatarBuilder::kHumanoid, false, true },
            "AvatarBuilder 'Hero': Hips bone parent 'Hero' must be included in the HumanDescription Skeleton" },
        { "LeftHand not under LeftLowerArm",
            [](AvatarBuilderTest& t, HumanDescription& d) {
                Transform* root = t.MakeHumanoidHierarchy(d);
                // LeftHand is still in the hierarchy and still mapped, so the lookups succeed and
                // the fault appears in the check of ancestors.
                t.m_Bones["LeftHand"]->SetParent(t.m_Bones["Hips"], 0);
                return root;
            },
            Humanoid(), "AvatarBuilder 'Hero': Transform 'LeftLowerArm' is not an ancestor of 'LeftHand'" },
    };
    for (const Case& c : cases)
    {
        // An avatar that already holds a constant and names is needed: with an empty one, a failed
        // build that cleared it would look the same as one that left it alone.
        Avatar* avatar = MakeGenericAvatar();
        const kinetra::animation::AvatarConstant* before = avatar->GetAsset();
        // The count and a copy of the names are taken before the build, because an equal pointer
        // afterwards would not show that the old contents had been changed in place.
        const uint32_t nodesBefore = before->m_AvatarSkeleton->m_Count;
        const TOSVector namesBefore = avatar->GetTOS();
        HumanDescription description;
        Transform* target = c.make(*this, description);

        EXPECT_EQ(std::string(c.expected), AvatarBuilder::BuildAvatar(*avatar, *target->GetGameObject(), description, c.options).c_str()) << c.what;
        EXPECT_EQ(before, avatar->GetAsset()) << c.what;
        EXPECT_EQ(nodesBefore, avatar->GetAsset()->m_AvatarSkeleton->m_Count) << c.what;
        EXPECT_TRUE(namesBefore == avatar->GetTOS()) << c.what;
    }
}

TEST_F(AvatarBuilderTest, AHumanoidWithoutAChestEntryPassesValidation)
{
    HumanDescription description;
    Transform* root = MakeHumanoidHierarchy(description);
    RemoveHumanBone(description, "Chest");
    AvatarBuilder::NamedTransformList list;
    // Called directly, so validation and collection run without building a human.
    EXPECT_EQ("", std::string(AvatarBuilder::GenerateAvatarMap(*root->GetGameObject(), list, description, AvatarBuilder::kHumanoid, false).c_str()));
    // One transform per mapped bone, plus Hero, which is collected but stands for no human bone.
    EXPECT_EQ(list.size(), description.m_Human.size() + 1);
}
}

namespace avatarbuilding
{
// Transforms are collected by the names in m_Skeleton, so a test can hide one by dropping its
// entry. MakeTPose lists the whole hierarchy there, Hero included, which gives Hips its collected
// parent.
const AvatarBuilder::Options kScriptHumanoid { AvatarBuilder::kHumanoid, false, true };

TEST_F(AvatarBuilderTest, TheTPoseHumanoidBuildsAFullHuman)
{
    const humantest::Humanoid reference;
    HumanDescription description;
    Transform* root = MakeTPose(reference, description);
    // A modified limit on the left upper arm; the right one's is left unmodified.
    for (HumanBone& bone : description.m_Human)
        if (bone.m_HumanName == "LeftUpperArm")
        {
            // This flag decides whether the limit is used. The right arm below gets a minimum but
            // no flag, so its values must be ignored.
            bone.m_Limit.m_Modified = true;
            bone.m_Limit.m_Min = Vector3f(-10.0f, -20.0f, -30.0f);
            bone.m_Limit.m_Max = Vector3f(40.0f, 50.0f, 60.0f);
        }
        else if (bone.m_HumanName == "RightUpperArm")
            bone.m_Limit.m_Min = Vector3f(-1.0f, -1.0f, -1.0f);

    Avatar* avatar = MakeAvatar();
    ASSERT_EQ("", std::string(AvatarBuilder::BuildAvatar(*avatar, *root->GetGameObject(), description, kScriptHumanoid).c_str()));
    ASSERT_TRUE(avatar->IsHuman());
    const kinetra::animation::AvatarConstant* constant = avatar->GetAsset();
    EXPECT_TRUE(kinetra::animation::ValidateAvatarConstant(*constant, "Hero"));
    EXPECT_TRUE(avatar->IsValid());
    const kinetra::human::Human* human = constant->m_Human.Get();
    const kinetra::skeleton::Skeleton* skeleton = human->m_Skeleton.Get();

    // Every bone on the node of its transform's path.
    for (int32_t bone = 0; bone < HumanTrait::Body::GetBoneCount(); ++bone)
    {
        // The node index is looked up in the built avatar and may differ from the reference's, so
        // the two are compared by path hash and not by index. A result of -1 means that the bone
        // has no node.
        const int node = HumanTrait::GetBoneId(*avatar, bone);
        ASSERT_NE(-1, node) << bone;
        EXPECT_EQ(kinetra::processCRC32(reference.m_Paths[(size_t)reference.Node(bone)].c_str()), skeleton->m_ID[node]) << bone;
    }
    // Asserted, not just expected, because the hand pointers are dereferenced next and are null
    // for a human without that hand.
    ASSERT_TRUE(human->m_HasLeftHand && human->m_HasRightHand);
    for (int32_t finger = 0; finger < HumanTrait::LeftFinger::GetBoneCount(); ++finger)
        EXPECT_EQ(kinetra::processCRC32(reference.m_Paths[(size_t)reference.FingerNode(true, finger)].c_str()),
            skeleton->m_ID[human->m_LeftHand->m_HandBoneIndex[finger]]) << finger;

    // The same rest pose as the reference's, so the same centre of mass and scale.
    EXPECT_NEAR(reference.m_Human->m_Scale, human->m_Scale, 1e-5f);

    const math::Limit& modified = skeleton->m_AxesArray[skeleton->m_Node[HumanTrait::GetBoneId(*avatar, kinetra::human::kLeftUpperArm)].m_AxesId].m_Limit;
    // The description holds limits in degrees and the skeleton in radians: -10 becomes about
    // -0.1745, and 60 about 1.0472.
    EXPECT_NEAR(-10.0f * 0.017453292f, modified.m_Min.x, 1e-6f);
    EXPECT_NEAR(-30.0f * 0.017453292f, modified.m_Min.z, 1e-6f);
    EXPECT_NEAR(60.0f * 0.017453292f, modified.m_Max.z, 1e-6f);
    EXPECT_EQ(0.0f, modified.m_Min.w);
    const kinetra::skeleton::Skeleton* referenceSkeleton = reference.m_Human->m_Skeleton.Get();
    // The limit is reached from bone to node to axes entry, separately in the two skeletons, since
    // neither index has to agree between them.
    const math::Limit& kept = skeleton->m_AxesArray[skeleton->m_Node[HumanTrait::GetBoneId(*avatar, kinetra::human::kRightUpperArm)].m_AxesId].m_Limit;
    const math::Limit& defaults = referenceSkeleton->m_AxesArray[referenceSkeleton->m_Node[reference.Node(kinetra::human::kRightUpperArm)].m_AxesId].m_Limit;
    EXPECT_NEAR(defaults.m_Min.x, kept.m_Min.x, 1e-6f);
    EXPECT_NEAR(defaults.m_Max.y, kept.m_Max.y, 1e-6f);

    // Written and read back, the built avatar keeps its human and names.
    const std::vector<uint8_t> bytes = ObjectTransferTest::WriteWith<false>([avatar](auto& write) { avatar->VirtualRedirectTransfer(write); });
    Avatar* copy = MakeAvatar("copy");
    ASSERT_TRUE(ObjectTransferTest::ReadWith<false>([copy](auto& read) { copy->VirtualRedirectTransfer(read); }, bytes));
    ASSERT_TRUE(copy->IsValid());
    ASSERT_TRUE(copy->IsHuman());
    EXPECT_EQ(avatar->GetTOS(), copy->GetTOS());
    // Compared exactly, unlike the scale against the reference above, because this value is read
    // back and not worked out again from a pose.
    EXPECT_EQ(human->m_Scale, copy->GetAsset()->m_Human->m_Scale);
    for (int32_t bone = 0; bone < HumanTrait::kBoneCount; ++bone)
        EXPECT_EQ(HumanTrait::GetBoneId(*avatar, bone), HumanTrait::GetBoneId(*copy, bone)) << bone;
}

TEST_F(AvatarBuilderTest, AHumanoidWithoutLeftFingersHasNoLeftHand)
{
    const humantest::Humanoid reference;
    HumanDescription description;
    Transform* root = MakeTPose(reference, description);
    // This removes the mappings; the finger transforms stay in the hierarchy and in the skeleton
    // names. Whether a hand exists thus depends on mapped fingers, not on the transforms present.
    for (int32_t finger = 0; finger < HumanTrait::LeftFinger::GetBoneCount(); ++finger)
        RemoveHumanBone(description, HumanTrait::GetFingerName(finger, true).c_str());

    Avatar* avatar = MakeAvatar();
    ASSERT_EQ("", std::string(AvatarBuilder::BuildAvatar(*avatar, *root->GetGameObject(), description, kScriptHumanoid).c_str()));
    const kinetra::human::Human* human = avatar->GetAsset()->m_Human.Get();
    EXPECT_FALSE(human->m_HasLeftHand);
    EXPECT_EQ(nullptr, human->m_LeftHand.Get());
    EXPECT_TRUE(human->m_HasRightHand);
}

// Faults of the human build itself, past validation.
TEST_F(AvatarBuilderTest, HumansThatCannotBeBuiltFailWithTheirCause)
{
    struct Case
    {
        const char* what;
        humantest::HumanoidOptions options;
        // Unmapped and left out of the skeleton names.
        const char* filteredOut;
        const char* expected;
    };
    const Case cases[] = {
        // Chest is optional: unmapped and filtered, Neck and the shoulders lose their parent.
        { "a filtered-out transform between the hips and a mapped bone", humantest::HumanoidOptions(), "Chest",
            "AvatarBuilder 'Hero': Transform 'Neck' has a parent that is not included in the HumanDescription Skeleton" },
        { "a rest pose below the ground", humantest::HumanoidOptions().Lifted(-2.0f), nullptr,
            "AvatarBuilder 'Hero': The centre of mass of the rest pose must lie above the ground (y > 0)" },
    };
    for (const Case& c : cases)
    {
        const humantest::Humanoid reference(c.options);
        HumanDescription description;
        Transform* root = MakeTPose(reference, description);
        if (c.filteredOut != nullptr)
        {
            // Both removals are needed. If Chest kept its skeleton name, Neck would still have a
            // collected parent; if it kept its mapping, validation would stop earlier at a mapped
            // transform that cannot be found.
            RemoveHumanBone(description, c.filteredOut);
            for (size_t i = 0; i < description.m_Skeleton.size(); ++i)
                if (description.m_Skeleton[i].m_Name == c.filteredOut)
                    description.m_Skeleton.erase(description.m_Skeleton.begin() + (long)i);
        }
        Avatar* avatar = MakeGenericAvatar();
        const kinetra::animation::AvatarConstant* before = avatar->GetAsset();
        EXPECT_EQ(std::string(c.expected), AvatarBuilder::BuildAvatar(*avatar, *root->GetGameObject(), description, kScriptHumanoid).c_str()) << c.what;
        EXPECT_EQ(before, avatar->GetAsset()) << c.what;
        // The avatar was generic before, so a failed humanoid build must not leave it marked as
        // human.
        EXPECT_FALSE(avatar->IsHuman()) << c.what;
    }
}
}
