// PhysicsModule: the physics service (IPhysics) that other subsystems reach without the physics
// classes; the physics manager's class initialisation installs it and its clean-up removes it.
#pragma once

#include "Runtime/Interfaces/IPhysics.h"

class PhysicsModule final : public IPhysics
{
public:
    void SetRigidBodyState(Rigidbody& rigidbody, const RigidBodyState& state) override;
    void GetRigidBodyState(Rigidbody& rigidbody, RigidBodyState* state) override;
    Vector3f GetRigidBodyVelocity(Rigidbody& rigidbody) override;
    Vector3f GetGravity() override;
    void* CreateNxMeshFromNxStream(bool convex, const NxStream& stream) override;
    void ReleaseNxTriangleMesh(NxTriangleMesh& mesh) override;
    void ReleaseNxConvexMesh(NxConvexMesh& mesh) override;
    void CapsuleColliderSetHeight(CapsuleCollider& collider, float height) override;
    ScriptingObjectPtr ConvertContactToMono(Collision* collision) override;
    int GetColliderMaterialInstanceID(Collider& collider) override;
    int GetColliderSharedMeshInstanceID(MeshCollider& collider) override;
    bool CreateNxStreamFromKorvaMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, int transformType, MemoryStream& stream) override;
    void* CreateNxMeshFromKorvaMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, int transformType) override;
    MemoryStream* CreateNxStreamFromKorvaMesh(Mesh& mesh, bool convex) override;
    void DeleteMemoryStream(MemoryStream* stream) override;
    void ReleaseHeightField(NxHeightField& heightField) override;
    NxHeightField* CreateNxHeightField(NxHeightFieldDesc& description) override;
    void SetUpSkinnedBuffersOnSkinnedCloth(SkinnedCloth& cloth, void* vertices, void* normals, void* tangents, size_t stride) override;
    void GetProfilerStats(PhysicsStats& stats) override;
};

// Installs the service once; running it again keeps the installed one.
void InitializePhysicsModule();
// Removes and frees the service this module installed.
void CleanupPhysicsModule();
