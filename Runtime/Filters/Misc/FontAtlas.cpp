// A dynamic font's glyph atlas: the glyphs of a text rendered by FreeType and packed into square
// tiles of one "Alpha 8" texture, each glyph at the free candidate corner nearest its tile's
// origin; a full atlas is rebuilt with this frame's glyphs, then grown one side at a time up to
// the largest texture, and the text laid out with the font is laid out again.
#include "Runtime/Filters/Misc/Font.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceResetCallbacks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// No atlas grows past this, whatever the device takes.
const uint32_t kMaxAtlasSize = 4096;
const char kAtlasFullMessage[] = "Failed to generate dynamic font texture, because all the needed characters do not fit onto a single texture. Try using less text or a smaller font size.";

PROFILER_INFORMATION(gFontTextureCacheProfile, "Font.CacheFontForText", kProfilerRender);

// Nested rebuilds: laying text meshes out again after a rebuild caches their text, which may
// rebuild again; only the outermost rebuild tells the script.
int recursionDepth = 0;

// The smallest power of two not below n (n >= 1); 0 for 0.
uint32_t NextPowerOfTwo(uint32_t n)
{
    n -= 1;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

// The smallest tile: a font of size 0 (or a glyph size no int holds) would otherwise leave
// tiles of one pixel, each tried by every glyph that does not fit.
const uint32_t kMinimumTileSize = 64;

// The tile for glyphs of that size: perGlyph times the size as a power of two, at least the
// minimum and at most the atlas's side.
uint32_t TileSizeFor(int glyphSize, uint32_t perGlyph)
{
    const uint32_t size = (uint32_t)std::clamp(glyphSize, 0, (int)kMaxAtlasSize);
    return std::max(kMinimumTileSize, NextPowerOfTwo(perGlyph * size));
}

uint32_t AtlasSizeLimit()
{
    const int deviceLimit = GetGraphicsCaps().maxTextureSize;
    return std::min((uint32_t)std::max(deviceLimit, 0), kMaxAtlasSize);
}

int AtlasColorSpace(const Texture2D& texture)
{
    return GetActiveColorSpace() == kLinearColorSpace ? (int)texture.GetStoredColorSpace() : 0;
}

bool Overlaps(const Font::IntRect& a, const Font::IntRect& b)
{
    return a.x < b.x + b.width && a.y < b.y + b.height && b.x < a.x + a.width && b.y < a.y + a.height;
}
}

Texture2D* Font::GetAtlasTexture() const
{
    // Only a plain 2D texture takes the atlas: a cube map is a Texture2D of six faces.
    Texture* texture = m_Texture;
    return texture != nullptr && texture->GetClassID() == kTexture2DClassID ? static_cast<Texture2D*>(texture) : nullptr;
}

bool Font::HasCachedEntry(uint32_t character, int size, uint32_t style) const
{
    const CharacterInfo* found = FindCharacter(character, size, style);
    return found != nullptr && found->index != 0xFFFFFFFFu;
}

