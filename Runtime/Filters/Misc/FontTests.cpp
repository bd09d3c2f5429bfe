// Tests of the font asset: its stored form of version 4 against the fields and bytes the format
// pins, the conversions of versions 1 to 3 (line spacing, grid fonts, old table entries), the
// character key (size, style, case) with the direct and sorted tables, kerning pairs, line
// spacing, and the refusals of bad stored data.
#include "Runtime/Filters/Misc/Font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Filters/Misc/FontTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
using FontTest::StoredCharacterInfo;
using FontTest::StoredFont;

// Appends the bit pattern, not the converted number: 1.5f goes in as 0x3FC00000. memcpy reads the
// bits without breaking the aliasing rules.
void AppendFloat(std::vector<uint8_t>& bytes, float value)
{
    uint32_t raw;
    memcpy(&raw, &value, 4);
    ObjectTransferTest::AppendInt(bytes, (int32_t)raw);
}

// Keeps the stored order x, y, width, height, 16 bytes in all.
void AppendRect(std::vector<uint8_t>& bytes, const Rectf& rect)
{
    AppendFloat(bytes, rect.x);
    AppendFloat(bytes, rect.y);
    AppendFloat(bytes, rect.width);
    AppendFloat(bytes, rect.height);
}

// The box is derived from the advance, starting at the origin with a negative height, so tests can
// tell glyphs apart by the advance alone. Size 0 and style 0 are the key under which static fonts
// are looked up.
Font::CharacterInfo Glyph(uint32_t index, float advance, int size = 0, uint32_t style = 0)
{
    Font::CharacterInfo glyph;
    glyph.index = index;
    glyph.width = advance;
    glyph.size = size;
    glyph.style = style;
    glyph.vert = Rectf(0.0f, 0.0f, advance, -advance);
    return glyph;
}

// Fixture that owns the objects its tests make and captures the log, so a test can check both the
// result and the messages it caused.
class FontAsset : public ObjectRegistryFixture
{
protected:
    void TearDown() override
    {
        // The objects are destroyed before the base fixture is torn down, while the registry it
        // set up is still there.
        for (Object* object : m_Made)
            DestroySingleObject(object);
        ObjectRegistryFixture::TearDown();
    }

    // The cast is unchecked, so classID has to name the class T, as in
    // Make<Texture2D>(kTexture2DClassID). The fixture keeps ownership of the result; a test must
    // not destroy it.
    template<class T = Font>
    T* Make(int classID = kFontClassID)
    {
        T* object = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        object->Reset();
        m_Made.push_back(object);
        return object;
    }

    // A static font with the given table, woken as loaded from a file.
    Font* MakeStatic(const Font::CharacterInfos& table, int asciiStartOffset = 0, int convertCase = 0)
    {
        StoredFont<4> stored;
        stored.m_AsciiStartOffset = asciiStartOffset;
        stored.m_ConvertCase = convertCase;
        Font* font = Make();
        EXPECT_TRUE(FontTest::ReadStored(*font, stored));
        // The table is set after the read, which would otherwise replace it with the empty table
        // of the record, and before the wake, so that AwakeFromLoad finds it as it would find a
        // loaded one.
        font->SetCharacterRects(table);
        font->AwakeFromLoad(kAwakeLoadedFromDisk);
        return font;
    }

    std::vector<Object*> m_Made;
    TestLogCapture log;
};
}

TEST_F(FontAsset, TheStoredFormHasTheFieldsTypesAndFlagsOfVersion4)
{
    Font* font = Make();
    StoredFont<4> stored;
    stored.m_CharacterRects.resize(1);
    stored.m_KerningValues.resize(1);
    stored.m_FontNames.resize(1);
    stored.m_FallbackFonts.resize(1);
    const TypeTree written = ObjectTransferTest::GenerateObjectTree(*font);
    const TypeTree expected = FontTest::Describe(stored);
    std::string writtenText, expectedText;
    written.DebugPrint(writtenText);
    expected.DebugPrint(expectedText);
    // The trees are compared as printed text, so a failure shows which field, type or flag
    // differs.
    EXPECT_EQ(writtenText, expectedText);
    EXPECT_EQ(written.m_Version, 4);
    for (const TypeTree& field : written.m_Children)
    {
        // The version of an entry belongs to the element type inside the container, not to the
        // field itself. A missing field would slip through this loop, but the text comparison
        // above already catches that.
        if (strcmp(field.m_Name.c_str(), "m_CharacterRects") == 0)
        {
            EXPECT_EQ(GetElementTypeFromContainer(field).m_Version, 2);
        }
    }
}

