// A simulated display for the screen manager's tests: a mode list the test writes, a current mode,
// switches that succeed or fail by the test's choice, and a record of what was asked of it.
// It takes the place of SDL's displays while it lives.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/DisplayServices.h"
#include "Runtime/Utilities/Word.h"

class SimulatedDisplay : public DisplayServicesBacking
{
public:
    SimulatedDisplay() { SetDisplayServicesBacking(this); }
    ~SimulatedDisplay() override
    {
        SetDisplayServicesBacking(nullptr);
        CGReleaseAllDisplays();
        SetSystemUIMode(kUIModeNormal, 1);
    }

    static CGDisplayMode Mode(int width, int height, double refreshRate, int bitsPerPixel = 32, bool safe = true)
    {
        CGDisplayMode mode;
        mode.width = width;
        mode.height = height;
        mode.refreshRate = refreshRate;
        mode.bitsPerPixel = bitsPerPixel;
        mode.safeForHardware = safe;
        return mode;
    }

    CGRect GetBounds(CGDirectDisplayID display) override
    {
        CGRect bounds = {};
        if (display == 0)
        {
            bounds.size.x = boundsWidth;
            bounds.size.y = boundsHeight;
        }
        return bounds;
    }
    void GetModes(CGDirectDisplayID display, dynamic_array<CGDisplayMode>& out) override
    {
        out.clear();
        if (display != 0)
            return;
        for (const CGDisplayMode& mode : modes)
            out.push_back(mode);
    }
    bool GetCurrentMode(CGDirectDisplayID display, CGDisplayMode& mode) override
    {
        if (display != 0 || !hasCurrent)
            return false;
        mode = current;
        return true;
    }
    bool SetMode(CGDirectDisplayID, const CGDisplayMode& mode) override
    {
        log.push_back(Format("SetMode %dx%d@%d", mode.width, mode.height, (int)mode.refreshRate));
        if (failSwitches || std::find(refusedWidths.begin(), refusedWidths.end(), mode.width) != refusedWidths.end())
            return false;
        current = mode;
        return true;
    }
    bool EnterFullScreen(CGDirectDisplayID, CGLContextObj) override
    {
        log.push_back("EnterFullScreen");
        return !failFullScreen;
    }
    void LeaveFullScreen(CGLContextObj) override {}
    void SetCursorVisible(bool visible) override { log.push_back(visible ? "ShowCursor" : "HideCursor"); }
    void WarpCursor(CGPoint point) override { log.push_back(Format("Warp %d,%d", (int)point.x, (int)point.y)); }
    void SetCursorAssociated(bool associated) override { log.push_back(associated ? "Associate" : "Detach"); }

    std::vector<CGDisplayMode> modes;
    CGDisplayMode current = Mode(1280, 1024, 60);
    bool hasCurrent = true;
    bool failSwitches = false;
    // Modes of these widths are listed but refuse the switch.
    std::vector<int> refusedWidths;
    bool failFullScreen = false;
    int boundsWidth = 1280;
    int boundsHeight = 1024;
    std::vector<std::string> log;
};
