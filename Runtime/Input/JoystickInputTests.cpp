// Joysticks through SDL's virtual joysticks, with the input back end started as the engine
// starts it: numbering of axes, hats and buttons, hat values, held and short presses, the
// reset and renumbering when a pad arrives or leaves, names, and the watch thread's stop.
#include "Runtime/Input/JoystickInput.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

#include "PlatformDependent/Linux/HIDUtilities.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"

namespace
{
// Runs the joystick code against SDL virtual pads, with a private InputManager put in the manager
// context for the length of a test. AttachPad plugs a pad in and returns once the watch thread's
// rebuild has shown up as an input reset. A test then sets axes, hats or buttons on the pad, calls
// Frame to have them read, and checks the manager's state. The tests without the fixture cover the
// watch's start and stop and the scaling of axis values.
class Joysticks : public testing::Test
{
protected:
    void SetUp() override
    {
        CreateKeyNameTables();
        // Kept so that TearDown can put it back; the fixture does not own it.
        m_PreviousInput = GetManagerPtrFromContext(ManagerContext::kInputManager);
        m_Input = KORVA_NEW(InputManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
        SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
        InitScreenManager();
        InputInit();
        // The watch thread's first build.
        ASSERT_TRUE(WaitForRebuild());
    }
    void TearDown() override
    {
        for (SDL_Joystick* pad : m_Pads)
            SDL_JoystickClose(pad);
        // Counts down because detaching a device moves the later ones to lower indices.
        for (int index = SDL_NumJoysticks() - 1; index >= 0; --index)
        {
            if (SDL_JoystickIsVirtual(index))
                SDL_JoystickDetachVirtual(index);
        }
        InputShutdown();
        ReleaseScreenManager();
        // The context is switched back before the delete, so it does not point at a destroyed
        // manager.
        SetManagerPtrInContext(ManagerContext::kInputManager, m_PreviousInput);
        KORVA_DELETE(m_Input, kMemBaseObject);
        DestroyKeyNameTables();
    }

    // A rebuild resets input at the next read: a key set before is gone once it has happened.
    bool WaitForRebuild()
    {
        m_Input->SetKeyState(kKeySpace, true);
        // The limit turns a rebuild that does not come into a failed test instead of an endless
        // loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            InputReadJoysticks();
            if (!m_Input->GetKey(kKeySpace))
                return true;
            std::this_thread::yield();
        }
        return false;
    }

    SDL_Joystick* AttachPad(const char* name, int axes, int hats, int buttons)
    {
        SDL_VirtualJoystickDesc desc;
        // Clears the fields that are not set below, among them the callback pointers.
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = (Uint16)axes;
        desc.nhats = (Uint16)hats;
        desc.nbuttons = (Uint16)buttons;
        desc.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        // EXPECT and not ASSERT, because gtest's fatal checks return without a value and this
        // method has to return a pad.
        EXPECT_GE(index, 0) << SDL_GetError();
        // Opened at once, since a device index holds just until the next device comes or goes.
        SDL_Joystick* pad = SDL_JoystickOpen(index);
        EXPECT_NE(pad, nullptr);
        m_Pads.push_back(pad);
        EXPECT_TRUE(WaitForRebuild());
        return pad;
    }

    bool ButtonKeys(int joystick, int button) const
    {
        // Joystick 0 gives the key shared by all joysticks, so this is true when a press has set
        // both keys.
        return m_Input->GetKey(JoystickButtonKey(joystick, button)) && m_Input->GetKey(JoystickButtonKey(0, button));
    }

    void Frame()
    {
        // Ends the previous frame first, so that the key downs and ups of the new read are still
        // there for the test to check.
        m_Input->InputEndFrame();
        InputReadJoysticks();
    }

