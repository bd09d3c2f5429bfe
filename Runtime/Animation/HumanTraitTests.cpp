// HumanTrait: the name lists against the published tables, the hand names built from their parts,
// the muscle and bone conversions, default limits and parents, and bone lookups in avatars.
#include "Runtime/Animation/HumanTrait.h"

#include <gtest/gtest.h>

#include "Runtime/Animation/AvatarTestFixture.h"

using namespace avatarasset;

// Named, so that the helpers stay apart from those of other tests built in one batch.
namespace humantraittables
{
// Pins the humanoid numbering to literal tables, so that a shifted offset or a reordered name
// shows up as a failure. The first tests need no avatar: they compare the name lists, build hand
// names at the edges of their ranges, and check conversions, parents and limits at the places
// where body, left hand and right hand meet. The last test goes through avatars from the fixture
// and compares the bone lookups with the nodes of the humanoid they were built from. The position
// of a string in the two tables is the bone or muscle number it belongs to.
const char* const kBoneNames[54] = { "Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot", "Spine", "Chest",
    "Neck", "Head", "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand", "RightHand", "LeftToes",
    "RightToes", "LeftEye", "RightEye", "Jaw", "Left Thumb Proximal", "Left Thumb Intermediate", "Left Thumb Distal", "Left Index Proximal",
    "Left Index Intermediate", "Left Index Distal", "Left Middle Proximal", "Left Middle Intermediate", "Left Middle Distal", "Left Ring Proximal",
    "Left Ring Intermediate", "Left Ring Distal", "Left Little Proximal", "Left Little Intermediate", "Left Little Distal", "Right Thumb Proximal",
    "Right Thumb Intermediate", "Right Thumb Distal", "Right Index Proximal", "Right Index Intermediate", "Right Index Distal", "Right Middle Proximal",
    "Right Middle Intermediate", "Right Middle Distal", "Right Ring Proximal", "Right Ring Intermediate", "Right Ring Distal", "Right Little Proximal",
    "Right Little Intermediate", "Right Little Distal" };

// Body muscles fill 0 to 51, then come four entries per finger, left hand from 52 and right hand
// from 72. Within a finger the spread stands second, between the first and second stretch, so
// "Left Index Spread" is 52 + 4 + 1 = 57.
const char* const kMuscleNames[92] = { "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back", "Chest Left-Right",
    "Chest Twist Left-Right", "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right", "Head Nod Down-Up", "Head Tilt Left-Right",
    "Head Turn Left-Right", "Left Eye Down-Up", "Left Eye In-Out", "Right Eye Down-Up", "Right Eye In-Out", "Jaw Close", "Jaw Left-Right",
    "Left Upper Leg Front-Back", "Left Upper Leg In-Out", "Left Upper Leg Twist In-Out", "Left Lower Leg Stretch", "Left Lower Leg Twist In-Out",
    "Left Foot Up-Down", "Left Foot Twist In-Out", "Left Toes Up-Down", "Right Upper Leg Front-Back", "Right Upper Leg In-Out",
    "Right Upper Leg Twist In-Out", "Right Lower Leg Stretch", "Right Lower Leg Twist In-Out", "Right Foot Up-Down", "Right Foot Twist In-Out",
    "Right Toes Up-Down", "Left Shoulder Down-Up", "Left Shoulder Front-Back", "Left Arm Down-Up", "Left Arm Front-Back", "Left Arm Twist In-Out",
    "Left Forearm Stretch", "Left Forearm Twist In-Out", "Left Hand Down-Up", "Left Hand In-Out", "Right Shoulder Down-Up", "Right Shoulder Front-Back",
    "Right Arm Down-Up", "Right Arm Front-Back", "Right Arm Twist In-Out", "Right Forearm Stretch", "Right Forearm Twist In-Out", "Right Hand Down-Up",
    "Right Hand In-Out", "Left Thumb 1 Stretched", "Left Thumb Spread", "Left Thumb 2 Stretched", "Left Thumb 3 Stretched", "Left Index 1 Stretched",
    "Left Index Spread", "Left Index 2 Stretched", "Left Index 3 Stretched", "Left Middle 1 Stretched", "Left Middle Spread", "Left Middle 2 Stretched",
    "Left Middle 3 Stretched", "Left Ring 1 Stretched", "Left Ring Spread", "Left Ring 2 Stretched", "Left Ring 3 Stretched", "Left Little 1 Stretched",
    "Left Little Spread", "Left Little 2 Stretched", "Left Little 3 Stretched", "Right Thumb 1 Stretched", "Right Thumb Spread", "Right Thumb 2 Stretched",
    "Right Thumb 3 Stretched", "Right Index 1 Stretched", "Right Index Spread", "Right Index 2 Stretched", "Right Index 3 Stretched",
    "Right Middle 1 Stretched", "Right Middle Spread", "Right Middle 2 Stretched", "Right Middle 3 Stretched", "Right Ring 1 Stretched",
    "Right Ring Spread", "Right Ring 2 Stretched", "Right Ring 3 Stretched", "Right Little 1 Stretched", "Right Little Spread",
    "Right Little 2 Stretched", "Right Little 3 Stretched" };
}
using namespace humantraittables;

