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

#include <memory>
#include <set>

using namespace UDPTransport;
using TransportTest::LoopbackPeer;
using TransportTest::ReceivedPacket;
using TransportTest::WaitForId;

namespace
{
// Takes packets from a raw peer while the managers run, until one with the id arrives.
bool WaitForIdWhile(TransportPeer* peer, uint8_t id, ReceivedPacket& received, const std::function<void()>& frame)
{
    // The frame callback must run the managers, because nothing else in these tests pumps them;
    // without it the peer would wait for an answer that no manager ever gets to send.
    return WaitForId(peer, id, &received, frame);
}

// Sends reliable and ordered on channel 0, so messages sent one after another by the same peer are
// handled in that order. A refused send is recorded as a failure but does not end the test.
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
    // No frame has run yet, so the notification has to come from inside InitializeServer. Its
    // integer argument is 0.
    EXPECT_EQ(CountNotifications("OnServerInitialized", 0), 1);
    EXPECT_TRUE(server->IsServer());
    EXPECT_EQ(server->GetPlayerID(), 0);

    // Join runs frames until the client has its init, so each client is fully in before the next
    // one connects. That makes the IDs follow the loop: i = 0 gets player 1, i = 2 gets player 3.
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
    // One probe records the notifications of all the managers, so the three clients add up to 3.
    // The value -1000 is what Record stores for a message registered without an integer.
    EXPECT_EQ(CountNotifications("OnConnectedToServer", -1000), 3);
    EXPECT_EQ(server->GetConnectionCount(), 3);
    // The client's transport tells the address under which the server sees it, and the server's
    // table turns that address back into a player ID: clients[1] is player 2.
    EXPECT_EQ(server->GetIndexFromSystemAddress(clients[1]->GetPeer()->GetExternalID(Loopback(PortOf(server)))), 2);
}

// The raw server accepts the transport connection but sends no init by itself, which holds the
// manager between the two stages for as long as the test needs to look at it.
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
    // The transport is already connected here while the manager still reports type 0 and player
    // -1. Code that needs a player ID must therefore wait for the init and not for the transport
    // connection.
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
    // An ID's batch is the ID divided by the batch size: 151 / 50 = 3, so this one lies in batch 3
    // (150 to 199), while 200 is the first ID of batch 4.
    own.SetAllocatedID(3 * 50 + 1);
    other.SetAllocatedID(4 * 50);
    EXPECT_TRUE(client->WasViewIdAllocatedByMe(own));
    // A client knows only its own batches, so an ID from a batch it does not hold is attributed to
    // the server, player 0.
    EXPECT_EQ(client->GetNetworkViewIDOwner(other), 0);
    // Allocation begins at the first ID of the first batch in the message, 3 * 50 = 150.
    EXPECT_EQ(client->AllocateViewID().m_ID, 150u);
}

// A raw peer stands in for the client so that the message can be compared byte for byte; a client
// manager would consume it.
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
    // The transport connection alone makes no player. The init is sent only in answer to this
    // message, which goes to the address the acceptance came from.
    SendBytes(rawClient.peer, hello, accepted.from);
    ReceivedPacket init;
    ASSERT_TRUE(WaitForIdWhile(rawClient.peer, kClientInit, init, [&] { Frame(); }));
    // 129, protocol 1, server 0, player 1, batch size 50, count 2, batches 1 and 2 (0 is the server's).
    const std::vector<uint8_t> expected = { 129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2 };
    // One ID byte and seven big-endian 32-bit words make 29 bytes. Comparing all of them pins the
    // field order and byte order that a client relies on.
    EXPECT_EQ(init.bytes, expected);
    EXPECT_EQ(server->GetConnectionCount(), 1);

    // A second 131 from the same address would list the player twice.
    SendBytes(rawClient.peer, hello, accepted.from);
    // Waiting for the log line proves that the repeated message was handled. Without the wait, the
    // unchanged counts below would also hold if it had simply not arrived yet.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("which is already a player, was ignored"); }));
    EXPECT_EQ(server->GetConnectionCount(), 1);
    EXPECT_EQ(CountNotifications("OnPlayerConnected", 1), 1);
    EXPECT_EQ(CountNotifications("OnPlayerConnected", 2), 0);
}

