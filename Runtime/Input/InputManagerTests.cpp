// The input manager over frames, with the time manager stepping 0.25 s per frame: key axes (both
// keys, snap, gravity, inversion, a press between two frames, key code 0), joystick and mouse
// axes, the queries by name, any key, button configuration, the resets, and no allocation in
// the per-frame step or the queries.
#include "Runtime/Input/InputManager.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const float kFrameTime = 0.25f;

double FixedClock()
{
    return 10.0;
}

class InputFrames : public testing::Test
{
protected:
    void SetUp() override
    {
        SetTimeSinceStartupSource(&FixedClock);
        m_PreviousTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        m_PreviousInput = GetManagerPtrFromContext(ManagerContext::kInputManager);
        m_Time = KORVA_NEW(TimeManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
        // A capture rate steps the frame clock by exactly 1 / rate.
        m_Time->SetCaptureFramerate((int)(1.0f / kFrameTime));
        m_Input = KORVA_NEW(InputManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
    }
    void TearDown() override
    {
        KORVA_DELETE(m_Input, kMemBaseObject);
        KORVA_DELETE(m_Time, kMemBaseObject);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_PreviousTime);
        SetManagerPtrInContext(ManagerContext::kInputManager, m_PreviousInput);
        SetTimeSinceStartupSource(nullptr);
    }

    // The platform's key events of one frame, then the frame's input step.
    void Frame(const std::vector<std::pair<int, bool> >& keys = {})
    {
        m_Input->InputEndFrame();
        for (const auto& key : keys)
            m_Input->SetKeyState(key.first, key.second);
        m_Time->Update();
        m_Input->ProcessInput();
    }

    void UseOnly(const InputAxis& axis)
    {
        m_Input->GetAxes().clear();
        m_Input->GetAxes().push_back(axis);
    }

    TimeManager* m_Time = nullptr;
    InputManager* m_Input = nullptr;
    Object* m_PreviousTime = nullptr;
    Object* m_PreviousInput = nullptr;
};

InputAxis KeyAxis(float sensitivity, float gravity, bool snap = false, bool invert = false)
{
    InputAxis axis("Axis");
    axis.positiveButton = kKeyRight;
    axis.negativeButton = kKeyLeft;
    axis.sensitivity = sensitivity;
    axis.gravity = gravity;
    axis.snap = snap;
    axis.invert = invert;
    return axis;
}

InputAxis JoystickAxis(int joyNum, int joystickAxis, float dead = 0.19f, bool invert = false)
{
    InputAxis axis("Axis");
    axis.MakeJoystick(joystickAxis);
    axis.joyNum = joyNum;
    axis.dead = dead;
    axis.invert = invert;
    return axis;
}

const std::pair<int, bool> kRightDown { kKeyRight, true };
const std::pair<int, bool> kRightUp { kKeyRight, false };
const std::pair<int, bool> kLeftDown { kKeyLeft, true };
const std::pair<int, bool> kLeftUp { kKeyLeft, false };
}

