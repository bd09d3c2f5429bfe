// MeshCollider: which kit mesh its shape takes (the mesh's shared one, or one cooked with the
// Transform's scale), rebuilding on scale changes and new settings, the mesh's deletion, and
// keeping the kit mesh when the attached body changes.
#include "Runtime/Dynamics/MeshCollider.h"

#include "External/PhysicsKit/NxConvexMesh.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxShape.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Dynamics/NxMeshCreation.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
void MeshColliderDidDeleteMesh(void* receiver, int, MessageData&)
{
    Korva::MessageReceiver<MeshCollider>(receiver).DidDeleteMesh();
}
}

MeshCollider::MeshCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_SmoothSphereCollisions(false)
    , m_Convex(false)
    , m_UsesSharedMesh(false)
    , m_BuiltFromMesh(0)
    , m_MeshNode(this)
{
}

MeshCollider::~MeshCollider()
{
    // A private kit mesh goes with the shape.
    MeshCollider::Cleanup();
}

void MeshCollider::InitializeClass()
{
    Korva::GameObject::RegisterMessageHandler(kMeshColliderClassID, kDidDeleteMesh, &MeshColliderDidDeleteMesh, kMeshClassID);
}

void MeshCollider::CleanupClass()
{
}

void MeshCollider::Reset()
{
    Super::Reset();
    m_Convex = false;
    m_SmoothSphereCollisions = false;
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || m_Mesh.GetInstanceID() != 0)
        return;
    const MeshFilter* filter = static_cast<const MeshFilter*>(gameObject->QueryComponentImplementation(kMeshFilterClassID));
    if (filter == nullptr || filter->GetSharedMesh() == m_Mesh)
        return;
    m_Mesh = filter->GetSharedMesh();
    if (IsActiveAndEnabled())
        Create(nullptr);
}

void MeshCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr && m_Convex != (m_Shape->getType() == NX_SHAPE_CONVEX))
        Create(nullptr);
    if (m_Shape != nullptr && m_SmoothSphereCollisions != ((m_Shape->getMeshFlags() & NX_MESH_SMOOTH_SPHERE_COLLISIONS) != 0))
        Create(nullptr);
    if (m_Shape != nullptr)
        SetSharedMesh(m_Mesh);
    Super::AwakeFromLoad(mode);
}

void MeshCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        Cleanup();
    Mesh* mesh = m_Mesh;
    m_BuiltFromMesh = mesh != nullptr ? mesh->GetInstanceID() : 0;
    Transform* transform = GetTransformPtr();
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0 || transform == nullptr)
        return;

    // The kit holds meshes without scale: a scaled collider bakes its scale into a mesh of its own,
    // as does one on a mesh changed since the shared one was cooked.
    Matrix4x4f scale;
    const TransformType scaleType = transform->CalculateTransformMatrixScaleDelta(scale);
    void* kitMesh = nullptr;
    if (scaleType != kScaleIdentity || mesh->IsCollisionMeshDirty())
    {
        m_UsesSharedMesh = false;
        kitMesh = CreateNxMeshFromKorvaMesh(mesh, m_Convex, scale, scaleType);
    }
    else
    {
        m_UsesSharedMesh = true;
        kitMesh = m_Convex ? static_cast<void*>(mesh->GetSharedNxConvexMesh()) : static_cast<void*>(mesh->GetSharedNxMesh());
    }
    if (kitMesh == nullptr)
        return;
    m_MeshNode.RemoveFromList();
    mesh->AddObjectUser(m_MeshNode);
    CreateShape(kitMesh, m_Convex, ignoreRigidbody);
}

void MeshCollider::CreateShape(void* kitMesh, bool convex, const Rigidbody* ignoreRigidbody)
{
    const NxU32 meshFlags = m_SmoothSphereCollisions ? (NxU32)NX_MESH_SMOOTH_SPHERE_COLLISIONS : 0u;
    if (convex)
    {
        NxConvexShapeDesc desc;
        desc.meshData = static_cast<NxConvexMesh*>(kitMesh);
        desc.meshFlags = meshFlags;
        FinalizeCreate(desc, true, ignoreRigidbody);
    }
    else
    {
        NxTriangleMeshShapeDesc desc;
        desc.meshData = static_cast<NxTriangleMesh*>(kitMesh);
        desc.meshFlags = meshFlags;
        desc.meshPagingMode = 0;
        FinalizeCreate(desc, true, ignoreRigidbody);
    }
    // Nothing else would ever release a kit mesh cooked for a shape that was not made.
    if (m_Shape == nullptr && !m_UsesSharedMesh)
        ReleasePrivateKitMesh(kitMesh, convex);
}

void MeshCollider::ReleasePrivateKitMesh(void* kitMesh, bool convex)
{
    NxPhysicsSDK* sdk = GetDynamicsSDK();
    if (sdk == nullptr || kitMesh == nullptr)
        return;
    if (convex)
        sdk->releaseConvexMesh(*static_cast<NxConvexMesh*>(kitMesh));
    else
        sdk->releaseTriangleMesh(*static_cast<NxTriangleMesh*>(kitMesh));
}

void* MeshCollider::GetShapeKitMesh() const
{
    if (m_Shape == nullptr)
        return nullptr;
    if (m_Shape->getType() == NX_SHAPE_CONVEX)
        return m_Shape->getConvexMesh();
    return m_Shape->getTriangleMesh();
}

void MeshCollider::Cleanup()
{
    m_MeshNode.RemoveFromList();
    if (m_Shape == nullptr)
        return;
    const bool convex = m_Shape->getType() == NX_SHAPE_CONVEX;
    void* kitMesh = GetShapeKitMesh();
    Collider::Cleanup();
    // The shared kit mesh is the mesh's, released with it.
    if (!m_UsesSharedMesh)
        ReleasePrivateKitMesh(kitMesh, convex);
}

void MeshCollider::ReCreate()
{
    if (m_Shape == nullptr)
        return;
    const bool convex = m_Shape->getType() == NX_SHAPE_CONVEX;
    void* kitMesh = GetShapeKitMesh();
    Collider::Cleanup();
    CreateShape(kitMesh, convex, nullptr);
}

void MeshCollider::ScaleChanged()
{
    Create(nullptr);
}

void MeshCollider::TransformChanged(int changeMask)
{
    Collider::TransformChanged(changeMask);
    // A collider without a shape tries again at every change.
    if (m_Shape == nullptr)
    {
        if (IsActiveAndEnabled())
            Create(nullptr);
        return;
    }
    FollowTransformChange(changeMask);
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    // The reference is stored even when it names the built-from mesh, so that it always reads back.
    m_Mesh = mesh;
    if (mesh.GetInstanceID() == m_BuiltFromMesh)
        return;
    if (IsActiveAndEnabled())
        Create(nullptr);
}

void MeshCollider::SetConvex(bool convex)
{
    m_Convex = convex;
    if (m_Shape != nullptr)
        Create(nullptr);
}

void MeshCollider::SetSmoothSphereCollisions(bool smooth)
{
    m_SmoothSphereCollisions = smooth;
    if (m_Shape != nullptr)
        Create(nullptr);
}

void MeshCollider::DidDeleteMesh()
{
    Cleanup();
}

IMPLEMENT_CLASS(MeshCollider)
IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)

IMPLEMENT_REGISTER_CLASS(MeshCollider, &MeshCollider::InitializeClass, nullptr, &MeshCollider::CleanupClass)
