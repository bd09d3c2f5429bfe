// The network manager's receive side: a server with 32 clients that each send the state of the
// 10 views they own (one round of what 15 sends per second bring), handled by NetworkUpdate,
// against the transport's bare receive loop draining the same packets on a second server.
// The managers' own outgoing sends are held back (a tiny send rate) so both sides only receive.
// Each view observes a transform and is synchronised unreliably, so every message is applied.
#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/ReliabilityLayer.h"
#include "External/UDPTransport/TransportPeer.h"
#include "External/UDPTransport/TransportTime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Network/BitStreamPacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace UDPTransport;

namespace
{
const int kClients = 32;
const int kViewsPerClient = 10;

struct Client
{
    TransportPeer peer;
    SystemAddress server;
    std::vector<NetworkViewID> views;
};

uint64_t MessagesReceived(const TransportPeer& server, const std::vector<std::unique_ptr<Client> >& clients)
{
    uint64_t total = 0;
    for (const std::unique_ptr<Client>& client : clients)
    {
        TransportStatistics statistics;
        if (server.GetStatistics(client->peer.GetExternalID(client->server), statistics))
            total += statistics.messagesReceived;
    }
    return total;
}

void SendRound(std::vector<std::unique_ptr<Client> >& clients)
{
    for (std::unique_ptr<Client>& client : clients)
    {
        for (const NetworkViewID& id : client->views)
        {
            BitStream stream;
            StateMessageHeader header;
            header.timestamp = GetTime();
            header.viewID = id;
            WriteStateMessageHeader(stream, header);
            // A transform's state as the owner's view packs it without delta compression.
            BitstreamPacker packer(stream, false);
            Vector3f position(1.5f, 0.5f, -2.0f);
            Quaternionf rotation(0.0f, 0.6f, 0.0f, 0.8f);
            Vector3f scale(1.0f, 1.0f, 1.0f);
            packer.Serialize(position, 0.001f);
            packer.Serialize(rotation, 0.001f);
            packer.Serialize(scale, 0.001f);
            client->peer.Send(&stream, kPriorityHigh, kUnreliableSequenced, 0, client->server, false);
        }
    }
}

// Clients connected to the server's port; with a manager they also speak the handshake, so
// their views lie in their own batches.
bool ConnectClients(uint16_t port, std::vector<std::unique_ptr<Client> >& clients, NetworkManager* manager)
{
    for (int i = 0; i < kClients; ++i)
    {
        clients.push_back(std::make_unique<Client>());
        Client& client = *clients.back();
        SocketDescriptor descriptor(0, "127.0.0.1");
        if (!client.peer.Startup(2, 1, &descriptor, 1) || !client.peer.Connect("127.0.0.1", port, nullptr, 0))
            return false;
        client.server.SetBinaryAddress("127.0.0.1", port);
        const auto step = [&] { if (manager != nullptr) manager->NetworkUpdate(); };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool accepted = false;
        while (!accepted && std::chrono::steady_clock::now() < deadline)
        {
            step();
            Packet* packet = client.peer.Receive();
            accepted = packet != nullptr && packet->data[0] == kIDConnectionRequestAccepted;
            client.peer.DeallocatePacket(packet);
            TransportSleep(0);
        }
        if (!accepted)
            return false;
        uint32_t firstID = 1000000 + i * 100;
        if (manager != nullptr)
        {
            BitStream hello;
            WriteNewConnection(hello, NewConnectionMessage());
            client.peer.Send(&hello, kPriorityHigh, kReliableOrdered, 0, client.server, false);
            Packet* init = nullptr;
            bool received = false;
            while (!received && std::chrono::steady_clock::now() < deadline)
            {
                step();
                init = client.peer.Receive();
                received = init != nullptr && init->data[0] == kClientInit;
                if (!received)
                    client.peer.DeallocatePacket(init);
                TransportSleep(0);
            }
            if (!received)
                return false;
            BitStream stream(init->data, init->length);
            ClientInitMessage message;
            const bool parsed = ParseClientInit(stream, message) && !message.batches.empty();
            client.peer.DeallocatePacket(init);
            if (!parsed)
                return false;
            firstID = message.batches[0] * message.batchSize;
        }
        for (int v = 0; v < kViewsPerClient; ++v)
        {
            NetworkViewID id;
            id.SetAllocatedID(firstID + v);
            client.views.push_back(id);
        }
    }
    return true;
}

template<class Drain>
void RunRounds(benchmark::State& state, TransportPeer& server, std::vector<std::unique_ptr<Client> >& clients, Drain drain)
{
    const uint64_t perRound = kClients * kViewsPerClient;
    for (auto _ : state)
    {
        state.PauseTiming();
        const uint64_t before = MessagesReceived(server, clients);
        SendRound(clients);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (MessagesReceived(server, clients) < before + perRound && std::chrono::steady_clock::now() < deadline)
            TransportSleep(0);
        state.ResumeTiming();
        drain();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * perRound));
}

