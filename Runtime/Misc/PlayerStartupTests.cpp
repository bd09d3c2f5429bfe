// The player executable started on data folders written with the data-file builder: each
// start-up failure prints its line and ends the process with status 1; a complete game runs
// frames, and opens the editor connection only when it is a development build.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/File/File.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Framework/LoopbackOnlyNetwork.h"
#include "Tests/Framework/PlayerRun.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/ScriptedGameData.h"

#ifndef KORVA_PLAYER_EXECUTABLE
#error "The player tests are built with KORVA_PLAYER_EXECUTABLE"
#endif

namespace
{
std::string gLines;

// Each test gets a folder beside the built player holding a link to it, so that the player's
// application folder is the test's: the data folder is looked for there.
class PlayerStartup : public ObjectRegistryFixture
{
protected:
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        std::string pattern = std::string(KORVA_PLAYER_EXECUTABLE) + "-test-XXXXXX";
        char* folder = mkdtemp(&pattern[0]);
        ASSERT_NE(folder, nullptr);
        m_Folder = folder;
        m_Player = m_Folder + "/KorvaPlayer";
        ASSERT_EQ(link(KORVA_PLAYER_EXECUTABLE, m_Player.c_str()), 0);
        ASSERT_EQ(mkdir((m_Folder + "/home").c_str(), 0755), 0);
    }

    void TearDown() override
    {
        DeleteFileOrDirectory(m_Folder);
        ObjectRegistryFixture::TearDown();
    }

    void MakeDataFolder()
    {
        ASSERT_EQ(mkdir((m_Folder + "/Data").c_str(), 0755), 0);
        ASSERT_EQ(symlink(KORVA_MANAGED_BUILD_DIR, (m_Folder + "/Data/Managed").c_str()), 0);
    }

    std::string LogFile() const { return m_Folder + "/player.log"; }

    std::string ReadLog() const { return ReadPlayerLog(LogFile()); }

    // Runs the player in batch mode with its log in a file; returns the exit status.
    int RunPlayer(std::string& log)
    {
        const std::string command = "env HOME='" + m_Folder + "/home' '" + m_Player + "' -batchmode -logfile '" + LogFile() + "' </dev/null >/dev/null 2>&1";
        return RunPlayerCommand(command, LogFile(), log);
    }

