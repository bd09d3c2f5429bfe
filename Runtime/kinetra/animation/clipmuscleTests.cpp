// The muscle clip curve table against the listed names and zlib's CRC-32, the constant's defaults,
// creation and stored layout, the precomputed values of the walk against its analytic curves
// (first and last values, the pose difference, the average speed with its sampling counted),
// the readers of poses and channels, and the checks of constants from data.
#include "Runtime/kinetra/animation/clipmuscle.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/kinetra/animation/clipmuscleTestFixture.h"
#include "Runtime/kinetra/memory/allocatorTestUtility.h"
#include "Runtime/kinetra/skeleton/skeletonTestUtility.h"
#include "Tests/Framework/TestLogCapture.h"

using kinetra::animation::ClipMuscleConstant;
using kinetra::animation::ValueDelta;
using math::float4;
using math::xform;

namespace
{
// Checks the muscle channel table, the clip constant and its evaluation against values worked out
// independently: names hashed by zlib, and a walk whose curves are known functions of time. The
// table tests compare lookups with a list whose positions are the channel numbers. The walk tests
// build a clip from the analytic curves, write the settings, run the precomputation and compare
// the stored results with the same functions in double precision. That order matters, since the
// precomputed values depend on the settings. Threaded and relocated evaluations are compared bit
// for bit, so each run needs its own memory and output records.
uint32_t ZlibCRC(const char* text) { return (uint32_t)crc32(0L, reinterpret_cast<const Bytef*>(text), (uInt)strlen(text)); }

// A name's position is its channel number: 0 to 6 motion, 7 to 13 root, 14 to 41 the four goals
// with seven lanes each, 42 to 93 body muscles, 94 to 113 left fingers and 114 to 133 right
// fingers. Inserting or moving a name shifts the expected channel of those after it.
const char* const kListedNames[] = {
    "MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y", "MotionQ.z", "MotionQ.w", "RootT.x", "RootT.y", "RootT.z", "RootQ.x",
    "RootQ.y", "RootQ.z", "RootQ.w", "LeftFootT.x", "LeftFootT.y", "LeftFootT.z", "LeftFootQ.x", "LeftFootQ.y", "LeftFootQ.z", "LeftFootQ.w",
    "RightFootT.x", "RightFootT.y", "RightFootT.z", "RightFootQ.x", "RightFootQ.y", "RightFootQ.z", "RightFootQ.w", "LeftHandT.x",
    "LeftHandT.y", "LeftHandT.z", "LeftHandQ.x", "LeftHandQ.y", "LeftHandQ.z", "LeftHandQ.w", "RightHandT.x", "RightHandT.y", "RightHandT.z",
    "RightHandQ.x", "RightHandQ.y", "RightHandQ.z", "RightHandQ.w", "Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right",
    "Chest Front-Back", "Chest Left-Right", "Chest Twist Left-Right", "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right",
    "Head Nod Down-Up", "Head Tilt Left-Right", "Head Turn Left-Right", "Left Eye Down-Up", "Left Eye In-Out", "Right Eye Down-Up",
    "Right Eye In-Out", "Jaw Close", "Jaw Left-Right", "Left Upper Leg Front-Back", "Left Upper Leg In-Out", "Left Upper Leg Twist In-Out",
    "Left Lower Leg Stretch", "Left Lower Leg Twist In-Out", "Left Foot Up-Down", "Left Foot Twist In-Out", "Left Toes Up-Down",
    "Right Upper Leg Front-Back", "Right Upper Leg In-Out", "Right Upper Leg Twist In-Out", "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out", "Right Foot Up-Down", "Right Foot Twist In-Out", "Right Toes Up-Down", "Left Shoulder Down-Up",
    "Left Shoulder Front-Back", "Left Arm Down-Up", "Left Arm Front-Back", "Left Arm Twist In-Out", "Left Forearm Stretch",
    "Left Forearm Twist In-Out", "Left Hand Down-Up", "Left Hand In-Out", "Right Shoulder Down-Up", "Right Shoulder Front-Back",
    "Right Arm Down-Up", "Right Arm Front-Back", "Right Arm Twist In-Out", "Right Forearm Stretch", "Right Forearm Twist In-Out",
    "Right Hand Down-Up", "Right Hand In-Out", "LeftHand.Thumb.1 Stretched", "LeftHand.Thumb.Spread", "LeftHand.Thumb.2 Stretched",
    "LeftHand.Thumb.3 Stretched", "LeftHand.Index.1 Stretched", "LeftHand.Index.Spread", "LeftHand.Index.2 Stretched",
    "LeftHand.Index.3 Stretched", "LeftHand.Middle.1 Stretched", "LeftHand.Middle.Spread", "LeftHand.Middle.2 Stretched",
    "LeftHand.Middle.3 Stretched", "LeftHand.Ring.1 Stretched", "LeftHand.Ring.Spread", "LeftHand.Ring.2 Stretched",
    "LeftHand.Ring.3 Stretched", "LeftHand.Little.1 Stretched", "LeftHand.Little.Spread", "LeftHand.Little.2 Stretched",
    "LeftHand.Little.3 Stretched", "RightHand.Thumb.1 Stretched", "RightHand.Thumb.Spread", "RightHand.Thumb.2 Stretched",
    "RightHand.Thumb.3 Stretched", "RightHand.Index.1 Stretched", "RightHand.Index.Spread", "RightHand.Index.2 Stretched",
    "RightHand.Index.3 Stretched", "RightHand.Middle.1 Stretched", "RightHand.Middle.Spread", "RightHand.Middle.2 Stretched",
    "RightHand.Middle.3 Stretched", "RightHand.Ring.1 Stretched", "RightHand.Ring.Spread", "RightHand.Ring.2 Stretched",
    "RightHand.Ring.3 Stretched", "RightHand.Little.1 Stretched", "RightHand.Little.Spread", "RightHand.Little.2 Stretched",
    "RightHand.Little.3 Stretched",
};
// The tests index this list up to the curve count, so a shorter list would be read past its end.
// The check stops that at compile time.
static_assert(sizeof(kListedNames) / sizeof(kListedNames[0]) == kinetra::animation::kClipMuscleCurveCount, "134 channels");

// The table as the engine builds it: through the animator's class initialisation.
class KinetraMuscleClipTable : public ::testing::Test
{
protected:
    // GoogleTest calls this before each test of the fixture, so the class initialisation is
    // repeated within one process and the table has to come through that unchanged.
    void SetUp() override { Animator::InitializeClass(); }
};

// Lookups go through zlib's CRC-32 of the name and not through an engine hash, so a change in how
// the table computes its IDs shows up even if the table still agrees with itself.
TEST_F(KinetraMuscleClipTable, NamesAreTheListedOnesFoundByTheirZlibCRC)
{
    std::set<uint32_t> ids;
    for (int32_t channel = 0; channel < kinetra::animation::kClipMuscleCurveCount; ++channel)
    {
        EXPECT_STREQ(kinetra::animation::GetMuscleCurveName(channel), kListedNames[channel]) << "channel " << channel;
        // A set drops duplicates: if two names shared a CRC, its size would come out as 133, and
        // one of the two channels couldn't be found by ID.
        ids.insert(ZlibCRC(kListedNames[channel]));
        EXPECT_EQ(kinetra::animation::FindMuscleIndex(ZlibCRC(kListedNames[channel])), channel) << kListedNames[channel];
    }
    EXPECT_EQ(ids.size(), 134u) << "the IDs are distinct";
    // These numbers are written out and not taken from the list, so they also pin its order: the
    // root group starts at 7, which puts RootT.y at 8, and the left fingers start at 94, which
    // puts the thumb's spread at 95.
    EXPECT_EQ(kinetra::animation::FindMuscleIndex(ZlibCRC("RootT.y")), 8);
    EXPECT_EQ(kinetra::animation::FindMuscleIndex(ZlibCRC("LeftHand.Thumb.Spread")), 95);
    // Near misses: a trailing space, another case or just the beginning of a name must give −1 and
    // not the closest channel.
    for (const char* noName : { "RootT.y ", "rootT.y", "LeftHand.Thumb", "", "Spine" })
        EXPECT_EQ(kinetra::animation::FindMuscleIndex(ZlibCRC(noName)), -1) << "'" << noName << "'";
    // Building again finds the table built and changes nothing.
    kinetra::animation::InitializeMuscleClipTables();
    EXPECT_EQ(kinetra::animation::FindMuscleIndex(ZlibCRC("Jaw Close")), 58);
}

// A plain TEST without the fixture, so no set-up builds the table first. When this test runs
// alone, the eight threads compete to build it.
TEST(KinetraMuscleClipThreads, TableBuiltOnceForThreadsAskingAtOnceAndAConstantSharedByThem)
{
    // Threads that build the table at once all find it whole.
    std::vector<std::thread> threads;
    // The start value −2 is neither a channel nor the −1 of a failed lookup, so a thread that
    // wrote nothing can be told apart. The vector keeps its size while the threads run, and a
    // thread writes just its own element.
    std::vector<int32_t> found(8, -2);
    for (size_t t = 0; t < found.size(); ++t)
        threads.emplace_back([&found, t]() {
            kinetra::animation::InitializeMuscleClipTables();
            found[t] = kinetra::animation::FindMuscleIndex(ZlibCRC(kListedNames[100 + t]));
        });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t t = 0; t < found.size(); ++t)
        EXPECT_EQ(found[t], (int32_t)(100 + t));

