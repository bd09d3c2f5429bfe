// Tests of a peer against hostile senders on loopback: raw sockets that write the wire by hand,
// datagrams given a player's source address, peers that send the transport's own
// notifications, flood the queue or the log, never finish the handshake, hold our messages back
// for ever or forge a host's answers.
#include "External/UDPTransport/TransportPeer.h"

#include "External/UDPTransport/ReliabilityLayer.h"
#include "External/UDPTransport/TransportTestSupport.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Floods of what a stranger or a player can send, twenty seconds of the peer's clock each, from
// one address and (a stranger's) from four thousand: the log grows by at most 20 KB a second
// under each, and each kind is still reported.
TEST(TransportPeerHostile, NoFloodGrowsTheLogByMoreThanTwentyKilobytesASecond)
{
    ManualClockScope clock;
    GetPeerLogBudget().Reset();
    LoopbackPeer server;
    RawPeer player(server.Port());
    ASSERT_TRUE(player.Handshake());
    const std::vector<uint8_t> keepAlive = player.Datagram({ 0 });
    server->ProcessDatagram(player.Address(), keepAlive.data(), keepAlive.size());
    ASSERT_TRUE(server->IsConnected(player.Address()));

    std::vector<uint8_t> protocolOne = RawPeer::Request(7, 0);
    protocolOne[10] = 1;
    std::vector<uint8_t> cutShort = RawPeer::Request(7, 0);
    cutShort.resize(20);
    std::vector<uint8_t> pong = Offline({ 5 });
    pong.resize(pong.size() + 16, 1);
    struct Flood
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool fromPlayer;
        bool logged;
    };
    const Flood floods[] = {
        { "a byte that is no transport message", { 0x01 }, false, true },
        { "a request of protocol 1", protocolOne, false, true },
        { "a request cut short", cutShort, false, true },
        { "offline id 99", Offline({ 99 }), false, true },
        { "a ping without its padding", Offline({ 4, 0, 0, 0, 0, 0, 0, 0, 1, 0 }), false, true },
        { "a pong nobody asked for", pong, false, false },
        { "the player's address without its token", player.Datagram(RawPeer::Unreliable({ 200 }), 0), true, true },
        { "the player's malformed datagrams", player.Datagram({ 0x00, 0x40, 0x00, 0x01, 0xAA }), true, true },
        { "the player's transport notifications", player.Datagram(RawPeer::Unreliable({ kIDConnectionLost })), true, true },
    };
    const uint64_t kSeconds = 20;
    for (const Flood& flood : floods)
    {
        for (uint32_t addresses : { 1u, 4096u })
        {
            if (flood.fromPlayer && addresses > 1)
                continue;
            GetPeerLogBudget().Reset();
            NetworkTestLog log;
            uint32_t sent = 0;
            for (uint64_t step = 0; step < kSeconds * 100; ++step)
            {
                clock.Advance(10);
                if (step % 100 == 0)
                    server->ProcessDatagram(player.Address(), keepAlive.data(), keepAlive.size());
                for (int i = 0; i < 20; ++i, ++sent)
                {
                    SystemAddress from = player.Address();
                    if (!flood.fromPlayer)
                        from.port = static_cast<uint16_t>(20000 + sent % addresses);
                    server->ProcessDatagram(from, flood.bytes.data(), flood.bytes.size());
                }
            }
            const double bytesPerSecond = static_cast<double>(log.Text().size()) / kSeconds;
            EXPECT_LE(bytesPerSecond, 20000.0) << flood.name << " from " << addresses << " addresses";
            EXPECT_EQ(flood.logged, !log.GetLines().empty()) << flood.name << " from " << addresses << " addresses";
        }
    }
    EXPECT_TRUE(server->IsConnected(player.Address()));
    GetPeerLogBudget().Reset();
}

