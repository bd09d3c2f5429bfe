// The display layer of the screen manager over the display services: resolution lists from the
// display's modes, capture and mode switch with a robust fall-back through the list, the state
// after a mode change, and the system cursor.
#include "PlatformDependent/OSX/ScreenManagerOSX.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "PlatformDependent/Linux/DisplayServices.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Colour, depth and stencil.
const unsigned int kClearAllBuffers = 7;

// Reads the mode's width, height and refresh rate as whole numbers, the form in which the
// resolution lists store and compare them.
ScreenManager::Resolution ResolutionOfMode(const CGDisplayMode& mode)
{
    ScreenManager::Resolution resolution;
    resolution.width = CGDisplayModeGetNumber(mode, "Width");
    resolution.height = CGDisplayModeGetNumber(mode, "Height");
    resolution.refreshRate = CGDisplayModeGetNumber(mode, "RefreshRate");
    return resolution;
}

// Without player settings there is no restriction, so every aspect ratio passes.
bool AspectIsSupported(const PlayerSettings* settings, int width, int height)
{
    return settings == nullptr || settings->DoesSupportResolution(width, height);
}

// Device work of a mode change runs while this thread owns the real device.
class DeviceOwnershipForModeChange
{
public:
    // Remembers whether ownership was taken here: if the thread already owned the device, the
    // destructor must leave it owned. Without a device nothing is taken.
    DeviceOwnershipForModeChange() : m_Acquired(IsGfxDevice() && !IsRealGfxDeviceThreadOwner())
    {
        if (m_Acquired)
            GetGfxDevice().AcquireThreadOwnership();
    }
    ~DeviceOwnershipForModeChange()
    {
        if (m_Acquired)
            GetGfxDevice().ReleaseThreadOwnership();
    }

private:
    bool m_Acquired;
};
}

ScreenManagerOSX::ScreenManagerOSX()
    : m_DisplayID(0)
    , m_ShowCursor(true)
    , m_LockCursor(false)
    , m_CursorVisible(true)
    , m_DesktopWidth(0)
    , m_DesktopHeight(0)
    , m_DesktopRefreshRate(0)
    , m_LockPointX(0)
    , m_LockPointY(0)
    , m_HasSetFirstMode(false)
{
    // The desktop's mode is read once, from the main display, before this object switches
    // anything. GetResolutions uses it later as the upper limit, when the current mode may no
    // longer be the desktop's.
    CGDisplayMode desktop;
    CGDisplayCurrentMode(CGMainDisplayID(), desktop);
    m_DesktopWidth = CGDisplayModeGetNumber(desktop, "Width");
    m_DesktopHeight = CGDisplayModeGetNumber(desktop, "Height");
    m_DesktopRefreshRate = CGDisplayModeGetNumber(desktop, "RefreshRate");
}

ScreenManager::Resolution ScreenManagerOSX::GetCurrentResolution() const
{
    CGDisplayMode mode;
    CGDisplayCurrentMode(m_DisplayID, mode);
    return ResolutionOfMode(mode);
}

ScreenManager::Resolution ScreenManagerOSX::GetDesktopResolution() const
{
    Resolution desktop;
    desktop.width = m_DesktopWidth;
    desktop.height = m_DesktopHeight;
    desktop.refreshRate = m_DesktopRefreshRate;
    return desktop;
}

