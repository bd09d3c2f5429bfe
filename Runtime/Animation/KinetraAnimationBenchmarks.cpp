// The skin-matrix job over 10,000 bones of a global skeleton pose beside the same matrices built
// with Matrix4x4f::SetTRS from the normalised rotations (a square root and a division per bone)
// and multiplied by MultiplyMatrixArrayWithBase4x4REF. Read the pair as a ratio.
#include "Runtime/Animation/KinetraAnimation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Filters/Deformation/CalculateSkinMatricesTask.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/skeleton/skeleton.h"

namespace KinetraAnimationBenchmarks
{
// Times the skin-matrix job against a plain version of the same work, so that the gain of the
// approximate normalisation can be read from the pair. Both benchmarks take their pose, indices
// and bind poses from one shared data set, built on first use, and write to the same output array.
// Their difference therefore lies in how the node matrices are built, since the final
// multiplication is the same call.
const int kSkinBones = 10000;

struct SkinBenchmarkData
{
    kinetra::memory::ChainedAllocator allocator { 1 << 20 };
    kinetra::skeleton::SkeletonPose* pose = nullptr;
    std::vector<uint16_t> indices;
    std::vector<Matrix4x4f> bindPoses;
    std::vector<Matrix4x4f> out;
    Matrix4x4f root;

    SkinBenchmarkData()
    {
        // The fixed seed gives both benchmarks, and repeated runs of one build, the same numbers.
        std::mt19937 random(133);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        // Node indices are 16-bit: a skeleton of 10,000 nodes, one bone per node in shuffled order.
        kinetra::skeleton::Skeleton* skeleton = kinetra::skeleton::CreateSkeleton(kSkinBones, 0, allocator);
        pose = kinetra::skeleton::CreateSkeletonPose(skeleton, allocator);
        for (int i = 0; i < kSkinBones; ++i)
        {
            // Rotations a little off unit length, as a blended pose leaves them.
            pose->m_X[i] = math::xform(math::float4(value(random), value(random), value(random), 0.0f),
                math::float4(value(random), value(random), value(random), value(random)), math::float4(1.0f, 1.0f, 1.0f, 1.0f));
            indices.push_back((uint16_t)i);
            Matrix4x4f bind;
            bind.SetTranslate(Vector3f(value(random), value(random), value(random)));
            bindPoses.push_back(bind);
        }
        // Shuffled indices make the reads jump about in the pose instead of walking through it in
        // order, which a sequential list would favour.
        std::shuffle(indices.begin(), indices.end(), random);
        // Sized once here, so no allocation falls inside the timed loops.
        out.resize(kSkinBones);
        // The quaternion holds the sine and cosine of 22.5 degrees, a turn of 45 degrees about y.
        root.SetTRS(Vector3f(0.5f, 0.0f, -1.0f), Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f), Vector3f(1.0f, 1.0f, 1.0f));
    }
};

SkinBenchmarkData& GetSkinData()
{
    static SkinBenchmarkData data;
    return data;
}

void SkinMatrices_Job(benchmark::State& state)
{
    // Fetched before the timed loop, so building the data set is not measured.
    SkinBenchmarkData& data = GetSkinData();
    CalculateSkinMatricesTask task;
    task.skeletonPose = data.pose;
    task.skeletonIndices = data.indices.data();
    task.rootPose = data.root;
    task.boneCount = kSkinBones;
    // With bind poses set, the job takes its array multiplication branch, the one the baseline
    // calls directly.
    task.bindPose = data.bindPoses.data();
    task.outPose = data.out.data();
    for (auto _ : state)
    {
        DoCalculateAnimatorSkinMatrices(&task);
        // Makes the compiler treat the written matrices as observed, so it cannot drop the stores.
        benchmark::ClobberMemory();
    }
    // Counts bones, so the reported rate is bones per second and not passes.
    state.SetItemsProcessed(state.iterations() * kSkinBones);
}
BENCHMARK(SkinMatrices_Job);

void SkinMatrices_SetTRSBaseline(benchmark::State& state)
{
    SkinBenchmarkData& data = GetSkinData();
    for (auto _ : state)
    {
        for (int i = 0; i < kSkinBones; ++i)
        {
            // Reads through the same shuffled indices as the job, so both pay the same memory
            // cost. No range check is needed, as the indices are a permutation of the nodes.
            const math::xform& x = data.pose->m_X[data.indices[(size_t)i]];
            const float length = std::sqrt(x.q.x * x.q.x + x.q.y * x.q.y + x.q.z * x.q.z + x.q.w * x.q.w);
            const Quaternionf rotation(x.q.x / length, x.q.y / length, x.q.z / length, x.q.w / length);
            data.out[(size_t)i].SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), rotation, Vector3f(x.s.x, x.s.y, x.s.z));
        }
        MultiplyMatrixArrayWithBase4x4REF(&data.root, data.out.data(), data.bindPoses.data(), data.out.data(), kSkinBones);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSkinBones);
}
BENCHMARK(SkinMatrices_SetTRSBaseline);
}
