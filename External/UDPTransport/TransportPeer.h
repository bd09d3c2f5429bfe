// The UDP peer of multiplayer networking: connections over one socket, each with its own
// reliability layer, an update thread that reads the socket, resends, pings and times out,
// and an incoming queue the main thread takes packets from. Remote procedure calls by name or
// index, time stamps shifted into the receiver's clock, plug-ins and a network simulator sit
// on top. Every datagram is untrusted: it is checked before anything is allocated for it, and
// from an address without a connection only a connection request or a ping counts. A
// connection exists only once the requester has echoed the host's handshake cookie, and every
// datagram of it carries the connection's random session token, so a third party that only
// knows a player's address can neither connect in its name nor speak for it; every answer to a
// request carries the requester's random nonce, so that nobody who only knows the host's
// address can answer for it. Every line a peer or a stranger can cause is rate-limited.
#pragma once

#include "External/UDPTransport/HandshakeCookie.h"
#include "External/UDPTransport/MessageIdentifiers.h"
#include "External/UDPTransport/PeerGUID.h"
#include "External/UDPTransport/ReliabilityLayer.h"
#include "External/UDPTransport/SystemAddress.h"
#include "External/UDPTransport/TransportTime.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Network/PeerLogLimiter.h"
#include "Runtime/Threads/PlatformThread.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class Thread;

namespace UDPTransport
{
class BitStream;
class NetworkSimulator;
class TransportPlugin;
struct TransportStatistics;

struct Packet
{
    SystemAddress systemAddress;
    PeerGUID guid;
    uint32_t length = 0;
    uint32_t bitSize = 0;
    uint8_t* data = nullptr;
    bool pooled = false; // the peer's to keep for the next packet once released
};

struct SocketDescriptor
{
    uint16_t port = 0;
    std::string hostAddress; // empty: every interface

    SocketDescriptor() = default;
    SocketDescriptor(uint16_t localPort, const char* host) : port(localPort), hostAddress(host != nullptr ? host : "") {}
};

// Objects that member-function calls are addressed to.
typedef uint16_t NetworkID;
const NetworkID kUnassignedNetworkID = 0xFFFF;

class NetworkIDManager
{
public:
    void Register(NetworkID id, void* object) { m_Objects[id] = object; }
    void Unregister(NetworkID id) { m_Objects.erase(id); }
    void* Find(NetworkID id) const;

private:
    std::map<NetworkID, void*, std::less<NetworkID>, stl_allocator<std::pair<const NetworkID, void*>, kMemNetworkId> > m_Objects;
};

class TransportPeer;

struct RPCParameters
{
    const uint8_t* input = nullptr; // null when the call carries no parameter bits
    uint32_t numberOfBitsOfData = 0;
    SystemAddress sender;
    TransportPeer* recipient = nullptr;
    uint64_t remoteTimestamp = 0; // in the receiver's clock; 0 without a time stamp
    const char* functionName = nullptr;
    BitStream* replyToSender = nullptr;
};

typedef void (*RPCFunction)(RPCParameters* parameters);
typedef void (*RPCMemberFunction)(void* object, RPCParameters* parameters);

// The longest RPC name, in characters.
const uint32_t kMaxRPCNameLength = 256;
const uint8_t kUndefinedRPCIndex = 255;

class TransportPeer
{
public:
    TransportPeer();
    virtual ~TransportPeer();
    TransportPeer(const TransportPeer&) = delete;
    TransportPeer& operator=(const TransportPeer&) = delete;

    // One socket is bound to the first descriptor's address and port (0: any free port).
    bool Startup(uint16_t maxConnections, int threadSleepMilliseconds, const SocketDescriptor* descriptors, unsigned descriptorCount, ThreadPriority threadPriority = kNormalPriority);
    // With a wait, every connection is told of the disconnection and given that long to
    // acknowledge it; without, the peer goes silent.
    void Shutdown(uint32_t waitMilliseconds, uint8_t orderingChannel = 0, PacketPriority notificationPriority = kPriorityLow);
    bool IsActive() const { return m_Active.load(std::memory_order_acquire); }

    // Sends the connection request `sendAttempts` times, `attemptIntervalMilliseconds` apart,
    // until the host answers; the outcome arrives as a packet (14, or 15, 16, 18, 21, 23).
    bool Connect(const char* host, uint16_t port, const char* password, int passwordLength, unsigned sendAttempts = 12, unsigned attemptIntervalMilliseconds = 500, uint32_t timeoutMilliseconds = 0);
    void CloseConnection(const SystemAddress& target, bool sendNotification, uint8_t orderingChannel = 0, PacketPriority notificationPriority = kPriorityLow);
    bool IsConnected(const SystemAddress& address, bool includeInProgress = false, bool includeDisconnecting = false) const;
    // Broadcast sends to every connection but `target`. False, with the reason logged once, when
    // a connection's send queue has no room for the message (its bound is lower while the peer
    // holds our messages back); a broadcast is false when any connection refused it. Nothing
    // refused is sent later.
    bool Send(const BitStream* stream, PacketPriority priority, PacketReliability reliability, char orderingChannel, const SystemAddress& target, bool broadcast);
    bool Send(const char* data, int length, PacketPriority priority, PacketReliability reliability, char orderingChannel, const SystemAddress& target, bool broadcast);

