// Links between the polygons of a dtNavMesh: inside a tile, across tile borders and layers, and
// the links of the off-mesh connections stored in tile data; also the per-connection operations
// (activation, cost override, instance ID, end points) on those static connections.
#include "External/Recast/Detour/Source/DetourNavMesh.h"

#include <cmath>

#include "External/Recast/Detour/Source/DetourCommon.h"

namespace
{
// Border edges farther apart than this, or overlapping less, do not meet.
const float kSlabTolerance = 0.01f;
// Polygons of a neighbour tile linked to one border edge.
const int kMaxConnectingPolys = 4;

// Unused links form a free list threaded through their own next fields, so taking one pops the
// head. An exhausted pool gives kDtNullLink, which callers must check before indexing tile->links.
uint32_t AllocTileLink(dtMeshTile* tile)
{
    if (tile->linksFreeList == kDtNullLink)
        return kDtNullLink;
    const uint32_t link = tile->linksFreeList;
    tile->linksFreeList = tile->links[link].next;
    return link;
}

// Pushes the link back on the free list, which overwrites its next field. The link must already be
// unhooked from its polygon's list, and the caller must have read next beforehand.
void FreeTileLink(dtMeshTile* tile, uint32_t link)
{
    tile->links[link].next = tile->linksFreeList;
    tile->linksFreeList = link;
}

// The coordinate a border edge of the side lies at: x for the x sides, z for the z sides.
float SlabCoordinate(const float* v, int side)
{
    return side == 0 || side == 4 ? v[0] : v[2];
}

// The edge as (position along the border, height) pairs, ordered along the border.
void SlabEndPoints(const float* va, const float* vb, float* low, float* high, int side)
{
    // Sides 0 and 4 are borders of constant x, so their edges run along z, and sides 2 and 6 the
    // reverse. Ordering by that axis matters because neighbouring polygons wind their shared edge
    // in opposite directions.
    const int axis = side == 0 || side == 4 ? 2 : 0;
    const float* first = va[axis] < vb[axis] ? va : vb;
    const float* second = first == va ? vb : va;
    low[0] = first[axis];
    low[1] = first[1];
    high[0] = second[axis];
    high[1] = second[1];
}

// Whether two border edges overlap along the border and meet in height: they cross, or they
// are within twice the climb of each other at an end of the overlap.
bool SlabsMeet(const float* aMin, const float* aMax, const float* bMin, const float* bMax, float climb)
{
    // Each span is shrunk by the tolerance at both ends, so edges that only touch at a corner do
    // not meet: spans 0..1 and 1..2 give low 1.01 and high 0.99.
    const float low = dtMax(aMin[0] + kSlabTolerance, bMin[0] + kSlabTolerance);
    const float high = dtMin(aMax[0] - kSlabTolerance, bMax[0] - kSlabTolerance);
    if (low > high)
        return false;
    // Both spans exceed twice the tolerance here, so the slopes are finite.
    const float aSlope = (aMax[1] - aMin[1]) / (aMax[0] - aMin[0]);
    const float bSlope = (bMax[1] - bMin[1]) / (bMax[0] - bMin[0]);
    // Height of b above a at the two ends of the overlap, each interpolated along its own edge.
    // Opposite signs mean the edges cross somewhere between.
    const float dLow = (bMin[1] + bSlope * (low - bMin[0])) - (aMin[1] + aSlope * (low - aMin[0]));
    const float dHigh = (bMin[1] + bSlope * (high - bMin[0])) - (aMin[1] + aSlope * (high - aMin[0]));
    if (dLow * dHigh < 0)
        return true;
    // Compared as squares, so the sign of the difference does not matter: a climb of 0.4 allows a
    // gap of 0.8, tested as 0.64.
    const float threshold = dtSqr(climb * 2);
    return dLow * dLow <= threshold || dHigh * dHigh <= threshold;
}

// The fraction 0..255 of a portal end along the edge from a to b on the axis.
uint8_t PortalByte(float value)
{
    // The clamp keeps the conversion to a byte in range when rounding puts a fraction slightly
    // outside 0..1. The result is truncated, so 0.5 becomes 127.
    return (uint8_t)(dtClamp(value, 0.0f, 1.0f) * 255.0f);
}
}

