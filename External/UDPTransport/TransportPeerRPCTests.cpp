// Tests of the peer's remote procedure calls: the error text of each malformed body, calls
// handed back by ReceiveIgnoreRPC and run by Receive, the index a name-encoded call is answered
// with, and the proxy prefixes of a relayed call.
#include "External/UDPTransport/TransportPeer.h"

#include "External/UDPTransport/StringCompressor.h"
#include "External/UDPTransport/TransportTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace TransportTest;

namespace
{
struct RecordedCall
{
    int calls = 0;
    std::string name;
    std::vector<uint8_t> input;
    uint32_t bits = 0;
    uint64_t remoteTimestamp = 0;
    void* object = nullptr;
};
RecordedCall gRecorded;

void RecordCall(RPCParameters* parameters)
{
    gRecorded.calls++;
    gRecorded.name = parameters->functionName;
    gRecorded.bits = parameters->numberOfBitsOfData;
    gRecorded.input.assign(parameters->input, parameters->input + (parameters->numberOfBitsOfData + 7) / 8);
    gRecorded.remoteTimestamp = parameters->remoteTimestamp;
}

void RecordMemberCall(void* object, RPCParameters* parameters)
{
    RecordCall(parameters);
    gRecorded.object = object;
}

// An RPC packet, written field by field so that a test can stop anywhere.
struct BodyWriter
{
    BitStream stream;
    BodyWriter() { stream.WriteUInt8(kIDRPC); }
    BodyWriter& NameBit(bool encoded) { stream.WriteBit(encoded); return *this; }
    BodyWriter& Name(const std::string& name) { StringCompressor::Instance().EncodeString(name, 100000, stream); return *this; }
    BodyWriter& Index(uint8_t index) { stream.WriteCompressed(index); return *this; }
    BodyWriter& Blocking(bool blocking) { stream.WriteBit(blocking); return *this; }
    BodyWriter& BitCount(uint32_t count) { stream.WriteCompressed(count); return *this; }
    BodyWriter& NetworkIDBit(bool present) { stream.WriteBit(present); return *this; }
    BodyWriter& ID(NetworkID id) { stream.WriteUInt16(id); return *this; }
    BodyWriter& Byte(uint8_t value) { stream.WriteUInt8(value); return *this; }
};

std::string Result(const char* text)
{
    return text != nullptr ? text : "(none)";
}
} // namespace

