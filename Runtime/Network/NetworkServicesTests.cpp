// The network manager against small services of the tests' own on loopback, speaking the
// services' messages: a NAT facilitator, a relay proxy and a connection tester; and the ping
// thread.
#include "Runtime/Network/NetworkManagerTestSupport.h"

#include "External/UDPTransport/NatPunchthroughClient.h"
#include "External/UDPTransport/NatTypeDetectionClient.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkUtility.h"

#include <gtest/gtest.h>

#include <map>

using namespace UDPTransport;
using TransportTest::LoopbackPeer;
using TransportTest::ReceivedPacket;

namespace NetworkServicesTests
{
// Runs real network managers in the test process and plays the remote services against them over
// 127.0.0.1. A service answers only while its Pump runs, so the tests alternate frames of the
// managers with Pump until a condition holds, and a reply sent in one step is handled by a later
// frame. Outcomes are read from the manager's state, the captured log and the recorded script
// notifications. The connection tests run on a settable clock and the ping test on a replaced
// socket opener. Both are process-wide hooks that must be put back when a test ends.
SystemAddress LoopbackAt(uint16_t port)
{
    SystemAddress address;
    address.SetBinaryAddress("127.0.0.1", port);
    return address;
}

// Takes at most one packet from the peer's queue, and false means the queue was empty. When it
// returns false the output is left as it was.
bool Take(TransportPeer* peer, ReceivedPacket& received)
{
    Packet* packet = peer->Receive();
    if (packet == nullptr)
        return false;
    received.from = packet->systemAddress;
    // The bytes are copied before the packet goes back to the peer, because its data must not be
    // read after DeallocatePacket.
    received.bytes.assign(packet->data, packet->data + packet->length);
    peer->DeallocatePacket(packet);
    return true;
}

// Goes through the text form of the GUID, the form the manager hands out, so the text must parse
// back for any test that uses this.
PeerGUID GUIDOf(NetworkManager* manager)
{
    PeerGUID guid;
    EXPECT_TRUE(guid.FromString(manager->GetGUID().c_str()));
    return guid;
}

// A facilitator: it knows the GUIDs of the peers connected to it and, asked for one, tells
// both ends where the other is; or answers every request with the failure it is given.
struct TestFacilitator
{
    LoopbackPeer peer { 8, 8 };
    // Filled on each new connection and not trimmed when a peer leaves, so an entry says that a
    // peer connected at some time, not that it is still there.
    std::map<uint64_t, SystemAddress> connected;
    // Counts arrivals, unlike the size of the map: a peer that comes back with the same GUID keeps
    // its one entry but raises this to 2.
    int connections = 0;
    int answerWith = 0; // 0: broker; else 69, 71 or 73
    // Sent only with the punch-through failure. Set, the manager reports a failed initiating
    // attempt; clear, a failed receiving one.
    bool failureBit = true;

    SystemAddress Address() const { return peer.Address(); }

    void Pump()
    {
        Packet* packet;
        while ((packet = peer->Receive()) != nullptr)
        {
            // A failed ASSERT inside Handle returns from Handle alone, so the packet is still
            // given back on the next line.
            Handle(*packet);
            peer->DeallocatePacket(packet);
        }
    }

    void Handle(const Packet& packet)
    {
        if (packet.data[0] == kIDNewIncomingConnection)
        {
            connected[packet.guid.g] = packet.systemAddress;
            ++connections;
            return;
        }
        if (packet.data[0] != kIDNatPunchthroughRequest)
            return;
        BitStream request(packet.data, packet.length);
        uint8_t id = 0;
        PeerGUID target;
        // A request is the id byte followed by the 64-bit GUID of the wanted peer. Both have to be
        // read in this order before the target can be looked up.
        ASSERT_TRUE(request.ReadUInt8(id) && request.ReadUInt64(target.g));
        BitStream answer;
        const auto found = connected.find(target.g);
        // This failure carries a single bit in place of the target's GUID, so it cannot share the
        // branch below.
        if (answerWith == kIDNatPunchthroughFailed)
        {
            answer.WriteUInt8(kIDNatPunchthroughFailed);
            answer.WriteBit(failureBit);
        }
        else if (answerWith != 0 || found == connected.end())
        {
            // Reached in two ways: a test forces the code, or the facilitator brokers and does not
            // know the target. In the second case the answer is "target not connected", as from a
            // real lookup.
            answer.WriteUInt8(static_cast<uint8_t>(answerWith != 0 ? answerWith : kIDNatTargetNotConnected));
            answer.WriteUInt64(target.g);
        }
        else
        {
            // Brokering takes two messages. The target learns the requester's address and GUID
            // with the last flag false, and the requester learns the target's with the flag true.
            // The first is sent here; the second leaves through the common send below.
            BitStream toTarget;
            NatPunchthroughClient::WriteConnectAtTime(toTarget, packet.systemAddress, packet.guid, false);
            peer->Send(&toTarget, kPriorityHigh, kReliableOrdered, 0, found->second, false);
            NatPunchthroughClient::WriteConnectAtTime(answer, found->second, PeerGUID{ found->first }, true);
        }
        // All three branches end here, so the requester gets exactly one answer to each request
        // that could be read.
        peer->Send(&answer, kPriorityHigh, kReliableOrdered, 0, packet.systemAddress, false);
    }
};

// A connection tester: answers the NAT type request with the type it is given (or not at
// all), and the public-address request by connecting back to the port or refusing it.
struct TestTester
{
    LoopbackPeer peer { 8, 8 };
    int natType = 0; // -1: silent
    bool blockPort = false;
    int connections = 0;
    int natRequests = 0;
    // Keeps the port of the latest request, so a test can compare it with the server's game port
    // afterwards.
    uint32_t requestedPort = 0;

