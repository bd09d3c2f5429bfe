// The network manager: peer start-up, the connect forms, disconnection, the per-frame receive
// loop with paced state sending, settings and queries, the stored form and the logging
// helpers. The dispatch of received packets is in NetworkManagerMessages.cpp, the view
// registry and view-ID batches in NetworkManagerViews.cpp.
#include "Runtime/Network/NetworkManager.h"

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/NatPunchthroughClient.h"
#include "External/UDPTransport/ReliabilityLayer.h"
#include "External/UDPTransport/TransportPeer.h"
#include "External/UDPTransport/TransportTime.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstdarg>

using namespace UDPTransport;

namespace
{
// Runs one transport peer through its life: start-up as server or client, a turn each frame, and
// shutdown. InitializeServer and the single-host Connect with a listen port first call Disconnect,
// which returns the session fields to their idle values, and then start the peer. From then on
// NetworkUpdate does the work: it hands received packets on one at a time through m_Packet and
// afterwards lets SendState send the synced views when they are due. The table m_Players ties
// player IDs to addresses and group masks, and the per-player settings and queries look players up
// there.
const uint16_t kDefaultFacilitatorPort = 50005;
const uint16_t kDefaultProxyPort = 10746;
const uint16_t kDefaultConnectionTesterPort = 10737;
const unsigned kConnectAttempts = 12;
const unsigned kConnectAttemptInterval = 500;
// Compared with clock readings cut to whole seconds, so the real wait is a little over 5 to 6
// seconds: started at 10.9 s it is stored as 10 and runs out at 16.0, after 5.1 s.
const int kPingConnectTimeoutSeconds = 6;

// Managers alive in this process, so that the transport's static RPC callbacks find the one
// whose peer received the call. A player has one; tests run a server and clients side by side.
std::vector<NetworkManager*, stl_allocator<NetworkManager*, kMemNetworkId> >& LiveManagers()
{
    // Built on the first call, so a manager constructed during static initialisation would still
    // find the list ready.
    static std::vector<NetworkManager*, stl_allocator<NetworkManager*, kMemNetworkId> > managers;
    return managers;
}

// Script RPC names heard so far, registered with every manager made later too.
struct ScriptRPC
{
    std::string name;
    NetworkManager::RPCFunction function;
};
std::vector<ScriptRPC, stl_allocator<ScriptRPC, kMemNetworkId> >& ScriptRPCs()
{
    static std::vector<ScriptRPC, stl_allocator<ScriptRPC, kMemNetworkId> > names;
    return names;
}

// Address 0 stands for "no host configured": the port is a usable default, but EndpointHost
// refuses the endpoint until a real address has been put in.
SystemAddress DefaultEndpoint(uint16_t port)
{
    SystemAddress address;
    address.binaryAddress = 0;
    address.port = port;
    return address;
}

// The level's row of the simulated network: bytes per second, extra ping, ping variance.
struct SimulationLevel
{
    double maxBytesPerSecond;
    uint16_t minExtraPing;
    uint16_t extraPingVariance;
};

SimulationLevel GetSimulationLevel(int level)
{
    switch (level)
    {
        case kBroadband: return SimulationLevel{ 1000000, 20, 0 };
        case kDSL: return SimulationLevel{ 700000, 40, 0 };
        case kISDN: return SimulationLevel{ 128000, 60, 0 };
        case kDialUp: return SimulationLevel{ 56000, 150, 100 };
        // An unknown level is no error; it yields a row of zeros, which SetSimulation passes on
        // like the others.
        default: return SimulationLevel{ 0, 0, 0 };
    }
}

// Connect requests name their host as text: the stored address of an endpoint setting, or
// nothing for IP 0, which has no default host.
bool EndpointHost(const SystemAddress& address, std::string& host)
{
    // On false the host string is left untouched, so callers test the result before they use the
    // text.
    if (address.binaryAddress == 0 || address == kUnassignedSystemAddress)
        return false;
    host = address.ToString(false);
    return true;
}
} // namespace

PROFILER_INFORMATION(gNetworkUpdateProfile, "Network.Update", kProfilerNetwork);

