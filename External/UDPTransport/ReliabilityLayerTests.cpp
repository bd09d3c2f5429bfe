// Tests of one connection's reliability layer without sockets: two layers joined by a link in
// memory that drops and reorders datagrams, and hand-built datagrams for the checks a peer's
// bytes must pass.
#include "External/UDPTransport/ReliabilityLayer.h"

#include "Tests/Framework/TestLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace UDPTransport;

namespace
{
typedef std::vector<uint8_t> DatagramBytes;

struct Collected
{
    std::vector<DatagramBytes> messages;
};

void CollectMessage(void* userData, const uint8_t* bytes, size_t length)
{
    static_cast<Collected*>(userData)->messages.emplace_back(bytes, bytes + length);
}

void CaptureDatagram(void* userData, const uint8_t* bytes, size_t length)
{
    static_cast<std::vector<DatagramBytes>*>(userData)->emplace_back(bytes, bytes + length);
}

// Carries the datagrams of one update from a layer to another, dropping every `dropEvery`th
// and handing the rest over in reverse order.
struct LossyLink
{
    int dropEvery = 0;
    int counter = 0;

    void Carry(ReliabilityLayer& from, ReliabilityLayer& to, uint64_t now, Collected& delivered)
    {
        std::vector<DatagramBytes> datagrams;
        from.Update(now, CaptureDatagram, &datagrams);
        std::reverse(datagrams.begin(), datagrams.end());
        for (const DatagramBytes& datagram : datagrams)
        {
            if (dropEvery > 0 && ++counter % dropEvery == 0)
                continue;
            ASSERT_EQ(ReliabilityLayer::kDatagramAccepted, to.HandleDatagram(datagram.data(), datagram.size(), now, CollectMessage, &delivered));
        }
    }
};

// A tag byte that tells the streams apart, the message's number, then filler.
DatagramBytes Numbered(uint32_t value, size_t size, uint8_t tag = 'O')
{
    DatagramBytes bytes(std::max<size_t>(size, 5), static_cast<uint8_t>(value * 7));
    bytes[0] = tag;
    memcpy(bytes.data() + 1, &value, 4);
    return bytes;
}

// A datagram of a layer whose session token is 0: the mark, the eight token bytes, the rest.
DatagramBytes Connected(std::initializer_list<uint8_t> rest)
{
    DatagramBytes bytes(1 + 8, 0);
    bytes[0] = kConnectedDatagramMark;
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

uint32_t NumberOf(const DatagramBytes& bytes)
{
    uint32_t value = 0;
    memcpy(&value, bytes.data() + 1, 4);
    return value;
}
} // namespace

TEST(ReliabilityLayer, OrderedMessagesArriveWholeAndInOrderOverALossyReorderingLink)
{
    ReliabilityLayer sender(0), receiver(0);
    Collected atReceiver, atSender;
    const uint32_t count = 400;
    std::vector<DatagramBytes> sent;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Every 50th message is past a datagram and travels split.
        sent.push_back(Numbered(i, i % 50 == 0 ? 5000 + i : 8 + i % 300));
        ASSERT_TRUE(sender.Send(sent.back().data(), sent.back().size(), kPriorityHigh, kReliableOrdered, 3));
        const DatagramBytes sequenced = Numbered(i, 12, 'S');
        ASSERT_TRUE(sender.Send(sequenced.data(), sequenced.size(), kPriorityHigh, kUnreliableSequenced, 4));
    }
    LossyLink forward, back;
    forward.dropEvery = 5;
    back.dropEvery = 4;
    std::vector<DatagramBytes> ordered;
    std::vector<uint32_t> sequencedNumbers;
    uint64_t now = 0;
    for (int round = 0; round < 2000 && !(sender.IsIdle() && ordered.size() == count); ++round)
    {
        now += 50;
        atReceiver.messages.clear();
        forward.Carry(sender, receiver, now, atReceiver);
        for (const DatagramBytes& message : atReceiver.messages)
        {
            if (message[0] == 'S')
                sequencedNumbers.push_back(NumberOf(message));
            else
                ordered.push_back(message);
        }
        back.Carry(receiver, sender, now, atSender);
    }
    ASSERT_EQ(count, ordered.size());
    for (uint32_t i = 0; i < count; ++i)
        ASSERT_EQ(sent[i], ordered[i]) << "ordered message " << i;
    ASSERT_FALSE(sequencedNumbers.empty());
    for (size_t i = 1; i < sequencedNumbers.size(); ++i)
        EXPECT_LT(sequencedNumbers[i - 1], sequencedNumbers[i]) << "a sequenced message older than one delivered";
    EXPECT_GT(sender.GetStatistics().messagesResent, 0u);
}

