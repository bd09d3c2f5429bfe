// The entry-point table, filled by name through the context backing's look-up. There is no system
// framework bundle to load here: the backing's look-up already sees every GL function.
#include "PlatformDependent/Linux/GLExtensions.h"

#include "PlatformDependent/Linux/CGLContexts.h"

#define KORVAGL_DEFINE_ENTRY_POINT(name, type) type KORVAGL_##name = nullptr;
KORVAGL_ENTRY_POINTS(KORVAGL_DEFINE_ENTRY_POINT)
#undef KORVAGL_DEFINE_ENTRY_POINT

namespace
{
#define KORVAGL_ENTRY_POINT_NAME(name, type) #name,
const char* const kEntryPointNames[] = { KORVAGL_ENTRY_POINTS(KORVAGL_ENTRY_POINT_NAME) };
#undef KORVAGL_ENTRY_POINT_NAME

bool gEntryPointsLoaded = false;
}

void InitGLExtensions()
{
#define KORVAGL_RESOLVE_ENTRY_POINT(name, type) KORVAGL_##name = (type)CGLGetProcAddress(#name);
    KORVAGL_ENTRY_POINTS(KORVAGL_RESOLVE_ENTRY_POINT)
#undef KORVAGL_RESOLVE_ENTRY_POINT
    gEntryPointsLoaded = true;
}

void CleanupGLExtensions()
{
#define KORVAGL_CLEAR_ENTRY_POINT(name, type) KORVAGL_##name = nullptr;
    KORVAGL_ENTRY_POINTS(KORVAGL_CLEAR_ENTRY_POINT)
#undef KORVAGL_CLEAR_ENTRY_POINT
    gEntryPointsLoaded = false;
}

bool AreGLExtensionsLoaded()
{
    return gEntryPointsLoaded;
}

const char* const* GetGLEntryPointNames()
{
    return kEntryPointNames;
}

int GetGLEntryPointCount()
{
    return (int)(sizeof(kEntryPointNames) / sizeof(kEntryPointNames[0]));
}
