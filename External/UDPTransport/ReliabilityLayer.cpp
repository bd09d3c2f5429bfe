// One connection's reliability; see ReliabilityLayer.h for what it does and what it bounds.
//
// Datagram: the mark, the u64 session token, a u8 holding the count of acknowledged ranges (at
// most 16) in its low five bits and the hold sequence in its top three, then the ranges, each
// a u32 first number and a u16 count past it, then messages to the end. An odd hold sequence
// says that the datagram's sender takes no more numbered messages for now: its application is
// behind. The sequence steps at each change, so the newest of reordered datagrams decides.
// Message: a flags byte (reliability in bits 0-1,
// split in bit 2, numbered in bit 3), the u32 number when numbered, the u8 channel and u32
// index when sequenced or ordered, the u16 split ID, index and count when split, then the u16
// length and the bytes. Integers are big-endian.
#include "External/UDPTransport/ReliabilityLayer.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace UDPTransport
{
namespace
{
const uint8_t kFlagReliabilityMask = 0x03;
const uint8_t kFlagSplit = 0x04;
const uint8_t kFlagNumbered = 0x08;
const size_t kMaxAckRangesPerDatagram = 16;
// Spare buffers by count and by the bytes they hold: many small messages' buffers, or a few
// hundred datagrams' worth.
const size_t kMaxSpareBuffers = 4096;
const size_t kMaxSpareBytes = 256u << 10;
const size_t kMaxKeptJoinBytes = 256u << 10;
const size_t kRangeCountOffset = kConnectedDatagramHeaderSize - 1;
const uint8_t kRangeCountMask = 0x1F;
const int kHoldSequenceShift = 5;
const uint8_t kHoldSequenceMask = 0x07;
// Sequences up to this far ahead of the last one taken are newer; the rest are older.
const uint8_t kNewerHoldSequences = 3;
const size_t kDatagramHeaderReserve = kConnectedDatagramHeaderSize + kMaxAckRangesPerDatagram * 6;
const size_t kMaxMessageHeader = 1 + 4 + 5 + 6 + 2;
const size_t kMaxUnsplitPayload = kMaximumDatagramSize - kDatagramHeaderReserve - kMaxMessageHeader;
const uint16_t kMaxSplitCount = 8192;
const size_t kMaxUnacknowledgedMessages = 16384;
const double kInitialWindow = 16.0 * 1024;
const double kMinimumWindow = 8.0 * 1024;
// Sixty-four connections' windows together fit a host's socket receive buffer, so that a burst
// of all of them is not dropped by its kernel.
const double kMaximumWindow = 64.0 * 1024;
const uint64_t kMinimumTimeout = 40;
const uint64_t kMaximumTimeout = 3000;
const uint32_t kMaxBackoff = 6;

bool IsSequencedOrOrdered(uint8_t flags)
{
    const uint8_t reliability = flags & kFlagReliabilityMask;
    return reliability == kUnreliableSequenced || reliability == kReliableOrdered;
}

void PutU16(ByteBuffer& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void PutU32(ByteBuffer& out, uint32_t value)
{
    PutU16(out, value >> 16);
    PutU16(out, value & 0xFFFF);
}

// Reads big-endian fields, failing once a field runs past the end.
struct ByteReader
{
    const uint8_t* bytes;
    size_t length;
    size_t offset = 0;

    size_t Remaining() const { return length - offset; }
    bool U8(uint8_t& value)
    {
        if (Remaining() < 1)
            return false;
        value = bytes[offset++];
        return true;
    }
    bool U16(uint16_t& value)
    {
        if (Remaining() < 2)
            return false;
        value = static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
        offset += 2;
        return true;
    }
    bool U32(uint32_t& value)
    {
        uint16_t high = 0, low = 0;
        if (Remaining() < 4)
            return false;
        U16(high);
        U16(low);
        value = static_cast<uint32_t>(high) << 16 | low;
        return true;
    }
};
} // namespace

void AssignBytes(ByteBuffer& buffer, const uint8_t* bytes, size_t length)
{
    buffer.resize(length);
    if (length > 0)
        memcpy(buffer.data(), bytes, length);
}

void AppendBytes(ByteBuffer& buffer, const uint8_t* bytes, size_t length)
{
    const size_t used = buffer.size();
    buffer.resize(used + length);
    if (length > 0)
        memcpy(buffer.data() + used, bytes, length);
}

const size_t ReliabilityLayer::kMaxMessageLength = static_cast<size_t>(kMaxSplitCount) * kMaxUnsplitPayload;
const uint32_t ReliabilityLayer::kReceiveWindow = 65536;
const uint32_t ReliabilityLayer::kMaxHeldOrderedMessages = 65536;
const size_t ReliabilityLayer::kMaxHeldBytes = 16u << 20;
// Before the first round trip is measured: long enough for a slow link not to resend
// everything it sent first.
const uint64_t ReliabilityLayer::kInitialTimeout = 1000;
const size_t ReliabilityLayer::kMaxQueuedBytes = 64u << 20;

// Gathers acknowledgements and messages into datagrams of at most the maximum size.
struct ReliabilityLayer::DatagramWriter
{
    ReliabilityLayer& layer;
    DatagramFunction send;
    void* userData;
    ByteBuffer& buffer;
    bool hasContent = false;

    DatagramWriter(ReliabilityLayer& owner, DatagramFunction sendFunction, void* user) : layer(owner), send(sendFunction), userData(user), buffer(owner.m_DatagramScratch)
    {
        Begin();
    }
    void Begin()
    {
        buffer.clear();
        buffer.push_back(kConnectedDatagramMark);
        for (int shift = 56; shift >= 0; shift -= 8)
            buffer.push_back(static_cast<uint8_t>(layer.m_SessionToken >> shift));
        buffer.push_back(0);
        hasContent = false;
    }
    void Flush()
    {
        if (!hasContent)
            return;
        buffer[kRangeCountOffset] |= static_cast<uint8_t>(layer.m_HoldSequence << kHoldSequenceShift);
        layer.m_HoldChangeToSend = false;
        send(userData, buffer.data(), buffer.size());
        layer.m_Statistics.datagramsSent++;
        layer.m_Statistics.bytesSent += buffer.size();
        Begin();
    }
    // Acknowledgements go at the front of a datagram, up to the reserved room.
    void AddAckRange(uint32_t first, uint32_t last)
    {
        if (buffer.size() != kConnectedDatagramHeaderSize + buffer[kRangeCountOffset] * 6u || buffer[kRangeCountOffset] == kMaxAckRangesPerDatagram)
            Flush();
        PutU32(buffer, first);
        PutU16(buffer, last - first);
        buffer[kRangeCountOffset]++;
        hasContent = true;
    }
    void AddMessage(const uint8_t* encoded, size_t length)
    {
        if (buffer.size() + length > kMaximumDatagramSize)
            Flush();
        AppendBytes(buffer, encoded, length);
        hasContent = true;
    }
};

ReliabilityLayer::ReliabilityLayer(uint64_t now, uint64_t sessionToken, ReassemblyBudget* budget)
    : m_SessionToken(sessionToken)
    , m_Budget(budget)
    , m_CongestionWindow(kInitialWindow)
    , m_SlowStartThreshold(kMaximumWindow)
    , m_LastSendTime(now)
{
    m_Statistics.connectionStartTime = now;
}

ReliabilityLayer::~ReliabilityLayer()
{
    ReleaseAssemblyBytes(m_AssemblyBytes);
}

bool ReliabilityLayer::CarriesToken(const uint8_t* bytes, size_t length, uint64_t sessionToken)
{
    if (length < kConnectedDatagramHeaderSize || bytes[0] != kConnectedDatagramMark)
        return false;
    uint64_t token = 0;
    for (size_t i = 1; i < kRangeCountOffset; ++i)
        token = token << 8 | bytes[i];
    return token == sessionToken;
}

// Pieces of split messages count against the connection's held bytes and the peer's budget.
// Past the connection's bound the peer overran; past the budget, which other connections share,
// the piece is only refused for now.
bool ReliabilityLayer::ReserveAssemblyBytes(size_t bytes, bool& overran)
{
    overran = m_HeldBytes + bytes > kMaxHeldBytes;
    if (overran || (m_Budget != nullptr && m_Budget->heldBytes + bytes > m_Budget->limit))
        return false;
    m_HeldBytes += bytes;
    m_AssemblyBytes += bytes;
    if (m_Budget != nullptr)
        m_Budget->heldBytes += bytes;
    return true;
}

void ReliabilityLayer::ReleaseAssemblyBytes(size_t bytes)
{
    m_HeldBytes -= bytes;
    m_AssemblyBytes -= bytes;
    if (m_Budget != nullptr)
        m_Budget->heldBytes -= bytes;
}

bool ReliabilityLayer::IsValidSend(size_t length, PacketPriority priority, PacketReliability reliability, int channel)
{
    if (length == 0 || length > kMaxMessageLength)
    {
        ErrorString(Format("Transport: a message of %zu bytes cannot be sent (1 to %zu bytes)", length, kMaxMessageLength));
        return false;
    }
    if (channel < 0 || channel >= kNumberOfOrderingChannels || priority < kPrioritySystem || priority >= kNumberOfPriorities || reliability < kUnreliable || reliability > kReliableOrdered)
    {
        ErrorString(Format("Transport: refused a send on channel %d with priority %d and reliability %d", channel, priority, reliability));
        return false;
    }
    return true;
}

bool ReliabilityLayer::PrepareSend(size_t length, PacketPriority priority, PacketReliability reliability, int channel, MessageHeader& header)
{
    if (!IsValidSend(length, priority, reliability, channel))
        return false;
    if (m_QueuedBytes + length > kMaxQueuedBytes)
        return false;
    header.flags = static_cast<uint8_t>(reliability);
    if (reliability == kReliable || reliability == kReliableOrdered)
        header.flags |= kFlagNumbered;
    // Pieces of a split message are numbered, so the whole arrives even when it was unreliable.
    if (length > kMaxUnsplitPayload)
        header.flags |= kFlagNumbered | kFlagSplit;
    header.channel = static_cast<uint8_t>(channel);
    if (reliability == kUnreliableSequenced)
        header.orderingIndex = m_NextSequencedIndex[channel]++;
    else if (reliability == kReliableOrdered)
        header.orderingIndex = m_NextOrderingIndex[channel]++;
    return true;
}

void ReliabilityLayer::Enqueue(OutgoingMessage&& message, PacketPriority priority)
{
    m_QueuedMessages++;
    m_QueuedBytes += message.payloadSize;
    m_Queues[priority].push_back(std::move(message));
}

bool ReliabilityLayer::Send(const uint8_t* bytes, size_t length, PacketPriority priority, PacketReliability reliability, int channel)
{
    MessageHeader header;
    if (!PrepareSend(length, priority, reliability, channel, header))
        return false;
    const size_t pieceCount = (length + kMaxUnsplitPayload - 1) / kMaxUnsplitPayload;
    header.splitID = pieceCount > 1 ? m_NextSplitID++ : 0;
    header.splitCount = static_cast<uint16_t>(pieceCount);
    for (size_t piece = 0; piece < pieceCount; ++piece)
    {
        header.splitIndex = static_cast<uint16_t>(piece);
        const size_t offset = piece * kMaxUnsplitPayload;
        const size_t pieceLength = std::min(kMaxUnsplitPayload, length - offset);
        OutgoingMessage message;
        message.numbered = (header.flags & kFlagNumbered) != 0;
        message.payloadSize = static_cast<uint32_t>(pieceLength);
        TakeSpareBuffer(message.encoded);
        EncodeMessage(header, bytes + offset, pieceLength, message.encoded);
        Enqueue(std::move(message), priority);
    }
    return true;
}

// The number's four bytes follow the flags and are left 0 here.
void ReliabilityLayer::EncodeMessage(const MessageHeader& message, const uint8_t* payload, size_t payloadSize, ByteBuffer& encoded)
{
    uint8_t header[kMaxMessageHeader];
    size_t used = 0;
    auto put = [&](uint32_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            header[used++] = static_cast<uint8_t>(value >> (8 * i));
    };
    put(message.flags, 1);
    if (message.flags & kFlagNumbered)
        put(0, 4);
    if (IsSequencedOrOrdered(message.flags))
    {
        put(message.channel, 1);
        put(message.orderingIndex, 4);
    }
    if (message.flags & kFlagSplit)
    {
        put(message.splitID, 2);
        put(message.splitIndex, 2);
        put(message.splitCount, 2);
    }
    put(static_cast<uint32_t>(payloadSize), 2);
    encoded.resize(used + payloadSize);
    memcpy(encoded.data(), header, used);
    memcpy(encoded.data() + used, payload, payloadSize);
}

// Buffers of sent and acknowledged messages are kept for the next ones: a steady stream then
// allocates nothing.
void ReliabilityLayer::KeepSpareBuffer(ByteBuffer& buffer)
{
    if (m_SpareBuffers.size() < kMaxSpareBuffers && buffer.capacity() > 0 && m_SpareBytes + buffer.capacity() <= kMaxSpareBytes)
    {
        m_SpareBytes += buffer.capacity();
        m_SpareBuffers.push_back(std::move(buffer));
        m_SpareBuffers.back().clear();
    }
}

void ReliabilityLayer::TakeSpareBuffer(ByteBuffer& buffer)
{
    if (m_SpareBuffers.empty())
        return;
    buffer = std::move(m_SpareBuffers.back());
    m_SpareBuffers.pop_back();
    m_SpareBytes -= buffer.capacity();
}

uint64_t ReliabilityLayer::RetransmissionTimeout() const
{
    // Not below the recent longest round trip either: on a jittery link the variance alone
    // lets the slowest of a burst time out.
    const uint64_t base = m_SmoothedRoundTrip < 0 ? kInitialTimeout : static_cast<uint64_t>(std::max(m_SmoothedRoundTrip + 4 * m_RoundTripVariance, 1.25 * m_RecentLongestRoundTrip)) + 10;
    return std::min(std::max(base, kMinimumTimeout) << m_Backoff, kMaximumTimeout);
}

void ReliabilityLayer::AddRoundTripSample(double sample)
{
    if (m_SmoothedRoundTrip < 0)
    {
        m_SmoothedRoundTrip = sample;
        m_RoundTripVariance = sample / 2;
    }
    else
    {
        m_RoundTripVariance = 0.75 * m_RoundTripVariance + 0.25 * std::abs(m_SmoothedRoundTrip - sample);
        m_SmoothedRoundTrip = 0.875 * m_SmoothedRoundTrip + 0.125 * sample;
    }
    m_RecentLongestRoundTrip = std::max(sample, 0.98 * m_RecentLongestRoundTrip);
    m_Backoff = 0;
}

void ReliabilityLayer::Update(uint64_t now, DatagramFunction send, void* userData, bool acknowledgementsMayWait)
{
    DatagramWriter writer(*this, send, userData);

    // Everything received since the last update is acknowledged now, ahead of any data: the
    // peer's update reads a batch of datagrams before each, so a stream is answered once a
    // batch, and the sender's round trip holds no wait of ours. Acknowledgements that would go
    // alone may wait for one update, the application's answer or the next batch's.
    const bool hasData = now >= m_EarliestResendTime || m_QueuedMessages != 0;
    if (!m_PendingAcks.empty() && acknowledgementsMayWait && !hasData && !m_AcksWaited)
        m_AcksWaited = true;
    else if (!m_PendingAcks.empty())
    {
        m_AcksWaited = false;
        std::sort(m_PendingAcks.begin(), m_PendingAcks.end());
        uint32_t first = m_PendingAcks[0], last = first;
        for (size_t i = 1; i < m_PendingAcks.size(); ++i)
        {
            const uint32_t number = m_PendingAcks[i];
            if (number == last || (number == last + 1 && number - first < 0xFFFF))
            {
                last = number;
                continue;
            }
            writer.AddAckRange(first, last);
            first = last = number;
        }
        writer.AddAckRange(first, last);
        m_PendingAcks.clear();
    }

    // The scan runs only when the earliest resend may be due. A message is due one time-out
    // after it was last sent, with the time-out of now: what was learnt of the round trip since
    // it left counts. A time-out halves the window, once a round trip, and backs the time-out
    // off; the resends then go out within the window, and those past it wait a time-out more.
    if (now >= m_EarliestResendTime)
    {
        const uint64_t dueAfter = RetransmissionTimeout();
        bool due = false;
        for (const Unacknowledged& waiting : m_Unacknowledged)
        {
            if (waiting.waiting && now >= waiting.lastSendTime + dueAfter)
            {
                due = true;
                break;
            }
        }
        // A peer that holds our messages back is not congested: its window stays.
        if (due && !m_HeldByPeer && now >= m_LastWindowCut + dueAfter)
        {
            m_SlowStartThreshold = std::max(m_CongestionWindow / 2, kMinimumWindow);
            m_CongestionWindow = m_SlowStartThreshold;
            m_LastWindowCut = now;
            m_Backoff = std::min(m_Backoff + 1, kMaxBackoff);
        }
        const uint64_t timeout = RetransmissionTimeout();
        double resendRoom = std::max(m_CongestionWindow, static_cast<double>(kMaximumDatagramSize));
        uint64_t earliest = ~0ull;
        for (Unacknowledged& waiting : m_Unacknowledged)
        {
            if (!waiting.waiting)
                continue;
            if (due && now >= waiting.lastSendTime + dueAfter)
            {
                if (resendRoom > 0)
                {
                    writer.AddMessage(waiting.encoded.data(), waiting.encoded.size());
                    waiting.timesSent++;
                    m_Statistics.messagesResent++;
                    resendRoom -= static_cast<double>(waiting.encoded.size());
                }
                waiting.lastSendTime = now;
            }
            earliest = std::min(earliest, waiting.lastSendTime + timeout);
        }
        m_EarliestResendTime = earliest;
    }
    const uint64_t timeout = RetransmissionTimeout();

    for (auto& queue : m_Queues)
    {
        while (!queue.empty())
        {
            OutgoingMessage& message = queue.front();
            if (message.numbered && !HasWindowRoom())
                break;
            m_Statistics.messagesSent++;
            m_Statistics.userBytesSent += message.payloadSize;
            m_QueuedBytes -= message.payloadSize;
            m_QueuedMessages--;
            if (!message.numbered)
            {
                writer.AddMessage(message.encoded.data(), message.encoded.size());
                KeepSpareBuffer(message.encoded);
                queue.pop_front();
                continue;
            }
            const uint32_t number = m_NextMessageNumber++;
            for (int i = 0; i < 4; ++i)
                message.encoded[1 + i] = static_cast<uint8_t>(number >> (24 - 8 * i));
            // Numbers go out in order: the entry of this one is the next at the back.
            m_Unacknowledged.emplace_back();
            Unacknowledged& waiting = m_Unacknowledged.back();
            waiting.encoded = std::move(message.encoded);
            waiting.waiting = true;
            waiting.firstSendTime = now;
            waiting.lastSendTime = now;
            waiting.timesSent = 1;
            m_UnacknowledgedCount++;
            m_BytesInFlight += waiting.encoded.size();
            m_EarliestResendTime = std::min(m_EarliestResendTime, now + timeout);
            writer.AddMessage(waiting.encoded.data(), waiting.encoded.size());
            queue.pop_front();
        }
    }
    if (writer.hasContent)
        m_LastSendTime = now;
    // A change of the hold flag goes out even in a datagram of nothing else.
    if (m_HoldChangeToSend)
        writer.hasContent = true;
    writer.Flush();
}

void ReliabilityLayer::HandleAcknowledgements(uint32_t first, uint32_t last, AckSummary& summary)
{
    if (m_Unacknowledged.empty())
        return;
    // Offsets from the oldest waiting number; a range may reach before it or past the newest.
    const uint32_t lastOffset = last - m_OldestUnacknowledged;
    if (lastOffset >= 0x80000000u)
        return;
    const uint32_t firstOffset = first - m_OldestUnacknowledged;
    const size_t begin = firstOffset >= 0x80000000u ? 0 : firstOffset;
    // A datagram's ranges together walk at most the waiting entries once: a peer that repeats
    // wide ranges pays with its own acknowledgements, not with the time of the others.
    const size_t end = std::min<size_t>({ static_cast<size_t>(lastOffset) + 1, m_Unacknowledged.size(), begin + summary.work });
    if (end <= begin)
        return;
    summary.work -= end - begin;
    for (size_t offset = begin; offset < end; ++offset)
    {
        Unacknowledged& waiting = m_Unacknowledged[offset];
        if (!waiting.waiting)
            continue;
        // Only a message sent once gives an unambiguous round trip.
        if (waiting.timesSent == 1)
        {
            summary.newestSendTime = summary.hasSample ? std::max(summary.newestSendTime, waiting.firstSendTime) : waiting.firstSendTime;
            summary.hasSample = true;
        }
        summary.ackedBytes += static_cast<double>(waiting.encoded.size());
        m_BytesInFlight -= waiting.encoded.size();
        KeepSpareBuffer(waiting.encoded);
        waiting.waiting = false;
        m_UnacknowledgedCount--;
    }
    while (!m_Unacknowledged.empty() && !m_Unacknowledged.front().waiting)
    {
        m_Unacknowledged.pop_front();
        m_OldestUnacknowledged++;
    }
}

ReliabilityLayer::ReceiveResult ReliabilityLayer::ReceiveNumber(uint32_t number)
{
    if (m_ReceivedFlags.empty())
        m_ReceivedFlags.resize(kReceiveWindow, 0);
    m_PendingAcks.push_back(number);
    // Numbers below the base and numbers already flagged are duplicates: acknowledged again,
    // since the first acknowledgement may have been lost, and not delivered.
    const uint32_t ahead = number - m_ReceiveBase;
    if (ahead >= 0x80000000u)
        return kDatagramMalformed;
    if (ahead >= kReceiveWindow)
    {
        m_PendingAcks.pop_back();
        return kPeerOverran;
    }
    uint8_t& flag = m_ReceivedFlags[number % kReceiveWindow];
    if (flag != 0)
        return kDatagramMalformed;
    flag = 1;
    while (m_ReceivedFlags[m_ReceiveBase % kReceiveWindow] != 0)
    {
        m_ReceivedFlags[m_ReceiveBase % kReceiveWindow] = 0;
        m_ReceiveBase++;
    }
    return kDatagramAccepted;
}

bool ReliabilityLayer::ReceiveMessage(uint8_t flags, uint8_t channel, uint32_t orderingIndex, const uint8_t* bytes, size_t length, DeliverFunction deliver, void* userData)
{
    m_Statistics.messagesReceived++;
    m_Statistics.userBytesReceived += length;
    const uint8_t reliability = flags & kFlagReliabilityMask;
    if (reliability == kUnreliableSequenced)
    {
        // Only what is newer than everything delivered on the channel.
        if (orderingIndex - m_ExpectedSequencedIndex[channel] >= 0x80000000u)
            return true;
        m_ExpectedSequencedIndex[channel] = orderingIndex + 1;
        deliver(userData, bytes, length);
        return true;
    }
    if (reliability != kReliableOrdered)
    {
        deliver(userData, bytes, length);
        return true;
    }
    uint32_t& expected = m_ExpectedOrderedIndex[channel];
    const uint32_t ahead = orderingIndex - expected;
    if (ahead >= 0x80000000u)
        return true;
    if (ahead > 0)
    {
        if (ahead >= kMaxHeldOrderedMessages || m_HeldOrderedCount >= kMaxHeldOrderedMessages || m_HeldBytes + length > kMaxHeldBytes)
            return false;
        ByteBuffer& held = m_HeldOrdered[channel][orderingIndex];
        if (held.empty())
        {
            AssignBytes(held, bytes, length);
            m_HeldOrderedCount++;
            m_HeldBytes += length;
        }
        return true;
    }
    deliver(userData, bytes, length);
    expected++;
    auto& held = m_HeldOrdered[channel];
    for (auto next = held.begin(); next != held.end() && next->first == expected; next = held.erase(next))
    {
        deliver(userData, next->second.data(), next->second.size());
        m_HeldOrderedCount--;
        m_HeldBytes -= next->second.size();
        expected++;
    }
    return true;
}

ReliabilityLayer::ReceiveResult ReliabilityLayer::HandleDatagram(const uint8_t* bytes, size_t length, uint64_t now, DeliverFunction deliver, void* userData, bool takeMessages)
{
    if (!CarriesToken(bytes, length, m_SessionToken))
        return kDatagramMalformed;
    ByteReader reader = { bytes, length, kRangeCountOffset };
    uint8_t rangeByte = 0;
    if (!reader.U8(rangeByte))
        return kDatagramMalformed;
    const uint8_t rangeCount = rangeByte & kRangeCountMask;
    if (rangeCount > kMaxAckRangesPerDatagram || reader.Remaining() < rangeCount * 6u)
        return kDatagramMalformed;
    const uint8_t holdSequence = (rangeByte >> kHoldSequenceShift) & kHoldSequenceMask;
    if (((holdSequence - m_PeerHoldSequence) & kHoldSequenceMask) <= kNewerHoldSequences)
    {
        const bool held = (holdSequence & 1) != 0;
        if (held && !m_HeldByPeer)
            m_HeldSince = now;
        m_HeldByPeer = held;
        m_PeerHoldSequence = holdSequence;
    }
    m_Statistics.datagramsReceived++;
    m_Statistics.bytesReceived += length;
    AckSummary summary;
    summary.work = m_Unacknowledged.size();
    for (uint8_t range = 0; range < rangeCount; ++range)
    {
        uint32_t first = 0;
        uint16_t extra = 0;
        reader.U32(first);
        reader.U16(extra);
        HandleAcknowledgements(first, first + extra, summary);
    }
    // One round-trip sample a datagram, from the newest message it acknowledges: the messages
    // that went in one datagram would otherwise give the same sample many times over and
    // shrink the variance to nothing.
    bool queueing = false;
    if (summary.hasSample)
    {
        const double sample = static_cast<double>(now - std::min(now, summary.newestSendTime));
        AddRoundTripSample(sample);
        m_LowestRoundTrip = m_LowestRoundTrip < 0 ? sample : std::min(m_LowestRoundTrip, sample);
        // A round trip far above the lowest means our datagrams queue on the way: the window
        // stops growing rather than fill the queue until the resend timer cannot follow.
        queueing = sample > 1.5 * m_LowestRoundTrip + 10;
    }
    if (summary.ackedBytes > 0)
        m_LastAcknowledgementTime = now;
    if (summary.ackedBytes > 0 && !queueing)
    {
        if (m_CongestionWindow < m_SlowStartThreshold)
            m_CongestionWindow += summary.ackedBytes;
        else
            m_CongestionWindow += kMaximumDatagramSize * summary.ackedBytes / m_CongestionWindow;
        m_CongestionWindow = std::min(m_CongestionWindow, kMaximumWindow);
    }
    while (takeMessages && reader.Remaining() > 0)
    {
        uint8_t flags = 0, channel = 0;
        uint32_t number = 0, orderingIndex = 0;
        uint16_t splitID = 0, splitIndex = 0, splitCount = 0, messageLength = 0;
        reader.U8(flags);
        const bool numbered = (flags & kFlagNumbered) != 0;
        const bool split = (flags & kFlagSplit) != 0;
        const uint8_t reliability = flags & kFlagReliabilityMask;
        if ((flags & 0xF0) != 0 || (split && !numbered) || ((reliability == kReliable || reliability == kReliableOrdered) && !numbered))
            return kDatagramMalformed;
        if (numbered && !reader.U32(number))
            return kDatagramMalformed;
        if (IsSequencedOrOrdered(flags) && (!reader.U8(channel) || !reader.U32(orderingIndex) || channel >= kNumberOfOrderingChannels))
            return kDatagramMalformed;
        if (split && (!reader.U16(splitID) || !reader.U16(splitIndex) || !reader.U16(splitCount) || splitCount < 2 || splitCount > kMaxSplitCount || splitIndex >= splitCount))
            return kDatagramMalformed;
        if (!reader.U16(messageLength) || messageLength == 0 || messageLength > reader.Remaining())
            return kDatagramMalformed;
        const uint8_t* message = bytes + reader.offset;
        reader.offset += messageLength;

        // A piece the shared reassembly budget has no room for is left unacknowledged: the
        // peer sends it again once other connections have joined theirs.
        const size_t tableBytes = split ? static_cast<size_t>(splitCount) * sizeof(ByteBuffer) : 0;
        if (split && m_Budget != nullptr && m_Budget->heldBytes + messageLength + (m_Assemblies.count(splitID) == 0 ? tableBytes : 0) > m_Budget->limit)
            continue;
        if (numbered)
        {
            const ReceiveResult numberResult = ReceiveNumber(number);
            if (numberResult == kPeerOverran)
                return kPeerOverran;
            if (numberResult != kDatagramAccepted)
            {
                m_Statistics.duplicateMessagesReceived++;
                continue;
            }
        }
        if (!split)
        {
            if (!ReceiveMessage(flags, channel, orderingIndex, message, messageLength, deliver, userData))
                return kPeerOverran;
            continue;
        }
        // An assembly's piece table counts against the held bytes from the first piece on.
        bool overran = false;
        if (m_Assemblies.find(splitID) == m_Assemblies.end() && !ReserveAssemblyBytes(tableBytes, overran))
            return kPeerOverran;
        SplitAssembly& assembly = m_Assemblies[splitID];
        if (assembly.count == 0)
        {
            assembly.flags = flags;
            assembly.channel = channel;
            assembly.orderingIndex = orderingIndex;
            assembly.count = splitCount;
            assembly.pieces.resize(splitCount);
        }
        else if (assembly.count != splitCount || assembly.flags != flags)
            return kDatagramMalformed;
        if (!assembly.pieces[splitIndex].empty())
            continue;
        if (!ReserveAssemblyBytes(messageLength, overran))
            return kPeerOverran;
        AssignBytes(assembly.pieces[splitIndex], message, messageLength);
        if (++assembly.received < assembly.count)
            continue;
        // Joined in a buffer the connection keeps, unless the message was a large one.
        ByteBuffer& whole = m_JoinScratch;
        whole.clear();
        for (const ByteBuffer& piece : assembly.pieces)
            AppendBytes(whole, piece.data(), piece.size());
        ReleaseAssemblyBytes(whole.size() + static_cast<size_t>(assembly.count) * sizeof(ByteBuffer));
        const uint8_t wholeFlags = assembly.flags, wholeChannel = assembly.channel;
        const uint32_t wholeIndex = assembly.orderingIndex;
        m_Assemblies.erase(splitID);
        const bool taken = ReceiveMessage(wholeFlags, wholeChannel, wholeIndex, whole.data(), whole.size(), deliver, userData);
        if (whole.capacity() > kMaxKeptJoinBytes)
            ByteBuffer().swap(whole);
        if (!taken)
            return kPeerOverran;
    }
    return kDatagramAccepted;
}

bool ReliabilityLayer::HasWindowRoom() const
{
    return !m_HeldByPeer && m_BytesInFlight < m_CongestionWindow && m_Unacknowledged.size() < kMaxUnacknowledgedMessages;
}

void ReliabilityLayer::SetHoldingPeer(bool holding)
{
    // Both changes go out at once: a hold so that the peer stops soon, its end so that the
    // peer goes on without waiting for a resend time-out.
    if (holding == m_HoldingPeer)
        return;
    m_HoldChangeToSend = true;
    m_HoldingPeer = holding;
    m_HoldSequence = (m_HoldSequence + 1) & kHoldSequenceMask;
}


uint64_t ReliabilityLayer::GetOldestUnacknowledgedAge(uint64_t now) const
{
    // Numbers were given in the order of first sending, so the oldest waits longest. A peer
    // that still acknowledges is alive, only slow to take more (its queue is full and it holds
    // back what it cannot take): the wait counts from its last acknowledgement.
    if (m_Unacknowledged.empty())
        return 0;
    const uint64_t since = std::max(m_Unacknowledged.front().firstSendTime, m_LastAcknowledgementTime);
    return now - std::min(now, since);
}

TransportStatistics ReliabilityLayer::GetStatistics() const
{
    TransportStatistics statistics = m_Statistics;
    statistics.messagesQueued = m_QueuedMessages;
    statistics.messagesUnacknowledged = m_UnacknowledgedCount;
    statistics.congestionWindow = static_cast<uint64_t>(m_CongestionWindow);
    statistics.roundTripMilliseconds = m_SmoothedRoundTrip < 0 ? 0 : static_cast<uint64_t>(m_SmoothedRoundTrip);
    return statistics;
}

std::string StatisticsToString(const TransportStatistics& s, int verbosity)
{
    std::string text = Format("Messages sent: %llu\nMessages received: %llu\nBytes sent: %llu\nBytes received: %llu\n",
        (unsigned long long)s.messagesSent, (unsigned long long)s.messagesReceived, (unsigned long long)s.bytesSent, (unsigned long long)s.bytesReceived);
    if (verbosity > 0)
        text += Format("Messages resent: %llu\nDuplicate messages received: %llu\nDatagrams sent: %llu\nDatagrams received: %llu\n"
                       "Messages waiting to be sent: %llu\nMessages waiting for acknowledgement: %llu\nCongestion window: %llu bytes\nRound trip: %llu ms\n",
            (unsigned long long)s.messagesResent, (unsigned long long)s.duplicateMessagesReceived, (unsigned long long)s.datagramsSent,
            (unsigned long long)s.datagramsReceived, (unsigned long long)s.messagesQueued, (unsigned long long)s.messagesUnacknowledged,
            (unsigned long long)s.congestionWindow, (unsigned long long)s.roundTripMilliseconds);
    return text;
}
} // namespace UDPTransport
