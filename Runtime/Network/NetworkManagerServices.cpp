// The network manager's use of the outside services: NAT punch-through through the
// facilitator (the GUID connect and its outcomes), the relay proxy (its init answer and the
// messages it relays from clients), the connection test, and the ping thread.
#include "Runtime/Network/NetworkManager.h"

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/NatPunchthroughClient.h"
#include "External/UDPTransport/TransportPeer.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using namespace UDPTransport;

// No service host is built in: the settings name them.
const char* const NetworkManager::kDefaultFacilitatorHost = "";
const char* const NetworkManager::kDefaultProxyHost = "";
const char* const NetworkManager::kDefaultConnectionTesterHost = "";

namespace
{
const unsigned kServiceConnectAttempts = 12;
const unsigned kServiceAttemptInterval = 500;
// Bytes in front of a relayed client's message: 135 and the client's address.
const size_t kRelayHeaderBytes = 7;

void ServiceErrorAlways(const std::string& text)
{
    ErrorString(text.c_str());
}
} // namespace

void NetworkManager::SetUseNat(bool enabled)
{
    if (enabled == m_UseNat)
        return;
    m_UseNat = enabled;
    if (enabled)
        m_Peer->AttachPlugin(m_NatPunchthrough);
    else
        m_Peer->DetachPlugin(m_NatPunchthrough);
}

void NetworkManager::SetFacilitatorAddress(const SystemAddress& address)
{
    m_FacilitatorAddress = address;
    m_NatPunchthrough->SetFacilitator(address);
}

bool NetworkManager::ResolveFacilitatorAddress()
{
    const bool resolved = ResolveAddress(m_FacilitatorAddress, kDefaultFacilitatorHost, nullptr,
        "Cannot resolve facilitator address, make sure you are connected to the internet before connecting to a server with NAT punchthrough enabled");
    m_NatPunchthrough->SetFacilitator(m_FacilitatorAddress);
    return resolved;
}

bool NetworkManager::ResolveProxyAddress()
{
    return ResolveAddress(m_ProxyAddress, kDefaultProxyHost, nullptr,
        "Cannot resolve proxy address, make sure you are connected to the internet before connecting to a server.");
}

SystemAddress NetworkManager::GetFacilitatorAddress(bool resolve)
{
    if (resolve)
        ResolveFacilitatorAddress();
    return m_FacilitatorAddress;
}

void NetworkManager::SwapFacilitatorID(const SystemAddress& newAddress)
{
    const bool wasConnected = m_Peer->IsConnected(m_FacilitatorAddress);
    m_Peer->CloseConnection(m_FacilitatorAddress, true, 0, kPriorityLow);
    m_OldFacilitatorAddress = m_FacilitatorAddress;
    SetFacilitatorAddress(newAddress);
    if (!wasConnected)
        return;
    const std::string host = newAddress.ToString(false);
    if (!m_Peer->Connect(host.c_str(), newAddress.port, nullptr, 0, kServiceConnectAttempts, kServiceAttemptInterval))
        ServiceErrorAlways("Internal problem connecting to new facilitator address");
}

int NetworkManager::Connect(const PeerGUID& serverGUID, int listenPort, const std::string& password)
{
    if (!m_UseNat)
        SetUseNat(true);
    Disconnect(200, true);
    if (!StartPeer(2, listenPort))
    {
        NetworkError(nullptr, "Failed to initialize network connection before connecting.");
        return -2;
    }
    const bool resolved = ResolveFacilitatorAddress();
    const std::string host = m_FacilitatorAddress.ToString(false);
    if (!resolved || !m_Peer->Connect(host.c_str(), m_FacilitatorAddress.port, nullptr, 0, kServiceConnectAttempts, kServiceAttemptInterval))
    {
        ServiceErrorAlways(Format("Failed to connect to NAT facilitator at %s\n", m_FacilitatorAddress.ToString().c_str()));
        return -2;
    }
    NetworkInfo(nullptr, "Sent connect request to facilitator at %s\n", m_FacilitatorAddress.ToString().c_str());
    if (!password.empty())
        m_ConnectPassword = password;
    m_ServerGUID = serverGUID;
    return 0;
}

