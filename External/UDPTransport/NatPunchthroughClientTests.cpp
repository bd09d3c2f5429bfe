/*
 * Runs the punch-through and type detection plug-ins on real peers talking over 127.0.0.1.
 * PunchPair connects a client to a peer acting as facilitator, and the tests then send hand-made
 * connect-at-time messages to the client and watch what comes out: pings at a plain UDP socket,
 * packets for the application, or log lines. The client has to be pumped through its receive call
 * while a test waits. Time-outs are reached by shifting the client's clock, not by waiting.
 */
#include "External/UDPTransport/NatPunchthroughClient.h"

#include "External/UDPTransport/NatTypeDetectionClient.h"
#include "External/UDPTransport/TransportTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace NatPunchthroughClientTests
{
using namespace UDPTransport;
using TransportTest::LoopbackPeer;
using TransportTest::ReceivedPacket;

// Atomic because a test changes it while the client may be reading its clock on another thread.
std::atomic<uint64_t> gClockOffset { 0 };
uint64_t OffsetClock()
{
    return GetWallClockTime() + gClockOffset.load();
}

// A client peer with the plug-in, connected to a peer that plays the facilitator.
struct PunchPair
{
    LoopbackPeer client { 4, 4 }; // takes connections too: a NAT-enabled server has players
    LoopbackPeer facilitator { 4, 4 };
    NatPunchthroughClient plugin;
    SystemAddress facilitatorSeenByClient;
    SystemAddress clientSeenByFacilitator;

    // Each side's address is taken from the packet the other received, as these are the addresses
    // that sends and the plug-in's sender check compare. The checks are EXPECT because gtest's
    // ASSERT macros return from the function, which a constructor does not allow.
    PunchPair()
    {
        client->AttachPlugin(&plugin);
        EXPECT_TRUE(client->Connect("127.0.0.1", facilitator.Port(), nullptr, 0));
        ReceivedPacket accepted, incoming;
        EXPECT_TRUE(TransportTest::WaitForId(client.peer, kIDConnectionRequestAccepted, &accepted));
        EXPECT_TRUE(TransportTest::WaitForId(facilitator.peer, kIDNewIncomingConnection, &incoming));
        facilitatorSeenByClient = accepted.from;
        clientSeenByFacilitator = incoming.from;
        plugin.SetFacilitator(facilitatorSeenByClient);
    }
    // The plug-in is declared after the client and so destroyed before it; without the detach the
    // client would keep a pointer to a dead object. The offset is global and must be back at 0 for
    // the next test.
    ~PunchPair()
    {
        client->SetClock(nullptr);
        gClockOffset = 0;
        client->DetachPlugin(&plugin);
    }
};

TEST(NatPunchthroughClientNet, RequestGoesOnlyToAConnectedFacilitator)
{
    PunchPair pair;
    SystemAddress stranger;
    stranger.SetBinaryAddress("127.0.0.1", 9);
    EXPECT_FALSE(pair.plugin.OpenNAT(PeerGUID{ 42 }, stranger));
    ASSERT_TRUE(pair.plugin.OpenNAT(PeerGUID{ 42 }, pair.facilitatorSeenByClient));
    ReceivedPacket request;
    ASSERT_TRUE(TransportTest::WaitForId(pair.facilitator.peer, kIDNatPunchthroughRequest, &request));
    ASSERT_EQ(request.bytes.size(), 9u);
    uint64_t guid = 0;
    // The GUID travels with its highest byte first, so 42 arrives as seven zero bytes and then 42.
    for (int i = 1; i < 9; ++i)
        guid = guid << 8 | request.bytes[i];
    EXPECT_EQ(guid, 42u);
}

TEST(NatPunchthroughClientNet, UnansweredPunchFailsWithTheAskingBitAfterTheTimeOut)
{
    PunchPair pair;
    // The sink only takes datagrams in and never answers, so no pong can end the attempt early.
    UdpTarget sink;
    ASSERT_GE(sink.descriptor, 0);
    const SystemAddress target = sink.Address();
    BitStream connectAt;
    NatPunchthroughClient::WriteConnectAtTime(connectAt, target, PeerGUID{ 77 }, true);
    ASSERT_TRUE(pair.facilitator->Send(&connectAt, kPriorityHigh, kReliableOrdered, 0, pair.clientSeenByFacilitator, false));

    // The client pings the target it was told of.
    EXPECT_TRUE(PollUntil([&] { pair.client->ReceiveIgnoreRPC(); TransportSleep(1); }, [&] { return sink.Received(); }));

    // The attempt has already started on the unshifted clock, so adding the full 10000 ms makes
    // the next Update see it as expired.
    gClockOffset = NatPunchthroughClient::kPunchTimeoutMilliseconds;
    pair.client->SetClock(&OffsetClock);
    ReceivedPacket failed;
    ASSERT_TRUE(TransportTest::WaitForPacket(pair.client.peer, failed, true));
    // Other packets may be delivered before the failure, so they are skipped.
    while (failed.Id() != kIDNatPunchthroughFailed)
        ASSERT_TRUE(TransportTest::WaitForPacket(pair.client.peer, failed, true));
    ASSERT_EQ(failed.bytes.size(), 2u);
    EXPECT_EQ(failed.bytes[1] & 0x80, 0x80) << "this end asked";
    EXPECT_EQ(failed.from, target);
}

TEST(NatPunchthroughClientNet, MalformedConnectRequestIsDropped)
{
    PunchPair pair;
    NetworkTestLog log;
    // The three bytes behind the id could not hold even the eight-byte GUID, so parsing must fail.
    const char cutShort[] = { static_cast<char>(kIDNatConnectAtTime), 1, 2, 3 };
    ASSERT_TRUE(pair.facilitator->Send(cutShort, sizeof(cutShort), kPriorityHigh, kReliableOrdered, 0, pair.clientSeenByFacilitator, false));
    EXPECT_TRUE(PollUntil([&] {
        Packet* packet = pair.client->ReceiveIgnoreRPC();
        if (packet != nullptr)
        {
            ADD_FAILURE() << "packet " << int(packet->data[0]) << " reached the application";
            pair.client->DeallocatePacket(packet);
        }
        TransportSleep(1);
    }, [&] { return log.Contains("NAT punch-through: dropped a malformed request of 4 bytes"); }));
}

// A connected peer that is not the facilitator (a player of a NAT-enabled server) names a
// target: nothing is sent there, however often it asks.
TEST(NatPunchthroughClientNet, ConnectRequestFromAConnectedPeerOtherThanTheFacilitatorIsRefused)
{
    PunchPair pair;
    NetworkTestLog log;
    LoopbackPeer player(4, 0);
    ASSERT_TRUE(player->Connect("127.0.0.1", pair.client.Port(), nullptr, 0));
    ReceivedPacket accepted;
    ASSERT_TRUE(TransportTest::WaitForId(player.peer, kIDConnectionRequestAccepted, &accepted, [&] { pair.client->ReceiveIgnoreRPC(); }));
    UdpTarget sink;
    ASSERT_GE(sink.descriptor, 0);
    BitStream connectAt;
    NatPunchthroughClient::WriteConnectAtTime(connectAt, sink.Address(), PeerGUID{ 77 }, true);
    // Twenty requests must still leave one log line, which the count below checks.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(player->Send(&connectAt, kPriorityHigh, kReliableOrdered, 0, accepted.from, false));
    EXPECT_TRUE(PollUntil([&] { pair.client->ReceiveIgnoreRPC(); TransportSleep(1); }, [&] { return log.Contains("which is not the facilitator in use"); }));
    // The facilitator's own request still works afterwards, and only it reaches the sink.
    for (int frame = 0; frame < 50; ++frame)
    {
        pair.client->ReceiveIgnoreRPC();
        TransportSleep(1);
    }
    // This has to be checked before the facilitator sends, because its request names the same
    // sink.
    EXPECT_FALSE(sink.Received()) << "a ping went to the address the player named";
    EXPECT_EQ(log.Count("which is not the facilitator in use"), 1);
    // The bytes are the same ones the player sent, so the sender alone decides the different
    // result.
    ASSERT_TRUE(pair.facilitator->Send(&connectAt, kPriorityHigh, kReliableOrdered, 0, pair.clientSeenByFacilitator, false));
    EXPECT_TRUE(PollUntil([&] { pair.client->ReceiveIgnoreRPC(); TransportSleep(1); }, [&] { return sink.Received(); }));
}

// The first call comes before the two peers are connected and must be refused; the same tester is
// accepted once ConnectPair has run.
TEST(NatPunchthroughClientNet, TypeDetectionAsksOnlyAConnectedTester)
{
    LoopbackPeer client(4, 0);
    LoopbackPeer tester(4, 4);
    NatTypeDetectionClient detection;
    client->AttachPlugin(&detection);
    EXPECT_FALSE(detection.DetectNATType(tester.Address()));
    ASSERT_TRUE(TransportTest::ConnectPair(client, tester));
    SystemAddress testerAddress;
    testerAddress.SetBinaryAddress("127.0.0.1", tester.Port());
    ASSERT_TRUE(detection.DetectNATType(testerAddress));
    ReceivedPacket request;
    ASSERT_TRUE(TransportTest::WaitForId(tester.peer, kIDNatTypeDetectionRequest, &request));
    EXPECT_EQ(request.bytes.size(), 1u);
    client->DetachPlugin(&detection);
}
} // namespace NatPunchthroughClientTests
