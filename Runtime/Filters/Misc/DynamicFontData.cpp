// A dynamic font's faces and glyphs: opening the embedded font file, the face search through the
// font's own faces, its fallback fonts, the installed fonts and the fallback names, and one
// glyph rendered by FreeType at a size and style (missing bold and italic faces imitated by a
// transform).
#include "Runtime/Filters/Misc/DynamicFontData.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FreeTypeLibrary.h"
#include "Runtime/Filters/Misc/OSFontLookup.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char kUnreadableFamilyName[] = "Unreadeable font name.";
const char kBuiltinFontName[] = "Arial.ttf";

// The size in pixels up to which the system renders text without anti-aliasing; -1 until read.
int antiAliasingTreshold = -1;

// The system's threshold: this platform keeps no global preference for it, which reads as unset.
int GetAntiAliasingThreshold()
{
    if (antiAliasingTreshold < 0)
        antiAliasingTreshold = 4;
    return antiAliasingTreshold;
}

Font* GetBuiltinFont()
{
    BuiltinResourceManager* resources = GetBuiltinResourceManagerPtr();
    if (resources == nullptr)
        return nullptr;
    return static_cast<Font*>(resources->GetResource(kFontClassID, kBuiltinFontName));
}

void RemoveFirst(KorvaStr& name, const char* part, int styleBit, int& style)
{
    const size_t at = name.find(part);
    if (at == KorvaStr::npos)
        return;
    name.erase(at, strlen(part));
    style |= styleBit;
}
}

bool FontRef::operator<(const FontRef& other) const
{
    const int byName = family.compare(other.family);
    if (byName != 0)
        return byName < 0;
    return style < other.style;
}

int GetLoadTarget(int size, int renderingMode)
{
    switch (renderingMode)
    {
        case 0:
            return FT_LOAD_NO_HINTING;
        case 1:
            return FT_LOAD_DEFAULT;
        case 2:
            return FT_LOAD_TARGET_MONO;
        case 3:
            return size > GetAntiAliasingThreshold() ? FT_LOAD_NO_HINTING : FT_LOAD_TARGET_MONO;
        default:
            ErrorString("Unknown font rendering mode.");
            return FT_LOAD_NO_HINTING;
    }
}

DynamicFontData::~DynamicFontData()
{
    CloseAllFaces();
}

void DynamicFontData::CloseAllFaces()
{
    // Faces of a library that has been shut down were freed with it.
    const bool libraryAlive = FreeTypeLibrary::Get() != nullptr && m_LibraryGeneration == FreeTypeLibrary::GetGeneration();
    if (libraryAlive)
        for (FaceMap::value_type& entry : m_Faces)
            if (entry.second != nullptr)
                FT_Done_Face(entry.second);
    m_Faces.clear();
}

void DynamicFontData::AddFace(const FontRef& ref, FontFace face)
{
    if (m_LibraryGeneration != FreeTypeLibrary::GetGeneration())
    {
        CloseAllFaces();
        m_LibraryGeneration = FreeTypeLibrary::GetGeneration();
    }
    FaceMap::iterator found = m_Faces.find(ref);
    if (found == m_Faces.end())
    {
        m_Faces.insert(std::make_pair(ref, face));
        return;
    }
    if (found->second != nullptr && found->second != face)
        FT_Done_Face(found->second);
    found->second = face;
}

bool DynamicFontData::FindFace(const FontRef& ref, FontFace& face) const
{
    face = nullptr;
    if (m_LibraryGeneration != FreeTypeLibrary::GetGeneration())
        return false;
    FaceMap::const_iterator found = m_Faces.find(ref);
    if (found == m_Faces.end())
        return false;
    face = found->second;
    return true;
}

FontFace DynamicFontData::GetFaceForFontRef(const FontRef& ref, const FallbackFonts& fallbacks)
{
    FontFace face = nullptr;
    if (FindFace(ref, face))
        return face;
    // Only the faces a fallback font has opened itself, not its files or its own fallbacks.
    for (const PPtr<Font>& fallback : fallbacks)
    {
        Font* font = fallback;
        if (font != nullptr && &font->GetDynamicFontData() != this && font->GetDynamicFontData().FindFace(ref, face))
            return face;
    }
    FT_Library library = FreeTypeLibrary::Get();
    if (library == nullptr)
        return nullptr;
    if (!DynamicFontMap::Exists())
        ReadFontFiles();
    const OSFont* installed = DynamicFontMap::Find(ref);
    if (installed == nullptr || installed->path.empty())
        return nullptr;
    if (FT_New_Face(library, installed->path.c_str(), installed->index, &face) != 0)
        face = nullptr;
    AddFace(ref, face);
    return face;
}

FontFace DynamicFontData::GetFaceForCharacterIfAvailableInFont(const FontRef& ref, const FallbackFonts& fallbacks, uint32_t character)
{
    FontFace face = GetFaceForFontRef(ref, fallbacks);
    if (face != nullptr && FT_Get_Char_Index(face, character) != 0)
        return face;
    if (ref.style == 0)
        return nullptr;
    face = GetFaceForFontRef(FontRef(ref.family, 0), fallbacks);
    if (face != nullptr && FT_Get_Char_Index(face, character) != 0)
        return face;
    return nullptr;
}

