// InputManager: the engine class with class ID 13, derived from GlobalGameManager (manager slot 1):
// the frame's input state that the player loop drives (processing, end of frame, axis resets),
// the mouse position, the text-field focus and the quit flag that a quit request sets.
#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Vector2.h"

class InputManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(InputManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    InputManager(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Computes the frame's axes from the key and device state.
    void ProcessInput();
    // Clears what lasts one frame: the mouse delta and the pressed and released keys.
    void InputEndFrame();
    void ResetInputAxes();

    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool input) { m_TextFieldInput = input; }
    bool GetEatKeyPressOnTextFieldFocus() const { return m_EatKeyPressOnTextFieldFocus; }

    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }

    // Set by a quit request, cleared by a script that cancels it.
    bool ShouldQuit() const { return m_ShouldQuit; }
    void QuitApplication() { m_ShouldQuit = true; }
    void CancelQuitApplication() { m_ShouldQuit = false; }

private:
    Vector2f m_MousePosition;
    Vector2f m_MouseDelta;
    bool m_TextFieldInput;
    bool m_EatKeyPressOnTextFieldFocus;
    bool m_ShouldQuit;
};

InputManager& GetInputManager();
InputManager* GetInputManagerPtr();

// The input layer's start and end with the engine.
void InputInit();
void InputShutdown();
// Input state reset when focus is lost and after a pause.
void ResetInput();
void ResetInputAfterPause();

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
