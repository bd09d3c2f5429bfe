// The GUI manager's repaint on the OpenGL device, read back: scripts of depth 1 and 0 and a
// window drawn in that order, a disabled GUI that still draws but does not react, and the
// repaint of each pass of a super-sized screenshot.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIDrawingGLTestFixture.h"
#include "Runtime/IMGUI/GUIManagerTestSupport.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Tests/Framework/PngPixels.h"

namespace
{
// The participants' fixture, run as a part of the device's.
class Participants : public GUIManagerTest::Fixture
{
public:
    void TestBody() override {}
    using GUIManagerTest::Fixture::Participant;
    using GUIManagerTest::Fixture::SetBool;
    using GUIManagerTest::Fixture::SetObject;
    using GUIManagerTest::Fixture::SetRect;
    using GUIManagerTest::Fixture::SetRects;
    using GUIManagerTest::Fixture::SetUp;
    using GUIManagerTest::Fixture::SetWindows;
    using GUIManagerTest::Fixture::TearDown;
    using GUIManagerTest::Fixture::GetInt;
};

class GUIManagerGL : public GUIDrawingGLTest
{
protected:
    GUIManagerGL() : GUIDrawingGLTest(false) {}

    void SetUp() override
    {
        GUIDrawingGLTest::SetUp();
        if (m_Skipped || HasFatalFailure())
            return;
        m_Participants.SetUp();
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    }

    void TearDown() override
    {
        if (!m_Skipped)
            m_Participants.TearDown();
        GUIDrawingGLTest::TearDown();
    }

    // A texture of one colour, as a script argument.
    MonoObject* SolidWrapper(const ColorRGBAf& colour) { return Scripting::ScriptingWrapperFor(Solid(colour)); }

    MonoBehaviour& Box(const char* label, int depth, const Rectf& rect, const ColorRGBAf& colour)
    {
        MonoBehaviour& box = m_Participants.Participant(label, depth);
        m_Participants.SetObject(box, "boxTexture", SolidWrapper(colour));
        m_Participants.SetRect(box, "boxRect", rect);
        return box;
    }

    // A pixel in GUI coordinates: x to the right, y down from the top row.
    Texel At(int x, int y) { return Pixel(x, kSize - 1 - y); }

    // The strongest channel: 0 red, 1 green, 2 blue; -1 for black.
    static int Hue(const Texel& texel)
    {
        int strongest = -1;
        int value = 100;
        for (int c = 0; c < 3; ++c)
            if (texel[c] > value)
            {
                value = texel[c];
                strongest = c;
            }
        return strongest;
    }

    Participants m_Participants;
};

const ColorRGBAf kRed(1.0f, 0.0f, 0.0f, 1.0f);
const ColorRGBAf kGreen(0.0f, 1.0f, 0.0f, 1.0f);
const ColorRGBAf kBlue(0.0f, 0.0f, 1.0f, 1.0f);

TEST_F(GUIManagerGL, ARepaintDrawsTheDepthOneScriptThenTheWindowThenTheDepthZeroScript)
{
    MonoBehaviour& back = Box("back", 1, Rectf(0.0f, 0.0f, 40.0f, 40.0f), kRed);
    m_Participants.SetWindows(back, { 1 }, { Rectf(10.0f, 10.0f, 40.0f, 40.0f) });
    m_Participants.SetObject(back, "windowTexture", SolidWrapper(kGreen));
    Box("front", 0, Rectf(20.0f, 20.0f, 40.0f, 40.0f), kBlue);
    GetGUIManager().Repaint();

    const struct
    {
        int x, y;
        int hue;
    } points[] = {
        { 5, 5, 0 }, { 15, 15, 1 }, { 45, 15, 1 }, { 25, 25, 2 }, { 45, 45, 2 }, { 5, 45, -1 },
    };
    for (const auto& point : points)
        EXPECT_EQ(point.hue, Hue(At(point.x, point.y))) << "at (" << point.x << ", " << point.y << ")";
}

TEST_F(GUIManagerGL, ADisabledButtonStillDrawsButDoesNotReact)
{
    MonoBehaviour& panel = Box("panel", 1, Rectf(40.0f, 40.0f, 10.0f, 10.0f), kGreen);
    m_Participants.SetRects(panel, "buttons", { Rectf(0.0f, 0.0f, 20.0f, 20.0f) });
    m_Participants.SetBool(panel, "guiEnabled", false);
    GUIManagerTest::Send(InputEvent::kMouseDown, Vector2f(5.0f, 5.0f));
    GUIManagerTest::Send(InputEvent::kMouseUp, Vector2f(5.0f, 5.0f));
    EXPECT_EQ(0, m_Participants.GetInt(panel, "clicks"));
    EXPECT_EQ(0, GetEternalGUIState()->m_HotControl);
    GetGUIManager().Repaint();
    // Drawn with the box's style, at half strength for a disabled GUI.
    EXPECT_EQ(1, Hue(At(5, 5)));
    EXPECT_EQ(-1, Hue(At(30, 5)));
}

TEST_F(GUIManagerGL, EachPassOfASuperSizedScreenshotRepaintsTheGUI)
{
    Rectf savedWindow = GetRenderManager().GetWindowRect();
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, (float)kSize, (float)kSize));
    Box("panel", 1, Rectf(0.0f, 0.0f, 32.0f, 32.0f), kRed);
    char folder[] = "/tmp/korva-gui-shot-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string path = std::string(folder) + "/shot.png";

    QueueScreenshot(path, 2);
    UpdateCaptureScreenshot();
    PngPixels png;
    ASSERT_TRUE(ReadPng(path, png));
    ASSERT_EQ(kSize * 2, png.width);
    // The box is the upper left quarter of the picture (rows counted from the bottom here).
    const int top = 2 * kSize - 1;
    EXPECT_GT(png.At(4, top - 4)[0], 200);
    EXPECT_GT(png.At(kSize - 2, top - (kSize - 2))[0], 200);
    EXPECT_LT(png.At(kSize + 2, top - (kSize + 2))[0], 50);
    EXPECT_LT(png.At(kSize + 2, top - 4)[0], 50);
    EXPECT_LT(png.At(4, top - (kSize + 2))[0], 50);

    unlink(path.c_str());
    rmdir(folder);
    GetRenderManager().SetWindowRect(savedWindow);
}
}