    // One constant read by evaluations on four threads, each with its own records, gives what one
    // thread alone gives.
    clipmuscletest::Walk walk;
    // The settings and the precomputed values are finished before the evaluating threads start.
    // From then on the clip and its constant are shared for reading. The walk must outlive the
    // clip's curve functions, which hold its address.
    clipmuscletest::TestMuscleClip clip(walk.Curves());
    walk.Configure(*clip.m_Constant);
    clip.InitHumanoid();
    // Plays 100 frames with memory and output records made for this call, so the lambda can run on
    // several threads at once. Results are overwritten frame by frame and the last one is
    // compared, but the memory record is carried through the whole sequence.
    const auto play = [&clip](kinetra::memory::Allocator& allocator, kinetra::animation::MotionOutput& last, kinetra::human::HumanPose& pose) {
        kinetra::animation::ClipMemory* memory = kinetra::animation::CreateClipMemory(*clip.m_Clip, allocator);
        kinetra::animation::ClipOutput* output = kinetra::animation::CreateClipOutput(*clip.m_Clip, allocator);
        for (int frame = 1; frame <= 100; ++frame)
        {
            kinetra::animation::ClipMuscleInput input;
            // A frame is 1/36 of the 1.2 s cycle, or 1/30 s. A hundred frames cover about 2.8
            // cycles, so the playback passes the loop point twice.
            input.m_PreviousTime = (float)(frame - 1) / 36.0f;
            input.m_Time = (float)frame / 36.0f;
            input.m_TargetIndex = 2;
            input.m_TargetTime = 1.5f;
            kinetra::animation::EvaluateClipMusclePrevTime(*clip.m_Constant, input, last, *memory);
            float normalized, cycles;
            kinetra::animation::ClipInput clipInput;
            // 0.5 and 1.7 are the start and stop times that Configure stored in the constant,
            // repeated here as literals. If the walk's times change, these must change with them.
            clipInput.m_Time = kinetra::animation::ComputeClipTime(input.m_Time, 0.5f, 1.7f, 0.0f, true, false, normalized, cycles);
            kinetra::animation::EvaluateClip(*clip.m_Clip, clipInput, *memory, *output);
            kinetra::animation::EvaluateClipMuscle(*clip.m_Constant, input, output->m_Values, last, pose, *memory);
        }
        // The records go back to the allocator they came from, which is why the lambda receives it
        // as a parameter.
        kinetra::animation::DestroyClipOutput(output, allocator);
        kinetra::animation::DestroyClipMemory(memory, allocator);
    };
    kinetra::memory::KinetraAllocator engine(kMemAnimation);
    kinetra::animation::MotionOutput alone;
    kinetra::human::HumanPose alonePose;
    // The single-threaded run gives the reference and is finished before the other threads exist.
    play(engine, alone, alonePose);
    kinetra::animation::MotionOutput outputs[4];
    kinetra::human::HumanPose poses[4];
    // The earlier threads have been joined but are still in the vector. Left there, they would be
    // joined a second time below, and join on a thread that isn't joinable throws.
    threads.clear();
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t]() {
            // The thread number is captured by value because the loop goes on changing it; the
            // rest is captured by reference. Each thread has its own allocator object and writes
            // to its own output and pose.
            kinetra::memory::KinetraAllocator allocator(kMemAnimation);
            play(allocator, outputs[t], poses[t]);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
    {
        // A byte comparison, so even the last bit of a float has to match the reference. It covers
        // the fields that lie before m_GravityWeight and leaves out that field and what follows.
        EXPECT_EQ(memcmp(&outputs[t], &alone, offsetof(kinetra::animation::MotionOutput, m_GravityWeight)), 0) << "thread " << t;
        EXPECT_TRUE(humantest::SameHumanPose(poses[t], alonePose)) << "thread " << t;
    }
}

