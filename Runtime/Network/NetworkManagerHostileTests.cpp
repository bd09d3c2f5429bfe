// A server of ours against hostile peers on loopback: peers written from the message layouts
// send what the server must refuse (a client init, a cut-short handshake, floods of messages
// that each cause a line) or take what it hands out again and again (view-ID batches through
// reconnections). Each case leaves the server running, its other players connected, and the
// log, memory and view-ID space bounded.
#include "Runtime/Network/NetworkManagerTestSupport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Runtime/Utilities/Word.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace UDPTransport;
using TransportTest::ReceivedPacket;
using TransportTest::WaitForId;
using TransportTest::WaitForPacket;

namespace NetworkManagerHostileTests
{
const char* const kShout = "Shout";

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
    void SetUp() override
    {
        NetworkManagerFixture::SetUp();
        NetworkManager::RegisterScriptRPCWithAllManagers(kShout, &NetworkViewRPCCallScript);
    }

    static bool Call(TransportPeer* raw, const SystemAddress& to, const char* name, const BitStream& parameters)
    {
        return raw->RPC(name, &parameters, kPriorityHigh, kReliableOrdered, 0, to, false, nullptr, kUnassignedNetworkID, nullptr);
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
};

// A client init (129) is the server's answer; from a player or a stranger it is dropped
// unread, however often and however well formed, with one log line per peer.
TEST_F(NetworkManagerHostile, ClientInitsSentToTheServerChangeNothingThere)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* honest = Join(server);
    TransportPeer* player = MakeRawPeer();
    TransportPeer* stranger = MakeRawPeer();
    SystemAddress atPlayer, atStranger;
    ASSERT_TRUE(ConnectRaw(player, server, atPlayer, true));
    ASSERT_TRUE(ConnectRaw(stranger, server, atStranger, false));
    const size_t memoryBefore = GetMemoryManager().GetTotalAllocatedMemory();
    struct Case
    {
        const char* name;
        TransportPeer* peer;
        const SystemAddress* server;
        std::vector<uint8_t> bytes;
        int lines; // the player's line of this window was written by the first row
        int connections; // the stranger's drain makes it a player
    };
    const Case cases[] = {
        { "a player's single byte 129", player, &atPlayer, { kClientInit }, 1, 2 },
        { "a stranger's single byte 129", stranger, &atStranger, { kClientInit }, 1, 3 },
        // Version 1, server 0, player 7, batch size 50, one batch: batch 3.
        { "a player's well-formed init", player, &atPlayer, { kClientInit, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 3 }, 0, 3 },
    };
    for (const Case& c : cases)
    {
        log.Clear();
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(SendRaw(c.peer, *c.server, c.bytes)) << c.name;
        // Behind them: a batch request from a player, the handshake from the stranger.
        if (c.peer == stranger)
            ASSERT_TRUE(SendRaw(c.peer, *c.server, { kNewConnection, 0, 0, 0, 1 }) && WaitForId(c.peer, kClientInit, nullptr, [&] { Frame(); })) << c.name;
        else
            ASSERT_TRUE(DrainRaw(c.peer, *c.server)) << c.name;
        const std::string line = "An unexpected client init from " + c.peer->GetExternalID(*c.server).ToString() + " was ignored.";
        EXPECT_EQ(log.Count(line), c.lines) << c.name << "\n" << log.Text();
        EXPECT_FALSE(log.Contains("disconnecting")) << c.name;
        ExpectServerIntact(server, honest, c.connections, c.name);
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
    TransportPeer* raw = MakeRawPeer();
    SystemAddress atServer;
    ASSERT_TRUE(ConnectRaw(raw, server, atServer, false));
    ASSERT_TRUE(SendRaw(raw, atServer, { kNewConnection, 0, 1 }));
    const std::string line = "A malformed new connection message from " + raw->GetExternalID(atServer).ToString() + " was refused.";
    ASSERT_TRUE(RunUntil([&] { return log.Contains(line); })) << log.Text();
    EXPECT_TRUE(WaitForId(raw, kIDDisconnectionNotification, nullptr, [&] { Frame(); }));
    ExpectServerIntact(server, honest, 1, "cut-short 131");
    EXPECT_EQ(CountNotifications("OnPlayerConnected", 2), 0);
}

// Messages no row handles are one kind of line: a peer that cycles through the ids gets one
// line a window, not one per id.
TEST_F(NetworkManagerHostile, UnhandledMessagesAreLoggedOncePerPeer)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* honest = Join(server);
    TransportPeer* first = MakeRawPeer();
    TransportPeer* second = MakeRawPeer();
    SystemAddress atFirst, atSecond;
    ASSERT_TRUE(ConnectRaw(first, server, atFirst, true));
    ASSERT_TRUE(ConnectRaw(second, server, atSecond, true));
    const size_t memoryBefore = GetMemoryManager().GetTotalAllocatedMemory();
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_TRUE(SendRaw(first, atFirst, { 200 }));
        ASSERT_TRUE(SendRaw(first, atFirst, { 201, 1, 2, 3 }));
        ASSERT_TRUE(SendRaw(second, atSecond, { 200 }));
    }
    ASSERT_TRUE(DrainRaw(first, atFirst));
    ASSERT_TRUE(DrainRaw(second, atSecond));
    EXPECT_EQ(log.Count("Unhandled message 200 from " + first->GetExternalID(atFirst).ToString()), 1) << log.Text();
    EXPECT_EQ(log.Count("Unhandled message 201 from " + first->GetExternalID(atFirst).ToString()), 0) << log.Text();
    EXPECT_EQ(log.Count("Unhandled message 200 from " + second->GetExternalID(atSecond).ToString()), 1) << log.Text();
    ExpectServerIntact(server, honest, 3, "flood");
    EXPECT_LT(GetMemoryManager().GetTotalAllocatedMemory(), memoryBefore + (100u << 20));
}

