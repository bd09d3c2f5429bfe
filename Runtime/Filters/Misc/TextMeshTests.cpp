// Tests of the text mesh: the placement matrix for character size, depth offset and the three
// alignments, the laid-out text copied into the private mesh and handed to the MeshRenderer,
// and rebuilding only on real changes. The layouts are made here, as the text layout would.
#include "Runtime/Filters/Misc/TextMesh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Misc/BuiltinFontTestSupport.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FontTestSupport.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

TEST(TextMeshMatrix, CharacterSizeDepthOffsetAndAlignment)
{
    // Character size 0.1 on a font of pixel scale 1: a glyph 10 pixels tall is 1 unit tall,
    // upside down (layout y runs downwards), and the depth offset moves it along z.
    const Matrix4x4f left = CalculateTextMeshMatrix(3.0f, 4.0f, 20.0f, 0, 0.1f, 1.0f, 2.0f);
    const Vector3f top = left.MultiplyPoint3(Vector3f(0, 0, 0));
    const Vector3f bottom = left.MultiplyPoint3(Vector3f(0, 10, 0));
    EXPECT_NEAR(top.y - bottom.y, 1.0f, 1e-6f);
    EXPECT_NEAR(top.x, 0.3f, 1e-6f);
    EXPECT_NEAR(top.y, 0.4f, 1e-6f);
    EXPECT_FLOAT_EQ(top.z, 2.0f);
    EXPECT_NEAR(left.MultiplyPoint3(Vector3f(0, 0, 5)).z, 2.5f, 1e-6f);

    struct Case
    {
        int alignment;
        float extraX;
    };
    const Case cases[] = { { 0, 0.0f }, { 1, 0.1f * 20.0f * 0.5f }, { 2, 0.1f * 20.0f } };
    for (const Case& c : cases)
    {
        const Matrix4x4f aligned = CalculateTextMeshMatrix(3.0f, 4.0f, 20.0f, c.alignment, 0.1f, 1.0f, 2.0f);
        EXPECT_NEAR(aligned.Get(0, 3) - left.Get(0, 3), c.extraX, 1e-5f) << "alignment " << c.alignment;
    }
    // The pixel scale multiplies the character size.
    EXPECT_NEAR(CalculateTextMeshMatrix(0, 0, 0, 0, 0.1f, 2.0f, 0).Get(0, 0), 0.2f, 1e-6f);
}

TEST(TextMeshGenerator, PlacesTheBlockInItsRectangleByAnchor)
{
    struct Case
    {
        int anchor;
        float x, y;
    };
    // The rectangle the text mesh asks with: origin 0, width -W, height 2H, for a block of 8 x 2.
    const Case cases[] = { { 0, 0, 0 }, { 1, -8, 0 }, { 2, -16, 0 }, { 4, -8, 1 }, { 8, -16, 2 } };
    for (const Case& c : cases)
    {
        TextLayoutSettings settings;
        settings.anchor = c.anchor;
        TextMeshGenerator2 generator(settings);
        generator.SetLayout(nullptr, 8.0f, 2.0f);
        const Vector2f offset = generator.GetTextOffset(Rectf(0, 0, -8, 4));
        EXPECT_FLOAT_EQ(offset.x, c.x) << "anchor " << c.anchor;
        EXPECT_FLOAT_EQ(offset.y, c.y) << "anchor " << c.anchor;
    }
}

namespace
{
class TextMeshTest : public RendererFixture
{
protected:
    void TearDown() override
    {
        TextMeshGenerator2::Flush();
        RendererFixture::TearDown();
    }

    // The layout of the text as the text mesh will ask for it (no font, defaults): one glyph
    // quad 10 x 10 pixels at the layout origin, in a block of that size.
    void LayOut(const char* text, int anchor = 0)
    {
        TextLayoutSettings settings;
        settings.text = text;
        settings.anchor = anchor;
        settings.tabSize = 4.0f;
        settings.lineSpacing = 1.0f;
        settings.richText = true;
        Mesh* glyphs = CreateObjectFromCode<Mesh>();
        const Vector3f quad[4] = { { 0, 0, 0 }, { 10, 0, 0 }, { 10, 10, 0 }, { 0, 10, 0 } };
        glyphs->SetVertices(quad, 4);
        const uint32_t indices[6] = { 0, 1, 2, 0, 2, 3 };
        glyphs->SetIndices(indices, 6, 0, kPrimitiveTriangles);
        glyphs->RecalculateBounds();
        TextMeshGenerator2::Get(settings).SetLayout(glyphs, 10.0f, 10.0f);
    }

