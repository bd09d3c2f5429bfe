// The human model's tables and records: the lookups as listed, the tables' agreement with each
// other and across the body's sides, creation and destruction, the queries on a human's axes,
// the blob layout of the human and its poses, and the validation that loaders run.
#include "Runtime/kinetra/human/human.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/kinetra/human/humanoidTestFixture.h"
#include "Runtime/kinetra/human/humanpose.h"
#include "Runtime/kinetra/human/humansetup.h"
#include "Runtime/kinetra/memory/allocatorTestUtility.h"
#include "Runtime/kinetra/memory/kinetraallocator.h"
#include "Runtime/kinetra/skeleton/skeletonTestUtility.h"
#include "Runtime/kinetra/skeleton/skeletonaxes.h"
#include "Tests/Framework/TestLogCapture.h"

using kinetra::human::Human;
using kinetra::skeleton::SetupAxesInfo;
using math::float4;
using math::xform;

namespace humantest
{
namespace
{
// Radians in one degree. The axes set-up rows hold their limits in degrees while GetMuscleRange
// answers in radians, so a limit of -90 is expected as about -1.5708.
const float kDegrees = 0.0174532924f;

// Names a left bone's or muscle's counterpart: "Left Toes Up-Down" becomes "Right Toes Up-Down".
// Only the first "Left" is replaced and a text without one comes back unchanged. It suits the limb
// names only, since "Jaw Left-Right" would turn into "Jaw Right-Right".
std::string LeftToRight(std::string text)
{
    const size_t at = text.find("Left");
    if (at != std::string::npos)
        text.replace(at, 4, "Right");
    return text;
}
}

// Everything the table needs from the new human is read into locals first, because the human is
// destroyed before the table is built. The table itself then reads the allocator's count once more
// to see the block returned.
TEST(KinetraHuman, TablesAndRecordsAreAsListed)
{
    // The budget is well above the single block this human takes, so the block count checked below
    // comes from what CreateHuman asked for and not from the limit.
    kinetra_test::BudgetAllocator allocator(10);
    Human* empty = kinetra::human::CreateHuman(nullptr, nullptr, 0, 0, allocator);
    ASSERT_NE(empty, nullptr);
    float massSum = 0.0f;
    for (float mass : empty->m_HumanBoneMass)
        massSum += mass;
    // A new human maps its bones to node -1, so the Chest is absent here and GetAxes has to answer
    // with default axes instead of indexing a skeleton, which this human does not have.
    const math::Axes absentAxes = kinetra::human::GetAxes(empty, kinetra::human::kChest);
    // Both start at 0 so that the expected 1 and -1 can only have been written by the call. A
    // minimum above the maximum is how the range of a muscle without its bone is told from a real
    // one.
    float rangeMin = 0.0f, rangeMax = 0.0f;
    kinetra::human::GetMuscleRange(empty, 3, &rangeMin, &rangeMax);
    const kinetra::HumanPoseMask full = kinetra::human::FullBodyMask();
    const bool arraysNull = empty->m_Handles.IsNull() && empty->m_ColliderArray.IsNull() && empty->m_HandlesCount == 0 && empty->m_ColliderCount == 0;
    // Counted before DestroyHuman; the table's later call to LiveCount gives the figure after it.
    const size_t blocksWhileAlive = allocator.LiveCount();
    const float hipsMass = empty->m_HumanBoneMass[kinetra::human::kHips];
    kinetra::human::DestroyHuman(empty, allocator);

    // Integers, floats, flags and mask words share one table as doubles. A double holds each
    // 32-bit value exactly, so 0xFFFFFFFF loses nothing. The two mask words have 32 and 27 bits
    // set, 59 in total.
    const struct
    {
        const char* name;
        double actual;
        double expected;
    } cases[] = {
        { "MuscleFromBone(LeftLowerLeg, y)", (double)kinetra::human::MuscleFromBone(kinetra::human::kLeftLowerLeg, 1), -1 },
        { "MuscleFromBone(LeftLowerLeg, z)", (double)kinetra::human::MuscleFromBone(kinetra::human::kLeftLowerLeg, 2), 21 },
        { "MuscleFromBone(LeftLowerLeg, x)", (double)kinetra::human::MuscleFromBone(kinetra::human::kLeftLowerLeg, 0), 22 },
        { "MuscleFromBone(Hips, x)", (double)kinetra::human::MuscleFromBone(kinetra::human::kHips, 0), -1 },
        { "MuscleFromBone(Hips, y)", (double)kinetra::human::MuscleFromBone(kinetra::human::kHips, 1), -1 },
        { "MuscleFromBone(Hips, z)", (double)kinetra::human::MuscleFromBone(kinetra::human::kHips, 2), -1 },
        { "MuscleFromBone(LeftFoot, y)", (double)kinetra::human::MuscleFromBone(kinetra::human::kLeftFoot, 1), 24 },
        { "MuscleFromBone past the bones", (double)kinetra::human::MuscleFromBone(24, 2), -1 },
        { "MuscleFromBone past the axes", (double)kinetra::human::MuscleFromBone(kinetra::human::kSpine, 3), -1 },
        { "BoneFromMuscle(25)", (double)kinetra::human::BoneFromMuscle(25), kinetra::human::kLeftToes },
        { "BoneFromMuscle(51)", (double)kinetra::human::BoneFromMuscle(51), kinetra::human::kRightHand },
        { "BoneFromMuscle(52)", (double)kinetra::human::BoneFromMuscle(52), -1 },
        { "sum of a new human's masses", (double)massSum, 1.0 },
        { "a new human's Hips mass", (double)hipsMass, 12.0 / 82.5 },
        { "FullBodyMask word0", (double)full.word(0), (double)0xFFFFFFFFu },
        { "FullBodyMask word1", (double)full.word(1), (double)0x07FFFFFFu },
        { "GetAxes of an absent bone: length", (double)absentAxes.m_Length, 1 },
        { "GetAxes of an absent bone: type", (double)absentAxes.m_Type, 3 },
        { "GetAxes of an absent bone: post-rotation w", (double)absentAxes.m_PostQ.w, 1 },
        { "GetMuscleRange of an absent bone: minimum", (double)rangeMin, 1 },
        { "GetMuscleRange of an absent bone: maximum", (double)rangeMax, -1 },
        { "CreateHuman with no handles or colliders leaves both arrays null", arraysNull ? 1.0 : 0.0, 1 },
        { "CreateHuman with no handles or colliders takes one block", (double)blocksWhileAlive, 1 },
        { "DestroyHuman gives back that block", (double)allocator.LiveCount(), 0 },
        { "ComputeHierarchicMass(Hips)", (double)[] { float masses[24]; return kinetra::human::ComputeHierarchicMass(0, masses); }(), 82.5 },
    };
    // The tolerance is there for the float results such as the mass sum; for whole numbers 1e-6
    // amounts to equality.
    for (const auto& row : cases)
        EXPECT_NEAR(row.actual, row.expected, 1e-6) << row.name;

    // Bone indices a human cannot do without, 15 of the 24. The other nine, which are 8, 9, 11, 12
    // and 19 to 23, may be missing; 23 is the Jaw, as the name check below shows.
    const std::set<int32_t> required = { 0, 1, 2, 3, 4, 5, 6, 7, 10, 13, 14, 15, 16, 17, 18 };
    for (int32_t bone = 0; bone < kinetra::human::kLastBone; ++bone)
        EXPECT_EQ(kinetra::human::RequiredBone((uint32_t)bone), required.count(bone) == 1) << kinetra::human::BoneName((uint32_t)bone);
    // Index 24 is one past the last bone. The lookups answer false or null there instead of
    // reading beyond their tables, and MuscleName does the same at 52.
    EXPECT_FALSE(kinetra::human::RequiredBone(24));
    EXPECT_STREQ(kinetra::human::BoneName(0), "Hips");
    EXPECT_STREQ(kinetra::human::BoneName(23), "Jaw");
    EXPECT_EQ(kinetra::human::BoneName(24), nullptr);
    EXPECT_STREQ(kinetra::human::MuscleName(0), "Spine Front-Back");
    EXPECT_STREQ(kinetra::human::MuscleName(17), "Jaw Left-Right");
    EXPECT_STREQ(kinetra::human::MuscleName(25), "Left Toes Up-Down");
    EXPECT_STREQ(kinetra::human::MuscleName(39), "Left Forearm Stretch");
    EXPECT_STREQ(kinetra::human::MuscleName(51), "Right Hand In-Out");
    EXPECT_EQ(kinetra::human::MuscleName(52), nullptr);
}

// The tables are written out separately, so a change to one can leave another behind. These checks
// tie them together: bone to muscle and back, left to right, parent to child, and axis limits to
// muscles.
TEST(KinetraHuman, TablesAgreeWithEachOtherAndAcrossTheSides)
{
    // Bone2DoF is the inverse of the muscles' bones and axes.
    int32_t musclesSeen = 0;
    for (int32_t bone = 0; bone < kinetra::human::kLastBone; ++bone)
    {
        for (int32_t axis = 0; axis < 3; ++axis)
        {
            // -1 means that this axis of the bone has no muscle. It must be skipped, since it
            // would index the reverse tables before their start.
            const int32_t muscle = kinetra::human::MuscleFromBone(bone, axis);
            if (muscle == -1)
                continue;
            ++musclesSeen;
            EXPECT_EQ(kinetra::human::DoF2Bone[muscle], bone) << "muscle " << muscle;
            EXPECT_EQ(kinetra::human::DoF2BoneDoFIndex[muscle], axis) << "muscle " << muscle;
        }
        // Every bone but Hips has a Z muscle.
        EXPECT_EQ(kinetra::human::MuscleFromBone(bone, 2) != -1, bone != kinetra::human::kHips) << kinetra::human::BoneName((uint32_t)bone);
    }
    // The count completes the inverse check. Two bone axes sharing one muscle would already have
    // failed the reverse lookup above, so seeing kLastDoF muscles means that each was reached once
    // and none was left out.
    EXPECT_EQ(musclesSeen, kinetra::human::kLastDoF);

    // The right leg and arm repeat the left ones' axes in the same order.
    const struct
    {
        // First muscle of the left limb; right is the first of its counterpart and count is how
        // many follow in step. The row { 18, 26, 8 } pairs 18 with 26 up to 25 with 33, and { 34,
        // 43, 9 } pairs 34 with 43 up to 42 with 51.
        int32_t left;
        int32_t right;
        int32_t count;
    } groups[] = { { 18, 26, 8 }, { 34, 43, 9 } };
    for (const auto& group : groups)
    {
        for (int32_t i = 0; i < group.count; ++i)
        {
            const int32_t left = group.left + i;
            const int32_t right = group.right + i;
            // The left side is a std::string, so this compares the characters and not the
            // addresses of the names.
            EXPECT_EQ(LeftToRight(kinetra::human::MuscleName((uint32_t)left)), kinetra::human::MuscleName((uint32_t)right)) << "muscle " << right;
            EXPECT_EQ(LeftToRight(kinetra::human::BoneName((uint32_t)kinetra::human::DoF2Bone[left])),
                kinetra::human::BoneName((uint32_t)kinetra::human::DoF2Bone[right])) << "muscle " << right;
            EXPECT_EQ(kinetra::human::DoF2BoneDoFIndex[left], kinetra::human::DoF2BoneDoFIndex[right]) << "muscle " << right;
        }
    }

    // Every bone but Hips is the child of exactly one bone, and the children's masses add up.
    std::vector<int32_t> parents(kinetra::human::kLastBone, -1);
    for (int32_t bone = 0; bone < kinetra::human::kLastBone; ++bone)
    {
        // A row holds the number of children followed by three slots for their bone indices.
        const int32_t* row = kinetra::human::BoneChildren[bone];
        // Asserted, not just expected, because the loop below trusts this count and a larger one
        // would read past the row's four entries.
        ASSERT_LE(row[0], 3);
        for (int32_t i = 0; i < row[0]; ++i)
        {
            // A parent already set means that the bone is listed twice, under two bones or within
            // one row.
            EXPECT_EQ(parents[row[i + 1]], -1) << kinetra::human::BoneName((uint32_t)row[i + 1]);
            parents[row[i + 1]] = bone;
        }
        // Unused slots hold 0, which is also the index of Hips. The count in front is therefore
        // what ends the list, not a zero entry.
        for (int32_t i = row[0]; i < 3; ++i)
            EXPECT_EQ(row[i + 1], 0) << "unused child entry of " << kinetra::human::BoneName((uint32_t)bone);
    }
    // Starts at 1 because bone 0 is Hips, the root of the tree, which has no parent to find.
    for (int32_t bone = 1; bone < kinetra::human::kLastBone; ++bone)
        EXPECT_NE(parents[bone], -1) << kinetra::human::BoneName((uint32_t)bone);
    const struct
    {
        int32_t bone;
        // Mass of the bone together with everything below it, in the table's own units and not as
        // the fractions a human stores. For Hips, 82.5 is its own 12 plus 40.5 for the Spine and
        // 15 for each leg; its stored fraction is 12 / 82.5.
        float subtreeMass;
    } subtrees[] = { { kinetra::human::kHips, 82.5f }, { kinetra::human::kLeftUpperLeg, 15.0f }, { kinetra::human::kSpine, 40.5f },
        { kinetra::human::kChest, 38.0f }, { kinetra::human::kHead, 4.0f }, { kinetra::human::kRightUpperArm, 4.0f }, { kinetra::human::kJaw, 0.0f } };
    float masses[kinetra::human::kLastBone];
    // One call from the root fills in the whole tree. The array is not initialised beforehand, so
    // the rows can only be read because the recursion from Hips reaches their bones.
    kinetra::human::ComputeHierarchicMass(kinetra::human::kHips, masses);
    for (const auto& row : subtrees)
        EXPECT_FLOAT_EQ(masses[row.bone], row.subtreeMass) << kinetra::human::BoneName((uint32_t)row.bone);

    // Axes set-up rows as stored: unnormalised pre-rotations, type 1, per-side signs.
    const struct
    {
        int32_t bone;
        // Flattened in the order pre-rotation x, y, z, w, then main axis, minimum, maximum and
        // sign, three values each. In the first row the Z limits are entries 9 and 12, -90 and 50
        // degrees, the same range that muscle 18 is expected to have in the query test below.
        float values[16];
        int32_t forceAxis;
    } rows[] = {
        { kinetra::human::kLeftUpperLeg, { -0.268f, 0, 0, 1, 1, 0, 0, -60, -60, -90, 60, 60, 50, 1, 1, 1 }, 0 },
        { kinetra::human::kRightLowerLeg, { 0.839f, 0, 0, 1, 1, 0, 0, -90, 0, -80, 90, 0, 80, -1, 1, -1 }, 0 },
        { kinetra::human::kLeftFoot, { 0, 0, 0, 1, 1, 0, 0, 0, -30, -50, 0, 30, 50, 1, 1, 1 }, -2 },
        { kinetra::human::kHead, { 0, 0, 0, 1, -1, 0, 0, -40, -40, -40, 40, 40, 40, 1, 1, 1 }, 2 },
        { kinetra::human::kRightUpperArm, { 0, -0.268f, -0.364f, 1, 0, 0, 1, -90, -100, -60, 90, 100, 100, -1, 1, 1 }, 0 },
        { kinetra::human::kLeftLowerArm, { 0, 0.839f, 0, 1, 0, 1, 0, -90, 0, -80, 90, 0, 80, 1, 1, -1 }, 0 },
        { kinetra::human::kRightEye, { 0, 0, 0, 1, 1, 0, 0, 0, -20, -10, 0, 20, 15, 1, -1, -1 }, 3 },
        { kinetra::human::kJaw, { 0.09f, 0, 0, 1, 1, 0, 0, 0, -10, -10, 0, 10, 10, 1, 1, -1 }, 3 },
    };
    for (const auto& row : rows)
    {
        const SetupAxesInfo& info = kinetra::human::GetAxeInfo((uint32_t)row.bone);
        // Must list the fields in the same order as the rows above, because they are compared by
        // position.
        const float values[16] = { info.m_PreQ[0], info.m_PreQ[1], info.m_PreQ[2], info.m_PreQ[3], info.m_MainAxis[0], info.m_MainAxis[1],
            info.m_MainAxis[2], info.m_Min[0], info.m_Min[1], info.m_Min[2], info.m_Max[0], info.m_Max[1], info.m_Max[2], info.m_Sgn[0], info.m_Sgn[1],
            info.m_Sgn[2] };
        // Compared exactly: the values are stored constants, not results of arithmetic, so even a
        // normalised pre-rotation would show up as a difference.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(values[i], row.values[i]) << kinetra::human::BoneName((uint32_t)row.bone) << " value " << i;
        EXPECT_EQ(info.m_ForceAxis, row.forceAxis) << kinetra::human::BoneName((uint32_t)row.bone);
    }
    for (uint32_t bone = 0; bone < (uint32_t)kinetra::human::kLastBone; ++bone)
    {
        EXPECT_EQ(kinetra::human::GetAxeInfo(bone).m_Type, 1) << kinetra::human::BoneName(bone);
        // An axis without a muscle has the range (0, 0).
        for (int32_t axis = 0; axis < 3; ++axis)
        {
            // One limit other than 0 is enough to count as a range, so an axis that moves only one
            // way from zero would still need a muscle.
            const bool hasRange = kinetra::human::GetAxeInfo(bone).m_Min[axis] != 0.0f || kinetra::human::GetAxeInfo(bone).m_Max[axis] != 0.0f;
            // Hips is left out of the rule: it has no muscle on its three axes, whatever its row
            // holds.
            if (bone != (uint32_t)kinetra::human::kHips)
            {
                EXPECT_EQ(hasRange, kinetra::human::MuscleFromBone((int32_t)bone, axis) != -1) << kinetra::human::BoneName(bone) << " axis " << axis;
            }
        }
    }

    const struct
    {
        int32_t goal;
        float4 offset;
        // Bone indices belonging to the goal. The first and last entries name the same bone, and
        // the chains of goals 1 and 3 are those of 0 and 2 with each index one higher.
        int32_t chain[4];
    } goals[] = {
        { 0, float4(0.5f, -0.5f, 0.5f, 0.5f), { 5, 1, 3, 5 } },
        { 1, float4(0.5f, -0.5f, 0.5f, 0.5f), { 6, 2, 4, 6 } },
        { 2, float4(0.707107f, 0, 0.707107f, 0), { 17, 13, 15, 17 } },
        { 3, float4(0, 0.707107f, 0, 0.707107f), { 18, 14, 16, 18 } },
    };
    for (const auto& row : goals)
    {
        // The tolerance of 0 asks for the stored constants themselves. Goals 0 and 1 share one
        // offset, while 2 and 3 each have their own.
        skeletontest::ExpectFloat4Near(kinetra::human::HumanGetGoalOrientationOffset(row.goal), row.offset, 0.0f);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(kinetra::human::s_HumanGoalInfo[row.goal][i], row.chain[i]) << "goal " << row.goal;
    }
}

// CreateHuman takes several blocks, so a failure part way through must release those it already
// has. The helper tries this and returns how many allocations a complete creation needs.
TEST(KinetraHuman, CreateGivesBackEverythingWhenAnAllocationFails)
{
    const int needed = skeletontest::ExpectCreateGivesBackOnFailure(
        [](kinetra::memory::Allocator& allocator) { return kinetra::human::CreateHuman(nullptr, nullptr, 2, 3, allocator) != nullptr; }, 5);
    // One block for the human and one for each of the two arrays, whatever their lengths; without
    // handles and colliders the first test counts a single block.
    EXPECT_EQ(needed, 3);

    // A budget of exactly the number found above must be enough, which confirms it from the other
    // side.
    kinetra_test::BudgetAllocator allocator(3);
    Human* human = kinetra::human::CreateHuman(nullptr, nullptr, 2, 3, allocator);
    ASSERT_NE(human, nullptr);
    EXPECT_EQ(human->m_HandlesCount, 2u);
    EXPECT_EQ(human->m_ColliderCount, 3u);
    // The human and its colliders must start on 16-byte boundaries. The blob test below keeps to
    // the same rule when it picks a place for its moved copy.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(human) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(human->m_ColliderArray.Get()) % 16, 0u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(skeletontest::SameBytes(human->m_Handles[i].m_X, xform()));
        // 0xFFFFFFFF is -1 as an unsigned number: a new handle hangs on no bone. ValidateHuman
        // refuses such a handle and reports it as bone -1, so a parent has to be set before the
        // human is used.
        EXPECT_EQ(human->m_Handles[i].m_ParentHumanIndex, 0xFFFFFFFFu);
        EXPECT_EQ(human->m_Handles[i].m_ID, 0xFFFFFFFFu);
    }
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(skeletontest::SameBytes(human->m_ColliderArray[i].m_X, xform()));
        EXPECT_EQ(human->m_ColliderArray[i].m_Type, 1u);
    }
    for (int32_t bone = 0; bone < kinetra::human::kLastBone; ++bone)
    {
        // -1 stands for "no node" here and "no collider" in the line below. 0 would not do, as it
        // is a valid index for both.
        EXPECT_EQ(human->m_HumanBoneIndex[bone], -1);
        EXPECT_EQ(human->m_ColliderIndex[bone], -1);
    }
    EXPECT_EQ(human->m_Scale, 1.0f);
    EXPECT_EQ(human->m_ArmTwist, 0.5f);
    EXPECT_EQ(human->m_ArmStretch, 0.05f);
    EXPECT_EQ(human->m_FeetSpacing, 0.0f);
    EXPECT_FALSE(human->m_HasLeftHand || human->m_HasRightHand);
    kinetra::human::DestroyHuman(human, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
    // Destroying a null human must be accepted and do nothing, so callers need no check of their
    // own after a failed creation.
    kinetra::human::DestroyHuman(nullptr, allocator);
}