// The peer is created first because the RPC registrations and Disconnect below call into it.
// Script RPC names heard before this manager existed are replayed from ScriptRPCs, so a late
// manager answers the same calls as the earlier ones.
NetworkManager::NetworkManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_UsedInitIndices(MemLabelId(kMemNetworkId))
{
    m_Peer = TransportPeerFactory::GetInstance();
    m_ScratchStream = KORVA_NEW(BitStream, kMemNetwork)();
    m_NatPunchthrough = KORVA_NEW(NatPunchthroughClient, kMemNetwork)();
    m_Peer->RegisterAsRemoteProcedureCall("__RPCRequestViewIDBatch", &NetworkManager::RPCRequestViewIDBatch);
    m_Peer->RegisterAsRemoteProcedureCall("__RPCReceiveViewIDBatch", &NetworkManager::RPCReceiveViewIDBatch);
    m_Peer->RegisterAsRemoteProcedureCall("__RPCNetworkInstantiate", &NetworkManager::RPCNetworkInstantiate);
    m_Peer->RegisterAsRemoteProcedureCall("__RPCNetworkDestroy", &NetworkManager::RPCNetworkDestroy);
    for (const ScriptRPC& rpc : ScriptRPCs())
        RegisterRPC(rpc.name.c_str(), rpc.function);
    m_Peer->SetOccasionalPing(true);
    LiveManagers().push_back(this);
    // Used here as an initialiser: it gives the session fields their idle values, such as player
    // ID -1, no sending groups and an unassigned server address.
    Disconnect(0, true);
    SetFacilitatorAddress(DefaultEndpoint(kDefaultFacilitatorPort));
    m_ConnectionTesterAddress = DefaultEndpoint(kDefaultConnectionTesterPort);
    m_ProxyAddress = DefaultEndpoint(kDefaultProxyPort);
}

NetworkManager::~NetworkManager()
{
    std::vector<NetworkManager*, stl_allocator<NetworkManager*, kMemNetworkId> >& managers = LiveManagers();
    // Leaves the list before anything is torn down, so FindManagerOfPeer can no longer return a
    // manager that is half destroyed.
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
    StopServices();
    // The peer must let go of the plugin before the plugin is deleted, or it would be left holding
    // a dangling pointer.
    m_Peer->DetachPlugin(m_NatPunchthrough);
    KORVA_DELETE(m_NatPunchthrough, kMemNetwork);
    TransportPeerFactory::DestroyInstance(m_Peer);
    m_Peer = nullptr;
    KORVA_DELETE(m_ScratchStream, kMemNetwork);
    // Views outlive neither the lists' links nor a manager they would call back.
    for (List<NetworkView>* views : { &m_SyncedViews, &m_NonSyncedViews, &m_AllViews })
        for (ListNode<NetworkView>* node = views->begin(); node != views->end(); node = node->GetNext())
            node->GetData()->SetManager(nullptr);
    // Each pass has to unlink the front view, since the loop ends only when the list is empty.
    // Taking the front afresh each time avoids stepping from a node that has just been removed.
    while (!m_SyncedViews.empty())
        m_SyncedViews.front()->RemoveFromList();
    while (!m_NonSyncedViews.empty())
        m_NonSyncedViews.front()->RemoveFromList();
    while (!m_AllViews.empty())
        m_AllViews.front()->RemoveFromList();
}

void NetworkManager::RegisterRPC(const char* name, RPCFunction function)
{
    m_Peer->RegisterAsRemoteProcedureCall(name, function);
}

// Registers the name with the managers alive now and stores it for the constructor of later ones.
// A null or empty name is ignored.
void NetworkManager::RegisterScriptRPCWithAllManagers(const char* name, RPCFunction function)
{
    if (name == nullptr || *name == '\0')
        return;
    bool known = false;
    for (const ScriptRPC& rpc : ScriptRPCs())
        known = known || rpc.name == name;
    // Stored once per name, so a manager made later does not register the same name several times.
    if (!known)
        ScriptRPCs().push_back(ScriptRPC{ name, function });
    for (NetworkManager* manager : LiveManagers())
        manager->RegisterRPC(name, function);
}

// Empty, but the class registration at the end of the file takes its address, as it does that of
// CleanupClass.
void NetworkManager::InitializeClass()
{
}

void NetworkManager::CleanupClass()
{
}

// The link from a static RPC callback, which knows only the peer, back to its manager. The result
// is null when no live manager owns the peer.
NetworkManager* NetworkManager::FindManagerOfPeer(const TransportPeer* peer)
{
    for (NetworkManager* manager : LiveManagers())
        if (manager->m_Peer == peer)
            return manager;
    return nullptr;
}

void NetworkManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The reverse map is derived from m_AssetToPrefab, so it has to be rebuilt once loading may
    // have changed that map.
    RebuildPrefabToAsset();
}

// ---------------------------------------------------------------------------------------------
// Logging helpers

namespace
{
void LogFormatted(bool error, const Object* context, const char* format, va_list args)
{
    const std::string text = VFormat(format, args);
    if (error)
        ErrorStringObject(text.c_str(), context);
    else
        LogStringObject(text.c_str(), context);
}

// The limiter's kind of a line: its format, hashed (FNV-1a).
int LineKind(const char* format)
{
    uint32_t hash = 2166136261u;
    // The cast to an unsigned byte keeps characters above 127 from being sign-extended into the
    // upper bits of the hash.
    for (const char* c = format; *c != '\0'; ++c)
        hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
    // Dropping the top bit keeps the result non-negative as an int. An empty format, for instance,
    // leaves the start value 2166136261, which becomes 18652613.
    return static_cast<int>(hash & 0x7FFFFFFFu);
}
} // namespace

