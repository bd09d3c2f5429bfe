// Tests of the engine messages: wire forms pinned as hand-written bytes, every message parsed
// back as written, and every truncation refused.
#include "Runtime/Network/NetworkMessages.h"

#include "Runtime/Network/BitStreamTestSupport.h"
#include "Tests/Framework/TestLogCapture.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{
// Pins the byte layout of the engine messages in both directions. One set of tests compares
// written streams with hand-written bytes, so a change made to a writer and its parser together
// still shows up. A table then sends each message through its writer and parser and through every
// shorter prefix of its bytes, and the last test feeds parsers contradictory counts and values.
// The two helpers build the address and the client init that several tests share, so a changed
// default in the sample moves the expected bytes as well.
UDPTransport::SystemAddress Address(const char* text, uint16_t port)
{
    UDPTransport::SystemAddress address;
    // A non-fatal check, because the ASSERT macros return void and cannot be used in a function
    // that returns a value. A mistyped literal marks the test as failed, yet the address is still
    // returned.
    EXPECT_TRUE(address.SetBinaryAddress(text, port));
    return address;
}

// The client address is filled in for both forms, but the writer puts it on the wire only when
// relayed is set: the direct form pinned below has no room for it. The batch size stays at its
// default, which the expected bytes show as 50.
ClientInitMessage SampleClientInit(bool relayed)
{
    ClientInitMessage message;
    message.relayed = relayed;
    message.client = Address("127.0.0.1", 40001);
    message.player = 3;
    message.batches = { 1, 2 };
    return message;
}
} // namespace

TEST(NetworkMessages, SystemAddressIsInvertedAddressThenPort)
{
    UDPTransport::BitStream stream;
    Address("127.0.0.1", 7777).Write(stream);
    // The four address bytes are complemented: 127 is 0x7F and becomes 0x80, 0 becomes 0xFF, 1
    // becomes 0xFE. The port follows uncomplemented with its high byte first: 7777 is 0x1E61.
    EXPECT_EQ((std::vector<uint8_t>{ 0x80, 0xFF, 0xFF, 0xFE, 0x1E, 0x61 }), StreamBytes(stream));
    UDPTransport::SystemAddress read;
    ASSERT_TRUE(read.Read(stream));
    EXPECT_EQ("127.0.0.1:7777", read.ToString());
}

TEST(NetworkMessages, ClientInitLayoutAndProxiedFormIsSevenBytesLonger)
{
    UDPTransport::BitStream direct, proxied;
    WriteClientInit(direct, SampleClientInit(false));
    WriteClientInit(proxied, SampleClientInit(true));
    // One id byte and seven big-endian 32-bit words, 29 bytes in all. The last five words are the
    // player 3, the batch size 50, the batch count 2 and the batches 1 and 2.
    const std::vector<uint8_t> expected = { 129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 50, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2 };
    EXPECT_EQ(expected, StreamBytes(direct));
    // The seven extra bytes are the proxy prefix: one id byte, here 134, and the six bytes of the
    // client's address. The proxied form is therefore 36 bytes long.
    EXPECT_EQ(direct.GetNumberOfBytesUsed() + 7, proxied.GetNumberOfBytesUsed());
    EXPECT_EQ(134, proxied.GetData()[0]);
}

// The offset adds up from the parts in front of it: the prefix takes bytes 0 to 6, the timestamp
// id is byte 7, the time takes bytes 8 to 15, and so the state id lands at 16.
TEST(NetworkMessages, RelayedTimestampedStateHasItsIdAtByteSixteen)
{
    UDPTransport::BitStream stream;
    WriteProxyPrefix(stream, kProxyRelayed, Address("10.0.0.2", 5000));
    StateMessageHeader header;
    header.timestamp = 123456789;
    header.initial = true;
    header.viewID = Allocated(12);
    ASSERT_TRUE(WriteStateMessageHeader(stream, header));
    // Fatal, because the checks below index byte 16 directly and would read past a shorter stream.
    ASSERT_GT(stream.GetNumberOfBytesUsed(), 16u);
    EXPECT_EQ(kTimestampMessage, stream.GetData()[7]);
    EXPECT_EQ(kStateInitial, stream.GetData()[16]);
    // Starting seven bytes in skips the proxy prefix, which GetPacketIdentifier is not asked to
    // handle here. It then steps over the timestamp by itself and reports the state id.
    EXPECT_EQ(kStateInitial, GetPacketIdentifier(stream.GetData() + 7, stream.GetNumberOfBytesUsed() - 7));
}

