// A server of ours against hostile peers on loopback: peers written from the message layouts
// send what the server must refuse (a client init, a cut-short handshake, floods of unhandled
// messages). Each case leaves the server running, its other players connected and the log
// and memory bounded.
#include "Runtime/Network/NetworkManagerTestSupport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Runtime/Utilities/Word.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace UDPTransport;
using TransportTest::LoopbackPeer;
using TransportTest::ReceivedPacket;
using TransportTest::WaitForId;

namespace NetworkManagerHostileTests
{
// Every frame that reads the clock moves it on a whole second: the receive budget is spent
// by the first packet of each frame.
double& SteppedTime()
{
    static double time = 1000.0;
    return time;
}
double ReadSteppedTime()
{
    return SteppedTime() += 1.0;
}

class NetworkManagerHostile : public NetworkManagerFixture
{
protected:
    // A raw peer connected to the server's transport; it is a player once it has sent the
    // new-connection message (131 and the u32 protocol version 1) and taken its init.
    bool ConnectRaw(LoopbackPeer& raw, NetworkManager* server, SystemAddress& serverAddress, bool asPlayer)
    {
        if (!raw->Connect("127.0.0.1", PortOf(server), nullptr, 0))
            return false;
        ReceivedPacket accepted;
        if (!WaitForId(raw.peer, kIDConnectionRequestAccepted, &accepted, [&] { Frame(); }))
            return false;
        serverAddress = accepted.from;
        if (!asPlayer)
            return true;
        const uint8_t request[] = { kNewConnection, 0, 0, 0, 1 };
        return Send(raw, serverAddress, std::vector<uint8_t>(request, request + sizeof(request))) && WaitForId(raw.peer, kClientInit, nullptr, [&] { Frame(); });
    }

    static bool Send(LoopbackPeer& raw, const SystemAddress& to, const std::vector<uint8_t>& bytes)
    {
        return raw->Send(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), kPriorityHigh, kReliableOrdered, 0, to, false);
    }

    // Sends an unhandled message behind everything sent so far and runs frames until the
    // server has logged it: on the one ordered channel, all before it have been handled.
    // Each drain uses an id of its own, since a second line for one id would be held back.
    bool Drain(LoopbackPeer& raw, const SystemAddress& server, NetworkTestLog& log)
    {
        const uint8_t marker = m_NextMarker++;
        const std::string line = Format("Unhandled message %d from %s", marker, raw->GetExternalID(server).ToString().c_str());
        const int seen = log.Count(line);
        return Send(raw, server, { marker }) && RunUntil([&] { return log.Count(line) > seen; });
    }

    // The server and its honest player as they should stay.
    void ExpectServerIntact(NetworkManager* server, NetworkManager* honest, int connections, const char* name)
    {
        EXPECT_TRUE(server->IsServer()) << name;
        EXPECT_TRUE(server->GetPeer()->IsActive()) << name;
        EXPECT_EQ(server->GetConnectionCount(), connections) << name;
        EXPECT_TRUE(honest->IsClient()) << name;
        EXPECT_EQ(honest->GetConnectionCount(), 1) << name;
        EXPECT_EQ(CountNotifications("OnPlayerDisconnected", honest->GetPlayerID()), 0) << name;
        EXPECT_EQ(CountNotifications("OnDisconnectedFromServer", 19) + CountNotifications("OnDisconnectedFromServer", 20), 0) << name;
    }

    uint8_t m_NextMarker = 140;
};

// A client init (129) is the server's answer; from a player or a stranger it is dropped
// unread, however often and however well formed, with one log line per peer.
TEST_F(NetworkManagerHostile, ClientInitsSentToTheServerChangeNothingThere)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* honest = Join(server);
    LoopbackPeer player(2, 0);
    LoopbackPeer stranger(2, 0);
    SystemAddress atPlayer, atStranger;
    ASSERT_TRUE(ConnectRaw(player, server, atPlayer, true));
    ASSERT_TRUE(ConnectRaw(stranger, server, atStranger, false));
    const size_t memoryBefore = GetMemoryManager().GetTotalAllocatedMemory();
    struct Case
    {
        const char* name;
        LoopbackPeer* peer;
        const SystemAddress* server;
        std::vector<uint8_t> bytes;
        int lines; // the player's line of this window was written by the first row
    };
    const Case cases[] = {
        { "a player's single byte 129", &player, &atPlayer, { kClientInit }, 1 },
        { "a stranger's single byte 129", &stranger, &atStranger, { kClientInit }, 1 },
        // Version 1, server 0, player 7, batch size 50, one batch: batch 3.
        { "a player's well-formed init", &player, &atPlayer, { kClientInit, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 3 }, 0 },
    };
    for (const Case& c : cases)
    {
        log.Clear();
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(Send(*c.peer, *c.server, c.bytes)) << c.name;
        ASSERT_TRUE(Drain(*c.peer, *c.server, log)) << c.name;
        const std::string line = "An unexpected client init from " + (*c.peer)->GetExternalID(*c.server).ToString() + " was ignored.";
        EXPECT_EQ(log.Count(line), c.lines) << c.name << "\n" << log.Text();
        EXPECT_FALSE(log.Contains("disconnecting")) << c.name;
        ExpectServerIntact(server, honest, 2, c.name);
        EXPECT_EQ(server->GetPlayerID(), 0) << c.name;
        EXPECT_EQ(server->GetPlayerEntry(7), nullptr) << c.name;
    }
    EXPECT_LT(GetMemoryManager().GetTotalAllocatedMemory(), memoryBefore + (100u << 20));
}

