// The text input view against a scripted text system that answers each key as an input method
// would (commit, mark, unmark, a command or nothing): the events the GUI queue receives for
// each sequence, the composition string, and the held text committed by Backspace and Escape;
// then SDL's text events as the input method's answers.
#include "PlatformDependent/OSX/UnicodeInputView.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputManagerTestScope.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Input/KeyboardMouseInput.h"

namespace
{
struct Answer
{
    enum Kind { kInsert, kMark, kUnmark, kCommand } kind;
    std::u16string text;
};

// Answers the next key with the queued answers, in order.
class ScriptedTextSystem : public TextInputSystem
{
public:
    void InterpretKeyEvent(const NSEvent&, NSTextInput& view) override
    {
        ++interpreted;
        for (const Answer& answer : next)
        {
            if (answer.kind == Answer::kInsert)
                view.insertText(answer.text);
            else if (answer.kind == Answer::kMark)
                view.setMarkedText(answer.text);
            else if (answer.kind == Answer::kUnmark)
                view.unmarkText();
            else
                view.doCommandBySelector();
        }
        next.clear();
    }
    void MarkedTextAbandoned(NSTextInput&) override { ++abandoned; }

    std::vector<Answer> next;
    int interpreted = 0;
    int abandoned = 0;
};

struct Queued
{
    uint64_t type;
    uint16_t keyCode;
    uint16_t character;
    bool operator==(const Queued& other) const { return type == other.type && keyCode == other.keyCode && character == other.character; }
};

std::ostream& operator<<(std::ostream& out, const Queued& event)
{
    return out << "{" << event.type << ", " << event.keyCode << ", " << event.character << "}";
}

const uint64_t kDown = InputEvent::kKeyDown;
const uint64_t kUp = InputEvent::kKeyUp;

NSEvent Key(int type, uint16_t virtualKeyCode, uint16_t character)
{
    NSEvent event;
    event.type = type;
    event.keyCode = virtualKeyCode;
    event.characters[0] = character;
    event.characterCount = character != 0 ? 1 : 0;
    return event;
}

const NSEvent kKeyA = Key(NSKeyDown, 0x00, 'a');
const NSEvent kBackspace = Key(NSKeyDown, 0x33, 0x7F);
const NSEvent kEscape = Key(NSKeyDown, 0x35, 27);
const NSEvent kUpArrow = Key(NSKeyDown, 0x7E, 0xF700);
const NSEvent kF1 = Key(NSKeyDown, 0x7A, 0xF704);

class TextInputView : public testing::Test
{
protected:
    void SetUp() override
    {
        InitCocoaScancodeToSDL();
        m_Input = &m_InputScope.Get();
        InitGUIManager();
        m_View = KORVA_NEW(UnicodeInputView, kMemManager)(CGRect {}, &m_TextSystem);
    }
    void TearDown() override
    {
        KORVA_DELETE(m_View, kMemManager);
        CleanupGUIManager();
    }
    // The events queued since the last call.
    std::vector<Queued> Take()
    {
        std::vector<Queued> events;
        for (const InputEvent& event : GetGUIManager().GetQueuedEvents())
            events.push_back(Queued { event.type, event.keyCode, event.character });
        GetGUIManager().SendQueuedEvents();
        return events;
    }
    std::string Composition() const { return std::string(m_Input->GetCompositionString().c_str()); }
    void CompositionOn() { m_Input->SetIMECompositionMode(1); }

    InputManagerTestScope m_InputScope;
    InputManager* m_Input = nullptr;
    ScriptedTextSystem m_TextSystem;
    UnicodeInputView* m_View = nullptr;
};
}

TEST_F(TextInputView, CompositionOffSplitsAKeyIntoKeyAndCharacter)
{
    m_Input->SetIMECompositionMode(2);
    m_View->keyDown(kKeyA);
    EXPECT_EQ((std::vector<Queued> { { kDown, 'a', 0 }, { kDown, 0, 'a' } }), Take());
    m_View->keyUp(Key(NSKeyUp, 0x00, 'a'));
    EXPECT_EQ((std::vector<Queued> { { kUp, 'a', 0 } }), Take());
    EXPECT_EQ(0, m_TextSystem.interpreted) << "mode 2 is off";
}

