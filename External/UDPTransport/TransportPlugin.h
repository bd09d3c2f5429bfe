// A plug-in of a peer: it runs on the main thread inside the peer's receive, hears of new,
// closed and failed connections, and may take packets before the application sees them.
#pragma once

#include "External/UDPTransport/PeerGUID.h"
#include "External/UDPTransport/SystemAddress.h"

namespace UDPTransport
{
class TransportPeer;
struct Packet;

enum PluginReceiveResult
{
    kPluginContinue, // offer the packet to the next plug-in, then to the application
    kPluginKeepPacket, // the plug-in keeps the packet and releases it itself
    kPluginReleasePacket, // the peer releases the packet
};

// Why a connect failed, in the order of the failure messages 15, 16, 18, 21, 22, 23, 24, 25.
enum FailedConnectionReason
{
    kFailedAttempt = 0,
    kFailedAlreadyConnected,
    kFailedNoFreeIncomingConnections,
    kFailedPublicKeyMismatch,
    kFailedBanned,
    kFailedInvalidPassword,
    kFailedIncompatibleProtocol,
    kFailedRecentlyConnected,
};

class TransportPlugin
{
public:
    virtual ~TransportPlugin() = default;
    virtual void OnAttach(TransportPeer*) {}
    virtual void OnDetach(TransportPeer*) {}
    virtual void Update(TransportPeer*) {}
    virtual PluginReceiveResult OnReceive(TransportPeer*, Packet*) { return kPluginContinue; }
    virtual void OnNewConnection(const SystemAddress&, const PeerGUID&, bool /*incoming*/) {}
    virtual void OnClosedConnection(const SystemAddress&, const PeerGUID&, bool /*lost*/) {}
    virtual void OnFailedConnectionAttempt(Packet*, FailedConnectionReason) {}
};
} // namespace UDPTransport
