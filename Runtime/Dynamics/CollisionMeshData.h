// CollisionMeshData: the cooked collision meshes a Mesh shares with every collider that uses
// it, made through the physics module on first request and dropped when the geometry changes.
#pragma once

class Mesh;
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

    // The shared triangle and convex collision meshes, cooked on first use; null without a
    // physics module or when cooking fails.
    NxTriangleMesh* GetSharedNxMesh(Mesh& mesh);
    NxConvexMesh* GetSharedNxConvexMesh(Mesh& mesh);

private:
    NxTriangleMesh* m_SharedTriangleMesh = nullptr;
    NxConvexMesh* m_SharedConvexMesh = nullptr;
};
