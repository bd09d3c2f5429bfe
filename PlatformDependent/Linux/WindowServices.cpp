// NSWindow over an SDL window made for OpenGL (so that a context can be given to its view), the
// delegate's notifications queued for the run loop, and the alert sheet answered by an SDL
// message box unless a test answers it.
#include "PlatformDependent/Linux/WindowServices.h"

#include <algorithm>

#include <SDL2/SDL.h>

#include "PlatformDependent/Linux/DisplayServices.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The windows SDL really created, in creation order. The list does not own them: the constructor
// adds a window as its last step and the destructor takes it out.
dynamic_array<NSWindow*> gWindows(kMemUtility);

// The main display's height: Cocoa's y runs up from its bottom edge, SDL's down from its top.
int MainDisplayHeight()
{
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) != 0)
        return 0;
    return bounds.h;
}

// Blocks until the user answers. On failure returnCode is left alone and false comes back, which
// makes AnswerSheet keep the sheet.
bool AskWithMessageBox(const AlertSheet& sheet, int* returnCode)
{
    struct Choice
    {
        const std::string* text;
        int returnCode;
    };
    const Choice choices[] = {
        { &sheet.defaultButton, NSAlertDefaultReturn },
        { &sheet.alternateButton, NSAlertAlternateReturn },
        { &sheet.otherButton, NSAlertOtherReturn },
    };
    SDL_MessageBoxButtonData buttons[3];
    int count = 0;
    for (const Choice& choice : choices)
    {
        // An empty label means no such button. At most three remain, so the array suffices, and
        // SDL is told to read just the first count entries.
        if (choice.text->empty())
            continue;
        buttons[count].flags = choice.returnCode == NSAlertDefaultReturn ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        buttons[count].buttonid = choice.returnCode;
        buttons[count].text = choice.text->c_str();
        ++count;
    }
    SDL_MessageBoxData box = {};
    box.flags = SDL_MESSAGEBOX_WARNING;
    box.title = sheet.title.c_str();
    box.message = sheet.message.c_str();
    box.numbuttons = count;
    box.buttons = buttons;
    int chosen = NSAlertDefaultReturn;
    if (SDL_ShowMessageBox(&box, &chosen) != 0)
    {
        printf_console("The dialog \"%s\" could not be shown: %s\n", sheet.title.c_str(), SDL_GetError());
        return false;
    }
    // Closing the box without a button is its escape answer: the non-default one.
    *returnCode = chosen == -2 ? NSAlertOtherReturn : chosen;
    return true;
}

// Never null: the setter turns null back into the message box, so AnswerSheet can call it
// unchecked.
AlertSheetAnswerFunction gAnswerSheet = &AskWithMessageBox;
}

int CGWindowLevelForKey(int key)
{
    return key == kCGMainMenuWindowLevelKey ? 24 : 0;
}

void SetAlertSheetAnswerFunction(AlertSheetAnswerFunction answer)
{
    gAnswerSheet = answer != nullptr ? answer : &AskWithMessageBox;
}

// Only records the question: the texts are copied into the window's sheet, and the box appears
// when AnswerSheet runs. The delegate is held as a bare pointer and must live until then.
void NSBeginAlertSheet(const char* title, const char* defaultButton, const char* alternateButton, const char* otherButton,
    NSWindow& window, NSAlertSheetDelegate* delegate, const char* message)
{
    AlertSheet sheet;
    sheet.title = title != nullptr ? title : "";
    sheet.defaultButton = defaultButton != nullptr ? defaultButton : "";
    sheet.alternateButton = alternateButton != nullptr ? alternateButton : "";
    sheet.otherButton = otherButton != nullptr ? otherButton : "";
    sheet.message = message != nullptr ? message : "";
    sheet.delegate = delegate;
    window.AttachSheet(sheet);
}

