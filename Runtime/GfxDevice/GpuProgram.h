// GpuProgram: a device program made from a pass's program text, and what its creation hands back
// besides it (parameters, errors, channel bindings). CreateGpuProgram picks the program kind from
// the text's first characters.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ChannelAssigns;
class GpuProgramParameters;
class ShaderErrors;
struct PropertyNamesSet;

// The program kinds of this device: ARB vertex and fragment programs, and GLSL program objects
// that hold both stages.
enum ShaderImplType
{
    kShaderImplUndefined = -1,
    kShaderImplARBVertex = 1,
    kShaderImplARBFragment = 2,
    kShaderImplGLSL = 6
};

class GpuProgram
{
public:
    virtual ~GpuProgram() {}
    // Uploads the values PrepareValues laid out for this program's parameters.
    virtual void ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer) = 0;
    virtual bool IsSupported() const;

    // The shader system's verdict when a program needs more texture units than the device has.
    void SetNotSupported() { m_NotSupported = true; }
    ShaderImplType GetImplType() const { return m_ImplType; }
    int GetProgramLevel() const { return m_ProgramLevel; }

protected:
    ShaderImplType m_ImplType = kShaderImplUndefined;
    bool m_NotSupported = false;
    int m_ProgramLevel = 0;
};

struct CreateGpuProgramOutput
{
    CreateGpuProgramOutput() = default;
    ~CreateGpuProgramOutput();
    CreateGpuProgramOutput(const CreateGpuProgramOutput&) = delete;
    CreateGpuProgramOutput& operator=(const CreateGpuProgramOutput&) = delete;

    // Each is made at most once and owned by the output.
    GpuProgramParameters& CreateParams();
    ShaderErrors& CreateShaderErrors();
    ChannelAssigns& CreateChannelAssigns();

    // The device keeps one parameter list per fog mode (GLSL programs: each variant has its own
    // uniform locations).
    bool perFogModeParamsEnabled = false;
    GpuProgramParameters* params = nullptr;
    ShaderErrors* errors = nullptr;
    ChannelAssigns* channelAssigns = nullptr;
    // The pass's set of property names, given by the caller (not owned).
    PropertyNamesSet* names = nullptr;
};

// A new program of the kind the text names, or null (with an error in the output, a console line,
// or silently for texts of other devices).
GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output);
// False for program texts this device cannot run.
bool CheckGpuProgramUsable(const char* text);
