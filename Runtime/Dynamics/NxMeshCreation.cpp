// Mesh cooking for mesh colliders, the collision data every mesh shares and cloth: extraction,
// the scale matrix, the kit's cooking descriptions and the kit meshes made from the stream.
#include "Runtime/Dynamics/NxMeshCreation.h"

#include "External/PhysicsKit/NxCooking.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Dynamics/ExtractDataFromMesh.h"
#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Profiler/Profiler.h"

// Turns an engine mesh into collision data in two stages: its welded arrays are cooked into a byte
// stream, and the kit builds its mesh from that stream. One function runs both stages at once,
// while another stops after the first and hands out the stream, so that the kit mesh can be made
// later. Both go through the same cooking function, which reports failure by its result and leaves
// the stream to its caller.
PROFILER_INFORMATION(gBakeCollisionData, "Mesh.Bake PhysX CollisionData", kProfilerPhysics);
PROFILER_INFORMATION(gBakeScaledCollisionData, "Mesh.Bake Scaled Mesh PhysX CollisionData", kProfilerPhysics);

bool CreateNxStreamFromKorvaMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, TransformType transformType, MemoryStream& stream)
{
    if (mesh == nullptr)
        return false;
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    if (!ExtractDataFromMesh(*mesh, positions, indices, remap))
        return false;
    // The type decides, not the matrix: with kScaleIdentity the matrix is ignored, whatever it
    // holds.
    if (transformType != kScaleIdentity)
    {
        for (Vector3f& position : positions)
            position = matrix.MultiplyVector3(position);
    }
    if (indices.size() == 3)
    {
        // Copied out first, because push_back can move the storage that a loop over indices itself
        // would be reading. Indices 0, 1, 2 become 0, 1, 2, 0, 1, 2, which makes two triangles
        // below.
        const uint16_t triangle[3] = { indices[0], indices[1], indices[2] };
        for (uint16_t index : triangle)
            indices.push_back(index);
    }

    if (convex)
    {
        // The hull is computed from the points alone, so neither the doubled triangle nor the
        // winding matters on this path.
        NxConvexMeshDesc desc;
        desc.numVertices = (NxU32)positions.size();
        desc.numTriangles = 0;
        desc.pointStrideBytes = (NxU32)sizeof(Vector3f);
        desc.triangleStrideBytes = 0;
        desc.points = positions.data();
        desc.triangles = nullptr;
        desc.flags = NX_CF_COMPUTE_CONVEX;
        return NxCookConvexMesh(desc, stream);
    }
    NxTriangleMeshDesc desc;
    desc.numVertices = (NxU32)positions.size();
    desc.numTriangles = (NxU32)(indices.size() / 3);
    desc.pointStrideBytes = (NxU32)sizeof(Vector3f);
    desc.triangleStrideBytes = 3 * (NxU32)sizeof(uint16_t);
    desc.points = positions.data();
    desc.triangles = indices.data();
    desc.flags = NX_MF_16_BIT_INDICES;
    // Mirroring the points turns each triangle's front to the back, and the flip turns it round
    // again. The type combines several bits, so this one is tested by mask.
    if ((transformType & kScaleOddNegative) != 0)
        desc.flags |= NX_MF_FLIPNORMALS;
    desc.materialIndexStride = 0;
    desc.materialIndices = nullptr;
    desc.heightFieldVerticalAxis = NX_NOT_HEIGHTFIELD;
    desc.heightFieldVerticalExtent = 0.0f;
    desc.pmap = nullptr;
    desc.convexEdgeThreshold = 0.001f;
    return NxCookTriangleMesh(desc, stream);
}

void* CreateNxMeshFromKorvaMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, TransformType transformType)
{
    ProfilerInformation& sample = transformType != kScaleIdentity ? gBakeScaledCollisionData : gBakeCollisionData;
    PROFILER_AUTO(sample, mesh);
    NxPhysicsSDK* sdk = GetDynamicsSDK();
    // Checked before cooking, which would be wasted work without an SDK.
    if (sdk == nullptr)
        return nullptr;
    MemoryStream stream;
    if (!CreateNxStreamFromKorvaMesh(mesh, convex, matrix, transformType, stream))
        return nullptr;
    // The pointer comes back untyped, so the caller has to cast it according to the same convex
    // flag.
    if (convex)
        return sdk->createConvexMesh(stream);
    return sdk->createTriangleMesh(stream);
}

MemoryStream* CreateNxStreamFromKorvaMesh(Mesh& mesh, bool convex)
{
    // Begin and end are paired by hand here; a return added between them would leave the sample
    // open.
    profiler_begin_thread_safe(&gBakeCollisionData, &mesh);
    MemoryStream* stream = KORVA_NEW(MemoryStream, kMemPhysics)();
    // The result is dropped on purpose. When extraction fails nothing has been written, and the
    // caller gets an empty stream.
    CreateNxStreamFromKorvaMesh(&mesh, convex, Matrix4x4f::identity, kScaleIdentity, *stream);
    profiler_end_thread_safe();
    return stream;
}

void DeleteMemoryStream(MemoryStream* stream)
{
    // The label must match the one the stream was allocated with above.
    if (stream != nullptr)
        KORVA_DELETE(stream, kMemPhysics);
}
