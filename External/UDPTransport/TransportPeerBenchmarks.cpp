// Two loopback peers of the transport beside two ENet hosts doing the same: reliable ordered
// throughput of 1,000 messages of 64 bytes and of 16 KB, and the round trip of a 32-byte
// message and its echo.
// Both transports' two ends are serviced from the benchmark's thread (ours may also do socket
// work on their update threads), and each run ends with the last message delivered. Read each
// pair as a ratio.
#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/ReliabilityLayer.h"
#include "External/UDPTransport/TransportPeer.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <chrono>
#include <cstring>
#include <vector>

using namespace UDPTransport;

namespace
{
const int kThroughputMessages = 1000;
const size_t kRoundTripSize = 32;

// Two peers in one process, connected by the constructor. If a startup or the handshake fails,
// ready stays false, and callers check it before using the pair.
struct OurPair
{
    TransportPeer server, client;
    SystemAddress serverAddress;
    bool ready = false;

    OurPair()
    {
        // Port 0 gives each peer a free port of its own, so both can start from the same
        // descriptor.
        SocketDescriptor descriptor(0, "127.0.0.1");
        if (!server.Startup(2, 1, &descriptor, 1) || !client.Startup(2, 1, &descriptor, 1))
            return;
        // The incoming limit begins at 0, so the server has to raise it before the client asks to
        // connect.
        server.SetMaximumIncomingConnections(1);
        serverAddress = server.GetInternalID();
        client.Connect("127.0.0.1", serverAddress.port, nullptr, 0);
        bool accepted = false, incoming = false;
        // Both ends must report the connection, since either may learn of it first. The bound
        // counts spins, not time, and a side that has its packet is no longer polled because the
        // || stops before Take.
        for (int spin = 0; spin < 5000000 && !(accepted && incoming); ++spin)
        {
            accepted = accepted || Take(client, kIDConnectionRequestAccepted);
            incoming = incoming || Take(server, kIDNewIncomingConnection);
        }
        ready = accepted && incoming;
    }
    // Takes at most one packet and releases it whatever its id, so a packet that doesn't match is
    // dropped. The id is read before the release, while the data is still valid.
    static bool Take(TransportPeer& peer, uint8_t id)
    {
        Packet* packet = peer.Receive();
        const bool found = packet != nullptr && packet->data[0] == id;
        peer.DeallocatePacket(packet);
        return found;
    }
};

void BM_TransportRoundTrip_Ours(benchmark::State& state)
{
    OurPair pair;
    if (!pair.ready)
    {
        state.SkipWithError("the loopback peers did not connect");
        return;
    }
    std::vector<char> message(kRoundTripSize, 'p');
    // The first byte is the id the receivers test for. Where char is signed, 201 is stored as -55,
    // and reading that byte through uint8_t gives 201 again.
    message[0] = static_cast<char>(201);
    for (auto _ : state)
    {
        pair.client.Send(message.data(), static_cast<int>(message.size()), kPriorityHigh, kReliableOrdered, 0, pair.serverAddress, false);
        bool echoed = false;
        // One message is in flight at a time, so an iteration lasts exactly until its own echo is
        // back.
        while (!echoed)
        {
            if (Packet* atServer = pair.server.Receive())
            {
                // Only the benchmark's message is echoed, not the transport's own notifications.
                // The echo reads the packet's data, so it must be sent before the packet is
                // released.
                if (atServer->data[0] == 201)
                    pair.server.Send(reinterpret_cast<const char*>(atServer->data), static_cast<int>(atServer->length), kPriorityHigh, kReliableOrdered, 0, atServer->systemAddress, false);
                pair.server.DeallocatePacket(atServer);
            }
            if (Packet* atClient = pair.client.Receive())
            {
                echoed = atClient->data[0] == 201;
                pair.client.DeallocatePacket(atClient);
            }
        }
    }
    // The server knows the client by its bound loopback address, which is why the client's
    // internal ID finds the connection. The counter is averaged: 3,000 datagrams over 1,000
    // iterations show as 3.
    TransportStatistics client, server;
    if (pair.client.GetStatistics(pair.serverAddress, client) && pair.server.GetStatistics(pair.client.GetInternalID(), server))
        state.counters["datagrams"] = benchmark::Counter(static_cast<double>(client.datagramsSent + server.datagramsSent), benchmark::Counter::kAvgIterations);
}

// The ENet counterpart of OurPair, with the same ready rule. It owns both hosts, while toServer
// belongs to the client host and is not freed separately.
struct ENetPair
{
    ENetHost* server = nullptr;
    ENetHost* client = nullptr;
    ENetPeer* toServer = nullptr;
    bool ready = false;

