// Skeleton poses as animated values: the map's −1 entries, the node filter, the chain forms, and
// the root motion bone made relative to the motion, checked on chains of one, two and three
// nodes against the composition it must keep.
#include "Runtime/kinetra/animation/posevalues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/kinetra/animation/avatarTestFixture.h"
#include "Runtime/kinetra/skeleton/skeletonpose.h"
#include "Runtime/kinetra/skeleton/skeletonTestUtility.h"

namespace avatartest
{
namespace
{
using kinetra::animation::SkeletonTQSMap;
using kinetra::skeleton::Skeleton;
using kinetra::skeleton::SkeletonPose;

// A chain of four nodes whose pose differs in every component of every node.
struct PoseValuesSetup
{
    kinetra::memory::ChainedAllocator allocator { 1 << 16 };
    Skeleton* skeleton = nullptr;
    SkeletonPose* pose = nullptr;
    SkeletonPose* defaults = nullptr;
    ValueArrayConstant* layout = nullptr;
    ValueArray* values = nullptr;
    // Node 1 moves and turns, node 2 moves and scales, node 3 turns; node 0 is not animated.
    std::vector<SkeletonTQSMap> map { { -1, -1, -1 }, { 0, 0, -1 }, { 1, -1, 0 }, { -1, 1, -1 } };

    PoseValuesSetup()
    {
        skeleton = kinetra::skeleton::CreateSkeleton(4, 0, allocator);
        pose = kinetra::skeleton::CreateSkeletonPose(skeleton, allocator);
        defaults = kinetra::skeleton::CreateSkeletonPose(skeleton, allocator);
        for (int32_t i = 0; i < 4; ++i)
        {
            skeleton->m_Node[i].m_ParentId = i - 1;
            const float f = (float)i;
            pose->m_X[i] = xform(float4(f, 1 + f, 2 + f, 0), math::quatNormalize(float4(0.1f * f, 0.2f, -0.1f, 1)), float4(1 + f, 2, 3, 1));
            defaults->m_X[i] = xform(float4(-f, -1, -2, 0), math::quatNormalize(float4(0, -0.3f * f, 0.2f, 1)), float4(4, 5, 6 + f, 1));
        }
        const uint32_t types[] = { kinetra::kPositionType, kinetra::kPositionType, kinetra::kQuaternionType, kinetra::kQuaternionType, kinetra::kScaleType };
        layout = kinetra::CreateValueArrayConstant(types, 5, allocator);
        values = kinetra::CreateValueArray(layout, allocator);
    }

