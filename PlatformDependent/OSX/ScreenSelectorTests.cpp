// The start-up configuration dialog: its rows and cells, the stored bindings, the decision to
// show it, its filling from the preferences; and, with a display, the dialog answered through
// SDL's event queue (clicks at its layout's rectangles, Return, keys), with the quitting paths
// checked on a child process.
#include "PlatformDependent/OSX/ScreenSelector.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PlatformDependent/Linux/DisplayServices.h"
#include "PlatformDependent/OSX/ScreenManagerOSX.h"
#include "PlatformDependent/OSX/SimulatedDisplayTestFixture.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickInput.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Input/KeyboardMouseInput.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Tests/Framework/TemporaryEnvironment.h"
#include "Tests/Framework/TestLogCapture.h"

// POSIX leaves it to the program to declare this variable. RunChild copies its entries into the
// environment of the child process.
extern char** environ;

namespace
{
// The two descriptive names become the texts of the label column: "Horizontal" gives "Horizontal
// up" for the positive row and "Horizontal down" for the negative one. StringToKey needs the key
// name tables, so call this after CreateKeyNameTables.
InputAxis KeyAxis(const char* name, const char* positive, const char* negative, const char* altPositive, const char* altNegative)
{
    InputAxis axis(name);
    axis.type = kAxisTypeKeyOrButton;
    axis.descriptiveName = (std::string(name) + " up").c_str();
    axis.descriptiveNegativeName = (std::string(name) + " down").c_str();
    axis.positiveButton = StringToKey(positive);
    axis.negativeButton = StringToKey(negative);
    axis.altPositiveButton = StringToKey(altPositive);
    axis.altNegativeButton = StringToKey(altNegative);
    return axis;
}

// A screen that has set its first mode: one whose display lost its modes offers none.
class StartedScreen : public ScreenManagerOSX
{
public:
    // Setting the flag in the constructor lets a test get the started state without choosing a
    // mode first, which it could not do on a display that has no modes.
    StartedScreen() { m_HasSetFirstMode = true; }
};

// Gives a test its own preferences folder, a simulated display with three modes, four input axes
// and the managers the dialog reads. GoogleTest builds a new fixture object for each test, so
// changes to the settings or axes do not reach the next one.
class ScreenSelectorTest : public TemporaryEnvironmentTest
{
protected:
    ScreenSelectorTest() : TemporaryEnvironmentTest("korva-selector-test", { { "HOME", "home" }, { "XDG_CONFIG_HOME", "config" } }) {}

