// What a peer keeps of each connection and each connect attempt; shared by the peer's
// connection code and its remote procedure calls, under the peer's state lock.
#pragma once

#include "External/UDPTransport/ReliabilityLayer.h"
#include "External/UDPTransport/TransportPeer.h"

namespace UDPTransport
{
const uint64_t kOccasionalPingInterval = 5000;

struct TransportPeer::RemoteSystem
{
    enum State
    {
        kPending, // accepted, but the peer has not yet sent a datagram with the session token
        kConnected,
        kClosing, // we told it we disconnect and wait for the acknowledgement
        kRemove,
    };

    RemoteSystem(const SystemAddress& remoteAddress, const PeerGUID& remoteGUID, bool isIncoming, uint64_t token, ReassemblyBudget* budget, uint64_t now)
        : address(remoteAddress), guid(remoteGUID), incoming(isIncoming), sessionToken(token), layer(now, token, budget), lastReceiveTime(now), nextPingTime(now), nextOccasionalPingTime(now + kOccasionalPingInterval)
    {
    }

    SystemAddress address;
    PeerGUID guid;
    bool incoming;
    uint64_t sessionToken;
    State state = kConnected;
    ReliabilityLayer layer;
    uint64_t lastReceiveTime;
    uint64_t nextPingTime;
    uint64_t nextOccasionalPingTime;
    uint64_t closeDeadline = 0; // closing: the end of the linger; pending: of the handshake
    // The nonce of the connection request, which every answer to it carries: the requester's
    // latest on an incoming connection, ours on an outgoing one.
    uint64_t handshakeNonce = 0;
    bool deliveredInPass = false; // the application was handed messages of it in this pass
    bool sendRefused = false; // a refused send was logged; cleared by the next send taken
    uint32_t timeout = 10000;
    int lastPing = -1;
    int lowestPing = -1;
    int64_t pingTotal = 0;
    int64_t pingCount = 0;
    // The remote clock less ours, from the ping with the shortest round trip.
    int64_t clockDifferential = 0;
    bool hasClockDifferential = false;
    SystemAddress externalID;
    std::map<std::string, uint8_t, std::less<std::string>, stl_allocator<std::pair<const std::string, uint8_t>, kMemNetworkId> > rpcIndices;
};

struct TransportPeer::ConnectAttempt
{
    SystemAddress address;
    std::string password;
    uint64_t nonce = 0; // random, in every request; an answer without it is not the host's
    uint64_t cookie = 0; // the host's answer to the first request, echoed in the next ones
    unsigned attemptsMade = 0;
    unsigned attempts = 12;
    unsigned interval = 500;
    uint32_t timeout = 0;
    uint64_t nextAttemptTime = 0;
};

} // namespace UDPTransport
