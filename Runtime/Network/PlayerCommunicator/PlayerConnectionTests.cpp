// The player connection with a test peer on loopback: the configuration file, the announcement
// and its timing, the link-local broadcast, connect mode, log forwarding, file transfer, and a
// peer that finds a waiting player, enables the profiler, receives frames and hears the quit.
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"

#include "Runtime/File/File.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Runtime/Network/NetworkTime.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/PlayerCommunicator/ProfilerConnection.h"
#include "Runtime/Network/SocketStreams.h"
#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Profiler/Profiler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
// The connection's clock in these tests: moved by hand, or by `step` at every read.
std::atomic<uint64_t> gNow{100000000000ull};
// Nanoseconds each read adds. At 0 the clock stands still, so two polls without an Advance between
// them see the same time.
std::atomic<uint64_t> gStep{0};

// Gives the time after the step: fetch_add returns the value before it, so the step is added
// again. With gNow at 100 s and a step of 1 s the first read returns 101 s and the second 102 s.
uint64_t TestClock()
{
    return gNow.fetch_add(gStep.load()) + gStep.load();
}

// Moves the time by hand, where a real clock would need a sleep. The connection notices at its
// next read of the clock, normally in the next Poll.
void Advance(uint64_t nanoseconds)
{
    gNow += nanoseconds;
}

// The clock counts nanoseconds, so 500 * kMillisecond is half a second and a bare 1 is the
// smallest step there is.
const uint64_t kMillisecond = 1000000ull;

// At namespace scope, so that the address handed to profiler_begin stays valid for the whole run.
ProfilerInformation gPeerTestSample("PlayerConnection.TestSample", kProfilerOther);

// A received announcement, or an empty text when none arrived within the wait.
std::string ReceiveAnnouncement(int descriptor, int milliseconds)
{
    // The bounded wait keeps recv from blocking when nothing was sent. A wait of 0 asks whether
    // something is there already, which is how the tests show that a poll stayed silent.
    if (!WaitReadable(descriptor, milliseconds))
        return std::string();
    // Zeroed, and read with one byte to spare, so the text ends inside the buffer whatever
    // arrives.
    char buffer[2048] = {};
    const ssize_t received = recv(descriptor, buffer, sizeof(buffer) - 1, 0);
    // Must come before the check of the last byte: with 0 or -1 received the index would lie
    // before the buffer.
    if (received <= 0)
        return std::string();
    // The text travels with its terminating NUL.
    EXPECT_EQ(buffer[received - 1], '\0');
    // Built up to the first NUL, so the terminator is not part of the result and it compares equal
    // to GetAnnouncement().
    return std::string(buffer);
}

// Whether a listening socket on every interface could take `port` now.
bool CanListenOn(uint16_t port)
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    const int reuse = 1;
    setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // Both calls are needed: with address reuse on, Linux lets a bind succeed while another such
    // socket merely holds the port, and the conflict then shows at listen.
    const bool available = bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 && listen(probe, 1) == 0;
    // Closed before the answer is used, or the probe itself would hold the port the connection is
    // meant to take.
    close(probe);
    return available;
}

// Gives each test a folder of its own, a clock it controls and a captured log. The order inside a
// test matters: write the configuration, construct or initialize the connection, redirect its
// announcements if they are to be read, then poll.
class PlayerConnectionFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // six X characters.
        char pattern[] = "/tmp/korva-connection-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        // The clock variables outlive a test, so they are set back before the clock is installed;
        // otherwise a test would start at the time, and with the step, the previous one left.
        gNow = 100000000000ull;
        gStep = 0;
        // Installed before a test constructs its connection, so that every time the connection
        // stores comes from the same clock.
        SetNetworkClock(TestClock);
        // Announcements reach this machine only.
        PlayerConnection::SetAnnouncementInterface("127.0.0.1", 0);
    }

    void TearDown() override
    {
        // The profiler's connection goes before the player connection it works on, the reverse of
        // the order of their creation. Both calls also run after tests that created neither, or
        // that cleaned up themselves.
        ProfilerConnection::Cleanup();
        PlayerConnection::Cleanup();
        PlayerConnection::SetAnnouncementInterface(nullptr, 31);
        // The real clock returns only once the connections are gone, so none of them sees the time
        // jump.
        SetNetworkClock(nullptr);
        for (int descriptor : m_Descriptors)
            close(descriptor);
        const std::string remove = "rm -rf '" + m_Folder + "'";
        EXPECT_EQ(system(remove.c_str()), 0);
    }

    // Has to run before the connection is created, which is when the file is read. A failed
    // ASSERT_TRUE in here leaves this helper only; the test is marked failed but goes on.
    void WriteConfig(const std::string& text)
    {
        ASSERT_TRUE(WriteBytesToFile(text.data(), (int64_t)text.size(), m_Folder + "/PlayerConnectionConfigFile"));
    }

    // Points the connection's announcements at a loopback receiver and answers it.
    int RedirectAnnouncements(PlayerConnection& connection)
    {
        // Filled in by UdpOnLoopback with the port the receiver got, which becomes the destination
        // below.
        uint16_t port = 0;
        const int receiver = UdpOnLoopback(port);
        EXPECT_GE(receiver, 0);
        // Replaces the destination chosen during construction. What the connection sent before
        // this call does not reach the receiver; the announcement text itself stays as it was.
        EXPECT_TRUE(connection.GetAnnouncementSocket().Initialize("127.0.0.1", port, false));
        m_Descriptors.push_back(receiver);
        return receiver;
    }

    // A peer connected to the listen port and accepted by the connection's next polls.
    int ConnectPeer(PlayerConnection& connection)
    {
        // Taken before the dial, so the wait below looks for one connection more than there were
        // and works for the eighth peer as for the first.
        const size_t before = CountConnections(connection);
        // The kernel completes the handshake from the listen queue, so this returns before the
        // connection has polled. The peer counts as connected only once a Poll has accepted it.
        const int peer = ConnectToLoopback(connection.GetListenPort());
        EXPECT_GE(peer, 0);
        m_Descriptors.push_back(peer);
        // Accepting happens at most once a second while a peer is connected.
        Advance(2000 * kMillisecond);
        EXPECT_TRUE(PollUntil([&] { connection.Poll(); std::this_thread::yield(); }, [&] { return CountConnections(connection) > before; }));
        return peer;
    }

    // Counts by asking for each guid in turn, so it sees connections that can be looked up and not
    // just a stored number.
    static size_t CountConnections(PlayerConnection& connection)
    {
        size_t count = 0;
        // Probes guids 1 to 63. The range has to cover the highest guid a run of these tests
        // reaches, since a connection beyond it would not be counted and ConnectPeer would wait in
        // vain.
        for (uint32_t guid = 1; guid < 64; ++guid)
            count += connection.GetConnection(guid) != nullptr;
        return count;
    }

    // A member, so it already captures when the test body constructs its connection; the start-up
    // lines can be checked afterwards.
    NetworkTestLog m_Log;
    std::string m_Folder;
    // Sockets that TearDown closes. A test that closes one of them itself must also take it out of
    // here, or the number would be closed twice.
    std::vector<int> m_Descriptors;
};
}