void BM_NetworkManagerReceiveState_Ours(benchmark::State& state)
{
    StartEngineClassesOnce();
    NetworkManager* manager = CreateObjectFromCode<NetworkManager>();
    manager->SetSendRate(0.001f);
    std::vector<std::unique_ptr<Client> > clients;
    std::vector<Object*> made;
    if (manager->InitializeServer(kClients, 0, false) != 0 || !ConnectClients(manager->GetPeer()->GetInternalID().port, clients, manager))
        state.SkipWithError("the clients did not join the server");
    else
    {
        for (std::unique_ptr<Client>& client : clients)
        {
            for (const NetworkViewID& id : client->views)
            {
                Korva::GameObject* gameObject = CreateObjectFromCode<Korva::GameObject>();
                gameObject->Reset();
                Transform* transform = CreateObjectFromCode<Transform>();
                transform->Reset();
                gameObject->AddComponentInternal(transform);
                NetworkView* view = CreateObjectFromCode<NetworkView>();
                gameObject->AddComponentInternal(view);
                view->Reset();
                view->SetObserved(transform);
                view->SetStateSynchronization(NetworkView::kUnreliable);
                view->SetViewID(id);
                manager->AddNetworkView(view->GetListNode());
                manager->AddAllNetworkView(view->GetAllNode());
                made.insert(made.end(), { view, transform, gameObject });
            }
        }
        // The first send after the joins has gone; the rate holds back the rest.
        manager->NetworkUpdate();
        RunRounds(state, *manager->GetPeer(), clients, [&] { manager->NetworkUpdate(); });
        // The views the messages moved: all of them, or the figure is not of the applied path.
        int moved = 0;
        for (Object* object : made)
            if (object->GetClassID() == kTransformClassID)
                moved += static_cast<Transform*>(object)->GetLocalPosition().x == 1.5f;
        state.counters["views_moved"] = moved;
    }
    clients.clear();
    DestroySingleObject(manager);
    for (Object* object : made)
        DestroySingleObject(object);
}
BENCHMARK(BM_NetworkManagerReceiveState_Ours)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_NetworkManagerReceiveState_BareTransport(benchmark::State& state)
{
    TransportPeer server;
    SocketDescriptor descriptor(0, "127.0.0.1");
    std::vector<std::unique_ptr<Client> > clients;
    if (!server.Startup(kClients + 2, 1, &descriptor, 1))
    {
        state.SkipWithError("the server did not start");
        return;
    }
    server.SetMaximumIncomingConnections(kClients);
    if (!ConnectClients(server.GetInternalID().port, clients, nullptr))
    {
        state.SkipWithError("the clients did not connect");
        return;
    }
    while (Packet* packet = server.ReceiveIgnoreRPC())
        server.DeallocatePacket(packet);
    RunRounds(state, server, clients, [&] {
        while (Packet* packet = server.ReceiveIgnoreRPC())
            server.DeallocatePacket(packet);
    });
}
BENCHMARK(BM_NetworkManagerReceiveState_BareTransport)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace
