// The NavMesh asset: building the runtime mesh, query and height query from the stored blob,
// converting a blob of the other byte order as it is read, keeping the navigation manager bound
// across rebuilds, and the polygon path the asset computes for the script and agent queries.
#include "Runtime/NavMesh/NavMesh.h"

#include <climits>
#include <cmath>
#include <limits>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "External/Recast/Detour/Source/DetourSwapEndian.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The probe of the height query starts this much above the walkable climb.
const float kHeightProbeClimbScale = 1.05f;
// The search of a path runs to its end in one call.
const int kPathSearchIterations = 65535;

void ToFloats(const Vector3f& v, float* out)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
}

// Marks a hit as empty. Raycast, SamplePosition and DistanceToEdge call it before anything can
// fail, so a caller who gets false from an early exit sees infinite position and distance, not
// values of an earlier query.
void InvalidateNavMeshHit(NavMeshHit& hit)
{
    const float infinity = std::numeric_limits<float>::infinity();
    hit.position = Vector3f(infinity, infinity, infinity);
    hit.normal = Vector3f(0.0f, 0.0f, 0.0f);
    hit.distance = infinity;
    hit.mask = 0;
    hit.hit = 0;
}

NavMesh::Triangulation::Triangulation()
    : layers(kMemNavigation)
    , indices(kMemNavigation)
    , vertices(kMemNavigation)
{
}

NavMesh::NavMesh(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_QueryExtents(1.0f, 1.0f, 1.0f)
    , m_MeshData(kMemNavigation)
    , m_Heightmaps(kMemNavigation)
    , m_RuntimeMesh(nullptr)
    , m_RuntimeQuery(nullptr)
    , m_HeightMeshQuery(nullptr)
    , m_MeshDataDropped(false)
{
}

NavMesh::~NavMesh()
{
    Cleanup();
}

// The terrain list is filtered before Create runs, because Create decides by that list whether a
// height query is needed and hands it on.
void NavMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A terrain placed where no float can say would give every height probe over it NaN: the
    // probes keep to the mesh's own heights there.
    if ((mode & kAwakeLoadedFromDisk) != 0)
    {
        // Compacts the list in place and keeps its order: kept never runs ahead of i, so no unread
        // entry is overwritten. With the second of three entries bad, the third moves to slot 1
        // and the tail from slot 2 is erased.
        size_t kept = 0;
        for (size_t i = 0; i < m_Heightmaps.size(); ++i)
        {
            const Vector3f& position = m_Heightmaps[i].position;
            if (!IsFinite(position))
            {
                LogStoredFieldError(*this, Format("m_Heightmaps[%d].position", (int)i).c_str(), Format("(%g, %g, %g) is not finite", position.x, position.y, position.z), "the entry is dropped");
                continue;
            }
            m_Heightmaps[kept++] = m_Heightmaps[i];
        }
        m_Heightmaps.erase(m_Heightmaps.begin() + kept, m_Heightmaps.end());
    }
    Create();
}

// Replaces the blob and rebuilds at once. Clearing the dropped flag makes an empty blob given here
// mean "no mesh", which Create accepts without an error.
void NavMesh::SetData(const uint8_t* data, uint32_t size)
{
    m_MeshData.assign(data, data + size);
    m_MeshDataDropped = false;
    Create();
}

// Converts the stored bytes in place and leaves the runtime mesh as it is; Create has to run
// afterwards to use them. On failure the blob is emptied and the flag set, so that Create can tell
// a lost mesh from an asset that never had one.
void NavMesh::ConvertMeshDataFromOtherByteOrder()
{
    if (m_MeshData.empty())
        return;
    // The size is checked first because the converter takes an int, and the cast would not hold a
    // larger value.
    if (m_MeshData.size() <= (size_t)INT_MAX && dtNavMeshSetSwapEndian(m_MeshData.data(), (int)m_MeshData.size()))
        return;
    ErrorStringObject("!dtNavMeshSetSwapEndian (&data[0], data.size ())", this);
    m_MeshData.clear();
    m_MeshDataDropped = true;
}