// The humanoid is built without a Chest so that one muscle, number 3, has no bone to read from
// while the others do.
TEST(KinetraHuman, QueriesReadTheBonesOwnAxes)
{
    Humanoid humanoid(HumanoidOptions().Turned().Without(kinetra::human::kChest));
    const Human* human = humanoid.m_Human;
    const kinetra::skeleton::Skeleton* skeleton = humanoid.m_Skeleton;

    // Limits in radians from the set-up rows, per muscle axis.
    const struct
    {
        int32_t muscle;
        float min;
        float max;
    } ranges[] = { { 18, -90, 50 }, { 19, -60, 60 }, { 20, -60, 60 }, { 21, -80, 80 }, { 35, -15, 15 }, { 40, -90, 90 }, { 51, -40, 40 }, { 3, 1, -1 } };
    for (const auto& row : ranges)
    {
        float min = 0.0f, max = 0.0f;
        kinetra::human::GetMuscleRange(human, row.muscle, &min, &max);
        // The expected 1 and -1 of muscle 3 mark an absent bone and are not angles, so they are
        // not converted. Muscle 18, for example, expects -90 and 50 degrees, about -1.5708 and
        // 0.8727 radians.
        const float scale = row.muscle == 3 ? 1.0f : kDegrees;
        EXPECT_NEAR(min, row.min * scale, 1e-6f) << kinetra::human::MuscleName((uint32_t)row.muscle);
        EXPECT_NEAR(max, row.max * scale, 1e-6f) << kinetra::human::MuscleName((uint32_t)row.muscle);
    }

    skeletontest::Random random(161);
    for (int32_t bone = 0; bone < kinetra::human::kLastBone; ++bone)
    {
        const int32_t node = humanoid.Node(bone);
        // The bone left out has no node, and a negative index must not reach the node array.
        if (node < 0)
            continue;
        // The way from a bone to its axes goes through two indices: the bone gives a node, and the
        // node's m_AxesId gives the record. GetAxes has to follow the same path.
        const math::Axes& stored = skeleton->m_AxesArray[skeleton->m_Node[node].m_AxesId];
        const math::Axes copy = kinetra::human::GetAxes(human, bone);
        EXPECT_TRUE(SameAxes(copy, stored)) << kinetra::human::BoneName((uint32_t)bone);

        const float4 q = random.Rotation();
        const float4 added = kinetra::human::AddAxis(human, node, q);
        // AddAxis appends the bone's post-rotation on the right, q ⊗ postQ, and normalises.
        // RemoveAxis is then given that result and has to return to q, so the pair is checked as a
        // round trip.
        skeletontest::ExpectFloat4Near(added, math::quatNormalize(math::quatMul(q, stored.m_PostQ)), 1e-6f);
        EXPECT_GT(skeletontest::RotationMatch(kinetra::human::RemoveAxis(human, node, added), q), 1.0f - 1e-6f) << kinetra::human::BoneName((uint32_t)bone);
    }
    // A node without axes record has an identity frame.
    const int32_t headTop = humanoid.NodeNamed("HeadTop");
    const float4 q = random.Rotation();
    // With an identity post-rotation there is nothing to append or take off, so both calls hand
    // the rotation back as it came.
    skeletontest::ExpectFloat4Near(kinetra::human::AddAxis(human, headTop, q), q, 1e-6f);
    skeletontest::ExpectFloat4Near(kinetra::human::RemoveAxis(human, headTop, q), q, 1e-6f);
}

