// Test support for fonts: the stored fields of a font as each stored version held them, written
// here field by field with their type names (not through Font's own Transfer), read into a font
// by the engine's readers; a font folder of DejaVu files for the installed-font lookup; and glyphs
// as FreeType itself renders them from a font file.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "PlatformDependent/Linux/FontFolders.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/OSFontLookup.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Utilities/FileUtilities.h"

namespace FontTest
{
const char* const kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

inline std::string DejaVuFile(const char* name)
{
    return std::string(kDejaVuFolder) + "/" + name;
}

struct GlyphImage
{
    uint32_t width = 0;
    uint32_t rows = 0;
    int left = 0;
    int top = 0;
    float advance = 0.0f;
    std::vector<uint8_t> pixels;
};

// The glyph as FreeType renders it from the file, monochrome bitmaps spread to 0 and 255 here.
inline GlyphImage RenderDirectly(const std::string& path, uint32_t character, int size, FT_Fixed xx, FT_Fixed xy, FT_Int32 loadFlags)
{
    GlyphImage image;
    FT_Library library = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    EXPECT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << path;
    FT_Matrix matrix = { xx, xy, 0, 0x10000 };
    FT_Set_Transform(face, &matrix, nullptr);
    EXPECT_EQ(FT_Set_Char_Size(face, 0, size * 64, 72, 72), 0);
    EXPECT_EQ(FT_Load_Char(face, character, loadFlags), 0);
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP)
    {
        EXPECT_EQ(FT_Render_Glyph(slot, (FT_Render_Mode)((loadFlags >> 16) & 15)), 0);
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    image.width = bitmap.width;
    image.rows = bitmap.rows;
    image.left = slot->bitmap_left;
    image.top = slot->bitmap_top;
    image.advance = std::floor((float)slot->advance.x / 64.0f + 0.5f);
    for (uint32_t y = 0; y < bitmap.rows; ++y)
        for (uint32_t x = 0; x < bitmap.width; ++x)
        {
            const uint8_t* row = bitmap.buffer + y * bitmap.pitch;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                image.pixels.push_back((row[x / 8] & (0x80 >> (x % 8))) != 0 ? 255 : 0);
            else
                image.pixels.push_back(row[x]);
        }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return image;
}

// The ascent and line height in pixels of a font file's face at a size (one point is one pixel).
inline void MeasureFace(const std::string& path, int size, float& ascent, float& lineSpacing)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << path;
    ASSERT_EQ(FT_Set_Char_Size(face, 0, size * 64, 72, 72), 0);
    ascent = (float)face->size->metrics.ascender / 64.0f;
    lineSpacing = (float)face->size->metrics.height / 64.0f;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// An object reference as stored without file references: the instance ID and a 0.
struct StoredReference
{
    int32_t m_FileID = 0;
    int32_t m_PathID = 0;

    explicit StoredReference(int32_t instanceID = 0) : m_FileID(instanceID) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FileID, "m_FileID", kMetaHiddenField);
        transfer.Transfer(m_PathID, "m_PathID", kMetaHiddenField);
    }
};

struct StoredFontReference : StoredReference
{
    explicit StoredFontReference(int32_t instanceID = 0) : StoredReference(instanceID) {}
    static const char* GetTypeString() { return "PPtr<Font>"; }
};

// One table entry: version 2 stores the advance, version 1 did not.
template<int kVersion>
struct StoredCharacterInfo
{
    uint32_t index = 0;
    Rectf uv;
    Rectf vert;
    float width = 0.0f;
    bool flipped = false;

    static const char* GetTypeString() { return "CharacterInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kVersion);
        transfer.Transfer(index, "index");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        if (kVersion >= 2)
            transfer.Transfer(width, "width");
        transfer.Transfer(flipped, "flipped");
        transfer.Align();
    }
};

typedef std::pair<std::pair<uint16_t, uint16_t>, float> StoredKerningPair;

// The fields of a font in stored order. Versions 3 and lower end after the pixel scale with the
// character grid; version 4 has the dynamic-font fields instead.
template<int kVersion>
struct StoredFont
{
    KorvaStr m_Name = "stored";
    int32_t m_AsciiStartOffset = 0;
    float m_Kerning = 1.0f;
    float m_LineSpacing = 0.1f;
    int32_t m_CharacterSpacing = 1;
    int32_t m_CharacterPadding = 0;
    int32_t m_ConvertCase = 0;
    StoredReference m_DefaultMaterial;
    std::vector<StoredCharacterInfo<kVersion >= 2 ? 2 : 1> > m_CharacterRects;
    StoredReference m_Texture;
    std::vector<StoredKerningPair> m_KerningValues;
    float m_PixelScale = 0.1f;
    // Versions 3 and lower.
    bool m_GridFont = false;
    int32_t m_FontCountX = 0;
    int32_t m_FontCountY = 0;
    std::vector<std::pair<int32_t, float> > m_PerCharacterKerning;
    // Version 4.
    std::vector<char> m_FontData;
    float m_FontSize = 0.0f;
    float m_Ascent = 0.0f;
    uint32_t m_DefaultStyle = 0;
    std::vector<KorvaStr> m_FontNames;
    std::vector<StoredFontReference> m_FallbackFonts;
    int32_t m_FontRenderingMode = 0;

