// Cooking engine meshes into the physics kit's collision meshes: the mesh read and welded, its
// positions optionally carried through a scale matrix, cooked as a convex hull or as triangles
// into a stream, and the kit mesh made from that stream.
#pragma once

#include "Runtime/Math/Matrix4x4.h"

class Mesh;
class MemoryStream;

// Cooks into the caller's stream; true when extraction and cooking succeeded. A non-zero type
// carries the positions through the matrix's rotation and scale (never its translation), and
// kScaleOddNegative flips the triangles' winding (a hull does not need it). A mesh of one
// triangle cooks it twice, since the kit wants at least two.
bool CreateNxStreamFromKorvaMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, TransformType transformType, MemoryStream& stream);
// A new kit NxConvexMesh (convex) or NxTriangleMesh, owned by the caller; null without an SDK, for
// a mesh without usable data or when the kit refuses it.
void* CreateNxMeshFromKorvaMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, TransformType transformType);
// A new stream holding the mesh cooked without a transform, whatever the cooking's result (a
// failure shows when the kit makes nothing from it); also called on the loading thread. The
// caller frees it with DeleteMemoryStream.
MemoryStream* CreateNxStreamFromKorvaMesh(Mesh& mesh, bool convex);
void DeleteMemoryStream(MemoryStream* stream);