// Releases all that Create built. It also runs when nothing was built or the build stopped
// halfway, so the pointers may be null here.
void NavMesh::Cleanup()
{
    // The manager lets go of the mesh before it is freed, while the pointer that identifies it is
    // still valid.
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->CleanupMeshDependencies(m_RuntimeMesh);
    dtFreeNavMesh(m_RuntimeMesh);
    m_RuntimeMesh = nullptr;
    dtFreeNavMeshQuery(m_RuntimeQuery);
    m_RuntimeQuery = nullptr;
    if (m_HeightMeshQuery != nullptr)
        KORVA_DELETE(m_HeightMeshQuery, kMemNavigation);
}

void NavMesh::CleanupWithError()
{
    ErrorStringObject("Creating NavMesh failed", this);
    Cleanup();
}

// Rebuilds the runtime objects from m_MeshData. The conditions of the chain below do the work:
// they allocate the mesh, load its tiles and allocate the query in that order, and the first that
// fails releases what came before. A blob that loads but holds no tiles is dropped without an
// error. Afterwards mesh and query are either both present or both null.
void NavMesh::Create()
{
    // Managers wake before the assets of their level, so the level's settings may already have
    // bound the manager to this asset's mesh: a rebuild binds it to the new one.
    NavMeshManager* manager = GetNavMeshManagerPtr();
    // Taken before Cleanup, which nulls the pointer compared here. The null test keeps a manager
    // without a mesh from passing as bound to an asset without one.
    const bool bound = m_RuntimeMesh != nullptr && manager != nullptr && manager->GetInternalNavMesh() == m_RuntimeMesh;
    Cleanup();

    if (m_MeshData.empty())
    {
        // An empty blob is an error only when a failed conversion emptied it.
        if (m_MeshDataDropped)
            CleanupWithError();
    }
    else if (m_MeshData.size() > (size_t)INT_MAX || (m_RuntimeMesh = dtAllocNavMesh()) == nullptr)
        CleanupWithError();
    else if (dtStatusFailed(m_RuntimeMesh->initTiles(m_MeshData.data(), (int)m_MeshData.size())))
        CleanupWithError();
    else if (m_RuntimeMesh->getTileCount() == 0)
        Cleanup();
    else if ((m_RuntimeQuery = dtAllocNavMeshQuery(m_RuntimeMesh, kQueryNodeCount)) == nullptr)
        CleanupWithError();
    else
    {
        // The first tile's header stands for the whole mesh: the search extents, the climb and the
        // height-mesh flag are read from it alone.
        const dtMeshHeader* header = m_RuntimeMesh->getMaxTiles() > 0 ? m_RuntimeMesh->getTile(0)->header : nullptr;
        if (header == nullptr)
            m_QueryExtents = Vector3f(1.0f, 1.0f, 1.0f);
        else
        {
            // The agent's radius sideways and its height vertically: radius 0.5 and height 2 give
            // (0.5, 2, 0.5). Raycast, DistanceToEdge and CalculatePolygonPath look for their start
            // polygon within these extents.
            m_QueryExtents = Vector3f(header->walkableRadius, header->walkableHeight, header->walkableRadius);
            // Either source is reason enough for a height query: triangles in the tile or at least
            // one listed terrain.
            if ((header->flags & kDtTileHasHeightMesh) != 0 || !m_Heightmaps.empty())
            {
                m_HeightMeshQuery = KORVA_NEW(HeightMeshQuery, kMemNavigation)();
                // A climb of 0.4 gives a tolerance of 0.42. The query keeps the address of the
                // asset's list, so the list must stay in place while the query lives.
                m_HeightMeshQuery->Init(&m_Heightmaps, header->walkableClimb * kHeightProbeClimbScale);
                m_RuntimeQuery->setHeightQuery(m_HeightMeshQuery);
            }
        }
    }

    // Done after a failed or empty build too, so that the manager receives the null mesh and does
    // not keep the one just freed.
    if (bound)
        manager->Initialize(m_RuntimeMesh, m_HeightMeshQuery);
}