// Player IDs keep rising and are not given out again here, while the slots that index each view's
// initial-state bits are reused. A reused slot must start cleared, or the new player would be
// taken to have the view's initial state already.
TEST_F(NetworkManagerTest, AFourthClientAfterTheSecondLeftGetsID4AndSlot1WithInitialStateCleared)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkView* view = Make<NetworkView>(kNetworkViewClassID);
    // The view is put by hand into both of the server's lists, so it is reached whichever of them
    // the server walks when it clears a slot.
    server->AddNetworkView(view->GetListNode());
    server->AddAllNetworkView(view->GetAllNode());

    NetworkManager* first = Join(server);
    NetworkManager* second = Join(server);
    Join(server);
    (void)first;
    // All three slots are marked as sent, so a cleared bit at slot 1 later on can only come from
    // the fourth client's arrival.
    for (int slot = 0; slot < 3; ++slot)
        view->SetInitState(slot, true);
    // Slots count from 0 and IDs from 1, so player 2 holds slot 1.
    EXPECT_EQ(server->GetPlayerEntry(2)->initIndex, 1);

    second->Disconnect(200, true);
    ASSERT_TRUE(RunUntil([&] { return server->GetConnectionCount() == 2; }));
    EXPECT_EQ(CountNotifications("OnPlayerDisconnected", 2), 1);
    // The slot's bit is released along with the table entry, which is what lets the next player
    // take slot 1.
    EXPECT_FALSE(server->GetUsedInitIndices().test(1));

    NetworkManager* fourth = Join(server);
    EXPECT_EQ(fourth->GetPlayerID(), 4);
    ASSERT_NE(server->GetPlayerEntry(4), nullptr);
    EXPECT_EQ(server->GetPlayerEntry(4)->initIndex, 1);
    EXPECT_FALSE(view->GetInitState(1));
    // Slots 0 and 2 still belong to players 1 and 3. Only the reused slot may be cleared, since
    // those two have had their initial state.
    EXPECT_TRUE(view->GetInitState(0));
    EXPECT_TRUE(view->GetInitState(2));
}

TEST_F(NetworkManagerTest, ServerFirstAllocationFeedsTwoBatchesThenServesTheRestOfBatchZero)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    // Starting the server takes batch 0 and nothing more; the reserve is filled on the first
    // allocation.
    EXPECT_EQ(server->GetViewIDAllocator().GetAllocatedBatchCount(), 1u);
    EXPECT_EQ(server->AllocateViewID().m_ID, 1u);
    // The default minimum of 100 IDs is 100 / 50 = 2 batches, kept on top of the one in use: 1 + 2
    // = 3.
    EXPECT_EQ(server->GetViewIDAllocator().GetAllocatedBatchCount(), 3u);
    // Batch 0 yields 49 IDs, 1 to 49, because ID 0 means unassigned. Using them up leaves the
    // reserve whole, so the batch count stays at 3 until the loop ends.
    for (uint32_t id = 2; id <= 49; ++id)
        ASSERT_EQ(server->AllocateViewID().m_ID, id);
    EXPECT_EQ(server->GetViewIDAllocator().GetAllocatedBatchCount(), 3u);
    // With batch 0 used up, allocation moves on to the first reserve batch, whose first ID is 1 *
    // 50.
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
    // The loop above runs no frames, so no answer from the server can have been handled and the
    // requests are still outstanding.
    EXPECT_GT(client->GetViewIDAllocator().GetRequestedBatches(), 0);
    const NetworkViewID none = client->AllocateViewID();
    // An allocation with nothing left does not wait for the server. It returns the unassigned ID
    // at once, and the caller has to check for that.
    EXPECT_EQ(none, NetworkViewID::GetUnassignedViewID());
    EXPECT_TRUE(log.Contains("Failed to allocate view id because no NetworkView's were available to allocate from. You should increase the minimum client NetworkViewID count."));
    // Frames let the server answer and the client take the batches. The counter reaches 0 when
    // every batch asked for has arrived.
    ASSERT_TRUE(RunUntil([&] { return client->GetViewIDAllocator().GetRequestedBatches() == 0; }));
    const NetworkViewID next = client->AllocateViewID();
    EXPECT_NE(next.m_ID, 0u);
    // The server recorded the client as owner when it handed the batch out, so both ends agree on
    // who owns the new ID.
    EXPECT_EQ(server->GetNetworkViewIDOwner(next), client->GetPlayerID());
}