TEST_F(TextInputView, CompositionFollowsTheTextFieldInModeZero)
{
    m_Input->SetIMECompositionMode(0);
    m_View->keyDown(kKeyA);
    EXPECT_EQ(0, m_TextSystem.interpreted);
    m_Input->SetTextFieldInput(true);
    m_TextSystem.next = { { Answer::kInsert, u"a" } };
    m_View->keyDown(kKeyA);
    EXPECT_EQ(1, m_TextSystem.interpreted);
}

TEST_F(TextInputView, InputMethodSequencesQueueTheirEvents)
{
    CompositionOn();
    // Committed directly: the key event, then one event per UTF-16 unit; the key-down itself
    // is not queued again.
    m_TextSystem.next = { { Answer::kInsert, u"a" } };
    m_View->keyDown(kKeyA);
    EXPECT_EQ((std::vector<Queued> { { kDown, 'a', 0 }, { kDown, 0, 'a' } }), Take());

    // A character outside the basic plane arrives as two units.
    m_TextSystem.next = { { Answer::kInsert, u"\U0001F600x" } };
    m_View->keyDown(kKeyA);
    EXPECT_EQ((std::vector<Queued> { { kDown, 'a', 0 }, { kDown, 0, 0xD83D }, { kDown, 0, 0xDE00 }, { kDown, 0, 'x' } }), Take());

    // Marked text only: the composition string holds it and the key event carries no character.
    m_TextSystem.next = { { Answer::kMark, u"\u304B" } };
    m_View->keyDown(kKeyA);
    EXPECT_EQ("\xE3\x81\x8B", Composition());
    EXPECT_TRUE(m_View->hasMarkedText());
    EXPECT_EQ(UnicodeInputView::kNotFound, m_View->markedRangeLocation());
    EXPECT_EQ((std::vector<Queued> { { kDown, 'a', 0 } }), Take());

    // Backspace used inside the composition: no key for the GUI, and the text stays marked.
    m_TextSystem.next = { { Answer::kMark, u"k" } };
    m_View->keyDown(kBackspace);
    EXPECT_EQ((std::vector<Queued> { { kDown, 0, 0 } }), Take());
    EXPECT_EQ("k", Composition());
    EXPECT_EQ(0, m_TextSystem.abandoned);

    // The input method cancels: nothing marked any more.
    m_TextSystem.next = { { Answer::kUnmark, u"" } };
    m_View->keyDown(kKeyA);
    EXPECT_EQ("", Composition());
    EXPECT_FALSE(m_View->hasMarkedText());
    EXPECT_EQ((std::vector<Queued> { { kDown, 'a', 0 } }), Take());
}

TEST_F(TextInputView, CommandsAndUnansweredFunctionKeys)
{
    CompositionOn();
    // Answered with a command: a plain key.
    m_TextSystem.next = { { Answer::kCommand, u"" } };
    m_View->keyDown(kUpArrow);
    EXPECT_EQ((std::vector<Queued> { { kDown, kKeyUp, 0 } }), Take());
    // A function key the text system neither inserts nor answers: nothing.
    m_View->keyDown(kF1);
    EXPECT_EQ((std::vector<Queued> {}), Take());
}

