// A 3D text mesh drawn through a camera on the OpenGL device: its glyphs come out of the dynamic
// font's atlas with the text shader, upright and unmirrored, over the camera's background.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/LitSceneGLTest.h"
#include "Runtime/Filters/Misc/FontAtlasTestSupport.h"
#include "Runtime/Filters/Misc/TextMesh.h"

namespace
{
class TextMeshGL : public LitSceneGLTest
{
protected:
    void SetUp() override
    {
        LitSceneGLTest::SetUp();
        if (m_Skipped || HasFatalFailure())
            return;
        atlas.SetUp(4096, false);
        m_AtlasUp = true;
    }

    void TearDown() override
    {
        if (m_AtlasUp)
            atlas.TearDown();
        LitSceneGLTest::TearDown();
    }

    FontAtlasTestSupport atlas;
    bool m_AtlasUp = false;
};
}

TEST_F(TextMeshGL, TheTextDrawsItsGlyphsUprightAndUnmirrored)
{
    Font* font = atlas.MakeDynamic(32);
    std::string shaderText;
    ASSERT_TRUE(ReadSourceTreeFile("Runtime/Misc/BuiltinShaders/Font.shader", shaderText));
    Shader* shader = scene.MakeShader(shaderText);
    ASSERT_TRUE(shader->IsSupported());
    Korva::Material* material = Korva::Material::CreateMaterial(*shader, 0);
    ASSERT_NE(material, nullptr);

    // An "L": a stem on the left, from top to bottom, and a bar along the bottom to the right.
    Korva::GameObject* gameObject = scene.AddMeshObject("Text", *scene.MakeMesh(), Vector3f::zero, Quaternionf::identity, Vector3f::one, material);
    TextMesh* text = atlas.Make<TextMesh>(kTextMeshClassID);
    text->SetFont(PPtr<Font>(font->GetInstanceID()));
    text->SetAnchor(kTextAnchorMiddleCenter);
    gameObject->AddComponentInternal(text);
    text->SetText("L");
    ASSERT_EQ(text->GetMesh()->GetVertexCount(), 8u);
    material->SetTexture(Tintcraft::FastPropertyName("_MainTex"), font->GetTexture());

    // The camera looks down +z at the glyph, which fills about half the view.
    const AABB& bounds = text->GetMesh()->GetBounds();
    const float extent = std::max(bounds.m_Extent.x, bounds.m_Extent.y);
    ASSERT_GT(extent, 0.0f);
    scene.MakeCamera(Vector3f(bounds.m_Center.x, bounds.m_Center.y, -extent * 3.5f), 0.01f, extent * 20.0f);
    RenderManager::UpdateAllRenderers();
    const std::vector<uint8_t> frame = RenderFrame(kRenderPathForward);

    // White text over the dark blue background: count the lit pixels of each quarter of the view.
    int quarters[2][2] = { { 0, 0 }, { 0, 0 } };
    int lit = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const uint8_t* pixel = &frame[((size_t)y * kSize + x) * 4];
            if (pixel[0] > 128 && pixel[1] > 128)
            {
                ++lit;
                ++quarters[y < kSize / 2 ? 0 : 1][x < kSize / 2 ? 0 : 1];
            }
        }
    EXPECT_GT(lit, kSize * kSize / 100) << "the glyph is drawn";
    // Rows read back bottom first: row 0 of quarters is the lower half of the screen.
    EXPECT_GT(quarters[0][1], 0) << "the bar lies at the bottom, to the right";
    EXPECT_EQ(quarters[1][1], 0) << "nothing at the upper right: the glyph is neither mirrored nor upside down";
    EXPECT_GT(quarters[1][0], 0) << "the stem reaches the top on the left";
}