// With dt 0.25: a sensitivity of 2 moves 0.5 per frame, a gravity of 1 0.25 per frame.
TEST_F(InputFrames, KeyAxisOverFrames)
{
    struct FrameRow
    {
        std::vector<std::pair<int, bool> > keys;
        float value;
        float raw;
    };
    struct Scenario
    {
        const char* name;
        InputAxis axis;
        std::vector<FrameRow> frames;
    };
    InputAxis otherType = KeyAxis(2.0f, 1.0f);
    otherType.type = 3;
    InputAxis noNegativeButton = KeyAxis(2.0f, 1.0f);
    noNegativeButton.negativeButton = kKeyNone;
    const Scenario scenarios[] = {
        { "holding both keys freezes the value and reports raw 0", KeyAxis(2.0f, 1.0f),
          { { { kRightDown }, 0.5f, 1.0f }, { { kLeftDown }, 0.5f, 0.0f }, { { kLeftUp }, 1.0f, 1.0f }, { {}, 1.0f, 1.0f } } },
        { "a key pressed and released between two frames counts for that frame", KeyAxis(2.0f, 1.0f),
          { { { kRightDown, kRightUp }, 0.5f, 1.0f }, { {}, 0.25f, 0.0f } } },
        { "snap puts the value to exactly 0, and it moves from the next frame", KeyAxis(2.0f, 1.0f, true),
          { { { kRightDown }, 0.5f, 1.0f }, { { kRightUp, kLeftDown }, 0.0f, -1.0f }, { {}, -0.5f, -1.0f } } },
        { "without snap the opposite key adds sensitivity and, below 0, gravity", KeyAxis(1.0f, 2.0f),
          { { { kLeftDown }, -0.25f, -1.0f }, { {}, -0.5f, -1.0f }, { { kLeftUp, kRightDown }, 0.25f, 1.0f } } },
        { "gravity brings the value back to 0 without crossing it", KeyAxis(2.0f, 1.0f),
          { { { kRightDown }, 0.5f, 1.0f }, { { kRightUp }, 0.25f, 0.0f }, { {}, 0.0f, 0.0f }, { {}, 0.0f, 0.0f } } },
        { "gravity 0 keeps the last value", KeyAxis(2.0f, 0.0f),
          { { { kRightDown }, 0.5f, 1.0f }, { { kRightUp }, 0.5f, 0.0f }, { {}, 0.5f, 0.0f } } },
        { "the value is clamped to 1", KeyAxis(3.0f, 1.0f),
          { { { kRightDown }, 0.75f, 1.0f }, { {}, 1.0f, 1.0f } } },
        { "an inverted axis reports negated values while smoothing as if not inverted", KeyAxis(2.0f, 1.0f, false, true),
          { { { kRightDown }, -0.5f, -1.0f }, { {}, -1.0f, -1.0f }, { { kRightUp }, -0.75f, 0.0f } } },
        { "key code 0 never counts as a button", noNegativeButton,
          { { { { kKeyNone, true } }, 0.0f, 0.0f }, { {}, 0.0f, 0.0f } } },
        { "an axis of another type never moves", otherType,
          { { { kRightDown }, 0.0f, 0.0f } } },
    };
    for (const Scenario& scenario : scenarios)
    {
        SCOPED_TRACE(scenario.name);
        m_Input->ResetInputAxes();
        UseOnly(scenario.axis);
        for (size_t frame = 0; frame < scenario.frames.size(); ++frame)
        {
            const FrameRow& row = scenario.frames[frame];
            Frame(row.keys);
            EXPECT_FLOAT_EQ(m_Input->GetAxis("Axis"), row.value) << "frame " << frame;
            EXPECT_FLOAT_EQ(m_Input->GetAxisRaw("Axis"), row.raw) << "frame " << frame;
        }
    }
}

TEST_F(InputFrames, JoystickAndMouseAxes)
{
    struct Row
    {
        const char* name;
        InputAxis axis;
        int joystick;
        int joystickAxis;
        float position;
        float value;
    };
    InputAxis mouseX("Axis"), mouseY("Axis"), wheel("Axis"), wheelBeyond("Axis");
    mouseX.MakeMouse(0);
    mouseY.MakeMouse(1);
    wheel.MakeMouse(2);
    wheelBeyond.MakeMouse(7);
    const Row rows[] = {
        { "full position", JoystickAxis(1, 0), 1, 0, 1.0f, 1.0f },
        { "inside the dead zone", JoystickAxis(1, 0), 1, 0, 0.1f, 0.0f },
        { "rescaled past the dead zone", JoystickAxis(1, 0), 1, 0, 0.595f, 0.5f },
        { "rescaled, negative", JoystickAxis(1, 0), 1, 0, -0.595f, -0.5f },
        { "clamped", JoystickAxis(1, 0), 1, 0, -3.0f, -1.0f },
        { "inverted", JoystickAxis(1, 0, 0.19f, true), 1, 0, 0.595f, -0.5f },
        { "the any-joystick list", JoystickAxis(0, 4), 7, 4, 0.595f, 0.5f },
        { "another joystick", JoystickAxis(2, 0), 1, 0, 1.0f, 0.0f },
        { "joystick 12", JoystickAxis(12, 0), 11, 0, 1.0f, 0.0f },
        { "axis 20", JoystickAxis(1, 20), 1, 19, 1.0f, 0.0f },
        { "dead zone 1 never moves", JoystickAxis(1, 0, 1.0f), 1, 0, 1.0f, 0.0f },
        { "dead zone above 1 never moves", JoystickAxis(1, 0, 1.5f), 1, 0, -0.5f, 0.0f },
        { "mouse x", mouseX, 0, 0, 0.0f, 1.0f },
        { "mouse y", mouseY, 0, 0, 0.0f, 2.0f },
        { "mouse axis 2 is the wheel", wheel, 0, 0, 0.0f, 0.3f },
        { "mouse axes above 2 are the wheel", wheelBeyond, 0, 0, 0.0f, 0.3f },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Input->ResetInputAxes();
        UseOnly(row.axis);
        Frame();
        m_Input->SetJoystickPosition(row.joystick, row.joystickAxis, row.position);
        m_Input->SetMouseDelta(Vector3f(10.0f, 20.0f, 3.0f));
        m_Time->Update();
        m_Input->ProcessInput();
        EXPECT_NEAR(m_Input->GetAxis("Axis"), row.value, 1e-6f);
        // Mouse and joystick axes report their processed value as raw value.
        EXPECT_NEAR(m_Input->GetAxisRaw("Axis"), row.value, 1e-6f);
    }

    // The setter ignores indices outside the lists.
    for (const auto& index : { std::pair<int, int> { -1, 0 }, { 12, 0 }, { 0, -1 }, { 0, 20 } })
    {
        m_Input->SetJoystickPosition(index.first, index.second, 1.0f);
        EXPECT_EQ(m_Input->GetJoystickPosition(index.first, index.second), 0.0f);
    }
}

