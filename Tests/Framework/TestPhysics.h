// A stand-in for the physics module's interface in tests and benchmarks: every call does nothing
// and answers nothing, except the gravity, which the caller sets. Doubles that observe calls
// derive from it and override those.
#pragma once

#include "Runtime/Interfaces/IPhysics.h"

class TestPhysics : public IPhysics
{
public:
    void SetRigidBodyState(Rigidbody&, const RigidBodyState&) override {}
    void GetRigidBodyState(Rigidbody&, RigidBodyState*) override {}
    Vector3f GetRigidBodyVelocity(Rigidbody&) override { return Vector3f::zero; }
    Vector3f GetGravity() override { return gravity; }
    void* CreateNxMeshFromNxStream(bool, const NxStream&) override { return nullptr; }
    void ReleaseNxTriangleMesh(NxTriangleMesh&) override {}
    void ReleaseNxConvexMesh(NxConvexMesh&) override {}
    void CapsuleColliderSetHeight(CapsuleCollider&, float) override {}
    ScriptingObjectPtr ConvertContactToMono(Collision*) override { return ScriptingObjectPtr(); }
    int GetColliderMaterialInstanceID(Collider&) override { return 0; }
    int GetColliderSharedMeshInstanceID(MeshCollider&) override { return 0; }
    bool CreateNxStreamFromKorvaMesh(Mesh*, bool, const Matrix4x4f&, int, MemoryStream&) override { return false; }
    void* CreateNxMeshFromKorvaMesh(Mesh*, bool, const Matrix4x4f&, int) override { return nullptr; }
    MemoryStream* CreateNxStreamFromKorvaMesh(Mesh&, bool) override { return nullptr; }
    void DeleteMemoryStream(MemoryStream*) override {}
    void ReleaseHeightField(NxHeightField&) override {}
    NxHeightField* CreateNxHeightField(NxHeightFieldDesc&) override { return nullptr; }
    void SetUpSkinnedBuffersOnSkinnedCloth(SkinnedCloth&, void*, void*, void*, size_t) override {}
    void GetProfilerStats(PhysicsStats&) override {}

    Vector3f gravity = Vector3f::zero;
};
