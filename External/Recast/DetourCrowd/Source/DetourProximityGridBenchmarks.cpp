// The neighbours of 2000 walking agents, the eight nearest by estimated time to collision each,
// collected through the proximity grid (the grid rebuilt from the agents' two-second motion
// boxes, then one query per agent) beside a plain scan of every pair. Outside the timing both
// must give the same lists. Read the pair as a ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "External/Recast/DetourCrowd/Source/DetourProximityGrid.h"

namespace
{
const int kAgentCount = 2000;
// Must stay above the largest number of ids a query finds, or the comparison with the scan aborts.
const int kMaxCandidates = 64;

struct PlainAgent
{
    float position[3];
    float velocity[3];
    float radius;
    float height;
    int priority;
};

// The first count entries are valid, in ascending time. The collectors reset only count, so
// entries beyond it may be left over from an earlier pass.
struct NeighbourList
{
    int count;
    dtCrowdNeighbour entries[kDtCrowdMaxNeighbours];
};

// Agents on a jittered lattice (never overlapping, so no two candidates tie at time 0) with
// random headings and speeds.
const std::vector<PlainAgent>& Agents()
{
    static const std::vector<PlainAgent> agents = [] {
        // The fixed seed gives both benchmarks the same agents on each run, and the static keeps
        // their creation to the first call.
        std::mt19937 random(144);
        std::uniform_real_distribution<float> jitter(-0.5f, 0.5f), heading(0.0f, 6.2831853f), speed(0.0f, 1.5f);
        std::uniform_int_distribution<int> priority(0, 2);
        std::vector<PlainAgent> list;
        for (int i = 0; (int)list.size() < kAgentCount; ++i)
        {
            PlainAgent a;
            const float angle = heading(random), s = speed(random);
            // Rows hold 45 agents, so agent 46 stands in column 1 of row 1. A spacing of 2.2 less
            // two jitters of 0.5 leaves at least 1.2 between neighbours, more than the 0.8 of two
            // radii.
            a.position[0] = (float)(i % 45) * 2.2f + jitter(random);
            a.position[1] = 0.0f;
            a.position[2] = (float)(i / 45) * 2.2f + jitter(random);
            a.velocity[0] = cosf(angle) * s;
            a.velocity[1] = 0.0f;
            a.velocity[2] = sinf(angle) * s;
            a.radius = 0.4f;
            a.height = 2.0f;
            a.priority = priority(random);
            list.push_back(a);
        }
        return list;
    }();
    return agents;
}

void MotionBox(const PlainAgent& a, float* box)
{
    // Laid out as addItem reads it: min x, min z, max x, max z. At x 10 with velocity -1.5 and
    // radius 0.4, the box runs from 6.6 to 10.4.
    box[0] = dtMin(a.position[0], a.position[0] + 2.0f * a.velocity[0]) - a.radius;
    box[1] = dtMin(a.position[2], a.position[2] + 2.0f * a.velocity[2]) - a.radius;
    box[2] = dtMax(a.position[0], a.position[0] + 2.0f * a.velocity[0]) + a.radius;
    box[3] = dtMax(a.position[2], a.position[2] + 2.0f * a.velocity[2]) + a.radius;
}

// Offers agent j as a neighbour of agent i: same or higher priority, overlapping heights, and a
// collision expected within two seconds; kept sorted by time, the earlier found first on ties.
void Consider(const std::vector<PlainAgent>& agents, int i, int j, NeighbourList& list)
{
    const PlainAgent& a = agents[(size_t)i];
    const PlainAgent& b = agents[(size_t)j];
    // The priority test is one-sided: of two agents with different priorities, only the lower one
    // can list the other.
    if (i == j || b.priority < a.priority)
        return;
    if (b.position[1] > a.position[1] + a.height || a.position[1] > b.position[1] + b.height)
        return;
    const float dx = b.position[0] - a.position[0], dz = b.position[2] - a.position[2];
    const float distance = sqrtf(dx * dx + dz * dz);
    const float gap = distance - a.radius - b.radius;
    float t = 0.0f;
    if (gap > 0.00001f)
    {
        // This is the closing speed times the distance, which the multiplication below cancels. At
        // distance 5 with a gap of 4.2 and a head-on closing speed of 3, closing is 15 and t is
        // 4.2 * 5 / 15 = 1.4.
        const float closing = (a.velocity[0] - b.velocity[0]) * dx + (a.velocity[2] - b.velocity[2]) * dz;
        t = gap * distance / closing;
        // Agents moving apart give a negative time and a closing of 0 gives infinity. The negated
        // form also turns away a result that is not a number.
        if (!(t >= 0.0f && t <= 2.0f))
            return;
    }
    int place = list.count;
    // The strict comparison places a newcomer behind entries of equal time.
    while (place > 0 && list.entries[place - 1].time > t)
        place--;
    if (place >= kDtCrowdMaxNeighbours)
        return;
    // In a full list the shift overwrites the last entry; otherwise it moves into the free one.
    // With 3 entries and place 1, entry 2 moves to 3 and entry 1 to 2.
    const int last = dtMin(list.count, kDtCrowdMaxNeighbours - 1);
    for (int k = last; k > place; --k)
        list.entries[k] = list.entries[k - 1];
    list.entries[place].index = j;
    list.entries[place].time = t;
    list.count = dtMin(list.count + 1, kDtCrowdMaxNeighbours);
}

// The crowd's cell size: every motion box spans at most 2 x 2 cells.
void CellSize(float& cellX, float& cellZ)
{
    cellX = cellZ = 0.0f;
    for (const PlainAgent& a : Agents())
    {
        // A box is as wide as the two-second travel plus both radii, so speeds up to 1.5 need
        // cells of at most 3.8.
        cellX = dtMax(cellX, 2.0f * fabsf(a.velocity[0]) + 2.0f * a.radius);
        cellZ = dtMax(cellZ, 2.0f * fabsf(a.velocity[2]) + 2.0f * a.radius);
    }
}

// The most candidates one query returned; below the cap, the grid dropped none.
int MaxCandidatesSeen = 0;

void CollectThroughGrid(dtProximityGrid& grid, std::vector<NeighbourList>& lists)
{
    const std::vector<PlainAgent>& agents = Agents();
    float cellX, cellZ;
    CellSize(cellX, cellZ);
    // This also empties the grid of the previous iteration, so the same grid can be filled again
    // without allocating.
    grid.resetCellSize(cellX, cellZ);
    float box[4];
    for (int i = 0; i < kAgentCount; ++i)
    {
        MotionBox(agents[(size_t)i], box);
        grid.addItem((uint16_t)i, box);
    }
    uint16_t ids[kMaxCandidates];
    for (int i = 0; i < kAgentCount; ++i)
    {
        const PlainAgent& a = agents[(size_t)i];
        MotionBox(a, box);
        // The walk begins on the side the agent stands on and follows its motion: heading towards
        // lower x, it starts at the highest column.
        const int walk = (a.velocity[0] < 0.0f ? kDtProximityWalkColumnsDown : 0) | (a.velocity[2] < 0.0f ? kDtProximityWalkRowsDown : 0);
        const int count = grid.queryItems(box, ids, kMaxCandidates, walk);
        MaxCandidatesSeen = dtMax(MaxCandidatesSeen, count);
        NeighbourList& list = lists[(size_t)i];
        list.count = 0;
        // The query also returns the agent itself, which Consider rejects.
        for (int k = 0; k < count; ++k)
            Consider(agents, i, ids[k], list);
    }
}

// The same candidates without the grid: every pair whose motion boxes share a cell.
void CollectByScan(std::vector<NeighbourList>& lists)
{
    const std::vector<PlainAgent>& agents = Agents();
    float cellX, cellZ;
    CellSize(cellX, cellZ);
    // Multiplying by the inverse, as the grid does, gives the same rounding and so the same cells
    // at the borders; a division could differ there.
    const float invX = 1.0f / cellX, invZ = 1.0f / cellZ;
    // Static, so that later iterations reuse the memory instead of timing an allocation.
    static std::vector<int> cells;
    cells.resize((size_t)kAgentCount * 4);
    for (int i = 0; i < kAgentCount; ++i)
    {
        float box[4];
        MotionBox(agents[(size_t)i], box);
        int* c = &cells[(size_t)i * 4];
        c[0] = (int)floorf(box[0] * invX);
        c[1] = (int)floorf(box[1] * invZ);
        c[2] = (int)floorf(box[2] * invX);
        c[3] = (int)floorf(box[3] * invZ);
    }
    for (int i = 0; i < kAgentCount; ++i)
    {
        NeighbourList& list = lists[(size_t)i];
        list.count = 0;
        const int* a = &cells[(size_t)i * 4];
        for (int j = 0; j < kAgentCount; ++j)
        {
            const int* b = &cells[(size_t)j * 4];
            // Both ends are inclusive: columns 2 to 3 and 3 to 4 share column 3. Overlap on both
            // axes means a common cell, because each box fills its whole rectangle of cells.
            if (a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3])
                Consider(agents, i, j, list);
        }
    }
}

