// HumanPoseBlend of eight poses beside a plain double-precision loop that blends the same values
// and transforms the same way with Imath's Quatd: translations and values summed, rotations
// summed on one side of the sphere with the missing weight on the identity, scales raised to
// their weights per lane. Read the pair as a ratio.
#include "Runtime/kinetra/human/humanpose.h"

#include <benchmark/benchmark.h>

#include <Imath/ImathQuat.h>
#include <Imath/ImathVec.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
const int kBlendPoses = 8;
// Slot 0 is the root and slots 1 to kLastGoal are the goals, the same numbering TransformOf uses,
// so one loop over k covers both.
const int kPoseTransforms = 1 + kinetra::human::kLastGoal;
// Body muscles come first, then the left fingers, then the right. The constructor fills values in
// that order and its running index must end at exactly this count.
const int kPoseValues = kinetra::human::kLastDoF + 2 * kinetra::hand::kHandMuscleCount;

struct DoublePose
{
    Imath::V3d t[kPoseTransforms];
    Imath::Quatd q[kPoseTransforms];
    Imath::V3d s[kPoseTransforms];
    double values[kPoseValues];
};

math::xform& TransformOf(kinetra::human::HumanPose& pose, int k) { return k == 0 ? pose.m_RootX : pose.m_GoalArray[k - 1].m_X; }

// Both benchmarks read these inputs, so they blend the same numbers. The pointers refer to
// elements of poses, which is sized once in the constructor; resizing it or copying this struct
// would leave them pointing at the wrong storage.
struct BlendBenchmarkData
{
    std::vector<kinetra::human::HumanPose> poses;
    std::vector<const kinetra::human::HumanPose*> pointers;
    float weights[kBlendPoses];
    kinetra::human::HumanPose result;

    std::vector<DoublePose> doublePoses;
    double doubleWeights[kBlendPoses];
    DoublePose doubleResult;

    BlendBenchmarkData() : poses(kBlendPoses), doublePoses(kBlendPoses)
    {
        // The fixed seed gives repeated runs of one build the same poses.
        std::mt19937 random(117);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::uniform_real_distribution<float> scale(0.5f, 2.0f);
        for (int i = 0; i < kBlendPoses; ++i)
        {
            kinetra::human::HumanPose& pose = poses[(size_t)i];
            DoublePose& doublePose = doublePoses[(size_t)i];
            for (int k = 0; k < kPoseTransforms; ++k)
            {
                const math::float4 t(value(random), value(random), value(random), 0.0f);
                const math::float4 q = math::quatNormalize(math::float4(value(random), value(random), value(random), value(random)));
                const math::float4 s(scale(random), scale(random), scale(random), 1.0f);
                TransformOf(pose, k) = math::xform(t, q, s);
                doublePose.t[k] = Imath::V3d(t.x, t.y, t.z);
                // Imath's constructor takes the real part first, while float4 keeps it in w.
                doublePose.q[k] = Imath::Quatd(q.w, q.x, q.y, q.z);
                doublePose.s[k] = Imath::V3d(s.x, s.y, s.z);
            }
            int v = 0;
            for (float& muscle : pose.m_DoFArray)
                doublePose.values[v++] = muscle = value(random);
            for (float& finger : pose.m_LeftHandPose.m_DoFArray)
                doublePose.values[v++] = finger = value(random);
            for (float& finger : pose.m_RightHandPose.m_DoFArray)
                doublePose.values[v++] = finger = value(random);
            pointers.push_back(&pose);
            // Each weight is 0.9 / 8 = 0.1125, so the sum is about 0.9 and the remaining 0.1 goes
            // to the identity rotation.
            weights[i] = 0.9f / kBlendPoses;
            // Widened from the float rather than computed again, so both sides use the identical
            // weight.
            doubleWeights[i] = weights[i];
        }
    }
};

BlendBenchmarkData& GetBlendData()
{
    // Built on the first call, which both benchmarks make before their timed loop, so the setup is
    // not measured.
    static BlendBenchmarkData data;
    return data;
}

// The power is taken of the magnitude because a negative base with a fractional exponent gives
// NaN; -4 at weight 0.5 gives -2.
double SignedPower(double s, double w) { return std::copysign(std::pow(std::fabs(s), w), s); }

void HumanPoseBlend_Kinetra(benchmark::State& state)
{
    BlendBenchmarkData& data = GetBlendData();
    for (auto _ : state)
    {
        kinetra::human::HumanPoseBlend(data.result, data.pointers.data(), data.weights, kBlendPoses);
        // Makes the compiler treat the result as observed, so the blend's writes can't be dropped.
        benchmark::ClobberMemory();
    }
    // An item is one source pose, so the reported rate is poses per second, not blends.
    state.SetItemsProcessed(state.iterations() * kBlendPoses);
}

void HumanPoseBlend_ImathQuatdLoop(benchmark::State& state)
{
    BlendBenchmarkData& data = GetBlendData();
    for (auto _ : state)
    {
        DoublePose& r = data.doubleResult;
        double weightSum = 0.0;
        for (int k = 0; k < kPoseTransforms; ++k)
        {
            r.t[k] = Imath::V3d(0, 0, 0);
            // All zero rather than the identity, so the first dot product is 0 and the first pose
            // enters with +w.
            r.q[k] = Imath::Quatd(0, 0, 0, 0);
            r.s[k] = Imath::V3d(1, 1, 1);
        }
        for (double& value : r.values)
            value = 0.0;
        for (int i = 0; i < kBlendPoses; ++i)
        {
            const DoublePose& pose = data.doublePoses[(size_t)i];
            const double w = data.doubleWeights[i];
            weightSum += w;
            for (int k = 0; k < kPoseTransforms; ++k)
            {
                r.t[k] += pose.t[k] * w;
                // The side is chosen against the running sum, so q and -q, which are the same
                // rotation, reinforce each other instead of cancelling.
                const double side = (r.q[k].r * pose.q[k].r + (r.q[k].v ^ pose.q[k].v)) >= 0.0 ? w : -w;
                r.q[k] = Imath::Quatd(r.q[k].r + side * pose.q[k].r, r.q[k].v + pose.q[k].v * side);
                r.s[k] = Imath::V3d(r.s[k].x * SignedPower(pose.s[k].x, w), r.s[k].y * SignedPower(pose.s[k].y, w), r.s[k].z * SignedPower(pose.s[k].z, w));
            }
            for (int v = 0; v < kPoseValues; ++v)
                r.values[v] += w * pose.values[v];
        }
        const double missing = std::min(std::max(1.0 - weightSum, 0.0), 1.0);
        for (int k = 0; k < kPoseTransforms; ++k)
            r.q[k] = Imath::Quatd(r.q[k].r + missing, r.q[k].v).normalized();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlendPoses);
}
}

BENCHMARK(HumanPoseBlend_Kinetra);
BENCHMARK(HumanPoseBlend_ImathQuatdLoop);
