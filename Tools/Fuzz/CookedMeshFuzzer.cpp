// libFuzzer target of the physics kit's cooked meshes, which data files carry: every input is
// read as the cooked bytes of a triangle mesh and of a convex mesh, and its floats are cooked as
// the points of a hull. Whatever the kit makes is cast rays at and released; a hit outside the
// mesh, a distance that is not finite or a cooked hull the kit then refuses stops the run.
#include <cmath>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "External/PhysicsKit/NxConvexMesh.h"
#include "External/PhysicsKit/NxCooking.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxTriangleMesh.h"
#include "External/PhysicsKit/NxUserOutputStream.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Dynamics/MemoryStream.h"

namespace
{
// The kit's reports of refused bytes are expected by the thousand.
class QuietStream : public NxUserOutputStream
{
public:
    void reportError(NxErrorCode, const char*, const char*, int) override {}
    NxAssertResponse reportAssertViolation(const char*, const char*, int) override { return NX_AR_CONTINUE; }
    void print(const char*) override {}
};

QuietStream gQuiet;
NxPhysicsSDK* gSDK = nullptr;

// Rays from the six sides of a box around the origin towards points inside it.
template<class KitMesh>
void CastRays(const KitMesh& mesh, NxU32 triangleCount)
{
    const NxVec3 directions[6] = { NxVec3(1, 0, 0), NxVec3(-1, 0, 0), NxVec3(0, 1, 0), NxVec3(0, -1, 0), NxVec3(0, 0, 1), NxVec3(0, 0, -1) };
    for (const NxVec3& direction : directions)
    {
        for (float offset : { 0.0f, 0.37f, -0.61f })
        {
            const NxVec3 origin = direction * -100.0f + NxVec3(offset, -offset, offset * 0.5f);
            NxMeshRaycastHit hit;
            if (!mesh.raycast(origin, direction, 1000.0f, hit))
                continue;
            if (!std::isfinite(hit.distance) || hit.distance < 0.0f || hit.distance > 1000.0f || (triangleCount != 0 && hit.faceID >= triangleCount))
                abort();
        }
    }
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    gSDK = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &gQuiet, NxPhysicsSDKDesc());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (gSDK == nullptr || size > 0xFFFFFFFFu)
        return 0;
    // Streams over bytes handed in only read them.
    uint8_t* bytes = const_cast<uint8_t*>(data);

    MemoryStream triangles(size != 0 ? bytes : nullptr, (NxU32)size);
    if (NxTriangleMesh* mesh = gSDK->createTriangleMesh(triangles))
    {
        CastRays(*mesh, mesh->getNbTriangles());
        gSDK->releaseTriangleMesh(*mesh);
    }
    MemoryStream hull(size != 0 ? bytes : nullptr, (NxU32)size);
    if (NxConvexMesh* mesh = gSDK->createConvexMesh(hull))
    {
        if (!std::isfinite(mesh->getVolume()))
            abort();
        CastRays(*mesh, 0);
        gSDK->releaseConvexMesh(*mesh);
    }

    // The bytes as points: what cooking accepts, the kit must make a mesh of.
    std::vector<float> points(size / sizeof(float));
    for (size_t i = 0; i < points.size(); ++i)
        std::memcpy(&points[i], data + i * sizeof(float), sizeof(float));
    NxConvexMeshDesc desc;
    desc.numVertices = (NxU32)(points.size() / 3);
    desc.pointStrideBytes = 3 * sizeof(float);
    desc.points = points.data();
    desc.flags = NX_CF_COMPUTE_CONVEX;
    MemoryStream cooked;
    if (desc.numVertices != 0 && NxCookConvexMesh(desc, cooked))
    {
        NxConvexMesh* mesh = gSDK->createConvexMesh(cooked);
        if (mesh == nullptr)
            abort();
        gSDK->releaseConvexMesh(*mesh);
    }
    return 0;
}
