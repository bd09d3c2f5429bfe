// The socket layer on loopback: connect with its time-outs and error rules, the listen socket's
// refusals, the announcement socket's sending, and the identifier of a peer's address; and that
// inside the tests' loopback-only namespace nothing can leave the machine.
#include "Runtime/Network/Sockets.h"

#include "Runtime/Network/MulticastSocket.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Runtime/Network/ServerSocket.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Framework/LoopbackOnlyNetwork.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

namespace
{
// A function-local list, because the callback below is a plain function and cannot carry state of
// its own. It outlives each test, so a test that reads it has to clear it first.
std::vector<int>& RemovedIdentifiers()
{
    static std::vector<int> identifiers;
    return identifiers;
}

void RecordRemovedIdentifier(int identifier)
{
    RemovedIdentifiers().push_back(identifier);
}

sockaddr_in LoopbackAddress(uint16_t port)
{
    sockaddr_in address;
    // ComputeIdentifier also hashes bytes of the zeroed tail, so without this two addresses for
    // the same port could get different identifiers.
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}
}

// Feeds the nine digits in two pieces, 4 and 5 bytes without the terminating zero: the sum must
// not depend on the split, since ComputeIdentifier also feeds in steps.
TEST(CRC32, MatchesTheStandardCheckValue)
{
    const char text[] = "123456789";
    uint32_t crc = CRCBegin();
    crc = CRCFeed(crc, text, 4);
    crc = CRCFeed(crc, text + 4, 5);
    EXPECT_EQ(CRCDone(crc), 0xCBF43926u);
}

// With a time-out of -1 Connect returns right after starting the handshake; the separate poll then
// sees it finish. The test never accepts, as the kernel completes the handshake into the
// listener's queue on its own.
TEST(Socket, ConnectWithoutWaitingReturnsTheDescriptorThatCompletesLater)
{
    uint16_t port = 0;
    const int listener = ListenOnLoopback(port);
    ASSERT_GE(listener, 0);
    NetworkTestLog log;
    const int descriptor = Socket::Connect("127.0.0.1", port, -1, false, true);
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(Socket::PollAsyncConnection(descriptor, 2000), 0);
    EXPECT_TRUE(log.GetLines().empty());
    Socket::Close(descriptor);
    close(listener);
}

TEST(Socket, ConnectTimeOutsOfMinusOneAndZeroReturnAtOnce)
{
    // A listener whose accept queue is full drops further handshakes, so a connect to it stays
    // in progress. -1 hands back that descriptor at once; 0 waits only 10 microseconds and fails.
    uint16_t port = 0;
    const int listener = ListenOnLoopback(port);
    ASSERT_GE(listener, 0);
    // Calling listen again on the same socket shrinks its backlog to 0, so very few handshakes
    // fill the queue.
    ASSERT_EQ(listen(listener, 0), 0);
    std::vector<int> fillers;
    // Four connects are more than that queue takes. They are non-blocking and their results are
    // ignored: some finish, the others stay pending, and together they keep the queue full.
    for (int i = 0; i < 4; ++i)
    {
        const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const sockaddr_in address = LoopbackAddress(port);
        connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        fillers.push_back(filler);
    }
    NetworkTestLog log;
    const auto start = std::chrono::steady_clock::now();
    const int inProgress = Socket::Connect("127.0.0.1", port, -1, false, false);
    const int timedOut = Socket::Connect("127.0.0.1", port, 0, false, true);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Waiting for the handshake, which the full queue never lets finish, would last until the
    // kernel gives up: a minute or more.
    EXPECT_LT(elapsed, std::chrono::seconds(2));
    ASSERT_GE(inProgress, 0);
    // The poll turns 0 into a wait of 10 microseconds, finds nothing ready and reports
    // EINPROGRESS, so the descriptor can be polled again.
    EXPECT_EQ(Socket::PollAsyncConnection(inProgress, 0), -1);
    EXPECT_EQ(Socket::GetError(), EINPROGRESS);
    EXPECT_EQ(timedOut, -1);
    EXPECT_TRUE(log.Contains("connect failed"));
    Socket::Close(inProgress);
    for (int filler : fillers)
        close(filler);
    close(listener);
}

