// ArbGpuProgram: an assembly program in the ARB vertex- or fragment-program language, loaded
// into a GL program object, with fog variants made on first use and its parameter values sent
// as program local (or, where the driver wants it, environment) parameters.
#pragma once

#include <string>

#include "Runtime/GfxDevice/opengl/GpuProgramGL.h"

class ArbGpuProgram : public GpuProgramGL
{
public:
    ArbGpuProgram(const std::string& source, ShaderType type, ShaderImplType implType);
    ~ArbGpuProgram() override;

    void ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer) override;
    // The program to bind for the fog mode: its variant, made now if needed, or the program as
    // written when no variant can be made.
    unsigned int GetGLProgram(FogMode fog);
    bool IsPatchFailed(FogMode fog) const { return m_PatchFailed[fog]; }

private:
    bool Create(const std::string& source, ShaderType type);
    // Loads text into a new program object; 0 when the driver refuses it.
    unsigned int LoadProgram(const std::string& text, bool reportErrors);

    ShaderType m_ShaderType;
    bool m_PatchFailed[kFogModeCount] = { false, false, false, false };
};

// Asks the fixed fog for the fog mode through a program option; false when the text already asks
// for fog or has no header line.
bool PatchPixelShaderFogARB(std::string& text, FogMode fog);
// Adds a write of the output position's z to the fog coordinate; false when there is one already.
bool PatchVertexShaderFogARB(std::string& text);
