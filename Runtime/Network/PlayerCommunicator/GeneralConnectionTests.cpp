// The message layer against a test peer on loopback: the wire header, delivery of split and
// wrapping messages, the refusal of bad headers, frame skipping, the handler lists and the
// announcement parser.
#include "Runtime/Network/PlayerCommunicator/GeneralConnection.h"

#include "Runtime/Network/NetworkTestSupport.h"
#include "Runtime/Network/NetworkTime.h"
#include "Runtime/Network/SocketStreams.h"

#include <gtest/gtest.h>

#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
// A real connection object runs on one end of a loopback socket pair while the test plays the peer
// on the other end. Handlers are plain functions, so they record into the static lists behind
// Deliveries and Events, which the fixture clears before each test. Bytes move on the stream's
// threads, but handlers run inside Poll; a test therefore first waits for bytes to reach a ring
// and then polls until the result shows. Timeouts are tested by swapping the network clock or by
// setting a short send deadline.
class TestConnection : public GeneralConnection
{
public:
    bool IsServer() const override { return false; }
};

// One handler call. The payload is copied out because the tests look at it after the handler has
// returned, when the ring space or heap copy behind the pointer may be gone.
struct Delivery
{
    uint32_t id;
    uint32_t guid;
    std::vector<uint8_t> payload;
    // The payload was handed out in place: it sat at the receive ring's read position.
    bool inPlace;
};

// The receive ring whose read position the handlers compare with.
BufferedSocketStream::NotificationRingbuffer* gWatchedRing = nullptr;

std::vector<Delivery>& Deliveries()
{
    static std::vector<Delivery> deliveries;
    return deliveries;
}

std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

// A handler is not told which message id it was called for, so the id is a template argument;
// RecordMessage<33> and RecordMessage<200> are separate functions and can be registered
// separately.
template<uint32_t Id>
void RecordMessage(const void* data, uint32_t size, uint32_t guid)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    bool inPlace = false;
    if (gWatchedRing != nullptr)
    {
        uint32_t amount = 1;
        // The message is released only after its handler returns, so an in-place payload still
        // begins at the ring's read position here. A heap copy has some other address.
        inPlace = gWatchedRing->ReadPtr(&amount) == data;
    }
    Deliveries().push_back({ Id, guid, std::vector<uint8_t>(bytes, bytes + size), inPlace });
}

// Writes to Events rather than Deliveries, so that a test can tell which of two handlers
// registered for one id was called.
void OtherHandler(const void*, uint32_t, uint32_t guid)
{
    Events().push_back("other " + std::to_string(guid));
}

void OnConnect(uint32_t guid)
{
    Events().push_back("connect " + std::to_string(guid));
}

void OnDisconnect(uint32_t guid)
{
    Events().push_back("disconnect " + std::to_string(guid));
}

class GeneralConnectionFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        Deliveries().clear();
        Events().clear();
    }

    void TearDown() override
    {
        // The ring belongs to a connection that the next line frees, so the pointer is dropped
        // first.
        gWatchedRing = nullptr;
        m_Connection.DisconnectAll();
        for (int peer : m_Peers)
            close(peer);
        // Each drain ends once the connection closed its end.
        m_Drains.clear();
    }

    // A peer that reads what it is sent on a thread of its own: all of it at once, or a byte per
    // call with small socket buffers (far slower than the sender).
    Drain& AddDrainingPeer(uint32_t guid, bool slowly)
    {
        int theirs = -1;
        if (slowly)
            theirs = AddPeerWithSmallBuffers(guid);
        else
        {
            int ours = -1;
            EXPECT_TRUE(MakeLoopbackPair(ours, theirs));
            m_Connection.RegisterConnection(guid, ours);
        }
        // The peer's descriptor goes to the Drain and not into m_Peers, so TearDown does not close
        // it.
        m_Drains.push_back(std::make_unique<Drain>(theirs, slowly));
        // The reference stays good when more peers are added: the vector holds pointers, and its
        // growth does not move the Drain objects.
        return *m_Drains.back();
    }

    // Registers a loopback connection under the guid and answers the peer's end.
    int AddPeer(uint32_t guid)
    {
        int ours = -1;
        int theirs = -1;
        EXPECT_TRUE(MakeLoopbackPair(ours, theirs));
        m_Connection.RegisterConnection(guid, ours);
        m_Peers.push_back(theirs);
        return theirs;
    }

    // A peer whose socket buffers are small, so that what it does not read fills the
    // connection's send ring at once. The caller owns the peer's end.
    int AddPeerWithSmallBuffers(uint32_t guid)
    {
        int ours = -1;
        int theirs = -1;
        EXPECT_TRUE(MakeLoopbackPair(ours, theirs));
        const int small = 4096;
        // The sizes are set before RegisterConnection hands the descriptor to the stream, so no
        // data can slip into larger buffers first.
        setsockopt(ours, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
        setsockopt(theirs, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
        m_Connection.RegisterConnection(guid, ours);
        return theirs;
    }

    // The guid has to be connected: the result of GetConnection is used without a check.
    BufferedSocketStream::NotificationRingbuffer& ReceiveRing(uint32_t guid)
    {
        return m_Connection.GetConnection(guid)->GetStream().RecvBuffer();
    }

    // Polls until the connection's receive ring holds the bytes.
    bool WaitForReceived(uint32_t guid, uint32_t bytes)
    {
        // Does not call the connection's Poll, so the bytes stay in the ring and no handler runs.
        // Tests use this to have a chosen amount in place before the first delivery.
        return PollUntil([&] { ReceiveRing(guid).BlockUntilAvailableFor(5); }, [&] { return ReceiveRing(guid).GetAvailableSize() >= bytes; });
    }

    bool PollUntilDelivered(size_t count)
    {
        // The ring of m_WaitGuid is looked up after each Poll, so that peer has to stay connected.
        // For a peer that is expected to be dropped, PollUntilGone is the one to use.
        return PollUntil([&] { m_Connection.Poll(); ReceiveRing(m_WaitGuid).BlockUntilAvailableFor(5); }, [&] { return Deliveries().size() >= count; });
    }

    bool PollUntilGone(uint32_t guid)
    {
        // Looks the connection up again after Poll, which may just have freed it; a pointer kept
        // from before would dangle.
        return PollUntil([&] { m_Connection.Poll(); if (Connection* c = m_Connection.GetConnection(guid)) c->GetStream().Poll(5); },
            [&] { return m_Connection.GetConnection(guid) == nullptr; });
    }

    typedef GeneralConnection::Connection Connection;
    TestConnection m_Connection;
    std::vector<int> m_Peers;
    std::vector<std::unique_ptr<Drain> > m_Drains;
    // The peer that PollUntilDelivered waits on. A test that uses another guid has to set it
    // first.
    uint32_t m_WaitGuid = 1;
};
}

TEST_F(GeneralConnectionFixture, HeaderIsMagicIdAndSizeInLittleEndian)
{
    const int peer = AddPeer(1);
    const uint8_t payload[12] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    m_Connection.SendMessage(1, GeneralConnection::kObjectMemoryProfileDataMessage, payload, sizeof(payload));
    // 20 bytes are the 8-byte header and the 12-byte payload.
    uint8_t wire[20];
    ASSERT_TRUE(ReadExactly(peer, wire, sizeof(wire)));
    // Magic 0x4E8F goes out as 8F 4E, id 41 as 29 00 and size 12 as 0C 00 00 00.
    const uint8_t header[8] = { 0x8F, 0x4E, 0x29, 0x00, 0x0C, 0x00, 0x00, 0x00 };
    EXPECT_EQ(memcmp(wire, header, 8), 0);
    EXPECT_EQ(memcmp(wire + 8, payload, 12), 0);

    // An empty payload is the header alone.
    m_Connection.SendMessage(0, GeneralConnection::kApplicationQuitMessage, nullptr, 0);
    uint8_t quit[8];
    ASSERT_TRUE(ReadExactly(peer, quit, sizeof(quit)));
    // Id 301 is 0x012D, so this header has both id bytes in use and would show a swapped or cut
    // id.
    const uint8_t quitHeader[8] = { 0x8F, 0x4E, 0x2D, 0x01, 0x00, 0x00, 0x00, 0x00 };
    EXPECT_EQ(memcmp(quit, quitHeader, 8), 0);
    // Nothing may follow the second header, neither padding nor a payload byte.
    EXPECT_FALSE(WaitReadable(peer, 50));
}

TEST_F(GeneralConnectionFixture, HeaderWithoutItsPayloadIsDeliveredOnceWhenThePayloadArrives)
{
    m_Connection.RegisterMessageHandler(GeneralConnection::kProfileSetEnabledMessage, RecordMessage<33>);
    const int peer = AddPeer(1);
    const int32_t value = 1;
    const std::vector<uint8_t> bytes = MessageBytes(33, &value, sizeof(value));
    ASSERT_TRUE(WriteAll(peer, bytes.data(), 8));
    ASSERT_TRUE(WaitForReceived(1, 8));
    m_Connection.Poll();
    // The second poll finds the header already taken from the ring. It has to remember it and go
    // on waiting, rather than read a new header or call the handler with a payload that is not
    // there.
    m_Connection.Poll();
    EXPECT_TRUE(Deliveries().empty());

    ASSERT_TRUE(WriteAll(peer, bytes.data() + 8, 4));
    ASSERT_TRUE(PollUntilDelivered(1));
    // One more poll, to see that a delivered message was released and is not handed out again.
    m_Connection.Poll();
    ASSERT_EQ(Deliveries().size(), 1u);
    EXPECT_EQ(Deliveries()[0].guid, 1u);
    EXPECT_EQ(Deliveries()[0].payload, std::vector<uint8_t>(bytes.begin() + 8, bytes.end()));
}

