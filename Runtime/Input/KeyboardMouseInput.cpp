// Key state reaches the input manager from the application's key events (through the tables
// here), from the polled key map while the start-up dialog configures input, and, in full
// screen, mouse buttons through the application's mouse-button handler.
#include "Runtime/Input/KeyboardMouseInput.h"

#include <algorithm>

#include "PlatformDependent/Linux/HIDUtilities.h"
#include "PlatformDependent/Linux/InputEventServices.h"
#include "PlatformDependent/Linux/KeyboardLayout.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickInput.h"
#include "Runtime/Input/KeyCodes.h"

namespace
{
// Both maps are indexed by a raw scancode and hold a key code, with 0 for a scancode that names no
// key. They are filled once by the two Init functions; before that their static zeros make each
// lookup give 0.
int gCocoaKeymap[kInputKeyTableSize];
int gHIDKeymap[kInputKeyTableSize];
bool gCocoaKeymapBuilt = false;
bool gHIDKeymapBuilt = false;

// Main-thread state, cleared by the input reset.
float gCocoaMouseMotionX = 0.0f;
float gCocoaMouseMotionY = 0.0f;
// Set by the first non-zero X or Y event from a HID mouse and kept until the input reset. While it
// is set, InputReadMouseState takes motion from the HID queues alone.
bool gMouseInput = false;
// Set when the key map shows a key down that the HID keyboards did not report. From then until the
// reset, the key map drives presses and releases and the HID key events stay unread.
bool gHIDKeyboardIsUnreliable = false;
bool gMouseHandlerInstalled = false;

// A run of consecutive scancodes, with last included, that maps to consecutive key codes. In the
// run 0x3A to 0x45 from 282, usage 0x3C gives 282 + 2 = 284, "f3".
struct KeyTableRange
{
    int first;
    int last;
    int firstKey;
};

// One scancode and its key code. GetKeyStateFromFlagsChangedEvent uses the same pair with a
// modifier bit mask in code.
struct KeyTableEntry
{
    int code;
    int key;
};

// The digits start at '1' because the usage for '0' (0x27) follows the one for '9', whereas in
// ASCII '0' comes first. It therefore stands in kHIDKeys, as does keypad 0 (0x62) for the same
// reason.
const KeyTableRange kHIDKeyRanges[] = {
    { 0x04, 0x1D, 'a' }, { 0x1E, 0x26, '1' }, { 0x3A, 0x45, 282 }, { 0x59, 0x61, 257 }, { 0x68, 0x6A, 294 },
};

const KeyTableEntry kHIDKeys[] = {
    { 0x27, '0' }, { 0x28, 13 }, { 0x29, 27 }, { 0x2A, 8 }, { 0x2B, 9 }, { 0x2C, 32 },
    { 0x2D, '-' }, { 0x2E, '=' }, { 0x2F, '[' }, { 0x30, ']' }, { 0x31, '\\' },
    { 0x33, ';' }, { 0x34, '\'' }, { 0x35, '`' }, { 0x36, ',' }, { 0x37, '.' }, { 0x38, '/' },
    { 0x39, 301 }, { 0x46, 316 }, { 0x47, 302 }, { 0x48, 19 },
    { 0x49, 277 }, { 0x4A, 278 }, { 0x4B, 280 }, { 0x4D, 279 }, { 0x4E, 281 },
    { 0x4F, 275 }, { 0x50, 276 }, { 0x51, 274 }, { 0x52, 273 }, { 0x53, 300 },
    { 0x54, 267 }, { 0x55, 268 }, { 0x56, 269 }, { 0x57, 270 }, { 0x58, 271 },
    { 0x62, 256 }, { 0x63, 266 }, { 0x66, 320 }, { 0x67, 272 },
    { 0xE0, 306 }, { 0xE1, 304 }, { 0xE2, 308 }, { 0xE3, 310 },
    { 0xE4, 305 }, { 0xE5, 303 }, { 0xE6, 307 }, { 0xE7, 309 },
};

// Defaults by key position. ApplyLayout replaces the entry of a key that types a character of 32
// or above, so these values last for keys that type nothing or a control character, and for the
// whole table when there is no layout data.
const KeyTableEntry kCocoaKeys[] = {
    { 0x00, 'a' }, { 0x01, 's' }, { 0x02, 'd' }, { 0x03, 'f' }, { 0x04, 'h' }, { 0x05, 'g' },
    { 0x06, 'z' }, { 0x07, 'x' }, { 0x08, 'c' }, { 0x09, 'v' }, { 0x0B, 'b' }, { 0x0C, 'q' },
    { 0x0D, 'w' }, { 0x0E, 'e' }, { 0x0F, 'r' }, { 0x10, 'y' }, { 0x11, 't' }, { 0x12, '1' },
    { 0x13, '2' }, { 0x14, '3' }, { 0x15, '4' }, { 0x16, '6' }, { 0x17, '5' }, { 0x19, '9' },
    { 0x1A, '7' }, { 0x1C, '8' }, { 0x1D, '0' }, { 0x1F, 'o' }, { 0x20, 'u' }, { 0x22, 'i' },
    { 0x23, 'p' }, { 0x25, 'l' }, { 0x26, 'j' }, { 0x28, 'k' }, { 0x2D, 'n' }, { 0x2E, 'm' },
    { 0x18, '=' }, { 0x1B, '-' }, { 0x1E, ']' }, { 0x21, '[' }, { 0x27, '\'' }, { 0x29, ';' },
    { 0x2A, '\\' }, { 0x2B, ',' }, { 0x2C, '/' }, { 0x2F, '.' }, { 0x32, '`' },
    { 0x24, 13 }, { 0x30, 9 }, { 0x31, 32 }, { 0x33, 8 }, { 0x35, 27 }, { 0x75, 127 },
    { 0x37, 310 }, { 0x38, 304 }, { 0x39, 301 }, { 0x3A, 308 }, { 0x3B, 306 }, { 0x47, 300 },
    { 0x7A, 282 }, { 0x78, 283 }, { 0x63, 284 }, { 0x76, 285 }, { 0x60, 286 }, { 0x61, 287 },
    { 0x62, 288 }, { 0x64, 289 }, { 0x65, 290 }, { 0x6D, 291 }, { 0x67, 292 }, { 0x6F, 293 },
    { 0x69, 294 }, { 0x6B, 295 }, { 0x71, 296 },
    { 0x72, 277 }, { 0x73, 278 }, { 0x74, 280 }, { 0x77, 279 }, { 0x79, 281 },
    { 0x7B, 276 }, { 0x7C, 275 }, { 0x7D, 274 }, { 0x7E, 273 }, { 0x7F, 320 },
};

// Written again after the layout pass: keypad keys keep their codes whatever they type.
const KeyTableEntry kCocoaKeypadKeys[] = {
    { 0x52, 256 }, { 0x53, 257 }, { 0x54, 258 }, { 0x55, 259 }, { 0x56, 260 }, { 0x57, 261 },
    { 0x58, 262 }, { 0x59, 263 }, { 0x5B, 264 }, { 0x5C, 265 }, { 0x41, 266 }, { 0x4B, 267 },
    { 0x43, 268 }, { 0x4E, 269 }, { 0x45, 270 }, { 0x4C, 271 }, { 0x51, 272 },
};

const int kVirtualKeySpace = 49;

// Overwrites whatever the table holds, so the order of the calls decides which value wins. The
// codes are not range-checked: each must be below kInputKeyTableSize.
void WriteEntries(int* table, const KeyTableEntry* entries, size_t count)
{
    for (size_t index = 0; index < count; ++index)
        table[entries[index].code] = entries[index].key;
}

// Each key's unmodified character on the layout; a dead key counts with the character it types
// before a space. Non-ASCII characters become world keys, numbered in key order.
void ApplyLayout(int* table, const UCKeyboardLayout* layout)
{
    // Counts keys, not characters: the first key with a non-ASCII character gets 160, the next
    // 161, even if both type the same one.
    int worldKey = kKeyWorld0;
    // Stops before 127, so that 0x7F keeps its entry from kCocoaKeys.
    for (int virtualKeyCode = 0; virtualKeyCode < 127; ++virtualKeyCode)
    {
        uint16_t units[255];
        unsigned long length = 0;
        // Starts from zero for each key; a state left by a dead key would otherwise combine with
        // the next key's character.
        uint32_t deadKeyState = 0;
        int32_t status = UCKeyTranslate(layout, (uint16_t)virtualKeyCode, kUCKeyActionDown, 0, LMGetKbdType(), 0,
            &deadKeyState, 255, &length, units);
        // A dead key yields no character yet but leaves a state. Translating a space with that
        // state gives the accent itself, which replaces the first result.
        if (status == kUCKeyNoError && deadKeyState != 0)
            status = UCKeyTranslate(layout, kVirtualKeySpace, kUCKeyActionDown, 0, LMGetKbdType(), 0,
                &deadKeyState, 255, &length, units);
        if (status != kUCKeyNoError || length == 0)
            continue;
        const uint16_t character = units[0];
        // Only the first UTF-16 unit counts. On a French layout virtual key 0x00 types 'q', so its
        // entry changes from 97 to 113. A control character below 32 leaves the entry as it was.
        if (character >= 128)
            table[virtualKeyCode] = worldKey++;
        else if (character >= 32)
            table[virtualKeyCode] = character;
    }
}

bool EatsKeyPresses(const InputManager& input)
{
    return input.GetTextFieldInput() && input.GetEatKeyPressOnTextFieldFocus();
}

// The handler numbers buttons from 1, so button 1 sets 323 ("mouse 0") and button 6 sets 328
// ("mouse 5"). Any kind other than kEventMouseDown counts as a release.
void CarbonMouseDownHandler(int kind, int button)
{
    if (button < 1 || button > 6)
        return;
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(kKeyMouse0 - 1 + button, kind == kEventMouseDown);
}

// Drops every pending HID event; the caller holds gHIDListMutex.
void DrainHIDQueues()
{
    IOHIDEventStruct event;
    for (tHIDDevice& device : gHIDDevices)
    {
        // Reads until the queue is empty and leaves the elements' lastValue and latched alone.
        while (HIDGetEvent(device.hidDevice, &event)) {}
    }
}

// The result points into the device's own element list, so callers use it only while they hold
// gHIDListMutex. It is null when no element has the cookie.
tHIDElement* FindElementByCookie(tHIDDevice& device, uint32_t cookie)
{
    auto found = std::find_if(device.elements.begin(), device.elements.end(),
        [cookie](const tHIDElement& element) { return element.hidElement->cookie == cookie; });
    return found != device.elements.end() ? &*found : nullptr;
}
}

