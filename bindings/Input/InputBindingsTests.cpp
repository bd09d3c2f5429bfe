// Scripts reach the input system through KorvaEngine.Input and its neighbours: all 64 internal
// calls reached from a script and refused on a loading thread, keys by code and by name with
// their raises, mouse buttons with their range check, axes, texts, the round-tripped settings,
// the desktop answers of the mobile services, and the touch wrapper of live objects only.
#include "bindings/Input/InputBindings.h"

#include "bindings/Debug/ServiceScriptsTestUtility.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputManagerTestScope.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Scripting/TextAsset.h"

#include <algorithm>
#include <thread>

using namespace ServiceScripts;

namespace
{
// The part of the refusal that follows the member's name. It is compared literally with the text
// raised by the thread check, line breaks included, so the two must change together.
const char kThreadMessage[] = " can only be called from the main thread.\nConstructors and field initializers will be executed from the loading thread when loading a scene.\nDon't use this function in the constructor or field initializers, instead move initialization code to the Awake or Start function.";

// Gives each test an input manager of its own scope and the calls into the script class
// InputCases. The scripts reach that same manager through the native calls, so a test sets state
// on m_Input and reads the effect in the script's answers.
class InputBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        // The tables come first, since the tests look keys up by name as well as by code.
        CreateKeyNameTables();
        m_Input = &m_InputScope.Get();
    }
    // Returns six entries: held, down and up for the code, then the same three for the name. An
    // entry is empty for false, "System.Exception: held" or its like for true, and the exception's
    // text when the call raised.
    std::vector<std::string> Keys(int code, const char* name)
    {
        // Mono's invoke convention: a value type is passed by its address, a reference type such
        // as the string as the object pointer itself.
        void* arguments[] = { &code, MonoStringNew(name) };
        return StringArrayOf(Call("InputCases", "Keys", arguments, 2));
    }
    std::vector<std::string> MouseButton(int button)
    {
        void* arguments[] = { &button };
        return StringArrayOf(Call("InputCases", "MouseButton", arguments, 1));
    }

    // Owns the manager that m_Input borrows, so it has to live as long as the fixture.
    InputManagerTestScope m_InputScope;
    InputManager* m_Input = nullptr;
};

// The member name of an entry "Type::member: result".
std::string MemberOf(const std::string& entry)
{
    // Skips the two colons. In "Input::GetTouch: ..." the member starts at 7 and the first colon
    // with a space after it is at 15, which leaves the 8 letters of GetTouch; the double colon
    // doesn't match because no space follows it.
    const size_t start = entry.find("::") + 2;
    return entry.substr(start, entry.find(": ") - start);
}
}

TEST_F(InputBindings, EveryInternalCallIsReachedAndRefusedOffTheMainThread)
{
    m_Input->SetKeyState(kKeySpace, true);
    const std::vector<std::string> onMain = StringArrayOf(Call("InputCases", "CallEveryInternalCall"));
    // Pressed only after the first round, because that round includes ResetInputAxes, which would
    // have cleared it. The key is the witness for the last check: if the refused round had reached
    // the reset, it would be up.
    m_Input->SetKeyState('a', true);
    ASSERT_EQ(64u, onMain.size());
    for (const std::string& entry : onMain)
    {
        // A missing method means that a name in the table doesn't match the script's declaration;
        // an argument exception here would mean the main thread was refused.
        EXPECT_EQ(std::string::npos, entry.find("MissingMethodException")) << entry;
        EXPECT_EQ(std::string::npos, entry.find("ArgumentException")) << entry;
    }
    EXPECT_NE(onMain.end(), std::find(onMain.begin(), onMain.end(), "Input::GetKeyString: True")) << "the space key as held";
    EXPECT_NE(onMain.end(), std::find(onMain.begin(), onMain.end(), "Input::GetTouch: KorvaEngine.KorvaException: Index out of bounds."));
    EXPECT_NE(onMain.end(), std::find(onMain.begin(), onMain.end(), "Touch::Internal_GetPtr: null"));

    ServiceLogRecorder log;
    std::vector<std::string> offMain;
    // A native thread must be attached to Mono before it runs script code and is detached before
    // it ends. The result is copied into native strings while the thread is still attached.
    std::thread loader([&] {
        void* handle = AttachMonoThread(mono_get_root_domain());
        MonoObject* result = nullptr;
        InvokeIn(TestClass("InputCases"), "CallEveryInternalCall", nullptr, 0, &result);
        offMain = StringArrayOf(result);
        DetachMonoThread(handle);
    });
    // After the join only this thread touches offMain, so it can be read without a lock.
    loader.join();
    ASSERT_EQ(64u, offMain.size());
    for (const std::string& entry : offMain)
    {
        const std::string member = MemberOf(entry);
        // Each refusal must name its own member, which catches a thread check that was given a
        // neighbour's name.
        EXPECT_NE(std::string::npos, entry.find(": System.ArgumentException: " + member + kThreadMessage)) << entry;
        EXPECT_NE(nullptr, log.Find(member + kThreadMessage)) << member;
    }
    EXPECT_TRUE(m_Input->GetKey('a')) << "no state changed";
}

