// ScreenManager: the one screen manager: the current and requested resolution, full-screen state,
// focus and the cursor's visibility, lock and position in the window. Requests made during a
// frame are applied once per frame, after present.
#pragma once

#include "Runtime/Math/Vector2.h"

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

    // Called after each resolution or full-screen switch; null removes it.
    typedef void (*DidSwitchResolutionsCallback)();
    void RegisterDidSwitchResolutions(DidSwitchResolutionsCallback callback) { m_DidSwitchResolutions = callback; }
    // The display the player uses (0, the main one, until one is chosen).
    virtual int GetDisplayID() const { return 0; }
    // The player window's content area: its top-left corner in global display coordinates, and
    // display size over content size; (0, 0) and (1, 1) while there is no player window.
    virtual Vector2f GetMouseOrigin() const { return Vector2f(0.0f, 0.0f); }
    virtual Vector2f GetMouseScale() const { return Vector2f(1.0f, 1.0f); }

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
    DidSwitchResolutionsCallback m_DidSwitchResolutions;
};

ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();
void InitScreenManager();
// Puts a screen manager made elsewhere (a test's) in place of the current one, which is
// released; null releases the current one.
void SetScreenManager(ScreenManager* screen);
void ReleaseScreenManager();
