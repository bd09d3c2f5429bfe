// The start-up configuration dialog's controller, its tables and its modal run over SDL's event
// queue, the decision whether to show it, and the stored input bindings.
#include "PlatformDependent/OSX/ScreenSelector.h"

#include <algorithm>
#include <cstdlib>

#include <SDL2/SDL.h>

#include "PlatformDependent/Linux/DisplayServices.h"
#include "PlatformDependent/Linux/GraphicsContextGL.h"
#include "PlatformDependent/Linux/InputEventServices.h"
#include "PlatformDependent/Linux/WindowServices.h"
#include "PlatformDependent/OSX/DialogGraphics.h"
#include "PlatformDependent/OSX/KeyConfig.h"
#include "PlatformDependent/OSX/ScreenManagerOSX.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickInput.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/Word.h"

// The leading space matters because the text is joined straight onto the product name: a product
// called "Game" gives the title "Game Configuration".
const char kWindowTitleAppend[] = " Configuration";
// A column is told apart by its two fields alone: a column that isn't editable shows the row's
// name, and a non-null identifier selects the alternative buttons in place of the main ones.
const TableColumn kInputLabelColumn = { nullptr, false };
const TableColumn kInputMainColumn = { nullptr, true };
const TableColumn kInputAltColumn = { "alt", true };

namespace
{
// These strings are the names under which settings are stored. Registering defaults, filling the
// dialog and saving all share them, so changing one would orphan what users have already saved.
const char kWidthKey[] = "Screenmanager Resolution Width";
const char kHeightKey[] = "Screenmanager Resolution Height";
const char kFullscreenKey[] = "Screenmanager Is Fullscreen mode";
const char kQualityKey[] = "KorvaGraphicsQuality";
const char kOptionKeyKey[] = "Screenmanager Press alt to display";
// The order positive, negative, alternative positive, alternative negative must match the button
// arrays in WriteButtons and LoadUserConfiguredInput, which pair up by index. The axis name
// follows directly, so an axis "Jump" stores its main button under "__Input Key PosJump". Axes
// with the same name share one set of entries.
const char* const kButtonKeys[] = { "__Input Key Pos", "__Input Key Neg", "__Input Key Alt Pos", "__Input Key Alt Neg" };
const char kJoystickNumberKey[] = "__Input Joystick Number ";
const char kJoystickAxisKey[] = "__Input Joystick Axis ";
// The titles of the dialog's controls, this window's own.
const char kResolutionTitle[] = "Screen resolution";
const char kWindowedTitle[] = "Windowed";
const char kOptionKeyTitle[] = "Show only while Alt is held";
const char kQualityTitle[] = "Graphics quality";
const char* const kInputHeaders[] = { "Input", "Primary", "Alternate" };
const char kQuitTitle[] = "Quit";
const char kSaveAndQuitTitle[] = "Save and Quit";
const char kPlayTitle[] = "Play!";
const uint16_t kReturnCharacter = 13;
const uint16_t kEnterCharacter = 3;

// Decides which axes take part in the input table. GetRowAxis skips the other types without using
// up a row number.
bool IsInputRowAxis(const InputAxis& axis)
{
    return axis.type == kAxisTypeKeyOrButton || axis.type == kAxisTypeJoystickAxis;
}

// The button a row's direction shows or binds in the main or the alternative column.
int& RowButton(InputAxis& axis, bool negative, bool alternative)
{
    // Returns a reference into the axis, so the same lookup serves to show a button and to assign
    // it.
    if (alternative)
        return negative ? axis.altNegativeButton : axis.altPositiveButton;
    return negative ? axis.negativeButton : axis.positiveButton;
}

// A decimal number and nothing else.
bool ParseNumber(const std::string& text, int& value)
{
    // Nine digits at most keep the result within an int: 999999999 still fits, while some
    // ten-digit numbers don't. Empty text fails too, so a blank entry counts as no number.
    if (text.empty() || text.size() > 9)
        return false;
    // Signs and spaces are refused as well, so "-1" or " 2" leaves value untouched.
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    value = atoi(text.c_str());
    return true;
}

// Stores all four buttons of the axis even when one has changed, in the text form that
// LoadUserConfiguredInput turns back with StringToKey.
void WriteButtons(const InputAxis& axis)
{
    const std::string name(axis.m_Name.c_str());
    const int buttons[] = { axis.positiveButton, axis.negativeButton, axis.altPositiveButton, axis.altNegativeButton };
    for (int i = 0; i < 4; ++i)
        PlayerPrefs::SetString(kButtonKeys[i] + name, KeyToString(buttons[i]).c_str());
}

bool Contains(const Rectf& rect, float x, float y)
{
    // The right and bottom edges are excluded, so a point on the border between two adjoining rows
    // or columns belongs to one of them only. The width test rejects the empty rectangle that
    // TableRow returns for a row out of view.
    return rect.width > 0.0f && x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
}
}

