// The keyboard and mouse back end: key tables built from xkb layouts by name (characters, world
// keys, dead keys, the keypad), key event fix-ups, modifier keys from flags, the mouse delta
// from injected SDL motion and from Cocoa motion, the full-screen mouse buttons through the
// handler that the input reset installs, and, with a display, the cursor position.
#include "Runtime/Input/KeyboardMouseInput.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdarg>
#include <string>

#include "PlatformDependent/Linux/InputEventServices.h"
#include "PlatformDependent/Linux/KeyboardLayout.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Framework/XDisplayVideo.h"

namespace
{
// The table of one layout; the layout name is put back for the other tests.
struct LayoutTable
{
    int keys[kInputKeyTableSize];
    explicit LayoutTable(const char* layout)
    {
        SetKeyboardLayoutName(layout);
        BuildCocoaScancodeTable(keys);
        SetKeyboardLayoutName(nullptr);
    }
};

TEST(KeyboardLayouts, FrenchKeysGiveTheirCharactersWorldKeysAndDeadKeys)
{
    const LayoutTable us("us");
    const LayoutTable fr("fr");
    // The key at the Q position types a on AZERTY, q on QWERTY.
    EXPECT_EQ(us.keys[0x0C], 'q');
    EXPECT_EQ(fr.keys[0x0C], 'a');
    EXPECT_EQ(fr.keys[0x00], 'q');
    // The 2 key types é: a world key.
    EXPECT_GE(fr.keys[0x13], kKeyWorld0);
    EXPECT_LT(fr.keys[0x13], kKeyKeypad0);
    // World keys are numbered in key order, whatever the character.
    EXPECT_LT(fr.keys[0x13], fr.keys[0x1A]);
    // The dead circumflex at the [ position counts as what it types before a space.
    EXPECT_EQ(fr.keys[0x21], '^');
    EXPECT_EQ(us.keys[0x21], '[');
    // Keys that type control characters keep their fixed entries.
    for (const LayoutTable* table : { &us, &fr })
    {
        EXPECT_EQ(table->keys[0x24], kKeyReturn);
        EXPECT_EQ(table->keys[0x35], kKeyEscape);
        EXPECT_EQ(table->keys[0x7B], kKeyLeft);
        EXPECT_EQ(table->keys[0x7A], kKeyF1);
        EXPECT_EQ(table->keys[0x38], kKeyLeftShift);
        EXPECT_EQ(table->keys[0x3C], 0);
    }
}

TEST(KeyboardLayouts, KeypadKeysKeepTheirCodesOnEveryLayout)
{
    const struct { int virtualKeyCode; int key; } kKeypad[] = {
        { 0x52, 256 }, { 0x53, 257 }, { 0x59, 263 }, { 0x5B, 264 }, { 0x5C, 265 }, { 0x41, 266 },
        { 0x4B, 267 }, { 0x43, 268 }, { 0x4E, 269 }, { 0x45, 270 }, { 0x4C, 271 }, { 0x51, 272 },
    };
    for (const char* layout : { "us", "fr", "de", "ru" })
    {
        const LayoutTable table(layout);
        for (const auto& key : kKeypad)
            EXPECT_EQ(table.keys[key.virtualKeyCode], key.key) << layout << " code " << key.virtualKeyCode;
    }
}

TEST(KeyboardLayouts, DeadKeyStateCombinesWithTheNextKey)
{
    SetKeyboardLayoutName("fr");
    TISInputSourceRef source = TISCopyCurrentASCIICapableKeyboardLayoutInputSource();
    const UCKeyboardLayout* layout = TISGetUnicodeKeyLayoutData(source);
    ASSERT_NE(layout, nullptr);
    uint16_t units[8];
    unsigned long length = 99;
    uint32_t deadKeyState = 0;
    ASSERT_EQ(UCKeyTranslate(layout, 0x21, kUCKeyActionDown, 0, LMGetKbdType(), 0, &deadKeyState, 8, &length, units), kUCKeyNoError);
    EXPECT_EQ(length, 0u);
    EXPECT_NE(deadKeyState, 0u);
    // Circumflex then e (the E position) types ê.
    ASSERT_EQ(UCKeyTranslate(layout, 0x0E, kUCKeyActionDown, 0, LMGetKbdType(), 0, &deadKeyState, 8, &length, units), kUCKeyNoError);
    ASSERT_EQ(length, 1u);
    EXPECT_EQ(units[0], 0xEA);
    EXPECT_EQ(deadKeyState, 0u);
    // A code with no key fails and leaves nothing.
    EXPECT_EQ(UCKeyTranslate(layout, 0x34, kUCKeyActionDown, 0, LMGetKbdType(), 0, &deadKeyState, 8, &length, units), kUCKeyTranslateFailed);
    TISReleaseInputSource(source);
    SetKeyboardLayoutName(nullptr);
}

std::string gLayoutLog;

TEST(KeyboardLayouts, AnUnknownLayoutLeavesTheFixedTable)
{
    gLayoutLog.clear();
    SetLogEntryHandler([](LogType, const char* format, va_list args) {
        gLayoutLog += VFormat(format, args);
        return false;
    });
    const LayoutTable table("no-such-layout");
    SetLogEntryHandler(nullptr);
    EXPECT_EQ(gLayoutLog.rfind("Keyboard layout \"no-such-layout\" could not be compiled from the xkb data in /usr/share/X11/xkb; keys keep their fixed codes\n", 0), 0u) << gLayoutLog;
    EXPECT_EQ(table.keys[0x0C], 'q');
    EXPECT_EQ(table.keys[0x21], '[');
    EXPECT_EQ(table.keys[0x52], 256);
}

TEST(KeyEvents, FixUpsFollowTheKeyCode)
{
    InitCocoaScancodeToSDL();
    struct Case
    {
        const char* name;
        unsigned virtualKeyCode;
        uint16_t character;
        int modifiers;
        int keyCode;
        uint16_t expectedCharacter;
        int expectedModifiers;
    };
    const Case kCases[] = {
        { "ctrl drops the character", 0x31, ' ', InputEvent::kModCtrl, kKeySpace, 0, InputEvent::kModCtrl },
        { "return becomes line feed", 0x24, 13, 0, kKeyReturn, 10, 0 },
        { "backspace is a function key", 0x33, 8, 0, kKeyBackspace, 0, InputEvent::kModFKey },
        { "an arrow is a function key", 0x7E, 0xF700, 0, kKeyUp, 0, InputEvent::kModFKey },
        { "f12 is a function key", 0x6F, 0xF70F, 0, 293, 0, InputEvent::kModFKey },
        { "insert keeps its character", 0x72, 0xF727, InputEvent::kModFKey, 277, 0xF727, InputEvent::kModFKey },
        { "insert gets no function bit", 0x72, 0xF727, 0, 277, 0xF727, 0 },
        { "keypad loses the function bit", 0x4C, 3, InputEvent::kModFKey, 271, 3, 0 },
        { "a code outside the table", 300, 'x', 0, 0, 'x', 0 },
    };
    for (const Case& test : kCases)
    {
        InputEvent event;
        event.type = InputEvent::kKeyDown;
        event.modifiers = test.modifiers;
        ProcessCocoaKeyInput(event, &test.character, 1, test.virtualKeyCode);
        EXPECT_EQ(event.keyCode, test.keyCode) << test.name;
        EXPECT_EQ(event.character, test.expectedCharacter) << test.name;
        EXPECT_EQ(event.modifiers, test.expectedModifiers) << test.name;
    }
}

TEST(KeyEvents, CocoaModifierFlagsBecomeEventModifiers)
{
    EXPECT_EQ(ConvertCocoaModifierFlags(0x20000 | 0x40000 | 0x80000 | 0x100000),
        InputEvent::kModShift | InputEvent::kModCtrl | InputEvent::kModAlt | InputEvent::kModCmd);
    EXPECT_EQ(ConvertCocoaModifierFlags(0x800000 | 0x10000), InputEvent::kModFKey | InputEvent::kModCapsLock);
    // The numeric-pad flag is not carried over.
    EXPECT_EQ(ConvertCocoaModifierFlags(0x200000), 0);
}

// An input manager in its slot and a screen manager, with SDL's event queue running.
class InputBackend : public testing::Test
{
protected:
    void SetUp() override
    {
        CreateKeyNameTables();
        m_PreviousInput = GetManagerPtrFromContext(ManagerContext::kInputManager);
        m_Input = KORVA_NEW(InputManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
        SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
        InitScreenManager();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
        StartInputEventServices();
        ResetInput();
    }
    void TearDown() override
    {
        CleanupMouseInputHandlers();
        StopInputEventServices();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        ReleaseScreenManager();
        SetManagerPtrInContext(ManagerContext::kInputManager, m_PreviousInput);
        KORVA_DELETE(m_Input, kMemBaseObject);
        DestroyKeyNameTables();
    }

    static void PushMotion(int x, int y)
    {
        SDL_Event event = {};
        event.type = SDL_MOUSEMOTION;
        event.motion.xrel = x;
        event.motion.yrel = y;
        SDL_PushEvent(&event);
    }

    static void PushButton(int button, bool down)
    {
        SDL_Event event = {};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = (uint8_t)button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&event);
    }

