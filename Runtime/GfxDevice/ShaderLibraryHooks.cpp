// The shader library's table, as the library installed it.
#include "Runtime/GfxDevice/ShaderLibraryHooks.h"

namespace
{
// Constant-initialised: the library's static install may run at any point of start-up.
constinit const ShaderLibraryHooks* gShaderLibraryHooks = nullptr;
}

void SetShaderLibraryHooks(const ShaderLibraryHooks* hooks)
{
    gShaderLibraryHooks = hooks;
}

const ShaderLibraryHooks* GetShaderLibraryHooks()
{
    return gShaderLibraryHooks;
}