// ---- layout ----

namespace ScreenSelectorLayout
{
// DrawWindow and the mouse handling both take their rectangles from these functions, so moving a
// control here moves its picture and its clickable area together.
Rectf ResolutionTable() { return Rectf(20.0f, 20.0f, 190.0f, kRowHeight * (float)kVisibleRows); }
Rectf ResolutionLabel() { return Rectf(20.0f, 2.0f, 190.0f, 16.0f); }
Rectf QualityLabel() { return Rectf(230.0f, 64.0f, 190.0f, 16.0f); }
Rectf InputHeader(int column)
{
    const Rectf header = InputColumn(column);
    // The header sits above the table: with the table at y 230 it starts at 212 and is 16 high,
    // leaving a gap of 2.
    return Rectf(header.x, header.y - 18.0f, header.width, 16.0f);
}
Rectf WindowedBox() { return Rectf(230.0f, 20.0f, 190.0f, 20.0f); }
Rectf OptionKeyBox() { return Rectf(230.0f, 44.0f, 190.0f, 20.0f); }
Rectf QualityCell(int index) { return Rectf(230.0f, 80.0f + 20.0f * (float)index, 190.0f, 18.0f); }
Rectf InputTable() { return Rectf(20.0f, 230.0f, 400.0f, kRowHeight * (float)kVisibleRows); }
// The widths add up to the table's 400. Column 2 starts at 20 + 160 + 120 = 300 and ends at 420,
// the table's right edge. A column number out of range is treated as the nearest valid one.
Rectf InputColumn(int column)
{
    const Rectf table = InputTable();
    const float widths[] = { 160.0f, 120.0f, 120.0f };
    float x = table.x;
    for (int i = 0; i < column && i < 2; ++i)
        x += widths[i];
    return Rectf(x, table.y, widths[std::clamp(column, 0, 2)], table.height);
}
Rectf QuitButton() { return Rectf(20.0f, 430.0f, 80.0f, 24.0f); }
Rectf SaveAndQuitButton() { return Rectf(110.0f, 430.0f, 110.0f, 24.0f); }
Rectf PlayButton() { return Rectf(340.0f, 430.0f, 80.0f, 24.0f); }
// Turns a row number into its place on screen after scrolling. With firstVisibleRow 3, row 3 is
// drawn at the table's top and row 2 is out of view.
Rectf TableRow(const Rectf& table, int row, int firstVisibleRow)
{
    const int shown = row - firstVisibleRow;
    // An empty rectangle means the row isn't visible. The drawing loops stop on it and Contains
    // never matches it.
    if (shown < 0 || shown >= kVisibleRows)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    return Rectf(table.x, table.y + kRowHeight * (float)shown, table.width, kRowHeight);
}
// Takes the vertical extent from the row and the horizontal extent from the column; a row out of
// view stays empty.
Rectf InputCell(int column, int row, int firstVisibleRow)
{
    const Rectf line = TableRow(InputTable(), row, firstVisibleRow);
    if (line.width <= 0.0f)
        return line;
    const Rectf part = InputColumn(column);
    return Rectf(part.x, line.y, part.width, line.height);
}
}

// ---- tables ----

