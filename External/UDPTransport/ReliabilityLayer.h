// One connection's reliability: numbered messages acknowledged in ranges and resent on a
// round-trip time-out, ordering and sequencing channels, large messages split and joined, and
// a congestion window. It knows no sockets: it reads and writes datagrams as bytes. Every
// field of a received datagram is checked against the bytes that remain, and the buffers a
// peer fills (held ordered messages, joined pieces, the duplicate window) are bounded; a peer
// that goes past them is reported so that the connection can be closed.
#pragma once

#include "External/UDPTransport/MessageIdentifiers.h"
#include "Runtime/Containers/stl_allocator.h"

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace UDPTransport
{
// First byte of every datagram of a connection; the connection's session token follows it.
const uint8_t kConnectedDatagramMark = 0xC3;
// The mark, the u64 session token and the u8 count of acknowledged ranges.
const size_t kConnectedDatagramHeaderSize = 10;
// The largest datagram the layer writes.
const size_t kMaximumDatagramSize = 1400;

typedef std::vector<uint8_t, stl_allocator<uint8_t, kMemNetworkId> > ByteBuffer;

// Copies through memcpy: a vector with our allocator copies a range byte by byte, which costs
// more than the rest of the transport's work on a 16 KB message.
void AssignBytes(ByteBuffer& buffer, const uint8_t* bytes, size_t length);
void AppendBytes(ByteBuffer& buffer, const uint8_t* bytes, size_t length);

struct TransportStatistics
{
    uint64_t messagesSent = 0;
    uint64_t messagesResent = 0;
    uint64_t messagesReceived = 0;
    uint64_t duplicateMessagesReceived = 0;
    uint64_t userBytesSent = 0;
    uint64_t userBytesReceived = 0;
    uint64_t datagramsSent = 0;
    uint64_t datagramsReceived = 0;
    uint64_t bytesSent = 0;
    uint64_t bytesReceived = 0;
    uint64_t messagesQueued = 0;
    uint64_t messagesUnacknowledged = 0;
    uint64_t congestionWindow = 0;
    uint64_t roundTripMilliseconds = 0;
    uint64_t connectionStartTime = 0;
};

// Bytes of half-joined split messages, shared by every connection of a peer: what one
// connection holds leaves less for the others, and a connection gives its share back when it
// closes.
struct ReassemblyBudget
{
    size_t heldBytes = 0;
    size_t limit = 64u << 20;
};

// The statistics as text, one figure a line; verbosity 0 gives the totals only.
std::string StatisticsToString(const TransportStatistics& statistics, int verbosity = 1);

class ReliabilityLayer
{
public:
    enum ReceiveResult
    {
        kDatagramAccepted,
        kDatagramMalformed, // dropped; the connection goes on
        kPeerOverran, // the peer went past a bound: close the connection
    };
    typedef void (*DeliverFunction)(void* userData, const uint8_t* bytes, size_t length);
    typedef void (*DatagramFunction)(void* userData, const uint8_t* bytes, size_t length);

    // The token is written into every datagram and must come back in every datagram taken.
    explicit ReliabilityLayer(uint64_t now, uint64_t sessionToken = 0, ReassemblyBudget* budget = nullptr);
    ~ReliabilityLayer();
    ReliabilityLayer(const ReliabilityLayer&) = delete;
    ReliabilityLayer& operator=(const ReliabilityLayer&) = delete;

    // False, queueing nothing, for an empty or oversized message, a bad channel, or a send
    // queue past kMaxQueuedBytes.
    bool Send(const uint8_t* bytes, size_t length, PacketPriority priority, PacketReliability reliability, int channel);
    // Whether a message of that length may go with those settings; logs why not.
    static bool IsValidSend(size_t length, PacketPriority priority, PacketReliability reliability, int channel);
    // Without `takeMessages` only the acknowledgements are read: the messages are left
    // unacknowledged for the peer to send again, which is how a receiver that cannot keep up
    // slows its sender down without losing anything.
    ReceiveResult HandleDatagram(const uint8_t* bytes, size_t length, uint64_t now, DeliverFunction deliver, void* userData, bool takeMessages = true);
    // Whether the datagram is this connection's: its mark and its session token.
    static bool CarriesToken(const uint8_t* bytes, size_t length, uint64_t sessionToken);
    // A round trip measured outside the layer (a ping), in milliseconds.
    void AddRoundTripSample(double milliseconds);
    // Writes the acknowledgements, the resends that are due and what the window lets out.
    // With `acknowledgementsMayWait`, acknowledgements that would go alone wait for the next
    // update, once: an application that answers what it was just handed sends them with its
    // answer, in one datagram instead of two.
    void Update(uint64_t now, DatagramFunction send, void* userData, bool acknowledgementsMayWait = false);

    // Nothing waits to be sent or to be acknowledged.
    bool IsIdle() const { return m_Unacknowledged.empty() && m_QueuedMessages == 0; }
    bool HasDataInFlight() const { return m_UnacknowledgedCount > 0; }
    // Whether the window lets another numbered message out now; not while the peer holds.
    bool HasWindowRoom() const;
    // Our side of the hold: while set, every datagram asks the peer to send no new numbered
    // messages; a change goes out with the next update even when nothing else does.
    void SetHoldingPeer(bool holding);
    bool IsHoldingPeer() const { return m_HoldingPeer; }
    // How long the peer has held our messages back without a break; 0 while it does not.
    uint64_t GetHeldDuration(uint64_t now) const { return m_HeldByPeer ? now - std::min(now, m_HeldSince) : 0; }
    bool IsHeldByPeer() const { return m_HeldByPeer; }
    // The bytes waiting to be sent; at most kMaxQueuedBytes.
    size_t GetQueuedBytes() const { return m_QueuedBytes; }
    // The oldest unacknowledged message has waited this long without an acknowledgement.
    uint64_t GetOldestUnacknowledgedAge(uint64_t now) const;
    uint64_t GetLastSendTime() const { return m_LastSendTime; }
    TransportStatistics GetStatistics() const;

    // Bounds, public for the tests that reach them.
    static const size_t kMaxMessageLength;
    static const uint32_t kReceiveWindow;
    static const uint32_t kMaxHeldOrderedMessages;
    static const size_t kMaxHeldBytes;
    static const uint64_t kInitialTimeout;
    static const size_t kMaxQueuedBytes;

private:
    // Encoded when sent, its number (when numbered) written in when it leaves; the buffer then
    // moves on to wait for the acknowledgement.
    struct OutgoingMessage
    {
        bool numbered = false;
        uint32_t payloadSize = 0;
        ByteBuffer encoded;
    };
    struct MessageHeader
    {
        uint8_t flags = 0;
        uint8_t channel = 0;
        uint32_t orderingIndex = 0;
        uint16_t splitID = 0;
        uint16_t splitIndex = 0;
        uint16_t splitCount = 0;
    };
    struct Unacknowledged
    {
        ByteBuffer encoded;
        uint64_t firstSendTime = 0;
        uint64_t lastSendTime = 0;
        uint32_t timesSent = 0;
        bool waiting = false; // false once acknowledged
    };
    struct SplitAssembly
    {
        uint8_t flags = 0;
        uint8_t channel = 0;
        uint32_t orderingIndex = 0;
        uint16_t count = 0;
        uint16_t received = 0;
        std::vector<ByteBuffer, stl_allocator<ByteBuffer, kMemNetworkId> > pieces;
    };
    struct DatagramWriter;

    bool PrepareSend(size_t length, PacketPriority priority, PacketReliability reliability, int channel, MessageHeader& header);
    void Enqueue(OutgoingMessage&& message, PacketPriority priority);
    bool ReceiveMessage(uint8_t flags, uint8_t channel, uint32_t orderingIndex, const uint8_t* bytes, size_t length, DeliverFunction deliver, void* userData);
    ReceiveResult ReceiveNumber(uint32_t number);
    struct AckSummary
    {
        size_t work = 0; // entries the datagram's ranges may still walk
        bool hasSample = false;
        uint64_t newestSendTime = 0; // of the newest acknowledged message sent once
        double ackedBytes = 0;
    };
    void HandleAcknowledgements(uint32_t first, uint32_t last, AckSummary& summary);
    uint64_t RetransmissionTimeout() const;
    bool ReserveAssemblyBytes(size_t bytes, bool& overran);
    void ReleaseAssemblyBytes(size_t bytes);
    void KeepSpareBuffer(ByteBuffer& buffer);
    void TakeSpareBuffer(ByteBuffer& buffer);
    static void EncodeMessage(const MessageHeader& header, const uint8_t* payload, size_t payloadSize, ByteBuffer& encoded);

    std::deque<OutgoingMessage, stl_allocator<OutgoingMessage, kMemNetworkId> > m_Queues[kNumberOfPriorities];
    size_t m_QueuedMessages = 0;
    size_t m_QueuedBytes = 0;
    // Every number from the oldest still waiting to the newest sent, in order.
    std::deque<Unacknowledged, stl_allocator<Unacknowledged, kMemNetworkId> > m_Unacknowledged;
    uint32_t m_OldestUnacknowledged = 0;
    size_t m_UnacknowledgedCount = 0;
    size_t m_BytesInFlight = 0;
    uint64_t m_EarliestResendTime = ~0ull;
    ByteBuffer m_DatagramScratch;
    std::vector<ByteBuffer, stl_allocator<ByteBuffer, kMemNetworkId> > m_SpareBuffers;
    size_t m_SpareBytes = 0;
    uint32_t m_NextMessageNumber = 0;
    uint32_t m_NextOrderingIndex[kNumberOfOrderingChannels] = {};
    uint32_t m_NextSequencedIndex[kNumberOfOrderingChannels] = {};
    uint16_t m_NextSplitID = 0;

    uint64_t m_SessionToken;
    ReassemblyBudget* m_Budget;
    size_t m_AssemblyBytes = 0; // the part of m_HeldBytes counted in the budget

    // Round trip and congestion window. Each time-out doubles the retransmission time-out until
    // a message sent once is acknowledged.
    double m_SmoothedRoundTrip = -1;
    double m_RoundTripVariance = 0;
    uint32_t m_Backoff = 0;
    double m_LowestRoundTrip = -1;
    double m_RecentLongestRoundTrip = 0; // decays by 2% a sample
    double m_CongestionWindow;
    double m_SlowStartThreshold;
    uint64_t m_LastWindowCut = 0;
    uint64_t m_LastSendTime = 0;
    uint64_t m_LastAcknowledgementTime = 0; // when the peer last acknowledged anything
    // The hold travels as a three-bit sequence, odd while holding, stepped at every change: a
    // datagram whose sequence is older than the last one taken (reordered on the way) changes
    // nothing, so an old hold never undoes a newer release.
    bool m_HeldByPeer = false; // the peer's newest hold sequence is odd
    uint8_t m_PeerHoldSequence = 0;
    uint64_t m_HeldSince = 0;
    bool m_HoldingPeer = false; // our datagrams ask the peer to hold
    uint8_t m_HoldSequence = 0;
    bool m_HoldChangeToSend = false;

    // Receiving.
    std::vector<uint32_t, stl_allocator<uint32_t, kMemNetworkId> > m_PendingAcks;
    bool m_AcksWaited = false; // the pending acknowledgements were held back by an update already
    uint32_t m_ReceiveBase = 0; // every number below has arrived
    std::vector<uint8_t, stl_allocator<uint8_t, kMemNetworkId> > m_ReceivedFlags;
    uint32_t m_ExpectedOrderedIndex[kNumberOfOrderingChannels] = {};
    uint32_t m_ExpectedSequencedIndex[kNumberOfOrderingChannels] = {};
    std::map<uint32_t, ByteBuffer, std::less<uint32_t>, stl_allocator<std::pair<const uint32_t, ByteBuffer>, kMemNetworkId> > m_HeldOrdered[kNumberOfOrderingChannels];
    size_t m_HeldOrderedCount = 0;
    size_t m_HeldBytes = 0;
    std::map<uint16_t, SplitAssembly, std::less<uint16_t>, stl_allocator<std::pair<const uint16_t, SplitAssembly>, kMemNetworkId> > m_Assemblies;
    ByteBuffer m_JoinScratch;

    TransportStatistics m_Statistics;
};
} // namespace UDPTransport