TEST_F(TextInputView, BackspaceAndEscapeCommitHeldTextFirst)
{
    const struct { const char* name; NSEvent key; std::vector<Queued> own; } cases[] = {
        { "escape", kEscape, { { kDown, kKeyEscape, 0 }, { kDown, 0, 27 } } },
        { "backspace", kBackspace, { { kDown, kKeyBackspace, 0 } } },
    };
    for (const auto& row : cases)
    {
        CompositionOn();
        m_TextSystem.next = { { Answer::kMark, u"ka" } };
        m_View->keyDown(kKeyA);
        Take();
        // Composition now off, so the key reaches the abandon step unanswered.
        m_Input->SetIMECompositionMode(2);
        const int abandoned = m_TextSystem.abandoned;
        m_View->keyDown(row.key);
        std::vector<Queued> expected = { { kDown, row.own[0].keyCode, 0 }, { kDown, 0, 'k' }, { kDown, 0, 'a' } };
        expected.insert(expected.end(), row.own.begin(), row.own.end());
        EXPECT_EQ(expected, Take()) << row.name;
        EXPECT_EQ("", Composition()) << row.name;
        EXPECT_EQ(abandoned + 1, m_TextSystem.abandoned) << row.name;
    }
}

TEST_F(TextInputView, LosingTheKeyboardCommitsAndCandidatesFollowTheCursor)
{
    CompositionOn();
    m_TextSystem.next = { { Answer::kMark, u"x" } };
    m_View->keyDown(kKeyA);
    Take();
    EXPECT_TRUE(m_View->resignFirstResponder());
    EXPECT_EQ((std::vector<Queued> { { kDown, 'a', 0 }, { kDown, 0, 'x' } }), Take());
    EXPECT_EQ("", Composition());

    m_Input->SetTextFieldInput(true);
    EXPECT_TRUE(m_View->becomeFirstResponder());
    EXPECT_FALSE(m_Input->GetTextFieldInput());

    // 15 pixels below the cursor, in a 300-high view placed at (10, 20) of no window.
    m_View->frame.origin.x = 10.0;
    m_View->frame.origin.y = 20.0;
    m_View->frame.size.y = 300.0;
    m_Input->SetCompositionCursorPos(Vector2f(40.0f, 100.0f));
    const CGRect rect = m_View->firstRectForCharacterRange();
    EXPECT_EQ(50.0, rect.origin.x);
    EXPECT_EQ(20.0 + 300.0 - 15.0 - 100.0, rect.origin.y);
    EXPECT_EQ(0.0, rect.size.x);
    EXPECT_EQ(0.0, rect.size.y);
}

TEST_F(TextInputView, SDLTextEventsBehindTheKeyAreTheInputMethodsAnswers)
{
    ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_EVENTS));
    UnicodeInputView* view = KORVA_NEW(UnicodeInputView, kMemManager)(CGRect {});
    CompositionOn();
    const auto push = [](Uint32 type, const char* text) {
        SDL_Event event = {};
        event.type = type;
        if (type == SDL_TEXTINPUT)
            snprintf(event.text.text, sizeof(event.text.text), "%s", text);
        else
            snprintf(event.edit.text, sizeof(event.edit.text), "%s", text);
        SDL_PushEvent(&event);
    };
    // Marked, then committed: the committed text arrives as characters and the composition ends.
    push(SDL_TEXTEDITING, "\xE3\x81\x8B");
    view->keyDown(kKeyA);
    EXPECT_EQ("\xE3\x81\x8B", Composition());
    EXPECT_EQ((std::vector<Queued> { { kDown, 'a', 0 } }), Take());
    push(SDL_TEXTINPUT, "\xE3\x81\x8B");
    view->keyDown(kKeyA);
    EXPECT_EQ("", Composition());
    EXPECT_EQ((std::vector<Queued> { { kDown, 'a', 0 }, { kDown, 0, 0x304B } }), Take());
    SDL_Event left;
    EXPECT_EQ(0, SDL_PeepEvents(&left, 1, SDL_PEEKEVENT, SDL_TEXTEDITING, SDL_TEXTINPUT)) << "the text events are taken";

    // No text behind an arrow: the text system answers with a command, a plain key.
    view->keyDown(kUpArrow);
    EXPECT_EQ((std::vector<Queued> { { kDown, kKeyUp, 0 } }), Take());
    KORVA_DELETE(view, kMemManager);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
