// The imposter atlas on the OpenGL device: the texture and the hidden camera it makes, a strip
// painted by the prototype's billboard shader on the grey clear colour, the untouched right
// margin, pictures kept for a small turn and painted again for a larger one or a lost surface.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderLoops/LitSceneGLTest.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Paints opaque red whatever the mesh or its material holds, so a texel with red 255 and alpha 255
// can only be a painted one. Cull Off and ZTest Always let either side of the cube through at any
// depth.
const char kRedBillboard[] = R"(Shader "Hidden/TreeBillboardRed" { Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) }
SubShader { Cull Off ZTest Always Pass { Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }
#endif
" } } } } })";
// The bark's own pass is empty. Its dependency must repeat the name of the red shader letter for
// letter: red in the atlas then shows that the billboard shader did the painting, not the bark.
const char kBark[] = R"(Shader "Tree Bark Test" { Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) _Cutoff ("Cut-off", Float) = 0.25 } SubShader { Pass { } }
Dependency "BillboardShader" = "Hidden/TreeBillboardRed" })";

// Radians in one degree, since the imposter reports its angles in radians.
constexpr float kAtlasDegree = 3.14159265359f / 180.0f;

class ImposterRenderTextureGL : public LitSceneGLTest
{
protected:
    // A skipped test has set up nothing of its own to destroy. Otherwise the terrain data goes
    // first and the materials its prototypes were built from after it, all before the base class
    // takes its scene down.
    void TearDown() override
    {
        if (!m_Skipped)
        {
            // Still null when a test stopped before ForestOfOneCube made the terrain.
            if (m_Data != nullptr)
                DestroySingleObject(m_Data);
            for (Korva::Material* material : m_Materials)
                DestroySingleObject(material);
        }
        LitSceneGLTest::TearDown();
    }

    // A terrain whose one tree prototype is a unit cube drawn with the bark material.
    TreeDatabase& ForestOfOneCube()
    {
        // Goes into the mapper ahead of the bark shader, which refers to it by name.
        scene.mapper->AddShader(*scene.MakeShader(kRedBillboard));
        Shader* bark = scene.MakeShader(kBark);
        scene.mapper->AddShader(*bark);
        Korva::Material* material = Korva::Material::CreateMaterial(*bark, 0);
        m_Materials.push_back(material);
        Mesh* mesh = scene.MakeMesh();
        // EXPECT rather than ASSERT: the latter returns without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(BuildBuiltinPrimitiveMesh(*mesh, "Cube.fbx"));
        Korva::GameObject* prefab = scene.AddMeshObject("Tree", *mesh, Vector3f(0.0f, -100.0f, 0.0f), Quaternionf::identity, Vector3f::one, material);
        m_Data = TerrainData::CreateFromCode();
        std::vector<TreePrototype> prototypes(1);
        // The database finds its mesh and materials through this prefab, so the prefab needs both
        // before SetTreePrototypes runs.
        prototypes[0].prefab = PPtr<Korva::GameObject>(prefab);
        TreeDatabase& database = m_Data->GetTreeDatabase();
        database.SetTreePrototypes(prototypes);
        return database;
    }

    // The capture reads whichever target is active, so the atlas is made active for the call and
    // the back buffer is put back afterwards. The result holds four bytes per texel, row after
    // row: 262144 bytes for a 256 x 256 atlas.
    std::vector<uint8_t> ReadAtlas(RenderTexture& atlas)
    {
        std::vector<uint8_t> pixels((size_t)atlas.GetWidth() * atlas.GetHeight() * 4, 0);
        RenderTexture::SetActive(&atlas);
        EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, atlas.GetWidth(), atlas.GetHeight(), pixels.data()));
        RenderTexture::SetActive(nullptr);
        return pixels;
    }

    // Made by ForestOfOneCube and destroyed in TearDown. The database it returns lives inside this
    // object, so the reference is good only as long as the terrain data is.
    TerrainData* m_Data = nullptr;
    // Materials created directly rather than through the scene helper, kept here so that TearDown
    // can destroy them.
    std::vector<Korva::Material*> m_Materials;
};
}

