// Front faces through a camera on the OpenGL device: meshes wound clockwise as the viewer sees
// them, in the index orders that sprites and terrain patches store, are drawn under back-face
// culling and their reverse is not; a mirroring scale, a cube-map face and a blit keep the rule.
// The meshes are written out here rather than taken from the data-folder builder, so that they
// hold the stored convention and not the builder's.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/LitSceneGLTest.h"

namespace
{
// Green wherever it draws, culling back faces as every pass does unless it says otherwise.
const char kCullBackShader[] = "Shader \"Test/CullBack\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Cull Back Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
                               "#ifdef VERTEX\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n#endif\n"
                               "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n#endif\n\" } } } } }";

// The sprite quad's corners: top left, top right, bottom left, bottom right, facing -z.
const Vector3f kSpriteCorners[4] = { Vector3f(-1, 1, 0), Vector3f(1, 1, 0), Vector3f(-1, -1, 0), Vector3f(1, -1, 0) };
const uint16_t kSpriteOrder[6] = { 0, 1, 2, 2, 1, 3 };
const uint16_t kSpriteOrderReversed[6] = { 0, 2, 1, 2, 3, 1 };

class FrontFacesGL : public LitSceneGLTest
{
protected:
    void SetUp() override
    {
        LitSceneGLTest::SetUp();
        if (m_Skipped || HasFatalFailure())
            return;
        Shader* shader = scene.MakeShader(kCullBackShader);
        ASSERT_TRUE(shader->IsSupported());
        cullBack = Korva::Material::CreateMaterial(*shader, 0);
    }

    // A mesh of one submesh of triangles; normals are left out where the shader reads none.
    Mesh* MakeMesh(const std::vector<Vector3f>& positions, const std::vector<Vector3f>& normals, const std::vector<uint16_t>& triangles)
    {
        Mesh* mesh = scene.MakeMesh();
        mesh->SetVertices(positions.data(), positions.size());
        if (!normals.empty())
            mesh->SetNormals(normals.data(), normals.size());
        mesh->SetSubMeshCount(1);
        EXPECT_TRUE(mesh->SetIndices(triangles.data(), (unsigned int)triangles.size(), 0, kPrimitiveTriangles));
        mesh->RecalculateBounds();
        return mesh;
    }

    Mesh* MakeSpriteQuad(const uint16_t (&order)[6])
    {
        return MakeMesh(std::vector<Vector3f>(kSpriteCorners, kSpriteCorners + 4), {}, std::vector<uint16_t>(order, order + 6));
    }

    // The middle pixel of one forward frame of the scene.
    std::array<int, 4> MiddleOfFrame()
    {
        RenderManager::UpdateAllRenderers();
        scene.RenderFrame(kRenderPathForward);
        return Pixel(kSize / 2, kSize / 2);
    }

    Korva::Material* cullBack = nullptr;
};

void ExpectGreen(const std::array<int, 4>& pixel, bool drawn, const char* what)
{
    EXPECT_EQ(pixel[1] > 200, drawn) << what << ": green " << pixel[1] << (drawn ? " where the quad is drawn" : " where it is culled");
}
}

TEST_F(FrontFacesGL, TheSpriteQuadsOrderIsDrawnAndItsReverseCulledAlsoUnderAMirroringScale)
{
    scene.MakeCamera(Vector3f(0.0f, 0.0f, -3.0f), 0.3f, 20.0f);
    const struct
    {
        const char* name;
        const uint16_t (&order)[6];
        Vector3f scale;
        bool drawn;
    } cases[] = {
        { "the sprite's order", kSpriteOrder, Vector3f(1, 1, 1), true },
        { "the sprite's order reversed", kSpriteOrderReversed, Vector3f(1, 1, 1), false },
        { "the sprite's order under scale (-1, 1, 1)", kSpriteOrder, Vector3f(-1, 1, 1), true },
        { "the reverse under scale (-1, 1, 1)", kSpriteOrderReversed, Vector3f(-1, 1, 1), false },
    };
    for (const auto& row : cases)
    {
        Korva::GameObject* quad = scene.AddMeshObject("Quad", *MakeSpriteQuad(row.order), Vector3f::zero, Quaternionf::identity, row.scale, cullBack);
        ExpectGreen(MiddleOfFrame(), row.drawn, row.name);
        quad->Deactivate(kNormalDeactivate);
    }
}

TEST_F(FrontFacesGL, ATerrainPatchInItsStoredOrderIsDrawnSeenFromAbove)
{
    // Looking straight down, with +z up on the screen and +x to the right.
    scene.MakeCamera(Vector3f(0.0f, 3.0f, 0.0f), 0.3f, 20.0f, AxisAngle(Vector3f(1, 0, 0), 90.0f));
    // The patch's 17 x 17 vertices, numbered x * 17 + z, and its inner cells as the terrain
    // lists them: (v, v + 1, v + 18) and (v, v + 18, v + 17).
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    for (int x = 0; x <= 16; ++x)
        for (int z = 0; z <= 16; ++z)
        {
            positions.push_back(Vector3f((x - 8) / 8.0f, 0.0f, (z - 8) / 8.0f));
            normals.push_back(Vector3f(0, 1, 0));
        }
    std::vector<uint16_t> triangles;
    for (int z = 0; z < 16; ++z)
        for (int x = 0; x < 16; ++x)
        {
            const uint16_t v = (uint16_t)(x * 17 + z);
            triangles.insert(triangles.end(), { v, (uint16_t)(v + 1), (uint16_t)(v + 18), v, (uint16_t)(v + 18), (uint16_t)(v + 17) });
        }
    scene.AddMeshObject("Patch", *MakeMesh(positions, normals, triangles), Vector3f::zero, Quaternionf::identity, Vector3f::one, cullBack);
    ExpectGreen(MiddleOfFrame(), true, "the patch from above");
}