    static const char* GetTypeString() { return "Font"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kVersion);
        transfer.Transfer(m_Name, "m_Name", kMetaHiddenField);
        transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
        transfer.Transfer(m_Kerning, "m_Kerning");
        transfer.Transfer(m_LineSpacing, "m_LineSpacing");
        transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
        transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
        transfer.Transfer(m_ConvertCase, "m_ConvertCase");
        transfer.TransferWithTypeString(m_DefaultMaterial, "m_DefaultMaterial", "PPtr<Material>");
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
        transfer.TransferWithTypeString(m_Texture, "m_Texture", "PPtr<Texture>", kMetaHiddenField);
        transfer.TransferWithTypeString(m_KerningValues, "m_KerningValues", "map", kMetaHiddenField);
        transfer.Transfer(m_PixelScale, "m_PixelScale", kMetaHiddenField);
        transfer.Align();
        if (kVersion <= 3)
        {
            transfer.Transfer(m_GridFont, "m_GridFont");
            if (m_GridFont)
            {
                transfer.Transfer(m_FontCountX, "m_FontCountX");
                transfer.Transfer(m_FontCountY, "m_FontCountY");
                transfer.Transfer(m_PerCharacterKerning, "m_PerCharacterKerning");
            }
            return;
        }
        transfer.Transfer(m_FontData, "m_FontData", kMetaHiddenField);
        transfer.Align();
        transfer.Transfer(m_FontSize, "m_FontSize", kMetaHiddenField);
        transfer.Transfer(m_Ascent, "m_Ascent", kMetaHiddenField);
        transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", kMetaHiddenField);
        transfer.Transfer(m_FontNames, "m_FontNames", kMetaHiddenField);
        transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kMetaHiddenField);
        transfer.Align();
        transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
    }

    void SetFontFile(const std::string& path)
    {
        std::string bytes;
        EXPECT_TRUE(ReadStringFromFile(&bytes, path)) << path;
        m_FontData.assign(bytes.begin(), bytes.end());
    }
};

template<class T>
TypeTree Describe(T& stored)
{
    return ObjectTransferTest::DescribeStored(stored, "Font");
}

// The record read into the font by the tolerant reader with the record's own type tree.
template<class T>
bool ReadStored(Font& font, T& stored)
{
    const dynamic_array<uint8_t> bytes = SerializeTest::WriteToBytes<false>(stored);
    return ObjectTransferTest::ReadWithTree(font, Describe(stored), SerializeTest::ToVector(bytes));
}

// A dynamic font of the current version as the fast reader reads it.
inline StoredFont<4> DynamicRecord(std::vector<KorvaStr> names, int fontSize = 16)
{
    StoredFont<4> stored;
    stored.m_ConvertCase = Font::kDynamicFont;
    stored.m_FontNames = std::move(names);
    stored.m_FontSize = (float)fontSize;
    return stored;
}

// A folder of its own that the installed-font lookup searches alone; the index is rebuilt on
// the next face request.
class FontFolder
{
public:
    void Make()
    {
        m_Path = testing::TempDir() + "Fonts_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name();
        DeleteFileOrDirectory(m_Path);
        ASSERT_TRUE(CreateDirectory(m_Path));
        SetFontFolders({ m_Path });
        DynamicFontMap::StaticDestroy();
    }
    void Remove()
    {
        SetFontFolders({});
        DynamicFontMap::StaticDestroy();
        if (!m_Path.empty())
            DeleteFileOrDirectory(m_Path);
        m_Path.clear();
    }
    // Copies DejaVu files into the folder, or into a folder below it.
    void Copy(const std::vector<const char*>& names, const std::string& subFolder = std::string())
    {
        const std::string target = subFolder.empty() ? m_Path : m_Path + "/" + subFolder;
        ASSERT_TRUE(CreateDirectoryRecursive(target));
        for (const char* name : names)
            CopyAs(DejaVuFile(name), target + "/" + name);
    }
    void CopyAs(const std::string& source, const std::string& target)
    {
        std::string bytes;
        ASSERT_TRUE(ReadStringFromFile(&bytes, source)) << source;
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), (int64_t)bytes.size(), target)) << target;
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};
}
