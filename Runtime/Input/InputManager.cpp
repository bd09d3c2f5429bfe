// InputManager's registration, factory and the per-frame input state the player loop drives.
#include "Runtime/Input/InputManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

InputManager::InputManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_MousePosition(0.0f, 0.0f)
    , m_MouseDelta(0.0f, 0.0f)
    , m_TextFieldInput(false)
    , m_EatKeyPressOnTextFieldFocus(true)
    , m_ShouldQuit(false)
{
}

void InputManager::InitializeClass()
{
}

void InputManager::CleanupClass()
{
}

void InputManager::ProcessInput()
{
}

void InputManager::InputEndFrame()
{
    m_MouseDelta = Vector2f(0.0f, 0.0f);
}

void InputManager::ResetInputAxes()
{
    m_MouseDelta = Vector2f(0.0f, 0.0f);
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager));
}

InputManager& GetInputManager()
{
    return *GetInputManagerPtr();
}

// No event handlers or joystick discovery exist without a window yet.
void InputInit()
{
}

void InputShutdown()
{
}

void ResetInput()
{
    if (InputManager* input = GetInputManagerPtr())
        input->ResetInputAxes();
}

void ResetInputAfterPause()
{
    ResetInput();
}

IMPLEMENT_CLASS(InputManager)
IMPLEMENT_OBJECT_SERIALIZE(InputManager)

IMPLEMENT_REGISTER_CLASS(InputManager, &InputManager::InitializeClass, nullptr, &InputManager::CleanupClass)