TEST_F(InputFrames, AnyJoystickTakesTheLargestMagnitudeAndTheLowerJoystickOnATie)
{
    m_Input->SetJoystickPosition(1, 0, 0.3f);
    m_Input->SetJoystickPosition(2, 0, -0.6f);
    m_Input->SetJoystickPosition(3, 1, 0.5f);
    m_Input->SetJoystickPosition(4, 1, -0.5f);
    m_Input->SetJoystickPosition(0, 2, 0.9f);
    m_Input->ProcessInput();
    EXPECT_EQ(m_Input->GetJoystickPosition(0, 0), -0.6f);
    EXPECT_EQ(m_Input->GetJoystickPosition(0, 1), 0.5f);
    // List 0 is rebuilt each frame: nothing written there survives.
    EXPECT_EQ(m_Input->GetJoystickPosition(0, 2), 0.0f);
}

TEST_F(InputFrames, AxesOfOneNameGiveTheLargestMagnitudeAndTheEarlierOnATie)
{
    // The defaults: "Horizontal" of the arrow keys first, then of the joystick.
    m_Input->SetJoystickPosition(1, 0, -0.6f);
    Frame({ kRightDown });
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Horizontal"), 0.75f);
    // The key axis falls back to 0 by gravity.
    m_Input->SetJoystickPosition(1, 0, -0.9f);
    Frame({ kRightUp });
    EXPECT_NEAR(m_Input->GetAxis("Horizontal"), -(0.9f - 0.19f) / 0.81f, 1e-6f);
    // Both at full magnitude: the key axis, earlier in the list, wins.
    m_Input->SetJoystickPosition(1, 0, -1.0f);
    Frame({ kRightDown });
    Frame();
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), 1.0f);
    EXPECT_EQ(m_Input->GetAxisRaw("Horizontal"), 1.0f);
    // Names are whole and case-sensitive.
    EXPECT_EQ(m_Input->GetAxis("horizontal"), 0.0f);
    EXPECT_EQ(m_Input->GetAxis("Horizonta"), 0.0f);
    EXPECT_FALSE(m_Input->HasAxisOrButton("Horizontal "));
    EXPECT_TRUE(m_Input->HasAxisOrButton("Mouse ScrollWheel"));
}

TEST_F(InputFrames, ButtonsDownAndUpBetweenFrames)
{
    // Left ctrl went down and up again before the frame: pressed, down and up in that frame.
    Frame({ { kKeyLeftCtrl, true }, { kKeyLeftCtrl, false } });
    EXPECT_TRUE(m_Input->GetButton("Fire1"));
    EXPECT_TRUE(m_Input->GetButtonDown("Fire1"));
    EXPECT_TRUE(m_Input->GetButtonUp("Fire1"));
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Fire1"), 1.0f);
    Frame();
    EXPECT_FALSE(m_Input->GetButton("Fire1"));
    EXPECT_FALSE(m_Input->GetButtonDown("Fire1"));
    EXPECT_FALSE(m_Input->GetButtonUp("Fire1"));

    // Key repeat of a held key is no new press.
    Frame({ { kKeyMouse0, true } });
    EXPECT_TRUE(m_Input->GetButtonDown("Fire1"));
    Frame({ { kKeyMouse0, true } });
    EXPECT_TRUE(m_Input->GetButton("Fire1"));
    EXPECT_FALSE(m_Input->GetButtonDown("Fire1"));

    // Only key axes report down and up; any axis type reports its buttons held.
    InputAxis joystick = JoystickAxis(0, 0);
    joystick.positiveButton = kKeySpace;
    UseOnly(joystick);
    Frame({ { kKeySpace, true } });
    EXPECT_TRUE(m_Input->GetButton("Axis"));
    EXPECT_FALSE(m_Input->GetButtonDown("Axis"));
}

