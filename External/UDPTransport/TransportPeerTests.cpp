// Tests of the peer over loopback: connecting and its refusals, delivery under simulated loss
// and reordering, disconnection and time-outs on a clock the test moves, time stamps between
// clocks that differ, and many peers on one.
#include "External/UDPTransport/TransportPeer.h"

#include "External/UDPTransport/ReliabilityLayer.h"
#include "External/UDPTransport/TransportPlugin.h"
#include "External/UDPTransport/TransportTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

using namespace TransportTest;

namespace
{
void WriteNumberedMessage(BitStream& stream, uint8_t id, uint32_t number, size_t filler)
{
    stream.Reset();
    stream.WriteUInt8(id);
    stream.WriteUInt32(number);
    for (size_t i = 0; i < filler; ++i)
        stream.WriteUInt8(static_cast<uint8_t>(number + i));
}

uint32_t ReadNumber(const ReceivedPacket& packet)
{
    return static_cast<uint32_t>(packet.bytes[1]) << 24 | static_cast<uint32_t>(packet.bytes[2]) << 16 | static_cast<uint32_t>(packet.bytes[3]) << 8 | packet.bytes[4];
}
} // namespace

TEST(TransportPeerNet, ConnectsOrIsRefusedWithTheReasonsCode)
{
    struct Case { const char* name; const char* password; bool fullServer; bool clientSecure; uint8_t clientSees; };
    const Case cases[] = {
        { "right password", "secret", false, false, kIDConnectionRequestAccepted },
        { "wrong password", "secreT", false, false, kIDInvalidPassword },
        { "no password", nullptr, false, false, kIDInvalidPassword },
        { "no free incoming connection", "secret", true, false, kIDNoFreeIncomingConnections },
        { "security switches differ", "secret", false, true, kIDPublicKeyMismatch },
    };
    for (const Case& c : cases)
    {
        LoopbackPeer server(4, c.fullServer ? 0 : 4), client;
        server->SetIncomingPassword("secret", 6);
        if (c.clientSecure)
            client->InitializeSecurity();
        const int length = c.password != nullptr ? static_cast<int>(strlen(c.password)) : 0;
        ASSERT_TRUE(client->Connect("127.0.0.1", server.Port(), c.password, length)) << c.name;
        ReceivedPacket packet;
        ASSERT_TRUE(WaitForPacket(client.peer, packet)) << c.name;
        EXPECT_EQ(c.clientSees, packet.Id()) << c.name;
        EXPECT_EQ(server.Address(), packet.from) << c.name;
        if (c.clientSees == kIDConnectionRequestAccepted)
        {
            ASSERT_TRUE(WaitForPacket(server.peer, packet)) << c.name;
            EXPECT_EQ(kIDNewIncomingConnection, packet.Id());
            EXPECT_EQ(client.Address(), packet.from);
            EXPECT_EQ(1, server->NumberOfConnections());
            EXPECT_EQ(client.Address(), client->GetExternalID(server.Address()));
            EXPECT_EQ(client->GetGuidFromSystemAddress(kUnassignedSystemAddress), server->GetGuidFromSystemAddress(client.Address()));
        }
        else
            EXPECT_EQ(0, server->NumberOfConnections()) << c.name;
    }
}

