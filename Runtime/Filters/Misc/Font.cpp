// The font asset: construction and waking, the character key of every lookup (size, style and
// case), the direct and sorted glyph tables, kerning pairs, line spacing, font names, and the
// conversions of older stored layouts.
#include "Runtime/Filters/Misc/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/Misc/FreeTypeLibrary.h"
#include "Runtime/Filters/Misc/OSFontLookup.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Indices 0 to 255, at the font's own size and in regular style, are answered by array position;
// other glyphs go through the sorted table.
const int kDirectCharacterCount = 256;
const int kDefaultAtlasSize = 256;
// A grid holds at most one cell for each 16-bit character code.
const int64_t kMaxGridCells = 65536;
const char kDefaultFontName[] = "Arial";

// What an empty direct entry answers: index -1, no advance, no quad.
const Font::CharacterInfo kEmptyCharacter;

// A character code and the advance stored for it, as ReadGridFont reads them.
typedef dynamic_array<std::pair<int32_t, float> > PerCharacterKerning;
}

// HasCharacterInTexture stamps this value on each glyph it finds, as the frame of its last use.
uint32_t Font::s_FrameCount = 0;

// CacheRects sorts by this order and FindCharacter searches by it, so a change here has to keep
// glyphs that compare equal next to each other.
bool Font::CharacterInfo::operator<(const CharacterInfo& other) const
{
    if (index != other.index)
        return index < other.index;
    if (size != other.size)
        return size < other.size;
    return style < other.style;
}

// Only the low byte of each code counts, and it is compared as signed: 0xE9 is -23 and sorts
// before 'A' (65), while 0x141 ties with 0x41. m_KerningValues must be in exactly this order, or
// the binary search in FindKerning misses pairs.
bool Font::KerningCompare::operator()(const KerningPair& a, const KerningPair& b) const
{
    const int8_t firstA = (int8_t)(a.first & 0xFF);
    const int8_t firstB = (int8_t)(b.first & 0xFF);
    if (firstA != firstB)
        return firstA < firstB;
    return (int8_t)(a.second & 0xFF) < (int8_t)(b.second & 0xFF);
}

