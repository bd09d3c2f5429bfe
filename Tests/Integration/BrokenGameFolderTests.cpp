// The sample game's folder, copied and broken one way at a time: each way ends the player with
// status 1 and one line that names the broken file and what is wrong with it. A copy without
// the class libraries of its own plays on the player's runtime, and a player started from another
// folder works in its data folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "Tests/Framework/PlayerRun.h"
#include "Tests/Framework/TestBuildFolder.h"

namespace fs = std::filesystem;

namespace
{
class BrokenGameFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/korva-broken-game-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        m_Game = m_Folder + "/game";
        fs::copy(TestBuildFolder() + "/SampleGame", m_Game, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        fs::create_directories(m_Folder + "/home");
    }

    void TearDown() override { fs::remove_all(m_Folder); }

    // Plays the copy in batch mode from another folder; a bound stops a player that never quits.
    int Play(std::string& log)
    {
        const std::string logFile = m_Folder + "/player.log";
        const std::string command = "cd '" + m_Folder + "' && env HOME='" + m_Folder + "/home' timeout 60 '" + m_Game
            + "/KorvaPlayer' -batchmode -logfile '" + logFile + "' </dev/null >/dev/null 2>&1";
        return RunPlayerCommand(command, logFile, log);
    }

public:
    void Overwrite(const std::string& file, size_t offset, const std::string& bytes)
    {
        std::fstream stream(m_Game + "/" + file, std::ios::in | std::ios::out | std::ios::binary);
        stream.seekp((std::streamoff)offset);
        stream.write(bytes.data(), (std::streamsize)bytes.size());
    }

protected:
    std::string m_Folder;
    std::string m_Game;
};

struct BrokenCase
{
    const char* name;
    void (*damage)(BrokenGameFolder& test, const std::string& game);
    // The line, without the copy's folder in front of its paths.
    const char* line;
};
}

TEST_F(BrokenGameFolder, EachWayOfBreakingTheFolderEndsWithALineNamingTheFileAndStatus1)
{
    const BrokenCase cases[] = {
        { "no data folder", [](BrokenGameFolder&, const std::string& game) { fs::remove_all(game + "/Data"); },
            "Failed to locate data folder: '<game>/Data' does not exist" },
        { "no mainData", [](BrokenGameFolder&, const std::string& game) { fs::remove(game + "/Data/mainData"); },
            "Failed to locate data folder: '<game>/Data' holds no mainData file" },
        { "truncated mainData", [](BrokenGameFolder&, const std::string& game) { fs::resize_file(game + "/Data/mainData", 100); },
            "The data file '<game>/Data/mainData' is truncated: its header states" },
        { "corrupt mainData header", [](BrokenGameFolder& test, const std::string&) { test.Overwrite("Data/mainData", 16, "\x07"); },
            "The data file '<game>/Data/mainData' is corrupt: its byte order mark 7 is neither 0 nor 1" },
        { "missing level file", [](BrokenGameFolder&, const std::string& game) { fs::remove(game + "/Data/level0"); },
            "couldn't be loaded because its file 'level0' is missing." },
        { "corrupt level file", [](BrokenGameFolder& test, const std::string&) { test.Overwrite("Data/level0", 8, std::string("\0\0\0\x63", 4)); },
            "The data file '<game>/Data/level0' is corrupt: its format version 99 is not one this player reads" },
        { "missing shared assets", [](BrokenGameFolder&, const std::string& game) { fs::remove(game + "/Data/sharedassets0.assets"); },
            "couldn't be loaded because its file 'sharedassets0.assets' is missing." },
        { "missing engine assembly", [](BrokenGameFolder&, const std::string& game) { fs::remove(game + "/Data/Managed/KorvaEngine.dll"); },
            "Failed loading assembly Managed/KorvaEngine.dll: the file is missing, empty or not a file" },
        { "corrupt engine assembly", [](BrokenGameFolder& test, const std::string&) { test.Overwrite("Data/Managed/KorvaEngine.dll", 0, "not an assembly"); },
            "Failed loading assembly Managed/KorvaEngine.dll: " },
        { "class libraries without their core library", [](BrokenGameFolder&, const std::string& game) {
            fs::remove(game + "/Data/Managed/mono");
            fs::create_directories(game + "/Data/Managed/mono/4.5"); },
            "The script runtime's class library '<game>/Data/Managed/mono/4.5/mscorlib.dll' was not found\nFailed to initialize the script runtime" },
    };
    for (const BrokenCase& broken : cases)
    {
        SCOPED_TRACE(broken.name);
        TearDown();
        SetUp();
        broken.damage(*this, m_Game);
        std::string line = broken.line;
        for (size_t at = line.find("<game>"); at != std::string::npos; at = line.find("<game>"))
            line.replace(at, 6, m_Game);

        std::string log;
        EXPECT_EQ(Play(log), 1) << log;
        EXPECT_NE(log.find(line), std::string::npos) << log;
    }
}

TEST_F(BrokenGameFolder, AFolderWithoutClassLibrariesPlaysOnThePlayersRuntime)
{
    fs::remove(m_Game + "/Data/Managed/mono");
    fs::remove_all(m_Game + "/Data/lib");
    std::string log;
    EXPECT_EQ(Play(log), 0) << log;
    EXPECT_NE(log.find("Mono path[0] = '" + m_Game + "/Data/Managed'"), std::string::npos) << log;
    EXPECT_NE(log.find("Mono path[1] = '"), std::string::npos) << log;
    EXPECT_NE(log.find("Mono config path = '/etc'"), std::string::npos) << log;
    EXPECT_NE(log.find("SampleFinisher quits"), std::string::npos) << log;
    EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
}

// The script runtime writes its crash dump into the process's current folder: the player makes
// the data folder it records its own, so a dump lands there and not where the player was started.
TEST_F(BrokenGameFolder, ThePlayersCurrentFolderIsItsDataFolderNotTheLaunchFolder)
{
    const std::string logFile = m_Folder + "/player.log";
    const std::string player = m_Game + "/KorvaPlayer";
    const std::string home = m_Folder + "/home";
    const pid_t pid = StartBatchmodePlayer(player, m_Folder, home, logFile);
    ASSERT_GE(pid, 0);

    // The player's current folder is read while it plays; it quits by itself.
    const fs::path dataFolder = fs::canonical(m_Game + "/Data");
    const fs::path currentFolderLink = "/proc/" + std::to_string(pid) + "/cwd";
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool seenInDataFolder = false;
    int status = 0;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < bound)
    {
        std::error_code error;
        const fs::path current = fs::read_symlink(currentFolderLink, error);
        if (!error && current == dataFolder)
            seenInDataFolder = true;
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (seenInDataFolder)
            break;
    }
    if (!ended && !seenInDataFolder)
        kill(pid, SIGKILL);
    if (!ended)
    {
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
    }

    const std::string log = ReadPlayerLog(logFile);
    EXPECT_TRUE(seenInDataFolder) << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
    for (const auto& entry : fs::directory_iterator(m_Folder))
        EXPECT_EQ(entry.path().filename().string().rfind("mono_crash", 0), std::string::npos) << entry.path();
}
