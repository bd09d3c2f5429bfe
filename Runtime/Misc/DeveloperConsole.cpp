// The developer console's entry lists and their locks (when both are needed the entries lock is
// taken first), and its drawing: its own OnGUI with three styles of the built-in game skin.
#include "Runtime/Misc/DeveloperConsole.h"

#include "PlatformDependent/Linux/SystemOpener.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/ReproductionLog.h"
#include "Runtime/Misc/UTF8.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <cstdint>

namespace
{
// Atomic because log callbacks may read it on any thread while the console is being created or
// removed. Null outside the time between InitializeDeveloperConsole and CleanupDeveloperConsole.
std::atomic<DeveloperConsole*> s_DeveloperConsole { nullptr };

const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const ColorRGBAf kRed(1.0f, 0.0f, 0.0f, 1.0f);
// 230 of 255.
const ColorRGBAf kButtonText(0.902f, 0.902f, 0.902f, 1.0f);
const ColorRGBAf kBoxText(0.8f, 0.8f, 0.8f, 1.0f);
const float kButtonWidth = 70.0f;
const float kButtonHeight = 20.0f;
// Both offsets are measured up from the bottom of the screen to a button's top edge. With a height
// of 20, Clear covers 50 to 30 above the bottom and Close 25 to 5, which leaves a gap of 5 between
// them.
const float kClearButtonOffset = 50.0f;
const float kCloseButtonOffset = 25.0f;

// Numbered 0 to 7 by position and passed to SetStyleState as plain numbers, so inserting or
// reordering a name changes which state a look is stored in.
enum { kStateNormal, kStateHover, kStateActive, kStateFocused, kStateOnNormal, kStateOnHover, kStateOnActive, kStateOnFocused };
enum { kFontStyleBold = 1, kTextClippingOverflow = 0 };

// Null when the built-in resources lack it; the state then draws no background.
Texture2D* GameSkinTexture(const char* name)
{
    // The lookup asks for kTexture2DClassID, which is what the cast to Texture2D relies on.
    BuiltinResourceManager* builtins = GetBuiltinResourceManagerPtr();
    return builtins != nullptr ? static_cast<Texture2D*>(builtins->GetResource(kTexture2DClassID, name)) : nullptr;
}

void SetOffset(RectOffset& offset, int left, int right, int top, int bottom)
{
    offset.m_Left = left;
    offset.m_Right = right;
    offset.m_Top = top;
    offset.m_Bottom = bottom;
}

const char kTraceSeparator[] = "\n> ";

// The message, the separator and the trace as one UTF-16 text, and the message's length in it;
// ill-formed UTF-8 gives the empty text.
void ConvertEntryText(const std::string& message, const std::string& stackTrace, UTF16String& text, int& messageLength)
{
    messageLength = 0;
    // The null entry stands for the separator, which is not a std::string.
    const std::string* parts[] = { &message, nullptr, &stackTrace };
    const size_t separatorBytes = sizeof(kTraceSeparator) - 1;
    // A UTF-8 byte never makes more than one UTF-16 unit.
    const size_t capacity = message.size() + separatorBytes + stackTrace.size();
    // The byte size is passed as an int and each unit takes two bytes, so the capacity is held to
    // half of INT32_MAX. A longer entry leaves the text as it came in, with a message length of 0.
    if (capacity == 0 || capacity > (size_t)INT32_MAX / 2)
        return;
    uint16_t* units = AllocateUTF16Memory((int)(capacity * sizeof(uint16_t)));
    int length = 0;
    // With the message "abc" and the trace "de" the capacity is 3 + 3 + 2 = 8 units; the message
    // length is taken as 3 after the first part and the text ends at 8. An empty trace still gets
    // the separator, so "abc" alone makes 6 units.
    for (int part = 0; part < 3; ++part)
    {
        const char* bytes = parts[part] != nullptr ? parts[part]->data() : kTraceSeparator;
        const int byteCount = (int)(parts[part] != nullptr ? parts[part]->size() : separatorBytes);
        int written = 0;
        if (byteCount > 0 && !ConvertUTF8toUTF16(bytes, byteCount, units + length, written))
        {
            // The buffer is handed over even on failure, with length 0, so that it has an owner to
            // free it. The message length is reset because the first part may already have set it.
            text.TakeOverPreAllocatedUTF16Bytes(units, 0);
            messageLength = 0;
            return;
        }
        length += written;
        if (part == 0)
            messageLength = length;
    }
    text.TakeOverPreAllocatedUTF16Bytes(units, length);
}

// Hands the buffer over without copying it.
void MoveText(UTF16String& from, UTF16String& to)
{
    // A borrowed text has no buffer to give away, so it is copied instead.
    if (from.owns)
        to.TakeOverPreAllocatedUTF16Bytes(from.text, from.length);
    else
        to.CopyString(from);
    // The source is emptied in both cases. Without this it would still claim the buffer that the
    // target now owns.
    from.text = nullptr;
    from.length = 0;
    from.owns = false;
}

ColorRGBAf LogTypeColor(int logType)
{
    return logType == LogType_Log ? kWhite : kRed;
}

// Only the kinds a developer must see: errors, assertions and exceptions.
bool IsShownLogType(int logType)
{
    return logType == LogType_Error || logType == LogType_Assert || logType == LogType_Exception;
}
}

