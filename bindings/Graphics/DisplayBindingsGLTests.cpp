// Tests of the Display and Cursor internal calls on SDL's video under the test display: the
// player's 800 x 600 window as the display's size, and cursors from textures with the default
// brought back by none.
#include "bindings/BindingTestEnvironment.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>

#include "PlatformDependent/Linux/CGLContexts.h"
#include "PlatformDependent/Linux/GraphicsContextGL.h"
#include "PlatformDependent/Linux/WindowServices.h"
#include "PlatformDependent/OSX/ScreenManagerOSXStandalone.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/Cursors.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Tests/Framework/TemporaryEnvironment.h"
#include "Tests/Framework/XDisplayVideo.h"
#include "bindings/Graphics/SettingsScriptsTestUtility.h"

namespace DisplayBindingsGLTests
{
using SettingsScripts::CallText;
using SettingsScripts::Wrap;

namespace
{
// The player's window at 800 x 600 with the OpenGL device drawing into it.
class DisplayBindingsGL : public TemporaryEnvironmentTest
{
protected:
    DisplayBindingsGL() : TemporaryEnvironmentTest("korva-display-bindings", { { "HOME", "home" }, { "XDG_CONFIG_HOME", "config" } }) {}

    void SetUp() override
    {
        if (!HasXDisplay())
        {
            // The skip macro returns from SetUp, yet googletest still runs TearDown, so the flag
            // is set first; without it TearDown would take down a device, contexts and managers
            // that were never set up.
            m_Skipped = true;
            GTEST_SKIP() << "no display: the test command runs these under Xvfb";
        }
        TemporaryEnvironmentTest::SetUp();
        ASSERT_NE(nullptr, SettingsScripts::Image());
        // First: the window's display queries start SDL's video on whichever driver answers.
        std::string failure;
        m_Video = StartXDisplayVideo(failure);
        ASSERT_TRUE(m_Video) << failure;
        PlayerPrefs::StaticDestroy();
        m_Settings.SetUsePlayerLog(false);
        m_Quality.Reset();
        // The context gets plain pointers to members of this fixture, so TearDown has to clear
        // both entries before the fixture is destroyed.
        SetManagerPtrInContext(ManagerContext::kQualitySettings, &m_Quality);
        SetManagerPtrInContext(ManagerContext::kInputManager, &m_Input);
        ASSERT_TRUE(SelectGLContextBacking(&GetSDLContextBacking()));
        // The forced mode is a global that outlives the test: it is saved here, changed before the
        // device is created, and put back by TearDown.
        m_ThreadingMode = g_ForcedGfxThreadingMode;
        g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
        ASSERT_TRUE(InitializeGfxDevice());
        m_Screen = KORVA_NEW(ScreenManagerOSXStandalone, kMemManager)();
        SetScreenManager(m_Screen);
        ASSERT_TRUE(m_Screen->SetResolutionImmediate(800, 600, false, 0));
    }

    void TearDown() override
    {
        if (m_Skipped)
            return;
        // The order matters: textures and cursors go while the device still exists, then the
        // device, then the contexts, and the context backing is deselected after them.
        m_Objects.DestroyAll();
        Cursors::CleanupCursors();
        SetScreenManager(nullptr);
        DestroyGfxDevice();
        DestroyMainContextGL();
        CleanupMasterContext();
        SelectGLContextBacking(nullptr);
        g_ForcedGfxThreadingMode = m_ThreadingMode;
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        PlayerPrefs::StaticDestroy();
        // SDL counts subsystem starts, so this quit balances the start in SetUp and is left out if
        // that start failed.
        if (m_Video)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        TemporaryEnvironmentTest::TearDown();
    }

    // Opaque pixels that a cursor can be made of.
    Texture2D* MakeCursorTexture()
    {
        Texture2D* texture = m_Objects.Make<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1));
        uint8_t* pixels = texture->GetRawImageData();
        // 8 x 8 pixels of 4 bytes give 256 bytes. Every fourth byte is alpha at 255; the others
        // are i * 3 cut to a byte, so index 85 gives 255 and index 86 wraps to 2.
        for (int i = 0; i < 8 * 8 * 4; ++i)
            pixels[i] = (i % 4) == 3 ? 255 : (uint8_t)(i * 3);
        return texture;
    }

