// The network manager on loopback: the handshake and its message, player slots, view-ID
// batches, the dispatch, disconnections, the connect forms and their failures, the pacing of
// state sends, settings, the stored form, and the checks that keep a peer's messages from
// corrupting the manager's tables.
#include "Runtime/Network/NetworkManagerTestSupport.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

using namespace UDPTransport;
using TransportTest::LoopbackPeer;
using TransportTest::ReceivedPacket;
using TransportTest::WaitForId;

namespace
{
// Takes packets from a raw peer while the managers run, until one with the id arrives.
bool WaitForIdWhile(TransportPeer* peer, uint8_t id, ReceivedPacket& received, const std::function<void()>& frame)
{
    return WaitForId(peer, id, &received, frame);
}

void SendBytes(TransportPeer* peer, const BitStream& stream, const SystemAddress& to)
{
    EXPECT_TRUE(peer->Send(&stream, kPriorityHigh, kReliableOrdered, 0, to, false));
}

SystemAddress Loopback(uint16_t port)
{
    SystemAddress address;
    address.SetBinaryAddress("127.0.0.1", port);
    return address;
}
} // namespace

class NetworkManagerTest : public NetworkManagerFixture
{
};

TEST_F(NetworkManagerTest, ServerGivesClientsPlayerIDsInOrderAndTellsScripts)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    EXPECT_EQ(CountNotifications("OnServerInitialized", 0), 1);
    EXPECT_TRUE(server->IsServer());
    EXPECT_EQ(server->GetPlayerID(), 0);

    std::vector<NetworkManager*> clients;
    for (int i = 0; i < 3; ++i)
        clients.push_back(Join(server));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(clients[i]->GetPlayerID(), i + 1) << "client " << i;
        EXPECT_EQ(clients[i]->GetPeerType(), 2);
        EXPECT_EQ(CountNotifications("OnPlayerConnected", i + 1), 1) << "client " << i;
        // The client's only entry is the server, player 0.
        ASSERT_EQ(clients[i]->GetConnectionCount(), 1);
        EXPECT_EQ(clients[i]->GetPlayerAddresses()[0].playerIndex, 0);
    }
    EXPECT_EQ(CountNotifications("OnConnectedToServer", -1000), 3);
    EXPECT_EQ(server->GetConnectionCount(), 3);
    EXPECT_EQ(server->GetIndexFromSystemAddress(clients[1]->GetPeer()->GetExternalID(Loopback(PortOf(server)))), 2);
}

TEST_F(NetworkManagerTest, ClientBeforeItsInitIsNotYetAClientAndTakesTheInitFields)
{
    NetworkTestLog log;
    LoopbackPeer rawServer(4, 4);
    NetworkManager* client = MakeManager();
    ASSERT_EQ(client->Connect("127.0.0.1", rawServer.Port(), 0, ""), 0);

    // The client answers the accepted connection with 131 and protocol version 1.
    ReceivedPacket request;
    ASSERT_TRUE(WaitForIdWhile(rawServer.peer, kNewConnection, request, [&] { Frame(); }));
    ASSERT_EQ(request.bytes.size(), 5u);
    EXPECT_EQ(std::vector<uint8_t>(request.bytes.begin() + 1, request.bytes.end()), (std::vector<uint8_t>{ 0, 0, 0, 1 }));
    EXPECT_TRUE(client->GetPeer()->IsConnected(Loopback(rawServer.Port())));
    EXPECT_EQ(client->GetPeerType(), 0);
    EXPECT_EQ(client->GetPlayerID(), -1);

    // Client init by hand: version 1, server 0, player 7, batch size 50, two batches 3 and 9.
    const uint8_t init[] = { 129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 50, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 9 };
    ASSERT_TRUE(rawServer->Send(reinterpret_cast<const char*>(init), sizeof(init), kPriorityHigh, kReliableOrdered, 0, request.from, false));
    ASSERT_TRUE(RunUntil([&] { return client->IsClient(); }));
    EXPECT_EQ(client->GetPlayerID(), 7);
    EXPECT_EQ(CountNotifications("OnConnectedToServer", -1000), 1);
    // Batches 3 and 9 are the client's own; an ID of batch 4 is the server's.
    NetworkViewID own, other;
    own.SetAllocatedID(3 * 50 + 1);
    other.SetAllocatedID(4 * 50);
    EXPECT_TRUE(client->WasViewIdAllocatedByMe(own));
    EXPECT_EQ(client->GetNetworkViewIDOwner(other), 0);
    EXPECT_EQ(client->AllocateViewID().m_ID, 150u);
}

TEST_F(NetworkManagerTest, ClientInitMessageCarriesProtocolServerIDBatchSizeAndTwoBatches)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    LoopbackPeer rawClient(2, 0);
    ASSERT_TRUE(rawClient->Connect("127.0.0.1", PortOf(server), nullptr, 0));
    ReceivedPacket accepted;
    ASSERT_TRUE(WaitForIdWhile(rawClient.peer, kIDConnectionRequestAccepted, accepted, [&] { Frame(); }));
    BitStream hello;
    WriteNewConnection(hello, NewConnectionMessage());
    SendBytes(rawClient.peer, hello, accepted.from);
    ReceivedPacket init;
    ASSERT_TRUE(WaitForIdWhile(rawClient.peer, kClientInit, init, [&] { Frame(); }));
    // 129, protocol 1, server 0, player 1, batch size 50, count 2, batches 1 and 2 (0 is the server's).
    const std::vector<uint8_t> expected = { 129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2 };
    EXPECT_EQ(init.bytes, expected);
    EXPECT_EQ(server->GetConnectionCount(), 1);

    // A second 131 from the same address would list the player twice.
    SendBytes(rawClient.peer, hello, accepted.from);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("which is already a player, was ignored"); }));
    EXPECT_EQ(server->GetConnectionCount(), 1);
    EXPECT_EQ(CountNotifications("OnPlayerConnected", 1), 1);
    EXPECT_EQ(CountNotifications("OnPlayerConnected", 2), 0);
}