TEST(KinetraHuman, HandlesAreExpressedInTheirBonesAxesFrame)
{
    Humanoid humanoid(HumanoidOptions().Turned());
    Human* human = humanoid.m_Human;
    skeletontest::Random random(162);
    kinetra::human::Handle handles[3];
    const int32_t bones[3] = { kinetra::human::kLeftHand, kinetra::human::kHead, kinetra::human::kRightFoot };
    for (int i = 0; i < 3; ++i)
    {
        // The scale of 1.5 differs from 1 so that a handle scale dropped from the result would be
        // noticed.
        handles[i].m_X = xform(random.Vector(0.2f), random.Rotation(), float4(1.5f, 1.5f, 1.5f, 1.0f));
        handles[i].m_ParentHumanIndex = (uint32_t)bones[i];
        handles[i].m_ID = 100u + (uint32_t)i;
    }
    // The human only borrows this local array. It is declared after the humanoid and so goes out
    // of scope first, which is why the pointer is cleared again at the end.
    human->m_Handles = handles;
    human->m_HandlesCount = 3;
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(kinetra::human::BoneName((uint32_t)bones[i]));
        // The argument is the handle's index, not a bone; the bone comes from the handle's
        // m_ParentHumanIndex.
        const xform result = kinetra::human::NormalizedHandleX(human, i);
        // In the DoF frame of the bone's rest transform: t = conj(postQ)·(P.s ⊙ h.t), q = conj(postQ) ⊗ h.q.
        const xform& rest = human->m_SkeletonPose->m_X[humanoid.Node(bones[i])];
        // The expected result is worked out in double precision with Imath, independently of the
        // maths under test. Normalising removes the float rounding in the stored quaternion.
        const Imath::Quatd post = skeletontest::ToImathQuat(kinetra::human::GetAxes(human, bones[i]).m_PostQ).normalized();
        // The bone's rest scale applies along the bone's own axes, so it must come before the
        // rotation. With a non-uniform scale the other order would give a different point.
        const Imath::V3d scaled(rest.s.x * handles[i].m_X.t.x, rest.s.y * handles[i].m_X.t.y, rest.s.z * handles[i].m_X.t.z);
        const Imath::V3d t = post.inverse().rotateVector(scaled);
        const Imath::Quatd q = post.inverse() * skeletontest::ToImathQuat(handles[i].m_X.q);
        EXPECT_NEAR(result.t.x, t.x, 1e-5);
        EXPECT_NEAR(result.t.y, t.y, 1e-5);
        EXPECT_NEAR(result.t.z, t.z, 1e-5);
        // The absolute value of the dot product, because q and -q are the same rotation and either
        // may come back.
        EXPECT_GT(std::fabs(result.q.w * q.r + result.q.x * q.v.x + result.q.y * q.v.y + result.q.z * q.v.z), 1.0 - 1e-6);
        // The scales are simply multiplied per component and are not turned into the axes frame: a
        // rest scale of 1 gives the handle's own 1.5.
        skeletontest::ExpectFloat4Near(result.s, rest.s * handles[i].m_X.s, 1e-6f);
    }
    human->m_Handles = nullptr;
    human->m_HandlesCount = 0;
}

