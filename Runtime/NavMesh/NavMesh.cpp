// The NavMesh asset: building the runtime mesh, query and height query from the stored blob,
// converting a blob of the other byte order as it is read, keeping the navigation manager bound
// across rebuilds, and the polygon path the asset computes for the script and agent queries.
#include "Runtime/NavMesh/NavMesh.h"

#include <climits>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "External/Recast/Detour/Source/DetourSwapEndian.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The probe of the height query starts this much above the walkable climb.
const float kHeightProbeClimbScale = 1.05f;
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

void NavMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Create();
}

void NavMesh::SetData(const uint8_t* data, uint32_t size)
{
    m_MeshData.assign(data, data + size);
    m_MeshDataDropped = false;
    Create();
}

void NavMesh::ConvertMeshDataFromOtherByteOrder()
{
    if (m_MeshData.empty())
        return;
    if (m_MeshData.size() <= (size_t)INT_MAX && dtNavMeshSetSwapEndian(m_MeshData.data(), (int)m_MeshData.size()))
        return;
    ErrorStringObject("!dtNavMeshSetSwapEndian (&data[0], data.size ())", this);
    m_MeshData.clear();
    m_MeshDataDropped = true;
}

void NavMesh::Cleanup()
{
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

void NavMesh::Create()
{
    // Managers wake before the assets of their level, so the level's settings may already have
    // bound the manager to this asset's mesh: a rebuild binds it to the new one.
    NavMeshManager* manager = GetNavMeshManagerPtr();
    const bool bound = m_RuntimeMesh != nullptr && manager != nullptr && manager->GetInternalNavMesh() == m_RuntimeMesh;
    Cleanup();

    if (m_MeshData.empty())
    {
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
        const dtMeshHeader* header = m_RuntimeMesh->getMaxTiles() > 0 ? m_RuntimeMesh->getTile(0)->header : nullptr;
        if (header == nullptr)
            m_QueryExtents = Vector3f(1.0f, 1.0f, 1.0f);
        else
        {
            m_QueryExtents = Vector3f(header->walkableRadius, header->walkableHeight, header->walkableRadius);
            if ((header->flags & kDtTileHasHeightMesh) != 0 || !m_Heightmaps.empty())
            {
                m_HeightMeshQuery = KORVA_NEW(HeightMeshQuery, kMemNavigation)();
                m_HeightMeshQuery->Init(&m_Heightmaps, header->walkableClimb * kHeightProbeClimbScale);
                m_RuntimeQuery->setHeightQuery(m_HeightMeshQuery);
            }
        }
    }

    if (bound)
        manager->Initialize(m_RuntimeMesh, m_HeightMeshQuery);
}

int NavMesh::CalculatePolygonPath(NavMeshPath* path, const Vector3f& source, const Vector3f& target, const dtQueryFilter& filter)
{
    if (m_RuntimeQuery == nullptr || path == nullptr)
        return 0;
    const float extents[3] = { m_QueryExtents.x, m_QueryExtents.y, m_QueryExtents.z };
    const float targetPoint[3] = { target.x, target.y, target.z };
    const float sourcePoint[3] = { source.x, source.y, source.z };
    dtPolyRef endRef = 0, startRef = 0;
    float endPos[3], startPos[3];
    m_RuntimeQuery->findNearestPoly(targetPoint, extents, &filter, &endRef, endPos);
    if (endRef == 0)
        return 0;
    m_RuntimeQuery->findNearestPoly(sourcePoint, extents, &filter, &startRef, startPos);
    if (startRef == 0)
        return 0;

    // The caller chooses the layers; what they cost is the layers manager's.
    dtQueryFilter costed = filter;
    if (const NavMeshLayers* layers = GetNavMeshLayersPtr())
    {
        for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
            costed.setAreaCost(i, layers->GetLayer(i).cost);
    }

    int count = 0;
    dtStatus status = m_RuntimeQuery->initSlicedFindPath(startRef, endRef, startPos, endPos, &costed);
    if (!dtStatusFailed(status))
        status = m_RuntimeQuery->updateSlicedFindPath(0xffff, nullptr);
    if (!dtStatusFailed(status))
        status = m_RuntimeQuery->finalizeSlicedFindPath(path->GetPolygonPath(), &count, NavMeshPath::kMaxPathPolygons);

    path->SetTimeStamp(m_RuntimeMesh->GetChangeCounter());
    path->SetPolygonCount(count);
    path->SetSourcePosition(Vector3f(startPos[0], startPos[1], startPos[2]));
    path->SetTargetPosition(Vector3f(endPos[0], endPos[1], endPos[2]));
    if (dtStatusFailed(status) || count == 0)
    {
        path->SetStatus(kPathInvalid);
        return 0;
    }
    if (dtStatusDetail(status, kDtPartialResult))
    {
        // The target moves onto the reachable polygon nearest it.
        float closest[3];
        if (dtStatusFailed(m_RuntimeQuery->closestPointOnPoly(path->GetPolygonPath()[count - 1], endPos, closest)))
        {
            path->SetStatus(kPathInvalid);
            return 0;
        }
        path->SetStatus(kPathPartial);
        path->SetTargetPosition(Vector3f(closest[0], closest[1], closest[2]));
        return count;
    }
    path->SetStatus(kPathComplete);
    return count;
}

IMPLEMENT_CLASS(NavMesh)
IMPLEMENT_OBJECT_SERIALIZE(NavMesh)

IMPLEMENT_REGISTER_CLASS(NavMesh, nullptr, nullptr, nullptr)
