// ScreenManagerOSX: the screen manager's display layer: the chosen display's modes as a
// resolution list, capturing the display and switching its mode, the bookkeeping after a mode
// change, and the system cursor's visibility and lock.
#pragma once

#include <cstdint>

#include "PlatformDependent/Linux/GraphicsContextGL.h"
#include "Runtime/Graphics/ScreenManager.h"

class ScreenManagerOSX : public ScreenManager
{
public:
    typedef GraphicsContextHandle ContextHandle;
    // The empty list of the mode-change hooks; nobody reads it.
    typedef dynamic_array<int> ModeList;

    ScreenManagerOSX();

    Resolution GetCurrentResolution() const override;
    bool GetShowCursor() const override { return m_ShowCursor; }
    void SetShowCursor(bool show) override;
    bool GetLockCursor() const override { return m_LockCursor; }
    void SetLockCursor(bool lock) override;
    int GetDisplayID() const override { return (int)m_DisplayID; }

    // The chosen display's 32-bit modes that the player settings' aspect ratios accept, each size
    // once, sorted by width then height. The current mode is listed when nothing else qualifies.
    Resolutions GetResolutions(int preferredRefreshRate, bool onlyUpToDesktop) const override;
    // Leaves any full-screen mode: normal system UI, the context off its drawable, displays free.
    virtual void ReleaseMode();

    uint32_t GetDisplayIDValue() const { return m_DisplayID; }
    // The start-up dialog chooses the display it was shown on.
    void SetDisplayID(uint32_t displayID) { m_DisplayID = displayID; }
    void WillChangeMode(const ModeList&) {}
    void DidChangeScreenMode(int width, int height, bool fullscreen, ContextHandle context, const ModeList& modes);
    bool SetFullscreenMode(ContextHandle context, int width, int height, int refreshRate);
    bool SetFullscreenResolutionRobustly(int& width, int& height, int refreshRate, bool onlyUpToDesktop, ContextHandle context);

    // Until the first mode is set, a display without modes cannot run the player at all.
    bool HasSetFirstMode() const { return m_HasSetFirstMode; }
    Resolution GetDesktopResolution() const;

protected:
    uint32_t m_DisplayID;
    bool m_ShowCursor;
    bool m_LockCursor;
    bool m_CursorVisible;
    int m_DesktopWidth;
    int m_DesktopHeight;
    int m_DesktopRefreshRate;
    int m_LockPointX;
    int m_LockPointY;
    bool m_HasSetFirstMode;
};