// Returns 0 when no polygon is found, and nearest may be read only for a nonzero result. The
// status needs no check because ref starts at 0. m_RuntimeQuery must not be null, which the
// callers test first.
uint32_t NavMesh::FindNearestPolygon(const Vector3f& point, const Vector3f& extents, const dtQueryFilter& filter, float* nearest) const
{
    float center[3], box[3];
    ToFloats(point, center);
    ToFloats(extents, box);
    dtPolyRef ref = 0;
    m_RuntimeQuery->findNearestPoly(center, box, &filter, &ref, nearest);
    return ref;
}

// True means the ray was stopped, false that it reached the target or could not be cast. The two
// false cases differ in the hit: a reached target fills in the position, a failure leaves it
// infinite.
bool NavMesh::Raycast(NavMeshHit& hit, const Vector3f& source, const Vector3f& target, const dtQueryFilter& filter) const
{
    InvalidateNavMeshHit(hit);
    if (m_RuntimeQuery == nullptr)
        return false;
    float targetPoint[3], start[3];
    ToFloats(target, targetPoint);
    const dtPolyRef startRef = FindNearestPolygon(source, m_QueryExtents, filter, start);
    if (startRef == 0)
        return false;

    float t = 0.0f, normal[3] = { 0.0f, 0.0f, 0.0f };
    uint32_t blockingFlags = 0;
    // No height reported leaves the one of the ray's own point.
    float height = std::numeric_limits<float>::quiet_NaN();
    if (dtStatusFailed(m_RuntimeQuery->simpleRaycast(startRef, start, targetPoint, &filter, &t, normal, &blockingFlags, nullptr, &height)))
        return false;

    // t is the fraction of the way from the mapped start to the target. With start x 2, target x
    // 10 and t 0.25 the hit lies at 2 * 0.75 + 10 * 0.25 = 4.
    const bool stopped = t < 1.0f;
    if (stopped)
    {
        hit.mask = (int32_t)blockingFlags;
        hit.hit = 1;
        hit.position = Vector3f(start) * (1.0f - t) + target * t;
    }
    else
    {
        hit.mask = 0;
        hit.hit = 0;
        hit.position = target;
    }
    if (!std::isnan(height))
        hit.position.y = height;
    // Measured from the caller's source, not from the mapped start, and only once the reported
    // height is in the position.
    hit.distance = Magnitude(hit.position - source);
    hit.normal = Vector3f(normal);
    return stopped;
}

bool NavMesh::SamplePosition(NavMeshHit& hit, const Vector3f& point, const dtQueryFilter& filter, float maxDistance) const
{
    InvalidateNavMeshHit(hit);
    if (m_RuntimeQuery == nullptr)
        return false;
    float nearest[3];
    const dtPolyRef ref = FindNearestPolygon(point, Vector3f(maxDistance, maxDistance, maxDistance), filter, nearest);
    if (ref == 0)
        return false;
    // The box reaches farther than the distance in its corners.
    const float distance = Magnitude(Vector3f(nearest) - point);
    // With maxDistance 1, a point 0.8 away in both x and z is inside the box but about 1.13 off,
    // and is refused. Written as a negation so that a NaN distance is refused as well.
    if (!(distance <= maxDistance))
        return false;
    hit.position = Vector3f(nearest);
    hit.normal = Vector3f(0.0f, 0.0f, 0.0f);
    hit.distance = distance;
    hit.mask = (int32_t)m_RuntimeQuery->getPolygonFlags(ref);
    hit.hit = 1;
    return true;
}