// Floods of messages a player may send as often as it likes, each of which the server answers
// with a line: the whole log grows by at most 20 KB a second of the flood, and the lines held
// back are counted on the next one after the window.
TEST_F(NetworkManagerHostile, FloodsOfMessagesThatEachCauseALineKeepTheLogWithinItsRate)
{
    UseManualClock();
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* honest = Join(server);
    // The stored default: errors only. The traces of levels 1 and 2 are a developer's choice
    // to see every message.
    server->SetDebugLevel(0);
    honest->SetDebugLevel(0);
    TransportPeer* raw = MakeRawPeer();
    SystemAddress atServer;
    std::vector<uint8_t> init;
    ASSERT_TRUE(ConnectRaw(raw, server, atServer, true, &init));
    // The client init: id, version, server, player, batch size, batch count, the batches.
    NetworkViewID ownID; // of its own batches, and no view has it
    ownID.SetAllocatedID(TransportTest::RawPeer::GetU32(init.data(), init.size(), 21) * TransportTest::RawPeer::GetU32(init.data(), init.size(), 13));
    NetworkViewID missing;
    missing.SetSceneID(900);
    NetworkViewID shared;
    shared.SetSceneID(7);
    MakeView(server, shared);
    const std::string rawText = raw->GetExternalID(atServer).ToString();

    const auto header = [](const NetworkViewID& viewID, int mode) {
        BitStream stream;
        WriteCallHeader(stream, viewID, mode);
        return stream;
    };
    BitStream relayToAbsent = header(shared, 3);
    relayToAbsent.Write1();
    relayToAbsent.WriteUInt32(99);
    BitStream stateOfMissing;
    stateOfMissing.WriteUInt8(kStateUpdate);
    missing.Write(stateOfMissing);
    const std::vector<uint8_t> stateBytes(stateOfMissing.GetData(), stateOfMissing.GetData() + stateOfMissing.GetNumberOfBytesUsed());
    BitStream destroyOwn;
    ownID.Write(destroyOwn);
    // An asset the server lacks, no view IDs.
    BitStream instantiateUnknown;
    WriteInstantiateParameters(instantiateUnknown, 0, KorvaGUID(9, 9, 9, 9));

    typedef std::function<bool(TransportPeer*, const SystemAddress&, int)> Sender;
    struct Case
    {
        const char* name;
        int connections; // raw players sending, the first of them `raw`
        int messages; // per connection
        Sender send;
        std::string line;
    };
    const Case cases[] = {
        { "pongs", 1, 5000, [](TransportPeer* p, const SystemAddress& to, int) { return SendRaw(p, to, { kIDPong, 0, 0, 0, 0, 0, 0, 0, 1 }); }, "Received pong from " + rawText },
        { "relayed calls to an absent player", 1, 5000, [&](TransportPeer* p, const SystemAddress& to, int) { return Call(p, to, kShout, relayToAbsent); }, "Couldn't relay RPC call 'Shout' because the player 99 is not connected" },
        { "calls for a view that does not exist", 1, 5000, [&](TransportPeer* p, const SystemAddress& to, int) { return Call(p, to, kShout, header(missing, 0)); }, "because the networkView 'SceneID: 900 Level Prefix: 0' doesn't exist" },
        { "state updates for a view that does not exist", 1, 5000, [&](TransportPeer* p, const SystemAddress& to, int) { return SendRaw(p, to, stateBytes); }, "Received state update for view id' SceneID: 900" },
        { "destroys of its own view IDs that no view has", 1, 5000, [&](TransportPeer* p, const SystemAddress& to, int) { return Call(p, to, "__RPCNetworkDestroy", destroyOwn); }, "Couldn't perform remote Network.Destroy" },
        { "instantiates of an asset the server lacks", 1, 5000, [&](TransportPeer* p, const SystemAddress& to, int) { return Call(p, to, "__RPCNetworkInstantiate", instantiateUnknown); }, "the asset couldn't be found in the project" },
        { "ids 150 to 255 from 12 connections", 12, 424, [](TransportPeer* p, const SystemAddress& to, int i) { return SendRaw(p, to, { static_cast<uint8_t>(150 + i % 106) }); }, "Unhandled message " },
    };
    std::vector<TransportPeer*> players = { raw };
    std::vector<SystemAddress> atServers = { atServer };
    for (const Case& c : cases)
    {
        while (static_cast<int>(players.size()) < c.connections)
        {
            players.push_back(MakeRawPeer());
            atServers.emplace_back();
            ASSERT_TRUE(ConnectRaw(players.back(), server, atServers.back(), true)) << c.name;
        }
        const size_t logBefore = log.Text().size();
        const uint64_t start = ManualNow();
        for (int p = 0; p < c.connections; ++p)
            for (int i = 0; i < c.messages; ++i)
                ASSERT_TRUE(c.send(players[p], atServers[p], i)) << c.name;
        for (int p = 0; p < c.connections; ++p)
            ASSERT_TRUE(DrainRaw(players[p], atServers[p])) << c.name;
        const double seconds = std::max(1.0, static_cast<double>(ManualNow() - start) / 1000.0);
        const size_t grown = log.Text().size() - logBefore;
        EXPECT_LE(grown, 20 * 1024 * seconds) << c.name << ": " << grown << " bytes in " << seconds << " s";
        EXPECT_GE(log.Count(c.line), 1) << c.name << "\n" << log.Text();
        // The honest player hears the destroys and instantiates relayed to it, once too.
        EXPECT_LE(log.Count(c.line), c.connections + 1) << c.name;
        ExpectServerIntact(server, honest, 1 + static_cast<int>(players.size()), c.name);
    }

    // A window later the next pong is written, with the count of those held back.
    for (int i = 0; i < 110; ++i)
    {
        AdvanceClock(100);
        Frame();
    }
    ASSERT_TRUE(SendRaw(raw, atServer, { kIDPong, 0, 0, 0, 0, 0, 0, 0, 1 }));
    ASSERT_TRUE(DrainRaw(raw, atServer));
    EXPECT_EQ(log.Count("Received pong from " + rawText + " (and 4999 more like this in the last 13 s)"), 1) << log.Text();
    ExpectServerIntact(server, honest, 1 + static_cast<int>(players.size()), "a window later");
}

