// Cursors from textures: the cursor image (rows from the top, transparent when the texture
// cannot be read), the cache of SDL colour cursors per texture and hotspot on a display, the
// software and hardware modes, the default restored, and the software cursor's quad on a recording
// device that keeps the chunks the GUI texture routine draws.
#include "Runtime/Input/Cursors.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <optional>
#include <string>

#include "Runtime/Camera/EffectChunkTestDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/IMGUI/GUIResourcesTestSupport.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputManagerTestScope.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tests/Framework/XDisplayVideo.h"

namespace
{
class CursorTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // The software cursor draws through the GUI texture shader.
        SetGfxDevice(&guiDevice);
        Tintcraft::InitTintcraft();
        m_Resources.Load(false);
        InitScreenManager();
        GetScreenManager().SetResolutionImmediate(320, 240, false, 0);
        // After the fixture's fresh registries.
        m_InputScope.emplace();
        m_Input = &m_InputScope->Get();
    }
    void TearDown() override
    {
        Cursors::CleanupCursors();
        m_InputScope.reset();
        ReleaseScreenManager();
        m_Resources.Unload();
        TextureTest::TearDown();
    }
    // Pixel (x, y) counted from the bottom row holds (x, y, 7, 255).
    Texture2D* MakeCursorTexture(int width, int height)
    {
        Texture2D* texture = NewTexture();
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1));
        uint8_t* pixels = texture->GetRawImageData();
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                uint8_t* pixel = pixels + (size_t)(y * width + x) * 4;
                pixel[0] = (uint8_t)x;
                pixel[1] = (uint8_t)y;
                pixel[2] = 7;
                pixel[3] = 255;
            }
        }
        return texture;
    }
    const Cursors::SystemCursor& Current() { return Cursors::GetCursorManagerPtr()->currentCursor; }
    const Cursors::SystemCursor* Entry(Texture2D* texture)
    {
        const auto& cache = Cursors::GetCursorManagerPtr()->cache;
        const auto found = cache.find(texture->GetTextureID());
        return found != cache.end() ? &found->second : nullptr;
    }

    std::optional<InputManagerTestScope> m_InputScope;
    InputManager* m_Input = nullptr;
    EffectRecordingDevice guiDevice;

private:
    GUIResourcesFile m_Resources;
};

// With SDL's video on a display: real colour cursors.
class CursorsGL : public CursorTest
{
protected:
    void SetUp() override
    {
        // First: the screen manager's display queries start SDL's video on whichever driver
        // answers, and later starts only count on it.
        std::string failure;
        m_Video = HasXDisplay() && StartXDisplayVideo(failure);
        CursorTest::SetUp();
        if (!HasXDisplay())
            GTEST_SKIP() << "no display: the test command runs these under Xvfb";
        ASSERT_TRUE(m_Video) << failure;
    }
    void TearDown() override
    {
        CursorTest::TearDown();
        if (m_Video)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool m_Video = false;
};
}

TEST_F(CursorTest, CursorImageRunsFromTheTopRow)
{
    Texture2D* texture = MakeCursorTexture(4, 3);
    Image image;
    Cursors::ExtractCursorImage(*texture, image);
    ASSERT_EQ(4, image.GetWidth());
    ASSERT_EQ(3, image.GetHeight());
    // Row 0 of the cursor is the texture's top row, y = 2.
    const uint8_t* first = image.GetImageData();
    EXPECT_EQ(0, first[0]);
    EXPECT_EQ(2, first[1]);
    const uint8_t* last = image.GetImageData() + (size_t)2 * image.GetRowBytes() + 3 * 4;
    EXPECT_EQ(3, last[0]);
    EXPECT_EQ(0, last[1]);
    EXPECT_EQ(255, last[3]);
}

