// The rich-text parser: tags and quad attributes by name (compared on the low byte of each unit,
// ASCII capitals folded), values read as narrow text, colours in hexadecimal or by name, the
// nesting check and the format stack.
#include "Runtime/IMGUI/TextFormatting.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "Runtime/IMGUI/UTF16String.h"

// Turns the inline tags of a UTF-16 text into a list of format changes and applies such changes to
// a stack of formats. GetFormatString looks for '<', lets GetTag recognise the name, reads the
// value through GetParameter or, for a quad, ParseImageParameters, and appends the result;
// ValidateChanges then decides whether what was appended stays. The parsing functions share one
// position, which each leaves on the unit the next one expects. Table order matters: a tag's index
// is its kind, and colour names pair with colour values by index.
const char* const kFormattingTagStrings[10] = { "b", "i", "color", "size", "material", "quad", "x", "y", "width", "height" };

// The names must stay lower case, because EqualsIgnoringASCIICase folds the value and not the
// name.
const char* const kFormattingHTMLColorStrings[22] = {
    "red", "cyan", "blue", "darkblue", "lightblue", "purple", "yellow", "lime", "fuchsia", "white", "silver",
    "grey", "black", "orange", "brown", "maroon", "green", "olive", "navy", "teal", "aqua", "magenta"
};

// Full green is lime, while green is (0, 128, 0). The last two entries repeat earlier colours:
// aqua is cyan and magenta is fuchsia.
const ColorRGBA32 kFormattingHTMLColorValues[22] = {
    ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 255, 255), ColorRGBA32(0, 0, 255, 255), ColorRGBA32(0, 0, 160, 255),
    ColorRGBA32(173, 216, 230, 255), ColorRGBA32(128, 0, 128, 255), ColorRGBA32(255, 255, 0, 255), ColorRGBA32(0, 255, 0, 255),
    ColorRGBA32(255, 0, 255, 255), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(192, 192, 192, 255), ColorRGBA32(128, 128, 128, 255),
    ColorRGBA32(0, 0, 0, 255), ColorRGBA32(255, 165, 0, 255), ColorRGBA32(165, 42, 42, 255), ColorRGBA32(128, 0, 0, 255),
    ColorRGBA32(0, 128, 0, 255), ColorRGBA32(128, 128, 0, 255), ColorRGBA32(0, 0, 128, 255), ColorRGBA32(0, 128, 128, 255),
    ColorRGBA32(0, 255, 255, 255), ColorRGBA32(255, 0, 255, 255)
};

