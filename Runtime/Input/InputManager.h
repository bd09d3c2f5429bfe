// InputManager: the engine class with class ID 13, derived from GlobalGameManager (manager slot 1),
// holding the whole input state: keys by key code, the mouse, the joysticks' axes, typed and
// composed text, the flags the GUI and the player shell share, and the ordered list of named
// virtual axes that games query; the list of axes is its stored form.
#pragma once

#include <iosfwd>
#include <string_view>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_bitset.h"

class InputManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(InputManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<InputAxis, stl_allocator<InputAxis, kMemManagerId> > Axes;
    // List 0 holds, per axis, the value of largest magnitude over lists 1 to 11 (the joysticks).
    enum { kJoystickLists = 12, kJoystickAxes = 20 };

    InputManager(MemLabelId label, ObjectCreationMode mode);

    // Build and free the key name tables.
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    // After loading: all input state starts afresh.
    void CheckConsistency() override;
    // An axis read with a gravity, dead zone or sensitivity that is not finite takes a new
    // axis's, with one line each.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Appends the fifteen default axes to an empty list.
    void MakeDefault();

    // The frame's input record of the record-and-replay log. Writing rounds the stored values to
    // thousandths in memory too, so the recording run goes on with what a replay reads. Reading
    // replaces the frame's state; a record that does not fit the manager (a key index outside
    // 0 to 569, a missing number, an overlong string) ends the replay and answers false.
    void WriteLog(std::ostream& out);
    bool ReadLog(std::istream& in, int logVersion);

    // A key transition from the platform layer; codes outside 0 to 569 are ignored.
    void SetKeyState(int key, bool down);
    // Pressed: held, or down during this frame (a key that went down and up between two frames
    // still counts). Code 0 is no key and never counts.
    bool GetKey(int key) const;
    bool GetKeyDown(int key) const;
    bool GetKeyUp(int key) const;
    // False in a frame in which "f5" or "f6" went down (the replay log's screenshot keys).
    bool GetAnyKey() const;
    bool GetAnyKeyThisFrame() const;
    // The first code that went down in this frame, never one of any joystick's buttons (330 to
    // 349), so that a configured joystick button names one joystick.
    bool ConfigureButton(int* key) const;

    // Joystick 0 is the merged list; an index outside the lists is not written and reads 0.
    void SetJoystickPosition(int joyNum, int axis, float value);
    float GetJoystickPosition(int joyNum, int axis) const;

    // Once per frame: merges the joysticks and advances every axis.
    void ProcessInput();
    // Clears what lasts one frame: keys down and up, the mouse movement and the typed text.
    void InputEndFrame();
    // Drops all key, joystick, mouse-movement and axis state; a key still held counts as up
    // until the platform reports it down again.
    void ResetInputAxes();

    // Over all axes of the name in list order: the value of largest magnitude (the earliest on a
    // tie), or whether any has a button pressed, down or up; 0 or false when none matches.
    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    bool HasAxisOrButton(std::string_view name) const;

    Axes& GetAxes() { return m_Axes; }
    const Axes& GetAxes() const { return m_Axes; }

    const Vector3f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector3f& delta) { m_MouseDelta = delta; }
    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }

    const KorvaStr& GetInputString() const { return m_InputString; }
    KorvaStr& GetInputString() { return m_InputString; }
    const KorvaStr& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const KorvaStr& text) { m_CompositionString = text; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }

    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool input) { m_TextFieldInput = input; }
    bool GetEatKeyPressOnTextFieldFocus() const { return m_EatKeyPressOnTextFieldFocus; }
    void SetEatKeyPressOnTextFieldFocus(bool eat) { m_EatKeyPressOnTextFieldFocus = eat; }
    // Mode 0 follows the text-field focus, 1 is on, any other mode off.
    int GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int mode) { m_IMECompositionMode = mode; }
    bool GetEnableIMEComposition() const;
    bool GetIMEIsSelected() const { return m_IMEIsSelected; }
    void SetIMEIsSelected(bool selected) { m_IMEIsSelected = selected; }
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool simulate) { m_SimulateMouseWithTouches = simulate; }

    // Set by a quit request, cleared by a script that cancels it.
    bool ShouldQuit() const { return m_QuitRequested; }
    void QuitApplication() { m_QuitRequested = true; }
    void CancelQuitApplication() { m_QuitRequested = false; }

private:
    bool IsInRange(int key) const { return key > kKeyNone && key < kKeyCodeCount; }
    bool IsScreenshotKeyDown() const;
    // Of the axes of the name, the value of largest magnitude (the earliest on a tie).
    float LargestAxisValue(std::string_view name, float (InputAxis::*read)() const) const;
    // Whether a key axis of the name has one of its buttons passing the test.
    bool AnyKeyAxisButton(std::string_view name, bool (InputManager::*keyTest)(int) const) const;

    Axes m_Axes;
    dynamic_bitset m_KeysHeld;
    dynamic_bitset m_KeysDownThisFrame;
    dynamic_bitset m_KeysUpThisFrame;
    // x and y movement and the scroll wheel: mouse axes 0, 1 and 2.
    Vector3f m_MouseDelta;
    // Pixels from the bottom-left of the game view, y up.
    Vector2f m_MousePosition;
    float m_JoystickAxes[kJoystickLists][kJoystickAxes];
    KorvaStr m_InputString;
    KorvaStr m_CompositionString;
    Vector2f m_CompositionCursorPos;
    bool m_TextFieldInput;
    bool m_EatKeyPressOnTextFieldFocus;
    int m_IMECompositionMode;
    bool m_IMEIsSelected;
    bool m_QuitRequested;
    bool m_SimulateMouseWithTouches;
};

InputManager& GetInputManager();
InputManager* GetInputManagerPtr();

// Typed characters as the text fields expect them: end of text and carriage return become line
// feed, delete becomes backspace.
unsigned short NormalizeInputCharacter(unsigned short character);

// The input back end's start and end with the engine (KeyboardMouseInput.cpp): key tables,
// event watching and the HID device watch.
void InputInit();
void InputShutdown();
// Drops all input state and pending device events, and installs the full-screen mouse-button
// handler when full screen; after a resolution switch, focus loss, loading, and a pause.
void ResetInput();
void ResetInputAfterPause();

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Axes, "m_Axes", (TransferMetaFlags)0x800);
    // Reading resizes the list over the axes it holds: a stored field that is missing keeps the
    // value of the axis at its position (a default axis in a new manager).
    if (transfer.IsReading())
        m_Axes.shrink_to_fit();
}
