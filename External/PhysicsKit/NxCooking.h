// Cooking: plain points and triangles made into the kit's cooked meshes, written into a stream
// that the SDK then makes triangle or convex meshes from. Cooking touches nothing but the
// description and the stream, so it runs on any thread.
#pragma once

#include "External/PhysicsKit/NxConvexMesh.h"
#include "External/PhysicsKit/NxTriangleMesh.h"

class NxStream;

// The triangles as they are, their winding flipped with NX_MF_FLIPNORMALS. False (reported) for a
// description that is not valid or a mesh past the kit's limits (65,536 points, 2,097,151
// triangles).
bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream);
// The hull of the points (NX_CF_COMPUTE_CONVEX is required): its corners and its faces, merged
// where they lie in one plane. False (reported) for points that span no hull.
bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream);
