// NetworkManager: the global manager with class ID 149 (manager slot 13) that runs a multiplayer
// game as server or client over one transport peer: hosting and joining, the handshake that
// gives a client its player ID and first view-ID batches, the per-frame receive loop and its
// dispatch, paced state sending, the player table, the view registry and view-ID distribution,
// and the script notifications. Its stored form holds the send rate, the debug level and the
// asset-to-prefab map.
#pragma once

#include "External/UDPTransport/PeerGUID.h"
#include "External/UDPTransport/SystemAddress.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Network/NetworkViewIDAllocator.h"
#include "Runtime/Network/PeerLogLimiter.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_bitset.h"

#include <cstdarg>
#include <deque>
#include <map>
#include <string>
#include <vector>

class ConnectionTester;
class Ping;
class MessageIdentifier;
class NetworkView;
struct NetworkMessageInfo;
class Object;
class Quaternionf;
class Transform;
class Vector3f;
namespace Korva { class GameObject; }
namespace UDPTransport
{
class BitStream;
class NatPunchthroughClient;
class TransportPeer;
struct Packet;
struct RPCParameters;
}

// One connected player as the manager keeps it.
struct PlayerTable
{
    int playerIndex = -1;
    int initIndex = 0;
    UDPTransport::SystemAddress playerAddress;
    uint32_t mayReceiveGroups = 0xFFFFFFFFu;
    uint32_t maySendGroups = 0xFFFFFFFFu;
    bool isDisconnected = false;
    bool relayed = false;
    std::string guid;
    // What the server holds for this player, counted against the bounds below.
    uint32_t viewIDBatches = 0;
};

// One call of the server's RPC buffer, replayed to every player who joins later.
struct BufferedRPC
{
    std::string name;
    NetworkViewID viewID; // the zero view ID for relayed instantiates
    int sender = 0;
    uint32_t group = 0;
    std::vector<uint8_t, stl_allocator<uint8_t, kMemNetworkId> > stream; // bytes rounded up from the bits
    uint64_t source = 0; // what its bytes count against: the caller's IP, or the server's own share
    size_t CountedBytes() const;
};

// The simulated network levels scripts choose from; any other value turns the simulator off.
enum NetworkSimulation
{
    kNoSimulation = 0,
    kBroadband = 1,
    kDSL = 2,
    kISDN = 3,
    kDialUp = 4,
};

// The stored asset GUID: four words named as the stored form names them.
struct NetworkAssetGUID
{
    KorvaGUID guid;
    static const char* GetTypeString() { return "GUID"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(guid.data[0], "data[0]");
        transfer.Transfer(guid.data[1], "data[1]");
        transfer.Transfer(guid.data[2], "data[2]");
        transfer.Transfer(guid.data[3], "data[3]");
    }
    bool operator<(const NetworkAssetGUID& other) const { return guid < other.guid; }
    bool operator==(const NetworkAssetGUID& other) const { return guid == other.guid; }
};

class NetworkManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(NetworkManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<PlayerTable, stl_allocator<PlayerTable, kMemNetworkId> > PlayerAddresses;
    typedef std::map<NetworkAssetGUID, PPtr<Korva::GameObject>, std::less<NetworkAssetGUID>, stl_allocator<std::pair<const NetworkAssetGUID, PPtr<Korva::GameObject> >, kMemNetworkId> > AssetToPrefab;
    typedef std::map<PPtr<Korva::GameObject>, NetworkAssetGUID, std::less<PPtr<Korva::GameObject> >, stl_allocator<std::pair<const PPtr<Korva::GameObject>, NetworkAssetGUID>, kMemNetworkId> > PrefabToAsset;
    typedef std::vector<std::string, stl_allocator<std::string, kMemNetworkId> > HostList;

    NetworkManager(MemLabelId label, ObjectCreationMode mode);
    ~NetworkManager() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // Connection life cycle; results 0 success, -2 peer not started or request not issued,
    // -3 request refused by the transport, -4 empty host list.
    int InitializeServer(int connections, int listenPort, bool useNat);
    int Connect(const std::string& host, int remotePort, int listenPort, const std::string& password);
    int Connect(const std::string& host, int remotePort, const std::string& password);
    int Connect(const HostList& hosts, int remotePort, int listenPort, const std::string& password);
    // NAT punch-through to a server known by its GUID, through the facilitator.
    int Connect(const UDPTransport::PeerGUID& serverGUID, int listenPort, const std::string& password);
    void Disconnect(int timeoutMilliseconds, bool resetSecurity = true);
    void CloseConnection(int player, bool sendNotification);

    void NetworkUpdate() override;
    void NetworkOnApplicationQuit() override;

    // Settings and queries.
    int GetPeerType() const { return m_PeerType; }
    bool IsServer() const { return m_PeerType == 1; }
    bool IsClient() const { return m_PeerType == 2; }
    int GetPlayerID() const { return m_PlayerID; }
    int GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int level) { m_DebugLevel = level; }
    float GetSendRate() const { return m_Sendrate; }
    void SetSendRate(float rate) { m_Sendrate = rate; }
    float GetLastSendTime() const { return m_LastSendTime; }
    int GetLevelPrefix() const { return m_LevelPrefix; }
    void SetLevelPrefix(int prefix) { m_LevelPrefix = prefix; }
    bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
    int GetMaxConnections() const { return m_MaxConnections; }
    void SetMaxConnections(int connections);
    int GetMinimumViewIDs() const { return m_MinimumViewIDs; }
    void SetMinimumViewIDs(int count);
    bool GetUseNat() const { return m_UseNat; }
    // The punch-through plug-in is attached exactly while NAT is on.
    void SetUseNat(bool enabled);
    std::string GetIncomingPassword() const;
    void SetIncomingPassword(const std::string& password);
    bool IsPasswordProtected() const;
    void InitializeSecurity();
    UDPTransport::TransportPeer* GetPeer() const { return m_Peer; }
    const UDPTransport::SystemAddress& GetServerAddress() const { return m_ServerAddress; }
    bool GetUseProxy() const { return m_UseProxy; }
    const UDPTransport::SystemAddress& GetProxyAddress() const { return m_ProxyAddress; }

    // Group filters; groups are 0 to 31.
    void SetSendingGroupEnabled(int group, bool enabled);
    void SetSendingGroupEnabled(int player, int group, bool enabled);
    void SetReceivingGroupEnabled(int player, int group, bool enabled);
    bool MaySend(int group) const;
    bool MaySendToPlayer(const UDPTransport::SystemAddress& address, int group) const;
    bool MayReceiveFromPlayer(const UDPTransport::SystemAddress& address, int group) const;

    // The player table.
    int GetConnectionCount() const { return static_cast<int>(m_Players.size()); }
    void GetConnections(int* playerIDs) const;
    const PlayerAddresses& GetPlayerAddresses() const { return m_Players; }
    PlayerTable* GetPlayerEntry(int playerID);
    PlayerTable* GetPlayerEntry(const UDPTransport::SystemAddress& address);
    UDPTransport::SystemAddress GetSystemAddressFromIndex(int playerID) const;
    int GetIndexFromSystemAddress(const UDPTransport::SystemAddress& address) const;

    // Addresses and identity; texts are dotted IPv4 without the port.
    UDPTransport::SystemAddress GetPlayerAddress() const;
    std::string GetIPAddress() const;
    int GetPort() const;
    std::string GetExternalIP() const;
    int GetExternalPort() const;
    std::string GetGUID() const;
    std::string GetIPAddress(int player) const;
    int GetPort(int player) const;
    std::string GetGUID(int player) const;

    // The transport clock: seconds as scripts read it, milliseconds as messages carry it.
    double GetTime() const;
    uint64_t GetTimestamp() const;

    int GetLastPing(int player) const;
    int GetAveragePing(int player) const;
    std::string GetStats(int index) const;
    void SetSimulation(int level);

    // The outside services: NAT facilitator, relay proxy and connection tester. An endpoint
    // whose IP is 0 is resolved from its default host when it is needed; there is no default
    // host, so scripts set the IP.
    static const char* const kDefaultFacilitatorHost;
    static const char* const kDefaultProxyHost;
    static const char* const kDefaultConnectionTesterHost;
    UDPTransport::SystemAddress GetFacilitatorAddress(bool resolve);
    // The punch-through plug-in takes attempts only from this facilitator.
    void SetFacilitatorAddress(const UDPTransport::SystemAddress& address);
    bool ResolveFacilitatorAddress();
    bool ResolveProxyAddress();
    // A master-server redirect moves the facilitator; losing the old one is not reported.
    void SwapFacilitatorID(const UDPTransport::SystemAddress& newAddress);
    void SetOldMasterServerAddress(const UDPTransport::SystemAddress& address) { m_OldMasterAddress = address; }
    void SetProxyAddress(const UDPTransport::SystemAddress& address) { m_ProxyAddress = address; }
    void SetUseProxy(bool enabled) { m_UseProxy = enabled; }
    const std::string& GetProxyPassword() const { return m_ProxyPassword; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    uint16_t GetRelayPort() const { return m_RelayPort; }
    // The connection test's result (see ConnectionTester.h); a cached result is returned
    // until a new test is forced.
    int TestConnection(bool forceNATTest, bool forceNewTest);
    void SetConnTesterAddress(const UDPTransport::SystemAddress& address);
    const UDPTransport::SystemAddress& GetConnTesterAddress() const { return m_ConnectionTesterAddress; }
    int GetConnectionTestStatus() const { return m_ConnectionTestStatus; }
    ConnectionTester* GetConnectionTester() const { return m_ConnectionTester; }

    // Takes a reference to the ping and measures it on the ping thread, at once when the
    // thread is idle, otherwise from a later update, one at a time.
    void PingWrapper(Ping* ping);
    size_t GetQueuedPingCount() const { return m_PingQueue.size(); }

    // The stored prefab of every network-instantiable asset and its reverse.
    void SetAssetToPrefab(const AssetToPrefab& map);
    const AssetToPrefab& GetAssetToPrefab() const { return m_AssetToPrefab; }
    const PrefabToAsset& GetPrefabToAsset() const { return m_PrefabToAsset; }

    // The view registry.
    void AddNetworkView(ListNode<NetworkView>& node);
    void AddNonSyncNetworkView(ListNode<NetworkView>& node);
    void AddAllNetworkView(ListNode<NetworkView>& node);
    NetworkView* ViewIDToNetworkView(const NetworkViewID& viewID);
    // The same lookup for a message of this peer: the not-found line goes through the limiter.
    NetworkView* ViewIDToNetworkView(const NetworkViewID& viewID, const UDPTransport::SystemAddress& peer);
    // The lookup without any line.
    NetworkView* FindNetworkView(const NetworkViewID& viewID);
    NetworkViewID NetworkViewToViewID(const NetworkView* view) const;
    int GetValidInitIndex();
    NetworkViewID AllocateViewID();
    int GetNetworkViewIDOwner(const NetworkViewID& viewID) const;
    bool WasViewIdAllocatedByMe(const NetworkViewID& viewID) const;
    bool WasViewIdAllocatedByPlayer(const NetworkViewID& viewID, int player) const;
    const NetworkViewIDAllocator& GetViewIDAllocator() const { return m_ViewIDAllocator; }
    const dynamic_bitset& GetUsedInitIndices() const { return m_UsedInitIndices; }

    // Logging helpers gated by the debug level: errors and warnings always, info from 1, log at 2.
    void NetworkError(const Object* context, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    void NetworkWarning(const Object* context, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    void NetworkInfo(const Object* context, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    void NetworkLog(const Object* context, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    // Every line a peer can cause, one for each message it sends, goes through the limiter:
    // one line per peer, kind of line and window (PeerLogLimiter), the lines held back counted
    // on the next one, so a flood cannot flood the log. A line's kind is its format.
    void PeerLine(const UDPTransport::SystemAddress& peer, bool error, const Object* context, const char* format, ...) __attribute__((format(printf, 5, 6)));
    void PeerLineV(const UDPTransport::SystemAddress& peer, bool error, const Object* context, const char* format, va_list args);
    void PeerError(const UDPTransport::SystemAddress& peer, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // An informational line (debug level 1 and above) about a refused message of this peer.
    void PeerInfo(const UDPTransport::SystemAddress& peer, const Object* context, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // Whether a line of this kind about this peer may be written now (the same guard, for lines
    // written by other means).
    bool MayLogAboutPeer(const UDPTransport::SystemAddress& peer, const char* kind);

    // What one peer may make the server hold. A player who reaches a bound gets its further
    // requests refused with a log line; the other players are not affected.
    // View-ID batches per player beyond those of its handshake: 4,096 batches of the default
    // size 50 are 204,800 view IDs, more than any game makes in a session.
    static constexpr uint32_t kMaxViewIDBatchesPerPlayer = 4096;
    // Buffered RPC bytes per source address (every player who ever called from that IP,
    // departed ones included, since their calls stay), of the server's own calls, and of all
    // clients together; each call counts its parameter bytes, its name and kBufferedRPCOverhead.
    static constexpr size_t kMaxBufferedRPCBytesPerAddress = 8u << 20;
    static constexpr size_t kMaxBufferedRPCBytes = 32u << 20;
    static constexpr size_t kBufferedRPCOverhead = 64;
    // The longest a frame spends on received packets; the rest wait for the next frame.
    static constexpr double kReceiveBudgetSeconds = 0.02;

    // The script notification to every active game object, with or without its argument.
    virtual void SendToAllNetworkViews(const MessageIdentifier& message, int value);
    virtual void SendToAllNetworkViews(const MessageIdentifier& message);

    // The engine RPCs that move view-ID batches; the transport calls them by name.
    static void RPCRequestViewIDBatch(UDPTransport::RPCParameters* parameters);
    static void RPCReceiveViewIDBatch(UDPTransport::RPCParameters* parameters);

    // Remote procedure calls. Modes: bits 0-1 the receivers (0 server, 1 others, 2 all, 3 one
    // player), bit 2 buffered. Every call goes high priority, reliable ordered, on channel 0.
    typedef void (*RPCFunction)(UDPTransport::RPCParameters* parameters);
    void RegisterRPC(const char* name, RPCFunction function);
    // Script RPC names are registered with every manager, those made later included.
    static void RegisterScriptRPCWithAllManagers(const char* name, RPCFunction function);
    static NetworkManager* FindManagerOfPeer(const UDPTransport::TransportPeer* peer);
    void PerformRPC(const std::string& name, int mode, UDPTransport::BitStream& stream, const NetworkViewID& viewID, uint32_t group);
    void PerformRPCSpecificTarget(const char* name, const PlayerTable& target, UDPTransport::BitStream& stream, uint32_t group);
    void BroadcastRPC(const char* name, const UDPTransport::BitStream* stream, int priority, const UDPTransport::SystemAddress& excluded, const uint64_t* timestamp, uint32_t group);
    void PeformRPCRelayAll(const char* name, int mode, const NetworkViewID& viewID, uint32_t group, uint64_t timestamp, const UDPTransport::SystemAddress& sender, UDPTransport::BitStream& stream);
    // The requester is the player who asked for the relay; lines about its call are limited.
    void PerformRPCRelaySpecific(const char* name, UDPTransport::BitStream& stream, int targetPlayer, const UDPTransport::SystemAddress& requester);
    // False, with a log line, when the call would pass its source's bound (the caller's IP, or
    // the server's own share) or the clients' total.
    bool AddRPC(const std::string& name, int sender, const NetworkViewID& viewID, uint32_t group, const UDPTransport::BitStream& stream);
    void SendRPCBuffer(const PlayerTable& player);
    // Player -1: every player; the zero view ID: every view. A client asks the server.
    void RemoveRPCs(int player, const NetworkViewID& viewID, uint32_t groupMask);
    typedef std::vector<BufferedRPC, stl_allocator<BufferedRPC, kMemNetworkId> > RPCBuffer;
    const RPCBuffer& GetRPCBuffer() const { return m_RPCBuffer; }

    // Network instantiate and destroy.
    Object* Instantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation, uint32_t group);
    void DestroyDelayed(const NetworkViewID& viewID);
    void DestroyPlayerObjects(int playerID);
    static void RPCNetworkInstantiate(UDPTransport::RPCParameters* parameters);
    static void RPCNetworkDestroy(UDPTransport::RPCParameters* parameters);

    // The highest batch a server hands out: every ID of it still has a wire form.
    uint32_t GetLastWritableBatch() const;

private:
    bool StartPeer(int connections, int listenPort);
    void ProcessPacket(int messageID);
    void MsgNewConnection(const UDPTransport::SystemAddress* proxiedClient);
    void MsgClientInit();
    void MsgStateUpdate(const UDPTransport::SystemAddress& originator);
    void MsgClientDidDisconnect(const UDPTransport::SystemAddress& address);
    void HandleDisconnection(int messageID);
    void FailToConnect(int code);
    void MsgRemoveRPCs();
    void MsgNatOutcome(int messageID);
    void MsgProxyRelayed();
    void MsgProxyInitAnswer();
    void StartPingThread(Ping* ping, ThreadPriority priority);
    void StopServices();
    // The connection tester's frame and the next queued ping.
    void UpdateServices();
    void DestroyConnectionTester();
    void CopyPacketToScratchStream();
    void SendState();
    void RebuildPrefabToAsset();
    bool AllocateClientBatches(int player, uint32_t count, std::vector<uint32_t, stl_allocator<uint32_t, kMemNetworkId> >& batches);
    // Gives the batches of departed players back once no live view and no buffered call names
    // an ID of theirs: view IDs a later joiner may still see are never handed out twice.
    void ReleaseDepartedBatches();
    // The batches of the allocated view IDs that buffered calls name, instantiated views included.
    void CollectBufferedBatches(std::vector<uint32_t, stl_allocator<uint32_t, kMemTempAllocId> >& batches) const;
    // Refused: the parameters themselves are malformed, so nobody should get them.
    Object* NetworkInstantiateImpl(UDPTransport::BitStream& stream, const UDPTransport::SystemAddress& sender, uint64_t timestamp, bool* refused = nullptr);
    bool SendRPCTo(const char* name, const UDPTransport::BitStream* stream, int priority, const UDPTransport::SystemAddress& target, const uint64_t* timestamp, bool relayed);
    void DestroyViewObject(NetworkView& view);
    // A line about an instantiate: through the limiter when a peer sent it.
    void InstantiateError(const UDPTransport::SystemAddress& sender, const Object* context, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // OnNetworkInstantiate of every script of the clone, depth first.
    void CallNetworkInstantiate(const UDPTransport::SystemAddress& sender, Transform& transform, NetworkMessageInfo& info);

    bool m_MessageQueueRunning = true;
    float m_Sendrate = 15.0f;
    float m_LastSendTime = -1.0f;
    int m_PeerType = 0;
    int m_PlayerID = -1;
    int m_HighestPlayerID = 0;
    int m_MinimumViewIDs = 100;
    UDPTransport::TransportPeer* m_Peer = nullptr;
    UDPTransport::Packet* m_Packet = nullptr;
    int m_LevelPrefix = 0;
    UDPTransport::BitStream* m_ScratchStream = nullptr;
    UDPTransport::SystemAddress m_ServerAddress;
    std::string m_ConnectPassword;
    UDPTransport::PeerGUID m_ServerGUID;
    List<NetworkView> m_SyncedViews;
    List<NetworkView> m_NonSyncedViews;
    List<NetworkView> m_AllViews;
    PlayerAddresses m_Players;
    int m_DebugLevel = 0;
    NetworkViewIDAllocator m_ViewIDAllocator;
    uint32_t m_SendingGroups = 0;
    bool m_UseNat = false;
    UDPTransport::NatPunchthroughClient* m_NatPunchthrough = nullptr;
    UDPTransport::SystemAddress m_FacilitatorAddress;
    bool m_PingConnectPending = false;
    int64_t m_PingConnectStart = 0;
    UDPTransport::SystemAddress m_OldMasterAddress;
    UDPTransport::SystemAddress m_OldFacilitatorAddress;
    dynamic_bitset m_UsedInitIndices;
    ConnectionTester* m_ConnectionTester = nullptr;
    int m_ConnectionTestStatus = -1;
    UDPTransport::SystemAddress m_ConnectionTesterAddress;
    int m_MaxConnections = 0;
    Thread m_PingThread;
    std::deque<Ping*, stl_allocator<Ping*, kMemNetworkId> > m_PingQueue;
    UDPTransport::SystemAddress m_ProxyAddress;
    bool m_UseProxy = false;
    std::string m_ProxyPassword;
    uint16_t m_RelayPort = 0;
    AssetToPrefab m_AssetToPrefab;
    PrefabToAsset m_PrefabToAsset;
    RPCBuffer m_RPCBuffer;
    // The RPC buffer's bytes as its bounds count them: per source (a client's IP, or the
    // server's own calls), and of the clients' calls.
    static constexpr uint64_t kOwnRPCSource = uint64_t(1) << 32;
    struct SourceBuffer
    {
        size_t bytes = 0;
        bool refusing = false; // its refusal was logged; logged again once room is made
    };
    std::map<uint64_t, SourceBuffer, std::less<uint64_t>, stl_allocator<std::pair<const uint64_t, SourceBuffer>, kMemNetworkId> > m_BufferedRPCBytes;
    size_t m_ClientRPCBufferBytes = 0;
    // Batches of players who left, waiting to be given back; checked at most once a frame.
    std::vector<uint32_t, stl_allocator<uint32_t, kMemNetworkId> > m_DepartedBatches;
    bool m_DepartedBatchesChecked = false;
    PeerLogLimiter m_PeerLogLimiter;
};

NetworkManager& GetNetworkManager();
NetworkManager* GetNetworkManagerPtr();

template<class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab", (TransferMetaFlags)1);
}
