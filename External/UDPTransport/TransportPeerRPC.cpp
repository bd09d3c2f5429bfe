// Remote procedure calls of the peer: registration, the call (by name until the receiver has
// told us its index for the name), and running a received call.
//
// Body after the id 11: a bit set when the name follows as text, the name or the compressed
// index, the blocking bit, the compressed count of parameter bits, a bit set when a network ID
// (u16) follows, then the parameter bits, or a compressed 0 when there are none.
#include "External/UDPTransport/TransportPeer.h"

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/ReliabilityLayer.h"
#include "External/UDPTransport/StringCompressor.h"
#include "External/UDPTransport/TransportRemoteSystem.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <chrono>
#include <cstring>

namespace UDPTransport
{
namespace
{
const uint64_t kBlockingCallLimitMilliseconds = 10000;
}

void TransportPeer::RegisterAsRemoteProcedureCall(const char* name, RPCFunction function)
{
    RegisterRPC(name, function, nullptr);
}

void TransportPeer::RegisterClassMemberRPC(const char* name, RPCMemberFunction function)
{
    RegisterRPC(name, nullptr, function);
}

void TransportPeer::RegisterRPC(const char* name, RPCFunction function, RPCMemberFunction memberFunction)
{
    if (name == nullptr || *name == '\0' || strlen(name) > kMaxRPCNameLength || (function == nullptr && memberFunction == nullptr))
    {
        ErrorString("Transport: an RPC needs a name of 1 to 256 characters and a function");
        return;
    }
    // A name registered again keeps its index, so peers that learnt it reach the new function.
    for (RPCNode& node : m_RPCNodes)
    {
        if (node.name == name)
        {
            node.function = function;
            node.memberFunction = memberFunction;
            return;
        }
    }
    if (m_RPCNodes.size() >= kUndefinedRPCIndex)
    {
        ErrorString(Format("Transport: cannot register the RPC \"%s\": every index is taken", name));
        return;
    }
    RPCNode node;
    node.name = name;
    node.function = function;
    node.memberFunction = memberFunction;
    m_RPCNodes.push_back(node);
}

void TransportPeer::UnregisterAsRemoteProcedureCall(const char* name)
{
    // The index stays taken: peers that learnt it must not reach another function through it.
    for (RPCNode& node : m_RPCNodes)
    {
        if (name != nullptr && node.name == name)
        {
            node.function = nullptr;
            node.memberFunction = nullptr;
        }
    }
}

void TransportPeer::WriteRPCBody(BitStream& out, const char* name, uint8_t index, const BitStream* parameters, bool blocking, NetworkID networkID) const
{
    out.WriteUInt8(kIDRPC);
    if (index == kUndefinedRPCIndex)
    {
        out.Write1();
        StringCompressor::Instance().EncodeString(name, kMaxRPCNameLength + 1, out);
    }
    else
    {
        out.Write0();
        out.WriteCompressed(index);
    }
    out.WriteBit(blocking);
    const uint32_t bitCount = parameters != nullptr ? static_cast<uint32_t>(parameters->GetNumberOfBitsUsed()) : 0;
    out.WriteCompressed(bitCount);
    out.WriteBit(networkID != kUnassignedNetworkID);
    if (networkID != kUnassignedNetworkID)
        out.WriteUInt16(networkID);
    if (bitCount > 0)
        out.WriteBits(parameters->GetData(), bitCount, false);
    else
        out.WriteCompressed(static_cast<uint32_t>(0));
}

bool TransportPeer::RPC(const char* name, const BitStream* parameters, PacketPriority priority, PacketReliability reliability, char orderingChannel, const SystemAddress& target, bool broadcast, const uint64_t* includedTimestamp, NetworkID networkID, BitStream* replyFromTarget)
{
    return RPC(name, parameters, priority, reliability, orderingChannel, target, broadcast, includedTimestamp, networkID, replyFromTarget, 0, kUnassignedSystemAddress);
}

bool TransportPeer::RPC(const char* name, const BitStream* parameters, PacketPriority priority, PacketReliability reliability, char orderingChannel, const SystemAddress& target, bool broadcast, const uint64_t* includedTimestamp, NetworkID networkID, BitStream* replyFromTarget, uint8_t proxyType, const SystemAddress& proxyTarget)
{
    if (!IsActive() || name == nullptr || *name == '\0')
        return false;
    if (strlen(name) > kMaxRPCNameLength)
    {
        ErrorString(Format("Transport: refused the RPC \"%.32s...\": its name is longer than 256 characters", name));
        return false;
    }
    if (replyFromTarget != nullptr && (m_WaitingForReply || broadcast))
    {
        ErrorString("Transport: refused a blocking RPC while another waits for its reply");
        return false;
    }
    const bool proxied = proxyTarget != kUnassignedSystemAddress;
    // Each receiving system gets the call in the form it can read: by index once it told us one.
    std::vector<std::pair<SystemAddress, uint8_t>, stl_allocator<std::pair<SystemAddress, uint8_t>, kMemNetworkId> > receivers;
    {
        std::lock_guard<std::mutex> lock(m_StateMutex);
        for (const RemoteSystem* remote : m_RemoteSystems)
        {
            if (remote->state != RemoteSystem::kConnected || (broadcast ? remote->address == target : remote->address != target))
                continue;
            uint8_t index = kUndefinedRPCIndex;
            // A relayed call reaches a peer whose indices we never learn: it carries the name.
            const auto known = remote->rpcIndices.find(name);
            if (!proxied && known != remote->rpcIndices.end())
                index = known->second;
            receivers.emplace_back(remote->address, index);
        }
    }
    BitStream packet;
    bool sent = false, refused = false;
    for (const auto& receiver : receivers)
    {
        packet.Reset();
        if (proxied)
        {
            packet.WriteUInt8(proxyType);
            if (proxyType == 134)
                proxyTarget.Write(packet);
        }
        if (includedTimestamp != nullptr)
        {
            packet.WriteUInt8(kIDTimestamp);
            packet.WriteUInt64(*includedTimestamp);
        }
        WriteRPCBody(packet, name, receiver.second, parameters, replyFromTarget != nullptr, networkID);
        if (SendBytes(packet.GetData(), packet.GetNumberOfBytesUsed(), priority, reliability, orderingChannel, receiver.first, false))
            sent = true;
        else
            refused = true;
    }
    // As a broadcast send: false when any receiver's queue had no room for the call.
    if (refused)
        return false;
    if (!sent)
        return broadcast;
    if (replyFromTarget == nullptr)
        return true;
    return WaitForRPCReply(target, *replyFromTarget);
}

bool TransportPeer::WaitForRPCReply(const SystemAddress& target, BitStream& reply)
{
    m_WaitingForReply = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBlockingCallLimitMilliseconds);
    bool answered = false;
    while (!answered && IsConnected(target) && std::chrono::steady_clock::now() < deadline)
    {
        Packet* found = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            for (auto packet = m_Incoming.begin(); packet != m_Incoming.end(); ++packet)
            {
                if ((*packet)->data[0] == kIDRPCReply && (*packet)->systemAddress == target)
                {
                    found = *packet;
                    m_Incoming.erase(packet);
                    m_IncomingCount.store(m_Incoming.size(), std::memory_order_release);
                    break;
                }
            }
        }
        if (found == nullptr)
        {
            TransportSleep(1);
            continue;
        }
        reply.Reset();
        reply.WriteBytes(found->data + 1, found->length - 1);
        DeallocatePacket(found);
        answered = true;
    }
    m_WaitingForReply = false;
    return answered;
}

