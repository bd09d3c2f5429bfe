// A red cloth hanging from a bar, torn by its own weight, drawn by its renderer on the OpenGL
// device and read back: the triangles that use the torn vertices are drawn where the simulation
// put them, inside the renderer's bounds, and nothing is drawn outside them.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/ClothRenderer.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/RendererGLTestFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/TimeManager.h"
#include "Tests/Framework/TestGameManagers.h"

namespace
{
// 36 vertices and 50 triangles, 0.32 apart, few enough for a single triangle to cover many pixels.
const int kSide = 6;
const float kWidth = 1.6f;
const float kTop = 0.8f;

class ClothRendererGL : public RendererGLTest
{
protected:
    // The base class may decline to start the engine's classes. The managers are then not made
    // either, and TearDown has nothing to take down.
    void SetUp() override
    {
        RendererGLTest::SetUp();
        if (!ClassesStarted())
            return;
        m_Time = InstallTimeManagerForTest(0.02f);
        m_Physics = InstallPhysicsManagerForTest();
    }
    // Undoes SetUp in reverse. The cloth and the bar go before the meshes and the managers they
    // use, and the managers go before the classes are stopped. Since the classes are stopped here
    // explicitly, it goes on to MeshGLTest's TearDown and not to the direct base's.
    void TearDown() override
    {
        if (m_Skipped)
            return;
        for (Korva::GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
        m_Objects.clear();
        m_Made.DestroySceneObjects();
        RemoveGameManagerForTest(ManagerContext::kPhysicsManager, m_Physics);
        RemoveGameManagerForTest(ManagerContext::kTimeManager, m_Time);
        StopRendererClassesForTest();
        MeshGLTest::TearDown();
    }

    // Remembers the object so that TearDown destroys it, even when an assertion ends the test
    // early.
    Korva::GameObject* MakeObject(const Vector3f& position)
    {
        Korva::GameObject* gameObject = MakeActiveGameObjectForTest(position);
        m_Objects.push_back(gameObject);
        return gameObject;
    }

    // A red square in the xy plane from (-0.8, kTop - 1.6) to (0.8, kTop), its triangles facing
    // the viewer.
    Mesh* MakeRedSquare()
    {
        std::vector<Vector3f> positions, normals;
        std::vector<ColorRGBA32> colors;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                positions.push_back(Vector3f(kWidth * ((float)x / (kSide - 1) - 0.5f), kTop - kWidth + kWidth * (float)y / (kSide - 1), 0.0f));
                normals.push_back(Vector3f(0, 0, -1));
                colors.push_back(ColorRGBA32(255, 0, 0, 255));
            }
        std::vector<uint16_t> indices;
        for (int y = 0; y + 1 < kSide; ++y)
            for (int x = 0; x + 1 < kSide; ++x)
            {
                // The first cell gives (0, 6, 1) and (1, 6, 7). Going up and then right turns the
                // faces towards -z, the same way as the normals.
                const uint16_t a = (uint16_t)(y * kSide + x), b = (uint16_t)(a + 1), c = (uint16_t)(a + kSide), d = (uint16_t)(c + 1);
                indices.insert(indices.end(), { a, c, b, b, c, d });
            }
        Mesh* mesh = Make<Mesh>(kMeshClassID);
        mesh->SetVertices(positions.data(), positions.size());
        mesh->SetNormals(normals.data(), normals.size());
        mesh->SetColors(colors.data(), colors.size());
        mesh->SetIndices(indices.data(), (unsigned)indices.size(), 0, kPrimitiveTriangles);
        return mesh;
    }

    // Maps -1 to 1 onto the width and height of the target, so the origin falls on pixel kSize /
    // 2. This holds because the test draws with an identity matrix; depth plays no part.
    std::array<int, 2> PixelOf(const Vector3f& p) const
    {
        return { (int)((p.x + 1.0f) * 0.5f * kSize), (int)((p.y + 1.0f) * 0.5f * kSize) };
    }

    TimeManager* m_Time = nullptr;
    PhysicsManager* m_Physics = nullptr;
    std::vector<Korva::GameObject*> m_Objects;
};
}