// One host keeps forty handshakes pending from as many ports, each echoing its cookie and never
// sending the token, renewed as they time out; a real player beside them gets in every time,
// on a server with four slots and on one with sixty-four, none taken.
TEST(TransportPeerHostile, ARealPlayerGetsInBesideFortyPendingHandshakesFromOneHost)
{
    ManualClockScope clock;
    NetworkTestLog log;
    for (uint16_t slots : { 4, 64 })
    {
        LoopbackPeer server(slots + 2, slots);
        std::vector<std::unique_ptr<RawPeer> > holders;
        for (int i = 0; i < 40; ++i)
            holders.emplace_back(new RawPeer(server.Port()));
        int admitted = 0;
        const int kTries = 18;
        for (int attempt = 0; attempt < kTries; ++attempt)
        {
            // Every fifth of a handshake's life the holders ask again; past its end they hold new ones.
            if (attempt % 3 == 0)
            {
                clock.Advance(5000);
                for (size_t i = 0; i < holders.size(); ++i)
                    ASSERT_TRUE(holders[i]->HandshakeAmongOthers(1000 + i)) << "holder " << i;
            }
            LoopbackPeer player(2, 0);
            ASSERT_TRUE(player->Connect("127.0.0.1", server.Port(), nullptr, 0));
            ReceivedPacket answer;
            ASSERT_TRUE(WaitForPacket(player.peer, answer)) << slots << " slots, try " << attempt;
            if (answer.Id() != kIDConnectionRequestAccepted)
                continue;
            ReceivedPacket incoming;
            ASSERT_TRUE(WaitForId(server.peer, kIDNewIncomingConnection, &incoming));
            EXPECT_EQ(player.Address(), incoming.from);
            ++admitted;
            player->CloseConnection(server.Address(), true);
            ASSERT_TRUE(WaitForId(server.peer, kIDDisconnectionNotification));
        }
        EXPECT_GE(admitted, 16) << slots << " slots";
        EXPECT_EQ(0, server->NumberOfConnections());
    }
}

// Pending handshakes take no slot, so two may wait for the last one: the first to complete takes
// it, and the second is refused when it completes (its nonce and reason 18), never a connection.
TEST(TransportPeerHostile, AHandshakeThatFindsEverySlotTakenWhenItCompletesIsRefused)
{
    LoopbackPeer server(4, 1);
    RawPeer first(server.Port()), second(server.Port());
    ASSERT_TRUE(first.Handshake(1));
    ASSERT_TRUE(second.Handshake(2));
    ASSERT_TRUE(first.Send(first.Datagram({ 0 })));
    ASSERT_TRUE(WaitForId(server.peer, kIDNewIncomingConnection));
    ASSERT_TRUE(second.Send(second.Datagram({ 0 })));
    std::vector<uint8_t> answer;
    ASSERT_TRUE(second.ReceiveOffline(answer, 3));
    std::vector<uint8_t> expected = { 3 };
    RawPeer::PutU64(expected, RawPeer::kNonce);
    expected.push_back(kIDNoFreeIncomingConnections);
    EXPECT_EQ(Offline(expected), answer);
    EXPECT_FALSE(server->IsConnected(second.Address(), true));
    EXPECT_TRUE(server->IsConnected(first.Address()));
    EXPECT_EQ(1, server->NumberOfConnections());
}

namespace
{
// The call's number in bytes 1 to 4.
void Number(std::vector<char>& call, uint32_t number)
{
    for (int i = 0; i < 4; ++i)
        call[1 + i] = static_cast<char>(number >> (24 - 8 * i));
}

// Takes the calls (id 200) the peer has now, checking that they come in order.
void TakeCalls(TransportPeer* peer, const std::vector<uint32_t>& expected, size_t& next)
{
    while (Packet* packet = peer->Receive())
    {
        if (packet->data[0] == 200)
        {
            EXPECT_LT(next, expected.size());
            if (next < expected.size())
            {
                EXPECT_EQ(expected[next], RawPeer::GetU32(packet->data, packet->length, 1));
            }
            ++next;
        }
        peer->DeallocatePacket(packet);
    }
}
} // namespace

