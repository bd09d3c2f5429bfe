// The network manager's handling of received packets: the dispatch by message id, the
// handshake (new connection on the server, client init on the client), the checks on received
// state before a view takes it, and disconnections. Every packet is untrusted: a malformed or
// unexpected one is logged and dropped, and never changes the player table or the allocator.
#include "Runtime/Network/NetworkManager.h"

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/NatPunchthroughClient.h"
#include "External/UDPTransport/TransportPeer.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using namespace UDPTransport;

namespace
{
void LogAlways(const std::string& text)
{
    LogString(text.c_str());
}
} // namespace

// The scratch stream keeps its buffer from packet to packet.
void NetworkManager::CopyPacketToScratchStream()
{
    m_ScratchStream->Reset();
    m_ScratchStream->WriteBytes(m_Packet->data, m_Packet->length);
}

void NetworkManager::FailToConnect(int code)
{
    SendToAllNetworkViews(kConnectionAttemptFailed, code);
}

void NetworkManager::ProcessPacket(int messageID)
{
    const SystemAddress sender = m_Packet->systemAddress;
    switch (messageID)
    {
        case kIDPing:
            return;
        case kIDRPC:
        {
            const char* error = m_Peer->HandleRPCPacket(reinterpret_cast<const char*>(m_Packet->data), static_cast<int>(m_Packet->length), sender);
            if (error != nullptr)
                PeerError(sender, "%s", error);
            return;
        }
        case kIDConnectionRequestAccepted:
        {
            if (sender == m_FacilitatorAddress)
            {
                NetworkInfo(nullptr, "Connected to facilitator at %s\n", sender.ToString().c_str());
                if (m_UseNat && !IsServer())
                {
                    NetworkInfo(nullptr, "Doing NAT punch through to %s using %s\n", m_ServerGUID.ToString().c_str(), m_FacilitatorAddress.ToString().c_str());
                    if (!m_NatPunchthrough->OpenNAT(m_ServerGUID, m_FacilitatorAddress))
                        NetworkError(nullptr, "Failed to send the NAT punch-through request to the facilitator at %s", m_FacilitatorAddress.ToString().c_str());
                }
                return;
            }
            if (sender == m_ProxyAddress && IsServer())
            {
                if (!m_UseProxy)
                {
                    NetworkError(nullptr, "Connected to proxy server but proxy support not enabled.");
                    return;
                }
                m_ScratchStream->Reset();
                WriteProxyInit(*m_ScratchStream, ProxyInitMessage());
                if (!m_Peer->Send(m_ScratchStream, kPriorityHigh, kReliableOrdered, 0, sender, false))
                    NetworkError(nullptr, "Failed to send server init to proxy server.");
                NetworkInfo(nullptr, "Sending init req. to proxy server at %s", sender.ToString().c_str());
                return;
            }
            m_ScratchStream->Reset();
            bool sent;
            if (m_UseProxy)
            {
                ProxyClientInitMessage message;
                message.server = m_ServerAddress;
                message.hasPassword = !m_ConnectPassword.empty();
                message.password = m_ConnectPassword;
                message.useNAT = m_UseNat;
                WriteProxyClientInit(*m_ScratchStream, message);
                sent = m_Peer->Send(m_ScratchStream, kPriorityHigh, kReliableOrdered, 0, sender, false);
                NetworkInfo(nullptr, "Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str());
            }
            else
            {
                m_ServerAddress = sender;
                WriteNewConnection(*m_ScratchStream, NewConnectionMessage());
                sent = m_Peer->Send(m_ScratchStream, kPriorityHigh, kReliableOrdered, 0, sender, false);
            }
            if (!sent)
                NetworkError(nullptr, "Failed to send client init to server.");
            NetworkInfo(nullptr, "Connected to %s\n", sender.ToString().c_str());
            return;
        }
        case kIDConnectionAttemptFailed:
            LogAlways(Format("The connection request to %s failed. Are you sure the server can be connected to?", sender.ToString().c_str()));
            FailToConnect(messageID);
            return;
        case kIDAlreadyConnected:
            NetworkError(nullptr, "Failed to connect to %s because this system is already connected. This can occur when the network connection is disconnected too quickly for the remote system to receive the disconnect notification, for example when using Network.Disconnect(0).", sender.ToString().c_str());
            FailToConnect(messageID);
            return;
        case kIDNewIncomingConnection:
            if (sender == m_ConnectionTesterAddress)
            {
                // The tester reached the game's own port: the public address takes connections.
                if (m_ConnectionTester != nullptr)
                {
                    m_ConnectionTestStatus = kConnTestPublicIPIsConnectable;
                    m_ConnectionTester->ReportTestSucceeded();
                }
                return;
            }
            if (IsServer())
            {
                NetworkInfo(nullptr, "New connection established (%s)", sender.ToString().c_str());
                return;
            }
            m_Peer->CloseConnection(sender, true, 0, kPriorityLow);
            NetworkError(nullptr, "New incoming connection but not a server.");
            return;
        case kIDNoFreeIncomingConnections:
            LogAlways("The system we attempted to connect to is not accepting new connections.");
            FailToConnect(messageID);
            return;
        case kIDDisconnectionNotification:
        case kIDConnectionLost:
            HandleDisconnection(messageID);
            return;
        case kIDPublicKeyMismatch:
            LogAlways("We preset an RSA public key which does not match what the system we connected to is using.");
            FailToConnect(messageID);
            return;
        case kIDConnectionBanned:
            LogAlways("We are banned from the system we attempted to connect to.");
            FailToConnect(messageID);
            return;
        case kIDInvalidPassword:
            if (sender == m_ProxyAddress)
                LogAlways("The proxy server is using a password and has refused our connection because we did not set it correctly.");
            else
                LogAlways("The remote system is using a password and has refused our connection because we did not set the correct password.");
            FailToConnect(messageID);
            return;
        case kIDModifiedPacket:
            PeerLine(sender, false, nullptr, "A packet has been tampered with in transit.");
            return;
        case kIDPong:
            // A connected peer may send the id as often as it likes.
            PeerLine(sender, false, nullptr, "Received pong from %s", sender.ToString().c_str());
            if (m_PingConnectPending)
            {
                m_PingConnectPending = false;
                const std::string password = m_ConnectPassword;
                Connect(sender.ToString(false), sender.port, password);
            }
            return;
        case kStateUpdate:
        case kStateInitial:
        {
            // State comes to a server from its players and to a client from its server only.
            const bool mayUpdate = IsServer() ? GetPlayerEntry(sender) != nullptr : IsClient() && sender == (m_UseProxy ? m_ProxyAddress : m_ServerAddress);
            if (!mayUpdate)
            {
                PeerError(sender, "A state update from %s, which is not %s, was dropped.", sender.ToString().c_str(), IsServer() ? "a player" : "the server");
                return;
            }
            CopyPacketToScratchStream();
            MsgStateUpdate(sender);
            return;
        }
        case kClientInit:
            MsgClientInit();
            return;
        case kNewConnection:
            MsgNewConnection(nullptr);
            return;
        case kRemoveRPCs:
            MsgRemoveRPCs();
            return;
        case kIDNatTargetNotConnected:
        case kIDNatConnectionToTargetLost:
            // The facilitator's answers to our own request.
            if (!m_UseNat || sender != m_FacilitatorAddress)
            {
                PeerError(sender, "A NAT punch-through message %d from %s, which is not the facilitator in use, was dropped.", messageID, sender.ToString().c_str());
                return;
            }
            MsgNatOutcome(messageID);
            return;
        case kIDNatPunchthroughFailed:
        case kIDNatPunchthroughSucceeded:
            // The plug-in's outcomes; there is none while NAT is off.
            if (!m_UseNat)
            {
                PeerError(sender, "A NAT punch-through message %d from %s arrived while NAT is off; dropped.", messageID, sender.ToString().c_str());
                return;
            }
            MsgNatOutcome(messageID);
            return;
        case kProxyRelayed:
            MsgProxyRelayed();
            return;
        case kProxyInit:
            MsgProxyInitAnswer();
            return;
        default:
            PeerError(sender, "Unhandled message %d from %s", messageID, sender.ToString().c_str());
            return;
    }
}

// 130 from a client: the server removes buffered calls for it. A client speaks only for its
// own calls: player -1 (everyone) or another player's ID from a client is refused, since it
// would let one player take back what the server or the others have buffered.
void NetworkManager::MsgRemoveRPCs()
{
    const SystemAddress sender = m_Packet->systemAddress;
    const PlayerTable* player = IsServer() ? GetPlayerEntry(sender) : nullptr;
    if (player == nullptr)
    {
        PeerError(sender, "A remove-RPCs request from %s, which is not a player of this server, was dropped.", sender.ToString().c_str());
        return;
    }
    BitStream packet(m_Packet->data, m_Packet->length);
    RemoveRPCsMessage request;
    if (!ParseRemoveRPCs(packet, request))
    {
        PeerError(sender, "A malformed remove-RPCs request from %s was dropped.", sender.ToString().c_str());
        return;
    }
    if (request.player != player->playerIndex)
    {
        PeerError(sender, "Player %d asked to remove the buffered RPCs of player %d; refused: a client may remove only its own calls.", player->playerIndex, request.player);
        return;
    }
    RemoveRPCs(request.player, request.viewID, request.groupMask);
}

void NetworkManager::MsgNewConnection(const SystemAddress* proxiedClient)
{
    const SystemAddress sender = m_Packet->systemAddress;
    const SystemAddress playerAddress = proxiedClient != nullptr ? *proxiedClient : sender;
    if (!IsServer())
    {
        PeerError(sender, "A new connection message from %s reached a peer that is not a server; ignored.", sender.ToString().c_str());
        return;
    }
    // A repeated request from a connected player would add a second entry for one address.
    if (GetPlayerEntry(playerAddress) != nullptr)
    {
        PeerError(playerAddress, "A second new connection message from %s, which is already a player, was ignored.", playerAddress.ToString().c_str());
        return;
    }
    BitStream packet(m_Packet->data, m_Packet->length);
    NewConnectionMessage request;
    if (!ParseNewConnection(packet, request))
    {
        // Only this connection is refused (a proxied one is left to the proxy); the server
        // and its other players go on.
        PeerError(playerAddress, "A malformed new connection message from %s was refused.", playerAddress.ToString().c_str());
        if (proxiedClient == nullptr)
            m_Peer->CloseConnection(sender, true, 0, kPriorityLow);
        return;
    }

    // Batches past the wire form's range cannot be handed out: refuse the player rather than
    // give it IDs nobody can send.
    const uint32_t batchSize = m_ViewIDAllocator.GetBatchSize();
    const uint32_t batchCount = (static_cast<uint32_t>(m_MinimumViewIDs) - 1) / batchSize + 1;
    ClientInitMessage init;
    if (!AllocateClientBatches(m_HighestPlayerID + 1, batchCount, init.batches))
    {
        PeerError(playerAddress, "No view ID batches are left for a new player from %s; the connection is closed.", playerAddress.ToString().c_str());
        if (proxiedClient == nullptr)
            m_Peer->CloseConnection(sender, true, 0, kPriorityLow);
        return;
    }

    const int playerID = ++m_HighestPlayerID;
    NetworkLog(nullptr, "Network protocol version %u connected", request.protocolVersion);
    init.serverPlayer = static_cast<uint32_t>(m_PlayerID);
    init.player = static_cast<uint32_t>(playerID);
    init.batchSize = batchSize;
    if (proxiedClient != nullptr)
    {
        init.relayed = true;
        init.client = *proxiedClient;
    }
    NetworkLog(nullptr, "Allocated %u batches of size %u for player %d", batchCount, batchSize, playerID);
    m_ScratchStream->Reset();
    WriteClientInit(*m_ScratchStream, init);
    if (!m_Peer->Send(m_ScratchStream, kPriorityHigh, kReliableOrdered, 0, sender, false))
    {
        // A player who never hears its ID never joins: it is not kept, its batches go back and
        // its connection is closed (a proxied one is left to the proxy).
        PeerError(playerAddress, "Failed to send initialization message to new client");
        for (uint32_t batch : init.batches)
            m_ViewIDAllocator.ReleaseBatch(batch);
        if (proxiedClient == nullptr)
            m_Peer->CloseConnection(sender, true, 0, kPriorityLow);
        return;
    }
    NetworkInfo(nullptr, "Sent initalization to player %d", playerID);

    PlayerTable entry;
    entry.playerIndex = playerID;
    entry.initIndex = GetValidInitIndex();
    entry.playerAddress = playerAddress;
    entry.guid = m_Packet->guid.ToString();
    if (proxiedClient != nullptr)
    {
        entry.relayed = true;
        NetworkInfo(nullptr, "Registering new proxied client %s", proxiedClient->ToString().c_str());
    }
    m_Players.push_back(entry);
    // The buffered calls follow the init on the same ordered channel.
    SendRPCBuffer(m_Players.back());

    SendToAllNetworkViews(kPlayerConnected, playerID);
}

void NetworkManager::MsgClientInit()
{
    const SystemAddress sender = m_Packet->systemAddress;
    // The init is the server's answer, awaited only by a peer that is connecting to it: a
    // server, a joined client or anyone else gets it dropped unread, so a client's init to a
    // server changes nothing there.
    const SystemAddress expected = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
    if (m_PeerType != 0 || !m_Peer->IsActive() || sender != expected || !m_Peer->IsConnected(sender))
    {
        PeerError(sender, "An unexpected client init from %s was ignored.", sender.ToString().c_str());
        return;
    }
    CopyPacketToScratchStream();
    ClientInitMessage init;
    if (!ParseClientInit(*m_ScratchStream, init))
    {
        // The server this peer is joining broke the handshake: only this join ends.
        NetworkError(nullptr, "A malformed client init from %s was refused; disconnecting.", sender.ToString().c_str());
        Disconnect(0, false);
        return;
    }
    if (init.batchSize == 0 || init.batchSize > kHighestWritableViewID)
    {
        NetworkError(nullptr, "A client init from %s with a view ID batch size of 0 was refused; disconnecting.", sender.ToString().c_str());
        Disconnect(0, false);
        return;
    }

    const uint32_t lastBatch = (kHighestWritableViewID - (init.batchSize - 1)) / init.batchSize;
    for (uint32_t batch : init.batches)
    {
        if (batch > lastBatch)
        {
            NetworkError(nullptr, "A client init from %s hands out batch %u, whose view IDs cannot be sent; disconnecting.", sender.ToString().c_str(), batch);
            Disconnect(0, false);
            return;
        }
    }

    m_PlayerID = static_cast<int>(init.player);
    m_ViewIDAllocator.Clear(init.batchSize, static_cast<uint32_t>(m_MinimumViewIDs), static_cast<int>(init.serverPlayer), m_PlayerID);
    for (uint32_t batch : init.batches)
        m_ViewIDAllocator.FeedAvailableBatchOnClient(batch);

    PlayerTable server;
    server.playerIndex = static_cast<int>(init.serverPlayer);
    server.initIndex = 0;
    server.playerAddress = sender;
    m_Players.push_back(server);

    m_PeerType = 2;
    m_SendingGroups = 0xFFFFFFFFu;
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    SendToAllNetworkViews(kConnectedToServer);
    NetworkInfo(nullptr, "Set player ID to %d\n", m_PlayerID);
}

void NetworkManager::MsgStateUpdate(const SystemAddress& originator)
{
    BitStream& stream = *m_ScratchStream;
    NetworkMessageInfo info;
    uint8_t id = 0;
    if (!stream.ReadUInt8(id))
        return;
    if (id == kTimestampMessage)
    {
        uint64_t milliseconds = 0;
        if (!stream.ReadUInt64(milliseconds) || !stream.ReadUInt8(id))
        {
            PeerError(originator, "A state update from %s is cut short; dropped.", originator.ToString().c_str());
            return;
        }
        info.timestamp = static_cast<double>(milliseconds) / 1000.0;
    }
    if (id != kStateUpdate && id != kStateInitial)
        return;
    if (!info.viewID.Read(stream))
    {
        PeerError(originator, "A state update from %s has no view ID; dropped.", originator.ToString().c_str());
        return;
    }
    const PlayerTable* player = GetPlayerEntry(originator);
    info.sender = player != nullptr ? player->playerIndex : -1;

    NetworkView* view = ViewIDToNetworkView(info.viewID, originator);
    if (view == nullptr)
    {
        PeerLine(originator, true, nullptr, "Received state update for view id' %s' but the NetworkView doesn't exist", info.viewID.ToString().c_str());
        return;
    }
    if (player == nullptr || (player->mayReceiveGroups & (1u << view->GetGroup())) == 0)
    {
        PeerInfo(originator, view, "Received state update for view '%s' and ignored it because the channel %d is disabled.\n", info.viewID.ToString().c_str(), view->GetGroup());
        return;
    }
    if (IsClient())
    {
        if (view->GetOwnerAddress() != kUnassignedSystemAddress)
        {
            PeerLine(originator, true, view, "State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        const SystemAddress expected = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
        if (m_Packet->systemAddress != expected)
        {
            PeerLine(originator, true, view, "State update was received from someone else than the server. Packet was ignored. Sender was %s", m_Packet->systemAddress.ToString().c_str());
            return;
        }
    }
    else if (IsServer() && info.sender != GetNetworkViewIDOwner(info.viewID))
    {
        // Only the owner of a view speaks for it; anything else would let one client move
        // another's objects.
        PeerInfo(originator, view, "Received state update for view '%s' from player %d, who does not own it; ignored.", info.viewID.ToString().c_str(), info.sender);
        return;
    }
    view->Unpack(stream, info, id, originator);
}

void NetworkManager::HandleDisconnection(int messageID)
{
    const SystemAddress sender = m_Packet->systemAddress;
    if (IsServer() && (sender == m_OldMasterAddress || sender == m_OldFacilitatorAddress))
        return;
    if (sender == m_ConnectionTesterAddress)
        return;
    if (sender == m_FacilitatorAddress && IsServer())
    {
        LogAlways("Connection lost to NAT facilitator, reconnecting.\n");
        std::string host = sender.ToString(false);
        if (!m_Peer->Connect(host.c_str(), sender.port, nullptr, 0))
            NetworkError(nullptr, "Failed to reconnect to NAT facilitator at %s\n", sender.ToString().c_str());
        return;
    }
    // A client that punched through to its server keeps it when the facilitator goes.
    if (sender == m_FacilitatorAddress && IsClient() && sender != m_ServerAddress)
    {
        NetworkLog(nullptr, "Lost connection to NAT facilitator at %s", sender.ToString().c_str());
        return;
    }
    if (sender == m_ProxyAddress)
    {
        NetworkLog(nullptr, "Lost connection to proxy server at %s", sender.ToString().c_str());
        if (IsClient())
            SendToAllNetworkViews(kDisconnectedFromServer, messageID);
        return;
    }
    if (IsServer())
    {
        NetworkInfo(nullptr, "A client has disconnected from this server. Player ID %d, IP %s", GetIndexFromSystemAddress(sender), sender.ToString().c_str());
        MsgClientDidDisconnect(sender);
        return;
    }
    LogAlways("The server has disconnected from the client. Most likely the server has shut down.");
    SendToAllNetworkViews(kDisconnectedFromServer, messageID);
    m_PeerType = 0;
    m_Players.clear();
}

void NetworkManager::MsgClientDidDisconnect(const SystemAddress& address)
{
    PlayerTable* entry = GetPlayerEntry(address);
    if (entry == nullptr || entry->playerIndex == -1)
    {
        // A connection that never sent its new-connection message: one per connection, and a
        // host may open and close them as fast as it likes.
        PeerError(address, "A client which was not in the connected player list disconnected. ???");
        return;
    }
    entry->isDisconnected = true;
    const int playerID = entry->playerIndex;
    SendToAllNetworkViews(kPlayerDisconnected, playerID);
    // Scripts may have changed the table meanwhile: find the entry again.
    for (size_t i = 0; i < m_Players.size(); ++i)
    {
        if (m_Players[i].playerIndex != playerID)
            continue;
        const int slot = m_Players[i].initIndex;
        if (slot >= 0 && static_cast<size_t>(slot) < m_UsedInitIndices.size())
            m_UsedInitIndices.reset(static_cast<size_t>(slot));
        m_Players.erase(m_Players.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    // Its view IDs go back once nothing here names them any more; the scripts above may have
    // destroyed its objects and removed its calls, or left them for later.
    m_ViewIDAllocator.GetBatchesOf(playerID, m_DepartedBatches);
    ReleaseDepartedBatches();
}