// The search starts from the point mapped onto the mesh, while the reported distance is taken from
// the caller's own point.
bool NavMesh::DistanceToEdge(NavMeshHit& hit, const Vector3f& point, const dtQueryFilter& filter) const
{
    InvalidateNavMeshHit(hit);
    if (m_RuntimeQuery == nullptr)
        return false;
    float start[3];
    const dtPolyRef startRef = FindNearestPolygon(point, m_QueryExtents, filter, start);
    if (startRef == 0)
        return false;
    // A search that found no wall may succeed without writing its outputs: an edge position
    // left unwritten is no edge.
    const float unwritten = std::numeric_limits<float>::infinity();
    // Testing the first coordinate is enough, since all three start out infinite.
    float normal[3] = { 0.0f, 0.0f, 0.0f }, edge[3] = { unwritten, unwritten, unwritten };
    uint32_t flags = 0;
    if (dtStatusFailed(m_RuntimeQuery->findEdge(startRef, start, &filter, &flags, normal, edge)) || !std::isfinite(edge[0]))
        return false;
    hit.position = Vector3f(edge);
    hit.normal = Vector3f(normal);
    hit.mask = (int32_t)flags;
    hit.distance = Magnitude(hit.position - point);
    hit.hit = 1;
    return true;
}

// Returns the number of polygons written to the path, or 0. If an end cannot be mapped, the path
// is left as it was; once the search has started, the path is overwritten even on failure and
// marked invalid. A caller who reuses a path must therefore go by the return value, not by the
// path's status alone.
int NavMesh::CalculatePolygonPath(NavMeshPath* path, const Vector3f& source, const Vector3f& target, const dtQueryFilter& filter)
{
    if (m_RuntimeQuery == nullptr || path == nullptr)
        return 0;
    float endPos[3], startPos[3];
    const dtPolyRef endRef = FindNearestPolygon(target, m_QueryExtents, filter, endPos);
    if (endRef == 0)
        return 0;
    const dtPolyRef startRef = FindNearestPolygon(source, m_QueryExtents, filter, startPos);
    if (startRef == 0)
        return 0;

    // The caller chooses the layers; what they cost is the layers manager's.
    dtQueryFilter costed = filter;
    // The costs go into a copy, so the caller's filter stays unchanged. Without a layers manager
    // the filter's own costs apply.
    if (const NavMeshLayers* layers = GetNavMeshLayersPtr())
    {
        for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
            costed.setAreaCost(i, layers->GetLayer(i).cost);
    }

    // Stays 0 if a step fails before the path is written, which leaves the path with no polygons.
    // Each step runs only if the one before it did not fail.
    int count = 0;
    dtStatus status = m_RuntimeQuery->initSlicedFindPath(startRef, endRef, startPos, endPos, &costed);
    if (!dtStatusFailed(status))
        status = m_RuntimeQuery->updateSlicedFindPath(kPathSearchIterations, nullptr);
    if (!dtStatusFailed(status))
        status = m_RuntimeQuery->finalizeSlicedFindPath(path->GetPolygonPath(), &count, NavMeshPath::kMaxPathPolygons);

    // Both ends are stored as mapped onto the mesh, not as the caller gave them.
    path->SetTimeStamp(m_RuntimeMesh->GetChangeCounter());
    path->SetPolygonCount(count);
    path->SetSourcePosition(Vector3f(startPos));
    path->SetTargetPosition(Vector3f(endPos));
    if (dtStatusFailed(status) || count == 0)
    {
        path->SetStatus(kPathInvalid);
        return 0;
    }
    // A path cut at the buffer's end (the search also says so of one that just fits) stops short
    // of the goal as a partial one does.
    const bool cutShort = dtStatusDetail(status, kDtBufferTooSmall) && path->GetPolygonPath()[count - 1] != endRef;
    if (dtStatusDetail(status, kDtPartialResult) || cutShort)
    {
        // The target moves onto the last polygon kept.
        float closest[3];
        // Replaces the target stored above, which lies on a polygon the path does not reach.
        if (dtStatusFailed(m_RuntimeQuery->closestPointOnPoly(path->GetPolygonPath()[count - 1], endPos, closest)))
        {
            path->SetStatus(kPathInvalid);
            return 0;
        }
        path->SetStatus(kPathPartial);
        path->SetTargetPosition(Vector3f(closest));
        return count;
    }
    path->SetStatus(kPathComplete);
    return count;
}