void ScreenSelectorTableView::keyDown(uint16_t firstCharacter, int sdlKey)
{
    // Return and keypad Enter start the game from either table, even one without rows, so this
    // comes before the row count is looked at.
    if (firstCharacter == kReturnCharacter || firstCharacter == kEnterCharacter)
    {
        m_Delegate.Play();
        return;
    }
    const int rows = m_Delegate.numberOfRowsInTableView(m_Tag);
    // Besides ignoring other keys, this keeps the clamp below valid, as its upper bound rows - 1
    // would be -1 for an empty table.
    if (rows == 0 || (sdlKey != SDLK_UP && sdlKey != SDLK_DOWN))
        return;
    const int step = sdlKey == SDLK_UP ? -1 : 1;
    // With nothing selected, either arrow picks row 0. Otherwise the selection moves by one and
    // stops at the ends: Up on row 0 stays on row 0.
    m_SelectedRow = std::clamp(m_SelectedRow < 0 ? 0 : m_SelectedRow + step, 0, rows - 1);
    // Scrolls just far enough to keep the selection in view. Moving onto row m_FirstVisibleRow +
    // kVisibleRows, the first one below the view, raises m_FirstVisibleRow by exactly one.
    if (m_SelectedRow < m_FirstVisibleRow)
        m_FirstVisibleRow = m_SelectedRow;
    else if (m_SelectedRow >= m_FirstVisibleRow + ScreenSelectorLayout::kVisibleRows)
        m_FirstVisibleRow = m_SelectedRow - ScreenSelectorLayout::kVisibleRows + 1;
}

// Maps a table row to an axis and a direction. An axis takes one row, plus a second one if it has
// a negative button. With "Horizontal" (both directions) followed by "Fire" (positive only), row 0
// is Horizontal positive, row 1 Horizontal negative and row 2 Fire. The pointer leads into the
// input manager's own list, so writing through it changes the live binding.
InputAxis* GetRowAxis(int row, bool* negative)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr || row < 0)
        return nullptr;
    int current = 0;
    for (InputAxis& axis : input->GetAxes())
    {
        if (!IsInputRowAxis(axis))
            continue;
        // The counter must advance for each row passed, matched or not; the post-increment
        // compares first and counts afterwards.
        if (current++ == row)
        {
            *negative = false;
            return &axis;
        }
        // The short circuit matters: without a negative button the counter isn't raised, so the
        // next axis takes the following row number.
        if (axis.negativeButton != kKeyNone && current++ == row)
        {
            *negative = true;
            return &axis;
        }
    }
    // Past the last row the result is null and *negative is left alone. numberOfRowsInTableView
    // relies on this null to find the end.
    return nullptr;
}

// Rebinds the clicked row through a capture window instead of editing text in the cell, which is
// why every path returns false, even after a successful change.
bool InputListDelegate::tableViewShouldEditTableColumnRow(const TableColumn& column, int row)
{
    bool negative = false;
    InputAxis* axis = GetRowAxis(row, &negative);
    if (axis == nullptr || !column.editable)
        return false;
    const std::string name(axis->m_Name.c_str());
    if (axis->type == kAxisTypeKeyOrButton)
    {
        const int key = GetConfigureButton(axis->GetDescriptiveName(negative).c_str());
        // A capture window closed without an answer changes nothing.
        if (key == kKeyNone)
            return false;
        // The new key takes effect in the input manager at once and is handed to PlayerPrefs right
        // after, without waiting for Save.
        RowButton(*axis, negative, column.identifier != nullptr) = key;
        WriteButtons(*axis);
    }
    else if (axis->type == kAxisTypeJoystickAxis)
    {
        int joystick = 0;
        int index = 0;
        // The joystick and axis numbers are used only when the capture reports success; otherwise
        // the axis and its stored entries stay as they were.
        if (GetConfigureJoyAxis(name, &joystick, &index))
        {
            axis->joyNum = joystick;
            axis->axis = index;
            PlayerPrefs::SetString(kJoystickNumberKey + name, Format("%d", joystick));
            PlayerPrefs::SetString(kJoystickAxisKey + name, Format("%d", index));
        }
    }
    return false;
}

// ---- the controller ----

ScreenSelector::ScreenSelector()
    : m_ScreenResolution(kResolutionTableTag, *this)
    , m_Input(kInputTableTag, *this)
{
}

// The selector owns its input delegate and its window, and both go here.
// DisplayScreenSelectorIfNecessary therefore deletes the selector before it ends the dialog's
// graphics.
ScreenSelector::~ScreenSelector()
{
    if (m_InputDelegate != nullptr)
        KORVA_DELETE(m_InputDelegate, kMemManager);
    CloseDialogWindow(m_Window);
    m_ResolutionList.clear();
}

