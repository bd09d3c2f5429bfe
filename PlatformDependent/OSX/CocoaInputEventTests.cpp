// Window events into input events, as a table of cases: positions in the view and from the
// input manager, presses above the view, click counts, pressure, deltas only on moves and drags,
// scroll thresholds and sign, key fix-ups, and the kIgnore of every other event; then SDL's
// events as window events.
#include "Runtime/Input/InputEvent.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "PlatformDependent/Linux/WindowEvents.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputManagerTestScope.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Input/KeyboardMouseInput.h"

namespace
{
// Every mouse event carries the delta (3, -4), presses and releases too, so the rows that expect
// (0, 0) show that InputEvent::Init drops it for anything but a move or drag. No windowID is set
// here.
NSEvent MouseEvent(int type, double x, double y, int clicks = 1)
{
    NSEvent event;
    event.type = type;
    event.locationInWindow.x = x;
    event.locationInWindow.y = y;
    event.clickCount = clicks;
    event.deltaX = 3.0;
    event.deltaY = -4.0;
    return event;
}

// A character of 0 makes an event with no text at all: characterCount is then 0, not 1 with a zero
// character.
NSEvent KeyEvent(int type, uint16_t virtualKeyCode, uint16_t character, uint64_t flags = 0)
{
    NSEvent event;
    event.type = type;
    event.keyCode = virtualKeyCode;
    event.characters[0] = character;
    event.characterCount = character != 0 ? 1 : 0;
    event.modifierFlags = flags;
    return event;
}

// The deltas are in the window event's sign; Init negates both, so expected values in the table
// have the opposite sign.
NSEvent ScrollEvent(double deltaX, double deltaY)
{
    NSEvent event;
    event.type = NSScrollWheel;
    event.deltaX = deltaX;
    event.deltaY = deltaY;
    return event;
}

class CocoaInputEvents : public testing::Test
{
protected:
    void SetUp() override
    {
        InitCocoaScancodeToSDL();
        m_Input = &m_InputScope.Get();
        // Measured from the bottom, y up. Expected positions taken from here flip it: 480 - 40 =
        // 440 against the screen's height, 100 - 40 = 60 against the view's.
        m_Input->SetMousePosition(Vector2f(30.0f, 40.0f));
        InitScreenManager();
        // Windowed, and 480 high: this height is what ViewOrScreenHeight falls back to when an
        // event is built without a view.
        GetScreenManager().SetResolutionImmediate(640, 480, false, 0);
        // A 200 x 100 view placed at (10, 20) in its window.
        m_View.frame.origin.x = 10.0;
        // The origin is not zero, so a position that skipped the conversion from window to view
        // would come out wrong in the table.
        m_View.frame.origin.y = 20.0;
        m_View.frame.size.x = 200.0;
        m_View.frame.size.y = 100.0;
    }
    // The input manager is not released here: it belongs to m_InputScope, which is destroyed with
    // the fixture, after TearDown.
    void TearDown() override
    {
        ReleaseScreenManager();
    }

    InputManagerTestScope m_InputScope;
    // Borrowed from m_InputScope, and kept so that a test which clears the context's pointer can
    // put it back.
    InputManager* m_Input = nullptr;
    NSView m_View;
};
}

