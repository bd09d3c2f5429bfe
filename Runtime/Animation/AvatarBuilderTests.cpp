// The avatar builder: generic builds over small hierarchies (nodes, parents, path and name IDs,
// the root-motion chain) and the table of description and hierarchy faults, after each of which
// the target avatar still holds what it had.
#include "Runtime/Animation/AvatarBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "Runtime/Animation/AvatarTestFixture.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Runtime/kinetra/skeleton/skeleton.h"

using namespace avatarasset;

namespace avatarbuilding
{
class AvatarBuilderTest : public AvatarFixture
{
public:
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
            int parent = HumanTrait::GetParent(bone);
            while (parent != -1 && placed.count(parent) == 0)
                parent = HumanTrait::GetParent(parent);
            const KorvaStr name = HumanTrait::Body::GetBoneName(bone);
            placed[bone] = m_Bones[name.c_str()] = Add(name.c_str(), parent == -1 ? root : placed[parent], Vector3f(0.0f, 1.0f, 0.0f));
            HumanBone humanBone(name);
            humanBone.m_BoneName = name;
            description.m_Human.push_back(humanBone);
        }
        return root;
    }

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

    static AvatarBuilder::Options Humanoid() { return AvatarBuilder::Options { AvatarBuilder::kHumanoid, false, false }; }
};

TEST_F(AvatarBuilderTest, GenericBuildOfALoneObjectGivesOneNodeWithoutHumanOrRootMotion)
{
    Transform* root = Add("Crate", nullptr);
    Avatar* avatar = MakeAvatar();
    HumanDescription description;

    EXPECT_EQ("", std::string(AvatarBuilder::BuildAvatar(*avatar, *root->GetGameObject(), description, AvatarBuilder::Options()).c_str()));

    const kinetra::animation::AvatarConstant* constant = avatar->GetAsset();
    ASSERT_NE(nullptr, constant);
    ASSERT_EQ(1u, constant->m_AvatarSkeleton->m_Count);
    EXPECT_EQ(-1, constant->m_AvatarSkeleton->m_Node[0].m_ParentId);
    EXPECT_EQ(0u, constant->m_AvatarSkeleton->m_ID[0]);
    ASSERT_EQ(1u, constant->m_SkeletonNameIDCount);
    EXPECT_EQ(0u, constant->m_SkeletonNameIDArray[0]);
    EXPECT_FALSE(avatar->IsHuman());
    EXPECT_FALSE(avatar->HasRootMotion());
}

