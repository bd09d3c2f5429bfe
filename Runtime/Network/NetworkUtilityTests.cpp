/*
 * Checks the echo measurement, the checksum, the address filters and the endpoint resolution
 * against fixed inputs. Two process-wide hooks, the interface list and the ping socket opener, are
 * swapped by scope objects whose destructors put the default back, so a test that returns early
 * leaves no fake behind. Measure runs the ping thread's body on the calling thread, which makes
 * time and done final by the time it returns. The tests in the NetworkUtilityNet suite send or
 * route over loopback.
 */
#include "Runtime/Network/NetworkUtility.h"

#include "External/UDPTransport/SystemAddress.h"
#include "Runtime/Network/NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace NetworkUtilityTests
{
// InterfaceAddressSource is a plain function pointer and can carry no state, so the list it hands
// out lives in this one static shared with FakeInterfaces.
std::vector<std::string>& FakeAddresses()
{
    static std::vector<std::string> addresses;
    return addresses;
}

bool ReadFakeAddresses(std::vector<std::string>& addresses)
{
    addresses = FakeAddresses();
    return true;
}

// The interface list the tests give, put back to the system's when the test ends.
struct FakeInterfaces
{
    // The list is filled before the source is installed, so a reader going through the hook finds
    // this test's addresses and not the previous test's.
    explicit FakeInterfaces(std::vector<std::string> addresses)
    {
        FakeAddresses() = std::move(addresses);
        SetInterfaceAddressSource(&ReadFakeAddresses);
    }
    ~FakeInterfaces() { SetInterfaceAddressSource(nullptr); }
};

uint32_t HostOrder(const char* text)
{
    in_addr address;
    EXPECT_EQ(inet_pton(AF_INET, text, &address), 1) << text;
    return ntohl(address.s_addr);
}

// A UDP socket that hears the ping's request and never answers.
int gSinkPort = 0;
// The opener has no parameter for the test's port, so it comes from gSinkPort, which must be set
// before the measurement starts. The socket is plain UDP and needs no privilege.
int OpenSilentSocket(uint16_t& connectPort)
{
    connectPort = static_cast<uint16_t>(gSinkPort);
    return socket(AF_INET, SOCK_DGRAM, 0);
}

// Fails the way socket() does when permission is refused: -1 with errno set.
int OpenNoSocket(uint16_t&)
{
    errno = EACCES;
    return -1;
}

struct PingOpenerScope
{
    explicit PingOpenerScope(PingSocketOpener opener) { SetPingSocketOpener(opener); }
    ~PingOpenerScope() { SetPingSocketOpener(nullptr); }
};

// Tries the datagram kind first and the raw kind second, since a system may allow either, both or
// neither to an ordinary process. The descriptor is only a probe and is closed at once.
bool CanOpenICMPSocket()
{
    int descriptor = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (descriptor < 0)
        descriptor = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (descriptor < 0)
        return false;
    close(descriptor);
    return true;
}

// Runs one measurement on this thread, keeping a reference of its own to read the result.
struct Measurement
{
    // -2 is neither a measured time nor the -1 of a failed ping, so a result that was not filled
    // in stands out.
    int time = -2;
    bool done = false;
    double seconds = 0;
};

Measurement Measure(const std::string& ip)
{
    Ping* ping = CreatePing(ip);
    // PingImpl releases the reference CreatePing gave. Without this second one the count would go
    // from 1 to 0 inside PingImpl and the reads below would touch a destroyed object; with it the
    // count runs 1, 2, 1, and the Release below ends it.
    ping->Retain();
    const auto start = std::chrono::steady_clock::now();
    PingImpl(ping);
    Measurement result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.time = ping->GetTime();
    result.done = ping->GetIsDone();
    ping->Release();
    return result;
}

TEST(NetworkUtility, InternetChecksumMatchesTheWorkedExamples)
{
    // The worked example of the Internet checksum's definition: the folded sum is 0xddf2.
    const uint8_t even[] = { 0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7 };
    // The words 0001, f203, f4f5 and f6f7 add up to 0x2ddf0. Folding the carry gives 0xddf0 + 2 =
    // 0xddf2, and its complement is 0x220d.
    EXPECT_EQ(InternetChecksum(even, sizeof(even)), 0x220d);
    // An odd byte counts as the high byte of a last word.
    const uint8_t odd[] = { 0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7, 0x01 };
    // The lone 0x01 is added as 0x0100: 0xddf2 + 0x0100 = 0xdef2, complemented to 0x210d.
    EXPECT_EQ(InternetChecksum(odd, sizeof(odd)), static_cast<uint16_t>(~(0xddf2 + 0x0100) & 0xFFFF));
    const uint8_t zeros[4] = {};
    EXPECT_EQ(InternetChecksum(zeros, sizeof(zeros)), 0xFFFF);
}

TEST(NetworkUtility, EchoRequestIsSixtyFourBytesOfTypeEightXsAndAZero)
{
    uint8_t request[kEchoRequestSize];
    BuildEchoRequest(request);
    EXPECT_EQ(request[0], 8);
    EXPECT_EQ(request[1], 0);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(request[i], 0) << "identifier and sequence byte " << i;
    for (int i = 8; i < 63; ++i)
        EXPECT_EQ(request[i], 'X') << i;
    EXPECT_EQ(request[63], 0);
    // The stored checksum makes the whole message sum to zero.
    EXPECT_EQ(InternetChecksum(request, kEchoRequestSize), 0);
    // The checksum is computed with its own two bytes at zero, so the copy clears bytes 2 and 3
    // before recomputing. The stored form is high byte first.
    uint8_t blank[kEchoRequestSize];
    memcpy(blank, request, sizeof(blank));
    blank[2] = blank[3] = 0;
    EXPECT_EQ(request[2] << 8 | request[3], InternetChecksum(blank, sizeof(blank)));
}

TEST(NetworkUtilityNet, PingToLoopbackReportsDoneWithAMeasuredTime)
{
    if (!CanOpenICMPSocket())
        GTEST_SKIP() << "this process may open neither an ICMP datagram socket nor a raw one";
    const Measurement result = Measure("127.0.0.1");
    EXPECT_TRUE(result.done);
    EXPECT_GE(result.time, 0);
    // The wait for an answer lasts at most a second, so a measured time stays below 1000
    // milliseconds.
    EXPECT_LT(result.time, 1000);
}

TEST(NetworkUtilityNet, PingWithoutAnswerReportsDoneWithMinusOneAfterOneSecond)
{
    uint16_t sinkPort = 0;
    const int sink = UdpOnLoopback(sinkPort);
    ASSERT_GE(sink, 0);
    gSinkPort = sinkPort;
    PingOpenerScope opener(&OpenSilentSocket);
    NetworkTestLog log;
    const Measurement result = Measure("127.0.0.1");
    EXPECT_TRUE(result.done);
    EXPECT_EQ(result.time, -1);
    // The bound sits a little under the one-second wait to leave room for timer slack.
    EXPECT_GE(result.seconds, 0.9);
    EXPECT_TRUE(log.Contains("Ping: Error receiving ICMP packet response. Possibly a timeout."));

    // What went out is exactly one 64-byte echo request.
    uint8_t received[128];
    // The measurement has already returned, so its datagram is waiting in the sink's buffer.
    // Identifier and sequence are 0, which makes the request the same each time and lets the whole
    // message be compared.
    ASSERT_TRUE(WaitReadable(sink, kTestWaitMilliseconds));
    const ssize_t length = recv(sink, received, sizeof(received), 0);
    uint8_t expected[kEchoRequestSize];
    BuildEchoRequest(expected);
    ASSERT_EQ(length, kEchoRequestSize);
    EXPECT_EQ(memcmp(received, expected, kEchoRequestSize), 0);
    // A zero wait only asks whether a second datagram is queued, such as one from a retry.
    EXPECT_FALSE(WaitReadable(sink, 0));
    close(sink);
}

TEST(NetworkUtility, PingThatFailsBeforeSendingStillReportsDone)
{
    struct Case
    {
        const char* name;
        const char* ip;
        PingSocketOpener opener;
        const char* message;
    };
    const Case cases[] = {
        { "no IP", "", &OpenSilentSocket, "No IP present in PingTime structure." },
        { "no socket", "127.0.0.1", &OpenNoSocket, "Ping: Error creating socket" },
        { "not an address", "not-an-ip", &OpenSilentSocket, "Ping: Error during connect" },
    };
    for (const Case& row : cases)
    {
        // Both objects live for one row, so each row starts with its own opener and its own log.
        PingOpenerScope opener(row.opener);
        NetworkTestLog log;
        const Measurement result = Measure(row.ip);
        EXPECT_TRUE(result.done) << row.name;
        EXPECT_EQ(result.time, -1) << row.name;
        EXPECT_TRUE(log.Contains(row.message)) << row.name;
    }
}

TEST(NetworkUtility, PingReferencesKeepTheObjectUntilTheLastRelease)
{
    Ping* ping = CreatePing("10.1.2.3");
    // The count goes 1, 2, 1. The getters below then run on the last reference, and the final
    // Release destroys the object.
    ping->Retain();
    ping->Release();
    EXPECT_EQ(ping->GetIP(), "10.1.2.3");
    EXPECT_EQ(ping->GetTime(), -1);
    EXPECT_FALSE(ping->GetIsDone());
    ping->Release();
}

TEST(NetworkUtility, GetIPsLeavesOutLoopbackAndStopsAtTen)
{
    {
        std::vector<std::string> addresses = { "127.0.0.1" };
        for (int i = 1; i <= 12; ++i)
            addresses.push_back("10.0.0." + std::to_string(i));
        FakeInterfaces interfaces(addresses);
        char ips[kMaxIPCount][kIPTextSize];
        ASSERT_EQ(GetIPs(ips), 10);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(std::string(ips[i]), "10.0.0." + std::to_string(i + 1));
    }
    // The machine's own list keeps to the same rules.
    char ips[kMaxIPCount][kIPTextSize];
    const int count = GetIPs(ips);
    EXPECT_LE(count, kMaxIPCount);
    for (int i = 0; i < count; ++i)
        EXPECT_STRNE(ips[i], "127.0.0.1");
}

TEST(NetworkUtility, PrivateRangesEndAtTheirFirstAndLastAddress)
{
    struct Case
    {
        const char* address;
        bool isPublic;
    };
    const Case cases[] = {
        { "10.0.0.0", true }, { "10.0.0.1", false }, { "10.255.255.254", false }, { "10.255.255.255", true },
        { "169.254.0.0", true }, { "169.254.0.1", false }, { "169.254.255.254", false }, { "169.254.255.255", true },
        { "172.16.0.0", true }, { "172.16.0.1", false }, { "172.31.255.254", false }, { "172.31.255.255", true },
        { "172.15.255.254", true }, { "172.32.0.1", true },
        { "192.168.0.0", true }, { "192.168.0.1", false }, { "192.168.255.254", false }, { "192.168.255.255", true },
        { "127.0.0.1", false }, { "127.0.0.2", true }, { "203.0.113.5", true },
    };
    for (const Case& row : cases)
        EXPECT_EQ(CompareToPrivateRange(HostOrder(row.address)), row.isPublic) << row.address;
}

TEST(NetworkUtility, AnyPublicAddressMakesTheMachinePublicWhateverItsPlace)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> addresses;
        bool expected;
    };
    // The first two rows hold the same pair in both orders, so a check that let only the first or
    // the last address decide would fail one of them.
    const Case cases[] = {
        { "private then public", { "192.168.1.10", "203.0.113.5" }, true },
        { "public then private", { "203.0.113.5", "192.168.1.10" }, true },
        { "private only", { "10.1.1.1", "172.20.0.3" }, false },
        { "loopback only", { "127.0.0.1" }, false },
        { "none", {}, false },
    };
    for (const Case& row : cases)
    {
        FakeInterfaces interfaces(row.addresses);
        EXPECT_EQ(CheckForPublicAddress(), row.expected) << row.name;
    }
}