TEST_F(InputBindings, KeysByCodeAndByName)
{
    m_Input->SetKeyState('a', true);
    // The last button of the last group of twenty: 20 * 11 + 19 is 239, which on top of the first
    // joystick code gives 569, the highest valid key.
    m_Input->SetKeyState(kKeyJoystickButton0 + 20 * 11 + 19, true);
    const std::string held = "System.Exception: held";
    const std::string down = "System.Exception: down";
    const std::string up = "System.Exception: up";
    EXPECT_EQ((std::vector<std::string> { held, down, "", held, down, "" }), Keys('a', "a"));
    // Only the first three entries matter here; the name is a filler, as the helper always asks
    // for both.
    const std::vector<std::string> lastKey = Keys(569, "a");
    EXPECT_EQ((std::vector<std::string> { held, down, "" }), std::vector<std::string>(lastKey.begin(), lastKey.begin() + 3)) << "the last key bit";

    const std::string invalid = "KorvaEngine.KorvaException: Invalid KeyCode enum.";
    const std::string unknown = "KorvaEngine.KorvaException: Input Key named: no such key is unknown";
    EXPECT_EQ((std::vector<std::string> { "", "", "", unknown, unknown, unknown }), Keys(0, "no such key")) << "code 0 is no key";
    // The halves are independent: the code raises three times, yet the name is still looked up and
    // answers as usual.
    EXPECT_EQ((std::vector<std::string> { invalid, invalid, invalid, held, down, "" }), Keys(570, "a"));
    EXPECT_EQ(invalid, Keys(-1, "a")[0]);

    // Pressed and released between two frames: held, down and up at once.
    m_Input->SetKeyState('b', true);
    // The release doesn't take back the press within the same frame, so all three sets hold the
    // key.
    m_Input->SetKeyState('b', false);
    EXPECT_EQ((std::vector<std::string> { held, down, up, held, down, up }), Keys('b', "b"));
}

TEST_F(InputBindings, MouseButtonsAreKeysFrom323AndRangeChecked)
{
    m_Input->SetKeyState(324, true);
    EXPECT_EQ((std::vector<std::string> { "System.Exception: held", "System.Exception: down", "" }), MouseButton(1));
    EXPECT_EQ((std::vector<std::string> { "", "", "" }), MouseButton(0));
    const std::string invalid = "KorvaEngine.KorvaException: Invalid KeyCode enum.";
    // The sums are 570, -1, 2147483970 and -2147483325, all outside the range. The last two hold
    // only in 64 bits; in an int the first of them would overflow. The smallest int is written as
    // a subtraction because 2147483648 is no int literal.
    for (int button : { 247, -324, 2147483647, -2147483647 - 1 })
        EXPECT_EQ((std::vector<std::string> { invalid, invalid, invalid }), MouseButton(button)) << button;
    EXPECT_EQ("", MouseButton(246)[0]) << "the last key bit";
    // -323 + 323 is 0, which passes the range check as the code for no key and answers false.
    EXPECT_EQ("", MouseButton(-323)[0]) << "key 0";
}