namespace
{
// Indices into kFormattingTagStrings and kFlagOfTag, so a change of order has to be made in all
// three places.
enum TagKind
{
    kTagBold = 0,
    kTagItalic = 1,
    kTagColor = 2,
    kTagSize = 3,
    kTagMaterial = 4,
    kTagQuad = 5,
    kTagX = 6,
    kTagY = 7,
    kTagWidth = 8,
    kTagHeight = 9,
    kTagCount = 10
};

// The zeros belong to x, y, width and height. GetTag accepts these names as tags too, and the zero
// is what makes ValidateChanges reject a text such as "<width>".
const uint32_t kFlagOfTag[kTagCount] = { kFormatBold, kFormatItalic, kFormatColor, kFormatSize, kFormatMaterial, kFormatImage, 0, 0, 0, 0 };

// The high byte takes no part: the unit 0x0142 is seen as 0x42, 'B', and folded to 'b'.
char FoldedLowByte(uint16_t unit)
{
    const char byte = (char)(unit & 0xFF);
    return byte >= 'A' && byte <= 'Z' ? (char)(byte + ('a' - 'A')) : byte;
}

// Whether the name's characters stand at position; a comparison that reaches the end fails.
bool NameMatchesAt(const uint16_t* text, int length, int position, const char* name)
{
    // The length is tested before the unit is read, so nothing past the end of the text is
    // touched.
    for (int i = 0; name[i] != '\0'; ++i)
        if (position + i >= length || FoldedLowByte(text[position + i]) != name[i])
            return false;
    return true;
}

// The decimal integer at the start of the value (leading spaces and a sign allowed), 0 when there
// is none; values past the int range are held at its ends.
int32_t ParseInteger(const std::string& value)
{
    const long parsed = strtol(value.c_str(), nullptr, 10);
    if (parsed > INT_MAX)
        return INT_MAX;
    if (parsed < INT_MIN)
        return INT_MIN;
    return (int32_t)parsed;
}

// strtof leaves end at start when it finds no number, and the target then keeps its old value.
// Anything after a number is ignored: "0.5abc" gives 0.5.
void ParseFloat(const std::string& value, float& target)
{
    const char* start = value.c_str();
    char* end = nullptr;
    const float parsed = strtof(start, &end);
    if (end != start)
        target = parsed;
}

int HexDigit(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    // Any other character counts as zero instead of failing, so "#gg0000" comes out as opaque
    // black.
    return 0;
}

// Reads two characters, so the caller must have checked the length. 'f' followed by '0' gives 15 *
// 16 + 0 = 240.
uint8_t HexByte(const std::string& value, size_t at)
{
    return (uint8_t)(HexDigit(value[at]) * 16 + HexDigit(value[at + 1]));
}

// "#rgb" and "#rgba" as "#rrggbb" and "#rrggbbaa".
std::string WidenShortColor(const std::string& value)
{
    // Doubling a digit multiplies its value by 17, which stretches 0..15 over 0..255: "#f80"
    // becomes "#ff8800".
    std::string wide(1, '#');
    for (size_t i = 1; i < value.size(); ++i)
    {
        wide.push_back(value[i]);
        wide.push_back(value[i]);
    }
    return wide;
}

bool EqualsIgnoringASCIICase(const std::string& value, const char* name)
{
    // Equal lengths come first: this rejects "red " with its trailing space and keeps value[i] in
    // range below.
    const size_t nameLength = strlen(name);
    if (value.size() != nameLength)
        return false;
    for (size_t i = 0; i < nameLength; ++i)
        if (FoldedLowByte((uint8_t)value[i]) != name[i])
            return false;
    return true;
}
}

// Tries the names in table order and takes the first one followed by an accepted unit, so a shared
// beginning is not enough: in "<bold>" the name b matches, but 'o' follows it. On -1 the position
// is unchanged, though closing may already be set.
int GetTag(const uint16_t* text, int length, int& position, bool& closing)
{
    closing = false;
    // A '<' in the last unit cannot start a tag, and ruling it out makes the read at nameStart
    // valid.
    if (position < 0 || position >= length - 1 || text[position] != '<')
        return -1;
    int nameStart = position + 1;
    if (text[nameStart] == '/')
    {
        closing = true;
        ++nameStart;
    }
    for (int kind = 0; kind < kTagCount; ++kind)
    {
        const char* name = kFormattingTagStrings[kind];
        const int after = nameStart + (int)strlen(name);
        // One unit must follow the name, so "<b" at the very end of a text is not a tag.
        if (!NameMatchesAt(text, length, nameStart, name) || after >= length)
            continue;
        const uint16_t next = text[after];
        // '=' is accepted after any opening name, even one that takes no value, and a space only
        // after quad: "<quad x=0>" is a tag, "<b >" and "</color=red>" are not.
        const bool accepted = (next == '=' && !closing) || (next == ' ' && kind == kTagQuad) || next == '>';
        if (!accepted)
            continue;
        position = after;
        return kind;
    }
    return -1;
}

