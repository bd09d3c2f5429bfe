// Test support for everything humanoid: a synthetic character in a T-pose (the 24 body bones,
// 15 phalanges per hand and a few nodes no bone maps to), its node names hashed to path IDs,
// built into a skeleton, rest pose and human in the order an avatar builder uses: CreateHuman,
// the bone indices and hands, HumanAdjustMass, HumanSetupAxes, HumanSetupCollider and the hands'
// axes. Options leave out optional bones or a hand, turn the nodes' rest rotations (as imported
// skeletons have them) or move the whole character up and down.
//
// The character stands on y = 0 facing +z with its left side towards −x; its ankles are 0.1
// above the ground. Node 0 is the root at identity and Hips hangs directly from it.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Utilities/CRC32.h"
#include "Runtime/kinetra/human/hand.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/human/humanpose.h"
#include "Runtime/kinetra/human/humansetup.h"
#include "Runtime/kinetra/math/quaternion.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/skeleton/skeletonpose.h"

namespace humantest
{
using kinetra::human::Human;
using kinetra::skeleton::Skeleton;
using kinetra::skeleton::SkeletonPose;
using math::float4;

struct HumanoidOptions
{
    bool bones[kinetra::human::kLastBone];
    bool hands[2] = { true, true };
    // Each node's rest rotation turned by its own fixed rotation; positions stay.
    bool turnedNodes = false;
    // Added to the height of every node but the root.
    float lift = 0.0f;

    HumanoidOptions()
    {
        for (bool& present : bones)
            present = true;
    }
    // Only optional bones can be left out; a required one stays.
    HumanoidOptions& Without(int32_t bone)
    {
        if (!kinetra::human::RequiredBone((uint32_t)bone))
            bones[bone] = false;
        return *this;
    }
    HumanoidOptions& WithoutHand(bool left)
    {
        hands[left ? 0 : 1] = false;
        return *this;
    }
    HumanoidOptions& Turned()
    {
        turnedNodes = true;
        return *this;
    }
    HumanoidOptions& Lifted(float height)
    {
        lift = height;
        return *this;
    }
};

// Whether two axes records hold the same bits in every field (padding aside).
inline bool SameAxes(const math::Axes& a, const math::Axes& b) { return memcmp(&a, &b, offsetof(math::Axes, m_Type) + sizeof(uint32_t)) == 0; }

// Whether two human poses hold the same bits in every field (padding aside).
inline bool SameHumanPose(const kinetra::human::HumanPose& a, const kinetra::human::HumanPose& b)
{
    const auto same = [](const void* x, const void* y, size_t size) { return memcmp(x, y, size) == 0; };
    bool equal = same(&a.m_RootX, &b.m_RootX, sizeof(math::xform)) && same(&a.m_LookAtPosition, &b.m_LookAtPosition, 2 * sizeof(float4)) &&
        same(a.m_DoFArray, b.m_DoFArray, sizeof(a.m_DoFArray)) && same(&a.m_LeftHandPose, &b.m_LeftHandPose, sizeof(kinetra::hand::HandPose)) &&
        same(&a.m_RightHandPose, &b.m_RightHandPose, sizeof(kinetra::hand::HandPose));
    for (int32_t g = 0; g < kinetra::human::kLastGoal; ++g)
        equal = equal && same(&a.m_GoalArray[g], &b.m_GoalArray[g], offsetof(kinetra::human::HumanGoal, m_WeightR) + sizeof(float));
    return equal;
}

// The CRC-32 of a node's path, its name ID.
inline uint32_t PathID(const std::string& path) { return CRCDone(CRCFeed(CRCBegin(), path.data(), path.size())); }

class Humanoid
{
public:
    kinetra::memory::ChainedAllocator m_Allocator { 1 << 16 };
    Skeleton* m_Skeleton = nullptr;
    // The rest pose in global space, as the builder is given it.
    SkeletonPose* m_GlobalRest = nullptr;
    // The human's rest pose, local, written by HumanSetupAxes.
    SkeletonPose* m_LocalRest = nullptr;
    Human* m_Human = nullptr;
    kinetra::hand::Hand* m_Hands[2] = { nullptr, nullptr };
    bool m_SetupAxesSucceeded = false;
    // Per node: its path ("" for the root) and its name.
    std::vector<std::string> m_Paths;
    std::vector<std::string> m_Names;

    explicit Humanoid(const HumanoidOptions& options = HumanoidOptions()) : m_Options(options)
    {
        AddNode(-1, "", float4(0, 0, 0, 0));
        AddBody();
        Build();
    }
    Humanoid(const Humanoid&) = delete;
    Humanoid& operator=(const Humanoid&) = delete;