// The controls are filled only once the window exists. On false nothing has been loaded and the
// selector should simply be deleted.
bool ScreenSelector::LoadNib()
{
    m_Window = MakeDialogWindow(ScreenSelectorLayout::kWindowWidth, ScreenSelectorLayout::kWindowHeight);
    if (m_Window == nullptr)
        return false;
    awakeFromNib();
    return true;
}

void ScreenSelector::awakeFromNib()
{
    ScreenManager* screen = GetScreenManagerPtr();
    // The false asks for sizes larger than the desktop as well. Without a screen manager the list
    // is empty and the resolution table has no rows.
    m_ResolutionList = screen != nullptr ? screen->GetResolutions(0, false) : ScreenManager::Resolutions();
    m_PlayPressed = false;
    // Preselects the listed size closest to the stored one, so a stored size that this display
    // doesn't offer still leads to a usable row.
    if (screen != nullptr && !m_ResolutionList.empty())
        m_ScreenResolution.selectRow(screen->FindClosestResolution(m_ResolutionList, PlayerPrefs::GetInt(kWidthKey, 0), PlayerPrefs::GetInt(kHeightKey, 0)));
    // The check keeps a repeated call from leaking the first delegate.
    if (m_InputDelegate == nullptr)
        m_InputDelegate = KORVA_NEW(InputListDelegate, kMemManager)();
    // The box says the opposite of what is stored: the preference holds full screen, the box shows
    // windowed. Save turns it back.
    m_Windowed = PlayerPrefs::GetInt(kFullscreenKey, 0) == 0;
    m_OptionKey = PlayerPrefs::GetInt(kOptionKeyKey, 0) != 0;

    m_GraphicsQualityTags.clear();
    m_GraphicsQualityTitles.clear();
    // Stays -1 when there are no quality levels, and Save then leaves the stored level alone.
    m_GraphicsQualitySelected = -1;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int levels = quality != nullptr ? quality->GetQualitySettingsCount() : 0;
    for (int level = 0; level < levels; ++level)
    {
        m_GraphicsQualityTags.push_back(level);
        m_GraphicsQualityTitles.push_back(quality->GetQualitySettings()[level].name.c_str());
    }
    // The stored level may come from a longer list: a stored 5 with three levels selects level 2.
    if (levels > 0)
        m_GraphicsQualitySelected = std::clamp(PlayerPrefs::GetInt(kQualityKey, 0), 0, levels - 1);
}

// Counts input rows by asking GetRowAxis until it runs out, so the count follows the same rules as
// the lookup. Each call walks the axes from the start again.
int ScreenSelector::numberOfRowsInTableView(int tag) const
{
    if (tag == kResolutionTableTag)
        return (int)m_ResolutionList.size();
    int rows = 0;
    bool negative = false;
    while (GetRowAxis(rows, &negative) != nullptr)
        ++rows;
    return rows;
}

std::string ScreenSelector::tableViewObjectValue(int tag, const TableColumn& column, int row) const
{
    if (tag == kResolutionTableTag)
    {
        // Rows out of range give the text "null" rather than reading past the list.
        if (row < 0 || row >= (int)m_ResolutionList.size())
            return "null";
        return Format("%d x %d", m_ResolutionList[row].width, m_ResolutionList[row].height);
    }
    bool negative = false;
    InputAxis* axis = GetRowAxis(row, &negative);
    if (axis == nullptr)
        return "null";
    // The label column comes first because its text, unlike that of the other two, doesn't depend
    // on the axis type.
    if (!column.editable)
        return axis->GetDescriptiveName(negative).c_str();
    if (axis->type == kAxisTypeKeyOrButton)
        return GetNiceKeyname(RowButton(*axis, negative, column.identifier != nullptr)).c_str();
    // A joystick axis has a single binding, so its name appears under the main column and the
    // alternative cell stays empty.
    if (axis->type == kAxisTypeJoystickAxis)
        return column.identifier != nullptr ? std::string() : std::string(GetJoystickAxisName(axis->joyNum, axis->axis).c_str());
    return "null";
}