// Expands to several statements and declares args, so it can stand only once in a scope and not as
// the body of an if without braces. It also relies on the enclosing function naming its parameters
// context and format.
#define KORVA_NETWORK_LOG(error) \
    va_list args; \
    va_start(args, format); \
    LogFormatted(error, context, format, args); \
    va_end(args)

void NetworkManager::NetworkError(const Object* context, const char* format, ...) const
{
    KORVA_NETWORK_LOG(true);
}

void NetworkManager::NetworkWarning(const Object* context, const char* format, ...) const
{
    KORVA_NETWORK_LOG(true);
}

void NetworkManager::NetworkInfo(const Object* context, const char* format, ...) const
{
    if (m_DebugLevel < 1)
        return;
    KORVA_NETWORK_LOG(false);
}

void NetworkManager::NetworkLog(const Object* context, const char* format, ...) const
{
    // This is the more detailed level: NetworkInfo speaks from debug level 1, this one from 2.
    // Returning before the macro spares the cost of formatting a line nobody will see.
    if (m_DebugLevel < 2)
        return;
    KORVA_NETWORK_LOG(false);
}

#undef KORVA_NETWORK_LOG

// For callers that write the line themselves. It asks the same limiter as PeerLineV under the hash
// of kind, but the number of suppressed lines is not passed on.
bool NetworkManager::MayLogAboutPeer(const SystemAddress& peer, const char* kind)
{
    uint32_t suppressed = 0;
    return m_PeerLogLimiter.ShouldLog(peer, LineKind(kind), UDPTransport::GetTime(), suppressed);
}

void NetworkManager::PeerLineV(const SystemAddress& peer, bool error, const Object* context, const char* format, va_list args)
{
    // The limiter first: a suppressed line is not even formatted. The lines it held back are
    // named as the transport's are.
    std::string text;
    // The format is hashed before its arguments are filled in, so lines that differ only in their
    // values count as one kind for that peer.
    if (!m_PeerLogLimiter.FormatLineV(peer, LineKind(format), UDPTransport::GetTime(), text, format, args))
        return;
    if (error)
        ErrorStringObject(text.c_str(), context);
    else
        LogStringObject(text.c_str(), context);
}

void NetworkManager::PeerLine(const SystemAddress& peer, bool error, const Object* context, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PeerLineV(peer, error, context, format, args);
    va_end(args);
}

void NetworkManager::PeerError(const SystemAddress& peer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PeerLineV(peer, true, nullptr, format, args);
    va_end(args);
}

void NetworkManager::PeerInfo(const SystemAddress& peer, const Object* context, const char* format, ...)
{
    // Checked before the limiter, so lines hidden by the debug level do not count against the
    // peer's allowance.
    if (m_DebugLevel < 1)
        return;
    va_list args;
    va_start(args, format);
    PeerLineV(peer, false, context, format, args);
    va_end(args);
}

void NetworkManager::SendToAllNetworkViews(const MessageIdentifier& message, int value)
{
    SendMessageToEveryone(message, MessageData::Int(value));
}

void NetworkManager::SendToAllNetworkViews(const MessageIdentifier& message)
{
    SendMessageToEveryone(message, MessageData());
}

// ---------------------------------------------------------------------------------------------
// Connection life cycle

bool NetworkManager::StartPeer(int connections, int listenPort)
{
    // Both values are narrowed to 16 bits below, where a port of 70000 would silently become 4464.
    // Refusing them here lets the callers report a failure instead.
    if (listenPort < 0 || listenPort > 65535 || connections < 0 || connections > 65535)
        return false;
    SocketDescriptor descriptor(static_cast<uint16_t>(listenPort), nullptr);
    return m_Peer->Startup(static_cast<uint16_t>(connections), 1, &descriptor, 1);
}