TEST_F(KinetraMuscleClipTable, TransformLanesAndMaskSelection)
{
    using kinetra::animation::GetMuscleCurveTQIndex;
    // Below 42 the lane is the channel modulo 7: 30 is 4 × 7 + 2, so lane 2, the z of a
    // translation, and 13 gives lane 6, the w of a rotation. From 42 on a channel belongs to no
    // transform and gives −1.
    EXPECT_EQ(GetMuscleCurveTQIndex(0), 0);
    EXPECT_EQ(GetMuscleCurveTQIndex(7), 0);
    EXPECT_EQ(GetMuscleCurveTQIndex(13), 6);
    EXPECT_EQ(GetMuscleCurveTQIndex(30), 2);
    EXPECT_EQ(GetMuscleCurveTQIndex(41), 6);
    EXPECT_EQ(GetMuscleCurveTQIndex(42), -1);
    EXPECT_EQ(GetMuscleCurveTQIndex(133), -1);

    struct Case
    {
        const char* name;
        int32_t channel;
        // The one bit that selects it, −1 for always or never.
        int32_t bit;
        // The result expected from an empty mask. For cases without a bit it is also the result
        // expected from a full one.
        bool withEmptyMask;
    };
    // Bit 0 selects the root. Body muscles use the channel minus 41, so 42 maps to bit 1 and 93 to
    // bit 52. Goals follow from bit 53, so channel 30, in the third goal, needs bit 55, and the
    // two hands use 57 and 58 for their fingers. Motion channels are selected whatever the mask
    // holds, and numbers outside the table are refused even by a full mask.
    const Case cases[] = {
        { "motion rotation x", 3, -1, true },
        { "root translation y", 8, 0, false },
        { "left foot rotation w", 20, 53, false },
        { "left hand translation z", 30, 55, false },
        { "right hand rotation w", 41, 56, false },
        { "the first body muscle", 42, 1, false },
        { "the last body muscle", 93, 52, false },
        { "a left finger", 100, 57, false },
        { "a right finger", 133, 58, false },
        { "past the table", 134, -1, false },
        { "before the table", -1, -1, false },
    };
    kinetra::HumanPoseMask full;
    full.set();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kinetra::animation::GetMuscleCurveInMask(kinetra::HumanPoseMask(), c.channel), c.withEmptyMask);
        // Cases without a bit must ignore the mask, so the full mask has to give the same answer
        // as the empty one did.
        if (c.bit < 0)
        {
            EXPECT_EQ(kinetra::animation::GetMuscleCurveInMask(full, c.channel), c.withEmptyMask);
            continue;
        }
        // Two opposite masks isolate the bit: set alone it must be enough, and cleared alone it
        // must be missed. A channel tied to a second bit as well would fail one of the two checks.
        kinetra::HumanPoseMask only;
        only.set((size_t)c.bit);
        kinetra::HumanPoseMask allBut = full;
        allBut.reset((size_t)c.bit);
        EXPECT_TRUE(kinetra::animation::GetMuscleCurveInMask(only, c.channel));
        EXPECT_FALSE(kinetra::animation::GetMuscleCurveInMask(allBut, c.channel));
    }
}

// The pose is filled with a pattern that differs between groups, so a channel that read a
// neighbouring field would return a recognisably wrong number.
TEST_F(KinetraMuscleClipTable, ChannelValuesReadTheirPoseFields)
{
    kinetra::human::HumanPose pose;
    pose.m_RootX = xform(float4(1, 2, 3, 0), math::quatNormalize(float4(0.1f, 0.2f, 0.3f, 0.9f)), math::unitScale());
    // Goal g gets x = 10g, y = 11g and z = 12g + 1. Channel 30 is the z of goal 2 and must read
    // 25, channel 35 is the x of goal 3 and must read 30, and channel 16 is the z of goal 0 and
    // must read 1.
    for (int32_t goal = 0; goal < kinetra::human::kLastGoal; ++goal)
        pose.m_GoalArray[goal].m_X.t = float4(10.0f * (float)goal, 11.0f * (float)goal, 12.0f * (float)goal + 1.0f, 0);
    // A body muscle holds a hundredth of its index, so channel 60, which is muscle 18, reads 0.18,
    // and channel 93, muscle 51, reads 0.51.
    for (int32_t muscle = 0; muscle < kinetra::human::kLastDoF; ++muscle)
        pose.m_DoFArray[muscle] = 0.01f * (float)muscle;
    for (int32_t finger = 0; finger < kinetra::hand::kHandMuscleCount; ++finger)
    {
        // Left fingers are negative and right fingers start at 0.5, so mixing up the hands can't
        // go unnoticed: channel 95 is left finger 1 at −0.01, and channel 133 is right finger 19
        // at 0.69.
        pose.m_LeftHandPose.m_DoFArray[finger] = -0.01f * (float)finger;
        pose.m_RightHandPose.m_DoFArray[finger] = 0.5f + 0.01f * (float)finger;
    }
    const xform motion(float4(7, 8, 9, 0), math::quatNormalize(float4(0.5f, -0.5f, 0.5f, 0.5f)), math::unitScale());
    struct Case
    {
        int32_t channel;
        float value;
    };
    const Case cases[] = {
        { 0, 7.0f }, { 3, motion.q.x }, { 6, motion.q.w }, { 8, 2.0f }, { 13, pose.m_RootX.q.w }, { 16, 1.0f }, { 30, 25.0f }, { 35, 30.0f },
        { 41, 1.0f }, { 42, 0.0f }, { 60, 0.18f }, { 93, 0.51f }, { 95, -0.01f }, { 114, 0.5f }, { 133, 0.69f }, { -1, 0.0f }, { 134, 0.0f },
        { 100000, 0.0f },
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(kinetra::animation::GetMuscleCurveValue(pose, motion, c.channel), c.value) << "channel " << c.channel;
    // A transform has lanes 0 to 6. The lanes just outside that range read 0 and not whatever lies
    // beside the transform.
    EXPECT_EQ(kinetra::animation::GetXformCurveValue(motion, 7), 0.0f);
    EXPECT_EQ(kinetra::animation::GetXformCurveValue(motion, -1), 0.0f);
}

// The walk's constant, built as the clip's builder builds it.
class KinetraMuscleClipWalk : public ::testing::Test
{
protected:
    // The curve functions made from the walk hold its address, so it has to live as long as the
    // clips that keep them.
    clipmuscletest::Walk m_Walk;

    // Writes the times and the loop flag but leaves the precomputation to the caller, so a test
    // can change more settings first. The clip is returned through a pointer because its class
    // can't be copied.
    std::unique_ptr<clipmuscletest::TestMuscleClip> MakeWalkClip(bool root = true, bool goals = true, bool motion = true)
    {
        auto clip = std::make_unique<clipmuscletest::TestMuscleClip>(m_Walk.Curves(root, goals, motion));
        m_Walk.Configure(*clip->m_Constant);
        return clip;
    }
};

// Compares a default-constructed constant with a created one, then makes allocations run out to
// see that creation fails with null and holds on to nothing.
TEST_F(KinetraMuscleClipWalk, ConstructedAndCreatedWithTheDefaults)
{
    const ClipMuscleConstant defaults;
    EXPECT_TRUE(humantest::SameHumanPose(defaults.m_DeltaPose, kinetra::human::HumanPose()));
    for (const xform* x : { &defaults.m_StartX, &defaults.m_LeftFootStartX, &defaults.m_RightFootStartX, &defaults.m_MotionStartX, &defaults.m_MotionStopX })
        EXPECT_TRUE(skeletontest::SameBytes(*x, xform()));
    EXPECT_TRUE(skeletontest::SameFloat4(defaults.m_AverageSpeed, float4(0, 0, 0, 0)));
    EXPECT_TRUE(defaults.m_Clip.IsNull());
    EXPECT_EQ(defaults.m_StartTime, 0.0f);
    EXPECT_EQ(defaults.m_StopTime, 1.0f);
    EXPECT_EQ(defaults.m_OrientationOffsetY, 0.0f);
    EXPECT_EQ(defaults.m_Level, 0.0f);
    EXPECT_EQ(defaults.m_CycleOffset, 0.0f);
    EXPECT_EQ(defaults.m_AverageAngularSpeed, 0.0f);
    for (int32_t index : defaults.m_IndexArray)
        EXPECT_EQ(index, -1);
    EXPECT_EQ(defaults.m_ValueArrayDeltaCount, 0u);
    EXPECT_TRUE(defaults.m_ValueArrayDelta.IsNull());
    // Reads ten flags through a pointer to the first, which relies on them being adjacent bools
    // that start at m_Mirror. The loop expects just m_KeepOriginalPositionY to be set.
    const bool* flags = &defaults.m_Mirror;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(flags[i], &flags[i] == &defaults.m_KeepOriginalPositionY) << "flag " << i;

    auto walk = MakeWalkClip();
    ClipMuscleConstant& constant = *walk->m_Constant;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&constant) % 16, 0u);
    EXPECT_EQ(constant.m_Clip.Get(), walk->m_Clip);
    // One value delta per curve, not per channel: the walk has 42 streamed curves, 1 dense and 2
    // constant, so 45 deltas for 134 channels.
    EXPECT_EQ(constant.m_ValueArrayDeltaCount, kinetra::animation::GetClipCurveCount(*walk->m_Clip));
    EXPECT_EQ(kinetra::animation::GetClipCurveCount(constant), constant.m_ValueArrayDeltaCount);
    EXPECT_FALSE(constant.m_ValueArrayDelta.IsNull());
    EXPECT_EQ(kinetra::animation::GetClipCurveCount(defaults), 0u);

    // A clip without curves has no deltas; every allocation that fails gives back what came before.
    kinetra::memory::ChainedAllocator allocator(1 << 12);
    kinetra::animation::Clip* empty = kinetra::animation::CreateClipSimple(0, allocator);
    ClipMuscleConstant* emptyConstant = kinetra::animation::CreateClipMuscleConstant(empty, allocator);
    ASSERT_NE(emptyConstant, nullptr);
    EXPECT_TRUE(emptyConstant->m_ValueArrayDelta.IsNull());
    EXPECT_EQ(emptyConstant->m_ValueArrayDeltaCount, 0u);
    // The lambda reports whether creation succeeded with the given allocator. After a success it
    // destroys the constant at once and expects no live allocation, so both outcomes are checked
    // for leftovers.
    const int needed = skeletontest::ExpectCreateGivesBackOnFailure(
        [&](kinetra::memory::Allocator& budget) {
            ClipMuscleConstant* created = kinetra::animation::CreateClipMuscleConstant(walk->m_Clip, budget);
            if (created == nullptr)
                return false;
            kinetra::animation::DestroyClipMuscleConstant(created, budget);
            EXPECT_EQ(0u, static_cast<kinetra_test::BudgetAllocator&>(budget).LiveCount());
            return true;
        },
        4);
    EXPECT_EQ(needed, 2);
    // Destroying a null constant has to be accepted, so callers needn't test for it.
    kinetra::animation::DestroyClipMuscleConstant(nullptr, allocator);

    // The budget permits one allocation. The last request below must return null although the
    // first input has been destroyed by then, since giving memory back doesn't renew the budget.
    kinetra_test::BudgetAllocator inputs(1);
    kinetra::animation::ClipMuscleInput* input = kinetra::animation::CreateClipMuscleInput(&constant, inputs);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->m_TargetTime, 1.0f);
    EXPECT_EQ(input->m_TargetIndex, 0);
    EXPECT_FALSE(input->m_Mirror || input->m_Reverse);
    kinetra::animation::DestroyClipMuscleInput(input, inputs);
    EXPECT_EQ(kinetra::animation::CreateClipMuscleInput(&constant, inputs), nullptr);
}

