// ARB assembly programs: loading, fog variants and parameter upload.
#include "Runtime/GfxDevice/opengl/ArbGpuProgram.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Utilities/LogAssert.h"
#include "PlatformDependent/Linux/GLExtensions.h"

namespace
{
// Shader model 3 sources carry this marker in front of the real header: "3.0-!!ARBvp1.0" has to
// become "!!ARBvp1.0" before GL sees it. The length leaves out the terminating zero.
const char kShaderModel3Prefix[] = "3.0-";
const size_t kShaderModel3PrefixLength = 4;
// Indexed by FogMode. The first entry is only a placeholder, since both users of the fog mode turn
// away anything below kFogLinear.
const char* const kFogOptions[kFogModeCount] = { "", "OPTION ARB_fog_linear;\n", "OPTION ARB_fog_exp;\n", "OPTION ARB_fog_exp2;\n" };

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, strlen(prefix), prefix) == 0;
}

// The search resumes behind the inserted text, so a replacement that itself contains the searched
// text can't make the loop run forever.
void ReplaceAll(std::string& text, const char* what, const char* with)
{
    const size_t whatLength = strlen(what);
    const size_t withLength = strlen(with);
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + withLength))
        text.replace(at, whatLength, with);
}

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}
}

// A constructor can't return failure, so a refused program is recorded in m_NotSupported and the
// object stays usable, with 0 as its GL name.
ArbGpuProgram::ArbGpuProgram(const std::string& source, ShaderType type, ShaderImplType implType) : m_ShaderType(type)
{
    m_ImplType = implType;
    if (!Create(source, type))
        m_NotSupported = true;
}

ArbGpuProgram::~ArbGpuProgram()
{
    for (unsigned int& name : m_GLPrograms)
    {
        // The entry-point table may be gone already when programs outlive the device.
        if (name != 0 && KORVAGL_glDeleteProgramsARB != nullptr)
            KORVAGL_glDeleteProgramsARB(1, &name);
        name = 0;
    }
}

// Creates a name, binds it and hands the text to the driver, which compiles it at once. GL reports
// success as error position -1. The new program stays bound to the target, so the record of the
// active shader is dropped, or a later bind could be skipped as redundant.
unsigned int ArbGpuProgram::LoadProgram(const std::string& text, bool reportErrors)
{
    if (KORVAGL_glGenProgramsARB == nullptr || KORVAGL_glProgramStringARB == nullptr || KORVAGL_glBindProgramARB == nullptr)
        return 0;
    const GLenum target = GetGLShaderImplTarget(m_ImplType);
    GLuint name = 0;
    KORVAGL_glGenProgramsARB(1, &name);
    KORVAGL_glBindProgramARB(target, name);
    InvalidateActiveShaderStateGL(m_ShaderType);
    KORVAGL_glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, (GLsizei)text.size(), text.data());
    GLint errorPosition = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPosition);
    if (errorPosition == -1)
        return name;
    if (reportErrors)
    {
        const GLubyte* message = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
        printf_console("ARB shader compile error: %s for %s\n", message != nullptr ? (const char*)message : "", text.c_str());
    }
    // A refused program leaves an error pending; the driver may queue several.
    for (int i = 0; i < 10 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
    KORVAGL_glDeleteProgramsARB(1, &name);
    return 0;
}

bool ArbGpuProgram::Create(const std::string& source, ShaderType type)
{
    const bool shaderModel3 = StartsWith(source, "3.0-!!");
    if (shaderModel3 && GetGraphicsCaps().shaderLevel < 30)
        return false;
    m_ProgramLevel = shaderModel3 ? 3 : 2;

    // All edits are made on a copy that is later kept in m_SourceText, so the fog variants inherit
    // them and need no second pass.
    std::string text = source;
    if (GetGraphicsCaps().buggyARBPrecisionHint)
    {
        const char* const hint = "OPTION ARB_precision_hint_fastest";
        for (size_t at = text.find(hint); at != std::string::npos; at = text.find(hint, at))
        {
            // Erases from the hint up to the line break, which stays, so the next statement keeps
            // its own line. The search goes on from the same position because the text there is
            // now new.
            const size_t lineEnd = text.find('\n', at);
            text.erase(at, lineEnd == std::string::npos ? std::string::npos : lineEnd - at);
        }
    }
    if (type == kShaderFragment && GetGraphicsCaps().fragmentProgramsUseEnvParams)
        ReplaceAll(text, "program.local", "program.env");
    if (StartsWith(text, kShaderModel3Prefix))
        text.erase(0, kShaderModel3PrefixLength);

    m_GLPrograms[0] = LoadProgram(text, true);
    if (m_GLPrograms[0] == 0)
        return false;
    m_SourceText = text;
    return true;
}

