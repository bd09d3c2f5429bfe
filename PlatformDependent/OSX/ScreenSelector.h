// The start-up configuration dialog: before the graphics start, the user picks the resolution,
// windowed or full screen, the quality level and the display, and rebinds the keys and joystick
// axes of the game's input axes; every choice goes to the player preferences. The dialog is a
// window of its own with two tables (tag 0 resolutions, tag 1 input), run modally; its layout is
// fixed here in place of an interface file. Quitting from it ends the process with status 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Rect.h"

class InputAxis;
class NSWindow;
class ScreenSelector;
union SDL_Event;

enum { kResolutionTableTag = 0, kInputTableTag = 1 };
extern const char kWindowTitleAppend[];

// A column of the input table: the one with an identifier shows the alternative buttons, the
// one without the main buttons; the label column is not editable.
struct TableColumn
{
    const char* identifier;
    bool editable;
};
extern const TableColumn kInputLabelColumn;
extern const TableColumn kInputMainColumn;
extern const TableColumn kInputAltColumn;

// A table of the dialog: its tag, the row the user selected (-1 none) and the first row shown.
class ScreenSelectorTableView
{
public:
    ScreenSelectorTableView(int tag, ScreenSelector& delegate) : m_Tag(tag), m_Delegate(delegate) {}
    // Return (13) or Enter (3) plays; the arrow keys move the selection.
    void keyDown(uint16_t firstCharacter, int sdlKey);
    int tag() const { return m_Tag; }
    int selectedRow() const { return m_SelectedRow; }
    void selectRow(int row) { m_SelectedRow = row; }

    int m_FirstVisibleRow = 0;

private:
    int m_Tag;
    ScreenSelector& m_Delegate;
    int m_SelectedRow = -1;
};

// The delegate of the input table: a click on an editable cell rebinds the row's direction.
class InputListDelegate
{
public:
    // Always false (the cell is never edited in place); captures and stores the binding first.
    bool tableViewShouldEditTableColumnRow(const TableColumn& column, int row);
};

// Where the dialog's controls are, in window points from the top left.
namespace ScreenSelectorLayout
{
enum { kVisibleRows = 10 };
const float kWindowWidth = 440.0f;
const float kWindowHeight = 470.0f;
const float kRowHeight = 18.0f;
Rectf ResolutionTable();
// The titles above the resolution table, the quality cells and the input table's columns.
Rectf ResolutionLabel();
Rectf QualityLabel();
Rectf InputHeader(int column);
Rectf WindowedBox();
Rectf OptionKeyBox();
Rectf QualityCell(int index);
Rectf InputTable();
// The input table's three columns: label, main buttons, alternative buttons.
Rectf InputColumn(int column);
Rectf PlayButton();
Rectf QuitButton();
Rectf SaveAndQuitButton();
// The rectangle of a visible row of a table; empty when the row is not shown.
Rectf TableRow(const Rectf& table, int row, int firstVisibleRow);
// A cell of the input table: its column's part of the row.
Rectf InputCell(int column, int row, int firstVisibleRow);
}

class ScreenSelector
{
public:
    ScreenSelector();
    // Closes the window and frees the resolution list.
    ~ScreenSelector();
    ScreenSelector(const ScreenSelector&) = delete;
    ScreenSelector& operator=(const ScreenSelector&) = delete;

    // Makes the dialog's window; false when there is no display to show it on.
    bool LoadNib();
    void awakeFromNib();
    NSWindow* window() const { return m_Window; }
    // Until Play (quitting ends the process), drawn after each event while the dialog's device
    // exists.
    void RunModal();
    // The window's controls, their titles and the tables' cells through the dialog's device, not
    // yet shown; false without one.
    bool DrawWindow();

    void Play();
    void Quit();
    void SaveAndQuit();
    void Save();
    void windowWillClose();

    int numberOfRowsInTableView(int tag) const;
    std::string tableViewObjectValue(int tag, const TableColumn& column, int row) const;

    ScreenSelectorTableView m_ScreenResolution;
    bool m_Windowed = false;
    // The tag (quality index) of each cell, in order, and the selected cell's index.
    std::vector<int> m_GraphicsQualityTags;
    std::vector<std::string> m_GraphicsQualityTitles;
    int m_GraphicsQualitySelected = -1;
    bool m_OptionKey = false;
    ScreenSelectorTableView m_Input;
    ScreenManager::Resolutions m_ResolutionList;
    bool m_PlayPressed = false;

private:
    void HandleEvent(const SDL_Event& event);
    void Click(float x, float y);
    ScreenSelectorTableView* TableAt(float x, float y, int& row);

    NSWindow* m_Window = nullptr;
    InputListDelegate* m_InputDelegate = nullptr;
    ScreenSelectorTableView* m_FocusedTable = nullptr;
    bool m_StopModal = false;
};

// Shows the dialog when the player settings and the option key ask for it; always true.
bool DisplayScreenSelectorIfNecessary();
// The stored bindings onto the input manager's axes; a text that is neither a number nor a key
// name leaves the axis as it is.
void LoadUserConfiguredInput();
// The input axis of an input table row and whether the row is its negative direction; null
// past the last row.
InputAxis* GetRowAxis(int row, bool* negative);
// The key pressed while the capture window waits; 0 when its window was closed.
int GetConfigureButton(const std::string& controlName);
// The first joystick axis moved while the capture window waits; false when cancelled.
bool GetConfigureJoyAxis(const std::string& controlName, int* joystickNumber, int* axis);
