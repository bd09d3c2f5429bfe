// The process's SDK over the rigid-body library: its parameters, its scenes, and the hooks it
// installs for the whole kit (the allocator under every allocation of the kit and the library,
// the output stream of every report).
#include "External/PhysicsKit/NxPhysicsSDK.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "External/PhysicsKit/BulletBridge.h"
#include "External/PhysicsKit/NxCCDSkeleton.h"
#include "External/PhysicsKit/NxConvexMesh.h"
#include "External/PhysicsKit/NxHeightField.h"
#include "External/PhysicsKit/NxLibraryMemory.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/NxTriangleMesh.h"
#include "External/PhysicsKit/NxClothMesh.h"
#include "External/PhysicsKit/NxUserAllocator.h"
#include "External/PhysicsKit/NxUserOutputStream.h"

namespace
{
// Holds one process-wide SDK object along with the allocator and output stream that kit
// allocations and reports go through. The first create call sets those two hooks before it builds
// the SDK, later calls only add a reference, and the last release deletes the SDK before it clears
// them. The SDK owns its scenes, skeletons and meshes through plain pointer arrays, and its
// destructor takes the scenes down first. Shared meshes leave by two paths: at once if nothing
// holds them when they are released, or later through the destroy methods when the last holder
// lets go.
NxPhysicsSDK* gSDK = nullptr;
NxUserAllocator* gAllocator = nullptr;
NxUserOutputStream* gOutputStream = nullptr;

// Without an allocator the kit takes 16-byte aligned memory from the C library.
const size_t kKitAlignment = 16;

// Zeroes the whole table first because the parameter numbers are sparse: slots such as 9 to 72
// have no name, yet getParameter can read them.
void SetDefaultParameters(float* parameters)
{
    for (int i = 0; i < NX_PARAMS_NUM_VALUES; ++i)
        parameters[i] = 0.0f;
    parameters[NX_PENALTY_FORCE] = 0.6f;
    parameters[NX_SKIN_WIDTH] = 0.025f;
    // Sleep speeds are stored squared. NxScene::simulate takes the root, so this slot gives back
    // 0.15 and the next one 0.14.
    parameters[NX_DEFAULT_SLEEP_LIN_VEL_SQUARED] = 0.15f * 0.15f;
    parameters[NX_DEFAULT_SLEEP_ANG_VEL_SQUARED] = 0.14f * 0.14f;
    // NxScene::simulate negates this, so -2 becomes a restitution threshold of 2; a positive value
    // would be clamped to 0 there.
    parameters[NX_BOUNCE_THRESHOLD] = -2.0f;
    parameters[NX_DYN_FRICT_SCALING] = 1.0f;
    parameters[NX_STA_FRICT_SCALING] = 1.0f;
    parameters[NX_MAX_ANGULAR_VELOCITY] = 7.0f;
    parameters[NX_CONTINUOUS_CD] = 0.0f;
    parameters[NX_CCD_EPSILON] = 0.01f;
    parameters[NX_IMPROVED_SPRING_SOLVER] = 1.0f;
}

// Takes the mesh off its list without deleting it. False means it was not listed, and the destroy
// methods then delete nothing.
template<class Mesh>
bool Forget(NxKitArray<Mesh*>& meshes, Mesh& mesh)
{
    typename NxKitArray<Mesh*>::iterator found = std::find(meshes.begin(), meshes.end(), &mesh);
    if (found == meshes.end())
        return false;
    meshes.erase(found);
    return true;
}

// Released meshes still held by shapes stay listed until their last shape goes.
template<class Mesh>
void Release(NxKitArray<Mesh*>& meshes, Mesh& mesh, const char* operation)
{
    if (std::find(meshes.begin(), meshes.end(), &mesh) == meshes.end())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "%s: the mesh is not one of this SDK's", operation);
        return;
    }
    // True means nothing holds the mesh, so it goes now. Otherwise it stays listed, and the
    // matching destroy method removes it later.
    if (mesh.requestRelease())
    {
        Forget(meshes, mesh);
        NxKitDelete(&mesh);
    }
}
}

void* NxKitAllocate(size_t size)
{
    if (gAllocator != nullptr)
        return gAllocator->malloc(size);
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 20 becomes 35 and, with the low four bits cleared, 32.
    return std::aligned_alloc(kKitAlignment, (size + kKitAlignment - 1) & ~(kKitAlignment - 1));
}

// The hook set at the time of the call decides who frees the block, not the one that allocated it.
// The allocator must therefore not change while any kit block is alive.
void NxKitFree(void* memory)
{
    if (memory == nullptr)
        return;
    if (gAllocator != nullptr)
        gAllocator->free(memory);
    else
        std::free(memory);
}