// Works on text alone: no folder, socket or clock is involved, and the path is merely an argument
// of the parser.
TEST(PlayerConnectionConfiguration, ReadsTheListenAndConnectFormsAndRefusesTheRest)
{
    // A row gives the text and the whole configuration expected from it. Refused rows expect the
    // defaults: listen mode, guid 4294967295 (0xFFFFFFFF), no debugging, no wait and no address. A
    // null `logged` means that nothing may be logged.
    struct Case
    {
        const char* name;
        const char* text;
        bool accepted;
        PlayerConnection::Mode mode;
        uint32_t editorGuid;
        int allowDebugging;
        bool wait;
        std::vector<std::string> addresses;
        const char* logged;
    };
    const Case cases[] = {
        { "listen with four numbers", "listen 12 1 1 0", true, PlayerConnection::kListenMode, 12, 1, true, {}, nullptr },
        { "listen without waiting", "listen 4294967295 0 0 1\n", true, PlayerConnection::kListenMode, 4294967295u, 0, false, {}, nullptr },
        { "listen with two numbers", "listen 12 1", false, PlayerConnection::kListenMode, 4294967295u, 0, false, {},
            "PlayerConnection config should be in the format: \"listen <guid> <debugging> <waitonstartup> <startprofiler>\" or \"connect <ip>\"" },
        { "connect to two hosts", "connect 10.0.0.5 10.0.0.6", true, PlayerConnection::kConnectMode, 4294967295u, 0, false, { "10.0.0.5", "10.0.0.6" }, nullptr },
        { "connect with an over-long address", "connect 10.0.0.5 1234567890123456 10.0.0.7\n", true, PlayerConnection::kConnectMode, 4294967295u, 0, false,
            { "10.0.0.5", "10.0.0.7" }, "a host address of 16 characters is longer than 15" },
        { "connect to eleven hosts", "connect 1.0.0.1 1.0.0.2 1.0.0.3 1.0.0.4 1.0.0.5 1.0.0.6 1.0.0.7 1.0.0.8 1.0.0.9 1.0.0.10 1.0.0.11", true,
            PlayerConnection::kConnectMode, 4294967295u, 0, false,
            { "1.0.0.1", "1.0.0.2", "1.0.0.3", "1.0.0.4", "1.0.0.5", "1.0.0.6", "1.0.0.7", "1.0.0.8", "1.0.0.9", "1.0.0.10" }, "names more than 10 hosts" },
        { "connect without a host", "connect   ", false, PlayerConnection::kListenMode, 4294967295u, 0, false, {}, "should be in the format" },
        { "neither form", "serve 1 2 3 4", false, PlayerConnection::kListenMode, 4294967295u, 0, false, {}, "should be in the format" },
    };
    for (const Case& row : cases)
    {
        // A log and a configuration per row, so that neither a line nor a value left by one row
        // can satisfy the next.
        NetworkTestLog log;
        PlayerConnection::Configuration configuration;
        EXPECT_EQ(PlayerConnection::ParseConfiguration(row.text, "Data/PlayerConnectionConfigFile", configuration), row.accepted) << row.name;
        EXPECT_EQ(configuration.mode, row.mode) << row.name;
        EXPECT_EQ(configuration.editorGuid, row.editorGuid) << row.name;
        EXPECT_EQ(configuration.allowDebugging, row.allowDebugging) << row.name;
        EXPECT_EQ(configuration.waitForConnectionAtStartup, row.wait) << row.name;
        std::vector<std::string> addresses;
        // addressCount bounds the read; the slots after it hold no address.
        for (int i = 0; i < configuration.addressCount; ++i)
            addresses.push_back(configuration.addresses[i]);
        EXPECT_EQ(addresses, row.addresses) << row.name;
        if (row.logged != nullptr)
            EXPECT_TRUE(log.Contains(row.logged)) << row.name << "\n" << log.Text();
        else
            EXPECT_TRUE(log.GetLines().empty()) << row.name << "\n" << log.Text();
    }
}

