// Avatar::SetAsset of a humanoid avatar constant (70 nodes: the synthetic humanoid with both hands
// and props), which
// writes the constant anew as one block, beside memcpy of the same block's bytes: read the pair
// as a ratio, bytes per second each.
#include "Runtime/Animation/Avatar.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/human/humanoidTestFixture.h"
#include "Runtime/kinetra/skeleton/skeleton.h"

namespace
{
// The humanoid's nodes and props under the root, up to this many avatar nodes.
const int32_t kAvatarNodes = 70;

// Input shared by both benchmarks. The source constant lives in the humanoid's allocator and the
// avatar holds its own copy of it, so the humanoid must stay alive as long as the constant is
// used.
struct AvatarBenchmarkData
{
    humantest::Humanoid humanoid;
    kinetra::animation::AvatarConstant* constant = nullptr;
    Avatar* avatar = nullptr;

    AvatarBenchmarkData()
    {
        StartEngineClassesOnce();
        const kinetra::skeleton::Skeleton& body = *humanoid.m_Skeleton;
        kinetra::skeleton::Skeleton* skeleton = kinetra::skeleton::CreateSkeleton(kAvatarNodes, (int32_t)body.m_AxesCount, humanoid.m_Allocator);
        kinetra::skeleton::SkeletonPose* pose = kinetra::skeleton::CreateSkeletonPose(skeleton, humanoid.m_Allocator);
        // Node numbers below the body's count repeat the body's node, ID and rest transform, which
        // keeps its parent and axes indices valid; the others become props with a name of their
        // own and no axes.
        for (int32_t i = 0; i < kAvatarNodes; ++i)
        {
            const bool bodyNode = (uint32_t)i < body.m_Count;
            skeleton->m_Node[i] = bodyNode ? body.m_Node[i] : kinetra::skeleton::Node { 0, -1 };
            skeleton->m_ID[i] = bodyNode ? body.m_ID[i] : humantest::PathID("Prop" + std::to_string(i));
            if (bodyNode)
                pose->m_X[i] = humanoid.m_LocalRest->m_X[i];
        }
        for (uint32_t i = 0; i < body.m_AxesCount; ++i)
            skeleton->m_AxesArray[i] = body.m_AxesArray[i];
        constant = kinetra::animation::CreateAvatarConstant(skeleton, pose, pose, humanoid.m_Human, nullptr, -1, math::xform(), humanoid.m_Allocator);
        avatar = static_cast<Avatar*>(Object::Produce(kAvatarClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        // Handing the avatar its own names makes SetAsset skip the name copy, both now and in the
        // timed loop. This first call also gives GetAvatarSize its value, so the memcpy benchmark
        // can run without the other one.
        avatar->SetAsset(constant, avatar->GetTOS());
    }
};

AvatarBenchmarkData& GetAvatarBenchmarkData()
{
    // Built on first use and then kept; both benchmarks fetch it before their timed loop, so the
    // set-up is not measured.
    static AvatarBenchmarkData data;
    return data;
}

void AvatarSetAsset_CopyBlob(benchmark::State& state)
{
    AvatarBenchmarkData& data = GetAvatarBenchmarkData();
    for (auto _ : state)
    {
        data.avatar->SetAsset(data.constant, data.avatar->GetTOS());
        benchmark::DoNotOptimize(data.avatar->GetAsset());
        benchmark::ClobberMemory();
    }
    if (!data.avatar->IsHuman())
        state.SkipWithError("the avatar holds no human");
    state.counters["nodes"] = (double)data.avatar->GetAsset()->m_AvatarSkeleton->m_Count;
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.avatar->GetAvatarSize());
}

void AvatarSetAsset_MemcpyBaseline(benchmark::State& state)
{
    AvatarBenchmarkData& data = GetAvatarBenchmarkData();
    const size_t size = data.avatar->GetAvatarSize();
    std::vector<uint8_t> destination(size);
    for (auto _ : state)
    {
        // The constant is one block, so size bytes from its start cover all of it. The size can be
        // read before the loop because nothing in the loop replaces the constant.
        memcpy(destination.data(), data.avatar->GetAsset(), size);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)size);
}
}

BENCHMARK(AvatarSetAsset_CopyBlob);
BENCHMARK(AvatarSetAsset_MemcpyBaseline);