    // Starts the player in batch mode without waiting for it; returns its process ID.
    pid_t StartPlayer()
    {
        const std::string home = "HOME=" + m_Folder + "/home";
        const std::string logFile = LogFile();
        const char* arguments[] = { m_Player.c_str(), "-batchmode", "-logfile", logFile.c_str(), nullptr };
        const char* environment[] = { home.c_str(), nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        if (posix_spawn(&pid, m_Player.c_str(), &actions, nullptr, const_cast<char**>(arguments), const_cast<char**>(environment)) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // Polls until the condition holds or the player ends, for at most the given time.
    template<class Condition>
    static bool WaitWhileRunning(pid_t pid, double seconds, Condition condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            if (condition())
                return true;
            // Whether the player ended, without reaping it: its status is read afterwards.
            siginfo_t info = {};
            if (waitid(P_PID, (id_t)pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
                return false;
            usleep(10000);
        }
        return false;
    }

    // A game with every setting the engine start reads and nothing that quits; isDebugBuild as
    // given, no connection configuration.
    void MakeCompleteGame(bool isDebugBuild)
    {
        MakeDataFolder();
        DataFileBuilder builder;
        GameSettings settings;
        settings.levels = { "Assets/Start.scene" };
        settings.developmentBuild = isDebugBuild;
        AddGameSettings(builder, settings);
        ASSERT_TRUE(builder.WriteToFile(m_Folder + "/Data/mainData"));
    }

    // True once the engine is up and the player keeps working (its processor time grows).
    bool WaitUntilWorking(pid_t pid)
    {
        if (!WaitWhileRunning(pid, 60, [&] { return ReadLog().find("Initialize engine version: 4.3.3f1 (") != std::string::npos; }))
            return false;
        const long ticksAtStart = ProcessorTicks(pid);
        return WaitWhileRunning(pid, 60, [&] { return ProcessorTicks(pid) >= ticksAtStart + 10; });
    }

    // Stops a player that does not quit by itself; false when it had ended on its own.
    static bool StopPlayer(pid_t pid)
    {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        const bool stopped = WIFSIGNALED(status);
        EXPECT_TRUE(stopped) << "the player ended by itself";
        return stopped;
    }

    // The process's internet sockets by its descriptors, as the tables of its network namespace
    // list them: "tcp listen" for a listening TCP socket, "tcp" for another, "udp" for a bound UDP
    // socket (one that has sent or received).
    static std::vector<std::string> InternetSocketsOf(pid_t pid)
    {
        const std::string process = "/proc/" + std::to_string(pid);
        std::set<std::string> inodes;
        if (DIR* descriptors = opendir((process + "/fd").c_str()))
        {
            while (dirent* entry = readdir(descriptors))
            {
                char target[128] = {};
                const std::string link = process + "/fd/" + entry->d_name;
                const ssize_t length = readlink(link.c_str(), target, sizeof(target) - 1);
                const std::string text(target, length > 0 ? (size_t)length : 0);
                if (text.compare(0, 8, "socket:[") == 0 && text.back() == ']')
                    inodes.insert(text.substr(8, text.size() - 9));
            }
            closedir(descriptors);
        }
        std::vector<std::string> sockets;
        for (const char* table : { "tcp", "tcp6", "udp", "udp6" })
        {
            std::ifstream stream(process + "/net/" + table);
            std::string line;
            std::getline(stream, line);
            while (std::getline(stream, line))
            {
                // sl local remote state queues timer retransmits uid timeout inode
                std::istringstream fields(line);
                std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
                fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
                if (inodes.count(inode) == 0)
                    continue;
                const bool tcp = table[0] == 't';
                sockets.push_back(tcp ? (state == "0A" ? "tcp listen" : "tcp") : "udp");
            }
        }
        return sockets;
    }

    static size_t Occurrences(const std::string& text, const std::string& needle)
    {
        size_t count = 0;
        for (size_t found = text.find(needle); found != std::string::npos; found = text.find(needle, found + 1))
            ++count;
        return count;
    }

    // The processor time the process has used, in clock ticks.
    static long ProcessorTicks(pid_t pid)
    {
        std::ifstream stream("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        const size_t nameEnd = text.rfind(')');
        if (nameEnd == std::string::npos)
            return -1;
        // After the name: state, then fields 4 to 13, then user and system time.
        std::istringstream fields(text.substr(nameEnd + 2));
        std::string field;
        long user = 0, system = 0;
        for (int i = 3; i <= 13; i++)
            fields >> field;
        fields >> user >> system;
        return fields ? user + system : -1;
    }

    std::string m_Folder;
    std::string m_Player;
};
}

TEST_F(PlayerStartup, WithoutADataFolderTheDataFolderFailureEndsTheProcess)
{
    std::string log;
    EXPECT_EQ(RunPlayer(log), 1);
    EXPECT_EQ(log, "Failed to locate data folder: '" + m_Folder + "/Data' does not exist\n");
}

TEST_F(PlayerStartup, SettingsMissingFromMainDataEndTheEngineStart)
{
    MakeDataFolder();
    DataFileBuilder builder;
    {
        PlayerSettings player(kMemBaseObject, kCreateOnMainThread);
        player.SetUsePlayerLog(false);
        builder.AddValue(1, kPlayerSettingsClassID, "PlayerSettings", player);
    }
    ASSERT_TRUE(builder.WriteToFile(m_Folder + "/Data/mainData"));

    std::string log;
    EXPECT_EQ(RunPlayer(log), 1);
    // The input manager (slot 1) is the first of the settings that the file lacks.
    EXPECT_NE(log.find("PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #1   i=1\nFailed to initialize engine\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Initialize engine version"), std::string::npos) << log;
}

TEST_F(PlayerStartup, AFolderWithoutMainDataFailsTheEngineStartWithoutGraphics)
{
    SetLogEntryHandler([](LogType, const char* format, va_list args) {
        gLines += VFormat(format, args);
        return false;
    });
    gLines.clear();
    EXPECT_FALSE(PlayerInitEngineNoGraphics(m_Folder, m_Folder));
    SetLogEntryHandler(nullptr);
    EXPECT_EQ(gLines, "No mainData file was found, quitting player!\n");
}

TEST_F(PlayerStartup, CompleteSettingsStartTheGraphicsDeviceWithoutADisplayAndRunFrames)
{
    MakeCompleteGame(false);

    // Nothing in this game asks to quit: once the engine is up, the player must keep working
    // (its processor time grows) rather than end or stall; then it is stopped from outside.
    const pid_t pid = StartPlayer();
    ASSERT_GT(pid, 0);
    const bool running = WaitUntilWorking(pid);
    StopPlayer(pid);
    const std::string log = ReadLog();
    EXPECT_TRUE(running) << "the player did not start, or ended or stopped working after it started\n" << log;
    EXPECT_EQ(log.find("Failed"), std::string::npos) << log;
}

TEST_F(PlayerStartup, ReleaseBuildOpensNoSocketAndSaysSoInOneLine)
{
    MakeCompleteGame(false);
    const pid_t pid = StartPlayer();
    ASSERT_GT(pid, 0);
    const bool running = WaitUntilWorking(pid);
    const std::vector<std::string> sockets = InternetSocketsOf(pid);
    StopPlayer(pid);
    const std::string log = ReadLog();
    ASSERT_TRUE(running) << log;
    EXPECT_EQ(sockets, std::vector<std::string>()) << log;
    EXPECT_EQ(Occurrences(log, PlayerConnection::kNotStartedLine), 1u) << log;
    EXPECT_EQ(log.find("Multi-casting"), std::string::npos) << log;
    EXPECT_EQ(log.find("PlayerConnection initialized"), std::string::npos) << log;
}

TEST_F(PlayerStartup, DevelopmentBuildsListenAndAnnounce)
{
    // The player announces itself as it would on a real network.
    if (!InLoopbackOnlyNetwork())
        GTEST_SKIP() << kOutsideLoopbackOnlyNetwork;
    struct Case
    {
        const char* name;
        bool isDebugBuild;
        const char* configuration;
        // The connection's port, and the script debugger's when the configuration allows it.
        long listening;
    };
    const Case cases[] = {
        { "build settings with isDebugBuild", true, nullptr, 1 },
        { "release settings with a connection configuration", false, "listen 4294967295 0 0 0", 1 },
        { "a configuration that allows debugging", false, "listen 4294967295 1 0 0", 2 },
    };
    for (const Case& row : cases)
    {
        DeleteFileOrDirectory(m_Folder + "/Data");
        unlink(LogFile().c_str());
        MakeCompleteGame(row.isDebugBuild);
        if (row.configuration != nullptr)
        {
            const std::string text = row.configuration;
            ASSERT_TRUE(WriteBytesToFile(text.data(), (int64_t)text.size(), m_Folder + "/Data/PlayerConnectionConfigFile")) << row.name;
        }
        const pid_t pid = StartPlayer();
        ASSERT_GT(pid, 0) << row.name;
        // The announcement socket is bound by its first datagram, sent by the first frame's poll.
        std::vector<std::string> sockets;
        const bool listening = WaitWhileRunning(pid, 60, [&] {
            sockets = InternetSocketsOf(pid);
            return std::count(sockets.begin(), sockets.end(), "tcp listen") == row.listening && std::count(sockets.begin(), sockets.end(), "udp") == 1;
        });
        StopPlayer(pid);
        const std::string log = ReadLog();
        EXPECT_TRUE(listening) << row.name << "\n" << log;
        EXPECT_NE(log.find("Multi-casting \"[IP] "), std::string::npos) << row.name << "\n" << log;
        EXPECT_EQ(log.find(PlayerConnection::kNotStartedLine), std::string::npos) << row.name << "\n" << log;
        const bool debugger = log.find("Using monoOptions --debugger-agent=transport=dt_socket,embedding=1,defer=y,address=0.0.0.0:56") != std::string::npos;
        EXPECT_EQ(debugger, row.listening == 2) << row.name << "\n" << log;
    }
}