TEST(TransportPeerRPC, HandleRPCPacketNamesWhatIsWrongWithABody)
{
    TransportPeer peer;
    peer.RegisterAsRemoteProcedureCall("Static", &RecordCall); // index 0
    peer.RegisterClassMemberRPC("Member", &RecordMemberCall); // index 1
    peer.RegisterAsRemoteProcedureCall("Gone", &RecordCall); // index 2
    peer.UnregisterAsRemoteProcedureCall("Gone");
    NetworkIDManager objects;
    int target = 0;
    objects.Register(5, &target);
    peer.SetNetworkIDManager(&objects);

    struct Case { const char* name; std::function<void(BodyWriter&)> write; const char* text; };
    const std::string tooLong(257, 'x');
    const Case cases[] = {
        { "nothing after the id", [](BodyWriter&) {}, "Internal RPC error. Bitstream not long enough, could not see if RPC name was encoded." },
        { "name cut short", [](BodyWriter& w) { w.NameBit(true).Byte(0).Byte(9).Byte('S'); }, "Internal RPC error. Could not decode unique RPC name identifier." },
        { "name longer than 256", [&](BodyWriter& w) { w.NameBit(true).Name(tooLong).Blocking(false).BitCount(0).NetworkIDBit(false); }, "Internal RPC error. Could not decode unique RPC name identifier." },
        { "no index", [](BodyWriter& w) { w.NameBit(false); }, "Internal RPC error. Could not read RPC index value from bitstream." },
        // Each cut below ends on a whole byte, so no padding bit stands in for the missing field.
        { "no blocking bit", [](BodyWriter& w) { w.NameBit(false).Index(0); }, "Internal RPC error. Bitstream not long enough, could not check blocking command status." },
        { "no parameter length", [](BodyWriter& w) { w.NameBit(false).Index(200).Blocking(false); }, "Internal RPC error. Could not get RPC parameter length." },
        { "no network ID bit", [](BodyWriter& w) { w.NameBit(false).Index(0).Blocking(false).BitCount(2); }, "Internal RPC error. Bitstream not long enough, could not see if network ID was encoded." },
        { "network ID cut short", [](BodyWriter& w) { w.NameBit(false).Index(1).Blocking(false).BitCount(0).NetworkIDBit(true).Byte(0); }, "Internal RPC error. Could not read encoded network ID." },
        { "unknown name", [](BodyWriter& w) { w.NameBit(true).Name("Nobody").Blocking(false).BitCount(0).NetworkIDBit(false); }, "Internal RPC error. Invalid RPC index, function not registered." },
        { "index without a function", [](BodyWriter& w) { w.NameBit(false).Index(200).Blocking(false).BitCount(0).NetworkIDBit(false); }, "Internal RPC error. Unable to retreive RPC node from map." },
        { "unregistered index", [](BodyWriter& w) { w.NameBit(false).Index(2).Blocking(false).BitCount(0).NetworkIDBit(false); }, "Internal RPC error. Unable to retreive RPC node from map." },
        { "member without network ID", [](BodyWriter& w) { w.NameBit(true).Name("Member").Blocking(false).BitCount(0).NetworkIDBit(false); }, "Internal RPC error. Using pointer to class member without network ID." },
        { "static with network ID", [](BodyWriter& w) { w.NameBit(true).Name("Static").Blocking(false).BitCount(0).NetworkIDBit(true).ID(5); }, "Internal RPC error. Network ID used for static RPC function, function incorrectly called." },
        { "fewer parameter bits than counted", [](BodyWriter& w) { w.NameBit(false).Index(0).Blocking(false).BitCount(64).NetworkIDBit(false).Byte(1); }, "Internal RPC error. Not enough data to read." },
        { "a count past any packet", [](BodyWriter& w) { w.NameBit(false).Index(0).Blocking(false).BitCount(0xFFFFFFFFu).NetworkIDBit(false).Byte(1); }, "Internal RPC error. Not enough data to read." },
    };
    for (const Case& c : cases)
    {
        BodyWriter writer;
        c.write(writer);
        gRecorded = RecordedCall();
        const char* result = peer.HandleRPCPacket(reinterpret_cast<const char*>(writer.stream.GetData()), static_cast<int>(writer.stream.GetNumberOfBytesUsed()), kUnassignedSystemAddress);
        EXPECT_EQ(c.text, Result(result)) << c.name;
        EXPECT_EQ(0, gRecorded.calls) << c.name;
    }
}