TEST(ReliabilityLayer, ADuplicatedDatagramIsDeliveredOnceAndAcknowledgedAgain)
{
    ReliabilityLayer sender(0), receiver(0);
    const DatagramBytes message = Numbered(7, 20);
    ASSERT_TRUE(sender.Send(message.data(), message.size(), kPriorityHigh, kReliable, 0));
    std::vector<DatagramBytes> datagrams;
    sender.Update(1, CaptureDatagram, &datagrams);
    ASSERT_EQ(1u, datagrams.size());
    Collected delivered;
    for (int copy = 0; copy < 3; ++copy)
        ASSERT_EQ(ReliabilityLayer::kDatagramAccepted, receiver.HandleDatagram(datagrams[0].data(), datagrams[0].size(), 1, CollectMessage, &delivered));
    EXPECT_EQ(1u, delivered.messages.size());
    EXPECT_EQ(2u, receiver.GetStatistics().duplicateMessagesReceived);

    std::vector<DatagramBytes> acks;
    receiver.Update(2, CaptureDatagram, &acks);
    ASSERT_EQ(1u, acks.size());
    Collected none;
    ASSERT_EQ(ReliabilityLayer::kDatagramAccepted, sender.HandleDatagram(acks[0].data(), acks[0].size(), 2, CollectMessage, &none));
    EXPECT_TRUE(sender.IsIdle());
}

TEST(ReliabilityLayer, RefusesWhatCannotBeSent)
{
    ReliabilityLayer layer(0);
    TestLogCapture log;
    const DatagramBytes message = Numbered(1, 8);
    EXPECT_FALSE(layer.Send(message.data(), 0, kPriorityHigh, kReliable, 0));
    EXPECT_FALSE(layer.Send(message.data(), message.size(), kPriorityHigh, kReliable, kNumberOfOrderingChannels));
    EXPECT_FALSE(layer.Send(message.data(), message.size(), kPriorityHigh, static_cast<PacketReliability>(7), 0));
    EXPECT_TRUE(layer.IsIdle());
}

TEST(ReliabilityLayer, DropsMalformedDatagramsWithoutDeliveringAnything)
{
    struct Case { const char* name; DatagramBytes bytes; };
    DatagramBytes otherToken = Connected({ 0x00, 0x00, 0x00, 0x01, 0xAA });
    otherToken[8] = 1;
    DatagramBytes tooManyRanges = Connected({ 17 });
    tooManyRanges.resize(tooManyRanges.size() + 17 * 6, 0);
    const Case cases[] = {
        { "no mark", { 0x00, 0x00 } },
        { "no token", { kConnectedDatagramMark, 0x00 } },
        { "another connection's token", otherToken },
        { "no range count", Connected({}) },
        { "ack ranges past the end", Connected({ 0x02, 0, 0, 0, 1, 0, 0 }) },
        { "more ack ranges than a datagram holds", tooManyRanges },
        { "message length past the end", Connected({ 0x00, 0x00, 0x00, 0x09, 0xAA }) },
        { "empty message", Connected({ 0x00, 0x00, 0x00, 0x00 }) },
        { "reliable without a number", Connected({ 0x00, 0x02, 0x00, 0x01, 0xAA }) },
        { "split without a number", Connected({ 0x00, 0x04, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x01, 0xAA }) },
        { "channel past the last", Connected({ 0x00, 0x09 | 0x02, 0, 0, 0, 0, 40, 0, 0, 0, 0, 0x00, 0x01, 0xAA }) },
        { "split into one piece", Connected({ 0x00, 0x0C, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0xAA }) },
        { "split index past its count", Connected({ 0x00, 0x0C, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x02, 0x00, 0x02, 0x00, 0x01, 0xAA }) },
        { "unknown flag bits", Connected({ 0x00, 0x40, 0x00, 0x01, 0xAA }) },
    };
    for (const Case& c : cases)
    {
        ReliabilityLayer layer(0);
        Collected delivered;
        EXPECT_EQ(ReliabilityLayer::kDatagramMalformed, layer.HandleDatagram(c.bytes.data(), c.bytes.size(), 0, CollectMessage, &delivered)) << c.name;
        EXPECT_TRUE(delivered.messages.empty()) << c.name;
    }
}