void NxKitReport(NxErrorCode code, const char* file, int line, const char* format, ...)
{
    char message[1024];
    va_list arguments;
    va_start(arguments, format);
    // Longer messages are cut to 1023 characters and a terminator, so reporting needs no
    // allocation.
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    if (gOutputStream != nullptr)
        gOutputStream->reportError(code, message, file, line);
    else
        std::fprintf(stderr, "%s(%d): physics kit error %d: %s\n", file, line, (int)code, message);
}

// Starts at one reference, which belongs to the create call that makes the object.
NxPhysicsSDK::NxPhysicsSDK()
    : m_References(1)
{
    SetDefaultParameters(m_Parameters);
}

NxPhysicsSDK::~NxPhysicsSDK()
{
    // Scenes must go while the mesh lists are still intact: a scene's destructor releases its
    // cloths, which can call destroyClothMesh on this object. releaseScene takes the entry off the
    // list, which is what ends the loop.
    while (!m_Scenes.empty())
        releaseScene(*m_Scenes.back());
    for (NxCCDSkeleton* skeleton : m_Skeletons)
        NxKitDelete(skeleton);
    m_Skeletons.clear();
    // The scenes' shapes are gone: every mesh goes, released or not.
    for (NxTriangleMesh* mesh : m_TriangleMeshes)
        NxKitDelete(mesh);
    m_TriangleMeshes.clear();
    for (NxHeightField* field : m_HeightFields)
        NxKitDelete(field);
    m_HeightFields.clear();
    for (NxConvexMesh* mesh : m_ConvexMeshes)
        NxKitDelete(mesh);
    m_ConvexMeshes.clear();
    for (NxClothMesh* mesh : m_ClothMeshes)
        NxKitDelete(mesh);
    m_ClothMeshes.clear();
}

NxClothMesh* NxPhysicsSDK::createClothMesh(const NxStream& stream)
{
    NxClothMesh* mesh = NxClothMesh::createFromStream(stream);
    if (mesh != nullptr)
        m_ClothMeshes.push_back(mesh);
    return mesh;
}

void NxPhysicsSDK::releaseClothMesh(NxClothMesh& mesh)
{
    Release(m_ClothMeshes, mesh, "releaseClothMesh");
}

// NxScene::releaseCloth calls this after deleting a cloth whose mesh reports that its last
// reference is gone.
void NxPhysicsSDK::destroyClothMesh(NxClothMesh& mesh)
{
    if (Forget(m_ClothMeshes, mesh))
        NxKitDelete(&mesh);
}

NxTriangleMesh* NxPhysicsSDK::createTriangleMesh(const NxStream& stream)
{
    NxTriangleMesh* mesh = NxTriangleMesh::createFromStream(*this, stream);
    if (mesh != nullptr)
        m_TriangleMeshes.push_back(mesh);
    return mesh;
}

void NxPhysicsSDK::releaseTriangleMesh(NxTriangleMesh& mesh)
{
    Release(m_TriangleMeshes, mesh, "releaseTriangleMesh");
}

void NxPhysicsSDK::destroyTriangleMesh(NxTriangleMesh& mesh)
{
    if (Forget(m_TriangleMeshes, mesh))
        NxKitDelete(&mesh);
}

NxHeightField* NxPhysicsSDK::createHeightField(const NxHeightFieldDesc& desc)
{
    NxHeightField* field = NxHeightField::create(*this, desc);
    if (field != nullptr)
        m_HeightFields.push_back(field);
    return field;
}

void NxPhysicsSDK::releaseHeightField(NxHeightField& field)
{
    Release(m_HeightFields, field, "releaseHeightField");
}

void NxPhysicsSDK::destroyHeightField(NxHeightField& field)
{
    if (Forget(m_HeightFields, field))
        NxKitDelete(&field);
}

NxConvexMesh* NxPhysicsSDK::createConvexMesh(const NxStream& stream)
{
    NxConvexMesh* mesh = NxConvexMesh::createFromStream(*this, stream);
    if (mesh != nullptr)
        m_ConvexMeshes.push_back(mesh);
    return mesh;
}

void NxPhysicsSDK::releaseConvexMesh(NxConvexMesh& mesh)
{
    Release(m_ConvexMeshes, mesh, "releaseConvexMesh");
}

void NxPhysicsSDK::destroyConvexMesh(NxConvexMesh& mesh)
{
    if (Forget(m_ConvexMeshes, mesh))
        NxKitDelete(&mesh);
}

NxCCDSkeleton* NxPhysicsSDK::createCCDSkeleton(const NxSimpleTriangleMesh& mesh)
{
    if (!mesh.isValid())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "createCCDSkeleton: the triangle mesh is not valid");
        return nullptr;
    }
    NxCCDSkeleton* skeleton = NxKitNew<NxCCDSkeleton>(mesh);
    m_Skeletons.push_back(skeleton);
    return skeleton;
}

