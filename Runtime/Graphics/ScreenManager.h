// ScreenManager: what the engine and the scripts know about the screen: the rendering surface's
// size, full screen, the cursor's visibility and lock, the orientation, and a pending resolution
// request, which the player loop applies once per frame after present. The player creates the
// platform screen manager (PlatformDependent/OSX) through InitScreenManager.
#pragma once

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Vector2.h"

enum EnabledOrientation
{
    kAutorotateToPortrait = 1,
    kAutorotateToPortraitUpsideDown = 2,
    kAutorotateToLandscapeLeft = 4,
    kAutorotateToLandscapeRight = 8
};

enum ScreenOrientation
{
    kScreenOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4
};

class ScreenManager
{
public:
    struct Resolution
    {
        int width = 0;
        int height = 0;
        // Hz; 0 when the display reports none.
        int refreshRate = 0;
    };
    typedef dynamic_array<Resolution> Resolutions;

    ScreenManager();
    virtual ~ScreenManager() {}

    // Applies the request of this frame (the player loop calls it after present).
    virtual void SetRequestedResolution();
    // The windowless surface takes any positive size at once; the platform manager switches.
    virtual bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate);
    virtual Resolutions GetResolutions(int preferredRefreshRate, bool onlyUpToDesktop) const;
    virtual Resolution GetCurrentResolution() const;
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool) {}
    virtual bool GetLockCursor() const { return false; }
    virtual void SetLockCursor(bool) {}
    virtual bool GetAllowLayeredRendering() const { return true; }
    virtual void SetAllowLayeredRendering(bool) {}
    virtual int GetScreenTimeout() const { return -1; }
    virtual void SetScreenTimeout(int) {}
    virtual bool GetIsFocused() const { return true; }
    virtual void SetIsFocused(bool) {}
    virtual bool GetCursorInsideWindow() const { return m_CursorInWindow; }
    // Stores the flag and re-applies the visibility rule, which depends on it.
    virtual void SetCursorInsideWindow(bool inside);
    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullScreen() const { return m_IsFullScreen; }
    virtual ScreenOrientation GetScreenOrientation() const { return (ScreenOrientation)m_ScreenOrientation; }
    virtual void SetScreenOrientation(ScreenOrientation orientation) { m_ScreenOrientation = orientation; }
    virtual void SetupScreenManagerEditor(float width, float height);

    // Batch mode has no window: a 640 x 480 surface that nothing shows.
    virtual bool SwitchToBatchmode();
    // Before every present: the platform manager prepares the stretch of a down-scaled frame.
    virtual void SetBlitMaterial() {}
    // The display the player uses (0, the main one, until one is chosen).
    virtual int GetDisplayID() const { return 0; }
    // The player window's content area: its top-left corner in global display coordinates, and
    // rendered pixels per window point; (0, 0) and (1, 1) while there is no player window.
    virtual Vector2f GetMouseOrigin() const { return Vector2f(0.0f, 0.0f); }
    virtual Vector2f GetMouseScale() const { return Vector2f(1.0f, 1.0f); }

    // Recorded only; SetRequestedResolution applies it at the end of the frame.
    void RequestResolution(int width, int height, bool fullscreen, int refreshRate);
    void RequestSetFullscreen(bool fullscreen);
    bool HasFullscreenRequested() const { return m_RequestedFullscreen == 1; }
    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    int GetRequestedFullscreen() const { return m_RequestedFullscreen; }
    int GetRequestedRefreshRate() const { return m_RequestedRefreshRate; }

    // Called after each resolution switch; one slot, null removes it.
    typedef void (*DidSwitchResolutionsCallback)();
    void RegisterDidSwitchResolutions(DidSwitchResolutionsCallback callback) { m_DidSwitchResolutions = callback; }
    void SetIsFullScreenImmediate(bool fullscreen);

    void SetAllowCursorHide(bool allow);
    bool GetAllowCursorHide() const { return m_AllowCursorHide; }
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }

    void SetIsOrientationEnabled(EnabledOrientation orientation, bool enabled);
    bool GetIsOrientationEnabled(EnabledOrientation orientation) const { return (m_EnabledOrientations & orientation) != 0; }
    void EnableOrientationsFromPlayerSettings();
    void SetConcreteOrientationFromPlayerSettings(int orientation);
    void RequestConcreteOrientationFromPlayerSettings(int orientation);
    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    // Scripts store any value; nothing on this platform turns the screen to it.
    void SetRequestedOrientation(int orientation) { m_RequestedOrientation = orientation; }

    // The index of the entry nearest to width x height (refresh rates ignored), the first of
    // equals; -1 for an empty list.
    int FindClosestResolution(const Resolutions& resolutions, int width, int height) const;

protected:
    void CallDidSwitchResolutions();

    int m_RequestedWidth;
    int m_RequestedHeight;
    // -1 no request, 0 windowed, 1 full screen.
    int m_RequestedFullscreen;
    int m_RequestedRefreshRate;
    DidSwitchResolutionsCallback m_DidSwitchResolutions;
    bool m_AllowCursorHide;
    bool m_AllowCursorLock;
    bool m_CursorInWindow;
    bool m_IsFullScreen;
    // Batch mode has no window: a script's resolution or quality request is not applied.
    bool m_Batchmode;
    int m_Width;
    int m_Height;
    int m_EnabledOrientations;
    int m_ScreenOrientation;
    int m_RequestedOrientation;
};

// Merges one display mode into a resolution list that holds each size once: with a preferred
// rate an entry takes a new rate only when it is the preferred one; without (0), the higher.
void AddResolutionOrReplace(const ScreenManager::Resolution& resolution, ScreenManager::Resolutions& resolutions, int preferredRefreshRate);

ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();
// Creates the platform screen manager, the one the player uses.
void InitScreenManager();
// Puts a screen manager made elsewhere (a test's) in place of the current one, which is
// released; null releases the current one.
void SetScreenManager(ScreenManager* screen);
void ReleaseScreenManager();
