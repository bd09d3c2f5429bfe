// Layouts are compiled with the evdev rules (key code = evdev code + 8) and read without
// modifiers. A dead key leaves its keysym as the dead key state; the next key is fed after it
// into a compose state, as the X input method would.
#include "PlatformDependent/Linux/KeyboardLayout.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include "PlatformDependent/Linux/VirtualKeyCodes.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

struct UCKeyboardLayout
{
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    xkb_compose_table* compose = nullptr;
};

struct TISInputSource
{
    UCKeyboardLayout layout;
    // The layout is compiled when its data is first asked for: the input-method query asks
    // for a source every frame and needs none.
    bool compiled = false;
};

namespace
{
Mutex gLayoutNameMutex;
std::string gLayoutName;
std::string gLayoutVariant;

// The locale's compose table; a locale without one (or "C") falls back to the UTF-8 table of
// en_US, which holds every dead key combination of the Latin layouts.
xkb_compose_table* MakeComposeTable(xkb_context* context)
{
    const char* locale = getenv("LC_ALL");
    if (locale == nullptr || *locale == 0)
        locale = getenv("LC_CTYPE");
    if (locale == nullptr || *locale == 0)
        locale = getenv("LANG");
    if (locale != nullptr && *locale != 0 && strcmp(locale, "C") != 0 && strcmp(locale, "POSIX") != 0
        && strncmp(locale, "C.", 2) != 0)
    {
        if (xkb_compose_table* table = xkb_compose_table_new_from_locale(context, locale, XKB_COMPOSE_COMPILE_NO_FLAGS))
            return table;
    }
    return xkb_compose_table_new_from_locale(context, "en_US.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS);
}

void CompileLayout(UCKeyboardLayout& layout)
{
    layout.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (layout.context == nullptr)
        return;
    // A layout that does not compile gets one line of ours instead of xkbcommon's many.
    xkb_context_set_log_level(layout.context, XKB_LOG_LEVEL_CRITICAL);
    std::string name;
    std::string variant;
    {
        Mutex::AutoLock lock(gLayoutNameMutex);
        name = gLayoutName;
        variant = gLayoutVariant;
    }
    xkb_rule_names names = {};
    names.rules = "evdev";
    // Empty fields take xkbcommon's defaults, which read XKB_DEFAULT_LAYOUT and its siblings.
    names.layout = name.empty() ? nullptr : name.c_str();
    names.variant = name.empty() || variant.empty() ? nullptr : variant.c_str();
    layout.keymap = xkb_keymap_new_from_names(layout.context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (layout.keymap == nullptr)
    {
        ErrorString(Format("Keyboard layout \"%s\" could not be compiled from the xkb data in /usr/share/X11/xkb; keys keep their fixed codes",
            name.empty() ? "default" : name.c_str()));
        return;
    }
    layout.state = xkb_state_new(layout.keymap);
    layout.compose = MakeComposeTable(layout.context);
}

void FreeLayout(UCKeyboardLayout& layout)
{
    if (layout.compose != nullptr)
        xkb_compose_table_unref(layout.compose);
    if (layout.state != nullptr)
        xkb_state_unref(layout.state);
    if (layout.keymap != nullptr)
        xkb_keymap_unref(layout.keymap);
    if (layout.context != nullptr)
        xkb_context_unref(layout.context);
    layout = UCKeyboardLayout();
}

// The keysym's character as UTF-16 units; the number of units written.
unsigned long KeysymToUTF16(xkb_keysym_t keysym, uint16_t* units, unsigned long capacity)
{
    const uint32_t codePoint = xkb_keysym_to_utf32(keysym);
    if (codePoint == 0 || capacity == 0)
        return 0;
    if (codePoint < 0x10000)
    {
        units[0] = (uint16_t)codePoint;
        return 1;
    }
    if (capacity < 2)
        return 0;
    const uint32_t offset = codePoint - 0x10000;
    units[0] = (uint16_t)(0xD800 + (offset >> 10));
    units[1] = (uint16_t)(0xDC00 + (offset & 0x3FF));
    return 2;
}
}

void SetKeyboardLayoutName(const char* layout, const char* variant)
{
    Mutex::AutoLock lock(gLayoutNameMutex);
    gLayoutName = layout != nullptr ? layout : "";
    gLayoutVariant = variant != nullptr ? variant : "";
}

TISInputSourceRef TISCopyCurrentASCIICapableKeyboardLayoutInputSource()
{
    return KORVA_NEW(TISInputSource, kMemUtility)();
}

TISInputSourceRef TISCopyCurrentKeyboardInputSource()
{
    return TISCopyCurrentASCIICapableKeyboardLayoutInputSource();
}

void TISReleaseInputSource(TISInputSourceRef source)
{
    if (source == nullptr)
        return;
    FreeLayout(source->layout);
    KORVA_DELETE(source, kMemUtility);
}

const UCKeyboardLayout* TISGetUnicodeKeyLayoutData(TISInputSourceRef source)
{
    if (source == nullptr)
        return nullptr;
    if (!source->compiled)
    {
        CompileLayout(source->layout);
        source->compiled = true;
    }
    return source->layout.state != nullptr ? &source->layout : nullptr;
}

bool TISInputSourceIsKeyboardLayout(TISInputSourceRef source)
{
    return source != nullptr;
}

uint32_t LMGetKbdType()
{
    // An ANSI keyboard type; the xkb layouts need none.
    return 40;
}

int32_t UCKeyTranslate(const UCKeyboardLayout* layout, uint16_t virtualKeyCode, uint16_t keyAction,
    uint32_t, uint32_t, uint32_t keyTranslateOptions, uint32_t* deadKeyState,
    unsigned long maxStringLength, unsigned long* actualStringLength, uint16_t* unicodeString)
{
    *actualStringLength = 0;
    const int evdev = VirtualKeyToEvdev(virtualKeyCode);
    if (layout == nullptr || layout->state == nullptr || evdev == 0 || keyAction != kUCKeyActionDown)
        return kUCKeyTranslateFailed;
    const xkb_keysym_t keysym = xkb_state_key_get_one_sym(layout->state, (xkb_keycode_t)(evdev + 8));
    if (keysym == XKB_KEY_NoSymbol)
        return kUCKeyNoError;

    const bool deadKeysAllowed = (keyTranslateOptions & (1u << kUCKeyTranslateNoDeadKeysBit)) == 0;
    if (layout->compose == nullptr || !deadKeysAllowed)
    {
        *actualStringLength = KeysymToUTF16(keysym, unicodeString, maxStringLength);
        return kUCKeyNoError;
    }

    xkb_compose_state* compose = xkb_compose_state_new(layout->compose, XKB_COMPOSE_STATE_NO_FLAGS);
    if (compose == nullptr)
    {
        *actualStringLength = KeysymToUTF16(keysym, unicodeString, maxStringLength);
        return kUCKeyNoError;
    }
    const uint32_t pendingDeadKey = *deadKeyState;
    *deadKeyState = 0;
    if (pendingDeadKey != 0)
        xkb_compose_state_feed(compose, pendingDeadKey);
    xkb_compose_state_feed(compose, keysym);
    switch (xkb_compose_state_get_status(compose))
    {
    case XKB_COMPOSE_COMPOSING:
        // A dead key (or a sequence still open): nothing typed yet.
        *deadKeyState = pendingDeadKey == 0 ? keysym : pendingDeadKey;
        break;
    case XKB_COMPOSE_COMPOSED:
        *actualStringLength = KeysymToUTF16(xkb_compose_state_get_one_sym(compose), unicodeString, maxStringLength);
        break;
    default:
        // No combination: the key types its own character.
        *actualStringLength = KeysymToUTF16(keysym, unicodeString, maxStringLength);
        break;
    }
    xkb_compose_state_unref(compose);
    return kUCKeyNoError;
}