    SystemAddress Address() const { return peer.Address(); }

    void Pump()
    {
        ReceivedPacket packet;
        while (Take(peer.peer, packet))
        {
            if (packet.Id() == kIDNewIncomingConnection)
                ++connections;
            else if (packet.Id() == kIDNatTypeDetectionRequest)
            {
                // Counted before the silent case is left, so a test can wait until a request has
                // arrived even though no answer will follow.
                ++natRequests;
                if (natType < 0)
                    continue;
                // The wire form of the result is the id and one type byte. It is built by hand so
                // that a type the parser refuses, such as 9, can be sent too.
                const uint8_t answer[2] = { kIDNatTypeDetectionResult, static_cast<uint8_t>(natType) };
                peer->Send(reinterpret_cast<const char*>(answer), 2, kPriorityHigh, kReliable, 0, packet.from, false);
            }
            else if (packet.Id() == kConnectionTestRequest)
            {
                BitStream request(packet.bytes.data(), packet.bytes.size());
                // A failure here returns from Pump itself and leaves the remaining packets for the
                // next call.
                ASSERT_TRUE(ParseConnectionTestRequest(request, requestedPort));
                // The two outcomes travel differently. A blocked port is reported in a one-byte
                // message, while an open one is shown by the tester really connecting to the port
                // on loopback.
                if (blockPort)
                {
                    const char answer[1] = { static_cast<char>(kConnectionTestPortBlocked) };
                    peer->Send(answer, 1, kPriorityHigh, kReliable, 0, packet.from, false);
                }
                else
                    peer->Connect("127.0.0.1", static_cast<uint16_t>(requestedPort), nullptr, 0);
            }
        }
    }
};

// Holds the port for OpenSilentPingSocket, which is installed as a bare function and has no
// parameter through which a test could hand it one.
uint16_t& SilentSinkPort()
{
    static uint16_t port = 0;
    return port;
}

// Gives the ping a real UDP socket but points it at the port of a socket that is open and does not
// reply. Sending works, and the ping has to wait out its time.
int OpenSilentPingSocket(uint16_t& connectPort)
{
    connectPort = SilentSinkPort();
    return socket(AF_INET, SOCK_DGRAM, 0);
}

// Returned by reference so that a test can move the time forward with += and wait for nothing. The
// connection tester sees the change at its next reading.
double& TesterTime()
{
    static double time = 1000.0;
    return time;
}

double ReadTesterTime()
{
    return TesterTime();
}

// Installs the settable clock for one test. The time is set back to 1000 first, so seconds added
// by an earlier test do not carry over.
struct TesterClockScope
{
    TesterClockScope()
    {
        TesterTime() = 1000.0;
        SetConnectionTesterClock(&ReadTesterTime);
    }
    // Runs on an early return from a failed ASSERT too, so the test clock cannot stay installed
    // for later tests.
    ~TesterClockScope() { SetConnectionTesterClock(nullptr); }
};

class NetworkServicesTest : public NetworkManagerFixture
{
protected:
    // Frames of the managers with the services answering in between.
    template<class Service>
    bool RunWith(Service& service, const std::function<bool()>& done)
    {
        // The managers go first and the service second, so a request sent in this frame may be
        // answered in the same step. If it has not arrived yet, the next step picks it up.
        return PollUntil([&] { Frame(); service.Pump(); }, done);
    }

