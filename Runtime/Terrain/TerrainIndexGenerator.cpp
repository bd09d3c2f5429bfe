// TerrainIndexGenerator: the coarse edges' slivers, the corner fans, the interior quads, and the
// process-wide cache of the 16 strips.
#include "Runtime/Terrain/TerrainIndexGenerator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/TriStripper.h"

namespace
{

// The finished strip of one edge mask. A count of 0 with a null pointer is also a valid result,
// for a mask that gave no strip, so these two fields alone cannot tell whether the mask has been
// built. The indices belong to the cache, and callers only borrow them.
struct CachedStrip
{
    unsigned int count = 0;
    uint16_t* indices = nullptr;
};

// Freed at program exit; built one mask at a time on the main thread.
struct StripCache
{
    CachedStrip strips[16];
    // Kept apart from the strips so that an empty result is remembered too and not computed again
    // on each call.
    bool built[16] = {};
    ~StripCache()
    {
        for (CachedStrip& strip : strips)
        {
            if (strip.indices != nullptr)
                KORVA_FREE(kMemTerrain, strip.indices);
            strip.indices = nullptr;
        }
    }
};
StripCache gCachedStrips;

// A grid position within the patch, 0 to 16 on both axes.
struct Vertex
{
    int x, z;
};

// Appends triangles to a buffer it does not own, three indices at a time. The caller must have
// allocated room for all of them, and reads the number written from Count.
class TriangleWriter
{
public:
    explicit TriangleWriter(uint32_t* out) : m_Out(out) {}
    void Add(Vertex a, Vertex b, Vertex c)
    {
        // Vertices are numbered with z fastest: {1, 2} becomes kPatchSide + 2.
        m_Out[m_Count++] = (uint32_t)(a.x * TerrainIndexGenerator::kPatchSide + a.z);
        m_Out[m_Count++] = (uint32_t)(b.x * TerrainIndexGenerator::kPatchSide + b.z);
        m_Out[m_Count++] = (uint32_t)(c.x * TerrainIndexGenerator::kPatchSide + c.z);
    }
    // For callers that already hold vertex numbers, such as the interior loop.
    void AddRaw(uint32_t a, uint32_t b, uint32_t c)
    {
        m_Out[m_Count++] = a;
        m_Out[m_Count++] = b;
        m_Out[m_Count++] = c;
    }
    unsigned int Count() const { return m_Count; }

private:
    uint32_t* m_Out;
    unsigned int m_Count = 0;
};

// Three triangles per even p from 2 to 12 along a coarse edge: the two edge cells beside p + 1
// fanned around the inner vertex opposite its middle.
void AddCoarseEdge(TriangleWriter& out, int edge)
{
    // The steps cover 2 to 14 along the edge. The stretches from 0 to 2 and from 14 to 16 belong
    // to the corners, which must fit the neighbouring edge as well.
    for (int p = 2; p <= 12; p += 2)
    {
        // Each case lists its vertices with the same turning sense as the interior quads. Swapping
        // two of them would make that triangle face the other way.
        switch (edge)
        {
            case TerrainIndexGenerator::kEdgeNegativeX:
                // For p = 2 the three triangles use edge vertices {0, 2} and {0, 4} and leave out
                // {0, 3}, so the edge matches a neighbour with half as many vertices.
                out.Add({1, p}, {0, p}, {1, p + 1});
                out.Add({0, p}, {0, p + 2}, {1, p + 1});
                out.Add({0, p + 2}, {1, p + 2}, {1, p + 1});
                break;
            case TerrainIndexGenerator::kEdgePositiveX:
                out.Add({15, p}, {15, p + 1}, {16, p});
                out.Add({16, p}, {15, p + 1}, {16, p + 2});
                out.Add({16, p + 2}, {15, p + 1}, {15, p + 2});
                break;
            case TerrainIndexGenerator::kEdgePositiveZ:
                out.Add({p, 16}, {p + 1, 15}, {p, 15});
                out.Add({p + 1, 15}, {p, 16}, {p + 2, 16});
                out.Add({p + 2, 16}, {p + 2, 15}, {p + 1, 15});
                break;
            default:
                out.Add({p, 0}, {p, 1}, {p + 1, 1});
                out.Add({p + 1, 1}, {p + 2, 0}, {p, 0});
                out.Add({p + 2, 0}, {p + 1, 1}, {p + 2, 1});
                break;
        }
    }
}

// A corner's triangles: four when both of its edges are coarse, else three.
struct CornerTriangles
{
    // The two edges that meet in the corner. Whether each is coarse selects the list to use.
    int xEdge, zEdge;
    Vertex both[4][3];
    // For a coarse x edge and a full z edge. It fills only the column of cells along x, since the
    // interior loop then runs up to the z edge. onlyZ is the same with the axes exchanged.
    Vertex onlyX[3][3];
    Vertex onlyZ[3][3];
};

// In both, a corner covers three cells in an L, such as the cells from {0, 14}, {0, 15} and {1,
// 15} in the first entry. These are exactly the cells that neither the edges nor the interior
// fill.
const CornerTriangles kCorners[4] = {
    {TerrainIndexGenerator::kEdgeNegativeX, TerrainIndexGenerator::kEdgePositiveZ,
        {{{0, 14}, {1, 15}, {1, 14}}, {{1, 15}, {2, 16}, {2, 15}}, {{0, 16}, {1, 15}, {0, 14}}, {{2, 16}, {1, 15}, {0, 16}}},
        {{{1, 15}, {1, 14}, {0, 14}}, {{0, 16}, {1, 15}, {0, 14}}, {{1, 15}, {0, 16}, {1, 16}}},
        {{{0, 16}, {1, 15}, {0, 15}}, {{1, 15}, {2, 16}, {2, 15}}, {{2, 16}, {1, 15}, {0, 16}}}},
    {TerrainIndexGenerator::kEdgePositiveX, TerrainIndexGenerator::kEdgePositiveZ,
        {{{15, 15}, {16, 14}, {15, 14}}, {{14, 16}, {15, 15}, {14, 15}}, {{15, 15}, {16, 16}, {16, 14}}, {{15, 15}, {14, 16}, {16, 16}}},
        {{{15, 14}, {15, 15}, {16, 14}}, {{15, 15}, {16, 16}, {16, 14}}, {{16, 16}, {15, 15}, {15, 16}}},
        {{{15, 15}, {16, 16}, {16, 15}}, {{14, 16}, {15, 15}, {14, 15}}, {{15, 15}, {14, 16}, {16, 16}}}},
    {TerrainIndexGenerator::kEdgeNegativeX, TerrainIndexGenerator::kEdgeNegativeZ,
        {{{1, 1}, {0, 2}, {1, 2}}, {{2, 0}, {1, 1}, {2, 1}}, {{1, 1}, {0, 0}, {0, 2}}, {{1, 1}, {2, 0}, {0, 0}}},
        {{{1, 2}, {1, 1}, {0, 2}}, {{1, 1}, {0, 0}, {0, 2}}, {{0, 0}, {1, 1}, {1, 0}}},
        {{{1, 1}, {0, 0}, {0, 1}}, {{2, 0}, {1, 1}, {2, 1}}, {{1, 1}, {2, 0}, {0, 0}}}},
    {TerrainIndexGenerator::kEdgePositiveX, TerrainIndexGenerator::kEdgeNegativeZ,
        {{{16, 2}, {15, 1}, {15, 2}}, {{15, 1}, {14, 0}, {14, 1}}, {{16, 0}, {15, 1}, {16, 2}}, {{14, 0}, {15, 1}, {16, 0}}},
        {{{15, 1}, {15, 2}, {16, 2}}, {{16, 0}, {15, 1}, {16, 2}}, {{15, 1}, {16, 0}, {15, 0}}},
        {{{16, 0}, {15, 1}, {16, 1}}, {{15, 1}, {14, 0}, {14, 1}}, {{14, 0}, {15, 1}, {16, 0}}}},
};
}

