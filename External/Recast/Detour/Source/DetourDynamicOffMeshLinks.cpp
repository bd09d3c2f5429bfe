// Dynamic off-mesh links: connections between two points of the mesh that off-mesh link
// components add and remove at run time. They live in per-slot pools beside the tile data, so
// adding one never touches a tile's own links; their references carry a polygon index at or
// above the tile's polygon count.
#include "External/Recast/Detour/Source/DetourNavMesh.h"

#include <cmath>

#include "External/Recast/Detour/Source/DetourCommon.h"

namespace
{
// Size of the stack arrays the tile lookups fill, also passed to them as their limit.
const int kMaxTilesAtDynamicLinkEnd = 32;

// Drops from one polygon's list the links the predicate selects, back into the record's pool.
template<typename Predicate>
void RemovePolygonLinks(dtTileDynamicLinks& record, uint32_t polyIndex, Predicate selects)
{
    // previous is the last entry kept, so it stays put when an entry is dropped. With the list 5,
    // 7, 9 and 7 selected, entry 5 is pointed at 9 and remains previous. The caller must have
    // checked that polyIndex is below polyCount.
    uint32_t previous = kDtNullLink;
    uint32_t current = record.polyLinks[polyIndex];
    while (current != kDtNullLink)
    {
        // Read before the release below, after which the entry belongs to the pool again.
        const uint32_t next = record.links.items[current].next;
        if (selects(record.links.items[current]))
        {
            if (previous == kDtNullLink)
                record.polyLinks[polyIndex] = next;
            else
                record.links.items[previous].next = next;
            record.links.release(current);
        }
        else
            previous = current;
        current = next;
    }
}

// Callers pass the current list head as next and then make this entry the head, which puts it at
// the front of the list.
void FillLink(dtLink& link, dtPolyRef target, uint8_t edge, uint8_t side, uint32_t next)
{
    link.ref = target;
    link.next = next;
    link.edge = edge;
    link.side = side;
    link.bmin = 0;
    link.bmax = 0;
}

// Gives null when no tile is on layer 0, including for a count of 0. Each tile passed in must have
// a header.
const dtMeshTile* FirstGroundLayerTile(const dtMeshTile* const* tiles, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (tiles[i]->header->layer == 0)
            return tiles[i];
    }
    return nullptr;
}
}

// Splits a reference into tile slot and pool entry: with 100 polygons in the tile, polygon index
// 103 means entry 3. The outputs are written only on success, and success does not mean that the
// entry is in use; IsLiveDynamicOffMeshLink tells that.
bool dtNavMesh::GetDynamicOffMeshLinkTileAndIndex(dtPolyRef ref, int* tileIndex, uint32_t* poolIndex) const
{
    if (m_dynamicLinks == nullptr || ref == 0)
        return false;
    const uint32_t slot = decodePolyIdTile(ref);
    // The salt must match too, so a reference made for an earlier tile in the same slot is
    // refused.
    if ((int)slot >= m_maxTiles || m_tiles[slot].salt != decodePolyIdSalt(ref) || m_tiles[slot].header == nullptr)
        return false;
    const dtTileDynamicLinks& record = m_dynamicLinks[slot];
    const uint32_t polyIndex = decodePolyIdPoly(ref);
    // Indices below the count are the tile's own polygons. Refusing them here also keeps the
    // unsigned subtraction below from wrapping.
    if (polyIndex < (uint32_t)record.polyCount)
        return false;
    // An index beyond the pool names nothing, whatever the reference says.
    const uint32_t index = polyIndex - (uint32_t)record.polyCount;
    if (index >= record.offMeshLinks.capacity)
        return false;
    *tileIndex = (int)slot;
    *poolIndex = index;
    return true;
}

// Returns the entry in the pool itself, even one that has been released. Use
// GetLiveDynamicOffMeshLink where the link must still exist.
const dtDynamicOffMeshLinkData* dtNavMesh::GetDynamicOffMeshLinkData(dtPolyRef ref) const
{
    int tileIndex;
    uint32_t poolIndex;
    if (!GetDynamicOffMeshLinkTileAndIndex(ref, &tileIndex, &poolIndex))
        return nullptr;
    return &m_dynamicLinks[tileIndex].offMeshLinks.items[poolIndex];
}

const dtDynamicOffMeshLinkData* dtNavMesh::GetLiveDynamicOffMeshLink(dtPolyRef ref) const
{
    int tileIndex;
    uint32_t poolIndex;
    if (!GetDynamicOffMeshLinkTileAndIndex(ref, &tileIndex, &poolIndex) || !IsLiveDynamicOffMeshLink(m_dynamicLinks[tileIndex], poolIndex))
        return nullptr;
    return &m_dynamicLinks[tileIndex].offMeshLinks.items[poolIndex];
}