    virtual Packet* Receive();
    virtual Packet* ReceiveIgnoreRPC();
    void DeallocatePacket(Packet* packet);

    void RegisterAsRemoteProcedureCall(const char* name, RPCFunction function);
    void RegisterClassMemberRPC(const char* name, RPCMemberFunction function);
    void UnregisterAsRemoteProcedureCall(const char* name);
    void SetNetworkIDManager(NetworkIDManager* manager) { m_NetworkIDManager = manager; }
    bool RPC(const char* name, const BitStream* parameters, PacketPriority priority, PacketReliability reliability, char orderingChannel, const SystemAddress& target, bool broadcast, const uint64_t* includedTimestamp, NetworkID networkID, BitStream* replyFromTarget);
    // A proxy target other than the unassigned address puts the proxy type (and, for 134, the
    // target's address) in front of the call.
    bool RPC(const char* name, const BitStream* parameters, PacketPriority priority, PacketReliability reliability, char orderingChannel, const SystemAddress& target, bool broadcast, const uint64_t* includedTimestamp, NetworkID networkID, BitStream* replyFromTarget, uint8_t proxyType, const SystemAddress& proxyTarget);
    // Runs an RPC packet (11, or 27 and a time stamp then 11); null on success, else the error.
    virtual const char* HandleRPCPacket(const char* data, int length, const SystemAddress& sender);

    // An unconnected ping; the answer arrives as a packet 28 with the time the ping left. The ping
    // is padded to the size of its answer, and only a ping of that size is answered.
    bool Ping(const char* host, uint16_t port, bool onlyReplyOnAcceptingConnections = false);
    // Round trips of a connection in milliseconds; -1 for an unknown address.
    int GetLastPing(const SystemAddress& address) const;
    int GetAveragePing(const SystemAddress& address) const;
    int GetLowestPing(const SystemAddress& address) const;
    void SetOccasionalPing(bool doPing) { m_OccasionalPing.store(doPing, std::memory_order_release); }

    SystemAddress GetInternalID(const SystemAddress& address = kUnassignedSystemAddress) const;
    // Our address as `target` sees it.
    SystemAddress GetExternalID(const SystemAddress& target) const;
    // The unassigned address gives our own GUID.
    PeerGUID GetGuidFromSystemAddress(const SystemAddress& address) const;
    SystemAddress GetSystemAddressFromGuid(const PeerGUID& guid) const;

    void SetIncomingPassword(const char* password, int length);
    void GetIncomingPassword(char* password, int* length) const;
    std::string GetIncomingPassword() const;
    // The security switch: peers whose switches differ refuse each other (21). The datagrams
    // themselves are not encrypted.
    void InitializeSecurity() { m_SecurityEnabled.store(true, std::memory_order_release); }
    void DisableSecurity() { m_SecurityEnabled.store(false, std::memory_order_release); }
    void SetMaximumIncomingConnections(uint16_t count) { m_MaximumIncomingConnections.store(count, std::memory_order_release); }
    uint16_t GetMaximumIncomingConnections() const { return m_MaximumIncomingConnections.load(std::memory_order_acquire); }
    uint16_t GetMaximumNumberOfPeers() const { return m_MaximumConnections; }
    uint16_t NumberOfConnections() const;
    bool GetConnectionList(std::vector<SystemAddress>& addresses) const;
    // A connection that hears nothing for this long is lost (20); the default is 10 s.
    void SetTimeoutTime(uint32_t milliseconds, const SystemAddress& target);

    void ApplyNetworkSimulator(double maxSendBytesPerSecond, uint16_t minExtraPing, uint16_t extraPingVariance);
    void SetSimulatedLossAndReordering(float lossFraction, float reorderFraction, uint32_t seed = 1);
    bool IsNetworkSimulatorActive() const;
    bool GetStatistics(const SystemAddress& address, TransportStatistics& statistics) const;

    void AttachPlugin(TransportPlugin* plugin);
    void DetachPlugin(TransportPlugin* plugin);
    // Packets a plug-in makes for the application: allocated here, released with
    // DeallocatePacket, and received like any other once pushed.
    Packet* AllocatePacket(size_t length);
    void PushBackPacket(Packet* packet, bool pushAtHead);