TEST_F(CocoaInputEvents, EventsTranslateAsTheTableSays)
{
    NSEvent pressured = MouseEvent(NSLeftMouseDown, 60.0, 70.0);
    // Without this flag Init ignores the event's pressure and reports 1.0, as the other mouse rows
    // expect.
    pressured.respondsToPressure = true;
    pressured.pressure = 0.25f;
    NSEvent right = MouseEvent(NSRightMouseUp, 60.0, 70.0);
    right.buttonNumber = 1;
    struct Case
    {
        const char* name;
        NSEvent event;
        // Chooses the constructor: with m_View and ignoreAboveView true, or with the event alone,
        // which measures against the screen.
        bool inView;
        uint64_t type;
        Vector2f position;
        Vector2f delta;
        // What the InputEvent should hold, not what the event was given: a release gives 1 even
        // for an event with 3 clicks, and a move gives 0 for one with 5.
        int clickCount;
        // Mouse events give 1.0 unless they respond to pressure; keys, scrolls and ignored event
        // types give the 0 set by GetImmediateMousePosition.
        float pressure;
        uint16_t character;
        uint16_t keyCode;
        int modifiers;
    };
    // Rounding comes before the flip: y 70.6 - 20 = 50.6 rounds to 51, and 100 - 51 = 49. For the
    // press above the view, 130 - 20 = 110 gives 100 - 110 = -10; its type turns to kIgnore before
    // clicks are counted, so the count is 0 though pressure stays 1.0. A scroll under 1e-6 on both
    // axes is ignored but keeps its negated delta. The order of rows matters, as the button check
    // below finds the right release by its index.
    const Case kCases[] = {
        // In the view: (60 - 10, 70 - 20) = (50, 50), y from the top 100 - 50.
        { "press in the view", MouseEvent(NSLeftMouseDown, 60.0, 70.0), true, InputEvent::kMouseDown, Vector2f(50, 50), Vector2f(0, 0), 1, 1.0f, 0, 0, 0 },
        { "positions round to whole pixels", MouseEvent(NSLeftMouseUp, 60.4, 70.6), true, InputEvent::kMouseUp, Vector2f(50, 49), Vector2f(0, 0), 1, 1.0f, 0, 0, 0 },
        { "press above the view is ignored", MouseEvent(NSLeftMouseDown, 60.0, 130.0, 1), true, InputEvent::kIgnore, Vector2f(50, -10), Vector2f(0, 0), 0, 1.0f, 0, 0, 0 },
        { "release above the view still counts", MouseEvent(NSLeftMouseUp, 60.0, 130.0, 3), true, InputEvent::kMouseUp, Vector2f(50, -10), Vector2f(0, 0), 1, 1.0f, 0, 0, 0 },
        { "double click", MouseEvent(NSLeftMouseDown, 60.0, 70.0, 2), true, InputEvent::kMouseDown, Vector2f(50, 50), Vector2f(0, 0), 2, 1.0f, 0, 0, 0 },
        { "other-button press", MouseEvent(NSOtherMouseDown, 60.0, 70.0, 1), true, InputEvent::kMouseDown, Vector2f(50, 50), Vector2f(0, 0), 1, 1.0f, 0, 0, 0 },
        { "the event's pressure", pressured, true, InputEvent::kMouseDown, Vector2f(50, 50), Vector2f(0, 0), 1, 0.25f, 0, 0, 0 },
        { "right release", right, true, InputEvent::kMouseUp, Vector2f(50, 50), Vector2f(0, 0), 1, 1.0f, 0, 0, 0 },
        { "move carries its delta", MouseEvent(NSMouseMoved, 60.0, 70.0, 5), true, InputEvent::kMouseMove, Vector2f(50, 50), Vector2f(3, -4), 0, 1.0f, 0, 0, 0 },
        { "drag carries its delta", MouseEvent(NSRightMouseDragged, 60.0, 70.0), true, InputEvent::kMouseDrag, Vector2f(50, 50), Vector2f(3, -4), 0, 1.0f, 0, 0, 0 },
        // Without a view: the input manager's (30, 40) against the screen's 480.
        { "no view takes the mouse position", MouseEvent(NSLeftMouseDown, 60.0, 70.0), false, InputEvent::kMouseDown, Vector2f(30, 440), Vector2f(0, 0), 1, 1.0f, 0, 0, 0 },
        { "scroll inverts both axes", ScrollEvent(0.0, 1.0), false, InputEvent::kScrollWheel, Vector2f(30, 440), Vector2f(0, -1), 0, 0.0f, 0, 0, 0 },
        { "scroll below the threshold", ScrollEvent(9e-7, -9e-7), false, InputEvent::kIgnore, Vector2f(30, 440), Vector2f(-9e-7f, 9e-7f), 0, 0.0f, 0, 0, 0 },
        { "scroll of nothing", ScrollEvent(0.0, 0.0), false, InputEvent::kIgnore, Vector2f(30, 440), Vector2f(0, 0), 0, 0.0f, 0, 0, 0 },
        { "key-down of a letter", KeyEvent(NSKeyDown, 0x00, 'a'), true, InputEvent::kKeyDown, Vector2f(30, 60), Vector2f(0, 0), 0, 0.0f, 'a', 'a', 0 },
        { "key-up has no character", KeyEvent(NSKeyUp, 0x00, 'a'), true, InputEvent::kKeyUp, Vector2f(30, 60), Vector2f(0, 0), 0, 0.0f, 0, 'a', 0 },
        { "return types a line feed", KeyEvent(NSKeyDown, 0x24, 13), true, InputEvent::kKeyDown, Vector2f(30, 60), Vector2f(0, 0), 0, 0.0f, 10, kKeyReturn, 0 },
        { "an arrow is a function key", KeyEvent(NSKeyDown, 0x7E, 0xF700), true, InputEvent::kKeyDown, Vector2f(30, 60), Vector2f(0, 0), 0, 0.0f, 0, kKeyUp, InputEvent::kModFKey },
        { "control drops the character", KeyEvent(NSKeyDown, 0x00, 1, kCGEventFlagMaskControl), true, InputEvent::kKeyDown, Vector2f(30, 60), Vector2f(0, 0), 0, 0.0f, 0, 'a', InputEvent::kModCtrl },
        { "flags changed is ignored", KeyEvent(NSFlagsChanged, 0x38, 0, kCGEventFlagMaskShift), false, InputEvent::kIgnore, Vector2f(30, 440), Vector2f(0, 0), 0, 0.0f, 0, 0, InputEvent::kModShift },
        { "mouse entered is ignored", MouseEvent(NSMouseEntered, 60.0, 70.0), true, InputEvent::kIgnore, Vector2f(30, 60), Vector2f(0, 0), 0, 0.0f, 0, 0, 0 },
        { "an unknown type is ignored", MouseEvent(40, 60.0, 70.0), true, InputEvent::kIgnore, Vector2f(30, 60), Vector2f(0, 0), 0, 0.0f, 0, 0, 0 },
    };
    // By reference, because the button check compares addresses with an element of kCases; a copy
    // would never match.
    for (const Case& row : kCases)
    {
        const InputEvent event = row.inView ? InputEvent(row.event, &m_View, true) : InputEvent(row.event);
        EXPECT_EQ(row.type, event.type) << row.name;
        EXPECT_EQ(row.position, event.mousePosition) << row.name;
        EXPECT_EQ(row.delta, event.delta) << row.name;
        EXPECT_EQ(row.clickCount, event.clickCount) << row.name;
        EXPECT_EQ(row.pressure, event.pressure) << row.name;
        EXPECT_EQ(row.character, event.character) << row.name;
        EXPECT_EQ(row.keyCode, event.keyCode) << row.name;
        EXPECT_EQ(row.modifiers, event.modifiers) << row.name;
        EXPECT_EQ(nullptr, event.commandName) << row.name;
        // Row 7, the right release, is the one row with a button number other than 0. A row
        // inserted before it shifts the index.
        EXPECT_EQ(&row.event == &kCases[7].event ? 1 : 0, event.button) << row.name;
    }
}

