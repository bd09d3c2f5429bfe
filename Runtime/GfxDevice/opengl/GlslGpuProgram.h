// GlslGpuProgram: one GLSL text holding both stages, compiled once as the vertex and once as the
// fragment shader and linked into one program object. Its active uniforms become the program's
// parameters, its active attributes the channel bindings; fog variants are made on first use.
#pragma once

#include <string>

#include "Runtime/GfxDevice/opengl/GpuProgramGL.h"

class ChannelAssigns;
class GpuProgramParameters;
class ShaderErrors;

class GlslGpuProgram : public GpuProgramGL
{
public:
    GlslGpuProgram(const std::string& source, CreateGpuProgramOutput& output);
    ~GlslGpuProgram() override;

    void ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer) override;
    // The program object for the fog mode; a new variant fills params, the device's list for it.
    unsigned int GetGLProgram(FogMode fog, GpuProgramParameters& params);

    static void FillParams(unsigned int program, GpuProgramParameters& params, struct PropertyNamesSet* names);
    void FillChannels(ChannelAssigns& channels) const;
    bool IsPatchFailed(FogMode fog) const { return m_PatchFailed[fog]; }

private:
    bool Create(const std::string& source, ShaderErrors& errors);
    // Compiles, attaches and links the two stages of the fog mode's slot; false after reporting.
    bool Build(int fog, const std::string& source, ShaderErrors& errors);
    void DeleteVariant(int fog);

    unsigned int m_VertexShaders[kFogModeCount] = { 0, 0, 0, 0 };
    unsigned int m_FragmentShaders[kFogModeCount] = { 0, 0, 0, 0 };
    int m_FogColorLocations[kFogModeCount] = { -1, -1, -1, -1 };
    int m_FogParamsLocations[kFogModeCount] = { -1, -1, -1, -1 };
    bool m_PatchFailed[kFogModeCount] = { false, false, false, false };
};