TEST(TransportPeerRPC, HandleRPCPacketCallsStaticAndMemberFunctionsWithTheirParameters)
{
    TransportPeer peer;
    peer.RegisterAsRemoteProcedureCall("Static", &RecordCall);
    peer.RegisterClassMemberRPC("Member", &RecordMemberCall);
    NetworkIDManager objects;
    int target = 0;
    objects.Register(5, &target);
    peer.SetNetworkIDManager(&objects);

    BodyWriter timed;
    timed.stream.Reset();
    timed.stream.WriteUInt8(kIDTimestamp);
    timed.stream.WriteUInt64(123456);
    timed.stream.WriteUInt8(kIDRPC);
    timed.NameBit(true).Name("Static").Blocking(false).BitCount(12).NetworkIDBit(false);
    const uint8_t parameterBits[2] = { 0xAB, 0xC0 };
    timed.stream.WriteBits(parameterBits, 12, false);
    gRecorded = RecordedCall();
    EXPECT_EQ("(none)", Result(peer.HandleRPCPacket(reinterpret_cast<const char*>(timed.stream.GetData()), static_cast<int>(timed.stream.GetNumberOfBytesUsed()), kUnassignedSystemAddress)));
    EXPECT_EQ(1, gRecorded.calls);
    EXPECT_EQ("Static", gRecorded.name);
    EXPECT_EQ(12u, gRecorded.bits);
    EXPECT_EQ((std::vector<uint8_t>{ 0xAB, 0xC0 }), gRecorded.input);
    EXPECT_EQ(123456u, gRecorded.remoteTimestamp);

    BodyWriter member;
    member.NameBit(false).Index(1).Blocking(false).BitCount(0).NetworkIDBit(true).ID(5);
    gRecorded = RecordedCall();
    EXPECT_EQ("(none)", Result(peer.HandleRPCPacket(reinterpret_cast<const char*>(member.stream.GetData()), static_cast<int>(member.stream.GetNumberOfBytesUsed()), kUnassignedSystemAddress)));
    EXPECT_EQ(&target, gRecorded.object);
    EXPECT_EQ(0u, gRecorded.remoteTimestamp);
}

TEST(TransportPeerRPCNet, ReceiveIgnoreRPCHandsBackCallsThatReceiveRuns)
{
    LoopbackPeer server, client;
    server->RegisterAsRemoteProcedureCall("Record", &RecordCall);
    ASSERT_TRUE(ConnectPair(client, server));
    ASSERT_TRUE(PollUntil([] { TransportSleep(1); }, [&] { return server->GetLowestPing(client.Address()) >= 0; }));
    BitStream parameters;
    parameters.WriteUInt32(0xDEADBEEF);
    const uint64_t stamp = client->GetTime();
    gRecorded = RecordedCall();
    ASSERT_TRUE(client->RPC("Record", &parameters, kPriorityHigh, kReliableOrdered, 0, server.Address(), false, &stamp, kUnassignedNetworkID, nullptr));
    ReceivedPacket packet;
    ASSERT_TRUE(WaitForPacket(server.peer, packet, true));
    ASSERT_GE(packet.bytes.size(), 10u);
    EXPECT_EQ(kIDTimestamp, packet.bytes[0]);
    EXPECT_EQ(kIDRPC, packet.bytes[9]);
    EXPECT_EQ(0, gRecorded.calls) << "ReceiveIgnoreRPC ran the call";
    EXPECT_EQ("(none)", Result(server->HandleRPCPacket(reinterpret_cast<const char*>(packet.bytes.data()), static_cast<int>(packet.bytes.size()), packet.from)));
    EXPECT_EQ(1, gRecorded.calls);
    EXPECT_EQ(32u, gRecorded.bits);
    EXPECT_EQ((std::vector<uint8_t>{ 0xDE, 0xAD, 0xBE, 0xEF }), gRecorded.input);
    EXPECT_NEAR(static_cast<double>(stamp), static_cast<double>(gRecorded.remoteTimestamp), 1000.0);

    // Receive runs calls, time-stamped or not, and hands back only what follows them.
    ASSERT_TRUE(client->RPC("Record", &parameters, kPriorityHigh, kReliableOrdered, 0, server.Address(), false, &stamp, kUnassignedNetworkID, nullptr));
    ASSERT_TRUE(client->RPC("Record", &parameters, kPriorityHigh, kReliableOrdered, 0, server.Address(), false, nullptr, kUnassignedNetworkID, nullptr));
    const char after[] = { static_cast<char>(200) };
    ASSERT_TRUE(client->Send(after, 1, kPriorityHigh, kReliableOrdered, 0, server.Address(), false));
    ASSERT_TRUE(WaitForPacket(server.peer, packet));
    EXPECT_EQ(200, packet.Id());
    EXPECT_EQ(3, gRecorded.calls);
}

