// The record-and-replay log on its own: the instructions file, the number forms, the target frame
// rates, the Time and RealTime records, the version header, the end-of-frame tag and the end of a
// log, the abort path, the screenshot rule on an injected clock, the remap file's parser and the
// downloads a recording keeps and its replay serves from the loopback server.
#include "Runtime/Misc/ReproductionLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/File/File.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Tests/Framework/LoopbackHttpServer.h"
#include "Tests/Framework/ReproductionExitCapture.h"
#include "Tests/Framework/TemporaryEnvironment.h"
#include "Tests/Framework/TestLogCapture.h"
#include "bindings/Random/RandomBindings.h"

namespace
{
// Drives the log both through streams in memory and through real files in a temporary folder. The
// fixture puts a time and an input manager in their slots, and Begin starts a mode directly,
// without an instructions file. A typical test records, calls PlayerCleanupReproduction so that
// the log reaches the disk, resets the log and replays the same folder. The clock is a variable
// that the tests set by hand, and the exit capture collects the status of an aborted run, so a
// test can check it and carry on.
double gReproductionClock = 0.0;
double ReproductionClock()
{
    return gReproductionClock;
}

std::string ReadFile(const std::string& path)
{
    std::string text;
    ReadStringFromFile(&text, path);
    return text;
}

// The temporary stream closes at the end of the statement, so the text is on disk before a caller
// opens the file for a replay.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// A temporary home and reproduction folder, a time and an input manager in their slots, the
// clock injected, the abort path captured.
class ReproductionLog : public TemporaryEnvironmentTest
{
protected:
    ReproductionLog() : TemporaryEnvironmentTest("korva-reproduction", { { "HOME", "home" } }) {}