int NavMesh::CalculatePathCorners(Vector3f* corners, int capacity, const NavMeshPath& path) const
{
    if (m_RuntimeQuery == nullptr || corners == nullptr || capacity <= 0)
        return 0;
    float source[3], target[3];
    ToFloats(path.GetSourcePosition(), source);
    ToFloats(path.GetTargetPosition(), target);
    int count = 0;
    // The corners are written as one run of floats, which relies on a Vector3f being exactly x, y
    // and z in a row.
    const dtStatus status = m_RuntimeQuery->findStraightPath(source, target, path.GetPolygonPath(), path.GetPolygonCount(), &corners[0].x, nullptr, nullptr, &count, capacity);
    // A corner list cut short (or otherwise remarked on) is no answer.
    return status == kDtSuccess ? count : 0;
}

// Appends to the lists without clearing them, and the new indices count from the vertices already
// there. Vertices are shared within a polygon but not between polygons, so neighbours repeat their
// common corners.
void NavMesh::Triangulate(Triangulation& triangulation) const
{
    if (m_RuntimeMesh == nullptr)
        return;
    for (int tileIndex = 0; tileIndex < m_RuntimeMesh->getTileCount(); ++tileIndex)
    {
        const dtMeshTile* tile = m_RuntimeMesh->getTile(tileIndex);
        if (tile == nullptr || tile->header == nullptr || tile->polys == nullptr)
            continue;
        for (int p = 0; p < tile->header->polyCount; ++p)
        {
            const dtPoly& poly = tile->polys[p];
            // Off-mesh connections are polygons of two vertices.
            if (poly.vertCount < 3)
                continue;
            // Maps each corner of the polygon to its index in the output list.
            int32_t emitted[kDtVertsPerPolygon];
            for (int v = 0; v < poly.vertCount; ++v)
            {
                // A vertex repeated within the polygon is emitted once.
                int first = v;
                for (int w = 0; w < v; ++w)
                {
                    if (poly.verts[w] == poly.verts[v])
                    {
                        first = w;
                        break;
                    }
                }
                if (first != v)
                {
                    // The entry is already filled, as first is an earlier corner that was emitted
                    // itself. Corners 7, 9, 7 give the third the index of the first.
                    emitted[v] = emitted[first];
                    continue;
                }
                Vector3f vertex = Vector3f(&tile->verts[poly.verts[v] * 3]);
                float point[3], height;
                ToFloats(vertex, point);
                // When no height is found, the vertex keeps the y stored in the tile.
                if (dtStatusSucceed(m_RuntimeQuery->getPolyHeight(tile, &poly, point, &height)))
                    vertex.y = height;
                emitted[v] = (int32_t)triangulation.vertices.size();
                triangulation.vertices.push_back(vertex);
            }
            // A fan around corner 0: four corners give the triangles 0 1 2 and 0 2 3.
            for (int v = 2; v < poly.vertCount; ++v)
            {
                triangulation.indices.push_back(emitted[0]);
                triangulation.indices.push_back(emitted[v - 1]);
                triangulation.indices.push_back(emitted[v]);
                // One layer per triangle, not per index. The low six bits hold the area and the
                // upper two the polygon type, so 0x43 gives layer 3.
                triangulation.layers.push_back((int32_t)(poly.areaAndtype & 0x3F));
            }
        }
    }
}

// The caller chooses the search box here, not m_QueryExtents. When nothing is found polyRef
// becomes 0 and mapped stays untouched; without a runtime query neither is written.
bool NavMesh::MapPosition(uint32_t& polyRef, Vector3f& mapped, const Vector3f& point, const Vector3f& extents, const dtQueryFilter& filter) const
{
    if (m_RuntimeQuery == nullptr)
        return false;
    float nearest[3];
    const dtPolyRef ref = FindNearestPolygon(point, extents, filter, nearest);
    polyRef = ref;
    if (ref == 0)
        return false;
    mapped = Vector3f(nearest);
    return true;
}

IMPLEMENT_CLASS(NavMesh)
IMPLEMENT_OBJECT_SERIALIZE(NavMesh)

IMPLEMENT_REGISTER_CLASS(NavMesh, nullptr, nullptr, nullptr)