// 69, 71, 73 and 74: what came of a punch-through attempt.
void NetworkManager::MsgNatOutcome(int messageID)
{
    const SystemAddress sender = m_Packet->systemAddress;
    BitStream packet(m_Packet->data, m_Packet->length);
    uint8_t id = 0;
    packet.ReadUInt8(id);
    switch (messageID)
    {
        case kIDNatPunchthroughSucceeded:
        {
            uint8_t initiator = 0;
            packet.ReadUInt8(initiator);
            if (initiator == 0)
            {
                NetworkInfo(nullptr, "Successfully accepted NAT punchthrough connection from %s\n", sender.ToString().c_str());
                return;
            }
            NetworkInfo(nullptr, "Successfully performed NAT punchthrough to %s\n", sender.ToString().c_str());
            m_ServerAddress = sender;
            const std::string host = sender.ToString(false);
            if (!m_Peer->Connect(host.c_str(), sender.port, m_ConnectPassword.c_str(), static_cast<int>(m_ConnectPassword.size()), kServiceConnectAttempts, kServiceAttemptInterval))
                ServiceErrorAlways("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.");
            return;
        }
        case kIDNatTargetNotConnected:
        case kIDNatConnectionToTargetLost:
        {
            PeerGUID target;
            if (!packet.ReadUInt64(target.g))
            {
                PeerError(sender, "A NAT punch-through message %d from %s is cut short; dropped.", messageID, sender.ToString().c_str());
                return;
            }
            // The facilitator may send these as often as it likes.
            if (messageID == kIDNatTargetNotConnected)
                PeerError(sender, "NAT target %s not connected to NAT facilitator %s\n", target.ToString().c_str(), m_FacilitatorAddress.ToString().c_str());
            else
                PeerError(sender, "Connection to target %s lost\n", target.ToString().c_str());
            FailToConnect(messageID);
            return;
        }
        case kIDNatPunchthroughFailed:
        {
            bool initiated = false;
            if (packet.ReadBit(initiated) && initiated)
            {
                PeerError(sender, "Initiating NAT punchthrough attempt to target %s failed\n", m_Packet->guid.ToString().c_str());
                FailToConnect(messageID);
            }
            else
                PeerError(sender, "Receiving NAT punchthrough attempt from target %s failed\n", m_Packet->guid.ToString().c_str());
            return;
        }
        default:
            return;
    }
}

// 136 from the proxy: the relay port it grants this server, or 0.
void NetworkManager::MsgProxyInitAnswer()
{
    const SystemAddress sender = m_Packet->systemAddress;
    if (!IsServer() || !m_UseProxy || sender != m_ProxyAddress)
    {
        PeerError(sender, "A proxy init answer from %s, which is not the proxy in use, was ignored.", sender.ToString().c_str());
        return;
    }
    BitStream packet(m_Packet->data, m_Packet->length);
    ProxyInitMessage answer;
    if (!ParseProxyInit(packet, answer, true))
        return;
    NetworkLog(nullptr, "Proxy version %d", static_cast<int>(answer.version));
    if (answer.relayPort != 0)
    {
        m_RelayPort = answer.relayPort;
        NetworkLog(nullptr, "Successfully initialized relay service from proxy server. Using port %u.", static_cast<unsigned>(answer.relayPort));
        SendToAllNetworkViews(kServerInitialized, -2);
    }
    else
    {
        NetworkLog(nullptr, "Failed to initialize relay service from proxy server. No available ports reported.");
        SendToAllNetworkViews(kServerInitialized, -1);
    }
}

