// TextMeshGenerator2: the cache of laid-out texts. Each entry is the layout of one text with one
// font and one set of layout settings: its mesh, the size of its text block, and where the block
// sits inside a rectangle for its anchor. Entries unused for a while are freed.
#pragma once

#include <cstdint>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

class Font;
class Mesh;
class Rectf;

struct TextLayoutSettings
{
    KorvaStr text;
    int fontInstanceID = 0;
    int anchor = 0;
    int alignment = 0;
    float wrapWidth = 0.0f;
    float tabSize = 0.0f;
    float lineSpacing = 0.0f;
    bool richText = false;
    bool pixelCorrect = false;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int fontSize = 0;
    int fontStyle = 0;

    bool operator==(const TextLayoutSettings& other) const;
};

class TextMeshGenerator2
{
public:
    // The cached layout for exactly these settings, or a new one made from them.
    static TextMeshGenerator2& Get(const TextLayoutSettings& settings);
    static void GarbageCollect();
    // Frees every cached layout.
    static void Flush();

    // The laid-out text; null until text is laid out.
    Mesh* GetMesh() const { return m_Mesh; }
    float GetWidth() const { return m_Width; }
    float GetHeight() const { return m_Height; }
    // Where the text block sits in the rectangle for the layout's anchor (0 to 8: upper, middle,
    // lower rows of left, centre, right).
    Vector2f GetTextOffset(const Rectf& rect) const;
    // The layout's result: the mesh (which the cache then owns) and the block's size.
    void SetLayout(Mesh* mesh, float width, float height);

    const TextLayoutSettings& GetSettings() const { return m_Settings; }

    explicit TextMeshGenerator2(const TextLayoutSettings& settings) : m_Settings(settings) {}
    ~TextMeshGenerator2();

private:
    TextLayoutSettings m_Settings;
    Mesh* m_Mesh = nullptr;
    float m_Width = 0.0f;
    float m_Height = 0.0f;
};