TEST_F(InputFrames, KeyCodeZeroIsNoButtonOfTheDefaults)
{
    // Fire1 has no negative button (code 0): a key the platform could not map does not count.
    Frame({ { kKeyNone, true } });
    Frame();
    EXPECT_FALSE(m_Input->GetButton("Fire1"));
    EXPECT_EQ(m_Input->GetAxis("Fire1"), 0.0f);
    EXPECT_FALSE(m_Input->GetKey(kKeyNone));
}

TEST_F(InputFrames, KeyCodesOutsideTheTableAreIgnored)
{
    Frame({ { -1, true }, { kKeyCodeCount, true }, { 100000, true }, { -100000, false } });
    EXPECT_FALSE(m_Input->GetAnyKey());
    EXPECT_FALSE(m_Input->GetKey(kKeyCodeCount));
    Frame({ { kKeyCodeCount - 1, true } });
    EXPECT_TRUE(m_Input->GetKeyDown(kKeyCodeCount - 1));
}

TEST_F(InputFrames, AnyKeyIsFalseInAFrameInWhichAScreenshotKeyWentDown)
{
    Frame({ { 'a', true } });
    EXPECT_TRUE(m_Input->GetAnyKey());
    EXPECT_TRUE(m_Input->GetAnyKeyThisFrame());
    for (int screenshotKey : { (int)kKeyF5, (int)kKeyF6 })
    {
        Frame({ { screenshotKey, true } });
        EXPECT_FALSE(m_Input->GetAnyKey()) << screenshotKey;
        EXPECT_FALSE(m_Input->GetAnyKeyThisFrame()) << screenshotKey;
        Frame({ { screenshotKey, false } });
        EXPECT_TRUE(m_Input->GetAnyKey()) << screenshotKey;
        EXPECT_FALSE(m_Input->GetAnyKeyThisFrame()) << screenshotKey;
    }
}

TEST_F(InputFrames, ConfigureButtonNeverReportsAnyJoysticksButtons)
{
    struct Row
    {
        const char* name;
        std::vector<int> down;
        bool found;
        int key;
    };
    const Row rows[] = {
        { "nothing down", {}, false, -7 },
        { "only buttons of any joystick", { JoystickButtonKey(0, 3), JoystickButtonKey(0, 19) }, false, -7 },
        { "one joystick's button after them", { JoystickButtonKey(0, 3), JoystickButtonKey(2, 3) }, true, 373 },
        { "the lowest code", { 400, kKeyMouse0, 'z' }, true, 'z' },
    };
    for (const Row& row : rows)
    {
        std::vector<std::pair<int, bool> > keys;
        for (int key : row.down)
            keys.push_back({ key, true });
        m_Input->ResetInputAxes();
        Frame(keys);
        int key = -7;
        EXPECT_EQ(m_Input->ConfigureButton(&key), row.found) << row.name;
        EXPECT_EQ(key, row.key) << row.name;
    }
}

TEST_F(InputFrames, ResetDropsHeldKeysUntilTheyArePressedAgain)
{
    Frame({ kRightDown });
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Horizontal"), 0.75f);
    m_Input->SetMousePosition(Vector2f(3.0f, 4.0f));
    m_Input->GetInputString() = "ab";
    m_Input->ResetInputAxes();
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), 0.0f);
    // The user still holds the key, but the platform reports nothing new.
    Frame();
    EXPECT_FALSE(m_Input->GetButton("Horizontal"));
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(3.0f, 4.0f));
    // The end of that frame emptied the typed text; the reset had kept it.
    EXPECT_TRUE(m_Input->GetInputString().empty());
    Frame({ kRightDown });
    EXPECT_TRUE(m_Input->GetButton("Horizontal"));
}