// The last two arguments are ignored. If SDL's video or the window cannot be had, the object still
// exists with a null m_Window and ID 0, so the methods that use m_Window test it first.
NSWindow::NSWindow(CGRect contentRect, unsigned styleMask, int, bool)
    : m_Window(nullptr)
    , m_WindowID(0)
    , m_StyleMask(styleMask)
    , m_CollectionBehavior(NSWindowCollectionBehaviorDefault)
    , m_Level(0)
    , m_AcceptsMouseMoved(false)
    , m_Delegate(nullptr)
    , m_ContentView(nullptr)
    , m_PendingCount(0)
    , m_HasSheet(false)
    , m_WindowedX(0)
    , m_WindowedY(0)
{
    if (!StartSDLVideo())
    {
        printf_console("Window: SDL2 video: %s\n", SDL_GetError());
        return;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (styleMask & NSResizableWindowMask)
        flags |= SDL_WINDOW_RESIZABLE;
    // Resizable alone asks for no title bar, so a mask of 0 or just that bit gives a borderless
    // window.
    if (styleMask == NSBorderlessWindowMask || (styleMask & ~NSResizableWindowMask) == 0)
        flags |= SDL_WINDOW_BORDERLESS;
    // The cast cuts off fractions, so a width of 0.5 would become 0; at least one pixel is asked
    // for.
    const int width = std::max(1, (int)contentRect.size.x);
    const int height = std::max(1, (int)contentRect.size.y);
    // SDL wants the top edge: on a display 1080 high, a rectangle at y 200 and 600 high has its
    // top at 1080 - 800 = 280.
    const int top = MainDisplayHeight() - (int)(contentRect.origin.y + contentRect.size.y);
    SDL_Window* window = SDL_CreateWindow("", (int)contentRect.origin.x, top, width, height, flags);
    if (window == nullptr)
    {
        printf_console("Window: SDL2 window: %s\n", SDL_GetError());
        return;
    }
    m_Window = window;
    m_WindowID = SDL_GetWindowID(window);
    gWindows.push_back(this);
}

NSWindow::~NSWindow()
{
    // A window whose creation failed was never listed, so not finding it is normal. The content
    // view and the delegate are not deleted here.
    auto found = std::find(gWindows.begin(), gWindows.end(), this);
    if (found != gWindows.end())
        gWindows.erase(found);
    if (m_Window != nullptr)
        SDL_DestroyWindow((SDL_Window*)m_Window);
}

NSWindow* NSWindow::FromWindowNumber(uint32_t windowNumber)
{
    for (NSWindow* window : gWindows)
    {
        if (window->m_WindowID == windowNumber && windowNumber != 0)
            return window;
    }
    return nullptr;
}

void NSWindow::GetWindowNumbers(dynamic_array<uint32_t>& numbers)
{
    numbers.clear();
    for (const NSWindow* window : gWindows)
        numbers.push_back(window->m_WindowID);
}

CGRect NSWindow::frame() const
{
    return NSWindowFrame(m_WindowID);
}

CGRect NSWindow::screenFrame() const
{
    // SDL answers a negative index on an error; display 0 is used then, as for a missing window.
    const int display = m_Window != nullptr ? SDL_GetWindowDisplayIndex((SDL_Window*)m_Window) : 0;
    CGRect screen = CGDisplayBounds(display < 0 ? 0 : (uint32_t)display);
    // Turned into Cocoa's direction around the main display: with that one 1080 high, a second
    // display 900 high at y 0 gets 1080 - 900 = 180.
    screen.origin.y = MainDisplayHeight() - (screen.origin.y + screen.size.y);
    return screen;
}

void NSWindow::setFrame(CGRect frame, bool, bool)
{
    if (m_Window == nullptr)
        return;
    // SDL reports the new size with a window event, which tells the delegate.
    SDL_SetWindowSize((SDL_Window*)m_Window, std::max(1, (int)frame.size.x), std::max(1, (int)frame.size.y));
    // Must follow the resize, since setFrameOrigin reads the height back: for y 200 and a new
    // height of 600 on a 1080 display the top is 280; with an old height of 400 it would land at
    // 480.
    setFrameOrigin(frame.origin);
}

void NSWindow::setFrameOrigin(CGPoint origin)
{
    if (m_Window == nullptr)
        return;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize((SDL_Window*)m_Window, &width, &height);
    SDL_SetWindowPosition((SDL_Window*)m_Window, (int)origin.x, MainDisplayHeight() - ((int)origin.y + height));
}

void NSWindow::setStyleMask(unsigned styleMask)
{
    m_StyleMask = styleMask;
    if (m_Window == nullptr)
        return;
    SDL_SetWindowResizable((SDL_Window*)m_Window, (styleMask & NSResizableWindowMask) ? SDL_TRUE : SDL_FALSE);
    // The resizable and full-screen bits say nothing about a frame; any other bit calls for a
    // border.
    const bool bordered = (styleMask & ~(NSResizableWindowMask | NSFullScreenWindowMask)) != 0;
    SDL_SetWindowBordered((SDL_Window*)m_Window, bordered ? SDL_TRUE : SDL_FALSE);
}

void NSWindow::setLevel(int level)
{
    m_Level = level;
    if (m_Window != nullptr && level > 0)
        SDL_SetWindowAlwaysOnTop((SDL_Window*)m_Window, SDL_TRUE);
}

void NSWindow::setTitle(const std::string& title)
{
    m_Title = title;
    if (m_Window != nullptr)
        SDL_SetWindowTitle((SDL_Window*)m_Window, title.c_str());
}

// The window does not own the view. It stamps its number on it, which is 0 if SDL made no window.
void NSWindow::setContentView(NSResponderView* view)
{
    m_ContentView = view;
    if (view != nullptr)
        view->windowID = m_WindowID;
}

void NSWindow::makeKeyAndOrderFront()
{
    if (m_Window == nullptr)
        return;
    SDL_ShowWindow((SDL_Window*)m_Window);
    SDL_RaiseWindow((SDL_Window*)m_Window);
}

bool NSWindow::isVisible() const
{
    return m_Window != nullptr && (SDL_GetWindowFlags((SDL_Window*)m_Window) & SDL_WINDOW_SHOWN) != 0;
}

// Only hides: the SDL window and the entry in gWindows remain until destruction, so
// makeKeyAndOrderFront can show it again.
void NSWindow::close()
{
    if (m_Window != nullptr)
        SDL_HideWindow((SDL_Window*)m_Window);
}

void NSWindow::toggleFullScreen()
{
    if (m_Window == nullptr)
        return;
    SDL_Window* window = (SDL_Window*)m_Window;
    const bool entering = (m_StyleMask & NSFullScreenWindowMask) == 0;
    if (entering)
    {
        Notify(kWillEnterFullScreen);
        // A borderless window over the whole display: X servers without a window manager
        // ignore the desktop full-screen state, and with one it looks the same.
        SDL_GetWindowPosition(window, &m_WindowedX, &m_WindowedY);
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display, &bounds) != 0)
        {
            printf_console("Window: SDL2 display bounds: %s\n", SDL_GetError());
            return;
        }
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowResizable(window, SDL_FALSE);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
        SDL_RaiseWindow(window);
        // Only this bit changes; the others still describe the windowed look, and leaving full
        // screen rebuilds border and resizing from them.
        m_StyleMask |= NSFullScreenWindowMask;
        Notify(kDidEnterFullScreen);
        return;
    }
    m_StyleMask &= ~NSFullScreenWindowMask;
    setStyleMask(m_StyleMask);
    SDL_SetWindowPosition(window, m_WindowedX, m_WindowedY);
    Notify(kDidExitFullScreen);
}

