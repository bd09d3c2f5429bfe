// IPhysics: what the core asks of the 3D physics module, installed by the physics manager's
// class initialize.
#pragma once

#include <cstddef>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// Declares the abstract interface through which engine code reaches 3D physics: rigid body state,
// collider queries, mesh cooking and height fields. The Nx types are only forward declared, so
// callers can hold and pass their pointers without the physics library's headers.
class Rigidbody;
class CapsuleCollider;
class Collider;
class MeshCollider;
class Mesh;
class Matrix4x4f;
class SkinnedCloth;
struct Collision;
struct PhysicsStats;
class MemoryStream;
class NxStream;
class NxTriangleMesh;
class NxConvexMesh;
class NxHeightField;
struct NxHeightFieldDesc;

class IPhysics
{
public:
    // Passed whole in both directions. The rotation is four plain floats, so this header needs no
    // quaternion type.
    struct RigidBodyState
    {
        Vector3f position;
        float rotation[4];
        Vector3f velocity;
        Vector3f angularVelocity;
    };

    virtual void SetRigidBodyState(Rigidbody& rigidbody, const RigidBodyState& state) = 0;
    virtual void GetRigidBodyState(Rigidbody& rigidbody, RigidBodyState* state) = 0;
    virtual Vector3f GetRigidBodyVelocity(Rigidbody& rigidbody) = 0;
    virtual Vector3f GetGravity() = 0;
    // The result is untyped because the flag chooses the kind of mesh. A caller has to remember
    // that flag to cast the pointer and to pick between ReleaseNxTriangleMesh and
    // ReleaseNxConvexMesh.
    virtual void* CreateNxMeshFromNxStream(bool convex, const NxStream& stream) = 0;
    virtual void ReleaseNxTriangleMesh(NxTriangleMesh& mesh) = 0;
    virtual void ReleaseNxConvexMesh(NxConvexMesh& mesh) = 0;
    virtual void CapsuleColliderSetHeight(CapsuleCollider& collider, float height) = 0;
    virtual ScriptingObjectPtr ConvertContactToMono(Collision* collision) = 0;
    virtual int GetColliderMaterialInstanceID(Collider& collider) = 0;
    virtual int GetColliderSharedMeshInstanceID(MeshCollider& collider) = 0;
    // Writes into a stream the caller supplies and reports success, whereas the two-argument
    // overload below returns a stream by pointer, the type DeleteMemoryStream takes.
    virtual bool CreateNxStreamFromKorvaMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, int transformType, MemoryStream& stream) = 0;
    virtual void* CreateNxMeshFromKorvaMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, int transformType) = 0;
    virtual MemoryStream* CreateNxStreamFromKorvaMesh(Mesh& mesh, bool convex) = 0;
    virtual void DeleteMemoryStream(MemoryStream* stream) = 0;
    virtual void ReleaseHeightField(NxHeightField& heightField) = 0;
    virtual NxHeightField* CreateNxHeightField(NxHeightFieldDesc& description) = 0;
    // One count serves all three arrays, and their element types are not visible in the signature.
    virtual void SetUpSkinnedBuffersOnSkinnedCloth(SkinnedCloth& cloth, void* vertices, void* normals, void* tangents, size_t count) = 0;
    virtual void GetProfilerStats(PhysicsStats& stats) = 0;
};

IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* physics);