// The GUI state and the styles are made on demand, so a console that was never drawn may have none
// of them to delete.
DeveloperConsole::~DeveloperConsole()
{
    if (m_GUIState != nullptr)
        KORVA_DELETE(m_GUIState, kMemManager);
    for (GUIStyle* style : { m_MessageStyle, m_ButtonStyle, m_BoxStyle })
        if (style != nullptr)
            KORVA_DELETE(style, kMemManager);
}

void DeveloperConsole::HandleLog(const std::string& message, const std::string& stackTrace, int logType)
{
    // Tested first, so that an ordinary log line costs neither a conversion nor a lock.
    if (!IsShownLogType(logType))
        return;
    // Converted before the lock, in one buffer; the entry made under it adopts the buffer.
    UTF16String text;
    int messageLength = 0;
    ConvertEntryText(message, stackTrace, text, messageLength);
    // The dropped oldest text is freed after the lock.
    UTF16String dropped;
    // Declared after the dropped text on purpose: locals are destroyed in reverse order, so the
    // lock is released before that text is freed. Only the pending lock is taken, so a logging
    // thread does not wait for a draw, which holds the entries lock.
    Mutex::AutoLock lock(m_PendingMutex);
    m_PendingEntries.emplace_back();
    LogBufferEntry& entry = m_PendingEntries.back();
    // The drawn text counts UTF-16 units, so the collapsed entry ends exactly after the message.
    entry.m_MessageLength = messageLength;
    entry.m_LogType = logType;
    MoveText(text, entry.m_Text);
    // One entry is added per call, so removing one is enough to stay within the limit: the
    // eleventh waiting entry pushes out the first.
    if (m_PendingEntries.size() > kMaxEntries)
    {
        MoveText(m_PendingEntries.front().m_Text, dropped);
        m_PendingEntries.pop_front();
    }
}

// Moves the waiting entries over in order of arrival and trims from the front: with ten shown and
// three waiting, the three oldest shown ones go. The caller already holds the entries lock, so
// taking the pending lock here keeps the lock order.
void DeveloperConsole::AppendNewEntries()
{
    Mutex::AutoLock lock(m_PendingMutex);
    for (LogBufferEntry& pending : m_PendingEntries)
    {
        m_Entries.emplace_back();
        LogBufferEntry& entry = m_Entries.back();
        entry.m_MessageLength = pending.m_MessageLength;
        entry.m_LogType = pending.m_LogType;
        MoveText(pending.m_Text, entry.m_Text);
        if (m_Entries.size() > kMaxEntries)
            m_Entries.pop_front();
        // Inside the loop, so a closed console reopens only if something was waiting.
        m_Closed = false;
    }
    m_PendingEntries.clear();
}

bool DeveloperConsole::IsVisible()
{
    Mutex::AutoLock entriesLock(m_EntriesMutex);
    Mutex::AutoLock pendingLock(m_PendingMutex);
    // A closed console counts as invisible even with entries waiting; moving them to the shown
    // list is what reopens it.
    return !m_Closed && (!m_Entries.empty() || !m_PendingEntries.empty());
}

bool DeveloperConsole::HasLogMessages()
{
    // Looks at the shown list alone. An entry still waiting does not count until UpdateEntries,
    // CopyEntries or a draw has moved it.
    Mutex::AutoLock lock(m_EntriesMutex);
    return !m_Entries.empty();
}

void DeveloperConsole::Clear()
{
    // Waiting entries are left alone and will appear with the next update or draw.
    Mutex::AutoLock lock(m_EntriesMutex);
    m_Entries.clear();
}

void DeveloperConsole::UpdateEntries()
{
    Mutex::AutoLock lock(m_EntriesMutex);
    AppendNewEntries();
}

DeveloperConsole::EntryList DeveloperConsole::CopyEntries()
{
    Mutex::AutoLock lock(m_EntriesMutex);
    AppendNewEntries();
    // The returned list is made while the lock is still held, so other threads cannot change the
    // entries during the copy.
    return m_Entries;
}

void DeveloperConsole::InitGUIStyles()
{
    m_MessageStyle = KORVA_NEW(GUIStyle, kMemManager)();
    GUIStyle& message = *m_MessageStyle;
    message.m_Normal.m_TextColor = kWhite;
    // Not applied by the style itself, as there is no hover background; DrawEntries reads this
    // colour and puts it into the normal state.
    message.m_Hover.m_TextColor = kBlack;
    message.m_OnNormal.m_TextColor = kBlack;
    SetOffset(message.m_Padding, 3, 0, 3, 3);
    message.m_Alignment = kTextAnchorUpperLeft;
    message.m_WordWrap = true;
    message.m_RichText = true;
    message.m_TextClipping = kTextClippingOverflow;
    message.m_ImagePosition = kTextOnly;

    m_ButtonStyle = KORVA_NEW(GUIStyle, kMemManager)();
    GUIStyle& button = *m_ButtonStyle;
    button.SetStyleState(kStateNormal, kButtonText, GameSkinTexture("GameSkin/button.png"));
    button.SetStyleState(kStateHover, kWhite, GameSkinTexture("GameSkin/button hover.png"));
    button.SetStyleState(kStateActive, kButtonText, GameSkinTexture("GameSkin/button active.png"));
    button.SetStyleState(kStateFocused, kWhite, nullptr);
    button.SetStyleState(kStateOnNormal, kButtonText, GameSkinTexture("GameSkin/button on.png"));
    button.SetStyleState(kStateOnHover, kWhite, GameSkinTexture("GameSkin/button on hover.png"));
    button.SetStyleState(kStateOnActive, kButtonText, GameSkinTexture("GameSkin/button active.png"));
    SetOffset(button.m_Border, 6, 6, 6, 4);
    SetOffset(button.m_Margin, 4, 4, 4, 4);
    SetOffset(button.m_Padding, 6, 6, 3, 3);
    button.m_RichText = false;
    button.m_FontSize = 10;
    button.m_Alignment = kTextAnchorMiddleCenter;
    button.m_StretchWidth = true;
    button.m_StretchHeight = false;

    m_BoxStyle = KORVA_NEW(GUIStyle, kMemManager)();
    GUIStyle& box = *m_BoxStyle;
    box.SetStyleState(kStateNormal, kBoxText, GameSkinTexture("GameSkin/box.png"));
    SetOffset(box.m_Border, 6, 6, 6, 6);
    SetOffset(box.m_Margin, 4, 4, 4, 4);
    SetOffset(box.m_Padding, 4, 4, 4, 4);
    box.m_RichText = false;
    box.m_FontStyle = kFontStyleBold;
    box.m_Alignment = kTextAnchorUpperCenter;
    box.m_StretchWidth = true;
    box.m_StretchHeight = false;
}

