// Tests of the simulated network: the extra delay, the bandwidth cap, the reordering a
// variance causes, and loss, on datagrams handed out at times the test picks.
#include "External/UDPTransport/NetworkSimulator.h"

#include <gtest/gtest.h>

#include <vector>

using namespace UDPTransport;

namespace
{
// Keeps the first byte of each datagram in the order sent, which is enough to tell them apart by
// tag.
struct SentDatagrams
{
    std::vector<uint8_t> firstBytes;
};

void RecordSend(void* userData, const SystemAddress&, const uint8_t* bytes, size_t)
{
    static_cast<SentDatagrams*>(userData)->firstBytes.push_back(bytes[0]);
}

std::vector<uint8_t> Datagram(uint8_t tag, size_t size)
{
    return std::vector<uint8_t>(size, tag);
}
} // namespace

// Submitted at 1000 with 60 ms extra, the datagram is due at 1060: still held at 1059, and sent at
// exactly 1060.
TEST(NetworkSimulator, DelaysEachDatagramByTheExtraPing)
{
    NetworkSimulator simulator;
    simulator.Apply(0, 60, 0);
    SentDatagrams sent;
    const std::vector<uint8_t> bytes = Datagram(1, 10);
    simulator.Submit(kUnassignedSystemAddress, bytes.data(), bytes.size(), 1000, RecordSend, &sent);
    simulator.Release(1059, RecordSend, &sent);
    EXPECT_TRUE(sent.firstBytes.empty());
    simulator.Release(1060, RecordSend, &sent);
    EXPECT_EQ(1u, sent.firstBytes.size());
}

// Both are submitted at 0, but the second must wait for the link: the first is through at 500 and
// the second at 1000.
TEST(NetworkSimulator, TheBandwidthCapSpacesDatagramsByTheirSize)
{
    NetworkSimulator simulator;
    simulator.Apply(1000, 0, 0); // a byte a millisecond
    SentDatagrams sent;
    for (uint8_t tag = 1; tag <= 2; ++tag)
    {
        const std::vector<uint8_t> bytes = Datagram(tag, 500);
        simulator.Submit(kUnassignedSystemAddress, bytes.data(), bytes.size(), 0, RecordSend, &sent);
    }
    simulator.Release(499, RecordSend, &sent);
    EXPECT_TRUE(sent.firstBytes.empty());
    simulator.Release(500, RecordSend, &sent);
    EXPECT_EQ((std::vector<uint8_t>{ 1 }), sent.firstBytes);
    simulator.Release(1000, RecordSend, &sent);
    EXPECT_EQ((std::vector<uint8_t>{ 1, 2 }), sent.firstBytes);
}

TEST(NetworkSimulator, VarianceReordersAndLossDrops)
{
    NetworkSimulator simulator;
    simulator.Apply(0, 10, 100);
    SentDatagrams sent;
    // The tag doubles as the submit time, so the latest possible release is 49 + 10 + 100 = 159,
    // and the single Release at 1000 must hand out all fifty.
    for (uint8_t tag = 0; tag < 50; ++tag)
    {
        const std::vector<uint8_t> bytes = Datagram(tag, 4);
        simulator.Submit(kUnassignedSystemAddress, bytes.data(), bytes.size(), tag, RecordSend, &sent);
    }
    simulator.Release(1000, RecordSend, &sent);
    ASSERT_EQ(50u, sent.firstBytes.size());
    bool reordered = false;
    // A tag smaller than the one before it means a later datagram overtook an earlier one. The
    // generator starts from a fixed seed, so runs with the same library repeat the same order.
    for (size_t i = 1; i < sent.firstBytes.size(); ++i)
        reordered = reordered || sent.firstBytes[i] < sent.firstBytes[i - 1];
    EXPECT_TRUE(reordered);

    NetworkSimulator lossy;
    lossy.SetLossAndReordering(1.0f, 0.0f);
    SentDatagrams none;
    const std::vector<uint8_t> bytes = Datagram(9, 4);
    // With no cap or delay a surviving datagram would be sent inside Submit; the late Release
    // shows that it was not queued either.
    lossy.Submit(kUnassignedSystemAddress, bytes.data(), bytes.size(), 0, RecordSend, &none);
    lossy.Release(100000, RecordSend, &none);
    EXPECT_TRUE(none.firstBytes.empty());
    // Loss alone makes a simulator active, while a newly built one has every setting at 0.
    EXPECT_TRUE(lossy.IsActive());
    EXPECT_FALSE(NetworkSimulator().IsActive());
}