// Three forms of one record must agree: the bytes written out by hand, the bytes Font writes after
// reading them, and the bytes StoredFont writes. Most values differ from the defaults, so a
// skipped or swapped field shows up.
TEST_F(FontAsset, Version4RoundTripsAndATableEntryTakes44Bytes)
{
    StoredFont<4> stored;
    stored.m_Name = "F";
    stored.m_AsciiStartOffset = 32;
    stored.m_Kerning = 1.5f;
    stored.m_LineSpacing = 12.0f;
    stored.m_CharacterPadding = 2;
    stored.m_ConvertCase = 1;
    stored.m_PixelScale = 0.25f;
    stored.m_FontSize = 16.0f;
    stored.m_Ascent = 13.0f;
    stored.m_DefaultStyle = 2;
    stored.m_FontRenderingMode = 3;
    StoredCharacterInfo<2> entry;
    entry.index = 33;
    entry.uv = Rectf(0.125f, 0.25f, 0.5f, -0.75f);
    entry.vert = Rectf(1.0f, 2.0f, 3.0f, -4.0f);
    entry.width = 5.0f;
    entry.flipped = true;
    stored.m_CharacterRects.push_back(entry);
    stored.m_KerningValues.push_back({ { 'A', 'V' }, -1.5f });

    // The bytes of the format, field by field.
    std::vector<uint8_t> bytes;
    // A string is its length followed by its characters, padded to 4 bytes: 1, then 'F' and three
    // zeros.
    ObjectTransferTest::AppendInt(bytes, 1);
    bytes.insert(bytes.end(), { 'F', 0, 0, 0 });
    for (int32_t value : { 32 })
        ObjectTransferTest::AppendInt(bytes, value);
    AppendFloat(bytes, 1.5f);
    AppendFloat(bytes, 12.0f);
    // In order: character spacing 1, padding 2, case 1, the two halves of the empty material
    // reference, the table count 1, and the index 33 of the single entry.
    for (int32_t value : { 1, 2, 1, 0, 0, 1, 33 })
        ObjectTransferTest::AppendInt(bytes, value);
    const size_t entryStart = bytes.size();
    AppendRect(bytes, entry.uv);
    AppendRect(bytes, entry.vert);
    AppendFloat(bytes, 5.0f);
    // The flag takes one byte, and the Align at the end of an entry adds three.
    bytes.insert(bytes.end(), { 1, 0, 0, 0 });
    // entryStart lies behind the index, hence the + 4: index 4, uv 16, vert 16, advance 4, flag
    // with padding 4, together 44.
    EXPECT_EQ(bytes.size() - entryStart + 4, 44u);
    // The empty texture reference (0, 0) and then the number of kerning pairs.
    for (int32_t value : { 0, 0, 1 })
        ObjectTransferTest::AppendInt(bytes, value);
    // Both codes of a pair are 16 bits wide with the low byte first; the amount follows as a
    // float.
    bytes.insert(bytes.end(), { 'A', 0, 'V', 0 });
    AppendFloat(bytes, -1.5f);
    AppendFloat(bytes, 0.25f);
    // The count of font data bytes. With none stored, nothing has to be padded before the font
    // size.
    ObjectTransferTest::AppendInt(bytes, 0);
    AppendFloat(bytes, 16.0f);
    AppendFloat(bytes, 13.0f);
    // Default style 2, no font names, no fallback fonts, rendering mode 3.
    for (int32_t value : { 2, 0, 0, 3 })
        ObjectTransferTest::AppendInt(bytes, value);

    Font* font = Make();
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*font, bytes));
    font->AwakeFromLoad(kAwakeLoadedFromDisk);
    // Written after the wake, so nothing AwakeFromLoad sets up may leak into the stored form.
    EXPECT_EQ(ObjectTransferTest::WriteObject<false>(*font), bytes);
    EXPECT_EQ(SerializeTest::ToVector(SerializeTest::WriteToBytes<false>(stored)), bytes);

    EXPECT_EQ(font->GetAsciiStartOffset(), 32);
    EXPECT_EQ(font->GetFontSize(), 16);
    EXPECT_EQ(font->GetCharacterPadding(), 2);
    EXPECT_EQ(font->GetDefaultStyle(), 2u);
    EXPECT_EQ(font->GetFontRenderingMode(), 3);
    ASSERT_EQ(font->GetCharacterRects().size(), 1u);
    const Font::CharacterInfo& read = font->GetCharacterRects()[0];
    EXPECT_EQ(read.index, 33u);
    EXPECT_EQ(read.uv, entry.uv);
    EXPECT_EQ(read.vert, entry.vert);
    EXPECT_TRUE(read.flipped);
    // Character 65 is entry 33, read through the kerning multiplier.
    EXPECT_FLOAT_EQ(font->GetCharacterWidth('A'), 7.5f);
    ASSERT_NE(font->FindKerning('A', 'V'), nullptr);
    EXPECT_FLOAT_EQ(*font->FindKerning('A', 'V'), -1.5f);

    // The same record through the tolerant reader.
    Font* tolerant = Make();
    ASSERT_TRUE(FontTest::ReadStored(*tolerant, stored));
    // This font is not woken, so the read alone must already give the full stored form.
    EXPECT_EQ(ObjectTransferTest::WriteObject<false>(*tolerant), bytes);
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();
}

