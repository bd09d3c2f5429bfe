// The physics service: rigid-body state for network synchronisation, velocity for audio, gravity
// for particles (on any thread), collision-mesh cooking for meshes (streams also on the loading
// thread), the capsule height and collider material of the primitives, script collisions, mesh
// colliders' meshes and the profiler's statistics. Height fields and skinned cloth answer that
// there is nothing yet: they come with terrain colliders and cloth.
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/SkinnedCloth.h"

#include "External/PhysicsKit/NxConvexMesh.h"
#include "External/PhysicsKit/NxHeightField.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/NxMeshCreation.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "bindings/Physics/CollisionBindings.h"

namespace
{
// Gives other subsystems one object through which to reach rigid bodies, colliders, mesh cooking
// and statistics. Most methods forward in a single call to a component, a free function or the
// kit's SDK object. The state kept here is this one pointer, which InitializePhysicsModule fills
// and publishes with SetIPhysics and CleanupPhysicsModule withdraws and frees. The SDK is looked
// up again on each mesh or height-field call, so without one creation answers null and release
// does nothing.
PhysicsModule* gPhysicsModule = nullptr;
}

void InitializePhysicsModule()
{
    // Returning before SetIPhysics also means that a repeated call leaves a test double in place.
    if (gPhysicsModule != nullptr)
        return;
    gPhysicsModule = KORVA_NEW_AS_ROOT_NO_POP(PhysicsModule, kMemPhysics)();
    set_root_allocation(gPhysicsModule, kMemPhysics, "Physics", "PhysicsInterface");
    SetIPhysics(gPhysicsModule);
}

void CleanupPhysicsModule()
{
    if (gPhysicsModule == nullptr)
        return;
    // A test double installed over the service stays; only this module's own goes.
    if (GetIPhysics() == gPhysicsModule)
        SetIPhysics(nullptr);
    // By now GetIPhysics no longer returns this object, so nobody can fetch it through the
    // interface after it is freed.
    KORVA_DELETE(gPhysicsModule, kMemPhysics);
}

void PhysicsModule::SetRigidBodyState(Rigidbody& rigidbody, const RigidBodyState& state)
{
    rigidbody.SetPosition(state.position);
    // The array holds x, y, z, w, the order in which GetRigidBodyState writes it, so no rotation
    // at all is { 0, 0, 0, 1 }. Changing the order in one method alone would garble rotations sent
    // between machines.
    rigidbody.SetRotation(Quaternionf(state.rotation[0], state.rotation[1], state.rotation[2], state.rotation[3]));
    rigidbody.SetVelocity(state.velocity);
    rigidbody.SetAngularVelocity(state.angularVelocity);
}

void PhysicsModule::GetRigidBodyState(Rigidbody& rigidbody, RigidBodyState* state)
{
    // A null state is accepted and the body is then not read.
    if (state == nullptr)
        return;
    state->position = rigidbody.GetPosition();
    const Quaternionf rotation = rigidbody.GetRotation();
    state->rotation[0] = rotation.x;
    state->rotation[1] = rotation.y;
    state->rotation[2] = rotation.z;
    state->rotation[3] = rotation.w;
    state->velocity = rigidbody.GetVelocity();
    state->angularVelocity = rigidbody.GetAngularVelocity();
}

Vector3f PhysicsModule::GetRigidBodyVelocity(Rigidbody& rigidbody)
{
    return rigidbody.GetVelocity();
}

Vector3f PhysicsModule::GetGravity()
{
    // Taken from a free function and not through the manager pointer, because job workers call
    // this while the main thread sets gravity.
    return GetCurrentGravity();
}

// The result is untyped, so the caller has to remember the flag: a mesh made with convex true goes
// back through ReleaseNxConvexMesh, any other through ReleaseNxTriangleMesh.
void* PhysicsModule::CreateNxMeshFromNxStream(bool convex, const NxStream& stream)
{
    NxPhysicsSDK* sdk = GetDynamicsSDK();
    if (sdk == nullptr)
        return nullptr;
    if (convex)
        return sdk->createConvexMesh(stream);
    return sdk->createTriangleMesh(stream);
}

void PhysicsModule::ReleaseNxTriangleMesh(NxTriangleMesh& mesh)
{
    if (NxPhysicsSDK* sdk = GetDynamicsSDK())
        sdk->releaseTriangleMesh(mesh);
}

void PhysicsModule::ReleaseNxConvexMesh(NxConvexMesh& mesh)
{
    if (NxPhysicsSDK* sdk = GetDynamicsSDK())
        sdk->releaseConvexMesh(mesh);
}

void PhysicsModule::CapsuleColliderSetHeight(CapsuleCollider& collider, float height)
{
    collider.SetHeight(height);
}

ScriptingObjectPtr PhysicsModule::ConvertContactToMono(Collision* collision)
{
    // The leading :: picks the free function; without it the name would find this method again and
    // recurse without end.
    return ::ConvertContactToMono(collision);
}

int PhysicsModule::GetColliderMaterialInstanceID(Collider& collider)
{
    return collider.GetMaterial().GetInstanceID();
}

int PhysicsModule::GetColliderSharedMeshInstanceID(MeshCollider& collider)
{
    return collider.GetSharedMesh().GetInstanceID();
}

bool PhysicsModule::CreateNxStreamFromKorvaMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, int transformType, MemoryStream& stream)
{
    // The interface passes the transform type as a plain int, so the value must be one of
    // TransformType's. The :: matters here too: the enum converts back to int, so an unqualified
    // call would choose this very overload.
    return ::CreateNxStreamFromKorvaMesh(mesh, convex, matrix, (TransformType)transformType, stream);
}

void* PhysicsModule::CreateNxMeshFromKorvaMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, int transformType)
{
    return ::CreateNxMeshFromKorvaMesh(mesh, convex, matrix, (TransformType)transformType);
}

// This overload hands the stream back by pointer; DeleteMemoryStream is the service's counterpart
// for such streams.
MemoryStream* PhysicsModule::CreateNxStreamFromKorvaMesh(Mesh& mesh, bool convex)
{
    return ::CreateNxStreamFromKorvaMesh(mesh, convex);
}

void PhysicsModule::DeleteMemoryStream(MemoryStream* stream)
{
    ::DeleteMemoryStream(stream);
}

void PhysicsModule::ReleaseHeightField(NxHeightField& heightField)
{
    if (NxPhysicsSDK* sdk = GetDynamicsSDK())
        sdk->releaseHeightField(heightField);
}

NxHeightField* PhysicsModule::CreateNxHeightField(NxHeightFieldDesc& description)
{
    NxPhysicsSDK* sdk = GetDynamicsSDK();
    return sdk != nullptr ? sdk->createHeightField(description) : nullptr;
}

void PhysicsModule::SetUpSkinnedBuffersOnSkinnedCloth(SkinnedCloth& cloth, void* vertices, void* normals, void* tangents, size_t stride)
{
    cloth.SetUpSkinnedBuffers(vertices, normals, tangents, stride);
}

void PhysicsModule::GetProfilerStats(PhysicsStats& stats)
{
    // Without a manager the caller's structure is overwritten with a default one, so counts from
    // an earlier collection do not linger.
    if (const PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->GetPerformanceStats(stats);
    else
        stats = PhysicsStats();
}
