// Helpers of the GLSL programs: compiler logs to shader errors, uniform arrays, the version
// directive, stage defines and the fog code inserted into fog variants.
#pragma once

#include <cstddef>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ShaderErrors;

enum GLSLErrorType
{
    kErrorCompileVertexShader = 0,
    kErrorCompileFragmentShader = 1,
    kErrorLinkProgram = 2
};

// Adds the log under its kind's prefix; compile errors take the line in the first parentheses.
void OutputGLSLShaderError(const char* log, GLSLErrorType errorType, ShaderErrors& errors);
// True for a uniform array: size above 1, or a name ending in "[0]" (then *outHasIndexSuffix).
bool IsShaderParameterArray(const char* name, size_t nameLength, int size, bool* outHasIndexSuffix);
// The number of a "#version" directive at position (after white space), else 0.
int ParseGLSLVersion(const std::string& text, size_t position);
// The text with the define in front, or after its "#version" line when it has one: the version
// directive must come first.
std::string InsertGLSLStageDefine(const std::string& text, const char* defineLine);
bool PatchShaderFogGLSL(std::string& text, FogMode fog);
