// The structural check of tile data before it joins a mesh: tiles come from data files and
// downloaded bundles, and every array index the mesh and its queries follow is checked here once,
// so that they can read the arrays without checks of their own.
#include "External/Recast/Detour/Source/DetourNavMesh.h"

#include <cstring>

namespace
{
// Off-mesh connection polygons are the exception in these checks: they need no detail record and
// may not be named by a tree node.
bool IsGroundPolygon(const dtPoly& poly)
{
    return poly.getType() != kPolyTypeOffMeshConnection;
}

bool ValidPolygons(const dtMeshHeader& header, const dtPoly* polys)
{
    for (int i = 0; i < header.polyCount; ++i)
    {
        const dtPoly& poly = polys[i];
        // Bounded first, because the loop below would otherwise read past the fixed verts and neis
        // arrays.
        if (poly.vertCount > kDtVertsPerPolygon)
            return false;
        // Ground polygons read their detail record by their own index, and their bounds from
        // their first vertex on.
        if (IsGroundPolygon(poly) && (i >= header.detailMeshCount || poly.vertCount == 0))
            return false;
        for (int j = 0; j < poly.vertCount; ++j)
        {
            if (poly.verts[j] >= header.vertCount)
                return false;
            // An edge has two encodings. With kDtExternalLink set, the low byte must be 0 to 7.
            // Without it, zero means no neighbour and any other value is a polygon index plus one,
            // so 5 names polygon 4 and needs a polyCount of at least 5.
            const uint16_t neighbour = poly.neis[j];
            if ((neighbour & kDtExternalLink) != 0)
            {
                if ((neighbour & 0xff) > 7)
                    return false;
            }
            else if (neighbour != 0 && neighbour - 1 >= header.polyCount)
                return false;
        }
    }
    return true;
}

// Checks the vertex and triangle ranges of every record, but follows the triangle indices just for
// records that belong to a ground polygon.
bool ValidDetail(const dtMeshHeader& header, const dtPoly* polys, const dtPolyDetail* details, const uint16_t* triangles)
{
    for (int i = 0; i < header.detailMeshCount; ++i)
    {
        const dtPolyDetail& detail = details[i];
        // Summed in 64 bits so that a base near the 32-bit limit cannot wrap to a small number and
        // pass. With a detailVertCount of 10, base 8 with 2 vertices fits and with 3 does not.
        if ((uint64_t)detail.vertBase + detail.vertCount > (uint64_t)header.detailVertCount
            || (uint64_t)detail.triBase + detail.triCount > (uint64_t)header.detailTriCount)
            return false;
        if (i >= header.polyCount || !IsGroundPolygon(polys[i]))
            continue;
        // An index below the polygon's vertex count names a polygon vertex, a larger one one of
        // the record's detail vertices.
        const int polyVerts = polys[i].vertCount;
        for (int t = 0; t < detail.triCount; ++t)
        {
            // A triangle takes four 16-bit values. The first three are vertex indices; the fourth
            // is not examined here.
            const uint16_t* triangle = &triangles[((size_t)detail.triBase + (size_t)t) * 4];
            for (int k = 0; k < 3; ++k)
            {
                // With 4 polygon vertices and 2 detail vertices, indices 0 to 5 pass: 4 and 5
                // stand for detail vertices 0 and 1, and 6 is refused.
                if (triangle[k] >= polyVerts && triangle[k] - polyVerts >= detail.vertCount)
                    return false;
            }
        }
    }
    return true;
}

// A node with a non-negative i is a leaf naming a polygon. A negative i is an escape offset, the
// number of nodes to step forward when the subtree is skipped.
bool ValidTree(const dtMeshHeader& header, const dtPoly* polys, const dtBVNode* nodes)
{
    for (int n = 0; n < header.bvNodeCount; ++n)
    {
        // An escape may land one past the last node but no further: among 8 nodes, node 5 may hold
        // -3 but not -4. The negation below is done in 64 bits because the smallest 32-bit value
        // has no positive counterpart.
        const int32_t index = nodes[n].i;
        if (index >= 0)
        {
            if (index >= header.polyCount || !IsGroundPolygon(polys[index]))
                return false;
        }
        else if (-(int64_t)index > (int64_t)header.bvNodeCount - n)
            return false;
    }
    return true;
}

// Ties each connection to a polygon of the connection type with exactly two vertices, one for each
// end.
bool ValidConnections(const dtMeshHeader& header, const dtPoly* polys, const dtOffMeshConnection* connections)
{
    for (int i = 0; i < header.offMeshConCount; ++i)
    {
        const uint16_t polyIndex = connections[i].poly;
        if (polyIndex >= header.polyCount)
            return false;
        const dtPoly& poly = polys[polyIndex];
        if (poly.getType() != kPolyTypeOffMeshConnection || poly.vertCount != 2)
            return false;
    }
    return true;
}
}