TEST_F(CursorTest, UnreadableTextureGivesATransparentCursor)
{
    Texture2D* texture = MakeCursorTexture(8, 8);
    texture->Apply(false, true);
    ASSERT_EQ(nullptr, texture->GetRawImageData());
    TestLogCapture log;
    Image image;
    Cursors::ExtractCursorImage(*texture, image);
    EXPECT_TRUE(log.Contains("Texture is not accessible."));
    ASSERT_EQ(8, image.GetWidth());
    const uint8_t* pixels = image.GetImageData();
    EXPECT_TRUE(std::all_of(pixels, pixels + image.GetImageByteCount(), [](uint8_t byte) { return byte == 0; }));
}

TEST_F(CursorTest, SoftwareCursorHangsFromTheHotspot)
{
    Texture2D* texture = MakeCursorTexture(16, 8);
    m_Input->SetMousePosition(Vector2f(100.0f, 50.0f));
    Cursors::SetCursor(texture, Vector2f(4.0f, 4.0f), Cursors::kForceSoftwareCursor);
    ASSERT_EQ(texture, Cursors::GetSoftwareCursor());
    guiDevice.trace.clear();
    guiDevice.chunks.drawn.clear();
    Cursors::RenderSoftwareCursor();
    // The window's pixels grow upward: the texture's top row (v 1) is the hotspot's 4 pixels
    // above the mouse, its left column 4 pixels to its left.
    ASSERT_EQ(guiDevice.chunks.drawn.size(), 1u);
    std::vector<std::vector<float> > corners;
    for (const CameraSpaceVertex& vertex : guiDevice.chunks.drawn[0].vertices)
        corners.push_back({ vertex.x, vertex.y, vertex.u, vertex.v });
    EXPECT_EQ(corners, (std::vector<std::vector<float> > { { 96, 46, 0, 0 }, { 112, 46, 1, 0 }, { 96, 54, 0, 1 }, { 112, 54, 1, 1 } }));
    EXPECT_EQ(guiDevice.chunks.drawn[0].vertices[0].color, ColorRGBA32(128, 128, 128, 128)) << "128 is the texture's own colour";
    EXPECT_EQ("SetProjectionMatrix", guiDevice.trace.back()) << "the matrices are put back last";

    // Hidden by the screen manager: nothing is drawn.
    GetScreenManager().SetShowCursor(false);
    guiDevice.trace.clear();
    guiDevice.chunks.drawn.clear();
    Cursors::RenderSoftwareCursor();
    EXPECT_TRUE(guiDevice.trace.empty());
    EXPECT_TRUE(guiDevice.chunks.drawn.empty());
    GetScreenManager().SetShowCursor(true);

    // No texture: the default again, and nothing to draw.
    Cursors::SetCursor(nullptr, Vector2f(0.0f, 0.0f), Cursors::kForceSoftwareCursor);
    EXPECT_EQ(nullptr, Cursors::GetSoftwareCursor());
    guiDevice.trace.clear();
    Cursors::RenderSoftwareCursor();
    EXPECT_TRUE(guiDevice.trace.empty());
    EXPECT_TRUE(guiDevice.chunks.drawn.empty());
}

TEST_F(CursorTest, ASoftwareCursorWhoseTextureIsGoneDrawsNothing)
{
    Texture2D* texture = MakeCursorTexture(4, 4);
    Cursors::SetCursor(texture, Vector2f(0.0f, 0.0f), Cursors::kForceSoftwareCursor);
    Forget(texture);
    DestroySingleObject(texture);
    guiDevice.trace.clear();
    Cursors::RenderSoftwareCursor();
    EXPECT_TRUE(guiDevice.trace.empty());
    EXPECT_TRUE(guiDevice.chunks.drawn.empty());
}