TEST(NetworkMessages, RemoveRPCsForEveryPlayerCarriesMinusOne)
{
    UDPTransport::BitStream stream;
    RemoveRPCsMessage message;
    // Only the mask is set. The player and the view ID keep their defaults, so this also pins what
    // a default-constructed message means on the wire: 1 + 4 + 2 + 4 = 11 bytes.
    message.groupMask = 0xFFFFFFFFu;
    ASSERT_TRUE(WriteRemoveRPCs(stream, message));
    const std::vector<uint8_t> expected = { 130, 0xFF, 0xFF, 0xFF, 0xFF, 0x40, 0x00, 0xFF, 0xFF, 0xFF, 0xFF };
    EXPECT_EQ(expected, StreamBytes(stream));
}

TEST(NetworkMessages, PacketIdentifierLooksBehindTheTimestamp)
{
    const uint8_t plain[] = { 131 };
    // The id 27 marks a timestamp. Eight bytes of time follow it, so the real identifier 127 is at
    // index 9, the tenth byte.
    const uint8_t stamped[] = { 27, 0, 0, 0, 0, 0, 0, 0, 5, 127 };
    EXPECT_EQ(131, GetPacketIdentifier(plain, 1));
    EXPECT_EQ(127, GetPacketIdentifier(stamped, 10));
    // With nine bytes the timestamp is complete but the identifier behind it is cut off. The
    // answer is then -1 and not 27, the same as for an empty packet.
    EXPECT_EQ(-1, GetPacketIdentifier(stamped, 9));
    EXPECT_EQ(-1, GetPacketIdentifier(plain, 0));
}