    void SetCursor(Texture2D* texture, float x, float y, int mode)
    {
        // Mono's invoke convention: numbers are passed as the addresses of the parameters, the
        // texture as its managed object itself.
        CallText("PreferenceCases", "SetCursor", { Wrap(texture), &x, &y, &mode });
    }

    bool m_Skipped = false;
    bool m_Video = false;
    GfxThreadingMode m_ThreadingMode = kGfxThreadingModeDirect;
    PlayerSettings m_Settings { kMemBaseObject, kCreateOnMainThread };
    QualitySettings m_Quality { kMemBaseObject, kCreateOnMainThread };
    InputManager m_Input { kMemBaseObject, kCreateOnMainThread };
    ScreenManagerOSXStandalone* m_Screen = nullptr;
    // Emptied explicitly in TearDown, because by the time members are destroyed the device is
    // gone. The cursor test also empties it midway, so DestroyAll runs twice there.
    SettingsScripts::MadeObjects m_Objects;
};
}

TEST_F(DisplayBindingsGL, TheDisplaysSizeIsThePlayersWindow)
{
    NSWindow* window = m_Screen->GetWindow();
    ASSERT_NE(nullptr, window);
    int width = 0;
    int height = 0;
    // SDL is asked directly, so the script's answer is compared with the real window and not just
    // with the screen manager it was read from.
    SDL_GetWindowSize((SDL_Window*)window->GetSDLWindow(), &width, &height);
    ASSERT_EQ(800, width);
    ASSERT_EQ(600, height);
    EXPECT_EQ("system=800x600;rendering=800x600;displays=1", CallText("ScreenCases", "DisplaySizes"));
    EXPECT_EQ("800x600", CallText("ScreenCases", "SizeFromAnotherThread"));
}

TEST_F(DisplayBindingsGL, NoTextureBringsBackTheDefaultCursor)
{
    Cursors::InitializeCursors(nullptr, Vector2f(0.0f, 0.0f));
    SDL_Cursor* arrow = Cursors::GetCursorManagerPtr()->defaultCursor.cursor;
    ASSERT_NE(nullptr, arrow);

    Texture2D* texture = MakeCursorTexture();
    SetCursor(texture, 1.0f, 2.0f, 0);
    SDL_Cursor* fromTexture = Cursors::GetCursorManagerPtr()->currentCursor.cursor;
    EXPECT_NE(arrow, fromTexture);
    EXPECT_EQ(fromTexture, SDL_GetCursor());
    EXPECT_EQ(2.0f, Cursors::GetCursorHotspot().y);

    // The hotspot of 5, 5 comes with no texture, so the cursor expected back is the very one
    // InitializeCursors made, both in the manager and in SDL.
    SetCursor(nullptr, 5.0f, 5.0f, 0);
    EXPECT_EQ(arrow, Cursors::GetCursorManagerPtr()->currentCursor.cursor);
    EXPECT_EQ(arrow, SDL_GetCursor());

    // Any mode but the hardware one draws the texture itself.
    SetCursor(texture, 0.0f, 0.0f, 7);
    EXPECT_EQ(texture, Cursors::GetSoftwareCursor());
    // The managed object is fetched while the texture is alive, and the script is then called
    // directly: the SetCursor helper would have to wrap a pointer to a destroyed texture. The
    // script thus gets a non-null reference whose native object is gone.
    MonoObject* wrapper = Wrap(texture);
    m_Objects.DestroyAll();
    float zero = 0.0f;
    int hardware = 0;
    CallText("PreferenceCases", "SetCursor", { wrapper, &zero, &zero, &hardware });
    EXPECT_EQ(arrow, Cursors::GetCursorManagerPtr()->currentCursor.cursor) << "a destroyed texture counts as none";
}
}