// Eight peers hold the server's messages back from their first datagram on and acknowledge
// nothing, while the server sends every player 40 MB of calls (the honest player as fast as it
// takes them): what waits for the holders stays well within 150 MB, the honest player gets
// every call, and once they have held for 30 s the holders are closed, each with its reason,
// and the honest player stays.
TEST(TransportPeerHostile, EightHoldersPinAFewMegabytesEachAndAreClosedAfterThirtySeconds)
{
    ManualClockScope clock;
    NetworkTestLog log;
    LoopbackPeer server(16, 16), honest;
    ASSERT_TRUE(ConnectPair(honest, server));
    std::vector<std::unique_ptr<RawPeer> > holders;
    const std::vector<uint8_t> hold = { 1 << 5 }; // no acknowledgement, hold sequence 1
    for (int i = 0; i < 8; ++i)
    {
        holders.emplace_back(new RawPeer(server.Port()));
        ASSERT_TRUE(holders.back()->Handshake(100 + i));
        ASSERT_TRUE(holders.back()->Send(holders.back()->Datagram(hold)));
        ASSERT_TRUE(WaitForId(server.peer, kIDNewIncomingConnection));
    }
    const size_t memoryBefore = GetMemoryManager().GetTotalAllocatedMemory();
    std::vector<char> call(64 * 1024, 'c');
    call[0] = static_cast<char>(200);
    const uint32_t kCalls = 640;
    std::vector<uint32_t> sentToHonest;
    size_t honestTook = 0;
    uint32_t refusedToHolders = 0;
    size_t mostMemory = 0;
    for (uint32_t i = 0; i < kCalls; ++i)
    {
        // The honest player is sent what it can take: 2 MB at most wait for it.
        ASSERT_TRUE(PollUntil([] { TransportSleep(1); }, [&] {
            TakeCalls(honest.peer, sentToHonest, honestTook);
            return honestTook + 32 >= i;
        }));
        Number(call, i);
        ASSERT_TRUE(server->Send(call.data(), static_cast<int>(call.size()), kPriorityHigh, kReliableOrdered, 0, honest.Address(), false)) << i << "\n" << log.Text();
        sentToHonest.push_back(i);
        for (const auto& holder : holders)
            refusedToHolders += server->Send(call.data(), static_cast<int>(call.size()), kPriorityHigh, kReliableOrdered, 0, holder->Address(), false) ? 0 : 1;
        TakeCalls(honest.peer, sentToHonest, honestTook);
        mostMemory = std::max(mostMemory, GetMemoryManager().GetTotalAllocatedMemory());
    }
    ASSERT_TRUE(PollUntil([] { TransportSleep(1); }, [&] {
        TakeCalls(honest.peer, sentToHonest, honestTook);
        return honestTook == kCalls;
    })) << honestTook;
    EXPECT_LE(mostMemory, memoryBefore + (150u << 20));
    EXPECT_GT(refusedToHolders, 8 * kCalls / 2);
    EXPECT_EQ(8, log.Count("while it holds our messages back")) << "one line a holder";

    // Thirty seconds on, a second at a time, with every peer heard from each second.
    TransportStatistics heard;
    for (int second = 0; second < 31; ++second)
    {
        ASSERT_TRUE(server->GetStatistics(honest.Address(), heard));
        const uint64_t before = heard.datagramsReceived;
        clock.Advance(1000);
        for (const auto& holder : holders)
            ASSERT_TRUE(holder->Send(holder->Datagram(hold)));
        ASSERT_TRUE(PollUntil([] { TransportSleep(1); }, [&] { return server->GetStatistics(honest.Address(), heard) && heard.datagramsReceived > before; }));
    }
    ASSERT_TRUE(PollUntil([] { TransportSleep(1); }, [&] { return server->NumberOfConnections() == 1; })) << log.Text();
    EXPECT_EQ(8, log.Count("it held our messages back for more than 30 s"));
    EXPECT_TRUE(server->IsConnected(honest.Address()));
}

// A burst of 80 sends of 1 MB, to a receiver that reads as they come and to one that reads
// nothing until the burst is over: the sends past the send bound are refused (Send is false,
// with one line), the connection stays, and every send taken arrives, in order.
TEST(TransportPeerHostile, ABurstPastTheSendBoundIsRefusedAndEverySendTakenArrives)
{
    for (bool readsAsItGoes : { true, false })
    {
        const char* name = readsAsItGoes ? "a receiver that reads as they come" : "a receiver paused through the burst";
        NetworkTestLog log;
        LoopbackPeer server, client;
        ASSERT_TRUE(ConnectPair(client, server));
        std::vector<char> message(1u << 20, 'm');
        message[0] = static_cast<char>(200);
        std::vector<uint32_t> taken;
        size_t received = 0;
        for (uint32_t i = 0; i < 80; ++i)
        {
            Number(message, i);
            if (client->Send(message.data(), static_cast<int>(message.size()), kPriorityHigh, kReliableOrdered, 0, server.Address(), false))
                taken.push_back(i);
            if (readsAsItGoes)
                TakeCalls(server.peer, taken, received);
        }
        EXPECT_GE(taken.size(), 60u) << name;
        ASSERT_TRUE(PollUntil([] { TransportSleep(1); }, [&] {
            TakeCalls(server.peer, taken, received);
            return received == taken.size();
        })) << name << ": " << received << " of " << taken.size();
        EXPECT_EQ(taken.size() < 80 ? 1 : 0, log.Count("refused a send of 1048576 bytes")) << name;
        EXPECT_FALSE(log.Contains("closed the connection")) << name;
        EXPECT_TRUE(client->IsConnected(server.Address())) << name;
        EXPECT_EQ(1, server->NumberOfConnections()) << name;
    }
}

