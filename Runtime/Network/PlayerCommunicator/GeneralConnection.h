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

        // One message under the send lock. A frame (id 32) that does not fit the free send
        // space is skipped with a warning.
        void SendMessage(const NetworkMessage& header, const void* payload);
        // The next whole message: its header, and its payload in place or as a heap copy;
        // false when none has arrived yet. A header with a wrong magic or a size beyond the
        // receive buffer closes the stream (logged), so that the next poll drops the peer.
        bool ReceiveMessage(NetworkMessage& header, const void*& payload);
        void ReleaseReceivedMessage();
        bool HasBytesToSend() const;
        bool IsConnected() const;
        ThreadedSocketStream& GetStream() { return *m_Stream; }

    private:
        uint32_t m_Guid;
        Mutex m_SendMutex;
        Mutex m_RecvMutex;
        NetworkMessage m_PendingMessage;
        const void* m_PendingPayload = nullptr;
        uint32_t m_PendingSize = 0;
        bool m_PayloadIsCopy = false;
        bool m_HasHeader = false;
        ThreadedSocketStream* m_Stream;
    };

    typedef void (*MessageHandler)(const void* data, uint32_t size, uint32_t guid);
    typedef void (*ConnectionHandler)(uint32_t guid);

    // Each connection's send and receive buffers hold at most this many bytes.
    static constexpr uint32_t kMaxBufferSize = 0x800000;
    static int ms_Version;

    virtual ~GeneralConnection();
    virtual void WaitForFinish();
    virtual bool IsServer() const = 0;

    static void Initialize();
    static void Cleanup();

    uint32_t GetLocalGuid() const { return m_LocalGuid; }
    const std::string& GetLocalIP() const { return m_LocalIP; }

    void RegisterConnection(uint32_t guid, int descriptor);
    void Disconnect(uint32_t guid);
    void DisconnectAll();
    Connection* GetConnection(uint32_t guid);
    bool HasConnections() const { return m_ConnectionCount.load(std::memory_order_acquire) > 0; }

    void RegisterMessageHandler(MessageID id, MessageHandler handler);
    void UnregisterMessageHandler(MessageID id, MessageHandler handler);
    void RegisterConnectionHandler(ConnectionHandler handler);
    void UnregisterConnectionHandler(ConnectionHandler handler);
    void RegisterDisconnectionHandler(ConnectionHandler handler);
    void UnregisterDisconnectionHandler(ConnectionHandler handler);

    // To the connection with the guid, or to every connection when the guid is 0. Any thread.
    void SendMessage(uint32_t guid, MessageID id, const void* data, uint32_t size);
    // Main thread: delivers the messages that arrived, within about 20 ms, and drops dead peers.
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
};