// Builds a triangle list in three parts that do not overlap: coarse edges, corners, then whole
// cells. The buffer is allocated for the largest case, count receives the indices actually
// written, and the caller has to free it with kMemTerrain.
uint32_t* TerrainIndexGenerator::GetIndexBuffer(int edgeMask, unsigned int& count)
{
    // 512 triangles at most (no coarse edge).
    uint32_t* indices = static_cast<uint32_t*>(KORVA_MALLOC(kMemTerrain, 512 * 3 * sizeof(uint32_t)));
    TriangleWriter out(indices);
    // A set bit means a full edge and a clear bit a coarse one, so a mask of 0 makes all four
    // edges coarse.
    const auto coarse = [edgeMask](int edge) { return (edgeMask & edge) == 0; };

    for (int edge : {kEdgeNegativeX, kEdgePositiveX, kEdgePositiveZ, kEdgeNegativeZ})
    {
        if (coarse(edge))
            AddCoarseEdge(out, edge);
    }
    for (const CornerTriangles& corner : kCorners)
    {
        const bool xCoarse = coarse(corner.xEdge);
        const bool zCoarse = coarse(corner.zEdge);
        // With neither edge coarse nothing is written here, because the interior loop covers the
        // corner itself.
        if (xCoarse && zCoarse)
        {
            for (const auto& triangle : corner.both)
                out.Add(triangle[0], triangle[1], triangle[2]);
        }
        else if (xCoarse || zCoarse)
        {
            for (const auto& triangle : xCoarse ? corner.onlyX : corner.onlyZ)
                out.Add(triangle[0], triangle[1], triangle[2]);
        }
    }

    // The interior gives up one row of cells at each coarse edge. With all four coarse it has 14 *
    // 14 cells or 392 triangles, and 4 * 18 for the edges and 4 * 4 for the corners bring the
    // total to 480.
    const int x0 = coarse(kEdgeNegativeX) ? 1 : 0;
    const int x1 = coarse(kEdgePositiveX) ? 15 : 16;
    const int z0 = coarse(kEdgeNegativeZ) ? 1 : 0;
    const int z1 = coarse(kEdgePositiveZ) ? 15 : 16;
    for (int z = z0; z < z1; ++z)
    {
        for (int x = x0; x < x1; ++x)
        {
            const uint32_t v = (uint32_t)(x * TerrainIndexGenerator::kPatchSide + z);
            // Both triangles of a cell share the diagonal from v to the vertex one step on in x
            // and z.
            out.AddRaw(v, v + 1, v + TerrainIndexGenerator::kPatchSide + 1);
            out.AddRaw(v, v + TerrainIndexGenerator::kPatchSide + 1, v + TerrainIndexGenerator::kPatchSide);
        }
    }
    count = out.Count();
    return indices;
}

