// Test support for the glyph atlas and the text layout: the recording device that keeps every
// upload and sub-upload made current (or the device the test made left as it is), the largest
// texture it takes, FreeType started with no installed fonts, dynamic fonts over a DejaVu file
// with an atlas texture of their own, and static fonts with glyph tables made in the test. A
// fixture holds one and calls its SetUp and TearDown.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FontTestSupport.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/IMGUI/TextFormatting.h"
#include "Runtime/IMGUI/UTF16String.h"

namespace FontAtlasTest
{
// DejaVu Sans's glyph as FreeType draws it unhinted, as the dynamic fonts of the tests render it.
inline FontTest::GlyphImage FreeTypeGlyph(uint32_t character, int size)
{
    return FontTest::RenderDirectly(FontTest::DejaVuFile("DejaVuSans.ttf"), character, size, 0x10000, 0, FT_LOAD_NO_HINTING);
}

// Caches the glyphs of a UTF-8 text, its tags read when it is rich text.
inline bool Cache(Font& font, const char* utf8, bool richText = false, int size = 0, uint32_t style = 0)
{
    const UTF16String text(utf8);
    TextFormatChanges changes(kMemTempAlloc);
    if (richText)
        GetFormatString(text, changes);
    return font.CacheFontForText(text.text, text.length, size, style, changes);
}
}

class FontAtlasTestSupport
{
public:
    typedef TextureRecordingDevice::SubUpload SubUpload;

    // A test on a real device leaves it and its capabilities as they are.
    void SetUp(int maxTextureSize = 4096, bool onRecordingDevice = true)
    {
        m_OnRecordingDevice = onRecordingDevice;
        m_SavedMaxTextureSize = GetGraphicsCaps().maxTextureSize;
        if (onRecordingDevice)
        {
            GetGraphicsCaps().maxTextureSize = maxTextureSize;
            SetGfxDevice(&device);
        }
        Font::InitializeClass();
        Font::s_FrameCount = 0;
        // No installed font answers: the fonts draw from their own files alone.
        m_Folder.Make();
    }

    void TearDown()
    {
        TextMeshGenerator2::Flush();
        for (size_t i = m_Made.size(); i-- > 0;)
            DestroySingleObject(m_Made[i]);
        m_Made.clear();
        m_Folder.Remove();
        Font::CleanupClass();
        if (m_OnRecordingDevice)
        {
            SetGfxDevice(nullptr);
            GetGraphicsCaps().maxTextureSize = m_SavedMaxTextureSize;
        }
        Font::s_FrameCount = 0;
    }

    template<class T>
    T* Make(int classID)
    {
        T* object = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        object->Reset();
        m_Made.push_back(object);
        return object;
    }

    // A dynamic font of the file's family with an empty atlas texture, as loaded from a file; its
    // ascent and line spacing are FreeType's at its size.
    Font* MakeDynamic(int size = 16, int padding = 0, int spacing = 1, const char* file = "DejaVuSans.ttf", const char* family = "DejaVu Sans")
    {
        Texture2D* atlas = Make<Texture2D>(kTexture2DClassID);
        return MakeDynamicWithTexture(atlas, size, padding, spacing, file, family);
    }

    Font* MakeDynamicWithTexture(Object* texture, int size, int padding = 0, int spacing = 1, const char* file = "DejaVuSans.ttf", const char* family = "DejaVu Sans",
        int asciiStartOffset = 0)
    {
        FontTest::StoredFont<4> stored = FontTest::DynamicRecord({ family }, size);
        stored.m_AsciiStartOffset = asciiStartOffset;
        stored.SetFontFile(FontTest::DejaVuFile(file));
        stored.m_CharacterPadding = padding;
        stored.m_CharacterSpacing = spacing;
        stored.m_Texture = FontTest::StoredReference(texture != nullptr ? texture->GetInstanceID() : 0);
        FontTest::MeasureFace(FontTest::DejaVuFile(file), size > 0 ? size : 16, stored.m_Ascent, stored.m_LineSpacing);
        Font* font = Make<Font>(kFontClassID);
        EXPECT_TRUE(FontTest::ReadStored(*font, stored));
        font->AwakeFromLoad(kAwakeLoadedFromDisk);
        return font;
    }