TEST(TransportPeerNet, ReliableOrderedArrivesWholeAndInOrderUnderLossAndReordering)
{
    LoopbackPeer server, client;
    ASSERT_TRUE(ConnectPair(client, server));
    client->SetSimulatedLossAndReordering(0.2f, 0.2f, 7);
    server->SetSimulatedLossAndReordering(0.2f, 0.2f, 11);
    const uint32_t count = 600;
    BitStream stream;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Some messages are larger than a datagram and travel in pieces.
        WriteNumberedMessage(stream, 200, i, i % 100 == 0 ? 4000 : i % 64);
        ASSERT_TRUE(client->Send(&stream, kPriorityHigh, kReliableOrdered, 0, server.Address(), false));
        WriteNumberedMessage(stream, 201, i, 8);
        ASSERT_TRUE(client->Send(&stream, kPriorityHigh, kUnreliableSequenced, 1, server.Address(), false));
    }
    uint32_t nextOrdered = 0;
    int64_t lastSequenced = -1;
    size_t sequencedCount = 0;
    ReceivedPacket packet;
    while (nextOrdered < count && WaitForPacket(server.peer, packet))
    {
        ASSERT_GE(packet.bytes.size(), 5u);
        const uint32_t number = ReadNumber(packet);
        if (packet.Id() == 200)
        {
            ASSERT_EQ(nextOrdered, number) << "ordered message out of order or lost";
            ASSERT_EQ((number % 100 == 0 ? 4000u : number % 64) + 5, packet.bytes.size());
            ++nextOrdered;
        }
        else if (packet.Id() == 201)
        {
            ASSERT_GT(static_cast<int64_t>(number), lastSequenced) << "a sequenced message older than one delivered";
            lastSequenced = number;
            ++sequencedCount;
        }
    }
    EXPECT_EQ(count, nextOrdered);
    EXPECT_GT(sequencedCount, 0u);
    EXPECT_LT(sequencedCount, count) << "20 % loss should have lost some unreliable messages";
    TransportStatistics statistics;
    ASSERT_TRUE(client->GetStatistics(server.Address(), statistics));
    EXPECT_GT(statistics.messagesResent, 0u);
    EXPECT_FALSE(StatisticsToString(statistics).empty());
}

// A receiver whose application takes nothing for a while holds its sender once megabytes
// wait for it: the sender keeps the rest back, nothing is lost to the queue's bound or resent,
// and once the application takes its packets everything follows, whole and in order.
TEST(TransportPeerNet, ASenderIsHeldWhileTheReceiverIsBehindAndGoesOnOnceItTakesItsPackets)
{
    LoopbackPeer server, client;
    ASSERT_TRUE(ConnectPair(client, server));
    const uint32_t count = 400; // 6.4 MB, past the receiver's 4 MB for one sender
    BitStream stream;
    for (uint32_t i = 0; i < count; ++i)
    {
        WriteNumberedMessage(stream, 200, i, 16 * 1024);
        ASSERT_TRUE(client->Send(&stream, kPriorityHigh, kReliableOrdered, 0, server.Address(), false));
    }
    TransportStatistics statistics;
    // Held: messages wait at the sender with none in flight, and the server takes none. A sender
    // whose last messages were all just acknowledged looks the same for a moment before it sends
    // on, so the state must last a few polls.
    uint64_t lastSent = UINT64_MAX;
    int stablePolls = 0;
    ASSERT_TRUE(PollUntil([] { TransportSleep(5); }, [&] {
        if (!client->GetStatistics(server.Address(), statistics))
            return false;
        const bool waiting = statistics.messagesQueued > 0 && statistics.messagesUnacknowledged == 0;
        stablePolls = waiting && statistics.messagesSent == lastSent ? stablePolls + 1 : 0;
        lastSent = statistics.messagesSent;
        return stablePolls >= 4;
    })) << StatisticsToString(statistics);
    const uint64_t sentWhenHeld = statistics.messagesSent;
    for (int i = 0; i < 50; ++i)
        TransportSleep(2);
    ASSERT_TRUE(client->GetStatistics(server.Address(), statistics));
    EXPECT_EQ(statistics.messagesSent, sentWhenHeld) << "a held sender sends no more";
    EXPECT_GT(statistics.messagesQueued, 0u);

    uint32_t next = 0;
    ReceivedPacket packet;
    while (next < count && WaitForPacket(server.peer, packet))
    {
        if (packet.Id() != 200)
            continue;
        ASSERT_EQ(next, ReadNumber(packet));
        ASSERT_EQ(16u * 1024 + 5, packet.bytes.size());
        ++next;
    }
    EXPECT_EQ(count, next);
    ASSERT_TRUE(client->GetStatistics(server.Address(), statistics));
    // Loopback loses nothing: a resend here is a message the receiver refused, or a time-out
    // of a starved thread on a loaded machine, never a storm.
    EXPECT_LT(statistics.messagesResent, 100u) << StatisticsToString(statistics);
}

