// Cooking and releasing the collision meshes of a Mesh through the physics module.
#include "Runtime/Dynamics/CollisionMeshData.h"

#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Matrix4x4.h"

// Keeps up to four cooked products of one mesh: a triangle mesh, a convex mesh and a stream for
// each. The threaded awake makes only streams, the main-thread awake turns them into meshes and
// deletes them, and the getters cook directly when no mesh is there yet. The physics work goes
// through GetIPhysics, and without a module nothing is cooked. The dirty flag is raised here but
// not lowered.
bool CollisionMeshData::HasCookedData() const
{
    return m_SharedTriangleMesh != nullptr || m_SharedConvexMesh != nullptr || m_CookedTriangleStream != nullptr || m_CookedConvexStream != nullptr;
}

void CollisionMeshData::VertexDataHasChanged()
{
    // Shapes made from the cooked meshes still use them: they stay until the mesh goes.
    if (HasCookedData())
        m_Dirty = true;
}

void CollisionMeshData::Cleanup()
{
    // Without the module nothing is released, yet the pointers below are still cleared.
    IPhysics* physics = GetIPhysics();
    if (physics != nullptr && m_SharedTriangleMesh != nullptr)
        physics->ReleaseNxTriangleMesh(*m_SharedTriangleMesh);
    if (physics != nullptr && m_SharedConvexMesh != nullptr)
        physics->ReleaseNxConvexMesh(*m_SharedConvexMesh);
    // Cleared so that a second call, such as the destructor's after an explicit one, does not
    // release the same mesh again.
    m_SharedTriangleMesh = nullptr;
    m_SharedConvexMesh = nullptr;
    if (physics != nullptr)
    {
        physics->DeleteMemoryStream(m_CookedTriangleStream);
        physics->DeleteMemoryStream(m_CookedConvexStream);
    }
    m_CookedTriangleStream = nullptr;
    m_CookedConvexStream = nullptr;
}

void CollisionMeshData::AwakeFromLoadThreaded(Mesh& mesh)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    // Flags of 4 cook the triangle stream, 2 the convex one and 6 both. A stream already waiting
    // is kept, as overwriting its pointer would leak it.
    if ((mesh.GetMeshUsageFlags() & kCookTriangles) != 0 && m_CookedTriangleStream == nullptr)
        m_CookedTriangleStream = physics->CreateNxStreamFromKorvaMesh(mesh, false);
    if ((mesh.GetMeshUsageFlags() & kCookConvex) != 0 && m_CookedConvexStream == nullptr)
        m_CookedConvexStream = physics->CreateNxStreamFromKorvaMesh(mesh, true);
}

void CollisionMeshData::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Tested before the streams are used up below, so a waiting stream counts as cooked data too.
    if (HasCookedData() && (mode & kAwakeLoadedFromDisk) == 0)
        m_Dirty = true;
    // Whatever the mode: streams cooked for a mesh read on the main thread are not left behind.
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    if (m_CookedTriangleStream != nullptr)
    {
        // An existing shared mesh wins, and the stream is then deleted unused.
        if (m_SharedTriangleMesh == nullptr)
            m_SharedTriangleMesh = static_cast<NxTriangleMesh*>(physics->CreateNxMeshFromNxStream(false, *m_CookedTriangleStream));
        physics->DeleteMemoryStream(m_CookedTriangleStream);
        m_CookedTriangleStream = nullptr;
    }
    if (m_CookedConvexStream != nullptr)
    {
        if (m_SharedConvexMesh == nullptr)
            m_SharedConvexMesh = static_cast<NxConvexMesh*>(physics->CreateNxMeshFromNxStream(true, *m_CookedConvexStream));
        physics->DeleteMemoryStream(m_CookedConvexStream);
        m_CookedConvexStream = nullptr;
    }
}

NxTriangleMesh* CollisionMeshData::GetSharedNxMesh(Mesh& mesh)
{
    IPhysics* physics = GetIPhysics();
    // The bool picks the convex kind and must match the cast, which is not checked. A failed cook
    // leaves null, so the next call tries again.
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
