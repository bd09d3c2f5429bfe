// The built player with a test peer: the sample game, told by its connection configuration to
// wait for a peer at start-up, is found through its announcement, sends profiler frames once the
// peer enables the profiler, forwards its log, and says it quits (message 301) before it exits.
// The configuration makes the release game a development one.
#include "Runtime/Network/PlayerCommunicator/GeneralConnection.h"

#include "Runtime/Network/MulticastSocket.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Profiler/ProfilerFrameData.h"
#include "Tests/Framework/LoopbackOnlyNetwork.h"
#include "Tests/Framework/PlayerRun.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#ifdef KORVA_SAMPLE_GAME_PLAYER
namespace
{
// A copy of the sample game whose data folder holds the connection configuration: the player is
// linked in, the data files and folders are linked from the built game.
bool MakeWaitingGameCopy(const std::string& folder)
{
    const std::string game = KORVA_SAMPLE_GAME_DIR;
    if (link(KORVA_SAMPLE_GAME_PLAYER, (folder + "/KorvaPlayer").c_str()) != 0)
        return false;
    if (symlink((game + "/Resources").c_str(), (folder + "/Resources").c_str()) != 0 || mkdir((folder + "/Data").c_str(), 0755) != 0)
        return false;
    DIR* data = opendir((game + "/Data").c_str());
    if (data == nullptr)
        return false;
    while (dirent* entry = readdir(data))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (symlink((game + "/Data/" + name).c_str(), (folder + "/Data/" + name).c_str()) != 0)
        {
            closedir(data);
            return false;
        }
    }
    closedir(data);
    const std::string config = "listen 4294967295 0 1 0";
    FILE* file = fopen((folder + "/Data/PlayerConnectionConfigFile").c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = fwrite(config.data(), 1, config.size(), file) == config.size();
    fclose(file);
    return written;
}

// The value after `prefix` on a line of the text, or an empty text.
std::string FindAfter(const std::string& text, const std::string& prefix, char end)
{
    const size_t found = text.find(prefix);
    if (found == std::string::npos)
        return std::string();
    const size_t start = found + prefix.size();
    const size_t stop = text.find(end, start);
    return stop == std::string::npos ? std::string() : text.substr(start, stop - start);
}
}
#endif

