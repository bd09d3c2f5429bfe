// The keyboard layout and key translation calls of the macOS text input sources, over
// libxkbcommon: layouts are compiled from Debian's xkb data by name, and dead keys are combined
// through the X compose tables of the locale.
#pragma once

#include <cstdint>

struct TISInputSource;
typedef TISInputSource* TISInputSourceRef;
// A compiled layout (the input source's Unicode layout data).
struct UCKeyboardLayout;

enum
{
    kUCKeyActionDown = 0,
    kUCKeyTranslateNoDeadKeysBit = 0,
    kUCKeyNoError = 0,
    kUCKeyTranslateFailed = -25340
};

// The layout keys type on from now on: an xkb layout name ("us", "fr", "de"), with an optional
// variant; null or empty takes the environment's default (XKB_DEFAULT_LAYOUT, else "us").
void SetKeyboardLayoutName(const char* layout, const char* variant = nullptr);

// The current ASCII-capable layout; release it with TISReleaseInputSource. Never null; the
// layout itself is compiled when its data is first asked for.
TISInputSourceRef TISCopyCurrentASCIICapableKeyboardLayoutInputSource();
// The current keyboard input source: here always the plain layout, since no input method runs
// between the keyboard and the player.
TISInputSourceRef TISCopyCurrentKeyboardInputSource();
void TISReleaseInputSource(TISInputSourceRef source);
// The source's layout data; null when the layout could not be compiled.
const UCKeyboardLayout* TISGetUnicodeKeyLayoutData(TISInputSourceRef source);
// Whether the source is a keyboard layout (and not an input method).
bool TISInputSourceIsKeyboardLayout(TISInputSourceRef source);

uint32_t LMGetKbdType();

// The UTF-16 text the key at the virtual key code types with the given modifier state
// (ignored: keys are translated without modifiers). A dead key types nothing and leaves a dead
// key state other than 0; the next translation with that state gives the combined character.
// kUCKeyNoError or kUCKeyTranslateFailed (a code with no key, no layout).
int32_t UCKeyTranslate(const UCKeyboardLayout* layout, uint16_t virtualKeyCode, uint16_t keyAction,
    uint32_t modifierKeyState, uint32_t keyboardType, uint32_t keyTranslateOptions, uint32_t* deadKeyState,
    unsigned long maxStringLength, unsigned long* actualStringLength, uint16_t* unicodeString);