TEST_F(GeneralConnectionFixture, PayloadWrappingTheRingsBlockArrivesIntactFromACopy)
{
    m_Connection.RegisterMessageHandler(GeneralConnection::kFileTransferMessage, RecordMessage<200>);
    const int peer = AddPeer(1);
    // 1000 bytes of a message nobody handles, so the next payload starts 16 bytes before the end
    // of the first 1024-byte block.
    const std::vector<uint8_t> filler(1000, 0xEE);
    // No handler is registered for 999. Its payload has to be skipped exactly, or the next header
    // would be read from the middle of the filler.
    std::vector<uint8_t> wire = MessageBytes(999, filler.data(), (uint32_t)filler.size());
    std::vector<uint8_t> payload(300);
    // Neighbouring bytes differ (1, 32, 63 and so on, modulo 256), so pieces joined in the wrong
    // order or at the wrong offset do not compare equal.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = (uint8_t)(i * 31 + 1);
    const std::vector<uint8_t> second = MessageBytes(200, payload.data(), (uint32_t)payload.size());
    // In the stream the filler message takes bytes 0 to 1007, the second header 1008 to 1015 and
    // its payload 1016 to 1315. The payload so has 8 bytes before offset 1024 and 292 after it.
    wire.insert(wire.end(), second.begin(), second.end());
    ASSERT_TRUE(WriteAll(peer, wire.data(), wire.size()));
    // Waits for all 1316 bytes, so that the payload lies across the block boundary when the first
    // Poll reads it.
    ASSERT_TRUE(WaitForReceived(1, (uint32_t)wire.size()));

    gWatchedRing = &ReceiveRing(1);
    ASSERT_TRUE(PollUntilDelivered(1));
    // A single delivery: the filler went by without one.
    ASSERT_EQ(Deliveries().size(), 1u);
    EXPECT_EQ(Deliveries()[0].payload, payload);
    EXPECT_FALSE(Deliveries()[0].inPlace);
}

TEST_F(GeneralConnectionFixture, InPlacePayloadIsReadFromTheRing)
{
    m_Connection.RegisterMessageHandler(GeneralConnection::kProfileSetEnabledMessage, RecordMessage<33>);
    const int peer = AddPeer(1);
    const int32_t values[2] = { 5, 6 };
    ASSERT_TRUE(SendTestMessage(peer, 33, &values[0], 4));
    ASSERT_TRUE(SendTestMessage(peer, 33, &values[1], 4));
    // Two messages of 8 + 4 bytes. With both in the ring before the first Poll, the second is in
    // place only if the first one was released and moved the read position on.
    ASSERT_TRUE(WaitForReceived(1, 24));
    gWatchedRing = &ReceiveRing(1);
    ASSERT_TRUE(PollUntilDelivered(2));
    EXPECT_TRUE(Deliveries()[0].inPlace);
    EXPECT_TRUE(Deliveries()[1].inPlace);
    EXPECT_EQ(Deliveries()[0].payload, std::vector<uint8_t>({ 5, 0, 0, 0 }));
    EXPECT_EQ(Deliveries()[1].payload, std::vector<uint8_t>({ 6, 0, 0, 0 }));
    // The last message is released as well, not just handed out.
    EXPECT_TRUE(ReceiveRing(1).IsEmpty());
}

TEST_F(GeneralConnectionFixture, BadHeadersCloseTheConnectionBeforeAnythingWaitsForThePayload)
{
    struct Case
    {
        const char* name;
        uint16_t magic;
        uint32_t size;
        const char* error;
    };
    // Each row has one thing wrong. The bad magic comes with a harmless size of 4; the bad sizes
    // come with the right magic, the first being one byte more than the buffer's 8388608.
    const Case cases[] = {
        { "wrong magic", 0x1234, 4, "does not begin with the message magic (0x1234)" },
        { "payload beyond the receive buffer", 0x4E8F, GeneralConnection::kMaxBufferSize + 1, "announces 8388609 payload bytes" },
        { "payload of 4 GiB", 0x4E8F, 0xFFFFFFFFu, "announces 4294967295 payload bytes" },
    };
    m_Connection.RegisterDisconnectionHandler(OnDisconnect);
    m_Connection.RegisterMessageHandler(GeneralConnection::kProfileSetEnabledMessage, RecordMessage<33>);
    // Each row gets a guid of its own, so its disconnect event cannot be mistaken for an earlier
    // row's.
    uint32_t guid = 1;
    for (const Case& row : cases)
    {
        Events().clear();
        const int peer = AddPeer(guid);
        // Only the header: the connection must not wait for the payload it announces.
        std::vector<uint8_t> header = MessageBytes(33, nullptr, 0, row.magic);
        // Puts the row's size over the zero that MessageBytes wrote, low byte first: 8388609 is
        // 0x00800001 and becomes 01 00 80 00.
        for (int i = 0; i < 4; ++i)
            header[4 + i] = (uint8_t)(row.size >> (8 * i));
        // A new log for each row, so that a line from the row before cannot satisfy the check.
        NetworkTestLog log;
        ASSERT_TRUE(WriteAll(peer, header.data(), header.size())) << row.name;
        m_WaitGuid = guid;
        ASSERT_TRUE(WaitForReceived(guid, 8)) << row.name;
        ASSERT_TRUE(PollUntilGone(guid)) << row.name;
        EXPECT_TRUE(log.Contains(row.error)) << row.name << "\n" << log.Text();
        EXPECT_EQ(Events(), std::vector<std::string>({ "disconnect " + std::to_string(guid) })) << row.name;
        // The peer sees its connection closed.
        char byte;
        EXPECT_TRUE(WaitReadable(peer, kTestWaitMilliseconds)) << row.name;
        // A result of 0 is the end of the stream; a live connection would have nothing to read and
        // an error would give -1.
        EXPECT_EQ(recv(peer, &byte, 1, 0), 0) << row.name;
        ++guid;
    }
    EXPECT_TRUE(Deliveries().empty());
}