    // Returns a NAT-enabled server that has finished registering with the facilitator. Tests rely
    // on that: a client asking for the server's GUID earlier would be told that the target is not
    // connected.
    NetworkManager* MakeNatServer(TestFacilitator& facilitator)
    {
        NetworkManager* server = MakeManager();
        server->SetFacilitatorAddress(facilitator.Address());
        EXPECT_EQ(server->InitializeServer(4, 0, true), 0);
        EXPECT_TRUE(server->GetUseNat());
        const PeerGUID guid = GUIDOf(server);
        // Both ends are checked, since either may learn of the connection first: the facilitator
        // must have stored the GUID, and the server's own peer must report the link as up.
        EXPECT_TRUE(RunWith(facilitator, [&] { return facilitator.connected.count(guid.g) == 1 && server->GetPeer()->IsConnected(facilitator.Address()); }));
        // The acceptance itself is handled by the next frames.
        for (int i = 0; i < 5; ++i)
        {
            Frame();
            facilitator.Pump();
        }
        return server;
    }
};

TEST_F(NetworkServicesTest, ClientReachesAServerByItsGUIDThroughTheFacilitator)
{
    NetworkTestLog log;
    TestFacilitator facilitator;
    NetworkManager* server = MakeNatServer(facilitator);
    NetworkManager* client = MakeManager();
    client->SetFacilitatorAddress(facilitator.Address());
    // The client is given only a GUID and the facilitator's address. The server's address has to
    // come out of the brokering.
    ASSERT_EQ(client->Connect(GUIDOf(server), 0, ""), 0);
    // Nothing here switched NAT on for the client; connecting by GUID did so.
    EXPECT_TRUE(client->GetUseNat());
    ASSERT_TRUE(RunWith(facilitator, [&] { return client->IsClient() && server->GetConnectionCount() == 1; }));
    EXPECT_EQ(client->GetPlayerID(), 1);
    // Shows that the client ended up at the server's game port and did not take the facilitator
    // for its server.
    EXPECT_EQ(client->GetServerAddress().port, PortOf(server));
    EXPECT_TRUE(log.Contains("Successfully performed NAT punchthrough to 127.0.0.1:" + std::to_string(PortOf(server))));
    EXPECT_TRUE(log.Contains("Successfully accepted NAT punchthrough connection from"));
    EXPECT_TRUE(log.Contains("Doing NAT punch through to " + server->GetGUID()));
    EXPECT_EQ(CountNotifications("OnFailedToConnect", 73), 0);

    // The facilitator leaving does not take the server with it.
    facilitator.Pump();
    // One connection from the server and one from the client. Pumping just before makes sure that
    // both have been counted.
    ASSERT_EQ(facilitator.connections, 2);
    SystemAddress clientAtFacilitator;
    // The facilitator has to close the link by the address it sees, so the client is looked up by
    // GUID among the recorded peers.
    for (const auto& entry : facilitator.connected)
        if (entry.first == GUIDOf(client).g)
            clientAtFacilitator = entry.second;
    facilitator.peer->CloseConnection(clientAtFacilitator, true);
    EXPECT_TRUE(RunWith(facilitator, [&] { return log.Contains("Lost connection to NAT facilitator at "); }));
    EXPECT_TRUE(client->IsClient());
    EXPECT_EQ(client->GetConnectionCount(), 1);
    // The facilitator link and the game link end separately. Losing the first must not tell
    // scripts that the server is gone.
    EXPECT_EQ(CountNotifications("OnDisconnectedFromServer", 19), 0);
}

TEST_F(NetworkServicesTest, FacilitatorFailuresReachScriptsWithTheirCodes)
{
    struct Case
    {
        const char* name;
        // Serves twice: as the id the facilitator answers with and as the code scripts must
        // receive in OnFailedToConnect.
        int answer;
        bool bit;
        std::string text;
        bool notified;
    };
    const PeerGUID target { 123456789 };
    // The last two rows send the same id and differ in the bit alone. With the bit clear the
    // failure is logged but not passed on to scripts, so the last row expects no notification.
    const Case cases[] = {
        { "target not connected", kIDNatTargetNotConnected, true, "NAT target 123456789 not connected to NAT facilitator ", true },
        { "connection to target lost", kIDNatConnectionToTargetLost, true, "Connection to target 123456789 lost\n", true },
        { "initiating failed", kIDNatPunchthroughFailed, true, "Initiating NAT punchthrough attempt to target ", true },
        { "receiving failed", kIDNatPunchthroughFailed, false, "Receiving NAT punchthrough attempt from target ", false },
    };
    TestFacilitator facilitator;
    for (const Case& row : cases)
    {
        // A new log and an empty notification list for each row, or a text or code left by the row
        // before could satisfy the checks.
        NetworkTestLog log;
        Notifications().clear();
        facilitator.answerWith = row.answer;
        facilitator.failureBit = row.bit;
        NetworkManager* client = MakeManager();
        client->SetFacilitatorAddress(facilitator.Address());
        ASSERT_EQ(client->Connect(target, 0, ""), 0) << row.name;
        EXPECT_TRUE(RunWith(facilitator, [&] { return log.Contains(row.text); })) << row.name;
        // A few more frames after the log line let a late or repeated notification arrive, because
        // the check below wants an exact count.
        for (int i = 0; i < 5; ++i)
            Frame();
        EXPECT_EQ(CountNotifications("OnFailedToConnect", row.answer), row.notified ? 1 : 0) << row.name;
        // This text ends with the facilitator's address, which is not known when the table is
        // built, so the full line is put together here.
        if (row.answer == kIDNatTargetNotConnected)
        {
            EXPECT_TRUE(log.Contains(row.text + facilitator.Address().ToString() + "\n")) << row.name;
        }
        client->Disconnect(0, true);
    }
}

// A player of a NAT-enabled server names an address in a connect-at-time message (65): only
// the facilitator may start a punch-through, so nothing is sent there and the server and its
// players go on.
TEST_F(NetworkServicesTest, APlayersPunchThroughRequestMakesTheServerSendNothing)
{
    NetworkTestLog log;
    TestFacilitator facilitator;
    NetworkManager* server = MakeNatServer(facilitator);
    NetworkManager* honest = MakeManager();
    ASSERT_EQ(honest->Connect("127.0.0.1", PortOf(server), 0, ""), 0);
    ASSERT_TRUE(RunWith(facilitator, [&] { return honest->IsClient(); }));
    // A bare transport peer that connects but does not ask to join the game. That is why the
    // server still counts one connection at the end, the honest client.
    LoopbackPeer hostile(2, 0);
    ASSERT_TRUE(hostile->Connect("127.0.0.1", PortOf(server), nullptr, 0));
    ReceivedPacket accepted;
    ASSERT_TRUE(TransportTest::WaitForId(hostile.peer, kIDConnectionRequestAccepted, &accepted, [&] { Frame(); facilitator.Pump(); }));
    const size_t memoryBefore = GetMemoryManager().GetTotalAllocatedMemory();
    // A UDP socket of the test's own, used as the named address. Anything the server sent there
    // would show up in it.
    UdpTarget sink;
    ASSERT_GE(sink.descriptor, 0);
    BitStream connectAt;
    // The same message a facilitator sends to a requester, flag included, so the sender is the
    // only thing that sets it apart.
    NatPunchthroughClient::WriteConnectAtTime(connectAt, sink.Address(), PeerGUID{ 77 }, true);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(hostile->Send(&connectAt, kPriorityHigh, kReliableOrdered, 0, accepted.from, false));
    EXPECT_TRUE(RunWith(facilitator, [&] { return log.Contains("which is not the facilitator in use"); })) << log.Text();
    // The refusal alone does not prove that nothing is sent later, so 50 more frames pass before
    // the socket is checked.
    for (int frame = 0; frame < 50; ++frame)
    {
        Frame();
        facilitator.Pump();
    }
    EXPECT_FALSE(sink.Received()) << "the server sent to the address a player named";
    // Twenty messages were sent and one line is expected: a repeated message from the same peer
    // must not fill the log.
    EXPECT_EQ(log.Count("which is not the facilitator in use"), 1);
    EXPECT_TRUE(server->IsServer());
    EXPECT_EQ(server->GetConnectionCount(), 1);
    EXPECT_TRUE(honest->IsClient());
    EXPECT_TRUE(server->GetPeer()->IsConnected(facilitator.Address()));
    // The bound is 100 << 20, or 104,857,600 bytes, above the level taken before the messages. It
    // is wide enough for ordinary allocations and catches runaway growth.
    EXPECT_LT(GetMemoryManager().GetTotalAllocatedMemory(), memoryBefore + (100u << 20));
}

TEST_F(NetworkServicesTest, GUIDConnectWithoutFacilitatorHostFails)
{
    NetworkTestLog log;
    NetworkManager* client = MakeManager();
    // With no facilitator address set, the failure is the return value of Connect itself, and no
    // frame has to run.
    EXPECT_EQ(client->Connect(PeerGUID{ 5 }, 0, ""), -2);
    EXPECT_TRUE(log.Contains("Cannot resolve facilitator address, make sure you are connected to the internet before connecting to a server with NAT punchthrough enabled"));
    EXPECT_TRUE(log.Contains("Failed to connect to NAT facilitator at "));
}

TEST_F(NetworkServicesTest, ServerReconnectsToALostFacilitator)
{
    NetworkTestLog log;
    TestFacilitator facilitator;
    NetworkManager* server = MakeNatServer(facilitator);
    ASSERT_EQ(facilitator.connections, 1);
    // The facilitator goes silent, and comes back on its port once the server has noticed.
    const SystemAddress address = facilitator.Address();
    // Shortens the timeout for this one connection, so that the server notices the silence soon
    // and the test need not wait for the normal limit.
    server->GetPeer()->SetTimeoutTime(300, address);
    facilitator.peer->Shutdown(0);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Connection lost to NAT facilitator, reconnecting.\n"); }));
    // The facilitator must return on the same port, because the server reconnects to the address
    // it already has and is not told a new one.
    SocketDescriptor descriptor(address.port, "127.0.0.1");
    ASSERT_TRUE(facilitator.peer->Startup(8, 1, &descriptor, 1));
    facilitator.peer->SetMaximumIncomingConnections(8);
    // The counter belongs to TestFacilitator and not to the peer, so it survives the restart: 1
    // from the first connection and 1 from the reconnect.
    EXPECT_TRUE(RunWith(facilitator, [&] { return facilitator.connections == 2; })) << log.Text();
    EXPECT_EQ(log.Count("Connection lost to NAT facilitator, reconnecting.\n"), 1);
    EXPECT_TRUE(server->IsServer());
}

TEST_F(NetworkServicesTest, RedirectMovesTheServerToTheNewFacilitatorAndForgetsTheOld)
{
    NetworkTestLog log;
    TestFacilitator oldFacilitator, newFacilitator;
    NetworkManager* server = MakeNatServer(oldFacilitator);
    // The server is connected to the old facilitator at this point, so the call has to leave one
    // link and open another.
    server->SwapFacilitatorID(newFacilitator.Address());
    EXPECT_EQ(server->GetFacilitatorAddress(false), newFacilitator.Address());
    // Polls directly, because RunWith pumps a single service and both facilitators have to run
    // here.
    EXPECT_TRUE(PollUntil([&] { Frame(); oldFacilitator.Pump(); newFacilitator.Pump(); }, [&] { return newFacilitator.connections == 1; })) << log.Text();
    // Gives the server time to mistake the dropped link for a lost one. It would then log a
    // reconnect or come back to the old facilitator, which the two checks below would catch.
    for (int i = 0; i < 20; ++i)
    {
        Frame();
        oldFacilitator.Pump();
    }
    EXPECT_EQ(log.Count("Connection lost to NAT facilitator, reconnecting.\n"), 0);
    EXPECT_EQ(oldFacilitator.connections, 1);
}

TEST_F(NetworkServicesTest, TestWithoutTesterHostIsAnError)
{
    NetworkTestLog log;
    NetworkManager* manager = MakeManager();
    EXPECT_EQ(manager->TestConnection(true, false), -2);
    EXPECT_TRUE(log.Contains("Cannot resolve connection tester address, you must be connected to the internet before performing this or set the address to something accessible to you."));
    EXPECT_TRUE(log.Contains("Failed to connect to connection tester during NAT test."));
    // The second call does not force a new test, so it returns the stored error.
    EXPECT_EQ(manager->TestConnection(false, false), -2) << "cached";
}

TEST_F(NetworkServicesTest, ServerBehindTheProxyLearnsItsRelayPortOrRunsWithout)
{
    struct Case
    {
        uint16_t port;
        int notification;
    };
    // A port of 0 in the answer means that the proxy offers no relay port. The server then runs
    // all the same and scripts get -1; with a real port they get -2, the number that also selects
    // the relay address in GetPort and GetIPAddress.
    const Case cases[] = { { 40123, -2 }, { 0, -1 } };
    for (const Case& row : cases)
    {
        NetworkTestLog log;
        Notifications().clear();
        LoopbackPeer proxy(4, 4);
        NetworkManager* server = MakeManager();
        server->SetUseProxy(true);
        server->SetProxyAddress(proxy.Address());
        ASSERT_EQ(server->InitializeServer(4, 0, false), 0);
        EXPECT_EQ(CountNotifications("OnServerInitialized", 0), 0) << "the notification waits for the proxy";
        ReceivedPacket init;
        ASSERT_TRUE(TransportTest::WaitForId(proxy.peer, kProxyInit, &init, [&] { Frame(); }));
        // One id byte and a 32-bit version, high byte first, so version 1 appears in the last of
        // the five bytes.
        ASSERT_EQ(init.bytes.size(), 5u);
        EXPECT_EQ(init.bytes[4], 1) << "proxy protocol version 1";

        BitStream answer;
        ProxyInitMessage message;
        // Request and answer share one id, and this flag makes the writer produce the answer form
        // with the relay port.
        message.answer = true;
        message.relayPort = row.port;
        WriteProxyInit(answer, message);
        proxy->Send(&answer, kPriorityHigh, kReliableOrdered, 0, init.from, false);
        EXPECT_TRUE(RunUntil([&] { return CountNotifications("OnServerInitialized", row.notification) == 1; })) << row.port;
        EXPECT_TRUE(server->IsServer());
        if (row.port != 0)
        {
            EXPECT_EQ(server->GetRelayPort(), row.port);
            EXPECT_EQ(server->GetPort(-2), row.port);
            EXPECT_EQ(server->GetIPAddress(-2), "127.0.0.1");
        }
        server->Disconnect(0, true);
    }
}

TEST_F(NetworkServicesTest, RelayedClientJoinsSendsTimeStampedStateAndLeaves)
{
    NetworkTestLog log;
    LoopbackPeer proxy(4, 4);
    NetworkManager* server = MakeManager();
    server->SetUseProxy(true);
    server->SetProxyAddress(proxy.Address());
    ASSERT_EQ(server->InitializeServer(4, 0, false), 0);
    ReceivedPacket init;
    ASSERT_TRUE(TransportTest::WaitForId(proxy.peer, kProxyInit, &init, [&] { Frame(); }));
    // The proxy peer needs the address the server connected from in order to send to it, and the
    // first message supplies it.
    const SystemAddress serverAddress = init.from;

    SystemAddress client;
    // No socket exists at this address. The client lives only in the messages, and everything it
    // sends or receives passes over the proxy's connection.
    client.SetBinaryAddress("10.20.30.40", 5555);
    BitStream join;
    NewConnectionMessage connection;
    connection.relayed = true;
    connection.client = client;
    WriteNewConnection(join, connection);
    proxy->Send(&join, kPriorityHigh, kReliableOrdered, 0, serverAddress, false);

    // The client init goes back to the proxy behind the client's address.
    ReceivedPacket clientInit;
    ASSERT_TRUE(TransportTest::WaitForId(proxy.peer, kProxyToClient, &clientInit, [&] { Frame(); }));
    // Fatal, because byte 7, the id behind the seven-byte prefix, is read next.
    ASSERT_GE(clientInit.bytes.size(), 8u);
    EXPECT_EQ(clientInit.bytes[7], kClientInit);
    BitStream initStream(clientInit.bytes.data(), clientInit.bytes.size());
    ClientInitMessage parsed;
    // The parser takes the packet from byte 0 and reads the prefix itself, which is how it can
    // fill in the relayed flag and the client's address.
    ASSERT_TRUE(ParseClientInit(initStream, parsed));
    EXPECT_TRUE(parsed.relayed);
    EXPECT_EQ(parsed.client, client);
    EXPECT_EQ(parsed.player, 1u);
    ASSERT_EQ(server->GetConnectionCount(), 1);
    EXPECT_TRUE(server->GetPlayerEntry(1)->relayed);
    // The player's address is the one from the prefix and not that of the proxy, although the
    // proxy is the actual sender.
    EXPECT_EQ(server->GetIPAddress(1), "10.20.30.40");
    EXPECT_EQ(CountNotifications("OnPlayerConnected", 1), 1);

    // A time-stamped state update: its inner id sits at byte 16.
    BitStream state;
    WriteProxyPrefix(state, kProxyRelayed, client);
    StateMessageHeader header;
    header.timestamp = 1234;
    // No view with this ID exists on the server. The resulting log line is the evidence that the
    // update was unwrapped, its timestamp skipped and its view ID read correctly.
    header.viewID.SetAllocatedID(77);
    ASSERT_TRUE(WriteStateMessageHeader(state, header));
    ASSERT_EQ(state.GetData()[7], kTimestampMessage);
    ASSERT_EQ(state.GetData()[16], kStateUpdate);
    proxy->Send(&state, kPriorityHigh, kReliableOrdered, 0, serverAddress, false);
    EXPECT_TRUE(RunUntil([&] { return log.Contains("Received state update for view id' AllocatedID: 77' but the NetworkView doesn't exist"); }));
    EXPECT_TRUE(log.Contains("State update from client 10.20.30.40:5555, through proxy"));

    // A relayed RPC runs with the client as sender; other inner ids are only logged.
    struct Inner
    {
        std::vector<uint8_t> bytes;
        std::string logged;
    };
    // The first row is an RPC id with nothing behind it, so the RPC code runs out of data at once
    // and its error shows that it was reached. The second has an id without a handler.
    const Inner inners[] = {
        { { kRPCMessage }, "Error receiving proxy RPC: Internal RPC error. Bitstream not long enough, could not see if RPC name was encoded." },
        { { 150, 1 }, "Unhandled relayed message 150 from " + proxy.Address().ToString() },
    };
    for (const Inner& inner : inners)
    {
        BitStream relayed;
        WriteProxyPrefix(relayed, kProxyRelayed, client);
        relayed.WriteBytes(inner.bytes.data(), inner.bytes.size());
        proxy->Send(&relayed, kPriorityHigh, kReliableOrdered, 0, serverAddress, false);
        EXPECT_TRUE(RunUntil([&] { return log.Contains(inner.logged); })) << inner.logged;
    }

    BitStream leave;
    WriteProxyPrefix(leave, kProxyRelayed, client);
    // The disconnect id travels behind the prefix, so it means that the relayed client leaves, not
    // that the proxy does.
    leave.WriteUInt8(kIDDisconnectionNotification);
    proxy->Send(&leave, kPriorityHigh, kReliableOrdered, 0, serverAddress, false);
    EXPECT_TRUE(RunUntil([&] { return server->GetConnectionCount() == 0; }));
    EXPECT_EQ(CountNotifications("OnPlayerDisconnected", 1), 1);
}

TEST_F(NetworkServicesTest, RelayedMessagesCountOnlyFromTheProxyInUse)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    LoopbackPeer stranger(2, 0);
    ASSERT_TRUE(stranger->Connect("127.0.0.1", PortOf(server), nullptr, 0));
    ReceivedPacket accepted;
    ASSERT_TRUE(TransportTest::WaitForId(stranger.peer, kIDConnectionRequestAccepted, &accepted, [&] { Frame(); }));

