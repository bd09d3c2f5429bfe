// The platform back end of the input manager for the keyboard and the mouse: the tables from
// virtual key codes and HID keyboard usages to engine key codes, the fix-ups of key events,
// modifier key states, the per-frame mouse delta and position, the polled keyboard state, the
// input reset, and the start and end of the whole input back end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

struct InputEvent;

enum { kInputKeyTableSize = 256 };

// The key tables; InputInit builds both, the first call only.
void InitCocoaScancodeToSDL();
void InitHIDScancodeToSDL();
// The virtual-key table for the layout in use now, into the given table: the fixed entries,
// then the characters the layout types, then the keypad again.
void BuildCocoaScancodeTable(int table[kInputKeyTableSize]);
// 0 for codes outside 0 to 255.
int MapCocoaScancodeToSDL(int virtualKeyCode);
int MapHIDScancodeToSDL(int usage);

// Cocoa modifier flags to input event modifier bits.
int ConvertCocoaModifierFlags(unsigned flags);
// Fills the event's character (the first UTF-16 unit of the characters) and key code, then
// applies SanitizeKeyEvent.
void ProcessCocoaKeyInput(InputEvent& event, const uint16_t* characters, size_t length, unsigned virtualKeyCode);
// The fix-ups alone, on an event whose key code and character are set.
void SanitizeKeyEvent(InputEvent& event);
// The eight left and right modifier keys from a flags-changed event's flags.
void GetKeyStateFromFlagsChangedEvent(unsigned flags);

// One mouse-moved or mouse-dragged event's motion, y down.
void InputProcessMouseMove(float deltaX, float deltaY);
// Once per frame: the mouse delta, then the mouse position.
void InputReadMouseState();
void InputReadMousePosition();
// A global point to the game view's position, y down.
Vector2f MacOSLocalPointToMousePos(const Vector2f& globalPoint);
Vector2f MacOSGlobalPointToLocal(int v, int h);
Vector2f GetGlobalMousePos();
// The keyboard polled while the start-up dialog's input configuration has the focus.
void InputReadKeyboardState();
// Whether an input method is active (the input manager's IME flag).
void InputGetKeyboardIMEMode();
// Drops every pending event of every HID device.
void ClearInputEvents();
void CleanupMouseInputHandlers();

// One finger on a touch screen, in the script record's field order.
struct Touch
{
    int32_t id;
    Vector2f pos;
    Vector2f rawPos;
    Vector2f deltaPos;
    float deltaTime;
    int32_t tapCount;
    int32_t phase;
};

// The mobile input services as the desktop answers them.
Vector3f GetAcceleration();
int GetTouchCount();
// False, and the record is left alone: there are no touches.
bool GetTouch(int index, Touch& touch);
bool IsMultiTouchEnabled();
void SetMultiTouchEnabled(bool enabled);
void ResetUnicodeInput();
