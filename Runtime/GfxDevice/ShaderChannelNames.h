// The names of the shader input channels as shader texts write them in channel bindings.
#pragma once

// "VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT" in any letter case give the
// channel 0 to 5; any other name -1.
int GetShaderChannelFromName(const char* name);
