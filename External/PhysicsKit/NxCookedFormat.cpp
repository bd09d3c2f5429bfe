// Reading back the kit's cooked meshes of points and triangles.
#include "External/PhysicsKit/NxCookedFormat.h"

#include "External/PhysicsKit/BulletBridge.h"

// Checks the stream in stages: room for the header, then its identity and counts, then the arrays
// and the indices, each stage resting on the one before. The outputs count only after true, since
// flags is written before it is checked and the points may already be filled when a later stage
// fails.
bool NxReadCookedTriangles(const NxStream& stream, NxU32 tag, NxU32 allowedFlags, const char* operation, const char* kind, NxU32& flags,
    NxKitArray<NxVec3>& points, NxKitArray<uint16_t>& triangles)
{
    const NxU32 kHeaderWords = 5;
    if (stream.getRemainingBytes() < kHeaderWords * sizeof(NxU32))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "%s: the stream is too short for a cooked %s", operation, kind);
        return false;
    }
    const NxU32 storedTag = stream.readDword();
    const NxU32 version = stream.readDword();
    flags = stream.readDword();
    const NxU32 vertexCount = stream.readDword();
    const NxU32 triangleCount = stream.readDword();
    // A flag outside the allowed ones refuses the mesh: with 1 allowed, 3 leaves bit 1 set.
    if (storedTag != tag || version != kNxCookedVersion || (flags & ~allowedFlags) != 0)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "%s: the stream holds no cooked %s of this kit", operation, kind);
        return false;
    }
    if (vertexCount == 0 || vertexCount > kNxMaxCookedVertices || triangleCount == 0 || triangleCount > kNxMaxCookedTriangles)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "%s: %u vertices and %u triangles are not a %s the kit can hold", operation, vertexCount, triangleCount, kind);
        return false;
    }
    // The chain stops at its first failure, so no triangles are read after unusable points. Each
    // array's size is held against the bytes left before it is allocated.
    bool valid = NxReadCookedArray(stream, vertexCount, points) && NxCookedPointsAreUsable(points) && NxReadCookedArray(stream, (uint64_t)triangleCount * 3, triangles);
    for (size_t i = 0; valid && i < triangles.size(); ++i)
        valid = triangles[i] < vertexCount;
    if (!valid)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "%s: the cooked %s is cut short or names points it does not hold", operation, kind);
        return false;
    }
    return true;
}