TEST_F(FontAsset, ADynamicFontDropsAStoredTableAndWritesNone)
{
    StoredFont<4> stored = FontTest::DynamicRecord({ "DejaVu Sans" });
    stored.m_CharacterRects.resize(3);
    Font* font = Make();
    ASSERT_TRUE(FontTest::ReadStored(*font, stored));
    // Checked before any wake: the read itself drops the three entries.
    EXPECT_TRUE(font->GetCharacterRects().empty());
    // The expected bytes come from the same record with a table count of 0; everything else must
    // survive unchanged.
    stored.m_CharacterRects.clear();
    EXPECT_EQ(ObjectTransferTest::WriteObject<false>(*font), SerializeTest::ToVector(SerializeTest::WriteToBytes<false>(stored)));
}

TEST_F(FontAsset, OlderVersionsAreConverted)
{
    // Version 1 measured the line without the line itself; its entries had no advance of their own.
    StoredFont<1> first;
    first.m_LineSpacing = 11.0f;
    StoredCharacterInfo<1> oldEntry;
    oldEntry.index = 65;
    oldEntry.vert = Rectf(0.0f, 0.0f, 6.0f, -8.0f);
    first.m_CharacterRects.push_back(oldEntry);
    first.m_PixelScale = 1.0f;
    Font* font = Make();
    ASSERT_TRUE(FontTest::ReadStored(*font, first));
    font->AwakeFromLoad(kAwakeLoadedFromDisk);
    // The stored 11 comes out as 12, one more for the line itself.
    EXPECT_FLOAT_EQ(font->GetLineSpacing(), 12.0f);
    // With no stored advance, the width 6 of the vert box serves as one; the default kerning of 1
    // leaves it as it is.
    EXPECT_FLOAT_EQ(font->GetCharacterWidth('A'), 6.0f);

    StoredFont<2> second;
    second.m_LineSpacing = 11.0f;
    Font* unchanged = Make();
    ASSERT_TRUE(FontTest::ReadStored(*unchanged, second));
    // Version 2 already stores the full spacing, so the addition made for version 1 must not be
    // applied here.
    EXPECT_FLOAT_EQ(unchanged->GetLineSpacing(), 11.0f);
}