// ---- Key tables -----------------------------------------------------------------------------

void InitHIDScancodeToSDL()
{
    if (gHIDKeymapBuilt)
        return;
    std::fill(gHIDKeymap, gHIDKeymap + kInputKeyTableSize, 0);
    for (const KeyTableRange& range : kHIDKeyRanges)
    {
        for (int usage = range.first; usage <= range.last; ++usage)
            gHIDKeymap[usage] = range.firstKey + usage - range.first;
    }
    WriteEntries(gHIDKeymap, kHIDKeys, sizeof(kHIDKeys) / sizeof(kHIDKeys[0]));
    gHIDKeymapBuilt = true;
}

// Fills the caller's table, which must have kInputKeyTableSize entries, in three passes where the
// later one wins: positions, layout, keypad. It does not look at gCocoaKeymapBuilt, so each call
// reads the layout current at that time.
void BuildCocoaScancodeTable(int table[kInputKeyTableSize])
{
    std::fill(table, table + kInputKeyTableSize, 0);
    WriteEntries(table, kCocoaKeys, sizeof(kCocoaKeys) / sizeof(kCocoaKeys[0]));
    TISInputSourceRef source = TISCopyCurrentASCIICapableKeyboardLayoutInputSource();
    if (const UCKeyboardLayout* layout = TISGetUnicodeKeyLayoutData(source))
        ApplyLayout(table, layout);
    // Released only after ApplyLayout has finished with the layout data obtained from this source.
    TISReleaseInputSource(source);
    // Keypad 1 (0x53) types '1', so the layout pass writes 49 there; this pass puts back 257,
    // which keeps it apart from the '1' of the main row.
    WriteEntries(table, kCocoaKeypadKeys, sizeof(kCocoaKeypadKeys) / sizeof(kCocoaKeypadKeys[0]));
}