TEST_F(GeneralConnectionFixture, APeerThatClosesMidMessageIsDroppedAfterItsWholeMessages)
{
    m_Connection.RegisterMessageHandler(GeneralConnection::kProfileSetEnabledMessage, RecordMessage<33>);
    m_Connection.RegisterDisconnectionHandler(OnDisconnect);
    const int peer = AddPeer(1);
    const int32_t value = 3;
    std::vector<uint8_t> wire = MessageBytes(33, &value, 4);
    const std::vector<uint8_t> cut = MessageBytes(33, &value, 4);
    // The second message stops after 5 of its 8 header bytes, so the stream holds 12 + 5 = 17
    // bytes.
    wire.insert(wire.end(), cut.begin(), cut.begin() + 5);
    ASSERT_TRUE(WriteAll(peer, wire.data(), wire.size()));
    close(peer);
    // The peer's end is closed already; left in the list, TearDown would close that number again,
    // and by then it could belong to another descriptor.
    m_Peers.clear();
    ASSERT_TRUE(PollUntilGone(1));
    // The whole message was in the ring when the peer left and has to reach its handler before the
    // connection goes.
    EXPECT_EQ(Deliveries().size(), 1u);
    EXPECT_EQ(Events(), std::vector<std::string>({ "disconnect 1" }));
}

TEST_F(GeneralConnectionFixture, FrameTooLargeForOnePeersFreeSpaceIsSkippedForThatPeerOnly)
{
    // Peer 1 reads nothing, so a large message fills its ring.
    m_Peers.push_back(AddPeerWithSmallBuffers(1));
    const int fastPeer = AddPeer(2);

    const std::vector<uint8_t> bulk(7 << 20, 0x11);
    // Id 999 is neither a frame nor a log entry, so it is not dropped for want of room. 7 MiB and
    // a header fit the empty 8 MiB ring at once, so the call does not wait, and about 1 MiB stays
    // free.
    m_Connection.SendMessage(1, (GeneralConnection::MessageID)999, bulk.data(), (uint32_t)bulk.size());
    // Checks the setup: if the socket had taken much more, the 2 MiB frame would fit and the test
    // would prove nothing.
    ASSERT_FALSE(m_Connection.GetConnection(1)->GetStream().CanSendNonblocking(2 << 20));

    NetworkTestLog log;
    const std::vector<uint8_t> frame(2 << 20, 0x22);
    m_Connection.SendMessage(0, GeneralConnection::kProfileDataMessage, frame.data(), (uint32_t)frame.size());
    // One warning for a send to two peers: the frame was dropped for peer 1 alone. Peer 2 has its
    // own ring and gets it whole.
    EXPECT_EQ(log.Count("Skipping profile frame. Reciever can not keep up with the amount of data sent"), 1);
    TestPeerMessage received;
    ASSERT_TRUE(ReceiveTestMessage(fastPeer, received));
    EXPECT_EQ(received.id, 32);
    EXPECT_EQ(received.payload.size(), frame.size());
    EXPECT_TRUE(m_Connection.GetConnection(1)->IsConnected());
}

namespace
{
// Stands still until the test adds to it, so the real time that the sends take does not count
// towards the limit for staying behind.
std::atomic<uint64_t> gBehindClock{1000000000000ull};

uint64_t BehindClock()
{
    return gBehindClock.load();
}

// Peer 1 takes nothing, peer 2 takes a byte per call (far slower than the sender), peer 3 takes
// everything at once.
const uint32_t kSilentGuid = 1;
const uint32_t kSlowGuid = 2;
const uint32_t kFastGuid = 3;
}

