// The developer console's entry lists and their locks; when both locks are needed the entries
// lock is taken first.
#include "Runtime/Misc/DeveloperConsole.h"

#include "PlatformDependent/Linux/SystemOpener.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>

namespace
{
std::atomic<DeveloperConsole*> s_DeveloperConsole { nullptr };

// Only the kinds a developer must see: errors, assertions and exceptions.
bool IsShownLogType(int logType)
{
    return logType == LogType_Error || logType == LogType_Assert || logType == LogType_Exception;
}
}

DeveloperConsole::~DeveloperConsole()
{
    if (m_GUIState != nullptr)
        KORVA_DELETE(m_GUIState, kMemManager);
}

void DeveloperConsole::HandleLog(const std::string& message, const std::string& stackTrace, int logType)
{
    if (!IsShownLogType(logType))
        return;
    LogBufferEntry entry;
    entry.m_MessageLength = (int)message.size();
    entry.m_LogType = logType;
    entry.m_Text = message + "\n> " + stackTrace;
    Mutex::AutoLock lock(m_PendingMutex);
    m_PendingEntries.push_back(entry);
    if (m_PendingEntries.size() > kMaxEntries)
        m_PendingEntries.erase(m_PendingEntries.begin());
}

void DeveloperConsole::AppendNewEntries()
{
    Mutex::AutoLock lock(m_PendingMutex);
    for (LogBufferEntry& entry : m_PendingEntries)
    {
        m_Entries.push_back(entry);
        if (m_Entries.size() > kMaxEntries)
            m_Entries.erase(m_Entries.begin());
        m_Closed = false;
    }
    m_PendingEntries.clear();
}

bool DeveloperConsole::IsVisible()
{
    Mutex::AutoLock entriesLock(m_EntriesMutex);
    Mutex::AutoLock pendingLock(m_PendingMutex);
    return !m_Closed && (!m_Entries.empty() || !m_PendingEntries.empty());
}

bool DeveloperConsole::HasLogMessages()
{
    Mutex::AutoLock lock(m_EntriesMutex);
    return !m_Entries.empty();
}

void DeveloperConsole::Clear()
{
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
    return m_Entries;
}

bool DeveloperConsole::DoGUI()
{
    return false;
}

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
    s_DeveloperConsole.store(KORVA_NEW(DeveloperConsole, kMemManager)());
    RegisterLogCallback(&DeveloperConsole_HandleLogFunction, true);
}

void CleanupDeveloperConsole()
{
    RegisterLogCallback(nullptr, false);
    DeveloperConsole* console = s_DeveloperConsole.exchange(nullptr);
    KORVA_DELETE(console, kMemManager);
}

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
    if (DeveloperConsole* console = s_DeveloperConsole.load())
        console->HandleLog(message, stackTrace, logType);
}

void DeveloperConsole_OpenConsoleFile()
{
    OpenWithSystemHandler(GetConsoleLogPath());
}