// Points the shared content at the entry's own buffer, so the entry must outlive the use of
// m_Content. The sign of the length picks the view: for a 3 unit message in an 8 unit text, 3
// shows three units and -3 shows all eight. A length of 0 also shows the whole text.
void DeveloperConsole::SetContentText(const LogBufferEntry& entry)
{
    m_Content.m_Text.text = entry.m_Text.text;
    m_Content.m_Text.length = entry.m_MessageLength > 0 && entry.m_MessageLength < entry.m_Text.length ? entry.m_MessageLength : entry.m_Text.length;
    m_Content.m_Text.owns = false;
}

// Must run before DrawEntries, which places the entries by the heights measured here. With a
// screen height of 600, a title of 20 and entries of 30 and 45, the box starts at 505 and is 95
// high. Measuring on every draw lets an entry that was expanded or collapsed by a click take its
// new height on the next one.
void DeveloperConsole::DrawBox(GUIState& state, float width, float screenHeight)
{
    float total = 0.0f;
    for (LogBufferEntry& entry : m_Entries)
    {
        SetContentText(entry);
        entry.m_Height = m_MessageStyle->CalcHeight(m_Content, width);
        total += entry.m_Height;
    }
    m_Content.m_Text.text = m_Title.text;
    m_Content.m_Text.length = m_Title.length;
    const float titleHeight = m_BoxStyle->CalcHeight(m_Content, width);
    IMGUI::GUILabel(state, Rectf(0.0f, screenHeight - (titleHeight + total), width, titleHeight + total), m_Content, *m_BoxStyle);
}

// Walks from newest to oldest, moving up from the bottom edge. With heights 30 and 45 on a screen
// of 600, the newest entry starts at 555 and the older one at 525, right below a 20 high title
// that starts at 505.
void DeveloperConsole::DrawEntries(GUIState& state, float width, float screenHeight)
{
    float top = screenHeight;
    for (EntryList::reverse_iterator entry = m_Entries.rbegin(); entry != m_Entries.rend(); ++entry)
    {
        top -= entry->m_Height;
        const Rectf rect(0.0f, top, width, entry->m_Height);
        SetContentText(*entry);
        // Requested before the button is drawn, because the hover test needs to know whether this
        // entry is the hot control. While another control is hot, the entry does not light up.
        const int controlID = state.GetControlID(IMGUI::kButtonHint, kFocusNative, rect);
        // The message style has no hover background, with which the style itself would keep its
        // normal look: the entry under the mouse takes the hover colour here.
        const int hot = state.m_EternalGUIState->m_HotControl;
        const bool hover = state.GetCurrentEvent().type == InputEvent::kRepaint && state.m_EternalGUIState->m_AllowHover
            && GUIRectContains(rect, state.GetCurrentEvent().mousePosition) && state.m_ClipState.IsMouseInsideClip() && (hot == 0 || hot == controlID);
        // All entries share one style, so the colour has to be set anew for each before its button
        // is drawn.
        m_MessageStyle->m_Normal.m_TextColor = hover ? m_MessageStyle->m_Hover.m_TextColor : LogTypeColor(entry->m_LogType);
        // Flipping the sign switches between message and message with trace, without touching the
        // text.
        if (IMGUI::GUIButton(state, rect, m_Content, *m_MessageStyle, controlID))
            entry->m_MessageLength = -entry->m_MessageLength;
    }
}