// Unlike meshes, a skeleton is deleted at once, with no check for remaining holders.
void NxPhysicsSDK::releaseCCDSkeleton(NxCCDSkeleton& skeleton)
{
    for (size_t i = 0; i < m_Skeletons.size(); ++i)
    {
        if (m_Skeletons[i] == &skeleton)
        {
            m_Skeletons.erase(m_Skeletons.begin() + (long)i);
            NxKitDelete(&skeleton);
            return;
        }
    }
    NX_KIT_REPORT(NXE_INVALID_PARAMETER, "releaseCCDSkeleton: the skeleton is not one of this SDK's");
}

bool NxPhysicsSDK::setParameter(NxParameter parameter, float value)
{
    // Only the range is checked: 98 passes, 99 and -1 do not, and an unnamed number such as 50 is
    // stored like any other.
    if ((int)parameter < 0 || (int)parameter >= NX_PARAMS_NUM_VALUES)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "setParameter: unknown parameter %d", (int)parameter);
        return false;
    }
    if (!IsFiniteValue(value))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "setParameter: parameter %d must be finite", (int)parameter);
        return false;
    }
    m_Parameters[parameter] = value;
    return true;
}

// An unknown parameter gives 0 without a report, which a caller cannot tell from a stored 0.
float NxPhysicsSDK::getParameter(NxParameter parameter) const
{
    if ((int)parameter < 0 || (int)parameter >= NX_PARAMS_NUM_VALUES)
        return 0.0f;
    return m_Parameters[parameter];
}

NxScene* NxPhysicsSDK::createScene(const NxSceneDesc& desc)
{
    // Written as a negated comparison so that a NaN timestep fails too; infinity passes it and is
    // caught by the last test.
    if (!IsFiniteValue(desc.gravity) || !(desc.maxTimestep > 0.0f) || !IsFiniteValue(desc.maxTimestep))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "createScene: the scene descriptor is not valid");
        return nullptr;
    }
    NxScene* scene = NxKitNew<NxScene>(*this, desc);
    m_Scenes.push_back(scene);
    return scene;
}

void NxPhysicsSDK::releaseScene(NxScene& scene)
{
    for (size_t i = 0; i < m_Scenes.size(); ++i)
    {
        if (m_Scenes[i] == &scene)
        {
            // The entry goes before the scene does, so getScene and getNbScenes no longer show the
            // scene while its destructor runs.
            m_Scenes.erase(m_Scenes.begin() + (long)i);
            NxKitDelete(&scene);
            return;
        }
    }
    NX_KIT_REPORT(NXE_INVALID_PARAMETER, "releaseScene: the scene is not one of this SDK's");
}

void NxPhysicsSDK::release()
{
    // Each successful create needs its own release: after two creates the first release takes the
    // count from 2 to 1 and stops here.
    if (--m_References > 0)
        return;
    // Cleared before the deletion, so NxGetPhysicsSDK answers null while the scenes and meshes are
    // torn down.
    if (gSDK == this)
        gSDK = nullptr;
    // The object is gone after this line; what follows may touch only globals.
    NxKitDelete(this);
    // The library's memory was all given back with the scenes.
    NxRemoveLibraryMemory();
    // The hooks are cleared last because the deletion above still frees memory through the
    // allocator and may report through the stream.
    gAllocator = nullptr;
    gOutputStream = nullptr;
}

NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator* allocator, NxUserOutputStream* outputStream, const NxPhysicsSDKDesc&, NxSDKCreateError* errorCode)
{
    // Tested before anything is counted or installed, so a refused call leaves no reference to
    // release.
    if (sdkVersion != NX_PHYSICS_SDK_VERSION)
    {
        if (errorCode != nullptr)
            *errorCode = NXCE_WRONG_VERSION;
        return nullptr;
    }
    if (errorCode != nullptr)
        *errorCode = NXCE_NO_ERROR;
    if (gSDK != nullptr)
    {
        ++gSDK->m_References;
        return gSDK;
    }
    // Both hooks must be in place before the SDK is made, so that its memory comes from the same
    // allocator that later frees it.
    gAllocator = allocator;
    gOutputStream = outputStream;
    NxInstallLibraryMemory();
    // A body that stays below its sleep velocities this long falls asleep, as a woken body's
    // wake counter says.
    gDeactivationTime = NX_DEFAULT_WAKE_UP_COUNTER;
    gSDK = NxKitNew<NxPhysicsSDK>();
    return gSDK;
}

// Adds no reference, so the pointer is good only until the last creator releases the SDK.
NxPhysicsSDK* NxGetPhysicsSDK()
{
    return gSDK;
}
