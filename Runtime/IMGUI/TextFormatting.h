// Rich text: the inline tags of a text (<b>, <i>, <color=...>, <size=...>, <material=...>,
// <quad ...>) found as an ordered list of format changes, and the format stack that applies them
// during layout. The tags stay in the string; layout skips them by position, so character
// indices are the same with and without rich text.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

struct UTF16String;

// The format in force at a point of the text.
struct TextFormat
{
    // 1 bold, 2 italic.
    int32_t style = 0;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    // Points; 0 is the font's own size.
    int32_t size = 0;
    // The submesh (renderer material) the glyphs go to.
    int32_t material = 0;
    // Texture rectangle of an inline image.
    Rectf imageRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
};

// Which fields a tag sets, and whether it closes.
enum TextFormatFlags : uint32_t
{
    kFormatBold = 0x1,
    kFormatItalic = 0x2,
    kFormatColor = 0x4,
    kFormatSize = 0x8,
    kFormatMaterial = 0x10,
    kFormatImage = 0x20,
    kFormatPop = 0x8000
};

// One tag of the text.
struct TextFormatChange
{
    // Index of the tag's '<'.
    int32_t startPosition = 0;
    // Code units of the tag, '<' through '>'.
    int32_t skipCharacters = 0;
    TextFormat format;
    uint32_t flags = 0;
};

typedef dynamic_array<TextFormatChange> TextFormatChanges;

// Tag names by kind: b, i, color, size, material, quad, then the quad attributes x, y, width,
// height.
extern const char* const kFormattingTagStrings[10];
extern const char* const kFormattingHTMLColorStrings[22];
extern const ColorRGBA32 kFormattingHTMLColorValues[22];

// Appends the text's tags in order of position; leaves the list empty when the tags are not
// well nested (the text is then laid out plain, tags included).
void GetFormatString(const uint16_t* text, int length, TextFormatChanges& changes);
void GetFormatString(const UTF16String& text, TextFormatChanges& changes);

// The tag kind recognised at position (its '<'), or -1; position moves to the unit after the
// name.
int GetTag(const uint16_t* text, int length, int& position, bool& closing);
// The value after the '=' at position, up to '>', the end or (when asked) a space; position is
// left on the stopping unit. Matching quotes around the value are removed.
std::string GetParameter(const uint16_t* text, int length, int& position, bool stopAtSpace);
// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a colour name; anything else is opaque white.
ColorRGBA32 ParseHTMLColor(const std::string& value);
// Reads the attributes of a quad tag up to its '>'.
void ParseImageParameters(const uint16_t* text, int length, int& position, TextFormatChange& change);
// The table name at position followed directly by '=', or -1; position moves to the '='.
int GetImageTag(const uint16_t* text, int length, int& position);
// True when every closing change closes the innermost open one and nothing stays open.
bool ValidateFormat(const TextFormatChanges& changes);

// The formats in force while text is laid out: the user pushes the initial format first, and the
// last element is the one in force.
class FormatStack
{
public:
    FormatStack();

    void push_back(const TextFormat& format) { m_Formats.push_back(format); }
    const TextFormat& back() const { return m_Formats.back(); }
    size_t size() const { return m_Formats.size(); }

    // A closing change drops the innermost format (never the initial one); an opening change
    // pushes a copy of it with the tag's fields applied (style bits add up).
    void PushFormat(const TextFormatChange& change);

private:
    dynamic_array<TextFormat> m_Formats;
};
