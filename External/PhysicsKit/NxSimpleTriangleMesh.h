// Points of three floats and triangles of three indices, each list with its stride: what the kit
// makes continuous-collision skeletons and cooked meshes from.
#pragma once

#include "External/PhysicsKit/NxFoundation.h"

enum NxMeshFlags
{
    // The triangles wind the other way: a mirroring transform was baked into the points.
    NX_MF_FLIPNORMALS = 1 << 0,
    // Indices are 16-bit, else 32-bit.
    NX_MF_16_BIT_INDICES = 1 << 1,
    NX_MF_HARDWARE_MESH = 1 << 2
};

struct NxSimpleTriangleMesh
{
    // Points and triangles present, strides at least their element size, finite points,
    // indices below the point count.
    bool isValid() const;
    NxVec3 getPoint(NxU32 index) const;
    NxU32 getTriangleIndex(NxU32 triangle, int corner) const;

    NxU32 numVertices = 0;
    NxU32 numTriangles = 0;
    NxU32 pointStrideBytes = 0;
    NxU32 triangleStrideBytes = 0;
    const void* points = nullptr;
    const void* triangles = nullptr;
    NxU32 flags = 0;
};
