// SDL's mouse, wheel and key events as Cocoa events. SDL's window coordinates run from the
// top-left with y down; Cocoa's from the bottom-left with y up, so y is mirrored in the window.
#include "PlatformDependent/Linux/WindowEvents.h"

#include <SDL2/SDL.h>

#include "PlatformDependent/Linux/KeyboardLayout.h"
#include "PlatformDependent/Linux/VirtualKeyCodes.h"

namespace
{
// Height 0 stands for no window: ID 0, or an ID SDL does not know.
int WindowHeight(uint32_t windowID)
{
    SDL_Window* window = windowID != 0 ? SDL_GetWindowFromID(windowID) : nullptr;
    if (window == nullptr)
        return 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    return height;
}

// Mirrors y at the window's height: in a window 600 high, SDL's y 10 becomes 590. Without a window
// the height is 0 and y comes out negated.
CGPoint WindowPoint(uint32_t windowID, int x, int y)
{
    CGPoint point;
    point.x = x;
    point.y = WindowHeight(windowID) - y;
    return point;
}

// SDL numbers the buttons from 1 with the middle one second; Cocoa from 0 with the right one
// second.
int CocoaButtonNumber(int sdlButton)
{
    if (sdlButton == SDL_BUTTON_LEFT)
        return 0;
    if (sdlButton == SDL_BUTTON_RIGHT)
        return 1;
    if (sdlButton == SDL_BUTTON_MIDDLE)
        return 2;
    return sdlButton - 1;
}

// SDL numbers the left and right control, shift, alt and GUI keys in one run, so a range test
// covers them; caps lock lies outside it.
bool IsModifierScancode(SDL_Scancode scancode)
{
    return (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) || scancode == SDL_SCANCODE_CAPSLOCK;
}

// The text of a key on the current layout, as Cocoa's characters of the event.
void TranslateKey(NSEvent& event)
{
    TISInputSourceRef source = TISCopyCurrentKeyboardInputSource();
    const UCKeyboardLayout* layout = TISGetUnicodeKeyLayoutData(source);
    // Dead keys are switched off in the call below, so an accent key yields its character at once
    // and no state has to survive to the next key.
    uint32_t deadKeyState = 0;
    unsigned long length = 0;
    if (layout != nullptr && UCKeyTranslate(layout, event.keyCode, kUCKeyActionDown, 0, LMGetKbdType(),
            1u << kUCKeyTranslateNoDeadKeysBit, &deadKeyState, NSEvent::kMaxCharacters, &length, event.characters) == kUCKeyNoError)
        event.characterCount = length;
    // Released only after the translation, because the layout data was got from this source.
    TISReleaseInputSource(source);
}
}

// A shift by the frame's origin, with no scaling: for a view at (100, 50), the window point (130,
// 70) becomes (30, 20).
CGPoint NSViewConvertPointFromWindow(const NSView& view, CGPoint windowPoint)
{
    CGPoint point;
    point.x = windowPoint.x - view.frame.origin.x;
    point.y = windowPoint.y - view.frame.origin.y;
    return point;
}

CGPoint NSViewConvertPointToWindow(const NSView& view, CGPoint viewPoint)
{
    CGPoint point;
    point.x = viewPoint.x + view.frame.origin.x;
    point.y = viewPoint.y + view.frame.origin.y;
    return point;
}

CGRect NSWindowFrame(uint32_t windowID)
{
    CGRect frame = {};
    SDL_Window* window = windowID != 0 ? SDL_GetWindowFromID(windowID) : nullptr;
    if (window == nullptr)
        return frame;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &width, &height);
    const CGRect mainDisplay = CGDisplayBounds(0);
    frame.origin.x = x;
    // Cocoa's origin is the bottom edge, so the height goes into the flip: on a display 1080 high,
    // a window 600 high at SDL's y 100 gets 1080 - 700 = 380.
    frame.origin.y = mainDisplay.size.y - (y + height);
    frame.size.x = width;
    frame.size.y = height;
    return frame;
}