TEST(TransportPeerNet, ReportsAnOrderlyDisconnection)
{
    LoopbackPeer server, client;
    ASSERT_TRUE(ConnectPair(client, server));
    client->CloseConnection(server.Address(), true);
    ReceivedPacket packet;
    ASSERT_TRUE(WaitForId(server.peer, kIDDisconnectionNotification, &packet));
    EXPECT_EQ(client.Address(), packet.from);
    EXPECT_TRUE(PollUntil([] { TransportSleep(1); }, [&] { return server->NumberOfConnections() == 0 && client->NumberOfConnections() == 0; }));
}

TEST(TransportPeerNet, ASilentPeerIsLostAfterTheTimeOutOnTheInjectedClock)
{
    ManualClockScope clock;
    LoopbackPeer server, client;
    ASSERT_TRUE(ConnectPair(client, server));
    const SystemAddress clientAddress = client.Address();
    TransportStatistics before;
    ASSERT_TRUE(server->GetStatistics(clientAddress, before));
    // Shutting down without a wait sends nothing: to the server the client just goes quiet.
    client->Shutdown(0);
    // What the client sent before it went quiet is taken while the clock still reads 0, so the
    // server last heard from it then; otherwise a late datagram would move the time-out on.
    uint64_t heard = before.datagramsReceived;
    ASSERT_TRUE(PollUntil([] { TransportSleep(50); }, [&] {
        TransportStatistics now;
        const bool quiet = server->GetStatistics(clientAddress, now) && now.datagramsReceived == heard;
        heard = now.datagramsReceived;
        return quiet;
    }));
    clock.Advance(9000);
    // The server's keep-alive ping shows that it ran at nine seconds and kept the connection.
    TransportStatistics after;
    ASSERT_TRUE(PollUntil([] { TransportSleep(1); }, [&] { return server->GetStatistics(clientAddress, after) && after.datagramsSent > before.datagramsSent; }));
    EXPECT_EQ(1, server->NumberOfConnections()) << "lost before the time-out";
    ReceivedPacket packet;
    clock.Advance(2000);
    // Past the time-out the clock keeps moving while the test waits, so a datagram the server
    // took late (its last-heard time later than the test's clock) cannot hold the loss off.
    ASSERT_TRUE(WaitForId(server.peer, kIDConnectionLost, &packet, [&] { clock.Advance(10); }));
    EXPECT_EQ(clientAddress, packet.from);
    EXPECT_EQ(0, server->NumberOfConnections());
}

TEST(TransportPeerNet, AConnectToAPortNobodyServesFailsAfterTwelveAttempts)
{
    ManualClockScope clock;
    uint16_t port = 0;
    const int silent = UdpOnLoopback(port);
    ASSERT_GE(silent, 0);
    LoopbackPeer client;
    ASSERT_TRUE(client->Connect("127.0.0.1", port, nullptr, 0));
    uint8_t buffer[2048];
    for (int attempt = 0; attempt < 12; ++attempt)
    {
        ASSERT_TRUE(WaitReadable(silent, kTestWaitMilliseconds)) << "attempt " << attempt;
        ASSERT_GT(recv(silent, buffer, sizeof(buffer), 0), 0);
        Packet* early = client->Receive();
        EXPECT_EQ(nullptr, early) << "reported before the attempts ran out";
        client->DeallocatePacket(early);
        clock.Advance(500);
    }
    ReceivedPacket packet;
    ASSERT_TRUE(WaitForPacket(client.peer, packet));
    EXPECT_EQ(kIDConnectionAttemptFailed, packet.Id());
    clock.Advance(5000);
    EXPECT_FALSE(WaitReadable(silent, 50)) << "a thirteenth attempt";
    close(silent);
}

namespace
{
uint64_t FiveSecondsAhead()
{
    return GetWallClockTime() + 5000;
}
}

