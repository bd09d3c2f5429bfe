// Not a test of its own: the player tests start this case beside a windowed player, on the same
// X server, to answer the player's start-up dialog from outside it. It waits for the window whose
// title ends in " Configuration", clicks its Play button until the window goes, and fails when no
// such window showed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "PlatformDependent/OSX/ScreenSelector.h"

#include <X11/Xlib.h>

namespace
{
// A window may go between the tree's answer and the next request about it (the dialog's own as
// it closes): such a request fails and the search goes on, where Xlib's own handler would end
// the process.
int IgnoreGoneWindows(Display*, XErrorEvent*)
{
    return 0;
}

bool TitleEndsWith(Display* display, Window window, const char* ending)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr)
        return false;
    const std::string title(name);
    XFree(name);
    const size_t length = strlen(ending);
    return title.size() >= length && title.compare(title.size() - length, length, ending) == 0;
}

// The first window below the given one, depth first, whose title ends so; 0 for none.
Window FindWindow(Display* display, Window parent, const char* ending)
{
    Window root = 0;
    Window parentOfParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = TitleEndsWith(display, children[i], ending) ? children[i] : FindWindow(display, children[i], ending);
    if (children != nullptr)
        XFree(children);
    return found;
}

// The pointer moved to the point, then the left button pressed and released there.
void ClickAt(Display* display, Window window, int x, int y)
{
    const struct
    {
        int type;
        long mask;
    } steps[] = { { MotionNotify, PointerMotionMask }, { ButtonPress, ButtonPressMask }, { ButtonRelease, ButtonReleaseMask } };
    for (const auto& step : steps)
    {
        // The motion and button events share their leading fields' layout.
        XEvent event;
        memset(&event, 0, sizeof(event));
        event.xbutton.type = step.type;
        event.xbutton.display = display;
        event.xbutton.window = window;
        event.xbutton.root = DefaultRootWindow(display);
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.same_screen = True;
        if (step.type != MotionNotify)
        {
            event.xbutton.button = Button1;
            event.xbutton.state = step.type == ButtonRelease ? Button1Mask : 0;
        }
        XSendEvent(display, window, True, step.mask, &event);
    }
    XFlush(display);
}
}

TEST(ConfigurationDialogClicker, DISABLED_ClicksPlay)
{
    Display* display = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (display == nullptr && std::chrono::steady_clock::now() < deadline)
    {
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(nullptr, display);
    XSetErrorHandler(IgnoreGoneWindows);
    const Rectf play = ScreenSelectorLayout::PlayButton();
    bool clicked = false;
    while (std::chrono::steady_clock::now() < deadline)
    {
        const Window dialog = FindWindow(display, DefaultRootWindow(display), " Configuration");
        if (dialog == 0 && clicked)
            break;
        if (dialog != 0)
        {
            ClickAt(display, dialog, (int)(play.x + play.width * 0.5f), (int)(play.y + play.height * 0.5f));
            clicked = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    XCloseDisplay(display);
    EXPECT_TRUE(clicked) << "no configuration dialog showed";
}