// The mouse falls back to (0, 0) from the bottom-left, which is y = 480 - 0 = 480 from the top.
// The event's own (5, 5) plays no part, as it names no window and no view is given.
TEST_F(CocoaInputEvents, WithoutAnInputManagerTheMouseIsAtTheOrigin)
{
    SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
    const InputEvent event(MouseEvent(NSMouseMoved, 5.0, 5.0));
    EXPECT_EQ(Vector2f(0.0f, 480.0f), event.mousePosition);
    // Restored for the fixture's own teardown. The check above is an EXPECT, so this line runs
    // even when it fails.
    SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
}

TEST_F(CocoaInputEvents, SDLEventsBecomeWindowEvents)
{
    SDL_Event sdl = {};
    NSEvent event;

    sdl.type = SDL_MOUSEBUTTONDOWN;
    sdl.button.button = SDL_BUTTON_MIDDLE;
    sdl.button.clicks = 2;
    // An ASSERT, because after a failed conversion the checks below would read whatever the event
    // held before.
    ASSERT_TRUE(NSEventFromSDL(sdl, &event));
    EXPECT_EQ(NSOtherMouseDown, event.type);
    EXPECT_EQ(2, event.buttonNumber);
    EXPECT_EQ(2, event.clickCount);
    EXPECT_FALSE(event.respondsToPressure);

    // SDL_Event is a union, so it is zeroed before each new kind of event; otherwise bytes of the
    // button event would be read as motion fields.
    sdl = {};
    sdl.type = SDL_MOUSEMOTION;
    // The held button makes this motion a left drag rather than a plain move.
    sdl.motion.state = SDL_BUTTON_LMASK;
    sdl.motion.xrel = 2;
    sdl.motion.yrel = 5;
    ASSERT_TRUE(NSEventFromSDL(sdl, &event));
    EXPECT_EQ(NSLeftMouseDragged, event.type);
    // SDL's yrel grows downwards and keeps its sign here, unlike the wheel, whose delta Init
    // negates.
    EXPECT_EQ(5.0, event.deltaY);

    // A wheel turned away from the user scrolls up: a GUI delta of (0, -1).
    sdl = {};
    sdl.type = SDL_MOUSEWHEEL;
    sdl.wheel.preciseY = 1.0f;
    ASSERT_TRUE(NSEventFromSDL(sdl, &event));
    EXPECT_EQ(Vector2f(0.0f, -1.0f), InputEvent(event).delta);

    sdl = {};
    sdl.type = SDL_KEYDOWN;
    sdl.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
    sdl.key.keysym.mod = KMOD_LSHIFT;
    ASSERT_TRUE(NSEventFromSDL(sdl, &event));
    // A modifier key pressed alone is no key-down: it arrives as a flags change, which InputEvent
    // ignores as a type while still reporting the modifier.
    EXPECT_EQ(NSFlagsChanged, event.type);
    EXPECT_EQ(InputEvent::kModShift, InputEvent(event).modifiers);

    // The structure is not cleared this time, so it is still an SDL_KEYDOWN; the modifier must be
    // reset by hand or shift would stay held.
    sdl.key.keysym.scancode = SDL_SCANCODE_RETURN;
    sdl.key.keysym.mod = KMOD_NONE;
    ASSERT_TRUE(NSEventFromSDL(sdl, &event));
    EXPECT_EQ(NSKeyDown, event.type);
    EXPECT_EQ(0x24, event.keyCode);
    // From here the result must match the table's return row, which starts from a hand-made event:
    // the same key code, and a line feed (10) as the character.
    const InputEvent key(event);
    EXPECT_EQ(kKeyReturn, key.keyCode);
    EXPECT_EQ(10, key.character);

    sdl = {};
    sdl.type = SDL_TEXTINPUT;
    EXPECT_FALSE(NSEventFromSDL(sdl, &event)) << "text comes through the text system";
}
