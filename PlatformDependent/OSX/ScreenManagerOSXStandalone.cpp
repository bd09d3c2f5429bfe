// The resolution switch of the player: a new context per switch, display capture or the window
// (windowed or in system full screen), the remembered resolution, and the down-scaled full-screen
// buffer with its resolve and stretch at present.
#include "PlatformDependent/OSX/ScreenManagerOSXStandalone.h"

#include "PlatformDependent/Linux/DisplayServices.h"
#include "PlatformDependent/OSX/PlayerWindow.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VideoMemoryLimits.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/GfxDevice/opengl/RenderSurfaceGL.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlayerPrefs.h"

// Carries out a resolution switch from start to end. SetResolutionImmediate releases the old mode,
// makes a new context, then gives it either a captured display or the window's view, and
// afterwards destroys the previous context. A full-screen window whose size differs from the
// display's draws into an off-screen buffer, which gDefaultFBOGL names as the target. At present,
// a hook calls PreBlit, which resolves that buffer if needed and stretches it over the window.
// ReleaseMode must run while the old context is still current, because the buffers it deletes
// belong to that context.
const char* const kDefaultWindowTitle = "Korva Player";

namespace
{
// Player settings' full-screen styles: display capture, full-screen window, and a full-screen
// window that leaves the system UI alone (the default).
const int kFullscreenModeCapture = 0;
const int kFullscreenModeWindowKeepUI = 2;
// A window keeps this gap to the display's top when the display has room for more.
const double kRoomAboveWindow = 60.0;
const double kGapAboveWindow = 50.0;

// Read from the settings at each call, so a changed setting counts from the next switch. Without
// settings the answer is 2, which means no capture.
int MacFullscreenMode()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->macFullscreenMode : kFullscreenModeWindowKeepUI;
}

// Without quality settings the answer is 0, which asks for no multisampling.
int QualityAntiAliasing()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
}

int QualityVSyncCount()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().vSyncCount : 0;
}

// The display's rectangle in window-system coordinates: y up from the main display's bottom.
CGRect DisplayFrame(uint32_t display)
{
    CGRect bounds = CGDisplayBounds(display);
    const CGRect main = CGDisplayBounds(CGMainDisplayID());
    // Display bounds count y downwards from the main display's top. With a main display 1080 high,
    // a second one 1200 high with its top at 0 gets its bottom edge at 1080 - 1200 = -120.
    bounds.origin.y = main.size.y - (bounds.origin.y + bounds.size.y);
    return bounds;
}

std::string WindowTitle()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings != nullptr && !settings->GetProductName().empty())
        return settings->GetProductName();
    return kDefaultWindowTitle;
}

// A quad over the whole window with the texture, by the fixed-function pipeline, its state saved
// and restored around it. The texture's linear filtering makes the stretch bilinear. (A blit
// would not do: the window's buffer is multisampled when the quality level asks for it.)
void DrawStretchedQuad(GLuint texture, int displayWidth, int displayHeight, bool linearColorSpace)
{
    // Saves enables, viewport, colour mask, texture bindings and matrix mode, but neither the
    // matrices nor the current program. The matrices are therefore pushed one by one below, and
    // the program is left to InvalidateState.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glUseProgram(0);
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    // Any of these left on by the last draw of the frame could discard, blend or tint the quad.
    const GLenum disabled[] = { GL_DEPTH_TEST, GL_STENCIL_TEST, GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE, GL_SCISSOR_TEST, GL_LIGHTING, GL_FOG };
    for (GLenum capability : disabled)
        glDisable(capability);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // Counts down so that unit 0 is the active one at the end; the texture, its environment and
    // the texture matrix below all apply to the active unit.
    for (GLint unit = units - 1; unit >= 0; --unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_TEXTURE_3D);
        glDisable(GL_TEXTURE_CUBE_MAP);
        glDisable(GL_TEXTURE_2D);
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glViewport(0, 0, displayWidth, displayHeight);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Maps 0 to 1 in both directions onto the whole viewport, so the quad's corners can equal its
    // texture coordinates.
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Sampling the sRGB texture yields linear values, so they have to be encoded again when
    // written to the window.
    if (linearColorSpace)
        glEnable(GL_FRAMEBUFFER_SRGB);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f); glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f); glVertex2f(1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f); glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f); glVertex2f(0.0f, 1.0f);
    glEnd();
    if (linearColorSpace)
        glDisable(GL_FRAMEBUFFER_SRGB);
    // The matrix mode is still model-view here; each of the three stacks is popped in its own
    // mode, in reverse order.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    // The device's cached state no longer matches what is bound.
    if (IsGfxDevice())
        GetRealGfxDevice().InvalidateState();
}

