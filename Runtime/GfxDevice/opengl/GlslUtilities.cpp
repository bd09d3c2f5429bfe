// Compiler-log reporting, uniform arrays, version directives and fog code of the GLSL programs.
#include "Runtime/GfxDevice/opengl/GlslUtilities.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/ShaderErrors.h"

namespace
{
// Indexed by GLSLErrorType, so the order must follow its values 0, 1 and 2.
const char* const kGLSLErrorPrefixes[3] = { "GLSL Error in Vertex Shader: ", "GLSL Error in Fragment Shader: ", "GLSL Error while linking: " };

bool IsGLSLSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

bool IsLineBreakGLSL(char c)
{
    return c == '\n' || c == '\r';
}

// Past the end of the line at position and the line breaks after it; npos at the text's end.
size_t SkipPastLine(const std::string& text, size_t position)
{
    while (position < text.size() && !IsLineBreakGLSL(text[position]))
        ++position;
    while (position < text.size() && IsLineBreakGLSL(text[position]))
        ++position;
    return position < text.size() ? position : std::string::npos;
}

// The first character from position that is neither white space nor in a preprocessor line.
size_t SkipPreprocessorLines(const std::string& text, size_t position)
{
    // Each pass takes white space and then one whole directive line: "#version 150\n#extension
    // x\nin vec4 pos" ends at "in".
    for (;;)
    {
        while (position < text.size() && IsGLSLSpace(text[position]))
            ++position;
        if (position >= text.size() || text[position] != '#')
            return position;
        while (position < text.size() && !IsLineBreakGLSL(text[position]))
            ++position;
    }
}

// Version 150 and up gets an out and in pair; lower versions, and 0 for a text without the
// directive, get varying in both stages. The name is the same on both sides because the linker
// matches it.
const char* FogDeclarations(int version, bool vertexStage)
{
    if (version >= 150)
        return vertexStage ? "uniform vec4 _korva_FogColor; uniform vec4 _korva_FogParams;\nout float _korva_FogVar;\n" : "uniform vec4 _korva_FogColor; uniform vec4 _korva_FogParams;\nin float _korva_FogVar;\n";
    return "uniform vec4 _korva_FogColor; uniform vec4 _korva_FogParams;\nvarying float _korva_FogVar;\n";
}

// Indexed by FogMode. Each piece leaves in _patchFog the share of the shader's own colour, 1 for
// no fog and 0 for fog alone. In the last one, with _korva_FogParams.x at 0.1 and a distance of
// 10, the product is 1, its square is 1 and exp2(-1) gives 0.5.
const char* const kFogCode[kFogModeCount] = {
    "",
    "  float _patchFog = clamp (_korva_FogParams.z * _korva_FogVar + _korva_FogParams.w, 0.0, 1.0);\n  ",
    "  float _patchFog = _korva_FogParams.y * _korva_FogVar;\n  _patchFog = clamp (exp2(-_patchFog), 0.0, 1.0);\n  ",
    "  float _patchFog = _korva_FogParams.x * _korva_FogVar;\n  _patchFog = _patchFog * _patchFog;\n  _patchFog = clamp (exp2(-_patchFog), 0.0, 1.0);\n  ",
};
}

void OutputGLSLShaderError(const char* log, GLSLErrorType errorType, ShaderErrors& errors)
{
    const std::string message = std::string(kGLSLErrorPrefixes[errorType]) + (log != nullptr ? log : "");
    int line = 0;
    if (errorType != kErrorLinkProgram)
    {
        // No prefix holds a parenthesis, so the first pair found is the log's own: "0(12) : error"
        // gives 12. A closing one ahead of the opening one, or text that is no number, leaves 0.
        const size_t open = message.find('(');
        const size_t close = message.find(')');
        if (open != std::string::npos && close != std::string::npos && open < close)
            line = atoi(message.c_str() + open + 1);
    }
    errors.AddShaderError(KorvaStr(message.c_str()), line, false);
}

