// "./korva play" on game folders outside the build folder: a copy of the sample game's data folder
// plays in batch mode to its quit with status 0, from a layout of links under the build folder
// that also takes what the game writes, and the copy is left as it was; a folder that is no game
// ends with one line and status 1.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "Tests/Framework/PlayerRun.h"
#include "Tests/Framework/TestBuildFolder.h"

namespace fs = std::filesystem;

namespace
{
class PlayCommand : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/korva-play-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        fs::create_directories(m_Folder + "/home");
    }

    void TearDown() override { fs::remove_all(m_Folder); }

    // Runs "./korva play" on the build folder the test program belongs to, from the temporary
    // folder and without a display; *output gets what the command printed, the player's log
    // goes to its own file. A bound stops a command that never ends.
    int Play(const std::string& game, const std::string& playerOptions, std::string& output)
    {
        const std::string outputFile = m_Folder + "/output.txt";
        const std::string command = "cd '" + m_Folder + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR HOME='" + m_Folder
            + "/home' KORVA_BUILD_DIR='" + TestBuildFolder() + "' timeout 300 '" + TestSourceFolder() + "/korva' play '" + game + "' "
            + playerOptions + " </dev/null >'" + outputFile + "' 2>&1";
        return RunPlayerCommand(command, outputFile, output);
    }

    std::string m_Folder;
};

// Every entry under a folder, links not followed, with what would show a change: its size and
// time of change, or the link's target.
std::map<std::string, std::string> DescribeFolder(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    {
        const fs::path& path = entry.path();
        if (entry.is_symlink())
            entries[path.string()] = "link to " + fs::read_symlink(path).string();
        else if (entry.is_regular_file())
            entries[path.string()] = std::to_string(entry.file_size()) + " bytes, changed "
                + std::to_string(entry.last_write_time().time_since_epoch().count());
        else
            entries[path.string()] = "folder";
    }
    return entries;
}

// The folder the command says it plays from: the text after "with the player in " up to the line's end.
std::string LayoutFolder(const std::string& output)
{
    const std::string lead = " with the player in ";
    const size_t start = output.find(lead);
    if (start == std::string::npos)
        return std::string();
    const size_t end = output.find('\n', start);
    return output.substr(start + lead.size(), end == std::string::npos ? std::string::npos : end - start - lead.size());
}
}

TEST_F(PlayCommand, PlaysACopyOfTheSampleGamesDataFolderInBatchModeToItsQuitAndLeavesTheCopyAsItWas)
{
    // A name with a space: every path the command makes is quoted.
    const std::string game = m_Folder + "/My Game";
    fs::create_directories(game);
    fs::copy(TestBuildFolder() + "/SampleGame/Data", game + "/Data", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const std::map<std::string, std::string> before = DescribeFolder(game);

    std::string output;
    const std::string logFile = m_Folder + "/player.log";
    // The sample takes a screenshot when asked; a relative name puts it in its data folder.
    const int status = Play(game, "-batchmode -screenshot shot.png -logfile '" + logFile + "'", output);
    const std::string log = ReadPlayerLog(logFile);
    EXPECT_EQ(status, 0) << output << log;
    EXPECT_NE(log.find("SampleFinisher quits"), std::string::npos) << log;
    EXPECT_NE(log.find("SampleFinisher OnApplicationQuit"), std::string::npos) << log;
    EXPECT_EQ(DescribeFolder(game), before) << "the game's folder changed";

    // Beside the player, links to the game's files and the same executable as the build's. The
    // layout belongs to the build folder and goes with the test.
    const std::string layout = LayoutFolder(output);
    ASSERT_EQ(layout.rfind(TestBuildFolder() + "/play/", 0), 0u) << output;
    EXPECT_TRUE(fs::is_symlink(layout + "/Data/mainData"));
    EXPECT_EQ(fs::read_symlink(layout + "/Data/mainData").string(), game + "/Data/mainData");
    EXPECT_TRUE(fs::equivalent(layout + "/KorvaPlayer", TestBuildFolder() + "/bin/KorvaPlayer"));
    // What the game writes into its data folder stays in the layout.
    EXPECT_TRUE(fs::is_regular_file(layout + "/Data/shot.png"));
    fs::remove_all(layout);
}

TEST_F(PlayCommand, AFolderThatIsNoGameEndsWithOneLineSayingWhatIsMissingAndStatus1)
{
    struct Case
    {
        const char* name;
        const char* folder; // under the temporary folder
        void (*make)(const std::string& folder);
        const char* line; // <folder> stands for the folder's path
    };
    const Case cases[] = {
        { "an empty folder", "empty", [](const std::string& folder) { fs::create_directories(folder); },
            "./korva play: '<folder>' holds neither a mainData file nor a Data folder" },
        { "a Data folder without mainData", "no main data",
            [](const std::string& folder) {
                fs::create_directories(folder + "/Data");
                fs::copy_file(TestBuildFolder() + "/SampleGame/Data/level0", folder + "/Data/level0");
            },
            "./korva play: '<folder>/Data' holds no mainData file" },
        { "no folder at all", "missing", [](const std::string&) {}, "./korva play: '<folder>' is not a folder" },
    };
    for (const Case& row : cases)
    {
        const std::string folder = m_Folder + "/" + row.folder;
        row.make(folder);
        std::string expected = row.line;
        expected.replace(expected.find("<folder>"), 8, folder);
        std::string output;
        EXPECT_EQ(Play(folder, "-batchmode", output), 1) << row.name << "\n" << output;
        EXPECT_EQ(output, expected + "\n") << row.name;
    }
}