TEST(NetworkUtilityNet, LocalIPIsTheAddressTheProbeRouteLeavesFrom)
{
    // The probe address is process-wide, so it is saved here and put back at the end. EXPECT_EQ
    // does not leave the test on failure, so the restore still runs.
    const std::string probe = GetLocalIPProbeAddress();
    SetLocalIPProbeAddress("127.0.0.1");
    EXPECT_EQ(GetLocalIP(), "127.0.0.1");
    SetLocalIPProbeAddress(probe);
}

TEST(NetworkUtility, ResolveAddressFillsOnlyAnUnsetIP)
{
    UDPTransport::SystemAddress explicitSetting;
    ASSERT_TRUE(explicitSetting.SetBinaryAddress("10.0.0.7", 50005));
    EXPECT_TRUE(ResolveAddress(explicitSetting, "localhost", nullptr, "unused"));
    EXPECT_EQ(explicitSetting.ToString(false), "10.0.0.7");
    EXPECT_EQ(explicitSetting.port, 50005);

    UDPTransport::SystemAddress unset;
    // A binary address of 0 is what marks the IP as unset; the port is set separately because it
    // must survive the lookup.
    unset.binaryAddress = 0;
    unset.port = 10737;
    EXPECT_TRUE(ResolveAddress(unset, "localhost", nullptr, "unused"));
    EXPECT_EQ(unset.ToString(false), "127.0.0.1");
    EXPECT_EQ(unset.port, 10737);
}

TEST(NetworkUtility, ResolveAddressWithoutHostLogsTheCallersText)
{
    const char* text = "Cannot resolve facilitator address, make sure you are connected to the internet before connecting to a server with NAT punchthrough enabled";
    UDPTransport::SystemAddress setting;
    setting.binaryAddress = 0;
    setting.port = 50005;
    NetworkTestLog log;
    EXPECT_FALSE(ResolveAddress(setting, "", nullptr, text));
    EXPECT_TRUE(log.Contains(text));
    // A failed lookup leaves the setting as it was, still unset and with its port, so a later call
    // can try again.
    EXPECT_EQ(setting.binaryAddress, 0u);
    EXPECT_EQ(setting.port, 50005);
}

TEST(NetworkUtility, DNSLookupKeepsDottedTextAndResolvesLocalNames)
{
    EXPECT_EQ(DNSLookup("10.2.3.4"), "10.2.3.4");
    EXPECT_EQ(DNSLookup("localhost"), "127.0.0.1");
    EXPECT_EQ(DNSLookup(""), "");
    EXPECT_EQ(GetInternetReachability(), 2);
}
} // namespace NetworkUtilityTests