// Writable form of the lookup above, under the same rules: it does not check that the entry is
// live.
dtDynamicOffMeshLinkData* dtNavMesh::GetDynamicOffMeshLink(dtPolyRef ref)
{
    return const_cast<dtDynamicOffMeshLinkData*>(GetDynamicOffMeshLinkData(ref));
}

bool dtNavMesh::IsLiveDynamicOffMeshLink(const dtTileDynamicLinks& record, uint32_t poolIndex) const
{
    uint32_t steps = 0;
    // An entry is live when the record's list reaches it, so the cost grows with the tile's links.
    // The list cannot be longer than the pool, and the step limit ends the walk even if the chain
    // were to loop.
    for (uint32_t i = record.firstOffMeshLink; i != kDtNullLink && steps < record.offMeshLinks.capacity; i = record.offMeshLinks.items[i].next, ++steps)
    {
        if (i == poolIndex)
            return true;
    }
    return false;
}

// Counterpart of GetDynamicOffMeshLinkTileAndIndex for ordinary polygons: the reference passes the
// same slot and salt checks, but its index must lie below the polygon count. polyIndex is set only
// when a record is returned.
dtTileDynamicLinks* dtNavMesh::FindPolygonDynamicLinks(dtPolyRef ref, uint32_t* polyIndex) const
{
    if (m_dynamicLinks == nullptr || ref == 0)
        return nullptr;
    const uint32_t slot = decodePolyIdTile(ref);
    if ((int)slot >= m_maxTiles || m_tiles[slot].salt != decodePolyIdSalt(ref) || m_tiles[slot].header == nullptr)
        return nullptr;
    dtTileDynamicLinks& record = m_dynamicLinks[slot];
    const uint32_t index = decodePolyIdPoly(ref);
    if (index >= (uint32_t)record.polyCount || record.polyLinks == nullptr)
        return nullptr;
    *polyIndex = index;
    return &record;
}