FontFace DynamicFontData::GetFaceForCharacter(const FontNames& names, const FallbackFonts& fallbacks, uint32_t style, uint32_t character)
{
    for (const KorvaStr& name : names)
    {
        if (FontFace face = GetFaceForCharacterIfAvailableInFont(FontRef(name, (int)style), fallbacks, character))
            return face;
        // "Family Bold" and "Family Italic" name a style of "Family".
        KorvaStr reduced = name;
        int reducedStyle = (int)style;
        RemoveFirst(reduced, " Bold", Font::kStyleBold, reducedStyle);
        RemoveFirst(reduced, " Italic", Font::kStyleItalic, reducedStyle);
        if (reduced == name)
            continue;
        if (FontFace face = GetFaceForCharacterIfAvailableInFont(FontRef(reduced, reducedStyle), fallbacks, character))
            return face;
    }
    for (const KorvaStr& name : GetFallbacks())
        if (FontFace face = GetFaceForCharacterIfAvailableInFont(FontRef(name, (int)style), fallbacks, character))
            return face;
    return nullptr;
}

void Font::SetupDynamicFont()
{
    if (m_FontData.empty())
        return;
    FT_Library library = FreeTypeLibrary::Get();
    FT_Face face = nullptr;
    if (library == nullptr
        || FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(m_FontData.data()), (FT_Long)m_FontData.size(), 0, &face) != 0)
    {
        ErrorStringObject("Failed to load font from memory", this);
        return;
    }
    const KorvaStr family = face->family_name != nullptr ? KorvaStr(face->family_name) : KorvaStr(kUnreadableFamilyName);
    if (m_FontNames.empty() || m_FontNames.front() != family)
        m_FontNames.insert(m_FontNames.begin(), family);
    const int style = StyleFromFaceFlags(face->style_flags);
    m_DynamicData.AddFace(FontRef(family, style), face);
    // The embedded face also answers requests for the regular style.
    if (style != 0)
    {
        FT_Face regular = nullptr;
        if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(m_FontData.data()), (FT_Long)m_FontData.size(), 0, &regular) == 0)
            m_DynamicData.AddFace(FontRef(family, 0), regular);
    }
}

uint8_t* Font::GetCharacterBitmap(uint32_t& width, uint32_t& height, uint32_t& pitch, Rectf& vert, float& advance, uint32_t character, int size, uint32_t style)
{
    if (size == 0)
        size = m_FontSize;
    FT_Face face = m_DynamicData.GetFaceForCharacter(m_FontNames, m_FallbackFonts, style, character);
    if (face == nullptr)
    {
        Font* builtin = GetBuiltinFont();
        if (builtin != nullptr && builtin != this)
            face = builtin->m_DynamicData.GetFaceForCharacter(m_FontNames, builtin->m_FallbackFonts, style, character);
    }
    if (face == nullptr)
        return nullptr;

    // Styles the face lacks: a bold face is imitated by a horizontal stretch, an italic by a shear.
    FT_Matrix matrix;
    matrix.xx = (style & kStyleBold) != 0 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0 ? 0x14000 : 0x10000;
    matrix.xy = (style & kStyleItalic) != 0 && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0 ? 0x4000 : 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    FT_Set_Transform(face, &matrix, nullptr);
    // At 72 dots per inch one point is one pixel. Sizes are set on these faces only here, so a
    // face already at this size in pixels needs no new request (the request recomputes metrics).
    const bool sizeSet = size > 0 && face->size != nullptr && face->size->metrics.x_ppem == size && face->size->metrics.y_ppem == size;
    if (!sizeSet && FT_Set_Char_Size(face, 0, (FT_F26Dot6)(size * 64.0), 72, 72) != 0)
        return nullptr;
    const FT_UInt glyph = FT_Get_Char_Index(face, character);
    if (glyph == 0)
        return nullptr;
    const int loadFlags = GetLoadTarget(size, m_FontRenderingMode);
    if (FT_Load_Glyph(face, glyph, loadFlags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, (FT_Render_Mode)(loadFlags >> 16)) != 0)
        return nullptr;

    FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        FT_Bitmap& converted = FreeTypeLibrary::GetConversionBitmap();
        if (FT_Bitmap_Convert(FreeTypeLibrary::Get(), bitmap, &converted, 4) != 0)
            return nullptr;
        // Converted coverage counts levels 0 to g - 1; the atlas wants 0 to 255.
        const int levels = converted.num_grays;
        if (levels != 256 && levels > 1)
        {
            const float scale = (1.0f / (float)(levels - 1)) * 255.0f;
            const size_t byteCount = (size_t)converted.rows * (size_t)std::abs(converted.pitch);
            for (size_t i = 0; i < byteCount; ++i)
                converted.buffer[i] = (uint8_t)(int)((float)converted.buffer[i] * scale);
        }
        bitmap = &converted;
    }
    if (bitmap->pitch < 0)
        return nullptr;
    width = bitmap->width;
    height = bitmap->rows;
    pitch = (uint32_t)bitmap->pitch;
    vert = Rectf((float)slot->bitmap_left, (float)slot->bitmap_top - m_Ascent, (float)bitmap->width, -(float)bitmap->rows);
    advance = std::floor((float)slot->advance.x / 64.0f + 0.5f);
    return width * height != 0 ? bitmap->buffer : nullptr;
}