    int32_t Node(int32_t bone) const { return m_Human->m_HumanBoneIndex[bone]; }
    int32_t FingerNode(bool left, int32_t handBone) const { return m_HandNodes[left ? 0 : 1][handBone]; }
    int32_t NodeNamed(const std::string& name) const
    {
        for (size_t i = 0; i < m_Names.size(); ++i)
            if (m_Names[i] == name)
                return (int32_t)i;
        return -1;
    }
    int32_t NodeCount() const { return (int32_t)m_Paths.size(); }
    float4 RestPosition(int32_t bone) const { return m_GlobalRest->m_X[Node(bone)].t; }

    // A new pose of the skeleton holding the global rest pose.
    SkeletonPose* CreateGlobalRestCopy()
    {
        SkeletonPose* pose = kinetra::skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
        kinetra::skeleton::SkeletonPoseCopy(m_GlobalRest, pose);
        return pose;
    }

private:
    struct PlannedNode
    {
        int32_t parent;
        float4 position;
        bool hasAxes;
    };

    HumanoidOptions m_Options;
    std::vector<PlannedNode> m_Planned;
    int32_t m_BoneNodes[kinetra::human::kLastBone];
    int32_t m_HandNodes[2][kinetra::hand::kHandBoneCount];

    int32_t AddNode(int32_t parent, const std::string& name, const float4& position, bool hasAxes = false)
    {
        m_Paths.push_back(parent < 0 ? name : (m_Paths[parent].empty() ? name : m_Paths[parent] + "/" + name));
        m_Names.push_back(name);
        float4 lifted = position;
        if (parent >= 0)
            lifted.y += m_Options.lift;
        m_Planned.push_back({ parent, lifted, hasAxes });
        return (int32_t)m_Planned.size() - 1;
    }

    // A body bone's node, or −1 (its children then hang from the parent) when left out.
    int32_t AddBone(int32_t parent, int32_t bone, float x, float y, float z)
    {
        m_BoneNodes[bone] = -1;
        if (!m_Options.bones[bone])
            return parent;
        m_BoneNodes[bone] = AddNode(parent, kinetra::human::BoneName((uint32_t)bone), float4(x, y, z, 0), true);
        return m_BoneNodes[bone];
    }

    void AddLeg(int32_t hips, bool left)
    {
        using namespace kinetra::human;
        const float side = left ? -1.0f : 1.0f;
        int32_t node = AddBone(hips, left ? kLeftUpperLeg : kRightUpperLeg, side * 0.09f, 0.93f, 0.0f);
        node = AddBone(node, left ? kLeftLowerLeg : kRightLowerLeg, side * 0.09f, 0.52f, 0.01f);
        node = AddBone(node, left ? kLeftFoot : kRightFoot, side * 0.09f, 0.1f, 0.0f);
        node = AddBone(node, left ? kLeftToes : kRightToes, side * 0.09f, 0.02f, 0.13f);
        AddNode(node, left ? "LeftToesEnd" : "RightToesEnd", float4(side * 0.09f, 0.02f, 0.19f, 0));
    }

    void AddArm(int32_t chest, bool left)
    {
        using namespace kinetra::human;
        const float side = left ? -1.0f : 1.0f;
        int32_t node = AddBone(chest, left ? kLeftShoulder : kRightShoulder, side * 0.04f, 1.45f, 0.0f);
        node = AddBone(node, left ? kLeftUpperArm : kRightUpperArm, side * 0.17f, 1.45f, 0.0f);
        node = AddBone(node, left ? kLeftLowerArm : kRightLowerArm, side * 0.45f, 1.45f, 0.0f);
        const int32_t hand = AddBone(node, left ? kLeftHand : kRightHand, side * 0.71f, 1.45f, 0.0f);
        int32_t* fingerNodes = m_HandNodes[left ? 0 : 1];
        for (int32_t bone = 0; bone < kinetra::hand::kHandBoneCount; ++bone)
            fingerNodes[bone] = -1;
        if (m_Options.hands[left ? 0 : 1])
        {
            for (int32_t finger = 0; finger < kinetra::hand::kLastFinger; ++finger)
            {
                int32_t parent = hand;
                for (int32_t phalange = 0; phalange < kinetra::hand::kLastPhalange; ++phalange)
                {
                    // The thumb reaches forward and down, the fingers straight out side by side.
                    float4 at;
                    if (finger == kinetra::hand::kThumb)
                        at = float4(side * (0.74f + 0.028f * (float)phalange), 1.43f - 0.01f * (float)phalange, 0.04f + 0.015f * (float)phalange, 0);
                    else
                        at = float4(side * (0.80f + 0.035f * (float)phalange), 1.45f, 0.05f - 0.02f * (float)finger, 0);
                    const std::string name = std::string(left ? "Left" : "Right") + kinetra::hand::FingerName((uint32_t)finger) +
                        kinetra::hand::PhalangeName((uint32_t)phalange);
                    parent = AddNode(parent, name, at, true);
                    fingerNodes[finger * kinetra::hand::kLastPhalange + phalange] = parent;
                }
            }
        }
        if (!left)
            AddNode(hand, "RightHandProp", float4(0.78f, 1.40f, 0.0f, 0));
    }

