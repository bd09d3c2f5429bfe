// The sample game recorded and replayed by the built player in batch mode, as an outside tool
// drives it: an instructions file in a temporary home asks for the recording, a second one for
// the replay of a copy of its log in another folder, and the two runs' frames log the same
// time values, random numbers and positions. A log with a record taken out aborts the replay
// with status 1; one with an end-of-frame tag taken out goes on from the next.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/Framework/PlayerRun.h"
#include "Tests/Integration/SampleGameLogChecks.h"

#ifndef KORVA_SAMPLE_GAME_PLAYER
#error "The reproduction test is built with KORVA_SAMPLE_GAME_PLAYER"
#endif

namespace
{
std::string ReadText(const std::string& path)
{
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// The lines each frame of the game logs, in order.
std::vector<std::string> FrameLines(const std::string& log)
{
    std::vector<std::string> frames;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.rfind("SampleFrame ", 0) == 0)
            frames.push_back(line);
    }
    return frames;
}

// A frame line's time values, from the game time to the real time.
std::string TimeValues(const std::string& frameLine)
{
    const size_t from = frameLine.find(" time=");
    const size_t to = frameLine.find(" random=");
    return from != std::string::npos && to != std::string::npos ? frameLine.substr(from, to - from) : std::string();
}

size_t CountWord(const std::string& text, const std::string& word)
{
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
        ++count;
    return count;
}

// The n-th (from 1) occurrence of the word, or npos.
size_t FindNth(const std::string& text, const std::string& word, int n)
{
    size_t at = std::string::npos;
    for (int i = 0; i < n; ++i)
    {
        at = text.find(word, at == std::string::npos ? 0 : at + 1);
        if (at == std::string::npos)
            break;
    }
    return at;
}

class SampleGameReproduction : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/korva-reproduction-run-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        const std::string logs = m_Folder + "/home/Library/Logs/Korva";
        ASSERT_EQ(system(("mkdir -p '" + logs + "' '" + m_Folder + "/record' '" + m_Folder + "/replay'").c_str()), 0);
        m_Instructions = logs + "/GlobalPlaybackInstructions.log";
    }
    void TearDown() override
    {
        EXPECT_EQ(system(("rm -rf '" + m_Folder + "'").c_str()), 0);
    }

    // Plays the sample game in batch mode (as "./korva run -batchmode" does) with the
    // instructions; answers its exit status and the reproduction folder's player log.
    int Run(const std::string& folder, const char* option, std::string& log)
    {
        WriteText(m_Instructions, folder + "\n" + option + "\n");
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR HOME='" + m_Folder + "/home' timeout 60 '" KORVA_SAMPLE_GAME_PLAYER
                                    "' -batchmode </dev/null >/dev/null 2>&1";
        return RunPlayerCommand(command, folder + "/PlayerComplete.log", log);
    }
    // Records a run into "record" and leaves a copy of its log in "replay".
    void Record(std::string& log, std::string& reproduction)
    {
        ASSERT_EQ(Run(m_Folder + "/record", "-recordInput", log), 0) << log;
        reproduction = ReadText(m_Folder + "/record/Reproduction.log");
        WriteText(m_Folder + "/replay/Reproduction.log", reproduction);
    }

    std::string m_Folder;
    std::string m_Instructions;
};
}

TEST_F(SampleGameReproduction, ARecordedRunReplaysWithTheSameFrames)
{
    std::string recordedLog, reproduction;
    Record(recordedLog, reproduction);
    EXPECT_NE(access(m_Instructions.c_str(), F_OK), 0) << "the instructions file is deleted";
    ExpectBothLevelsPlayedCleanly(recordedLog);
    EXPECT_EQ(reproduction.rfind("Version 6", 0), 0u) << reproduction.substr(0, 40);

    const std::vector<std::string> recorded = FrameLines(recordedLog);
    ASSERT_GT(recorded.size(), 5u) << recordedLog;
    // The game logs in every frame, the last one included: its frame count is the log's frames.
    const std::string last = recorded.back();
    const int frames = atoi(last.c_str() + strlen("SampleFrame "));
    EXPECT_EQ(CountWord(reproduction, "EndOfFrame"), (size_t)frames) << last;

    std::string replayedLog;
    ASSERT_EQ(Run(m_Folder + "/replay", "-reproduceInput", replayedLog), 0) << replayedLog;
    EXPECT_NE(access(m_Instructions.c_str(), F_OK), 0);
    ExpectBothLevelsPlayedCleanly(replayedLog);
    EXPECT_EQ(recorded, FrameLines(replayedLog));
}

TEST_F(SampleGameReproduction, AReplayMissingAnInputRecordAbortsWithStatusOne)
{
    std::string recordedLog, reproduction;
    Record(recordedLog, reproduction);
    const size_t input = FindNth(reproduction, "Input\n", 3);
    const size_t events = reproduction.find("Events", input);
    ASSERT_NE(events, std::string::npos);
    WriteText(m_Folder + "/replay/Reproduction.log", reproduction.substr(0, input) + reproduction.substr(events));

    std::string replayedLog;
    EXPECT_EQ(Run(m_Folder + "/replay", "-reproduceInput", replayedLog), 1) << replayedLog;
    EXPECT_NE(replayedLog.find("Failed to read: Input\nFrame: 3"), std::string::npos) << replayedLog;
    EXPECT_NE(replayedLog.find("Aborting Reproduction playback"), std::string::npos) << replayedLog;
    EXPECT_EQ(replayedLog.find("SampleFinisher quits"), std::string::npos) << "the replay ends where it fails";
}

TEST_F(SampleGameReproduction, AReplayMissingAnEndOfFrameGoesOnFromTheNext)
{
    std::string recordedLog, reproduction;
    Record(recordedLog, reproduction);
    const size_t second = FindNth(reproduction, "EndOfFrame", 2);
    ASSERT_NE(second, std::string::npos);
    WriteText(m_Folder + "/replay/Reproduction.log", reproduction.substr(0, second) + reproduction.substr(second + strlen("EndOfFrame")));

    std::string replayedLog;
    EXPECT_EQ(Run(m_Folder + "/replay", "-reproduceInput", replayedLog), 0) << replayedLog;
    EXPECT_NE(replayedLog.find("Error reading reproduce EndOfFrame tag in Reproduction log. Forwarding to next EndOfFrame."), std::string::npos) << replayedLog;
    EXPECT_EQ(replayedLog.find("Aborting Reproduction playback"), std::string::npos) << replayedLog;
    // The frame after the one whose end was missing takes the time records of the frame after it.
    const std::vector<std::string> recorded = FrameLines(recordedLog);
    const std::vector<std::string> replayed = FrameLines(replayedLog);
    ASSERT_GT(replayed.size(), 3u) << replayedLog;
    EXPECT_EQ(TimeValues(recorded[1]), TimeValues(replayed[1]));
    EXPECT_EQ(TimeValues(recorded[3]), TimeValues(replayed[2]));
    EXPECT_NE(replayedLog.find("SampleFinisher quits"), std::string::npos) << replayedLog;
}