// The record is cleared first, so fields a case does not set hold their defaults and nothing is
// left from an earlier event, even when the answer is false.
bool NSEventFromSDL(const SDL_Event& sdlEvent, NSEvent* event)
{
    *event = NSEvent();
    switch (sdlEvent.type)
    {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        const bool down = sdlEvent.type == SDL_MOUSEBUTTONDOWN;
        event->buttonNumber = CocoaButtonNumber(sdlEvent.button.button);
        if (event->buttonNumber == 0)
            event->type = down ? NSLeftMouseDown : NSLeftMouseUp;
        else if (event->buttonNumber == 1)
            event->type = down ? NSRightMouseDown : NSRightMouseUp;
        else
            event->type = down ? NSOtherMouseDown : NSOtherMouseUp;
        event->clickCount = sdlEvent.button.clicks;
        event->windowID = sdlEvent.button.windowID;
        event->locationInWindow = WindowPoint(event->windowID, sdlEvent.button.x, sdlEvent.button.y);
        // SDL's mouse button events carry no modifier state, so it is asked for separately.
        event->modifierFlags = CGEventSourceFlagsState();
        return true;
    }
    case SDL_MOUSEMOTION:
    {
        const uint32_t held = sdlEvent.motion.state;
        // Several buttons may be held at once; the left one wins over the right, and the right
        // over the others.
        if (held & SDL_BUTTON_LMASK)
            event->type = NSLeftMouseDragged;
        else if (held & SDL_BUTTON_RMASK)
            event->type = NSRightMouseDragged;
        else if (held != 0)
            event->type = NSOtherMouseDragged;
        else
            event->type = NSMouseMoved;
        event->deltaX = sdlEvent.motion.xrel;
        // Passed on unmirrored: a move down gives a positive deltaY while locationInWindow.y gets
        // smaller.
        event->deltaY = sdlEvent.motion.yrel;
        event->windowID = sdlEvent.motion.windowID;
        event->locationInWindow = WindowPoint(event->windowID, sdlEvent.motion.x, sdlEvent.motion.y);
        event->modifierFlags = CGEventSourceFlagsState();
        return true;
    }
    case SDL_MOUSEWHEEL:
    {
        // Cocoa's deltaY is positive for a scroll up, as SDL's y; its deltaX positive for a
        // scroll left, against SDL's x.
        const double sign = sdlEvent.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
        event->type = NSScrollWheel;
        // A scroll right by 1 becomes deltaX -1; when SDL reports flipped values, both signs turn
        // and it becomes 1.
        event->deltaX = -sign * sdlEvent.wheel.preciseX;
        event->deltaY = sign * sdlEvent.wheel.preciseY;
        event->windowID = sdlEvent.wheel.windowID;
        event->locationInWindow = WindowPoint(event->windowID, sdlEvent.wheel.mouseX, sdlEvent.wheel.mouseY);
        event->modifierFlags = CGEventSourceFlagsState();
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        const SDL_Scancode scancode = sdlEvent.key.keysym.scancode;
        const int virtualKeyCode = USBUsageToVirtualKey(scancode);
        event->windowID = sdlEvent.key.windowID;
        event->modifierFlags = CocoaModifierFlagsFromSDL(sdlEvent.key.keysym.mod);
        event->keyCode = (uint16_t)(virtualKeyCode < 0 ? 0 : virtualKeyCode);
        // Press and release of a modifier share one type, and modifierFlags tells what is held.
        // Returning here also skips the translation, so the event carries no text.
        if (IsModifierScancode(scancode))
        {
            event->type = NSFlagsChanged;
            return true;
        }
        event->type = sdlEvent.type == SDL_KEYDOWN ? NSKeyDown : NSKeyUp;
        // An unmapped key has keyCode 0, which is also a real code; translating it would give the
        // event another key's text.
        if (virtualKeyCode >= 0)
            TranslateKey(*event);
        return true;
    }
    default:
        return false;
    }
}
