// The developer console's entry lists: which log types it takes, the ten newest kept, closing
// and the reopening by a new entry, and clearing.
#include "Runtime/Misc/DeveloperConsole.h"

#include <gtest/gtest.h>

#include "Runtime/File/File.h"
#include "Runtime/Misc/ReproductionLog.h"
#include "Runtime/Misc/UTF8.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Framework/TemporaryEnvironment.h"

#include <fstream>
#include <string>
#include <vector>

namespace
{
// Turns an entry's UTF-16 text back into UTF-8 for comparing. No UTF-16 unit needs more than 4
// bytes, so length * 4 + 1 is always room enough, and the string is built from the converted
// length, not up to a terminator.
std::string Text(const LogBufferEntry& entry)
{
    std::vector<char> utf8((size_t)entry.m_Text.length * 4 + 1);
    int length = 0;
    EXPECT_TRUE(ConvertUTF16toUTF8(entry.m_Text.text, entry.m_Text.length, utf8.data(), length));
    return std::string(utf8.data(), (size_t)length);
}
}

TEST(DeveloperConsole, TakesErrorsAssertionsAndExceptionsOnly)
{
    DeveloperConsole console;
    const struct { int type; bool shown; } cases[] = {
        { LogType_Error, true }, { LogType_Assert, true }, { LogType_Warning, false }, { LogType_Log, false }, { LogType_Exception, true },
    };
    for (const auto& row : cases)
        console.HandleLog("type " + std::to_string(row.type), "trace", row.type);
    // Two of the five types are turned away, so the exception, logged last, is entry 2 and not
    // entry 4.
    const DeveloperConsole::EntryList entries = console.CopyEntries();
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("type 0\n> trace", Text(entries[0]));
    // "type 0" has 6 characters; the length covers the message alone and stops before the line
    // break that leads to "> trace".
    EXPECT_EQ(6, entries[0].m_MessageLength);
    EXPECT_EQ(LogType_Exception, entries[2].m_LogType);
}

TEST(DeveloperConsole, KeepsTheTenNewestAndReopensOnANewEntry)
{
    DeveloperConsole console;
    EXPECT_FALSE(console.IsVisible()) << "nothing to show";
    // Twelve errors go in and ten stay: "error 0" and "error 1" are pushed out, which leaves
    // "error 2" in front and "error 11" at the back. An empty trace still gets the separator, so
    // each text ends in a line break and "> ".
    for (int i = 0; i < 12; ++i)
        console.HandleLog("error " + std::to_string(i), "", LogType_Error);
    DeveloperConsole::EntryList entries = console.CopyEntries();
    ASSERT_EQ(10u, entries.size());
    EXPECT_EQ("error 2\n> ", Text(entries.front()));
    EXPECT_EQ("error 11\n> ", Text(entries.back()));

    console.SetOpen(false);
    EXPECT_FALSE(console.IsVisible());
    console.HandleLog("after closing", "", LogType_Error);
    // No frame is drawn in this test, so the new entry is taken over by an explicit UpdateEntries
    // before the visibility is asked.
    console.UpdateEntries();
    EXPECT_TRUE(console.IsVisible());
    EXPECT_EQ("after closing\n> ", Text(console.CopyEntries().back()));

    console.Clear();
    EXPECT_FALSE(console.HasLogMessages());
    EXPECT_FALSE(console.IsVisible());
}

TEST(DeveloperConsole, GlobalConsoleListensToTheLog)
{
    // The global console must not exist yet: a test that creates one has to clean it up, or this
    // one fails at its first line.
    ASSERT_EQ(nullptr, GetDeveloperConsolePtr());
    InitializeDeveloperConsole();
    ASSERT_NE(nullptr, GetDeveloperConsolePtr());
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    ErrorString("seen by the console");
    SetLogEntryHandler(nullptr);
    const DeveloperConsole::EntryList entries = GetDeveloperConsole().CopyEntries();
    ASSERT_EQ(1u, entries.size());
    // Position 0 means that the entry's text begins with the logged message; what follows it is
    // left open.
    EXPECT_EQ(0u, Text(entries[0]).find("seen by the console"));
    CleanupDeveloperConsole();
    EXPECT_EQ(nullptr, GetDeveloperConsolePtr());
}