// Finds the tiles and polygons of both ends, reserves the pool entries, then fills and links them.
// The start tile's record owns the new link. A result of 0 means that nothing was added.
dtPolyRef dtNavMesh::AddDynamicOffMeshLink(const float* startPos, const float* endPos, int instanceID, bool bidirectional, uint8_t area)
{
    // The polygon flags are 1 << area, a 32-bit mask of the navigation layers.
    if (area >= kDtMaxAreas || m_tileCount == 0 || m_dynamicLinks == nullptr)
        return 0;

    int tx, ty;
    calcTileLoc(startPos, &tx, &ty);
    const dtMeshTile* tiles[kMaxTilesAtDynamicLinkEnd];
    const dtMeshTile* startTile = FirstGroundLayerTile(tiles, getTilesAt(tx, ty, tiles, kMaxTilesAtDynamicLinkEnd));
    if (startTile == nullptr)
        return 0;
    const dtMeshHeader& header = *startTile->header;

    // An end outside the start tile is looked for only in the adjacent tile in that direction. If
    // it lies further off, the snapping checks below have to turn it down.
    const uint8_t side = classifyPoint(endPos, header.bmin, header.bmax);
    const dtMeshTile* endTile = startTile;
    // The array is reused; startTile was copied out of it and stays valid.
    if (side != 0xff)
        endTile = FirstGroundLayerTile(tiles, getNeighbourTilesAt(header.x, header.y, side, tiles, kMaxTilesAtDynamicLinkEnd));
    if (endTile == nullptr)
        return 0;

    const float extents[3] = { header.walkableRadius, header.walkableClimb, header.walkableRadius };
    float snappedStart[3], snappedEnd[3];
    const dtPolyRef startRef = findNearestPolyInTile(startTile, startPos, extents, snappedStart);
    const dtPolyRef endRef = findNearestPolyInTile(endTile, endPos, extents, snappedEnd);
    if (startRef == 0 || endRef == 0)
        return 0;
    // The search box is square, so its corners reach beyond the radius. With a radius of 0.5, an
    // offset of (0.4, 0.4) fits the box but gives 0.32 against 0.25 and is rejected.
    const float radiusSqr = dtSqr(header.walkableRadius);
    if (dtDistSqr2D(startPos, snappedStart) > radiusSqr || dtDistSqr2D(endPos, snappedEnd) > radiusSqr)
        return 0;
    if (fabsf(snappedStart[1] - startPos[1]) > header.walkableClimb || fabsf(snappedEnd[1] - endPos[1]) > header.walkableClimb)
        return 0;

    // m_dynamicLinks is indexed by tile slot like m_tiles. When both ends share a tile, the two
    // records below are the same object.
    const int startIndex = (int)(startTile - m_tiles);
    const int endIndex = (int)(endTile - m_tiles);
    dtTileDynamicLinks& record = m_dynamicLinks[startIndex];
    dtTileDynamicLinks& endRecord = m_dynamicLinks[endIndex];

    // Every entry is taken before anything is linked: an addition whose pool cannot grow gives
    // back what it took and changes nothing.
    const uint32_t entry = record.offMeshLinks.alloc();
    if (entry == kDtNullIndex)
        return 0;
    // The reference's polygon index must stay within the polygon bits.
    if ((uint64_t)record.polyCount + entry >= ((uint64_t)1 << m_polyBits))
    {
        record.offMeshLinks.release(entry);
        return 0;
    }
    // Two of these lead from the off-mesh link to its start and end polygons, the third from the
    // start polygon to the off-mesh link. The way in from the end polygon comes from the end
    // tile's pool and is needed only for a bidirectional link.
    uint32_t taken[3] = { kDtNullIndex, kDtNullIndex, kDtNullIndex };
    for (uint32_t& link : taken)
        link = record.links.alloc();
    const uint32_t endLink = bidirectional ? endRecord.links.alloc() : kDtNullIndex;
    if (taken[0] == kDtNullIndex || taken[1] == kDtNullIndex || taken[2] == kDtNullIndex || (bidirectional && endLink == kDtNullIndex))
    {
        if (endLink != kDtNullIndex)
            endRecord.links.release(endLink);
        // Given back in the reverse of the order in which they were taken.
        for (int i = 2; i >= 0; --i)
        {
            if (taken[i] != kDtNullIndex)
                record.links.release(taken[i]);
        }
        record.offMeshLinks.release(entry);
        return 0;
    }

    const dtPolyRef ref = getPolyRefBase(startTile) | (dtPolyRef)((uint32_t)record.polyCount + entry);
    // Taken after the last alloc on this pool, since growing could move the items.
    dtDynamicOffMeshLinkData& data = record.offMeshLinks.items[entry];
    dtCopy3(data.startPos, startPos);
    dtCopy3(data.endPos, endPos);
    data.rad = header.walkableRadius;
    data.costOverride = -1.0f;
    data.poly = 0;
    data.flags = bidirectional ? kDtOffMeshConnectionBidirectional : 0;
    data.side = side;
    data.instanceID = instanceID;
    data.firstLink = kDtNullLink;
    dtCopy3(data.snappedStart, snappedStart);
    dtCopy3(data.snappedEnd, snappedEnd);
    data.linkType = 0;
    data.polyFlags = 1u << area;
    data.area = area;
    // The new entry goes to the front of the record's list, and this is what makes it live.
    data.next = record.firstOffMeshLink;
    record.firstOffMeshLink = entry;

    // Edge 0 marks the start and edge 1 the end; GetDynamicOffMeshConnectionPolyEndPoints reads it
    // to tell the direction of travel. Both entries sit in the owning record, even if the end
    // polygon is in another tile.
    FillLink(record.links.items[taken[0]], startRef, 0, 0xff, data.firstLink);
    data.firstLink = taken[0];
    FillLink(record.links.items[taken[1]], endRef, 1, 0xff, data.firstLink);
    data.firstLink = taken[1];
    const uint32_t startPoly = decodePolyIdPoly(startRef);
    FillLink(record.links.items[taken[2]], ref, 0, 0xff, record.polyLinks[startPoly]);
    record.polyLinks[startPoly] = taken[2];
    // Without this entry the end polygon has no way into the link, which is what makes a link
    // one-way.
    if (bidirectional)
    {
        const uint32_t endPoly = decodePolyIdPoly(endRef);
        // The end tile sees the link from the opposite direction: if it lies at side 0, its entry
        // gets side 4. RemoveExtDynamicLinks finds the entry by that value when the start tile
        // goes away. Within one tile it stays 0xff, which matches no direction.
        const uint8_t backSide = side == 0xff ? 0xff : (uint8_t)dtOppositeTile(side);
        FillLink(endRecord.links.items[endLink], ref, 1, backSide, endRecord.polyLinks[endPoly]);
        endRecord.polyLinks[endPoly] = endLink;
    }

    m_dynamicOffMeshLinkCount++;
    AdvanceChangeCounter();
    return ref;
}