void PresentPreBlit()
{
    // Looks up the screen manager at each present, so a hook called without one, or with another
    // kind of manager, does nothing.
    if (ScreenManagerOSXStandalone* screen = GetScreenManagerOSXStandalonePtr())
        screen->PreBlit();
}

// Names of deleted GL objects are zeroed, so a second release does nothing.
void DeleteFramebuffer(unsigned int& name)
{
    if (name == 0)
        return;
    GLuint framebuffer = name;
    glDeleteFramebuffers(1, &framebuffer);
    name = 0;
}

void DeleteRenderbuffer(unsigned int& name)
{
    if (name == 0)
        return;
    GLuint renderbuffer = name;
    glDeleteRenderbuffers(1, &renderbuffer);
    name = 0;
}
}

bool SupportsLionFullscreen()
{
    // Every SDL window can enter the desktop's full screen.
    return true;
}

// True only for style 0, which captures the display and changes its mode. Style 2, also the answer
// without settings, keeps the desktop's mode and uses a full-screen window.
bool MustSwitchResolutionForFullscreenMode()
{
    return !(SupportsLionFullscreen() && MacFullscreenMode() != kFullscreenModeCapture);
}

bool AllowResizeableWindow()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->resizableWindow && SupportsLionFullscreen();
}

ScreenManagerOSXStandalone* GetScreenManagerOSXStandalonePtr()
{
    // Gives null both when no screen manager exists and when it is of another class, so callers
    // need a single test.
    return dynamic_cast<ScreenManagerOSXStandalone*>(GetScreenManagerPtr());
}

// Declared with the screen manager (Runtime/Graphics/ScreenManager.h), defined with the platform
// screen manager it creates, so that the screen manager names no platform file.
void InitScreenManager()
{
    // A manager that is already set is kept, so a repeated call has no effect.
    if (GetScreenManagerPtr() == nullptr)
        SetScreenManager(KORVA_NEW(ScreenManagerOSXStandalone, kMemManager)());
}

ScreenManagerOSXStandalone::ScreenManagerOSXStandalone()
    : m_Window(nullptr)
    , m_ContentView(nullptr)
    , m_WindowDelegate(nullptr)
    , m_DownscaledTexture(0)
    , m_OffscreenFBO(0)
    , m_MultisampleColorRB(0)
    , m_MultisampleFBO(0)
    , m_DepthRB(0)
{
    SetPresentPreBlit(&PresentPreBlit);
}

ScreenManagerOSXStandalone::~ScreenManagerOSXStandalone()
{
    // The mode goes first: its GL objects need the context, and the window is still there while
    // the context leaves its drawable. The hook goes last, and after that a present can no longer
    // reach this object.
    ReleaseMode();
    ReleaseWindow();
    SetPresentPreBlit(nullptr);
}

