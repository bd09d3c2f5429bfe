// Tests of a peer against hostile senders on loopback: raw sockets that write the wire by hand,
// datagrams given a player's source address, peers that send the transport's own
// notifications, flood the queue or never finish the handshake.
#include "External/UDPTransport/TransportPeer.h"

#include "External/UDPTransport/ReliabilityLayer.h"
#include "External/UDPTransport/TransportTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace TransportTest;

namespace
{
// Every packet the peer has now, ids in order.
std::vector<uint8_t> DrainIds(TransportPeer* peer)
{
    std::vector<uint8_t> ids;
    while (Packet* packet = peer->ReceiveIgnoreRPC())
    {
        ids.push_back(packet->data[0]);
        peer->DeallocatePacket(packet);
    }
    return ids;
}

// Waits until the sender has had every message it sent to `to` acknowledged.
bool WaitAcknowledged(TransportPeer* sender, const SystemAddress& to)
{
    return PollUntil([] { TransportSleep(1); }, [&] {
        TransportStatistics statistics;
        return sender->GetStatistics(to, statistics) && statistics.messagesQueued == 0 && statistics.messagesUnacknowledged == 0;
    });
}
} // namespace

TEST(TransportPeerHostile, ADatagramWithAPlayersAddressButNotItsTokenIsDropped)
{
    NetworkTestLog log;
    LoopbackPeer server, client;
    ASSERT_TRUE(ConnectPair(client, server));
    RawPeer forger(server.Port());
    // What an off-path sender can write: the player's address (given here as the datagram's
    // source), the layout, and a token it has to guess. Message 20 would make the server drop
    // the player; 200 would reach the application.
    const std::vector<uint8_t> forged[] = {
        forger.Datagram(RawPeer::Unreliable({ kIDConnectionLost }), 0),
        forger.Datagram(RawPeer::Unreliable({ 200, 1 }), 0x0123456789ABCDEFull),
        forger.Datagram({ 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 200, 2 }, 1),
    };
    for (const std::vector<uint8_t>& datagram : forged)
        server->ProcessDatagram(client.Address(), datagram.data(), datagram.size());
    EXPECT_EQ(std::vector<uint8_t>(), DrainIds(server.peer));
    EXPECT_EQ(1, server->NumberOfConnections());
    EXPECT_EQ(1, log.Count("without the connection's session token")) << "the log is rate-limited per connection";

    // The player itself still gets through.
    const char message[] = { static_cast<char>(200), 3 };
    ASSERT_TRUE(client->Send(message, 2, kPriorityHigh, kReliableOrdered, 0, server.Address(), false));
    ReceivedPacket packet;
    ASSERT_TRUE(WaitForId(server.peer, 200, &packet));
    EXPECT_EQ(client.Address(), packet.from);
}

TEST(TransportPeerHostile, APeerSendingTheTransportsNotificationsIsRefused)
{
    NetworkTestLog log;
    LoopbackPeer server;
    RawPeer raw(server.Port());
    ASSERT_TRUE(raw.Handshake());
    std::vector<std::vector<uint8_t> > notifications;
    // 19 alone is the peer's own disconnection, which the transport reads itself; it comes last.
    for (uint8_t id = kIDConnectionRequestAccepted; id <= 25; ++id)
        if (id != kIDDisconnectionNotification)
            notifications.push_back({ id });
    notifications.push_back({ 74, 1 });
    // Behind a time stamp too: the application reads the id after it.
    notifications.push_back({ kIDTimestamp, 0, 0, 0, 0, 0, 0, 0, 1, kIDConnectionLost });
    notifications.push_back({ kIDTimestamp, 0, 0, 0, 0, 0, 0, 0, 1, kIDDisconnectionNotification });
    for (const std::vector<uint8_t>& message : notifications)
        ASSERT_TRUE(raw.Send(raw.Datagram(RawPeer::Unreliable(message))));
    // An application message after them shows they were all read.
    ASSERT_TRUE(raw.Send(raw.Datagram(RawPeer::Unreliable({ 200, 9 }))));
    std::vector<uint8_t> ids;
    ASSERT_TRUE(PollUntil([&] { TransportSleep(1); }, [&] {
        const std::vector<uint8_t> more = DrainIds(server.peer);
        ids.insert(ids.end(), more.begin(), more.end());
        return !ids.empty() && ids.back() == 200;
    }));
    EXPECT_EQ((std::vector<uint8_t>{ kIDNewIncomingConnection, 200 }), ids);
    EXPECT_EQ(1, server->NumberOfConnections());
    ASSERT_TRUE(raw.Send(raw.Datagram(RawPeer::Unreliable({ kIDDisconnectionNotification }))));
    ReceivedPacket packet;
    ASSERT_TRUE(WaitForPacket(server.peer, packet));
    EXPECT_EQ(kIDDisconnectionNotification, packet.Id());
    EXPECT_GE(log.Count("it is the transport's own notification"), 1);
}