// Returns 0 once the peer is listening and -2 when it cannot start. A facilitator or proxy that
// cannot be reached is only logged; the server still runs and 0 is still returned.
int NetworkManager::InitializeServer(int connections, int listenPort, bool useNat)
{
    // Security is kept here, unlike on the client path: InitializeSecurity refuses to run on an
    // active peer, so it and the incoming password are set before this call and must survive it.
    Disconnect(200, false);
    m_MaxConnections = connections;
    if (useNat != m_UseNat)
        SetUseNat(useNat);
    // Two connections are added to the player count, which leaves room for the outgoing ones to
    // the facilitator and the proxy. The sum must fit StartPeer's limit, so 65533 is the largest
    // count that can start.
    if (connections < 0 || !StartPeer(connections + 2, listenPort))
    {
        NetworkError(nullptr, "Failed to initialize network interface. Is the listen port already in use?");
        return -2;
    }
    // The peer has two more slots than this; the limit on incoming connections keeps players from
    // taking them.
    m_Peer->SetMaximumIncomingConnections(static_cast<uint16_t>(connections));
    m_PlayerID = 0;
    m_HighestPlayerID = 0;
    // Disconnect left this mask at 0, with which SendState would skip every view. All 32 groups
    // start enabled, so groups switched off before this call are on again.
    m_SendingGroups = 0xFFFFFFFFu;
    m_ViewIDAllocator.Clear(50, static_cast<uint32_t>(m_MinimumViewIDs), 0, -1);
    // The server needs no request to get view IDs: it allocates a batch for player 0, itself, and
    // feeds it straight into its own pool. Clear must come first, as it resets the allocator.
    m_ViewIDAllocator.FeedAvailableBatchOnServer(m_ViewIDAllocator.AllocateBatch(0));
    m_PeerType = 1;
    NetworkInfo(nullptr, "Running as server. Player ID is 0.");

    if (m_UseNat)
    {
        std::string host;
        // The order within the condition counts: an existing connection is reused, otherwise the
        // address is resolved, then turned into text, and only then is host filled for Connect.
        if (!m_Peer->IsConnected(m_FacilitatorAddress) && (!ResolveFacilitatorAddress() || !EndpointHost(m_FacilitatorAddress, host)
            || !m_Peer->Connect(host.c_str(), m_FacilitatorAddress.port, nullptr, 0, kConnectAttempts, kConnectAttemptInterval)))
            NetworkError(nullptr, "Failed to connect to NAT facilitator\n");
    }

    // Without a proxy the server is ready now and the views are told at once. With one, this
    // method sends no such message and only starts the connection to the proxy.
    if (!m_UseProxy)
    {
        SendToAllNetworkViews(kServerInitialized, 0);
        return 0;
    }
    std::string proxyHost;
    if (!ResolveProxyAddress() || !EndpointHost(m_ProxyAddress, proxyHost)
        || !m_Peer->Connect(proxyHost.c_str(), m_ProxyAddress.port, m_ProxyPassword.c_str(), static_cast<int>(m_ProxyPassword.size()), kConnectAttempts, kConnectAttemptInterval))
        NetworkError(nullptr, "Failed to connect to proxy server at %s.", m_ProxyAddress.ToString().c_str());
    return 0;
}

int NetworkManager::Connect(const std::string& host, int remotePort, int listenPort, const std::string& password)
{
    // Clears m_ConnectPassword among other things. As password is a reference read afterwards, a
    // caller must not pass that member itself but a copy.
    Disconnect(200, true);
    if (!StartPeer(2, listenPort))
    {
        NetworkError(nullptr, "Failed to initialize network connection before connecting.");
        return -2;
    }
    return Connect(host, remotePort, password);
}

