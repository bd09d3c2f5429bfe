// The capture window and its modal session over SDL's event queue, and the key and joystick
// capture loops of the start-up dialog's input table.
#include "PlatformDependent/OSX/KeyConfig.h"

#include <cmath>
#include <vector>

#include <SDL2/SDL.h>

#include "PlatformDependent/Linux/DisplayServices.h"
#include "PlatformDependent/Linux/WindowServices.h"
#include "PlatformDependent/OSX/DialogGraphics.h"
#include "PlatformDependent/OSX/ScreenSelector.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickInput.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Input/KeyboardMouseInput.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const float kCaptureWidth = 440.0f;
const float kCaptureHeight = 80.0f;
// A joystick axis counts as moved this far from where it rested when the capture began.
const float kJoystickThreshold = 0.3f;
// How long one turn waits for an event, so that joystick movement is seen soon.
const int kTurnWaitMilliseconds = 10;

// The input of one frame, as the player loop reads it.
void PollInput(InputManager& input)
{
    input.InputEndFrame();
    InputReadMouseState();
    InputReadMousePosition();
    InputReadKeyboardState();
    InputReadJoysticks();
}

bool ConfigureButtonPressed(const InputManager& input)
{
    int key = kKeyNone;
    return input.ConfigureButton(&key);
}

bool IsCancelHeld(const InputManager& input)
{
    return input.GetKey(StringToKey("escape")) || input.GetKey(kKeyMouse0);
}

// The capture window for the control, then input polled until nothing from the click that
// started the capture is pressed (nor, for a joystick, a cancel key held); false when the window
// was closed meanwhile.
bool BeginCapture(KeyConfig& config, InputManager& input, const std::string& controlName, bool isJoystick)
{
    if (!config.LoadNib())
        printf_console("Can't show input window\n");
    config.setControlName(controlName, isJoystick);
    PollInput(input);
    while (ConfigureButtonPressed(input) || (isJoystick && IsCancelHeld(input)))
    {
        if (!config.RunModalSessionTurn())
            return false;
        PollInput(input);
    }
    return true;
}
}

Rectf KeyConfigLayout::Label()
{
    return Rectf(20.0f, 14.0f, kCaptureWidth - 40.0f, 22.0f);
}

NSWindow* MakeDialogWindow(float width, float height)
{
    // Without a display server the window would go to SDL's offscreen driver, where nobody sees
    // it.
    if (!HasDisplayServer())
        return nullptr;
    CGRect frame = {};
    frame.size.x = width;
    frame.size.y = height;
    NSWindow* window = KORVA_NEW(NSWindow, kMemManager)(frame, NSTitledWindowMask | NSClosableWindowMask, NSBackingStoreBuffered, false);
    if (!window->IsValid())
        KORVA_DELETE(window, kMemManager);
    return window;
}

void CloseDialogWindow(NSWindow*& window)
{
    if (window == nullptr)
        return;
    ReleaseDialogWindow(*window);
    window->close();
    KORVA_DELETE(window, kMemManager);
}

void PassKeysAndButtonsToInput(const SDL_Event& event)
{
    InputManager* input = GetInputManagerPtr();
    NSEvent nsEvent;
    if (input == nullptr || !NSEventFromSDL(event, &nsEvent))
        return;
    if (nsEvent.type == NSKeyDown || nsEvent.type == NSKeyUp)
        input->SetKeyState(MapCocoaScancodeToSDL(nsEvent.keyCode), nsEvent.type == NSKeyDown);
    else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
        input->SetKeyState(kKeyMouse0 + nsEvent.buttonNumber, event.type == SDL_MOUSEBUTTONDOWN);
}

KeyConfig::~KeyConfig()
{
    Close();
}

bool KeyConfig::LoadNib()
{
    m_Window = MakeDialogWindow(kCaptureWidth, kCaptureHeight);
    if (m_Window == nullptr)
        return false;
    awakeFromNib();
    return true;
}

void KeyConfig::setControlName(const std::string& name, bool isJoystick)
{
    m_KeyLabel = isJoystick ? "Move the Joystick Axis for \"" + name + "\" or press escape." : "Press the button or key for \"" + name + "\"";
    if (m_Window != nullptr)
    {
        m_Window->setTitle(m_KeyLabel);
        m_Window->makeKeyAndOrderFront();
    }
}

bool KeyConfig::DrawWindow()
{
    if (m_Window == nullptr || !BeginDialogFrame(*m_Window))
        return false;
    // The progress indicator: a bar along the bottom while the capture waits.
    if (m_Progress)
    {
        FillDialogRect(Rectf(20.0f, kCaptureHeight - 30.0f, kCaptureWidth - 40.0f, 12.0f), DialogColours::kTable);
        FrameDialogRect(Rectf(20.0f, kCaptureHeight - 30.0f, kCaptureWidth - 40.0f, 12.0f), DialogColours::kOutline);
    }
    DrawDialogText(KeyConfigLayout::Label(), m_KeyLabel, kDialogLabel);
    EndDialogFrame();
    return true;
}

bool KeyConfig::RunModalSessionTurn()
{
    if (!m_Closed && DrawWindow())
        PresentDialogFrame();
    // One event a turn, so that the caller looks at the input after each.
    SDL_Event event;
    if (m_Closed || !SDL_WaitEventTimeout(&event, kTurnWaitMilliseconds))
        return !m_Closed;
    const uint32_t ownWindow = m_Window != nullptr ? m_Window->windowNumber() : 0;
    if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE && event.window.windowID == ownWindow))
    {
        m_Closed = true;
        return false;
    }
    // Events of other windows are the modal session's to drop; keys and buttons reach the input.
    PassKeysAndButtonsToInput(event);
    return true;
}

void KeyConfig::Close()
{
    CloseDialogWindow(m_Window);
}

int GetConfigureButton(const std::string& controlName)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return kKeyNone;
    KeyConfig config;
    // A key or button still held from the click that started the capture is not the answer.
    if (!BeginCapture(config, *input, controlName, false))
        return kKeyNone;
    int key = kKeyNone;
    do
    {
        PollInput(*input);
        if (!config.RunModalSessionTurn())
            return kKeyNone;
    } while (!input->ConfigureButton(&key));
    return key;
}

bool GetConfigureJoyAxis(const std::string& controlName, int* joystickNumber, int* axis)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return false;
    KeyConfig config;
    // The click that opened the capture must be over before it can cancel it.
    if (!BeginCapture(config, *input, controlName, true))
        return false;

    std::vector<float> rest((size_t)InputManager::kJoystickLists * InputManager::kJoystickAxes);
    for (int joystick = 0; joystick < InputManager::kJoystickLists; ++joystick)
        for (int index = 0; index < InputManager::kJoystickAxes; ++index)
            rest[(size_t)joystick * InputManager::kJoystickAxes + index] = input->GetJoystickPosition(joystick, index);
    for (;;)
    {
        // List 0 merges every joystick and names none.
        for (int joystick = 1; joystick < InputManager::kJoystickLists; ++joystick)
            for (int index = 0; index < InputManager::kJoystickAxes; ++index)
            {
                const float moved = input->GetJoystickPosition(joystick, index) - rest[(size_t)joystick * InputManager::kJoystickAxes + index];
                if (std::fabs(moved) >= kJoystickThreshold)
                {
                    *joystickNumber = joystick;
                    *axis = index;
                    return true;
                }
            }
        PollInput(*input);
        if (!config.RunModalSessionTurn() || IsCancelHeld(*input))
            return false;
    }
}