    void SetUp() override
    {
        TemporaryEnvironmentTest::SetUp();
        m_Log.emplace();
        // A child run keeps its parent's preferences folder.
        if (const char* config = getenv("KORVA_SELECTOR_CONFIG"))
            setenv("XDG_CONFIG_HOME", config, 1);
        // Preferences held in memory are dropped once the folder is settled, so the next access
        // reads from that folder. Done before the setenv above, a child run could go on with the
        // wrong folder.
        PlayerPrefs::StaticDestroy();
        // Must come before the KeyAxis calls below, which turn key names into key codes.
        CreateKeyNameTables();
        m_Settings.SetUsePlayerLog(false);
        m_Settings.SetProductName("Harbour Run");
        m_Settings.defaultScreenWidth = 800;
        m_Settings.defaultScreenHeight = 600;
        m_Settings.defaultIsFullScreen = true;
        m_Settings.displayResolutionDialog = 1;
        m_Quality.Reset();
        // The tests address axes by their position in this list: 0 is Horizontal, 1 Fire1, 2 Mouse
        // X and 3 Steer. Inserting an axis before another shifts both these indices and the table
        // rows.
        m_Input.GetAxes().clear();
        m_Input.GetAxes().push_back(KeyAxis("Horizontal", "right", "left", "d", "a"));
        m_Input.GetAxes().push_back(KeyAxis("Fire1", "left ctrl", "", "mouse 0", ""));
        InputAxis mouse("Mouse X");
        mouse.type = kAxisTypeMouseMovement;
        m_Input.GetAxes().push_back(mouse);
        InputAxis joystick("Steer");
        joystick.type = kAxisTypeJoystickAxis;
        joystick.descriptiveName = "Steer";
        // Differs from the axes the capture tests move (0 and 2), so an axis that was left alone
        // can be told from a captured one.
        joystick.axis = 3;
        m_Input.GetAxes().push_back(joystick);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, &m_Settings);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, &m_Quality);
        SetManagerPtrInContext(ManagerContext::kInputManager, &m_Input);
        // The order fixes the rows of the resolution table: 640 x 480 is row 0, 800 x 600 row 1
        // and 1024 x 768 row 2. The default size set above matches row 1.
        m_Display.modes = { SimulatedDisplay::Mode(640, 480, 60), SimulatedDisplay::Mode(800, 600, 60), SimulatedDisplay::Mode(1024, 768, 60) };
        m_Display.current = SimulatedDisplay::Mode(1024, 768, 60);
        m_Display.boundsWidth = 1280;
        m_Display.boundsHeight = 1024;
        m_Screen = KORVA_NEW(ScreenManagerOSX, kMemManager)();
        SetScreenManager(m_Screen);
    }

    void TearDown() override
    {
        // The shared slots are emptied before the objects they point to go away: the settings are
        // members of this fixture and the input manager is deleted just below.
        SetScreenManager(nullptr);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        // m_Input is a reference to a heap object, so no destructor frees it. It is deleted here
        // with the memory label it was allocated with, and Axis() must not be called afterwards.
        InputManager* input = &m_Input;
        KORVA_DELETE(input, kMemBaseObject);
        DestroyKeyNameTables();
        PlayerPrefs::StaticDestroy();
        m_Log.reset();
        TemporaryEnvironmentTest::TearDown();
    }

    InputAxis& Axis(int index) { return m_Input.GetAxes()[index]; }

    // What the preferences file holds, read afresh.
    static int StoredInt(const char* key, int otherwise = -1)
    {
        // Dropping the preferences in memory makes the next call load the file, so a default that
        // was registered but never stored does not count. The fallback of -1 keeps a missing key
        // apart from a stored 0, which is a real value for the full screen setting.
        PlayerPrefs::StaticDestroy();
        return PlayerPrefs::HasKey(key) ? PlayerPrefs::GetInt(key) : otherwise;
    }

    PlayerSettings m_Settings { kMemBaseObject, kCreateOnMainThread };
    QualitySettings m_Quality { kMemBaseObject, kCreateOnMainThread };
    InputManager& m_Input = *KORVA_NEW(InputManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
    SimulatedDisplay m_Display;
    std::optional<TestLogCapture> m_Log;
    // Owned by the screen manager slot.
    ScreenManagerOSX* m_Screen = nullptr;
};

TEST_F(ScreenSelectorTest, RowsAreTheKeyAndJoystickAxesWithASecondRowForANegativeButton)
{
    // Horizontal takes rows 0 and 1 because it has a negative button, Fire1 takes row 2, Mouse X
    // is passed over and Steer takes row 3. Row 3 meeting axis 3 is a coincidence: the extra row
    // of Horizontal makes up for the missing mouse row.
    const struct { int row; int axis; bool negative; } rows[] = { { 0, 0, false }, { 1, 0, true }, { 2, 1, false }, { 3, 3, false } };
    for (const auto& expected : rows)
    {
        // Starts as the opposite of the wanted value, so a call that leaves the flag unwritten
        // fails the check.
        bool negative = !expected.negative;
        EXPECT_EQ(&Axis(expected.axis), GetRowAxis(expected.row, &negative)) << "row " << expected.row;
        EXPECT_EQ(expected.negative, negative) << "row " << expected.row;
    }
    bool negative = false;
    EXPECT_EQ(nullptr, GetRowAxis(4, &negative)) << "the mouse axis has no row";

    ScreenSelector selector;
    EXPECT_EQ(4, selector.numberOfRowsInTableView(kInputTableTag));
    // Besides plain cells this covers two edges: a joystick axis has no alternative binding, so
    // that cell is blank, and row 9, past the four rows, gives the text "null" instead of failing.
    const struct { int row; const TableColumn& column; std::string text; } cells[] = {
        { 0, kInputLabelColumn, "Horizontal up" },
        { 1, kInputLabelColumn, "Horizontal down" },
        { 0, kInputMainColumn, GetNiceKeyname(StringToKey("right")).c_str() },
        { 1, kInputMainColumn, GetNiceKeyname(StringToKey("left")).c_str() },
        { 1, kInputAltColumn, GetNiceKeyname(StringToKey("a")).c_str() },
        { 3, kInputMainColumn, GetJoystickAxisName(0, 3).c_str() },
        { 3, kInputAltColumn, "" },
        { 9, kInputMainColumn, "null" },
    };
    for (const auto& cell : cells)
        EXPECT_EQ(cell.text, selector.tableViewObjectValue(kInputTableTag, cell.column, cell.row)) << "row " << cell.row;
}

