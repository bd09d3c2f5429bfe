// The start-up dialog's windows drawn through the dialog's own device and read back before they
// are shown; the device and its contexts gone when the dialog closes, and a device made after it
// (as the player makes its own) drawing as usual. With the built-in resources, the text and the
// skinned controls drawn through the GUI, and what the dialog loaded gone with its device.
#include "PlatformDependent/OSX/DialogGraphics.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <array>
#include <functional>
#include <vector>

#include "PlatformDependent/Linux/CGLContexts.h"
#include "PlatformDependent/Linux/DisplayServices.h"
#include "PlatformDependent/Linux/GraphicsContextGL.h"
#include "PlatformDependent/OSX/KeyConfig.h"
#include "PlatformDependent/OSX/ScreenSelector.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/IMGUI/GUIResourcesTestSupport.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Utilities/AddressSanitizer.h"

namespace DialogGraphicsGLTests
{
// Red, green and blue as 0 to 255 ints; the readers below drop the alpha byte.
typedef std::array<int, 3> Colour;

// The pixel at window point (x, y) from the top left of the frame not yet shown.
Colour PixelAt(float windowHeight, float x, float y)
{
    // Zeroed because a failed capture is reported without stopping the function: the pixel
    // returned is then not stray memory.
    uint8_t rgba[4] = {};
    // The capture counts rows from the bottom, the layout from the top, hence the flip: in a
    // window 80 high, y 5 becomes row 80 - 1 - 5 = 74. Fractions are cut off by the casts.
    EXPECT_TRUE(GetGfxDevice().CaptureScreenshot((int)x, (int)(windowHeight - 1.0f - y), 1, 1, rgba));
    return { rgba[0], rgba[1], rgba[2] };
}

Colour Expected(const DialogColour& colour)
{
    // Rounds to the nearest step by adding a half before the cast: 0.85 gives 216.75 + 0.5 =
    // 217.25, so 217; 0.4 gives 102.
    return { (int)(colour.r * 255.0f + 0.5f), (int)(colour.g * 255.0f + 0.5f), (int)(colour.b * 255.0f + 0.5f) };
}

void ExpectColour(const DialogColour& expected, const Colour& actual, const char* what)
{
    const Colour want = Expected(expected);
    // Two steps either way are allowed on each channel, for rounding between the float colour and
    // the stored pixel.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(want[c], actual[c], 2) << what << ", channel " << c;
}

float CentreX(const Rectf& rect) { return rect.x + rect.width * 0.5f; }
float CentreY(const Rectf& rect) { return rect.y + rect.height * 0.5f; }

// Lets a test body run only with a display, without the address sanitizer and with no graphics
// device yet. The skips and the fatal assertion all end SetUp early, and the body is then not run.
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
        // BeginDialogGraphics has to make the device itself, so one left behind by an earlier test
        // would spoil what these tests check.
        ASSERT_FALSE(IsGfxDevice());
    }
};
}

using namespace DialogGraphicsGLTests;