// Queues in order for DeliverPendingNotifications, so the delegate is not called in the middle of
// a change. With kMaxPending waiting, further ones are dropped.
void NSWindow::Notify(Notification notification)
{
    // A window's notifications are few between two passes; more would mean nobody delivers them.
    if (m_PendingCount == kMaxPending)
        return;
    m_Pending[m_PendingCount++] = notification;
}

void NSWindow::DeliverPendingNotifications()
{
    // Delivered from a copy: a delegate's answer may queue new ones for the next pass.
    Notification pending[kMaxPending];
    const int count = m_PendingCount;
    std::copy(m_Pending, m_Pending + count, pending);
    // Emptied before the first call, so what a delegate queues starts a new batch instead of being
    // wiped afterwards.
    m_PendingCount = 0;
    for (int i = 0; i < count; ++i)
    {
        // Without a delegate the notifications are dropped, not saved for a later one.
        if (m_Delegate == nullptr)
            continue;
        switch (pending[i])
        {
        case kWillEnterFullScreen: m_Delegate->windowWillEnterFullScreen(*this); break;
        case kDidEnterFullScreen: m_Delegate->windowDidEnterFullScreen(*this); break;
        case kDidExitFullScreen: m_Delegate->windowDidExitFullScreen(*this); break;
        case kDidResize: m_Delegate->windowDidResize(*this); break;
        }
    }
}