// Reads the layout on the first call only; later calls, such as a second InputInit, keep the
// table.
void InitCocoaScancodeToSDL()
{
    if (gCocoaKeymapBuilt)
        return;
    BuildCocoaScancodeTable(gCocoaKeymap);
    gCocoaKeymapBuilt = true;
}

int MapCocoaScancodeToSDL(int virtualKeyCode)
{
    if (virtualKeyCode < 0 || virtualKeyCode >= kInputKeyTableSize)
        return 0;
    return gCocoaKeymap[virtualKeyCode];
}

int MapHIDScancodeToSDL(int usage)
{
    if (usage < 0 || usage >= kInputKeyTableSize)
        return 0;
    return gHIDKeymap[usage];
}

// ---- Key events -----------------------------------------------------------------------------

int ConvertCocoaModifierFlags(unsigned flags)
{
    int modifiers = 0;
    if (flags & kCGEventFlagMaskShift)
        modifiers |= InputEvent::kModShift;
    if (flags & kCGEventFlagMaskControl)
        modifiers |= InputEvent::kModCtrl;
    if (flags & kCGEventFlagMaskAlternate)
        modifiers |= InputEvent::kModAlt;
    if (flags & kCGEventFlagMaskCommand)
        modifiers |= InputEvent::kModCmd;
    if (flags & kCGEventFlagMaskSecondaryFn)
        modifiers |= InputEvent::kModFKey;
    if (flags & kCGEventFlagMaskAlphaShift)
        modifiers |= InputEvent::kModCapsLock;
    return modifiers;
}

