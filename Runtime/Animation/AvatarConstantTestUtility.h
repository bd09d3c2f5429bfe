// Avatar constants made in code for tests and data files: the synthetic humanoid (avatar and
// human skeleton are one) and a small generic chain with a root-motion node, each with the name
// table of its node paths.
#pragma once

#include <string>

#include "Runtime/Animation/KinetraUtility.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/human/humanoidTestFixture.h"
#include "Runtime/kinetra/skeleton/skeleton.h"

namespace avatarasset
{
// A constant over the humanoid's skeleton (avatar and human skeleton are one), its name table
// from the node paths.
struct HumanoidConstant
{
    explicit HumanoidConstant(const humantest::HumanoidOptions& options = humantest::HumanoidOptions()) : humanoid(options)
    {
        constant = kinetra::animation::CreateAvatarConstant(humanoid.m_Skeleton, humanoid.m_LocalRest, humanoid.m_LocalRest, humanoid.m_Human, nullptr, -1,
            math::xform(), humanoid.m_Allocator);
        constant->m_SkeletonNameIDCount = humanoid.m_Skeleton->m_Count;
        constant->m_SkeletonNameIDArray = humanoid.m_Skeleton->m_ID.Get();
        for (const std::string& path : humanoid.m_Paths)
            ProccessString(names, KorvaStr(path.c_str()));
    }

    humantest::Humanoid humanoid;
    kinetra::animation::AvatarConstant* constant = nullptr;
    TOSVector names;
};

// root, "Hips", "Hips/Spine", "Hips/Spine/Chest": a chain whose node 1 carries the root motion.
struct GenericConstant
{
    explicit GenericConstant(bool rootMotion = true)
    {
        const char* const paths[] = { "", "Hips", "Hips/Spine", "Hips/Spine/Chest" };
        const int32_t count = 4;
        skeleton = kinetra::skeleton::CreateSkeleton(count, 0, allocator);
        for (int32_t i = 0; i < count; ++i)
        {
            skeleton->m_Node[i].m_ParentId = i - 1;
            skeleton->m_ID[i] = ProccessString(names, KorvaStr(paths[i]));
        }
        pose = kinetra::skeleton::CreateSkeletonPose(skeleton, allocator);
        for (int32_t i = 1; i < count; ++i)
            pose->m_X[i].t = math::float4(0.0f, 0.5f * (float)i, 0.1f * (float)i, 0.0f);
        kinetra::skeleton::Skeleton* chain = nullptr;
        if (rootMotion)
        {
            chain = kinetra::skeleton::CreateSkeleton(2, 0, allocator);
            chain->m_Node[1].m_ParentId = 0;
            chain->m_ID[0] = skeleton->m_ID[0];
            chain->m_ID[1] = skeleton->m_ID[1];
        }
        constant = kinetra::animation::CreateAvatarConstant(skeleton, pose, pose, nullptr, chain, rootMotion ? 1 : -1, math::xform(), allocator);
    }

    kinetra::memory::ChainedAllocator allocator { 1 << 14 };
    kinetra::skeleton::Skeleton* skeleton = nullptr;
    kinetra::skeleton::SkeletonPose* pose = nullptr;
    kinetra::animation::AvatarConstant* constant = nullptr;
    TOSVector names;
};

}