// Batches decide who owns an ID, so a server that took one from a client would let that client
// change the ownership table.
TEST_F(NetworkManagerTest, BatchFromAnyoneButTheServerIsRefused)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* client = Join(server);
    // The client sends a batch to the server: the server has no server but itself.
    BitStream batch;
    batch.WriteUInt32(40);
    ASSERT_TRUE(client->GetPeer()->RPC("__RPCReceiveViewIDBatch", &batch, kPriorityHigh, kReliableOrdered, 0, client->GetServerAddress(), false, nullptr, kUnassignedNetworkID, nullptr));
    // The log names the sender as the server sees it, so the expected text is built from the
    // client's external address.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("A view ID batch from " + client->GetPeer()->GetExternalID(client->GetServerAddress()).ToString() + ", which is not the server, was refused."); })) << log.Text();
    NetworkViewID id;
    // The first ID of the batch sent is 40 * 50 = 2000. The owner -1 means that nobody holds the
    // batch, so the refused message left no trace in the table.
    id.SetAllocatedID(40 * 50);
    EXPECT_EQ(server->GetNetworkViewIDOwner(id), -1);
}

TEST_F(NetworkManagerTest, UnhandledMessageIsLoggedWithItsSender)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    LoopbackPeer raw(2, 0);
    ASSERT_TRUE(raw->Connect("127.0.0.1", PortOf(server), nullptr, 0));
    ReceivedPacket accepted;
    ASSERT_TRUE(WaitForIdWhile(raw.peer, kIDConnectionRequestAccepted, accepted, [&] { Frame(); }));
    // The peer never sends the new-connection message, so this arrives from an address that is
    // connected to the transport but is no player.
    const char message[] = { (char)150, 1, 2 };
    ASSERT_TRUE(raw->Send(message, sizeof(message), kPriorityHigh, kReliableOrdered, 0, accepted.from, false));
    const std::string expected = "Unhandled message 150 from " + raw->GetExternalID(accepted.from).ToString();
    EXPECT_TRUE(RunUntil([&] { return log.Contains(expected); })) << expected;
    // Neither the transport connection nor the unknown message may add an entry to the player
    // table.
    EXPECT_EQ(server->GetConnectionCount(), 0);
}

TEST_F(NetworkManagerTest, ClientHearsWhyItLostItsServer)
{
    NetworkTestLog log;
    struct Case
    {
        const char* name;
        bool serverGoesSilent;
        int expectedCode;
    };
    const Case cases[] = {
        { "the server closes the connection", false, 19 },
        { "the server goes silent", true, 20 },
    };
    for (const Case& c : cases)
    {
        // Both cases use the same shared record, so it is emptied first and the count below covers
        // one case only.
        Notifications().clear();
        NetworkManager* server = MakeServer();
        NetworkManager* client = Join(server);
        if (c.serverGoesSilent)
        {
            // The client's timeout for this server is cut to 300 ms so that it notices the silence
            // soon. The transport is then shut down beneath the server's manager, and the client
            // can learn of the loss only by that timeout, which gives code 20 and not 19.
            client->GetPeer()->SetTimeoutTime(300, client->GetServerAddress());
            server->GetPeer()->Shutdown(0);
        }
        else
            server->CloseConnection(1, true);
        ASSERT_TRUE(RunUntil([&] { return client->GetPeerType() == 0; })) << c.name;
        EXPECT_EQ(CountNotifications("OnDisconnectedFromServer", c.expectedCode), 1) << c.name;
        EXPECT_EQ(client->GetConnectionCount(), 0) << c.name;
        EXPECT_TRUE(log.Contains("The server has disconnected from the client. Most likely the server has shut down.")) << c.name;
        // The managers stay in the fixture's list and are updated by every later frame until the
        // test is torn down, so this pair is stopped before the next case makes its own.
        server->Disconnect(0, true);
        client->Disconnect(0, true);
    }
}

// Scripts may ask about the leaving player from within the notification, so the entry must outlive
// it. The mark on the entry is what keeps sends from reaching a player who has gone.
TEST_F(NetworkManagerTest, DuringOnPlayerDisconnectedThePlayerIsStillListedAndMarked)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* client = Join(server);
    NetworkView* view = Make<NetworkView>(kNetworkViewClassID);
    server->AddNetworkView(view->GetListNode());
    // This starts out false, so the test also fails if the hook never runs.
    bool seen = false;
    OnPlayerDisconnectedHook() = [&](int player) {
        const PlayerTable* entry = server->GetPlayerEntry(player);
        seen = entry != nullptr && entry->isDisconnected;
        // A send to all skips it: the initial state stays unsent for its slot.
        view->SendToAllButOwner(*server);
        // For a missing entry seen is already false, and the short circuit then keeps the null
        // entry from being dereferenced.
        seen = seen && !view->GetInitState(entry->initIndex);
    };
    client->Disconnect(200, true);
    // The entry is removed after the notification returns, so an empty table means that the hook
    // has finished.
    ASSERT_TRUE(RunUntil([&] { return server->GetConnectionCount() == 0; }));
    EXPECT_TRUE(seen);
    EXPECT_EQ(CountNotifications("OnPlayerDisconnected", 1), 1);
}