// Returns false for a size of zero or less, a context that cannot be made or a window that cannot
// be created; in these cases the stored size and the preferences stay as they were. A display that
// cannot be captured is not a failure: the player goes on in a window.
bool ScreenManagerOSXStandalone::SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate)
{
    if (width <= 0 || height <= 0)
    {
        ErrorString(Format("A resolution of %d x %d cannot be set.", width, height));
        return false;
    }
    // Pending rendering still uses the context and buffers that are about to go.
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    // An existing window leaves or enters system full screen before the old mode is released. A
    // window that does not exist yet is toggled in CreateAndShowWindow instead.
    if (SupportsLionFullscreen() && m_Window != nullptr && ((m_Window->styleMask() & NSFullScreenWindowMask) != 0) != fullscreen)
        m_Window->toggleFullScreen();

    const ModeList noModes(kMemUtility);
    WillChangeMode(noModes);
    // Deletes the down-scaled buffer's GL objects, so it must come before the new context becomes
    // current.
    ReleaseMode();

    const bool capture = fullscreen && MustSwitchResolutionForFullscreenMode();
    int antiAliasing = -1;
    GraphicsContextHandle context = MakeNewContext(width, height, capture ? 1 : 0, true, false, kDepthFormat24, &antiAliasing, true);
    if (!context.IsValid())
        return false;
    SetSyncToVBL(context, QualityVSyncCount());

    bool captured = false;
    if (capture)
    {
        // Width and height come back as the mode that was really set, and that size is the one
        // stored and reported below.
        captured = SetFullscreenResolutionRobustly(width, height, refreshRate, false, context);
        if (!captured)
        {
            // The window the player falls back to must not sit behind displays it still holds.
            CGReleaseAllDisplays();
            SetSystemUIMode(kUIModeNormal, 1);
            // From here on the switch counts as windowed: the window is shown, and the preference
            // is saved as not full screen.
            fullscreen = false;
        }
    }
    if (!captured)
    {
        CreateAndShowWindow(width, height, fullscreen);
        if (m_Window == nullptr)
        {
            // No view has taken the new context and it is not the main one yet, so it has to be
            // destroyed here.
            DestroyContextGL(context);
            return false;
        }
        GiveViewTheContext(context);
    }

    m_IsFullScreen = fullscreen;
    // The old main context goes only after the display or the view has the new one, and before
    // DidChangeScreenMode makes the new one main.
    DestroyMainContextGL();
    PlayerPrefs::SetInt("Screenmanager Resolution Width", width);
    PlayerPrefs::SetInt("Screenmanager Resolution Height", height);
    PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", fullscreen ? 1 : 0);

    DidChangeScreenMode(width, height, fullscreen, context, noModes);
    // Framebuffer 0 is the window's own buffer. The binding belongs to the current context, so
    // this has to follow DidChangeScreenMode, which makes the new one current.
    gDefaultFBOGL = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    if (fullscreen && !captured)
    {
        const CGRect display = CGDisplayBounds(m_DisplayID);
        // On a 1920 x 1080 display a request for 1280 x 720 gets the off-screen buffer, while 1920
        // x 1080 draws straight to the window. A captured display changed its mode and needs no
        // stretch.
        if (width != (int)display.size.x || height != (int)display.size.y)
            SetupDownscaledFullscreenFBO(width, height);
    }
    return true;
}

void ScreenManagerOSXStandalone::GiveViewTheContext(ContextHandle context)
{
    // Does nothing unless view, window and context all exist, so it can be called after a failed
    // window creation.
    if (m_ContentView != nullptr && m_Window != nullptr && context.IsValid())
        m_ContentView->setContext(context.object->context, *m_Window);
}

