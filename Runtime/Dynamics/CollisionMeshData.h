// CollisionMeshData: the cooked collision meshes a Mesh shares with every collider that uses
// it, made through the physics module on first request, or cooked on the loading thread when the
// mesh's stored usage flags ask for it, and dropped when the geometry changes.
#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"

class Mesh;
class MemoryStream;
class NxTriangleMesh;
class NxConvexMesh;

class CollisionMeshData
{
public:
    CollisionMeshData() = default;
    ~CollisionMeshData() { Cleanup(); }
    CollisionMeshData(const CollisionMeshData&) = delete;
    CollisionMeshData& operator=(const CollisionMeshData&) = delete;

    // The mesh's positions or indices changed: what was cooked from them is released, so the
    // next request cooks again.
    void VertexDataHasChanged() { Cleanup(); }
    // Releases the cooked meshes through the physics module.
    void Cleanup();

    // Usage bits of the mesh's stored flags.
    enum { kCookConvex = 2, kCookTriangles = 4 };
    // On the loading thread: cooks the streams the mesh's usage flags ask for.
    void AwakeFromLoadThreaded(Mesh& mesh);
    // On the main thread: turns the streams cooked on the loading thread into collision meshes.
    void AwakeFromLoad(AwakeFromLoadMode mode);

    // The shared triangle and convex collision meshes, cooked on first use; null without a
    // physics module or when cooking fails.
    NxTriangleMesh* GetSharedNxMesh(Mesh& mesh);
    NxConvexMesh* GetSharedNxConvexMesh(Mesh& mesh);

private:
    NxTriangleMesh* m_SharedTriangleMesh = nullptr;
    NxConvexMesh* m_SharedConvexMesh = nullptr;
    // Between the two awakes of a loaded mesh: the streams cooked for it.
    MemoryStream* m_CookedTriangleStream = nullptr;
    MemoryStream* m_CookedConvexStream = nullptr;
};
