// UnicodeInputView: the player's keyboard and text endpoint. Every key event passes through it:
// it builds the GUI's key events, splits a key that types a character into a key event and a
// character event, and while composition is on runs keys through the input method, whose marked
// text becomes the input manager's composition string and whose committed text becomes
// character events.
#pragma once

#include <string>

#include "PlatformDependent/Linux/TextInputSystem.h"
#include "Runtime/Containers/stl_allocator.h"
#include "PlatformDependent/Linux/WindowEvents.h"

struct InputEvent;

class UnicodeInputView : public NSView, public NSTextInput
{
public:
    // The text system defaults to SDL's.
    explicit UnicodeInputView(const CGRect& frame, TextInputSystem* textSystem = nullptr);
    ~UnicodeInputView() override {}

    void keyDown(const NSEvent& event);
    void keyUp(const NSEvent& event);
    // Splits and queues a key event; whether anything was queued.
    bool handleInputEventLikeWindows(InputEvent& event);
    bool sendInputEvent(const InputEvent& event);

    void insertText(std::u16string_view text) override;
    void setMarkedText(std::u16string_view text) override;
    void unmarkText() override;
    bool hasMarkedText() const override;
    void doCommandBySelector() override;
    CGRect firstRectForCharacterRange() const override;
    // The not-found range (location 0x7FFFFFFFFFFFFFFF, length 0), also while text is marked.
    static constexpr uint64_t kNotFound = 0x7FFFFFFFFFFFFFFFull;
    uint64_t markedRangeLocation() const { return kNotFound; }
    uint64_t selectedRangeLocation() const { return kNotFound; }
    uint32_t characterIndexForPoint() const { return 4294967295u; }
    const UnicodeInputView* conversationIdentifier() const { return this; }

    bool acceptsFirstResponder() const { return true; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    void windowDidResignKey() { abandonMarkedText(); }
    // Commits held marked text as typed characters, then drops the composition.
    void abandonMarkedText();

private:
    typedef std::basic_string<char16_t, std::char_traits<char16_t>, stl_allocator<char16_t, kMemStringId> > MarkedText;

    TextInputSystem* m_TextSystem;
    bool m_KeyEventNotHandledByInputManager;
    bool m_DidGenerateKeyEvent;
    int m_KeyCode;
    bool m_HasMarkedText;
    MarkedText m_MarkedText;
};
