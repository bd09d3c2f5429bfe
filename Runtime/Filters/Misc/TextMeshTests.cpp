// Tests of the text mesh: the placement matrix for character size, depth offset and the three
// alignments, the text laid out in DejaVu Sans copied into the private mesh under that matrix and
// handed to the MeshRenderer, and rebuilding only on real changes.
#include "Runtime/Filters/Misc/TextMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Misc/BuiltinFontTestSupport.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FontAtlasTestSupport.h"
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

namespace
{
class TextMeshTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        atlas.SetUp();
    }
    void TearDown() override
    {
        atlas.TearDown();
        RendererFixture::TearDown();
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

    // A text mesh in DejaVu Sans at 16 pixels.
    TextMesh* MakeDejaVuText(Font*& font)
    {
        font = atlas.MakeDynamic(16);
        TextMesh* text = MakeText(true);
        text->SetFont(PPtr<Font>(font->GetInstanceID()));
        return text;
    }

    static std::vector<Vector3f> Vertices(const Mesh& mesh)
    {
        std::vector<Vector3f> vertices(mesh.GetVertexCount());
        mesh.ExtractVertexArray(vertices.data());
        return vertices;
    }

    FontAtlasTestSupport atlas;
};
}

TEST_F(TextMeshTest, TheLayoutIsAskedForTheBlockInARectangleOfItsOwnSizeMirrored)
{
    // A block of 8 x 2 in the rectangle the text mesh asks with: origin 0, width -8, height 4.
    Font::CharacterInfos glyphs(kMemTempAlloc);
    glyphs.push_back(FontAtlasTestSupport::Glyph('a', 8.0f));
    Font* font = atlas.MakeStatic(glyphs, 2.0f);
    const struct
    {
        TextAnchor anchor;
        float x, y;
    } cases[] = { { kTextAnchorUpperLeft, 0, 0 }, { kTextAnchorUpperCenter, -4, 0 }, { kTextAnchorUpperRight, -8, 0 }, { kTextAnchorMiddleCenter, -4, 1 }, { kTextAnchorLowerRight, -8, 2 } };
    for (const auto& row : cases)
    {
        const TextMeshGenerator2& layout = TextMeshGenerator2::Get(UTF16String("a"), font, row.anchor, kTextAlignmentLeft, 0, 4, 1, true, false, ColorRGBA32(255, 255, 255, 255));
        ASSERT_EQ(layout.m_Size, Vector2f(8, 2));
        EXPECT_EQ(layout.GetTextOffset(Rectf(0, 0, -8, 4)), Vector2f(row.x, row.y)) << "anchor " << (int)row.anchor;
    }
}

TEST_F(TextMeshTest, ACentredTextHasTheLayoutsGlyphsUnderTheTextMeshMatrix)
{
    Font* font = nullptr;
    TextMesh* text = MakeDejaVuText(font);
    text->SetAnchor(kTextAnchorMiddleCenter);
    text->SetAlignment(kTextAlignmentCenter);
    text->SetCharacterSize(0.1f);
    text->SetOffsetZ(2.0f);
    text->SetText("ab");

    const TextMeshGenerator2& layout = TextMeshGenerator2::Get(UTF16String("ab"), font, kTextAnchorMiddleCenter, kTextAlignmentCenter, 0.0f, 4.0f, 1.0f, true,
        false, ColorRGBA32(255, 255, 255, 255));
    const float width = layout.m_Size.x;
    const float height = layout.m_Size.y;
    ASSERT_GT(width, 0.0f);
    // The offset of the block in the rectangle (0, 0, -W, 2H), shifted by half the width for the
    // alignment; a vertex (x, y, z) lands at (s (x + ox), s (oy - y), s z + offset z).
    Vector2f offset = layout.GetTextOffset(Rectf(0.0f, 0.0f, -width, 2.0f * height));
    offset.x += width * 0.5f;
    const float scale = 0.1f * font->GetPixelScale();
    const std::vector<Vector3f> laidOut = Vertices(*layout.GetMesh());
    const std::vector<Vector3f> placed = Vertices(*text->GetMesh());
    ASSERT_EQ(placed.size(), laidOut.size());
    ASSERT_EQ(placed.size(), 12u);
    for (size_t i = 0; i < placed.size(); ++i)
    {
        EXPECT_NEAR(placed[i].x, scale * (laidOut[i].x + offset.x), 1e-5f) << "vertex " << i;
        EXPECT_NEAR(placed[i].y, scale * (offset.y - laidOut[i].y), 1e-5f) << "vertex " << i;
        EXPECT_NEAR(placed[i].z, scale * laidOut[i].z + 2.0f, 1e-5f) << "vertex " << i;
    }
    // Centred on the origin: the lines carry their own half-width shift.
    EXPECT_NEAR(layout.GetCursorPositions()[0].x, -width * 0.5f, 1e-4f);
    EXPECT_NEAR(layout.GetCursorPositions()[2].x, width * 0.5f, 1e-4f);
    EXPECT_EQ(text->GetGameObjectPtr()->GetComponentT<MeshRenderer>()->GetSharedMesh().GetInstanceID(), text->GetMesh()->GetInstanceID());
    EXPECT_EQ(text->GetMesh()->GetHideFlags(), 13);
    EXPECT_NEAR(text->GetMesh()->GetBounds().m_Center.z, 2.0f, 1e-5f);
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
    Font* font = nullptr;
    TextMesh* text = MakeDejaVuText(font);
    text->SetText("C");
    ASSERT_EQ(text->GetMesh()->GetVertexCount(), 8u);
    // A mesh emptied here is only filled again by a rebuild.
    text->GetMesh()->Clear(false);
    text->SetText("C");
    EXPECT_EQ(text->GetMesh()->GetVertexCount(), 0u) << "the same text";
    text->SetColor(ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(text->GetMesh()->GetVertexCount(), 0u) << "the same colour";
    text->SetCharacterSize(1.0f);
    EXPECT_EQ(text->GetMesh()->GetVertexCount(), 0u) << "the same character size";
    text->SetOffsetZ(std::nanf(""));
    EXPECT_EQ(text->GetMesh()->GetVertexCount(), 8u) << "NaN always counts as a change";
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
    Texture* atlasTexture = font->GetTexture();
    EXPECT_NE(atlasTexture, nullptr);
    Korva::Material* material = font->GetMaterial();
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->GetShader(), nullptr);
    EXPECT_STREQ(material->GetShader()->GetName(), "GUI/Text Shader");
    EXPECT_EQ(material->GetTexture(Tintcraft::FastPropertyName("_MainTex")), atlasTexture);
    // Its glyphs go to the atlas as the text is laid out.
    text->SetText("A");
    EXPECT_EQ(text->GetMesh()->GetVertexCount(), 8u);
    EXPECT_TRUE(font->HasCharacterInTexture('A', 0, 0));
    TextMeshGenerator2::Flush();
    builtin.Unload();
}

TEST_F(TextMeshTest, AFontWokenAfterInstantiationLaysEveryTextMeshOutAgain)
{
    Font* font = nullptr;
    TextMesh* text = MakeDejaVuText(font);
    text->SetText("A");
    text->GetMesh()->Clear(false);
    font->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(text->GetMesh()->GetVertexCount(), 0u) << "loaded from a file";
    font->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    EXPECT_EQ(text->GetMesh()->GetVertexCount(), 8u) << "instantiated";
}