    InputManager* m_Input = nullptr;
    Object* m_PreviousInput = nullptr;
    std::vector<SDL_Joystick*> m_Pads;
};

TEST_F(Joysticks, AxesHatAndButtonsAreNumberedAfterTheirKind)
{
    SDL_Joystick* pad = AttachPad("Pad A", 4, 1, 12);
    // The range is expected to be even around 0, so 16384 gives about 0.50002 and not 0.5.
    const struct { int axis; Sint16 value; float position; } kAxes[] = {
        { 0, 32767, 1.0f }, { 1, -32767, -1.0f }, { 2, 0, 0.0f }, { 3, 16384, 16384.0f / 32767.0f },
    };
    for (const auto& axis : kAxes)
        SDL_JoystickSetVirtualAxis(pad, axis.axis, axis.value);
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHTDOWN);
    Frame();
    for (const auto& axis : kAxes)
        EXPECT_NEAR(m_Input->GetJoystickPosition(1, axis.axis), axis.position, 1e-5f) << "axis " << axis.axis;
    // The hat's value 3 (down right) on the axes after the four: x right, y down.
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 4), 1.0f);
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 5), 1.0f);
    // The centre has to arrive as 8 or more; SetHatAxes ignores a negative value, which would
    // leave both axes at 1.
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_CENTERED);
    Frame();
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 4), 0.0f);
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 5), 0.0f);
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_LEFTUP);
    Frame();
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 4), -1.0f);
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 5), -1.0f);

    for (int button = 0; button < 12; ++button)
    {
        SDL_JoystickSetVirtualButton(pad, button, SDL_PRESSED);
        Frame();
        EXPECT_TRUE(ButtonKeys(1, button)) << "button " << button;
        SDL_JoystickSetVirtualButton(pad, button, SDL_RELEASED);
        // The first frame takes the release from the queue while the button is still latched; the
        // second lets the keys go.
        Frame();
        Frame();
        EXPECT_FALSE(m_Input->GetKey(JoystickButtonKey(1, button))) << "button " << button;
    }

    EXPECT_EQ(GetJoystickAxisName(1, 0), "X Pad A");
    EXPECT_EQ(GetJoystickAxisName(1, 4), "Hat switch Pad A");
    // The hat's second axis has no element of its own.
    EXPECT_EQ(GetJoystickAxisName(1, 5), "joystick 1 axis 5");
    EXPECT_EQ(GetJoystickAxisName(0, 3), "joystick axis 3");
    EXPECT_EQ(GetJoystickAxisName(2, 5), "joystick 2 axis 5");
    // The kit's button names count from 1, the engine's numbers from 0.
    EXPECT_EQ(GetNiceKeyname(JoystickButtonKey(1, 0)), "Button 1 Pad A");
    EXPECT_EQ(GetNiceKeyname(JoystickButtonKey(0, 0)), KeyToString(JoystickButtonKey(0, 0)));
    EXPECT_EQ(GetNiceKeyname(kKeyMouse0 + 2), "Middle Mouse");
}

TEST_F(Joysticks, OnlyTheFirstTwentyButtonsAreRead)
{
    SDL_Joystick* pad = AttachPad("Many Buttons", 2, 0, 25);
    SDL_JoystickSetVirtualButton(pad, 19, SDL_PRESSED);
    Frame();
    EXPECT_TRUE(ButtonKeys(1, 19));
    for (int button = 20; button < 25; ++button)
        SDL_JoystickSetVirtualButton(pad, button, SDL_PRESSED);
    // Clears the key of button 19, which is still held. It sends no new event, so a key found down
    // afterwards could come just from buttons 20 to 24.
    m_Input->ResetInputAxes();
    Frame();
    EXPECT_FALSE(m_Input->GetAnyKey());
    EXPECT_EQ(GetNiceKeyname(JoystickButtonKey(1, 19)), "Button 20 Many Buttons");
}

TEST_F(Joysticks, AHatPastTheEighteenthAxisIsNotRead)
{
    // Nineteen axes take 0 to 18, which leaves one number below 20 where the hat needs two. With
    // eighteen axes it would get 18 and 19.
    SDL_Joystick* pad = AttachPad("Wide", 19, 1, 0);
    SDL_JoystickSetVirtualAxis(pad, 18, 32767);
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHT);
    Frame();
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 18), 1.0f);
    // A hat numbered 19 would show its x of 1 here.
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 19), 0.0f);
    EXPECT_EQ(GetJoystickAxisName(1, 19), "joystick 1 axis 19");
}