TEST(Socket, ConnectErrorsAreSilentWhenPollingOrNotAsked)
{
    uint16_t port = 0;
    const int listener = ListenOnLoopback(port);
    ASSERT_GE(listener, 0);
    // Closing the listener leaves a port where nobody answers, so loopback refuses the connect at
    // once instead of using up the 2000 ms.
    close(listener);
    struct Case
    {
        const char* name;
        bool polling;
        bool logErrors;
        // The expected outcome is logErrors and not polling, the rule Connect itself applies.
        bool logged;
    };
    const Case cases[] = {
        { "polling", true, true, false },
        { "errors not asked for", false, false, false },
        { "errors asked for", false, true, true },
    };
    for (const Case& row : cases)
    {
        NetworkTestLog log;
        EXPECT_EQ(Socket::Connect("127.0.0.1", port, 2000, row.polling, row.logErrors), -1) << row.name;
        EXPECT_EQ(log.Contains("connect failed"), row.logged) << row.name;
    }
}

TEST(Socket, SuccessfulConnectRemovesTheEntriesTaggedWithThePeersIdentifier)
{
    uint16_t port = 0;
    const int listener = ListenOnLoopback(port);
    ASSERT_GE(listener, 0);
    RemovedIdentifiers().clear();
    RegisterRemoveImportErrorFromConsole(RecordRemovedIdentifier);
    const sockaddr_in address = LoopbackAddress(port);
    const int descriptor = Socket::Connect(reinterpret_cast<const sockaddr*>(&address), sizeof(address), 2000, false, true);
    // Unregistered before the next assertion: a failed ASSERT leaves the test at once and would
    // keep the callback in place for later tests.
    RegisterRemoveImportErrorFromConsole(nullptr);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(RemovedIdentifiers().size(), 1u);
    EXPECT_EQ(RemovedIdentifiers()[0], ComputeIdentifier(reinterpret_cast<const sockaddr*>(&address)));
    Socket::Close(descriptor);
    close(listener);
}

TEST(Socket, IdentifierTellsAddressesAndPortsApartAndIsZeroWithoutAnAddress)
{
    EXPECT_EQ(ComputeIdentifier(nullptr), 0);
    const sockaddr_in first = LoopbackAddress(1000);
    // A second struct with the same contents shows that the bytes count and not the pointer.
    const sockaddr_in samePeer = LoopbackAddress(1000);
    const sockaddr_in otherPort = LoopbackAddress(1001);
    const int identifier = ComputeIdentifier(reinterpret_cast<const sockaddr*>(&first));
    EXPECT_EQ(identifier, ComputeIdentifier(reinterpret_cast<const sockaddr*>(&samePeer)));
    EXPECT_NE(identifier, ComputeIdentifier(reinterpret_cast<const sockaddr*>(&otherPort)));
}

TEST(Socket, SuccessfulSendLeavesNoWouldBlockError)
{
    int ours = -1;
    int theirs = -1;
    ASSERT_TRUE(MakeLoopbackPair(ours, theirs));
    // The Socket owns ours and closes it when the test ends; only theirs is closed by hand.
    Socket socket(ours);
    // Plants a stale error. A successful system call does not clear errno, so the 0 below has to
    // come from the reset in CheckError.
    Socket::SetError(EAGAIN);
    EXPECT_EQ(socket.Send("abc", 3), 3);
    EXPECT_EQ(Socket::GetError(), 0);
    EXPECT_FALSE(Socket::WouldBlockError());
    close(theirs);
}

TEST(Socket, SendToAClosedPeerFailsWithoutASignal)
{
    int ours = -1;
    int theirs = -1;
    ASSERT_TRUE(MakeLoopbackPair(ours, theirs));
    Socket socket(ours);
    close(theirs);
    // The first send may still be taken; the ones after the reset fail instead of raising SIGPIPE.
    int result = 0;
    // Ends at the first failure; the limit of 100 keeps the test finite if none comes. Were
    // SIGPIPE raised, its default action would end the whole test process.
    for (int attempt = 0; attempt < 100 && result >= 0; ++attempt)
        result = socket.Send("abc", 3);
    EXPECT_EQ(result, -1);
}

