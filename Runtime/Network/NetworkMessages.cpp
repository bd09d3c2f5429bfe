// Writers and parsers of the engine's multiplayer messages; see NetworkMessages.h.
#include "Runtime/Network/NetworkMessages.h"

#include "External/UDPTransport/BitStream.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const uint32_t kMaxNATType = 4;

bool Refuse(int id, const char* cause)
{
    ErrorString(Format("Network message %d refused: %s", id, cause));
    return false;
}

bool ExpectID(UDPTransport::BitStream& stream, int id)
{
    uint8_t read = 0;
    if (!stream.ReadUInt8(read))
        return Refuse(id, "the packet is empty");
    if (read != id)
        return Refuse(id, Format("it carries id %d", read).c_str());
    return true;
}

// Whether the next whole byte is the given id, without consuming it.
bool NextByteIs(const UDPTransport::BitStream& stream, int id)
{
    return stream.GetNumberOfUnreadBits() >= 8 && stream.GetReadOffset() % 8 == 0 && stream.GetData()[stream.GetReadOffset() / 8] == id;
}

// Messages of an id and one u32 field.
void WriteIDAndUInt32(UDPTransport::BitStream& stream, int id, uint32_t value)
{
    stream.WriteUInt8(static_cast<uint8_t>(id));
    stream.WriteUInt32(value);
}

bool ParseIDAndUInt32(UDPTransport::BitStream& stream, int id, uint32_t& value, const char* field)
{
    if (!ExpectID(stream, id))
        return false;
    if (!stream.ReadUInt32(value))
        return Refuse(id, Format("the %s is cut short", field).c_str());
    return true;
}

// Bytes whose count came from the peer: refused before allocating when the packet is shorter.
bool ReadCountedBytes(UDPTransport::BitStream& stream, uint64_t length, std::string& bytes)
{
    if (length > stream.GetNumberOfUnreadBits() / 8)
        return false;
    bytes.resize(static_cast<size_t>(length));
    if (length > 0)
        stream.ReadBytes(&bytes[0], static_cast<size_t>(length));
    return true;
}

// Reads u32 fields in order; false when the packet ends first.
template<class... Fields>
bool ReadUInt32s(UDPTransport::BitStream& stream, Fields&... fields)
{
    return (stream.ReadUInt32(fields) && ...);
}
} // namespace

int GetPacketIdentifier(const uint8_t* data, size_t length)
{
    if (data == nullptr || length == 0)
        return -1;
    if (data[0] == kTimestampMessage)
        return length >= 10 ? data[9] : -1;
    return data[0];
}

void WriteTimestampPrefix(UDPTransport::BitStream& stream, uint64_t milliseconds)
{
    stream.WriteUInt8(kTimestampMessage);
    stream.WriteUInt64(milliseconds);
}

bool ReadTimestampPrefix(UDPTransport::BitStream& stream, uint64_t& milliseconds)
{
    uint8_t id = 0;
    if (stream.GetNumberOfUnreadBits() < 72 || !stream.ReadUInt8(id) || id != kTimestampMessage)
        return Refuse(kTimestampMessage, "the time stamp prefix is missing or cut short");
    return stream.ReadUInt64(milliseconds);
}

void WriteProxyPrefix(UDPTransport::BitStream& stream, int proxyType, const UDPTransport::SystemAddress& address)
{
    stream.WriteUInt8(static_cast<uint8_t>(proxyType));
    if (proxyType != kProxyToServer)
        address.Write(stream);
}

bool ReadProxyPrefix(UDPTransport::BitStream& stream, int& proxyType, UDPTransport::SystemAddress& address)
{
    uint8_t id = 0;
    if (!stream.ReadUInt8(id))
        return Refuse(kProxyToServer, "the packet is empty");
    if (id != kProxyToServer && id != kProxyToClient && id != kProxyRelayed)
        return Refuse(id, "it is not a proxy prefix");
    proxyType = id;
    if (id != kProxyToServer && !address.Read(stream))
        return Refuse(id, "the address is cut short");
    return true;
}

bool WriteStateMessageHeader(UDPTransport::BitStream& stream, const StateMessageHeader& header)
{
    if (header.viaProxy)
        stream.WriteUInt8(kProxyToServer);
    WriteTimestampPrefix(stream, header.timestamp);
    stream.WriteUInt8(header.initial ? kStateInitial : kStateUpdate);
    return header.viewID.Write(stream);
}

