// The sample game in batch mode, start to exit, as a game maker times it: its two levels and a
// handful of frames are milliseconds of work, so a run that takes most of a second is waiting on
// something (a poll, an idle sleep of the loading thread) rather than working. A generous bound
// beyond the frames the game paces itself.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "Tests/Framework/PlayerRun.h"
#include "Tests/Integration/SampleGameLogChecks.h"

#ifndef KORVA_SAMPLE_GAME_PLAYER
#error "The sample game test is built with KORVA_SAMPLE_GAME_PLAYER"
#endif

TEST(SampleGameQuitTime, BatchModeRunOfBothLevelsEndsWithinASecondBeyondItsPacedFrames)
{
    char pattern[] = "/tmp/korva-sample-quit-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string logFile = folder + "/player.log";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR HOME='" + folder + "' timeout 60 '" KORVA_SAMPLE_GAME_PLAYER
        "' -batchmode -logfile '" + logFile + "' </dev/null >/dev/null 2>&1";
    std::string log;
    const auto start = std::chrono::steady_clock::now();
    const int status = RunPlayerCommand(command, logFile, log);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(system(("rm -rf '" + folder + "'").c_str()), 0);

    ASSERT_EQ(status, 0) << log;
    // A player that gave up early would be quick too: both levels must have played.
    ExpectBothLevelsPlayedCleanly(log);
    // The playground's first level plays its report frames paced at the 60 Hz its quality level's
    // vSync asks for: that wait is the game's own, so it is added to the player's second.
    const double pacedSeconds = (kSampleReportFrame + 1) / 60.0;
    EXPECT_LT(seconds, 1.0 + pacedSeconds) << "the sample game took " << seconds << " s from start to exit, "
                                           << pacedSeconds << " s of it paced frames";
}