    // A static font whose characters are the given glyphs (index = character), with a line
    // spacing at its nominal size.
    Font* MakeStatic(const Font::CharacterInfos& glyphs, float lineSpacing, int nominalSize = 0, float ascent = 0.0f)
    {
        FontTest::StoredFont<4> stored;
        stored.m_LineSpacing = lineSpacing;
        stored.m_FontSize = (float)nominalSize;
        stored.m_Ascent = ascent;
        Font* font = Make<Font>(kFontClassID);
        EXPECT_TRUE(FontTest::ReadStored(*font, stored));
        font->SetCharacterRects(glyphs);
        font->AwakeFromLoad(kAwakeLoadedFromDisk);
        return font;
    }

    static Font::CharacterInfo Glyph(uint32_t character, float advance, Rectf vert = Rectf(), Rectf uv = Rectf())
    {
        Font::CharacterInfo glyph;
        glyph.index = character;
        glyph.width = advance;
        glyph.vert = vert;
        glyph.uv = uv;
        return glyph;
    }

    Texture2D* Atlas(const Font& font) const { return dynamic_instanceID_cast<Texture2D*>(font.GetTexture().GetInstanceID()); }

    // The uploads of glyph images into the font's atlas (not the clearing of the whole texture).
    std::vector<SubUpload> GlyphUploads(const Font& font) const
    {
        std::vector<SubUpload> glyphs;
        const Texture2D* atlas = Atlas(font);
        for (const SubUpload& upload : device.subUploads)
            if (atlas != nullptr && upload.texture == atlas->GetTextureID() && !IsClear(upload))
                glyphs.push_back(upload);
        return glyphs;
    }

    // The sizes the atlas was cleared at, one for each time it was emptied.
    std::vector<std::pair<int, int> > Clears(const Font& font) const
    {
        std::vector<std::pair<int, int> > sizes;
        const Texture2D* atlas = Atlas(font);
        for (const SubUpload& upload : device.subUploads)
            if (atlas != nullptr && upload.texture == atlas->GetTextureID() && IsClear(upload))
                sizes.push_back(std::make_pair(upload.width, upload.height));
        return sizes;
    }

    // The first character's quad of a layout's mesh is drawn from the glyph's texture rectangle
    // (corner 3 at its origin, corner 1 at the opposite corner).
    static void ExpectFirstQuadDrawsGlyph(Font& font, const Mesh& mesh, uint32_t character)
    {
        Rectf vert;
        Rectf uv;
        bool flipped = false;
        ASSERT_TRUE(font.HasCharacterInTexture(character, 0, 0));
        font.GetCharacterRenderInfo(character, 0, 0, vert, uv, flipped);
        ASSERT_GE(mesh.GetVertexCount(), 4u);
        std::vector<Vector2f> uvs(mesh.GetVertexCount());
        mesh.ExtractUvArray(0, uvs.data());
        EXPECT_EQ(uvs[3], Vector2f(uv.x, uv.y));
        EXPECT_EQ(uvs[1], Vector2f(uv.x + uv.width, uv.y + uv.height));
    }

    TextureRecordingDevice device;

private:
    // A clear covers the whole texture with zeros from its corner.
    static bool IsClear(const SubUpload& upload)
    {
        if (upload.x != 0 || upload.y != 0 || upload.width < 256)
            return false;
        for (uint8_t pixel : upload.pixels)
            if (pixel != 0)
                return false;
        return true;
    }

    FontTest::FontFolder m_Folder;
    std::vector<Object*> m_Made;
    int m_SavedMaxTextureSize = 0;
    bool m_OnRecordingDevice = true;
};
