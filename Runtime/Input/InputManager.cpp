// InputManager's registration and the input state: key transitions, the per-frame steps the
// player loop drives, the joystick lists, the queries by axis name and the default axes.
#include "Runtime/Input/InputManager.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Utilities/Word.h"

InputManager::InputManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_KeysHeld(MemLabelId(kMemManagerId))
    , m_KeysDownThisFrame(MemLabelId(kMemManagerId))
    , m_KeysUpThisFrame(MemLabelId(kMemManagerId))
    , m_MouseDelta(0.0f, 0.0f, 0.0f)
    , m_MousePosition(0.0f, 0.0f)
    , m_CompositionCursorPos(0.0f, 0.0f)
    , m_TextFieldInput(false)
    , m_EatKeyPressOnTextFieldFocus(true)
    , m_IMECompositionMode(0)
    , m_IMEIsSelected(false)
    , m_QuitRequested(false)
    , m_SimulateMouseWithTouches(true)
{
    MakeDefault();
    m_KeysHeld.resize(kKeyCodeCount);
    m_KeysDownThisFrame.resize(kKeyCodeCount);
    m_KeysUpThisFrame.resize(kKeyCodeCount);
    for (auto& list : m_JoystickAxes)
        for (float& position : list)
            position = 0.0f;
}

void InputManager::InitializeClass()
{
    CreateKeyNameTables();
}

void InputManager::CleanupClass()
{
    DestroyKeyNameTables();
}

void InputManager::Reset()
{
    Super::Reset();
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefault();
}

void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    ResetInputAxes();
}

void InputManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kAwakeLoadedFromDisk) == 0)
        return;
    const InputAxis defaults;
    for (size_t i = 0; i < m_Axes.size(); ++i)
    {
        InputAxis& axis = m_Axes[i];
        const auto check = [&](const char* field, float& value, float fallback) {
            if (!std::isfinite(value))
                CheckStoredFinite(*this, Format("m_Axes[%d].%s", (int)i, field).c_str(), value, fallback);
        };
        check("gravity", axis.gravity, defaults.gravity);
        check("dead", axis.dead, defaults.dead);
        check("sensitivity", axis.sensitivity, defaults.sensitivity);
    }
}

void InputManager::MakeDefault()
{
    struct DefaultButton
    {
        const char* name;
        int positive;
        int altPositive;
    };
    const DefaultButton kKeyboardButtons[] = {
        { "Fire1", kKeyLeftCtrl, kKeyMouse0 },
        { "Fire2", kKeyLeftAlt, kKeyMouse0 + 1 },
        { "Fire3", kKeyLeftCmd, kKeyMouse0 + 2 },
        { "Jump", kKeySpace, kKeyNone },
    };

    m_Axes.reserve(15);
    m_Axes.emplace_back("Horizontal").MakeAnalogKey(kKeyRight, kKeyLeft, 'd', 'a');
    m_Axes.emplace_back("Vertical").MakeAnalogKey(kKeyUp, kKeyDown, 'w', 's');
    for (const DefaultButton& button : kKeyboardButtons)
        m_Axes.emplace_back(button.name).MakeButton(button.positive, button.altPositive);
    m_Axes.emplace_back("Mouse X").MakeMouse(0);
    m_Axes.emplace_back("Mouse Y").MakeMouse(1);
    m_Axes.emplace_back("Mouse ScrollWheel").MakeMouse(2);
    m_Axes.emplace_back("Horizontal").MakeJoystick(0);
    m_Axes.emplace_back("Vertical").MakeJoystick(1);
    m_Axes.back().invert = true;
    for (int button = 0; button < 4; ++button)
        m_Axes.emplace_back(kKeyboardButtons[button].name).MakeButton(JoystickButtonKey(0, button), kKeyNone);
}

// ---- Keys ----------------------------------------------------------------------------------

void InputManager::SetKeyState(int key, bool down)
{
    if (key < 0 || key >= kKeyCodeCount)
        return;
    if (down)
    {
        // A repeated down of a held key (key repeat) adds nothing.
        if (!m_KeysHeld.test(key))
            m_KeysDownThisFrame.set(key);
        m_KeysHeld.set(key);
    }
    else
    {
        if (m_KeysHeld.test(key))
            m_KeysUpThisFrame.set(key);
        m_KeysHeld.reset(key);
    }
}

bool InputManager::GetKey(int key) const
{
    return IsInRange(key) && (m_KeysHeld.test(key) || m_KeysDownThisFrame.test(key));
}

bool InputManager::GetKeyDown(int key) const
{
    return IsInRange(key) && m_KeysDownThisFrame.test(key);
}

bool InputManager::GetKeyUp(int key) const
{
    return IsInRange(key) && m_KeysUpThisFrame.test(key);
}

bool InputManager::IsScreenshotKeyDown() const
{
    return m_KeysDownThisFrame.test(kKeyF5) || m_KeysDownThisFrame.test(kKeyF6);
}