// Takes a link from the tile that owns the polygon and puts it at the head of the polygon's list,
// so links come out in the reverse order of insertion. Returns false, with the list unchanged,
// when the tile has no free link. A side of 0xff marks a link that stays inside the tile;
// unconnectExtLinks relies on that.
bool dtNavMesh::LinkIntoPolygon(dtMeshTile* tile, dtPoly* poly, dtPolyRef target, uint8_t edge, uint8_t side, uint8_t bmin, uint8_t bmax)
{
    const uint32_t index = AllocTileLink(tile);
    if (index == kDtNullLink)
        return false;
    dtLink& link = tile->links[index];
    link.ref = target;
    link.edge = edge;
    link.side = side;
    link.bmin = bmin;
    link.bmax = bmax;
    link.next = poly->firstLink;
    poly->firstLink = index;
    return true;
}

// Has to run before the other connect functions on a tile, because it restarts every polygon's
// list and would drop links already there.
void dtNavMesh::connectIntLinks(dtMeshTile* tile)
{
    const dtPolyRef base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly* poly = &tile->polys[i];
        // The builder stores 0 here, which is a valid link index, so the list must be emptied
        // explicitly. Off-mesh polygons need this too, hence the reset comes before the type
        // check.
        poly->firstLink = kDtNullLink;
        if (poly->getType() == kPolyTypeOffMeshConnection)
            continue;
        // From the last edge to the first, so that the list runs in edge order.
        for (int j = poly->vertCount - 1; j >= 0; --j)
        {
            const uint16_t neighbour = poly->neis[j];
            if (neighbour == 0 || (neighbour & kDtExternalLink) != 0)
                continue;
            // Stored neighbours are one-based so that 0 can mean a border: the value 5 names
            // polygon 4. The base reference has its polygon bits clear, so the index can simply be
            // or-ed in.
            LinkIntoPolygon(tile, poly, base | (dtPolyRef)(neighbour - 1), (uint8_t)j, 0xff, 0, 0);
        }
    }
}

// Adds links in one direction only, from the polygons of tile to those of target; the way back
// needs a second call with the tiles exchanged. A side of -1 accepts portal edges of every
// direction.
void dtNavMesh::connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly* poly = &tile->polys[i];
        const int vertCount = poly->vertCount;
        for (int j = 0; j < vertCount; ++j)
        {
            if ((poly->neis[j] & kDtExternalLink) == 0)
                continue;
            // The low byte of a portal code is its direction, so 0x8004 gives 4.
            const int direction = poly->neis[j] & 0xff;
            if (side != -1 && direction != side)
                continue;

            const float* va = &tile->verts[poly->verts[j] * 3];
            const float* vb = &tile->verts[poly->verts[(j + 1) % vertCount] * 3];
            dtPolyRef found[kMaxConnectingPolys];
            float ranges[kMaxConnectingPolys * 2];
            const int foundCount = findConnectingPolys(va, vb, target, dtOppositeTile(direction), found, ranges, kMaxConnectingPolys);
            for (int k = 0; k < foundCount; ++k)
            {
                // The overlap as fractions of this edge, along z for the x sides, along x for
                // the z sides.
                uint8_t bmin = 0, bmax = 255;
                if (direction == 0 || direction == 4 || direction == 2 || direction == 6)
                {
                    const int axis = direction == 0 || direction == 4 ? 2 : 0;
                    // The division is sound because SlabsMeet only accepts edges with some length
                    // along this axis. On an edge running from z 4 to z 0, an overlap of 1..2
                    // gives 0.75 and 0.5, which the swap below puts in order; the stored bytes are
                    // then 127 and 191.
                    float tmin = (ranges[k * 2 + 0] - va[axis]) / (vb[axis] - va[axis]);
                    float tmax = (ranges[k * 2 + 1] - va[axis]) / (vb[axis] - va[axis]);
                    if (tmin > tmax)
                    {
                        const float swap = tmin;
                        tmin = tmax;
                        tmax = swap;
                    }
                    bmin = PortalByte(tmin);
                    bmax = PortalByte(tmax);
                }
                LinkIntoPolygon(tile, poly, found[k], (uint8_t)j, (uint8_t)direction, bmin, bmax);
            }
        }
    }
}