TEST(TransportPeerNet, ATimeStampFromAPeerWhoseClockRunsAheadArrivesInTheReceiversClock)
{
    LoopbackPeer server, client;
    client->SetClock(&FiveSecondsAhead);
    ASSERT_TRUE(ConnectPair(client, server));
    ASSERT_TRUE(PollUntil([] { TransportSleep(1); }, [&] { return server->GetLowestPing(client.Address()) >= 0; }));
    const uint64_t sentAt = server->GetTime();
    BitStream stream;
    stream.WriteUInt8(kIDTimestamp);
    stream.WriteUInt64(client->GetTime());
    stream.WriteUInt8(200);
    ASSERT_TRUE(client->Send(&stream, kPriorityHigh, kReliableOrdered, 0, server.Address(), false));
    ReceivedPacket packet;
    ASSERT_TRUE(WaitForId(server.peer, kIDTimestamp, &packet));
    const uint64_t receivedAt = server->GetTime();
    ASSERT_EQ(10u, packet.bytes.size());
    EXPECT_EQ(200, packet.bytes[9]);
    uint64_t stamp = 0;
    for (int i = 0; i < 8; ++i)
        stamp = stamp << 8 | packet.bytes[1 + i];
    const uint64_t roundTrip = static_cast<uint64_t>(server->GetLowestPing(client.Address()));
    EXPECT_GE(stamp + roundTrip + 1, sentAt);
    EXPECT_LE(stamp, receivedAt + roundTrip + 1);
}

TEST(TransportPeerNet, AnUnconnectedPingIsAnsweredWithAPong)
{
    LoopbackPeer server, client;
    const uint64_t before = client->GetTime();
    ASSERT_TRUE(client->Ping("127.0.0.1", server.Port(), false));
    ReceivedPacket packet;
    ASSERT_TRUE(WaitForPacket(client.peer, packet));
    EXPECT_EQ(kIDPong, packet.Id());
    EXPECT_EQ(server.Address(), packet.from);
    ASSERT_EQ(9u, packet.bytes.size());
    uint64_t sentTime = 0;
    for (int i = 0; i < 8; ++i)
        sentTime = sentTime << 8 | packet.bytes[1 + i];
    EXPECT_GE(sentTime, before);
    EXPECT_EQ(0, client->NumberOfConnections());
}

