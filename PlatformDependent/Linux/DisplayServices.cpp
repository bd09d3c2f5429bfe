// Display services over SDL2: modes from SDL's display mode lists; a captured display's mode is
// taken on by the full-screen context's window (SDL changes a display's mode only for a window in
// exclusive full screen); the cursor through SDL's cursor and relative mouse calls.
#include "PlatformDependent/Linux/DisplayServices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <SDL2/SDL.h>

#include "PlatformDependent/Linux/GraphicsContextGL.h"
#include "Runtime/Utilities/LogAssert.h"

// Display calls in the style of Core Graphics, answered by a replaceable backing that defaults to
// the SDL one defined here. The free functions keep the capture flags and the system UI mode
// themselves and hand bounds, modes, full screen and cursor to the current backing. The order of
// calls matters: a display is captured first, then given a mode, then a context goes full screen
// on it. With the SDL backing, setting a mode only records it, and the screen changes when the
// context's window enters full screen.
const char* const kIO32BitDirectPixels = "--------RRRRRRRRGGGGGGGGBBBBBBBB";

namespace
{
// Display identifiers index the fixed arrays below directly, so each function that indexes with
// one checks it against this limit first.
const int kMaxDisplays = 16;

struct ModeKey
{
    const char* name;
    unsigned bit;
};
const ModeKey kModeKeys[] = {
    { "Width", CGDisplayMode::kWidth },
    { "Height", CGDisplayMode::kHeight },
    { "RefreshRate", CGDisplayMode::kRefreshRate },
    { "BitsPerPixel", CGDisplayMode::kBitsPerPixel },
    { "kCGDisplayModeIsSafeForHardware", CGDisplayMode::kIsSafeForHardware },
};

// Matches the whole name, case included. The 0 for an unknown name is no key's bit, so callers
// treat it as a missing entry.
unsigned KeyBit(const char* key)
{
    for (const ModeKey& modeKey : kModeKeys)
    {
        if (strcmp(modeKey.name, key) == 0)
            return modeKey.bit;
    }
    return 0;
}

// Leaves missingKeys at 0, so every key of an SDL mode reads as present. A 16-bit 5-6-5 format
// takes 2 bytes a pixel and gives 16.
CGDisplayMode ModeFromSDL(const SDL_DisplayMode& sdlMode)
{
    CGDisplayMode mode;
    mode.width = sdlMode.w;
    mode.height = sdlMode.h;
    mode.refreshRate = sdlMode.refresh_rate;
    // SDL's 24-bit colour formats take four bytes a pixel: Cocoa's 32-bit modes.
    mode.bitsPerPixel = (int32_t)SDL_BYTESPERPIXEL(sdlMode.format) * 8;
    mode.safeForHardware = true;
    return mode;
}

class SDLDisplayServices : public DisplayServicesBacking
{
public:
    CGRect GetBounds(CGDirectDisplayID display) override
    {
        // Stays all zero when SDL fails; a rectangle of no size holds no point, so such a display
        // is never found by position.
        CGRect bounds = {};
        SDL_Rect rect;
        if (StartSDLVideo() && SDL_GetDisplayBounds((int)display, &rect) == 0)
        {
            bounds.origin.x = rect.x;
            bounds.origin.y = rect.y;
            bounds.size.x = rect.w;
            bounds.size.y = rect.h;
        }
        return bounds;
    }

    void GetModes(CGDirectDisplayID display, dynamic_array<CGDisplayMode>& modes) override
    {
        modes.clear();
        if (!StartSDLVideo())
            return;
        // SDL reports failure as a negative count, which skips the loop and leaves the list empty.
        const int count = SDL_GetNumDisplayModes((int)display);
        for (int i = 0; i < count; ++i)
        {
            SDL_DisplayMode sdlMode;
            if (SDL_GetDisplayMode((int)display, i, &sdlMode) == 0)
                modes.push_back(ModeFromSDL(sdlMode));
        }
    }

    bool GetCurrentMode(CGDirectDisplayID display, CGDisplayMode& mode) override
    {
        SDL_DisplayMode sdlMode;
        if (!StartSDLVideo() || SDL_GetCurrentDisplayMode((int)display, &sdlMode) != 0)
            return false;
        mode = ModeFromSDL(sdlMode);
        return true;
    }

    // Records the mode for EnterFullScreen without touching the display. SDL may answer with a
    // larger mode than asked, so the size must match exactly: a request for 1300x700 answered with
    // 1920x1080 is refused. Refresh rate and pixel format may differ from the request.
    bool SetMode(CGDirectDisplayID display, const CGDisplayMode& mode) override
    {
        if (display >= (CGDirectDisplayID)kMaxDisplays || !StartSDLVideo())
            return false;
        SDL_DisplayMode wanted = {};
        wanted.w = mode.width;
        wanted.h = mode.height;
        wanted.refresh_rate = (int)mode.refreshRate;
        SDL_DisplayMode closest;
        if (SDL_GetClosestDisplayMode((int)display, &wanted, &closest) == nullptr || closest.w != mode.width || closest.h != mode.height)
            return false;
        // SDL's own record is kept, not the caller's, because SDL_SetWindowDisplayMode needs its
        // format and driver data. It stays until another SetMode on this display replaces it.
        m_Modes[display] = closest;
        m_HasMode[display] = true;
        return true;
    }