TEST_F(ScreenSelectorTest, StoredBindingsApplyAndOtherTextIsIgnored)
{
    // Each binding has a preference of its own, named by a prefix and the axis name, and is judged
    // on its own. A bad text for one button therefore leaves the other three free to change.
    PlayerPrefs::SetString("__Input Key PosHorizontal", "up");
    PlayerPrefs::SetString("__Input Key NegHorizontal", "no such key");
    PlayerPrefs::SetString("__Input Key Alt PosHorizontal", "");
    PlayerPrefs::SetString("__Input Key Alt NegHorizontal", "z");
    PlayerPrefs::SetString("__Input Joystick Number Steer", "2");
    // Begins with a digit but is not a number as a whole, so it must be refused rather than read
    // as 4. The joystick number stored beside it is still applied.
    PlayerPrefs::SetString("__Input Joystick Axis Steer", "4x");
    LoadUserConfiguredInput();
    EXPECT_EQ(StringToKey("up"), Axis(0).positiveButton);
    EXPECT_EQ(StringToKey("left"), Axis(0).negativeButton) << "not a key name";
    EXPECT_EQ(StringToKey("d"), Axis(0).altPositiveButton) << "empty";
    EXPECT_EQ(StringToKey("z"), Axis(0).altNegativeButton);
    EXPECT_EQ(2, Axis(3).joyNum);
    EXPECT_EQ(3, Axis(3).axis) << "not a number";
}