    void AddBody()
    {
        using namespace kinetra::human;
        const int32_t hips = AddBone(0, kHips, 0.0f, 1.0f, 0.0f);
        AddLeg(hips, true);
        AddLeg(hips, false);
        const int32_t spine = AddBone(hips, kSpine, 0.0f, 1.1f, 0.0f);
        const int32_t chest = AddBone(spine, kChest, 0.0f, 1.28f, 0.01f);
        const int32_t neck = AddBone(chest, kNeck, 0.0f, 1.52f, 0.0f);
        const int32_t head = AddBone(neck, kHead, 0.0f, 1.62f, 0.01f);
        AddBone(head, kLeftEye, -0.032f, 1.7f, 0.08f);
        AddBone(head, kRightEye, 0.032f, 1.7f, 0.08f);
        AddBone(head, kJaw, 0.0f, 1.6f, 0.04f);
        AddNode(head, "HeadTop", float4(0.0f, 1.8f, 0.0f, 0));
        AddArm(chest, true);
        AddArm(chest, false);
    }

    // A fixed rotation of node i, different for every node.
    static float4 TurnOf(int32_t i)
    {
        const float a = 0.7f * (float)i;
        return math::quatNormalize(float4(std::sin(a), std::cos(1.3f * a), std::sin(0.4f * a + 1.0f), 1.5f + std::cos(a)));
    }

    void Build()
    {
        int32_t axesCount = 0;
        for (const PlannedNode& planned : m_Planned)
            axesCount += planned.hasAxes ? 1 : 0;
        const int32_t nodeCount = (int32_t)m_Planned.size();
        m_Skeleton = kinetra::skeleton::CreateSkeleton(nodeCount, axesCount, m_Allocator);
        m_GlobalRest = kinetra::skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
        m_LocalRest = kinetra::skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
        int32_t nextAxes = 0;
        for (int32_t i = 0; i < nodeCount; ++i)
        {
            const PlannedNode& planned = m_Planned[(size_t)i];
            m_Skeleton->m_Node[i].m_ParentId = planned.parent;
            m_Skeleton->m_Node[i].m_AxesId = planned.hasAxes ? nextAxes++ : -1;
            m_Skeleton->m_ID[i] = PathID(m_Paths[(size_t)i]);
            m_GlobalRest->m_X[i].t = planned.position;
            if (m_Options.turnedNodes && i > 0)
                m_GlobalRest->m_X[i].q = TurnOf(i);
        }

        // As an avatar builder does it: as many colliders as axes records.
        m_Human = kinetra::human::CreateHuman(m_Skeleton, m_LocalRest, 0, (uint32_t)axesCount, m_Allocator);
        for (int32_t bone = 0; bone < kinetra::human::kLastBone; ++bone)
            m_Human->m_HumanBoneIndex[bone] = m_BoneNodes[bone];
        for (int32_t side = 0; side < 2; ++side)
        {
            if (!m_Options.hands[side])
                continue;
            m_Hands[side] = kinetra::hand::CreateHand(m_Allocator);
            for (int32_t bone = 0; bone < kinetra::hand::kHandBoneCount; ++bone)
                m_Hands[side]->m_HandBoneIndex[bone] = m_HandNodes[side][bone];
        }
        m_Human->m_LeftHand = m_Hands[0];
        m_Human->m_RightHand = m_Hands[1];
        m_Human->m_HasLeftHand = m_Hands[0] != nullptr;
        m_Human->m_HasRightHand = m_Hands[1] != nullptr;

        kinetra::human::HumanAdjustMass(m_Human);
        m_SetupAxesSucceeded = kinetra::human::HumanSetupAxes(m_Human, m_GlobalRest);
        if (!m_SetupAxesSucceeded)
            return;
        kinetra::human::HumanSetupCollider(m_Human, m_GlobalRest);
        for (int32_t side = 0; side < 2; ++side)
            if (m_Hands[side] != nullptr)
                kinetra::hand::HandSetupAxes(m_Hands[side], m_GlobalRest, m_Skeleton, side == 0);
    }
};
}