// Finds the polygons of tile with a portal edge on the given side that meets the edge va-vb. For
// each it writes the reference to con and the overlap along the border, low then high, to conarea,
// which must hold 2 x maxcon floats. A null tile or a diagonal side finds nothing, and the search
// stops at maxcon.
int dtNavMesh::findConnectingPolys(const float* va, const float* vb, const dtMeshTile* tile, int side, dtPolyRef* con, float* conarea, int maxcon) const
{
    if (tile == nullptr || (side != 0 && side != 2 && side != 4 && side != 6))
        return 0;
    float aMin[2], aMax[2];
    SlabEndPoints(va, vb, aMin, aMax, side);
    const float aPosition = SlabCoordinate(va, side);

    const uint16_t code = (uint16_t)(kDtExternalLink | side);
    const dtPolyRef base = getPolyRefBase(tile);
    int n = 0;
    for (int i = 0; i < tile->header->polyCount && n < maxcon; ++i)
    {
        const dtPoly* poly = &tile->polys[i];
        const int vertCount = poly->vertCount;
        for (int j = 0; j < vertCount; ++j)
        {
            if (poly->neis[j] != code)
                continue;
            const float* vc = &tile->verts[poly->verts[j] * 3];
            const float* vd = &tile->verts[poly->verts[(j + 1) % vertCount] * 3];
            // Both edges must lie on the same border line; one vertex of each is enough to tell,
            // since a portal edge runs along its border.
            if (fabsf(aPosition - SlabCoordinate(vc, side)) > kSlabTolerance)
                continue;
            float bMin[2], bMax[2];
            SlabEndPoints(vc, vd, bMin, bMax, side);
            if (!SlabsMeet(aMin, aMax, bMin, bMax, tile->header->walkableClimb))
                continue;
            conarea[n * 2 + 0] = dtMax(aMin[0], bMin[0]);
            conarea[n * 2 + 1] = dtMin(aMax[0], bMax[0]);
            con[n] = base | (dtPolyRef)i;
            n++;
            // One entry per polygon is enough, so its remaining edges are skipped after the first
            // match.
            break;
        }
    }
    return n;
}

// Removes the links from tile into target and returns them to the tile's free list. Links from
// target back into tile are not touched.
void dtNavMesh::unconnectExtLinks(dtMeshTile* tile, dtMeshTile* target)
{
    // The index comes from pointer arithmetic, so target must be an element of m_tiles.
    const uint32_t targetIndex = (uint32_t)(target - m_tiles);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly* poly = &tile->polys[i];
        uint32_t previous = kDtNullLink;
        uint32_t j = poly->firstLink;
        while (j != kDtNullLink)
        {
            // Read before the link is freed, since FreeTileLink reuses the next field for the free
            // list.
            const uint32_t next = tile->links[j].next;
            if (tile->links[j].side != 0xff && decodePolyIdTile(tile->links[j].ref) == targetIndex)
            {
                if (previous == kDtNullLink)
                    poly->firstLink = next;
                else
                    tile->links[previous].next = next;
                FreeTileLink(tile, j);
            }
            else
                previous = j;
            // After a removal previous stays where it was, so that a run of adjacent matching
            // links is unhooked correctly.
            j = next;
        }
    }
}

// Joins stored connections to the ground polygons of their own tile. It needs the lists that
// connectIntLinks has set up. Each end is handled separately, so an end without ground nearby does
// not stop the other from being linked.
void dtNavMesh::connectIntOffMeshLinks(dtMeshTile* tile)
{
    const dtPolyRef base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->offMeshConCount; ++i)
    {
        dtOffMeshConnection* con = &tile->offMeshCons[i];
        dtPoly* poly = &tile->polys[con->poly];
        const float extents[3] = { con->rad, tile->header->walkableClimb, con->rad };
        // The end is joined here only when it lies in this tile.
        const int ends = con->side == 0xff ? 2 : 1;
        for (int j = 0; j < ends; ++j)
        {
            const float* p = &con->pos[j * 3];
            float nearest[3];
            const dtPolyRef ref = findNearestPolyInTile(tile, p, extents, nearest);
            if (ref == 0)
                continue;
            // The search box reaches beyond the radius at its corners, so the horizontal distance
            // is checked as well: with radius 0.5, an offset of (0.4, 0.4) gives 0.32 against 0.25
            // and is rejected.
            if (dtSqr(nearest[0] - p[0]) + dtSqr(nearest[2] - p[2]) > dtSqr(con->rad))
                continue;
            // Only the polygon's vertex moves to the ground; con->pos keeps the authored point,
            // from which the search starts.
            dtCopy3(&tile->verts[poly->verts[j] * 3], nearest);
            // The edge number records which end this link belongs to, 0 for the start and 1 for
            // the end. getOffMeshConnectionPolyEndPoints depends on it.
            LinkIntoPolygon(tile, poly, ref, (uint8_t)j, 0xff, 0, 0);
            // The link from the ground into the connection. The start can always be entered, the
            // end only when the connection is bidirectional. Edge 0xff says that the link belongs
            // to no edge of the ground polygon.
            if (j == 0 || (con->flags & kDtOffMeshConnectionBidirectional) != 0)
                LinkIntoPolygon(tile, &tile->polys[decodePolyIdPoly(ref)], base | con->poly, 0xff, 0xff, 0, 0);
        }
    }
}