// Creates the window on the first call and reuses it later, when only size, behaviour and
// full-screen state are adjusted. A failed creation leaves m_Window null, and the caller must test
// for that.
void ScreenManagerOSXStandalone::CreateAndShowWindow(int width, int height, bool fullscreen)
{
    const CGRect display = DisplayFrame(m_DisplayID);
    const bool lion = SupportsLionFullscreen();
    if (m_Window == nullptr)
    {
        CGRect content = { { 0.0, 0.0 }, { (double)width, (double)height } };
        unsigned style = NSTitledWindowMask | NSClosableWindowMask | NSMiniaturizableWindowMask;
        if (fullscreen && !lion)
        {
            content = display;
            style = NSFullScreenWindowMask;
        }
        if (AllowResizeableWindow())
            style |= NSResizableWindowMask;
        NSWindow* window = KORVA_NEW(NSWindow, kMemManager)(content, style, NSBackingStoreBuffered, true);
        if (!window->IsValid())
        {
            KORVA_DELETE(window, kMemManager);
            ErrorString("The player window could not be created.");
            return;
        }
        // Stored only once the window is known to be valid, so m_Window never points to a failed
        // one.
        m_Window = window;
        if (fullscreen && !lion)
            m_Window->setLevel(CGWindowLevelForKey(kCGMainMenuWindowLevelKey) + 1);
        m_Window->setAcceptsMouseMovedEvents(true);
        m_WindowDelegate = KORVA_NEW(PlayerWindowDelegate, kMemManager)();
        m_Window->setDelegate(m_WindowDelegate);
        m_Window->setBackgroundColorBlack();
        // Changes the style before the frame is read below, so the window is centred with the
        // border it will really have.
        if (g_PopUpWindow)
            m_Window->setStyleMask(NSBorderlessWindowMask | (AllowResizeableWindow() ? NSResizableWindowMask : 0));
        m_ContentView = KORVA_NEW(PlayerWindowView, kMemManager)(content);
        m_Window->setContentView(m_ContentView);
        m_Window->makeFirstResponder(m_ContentView);

        const CGRect frame = m_Window->frame();
        CGPoint origin;
        origin.x = display.origin.x + (display.size.x - frame.size.x) * 0.5;
        double room = display.size.y - frame.size.y;
        // With a display 1080 high, a frame of 800 leaves 280, which becomes 230: the window sits
        // 50 below the top. A frame of 1040 leaves 40, which is kept, so its top edge meets the
        // display's top.
        if (room > kRoomAboveWindow)
            room -= kGapAboveWindow;
        origin.y = display.origin.y + room;
        m_Window->setFrameOrigin(origin);
        m_Window->setOptimizedDrawing(true);
        m_Window->setTitle(WindowTitle());
        m_Window->makeKeyAndOrderFront();
    }

    if (!fullscreen)
    {
        const CGRect content = m_Window->contentRect();
        if ((int)content.size.x != width || (int)content.size.y != height)
        {
            CGRect frame = content;
            // The origin is the bottom edge, with y up. Growing from 600 to 720 moves it from 200
            // down to 80, so the top edge stays at 800.
            frame.origin.y -= height - content.size.y;
            frame.size.x = width;
            frame.size.y = height;
            m_Window->setFrame(frame, true, true);
        }
    }

    if (lion)
    {
        const int mode = MacFullscreenMode();
        // The behaviour is set before the toggle below, since a window needs the full-screen kind
        // to enter the system's full screen. Style 2 keeps it in windowed mode as well, so the
        // user can enter full screen from the window itself.
        m_Window->setCollectionBehavior(fullscreen || mode == kFullscreenModeWindowKeepUI ? NSWindowCollectionBehaviorFullScreenPrimary : NSWindowCollectionBehaviorDefault);
        if (mode != kFullscreenModeWindowKeepUI)
        {
            // The X desktop has no Dock or process switcher to hide: the UI mode is the whole of it.
            if (fullscreen)
                SetSystemUIMode(kUIModeAllHidden, 0);
            else
                SetSystemUIMode(kUIModeNormal, 1);
        }
        // The toggle flips the present state, so it may run only when that state differs from the
        // wanted one; otherwise it would undo it.
        if (fullscreen != ((m_Window->styleMask() & NSFullScreenWindowMask) != 0))
            m_Window->toggleFullScreen();
    }
}

bool ScreenManagerOSXStandalone::SetWindowedMode(ContextHandle context, int width, int height, bool fullscreen)
{
    CreateAndShowWindow(width, height, fullscreen);
    GiveViewTheContext(context);
    return true;
}

void ScreenManagerOSXStandalone::SetLionFullscreen(bool fullscreen)
{
    // Compares before toggling, so asking for the state the window already has changes nothing.
    if (m_Window != nullptr && ((m_Window->styleMask() & NSFullScreenWindowMask) != 0) != fullscreen)
        m_Window->toggleFullScreen();
}

void ScreenManagerOSXStandalone::ReleaseWindow()
{
    if (m_Window == nullptr)
        return;
    m_Window->close();
    // The window lets go of the view before the view is deleted. The delegate is deleted after the
    // window, which refers to it until then.
    m_Window->setContentView(nullptr);
    KORVA_DELETE(m_ContentView, kMemManager);
    KORVA_DELETE(m_Window, kMemManager);
    KORVA_DELETE(m_WindowDelegate, kMemManager);
}