// Receiving fetches more datagrams as it goes; a frame stops at its time budget and leaves
// the rest to the next frames, which take every one of them.
TEST_F(NetworkManagerHostile, AFrameStopsTakingPacketsAtItsBudgetAndLaterFramesTakeTheRest)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    TransportPeer* raw = MakeRawPeer();
    SystemAddress atServer;
    ASSERT_TRUE(ConnectRaw(raw, server, atServer, true));
    // Calls for a view that does not exist: each logs its receipt at debug level 2.
    const int kMessages = 100;
    BitStream call;
    NetworkViewID missing;
    missing.SetSceneID(900);
    WriteCallHeader(call, missing, 0);
    for (int i = 0; i < kMessages; ++i)
        ASSERT_TRUE(Call(raw, atServer, kShout, call));

    SetTimeSinceStartupSource(&ReadSteppedTime);
    int handled = 0;
    int mostInOneFrame = 0;
    EXPECT_TRUE(PollUntil(
        [&] {
            server->NetworkUpdate();
            const int now = log.Count("Received RPC 'Shout'");
            mostInOneFrame = std::max(mostInOneFrame, now - handled);
            handled = now;
            TransportSleep(1);
        },
        [&] { return handled == kMessages; }))
        << handled;
    SetTimeSinceStartupSource(&ReadRealTime);
    EXPECT_EQ(mostInOneFrame, 1);
    EXPECT_TRUE(server->IsServer());
    EXPECT_EQ(server->GetConnectionCount(), 1);
}

