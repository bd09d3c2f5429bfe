// Tests of the transport's texts: addresses and GUIDs both ways, and the compressed counts'
// bit forms, which the RPC bodies of other peers are written in.
#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/PeerGUID.h"
#include "External/UDPTransport/SystemAddress.h"

#include <gtest/gtest.h>

#include <string>

using namespace UDPTransport;

TEST(SystemAddressText, ReadsWhatItWritesAndRefusesOtherText)
{
    struct Case { const char* text; bool valid; const char* written; };
    const Case cases[] = {
        { "127.0.0.1:7777", true, "127.0.0.1:7777" },
        { "10.1.2.3", true, "10.1.2.3:9" }, // the port stays
        { "127.0.0.1:65535", true, "127.0.0.1:65535" },
        { "127.0.0.1:65536", false, nullptr },
        { "127.0.0.1:", false, nullptr },
        { "127.0.0.1:12x", false, nullptr },
        { ":80", false, nullptr },
        { "localhost:80", false, nullptr },
        { "1.2.3.4.5:80", false, nullptr },
    };
    for (const Case& c : cases)
    {
        SystemAddress address;
        address.SetBinaryAddress("192.168.0.1", 9);
        const SystemAddress before = address;
        EXPECT_EQ(c.valid, address.FromString(c.text)) << c.text;
        if (c.valid)
            EXPECT_EQ(c.written, address.ToString()) << c.text;
        else
            EXPECT_EQ(before, address) << c.text;
    }
}

TEST(PeerGUIDText, IsTheDecimalNumberBothWays)
{
    PeerGUID guid;
    ASSERT_TRUE(guid.FromString("18446744073709551614"));
    EXPECT_EQ(18446744073709551614ull, guid.g);
    EXPECT_EQ("18446744073709551614", guid.ToString());
    for (const char* bad : { "", "-1", "12a", "18446744073709551616", " 5" })
    {
        PeerGUID unchanged;
        unchanged.g = 7;
        EXPECT_FALSE(unchanged.FromString(bad)) << bad;
        EXPECT_EQ(7u, unchanged.g) << bad;
    }
    EXPECT_NE(kUnassignedPeerGUID, PeerGUID::Generate());
}

TEST(CompressedCounts, TakeTheirWidthAndReadBack)
{
    struct Case { uint32_t value; size_t bits; };
    // Five bits of width, then the significant bits.
    const Case cases[] = { { 0, 6 }, { 1, 6 }, { 2, 7 }, { 255, 13 }, { 256, 14 }, { 0xFFFFFFFFu, 37 } };
    for (const Case& c : cases)
    {
        BitStream stream;
        stream.WriteCompressed(c.value);
        EXPECT_EQ(c.bits, stream.GetNumberOfBitsUsed()) << c.value;
        uint32_t read = 1234;
        ASSERT_TRUE(stream.ReadCompressed(read)) << c.value;
        EXPECT_EQ(c.value, read);
    }
    for (const uint8_t index : { 0, 63, 64, 255 })
    {
        BitStream stream;
        stream.WriteCompressed(index);
        EXPECT_EQ(index < 64 ? 7u : 9u, stream.GetNumberOfBitsUsed()) << int(index);
        uint8_t read = 0;
        ASSERT_TRUE(stream.ReadCompressed(read));
        EXPECT_EQ(index, read);
    }
    // A width past what remains fails and leaves the stream where it was.
    BitStream cut;
    cut.WriteCompressed(0xFFFFFFFFu);
    const uint8_t* data = cut.GetData();
    BitStream shorter(data, 2);
    uint32_t value = 0;
    EXPECT_FALSE(shorter.ReadCompressed(value));
    EXPECT_EQ(0u, shorter.GetReadOffset());
}

// Whole bytes written and read at every bit offset, and streams appended at every offset, come
// out as the same bits written one at a time.
TEST(TransportBitStream, BytesAtAnyBitOffsetAreTheirBitsInOrder)
{
    std::vector<uint8_t> payload(300);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 37 + 11);
    for (unsigned offset = 0; offset < 8; ++offset)
    {
        UDPTransport::BitStream fast, slow;
        for (unsigned i = 0; i < offset; ++i)
        {
            fast.WriteBit(i % 2 == 0);
            slow.WriteBit(i % 2 == 0);
        }
        fast.WriteBytes(payload.data(), payload.size());
        for (uint8_t byte : payload)
            for (int bit = 7; bit >= 0; --bit)
                slow.WriteBit(((byte >> bit) & 1) != 0);
        ASSERT_EQ(fast.GetNumberOfBitsUsed(), slow.GetNumberOfBitsUsed()) << offset;
        EXPECT_EQ(0, memcmp(fast.GetData(), slow.GetData(), slow.GetNumberOfBytesUsed())) << offset;

        std::vector<uint8_t> back(payload.size());
        fast.SetReadOffset(offset);
        ASSERT_TRUE(fast.ReadBytes(back.data(), back.size())) << offset;
        EXPECT_EQ(back, payload) << offset;
        EXPECT_FALSE(fast.ReadBytes(back.data(), 1)) << offset;

        // Appended behind three bits of another stream, from the reader's position on.
        UDPTransport::BitStream joined;
        joined.WriteBit(true);
        joined.WriteBit(false);
        joined.WriteBit(true);
        fast.SetReadOffset(offset);
        joined.WriteStream(fast);
        ASSERT_EQ(joined.GetNumberOfBitsUsed(), 3 + payload.size() * 8) << offset;
        joined.SetReadOffset(3);
        ASSERT_TRUE(joined.ReadBytes(back.data(), back.size())) << offset;
        EXPECT_EQ(back, payload) << offset;
    }
}