// The folder is empty here, so the connection runs on its defaults. The clock moves by hand, which
// lets the test stand exactly on the edge of the interval.
TEST_F(PlayerConnectionFixture, WithoutConfigurationItAnnouncesAtOnceThenOnlyAfterMoreThanASecond)
{
    PlayerConnection connection(m_Folder, PlayerConnection::kMulticastPort, false);
    EXPECT_EQ(connection.GetMode(), PlayerConnection::kListenMode);
    const int receiver = RedirectAnnouncements(connection);

    // Due at once: m_LastMulticastTime starts at 0 while the clock stands at 100 s, far more than
    // a second later.
    connection.Poll();
    const std::string text = ReceiveAnnouncement(receiver, kTestWaitMilliseconds);
    EXPECT_EQ(text, connection.GetAnnouncement());
    GeneralConnection::MulticastInfo info;
    ASSERT_TRUE(info.Parse(text.c_str())) << text;
    EXPECT_EQ(info.m_EditorGuid, 4294967295u);
    // The players told to wait at start-up announce 3, with debugging on or off; this one does not
    // wait and announces 2.
    EXPECT_EQ(info.m_Flags, 2u);
    EXPECT_EQ(info.m_Guid, connection.GetLocalGuid());
    EXPECT_EQ(info.m_Port, connection.GetListenPort());
    EXPECT_GE(info.m_Port, 55000u);
    // The port is 55000 plus a number masked with 511, so 55511 is the highest possible.
    EXPECT_LE(info.m_Port, 55511u);
    EXPECT_TRUE(info.m_VersionMatches);
    EXPECT_EQ(info.m_IP, connection.GetLocalIP());
    EXPECT_EQ(info.m_Identifier, "OSXPlayer(" + connection.GetHostName() + ")");
    // The announcement is a text of fields set apart by spaces, so the host name inside it may not
    // bring a space of its own.
    EXPECT_EQ(connection.GetHostName().find(' '), std::string::npos);
    EXPECT_NE(text.find("[Debug] 0"), std::string::npos);

    // Half a second after the first announcement: silent. Another half makes exactly one second,
    // still silent, and one nanosecond more makes the next announcement due.
    Advance(500 * kMillisecond);
    connection.Poll();
    EXPECT_EQ(ReceiveAnnouncement(receiver, 0), "");
    Advance(500 * kMillisecond);
    connection.Poll();
    EXPECT_EQ(ReceiveAnnouncement(receiver, 0), "") << "exactly one second is not more than the interval";
    Advance(1);
    connection.Poll();
    EXPECT_EQ(ReceiveAnnouncement(receiver, kTestWaitMilliseconds), text);
}

// Two intervals are checked on one connection: ten milliseconds while the player still lacks its
// peer, one second from the moment it has one.
TEST_F(PlayerConnectionFixture, WaitingPlayerAnnouncesEveryTenMillisecondsUntilAPeerConnects)
{
    WriteConfig("listen 12 1 1 0");
    // Nobody connects: the start-up wait ends on the clock.
    gStep = 1000 * kMillisecond;
    // The constructor itself waits for a peer. With each clock read a second further on, the
    // time-out passes within a few reads and not in real seconds.
    PlayerConnection connection(m_Folder, PlayerConnection::kMulticastPort, false);
    // Stopped before polling, or each read in a poll would jump past the ten milliseconds the test
    // measures.
    gStep = 0;
    EXPECT_TRUE(m_Log.Contains("Waiting for connection from host on [" + connection.GetLocalIP() + ":" + std::to_string(connection.GetListenPort()) + "]..."));
    EXPECT_TRUE(m_Log.Contains("Timed out. Continuing without host connection."));
    EXPECT_EQ(connection.GetEditorGuid(), 12u);
    EXPECT_EQ(connection.GetAllowDebugging(), 1);
    ASSERT_TRUE(connection.IsListening());

    const int receiver = RedirectAnnouncements(connection);
    // More than ten milliseconds after whatever the start-up wait sent last, so this poll is due.
    // The announcements of the wait itself went out before the redirection and are not in the
    // receiver.
    Advance(20 * kMillisecond);
    connection.Poll();
    const std::string text = ReceiveAnnouncement(receiver, kTestWaitMilliseconds);
    GeneralConnection::MulticastInfo info;
    ASSERT_TRUE(info.Parse(text.c_str())) << text;
    EXPECT_EQ(info.m_Flags, 3u);
    EXPECT_EQ(info.m_EditorGuid, 12u);
    EXPECT_NE(text.find("[Debug] 1"), std::string::npos);

    // 5 ms is too early; the 6 ms added next make 11 ms since the last announcement, which is past
    // the ten.
    Advance(5 * kMillisecond);
    connection.Poll();
    EXPECT_EQ(ReceiveAnnouncement(receiver, 0), "");
    Advance(6 * kMillisecond);
    connection.Poll();
    EXPECT_EQ(ReceiveAnnouncement(receiver, kTestWaitMilliseconds), text);

    // Once a peer is connected, announcements come once a second.
    const int peer = ConnectToLoopback(connection.GetListenPort());
    ASSERT_GE(peer, 0);
    m_Descriptors.push_back(peer);
    // Makes the next poll due under the ten-millisecond interval, which still applies as no peer
    // has been accepted yet.
    Advance(11 * kMillisecond);
    ASSERT_TRUE(PollUntil([&] { connection.Poll(); std::this_thread::yield(); }, [&] { return connection.HasConnections(); }));
    EXPECT_TRUE(m_Log.Contains("PlayerConnection accepted from [127.0.0.1]"));
    // The accepting poll announced too (11 ms had passed); the next one waits a second.
    ReceiveAnnouncement(receiver, 100);
    // 500 ms would have been ample for the short interval, so silence here proves the switch to
    // the long one. Together with the 501 ms below it makes 1001 ms, just over the second.
    Advance(500 * kMillisecond);
    connection.Poll();
    EXPECT_EQ(ReceiveAnnouncement(receiver, 0), "");
    Advance(501 * kMillisecond);
    connection.Poll();
    EXPECT_EQ(ReceiveAnnouncement(receiver, kTestWaitMilliseconds), text);
}

