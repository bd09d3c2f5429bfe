// Font: the asset (class ID 128) every piece of engine text takes its glyphs from. A static font
// is a fixed table of character rectangles into a texture made offline; a dynamic font
// (m_ConvertCase -2) holds a TrueType/OpenType file and family names, renders glyphs with
// FreeType on demand and keeps them in a glyph atlas. This holds the stored form (version 4 and
// the conversions of older layouts), the character table and its lookups, kerning and line
// spacing; faces and glyph rendering are DynamicFontData's, the glyph atlas FontAtlas.cpp's.
#pragma once

#include <cstdint>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Filters/Misc/DynamicFontData.h"
#include "Runtime/IMGUI/TextFormatting.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/SerializeUtility.h"

class SafeBinaryRead;
class Texture;
class Texture2D;
namespace Korva
{
class Material;
}

class Font : public NamedObject
{
    REGISTER_DERIVED_CLASS(Font, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        // m_ConvertCase of a dynamic font.
        kDynamicFont = -2,
        kUpperCase = 1,
        kLowerCase = 2
    };
    enum
    {
        kStyleBold = 1,
        kStyleItalic = 2
    };

    // One glyph. The first six fields are laid out as the script's CharacterInfo expects.
    struct CharacterInfo
    {
        // Character code minus m_AsciiStartOffset; all bits set in a stored table entry stand for
        // the entry's position in the table.
        uint32_t index = 0xFFFFFFFFu;
        // Texture rectangle, normalised; a negative height runs downward.
        Rectf uv;
        // Quad from the pen position in pixels, y up: (x, y) is the top left, the height negative.
        Rectf vert;
        // Advance in pixels before m_Kerning.
        float width = 0.0f;
        // Pixel size the glyph was made for; 0 is m_FontSize. Not stored.
        int32_t size = 0;
        // Style bits the glyph was made for. Not stored.
        uint32_t style = 0;
        // Font::s_FrameCount when the glyph was last asked for. Not stored.
        uint32_t lastUsedFrame = 0;
        // Stored rotated in the texture.
        bool flipped = false;

        DECLARE_SERIALIZE(CharacterInfo)
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);