bool DeveloperConsole::DoGUI()
{
    // Held for the whole draw, since the entries are measured, walked and perhaps cleared here. An
    // error logged meanwhile goes to the pending list under the other mutex, so it does not
    // disturb the walk.
    Mutex::AutoLock lock(m_EntriesMutex);
    AppendNewEntries();
    if (m_Closed || m_Entries.empty())
        return false;
    // The three styles are made together, so the message style stands for all of them.
    if (m_MessageStyle == nullptr)
        InitGUIStyles();

    GUIState& state = GetGUIState();
    InputEvent& event = state.GetCurrentEvent();
    // The clip state is begun before the GUI state and ended after it; keep the two pairs nested.
    state.m_ClipState.BeginOnGUI(event);
    state.BeginOnGUI(GetObjectGUIState());

    ScreenManager* screen = GetScreenManagerPtr();
    const float width = screen != nullptr ? (float)screen->GetWidth() * 0.5f : 0.0f;
    const float screenHeight = screen != nullptr ? (float)screen->GetHeight() : 0.0f;
    DrawBox(state, width, screenHeight);
    DrawEntries(state, width, screenHeight);

    m_Content.m_Text.text = m_ClearText.text;
    m_Content.m_Text.length = m_ClearText.length;
    // Comes after DrawEntries, so the list is not emptied while it is being walked. The list is
    // cleared directly because the lock that Clear takes is already held.
    if (IMGUI::GUIButton(state, Rectf(width, screenHeight - kClearButtonOffset, kButtonWidth, kButtonHeight), m_Content, *m_ButtonStyle))
        m_Entries.clear();
    m_Content.m_Text.text = m_CloseText.text;
    m_Content.m_Text.length = m_CloseText.length;
    if (IMGUI::GUIButton(state, Rectf(width, screenHeight - kCloseButtonOffset, kButtonWidth, kButtonHeight), m_Content, *m_ButtonStyle))
        m_Closed = true;
    // The content borrowed the texts of entries and labels during the draw; nothing of them is
    // kept afterwards.
    m_Content.m_Text.text = nullptr;
    m_Content.m_Text.length = 0;

    state.EndOnGUI();
    state.m_ClipState.EndOnGUI(event);
    return event.type == InputEvent::kUsed;
}

// Made once and kept until the console is destroyed, so successive GUI events work with the same
// state.
ObjectGUIState& DeveloperConsole::GetObjectGUIState()
{
    if (m_GUIState == nullptr)
        m_GUIState = KORVA_NEW(ObjectGUIState, kMemManager)();
    return *m_GUIState;
}

void InitializeDeveloperConsole()
{
    if (s_DeveloperConsole.load() != nullptr)
        return;
    // Stored before the callback is registered, so the first line that arrives through it finds
    // the console.
    s_DeveloperConsole.store(KORVA_NEW(DeveloperConsole, kMemManager)());
    RegisterLogCallback(&DeveloperConsole_HandleLogFunction, true);
}

void CleanupDeveloperConsole()
{
    // Unregistered first, and the pointer is set to null before the delete, so a log call that
    // starts later finds no console and returns.
    RegisterLogCallback(nullptr, false);
    DeveloperConsole* console = s_DeveloperConsole.exchange(nullptr);
    KORVA_DELETE(console, kMemManager);
}

// Has no null check: call it only between initialization and cleanup, and use
// GetDeveloperConsolePtr where the console may not exist.
DeveloperConsole& GetDeveloperConsole()
{
    return *s_DeveloperConsole.load();
}

DeveloperConsole* GetDeveloperConsolePtr()
{
    return s_DeveloperConsole.load();
}

void DeveloperConsole_HandleLogFunction(const std::string& message, const std::string& stackTrace, int logType)
{
    // A replayed run shows what its recording showed, not lines of its own; a recorded run
    // takes its errors as any other.
    if (RunningReproduction() && GetReproduceMode() == kReproduceReplay)
        return;
    if (DeveloperConsole* console = s_DeveloperConsole.load())
        console->HandleLog(message, stackTrace, logType);
}

void DeveloperConsole_OpenConsoleFile()
{
    OpenWithSystemHandler(GetConsoleLogPath());
}
