// Start and clean-up of the shader library's process-wide state.
#include "Runtime/Shaders/TintcraftLibrary.h"

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TintcraftParser.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace Tintcraft
{
PropertySheet* g_GlobalProperties = nullptr;
TexEnv* g_DefaultTexEnvs = nullptr;
int32_t g_GlobalMaximumShaderLOD = 2147483647;

namespace
{
bool s_TintcraftInitialized = false;

RegisterRuntimeInitializeAndCleanup s_TintcraftCallbacks(&StaticInitializeTintcraft, &StaticDestroyTintcraft, 0);
}

void InitTintcraft()
{
    if (s_TintcraftInitialized)
        return;
    s_TintcraftInitialized = true;
    g_GlobalMaximumShaderLOD = 2147483647;
    g_GlobalProperties = KORVA_NEW(PropertySheet, kMemShader)();
    g_DefaultTexEnvs = (TexEnv*)KORVA_MALLOC_ALIGNED(kMemShader, sizeof(TexEnv) * kDefaultTexEnvCount, alignof(TexEnv));
    for (int dimension = 0; dimension < kDefaultTexEnvCount; ++dimension)
        new (g_DefaultTexEnvs + dimension) TexEnv((TextureDimension)dimension, nullptr, nullptr, kTexGenDisabled);
}

void CleanupTintcraft()
{
    PropertySheet* globalProperties = g_GlobalProperties;
    g_GlobalProperties = nullptr;
    if (globalProperties != nullptr)
        globalProperties->Release();
    if (g_DefaultTexEnvs != nullptr)
    {
        for (int dimension = 0; dimension < kDefaultTexEnvCount; ++dimension)
            g_DefaultTexEnvs[dimension].~TexEnv();
        KORVA_FREE(kMemShader, g_DefaultTexEnvs);
        g_DefaultTexEnvs = nullptr;
    }
    StaticDestroyTintcraft();
    ResetParserState();
}

void StaticInitializeTintcraft()
{
}

void StaticDestroyTintcraft()
{
    CleanupFastPropertyNames();
    CleanupShaderTags();
    keywords::Cleanup();
}
}
