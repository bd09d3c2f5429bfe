// Inside the physics kit layer only: the kit's own form of cooked meshes, which cooking writes
// and the SDK reads back. Values are in the machine's byte order.
//   triangle mesh: tag "KTRI", version, flags (bit 0: the winding was flipped), vertex count,
//     triangle count, the points (three floats each), the triangles (three 16-bit indices each);
//   convex mesh: tag "KCVX", version, vertex count, face count, corner count, the points, each
//     face's corner count (16-bit), the faces' corners (16-bit indices, each face wound outwards);
//   cloth mesh: tag "KCLO", version, flags (bit 0: tearable), vertex count, triangle count, the
//     points, the triangles (three 16-bit indices each).
// Every field up to the points is a 32-bit word.
#pragma once

#include <cmath>
#include <cstring>

#include "External/PhysicsKit/NxKitAllocator.h"
#include "External/PhysicsKit/NxStream.h"

const NxU32 kNxCookedTriangleMeshTag = 'K' | ('T' << 8) | ('R' << 16) | ((NxU32)'I' << 24);
const NxU32 kNxCookedConvexMeshTag = 'K' | ('C' << 8) | ('V' << 16) | ((NxU32)'X' << 24);
const NxU32 kNxCookedClothMeshTag = 'K' | ('C' << 8) | ('L' << 16) | ((NxU32)'O' << 24);
const NxU32 kNxCookedVersion = 1;
const NxU32 kNxCookedTearable = 1;
const NxU32 kNxCookedFlipped = 1;
// Indices are 16-bit; the library's tree numbers a mesh's triangles in 21 bits.
const NxU32 kNxMaxCookedVertices = 65536;
const NxU32 kNxMaxCookedTriangles = (1u << 21) - 1;

// Reads count elements into the array when the stream still holds their bytes; false, with the
// array empty, when it does not.
template<class T>
bool NxReadCookedArray(const NxStream& stream, uint64_t count, NxKitArray<T>& out)
{
    out.clear();
    if (count * sizeof(T) > stream.getRemainingBytes())
        return false;
    out.resize((size_t)count);
    if (count != 0)
        stream.readBuffer(out.data(), (NxU32)(count * sizeof(T)));
    return true;
}

// Points within a trillion units of the origin only: a point that is not finite, or so far out
// that volumes and products of its coordinates overflow, would reach the library's trees, bounds
// and masses.
const float kNxMaxCookedCoordinate = 1e12f;

inline bool NxCookedPointsAreUsable(const NxKitArray<NxVec3>& points)
{
    for (const NxVec3& point : points)
        if (!(std::fabs(point.x) <= kNxMaxCookedCoordinate && std::fabs(point.y) <= kNxMaxCookedCoordinate && std::fabs(point.z) <= kNxMaxCookedCoordinate))
            return false;
    return true;
}

// Reads a cooked mesh of points and 16-bit triangles after its header: the tag, the version, flags
// within allowedFlags, the counts, the points and the triangles, each index below the point
// count. False, reported with the creating operation's name and the kind of mesh, for a stream
// that is not such a mesh.
bool NxReadCookedTriangles(const NxStream& stream, NxU32 tag, NxU32 allowedFlags, const char* operation, const char* kind, NxU32& flags,
    NxKitArray<NxVec3>& points, NxKitArray<uint16_t>& triangles);

