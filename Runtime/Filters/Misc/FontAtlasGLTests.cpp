// The glyph atlas on the OpenGL device (Mesa's software renderer): what the texture holds, read
// back, under each glyph's texture rectangle is FreeType's own image inside its padding, for
// glyph widths of every row alignment and for a glyph stored turned; a device made again starts
// the atlas afresh and the text meshes put their glyphs back into it.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/GraphicsContextEGL.h"
#include "Runtime/Filters/Misc/FontAtlasTestSupport.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/AddressSanitizer.h"

namespace
{
using FontTest::GlyphImage;

using FontAtlasTest::Cache;
using FontAtlasTest::FreeTypeGlyph;

class DynamicFontAtlasGL : public RendererFixture
{
protected:
    void SetUp() override
    {
#if KORVA_ADDRESS_SANITIZER
        m_Skipped = true;
        GTEST_SKIP() << "OpenGL drawing tests do not run under the address sanitizer";
#endif
        RendererFixture::SetUp();
        g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
        ASSERT_TRUE(InitializeGfxDevice());
        atlas.SetUp(4096, false);
    }
    void TearDown() override
    {
        if (m_Skipped)
            return;
        atlas.TearDown();
        DestroyGfxDevice();
        DestroyMainContextGL();
        CleanupMasterContext();
        RendererFixture::TearDown();
    }

    // The atlas as the device holds it, a byte per pixel, row 0 first.
    std::vector<uint8_t> ReadAtlas(const Font& font)
    {
        std::vector<uint8_t> pixels((size_t)font.GetTexWidth() * font.GetTexHeight(), 0xCD);
        const Texture2D* texture = atlas.Atlas(font);
        if (texture == nullptr)
            return {};
        glBindTexture(GL_TEXTURE_2D, (GLuint)TextureIdMap::QueryNativeTexture(texture->GetTextureID()));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        return pixels;
    }

    // Under the glyph's texture rectangle: a ring of padding left clear around FreeType's image,
    // turned a quarter (stored (x, y) is drawn (w - 1 - y, h - 1 - x)) when it is wider than tall.
    void ExpectGlyph(Font& font, const std::vector<uint8_t>& pixels, uint32_t character, int padding)
    {
        SCOPED_TRACE(std::string("character ") + std::to_string(character));
        Rectf vert;
        Rectf uv;
        bool flipped = false;
        ASSERT_TRUE(font.HasCharacterInTexture(character, 0, 0));
        font.GetCharacterRenderInfo(character, 0, 0, vert, uv, flipped);
        const GlyphImage glyph = FreeTypeGlyph(character, 16);
        const bool turned = glyph.width > glyph.rows;
        EXPECT_EQ(flipped, turned);
        const int width = (int)(turned ? glyph.rows : glyph.width);
        const int height = (int)(turned ? glyph.width : glyph.rows);

        const int texWidth = (int)font.GetTexWidth();
        const int texHeight = (int)font.GetTexHeight();
        const int left = (int)std::lround(uv.x * texWidth);
        const int top = (int)std::lround((uv.y + uv.height) * texHeight);
        ASSERT_EQ((int)std::lround(uv.width * texWidth), width + 2 * padding);
        ASSERT_EQ((int)std::lround(-uv.height * texHeight), height + 2 * padding);
        ASSERT_TRUE(left >= 0 && top >= 0 && left + width + 2 * padding <= texWidth && top + height + 2 * padding <= texHeight);
        int wrong = 0;
        for (int y = 0; y < height + 2 * padding; ++y)
            for (int x = 0; x < width + 2 * padding; ++x)
            {
                const int gx = x - padding;
                const int gy = y - padding;
                uint8_t expected = 0;
                if (gx >= 0 && gy >= 0 && gx < width && gy < height)
                    expected = turned ? glyph.pixels[(size_t)(glyph.rows - 1 - gx) * glyph.width + (glyph.width - 1 - gy)] : glyph.pixels[(size_t)gy * glyph.width + gx];
                if (pixels[(size_t)(top + y) * texWidth + left + x] != expected)
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }

    TextMesh* MakeTextMesh(Font& font, const char* text)
    {
        Korva::GameObject* gameObject = MakeGameObject("text");
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        gameObject->AddComponentInternal(Make<MeshRenderer>(kMeshRendererClassID));
        TextMesh* textMesh = Make<TextMesh>(kTextMeshClassID);
        textMesh->Reset();
        gameObject->AddComponentInternal(textMesh);
        gameObject->Activate();
        textMesh->SetFont(PPtr<Font>(font.GetInstanceID()));
        textMesh->SetText(text);
        return textMesh;
    }

    FontAtlasTestSupport atlas;
    bool m_Skipped = false;
};
}

TEST_F(DynamicFontAtlasGL, EachGlyphsRectangleHoldsFreeTypesImageInsideItsPadding)
{
    // Widths that leave rows of every length modulo 4, and an em dash, wider than tall.
    Font* font = atlas.MakeDynamic(16, 2, 1);
    const char text[] = "Ag1Wi.\xE2\x80\x94";
    ASSERT_TRUE(Cache(*font, text));
    const std::vector<uint8_t> pixels = ReadAtlas(*font);
    ASSERT_EQ(pixels.size(), 256u * 256u);
    for (uint32_t character : std::initializer_list<uint32_t> { 'A', 'g', '1', 'W', 'i', '.', 0x2014 })
        ExpectGlyph(*font, pixels, character, 2);
}

TEST_F(DynamicFontAtlasGL, ADeviceMadeAgainStartsTheAtlasAfreshAndTheTextMeshesFillIt)
{
    Font* font = atlas.MakeDynamic(16);
    TextMesh* textMesh = MakeTextMesh(*font, "Ag");
    // A glyph no text mesh shows.
    ASSERT_TRUE(Cache(*font, "Z"));

    RecreateGfxDevice();
    ASSERT_TRUE(IsGfxDevice());
    EXPECT_FALSE(font->HasCharacterInTexture('Z', 0, 0)) << "the old atlas is gone";
    const std::vector<uint8_t> pixels = ReadAtlas(*font);
    ASSERT_EQ(pixels.size(), 256u * 256u);
    ExpectGlyph(*font, pixels, 'A', 0);
    ExpectGlyph(*font, pixels, 'g', 0);

    // The text mesh draws them from where they are now: four corners for each character and
    // four for the end of the text.
    ASSERT_EQ(textMesh->GetMesh()->GetVertexCount(), 12u);
    FontAtlasTestSupport::ExpectFirstQuadDrawsGlyph(*font, *textMesh->GetMesh(), 'A');
}