TEST(ReliabilityLayer, APeerPastTheReceiveBoundsIsReported)
{
    struct Case { const char* name; DatagramBytes bytes; };
    // Number 0x00010000 is a whole window ahead; ordering index 0x00010000 is past what may be held.
    const Case cases[] = {
        { "number past the duplicate window", Connected({ 0x00, 0x0A, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0xAA }) },
        { "ordered index past the held messages", Connected({ 0x00, 0x0B, 0, 0, 0, 0, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0xAA }) },
    };
    for (const Case& c : cases)
    {
        ReliabilityLayer layer(0);
        Collected delivered;
        EXPECT_EQ(ReliabilityLayer::kPeerOverran, layer.HandleDatagram(c.bytes.data(), c.bytes.size(), 0, CollectMessage, &delivered)) << c.name;
        EXPECT_TRUE(delivered.messages.empty()) << c.name;
    }
}

TEST(ReliabilityLayer, ConnectionsShareOneReassemblyBudgetAndGiveTheirPartBackWhenClosed)
{
    ReassemblyBudget budget;
    budget.limit = 8000;
    ReliabilityLayer senderA(0), senderB(0), receiverB(0, 0, &budget);
    std::unique_ptr<ReliabilityLayer> receiverA(new ReliabilityLayer(0, 0, &budget));
    // A holds five pieces of a split message and never sends the rest.
    const DatagramBytes large = Numbered(1, 20000, 'A');
    ASSERT_TRUE(senderA.Send(large.data(), large.size(), kPriorityHigh, kReliableOrdered, 0));
    std::vector<DatagramBytes> fromA;
    senderA.Update(1, CaptureDatagram, &fromA);
    ASSERT_GT(fromA.size(), 5u);
    Collected atA;
    for (size_t i = 0; i < 5; ++i)
        ASSERT_EQ(ReliabilityLayer::kDatagramAccepted, receiverA->HandleDatagram(fromA[i].data(), fromA[i].size(), 1, CollectMessage, &atA));
    const size_t heldByA = budget.heldBytes;
    EXPECT_GT(heldByA, 5000u);

    // B's message does not fit in what is left: its pieces are neither taken nor acknowledged,
    // and B's connection goes on.
    const DatagramBytes medium = Numbered(2, 5000, 'B');
    ASSERT_TRUE(senderB.Send(medium.data(), medium.size(), kPriorityHigh, kReliableOrdered, 0));
    std::vector<DatagramBytes> fromB;
    senderB.Update(1, CaptureDatagram, &fromB);
    Collected atB;
    for (const DatagramBytes& datagram : fromB)
        ASSERT_EQ(ReliabilityLayer::kDatagramAccepted, receiverB.HandleDatagram(datagram.data(), datagram.size(), 1, CollectMessage, &atB));
    EXPECT_TRUE(atB.messages.empty());
    EXPECT_LE(budget.heldBytes, budget.limit);
    std::vector<DatagramBytes> acks;
    receiverB.Update(1, CaptureDatagram, &acks);
    EXPECT_TRUE(acks.empty()) << "a refused piece was acknowledged";

    // A's connection closes; B's pieces, sent again, now fit.
    const size_t heldBeforeClose = budget.heldBytes;
    receiverA.reset();
    EXPECT_EQ(heldBeforeClose - heldByA, budget.heldBytes);
    for (const DatagramBytes& datagram : fromB)
        ASSERT_EQ(ReliabilityLayer::kDatagramAccepted, receiverB.HandleDatagram(datagram.data(), datagram.size(), 2, CollectMessage, &atB));
    ASSERT_EQ(1u, atB.messages.size());
    EXPECT_EQ(medium, atB.messages[0]);
    EXPECT_EQ(0u, budget.heldBytes);
}