TEST_F(NetworkManagerTest, ServerTakesStateOnlyFromTheOwnerAndOnlyForEnabledGroups)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* client = Join(server);
    NetworkViewID clientOwned, serverOwned;
    clientOwned.SetAllocatedID(60); // batch 1, the client's
    serverOwned.SetAllocatedID(5);
    NetworkView* views[2] = { Make<NetworkView>(kNetworkViewClassID), Make<NetworkView>(kNetworkViewClassID) };
    views[0]->SetViewID(clientOwned);
    views[1]->SetViewID(serverOwned);
    // Group 3 belongs to the client's view alone and stays enabled until the ownership case is
    // done, so that each case meets one reason for refusal.
    views[0]->SetGroup(3);
    for (NetworkView* view : views)
        server->AddNetworkView(view->GetListNode());

    // The messages hold a header and no state after it. Each is turned down on its view ID, owner
    // or group, so no payload is needed.
    auto sendState = [&](const NetworkViewID& id) {
        BitStream stream;
        StateMessageHeader header;
        header.viewID = id;
        ASSERT_TRUE(WriteStateMessageHeader(stream, header));
        SendBytes(client->GetPeer(), stream, client->GetServerAddress());
    };
    // ID 5 lies in batch 0, the server's, so player 1 may not send state for it even though the
    // view exists.
    sendState(serverOwned);
    EXPECT_TRUE(RunUntil([&] { return log.Contains("from player 1, who does not own it; ignored."); }));

    // The setting is per player and group: group 3 is closed for player 1. The client does own ID
    // 60, so the group is now the only reason to refuse it.
    server->SetReceivingGroupEnabled(1, 3, false);
    sendState(clientOwned);
    EXPECT_TRUE(RunUntil([&] { return log.Contains("Received state update for view 'AllocatedID: 60' and ignored it because the channel 3 is disabled."); }))
        << clientOwned.ToString();

    NetworkViewID missing;
    // 77 / 50 = 1, so this ID is also from the client's batch, and what is wrong with it is only
    // that no view carries it.
    missing.SetAllocatedID(77);
    sendState(missing);
    EXPECT_TRUE(RunUntil([&] { return log.Contains("but the NetworkView doesn't exist"); }));
}

TEST_F(NetworkManagerTest, ConnectResults)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* client = MakeManager();
    // An empty list fails at once with -4, before anything is sent, and the same manager can still
    // connect afterwards.
    EXPECT_EQ(client->Connect(NetworkManager::HostList(), PortOf(server), 0, ""), -4);
    EXPECT_TRUE(log.Contains("Empty host IP list given in Connect"));

    NetworkManager::HostList one;
    one.push_back("127.0.0.1");
    EXPECT_EQ(client->Connect(one, PortOf(server), 0, ""), 0);
    ASSERT_TRUE(RunUntil([&] { return client->IsClient(); }));
    EXPECT_EQ(client->GetPlayerID(), 1);

    NetworkManager* second = MakeManager();
    // The first server still holds this port, so the bind fails with -2. The manager must be left
    // as type 0 and not half started.
    EXPECT_EQ(second->InitializeServer(4, PortOf(server), false), -2);
    EXPECT_TRUE(log.Contains("Failed to initialize network interface. Is the listen port already in use?"));
    EXPECT_EQ(second->GetPeerType(), 0);
}

TEST_F(NetworkManagerTest, PingConnectTakesTheFirstPongAndOnlyLogsTheSecond)
{
    // The manual clock is in place before any manager is made, so their transports run on it from
    // the start.
    UseManualClock();
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* client = MakeManager();
    NetworkManager::HostList hosts;
    hosts.push_back("127.0.0.1");
    hosts.push_back("127.0.0.1");
    // With more than one host the client pings them all and connects to the one that answers
    // first.
    ASSERT_EQ(client->Connect(hosts, PortOf(server), 0, ""), 0);
    ASSERT_TRUE(RunUntil([&] { return client->IsClient(); }));
    // The transport keeps one ping per address; another host's late answer is a second pong.
    // It comes a window later: within one, a second line about one address is held back.
    for (int i = 0; i < 110; ++i)
    {
        AdvanceClock(100);
        Frame();
    }
    ASSERT_TRUE(client->GetPeer()->Ping("127.0.0.1", PortOf(server)));
    ASSERT_TRUE(RunUntil([&] { return log.Count("Received pong from") >= 2; }));
    // Extra frames give a mistaken second connection attempt time to show itself as another
    // player, a failure notice or a second connected notice.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(client->GetPlayerID(), 1);
    EXPECT_EQ(server->GetConnectionCount(), 1);
    EXPECT_EQ(CountNotifications("OnFailedToConnect", 16), 0);
    EXPECT_EQ(CountNotifications("OnConnectedToServer", -1000), 1);
    EXPECT_FALSE(log.Contains("Failed to connect"));
}