TEST(TransportPeerNet, FromAnAddressWithoutAConnectionOnlyARequestOrAPingCounts)
{
    // The capture comes first: the peer's thread logs to it.
    NetworkTestLog log;
    LoopbackPeer server;
    uint16_t strangerPort = 0;
    const int stranger = UdpOnLoopback(strangerPort);
    ASSERT_GE(stranger, 0);
    sockaddr_in to;
    memset(&to, 0, sizeof(to));
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(server.Port());
    // A connection's datagram carrying an application message, a pong nobody asked for, and noise.
    const uint8_t connected[] = { kConnectedDatagramMark, 0x00, 0x00, 0x00, 0x02, 200, 1 };
    const uint8_t pong[] = { 0x5A, 0x4B, 0x6F, 0x72, 0x76, 0x61, 0x55, 0x44, 0x50, 5, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2 };
    const uint8_t noise[] = { 0x12, 0x34, 0x56 };
    for (const auto& datagram : { std::vector<uint8_t>(connected, connected + sizeof(connected)), std::vector<uint8_t>(pong, pong + sizeof(pong)), std::vector<uint8_t>(noise, noise + sizeof(noise)) })
        ASSERT_GT(sendto(stranger, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 0);
    // A ping from the same stranger still gets its pong, after the three above were handled.
    const uint8_t ping[] = { 0x5A, 0x4B, 0x6F, 0x72, 0x76, 0x61, 0x55, 0x44, 0x50, 4, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    ASSERT_GT(sendto(stranger, ping, sizeof(ping), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 0);
    ASSERT_TRUE(WaitReadable(stranger, kTestWaitMilliseconds));
    uint8_t answer[64];
    const ssize_t length = recv(stranger, answer, sizeof(answer), 0);
    ASSERT_EQ(26, length);
    EXPECT_EQ(5, answer[9]);
    EXPECT_EQ(9, answer[17]);
    EXPECT_EQ(nullptr, server->Receive()) << "a stranger's datagram reached the application";
    EXPECT_EQ(1, log.Count("that is no transport message"));
    close(stranger);
}

namespace
{
struct RecordingPlugin : TransportPlugin
{
    std::vector<std::string> events;
    bool keepApplicationPackets = false;
    void OnNewConnection(const SystemAddress&, const PeerGUID&, bool incoming) override { events.push_back(incoming ? "incoming" : "outgoing"); }
    void OnClosedConnection(const SystemAddress&, const PeerGUID&, bool lost) override { events.push_back(lost ? "lost" : "closed"); }
    void OnFailedConnectionAttempt(Packet*, FailedConnectionReason reason) override { events.push_back("failed " + std::to_string(reason)); }
    PluginReceiveResult OnReceive(TransportPeer*, Packet* packet) override
    {
        return keepApplicationPackets && packet->data[0] >= kFirstUserMessage ? kPluginReleasePacket : kPluginContinue;
    }
};
} // namespace

TEST(TransportPeerNet, PluginsHearOfConnectionsAndMayTakePackets)
{
    LoopbackPeer server, client, refused(4, 0);
    RecordingPlugin serverPlugin, clientPlugin;
    server->AttachPlugin(&serverPlugin);
    client->AttachPlugin(&clientPlugin);
    ASSERT_TRUE(ConnectPair(client, server));
    ASSERT_TRUE(client->Connect("127.0.0.1", refused.Port(), nullptr, 0));
    ASSERT_TRUE(WaitForId(client.peer, kIDNoFreeIncomingConnections));
    serverPlugin.keepApplicationPackets = true;
    const char message[] = { static_cast<char>(200), 1 };
    ASSERT_TRUE(client->Send(message, 2, kPriorityHigh, kReliableOrdered, 0, server.Address(), false));
    client->CloseConnection(server.Address(), true);
    ReceivedPacket packet;
    ASSERT_TRUE(WaitForPacket(server.peer, packet));
    EXPECT_EQ(kIDDisconnectionNotification, packet.Id()) << "the plug-in should have taken message 200";
    EXPECT_EQ((std::vector<std::string>{ "incoming", "closed" }), serverPlugin.events);
    EXPECT_EQ((std::vector<std::string>{ "outgoing", "failed 2" }), clientPlugin.events);
    server->DetachPlugin(&serverPlugin);
    client->DetachPlugin(&clientPlugin);
}

TEST(TransportPeerNet, SixtyFourPeersOnOneExchangeAThousandReliableMessagesEach)
{
    const int peerCount = 64;
    const uint32_t messageCount = 1000;
    LoopbackPeer server(peerCount + 2, peerCount);
    std::vector<std::unique_ptr<LoopbackPeer> > clients;
    // One connection after the other: 64 handshakes at once on two loaded cores could starve a
    // client's attempts past their count before the server's thread ran; the exchange below is
    // what runs all at once.
    for (int i = 0; i < peerCount; ++i)
    {
        clients.emplace_back(new LoopbackPeer(2, 0));
        ASSERT_TRUE((*clients.back())->Connect("127.0.0.1", server.Port(), nullptr, 0));
        ASSERT_TRUE(WaitForId(clients.back()->peer, kIDConnectionRequestAccepted)) << "client " << i;
    }
    ASSERT_TRUE(PollUntil([] { TransportSleep(1); }, [&] { return server->NumberOfConnections() == peerCount; }));

    BitStream stream;
    for (uint32_t i = 0; i < messageCount; ++i)
    {
        WriteNumberedMessage(stream, 200, i, 16);
        ASSERT_TRUE(server->Send(&stream, kPriorityHigh, kReliableOrdered, 0, kUnassignedSystemAddress, true));
        for (auto& client : clients)
            ASSERT_TRUE((*client)->Send(&stream, kPriorityHigh, kReliableOrdered, 0, server.Address(), false));
    }
    std::map<uint64_t, uint32_t> nextAtServer;
    std::vector<uint32_t> nextAtClient(peerCount, 0);
    size_t receivedAtServer = 0, receivedAtClients = 0;
    const size_t expected = static_cast<size_t>(peerCount) * messageCount;
    const bool done = PollUntil(
        [] { TransportSleep(1); },
        [&] {
            while (Packet* packet = server->Receive())
            {
                if (packet->data[0] == 200)
                {
                    ReceivedPacket received;
                    received.bytes.assign(packet->data, packet->data + packet->length);
                    uint32_t& next = nextAtServer[static_cast<uint64_t>(packet->systemAddress.binaryAddress) << 16 | packet->systemAddress.port];
                    EXPECT_EQ(next, ReadNumber(received));
                    ++next;
                    ++receivedAtServer;
                }
                server->DeallocatePacket(packet);
            }
            for (int i = 0; i < peerCount; ++i)
            {
                while (Packet* packet = (*clients[i])->Receive())
                {
                    if (packet->data[0] == 200)
                    {
                        ReceivedPacket received;
                        received.bytes.assign(packet->data, packet->data + packet->length);
                        EXPECT_EQ(nextAtClient[i], ReadNumber(received));
                        ++nextAtClient[i];
                        ++receivedAtClients;
                    }
                    (*clients[i])->DeallocatePacket(packet);
                }
            }
            return receivedAtServer == expected && receivedAtClients == expected;
        },
        kTestWaitMilliseconds * 6);
    EXPECT_TRUE(done);
    EXPECT_EQ(expected, receivedAtServer);
    EXPECT_EQ(expected, receivedAtClients);
    EXPECT_EQ(static_cast<size_t>(peerCount), nextAtServer.size());
}

TEST(TransportPeerNet, APeerThatSendsPastTheConnectionsBoundsIsDisconnected)
{
    NetworkTestLog log;
    LoopbackPeer server;
    RawPeer raw(server.Port());
    // The handshake done by hand, then a message numbered a whole window ahead.
    ASSERT_TRUE(raw.Handshake());
    ASSERT_TRUE(raw.Send(raw.Datagram({ 0x00, 0x0A, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 200 })));
    ReceivedPacket packet;
    ASSERT_TRUE(WaitForId(server.peer, kIDNewIncomingConnection, &packet));
    ASSERT_TRUE(WaitForId(server.peer, kIDConnectionLost, &packet));
    EXPECT_EQ(raw.port, packet.from.port);
    EXPECT_EQ(0, server->NumberOfConnections());
    EXPECT_EQ(1, log.Count("sent past the bounds of the connection's buffers"));
}

namespace
{
// Sends `count` reliable ordered messages of `size` bytes over a simulated link that both peers
// apply to what they send from the start; the fraction of them the sender resent.
double ResentFractionOverSimulatedLink(double bytesPerSecond, uint16_t minExtraPing, uint16_t variance, uint32_t count, size_t size)
{
    LoopbackPeer server, client;
    server->ApplyNetworkSimulator(bytesPerSecond, minExtraPing, variance);
    client->ApplyNetworkSimulator(bytesPerSecond, minExtraPing, variance);
    EXPECT_TRUE(ConnectPair(client, server));
    BitStream stream;
    for (uint32_t i = 0; i < count; ++i)
    {
        WriteNumberedMessage(stream, 200, i, size - 5);
        EXPECT_TRUE(client->Send(&stream, kPriorityHigh, kReliableOrdered, 0, server.Address(), false));
    }
    uint32_t received = 0;
    EXPECT_TRUE(PollUntil([] { TransportSleep(1); }, [&] {
        while (Packet* packet = server->Receive())
        {
            received += packet->data[0] == 200 ? 1 : 0;
            server->DeallocatePacket(packet);
        }
        return received == count;
    }, kTestWaitMilliseconds * 2));
    // The acknowledgements of the last messages are still on their way back over the long link
    // when the server has them all: the round trip and the resends count once they are in.
    TransportStatistics statistics;
    EXPECT_TRUE(PollUntil([] { TransportSleep(1); }, [&] {
        return client->GetStatistics(server.Address(), statistics) && statistics.messagesUnacknowledged == 0 && statistics.roundTripMilliseconds > 0;
    }, kTestWaitMilliseconds * 2)) << StatisticsToString(statistics);
    // Both ways take the simulated delay, less what the clocks' milliseconds round off.
    EXPECT_GE(statistics.roundTripMilliseconds, 2u * minExtraPing - 10) << "the round trip does not follow the long link";
    return static_cast<double>(statistics.messagesResent) / count;
}
} // namespace

TEST(TransportPeerNet, OnALongLinkTheResendTimerFollowsTheRoundTrip)
{
    EXPECT_LT(ResentFractionOverSimulatedLink(0, 150, 0, 200, 64), 0.05);
}

TEST(TransportPeerNet, OnALongJitteryNarrowLinkFewMessagesAreResent)
{
    EXPECT_LT(ResentFractionOverSimulatedLink(56000, 50, 200, 1000, 64), 0.20);
}