// Follows one selector through the states a dialog can be in: no device, a device with another
// window drawn in between, and the device gone. Then it makes an ordinary device to see that
// nothing of the dialog's is left in its way.
TEST_F(DialogGraphicsGL, TheDialogDrawsItsControlsAndReleasesItsDeviceBeforeThePlayersOwn)
{
    // Made before the device and kept past its end, so the same object is asked to draw in all
    // three states.
    ScreenSelector selector;
    ASSERT_TRUE(selector.LoadNib());
    EXPECT_FALSE(selector.DrawWindow()) << "no device yet: the dialog runs undrawn";
    ASSERT_TRUE(BeginDialogGraphics());
    ASSERT_TRUE(HasDialogGraphics());

    // Rows to select in both tables (the layout draws a row whether or not it holds data).
    selector.m_ScreenResolution.selectRow(1);
    selector.m_Input.selectRow(0);
    // The settings give each kind of control both looks in one frame: windowed ticked against
    // option not ticked, quality cell 2 selected against cell 1.
    selector.m_Windowed = true;
    selector.m_OptionKey = false;
    selector.m_GraphicsQualityTags = { 0, 1, 2 };
    selector.m_GraphicsQualitySelected = 2;
    ASSERT_TRUE(selector.DrawWindow());
    // PixelAt needs the height of the window that was drawn last; the capture window further down
    // passes 80 instead.
    const float height = ScreenSelectorLayout::kWindowHeight;
    const Rectf resolutions = ScreenSelectorLayout::ResolutionTable();
    const Rectf row0 = ScreenSelectorLayout::TableRow(resolutions, 0, 0);
    const Rectf row1 = ScreenSelectorLayout::TableRow(resolutions, 1, 0);
    const Rectf input0 = ScreenSelectorLayout::TableRow(ScreenSelectorLayout::InputTable(), 0, 0);
    const Rectf input1 = ScreenSelectorLayout::TableRow(ScreenSelectorLayout::InputTable(), 1, 0);
    // The quality cases take their x from this box and only their y from the cell, so they rely on
    // the cells' squares lining up with this one at the left. Nine points in from the edge falls
    // inside the square.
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
    // Every case reads the same frame, and a mismatch doesn't stop the loop, so one run reports
    // all the controls that differ.
    for (const auto& row : cases)
        ExpectColour(row.colour, PixelAt(height, row.x, row.y), row.what);
    // Comes after the reads: once a frame is shown, OpenGL no longer promises what the back buffer
    // holds.
    PresentDialogFrame();

    // The capture window, drawn while the dialog's device exists.
    {
        // The inner scope destroys the capture window while the device still exists, so the next
        // selector frame shows that the device can go back to the first window after the second
        // has gone.
        KeyConfig capture;
        ASSERT_TRUE(capture.LoadNib());
        capture.setControlName("Jump", false);
        ASSERT_TRUE(capture.DrawWindow());
        // With a height of 80, the point at y 5 is read from row 74 and the one at y 56 from row
        // 23, counted from the bottom.
        ExpectColour(DialogColours::kBackground, PixelAt(80.0f, 5.0f, 5.0f), "the capture window");
        ExpectColour(DialogColours::kTable, PixelAt(80.0f, 180.0f, 56.0f), "its progress bar");
    }
    // The selector's window again after the capture window went.
    ASSERT_TRUE(selector.DrawWindow());
    ExpectColour(DialogColours::kSelection, PixelAt(height, CentreX(row1), CentreY(row1)), "the selected row after a capture");

    // Both rows are read after the move: the new one must gain the selection colour and the old
    // one must lose it.
    selector.m_ScreenResolution.selectRow(0);
    ASSERT_TRUE(selector.DrawWindow());
    ExpectColour(DialogColours::kSelection, PixelAt(height, CentreX(row0), CentreY(row0)), "a new selection");
    ExpectColour(DialogColours::kTable, PixelAt(height, CentreX(row1), CentreY(row1)), "the old selection");

    // The selector is still alive here, so releasing the device must not depend on its windows
    // having closed first.
    EndDialogGraphics();
    EXPECT_FALSE(HasDialogGraphics());
    EXPECT_FALSE(IsGfxDevice());
    // Counted before the next device is made, since that one brings a context of its own.
    EXPECT_EQ(0, GetLiveGLContextCount()) << "the dialog's contexts go with its device";
    EXPECT_FALSE(selector.DrawWindow());

    // The player's own device afterwards, on a context of its own.
    ASSERT_TRUE(InitializeGfxDevice());
    GfxDevice& device = GetGfxDevice();
    // The clear and the read at (2, 2) both stay within these 8 by 8 pixels.
    device.SetViewport(0, 0, 8, 8);
    const float red[4] = { 1.0f, 0.0f, 0.0f, 1.0f };
    device.Clear(1 | 2 | 4, red, 1.0f, 0);
    uint8_t rgba[4] = {};
    EXPECT_TRUE(device.CaptureScreenshot(2, 2, 1, 1, rgba));
    // Full red with no green tells the cleared colour from a black or white leftover.
    EXPECT_EQ(255, rgba[0]);
    EXPECT_EQ(0, rgba[1]);
    // The device goes before the contexts it draws through. All of it has to go, or the fixture's
    // check for an existing device stops the next test.
    DestroyGfxDevice();
    DestroyMainContextGL();
    CleanupMasterContext();
}

