// Input events from window events: mouse buttons, moves and drags, keys, the scroll wheel and
// everything else as kIgnore. Event positions run from the top-left of the game view, y down;
// the input manager's mouse position from the bottom-left, y up.
#include "Runtime/Input/InputEvent.h"

#include <cmath>

#include "PlatformDependent/Linux/WindowEvents.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyboardMouseInput.h"

namespace
{
enum EventPath { kPathMouse, kPathKey, kPathScroll, kPathOther };

EventPath ChooseTypeAndPath(int cocoaType, uint64_t& type)
{
    switch (cocoaType)
    {
    case NSLeftMouseDown:
    case NSRightMouseDown:
    case NSOtherMouseDown:
        type = InputEvent::kMouseDown;
        return kPathMouse;
    case NSLeftMouseUp:
    case NSRightMouseUp:
    case NSOtherMouseUp:
        type = InputEvent::kMouseUp;
        return kPathMouse;
    case NSMouseMoved:
        type = InputEvent::kMouseMove;
        return kPathMouse;
    case NSLeftMouseDragged:
    case NSRightMouseDragged:
    case NSOtherMouseDragged:
        type = InputEvent::kMouseDrag;
        return kPathMouse;
    case NSKeyDown:
        type = InputEvent::kKeyDown;
        return kPathKey;
    case NSKeyUp:
        type = InputEvent::kKeyUp;
        return kPathKey;
    case NSScrollWheel:
        type = InputEvent::kScrollWheel;
        return kPathScroll;
    default:
        type = InputEvent::kIgnore;
        return kPathOther;
    }
}

float RoundedPixel(double coordinate)
{
    return std::floor((float)coordinate + 0.5f);
}

// A point of a window (y up from its bottom) in GUI coordinates: y down from the top, scaled as
// the cursor is when the game renders full screen at another size. False for a window that is
// gone.
bool WindowPointToGUI(uint32_t windowID, const CGPoint& point, Vector2f& position)
{
    const CGRect window = NSWindowFrame(windowID);
    if (!(window.size.y > 0.0))
        return false;
    position = Vector2f(RoundedPixel(point.x), RoundedPixel(window.size.y - point.y));
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen != nullptr && screen->IsFullScreen())
    {
        const Vector2f scale = screen->GetMouseScale();
        position = Vector2f(position.x * scale.x, position.y * scale.y);
    }
    return true;
}

float ViewOrScreenHeight(const NSView* view)
{
    // A view without a frame (the text input view, which draws nothing) is measured as the game
    // view it stands in for.
    if (view != nullptr && view->frame.size.y > 0.0)
        return (float)view->frame.size.y;
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? (float)screen->GetHeight() : 0.0f;
}
}

InputEvent::InputEvent(const NSEvent& event) : commandName(nullptr)
{
    mousePosition = Vector2f(0.0f, 0.0f);
    delta = Vector2f(0.0f, 0.0f);
    Init(event, nullptr, true);
}

InputEvent::InputEvent(const NSEvent& event, const NSView* view, bool ignoreAboveView) : commandName(nullptr)
{
    mousePosition = Vector2f(0.0f, 0.0f);
    delta = Vector2f(0.0f, 0.0f);
    Init(event, view, ignoreAboveView);
}

void InputEvent::GetImmediateMousePosition(const NSEvent&, const NSView* view)
{
    button = 0;
    pressure = 0.0f;
    delta = Vector2f(0.0f, 0.0f);
    clickCount = 0;
    ReleaseCommandName();
    const InputManager* input = GetInputManagerPtr();
    const Vector2f mouse = input != nullptr ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
    mousePosition = Vector2f(mouse.x, ViewOrScreenHeight(view) - mouse.y);
}

void InputEvent::Init(const NSEvent& event, const NSView* view, bool ignoreAboveView)
{
    modifiers = ConvertCocoaModifierFlags((unsigned)event.modifierFlags);
    const EventPath path = ChooseTypeAndPath(event.type, type);
    ReleaseCommandName();
    character = 0;
    keyCode = 0;
    switch (path)
    {
    case kPathMouse:
    {
        if (view != nullptr)
        {
            const CGPoint local = NSViewConvertPointFromWindow(*view, event.locationInWindow);
            mousePosition = Vector2f(RoundedPixel(local.x), (float)view->frame.size.y - RoundedPixel(local.y));
        }
        // Else where the event happened in its window, as the input manager measures the cursor:
        // its own position is taken once a frame, so a drag would carry an older place.
        else if (event.windowID == 0 || !WindowPointToGUI(event.windowID, event.locationInWindow, mousePosition))
        {
            GetImmediateMousePosition(event, view);
        }
        if (type == kMouseDown && ignoreAboveView && mousePosition.y < 0.0f)
            type = kIgnore;
        button = event.buttonNumber;
        pressure = event.respondsToPressure ? event.pressure : 1.0f;
        if (type == kMouseMove || type == kMouseDrag)
            delta = Vector2f((float)event.deltaX, (float)event.deltaY);
        else
            delta = Vector2f(0.0f, 0.0f);
        if (type == kMouseUp)
            clickCount = 1;
        else if (type == kMouseDown)
            clickCount = event.clickCount;
        else
            clickCount = 0;
        break;
    }
    case kPathKey:
        GetImmediateMousePosition(event, view);
        ProcessCocoaKeyInput(*this, event.characters, event.characterCount, event.keyCode);
        if (type == kKeyUp)
            character = 0;
        break;
    case kPathScroll:
        GetImmediateMousePosition(event, view);
        delta = Vector2f((float)-event.deltaX, (float)-event.deltaY);
        if (std::fabs(delta.x) < 1e-6f && std::fabs(delta.y) < 1e-6f)
            type = kIgnore;
        break;
    case kPathOther:
        GetImmediateMousePosition(event, view);
        break;
    }
}