TEST_F(GeneralConnectionFixture, FramesAndLogLinesNeverWaitForPeersThatLagAndPeersThatStayBehindAreClosed)
{
    // Installed before the peers are added, so that their connections see this clock from the
    // start.
    SetNetworkClock(BehindClock);
    m_Peers.push_back(AddPeerWithSmallBuffers(kSilentGuid));
    AddDrainingPeer(kSlowGuid, true);
    AddDrainingPeer(kFastGuid, false);

    // Far more than the lagging peers' rings hold. No send may wait for them.
    NetworkTestLog log;
    const std::vector<uint8_t> frame(1 << 20, 0x44);
    const std::string line(64 << 10, 'l');
    // The longest single call, since an average over 120 sends would hide one that waited.
    std::chrono::steady_clock::duration longest{};
    // 40 frames of 1 MiB against rings of 8 MiB, with two log entries of 64 KiB after each frame.
    for (int i = 0; i < 40; ++i)
    {
        for (GeneralConnection::MessageID id : { GeneralConnection::kProfileDataMessage, GeneralConnection::kLogMessage, GeneralConnection::kCleanLogMessage })
        {
            const bool isFrame = id == GeneralConnection::kProfileDataMessage;
            const auto start = std::chrono::steady_clock::now();
            m_Connection.SendMessage(0, id, isFrame ? frame.data() : (const void*)line.data(), isFrame ? (uint32_t)frame.size() : (uint32_t)line.size());
            longest = std::max(longest, std::chrono::steady_clock::now() - start);
        }
    }
    // A send that waited for room would last until its deadline, a second; copying a frame takes
    // well under a millisecond, and the bound leaves room for a loaded machine.
    EXPECT_LT(longest, std::chrono::milliseconds(GeneralConnection::kDefaultSendDeadlineMilliseconds / 2));
    EXPECT_GT(log.Count("Skipping profile frame. Reciever can not keep up with the amount of data sent"), 0);
    // Log entries: one line when a peer begins to lose them and one when it takes them again
    // (the slow peer may catch up now and then), not one per dropped entry.
    for (uint32_t guid : { kSilentGuid, kSlowGuid })
    {
        const int begins = log.Count("Player connection: peer " + std::to_string(guid) + " cannot keep up; log messages to it are dropped until it takes them again");
        const int ends = log.Count("log messages to peer " + std::to_string(guid) + " were dropped while it could not keep up");
        EXPECT_GE(begins, 1) << guid << "\n" << log.Text();
        // The lines come in pairs, except that a peer may still be losing entries when the loop
        // ends. One that never catches up has 1 begin and 0 ends.
        EXPECT_TRUE(begins == ends || begins == ends + 1) << guid << ": " << begins << " begin, " << ends << " end";
        // Each peer was sent 80 log entries, so a line per dropped entry would go well past this
        // bound.
        EXPECT_LT(begins, 20) << guid;
    }

    // Dropping does not close a peer; staying behind for more than 5 s does.
    ASSERT_TRUE(PollUntil([&] { m_Connection.GetConnection(kFastGuid)->GetStream().SendBuffer().BlockUntilFree(5); },
        [&] { return m_Connection.GetConnection(kFastGuid)->GetStream().SendBuffer().IsEmpty(); }));
    // This poll sees both lagging rings more than half full at clock value T, which starts their
    // time.
    m_Connection.Poll();
    // At T + 5000000000 the limit is reached but not passed, so the next poll keeps both peers.
    // The one nanosecond added later is what closes them.
    gBehindClock += GeneralConnection::kStayBehindLimitNS;
    m_Connection.Poll();
    EXPECT_NE(m_Connection.GetConnection(kSilentGuid), nullptr);
    EXPECT_NE(m_Connection.GetConnection(kSlowGuid), nullptr);
    gBehindClock += 1;
    m_Connection.Poll();
    EXPECT_EQ(m_Connection.GetConnection(kSilentGuid), nullptr);
    EXPECT_EQ(m_Connection.GetConnection(kSlowGuid), nullptr);
    EXPECT_NE(m_Connection.GetConnection(kFastGuid), nullptr);
    EXPECT_TRUE(log.Contains("Player connection: peer 1 has not taken its data for 5 s; closing the connection")) << log.Text();
    EXPECT_TRUE(log.Contains("Player connection: peer 2 has not taken its data for 5 s; closing the connection")) << log.Text();
    // Takes the test's clock out again, so that later tests do not run on one that stands still.
    SetNetworkClock(nullptr);
}

TEST_F(GeneralConnectionFixture, AMessageThatMustArriveWaitsAtMostTheDeadlineThenClosesThePeersThatLag)
{
    const int deadline = 500;
    m_Connection.SetSendDeadlineMilliseconds(deadline);
    m_Peers.push_back(AddPeerWithSmallBuffers(kSilentGuid));
    AddDrainingPeer(kSlowGuid, true);
    const Drain& fast = AddDrainingPeer(kFastGuid, false);

    // Two files of 6 MiB: every ring takes the first; the second fits only where the first left.
    NetworkTestLog log;
    const std::vector<uint8_t> file(6 << 20, 0x55);
    m_Connection.SendMessage(0, GeneralConnection::kFileTransferMessage, file.data(), (uint32_t)file.size());
    // The first 6 MiB file fits every empty ring, so no peer is closed and nothing is logged.
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();
    ThreadedSocketStream& fastStream = m_Connection.GetConnection(kFastGuid)->GetStream();
    // The fast peer's ring is emptied first so that the second file fits it. In a ring that still
    // held the first file, at most 2097144 bytes would be free for a message of 6291464.
    ASSERT_TRUE(PollUntil([&] { fastStream.SendBuffer().BlockUntilFree(5); }, [&] { return fastStream.SendBuffer().IsEmpty(); }));
    const auto start = std::chrono::steady_clock::now();
    m_Connection.SendMessage(0, GeneralConnection::kFileTransferMessage, file.data(), (uint32_t)file.size());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Both lagging peers share the one deadline; the bound leaves room for a loaded machine. A
    // wait that began again with every byte taken, or one per peer, would last seconds more.
    EXPECT_LT(elapsed, std::chrono::milliseconds(deadline + 1500));
    EXPECT_TRUE(log.Contains("Player connection: peer 1 did not take message 200 of 6291456 bytes in time; closing the connection")) << log.Text();
    EXPECT_TRUE(log.Contains("Player connection: peer 2 did not take message 200 of 6291456 bytes in time; closing the connection")) << log.Text();
    EXPECT_FALSE(log.Contains("peer 3")) << log.Text();
    ASSERT_TRUE(PollUntilGone(kSilentGuid));
    ASSERT_TRUE(PollUntilGone(kSlowGuid));
    ASSERT_NE(m_Connection.GetConnection(kFastGuid), nullptr);

    // The peer that kept up has both files whole.
    const size_t wireSize = 2 * (8 + file.size());
    // Waits for the full count before looking at the bytes, because the drain's own thread is what
    // collects them.
    ASSERT_TRUE(PollUntil([] { std::this_thread::yield(); }, [&] { return fast.ReceivedCount() >= wireSize; }));
    const std::vector<uint8_t>& received = fast.Received();
    ASSERT_EQ(received.size(), wireSize);
    // The offsets at which the two messages begin, 0 and 6291464.
    for (size_t offset : { (size_t)0, wireSize / 2 })
    {
        // Offset 2 is the low byte of the id and offset 6 the third byte of the size, the only one
        // that is not zero for 6 MiB.
        EXPECT_EQ(received[offset + 2], 200);
        EXPECT_EQ(received[offset + 6], 0x60) << "6 MiB is 0x00600000";
        EXPECT_EQ(std::count(received.begin() + offset + 8, received.begin() + offset + wireSize / 2, 0x55), (long)file.size());
    }
}