TEST(TransportPeerRPCNet, ANameEncodedCallIsAnsweredWithTheIndex)
{
    LoopbackPeer server, client;
    server->RegisterAsRemoteProcedureCall("Other", &RecordCall);
    server->RegisterAsRemoteProcedureCall("Record", &RecordCall);
    ASSERT_TRUE(ConnectPair(client, server));
    gRecorded = RecordedCall();
    ReceivedPacket packet;
    bool firstCarriedName = false, laterCarriedIndex = false;
    // Calls go by name until message 7 has taught the caller the index, then by index.
    const bool learnt = PollUntil([] { TransportSleep(1); },
        [&] {
            if (!client->RPC("Record", nullptr, kPriorityHigh, kReliableOrdered, 0, server.Address(), false, nullptr, kUnassignedNetworkID, nullptr))
                return false;
            if (!WaitForPacket(server.peer, packet, true))
                return false;
            const bool nameEncoded = (packet.bytes[1] & 0x80) != 0;
            if (gRecorded.calls == 0)
                firstCarriedName = nameEncoded;
            EXPECT_EQ("(none)", Result(server->HandleRPCPacket(reinterpret_cast<const char*>(packet.bytes.data()), static_cast<int>(packet.bytes.size()), packet.from)));
            laterCarriedIndex = !nameEncoded;
            return laterCarriedIndex;
        });
    EXPECT_TRUE(firstCarriedName);
    EXPECT_TRUE(learnt);
    // The index form: bit 0, then index 1 in the compressed form (bit 1, 000001).
    EXPECT_EQ(0x41, packet.bytes[1]);
}

TEST(TransportPeerRPCNet, AProxiedCallStartsWithItsPrefix)
{
    LoopbackPeer server, client;
    ASSERT_TRUE(ConnectPair(client, server));
    SystemAddress player;
    ASSERT_TRUE(player.SetBinaryAddress("127.0.0.1", 7777));
    const uint64_t stamp = 42;
    struct Case { const char* name; uint8_t proxyType; size_t innerAt; };
    const Case cases[] = {
        { "to the server through the proxy", 133, 1 },
        { "to a player through the proxy", 134, 7 },
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(client->RPC("Record", nullptr, kPriorityHigh, kReliableOrdered, 0, server.Address(), false, &stamp, kUnassignedNetworkID, nullptr, c.proxyType, player)) << c.name;
        ReceivedPacket packet;
        ASSERT_TRUE(WaitForPacket(server.peer, packet, true)) << c.name;
        ASSERT_GT(packet.bytes.size(), c.innerAt + 9) << c.name;
        EXPECT_EQ(c.proxyType, packet.bytes[0]) << c.name;
        if (c.proxyType == 134)
        {
            EXPECT_EQ((std::vector<uint8_t>{ 0x80, 0xFF, 0xFF, 0xFE, 0x1E, 0x61 }), std::vector<uint8_t>(packet.bytes.begin() + 1, packet.bytes.begin() + 7)) << c.name;
        }
        EXPECT_EQ(kIDTimestamp, packet.bytes[c.innerAt]) << c.name;
        EXPECT_EQ(kIDRPC, packet.bytes[c.innerAt + 9]) << c.name;
        // A relayed call always carries its name: the final receiver's indices are unknown here.
        EXPECT_NE(0, packet.bytes[c.innerAt + 10] & 0x80) << c.name;
    }
}

TEST(TransportPeerRPCNet, RefusesNamesPastTheLimit)
{
    NetworkTestLog log;
    LoopbackPeer server, client;
    ASSERT_TRUE(ConnectPair(client, server));
    const std::string tooLong(257, 'r');
    EXPECT_FALSE(client->RPC(tooLong.c_str(), nullptr, kPriorityHigh, kReliableOrdered, 0, server.Address(), false, nullptr, kUnassignedNetworkID, nullptr));
    EXPECT_TRUE(log.Contains("longer than 256 characters"));
}
