// InputAxis: one named virtual axis of the input manager, turning keys, mouse movement or one
// joystick axis into a smoothed value between -1 and 1; and its stored form, which names the
// buttons by their key names.
#pragma once

#include <string_view>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Serialize/SerializeUtility.h"

class InputManager;

enum AxisType
{
    kAxisTypeKeyOrButton = 0,
    kAxisTypeMouseMovement = 1,
    kAxisTypeJoystickAxis = 2
};

class InputAxis
{
public:
    DECLARE_SERIALIZE(InputAxis)

    InputAxis() = default;
    explicit InputAxis(std::string_view name) : m_Name(name) {}

    // Advances the axis by one frame from the manager's key, mouse and joystick state.
    void Update(const InputManager& input, float deltaTime);
    // The step of a key axis with no button pressed.
    void DoGravity(float deltaTime);

    float GetValue() const { return value; }
    // The unsmoothed value of a key axis; the (processed) value of every other type.
    float GetValueRaw() const { return type == kAxisTypeKeyOrButton ? rawValue : value; }
    // Whether one of the four buttons is pressed (held, or down in this frame).
    bool IsAnyButtonPressed(const InputManager& input) const;
    // The display name of one direction, for the key configuration dialog.
    KorvaStr GetDescriptiveName(bool negative) const;
    // Same length and bytes: names are case-sensitive and whole.
    bool HasName(std::string_view name) const { return std::string_view(m_Name) == name; }

    // Presets: two-way keys that snap, plain buttons, and mouse and joystick axes.
    void MakeAnalogKey(int positive, int negative, int altPositive, int altNegative);
    void MakeButton(int positive, int altPositive);
    void MakeMouse(int mouseAxis);
    void MakeJoystick(int joystickAxis);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    KorvaStr m_Name;
    KorvaStr descriptiveName;
    KorvaStr descriptiveNegativeName;
    int positiveButton = kKeyNone;
    int negativeButton = kKeyNone;
    int altPositiveButton = kKeyNone;
    int altNegativeButton = kKeyNone;
    // 0 any joystick, 1 to 11 one joystick.
    int joyNum = 0;
    // An AxisType; any other value makes an axis that never moves.
    int type = kAxisTypeKeyOrButton;
    float value = 0.0f;
    float rawValue = 0.0f;
    // Mouse axis (0 x, 1 y, 2 and above the wheel) or joystick axis (0 to 19).
    int axis = 0;
    // Units per second back to 0 of a key axis.
    float gravity = 0.0f;
    float dead = 0.001f;
    // Units per second of a key axis; the scale of mouse and joystick axes.
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;

private:
    void UpdateKeyAxis(bool positive, bool negative, float deltaTime);
    float RescaleJoystickPosition(float position) const;
};

// True when the field the transfer visited last was in the stored data; only the tolerant
// reader can miss one.
template<class TransferFunction>
bool DidReadLastField(TransferFunction& transfer)
{
    if constexpr (requires { transfer.DidReadLastField(); })
        return transfer.DidReadLastField();
    else
        return true;
}

// A button is stored by its key name: an empty or unknown name reads as no button, and a
// button missing from the stored data keeps its code.
template<class TransferFunction>
void TransferKeyName(TransferFunction& transfer, int& code, const char* name, TransferMetaFlags metaFlags)
{
    KorvaStr keyName;
    if (transfer.IsWriting())
        keyName = KeyToString(code);
    transfer.Transfer(keyName, name, metaFlags);
    if (transfer.IsReading() && DidReadLastField(transfer))
        code = StringToKey(keyName);
}

template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    const TransferMetaFlags kFlags = (TransferMetaFlags)0x800;
    transfer.SetVersion(3);
    TRANSFER(m_Name);
    TRANSFER(descriptiveName);
    TRANSFER(descriptiveNegativeName);
    // The negative button comes first in stored data.
    TransferKeyName(transfer, negativeButton, "negativeButton", kFlags);
    TransferKeyName(transfer, positiveButton, "positiveButton", kFlags);
    TransferKeyName(transfer, altNegativeButton, "altNegativeButton", kFlags);
    TransferKeyName(transfer, altPositiveButton, "altPositiveButton", kFlags);
    TRANSFER(gravity);
    TRANSFER(dead);
    TRANSFER_WITH_FLAGS(sensitivity, kFlags);
    TRANSFER(snap);
    TRANSFER(invert);
    transfer.Align();
    TRANSFER_WITH_FLAGS(type, kFlags);
    TRANSFER(axis);
    TRANSFER(joyNum);
}