// Times are compared exactly, which works because both collectors compute them through Consider
// from the same agents. The order of candidates differs between the two, so equal times within a
// list could make them disagree.
bool SameLists(const std::vector<NeighbourList>& a, const std::vector<NeighbourList>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i].count != b[i].count)
            return false;
        for (int k = 0; k < a[i].count; ++k)
            if (a[i].entries[k].index != b[i].entries[k].index || a[i].entries[k].time != b[i].entries[k].time)
                return false;
    }
    return true;
}

void CheckListsAgree()
{
    // The static initializer runs once per process, whichever benchmark asks first.
    static const bool checked = [] {
        dtProximityGrid grid;
        // Four items per agent are enough for boxes of at most 2 x 2 cells, so the pool cannot run
        // full and drop any.
        grid.init(kAgentCount * 4);
        std::vector<NeighbourList> viaGrid((size_t)kAgentCount), viaScan((size_t)kAgentCount);
        CollectThroughGrid(grid, viaGrid);
        CollectByScan(viaScan);
        // A query stops at exactly kMaxCandidates, so a count equal to the cap may already hide
        // dropped ids and is treated as a failure.
        if (MaxCandidatesSeen >= kMaxCandidates || !SameLists(viaGrid, viaScan))
        {
            fprintf(stderr, "the grid and the scan found different neighbours (at most %d candidates)\n", MaxCandidatesSeen);
            abort();
        }
        return true;
    }();
    (void)checked;
}

