// Cooking and releasing the collision meshes of a Mesh through the physics module.
#include "Runtime/Dynamics/CollisionMeshData.h"

#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Matrix4x4.h"

void CollisionMeshData::Cleanup()
{
    IPhysics* physics = GetIPhysics();
    if (physics != nullptr && m_SharedTriangleMesh != nullptr)
        physics->ReleaseNxTriangleMesh(*m_SharedTriangleMesh);
    if (physics != nullptr && m_SharedConvexMesh != nullptr)
        physics->ReleaseNxConvexMesh(*m_SharedConvexMesh);
    m_SharedTriangleMesh = nullptr;
    m_SharedConvexMesh = nullptr;
}

NxTriangleMesh* CollisionMeshData::GetSharedNxMesh(Mesh& mesh)
{
    IPhysics* physics = GetIPhysics();
    if (m_SharedTriangleMesh == nullptr && physics != nullptr)
        m_SharedTriangleMesh = static_cast<NxTriangleMesh*>(physics->CreateNxMeshFromKorvaMesh(&mesh, false, Matrix4x4f::identity, 0));
    return m_SharedTriangleMesh;
}

NxConvexMesh* CollisionMeshData::GetSharedNxConvexMesh(Mesh& mesh)
{
    IPhysics* physics = GetIPhysics();
    if (m_SharedConvexMesh == nullptr && physics != nullptr)
        m_SharedConvexMesh = static_cast<NxConvexMesh*>(physics->CreateNxMeshFromKorvaMesh(&mesh, true, Matrix4x4f::identity, 0));
    return m_SharedConvexMesh;
}