TEST_F(NetworkManagerTest, UnansweredPingsFailOnceAtTheFirstUpdateSixWholeSecondsLater)
{
    NetworkTestLog log;
    // This scope is the test's own, so only the Advance calls below move time. The test calls
    // NetworkUpdate directly and not Frame, which would also sleep for real.
    TransportTest::ManualClockScope clock;
    TransportTest::ManualTime() = 1000000; // 1000 s exactly
    // A loopback socket that never answers.
    const int silent = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // Port 0 lets the system choose a free port, and getsockname then reads it back in network
    // byte order. The socket is bound but never read, so pings go to an open port and get no
    // answer.
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);

    NetworkManager* client = MakeManager();
    NetworkManager::HostList hosts;
    hosts.push_back("127.0.0.1");
    hosts.push_back("127.0.0.1");
    ASSERT_EQ(client->Connect(hosts, ntohs(address.sin_port), 0, ""), 0);
    // The clock now stands at 1005.999 s, one millisecond short of six seconds after the pings,
    // and no number of updates may report a failure yet.
    clock.Advance(5999);
    for (int i = 0; i < 3; ++i)
        client->NetworkUpdate();
    EXPECT_EQ(CountNotifications("OnFailedToConnect", -5), 0);
    clock.Advance(1);
    // At 1006.000 s the next update gives up and reports -5.
    client->NetworkUpdate();
    EXPECT_EQ(CountNotifications("OnFailedToConnect", -5), 1);
    clock.Advance(10000);
    client->NetworkUpdate();
    // The failure ends the attempt, so ten more seconds bring neither a second notice nor a second
    // log line.
    EXPECT_EQ(CountNotifications("OnFailedToConnect", -5), 1);
    EXPECT_EQ(log.Count("Unable to connect internally to NAT target(s), no response."), 1);
    close(silent);
}

TEST_F(NetworkManagerTest, StateSendsArePacedByRealTime)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkView* view = Make<NetworkView>(kNetworkViewClassID);
    NetworkViewID id;
    id.SetAllocatedID(3);
    view->SetViewID(id);
    server->AddNetworkView(view->GetListNode());
    // Five seconds pass with nobody connected. The last send time keeps its starting value of -1,
    // because there is no one to send to.
    for (int i = 0; i < 5; ++i)
    {
        RealTime() += 1.0;
        server->NetworkUpdate();
    }
    EXPECT_EQ(server->GetLastSendTime(), -1.0f);

    Join(server);
    struct Case
    {
        const char* name;
        float sendRate;
        bool everyFrame;
    };
    // At 15 per second the interval is about 0.067 s, four frames of 1/60 s, and a send needs
    // strictly more than that. It comes every fourth or fifth frame depending on rounding, so 120
    // frames give about 24 to 30 sends. At 1000 per second the interval is shorter than a frame,
    // so every update sends.
    const Case cases[] = { { "15 per second", 15.0f, false }, { "above the frame rate", 1000.0f, true } };
    for (const Case& c : cases)
    {
        server->SetSendRate(c.sendRate);
        std::vector<float> sends;
        float last = server->GetLastSendTime();
        for (int frame = 0; frame < 120; ++frame)
        {
            // Pacing follows the time since startup, which the fixture replaces with this value,
            // and not the transport clock. Steps of 1/60 s make the result independent of how fast
            // the test runs.
            RealTime() += 1.0 / 60.0;
            server->NetworkUpdate();
            if (server->GetLastSendTime() != last)
            {
                last = server->GetLastSendTime();
                sends.push_back(last);
            }
        }
        if (c.everyFrame)
            EXPECT_EQ(sends.size(), 120u) << c.name;
        else
        {
            ASSERT_GT(sends.size(), 20u) << c.name;
            for (size_t i = 1; i < sends.size(); ++i)
                EXPECT_GT(sends[i], 1.0f / c.sendRate + sends[i - 1]) << c.name << " send " << i;
        }
    }
    // The only client has slot 0, and its bit shows that the paced sends did carry the view's
    // initial state.
    EXPECT_TRUE(view->GetInitState(0));
}

