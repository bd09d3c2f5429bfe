// The NAT punch-through client plug-in: asks a facilitator it is connected to for a path to a
// peer known by its GUID. The facilitator tells both ends where the other is; each end sends
// unconnected pings to the other until one answers, which opens the path through their
// translators. The outcome reaches the application as a packet: 74 with a byte saying whether
// this end asked, or 73 with a bit saying the same when no answer came in time; the
// facilitator's own failures (69, 71) pass through as it sent them.
#pragma once

#include "External/UDPTransport/PeerGUID.h"
#include "External/UDPTransport/SystemAddress.h"
#include "External/UDPTransport/TransportPlugin.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Network/PeerLogLimiter.h"

#include <cstdint>
#include <vector>

namespace UDPTransport
{
class BitStream;

enum NatPunchthroughMessageID : uint8_t
{
    kIDNatPunchthroughRequest = 64, // to the facilitator: u64 target GUID
    kIDNatConnectAtTime = 65, // from the facilitator: the other end's address, u64 GUID, u8 this end asked
    kIDNatTargetNotConnected = 69, // from the facilitator: u64 target GUID
    kIDNatConnectionToTargetLost = 71, // from the facilitator: u64 target GUID
    kIDNatPunchthroughFailed = 73, // a bit: this end asked
    kIDNatPunchthroughSucceeded = 74, // u8: this end asked
};

class NatPunchthroughClient : public TransportPlugin
{
public:
    // How long the ends ping each other before the attempt fails, and how often.
    static const uint32_t kPunchTimeoutMilliseconds = 10000;
    static const uint32_t kPunchPingIntervalMilliseconds = 250;

    // The one facilitator whose word starts an attempt: a connect-at-time message from anyone
    // else (a player, say) would make this peer send pings and connection requests wherever
    // that sender names.
    void SetFacilitator(const SystemAddress& facilitator) { m_Facilitator = facilitator; }
    const SystemAddress& GetFacilitator() const { return m_Facilitator; }

    // False when the peer is not connected to the facilitator or the request cannot be sent.
    bool OpenNAT(const PeerGUID& target, const SystemAddress& facilitator);

    void OnAttach(TransportPeer* peer) override
    {
        m_Peer = peer;
        m_RefusedSenderLogged = false;
    }
    void OnDetach(TransportPeer*) override;
    void Update(TransportPeer* peer) override;
    PluginReceiveResult OnReceive(TransportPeer* peer, Packet* packet) override;

    static void WriteConnectAtTime(BitStream& stream, const SystemAddress& other, const PeerGUID& otherGUID, bool initiator);
    static bool ParseConnectAtTime(BitStream& stream, SystemAddress& other, PeerGUID& otherGUID, bool& initiator);

private:
    struct Attempt
    {
        SystemAddress address;
        PeerGUID guid;
        SystemAddress facilitator;
        bool initiator = false;
        uint64_t start = 0;
        uint64_t lastPing = 0;
    };

    void PushOutcome(const Attempt& attempt, bool succeeded);
    void SendPing(Attempt& attempt, uint64_t now);

    TransportPeer* m_Peer = nullptr;
    SystemAddress m_Facilitator;
    bool m_RefusedSenderLogged = false; // one line per attachment, however many come
    PeerLogLimiter m_LogLimiter; // the facilitator's malformed requests
    std::vector<Attempt, stl_allocator<Attempt, kMemNetworkId> > m_Attempts;
};
} // namespace UDPTransport
