// ScreenManager: the one screen manager: the current and requested resolution, full-screen state,
// focus and the cursor's visibility, lock and position in the window. Requests made during a
// frame are applied once per frame, after present.
#pragma once

class ScreenManager
{
public:
    struct Resolution
    {
        int width = 0;
        int height = 0;
        int refreshRate = 0;
    };

    ScreenManager();
    virtual ~ScreenManager() {}

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool IsFullScreen() const { return m_FullScreen; }
    bool GetIsFocused() const { return m_Focused; }
    void SetIsFocused(bool focused) { m_Focused = focused; }
    Resolution GetCurrentResolution() const;

    virtual bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate);
    // Recorded now, applied by SetRequestedResolution.
    void RequestResolution(int width, int height, bool fullscreen, int refreshRate);
    void SetRequestedResolution();
    bool HasResolutionRequest() const { return m_ResolutionRequested; }
    // Batch mode has no window: nothing to switch.
    virtual bool SwitchToBatchmode() { return true; }

    void SetShowCursor(bool show) { m_ShowCursor = show; }
    bool GetShowCursor() const { return m_ShowCursor; }
    void SetLockCursor(bool lock) { m_CursorLocked = lock && m_AllowCursorLock; }
    bool GetLockCursor() const { return m_CursorLocked; }
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    void SetCursorInsideWindow(bool inside) { m_CursorInWindow = inside; }
    bool GetCursorInsideWindow() const { return m_CursorInWindow; }

protected:
    int m_Width;
    int m_Height;
    bool m_FullScreen;
    bool m_Focused;
    bool m_ShowCursor;
    bool m_CursorLocked;
    bool m_AllowCursorLock;
    bool m_CursorInWindow;
    bool m_ResolutionRequested;
    Resolution m_Requested;
    bool m_RequestedFullScreen;
};

ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();
void InitScreenManager();
void ReleaseScreenManager();