TEST_F(NetworkManagerTest, SettingsAndQueries)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    for (int i = 0; i < 3; ++i)
        Join(server);
    // A limit of -1 stands for the number of players connected now, 3 here, and it has to reach
    // the transport's own limit as well.
    server->SetMaxConnections(-1);
    EXPECT_EQ(server->GetMaxConnections(), 3);
    EXPECT_EQ(server->GetPeer()->GetMaximumIncomingConnections(), 3);
    // No player has ID -2. The queries answer such an ID with an empty address, port 0 and GUID
    // "0" instead of failing.
    EXPECT_EQ(server->GetIPAddress(-2), "");
    EXPECT_EQ(server->GetPort(-2), 0);
    EXPECT_EQ(server->GetGUID(-2), "0");
    EXPECT_EQ(server->GetIPAddress(1), "127.0.0.1");
    EXPECT_EQ(server->GetAveragePing(1), server->GetLastPing(1));

    // Level 5 comes straight after an active level 4, so an unknown level has to switch the
    // simulator off; merely ignoring it would leave it running.
    const struct
    {
        int level;
        bool active;
    } levels[] = { { 0, false }, { 1, true }, { 2, true }, { 3, true }, { 4, true }, { 5, false } };
    for (const auto& row : levels)
    {
        server->SetSimulation(row.level);
        EXPECT_EQ(server->GetPeer()->IsNetworkSimulatorActive(), row.active) << "level " << row.level;
    }

    server->SetMinimumViewIDs(0);
    EXPECT_EQ(server->GetMinimumViewIDs(), 1);
    EXPECT_TRUE(log.Contains("The minimum view ID count 0 is below 1; using 1."));
}

TEST_F(NetworkManagerTest, ApplicationQuitActsOnlyWhileQuitting)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    // No quit has been asked for, so the call must leave the server up.
    server->NetworkOnApplicationQuit();
    EXPECT_TRUE(server->IsServer());

    InputManager* input = static_cast<InputManager*>(CreateGameManager(kInputManagerClassID));
    // The previous pointer is kept because the context is shared with the code that runs after
    // this test.
    Object* previous = GetManagerPtrFromContext(ManagerContext::kInputManager);
    SetManagerPtrInContext(ManagerContext::kInputManager, input);
    server->NetworkOnApplicationQuit();
    EXPECT_TRUE(server->IsServer());
    input->QuitApplication();
    // The value 7 differs from the default, so the 100 read back below proves that quitting resets
    // the setting.
    server->SetMinimumViewIDs(7);
    server->NetworkOnApplicationQuit();
    EXPECT_EQ(server->GetPeerType(), 0);
    EXPECT_EQ(server->GetMinimumViewIDs(), 100);
    EXPECT_EQ(CountNotifications("OnDisconnectedFromServer", 19), 1);
    // The context gets its old pointer back before the input manager is destroyed, so it never
    // points at a freed object.
    SetManagerPtrInContext(ManagerContext::kInputManager, previous);
    DestroySingleObject(input);
}

TEST_F(NetworkManagerTest, StoredFormRoundTripsAndRebuildsThePrefabMap)
{
    NetworkManager* manager = MakeManager();
    manager->SetSendRate(22.5f);
    manager->SetDebugLevel(1);
    NetworkManager::AssetToPrefab map;
    NetworkAssetGUID asset;
    asset.guid = KorvaGUID(1, 2, 3, 4);
    // The map stores an instance ID, so no prefab has to exist for the round trip.
    map[asset] = PPtr<Korva::GameObject>(1234);
    manager->SetAssetToPrefab(map);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*manager, &bytes);
    // The copy starts at debug level 0, so the level 1 found later must have come from the stored
    // bytes.
    NetworkManager* copy = MakeManager(0);
    ReadObjectFromVector(copy, bytes);
    // The object is read first and woken after, as in a normal load. Prefab-to-asset is not among
    // the stored fields checked below, so it has to be rebuilt from the asset-to-prefab map.
    copy->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    EXPECT_FLOAT_EQ(copy->GetSendRate(), 22.5f);
    EXPECT_EQ(copy->GetDebugLevel(), 1);
    ASSERT_EQ(copy->GetAssetToPrefab().size(), 1u);
    ASSERT_EQ(copy->GetPrefabToAsset().size(), 1u);
    EXPECT_EQ(copy->GetPrefabToAsset().begin()->second.guid, KorvaGUID(1, 2, 3, 4));
    EXPECT_EQ(copy->GetPrefabToAsset().begin()->first.GetInstanceID(), 1234);

    TypeTree tree;
    GenerateTypeTree(*manager, &tree);
    ASSERT_EQ(tree.m_Type, "NetworkManager");
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::string(child.m_Type.c_str()) + " " + child.m_Name.c_str());
    const std::vector<std::string> expected = { "int m_DebugLevel", "float m_Sendrate", "map m_AssetToPrefab" };
    // Fields of the base classes come first in the tree, so only the last three belong to the
    // manager. Their names, types and order are the stored form that existing data depends on.
    EXPECT_EQ(std::vector<std::string>(fields.end() - 3, fields.end()), expected);
    const TypeTree& mapNode = tree.m_Children.back();
    EXPECT_EQ(mapNode.m_MetaFlag & 1, 1);
    // A map node holds an array node, whose children are the size and then the element; the last
    // child is therefore the key and value pair.
    const TypeTree& pair = mapNode.m_Children.front().m_Children.back();
    EXPECT_EQ(std::string(pair.m_Type.c_str()), "pair");
    EXPECT_EQ(std::string(pair.m_Children.front().m_Type.c_str()), "GUID");
    EXPECT_EQ(std::string(pair.m_Children.front().m_Children.front().m_Name.c_str()), "data[0]");
    EXPECT_EQ(std::string(pair.m_Children.back().m_Type.c_str()), "PPtr<GameObject>");
}

