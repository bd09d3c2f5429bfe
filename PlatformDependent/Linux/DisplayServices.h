// The display services the screen manager asks Core Graphics and Carbon for: each display's
// bounds and modes (as mode records with Cocoa's dictionary keys, any of which may be missing),
// capturing and releasing displays, switching a captured display's mode, putting a full-screen
// context's drawable on it, the cursor, and the system UI mode. SDL2's displays back them; tests
// put a simulated display in their place.
#pragma once

#include <cstdint>

#include "PlatformDependent/Linux/CGLContexts.h"
#include "PlatformDependent/Linux/InputEventServices.h"
#include "Runtime/Containers/dynamic_array.h"

typedef uint32_t CGDirectDisplayID;

enum CGError
{
    kCGErrorSuccess = 0,
    kCGErrorFailure = 1000,
    kCGErrorIllegalArgument = 1001
};

// The pixel encoding of a 32-bit mode, the one the player runs in.
extern const char* const kIO32BitDirectPixels;

// One display mode as the system lists it. A key listed in missingKeys reads as 0, as a missing
// dictionary entry does.
struct CGDisplayMode
{
    enum Key
    {
        kWidth = 1,
        kHeight = 2,
        kRefreshRate = 4,
        kBitsPerPixel = 8,
        kIsSafeForHardware = 16
    };
    int32_t width = 0;
    int32_t height = 0;
    double refreshRate = 0.0;
    int32_t bitsPerPixel = 32;
    bool safeForHardware = true;
    unsigned missingKeys = 0;
};

// A mode dictionary's entry as a 32-bit integer, 0 when missing: "Width", "Height",
// "RefreshRate", "BitsPerPixel", "kCGDisplayModeIsSafeForHardware".
int32_t CGDisplayModeGetNumber(const CGDisplayMode& mode, const char* key);
bool CGDisplayModeHasKey(const CGDisplayMode& mode, const char* key);
// "--------RRRRRRRRGGGGGGGGBBBBBBBB" for 32 bits per pixel, an empty text for others.
const char* CGDisplayModeCopyPixelEncoding(const CGDisplayMode& mode);

// What a display is made of; the SDL one below, or a test's simulated display.
class DisplayServicesBacking
{
public:
    virtual ~DisplayServicesBacking() {}
    virtual CGRect GetBounds(CGDirectDisplayID display) = 0;
    // The modes in the system's order; none for an unknown display.
    virtual void GetModes(CGDirectDisplayID display, dynamic_array<CGDisplayMode>& modes) = 0;
    virtual bool GetCurrentMode(CGDirectDisplayID display, CGDisplayMode& mode) = 0;
    // Switches a captured display; false when the display refuses the mode.
    virtual bool SetMode(CGDirectDisplayID display, const CGDisplayMode& mode) = 0;
    // Shows a full-screen context's drawable over the whole display in its mode; and back.
    virtual bool EnterFullScreen(CGDirectDisplayID display, CGLContextObj context) = 0;
    virtual void LeaveFullScreen(CGLContextObj context) = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    virtual void WarpCursor(CGPoint point) = 0;
    // Detached, the cursor stays put and only relative motion arrives.
    virtual void SetCursorAssociated(bool associated) = 0;
};

// Whether the environment names an X display; without one the player is headless.
bool HasDisplayServer();
// Starts SDL2's video once: on the X display, or without one on SDL's offscreen driver, named at
// once, since SDL's search for a display server prints errors of its own when there is none.
bool StartSDLVideo();

DisplayServicesBacking& GetSDLDisplayServicesBacking();
DisplayServicesBacking& GetDisplayServicesBacking();
// Null puts SDL's displays back.
void SetDisplayServicesBacking(DisplayServicesBacking* backing);

CGDirectDisplayID CGMainDisplayID();
// The displays (at most maxDisplays, counted in count) whose bounds hold the point, in global
// coordinates.
CGError CGGetDisplaysWithPoint(CGPoint point, uint32_t maxDisplays, CGDirectDisplayID* displays, uint32_t* count);
// The display's modes as a copy of the system's list.
void CGDisplayAvailableModes(CGDirectDisplayID display, dynamic_array<CGDisplayMode>& modes);
void CGDisplayCopyAllDisplayModes(CGDirectDisplayID display, dynamic_array<CGDisplayMode>& modes);
// False, and the mode left with every key missing, when the display answers none.
bool CGDisplayCurrentMode(CGDirectDisplayID display, CGDisplayMode& mode);
CGError CGDisplaySetDisplayMode(CGDirectDisplayID display, const CGDisplayMode& mode);

CGError CGDisplayCapture(CGDirectDisplayID display);
CGError CGCaptureAllDisplays();
CGError CGReleaseAllDisplays();
bool CGDisplayIsCaptured(CGDirectDisplayID display);

CGError CGDisplayShowCursor(CGDirectDisplayID display);
CGError CGDisplayHideCursor(CGDirectDisplayID display);
CGError CGWarpMouseCursorPosition(CGPoint point);
CGError CGAssociateMouseAndMouseCursorPosition(bool connected);

// Carbon's system UI modes: 0 normal, 3 everything hidden.
enum { kUIModeNormal = 0, kUIModeAllHidden = 3 };
void SetSystemUIMode(int mode, int options);
int GetSystemUIMode();

// The context takes the captured display full screen, in the mode set on it.
CGLError CGLSetFullScreen(CGLContextObj context);
// Detaches the context from its window or from full screen.
CGLError CGLClearDrawable(CGLContextObj context);