bool Font::CacheFontForText(const uint16_t* text, int length, int size, uint32_t style, const TextFormatChanges& changes)
{
    if (!IsDynamic())
        return true;
    PROFILER_AUTO(gFontTextureCacheProfile, this);
    if (GetAtlasTexture() == nullptr && !ResetCachedTexture())
        return false;

    // After the first rebuild the text is extended by this frame's glyphs, each with its own size
    // and style (-1 for the text's own units, which take the format in force).
    const uint16_t* units = text;
    int unitCount = std::max(length, 0);
    dynamic_array<uint16_t> extendedText(kMemTempAlloc);
    dynamic_array<int> usedSizes(kMemTempAlloc);
    dynamic_array<int> usedStyles(kMemTempAlloc);
    bool rebuilt = false;
    bool cached = true;
    int largest = 0;
    for (bool passFailed = true; passFailed;)
    {
        passFailed = false;
        FormatStack formats;
        TextFormat initial;
        initial.style = (int32_t)style;
        initial.size = size;
        formats.push_back(initial);
        size_t nextChange = 0;
        for (int c = 0; c < unitCount; ++c)
        {
            while (nextChange < changes.size() && changes[nextChange].startPosition <= c)
            {
                formats.PushFormat(changes[nextChange]);
                c += std::max(changes[nextChange].skipCharacters, 0);
                ++nextChange;
            }
            if (c >= unitCount)
                break;
            int glyphSize = formats.back().size;
            uint32_t glyphStyle = (uint32_t)formats.back().style;
            if (rebuilt && usedSizes[(size_t)c] != -1)
            {
                glyphSize = usedSizes[(size_t)c];
                glyphStyle = (uint32_t)usedStyles[(size_t)c];
            }
            if (glyphSize == 0)
                glyphSize = m_FontSize;
            largest = std::max(largest, glyphSize);
            const uint32_t character = units[c];
            // A glyph FreeType gave no advance is not found by its advance: its entry counts.
            if (!HasCharacterDynamic(character) || HasCharacterInTexture(character, glyphSize, glyphStyle) || HasCachedEntry(character, glyphSize, glyphStyle))
                continue;
            if (AddCharacterToTexture(character, glyphSize, glyphStyle))
                continue;
            if (rebuilt)
                GrowTexture(largest);
            else
            {
                extendedText.assign(text, text + unitCount);
                CollectAllUsedCharacters(extendedText, usedSizes, usedStyles);
                units = extendedText.data();
                unitCount = (int)extendedText.size();
                rebuilt = true;
            }
            if (!ResetCachedTexture())
            {
                cached = false;
                break;
            }
            passFailed = true;
            break;
        }
    }
    if (!rebuilt)
        return cached;

    // The glyph table was emptied, so every layout made before points into a texture that no
    // longer holds its glyphs. After a failure only the outermost call lays the text meshes out
    // again: one whose text can never fit would otherwise fail and rebuild without end.
    ++recursionDepth;
    TextMeshGenerator2::Flush();
    if (cached || recursionDepth == 1)
        ApplyToAllTextMeshes();
    --recursionDepth;
    if (recursionDepth == 0)
        InvokeTextureRebuildCallback();
    return cached;
}

void Font::InvokeTextureRebuildCallback()
{
    ScriptingObjectPtr wrapper = Scripting::GetCachedScriptingObject(this);
    MonoManager* manager = GetMonoManagerPtr();
    if (wrapper == nullptr || manager == nullptr)
        return;
    ScriptingMethodPtr method = manager->GetCommonClasses().fontInvokeFontTextureRebuildCallback;
    if (method == nullptr)
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = wrapper;
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.Invoke();
}

void Font::CollectAllUsedCharacters(dynamic_array<uint16_t>& text, dynamic_array<int>& sizes, dynamic_array<int>& styles) const
{
    const size_t length = text.size();
    sizes.clear();
    sizes.resize_initialized(length, -1);
    styles.clear();
    styles.resize_initialized(length, -1);
    for (const CharacterInfo& glyph : m_CharacterRects)
    {
        if (glyph.lastUsedFrame != s_FrameCount)
            continue;
        // The table holds the code less the start offset.
        text.push_back((uint16_t)(glyph.index + (uint32_t)m_AsciiStartOffset));
        sizes.push_back(glyph.size == 0 ? m_FontSize : glyph.size);
        styles.push_back((int)glyph.style);
    }
}

void Font::GrowTexture(int largestSize)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    m_TileSize = std::min(m_TexWidth, std::max(m_TileSize, TileSizeFor(largestSize, 4u)));
}

void Font::ResetPackingData()
{
    m_TexturePositions.clear();
    m_TexturePositions.insert(TexturePosition { 0, 0 });
    m_PlacedRects.clear();
    m_PositionCursor = m_TexturePositions.begin();
}

bool Font::IsRectFree(const IntRect& rect) const
{
    if (rect.x < 0 || rect.y < 0 || (int64_t)rect.x + rect.width > (int64_t)m_TileSize || (int64_t)rect.y + rect.height > (int64_t)m_TileSize)
        return false;
    for (const IntRect& placed : m_PlacedRects)
        if (Overlaps(rect, placed))
            return false;
    return true;
}

bool Font::FindInTile(int width, int height, IntRect& slot)
{
    // From the cursor to the end, then once more from the first candidate.
    for (int round = 0; round < 2; ++round)
    {
        for (TexturePositions::iterator it = m_PositionCursor; it != m_TexturePositions.end(); ++it)
        {
            const IntRect candidate { it->x, it->y, width, height };
            if (!IsRectFree(candidate))
                continue;
            slot = candidate;
            // The search goes on after the position taken, which is no candidate any more.
            TexturePositions::iterator next = it;
            ++next;
            m_PositionCursor = next;
            m_TexturePositions.erase(it);
            return true;
        }
        if (m_PositionCursor == m_TexturePositions.begin())
            return false;
        m_PositionCursor = m_TexturePositions.begin();
    }
    return false;
}