// The direct table is filled with -1 from the start, so FindCharacter has valid slots to read even
// before CacheRects has run.
Font::Font(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_AsciiStartOffset(0)
    , m_Kerning(1.0f)
    , m_LineSpacing(0.1f)
    , m_CharacterSpacing(1)
    , m_CharacterPadding(0)
    , m_ConvertCase(0)
    , m_CharacterRects(MemLabelId(kMemFontId))
    , m_KerningValues(MemLabelId(kMemFontId))
    , m_PixelScale(0.1f)
    , m_FontData(MemLabelId(kMemFontId))
    , m_FontSize(0)
    , m_Ascent(0.0f)
    , m_DefaultStyle(0)
    , m_FontRenderingMode(0)
    , m_DirectCharacters(kDirectCharacterCount, -1, MemLabelId(kMemFontId))
    , m_SortedCharacters(MemLabelId(kMemFontId))
    , m_TexWidth(kDefaultAtlasSize)
    , m_TexHeight(kDefaultAtlasSize)
    , m_TileSize(1)
    , m_TileIndex(0)
    , m_PlacedRects(MemLabelId(kMemFontId))
{
    ResetPackingData();
}

Font::~Font()
{
}

void Font::Reset()
{
    Super::Reset();
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

void Font::InitializeClass()
{
    GetFontsManager::StaticInitialize();
    FreeTypeLibrary::Initialize();
}

void Font::CleanupClass()
{
    // Teardown runs against the start order: the fonts manager was started before FreeType and is
    // destroyed last.
    FreeTypeLibrary::Cleanup();
    DynamicFontMap::StaticDestroy();
    GetFontsManager::StaticDestroy();
}

// The range test is negated so that NaN, which fails every comparison, is caught too; converting
// such a value to int would be undefined. 16.9 gives 16 and -3.7 gives -3.
int Font::FontSizeFromStored(float stored)
{
    // Truncated toward zero; a value no int can hold reads as 0.
    if (!(stored > -2147483648.0f && stored < 2147483648.0f))
        return 0;
    return (int)stored;
}

void Font::CloseFaces()
{
    m_DynamicData.CloseAllFaces();
}

// ---- the character key ----

uint32_t Font::ConvertCase(uint32_t character) const
{
    // Only codes below 256 have a case here: any other code keeps its upper bits.
    if (character >= 256)
        return character;
    // Only the 26 ASCII letters change, by clearing one bit: 'a' (0x61) becomes 'A' (0x41). An
    // accented letter such as 0xE9 stays as it is.
    if (m_ConvertCase == kUpperCase && character >= 'a' && character <= 'z')
        return character & ~0x20u;
    if (m_ConvertCase == kLowerCase && character >= 'A' && character <= 'Z')
        return character | 0x20u;
    return character;
}

int Font::GetGlyphNo(uint32_t character) const
{
    // The result can be negative: with an offset of 32, 'A' gives 33 and code 10 gives -22.
    return (int)(ConvertCase(character) - (uint32_t)m_AsciiStartOffset);
}

// There are two kinds of miss: an empty direct slot returns the shared empty glyph, and a failed
// search returns null. Callers have to allow for both. The pointer leads into m_CharacterRects and
// holds only until that array changes.
const Font::CharacterInfo* Font::FindCharacter(uint32_t character, int size, uint32_t style) const
{
    // Glyphs at the font's own size are keyed with size 0, so in a font of size 16 a request for
    // 16 and one for 0 find the same entry.
    int keySize = size == m_FontSize ? 0 : size;
    if (!IsDynamic() && (keySize != 0 || style != 0))
    {
        // After the error the search goes on with the default key, so a static font still answers
        // with its ordinary glyph.
        ErrorStringObject("Font size and style overrides are only supported for dynamic fonts.", this);
        keySize = 0;
        style = 0;
    }
    // The subtraction wraps for a code below the offset: with offset 32, code 10 becomes
    // 4294967274. That fails the direct range test, so no slot outside the table is read.
    const uint32_t index = ConvertCase(character) - (uint32_t)m_AsciiStartOffset;
    if (index < (uint32_t)kDirectCharacterCount && keySize == 0 && style == 0)
    {
        const int32_t position = m_DirectCharacters[index];
        return position >= 0 ? &m_CharacterRects[(size_t)position] : &kEmptyCharacter;
    }
    CharacterInfo key;
    key.index = index;
    key.size = keySize;
    key.style = style;
    // The table holds positions, and each comparison looks the glyph up through them. It is valid
    // only if CacheRects has run since the glyphs last changed.
    const int32_t* found = std::lower_bound(m_SortedCharacters.begin(), m_SortedCharacters.end(), key,
        [this](int32_t position, const CharacterInfo& glyph) { return m_CharacterRects[(size_t)position] < glyph; });
    // The search gives the first glyph not ordered before the key, which may be a different one,
    // so equality is checked as well.
    if (found == m_SortedCharacters.end() || !(m_CharacterRects[(size_t)*found] == key))
        return nullptr;
    return &m_CharacterRects[(size_t)*found];
}

bool Font::HasCharacter(uint32_t character, int size, uint32_t style)
{
    // For a dynamic font the character alone decides; size and style play no part in the answer.
    if (IsDynamic())
        return HasCharacterDynamic(character);
    return HasCharacterInTexture(character, size, style);
}

bool Font::HasCharacterInTexture(uint32_t character, int size, uint32_t style)
{
    const CharacterInfo* found = FindCharacter(character, size, style);
    // An empty direct entry, or a direct glyph without an advance, counts as missing.
    if (found == nullptr || found == &kEmptyCharacter || (found->index < (uint32_t)kDirectCharacterCount && found->size == 0 && found->style == 0 && found->width == 0.0f))
        return false;
    // The cast may write because the constant empty glyph was ruled out above. The stamp changes
    // no key field, so the sorted order holds.
    const_cast<CharacterInfo*>(found)->lastUsedFrame = s_FrameCount;
    return true;
}

float Font::GetCharacterWidth(uint32_t character, int size, uint32_t style) const
{
    const CharacterInfo* found = FindCharacter(character, size, style);
    // m_Kerning is a factor on the advance. A missing glyph has width 0, whichever kind of miss it
    // was.
    return found != nullptr ? found->width * m_Kerning : 0.0f;
}

float Font::GetTabWidth() const
{
    return GetCharacterWidth(32, 0, 0);
}

void Font::GetCharacterRenderInfo(uint32_t character, int size, uint32_t style, Rectf& vert, Rectf& uv, bool& flipped) const
{
    const CharacterInfo* found = FindCharacter(character, size, style);
    // An empty direct slot is not null and passes on its own empty rectangles, so the outputs are
    // set on either path.
    if (found == nullptr)
    {
        vert = Rectf();
        uv = Rectf();
        flipped = false;
        return;
    }
    vert = found->vert;
    uv = found->uv;
    flipped = found->flipped;
}

void Font::GetCharacterRenderInfo(uint32_t character, Rectf& vert, Rectf& uv, bool& flipped) const
{
    GetCharacterRenderInfo(character, 0, 0, vert, uv, flipped);
}

float Font::GetLineSpacing(int size) const
{
    // The spacing grows with the requested size: a stored 20 at font size 16 gives 40 at size 32.
    // A zero on either side falls back to the stored value, which also avoids dividing by zero.
    if (size != 0 && m_FontSize != 0)
        return (float)size * m_LineSpacing / (float)m_FontSize;
    return m_LineSpacing;
}

// ---- the tables ----

void Font::CacheRects()
{
    // Both tables hold positions in m_CharacterRects, so they are rebuilt whenever that array
    // changes. Clearing first makes the resize write -1 to each slot and leaves no old position
    // behind.
    m_DirectCharacters.clear();
    m_DirectCharacters.resize_initialized(kDirectCharacterCount, -1);
    m_SortedCharacters.clear();
    for (size_t position = 0; position < m_CharacterRects.size(); ++position)
    {
        CharacterInfo& entry = m_CharacterRects[position];
        // An index with all bits set means none was given, and the glyph's place in the array
        // becomes its index.
        if (entry.index == 0xFFFFFFFFu)
            entry.index = (uint32_t)position;
        // A later duplicate overwrites an earlier one here.
        if (entry.index < (uint32_t)kDirectCharacterCount && entry.size == 0 && entry.style == 0)
            m_DirectCharacters[entry.index] = (int32_t)position;
        else
            m_SortedCharacters.push_back((int32_t)position);
    }
    // Of equal glyphs in the sorted table the first one stays.
    const CharacterInfos& glyphs = m_CharacterRects;
    // The stable sort keeps equal glyphs in array order, which is what makes the first of them the
    // survivor; the erase below then drops the rest from the table but not from m_CharacterRects.
    std::stable_sort(m_SortedCharacters.begin(), m_SortedCharacters.end(),
        [&glyphs](int32_t a, int32_t b) { return glyphs[(size_t)a] < glyphs[(size_t)b]; });
    int32_t* end = std::unique(m_SortedCharacters.begin(), m_SortedCharacters.end(),
        [&glyphs](int32_t a, int32_t b) { return glyphs[(size_t)a] == glyphs[(size_t)b]; });
    m_SortedCharacters.erase(end, m_SortedCharacters.end());
}

void Font::SetCharacterRects(const CharacterInfos& characters)
{
    m_CharacterRects = characters;
    CacheRects();
}

const float* Font::FindKerning(uint32_t previous, uint32_t next) const
{
    // The key keeps 16 bits of each code, but the loop compares the full values: 0x10041 searches
    // among the pairs of 0x41, matches none of them and does not kern.
    const KerningPair key((uint16_t)previous, (uint16_t)next);
    const KerningCompare compare;
    const KerningValue* found = std::lower_bound(m_KerningValues.begin(), m_KerningValues.end(), key,
        [&compare](const KerningValue& entry, const KerningPair& pair) { return compare(entry.first, pair); });
    // The stored order looks at low bytes only: among the pairs it holds equal, the one of both
    // whole codes answers, so that a code above 255 does not kern as its low byte.
    for (; found != m_KerningValues.end() && !compare(key, found->first); ++found)
        if ((uint32_t)found->first.first == previous && (uint32_t)found->first.second == next)
            return &found->second;
    return nullptr;
}

// ---- dynamic fonts ----

void Font::SetFontNames(const FontNames& names)
{
    if (!IsDynamic())
    {
        ErrorStringObject("Font.names can only be set for dynamic fonts.", this);
        return;
    }
    // Unchanged names return early and keep the cached texture. The sizes are compared first, so
    // that std::equal cannot run past the end of m_FontNames.
    if (names.size() == m_FontNames.size() && std::equal(names.begin(), names.end(), m_FontNames.begin()))
        return;
    m_FontNames = names;
    ResetCachedTexture();
}

void Font::SetFontData(const void* bytes, size_t byteCount)
{
    // Faces close before the bytes are replaced, because FreeType reads a face opened from memory
    // out of the caller's buffer for as long as it is open.
    CloseFaces();
    const char* data = static_cast<const char*>(bytes);
    m_FontData.assign(data, data + byteCount);
}

// ---- waking ----

void Font::ConvertOldPixelScale()
{
    // The font's own texture is preferred, and the main texture of its material stands in when
    // there is none.
    Texture* texture = m_Texture;
    if (texture == nullptr)
    {
        if (Korva::Material* material = m_DefaultMaterial)
            texture = material->GetTexture(Tintcraft::FastPropertyName("_MainTex"));
    }
    // The old scale is minus the number of grid columns. With -16 and a texture 256 wide the new
    // scale is 16 / 256 = 0.0625, so one cell measures 1 / 0.0625 = 16 pixels.
    const int dataWidth = texture != nullptr ? texture->GetDataWidth() : 0;
    // Without a texture of some width there is nothing to measure the cells by.
    float scale = dataWidth > 0 ? -m_PixelScale / (float)dataWidth : 1.0f;
    if (!std::isfinite(scale) || scale <= 0.0f)
        scale = 1.0f;
    // The scale is positive from here on, so a later waking does not convert the same glyphs
    // again.
    m_PixelScale = scale;
    for (CharacterInfo& entry : m_CharacterRects)
    {
        // In the example each quad becomes 16 wide and 16 downward, and an advance of 1 becomes
        // 16. The line spacing below is divided the same way to stay in the same unit.
        entry.vert = Rectf(0.0f, 0.0f, 1.0f / scale, -1.0f / scale);
        entry.width = entry.width / scale;
    }
    m_LineSpacing = m_LineSpacing / scale;
}

void Font::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Each of these scales or places every glyph of every text in the font.
    if ((mode & kAwakeLoadedFromDisk) != 0)
    {
        // The checks come before ConvertOldPixelScale, which divides the line spacing by the new
        // scale.
        CheckStoredFinite(*this, "m_Kerning", m_Kerning, 1.0f);
        CheckStoredFinite(*this, "m_LineSpacing", m_LineSpacing, 0.1f);
        CheckStoredFinite(*this, "m_Ascent", m_Ascent, 0.0f);
    }
    Super::AwakeFromLoad(mode);
    if (m_PixelScale < 0.0f)
        ConvertOldPixelScale();
    CacheRects();
    if (IsDynamic())
    {
        // At least one name must be present before the dynamic setup runs, so an empty list is
        // reported and given the default.
        if (m_FontNames.empty())
        {
            ErrorStringObject("Font does not contain font names!", this);
            m_FontNames.push_back(KorvaStr(kDefaultFontName));
        }
        SetupDynamicFont();
        ResetCachedTexture();
    }
    // Text meshes are updated only when the font wakes for a reason other than loading from disk.
    if ((mode & kAwakeLoadedFromDisk) == 0)
        ApplyToAllTextMeshes();
}

// ---- older layouts ----

void Font::ReadGridFont(SafeBinaryRead& transfer)
{
    bool gridFont = false;
    transfer.Transfer(gridFont, "m_GridFont");
    if (!gridFont)
        return;
    int32_t countX = 0;
    int32_t countY = 0;
    transfer.Transfer(countX, "m_FontCountX");
    transfer.Transfer(countY, "m_FontCountY");
    PerCharacterKerning perCharacterKerning(kMemTempAlloc);
    transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");

    // The product is taken in 64 bits: 70000 x 70000 would overflow an int and could slip under
    // the limit.
    const int64_t cellCount = (int64_t)countX * (int64_t)countY;
    if (countX <= 0 || countY <= 0 || cellCount > kMaxGridCells)
    {
        ErrorStringObject(Format("The font \"%s\" stores a character grid of %d x %d cells, which cannot be read; the font has no characters.", GetName(), countX, countY), this);
        m_CharacterRects.clear();
        // A positive scale keeps AwakeFromLoad from running the old-scale conversion on a font
        // without characters.
        m_PixelScale = 1.0f;
        return;
    }
    // The negative sign marks the glyphs as still measured in cells. AwakeFromLoad sees it and
    // converts them by the width of the texture.
    m_PixelScale = -(float)countX;

    // The last stored advance of a cell wins.
    dynamic_array<float> advances((size_t)cellCount, 1.0f, kMemTempAlloc);
    for (const std::pair<int32_t, float>& entry : perCharacterKerning)
    {
        // Stored codes count from the font's first character: with offset 32, code 65 sets cell
        // 33. Codes outside the grid are ignored.
        const int64_t cell = (int64_t)entry.first - (int64_t)m_AsciiStartOffset;
        if (cell >= 0 && cell < cellCount)
            advances[(size_t)cell] = entry.second;
    }
    const float cellWidth = 1.0f / (float)countX;
    const float cellHeight = 1.0f / (float)countY;
    for (int64_t i = 0; i < cellCount; ++i)
    {
        // Cells run left to right and then down. In a 16 x 16 grid cell 33 is column 1, row 2, so
        // its uv starts at x 0.0625; the top edge is at 0.875 and y is 0.8125, because v counts
        // upward.
        const uint16_t column = (uint16_t)(i % countX);
        const uint16_t row = (uint16_t)(i / countX);
        CharacterInfo cell;
        cell.index = (uint32_t)i;
        cell.uv.x = (float)column * cellWidth;
        const float top = 1.0f - (float)row * cellHeight;
        cell.uv.y = top - cellHeight;
        cell.uv.width = (cell.uv.x + cellWidth) - cell.uv.x;
        cell.uv.height = top - cell.uv.y;
        // A quad of one cell by one cell, standing in until ConvertOldPixelScale knows the cell's
        // size in pixels.
        cell.vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
        cell.width = advances[(size_t)i];
        m_CharacterRects.push_back(cell);
    }
}

IMPLEMENT_CLASS(Font)
IMPLEMENT_OBJECT_SERIALIZE(Font)

IMPLEMENT_REGISTER_CLASS(Font, &Font::InitializeClass, nullptr, &Font::CleanupClass)