// Expects event.modifiers to be set already, since SanitizeKeyEvent both reads and changes them.
// Only the first character is used, and with none the event keeps the character it had.
void ProcessCocoaKeyInput(InputEvent& event, const uint16_t* characters, size_t length, unsigned virtualKeyCode)
{
    if (characters != nullptr && length > 0)
        event.character = characters[0];
    // Clamping before the cast keeps a huge code from turning negative. The clamped value lies one
    // past the table, so the lookup gives 0.
    event.keyCode = (uint16_t)MapCocoaScancodeToSDL((int)std::min(virtualKeyCode, (unsigned)kInputKeyTableSize));
    SanitizeKeyEvent(event);
}

// Makes character and modifiers agree with the key code, so it must run after both the key code
// and the character are set. The key code itself is not changed.
void SanitizeKeyEvent(InputEvent& event)
{
    if (event.modifiers & InputEvent::kModCtrl)
        event.character = 0;
    const int key = event.keyCode;
    // The keypad block, 256 to 272 ("equals"), is not treated as function keys even if the system
    // flagged it so.
    if (key >= kKeyKeypad0 && key <= 272)
        event.modifiers &= ~InputEvent::kModFKey;
    // Backspace, delete, the arrows and 278 to 296 (home to "f15") count as function keys and
    // carry no text. For other keys a carriage return becomes a line feed: Return keeps key code
    // 13 but has character 10.
    if (key == kKeyBackspace || key == kKeyDelete || (key >= kKeyUp && key <= kKeyLeft) || (key >= 278 && key <= 296))
    {
        event.modifiers |= InputEvent::kModFKey;
        event.character = 0;
    }
    else if (event.character == 13)
        event.character = 10;
}