TEST_F(FontAsset, AVersion3GridFontBecomesATableInPixelsOfItsTexture)
{
    Texture2D* texture = Make<Texture2D>(kTexture2DClassID);
    // 256 by 128 pixels under a grid of 16 by 8 give cells of 16 by 16 pixels. The texture has to
    // have its size before the font is read and woken, since the cells are measured by it.
    ASSERT_TRUE(texture->InitTexture(256, 128, kTexFormatAlpha8, 0, 1));
    StoredFont<3> stored;
    stored.m_AsciiStartOffset = 32;
    stored.m_LineSpacing = 1.25f;
    stored.m_Texture = FontTest::StoredReference(texture->GetInstanceID());
    stored.m_GridFont = true;
    stored.m_FontCountX = 16;
    stored.m_FontCountY = 8;
    // The last stored advance of a cell wins; codes outside the grid are ignored.
    stored.m_PerCharacterKerning = { { 32 + 5, 0.25f }, { 32 + 5, 0.5f }, { 10, 2.0f }, { 32 + 500, 2.0f } };
    Font* font = Make();
    ASSERT_TRUE(FontTest::ReadStored(*font, stored));
    // Counted before the wake, so the read must already have made the 16 * 8 = 128 entries.
    ASSERT_EQ(font->GetCharacterRects().size(), 128u);
    font->AwakeFromLoad(kAwakeLoadedFromDisk);

    const float w = 256.0f / 16.0f;
    // Grid fonts store lengths in cell widths. With w = 16 the scale becomes 1/16 and the spacing
    // 1.25 * 16 = 20 pixels.
    EXPECT_FLOAT_EQ(font->GetPixelScale(), 1.0f / w);
    EXPECT_FLOAT_EQ(font->GetLineSpacing(), 1.25f * w);
    const Font::CharacterInfos& table = font->GetCharacterRects();
    for (uint32_t i = 0; i < 128; ++i)
    {
        // The index is the cell number, not the character code; the start offset stays in force
        // and is subtracted on lookup.
        EXPECT_EQ(table[i].index, i);
        EXPECT_EQ(table[i].vert, Rectf(0.0f, 0.0f, w, -w)) << i;
        EXPECT_FLOAT_EQ(table[i].width, i == 5 ? 0.5f * w : w) << i;
    }
    // Cell 17 is column 1 of row 1, counted from the top.
    EXPECT_FLOAT_EQ(table[17].uv.x, 1.0f / 16.0f);
    // v runs upwards while rows count downwards, so the lower edge of row 1 is at 1 - 2/8 = 0.75,
    // with a height of 1/8.
    EXPECT_FLOAT_EQ(table[17].uv.y, 0.75f);
    EXPECT_FLOAT_EQ(table[17].uv.width, 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(table[17].uv.height, 0.125f);
    Rectf vert, uv;
    bool flipped = true;
    // Code 49 is entry 17. flipped starts as true, so finding it false proves that the call wrote
    // it.
    font->GetCharacterRenderInfo(32 + 17, vert, uv, flipped);
    EXPECT_EQ(uv, table[17].uv);
    EXPECT_FALSE(flipped);
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();
}

TEST_F(FontAsset, GridsThatCannotBeMeasuredAreRefusedWithoutDividingByZero)
{
    const struct
    {
        const char* name;
        // The last row has 10,000,000,000 cells, a product that does not fit into 32 bits, so the
        // refusal must not depend on a wrapped result.
        int countX, countY;
    } refused[] = { { "no columns", 0, 8 }, { "negative rows", 16, -1 }, { "more cells than codes", 100000, 100000 } };
    for (const auto& row : refused)
    {
        SCOPED_TRACE(row.name);
        log.Clear();
        StoredFont<3> stored;
        stored.m_GridFont = true;
        stored.m_FontCountX = row.countX;
        stored.m_FontCountY = row.countY;
        // Two stored entries are added so that the empty table below shows they are dropped along
        // with the grid.
        stored.m_CharacterRects.resize(2);
        Font* font = Make();
        // A refused grid does not fail the read: the font loads with an empty table and one
        // message in the log.
        ASSERT_TRUE(FontTest::ReadStored(*font, stored));
        font->AwakeFromLoad(kAwakeLoadedFromDisk);
        EXPECT_TRUE(font->GetCharacterRects().empty());
        // The record holds the default scale 0.1, so a 1 here was set while loading.
        EXPECT_FLOAT_EQ(font->GetPixelScale(), 1.0f);
        EXPECT_EQ(log.Count("character grid"), 1) << log.Text();
    }

    // A grid on a texture without pixels keeps the cells at one pixel.
    Texture2D* empty = Make<Texture2D>(kTexture2DClassID);
    StoredFont<3> stored;
    stored.m_LineSpacing = 2.0f;
    // This texture never had InitTexture called, so it offers no size to divide by the grid.
    stored.m_Texture = FontTest::StoredReference(empty->GetInstanceID());
    stored.m_GridFont = true;
    stored.m_FontCountX = 4;
    stored.m_FontCountY = 4;
    Font* font = Make();
    ASSERT_TRUE(FontTest::ReadStored(*font, stored));
    font->AwakeFromLoad(kAwakeLoadedFromDisk);
    // With cells one pixel wide the scale is 1/1 and the spacing 2 * 1, while all 4 * 4 = 16
    // entries are still made.
    EXPECT_FLOAT_EQ(font->GetPixelScale(), 1.0f);
    ASSERT_EQ(font->GetCharacterRects().size(), 16u);
    EXPECT_EQ(font->GetCharacterRects()[3].vert, Rectf(0.0f, 0.0f, 1.0f, -1.0f));
    EXPECT_FLOAT_EQ(font->GetLineSpacing(), 2.0f);
}

TEST_F(FontAsset, StoredCountsAreBoundedByTheBytesThatRemain)
{
    StoredFont<4> stored = FontTest::DynamicRecord({ "A" });
    stored.m_Name = "F";
    std::vector<uint8_t> good = SerializeTest::ToVector(SerializeTest::WriteToBytes<false>(stored));
    // The kerning count: after the name (8 bytes), six 4-byte fields, the material (8), the table
    // count and the texture (8).
    const size_t kerningCount = 8 + 24 + 8 + 4 + 8;
    // The kerning count (4) and the pixel scale (4) lie between the two, so this is offset 52 + 8
    // = 60, already a multiple of 4 and so without padding.
    const size_t fontDataCount = kerningCount + 8;
    for (size_t at : { kerningCount, fontDataCount })
    {
        std::vector<uint8_t> bytes = good;
        // Low byte first, these four bytes make 0x7FFFFFFF, the largest signed 32-bit count. It is
        // positive, so a check for negative counts alone would let it through to a huge
        // allocation.
        bytes[at] = 0xFF;
        bytes[at + 1] = 0xFF;
        bytes[at + 2] = 0xFF;
        bytes[at + 3] = 0x7F;
        Font* font = Make();
        EXPECT_FALSE(ObjectTransferTest::ReadObject<false>(*font, bytes)) << at;
        // A failed read must leave neither container partly filled.
        EXPECT_TRUE(font->GetKerningValues().empty());
        EXPECT_TRUE(font->GetFontData().empty());
    }
}

TEST_F(FontAsset, TheDirectTableTakesTheLaterDuplicateAndTheSortedOneTheEarlier)
{
    // 'A' is found through the direct table and 300 through the sorted one. Each duplicate has its
    // own advance, so the width tells which entry won.
    Font::CharacterInfos table(kMemTempAlloc);
    table.push_back(Glyph('A', 1.0f));
    table.push_back(Glyph('A', 2.0f));
    table.push_back(Glyph(300, 3.0f));
    table.push_back(Glyph(300, 4.0f));
    // Index -1 at position 4 stands for the character of that position.
    table.push_back(Glyph(0xFFFFFFFFu, 5.0f));
    Font* font = MakeStatic(table);
    EXPECT_FLOAT_EQ(font->GetCharacterWidth('A'), 2.0f);
    EXPECT_FLOAT_EQ(font->GetCharacterWidth(300), 3.0f);
    EXPECT_FLOAT_EQ(font->GetCharacterWidth(4), 5.0f);
    // The placeholder index is replaced in the table itself. Finding it at position 4, behind the
    // entries for 300, also shows that the table keeps its order.
    EXPECT_EQ(font->GetCharacterRects()[4].index, 4u);
    // A character without an entry measures 0 rather than failing.
    EXPECT_FLOAT_EQ(font->GetCharacterWidth('B'), 0.0f);
    EXPECT_FALSE(font->HasCharacter('B'));

    Font::CharacterInfos offsetTable(kMemTempAlloc);
    // Entry i has the advance i + 1, so with offset 32 code 39 is entry 7 and measures 8, while
    // code 40 is one past the end.
    for (int i = 0; i < 8; ++i)
        offsetTable.push_back(Glyph(0xFFFFFFFFu, (float)(i + 1)));
    Font* offset = MakeStatic(offsetTable, 32);
    EXPECT_FLOAT_EQ(offset->GetCharacterWidth(32 + 7), 8.0f);
    EXPECT_TRUE(offset->HasCharacter(32 + 7));
    EXPECT_FALSE(offset->HasCharacter(32 + 8));
    EXPECT_EQ(offset->GetGlyphNo(32 + 7), 7);
}

TEST_F(FontAsset, CaseConversionChangesOnlyASCIILetters)
{
    // Each letter is present in one case only, so a conversion that is missed or made wrongly
    // changes the width. U+0161 has the low byte 0x61 of 'a': cut to 8 bits it would become 'A'
    // and measure 1 instead of 4.
    Font::CharacterInfos table(kMemTempAlloc);
    table.push_back(Glyph('A', 1.0f));
    table.push_back(Glyph('b', 2.0f));
    table.push_back(Glyph(0xE9, 3.0f));
    table.push_back(Glyph(0x161, 4.0f));
    const struct
    {
        const char* name;
        int convertCase;
        uint32_t character;
        float width;
    } cases[] = {
        { "upper: a is A", Font::kUpperCase, 'a', 1.0f },
        { "upper: b has no B", Font::kUpperCase, 'b', 0.0f },
        { "lower: B is b", Font::kLowerCase, 'B', 2.0f },
        { "lower: A has no a", Font::kLowerCase, 'A', 0.0f },
        { "none: a stays a", 0, 'a', 0.0f },
        // Codes of 256 and more, and those of 128 to 255, keep their value.
        { "upper: U+0161 is not A", Font::kUpperCase, 0x161, 4.0f },
        { "upper: U+0141 is not A", Font::kUpperCase, 0x141, 0.0f },
        { "upper: e acute stays", Font::kUpperCase, 0xE9, 3.0f },
    };
    for (const auto& row : cases)
    {
        // The case setting comes from the stored record, so each row needs a font of its own.
        Font* font = MakeStatic(table, 0, row.convertCase);
        EXPECT_FLOAT_EQ(font->GetCharacterWidth(row.character), row.width) << row.name;
    }
}

TEST_F(FontAsset, KerningPairsMatchOnTheirWholeCodes)
{
    StoredFont<4> stored;
    // In stored order: by the low bytes read as signed bytes; 0x141 and 'A' share a low byte.
    stored.m_KerningValues = { { { 0xE9, 'A' }, 0.5f }, { { 'A', 'V' }, -1.0f }, { { 0x141, 'V' }, -2.0f }, { { 'T', 'o' }, -3.0f } };
    Font* font = Make();
    ASSERT_TRUE(FontTest::ReadStored(*font, stored));
    const struct
    {
        // The rows not found each match a stored pair in part: 0x341 shares the low byte of 'A',
        // 0x156 that of 'V', and the last row is a stored pair turned round.
        uint32_t previous, next;
        bool found;
        float amount;
    } cases[] = {
        { 'A', 'V', true, -1.0f },
        { 0x141, 'V', true, -2.0f },
        { 'T', 'o', true, -3.0f },
        { 0xE9, 'A', true, 0.5f },
        { 0x341, 'V', false, 0.0f },
        { 'A', 0x156, false, 0.0f },
        { 'V', 'A', false, 0.0f },
    };
    for (const auto& row : cases)
    {
        const float* amount = font->FindKerning(row.previous, row.next);
        // Stops here on a mismatch, since the amount can be compared only where a pair was both
        // expected and found.
        ASSERT_EQ(amount != nullptr, row.found) << row.previous << " " << row.next;
        if (amount != nullptr)
        {
            EXPECT_FLOAT_EQ(*amount, row.amount) << row.previous << " " << row.next;
        }
    }
}

TEST_F(FontAsset, LineSpacingScalesWithTheRequestedSize)
{
    StoredFont<4> stored;
    stored.m_LineSpacing = 18.0f;
    stored.m_FontSize = 16.0f;
    Font* font = Make();
    ASSERT_TRUE(FontTest::ReadStored(*font, stored));
    // Size 0 asks for the font's own size and gives the stored spacing.
    EXPECT_FLOAT_EQ(font->GetLineSpacing(0), 18.0f);
    // 18 * 32 / 16 = 36.
    EXPECT_FLOAT_EQ(font->GetLineSpacing(32), 36.0f);
    stored.m_FontSize = 0.0f;
    Font* sizeless = Make();
    ASSERT_TRUE(FontTest::ReadStored(*sizeless, stored));
    // A stored size of 0 cannot be a divisor, so the spacing is returned unscaled whatever size is
    // asked for.
    EXPECT_FLOAT_EQ(sizeless->GetLineSpacing(32), 18.0f);
}

TEST_F(FontAsset, StaticFontsRefuseSizesStylesAndNames)
{
    Font::CharacterInfos table(kMemTempAlloc);
    table.push_back(Glyph('A', 7.0f));
    Font* font = MakeStatic(table);
    log.Clear();
    // The override is ignored, not refused outright: the caller still gets the stored width 7, and
    // each of the two calls logs one message.
    EXPECT_FLOAT_EQ(font->GetCharacterWidth('A', 24, 0), 7.0f);
    EXPECT_FLOAT_EQ(font->GetCharacterWidth('A', 0, Font::kStyleBold), 7.0f);
    EXPECT_EQ(log.Count("Font size and style overrides are only supported for dynamic fonts."), 2) << log.Text();
    // A static font has one size and one style: the same lookups at size 0 log nothing.
    log.Clear();
    EXPECT_TRUE(font->HasCharacterInTexture('A', 0, 0));
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();

    FontNames names;
    names.push_back("DejaVu Sans");
    font->SetFontNames(names);
    EXPECT_EQ(log.Count("Font.names can only be set for dynamic fonts."), 1) << log.Text();
    // The message alone is not enough; the names must also have been left out.
    EXPECT_TRUE(font->GetFontNames().empty());
}

TEST_F(FontAsset, ADynamicFontWithoutNamesUsesArial)
{
    Font* font = Make();
    StoredFont<4> stored = FontTest::DynamicRecord({});
    ASSERT_TRUE(FontTest::ReadStored(*font, stored));
    font->AwakeFromLoad(kAwakeLoadedFromDisk);
    // Missing names do not stop the font from loading: it is reported once and the list is filled
    // with a single fallback.
    EXPECT_EQ(log.Count("Font does not contain font names!"), 1) << log.Text();
    ASSERT_EQ(font->GetFontNames().size(), 1u);
    EXPECT_EQ(font->GetFontNames()[0], "Arial");
    // Every code from the space on can be rendered by a dynamic font.
    EXPECT_TRUE(font->HasCharacter(' '));
    EXPECT_FALSE(font->HasCharacter('\n'));
}

TEST_F(FontAsset, ALookupMarksTheStoredGlyphAsUsedThisFrame)
{
    Font::CharacterInfos table(kMemTempAlloc);
    // One code for the direct table and one for the sorted one, because both lookups have to mark
    // the entry they find.
    table.push_back(Glyph('A', 1.0f));
    table.push_back(Glyph(400, 1.0f));
    Font* font = MakeStatic(table);
    // The frame counter is static and shared by all fonts, so it is set back to 0 at the end. The
    // checks between are EXPECTs, which do not leave the test early, so the reset is reached even
    // when one fails.
    Font::s_FrameCount = 41;
    EXPECT_TRUE(font->HasCharacterInTexture('A', 0, 0));
    EXPECT_TRUE(font->HasCharacterInTexture(400, 0, 0));
    EXPECT_EQ(font->GetCharacterRects()[0].lastUsedFrame, 41u);
    EXPECT_EQ(font->GetCharacterRects()[1].lastUsedFrame, 41u);
    Font::s_FrameCount = 0;
}

TEST_F(FontAsset, NewFontNamesEmptyADynamicFontsAtlasAndTheSameNamesDoNot)
{
    StoredFont<4> stored = FontTest::DynamicRecord({ "DejaVu Sans", "DejaVu Serif" });
    Font* font = Make();
    ASSERT_TRUE(FontTest::ReadStored(*font, stored));
    Font::CharacterInfos glyphs(kMemTempAlloc);
    glyphs.push_back(Glyph('A', 9.0f, 16));
    // The rows build on each other, as each is compared with the names the row before it left. The
    // first must repeat the stored list, and the last removes a name from the swapped one.
    const struct
    {
        const char* name;
        std::vector<const char*> names;
        bool emptied;
    } cases[] = {
        { "the same names", { "DejaVu Sans", "DejaVu Serif" }, false },
        { "another order", { "DejaVu Serif", "DejaVu Sans" }, true },
        { "one name fewer", { "DejaVu Serif" }, true },
    };
    for (const auto& row : cases)
    {
        // The glyph is put back for every row; otherwise a table emptied by one row would look
        // emptied by the next.
        font->SetCharacterRects(glyphs);
        FontNames names;
        for (const char* name : row.names)
            names.push_back(name);
        font->SetFontNames(names);
        EXPECT_EQ(font->GetCharacterRects().empty(), row.emptied) << row.name;
        EXPECT_EQ(font->GetFontNames(), names) << row.name;
    }
}