// Needs a peer that is already started, since it neither starts nor resets one. A return of 0
// means only that the request went out; m_PeerType is not changed here, so the manager does not
// count as a client yet.
int NetworkManager::Connect(const std::string& host, int remotePort, const std::string& password)
{
    if (m_UseNat)
        SetUseNat(false);
    if (remotePort < 0 || remotePort > 65535)
    {
        NetworkError(nullptr, "Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.");
        return -3;
    }
    if (m_UseProxy)
    {
        std::string proxyHost;
        if (!ResolveProxyAddress() || !EndpointHost(m_ProxyAddress, proxyHost)
            || !m_Peer->Connect(proxyHost.c_str(), m_ProxyAddress.port, m_ProxyPassword.c_str(), static_cast<int>(m_ProxyPassword.size()), kConnectAttempts, kConnectAttemptInterval))
        {
            NetworkError(nullptr, "Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str());
            return -2;
        }
        NetworkInfo(nullptr, "Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str());
        // The connection goes to the proxy, so the real target is remembered here, and its
        // password in m_ConnectPassword. The proxy itself is given m_ProxyPassword.
        m_ServerAddress.SetBinaryAddress(host.c_str(), static_cast<uint16_t>(remotePort));
        if (!password.empty())
            m_ConnectPassword = password;
    }
    else if (!m_Peer->Connect(host.c_str(), static_cast<uint16_t>(remotePort), password.c_str(), static_cast<int>(password.size()), kConnectAttempts, kConnectAttemptInterval))
    {
        NetworkError(nullptr, "Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.");
        return -3;
    }
    NetworkInfo(nullptr, "Running as client. No player ID set yet.");
    return 0;
}

// With several candidate addresses no connection is requested here. Each host is pinged, and
// NetworkUpdate reports failure if the pending flag is still set when the wait runs out.
int NetworkManager::Connect(const HostList& hosts, int remotePort, int listenPort, const std::string& password)
{
    // A single address has nothing to choose between, so it takes the direct path, which also
    // disconnects first. The path below does not.
    if (hosts.size() == 1)
        return Connect(hosts[0], remotePort, listenPort, password);
    if (hosts.empty())
    {
        NetworkError(nullptr, "Empty host IP list given in Connect\n");
        return -4;
    }
    if (!password.empty())
        m_ConnectPassword = password;
    for (const std::string& host : hosts)
    {
        if (host.empty())
            continue;
        // Only the first usable host starts the peer. If it is already active it is kept as it is,
        // and listenPort has no effect.
        if (!m_Peer->IsActive() && !StartPeer(2, listenPort))
        {
            NetworkError(nullptr, "Failed to initialize network connection before connecting.");
            return -2;
        }
        if (remotePort >= 0 && remotePort <= 65535)
            m_Peer->Ping(host.c_str(), static_cast<uint16_t>(remotePort));
        // Set again for each host, so the wait is counted from the last ping. A port out of range
        // sends no ping but still ends in the timeout message.
        m_PingConnectPending = true;
        m_PingConnectStart = static_cast<int64_t>(UDPTransport::GetTime() / 1000);
    }
    return 0;
}

// Ends the session and resets its state; it is also called before a new one starts and from the
// constructor, so it must work on a peer that was never started. Settings such as m_UseProxy,
// m_MaxConnections and the facilitator address are kept.
void NetworkManager::Disconnect(int timeoutMilliseconds, bool resetSecurity)
{
    // The master server interface advertises the manager of the slot only.
    MasterServerInterface* masterServer = GetMasterServerInterfacePtr();
    if (masterServer != nullptr && GetNetworkManagerPtr() == this)
    {
        masterServer->UnregisterHost();
        masterServer->Disconnect();
    }
    // A negative timeout is raised to 0, because the unsigned cast would turn -1 into 4294967295.
    m_Peer->Shutdown(static_cast<uint32_t>(std::max(timeoutMilliseconds, 0)), 0, kPriorityLow);
    // Has to come before m_PeerType is reset below. The type is also what keeps a second
    // Disconnect from sending the message again.
    if (m_PeerType == 1 || m_PeerType == 2)
        SendToAllNetworkViews(kDisconnectedFromServer, kIDDisconnectionNotification);
    if (resetSecurity)
    {
        m_Peer->DisableSecurity();
        m_Peer->SetIncomingPassword(nullptr, 0);
    }
    // Pointers got from GetPlayerEntry are invalid from here on.
    m_Players.clear();
    m_PeerType = 0;
    // A queue paused in the old session would otherwise stay paused, and NetworkUpdate would
    // receive nothing in the next one.
    m_MessageQueueRunning = true;
    m_SendingGroups = 0;
    m_LevelPrefix = 0;
    m_ServerAddress = kUnassignedSystemAddress;
    m_ConnectPassword.clear();
    m_HighestPlayerID = 0;
    m_PlayerID = -1;
    // A time before any clock reading lets SendState send early in the next session instead of
    // waiting from the last one's final send.
    m_LastSendTime = -1.0f;
    m_PingConnectPending = false;
    m_UsedInitIndices.resize(0);
    m_RPCBuffer.clear();
    m_BufferedRPCBytes.clear();
    m_ClientRPCBufferBytes = 0;
    m_DepartedBatches.clear();
    // The views stay in their lists and are used again; only what they know of the old session's
    // players and owner is dropped.
    for (ListNode<NetworkView>* node = m_AllViews.begin(); node != m_AllViews.end(); node = node->GetNext())
        node->GetData()->ClearInitStateAndOwner();
}

// Asks the transport to close the connection; the player's entry in m_Players is not removed here.
void NetworkManager::CloseConnection(int player, bool sendNotification)
{
    const SystemAddress address = GetSystemAddressFromIndex(player);
    if (address == kUnassignedSystemAddress)
    {
        NetworkError(nullptr, "Couldn't close connection because the player is not connected.");
        return;
    }
    m_Peer->CloseConnection(address, sendNotification, 0, kPriorityLow);
}

void NetworkManager::NetworkOnApplicationQuit()
{
    InputManager* input = GetInputManagerPtr();
    // Does nothing unless the input manager confirms the quit, so a session goes on if the request
    // was not carried through. Otherwise the settings that Disconnect keeps are put back to their
    // defaults as well.
    if (input == nullptr || !input->ShouldQuit())
        return;
    Disconnect(100, true);
    m_MinimumViewIDs = 100;
    SetUseNat(false);
    SetFacilitatorAddress(DefaultEndpoint(kDefaultFacilitatorPort));
    m_ConnectionTesterAddress = DefaultEndpoint(kDefaultConnectionTesterPort);
    DestroyConnectionTester();
    m_ConnectionTestStatus = -1;
    m_MaxConnections = 0;
    m_PingThread.WaitForExit(false);
    m_ProxyAddress = DefaultEndpoint(kDefaultProxyPort);
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

// ---------------------------------------------------------------------------------------------
// The frame

void NetworkManager::NetworkUpdate()
{
    PROFILER_AUTO(gNetworkUpdateProfile, nullptr);
    m_DepartedBatchesChecked = false;
    m_Packet = nullptr;
    // With the queue paused m_Packet stays null, so the loop below is skipped while the ping
    // timeout, the services and state sending still run.
    if (m_MessageQueueRunning)
        m_Packet = m_Peer->ReceiveIgnoreRPC();

    // The flag is cleared before the message goes out, so the failure is reported once and not
    // again on each following frame.
    if (m_PingConnectPending && static_cast<int64_t>(UDPTransport::GetTime() / 1000) - m_PingConnectStart >= kPingConnectTimeoutSeconds)
    {
        m_PingConnectPending = false;
        NetworkError(nullptr, "Unable to connect internally to NAT target(s), no response.");
        SendToAllNetworkViews(kConnectionAttemptFailed, -5);
    }

    UpdateServices();

    // Receiving fetches more datagrams as it goes, so a flood would keep this loop busy for
    // ever: the frame stops at its budget and the packets left wait in the transport.
    const double receiveDeadline = GetTimeSinceStartup() + kReceiveBudgetSeconds;
    while (m_Packet != nullptr)
    {
        // ProcessPacket gets only this ID and not the packet, so m_Packet must stay set until it
        // returns. A negative ID is dropped without being handled.
        const int messageID = GetPacketIdentifier(m_Packet->data, m_Packet->length);
        MasterServerInterface* masterServer = GetNetworkManagerPtr() == this ? GetMasterServerInterfacePtr() : nullptr;
        if (masterServer != nullptr && m_Packet->systemAddress == masterServer->GetMasterServerAddress())
            masterServer->ProcessPacket(m_Packet);
        else if (messageID >= 0)
            ProcessPacket(messageID);
        // Reached on each path above, so a packet goes back to the transport whether it was
        // handled or dropped.
        m_Peer->DeallocatePacket(m_Packet);
        m_Packet = nullptr;
        // Tested after the packet is handled, so at least one gets through even when the budget is
        // tiny. The queue flag is read again because a handler may have paused it, and the next
        // packet must then stay in the transport.
        if (!m_MessageQueueRunning || GetTimeSinceStartup() >= receiveDeadline)
            break;
        m_Packet = m_Peer->ReceiveIgnoreRPC();
    }
    m_Packet = nullptr;

    // Asked only now, since a packet handled above may have led to a shutdown.
    if (m_Peer->IsActive())
        SendState();
    TransportSleep(0);
}

void NetworkManager::SendState()
{
    TimeManager* timeManager = GetTimeManagerPtr();
    const float now = static_cast<float>(timeManager != nullptr ? timeManager->GetRealtime() : GetTimeSinceStartup());
    // With no players it returns without touching m_LastSendTime, so the first player to join does
    // not have to wait out an interval.
    if (!(now > 1.0f / m_Sendrate + m_LastSendTime) || m_Players.empty())
        return;
    const SystemAddress own = m_Peer->GetInternalID();
    for (ListNode<NetworkView>* node = m_SyncedViews.begin(); node != m_SyncedViews.end();)
    {
        NetworkView* view = node->GetData();
        node = node->GetNext(); // a send may not unlink the view, but stay safe
        // Each group is one bit of the mask: group 3 is tested with 1u << 3, which is 8.
        if ((m_SendingGroups & (1u << view->GetGroup())) == 0)
            continue;
        // The server passes each view on to everyone but its owner, who is the source of its
        // state. A client sends only the views it owns, and only to the server.
        if (IsServer())
            view->SendToAllButOwner(*this);
        else if (view->GetOwnerAddress() == own)
            view->Send(*this, m_ServerAddress);
    }
    // The time read at the start is stored, so the time spent sending does not lengthen the
    // interval.
    m_LastSendTime = now;
}

// ---------------------------------------------------------------------------------------------
// Settings and queries

void NetworkManager::SetMaxConnections(int connections)
{
    // -1 means "as many as are connected now": with three players in the table the limit becomes
    // 3.
    if (connections == -1)
        connections = static_cast<int>(m_Players.size());
    const int clamped = std::clamp(connections, 0, 65535);
    // The transport takes 16 bits, and without the clamp 70000 would arrive there as 4464.
    m_Peer->SetMaximumIncomingConnections(static_cast<uint16_t>(clamped));
    m_MaxConnections = connections;
}

void NetworkManager::SetMinimumViewIDs(int count)
{
    // Below 1 the client-init's batch count wraps to about 86 million batches.
    if (count < 1)
    {
        NetworkError(nullptr, "The minimum view ID count %d is below 1; using 1.", count);
        count = 1;
    }
    m_MinimumViewIDs = count;
    m_ViewIDAllocator.SetMinimumViewIDs(static_cast<uint32_t>(count));
}

std::string NetworkManager::GetIncomingPassword() const
{
    return m_Peer->GetIncomingPassword();
}

// The password lives in the peer and not in this class. An empty one is passed as null with length
// 0, the same call Disconnect uses to remove it, so IsPasswordProtected then gives false.
void NetworkManager::SetIncomingPassword(const std::string& password)
{
    if (password.empty())
        m_Peer->SetIncomingPassword(nullptr, 0);
    else
        m_Peer->SetIncomingPassword(password.c_str(), static_cast<int>(password.size()));
}

bool NetworkManager::IsPasswordProtected() const
{
    return !m_Peer->GetIncomingPassword().empty();
}

void NetworkManager::InitializeSecurity()
{
    // Encryption has to be settled before the peer starts, so this belongs before
    // InitializeServer, which keeps it.
    if (m_Peer->IsActive())
    {
        NetworkError(nullptr, "You may not be connected when initializing security layer.");
        return;
    }
    m_Peer->InitializeSecurity();
}

void NetworkManager::SetSendingGroupEnabled(int group, bool enabled)
{
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so groups
    // outside 0 to 31 are ignored.
    if (group < 0 || group > 31)
        return;
    if (enabled)
        m_SendingGroups |= 1u << group;
    else
        m_SendingGroups &= ~(1u << group);
}

// Changes the mask of one player's table entry, which MaySendToPlayer reads. It is separate from
// m_SendingGroups and is lost with the entry on Disconnect. A missing player is reported, a group
// out of range is not.
void NetworkManager::SetSendingGroupEnabled(int player, int group, bool enabled)
{
    PlayerTable* entry = GetPlayerEntry(player);
    if (entry == nullptr)
    {
        NetworkError(nullptr, "SetSendingEnabled failed because the player is not connected.");
        return;
    }
    if (group < 0 || group > 31)
        return;
    if (enabled)
    {
        entry->maySendGroups |= 1u << group;
        NetworkInfo(nullptr, "Enabling sending group %d for player %d", group, player);
    }
    else
    {
        entry->maySendGroups &= ~(1u << group);
        NetworkInfo(nullptr, "Disabling sending group %d for player %d", group, player);
    }
}

// The counterpart for incoming traffic: MayReceiveFromPlayer reads this mask.
void NetworkManager::SetReceivingGroupEnabled(int player, int group, bool enabled)
{
    PlayerTable* entry = GetPlayerEntry(player);
    if (entry == nullptr)
    {
        NetworkError(nullptr, "SetReceivingEnabled failed because the player is not connected.");
        return;
    }
    if (group < 0 || group > 31)
        return;
    if (enabled)
        entry->mayReceiveGroups |= 1u << group;
    else
        entry->mayReceiveGroups &= ~(1u << group);
}

bool NetworkManager::MaySend(int group) const
{
    return group >= 0 && group <= 31 && (m_SendingGroups & (1u << group)) != 0;
}

bool NetworkManager::MaySendToPlayer(const SystemAddress& address, int group) const
{
    // The cast only reaches the non-const lookup; the entry is read and not changed.
    const PlayerTable* entry = const_cast<NetworkManager*>(this)->GetPlayerEntry(address);
    if (entry == nullptr)
    {
        NetworkInfo(nullptr, "NetworkPlayer instance not found for address %s, probably not connected", address.ToString().c_str());
        return false;
    }
    return group >= 0 && group <= 31 && (entry->maySendGroups & (1u << group)) != 0;
}

bool NetworkManager::MayReceiveFromPlayer(const SystemAddress& address, int group) const
{
    const PlayerTable* entry = const_cast<NetworkManager*>(this)->GetPlayerEntry(address);
    // An unknown sender is refused like a disabled group, here without a log line.
    return entry != nullptr && group >= 0 && group <= 31 && (entry->mayReceiveGroups & (1u << group)) != 0;
}

// Writes one ID per entry of m_Players with no bound of its own, so the caller's array must have
// room for that many.
void NetworkManager::GetConnections(int* playerIDs) const
{
    for (size_t i = 0; i < m_Players.size(); ++i)
        playerIDs[i] = m_Players[i].playerIndex;
}

// Points into m_Players, so the result must not be kept across a change to the table. Null means
// that no such player is connected.
PlayerTable* NetworkManager::GetPlayerEntry(int playerID)
{
    for (PlayerTable& entry : m_Players)
        if (entry.playerIndex == playerID)
            return &entry;
    return nullptr;
}

PlayerTable* NetworkManager::GetPlayerEntry(const SystemAddress& address)
{
    for (PlayerTable& entry : m_Players)
        if (entry.playerAddress == address)
            return &entry;
    return nullptr;
}

// Gives kUnassignedSystemAddress for an unknown ID, which callers compare against to detect a
// player who is not connected.
SystemAddress NetworkManager::GetSystemAddressFromIndex(int playerID) const
{
    for (const PlayerTable& entry : m_Players)
        if (entry.playerIndex == playerID)
            return entry.playerAddress;
    return kUnassignedSystemAddress;
}

int NetworkManager::GetIndexFromSystemAddress(const SystemAddress& address) const
{
    for (const PlayerTable& entry : m_Players)
        if (entry.playerAddress == address)
            return entry.playerIndex;
    // The same value m_PlayerID holds while disconnected, so it cannot be mistaken for the
    // server's 0.
    return -1;
}

SystemAddress NetworkManager::GetPlayerAddress() const
{
    return m_Peer->GetInternalID();
}

std::string NetworkManager::GetIPAddress() const
{
    // An inactive peer gives an empty string, and GetPort gives 0 in the same case. The false
    // argument leaves the port out of the text.
    return m_Peer->IsActive() ? m_Peer->GetInternalID().ToString(false) : std::string();
}

int NetworkManager::GetPort() const
{
    return m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0;
}

std::string NetworkManager::GetExternalIP() const
{
    return m_Peer->GetExternalID(kUnassignedSystemAddress).ToString(false);
}

int NetworkManager::GetExternalPort() const
{
    return m_Peer->GetExternalID(kUnassignedSystemAddress).port;
}

std::string NetworkManager::GetGUID() const
{
    return m_Peer->GetGuidFromSystemAddress(kUnassignedSystemAddress).ToString();
}

std::string NetworkManager::GetIPAddress(int player) const
{
    // Player -2 stands for this server as seen through its proxy, so the proxy's address is given.
    // Without a proxy, or on a client, -2 is looked up like any other ID.
    if (player == -2 && IsServer() && m_UseProxy)
        return m_ProxyAddress.ToString(false);
    const SystemAddress address = GetSystemAddressFromIndex(player);
    return address == kUnassignedSystemAddress ? std::string() : address.ToString(false);
}

int NetworkManager::GetPort(int player) const
{
    if (player == -2 && IsServer() && m_UseProxy)
        return m_RelayPort;
    const SystemAddress address = GetSystemAddressFromIndex(player);
    return address == kUnassignedSystemAddress ? 0 : address.port;
}

std::string NetworkManager::GetGUID(int player) const
{
    if (player == -2 && IsServer() && m_UseProxy)
        return m_Peer->GetGuidFromSystemAddress(m_ProxyAddress).ToString();
    const SystemAddress address = GetSystemAddressFromIndex(player);
    if (address == kUnassignedSystemAddress)
        return "0";
    return m_Peer->GetGuidFromSystemAddress(address).ToString();
}

double NetworkManager::GetTime() const
{
    // The transport's clock counts in thousandths, so 1500 becomes 1.5. Dividing as double keeps
    // the fraction.
    return static_cast<double>(UDPTransport::GetTime()) / 1000.0;
}

uint64_t NetworkManager::GetTimestamp() const
{
    return UDPTransport::GetTime();
}

int NetworkManager::GetLastPing(int player) const
{
    return m_Peer->GetLastPing(GetSystemAddressFromIndex(player));
}

// The last measured round trip, as scripts have always been given it.
int NetworkManager::GetAveragePing(int player) const
{
    return m_Peer->GetLastPing(GetSystemAddressFromIndex(player));
}

// A client has one connection to report, so index is ignored there. On a server it is a position
// in m_Players and not a player ID: with players 1 and 4 connected, index 1 means player 4.
std::string NetworkManager::GetStats(int index) const
{
    TransportStatistics statistics;
    if (IsClient())
        return m_Peer->GetStatistics(m_ServerAddress, statistics) ? StatisticsToString(statistics) : std::string();
    if (IsServer() && index >= 0 && static_cast<size_t>(index) < m_Players.size())
    {
        std::string text = Format("Player %d\n", index);
        // If the transport has no figures for the player, the heading line is returned alone.
        if (m_Peer->GetStatistics(m_Players[index].playerAddress, statistics))
            text += StatisticsToString(statistics);
        return text;
    }
    return std::string();
}

void NetworkManager::SetSimulation(int level)
{
    const SimulationLevel row = GetSimulationLevel(level);
    m_Peer->ApplyNetworkSimulator(row.maxBytesPerSecond, row.minExtraPing, row.extraPingVariance);
}

void NetworkManager::SetAssetToPrefab(const AssetToPrefab& map)
{
    m_AssetToPrefab = map;
    RebuildPrefabToAsset();
}

void NetworkManager::RebuildPrefabToAsset()
{
    // Cleared first so that no pair of an earlier map survives. If two assets name the same
    // prefab, the one visited last wins.
    m_PrefabToAsset.clear();
    for (AssetToPrefab::const_iterator i = m_AssetToPrefab.begin(); i != m_AssetToPrefab.end(); ++i)
        m_PrefabToAsset[i->second] = i->first;
}

// For callers that know the manager exists. The pointer form below suits those that must test for
// it or, as Disconnect does, ask whether a manager is the registered one.
NetworkManager& GetNetworkManager()
{
    return static_cast<NetworkManager&>(GetManagerFromContext(ManagerContext::kNetworkManager));
}

NetworkManager* GetNetworkManagerPtr()
{
    return static_cast<NetworkManager*>(GetManagerPtrFromContext(ManagerContext::kNetworkManager));
}

IMPLEMENT_CLASS(NetworkManager)
IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)

IMPLEMENT_REGISTER_CLASS(NetworkManager, &NetworkManager::InitializeClass, nullptr, &NetworkManager::CleanupClass)