TEST_F(InputFrames, EndOfFrameKeepsHeldKeysAndAxisValues)
{
    Frame({ kRightDown });
    m_Input->SetMouseDelta(Vector3f(1.0f, 2.0f, 3.0f));
    m_Input->GetInputString() = "x";
    m_Input->InputEndFrame();
    EXPECT_EQ(m_Input->GetMouseDelta(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(m_Input->GetInputString().empty());
    EXPECT_FALSE(m_Input->GetKeyDown(kKeyRight));
    EXPECT_TRUE(m_Input->GetKey(kKeyRight));
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Horizontal"), 0.75f);
}

namespace
{
int gAllocationLines = 0;

// Counts the memory manager's allocation log lines without allocating itself.
bool CountAllocationLine(LogType, const char*, va_list)
{
    ++gAllocationLines;
    return false;
}
}

TEST_F(InputFrames, ProcessInputAndTheQueriesAllocateNothing)
{
    Frame();
    MemoryManager& memory = GetMemoryManager();
    const size_t allocatedBefore = memory.GetTotalAllocatedMemory();
    int countsBefore[kMemLabelCount];
    for (int label = 0; label < kMemLabelCount; ++label)
        countsBefore[label] = memory.GetAllocCount(MemLabelId((MemLabelIdentifier)label));

    gAllocationLines = 0;
    SetLogEntryHandler(&CountAllocationLine);
    memory.StartLoggingAllocations();
    float sum = 0.0f;
    int pressed = 0;
    for (int frame = 0; frame < 1000; ++frame)
    {
        m_Input->SetKeyState(frame % 2 == 0 ? (int)kKeyRight : 'a', frame % 3 != 0);
        m_Input->SetKeyState(kKeyMouse0 + frame % 3, frame % 5 == 0);
        m_Input->SetJoystickPosition(1 + frame % 11, frame % 20, (float)(frame % 7) / 7.0f - 0.5f);
        m_Input->SetMouseDelta(Vector3f((float)frame, -1.0f, 0.5f));
        m_Time->Update();
        m_Input->ProcessInput();
        sum += m_Input->GetAxis("Horizontal") + m_Input->GetAxisRaw("Vertical") + m_Input->GetAxis("Mouse X");
        pressed += m_Input->GetButton("Fire1") + m_Input->GetButtonDown("Fire2") + m_Input->GetButtonUp("Jump");
        pressed += m_Input->HasAxisOrButton("Unknown") + m_Input->GetAnyKey() + m_Input->GetAnyKeyThisFrame();
        m_Input->InputEndFrame();
    }
    memory.StopLoggingAllocations();
    SetLogEntryHandler(nullptr);

    EXPECT_EQ(gAllocationLines, 0);
    EXPECT_EQ(memory.GetTotalAllocatedMemory(), allocatedBefore);
    for (int label = 0; label < kMemLabelCount; ++label)
        EXPECT_EQ(memory.GetAllocCount(MemLabelId((MemLabelIdentifier)label)), countsBefore[label]) << label;
    EXPECT_GT(pressed, 0);
    EXPECT_NE(sum, 0.0f);
}

TEST(InputAxis, DescriptiveNames)
{
    struct Row
    {
        const char* positiveName;
        const char* negativeName;
        int negativeButton;
        const char* positive;
        const char* negative;
    };
    const Row rows[] = {
        { "", "", kKeyNone, "Steer", "Steer (-)" },
        { "", "", kKeyLeft, "Steer (+)", "Steer (-)" },
        { "Right", "", kKeyNone, "Right", "Right (-)" },
        { "Right", "", kKeyLeft, "Right (+)", "Right (-)" },
        { "Right", "Left", kKeyLeft, "Right", "Left" },
        { "", "Left", kKeyLeft, "Steer (+)", "Left" },
    };
    for (const Row& row : rows)
    {
        InputAxis axis("Steer");
        axis.descriptiveName = row.positiveName;
        axis.descriptiveNegativeName = row.negativeName;
        axis.negativeButton = row.negativeButton;
        EXPECT_EQ(axis.GetDescriptiveName(false), row.positive);
        EXPECT_EQ(axis.GetDescriptiveName(true), row.negative);
    }
}

TEST(InputManager, NormalizesTypedCharacters)
{
    const std::pair<unsigned short, unsigned short> rows[] = {
        { 3, 10 }, { 13, 10 }, { 10, 10 }, { 8, 8 }, { 127, 8 }, { 'a', 'a' }, { 0x20AC, 0x20AC }, { 0, 0 },
    };
    for (const auto& row : rows)
        EXPECT_EQ(NormalizeInputCharacter(row.first), row.second) << row.first;
}
