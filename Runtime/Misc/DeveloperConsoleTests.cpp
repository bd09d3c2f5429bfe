// The developer console's entry lists: which log types it takes, the ten newest kept, closing
// and the reopening by a new entry, and clearing.
#include "Runtime/Misc/DeveloperConsole.h"

#include <gtest/gtest.h>

#include "Runtime/Utilities/LogAssert.h"

#include <string>

TEST(DeveloperConsole, TakesErrorsAssertionsAndExceptionsOnly)
{
    DeveloperConsole console;
    const struct { int type; bool shown; } cases[] = {
        { LogType_Error, true }, { LogType_Assert, true }, { LogType_Warning, false }, { LogType_Log, false }, { LogType_Exception, true },
    };
    for (const auto& row : cases)
        console.HandleLog("type " + std::to_string(row.type), "trace", row.type);
    const DeveloperConsole::EntryList entries = console.CopyEntries();
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("type 0\n> trace", entries[0].m_Text);
    EXPECT_EQ(6, entries[0].m_MessageLength);
    EXPECT_EQ(LogType_Exception, entries[2].m_LogType);
}

TEST(DeveloperConsole, KeepsTheTenNewestAndReopensOnANewEntry)
{
    DeveloperConsole console;
    EXPECT_FALSE(console.IsVisible()) << "nothing to show";
    for (int i = 0; i < 12; ++i)
        console.HandleLog("error " + std::to_string(i), "", LogType_Error);
    DeveloperConsole::EntryList entries = console.CopyEntries();
    ASSERT_EQ(10u, entries.size());
    EXPECT_EQ("error 2\n> ", entries.front().m_Text);
    EXPECT_EQ("error 11\n> ", entries.back().m_Text);

    console.SetOpen(false);
    EXPECT_FALSE(console.IsVisible());
    console.HandleLog("after closing", "", LogType_Error);
    console.UpdateEntries();
    EXPECT_TRUE(console.IsVisible());
    EXPECT_EQ("after closing\n> ", console.CopyEntries().back().m_Text);

    console.Clear();
    EXPECT_FALSE(console.HasLogMessages());
    EXPECT_FALSE(console.IsVisible());
}

TEST(DeveloperConsole, GlobalConsoleListensToTheLog)
{
    ASSERT_EQ(nullptr, GetDeveloperConsolePtr());
    InitializeDeveloperConsole();
    ASSERT_NE(nullptr, GetDeveloperConsolePtr());
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    ErrorString("seen by the console");
    SetLogEntryHandler(nullptr);
    const DeveloperConsole::EntryList entries = GetDeveloperConsole().CopyEntries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(0u, entries[0].m_Text.find("seen by the console"));
    CleanupDeveloperConsole();
    EXPECT_EQ(nullptr, GetDeveloperConsolePtr());
}
