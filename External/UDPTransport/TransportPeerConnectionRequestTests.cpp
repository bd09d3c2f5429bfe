// Tests of how a listening peer answers connection requests: malformed and foreign offline
// datagrams are dropped with a log line a kind and window, a request repeated by a connected peer gets its own
// acceptance again, another peer on a connected address is refused, and the connecting side's
// refusals of bad arguments.
#include "External/UDPTransport/TransportPeer.h"

#include "External/UDPTransport/TransportTestSupport.h"

#include <gtest/gtest.h>

using namespace TransportTest;

TEST(TransportPeerConnectionRequest, MalformedOfflineDatagramsAreDroppedAndLoggedOncePerWindow)
{
    ManualClockScope clock;
    LoopbackPeer server;
    RawPeer raw(server.Port());
    std::vector<uint8_t> wrongProtocol = RawPeer::Request(7, 0);
    wrongProtocol[10] = 2;
    std::vector<uint8_t> passwordCutShort = RawPeer::Request(7, 0);
    passwordCutShort.back() = 5;
    passwordCutShort.push_back('a');
    std::vector<uint8_t> trailingByte = RawPeer::Request(7, 0);
    trailingByte.push_back(0);
    const std::vector<uint8_t> sound = RawPeer::Request(7, 0);
    const std::vector<uint8_t> requestCutShort(sound.begin(), sound.begin() + 14);
    struct Case { const char* name; std::vector<uint8_t> bytes; const char* logged; };
    const Case cases[] = {
        { "a request of the protocol before", wrongProtocol, "dropped a connection request of protocol 2" },
        { "a request without its protocol", Offline({ 1 }), "dropped a malformed connection request" },
        { "a request cut inside its GUID", requestCutShort, "dropped a malformed connection request" },
        { "a password shorter than its length", passwordCutShort, "dropped a malformed connection request" },
        { "a request with a byte past its password", trailingByte, "dropped a malformed connection request" },
        { "a ping of the wrong size", Offline({ 4, 0, 0, 0 }), "dropped a malformed offline message 4" },
        { "an offline id nobody sends", Offline({ 99 }), "dropped a malformed offline message 99" },
        { "bytes that are no transport message", { 0x5A, 'n', 'o', 't', ' ', 'o', 'u', 'r', 's', 1 }, "that is no transport message" },
    };
    // Each kind is logged once a window, with the repeats named on its next line.
    for (const Case& c : cases)
    {
        clock.Advance(PeerLogLimiter::kWindowMilliseconds);
        NetworkTestLog log;
        for (int i = 0; i < 3; ++i)
            server->ProcessDatagram(raw.Address(), c.bytes.data(), c.bytes.size());
        EXPECT_EQ(1, log.Count(c.logged)) << c.name;
        EXPECT_EQ(1u, log.GetLines().size()) << c.name;
    }
    {
        clock.Advance(PeerLogLimiter::kWindowMilliseconds);
        NetworkTestLog log;
        server->ProcessDatagram(raw.Address(), cases[0].bytes.data(), cases[0].bytes.size());
        EXPECT_EQ(1, log.Count("dropped a connection request of protocol 2 from " + raw.Address().ToString() + " (and 2 more like this in the last 80 s)")) << log.Text();
    }
    EXPECT_EQ(0, server->NumberOfConnections());
    // None of them was answered or left state behind: the first answer to a sound request is its
    // cookie, and the handshake completes.
    ASSERT_TRUE(raw.Handshake());
    ASSERT_TRUE(raw.Send(raw.Datagram(RawPeer::Unreliable({ 200, 1 }))));
    ASSERT_TRUE(WaitForId(server.peer, kIDNewIncomingConnection));
    EXPECT_EQ(1, server->NumberOfConnections());
}

TEST(TransportPeerConnectionRequest, ARepeatedRequestIsAcceptedAgainAndAnotherPeerOnTheAddressIsRefused)
{
    LoopbackPeer server;
    RawPeer raw(server.Port());
    ASSERT_TRUE(raw.Handshake(7));
    const uint64_t token = raw.token;
    ASSERT_TRUE(raw.Send(raw.Datagram(RawPeer::Unreliable({ 200, 1 }))));
    ASSERT_TRUE(WaitForId(server.peer, kIDNewIncomingConnection));

    // The same peer whose acceptance was lost asks again: the same session, not a second one.
    ASSERT_TRUE(raw.Handshake(7));
    EXPECT_EQ(token, raw.token);
    EXPECT_EQ(1, server->NumberOfConnections());

    // Another GUID from the connected address: a cookie first, then the refusal (3): the
    // request's nonce and reason 16.
    std::vector<uint8_t> answer;
    ASSERT_TRUE(raw.Send(RawPeer::Request(8, 0, 0x1122334455667788ull)));
    ASSERT_TRUE(raw.ReceiveOffline(answer));
    ASSERT_EQ(26u, answer.size());
    ASSERT_EQ(6, answer[9]);
    ASSERT_TRUE(raw.Send(RawPeer::Request(8, RawPeer::GetU64(answer, 18), 0x1122334455667788ull)));
    ASSERT_TRUE(raw.ReceiveOffline(answer));
    EXPECT_EQ(Offline({ 3, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, kIDAlreadyConnected }), answer);

    // The first connection still carries data.
    ASSERT_TRUE(raw.Send(raw.Datagram(RawPeer::Unreliable({ 200, 2 }))));
    ReceivedPacket packet;
    ASSERT_TRUE(WaitForId(server.peer, 200, &packet));
    EXPECT_EQ((std::vector<uint8_t>{ 200, 1 }), packet.bytes) << "the first message was not delivered before";
    ASSERT_TRUE(WaitForId(server.peer, 200, &packet));
    EXPECT_EQ((std::vector<uint8_t>{ 200, 2 }), packet.bytes);
    EXPECT_EQ(1, server->NumberOfConnections());
}

