// Simple triangle meshes: their validity and their points and indices read through the strides.
#include "External/PhysicsKit/NxSimpleTriangleMesh.h"

#include <cmath>
#include <cstring>

bool NxSimpleTriangleMesh::isValid() const
{
    // The smallest triangle stride follows the index width: 3 * 2 = 6 bytes for 16-bit indices, 3
    // * 4 = 12 for 32-bit ones.
    const NxU32 indexSize = (flags & NX_MF_16_BIT_INDICES) != 0 ? 2u : 4u;
    if (numVertices == 0 || numTriangles == 0 || points == nullptr || triangles == nullptr)
        return false;
    // Counts, pointers and strides are settled before the loops below, which read through them.
    if (pointStrideBytes < 3 * sizeof(float) || triangleStrideBytes < 3 * indexSize)
        return false;
    for (NxU32 i = 0; i < numVertices; ++i)
    {
        const NxVec3 point = getPoint(i);
        if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
            return false;
    }
    for (NxU32 i = 0; i < numTriangles; ++i)
        for (int corner = 0; corner < 3; ++corner)
            if (getTriangleIndex(i, corner) >= numVertices)
                return false;
    return true;
}

NxVec3 NxSimpleTriangleMesh::getPoint(NxU32 index) const
{
    float point[3];
    // Copied bytewise because a caller's stride may leave the floats unaligned; widening to size_t
    // first keeps index * stride from wrapping at 32 bits.
    std::memcpy(point, static_cast<const char*>(points) + (size_t)index * pointStrideBytes, sizeof(point));
    return NxVec3(point[0], point[1], point[2]);
}

// Checks no range itself: triangle must be below numTriangles and corner 0 to 2. With 16-bit
// indices and a stride of 6, triangle 2, corner 1 is read at byte 2 * 6 + 1 * 2 = 14.
NxU32 NxSimpleTriangleMesh::getTriangleIndex(NxU32 triangle, int corner) const
{
    const char* at = static_cast<const char*>(triangles) + (size_t)triangle * triangleStrideBytes;
    if ((flags & NX_MF_16_BIT_INDICES) != 0)
    {
        uint16_t index;
        std::memcpy(&index, at + corner * sizeof(index), sizeof(index));
        return index;
    }
    NxU32 index;
    std::memcpy(&index, at + corner * sizeof(index), sizeof(index));
    return index;
}