    void FillValues(float sentinel)
    {
        for (uint32_t i = 0; i < 2; ++i)
        {
            values->m_PositionValues[i] = float4(sentinel, sentinel, sentinel, sentinel);
            values->m_QuaternionValues[i] = float4(sentinel, sentinel, sentinel, sentinel);
        }
        values->m_ScaleValues[0] = float4(sentinel, sentinel, sentinel, sentinel);
    }
};

using skeletontest::SameFloat4;

TEST(KinetraPoseValues, MapEntriesOfMinusOneAreNotValues)
{
    PoseValuesSetup setup;
    setup.FillValues(-7.0f);
    kinetra::animation::ValueFromSkeletonPose(*setup.skeleton, *setup.pose, setup.map.data(), *setup.values);
    EXPECT_TRUE(SameFloat4(setup.values->m_PositionValues[0], setup.pose->m_X[1].t));
    EXPECT_TRUE(SameFloat4(setup.values->m_QuaternionValues[0], setup.pose->m_X[1].q));
    EXPECT_TRUE(SameFloat4(setup.values->m_PositionValues[1], setup.pose->m_X[2].t));
    EXPECT_TRUE(SameFloat4(setup.values->m_ScaleValues[0], setup.pose->m_X[2].s));
    EXPECT_TRUE(SameFloat4(setup.values->m_QuaternionValues[1], setup.pose->m_X[3].q));

    // Back, over a pose of other values: mapped components from the values, the others from the
    // default pose; a filter entry other than −1 leaves its node as it was, and so does skipping
    // the root.
    const struct
    {
        const char* name;
        std::vector<int32_t> filter;
        bool skipRoot;
    } rows[] = { { "every node", {}, false }, { "node 2 filtered out", { -1, -1, 5, -1 }, false }, { "the root skipped", {}, true } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        SkeletonPose* out = kinetra::skeleton::CreateSkeletonPose(setup.skeleton, setup.allocator);
        for (uint32_t i = 0; i < 4; ++i)
            out->m_X[i] = xform(float4(9, 9, 9, 9), float4(9, 9, 9, 9), float4(9, 9, 9, 9));
        const std::vector<xform> before(out->m_X.Get(), out->m_X.Get() + 4);
        kinetra::animation::SkeletonPoseFromValue(*setup.skeleton, *setup.defaults, *setup.values, setup.map.data(), *out,
            row.filter.empty() ? nullptr : row.filter.data(), row.skipRoot);
        for (int32_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(testing::Message() << "node " << i);
            const bool left = (!row.filter.empty() && row.filter[(size_t)i] != -1) || (row.skipRoot && i == 0);
            if (left)
            {
                EXPECT_TRUE(skeletontest::SameBytes(out->m_X[i], before[(size_t)i]));
                continue;
            }
            const SkeletonTQSMap& entry = setup.map[(size_t)i];
            EXPECT_TRUE(SameFloat4(out->m_X[i].t, entry.m_TIndex != -1 ? setup.pose->m_X[i].t : setup.defaults->m_X[i].t));
            EXPECT_TRUE(SameFloat4(out->m_X[i].q, entry.m_QIndex != -1 ? setup.pose->m_X[i].q : setup.defaults->m_X[i].q));
            EXPECT_TRUE(SameFloat4(out->m_X[i].s, entry.m_SIndex != -1 ? setup.pose->m_X[i].s : setup.defaults->m_X[i].s));
        }
    }
}

TEST(KinetraPoseValues, ChainFormsHandleTheNodesBelowTheStopByTheirAvatarNodes)
{
    PoseValuesSetup setup;
    // A chain of three nodes standing for avatar nodes 0, 2 and 3; handled from below node 0 down
    // to node 2.
    Skeleton* chain = kinetra::skeleton::CreateSkeleton(3, 0, setup.allocator);
    chain->m_Node[1].m_ParentId = 0;
    chain->m_Node[2].m_ParentId = 1;
    const int32_t avatarNodes[] = { 0, 2, 3 };
    SkeletonPose* chainPose = kinetra::skeleton::CreateSkeletonPose(chain, setup.allocator);
    for (uint32_t i = 0; i < 3; ++i)
        chainPose->m_X[i] = setup.pose->m_X[avatarNodes[i]];
    setup.FillValues(-7.0f);
    kinetra::animation::ValueFromSkeletonPose(*chain, *chainPose, setup.map.data(), *setup.values, avatarNodes, 2, 0);
    EXPECT_TRUE(SameFloat4(setup.values->m_PositionValues[1], setup.pose->m_X[2].t));
    EXPECT_TRUE(SameFloat4(setup.values->m_ScaleValues[0], setup.pose->m_X[2].s));
    EXPECT_TRUE(SameFloat4(setup.values->m_QuaternionValues[1], setup.pose->m_X[3].q));
    // Node 1 of the avatar is no chain node: its values stay.
    EXPECT_EQ(setup.values->m_PositionValues[0].x, -7.0f);
    EXPECT_EQ(setup.values->m_QuaternionValues[0].x, -7.0f);

    SkeletonPose* out = kinetra::skeleton::CreateSkeletonPose(chain, setup.allocator);
    kinetra::animation::SkeletonPoseFromValue(*chain, *setup.defaults, *setup.values, setup.map.data(), *out, avatarNodes, 2, 0);
    // The stop node keeps what it held; the others take values, defaults where the map has none.
    EXPECT_TRUE(skeletontest::SameBytes(out->m_X[0], xform()));
    EXPECT_TRUE(SameFloat4(out->m_X[1].t, setup.pose->m_X[2].t));
    EXPECT_TRUE(SameFloat4(out->m_X[1].q, setup.defaults->m_X[2].q));
    EXPECT_TRUE(SameFloat4(out->m_X[2].t, setup.defaults->m_X[3].t));
    EXPECT_TRUE(SameFloat4(out->m_X[2].q, setup.pose->m_X[3].q));
}

// A generic root motion rig with its chain replaced by the first nodes of the avatar skeleton
// down to the bone.
struct ChainBinding
{
    AvatarRig rig { kGenericRootMotionAvatar, {}, SingleClipController(1) };
    kinetra::memory::ChainedAllocator allocator { 1 << 16 };
    AvatarConstant* avatar = nullptr;
    kinetra::animation::ControllerBindingConstant binding;
    SkeletonPose* chainPose = nullptr;
    SkeletonPose* chainGlobal = nullptr;

    explicit ChainBinding(int32_t bone)
    {
        Skeleton* chain = kinetra::skeleton::CreateSkeleton(bone + 1, 0, allocator);
        for (int32_t i = 0; i <= bone; ++i)
        {
            chain->m_Node[i].m_ParentId = i - 1;
            chain->m_ID[i] = rig.m_Skeleton->m_ID[i];
        }
        avatar = kinetra::animation::CreateAvatarConstant(rig.m_Skeleton, rig.m_ReferencePose, nullptr, nullptr, chain, bone, xform(), allocator);
        binding = rig.m_Binding;
        binding.m_Avatar = avatar;
        chainPose = kinetra::skeleton::CreateSkeletonPose(chain, allocator);
        chainGlobal = kinetra::skeleton::CreateSkeletonPose(chain, allocator);
    }

