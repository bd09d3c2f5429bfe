// The platform-neutral screen manager: the request model applied after present, the closest
// resolution and the merging of display modes into a resolution list, orientation bits, and the
// windowless surface (batch mode, and a surface of any size for code that has no display).
#include "Runtime/Graphics/ScreenManager.h"

#include <cstdlib>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
// The single current manager, null until SetScreenManager stores one. It is owned here:
// ReleaseScreenManager deletes it through kMemManager, so whoever hands one over gives up the
// right to delete it.
ScreenManager* gScreenManager = nullptr;
const int kBatchmodeWidth = 640;
const int kBatchmodeHeight = 480;
}

ScreenManager::ScreenManager()
    : m_RequestedWidth(-1)
    , m_RequestedHeight(-1)
    , m_RequestedFullscreen(-1)
    , m_RequestedRefreshRate(-1)
    , m_DidSwitchResolutions(nullptr)
    , m_AllowCursorHide(true)
    , m_AllowCursorLock(true)
    , m_CursorInWindow(false)
    , m_IsFullScreen(false)
    , m_Batchmode(false)
    , m_Width(0)
    , m_Height(0)
    , m_EnabledOrientations(0)
    , m_ScreenOrientation(kPortrait)
    , m_RequestedOrientation(kScreenOrientationUnknown)
{
}

// Turns the values recorded by RequestResolution and RequestSetFullscreen into at most one switch
// per call, then resets them to -1 so that the next frame does not repeat it.
void ScreenManager::SetRequestedResolution()
{
    if (m_Batchmode)
    {
        // The requests end with the frame, as they would after a switch, but no surface is made.
        m_RequestedWidth = -1;
        m_RequestedHeight = -1;
        m_RequestedFullscreen = -1;
        m_RequestedRefreshRate = -1;
        return;
    }
    // A size counts as requested only when both sides are set, because -1 stands for none.
    if (m_RequestedWidth != -1 && m_RequestedHeight != -1)
    {
        // A full-screen request of the same frame travels with the resolution and ends with it.
        SetResolutionImmediate(m_RequestedWidth, m_RequestedHeight, m_RequestedFullscreen == 1, m_RequestedRefreshRate);
        m_RequestedWidth = -1;
        m_RequestedHeight = -1;
        // Clearing this here also keeps the full-screen branch below from running, so a size and a
        // full-screen change of one frame cause one switch, not two.
        m_RequestedFullscreen = -1;
        m_RequestedRefreshRate = -1;
    }
    if (m_RequestedFullscreen != -1)
    {
        const bool fullscreen = m_RequestedFullscreen != 0;
        // With no new size, the current one is kept and only the mode changes. Asking for the mode
        // already in use causes no switch and no callback, but the request still ends.
        if (IsFullScreen() != fullscreen)
            SetResolutionImmediate(GetWidth(), GetHeight(), fullscreen, 0);
        m_RequestedFullscreen = -1;
    }
}

bool ScreenManager::SetResolutionImmediate(int width, int height, bool fullscreen, int)
{
    // A refused size leaves the surface as it was and does not run the callback.
    if (width <= 0 || height <= 0)
        return false;
    m_Width = width;
    m_Height = height;
    m_IsFullScreen = fullscreen;
    // The callback comes after the fields are stored, so code that reads GetWidth or IsFullScreen
    // from inside it sees the new surface.
    CallDidSwitchResolutions();
    return true;
}

ScreenManager::Resolutions ScreenManager::GetResolutions(int, bool) const
{
    // Without a display there are no modes to list. FindClosestResolution answers -1 for this
    // empty list, so callers must check before they index.
    return Resolutions(kMemUtility);
}

ScreenManager::Resolution ScreenManager::GetCurrentResolution() const
{
    // The refresh rate keeps its default of 0, as this surface has no display to report one.
    Resolution resolution;
    resolution.width = m_Width;
    resolution.height = m_Height;
    return resolution;
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInWindow = inside;
    // Passing the current value back looks redundant, but it makes a platform override of
    // SetShowCursor evaluate its rule again with the new flag. It must follow the assignment.
    SetShowCursor(GetShowCursor());
}

void ScreenManager::SetupScreenManagerEditor(float width, float height)
{
    // Adding a half before the cast rounds positive sizes to the nearest pixel: 1023.4 becomes
    // 1023 and 1023.5 becomes 1024. The resolution callback is not run.
    m_Width = (int)(width + 0.5f);
    m_Height = (int)(height + 0.5f);
}

bool ScreenManager::SwitchToBatchmode()
{
    // The fields are written directly instead of through SetResolutionImmediate, which a platform
    // manager overrides to make a real switch. From here on SetRequestedResolution drops requests.
    m_Batchmode = true;
    m_IsFullScreen = false;
    m_Width = kBatchmodeWidth;
    m_Height = kBatchmodeHeight;
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, (float)kBatchmodeWidth, (float)kBatchmodeHeight));
    // The switch can happen before a graphics device exists, and GetGfxDevice returns a reference,
    // so its presence is tested first.
    if (IsGfxDevice())
        GetGfxDevice().GetFrameStats().SetScreenParams(kBatchmodeWidth, kBatchmodeHeight, 4, 4, 4, 0);
    CallDidSwitchResolutions();
    return true;
}

void ScreenManager::RequestResolution(int width, int height, bool fullscreen, int refreshRate)
{
    // All four values are replaced, so the later call in a frame decides the mode:
    // RequestSetFullscreen(true) followed by a windowed RequestResolution ends windowed, the
    // reverse order ends full screen.
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreen = fullscreen ? 1 : 0;
    m_RequestedRefreshRate = refreshRate;
}

void ScreenManager::RequestSetFullscreen(bool fullscreen)
{
    m_RequestedFullscreen = fullscreen ? 1 : 0;
}

