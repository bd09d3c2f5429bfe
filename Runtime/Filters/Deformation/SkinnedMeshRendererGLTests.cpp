// A skinned bar drawn by its renderer on the OpenGL device and read back pixel by pixel: at rest
// (skinned when first drawn) and bent at its joint (skinned by the per-frame update in jobs into
// the renderer's mapped buffer), each against the silhouette worked out from the bones.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/RendererGLTestFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
// The bar: two quads along y, 0.4 wide, the lower (y -0.8 to 0) on bone 0 at (0, -0.8), the
// upper (y 0 to 0.8) on bone 1 at the origin.
const float kHalfWidth = 0.2f;
const float kHalfLength = 0.8f;

class SkinnedMeshRendererGL : public RendererGLTest
{
protected:
    void SetUp() override
    {
        RendererGLTest::SetUp();
        if (ClassesStarted())
            CreateJobScheduler();
    }
    void TearDown() override
    {
        if (m_Skipped)
            return;
        // The renderer gives its buffer back while the device lives.
        m_Made.DestroySceneObjects();
        DestroyIdentityTransformForTest();
        DestroyJobScheduler();
        Object::CleanupAllClasses();
        CleanupPersistentManager();
        MeshGLTest::TearDown();
    }

    Transform* MakeTransformedObject(const char* name, const Vector3f& position)
    {
        return m_Made.MakeGameObject(name, position)->GetComponentT<Transform>();
    }

    Mesh* MakeRedBar()
    {
        Mesh* mesh = Make<Mesh>(kMeshClassID);
        Vector3f positions[8];
        Vector3f normals[8];
        ColorRGBA32 colors[8];
        BoneInfluence influences[8] = {};
        for (int v = 0; v < 8; ++v)
        {
            const float x = (v % 4 == 0 || v % 4 == 3) ? -kHalfWidth : kHalfWidth;
            const float y = (v < 4 ? -kHalfLength : 0.0f) + ((v % 4) >= 2 ? kHalfLength : 0.0f);
            positions[v] = Vector3f(x, y, 0.0f);
            normals[v] = Vector3f(0.0f, 0.0f, 1.0f);
            colors[v] = ColorRGBA32(255, 0, 0, 255);
            influences[v].weight[0] = 1.0f;
            influences[v].boneIndex[0] = v < 4 ? 0 : 1;
        }
        mesh->SetVertices(positions, 8);
        mesh->SetNormals(normals, 8);
        mesh->SetColors(colors, 8);
        const uint16_t indices[12] = { 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7 };
        EXPECT_TRUE(mesh->SetIndices(indices, 12, 0, kPrimitiveTriangles));
        EXPECT_TRUE(mesh->SetBoneWeights(influences, 8));
        Matrix4x4f bindposes[2];
        bindposes[0].SetTranslate(Vector3f(0.0f, kHalfLength, 0.0f));
        bindposes[1].SetIdentity();
        mesh->SetBindposes(bindposes, 2);
        return mesh;
    }

    // The renderer's draw as a render loop makes it: its world matrix, then the subset.
    void DrawRenderer(SkinnedMeshRenderer& renderer)
    {
        ClearTo(0, 0, 0, 1);
        renderer.RefreshTransformInfoIfDirty();
        const TransformInfo& info = renderer.GetTransformInfo();
        device->SetWorldMatrixAndType(info.worldMatrix.GetPtr(), info.transformType);
        renderer.Render(0, FixedFunctionChannels());
    }

    // Every fourth pixel whose centre lies clearly inside or outside the shape: red inside,
    // black outside.
    void ExpectSilhouette(const std::function<bool(float, float, float)>& insideWithMargin, const char* what)
    {
        int checked = 0;
        int inside = 0;
        for (int py = 2; py < kSize; py += 4)
        {
            for (int px = 2; px < kSize; px += 4)
            {
                const float x = (px + 0.5f) / kSize * 2.0f - 1.0f;
                const float y = (py + 0.5f) / kSize * 2.0f - 1.0f;
                const float margin = 2.0f / kSize;
                const bool in = insideWithMargin(x, y, -margin);
                const bool out = !insideWithMargin(x, y, margin);
                if (!in && !out)
                    continue;
                ++checked;
                inside += in ? 1 : 0;
                const std::array<int, 4> pixel = Pixel(px, py);
                EXPECT_EQ(pixel[0] > 128, in) << what << " at (" << x << ", " << y << ")";
                EXPECT_LT(pixel[1], 8) << what << " at (" << x << ", " << y << ")";
            }
        }
        EXPECT_GT(inside, 10) << what;
        EXPECT_GT(checked - inside, 100) << what;
    }

    // Inside a box grown by margin (negative: shrunk).
    static bool InBox(float x, float y, float x0, float y0, float x1, float y1, float margin)
    {
        return x > x0 - margin && x < x1 + margin && y > y0 - margin && y < y1 + margin;
    }

};
}

TEST_F(SkinnedMeshRendererGL, ABarBentAtItsJointDrawsTheBentSilhouette)
{
    Transform* lowerBone = MakeTransformedObject("Lower", Vector3f(0.0f, -kHalfLength, 0.0f));
    Transform* upperBone = MakeTransformedObject("Upper", Vector3f::zero);
    Transform* transform = MakeTransformedObject("Skin", Vector3f::zero);
    SkinnedMeshRenderer* renderer = Make<SkinnedMeshRenderer>(kSkinnedMeshRendererClassID);
    renderer->Reset();
    renderer->SetQuality(4);
    SkinnedMeshRenderer::Bones bones(kMemTempAlloc);
    bones.push_back(PPtr<Transform>(lowerBone));
    bones.push_back(PPtr<Transform>(upperBone));
    renderer->Setup(MakeRedBar(), bones);
    transform->GetGameObjectPtr()->AddComponentInternal(renderer);
    transform->GetGameObjectPtr()->Activate();
    RenderManager::UpdateAllRenderers();

    // Drawn before any update skinned it: skinned at the draw.
    DrawRenderer(*renderer);
    ASSERT_NE(renderer->GetDeviceBuffer(), nullptr);
    ExpectSilhouette([](float x, float y, float margin) { return InBox(x, y, -kHalfWidth, -kHalfLength, kHalfWidth, kHalfLength, margin); }, "at rest");

    // Seen by a camera, so the frame's update skins it; the upper bone turns a quarter clockwise
    // and the upper quad points right.
    int32_t handle = renderer->GetSceneHandle();
    CullingOutput output;
    output.visible[kDynamicRenderers].indices = &handle;
    output.visible[kDynamicRenderers].size = 1;
    output.visible[kDynamicRenderers].reservedSize = 1;
    Korva::GetScene().NotifyVisible(output);
    ASSERT_TRUE(renderer->IsInVisibleList());
    DrawRenderer(*renderer);
    upperBone->SetLocalRotation(Quaternionf(0.0f, 0.0f, -std::sqrt(0.5f), std::sqrt(0.5f)));
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
    DrawRenderer(*renderer);
    ExpectSilhouette([](float x, float y, float margin) {
        return InBox(x, y, -kHalfWidth, -kHalfLength, kHalfWidth, 0.0f, margin) || InBox(x, y, 0.0f, -kHalfWidth, kHalfLength, kHalfWidth, margin);
    }, "bent");
}
