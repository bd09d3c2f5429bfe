// Key events after the pattern of a key-down message followed by a character message, and the
// input method's protocol: marked text to the composition string, committed text to the GUI as
// one key-down per UTF-16 unit.
#include "PlatformDependent/OSX/UnicodeInputView.h"

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Misc/UTF8.h"

namespace
{
// The input method set marked text during the key-down being interpreted.
bool gKeyEventHandledByInputManager = false;

// Four bytes per UTF-16 unit is more than UTF-8 can need (three for a single unit, four for a
// surrogate pair), so the buffer is sized once and then cut to the length written. A failed
// conversion gives an empty string.
KorvaStr ToUTF8(std::u16string_view text)
{
    KorvaStr utf8;
    utf8.resize(text.size() * 4);
    int length = 0;
    if (!ConvertUTF16toUTF8(reinterpret_cast<const UTF16*>(text.data()), (int)text.size(), utf8.data(), length))
        length = 0;
    utf8.resize((size_t)length);
    return utf8;
}
}

UnicodeInputView::UnicodeInputView(const CGRect& frameRect, TextInputSystem* textSystem)
    : m_TextSystem(textSystem != nullptr ? textSystem : &GetSDLTextInputSystem())
    , m_KeyEventNotHandledByInputManager(false)
    , m_DidGenerateKeyEvent(false)
    , m_KeyCode(0)
    , m_HasMarkedText(false)
{
    frame = frameRect;
}

void UnicodeInputView::keyDown(const NSEvent& cocoaEvent)
{
    InputEvent event(cocoaEvent, this, true);
    // Kept for insertText, which gets only the text and must still queue the key that produced it.
    m_KeyCode = event.keyCode;
    gKeyEventHandledByInputManager = false;
    m_DidGenerateKeyEvent = false;
    const InputManager* input = GetInputManagerPtr();
    if (input != nullptr && input->GetEnableIMEComposition())
    {
        // The key counts as handled until doCommandBySelector, called back from InterpretKeyEvent,
        // says otherwise. The flags must therefore be reset before that call and read after it.
        m_KeyEventNotHandledByInputManager = false;
        m_TextSystem->InterpretKeyEvent(cocoaEvent, *this);
    }
    else
    {
        m_KeyEventNotHandledByInputManager = true;
    }

    if (!m_KeyEventNotHandledByInputManager)
    {
        // insertText has already queued this key and its characters; going on would queue the key
        // twice.
        if (m_DidGenerateKeyEvent)
            return;
        if ((event.modifiers & InputEvent::kModFKey) && event.keyCode != kKeyBackspace)
            return;
        // Backspace used inside the composition is no key for the GUI.
        if (event.keyCode == kKeyBackspace && gKeyEventHandledByInputManager)
            event.keyCode = 0;
        // With the input method in charge, characters come only from insertText, so the key goes
        // out bare.
        event.character = 0;
    }
    // Held text is committed before the key is queued. With "ka" marked and composition off,
    // Escape queues the key-down from insertText, 'k', 'a', and only then its own key and
    // character 27. A Backspace zeroed above skips this, so its text stays marked.
    if (event.keyCode == kKeyBackspace || event.keyCode == kKeyEscape)
        abandonMarkedText();
    handleInputEventLikeWindows(event);
}

void UnicodeInputView::keyUp(const NSEvent& cocoaEvent)
{
    InputEvent event(cocoaEvent, this, true);
    // Queueing succeeds whenever the GUI exists; no responder stands behind the view.
    handleInputEventLikeWindows(event);
}

// A key-down for 'a' becomes {key 'a', character 0} then {key 0, character 'a'}; a key-up stays
// one event without a character. The caller's event is changed on the way.
bool UnicodeInputView::handleInputEventLikeWindows(InputEvent& event)
{
    bool queued = false;
    if (event.character != 0 && event.keyCode != 0 && event.type == InputEvent::kKeyDown)
    {
        InputEvent keyEvent = event;
        keyEvent.character = 0;
        queued = sendInputEvent(keyEvent);
        event.keyCode = 0;
    }
    else if (event.keyCode != 0)
    {
        event.character = 0;
    }
    // The send stands first so that an earlier success cannot short-circuit it and lose the
    // character event.
    queued = sendInputEvent(event) || queued;
    return queued;
}

bool UnicodeInputView::sendInputEvent(const InputEvent& event)
{
    GUIManager* gui = GetGUIManagerPtr();
    if (gui == nullptr)
        return false;
    gui->QueueEvent(event);
    return true;
}

void UnicodeInputView::insertText(std::u16string_view text)
{
    InputEvent event;
    event.type = InputEvent::kKeyDown;
    event.keyCode = (uint16_t)m_KeyCode;
    event.character = 0;
    sendInputEvent(event);
    // The character events carry no key code, so the key is seen once however many units follow.
    event.keyCode = 0;
    for (char16_t unit : text)
    {
        m_DidGenerateKeyEvent = true;
        event.character = (uint16_t)unit;
        sendInputEvent(event);
    }
    unmarkText();
}

void UnicodeInputView::setMarkedText(std::u16string_view text)
{
    gKeyEventHandledByInputManager = true;
    if (InputManager* input = GetInputManagerPtr())
        input->SetCompositionString(ToUTF8(text));
    m_MarkedText.assign(text.data(), text.size());
    m_HasMarkedText = true;
}

void UnicodeInputView::unmarkText()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetCompositionString(KorvaStr());
    m_MarkedText.clear();
    m_HasMarkedText = false;
}

// Answers from the input manager's composition string, not from m_HasMarkedText, so it is false
// without an input manager.
bool UnicodeInputView::hasMarkedText() const
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && !input->GetCompositionString().empty();
}

void UnicodeInputView::doCommandBySelector()
{
    m_KeyEventNotHandledByInputManager = true;
}

CGRect UnicodeInputView::firstRectForCharacterRange() const
{
    const InputManager* input = GetInputManagerPtr();
    const Vector2f cursor = input != nullptr ? input->GetCompositionCursorPos() : Vector2f(0.0f, 0.0f);
    // 15 pixels below the cursor, in the view's y-up coordinates.
    CGPoint viewPoint;
    viewPoint.x = cursor.x;
    // In a view 300 high with the cursor at y 100, this gives 300 - 15 - 100 = 185.
    viewPoint.y = frame.size.y - 15.0 - cursor.y;
    const CGPoint windowPoint = NSViewConvertPointToWindow(*this, viewPoint);
    const CGRect window = NSWindowFrame(windowID);
    CGRect rect = {};
    rect.origin.x = windowPoint.x + window.origin.x;
    rect.origin.y = windowPoint.y + window.origin.y;
    return rect;
}

bool UnicodeInputView::becomeFirstResponder()
{
    // In composition mode 0 this flag decides whether keys reach the input method, so they bypass
    // it until a text field sets the flag again.
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    return true;
}

bool UnicodeInputView::resignFirstResponder()
{
    abandonMarkedText();
    return true;
}

void UnicodeInputView::abandonMarkedText()
{
    if (m_HasMarkedText)
    {
        // insertText empties the held copy, so the text is taken first.
        const MarkedText held = m_MarkedText;
        insertText(std::u16string_view(held.data(), held.size()));
    }
    // The text system is told even when no text was held.
    m_TextSystem->MarkedTextAbandoned(*this);
    unmarkText();
}
