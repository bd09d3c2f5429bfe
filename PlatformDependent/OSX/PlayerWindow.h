// The player window's content view, which draws with the screen manager's context and hands every
// event to the application delegate first, and the window's delegate, which turns closing,
// resizing and system full screen into screen-manager calls and asks before quitting.
#pragma once

#include "PlatformDependent/Linux/CGLContexts.h"
#include "PlatformDependent/Linux/WindowServices.h"

class PlayerWindowView : public NSResponderView
{
public:
    explicit PlayerWindowView(const CGRect& frameRect);
    ~PlayerWindowView() override;

    // The view's window becomes the context's drawable.
    void setContext(CGLContextObj context, NSWindow& window);
    CGLContextObj openGLContext() const { return m_OpenGLContext; }

    void scrollWheel(const NSEvent& event) override { Offer(event); }
    void flagsChanged(const NSEvent& event) override { Offer(event); }
    void keyUp(const NSEvent& event) override { Offer(event); }
    void keyDown(const NSEvent& event) override { Offer(event); }
    void otherMouseUp(const NSEvent& event) override { Offer(event); }
    void otherMouseDragged(const NSEvent& event) override { Offer(event); }
    void otherMouseDown(const NSEvent& event) override { Offer(event); }
    void rightMouseUp(const NSEvent& event) override { Offer(event); }
    void rightMouseDragged(const NSEvent& event) override { Offer(event); }
    void rightMouseDown(const NSEvent& event) override { Offer(event); }
    void mouseUp(const NSEvent& event) override { Offer(event); }
    void mouseMoved(const NSEvent& event) override { Offer(event); }
    void mouseDragged(const NSEvent& event) override { Offer(event); }
    void mouseDown(const NSEvent& event) override { Offer(event); }

private:
    // The application delegate consumes the event or the view's default (nothing) handles it.
    void Offer(const NSEvent& event);

    CGLContextObj m_OpenGLContext;
};

class PlayerWindowDelegate : public NSWindowDelegate, public NSAlertSheetDelegate
{
public:
    // Asks "Do you really want to quit?" on a sheet and keeps the window open.
    bool windowShouldClose(NSWindow& window) override;
    void sheetDidEnd(NSWindow& window, int returnCode) override { sheetDidEndShouldQuit(window, returnCode); }
    void sheetDidEndShouldQuit(NSWindow& window, int returnCode);
    void windowWillEnterFullScreen(NSWindow& window) override;
    void windowDidEnterFullScreen(NSWindow& window) override;
    void windowDidExitFullScreen(NSWindow& window) override;
    void windowDidResize(NSWindow& window) override;
};
