// SDL sends the text a key produced as separate events right behind the key: interpreting a
// key takes the text events already waiting in SDL's queue and hands them to the view in order.
#include "PlatformDependent/Linux/TextInputSystem.h"

#include <cstring>
#include <string>

#include <SDL2/SDL.h>

#include "PlatformDependent/Linux/WindowEvents.h"
#include "Runtime/Misc/UTF8.h"

namespace
{
// Virtual key codes the text system answers with a command: return, tab, delete, escape,
// forward delete, home, end, page up and down, the arrows, the keypad's enter.
bool IsCommandKey(int virtualKeyCode)
{
    switch (virtualKeyCode)
    {
    case 0x24: case 0x30: case 0x33: case 0x35: case 0x75: case 0x73: case 0x77: case 0x74: case 0x79:
    case 0x7B: case 0x7C: case 0x7D: case 0x7E: case 0x4C:
        return true;
    default:
        return false;
    }
}

std::u16string ToUTF16(const char* text)
{
    const int length = (int)strnlen(text, SDL_TEXTINPUTEVENT_TEXT_SIZE);
    std::u16string units((size_t)length, u'\0');
    int unitCount = 0;
    if (!ConvertUTF8toUTF16(text, length, reinterpret_cast<UTF16*>(units.data()), unitCount))
        return std::u16string();
    units.resize((size_t)unitCount);
    return units;
}

class SDLTextInputSystem : public TextInputSystem
{
public:
    void InterpretKeyEvent(const NSEvent& event, NSTextInput& view) override
    {
        bool answered = false;
        SDL_Event text;
        while (SDL_PeepEvents(&text, 1, SDL_GETEVENT, SDL_TEXTEDITING, SDL_TEXTINPUT) == 1)
        {
            answered = true;
            if (text.type == SDL_TEXTINPUT)
                view.insertText(ToUTF16(text.text.text));
            else if (text.edit.text[0] == 0)
                view.unmarkText();
            else
                view.setMarkedText(ToUTF16(text.edit.text));
        }
        if (!answered && !view.hasMarkedText() && IsCommandKey(event.keyCode))
            view.doCommandBySelector();
        PlaceCandidateWindow(view, event.windowID);
    }

    void MarkedTextAbandoned(NSTextInput&) override { SDL_ClearComposition(); }

private:
    // From the screen point (y up) to the window's pixels (y down), as SDL wants it.
    static void PlaceCandidateWindow(const NSTextInput& view, uint32_t windowID)
    {
        const CGRect rect = view.firstRectForCharacterRange();
        const CGRect window = NSWindowFrame(windowID);
        const CGRect display = CGDisplayBounds(0);
        SDL_Rect candidate;
        candidate.x = (int)(rect.origin.x - window.origin.x);
        candidate.y = (int)((display.size.y - rect.origin.y) - (display.size.y - window.origin.y - window.size.y));
        candidate.w = (int)rect.size.x;
        candidate.h = (int)rect.size.y;
        SDL_SetTextInputRect(&candidate);
    }
};

SDLTextInputSystem gSDLTextInputSystem;
}

TextInputSystem& GetSDLTextInputSystem()
{
    return gSDLTextInputSystem;
}