bool IsShaderParameterArray(const char* name, size_t nameLength, int size, bool* outHasIndexSuffix)
{
    // At least one character must precede the suffix, and the name must end with a null at
    // nameLength because strcmp reads up to it.
    const bool suffix = nameLength >= 4 && strcmp(name + nameLength - 3, "[0]") == 0;
    if (outHasIndexSuffix != nullptr)
        *outHasIndexSuffix = suffix;
    // An array of one element has size 1, and just its suffix tells it from a plain uniform.
    return size > 1 || suffix;
}

int ParseGLSLVersion(const std::string& text, size_t position)
{
    while (position < text.size() && IsGLSLSpace(text[position]))
        ++position;
    if (position >= text.size() || text[position] != '#')
        return 0;
    ++position;
    while (position < text.size() && IsGLSLSpace(text[position]))
        ++position;
    if (text.compare(position, 7, "version") != 0)
        return 0;
    position += 7;
    while (position < text.size() && IsGLSLSpace(text[position]))
        ++position;
    // atoi stops at the first character that is no digit, so "330 core" gives 330; a directive
    // without a number gives 0, as if there were none.
    return atoi(text.c_str() + position);
}

std::string InsertGLSLStageDefine(const std::string& text, const char* defineLine)
{
    if (ParseGLSLVersion(text, 0) == 0)
        return defineLine + text;
    size_t lineEnd = text.find('\n');
    if (lineEnd == std::string::npos)
        return text + "\n" + defineLine;
    return text.substr(0, lineEnd + 1) + defineLine + text.substr(lineEnd + 1);
}

// Edits the text in place from front to back, the vertex stage first, so "#ifdef FRAGMENT" has to
// follow it. A false result can come after the vertex stage has been edited, so the text is then
// not to be compiled.
bool PatchShaderFogGLSL(std::string& text, FogMode fog)
{
    if (fog < kFogLinear || fog >= kFogModeCount)
        return false;

    size_t at = text.find("#ifdef VERTEX");
    if (at == std::string::npos)
        return false;
    at = SkipPastLine(text, at);
    if (at == std::string::npos)
        return false;
    // Each stage may carry its own directive, and the declarations have to come after it, as GLSL
    // wants the version first.
    int version = ParseGLSLVersion(text, at);
    at = SkipPreprocessorLines(text, at);
    const char* declarations = FogDeclarations(version, true);
    text.insert(at, declarations);
    at += strlen(declarations);

    at = text.find("gl_Position", at);
    if (at == std::string::npos)
        return false;
    at = text.find(';', at);
    if (at == std::string::npos)
        return false;
    ++at;
    while (at < text.size() && IsLineBreakGLSL(text[at]))
        ++at;
    if (at >= text.size())
        return false;
    text.insert(at, "_korva_FogVar = gl_Position.z;\n");

    at = text.find("#ifdef FRAGMENT");
    if (at == std::string::npos)
        return false;
    at = SkipPastLine(text, at);
    if (at == std::string::npos)
        return false;
    version = ParseGLSLVersion(text, at);
    at = SkipPreprocessorLines(text, at);
    declarations = FogDeclarations(version, false);
    text.insert(at, declarations);
    at += strlen(declarations);

    // Programs with several outputs write the first one; fog blends into that.
    const char* output = "gl_FragData[0]";
    size_t write = text.find(output, at);
    if (write == std::string::npos)
    {
        output = "gl_FragColor";
        write = text.find(output, at);
    }
    if (write == std::string::npos)
        return false;
    write = text.find(';', write);
    if (write == std::string::npos)
        return false;
    ++write;
    while (write < text.size() && IsLineBreakGLSL(text[write]))
        ++write;
    if (write >= text.size())
        return false;
    // With _patchFog at 0.25, mix gives a quarter of the shader's colour and three quarters of the
    // fog's; alpha stays as written.
    const std::string blend = std::string(kFogCode[fog]) + output + ".rgb = mix (_korva_FogColor.rgb, " + output + ".rgb, _patchFog);\n";
    text.insert(write, blend);
    return true;
}