    SystemAddress client;
    client.SetBinaryAddress("10.20.30.40", 5555);
    BitStream join;
    NewConnectionMessage connection;
    connection.relayed = true;
    connection.client = client;
    WriteNewConnection(join, connection);
    stranger->Send(&join, kPriorityHigh, kReliableOrdered, 0, accepted.from, false);
    EXPECT_TRUE(RunUntil([&] { return log.Contains("which is not the proxy in use, was ignored."); }));

    // Claiming to be the proxy does not help while the server uses none.
    server->SetProxyAddress(stranger->GetExternalID(accepted.from));
    BitStream answer;
    ProxyInitMessage message;
    message.answer = true;
    message.relayPort = 999;
    WriteProxyInit(answer, message);
    stranger->Send(&answer, kPriorityHigh, kReliableOrdered, 0, accepted.from, false);
    stranger->Send(&join, kPriorityHigh, kReliableOrdered, 0, accepted.from, false);
    // Behind them, a message no row handles: once it is logged, both were handled. The second
    // relayed message is refused without a second line from the same peer.
    const char marker[] = { static_cast<char>(150) };
    stranger->Send(marker, sizeof(marker), kPriorityHigh, kReliableOrdered, 0, accepted.from, false);
    EXPECT_TRUE(RunUntil([&] { return log.Contains("Unhandled message 150 from"); }));
    EXPECT_TRUE(log.Contains("A proxy init answer from"));
    // One line for the first join and one for the proxy init answer. The second join adds none.
    EXPECT_EQ(log.Count("which is not the proxy in use, was ignored."), 2);
    EXPECT_EQ(server->GetConnectionCount(), 0);
    // The refused answer offered 999, so a 0 here shows that nothing of it was stored.
    EXPECT_EQ(server->GetRelayPort(), 0);
    EXPECT_EQ(CountNotifications("OnPlayerConnected", 1), 0);
}