namespace DialogGraphicsGLTests
{
// The pixels of a rectangle of the frame not yet shown, that match.
int CountPixels(float windowHeight, const Rectf& rect, const std::function<bool(const Colour&)>& matches)
{
    // Casts cut fractions off, so a rectangle that starts or ends between pixels is counted from
    // the whole pixel below.
    const int x0 = (int)rect.x, y0 = (int)rect.y, width = (int)rect.width, height = (int)rect.height;
    // Four bytes a pixel; the cast comes first so that the whole product is worked out as size_t
    // rather than int.
    std::vector<uint8_t> rgba((size_t)width * height * 4);
    // The capture wants the rectangle's lowest row: with a window 80 high, y 10 and height 20 give
    // 80 - 10 - 20 = 50, so rows 50 to 69 from the bottom are read. They arrive upside down, which
    // doesn't matter for a count.
    EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(x0, (int)windowHeight - y0 - height, width, height, rgba.data()));
    int count = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        count += matches({ rgba[i], rgba[i + 1], rgba[i + 2] }) ? 1 : 0;
    return count;
}

// Within the table's outline.
Rectf Inside(const Rectf& rect) { return Rectf(rect.x + 2.0f, rect.y, rect.width - 4.0f, rect.height); }

// Takes in black text but also the table outline, whose channels are 102; that is why checks for
// no text go through Inside first. The selection colour stays out because its blue is 204.
bool IsDark(const Colour& c) { return c[0] < 110 && c[1] < 110 && c[2] < 110; }
// Finds white text on the selection or on a button. The window background, at 217, and the white
// table pass as well, so it tells nothing about text on those.
bool IsBright(const Colour& c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; }
// The skin's panels are grey: equal channels between its edge and its lightest fill.
bool IsSkinGrey(const Colour& c) { return c[0] >= 20 && c[0] <= 130 && std::abs(c[0] - c[1]) < 8 && std::abs(c[1] - c[2]) < 8; }