// Writes the dialog's choices to PlayerPrefs. Key and joystick bindings aren't handled here
// because they are stored at the moment they are captured.
void ScreenSelector::Save()
{
    const int row = m_ScreenResolution.selectedRow();
    // With no row (an empty mode list) the stored size stays.
    if (row >= 0 && row < (int)m_ResolutionList.size())
    {
        PlayerPrefs::SetInt(kWidthKey, m_ResolutionList[row].width);
        PlayerPrefs::SetInt(kHeightKey, m_ResolutionList[row].height);
    }
    PlayerPrefs::SetInt(kFullscreenKey, m_Windowed ? 0 : 1);
    if (m_GraphicsQualitySelected >= 0 && m_GraphicsQualitySelected < (int)m_GraphicsQualityTags.size())
        PlayerPrefs::SetInt(kQualityKey, m_GraphicsQualityTags[m_GraphicsQualitySelected]);
    PlayerPrefs::SetInt(kOptionKeyKey, m_OptionKey ? 1 : 0);

    // The game's display is the one containing the middle of the window's screen frame. A frame
    // starting at x 1920 with width 1920 gives x 2880.
    if (m_Window != nullptr)
    {
        const CGRect screen = m_Window->screenFrame();
        CGPoint middle;
        middle.x = screen.origin.x + screen.size.x * 0.5;
        middle.y = screen.origin.y + screen.size.y * 0.5;
        CGDirectDisplayID display = 0;
        uint32_t count = 0;
        // At most one display is asked for, so the count is 0 or 1; with 0 no display is there and
        // the earlier choice stands.
        if (CGGetDisplaysWithPoint(middle, 1, &display, &count) == kCGErrorSuccess && count == 1)
        {
            SetDisplayID(display);
            // The cast yields null for another kind of screen manager or for none, and the step is
            // then skipped.
            if (ScreenManagerOSX* manager = dynamic_cast<ScreenManagerOSX*>(GetScreenManagerPtr()))
                manager->SetDisplayID(display);
        }
    }
    PlayerPrefs::Sync();
}

void ScreenSelector::Play()
{
    // Set before the loop ends so that windowWillClose can tell starting the game from giving up.
    m_PlayPressed = true;
    Save();
    m_StopModal = true;
}

void ScreenSelector::Quit()
{
    // Ends the whole process without calling Save, so the changed size, quality and check boxes
    // are not written.
    exit(1);
}

void ScreenSelector::SaveAndQuit()
{
    Save();
    exit(1);
}

void ScreenSelector::windowWillClose()
{
    // Closing the window without having pressed Play means not starting the game, so the process
    // ends here. After Play this does nothing.
    if (!m_PlayPressed)
        exit(1);
}

// ---- the modal run ----

ScreenSelectorTableView* ScreenSelector::TableAt(float x, float y, int& row)
{
    // Both arrays are in the same order; index i must name a table and its own area.
    ScreenSelectorTableView* tables[] = { &m_ScreenResolution, &m_Input };
    const Rectf areas[] = { ScreenSelectorLayout::ResolutionTable(), ScreenSelectorLayout::InputTable() };
    for (int i = 0; i < 2; ++i)
    {
        if (!Contains(areas[i], x, y))
            continue;
        const int rows = numberOfRowsInTableView(tables[i]->tag());
        // Starts at the first visible row. Rows below the view have empty rectangles and never
        // match, so running on to the end does no harm.
        for (row = tables[i]->m_FirstVisibleRow; row < rows; ++row)
            if (Contains(ScreenSelectorLayout::TableRow(areas[i], row, tables[i]->m_FirstVisibleRow), x, y))
                return tables[i];
        // Inside the table but below its last row: the table is still returned, so that a click
        // there can give it the focus.
        row = -1;
        return tables[i];
    }
    return nullptr;
}

void ScreenSelector::Click(float x, float y)
{
    int row = -1;
    if (ScreenSelectorTableView* table = TableAt(x, y, row))
    {
        // Focus is taken even without a row under the pointer, so clicking a table's blank part is
        // enough to steer it with the keyboard.
        m_FocusedTable = table;
        if (row < 0)
            return;
        table->selectRow(row);
        if (table == &m_Input && m_InputDelegate != nullptr)
        {
            const TableColumn* columns[] = { &kInputLabelColumn, &kInputMainColumn, &kInputAltColumn };
            // The columns adjoin without overlapping, so one click reaches one column. The label
            // column isn't editable, so clicking a name only selects the row.
            for (int column = 0; column < 3; ++column)
                if (Contains(ScreenSelectorLayout::InputColumn(column), x, y))
                    m_InputDelegate->tableViewShouldEditTableColumnRow(*columns[column], row);
        }
        return;
    }
    // A click outside both tables takes the keyboard away from them; Return then no longer starts
    // the game until a table is clicked again.
    m_FocusedTable = nullptr;
    if (Contains(ScreenSelectorLayout::WindowedBox(), x, y))
        m_Windowed = !m_Windowed;
    else if (Contains(ScreenSelectorLayout::OptionKeyBox(), x, y))
        m_OptionKey = !m_OptionKey;
    else if (Contains(ScreenSelectorLayout::PlayButton(), x, y))
        Play();
    else if (Contains(ScreenSelectorLayout::QuitButton(), x, y))
        Quit();
    else if (Contains(ScreenSelectorLayout::SaveAndQuitButton(), x, y))
        SaveAndQuit();
    for (int cell = 0; cell < (int)m_GraphicsQualityTags.size(); ++cell)
        if (Contains(ScreenSelectorLayout::QualityCell(cell), x, y))
            m_GraphicsQualitySelected = cell;
}

