// Skeleton, pose and mask records: what creation allocates and gives back, lookups and index
// maps by name ID, the copies, the validation of records from data, and the blob layout that
// CopyBlob gives them, checked against hand-computed offsets and by converting a moved copy.
#include "Runtime/kinetra/skeleton/skeleton.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/kinetra/human/hand.h"
#include "Runtime/kinetra/memory/allocatorTestUtility.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/memory/kinetraallocator.h"
#include "Runtime/kinetra/skeleton/skeletonTestUtility.h"
#include "Runtime/kinetra/skeleton/skeletonpose.h"
#include "Tests/Framework/TestLogCapture.h"

using kinetra::skeleton::Skeleton;
using kinetra_test::BudgetAllocator;
using kinetra::skeleton::SkeletonMask;
using kinetra::skeleton::SkeletonMaskElement;
using kinetra::skeleton::SkeletonPose;
using math::float4;
using math::xform;

namespace skeletontest
{
// Gives each test a chained allocator of its own, so skeletons and poses made from it are not
// destroyed one by one. Tests that count blocks use a BudgetAllocator, and blobs come from a
// KinetraAllocator and are freed singly.
class KinetraSkeleton : public ::testing::Test
{
protected:
    kinetra::memory::ChainedAllocator m_Allocator { 1 << 16 };