TEST_F(KinetraMuscleClipWalk, FirstAndLastValuesAreTheCurvesAtTheStartAndStopTimes)
{
    auto walk = MakeWalkClip();
    ClipMuscleConstant& constant = *walk->m_Constant;
    walk->InitHumanoid();
    kinetra::animation::ClipInput input;
    std::vector<float> start, stop;
    // Runs the same evaluation twice and picks the time by which vector is being filled. The
    // values are copied out because the second pass writes over the output record.
    for (std::vector<float>* values : { &start, &stop })
    {
        input.m_Time = values == &start ? constant.m_StartTime : constant.m_StopTime;
        kinetra::animation::EvaluateClip(*walk->m_Clip, input, *walk->m_Memory, *walk->m_Output);
        values->assign(walk->m_Output->m_Values, walk->m_Output->m_Values + constant.m_ValueArrayDeltaCount);
    }
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    for (uint32_t curve = 0; curve < constant.m_ValueArrayDeltaCount; ++curve)
    {
        // Exact equality and not a tolerance: the stored deltas have to be the very numbers that
        // evaluating the clip gives at those times.
        EXPECT_EQ(deltas[curve].m_Start, start[curve]) << "curve " << curve;
        EXPECT_EQ(deltas[curve].m_Stop, stop[curve]) << "curve " << curve;
    }
    // The motion transform from its curves; its rotation's missing x and z read 0.
    for (bool atStart : { true, false })
    {
        const double time = atStart ? m_Walk.startTime : m_Walk.stopTime;
        const xform& motion = atStart ? constant.m_MotionStartX : constant.m_MotionStopX;
        const clipmuscletest::Vec path = m_Walk.Path(time);
        EXPECT_NEAR(motion.t.x, path.x, 1e-5);
        EXPECT_EQ(motion.t.y, 0.0f);
        EXPECT_NEAR(motion.t.z, path.z, 1e-5);
        // The walk has no curves for these two lanes, so they must be exactly 0, while the
        // animated lanes are compared with a tolerance.
        EXPECT_EQ(motion.q.x, 0.0f);
        EXPECT_EQ(motion.q.z, 0.0f);
        // Twice an arctangent can land a full turn away from the heading, so the difference is
        // wrapped to the nearest turn before it is compared with 0.
        EXPECT_NEAR(clipmuscletest::WrapAngle(clipmuscletest::YawAngle(motion.q) - m_Walk.Heading(time)), 0.0, 1e-5);
    }
}