// A receiver whose application is behind holds its sender: an odd hold sequence (the top
// three bits of the byte after the token) stops new numbered messages without a loss, so the
// sender's window and resend timer stay as they were; the end of the hold, the next sequence,
// goes out at once, in a datagram of nothing else, and the sender goes on.
TEST(ReliabilityLayer, AHeldSenderWaitsWithoutLossAndGoesOnWhenLetGo)
{
    ReliabilityLayer sender(0), receiver(0);
    Collected delivered;
    const DatagramBytes message = Numbered(1, 200);
    uint64_t now = 0;
    std::vector<DatagramBytes> datagrams;
    auto carry = [&](ReliabilityLayer& from, ReliabilityLayer& to) {
        datagrams.clear();
        from.Update(now, CaptureDatagram, &datagrams);
        for (const DatagramBytes& datagram : datagrams)
            ASSERT_EQ(ReliabilityLayer::kDatagramAccepted, to.HandleDatagram(datagram.data(), datagram.size(), now, CollectMessage, &delivered));
    };
    ASSERT_TRUE(sender.Send(message.data(), message.size(), kPriorityHigh, kReliableOrdered, 0));
    carry(sender, receiver);
    ASSERT_EQ(delivered.messages.size(), 1u);

    receiver.SetHoldingPeer(true);
    carry(receiver, sender); // the acknowledgement, with the hold
    ASSERT_EQ(datagrams.size(), 1u);
    EXPECT_EQ(datagrams[0][kConnectedDatagramHeaderSize - 1], 0x21) << "one range and hold sequence 1";
    EXPECT_FALSE(sender.HasWindowRoom());
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(sender.Send(message.data(), message.size(), kPriorityHigh, kReliableOrdered, 0));
    const uint64_t windowBefore = sender.GetStatistics().congestionWindow;
    // Far past any resend time-out: nothing numbered leaves, nothing is resent.
    for (int step = 0; step < 20; ++step)
    {
        now += 500;
        carry(sender, receiver);
    }
    EXPECT_EQ(delivered.messages.size(), 1u);
    EXPECT_EQ(sender.GetStatistics().messagesResent, 0u);
    EXPECT_EQ(sender.GetStatistics().congestionWindow, windowBefore);

    receiver.SetHoldingPeer(false);
    carry(receiver, sender);
    ASSERT_EQ(datagrams.size(), 1u) << "the end of the hold goes out alone";
    EXPECT_EQ(datagrams[0].size(), kConnectedDatagramHeaderSize);
    EXPECT_EQ(datagrams[0][kConnectedDatagramHeaderSize - 1], 0x40) << "no range and hold sequence 2";
    EXPECT_TRUE(sender.HasWindowRoom());
    carry(sender, receiver);
    EXPECT_EQ(delivered.messages.size(), 11u);
    EXPECT_EQ(sender.GetStatistics().messagesResent, 0u);
}