// Builds the list in three steps: filter the display's modes, add the current mode, then sort. A
// mode has to pass the hardware flag, 32 bits per pixel, the aspect ratio and, if asked, the
// desktop limit in both dimensions and rate. With a 1920 x 1080 desktop at 60, a 1280 x 720 mode
// at 75 is left out because of its rate.
ScreenManager::Resolutions ScreenManagerOSX::GetResolutions(int preferredRefreshRate, bool onlyUpToDesktop) const
{
    Resolutions resolutions(kMemUtility);
    dynamic_array<CGDisplayMode> modes(kMemUtility);
    CGDisplayAvailableModes(m_DisplayID, modes);
    if (modes.empty())
    {
        printf_console("Display is invalid\n");
        // Without a mode the player cannot start; once it runs, a display that lost its modes
        // (unplugged, asleep) just offers none.
        if (!m_HasSetFirstMode)
        {
            fflush(stdout);
            exit(1);
        }
        return resolutions;
    }

    const PlayerSettings* settings = GetPlayerSettingsPtr();
    for (const CGDisplayMode& mode : modes)
    {
        const int bitsPerPixel = CGDisplayModeGetNumber(mode, "BitsPerPixel");
        // SetFullscreenMode looks for 32-bit modes too, so listing other depths would offer sizes
        // that it cannot find.
        if (CGDisplayModeGetNumber(mode, "kCGDisplayModeIsSafeForHardware") == 0 || bitsPerPixel != 32)
            continue;
        Resolution resolution;
        resolution.height = CGDisplayModeGetNumber(mode, "Height");
        resolution.width = CGDisplayModeGetNumber(mode, "Width");
        if (!AspectIsSupported(settings, resolution.width, resolution.height))
            continue;
        resolution.refreshRate = CGDisplayModeGetNumber(mode, "RefreshRate");
        if (onlyUpToDesktop && (resolution.height > m_DesktopHeight || resolution.width > m_DesktopWidth || resolution.refreshRate > m_DesktopRefreshRate))
            continue;
        // A size that is already listed gets no second entry; the preferred rate decides which of
        // the two modes stays.
        AddResolutionOrReplace(resolution, resolutions, preferredRefreshRate);
    }

    const Resolution current = GetCurrentResolution();
    // The current mode passes its own rate as the preferred one, so it wins over an entry of the
    // same size. An empty list takes it whatever its aspect ratio, so a display with modes yields
    // at least one resolution.
    if (resolutions.empty() || settings == nullptr || settings->DoesSupportResolution(current.width, current.height))
        AddResolutionOrReplace(current, resolutions, current.refreshRate);

    std::stable_sort(resolutions.begin(), resolutions.end(), [](const Resolution& a, const Resolution& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    return resolutions;
}

// Keeps the wish in m_ShowCursor and works out the real state from it: hiding also needs
// m_AllowCursorHide and, in a window, the cursor inside it. With show false, hiding allowed and
// the cursor outside the window, it stays visible. The result depends on other state, so the
// method must run again when that state changes, as DidChangeScreenMode does.
void ScreenManagerOSX::SetShowCursor(bool show)
{
    m_ShowCursor = show;
    bool visible = show || !m_AllowCursorHide;
    if (!m_IsFullScreen)
        visible = visible || !m_CursorInWindow;
    // The system is called just on a change, so the hides and shows made here alternate.
    if (visible == m_CursorVisible)
        return;
    if (visible)
        CGDisplayShowCursor(CGMainDisplayID());
    else
        CGDisplayHideCursor(CGMainDisplayID());
    m_CursorVisible = visible;
}

void ScreenManagerOSX::SetLockCursor(bool lock)
{
    // A lock that is not allowed counts as an unlock, so a call with true releases a held lock
    // once m_AllowCursorLock is off.
    const bool effective = lock && m_AllowCursorLock;
    if (effective == m_LockCursor)
        return;
    m_LockCursor = effective;
    if (effective)
    {
        CGPoint lockPoint;
        lockPoint.x = m_LockPointX;
        lockPoint.y = m_LockPointY;
        // The warp comes before the mouse is cut loose, so the cursor rests at the lock point
        // while movement still arrives as deltas.
        CGWarpMouseCursorPosition(lockPoint);
        CGDisplayHideCursor(CGMainDisplayID());
        CGAssociateMouseAndMouseCursorPosition(false);
    }
    else
    {
        CGDisplayShowCursor(CGMainDisplayID());
        CGAssociateMouseAndMouseCursorPosition(true);
    }
}

// Undoes whatever the last switch set up, windowed or captured, and may run when nothing is set
// up.
void ScreenManagerOSX::ReleaseMode()
{
    DeviceOwnershipForModeChange ownership;
    SetSystemUIMode(kUIModeNormal, 1);
    const GraphicsContextHandle main = GetMainGraphicsContext();
    // The context is detached from its drawable but not destroyed; a main context that is also the
    // master context keeps its drawable.
    if (main.IsValid() && !(IsMasterGraphicsContextValid() && main == GetMasterGraphicsContext()))
    {
        const CGLError error = CGLClearDrawable(main.object->context);
        if (error != kCGLNoError)
            printf_console("%s\n", CGLErrorString(error));
    }
    CGReleaseAllDisplays();
}

// Makes the new context current and main, then records the size, and only then touches the device,
// whose calls need that context. The size and the full-screen flag must be stored before
// SetShowCursor, GetWidth and GetHeight read them.
void ScreenManagerOSX::DidChangeScreenMode(int width, int height, bool fullscreen, ContextHandle context, const ModeList&)
{
    ActivateGraphicsContext(context);
    SetMainGraphicsContext(context);
    m_IsFullScreen = fullscreen;
    m_Width = width;
    m_Height = height;
    m_HasSetFirstMode = true;
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, (float)width, (float)height));

    if (IsGfxDevice())
    {
        // Stays 0 when multisampling is not supported, and the query is skipped.
        GLint samples = 0;
        if (gGraphicsCaps.hasMultiSample)
            glGetIntegerv(GL_SAMPLES, &samples);
        GfxDevice& device = GetGfxDevice();
        device.GetFrameStats().SetScreenParams(width, height, 4, 4, 4, samples);
    }
    // Full screen ignores whether the cursor is inside the window, so the same wish can now give
    // another visibility.
    SetShowCursor(m_ShowCursor);
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.SetViewport(0, 0, GetWidth(), GetHeight());
        const float white[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        // The buffers of a new context hold undefined contents; they are cleared to white, with
        // depth 1 and stencil 0.
        device.Clear(kClearAllBuffers, white, 1.0f, 0);
    }
    // Comes last, so listeners find the new size, context and viewport in place.
    CallDidSwitchResolutions();
}