// The destination lacks two bones that the source has, so the copy has to pair the records by
// human bone and look up the node and the axes index in each skeleton separately.
TEST(KinetraHuman, CopyAxesCopiesTheBonesBothHave)
{
    Humanoid source(HumanoidOptions().Turned());
    Humanoid destination(HumanoidOptions().Without(kinetra::human::kChest).Without(kinetra::human::kLeftEye));
    const kinetra::skeleton::Skeleton* to = destination.m_Skeleton;
    // A snapshot of the records before the copy, against which those that must stay untouched are
    // compared.
    std::vector<math::Axes> before(to->m_AxesArray.Get(), to->m_AxesArray.Get() + to->m_AxesCount);
    // A bone whose destination node has no axes record is left alone.
    const int32_t jawAxes = to->m_Node[destination.Node(kinetra::human::kJaw)].m_AxesId;
    to->m_Node[destination.Node(kinetra::human::kJaw)].m_AxesId = -1;

    kinetra::human::HumanCopyAxes(source.m_Human, destination.m_Human);
    for (int32_t bone = 0; bone < kinetra::human::kLastBone; ++bone)
    {
        const int32_t node = destination.Node(bone);
        // The Jaw is skipped along with the missing bones because its axes index is -1 at this
        // point. Its record is checked after the loop through the index kept in jawAxes.
        if (node < 0 || bone == kinetra::human::kJaw)
            continue;
        const math::Axes from = kinetra::human::GetAxes(source.m_Human, bone);
        EXPECT_TRUE(SameAxes(to->m_AxesArray[to->m_Node[node].m_AxesId], from)) << kinetra::human::BoneName((uint32_t)bone);
    }
    EXPECT_TRUE(SameAxes(to->m_AxesArray[jawAxes], before[(size_t)jawAxes]));
    // The fingers are the hands' to copy.
    const int32_t thumbAxes = to->m_Node[destination.FingerNode(true, 0)].m_AxesId;
    EXPECT_TRUE(SameAxes(to->m_AxesArray[thumbAxes], before[(size_t)thumbAxes]));
    // Gives the node its record back, so the skeleton is whole again when the humanoid is torn
    // down.
    to->m_Node[destination.Node(kinetra::human::kJaw)].m_AxesId = jawAxes;
}