    // Reads one datagram as if it had come in on the socket from `from`: the update thread's
    // reader, also reached by the fuzz target. Packets it makes go to the incoming queue.
    void ProcessDatagram(const SystemAddress& from, const uint8_t* bytes, size_t length);

    // The clock this peer reads; null: the transport clock. Tests give one peer a clock that
    // runs ahead of another's.
    void SetClock(TransportClockFunction clock) { m_Clock.store(clock, std::memory_order_release); }
    uint64_t GetTime() const;

    struct RemoteSystem;
    struct ConnectAttempt;

private:
    struct RPCNode
    {
        std::string name;
        RPCFunction function = nullptr;
        RPCMemberFunction memberFunction = nullptr;
    };
    struct DeliveryContext;

    void RegisterRPC(const char* name, RPCFunction function, RPCMemberFunction memberFunction);
    static void* UpdateThreadMain(void* peer);
    void RunUpdateThread();
    // A pass of the update thread's work; the caller holds the state lock. Without a buffer the
    // pass leaves the socket unread; a pass for the application runs on its thread, in Receive.
    void UpdatePass(uint8_t* buffer, size_t bufferSize, bool forApplication = false);
    bool TryUpdateInline(bool readSocket);
    void HandleDatagram(const SystemAddress& from, const uint8_t* bytes, size_t length, uint64_t now);
    void HandleOfflineDatagram(const SystemAddress& from, const uint8_t* bytes, size_t length, uint64_t now);
    void HandleConnectionRequest(const SystemAddress& from, BitStream& request, uint64_t now);
    // The cookie, the acceptance or the refusal; false when it is malformed.
    bool HandleConnectAnswer(const SystemAddress& from, uint8_t id, BitStream& answer, size_t fieldBytes, uint64_t now);
    void SendConnectionAccepted(const RemoteSystem& remote);
    void SendConnectionRefused(const SystemAddress& to, uint64_t nonce, uint8_t reason);
    // The connections that take a slot, neither pending nor being removed, and how many of them
    // came in. Under the state lock.
    size_t CountConnections(size_t& incoming) const;
    // Whether an incoming connection more has a slot; pending handshakes take none.
    bool HasFreeIncomingSlot() const;
    // Makes room for one pending handshake more when the set is full.
    void MakeRoomForPendingHandshake();
    // Every line a peer or a stranger can cause goes through the limiter: one per address, kind
    // and window, within the process's budget. Under the state lock.
    void LogPeerLine(const SystemAddress& from, int kind, uint64_t now, const char* format, ...) __attribute__((format(printf, 5, 6)));
    // Whether the connection's queue for the main thread has room for another datagram's
    // messages; also sets whether the connection is asked to hold its messages back.
    bool HasIncomingRoom(RemoteSystem& remote);
    void UpdateHold(RemoteSystem& remote);
    void UpdateHold(RemoteSystem& remote, size_t fromSender, size_t total);
    // Under the queue lock.
    size_t IncomingBytesFrom(const SystemAddress& from) const;
    static void DeliverMessage(void* context, const uint8_t* bytes, size_t length);
    void HandleConnectedMessage(RemoteSystem& remote, const uint8_t* bytes, size_t length, uint64_t now);
    RemoteSystem* AddRemoteSystem(const SystemAddress& address, const PeerGUID& guid, bool incoming, uint64_t sessionToken, uint64_t now);
    void RemoveRemoteSystem(size_t index);
    RemoteSystem* FindRemoteSystem(const SystemAddress& address) const;
    void LoseConnection(RemoteSystem& remote, const char* cause);
    void SendOffline(const SystemAddress& to, const BitStream& message);
    void SendPing(RemoteSystem& remote, uint64_t now);
    static void SendDatagram(void* context, const uint8_t* bytes, size_t length);
    static void SendThroughSimulator(void* peer, const SystemAddress& to, const uint8_t* bytes, size_t length);
    void SendRaw(const SystemAddress& to, const uint8_t* bytes, size_t length);
    void WakeUpdateThread();
    void QueuePacket(const SystemAddress& from, const PeerGUID& guid, const uint8_t* bytes, size_t length);
    void QueueNotification(const SystemAddress& from, const PeerGUID& guid, uint8_t id);
    // Under the queue lock: counts a packet in or out of its sender's share of the queue.
    void CountIncoming(const Packet* packet, bool added);
    // Under the state lock: the queue bound of each connection that holds our messages back.
    size_t HeldQueueBound() const;
    // False when the connection's queue has no room for the message. heldBound is 0 until
    // HeldQueueBound was asked for this send.
    bool SendToRemote(RemoteSystem& remote, const uint8_t* bytes, size_t length, PacketPriority priority, PacketReliability reliability, int channel, uint64_t now, size_t& heldBound);
    // Under the state lock: hands a send to its connections, and out at once where nothing is
    // in flight; false when a connection refused it.
    bool SendNow(const uint8_t* bytes, size_t length, PacketPriority priority, PacketReliability reliability, int channel, const SystemAddress& target, bool broadcast);
    // Checks a send and hands it to its connections; false for what they cannot take.
    bool SendBytes(const uint8_t* bytes, size_t length, PacketPriority priority, PacketReliability reliability, int channel, const SystemAddress& target, bool broadcast);
    void FlushPassPackets();
    void NotifyPlugins(Packet* packet);
    void ShiftTimestamp(Packet* packet);
    void WriteRPCBody(BitStream& out, const char* name, uint8_t index, const BitStream* parameters, bool blocking, NetworkID networkID) const;
    bool WaitForRPCReply(const SystemAddress& target, BitStream& reply);
    uint64_t Now() const;