        // The same glyph: index, size and style.
        bool operator==(const CharacterInfo& other) const { return index == other.index && size == other.size && style == other.style; }
        bool operator<(const CharacterInfo& other) const;
    };
    typedef dynamic_array<CharacterInfo> CharacterInfos;

    // (previous, next) character codes of a kerning pair, and its amount in pixels.
    typedef std::pair<uint16_t, uint16_t> KerningPair;
    typedef std::pair<KerningPair, float> KerningValue;
    // Stored order: by the low byte of the first code read as a signed byte, then the same of the
    // second. The stored table is kept in its stored order.
    struct KerningCompare
    {
        bool operator()(const KerningPair& a, const KerningPair& b) const;
    };
    typedef dynamic_array<KerningValue> KerningValues;

    Font(MemLabelId label, ObjectCreationMode mode);
    ~Font() override;

    void Reset() override;
    // Converts an old table into pixels, builds the lookup tables, opens a dynamic font's faces
    // and empties its atlas; unless loaded from a file, every text mesh is rebuilt.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // FreeType starts and stops with the class.
    static void InitializeClass();
    static void CleanupClass();

    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }

    // ---- characters ----
    // The table index of a character: after case conversion, minus m_AsciiStartOffset.
    int GetGlyphNo(uint32_t character) const;
    bool HasCharacter(uint32_t character, int size = 0, uint32_t style = 0);
    // A dynamic font can render every code from the space on.
    static bool HasCharacterDynamic(uint32_t character) { return character >= 32; }
    // Whether the glyph is in the table (a dynamic font's: in its atlas); marks it used this frame.
    bool HasCharacterInTexture(uint32_t character, int size, uint32_t style);
    // Advance × m_Kerning, 0 for a glyph not in the table.
    float GetCharacterWidth(uint32_t character, int size = 0, uint32_t style = 0) const;
    float GetTabWidth() const;
    // Quad, texture rectangle and rotation; all zero and false for a glyph not in the table.
    void GetCharacterRenderInfo(uint32_t character, int size, uint32_t style, Rectf& vert, Rectf& uv, bool& flipped) const;
    void GetCharacterRenderInfo(uint32_t character, Rectf& vert, Rectf& uv, bool& flipped) const;
    // The line height at a size (0: the font's own).
    float GetLineSpacing(int size = 0) const;
    // Rebuilds the direct and sorted lookup tables from m_CharacterRects.
    void CacheRects();
    const CharacterInfos& GetCharacterRects() const { return m_CharacterRects; }
    // Replaces the table and rebuilds the lookups.
    void SetCharacterRects(const CharacterInfos& characters);

    // ---- kerning ----
    const KerningValues& GetKerningValues() const { return m_KerningValues; }
    void SetKerningValues(const KerningValues& values) { m_KerningValues = values; }
    // The amount for the pair (previous, next), or null when the table has none.
    const float* FindKerning(uint32_t previous, uint32_t next) const;

    // ---- dynamic fonts ----
    const FontNames& GetFontNames() const { return m_FontNames; }
    // Dynamic fonts only; any change empties the atlas.
    void SetFontNames(const FontNames& names);
    const FallbackFonts& GetFallbackFonts() const { return m_FallbackFonts; }
    // The embedded font file; the faces opened over the previous bytes are closed.
    void SetFontData(const void* bytes, size_t byteCount);
    const dynamic_array<char>& GetFontData() const { return m_FontData; }
    DynamicFontData& GetDynamicFontData() { return m_DynamicData; }
    // Opens the embedded font file's face under its family name (and again as regular).
    void SetupDynamicFont();
    // One glyph rendered with FreeType: 8-bit coverage rows valid until the next glyph is
    // rendered, or null (outputs then untouched when no face has the character).
    uint8_t* GetCharacterBitmap(uint32_t& width, uint32_t& height, uint32_t& pitch, Rectf& vert, float& advance, uint32_t character, int size, uint32_t style);

    // ---- the glyph atlas of a dynamic font ----
    // A candidate top-left corner inside the tile being packed; those nearest the tile's corner
    // come first.
    struct TexturePosition
    {
        int x;
        int y;
        bool operator<(const TexturePosition& other) const
        {
            const int sum = x + y;
            const int otherSum = other.x + other.y;
            return sum != otherSum ? sum < otherSum : x < other.x;
        }
    };
    struct IntRect
    {
        int x;
        int y;
        int width;
        int height;
    };
    typedef std::set<TexturePosition, std::less<TexturePosition>, stl_allocator<TexturePosition, kMemFontId> > TexturePositions;
    // Puts every (character, size, style) of the text that is missing into the atlas, the sizes and
    // styles of the rich-text changes included; when the atlas is full it is rebuilt with this
    // frame's glyphs, then grown. True when every glyph is there; always true for a static font.
    bool CacheFontForText(const uint16_t* text, int length, int size, uint32_t style, const TextFormatChanges& changes);
    // Renders one glyph and packs it; false when the whole texture is full.
    bool AddCharacterToTexture(uint32_t character, int size, uint32_t style);
    // Empties the atlas (glyphs, texture and packer); false when the texture is missing, is no
    // Texture2D, cannot be made, or would exceed the largest atlas. True for a static font.
    bool ResetCachedTexture();
    // Appends a glyph to the table and its lookups.
    void AddCharacterInfoEntry(const Rectf& uv, const Rectf& vert, float advance, int character, bool flipped, int size, uint32_t style);
    // Extends the text by every glyph used this frame; the sizes and styles get one entry per
    // unit, -1 for the text's own units.
    void CollectAllUsedCharacters(dynamic_array<uint16_t>& text, dynamic_array<int>& sizes, dynamic_array<int>& styles) const;
    void ResetPackingData();
    bool IsRectFree(const IntRect& rect) const;
    // Doubles the narrower side and lets the tile grow for the largest size of the text.
    void GrowTexture(int largestSize);
    uint32_t GetTexWidth() const { return m_TexWidth; }
    uint32_t GetTexHeight() const { return m_TexHeight; }
    uint32_t GetTileSize() const { return m_TileSize; }
    uint32_t GetTileIndex() const { return m_TileIndex; }
    // The candidate corners of the tile being filled, and the slots taken in it.
    const TexturePositions& GetTexturePositions() const { return m_TexturePositions; }
    const dynamic_array<IntRect>& GetPlacedRects() const { return m_PlacedRects; }

    // ---- settings ----
    PPtr<Texture> GetTexture() const { return m_Texture; }
    void SetTexture(PPtr<Texture> texture) { m_Texture = texture; }
    PPtr<Korva::Material> GetMaterial() const { return m_DefaultMaterial; }
    // Stores the material's instance ID; null stores 0.
    void SetMaterial(PPtr<Korva::Material> material) { m_DefaultMaterial = material; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    float GetAscent() const { return m_Ascent; }
    void SetAscent(float ascent) { m_Ascent = ascent; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    int GetConvertCase() const { return m_ConvertCase; }
    void SetConvertCase(int convertCase) { m_ConvertCase = convertCase; }
    int GetAsciiStartOffset() const { return m_AsciiStartOffset; }
    float GetKerning() const { return m_Kerning; }
    int GetCharacterSpacing() const { return m_CharacterSpacing; }
    int GetCharacterPadding() const { return m_CharacterPadding; }
    uint32_t GetDefaultStyle() const { return m_DefaultStyle; }
    int GetFontRenderingMode() const { return m_FontRenderingMode; }
    // The size of one font pixel in text-mesh units.
    float GetPixelScale() const { return m_PixelScale; }
    void SetPixelScale(float scale) { m_PixelScale = scale; }

    // Frames ended so far; glyphs record when they were last asked for by it.
    static uint32_t s_FrameCount;

private:
    // Where the key of a lookup leads: the glyph of the direct or the sorted table, an empty glyph
    // for an empty direct entry, or null.
    const CharacterInfo* FindCharacter(uint32_t character, int size, uint32_t style) const;
    uint32_t ConvertCase(uint32_t character) const;
    // Older layouts, read by the tolerant reader only: the character grid of version 3 and lower.
    void ReadGridFont(SafeBinaryRead& transfer);
    void ConvertOldPixelScale();
    static int FontSizeFromStored(float stored);
    void CloseFaces();
    // The atlas texture, or null when m_Texture does not resolve to a Texture2D.
    Texture2D* GetAtlasTexture() const;
    // The packing position of a slot, searched from the cursor, in this tile or the next ones.
    bool FindFreeSlot(int width, int height, IntRect& slot);
    // The first candidate from the cursor on where the slot is free.
    bool FindInTile(int width, int height, IntRect& slot);
    // A glyph of the direct or sorted table of exactly this key, whatever its advance.
    bool HasCachedEntry(uint32_t character, int size, uint32_t style) const;
    void InvokeTextureRebuildCallback();

    int32_t m_AsciiStartOffset;
    float m_Kerning;
    float m_LineSpacing;
    int32_t m_CharacterSpacing;
    int32_t m_CharacterPadding;
    int32_t m_ConvertCase;
    PPtr<Korva::Material> m_DefaultMaterial;
    CharacterInfos m_CharacterRects;
    PPtr<Texture> m_Texture;
    KerningValues m_KerningValues;
    float m_PixelScale;
    dynamic_array<char> m_FontData;
    int32_t m_FontSize;
    float m_Ascent;
    uint32_t m_DefaultStyle;
    FontNames m_FontNames;
    FallbackFonts m_FallbackFonts;
    int32_t m_FontRenderingMode;

    // Positions in m_CharacterRects (so that a lookup marks the stored glyph as used): of the
    // glyphs of index 0 to 255 at size 0 and style 0 by index (-1: none), and of every other glyph
    // in glyph order.
    dynamic_array<int32_t> m_DirectCharacters;
    dynamic_array<int32_t> m_SortedCharacters;
    // The size the atlas texture is made with; the side of the square tiles it is cut into, filled
    // one after another row by row; the candidate corners of the tile, where the next search
    // starts, and the slots taken in it.
    uint32_t m_TexWidth;
    uint32_t m_TexHeight;
    uint32_t m_TileSize;
    uint32_t m_TileIndex;
    TexturePositions m_TexturePositions;
    TexturePositions::iterator m_PositionCursor;
    dynamic_array<IntRect> m_PlacedRects;
    DynamicFontData m_DynamicData;
};

template<class TransferFunction>
void Font::CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(width, "width");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
    // Before version 2 the quad's width was the advance.
    if (transfer.IsReading() && !transfer.IsCurrentVersion())
        width = vert.width;
}

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    // The faces may rest on the font data about to be replaced.
    if (transfer.IsReading())
        CloseFaces();
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.TransferWithTypeString(m_DefaultMaterial, "m_DefaultMaterial", "PPtr<Material>");
    if (IsDynamic())
    {
        // A dynamic font's table is its atlas: stored tables are dropped and none is written.
        CharacterInfos stored(kMemTempAlloc);
        transfer.Transfer(stored, "m_CharacterRects");
    }
    else
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    transfer.TransferWithTypeString(m_Texture, "m_Texture", "PPtr<Texture>", kMetaHiddenField);
    transfer.TransferWithTypeString(m_KerningValues, "m_KerningValues", "map", kMetaHiddenField);
    // Version 1 measured the line spacing without the line itself.
    if (transfer.IsOldVersion(1))
        m_LineSpacing += 1.0f;
    transfer.Transfer(m_PixelScale, "m_PixelScale", kMetaHiddenField);
    transfer.Align();
    if constexpr (std::is_same<TransferFunction, SafeBinaryRead>::value)
    {
        if (transfer.IsVersionSmallerOrEqual(3))
            ReadGridFont(transfer);
    }
    transfer.Transfer(m_FontData, "m_FontData", kMetaHiddenField);
    transfer.Align();
    // Stored as a float, held as an integer.
    float storedFontSize = (float)m_FontSize;
    transfer.Transfer(storedFontSize, "m_FontSize", kMetaHiddenField);
    if (transfer.IsReading())
        m_FontSize = FontSizeFromStored(storedFontSize);
    transfer.Transfer(m_Ascent, "m_Ascent", kMetaHiddenField);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", kMetaHiddenField);
    transfer.Transfer(m_FontNames, "m_FontNames", kMetaHiddenField);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kMetaHiddenField);
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
}