// Each row writes one message and checks that it parses back equal; then every shorter cut
// of the same bytes must be refused.
TEST(NetworkMessages, EveryMessageParsesBackAndEveryTruncationIsRefused)
{
    struct Case
    {
        const char* name;
        // Writes the complete message, id included, into an empty stream.
        std::function<void(UDPTransport::BitStream&)> write;
        // True only when the parser accepts the stream and the compared fields hold the written
        // values. Each call parses into a fresh message, so nothing from an earlier parse can
        // satisfy the comparison.
        std::function<bool(UDPTransport::BitStream&)> parseAndCheck;
    };
    // Where a row sets fields, the values should differ from the defaults, or a field the parser
    // forgot would go unnoticed. Some also need the full width of their type: 4000000000 does not
    // fit a signed 32-bit integer, and 50123 does not fit a signed 16-bit one. Id 136 serves both
    // the request and the answer, so the parser is told through its last argument which of the two
    // to expect.
    const Case cases[] = {
        { "127 state update through the proxy",
          [](UDPTransport::BitStream& s) { StateMessageHeader h; h.viaProxy = true; h.timestamp = 99; h.viewID = Allocated(20000); WriteStateMessageHeader(s, h); },
          [](UDPTransport::BitStream& s) { StateMessageHeader h; return ParseStateMessageHeader(s, h) && h.viaProxy && h.timestamp == 99 && !h.initial && h.viewID == Allocated(20000); } },
        { "128 initial state",
          [](UDPTransport::BitStream& s) { StateMessageHeader h; h.initial = true; h.viewID = Allocated(3); WriteStateMessageHeader(s, h); },
          [](UDPTransport::BitStream& s) { StateMessageHeader h; return ParseStateMessageHeader(s, h) && !h.viaProxy && h.initial && h.viewID == Allocated(3); } },
        { "129 client init relayed",
          [](UDPTransport::BitStream& s) { WriteClientInit(s, SampleClientInit(true)); },
          [](UDPTransport::BitStream& s) { ClientInitMessage m; return ParseClientInit(s, m) && m.relayed && m.client == Address("127.0.0.1", 40001) && m.player == 3 && m.batchSize == 50 && m.batches.size() == 2 && m.batches[1] == 2; } },
        { "130 remove RPCs",
          [](UDPTransport::BitStream& s) { RemoveRPCsMessage m; m.player = 4; m.viewID = Allocated(77); m.groupMask = 6; WriteRemoveRPCs(s, m); },
          [](UDPTransport::BitStream& s) { RemoveRPCsMessage m; return ParseRemoveRPCs(s, m) && m.player == 4 && m.viewID == Allocated(77) && m.groupMask == 6; } },
        { "131 new connection",
          [](UDPTransport::BitStream& s) { WriteNewConnection(s, NewConnectionMessage()); },
          [](UDPTransport::BitStream& s) { NewConnectionMessage m; return ParseNewConnection(s, m) && !m.relayed && m.protocolVersion == 1; } },
        { "135 relayed new connection",
          [](UDPTransport::BitStream& s) { NewConnectionMessage m; m.relayed = true; m.client = Address("10.1.2.3", 9); m.proxyVersion = 7; WriteNewConnection(s, m); },
          [](UDPTransport::BitStream& s) { NewConnectionMessage m; return ParseNewConnection(s, m) && m.relayed && m.client == Address("10.1.2.3", 9) && m.proxyVersion == 7 && m.protocolVersion == 1; } },
        { "132 proxy client init with password",
          [](UDPTransport::BitStream& s) { ProxyClientInitMessage m; m.server = Address("192.168.0.1", 25000); m.hasPassword = true; m.password = "secret"; m.useNAT = true; WriteProxyClientInit(s, m); },
          [](UDPTransport::BitStream& s) { ProxyClientInitMessage m; return ParseProxyClientInit(s, m) && m.server == Address("192.168.0.1", 25000) && m.hasPassword && m.password == "secret" && m.useNAT && m.protocolVersion == 1; } },
        { "133 prefix",
          [](UDPTransport::BitStream& s) { WriteProxyPrefix(s, kProxyToServer, UDPTransport::kUnassignedSystemAddress); },
          [](UDPTransport::BitStream& s) { int t = 0; UDPTransport::SystemAddress a; return ReadProxyPrefix(s, t, a) && t == kProxyToServer; } },
        { "134 prefix",
          [](UDPTransport::BitStream& s) { WriteProxyPrefix(s, kProxyToClient, Address("127.0.0.1", 2)); },
          [](UDPTransport::BitStream& s) { int t = 0; UDPTransport::SystemAddress a; return ReadProxyPrefix(s, t, a) && t == kProxyToClient && a == Address("127.0.0.1", 2); } },
        { "136 proxy init",
          [](UDPTransport::BitStream& s) { WriteProxyInit(s, ProxyInitMessage()); },
          [](UDPTransport::BitStream& s) { ProxyInitMessage m; return ParseProxyInit(s, m, false) && m.version == 1; } },
        { "136 proxy init answer",
          [](UDPTransport::BitStream& s) { ProxyInitMessage m; m.answer = true; m.relayPort = 50123; WriteProxyInit(s, m); },
          [](UDPTransport::BitStream& s) { ProxyInitMessage m; return ParseProxyInit(s, m, true) && m.relayPort == 50123; } },
        { "200 master server identifier",
          [](UDPTransport::BitStream& s) { WriteMasterServerIdentifier(s, 4000000000u); },
          [](UDPTransport::BitStream& s) { uint32_t row = 0; return ParseMasterServerIdentifier(s, row) && row == 4000000000u; } },
        { "201 master server redirect",
          [](UDPTransport::BitStream& s) { WriteMasterServerRedirect(s, Address("127.0.0.1", 23466), Address("127.0.0.1", 50005)); },
          [](UDPTransport::BitStream& s) { UDPTransport::SystemAddress m, f; return ParseMasterServerRedirect(s, m, f) && m == Address("127.0.0.1", 23466) && f == Address("127.0.0.1", 50005); } },
        { "202 master server message",
          [](UDPTransport::BitStream& s) { WriteMasterServerMessage(s, "maintenance at noon"); },
          [](UDPTransport::BitStream& s) { std::string text; return ParseMasterServerMessage(s, text) && text == "maintenance at noon"; } },
        { "253 connection test request",
          [](UDPTransport::BitStream& s) { WriteConnectionTestRequest(s, 25001); },
          [](UDPTransport::BitStream& s) { uint32_t port = 0; return ParseConnectionTestRequest(s, port) && port == 25001; } },
        { "254 port blocked",
          [](UDPTransport::BitStream& s) { WriteConnectionTestPortBlocked(s); },
          [](UDPTransport::BitStream& s) { return ParseConnectionTestPortBlocked(s); } },
        { "108 NAT type",
          [](UDPTransport::BitStream& s) { WriteNATTypeResult(s, 3); },
          [](UDPTransport::BitStream& s) { uint8_t type = 0; return ParseNATTypeResult(s, type) && type == 3; } },
    };
    // A refused parse writes to the log, as the next test checks for message 129, and the loop
    // below provokes many refusals.
    TestLogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UDPTransport::BitStream written;
        c.write(written);
        const std::vector<uint8_t> bytes = StreamBytes(written);
        // Parsing starts from the copied bytes and not from the written stream, so the whole
        // message and the cuts are read the same way, from the first byte with an explicit length.
        UDPTransport::BitStream whole(bytes.data(), bytes.size());
        EXPECT_TRUE(c.parseAndCheck(whole));
        // Starts at 0 to include the empty packet and stops one short of the full size, which was
        // just accepted. For the two-byte NAT type message the cuts are 0 and 1.
        for (size_t length = 0; length < bytes.size(); ++length)
        {
            UDPTransport::BitStream cut(bytes.data(), length);
            EXPECT_FALSE(c.parseAndCheck(cut)) << "cut to " << length << " bytes";
        }
    }
}