TEST_F(PlayerConnectionFixture, TakenListenPortIsSkippedForTheNextInTheRange)
{
    // The port follows from the clock: take the one the connection picks first, and the next.
    // A time of its own keeps this test's ports apart from the other tests' first choice.
    gNow = 123456789012ull;
    // Repeats the connection's own choice: the low nine bits of the generator's output for the low
    // 32 bits of the time. It matches because the step is 0, so the constructor reads this same
    // time.
    const uint16_t firstChoice = (uint16_t)(55000 + (GeneralConnection::FirstXorshiftOutput((uint32_t)gNow.load()) & 511));
    std::vector<int> holders;
    for (int offset = 0; offset < 2; ++offset)
    {
        // The mask wraps the offset within the 512 ports: after 55511, offset 511 + 1 = 512
        // becomes 0 and the port 55000.
        const uint16_t port = (uint16_t)(55000 + ((firstChoice - 55000 + offset) & 511));
        const int holder = socket(AF_INET, SOCK_STREAM, 0);
        const int reuse = 1;
        setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
        sockaddr_in address;
        memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        // GTEST_SKIP leaves the test at once, so the sockets opened so far have to be closed
        // before it.
        if (bind(holder, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || listen(holder, 1) != 0)
        {
            close(holder);
            for (int other : holders)
                close(other);
            GTEST_SKIP() << "port " << port << " is in use elsewhere";
        }
        holders.push_back(holder);
    }
    // The port expected next must be free, or another program's listener (a test running beside
    // this one) moves the connection further on.
    const uint16_t expected = (uint16_t)(55000 + ((firstChoice - 55000 + 2) & 511));
    if (!CanListenOn(expected))
    {
        for (int holder : holders)
            close(holder);
        GTEST_SKIP() << "port " << expected << " is in use elsewhere";
    }
    PlayerConnection connection(m_Folder, PlayerConnection::kMulticastPort, false);
    // The holders must listen until the constructor has chosen; closed earlier, they would leave
    // the first port free.
    for (int holder : holders)
        close(holder);
    ASSERT_TRUE(connection.IsListening());
    const uint16_t port = connection.GetListenPort();
    EXPECT_EQ(port, expected);
    // One failed bind for each of the two held ports; a third would mean that the expected port
    // was passed over too.
    EXPECT_EQ(m_Log.Count("Socket: bind failed"), 2);
    EXPECT_TRUE(m_Log.Contains("PlayerConnection initialized network socket : 0.0.0.0 " + std::to_string(port) + "\n"));
    // The text must name the port that was finally taken and not the first choice, as peers dial
    // what it says.
    EXPECT_NE(connection.GetAnnouncement().find("[Port] " + std::to_string(port) + " "), std::string::npos);
}

TEST_F(PlayerConnectionFixture, LinkLocalAddressBroadcastsInsteadOfMulticasting)
{
    EXPECT_STREQ(PlayerConnection::GetAnnouncementAddress("169.254.3.4"), "169.254.255.255");
    EXPECT_STREQ(PlayerConnection::GetAnnouncementAddress("192.168.1.20"), "225.0.0.222");
    PlayerConnection connection(m_Folder, PlayerConnection::kMulticastPort, false);
    // The constructor has already set the socket up for the machine's real address and logged it;
    // cleared, the log shows only the set-up under test.
    m_Log.Clear();
    connection.InitializeMulticastAddress("169.254.3.4", PlayerConnection::kMulticastPort);
    EXPECT_TRUE(m_Log.Contains("Broadcasting \"" + connection.GetAnnouncement() + "\" to [169.254.255.255:54997]..."));
    const sockaddr_in& destination = connection.GetAnnouncementSocket().GetDestination();
    EXPECT_EQ(InAddrToIP(reinterpret_cast<const sockaddr*>(&destination)), "169.254.255.255");
    EXPECT_EQ(ntohs(destination.sin_port), 54997);
    // Starts at 0 so that a 1 can only come from the socket. Without this option the kernel
    // refuses to send to a broadcast address.
    int broadcast = 0;
    socklen_t length = sizeof(broadcast);
    ASSERT_EQ(getsockopt(connection.GetAnnouncementSocket().GetDescriptor(), SOL_SOCKET, SO_BROADCAST, &broadcast, &length), 0);
    EXPECT_EQ(broadcast, 1);

    m_Log.Clear();
    // A second set-up on the same connection: the earlier broadcast choice must not stick.
    connection.InitializeMulticastAddress("192.168.1.20", PlayerConnection::kMulticastPort);
    EXPECT_TRUE(m_Log.Contains("Multi-casting \"" + connection.GetAnnouncement() + "\" to [225.0.0.222:54997]..."));
}

TEST_F(PlayerConnectionFixture, DevelopmentFolderAnnouncesOnLoopbackAndTheNinthPeerIsRefusedWithALine)
{
    WriteConfig("listen 4294967295 0 0 0");
    ASSERT_TRUE(PlayerConnection::HasConfigFile(m_Folder));
    PlayerConnection::Initialize(m_Folder, false);
    PlayerConnection& connection = PlayerConnection::Get();
    // The announcement socket is kept on this machine: loopback, a time to live of 0.
    in_addr leavesBy;
    socklen_t length = sizeof(leavesBy);
    ASSERT_EQ(getsockopt(connection.GetAnnouncementSocket().GetDescriptor(), IPPROTO_IP, IP_MULTICAST_IF, &leavesBy, &length), 0);
    EXPECT_EQ(leavesBy.s_addr, htonl(INADDR_LOOPBACK));
    // Starts at 255 because the expected value is 0; a call that wrote nothing would otherwise
    // pass.
    uint8_t timeToLive = 255;
    // Set again because getsockopt takes the room in it and writes the used size back: it held the
    // 4 bytes of the address, and this option is read as 1 byte.
    length = sizeof(timeToLive);
    ASSERT_EQ(getsockopt(connection.GetAnnouncementSocket().GetDescriptor(), IPPROTO_IP, IP_MULTICAST_TTL, &timeToLive, &length), 0);
    // A datagram with a time to live of 0 does not leave the host.
    EXPECT_EQ(timeToLive, 0);

    std::vector<int> peers;
    for (int i = 0; i < GeneralConnection::kMaxConnections; ++i)
        peers.push_back(ConnectPeer(connection));
    EXPECT_EQ(connection.GetConnectionCount(), GeneralConnection::kMaxConnections);
    EXPECT_EQ(m_Log.Count("PlayerConnection accepted from [127.0.0.1]"), GeneralConnection::kMaxConnections);

    // This connect succeeds although the player is full: the kernel accepts the handshake, and the
    // refusal follows when a poll takes the connection from the queue.
    const int ninth = ConnectToLoopback(connection.GetListenPort());
    ASSERT_GE(ninth, 0);
    m_Descriptors.push_back(ninth);
    const std::string refusal = "PlayerConnection refused a connection from [127.0.0.1]: 8 peers are connected, the most it serves";
    // Past the one-second pause between accepts that applies while peers are connected, so the
    // next poll looks at the queue.
    Advance(2000 * kMillisecond);
    ASSERT_TRUE(PollUntil([&] { connection.Poll(); std::this_thread::yield(); }, [&] { return m_Log.Contains(refusal); })) << m_Log.Text();
    EXPECT_EQ(m_Log.Count(refusal), 1);
    EXPECT_EQ(connection.GetConnectionCount(), GeneralConnection::kMaxConnections);
    // The refused peer hears it at once; the others stay connected.
    char byte;
    ASSERT_TRUE(WaitReadable(ninth, kTestWaitMilliseconds));
    // A result of 0 is an orderly close by the other side, not an error or data.
    EXPECT_EQ(recv(ninth, &byte, 1, 0), 0);
    // A closed socket would be readable as well, so "not readable" shows that the peer is still
    // connected and was sent nothing.
    for (int peer : peers)
        EXPECT_FALSE(WaitReadable(peer, 0));
}

TEST_F(PlayerConnectionFixture, SecondInitializeOnlySaysWhatTheConnectionDoes)
{
    PlayerConnection::Initialize(m_Folder, true);
    ASSERT_NE(PlayerConnection::GetPtr(), nullptr);
    PlayerConnection* first = PlayerConnection::GetPtr();
    EXPECT_TRUE(m_Log.Contains("PlayerConnection initialized from " + m_Folder + " (debug = 1)"));
    // Without a configuration the debug flag decides.
    EXPECT_EQ(first->GetAllowDebugging(), 1);
    m_Log.Clear();
    // Called with the opposite debug flag: the instance stays the same, and the log below holds
    // exactly one line, so no second start-up took place.
    PlayerConnection::Initialize(m_Folder, false);
    EXPECT_EQ(PlayerConnection::GetPtr(), first);
    EXPECT_EQ(m_Log.GetLines(), std::vector<std::string>({ "PlayerConnection already initialized - listening to [" + first->GetLocalIP() + ":" + std::to_string(first->GetListenPort()) + "]\n" }));
}

TEST_F(PlayerConnectionFixture, UnreadableFormStillListensWithTheDebugFlag)
{
    // Two numbers where the listen form needs four. Nothing of the refused text is kept: the guid
    // 12 gives way to the default, and the debugging value comes from the constructor's flag.
    WriteConfig("listen 12 1");
    PlayerConnection connection(m_Folder, PlayerConnection::kMulticastPort, true);
    EXPECT_TRUE(m_Log.Contains("PlayerConnection config should be in the format"));
    EXPECT_EQ(connection.GetMode(), PlayerConnection::kListenMode);
    EXPECT_EQ(connection.GetAllowDebugging(), 1);
    EXPECT_EQ(connection.GetEditorGuid(), 4294967295u);
}

namespace
{
// The death test matches what its child process writes to standard error; lines captured in the
// child's memory would end with it.
bool PrintToStandardError(LogType, const char* format, va_list args)
{
    vfprintf(stderr, format, args);
    return false;
}

// Whether something on this machine takes connections at `ip` on the direct-connect port.
bool AnswersOnDirectConnectPort(const char* ip)
{
    const int descriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(PlayerConnection::kDirectConnectPort);
    inet_pton(AF_INET, ip, &address.sin_addr);
    const bool answered = connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(descriptor);
    return answered;
}

// A dial that blocks waits out its 4 s time-out. Half of that tells such a poll apart from one
// that returns at once, even when a loaded machine leaves the test unscheduled for a while.
const auto kSlowestPoll = std::chrono::seconds(2);
}

TEST_F(PlayerConnectionFixture, ConnectModeTriesEachAddressInOrderThenGivesUp)
{
    // Loopback addresses nobody listens on: a network that answers every outgoing dial cannot
    // make them succeed.
    WriteConfig("connect 127.0.0.2 127.0.0.3");
    // The port is fixed; a service listening on it on every interface would take the dials.
    for (const char* ip : { "127.0.0.2", "127.0.0.3" })
        if (AnswersOnDirectConnectPort(ip))
            GTEST_SKIP() << "something takes connections on " << ip << ":" << PlayerConnection::kDirectConnectPort;
    // In this style the child starts the test program anew and runs this test from its beginning,
    // so it makes a folder and a configuration of its own instead of continuing from a fork of
    // this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each clock read moves a second, so a dial that is never answered times out after a few polls.
    EXPECT_EXIT(
        {
            SetLogEntryHandler(PrintToStandardError);
            gStep = 1000 * kMillisecond;
            PlayerConnection connection(m_Folder, PlayerConnection::kMulticastPort, false);
        },
        testing::ExitedWithCode(1),
        "Connecting directly to \\[127\\.0\\.0\\.2\\]\\.\\.\\..*Connect failed for direct socket\\. Ip=127\\.0\\.0\\.2, port=54999.*"
        "Connecting directly to \\[127\\.0\\.0\\.3\\]\\.\\.\\..*Connecting to host failed, aborting playback");
}

// Follows one connection through a slow peer, a dropped peer and an unanswered dial. Blocking is
// measured on the real clock, while the connection's own time-outs run on the test clock.
TEST_F(PlayerConnectionFixture, ConnectModeRedialsWithoutBlockingAndBoundsTheFileTransferDrain)
{
    ServerSocket host(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (!host.StartListening("127.0.0.1", PlayerConnection::kDirectConnectPort, false))
        GTEST_SKIP() << "port " << PlayerConnection::kDirectConnectPort << " is in use elsewhere";
    // A peer that reads little: the file below stays in the connection's send buffer.
    const int small = 4096;
    // Set on the listening socket because accepted sockets take their buffer size from it, and
    // before the first dial so that the first connection has it too.
    setsockopt(host.GetDescriptor(), SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    WriteConfig("connect 127.0.0.1 127.0.0.3");
    PlayerConnection::Initialize(m_Folder, false);
    PlayerConnection& connection = PlayerConnection::Get();
    EXPECT_EQ(connection.GetMode(), PlayerConnection::kConnectMode);
    EXPECT_TRUE(connection.HasConnections());
    EXPECT_TRUE(m_Log.Contains("Connecting directly to [127.0.0.1]..."));
    // The first address answers, so the second is not tried. Initialize returns with the
    // connection already made.
    EXPECT_FALSE(m_Log.Contains("127.0.0.3"));
    int accepted = -1;
    ASSERT_TRUE(PollUntil([&] { WaitReadable(host.GetDescriptor(), 10); accepted = host.Accept(); }, [&] { return accepted >= 0; }));
    m_Descriptors.push_back(accepted);

    // With a second per read the ten-second limit on the drain is reached after about ten reads.
    gStep = 1000 * kMillisecond;
    // 6 MiB, far more than the small receive buffer takes, and nothing reads from `accepted`, so
    // the drain cannot finish.
    const std::vector<uint8_t> file(6 << 20, 0x5A);
    TransferFileOverPlayerConnection("big.png", file.data(), (unsigned)file.size());
    gStep = 0;
    EXPECT_TRUE(m_Log.Contains("File big.png was not taken by the peer within 10 s"));

    // The host drops the connection; the polls that notice it and dial again return at once.
    uint32_t firstGuid = 0;
    // Remembers which connection this is. The wait below can then tell the new one from the old,
    // for which HasConnections would be true as well.
    for (uint32_t guid = 1; guid < 64 && firstGuid == 0; ++guid)
        if (connection.GetConnection(guid) != nullptr)
            firstGuid = guid;
    ASSERT_NE(firstGuid, 0u);
    close(accepted);
    // `accepted` is the last entry at this point. Left in the list, its number would be closed
    // again in TearDown, when it may belong to another socket.
    m_Descriptors.pop_back();
    ASSERT_TRUE(PollUntil(
        [&] {
            const auto start = std::chrono::steady_clock::now();
            connection.Poll();
            EXPECT_LT(std::chrono::steady_clock::now() - start, kSlowestPoll);
            std::this_thread::yield();
        },
        [&] { return connection.GetConnection(firstGuid) == nullptr && connection.HasConnections(); }));
    // Not put in m_Descriptors, because the test closes it itself further down.
    int redialled = -1;
    ASSERT_TRUE(PollUntil([&] { WaitReadable(host.GetDescriptor(), 10); redialled = host.Accept(); }, [&] { return redialled >= 0; }));

    // A host whose accept queue is full drops the next dial's handshake, so the dial stays
    // pending: the polls still return at once, and the attempt ends on the clock after 4 s.
    uint32_t secondGuid = 0;
    // Starts above the first guid, as the redialled connection got a later one.
    for (uint32_t guid = firstGuid + 1; guid < 64 && secondGuid == 0; ++guid)
        if (connection.GetConnection(guid) != nullptr)
            secondGuid = guid;
    std::vector<int> fillers;
    // The fillers have to outnumber the places in the host's accept queue; nobody accepts them, so
    // the queue stays full.
    for (int i = 0; i < 8; ++i)
    {
        // Non-blocking, since a dial to a full queue would hold up the test itself. The result of
        // connect is ignored: the handshake request it sends is all that is needed.
        const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address;
        memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_port = htons(PlayerConnection::kDirectConnectPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        fillers.push_back(filler);
        m_Descriptors.push_back(filler);
    }
    // Only now, with the queue full. Closed before the fillers, it would let the next dial find a
    // place and succeed.
    close(redialled);
    m_Log.Clear();
    // Ends when the connection has noticed the close; the clock stands still throughout, so a dial
    // begun in these polls has not aged.
    ASSERT_TRUE(PollUntil([&] { connection.Poll(); std::this_thread::yield(); }, [&] { return connection.GetConnection(secondGuid) == nullptr; }));
    for (int pass = 0; pass < 20; ++pass)
    {
        const auto start = std::chrono::steady_clock::now();
        connection.Poll();
        EXPECT_LT(std::chrono::steady_clock::now() - start, kSlowestPoll) << "pass " << pass;
        EXPECT_FALSE(connection.HasConnections());
    }
    // The clock has not moved, so the dial is still pending, not given up.
    EXPECT_FALSE(m_Log.Contains("Connect failed")) << m_Log.Text();
    m_Log.Clear();
    // One millisecond over the 4 s a dial is given, so a single poll must end the attempt.
    Advance(4001 * kMillisecond);
    connection.Poll();
    EXPECT_TRUE(m_Log.Contains("Connect failed for direct socket. Ip=127.0.0.1, port=54999")) << m_Log.Text();
}

TEST_F(PlayerConnectionFixture, LogLinesReachThePeerExceptThoseLoggedWhileSending)
{
    PlayerConnection::Initialize(m_Folder, false);
    PlayerConnection& connection = PlayerConnection::Get();
    const int peer = ConnectPeer(connection);
    // Installed after the peer is in, so that the lines about start-up and accepting are not among
    // the messages counted below.
    InstallPlayerConnectionLogging(true);

    printf_console("forwarded %d\n", 7);
    // An empty text must send nothing: the second message the peer receives is already "after".
    printf_console("%s", "");
    // The frame cannot fit the send buffer: the warning about it is logged inside the send.
    connection.SendMessage(0, GeneralConnection::kProfileDataMessage, nullptr, GeneralConnection::kMaxBufferSize);
    printf_console("after\n");
    // Reaches the peer twice: as message 101 with the text and two line ends, and as message 100
    // with the same text followed by its file name line.
    ErrorString("clean entry");
    InstallPlayerConnectionLogging(false);
    ReleaseLogHandlers();
    // Set again after the release, so that later lines, those of TearDown included, go to the
    // captured log.
    SetLogEntryHandler(NetworkTestLog::Capture);

    std::vector<std::pair<uint16_t, std::string> > received;
    TestPeerMessage message;
    // Stops at four messages or when no further one arrives, so a missing message fails the size
    // check below and does not hang the test.
    while (received.size() < 4 && ReceiveTestMessage(peer, message))
        received.push_back({ message.id, std::string(message.payload.begin(), message.payload.end()) });
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0], std::make_pair((uint16_t)100, std::string("forwarded 7\n")));
    EXPECT_EQ(received[1], std::make_pair((uint16_t)100, std::string("after\n")));
    EXPECT_EQ(received[2], std::make_pair((uint16_t)101, std::string("clean entry\n\n")));
    EXPECT_EQ(received[3].first, 100);
    EXPECT_EQ(received[3].second.find("clean entry"), 0u) << received[3].second;
    EXPECT_NE(received[3].second.find("(Filename: "), std::string::npos) << received[3].second;
    // Shows that the line logged inside the send was not sent late either.
    EXPECT_FALSE(WaitReadable(peer, 50));
}

TEST_F(PlayerConnectionFixture, FileTransferSendsNameAndContentsWithTheirLengths)
{
    PlayerConnection::Initialize(m_Folder, false);
    PlayerConnection& connection = PlayerConnection::Get();
    const int peer = ConnectPeer(connection);

    TransferFileOverPlayerConnection("abc", "data", 4);
    EXPECT_TRUE(m_Log.Contains("about to send file over playerconnection abc  with length 4\n"));
    // The length sent for the contents covers prefix and data, 2 + 4 = 6; the peer sees one block
    // and cannot tell the two apart.
    TransferFileOverPlayerConnection("abc", "data", 4, "PP", 2);
    NotifyFileReadyOverPlayerConnection("abc");

    TestPeerMessage message;
    ASSERT_TRUE(ReceiveTestMessage(peer, message));
    EXPECT_EQ(message.id, 200);
    // Each length is four bytes, lowest byte first, and the name has no terminator: 4 + 3 + 4 + 4
    // = 15 bytes.
    const uint8_t plain[15] = { 3, 0, 0, 0, 'a', 'b', 'c', 4, 0, 0, 0, 'd', 'a', 't', 'a' };
    EXPECT_EQ(message.payload, std::vector<uint8_t>(plain, plain + 15));
    ASSERT_TRUE(ReceiveTestMessage(peer, message));
    const uint8_t prefixed[17] = { 3, 0, 0, 0, 'a', 'b', 'c', 6, 0, 0, 0, 'P', 'P', 'd', 'a', 't', 'a' };
    EXPECT_EQ(message.payload, std::vector<uint8_t>(prefixed, prefixed + 17));
    ASSERT_TRUE(ReceiveTestMessage(peer, message));
    EXPECT_EQ(message.id, 201);
    const uint8_t ready[7] = { 3, 0, 0, 0, 'a', 'b', 'c' };
    EXPECT_EQ(message.payload, std::vector<uint8_t>(ready, ready + 7));
}

TEST_F(PlayerConnectionFixture, TestPeerFindsTheWaitingPlayerEnablesTheProfilerGetsFramesAndHearsTheQuit)
{
    // Real time: the player waits at start-up while the peer looks for it.
    SetNetworkClock(nullptr);
    WriteConfig("listen 4294967295 0 1 0");
    // Joined before the player starts, as a datagram sent before the join would not be delivered
    // here.
    MulticastSocket group;
    ASSERT_TRUE(group.Initialize("225.0.0.222", PlayerConnection::kMulticastPort, false));
    // The fixture sends announcements out through loopback, so the group has to be joined there
    // too. Where either join fails, the peer reads the text from the log.
    const bool multicast = group.Join() && JoinGroupOnLoopback(group.GetDescriptor(), "225.0.0.222");

    struct PeerResult
    {
        // Written by the peer thread without a lock, so the test may read these fields only after
        // the join.
        std::string announcement;
        bool fromMulticast = false;
        std::vector<uint16_t> ids;
        std::vector<uint8_t> firstFrame;
        bool closedAfterQuit = false;
    } result;
    // Separate and atomic because the main thread watches it while the peer thread still runs.
    std::atomic<int> frames{0};
    // Captures locals by reference, so the thread must be joined before the test leaves this
    // scope. No ASSERT may stand between here and the join: it would return with the thread still
    // running.
    std::thread peer([&] {
        // The player waits about 5 s for us; the peer looks longer, so that only a player that
        // stopped waiting ends the search, not the peer's own scheduling.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTestWaitMilliseconds);
        // The listen port, from the player's log line, picks our player's announcement out of
        // what other players on this machine may be sending.
        const std::string portLine = "PlayerConnection initialized network socket : 0.0.0.0 ";
        unsigned port = 0;
        while (result.announcement.empty() && std::chrono::steady_clock::now() < deadline)
        {
            for (const std::string& line : m_Log.GetLines())
            {
                // A comparison at position 0 tests for the prefix, and atoi stops at the line end.
                // The port stays 0 until the line appears, and no announcement is taken before
                // that.
                if (port == 0 && line.compare(0, portLine.size(), portLine) == 0)
                    port = (unsigned)atoi(line.c_str() + portLine.size());
                // Where multicast does not arrive, the text comes from the player's log.
                const std::string prefix = "Multi-casting \"";
                if (!multicast && port != 0 && line.compare(0, prefix.size(), prefix) == 0)
                    result.announcement = line.substr(prefix.size(), line.find('"', prefix.size()) - prefix.size());
            }
            if (multicast && WaitReadable(group.GetDescriptor(), 20))
            {
                char datagram[2048] = {};
                const int received = group.Recv(datagram, sizeof(datagram) - 1);
                GeneralConnection::MulticastInfo info;
                // Announcements read before the port is known are dropped without harm, as a
                // waiting player repeats its own every ten milliseconds.
                if (received > 0 && port != 0 && info.Parse(datagram) && info.m_Port == port)
                {
                    result.announcement = datagram;
                    result.fromMulticast = true;
                }
            }
            else if (!multicast)
                std::this_thread::yield();
        }
        GeneralConnection::MulticastInfo info;
        // An empty text does not parse. The thread then ends, the player's wait runs out, and the
        // failed check of `connected` reports it after the join.
        if (!info.Parse(result.announcement.c_str()))
            return;
        const int descriptor = ConnectToLoopback((uint16_t)info.m_Port);
        if (descriptor < 0)
            return;
        const int32_t enable = 1;
        // Sent straight after the connect, so it may be waiting in the socket before the profiler
        // connection exists; the polls of the main loop deliver it.
        SendTestMessage(descriptor, GeneralConnection::kProfileSetEnabledMessage, &enable, sizeof(enable));
        TestPeerMessage message;
        while (ReceiveTestMessage(descriptor, message))
        {
            result.ids.push_back(message.id);
            // fetch_add returns the count before the addition, so the condition holds for the
            // first frame alone.
            if (message.id == GeneralConnection::kProfileDataMessage && frames.fetch_add(1) == 0)
                result.firstFrame = message.payload;
            if (message.id == GeneralConnection::kApplicationQuitMessage)
            {
                char byte;
                result.closedAfterQuit = WaitReadable(descriptor, kTestWaitMilliseconds) && recv(descriptor, &byte, 1, 0) == 0;
                break;
            }
        }
        close(descriptor);
    });

    KorvaProfiler::Initialize();
    // Returns when the peer has connected or the start-up wait has run out; HasConnections tells
    // which.
    PlayerConnection::Initialize(m_Folder, false);
    PlayerConnection& connection = PlayerConnection::Get();
    const bool connected = connection.HasConnections();
    ProfilerConnection::Initialize();
    // The peer already connected became the profiler's peer.
    EXPECT_NE(connection.GetConnection(ProfilerConnection::Get()->GetConnectedProfiler()), nullptr);
    // Player loop passes until the peer has two frames.
    const bool gotFrames = connected && PollUntil(
        [&] {
            connection.Poll();
            // Closes the frame of the previous pass before the next one starts. The sample below
            // then falls between a start and the following record, so it belongs to a whole frame.
            KorvaProfiler::RecordPreviousFrame(kProfilerGame);
            KorvaProfiler::StartNewFrame(kProfilerGame);
            profiler_begin(&gPeerTestSample, nullptr);
            profiler_end();
            std::this_thread::yield();
        },
        [&] { return frames.load() >= 2; });
    // Frames have to stop before the quit is sent, or one could follow message 301, which the peer
    // expects to be the last.
    ProfilerConnection::Cleanup();
    KorvaProfiler::Cleanup();
    connection.SendQuitAndDisconnect();
    PlayerConnection::Cleanup();
    // Before the first ASSERT, because a std::thread destroyed while joinable ends the whole
    // program. It also makes the peer's results readable here.
    peer.join();

    ASSERT_TRUE(connected) << m_Log.Text();
    EXPECT_TRUE(gotFrames);
    GeneralConnection::MulticastInfo info;
    ASSERT_TRUE(info.Parse(result.announcement.c_str())) << result.announcement;
    EXPECT_EQ(info.m_Flags, 3u);
    EXPECT_EQ(info.m_EditorGuid, 4294967295u);
    EXPECT_GE(info.m_Port, 55000u);
    EXPECT_LE(info.m_Port, 55511u);
    EXPECT_EQ(result.fromMulticast, multicast);
    // Guards the copy of 8 bytes below.
    ASSERT_GE(result.firstFrame.size(), 8u);
    int32_t words[2];
    // Copied because the payload is a byte buffer with no promise of alignment for 32-bit reads.
    memcpy(words, result.firstFrame.data(), sizeof(words));
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], kProfilerFrameMagic);
    ASSERT_FALSE(result.ids.empty());
    EXPECT_EQ(result.ids.back(), GeneralConnection::kApplicationQuitMessage);
    EXPECT_TRUE(result.closedAfterQuit);
}
