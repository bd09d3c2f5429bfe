// ScreenManagerOSXStandalone: the screen manager the player creates. It owns the player window
// and its view, rebuilds the OpenGL context at every resolution switch, puts the game full
// screen by display capture or as a full-screen window, remembers the last resolution in the
// player preferences, and renders a full-screen size other than the display's into an off-screen
// buffer that is stretched over the display at present.
#pragma once

#include "PlatformDependent/OSX/ScreenManagerOSX.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class NSWindow;
class PlayerWindowView;
class PlayerWindowDelegate;

// Window full screen (the system's full screen of a window) is offered by this window system.
bool SupportsLionFullscreen();
// Display capture is the full-screen style: a system without window full screen, or the player
// settings' macFullscreenMode 0.
bool MustSwitchResolutionForFullscreenMode();
// The player settings allow resizing the window, and window full screen exists.
bool AllowResizeableWindow();
// The window title when the game names no product.
extern const char* const kDefaultWindowTitle;

class ScreenManagerOSXStandalone : public ScreenManagerOSX
{
public:
    ScreenManagerOSXStandalone();
    ~ScreenManagerOSXStandalone() override;

    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override;
    void SetLockCursor(bool lock) override;
    void SetCursorInsideWindow(bool inside) override;
    Resolutions GetResolutions(int preferredRefreshRate, bool onlyUpToDesktop) const override;
    void ReleaseMode() override;
    Vector2f GetMouseOrigin() const override;
    Vector2f GetMouseScale() const override;
    void SetBlitMaterial() override;

    void CreateAndShowWindow(int width, int height, bool fullscreen);
    bool SetWindowedMode(ContextHandle context, int width, int height, bool fullscreen);
    void SetLionFullscreen(bool fullscreen);
    void ReleaseWindow();
    // Called from the present with the frame buffer binding saved: resolves and stretches a
    // down-scaled frame onto the window.
    void PreBlit();
    void SetupDownscaledFullscreenFBO(int width, int height);

    NSWindow* GetWindow() const { return m_Window; }
    // The down-scaled path's buffers; 0 while the frame renders straight into the window.
    unsigned int GetOffscreenFramebuffer() const { return m_OffscreenFBO; }
    unsigned int GetMultisampleFramebuffer() const { return m_MultisampleFBO; }
    TextureID GetDownscaledTexture() const { return m_DownscaledTexture; }

private:
    void GiveViewTheContext(ContextHandle context);

    NSWindow* m_Window;
    PlayerWindowView* m_ContentView;
    PlayerWindowDelegate* m_WindowDelegate;
    TextureID m_DownscaledTexture;
    unsigned int m_OffscreenFBO;
    unsigned int m_MultisampleColorRB;
    unsigned int m_MultisampleFBO;
    unsigned int m_DepthRB;
};

// The screen manager as the standalone one; null when the global one is another kind.
ScreenManagerOSXStandalone* GetScreenManagerOSXStandalonePtr();