// Without a '=' at position, as in "<color>", the value is empty and position stays where it was.
// With stopAtSpace a space ends the value even between quotes.
std::string GetParameter(const uint16_t* text, int length, int& position, bool stopAtSpace)
{
    std::string value;
    if (position < 0 || position >= length || text[position] != '=')
        return value;
    ++position;
    while (position < length && text[position] != '>' && !(stopAtSpace && text[position] == ' '))
    {
        value.push_back((char)(text[position] & 0xFF));
        ++position;
    }
    // More than two characters are needed, so an empty pair of quotes is kept as it stands.
    // '#ff0000' in quotes has nine characters and gives the inner seven.
    if (value.size() > 2 && (value[0] == '\'' || value[0] == '"') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return value;
}

ColorRGBA32 ParseHTMLColor(const std::string& value)
{
    ColorRGBA32 color(255, 255, 255, 255);
    if (!value.empty() && value[0] == '#')
    {
        // Sizes include the '#'. The short forms of 4 and 5 widen to 7 and 9, so only those two
        // remain valid: "#12345" has 6 and stays white.
        const std::string digits = value.size() == 4 || value.size() == 5 ? WidenShortColor(value) : value;
        if (digits.size() == 7 || digits.size() == 9)
        {
            color.r = HexByte(digits, 1);
            color.g = HexByte(digits, 3);
            color.b = HexByte(digits, 5);
            if (digits.size() == 9)
                color.a = HexByte(digits, 7);
        }
        return color;
    }
    for (int i = 0; i < 22; ++i)
        if (EqualsIgnoringASCIICase(value, kFormattingHTMLColorStrings[i]))
            return kFormattingHTMLColorValues[i];
    return color;
}

// Position moves only on a match, which lets ParseImageParameters step over everything else
// itself.
int GetImageTag(const uint16_t* text, int length, int& position)
{
    for (int kind = 0; kind < kTagCount; ++kind)
    {
        const int after = position + (int)strlen(kFormattingTagStrings[kind]);
        if (NameMatchesAt(text, length, position, kFormattingTagStrings[kind]) && after < length && text[after] == '=')
        {
            position = after;
            return kind;
        }
    }
    return -1;
}

// Each pass has to move position, or the loop would not end: the attribute cases consume at least
// the '=' through GetParameter, and the default case steps one unit.
void ParseImageParameters(const uint16_t* text, int length, int& position, TextFormatChange& change)
{
    while (position < length && text[position] != '>')
    {
        const int kind = GetImageTag(text, length, position);
        switch (kind)
        {
            case kTagColor:
                // Colour, size and material add their flags to kFormatImage: a quad with material
                // and size ends with 0x20 | 0x10 | 0x8 = 0x38.
                change.flags |= kFormatColor;
                change.format.color = ParseHTMLColor(GetParameter(text, length, position, true));
                break;
            case kTagSize:
                change.flags |= kFormatSize;
                change.format.size = ParseInteger(GetParameter(text, length, position, true));
                break;
            case kTagMaterial:
                change.flags |= kFormatMaterial;
                change.format.material = ParseInteger(GetParameter(text, length, position, true));
                break;
            case kTagX:
                // The four rectangle attributes set no flag. One that is not given keeps its
                // default from (0, 0, 1, 1).
                ParseFloat(GetParameter(text, length, position, true), change.format.imageRect.x);
                break;
            case kTagY:
                ParseFloat(GetParameter(text, length, position, true), change.format.imageRect.y);
                break;
            case kTagWidth:
                ParseFloat(GetParameter(text, length, position, true), change.format.imageRect.width);
                break;
            case kTagHeight:
                ParseFloat(GetParameter(text, length, position, true), change.format.imageRect.height);
                break;
            default:
                // Spaces, unknown words, the '/' of "<quad ... />" and the '=' after b, i or quad.
                ++position;
                break;
        }
    }
}

namespace
{
// Keeps the flags of the open tags as a stack. "<b><i>x</b></i>" fails at "</b>", where the
// innermost entry is 0x2 and not 0x1.
bool ValidateChanges(const TextFormatChange* begin, const TextFormatChange* end)
{
    dynamic_array<uint32_t> open(kMemTempAlloc);
    for (const TextFormatChange* at = begin; at != end; ++at)
    {
        const TextFormatChange& change = *at;
        const uint32_t kindFlags = change.flags & ~(uint32_t)kFormatPop;
        // x, y, width and height used as tags set nothing: such a tag, open or closing, is an error.
        if (kindFlags == 0)
            return false;
        if ((change.flags & kFormatPop) == 0)
        {
            open.push_back(kindFlags);
            continue;
        }
        // The whole flag set has to match, not just one bit. A quad passes because its closing
        // twin is copied from the opening change, attribute flags included.
        if (open.empty() || open.back() != kindFlags)
            return false;
        open.pop_back();
    }
    return open.empty();
}
}

bool ValidateFormat(const TextFormatChanges& changes)
{
    return ValidateChanges(changes.begin(), changes.end());
}

void GetFormatString(const uint16_t* text, int length, TextFormatChanges& changes)
{
    // Changes already in the list are neither checked nor removed. An index, unlike an iterator,
    // stays valid while the list grows.
    const size_t firstNew = changes.size();
    int p = 0;
    while (p < length)
    {
        // GetTag moves this copy, so p still marks the '<' when the start and the skip are
        // computed.
        int position = p;
        bool closing = false;
        const int kind = GetTag(text, length, position, closing);
        if (kind == -1)
        {
            ++p;
            continue;
        }
        TextFormatChange change;
        // A closing change carries only its flags; its format keeps the default values, and
        // FormatStack does not read them.
        change.flags = closing ? (kFormatPop | kFlagOfTag[kind]) : kFlagOfTag[kind];
        if (!closing)
        {
            if (kind == kTagColor)
                change.format.color = ParseHTMLColor(GetParameter(text, length, position, false));
            else if (kind == kTagSize)
                change.format.size = ParseInteger(GetParameter(text, length, position, false));
            else if (kind == kTagMaterial)
                change.format.material = ParseInteger(GetParameter(text, length, position, false));
            else if (kind == kTagQuad)
                ParseImageParameters(text, length, position, change);
        }
        change.startPosition = p;
        // Position stands on the tag's last unit: "<b>" starting at 1 ends at 3, and 3 - 1 + 1 =
        // 3. As b reads no value, "<b=x>" skips just "<b=".
        change.skipCharacters = position - p + 1;
        changes.push_back(change);
        // An image opens and closes its format at once: a quad never stays open.
        if (kind == kTagQuad && !closing)
        {
            TextFormatChange closeImage = change;
            closeImage.flags |= kFormatPop;
            // The opening change already covers the tag's units; counting them again would skip
            // text after the quad.
            closeImage.skipCharacters = 0;
            changes.push_back(closeImage);
        }
        // Scanning resumes behind the tag, so a '<' inside a value is not taken for another tag.
        p = position + 1;
    }
    if (!ValidateChanges(changes.begin() + firstNew, changes.end()))
        changes.erase(changes.begin() + firstNew, changes.end());
}

void GetFormatString(const UTF16String& text, TextFormatChanges& changes)
{
    GetFormatString(text.text, text.length, changes);
}

// Starts empty. Until an initial format has been pushed, back() has no element to return and
// PushFormat ignores opening changes.
FormatStack::FormatStack()
    : m_Formats(kMemTempAlloc)
{
}

void FormatStack::PushFormat(const TextFormatChange& change)
{
    // The kind of the closing change is not compared with what it drops; the pairing rests on the
    // nesting check made when the list was built.
    if ((change.flags & kFormatPop) != 0)
    {
        if (m_Formats.size() > 1)
            m_Formats.pop_back();
        return;
    }
    if (m_Formats.empty())
        return;
    // Pushing a full copy makes closing a plain pop that uncovers the outer values. Bold inside
    // italic gives 2 | 1 = 3.
    TextFormat format = m_Formats.back();
    if ((change.flags & kFormatBold) != 0)
        format.style |= 1;
    if ((change.flags & kFormatItalic) != 0)
        format.style |= 2;
    if ((change.flags & kFormatColor) != 0)
        format.color = change.format.color;
    if ((change.flags & kFormatSize) != 0)
        format.size = change.format.size;
    if ((change.flags & kFormatMaterial) != 0)
        format.material = change.format.material;
    // A quad's imageRect is not copied: it stays in the change, and the pushed format keeps the
    // one beneath. The push is still needed, so that the closing twin has an entry to drop.
    m_Formats.push_back(format);
}
