// The key name tables: every named code with its name, and the reverse lookup built from it.
#include "Runtime/Input/KeyCodes.h"

#include <cstdio>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Compares key names as byte strings, so that lookups need no string of the table's type.
struct KeyNameLess
{
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a < b; }
};

typedef std::map<int, KorvaStr, std::less<int>, stl_allocator<std::pair<const int, KorvaStr>, kMemResourceId> > KeyToNameMap;
typedef std::map<KorvaStr, int, KeyNameLess, stl_allocator<std::pair<const KorvaStr, int>, kMemResourceId> > NameToKeyMap;

KeyToNameMap* g_KeyToName = nullptr;
NameToKeyMap* g_NameToKey = nullptr;

struct NamedKey
{
    int code;
    const char* name;
};

// The names that follow no pattern; characters, "world n", the keypad digits, the function keys
// and the mouse and joystick buttons are generated.
const NamedKey kFixedNames[] = {
    { 8, "backspace" }, { 9, "tab" }, { 12, "clear" }, { 13, "return" }, { 19, "pause" },
    { 27, "escape" }, { 32, "space" }, { 127, "delete" },
    { 266, "[.]" }, { 267, "[/]" }, { 268, "[*]" }, { 269, "[-]" }, { 270, "[+]" },
    { 271, "enter" }, { 272, "equals" },
    { 273, "up" }, { 274, "down" }, { 275, "right" }, { 276, "left" }, { 277, "insert" },
    { 278, "home" }, { 279, "end" }, { 280, "page up" }, { 281, "page down" },
    { 300, "numlock" }, { 301, "caps lock" }, { 302, "scroll lock" }, { 303, "right shift" },
    { 304, "left shift" }, { 305, "right ctrl" }, { 306, "left ctrl" }, { 307, "right alt" },
    { 308, "left alt" }, { 309, "right cmd" }, { 310, "left cmd" }, { 311, "left super" },
    { 312, "right super" }, { 313, "alt gr" }, { 314, "compose" }, { 315, "help" },
    { 316, "print screen" }, { 317, "sys req" }, { 318, "break" }, { 319, "menu" },
    { 320, "power" }, { 321, "euro" }, { 322, "undo" },
};

// A key that types a printable character is named by that character; 37 ('%') has no code.
bool IsCharacterKey(int code)
{
    return (code >= 33 && code <= 64 && code != 37) || (code >= 91 && code <= 122);
}

void AddName(int code, const char* format, int first, int second = 0)
{
    char name[32];
    snprintf(name, sizeof(name), format, first, second);
    (*g_KeyToName)[code] = name;
}
}

void CreateKeyNameTables()
{
    if (g_KeyToName == nullptr)
        g_KeyToName = KORVA_NEW(KeyToNameMap, kMemResource)();
    if (g_NameToKey == nullptr)
        g_NameToKey = KORVA_NEW(NameToKeyMap, kMemResource)();
    SetupKeyNameMapping();
}

void DestroyKeyNameTables()
{
    KORVA_DELETE(g_KeyToName, kMemResource);
    KORVA_DELETE(g_NameToKey, kMemResource);
}

void SetupKeyNameMapping()
{
    if (g_KeyToName == nullptr || g_NameToKey == nullptr)
        return;
    g_KeyToName->clear();
    for (const NamedKey& key : kFixedNames)
        (*g_KeyToName)[key.code] = key.name;
    for (int code = 0; code < 128; ++code)
    {
        if (IsCharacterKey(code))
            (*g_KeyToName)[code] = KorvaStr(1, (char)code);
    }
    for (int world = 0; world < 96; ++world)
        AddName(kKeyWorld0 + world, "world %d", world);
    for (int digit = 0; digit < 10; ++digit)
        AddName(kKeyKeypad0 + digit, "[%d]", digit);
    for (int function = 1; function <= 15; ++function)
        AddName(kKeyF1 + function - 1, "f%d", function);
    for (int button = 0; button < 7; ++button)
        AddName(kKeyMouse0 + button, "mouse %d", button);
    for (int joystick = 0; joystick <= kMaxJoystickNumber; ++joystick)
    {
        for (int button = 0; button < kJoystickButtonsPerJoystick; ++button)
        {
            if (joystick == 0)
                AddName(JoystickButtonKey(joystick, button), "joystick button %d", button);
            else
                AddName(JoystickButtonKey(joystick, button), "joystick %d button %d", joystick, button);
        }
    }

    // In ascending code order, so that of two codes with one name the later would win.
    g_NameToKey->clear();
    for (const auto& entry : *g_KeyToName)
        (*g_NameToKey)[entry.second] = entry.first;
}

KorvaStr KeyToString(int code)
{
    if (g_KeyToName == nullptr)
        return KorvaStr();
    KeyToNameMap::const_iterator found = g_KeyToName->find(code);
    return found != g_KeyToName->end() ? found->second : KorvaStr();
}

int StringToKey(std::string_view name)
{
    if (g_NameToKey == nullptr)
        return kKeyNone;
    NameToKeyMap::const_iterator found = g_NameToKey->find(name);
    return found != g_NameToKey->end() ? found->second : kKeyNone;
}