// Here target owns the connections and tile is where they land, with side being the direction from
// tile to target. A connection leaving target towards side 0 is therefore picked up when side is
// 4.
void dtNavMesh::connectExtOffMeshLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    const uint8_t oppositeSide = (uint8_t)(((side & 0xff) + 4) & 7);
    const dtPolyRef targetBase = getPolyRefBase(target);
    for (int i = 0; i < target->header->offMeshConCount; ++i)
    {
        dtOffMeshConnection* con = &target->offMeshCons[i];
        if (con->side != oppositeSide)
            continue;
        dtPoly* poly = &target->polys[con->poly];
        const float extents[3] = { con->rad, target->header->walkableClimb, con->rad };
        const float* p = &con->pos[3];
        float nearest[3];
        const dtPolyRef ref = findNearestPolyInTile(tile, p, extents, nearest);
        if (ref == 0)
            continue;
        if (dtSqr(nearest[0] - p[0]) + dtSqr(nearest[2] - p[2]) > dtSqr(con->rad))
            continue;
        dtCopy3(&target->verts[poly->verts[1] * 3], nearest);
        // Both links carry a real side instead of 0xff, so unconnectExtLinks can remove them when
        // either tile goes away.
        LinkIntoPolygon(target, poly, ref, 1, oppositeSide, 0, 0);
        if ((con->flags & kDtOffMeshConnectionBidirectional) != 0)
            LinkIntoPolygon(tile, &tile->polys[decodePolyIdPoly(ref)], targetBase | con->poly, 0xff, (uint8_t)side, 0, 0);
    }
}

// Resolves a reference to a connection stored in tile data, or returns null for an invalid
// reference or a ground polygon. On null, poly is left unset, so callers must test the result
// first.
dtOffMeshConnection* dtNavMesh::FindOffMeshConnection(dtPolyRef ref, dtPoly** poly) const
{
    const dtMeshTile* tile;
    const dtPoly* found;
    if (dtStatusFailed(getTileAndPolyByRef(ref, &tile, &found)) || found->getType() != kPolyTypeOffMeshConnection)
        return nullptr;
    // Connection polygons follow the ground polygons in the same order as the connections: with
    // offMeshBase 16, polygon 17 is connection 1.
    const int index = (int)(found - tile->polys) - tile->header->offMeshBase;
    if (index < 0 || index >= tile->header->offMeshConCount)
        return nullptr;
    // The mesh owns its tiles; the const accessors are for its readers.
    if (poly != nullptr)
        *poly = const_cast<dtPoly*>(found);
    return &tile->offMeshCons[index];
}

dtStatus dtNavMesh::setOffMeshPolyAccess(dtPolyRef ref, bool active)
{
    dtPoly* poly;
    if (FindOffMeshConnection(ref, &poly) == nullptr)
        return kDtFailure;
    // The flags double as the active state: zero means inactive, which GetOffMeshLinkData reads
    // back. Activation rebuilds the bit from the area, so area 2 gives 4 and any other flags set
    // earlier are lost.
    poly->flags = active ? 1u << (poly->getArea() % kDtMaxAreas) : 0u;
    AdvanceChangeCounter();
    return kDtSuccess;
}