    ENetPair()
    {
        if (enet_initialize() != 0)
            return;
        ENetAddress address;
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = 0;
        // One peer, one channel and no bandwidth limit in either direction. The port the system
        // picked is read back from the host below.
        server = enet_host_create(&address, 1, 1, 0, 0);
        client = enet_host_create(nullptr, 1, 1, 0, 0);
        if (server == nullptr || client == nullptr)
            return;
        ENetAddress serverAddress;
        enet_address_set_host_ip(&serverAddress, "127.0.0.1");
        serverAddress.port = server->address.port;
        toServer = enet_host_connect(client, &serverAddress, 1, 0);
        bool clientConnected = false, serverConnected = false;
        ENetEvent event;
        // ENet has no thread of its own: the handshake advances only while both hosts are serviced
        // in turn, and the timeout of 0 keeps either call from blocking the other.
        for (int spin = 0; spin < 5000000 && !(clientConnected && serverConnected); ++spin)
        {
            if (enet_host_service(client, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
                clientConnected = true;
            if (enet_host_service(server, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
                serverConnected = true;
        }
        ready = clientConnected && serverConnected;
    }
    // Also runs after an early return from the constructor, hence the null checks. The hosts must
    // go before the library is shut down.
    ~ENetPair()
    {
        if (client != nullptr)
            enet_host_destroy(client);
        if (server != nullptr)
            enet_host_destroy(server);
        enet_deinitialize();
    }
};

// One run of 1,000 reliable ordered messages of the size through each transport, in seconds.
double OurThroughputRun(OurPair& pair, const std::vector<char>& message)
{
    // The clock starts before the first send, so the cost of queuing all the messages is part of
    // the result.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kThroughputMessages; ++i)
        pair.client.Send(message.data(), static_cast<int>(message.size()), kPriorityHigh, kReliableOrdered, 0, pair.serverAddress, false);
    int received = 0;
    while (received < kThroughputMessages)
    {
        // Both ends are serviced from this thread, as ENet's are below: the client's receive
        // takes in the acknowledgements and lets out what waits behind them.
        pair.client.DeallocatePacket(pair.client.Receive());
        while (Packet* packet = pair.server.Receive())
        {
            // Only id 200 counts, so a notification can't end the run early.
            received += packet->data[0] == 200 ? 1 : 0;
            pair.server.DeallocatePacket(packet);
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ENetThroughputRun(ENetPair& pair, const std::vector<char>& message)
{
    const auto start = std::chrono::steady_clock::now();
    // ENet copies the bytes into each packet, so one buffer serves all the sends.
    for (int i = 0; i < kThroughputMessages; ++i)
        enet_peer_send(pair.toServer, 0, enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE));
    int received = 0;
    ENetEvent event;
    while (received < kThroughputMessages)
    {
        // Sends what the client has queued and takes in acknowledgements; its event is not needed.
        enet_host_service(pair.client, &event, 0);
        while (enet_host_service(pair.server, &event, 0) > 0)
        {
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                ++received;
                // A received packet belongs to the caller, who has to destroy it.
                enet_packet_destroy(event.packet);
            }
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both transports side by side on loopback, each iteration a run of each; the time reported
// is ours, and "ratio" is our throughput over ENet's (above 1: ours is faster).
void BM_TransportReliableOrdered_OursVersusENet(benchmark::State& state)
{
    OurPair ours;
    ENetPair theirs;
    if (!ours.ready || !theirs.ready)
    {
        state.SkipWithError("the loopback peers did not connect");
        return;
    }
    // The size comes from the registered arguments and must be at least 1, as the id is written
    // into the first byte.
    std::vector<char> message(static_cast<size_t>(state.range(0)), 'x');
    message[0] = static_cast<char>(200);
    double ourSeconds = 0, theirSeconds = 0;
    for (auto _ : state)
    {
        const double run = OurThroughputRun(ours, message);
        ourSeconds += run;
        theirSeconds += ENetThroughputRun(theirs, message);
        // Only our run is reported as the iteration's time, which relies on UseManualTime at the
        // registration; ENet's run goes into the counters alone.
        state.SetIterationTime(run);
    }
    // Payload bytes of one transport: 10 iterations of 64-byte messages make 10 * 1,000 * 64 =
    // 640,000.
    const double bytes = static_cast<double>(state.iterations()) * kThroughputMessages * static_cast<double>(message.size());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["ours_MBps"] = bytes / ourSeconds / 1e6;
    state.counters["enet_MBps"] = bytes / theirSeconds / 1e6;
    // Both moved the same bytes, so the throughput ratio is the inverse of the times: 0.02 s for
    // ENet against 0.01 s for ours gives 2.
    state.counters["ratio"] = theirSeconds / ourSeconds;
    TransportStatistics statistics;
    if (ours.client.GetStatistics(ours.serverAddress, statistics))
    {
        state.counters["resent"] = static_cast<double>(statistics.messagesResent);
        state.counters["datagrams"] = benchmark::Counter(static_cast<double>(statistics.datagramsSent), benchmark::Counter::kAvgIterations);
    }
}

void BM_TransportRoundTrip_ENet(benchmark::State& state)
{
    ENetPair pair;
    if (!pair.ready)
    {
        state.SkipWithError("the ENet hosts did not connect");
        return;
    }
    std::vector<uint8_t> message(kRoundTripSize, 'p');
    for (auto _ : state)
    {
        enet_peer_send(pair.toServer, 0, enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE));
        // Puts the message on the wire now; otherwise it would wait until the client is next
        // serviced, after the server's first poll.
        enet_host_flush(pair.client);
        bool echoed = false;
        ENetEvent event;
        while (!echoed)
        {
            if (enet_host_service(pair.server, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                // The echo is a copy, so the received packet can be destroyed straight away.
                enet_peer_send(event.peer, 0, enet_packet_create(event.packet->data, event.packet->dataLength, ENET_PACKET_FLAG_RELIABLE));
                enet_packet_destroy(event.packet);
                enet_host_flush(pair.server);
            }
            if (enet_host_service(pair.client, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                echoed = true;
                enet_packet_destroy(event.packet);
            }
        }
    }
}
} // namespace

BENCHMARK(BM_TransportReliableOrdered_OursVersusENet)->Arg(64)->Arg(16384)->Unit(benchmark::kMillisecond)->UseManualTime();
// Wall-clock time, because the CPU time of this thread would miss work done on the peers' update
// threads.
BENCHMARK(BM_TransportRoundTrip_Ours)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TransportRoundTrip_ENet)->Unit(benchmark::kMicrosecond)->UseRealTime();