    TextMesh* MakeText(bool withRenderer, bool active = true)
    {
        Korva::GameObject* gameObject = MakeGameObject("text");
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        if (withRenderer)
            gameObject->AddComponentInternal(Make<MeshRenderer>(kMeshRendererClassID));
        TextMesh* text = Make<TextMesh>(kTextMeshClassID);
        text->Reset();
        gameObject->AddComponentInternal(text);
        if (active)
            gameObject->Activate();
        return text;
    }
};
}

TEST_F(TextMeshTest, LaidOutTextIsPlacedAndHandedToTheRenderer)
{
    LayOut("A");
    TextMesh* text = MakeText(true);
    text->SetCharacterSize(0.1f);
    text->SetOffsetZ(2.0f);
    text->SetText("A");
    Mesh* mesh = text->GetMesh();
    ASSERT_EQ(mesh->GetVertexCount(), 4u);
    Vector3f vertices[4];
    mesh->ExtractVertexArray(vertices);
    EXPECT_NEAR(vertices[2].x, 1.0f, 1e-5f);
    EXPECT_NEAR(vertices[2].y, -1.0f, 1e-5f);
    EXPECT_NEAR(vertices[2].z, 2.0f, 1e-5f);
    EXPECT_NEAR(mesh->GetBounds().m_Center.y, -0.5f, 1e-5f);
    EXPECT_NEAR(mesh->GetBounds().m_Center.z, 2.0f, 1e-5f);
    MeshRenderer* renderer = text->GetGameObjectPtr()->GetComponentT<MeshRenderer>();
    EXPECT_EQ(renderer->GetSharedMesh().GetInstanceID(), mesh->GetInstanceID());
    EXPECT_EQ(mesh->GetHideFlags(), 13);
}

TEST_F(TextMeshTest, ARendererAddedLaterGetsTheMeshBuiltSoFar)
{
    TextMesh* text = MakeText(false);
    text->SetText("B");
    Mesh* mesh = text->GetMesh();
    MeshRenderer* renderer = Make<MeshRenderer>(kMeshRendererClassID);
    text->GetGameObjectPtr()->AddComponentInternal(renderer);
    EXPECT_EQ(renderer->GetSharedMesh().GetInstanceID(), mesh->GetInstanceID());
}

TEST_F(TextMeshTest, OnlyRealChangesRebuild)
{
    TextMesh* text = MakeText(true);
    text->SetText("C");
    // A layout that turns up for the same settings is only seen by a rebuild.
    LayOut("C");
    text->SetText("C");
    EXPECT_EQ(text->GetMesh()->GetVertexCount(), 0u) << "the same text";
    text->SetColor(ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(text->GetMesh()->GetVertexCount(), 0u) << "the same colour";
    text->SetCharacterSize(1.0f);
    EXPECT_EQ(text->GetMesh()->GetVertexCount(), 0u) << "the same character size";
    text->SetOffsetZ(std::nanf(""));
    EXPECT_EQ(text->GetMesh()->GetVertexCount(), 4u) << "NaN always counts as a change";
}

TEST_F(TextMeshTest, WithoutAFontOfItsOwnTheTextTakesTheBuiltinDynamicFont)
{
    BuiltinFontResourcesFile builtin;
    builtin.Load();
    TextMesh* text = MakeText(true);
    Font* font = text->GetFont();
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsDynamic());
    ASSERT_EQ(font->GetFontNames().size(), 2u);
    EXPECT_EQ(font->GetFontNames()[0], "DejaVu Sans");
    EXPECT_EQ(font->GetFontNames()[1], "Arial");
    EXPECT_EQ(font->GetFontSize(), 16);
    uint32_t width = 0, height = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    EXPECT_NE(font->GetCharacterBitmap(width, height, pitch, vert, advance, 'A', 0, 0), nullptr);
    EXPECT_GT(advance, 0.0f);
    Texture* atlas = font->GetTexture();
    EXPECT_NE(atlas, nullptr);
    Korva::Material* material = font->GetMaterial();
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->GetShader(), nullptr);
    EXPECT_STREQ(material->GetShader()->GetName(), "GUI/Text Shader");
    EXPECT_EQ(material->GetTexture(Tintcraft::FastPropertyName("_MainTex")), atlas);
    builtin.Unload();
}

TEST_F(TextMeshTest, AFontWokenAfterInstantiationLaysEveryTextMeshOutAgain)
{
    TextMesh* text = MakeText(true);
    text->SetText("A");
    // A layout that turns up for the same settings is only seen when the text is laid out again.
    LayOut("A");
    FontTest::StoredFont<4> stored;
    Font* font = Make<Font>(kFontClassID);
    ASSERT_TRUE(FontTest::ReadStored(*font, stored));
    font->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(text->GetMesh()->GetVertexCount(), 0u) << "loaded from a file";
    font->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    EXPECT_EQ(text->GetMesh()->GetVertexCount(), 4u) << "instantiated";
}
