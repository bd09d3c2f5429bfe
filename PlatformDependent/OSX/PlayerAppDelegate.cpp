// The application delegate's launch, frame and poll timers, activation, quit and event capture.
// Everything runs on the main thread from the run loop, so a frame never overlaps another frame,
// an event or the poll tick.
#include "PlatformDependent/OSX/PlayerAppDelegate.h"

#include "PlatformDependent/Linux/PlatformUtilities.h"
#include "PlatformDependent/Linux/WindowServices.h"
#include "PlatformDependent/OSX/ScreenManagerOSXStandalone.h"
#include "PlatformDependent/OSX/UnicodeInputView.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/Cursors.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickInput.h"
#include "Runtime/Input/KeyboardMouseInput.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Misc/UTF8.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cstdlib>

namespace
{
PlayerAppDelegate* gPlayerAppDelegate = nullptr;
const float kProfilerTickInterval = 0.1f;
// The key code of the first mouse button; the others follow it.
const int kFirstMouseButtonKey = 323;
const uint64_t kCommandKeyFlag = 0x100000;
const char* const kDefaultApplicationName = "Korva Player";

void FirePlayerUpdate(void* delegate)
{
    static_cast<PlayerAppDelegate*>(delegate)->UpdatePlayer();
}

void FireProfilerTick(void* delegate)
{
    static_cast<PlayerAppDelegate*>(delegate)->ProfilerBackgroundTick();
}

bool IsActive()
{
    NSApplication* application = GetNSApp();
    return application == nullptr || application->isActive();
}

std::string ApplicationName()
{
    const std::string executable = GetLastPathNameComponent(GetApplicationExecutablePath());
    return executable.empty() ? std::string(kDefaultApplicationName) : executable;
}

bool IsMouseDown(int type)
{
    return type == NSLeftMouseDown || type == NSRightMouseDown || type == NSOtherMouseDown;
}

bool IsMouseUp(int type)
{
    return type == NSLeftMouseUp || type == NSRightMouseUp || type == NSOtherMouseUp;
}

bool IsDragOrMove(int type)
{
    return type == NSMouseMoved || type == NSLeftMouseDragged || type == NSRightMouseDragged || type == NSOtherMouseDragged;
}

uint32_t PlayerWindowNumber()
{
    ScreenManagerOSXStandalone* screen = GetScreenManagerOSXStandalonePtr();
    return screen != nullptr && screen->GetWindow() != nullptr ? screen->GetWindow()->windowNumber() : 0;
}
}

PlayerAppDelegate* GetPlayerAppDelegate()
{
    return gPlayerAppDelegate;
}

PlayerAppDelegate::PlayerAppDelegate()
    : m_FullscreenMenuItemEnabled(false)
    , m_UnicodeInputView(nullptr)
    , m_DidStart(false)
    , m_UpdateTimer(nullptr)
    , m_ProfilerTickTimer(nullptr)
    , m_TargetFrameRate(0)
    , m_Startup(&SetupKorvaPlayerFromApplication)
    , m_Quit(&DoQuit)
{
    gPlayerAppDelegate = this;
}

PlayerAppDelegate::~PlayerAppDelegate()
{
    if (m_UpdateTimer != nullptr)
        m_UpdateTimer->invalidate();
    if (m_ProfilerTickTimer != nullptr)
        m_ProfilerTickTimer->invalidate();
    if (m_UnicodeInputView != nullptr)
        KORVA_DELETE(m_UnicodeInputView, kMemManager);
    if (gPlayerAppDelegate == this)
        gPlayerAppDelegate = nullptr;
}

void PlayerAppDelegate::applicationDidFinishLaunching()
{
    const std::string name = ApplicationName();
    m_AboutMenuTitle = "About " + name + "\xE2\x80\xA6";
    m_HideMenuTitle = "Hide " + name;
    m_QuitMenuTitle = "Quit " + name;
    m_AboutTitle = "About " + name;

    m_FullscreenMenuItemEnabled = false;
    m_Startup();
    m_DidStart = true;
    m_FullscreenMenuItemEnabled = true;

    const CGRect empty = {};
    m_UnicodeInputView = KORVA_NEW(UnicodeInputView, kMemManager)(empty);
    UpdateTimer();
}

void PlayerAppDelegate::UpdateTimer()
{
    if (!m_DidStart)
        return;
    if (IsActive() && GetPlayerPause() != kPlayerRunning)
        SetPlayerPause(kPlayerRunning);
    if (m_UpdateTimer != nullptr)
    {
        m_UpdateTimer->invalidate();
        m_UpdateTimer = nullptr;
    }
    m_TargetFrameRate = (int)GetActualTargetFrameRate();
    if (GetPlayerPause() != kPlayerPaused && m_TargetFrameRate > 0)
    {
        const float interval = (float)(1.0 / m_TargetFrameRate);
        m_UpdateTimer = NSTimer::scheduledTimerWithTimeInterval(interval, &FirePlayerUpdate, this, true);
    }
    UpdateProfilerTimer();
}

void PlayerAppDelegate::UpdateProfilerTimer()
{
    if (m_ProfilerTickTimer != nullptr)
        m_ProfilerTickTimer->invalidate();
    m_ProfilerTickTimer = NSTimer::scheduledTimerWithTimeInterval(kProfilerTickInterval, &FireProfilerTick, this, true);
}