    InputManager* m_Input = nullptr;
    Object* m_PreviousInput = nullptr;
};

TEST_F(InputBackend, GenericShiftAloneSetsLeftShift)
{
    SDL_SetModState(KMOD_NONE);
    m_Input->SetKeyState(kKeyRightShift, true);
    m_Input->InputEndFrame();
    GetKeyStateFromFlagsChangedEvent(0x20000);
    EXPECT_TRUE(m_Input->GetKey(kKeyLeftShift));
    EXPECT_FALSE(m_Input->GetKey(kKeyRightShift));
    // Device bits name the side: right option and left command.
    m_Input->InputEndFrame();
    GetKeyStateFromFlagsChangedEvent(0x80000 | 0x0040 | 0x100000 | 0x0008);
    EXPECT_FALSE(m_Input->GetKey(kKeyLeftShift));
    EXPECT_TRUE(m_Input->GetKey(kKeyRightAlt));
    EXPECT_FALSE(m_Input->GetKey(kKeyLeftAlt));
    EXPECT_TRUE(m_Input->GetKey(kKeyLeftCmd));
}

TEST_F(InputBackend, MouseDeltaComesFromSystemMotionScaledWithYUp)
{
    PushMotion(8, 4);
    PushMotion(4, 8);
    InputReadMouseState();
    EXPECT_FLOAT_EQ(m_Input->GetMouseDelta().x, 3.0f);
    EXPECT_FLOAT_EQ(m_Input->GetMouseDelta().y, -3.0f);

    // The motion was taken: the next frame without any is still.
    m_Input->InputEndFrame();
    InputReadMouseState();
    EXPECT_FLOAT_EQ(m_Input->GetMouseDelta().x, 0.0f);
    EXPECT_FLOAT_EQ(m_Input->GetMouseDelta().y, 0.0f);
}

TEST_F(InputBackend, CocoaMotionWinsOverSystemMotionAndKeepsTheWheel)
{
    InputProcessMouseMove(4.0f, 8.0f);
    InputProcessMouseMove(4.0f, 0.0f);
    PushMotion(100, 100);
    m_Input->SetMouseDelta(Vector3f(0.0f, 0.0f, 2.5f));
    InputReadMouseState();
    EXPECT_FLOAT_EQ(m_Input->GetMouseDelta().x, 2.0f);
    EXPECT_FLOAT_EQ(m_Input->GetMouseDelta().y, -2.0f);
    EXPECT_FLOAT_EQ(m_Input->GetMouseDelta().z, 2.5f);
    // The system motion of that frame was dropped with it.
    m_Input->InputEndFrame();
    InputReadMouseState();
    EXPECT_FLOAT_EQ(m_Input->GetMouseDelta().x, 0.0f);
}

TEST_F(InputBackend, FullScreenMouseButtonsSetMouseKeys)
{
    GetScreenManager().RegisterDidSwitchResolutions(&ResetInput);
    ASSERT_TRUE(GetScreenManager().SetResolutionImmediate(800, 600, true, 0));
    // The middle button is the handler's button 3: "mouse 2".
    PushButton(SDL_BUTTON_MIDDLE, true);
    EXPECT_TRUE(m_Input->GetKey(kKeyMouse0 + 2));
    PushButton(SDL_BUTTON_RIGHT, true);
    EXPECT_TRUE(m_Input->GetKey(kKeyMouse0 + 1));
    m_Input->InputEndFrame();
    PushButton(SDL_BUTTON_MIDDLE, false);
    EXPECT_FALSE(m_Input->GetKey(kKeyMouse0 + 2));
    // Button 7 is past the six the handler knows.
    m_Input->ResetInputAxes();
    PushButton(7, true);
    EXPECT_FALSE(m_Input->GetAnyKey());

    // Back in a window the switch removed the handler.
    ASSERT_TRUE(GetScreenManager().SetResolutionImmediate(800, 600, false, 0));
    PushButton(SDL_BUTTON_LEFT, true);
    EXPECT_FALSE(m_Input->GetKey(kKeyMouse0));
    GetScreenManager().RegisterDidSwitchResolutions(nullptr);
}

TEST_F(InputBackend, PolledKeyMapTakesOverFromTheFirstPrintableKey)
{
    InitCocoaScancodeToSDL();
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = SDL_SCANCODE_F1;
    SDL_PushEvent(&event);
    // A new f1 alone ends the scan: nothing is set.
    InputReadKeyboardState();
    EXPECT_FALSE(m_Input->GetKey(kKeyF1));
    // A printable key turns the state over to the key map, which then drives every key.
    event.key.keysym.scancode = SDL_SCANCODE_SPACE;
    SDL_PushEvent(&event);
    InputReadKeyboardState();
    EXPECT_TRUE(m_Input->GetKey(kKeySpace));
    EXPECT_TRUE(m_Input->GetKey(kKeyF1));
    m_Input->InputEndFrame();
    event.type = SDL_KEYUP;
    SDL_PushEvent(&event);
    InputReadKeyboardState();
    EXPECT_FALSE(m_Input->GetKey(kKeySpace));
    EXPECT_TRUE(m_Input->GetKey(kKeyF1));
    event.key.keysym.scancode = SDL_SCANCODE_F1;
    SDL_PushEvent(&event);
}

// A screen manager with a player window whose content starts at (100, 50).
class WindowedScreen : public ScreenManager
{
public:
    Vector2f GetMouseOrigin() const override { return Vector2f(100.0f, 50.0f); }
};

// The cursor's global position needs an X display.
class MousePositionGL : public InputBackend
{
protected:
    void SetUp() override
    {
        // First: the screen manager's display queries start SDL's video on whichever driver
        // answers, and later starts only count on it.
        std::string failure;
        m_Video = HasXDisplay() && StartXDisplayVideo(failure);
        InputBackend::SetUp();
        if (!HasXDisplay())
            GTEST_SKIP() << "no display: the test command runs these under Xvfb";
        ASSERT_TRUE(m_Video) << failure;
        SetScreenManager(KORVA_NEW(WindowedScreen, kMemManager)());
        ASSERT_TRUE(GetScreenManager().SetResolutionImmediate(320, 240, false, 0));
    }
    void TearDown() override
    {
        InputBackend::TearDown();
        if (m_Video)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool m_Video = false;
};

TEST_F(MousePositionGL, ContentTopLeftIsAtTheHeightAndAboveTheWindowIsHigher)
{
    ASSERT_EQ(SDL_WarpMouseGlobal(100, 50), 0);
    InputReadMousePosition();
    EXPECT_FLOAT_EQ(m_Input->GetMousePosition().x, 0.0f);
    EXPECT_FLOAT_EQ(m_Input->GetMousePosition().y, 240.0f);

    ASSERT_EQ(SDL_WarpMouseGlobal(130, 30), 0);
    InputReadMousePosition();
    EXPECT_FLOAT_EQ(m_Input->GetMousePosition().x, 30.0f);
    EXPECT_FLOAT_EQ(m_Input->GetMousePosition().y, 260.0f);
}
}