// Builds the strip on the first call for a mask and returns the cached one after that. The pointer
// stays valid until program exit and must not be freed by the caller. It is null, with a count of
// 0, if the mask has no strip.
const uint16_t* TerrainIndexGenerator::GetOptimizedIndexStrip(int edgeMask, unsigned int& count)
{
    // Keeps the four edge bits, so other bits neither index past the 16 entries nor change the
    // result.
    const int mask = edgeMask & 15;
    CachedStrip& cached = gCachedStrips.strips[mask];
    if (!gCachedStrips.built[mask])
    {
        unsigned int listCount = 0;
        uint32_t* list = GetIndexBuffer(mask, listCount);
        dynamic_array<uint32_t> strip(kMemTempAlloc);
        // No single strip leaves the output empty: the mask then draws nothing.
        Stripify(list, (int)listCount, strip);
        KORVA_FREE(kMemTerrain, list);
        cached.count = (unsigned int)strip.size();
        if (cached.count > 0)
        {
            cached.indices = static_cast<uint16_t*>(KORVA_MALLOC(kMemTerrain, cached.count * sizeof(uint16_t)));
            // Narrowing loses nothing: the largest vertex number is 16 * kPatchSide + 16, far
            // below 65536.
            for (unsigned int i = 0; i < cached.count; ++i)
                cached.indices[i] = (uint16_t)strip[i];
        }
        // Set for an empty strip as well, and only after the entry is complete.
        gCachedStrips.built[mask] = true;
    }
    count = cached.count;
    return cached.indices;
}
