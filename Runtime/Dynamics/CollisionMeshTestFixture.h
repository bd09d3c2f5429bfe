// Test support for mesh cooking and mesh colliders: the physics fixture with meshes built in the
// test (from positions and submeshes, or the data-folder builder's procedural shapes), the log
// captured, and the physics SDK's count of kit meshes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "External/PhysicsKit/NxPhysicsSDK.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Tools/DataFolderBuilder/ProceduralMeshes.h"

class CollisionMeshFixture : public PhysicsFixture
{
protected:
    struct Submesh
    {
        std::vector<uint16_t> indices;
        GfxPrimitiveType topology = kPrimitiveTriangles;
    };

    Mesh* MakeMesh(const std::vector<Vector3f>& positions, const std::vector<Submesh>& submeshes, const std::vector<Vector2f>& uvs = {})
    {
        Mesh* mesh = Make<Mesh>(kMeshClassID);
        mesh->SetVertices(positions.data(), positions.size());
        if (!uvs.empty())
            mesh->SetUv(0, uvs.data(), uvs.size());
        mesh->SetSubMeshCount((unsigned int)submeshes.size());
        for (size_t s = 0; s < submeshes.size(); ++s)
            mesh->SetIndices(submeshes[s].indices.data(), (unsigned int)submeshes[s].indices.size(), (unsigned int)s, submeshes[s].topology);
        return mesh;
    }

    // One triangle in the z = 0 plane facing -Z, whose texture coordinates are its x and y.
    Mesh* MakeTriangle()
    {
        const std::vector<Vector3f> corners = { Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f) };
        return MakeMesh(corners, { { { 0, 1, 2 } } }, { Vector2f(0.0f, 0.0f), Vector2f(0.0f, 1.0f), Vector2f(1.0f, 0.0f) });
    }

    Mesh* MakeProcedural(ProceduralMeshShape shape, int detail)
    {
        Mesh* mesh = Make<Mesh>(kMeshClassID);
        BuildProceduralMesh(*mesh, shape, detail);
        return mesh;
    }

    static NxU32 TriangleMeshCount() { return GetDynamicsSDK()->getNbTriangleMeshes(); }
    static NxU32 ConvexMeshCount() { return GetDynamicsSDK()->getNbConvexMeshes(); }

    TestLogCapture m_Log;
};