TEST_F(NetworkServicesTest, ClientThroughTheProxyGetsItsInitAndSendsStateToTheProxy)
{
    LoopbackPeer proxy(4, 4);
    NetworkManager* client = MakeManager();
    client->SetUseProxy(true);
    client->SetProxyAddress(proxy.Address());
    // The address is the game server the client wants. The client does not contact it but passes
    // it, with the password, to the proxy, where the test reads both back.
    ASSERT_EQ(client->Connect("127.0.0.1", 7777, 0, "secret"), 0);

    ReceivedPacket request;
    ASSERT_TRUE(TransportTest::WaitForId(proxy.peer, kProxyClientInit, &request, [&] { Frame(); }));
    BitStream requestStream(request.bytes.data(), request.bytes.size());
    ProxyClientInitMessage parsed;
    ASSERT_TRUE(ParseProxyClientInit(requestStream, parsed));
    EXPECT_EQ(parsed.server.ToString(), "127.0.0.1:7777");
    EXPECT_TRUE(parsed.hasPassword);
    EXPECT_EQ(parsed.password, "secret");

    BitStream init;
    ClientInitMessage message;
    // The relayed flag stays off: the client gets the plain form with no prefix, since the prefix
    // exists to tell a server which client is meant.
    message.player = 4;
    message.batches = { 1, 2 };
    WriteClientInit(init, message);
    proxy->Send(&init, kPriorityHigh, kReliableOrdered, 0, request.from, false);
    ASSERT_TRUE(RunUntil([&] { return client->IsClient(); }));
    EXPECT_EQ(client->GetPlayerID(), 4);
    EXPECT_EQ(client->GetServerAddress(), proxy.Address());

    NetworkView* view = Make<NetworkView>(kNetworkViewClassID);
    NetworkViewID id;
    id.SetAllocatedID(60);
    view->SetViewID(id);
    // The view is given the client's own address as owner, so that this client is the one that
    // sends its state.
    view->SetOwnerAddress(client->GetPeer()->GetInternalID());
    client->AddNetworkView(view->GetListNode());
    // The view's state goes to the proxy, which stands for the server now.
    RealTime() += 1.0;
    ReceivedPacket state;
    // Each step moves the game time on by 0.1, so that a send becomes due. A packet with another
    // id is taken and dropped, and the polling continues.
    ASSERT_TRUE(PollUntil([&] { Frame(); RealTime() += 0.1; }, [&] {
        return Take(proxy.peer, state) && (state.Id() == kProxyToServer || state.Id() == kTimestampMessage);
    }));
    // The state arrives from the same address as the first request, so it uses the connection that
    // was already open.
    EXPECT_EQ(state.from, request.from);
}