TEST_F(AvatarBuilderTest, GenericBuildWithARootMotionGrandchildChainsItToTheTop)
{
    Transform* root = Add("Crate", nullptr);
    Transform* lid = Add("Lid", root, Vector3f(0.0f, 1.0f, 0.0f));
    Add("Side", root);
    Add("Handle", lid, Vector3f(0.0f, 1.5f, 2.0f));
    Avatar* avatar = MakeAvatar();
    HumanDescription description;
    description.m_RootMotionBoneName = "Handle";

    ASSERT_EQ("", std::string(AvatarBuilder::BuildAvatar(*avatar, *root->GetGameObject(), description, AvatarBuilder::Options()).c_str()));

    // Depth first: Crate, Lid, Lid/Handle, Side.
    const kinetra::animation::AvatarConstant* constant = avatar->GetAsset();
    const kinetra::skeleton::Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    ASSERT_EQ(4u, skeleton->m_Count);
    const int parents[] = { -1, 0, 1, 0 };
    const char* paths[] = { "", "Lid", "Lid/Handle", "Side" };
    const char* names[] = { "", "Lid", "Handle", "Side" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(parents[i], skeleton->m_Node[i].m_ParentId) << i;
        EXPECT_EQ(i == 0 ? 0u : kinetra::processCRC32(paths[i]), skeleton->m_ID[i]) << i;
        EXPECT_EQ(i == 0 ? 0u : kinetra::processCRC32(names[i]), constant->m_SkeletonNameIDArray[i]) << i;
        EXPECT_EQ(std::string(paths[i]), FindString(avatar->GetTOS(), skeleton->m_ID[i]).c_str()) << i;
    }
    EXPECT_TRUE(avatar->HasRootMotion());
    EXPECT_EQ(2, constant->m_RootMotionBoneIndex);
    const kinetra::skeleton::Skeleton* chain = constant->m_RootMotionSkeleton.Get();
    ASSERT_EQ(3u, chain->m_Count);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(k - 1, chain->m_Node[k].m_ParentId);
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
    Add("Handle", lid, Vector3f(0.0f, 3.0f, 0.0f));
    HumanDescription description;
    description.m_RootMotionBoneName = "Handle";
    SkeletonBone top;
    top.m_Name = "Crate";
    top.m_Position = Vector3f(5.0f, 0.0f, 0.0f);
    SkeletonBone lidBone;
    lidBone.m_Name = "Lid";
    lidBone.m_Position = Vector3f(0.0f, 0.0f, 7.0f);
    description.m_Skeleton = { top, lidBone };

    Avatar* avatar = MakeAvatar();
    ASSERT_EQ("", std::string(AvatarBuilder::BuildAvatar(*avatar, *root->GetGameObject(), description, AvatarBuilder::Options { AvatarBuilder::kGeneric, true, false }).c_str()));
    const kinetra::animation::AvatarConstant* constant = avatar->GetAsset();
    // Crate and Lid from the description, Handle from its transform; the root-motion node global.
    EXPECT_FLOAT_EQ(5.0f, constant->m_AvatarSkeletonPose->m_X[0].t.x);
    EXPECT_FLOAT_EQ(7.0f, constant->m_AvatarSkeletonPose->m_X[1].t.z);
    EXPECT_FLOAT_EQ(2.0f, constant->m_AvatarSkeletonPose->m_X[2].t.y);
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
    description.m_Skeleton = { top, handleBone };

    Avatar* avatar = MakeAvatar();
    ASSERT_EQ("", std::string(AvatarBuilder::BuildAvatar(*avatar, *root->GetGameObject(), description, AvatarBuilder::Options { AvatarBuilder::kGeneric, false, true }).c_str()));
    const kinetra::skeleton::Skeleton* skeleton = avatar->GetAsset()->m_AvatarSkeleton.Get();
    ASSERT_EQ(2u, skeleton->m_Count);
    EXPECT_EQ(kinetra::processCRC32("Lid/Handle"), skeleton->m_ID[1]);
    // Its parent transform was left out.
    EXPECT_EQ(-1, skeleton->m_Node[1].m_ParentId);
}

// Every failure, through BuildAvatar, with the avatar's previous constant and names kept.
TEST_F(AvatarBuilderTest, FailuresReportTheFirstFaultAndLeaveTheAvatarAsItWas)
{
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
                RemoveHumanBone(d, "Spine");
                return root;
            },
            Humanoid(), "AvatarBuilder 'Hero': Required human bone 'Spine' not found" },
        { "Head twice, A then B",
            [](AvatarBuilderTest& t, HumanDescription& d) {
                Transform* root = t.MakeHumanoidHierarchy(d);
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
                hips->SetParent(nullptr, 0);
                return hips;
            },
            Humanoid(), "AvatarBuilder 'Hips': Hips bone 'Hips' must have a parent" },
        { "Hips parent not collected",
            [](AvatarBuilderTest& t, HumanDescription& d) {
                t.MakeHumanoidHierarchy(d);
                return t.m_Bones["Hips"];
            },
            Humanoid(), "AvatarBuilder 'Hips': Hips bone parent 'Hero' must be included in the HumanDescription Skeleton" },
        { "Hips parent left out of the skeleton names",
            [](AvatarBuilderTest& t, HumanDescription& d) {
                Transform* root = t.MakeHumanoidHierarchy(d);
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
                t.m_Bones["LeftHand"]->SetParent(t.m_Bones["Hips"], 0);
                return root;
            },
            Humanoid(), "AvatarBuilder 'Hero': Transform 'LeftLowerArm' is not an ancestor of 'LeftHand'" },
    };
    for (const Case& c : cases)
    {
        Avatar* avatar = MakeGenericAvatar();
        const kinetra::animation::AvatarConstant* before = avatar->GetAsset();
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
    EXPECT_EQ("", std::string(AvatarBuilder::GenerateAvatarMap(*root->GetGameObject(), list, description, AvatarBuilder::kHumanoid, false).c_str()));
    EXPECT_EQ(list.size(), description.m_Human.size() + 1);
}
}