namespace
{
// The reproduction and the global console outlive a test body, so TearDown resets both. That
// matters when a fatal assertion leaves the loop below before its own cleanup has run.
class DeveloperConsoleReplay : public TemporaryEnvironmentTest
{
protected:
    DeveloperConsoleReplay() : TemporaryEnvironmentTest("korva-console-replay", {}) {}
    void TearDown() override
    {
        ResetReproductionLog();
        CleanupDeveloperConsole();
        TemporaryEnvironmentTest::TearDown();
    }
};
}

// A replay shows what its recording showed: errors raised while it runs add no entries, and the
// console takes them again once the replay is over. A recorded run takes them as usual.
TEST_F(DeveloperConsoleReplay, ErrorsLoggedWhileAReplayRunsAddNothing)
{
    // The two errors logged during the run account for the expected counts: both are kept while
    // recording and neither during a replay.
    const struct { const char* name; int mode; size_t entries; } cases[] = {
        { "a replay", kReproduceReplay, 0 },
        { "a recording", kReproduceRecord, 2 },
        { "a recording that keeps its downloads", kReproduceRecordAndRemapWWW, 2 },
    };
    for (const auto& row : cases)
    {
        ResetReproductionLog();
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before BeginReproduction is given its folder.
        std::ofstream(m_Folder + "/Reproduction.log") << "Version 6\n";
        ReproductionInstructions instructions;
        instructions.folder = m_Folder;
        instructions.mode = row.mode;
        BeginReproduction(instructions);
        ASSERT_TRUE(RunningReproduction()) << row.name;

        InitializeDeveloperConsole();
        ErrorString("raised during the run");
        DeveloperConsole_HandleLogFunction("an exception during the run", "trace", LogType_Exception);
        EXPECT_EQ(row.entries, GetDeveloperConsole().CopyEntries().size()) << row.name;

        // The run ends but the console stays, so the next error shows that the same console takes
        // entries again: 0 + 1 after a replay, 2 + 1 after a recording.
        ResetReproductionLog();
        ASSERT_FALSE(RunningReproduction());
        DeveloperConsole_HandleLogFunction("after the run", "", LogType_Error);
        const DeveloperConsole::EntryList entries = GetDeveloperConsole().CopyEntries();
        ASSERT_EQ(row.entries + 1, entries.size()) << row.name;
        EXPECT_EQ("after the run\n> ", Text(entries.back())) << row.name;
        // Each row needs a console of its own, or the entries of one run would count towards the
        // next.
        CleanupDeveloperConsole();
    }
}

// The length is measured in UTF-16 units, not in bytes of the logged message. The last row shows
// the difference best: a character outside the basic plane takes 4 bytes but 2 units, and with the
// "!" after it the length is 3.
TEST(DeveloperConsole, MessageLengthCountsTheUnitsOfTheDrawnText)
{
    const struct { const char* name; const char* message; int units; } cases[] = {
        { "ascii", "plain", 5 },
        { "two-byte letters", "\xC3\xA4\xC3\xB6\xC3\xBC", 3 },
        { "three-byte sign", "\xE2\x82\xAC 5", 3 },
        { "outside the basic plane", "\xF0\x9F\x98\x80!", 3 },
    };
    for (const auto& row : cases)
    {
        DeveloperConsole console;
        console.HandleLog(row.message, "at Trace()", LogType_Error);
        const DeveloperConsole::EntryList entries = console.CopyEntries();
        ASSERT_EQ(1u, entries.size()) << row.name;
        EXPECT_EQ(row.units, entries[0].m_MessageLength) << row.name;
        // The units after the message are exactly the separator.
        ASSERT_GT(entries[0].m_Text.length, row.units + 2) << row.name;
        // If the length were counted in bytes, this index would land past the separator for every
        // row but the ASCII one.
        EXPECT_EQ('\n', entries[0].m_Text.text[row.units]) << row.name;
        EXPECT_EQ('>', entries[0].m_Text.text[row.units + 1]) << row.name;
    }
}