// 135: a client's message relayed by the proxy. Only the proxy this server uses may speak
// for its clients: from anyone else the message would let a stranger act as any player.
void NetworkManager::MsgProxyRelayed()
{
    const SystemAddress sender = m_Packet->systemAddress;
    if (!IsServer() || !m_UseProxy || sender != m_ProxyAddress)
    {
        PeerError(sender, "A relayed message from %s, which is not the proxy in use, was ignored.", sender.ToString().c_str());
        return;
    }
    CopyPacketToScratchStream();
    BitStream& stream = *m_ScratchStream;
    int proxyType = 0;
    SystemAddress client;
    if (m_Packet->length <= kRelayHeaderBytes || !ReadProxyPrefix(stream, proxyType, client) || proxyType != kProxyRelayed)
    {
        PeerError(sender, "A relayed message from %s is cut short; dropped.", sender.ToString().c_str());
        return;
    }
    m_ProxyAddress = sender;
    int innerID = m_Packet->data[kRelayHeaderBytes];
    if (innerID == kTimestampMessage)
    {
        if (m_Packet->length <= kRelayHeaderBytes + 9)
        {
            PeerError(sender, "A relayed message from %s is cut short; dropped.", sender.ToString().c_str());
            return;
        }
        innerID = m_Packet->data[kRelayHeaderBytes + 9];
    }
    switch (innerID)
    {
        case kRPCMessage:
        {
            const char* error = m_Peer->HandleRPCPacket(reinterpret_cast<const char*>(m_Packet->data + kRelayHeaderBytes), static_cast<int>(m_Packet->length - kRelayHeaderBytes), client);
            if (error != nullptr)
                PeerError(sender, "Error receiving proxy RPC: %s", error);
            return;
        }
        case kIDDisconnectionNotification:
            NetworkInfo(nullptr, "A proxied client has disconnected from this server. Player ID %d, IP %s", GetIndexFromSystemAddress(client), client.ToString().c_str());
            MsgClientDidDisconnect(client);
            return;
        case kStateUpdate:
        case kStateInitial:
            NetworkLog(nullptr, "State update from client %s, through proxy", client.ToString().c_str());
            MsgStateUpdate(client);
            return;
        case kNewConnection:
        {
            BitStream inner(m_Packet->data + kRelayHeaderBytes, m_Packet->length - kRelayHeaderBytes);
            uint8_t id = 0;
            uint32_t proxyVersion = 0;
            if (!inner.ReadUInt8(id) || !inner.ReadUInt32(proxyVersion))
            {
                PeerError(sender, "A relayed new connection from %s is cut short; dropped.", client.ToString().c_str());
                return;
            }
            NetworkLog(nullptr, "Proxy version %d", static_cast<int>(proxyVersion));
            MsgNewConnection(&client);
            return;
        }
        default:
            PeerError(sender, "Unhandled relayed message %d from %s", innerID, sender.ToString().c_str());
            return;
    }
}

int NetworkManager::TestConnection(bool forceNATTest, bool forceNewTest)
{
    if (m_ConnectionTestStatus != -1 && !forceNewTest)
        return m_ConnectionTestStatus;
    if (m_ConnectionTester == nullptr)
        m_ConnectionTester = KORVA_NEW(ConnectionTester, kMemNetwork)(*this, m_ConnectionTesterAddress);
    m_ConnectionTestStatus = m_ConnectionTester->RunTest(forceNATTest);
    return m_ConnectionTestStatus;
}

void NetworkManager::SetConnTesterAddress(const SystemAddress& address)
{
    m_ConnectionTesterAddress = address;
    if (m_ConnectionTester == nullptr)
        m_ConnectionTester = KORVA_NEW(ConnectionTester, kMemNetwork)(*this, m_ConnectionTesterAddress);
    m_ConnectionTester->SetAddress(m_ConnectionTesterAddress);
    m_ConnectionTestStatus = -1;
}

void NetworkManager::PingWrapper(Ping* ping)
{
    if (ping == nullptr)
        return;
    ping->Retain();
    if (!m_PingThread.IsRunning())
        StartPingThread(ping, kNormalPriority);
    else
        m_PingQueue.push_back(ping);
}

// The thread owns the reference it is given and releases it when the measurement ends.
void NetworkManager::StartPingThread(Ping* ping, ThreadPriority priority)
{
    m_PingThread.WaitForExit(false);
    m_PingThread.SetName("Ping");
    if (!m_PingThread.Run(&PingImpl, ping))
    {
        ErrorString("Failed to start the ping thread.");
        ping->SetIsDone(true);
        ping->Release();
        return;
    }
    m_PingThread.SetPriority(priority);
}

void NetworkManager::UpdateServices()
{
    if (m_ConnectionTester != nullptr)
        m_ConnectionTestStatus = m_ConnectionTester->Update();
    if (!m_PingQueue.empty() && !m_PingThread.IsRunning())
    {
        Ping* ping = m_PingQueue.front();
        m_PingQueue.pop_front();
        StartPingThread(ping, kNormalPriority);
    }
}

void NetworkManager::DestroyConnectionTester()
{
    if (m_ConnectionTester != nullptr)
        KORVA_DELETE(m_ConnectionTester, kMemNetwork);
}

void NetworkManager::StopServices()
{
    m_PingThread.WaitForExit(false);
    for (Ping* ping : m_PingQueue)
        ping->Release();
    m_PingQueue.clear();
    DestroyConnectionTester();
}