TEST_F(ScreenSelectorTest, SettingZeroShowsNothingAppliesNoBindingAndOnlyRegistersDefaults)
{
    m_Settings.displayResolutionDialog = 0;
    m_Settings.defaultIsFullScreen = false;
    PlayerPrefs::SetString("__Input Key PosHorizontal", "up");
    EXPECT_TRUE(DisplayScreenSelectorIfNecessary());
    EXPECT_EQ(StringToKey("right"), Axis(0).positiveButton) << "bindings are applied only when the dialog may show";
    EXPECT_EQ(800, PlayerPrefs::GetInt("Screenmanager Resolution Width"));
    EXPECT_EQ(600, PlayerPrefs::GetInt("Screenmanager Resolution Height"));
    // The fallback of 7 is what a key without any value would give. Getting 0 shows that the
    // registered default from defaultIsFullScreen is used ahead of the caller's fallback.
    EXPECT_EQ(0, PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", 7));
    EXPECT_EQ(m_Quality.GetCurrentIndex(), PlayerPrefs::GetInt("KorvaGraphicsQuality", -1));
    EXPECT_EQ(1, PlayerPrefs::GetInt("Screenmanager Press alt to display"));
    // GetInt has just returned 800 for this key, yet HasKey is false: registered defaults are kept
    // apart from stored values.
    EXPECT_FALSE(PlayerPrefs::HasKey("Screenmanager Resolution Width"));
    // Writes out whatever is pending before StoredInt reloads the file, so the -1 below means the
    // default was not among the stored values.
    PlayerPrefs::Sync();
    EXPECT_EQ(-1, StoredInt("Screenmanager Resolution Width")) << "registered, not written";
    EXPECT_TRUE(m_Log->GetLines().empty());
}

TEST_F(ScreenSelectorTest, FillingSelectsTheNearestResolutionAndClampsTheQuality)
{
    // The quality check below relies on six levels: the stored 7 is past the last index and is
    // clamped to 5.
    ASSERT_EQ(6, m_Quality.GetQualitySettingsCount());
    // The distance is the width difference plus the height difference. For 790 x 620 it is 150 +
    // 140 = 290 to row 0, 10 + 20 = 30 to row 1 and 234 + 148 = 382 to row 2, so row 1 wins. For
    // 720 x 540 rows 0 and 1 both give 80 + 60 = 140, and the earlier row is kept.
    const struct { const char* name; int width, height; int row; } cases[] = {
        { "exact", 1024, 768, 2 },
        { "missing, nearest by the sum of differences", 790, 620, 1 },
        { "a tie takes the first", 720, 540, 0 },
    };
    for (const auto& row : cases)
    {
        PlayerPrefs::SetInt("Screenmanager Resolution Width", row.width);
        PlayerPrefs::SetInt("Screenmanager Resolution Height", row.height);
        PlayerPrefs::SetInt("KorvaGraphicsQuality", 7);
        // The preference has the opposite sense of the dialog's box: 0 for full screen means
        // m_Windowed is true.
        PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", 0);
        ScreenSelector selector;
        selector.awakeFromNib();
        ASSERT_EQ(3, selector.numberOfRowsInTableView(kResolutionTableTag)) << row.name;
        EXPECT_EQ("800 x 600", selector.tableViewObjectValue(kResolutionTableTag, kInputLabelColumn, 1));
        EXPECT_EQ(row.row, selector.m_ScreenResolution.selectedRow()) << row.name;
        EXPECT_EQ(5, selector.m_GraphicsQualitySelected) << "quality 7 of 6 levels";
        EXPECT_EQ(m_Quality.GetQualitySettings()[5].name.c_str(), selector.m_GraphicsQualityTitles[5]);
        EXPECT_TRUE(selector.m_Windowed);
    }
}

TEST_F(ScreenSelectorTest, SaveWithoutAResolutionRowKeepsTheStoredSize)
{
    m_Display.modes.clear();
    m_Display.hasCurrent = false;
    // Takes the place of the manager made in SetUp. The slot owned that one, so m_Screen must not
    // be used in the rest of this test.
    SetScreenManager(KORVA_NEW(StartedScreen, kMemManager)());
    // A size that is none of the fixture's modes nor its default, so it can only be read back if
    // Save left it alone.
    PlayerPrefs::SetInt("Screenmanager Resolution Width", 1111);
    PlayerPrefs::SetInt("Screenmanager Resolution Height", 777);
    ScreenSelector selector;
    selector.awakeFromNib();
    ASSERT_EQ(0, selector.numberOfRowsInTableView(kResolutionTableTag));
    // Gives Save something to write: the 0 read back for full screen shows that it ran, while the
    // two sizes stayed as they were.
    selector.m_Windowed = true;
    selector.Save();
    EXPECT_EQ(1111, StoredInt("Screenmanager Resolution Width"));
    EXPECT_EQ(777, StoredInt("Screenmanager Resolution Height"));
    EXPECT_EQ(0, StoredInt("Screenmanager Is Fullscreen mode"));
}

// ---- with a display ----

// Window points of the dialog's controls.
float MiddleX(const Rectf& rect) { return rect.x + rect.width * 0.5f; }
float MiddleY(const Rectf& rect) { return rect.y + rect.height * 0.5f; }

// SDL copies the event into its queue, so clicks can be queued before the dialog exists and are
// handled in the order pushed. The window id stays 0, which ties the click to no window: whichever
// modal loop is reading events at that moment gets it.
void PushClick(float x, float y)
{
    for (Uint32 type : { (Uint32)SDL_MOUSEBUTTONDOWN, (Uint32)SDL_MOUSEBUTTONUP })
    {
        SDL_Event event;
        SDL_zero(event);
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = (Sint32)x;
        event.button.y = (Sint32)y;
        SDL_PushEvent(&event);
    }
}

void PushClick(const Rectf& rect)
{
    PushClick(MiddleX(rect), MiddleY(rect));
}

// Puts the key into the event queue only. SDL's own keyboard and modifier state do not change, so
// the option key is simulated with SDL_SetModState instead.
void PushKey(SDL_Scancode scancode, SDL_Keycode key)
{
    for (Uint32 type : { (Uint32)SDL_KEYDOWN, (Uint32)SDL_KEYUP })
    {
        SDL_Event event;
        SDL_zero(event);
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }
}

// Takes the row first and the column second, the reverse of ScreenSelectorLayout::InputCell, and
// assumes an unscrolled table. The height and y come from the row, the width and x from the
// column: 0 label, 1 main buttons, 2 alternative buttons.
Rectf InputCell(int row, int column)
{
    const Rectf line = ScreenSelectorLayout::TableRow(ScreenSelectorLayout::InputTable(), row, 0);
    const Rectf area = ScreenSelectorLayout::InputColumn(column);
    return Rectf(area.x, line.y, area.width, line.height);
}

// The titles of the windows shown, in order.
std::vector<std::string> gShownTitles;

// An event watch sees an event as it is added to the queue, before the dialog takes it out, so the
// dialog's own loop cannot hide a window from the record. The title is read at that moment and
// must be set before the window is shown. SDL ignores the return value of a watch.
int RecordShownWindow(void*, SDL_Event* event)
{
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SHOWN)
        if (SDL_Window* window = SDL_GetWindowFromID(event->window.windowID))
            gShownTitles.push_back(SDL_GetWindowTitle(window));
    return 0;
}

class ScreenSelectorGL : public ScreenSelectorTest
{
protected:
    void SetUp() override
    {
        ScreenSelectorTest::SetUp();
        if (!HasDisplayServer())
            GTEST_SKIP() << "needs a display";
        ASSERT_TRUE(StartSDLVideo());
        // The key table the captured keys are read with.
        InitCocoaScancodeToSDL();
        // The event queue and the modifier state belong to the whole process. Clearing both keeps
        // leftovers of an earlier test from answering this dialog or passing for a held option
        // key.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_SetModState(KMOD_NONE);
        gShownTitles.clear();
        SDL_AddEventWatch(&RecordShownWindow, nullptr);
    }