// The offsets are spelled out as numbers because stored data depends on them: moving, adding or
// resizing a field in Human shifts what follows and fails here.
TEST(KinetraHuman, BlobLaysOutTheRecordThenWhatItPointsTo)
{
    Humanoid humanoid;
    const Human& human = *humanoid.m_Human;
    kinetra::memory::KinetraAllocator engine(kMemAnimation);
    size_t size = 0;
    Human* blob = CopyBlob(*humanoid.m_Human, engine, size);
    ASSERT_NE(blob, nullptr);
    // The record's fields at their stored offsets.
    EXPECT_EQ(skeletontest::ReadAt<float>(blob, 0), human.m_RootX.t.x);
    // m_RootX stores its translation at 0 and its rotation at 16, so w, the fourth float of the
    // rotation, is at 28.
    EXPECT_EQ(skeletontest::ReadAt<float>(blob, 16 + 12), human.m_RootX.q.w);
    EXPECT_EQ(skeletontest::ReadAt<uint32_t>(blob, 112), 0u);
    EXPECT_EQ(skeletontest::ReadAt<int64_t>(blob, 120), 0);
    EXPECT_EQ(skeletontest::ReadAt<uint32_t>(blob, 136), human.m_ColliderCount);
    // The three per-bone arrays follow one another with 24 entries of 4 bytes, 96 bytes each: 160,
    // 256 and 352. The next field, m_Scale, therefore lies at 448.
    EXPECT_EQ(skeletontest::ReadAt<int32_t>(blob, 160 + 4 * kinetra::human::kHead), human.m_HumanBoneIndex[kinetra::human::kHead]);
    EXPECT_EQ(skeletontest::ReadAt<float>(blob, 256 + 4 * kinetra::human::kSpine), human.m_HumanBoneMass[kinetra::human::kSpine]);
    EXPECT_EQ(skeletontest::ReadAt<int32_t>(blob, 352 + 4 * kinetra::human::kJaw), human.m_ColliderIndex[kinetra::human::kJaw]);
    EXPECT_EQ(skeletontest::ReadAt<float>(blob, 448), human.m_Scale);
    EXPECT_EQ(skeletontest::ReadAt<float>(blob, 452), 0.5f);
    EXPECT_EQ(skeletontest::ReadAt<float>(blob, 468), 0.05f);
    EXPECT_EQ(skeletontest::ReadAt<uint8_t>(blob, 480), 1);
    EXPECT_EQ(skeletontest::ReadAt<uint8_t>(blob, 481), 1);
    // The skeleton, the first thing pointed to, follows the record directly.
    EXPECT_EQ(skeletontest::ReadAt<int64_t>(blob, 48), 496 - 48);
    // What the other pointers refer to lies beyond the start of the skeleton. For the pointer at
    // 64, a distance above 432 means a target past offset 496.
    for (size_t pointer : { 64u, 80u, 96u, 144u })
        EXPECT_GT(skeletontest::ReadAt<int64_t>(blob, pointer), (int64_t)(496 - pointer)) << "pointer at " << pointer;

    // Moved elsewhere and the original cleared, the copy still measures as the human.
    std::vector<uint8_t> moved(size + 16);
    // Rounds up to the next multiple of 16, for which the vector has 16 spare bytes. An address 8
    // past a boundary moves on by 8; an aligned one gives 16 % 16 = 0 and stays.
    void* place = moved.data() + (16 - reinterpret_cast<uintptr_t>(moved.data()) % 16) % 16;
    memcpy(place, blob, size);
    // Overwriting the source before it is freed shows that the copy depends on nothing in it. A
    // pointer still leading back there would find 0xFF bytes; distances relative to the copy keep
    // working.
    memset(static_cast<void*>(blob), 0xFF, size);
    engine.Deallocate(blob);
    const Human* copy = static_cast<const Human*>(place);
    EXPECT_TRUE(kinetra::human::ValidateHuman(*copy, "moved copy"));
    EXPECT_EQ(copy->m_Skeleton->m_Count, humanoid.m_Skeleton->m_Count);
    EXPECT_EQ(memcmp(copy->m_SkeletonPose->m_X.Get(), humanoid.m_LocalRest->m_X.Get(), sizeof(xform) * humanoid.m_LocalRest->m_Count), 0);
    EXPECT_EQ(memcmp(copy->m_ColliderArray.Get(), human.m_ColliderArray.Get(), sizeof(math::Collider) * human.m_ColliderCount), 0);
    EXPECT_EQ(memcmp(copy->m_RightHand.Get(), humanoid.m_Hands[1], sizeof(kinetra::hand::Hand)), 0);
    // Exact equality is fair here, since the same computation runs on the same bytes, once through
    // the copy's pointers and once through the original's.
    EXPECT_TRUE(skeletontest::SameFloat4(kinetra::human::HumanComputeMassCenter(copy, humanoid.m_GlobalRest),
        kinetra::human::HumanComputeMassCenter(&human, humanoid.m_GlobalRest)));
    for (int32_t bone = 0; bone < kinetra::human::kLastBone; ++bone)
    {
        const xform& boneX = humanoid.m_GlobalRest->m_X[humanoid.Node(bone)];
        EXPECT_TRUE(skeletontest::SameBytes(kinetra::human::HumanGetColliderXform(copy, boneX, bone), kinetra::human::HumanGetColliderXform(&human, boneX, bone)))
            << kinetra::human::BoneName((uint32_t)bone);
    }
}