TEST_F(NetworkManagerTest, AFourthClientAfterTheSecondLeftGetsID4AndSlot1WithInitialStateCleared)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkView* view = Make<NetworkView>(kNetworkViewClassID);
    server->AddNetworkView(view->GetListNode());
    server->AddAllNetworkView(view->GetAllNode());

    NetworkManager* first = Join(server);
    NetworkManager* second = Join(server);
    Join(server);
    (void)first;
    for (int slot = 0; slot < 3; ++slot)
        view->SetInitState(slot, true);
    EXPECT_EQ(server->GetPlayerEntry(2)->initIndex, 1);

    second->Disconnect(200, true);
    ASSERT_TRUE(RunUntil([&] { return server->GetConnectionCount() == 2; }));
    EXPECT_EQ(CountNotifications("OnPlayerDisconnected", 2), 1);
    EXPECT_FALSE(server->GetUsedInitIndices().test(1));

    NetworkManager* fourth = Join(server);
    EXPECT_EQ(fourth->GetPlayerID(), 4);
    ASSERT_NE(server->GetPlayerEntry(4), nullptr);
    EXPECT_EQ(server->GetPlayerEntry(4)->initIndex, 1);
    EXPECT_FALSE(view->GetInitState(1));
    EXPECT_TRUE(view->GetInitState(0));
    EXPECT_TRUE(view->GetInitState(2));
}

TEST_F(NetworkManagerTest, ServerFirstAllocationFeedsTwoBatchesThenServesTheRestOfBatchZero)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    EXPECT_EQ(server->GetViewIDAllocator().GetAllocatedBatchCount(), 1u);
    EXPECT_EQ(server->AllocateViewID().m_ID, 1u);
    EXPECT_EQ(server->GetViewIDAllocator().GetAllocatedBatchCount(), 3u);
    for (uint32_t id = 2; id <= 49; ++id)
        ASSERT_EQ(server->AllocateViewID().m_ID, id);
    EXPECT_EQ(server->GetViewIDAllocator().GetAllocatedBatchCount(), 3u);
    EXPECT_EQ(server->AllocateViewID().m_ID, 50u);
}

TEST_F(NetworkManagerTest, ClientWithItsReserveSpentGetsTheZeroIDUntilTheBatchArrives)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* client = Join(server);
    // 100 IDs in two batches; the reserve runs low on the first call and requests go out.
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(client->AllocateViewID().m_ID, 0u) << "call " << i;
    EXPECT_GT(client->GetViewIDAllocator().GetRequestedBatches(), 0);
    const NetworkViewID none = client->AllocateViewID();
    EXPECT_EQ(none, NetworkViewID::GetUnassignedViewID());
    EXPECT_TRUE(log.Contains("Failed to allocate view id because no NetworkView's were available to allocate from. You should increase the minimum client NetworkViewID count."));
    ASSERT_TRUE(RunUntil([&] { return client->GetViewIDAllocator().GetRequestedBatches() == 0; }));
    const NetworkViewID next = client->AllocateViewID();
    EXPECT_NE(next.m_ID, 0u);
    EXPECT_EQ(server->GetNetworkViewIDOwner(next), client->GetPlayerID());
}

TEST_F(NetworkManagerTest, BatchFromAnyoneButTheServerIsRefused)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* client = Join(server);
    // The client sends a batch to the server: the server has no server but itself.
    BitStream batch;
    batch.WriteUInt32(40);
    ASSERT_TRUE(client->GetPeer()->RPC("__RPCReceiveViewIDBatch", &batch, kPriorityHigh, kReliableOrdered, 0, client->GetServerAddress(), false, nullptr, kUnassignedNetworkID, nullptr));
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Failed receiving RPC batch index"); }));
    NetworkViewID id;
    id.SetAllocatedID(40 * 50);
    EXPECT_EQ(server->GetNetworkViewIDOwner(id), -1);
}

TEST_F(NetworkManagerTest, BatchRequestsPastTheWritableIDsAreRefused)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    EXPECT_EQ(server->GetLastWritableBatch(), 10737417u);
    // Batch 10,737,417 ends at ID 536,870,899; the next would start past 536,870,911.
    NetworkViewID last;
    last.SetAllocatedID(10737417u * 50 + 49);
    BitStream written;
    EXPECT_TRUE(last.Write(written));
    NetworkViewID past;
    past.SetAllocatedID(10737418u * 50 + 12);
    BitStream refused;
    EXPECT_FALSE(past.Write(refused));
}

TEST_F(NetworkManagerTest, UnhandledMessageIsLoggedWithItsSender)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    LoopbackPeer raw(2, 0);
    ASSERT_TRUE(raw->Connect("127.0.0.1", PortOf(server), nullptr, 0));
    ReceivedPacket accepted;
    ASSERT_TRUE(WaitForIdWhile(raw.peer, kIDConnectionRequestAccepted, accepted, [&] { Frame(); }));
    const char message[] = { (char)150, 1, 2 };
    ASSERT_TRUE(raw->Send(message, sizeof(message), kPriorityHigh, kReliableOrdered, 0, accepted.from, false));
    const std::string expected = "Unhandled message 150 from " + raw->GetExternalID(accepted.from).ToString();
    EXPECT_TRUE(RunUntil([&] { return log.Contains(expected); })) << expected;
    EXPECT_EQ(server->GetConnectionCount(), 0);
}
