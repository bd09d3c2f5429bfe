// Engine key codes and key names: every key, mouse button and joystick button is one code from
// 0 to 569, and each named code has one lower-case key name. Stored axes and scripts name keys
// by these names; the input manager's class initialiser builds the two lookup tables.
#pragma once

#include <string_view>

#include "Runtime/Containers/KorvaString.h"

// Codes below 323 follow the classic key-symbol numbering: keys that type an ASCII character use
// its code (letters in lower case only). The named ones here are those the engine refers to.
enum KeyCode
{
    kKeyNone = 0,
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyReturn = 13,
    kKeyEscape = 27,
    kKeySpace = 32,
    kKeyDelete = 127,
    kKeyWorld0 = 160,
    kKeyKeypad0 = 256,
    kKeyUp = 273,
    kKeyDown = 274,
    kKeyRight = 275,
    kKeyLeft = 276,
    kKeyF1 = 282,
    // The record-and-replay log takes its screenshots with these two.
    kKeyF5 = 286,
    kKeyF6 = 287,
    kKeyNumLock = 300,
    kKeyRightShift = 303,
    kKeyLeftShift = 304,
    kKeyRightCtrl = 305,
    kKeyLeftCtrl = 306,
    kKeyRightAlt = 307,
    kKeyLeftAlt = 308,
    kKeyRightCmd = 309,
    kKeyLeftCmd = 310,
    // Mouse buttons 0 to 6: 0 primary, 1 secondary, 2 middle.
    kKeyMouse0 = 323,
    // Buttons 0 to 19 of any joystick; button b of joystick j (1 to 11) is 330 + 20 j + b.
    kKeyJoystickButton0 = 330,
    kKeyJoystick1Button0 = 350,
    kKeyCodeCount = 570
};

enum
{
    kJoystickButtonsPerJoystick = 20,
    kMaxJoystickNumber = 11
};

// The code of a joystick button; joystick 0 means any joystick.
constexpr int JoystickButtonKey(int joystick, int button)
{
    return kKeyJoystickButton0 + kJoystickButtonsPerJoystick * joystick + button;
}

// Allocates the two tables (under the resource label) and fills them; the input manager's class
// initialiser calls it, and its clean-up calls DestroyKeyNameTables.
void CreateKeyNameTables();
void DestroyKeyNameTables();
// Fills the tables that exist from scratch: calling it again, or after the tables were destroyed
// and made anew, gives the same tables.
void SetupKeyNameMapping();

// The code's name; the empty string for a code without one (negative, above 569, or unnamed).
KorvaStr KeyToString(int code);
// The code whose name equals the text exactly (case-sensitive); 0 (no key) when none does.
int StringToKey(std::string_view name);
