// GeneralConnection: the message layer of the editor and profiler link. One TCP connection per
// peer, each under a 32-bit guid; every message is an 8-byte header (magic, id, payload size)
// and its payload; received messages go to the handler registered for their id. The concrete
// endpoint is PlayerConnection.
#pragma once

#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Network/MulticastSocket.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ThreadedSocketStream;
struct sockaddr_in;

class GeneralConnection
{
public:
    enum MessageID
    {
        kProfileDataMessage = 32,
        kProfileSetEnabledMessage = 33,
        kObjectMemoryProfileSnapshot = 40,
        kObjectMemoryProfileDataMessage = 41,
        kLogMessage = 100,
        kCleanLogMessage = 101,
        kFileTransferMessage = 200,
        kFileReadyMessage = 201,
        kCaptureHeapshotMessage = 202,
        kApplicationQuitMessage = 301
    };

    // The wire header, little-endian whatever the machine.
    struct NetworkMessage
    {
        static constexpr uint16_t kMagic = 0x4E8F;
        static constexpr uint32_t kHeaderSize = 8;

        void InitializeMessage();
        bool CheckMessageValidity() const { return GetMagic() == kMagic; }
        uint16_t GetMagic() const { return (uint16_t)(bytes[0] | (bytes[1] << 8)); }
        void SetID(uint16_t id);
        uint16_t GetID() const { return (uint16_t)(bytes[2] | (bytes[3] << 8)); }
        void SetDataSize(uint32_t size);
        uint32_t GetDataSize() const;

        uint8_t bytes[kHeaderSize] = {};
    };

    // A listener's reading of a player's announcement.
    struct MulticastInfo
    {
        MulticastInfo() { Clear(); }
        void Clear();
        // True when the text is a whole announcement; the source address, when given, supplies
        // the IP address.
        bool Parse(const char* text, const sockaddr_in* source = nullptr);
        void SetLocalhostFlag();

        std::string m_IP;
        uint32_t m_Port;
        uint32_t m_Flags;
        uint32_t m_Guid;
        uint32_t m_EditorGuid;
        std::string m_Identifier;
        bool m_VersionMatches;
        bool m_IsLocalHost;
    };

    class Connection
    {
    public:
        Connection(uint32_t guid, int descriptor);
        ~Connection();
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;

        // One message under the send lock. A frame or a log entry that does not fit the free
        // send space at once is dropped (the frame with a warning each time, log entries with
        // one warning until they get through again). Any other message waits for room until the
        // deadline (monotonic nanoseconds); a peer that has not taken it whole by then is closed,
        // since a message cut short would garble the rest of its stream.
        void SendMessage(const NetworkMessage& header, const void* payload, uint64_t deadlineNS);
        // The next whole message: its header, and its payload in place or as a heap copy;
        // false when none has arrived yet. A header with a wrong magic or a size beyond the
        // receive buffer closes the stream (logged), so that the next poll drops the peer.
        bool ReceiveMessage(NetworkMessage& header, const void*& payload);
        void ReleaseReceivedMessage();
        bool HasBytesToSend() const;
        bool IsConnected() const;
        ThreadedSocketStream& GetStream() { return *m_Stream; }

        // True once the send buffer has held more than half its maximum for longer than the
        // limit, by the connection clock: the peer stays behind. Main thread.
        bool HasStayedBehind(uint64_t now);

        // Senders on other threads hold the connection while they send to it, so that the main
        // thread frees it only after they have left.
        void AddSender() { m_Senders.fetch_add(1, std::memory_order_acq_rel); }
        void RemoveSender() { m_Senders.fetch_sub(1, std::memory_order_acq_rel); }
        void WaitForSenders() const;

    private:
        void NoteDropped(uint16_t id);

        uint32_t m_Guid;
        Mutex m_SendMutex;
        Mutex m_RecvMutex;
        NetworkMessage m_PendingMessage;
        const void* m_PendingPayload = nullptr;
        uint32_t m_PendingSize = 0;
        bool m_PayloadIsCopy = false;
        bool m_HasHeader = false;
        ThreadedSocketStream* m_Stream;
        std::atomic<int> m_Senders{0};
        // Log entries dropped since the last one this peer took.
        std::atomic<uint32_t> m_DroppedLogMessages{0};
        uint64_t m_BehindSince = 0;
    };

