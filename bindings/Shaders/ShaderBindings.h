// Registration of the shader and material family's internal calls, and the pass that the script
// Material.SetPass set up last, which the script's own immediate draws use.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"

class ChannelAssigns;
class Shader;

void ExportShaderBindings();

// The shader of the last pass a script set (none before the first); the channels that pass
// binds, null when it could not be set up.
PPtr<Shader> GetScriptingCurrentShader();
const ChannelAssigns* GetScriptingCurrentChannels();