TEST_F(GeneralConnectionFixture, ASendWaitingForOnePeerHoldsUpNeitherOtherSendsNorTheMainThread)
{
    // Long enough that only a fault lets the waiting send end by itself during the test.
    m_Connection.SetSendDeadlineMilliseconds(60000);
    m_Peers.push_back(AddPeerWithSmallBuffers(kSilentGuid));
    const int fast = AddPeer(kFastGuid);
    ThreadedSocketStream& silentStream = m_Connection.GetConnection(kSilentGuid)->GetStream();

    // The silent peer's ring is full up to what its socket took; another thread's send to it
    // waits for room.
    const std::vector<uint8_t> file(GeneralConnection::kMaxBufferSize - 8, 0x66);
    m_Connection.SendMessage(kSilentGuid, GeneralConnection::kFileTransferMessage, file.data(), (uint32_t)file.size());
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        m_Connection.SendMessage(kSilentGuid, GeneralConnection::kFileTransferMessage, file.data(), (uint32_t)file.size());
        sent = true;
    });
    // The ring is full again only once the second send has refilled the room its socket had made,
    // and the rest of that message then has to wait. The result is kept and checked after the
    // join: an ASSERT that returned here would destroy a running std::thread, which ends the
    // program.
    const bool waiting = PollUntil([&] { silentStream.SendBuffer().BlockUntilFree(5); }, [&] { return silentStream.SendBuffer().IsFull(); });

    // Meanwhile sends to the other peer and the main thread's work on the connections go on.
    const auto start = std::chrono::steady_clock::now();
    m_Connection.SendMessage(kFastGuid, GeneralConnection::kObjectMemoryProfileDataMessage, "abcd", 4);
    m_Connection.Poll();
    // Registering a peer changes the connection map, so it would hang here if the waiting send
    // held the connections lock.
    AddPeer(4);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Read before Disconnect, which ends the send. Without it the elapsed time could be good
    // merely because nothing was waiting any more.
    const bool stillWaiting = !sent.load();

    // Dropping the peer ends the waiting send at once, and frees the connection only after it.
    m_Connection.Disconnect(kSilentGuid);
    const bool ended = PollUntil([] { std::this_thread::yield(); }, [&] { return sent.load(); });
    sender.join();

    EXPECT_TRUE(waiting);
    EXPECT_TRUE(stillWaiting);
    // Far above what the three calls need and far below the 60 s that a blocked one would last.
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    EXPECT_TRUE(ended);
    TestPeerMessage message;
    ASSERT_TRUE(ReceiveTestMessage(fast, message));
    EXPECT_EQ(message.id, GeneralConnection::kObjectMemoryProfileDataMessage);
}

TEST_F(GeneralConnectionFixture, APeerBeyondTheMostConnectionsIsRefusedWithALine)
{
    // Guids 1 to 8 take every place.
    for (uint32_t guid = 1; guid <= (uint32_t)GeneralConnection::kMaxConnections; ++guid)
        AddPeer(guid);
    NetworkTestLog log;
    int ours = -1;
    int theirs = -1;
    ASSERT_TRUE(MakeLoopbackPair(ours, theirs));
    m_Peers.push_back(theirs);
    // The refused descriptor is closed by RegisterConnection, so the test has just the peer's end
    // left to close.
    EXPECT_FALSE(m_Connection.RegisterConnection(100, ours));
    EXPECT_TRUE(log.Contains("Player connection: refused a peer, 8 peers are connected already")) << log.Text();
    EXPECT_EQ(m_Connection.GetConnectionCount(), GeneralConnection::kMaxConnections);
    EXPECT_EQ(m_Connection.GetConnection(100), nullptr);
    // The refused peer hears at once that it was closed.
    char byte;
    ASSERT_TRUE(WaitReadable(theirs, kTestWaitMilliseconds));
    EXPECT_EQ(recv(theirs, &byte, 1, 0), 0);
    // A guid that is connected already is replaced, not refused.
    int replacement = -1;
    ASSERT_TRUE(MakeLoopbackPair(ours, replacement));
    m_Peers.push_back(replacement);
    // Guid 1 gives up its place to the new connection, so the count stays at 8 although the table
    // was full.
    EXPECT_TRUE(m_Connection.RegisterConnection(1, ours));
    EXPECT_EQ(m_Connection.GetConnectionCount(), GeneralConnection::kMaxConnections);
}

