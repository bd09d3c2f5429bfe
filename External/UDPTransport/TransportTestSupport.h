// Helpers of the transport's tests: peers started on loopback, a clock the test moves, bounded
// waits for packets, and pairs of peers connected to each other.
#pragma once

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/ReliabilityLayer.h"
#include "External/UDPTransport/TransportPeer.h"
#include "External/UDPTransport/TransportTime.h"
#include "Runtime/Network/NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

namespace TransportTest
{
using namespace UDPTransport;

// A clock that stands still until the test moves it.
inline std::atomic<uint64_t>& ManualTime()
{
    static std::atomic<uint64_t> time{1000000};
    return time;
}
inline uint64_t ManualClock() { return ManualTime().load(); }

struct ManualClockScope
{
    ManualClockScope() { SetTransportClock(&ManualClock); }
    ~ManualClockScope() { SetTransportClock(nullptr); }
    void Advance(uint64_t milliseconds) { ManualTime().fetch_add(milliseconds); }
};

// A peer on a free port of a loopback address (127.0.0.2 and up are other hosts to a peer on
// 127.0.0.1); destroyed with its scope.
struct LoopbackPeer
{
    TransportPeer* peer = TransportPeerFactory::GetInstance();

    explicit LoopbackPeer(uint16_t maxConnections = 4, uint16_t maxIncoming = 4, const char* host = "127.0.0.1")
    {
        SocketDescriptor descriptor(0, host);
        EXPECT_TRUE(peer->Startup(maxConnections, 1, &descriptor, 1)) << host;
        peer->SetMaximumIncomingConnections(maxIncoming);
    }
    ~LoopbackPeer() { TransportPeerFactory::DestroyInstance(peer); }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;
    TransportPeer* operator->() const { return peer; }
    SystemAddress Address() const { return peer->GetInternalID(); }
    uint16_t Port() const { return Address().port; }
};

struct ReceivedPacket
{
    SystemAddress from;
    std::vector<uint8_t> bytes;
    uint8_t Id() const { return bytes.empty() ? 0 : bytes[0]; }
};

// Takes the peer's next packet, waiting within the bound; `step` runs between polls.
inline bool WaitForPacket(TransportPeer* peer, ReceivedPacket& received, bool ignoreRPC = false, const std::function<void()>& step = nullptr)
{
    return PollUntil(
        [&] {
            if (step)
                step();
            else
                TransportSleep(1);
        },
        [&] {
            Packet* packet = ignoreRPC ? peer->ReceiveIgnoreRPC() : peer->Receive();
            if (packet == nullptr)
                return false;
            received.from = packet->systemAddress;
            received.bytes.assign(packet->data, packet->data + packet->length);
            peer->DeallocatePacket(packet);
            return true;
        });
}

// Waits for a packet with the id, setting aside (and counting as failure) nothing else.
inline bool WaitForId(TransportPeer* peer, uint8_t id, ReceivedPacket* received = nullptr, const std::function<void()>& step = nullptr)
{
    ReceivedPacket packet;
    while (WaitForPacket(peer, packet, false, step))
    {
        if (packet.Id() == id)
        {
            if (received != nullptr)
                *received = packet;
            return true;
        }
    }
    return false;
}

// An offline message: the mark and magic, then the id and its fields.
inline std::vector<uint8_t> Offline(std::vector<uint8_t> fields)
{
    std::vector<uint8_t> bytes = { 0x5A, 0x4B, 0x6F, 0x72, 0x76, 0x61, 0x55, 0x44, 0x50 };
    bytes.insert(bytes.end(), fields.begin(), fields.end());
    return bytes;
}

// A peer written from the wire layout alone, on a raw loopback socket: it does the handshake
// by hand and then sends what it likes, as a hostile program would.
struct RawPeer
{
    int socket = -1;
    uint16_t port = 0;
    sockaddr_in to;
    uint64_t token = 0;