TEST(HumanTrait, NameListsAreTheTablesInSeparateCopies)
{
    HumanNameList bones = HumanTrait::GetBoneName();
    const HumanNameList muscles = HumanTrait::GetMuscleName();
    // The sizes are asserted, not just expected, because the loops below index up to 53 and 91 and
    // must not run on a shorter list.
    ASSERT_EQ(bones.size(), 54u);
    ASSERT_EQ(muscles.size(), 92u);
    for (int i = 0; i < 54; ++i)
        EXPECT_EQ(bones[(size_t)i], kBoneNames[i]) << "bone " << i;
    for (int i = 0; i < 92; ++i)
        EXPECT_EQ(muscles[(size_t)i], kMuscleNames[i]) << "muscle " << i;
    // Writes into the caller's list and asks again. Were the shared static list handed out by
    // reference and changed through it, the second call would return "changed".
    bones[0] = "changed";
    EXPECT_EQ(HumanTrait::GetBoneName()[0], "Hips");
}

TEST(HumanTrait, HandNamesFromTheirParts)
{
    // Hand bone 3 is the first phalange of the second finger: 3 / 3 = 1 and 3 % 3 = 0.
    EXPECT_EQ(HumanTrait::GetFingerName(3, true), "Left Index Proximal");
    // 15 is the first number past the hand bones. It and −1 leave the side with its trailing space
    // and no finger.
    EXPECT_EQ(HumanTrait::GetFingerName(15, false), "Right ");
    EXPECT_EQ(HumanTrait::GetFingerName(-1, true), "Left ");
    EXPECT_EQ(HumanTrait::GetFingerMuscleName(5, false), "Right Index Spread");
    EXPECT_EQ(HumanTrait::GetFingerMuscleName(20, true), "Left ");
    // 14 and 19 are the last bone and the last muscle of a hand, reached here through the per-side
    // wrappers, which supply the left or right flag themselves.
    EXPECT_EQ(HumanTrait::RightFinger::GetBoneName(14), "Right Little Distal");
    EXPECT_EQ(HumanTrait::LeftFinger::GetMuscleName(19), "Left Little 3 Stretched");
}