TEST_F(GeneralConnectionFixture, SecondHandlerForAnIdIsAnErrorAndReplacesTheFirst)
{
    NetworkTestLog log;
    m_Connection.RegisterMessageHandler(GeneralConnection::kProfileSetEnabledMessage, RecordMessage<33>);
    m_Connection.RegisterMessageHandler(GeneralConnection::kProfileSetEnabledMessage, OtherHandler);
    EXPECT_TRUE(log.Contains("MessageHandler already registered"));
    const int peer = AddPeer(7);
    const int32_t value = 1;
    ASSERT_TRUE(SendTestMessage(peer, 33, &value, 4));
    m_WaitGuid = 7;
    // Waits on Events, where OtherHandler writes. Had the first handler stayed registered, the
    // message would land in Deliveries and this wait would fail.
    ASSERT_TRUE(PollUntil([&] { m_Connection.Poll(); ReceiveRing(7).BlockUntilAvailableFor(5); }, [&] { return !Events().empty(); }));
    EXPECT_EQ(Events(), std::vector<std::string>({ "other 7" }));
    EXPECT_TRUE(Deliveries().empty());

    m_Connection.UnregisterMessageHandler(GeneralConnection::kProfileSetEnabledMessage, OtherHandler);
    // Clears the first error, so the check below sees just the line of the second, failing
    // unregistration.
    log.Clear();
    m_Connection.UnregisterMessageHandler(GeneralConnection::kProfileSetEnabledMessage, OtherHandler);
    EXPECT_TRUE(log.Contains("MessageHandler not registered"));
}

TEST_F(GeneralConnectionFixture, HandlersHearOfExistingConnectionsInGuidOrder)
{
    // Added in the order 5, 2, so that the expected 2, 5 can come from the guids and not from the
    // order of arrival.
    AddPeer(5);
    AddPeer(2);
    m_Connection.RegisterConnectionHandler(OnConnect);
    EXPECT_EQ(Events(), std::vector<std::string>({ "connect 2", "connect 5" }));
    Events().clear();
    m_Connection.RegisterDisconnectionHandler(OnDisconnect);
    m_Connection.UnregisterDisconnectionHandler(OnDisconnect);
    // No peer was dropped: across registering and unregistering, the handler hears once of each
    // live connection.
    EXPECT_EQ(Events(), std::vector<std::string>({ "disconnect 2", "disconnect 5" }));

    // Guids compare as signed numbers.
    Events().clear();
    // As a signed 32-bit number this guid is -2147483648 and sorts before 2, though the handler
    // gets it and prints it unsigned.
    AddPeer(0x80000000u);
    m_Connection.UnregisterConnectionHandler(OnConnect);
    m_Connection.RegisterConnectionHandler(OnConnect);
    // The first entry comes from AddPeer, while OnConnect was still registered. The other three
    // come from registering it again.
    EXPECT_EQ(Events(), std::vector<std::string>({ "connect 2147483648", "connect 2147483648", "connect 2", "connect 5" }));
}

TEST_F(GeneralConnectionFixture, RegisteringATakenGuidDropsTheOldConnectionFirst)
{
    m_Connection.RegisterConnectionHandler(OnConnect);
    m_Connection.RegisterDisconnectionHandler(OnDisconnect);
    const int first = AddPeer(3);
    // Drops the event of the first registration, so that what follows is the replacement alone.
    Events().clear();
    AddPeer(3);
    EXPECT_EQ(Events(), std::vector<std::string>({ "disconnect 3", "connect 3" }));
    char byte;
    ASSERT_TRUE(WaitReadable(first, kTestWaitMilliseconds));
    // The peer that was replaced sees the end of its stream.
    EXPECT_EQ(recv(first, &byte, 1, 0), 0);
}

TEST_F(GeneralConnectionFixture, WithoutConnectionsSendingAndFinishingDoNothing)
{
    NetworkTestLog log;
    // Guid 0 means every connection and 9 a single unknown one. With no connections both are quiet
    // no-ops, without an error in the log.
    m_Connection.SendMessage(0, GeneralConnection::kLogMessage, "x", 1);
    m_Connection.SendMessage(9, GeneralConnection::kLogMessage, "x", 1);
    m_Connection.WaitForFinish();
    EXPECT_FALSE(m_Connection.HasBytesToSend());
    EXPECT_TRUE(log.GetLines().empty());
}

namespace
{
std::atomic<uint64_t> gFinishClock{0};

// Every read moves a second.
uint64_t FastClock()
{
    // Returns the value after the addition. A limit of 10 s therefore passes after about ten
    // reads, and the test does not have to wait for it.
    return gFinishClock += 1000000000ull;
}
}