void BM_CrowdNeighboursThroughProximityGrid(benchmark::State& state)
{
    // The check and the allocations come before the loop, so that the timing covers only the
    // rebuilding and the queries.
    CheckListsAgree();
    dtProximityGrid grid;
    grid.init(kAgentCount * 4);
    std::vector<NeighbourList> lists((size_t)kAgentCount);
    for (auto _ : state)
    {
        CollectThroughGrid(grid, lists);
        // Keeps the compiler from discarding lists that nothing else reads.
        benchmark::DoNotOptimize(lists.data());
    }
    // One item is one agent's complete list, which makes the reported rate agents per second, in
    // the same unit as the scan's.
    state.SetItemsProcessed(state.iterations() * kAgentCount);
}
BENCHMARK(BM_CrowdNeighboursThroughProximityGrid)->Unit(benchmark::kMicrosecond);

void BM_CrowdNeighboursByPlainScanBaseline(benchmark::State& state)
{
    CheckListsAgree();
    std::vector<NeighbourList> lists((size_t)kAgentCount);
    for (auto _ : state)
    {
        // Each pass compares the cells of 2000 x 2000 = 4,000,000 ordered pairs, where the grid
        // looks only into the cells around each agent.
        CollectByScan(lists);
        benchmark::DoNotOptimize(lists.data());
    }
    state.SetItemsProcessed(state.iterations() * kAgentCount);
}
BENCHMARK(BM_CrowdNeighboursByPlainScanBaseline)->Unit(benchmark::kMicrosecond);
}
