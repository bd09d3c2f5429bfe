// The internal calls of the script class Display. The player has one display, so the native
// display handle every member takes is ignored: sizes are the player's screen or window, a new
// rendering resolution is a request at the current full-screen state, and the display's buffers
// are the screen's. Each checks that it runs on the main thread.
#include "bindings/Graphics/DisplayBindings.h"

#include "Runtime/Camera/ScriptingRenderBuffer.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace DisplayBindings
{
namespace
{
void ScreenSize(int* width, int* height)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    *width = screen != nullptr ? screen->GetWidth() : 0;
    *height = screen != nullptr ? screen->GetHeight() : 0;
}

void Display_CUSTOM_GetSystemExtImpl(void*, int* width, int* height)
{
    SCRIPTINGAPI_THREAD_CHECK("GetSystemExtImpl");
    ScreenSize(width, height);
}

void Display_CUSTOM_GetRenderingExtImpl(void*, int* width, int* height)
{
    SCRIPTINGAPI_THREAD_CHECK("GetRenderingExtImpl");
    ScreenSize(width, height);
}

// The screen's buffers have no surface; the instance IDs stay as the caller passed them.
void Display_CUSTOM_GetRenderingBuffersImpl(void*, ScriptingRenderBuffer* color, ScriptingRenderBuffer* depth)
{
    SCRIPTINGAPI_THREAD_CHECK("GetRenderingBuffersImpl");
    color->surface = nullptr;
    depth->surface = nullptr;
}

void Display_CUSTOM_SetRenderingResolutionImpl(void*, int width, int height)
{
    SCRIPTINGAPI_THREAD_CHECK("SetRenderingResolutionImpl");
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestResolution(width, height, screen->IsFullScreen(), 0);
}

const char* const s_KorvaEngineDisplay_IcallNames[] = {
    "KorvaEngine.Display::GetSystemExtImpl",
    "KorvaEngine.Display::GetRenderingExtImpl",
    "KorvaEngine.Display::GetRenderingBuffersImpl",
    "KorvaEngine.Display::SetRenderingResolutionImpl",
};

const void* const s_KorvaEngineDisplay_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Display_CUSTOM_GetSystemExtImpl),
    reinterpret_cast<const void*>(&Display_CUSTOM_GetRenderingExtImpl),
    reinterpret_cast<const void*>(&Display_CUSTOM_GetRenderingBuffersImpl),
    reinterpret_cast<const void*>(&Display_CUSTOM_SetRenderingResolutionImpl),
};
}
}

void ExportKorvaEngineDisplay()
{
    AddInternalCalls(DisplayBindings::s_KorvaEngineDisplay_IcallNames, DisplayBindings::s_KorvaEngineDisplay_IcallFuncs);
}