TEST_F(NetworkManagerTest, MalformedClientInitsAreRefusedAndDisconnect)
{
    NetworkTestLog log;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* line;
    };
    // The first message would make the batch size, by which IDs are divided, 0. The second
    // announces 9 batches but carries one. The third holds batch 0x00A3D70A = 10737418, whose IDs
    // start at 10737418 * 50 = 536870900.
    const Case cases[] = {
        { "batch size 0", { 129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1 }, "with a view ID batch size of 0 was refused" },
        { "more batches than it holds", { 129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, 0, 0, 9, 0, 0, 0, 1 }, "A malformed client init from" },
        { "a batch past the writable IDs", { 129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, 0, 0, 1, 0, 0xA3, 0xD7, 0x0A }, "whose view IDs cannot be sent" },
    };
    for (const Case& c : cases)
    {
        LoopbackPeer rawServer(4, 4);
        NetworkManager* client = MakeManager();
        ASSERT_EQ(client->Connect("127.0.0.1", rawServer.Port(), 0, ""), 0);
        ReceivedPacket request;
        ASSERT_TRUE(WaitForIdWhile(rawServer.peer, kNewConnection, request, [&] { Frame(); })) << c.name;
        ASSERT_TRUE(rawServer->Send(reinterpret_cast<const char*>(c.bytes.data()), (int)c.bytes.size(), kPriorityHigh, kReliableOrdered, 0, request.from, false));
        ASSERT_TRUE(RunUntil([&] { return log.Contains(c.line); })) << c.name;
        // A refused init does more than get ignored: the client falls back to type 0, keeps player
        // ID -1 and shuts its transport down, so it is not left waiting for a better one.
        EXPECT_EQ(client->GetPeerType(), 0) << c.name;
        EXPECT_EQ(client->GetPlayerID(), -1) << c.name;
        EXPECT_FALSE(client->GetPeer()->IsActive()) << c.name;
        // The log is emptied so that a line from this case cannot satisfy the wait in the next.
        log.Clear();
    }
}