// Hides the system UI, captures, switches the display and then attaches the context; the first
// step that fails returns false. A failure does not release the displays or bring the UI back,
// because the caller may try another size at once. SetResolutionImmediate does both when no size
// works.
bool ScreenManagerOSX::SetFullscreenMode(ContextHandle context, int width, int height, int refreshRate)
{
    printf_console("Switching to %dx%d fullscreen\n", width, height);
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const bool captureSingleScreen = settings != nullptr && settings->captureSingleScreen;
    // With only a secondary display captured, the main one stays usable, so its system UI is kept.
    if (m_DisplayID != CGMainDisplayID() && captureSingleScreen)
        SetSystemUIMode(kUIModeNormal, 1);
    else
        SetSystemUIMode(kUIModeAllHidden, 1);
    if (captureSingleScreen)
        CGDisplayCapture(m_DisplayID);
    else
        CGCaptureAllDisplays();

    dynamic_array<CGDisplayMode> modes(kMemUtility);
    CGDisplayCopyAllDisplayModes(m_DisplayID, modes);
    // Points into the modes array, which must not change until the switch is done. The loop does
    // not stop at a match, so the last of several equal modes is taken.
    const CGDisplayMode* chosen = nullptr;
    for (const CGDisplayMode& mode : modes)
    {
        if (mode.height == height && mode.width == width && mode.refreshRate == (double)refreshRate
            && std::string(CGDisplayModeCopyPixelEncoding(mode)) == kIO32BitDirectPixels)
            chosen = &mode;
    }
    if (chosen == nullptr)
    {
        ErrorString("Could not find requested mode.\n");
        return false;
    }
    if (CGDisplaySetDisplayMode(m_DisplayID, *chosen) != kCGErrorSuccess)
    {
        ErrorString(Format("The display could not be switched to %dx%d.\n", width, height));
        return false;
    }
    const CGLError error = CGLSetFullScreen(context.IsValid() ? context.object->context : nullptr);
    if (error != kCGLNoError)
    {
        ErrorString(std::string(CGLErrorString(error)) + "\n");
        return false;
    }
    return true;
}

// Tries the closest listed size first and drops each one that fails, so every round shortens the
// list. Width and height are written on success alone: later rounds still measure from the
// original request, and a caller that gets false still has the size it asked for.
bool ScreenManagerOSX::SetFullscreenResolutionRobustly(int& width, int& height, int refreshRate, bool onlyUpToDesktop, ContextHandle context)
{
    Resolutions resolutions = GetResolutions(refreshRate, onlyUpToDesktop);
    for (;;)
    {
        const int index = FindClosestResolution(resolutions, width, height);
        if (index == -1)
            return false;
        // Copied by value, so it does not depend on the list that is shortened below.
        const Resolution candidate = resolutions[index];
        if (SetFullscreenMode(context, candidate.width, candidate.height, candidate.refreshRate))
        {
            width = candidate.width;
            height = candidate.height;
            return true;
        }
        printf_console("Switching to %d x%d failed! Trying second best guess.\n", width, height);
        resolutions.erase(resolutions.begin() + index);
    }
}