void ScreenSelector::HandleEvent(const SDL_Event& event)
{
    // SDL gives no window the number 0, so without a window no event is taken for this dialog's
    // own.
    const uint32_t ownWindow = m_Window != nullptr ? m_Window->windowNumber() : 0;
    if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE && event.window.windowID == ownWindow))
    {
        windowWillClose();
        // Reached only if Play was pressed before, since windowWillClose ends the process
        // otherwise.
        m_StopModal = true;
        return;
    }
    // The input manager follows the keys and buttons throughout, so that none seems still held
    // when a capture starts.
    PassKeysAndButtonsToInput(event);
    switch (event.type)
    {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT)
                Click((float)event.button.x, (float)event.button.y);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.windowID == ownWindow)
                SetDialogMousePosition((float)event.motion.x, (float)event.motion.y);
            break;
        case SDL_WINDOWEVENT:
            // A position of -1, -1 lies outside every control, so none stays under the pointer
            // once it has left the window.
            if (event.window.windowID == ownWindow && event.window.event == SDL_WINDOWEVENT_LEAVE)
                SetDialogMousePosition(-1.0f, -1.0f);
            break;
        case SDL_MOUSEWHEEL:
        {
            int row = -1;
            if (ScreenSelectorTableView* table = TableAt((float)event.wheel.mouseX, (float)event.wheel.mouseY, row))
            {
                // The furthest scroll position shows the last row at the bottom. When all rows
                // fit, the difference is zero or negative and becomes 0.
                const int last = std::max(0, numberOfRowsInTableView(table->tag()) - ScreenSelectorLayout::kVisibleRows);
                // SDL reports a turn away from the user as positive, which moves towards the top,
                // hence the subtraction: position 4 and a step of 1 give 3.
                table->m_FirstVisibleRow = std::clamp(table->m_FirstVisibleRow - event.wheel.y, 0, last);
            }
            break;
        }
        case SDL_KEYDOWN:
        {
            if (m_FocusedTable == nullptr)
                break;
            const SDL_Keycode key = event.key.keysym.sym;
            // Only the two Enter keys are turned into characters. Others pass 0, and the table
            // judges them by their SDL key instead.
            const uint16_t character = key == SDLK_RETURN ? kReturnCharacter : key == SDLK_KP_ENTER ? kEnterCharacter : 0;
            m_FocusedTable->keyDown(character, key);
            break;
        }
        default:
            break;
    }
}

namespace
{
// Under the skin's square: what shows of a check box or radio cell when the skin's textures are
// missing.
void DrawMark(const Rectf& control, bool on)
{
    const Rectf mark = DialogLayout::ToggleMark(control);
    FillDialogRect(mark, DialogColours::kTable);
    FrameDialogRect(mark, DialogColours::kOutline);
    if (on)
        FillDialogRect(Rectf(mark.x + 3.0f, mark.y + 3.0f, mark.width - 6.0f, mark.height - 6.0f), DialogColours::kMark);
}

void DrawTable(const Rectf& table, const ScreenSelectorTableView& view)
{
    FillDialogRect(table, DialogColours::kTable);
    // With no selection, or with the selected row scrolled out of view, TableRow gives an empty
    // rectangle.
    FillDialogRect(ScreenSelectorLayout::TableRow(table, view.selectedRow(), view.m_FirstVisibleRow), DialogColours::kSelection);
    // The outline comes last so that the selection bar doesn't cover it.
    FrameDialogRect(table, DialogColours::kOutline);
}

void DrawButton(const Rectf& button, const char* title)
{
    // The plain fill and frame go first, beneath whatever DrawDialogButton puts on top.
    FillDialogRect(button, DialogColours::kButton);
    FrameDialogRect(button, DialogColours::kOutline);
    DrawDialogButton(button, title);
}

void DrawToggle(const Rectf& control, const std::string& title, bool on)
{
    DrawMark(control, on);
    DrawDialogToggle(control, title, on);
}

DialogTextKind CellKind(const ScreenSelectorTableView& view, int row)
{
    return row == view.selectedRow() ? kDialogSelectedCell : kDialogLabel;
}
}