// The built-in resources with the GUI shaders, the font and the game skin, as the player's file
// holds them; a screen of another size than the dialog's windows, as the player's screen manager
// has before its first mode.
class DialogGUIGL : public DialogGraphicsGL
{
protected:
    void SetUp() override
    {
        // A skip or a fatal failure returns only from the base SetUp, not from this one, so the
        // result has to be checked before going on.
        DialogGraphicsGL::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_World.Start();
        // The engine's own texture filtering: quality levels set by other tests blur the text.
        m_SavedAniso = Texture::GetAnisoLimit();
        // Both limits are global, so they are saved before being changed and put back by TearDown.
        m_SavedTextureLimit = Texture::GetMasterTextureLimit();
        Texture::SetAnisoLimit(Texture::kAnisoEnable);
        Texture::SetMasterTextureLimit(0, false);
        // FreeType, for the built-in dynamic font.
        Font::InitializeClass();
        ScreenManager* screen = KORVA_NEW(ScreenManager, kMemManager)();
        screen->SetupScreenManagerEditor(64.0f, 64.0f);
        SetScreenManager(screen);
        m_Resources.Load(true, true);
        // One key axis with a negative button: two rows of the input table.
        CreateKeyNameTables();
        // Owned by the fixture: the context only gets the pointer, and TearDown deletes the
        // object.
        m_Input = KORVA_NEW(InputManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
        InputAxis axis("Horizontal");
        axis.type = kAxisTypeKeyOrButton;
        axis.descriptiveName = "Right";
        axis.descriptiveNegativeName = "Left";
        // Key names are turned into codes here, after the key name tables have been created.
        axis.positiveButton = StringToKey("right");
        axis.negativeButton = StringToKey("left");
        axis.altPositiveButton = StringToKey("d");
        // Leaves this axis as the only one, so the table has exactly two rows, positive then
        // negative. No alternative negative button is set, and a later case expects that cell to
        // be empty.
        m_Input->GetAxes().clear();
        m_Input->GetAxes().push_back(axis);
        SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
        // Set last, so that TearDown undoes a setup only when it ran to its end.
        m_Started = true;
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even after SetUp was skipped or failed, when there is nothing
        // here to undo.
        if (!m_Started)
            return;
        // Cleared before the delete so the context never points at a freed manager. From here on
        // the steps undo SetUp in reverse order.
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        KORVA_DELETE(m_Input, kMemBaseObject);
        DestroyKeyNameTables();
        m_Resources.Unload();
        SetScreenManager(nullptr);
        Font::CleanupClass();
        Texture::SetAnisoLimit(m_SavedAniso);
        Texture::SetMasterTextureLimit(m_SavedTextureLimit, false);
        m_World.Finish();
    }

    static bool IsSkipped() { return testing::Test::IsSkipped(); }

    // The row's object as loaded now; null when it is not.
    static Object* Loaded(const char* name, int classID)
    {
        // Both name and class must match, as one name can stand for several rows: Arial.ttf is a
        // font, a texture and a material. Null also comes back when the table has no such row, so
        // a null result means most next to an earlier one that was not null.
        for (const BuiltinResourceManager::Resource& row : GetBuiltinResourceManager().GetResources())
            if (row.classID == classID && strcmp(row.name, name) == 0)
                return Object::IDToPointerNoThreadCheck(row.instanceID);
        return nullptr;
    }

    // Counts every loaded material, whoever made it, so a test expecting zero also relies on
    // nothing else keeping one alive.
    static int LiveMaterials()
    {
        dynamic_array<Object*, alignof(Object*)> materials(kMemTempAlloc);
        Object::FindObjectsOfType(kMaterialClassID, &materials, false);
        return (int)materials.size();
    }

    // A selector with two resolutions (the second selected), two quality levels and the windowed
    // box ticked, drawn; then its text and controls read back.
    static void ExpectTheDialogDrawnWithText(const char* round)
    {
        // Needs the dialog's device to exist. A failed ASSERT in here leaves only this helper, and
        // the calling test carries on with its next line.
        ScreenSelector selector;
        ASSERT_TRUE(selector.LoadNib());
        // Replaces whatever list the selector came with, so that row 2 is sure to lie past the
        // end.
        selector.m_ResolutionList.clear();
        for (int size : { 640, 800 })
        {
            ScreenManager::Resolution resolution;
            resolution.width = size;
            // Four by three: 640 gives 480 and 800 gives 600.
            resolution.height = size * 3 / 4;
            resolution.refreshRate = 60;
            selector.m_ResolutionList.push_back(resolution);
        }
        // Row 0 then shows black text on the table, row 1 white text on the selection, and row 2
        // none.
        selector.m_ScreenResolution.selectRow(1);
        selector.m_Windowed = true;
        selector.m_OptionKey = false;
        selector.m_GraphicsQualityTags = { 0, 1 };
        // Titles pair with the tags above by position, so the two lists must keep the same length.
        selector.m_GraphicsQualityTitles = { "Fast", "Good" };
        selector.m_GraphicsQualitySelected = 0;
        ASSERT_TRUE(selector.DrawWindow()) << round;

        const float height = ScreenSelectorLayout::kWindowHeight;
        const Rectf resolutions = ScreenSelectorLayout::ResolutionTable();
        const Rectf windowed = ScreenSelectorLayout::WindowedBox();
        const Rectf mark = DialogLayout::ToggleMark(windowed);
        // The title's part of the box, from two points past the square to the box's right edge, so
        // dark pixels of the square aren't taken for text. With a box at 10, 100 wide, and a
        // square 16 wide at its left, the title runs from 28 for 82 points, ending at 110.
        const Rectf windowedTitle(mark.x + mark.width + 2.0f, windowed.y, windowed.x + windowed.width - mark.x - mark.width - 2.0f, windowed.height);
        const Rectf play = ScreenSelectorLayout::PlayButton();
        // Four points are taken off each side to keep the button's edge out of both counts.
        const Rectf playInside(play.x + 4.0f, play.y + 4.0f, play.width - 8.0f, play.height - 8.0f);
        const struct
        {
            const char* what;
            Rectf rect;
            std::function<bool(const Colour&)> matches;
            // Lowest and highest number of matching pixels. A pair of zeros means not one may
            // match; 100000 in practice leaves the upper end open. The lower figures only prove
            // that something was drawn, not which letters.
            int atLeast;
            int atMost;
        } cases[] = {
            { "the unselected row's text, black on the table", ScreenSelectorLayout::TableRow(resolutions, 0, 0), IsDark, 15, 100000 },
            { "the selected row's text, white on the selection", ScreenSelectorLayout::TableRow(resolutions, 1, 0), IsBright, 15, 100000 },
            { "a row past the list holds no text", Inside(ScreenSelectorLayout::TableRow(resolutions, 2, 0)), IsDark, 0, 0 },
            { "the title above the resolutions", ScreenSelectorLayout::ResolutionLabel(), IsDark, 15, 100000 },
            { "the windowed box's title", windowedTitle, IsDark, 15, 100000 },
            { "the windowed box drawn with the skin's toggle", mark, IsSkinGrey, 40, 100000 },
            { "the quality level's title", ScreenSelectorLayout::QualityCell(1), IsDark, 15, 100000 },
            { "the input table's main column title", ScreenSelectorLayout::InputHeader(1), IsDark, 15, 100000 },
            { "an axis's name in the label column", ScreenSelectorLayout::InputCell(0, 1, 0), IsDark, 15, 100000 },
            { "its negative key in the main column", ScreenSelectorLayout::InputCell(1, 1, 0), IsDark, 15, 100000 },
            { "no alternative negative key", Inside(ScreenSelectorLayout::InputCell(2, 1, 0)), IsDark, 0, 0 },
            { "no row past the axis's two", Inside(ScreenSelectorLayout::InputCell(0, 2, 0)), IsDark, 0, 0 },
            { "the Play button drawn with the skin's button", playInside, IsSkinGrey, 200, 100000 },
            { "the Play button's title, light on the button", playInside, IsBright, 10, 100000 },
        };
        for (const auto& row : cases)
        {
            const int count = CountPixels(height, row.rect, row.matches);
            EXPECT_GE(count, row.atLeast) << round << ": " << row.what;
            EXPECT_LE(count, row.atMost) << round << ": " << row.what;
        }

        // From this draw on, the frame being read is the capture window's, so all the selector's
        // cases have to be counted before it.
        KeyConfig capture;
        ASSERT_TRUE(capture.LoadNib());
        capture.setControlName("Jump", false);
        ASSERT_TRUE(capture.DrawWindow());
        EXPECT_GE(CountPixels(80.0f, KeyConfigLayout::Label(), IsDark), 40) << round << ": the capture window's label";
    }

    ShaderAssetWorld m_World;
    GUIResourcesFile m_Resources;
    // Null until SetUp finishes its work; deleted by TearDown.
    InputManager* m_Input = nullptr;
    // Holds a meaningful value, like the field after it, only once m_Started is true.
    int m_SavedAniso = 0;
    int m_SavedTextureLimit = 0;
    bool m_Started = false;
};
}