TEST(NetworkMessages, ParsersRefuseCountsBeyondThePacket)
{
    TestLogCapture log;
    // A client init announcing a million batches in a 25-byte packet.
    const uint8_t clientInit[] = { 129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 50, 0, 0x0F, 0x42, 0x40, 0, 0, 0, 1 };
    UDPTransport::BitStream clientStream(clientInit, sizeof(clientInit));
    ClientInitMessage message;
    // The count 0x000F4240 is 1,000,000, while the four bytes behind it hold one batch. The parser
    // has to compare the count with what is left before it fills the list, so not even the
    // readable batch ends up in the message.
    EXPECT_FALSE(ParseClientInit(clientStream, message));
    EXPECT_TRUE(message.batches.empty());
    EXPECT_TRUE(log.Contains("Network message 129 refused"));

    // A proxy client init whose password length is 2^63.
    UDPTransport::BitStream proxyStream;
    // Built by hand, because the writer takes the length from a real string and could not produce
    // this one. The order is id, version, server address, the password bit and then the 64-bit
    // length.
    proxyStream.WriteUInt8(kProxyClientInit);
    proxyStream.WriteUInt32(1);
    UDPTransport::kUnassignedSystemAddress.Write(proxyStream);
    proxyStream.Write1();
    // The value is chosen for overflow: 2^63 bytes times 8 bits is 2^66, which wraps to 0 in 64
    // bits. A length check that multiplied first would find that such a text fits.
    proxyStream.WriteUInt64(uint64_t(1) << 63);
    ProxyClientInitMessage proxyMessage;
    EXPECT_FALSE(ParseProxyClientInit(proxyStream, proxyMessage));

    // The length 0xFFFFFFF0 is 16 short of 2^32, so adding a small offset to it in 32 bits wraps
    // around to a small number. Only two characters really follow.
    const uint8_t longText[] = { 202, 0xFF, 0xFF, 0xFF, 0xF0, 'h', 'i' };
    UDPTransport::BitStream textStream(longText, sizeof(longText));
    std::string text;
    EXPECT_FALSE(ParseMasterServerMessage(textStream, text));
    EXPECT_TRUE(text.empty());

    // The length is right for this message, so the refusal comes from the value: 9 is not a NAT
    // type, whereas the table above has 3 accepted.
    const uint8_t badNAT[] = { 108, 9 };
    UDPTransport::BitStream natStream(badNAT, 2);
    uint8_t natType = 0;
    EXPECT_FALSE(ParseNATTypeResult(natStream, natType));
}
