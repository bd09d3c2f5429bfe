// A program variant and what the device made of its text.
#include "Runtime/GfxDevice/SubProgram.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Profiler/Profiler.h"

// Turns program text into a device GPU program with its parameter lists and channel bindings, and
// frees what it owns. The constructor lets the device fill an output record, lays out the
// parameter lists as that record asks, then copies parameters and channels from it and adds its
// errors to the caller's set. The parameter slots hold either a separate list per fog mode or one
// list repeated in every slot, and DeleteParams handles both layouts.
PROFILER_INFORMATION(gCreateGPUProgramProfile, "Shader.CreateGPUProgram", kProfilerRender);

namespace Tintcraft
{
SubProgram::SubProgram(const std::string& source, ShaderErrors& errors, PropertyNamesSet* names)
{
    PROFILER_AUTO(gCreateGPUProgramProfile, nullptr);
    CreateGpuProgramOutput output;
    output.names = names;
    m_GpuProgram = GetGfxDevice().CreateGpuProgram(source, output);
    // Must come before the copy below: slot 0 is null until this call has created the lists.
    SetPerFogModeParamsEnabled(output.perFogModeParamsEnabled);
    if (output.params != nullptr)
    {
        *m_Parameters[0] = *output.params;
    }
    if (output.channelAssigns != nullptr)
        m_Channels = *output.channelAssigns;
    // Earlier errors of the shader stay: a later empty set must not hide them.
    if (output.errors != nullptr)
    {
        for (const ShaderErrors::ShaderError& error : output.errors->GetErrors())
            errors.AddShaderError(error.message, error.messageDetails, error.line, error.warning, error.programError);
    }
}

SubProgram::~SubProgram()
{
    KORVA_DELETE(m_GpuProgram, kMemShader);
    DeleteParams();
}

void SubProgram::DeleteParams()
{
    // The first list is the reference for the loop and is freed last. A shared list equals it in
    // every slot, so the loop skips it and it is deleted once; separate lists are deleted one by
    // one.
    GpuProgramParameters* first = m_Parameters[0];
    for (int fog = 1; fog < kFogModeCount; ++fog)
        if (m_Parameters[fog] != first)
            KORVA_DELETE(m_Parameters[fog], kMemShader);
    KORVA_DELETE(first, kMemShader);
    for (GpuProgramParameters*& params : m_Parameters)
        params = nullptr;
}

void SubProgram::SetPerFogModeParamsEnabled(bool enabled)
{
    // Pointers obtained earlier from GetParams dangle from here on, and the old contents are not
    // carried over.
    DeleteParams();
    if (enabled)
    {
        for (GpuProgramParameters*& params : m_Parameters)
            params = KORVA_NEW(GpuProgramParameters, kMemShader)();
        return;
    }
    GpuProgramParameters* shared = KORVA_NEW(GpuProgramParameters, kMemShader)();
    for (GpuProgramParameters*& params : m_Parameters)
        params = shared;
}
}
