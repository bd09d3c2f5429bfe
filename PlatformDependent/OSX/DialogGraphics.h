// The graphics device the start-up dialog draws its windows through. The dialog runs before the
// engine's graphics start, so it makes a device of its own on the calling thread and releases it,
// with its contexts, when it closes: the player then makes its own device as it would without
// the dialog. Without a device the dialog still runs, undrawn. Its text and skinned controls go
// through the engine's immediate-mode GUI, with the GUI shaders, the built-in font and the game
// skin's textures loaded from the built-in resources for this device and released with it.
#pragma once

#include <string>

#include "Runtime/Math/Rect.h"

class NSWindow;

struct DialogColour
{
    float r, g, b;
};

// Makes the dialog's device; false (and nothing made) when there is none to be had.
bool BeginDialogGraphics();
// Releases the device and its contexts; nothing when none was made.
void EndDialogGraphics();
bool HasDialogGraphics();

// Before the window closes: the device's context stops showing it.
void ReleaseDialogWindow(NSWindow& window);
// A frame on the window: its context shows the window, the projection counts window points from
// the top left, and the window is cleared to the background. False without a device.
bool BeginDialogFrame(NSWindow& window);
void FillDialogRect(const Rectf& rect, const DialogColour& colour);
// A one-point outline inside the rectangle.
void FrameDialogRect(const Rectf& rect, const DialogColour& colour);
// Where the mouse is in the window, for the controls' hover looks; (-1, -1) when it is off it.
void SetDialogMousePosition(float x, float y);
// Ends the frame's GUI pass: what was drawn can be read back or shown.
void EndDialogFrame();
// Shows the frame on the window.
void PresentDialogFrame();

// Between BeginDialogFrame and EndDialogFrame; nothing without a device.
enum DialogTextKind
{
    kDialogLabel,
    kDialogSelectedCell,
};
// One line of text, left-aligned and clipped to the rectangle; black, white when selected.
void DrawDialogText(const Rectf& rect, const std::string& utf8, DialogTextKind kind);
// A push button of the game skin with its title.
void DrawDialogButton(const Rectf& rect, const std::string& title);
// A check box or radio cell: the game skin's toggle square at the left, its title beside it.
void DrawDialogToggle(const Rectf& rect, const std::string& title, bool on);

namespace DialogColours
{
const DialogColour kBackground = { 0.85f, 0.85f, 0.85f };
const DialogColour kTable = { 1.0f, 1.0f, 1.0f };
const DialogColour kSelection = { 0.2f, 0.4f, 0.85f };
const DialogColour kOutline = { 0.4f, 0.4f, 0.4f };
const DialogColour kMark = { 0.1f, 0.1f, 0.1f };
const DialogColour kButton = { 0.95f, 0.95f, 0.95f };
}

namespace DialogLayout
{
// The square of a toggle at the left of its control.
Rectf ToggleMark(const Rectf& control);
}
