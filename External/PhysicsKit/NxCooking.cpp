// Cooking into the kit's cooked form: a triangle mesh as its points and 16-bit triangles, a
// convex mesh as the hull the library's hull computer finds, each face wound outwards.
#include "External/PhysicsKit/NxCooking.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cstring>

#include "External/PhysicsKit/BulletBridge.h"
#include "External/PhysicsKit/NxCookedFormat.h"

// Both functions check the description, build the mesh in local arrays and only then write the
// stream, so a refused mesh leaves nothing half written. Triangles keep their points and order,
// while a hull is computed anew and its corners get numbers of their own. The order of the stores
// is the format itself, which the reading side follows field by field.
bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream)
{
    if (!desc.isValid())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxCookTriangleMesh: the triangle mesh description is not valid");
        return false;
    }
    // At most 65,536 points means the highest index is 65,535, which the 16-bit cast below still
    // holds.
    if (desc.numVertices > kNxMaxCookedVertices || desc.numTriangles > kNxMaxCookedTriangles)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxCookTriangleMesh: %u points and %u triangles are past what a cooked mesh holds", desc.numVertices, desc.numTriangles);
        return false;
    }
    const bool flip = (desc.flags & NX_MF_FLIPNORMALS) != 0;
    NxKitArray<NxVec3> points(desc.numVertices);
    for (NxU32 i = 0; i < desc.numVertices; ++i)
        points[i] = desc.getPoint(i);
    if (!NxCookedPointsAreUsable(points))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxCookTriangleMesh: the points must be within a trillion units of the origin");
        return false;
    }
    NxKitArray<uint16_t> triangles((size_t)desc.numTriangles * 3);
    for (NxU32 t = 0; t < desc.numTriangles; ++t)
    {
        uint16_t* triangle = triangles.data() + (size_t)t * 3;
        for (int corner = 0; corner < 3; ++corner)
            triangle[corner] = (uint16_t)desc.getTriangleIndex(t, corner);
        // Swapping two corners turns (0, 1, 2) into (0, 2, 1), which reverses the winding and
        // keeps the first corner in place.
        if (flip)
            std::swap(triangle[1], triangle[2]);
    }
    stream.storeDword(kNxCookedTriangleMeshTag).storeDword(kNxCookedVersion).storeDword(flip ? kNxCookedFlipped : 0u);
    stream.storeDword(desc.numVertices).storeDword(desc.numTriangles);
    stream.storeBuffer(points.data(), desc.numVertices * (NxU32)sizeof(NxVec3));
    stream.storeBuffer(triangles.data(), (NxU32)(triangles.size() * sizeof(uint16_t)));
    return true;
}

bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream)
{
    // A stride below three floats, 12 bytes, would make neighbouring points overlap.
    if ((desc.flags & NX_CF_COMPUTE_CONVEX) == 0 || desc.numVertices == 0 || desc.points == nullptr || desc.pointStrideBytes < 3 * sizeof(float))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxCookConvexMesh: the kit cooks hulls of points, and the description gives none");
        return false;
    }
    NxKitArray<NxVec3> points(desc.numVertices);
    for (NxU32 i = 0; i < desc.numVertices; ++i)
        points[i] = desc.getPoint(i);
    // Checked before the hull is computed, so that no NaN or overflowing coordinate enters the
    // computation.
    if (!NxCookedPointsAreUsable(points))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxCookConvexMesh: the points must be finite and within a trillion units of the origin");
        return false;
    }

    btConvexHullComputer hull;
    hull.compute(&points[0].x, (int)sizeof(NxVec3), (int)points.size(), 0.0f, 0.0f);
    const int cornerTotal = hull.vertices.size();
    // Fewer than three corners is a point or a line; a flat hull still passes with its two sides
    // as faces. The limit applies to the hull's corners, not the points given, since points inside
    // the hull drop out.
    if (cornerTotal < 3 || hull.faces.size() < 2 || cornerTotal > (int)kNxMaxCookedVertices)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxCookConvexMesh: the %u points span no hull the kit can hold", desc.numVertices);
        return false;
    }
    // The corners' average lies within the hull, so it serves as the inner point each face is
    // turned away from.
    btVector3 centre(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < cornerTotal; ++i)
        centre += hull.vertices[i];
    centre /= (float)cornerTotal;

    NxKitArray<uint16_t> sizes;
    NxKitArray<uint16_t> corners;
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        const size_t first = corners.size();
        const btConvexHullComputer::Edge* start = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* edge = start;
        // Walks the face's edges until the first comes round again. The size bound ends a loop
        // that never closes: a cube's face stops at 4 corners, and the bound would stop it at 9.
        do
        {
            corners.push_back((uint16_t)edge->getTargetVertex());
            edge = edge->getNextEdgeOfFace();
        } while (edge != start && corners.size() - first <= (size_t)cornerTotal);
        const size_t size = corners.size() - first;
        // Outwards: the face's normal (Newell's sum over its loop) points away from the centre.
        btVector3 normal(0.0f, 0.0f, 0.0f);
        btVector3 middle(0.0f, 0.0f, 0.0f);
        for (size_t k = 0; k < size; ++k)
        {
            const btVector3& p = hull.vertices[corners[first + k]];
            const btVector3& q = hull.vertices[corners[first + (k + 1) % size]];
            // For the unit square (0,0), (1,0), (1,1), (0,1) at z = 0 the terms add up to (0, 0,
            // 2): twice the area, along the side from which the loop runs anticlockwise. With the
            // centre at z = 1 the dot product below is -2, and the loop is reversed.
            normal += btVector3((p.y() - q.y()) * (p.z() + q.z()), (p.z() - q.z()) * (p.x() + q.x()), (p.x() - q.x()) * (p.y() + q.y()));
            middle += p;
        }
        middle /= (float)size;
        if (normal.dot(middle - centre) < 0.0f)
            std::reverse(corners.begin() + (long)first, corners.end());
        sizes.push_back((uint16_t)size);
    }

    stream.storeDword(kNxCookedConvexMeshTag).storeDword(kNxCookedVersion);
    stream.storeDword((NxU32)cornerTotal).storeDword((NxU32)sizes.size()).storeDword((NxU32)corners.size());
    // Stored float by float because btVector3 carries a fourth component, which the format has no
    // place for.
    for (int i = 0; i < cornerTotal; ++i)
        stream.storeFloat(hull.vertices[i].x()).storeFloat(hull.vertices[i].y()).storeFloat(hull.vertices[i].z());
    stream.storeBuffer(sizes.data(), (NxU32)(sizes.size() * sizeof(uint16_t)));
    stream.storeBuffer(corners.data(), (NxU32)(corners.size() * sizeof(uint16_t)));
    return true;
}