bool ParseStateMessageHeader(UDPTransport::BitStream& stream, StateMessageHeader& header)
{
    header = StateMessageHeader();
    if (NextByteIs(stream, kProxyToServer))
    {
        header.viaProxy = true;
        stream.SetReadOffset(stream.GetReadOffset() + 8);
    }
    if (!ReadTimestampPrefix(stream, header.timestamp))
        return false;
    uint8_t id = 0;
    if (!stream.ReadUInt8(id) || (id != kStateUpdate && id != kStateInitial))
        return Refuse(kStateUpdate, "the state id is missing");
    header.initial = id == kStateInitial;
    if (!header.viewID.Read(stream))
        return Refuse(id, "the view ID is cut short");
    return true;
}

void WriteClientInit(UDPTransport::BitStream& stream, const ClientInitMessage& message)
{
    if (message.relayed)
        WriteProxyPrefix(stream, kProxyToClient, message.client);
    stream.WriteUInt8(kClientInit);
    stream.WriteUInt32(message.protocolVersion);
    stream.WriteUInt32(message.serverPlayer);
    stream.WriteUInt32(message.player);
    stream.WriteUInt32(message.batchSize);
    stream.WriteUInt32(static_cast<uint32_t>(message.batches.size()));
    for (uint32_t batch : message.batches)
        stream.WriteUInt32(batch);
}

bool ParseClientInit(UDPTransport::BitStream& stream, ClientInitMessage& message)
{
    message = ClientInitMessage();
    if (NextByteIs(stream, kProxyToClient))
    {
        int proxyType = 0;
        if (!ReadProxyPrefix(stream, proxyType, message.client))
            return false;
        message.relayed = true;
    }
    uint32_t count = 0;
    if (!ExpectID(stream, kClientInit))
        return false;
    if (!ReadUInt32s(stream, message.protocolVersion, message.serverPlayer, message.player, message.batchSize, count))
        return Refuse(kClientInit, "the header is cut short");
    // The count comes from the peer: bound it by the bytes present before reserving room.
    if (count > stream.GetNumberOfUnreadBits() / 32)
        return Refuse(kClientInit, Format("it announces %u batches but holds fewer", count).c_str());
    message.batches.resize(count);
    for (uint32_t& batch : message.batches)
        stream.ReadUInt32(batch);
    return true;
}

bool WriteRemoveRPCs(UDPTransport::BitStream& stream, const RemoveRPCsMessage& message)
{
    stream.WriteUInt8(kRemoveRPCs);
    stream.WriteUInt32(static_cast<uint32_t>(message.player));
    if (!message.viewID.Write(stream))
        return false;
    stream.WriteUInt32(message.groupMask);
    return true;
}

bool ParseRemoveRPCs(UDPTransport::BitStream& stream, RemoveRPCsMessage& message)
{
    message = RemoveRPCsMessage();
    if (!ExpectID(stream, kRemoveRPCs))
        return false;
    uint32_t player = 0;
    if (!stream.ReadUInt32(player) || !message.viewID.Read(stream) || !stream.ReadUInt32(message.groupMask))
        return Refuse(kRemoveRPCs, "the body is cut short");
    message.player = static_cast<int32_t>(player);
    return true;
}

void WriteNewConnection(UDPTransport::BitStream& stream, const NewConnectionMessage& message)
{
    if (message.relayed)
        WriteProxyPrefix(stream, kProxyRelayed, message.client);
    stream.WriteUInt8(kNewConnection);
    if (message.relayed)
        stream.WriteUInt32(message.proxyVersion);
    stream.WriteUInt32(message.protocolVersion);
}

bool ParseNewConnection(UDPTransport::BitStream& stream, NewConnectionMessage& message)
{
    message = NewConnectionMessage();
    if (NextByteIs(stream, kProxyRelayed))
    {
        int proxyType = 0;
        if (!ReadProxyPrefix(stream, proxyType, message.client))
            return false;
        message.relayed = true;
    }
    if (!ExpectID(stream, kNewConnection))
        return false;
    if (message.relayed && !stream.ReadUInt32(message.proxyVersion))
        return Refuse(kNewConnection, "the proxy version is cut short");
    if (!stream.ReadUInt32(message.protocolVersion))
        return Refuse(kNewConnection, "the protocol version is cut short");
    return true;
}

void WriteProxyClientInit(UDPTransport::BitStream& stream, const ProxyClientInitMessage& message)
{
    stream.WriteUInt8(kProxyClientInit);
    stream.WriteUInt32(message.version);
    message.server.Write(stream);
    stream.WriteBit(message.hasPassword);
    if (message.hasPassword)
    {
        stream.WriteUInt64(message.password.size());
        stream.WriteBytes(message.password.data(), message.password.size());
    }
    stream.WriteBit(message.useNAT);
    stream.WriteUInt32(message.protocolVersion);
}

