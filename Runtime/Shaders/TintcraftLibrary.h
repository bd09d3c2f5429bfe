// The shader library's process-wide state and lifetime: the global property sheet, the default
// texture environment of each dimension, the global maximum shader level of detail, and the
// start and clean-up that create and free them with the name, tag and keyword tables. The
// library's table for the device (ShaderLibraryHooks.h) is installed when the program starts.
#pragma once

#include <cstdint>

namespace Tintcraft
{
class PropertySheet;
class TexEnv;

enum { kDefaultTexEnvCount = 6 };

// Global shader properties set by engine code and scripts; holds one reference.
extern PropertySheet* g_GlobalProperties;
// The property look-ups want a sheet; without one the global sheet stands in for it.
inline const PropertySheet* SheetOrGlobal(const PropertySheet* sheet)
{
    return sheet != nullptr ? sheet : g_GlobalProperties;
}
// Indexed by TextureDimension 0 to 5; null outside InitTintcraft .. CleanupTintcraft.
extern TexEnv* g_DefaultTexEnvs;
extern int32_t g_GlobalMaximumShaderLOD;

// Once per process; later calls (also after the clean-up) do nothing.
void InitTintcraft();
// Frees the library's state and empties the parser's (the last parsed name, the state stack).
void CleanupTintcraft();
void StaticInitializeTintcraft();
// Frees the property name, tag and keyword tables; a second run finds them empty.
void StaticDestroyTintcraft();
}