dtStatus dtNavMesh::setOffMeshPolyCostOverride(dtPolyRef ref, float cost)
{
    // Every negative cost is stored as -1, while 0 is kept as a real value.
    const float stored = cost < 0 ? -1.0f : cost;
    if (dtDynamicOffMeshLinkData* link = GetDynamicOffMeshLink(ref))
    {
        link->costOverride = stored;
        AdvanceChangeCounter();
        return kDtSuccess;
    }
    dtOffMeshConnection* con = FindOffMeshConnection(ref, nullptr);
    if (con == nullptr)
        return kDtFailure;
    con->costOverride = stored;
    AdvanceChangeCounter();
    return kDtSuccess;
}

dtStatus dtNavMesh::setOffMeshPolyInstanceID(dtPolyRef ref, int instanceID)
{
    dtOffMeshConnection* con = FindOffMeshConnection(ref, nullptr);
    if (con == nullptr)
        return kDtFailure;
    con->userId = instanceID;
    return kDtSuccess;
}

// Dynamic links are tried first, then stored connections. On failure instanceID is not written.
dtStatus dtNavMesh::getOffMeshLinkInstanceIDByRef(dtPolyRef ref, int* instanceID) const
{
    if (const dtDynamicOffMeshLinkData* link = GetDynamicOffMeshLinkData(ref))
    {
        *instanceID = link->instanceID;
        return kDtSuccess;
    }
    const dtOffMeshConnection* con = FindOffMeshConnection(ref, nullptr);
    if (con == nullptr)
        return kDtFailure;
    *instanceID = con->userId;
    return kDtSuccess;
}

// A dynamic link is always reported as activated. For a stored connection the link type comes from
// vertex slot 5, which is free because such a polygon has only two vertices. The outputs are
// written only when the result is true.
bool dtNavMesh::GetOffMeshLinkData(dtPolyRef ref, int* instanceID, uint16_t* linkType, bool* activated) const
{
    if (const dtDynamicOffMeshLinkData* link = GetDynamicOffMeshLinkData(ref))
    {
        *instanceID = link->instanceID;
        *linkType = link->linkType;
        *activated = true;
        return true;
    }
    dtPoly* poly;
    const dtOffMeshConnection* con = FindOffMeshConnection(ref, &poly);
    if (con == nullptr)
        return false;
    *instanceID = con->userId;
    *linkType = poly->verts[5];
    *activated = poly->flags != 0;
    return true;
}

// Gives the end points in the order of travel, judged by the polygon the traveller comes from. For
// stored connections they are read from the polygon's vertices, so they include the move to the
// ground made when the ends were linked.
dtStatus dtNavMesh::getOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, dtPolyRef polyRef, float* startPos, float* endPos) const
{
    int tileIndex;
    uint32_t poolIndex;
    if (GetDynamicOffMeshLinkTileAndIndex(polyRef, &tileIndex, &poolIndex))
        return GetDynamicOffMeshConnectionPolyEndPoints(prevRef, &m_dynamicLinks[tileIndex].offMeshLinks.items[poolIndex], tileIndex, startPos, endPos);

    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(getTileAndPolyByRef(polyRef, &tile, &poly)) || poly->getType() != kPolyTypeOffMeshConnection)
        return kDtFailure;
    // The polygon the start is joined to; entering from anywhere else travels from the end.
    dtPolyRef startTarget = 0;
    for (uint32_t i = poly->firstLink; i != kDtNullLink; i = tile->links[i].next)
    {
        if (tile->links[i].edge == 0)
        {
            startTarget = tile->links[i].ref;
            break;
        }
    }
    // Coming from the start's polygon gives first = 0 and the stored order; otherwise the ends are
    // exchanged. If the start was never linked, startTarget stays 0 and any non-zero prevRef
    // travels from the end.
    const int first = startTarget != prevRef ? 1 : 0;
    dtCopy3(startPos, &tile->verts[poly->verts[first] * 3]);
    dtCopy3(endPos, &tile->verts[poly->verts[1 - first] * 3]);
    return kDtSuccess;
}

// The returned pointers lead straight into the tile's data, so they must not be kept beyond the
// life of the tile.
bool dtNavMesh::getOffMeshConnectionAndPoly(dtPolyRef ref, const dtOffMeshConnection** con, const dtPoly** poly) const
{
    dtPoly* foundPoly;
    const dtOffMeshConnection* found = FindOffMeshConnection(ref, &foundPoly);
    if (found == nullptr)
        return false;
    *con = found;
    *poly = foundPoly;
    return true;
}
