// The device program base, its creation output, and the factory that picks the program kind from
// a text's first characters.
#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/opengl/ArbGpuProgram.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Texts made for other devices; they are dropped without a word.
const char* const kForeignProgramPrefixes[] = {
    "vs_1_1", "vs_2_0", "vs_3_0", "ps_2_0", "ps_3_0", "vs_4_0_level_9", "ps_4_0_level_9", "vs_dx11", "vs_4_0", "vs_5_0", "ps_dx11", "ps_4_0",
    "ps_5_0", "gs_4_0", "gs_5_0", "hs_5_0", "ds_5_0", "vs_360", "ps_360", "sce_vp_rsx", "sce_fp_rsx", "agal_vs", "agal_ps",
};

// strncmp stops at the end of the text, so a text shorter than the prefix simply does not match.
bool HasPrefix(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

bool IsForeignProgram(const char* text)
{
    for (const char* prefix : kForeignProgramPrefixes)
        if (HasPrefix(text, prefix))
            return true;
    return false;
}

void ReportATIProgram()
{
    printf_console("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
}
}

// SetNotSupported wins over everything else. Of the program kinds only GLSL is checked against the
// device's capabilities here; the others pass.
bool GpuProgram::IsSupported() const
{
    if (m_NotSupported)
        return false;
    return m_ImplType != kShaderImplGLSL || GetGraphicsCaps().hasGLSL;
}

// References handed out by the Create methods end with the output. The memory label must be the
// one those methods allocate with.
CreateGpuProgramOutput::~CreateGpuProgramOutput()
{
    KORVA_DELETE(params, kMemShader);
    KORVA_DELETE(errors, kMemShader);
    KORVA_DELETE(channelAssigns, kMemShader);
}

// Later calls return the same object, so parameters added through several calls end up in one
// list.
GpuProgramParameters& CreateGpuProgramOutput::CreateParams()
{
    if (params == nullptr)
        params = KORVA_NEW(GpuProgramParameters, kMemShader)();
    return *params;
}

ShaderErrors& CreateGpuProgramOutput::CreateShaderErrors()
{
    if (errors == nullptr)
        errors = KORVA_NEW(ShaderErrors, kMemShader)();
    return *errors;
}

ChannelAssigns& CreateGpuProgramOutput::CreateChannelAssigns()
{
    if (channelAssigns == nullptr)
        channelAssigns = KORVA_NEW(ChannelAssigns, kMemShader)();
    return *channelAssigns;
}

// The checks run from the kinds this device makes, through those it drops, to texts nobody knows;
// only the last group leaves an error in the output. The caller must expect null from every path
// that makes no program.
GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    const char* text = source.c_str();
    if (HasPrefix(text, "!!ARBvp1.0") || HasPrefix(text, "3.0-!!ARBvp1.0"))
        return KORVA_NEW(ArbGpuProgram, kMemShader)(source, kShaderVertex, kShaderImplARBVertex);
    if (HasPrefix(text, "!!ARBfp1.0") || HasPrefix(text, "3.0-!!ARBfp1.0"))
        return KORVA_NEW(ArbGpuProgram, kMemShader)(source, kShaderFragment, kShaderImplARBFragment);
    // The six characters of "!!GLSL" are a marker and are cut off, whereas ARB programs receive
    // their text whole. Only the GLSL program gets the output to fill.
    if (HasPrefix(text, "!!GLSL"))
        return KORVA_NEW(GlslGpuProgram, kMemShader)(source.substr(6), output);
    if (HasPrefix(text, "!!GLES3") || HasPrefix(text, "!!GLES"))
        return nullptr;
    if (HasPrefix(text, "!!ATIfs1.0"))
    {
        ReportATIProgram();
        return nullptr;
    }
    if (IsForeignProgram(text))
        return nullptr;
    // This is a comparison of the whole text, not a prefix test: "!!error" with anything after it
    // goes on to the unrecognized case below.
    if (source == "!!error")
    {
        printf_console("Shader had programs with errors, disabling subshader\n");
        return nullptr;
    }
    if (source.empty())
    {
        output.CreateShaderErrors().AddShaderError("Empty program string", -1, false);
        return nullptr;
    }
    // Program text comes from data: it is shown as data, never used as a format.
    const std::string message = "Unrecognized program string: " + source.substr(0, 10) + " ...";
    // Ten characters are enough to identify the text without flooding the message: "vs_9_9 abc
    // def" is shown as "vs_9_9 abc ...".
    output.CreateShaderErrors().AddShaderError(KorvaStr(message.c_str()), -1, false);
    return nullptr;
}

// Judges by the same prefixes as CreateGpuProgram but creates nothing, so a program kind added
// there has to be added here too. The table of foreign prefixes serves both.
bool CheckGpuProgramUsable(const char* text)
{
    if (HasPrefix(text, "!!ARBvp1.0") || HasPrefix(text, "3.0-!!ARBvp1.0") || HasPrefix(text, "!!ARBfp1.0") || HasPrefix(text, "3.0-!!ARBfp1.0") || HasPrefix(text, "!!GLSL"))
        return true;
    if (HasPrefix(text, "!!GLES3") || HasPrefix(text, "!!GLES"))
        return false;
    if (HasPrefix(text, "!!ATIfs1.0"))
    {
        ReportATIProgram();
        return false;
    }
    // A text that matches no prefix counts as usable here; its error is reported when
    // CreateGpuProgram is called with it.
    return !IsForeignProgram(text);
}
