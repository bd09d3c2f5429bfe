// The cursor, mouse motion, display bounds, modifier flags, held-key map and application mouse
// button handler that macOS's Core Graphics and Carbon give the input layer, over SDL2. An SDL
// event watch sees every event SDL sends or a caller pushes, on whatever thread sends it.
#pragma once

#include <cstdint>

struct CGPoint
{
    double x;
    double y;
};

struct CGRect
{
    CGPoint origin;
    CGPoint size;
};

// Cocoa modifier flags: device-independent bits and the left/right device bits.
enum
{
    kCGEventFlagMaskAlphaShift = 0x10000,
    kCGEventFlagMaskShift = 0x20000,
    kCGEventFlagMaskControl = 0x40000,
    kCGEventFlagMaskAlternate = 0x80000,
    kCGEventFlagMaskCommand = 0x100000,
    kCGEventFlagMaskSecondaryFn = 0x800000
};

// Begin and end watching SDL's events (mouse motion, keys, mouse buttons); counted, so nested
// starts need as many stops.
void StartInputEventServices();
void StopInputEventServices();

// The cursor in global display coordinates: origin at the first display's top-left, y down.
CGPoint GetGlobalCursorLocation();
// Relative mouse motion (y down) since the previous call.
void CGGetLastMouseDelta(int32_t* deltaX, int32_t* deltaY);
// The display's rectangle in global coordinates; display 0 is the main one. An unknown display
// gives the empty rectangle. Answered by the display services (DisplayServices.h).
CGRect CGDisplayBounds(uint32_t display);
// The modifier flags held now, device bits included.
uint64_t CGEventSourceFlagsState();
// The same flags for an SDL modifier state.
uint64_t CocoaModifierFlagsFromSDL(int sdlModifiers);
// Carbon's modifier bits held now (only the option keys are reported).
enum { optionKey = 0x0800, rightOptionKey = 0x8000 };
uint32_t GetCurrentKeyModifiers();
// The keys held now: bit k mod 8 of byte k div 8 for virtual key code k.
void GetKeys(uint8_t keyMap[16]);

// The application's mouse-button handler: kind 1 a press, 2 a release, button counted from 1
// (1 primary, 2 secondary, 3 middle). Installing replaces the previous handler.
enum { kEventMouseDown = 1, kEventMouseUp = 2 };
typedef void (*MouseButtonHandler)(int kind, int button);
void InstallMouseButtonHandler(MouseButtonHandler handler);
void RemoveMouseButtonHandler();
