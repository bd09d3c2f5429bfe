// ProceduralMaterial's presets: writing every input's value as one "presetinput" line and
// applying such a text back, line by line, through the material's queued input values.
#include "Runtime/Graphics/ProceduralPreset.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Math/Vector4.h"

namespace
{
// Turns a material's inputs into a line-based text and reads such a text back by searching lines.
// GetPreset writes the opening lines, one line per input and the closing lines, holding the input
// mutex. SetPreset splits the text with ProceduralPreset_getLine and passes each input line to
// ApplyPresetLine, which checks identifier, type and piece count before it sets a value. The line
// breaks in these constants are part of the format, since the reader works by line.
const char kPresetsOpening[] = "<sbspresets formatversion=\"1.0\" count=\"1\">\n";
const char kPresetOpening[] = " <sbspreset pkgurl=\"\" description=\"\" label=\"\">\n";
const char kPresetClosing[] = " </sbspreset>\n";
const char kPresetsClosing[] = "</sbspresets>\n";

// Types 4, 8, 9 and 10 hold whole numbers.
bool IsIntegerInput(int internalType)
{
    return internalType == 4 || (internalType >= 8 && internalType <= 10);
}

// Joins the components with commas. Integer types are cut toward zero, so 3.7 and -2.2 become
// "3,-2"; a type without components adds nothing and leaves value="".
void AppendValue(std::string& text, const SubstanceInput& input)
{
    const int count = GetSubstanceInputComponentCount(input.internalType);
    // The longest %f text, the largest float with a sign and six decimals, takes 47 characters.
    char piece[64];
    for (int c = 0; c < count; ++c)
    {
        if (IsIntegerInput(input.internalType))
            snprintf(piece, sizeof(piece), "%d", (int)input.value.scalar[c]);
        else
            snprintf(piece, sizeof(piece), "%f", input.value.scalar[c]);
        if (c > 0)
            text += ',';
        text += piece;
    }
}

// The name of an identifier attribute: its quoted value, up to the next quote. rest becomes the
// line after that quote, where the writer puts the other attributes, so that an identifier which
// itself holds "type" or "value" cannot hide them.
bool ReadIdentifier(const std::string& line, std::string& identifier, std::string& rest)
{
    static const char kAttribute[] = "identifier=\"";
    const size_t start = line.find(kAttribute);
    if (start == std::string::npos)
        return false;
    // sizeof counts the terminating zero, hence the - 1. In a written line for "scale" the
    // attribute starts at 14, the name at 26, the closing quote is at 31 and rest begins at 32.
    const size_t first = start + sizeof(kAttribute) - 1;
    const size_t closing = line.find('"', first);
    if (closing == std::string::npos)
        return false;
    identifier = line.substr(first, closing - first);
    rest = line.substr(closing + 1);
    return true;
}

void ApplyPresetLine(ProceduralMaterial& material, const std::string& line)
{
    std::string identifier, rest;
    if (!ReadIdentifier(line, identifier, rest))
        return;
    // The size and the normal format are the project's choice, not part of a look.
    if (identifier == "$normalformat" || identifier == "$outputsize")
        return;
    const SubstanceInput* input = material.FindSubstanceInput(identifier);
    if (input == nullptr)
        return;
    std::vector<std::string> values;
    if (ProceduralPreset_parseValues(values, "type", rest) != 1)
        return;
    const int type = atoi(values[0].c_str());
    if (type != input->internalType || type == kProceduralInputImageType)
        return;
    const int count = GetSubstanceInputComponentCount(type);
    if (count == 0 || ProceduralPreset_parseValues(values, "value", rest) != count)
        return;
    // Components the type lacks stay 0: a one-component value of 0.25 is set as (0.25, 0, 0, 0).
    float components[4] = {};
    for (int c = 0; c < count; ++c)
        components[c] = (float)atof(values[c].c_str());
    material.SetSubstanceVector(identifier, Vector4f(components[0], components[1], components[2], components[3]));
}
}

// An empty result can be a blank line or the end of the text; only position reaching text.size()
// tells the end.
std::string ProceduralPreset_getLine(size_t& position, const std::string& text)
{
    if (position >= text.size())
    {
        position = text.size();
        return std::string();
    }
    const size_t end = text.find('\n', position);
    if (end == std::string::npos)
    {
        std::string line = text.substr(position);
        position = text.size();
        return line;
    }
    std::string line = text.substr(position, end - position);
    position = end + 1;
    return line;
}

int ProceduralPreset_parseValues(std::vector<std::string>& values, const char* attribute, const std::string& line)
{
    values.clear();
    const size_t found = line.find(attribute);
    if (found == std::string::npos)
        return 0;
    const size_t after = found + strlen(attribute);
    // An equals sign, a quote and one more character must follow the name: value=" has 2 left and
    // is refused, value="" has 3 and yields no pieces.
    if (line.size() - after < 3 || line[after] != '=' || line[after + 1] != '"')
        return 0;
    std::string piece;
    for (size_t i = after + 2; i < line.size() && line[i] != '"'; ++i)
    {
        if (line[i] == ',')
        {
            values.push_back(piece);
            piece.clear();
        }
        else
            piece += line[i];
    }
    // An empty last piece is dropped, so "1,2," gives 2 pieces, while "1,,3" gives 3 with an empty
    // middle one.
    if (!piece.empty())
        values.push_back(piece);
    return (int)values.size();
}

std::string ProceduralMaterial::GetPreset() const
{
    std::string text = kPresetsOpening;
    text += kPresetOpening;
    Mutex::AutoLock lock(m_InputMutex);
    // The longest number, -2147483648, needs 11 characters and the terminating zero.
    char number[16];
    for (const SubstanceInput& input : m_Inputs)
    {
        text += " <presetinput identifier=\"";
        text += input.name;
        text += "\" uid=\"";
        snprintf(number, sizeof(number), "%d", (int)input.internalIdentifier);
        text += number;
        text += "\" type=\"";
        snprintf(number, sizeof(number), "%d", input.internalType);
        text += number;
        text += "\" value=\"";
        AppendValue(text, input);
        text += "\"/>\n";
    }
    text += kPresetClosing;
    text += kPresetsClosing;
    return text;
}

bool ProceduralMaterial::SetPreset(const std::string& preset)
{
    size_t position = 0;
    std::string line = ProceduralPreset_getLine(position, preset);
    // The version must stand on the very first line; without it the material is left unchanged and
    // is not rebuilt.
    if (line.find("formatversion=\"1.0\"") == std::string::npos)
        return false;
    // Either closing line ends the loop, as both contain "/sbspreset" and the opening ones have no
    // slash. A text without line breaks is used up by the first read, so no input is applied.
    while (position < preset.size() && line.find("/sbspreset") == std::string::npos)
    {
        line = ProceduralPreset_getLine(position, preset);
        if (line.find("presetinput") != std::string::npos)
            ApplyPresetLine(*this, line);
    }
    RebuildTextures();
    return true;
}