const char* TransportPeer::HandleRPCPacket(const char* data, int length, const SystemAddress& sender)
{
    if (data == nullptr || length < 1)
        return "Internal RPC error. Bitstream not long enough, could not see if RPC name was encoded.";
    BitStream body(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(length));
    RPCParameters parameters;
    parameters.sender = sender;
    parameters.recipient = this;
    uint8_t id = 0;
    body.ReadUInt8(id);
    if (id == kIDTimestamp)
    {
        if (!body.ReadUInt64(parameters.remoteTimestamp) || !body.ReadUInt8(id))
            return "Internal RPC error. Bitstream not long enough, could not see if RPC name was encoded.";
    }

    bool nameEncoded = false;
    if (!body.ReadBit(nameEncoded))
        return "Internal RPC error. Bitstream not long enough, could not see if RPC name was encoded.";
    std::string name;
    uint8_t index = kUndefinedRPCIndex;
    if (nameEncoded)
    {
        if (!StringCompressor::Instance().DecodeString(name, kMaxRPCNameLength + 1, body))
            return "Internal RPC error. Could not decode unique RPC name identifier.";
        for (size_t i = 0; i < m_RPCNodes.size(); ++i)
            if (m_RPCNodes[i].name == name)
                index = static_cast<uint8_t>(i);
    }
    else if (!body.ReadCompressed(index))
        return "Internal RPC error. Could not read RPC index value from bitstream.";

    bool blocking = false, hasNetworkID = false;
    uint32_t bitCount = 0;
    NetworkID networkID = kUnassignedNetworkID;
    if (!body.ReadBit(blocking))
        return "Internal RPC error. Bitstream not long enough, could not check blocking command status.";
    if (!body.ReadCompressed(bitCount))
        return "Internal RPC error. Could not get RPC parameter length.";
    if (!body.ReadBit(hasNetworkID))
        return "Internal RPC error. Bitstream not long enough, could not see if network ID was encoded.";
    if (hasNetworkID && !body.ReadUInt16(networkID))
        return "Internal RPC error. Could not read encoded network ID.";

    if (index == kUndefinedRPCIndex)
        return "Internal RPC error. Invalid RPC index, function not registered.";
    if (index >= m_RPCNodes.size() || (m_RPCNodes[index].function == nullptr && m_RPCNodes[index].memberFunction == nullptr))
        return "Internal RPC error. Unable to retreive RPC node from map.";
    const RPCNode& node = m_RPCNodes[index];
    if (node.memberFunction != nullptr && !hasNetworkID)
        return "Internal RPC error. Using pointer to class member without network ID.";
    if (node.function != nullptr && hasNetworkID)
        return "Internal RPC error. Network ID used for static RPC function, function incorrectly called.";

    if (nameEncoded && IsConnected(sender))
    {
        BitStream mapping;
        mapping.WriteUInt8(kIDRPCMapping);
        StringCompressor::Instance().EncodeString(name, kMaxRPCNameLength + 1, mapping);
        mapping.WriteCompressed(index);
        Send(&mapping, kPriorityHigh, kUnreliable, 0, sender, false);
    }

    parameters.functionName = node.name.c_str();
    // The count is checked against what remains before anything is allocated for it.
    std::vector<uint8_t, stl_allocator<uint8_t, kMemNetworkId> > input;
    if (bitCount > 0)
    {
        if (body.GetNumberOfUnreadBits() < bitCount)
            return "Internal RPC error. Not enough data to read.";
        input.resize((bitCount + 7) / 8);
        body.ReadBits(input.data(), bitCount, false);
        parameters.input = input.data();
        parameters.numberOfBitsOfData = bitCount;
    }
    BitStream reply;
    parameters.replyToSender = &reply;
    if (node.function != nullptr)
        node.function(&parameters);
    else if (m_NetworkIDManager != nullptr)
    {
        if (void* object = m_NetworkIDManager->Find(networkID))
            node.memberFunction(object, &parameters);
    }
    if (blocking)
    {
        BitStream answer;
        answer.WriteUInt8(kIDRPCReply);
        answer.WriteStream(reply);
        Send(&answer, kPriorityHigh, kReliable, 0, sender, false);
    }
    return nullptr;
}
} // namespace UDPTransport