TEST(TransportPeerHostile, AFloodsVictimGetsEveryMessageItWasAcknowledgedFor)
{
    LoopbackPeer server, flooder, victim;
    ASSERT_TRUE(ConnectPair(flooder, server));
    ASSERT_TRUE(ConnectPair(victim, server));
    // The server's main thread takes nothing while the flooder sends more than its share of the
    // queue and the victim sends its messages.
    const uint32_t floodCount = 6000, victimCount = 200;
    std::vector<char> big(1024, 'f');
    big[0] = static_cast<char>(201);
    for (uint32_t i = 0; i < floodCount; ++i)
        ASSERT_TRUE(flooder->Send(big.data(), static_cast<int>(big.size()), kPriorityHigh, kReliableOrdered, 0, server.Address(), false));
    for (uint32_t i = 0; i < victimCount; ++i)
    {
        const char message[] = { static_cast<char>(200), static_cast<char>(i) };
        ASSERT_TRUE(victim->Send(message, 2, kPriorityHigh, kReliableOrdered, 0, server.Address(), false));
    }
    ASSERT_TRUE(WaitAcknowledged(victim.peer, server.Address()));
    TransportStatistics flood;
    ASSERT_TRUE(flooder->GetStatistics(server.Address(), flood));
    EXPECT_GT(flood.messagesQueued + flood.messagesUnacknowledged, 0u) << "the flooder should wait at its share of the queue";

    uint32_t fromVictim = 0, fromFlooder = 0;
    ASSERT_TRUE(PollUntil([] { TransportSleep(1); }, [&] {
        while (Packet* packet = server->Receive())
        {
            if (packet->data[0] == 200)
            {
                EXPECT_EQ(static_cast<uint8_t>(fromVictim), packet->data[1]);
                ++fromVictim;
            }
            fromFlooder += packet->data[0] == 201 ? 1 : 0;
            server->DeallocatePacket(packet);
        }
        return fromVictim == victimCount && fromFlooder == floodCount;
    })) << fromVictim << " of the victim's and " << fromFlooder << " of the flooder's messages";
    EXPECT_EQ(2, server->NumberOfConnections());
}

