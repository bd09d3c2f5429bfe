// DeveloperConsole: the on-screen list of the last errors, assertions and exceptions of a
// development player. Log lines may come from any thread and wait in a pending list until the
// console next takes them; the list keeps the newest ten.
#pragma once

#include <deque>
#include <string>

#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Threads/Mutex.h"

class GUIState;
class GUIStyle;
class ObjectGUIState;

struct LogBufferEntry
{
    // The message's length in UTF-16 units. Positive: only the message is shown; negative:
    // message and stack trace.
    int m_MessageLength = 0;
    int m_LogType = 0;
    float m_Height = 0.0f;
    // The message, "\n> ", then the stack trace.
    UTF16String m_Text;
};

class DeveloperConsole
{
public:
    typedef std::deque<LogBufferEntry, stl_allocator<LogBufferEntry, kMemManagerId> > EntryList;
    enum { kMaxEntries = 10 };

    DeveloperConsole() = default;
    DeveloperConsole(const DeveloperConsole&) = delete;
    DeveloperConsole& operator=(const DeveloperConsole&) = delete;
    ~DeveloperConsole();

    void HandleLog(const std::string& message, const std::string& stackTrace, int logType);
    // Not closed, with at least one shown or waiting entry.
    bool IsVisible();
    bool HasLogMessages();
    void Clear();
    void SetOpen(bool open) { m_Closed = !open; }
    // Moves the waiting entries to the shown list, as every draw does first; a new entry
    // reopens a closed console.
    void UpdateEntries();
    // The shown entries after UpdateEntries.
    EntryList CopyEntries();

    // The console's turn in the current GUI event, as its own OnGUI: the box over the bottom
    // left half of the screen, the entries stacked up from the bottom edge (newest lowest), and
    // the "Clear" and "Close" buttons; whether the event ends up used.
    bool DoGUI();
    // Made on the first draw; null before.
    const GUIStyle* GetMessageStyle() const { return m_MessageStyle; }
    const GUIStyle* GetButtonStyle() const { return m_ButtonStyle; }
    const GUIStyle* GetBoxStyle() const { return m_BoxStyle; }
    // The control IDs of the console's own GUI, made on first use.
    ObjectGUIState& GetObjectGUIState();

private:
    // With m_EntriesMutex held.
    void AppendNewEntries();
    void InitGUIStyles();
    // The entry's text as shown: the message alone while collapsed. Borrowed by m_Content.
    void SetContentText(const LogBufferEntry& entry);
    void DrawBox(GUIState& state, float width, float screenHeight);
    void DrawEntries(GUIState& state, float width, float screenHeight);

    bool m_Closed = false;
    EntryList m_Entries;
    EntryList m_PendingEntries;
    ObjectGUIState* m_GUIState = nullptr;
    GUIContent m_Content;
    GUIStyle* m_MessageStyle = nullptr;
    GUIStyle* m_ButtonStyle = nullptr;
    GUIStyle* m_BoxStyle = nullptr;
    UTF16String m_Title { "Development Console" };
    UTF16String m_ClearText { "Clear" };
    UTF16String m_CloseText { "Close" };
    Mutex m_EntriesMutex;
    Mutex m_PendingMutex;
};

void InitializeDeveloperConsole();
void CleanupDeveloperConsole();
DeveloperConsole& GetDeveloperConsole();
DeveloperConsole* GetDeveloperConsolePtr();
void DeveloperConsole_HandleLogFunction(const std::string& message, const std::string& stackTrace, int logType);
// Opens the player log in the system's default viewer.
void DeveloperConsole_OpenConsoleFile();