ScreenManager::Resolutions ScreenManagerOSXStandalone::GetResolutions(int preferredRefreshRate, bool onlyUpToDesktop) const
{
    // A window in full screen keeps the desktop's mode: nothing larger is on offer.
    return ScreenManagerOSX::GetResolutions(preferredRefreshRate, onlyUpToDesktop || !MustSwitchResolutionForFullscreenMode());
}

// Frees this class's own buffers first and then lets the base class take the context off its
// drawable, because the deletions still need a working context.
void ScreenManagerOSXStandalone::ReleaseMode()
{
    if (!SupportsLionFullscreen())
        ReleaseWindow();
    // Without a down-scaled buffer no GL call is made here, so the first switch can come through
    // before there is a main context.
    if (m_OffscreenFBO != 0 || m_MultisampleFBO != 0 || m_MultisampleColorRB != 0 || m_DepthRB != 0)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        DeleteFramebuffer(m_OffscreenFBO);
        DeleteFramebuffer(m_MultisampleFBO);
        DeleteRenderbuffer(m_MultisampleColorRB);
        DeleteRenderbuffer(m_DepthRB);
    }
    // Rendering must not aim at a framebuffer that has just been deleted.
    gDefaultFBOGL = 0;
    // The name is forgotten with the texture, so a later release cannot delete it again.
    if (IsGfxDevice() && m_DownscaledTexture != 0)
    {
        GetGfxDevice().DeleteTexture(m_DownscaledTexture);
        m_DownscaledTexture = 0;
    }
    ScreenManagerOSX::ReleaseMode();
}

// Works out the lock point before the base class warps the cursor to it. The point is refreshed
// even when the lock is already held, but the base class then returns early and the cursor does
// not move.
void ScreenManagerOSXStandalone::SetLockCursor(bool lock)
{
    if (lock)
    {
        if (m_Window != nullptr)
        {
            const CGRect frame = m_Window->frame();
            const CGRect screen = m_Window->screenFrame();
            m_LockPointX = (int)(frame.origin.x + frame.size.x * 0.5);
            // The window counts y upwards and the cursor position downwards. A frame from 200 to
            // 800 on a screen 1080 high has its centre at 500, which gives 1080 - 500 = 580.
            m_LockPointY = (int)(screen.size.y - (frame.origin.y + frame.size.y * 0.5));
        }
        else
        {
            const CGRect display = CGDisplayBounds(m_DisplayID);
            m_LockPointX = (int)(display.origin.x + display.size.x * 0.5);
            m_LockPointY = (int)(display.origin.y + display.size.y * 0.5);
        }
    }
    ScreenManagerOSX::SetLockCursor(lock);
}

void ScreenManagerOSXStandalone::SetCursorInsideWindow(bool inside)
{
    // While the quit question is up the game does not own the cursor.
    if (m_Window != nullptr && m_Window->attachedSheet() != nullptr)
        inside = false;
    // Passes the corrected value on, so an open sheet makes the cursor count as outside even when
    // it is over the window.
    ScreenManagerOSX::SetCursorInsideWindow(inside);
}

Vector2f ScreenManagerOSXStandalone::GetMouseOrigin() const
{
    if (m_Window == nullptr)
        return Vector2f(0.0f, 0.0f);
    const CGRect content = m_Window->contentRect();
    const CGRect firstScreen = CGDisplayBounds(CGMainDisplayID());
    // The content's top-left corner, with y counted down from the main display's top: content from
    // 200 to 800 on a display 1080 high gives 1080 - 800 = 280.
    return Vector2f((float)content.origin.x, (float)(firstScreen.size.y - (content.origin.y + content.size.y)));
}

Vector2f ScreenManagerOSXStandalone::GetMouseScale() const
{
    if (m_Window == nullptr)
        return Vector2f(1.0f, 1.0f);
    const CGRect content = m_Window->contentRect();
    // A content area without width or height would make the division below meaningless, so the
    // scale stays 1.
    if (content.size.x <= 0.0 || content.size.y <= 0.0)
        return Vector2f(1.0f, 1.0f);
    // Surface pixels per window pixel: a 1280 wide surface in a window 1920 wide gives about 0.67,
    // so x = 960 in the window is 640 on the surface.
    return Vector2f((float)(GetWidth() / content.size.x), (float)(GetHeight() / content.size.y));
}