void ScreenManager::SetIsFullScreenImmediate(bool fullscreen)
{
    // Acts at once, without touching the recorded requests, so one already pending is still
    // applied at the end of the frame.
    if (IsFullScreen() != fullscreen)
        SetResolutionImmediate(GetWidth(), GetHeight(), fullscreen, 0);
}

void ScreenManager::SetAllowCursorHide(bool allow)
{
    // The flag is stored first so that an override of SetShowCursor sees the new rule. Withdrawing
    // the permission shows a hidden cursor; granting it again does not hide the cursor.
    m_AllowCursorHide = allow;
    if (!allow)
        SetShowCursor(true);
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    // Same order as for hiding: withdrawing the permission also ends a lock in force, while
    // granting it locks nothing.
    m_AllowCursorLock = allow;
    if (!allow)
        SetLockCursor(false);
}

void ScreenManager::SetIsOrientationEnabled(EnabledOrientation orientation, bool enabled)
{
    // Each orientation is one bit, so the others are untouched: enabling 1 and 8 gives 9, and
    // disabling 1 then leaves 8.
    if (enabled)
        m_EnabledOrientations |= orientation;
    else
        m_EnabledOrientations &= ~orientation;
}

void ScreenManager::EnableOrientationsFromPlayerSettings()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Without settings the mask stays as it is. With them, all four bits are set or cleared, so
    // earlier choices do not survive.
    if (settings == nullptr)
        return;
    SetIsOrientationEnabled(kAutorotateToPortrait, settings->allowedAutorotateToPortrait);
    SetIsOrientationEnabled(kAutorotateToPortraitUpsideDown, settings->allowedAutorotateToPortraitUpsideDown);
    SetIsOrientationEnabled(kAutorotateToLandscapeRight, settings->allowedAutorotateToLandscapeRight);
    SetIsOrientationEnabled(kAutorotateToLandscapeLeft, settings->allowedAutorotateToLandscapeLeft);
}

namespace
{
// The player settings number the orientations portrait, upside down, landscape right, left.
ScreenOrientation ScreenOrientationFromPlayerSettings(int orientation)
{
    // A cast or an added 1 would not do: the settings put landscape right (2) before left (3),
    // while ScreenOrientation has left as 3 and right as 4.
    switch (orientation)
    {
    case 0: return kPortrait;
    case 1: return kPortraitUpsideDown;
    case 2: return kLandscapeRight;
    case 3: return kLandscapeLeft;
    default: return kScreenOrientationUnknown;
    }
}
}

void ScreenManager::SetConcreteOrientationFromPlayerSettings(int orientation)
{
    const ScreenOrientation screenOrientation = ScreenOrientationFromPlayerSettings(orientation);
    // A number outside 0 to 3 keeps the present orientation.
    if (screenOrientation != kScreenOrientationUnknown)
        SetScreenOrientation(screenOrientation);
}

void ScreenManager::RequestConcreteOrientationFromPlayerSettings(int orientation)
{
    const ScreenOrientation screenOrientation = ScreenOrientationFromPlayerSettings(orientation);
    // Only the wish is recorded; GetScreenOrientation keeps its old answer.
    if (screenOrientation != kScreenOrientationUnknown)
        m_RequestedOrientation = screenOrientation;
}

int ScreenManager::FindClosestResolution(const Resolutions& resolutions, int width, int height) const
{
    int best = -1;
    int bestDistance = 0;
    for (size_t i = 0; i < resolutions.size(); ++i)
    {
        // Distance is the sum of both side differences. For 1000 x 700, an 800 x 600 entry scores
        // 200 + 100 = 300 and 1024 x 768 scores 24 + 68 = 92, so the second wins.
        const int distance = std::abs(width - resolutions[i].width) + std::abs(height - resolutions[i].height);
        // The test on -1 accepts the first entry whatever its distance; the strict comparison then
        // keeps the earlier of equals.
        if (best == -1 || distance < bestDistance)
        {
            best = (int)i;
            bestDistance = distance;
        }
    }
    return best;
}

void ScreenManager::CallDidSwitchResolutions()
{
    if (m_DidSwitchResolutions != nullptr)
        m_DidSwitchResolutions();
}

void AddResolutionOrReplace(const ScreenManager::Resolution& resolution, ScreenManager::Resolutions& resolutions, int preferredRefreshRate)
{
    bool found = false;
    for (ScreenManager::Resolution& entry : resolutions)
    {
        if (entry.width != resolution.width || entry.height != resolution.height)
            continue;
        found = true;
        if (preferredRefreshRate != 0)
        {
            // With 60 preferred, an entry at 75 changes to 60 when that mode arrives, and a later
            // 75 no longer moves it. The result does not depend on the order of the modes once the
            // preferred one has been seen.
            if (resolution.refreshRate == preferredRefreshRate)
                entry.refreshRate = resolution.refreshRate;
        }
        else if (resolution.refreshRate > entry.refreshRate)
        {
            entry.refreshRate = resolution.refreshRate;
        }
    }
    // A new size is added at whatever rate it has, even when that is not the preferred one, so no
    // size is lost from the list.
    if (!found)
        resolutions.push_back(resolution);
}

ScreenManager& GetScreenManager()
{
    // Needs a manager in place; code that may run before one is set, or after its release, should
    // ask GetScreenManagerPtr and test for null.
    return *gScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return gScreenManager;
}

void SetScreenManager(ScreenManager* screen)
{
    // The old manager goes first, while the global still points to it; after the assignment it
    // could no longer be reached.
    ReleaseScreenManager();
    gScreenManager = screen;
}

void ReleaseScreenManager()
{
    if (gScreenManager != nullptr)
        KORVA_DELETE(gScreenManager, kMemManager);
}