// A host written by hand answers a connect, and a forger that knows only its address sends
// answers from there without the request's nonce: a cookie, an acceptance that would open a
// connection, refusals that would end the connect, in the new layout and the old. None changes
// anything; the host's own answers, with the nonce, are taken.
TEST(TransportPeerHostile, ForgedAnswersWithoutTheRequestsNonceChangeNothing)
{
    ManualClockScope clock;
    LoopbackPeer client;
    RawPeer host(client.Port()); // the host's socket; it writes to the client
    const SystemAddress hostAddress = host.Address();
    ASSERT_TRUE(client->Connect("127.0.0.1", host.port, nullptr, 0));
    std::vector<uint8_t> request;
    ASSERT_TRUE(host.ReceiveOffline(request, 1));
    ASSERT_EQ(37u, request.size());
    const uint64_t nonce = RawPeer::GetU64(request, 19);
    const uint64_t wrong = nonce ^ 1;
    auto answer = [](uint8_t id, uint64_t withNonce, const std::vector<uint8_t>& fields) {
        std::vector<uint8_t> bytes = { id };
        RawPeer::PutU64(bytes, withNonce);
        bytes.insert(bytes.end(), fields.begin(), fields.end());
        return Offline(bytes);
    };
    std::vector<uint8_t> acceptance; // GUID, the client's address, the token
    RawPeer::PutU64(acceptance, 0x600D);
    const std::vector<uint8_t> clientAddress = { 0x80, 0xFF, 0xFF, 0xFE, static_cast<uint8_t>(client.Port() >> 8), static_cast<uint8_t>(client.Port()) };
    acceptance.insert(acceptance.end(), clientAddress.begin(), clientAddress.end());
    RawPeer::PutU64(acceptance, 0x70CE);
    std::vector<uint8_t> cookie;
    RawPeer::PutU64(cookie, 0xC00C1E);
    std::vector<uint8_t> oldAcceptance = { 2 };
    oldAcceptance.insert(oldAcceptance.end(), acceptance.begin(), acceptance.end());
    const std::vector<std::vector<uint8_t> > forged = {
        answer(6, wrong, cookie),
        answer(2, wrong, acceptance),
        answer(3, wrong, { kIDInvalidPassword }),
        answer(3, 0, { kIDNoFreeIncomingConnections }),
        Offline(oldAcceptance),
        Offline({ 3, kIDInvalidPassword }),
    };
    for (const std::vector<uint8_t>& bytes : forged)
        client->ProcessDatagram(hostAddress, bytes.data(), bytes.size());
    EXPECT_EQ(nullptr, client->Receive());
    EXPECT_FALSE(client->IsConnected(hostAddress));
    EXPECT_TRUE(client->IsConnected(hostAddress, true)) << "the connect goes on";
    clock.Advance(500);
    ASSERT_TRUE(host.ReceiveOffline(request, 1));
    EXPECT_EQ(0u, RawPeer::GetU64(request, 28)) << "the forged cookie was taken";

    // The host's cookie, with the nonce, comes back in the next request; then its acceptance.
    ASSERT_TRUE(host.Send(answer(6, nonce, cookie)));
    ASSERT_TRUE(host.ReceiveOffline(request, 1));
    EXPECT_EQ(0xC00C1Eu, RawPeer::GetU64(request, 28));
    ASSERT_TRUE(host.Send(answer(2, nonce, acceptance)));
    ReceivedPacket packet;
    ASSERT_TRUE(WaitForPacket(client.peer, packet));
    EXPECT_EQ(kIDConnectionRequestAccepted, packet.Id());
    EXPECT_TRUE(client->IsConnected(hostAddress));

    // Once connected, a refusal ends the connection only with the nonce: the host's word when
    // its slots filled while the handshake completed.
    for (const std::vector<uint8_t>& bytes : forged)
        client->ProcessDatagram(hostAddress, bytes.data(), bytes.size());
    EXPECT_EQ(nullptr, client->Receive());
    EXPECT_TRUE(client->IsConnected(hostAddress));
    ASSERT_TRUE(host.Send(answer(3, nonce, { kIDNoFreeIncomingConnections })));
    ASSERT_TRUE(WaitForPacket(client.peer, packet));
    EXPECT_EQ(kIDNoFreeIncomingConnections, packet.Id());
    EXPECT_FALSE(client->IsConnected(hostAddress, true, true));
}