TEST_F(GeneralConnectionFixture, WaitForFinishGivesUpOnAPeerThatTakesNothingAndOnAClosedOne)
{
    const int peer = AddPeerWithSmallBuffers(1);
    m_Peers.push_back(peer);
    const std::vector<uint8_t> bulk(1 << 20, 0x33);
    m_Connection.SendMessage(1, (GeneralConnection::MessageID)999, bulk.data(), (uint32_t)bulk.size());
    // 1 MiB is far more than the small socket buffers take, so part of it stays in the ring.
    // Without that, WaitForFinish would have nothing to wait for.
    ASSERT_TRUE(m_Connection.HasBytesToSend());

    NetworkTestLog log;
    SetNetworkClock(FastClock);
    m_Connection.WaitForFinish();
    // Back to the normal clock before the second half, which waits for a real socket to close.
    SetNetworkClock(nullptr);
    EXPECT_TRUE(log.Contains("Waiting for finish"));
    EXPECT_TRUE(log.Contains("the peers did not take the rest of the data within 10 s"));

    // Bytes for a peer that closed can never leave: they no longer count.
    close(peer);
    m_Peers.clear();
    // The pointer stays good through the wait below because nothing calls the connection's Poll,
    // which is what would drop the closed peer.
    GeneralConnection::Connection* connection = m_Connection.GetConnection(1);
    ASSERT_TRUE(PollUntil([&] { connection->GetStream().SendBuffer().BlockUntilFree(5); }, [&] { return !connection->GetStream().IsSocketConnected(); }));
    EXPECT_FALSE(m_Connection.HasBytesToSend());
}

TEST(GeneralConnection, LocalGuidFollowsTheXorshiftGeneratorAndIsNeverZero)
{
    // x = 1: y = 1812433254, z = 1812433253 y + 1, w = 1812433253 z + 1 (mod 2^32).
    const uint32_t x = 1;
    // Unsigned 32-bit arithmetic wraps by itself, which gives the modulo of the recurrence.
    const uint32_t y = 1812433253u * x + 1;
    const uint32_t z = 1812433253u * y + 1;
    const uint32_t w = 1812433253u * z + 1;
    // For x = 1 this is 1 ^ 2048 = 2049. Shifted right by 8 it is 8, so the part of the output
    // that comes from t is 2049 ^ 8 = 2057.
    const uint32_t t = x ^ (x << 11);
    EXPECT_EQ(GeneralConnection::FirstXorshiftOutput(1), w ^ (w >> 19) ^ t ^ (t >> 8));
    TestConnection connection;
    // 0 is the guid by which SendMessage addresses every connection, so it cannot name a single
    // one.
    EXPECT_NE(connection.GetLocalGuid(), 0u);
}

TEST(MulticastInfo, ParsesWholeAnnouncementsOnly)
{
    GeneralConnection::MulticastInfo info;
    // Both guids are above 2147483647, the largest signed 32-bit value, so reading them as signed
    // numbers would not do.
    const std::string text = "[IP] 10.1.2.3 [Port] 55123 [Flags] 3 [Guid] 4000000000 [EditorId] 4294967295 [Version] 1048832 [Id] OSXPlayer(host) [Debug] 0";
    ASSERT_TRUE(info.Parse(text.c_str()));
    EXPECT_EQ(info.m_IP, "10.1.2.3");
    EXPECT_EQ(info.m_Port, 55123u);
    EXPECT_EQ(info.m_Flags, 3u);
    EXPECT_EQ(info.m_Guid, 4000000000u);
    EXPECT_EQ(info.m_EditorGuid, 4294967295u);
    EXPECT_EQ(info.m_Identifier, "OSXPlayer(host)");
    EXPECT_TRUE(info.m_VersionMatches);
    EXPECT_FALSE(info.m_IsLocalHost);

    // The source address wins over the text's IP.
    sockaddr_in source;
    memset(&source, 0, sizeof(source));
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_TRUE(info.Parse(text.c_str(), &source));
    EXPECT_EQ(info.m_IP, "127.0.0.1");
    EXPECT_TRUE(info.m_IsLocalHost);

    struct Case
    {
        const char* name;
        const char* text;
    };
    // The first row lacks the last field, Debug. The second has an address of 20 characters, where
    // a dotted IPv4 address has at most 15.
    const Case refused[] = {
        { "seven fields", "[IP] 10.1.2.3 [Port] 55123 [Flags] 3 [Guid] 4 [EditorId] 5 [Version] 1048832 [Id] OSXPlayer(host)" },
        { "IP longer than its field", "[IP] 10.1.2.3.4.5.6.7.8.9 [Port] 55123 [Flags] 3 [Guid] 4 [EditorId] 5 [Version] 1048832 [Id] x [Debug] 0" },
        { "empty", "" },
    };
    for (const Case& row : refused)
    {
        // Fills the fields with good values first, so the zeros below prove that a failed Parse
        // clears them and does not leave an earlier announcement behind.
        ASSERT_TRUE(info.Parse(text.c_str()));
        EXPECT_FALSE(info.Parse(row.text)) << row.name;
        EXPECT_EQ(info.m_Port, 0u) << row.name;
        EXPECT_EQ(info.m_Flags, 0u) << row.name;
        EXPECT_EQ(info.m_Guid, 0u) << row.name;
        EXPECT_EQ(info.m_EditorGuid, 0u) << row.name;
        EXPECT_FALSE(info.m_VersionMatches) << row.name;
    }

    const std::string otherVersion = "[IP] 0.0.0.0 [Port] 1 [Flags] 2 [Guid] 3 [EditorId] 4 [Version] 7 [Id] x [Debug] 1";
    // A different version does not make the announcement invalid: Parse still answers true, and
    // the caller has to look at m_VersionMatches.
    ASSERT_TRUE(info.Parse(otherVersion.c_str()));
    EXPECT_FALSE(info.m_VersionMatches);
    EXPECT_TRUE(info.m_IsLocalHost);
}
