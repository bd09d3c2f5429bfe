// The player window's view and delegate; both reach the screen manager through its global.
#include "PlatformDependent/OSX/PlayerWindow.h"

#include "PlatformDependent/OSX/PlayerAppDelegate.h"
#include "PlatformDependent/OSX/ScreenManagerOSXStandalone.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Turns window events into requests to other parts of the player. Input goes to the application
// delegate, and closing the window puts up a question whose answer may ask the input manager to
// quit. Size and full-screen changes call SetResolutionImmediate with the size to use, which
// builds a new context and hands it back to the view through setContext. The globals are looked up
// at each call and may be null, in which case the event has no effect there.
const char* const kQuitQuestion = "Do you really want to quit?";
}

PlayerWindowView::PlayerWindowView(const CGRect& frameRect) : m_OpenGLContext(nullptr)
{
    frame = frameRect;
}

PlayerWindowView::~PlayerWindowView()
{
    // Only a context that still lives is detached: the switch destroys the previous one itself.
    const GraphicsContextHandle main = GetMainGraphicsContext();
    if (m_OpenGLContext != nullptr && main.IsValid() && main.object->context == m_OpenGLContext)
        CGLSetView(m_OpenGLContext, nullptr);
}

void PlayerWindowView::setContext(CGLContextObj context, NSWindow& window)
{
    m_OpenGLContext = context;
    const CGLError error = CGLSetView(context, window.GetSDLWindow());
    if (error != kCGLNoError)
        printf_console("The player window cannot show the OpenGL context: %s\n", CGLErrorString(error));
}

void PlayerWindowView::Offer(const NSEvent& event)
{
    // The result is dropped, because the view has nothing more to do with an event the engine
    // refused.
    if (PlayerAppDelegate* delegate = GetPlayerAppDelegate())
        delegate->DidSendEvent(event);
}

bool PlayerWindowDelegate::windowShouldClose(NSWindow& window)
{
    // Axes are reset before the sheet takes the input, so a key held now does not keep acting
    // behind the question.
    if (InputManager* input = GetInputManagerPtr())
        input->ResetInputAxes();
    NSBeginAlertSheet(kQuitQuestion, "Quit", nullptr, "Cancel", window, this, "");
    // The answer arrives later in sheetDidEndShouldQuit, so the window must stay open for now.
    return false;
}

void PlayerWindowDelegate::sheetDidEndShouldQuit(NSWindow&, int returnCode)
{
    if (returnCode != NSAlertDefaultReturn)
        return;
    // Asks for a quit but does not end the process here, so a script can still cancel it.
    if (InputManager* input = GetInputManagerPtr())
        input->QuitApplication();
}

void PlayerWindowDelegate::windowWillEnterFullScreen(NSWindow& window)
{
    window.setStyleMask(window.styleMask() | NSResizableWindowMask);
    if (ScreenManagerOSXStandalone* screen = GetScreenManagerOSXStandalonePtr())
        screen->ReleaseMode();
}

void PlayerWindowDelegate::windowDidEnterFullScreen(NSWindow&)
{
    // The surface keeps its size: 1280 x 720 on a 1920 x 1080 display stays 1280 x 720 and is
    // stretched at present. The rate of 0 has no effect unless the display is captured.
    if (ScreenManagerOSXStandalone* screen = GetScreenManagerOSXStandalonePtr())
        screen->SetResolutionImmediate(screen->GetWidth(), screen->GetHeight(), true, 0);
}

void PlayerWindowDelegate::windowDidExitFullScreen(NSWindow& window)
{
    // Takes back the resizable style that windowWillEnterFullScreen added, unless the player
    // settings allow resizing anyway.
    if (!AllowResizeableWindow())
        window.setStyleMask(window.styleMask() & ~NSResizableWindowMask);
    ScreenManagerOSXStandalone* screen = GetScreenManagerOSXStandalonePtr();
    if (screen != nullptr && SupportsLionFullscreen() && IsGfxDevice())
        screen->SetResolutionImmediate(screen->GetWidth(), screen->GetHeight(), false, 0);
}

void PlayerWindowDelegate::windowDidResize(NSWindow& window)
{
    // In full screen the window has the display's size, which must not replace the resolution the
    // player chose.
    if (window.styleMask() & NSFullScreenWindowMask)
        return;
    ScreenManagerOSXStandalone* screen = GetScreenManagerOSXStandalonePtr();
    if (screen == nullptr)
        return;
    const CGRect content = window.contentRect();
    const int width = (int)content.size.x;
    const int height = (int)content.size.y;
    // The switch itself resizes the window: a size the surface already has needs no new switch.
    if (width == screen->GetWidth() && height == screen->GetHeight())
        return;
    screen->SetResolutionImmediate(width, height, screen->IsFullScreen(), 0);
}