    bool EnterFullScreen(CGDirectDisplayID display, CGLContextObj context) override
    {
        // The drawable is an SDL window only for contexts of the SDL backing, so this test must
        // come before the cast below.
        if (context == nullptr || context->backing != &GetSDLContextBacking() || display >= (CGDirectDisplayID)kMaxDisplays)
            return false;
        SDL_Window* window = (SDL_Window*)context->drawable;
        SDL_Rect bounds;
        // SDL goes full screen on the display the window lies on, so the window is moved there
        // first.
        if (SDL_GetDisplayBounds((int)display, &bounds) == 0)
            SDL_SetWindowPosition(window, bounds.x, bounds.y);
        // Without a recorded mode the window keeps the display mode SDL would pick for it.
        if (m_HasMode[display] && SDL_SetWindowDisplayMode(window, &m_Modes[display]) != 0)
            return false;
        SDL_ShowWindow(window);
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)
        {
            printf_console("Display: SDL2 full screen: %s\n", SDL_GetError());
            SDL_HideWindow(window);
            return false;
        }
        return true;
    }

    void LeaveFullScreen(CGLContextObj context) override
    {
        if (context == nullptr || context->backing != &GetSDLContextBacking())
            return;
        SDL_Window* window = (SDL_Window*)context->drawable;
        // A window that is not full screen is left as it is, so callers need not know the
        // context's state.
        if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0)
            return;
        SDL_SetWindowFullscreen(window, 0);
        SDL_HideWindow(window);
    }

    void SetCursorVisible(bool visible) override
    {
        // The cursor calls act only once video is running and never start it themselves.
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
            SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }

    void WarpCursor(CGPoint point) override
    {
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
            SDL_WarpMouseGlobal((int)point.x, (int)point.y);
    }

    void SetCursorAssociated(bool associated) override
    {
        // Relative mode is the opposite of associated: SDL then holds the cursor and reports
        // motion only.
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
            SDL_SetRelativeMouseMode(associated ? SDL_FALSE : SDL_TRUE);
    }

private:
    // An entry means something only where m_HasMode is true for the same display.
    SDL_DisplayMode m_Modes[kMaxDisplays] = {};
    bool m_HasMode[kMaxDisplays] = {};
};

SDLDisplayServices gSDLDisplayServices;
// Null stands for the SDL backing. The pointer is not owned, so a backing set here must outlive
// its use.
DisplayServicesBacking* gDisplayBacking = nullptr;
bool gCaptured[kMaxDisplays] = {};
int gSystemUIMode = kUIModeNormal;
}

int32_t CGDisplayModeGetNumber(const CGDisplayMode& mode, const char* key)
{
    // An unknown key, a missing one and a true value of 0 all read as 0; CGDisplayModeHasKey tells
    // the last apart.
    const unsigned bit = KeyBit(key);
    if (bit == 0 || (mode.missingKeys & bit) != 0)
        return 0;
    switch (bit)
    {
    case CGDisplayMode::kWidth: return mode.width;
    case CGDisplayMode::kHeight: return mode.height;
    // The fraction is dropped: 59.94 reads as 59.
    case CGDisplayMode::kRefreshRate: return (int32_t)mode.refreshRate;
    case CGDisplayMode::kBitsPerPixel: return mode.bitsPerPixel;
    // Only the safe-for-hardware bit gets here, as the table holds no other.
    default: return mode.safeForHardware ? 1 : 0;
    }
}

bool CGDisplayModeHasKey(const CGDisplayMode& mode, const char* key)
{
    const unsigned bit = KeyBit(key);
    return bit != 0 && (mode.missingKeys & bit) == 0;
}

const char* CGDisplayModeCopyPixelEncoding(const CGDisplayMode& mode)
{
    // Both results are static text, so despite the name the caller must not free them.
    return mode.bitsPerPixel == 32 ? kIO32BitDirectPixels : "";
}