TEST_F(Joysticks, HeldButtonKeepsBothKeysAndAShortPressLastsOneFrame)
{
    SDL_Joystick* pad = AttachPad("Pad A", 2, 0, 4);
    SDL_JoystickSetVirtualButton(pad, 0, SDL_PRESSED);
    Frame();
    // A second read with no new event: lastValue is still 1, so the first pass must not let the
    // button go.
    Frame();
    EXPECT_TRUE(ButtonKeys(1, 0));
    SDL_JoystickSetVirtualButton(pad, 0, SDL_RELEASED);
    Frame();
    Frame();
    EXPECT_FALSE(m_Input->GetKey(JoystickButtonKey(1, 0)));
    EXPECT_FALSE(m_Input->GetKey(JoystickButtonKey(0, 0)));

    // Pressed and released between two reads: down for one frame, up at the next.
    SDL_JoystickSetVirtualButton(pad, 1, SDL_PRESSED);
    // Makes the kit notice the press. Without it the pad would be back to released before anything
    // looked at its state.
    HIDPollDevices();
    SDL_JoystickSetVirtualButton(pad, 1, SDL_RELEASED);
    Frame();
    EXPECT_TRUE(m_Input->GetKeyDown(JoystickButtonKey(1, 1)));
    Frame();
    EXPECT_FALSE(m_Input->GetKey(JoystickButtonKey(1, 1)));
    EXPECT_TRUE(m_Input->GetKeyUp(JoystickButtonKey(1, 1)));
}

TEST_F(Joysticks, PluggingAPadInResetsInputAndRenumbers)
{
    SDL_Joystick* first = AttachPad("Pad A", 2, 0, 2);
    SDL_JoystickSetVirtualAxis(first, 0, 32767);
    Frame();
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 0), 1.0f);

    // Returns after the rebuild, so the checks below already see two pads.
    AttachPad("Pad B", 2, 0, 2);
    // The rebuild reset the axes; the first pad has reported nothing since.
    EXPECT_EQ(m_Input->GetJoystickPosition(1, 0), 0.0f);
    std::vector<KorvaStr> names;
    GetJoystickNames(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "Pad A");
    EXPECT_EQ(names[1], "Pad B");

    // Pad A leaves: Pad B becomes joystick 1.
    SDL_JoystickClose(first);
    // Taken out of the list so that TearDown does not close the pad a second time; Pad B moves to
    // m_Pads[0].
    m_Pads.erase(m_Pads.begin());
    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0);
    ASSERT_TRUE(WaitForRebuild());
    GetJoystickNames(names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "Pad B");
    SDL_JoystickSetVirtualButton(m_Pads[0], 0, SDL_PRESSED);
    Frame();
    EXPECT_TRUE(ButtonKeys(1, 0));
    EXPECT_FALSE(m_Input->GetKey(JoystickButtonKey(2, 0)));
}

TEST(JoystickWatch, StopsBeforeItStartedAndWhenNeverStarted)
{
    // No thread has been started here, so the stop must return without waiting for one.
    StopHIDDeviceWatch();
    StartHIDDeviceWatch();
    StopHIDDeviceWatch();
    {
        Mutex::AutoLock lock(gHIDListMutex);
        EXPECT_TRUE(gHIDDevices.empty());
    }
    ReleaseHIDDevices();
    // Works just because the stop cleared the started flag; otherwise this call would return at
    // once.
    StartHIDDeviceWatch();
    StopHIDDeviceWatch();
    ReleaseHIDDevices();
}

TEST(HIDScaling, AxisValuesScaleOverTheLogicalRange)
{
    recElement element = {};
    // The expected value is (2 * value - min - max) / (max - min). For 0 to 255, 128 gives 1 /
    // 255, as the centre lies at 127.5, and 510 gives 765 / 255 = 3, so values outside the range
    // are not clamped.
    const struct { int32_t min; int32_t max; int32_t value; float scaled; } kCases[] = {
        { -127, 127, -127, -1.0f }, { -127, 127, 0, 0.0f }, { -127, 127, 127, 1.0f },
        { 0, 255, 128, 1.0f / 255.0f }, { 0, 255, 510, 3.0f },
        // An empty range reads as the centre instead of dividing by zero.
        { 5, 5, 5, 0.0f }, { 5, 5, 9, 0.0f },
    };
    for (const auto& test : kCases)
    {
        element.min = test.min;
        element.max = test.max;
        EXPECT_NEAR(HIDGetScaledFloatValue(test.value, &element), test.scaled, 1e-6f) << test.min << ".." << test.max << " " << test.value;
    }
}
}