TEST(TransportPeerHostile, ASlotIsHeldOnlyByAPeerThatFinishedTheHandshake)
{
    ManualClockScope clock;
    NetworkTestLog log;
    LoopbackPeer server(4, 1);
    // Requests that never echo the cookie, with short noise after them, hold nothing.
    std::vector<std::unique_ptr<RawPeer> > strangers;
    for (int i = 0; i < 4; ++i)
    {
        strangers.emplace_back(new RawPeer(server.Port()));
        std::vector<uint8_t> answer;
        ASSERT_TRUE(strangers.back()->Send(RawPeer::Request(100 + i, 0)));
        ASSERT_TRUE(strangers.back()->ReceiveOffline(answer));
        EXPECT_EQ(6, answer[9]) << "a request without a cookie is answered with one";
        ASSERT_TRUE(strangers.back()->Send({ kConnectedDatagramMark, 0 }));
    }
    // A request with a guessed cookie, from an address whose owner never asked, is answered
    // with a cookie (to the owner) and holds nothing either.
    SystemAddress bystander;
    bystander.SetBinaryAddress("127.0.0.1", strangers[0]->port);
    const std::vector<uint8_t> guessed = RawPeer::Request(200, 0x1234567890ABCDEFull);
    server->ProcessDatagram(bystander, guessed.data(), guessed.size());
    EXPECT_FALSE(server->IsConnected(bystander, true));

    // One that echoes the cookie but never speaks on the connection is pending, then dropped.
    RawPeer silent(server.Port());
    ASSERT_TRUE(silent.Handshake());
    EXPECT_FALSE(server->IsConnected(silent.Address()));
    EXPECT_TRUE(server->IsConnected(silent.Address(), true));
    EXPECT_EQ(0, server->NumberOfConnections());
    ASSERT_TRUE(PollUntil([&] { clock.Advance(100); TransportSleep(1); }, [&] { return !server->IsConnected(silent.Address(), true); }));
    EXPECT_EQ(1, log.Count("did not finish its connection handshake"));

    // A connected peer whose every datagram is malformed is not kept alive by them.
    RawPeer malformed(server.Port());
    ASSERT_TRUE(malformed.Handshake());
    ASSERT_TRUE(malformed.Send(malformed.Datagram({ 0x00, 0x40, 0x00, 0x01, 0xAA })));
    ReceivedPacket packet;
    ASSERT_TRUE(WaitForId(server.peer, kIDNewIncomingConnection, &packet));
    EXPECT_EQ(malformed.port, packet.from.port);
    ASSERT_TRUE(WaitForId(server.peer, kIDConnectionLost, &packet, [&] {
        clock.Advance(100);
        malformed.Send(malformed.Datagram({ 0x00, 0x40, 0x00, 0x01, 0xAA }));
        TransportSleep(1);
    }));
    EXPECT_EQ(malformed.port, packet.from.port);
    EXPECT_GE(log.Count("connection lost: nothing heard for"), 1);

    // The one slot is free for a real player.
    LoopbackPeer client;
    EXPECT_TRUE(ConnectPair(client, server));
}

TEST(TransportPeerHostile, WideAcknowledgementRangesAcknowledgeOnlyWhatWasSent)
{
    NetworkTestLog log;
    LoopbackPeer server, client;
    ASSERT_TRUE(ConnectPair(client, server));
    RawPeer raw(server.Port());
    ASSERT_TRUE(raw.Handshake());
    ASSERT_TRUE(raw.Send(raw.Datagram({ 0 })));
    ASSERT_TRUE(WaitForId(server.peer, kIDNewIncomingConnection));
    // The server sends the raw peer messages numbered 0 to 99; the raw peer answers with
    // datagrams of sixteen ranges, each over every number but the first, so that nothing
    // acknowledged leaves the server's list, again and again, and one datagram of 255 ranges.
    for (int i = 0; i < 100; ++i)
    {
        const char message[] = { static_cast<char>(200), static_cast<char>(i) };
        ASSERT_TRUE(server->Send(message, 2, kPriorityHigh, kReliableOrdered, 0, raw.Address(), false));
    }
    TransportStatistics statistics;
    ASSERT_TRUE(PollUntil([] { TransportSleep(1); }, [&] { return server->GetStatistics(raw.Address(), statistics) && statistics.messagesQueued == 0 && statistics.messagesUnacknowledged == 100; }));
    std::vector<uint8_t> ranges = { 16 };
    for (int range = 0; range < 16; ++range)
        ranges.insert(ranges.end(), { 0, 0, 0, 1, 0xFF, 0xFF });
    std::vector<uint8_t> tooMany = { 255 };
    tooMany.resize(1 + 255 * 6, 0xFF);
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(raw.Send(raw.Datagram(ranges)));
    ASSERT_TRUE(raw.Send(raw.Datagram(tooMany)));
    // Meanwhile the other player's messages go both ways as before.
    const char message[] = { static_cast<char>(200), 7 };
    ASSERT_TRUE(client->Send(message, 2, kPriorityHigh, kReliableOrdered, 0, server.Address(), false));
    ASSERT_TRUE(WaitForId(server.peer, 200));
    ASSERT_TRUE(server->Send(message, 2, kPriorityHigh, kReliableOrdered, 0, client.Address(), false));
    ASSERT_TRUE(WaitForId(client.peer, 200));
    ASSERT_TRUE(PollUntil([] { TransportSleep(1); }, [&] { return log.Count("dropped a malformed datagram") >= 1; }));
    // The ranges acknowledged what they covered, once; the first message still waits.
    ASSERT_TRUE(server->GetStatistics(raw.Address(), statistics));
    EXPECT_EQ(1u, statistics.messagesUnacknowledged);
    EXPECT_EQ(2, server->NumberOfConnections());
}