    explicit RawPeer(uint16_t serverPort)
    {
        socket = UdpOnLoopback(port);
        memset(&to, 0, sizeof(to));
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(serverPort);
    }
    ~RawPeer() { close(socket); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    SystemAddress Address() const
    {
        SystemAddress address;
        address.SetBinaryAddress("127.0.0.1", port);
        return address;
    }
    bool Send(const std::vector<uint8_t>& bytes) const { return sendto(socket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == static_cast<ssize_t>(bytes.size()); }
    // The next offline answer (skipping the connection's datagrams), or false within the bound.
    bool ReceiveOffline(std::vector<uint8_t>& bytes) const
    {
        for (;;)
        {
            if (!WaitReadable(socket, kTestWaitMilliseconds))
                return false;
            bytes.resize(2048);
            const ssize_t length = recv(socket, bytes.data(), bytes.size(), 0);
            if (length <= 0)
                return false;
            bytes.resize(static_cast<size_t>(length));
            if (bytes[0] == 0x5A)
                return true;
        }
    }
    // The next offline answer with the id, skipping the others.
    bool ReceiveOffline(std::vector<uint8_t>& bytes, uint8_t id) const
    {
        while (ReceiveOffline(bytes))
            if (bytes.size() > 9 && bytes[9] == id)
                return true;
        return false;
    }
    static void PutU64(std::vector<uint8_t>& bytes, uint64_t value)
    {
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
    static uint64_t GetU64(const std::vector<uint8_t>& bytes, size_t offset)
    {
        uint64_t value = 0;
        for (size_t i = 0; i < 8; ++i)
            value = value << 8 | bytes[offset + i];
        return value;
    }
    // A big-endian u32 at the offset, or 0 when the bytes end before it.
    static uint32_t GetU32(const uint8_t* bytes, size_t length, size_t offset)
    {
        if (offset + 4 > length)
            return 0;
        return static_cast<uint32_t>(bytes[offset]) << 24 | static_cast<uint32_t>(bytes[offset + 1]) << 16 | static_cast<uint32_t>(bytes[offset + 2]) << 8 | bytes[offset + 3];
    }
    // Offline header, id 1, protocol 3, GUID, nonce, security off, cookie, no password.
    static const uint64_t kNonce = 0x0A0B0C0D01020304ull;
    static std::vector<uint8_t> Request(uint64_t guid, uint64_t cookie, uint64_t nonce = kNonce)
    {
        std::vector<uint8_t> bytes = Offline({ 1, 3 });
        PutU64(bytes, guid);
        PutU64(bytes, nonce);
        bytes.push_back(0);
        PutU64(bytes, cookie);
        bytes.push_back(0);
        return bytes;
    }
    // The request, the cookie it is answered with (the nonce, then the cookie), the request with
    // the cookie and the acceptance (the nonce, the host's GUID, our address, the session token);
    // true once accepted. The host still holds the connection as pending until a datagram with
    // the token arrives.
    bool Handshake(uint64_t guid = 7)
    {
        std::vector<uint8_t> answer;
        if (!Send(Request(guid, 0)) || !ReceiveOffline(answer) || answer.size() != 26 || answer[9] != 6 || GetU64(answer, 10) != kNonce)
            return false;
        if (!Send(Request(guid, GetU64(answer, 18))) || !ReceiveOffline(answer) || answer.size() != 40 || answer[9] != 2 || GetU64(answer, 10) != kNonce)
            return false;
        token = GetU64(answer, 32);
        return true;
    }
    // The same with the answers picked out by id from whatever else the socket holds (refusals
    // of handshakes that gave way, earlier answers).
    bool HandshakeAmongOthers(uint64_t guid)
    {
        std::vector<uint8_t> answer;
        if (!Send(Request(guid, 0)) || !ReceiveOffline(answer, 6))
            return false;
        if (!Send(Request(guid, GetU64(answer, 18))) || !ReceiveOffline(answer, 2))
            return false;
        token = GetU64(answer, 32);
        return true;
    }
    // A connection's datagram: the mark, the token and the rest (range count, messages).
    std::vector<uint8_t> Datagram(const std::vector<uint8_t>& rest, uint64_t withToken) const
    {
        std::vector<uint8_t> bytes = { kConnectedDatagramMark };
        PutU64(bytes, withToken);
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        return bytes;
    }
    std::vector<uint8_t> Datagram(const std::vector<uint8_t>& rest) const { return Datagram(rest, token); }
    // One unreliable message in a datagram without acknowledgements.
    static std::vector<uint8_t> Unreliable(const std::vector<uint8_t>& message)
    {
        std::vector<uint8_t> rest = { 0, 0x00, static_cast<uint8_t>(message.size() >> 8), static_cast<uint8_t>(message.size()) };
        rest.insert(rest.end(), message.begin(), message.end());
        return rest;
    }
};

inline bool ConnectPair(LoopbackPeer& client, LoopbackPeer& server, const char* password = nullptr)
{
    const int length = password != nullptr ? static_cast<int>(strlen(password)) : 0;
    return client->Connect("127.0.0.1", server.Port(), password, length) && WaitForId(client.peer, kIDConnectionRequestAccepted)
        && WaitForId(server.peer, kIDNewIncomingConnection);
}
} // namespace TransportTest
