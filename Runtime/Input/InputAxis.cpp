// The per-frame step of a virtual axis (key smoothing with snap and gravity, mouse scaling, the
// joystick dead zone), its presets and its display names.
#include "Runtime/Input/InputAxis.h"

#include <algorithm>

#include "Runtime/Input/InputManager.h"

// Turns one input source per axis into a smoothed or scaled value and an unsmoothed rawValue.
// Update reads the source from the InputManager according to type, and only key axes depend on
// deltaTime and on the value left by the previous frame. Key axes step through UpdateKeyAxis,
// which hands over to DoGravity when nothing is held; joystick axes pass through
// RescaleJoystickPosition. Inversion is applied last, so the steps before it work on the
// uninverted sign.
void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // Undoes the previous frame's negation: the smoothing always works on the uninverted value.
    if (invert)
        value = -value;

    switch (type)
    {
    case kAxisTypeJoystickAxis:
    {
        const float position = input.GetJoystickPosition(joyNum, axis);
        rawValue = position;
        // Sensitivity comes before the dead zone, so a higher one also shrinks the stick travel
        // that is ignored.
        value = RescaleJoystickPosition(position * sensitivity);
        break;
    }
    case kAxisTypeMouseMovement:
    {
        const Vector3f& delta = input.GetMouseDelta();
        const float movement = axis == 0 ? delta.x : axis == 1 ? delta.y : delta.z;
        rawValue = movement;
        // Neither clamped to -1..1 nor scaled by deltaTime, unlike the key axis.
        value = movement * sensitivity;
        break;
    }
    case kAxisTypeKeyOrButton:
    {
        const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
        const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
        UpdateKeyAxis(positive, negative, deltaTime);
        break;
    }
    default:
        break;
    }

    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

void InputAxis::UpdateKeyAxis(bool positive, bool negative, float deltaTime)
{
    rawValue = 0.0f;
    // Opposite keys held together freeze value where it is, without gravity, while rawValue reads
    // 0.
    if (positive && negative)
        return;
    if (positive)
    {
        // Snapping uses up this frame: value becomes 0 and starts to climb on the next one.
        if (snap && value < 0.0f)
            value = 0.0f;
        else
        {
            // With sensitivity and gravity 3, no snap and deltaTime 0.1, -0.9 goes to -0.6 and
            // then, still negative, to -0.3.
            value += sensitivity * deltaTime;
            // Coming back from the other side: gravity helps on the way to 0.
            if (value < 0.0f)
                value += gravity * deltaTime;
        }
        value = std::min(value, 1.0f);
        rawValue = 1.0f;
    }
    else if (negative)
    {
        if (snap && value > 0.0f)
            value = 0.0f;
        else
        {
            value -= sensitivity * deltaTime;
            if (value > 0.0f)
                value -= gravity * deltaTime;
        }
        value = std::max(value, -1.0f);
        rawValue = -1.0f;
    }
    else
        DoGravity(deltaTime);
}

void InputAxis::DoGravity(float deltaTime)
{
    if (gravity == 0.0f)
        return;
    // The clamps below stop at 0: from 0.1 a step of 0.3 gives 0, not -0.2. Without them a
    // released axis would swing around 0.
    const float step = gravity * deltaTime;
    if (value > 0.0f)
        value = std::max(value - step, 0.0f);
    else if (value < 0.0f)
        value = std::min(value + step, 0.0f);
}

float InputAxis::RescaleJoystickPosition(float position) const
{
    // A dead zone of 1 or more leaves nothing to rescale into (the division below would be by
    // zero or by a negative number): such an axis never moves.
    if (dead >= 1.0f)
        return 0.0f;
    if (position > 1.0f)
        return 1.0f;
    if (position < -1.0f)
        return -1.0f;
    if (-dead < position && position < dead)
        return 0.0f;
    // Stretches what lies beyond the dead zone over 0..1, so the output starts at 0 without a
    // jump: with dead 0.19, 0.595 gives 0.405 / 0.81 = 0.5.
    if (position > 0.0f)
        return (position - dead) / (1.0f - dead);
    return -((-position - dead) / (1.0f - dead));
}

bool InputAxis::IsAnyButtonPressed(const InputManager& input) const
{
    return input.GetKey(positiveButton) || input.GetKey(negativeButton)
        || input.GetKey(altPositiveButton) || input.GetKey(altNegativeButton);
}

KorvaStr InputAxis::GetDescriptiveName(bool negative) const
{
    if (negative)
    {
        if (!descriptiveNegativeName.empty())
            return descriptiveNegativeName;
        return (descriptiveName.empty() ? m_Name : descriptiveName) + " (-)";
    }
    if (!descriptiveName.empty())
    {
        // The (+) is only needed to tell the two directions apart, so it is left out when there is
        // no negative button or that direction has its own name.
        if (negativeButton == kKeyNone || !descriptiveNegativeName.empty())
            return descriptiveName;
        return descriptiveName + " (+)";
    }
    if (negativeButton == kKeyNone)
        return m_Name;
    return m_Name + " (+)";
}

void InputAxis::MakeAnalogKey(int positive, int negative, int altPositive, int altNegative)
{
    type = kAxisTypeKeyOrButton;
    positiveButton = positive;
    negativeButton = negative;
    altPositiveButton = altPositive;
    altNegativeButton = altNegative;
    sensitivity = 3.0f;
    gravity = 3.0f;
    snap = true;
}

void InputAxis::MakeButton(int positive, int altPositive)
{
    type = kAxisTypeKeyOrButton;
    positiveButton = positive;
    altPositiveButton = altPositive;
    negativeButton = kKeyNone;
    altNegativeButton = kKeyNone;
    // At 1000 per second, a frame of 1 ms or longer covers the whole way from 0 to 1, so the
    // smoothing practically vanishes.
    sensitivity = 1000.0f;
    gravity = 1000.0f;
    snap = false;
}

void InputAxis::MakeMouse(int mouseAxis)
{
    type = kAxisTypeMouseMovement;
    axis = mouseAxis;
    dead = 0.0f;
    sensitivity = 0.1f;
}

void InputAxis::MakeJoystick(int joystickAxis)
{
    type = kAxisTypeJoystickAxis;
    axis = joystickAxis;
    sensitivity = 1.0f;
    dead = 0.19f;
    gravity = 0.0f;
    snap = false;
    invert = false;
}