TEST_F(ImposterRenderTextureGL, PaintsEachStripAndKeepsItForASmallTurn)
{
    TreeDatabase& database = ForestOfOneCube();
    ASSERT_EQ(database.GetPrototypes().size(), 1u);
    // The atlas is painted with these materials. If the bark's dependency had not been resolved
    // the list would be empty and the strip would stay grey, so the test stops here with a clearer
    // message.
    ASSERT_FALSE(database.GetPrototypes()[0].imposterMaterials.empty());

    ImposterRenderTexture imposter(database);
    ASSERT_TRUE(imposter.IsSupported());
    RenderTexture* atlas = imposter.GetTexture();
    ASSERT_NE(atlas, nullptr);
    EXPECT_STREQ(atlas->GetName(), "Tree Imposter Texture");
    EXPECT_EQ(atlas->GetWidth(), 256); // 257 texels: nearer 256 than 512
    EXPECT_EQ(atlas->GetHeight(), 256);
    Camera* hidden = imposter.GetCamera();
    ASSERT_NE(hidden, nullptr);
    EXPECT_STREQ(hidden->GetGameObjectPtr()->GetName(), "Imposter Camera");
    // The hidden camera must stay disabled: it draws only when the imposter asks it to, not as
    // part of the frame.
    EXPECT_FALSE(hidden->GetEnabled());
    EXPECT_EQ(hidden->GetGameObjectPtr()->GetHideFlags(), 13);

    Camera& drawing = *scene.MakeCamera(Vector3f(0.0f, 10.0f, -20.0f), 0.3f, 1000.0f, AxisAngle(Vector3f(1, 0, 0), 30.0f));
    // UpdateImposters switches to the hidden camera and back. Making the drawing camera current
    // first gives the check after the call something to find restored.
    GetRenderManager().SetCurrentCamera(drawing.GetInstanceID());
    imposter.UpdateImposters(drawing);
    EXPECT_NEAR(imposter.GetAngleX(), 30.0f * kAtlasDegree, 1e-4f);
    // The asking camera is current again, drawing into the back buffer.
    EXPECT_EQ(GetRenderManager().GetCurrentCameraPtr(), &drawing);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);

    const std::vector<uint8_t> pixels = ReadAtlas(*atlas);
    // Address of the first byte of a texel: (128, 128) in a 256 wide atlas is texel 128 * 256 +
    // 128 = 32896, byte 131584.
    const auto at = [&](int x, int y) { return &pixels[((size_t)y * atlas->GetWidth() + x) * 4]; };
    const uint8_t* middle = at(128, 128);
    EXPECT_NEAR(middle[0], 255, 2);
    EXPECT_NEAR(middle[1], 0, 2);
    EXPECT_NEAR(middle[3], 255, 2);
    // The strip's own corner and the margin at the right end keep the clear colour.
    for (const uint8_t* clear : {at(0, 0), at(255, 128)})
    {
        // 51 of 255 is a grey of 0.2. The alpha of 0 is what separates background from tree, which
        // was painted with 255.
        EXPECT_NEAR(clear[0], 51, 2);
        EXPECT_NEAR(clear[1], 51, 2);
        EXPECT_EQ(clear[3], 0);
    }

    Transform* eye = drawing.GetGameObjectPtr()->GetComponentT<Transform>();
    // A copy taken before the turn, so it still holds the matrix of the first painting when it is
    // compared below.
    const Matrix4x4f painted = imposter.GetCameraOrientationMatrix();
    eye->SetRotation(AxisAngle(Vector3f(1, 0, 0), 30.05f));
    imposter.UpdateImposters(drawing);
    // The turn of 0.05 degrees stays under the threshold of a tenth, so the reported angle is
    // still that of the last painting. The tolerance of 1e-5 would notice a change, as 0.05
    // degrees is about 8.7e-4 radians.
    EXPECT_NEAR(imposter.GetAngleX(), 30.0f * kAtlasDegree, 1e-5f);
    eye->SetRotation(AxisAngle(Vector3f(1, 0, 0), 30.2f));
    imposter.UpdateImposters(drawing);
    // 30.2 lies 0.2 degrees from the painted 30, which is over the threshold, so the angle and the
    // matrix both move on.
    EXPECT_NEAR(imposter.GetAngleX(), 30.2f * kAtlasDegree, 1e-5f);
    EXPECT_NE(painted.Get(1, 2), imposter.GetCameraOrientationMatrix().Get(1, 2));

    // A lost surface paints everything again without a turn.
    atlas->Release();
    // The camera has not turned since the last call, so the missing surface is the only reason
    // left to paint.
    imposter.UpdateImposters(drawing);
    EXPECT_TRUE(atlas->IsCreated());
    EXPECT_NEAR(ReadAtlas(*atlas)[((size_t)128 * 256 + 128) * 4], 255, 2);
}

