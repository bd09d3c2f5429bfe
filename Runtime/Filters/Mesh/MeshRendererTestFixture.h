// Test support for mesh renderers: a fixture that builds quad meshes and game objects that draw
// them through a mesh filter and a mesh renderer, with files for stored forms.
#pragma once

#include <vector>

#include "Runtime/Camera/LightingTestFiles.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/RendererTestFixture.h"

class MeshRendererFixture : public RendererFixture
{
protected:
    void TearDown() override
    {
        m_Files.Clear();
        RendererFixture::TearDown();
    }

    // Two triangles: vertices (0,0,0) (1,0,0) (0,1,0) (1,1,0) moved by the offset, on submesh 0;
    // the second triangle alone on submesh 1 when asked.
    Mesh* MakeQuadMesh(bool twoSubmeshes = false, const Vector3f& offset = Vector3f::zero)
    {
        Mesh* mesh = Make<Mesh>(kMeshClassID);
        const Vector3f positions[] = { offset, offset + Vector3f(1, 0, 0), offset + Vector3f(0, 1, 0), offset + Vector3f(1, 1, 0) };
        mesh->SetVertices(positions, 4);
        const uint32_t first[] = { 0, 1, 2 };
        const uint32_t second[] = { 1, 3, 2 };
        if (twoSubmeshes)
        {
            mesh->SetSubMeshCount(2);
            EXPECT_TRUE(mesh->SetIndices(first, 3, 0, kPrimitiveTriangles));
            EXPECT_TRUE(mesh->SetIndices(second, 3, 1, kPrimitiveTriangles));
        }
        else
        {
            const uint32_t both[] = { 0, 1, 2, 1, 3, 2 };
            EXPECT_TRUE(mesh->SetIndices(both, 6, 0, kPrimitiveTriangles));
        }
        return mesh;
    }

    // An active game object with a transform at that scale, a mesh filter with the mesh and a
    // mesh renderer, added in that order.
    MeshRenderer* MakeMeshObject(Mesh* mesh, const Vector3f& scale = Vector3f::one)
    {
        Korva::GameObject* gameObject = MakeGameObject("Drawn");
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        transform->SetLocalScale(scale);
        gameObject->AddComponentInternal(transform);
        MeshFilter* filter = static_cast<MeshFilter*>(AddNew(*gameObject, kMeshFilterClassID));
        filter->SetSharedMesh(mesh);
        MeshRenderer* renderer = static_cast<MeshRenderer*>(AddNew(*gameObject, kMeshRendererClassID));
        gameObject->Activate();
        return renderer;
    }

    static std::vector<Vector3f> Positions(const Mesh& mesh)
    {
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.ExtractVertexArray(positions.data());
        return positions;
    }

    LightingTestFiles m_Files { "MeshRenderer" };
};
