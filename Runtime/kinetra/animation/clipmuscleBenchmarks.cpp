// One humanoid clip leaf per frame at 60 frames per second over a 10-second looping clip that
// animates all 134 muscle clip channels (EvaluateClipMusclePrevTime, EvaluateClip,
// EvaluateClipMuscle), beside the same 134 channels as AnimationCurve objects evaluated through
// their caches and read into a human pose without any root-motion handling; read the pair as a
// ratio. The clip's key stream is made from the curves' own segments.
#include "Runtime/kinetra/animation/clipmuscle.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Runtime/kinetra/animation/curvedata.h"
#include "Runtime/kinetra/animation/motionoutput.h"
#include "Runtime/kinetra/animation/streamedclipTestUtility.h"
#include "Runtime/kinetra/memory/chainedallocator.h"

namespace
{
// Times playback of one clip through two routes over the same frames. One lazily built data set
// holds everything: its constructor makes random curves, turns their segments into a clip, writes
// the settings and then runs the precomputation. The leaf route carries previous time, clip values
// and pose through three calls that share one memory record, while the baseline samples the curves
// and copies the values into the same pose. Both benchmarks step frames 1 to 600 in order and
// change that shared object, so they can't run at the same time.
const int kMuscleLeafFrameCount = 600;

// Clip, constant, memory and output are raw pointers to storage taken from the allocator, and no
// destructor here gives them back one by one. The allocator is the first member, so it is
// destroyed last.
struct MuscleLeafBenchmarkData
{
    kinetra::memory::ChainedAllocator allocator { 1 << 20 };
    std::vector<AnimationCurve> curves;
    kinetra::animation::Clip* clip = nullptr;
    kinetra::animation::ClipMuscleConstant* constant = nullptr;
    kinetra::animation::ClipMemory* memory = nullptr;
    kinetra::animation::ClipOutput* output = nullptr;
    kinetra::animation::MotionOutput motion;
    kinetra::human::HumanPose pose;
    std::vector<float> curveValues;
    bool agree = true;

    MuscleLeafBenchmarkData() : curves(kinetra::animation::kClipMuscleCurveCount), curveValues(kinetra::animation::kClipMuscleCurveCount)
    {
        kinetra::animation::InitializeMuscleClipTables();
        // The fixed seed makes the generator's sequence repeat, so timings from separate runs
        // refer to the same random input.
        std::mt19937 random(118);
        std::vector<std::vector<kinetra_test::CurveSegment> > segments(curves.size());
        for (size_t c = 0; c < curves.size(); ++c)
        {
            curves[c] = kinetra_test::MakeRandomAnimationCurve(random);
            segments[c] = kinetra_test::AnimationCurveSegments(curves[c]);
        }
        clip = kinetra_test::BuildTestClip(kinetra_test::MakeKeyStream(segments), (uint32_t)curves.size(), {}, {}, allocator);
        constant = kinetra::animation::CreateClipMuscleConstant(clip, allocator);
        // Curve c of the clip drives channel c, so curve and channel indices are interchangeable
        // here and ReadCurves can apply the channel offsets directly to curveValues.
        for (int32_t channel = 0; channel < kinetra::animation::kClipMuscleCurveCount; ++channel)
            constant->m_IndexArray[channel] = channel;
        constant->m_StartTime = 0.0f;
        constant->m_StopTime = 10.0f;
        constant->m_LoopTime = true;
        // The start and stop times have to be stored before these calls, because the precomputed
        // values are measured between them.
        kinetra::animation::InitClipMuscleDeltaPose(*constant);
        kinetra::animation::InitClipMuscleAverageSpeed(*constant, 20);
        kinetra::animation::InitClipMuscleDeltaValues(*constant);
        memory = kinetra::animation::CreateClipMemory(*clip, allocator);
        output = kinetra::animation::CreateClipOutput(*clip, allocator);
        for (int frame = 0; frame < kMuscleLeafFrameCount; frame += 37)
        {
            EvaluateLeaf(frame);
            ReadCurves(frame);
            agree = agree && std::fabs(pose.m_DoFArray[7] - curveValues[kinetra::animation::kMuscleCurveStart + 7]) < 1e-3f &&
                std::fabs(pose.m_RightHandPose.m_DoFArray[19] - curveValues[133]) < 1e-3f;
        }
    }

    // Times are fractions of the clip, not seconds: frame 1 gives 0 to 1/600, which is 1/60 s of
    // the 10 s clip. Frame 0 gives a slightly negative previous time.
    kinetra::animation::ClipMuscleInput Input(int frame) const
    {
        kinetra::animation::ClipMuscleInput input;
        input.m_PreviousTime = (float)(frame - 1) / (float)kMuscleLeafFrameCount;
        input.m_Time = (float)frame / (float)kMuscleLeafFrameCount;
        return input;
    }