// While a sheet is attached a second one is dropped, and its delegate hears nothing.
void NSWindow::AttachSheet(const AlertSheet& sheet)
{
    // One sheet at a time, as Cocoa's windows have.
    if (m_HasSheet)
        return;
    m_Sheet = sheet;
    m_HasSheet = true;
}

void NSWindow::AnswerSheet()
{
    if (!m_HasSheet)
        return;
    int returnCode = NSAlertOtherReturn;
    // No answer keeps the sheet attached, and the next call asks again.
    if (!gAnswerSheet(m_Sheet, &returnCode))
        return;
    // Detached first: the delegate sees a window without a sheet.
    NSAlertSheetDelegate* delegate = m_Sheet.delegate;
    // The delegate was read out before this because sheetDidEnd may attach another sheet, which
    // AttachSheet accepts only once this flag is down.
    m_HasSheet = false;
    if (delegate != nullptr)
        delegate->sheetDidEnd(*this, returnCode);
}

// Asks the delegate, which may refuse; calling close directly skips that question. With no
// delegate the window closes.
void NSWindow::performClose()
{
    if (m_Delegate != nullptr && !m_Delegate->windowShouldClose(*this))
        return;
    close();
}

void NSWindow::HandleWindowEvent(const SDL_WindowEvent& event)
{
    switch (event.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
        performClose();
        break;
    // SDL sends this for resizes by the program as well as by the user, so a new size from
    // setFrame reaches the delegate too.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        Notify(kDidResize);
        break;
    default:
        break;
    }
}

void NSWindow::sendEvent(const NSEvent& event)
{
    NSResponder* view = m_ContentView;
    if (view == nullptr)
        return;
    switch (event.type)
    {
    case NSScrollWheel: view->scrollWheel(event); break;
    case NSFlagsChanged: view->flagsChanged(event); break;
    case NSKeyUp: view->keyUp(event); break;
    case NSKeyDown: view->keyDown(event); break;
    case NSOtherMouseUp: view->otherMouseUp(event); break;
    case NSOtherMouseDragged: view->otherMouseDragged(event); break;
    case NSOtherMouseDown: view->otherMouseDown(event); break;
    case NSRightMouseUp: view->rightMouseUp(event); break;
    case NSRightMouseDragged: view->rightMouseDragged(event); break;
    case NSRightMouseDown: view->rightMouseDown(event); break;
    case NSLeftMouseUp: view->mouseUp(event); break;
    case NSMouseMoved:
        // Plain moves are passed on only when the window accepts them; drags do not depend on the
        // flag.
        if (m_AcceptsMouseMoved)
            view->mouseMoved(event);
        break;
    case NSLeftMouseDragged: view->mouseDragged(event); break;
    case NSLeftMouseDown: view->mouseDown(event); break;
    default: break;
    }
}