TEST(ServerSocket, ListensOnceAndAcceptsNothingSilently)
{
    ServerSocket server(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    NetworkTestLog log;
    // Port 0 lets the kernel choose a free one, which GetPort then reports; a fixed number could
    // already be in use.
    ASSERT_TRUE(server.StartListening("127.0.0.1", 0, false));
    const int port = server.GetPort();
    EXPECT_GT(port, 0);

    // Nobody waits: the would-block accept returns -1 and logs nothing.
    EXPECT_EQ(server.Accept(), -1);
    EXPECT_TRUE(log.GetLines().empty());

    EXPECT_FALSE(server.StartListening("127.0.0.1", 0, false));
    EXPECT_TRUE(log.Contains("already listening"));

    const int client = ConnectToLoopback((uint16_t)port);
    ASSERT_GE(client, 0);
    int accepted = -1;
    // Accept does not block, so each round tries it once and, with nobody there, waits up to 10 ms
    // for the listen socket to become readable.
    ASSERT_TRUE(PollUntil([&] { accepted = server.Accept(); if (accepted < 0) WaitReadable(server.GetDescriptor(), 10); }, [&] { return accepted >= 0; }));
    close(accepted);
    close(client);
}

TEST(ServerSocket, ASecondListenerCannotShareTheListeningPort)
{
    ServerSocket first(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_TRUE(first.StartListening("127.0.0.1", 0, false));
    ServerSocket second(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    NetworkTestLog log;
    EXPECT_FALSE(second.StartListening("127.0.0.1", (uint16_t)first.GetPort(), false));
    // The text has LogSocketError's form, the prefix, the message and then the error, so it also
    // shows that bind was the call that refused.
    EXPECT_TRUE(log.Contains("Socket: bind failed, error: "));
}

TEST(MulticastSocket, SendsEachDatagramToItsStoredDestination)
{
    uint16_t port = 0;
    const int receiver = UdpOnLoopback(port);
    ASSERT_GE(receiver, 0);
    MulticastSocket sender;
    ASSERT_TRUE(sender.Initialize("127.0.0.1", port, false));
    const char text[] = "announcement";
    // sizeof counts the terminating zero, 13 bytes for 12 letters, so that the received buffer
    // compares as a string.
    EXPECT_EQ(sender.Send(text, sizeof(text)), (int)sizeof(text));
    char buffer[64] = {};
    ASSERT_TRUE(WaitReadable(receiver, kTestWaitMilliseconds));
    EXPECT_EQ(recv(receiver, buffer, sizeof(buffer), 0), (ssize_t)sizeof(text));
    EXPECT_STREQ(buffer, text);
    close(receiver);
}

TEST(MulticastSocket, GroupMembersReceiveTheLoopedBackDatagram)
{
    MulticastSocket listener;
    // A port of our own, so that no player's announcement arrives here.
    uint16_t port = 0;
    // Binds a socket only to learn a free port number, then frees it for the listener.
    const int probe = UdpOnLoopback(port);
    close(probe);
    ASSERT_TRUE(listener.Initialize("225.0.0.222", port, false));
    if (!listener.Join())
        GTEST_SKIP() << "this machine has no multicast route";
    // Join alone may pick another interface; the sender below goes out by loopback, so the group
    // must be joined there too.
    ASSERT_TRUE(JoinGroupOnLoopback(listener.GetDescriptor(), "225.0.0.222"));
    // The datagram leaves by loopback with a time to live of 0: it reaches this host only.
    MulticastSocket sender;
    ASSERT_TRUE(sender.Initialize("225.0.0.222", port, false));
    ASSERT_TRUE(sender.SetInterface("127.0.0.1"));
    ASSERT_TRUE(sender.SetTTL(0));
    ASSERT_TRUE(sender.SetLoop(true));
    // Reads the interface back from the kernel, so a setter that reports success without effect is
    // noticed before a datagram is sent.
    in_addr leavesBy;
    socklen_t length = sizeof(leavesBy);
    ASSERT_EQ(getsockopt(sender.GetDescriptor(), IPPROTO_IP, IP_MULTICAST_IF, &leavesBy, &length), 0);
    EXPECT_EQ(leavesBy.s_addr, htonl(INADDR_LOOPBACK));
    const char text[] = "group";
    ASSERT_EQ(sender.Send(text, sizeof(text)), (int)sizeof(text));
    char buffer[64] = {};
    if (!WaitReadable(listener.GetDescriptor(), 2000))
        GTEST_SKIP() << "multicast does not loop back on this machine";
    EXPECT_EQ(listener.Recv(buffer, sizeof(buffer)), (int)sizeof(text));
    EXPECT_STREQ(buffer, text);
    EXPECT_TRUE(listener.Disband());
}

TEST(LoopbackOnlyNetwork, NoRouteLeadsOffTheMachine)
{
    if (!LoopbackOnlyNetworkAnnounced())
        GTEST_SKIP() << "not inside the loopback-only network namespace of ./korva test (KORVA_LOOPBACK_ONLY is not set): a route off the machine may exist here";
    // Connecting a UDP socket only picks a route; nothing is sent.
    const int error = ConnectToDocumentationAddressError();
    // ENETUNREACH is the kernel's answer when no route matches, so a 0 here would mean that a
    // route was found.
    EXPECT_EQ(error, ENETUNREACH) << strerror(error);
    EXPECT_STREQ(strerror(error), "Network is unreachable");
}