// Brings all eight modifier keys up to date from one flags value. The event does not say which key
// changed, so a key whose bit is missing is set to up.
void GetKeyStateFromFlagsChangedEvent(unsigned flags)
{
    // The union of the eight masks in kModifierKeys: the bits that tell left from right.
    const unsigned kDeviceBits = 0x207F;
    uint64_t state = flags;
    // An event without side bits is completed from the current modifier state.
    if ((state & kDeviceBits) == 0)
        state |= CGEventSourceFlagsState();
    // With still no side known, the general flags stand for the left keys: shift alone sets
    // 0x0002, so left shift (304) goes down and right shift (303) up. With no flags at all, all
    // eight go up.
    if ((state & kDeviceBits) == 0)
    {
        if (state & kCGEventFlagMaskControl)
            state |= 0x0001;
        if (state & kCGEventFlagMaskAlternate)
            state |= 0x0020;
        if (state & kCGEventFlagMaskCommand)
            state |= 0x0008;
        if (state & kCGEventFlagMaskShift)
            state |= 0x0002;
    }
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    const KeyTableEntry kModifierKeys[] = {
        { 0x0001, kKeyLeftCtrl }, { 0x2000, kKeyRightCtrl }, { 0x0020, kKeyLeftAlt }, { 0x0040, kKeyRightAlt },
        { 0x0008, kKeyLeftCmd }, { 0x0010, kKeyRightCmd }, { 0x0002, kKeyLeftShift }, { 0x0004, kKeyRightShift },
    };
    for (const KeyTableEntry& modifier : kModifierKeys)
        input->SetKeyState(modifier.key, (state & (unsigned)modifier.code) != 0);
}

// ---- Mouse ----------------------------------------------------------------------------------

void InputProcessMouseMove(float deltaX, float deltaY)
{
    // Adds up the moves between two reads, with y turned so that up is positive. Moves of (8, 4)
    // and (4, 4) give (3, -2).
    gCocoaMouseMotionX += deltaX * 0.25f;
    gCocoaMouseMotionY += deltaY * -0.25f;
}

// Chooses one source of motion per call: HID events once a HID mouse has moved, else the summed
// move events, else the system's last delta. Mixing them would count the same motion more than
// once.
void InputReadMouseState()
{
    float hidX = 0.0f;
    float hidY = 0.0f;
    {
        // Held only while the device list and its queues are read, and released before the input
        // manager is used.
        Mutex::AutoLock lock(gHIDListMutex);
        for (tHIDDevice& device : gHIDDevices)
        {
            if (device.hidDevice->usage != kHIDUsage_GD_Mouse)
                continue;
            IOHIDEventStruct event;
            while (HIDGetEvent(device.hidDevice, &event))
            {
                tHIDElement* element = FindElementByCookie(device, event.elementCookie);
                if (element == nullptr)
                    continue;
                element->lastValue = event.value;
                // The value is recorded for each known element, but only non-zero generic desktop
                // events can be motion.
                if (element->hidElement->usagePage != kHIDPage_GenericDesktop || event.value == 0)
                    continue;
                if (element->hidElement->usage == kHIDUsage_GD_X)
                {
                    hidX += event.value * 0.5f;
                    gMouseInput = true;
                }
                else if (element->hidElement->usage == kHIDUsage_GD_X + 1)
                {
                    hidY += event.value * -0.5f;
                    gMouseInput = true;
                }
            }
        }
    }

    InputManager* input = GetInputManagerPtr();
    int32_t deltaX = 0;
    int32_t deltaY = 0;
    if (input == nullptr)
    {
        CGGetLastMouseDelta(&deltaX, &deltaY);
        return;
    }
    // Only x and y are replaced below; the z component is written back as it was.
    Vector3f delta = input->GetMouseDelta();
    // Applies even when this call read no events, so a resting HID mouse gives zero and does not
    // fall through to the other sources.
    if (gMouseInput)
    {
        delta.x = hidX;
        delta.y = hidY;
    }
    else if (gCocoaMouseMotionX != 0.0f || gCocoaMouseMotionY != 0.0f)
    {
        delta.x = gCocoaMouseMotionX;
        delta.y = gCocoaMouseMotionY;
        // Cleared once used, so that each move counts in one frame only.
        gCocoaMouseMotionX = 0.0f;
        gCocoaMouseMotionY = 0.0f;
    }
    else
    {
        CGGetLastMouseDelta(&deltaX, &deltaY);
        delta.x = deltaX * 0.25f;
        delta.y = -deltaY * 0.25f;
    }
    input->SetMouseDelta(delta);
    // The next frame's motion starts from here.
    CGGetLastMouseDelta(&deltaX, &deltaY);
}