TEST_F(ImposterRenderTextureGL, WithoutRenderTexturesThereIsNoAtlas)
{
    TreeDatabase& database = ForestOfOneCube();
    // A switch shared by the whole process, so it has to be turned on again at the end. The checks
    // in between are EXPECTs for that reason: a failing ASSERT would return early and leave it off
    // for later tests.
    RenderTexture::SetEnabled(false);
    {
        // The inner scope destroys the imposter while render textures are still disabled, so its
        // destructor also runs without an atlas or a camera.
        ImposterRenderTexture imposter(database);
        EXPECT_FALSE(imposter.IsSupported());
        EXPECT_EQ(imposter.GetTexture(), nullptr);
        EXPECT_EQ(imposter.GetCamera(), nullptr);
        EXPECT_TRUE(imposter.GetAreas().empty());
        // With no texture and no camera to use, the update has to return without doing anything.
        imposter.UpdateImposters(*scene.MakeCamera(Vector3f(0.0f, 10.0f, -20.0f), 0.3f, 1000.0f));
    }
    RenderTexture::SetEnabled(true);
}

TEST_F(ImposterRenderTextureGL, AStripWithoutBillboardMaterialsKeepsTheClearColour)
{
    TreeDatabase& database = ForestOfOneCube();
    // A second prototype whose prefab lost its material: it has a mesh and no billboard materials.
    Mesh* mesh = scene.MakeMesh();
    ASSERT_TRUE(BuildBuiltinPrimitiveMesh(*mesh, "Cube.fbx"));
    Korva::GameObject* bare = scene.AddMeshObject("Bare", *mesh, Vector3f(0.0f, -100.0f, 0.0f), Quaternionf::identity, Vector3f::one, nullptr);
    // A copy of the current list, so the first prototype stays as it was and only the second is
    // new.
    std::vector<TreePrototype> prototypes = database.GetTreePrototypes();
    prototypes.resize(2);
    prototypes[1].prefab = PPtr<Korva::GameObject>(bare);
    database.SetTreePrototypes(prototypes);
    // Exactly one message, from the bare prefab; the cube with its bark material must not add
    // another. It is cleared once checked because it was expected.
    ASSERT_EQ(log.GetLines().size(), 1u);
    EXPECT_NE(log.GetLines()[0].find("one of the materials is missing"), std::string::npos);
    log.Clear();
    // Having a mesh but no billboard materials is the case under test; a prototype without a mesh
    // would be a different one.
    ASSERT_NE((Mesh*)database.GetPrototypes()[1].mesh, nullptr);
    ASSERT_TRUE(database.GetPrototypes()[1].imposterMaterials.empty());

    ImposterRenderTexture imposter(database);
    RenderTexture* atlas = imposter.GetTexture();
    ASSERT_NE(atlas, nullptr);
    // Two strips of 257 texels make 514, nearer 512 than 1024. The prototype that cannot be
    // painted still takes up its full strip.
    ASSERT_EQ(atlas->GetWidth(), 512); // 514 texels
    Camera& drawing = *scene.MakeCamera(Vector3f(0.0f, 10.0f, -20.0f), 0.3f, 1000.0f, AxisAngle(Vector3f(1, 0, 0), 30.0f));
    GetRenderManager().SetCurrentCamera(drawing.GetInstanceID());
    imposter.UpdateImposters(drawing);

    const std::vector<uint8_t> pixels = ReadAtlas(*atlas);
    // Takes the column as a fraction of the width, as the areas are given: u = 0.5 is column 256.
    const auto at = [&](float u, int y) { return &pixels[((size_t)y * 512 + (size_t)(u * 512.0f)) * 4]; };
    const Rectf& painted = imposter.GetAreas()[0];
    const Rectf& empty = imposter.GetAreas()[1];
    const uint8_t* tree = at(painted.x + 0.5f * painted.width, 128);
    EXPECT_NEAR(tree[0], 255, 2);
    EXPECT_NEAR(tree[3], 255, 2);
    // The middle of the second strip, where a tree would be if anything had been painted. The
    // clear colour there shows that the strip was skipped and that the first tree did not spill
    // into it.
    const uint8_t* clear = at(empty.x + 0.5f * empty.width, 128);
    EXPECT_NEAR(clear[0], 51, 2);
    EXPECT_NEAR(clear[1], 51, 2);
    EXPECT_EQ(clear[3], 0);
}