    void SetUp() override
    {
        TemporaryEnvironmentTest::SetUp();
        // The mode is decided once and then kept for the process, so a mode left by an earlier
        // test has to be forgotten first.
        ResetReproductionLog();
        m_Reproduction = m_Folder + "/run";
        CreateDirectory(m_Reproduction);
        CreateDirectory(m_Folder + "/home");
        gReproductionClock = 0.0;
        SetTimeSinceStartupSource(&ReproductionClock);
        m_Time = KORVA_NEW(TimeManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
        // The frame hooks take no manager as an argument; the tests reach their own managers
        // through these slots.
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Input = KORVA_NEW(InputManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
        m_Input->GetAxes().clear();
        SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
    }
    // The log is closed first, and both slots are emptied before the managers are deleted, so no
    // slot ever points at freed memory. The injected clock goes after the managers that were
    // created under it.
    void TearDown() override
    {
        ResetReproductionLog();
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        KORVA_DELETE(m_Input, kMemBaseObject);
        KORVA_DELETE(m_Time, kMemBaseObject);
        SetTimeSinceStartupSource(nullptr);
        TemporaryEnvironmentTest::TearDown();
    }

    // Goes straight to BeginReproduction, so the player's log stays where it is and the test
    // process keeps its own output.
    void Begin(int mode, bool disableScreenshots = false, bool normalPlaybackSpeed = false)
    {
        ReproductionInstructions instructions;
        instructions.folder = m_Reproduction;
        instructions.mode = mode;
        instructions.disableScreenshots = disableScreenshots;
        instructions.normalPlaybackSpeed = normalPlaybackSpeed;
        BeginReproduction(instructions);
    }
    // The log must be on disk before Begin, because a replay opens it there.
    void BeginReplayOf(const std::string& log)
    {
        WriteFile(m_Reproduction + "/Reproduction.log", log);
        Begin(kReproduceReplay);
    }
    // Reads what has reached the disk, so a recording test calls PlayerCleanupReproduction before
    // it.
    std::string RecordedLog() const { return ReadFile(m_Reproduction + "/Reproduction.log"); }
    std::string InstructionsPath() const { return m_Folder + "/home/Library/Logs/Korva/GlobalPlaybackInstructions.log"; }

    std::string m_Reproduction;
    TimeManager* m_Time = nullptr;
    InputManager* m_Input = nullptr;
    ReproductionExitCapture m_Exit;
};
}

TEST(ReproductionInstructions, TheFirstLineIsTheFolderAndTheOptionLinesSetTheModeAndFlags)
{
    // In "both flags" the last line has no line end and still counts. In "lines are compared
    // exactly" a small i, a leading blank and a trailing blank each make a line that matches no
    // option, so mode and flags keep their defaults.
    const struct
    {
        const char* name;
        const char* text;
        int mode;
        bool disableScreenshots;
        bool normalPlaybackSpeed;
    } cases[] = {
        { "no mode line", "/runs/a\n-disableScreenshots\n", kReproduceOff, true, false },
        { "record", "/runs/a\n-recordInput\n", kReproduceRecord, false, false },
        { "replay", "/runs/a\n-reproduceInput\n", kReproduceReplay, false, false },
        { "record with downloads", "/runs/a\n-recordInputAndRemapWWW\n", kReproduceRecordAndRemapWWW, false, false },
        { "a later mode line wins", "/runs/a\n-reproduceInput\n-recordInput\n", kReproduceRecord, false, false },
        { "both flags", "/runs/a\n-normalPlaybackSpeed\n-reproduceInput\n-disableScreenshots", kReproduceReplay, true, true },
        { "lines are compared exactly", "/runs/a\n-recordinput\n -reproduceInput\n-normalPlaybackSpeed \n", kReproduceOff, false, false },
    };
    for (const auto& row : cases)
    {
        std::istringstream in(row.text);
        ReproductionInstructions instructions;
        ReadReproductionInstructions(in, instructions);
        EXPECT_EQ("/runs/a", instructions.folder) << row.name;
        EXPECT_EQ(row.mode, instructions.mode) << row.name;
        EXPECT_EQ(row.disableScreenshots, instructions.disableScreenshots) << row.name;
        EXPECT_EQ(row.normalPlaybackSpeed, instructions.normalPlaybackSpeed) << row.name;
    }
}

TEST_F(ReproductionLog, AnEmptyHomeOrNoInstructionsFileLeavesTheModeOff)
{
    setenv("HOME", "", 1);
    BatchInitializeReproductionLog();
    EXPECT_EQ(kReproduceOff, GetReproduceMode());
    EXPECT_FALSE(RunningReproduction());

    // Without this reset the second call would only repeat the answer that the empty HOME gave.
    ResetReproductionLog();
    setenv("HOME", (m_Folder + "/home").c_str(), 1);
    BatchInitializeReproductionLog();
    EXPECT_EQ(kReproduceOff, GetReproduceMode());
    // Decided once: a file that turns up later changes nothing.
    CreateDirectoryRecursive(m_Folder + "/home/Library/Logs/Korva");
    // These instructions ask for a recording, so only the earlier decision can keep the mode off
    // below.
    WriteFile(InstructionsPath(), m_Reproduction + "\n-recordInput\n");
    BatchInitializeReproductionLog();
    EXPECT_EQ(kReproduceOff, GetReproduceMode());
    // The file would be gone had the last call read it.
    EXPECT_TRUE(IsFileCreated(InstructionsPath()));
}

// The instructions move the player's log, so each run of them is a process of its own.
TEST_F(ReproductionLog, AnInstructionsFileIsReadOnceDeletedAndMovesThePlayerLog)
{
    CreateDirectoryRecursive(m_Folder + "/home/Library/Logs/Korva");
    WriteFile(InstructionsPath(), m_Reproduction + "\n-disableScreenshots\n");
    // The child's changes to memory are lost to the test, so the mode is checked inside it and
    // passed out as the exit status, while its files are checked afterwards. _exit does not flush
    // the C streams, hence the fflush before it.
    EXPECT_EXIT(
        {
            SetLogEntryHandler(nullptr);
            BatchInitializeReproductionLog();
            fflush(nullptr);
            _exit(GetReproduceMode() == kReproduceOff && !RunningReproduction() ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_FALSE(IsFileCreated(InstructionsPath()));
    // The instructions held a flag but no mode line, so the mode stayed off and the reason went to
    // the log that had already been moved into the folder.
    EXPECT_NE(std::string::npos, ReadFile(m_Reproduction + "/PlayerComplete.log").find("Failed setting Reproduction mode from reproduction log file"));

    // The first run deleted the file, so the second run needs a new one.
    WriteFile(InstructionsPath(), m_Reproduction + "\n-recordInput\n");
    EXPECT_EXIT(
        {
            SetLogEntryHandler(nullptr);
            BatchInitializeReproductionLog();
            PlayerCleanupReproduction();
            _exit(GetReproduceMode() == kReproduceRecord && RunningReproduction() && GetReproduceVersion() == 6 ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_FALSE(IsFileCreated(InstructionsPath()));
    // No line end follows the header; the next record starts with its own.
    EXPECT_EQ("Version 6", RecordedLog());
    EXPECT_TRUE(IsDirectoryCreated(m_Reproduction + "/Images"));
}

TEST_F(ReproductionLog, OpeningResetsTheScriptsRandomNumbers)
{
    // The expected number is the first one from seed 0. The scripts' generator is then given
    // another seed and advanced, so it can only match if opening the log resets it.
    Rand seeded(0);
    const float expected = seeded.GetFloat();
    gScriptingRand.SetSeed(1234);
    gScriptingRand.GetFloat();
    Begin(kReproduceRecord);
    EXPECT_EQ(expected, gScriptingRand.GetFloat());
}

TEST(ReproductionNumbers, SmallFloatsAreWholeThousandthsAndTheRunGoesOnWithThem)
{
    // Halves go up, towards positive infinity: 0.0125 gives 12.5 and then 13, while -0.0625 gives
    // -62.5 and then -62. The -0.6 from -0.0006 is nearer to -1. The last row would be
    // 3,000,000,000 and stops at 2147483647, the largest 32-bit integer.
    const struct
    {
        const char* name;
        double value;
        const char* written;
        double after;
    } cases[] = {
        { "0.0125 s rounds up", 0.0125, "13", 0.013 },
        { "a negative half rounds up", -0.0625, "-62", -0.062 },
        { "a small negative rounds down", -0.0006, "-1", -0.001 },
        { "a whole value", 2.0, "2000", 2.0 },
        { "beyond the 32-bit range is held at its end", 3.0e6, "2147483647", 2147483.647 },
    };
    for (const auto& row : cases)
    {
        std::ostringstream doubleOut;
        double doubleValue = row.value;
        WriteFloat(doubleOut, doubleValue);
        EXPECT_EQ(row.written, doubleOut.str()) << row.name;
        // Writing changes the variable too: a recording that went on with 0.0125 would drift from
        // a replay that reads 0.013.
        EXPECT_DOUBLE_EQ(row.after, doubleValue) << row.name;

        // The float overload has to write the same text as the double one.
        std::ostringstream floatOut;
        float floatValue = (float)row.value;
        WriteFloat(floatOut, floatValue);
        EXPECT_EQ(row.written, floatOut.str()) << row.name;
        EXPECT_FLOAT_EQ((float)row.after, floatValue) << row.name;

        std::istringstream in(doubleOut.str());
        double read = 0.0;
        ASSERT_TRUE(ReadFloat(in, read)) << row.name;
        EXPECT_DOUBLE_EQ(row.after, read) << row.name;
    }
    // A failed read must leave the old value, so the 5 is still there.
    std::istringstream notANumber("x");
    float unchanged = 5.0f;
    EXPECT_FALSE(ReadFloat(notANumber, unchanged));
    EXPECT_EQ(5.0f, unchanged);
}

TEST(ReproductionNumbers, IntegersReadAsTheStreamWouldReadThem)
{
    // The rest column is what must stay unread after a success. The two long rows are the edge of
    // 64 bits: -9223372036854775808 is the smallest value and passes, while the same digits
    // without the sign are one above the largest value and fail.
    const struct
    {
        const char* text;
        bool read;
        long long value;
        const char* rest;
    } cases[] = {
        { "12 x", true, 12, " x" },
        { " \n -5\n", true, -5, "\n" },
        { "+3", true, 3, "" },
        { "-9223372036854775808", true, INT64_MIN, "" },
        { "9223372036854775808", false, 0, "" },
        { "x1", false, 0, "x1" },
        { "-", false, 0, "" },
        { "", false, 0, "" },
    };
    for (const auto& row : cases)
    {
        std::istringstream in(row.text);
        long long value = 0;
        EXPECT_EQ(row.read, ReadReproductionInteger(in, value)) << row.text;
        if (row.read)
        {
            EXPECT_EQ(row.value, value) << row.text;
            in.clear();
            EXPECT_EQ(row.rest, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())) << row.text;
        }
        else
        {
            // The failure also stays in the stream, so a caller may test either the answer or the
            // stream.
            EXPECT_TRUE(in.fail()) << row.text;
        }
    }
}

TEST(ReproductionNumbers, BigFloatsKeepWholeMicrosecondsPastThe32BitCount)
{
    // An hour and a microsecond is 3600000001, above the 2147483647 that 32 bits can hold; such a
    // count would run out after about 36 minutes. The half in 1.0000005 is 1000000.5 microseconds
    // and becomes 1000001.
    const struct
    {
        const char* name;
        double value;
        const char* written;
    } cases[] = {
        { "a microsecond", 0.000001, "1" },
        { "a half microsecond rounds up", 1.0000005, "1000001" },
        { "an hour and a microsecond", 3600.000001, "3600000001" },
        { "negative", -2.5, "-2500000" },
    };
    for (const auto& row : cases)
    {
        std::ostringstream out;
        double value = row.value;
        WriteBigFloat(out, value);
        EXPECT_EQ(row.written, out.str()) << row.name;
        std::istringstream in(out.str());
        double read = 0.0;
        ASSERT_TRUE(ReadBigFloat(in, read)) << row.name;
        // Exact equality is right here, since writing has already replaced the value by the
        // rounded one; the next check allows the half microsecond that rounding may move it.
        EXPECT_EQ(value, read) << row.name;
        EXPECT_NEAR(row.value, read, 0.0000005) << row.name;
    }
}

TEST_F(ReproductionLog, TheTargetFrameRateFollowsTheMode)
{
    // This is the game's own rate. A running log overrides it without storing over it, so 45 is
    // back after the last reset.
    SetTargetFrameRate(45);
    EXPECT_EQ(45, GetTargetFrameRate());
    const struct
    {
        const char* name;
        int mode;
        bool normalPlaybackSpeed;
        int rate;
    } cases[] = {
        { "recording", kReproduceRecord, false, 20 },
        { "recording with downloads", kReproduceRecordAndRemapWWW, false, 20 },
        { "replaying", kReproduceReplay, false, 1000 },
        { "replaying at normal playback speed", kReproduceReplay, true, 20 },
    };
    for (const auto& row : cases)
    {
        ResetReproductionLog();
        // Only the replay rows need an existing log, and the bare header is enough for them to
        // start.
        WriteFile(m_Reproduction + "/Reproduction.log", "Version 6");
        Begin(row.mode, false, row.normalPlaybackSpeed);
        EXPECT_EQ(row.rate, GetTargetFrameRate()) << row.name;
    }
    ResetReproductionLog();
    EXPECT_EQ(45, GetTargetFrameRate());
    // The rate outlives the fixture, so the 45 is not left for later tests.
    SetTargetFrameRate(-1);
}

TEST_F(ReproductionLog, TheTimeRecordHoldsTheFrameClockInThousandthsAndAReplayTakesIt)
{
    m_Time->ResetTime();
    // Two frames after a reset do not follow the clock; then 0.0125 s pass.
    m_Time->Update();
    m_Time->Update();
    gReproductionClock = 0.0125;
    m_Time->Update();
    std::ostringstream out;
    m_Time->WriteLog(out);
    // The current time is the previous frame's plus the step, 20 + 13 = 33. The 80000 is 1 /
    // 0.0125 = 80 in thousandths, so the inverse comes from the step before rounding; 0.013 would
    // have given about 76923.
    EXPECT_EQ("\nTime\n33 20 13 13 80000 33\n", out.str());
    EXPECT_DOUBLE_EQ(0.033, m_Time->GetCurTime());
    EXPECT_FLOAT_EQ(0.013f, m_Time->GetDeltaTime());

    // A new manager has seen none of these frames, so the values below can only come from the
    // record.
    TimeManager* replay = KORVA_NEW(TimeManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
    std::istringstream in(out.str());
    EXPECT_TRUE(replay->ReadLog(in));
    EXPECT_DOUBLE_EQ(0.033, replay->GetCurTime());
    EXPECT_FLOAT_EQ(0.013f, replay->GetDeltaTime());
    EXPECT_FLOAT_EQ(0.013f, replay->GetSmoothDeltaTime());
    EXPECT_FLOAT_EQ(80.0f, replay->GetInvDeltaTime());
    KORVA_DELETE(replay, kMemBaseObject);
    EXPECT_TRUE(m_Exit.Statuses().empty());
}

TEST_F(ReproductionLog, ATimeRecordThatIsNotThereAborts)
{
    // The first text has another tag where "Time" should be; the second has the tag but three
    // numbers in place of six.
    for (const char* log : { "Input\n0 0 0 0 0 0\n", "Time\n1 2 3\n" })
    {
        TestLogCapture capture;
        std::istringstream in(log);
        EXPECT_FALSE(m_Time->ReadLog(in)) << log;
        EXPECT_TRUE(capture.Contains("Error reading reproduce log\nFrame: 0")) << capture.Text();
        EXPECT_TRUE(capture.Contains("Aborting Reproduction playback")) << capture.Text();
        EXPECT_EQ(std::vector<int>{ 1 }, m_Exit.Statuses());
        // Cleared so that the next text has to cause an abort of its own.
        m_Exit.Statuses().clear();
    }
}

TEST_F(ReproductionLog, RealTimeIsRecordedAsMicrosecondsAndReplayedFromTheLog)
{
    m_Time->ResetTime();
    Begin(kReproduceRecord);
    gReproductionClock = 2500.0000014;
    // Asking for the real time writes a record and answers the rounded value: 2500000001.4
    // microseconds become 2500000001, so the caller sees 2500.000001.
    EXPECT_DOUBLE_EQ(2500.000001, m_Time->GetRealtime());
    ReadWriteReproductionEnd();
    gReproductionClock = 2500.5;
    EXPECT_DOUBLE_EQ(2500.5, m_Time->GetRealtime());
    PlayerCleanupReproduction();
    // A record after the end of a frame starts its own line.
    EXPECT_EQ("Version 6\nRealTime 2500000001\nEndOfFrame\nRealTime 2500500000\n", RecordedLog());

    ResetReproductionLog();
    Begin(kReproduceReplay);
    // The clock is set far from both recorded times, so an answer near 2500 must come from the
    // log.
    gReproductionClock = 7.0;
    EXPECT_DOUBLE_EQ(2500.000001, m_Time->GetRealtime());
    // The calls keep the order of the recording, since the replay reads its records in sequence.
    // The end tag lies between the two real times and must be consumed before the second.
    ReadWriteReproductionEnd();
    // A record still follows this end tag, so the replay has not reached its end.
    EXPECT_TRUE(RunningReproduction());
    EXPECT_DOUBLE_EQ(2500.5, m_Time->GetRealtime());
}

TEST_F(ReproductionLog, AReplayWithoutARecordedRealTimeAnswersTheFrameStartTime)
{
    BeginReplayOf("Version 6\nTime\n1000 980 20 20 50000 1234\nEndOfFrame");
    // The time record has to be read first: its last number, 1234, is the 1.234 seconds that
    // serves as the fallback below.
    ReadWriteReproductionTime();
    TestLogCapture capture;
    EXPECT_DOUBLE_EQ(1.234, m_Time->GetRealtime());
    EXPECT_TRUE(capture.Contains("Grabbing realtime but there are no realtime calls recorded"));
    // A missing real time is only warned about; unlike a missing input record it does not end the
    // run.
    EXPECT_TRUE(RunningReproduction());
    EXPECT_TRUE(m_Exit.Statuses().empty());
}

TEST_F(ReproductionLog, ALogWithoutAVersionIsVersionOneAndItsRealTimeIsTheFrameStart)
{
    BeginReplayOf("\nTime\n1000 980 20 20 50000 1234\nEndOfFrame");
    // The first word is "Time" and not the version tag, so it is put back, and the time record can
    // still be read whole.
    EXPECT_EQ(1, GetReproduceVersion());
    ReadWriteReproductionTime();
    TestLogCapture capture;
    EXPECT_DOUBLE_EQ(1.234, m_Time->GetRealtime());
    // In a version 1 log the missing real time is expected, so the fallback is used without the
    // warning that a version 6 log gets.
    EXPECT_FALSE(capture.Contains("Grabbing realtime"));

    ResetReproductionLog();
    BeginReplayOf("Version 5\nTime\n1000 980 20 20 50000 1234\nEndOfFrame");
    EXPECT_EQ(5, GetReproduceVersion());
    ResetReproductionLog();
    // Version 9 is above kReproduceLogVersion, which is 6, and the replay aborts as soon as it
    // opens the log.
    BeginReplayOf("Version 9\n");
    EXPECT_EQ(std::vector<int>{ 1 }, m_Exit.Statuses());
}

TEST_F(ReproductionLog, AMissingEndOfFrameForwardsToTheNextAndTheEndOfTheLogStopsTheReplay)
{
    // The first frame lacks its end tag. The search for one runs through the second frame and
    // stops at that frame's tag, so the times at 0.04 are skipped.
    BeginReplayOf("Version 6\nTime\n20 0 20 20 50000 0\n"
                  "\nTime\n40 20 20 20 50000 50\nEndOfFrame"
                  "\nTime\n60 40 20 20 50000 100\nEndOfFrame");
    ReadWriteReproductionTime();
    TestLogCapture capture;
    ReadWriteReproductionEnd();
    EXPECT_TRUE(capture.Contains("Error reading reproduce EndOfFrame tag in Reproduction log. Forwarding to next EndOfFrame."));
    EXPECT_TRUE(RunningReproduction());
    // The replay goes on from the frame after the one whose end was found.
    ReadWriteReproductionTime();
    // The value is 0.06, from the third record, and not 0.04 from the second.
    EXPECT_DOUBLE_EQ(0.06, m_Time->GetCurTime());
    ReadWriteReproductionEnd();
    // Nothing follows the last end tag. That is the normal end of a replay, so it stops without a
    // status.
    EXPECT_FALSE(RunningReproduction());
    EXPECT_TRUE(m_Exit.Statuses().empty());
    // The game runs on: the hooks do nothing.
    ReadWriteReproductionTime();
    ReadWriteReproductionInput();
    EXPECT_DOUBLE_EQ(0.06, m_Time->GetCurTime());
}

TEST_F(ReproductionLog, AMissingInputRecordAbortsWithTheFrameNumber)
{
    m_Time->ResetTime();
    // Three updates set the frame number that the error must show.
    for (int i = 0; i < 3; ++i)
        m_Time->Update();
    // "Events" stands where "Input" is expected; the time record before it is whole and reads
    // normally.
    BeginReplayOf("Version 6\nTime\n20 0 20 20 50000 0\nEvents\n0\n");
    ReadWriteReproductionTime();
    TestLogCapture capture;
    ReadWriteReproductionInput();
    EXPECT_TRUE(capture.Contains("Failed to read: Input\nFrame: 3")) << capture.Text();
    EXPECT_TRUE(capture.Contains("Aborting Reproduction playback"));
    EXPECT_EQ(std::vector<int>{ 1 }, m_Exit.Statuses());
    // An abort under the exit capture also closes the log, so later hooks find no replay to
    // continue.
    EXPECT_FALSE(RunningReproduction());
    EXPECT_TRUE(HasReproductionFailed());
}

TEST(ReproductionAbort, EndsTheProcessWithStatusOne)
{
    // No fixture and no exit capture here: the real process exit runs, in a child process.
    EXPECT_EXIT(FailReproduction("Failed to read: Input"), testing::ExitedWithCode(1), "");
}

namespace
{
// One frame of the screenshot rule: the automatic key, the frame's time and input records, then
// the frame's own screenshot call. Answers whether a shot was queued in the frame.
bool ScreenshotFrame(InputManager& input, double now, int pressKey = 0)
{
    gReproductionClock = now;
    RepeatReproductionScreenshot();
    ReadWriteReproductionTime();
    // The key goes down before the input hook, so that a recording writes it into this frame's
    // record. In a replay no key is passed, and the log has to supply it.
    if (pressKey != 0)
        input.SetKeyState(pressKey, true);
    ReadWriteReproductionInput();
    // Each shot takes a new number, so a changed path means that one was queued in this frame,
    // even while an earlier shot is still waiting.
    const std::string before = GetQueuedScreenshotPath();
    CaptureScreenshotReproduction(false);
    const bool queued = GetQueuedScreenshotPath() != before;
    if (pressKey != 0)
        input.SetKeyState(pressKey, false);
    input.InputEndFrame();
    ReadWriteReproductionEnd();
    return queued;
}
}

TEST_F(ReproductionLog, RecordedScreenshotsComeEveryHalfSecondStopOnF6AndReplayInTheSameFrames)
{
    // (time of the frame, key pressed in it, whether a shot is queued)
    const struct
    {
        double now;
        int key;
        bool shot;
    } frames[] = {
        { 0.2, 0, false },
        { 0.6, 0, true },
        { 0.9, 0, false },
        { 1.11, 0, true },
        { 1.2, 287, false },
        { 2.0, 0, false },
        { 3.0, 287, false },
        { 3.5, 0, true },
        { 3.6, 0, false },
    };
    Begin(kReproduceRecord);
    std::vector<int> recordedShots;
    for (int i = 0; i < (int)(sizeof(frames) / sizeof(frames[0])); ++i)
    {
        EXPECT_EQ(frames[i].shot, ScreenshotFrame(*m_Input, frames[i].now, frames[i].key)) << "frame " << i;
        if (frames[i].shot)
            recordedShots.push_back(i);
    }
    // Three shots were queued and the count starts at 0, so the last one is number 2.
    EXPECT_EQ(m_Reproduction + "/Images/2.png", GetQueuedScreenshotPath());
    PlayerCleanupReproduction();
    const std::string log = RecordedLog();

    ResetReproductionLog();
    BeginReplayOf(log);
    std::vector<int> replayedShots;
    for (int i = 0; i < (int)(sizeof(frames) / sizeof(frames[0])); ++i)
    {
        // These frames are a second apart, so the half-second rule on its own would choose other
        // frames. Matching the recording shows that the shots come from the log.
        if (ScreenshotFrame(*m_Input, 100.0 + i))
            replayedShots.push_back(i);
    }
    EXPECT_EQ(recordedShots, replayedShots);
    EXPECT_TRUE(m_Exit.Statuses().empty());
}

TEST_F(ReproductionLog, DisabledScreenshotsDropTheAutomaticAndKeyShotsButNotAScriptsShot)
{
    Begin(kReproduceRecord, true);
    // At 0.6 an automatic shot would be due, as in the test above, and the next line presses a
    // screenshot key; the flag drops both.
    EXPECT_FALSE(ScreenshotFrame(*m_Input, 0.6));
    EXPECT_FALSE(ScreenshotFrame(*m_Input, 0.7, 286));
    CaptureScreenshotReproduction(true);
    EXPECT_TRUE(IsScreenshotQueued());
    // The dropped shots took no numbers, so the script's shot is still number 0.
    EXPECT_EQ(m_Reproduction + "/Images/0.png", GetQueuedScreenshotPath());
}

TEST(ReproductionRemapFile, ParserFailuresAbortWithTheirMessage)
{
    // Most rows break one part of the form, in file order, and the message names the part that
    // failed. Two rows give a path that leaves the folder, one absolute and one climbing out with
    // "..". The last claims 2,000,000,000 bytes with a single number behind it, which is refused
    // for its length.
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        { "absoluteUrl http://a\n", "Failed parsing absolute urlabsoluteUrl\nFrame: " },
        { "absoluteUrl= a\nsrc= b\n", "Failed parsing src valuesrc=\nFrame: " },
        { "absoluteUrl= a\nsrcValue= b\nwidth= wide\n", "Failed parsing  width\nFrame: " },
        { "absoluteUrl= a\nsrcValue= b\nwidth= 3\nheight=\n", "Failed parsing  height\nFrame: " },
        { "absoluteUrl= a\nsrcValue= b\nwidth= 3\nheight= 4\nURL= x\n", "Failed parsing WWW GOT:URL=\nFrame: " },
        { "absoluteUrl= a\nsrcValue= b\nwidth= 3\nheight= 4\nWWW= x\nName= y\n", "Failed parsing Remap\nFrame: " },
        { "absoluteUrl= a\nsrcValue= b\nwidth= 3\nheight= 4\nWWW= x\n", "Failed parsing Remap\nFrame: " },
        { "absoluteUrl= a\nsrcValue= b\nwidth= 3\nheight= 4\nWWW= x\nRemap= /etc/passwd\n", "Failed parsing Remap: '/etc/passwd' is not a file inside the reproduction folder" },
        { "absoluteUrl= a\nsrcValue= b\nwidth= 3\nheight= 4\nWWW= x\nRemap= Images/../../up.bin\n", "is not a file inside the reproduction folder" },
        { "absoluteUrl= #2000000000 1\n", "Failed parsing absolute url\nFrame: " },
    };
    for (const auto& row : cases)
    {
        ReproductionExitCapture exit;
        TestLogCapture capture;
        std::istringstream in(row.text);
        RemappedWWWStreamData remap;
        EXPECT_FALSE(remap.Parse(in)) << row.text;
        EXPECT_TRUE(capture.Contains(row.message)) << row.text << capture.Text();
        EXPECT_TRUE(capture.Contains("Aborting Reproduction playback")) << row.text;
        EXPECT_EQ(std::vector<int>{ 1 }, ReproductionExitCapture::Statuses()) << row.text;
        // Some rows fail only after a URL was read; no half-read entry may remain.
        EXPECT_TRUE(remap.entries.empty()) << row.text;
    }
}

TEST(ReproductionRemapFile, PlainWordsAndWrittenValuesReadBack)
{
    ReproductionExitCapture exit;
    // As the plain form stores them, ending after the height or after any whole entry.
    std::istringstream plain("absoluteUrl= http://host/game.korva3d\nsrcValue= game\nwidth= 640\nheight= 480\n"
                             "WWW= http://host/a.png\nRemap= WWW-0.bin\nWWW= http://host/a.png\nRemap= WWW-1.bin\n");
    RemappedWWWStreamData read;
    ASSERT_TRUE(read.Parse(plain));
    EXPECT_EQ("http://host/game.korva3d", read.absoluteUrl);
    EXPECT_EQ(640, read.width);
    // The same URL is listed twice and keeps both entries in file order, so repeated downloads of
    // it can each get their own file.
    ASSERT_EQ(2u, read.entries.size());
    EXPECT_EQ("WWW-1.bin", read.entries[1].second);

    // Empty values and values with blanks come back as they were.
    RemappedWWWStreamData written;
    written.srcValue = "two words";
    written.width = 320;
    written.height = 240;
    written.entries.push_back(std::make_pair(std::string("http://h/x y"), std::string("WWW-0.bin")));
    std::ostringstream out;
    written.Write(out);
    // Blanks separate words in the file, so an empty value or one with a blank is written as "#",
    // its length and its bytes: "two words" is #9 and nine numbers. "WWW-0.bin" has no blank and
    // stays plain.
    EXPECT_EQ("absoluteUrl= #0\nsrcValue= #9 116 119 111 32 119 111 114 100 115\nwidth= 320\nheight= 240\n"
              "WWW= #12 104 116 116 112 58 47 47 104 47 120 32 121\nRemap= WWW-0.bin\n",
        out.str());
    std::istringstream back(out.str());
    RemappedWWWStreamData again;
    ASSERT_TRUE(again.Parse(back));
    EXPECT_EQ("", again.absoluteUrl);
    EXPECT_EQ("two words", again.srcValue);
    ASSERT_EQ(1u, again.entries.size());
    EXPECT_EQ("http://h/x y", again.entries[0].first);
    EXPECT_TRUE(ReproductionExitCapture::Statuses().empty());
}

namespace
{
class ReproductionDownloadsNet : public ReproductionLog
{
protected:
    void SetUp() override
    {
        ReproductionLog::SetUp();
        // Started after the base set-up, so each test has a running server and an open fixture
        // before its first download.
        ASSERT_TRUE(m_Server.Start());
    }
    LoopbackHttpServer m_Server;
};

std::string Body(WWW& download)
{
    // The explicit size keeps zero bytes, where a C string would end at the first one.
    return std::string(reinterpret_cast<const char*>(download.GetData()), download.GetSize());
}
}

TEST_F(ReproductionDownloadsNet, ARecordingKeepsADownloadAndItsReplayServesItInTheSameFrame)
{
    LoopbackHttpServer::Response response;
    // The length 16 is needed because of the zero byte; without it the body would end after
    // "recorded " at 9 bytes.
    response.body = std::string("recorded \0 bytes", 16);
    m_Server.Route("/level.bin", response);
    const std::string url = m_Server.Url("/level.bin");

    Begin(kReproduceRecordAndRemapWWW);
    WriteWebplayerSize(320, 240);
    WWW* download = WWW::Create(url.c_str(), nullptr, -1, WWW::WWWHeaders());
    // Not done before the frame waits for it, however soon the bytes arrive.
    EXPECT_FALSE(download->IsDone());
    WaitForReproductionDownloads();
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ(response.body, Body(*download));
    download->Release();
    // The remap file is written here, after the wait has saved the bytes and listed the download.
    PlayerCleanupReproduction();
    EXPECT_EQ(response.body, ReadFile(m_Reproduction + "/WWW-0.bin"));
    EXPECT_EQ("absoluteUrl= #0\nsrcValue= #0\nwidth= 320\nheight= 240\nWWW= " + url + "\nRemap= WWW-0.bin\n", ReadFile(m_Reproduction + "/WWWRemap.log"));

    // With the server gone, the replayed bytes can only come from the saved file.
    m_Server.Stop();
    ResetReproductionLog();
    Begin(kReproduceReplay);
    ASSERT_NE(nullptr, GetRemappedWWWStreamData());
    WWW* replayed = WWW::Create(url.c_str(), nullptr, -1, WWW::WWWHeaders());
    // Even a download served from a file stays unfinished until the frame waits, so scripts see it
    // complete at the same point as in the recording.
    EXPECT_FALSE(replayed->IsDone());
    WaitForReproductionDownloads();
    EXPECT_TRUE(replayed->IsDone());
    EXPECT_EQ(nullptr, replayed->GetError());
    EXPECT_EQ(response.body, Body(*replayed));
    replayed->Release();

    // The URL's one file is used up: another download of it goes to the network, with a warning.
    TestLogCapture capture;
    WWW* again = WWW::Create(url.c_str(), nullptr, -1, WWW::WWWHeaders());
    EXPECT_TRUE(capture.Contains("is not in the reproduction's remap file; it comes from the network"));
    WaitForReproductionDownloads();
    // The stopped server makes this download fail. An error on a download is still a finished
    // download, so the wait ends and the run is not aborted.
    EXPECT_NE(nullptr, again->GetError());
    again->Release();
    EXPECT_TRUE(m_Exit.Statuses().empty());
}

TEST_F(ReproductionDownloadsNet, AStalledDownloadEndsTheRecordingWithItsURL)
{
    LoopbackHttpServer::Response response;
    response.body = "never all of it";
    // The server sends three bytes and then holds the rest until the gate opens, so the download
    // has started but cannot finish.
    response.bytesBeforeGate = 3;
    m_Server.Route("/stalled", response);
    const std::string url = m_Server.Url("/stalled");
    Begin(kReproduceRecord);
    // Shortened from the default 120 seconds; the same number appears in the error text.
    SetReproductionDownloadTimeout(0.2);
    WWW* download = WWW::Create(url.c_str(), nullptr, -1, WWW::WWWHeaders());
    TestLogCapture capture;
    WaitForReproductionDownloads();
    EXPECT_TRUE(capture.Contains("The download of " + url + " did not finish within 0.2 seconds")) << capture.Text();
    EXPECT_EQ(std::vector<int>{ 1 }, m_Exit.Statuses());
    // The abort leaves the transfer open. Opening the gate lets it finish, so that blocking on it
    // returns and the download can be released.
    m_Server.OpenGate();
    download->BlockUntilDone();
    download->Release();
}

TEST_F(ReproductionDownloadsNet, ADownloadDestroyedWhileAwaitedLeavesTheSet)
{
    LoopbackHttpServer::Response response;
    response.body = "x";
    m_Server.Route("/x", response);
    Begin(kReproduceRecord);
    WWW* download = WWW::Create(m_Server.Url("/x").c_str(), nullptr, -1, WWW::WWWHeaders());
    EXPECT_TRUE(IsDownloadAwaitedByReproduction(download));
    // The transfer itself is over after this, but no frame has waited for it, so it is still in
    // the awaited set when it is destroyed.
    download->BlockUntilDone();
    download->Release();
    // Nothing is left to wait for, nothing freed is touched.
    WaitForReproductionDownloads();
    EXPECT_TRUE(m_Exit.Statuses().empty());
}