Vector2f GetGlobalMousePos()
{
    const CGPoint location = GetGlobalCursorLocation();
    return Vector2f((float)location.x, (float)location.y);
}

// Takes a global point and makes it relative to the display in full screen, or to the mouse origin
// in a window, with y still running down. On a display at (1920, 0) with scale 0.5, (2120, 300)
// becomes (100, 150). Without a screen manager the point comes back unchanged.
Vector2f MacOSLocalPointToMousePos(const Vector2f& globalPoint)
{
    Vector2f position = globalPoint;
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return position;
    if (screen->IsFullScreen())
    {
        const CGRect bounds = CGDisplayBounds((uint32_t)screen->GetDisplayID());
        const Vector2f scale = screen->GetMouseScale();
        position.x = (position.x - (float)bounds.origin.x) * scale.x;
        position.y = (position.y - (float)bounds.origin.y) * scale.y;
    }
    else
    {
        const Vector2f origin = screen->GetMouseOrigin();
        position.x -= origin.x;
        position.y -= origin.y;
    }
    return position;
}

// The vertical coordinate comes first here, so the two are swapped to make the point.
Vector2f MacOSGlobalPointToLocal(int v, int h)
{
    return MacOSLocalPointToMousePos(Vector2f((float)h, (float)v));
}

void InputReadMousePosition()
{
    InputManager* input = GetInputManagerPtr();
    ScreenManager* screen = GetScreenManagerPtr();
    if (input == nullptr || screen == nullptr)
        return;
    const Vector2f local = MacOSLocalPointToMousePos(GetGlobalMousePos());
    // Turns y to run up from the bottom edge: on a screen 600 high, a local y of 150 becomes 450.
    input->SetMousePosition(Vector2f(local.x, (float)screen->GetHeight() - local.y));
}

// ---- Polled keyboard ------------------------------------------------------------------------

void InputReadKeyboardState()
{
    // Works in two stages: the HID queues first, then a comparison with the system key map that
    // catches keys the HID keyboards missed.
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    // When presses are eaten the HID events are still read and the latches kept up to date, so
    // that old events do not appear as presses later; only the calls to SetKeyState are left out.
    const bool eat = EatsKeyPresses(*input);
    uint8_t keyMap[16];
    GetKeys(keyMap);
    {
        Mutex::AutoLock lock(gHIDListMutex);
        if (!gHIDKeyboardIsUnreliable)
        {
            for (tHIDDevice& device : gHIDDevices)
            {
                if (device.hidDevice->usage != kHIDUsage_GD_Keyboard)
                    continue;
                for (tHIDElement& element : device.elements)
                {
                    // Delivers the release held back in an earlier poll. If a press and release
                    // arrive in one poll, the press is reported and latches the element, and the
                    // release only sets lastValue to 0; the next poll reports the key up here. A
                    // quick tap is thus seen down for one poll.
                    if (!element.latched || element.lastValue != 0)
                        continue;
                    element.latched = false;
                    if (!eat && element.hidElement->usagePage == 0x07 && MapHIDScancodeToSDL((int)element.hidElement->usage) != 0)
                        input->SetKeyState(MapHIDScancodeToSDL((int)element.hidElement->usage), false);
                }
                IOHIDEventStruct event;
                while (HIDGetEvent(device.hidDevice, &event))
                {
                    tHIDElement* element = FindElementByCookie(device, event.elementCookie);
                    if (element == nullptr)
                        continue;
                    // Stored before the latch test, because for a latched element this value is
                    // the only trace of the release.
                    element->lastValue = event.value;
                    if (element->latched)
                        continue;
                    const int key = element->hidElement->usagePage == 0x07 ? MapHIDScancodeToSDL((int)element->hidElement->usage) : 0;
                    if (!eat && key != 0)
                        input->SetKeyState(key, event.value != 0);
                    element->latched = true;
                }
            }
        }
    }
    if (eat)
        return;

    for (int virtualKeyCode = 0; virtualKeyCode < 128; ++virtualKeyCode)
    {
        const int key = MapCocoaScancodeToSDL(virtualKeyCode);
        if (key == 0)
            continue;
        // One bit per virtual key, lowest bit first: space (49) is bit 1 of byte 6.
        const bool down = (keyMap[virtualKeyCode / 8] >> (virtualKeyCode % 8)) & 1;
        if (gHIDKeyboardIsUnreliable)
        {
            input->SetKeyState(key, down);
            continue;
        }
        // While the HID keyboards are relied on, only a key that is down in the map but up in the
        // input manager matters.
        if (!down || input->GetKey(key))
            continue;
        // A key the HID keyboards did not report: the key map is taken from now on. A key
        // outside the ranges ends the scan.
        if ((key >= 9 && key <= 127) || (key >= kKeyKeypad0 && key <= kKeyLeft))
        {
            // Takes effect within this scan: the remaining virtual keys are already set from the
            // map by the branch above.
            gHIDKeyboardIsUnreliable = true;
            input->SetKeyState(key, true);
        }
        else
            break;
    }
}