TEST_F(KinetraMuscleClipWalk, DeltaPoseIsTheStartPoseInTheStopPosesSpace)
{
    auto walk = MakeWalkClip();
    ClipMuscleConstant& constant = *walk->m_Constant;
    walk->InitHumanoid();
    const clipmuscletest::Frame start = m_Walk.RootFrame(m_Walk.startTime);
    const clipmuscletest::Frame stop = m_Walk.RootFrame(m_Walk.stopTime);
    EXPECT_NEAR(constant.m_StartX.t.x, start.p.x, 1e-5);
    EXPECT_NEAR(constant.m_StartX.t.y, start.p.y, 1e-5);
    EXPECT_NEAR(constant.m_StartX.t.z, start.p.z, 1e-5);
    const std::vector<double> startQ = clipmuscletest::YawPitch(m_Walk.RootYaw(m_Walk.startTime), m_Walk.RootPitch(m_Walk.startTime));
    EXPECT_NEAR(constant.m_StartX.q.y, startQ[1], 1e-5);
    EXPECT_NEAR(constant.m_LeftFootStartX.t.z, m_Walk.GoalPosition(0, m_Walk.startTime).z, 1e-5);
    EXPECT_NEAR(constant.m_RightFootStartX.t.y, m_Walk.GoalPosition(1, m_Walk.startTime).y, 1e-5);
    // Stop and start roots differ by one cycle of the turning walk: the start seen from the stop.
    const clipmuscletest::Vec expected = clipmuscletest::TurnYaw(-m_Walk.RootYaw(m_Walk.stopTime), start.p - stop.p);
    // The expected position uses the stop yaw alone. That is enough because the root's pitch is 0
    // at the stop time, where the phase has come to a full 2π.
    const xform& rootDelta = constant.m_DeltaPose.m_RootX;
    EXPECT_NEAR(rootDelta.t.x, expected.x, 1e-5);
    EXPECT_NEAR(rootDelta.t.y, expected.y, 1e-5);
    EXPECT_NEAR(rootDelta.t.z, expected.z, 1e-5);
    // The yaw wobble is the same at both ends of the cycle and cancels, which leaves the turn of
    // the path: −0.3 rad/s × 1.2 s = −0.36 rad. The sign is negative because the start is seen
    // from the stop.
    EXPECT_NEAR(clipmuscletest::YawAngle(math::quatYaw(rootDelta.q)), -m_Walk.turnRate * m_Walk.Period(), 1e-5);
    // The muscles repeat every cycle.
    EXPECT_NEAR(constant.m_DeltaPose.m_DoFArray[kinetra::human::kLeftLegDoFStart], 0.0f, 1e-6);

    // Equal start and stop frames: no difference at all.
    kinetra::human::HumanPose delta;
    xform startX, leftFoot, rightFoot;
    kinetra::memory::KinetraAllocator scratch(kMemTempAlloc);
    // The two times passed here replace the constant's own 0.5 and 1.7. With 0.9 for both, the
    // difference must vanish, while the returned start transforms must be those at 0.9, as the
    // last checks confirm.
    kinetra::animation::ComputeClipMuscleDeltaPose(constant, 0.9f, 0.9f, delta, startX, leftFoot, rightFoot, scratch);
    clipmuscletest::ExpectTransformNear(delta.m_RootX, xform(), 1e-6f, "root");
    for (int32_t goal = 0; goal < kinetra::human::kLastGoal; ++goal)
        clipmuscletest::ExpectTransformNear(delta.m_GoalArray[goal].m_X, xform(), 1e-6f, "goal");
    for (float value : delta.m_DoFArray)
        EXPECT_EQ(value, 0.0f);
    for (int32_t finger = 0; finger < kinetra::hand::kHandMuscleCount; ++finger)
        EXPECT_EQ(delta.m_LeftHandPose.m_DoFArray[finger], 0.0f);
    EXPECT_NEAR(startX.t.x, m_Walk.RootPosition(0.9).x, 1e-5);
    EXPECT_NEAR(leftFoot.t.z, m_Walk.GoalPosition(0, 0.9).z, 1e-5);
    EXPECT_NEAR(rightFoot.t.z, m_Walk.GoalPosition(1, 0.9).z, 1e-5);
}

TEST_F(KinetraMuscleClipWalk, PosesReadTheirChannelsAndDefaultsWhereTheClipHasNone)
{
    auto walk = MakeWalkClip(false, true, true);
    ClipMuscleConstant& constant = *walk->m_Constant;
    walk->InitHumanoid();
    kinetra::human::HumanPose pose;
    // The pose is filled with odd values beforehand, so the checks can tell fields that the reader
    // resets from fields that it leaves alone.
    pose.m_RootX = xform(float4(5, 5, 5, 0), math::quatNormalize(float4(1, 1, 1, 1)), float4(2, 2, 2, 2));
    pose.m_GoalArray[2].m_X.s = float4(3, 3, 3, 3);
    pose.m_GoalArray[2].m_WeightT = 0.5f;
    pose.m_DoFArray[0] = 9.0f;
    pose.m_LeftHandPose.m_Override = 0.25f;
    // A quarter of the cycle is 0.5 + 0.25 × 1.2 = 0.8 s. There the phase is π/2, so the sine
    // curves are at their peak and a muscle that wrongly read 0 would stand out. The pointer
    // refers to the clip's output record, which the next evaluation overwrites.
    const float* values = walk->EvaluateValues(0.25f, kinetra::animation::ClipMuscleInput());
    kinetra::animation::GetHumanPose(constant, values, pose);
    // A clip that does not animate the root reads translation 0, the identity and unit scale.
    EXPECT_TRUE(skeletontest::SameBytes(pose.m_RootX, xform()));
    const double time = m_Walk.startTime + 0.25 * m_Walk.Period();
    EXPECT_NEAR(pose.m_GoalArray[2].m_X.t.z, m_Walk.GoalPosition(2, time).z, 1e-5);
    EXPECT_NEAR(pose.m_GoalArray[2].m_X.q.x, clipmuscletest::YawPitch(0, m_Walk.GoalPitch(2, time))[0], 1e-5);
    // The goal's scale and weights, the hands' other values stay; muscles the clip lacks read 0.
    EXPECT_TRUE(skeletontest::SameFloat4(pose.m_GoalArray[2].m_X.s, float4(3, 3, 3, 3)));
    EXPECT_EQ(pose.m_GoalArray[2].m_WeightT, 0.5f);
    EXPECT_EQ(pose.m_LeftHandPose.m_Override, 0.25f);
    EXPECT_EQ(pose.m_DoFArray[0], 0.0f);
    EXPECT_NEAR(pose.m_DoFArray[kinetra::human::kLeftLegDoFStart], 0.4 * std::sin(m_Walk.Phase(time)), 1e-5);
    EXPECT_NEAR(pose.m_DoFArray[3], 0.05 * std::sin(m_Walk.Phase(time)), 2e-4) << "the dense curve";
    EXPECT_FLOAT_EQ(pose.m_LeftHandPose.m_DoFArray[4], 0.3f);
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[4], 0.0f);

    // From the value deltas, the start values.
    kinetra::human::HumanPose start;
    // This overload takes the value deltas in place of evaluated values and reads their start
    // member, so no clip evaluation is needed to get the start pose.
    kinetra::animation::GetHumanPose(constant, constant.m_ValueArrayDelta.Get(), start);
    EXPECT_NEAR(start.m_GoalArray[0].m_X.t.z, m_Walk.GoalPosition(0, m_Walk.startTime).z, 1e-5);
    EXPECT_TRUE(skeletontest::SameBytes(start.m_RootX, xform()));
    // The start root of a clip without root curves is the identity, and so is its delta.
    EXPECT_TRUE(skeletontest::SameBytes(constant.m_StartX, xform()));
    clipmuscletest::ExpectTransformNear(constant.m_DeltaPose.m_RootX, xform(), 1e-6f, "delta root");
}