TEST_F(CursorsGL, OneHardwareCursorPerTextureAndHotspot)
{
    Texture2D* texture = MakeCursorTexture(8, 8);
    Cursors::SetCursor(texture, Vector2f(1.0f, 1.0f), Cursors::kAutoHardwareCursor);
    const Cursors::SystemCursor* entry = Entry(texture);
    ASSERT_NE(nullptr, entry);
    SDL_Cursor* first = entry->cursor;
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, SDL_GetCursor());
    EXPECT_EQ(0, entry->softwareTexture);

    Cursors::SetCursor(texture, Vector2f(1.0f, 1.0f), Cursors::kAutoHardwareCursor);
    EXPECT_EQ(first, Entry(texture)->cursor) << "the same texture and hotspot reuse the cursor";
    EXPECT_EQ(1u, Cursors::GetCursorManagerPtr()->cache.size());

    Cursors::SetCursor(texture, Vector2f(1.5f, 1.0f), Cursors::kAutoHardwareCursor);
    SDL_Cursor* second = Entry(texture)->cursor;
    EXPECT_NE(first, second) << "a hotspot moved by 0.5 makes a new cursor";
    EXPECT_EQ(second, SDL_GetCursor());
    EXPECT_EQ(1.5f, Entry(texture)->hotspot.x);
    EXPECT_EQ(1u, Cursors::GetCursorManagerPtr()->cache.size()) << "the entry is replaced";

    // No size is refused or clamped.
    Texture2D* large = MakeCursorTexture(256, 256);
    Cursors::SetCursor(large, Vector2f(0.0f, 0.0f), Cursors::kAutoHardwareCursor);
    EXPECT_NE(nullptr, Entry(large)->cursor);
}

TEST_F(CursorsGL, ModesAndTheDefault)
{
    Cursors::InitializeCursors(nullptr, Vector2f(0.0f, 0.0f));
    SDL_Cursor* arrow = Cursors::GetCursorManagerPtr()->defaultCursor.cursor;
    ASSERT_NE(nullptr, arrow);
    EXPECT_EQ(arrow, SDL_GetCursor());

    // Software, then hardware with the same hotspot: the invisible cursor satisfies mode 0.
    Texture2D* texture = MakeCursorTexture(8, 8);
    Cursors::SetCursor(texture, Vector2f(2.0f, 2.0f), Cursors::kForceSoftwareCursor);
    EXPECT_EQ(texture->GetInstanceID(), Current().softwareTexture);
    Cursors::SetCursor(texture, Vector2f(2.0f, 2.0f), Cursors::kAutoHardwareCursor);
    EXPECT_EQ(texture->GetInstanceID(), Current().softwareTexture) << "the software cursor stays";

    // Hardware, then software: rebuilt as a software cursor.
    Texture2D* other = MakeCursorTexture(8, 8);
    Cursors::SetCursor(other, Vector2f(0.0f, 0.0f), Cursors::kAutoHardwareCursor);
    EXPECT_EQ(0, Current().softwareTexture);
    Cursors::SetCursor(other, Vector2f(0.0f, 0.0f), Cursors::kForceSoftwareCursor);
    EXPECT_EQ(other->GetInstanceID(), Current().softwareTexture);

    // No texture restores the default, whatever the mode.
    Cursors::SetCursor(nullptr, Vector2f(5.0f, 5.0f), Cursors::kAutoHardwareCursor);
    EXPECT_EQ(arrow, Current().cursor);
    EXPECT_EQ(arrow, SDL_GetCursor());
    EXPECT_EQ(0, Current().softwareTexture);

    // A default from a texture, shown again every frame.
    Cursors::InitializeCursors(texture, Vector2f(3.0f, 1.0f));
    SDL_Cursor* fromTexture = Current().cursor;
    ASSERT_NE(nullptr, fromTexture);
    EXPECT_NE(arrow, fromTexture);
    SDL_SetCursor(arrow);
    Cursors::ResetCursor();
    EXPECT_EQ(fromTexture, SDL_GetCursor());
    EXPECT_EQ(Vector2f(3.0f, 1.0f), Cursors::GetCursorHotspot());

    // Clean-up frees everything; the next use starts afresh.
    Cursors::CleanupCursors();
    EXPECT_EQ(nullptr, Cursors::GetCursorManagerPtr());
    Cursors::ResetCursor();
    ASSERT_NE(nullptr, Cursors::GetCursorManagerPtr());
    EXPECT_TRUE(Cursors::GetCursorManagerPtr()->cache.empty());
}