// HumanPose is written with the layout it has in memory. The fields get values that differ from
// one another, so a read at a wrong offset or stride does not pass by chance.
TEST(KinetraHuman, PoseRecordsLayOutAsTheyAreInMemory)
{
    skeletontest::Random random(163);
    kinetra::human::HumanPose pose;
    pose.m_RootX = random.Transform(1.0f);
    pose.m_LookAtPosition = float4(1, 2, 3, 4);
    pose.m_LookAtWeight = float4(0.1f, 0.2f, 0.3f, 0.4f);
    for (int g = 0; g < 4; ++g)
    {
        pose.m_GoalArray[g].m_X = random.Transform(1.0f);
        // The weights are 0, 0.25, 0.5, 0.75 here and 0.5, 0.625, 0.75, 0.875 in the next line.
        // Floats hold these fractions exactly, which allows the equality checks below.
        pose.m_GoalArray[g].m_WeightT = 0.25f * (float)g;
        pose.m_GoalArray[g].m_WeightR = 0.5f + 0.125f * (float)g;
    }
    for (int i = 0; i < 20; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = random.Uniform(-1, 1);
        pose.m_RightHandPose.m_DoFArray[i] = random.Uniform(-1, 1);
    }
    for (float& value : pose.m_DoFArray)
        value = random.Uniform(-1, 1);
    kinetra::memory::KinetraAllocator engine(kMemAnimation);
    size_t size = 0;
    kinetra::human::HumanPose* blob = CopyBlob(pose, engine, size);
    ASSERT_NE(blob, nullptr);
    // The last field starts at 624 and holds 52 floats, and 624 + 208 = 832.
    EXPECT_EQ(size, 832u);
    EXPECT_TRUE(SameHumanPose(*blob, pose));
    EXPECT_EQ(skeletontest::ReadAt<float>(blob, 48 + 8), 3.0f);
    EXPECT_EQ(skeletontest::ReadAt<float>(blob, 64 + 12), 0.4f);
    // Goals start at 80 and take 64 bytes each: a 48-byte transform, the two weights at 48 and 52,
    // then padding. This reads m_WeightT of goal 2; the next line reads m_WeightR of goal 3.
    EXPECT_EQ(skeletontest::ReadAt<float>(blob, 80 + 2 * 64 + 48), 0.5f);
    EXPECT_EQ(skeletontest::ReadAt<float>(blob, 80 + 3 * 64 + 52), 0.875f);
    // The hand poses start at 336 and 480, 144 bytes apart, each with its values 48 bytes in. The
    // first follows the goals directly: 80 + 4 * 64 = 336.
    EXPECT_EQ(skeletontest::ReadAt<float>(blob, 336 + 48 + 4 * 7), pose.m_LeftHandPose.m_DoFArray[7]);
    EXPECT_EQ(skeletontest::ReadAt<float>(blob, 480 + 48 + 4 * 19), pose.m_RightHandPose.m_DoFArray[19]);
    EXPECT_EQ(skeletontest::ReadAt<float>(blob, 624 + 4 * 51), pose.m_DoFArray[51]);
    engine.Deallocate(blob);

    // A new pose: identity transforms, zero look-at data, weights and values.
    const kinetra::human::HumanPose fresh;
    EXPECT_TRUE(skeletontest::SameBytes(fresh.m_RootX, xform()));
    EXPECT_TRUE(skeletontest::SameFloat4(fresh.m_LookAtPosition, float4()) && skeletontest::SameFloat4(fresh.m_LookAtWeight, float4()));
    for (const kinetra::human::HumanGoal& goal : fresh.m_GoalArray)
        EXPECT_TRUE(skeletontest::SameBytes(goal.m_X, xform()) && goal.m_WeightT == 0.0f && goal.m_WeightR == 0.0f);
    for (float value : fresh.m_DoFArray)
        EXPECT_EQ(value, 0.0f);
}

