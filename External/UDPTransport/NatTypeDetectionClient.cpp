/*
 * Sends a one-byte request reliably to a tester the attached peer is already connected to, and
 * returns false without sending when there is no such connection.
 */
#include "External/UDPTransport/NatTypeDetectionClient.h"

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/MessageIdentifiers.h"
#include "External/UDPTransport/TransportPeer.h"

namespace UDPTransport
{
bool NatTypeDetectionClient::DetectNATType(const SystemAddress& tester)
{
    if (m_Peer == nullptr || !m_Peer->IsConnected(tester))
        return false;
    BitStream request;
    request.WriteUInt8(kIDNatTypeDetectionRequest);
    return m_Peer->Send(&request, kPriorityHigh, kReliable, 0, tester, false);
}
} // namespace UDPTransport
