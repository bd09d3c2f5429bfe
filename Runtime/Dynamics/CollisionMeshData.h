// CollisionMeshData: the cooked collision meshes a Mesh shares with every collider that uses
// it unscaled, made through the physics module on first request, or cooked on the loading thread
// when the mesh's stored usage flags ask for it, and released with the mesh. Once the geometry
// changes after cooking they are marked dirty and kept for the shapes that use them.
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

    // The mesh's positions or indices changed: once something was cooked from them, the data is
    // dirty from then on and colliders cook their own meshes.
    void VertexDataHasChanged();
    bool IsDirty() const { return m_Dirty; }
    // Releases the cooked meshes through the physics module; the dirty flag stays.
    void Cleanup();

    // Usage bits of the mesh's stored flags.
    enum { kCookConvex = 2, kCookTriangles = 4 };
    // On the loading thread: cooks the streams the mesh's usage flags ask for.
    void AwakeFromLoadThreaded(Mesh& mesh);
    // On the main thread: turns the streams cooked on the loading thread into collision meshes;
    // a mesh woken other than from a file after cooking is dirty.
    void AwakeFromLoad(AwakeFromLoadMode mode);

    // The shared triangle and convex collision meshes, cooked on first use; null without a
    // physics module or when cooking fails.
    NxTriangleMesh* GetSharedNxMesh(Mesh& mesh);
    NxConvexMesh* GetSharedNxConvexMesh(Mesh& mesh);

private:
    bool HasCookedData() const;

    NxTriangleMesh* m_SharedTriangleMesh = nullptr;
    NxConvexMesh* m_SharedConvexMesh = nullptr;
    // Between the two awakes of a loaded mesh: the streams cooked for it.
    MemoryStream* m_CookedTriangleStream = nullptr;
    MemoryStream* m_CookedConvexStream = nullptr;
    bool m_Dirty = false;
};