TEST_F(NetworkManagerTest, ThirtyTwoPeersJoinAtOnceUnderLossWithDistinctIDsAndLeaveCleanly)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer(32);
    // A tenth of the packets is lost on both sides, with no reordering added. The joins then
    // depend on the transport resending reliable messages.
    server->GetPeer()->SetSimulatedLossAndReordering(0.1f, 0.0f, 7);
    const int kPeers = 32;
    std::vector<std::unique_ptr<LoopbackPeer> > peers;
    for (int i = 0; i < kPeers; ++i)
    {
        peers.push_back(std::make_unique<LoopbackPeer>(2, 0));
        (*peers.back())->SetSimulatedLossAndReordering(0.1f, 0.0f, 100 + i);
        // No frame runs inside this loop, so all the connection requests are under way before the
        // server handles the first, and the joins overlap.
        ASSERT_TRUE((*peers.back())->Connect("127.0.0.1", PortOf(server), nullptr, 0));
    }
    std::vector<bool> greeted(kPeers, false);
    std::vector<ClientInitMessage> inits(kPeers);
    int done = 0;
    // The condition is also where the raw peers do their work: each time it is checked it takes
    // what has arrived, answers acceptances and parses inits.
    ASSERT_TRUE(RunUntil([&] {
        for (int i = 0; i < kPeers; ++i)
        {
            while (Packet* packet = (*peers[i])->Receive())
            {
                // The greeted flag limits each peer to one new-connection message, since the
                // server ignores a repeat from the same address.
                if (packet->data[0] == kIDConnectionRequestAccepted && !greeted[i])
                {
                    greeted[i] = true;
                    BitStream hello;
                    WriteNewConnection(hello, NewConnectionMessage());
                    SendBytes(peers[i]->peer, hello, packet->systemAddress);
                }
                else if (packet->data[0] == kClientInit)
                {
                    // The stream is built on the packet's data and parsed before the packet is
                    // given back below.
                    BitStream stream(packet->data, packet->length);
                    EXPECT_TRUE(ParseClientInit(stream, inits[i]));
                    ++done;
                }
                (*peers[i])->DeallocatePacket(packet);
            }
        }
        return done == kPeers;
    }));
    std::set<uint32_t> ids;
    std::set<uint32_t> batches;
    for (const ClientInitMessage& init : inits)
    {
        ids.insert(init.player);
        EXPECT_EQ(init.batches.size(), 2u);
        batches.insert(init.batches.begin(), init.batches.end());
    }
    // Thirty-two distinct IDs with a lowest of 1 and a highest of 32 leave no gaps, so losses
    // neither skipped an ID nor gave one out twice.
    EXPECT_EQ(ids.size(), (size_t)kPeers);
    EXPECT_EQ(*ids.begin(), 1u);
    EXPECT_EQ(*ids.rbegin(), (uint32_t)kPeers);
    // Two batches per player and no overlap give 2 * 32 = 64. A shared batch would let two players
    // allocate the same view ID.
    EXPECT_EQ(batches.size(), 2u * kPeers);
    EXPECT_EQ(server->GetConnectionCount(), kPeers);

    const SystemAddress serverAddress = Loopback(PortOf(server));
    for (auto& peer : peers)
        (*peer)->CloseConnection(serverAddress, true);
    ASSERT_TRUE(RunUntil([&] { return server->GetConnectionCount() == 0; }));
    // Every leaving address has to be found in the table; this line would mean that an entry was
    // missing or had been removed too soon.
    EXPECT_EQ(log.Count("A client which was not in the connected player list disconnected"), 0);
    for (int player = 1; player <= kPeers; ++player)
        EXPECT_EQ(CountNotifications("OnPlayerDisconnected", player), 1) << "player " << player;
}

TEST_F(NetworkManagerTest, BatchesWhoseIDsCannotBeWrittenAreNeverHandedOut)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    // Keeping this many IDs in reserve needs batches up to 10,737,400: the last one that fits
    // leaves too few for a client's share.
    server->SetMinimumViewIDs(536870000);
    EXPECT_EQ(server->AllocateViewID().m_ID, 1u);
    // 536870000 / 50 = 10737400 batches in reserve and the one in use make 10737401, numbered 0 to
    // 10737400.
    EXPECT_EQ(server->GetViewIDAllocator().GetAllocatedBatchCount(), 10737401u);

    LoopbackPeer raw(2, 0);
    ASSERT_TRUE(raw->Connect("127.0.0.1", PortOf(server), nullptr, 0));
    ReceivedPacket accepted;
    ASSERT_TRUE(WaitForIdWhile(raw.peer, kIDConnectionRequestAccepted, accepted, [&] { Frame(); }));
    BitStream hello;
    WriteNewConnection(hello, NewConnectionMessage());
    SendBytes(raw.peer, hello, accepted.from);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("No view ID batches are left for a new player"); }));
    // A player who cannot be given a full share of batches is not listed at all.
    EXPECT_EQ(server->GetConnectionCount(), 0);
    // The count has not moved, so the failed join took no batches, not even part of a share.
    EXPECT_EQ(server->GetViewIDAllocator().GetAllocatedBatchCount(), 10737401u);

    // This minimum would need 600000000 / 50 = 12000000 batches, more than can be numbered within
    // the writable IDs. The allocation still succeeds from what the server holds, but the refill
    // stops with a log line and takes nothing.
    server->SetMinimumViewIDs(600000000);
    log.Clear();
    EXPECT_NE(server->AllocateViewID().m_ID, 0u);
    EXPECT_TRUE(log.Contains("No view ID batches are left to allocate from."));
    EXPECT_EQ(server->GetViewIDAllocator().GetAllocatedBatchCount(), 10737401u);
}
