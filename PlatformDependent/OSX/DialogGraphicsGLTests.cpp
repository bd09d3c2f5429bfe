// The start-up dialog's windows drawn through the dialog's own device and read back before they
// are shown; the device and its contexts gone when the dialog closes, and a device made after it
// (as the player makes its own) drawing as usual.
#include "PlatformDependent/OSX/DialogGraphics.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <array>

#include "PlatformDependent/Linux/CGLContexts.h"
#include "PlatformDependent/Linux/DisplayServices.h"
#include "PlatformDependent/Linux/GraphicsContextGL.h"
#include "PlatformDependent/OSX/KeyConfig.h"
#include "PlatformDependent/OSX/ScreenSelector.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/AddressSanitizer.h"

namespace
{
typedef std::array<int, 3> Colour;

// The pixel at window point (x, y) from the top left of the frame not yet shown.
Colour PixelAt(float windowHeight, float x, float y)
{
    uint8_t rgba[4] = {};
    EXPECT_TRUE(GetGfxDevice().CaptureScreenshot((int)x, (int)(windowHeight - 1.0f - y), 1, 1, rgba));
    return { rgba[0], rgba[1], rgba[2] };
}

Colour Expected(const DialogColour& colour)
{
    return { (int)(colour.r * 255.0f + 0.5f), (int)(colour.g * 255.0f + 0.5f), (int)(colour.b * 255.0f + 0.5f) };
}

void ExpectColour(const DialogColour& expected, const Colour& actual, const char* what)
{
    const Colour want = Expected(expected);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(want[c], actual[c], 2) << what << ", channel " << c;
}

float CentreX(const Rectf& rect) { return rect.x + rect.width * 0.5f; }
float CentreY(const Rectf& rect) { return rect.y + rect.height * 0.5f; }

class DialogGraphicsGL : public testing::Test
{
protected:
    void SetUp() override
    {
#if KORVA_ADDRESS_SANITIZER
        GTEST_SKIP() << "OpenGL drawing tests do not run under the address sanitizer";
#endif
        if (!HasDisplayServer())
            GTEST_SKIP() << "needs a display";
        ASSERT_FALSE(IsGfxDevice());
    }
};
}

TEST_F(DialogGraphicsGL, TheDialogDrawsItsControlsAndReleasesItsDeviceBeforeThePlayersOwn)
{
    ScreenSelector selector;
    ASSERT_TRUE(selector.LoadNib());
    EXPECT_FALSE(selector.DrawWindow()) << "no device yet: the dialog runs undrawn";
    ASSERT_TRUE(BeginDialogGraphics());
    ASSERT_TRUE(HasDialogGraphics());

    // Rows to select in both tables (the layout draws a row whether or not it holds data).
    selector.m_ScreenResolution.selectRow(1);
    selector.m_Input.selectRow(0);
    selector.m_Windowed = true;
    selector.m_OptionKey = false;
    selector.m_GraphicsQualityTags = { 0, 1, 2 };
    selector.m_GraphicsQualitySelected = 2;
    ASSERT_TRUE(selector.DrawWindow());
    const float height = ScreenSelectorLayout::kWindowHeight;
    const Rectf resolutions = ScreenSelectorLayout::ResolutionTable();
    const Rectf row0 = ScreenSelectorLayout::TableRow(resolutions, 0, 0);
    const Rectf row1 = ScreenSelectorLayout::TableRow(resolutions, 1, 0);
    const Rectf input0 = ScreenSelectorLayout::TableRow(ScreenSelectorLayout::InputTable(), 0, 0);
    const Rectf input1 = ScreenSelectorLayout::TableRow(ScreenSelectorLayout::InputTable(), 1, 0);
    const Rectf windowed = ScreenSelectorLayout::WindowedBox();
    const Rectf option = ScreenSelectorLayout::OptionKeyBox();
    const Rectf play = ScreenSelectorLayout::PlayButton();
    const struct
    {
        const char* what;
        float x, y;
        DialogColour colour;
    } cases[] = {
        { "the selected resolution row", CentreX(row1), CentreY(row1), DialogColours::kSelection },
        { "another resolution row", CentreX(row0), CentreY(row0), DialogColours::kTable },
        { "the selected input row", CentreX(input0) + 30.0f, CentreY(input0), DialogColours::kSelection },
        { "another input row", CentreX(input1) + 30.0f, CentreY(input1), DialogColours::kTable },
        { "the table's outline", resolutions.x, CentreY(row0), DialogColours::kOutline },
        { "the ticked windowed box", windowed.x + 9.0f, CentreY(windowed), DialogColours::kMark },
        { "the option box, not ticked", option.x + 9.0f, CentreY(option), DialogColours::kTable },
        { "the selected quality cell", windowed.x + 9.0f, CentreY(ScreenSelectorLayout::QualityCell(2)), DialogColours::kMark },
        { "a quality cell not selected", windowed.x + 9.0f, CentreY(ScreenSelectorLayout::QualityCell(1)), DialogColours::kTable },
        { "the Play button", CentreX(play), CentreY(play), DialogColours::kButton },
        { "between the controls", 5.0f, 5.0f, DialogColours::kBackground },
    };
    for (const auto& row : cases)
        ExpectColour(row.colour, PixelAt(height, row.x, row.y), row.what);
    PresentDialogFrame();

    // The capture window, drawn while the dialog's device exists.
    {
        KeyConfig capture;
        ASSERT_TRUE(capture.LoadNib());
        capture.setControlName("Jump", false);
        ASSERT_TRUE(capture.DrawWindow());
        ExpectColour(DialogColours::kBackground, PixelAt(80.0f, 5.0f, 5.0f), "the capture window");
        ExpectColour(DialogColours::kTable, PixelAt(80.0f, 180.0f, 56.0f), "its progress bar");
    }
    // The selector's window again after the capture window went.
    ASSERT_TRUE(selector.DrawWindow());
    ExpectColour(DialogColours::kSelection, PixelAt(height, CentreX(row1), CentreY(row1)), "the selected row after a capture");

    selector.m_ScreenResolution.selectRow(0);
    ASSERT_TRUE(selector.DrawWindow());
    ExpectColour(DialogColours::kSelection, PixelAt(height, CentreX(row0), CentreY(row0)), "a new selection");
    ExpectColour(DialogColours::kTable, PixelAt(height, CentreX(row1), CentreY(row1)), "the old selection");

    EndDialogGraphics();
    EXPECT_FALSE(HasDialogGraphics());
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(0, GetLiveGLContextCount()) << "the dialog's contexts go with its device";
    EXPECT_FALSE(selector.DrawWindow());

    // The player's own device afterwards, on a context of its own.
    ASSERT_TRUE(InitializeGfxDevice());
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(0, 0, 8, 8);
    const float red[4] = { 1.0f, 0.0f, 0.0f, 1.0f };
    device.Clear(1 | 2 | 4, red, 1.0f, 0);
    uint8_t rgba[4] = {};
    EXPECT_TRUE(device.CaptureScreenshot(2, 2, 1, 1, rgba));
    EXPECT_EQ(255, rgba[0]);
    EXPECT_EQ(0, rgba[1]);
    DestroyGfxDevice();
    DestroyMainContextGL();
    CleanupMasterContext();
}
