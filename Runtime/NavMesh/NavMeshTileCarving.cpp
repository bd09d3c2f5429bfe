// Carving one tile: the obstacles' carve shapes, the cut in a DynamicMesh and the swap of the
// tile's data under its old reference.
#include "Runtime/NavMesh/NavMeshTileCarving.h"

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/NavMesh/NavMeshTileConversion.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Below this squared length a box axis has no direction to carve along.
const float kMinimumAxisSquared = 9.999999e-9f;
// cos(10 degrees): a box axis this close to a world axis makes a bevel along it needless.
const float kBevelCosine = 0.9848077f;

float Sign(float value)
{
    return value < 0.0f ? -1.0f : 1.0f;
}

// The corner of the agent's cylinder that touches a plane of this normal first: out by the radius
// sideways, down by the height under the box, never up.
Vector3f Support(const Vector3f& normal, float walkableHeight, float walkableRadius)
{
    return Vector3f(Sign(normal.x) * walkableRadius, normal.y < 0.0f ? -walkableHeight : 0.0f, Sign(normal.z) * walkableRadius);
}

void AddPlane(DynamicMesh::Hull& planes, const Vector3f& normal, const Vector3f& point)
{
    Plane plane;
    plane.SetNormalAndPosition(normal, point);
    planes.push_back(plane);
}
}

bool CalculateCarveHull(DynamicMesh::Hull& planes, const Matrix4x4f& transform, const Vector3f& size, const MinMaxAABB& bounds, const Vector3f& centre,
    float walkableHeight, float walkableRadius)
{
    planes.clear();
    planes.reserve(12);
    const Vector3f position = transform.GetPosition() - centre;
    const Vector3f axes[3] = { transform.GetAxisX(), transform.GetAxisY(), transform.GetAxisZ() };
    const float extents[3] = { size.x, size.y, size.z };
    Vector3f units[3];
    for (int i = 0; i < 3; ++i)
    {
        const float lengthSquared = SqrMagnitude(axes[i]);
        if (lengthSquared < kMinimumAxisSquared)
        {
            planes.clear();
            return false;
        }
        units[i] = axes[i] / std::sqrt(lengthSquared);
        const Vector3f negative = -units[i];
        AddPlane(planes, negative, position - axes[i] * extents[i] + Support(negative, walkableHeight, walkableRadius));
        AddPlane(planes, units[i], position + axes[i] * extents[i] + Support(units[i], walkableHeight, walkableRadius));
    }

    // A turned box's corners reach beyond its faces' planes along a world axis; bevels there
    // keep the shape from catching polygons the grown box does not cover.
    const Vector3f low = bounds.m_Min - centre, high = bounds.m_Max - centre;
    const float lowGrowth[3] = { walkableRadius, walkableHeight, walkableRadius };
    const float highGrowth[3] = { walkableRadius, 0.0f, walkableRadius };
    for (int axis = 0; axis < 3; ++axis)
    {
        bool aligned = false;
        for (int i = 0; i < 3; ++i)
            aligned = aligned || std::fabs(units[i][axis]) > kBevelCosine;
        if (aligned)
            continue;
        Vector3f normal = Vector3f::zero;
        normal[axis] = -1.0f;
        Vector3f point = Vector3f::zero;
        point[axis] = low[axis] - lowGrowth[axis];
        AddPlane(planes, normal, point);
        normal[axis] = 1.0f;
        point[axis] = high[axis] + highGrowth[axis];
        AddPlane(planes, normal, point);
    }
    return true;
}

CarveTileResult CarveNavMeshTile(const dtMeshTile* tile, dtNavMesh* navMesh, size_t count, const Matrix4x4f* transforms, const Vector3f* sizes,
    const MinMaxAABB* bounds)
{
    if (count == 0 || tile == nullptr || tile->header == nullptr)
        return kCarveTileUnchanged;
    const dtMeshHeader& header = *tile->header;
    const Vector3f centre = (Vector3f(header.bmin[0], header.bmin[1], header.bmin[2]) + Vector3f(header.bmax[0], header.bmax[1], header.bmax[2])) * 0.5f;

    DynamicMesh::HullContainer hulls;
    hulls.reserve(count);
    DynamicMesh::Hull planes(kMemNavigation);
    for (size_t i = 0; i < count; ++i)
    {
        if (CalculateCarveHull(planes, transforms[i], sizes[i], bounds[i], centre, header.walkableHeight, header.walkableRadius))
            hulls.push_back(planes);
    }

    DynamicMesh mesh;
    if (!TileToDynamicMesh(tile, mesh, centre) || !mesh.ClipPolys(hulls))
        return kCarveTileUnchanged;
    mesh.FindNeighbors();
    // 16-bit indices would wrap: the tile is better left uncarved than corrupted.
    if (mesh.HasIndexOverflow())
    {
        WarningString(Format("Carving the navigation mesh tile (%d, %d) needs more than %d vertices or polygons; the tile is left uncarved.", header.x,
            header.y, (int)DynamicMesh::kMaxIndexCount));
        return kCarveTileRefused;
    }
    int dataSize = 0;
    unsigned char* data = DynamicMeshToTile(&dataSize, mesh, tile, centre);
    if (data == nullptr)
        return kCarveTileRefused;
    const dtTileRef ref = navMesh->getTileRef(tile);
    navMesh->removeTile(ref, nullptr, nullptr);
    if (dtStatusFailed(navMesh->addTile(data, dataSize, kTileFreeData, ref, nullptr)))
    {
        dtFree(data);
        return kCarveTileSlotEmpty;
    }
    return kCarveTileCarved;
}