void dtNavMesh::RemoveDynamicOffMeshLink(dtPolyRef ref)
{
    int tileIndex;
    uint32_t poolIndex;
    if (!GetDynamicOffMeshLinkTileAndIndex(ref, &tileIndex, &poolIndex))
        return;
    dtTileDynamicLinks& record = m_dynamicLinks[tileIndex];
    // A second removal of the same link ends here, before its entries could be released twice.
    if (!IsLiveDynamicOffMeshLink(record, poolIndex))
        return;

    // The links into the off-mesh link, from the polygons it joins.
    for (uint32_t i = record.offMeshLinks.items[poolIndex].firstLink; i != kDtNullLink; i = record.links.items[i].next)
        RemoveDynamicPolyLink(record.links.items[i].ref, ref);

    // These entries may go only now, because the loop above reads from them which polygons to
    // clean up.
    uint32_t link = record.offMeshLinks.items[poolIndex].firstLink;
    while (link != kDtNullLink)
    {
        const uint32_t next = record.links.items[link].next;
        record.links.release(link);
        link = next;
    }
    // Lookups that do not check for liveness can still reach the released entry, and they then
    // find an empty list.
    record.offMeshLinks.items[poolIndex].firstLink = kDtNullLink;

    uint32_t previous = kDtNullLink;
    for (uint32_t i = record.firstOffMeshLink; i != kDtNullLink; previous = i, i = record.offMeshLinks.items[i].next)
    {
        // previous advances on continue as well, so at the match it names the entry before it, or
        // is null at the head.
        if (i != poolIndex)
            continue;
        if (previous == kDtNullLink)
            record.firstOffMeshLink = record.offMeshLinks.items[i].next;
        else
            record.offMeshLinks.items[previous].next = record.offMeshLinks.items[i].next;
        break;
    }
    // Released only after the unlinking above, which still needed the entry's next index.
    record.offMeshLinks.release(poolIndex);
    if (m_dynamicOffMeshLinkCount > 0)
        m_dynamicOffMeshLinkCount--;
    AdvanceChangeCounter();
}

void dtNavMesh::ClearDynamicOffMeshLinks()
{
    // Paths through a dropped link go stale, as they do when one link is removed.
    if (m_dynamicOffMeshLinkCount > 0)
        AdvanceChangeCounter();
    m_dynamicOffMeshLinkCount = 0;
    for (int i = 0; m_dynamicLinks != nullptr && i < m_maxTiles; ++i)
    {
        dtTileDynamicLinks& record = m_dynamicLinks[i];
        // Both pools are emptied at once, so the list heads that index into them, the record's and
        // each polygon's, must be cleared as well.
        record.links.reset();
        record.offMeshLinks.reset();
        record.firstOffMeshLink = kDtNullLink;
        for (int p = 0; p < record.polyCount; ++p)
            record.polyLinks[p] = kDtNullLink;
    }
}

// Call this while the tile still has its header: the grid position used to find the neighbours
// comes from there. Without a header, only the tile's own record is cleared.
void dtNavMesh::ClearDynamicTile(int tileIndex)
{
    if (m_dynamicLinks == nullptr || tileIndex < 0 || tileIndex >= m_maxTiles)
        return;
    const dtMeshHeader* header = m_tiles[tileIndex].header;
    if (header != nullptr)
    {
        // A neighbour in direction d reaches this tile in the opposite direction.
        for (int d = 0; d < 8; ++d)
        {
            const dtMeshTile* neighbours[kMaxTilesAtDynamicLinkEnd];
            const int count = getNeighbourTilesAt(header->x, header->y, d, neighbours, kMaxTilesAtDynamicLinkEnd);
            for (int j = 0; j < count; ++j)
                RemoveExtDynamicLinks((int)(neighbours[j] - m_tiles), dtOppositeTile(d));
        }
    }
    dtTileDynamicLinks& record = m_dynamicLinks[tileIndex];
    // A polygon count of 0 makes FindPolygonDynamicLinks refuse the slot, so nothing reads the
    // array freed next.
    record.polyCount = 0;
    dtFree(record.polyLinks);
    record.polyLinks = nullptr;
    record.firstOffMeshLink = kDtNullLink;
}

// Selects by side alone. Entries within one tile carry 0xff, so a direction from 0 to 7 leaves
// them in place.
void dtNavMesh::RemoveExtDynamicLinks(int tileIndex, int side)
{
    if (m_dynamicLinks == nullptr || tileIndex < 0 || tileIndex >= m_maxTiles)
        return;
    dtTileDynamicLinks& record = m_dynamicLinks[tileIndex];
    for (int p = 0; p < record.polyCount; ++p)
        RemovePolygonLinks(record, (uint32_t)p, [side](const dtLink& link) { return link.side == side; });
}