// A host that comes back again and again and takes view-ID batches each time: a departed
// player's batches are given back once nothing names their IDs, so 40 reconnections leave a
// late joiner's first batch low.
TEST_F(NetworkManagerHostile, ReconnectionsDoNotDrainTheViewIDSpace)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    const int kRounds = 40;
    const int kRequests = 500;
    for (int round = 0; round < kRounds; ++round)
    {
        // Each time from a new port of the same host.
        TransportPeer* raw = MakeRawPeer();
        SystemAddress atServer;
        ASSERT_TRUE(ConnectRaw(raw, server, atServer, true)) << round;
        for (int i = 0; i < kRequests; ++i)
            ASSERT_TRUE(raw->RPC("__RPCRequestViewIDBatch", nullptr, kPriorityHigh, kReliableOrdered, 0, atServer, false, nullptr, kUnassignedNetworkID, nullptr)) << round;
        int granted = 0;
        ReceivedPacket packet;
        while (granted < kRequests && WaitForPacket(raw, packet, true, [&] { Frame(); }))
            granted += packet.Id() == kIDRPC ? 1 : 0;
        ASSERT_EQ(granted, kRequests) << round;
        raw->CloseConnection(atServer, true);
        ASSERT_TRUE(RunUntil([&] { return server->GetConnectionCount() == 0; })) << round;
    }
    // Without the batches back the space would be past 40 x 502 batches by now.
    NetworkManager* late = Join(server);
    const NetworkViewID first = late->AllocateViewID();
    EXPECT_LT(first.m_ID / 50, 20000u) << first.m_ID;
    EXPECT_LT(server->GetViewIDAllocator().GetAllocatedBatchCount(), static_cast<size_t>(2 * (kRequests + 3)));
}
} // namespace NetworkManagerHostileTests