bool ParseProxyClientInit(UDPTransport::BitStream& stream, ProxyClientInitMessage& message)
{
    message = ProxyClientInitMessage();
    if (!ExpectID(stream, kProxyClientInit))
        return false;
    if (!stream.ReadUInt32(message.version) || !message.server.Read(stream) || !stream.ReadBit(message.hasPassword))
        return Refuse(kProxyClientInit, "the header is cut short");
    if (message.hasPassword)
    {
        uint64_t length = 0;
        if (!stream.ReadUInt64(length))
            return Refuse(kProxyClientInit, "the password length is cut short");
        if (!ReadCountedBytes(stream, length, message.password))
            return Refuse(kProxyClientInit, "the password is longer than the packet");
    }
    if (!stream.ReadBit(message.useNAT) || !stream.ReadUInt32(message.protocolVersion))
        return Refuse(kProxyClientInit, "the body is cut short");
    return true;
}

void WriteProxyInit(UDPTransport::BitStream& stream, const ProxyInitMessage& message)
{
    stream.WriteUInt8(kProxyInit);
    stream.WriteUInt32(message.version);
    if (message.answer)
        stream.WriteUInt16(message.relayPort);
}

bool ParseProxyInit(UDPTransport::BitStream& stream, ProxyInitMessage& message, bool answer)
{
    message = ProxyInitMessage();
    message.answer = answer;
    if (!ExpectID(stream, kProxyInit))
        return false;
    if (!stream.ReadUInt32(message.version) || (answer && !stream.ReadUInt16(message.relayPort)))
        return Refuse(kProxyInit, "the body is cut short");
    return true;
}

void WriteMasterServerIdentifier(UDPTransport::BitStream& stream, uint32_t rowID)
{
    WriteIDAndUInt32(stream, kMasterServerIdentifier, rowID);
}

bool ParseMasterServerIdentifier(UDPTransport::BitStream& stream, uint32_t& rowID)
{
    return ParseIDAndUInt32(stream, kMasterServerIdentifier, rowID, "row identifier");
}

void WriteMasterServerRedirect(UDPTransport::BitStream& stream, const UDPTransport::SystemAddress& masterServer, const UDPTransport::SystemAddress& facilitator)
{
    stream.WriteUInt8(kMasterServerRedirect);
    masterServer.Write(stream);
    facilitator.Write(stream);
}

bool ParseMasterServerRedirect(UDPTransport::BitStream& stream, UDPTransport::SystemAddress& masterServer, UDPTransport::SystemAddress& facilitator)
{
    if (!ExpectID(stream, kMasterServerRedirect))
        return false;
    if (!masterServer.Read(stream) || !facilitator.Read(stream))
        return Refuse(kMasterServerRedirect, "an address is cut short");
    return true;
}

void WriteMasterServerMessage(UDPTransport::BitStream& stream, const std::string& text)
{
    stream.WriteUInt8(kMasterServerMessage);
    stream.WriteUInt32(static_cast<uint32_t>(text.size()));
    stream.WriteBytes(text.data(), text.size());
}

bool ParseMasterServerMessage(UDPTransport::BitStream& stream, std::string& text)
{
    text.clear();
    if (!ExpectID(stream, kMasterServerMessage))
        return false;
    uint32_t length = 0;
    if (!stream.ReadUInt32(length))
        return Refuse(kMasterServerMessage, "the text length is cut short");
    if (!ReadCountedBytes(stream, length, text))
        return Refuse(kMasterServerMessage, "the text is longer than the packet");
    return true;
}

void WriteConnectionTestRequest(UDPTransport::BitStream& stream, uint32_t port)
{
    WriteIDAndUInt32(stream, kConnectionTestRequest, port);
}

bool ParseConnectionTestRequest(UDPTransport::BitStream& stream, uint32_t& port)
{
    return ParseIDAndUInt32(stream, kConnectionTestRequest, port, "port");
}

void WriteConnectionTestPortBlocked(UDPTransport::BitStream& stream)
{
    stream.WriteUInt8(kConnectionTestPortBlocked);
}

bool ParseConnectionTestPortBlocked(UDPTransport::BitStream& stream)
{
    return ExpectID(stream, kConnectionTestPortBlocked);
}

void WriteNATTypeResult(UDPTransport::BitStream& stream, uint8_t natType)
{
    stream.WriteUInt8(kNATTypeDetectionResult);
    stream.WriteUInt8(natType);
}

bool ParseNATTypeResult(UDPTransport::BitStream& stream, uint8_t& natType)
{
    if (!ExpectID(stream, kNATTypeDetectionResult))
        return false;
    if (!stream.ReadUInt8(natType))
        return Refuse(kNATTypeDetectionResult, "the NAT type is cut short");
    if (natType > kMaxNATType)
        return Refuse(kNATTypeDetectionResult, Format("NAT type %u is unknown", natType).c_str());
    return true;
}