// Lit by a light shining along +z, the face towards the camera is bright; a cube drawn inside out
// would show the inside of its far face, which faces away from the light.
TEST_F(FrontFacesGL, ACubeWoundClockwiseFromOutsideShowsItsLitFrontFace)
{
    scene.MakeCamera(Vector3f(0.0f, 0.0f, -3.0f), 0.3f, 20.0f);
    // Each face's corners bottom left, top left, top right, bottom right as seen from outside.
    const float faces[6][4][3] = {
        { { -1, -1, -1 }, { -1, 1, -1 }, { 1, 1, -1 }, { 1, -1, -1 } },
        { { 1, -1, 1 }, { 1, 1, 1 }, { -1, 1, 1 }, { -1, -1, 1 } },
        { { -1, -1, 1 }, { -1, 1, 1 }, { -1, 1, -1 }, { -1, -1, -1 } },
        { { 1, -1, -1 }, { 1, 1, -1 }, { 1, 1, 1 }, { 1, -1, 1 } },
        { { -1, 1, -1 }, { -1, 1, 1 }, { 1, 1, 1 }, { 1, 1, -1 } },
        { { 1, -1, -1 }, { 1, -1, 1 }, { -1, -1, 1 }, { -1, -1, -1 } },
    };
    const Vector3f faceNormals[6] = { Vector3f(0, 0, -1), Vector3f(0, 0, 1), Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0) };
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<uint16_t> triangles;
    for (int face = 0; face < 6; ++face)
    {
        const uint16_t base = (uint16_t)positions.size();
        for (const auto& corner : faces[face])
        {
            positions.push_back(Vector3f(corner[0], corner[1], corner[2]) * 0.5f);
            normals.push_back(faceNormals[face]);
        }
        triangles.insert(triangles.end(), { base, (uint16_t)(base + 1), (uint16_t)(base + 2), base, (uint16_t)(base + 2), (uint16_t)(base + 3) });
    }
    Korva::Material* lit = scene.MakeLitMaterial();
    ASSERT_NE(lit, nullptr) << scene.Failure();
    scene.AddMeshObject("Cube", *MakeMesh(positions, normals, triangles), Vector3f::zero, Quaternionf::identity, Vector3f::one, lit);
    StoredLight sun;
    sun.type = kLightDirectional;
    sun.color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    sun.intensity = 0.5f;
    ASSERT_TRUE(scene.AddLight(sun, Vector3f::zero, Quaternionf::identity)) << scene.Failure();
    // Albedo 0.5 times twice the light's 0.5, facing it squarely.
    const std::array<int, 4> middle = MiddleOfFrame();
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(middle[channel], 128, 2) << "channel " << channel;
}

TEST_F(FrontFacesGL, TheFacingPlusZFaceOfACubeMapRenderIsDrawn)
{
    ASSERT_TRUE(GetGraphicsCaps().hasRenderToCubemap);
    scene.MakeCamera(Vector3f::zero, 0.3f, 20.0f);
    RenderTexture* cube = scene.Make<RenderTexture>(kRenderTextureClassID);
    cube->SetWidth(32);
    cube->SetHeight(32);
    cube->SetDimension(kTexDimCUBE);
    ASSERT_TRUE(cube->Create());
    const struct
    {
        const char* name;
        const uint16_t (&order)[6];
        bool drawn;
    } cases[] = {
        { "the sprite's order", kSpriteOrder, true },
        { "the sprite's order reversed", kSpriteOrderReversed, false },
    };
    for (const auto& row : cases)
    {
        Korva::GameObject* quad = scene.AddMeshObject("Quad", *MakeSpriteQuad(row.order), Vector3f(0.0f, 0.0f, 2.0f), Quaternionf::identity, Vector3f::one, cullBack);
        RenderManager::UpdateAllRenderers();
        ASSERT_TRUE(scene.camera->StandaloneRenderToCubemap(cube, 1 << kCubeFacePZ));
        ASSERT_TRUE(RenderTexture::SetActive(cube, 0, kCubeFacePZ));
        ExpectGreen(Pixel(16, 16), row.drawn, row.name);
        RenderTexture::SetActive(nullptr);
        quad->Deactivate(kNormalDeactivate);
    }
    cube->Release();
}

TEST_F(FrontFacesGL, ABlitWithAShaderLeftAtCullBackDraws)
{
    RenderTexture* target = scene.Make<RenderTexture>(kRenderTextureClassID);
    target->SetWidth(16);
    target->SetHeight(16);
    target->SetDepthFormat(kDepthFormatNone);
    ASSERT_TRUE(target->Create());
    ASSERT_TRUE(RenderTexture::SetActive(target));
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    ImageFilters::Blit(nullptr, target, cullBack, 0, true);
    ASSERT_EQ(RenderTexture::GetActive(), target);
    ExpectGreen(Pixel(8, 8), true, "the blit");
    RenderTexture::SetActive(nullptr);
    target->Release();
}
