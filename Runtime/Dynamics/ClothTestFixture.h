// Test support for cloth: the collision-mesh fixture with square grid meshes in the y = 0 plane
// (normals up, texture coordinates from the grid), interactive cloths made from them at a
// position, and the frame of a cloth's fixed step followed by the physics step.
#pragma once

#include <vector>

#include "External/PhysicsKit/NxCloth.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CollisionMeshTestFixture.h"
#include "Runtime/Dynamics/InteractiveCloth.h"

class ClothFixture : public CollisionMeshFixture
{
protected:
    // n × n vertices over a square of the side given, centred on the origin.
    Mesh* MakeGrid(int n, float side, bool normals = true)
    {
        std::vector<Vector3f> positions;
        std::vector<Vector3f> ups;
        std::vector<Vector2f> uvs;
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
            {
                positions.push_back(Vector3f(side * ((float)x / (n - 1) - 0.5f), 0.0f, side * ((float)z / (n - 1) - 0.5f)));
                ups.push_back(Vector3f(0.0f, 1.0f, 0.0f));
                uvs.push_back(Vector2f((float)x / (n - 1), (float)z / (n - 1)));
            }
        Submesh triangles;
        for (int z = 0; z + 1 < n; ++z)
            for (int x = 0; x + 1 < n; ++x)
            {
                const uint16_t a = (uint16_t)(z * n + x), b = (uint16_t)(a + 1), c = (uint16_t)(a + n), d = (uint16_t)(c + 1);
                triangles.indices.insert(triangles.indices.end(), { a, c, b, b, c, d });
            }
        Mesh* mesh = MakeMesh(positions, { triangles }, uvs);
        if (normals)
            mesh->SetNormals(ups.data(), ups.size());
        return mesh;
    }

    InteractiveCloth* MakeCloth(Mesh* mesh, const Vector3f& position, float tearFactor = 0.0f)
    {
        InteractiveCloth* cloth = AddReset<InteractiveCloth>(*MakeTransform("cloth", position), kInteractiveClothClassID);
        cloth->SetTearFactor(tearFactor);
        cloth->SetMesh(PPtr<Mesh>(mesh));
        return cloth;
    }

    // A tearable cloth at y = 2 whose edge at z = -0.5 hangs from a static bar, the mesh a side of 1.
    InteractiveCloth* MakeClothOnABar(Mesh* mesh, float tearFactor)
    {
        BoxCollider* bar = MakeCollider<BoxCollider>("bar", kBoxColliderClassID, Vector3f(0, 2.0f, -0.5f));
        bar->SetSize(Vector3f(1.2f, 0.05f, 0.05f));
        InteractiveCloth* cloth = AddReset<InteractiveCloth>(*MakeTransform("cloth", Vector3f(0, 2.0f, 0)), kInteractiveClothClassID);
        ClothAttachment attachment;
        attachment.m_Collider = bar;
        cloth->GetAttachedColliders().push_back(attachment);
        cloth->SetTearFactor(tearFactor);
        cloth->SetMesh(PPtr<Mesh>(mesh));
        return cloth;
    }

    // The cloth's fixed step and then the physics step, as a frame runs them.
    void StepCloth(Cloth& cloth, int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            cloth.FixedUpdate();
            m_Physics->FixedUpdate();
        }
    }

    static NxClothMesh* KitMesh(const Cloth& cloth) { return cloth.GetKitCloth()->getClothMesh(); }
};