    void EvaluateLeaf(int frame)
    {
        const kinetra::animation::ClipMuscleInput input = Input(frame);
        kinetra::animation::EvaluateClipMusclePrevTime(*constant, input, motion, *memory);
        float normalized, cycles;
        kinetra::animation::ClipInput clipInput;
        // Turns the fraction into seconds of the clip: frame 300 has 0.5, which becomes 5 s. The
        // normalised time and cycle count come back through the last two arguments and aren't used
        // here.
        clipInput.m_Time = kinetra::animation::ComputeClipTime(input.m_Time, constant->m_StartTime, constant->m_StopTime, constant->m_CycleOffset,
            constant->m_LoopTime, input.m_Reverse, normalized, cycles);
        kinetra::animation::EvaluateClip(*clip, clipInput, *memory, *output);
        kinetra::animation::EvaluateClipMuscle(*constant, input, output->m_Values, motion, pose, *memory);
    }

    // The baseline: every curve at the frame's time, then the pose's fields from the values.
    void ReadCurves(int frame)
    {
        const float time = 10.0f * (float)frame / (float)kMuscleLeafFrameCount;
        for (size_t c = 0; c < curves.size(); ++c)
            curveValues[c] = curves[c].Evaluate(time);
        const float* v = curveValues.data();
        const auto transform = [v](int32_t first) {
            // The four rotation lanes come from independent curves, so together they rarely have
            // unit length and must be divided by it to form a rotation.
            const float length = std::sqrt(v[first + 3] * v[first + 3] + v[first + 4] * v[first + 4] + v[first + 5] * v[first + 5] + v[first + 6] * v[first + 6]);
            return math::xform(math::float4(v[first], v[first + 1], v[first + 2], 0.0f),
                math::float4(v[first + 3] / length, v[first + 4] / length, v[first + 5] / length, v[first + 6] / length), math::unitScale());
        };
        pose.m_RootX = transform(kinetra::animation::kRootCurveStart);
        // A goal takes seven consecutive channels, three for translation and four for rotation, so
        // goal 2 begins 14 channels after the first goal.
        for (int32_t goal = 0; goal < kinetra::human::kLastGoal; ++goal)
            pose.m_GoalArray[goal].m_X = transform(kinetra::animation::kGoalCurveStart + kinetra::animation::kTransformCurveCount * goal);
        for (int32_t muscle = 0; muscle < kinetra::human::kLastDoF; ++muscle)
            pose.m_DoFArray[muscle] = v[kinetra::animation::kMuscleCurveStart + muscle];
        for (int32_t finger = 0; finger < kinetra::hand::kHandMuscleCount; ++finger)
        {
            pose.m_LeftHandPose.m_DoFArray[finger] = v[kinetra::animation::kLeftFingerCurveStart + finger];
            pose.m_RightHandPose.m_DoFArray[finger] = v[kinetra::animation::kRightFingerCurveStart + finger];
        }
    }
};

// The local static is built on the first call, which both benchmarks make ahead of their timed
// loops, so the set-up cost stays out of the measurement. The second benchmark to run finds the
// state the first one left.
MuscleLeafBenchmarkData& GetMuscleLeafBenchmarkData()
{
    static MuscleLeafBenchmarkData data;
    return data;
}

void MuscleClipLeaf_Kinetra(benchmark::State& state)
{
    MuscleLeafBenchmarkData& data = GetMuscleLeafBenchmarkData();
    if (!data.agree)
        state.SkipWithError("the clip and the curves disagree");
    for (auto _ : state)
    {
        // Starting at 1 keeps the first previous time at 0. The barriers after the call stop the
        // optimiser from dropping writes to results that nothing reads.
        for (int frame = 1; frame <= kMuscleLeafFrameCount; ++frame)
        {
            data.EvaluateLeaf(frame);
            benchmark::DoNotOptimize(&data.pose);
            benchmark::DoNotOptimize(&data.motion);
            benchmark::ClobberMemory();
        }
    }
    // One iteration is 600 frames, so the reported rate counts single leaves and compares directly
    // with the baseline's.
    state.SetItemsProcessed(state.iterations() * kMuscleLeafFrameCount);
}

void MuscleClipLeaf_AnimationCurve(benchmark::State& state)
{
    MuscleLeafBenchmarkData& data = GetMuscleLeafBenchmarkData();
    for (auto _ : state)
    {
        for (int frame = 1; frame <= kMuscleLeafFrameCount; ++frame)
        {
            data.ReadCurves(frame);
            benchmark::DoNotOptimize(&data.pose);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kMuscleLeafFrameCount);
}
}

BENCHMARK(MuscleClipLeaf_Kinetra);
BENCHMARK(MuscleClipLeaf_AnimationCurve);
