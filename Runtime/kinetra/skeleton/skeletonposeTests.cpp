// Local and global conversions of skeleton poses against a double-precision forward kinematics
// of Imath matrices; the chain conversions touch their chain only; the rotation-only forms
// leave translations and scales alone; dirty flags go up to the stop node or the root.
#include "Runtime/kinetra/skeleton/skeletonpose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/skeleton/skeletonTestUtility.h"

using kinetra::skeleton::Skeleton;
using kinetra::skeleton::SkeletonPose;
using math::float4;
using math::xform;

namespace skeletontest
{
namespace
{
// A transform no conversion writes: where it is still there, the node was not touched.
xform Untouched() { return xform(float4(99.0f, 98.0f, 97.0f, 0.0f), math::quatNormalize(float4(1, 2, 3, 4)), float4(5.0f, 6.0f, 7.0f, 1.0f)); }
}

// Skeletons and poses come from the fixture's allocator and are not freed one by one. The random
// source has a fixed seed, so a failing case comes back on the next run.
class KinetraSkeletonPose : public ::testing::Test
{
protected:
    kinetra::memory::ChainedAllocator m_Allocator { 1 << 16 };
    Random m_Random { 180 };

    SkeletonPose* RandomPose(const Skeleton* skeleton)
    {
        SkeletonPose* pose = kinetra::skeleton::CreateSkeletonPose(skeleton, m_Allocator);
        for (uint32_t i = 0; i < pose->m_Count; ++i)
            pose->m_X[i] = m_Random.Transform(0.5f);
        return pose;
    }
    // Fills every node with the mark, so a test can tell by comparing bytes which nodes a
    // conversion wrote.
    SkeletonPose* UntouchedPose(const Skeleton* skeleton)
    {
        SkeletonPose* pose = kinetra::skeleton::CreateSkeletonPose(skeleton, m_Allocator);
        for (uint32_t i = 0; i < pose->m_Count; ++i)
            pose->m_X[i] = Untouched();
        return pose;
    }
    // The chain 0 → 1 → 2 → 3 → 4 with the side branches 5 on 1 and 6 on 5.
    Skeleton* BranchedSkeleton()
    {
        // Both parents set here have a lower index than their child, which the conversions need
        // because they walk the nodes in index order.
        Skeleton* skeleton = CreateChainSkeleton(7, 0, m_Allocator);
        skeleton->m_Node[5].m_ParentId = 1;
        skeleton->m_Node[6].m_ParentId = 5;
        return skeleton;
    }
};

// Compares whole matrices instead of separate components on the way to global space, then goes
// back to local space, then repeats both directions in place.
TEST_F(KinetraSkeletonPose, GlobalMatchesDoublePrecisionForwardKinematicsAndLocalUndoesIt)
{
    for (int iteration = 0; iteration < 20; ++iteration)
    {
        SCOPED_TRACE(testing::Message() << "iteration " << iteration);
        const Skeleton* skeleton = CreateRandomSkeleton(60, m_Random, m_Allocator);
        const SkeletonPose* local = RandomPose(skeleton);
        SkeletonPose* global = kinetra::skeleton::CreateSkeletonPose(skeleton, m_Allocator);
        kinetra::skeleton::SkeletonPoseComputeGlobal(skeleton, local, global);

        std::vector<Imath::M44d> reference(60);
        for (uint32_t i = 0; i < 60; ++i)
        {
            const int32_t parent = skeleton->m_Node[i].m_ParentId;
            // Imath multiplies row vectors, so the local matrix stands left of the parent's global
            // one. reference[parent] is already filled because a parent's index is lower than its
            // child's.
            reference[i] = parent == -1 ? TRSMatrix(local->m_X[i]) : TRSMatrix(local->m_X[i]) * reference[parent];
            const Imath::M44d ours = TRSMatrix(global->m_X[i]);
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    ASSERT_NEAR(ours[row][column], reference[i][row][column], 1e-5) << "node " << i << " element " << row << ", " << column;
        }

        SkeletonPose* back = kinetra::skeleton::CreateSkeletonPose(skeleton, m_Allocator);
        kinetra::skeleton::SkeletonPoseComputeLocal(skeleton, global, back);
        for (uint32_t i = 0; i < 60; ++i)
        {
            ExpectFloat4Near(back->m_X[i].t, local->m_X[i].t, 1e-5f);
            // Compares the quaternions component by component, so a result with all signs flipped
            // would fail although it is the same rotation.
            ExpectFloat4Near(back->m_X[i].q, local->m_X[i].q, 1e-5f);
            ExpectFloat4Near(back->m_X[i].s, local->m_X[i].s, 1e-5f);
        }

        // In place, the same results.
        SkeletonPose* inPlace = kinetra::skeleton::CreateSkeletonPose(skeleton, m_Allocator);
        kinetra::skeleton::SkeletonPoseCopy(local, inPlace);
        // Input and output are one pose. Going up through the indices, a node finds its parent
        // already global and its own record still local, so the arithmetic is that of the separate
        // call and the bytes can be compared exactly.
        kinetra::skeleton::SkeletonPoseComputeGlobal(skeleton, inPlace, inPlace);
        for (uint32_t i = 0; i < 60; ++i)
            ASSERT_TRUE(SameBytes(inPlace->m_X[i], global->m_X[i])) << "node " << i;
        // Going down through the indices, a child is converted while its parent is still global.
        // The input equals global byte for byte, so the result must equal back in the same way.
        kinetra::skeleton::SkeletonPoseComputeLocal(skeleton, inPlace, inPlace);
        for (uint32_t i = 0; i < 60; ++i)
            ASSERT_TRUE(SameBytes(inPlace->m_X[i], back->m_X[i])) << "node " << i;
    }
}

// Each row of the table runs a chain conversion in both directions and checks all seven nodes,
// those on the chain for their values and the others for being unchanged.
TEST_F(KinetraSkeletonPose, ChainConversionsTouchTheirChainOnly)
{
    const Skeleton* skeleton = BranchedSkeleton();
    const SkeletonPose* local = RandomPose(skeleton);
    SkeletonPose* whole = kinetra::skeleton::CreateSkeletonPose(skeleton, m_Allocator);
    kinetra::skeleton::SkeletonPoseComputeGlobal(skeleton, local, whole);

    const struct
    {
        const char* name;
        int32_t index;
        int32_t stop;
        // Listed in increasing order, because front() is taken below as the top of the chain.
        std::vector<uint32_t> recomputed;
    } cases[] = {
        { "index equal to stop", 3, 3, { 3 } },
        { "stop 0 on a deep node", 4, 0, { 0, 1, 2, 3, 4 } },
        { "stop midway", 4, 2, { 2, 3, 4 } },
        { "a stop that is no ancestor", 4, 6, { 0, 1, 2, 3, 4 } },
        { "the root", 0, 3, { 0 } },
        { "the side branch", 6, 1, { 1, 5, 6 } },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Global: the parents of the chain's top hold their true globals, everything else a mark.
        SkeletonPose* global = UntouchedPose(skeleton);
        for (uint32_t i = 0; i < 7; ++i)
        {
            const bool onChain = std::find(row.recomputed.begin(), row.recomputed.end(), i) != row.recomputed.end();
            // Gives the chain's top a valid parent to build on. For the chain 2, 3, 4 nodes 0 and
            // 1 are filled in; for the side branch 1, 5, 6 only node 0 is, and 2, 3 and 4 keep the
            // mark.
            if (!onChain && i < row.recomputed.front())
                global->m_X[i] = whole->m_X[i];
        }
        // Expected is the starting pose with the chain's nodes replaced by their globals from the
        // full conversion. Comparing all nodes with it finds both a wrong result and a write
        // outside the chain.
        SkeletonPose* expected = UntouchedPose(skeleton);
        kinetra::skeleton::SkeletonPoseCopy(global, expected);
        for (uint32_t i : row.recomputed)
            expected->m_X[i] = whole->m_X[i];
        kinetra::skeleton::SkeletonPoseComputeGlobal(skeleton, local, global, row.index, row.stop);
        for (uint32_t i = 0; i < 7; ++i)
            EXPECT_TRUE(SameBytes(global->m_X[i], expected->m_X[i])) << "global of node " << i;

        // Local, from the whole global pose: the same nodes, walking up.
        SkeletonPose* back = UntouchedPose(skeleton);
        // The input is the complete global pose, so every parent the walk reads is valid,
        // including the one above the stop node.
        kinetra::skeleton::SkeletonPoseComputeLocal(skeleton, whole, back, row.index, row.stop);
        for (uint32_t i = 0; i < 7; ++i)
        {
            const bool onChain = std::find(row.recomputed.begin(), row.recomputed.end(), i) != row.recomputed.end();
            if (onChain)
            {
                ExpectFloat4Near(back->m_X[i].t, local->m_X[i].t, 1e-5f);
                EXPECT_GT(RotationMatch(back->m_X[i].q, local->m_X[i].q), 1.0f - 1e-6f) << "local of node " << i;
            }
            else
                EXPECT_TRUE(SameBytes(back->m_X[i], Untouched())) << "local of node " << i;
        }
    }
}

// Runs the rotation-only forms on poses full of marks, first over the whole skeleton and then
// along a chain.
TEST_F(KinetraSkeletonPose, RotationOnlyFormsLeaveTranslationsAndScales)
{
    const Skeleton* skeleton = BranchedSkeleton();
    const SkeletonPose* local = RandomPose(skeleton);
    SkeletonPose* whole = kinetra::skeleton::CreateSkeletonPose(skeleton, m_Allocator);
    kinetra::skeleton::SkeletonPoseComputeGlobal(skeleton, local, whole);

    SkeletonPose* global = UntouchedPose(skeleton);
    kinetra::skeleton::SkeletonPoseComputeGlobalQ(skeleton, local, global);
    for (uint32_t i = 0; i < 7; ++i)
    {
        EXPECT_TRUE(SameFloat4(global->m_X[i].t, Untouched().t) && SameFloat4(global->m_X[i].s, Untouched().s)) << "node " << i;
        // Exact equality holds only if the rotations are composed just as in the full conversion,
        // without influence from translations or scales.
        EXPECT_TRUE(SameFloat4(global->m_X[i].q, whole->m_X[i].q)) << "node " << i;
    }
    SkeletonPose* back = UntouchedPose(skeleton);
    // The input has true rotations but marks for translations and scales, so recovering the local
    // rotations also shows that those marks don't enter the result.
    kinetra::skeleton::SkeletonPoseComputeLocalQ(skeleton, global, back);
    for (uint32_t i = 0; i < 7; ++i)
    {
        EXPECT_TRUE(SameFloat4(back->m_X[i].t, Untouched().t) && SameFloat4(back->m_X[i].s, Untouched().s)) << "node " << i;
        ExpectFloat4Near(back->m_X[i].q, local->m_X[i].q, 1e-5f);
    }

    // The chain forms: the side branch from node 1 down, node 1's parent holding its rotation.
    SkeletonPose* chain = UntouchedPose(skeleton);
    // Node 0 lies above the chain 1, 5, 6, and its rotation is the only thing the conversion needs
    // from outside the chain.
    chain->m_X[0].q = whole->m_X[0].q;
    kinetra::skeleton::SkeletonPoseComputeGlobalQ(skeleton, local, chain, 6, 1);
    for (uint32_t i = 0; i < 7; ++i)
    {
        const bool onChain = i == 1 || i == 5 || i == 6;
        EXPECT_TRUE(SameFloat4(chain->m_X[i].t, Untouched().t)) << "node " << i;
        // Node 0 was given its rotation by hand above, so it holds neither the mark nor a result.
        if (i != 0)
        {
            EXPECT_TRUE(SameFloat4(chain->m_X[i].q, onChain ? whole->m_X[i].q : Untouched().q)) << "node " << i;
        }
    }
    // Reuses the pose from the previous call: nodes 6 and 5 change from global to local rotations,
    // while node 1, just above the stop node, must keep its global one.
    kinetra::skeleton::SkeletonPoseComputeLocalQ(skeleton, whole, chain, 6, 5);
    ExpectFloat4Near(chain->m_X[6].q, local->m_X[6].q, 1e-5f);
    ExpectFloat4Near(chain->m_X[5].q, local->m_X[5].q, 1e-5f);
    EXPECT_TRUE(SameFloat4(chain->m_X[1].q, whole->m_X[1].q));
}

// Covers the stop node as the node itself, as an ancestor and as no ancestor, and the root with a
// stop node below it.
TEST_F(KinetraSkeletonPose, DirtyFlagsGoUpToTheStopNodeOrTheRoot)
{
    const Skeleton* skeleton = BranchedSkeleton();
    const struct
    {
        const char* name;
        int32_t index;
        int32_t stop;
        std::vector<uint32_t> marked;
    } cases[] = {
        { "the root with any stop", 0, 4, { 0 } },
        { "the root with itself as stop", 0, 0, { 0 } },
        { "a node with itself as stop", 3, 3, { 3 } },
        { "a deep node up to an ancestor", 4, 2, { 2, 3, 4 } },
        { "a stop that is no ancestor", 4, 5, { 0, 1, 2, 3, 4 } },
        { "the side branch to the root", 6, 0, { 0, 1, 5, 6 } },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Every word starts with bit 0 set and the mask is 6, so a marked node must read 1 | 6 =
        // 7. Plain assignment would give 6 and is caught; an unmarked node stays 1.
        uint32_t flags[7] = { 1, 1, 1, 1, 1, 1, 1 };
        kinetra::skeleton::SkeletonPoseSetDirty(skeleton, flags, row.index, row.stop, 6u);
        for (uint32_t i = 0; i < 7; ++i)
        {
            const bool marked = std::find(row.marked.begin(), row.marked.end(), i) != row.marked.end();
            EXPECT_EQ(flags[i], marked ? 7u : 1u) << "node " << i;
        }
    }
}
}