    // The local transform of an avatar node from the rig's values.
    xform NodeFromValues(const ValueArray& values, int32_t node) const
    {
        const SkeletonTQSMap& entry = rig.m_Map[(size_t)node];
        const xform& reference = rig.m_ReferencePose->m_X[node];
        return xform(entry.m_TIndex != -1 ? values.m_PositionValues[entry.m_TIndex] : reference.t,
            entry.m_QIndex != -1 ? values.m_QuaternionValues[entry.m_QIndex] : reference.q, entry.m_SIndex != -1 ? values.m_ScaleValues[entry.m_SIndex] : reference.s);
    }
};

void ExpectTransformNear(const xform& actual, const xform& expected, float tolerance)
{
    skeletontest::ExpectFloat4Near(float4(actual.t.x, actual.t.y, actual.t.z, 0), float4(expected.t.x, expected.t.y, expected.t.z, 0), tolerance);
    const float sign = (float)math::dot(actual.q, expected.q) < 0.0f ? -1.0f : 1.0f;
    skeletontest::ExpectFloat4Near(actual.q, expected.q * math::float1(sign), tolerance);
    skeletontest::ExpectFloat4Near(float4(actual.s.x, actual.s.y, actual.s.z, 0), float4(expected.s.x, expected.s.y, expected.s.z, 0), tolerance);
}

TEST(KinetraPoseValues, RootMotionBoneRelativeToTheMotion)
{
    const xform motion(float4(0.4f, 0.0f, -0.3f, 0.0f), math::quatNormalize(float4(0.0f, 0.38f, 0.0f, 0.92f)), math::unitScale());
    // Values of Body and Arm away from the reference pose, Body's rotation not of unit length.
    const auto fill = [](ValueArray& values) {
        values.m_PositionValues[0] = float4(0.1f, 1.1f, 0.2f, 0.0f);
        values.m_QuaternionValues[0] = float4(0.15f, 0.3f, 0.0f, 1.5f);
        values.m_PositionValues[1] = float4(0.3f, 0.5f, -0.1f, 0.0f);
        values.m_QuaternionValues[1] = math::quatNormalize(float4(0.0f, 0.0f, 0.2f, 1.0f));
        values.m_ScaleValues[0] = float4(1.2f, 1.0f, 0.9f, 1.0f);
    };
    for (int32_t bone : { 0, 1, 2 })
    {
        SCOPED_TRACE(testing::Message() << "root motion bone " << bone);
        ChainBinding chain(bone);
        ValueArray& values = *kinetra::CreateValueArray(chain.rig.m_Values, chain.allocator);
        fill(values);
        const std::vector<float4> before(values.m_PositionValues.Get(), values.m_PositionValues.Get() + 2);
        const float4 bodyRotation = values.m_QuaternionValues[0];

        // An identity motion gives the values back, rotations normalised.
        ValueArray& unmoved = *kinetra::CreateValueArray(chain.rig.m_Values, chain.allocator);
        fill(unmoved);
        kinetra::animation::AdjustPoseForMotion(&chain.binding, xform(), unmoved, *chain.chainPose, *chain.chainGlobal);
        for (int32_t i = 0; i < 2; ++i)
            skeletontest::ExpectFloat4Near(unmoved.m_PositionValues[i], before[(size_t)i], 1e-5f);
        skeletontest::ExpectFloat4Near(unmoved.m_QuaternionValues[0], bone == 1 ? math::quatNormalize(bodyRotation) : bodyRotation, 1e-6f);

        const xform body = chain.NodeFromValues(values, 1), arm = chain.NodeFromValues(values, 2);
        const xform unitBody(body.t, math::quatNormalize(body.q), body.s);
        kinetra::animation::AdjustPoseForMotion(&chain.binding, motion, values, *chain.chainPose, *chain.chainGlobal);
        const xform bodyAfter = chain.NodeFromValues(values, 1), armAfter = chain.NodeFromValues(values, 2);
        if (bone == 0)
        {
            // A chain of one node: nothing lies between the motion and the bone.
            EXPECT_EQ(memcmp(values.m_PositionValues.Get(), before.data(), 2 * sizeof(float4)), 0);
            EXPECT_TRUE(SameFloat4(values.m_QuaternionValues[0], bodyRotation));
        }
        else if (bone == 1)
        {
            // Under the moved root the bone keeps its place in the clip's space.
            ExpectTransformNear(math::mul(motion, bodyAfter), unitBody, 1e-5f);
        }
        else
        {
            // Only the bone changes, keeping its place under its parent moved by the motion.
            EXPECT_TRUE(skeletontest::SameBytes(bodyAfter, body));
            ExpectTransformNear(math::mul(math::mul(motion, unitBody), armAfter), math::mul(unitBody, arm), 1e-5f);
        }
        // Node 0 of the chain pose stays the identity for the next call.
        EXPECT_TRUE(skeletontest::SameBytes(chain.chainPose->m_X[0], xform()));
    }
}
}
}