// Returns -1 for a negative count, which equals no real size, so callers need a single comparison.
// The literal element sizes must match the stored structs: dtValidateTileData steps by the same
// literals and dtNavMeshDataSwapEndian by sizeof.
int64_t dtTileDataSize(const dtMeshHeader& header)
{
    if (header.vertCount < 0 || header.polyCount < 0 || header.maxLinkCount < 0 || header.detailMeshCount < 0 || header.detailVertCount < 0
        || header.detailTriCount < 0 || header.bvNodeCount < 0 || header.offMeshConCount < 0)
        return -1;
    // The counts are widened before multiplying: 100 million polygons already take 3.6 billion
    // bytes, more than an int holds.
    return (int64_t)sizeof(dtMeshHeader) + 12 * (int64_t)header.vertCount + 36 * (int64_t)header.polyCount + 12 * (int64_t)header.maxLinkCount
        + 12 * (int64_t)header.detailMeshCount + 12 * (int64_t)header.detailVertCount + 8 * (int64_t)header.detailTriCount
        + 16 * (int64_t)header.bvNodeCount + 40 * (int64_t)header.offMeshConCount;
}

// The order matters: size and alignment before the header is read through a pointer, magic and
// version before the counts are believed, and the total size before pointers into the arrays are
// formed.
dtStatus dtValidateTileData(const unsigned char* data, int dataSize)
{
    // The tile is read in place through struct pointers, hence the four-byte alignment that the
    // byte-order conversion does not ask for.
    if (data == nullptr || dataSize < (int)sizeof(dtMeshHeader) || ((uintptr_t)data & 3) != 0)
        return kDtFailure | kDtInvalidParam;
    const dtMeshHeader& header = *(const dtMeshHeader*)data;
    if (header.magic != kDtNavMeshMagic)
        return kDtFailure | kDtWrongMagic;
    if (header.version != kDtNavMeshVersion)
        return kDtFailure | kDtWrongVersion;
    if (dtTileDataSize(header) != dataSize)
        return kDtFailure | kDtInvalidParam;
    // A base equal to polyCount is accepted; it points just past the last polygon.
    if (header.offMeshBase < 0 || header.offMeshBase > header.polyCount)
        return kDtFailure | kDtInvalidParam;

    const unsigned char* d = data + sizeof(dtMeshHeader) + 12 * (size_t)header.vertCount;
    const dtPoly* polys = (const dtPoly*)d;
    // Steps over the polygons and the links together; the link contents are not looked at.
    d += 36 * (size_t)header.polyCount + 12 * (size_t)header.maxLinkCount;
    const dtPolyDetail* details = (const dtPolyDetail*)d;
    d += 12 * (size_t)header.detailMeshCount + 12 * (size_t)header.detailVertCount;
    const uint16_t* triangles = (const uint16_t*)d;
    d += 8 * (size_t)header.detailTriCount;
    const dtBVNode* nodes = (const dtBVNode*)d;
    d += 16 * (size_t)header.bvNodeCount;
    const dtOffMeshConnection* connections = (const dtOffMeshConnection*)d;

    if (!ValidPolygons(header, polys) || !ValidDetail(header, polys, details, triangles) || !ValidTree(header, polys, nodes)
        || !ValidConnections(header, polys, connections))
        return kDtFailure | kDtInvalidParam;
    return kDtSuccess;
}