TEST_F(NetworkServicesTest, PublicAddressTestWithoutServerAnswersFourAtOnce)
{
    FakeInterfaces interfaces({ "203.0.113.5" });
    TestTester tester;
    NetworkManager* manager = MakeManager();
    manager->SetConnTesterAddress(tester.Address());
    // There is an outside address but no server whose port could be tried, so the answer is final
    // at once. The tester is pumped below to show that nobody contacted it.
    EXPECT_EQ(manager->TestConnection(false, false), kConnTestPublicIPNoServerStarted);
    EXPECT_EQ(manager->TestConnection(false, false), kConnTestPublicIPNoServerStarted) << "cached";
    tester.Pump();
    EXPECT_EQ(tester.connections, 0);
}

TEST_F(NetworkServicesTest, ForcedNATTestMapsEveryTypeTheTesterReports)
{
    TesterClockScope clock;
    FakeInterfaces interfaces({ "203.0.113.5" });
    TestTester tester;
    NetworkManager* manager = MakeManager();
    manager->SetConnTesterAddress(tester.Address());
    struct Case
    {
        int natType;
        int result;
    };
    // The result codes are not in the order of the NAT types: type 1 gives 7 and type 3 gives 5.
    // Each pair has to be listed, since no offset would fit them all.
    const Case cases[] = { { 0, 2 }, { 1, 7 }, { 2, 8 }, { 3, 5 }, { 4, 6 } };
    for (const Case& row : cases)
    {
        tester.natType = row.natType;
        // The second argument forces a new test. Without it, the rows after the first would get
        // the stored result of the row before.
        EXPECT_EQ(manager->TestConnection(true, true), -1) << row.natType;
        EXPECT_TRUE(RunWith(tester, [&] { return manager->GetConnectionTestStatus() != -1; })) << row.natType;
        EXPECT_EQ(manager->GetConnectionTestStatus(), row.result) << row.natType;
        EXPECT_EQ(manager->TestConnection(true, false), row.result) << "cached until forced";
        // A finished test must return to mode 0 and shut its peer down, so that the next row
        // starts with a fresh connection.
        EXPECT_EQ(manager->GetConnectionTester()->GetTestMode(), 0);
        EXPECT_FALSE(manager->GetConnectionTester()->GetPeer()->IsActive());
    }
    // One request for each of the five forced tests; the unforced calls in between were answered
    // from the stored result.
    EXPECT_EQ(tester.natRequests, 5);
}