// The hold is decided by the newest hold sequence, in serial order of three bits: a datagram
// that was overtaken on the way (an older sequence) changes nothing.
TEST(ReliabilityLayer, AnOvertakenHoldNeverUndoesANewerRelease)
{
    struct Case { const char* name; std::vector<uint8_t> sequences; bool held; };
    const Case cases[] = {
        { "a hold", { 1 }, true },
        { "a hold, then its release", { 1, 2 }, false },
        { "a release that overtook its hold", { 2, 1 }, false },
        { "a hold that overtook the release before it", { 1, 3, 2 }, true },
        { "a release across the wrap, then a late hold", { 1, 2, 3, 4, 5, 6, 7, 0, 7 }, false },
        { "the same hold again and again", { 1, 1, 1 }, true },
    };
    for (const Case& c : cases)
    {
        ReliabilityLayer layer(0);
        Collected delivered;
        for (uint8_t sequence : c.sequences)
        {
            const DatagramBytes datagram = Connected({ static_cast<uint8_t>(sequence << 5) });
            ASSERT_EQ(ReliabilityLayer::kDatagramAccepted, layer.HandleDatagram(datagram.data(), datagram.size(), 100, CollectMessage, &delivered)) << c.name;
        }
        EXPECT_EQ(!c.held, layer.HasWindowRoom()) << c.name;
        EXPECT_EQ(c.held, layer.IsHeldByPeer()) << c.name;
    }
}

// A hold is timed from the first datagram that held us, however many follow; a release ends it.
TEST(ReliabilityLayer, AHoldIsTimedFromItsFirstDatagram)
{
    ReliabilityLayer layer(0);
    Collected delivered;
    const DatagramBytes hold = Connected({ 1 << 5 }), release = Connected({ 2 << 5 });
    EXPECT_EQ(0u, layer.GetHeldDuration(500));
    ASSERT_EQ(ReliabilityLayer::kDatagramAccepted, layer.HandleDatagram(hold.data(), hold.size(), 1000, CollectMessage, &delivered));
    ASSERT_EQ(ReliabilityLayer::kDatagramAccepted, layer.HandleDatagram(hold.data(), hold.size(), 21000, CollectMessage, &delivered));
    EXPECT_EQ(30000u, layer.GetHeldDuration(31000));
    ASSERT_EQ(ReliabilityLayer::kDatagramAccepted, layer.HandleDatagram(release.data(), release.size(), 31000, CollectMessage, &delivered));
    EXPECT_EQ(0u, layer.GetHeldDuration(40000));
}

// After a pass that handed the application a message, its acknowledgement waits for one update:
// an answer sent at once carries it, in one datagram; without an answer it goes at the next.
TEST(ReliabilityLayer, AnAcknowledgementThatWouldGoAloneWaitsOneUpdateForAnAnswer)
{
    ReliabilityLayer sender(0), receiver(0);
    Collected delivered;
    std::vector<DatagramBytes> datagrams;
    auto deliver = [&](uint32_t value) {
        const DatagramBytes message = Numbered(value, 32);
        ASSERT_TRUE(sender.Send(message.data(), message.size(), kPriorityHigh, kReliableOrdered, 0));
        datagrams.clear();
        sender.Update(0, CaptureDatagram, &datagrams);
        ASSERT_EQ(datagrams.size(), 1u);
        ASSERT_EQ(ReliabilityLayer::kDatagramAccepted, receiver.HandleDatagram(datagrams[0].data(), datagrams[0].size(), 0, CollectMessage, &delivered));
        datagrams.clear();
    };
    deliver(1);
    receiver.Update(0, CaptureDatagram, &datagrams, true);
    EXPECT_TRUE(datagrams.empty()) << "the acknowledgement went alone";
    const DatagramBytes answer = Numbered(2, 32, 'A');
    ASSERT_TRUE(receiver.Send(answer.data(), answer.size(), kPriorityHigh, kReliableOrdered, 0));
    receiver.Update(0, CaptureDatagram, &datagrams, true);
    ASSERT_EQ(datagrams.size(), 1u);
    EXPECT_EQ(datagrams[0][kConnectedDatagramHeaderSize - 1], 1) << "one acknowledged range";
    EXPECT_GT(datagrams[0].size(), kConnectedDatagramHeaderSize + 6 + answer.size()) << "and the answer";

    deliver(3);
    receiver.Update(0, CaptureDatagram, &datagrams, true);
    EXPECT_TRUE(datagrams.empty());
    receiver.Update(0, CaptureDatagram, &datagrams, true);
    ASSERT_EQ(datagrams.size(), 1u) << "an acknowledgement waits one update only";
    EXPECT_EQ(datagrams[0].size(), kConnectedDatagramHeaderSize + 6u);
}