// The root read by the average speed, counted on its way to EvaluateRoot.
struct CountingRoot
{
    const ClipMuscleConstant* constant;
    kinetra::animation::ClipMemory* memory;
    // Times are appended in call order, so the first element is the first sample. The vector grows
    // from run to run unless the caller clears it.
    std::vector<float> times;

    // A static function that recovers its object from the untyped context pointer. It notes the
    // time and then returns what EvaluateRoot gives, so counting doesn't alter the result.
    static xform Sample(void* context, float clipTime)
    {
        CountingRoot* counting = static_cast<CountingRoot*>(context);
        counting->times.push_back(clipTime);
        return kinetra::animation::EvaluateRoot(*counting->constant, *counting->memory, clipTime);
    }
};

// The average speed in double precision from the analytic root, sampled as the clip does.
void ReferenceAverageSpeed(const clipmuscletest::Walk& walk, int n, double offsetYaw, bool mirror, clipmuscletest::Vec& speed, double& angular)
{
    // Twenty samples of the 1.2 s cycle make steps of 0.06 s.
    const double dt = walk.Period() / n;
    speed = { 0, 0, 0 };
    angular = 0.0;
    for (int i = 1; i <= n; ++i)
    {
        const double t0 = walk.startTime + dt * (i - 1), t1 = walk.startTime + dt * i;
        // The same offset is added to both frames, so it cancels in the yaw change. It still turns
        // the frame in which the displacement is measured, and so moves speed between x and z.
        const clipmuscletest::Frame from { walk.RootPosition(t0), walk.RootYaw(t0) + offsetYaw };
        const clipmuscletest::Frame to { walk.RootPosition(t1), walk.RootYaw(t1) + offsetYaw };
        const clipmuscletest::Frame step = clipmuscletest::Relative(from, to);
        // Each step is measured in the frame at its own start and then averaged. Dividing the
        // whole displacement by the period would give something else, because the walk turns on
        // the way. Mirroring reverses x and the yaw change and leaves y and z as they are.
        speed = speed + (1.0 / dt) * clipmuscletest::Vec { mirror ? -step.p.x : step.p.x, step.p.y, step.p.z };
        angular += (mirror ? -step.yaw : step.yaw) / dt;
    }
    speed = (1.0 / n) * speed;
    angular /= n;
}

