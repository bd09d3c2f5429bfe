// Punch-through attempts: started by the facilitator's word, ended by the other end's pong or
// by the time-out.
#include "External/UDPTransport/NatPunchthroughClient.h"

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/MessageIdentifiers.h"
#include "External/UDPTransport/TransportPeer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace UDPTransport
{
// A true result means only that the peer accepted the send: no attempt is recorded until the
// facilitator's connect-at-time message reaches OnReceive. That message is dropped unless
// `facilitator` is also the address given to SetFacilitator.
bool NatPunchthroughClient::OpenNAT(const PeerGUID& target, const SystemAddress& facilitator)
{
    if (m_Peer == nullptr || !m_Peer->IsConnected(facilitator))
        return false;
    BitStream request;
    request.WriteUInt8(kIDNatPunchthroughRequest);
    request.WriteUInt64(target.g);
    return m_Peer->Send(&request, kPriorityHigh, kReliableOrdered, 0, facilitator, false);
}

// Running attempts end here without an outcome packet, and the null peer makes later OpenNAT calls
// return false.
void NatPunchthroughClient::OnDetach(TransportPeer*)
{
    m_Attempts.clear();
    m_Peer = nullptr;
}

// The order and widths of these fields must match ParseConnectAtTime, which reads them back one by
// one.
void NatPunchthroughClient::WriteConnectAtTime(BitStream& stream, const SystemAddress& other, const PeerGUID& otherGUID, bool initiator)
{
    stream.WriteUInt8(kIDNatConnectAtTime);
    other.Write(stream);
    stream.WriteUInt64(otherGUID.g);
    stream.WriteUInt8(initiator ? 1 : 0);
}

// The reads run left to right and stop at the first failure, so after false the outputs may be
// partly filled and must be thrown away.
bool NatPunchthroughClient::ParseConnectAtTime(BitStream& stream, SystemAddress& other, PeerGUID& otherGUID, bool& initiator)
{
    uint8_t id = 0, asked = 0;
    if (!stream.ReadUInt8(id) || id != kIDNatConnectAtTime || !other.Read(stream) || !stream.ReadUInt64(otherGUID.g) || !stream.ReadUInt8(asked))
        return false;
    initiator = asked != 0;
    return true;
}

void NatPunchthroughClient::SendPing(Attempt& attempt, uint64_t now)
{
    attempt.lastPing = now;
    m_Peer->Ping(attempt.address.ToString(false).c_str(), attempt.address.port);
}

// The packet carries the other end's address and GUID, not the facilitator's, so the application
// knows which peer the outcome is about. The second byte depends on the id: 1 for the asking end
// on success, 0x80 on failure.
void NatPunchthroughClient::PushOutcome(const Attempt& attempt, bool succeeded)
{
    Packet* packet = m_Peer->AllocatePacket(2);
    packet->systemAddress = attempt.address;
    packet->guid = attempt.guid;
    if (succeeded)
    {
        packet->data[0] = kIDNatPunchthroughSucceeded;
        packet->data[1] = attempt.initiator ? 1 : 0;
    }
    else
    {
        // The asking end's bit is the first bit behind the id.
        packet->data[0] = kIDNatPunchthroughFailed;
        packet->data[1] = attempt.initiator ? 0x80 : 0;
    }
    m_Peer->PushBackPacket(packet, false);
}

void NatPunchthroughClient::Update(TransportPeer* peer)
{
    if (peer != m_Peer)
        return;
    const uint64_t now = m_Peer->GetTime();
    for (size_t i = 0; i < m_Attempts.size();)
    {
        Attempt& attempt = m_Attempts[i];
        if (now - attempt.start >= kPunchTimeoutMilliseconds)
        {
            // The outcome is built from a reference into the list, so it has to be pushed before
            // the erase.
            PushOutcome(attempt, false);
            m_Attempts.erase(m_Attempts.begin() + static_cast<std::ptrdiff_t>(i));
            // The erase moves the next attempt into slot i, so the index must not advance.
            continue;
        }
        // An attempt started at 1000 is pinged then, again from 1250 on, and fails at the first
        // update at or after 11000.
        if (now - attempt.lastPing >= kPunchPingIntervalMilliseconds)
            SendPing(attempt, now);
        ++i;
    }
}

PluginReceiveResult NatPunchthroughClient::OnReceive(TransportPeer* peer, Packet* packet)
{
    if (peer != m_Peer || packet->length == 0)
        return kPluginContinue;
    if (packet->data[0] == kIDNatConnectAtTime)
    {
        // Only the facilitator this peer uses, and is connected to, may start an attempt; the
        // sender is checked before the message is read.
        if (packet->systemAddress != m_Facilitator || !m_Peer->IsConnected(packet->systemAddress))
        {
            if (!m_RefusedSenderLogged)
                ErrorString(Format("NAT punch-through: dropped a request from %s, which is not the facilitator in use (%s)", packet->systemAddress.ToString().c_str(), m_Facilitator.ToString().c_str()));
            m_RefusedSenderLogged = true;
            return kPluginReleasePacket;
        }
        BitStream message(packet->data, packet->length);
        Attempt attempt;
        if (!ParseConnectAtTime(message, attempt.address, attempt.guid, attempt.initiator))
        {
            std::string line;
            if (m_LogLimiter.FormatLine(packet->systemAddress, kIDNatConnectAtTime, m_Peer->GetTime(), line, "NAT punch-through: dropped a malformed request of %u bytes from %s", packet->length, packet->systemAddress.ToString().c_str()))
                ErrorString(line);
            return kPluginReleasePacket;
        }
        attempt.facilitator = packet->systemAddress;
        attempt.start = m_Peer->GetTime();
        // A repeated request leaves the running attempt and its start time alone, so repeats
        // cannot put off the time-out. It also keeps addresses unique in the list, which lets the
        // pong search below stop at its first match.
        for (const Attempt& running : m_Attempts)
            if (running.address == attempt.address)
                return kPluginReleasePacket;
        m_Attempts.push_back(attempt);
        // SendPing has to get the stored element: it writes lastPing, and on the local copy that
        // would be lost, making the next Update ping again at once.
        SendPing(m_Attempts.back(), attempt.start);
        return kPluginReleasePacket;
    }
    // Only a pong from an address being punched is consumed; others, including a second pong after
    // success, go on to the application.
    if (packet->data[0] == kIDPong)
    {
        for (size_t i = 0; i < m_Attempts.size(); ++i)
        {
            if (m_Attempts[i].address != packet->systemAddress)
                continue;
            PushOutcome(m_Attempts[i], true);
            m_Attempts.erase(m_Attempts.begin() + static_cast<std::ptrdiff_t>(i));
            return kPluginReleasePacket;
        }
    }
    return kPluginContinue;
}
} // namespace UDPTransport
