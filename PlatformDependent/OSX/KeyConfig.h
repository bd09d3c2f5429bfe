// KeyConfig: the small window of the start-up dialog that waits for a key, a button or a
// joystick movement while one input binding is captured, run as a modal session inside the
// dialog's own modal run; and the two capture loops that use it.
#pragma once

#include <string>

#include "Runtime/Math/Rect.h"

class NSWindow;
union SDL_Event;

// A titled, closable window of the start-up dialog, hidden until ordered front; null when there
// is no display to show it on. Closing deletes it and nulls the pointer.
NSWindow* MakeDialogWindow(float width, float height);
void CloseDialogWindow(NSWindow*& window);

// The keyboard and mouse buttons of an SDL event into the input manager, as the player's HID
// polling would see them while the start-up dialog runs.
void PassKeysAndButtonsToInput(const SDL_Event& event);

namespace KeyConfigLayout
{
// Where the label's text goes, in window points from the top left.
Rectf Label();
}

class KeyConfig
{
public:
    KeyConfig() = default;
    ~KeyConfig();
    KeyConfig(const KeyConfig&) = delete;
    KeyConfig& operator=(const KeyConfig&) = delete;

    // Makes the window; false when there is no display.
    bool LoadNib();
    // Starts the progress indicator.
    void awakeFromNib() { m_Progress = true; }
    NSWindow* window() const { return m_Window; }
    // The label's text for the control, then the window to the front.
    void setControlName(const std::string& name, bool isJoystick);
    const std::string& label() const { return m_KeyLabel; }

    // The label's text and the progress bar through the start-up dialog's device, not yet
    // shown; false without one.
    bool DrawWindow();
    // One turn of the modal session (the window drawn first): the waiting events, keys and mouse buttons to the input
    // manager. False once the window was closed.
    bool RunModalSessionTurn();
    void Close();

private:
    NSWindow* m_Window = nullptr;
    std::string m_KeyLabel;
    bool m_Progress = false;
    bool m_Closed = false;
};
