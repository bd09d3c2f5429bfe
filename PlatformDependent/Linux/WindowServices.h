// The window layer the player window uses (NSWindow, its delegate, its content view's event
// methods, the alert sheet) over SDL2 windows. Frames are Cocoa's: origin at the bottom-left of
// the main display, y up. X servers without a window manager draw no title bar, so a window's
// frame and its content rectangle are the same here.
#pragma once

#include <cstdint>
#include <string>

#include "PlatformDependent/Linux/WindowEvents.h"
#include "Runtime/Containers/dynamic_array.h"

struct SDL_WindowEvent;
class NSWindow;

enum
{
    NSBorderlessWindowMask = 0,
    NSTitledWindowMask = 1,
    NSClosableWindowMask = 2,
    NSMiniaturizableWindowMask = 4,
    NSResizableWindowMask = 8,
    NSFullScreenWindowMask = 1 << 14
};
enum { NSBackingStoreBuffered = 2 };
enum
{
    NSWindowCollectionBehaviorDefault = 0,
    NSWindowCollectionBehaviorFullScreenPrimary = 128
};
// The window level of a level key; key 8 is the main menu's.
enum { kCGMainMenuWindowLevelKey = 8 };
int CGWindowLevelForKey(int key);

// The event methods of a view; each does nothing unless overridden.
class NSResponder
{
public:
    virtual ~NSResponder() {}
    virtual void scrollWheel(const NSEvent&) {}
    virtual void flagsChanged(const NSEvent&) {}
    virtual void keyUp(const NSEvent&) {}
    virtual void keyDown(const NSEvent&) {}
    virtual void otherMouseUp(const NSEvent&) {}
    virtual void otherMouseDragged(const NSEvent&) {}
    virtual void otherMouseDown(const NSEvent&) {}
    virtual void rightMouseUp(const NSEvent&) {}
    virtual void rightMouseDragged(const NSEvent&) {}
    virtual void rightMouseDown(const NSEvent&) {}
    virtual void mouseUp(const NSEvent&) {}
    virtual void mouseMoved(const NSEvent&) {}
    virtual void mouseDragged(const NSEvent&) {}
    virtual void mouseDown(const NSEvent&) {}
};

// A view that takes events: a window's content view.
class NSResponderView : public NSView, public NSResponder
{
};

class NSWindowDelegate
{
public:
    virtual ~NSWindowDelegate() {}
    virtual bool windowShouldClose(NSWindow&) { return true; }
    virtual void windowWillEnterFullScreen(NSWindow&) {}
    virtual void windowDidEnterFullScreen(NSWindow&) {}
    virtual void windowDidExitFullScreen(NSWindow&) {}
    virtual void windowDidResize(NSWindow&) {}
};

// Return codes of an alert sheet's buttons.
enum
{
    NSAlertDefaultReturn = 1,
    NSAlertAlternateReturn = 0,
    NSAlertOtherReturn = -1
};

class NSAlertSheetDelegate
{
public:
    virtual ~NSAlertSheetDelegate() {}
    virtual void sheetDidEnd(NSWindow& window, int returnCode) = 0;
};

struct AlertSheet
{
    std::string title;
    std::string defaultButton;
    std::string alternateButton;
    std::string otherButton;
    std::string message;
    NSAlertSheetDelegate* delegate = nullptr;
};

// Who answers a sheet: true and the return code once a button was chosen, false while the
// sheet stays up. By default an SDL message box asks the person, modal until answered.
typedef bool (*AlertSheetAnswerFunction)(const AlertSheet& sheet, int* returnCode);
void SetAlertSheetAnswerFunction(AlertSheetAnswerFunction answer);
// Buttons left empty are not shown. The answer comes on a later pass of the run loop.
void NSBeginAlertSheet(const char* title, const char* defaultButton, const char* alternateButton, const char* otherButton,
    NSWindow& window, NSAlertSheetDelegate* delegate, const char* message);

class NSWindow
{
public:
    // Hidden until ordered front; false from IsValid when SDL could make no window.
    NSWindow(CGRect contentRect, unsigned styleMask, int backing, bool defer);
    ~NSWindow();
    bool IsValid() const { return m_Window != nullptr; }

    // SDL's window and its number, the one events carry.
    void* GetSDLWindow() const { return m_Window; }
    uint32_t windowNumber() const { return m_WindowID; }
    static NSWindow* FromWindowNumber(uint32_t windowNumber);
    // The numbers of every window that exists now.
    static void GetWindowNumbers(dynamic_array<uint32_t>& numbers);

    CGRect frame() const;
    CGRect contentRect() const { return frame(); }
    // The frame of the screen the window is on.
    CGRect screenFrame() const;
    void setFrame(CGRect frame, bool display, bool animate);
    void setFrameOrigin(CGPoint origin);

    unsigned styleMask() const { return m_StyleMask; }
    void setStyleMask(unsigned styleMask);
    unsigned collectionBehavior() const { return m_CollectionBehavior; }
    void setCollectionBehavior(unsigned behavior) { m_CollectionBehavior = behavior; }
    int level() const { return m_Level; }
    void setLevel(int level);
    const std::string& title() const { return m_Title; }
    void setTitle(const std::string& title);
    void setAcceptsMouseMovedEvents(bool accepts) { m_AcceptsMouseMoved = accepts; }
    void setBackgroundColorBlack() {}
    void setOptimizedDrawing(bool) {}

    NSWindowDelegate* delegate() const { return m_Delegate; }
    void setDelegate(NSWindowDelegate* delegate) { m_Delegate = delegate; }
    NSResponderView* contentView() const { return m_ContentView; }
    // The window does not own the view.
    void setContentView(NSResponderView* view);
    void makeFirstResponder(NSResponderView*) {}
    void makeKeyAndOrderFront();
    bool isVisible() const;
    void close();

    // Enters or leaves system full screen at once; the delegate hears of it on the run loop's
    // next pass, as after Cocoa's animation.
    void toggleFullScreen();
    const AlertSheet* attachedSheet() const { return m_HasSheet ? &m_Sheet : nullptr; }

    // From the run loop: SDL's window events, the delegate's pending notifications, a sheet.
    void HandleWindowEvent(const SDL_WindowEvent& event);
    void DeliverPendingNotifications();
    void AnswerSheet();
    // The close button: the delegate may refuse.
    void performClose();
    // Events the application passes on: to the content view's method for the type.
    void sendEvent(const NSEvent& event);

    void AttachSheet(const AlertSheet& sheet);

private:
    enum Notification { kWillEnterFullScreen, kDidEnterFullScreen, kDidExitFullScreen, kDidResize };
    void Notify(Notification notification);

    void* m_Window;
    uint32_t m_WindowID;
    unsigned m_StyleMask;
    unsigned m_CollectionBehavior;
    int m_Level;
    bool m_AcceptsMouseMoved;
    std::string m_Title;
    NSWindowDelegate* m_Delegate;
    NSResponderView* m_ContentView;
    // Notifications not yet delivered, in order; a few at most.
    enum { kMaxPending = 8 };
    Notification m_Pending[kMaxPending];
    int m_PendingCount;
    bool m_HasSheet;
    AlertSheet m_Sheet;
    // Where the window stood before it went full screen.
    int m_WindowedX;
    int m_WindowedY;
};
