// Helpers of the transport's tests: peers started on loopback, a clock the test moves, bounded
// waits for packets, and pairs of peers connected to each other.
#pragma once

#include "External/UDPTransport/BitStream.h"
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

// A peer on a free loopback port; destroyed with its scope.
struct LoopbackPeer
{
    TransportPeer* peer = TransportPeerFactory::GetInstance();

    explicit LoopbackPeer(uint16_t maxConnections = 4, uint16_t maxIncoming = 4)
    {
        SocketDescriptor descriptor(0, "127.0.0.1");
        EXPECT_TRUE(peer->Startup(maxConnections, 1, &descriptor, 1));
        peer->SetMaximumIncomingConnections(maxIncoming);
    }
    ~LoopbackPeer() { TransportPeerFactory::DestroyInstance(peer); }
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

inline bool ConnectPair(LoopbackPeer& client, LoopbackPeer& server, const char* password = nullptr)
{
    const int length = password != nullptr ? static_cast<int>(strlen(password)) : 0;
    return client->Connect("127.0.0.1", server.Port(), password, length) && WaitForId(client.peer, kIDConnectionRequestAccepted)
        && WaitForId(server.peer, kIDNewIncomingConnection);
}
} // namespace TransportTest