bool Font::FindFreeSlot(int width, int height, IntRect& slot)
{
    if (m_TileSize == 0 || m_TexWidth == 0 || m_TexHeight == 0)
        return false;
    const uint64_t tileCount = (uint64_t)(m_TexWidth / m_TileSize) * (uint64_t)(m_TexHeight / m_TileSize);
    while (!FindInTile(width, height, slot))
    {
        if ((uint64_t)m_TileIndex + 1 >= tileCount)
            return false;
        ++m_TileIndex;
        ResetPackingData();
    }
    return true;
}

bool Font::AddCharacterToTexture(uint32_t character, int size, uint32_t style)
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pitch = 0;
    Rectf vert(0.0f, 0.0f, 0.0f, 0.0f);
    float advance = 0.0f;
    const uint8_t* bitmap = GetCharacterBitmap(width, height, pitch, vert, advance, character, size, style | m_DefaultStyle);
    if (bitmap == nullptr && width * height != 0)
    {
        width = 0;
        height = 0;
        advance = 0.0f;
    }

    // Stored images are never wider than tall: a wide glyph is kept turned a quarter.
    dynamic_array<uint8_t> image(kMemTempAlloc);
    bool flipped = false;
    if (bitmap != nullptr && width > height)
    {
        const uint32_t turnedWidth = height;
        const uint32_t turnedHeight = width;
        image.resize_uninitialized((size_t)turnedWidth * turnedHeight);
        for (uint32_t y = 0; y < turnedHeight; ++y)
            for (uint32_t x = 0; x < turnedWidth; ++x)
                image[(size_t)y * turnedWidth + x] = bitmap[(size_t)(height - 1 - x) * pitch + (width - 1 - y)];
        width = turnedWidth;
        height = turnedHeight;
        pitch = width;
        flipped = true;
        bitmap = image.data();
    }
    else if (bitmap != nullptr && pitch > width)
    {
        image.resize_uninitialized((size_t)width * height);
        for (uint32_t y = 0; y < height; ++y)
            memcpy(image.data() + (size_t)y * width, bitmap + (size_t)y * pitch, width);
        pitch = width;
        bitmap = image.data();
    }

    // The quad grows by the padding on every side; the slot keeps the spacing as well.
    const int padding = m_CharacterPadding;
    vert.x -= (float)padding;
    vert.y += (float)padding;
    vert.width += (float)(2 * padding);
    vert.height -= (float)(2 * padding);
    const int slotWidth = (int)width + m_CharacterSpacing + 2 * padding;
    const int slotHeight = (int)height + m_CharacterSpacing + 2 * padding;

    IntRect slot;
    if (!FindFreeSlot(slotWidth, slotHeight, slot))
        return false;
    // Candidates are not removed when later glyphs cover them: a slot found late may lie apart
    // from its neighbours, and closes up to them.
    for (IntRect left { slot.x - 1, slot.y, slot.width, slot.height }; left.x > 0 && IsRectFree(left); --left.x)
        slot.x = left.x;
    for (IntRect up { slot.x, slot.y - 1, slot.width, slot.height }; up.y > 0 && IsRectFree(up); --up.y)
        slot.y = up.y;
    m_PlacedRects.push_back(slot);
    m_TexturePositions.insert(TexturePosition { slot.x + slot.width, slot.y });
    m_TexturePositions.insert(TexturePosition { slot.x, slot.y + slot.height });

    // Tiles are numbered row by row across the texture.
    const uint64_t tileOffset = (uint64_t)m_TileSize * m_TileIndex;
    const int textureX = slot.x + (int)(tileOffset % m_TexWidth);
    const int textureY = slot.y + (int)((uint64_t)m_TileSize * (tileOffset / m_TexWidth));

    Texture2D* atlas = GetAtlasTexture();
    if (bitmap != nullptr && width * height != 0 && atlas != nullptr && IsGfxDevice())
    {
        GetGfxDevice().UploadTextureSubData2D(atlas->GetTextureID(), const_cast<uint8_t*>(bitmap), (int)(height * pitch), 0,
            textureX + padding, textureY + padding, (int)pitch, (int)height, kTexFormatAlpha8, (TextureColorSpace)AtlasColorSpace(*atlas));
    }

    // v runs downward; the rectangle covers the glyph and its padding, not the spacing.
    const float texWidth = (float)m_TexWidth;
    const float texHeight = (float)m_TexHeight;
    const Rectf uv((float)textureX / texWidth, (float)(textureY + (int)height + 2 * padding) / texHeight,
        (float)((int)width + 2 * padding) / texWidth, -(float)((int)height + 2 * padding) / texHeight);
    AddCharacterInfoEntry(uv, vert, advance, (int)character, flipped, size, style);
    return true;
}