TEST(PlayerConnectionPlayer, PeerFindsTheWaitingPlayerGetsItsFramesAndLogAndHearsItQuit)
{
#ifndef KORVA_SAMPLE_GAME_PLAYER
    GTEST_SKIP() << "the sample game is not built in this build";
#else
    // The player announces itself as it would on a real network.
    if (!InLoopbackOnlyNetwork())
        GTEST_SKIP() << kOutsideLoopbackOnlyNetwork;
    char pattern[] = "/tmp/korva-connection-player-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    ASSERT_TRUE(MakeWaitingGameCopy(folder));
    MulticastSocket group;
    ASSERT_TRUE(group.Initialize("225.0.0.222", 54997, false));
    const bool multicast = group.Join();

    const std::string logFile = folder + "/player.log";
    const std::string command = "env HOME='" + folder + "' timeout 60 '" + folder + "/KorvaPlayer' -batchmode -logfile '" + logFile + "' </dev/null >/dev/null 2>&1";
    int status = -1;
    std::string log;
    std::thread player([&] { status = RunPlayerCommand(command, logFile, log); });

    // The player's log names its listen port, which picks its announcement out of any others.
    // Its start-up may be slow on a loaded machine; the search ends once the text is found, and
    // the player itself is stopped after 60 s.
    std::string announcement;
    unsigned port = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
    while (announcement.empty() && std::chrono::steady_clock::now() < deadline)
    {
        const std::string text = ReadPlayerLog(logFile);
        if (port == 0)
            port = (unsigned)atoi(FindAfter(text, "PlayerConnection initialized network socket : 0.0.0.0 ", '\n').c_str());
        if (!multicast && port != 0)
            announcement = FindAfter(text, "Multi-casting \"", '"');
        if (multicast && WaitReadable(group.GetDescriptor(), 20))
        {
            char datagram[2048] = {};
            GeneralConnection::MulticastInfo info;
            if (group.Recv(datagram, sizeof(datagram) - 1) > 0 && port != 0 && info.Parse(datagram) && info.m_Port == port)
                announcement = datagram;
        }
        else if (!multicast)
            WaitReadable(group.GetDescriptor(), 20);
    }

    GeneralConnection::MulticastInfo info;
    const bool found = info.Parse(announcement.c_str());
    int peer = found ? ConnectToLoopback((uint16_t)info.m_Port) : -1;
    std::vector<uint16_t> ids;
    std::vector<uint8_t> firstFrame;
    bool closedAfterQuit = false;
    if (peer >= 0)
    {
        const int32_t enable = 1;
        SendTestMessage(peer, GeneralConnection::kProfileSetEnabledMessage, &enable, sizeof(enable));
        TestPeerMessage message;
        while (ReceiveTestMessage(peer, message))
        {
            ids.push_back(message.id);
            if (message.id == GeneralConnection::kProfileDataMessage && firstFrame.empty())
                firstFrame = message.payload;
            if (message.id == GeneralConnection::kApplicationQuitMessage)
            {
                char byte;
                closedAfterQuit = WaitReadable(peer, kTestWaitMilliseconds) && recv(peer, &byte, 1, 0) == 0;
                break;
            }
        }
        close(peer);
    }
    player.join();
    const std::string remove = "rm -rf '" + folder + "'";
    EXPECT_EQ(system(remove.c_str()), 0);

    ASSERT_TRUE(found) << announcement << "\n" << log;
    EXPECT_EQ(info.m_Flags, 3u);
    EXPECT_EQ(info.m_EditorGuid, 4294967295u);
    EXPECT_GE(info.m_Port, 55000u);
    EXPECT_LE(info.m_Port, 55511u);
    ASSERT_GE(peer, 0) << log;
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(log.find("Timed out. Continuing without host connection."), std::string::npos) << log;
    ASSERT_GE(firstFrame.size(), 8u) << log;
    int32_t words[2];
    memcpy(words, firstFrame.data(), sizeof(words));
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], kProfilerFrameMagic);
    // The frame's statistics come from the game's subsystems; the player leaves the charts 0.
    ProfilerFrameData frame(0, 0);
    ASSERT_TRUE(KorvaProfiler::DeserializeFrameData(frame, firstFrame.data(), firstFrame.size()));
    const AllProfilerStats& stats = frame.allStats;
    for (int i = 0; i < kChartValueCount; ++i)
    {
        EXPECT_EQ(stats.chartSample[i], 0) << "chart word " << i;
        EXPECT_EQ(stats.chartSampleSelected[i], 0) << "selected chart word " << i;
    }
    EXPECT_GT(stats.memoryStats.totalObjectsCount, 0);
    EXPECT_GT(stats.memoryStats.sceneObjectCount + stats.memoryStats.assetCount, 0);
    EXPECT_LE(stats.memoryStats.gameObjectCount, stats.memoryStats.sceneObjectCount);
    EXPECT_LE(stats.memoryStats.sceneObjectCount + stats.memoryStats.assetCount, stats.memoryStats.totalObjectsCount);
    EXPECT_GT(stats.memoryStats.bytesUsedKorva, 0);
    EXPECT_GT(stats.memoryStats.bytesUsedMono, 0);
    EXPECT_GT(stats.memoryStats.bytesVirtual, 0);
    EXPECT_GT(stats.memoryStats.classCount.size(), 1u);
    EXPECT_NE(std::find(ids.begin(), ids.end(), GeneralConnection::kLogMessage), ids.end());
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), GeneralConnection::kApplicationQuitMessage);
    EXPECT_TRUE(closedAfterQuit);
#endif
}
