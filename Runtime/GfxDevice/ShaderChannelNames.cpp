// Channel names of shader texts.
#include "Runtime/GfxDevice/ShaderChannelNames.h"

#include "Runtime/Utilities/Word.h"

namespace
{
// The position in this table is the channel number returned, so the order matters: "texcoord1"
// matches entry 4 and gives 4.
const char* const kShaderChannelNames[] = { "VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT" };
}

int GetShaderChannelFromName(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int channel = 0; channel < (int)(sizeof(kShaderChannelNames) / sizeof(kShaderChannelNames[0])); ++channel)
    {
        if (StrICmp(name, kShaderChannelNames[channel]) == 0)
            return channel;
    }
    return -1;
}
