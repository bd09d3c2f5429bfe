// Whole paths over the 16 x 16-tile fixture set the way the navigation-mesh asset computes them
// (one sliced init, one update of budget 0xFFFF, one finalize into 256 polygons, then the
// corners), beside a plain A* over the same polygons' adjacency: a binary heap with lazy
// deletion, node positions at the midpoints of the edges entered through, and the same 0.999
// heuristic scale. Same start and goal pairs; read the two as a ratio. Outside the timing both
// are checked once to reach every goal with paths of the same length. The two searches price a
// step differently (ours from the node's point projected onto the next portal, the plain one
// between edge midpoints), so their corridors are compared by the one measure both share, the
// length of the corners through the corridor: within 1% over all pairs, within 5% per pair.
// A second plain A* searches the graph ours searches: the same heap and bookkeeping, but each
// polygon's point stands where ours puts it, the point it was first reached from projected onto
// the portal (kept 5% inside its ends), and a polygon's estimate is ours, from the polygon's point
// nearest the goal (found by the query, once per polygon reached), so it closes as many nodes as
// ours and its ratio tells the work per node apart from the number of nodes. Checked once to
// reach each goal at the cost ours finds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "External/Recast/Detour/Source/DetourNode.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"

namespace
{
const int kPairCount = 200;
const int kMaxCorridor = 256;
const int kMaxCorners = 256;
const float kPairExtents[3] = { 0.5f, 2.0f, 0.5f };
// Either search may find the better of two corridors round a square: one pair's paths differ by
// a few percent, in both directions.
const float kPairTolerance = 0.05f;
// The search over the same points finds the goal at the same cost, up to the order of the sums.
const float kSameGraphTolerance = 1e-5f;

float Distance(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Every ground polygon of the mesh, tile by tile, in the order the graphs number them: onPoly(tile,
// polygon) for the polygon, then onLink(link, a, b) for each of its links, a and b the ends of the
// polygon's edge the link crosses.
template<class OnPoly, class OnLink>
void ForEachPolygonLink(const dtNavMesh& mesh, OnPoly onPoly, OnLink onLink)
{
    for (int t = 0; t < mesh.getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = mesh.getTile(t);
        for (int p = 0; tile->header != nullptr && p < tile->header->polyCount; ++p)
        {
            onPoly(tile, p);
            const dtPoly& poly = tile->polys[p];
            for (uint32_t l = poly.firstLink; l != kDtNullLink; l = tile->links[l].next)
            {
                const dtLink& link = tile->links[l];
                onLink(link, &tile->verts[poly.verts[link.edge] * 3], &tile->verts[poly.verts[(link.edge + 1) % poly.vertCount] * 3]);
            }
        }
    }
}

// The mesh's ground polygons numbered densely, each with its neighbours and the midpoint of the
// edge that leads to each.
struct PlainGraph
{
    struct Edge
    {
        int to;
        float midpoint[3];
    };
    std::vector<int> slotBase;
    std::vector<int> firstEdge;
    std::vector<Edge> edges;
    std::vector<dtPolyRef> refs;

    int Index(const dtNavMesh& mesh, dtPolyRef ref) const { return slotBase[mesh.decodePolyIdTile(ref)] + (int)mesh.decodePolyIdPoly(ref); }
    int Count() const { return (int)firstEdge.size() - 1; }

    explicit PlainGraph(const dtNavMesh& mesh)
    {
        int count = 0;
        for (int t = 0; t < mesh.getMaxTiles(); ++t)
        {
            slotBase.push_back(count);
            if (mesh.getTile(t)->header != nullptr)
                count += mesh.getTile(t)->header->polyCount;
        }
        ForEachPolygonLink(
            mesh,
            [&](const dtMeshTile* tile, int p) {
                firstEdge.push_back((int)edges.size());
                refs.push_back(mesh.getPolyRefBase(tile) | (dtPolyRef)p);
            },
            [&](const dtLink& link, const float* a, const float* b) {
                Edge edge = { Index(mesh, link.ref), { (a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f, (a[2] + b[2]) * 0.5f } };
                edges.push_back(edge);
            });
        firstEdge.push_back((int)edges.size());
    }
};

// What both textbook searches keep: a node's cost, parent and point, stamps that tell which
// entries belong to the current search, and the open list, a binary heap with lazy deletion.
class TextbookSearchNodes
{
public:
    // Nodes closed over all searches.
    long pops = 0;

protected:
    explicit TextbookSearchNodes(int count)
        : m_Cost((size_t)count), m_Parent((size_t)count), m_Position((size_t)count * 3), m_Seen((size_t)count, 0), m_Closed((size_t)count, 0)
    {
    }

    void Begin()
    {
        ++m_Stamp;
        m_Heap.clear();
    }

    void Open(int node, int parent, float cost, float heuristic)
    {
        m_Cost[(size_t)node] = cost;
        m_Parent[(size_t)node] = parent;
        m_Heap.emplace_back(cost + heuristic, node);
        std::push_heap(m_Heap.begin(), m_Heap.end(), std::greater<std::pair<float, int> >());
    }

    // Closes the node of the cheapest open entry, passing over entries whose node is closed and
    // those stale(entry) says a cheaper way left behind; false once the goal is closed or the open
    // list is empty.
    template<class Stale>
    bool CloseCheapest(int goal, Stale stale, int& current)
    {
        while (!m_Heap.empty())
        {
            std::pop_heap(m_Heap.begin(), m_Heap.end(), std::greater<std::pair<float, int> >());
            const std::pair<float, int> entry = m_Heap.back();
            m_Heap.pop_back();
            current = entry.second;
            if (stale(entry) || m_Closed[(size_t)current] == m_Stamp)
                continue;
            m_Closed[(size_t)current] = m_Stamp;
            ++pops;
            return current != goal;
        }
        return false;
    }

    // The goal's cost, or -1 when it is not reached, and the corridor from the start.
    float Finish(int goal, std::vector<int>& corridor) const
    {
        corridor.clear();
        if (m_Closed[(size_t)goal] != m_Stamp)
            return -1.0f;
        for (int n = goal; n >= 0; n = m_Parent[(size_t)n])
            corridor.push_back(n);
        std::reverse(corridor.begin(), corridor.end());
        return m_Cost[(size_t)goal];
    }

    std::vector<float> m_Cost;
    std::vector<int> m_Parent;
    std::vector<float> m_Position;
    std::vector<uint32_t> m_Seen;
    std::vector<uint32_t> m_Closed;
    std::vector<std::pair<float, int> > m_Heap;
    uint32_t m_Stamp = 0;
};

// The textbook search.
class PlainAStar : public TextbookSearchNodes
{
public:
    explicit PlainAStar(const PlainGraph& graph) : TextbookSearchNodes(graph.Count()), m_Graph(graph) {}

    // The goal's cost, or -1 when it is not reached, and the corridor from the start.
    float Search(int start, int goal, const float* startPos, const float* goalPos, std::vector<int>& corridor)
    {
        Begin();
        Enter(start, -1, 0.0f, startPos, 0.999f * Distance(startPos, goalPos));
        int current = -1;
        while (CloseCheapest(goal, [](const std::pair<float, int>&) { return false; }, current))
        {
            const float* from = &m_Position[(size_t)current * 3];
            for (int e = m_Graph.firstEdge[(size_t)current]; e < m_Graph.firstEdge[(size_t)current + 1]; ++e)
            {
                const PlainGraph::Edge& edge = m_Graph.edges[(size_t)e];
                if (m_Closed[(size_t)edge.to] == m_Stamp)
                    continue;
                float cost = m_Cost[(size_t)current] + Distance(from, edge.midpoint);
                float heuristic = 0.999f * Distance(edge.midpoint, goalPos);
                if (edge.to == goal)
                {
                    cost += Distance(edge.midpoint, goalPos);
                    heuristic = 0.0f;
                }
                if (m_Seen[(size_t)edge.to] != m_Stamp || cost < m_Cost[(size_t)edge.to])
                    Enter(edge.to, current, cost, edge.midpoint, heuristic);
            }
        }
        return Finish(goal, corridor);
    }

private:
    void Enter(int node, int parent, float cost, const float* position, float heuristic)
    {
        m_Seen[(size_t)node] = m_Stamp;
        std::copy(position, position + 3, &m_Position[(size_t)node * 3]);
        Open(node, parent, cost, heuristic);
    }

    const PlainGraph& m_Graph;
};

// The same polygons with the portal of each link, its two ends as the search takes them: the
// owner's edge, or for a link across a tile border the part of it the neighbour shares.
struct PortalGraph
{
    struct Edge
    {
        int to;
        float left[3];
        float right[3];
    };
    std::vector<int> firstEdge;
    std::vector<Edge> edges;

    int Count() const { return (int)firstEdge.size() - 1; }

    PortalGraph(const dtNavMesh& mesh, const PlainGraph& numbering)
    {
        ForEachPolygonLink(
            mesh, [&](const dtMeshTile*, int) { firstEdge.push_back((int)edges.size()); },
            [&](const dtLink& link, const float* a, const float* b) {
                float from = 0.0f, to = 1.0f;
                if (link.side != 0xff && !(link.bmin == 0 && link.bmax == 255))
                {
                    from = std::max(link.bmin / 255.0f, 0.0f);
                    to = std::min(link.bmax / 255.0f, 1.0f);
                }
                Edge edge;
                edge.to = numbering.Index(mesh, link.ref);
                for (int k = 0; k < 3; ++k)
                {
                    edge.left[k] = a[k] + (b[k] - a[k]) * from;
                    edge.right[k] = a[k] + (b[k] - a[k]) * to;
                }
                edges.push_back(edge);
            });
        firstEdge.push_back((int)edges.size());
    }
};

// The textbook search over the points ours gives its nodes: a polygon's point is fixed when it is
// first reached, as the point of the node reaching it projected onto the portal.
class PortalAStar : public TextbookSearchNodes
{
public:
    PortalAStar(const PortalGraph& graph, const dtNavMeshQuery& query, const std::vector<dtPolyRef>& refs)
        : TextbookSearchNodes(graph.Count()), m_Graph(graph), m_Query(query), m_Refs(refs), m_Estimate((size_t)graph.Count())
    {
    }

    // The goal's cost, or -1 when it is not reached, and the corridor from the start.
    float Search(int start, int goal, const float* startPos, const float* goalPos, std::vector<int>& corridor)
    {
        Begin();
        m_Seen[(size_t)start] = m_Stamp;
        std::copy(startPos, startPos + 3, &m_Position[(size_t)start * 3]);
        m_Estimate[(size_t)start] = Estimate(start, goalPos);
        Open(start, -1, 0.0f, m_Estimate[(size_t)start]);
        // An entry's figure is its node's cost and estimate until a cheaper way to the node is found.
        const auto stale = [this](const std::pair<float, int>& entry) { return entry.first != m_Cost[(size_t)entry.second] + m_Estimate[(size_t)entry.second]; };
        int current = -1;
        while (CloseCheapest(goal, stale, current))
        {
            const float* from = &m_Position[(size_t)current * 3];
            for (int e = m_Graph.firstEdge[(size_t)current]; e < m_Graph.firstEdge[(size_t)current + 1]; ++e)
            {
                const PortalGraph::Edge& edge = m_Graph.edges[(size_t)e];
                float* to = &m_Position[(size_t)edge.to * 3];
                const bool first = m_Seen[(size_t)edge.to] != m_Stamp;
                if (first)
                {
                    m_Seen[(size_t)edge.to] = m_Stamp;
                    Place(edge, from, to);
                    m_Estimate[(size_t)edge.to] = edge.to == goal ? 0.0f : Estimate(edge.to, goalPos);
                }
                float cost = m_Cost[(size_t)current] + Distance(from, to);
                float heuristic = m_Estimate[(size_t)edge.to];
                if (edge.to == goal)
                {
                    cost += Distance(to, goalPos);
                    heuristic = 0.0f;
                }
                // A polygon's estimate is not always consistent with the points' distances, so a
                // closed polygon reached more cheaply is opened again, as ours does.
                if (first || cost < m_Cost[(size_t)edge.to])
                {
                    m_Closed[(size_t)edge.to] = 0;
                    Open(edge.to, current, cost, heuristic);
                }
            }
        }
        return Finish(goal, corridor);
    }

private:
    // 0.999 of the distance from the goal to the polygon's point nearest it.
    float Estimate(int node, const float* goalPos) const
    {
        float closest[3];
        if (dtStatusFailed(m_Query.closestPointOnPoly(m_Refs[(size_t)node], goalPos, closest)))
            return 0.0f;
        return 0.999f * Distance(goalPos, closest);
    }

    // The projection of the point onto the portal, 5% inside its ends; a portal too short to
    // project onto gives its left end.
    static void Place(const PortalGraph::Edge& edge, const float* from, float* to)
    {
        float portal[3], fromLeft[3];
        for (int k = 0; k < 3; ++k)
        {
            portal[k] = edge.right[k] - edge.left[k];
            fromLeft[k] = from[k] - edge.left[k];
        }
        const float lengthSqr = portal[0] * portal[0] + portal[1] * portal[1] + portal[2] * portal[2];
        if (!(lengthSqr > 1e-4f))
        {
            std::copy(edge.left, edge.left + 3, to);
            return;
        }
        const float t = std::clamp((portal[0] * fromLeft[0] + portal[1] * fromLeft[1] + portal[2] * fromLeft[2]) / lengthSqr, 0.05f, 0.95f);
        for (int k = 0; k < 3; ++k)
            to[k] = edge.left[k] + portal[k] * t;
    }

    const PortalGraph& m_Graph;
    const dtNavMeshQuery& m_Query;
    const std::vector<dtPolyRef>& m_Refs;
    std::vector<float> m_Estimate;
};

struct PathPair
{
    float start[3];
    float goal[3];
    dtPolyRef startRef;
    dtPolyRef goalRef;
    int startIndex;
    int goalIndex;
};

float CornerLength(const float* corners, int count)
{
    float length = 0.0f;
    for (int i = 1; i < count; ++i)
        length += Distance(&corners[(i - 1) * 3], &corners[i * 3]);
    return length;
}

// The mesh, the asset's query of 2048 nodes, the plain graph and the pairs: points over the
// ground 8 to 48 squares apart (along x plus along z) whose goal the asset's search reaches
// within its nodes. A search of ours prices the steps of a diagonal almost as a staircase, so on
// these small squares its 2048 nodes reach about that far.
struct PathBench
{
    NavMeshFixtureMesh loaded{ MakeNavMeshBenchmarkSet() };
    dtNavMeshQuery* query = loaded.mesh != nullptr ? dtAllocNavMeshQuery(loaded.mesh, 2048) : nullptr;
    PlainGraph graph{ *loaded.mesh };
    PortalGraph portalGraph{ *loaded.mesh, graph };
    dtQueryFilter filter;
    std::vector<PathPair> pairs;
    int lastIterations = 0;

    PathBench()
    {
        if (query == nullptr)
            return;
        std::mt19937 random(143);
        std::uniform_real_distribution<float> across(0.5f, 127.5f);
        for (int attempt = 0; attempt < 100 * kPairCount && (int)pairs.size() < kPairCount; ++attempt)
        {
            PathPair pair;
            pair.start[0] = across(random);
            pair.start[2] = across(random);
            pair.goal[0] = across(random);
            pair.goal[2] = across(random);
            const float apart = std::fabs(pair.goal[0] - pair.start[0]) + std::fabs(pair.goal[2] - pair.start[2]);
            if (apart < 8.0f || apart > 48.0f)
                continue;
            pair.start[1] = NavMeshBenchmarkHeight(pair.start[0], pair.start[2]);
            pair.goal[1] = NavMeshBenchmarkHeight(pair.goal[0], pair.goal[2]);
            float nearest[3];
            query->findNearestPoly(pair.start, kPairExtents, &filter, &pair.startRef, nearest);
            query->findNearestPoly(pair.goal, kPairExtents, &filter, &pair.goalRef, nearest);
            if (pair.startRef == 0 || pair.goalRef == 0)
                continue;
            pair.startIndex = graph.Index(*loaded.mesh, pair.startRef);
            pair.goalIndex = graph.Index(*loaded.mesh, pair.goalRef);
            float length;
            if (Ours(pair, length))
                pairs.push_back(pair);
        }
    }
    ~PathBench() { dtFreeNavMeshQuery(query); }

    // A whole path; true when it reached the goal, with the length of its corners.
    bool Ours(const PathPair& pair, float& length)
    {
        dtPolyRef corridor[kMaxCorridor];
        float corners[kMaxCorners * 3];
        int corridorLength = 0, cornerCount = 0;
        length = 0.0f;
        if (dtStatusFailed(query->initSlicedFindPath(pair.startRef, pair.goalRef, pair.start, pair.goal, &filter)))
            return false;
        query->updateSlicedFindPath(0xffff, &lastIterations);
        const dtStatus status = query->finalizeSlicedFindPath(corridor, &corridorLength, kMaxCorridor);
        query->findStraightPath(pair.start, pair.goal, corridor, corridorLength, corners, nullptr, nullptr, &cornerCount, kMaxCorners);
        length = CornerLength(corners, cornerCount);
        return !dtStatusFailed(status) && !dtStatusDetail(status, kDtPartialResult) && corridor[corridorLength - 1] == pair.goalRef;
    }

    // The plain search's corridor turned into corners, outside any timing.
    bool Plain(PlainAStar& plain, const PathPair& pair, float& length)
    {
        std::vector<int> corridor;
        length = 0.0f;
        if (plain.Search(pair.startIndex, pair.goalIndex, pair.start, pair.goal, corridor) < 0 || corridor.size() > (size_t)kMaxCorridor)
            return false;
        std::vector<dtPolyRef> refs;
        for (int index : corridor)
            refs.push_back(graph.refs[(size_t)index]);
        float corners[kMaxCorners * 3];
        int cornerCount = 0;
        query->findStraightPath(pair.start, pair.goal, refs.data(), (int)refs.size(), corners, nullptr, nullptr, &cornerCount, kMaxCorners);
        length = CornerLength(corners, cornerCount);
        return true;
    }
};

PathBench& Bench()
{
    static PathBench bench;
    return bench;
}

// Nodes each search closes per path, and the goal's cost over the straight distance from start
// to goal, from the check. All estimates are straight distances to the goal, so a search closes
// the more nodes the more its costs exceed them: ours (and the plain search over our points)
// prices a diagonal across the squares almost as a staircase and estimates from a polygon's
// nearest point, the plain one prices between edge midpoints almost as the straight line.
struct ExpandedCounts
{
    double ours = 0;
    double plain = 0;
    double portal = 0;
    double oursCostRatio = 0;
    double plainCostRatio = 0;
    double portalCostRatio = 0;
};

ExpandedCounts& Expanded()
{
    static ExpandedCounts counts;
    return counts;
}

// Both searches reach every goal, each pair's paths within 5% in length and all of them
// together within 1%, and the search over our points reaches each goal at our cost, checked once.
bool SearchesAgree()
{
    static int agreed = -1;
    if (agreed >= 0)
        return agreed == 1;
    PathBench& bench = Bench();
    agreed = bench.query != nullptr && (int)bench.pairs.size() == kPairCount ? 1 : 0;
    PlainAStar plain(bench.graph);
    PortalAStar portal(bench.portalGraph, *bench.query, bench.graph.refs);
    double oursTotal = 0, theirsTotal = 0, oursCostRatio = 0, plainCostRatio = 0, portalCostRatio = 0;
    long iterations = 0;
    for (const PathPair& pair : bench.pairs)
    {
        float ours = 0, theirs = 0;
        const bool reached = bench.Ours(pair, ours);
        iterations += bench.lastIterations;
        const dtNode* goal = bench.query->getNodePool()->findNode(pair.goalRef);
        const float straight = Distance(pair.start, pair.goal);
        if (goal != nullptr)
            oursCostRatio += goal->cost / straight;
        std::vector<int> corridor;
        plainCostRatio += plain.Search(pair.startIndex, pair.goalIndex, pair.start, pair.goal, corridor) / straight;
        const float portalCost = portal.Search(pair.startIndex, pair.goalIndex, pair.start, pair.goal, corridor);
        portalCostRatio += portalCost / straight;
        if (goal == nullptr || std::fabs(portalCost - goal->cost) > kSameGraphTolerance * goal->cost)
            agreed = 0;
        if (!reached || !bench.Plain(plain, pair, theirs) || std::fabs(ours - theirs) > kPairTolerance * theirs)
            agreed = 0;
        oursTotal += ours;
        theirsTotal += theirs;
    }
    if (std::fabs(oursTotal - theirsTotal) > 0.01 * theirsTotal)
        agreed = 0;
    Expanded().ours = (double)iterations / kPairCount;
    // The plain search ran twice per pair.
    Expanded().plain = (double)plain.pops / (2 * kPairCount);
    Expanded().oursCostRatio = oursCostRatio / kPairCount;
    Expanded().plainCostRatio = plainCostRatio / kPairCount;
    Expanded().portal = (double)portal.pops / kPairCount;
    Expanded().portalCostRatio = portalCostRatio / kPairCount;
    return agreed == 1;
}

// The bench once the searches agree, else null with the run skipped.
PathBench* AgreedBench(benchmark::State& state)
{
    if (SearchesAgree())
        return &Bench();
    state.SkipWithError("the paths do not agree with the plain search's");
    return nullptr;
}

// Paths per second, and what a path cost the search, from the check.
void ReportPerPath(benchmark::State& state, double closedPerPath, double costPerStraightLength)
{
    state.SetItemsProcessed(state.iterations() * kPairCount);
    state.counters["closed_per_path"] = closedPerPath;
    state.counters["cost_per_straight_length"] = costPerStraightLength;
}

// A textbook search's corridors to every goal, without corners.
template<class Search>
void TimeTextbookSearch(benchmark::State& state, const PathBench& bench, Search& search)
{
    std::vector<int> corridor;
    for (auto _ : state)
    {
        for (const PathPair& pair : bench.pairs)
            benchmark::DoNotOptimize(search.Search(pair.startIndex, pair.goalIndex, pair.start, pair.goal, corridor));
    }
}

void BM_NavMeshWholePath(benchmark::State& state)
{
    PathBench* bench = AgreedBench(state);
    if (bench == nullptr)
        return;
    for (auto _ : state)
    {
        for (const PathPair& pair : bench->pairs)
        {
            float length;
            benchmark::DoNotOptimize(bench->Ours(pair, length));
        }
    }
    ReportPerPath(state, Expanded().ours, Expanded().oursCostRatio);
}

void BM_NavMeshWholePathPlainAStarBaseline(benchmark::State& state)
{
    PathBench* bench = AgreedBench(state);
    if (bench == nullptr)
        return;
    PlainAStar plain(bench->graph);
    TimeTextbookSearch(state, *bench, plain);
    ReportPerPath(state, Expanded().plain, Expanded().plainCostRatio);
}

void BM_NavMeshWholePathSameGraphAStarBaseline(benchmark::State& state)
{
    PathBench* bench = AgreedBench(state);
    if (bench == nullptr)
        return;
    PortalAStar portal(bench->portalGraph, *bench->query, bench->graph.refs);
    TimeTextbookSearch(state, *bench, portal);
    ReportPerPath(state, Expanded().portal, Expanded().portalCostRatio);
}
}

BENCHMARK(BM_NavMeshWholePath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavMeshWholePathPlainAStarBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavMeshWholePathSameGraphAStarBaseline)->Unit(benchmark::kMillisecond);