bool HasDisplayServer()
{
    const char* display = getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

bool StartSDLVideo()
{
    // Later calls end here; after a failed start the next call tries again.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return true;
    // A hint: SDL_VIDEODRIVER set in the environment still wins.
    if (!HasDisplayServer())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

DisplayServicesBacking& GetSDLDisplayServicesBacking()
{
    return gSDLDisplayServices;
}

DisplayServicesBacking& GetDisplayServicesBacking()
{
    return gDisplayBacking != nullptr ? *gDisplayBacking : gSDLDisplayServices;
}

void SetDisplayServicesBacking(DisplayServicesBacking* backing)
{
    gDisplayBacking = backing;
}

CGRect CGDisplayBounds(uint32_t display)
{
    return GetDisplayServicesBacking().GetBounds(display);
}

CGDirectDisplayID CGMainDisplayID()
{
    return 0;
}

CGError CGGetDisplaysWithPoint(CGPoint point, uint32_t maxDisplays, CGDirectDisplayID* displays, uint32_t* count)
{
    *count = 0;
    // At least display 0 is tried, even when SDL has no video, so a substituted backing is still
    // asked for its bounds.
    const int displayCount = StartSDLVideo() ? std::max(1, SDL_GetNumVideoDisplays()) : 1;
    for (int display = 0; display < displayCount && *count < maxDisplays; ++display)
    {
        const CGRect bounds = GetDisplayServicesBacking().GetBounds((CGDirectDisplayID)display);
        // The right and bottom edges are outside. With displays at x 0 and 1920, each 1920 wide, x
        // = 1920 belongs to the second alone.
        const bool inside = point.x >= bounds.origin.x && point.x < bounds.origin.x + bounds.size.x && point.y >= bounds.origin.y
            && point.y < bounds.origin.y + bounds.size.y;
        if (inside && displays != nullptr)
            displays[(*count)++] = (CGDirectDisplayID)display;
    }
    return kCGErrorSuccess;
}

void CGDisplayAvailableModes(CGDirectDisplayID display, dynamic_array<CGDisplayMode>& modes)
{
    GetDisplayServicesBacking().GetModes(display, modes);
}

void CGDisplayCopyAllDisplayModes(CGDirectDisplayID display, dynamic_array<CGDisplayMode>& modes)
{
    GetDisplayServicesBacking().GetModes(display, modes);
}

bool CGDisplayCurrentMode(CGDirectDisplayID display, CGDisplayMode& mode)
{
    if (GetDisplayServicesBacking().GetCurrentMode(display, mode))
        return true;
    // Clears whatever the caller's record held before marking every key missing.
    mode = CGDisplayMode();
    mode.missingKeys = CGDisplayMode::kWidth | CGDisplayMode::kHeight | CGDisplayMode::kRefreshRate | CGDisplayMode::kBitsPerPixel | CGDisplayMode::kIsSafeForHardware;
    return false;
}

CGError CGDisplaySetDisplayMode(CGDirectDisplayID display, const CGDisplayMode& mode)
{
    if (!CGDisplayIsCaptured(display))
        return kCGErrorIllegalArgument;
    return GetDisplayServicesBacking().SetMode(display, mode) ? kCGErrorSuccess : kCGErrorFailure;
}

CGError CGDisplayCapture(CGDirectDisplayID display)
{
    if (display >= (CGDirectDisplayID)kMaxDisplays)
        return kCGErrorIllegalArgument;
    // A flag, not a count: capturing twice needs one release.
    gCaptured[display] = true;
    return kCGErrorSuccess;
}

CGError CGCaptureAllDisplays()
{
    for (bool& captured : gCaptured)
        captured = true;
    return kCGErrorSuccess;
}

CGError CGReleaseAllDisplays()
{
    // Clears the flags alone; leaving full screen is up to CGLClearDrawable.
    for (bool& captured : gCaptured)
        captured = false;
    return kCGErrorSuccess;
}

bool CGDisplayIsCaptured(CGDirectDisplayID display)
{
    // The range test comes first and guards the index; an identifier beyond it counts as not
    // captured.
    return display < (CGDirectDisplayID)kMaxDisplays && gCaptured[display];
}

CGError CGDisplayShowCursor(CGDirectDisplayID)
{
    GetDisplayServicesBacking().SetCursorVisible(true);
    return kCGErrorSuccess;
}

CGError CGDisplayHideCursor(CGDirectDisplayID)
{
    // The cursor is shared by all displays, so the identifier is ignored.
    GetDisplayServicesBacking().SetCursorVisible(false);
    return kCGErrorSuccess;
}

CGError CGWarpMouseCursorPosition(CGPoint point)
{
    GetDisplayServicesBacking().WarpCursor(point);
    return kCGErrorSuccess;
}

CGError CGAssociateMouseAndMouseCursorPosition(bool connected)
{
    GetDisplayServicesBacking().SetCursorAssociated(connected);
    return kCGErrorSuccess;
}

void SetSystemUIMode(int mode, int)
{
    // Only remembered for GetSystemUIMode; the options are ignored.
    gSystemUIMode = mode;
}

int GetSystemUIMode()
{
    return gSystemUIMode;
}

CGLError CGLSetFullScreen(CGLContextObj context)
{
    if (context == nullptr)
        return kCGLBadContext;
    // A context goes full screen only on the chosen display, and only while the player holds it.
    if (!CGDisplayIsCaptured(gSelectedDisplay))
        return kCGLBadDisplay;
    return GetDisplayServicesBacking().EnterFullScreen(gSelectedDisplay, context) ? kCGLNoError : kCGLBadDrawable;
}

CGLError CGLClearDrawable(CGLContextObj context)
{
    if (context == nullptr)
        return kCGLBadContext;
    // Full screen is left before the view is detached, and does nothing for a windowed context.
    GetDisplayServicesBacking().LeaveFullScreen(context);
    if (context->view != nullptr)
        return CGLSetView(context, nullptr);
    return kCGLNoError;
}