TEST(HumanTrait, NumbersAndTables)
{
    // The calls run while the array is being built, so the loop below merely compares stored
    // numbers. The rows favour the ends of the ranges: 53 and 91 for hand muscles, 24, 39 and 53
    // for hand bones, and −1, 54 and 92 just outside.
    const struct
    {
        const char* name;
        int actual, expected;
    } rows[] = {
        { "required bone count", HumanTrait::RequiredBoneCount(), 15 },
        { "Left Thumb Proximal of Left Thumb Spread", HumanTrait::BoneFromMuscle(53), 24 },
        { "Right Little Distal of Right Little 3 Stretched", HumanTrait::BoneFromMuscle(91), 53 },
        { "Chest of Chest Twist", HumanTrait::BoneFromMuscle(5), 8 },
        { "no bone of muscle 92", HumanTrait::BoneFromMuscle(92), -1 },
        { "no bone of muscle -1", HumanTrait::BoneFromMuscle(-1), -1 },
        { "Left Thumb Spread of bone 24 y", HumanTrait::MuscleFromBone(24, 1), 53 },
        { "no y muscle of an intermediate phalange", HumanTrait::MuscleFromBone(25, 1), -1 },
        { "Right Index 2 Stretched of bone 43 z", HumanTrait::MuscleFromBone(43, 2), 78 },
        { "Left Lower Leg Stretch of bone 3 z", HumanTrait::MuscleFromBone(3, 2), 21 },
        { "no muscle of bone 54", HumanTrait::MuscleFromBone(54, 0), -1 },
        { "no muscle of bone -1", HumanTrait::MuscleFromBone(-1, 2), -1 },
        { "parent of Hips", HumanTrait::GetParent(0), -1 },
        { "parent of Jaw", HumanTrait::GetParent(23), 10 },
        { "parent of Right Thumb Proximal", HumanTrait::GetParent(39), 18 },
        { "parent of Left Little Distal", HumanTrait::GetParent(38), 37 },
        { "parent of -1", HumanTrait::GetParent(-1), -1 },
        { "parent of 54", HumanTrait::GetParent(54), -1 },
    };
    // EXPECT lets the remaining rows run after a mismatch, and the row's name tells which one
    // failed.
    for (const auto& row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.name;
    // 24 is the first finger bone, just past the body range that the required-bone table covers.
    EXPECT_FALSE(HumanTrait::RequiredBone(24));
    EXPECT_FALSE(HumanTrait::RequiredBone(-1));
    EXPECT_TRUE(HumanTrait::RequiredBone(10));
    // The neck is optional although it is the parent of the required head, so a required bone can
    // have a parent that the avatar does not map.
    EXPECT_FALSE(HumanTrait::RequiredBone(9));
    // Every muscle is one degree of freedom of its bone, both ways.
    for (int muscle = 0; muscle < HumanTrait::kMuscleCount; ++muscle)
    {
        const int bone = HumanTrait::BoneFromMuscle(muscle);
        // Stops the test here, since a bone of −1 would make the inner loop fail for a reason that
        // has nothing to do with the round trip.
        ASSERT_NE(bone, -1) << muscle;
        int found = 0;
        for (int dof = 0; dof < 3; ++dof)
            found += HumanTrait::MuscleFromBone(bone, dof) == muscle ? 1 : 0;
        // Exactly one match is wanted. With none, the default limits of the muscle would fall back
        // to 0; with two, the search behind them would silently take the lower degree of freedom.
        EXPECT_EQ(found, 1) << muscle;
    }
}

TEST(HumanTrait, DefaultLimitsInDegrees)
{
    // Muscles 18 and 36 have uneven limits, so a swap of minimum and maximum would show there and
    // not in the symmetric rows. Muscle 72 is the first of the right hand and becomes hand muscle
    // 0, which tests the second use of the shared hand table. The last two rows are out of range
    // on either side.
    const struct
    {
        int muscle;
        float min, max;
    } rows[] = {
        { 18, -90.0f, 50.0f },  // Left Upper Leg Front-Back
        { 61, -7.5f, 7.5f },    // Left Middle Spread
        { 21, -80.0f, 80.0f },  // Left Lower Leg Stretch
        { 72, -20.0f, 20.0f },  // Right Thumb 1 Stretched
        { 36, -60.0f, 100.0f }, // Left Arm Down-Up
        { 92, 0.0f, 0.0f },
        { -1, 0.0f, 0.0f },
    };
    for (const auto& row : rows)
    {
        EXPECT_FLOAT_EQ(HumanTrait::GetMuscleDefaultMin(row.muscle), row.min) << row.muscle;
        EXPECT_FLOAT_EQ(HumanTrait::GetMuscleDefaultMax(row.muscle), row.max) << row.muscle;
    }
}

TEST_F(AvatarFixture, BoneIdsOfGenericAndOneHandedAvatars)
{
    Avatar* generic = MakeGenericAvatar();
    Avatar* empty = MakeAvatar("Empty");
    // Runs from one below the first bone to one past the last, so that both range checks are met
    // as well as the missing human.
    for (int bone = -1; bone <= 54; ++bone)
    {
        EXPECT_EQ(HumanTrait::GetBoneId(*generic, bone), -1) << bone;
        EXPECT_EQ(HumanTrait::GetBoneId(*empty, bone), -1) << bone;
        EXPECT_FALSE(HumanTrait::HasCollider(*generic, bone)) << bone;
    }
    // Leaves out the left hand alone, which separates a missing hand from a missing human: bones
    // 24 to 38 must give −1 while the others still resolve.
    HumanoidConstant source(humantest::HumanoidOptions().WithoutHand(true));
    Avatar* oneHanded = MakeAvatar();
    oneHanded->SetAsset(source.constant, source.names);
    for (int bone = 0; bone < 24; ++bone)
        EXPECT_EQ(HumanTrait::GetBoneId(*oneHanded, bone), source.humanoid.Node(bone)) << bone;
    for (int bone = 24; bone <= 38; ++bone)
        EXPECT_EQ(HumanTrait::GetBoneId(*oneHanded, bone), -1) << bone;
    // Subtracting 39 gives the hand's own numbering, 0 to 14; false selects the right side, as in
    // GetFingerName.
    for (int bone = 39; bone <= 53; ++bone)
        EXPECT_EQ(HumanTrait::GetBoneId(*oneHanded, bone), source.humanoid.FingerNode(false, bone - 39)) << bone;
    EXPECT_EQ(HumanTrait::GetBoneId(*oneHanded, 54), -1);
    EXPECT_EQ(HumanTrait::GetBoneId(*oneHanded, -1), -1);
    // The expected collider is read from the source human, so the check holds whatever index the
    // fixture stores there.
    EXPECT_EQ(HumanTrait::GetColliderId(*oneHanded, 0), source.humanoid.m_Human->m_ColliderIndex[0]);
    // Bone 24 is the first without a collider entry and must be refused before the array is read.
    EXPECT_EQ(HumanTrait::GetColliderId(*oneHanded, 24), -1);
}