TEST(TransportPeerConnectionRequest, ConnectRefusesBadPasswordsAndASecondAttempt)
{
    LoopbackPeer server, client;
    NetworkTestLog log;
    const std::string tooLong(256, 'p');
    EXPECT_FALSE(client->Connect("127.0.0.1", server.Port(), tooLong.c_str(), static_cast<int>(tooLong.size())));
    EXPECT_FALSE(client->Connect("127.0.0.1", server.Port(), nullptr, 3));
    EXPECT_FALSE(client->Connect("127.0.0.1", server.Port(), "x", -1));
    EXPECT_EQ(3, log.Count("a connection password is 0 to 255 bytes"));

    // A name the hosts file resolves; a second attempt to the same address while one runs, and
    // one once connected, are refused.
    ASSERT_TRUE(client->Connect("localhost", server.Port(), nullptr, 0));
    EXPECT_FALSE(client->Connect("127.0.0.1", server.Port(), nullptr, 0));
    ASSERT_TRUE(WaitForId(client.peer, kIDConnectionRequestAccepted));
    EXPECT_FALSE(client->Connect("127.0.0.1", server.Port(), nullptr, 0));
    std::vector<SystemAddress> connections;
    ASSERT_TRUE(client->GetConnectionList(connections));
    EXPECT_EQ(std::vector<SystemAddress>{ server.Address() }, connections);
    EXPECT_EQ(server.Address(), client->GetSystemAddressFromGuid(server->GetGuidFromSystemAddress(kUnassignedSystemAddress)));
}

TEST(TransportPeerConnectionRequest, AnIncomingPasswordPastWhatARequestCarriesIsRefused)
{
    LoopbackPeer server;
    server->SetIncomingPassword("secret", 6);
    NetworkTestLog log;
    const std::string tooLong(256, 'p');
    server->SetIncomingPassword(tooLong.c_str(), static_cast<int>(tooLong.size()));
    EXPECT_EQ(1, log.Count("an incoming password is at most 255 bytes"));
    EXPECT_EQ("secret", server->GetIncomingPassword());
    // The copying form fills at most the caller's buffer and says how much it wrote.
    char buffer[4] = {};
    int length = sizeof(buffer);
    server->GetIncomingPassword(buffer, &length);
    EXPECT_EQ(4, length);
    EXPECT_EQ("secr", std::string(buffer, 4));
    length = 0;
    server->GetIncomingPassword(buffer, &length);
    EXPECT_EQ(0, length);
}

TEST(TransportPeerConnectionRequest, StartupRefusesWhatItCannotBind)
{
    struct Case { const char* name; uint16_t connections; const char* host; const char* logged; };
    const Case cases[] = {
        { "no connections", 0, "127.0.0.1", "Startup needs at least one connection" },
        { "a host name to bind to", 4, "localhost", "is not an IPv4 address to bind to" },
    };
    for (const Case& c : cases)
    {
        NetworkTestLog log;
        TransportPeer* peer = TransportPeerFactory::GetInstance();
        SocketDescriptor descriptor(0, c.host);
        EXPECT_FALSE(peer->Startup(c.connections, 1, &descriptor, 1)) << c.name;
        EXPECT_FALSE(peer->IsActive()) << c.name;
        EXPECT_EQ(1, log.Count(c.logged)) << c.name;
        TransportPeerFactory::DestroyInstance(peer);
    }
}

// An address that has shown nothing (no cookie) is never sent more than it sent: a padded ping
// gets its smaller pong, a ping without its padding nothing, and a request its smaller cookie.
// Each row is followed by a padded ping whose pong marks the end of what the row was answered.
TEST(TransportPeerConnectionRequest, NoAnswerToAnUnprovenAddressIsLargerThanWhatItSent)
{
    NetworkTestLog log;
    LoopbackPeer server;
    RawPeer stranger(server.Port());
    auto ping = [](uint8_t mark, bool padded) {
        std::vector<uint8_t> fields = { 4, 0, 0, 0, 0, 0, 0, 0, mark, 0 };
        if (padded)
            fields.resize(fields.size() + 8, 0);
        return Offline(fields);
    };
    struct Case { const char* name; std::vector<uint8_t> bytes; bool answered; };
    const Case cases[] = {
        { "a padded ping", ping(1, true), true },
        { "a ping without its padding", ping(2, false), false },
        { "a request without a cookie", RawPeer::Request(7, 0), true },
        { "a request with a guessed cookie", RawPeer::Request(7, 0x0123456789ABCDEFull), true },
    };
    uint8_t endMark = 100;
    for (const Case& c : cases)
    {
        ASSERT_TRUE(stranger.Send(c.bytes)) << c.name;
        ASSERT_TRUE(stranger.Send(ping(++endMark, true))) << c.name;
        std::vector<uint8_t> answer;
        int answers = 0;
        for (;;)
        {
            ASSERT_TRUE(stranger.ReceiveOffline(answer)) << c.name;
            if (answer[9] == 5 && answer[17] == endMark)
                break;
            ++answers;
            EXPECT_LE(answer.size(), c.bytes.size()) << c.name;
        }
        EXPECT_EQ(c.answered ? 1 : 0, answers) << c.name;
        EXPECT_EQ(26u, answer.size()) << "a pong is 26 bytes; its padded ping 27";
    }
    EXPECT_EQ(0, server->NumberOfConnections());
}
