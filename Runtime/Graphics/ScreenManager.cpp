// The screen manager without a window: resolutions are recorded as the off-screen buffer's size.
#include "Runtime/Graphics/ScreenManager.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
ScreenManager* gScreenManager = nullptr;
// The size of the off-screen buffer before any resolution is set.
const int kDefaultWidth = 640;
const int kDefaultHeight = 480;
}

ScreenManager::ScreenManager()
    : m_Width(kDefaultWidth)
    , m_Height(kDefaultHeight)
    , m_FullScreen(false)
    , m_Focused(true)
    , m_ShowCursor(true)
    , m_CursorLocked(false)
    , m_AllowCursorLock(false)
    , m_CursorInWindow(false)
    , m_ResolutionRequested(false)
    , m_RequestedFullScreen(false)
    , m_DidSwitchResolutions(nullptr)
{
}

ScreenManager::Resolution ScreenManager::GetCurrentResolution() const
{
    Resolution resolution;
    resolution.width = m_Width;
    resolution.height = m_Height;
    return resolution;
}

bool ScreenManager::SetResolutionImmediate(int width, int height, bool fullscreen, int)
{
    if (width <= 0 || height <= 0)
        return false;
    m_Width = width;
    m_Height = height;
    m_FullScreen = fullscreen;
    if (m_DidSwitchResolutions != nullptr)
        m_DidSwitchResolutions();
    return true;
}

void ScreenManager::RequestResolution(int width, int height, bool fullscreen, int refreshRate)
{
    m_Requested.width = width;
    m_Requested.height = height;
    m_Requested.refreshRate = refreshRate;
    m_RequestedFullScreen = fullscreen;
    m_ResolutionRequested = true;
}

void ScreenManager::SetRequestedResolution()
{
    if (!m_ResolutionRequested)
        return;
    m_ResolutionRequested = false;
    SetResolutionImmediate(m_Requested.width, m_Requested.height, m_RequestedFullScreen, m_Requested.refreshRate);
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    if (!allow)
        m_CursorLocked = false;
}

ScreenManager& GetScreenManager()
{
    return *gScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return gScreenManager;
}

void InitScreenManager()
{
    if (gScreenManager == nullptr)
        gScreenManager = KORVA_NEW(ScreenManager, kMemManager)();
}

void SetScreenManager(ScreenManager* screen)
{
    ReleaseScreenManager();
    gScreenManager = screen;
}

void ReleaseScreenManager()
{
    if (gScreenManager != nullptr)
        KORVA_DELETE(gScreenManager, kMemManager);
}