// Draws one frame from the current state and returns false if none could be begun. RunModal
// presents only after true, so a frame that failed is never shown.
bool ScreenSelector::DrawWindow()
{
    if (m_Window == nullptr || !BeginDialogFrame(*m_Window))
        return false;
    const Rectf resolutions = ScreenSelectorLayout::ResolutionTable();
    DrawTable(resolutions, m_ScreenResolution);
    DrawDialogText(ScreenSelectorLayout::ResolutionLabel(), kResolutionTitle, kDialogLabel);
    const int resolutionRows = numberOfRowsInTableView(kResolutionTableTag);
    for (int row = m_ScreenResolution.m_FirstVisibleRow; row < resolutionRows; ++row)
    {
        const Rectf cell = ScreenSelectorLayout::TableRow(resolutions, row, m_ScreenResolution.m_FirstVisibleRow);
        // Rows are visited in order from the first visible one, so the first empty rectangle means
        // the rest are below the view too.
        if (cell.width <= 0.0f)
            break;
        // The resolution table has one column and its text ignores the column argument, so any
        // column will do here.
        DrawDialogText(cell, tableViewObjectValue(kResolutionTableTag, kInputLabelColumn, row), CellKind(m_ScreenResolution, row));
    }

    DrawToggle(ScreenSelectorLayout::WindowedBox(), kWindowedTitle, m_Windowed);
    DrawToggle(ScreenSelectorLayout::OptionKeyBox(), kOptionKeyTitle, m_OptionKey);
    DrawDialogText(ScreenSelectorLayout::QualityLabel(), kQualityTitle, kDialogLabel);
    for (int cell = 0; cell < (int)m_GraphicsQualityTags.size(); ++cell)
    {
        const std::string title = cell < (int)m_GraphicsQualityTitles.size() ? m_GraphicsQualityTitles[cell] : std::string();
        DrawToggle(ScreenSelectorLayout::QualityCell(cell), title, cell == m_GraphicsQualitySelected);
    }

    DrawTable(ScreenSelectorLayout::InputTable(), m_Input);
    // Starts at 1 because only the borders between columns need a line, at x 180 and 300; the
    // table's frame supplies the outer edges.
    for (int column = 1; column < 3; ++column)
    {
        const Rectf edge = ScreenSelectorLayout::InputColumn(column);
        FillDialogRect(Rectf(edge.x, edge.y, 1.0f, edge.height), DialogColours::kOutline);
    }
    // This order must match InputColumn and kInputHeaders, which use the same index.
    const TableColumn* columns[] = { &kInputLabelColumn, &kInputMainColumn, &kInputAltColumn };
    const int inputRows = numberOfRowsInTableView(kInputTableTag);
    for (int column = 0; column < 3; ++column)
    {
        DrawDialogText(ScreenSelectorLayout::InputHeader(column), kInputHeaders[column], kDialogLabel);
        for (int row = m_Input.m_FirstVisibleRow; row < inputRows; ++row)
        {
            const Rectf cell = ScreenSelectorLayout::InputCell(column, row, m_Input.m_FirstVisibleRow);
            if (cell.width <= 0.0f)
                break;
            DrawDialogText(cell, tableViewObjectValue(kInputTableTag, *columns[column], row), CellKind(m_Input, row));
        }
    }

    DrawButton(ScreenSelectorLayout::QuitButton(), kQuitTitle);
    DrawButton(ScreenSelectorLayout::SaveAndQuitButton(), kSaveAndQuitTitle);
    DrawButton(ScreenSelectorLayout::PlayButton(), kPlayTitle);
    EndDialogFrame();
    return true;
}