TEST_F(KinetraMuscleClipWalk, AverageSpeedOfTheWalkAndItsSettings)
{
    auto walk = MakeWalkClip();
    ClipMuscleConstant& constant = *walk->m_Constant;
    // Runs first, as it does in InitHumanoid, so the start transforms are in place when the speeds
    // are computed.
    kinetra::animation::InitClipMuscleDeltaPose(constant);

    struct Case
    {
        const char* name;
        std::function<void(ClipMuscleConstant&)> settings;
        // In radians, while the setting m_OrientationOffsetY is in degrees: the case that stores
        // 90 expects π/2 here.
        double offsetYaw;
        bool mirror;
        bool zeroXZ;
        bool zeroY;
    };
    // The cases change one setting apiece, so a failure points to that setting. Keeping the
    // original orientation is expected to act like an offset of minus the root's yaw at the start,
    // and the loop pose flags clear their axes and leave the angular speed untouched.
    const Case cases[] = {
        { "as made", [](ClipMuscleConstant&) {}, 0.0, false, false, false },
        { "mirrored", [](ClipMuscleConstant& k) { k.m_Mirror = true; }, 0.0, true, false, false },
        { "turned by 90 degrees", [](ClipMuscleConstant& k) { k.m_OrientationOffsetY = 90.0f; }, clipmuscletest::kPi / 2, false, false, false },
        { "measured from the start's rotation", [](ClipMuscleConstant& k) { k.m_KeepOriginalOrientation = true; }, -m_Walk.RootYaw(m_Walk.startTime), false, false, false },
        { "loop pose in x and z", [](ClipMuscleConstant& k) { k.m_LoopBlendPositionXZ = true; }, 0.0, false, true, false },
        { "loop pose in y", [](ClipMuscleConstant& k) { k.m_LoopBlendPositionY = true; }, 0.0, false, false, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A copy, so one case's setting doesn't carry over into the next.
        ClipMuscleConstant settings = constant;
        c.settings(settings);
        kinetra::animation::InitClipMuscleAverageSpeed(settings, 20);
        clipmuscletest::Vec speed;
        double angular;
        ReferenceAverageSpeed(m_Walk, 20, c.offsetYaw, c.mirror, speed, angular);
        EXPECT_NEAR(settings.m_AverageAngularSpeed, angular, 1e-4);
        EXPECT_NEAR(settings.m_AverageSpeed.x, c.zeroXZ ? 0.0 : speed.x, 1e-4);
        EXPECT_NEAR(settings.m_AverageSpeed.y, c.zeroY ? 0.0 : speed.y, 1e-4);
        EXPECT_NEAR(settings.m_AverageSpeed.z, c.zeroXZ ? 0.0 : speed.z, 1e-4);
        EXPECT_EQ(settings.m_AverageSpeed.w, 0.0f);
        // The tolerance above would let a small remainder pass, so the cleared axis is also
        // checked for an exact 0.
        if (c.zeroXZ)
        {
            EXPECT_EQ(settings.m_AverageSpeed.x, 0.0f);
        }
    }
    // The walk turns by its turn rate on average and walks mostly forward.
    kinetra::animation::InitClipMuscleAverageSpeed(constant, 20);
    // The yaw wobble sums to nothing over a full cycle: 0.36 rad of turn in 1.2 s is 0.3 rad/s,
    // the plain turn rate.
    EXPECT_NEAR(constant.m_AverageAngularSpeed, m_Walk.turnRate, 1e-4);
    EXPECT_GT(constant.m_AverageSpeed.z, 0.9 * m_Walk.speed);
    // Mirroring is also checked against the engine's own unmirrored result, with a much tighter
    // comparison than the analytic reference permits. Sideways and angular speed change sign, and
    // forward speed stays.
    ClipMuscleConstant mirrored = constant;
    mirrored.m_Mirror = true;
    kinetra::animation::InitClipMuscleAverageSpeed(mirrored, 20);
    EXPECT_FLOAT_EQ(mirrored.m_AverageAngularSpeed, -constant.m_AverageAngularSpeed);
    EXPECT_FLOAT_EQ(mirrored.m_AverageSpeed.x, -constant.m_AverageSpeed.x);
    EXPECT_FLOAT_EQ(mirrored.m_AverageSpeed.z, constant.m_AverageSpeed.z);
}

TEST_F(KinetraMuscleClipWalk, AverageSpeedSamplesTheRootAtEveryStepAndNeverDividesByZero)
{
    auto walk = MakeWalkClip();
    ClipMuscleConstant& constant = *walk->m_Constant;
    kinetra::animation::InitClipMuscleDeltaPose(constant);
    kinetra::animation::InitClipMuscleAverageSpeed(constant, 20);
    const float4 speed = constant.m_AverageSpeed;

    CountingRoot counting { &constant, walk->m_Memory, {} };
    kinetra::animation::InitClipMuscleAverageSpeed(constant, 20, &CountingRoot::Sample, &counting);
    // Twenty steps need 21 samples, because neighbouring steps share one: the end of a step is the
    // start of the next. They run from 0.5 to 1.7 s, 0.06 s apart.
    ASSERT_EQ(counting.times.size(), 21u);
    const double step = m_Walk.Period() / 20.0;
    for (size_t i = 0; i < counting.times.size(); ++i)
        EXPECT_NEAR(counting.times[i], m_Walk.startTime + step * (double)i, 2e-6) << "sample " << i;
    EXPECT_EQ(counting.times.front(), constant.m_StartTime);
    EXPECT_TRUE(skeletontest::SameFloat4(constant.m_AverageSpeed, speed)) << "the same samples as EvaluateRoot gives";

    struct Case
    {
        const char* name;
        int32_t sampleCount;
        float stopTime;
    };
    // The first two cases have no usable sample count. In the third the stop time equals the start
    // time of 0.5, so a step would last 0 s.
    const Case cases[] = {
        { "no samples", 0, 1.7f },
        { "a negative count", -3, 1.7f },
        { "a clip of no length", 20, 0.5f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The copy still holds the walk's non-zero speeds, so the zeros expected below must really
        // be written. Returning early without touching them would fail.
        ClipMuscleConstant settings = constant;
        settings.m_StopTime = c.stopTime;
        counting.times.clear();
        kinetra::animation::InitClipMuscleAverageSpeed(settings, c.sampleCount, &CountingRoot::Sample, &counting);
        EXPECT_TRUE(skeletontest::SameFloat4(settings.m_AverageSpeed, float4(0, 0, 0, 0)));
        EXPECT_EQ(settings.m_AverageAngularSpeed, 0.0f);
        kinetra::animation::InitClipMuscleAverageSpeed(settings, c.sampleCount);
        EXPECT_TRUE(skeletontest::SameFloat4(settings.m_AverageSpeed, float4(0, 0, 0, 0)));
        EXPECT_EQ(settings.m_AverageAngularSpeed, 0.0f);
    }
}

TEST(KinetraMuscleClip, OrientationOffsetQuantisesTheHalfAngle)
{
    struct Case
    {
        float degrees;
        float y;
        float w;
    };
    // A rotation by an angle stores the sine and cosine of its half: 90 degrees gives 0.7071 for
    // both, and 30 degrees gives sin 15° = 0.2588 in y. At 360 degrees the half angle is held at a
    // quarter turn, so the result is y = 1 and w = 0 and not the identity.
    const Case cases[] = {
        { 0.0f, 0.0f, 1.0f },
        { 90.0f, 0.70710677f, 0.70710677f },
        { -90.0f, -0.70710677f, 0.70710677f },
        { 30.0f, 0.25881904f, 0.96592583f },
        // Half an angle this small is lost in the add of π/2.
        { 1e-6f, 0.0f, 1.0f },
        { -2e-6f, 0.0f, 1.0f },
        // A half turn and more is held just short of it.
        { 360.0f, 1.0f, 0.0f },
    };
    for (const Case& c : cases)
    {
        const float4 q = kinetra::animation::OrientationOffsetRotation(c.degrees);
        EXPECT_EQ(q.x, 0.0f) << c.degrees;
        EXPECT_EQ(q.z, 0.0f) << c.degrees;
        EXPECT_NEAR(q.y, c.y, 2e-6) << c.degrees;
        EXPECT_NEAR(q.w, c.w, 2e-6) << c.degrees;
    }
    // Floats near π/2 are about 1.2e-7 apart. Half of a thousandth of a degree is 8.7e-6 rad, many
    // steps of that size, so it survives the addition, while the millionth of a degree in the
    // table does not.
    EXPECT_GT(kinetra::animation::OrientationOffsetRotation(1e-3f).y, 0.0f) << "a thousandth of a degree is kept";
    // An offset that isn't a number falls back to a w of exactly 1 and doesn't spread into the
    // rotation.
    EXPECT_EQ(kinetra::animation::OrientationOffsetRotation(NAN).w, 1.0f);
}

TEST(KinetraMuscleClip, YawPartOfARotationWithoutTrigonometry)
{
    skeletontest::Random random(140);
    for (int i = 0; i < 500; ++i)
    {
        const float4 q = random.Rotation();
        const float4 yaw = math::quatYaw(q);
        // The reference drops x and z from the quaternion and normalises the rest, which leaves
        // the part of the rotation about the vertical axis.
        const float4 expected = math::quatNormalize(float4(0.0f, q.y, 0.0f, q.w));
        EXPECT_EQ(yaw.x, 0.0f);
        EXPECT_EQ(yaw.z, 0.0f);
        EXPECT_GT(skeletontest::RotationMatch(yaw, expected), 1.0f - 1e-5f) << i;
    }
    // Turned straight down there is no yaw to find.
    EXPECT_TRUE(skeletontest::SameFloat4(math::quatYaw(float4(1, 0, 0, 0)), math::quatIdentity()));
}

TEST_F(KinetraMuscleClipWalk, BlobOfTheConstantEvaluatesAsTheOriginalWhenMoved)
{
    auto walk = MakeWalkClip();
    ClipMuscleConstant& constant = *walk->m_Constant;
    // Both settings are changed before the precomputation because the average speed depends on the
    // orientation offset.
    constant.m_OrientationOffsetY = 12.5f;
    constant.m_HeightFromFeet = true;
    walk->InitHumanoid();
    size_t size = 0;
    ClipMuscleConstant* blob = CopyBlob(constant, walk->m_Allocator, size);
    ASSERT_NE(blob, nullptr);
    using skeletontest::ReadAt;
    // These offsets pin the stored layout, so adding or reordering a member breaks the test. They
    // also fit together: the index array starts at byte 1128 and its 134 entries of 4 bytes end at
    // 1664, where the delta count follows.
    EXPECT_EQ(ReadAt<float>(blob, 832), constant.m_StartX.t.x);
    EXPECT_EQ(ReadAt<float>(blob, 1072 + 8), constant.m_AverageSpeed.z);
    // The stored reference is a distance from its own position and not an address: 1712 − 1088 =
    // 624 bytes. That is what lets the block be copied elsewhere and still find its clip.
    EXPECT_EQ(ReadAt<int64_t>(blob, 1088), 1712 - 1088) << "the clip follows the record";
    EXPECT_EQ(ReadAt<float>(blob, 1108), 1.7f);
    EXPECT_EQ(ReadAt<float>(blob, 1112), 12.5f);
    EXPECT_EQ(ReadAt<float>(blob, 1124), constant.m_AverageAngularSpeed);
    EXPECT_EQ(ReadAt<int32_t>(blob, 1128 + 4 * 8), constant.m_IndexArray[8]);
    EXPECT_EQ(ReadAt<int32_t>(blob, 1128 + 4 * 133), -1);
    EXPECT_EQ(ReadAt<uint32_t>(blob, 1664), constant.m_ValueArrayDeltaCount);
    EXPECT_EQ(ReadAt<uint8_t>(blob, 1689), 1) << "m_LoopTime";
    EXPECT_EQ(ReadAt<uint8_t>(blob, 1695), 1) << "m_KeepOriginalPositionY";
    EXPECT_EQ(ReadAt<uint8_t>(blob, 1697), 1) << "m_HeightFromFeet";

    // The two extra words leave room to shift the copy to a 16-byte boundary.
    std::vector<uint64_t> moved((size + 15) / 8 + 2);
    // The vector's storage is aligned to at least 8 bytes. If it also falls on 16, the copy skips
    // two words, otherwise one, so it lands on a 16-byte boundary either way and not at the very
    // start of the storage.
    void* place = moved.data() + (reinterpret_cast<uintptr_t>(moved.data()) % 16 == 0 ? 2 : 1);
    memcpy(place, blob, size);
    // Overwrites the source block, so a reference in the copy that still led back there would read
    // 0xFF bytes and fail the checks below.
    memset(static_cast<void*>(blob), 0xFF, size);
    const ClipMuscleConstant& copy = *static_cast<const ClipMuscleConstant*>(place);
    // An assertion and not an expectation, because the rest of the test follows the copy's
    // references and has to stop if they don't hold.
    ASSERT_TRUE(kinetra::animation::ValidateClipMuscleConstant(copy, "moved copy"));
    EXPECT_EQ(memcmp(copy.m_ValueArrayDelta.Get(), constant.m_ValueArrayDelta.Get(), sizeof(ValueDelta) * constant.m_ValueArrayDeltaCount), 0);

    // The copy gets its own memory and output records, sized from its own clip, so the two
    // evaluations can take turns without disturbing each other's history.
    kinetra::animation::ClipMemory* memory = kinetra::animation::CreateClipMemory(*copy.m_Clip, walk->m_Allocator);
    kinetra::animation::ClipOutput* output = kinetra::animation::CreateClipOutput(*copy.m_Clip, walk->m_Allocator);
    kinetra::animation::MotionOutput original, relocated;
    kinetra::human::HumanPose originalPose, relocatedPose;
    // The last time, 1.08, has a previous time of about 0.98, so that frame runs across the loop
    // point.
    for (float time : { 0.1f, 0.45f, 0.97f, 1.08f })
    {
        kinetra::animation::ClipMuscleInput input;
        input.m_PreviousTime = time - 0.1f;
        input.m_Time = time;
        input.m_TargetIndex = 3;
        input.m_TargetTime = 0.5f;
        walk->EvaluateHumanoid(input, original, originalPose);
        kinetra::animation::EvaluateClipMusclePrevTime(copy, input, relocated, *memory);
        kinetra::animation::ClipInput clipInput;
        float normalized, cycles;
        clipInput.m_Time = kinetra::animation::ComputeClipTime(time, copy.m_StartTime, copy.m_StopTime, 0, true, false, normalized, cycles);
        kinetra::animation::EvaluateClip(*copy.m_Clip, clipInput, *memory, *output);
        kinetra::animation::EvaluateClipMuscle(copy, input, output->m_Values, relocated, relocatedPose, *memory);
        EXPECT_EQ(memcmp(&original, &relocated, offsetof(kinetra::animation::MotionOutput, m_GravityWeight)), 0) << "at " << time;
        EXPECT_TRUE(humantest::SameHumanPose(originalPose, relocatedPose)) << "at " << time;
    }
}

TEST_F(KinetraMuscleClipWalk, ChecksOfConstantsFromData)
{
    auto walk = MakeWalkClip();
    walk->InitHumanoid();
    const uint32_t curves = walk->m_Constant->m_ValueArrayDeltaCount;
    const std::string count = std::to_string(curves);
    struct Case
    {
        const char* name;
        std::function<void(ClipMuscleConstant&)> mutate;
        // The text expected in the log. An empty message means that the constant must pass and log
        // nothing.
        std::string message;
    };
    // A channel may hold −1 or a curve index below the curve count. With 45 curves, 44 is the last
    // valid index, so 45 is the nearest failure above and −2 the nearest below. The delta count
    // must match the curve count exactly: 44 deltas for 45 curves are refused.
    const Case cases[] = {
        { "the walk", [](ClipMuscleConstant&) {}, "" },
        { "a channel at the curve count", [curves](ClipMuscleConstant& k) { k.m_IndexArray[8] = (int32_t)curves; },
            "channel 8 (RootT.y) reads curve " + count + " of the clip's " + count },
        { "a channel far past the curves", [](ClipMuscleConstant& k) { k.m_IndexArray[133] = 1 << 30; }, "channel 133 (RightHand.Little.3 Stretched) reads curve" },
        { "a channel below -1", [](ClipMuscleConstant& k) { k.m_IndexArray[42] = -2; }, "channel 42 (Spine Front-Back) reads curve -2" },
        { "one value delta too few", [](ClipMuscleConstant& k) { k.m_ValueArrayDeltaCount -= 1; },
            std::to_string(curves - 1) + " value deltas for the clip's " + count + " curves" },
        { "value deltas without their array", [](ClipMuscleConstant& k) { k.m_ValueArrayDelta = nullptr; }, count + " value deltas without their array" },
        { "no clip", [](ClipMuscleConstant& k) { k.m_Clip = nullptr; }, "it has no clip" },
        { "a clip that fails its own checks", [](ClipMuscleConstant& k) { k.m_Clip->m_DenseClip.m_SampleArraySize -= 1; }, "The dense curves of 'walk.anim'" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Constant and clip are both copied, and the constant is pointed at the clip's copy. The
        // last case changes the clip itself, and without the second copy that change would reach
        // the walk's own clip.
        ClipMuscleConstant constant = *walk->m_Constant;
        kinetra::animation::Clip clip = *walk->m_Clip;
        constant.m_Clip = &clip;
        c.mutate(constant);
        // The capture starts after the change and just before the check, and it ends with the loop
        // pass, so the lines it holds belong to this case.
        TestLogCapture log;
        const bool valid = kinetra::animation::ValidateClipMuscleConstant(constant, "walk.anim");
        EXPECT_EQ(valid, c.message.empty());
        if (c.message.empty())
        {
            EXPECT_TRUE(log.GetLines().empty());
            continue;
        }
        // A rejected constant gives one report, and that report has to name the asset that was
        // passed in as well as the reason.
        EXPECT_EQ(log.GetLines().size(), 1u);
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_TRUE(log.Contains("walk.anim")) << log.Text();
    }
}
}
