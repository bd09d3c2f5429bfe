// TextMeshGenerator2: one text laid out in one font with one set of options, kept as a mesh of
// glyph quads and the pen position before every character, and the cache of those layouts that
// GUI text, GUI text elements and 3D text meshes ask each time they measure or draw. Layouts
// unused for more than five rendered frames are freed, and all of them when a font's atlas is
// rebuilt. Also the text utilities over a current text font and material, and the default font.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/IMGUI/UTF16String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class ChannelAssigns;
class Font;
class Mesh;
class Rectf;
class TextMeshGenerationData;
namespace Korva
{
class Material;
}

// Both are stored as plain integers by text meshes and scripts, so any int is a value of the
// type; values out of range lay out as upper left and left.
enum TextAnchor : int
{
    kTextAnchorUpperLeft = 0,
    kTextAnchorUpperCenter = 1,
    kTextAnchorUpperRight = 2,
    kTextAnchorMiddleLeft = 3,
    kTextAnchorMiddleCenter = 4,
    kTextAnchorMiddleRight = 5,
    kTextAnchorLowerLeft = 6,
    kTextAnchorLowerCenter = 7,
    kTextAnchorLowerRight = 8,
    // Asked by callers that need only the size: any cached anchor and alignment will do.
    kTextAnchorAny = 9
};

enum TextAlignment : int
{
    kTextAlignmentLeft = 0,
    kTextAlignmentCenter = 1,
    kTextAlignmentRight = 2,
    // The alignment the anchor's column gives.
    kTextAlignmentFromAnchor = 3
};

// The alignment of each anchor's column: left, center, right.
extern const TextAlignment kTextAnchorToAlignment[9];

class TextMeshGenerator2
{
public:
    // One vertex of the generated mesh: its single stream in the default channel layout.
    struct Vertex
    {
        Vector3f position;
        ColorRGBA32 color;
        Vector2f uv;
    };
    enum
    {
        // 4 x 16382 + 4 vertices still fit 16-bit indices.
        kMaxCharacters = 16382,
        kMaxMaterials = 8
    };

    // The cached layout of these arguments, made and laid out when none matches. A null font is
    // the default font; a static font takes no size or style. Valid until the next
    // GarbageCollect or Flush: never keep it beyond the frame.
    static TextMeshGenerator2& Get(const UTF16String& text, Font* font, TextAnchor anchor, TextAlignment alignment, float wordWrapWidth, float tabSize,
        float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize = 0, int fontStyle = 0);
    // Once per frame: frees the layouts not asked for or drawn for more than five rendered frames.
    static void GarbageCollect();
    // Frees every cached layout.
    static void Flush();

    // Where the mesh's origin goes so that the text sits in the rectangle by its anchor.
    Vector2f GetTextOffset(const Rectf& rect) const;
    // Draws submesh 0 with the device's current state and matrices.
    void RenderRaw(const ChannelAssigns& channels);
    // Draws submesh 0 moved to its place in the rectangle; the device's matrices are kept.
    void Render(const Rectf& rect, const ChannelAssigns& channels);
    // The pen position before the character of that index (clamped), placed in the rectangle.
    Vector2f GetCursorPosition(const Rectf& rect, int index) const;
    // The character boundary nearest the point on its line.
    int GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const;
    // The layout's font, else the default font.
    Font* GetFont() const;
    Mesh* GetMesh() const { return m_Mesh; }
    const dynamic_array<Vector2f>& GetCursorPositions() const { return m_CursorPos; }
    TextAnchor GetAnchor() const { return m_Anchor; }
    TextAlignment GetAlignment() const { return m_Alignment; }

    ~TextMeshGenerator2();

    // Width of the widest line and the height of all lines.
    Vector2f m_Size;
    // Where the widest line starts from x = 0 (0, -width / 2 or -width by alignment); y is 0.
    Vector2f m_Offset;

private:
    friend class TextMeshGenerationData;

    TextMeshGenerator2(const UTF16String& text, int fontID, TextAnchor anchor, TextAlignment alignment, float wordWrapWidth, float tabSize, float lineSpacing,
        bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize, int fontStyle);
    TextMeshGenerator2(const TextMeshGenerator2&) = delete;
    TextMeshGenerator2& operator=(const TextMeshGenerator2&) = delete;
    bool Matches(const UTF16String& text, int fontID, TextAnchor anchor, TextAlignment alignment, float wordWrapWidth, float tabSize, float lineSpacing,
        bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize, int fontStyle) const;
    void Generate();
    // floor(v + 0.5) with pixel correction, else v.
    float Snap(float value) const;

    float m_WordWrapWidth;
    TextAnchor m_Anchor;
    TextAlignment m_Alignment;
    float m_LineSpacing;
    float m_TabSize;
    bool m_RichText;
    bool m_PixelCorrect;
    int m_FontID;
    int m_FontSize;
    int m_FontStyle;
    ColorRGBA32 m_Color;
    UTF16String m_UTF16Text;
    Mesh* m_Mesh;
    dynamic_array<Vector2f> m_CursorPos;
    int m_LastUsedFrame;

    static dynamic_array<TextMeshGenerator2*> s_Generators;
};

// The built-in font "Arial.ttf", looked up on first need and kept while it exists: the font of
// text that names none.
Font* GetDefaultFont();

// The text utilities of engine code: a current text font and material, each held by instance ID
// (null clears it). Without a font of its own the text font is the built-in "Arial.ttf".
void SetTextFont(Font* font);
Font* GetTextFont();
void SetDrawTextMaterial(Korva::Material* material);
Korva::Material* GetDrawTextMaterial();
// Measured in the text font with tab size 16, line spacing 1, pixel correction and no rich text.
Vector2f GetCursorPosition(const Rectf& rect, const UTF16String& text, TextAnchor anchor, bool wordWrap, int index);
Vector2f CalcTextSize(const UTF16String& text);
float CalcTextHeight(const UTF16String& text, float width);