    typedef void (*MessageHandler)(const void* data, uint32_t size, uint32_t guid);
    typedef void (*ConnectionHandler)(uint32_t guid);

    // Each connection's send and receive buffers hold at most this many bytes.
    static constexpr uint32_t kMaxBufferSize = 0x800000;
    // Live connections at most: each holds up to two such buffers and two threads.
    static constexpr int kMaxConnections = 8;
    // How long one message may wait for room in a peer's send buffer.
    static constexpr int kDefaultSendDeadlineMilliseconds = 1000;
    // How long a peer's send buffer may stay more than half full before the peer is closed.
    static constexpr uint64_t kStayBehindLimitNS = 5000000000ull;
    static int ms_Version;

    virtual ~GeneralConnection();
    virtual void WaitForFinish();
    virtual bool IsServer() const = 0;

    static void Initialize();
    static void Cleanup();

    uint32_t GetLocalGuid() const { return m_LocalGuid; }
    const std::string& GetLocalIP() const { return m_LocalIP; }

    // False (the descriptor closed, logged) when kMaxConnections other peers are connected.
    bool RegisterConnection(uint32_t guid, int descriptor);
    void Disconnect(uint32_t guid);
    void DisconnectAll();
    Connection* GetConnection(uint32_t guid);
    bool HasConnections() const { return m_ConnectionCount.load(std::memory_order_acquire) > 0; }
    int GetConnectionCount() const { return m_ConnectionCount.load(std::memory_order_acquire); }

    void RegisterMessageHandler(MessageID id, MessageHandler handler);
    void UnregisterMessageHandler(MessageID id, MessageHandler handler);
    void RegisterConnectionHandler(ConnectionHandler handler);
    void UnregisterConnectionHandler(ConnectionHandler handler);
    void RegisterDisconnectionHandler(ConnectionHandler handler);
    void UnregisterDisconnectionHandler(ConnectionHandler handler);

    // To the connection with the guid, or to every connection when the guid is 0. Any thread.
    // The connections lock is not held while sending, and the whole send shares one deadline.
    void SendMessage(uint32_t guid, MessageID id, const void* data, uint32_t size);
    void SetSendDeadlineMilliseconds(int milliseconds) { m_SendDeadlineMilliseconds = milliseconds; }
    // Main thread: delivers the messages that arrived, within about 20 ms, and drops dead peers
    // and peers that stay behind.
    void Poll();
    bool HasBytesToSend() const;

    // Log forwarding is off while a message is being sent, so that a line logged by the send
    // itself is not sent again.
    bool IsLogForwardingEnabled() const { return m_SendsInProgress.load(std::memory_order_acquire) == 0; }

    // The first IPv4 address of this machine, "0.0.0.0" without one.
    static std::string GetFirstLocalIP();
    // The first output of the connection's xorshift generator for a seed.
    static uint32_t FirstXorshiftOutput(uint32_t seed);

protected:
    GeneralConnection();

    std::string m_LocalIP;
    MulticastSocket m_MulticastSocket;
    uint32_t m_LocalGuid;

private:
    typedef std::map<int32_t, Connection*, std::less<int32_t>, stl_allocator<std::pair<const int32_t, Connection*>, kMemNetworkId> > ConnectionMap;
    typedef std::map<int, MessageHandler, std::less<int>, stl_allocator<std::pair<const int, MessageHandler>, kMemNetworkId> > HandlerMap;
    typedef std::vector<ConnectionHandler, stl_allocator<ConnectionHandler, kMemNetworkId> > HandlerList;

    ConnectionMap m_Connections;
    // Guards the map against senders on other threads; only the main thread changes it.
    mutable Mutex m_ConnectionsMutex;
    std::atomic<int> m_ConnectionCount{0};
    HandlerMap m_HandlerMap;
    HandlerList m_ConnectionHandlers;
    HandlerList m_DisconnectionHandlers;
    std::atomic<int> m_SendsInProgress{0};
    std::atomic<int> m_SendDeadlineMilliseconds{kDefaultSendDeadlineMilliseconds};
};