// Builds the target for a size that differs from the display's: a colour texture in its own
// framebuffer and, with more than one sample, a multisampled framebuffer in front of it. With 4
// samples, rendering goes to m_MultisampleFBO, and PreBlit resolves it into m_OffscreenFBO. The
// new context must already be current.
void ScreenManagerOSXStandalone::SetupDownscaledFullscreenFBO(int width, int height)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const int samples = ChooseSuitableFSAALevel(width, height, 4, 4, 1, QualityAntiAliasing());

    m_DownscaledTexture = device.CreateTextureID();
    const GLuint texture = TextureIdMapGL_QueryOrCreate(m_DownscaledTexture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The texture has a single level, and the default minifying filter expects mipmaps, so without
    // this it would be incomplete and could not be sampled. Linear filtering also smooths the
    // stretch.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps the filter from mixing in the opposite edge at the border of the stretched
    // picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLint internalFormat = GetActiveColorSpace() == kLinearColorSpace ? GL_SRGB8_ALPHA8 : GL_RGBA8;
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);

    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    m_OffscreenFBO = framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // Rendering aims here for now; with multisampling the target is replaced below, and this
    // framebuffer just receives the resolve.
    gDefaultFBOGL = m_OffscreenFBO;

    if (samples > 1)
    {
        GLuint colorBuffer = 0;
        glGenRenderbuffers(1, &colorBuffer);
        m_MultisampleColorRB = colorBuffer;
        glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        GLuint multisample = 0;
        glGenFramebuffers(1, &multisample);
        m_MultisampleFBO = multisample;
        glBindFramebuffer(GL_FRAMEBUFFER, multisample);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
        gDefaultFBOGL = m_MultisampleFBO;
    }

    GLuint depth = 0;
    glGenRenderbuffers(1, &depth);
    m_DepthRB = depth;
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    // Depth must have the same sample count as the colour buffer, or the framebuffer is
    // incomplete.
    if (samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    // Attaches to whichever framebuffer was bound last: the multisampled one if it was made,
    // otherwise the off-screen one. Moving this above the block that makes it would put depth on
    // the wrong framebuffer.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // The device caches texture bindings; this one was made behind its back.
    GetRealGfxDevice().InvalidateState();
}

void ScreenManagerOSXStandalone::SetBlitMaterial()
{
    // The stretch in PreBlit is a frame-buffer blit with linear filtering, which samples the
    // down-scaled colour texture as the blit pass of "Internal-BlitCopy.shader" does; the
    // material takes its place once built-in shaders load.
}

void ScreenManagerOSXStandalone::PreBlit()
{
    // Zero means that the frame was drawn straight into the window, so there is nothing to resolve
    // or stretch.
    if (gDefaultFBOGL == 0)
        return;
    const unsigned int savedDefault = gDefaultFBOGL;
    if (m_MultisampleFBO != 0)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_MultisampleFBO);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_OffscreenFBO);
        // A multisample resolve needs source and destination rectangles of the same size, so the
        // stretch has to be a separate step afterwards.
        glBlitFramebuffer(0, 0, m_Width, m_Height, 0, 0, m_Width, m_Height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // The quad has to land in the window itself, so framebuffer 0 becomes both the default and the
    // bound one while it is drawn.
    gDefaultFBOGL = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    const CGRect display = CGDisplayBounds(m_DisplayID);
    // The picture is m_Width x m_Height, but the quad covers the display: 1280 x 720 on 1920 x
    // 1080 is enlarged 1.5 times each way.
    DrawStretchedQuad(TextureIdMapGL_QueryOrCreate(m_DownscaledTexture), (int)display.size.x, (int)display.size.y,
        GetActiveColorSpace() == kLinearColorSpace);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Put back so that the next frame renders into the off-screen buffer again; left at 0, it
    // would draw straight to the window and the next PreBlit would return at once.
    gDefaultFBOGL = savedDefault;
}