void dtNavMesh::RemoveDynamicPolyLink(dtPolyRef polyRef, dtPolyRef targetRef)
{
    uint32_t polyIndex;
    dtTileDynamicLinks* record = FindPolygonDynamicLinks(polyRef, &polyIndex);
    // A polygon whose tile is gone has no list left to clean, so a failed lookup is passed over.
    if (record != nullptr)
        RemovePolygonLinks(*record, polyIndex, [targetRef](const dtLink& link) { return link.ref == targetRef; });
}

// Serves both kinds of reference: with 100 polygons, index 40 reads that polygon's list and index
// 102 the list of pool entry 2. Slot and salt are not compared, so the caller must pass the tile
// the reference belongs to.
const dtLink* dtNavMesh::GetFirstDynamicLink(const dtMeshTile* tile, dtPolyRef ref) const
{
    if (m_dynamicLinks == nullptr || tile == nullptr)
        return nullptr;
    const dtTileDynamicLinks& record = m_dynamicLinks[tile - m_tiles];
    const uint32_t polyIndex = decodePolyIdPoly(ref);
    uint32_t first;
    if (polyIndex < (uint32_t)record.polyCount)
        first = record.polyLinks[polyIndex];
    else if (polyIndex - (uint32_t)record.polyCount < record.offMeshLinks.capacity)
        first = record.offMeshLinks.items[polyIndex - (uint32_t)record.polyCount].firstLink;
    else
        return nullptr;
    return first != kDtNullLink ? &record.links.items[first] : nullptr;
}

const dtLink* dtNavMesh::GetNextDynamicLink(const dtMeshTile* tile, const dtLink* link) const
{
    if (m_dynamicLinks == nullptr || tile == nullptr || link == nullptr)
        return nullptr;
    const dtTileDynamicLinks& record = m_dynamicLinks[tile - m_tiles];
    // next is an index into this tile's pool, so the link must come from the same tile. The range
    // test also catches the end marker.
    return link->next < record.links.capacity ? &record.links.items[link->next] : nullptr;
}

// Tells whether a step from the polygon to the dynamic link still holds. Pairs it does not judge
// give true: a link reference whose tile is absent or that names an ordinary polygon, and a
// polyRef that is itself an off-mesh link.
bool dtNavMesh::IsPolyConnectedToDynamicOffMeshLink(dtPolyRef polyRef, dtPolyRef linkRef) const
{
    const uint32_t linkSlot = decodePolyIdTile(linkRef);
    if ((int)linkSlot >= m_maxTiles || m_tiles[linkSlot].header == nullptr)
        return true;
    if (decodePolyIdPoly(linkRef) < (uint32_t)m_tiles[linkSlot].header->polyCount)
        return true;
    const uint32_t polySlot = decodePolyIdTile(polyRef);
    if ((int)polySlot < m_maxTiles && m_tiles[polySlot].header != nullptr && decodePolyIdPoly(polyRef) >= (uint32_t)m_tiles[polySlot].header->polyCount)
        return true;
    uint32_t polyIndex;
    const dtTileDynamicLinks* record = FindPolygonDynamicLinks(polyRef, &polyIndex);
    // The polygon's own reference has gone stale, so the step cannot hold.
    if (record == nullptr)
        return false;
    for (uint32_t i = record->polyLinks[polyIndex]; i != kDtNullLink; i = record->links.items[i].next)
    {
        if (record->links.items[i].ref == linkRef)
            return true;
    }
    return false;
}

// Orients the link by the polygon it is entered from: coming from the start polygon, whose entry
// has edge 0, gives snappedStart then snappedEnd, and from the end polygon the reverse. tileIndex
// must be the tile that owns the link, as firstLink indexes its pool.
dtStatus dtNavMesh::GetDynamicOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, const dtDynamicOffMeshLinkData* link, int tileIndex, float* startPos, float* endPos) const
{
    if (link == nullptr || m_dynamicLinks == nullptr || tileIndex < 0 || tileIndex >= m_maxTiles)
        return kDtFailure;
    const dtTileDynamicLinks& record = m_dynamicLinks[tileIndex];
    for (uint32_t i = link->firstLink; i != kDtNullLink; i = record.links.items[i].next)
    {
        const dtLink& candidate = record.links.items[i];
        if (candidate.ref != prevRef)
            continue;
        const bool fromStart = candidate.edge == 0;
        dtCopy3(startPos, fromStart ? link->snappedStart : link->snappedEnd);
        dtCopy3(endPos, fromStart ? link->snappedEnd : link->snappedStart);
        return kDtSuccess;
    }
    // prevRef is not one of the polygons the link joins; startPos and endPos are left untouched.
    return kDtFailure;
}