void Font::AddCharacterInfoEntry(const Rectf& uv, const Rectf& vert, float advance, int character, bool flipped, int size, uint32_t style)
{
    CharacterInfo glyph;
    glyph.index = (uint32_t)character - (uint32_t)m_AsciiStartOffset;
    glyph.uv = uv;
    glyph.vert = vert;
    glyph.width = advance;
    glyph.size = size == m_FontSize ? 0 : size;
    glyph.style = style;
    glyph.lastUsedFrame = s_FrameCount;
    glyph.flipped = flipped;
    const int32_t position = (int32_t)m_CharacterRects.size();
    m_CharacterRects.push_back(glyph);
    if (glyph.index < (uint32_t)m_DirectCharacters.size() && glyph.size == 0 && glyph.style == 0)
    {
        m_DirectCharacters[glyph.index] = position;
        return;
    }
    const CharacterInfos& glyphs = m_CharacterRects;
    int32_t* at = std::lower_bound(m_SortedCharacters.begin(), m_SortedCharacters.end(), glyph,
        [&glyphs](int32_t entry, const CharacterInfo& key) { return glyphs[(size_t)entry] < key; });
    if (at != m_SortedCharacters.end() && m_CharacterRects[(size_t)*at] == glyph)
        return;
    m_SortedCharacters.insert(at, position);
}

bool Font::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    m_CharacterRects.clear();
    CacheRects();

    const uint32_t limit = AtlasSizeLimit();
    if (m_TexWidth > limit || m_TexHeight > limit)
    {
        ErrorStringObject(kAtlasFullMessage, this);
        m_TexWidth = limit;
        m_TexHeight = limit;
        return false;
    }
    // A device that takes no texture at all leaves nothing to grow.
    if (m_TexWidth == 0 || m_TexHeight == 0 || m_Texture.GetInstanceID() == 0)
        return false;
    Texture* texture = m_Texture;
    if (texture == nullptr)
        return false;
    Texture2D* atlas = GetAtlasTexture();
    if (atlas == nullptr)
    {
        ErrorStringObject(Format("The font \"%s\" keeps no glyphs: its atlas texture \"%s\" is a %s, not a Texture2D.", GetName(), texture->GetName(), texture->GetClassName()), this);
        return false;
    }

    // The glyphs exist only on the device: unloading textures without force keeps them.
    atlas->SetIsUnreloadable(true);
    if ((uint32_t)atlas->GetDataWidth() != m_TexWidth || (uint32_t)atlas->GetDataHeight() != m_TexHeight || !atlas->IsUploaded())
    {
        if (!atlas->InitTexture((int)m_TexWidth, (int)m_TexHeight, kTexFormatAlpha8, 0, 1, 0))
            return false;
        atlas->UpdateImageData();
    }
    if (IsGfxDevice())
    {
        dynamic_array<uint8_t> cleared((size_t)m_TexWidth * m_TexHeight, (uint8_t)0, kMemTempAlloc);
        GetGfxDevice().UploadTextureSubData2D(atlas->GetTextureID(), cleared.data(), (int)cleared.size(), 0, 0, 0, (int)m_TexWidth, (int)m_TexHeight,
            kTexFormatAlpha8, (TextureColorSpace)AtlasColorSpace(*atlas));
    }

    ResetPackingData();
    m_TileIndex = 0;
    m_TileSize = std::min(m_TexWidth, std::max(m_TileSize, TileSizeFor(m_FontSize, 8u)));
    return true;
}

namespace
{
// Dynamic fonts keep their glyphs only on the device: on a new device each atlas starts again,
// empty.
void RestartAllFontAtlasesOnNewDevice()
{
    dynamic_array<Object*, alignof(Object*)> fonts(kMemTempAlloc);
    Object::FindObjectsOfType(kFontClassID, &fonts, false);
    for (Object* font : fonts)
        static_cast<Font*>(font)->ResetCachedTexture();
}

RegisterGfxDeviceResetCallback s_FontAtlasDeviceReset(kGfxResetRestartFontAtlases, &RestartAllFontAtlasesOnNewDevice);
}
