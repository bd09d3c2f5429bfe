// Cooking a grid of 100,352 triangles (224 cells a side) into a kit triangle mesh: extraction,
// welding, cooking into a stream and the kit mesh made from it, against building Bullet's
// btBvhTriangleMeshShape directly over the arrays that extraction gives.
#include "Runtime/Dynamics/NxMeshCreation.h"

#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>

#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "External/PhysicsKit/NxTriangleMesh.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/Dynamics/ExtractDataFromMesh.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Tools/DataFolderBuilder/ProceduralMeshes.h"

namespace
{
// Times two ways of turning the same grid into a collision shape. The kit's side repeats the whole
// path from engine mesh to kit mesh, while Bullet's side extracts the arrays once and times the
// shape built over them. The grid has 224 * 224 * 2 = 100,352 triangles, and its 225 * 225 =
// 50,625 shared corners stay within reach of 16-bit indices; 256 cells a side would give 66,049
// and pass it.
const int kGridCells = 224;

class GridMesh
{
public:
    GridMesh()
    {
        // Has to run before the mesh is produced, since the mesh is an object of an engine class.
        StartEngineClassesOnce();
        m_Mesh = static_cast<Mesh*>(Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        BuildProceduralMesh(*m_Mesh, kProceduralGrid, kGridCells);
    }
    ~GridMesh() { DestroySingleObject(m_Mesh); }

    Mesh& Get() { return *m_Mesh; }

private:
    Mesh* m_Mesh;
};

void MeshCooking100kTriangles_Ours(benchmark::State& state)
{
    GridMesh grid;
    // Not checked here: without an SDK the cooking gives null, and the loop ends before this
    // pointer is used.
    NxPhysicsSDK* sdk = GetDynamicsSDK();
    for (auto _ : state)
    {
        NxTriangleMesh* kitMesh = static_cast<NxTriangleMesh*>(CreateNxMeshFromKorvaMesh(&grid.Get(), false, Matrix4x4f::identity, kScaleIdentity));
        if (kitMesh == nullptr)
        {
            state.SkipWithError("the grid did not cook");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        state.counters["triangles"] = kitMesh->getNbTriangles();
        // Part of the timed loop, so the figure includes the release; it also keeps meshes from
        // piling up over the iterations.
        sdk->releaseTriangleMesh(*kitMesh);
    }
}
BENCHMARK(MeshCooking100kTriangles_Ours)->Unit(benchmark::kMillisecond);

void MeshCooking100kTriangles_BulletBvh(benchmark::State& state)
{
    GridMesh grid;
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    // Done outside the timed loop, so Bullet's figure leaves out extraction and welding.
    if (!ExtractDataFromMesh(grid.Get(), positions, indices, remap))
    {
        state.SkipWithError("the grid has no triangles");
        return;
    }
    for (auto _ : state)
    {
        // Bullet keeps the pointers and does not copy the arrays, so positions and indices must
        // outlive the shape.
        btIndexedMesh part;
        part.m_numTriangles = (int)(indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
        part.m_triangleIndexStride = 3 * (int)sizeof(uint16_t);
        part.m_numVertices = (int)positions.size();
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(positions.data());
        part.m_vertexStride = (int)sizeof(Vector3f);
        part.m_indexType = PHY_SHORT;
        part.m_vertexType = PHY_FLOAT;
        btTriangleIndexVertexArray arrays;
        arrays.addIndexedMesh(part, PHY_SHORT);
        // The flags ask for quantized bounds and for the tree to be built in the constructor,
        // which is the work being timed.
        btBvhTriangleMeshShape shape(&arrays, true, true);
        benchmark::DoNotOptimize(shape.getOptimizedBvh());
        state.counters["triangles"] = part.m_numTriangles;
    }
}
BENCHMARK(MeshCooking100kTriangles_BulletBvh)->Unit(benchmark::kMillisecond);
}
