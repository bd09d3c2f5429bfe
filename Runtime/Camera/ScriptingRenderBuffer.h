// The render buffer as scripts hand it over (the 16-byte script RenderBuffer value: the instance
// ID of its render texture, 0 for the screen, and its device surface, null for the screen), and
// the one check every binding that takes such a buffer makes before it trusts the pointer.
#pragma once

#include <cstddef>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class RenderTexture;

struct ScriptingRenderBuffer
{
    int renderTextureInstanceID;
    RenderSurfaceBase* surface;
};

static_assert(sizeof(ScriptingRenderBuffer) == 16 && offsetof(ScriptingRenderBuffer, surface) == 8, "the script RenderBuffer's layout");

// Whether a buffer stands for a colour or for a depth surface: devices read the surface record
// as the kind the target slot takes.
enum class RenderBufferRole
{
    kColor,
    kDepth
};

// Scripts may pass any pair of values, so the surface pointer is used only when it is a surface
// of that role of the live render texture the ID names (for colour, the surface drawn into or the
// resolved one). True for such a buffer (texture set to it) and for the screen's, an ID of 0 with
// a null surface (texture set to null); false for anything else.
bool ResolveScriptingRenderBuffer(const ScriptingRenderBuffer& buffer, RenderBufferRole role, RenderTexture*& texture);
