// DeveloperConsole: the on-screen list of the last errors, assertions and exceptions of a
// development player. Log lines may come from any thread and wait in a pending list until the
// console next takes them; the list keeps the newest ten.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Threads/Mutex.h"

class ObjectGUIState;

struct LogBufferEntry
{
    // Positive: only the message is shown; negative: message and stack trace.
    int m_MessageLength = 0;
    int m_LogType = 0;
    float m_Height = 0.0f;
    // The message, "\n> ", then the stack trace.
    std::string m_Text;
};

class DeveloperConsole
{
public:
    typedef std::vector<LogBufferEntry, stl_allocator<LogBufferEntry, kMemManagerId> > EntryList;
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

    // The console's turn in the current GUI event; whether it used the event. It draws nothing
    // yet, so it never does.
    bool DoGUI();
    // The control IDs of the console's own GUI, made on first use.
    ObjectGUIState& GetObjectGUIState();

private:
    // With m_EntriesMutex held.
    void AppendNewEntries();

    bool m_Closed = false;
    ObjectGUIState* m_GUIState = nullptr;
    EntryList m_Entries;
    EntryList m_PendingEntries;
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