void InputGetKeyboardIMEMode()
{
    TISInputSourceRef source = TISCopyCurrentKeyboardInputSource();
    // An input source that is not a plain keyboard layout counts as an IME. The source is released
    // below whether or not there is an input manager.
    if (InputManager* input = GetInputManagerPtr())
        input->SetIMEIsSelected(!TISInputSourceIsKeyboardLayout(source));
    TISReleaseInputSource(source);
}

// ---- Reset and life cycle -------------------------------------------------------------------

void ClearInputEvents()
{
    Mutex::AutoLock lock(gHIDListMutex);
    DrainHIDQueues();
}

// May be called repeatedly; the flag makes sure that only a handler installed by ResetInput is
// removed.
void CleanupMouseInputHandlers()
{
    if (!gMouseHandlerInstalled)
        return;
    RemoveMouseButtonHandler();
    gMouseHandlerInstalled = false;
}

// Also runs after a resolution switch, through the callback registered in InputInit. Removing the
// handler first avoids installing it twice and leaves none when the screen is now windowed.
void ResetInput()
{
    CleanupMouseInputHandlers();
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen != nullptr && screen->IsFullScreen())
    {
        InstallMouseButtonHandler(&CarbonMouseDownHandler);
        gMouseHandlerInstalled = true;
    }
    gCocoaMouseMotionX = 0.0f;
    gCocoaMouseMotionY = 0.0f;
    gMouseInput = false;
    // Queued events are dropped along with the axes, so that presses from before the reset do not
    // show up in the next poll.
    ClearInputEvents();
    if (InputManager* input = GetInputManagerPtr())
        input->ResetInputAxes();
    // Gives the HID keyboards another chance; the next missed key sets it again.
    gHIDKeyboardIsUnreliable = false;
}

void ResetInputAfterPause()
{
    ResetInput();
}

void InputInit()
{
    // The tables are filled before the event services and the device watch start, so that the
    // first key events already find their codes.
    InitHIDScancodeToSDL();
    InitCocoaScancodeToSDL();
    gMouseHandlerInstalled = false;
    gMouseInput = false;
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RegisterDidSwitchResolutions(&ResetInput);
    gHIDKeyboardIsUnreliable = false;
    StartInputEventServices();
    HIDStartKit();
    StartHIDDeviceWatch();
}

// Undoes InputInit in reverse: the device watch stops before the devices are released, and the kit
// and the event services stop after that.
void InputShutdown()
{
    CleanupMouseInputHandlers();
    StopHIDDeviceWatch();
    ReleaseHIDDevices();
    HIDStopKit();
    StopInputEventServices();
    // Without this a later resolution switch would still call ResetInput, which installs the mouse
    // handler again in full screen.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RegisterDidSwitchResolutions(nullptr);
}

// ---- Desktop answers of the mobile input services -------------------------------------------

Vector3f GetAcceleration()
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

int GetTouchCount()
{
    return 0;
}

// The Touch argument is left unwritten, so callers must check the result before reading it.
bool GetTouch(int, Touch&)
{
    return false;
}

bool IsMultiTouchEnabled()
{
    return false;
}

// The request is ignored, and IsMultiTouchEnabled goes on answering false.
void SetMultiTouchEnabled(bool)
{
}

void ResetUnicodeInput()
{
}
