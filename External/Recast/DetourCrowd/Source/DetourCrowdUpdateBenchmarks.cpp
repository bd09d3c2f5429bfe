// One staged crowd update of 800 agents walking to fixed targets across the 16 x 16-tile
// benchmark mesh: with 3 workers against none (the parallel speed-up), and with none against a
// plain loop that only moves the same agents towards their first corners at full speed (the
// floor of any per-agent update). prepareUpdate runs outside the timing. The crowd grows denser
// as it walks, so each run starts from a fresh crowd and steps it the same number of frames:
// both sides of the ratio time the same frames. Read them as ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowdTestFixture.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowdUpdate.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
const float kStep = 0.002f;

// The crowd with its agents given paths (walked for a few frames, so every search is done).
struct WalkingCrowd
{
    WalkingCrowd() : mesh(MakeNavMeshBenchmarkSet())
    {
        if (mesh.mesh == nullptr || !crowd.init(800, 100000) || !crowd.setNavMesh(mesh.mesh, 0.5f))
            return;
        const dtCrowdAgentParams params = AgentParams();
        dtNavMeshQuery* query = crowd.getNavMeshQuery();
        dtQueryFilter filter;
        for (int i = 0; i < 40 && agents < 800; ++i)
            for (int k = 0; k < 40 && agents < 800; ++k)
            {
                const float x = 4.0f + 3.0f * (float)i, z = 4.0f + 3.0f * (float)k;
                const float pos[3] = { x, NavMeshBenchmarkHeight(x, z), z };
                const float target[3] = { 124.0f - x, NavMeshBenchmarkHeight(124.0f - x, 124.0f - z), 124.0f - z };
                const float extents[3] = { 1.0f, 2.0f, 1.0f };
                dtPolyRef ref = 0;
                float nearest[3];
                query->findNearestPoly(target, extents, &filter, &ref, nearest);
                dtCrowdHandle handle;
                if (ref == 0 || !crowd.addAgent(handle, pos, &params))
                    continue;
                crowd.requestMoveTarget(handle, ref, nearest);
                ++agents;
            }
        for (int frame = 0; frame < 20; ++frame)
            crowd.update(kStep, nullptr, nullptr);
    }
    NavMeshFixtureMesh mesh;
    dtCrowd crowd;
    int agents = 0;
};

const int kTimedFrames = 300;

void RunStagedUpdate(benchmark::State& state, int workers)
{
    std::unique_ptr<WalkingCrowd> fresh = std::make_unique<WalkingCrowd>();
    WalkingCrowd& walking = *fresh;
    std::unique_ptr<JobScheduler> scheduler(workers > 0 ? new JobScheduler(workers, JobScheduler::kPlayerGroupCount, -1) : nullptr);
    for (auto _ : state)
    {
        state.PauseTiming();
        walking.crowd.prepareUpdate(kStep);
        state.ResumeTiming();
        benchmark::DoNotOptimize(CrowdUpdateMultiThreaded(walking.crowd, kStep, scheduler.get()));
    }
    state.counters["agents"] = (double)walking.agents;
}

void BM_CrowdStagedUpdateThreeWorkers(benchmark::State& state)
{
    RunStagedUpdate(state, 3);
}
BENCHMARK(BM_CrowdStagedUpdateThreeWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(kTimedFrames);

void BM_CrowdStagedUpdateNoWorkers(benchmark::State& state)
{
    RunStagedUpdate(state, 0);
}
BENCHMARK(BM_CrowdStagedUpdateNoWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(kTimedFrames);

// The floor: the same agents' positions moved straight at full speed towards their first corner.
void BM_CrowdIntegrateTowardCornersBaseline(benchmark::State& state)
{
    std::unique_ptr<WalkingCrowd> fresh = std::make_unique<WalkingCrowd>();
    WalkingCrowd& walking = *fresh;
    const int count = walking.crowd.getActiveAgentCount();
    std::vector<float> positions, corners, speeds;
    for (int i = 0; i < count; ++i)
    {
        const dtCrowdAgent& agent = *walking.crowd.getAgentAtSlot(walking.crowd.getActiveAgentIds()[i]);
        positions.insert(positions.end(), agent.position, agent.position + 3);
        const float* corner = agent.cornerCount > 0 ? agent.cornerVerts : agent.corridor.getTarget();
        corners.insert(corners.end(), corner, corner + 3);
        speeds.push_back(agent.params.maxSpeed);
    }
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
        {
            float* p = &positions[(size_t)i * 3];
            const float* c = &corners[(size_t)i * 3];
            const float dx = c[0] - p[0], dz = c[2] - p[2];
            const float length = sqrtf(dx * dx + dz * dz);
            const float scale = length > 0.0f ? speeds[(size_t)i] * kStep / length : 0.0f;
            p[0] += dx * scale;
            p[2] += dz * scale;
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::ClobberMemory();
    }
    state.counters["agents"] = (double)count;
}
BENCHMARK(BM_CrowdIntegrateTowardCornersBaseline)->Unit(benchmark::kMicrosecond)->UseRealTime();
}
