// SkeletonPoseComputeGlobal of a 60-node pose beside the same hierarchy composed as Imath M44f
// products: from the same local translations, rotations and scales, each turned into a matrix
// and multiplied by its parent's (the same work from the same input), and, as a lower bound,
// from matrices made beforehand. Read each pair as a ratio.
#include "Runtime/kinetra/skeleton/skeletonpose.h"

#include <benchmark/benchmark.h>

#include <Imath/ImathMatrix.h>
#include <Imath/ImathQuat.h>

#include <random>
#include <vector>

#include "Runtime/kinetra/math/quaternion.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/skeleton/skeleton.h"

namespace
{
// This one count sizes the skeleton, bounds all three benchmark loops and scales the reported
// items, so the ratios stay comparable when it changes.
const int32_t kBenchmarkNodes = 60;

// Holds one pose twice, as kinetra records and as Imath values, so that each benchmark starts from
// the same numbers. The global arrays are outputs that every iteration overwrites.
struct PoseBenchmarkData
{
    kinetra::memory::ChainedAllocator allocator { 1 << 16 };
    kinetra::skeleton::Skeleton* skeleton = nullptr;
    kinetra::skeleton::SkeletonPose* local = nullptr;
    kinetra::skeleton::SkeletonPose* global = nullptr;

    std::vector<int32_t> parents;
    std::vector<Imath::V3f> localTranslations;
    std::vector<Imath::Quatf> localRotations;
    std::vector<Imath::V3f> localScales;
    std::vector<Imath::M44f> localMatrices;
    std::vector<Imath::M44f> globalMatrices;

    PoseBenchmarkData()
    {
        // A fixed seed gives the same hierarchy and transforms on every run with the same standard
        // library.
        std::mt19937 random(60);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::uniform_real_distribution<float> scale(0.9f, 1.1f);
        skeleton = kinetra::skeleton::CreateSkeleton(kBenchmarkNodes, 0, allocator);
        local = kinetra::skeleton::CreateSkeletonPose(skeleton, allocator);
        global = kinetra::skeleton::CreateSkeletonPose(skeleton, allocator);
        for (int32_t i = 0; i < kBenchmarkNodes; ++i)
        {
            // The parent is drawn from 0 to i - 1, so it always precedes its child: node 1 can
            // only hang on 0, node 5 on any of 0 to 4. The single forward passes below depend on
            // this.
            const int32_t parent = i == 0 ? -1 : std::uniform_int_distribution<int32_t>(0, i - 1)(random);
            skeleton->m_Node[i].m_ParentId = parent;
            parents.push_back(parent);
            const math::float4 t(value(random), value(random), value(random), 0.0f);
            const math::float4 q = math::quatNormalize(math::float4(value(random), value(random), value(random), value(random)));
            // One factor serves all three axes. With uniform scales a product of local matrices
            // has no shear, so it still is a translation, rotation and scale.
            const float s = scale(random);
            local->m_X[i] = math::xform(t, q, math::float4(s, s, s, 1.0f));

            localTranslations.push_back(Imath::V3f(t.x, t.y, t.z));
            // Imath's quaternion constructor takes the real part first, hence w before x, y and z.
            localRotations.push_back(Imath::Quatf(q.w, q.x, q.y, q.z));
            localScales.push_back(Imath::V3f(s, s, s));
            // LocalMatrix reads the three arrays at index i, so this has to follow their push_back
            // calls.
            localMatrices.push_back(LocalMatrix(i));
        }
        globalMatrices.resize(kBenchmarkNodes);
    }

    // The local transform of node i for Imath's row vectors: scale, then rotate, then translate.
    Imath::M44f LocalMatrix(int32_t i) const
    {
        Imath::M44f m = localRotations[i].toMatrix44();
        // This scales the first three rows, which for row vectors applies the scale before the
        // rotation.
        m.scale(localScales[i]);
        m[3][0] = localTranslations[i].x;
        m[3][1] = localTranslations[i].y;
        m[3][2] = localTranslations[i].z;
        return m;
    }
};

PoseBenchmarkData& GetPoseData()
{
    // Built on the first call, which each benchmark makes before its timed loop, then shared by
    // all three.
    static PoseBenchmarkData data;
    return data;
}

void SkeletonPoseComputeGlobal_Kinetra(benchmark::State& state)
{
    PoseBenchmarkData& data = GetPoseData();
    for (auto _ : state)
    {
        kinetra::skeleton::SkeletonPoseComputeGlobal(data.skeleton, data.local, data.global);
        // Makes the compiler treat the written pose as observed, so that it can't drop the work.
        benchmark::ClobberMemory();
    }
    // Counts nodes, not poses: 1000 iterations report 60,000 items.
    state.SetItemsProcessed(state.iterations() * kBenchmarkNodes);
}

void SkeletonPoseComputeGlobal_ImathM44fFromTRS(benchmark::State& state)
{
    PoseBenchmarkData& data = GetPoseData();
    for (auto _ : state)
    {
        // The root's parent is -1, which must not index globalMatrices, so it is set outside the
        // loop.
        data.globalMatrices[0] = data.LocalMatrix(0);
        for (int32_t i = 1; i < kBenchmarkNodes; ++i)
            data.globalMatrices[i] = data.LocalMatrix(i) * data.globalMatrices[data.parents[i]];
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBenchmarkNodes);
}

void SkeletonPoseComputeGlobal_ImathM44fProductsOnly(benchmark::State& state)
{
    PoseBenchmarkData& data = GetPoseData();
    for (auto _ : state)
    {
        data.globalMatrices[0] = data.localMatrices[0];
        for (int32_t i = 1; i < kBenchmarkNodes; ++i)
            data.globalMatrices[i] = data.localMatrices[i] * data.globalMatrices[data.parents[i]];
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBenchmarkNodes);
}
}

BENCHMARK(SkeletonPoseComputeGlobal_Kinetra);
BENCHMARK(SkeletonPoseComputeGlobal_ImathM44fFromTRS);
BENCHMARK(SkeletonPoseComputeGlobal_ImathM44fProductsOnly);