    std::atomic<bool> m_Active{false};
    std::atomic<bool> m_OccasionalPing{false};
    std::atomic<bool> m_SecurityEnabled{false};
    std::atomic<uint16_t> m_MaximumIncomingConnections{0};
    std::atomic<TransportClockFunction> m_Clock{nullptr};
    uint16_t m_MaximumConnections = 0;
    int m_ThreadSleepMilliseconds = 1;
    int m_Socket = -1;
    int m_WakeDescriptor = -1;
    std::atomic<bool> m_WakeRequested{false};
    std::atomic<uint64_t> m_LastInlinePass{0}; // monotonic microseconds
    SystemAddress m_BoundAddress;
    PeerGUID m_GUID;
    Thread* m_UpdateThread = nullptr;

    // The connections, attempts, simulator and pings, shared with the update thread.
    mutable std::mutex m_StateMutex;
    std::vector<RemoteSystem*, stl_allocator<RemoteSystem*, kMemNetworkId> > m_RemoteSystems;
    std::vector<ConnectAttempt*, stl_allocator<ConnectAttempt*, kMemNetworkId> > m_ConnectAttempts;
    std::map<uint64_t, uint64_t, std::less<uint64_t>, stl_allocator<std::pair<const uint64_t, uint64_t>, kMemNetworkId> > m_PendingPings; // address key to expiry
    NetworkSimulator* m_Simulator = nullptr;
    std::string m_IncomingPassword;
    uint32_t m_DefaultTimeout = 10000;
    uint64_t m_BacklogSince = 0; // when passes began to leave datagrams unread; 0: none
    HandshakeCookies m_Cookies;
    ReassemblyBudget m_ReassemblyBudget;
    PeerLogLimiter m_LogLimiter;

    // Packets for the main thread; the update thread gathers a pass's packets and hands them
    // over at once.
    mutable std::mutex m_QueueMutex;
    std::deque<Packet*, stl_allocator<Packet*, kMemNetworkId> > m_Incoming;
    std::atomic<size_t> m_IncomingCount{0};
    std::atomic<int> m_HoldingCount{0}; // connections asked to hold back

    // Bytes of the queue, in all and by sender: past a bound a connection's messages are left
    // unacknowledged (and so sent again later) instead of being taken and dropped.
    size_t m_IncomingBytes = 0;
    std::atomic<size_t> m_IncomingBytesInAll{0}; // m_IncomingBytes, read without the lock
    std::unordered_map<uint64_t, size_t, std::hash<uint64_t>, std::equal_to<uint64_t>, stl_allocator<std::pair<const uint64_t, size_t>, kMemNetworkId> > m_IncomingBytesBySender;
    std::vector<Packet*, stl_allocator<Packet*, kMemNetworkId> > m_PassPackets; // under the state lock
    std::vector<uint8_t, stl_allocator<uint8_t, kMemNetworkId> > m_InlineBuffer; // main thread only
    // Blocks of released small packets.
    std::mutex m_PacketPoolMutex;
    std::vector<void*, stl_allocator<void*, kMemNetworkId> > m_PacketPool;

    // Main thread only.
    std::vector<RPCNode, stl_allocator<RPCNode, kMemNetworkId> > m_RPCNodes; // by index
    std::vector<TransportPlugin*, stl_allocator<TransportPlugin*, kMemNetworkId> > m_Plugins;
    NetworkIDManager* m_NetworkIDManager = nullptr;
    bool m_WaitingForReply = false;
};

// Peers are made and destroyed here.
class TransportPeerFactory
{
public:
    static TransportPeer* GetInstance();
    static void DestroyInstance(TransportPeer* peer);
};
} // namespace UDPTransport