TEST_F(NetworkServicesTest, TestingEveryFrameStartsOneTest)
{
    TesterClockScope clock;
    TestTester tester;
    // A silent tester keeps the test running for the whole of this case, so each further call
    // meets a test in progress.
    tester.natType = -1;
    NetworkManager* manager = MakeManager();
    manager->SetConnTesterAddress(tester.Address());
    ASSERT_EQ(manager->TestConnection(true, false), -1);
    // The call sits inside the condition, so it is made at every polling step, including those
    // before the tester's connection is up.
    ASSERT_TRUE(RunWith(tester, [&] {
        EXPECT_EQ(manager->TestConnection(true, false), -1);
        return tester.natRequests == 1;
    }));
    for (int i = 0; i < 50; ++i)
    {
        Frame();
        tester.Pump();
        EXPECT_EQ(manager->TestConnection(true, false), -1);
        // Forcing does not restart a running test either: it overrides a stored result, not a test
        // in progress.
        EXPECT_EQ(manager->TestConnection(true, true), -1);
    }
    EXPECT_EQ(tester.connections, 1);
    EXPECT_EQ(tester.natRequests, 1);
}

TEST_F(NetworkServicesTest, AnErrorIsKeptForSixtySecondsThenATestStartsAgain)
{
    TesterClockScope clock;
    NetworkTestLog log;
    TestTester tester;
    tester.natType = 9; // no such type
    NetworkManager* manager = MakeManager();
    manager->SetConnTesterAddress(tester.Address());
    ASSERT_EQ(manager->TestConnection(true, true), -1);
    ASSERT_TRUE(RunWith(tester, [&] { return manager->GetConnectionTestStatus() == -2; }));
    EXPECT_TRUE(log.Contains("Connection Tester returned invalid NAT type."));

    TesterTime() += 59.0;
    // At 59 seconds the stored error wins even over a forced call, which spares the tester a
    // stream of retries.
    EXPECT_EQ(manager->TestConnection(true, true), -2);
    for (int i = 0; i < 20; ++i)
    {
        Frame();
        tester.Pump();
    }
    EXPECT_EQ(tester.connections, 1) << "nothing is sent within the 60 seconds";

    // 59 + 2 = 61 seconds since the error, just past the limit, so the same call now starts a
    // test.
    TesterTime() += 2.0;
    tester.natType = 3;
    EXPECT_EQ(manager->TestConnection(true, true), -1);
    EXPECT_TRUE(RunWith(tester, [&] { return manager->GetConnectionTestStatus() == 5; }));
    EXPECT_EQ(tester.connections, 2);
}