void ScreenSelector::RunModal()
{
    if (m_Window == nullptr)
        return;
    m_Window->makeKeyAndOrderFront();
    // Cleared before the loop, as a value left over from an earlier run would end it at once.
    m_StopModal = false;
    while (!m_StopModal)
    {
        SDL_Event event;
        // Waits at most 100 ms, so the window is redrawn about ten times a second even when
        // nothing happens. One event is handled per pass.
        if (SDL_WaitEventTimeout(&event, 100))
            HandleEvent(event);
        // Handling the event may have ended the run, and then no further frame is drawn.
        if (!m_StopModal && DrawWindow())
            PresentDialogFrame();
    }
}

// ---- start-up ----

void LoadUserConfiguredInput()
{
    // Overlays the user's stored bindings on the axes already set up, so an axis without stored
    // entries keeps its own.
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    for (InputAxis& axis : input->GetAxes())
    {
        const std::string name(axis.m_Name.c_str());
        if (axis.type == kAxisTypeJoystickAxis)
        {
            int value = 0;
            // The number and the axis are read separately, so one unreadable entry doesn't stop
            // the other from being applied.
            if (ParseNumber(PlayerPrefs::GetString(kJoystickNumberKey + name), value))
                axis.joyNum = value;
            if (ParseNumber(PlayerPrefs::GetString(kJoystickAxisKey + name), value))
                axis.axis = value;
        }
        else if (axis.type == kAxisTypeKeyOrButton)
        {
            // Pointers let the loop write each button in place; the order must match kButtonKeys.
            int* buttons[] = { &axis.positiveButton, &axis.negativeButton, &axis.altPositiveButton, &axis.altNegativeButton };
            for (int i = 0; i < 4; ++i)
            {
                const int key = StringToKey(PlayerPrefs::GetString(kButtonKeys[i] + name));
                // An entry that reads as no key keeps the axis's button instead of clearing it.
                if (key != kKeyNone)
                    *buttons[i] = key;
            }
        }
    }
}

// Each path returns true, including those that show no dialog. Giving up in the dialog doesn't
// come back here at all, because it ends the process.
bool DisplayScreenSelectorIfNecessary()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return true;
    const std::string title = settings->GetProductName() + kWindowTitleAppend;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Defaults are registered before the first read and also when the dialog is switched off, as
    // the return for setting 0 comes later.
    PlayerPrefs::RegisterDefaultInt(kWidthKey, settings->defaultScreenWidth);
    PlayerPrefs::RegisterDefaultInt(kHeightKey, settings->defaultScreenHeight);
    PlayerPrefs::RegisterDefaultInt(kFullscreenKey, settings->defaultIsFullScreen ? 1 : 0);
    PlayerPrefs::RegisterDefaultInt(kQualityKey, quality != nullptr ? quality->GetCurrentIndex() : 0);
    // Setting 1 registers 0, which shows the dialog without a held key; other settings register 1,
    // which asks for the Option key.
    PlayerPrefs::RegisterDefaultInt(kOptionKeyKey, settings->displayResolutionDialog != 1 ? 1 : 0);

    if (settings->displayResolutionDialog == 0)
        return true;
    // Comes before the Option key test so that stored bindings apply to the game even if the
    // dialog stays closed.
    LoadUserConfiguredInput();
    // Either Option key will do, left or right.
    const bool optionHeld = (GetCurrentKeyModifiers() & (optionKey | rightOptionKey)) != 0;
    if (!optionHeld && PlayerPrefs::GetInt(kOptionKeyKey, 1) != 0)
        return true;

    ScreenSelector* selector = KORVA_NEW(ScreenSelector, kMemManager)();
    if (!selector->LoadNib())
    {
        ErrorString("Couldn't load Screen selector nib!");
        KORVA_DELETE(selector, kMemManager);
        // A dialog that can't be made doesn't stop the game: the error is logged and the start
        // goes on with the stored settings.
        return true;
    }
    selector->window()->setTitle(title);
    // The dialog's own device goes before the player makes its own.
    BeginDialogGraphics();
    selector->RunModal();
    // The window must be closed by the destructor before the graphics end on the next line.
    KORVA_DELETE(selector, kMemManager);
    EndDialogGraphics();
    // Puts the pointer back outside every control, as no more motion events of this dialog will
    // correct it.
    SetDialogMousePosition(-1.0f, -1.0f);
    return true;
}
