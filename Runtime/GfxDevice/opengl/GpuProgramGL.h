// GpuProgramGL: what both OpenGL program kinds keep: the text as compiled, from which fog
// variants are made, and one GL object per fog mode (entry 0 is the program as written).
#pragma once

#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"

class GpuProgramGL : public GpuProgram
{
public:
    const std::string& GetSourceText() const { return m_SourceText; }
    unsigned int GetGLProgramName(int fogMode) const { return fogMode >= 0 && fogMode < kFogModeCount ? m_GLPrograms[fogMode] : 0; }

protected:
    std::string m_SourceText;
    unsigned int m_GLPrograms[kFogModeCount] = { 0, 0, 0, 0 };
};