TEST_F(InputBindings, AxesTextsAndSettings)
{
    // The default setup supplies the "Horizontal" axis. The key must be down before ProcessInput,
    // which works the axis values out from the key state.
    m_Input->MakeDefault();
    m_Input->SetKeyState(kKeyRight, true);
    m_Input->ProcessInput();
    void* horizontal[] = { MonoStringNew("Horizontal") };
    const std::vector<float> axes = ArrayOf<float>(Call("InputCases", "Axes", horizontal, 1));
    ASSERT_EQ(5u, axes.size());
    // Compared with the manager's own answer and not with a fixed number; the test asks only that
    // the script sees the same value.
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), axes[0]);
    EXPECT_EQ(1.0f, axes[1]);
    EXPECT_EQ(1.0f, axes[2]);
    EXPECT_EQ(1.0f, axes[3]);
    EXPECT_EQ(0.0f, axes[4]);
    void* unknown[] = { MonoStringNew("No Such Axis") };
    EXPECT_EQ((std::vector<float> { 0, 0, 0, 0, 0 }), ArrayOf<float>(Call("InputCases", "Axes", unknown, 1)));

    // Written straight into the manager's string through the returned reference. Both texts hold
    // characters of several bytes, so a conversion that took each byte for a character would fail.
    m_Input->GetInputString() = "h\xC3\xA9";
    m_Input->SetCompositionString("\xE3\x81\x8B");
    m_Input->SetMousePosition(Vector2f(12.5f, 40.0f));
    const std::vector<std::string> texts = StringArrayOf(Call("InputCases", "Texts"));
    ASSERT_EQ(4u, texts.size());
    EXPECT_EQ("h\xC3\xA9", texts[0]);
    EXPECT_EQ("\xE3\x81\x8B", texts[1]);
    EXPECT_EQ("12.5 40 0", texts[2]);

    int mode = 7;
    void* modeArguments[] = { &mode };
    EXPECT_EQ(7, Unbox<int>(Call("InputCases", "RoundTripCompositionMode", modeArguments, 1))) << "stored unchecked";
    EXPECT_FALSE(m_Input->GetEnableIMEComposition());
    float x = 3.0f, y = 4.5f;
    void* cursor[] = { &x, &y };
    EXPECT_EQ((std::vector<float> { 3.0f, 4.5f }), ArrayOf<float>(Call("InputCases", "RoundTripCursorPos", cursor, 2)));
    // Also read on the native side, so a value that merely came back from the script without
    // reaching the manager wouldn't pass.
    EXPECT_EQ(Vector2f(3.0f, 4.5f), m_Input->GetCompositionCursorPos());

    bool value = true;
    void* flagArguments[] = { &value };
    std::vector<bool> flags;
    for (uint8_t flag : ArrayOf<uint8_t>(Call("InputCases", "Flags", flagArguments, 1)))
        flags.push_back(flag != 0);
    // simulate, eat, multi-touch (never on), compensate (never on), mouse present, gyro, any key, any key down, IME.
    EXPECT_EQ((std::vector<bool> { true, true, false, false, true, false, true, true, false }), flags);

    // The right arrow key has been held since the start of this test, so the check after the reset
    // shows that held keys are cleared too.
    Call("InputCases", "ResetAxes");
    EXPECT_FALSE(m_Input->GetKey(kKeyRight));
}

TEST_F(InputBindings, MobileServicesAnswerTheirDesktopValues)
{
    ServiceLogRecorder log;
    const std::vector<float> values = ArrayOf<float>(Call("InputCases", "MobileAnswers"));
    // The list is built in the order in which the script gathers its answers: 4 + 15 + 10 + 10, 39
    // values in all. The vectors are compared whole, so an answer too many or too few fails as
    // well.
    std::vector<float> expected = { 0, 0, 0, 1 };
    expected.insert(expected.end(), 15, 0.0f);
    // Gyroscope enabled and interval (not kept), location status 0, enabled by the user, zero data.
    for (float v : { 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f })
        expected.push_back(v);
    // Compass enabled (not kept), zero heading, orientation 0, no touches and no events.
    expected.insert(expected.end(), 10, 0.0f);
    EXPECT_EQ(expected, values);
    const std::string printed = log.PrintedText();
    const std::string notice = "Location service updates are not enabled. Check Handheld.locationServiceStatus before querying last location.\n";
    const size_t first = printed.find(notice);
    EXPECT_NE(std::string::npos, first);
    // The second search starts one character after the first hit, so it finds nothing only if the
    // notice was printed once.
    EXPECT_EQ(std::string::npos, printed.find(notice, first + 1)) << "once for the one query";

    const std::string outOfBounds = "KorvaEngine.KorvaException: Index out of bounds.";
    // With no touches and no events on the desktop, there is no index that these calls could
    // accept.
    EXPECT_EQ((std::vector<std::string> { outOfBounds, outOfBounds, outOfBounds }), StringArrayOf(Call("InputCases", "OutOfBounds")));
}

TEST_F(InputBindings, TouchWrapsOnlyLiveObjects)
{
    TextAsset* asset = static_cast<TextAsset*>(Object::Produce(TextAsset::GetClassIDStatic(), 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    // Scripts hold the pointer as a number, so the test passes it as a 64-bit integer.
    int64_t address = (int64_t)(intptr_t)asset;
    void* live[] = { &address };
    MonoObject* wrapper = Call("InputCases", "WrapperAt", live, 1);
    EXPECT_NE(nullptr, wrapper);

    // A stray address, an address inside the object and null are no objects.
    for (int64_t stray : { (int64_t)0x1234, address + 8, (int64_t)0 })
    {
        void* arguments[] = { &stray };
        EXPECT_EQ(nullptr, Call("InputCases", "WrapperAt", arguments, 1)) << stray;
    }
    // The number in address stays the same and only the object goes, so the null below shows that
    // the lookup goes by the objects that exist at the time of the call.
    DestroySingleObject(asset);
    void* gone[] = { &address };
    EXPECT_EQ(nullptr, Call("InputCases", "WrapperAt", gone, 1)) << "a destroyed object";
}
