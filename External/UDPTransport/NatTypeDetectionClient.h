// The NAT type detection client plug-in: asks a connection tester this peer is connected to
// which kind of translator stands between them. The tester's answer arrives as message 108
// with the type in its second byte; the plug-in leaves it to the application.
#pragma once

#include "External/UDPTransport/SystemAddress.h"
#include "External/UDPTransport/TransportPlugin.h"

#include <cstdint>

namespace UDPTransport
{
enum NatTypeDetectionMessageID : uint8_t
{
    kIDNatTypeDetectionRequest = 66, // to the tester: the id alone
    kIDNatTypeDetectionResult = 108, // from the tester: u8 NAT type
};

class NatTypeDetectionClient : public TransportPlugin
{
public:
    // False when the peer is not connected to the tester or the request cannot be sent.
    bool DetectNATType(const SystemAddress& tester);

    void OnAttach(TransportPeer* peer) override { m_Peer = peer; }
    void OnDetach(TransportPeer*) override { m_Peer = nullptr; }

private:
    TransportPeer* m_Peer = nullptr;
};
} // namespace UDPTransport