TEST_F(ClothRendererGL, ATornClothDrawsItsNewVerticesInsideItsBounds)
{
    Korva::GameObject* bar = MakeObject(Vector3f(0.0f, kTop, 0.0f));
    // The bar spans x from -0.9 to 0.9 and y from 0.78 to 0.82. It therefore encloses the cloth's
    // whole top row at y = 0.8, while the next row, at 0.48, hangs free.
    AddResetComponentForTest<BoxCollider>(*bar, kBoxColliderClassID)->SetSize(Vector3f(1.8f, 0.04f, 0.1f));
    Korva::GameObject* clothObject = MakeObject(Vector3f::zero);
    InteractiveCloth* cloth = AddResetComponentForTest<InteractiveCloth>(*clothObject, kInteractiveClothClassID);
    ClothAttachment attachment;
    attachment.m_Collider = bar->GetComponentT<BoxCollider>();
    cloth->GetAttachedColliders().push_back(attachment);
    cloth->SetTearFactor(0.02f);
    cloth->SetMesh(PPtr<Mesh>(MakeRedSquare()));
    ClothRenderer* renderer = AddResetComponentForTest<ClothRenderer>(*clothObject, kClothRendererClassID);
    ASSERT_NE(nullptr, cloth->GetKitCloth());
    ASSERT_NE(nullptr, renderer->GetVBO());
    cloth->SetExternalAcceleration(Vector3f(0.0f, -20.0f, 0.0f));
    // The number of vertices before any tear. Tearing appends vertices, so an index of 36 or more
    // belongs to a torn one.
    const uint32_t welded = kSide * kSide;
    // Stops at the first step that adds a vertex, while the cloth is still largely in view, and
    // gives up after 50 steps, one simulated second.
    for (int i = 0; i < 50 && cloth->GetNumVerticesFromPhysics() <= welded; ++i)
    {
        cloth->FixedUpdate();
        m_Physics->FixedUpdate();
    }
    // Without a tear the checks below would have no triangles to look at.
    ASSERT_GT(cloth->GetNumVerticesFromPhysics(), welded);

    ClearTo(0, 0, 0, 1);
    // Comes before the draw, as it supplies the matrix. While the bounds are dirty it also takes
    // the output of the last step, which sets the count from physics to zero. Render still fills
    // the buffer, because it holds no channels yet.
    renderer->UpdateTransformInfo();
    const TransformInfo& info = renderer->GetTransformInfo();
    device->SetWorldMatrixAndType(info.worldMatrix.GetPtr(), info.transformType);
    renderer->Render(0, FixedFunctionChannels());

    // The middle of every sizeable triangle that uses a torn vertex is red.
    const dynamic_array<Vector3f>& vertices = cloth->GetSimulationVertices();
    const dynamic_array<uint16_t>& indices = cloth->GetDrawnIndices();
    const AABB& bounds = renderer->GetBounds();
    int checked = 0;
    int red = 0;
    for (uint32_t t = 0; t + 2 < cloth->GetNumRenderIndices(); t += 3)
    {
        const Vector3f a = vertices[indices[t]], b = vertices[indices[t + 1]], c = vertices[indices[t + 2]];
        // Triangles made only of original vertices are passed over; one torn corner is enough to
        // be checked.
        if (indices[t] < welded && indices[t + 1] < welded && indices[t + 2] < welded)
            continue;
        // Every corner must lie within the extent on each axis. The small allowance covers the
        // rounding in turning minimum and maximum into centre and extent.
        for (const Vector3f& corner : { a, b, c })
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_LE(std::fabs(corner[axis] - bounds.m_Center[axis]), bounds.m_Extent[axis] + 1e-4f);
        // Only triangles of a good many pixels, facing the viewer and on screen.
        const float area = 0.5f * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * kSize * kSize * 0.25f;
        const Vector3f middle = (a + b + c) / 3.0f;
        // One unit is kSize / 2 pixels, hence the factor of kSize × kSize / 4 in the area. An
        // unstretched triangle measures 0.5 × 0.32 × 0.32 = 0.0512 units, or 0.0128 × kSize ×
        // kSize pixels. The size is compared without its sign, so a triangle that has turned over
        // counts too. In a sliver, rounding could put the sampled pixel outside the triangle.
        if (std::fabs(area) < 20.0f || std::fabs(middle.x) > 0.95f || std::fabs(middle.y) > 0.95f)
            continue;
        const std::array<int, 2> pixel = PixelOf(middle);
        // The target was cleared to black, so a strong red value can only come from the cloth.
        red += Pixel(pixel[0], pixel[1])[0] > 128 ? 1 : 0;
        ++checked;
    }
    // If every triangle had been skipped, the comparison of 0 with 0 would pass and prove nothing.
    ASSERT_GT(checked, 0);
    EXPECT_EQ(checked, red);
    // Outside the bounds nothing is drawn.
    const Vector3f outside = bounds.m_Center + Vector3f(bounds.m_Extent.x + 0.1f, 0.0f, 0.0f);
    // The sample lies 0.1 to the right of the box at half its height, and is taken only if that is
    // still on screen. Nearly black is accepted as undrawn.
    if (outside.x < 0.95f)
    {
        const std::array<int, 2> pixel = PixelOf(outside);
        EXPECT_LT(Pixel(pixel[0], pixel[1])[0], 8);
    }
}