bool InputManager::GetAnyKey() const
{
    if (IsScreenshotKeyDown())
        return false;
    return m_KeysHeld.any() || m_KeysDownThisFrame.any();
}

bool InputManager::GetAnyKeyThisFrame() const
{
    if (IsScreenshotKeyDown())
        return false;
    return m_KeysDownThisFrame.any();
}

bool InputManager::ConfigureButton(int* key) const
{
    for (int code = 0; code < kKeyCodeCount; ++code)
    {
        if (code == kKeyJoystickButton0)
            code = kKeyJoystick1Button0;
        if (m_KeysDownThisFrame.test(code))
        {
            *key = code;
            return true;
        }
    }
    return false;
}

// ---- Joysticks ----------------------------------------------------------------------------

void InputManager::SetJoystickPosition(int joyNum, int axis, float value)
{
    if (joyNum < 0 || joyNum >= kJoystickLists || axis < 0 || axis >= kJoystickAxes)
        return;
    m_JoystickAxes[joyNum][axis] = value;
}

float InputManager::GetJoystickPosition(int joyNum, int axis) const
{
    if (joyNum < 0 || joyNum >= kJoystickLists || axis < 0 || axis >= kJoystickAxes)
        return 0.0f;
    return m_JoystickAxes[joyNum][axis];
}

// ---- Frame steps ----------------------------------------------------------------------------

void InputManager::ProcessInput()
{
    // The any-joystick list: per axis the value of largest magnitude, the lower-numbered
    // joystick on a tie.
    float* merged = m_JoystickAxes[0];
    for (int axis = 0; axis < kJoystickAxes; ++axis)
        merged[axis] = 0.0f;
    for (int joystick = 1; joystick < kJoystickLists; ++joystick)
    {
        for (int axis = 0; axis < kJoystickAxes; ++axis)
        {
            const float position = m_JoystickAxes[joystick][axis];
            if (std::fabs(position) > std::fabs(merged[axis]))
                merged[axis] = position;
        }
    }

    // The frame's delta time as scripts see it, so the axes follow the time scale.
    const TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

void InputManager::InputEndFrame()
{
    m_KeysDownThisFrame.reset();
    m_KeysUpThisFrame.reset();
    m_MouseDelta = Vector3f(0.0f, 0.0f, 0.0f);
    m_InputString.clear();
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.value = 0.0f;
        axis.rawValue = 0.0f;
    }
    m_KeysHeld.reset();
    m_KeysDownThisFrame.reset();
    m_KeysUpThisFrame.reset();
    for (auto& list : m_JoystickAxes)
        for (float& position : list)
            position = 0.0f;
    m_MouseDelta = Vector3f(0.0f, 0.0f, 0.0f);
}

// ---- Queries by axis name ------------------------------------------------------------------

float InputManager::LargestAxisValue(std::string_view name, float (InputAxis::*read)() const) const
{
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.HasName(name) && std::fabs((axis.*read)()) > std::fabs(result))
            result = (axis.*read)();
    }
    return result;
}

float InputManager::GetAxis(std::string_view name) const
{
    return LargestAxisValue(name, &InputAxis::GetValue);
}

float InputManager::GetAxisRaw(std::string_view name) const
{
    return LargestAxisValue(name, &InputAxis::GetValueRaw);
}

bool InputManager::GetButton(std::string_view name) const
{
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.HasName(name) && axis.IsAnyButtonPressed(*this))
            return true;
    }
    return false;
}

bool InputManager::AnyKeyAxisButton(std::string_view name, bool (InputManager::*keyTest)(int) const) const
{
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.type == kAxisTypeKeyOrButton && axis.HasName(name)
            && ((this->*keyTest)(axis.positiveButton) || (this->*keyTest)(axis.negativeButton)
                || (this->*keyTest)(axis.altPositiveButton) || (this->*keyTest)(axis.altNegativeButton)))
            return true;
    }
    return false;
}

bool InputManager::GetButtonDown(std::string_view name) const
{
    return AnyKeyAxisButton(name, &InputManager::GetKeyDown);
}

bool InputManager::GetButtonUp(std::string_view name) const
{
    return AnyKeyAxisButton(name, &InputManager::GetKeyUp);
}

bool InputManager::HasAxisOrButton(std::string_view name) const
{
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.HasName(name))
            return true;
    }
    return false;
}

bool InputManager::GetEnableIMEComposition() const
{
    if (m_IMECompositionMode == 0)
        return m_TextFieldInput;
    return m_IMECompositionMode == 1;
}

// ---- Free functions -----------------------------------------------------------------------

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager));
}

InputManager& GetInputManager()
{
    return *GetInputManagerPtr();
}

unsigned short NormalizeInputCharacter(unsigned short character)
{
    if (character == 3 || character == 13)
        return 10;
    if (character == 127)
        return 8;
    return character;
}

IMPLEMENT_CLASS(InputManager)
IMPLEMENT_OBJECT_SERIALIZE(InputManager)

IMPLEMENT_REGISTER_CLASS(InputManager, &InputManager::InitializeClass, nullptr, &InputManager::CleanupClass)