void PlayerAppDelegate::UpdatePlayer()
{
    Cursors::ResetCursor();
    if (GetPlayerPause() == kPlayerPaused)
        return;
    if (!IsActive() && !GetPlayerRunInBackground() && GetPlayerPause() == kPlayerRunning)
        SetPlayerPause(kPlayerPaused);
    if ((float)m_TargetFrameRate != GetActualTargetFrameRate())
        UpdateTimer();

    InputReadMouseState();
    InputReadMousePosition();
    if (IsActive())
    {
        InputReadJoysticks();
        InputGetKeyboardIMEMode();
    }
    PlayerLoop(false);

    InputManager* input = GetInputManagerPtr();
    if (input != nullptr && input->ShouldQuit())
        m_Quit();
}

void PlayerAppDelegate::ProfilerBackgroundTick()
{
    if (PlayerConnection* connection = PlayerConnection::GetPtr())
        connection->Poll();
}

void PlayerAppDelegate::applicationDidBecomeActive()
{
    UpdateTimer();
    SetPlayerFocus(true);
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetAllowCursorLock(true);
}

void PlayerAppDelegate::applicationDidResignActive()
{
    SetPlayerFocus(false);
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetAllowCursorLock(false);
}

NSApplicationTerminateReply PlayerAppDelegate::applicationShouldTerminate()
{
    if (!m_DidStart)
        exit(0);
    // Returns only when a script cancelled the quit.
    m_Quit();
    return NSTerminateCancel;
}

void PlayerAppDelegate::ToggleFullscreen()
{
    if (!m_DidStart)
        return;
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetIsFullScreenImmediate(!screen->IsFullScreen());
}

bool PlayerAppDelegate::ShouldCaptureEvents() const
{
    if (!m_DidStart)
        return false;
    if (!SupportsLionFullscreen())
        return true;
    return MustSwitchResolutionForFullscreenMode();
}

bool PlayerAppDelegate::DidSendEvent(const NSEvent& event)
{
    const int type = event.type;
    const bool mouseDown = IsMouseDown(type);
    const bool mouseUp = IsMouseUp(type);
    InputManager* input = GetInputManagerPtr();
    if (gIsConfiguring)
    {
        if ((mouseDown || mouseUp) && input != nullptr)
            input->SetKeyState(kFirstMouseButtonKey + event.buttonNumber, mouseDown);
        return false;
    }
    if (!m_DidStart || input == nullptr)
        return false;

    if (mouseDown)
        ResetUnicodeInput();
    if (mouseDown || mouseUp || type == NSFlagsChanged || type == NSScrollWheel || IsDragOrMove(type))
    {
        if (GUIManager* gui = GetGUIManagerPtr())
            gui->QueueEvent(InputEvent(event));
    }
    if (IsDragOrMove(type))
    {
        InputProcessMouseMove((float)event.deltaX, (float)event.deltaY);
        return false;
    }
    const uint32_t playerWindow = PlayerWindowNumber();
    if (mouseDown || mouseUp)
    {
        // A click in another window (the about box) is not the game's.
        if (playerWindow != 0 && event.windowID == playerWindow)
            input->SetKeyState(kFirstMouseButtonKey + event.buttonNumber, mouseDown);
        return false;
    }
    if (type == NSScrollWheel)
    {
        Vector3f delta = input->GetMouseDelta();
        delta.z += (float)event.deltaY;
        input->SetMouseDelta(delta);
        return false;
    }

    const bool suppressKeys = input->GetTextFieldInput() && input->GetEatKeyPressOnTextFieldFocus();
    if (type == NSKeyDown || type == NSKeyUp)
    {
        if (m_UnicodeInputView != nullptr)
        {
            if (type == NSKeyDown)
                m_UnicodeInputView->keyDown(event);
            else
                m_UnicodeInputView->keyUp(event);
        }
        if (!suppressKeys)
            input->SetKeyState(MapCocoaScancodeToSDL(event.keyCode), type == NSKeyDown);
    }
    else if (type == NSFlagsChanged && !suppressKeys)
    {
        GetKeyStateFromFlagsChangedEvent((unsigned)event.modifierFlags);
    }
    if (type != NSKeyDown)
        return false;

    if (event.modifierFlags & kCommandKeyFlag)
    {
        // Command shortcuts are the menus' unless a text field edits with them.
        const uint16_t first = event.characterCount > 0 ? event.characters[0] : 0;
        if (!input->GetTextFieldInput() || (first != 'a' && first != 'c' && first != 'v'))
            return false;
    }
    if (event.windowID != playerWindow && playerWindow != 0)
        return true;
    for (size_t i = 0; i < event.characterCount && i < (size_t)NSEvent::kMaxCharacters; ++i)
    {
        std::string text;
        if (ConvertUTF16toUTF8((UTF16)NormalizeInputCharacter(event.characters[i]), text))
            input->GetInputString().append(text.c_str(), text.size());
    }
    return true;
}

void PlayerApplication::sendEvent(const NSEvent& event)
{
    PlayerAppDelegate* delegate = GetPlayerAppDelegate();
    if (delegate != nullptr && delegate->ShouldCaptureEvents() && delegate->DidSendEvent(event))
        return;
    NSApplication::sendEvent(event);
}
