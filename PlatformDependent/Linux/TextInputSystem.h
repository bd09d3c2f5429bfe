// The text system that runs key events through the input method (Cocoa's interpretKeyEvents:
// and the current input manager), and the protocol of the view it talks back to. Over SDL the
// input method's results are SDL's text events: SDL_TEXTEDITING is marked text, SDL_TEXTINPUT
// committed text, and SDL_SetTextInputRect places the candidate window.
#pragma once

#include <string_view>

#include "PlatformDependent/Linux/InputEventServices.h"

struct NSEvent;

// The calls an input method makes on the view that has the keyboard (NSTextInput).
class NSTextInput
{
public:
    virtual ~NSTextInput() {}
    virtual void insertText(std::u16string_view text) = 0;
    virtual void setMarkedText(std::u16string_view text) = 0;
    virtual void unmarkText() = 0;
    virtual bool hasMarkedText() const = 0;
    // The text system answers a key with a command (a move, a delete, a new line) instead of
    // text.
    virtual void doCommandBySelector() = 0;
    // Where the candidate window goes, in screen coordinates (y up).
    virtual CGRect firstRectForCharacterRange() const = 0;
};

class TextInputSystem
{
public:
    virtual ~TextInputSystem() {}
    // Runs one key-down through the input method; the answers come back as calls on the view
    // before this returns.
    virtual void InterpretKeyEvent(const NSEvent& event, NSTextInput& view) = 0;
    // The view dropped its composition (NSInputManager's markedTextAbandoned:).
    virtual void MarkedTextAbandoned(NSTextInput& view) = 0;
};

// The text system over SDL's text events.
TextInputSystem& GetSDLTextInputSystem();
