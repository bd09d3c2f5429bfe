// The window events Cocoa hands the input layer (NSEvent), and the view they are placed in
// (NSView), as plain records filled from SDL's events. Positions are Cocoa's: window and screen
// points with the origin at the bottom-left and y up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "PlatformDependent/Linux/InputEventServices.h"

union SDL_Event;

// Cocoa's event type numbers.
enum NSEventType
{
    NSLeftMouseDown = 1,
    NSLeftMouseUp = 2,
    NSRightMouseDown = 3,
    NSRightMouseUp = 4,
    NSMouseMoved = 5,
    NSLeftMouseDragged = 6,
    NSRightMouseDragged = 7,
    NSMouseEntered = 8,
    NSMouseExited = 9,
    NSKeyDown = 10,
    NSKeyUp = 11,
    NSFlagsChanged = 12,
    NSScrollWheel = 22,
    NSOtherMouseDown = 25,
    NSOtherMouseUp = 26,
    NSOtherMouseDragged = 27
};

struct NSEvent
{
    enum { kMaxCharacters = 8 };

    int type = 0;
    uint64_t modifierFlags = 0;
    // 0 left, 1 right, 2 and up the other buttons.
    int buttonNumber = 0;
    int clickCount = 0;
    double deltaX = 0.0;
    double deltaY = 0.0;
    // Whether the event answers for a pressure (a tablet's); SDL's mice do not.
    bool respondsToPressure = false;
    float pressure = 0.0f;
    // The virtual key code of a key event.
    uint16_t keyCode = 0;
    // The UTF-16 text a key event types.
    uint16_t characters[kMaxCharacters] = {};
    size_t characterCount = 0;
    CGPoint locationInWindow = {};
    // SDL's window of the event; 0 for none.
    uint32_t windowID = 0;
};

struct NSView
{
    // In its window's coordinates.
    CGRect frame = {};
    // SDL's window the view is placed in; 0 for none.
    uint32_t windowID = 0;
};

// A window point in the view's coordinates (convertPoint:fromView: with no source view).
CGPoint NSViewConvertPointFromWindow(const NSView& view, CGPoint windowPoint);
// A view point in its window's coordinates (convertPoint:toView: with no target view).
CGPoint NSViewConvertPointToWindow(const NSView& view, CGPoint viewPoint);
// The frame of SDL's window in screen coordinates (y up from the main display's bottom); the
// empty rectangle for no window.
CGRect NSWindowFrame(uint32_t windowID);

// The Cocoa event of an SDL mouse, wheel or key event; false for every other event (text
// input arrives through the text system). A key of a modifier is a flags-changed event.
bool NSEventFromSDL(const SDL_Event& sdlEvent, NSEvent* event);