// Variants are made lazily and cached by fog mode. The range test comes first in the condition
// because it guards the index into m_PatchFailed. Making a variant binds it, so the call can
// change GL state.
unsigned int ArbGpuProgram::GetGLProgram(FogMode fog)
{
    if (fog < kFogLinear || fog >= kFogModeCount || m_SourceText.empty() || m_PatchFailed[fog])
        return m_GLPrograms[0];
    if (m_GLPrograms[fog] != 0)
        return m_GLPrograms[fog];
    std::string text = m_SourceText;
    const bool patched = m_ShaderType == kShaderFragment ? PatchPixelShaderFogARB(text, fog) : PatchVertexShaderFogARB(text);
    if (patched)
    {
        // Errors stay unreported here: a refused variant isn't fatal, as the unpatched program
        // takes its place.
        m_GLPrograms[fog] = LoadProgram(text, false);
        if (m_GLPrograms[fog] != 0)
            return m_GLPrograms[fog];
    }
    // Remembers the failure, so patching and compiling aren't tried again on every later draw with
    // this fog mode.
    m_PatchFailed[fog] = true;
    return m_GLPrograms[0];
}

// Walks the buffer in step with the parameter lists: values first, then texture entries. Each
// branch must advance by exactly the size its value takes, or every later parameter reads from the
// wrong place.
void ArbGpuProgram::ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer)
{
    for (const GpuProgramParameters::ValueParameter& param : params.GetValueParamsInBufferOrder())
    {
        if (param.m_RowCount == 1 && param.m_ArraySize == 1)
        {
            float vector[4];
            memcpy(vector, buffer, sizeof(vector));
            GLSetShaderVectorConstant(m_ImplType, kShaderParamFloat, param.m_Index, 4, vector);
            buffer += GpuProgramParameters::kVectorValueSize;
        }
        else
        {
            // A matrix entry is a 32-bit float count followed by that many floats. At most 16 are
            // copied, yet the buffer advances by the full count: 16 floats take 4 + 64 = 68 bytes.
            // A negative count is treated as zero.
            int32_t count;
            memcpy(&count, buffer, sizeof(count));
            float matrix[16] = {};
            memcpy(matrix, buffer + 4, sizeof(float) * (count < 16 ? (count > 0 ? count : 0) : 16));
            GLSetShaderMatrixConstant(m_ImplType, param.m_Index, matrix);
            buffer += 4 + 4 * (count > 0 ? count : 0);
        }
    }
    if (m_ImplType != kShaderImplARBFragment)
        return;
    for (const GpuProgramParameters::TextureParameter& param : params.GetTextureParams())
    {
        TexEnvData data;
        memcpy(&data, buffer, sizeof(data));
        ApplyTexEnvData(param.m_Index, param.m_SamplerIndex, data);
        buffer += GpuProgramParameters::kTextureValueSize;
    }
}

bool PatchPixelShaderFogARB(std::string& text, FogMode fog)
{
    if (text.find("OPTION ARB_fog_") != std::string::npos)
        return false;
    const size_t header = text.find("!!ARBfp1.0");
    if (header == std::string::npos || fog < kFogLinear || fog >= kFogModeCount)
        return false;
    // 10 is the length of "!!ARBfp1.0". The two loops pass the rest of that line and any line
    // breaks, "\r\n" and blank lines included, so the option lands before the first statement,
    // where the language requires options.
    size_t at = header + 10;
    while (at < text.size() && !IsLineBreak(text[at]))
        ++at;
    while (at < text.size() && IsLineBreak(text[at]))
        ++at;
    if (at >= text.size())
        return false;
    text.insert(at, kFogOptions[fog]);
    return true;
}

bool PatchVertexShaderFogARB(std::string& text)
{
    if (text.find("result.fogcoord") != std::string::npos)
        return false;
    size_t at = text.find("result.position.z");
    const bool writesZ = at != std::string::npos;
    if (!writesZ)
        at = text.find("result.position");
    if (at == std::string::npos)
        return false;

    // Widens the match to its whole line, which serves as the template for the fog write.
    size_t lineStart = at;
    while (lineStart > 0 && !IsLineBreak(text[lineStart - 1]))
        --lineStart;
    size_t lineEnd = at;
    while (lineEnd < text.size() && !IsLineBreak(text[lineEnd]))
        ++lineEnd;
    std::string line = text.substr(lineStart, lineEnd - lineStart);
    if (writesZ)
    {
        ReplaceAll(line, "result.position.z", "result.fogcoord");
    }
    else
    {
        // Turns "MOV result.position, R0;" into "MOV result.fogcoord, R0.z;". The last character
        // of the line is taken to be the semicolon, and is removed so that the swizzle can go
        // before it.
        ReplaceAll(line, "result.position", "result.fogcoord");
        if (!line.empty())
            line.pop_back();
        line += ".z;";
    }
    line += "\n";
    // The copy goes right after the line it came from. If that line ends the text without a line
    // break, one is added first to keep the statements apart.
    if (lineEnd < text.size())
        text.insert(lineEnd + 1, line);
    else
        text += "\n" + line;
    return true;
}