// Each row breaks one thing in an otherwise valid human and names the message expected for it. Two
// rows change nothing harmful and must pass without a message.
TEST(KinetraHuman, ValidationRefusesWhatMeasuresCannotTrust)
{
    Humanoid humanoid;
    Humanoid noChest(HumanoidOptions().Without(kinetra::human::kChest).Without(kinetra::human::kNeck).Without(kinetra::human::kLeftEye).WithoutHand(true));
    // Taken from a humanoid built with the same defaults as those the cases change, so this index
    // is one past the last node of theirs as well.
    const int32_t nodeCount = humanoid.NodeCount();
    // Shared by the two handle rows, so their order matters. The first needs the handle as
    // constructed, on no bone; the second then sets its parent to the Head, and that change stays
    // in the array.
    kinetra::human::Handle handles[1];
    const struct
    {
        const char* name;
        std::function<void(Human&)> change;
        // Part of the expected message. An empty text means that the human is valid and nothing
        // may be logged.
        std::string logLine;
    } cases[] = {
        { "the synthetic human", [](Human&) {}, "" },
        { "a bone index outside the skeleton", [nodeCount](Human& h) { h.m_HumanBoneIndex[kinetra::human::kJaw] = nodeCount; },
            "Jaw names node " + std::to_string(nodeCount) + " of a skeleton of " + std::to_string(nodeCount) + " nodes" },
        { "a bone index below −1", [](Human& h) { h.m_HumanBoneIndex[kinetra::human::kChest] = -2; }, "Chest names node -2" },
        { "a missing required bone", [](Human& h) { h.m_HumanBoneIndex[kinetra::human::kLeftFoot] = -1; }, "the required bone LeftFoot is missing" },
        { "a collider index outside the colliders", [](Human& h) { h.m_ColliderIndex[kinetra::human::kHead] = (int32_t)h.m_ColliderCount; }, "Head names collider" },
        { "colliders without their array", [](Human& h) { h.m_ColliderArray = nullptr; }, "colliders without their array" },
        { "a left hand flag without its hand", [](Human& h) { h.m_LeftHand = nullptr; }, "it has a left hand flag but no left hand" },
        { "a right hand without its flag", [](Human& h) { h.m_HasRightHand = false; }, "it has no right hand flag but a right hand" },
        { "a hand naming a node outside the skeleton", [nodeCount](Human& h) { h.m_LeftHand->m_HandBoneIndex[4] = nodeCount + 5; }, "The hand of 'avatar' is invalid" },
        { "a scale of 0", [](Human& h) { h.m_Scale = 0.0f; }, "its body scale is 0" },
        { "a negative scale", [](Human& h) { h.m_Scale = -1.0f; }, "its body scale is -1" },
        { "a scale that is not a number", [](Human& h) { h.m_Scale = std::nanf(""); }, "its body scale is nan" },
        { "no skeleton", [](Human& h) { h.m_Skeleton = nullptr; }, "it has no skeleton" },
        { "no rest pose", [](Human& h) { h.m_SkeletonPose = nullptr; }, "it has no rest pose" },
        { "a rest pose of another skeleton", [](Human& h) { h.m_SkeletonPose->m_Count -= 1; }, "The skeleton pose of 'avatar' is invalid" },
        { "a skeleton whose node comes before its parent", [](Human& h) { h.m_Skeleton->m_Node[3].m_ParentId = 7; }, "The skeleton of 'avatar' is invalid" },
        { "a handle on no bone", [&handles](Human& h) { h.m_Handles = handles; h.m_HandlesCount = 1; }, "handle 0 hangs on bone -1" },
        { "a handle on a present bone", [&handles](Human& h) { handles[0].m_ParentHumanIndex = kinetra::human::kHead; h.m_Handles = handles; h.m_HandlesCount = 1; }, "" },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Each case changes a fresh humanoid, so one case's change cannot hide another's.
        Humanoid fresh;
        row.change(*fresh.m_Human);
        // Starts after the humanoid is built and changed, so that the lines counted below come
        // from ValidateHuman.
        TestLogCapture log;
        const bool valid = kinetra::human::ValidateHuman(*fresh.m_Human, "avatar");
        EXPECT_EQ(valid, row.logLine.empty());
        if (row.logLine.empty())
        {
            EXPECT_TRUE(log.GetLines().empty()) << log.Text();
            continue;
        }
        // Exactly one line: a refused human is reported once, for the defect the row put in,
        // without follow-up messages.
        ASSERT_EQ(log.GetLines().size(), 1u) << log.Text();
        EXPECT_TRUE(log.Contains(row.logLine)) << log.Text();
        // The name passed to ValidateHuman must appear in the message, so that the log tells which
        // human was refused.
        EXPECT_TRUE(log.Contains("'avatar'")) << log.Text();
    }

    // The humans built without optional bones pass, also as blob copies.
    TestLogCapture log;
    kinetra::memory::KinetraAllocator engine(kMemAnimation);
    // The first is complete and the second lacks three optional bones and a hand, so both ends are
    // covered: every part present, and absent parts marked consistently.
    for (Humanoid* built : { &humanoid, &noChest })
    {
        EXPECT_TRUE(built->m_SetupAxesSucceeded);
        EXPECT_TRUE(kinetra::human::ValidateHuman(*built->m_Human, "synthetic"));
        size_t size = 0;
        Human* copy = CopyBlob(*built->m_Human, engine, size);
        ASSERT_NE(copy, nullptr);
        // Validating the copy goes through its stored distances, so it checks that the pointers
        // written to the blob lead to usable records, and that those left null are accepted.
        EXPECT_TRUE(kinetra::human::ValidateHuman(*copy, "blob copy"));
        engine.Deallocate(copy);
    }
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();
}
}
