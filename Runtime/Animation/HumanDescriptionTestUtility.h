// Fills the description the avatar builder takes from a reference humanoid whose nodes a test has
// made as transforms: a skeleton entry per transform at its local pose, and the human bones (and
// fingers, when asked) mapped to the reference's node names.
#pragma once

#include <vector>

#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/kinetra/human/humanoidTestFixture.h"

namespace humandescriptiontest
{
inline void AppendSkeletonBone(HumanDescription& description, const Transform& node)
{
    SkeletonBone bone;
    bone.m_Name = node.GetName();
    bone.m_Position = node.GetLocalPosition();
    bone.m_Rotation = node.GetLocalRotation();
    bone.m_Scale = node.GetLocalScale();
    description.m_Skeleton.push_back(bone);
}

// A transform for each of the humanoid's nodes, made by makeNode(name) (the top one named
// topName), put under its parent at its rest position, with its skeleton entry.
template<class MakeNode>
std::vector<Transform*> MakeRestPoseNodes(const humantest::Humanoid& humanoid, const char* topName, HumanDescription& description, MakeNode makeNode)
{
    std::vector<Transform*> nodes;
    for (int32_t n = 0; n < humanoid.NodeCount(); ++n)
    {
        Transform* transform = makeNode(n == 0 ? topName : humanoid.m_Names[(size_t)n].c_str());
        const int32_t parent = humanoid.m_Skeleton->m_Node[n].m_ParentId;
        if (parent != -1)
            transform->SetParent(nodes[(size_t)parent], 0);
        const math::float4 p = humanoid.m_GlobalRest->m_X[n].t;
        transform->SetPosition(Vector3f(p.x, p.y, p.z));
        nodes.push_back(transform);
        AppendSkeletonBone(description, *transform);
    }
    return nodes;
}

inline void AppendHumanBones(HumanDescription& description, const humantest::Humanoid& humanoid, bool withFingers)
{
    for (int32_t bone = 0; bone < HumanTrait::Body::GetBoneCount(); ++bone)
        if (humanoid.Node(bone) != -1)
        {
            HumanBone mapped(HumanTrait::Body::GetBoneName(bone));
            mapped.m_BoneName = humanoid.m_Names[(size_t)humanoid.Node(bone)].c_str();
            description.m_Human.push_back(mapped);
        }
    if (!withFingers)
        return;
    for (bool left : { true, false })
        for (int32_t finger = 0; finger < HumanTrait::LeftFinger::GetBoneCount(); ++finger)
            if (humanoid.FingerNode(left, finger) != -1)
            {
                HumanBone mapped(HumanTrait::GetFingerName(finger, left));
                mapped.m_BoneName = humanoid.m_Names[(size_t)humanoid.FingerNode(left, finger)].c_str();
                description.m_Human.push_back(mapped);
            }
}
}
