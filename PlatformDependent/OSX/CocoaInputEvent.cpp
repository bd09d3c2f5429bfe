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

float ViewOrScreenHeight(const NSView* view)
{
    if (view != nullptr)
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
        if (view == nullptr)
        {
            GetImmediateMousePosition(event, view);
        }
        else
        {
            const CGPoint local = NSViewConvertPointFromWindow(*view, event.locationInWindow);
            const float x = std::floor((float)local.x + 0.5f);
            const float y = std::floor((float)local.y + 0.5f);
            mousePosition = Vector2f(x, (float)view->frame.size.y - y);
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