    void TearDown() override
    {
        SDL_DelEventWatch(&RecordShownWindow, nullptr);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_SetModState(KMOD_NONE);
        ScreenSelectorTest::TearDown();
    }

    // Shows the dialog (when it shows) and answers with Play; whether it showed.
    bool LaunchAndPlay()
    {
        // Clicks a test has queued beforehand are handled ahead of the Play click, which is how
        // choices are made before calling this. When the dialog does not show, nobody takes the
        // Play click, and the flush at the end keeps it from answering the next launch.
        gShownTitles.clear();
        PushClick(ScreenSelectorLayout::PlayButton());
        DisplayScreenSelectorIfNecessary();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        return !gShownTitles.empty();
    }

    // This test program again, running only the child case with the action, in the same
    // preferences folder; its exit status.
    int RunChild(const char* action)
    {
        // The child's fixture makes a temporary folder of its own, so the folder in use here is
        // handed over in a separate variable that SetUp puts back into XDG_CONFIG_HOME. Sync
        // writes this process's changes to the file before the child starts from it.
        const std::string config = std::string(getenv("XDG_CONFIG_HOME"));
        PlayerPrefs::Sync();
        char self[4096] = {};
        // readlink does not end the text with a null. The zeroed array and the one byte held back
        // make sure there is one.
        const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
        EXPECT_GT(length, 0);
        std::vector<std::string> environment = { std::string("KORVA_SELECTOR_CONFIG=") + config, std::string("KORVA_SELECTOR_ACTION=") + action };
        for (char** variable = environ; *variable != nullptr; ++variable)
            environment.push_back(*variable);
        // The pointers are taken only after the last string has been added: a growing vector moves
        // its strings and would leave earlier pointers dangling. The list must end with a null
        // pointer, as posix_spawn finds its length that way.
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(&entry[0]);
        envp.push_back(nullptr);
        std::string filter = "--gtest_filter=ScreenSelectorGL.DISABLED_ChildAnswersTheDialog";
        std::string disabled = "--gtest_also_run_disabled_tests";
        char* argv[] = { self, &filter[0], &disabled[0], nullptr };
        pid_t child = 0;
        EXPECT_EQ(0, posix_spawn(&child, self, nullptr, nullptr, argv, envp.data()));
        int status = 0;
        EXPECT_EQ(child, waitpid(child, &status, 0));
        // A child killed by a signal has no exit status and gives -1, which cannot be mistaken for
        // a status between 0 and 255.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(ScreenSelectorGL, DISABLED_ChildAnswersTheDialog)
{
    const char* action = getenv("KORVA_SELECTOR_ACTION");
    ASSERT_NE(nullptr, action);
    const std::string name(action);
    // Leaves a trace to look for: if the dialog saves, the full screen preference is stored as 0,
    // and if it quits without saving, the key stays missing.
    PushClick(ScreenSelectorLayout::WindowedBox());
    if (name == "quit")
        PushClick(ScreenSelectorLayout::QuitButton());
    else if (name == "save and quit")
        PushClick(ScreenSelectorLayout::SaveAndQuitButton());
    else
    {
        SDL_Event close;
        SDL_zero(close);
        close.type = SDL_QUIT;
        SDL_PushEvent(&close);
    }
    // Quitting ends the process inside this call with status 1. Should the call return, the status
    // 5 below tells the parent that the dialog let start-up go on.
    DisplayScreenSelectorIfNecessary();
    // Only reached when the dialog did not end the process.
    exit(5);
}

TEST_F(ScreenSelectorGL, QuitAndClosingExitWithStatusOneAndOnlySaveAndQuitSaves)
{
    const struct { const char* action; bool saves; } cases[] = { { "quit", false }, { "save and quit", true }, { "close", false } };
    for (const auto& row : cases)
    {
        // The cases share one preferences file. Without emptying it on disk, the value stored by
        // "save and quit" would still be there when "close" is checked.
        PlayerPrefs::DeleteAll();
        PlayerPrefs::Sync();
        EXPECT_EQ(1, RunChild(row.action)) << row.action;
        EXPECT_EQ(row.saves ? 0 : -1, StoredInt("Screenmanager Is Fullscreen mode")) << row.action << ": the windowed box was ticked";
    }
}

TEST_F(ScreenSelectorGL, PlayStoresEveryChoiceAndStartUpGoesOn)
{
    // These clicks wait in the queue until LaunchAndPlay adds the Play click and shows the dialog.
    // Row 2 is 1024 x 768, so the stored size differs from the default of 800 x 600.
    PushClick(ScreenSelectorLayout::TableRow(ScreenSelectorLayout::ResolutionTable(), 2, 0));
    PushClick(ScreenSelectorLayout::WindowedBox());
    PushClick(ScreenSelectorLayout::QualityCell(1));
    PushClick(ScreenSelectorLayout::OptionKeyBox());
    ASSERT_TRUE(LaunchAndPlay());
    ASSERT_EQ(1u, gShownTitles.size());
    EXPECT_EQ("Harbour Run Configuration", gShownTitles[0]);
    EXPECT_EQ(1024, StoredInt("Screenmanager Resolution Width"));
    EXPECT_EQ(768, StoredInt("Screenmanager Resolution Height"));
    EXPECT_EQ(0, StoredInt("Screenmanager Is Fullscreen mode")) << "full screen by default, then windowed";
    EXPECT_EQ(1, StoredInt("KorvaGraphicsQuality"));
    EXPECT_EQ(1, StoredInt("Screenmanager Press alt to display"));
    EXPECT_EQ(0, m_Screen->GetDisplayID());
}

TEST_F(ScreenSelectorGL, ReturnOrEnterInATablePlays)
{
    const struct { const char* name; SDL_Scancode scancode; SDL_Keycode key; } keys[] = {
        { "Return", SDL_SCANCODE_RETURN, SDLK_RETURN },
        { "Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER },
    };
    for (const auto& key : keys)
    {
        PlayerPrefs::DeleteAll();
        gShownTitles.clear();
        // Return and Enter are handled by a table's keyDown, so a table is clicked first. Row 0
        // also makes the stored width 640, which the default of 800 could not give.
        PushClick(ScreenSelectorLayout::TableRow(ScreenSelectorLayout::ResolutionTable(), 0, 0));
        PushKey(key.scancode, key.key);
        DisplayScreenSelectorIfNecessary();
        EXPECT_EQ(640, StoredInt("Screenmanager Resolution Width")) << key.name;
    }
}

TEST_F(ScreenSelectorGL, SettingOneShowsAtEveryLaunchUntilTheBoxIsTicked)
{
    m_Settings.displayResolutionDialog = 1;
    EXPECT_TRUE(LaunchAndPlay());
    EXPECT_TRUE(LaunchAndPlay()) << "again at the next launch";
    // Queued ahead of the Play click of the next launch. That launch still shows the dialog, since
    // the tick is stored only when it is answered; the one after it is the first to stay hidden.
    PushClick(ScreenSelectorLayout::OptionKeyBox());
    EXPECT_TRUE(LaunchAndPlay());
    EXPECT_FALSE(LaunchAndPlay()) << "ticked: only with the option key";
    SDL_SetModState(KMOD_LALT);
    EXPECT_TRUE(LaunchAndPlay()) << "the option key held";
}

TEST_F(ScreenSelectorGL, SettingTwoShowsOnlyWhileTheOptionKeyIsHeld)
{
    m_Settings.displayResolutionDialog = 2;
    EXPECT_FALSE(LaunchAndPlay());
    const SDL_Keymod keys[] = { KMOD_LALT, KMOD_RALT };
    for (SDL_Keymod key : keys)
    {
        SDL_SetModState(key);
        EXPECT_TRUE(LaunchAndPlay()) << key;
    }
    SDL_SetModState(KMOD_NONE);
    EXPECT_FALSE(LaunchAndPlay());
}

TEST_F(ScreenSelectorGL, RebindingTheNegativeRowChangesOnlyThatButtonAndWritesAllFour)
{
    // The click on the cell starts the capture; its mouse button is not the answer.
    PushClick(InputCell(1, 1));
    // Reaches the capture window, not the dialog: the click before it opens the capture, which
    // then reads from the same queue. Row 1, column 1 is the main button of "Horizontal down". The
    // Play click queued last is left for the dialog.
    PushKey(SDL_SCANCODE_K, SDLK_k);
    PushClick(ScreenSelectorLayout::PlayButton());
    DisplayScreenSelectorIfNecessary();
    ASSERT_EQ(2u, gShownTitles.size());
    EXPECT_EQ("Press the button or key for \"Horizontal down\"", gShownTitles[1]);
    EXPECT_EQ(StringToKey("k"), Axis(0).negativeButton);
    EXPECT_EQ(StringToKey("right"), Axis(0).positiveButton);
    EXPECT_EQ(StringToKey("a"), Axis(0).altNegativeButton);
    EXPECT_EQ(StringToKey("d"), Axis(0).altPositiveButton);
    // Forces the strings to be read from the file again. All four buttons are stored although one
    // changed, so the unchanged three are checked as well.
    PlayerPrefs::StaticDestroy();
    EXPECT_EQ("right", PlayerPrefs::GetString("__Input Key PosHorizontal"));
    EXPECT_EQ("k", PlayerPrefs::GetString("__Input Key NegHorizontal"));
    EXPECT_EQ("d", PlayerPrefs::GetString("__Input Key Alt PosHorizontal"));
    EXPECT_EQ("a", PlayerPrefs::GetString("__Input Key Alt NegHorizontal"));
}

TEST_F(ScreenSelectorGL, ClosingTheCaptureWindowChangesNothing)
{
    // Row 0, column 2 is the alternative button of "Horizontal up", which is "d". The quit event
    // that follows is taken by the capture and cancels it; if it reached the dialog, it would end
    // the test process.
    PushClick(InputCell(0, 2));
    SDL_Event close;
    SDL_zero(close);
    close.type = SDL_QUIT;
    SDL_PushEvent(&close);
    // The dialog goes on after the capture: Play ends it.
    PushClick(ScreenSelectorLayout::PlayButton());
    DisplayScreenSelectorIfNecessary();
    EXPECT_EQ(StringToKey("d"), Axis(0).altPositiveButton);
    PlayerPrefs::StaticDestroy();
    EXPECT_FALSE(PlayerPrefs::HasKey("__Input Key Alt PosHorizontal"));
}

TEST_F(ScreenSelectorTest, WithoutADisplayTheDialogIsLoggedAndStartUpGoesOn)
{
    const char* display = getenv("DISPLAY");
    // Copied because the pointer from getenv need not stay valid once the variable is removed.
    const std::string saved = display != nullptr ? display : "";
    unsetenv("DISPLAY");
    EXPECT_TRUE(DisplayScreenSelectorIfNecessary());
    // Restored before the ASSERT below, which returns from the test on failure and would otherwise
    // leave later tests without a display.
    if (display != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);
    ASSERT_EQ(1u, m_Log->GetLines().size());
    EXPECT_TRUE(m_Log->HasLineStartingWith("Couldn't load Screen selector nib!\n"));
}
}

namespace
{
// What the joystick tests do once the capture window shows: after a short while (the capture has
// taken the rest position by then) move the pad's axes or press a cancel key; and when it goes,
// press Play to end the dialog.
struct CaptureScript
{
    SDL_Joystick* pad = nullptr;
    // Axis values (of 32767) to set; empty for none.
    std::vector<std::pair<int, Sint16> > moves;
    // 0 none; else a key (escape) or the left mouse button.
    enum { kNone, kEscape, kLeftClick } cancel = kNone;
};
CaptureScript gCapture;

// On SDL's timer thread, with its own copy of the script.
Uint32 RunCaptureScript(Uint32, void* param)
{
    CaptureScript* script = static_cast<CaptureScript*>(param);
    // The axes are set in the order of the list, without a pause, so a test can put a small drift
    // ahead of the real movement.
    for (const auto& move : script->moves)
        SDL_JoystickSetVirtualAxis(script->pad, move.first, move.second);
    if (script->cancel == CaptureScript::kEscape)
        PushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    else if (script->cancel == CaptureScript::kLeftClick)
        PushClick(5.0f, 5.0f);
    // The callback owns the copy made for it by the watch. It runs once, because returning 0 tells
    // SDL to drop the timer, so the copy is freed exactly once.
    KORVA_DELETE(script, kMemManager);
    return 0;
}

// Drives the capture from inside SDL's event delivery, as the test itself is blocked in the modal
// dialog. The clicks pushed here come back through this watch and leave at the first check, since
// they are not window events.
int WatchCaptureWindow(void*, SDL_Event* event)
{
    if (event->type != SDL_WINDOWEVENT || (event->window.event != SDL_WINDOWEVENT_SHOWN && event->window.event != SDL_WINDOWEVENT_HIDDEN))
        return 0;
    SDL_Window* window = SDL_GetWindowFromID(event->window.windowID);
    // Compares the start of the title only, as the axis name follows it. The dialog and the key
    // capture window have other titles and are left alone.
    if (window == nullptr || std::string(SDL_GetWindowTitle(window)).rfind("Move the Joystick Axis", 0) != 0)
        return 0;
    // Play is pressed when the capture window is hidden, not earlier: a left click cancels a
    // waiting capture. The script is copied so that the timer thread does not read gCapture while
    // the test may change it.
    if (event->window.event == SDL_WINDOWEVENT_SHOWN)
        SDL_AddTimer(150, &RunCaptureScript, KORVA_NEW(CaptureScript, kMemManager)(gCapture));
    else
        PushClick(ScreenSelectorLayout::PlayButton());
    return 0;
}

class ScreenSelectorJoystickGL : public ScreenSelectorGL
{
protected:
    void SetUp() override
    {
        ScreenSelectorGL::SetUp();
        // A skip or a failed ASSERT in the base SetUp returns from that function only, so it has
        // to be checked here before the joystick is set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_TIMER));
        InputInit();
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // Four axes cover index 3, which Steer starts with, and index 2, which the capture test
        // moves.
        desc.naxes = 4;
        desc.nbuttons = 2;
        desc.name = "Capture Pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        // Clears the moves and the cancel key of an earlier test before the new pad is stored in
        // it.
        gCapture = CaptureScript();
        gCapture.pad = SDL_JoystickOpen(index);
        ASSERT_NE(nullptr, gCapture.pad);
        // The device list is rebuilt with the pad before the dialog reads it.
        ASSERT_TRUE(WaitForPad());
        SDL_AddEventWatch(&WatchCaptureWindow, nullptr);
    }

    void TearDown() override
    {
        if (!IsSkipped())
        {
            SDL_DelEventWatch(&WatchCaptureWindow, nullptr);
            if (gCapture.pad != nullptr)
                SDL_JoystickClose(gCapture.pad);
            // Goes from the last device to the first because detaching one moves the later ones
            // down. Counting up, removing index 0 would turn index 1 into 0 and it would be
            // missed.
            for (int index = SDL_NumJoysticks() - 1; index >= 0; --index)
                if (SDL_JoystickIsVirtual(index))
                    SDL_JoystickDetachVirtual(index);
            InputShutdown();
        }
        ScreenSelectorGL::TearDown();
    }

    // A rebuild resets input at the next read: a key set before is gone once it has happened.
    bool WaitForPad()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<KorvaStr> names;
        while (std::chrono::steady_clock::now() < deadline)
        {
            // The pad does not have to be listed at once, so the joysticks are read again until a
            // name appears. The deadline of ten seconds makes a pad that never shows up fail in
            // SetUp instead of hanging.
            InputReadJoysticks();
            GetJoystickNames(names);
            if (!names.empty())
                return true;
            std::this_thread::yield();
        }
        return false;
    }

    // Row 3, column 1 is the main cell of Steer. No Play click is queued here: it would reach the
    // capture first and cancel it, so WatchCaptureWindow presses Play once the capture window has
    // gone.
    void CaptureSteer()
    {
        PushClick(InputCell(3, 1));
        DisplayScreenSelectorIfNecessary();
    }
};

TEST_F(ScreenSelectorJoystickGL, CaptureTakesTheFirstAxisMovedFarEnoughOnANumberedJoystick)
{
    // Axis 0 drifts by 0.2, axis 2 moves by 0.5 (the merged list 0 moves with them).
    gCapture.moves = { { 0, (Sint16)(0.2 * 32767) }, { 2, (Sint16)(0.5 * 32767) } };
    // The drift is set first, as 6553 of 32767, and the real movement second, as 16383. Being
    // first in the list is not enough: the drift is too small to count, so axis 2 is taken.
    CaptureSteer();
    // The merged joystick 0 reports the same movement, so 1 shows that the pad's own number is
    // preferred to it.
    EXPECT_EQ(1, Axis(3).joyNum);
    EXPECT_EQ(2, Axis(3).axis);
    PlayerPrefs::StaticDestroy();
    EXPECT_EQ("1", PlayerPrefs::GetString("__Input Joystick Number Steer"));
    EXPECT_EQ("2", PlayerPrefs::GetString("__Input Joystick Axis Steer"));
    ASSERT_GE(gShownTitles.size(), 2u);
    EXPECT_EQ("Move the Joystick Axis for \"Steer\" or press escape.", gShownTitles[1]);
}

TEST_F(ScreenSelectorJoystickGL, EscapeOrALeftClickCancelsWithoutChangingTheAxis)
{
    for (auto cancel : { CaptureScript::kEscape, CaptureScript::kLeftClick })
    {
        // Without moves nothing but the cancel key or click can end the capture. Since neither
        // round changes the axis, both can check for the starting values, joystick 0 and axis 3.
        gCapture.moves.clear();
        gCapture.cancel = cancel;
        CaptureSteer();
        EXPECT_EQ(0, Axis(3).joyNum) << cancel;
        EXPECT_EQ(3, Axis(3).axis) << cancel;
        PlayerPrefs::StaticDestroy();
        EXPECT_FALSE(PlayerPrefs::HasKey("__Input Joystick Number Steer")) << cancel;
    }
}
}