// Checks the same objects before, during and after a dialog, then runs a second dialog to show
// that releasing them doesn't stop them from loading again.
TEST_F(DialogGUIGL, TextAndSkinnedControlsDrawThroughTheGUIAndWhatTheDialogLoadedGoesWithItsDevice)
{
    // Without this, finding the font later wouldn't prove that the dialog was what loaded it.
    ASSERT_EQ(nullptr, Loaded("Arial.ttf", kFontClassID)) << "nothing loaded before the dialog";
    ASSERT_TRUE(BeginDialogGraphics());
    ExpectTheDialogDrawnWithText("the first dialog");
    EXPECT_NE(nullptr, Loaded("Arial.ttf", kFontClassID));
    EXPECT_NE(nullptr, Loaded("GameSkin/button.png", kTexture2DClassID));
    EndDialogGraphics();

    // Bound to the device that went: the player loads them again on its own.
    const struct { const char* name; int classID; } rows[] = {
        { "Arial.ttf", kFontClassID }, { "Arial.ttf", kTexture2DClassID }, { "Arial.ttf", kMaterialClassID },
        { "GameSkin/button.png", kTexture2DClassID }, { "GameSkin/toggle on.png", kTexture2DClassID },
        { "Internal-GUITextureClip.shader", kShaderClassID }, { "Internal-GUITextureClipText.shader", kShaderClassID },
    };
    // Looked up through the resource table, which still has its rows here: what must be gone is
    // the loaded object, not the row.
    for (const auto& row : rows)
        EXPECT_EQ(nullptr, Loaded(row.name, row.classID)) << row.name << " outlived the dialog's device";
    EXPECT_EQ(0, LiveMaterials()) << "the GUI materials go with the device";
    EXPECT_EQ(0, GetLiveGLContextCount());

    // A device made afterwards loads and draws them afresh.
    ASSERT_TRUE(BeginDialogGraphics());
    // Repeats every pixel check, so an object still tied to the first device would show up as
    // missing text or controls.
    ExpectTheDialogDrawnWithText("a dialog on a later device");
    EndDialogGraphics();
    EXPECT_EQ(nullptr, Loaded("Arial.ttf", kFontClassID));
}