// A new-connection message cut short refuses that connection alone.
TEST_F(NetworkManagerHostile, MalformedNewConnectionClosesOnlyThatConnection)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* honest = Join(server);
    LoopbackPeer raw(2, 0);
    SystemAddress atServer;
    ASSERT_TRUE(ConnectRaw(raw, server, atServer, false));
    ASSERT_TRUE(Send(raw, atServer, { kNewConnection, 0, 1 }));
    const std::string line = "A malformed new connection message from " + raw->GetExternalID(atServer).ToString() + " was refused.";
    ASSERT_TRUE(RunUntil([&] { return log.Contains(line); })) << log.Text();
    EXPECT_TRUE(WaitForId(raw.peer, kIDDisconnectionNotification, nullptr, [&] { Frame(); }));
    ExpectServerIntact(server, honest, 1, "cut-short 131");
    EXPECT_EQ(CountNotifications("OnPlayerConnected", 2), 0);
}

// A flood of messages no row handles logs one line per peer and id, not one per packet.
TEST_F(NetworkManagerHostile, UnhandledMessagesAreLoggedOncePerPeerAndID)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* honest = Join(server);
    LoopbackPeer first(2, 0), second(2, 0);
    SystemAddress atFirst, atSecond;
    ASSERT_TRUE(ConnectRaw(first, server, atFirst, true));
    ASSERT_TRUE(ConnectRaw(second, server, atSecond, true));
    const size_t memoryBefore = GetMemoryManager().GetTotalAllocatedMemory();
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_TRUE(Send(first, atFirst, { 200 }));
        ASSERT_TRUE(Send(first, atFirst, { 201, 1, 2, 3 }));
        ASSERT_TRUE(Send(second, atSecond, { 200 }));
    }
    ASSERT_TRUE(Drain(first, atFirst, log));
    ASSERT_TRUE(Drain(second, atSecond, log));
    EXPECT_EQ(log.Count("Unhandled message 200 from " + first->GetExternalID(atFirst).ToString()), 1);
    EXPECT_EQ(log.Count("Unhandled message 201 from " + first->GetExternalID(atFirst).ToString()), 1);
    EXPECT_EQ(log.Count("Unhandled message 200 from " + second->GetExternalID(atSecond).ToString()), 1);
    ExpectServerIntact(server, honest, 3, "flood");
    EXPECT_LT(GetMemoryManager().GetTotalAllocatedMemory(), memoryBefore + (100u << 20));
}

// Receiving fetches more datagrams as it goes; a frame stops at its time budget and leaves
// the rest to the next frames, which take every one of them in order.
TEST_F(NetworkManagerHostile, AFrameStopsTakingPacketsAtItsBudgetAndLaterFramesTakeTheRest)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    LoopbackPeer raw(2, 0);
    SystemAddress atServer;
    ASSERT_TRUE(ConnectRaw(raw, server, atServer, true));
    // Ids no row handles, each logged once: the log counts the packets handled.
    const int kMessages = 100;
    for (int i = 0; i < kMessages; ++i)
        ASSERT_TRUE(Send(raw, atServer, { static_cast<uint8_t>(137 + i) }));

    SetTimeSinceStartupSource(&ReadSteppedTime);
    int handled = 0;
    int mostInOneFrame = 0;
    EXPECT_TRUE(PollUntil(
        [&] {
            server->NetworkUpdate();
            const int now = log.Count("Unhandled message ");
            mostInOneFrame = std::max(mostInOneFrame, now - handled);
            handled = now;
            TransportSleep(1);
        },
        [&] { return handled == kMessages; }))
        << handled;
    SetTimeSinceStartupSource(&ReadRealTime);
    EXPECT_EQ(mostInOneFrame, 1);
    for (int i = 0; i < kMessages; ++i)
        EXPECT_TRUE(log.Contains(Format("Unhandled message %d from", 137 + i))) << 137 + i;
    EXPECT_TRUE(server->IsServer());
    EXPECT_EQ(server->GetConnectionCount(), 1);
}
} // namespace NetworkManagerHostileTests
