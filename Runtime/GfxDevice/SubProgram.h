// Tintcraft::SubProgram: one keyword variant of a pass's program for one stage: the device's GPU
// program made from its text, its parameter lists (one per fog mode when the device wants that)
// and its channel bindings. It owns all of them; the device sets and destroys it.
#pragma once

#include <string>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GpuProgram;
class GpuProgramParameters;
class ShaderErrors;
struct PropertyNamesSet;

namespace Tintcraft
{
class ParserSubProgram;

class SubProgram
{
public:
    // Asks the current device for the program; its errors join the caller's.
    SubProgram(const std::string& source, ShaderErrors& errors, PropertyNamesSet* names);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // The variant's GPU program with the parsed channels (when the device gave none) and
    // parameters; too many textures for the device's units make it unsupported. Part of the
    // shader build, which defines it with the parse tree: the device never calls it.
    static SubProgram* CreateFromParsedSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors, PropertyNamesSet* names);

    // Drops the current lists; four fresh ones, or one shared by all fog modes.
    void SetPerFogModeParamsEnabled(bool enabled);

    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    // A negative fog mode takes the first list.
    GpuProgramParameters* GetParams(int fogMode) const { return m_Parameters[fogMode >= 0 && fogMode < kFogModeCount ? fogMode : 0]; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }

private:
    void DeleteParams();

    GpuProgramParameters* m_Parameters[kFogModeCount] = { nullptr, nullptr, nullptr, nullptr };
    ChannelAssigns m_Channels;
    GpuProgram* m_GpuProgram = nullptr;
};
}