// The skin's button fills: 96 grey, 120 when hovered.
TEST_F(DialogGUIGL, OnlyTheButtonUnderTheMouseTakesTheSkinsHoverLook)
{
    ScreenSelector selector;
    ASSERT_TRUE(selector.LoadNib());
    ASSERT_TRUE(BeginDialogGraphics());
    // Matches a pure grey within 5 steps of the one given: 91 to 101 for 96 and 115 to 125 for
    // 120. The two ranges don't meet, so a button can't pass for both looks by one fill.
    const auto fill = [](int grey) { return [grey](const Colour& c) { return std::abs(c[0] - grey) < 6 && c[0] == c[1] && c[1] == c[2]; }; };
    // Trims the button's border, so that only its fill and title are counted.
    const auto inside = [](const Rectf& button) { return Rectf(button.x + 6.0f, button.y + 5.0f, button.width - 12.0f, button.height - 10.0f); };
    const Rectf play = ScreenSelectorLayout::PlayButton();
    const Rectf quit = ScreenSelectorLayout::QuitButton();
    const float height = ScreenSelectorLayout::kWindowHeight;
    const struct
    {
        const char* where;
        float x, y;
        // The fill expected of each button; at most one of the two is 120 in any case.
        int playFill, quitFill;
    } cases[] = {
        { "nowhere", -1.0f, -1.0f, 96, 96 },
        { "over Play", play.x + 10.0f, play.y + 12.0f, 120, 96 },
        { "over Quit", quit.x + 10.0f, quit.y + 12.0f, 96, 120 },
    };
    for (const auto& row : cases)
    {
        // Set before the draw, because the hover look is picked while the frame is drawn.
        SetDialogMousePosition(row.x, row.y);
        ASSERT_TRUE(selector.DrawWindow());
        // Asks for more than 100 pixels rather than all of them, since the title covers part of
        // the fill.
        EXPECT_GT(CountPixels(height, inside(play), fill(row.playFill)), 100) << row.where << ": Play";
        EXPECT_GT(CountPixels(height, inside(quit), fill(row.quitFill)), 100) << row.where << ": Quit";
    }
    // The position is set through a free function and not kept in the selector, so it is put back
    // off the window for whatever dialog is drawn next.
    SetDialogMousePosition(-1.0f, -1.0f);
    EndDialogGraphics();
}

// Covers the dialog running before the engine has filled the resource table: it has to fill the
// table for itself and then empty it again, so that the engine's later fill starts from nothing.
TEST_F(DialogGUIGL, BeforeTheEngineFillsTheBuiltinTableTheDialogFillsItAndLeavesItEmpty)
{
    // As at start-up: the built-in file is mapped, its table not yet filled.
    GetBuiltinResourceManager().DestroyAllResources();
    // The fixture's SetUp has already loaded the resources, so the manager is torn down and made
    // again to get back to an unfilled table; the assertion below confirms it worked.
    BuiltinResourceManager::StaticDestroy();
    BuiltinResourceManager::StaticInitialize();
    ASSERT_FALSE(BuiltinResourceManager::AreResourcesInitialized());

    ASSERT_TRUE(BeginDialogGraphics());
    ExpectTheDialogDrawnWithText("before the table is filled");
    EndDialogGraphics();
    EXPECT_FALSE(BuiltinResourceManager::AreResourcesInitialized()) << "the engine's graphics start fills it";
    // Rows left behind would be there a second time after the engine's own fill.
    EXPECT_TRUE(GetBuiltinResourceManager().GetResources().empty());

    // Filled as the graphics start fills it: each row once, its objects loading on request.
    BuiltinResourceManager::InitializeAllResources();
    // Taken after the fill, so the loop sees the new rows.
    const auto& rows = GetBuiltinResourceManager().GetResources();
    ASSERT_FALSE(rows.empty());
    // Starts at 1 to compare each row with the one before it; it finds repeats that stand next to
    // each other.
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_FALSE(rows[i - 1] == rows[i]) << rows[i].name << " is in the table twice";
    // Asks for the font after the dialog's device has gone, so the request can't be answered by
    // what the dialog had loaded.
    EXPECT_NE(nullptr, GetBuiltinResourceManager().GetResource(kFontClassID, "Arial.ttf"));
}