    // A skeleton whose name IDs are the given ones, every node on the root.
    Skeleton* SkeletonWithIDs(const std::vector<uint32_t>& ids)
    {
        // IDs may repeat, which the lookup tests depend on. With no IDs the loop does not run and
        // the null arrays stay untouched.
        Skeleton* skeleton = kinetra::skeleton::CreateSkeleton((int32_t)ids.size(), 0, m_Allocator);
        for (size_t i = 0; i < ids.size(); ++i)
        {
            skeleton->m_Node[i].m_ParentId = i == 0 ? -1 : 0;
            skeleton->m_ID[i] = ids[i];
        }
        return skeleton;
    }
};

TEST_F(KinetraSkeleton, CreateSetsDefaultsAndDestroyGivesBackEachBlock)
{
    // The budget lies well above the eight blocks this test takes, so nothing is refused and the
    // live count shows what is held.
    BudgetAllocator allocator(100);
    Skeleton* skeleton = kinetra::skeleton::CreateSkeleton(3, 2, allocator);
    ASSERT_NE(skeleton, nullptr);
    // The record, the nodes, the IDs and the axes are one block each.
    EXPECT_EQ(allocator.LiveCount(), 4u);
    EXPECT_EQ(skeleton->m_Count, 3u);
    EXPECT_EQ(skeleton->m_AxesCount, 2u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(skeleton->m_Node[i].m_ParentId, -1);
        EXPECT_EQ(skeleton->m_Node[i].m_AxesId, -1);
    }
    // The last of the two records is inspected, which shows that defaults reach past the first
    // element. A tolerance of 0 asks for exact values.
    const math::Axes& axes = skeleton->m_AxesArray[1];
    ExpectFloat4Near(axes.m_PreQ, float4(0, 0, 0, 1), 0.0f);
    ExpectFloat4Near(axes.m_PostQ, float4(0, 0, 0, 1), 0.0f);
    ExpectFloat4Near(axes.m_Sgn, float4(1, 1, 1, 1), 0.0f);
    // The default limit has its minimum above its maximum.
    ExpectFloat4Near(axes.m_Limit.m_Min, float4(1, 1, 1, 1), 0.0f);
    ExpectFloat4Near(axes.m_Limit.m_Max, float4(-1, -1, -1, -1), 0.0f);
    EXPECT_EQ(axes.m_Length, 1.0f);
    EXPECT_EQ(axes.m_Type, 3u);
    // The axes array needs 16-byte alignment although the skeleton record itself has 8.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(skeleton->m_AxesArray.Get()) % 16, 0u);

    SkeletonPose* pose = kinetra::skeleton::CreateSkeletonPose(skeleton, allocator);
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(pose->m_Count, 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(SameBytes(pose->m_X[i], xform()));
    kinetra::skeleton::DestroySkeletonPose(pose, allocator);
    kinetra::skeleton::DestroySkeleton(skeleton, allocator);
    // The pose's two blocks and the skeleton's four have all come back.
    EXPECT_EQ(allocator.LiveCount(), 0u);

    // Nothing is allocated for empty arrays, and Destroy frees only the record.
    Skeleton* empty = kinetra::skeleton::CreateSkeleton(0, 0, allocator);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->m_Node.IsNull());
    EXPECT_TRUE(empty->m_ID.IsNull());
    EXPECT_TRUE(empty->m_AxesArray.IsNull());
    SkeletonPose* emptyPose = kinetra::skeleton::CreateSkeletonPose(empty, allocator);
    EXPECT_TRUE(emptyPose->m_X.IsNull());
    // The two records are the only blocks, one for the skeleton and one for the pose.
    EXPECT_EQ(allocator.LiveCount(), 2u);
    // A pose of no nodes converts to nothing.
    kinetra::skeleton::SkeletonPoseComputeGlobal(empty, emptyPose, emptyPose);
    kinetra::skeleton::SkeletonPoseComputeLocal(empty, emptyPose, emptyPose);
    kinetra::skeleton::DestroySkeletonPose(emptyPose, allocator);
    kinetra::skeleton::DestroySkeleton(empty, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
    // Destroying null does nothing, so cleanup code need not test first.
    kinetra::skeleton::DestroySkeleton(nullptr, allocator);
    kinetra::skeleton::DestroySkeletonPose(nullptr, allocator);
    kinetra::skeleton::DestroySkeletonMask(nullptr, allocator);

    // The negative count is refused before the record is allocated, which is why the live count
    // stays at 0.
    EXPECT_EQ(kinetra::skeleton::CreateSkeleton(-1, 0, allocator), nullptr);
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

TEST_F(KinetraSkeleton, CreateGivesEverythingBackWhenTheAllocatorFails)
{
    const SkeletonMaskElement elements[2] = { { 5u, 0.5f }, { 6u, 1.0f } };
    // Each row wraps one Create function, so that the same budget loop can drive all three. The
    // pose row takes its skeleton from the fixture's allocator, which keeps the skeleton's blocks
    // out of the budget.
    const struct
    {
        const char* name;
        std::function<bool(kinetra::memory::Allocator&)> create;
    } cases[] = {
        { "skeleton", [](kinetra::memory::Allocator& a) { return kinetra::skeleton::CreateSkeleton(4, 2, a) != nullptr; } },
        { "pose", [this](kinetra::memory::Allocator& a) { return kinetra::skeleton::CreateSkeletonPose(SkeletonWithIDs({ 1, 2 }), a) != nullptr; } },
        { "mask", [&elements](kinetra::memory::Allocator& a) { return kinetra::skeleton::CreateSkeletonMask(2, elements, a) != nullptr; } },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        // The skeleton needs 4 allocations, the pose and the mask 2 each. A result above 1 means
        // that a budget failed after a first block was taken, so the giving back was really
        // exercised; −1, for no success at all, fails here too.
        EXPECT_GT(ExpectCreateGivesBackOnFailure(row.create, 10), 1);
    }
}

TEST_F(KinetraSkeleton, MaskCopiesItsElements)
{
    const SkeletonMaskElement elements[3] = { { 11u, 0.25f }, { 12u, 1.0f }, { 13u, 0.0f } };
    SkeletonMask* mask = kinetra::skeleton::CreateSkeletonMask(3, elements, m_Allocator);
    ASSERT_EQ(mask->m_Count, 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(mask->m_Data[i].m_PathHash, elements[i].m_PathHash);
        EXPECT_EQ(mask->m_Data[i].m_Weight, elements[i].m_Weight);
    }
    // No elements are read for a count of 0, so null is accepted.
    EXPECT_TRUE(kinetra::skeleton::CreateSkeletonMask(0, nullptr, m_Allocator)->m_Data.IsNull());

    // In a blob: the 24-byte record, then the elements of 8 bytes.
    kinetra::memory::KinetraAllocator engine(kMemAnimation);
    size_t size = 0;
    SkeletonMask* blob = CopyBlob(*mask, engine, size);
    EXPECT_EQ(size, 24u + 3 * 8);
    // An offset pointer stores the distance from its own position to its target: the field is at
    // byte 8 and the elements start at 24, so it holds 16.
    EXPECT_EQ(ReadAt<int64_t>(blob, 8), 24 - 8);
    // Element 1 starts at byte 32 with its path hash.
    EXPECT_EQ(ReadAt<uint32_t>(blob, 24 + 8), 12u);
    // Element 0 has its weight 4 bytes in, after the hash.
    EXPECT_EQ(ReadAt<float>(blob, 24 + 4), 0.25f);
    engine.Deallocate(blob);
}

TEST_F(KinetraSkeleton, LookupsTakeTheFirstNodeOfAnID)
{
    const Skeleton* skeleton = SkeletonWithIDs({ 5, 6, 5 });
    // ID 5 is at nodes 0 and 2; the lower index is returned.
    EXPECT_EQ(kinetra::skeleton::SkeletonFindNode(skeleton, 5), 0);
    EXPECT_EQ(kinetra::skeleton::SkeletonFindNode(skeleton, 6), 1);
    EXPECT_EQ(kinetra::skeleton::SkeletonFindNode(skeleton, 7), -1);

    // ID 1 is missing from the destination, ID 2 occurs twice on both sides, and ID 9 has no
    // source, so one pair of skeletons covers the unmatched and the repeated cases.
    const Skeleton* source = SkeletonWithIDs({ 1, 2, 3, 2 });
    const Skeleton* destination = SkeletonWithIDs({ 3, 9, 2, 2 });
    int32_t indices[4];
    kinetra::skeleton::SkeletonBuildIndexArray(indices, source, destination);
    // Source nodes 1 and 3 both have ID 2 and both get node 2, the first of the destination's two.
    const int32_t expectedIndices[4] = { -1, 2, 0, 2 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(indices[i], expectedIndices[i]) << "source node " << i;

    // The later of two sources wins; destinations nothing maps to stay −1.
    int32_t reverse[4] = { 7, 7, 7, 7 };
    kinetra::skeleton::SkeletonBuildReverseIndexArray(reverse, indices, source, destination);
    // Destination 0 comes from source 2. Sources 1 and 3 both name destination 2, and 3 is written
    // last. Destination 3 repeats an ID but is never the first match, so it stays −1.
    const int32_t expectedReverse[4] = { 2, -1, 3, -1 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(reverse[i], expectedReverse[i]) << "destination node " << i;

    // Stored index arrays may name nodes that the destination lacks: those entries are skipped.
    const int32_t storedIndices[4] = { 4, -7, 1, 100 };
    kinetra::skeleton::SkeletonBuildReverseIndexArray(reverse, storedIndices, source, destination);
    // reverse still holds the previous map here, so the −1 at entries 0 and 2 also shows that old
    // values are cleared.
    const int32_t expectedFromStored[4] = { -1, 2, -1, -1 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(reverse[i], expectedFromStored[i]) << "destination node " << i;
}

TEST_F(KinetraSkeleton, CopiesMoveTheTransformsTheyShould)
{
    // A fixed seed gives the same transforms on every run of one build.
    Random random(7);
    const Skeleton* ten = SkeletonWithIDs({ 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 });
    // Against the IDs 10 to 19 above, 12, 10 and 18 match, 99 and 77 do not, and the second 10 is
    // a duplicate.
    const Skeleton* six = SkeletonWithIDs({ 12, 99, 10, 10, 18, 77 });
    SkeletonPose* source = kinetra::skeleton::CreateSkeletonPose(ten, m_Allocator);
    for (uint32_t i = 0; i < source->m_Count; ++i)
        source->m_X[i] = random.Transform(2.0f);

    // Whole copies: the common prefix.
    SkeletonPose* shorter = kinetra::skeleton::CreateSkeletonPose(six, m_Allocator);
    // Ten transforms into six: the smaller count bounds the copy.
    kinetra::skeleton::SkeletonPoseCopy(source, shorter);
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_TRUE(SameBytes(shorter->m_X[i], source->m_X[i])) << "transform " << i;
    SkeletonPose* longer = kinetra::skeleton::CreateSkeletonPose(ten, m_Allocator);
    // Six transforms into ten: the last four keep the identity they were created with.
    kinetra::skeleton::SkeletonPoseCopy(shorter, longer);
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_TRUE(SameBytes(longer->m_X[i], i < 6 ? source->m_X[i] : xform())) << "transform " << i;

    // Through an index array; an index the destination lacks is skipped.
    SkeletonPose* indexed = kinetra::skeleton::CreateSkeletonPose(six, m_Allocator);
    // Source 0 goes to 3 and source 1 to 0. Index 6 is just past the six destination transforms
    // and −1 names none, so sources 2 and 3 go nowhere.
    const int32_t indices[4] = { 3, 0, 6, -1 };
    kinetra::skeleton::SkeletonPoseCopy(source, indexed, 4, indices);
    EXPECT_TRUE(SameBytes(indexed->m_X[3], source->m_X[0]));
    EXPECT_TRUE(SameBytes(indexed->m_X[0], source->m_X[1]));
    // The targets that no index names still hold the identity, so a skipped index has not written
    // elsewhere.
    for (uint32_t i : { 1u, 2u, 4u, 5u })
        EXPECT_TRUE(SameBytes(indexed->m_X[i], xform())) << "transform " << i;

    // By name ID: the first destination node of each source ID; unmatched ones keep theirs.
    SkeletonPose* byName = kinetra::skeleton::CreateSkeletonPose(six, m_Allocator);
    kinetra::skeleton::SkeletonPoseCopy(ten, source, six, byName);
    // Source 2 has ID 12, which is destination node 0.
    EXPECT_TRUE(SameBytes(byName->m_X[0], source->m_X[2]));
    // ID 10 is at destination nodes 2 and 3; the first takes the transform and node 3 stays as it
    // was.
    EXPECT_TRUE(SameBytes(byName->m_X[2], source->m_X[0]));
    EXPECT_TRUE(SameBytes(byName->m_X[4], source->m_X[8]));
    for (uint32_t i : { 1u, 3u, 5u })
        EXPECT_TRUE(SameBytes(byName->m_X[i], xform())) << "transform " << i;
}

TEST_F(KinetraSkeleton, SkeletonCopyFillsALargerSkeleton)
{
    Skeleton* source = CreateChainSkeleton(3, 2, m_Allocator);
    // The axes indices run against the node order, so a copy that renumbered them would be
    // noticed.
    source->m_Node[1].m_AxesId = 1;
    source->m_Node[2].m_AxesId = 0;
    source->m_AxesArray[0].m_Length = 0.5f;
    source->m_AxesArray[1].m_PreQ = float4(0, 1, 0, 0);
    source->m_AxesArray[1].m_Type = 1;
    // Room for two more nodes and one more axes record than the source has.
    Skeleton* destination = kinetra::skeleton::CreateSkeleton(5, 3, m_Allocator);
    kinetra::skeleton::SkeletonCopy(source, destination);
    // The counts become the source's, not the ones the destination was created with.
    ASSERT_EQ(destination->m_Count, 3u);
    ASSERT_EQ(destination->m_AxesCount, 2u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(destination->m_Node[i].m_ParentId, source->m_Node[i].m_ParentId);
        EXPECT_EQ(destination->m_Node[i].m_AxesId, source->m_Node[i].m_AxesId);
        EXPECT_EQ(destination->m_ID[i], source->m_ID[i]);
    }
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(memcmp(&destination->m_AxesArray[i], &source->m_AxesArray[i], sizeof(math::Axes)), 0) << "axes " << i;
}

TEST_F(KinetraSkeleton, ValidationRefusesWhatTheConversionsCannotTrust)
{
    // Each row changes one thing in a valid skeleton, pose or hand. logText is a piece of the
    // error expected for it, and null marks the row that must pass.
    const struct
    {
        const char* name;
        std::function<void(Skeleton*, SkeletonPose*, kinetra::hand::Hand*)> spoil;
        const char* logText;
    } cases[] = {
        { "well formed", [](Skeleton*, SkeletonPose*, kinetra::hand::Hand*) {}, nullptr },
        { "a parent after its child", [](Skeleton* s, SkeletonPose*, kinetra::hand::Hand*) { s->m_Node[2].m_ParentId = 3; }, "node 2 has parent 3" },
        { "a node its own parent", [](Skeleton* s, SkeletonPose*, kinetra::hand::Hand*) { s->m_Node[3].m_ParentId = 3; }, "node 3 has parent 3" },
        { "a second root", [](Skeleton* s, SkeletonPose*, kinetra::hand::Hand*) { s->m_Node[4].m_ParentId = -1; }, "node 4 has parent -1" },
        { "node 0 not the root", [](Skeleton* s, SkeletonPose*, kinetra::hand::Hand*) { s->m_Node[0].m_ParentId = 2; }, "node 0 must be the root" },
        { "an axes index at the axes count", [](Skeleton* s, SkeletonPose*, kinetra::hand::Hand*) { s->m_Node[1].m_AxesId = 3; }, "axes record 3 of 3" },
        { "an axes index below -1", [](Skeleton* s, SkeletonPose*, kinetra::hand::Hand*) { s->m_Node[4].m_AxesId = -2; }, "axes record -2 of 3" },
        { "nodes without their arrays", [](Skeleton* s, SkeletonPose*, kinetra::hand::Hand*) { s->m_ID = nullptr; }, "5 nodes without their arrays" },
        { "axes without their array", [](Skeleton* s, SkeletonPose*, kinetra::hand::Hand*) { s->m_AxesArray = nullptr; }, "3 axes records without their array" },
        { "a pose of another count", [](Skeleton*, SkeletonPose* p, kinetra::hand::Hand*) { p->m_Count = 4; }, "4 transforms for a skeleton of 5 nodes" },
        { "a pose without its array", [](Skeleton*, SkeletonPose* p, kinetra::hand::Hand*) { p->m_X = nullptr; }, "5 transforms without their array" },
        { "a hand index past the skeleton", [](Skeleton*, SkeletonPose*, kinetra::hand::Hand* h) { h->m_HandBoneIndex[7] = 5; },
            "Middle Intermediate names node 5 of a skeleton of 5 nodes" },
        { "a hand index below -1", [](Skeleton*, SkeletonPose*, kinetra::hand::Hand* h) { h->m_HandBoneIndex[0] = -3; }, "Thumb Proximal names node -3" },
    };
    // Everything is built anew for each row, so one row's damage cannot reach the next.
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        Skeleton* skeleton = CreateChainSkeleton(5, 3, m_Allocator);
        // Turns the chain into a tree with parents −1, 0, 1, 1 and 3, which still has every parent
        // before its child.
        skeleton->m_Node[3].m_ParentId = 1;
        // Nodes 1, 2 and 4 use axes records 2, 0 and 1, so the highest valid index is in use
        // before a row spoils one.
        skeleton->m_Node[1].m_AxesId = 2;
        skeleton->m_Node[2].m_AxesId = 0;
        skeleton->m_Node[4].m_AxesId = 1;
        SkeletonPose* pose = kinetra::skeleton::CreateSkeletonPose(skeleton, m_Allocator);
        kinetra::hand::Hand hand;
        // Two entries name real nodes, the second of them the last node of the skeleton, so the
        // valid row also covers the upper bound.
        hand.m_HandBoneIndex[3] = 2;
        hand.m_HandBoneIndex[4] = 4;
        row.spoil(skeleton, pose, &hand);

        TestLogCapture log;
        // The checks run in the order a later one relies on an earlier one, and && stops at the
        // first refusal.
        const bool valid = kinetra::skeleton::ValidateSkeleton(*skeleton, "Walker.avatar") &&
            kinetra::skeleton::ValidateSkeletonPose(*pose, *skeleton, "Walker.avatar") && kinetra::hand::ValidateHand(hand, *skeleton, "Walker.avatar");
        EXPECT_EQ(valid, row.logText == nullptr);
        // A refused row logs its owner exactly once, since no later check runs; a valid row must
        // not log it at all.
        EXPECT_EQ(log.Count("Walker.avatar"), row.logText == nullptr ? 0 : 1);
        if (row.logText != nullptr)
        {
            EXPECT_TRUE(log.Contains(row.logText)) << log.Text();
        }
    }
}

TEST_F(KinetraSkeleton, BlobLaysOutRecordThenNodesIDsAndAxes)
{
    Skeleton* skeleton = CreateChainSkeleton(3, 2, m_Allocator);
    skeleton->m_Node[1].m_AxesId = 0;
    skeleton->m_Node[2].m_AxesId = 1;
    skeleton->m_AxesArray[1].m_Length = 2.5f;
    skeleton->m_AxesArray[1].m_Type = 1;
    skeleton->m_AxesArray[1].m_Limit.m_Max = float4(0.5f, 0.6f, 0.7f, 0.0f);
    SkeletonPose* pose = kinetra::skeleton::CreateSkeletonPose(skeleton, m_Allocator);
    // Three different values, so that reading the wrong component gives a wrong number.
    pose->m_X[2].t = float4(1.0f, 2.0f, 3.0f, 0.0f);

    kinetra::memory::KinetraAllocator engine(kMemAnimation);
    size_t size = 0;
    Skeleton* blob = CopyBlob(*skeleton, engine, size);
    ASSERT_NE(blob, nullptr);
    // The 64-byte record; 3 nodes of 8 bytes at 64; 3 IDs at 88; 2 axes of 96 at the next 16-byte
    // boundary, 112.
    EXPECT_EQ(size, 112u + 2 * 96);
    EXPECT_EQ(ReadAt<uint32_t>(blob, 0), 3u);
    // The three offsets are 56, 64 and 64, each counted from its own field at 8, 24 and 48.
    EXPECT_EQ(ReadAt<int64_t>(blob, 8), 64 - 8);
    EXPECT_EQ(ReadAt<int64_t>(blob, 24), 88 - 24);
    EXPECT_EQ(ReadAt<uint32_t>(blob, 40), 2u);
    EXPECT_EQ(ReadAt<int64_t>(blob, 48), 112 - 48);
    // Pairs of parent and axes index: the root has neither, node 1 has 0 and 0, node 2 has 1 and
    // 1.
    const int32_t nodes[6] = { -1, -1, 0, 0, 1, 1 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ReadAt<int32_t>(blob, 64 + 4 * i), nodes[i]) << "node word " << i;
    // The third ID is 8 bytes into the IDs, and the chain helper numbers them from 2000.
    EXPECT_EQ(ReadAt<uint32_t>(blob, 88 + 8), 2002u);
    // Axes: pre, post, sign, minimum, maximum, length, type.
    EXPECT_EQ(ReadAt<float>(blob, 112 + 96 + 64 + 4), 0.6f);
    // The second axes record starts at 112 + 96 = 208. Its length comes after five values of 16
    // bytes, and the type follows 4 bytes later.
    EXPECT_EQ(ReadAt<float>(blob, 112 + 96 + 80), 2.5f);
    EXPECT_EQ(ReadAt<uint32_t>(blob, 112 + 96 + 84), 1u);
    // The w of the first record's pre-rotation, still the identity's 1 because this test leaves it
    // alone.
    EXPECT_EQ(ReadAt<float>(blob, 112 + 12), 1.0f);

    size_t poseSize = 0;
    SkeletonPose* poseBlob = CopyBlob(*pose, engine, poseSize);
    ASSERT_NE(poseBlob, nullptr);
    // The pose record is 32 bytes, so the transforms can follow at once on a 16-byte boundary, for
    // 176 bytes in all.
    EXPECT_EQ(poseSize, 32u + 3 * 48);
    EXPECT_EQ(ReadAt<uint32_t>(poseBlob, 0), 3u);
    EXPECT_EQ(ReadAt<int64_t>(poseBlob, 8), 32 - 8);
    // Transform 2 starts at 32 + 96 = 128 with its translation, whose y is 4 bytes further on.
    EXPECT_EQ(ReadAt<float>(poseBlob, 32 + 2 * 48 + 4), 2.0f);
    engine.Deallocate(blob);
    engine.Deallocate(poseBlob);

    // An empty skeleton is its record alone, with null arrays.
    Skeleton* empty = kinetra::skeleton::CreateSkeleton(0, 0, m_Allocator);
    // size is reused: CopyBlob overwrites the value left from the full skeleton.
    Skeleton* emptyBlob = CopyBlob(*empty, engine, size);
    EXPECT_EQ(size, 64u);
    EXPECT_TRUE(emptyBlob->m_Node.IsNull());
    EXPECT_TRUE(emptyBlob->m_AxesArray.IsNull());
    engine.Deallocate(emptyBlob);
}

TEST_F(KinetraSkeleton, MovedBlobCopiesConvertAsTheOriginal)
{
    Random random(60);
    Skeleton* skeleton = CreateRandomSkeleton(60, random, m_Allocator);
    SkeletonPose* local = kinetra::skeleton::CreateSkeletonPose(skeleton, m_Allocator);
    for (uint32_t i = 0; i < local->m_Count; ++i)
        local->m_X[i] = random.Transform(1.0f);
    // The reference result is computed from the original records, before any copy exists.
    SkeletonPose* expected = kinetra::skeleton::CreateSkeletonPose(skeleton, m_Allocator);
    kinetra::skeleton::SkeletonPoseComputeGlobal(skeleton, local, expected);

    kinetra::memory::KinetraAllocator engine(kMemAnimation);
    size_t skeletonSize = 0, poseSize = 0;
    Skeleton* skeletonBlob = CopyBlob(*skeleton, engine, skeletonSize);
    SkeletonPose* poseBlob = CopyBlob(*local, engine, poseSize);
    ASSERT_TRUE(skeletonBlob != nullptr && poseBlob != nullptr);
    // Storage of float4 gives the moved records their 16-byte alignment. The extra element covers
    // a size that is not a multiple of 16: 100 bytes would get 7 elements, 112 bytes.
    std::vector<math::float4> movedSkeleton(skeletonSize / 16 + 1), movedPose(poseSize / 16 + 1);
    memcpy(static_cast<void*>(movedSkeleton.data()), skeletonBlob, skeletonSize);
    memcpy(static_cast<void*>(movedPose.data()), poseBlob, poseSize);
    // The first copies are gone: the moved ones must resolve inside themselves.
    memset(static_cast<void*>(skeletonBlob), 0xFF, skeletonSize);
    // Overwritten before it is freed, so that a stale pointer would meet wrong values even while
    // the freed memory stays readable.
    memset(static_cast<void*>(poseBlob), 0xFF, poseSize);
    engine.Deallocate(skeletonBlob);
    engine.Deallocate(poseBlob);

    const Skeleton* movedSkeletonRecord = reinterpret_cast<const Skeleton*>(movedSkeleton.data());
    SkeletonPose* movedPoseRecord = reinterpret_cast<SkeletonPose*>(movedPose.data());
    // The moved pose is both input and output, while the reference was written to a separate pose,
    // so this also shows that converting in place gives the same result.
    kinetra::skeleton::SkeletonPoseComputeGlobal(movedSkeletonRecord, movedPoseRecord, movedPoseRecord);
    // Compared byte for byte with no tolerance, as the same inputs must go through the same
    // arithmetic.
    for (uint32_t i = 0; i < 60; ++i)
        EXPECT_TRUE(SameBytes(movedPoseRecord->m_X[i], expected->m_X[i])) << "node " << i;
}
}