TEST_F(NetworkServicesTest, SilentTesterEndsTheTestWithAnErrorAfterSixtySeconds)
{
    TesterClockScope clock;
    NetworkTestLog log;
    TestTester tester;
    tester.natType = -1;
    NetworkManager* manager = MakeManager();
    manager->SetConnTesterAddress(tester.Address());
    ASSERT_EQ(manager->TestConnection(true, false), -1);
    ASSERT_TRUE(RunWith(tester, [&] { return tester.natRequests == 1; }));
    // Exactly 60 seconds must still count as running, so the comparison is strict; the half second
    // added below takes it to 60.5. The time is checked in the manager's frame, which is why a
    // Frame follows each step.
    TesterTime() += 60.0;
    Frame();
    EXPECT_EQ(manager->GetConnectionTestStatus(), -1) << "60 seconds are not yet past";
    TesterTime() += 0.5;
    Frame();
    EXPECT_EQ(manager->GetConnectionTestStatus(), -2);
    EXPECT_TRUE(log.Contains("Timeout during connection test"));
    EXPECT_EQ(manager->GetConnectionTester()->GetTestMode(), 0);
    Frame();
    EXPECT_EQ(manager->GetConnectionTestStatus(), -1) << "the kept status follows the one frame of -2";

    // The timed-out test's peer went quiet, so a new test connects afresh and completes.
    EXPECT_FALSE(manager->GetConnectionTester()->GetPeer()->IsActive());
    tester.natType = 1;
    // The clock has not moved since the timeout, yet the test starts. Unlike the refused NAT type
    // above, a timeout does not hold off the next test for 60 seconds.
    EXPECT_EQ(manager->TestConnection(true, true), -1);
    EXPECT_TRUE(RunWith(tester, [&] { return manager->GetConnectionTestStatus() == 7; }));
    EXPECT_EQ(tester.connections, 2);
}

TEST_F(NetworkServicesTest, PublicAddressTestAsksForTheGamePortAndHearsTheOutcome)
{
    struct Case
    {
        bool blockPort;
        int result;
    };
    // A tester that connects to the port gives 2, and one that reports the port as blocked gives
    // 3.
    const Case cases[] = { { false, 2 }, { true, 3 } };
    // One private and one outside address: the outside one is enough for the test to go ahead, and
    // it need not come first.
    FakeInterfaces interfaces({ "192.168.1.10", "203.0.113.5" });
    for (const Case& row : cases)
    {
        TestTester tester;
        tester.blockPort = row.blockPort;
        NetworkManager* server = MakeServer();
        server->SetConnTesterAddress(tester.Address());
        ASSERT_EQ(server->TestConnection(false, false), -1);
        EXPECT_TRUE(RunWith(tester, [&] { return server->GetConnectionTestStatus() != -1; })) << row.result;
        EXPECT_EQ(server->GetConnectionTestStatus(), row.result);
        // The tester must be asked about the port the game server listens on, not about the port
        // of the connection test's own peer.
        EXPECT_EQ(tester.requestedPort, PortOf(server));
        EXPECT_EQ(tester.natRequests, 0);
        server->Disconnect(0, true);
    }
}

TEST_F(NetworkServicesTest, PingsRunOneAtATimeOnThePingThread)
{
    // Pings that nobody answers keep the thread busy for their whole second.
    uint16_t sinkPort = 0;
    const int sink = UdpOnLoopback(sinkPort);
    ASSERT_GE(sink, 0);
    // The port is stored before the opener is installed and before any ping is queued, because the
    // ping thread reads it when it opens its socket.
    SilentSinkPort() = sinkPort;
    SetPingSocketOpener(&OpenSilentPingSocket);
    NetworkManager* manager = MakeManager();
    Ping* first = CreatePing("127.0.0.1");
    Ping* second = CreatePing("127.0.0.1");
    manager->PingWrapper(first);
    manager->PingWrapper(second);
    // The first ping is already with the thread and no longer counts as queued, so one remains.
    EXPECT_EQ(manager->GetQueuedPingCount(), 1u);
    EXPECT_TRUE(RunUntil([&] { return first->GetIsDone(); }));
    // The second ping starts only after the first has ended and then has its own second to wait,
    // so it cannot be done yet. Pings run side by side would finish together and fail here.
    EXPECT_FALSE(second->GetIsDone());
    EXPECT_TRUE(RunUntil([&] { return second->GetIsDone(); }));
    // A ping without an answer still becomes done, and its time of -1 tells it apart from a
    // measured one.
    EXPECT_EQ(first->GetTime(), -1);
    EXPECT_EQ(second->GetTime(), -1);
    EXPECT_EQ(manager->GetQueuedPingCount(), 0u);
    // The references are dropped only after both pings have been waited for and the queue has been
    // seen empty.
    first->Release();
    second->Release();
    // The opener is process-wide and would otherwise send later pings to a port whose socket is
    // closed on the next line.
    SetPingSocketOpener(nullptr);
    close(sink);
}

} // namespace NetworkServicesTests
