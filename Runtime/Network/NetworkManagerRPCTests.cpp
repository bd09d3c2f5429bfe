// The network manager's remote procedure calls on loopback: a buffered call to all reaching
// the server, the other clients and later joiners; removing buffered calls; network
// instantiate on the server and from a client, with its buffering and its checks; network
// destroy by the owner only; relayed calls; calls for unknown views.
#include "Runtime/Network/NetworkManagerTestSupport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Framework/TestChildProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

using namespace UDPTransport;

namespace NetworkManagerRPCTests
{
const char* const kShout = "Shout";

class NetworkManagerRPC : public NetworkManagerFixture
{
protected:
    void SetUp() override
    {
        NetworkManagerFixture::SetUp();
        m_WasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
        // Network destroy queues the destruction as a delayed call.
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateGameManager(kTimeManagerClassID));
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, CreateGameManager(kDelayedCallManagerClassID));
        NetworkManager::RegisterScriptRPCWithAllManagers(kShout, &NetworkViewRPCCallScript);
    }
    void TearDown() override
    {
        SetIsWorldPlaying(m_WasPlaying);
        for (int slot : { (int)ManagerContext::kDelayedCallManager, (int)ManagerContext::kTimeManager })
        {
            DestroySingleObject(GetManagerPtrFromContext(slot));
            SetManagerPtrInContext(slot, nullptr);
        }
        NetworkManagerFixture::TearDown();
    }

    // A prefab: views on the root and then on its child. Its own views never wake, so they
    // join no manager.
    Korva::GameObject* MakePrefab(const char* name, int views)
    {
        Transform* root = MakeTransform(name, Vector3f(0, 0, 0));
        Transform* child = MakeTransform("Child", Vector3f(0, 0, 0), root);
        for (int i = 0; i < views; ++i)
            AddReset<NetworkView>(i == 0 ? *root : *child, kNetworkViewClassID);
        return root->GetGameObjectPtr();
    }

    static NetworkView* RootView(Object* clone)
    {
        Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(clone);
        return static_cast<NetworkView*>(gameObject->QueryComponentImplementation(kNetworkViewClassID));
    }

    // A prefab every one of the managers may instantiate.
    Korva::GameObject* MakeMappedPrefab(const char* name, int views, std::initializer_list<NetworkManager*> managers)
    {
        Korva::GameObject* prefab = MakePrefab(name, views);
        for (NetworkManager* manager : managers)
            MapPrefab(manager, prefab);
        return prefab;
    }

    void MapPrefab(NetworkManager* manager, Korva::GameObject* prefab)
    {
        NetworkManager::AssetToPrefab map;
        NetworkAssetGUID asset;
        asset.guid = KorvaGUID(1, 2, 3, 4);
        map[asset] = PPtr<Korva::GameObject>(prefab);
        manager->SetAssetToPrefab(map);
    }

    bool m_WasPlaying = false;
};
} // namespace NetworkManagerRPCTests

using namespace NetworkManagerRPCTests;

TEST_F(NetworkManagerRPC, BufferedCallToAllReachesTheServerTheOtherClientAndALaterJoiner)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* caller = Join(server);
    NetworkManager* other = Join(server);
    const NetworkViewID viewID = caller->AllocateViewID();
    for (NetworkManager* manager : { caller, server, other })
        MakeView(manager, viewID)->SetGroup(3);

    BitStream stream;
    WriteCallHeader(stream, viewID, 6);
    caller->PerformRPC(kShout, 6, stream, viewID, 3);
    const char* received = "Received RPC 'Shout'- mode 2";
    ASSERT_TRUE(RunUntil([&] { return log.Count(received) == 2; })) << log.Text();
    ASSERT_EQ(server->GetRPCBuffer().size(), 1u);
    const BufferedRPC& call = server->GetRPCBuffer()[0];
    EXPECT_EQ(call.name, kShout);
    EXPECT_EQ(call.viewID, viewID);
    EXPECT_EQ(call.sender, 1);
    EXPECT_EQ(call.group, 3u);
    // The receivers have no script with the method: they say so, and run nothing.
    EXPECT_EQ(log.Count("RPC call failed because the function 'Shout' does not exist in any script attached to'Shouter'"), 2);

    // The later joiner's view exists before it connects, so the replay finds it.
    NetworkManager* late = MakeManager();
    MakeView(late, viewID)->SetGroup(3);
    ASSERT_EQ(late->Connect("127.0.0.1", PortOf(server), 0, ""), 0);
    EXPECT_TRUE(RunUntil([&] { return log.Count(received) == 3; })) << log.Text();
    EXPECT_EQ(log.Count("RPC call failed because the function 'Shout' does not exist in any script attached to'Shouter'"), 3);
    EXPECT_FALSE(log.Contains("Could't invoke RPC function 'Shout'"));
    EXPECT_EQ(server->GetRPCBuffer().size(), 1u);
}

TEST_F(NetworkManagerRPC, RemoveRPCsMatchesPlayerViewAndGroupMask)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkViewID five, seven;
    five.SetAllocatedID(5);
    seven.SetAllocatedID(7);
    const NetworkViewID zero = NetworkViewID::GetUnassignedViewID();
    struct Case
    {
        const char* name;
        int player;
        NetworkViewID viewID;
        uint32_t mask;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        { "everything", -1, zero, 0xFFFFFFFFu, {} },
        { "mask 0", -1, zero, 0u, { "a", "b", "c" } },
        { "player 1", 1, zero, 0xFFFFFFFFu, { "a" } },
        { "view 5", -1, five, 0xFFFFFFFFu, { "b", "c" } },
        { "group 2", -1, zero, 1u << 2, { "a", "b" } },
        { "player 1 and view 7", 1, seven, 0xFFFFFFFFu, { "a", "b" } },
    };
    for (const Case& c : cases)
    {
        while (!server->GetRPCBuffer().empty())
            server->RemoveRPCs(-1, zero, 0xFFFFFFFFu);
        BitStream stream;
        stream.WriteUInt32(42);
        server->AddRPC("a", 0, five, 0, stream);
        server->AddRPC("b", 1, zero, 1, stream);
        server->AddRPC("c", 1, seven, 2, stream);
        log.Clear();
        server->RemoveRPCs(c.player, c.viewID, c.mask);
        std::vector<std::string> left;
        for (const BufferedRPC& call : server->GetRPCBuffer())
            left.push_back(call.name);
        EXPECT_EQ(left, c.left) << c.name;
        EXPECT_TRUE(log.Contains(Format("%d RPC function were removed with RemoveRPC", 3 - static_cast<int>(c.left.size())))) << c.name;
    }

    // A client holds no buffer: it asks the server, which removes only the client's own
    // calls. Everyone's (-1), the server's (0) or another player's are refused.
    NetworkManager* client = Join(server);
    ASSERT_EQ(client->GetPlayerID(), 1);
    BitStream stream;
    stream.WriteUInt32(42);
    server->AddRPC("d", 2, zero, 0, stream);
    log.Clear();
    for (int player : { -1, 0, 2 })
    {
        client->RemoveRPCs(player, zero, 0xFFFFFFFFu);
        // Behind it, a removal of the client's own calls in no group: it removes nothing and
        // says so, so the refused request before it has been handled.
        const int answered = log.Count("0 RPC function were removed with RemoveRPC");
        client->RemoveRPCs(1, zero, 0u);
        EXPECT_TRUE(RunUntil([&] { return log.Count("0 RPC function were removed with RemoveRPC") > answered; })) << player << log.Text();
        EXPECT_EQ(server->GetRPCBuffer().size(), 3u) << player;
    }
    // One line for the client's refusals, not one per request.
    EXPECT_EQ(log.Count("Player 1 asked to remove the buffered RPCs of player -1; refused: a client may remove only its own calls."), 1) << log.Text();
    EXPECT_EQ(log.Count("Player 1 asked to remove the buffered RPCs of player"), 1);
    client->RemoveRPCs(1, zero, 0xFFFFFFFFu);
    ASSERT_TRUE(RunUntil([&] { return server->GetRPCBuffer().size() == 2u; }));
    EXPECT_EQ(server->GetRPCBuffer()[0].name, "a");
    EXPECT_EQ(server->GetRPCBuffer()[1].name, "d");
    EXPECT_TRUE(server->IsServer());
    EXPECT_TRUE(client->IsClient());
}

TEST_F(NetworkManagerRPC, InstantiatesAreBufferedUnderTheirSenderAndCreatedOnEveryPeer)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* client = Join(server);
    Korva::GameObject* prefab = MakeMappedPrefab("Ball", 2, { server, client });

    Object* made = server->Instantiate(*prefab, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), 0);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(server->GetRPCBuffer().size(), 1u);
    const BufferedRPC serverCall = server->GetRPCBuffer()[0];
    EXPECT_EQ(serverCall.name, "__RPCNetworkInstantiate");
    EXPECT_EQ(serverCall.sender, 0);
    EXPECT_EQ(serverCall.viewID.m_ID, 1u);
    // Group, GUID words, the component index 255, position, rotation, two view IDs.
    ASSERT_GE(serverCall.stream.size(), 4u + 16u + 1u);
    EXPECT_EQ(std::vector<uint8_t>(serverCall.stream.begin() + 4, serverCall.stream.begin() + 8), (std::vector<uint8_t>{ 0, 0, 0, 1 }));
    EXPECT_EQ(serverCall.stream[20], 255);
    NetworkView* own = server->ViewIDToNetworkView(serverCall.viewID);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetOwnerAddress(), server->GetPlayerAddress());
    // The client makes its copy with the same view IDs.
    NetworkViewID second = serverCall.viewID;
    second.m_ID += 1;
    EXPECT_TRUE(RunUntil([&] { return client->ViewIDToNetworkView(second) != nullptr; }));

    Object* fromClient = client->Instantiate(*prefab, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0);
    ASSERT_NE(fromClient, nullptr);
    ASSERT_TRUE(RunUntil([&] { return server->GetRPCBuffer().size() == 2; }));
    const BufferedRPC clientCall = server->GetRPCBuffer()[1];
    EXPECT_EQ(clientCall.sender, 1);
    EXPECT_EQ(clientCall.viewID, NetworkViewID::GetUnassignedViewID());
    // The server's copy is owned by the client.
    const NetworkViewID clientFirst = RootView(fromClient)->GetViewID();
    ASSERT_NE(server->ViewIDToNetworkView(clientFirst), nullptr);
    EXPECT_EQ(server->ViewIDToNetworkView(clientFirst)->GetOwnerAddress(), server->GetSystemAddressFromIndex(1));
    // Removing by the client's first view ID does not find it; removing by the player does.
    server->RemoveRPCs(-1, clientFirst, 0xFFFFFFFFu);
    EXPECT_EQ(server->GetRPCBuffer().size(), 2u);
    server->RemoveRPCs(1, NetworkViewID::GetUnassignedViewID(), 0xFFFFFFFFu);
    ASSERT_EQ(server->GetRPCBuffer().size(), 1u);
    EXPECT_EQ(server->GetRPCBuffer()[0].sender, 0);
}

TEST_F(NetworkManagerRPC, InstantiateChecksItsPrefabAndTheReceiversViews)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    Korva::GameObject* plain = MakePrefab("Plain", 0);
    Korva::GameObject* unmapped = MakePrefab("Unmapped", 1);
    MapPrefab(server, plain);

    NetworkManager* idle = MakeManager();
    EXPECT_EQ(idle->Instantiate(*plain, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0), nullptr);
    EXPECT_TRUE(log.Contains("Failed Network.Instantiate because we are not connected."));
    EXPECT_EQ(server->Instantiate(*unmapped, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0), nullptr);
    EXPECT_TRUE(log.Contains("The object Unmapped must be a prefab in the project view."));

    // No views: a count of 0 and the zero view ID in the buffer.
    ASSERT_NE(server->Instantiate(*plain, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0), nullptr);
    ASSERT_EQ(server->GetRPCBuffer().size(), 1u);
    EXPECT_EQ(server->GetRPCBuffer()[0].viewID, NetworkViewID::GetUnassignedViewID());
    EXPECT_EQ(server->GetRPCBuffer()[0].stream.size(), 4u + 16u + 1u + 12u + 16u + 4u);

    // A receiver whose prefab has one view more reports it; that view keeps its ID.
    Korva::GameObject* sent = MakePrefab("Sent", 1);
    Korva::GameObject* bigger = MakePrefab("Bigger", 2);
    MapPrefab(server, sent);
    NetworkManager* client = Join(server);
    MapPrefab(client, bigger);
    log.Clear();
    ASSERT_NE(server->Instantiate(*sent, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0), nullptr);
    EXPECT_TRUE(RunUntil([&] { return log.Contains("Network.Instantiate received non-matching number of view id's as contained in prefab"); })) << log.Text();
}

TEST_F(NetworkManagerRPC, ForgedViewIDCountsAreRefusedBeforeAnythingIsMade)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* client = Join(server);
    Korva::GameObject* prefab = MakePrefab("Ball", 1);
    MapPrefab(server, prefab);
    BitStream stream;
    WriteInstantiateParameters(stream, 1000000);
    ASSERT_TRUE(client->GetPeer()->RPC("__RPCNetworkInstantiate", &stream, kPriorityHigh, kReliableOrdered, 0, client->GetServerAddress(), false, nullptr, kUnassignedNetworkID, nullptr));
    EXPECT_TRUE(RunUntil([&] { return log.Contains("claim 1000000 view IDs"); })) << log.Text();
    EXPECT_TRUE(server->GetRPCBuffer().empty());
}

// A client's instantiate names the view IDs of its clone: with the server's, another
// player's or IDs nobody was given, the server makes nothing, relays nothing and buffers
// nothing, and everyone stays connected.
TEST_F(NetworkManagerRPC, InstantiateWithViewIDsTheSenderDoesNotOwnIsRefused)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* other = Join(server);
    Korva::GameObject* prefab = MakePrefab("Ball", 1);
    for (NetworkManager* manager : { server, other })
        MapPrefab(manager, prefab);
    const NetworkViewID serverOwned = server->AllocateViewID();
    const NetworkViewID otherOwned = other->AllocateViewID();
    NetworkViewID unallocated;
    unallocated.SetAllocatedID(5000 * 50);
    struct Case
    {
        const char* name;
        NetworkViewID viewID;
        int owner;
    };
    const Case cases[] = {
        { "the server's view ID", serverOwned, 0 },
        { "another player's view ID", otherOwned, 1 },
        { "a view ID nobody was given", unallocated, -1 },
    };
    const size_t memoryBefore = GetMemoryManager().GetTotalAllocatedMemory();
    // A hostile client of its own per row: each refusal is logged once per peer.
    int connections = 1;
    for (const Case& c : cases)
    {
        log.Clear();
        NetworkManager* hostile = Join(server);
        ++connections;
        BitStream stream;
        WriteInstantiateParameters(stream, 1);
        c.viewID.Write(stream);
        ASSERT_TRUE(hostile->GetPeer()->RPC("__RPCNetworkInstantiate", &stream, kPriorityHigh, kReliableOrdered, 0, hostile->GetServerAddress(), false, nullptr, kUnassignedNetworkID, nullptr));
        const int player = hostile->GetPlayerID();
        const std::string refusal = Format("Network.Instantiate from player %d (%s) was refused: view ID %s belongs to player %d.", player, server->GetSystemAddressFromIndex(player).ToString().c_str(), c.viewID.ToString().c_str(), c.owner);
        EXPECT_TRUE(RunUntil([&] { return log.Contains(refusal); })) << c.name << "\n" << log.Text();
        EXPECT_TRUE(server->GetRPCBuffer().empty()) << c.name;
        EXPECT_EQ(server->GetNetworkViewIDOwner(c.viewID), c.owner) << c.name;
        EXPECT_TRUE(server->IsServer()) << c.name;
        EXPECT_EQ(server->GetConnectionCount(), connections) << c.name;
        EXPECT_TRUE(other->IsClient()) << c.name;
    }
    // The server made no clone, so nothing reached the other client either.
    EXPECT_FALSE(log.Contains("Network.Instantiate received non-matching number"));
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    EXPECT_EQ(other->ViewIDToNetworkView(otherOwned), nullptr);
    EXPECT_LT(GetMemoryManager().GetTotalAllocatedMemory(), memoryBefore + (100u << 20));
}

// One host floods the buffer with 64 KB calls from two connections in turn, the first leaving
// half way. The departed player's calls stay (a game removes them itself), and the host's share
// stops at its bound, the departed player's calls included; a player from another host still
// buffers, and every call still reaches the others.
TEST_F(NetworkManagerRPC, BufferedCallsOfOneAddressStopAtItsBoundDepartedPlayersIncluded)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* honest = Join(server);
    NetworkManager* first = Join(server);
    NetworkViewID viewID;
    viewID.SetSceneID(5);
    for (NetworkManager* manager : { server, honest, first })
        MakeView(manager, viewID);
    const size_t memoryBefore = GetMemoryManager().GetTotalAllocatedMemory();
    const std::vector<uint8_t> payload(64 * 1024, 0x5A);
    const auto flood = [&](NetworkManager* caller, int calls) {
        for (int i = 0; i < calls; ++i)
        {
            BitStream stream;
            WriteCallHeader(stream, viewID, 6);
            stream.WriteBytes(payload.data(), payload.size());
            caller->PerformRPC(kShout, 6, stream, viewID, 0);
        }
    };
    const char* received = "Received RPC 'Shout'- mode 2";
    // 9.6 MB in all, past the 8 MB one host may buffer. Nearly 20 MB cross loopback: seconds
    // in a plain build, far longer under the thread sanitizer, so the waits are longer.
    flood(first, 80);
    ASSERT_TRUE(RunUntil([&] { return log.Count(received) == 2 * 80; }, 6 * kTestWaitMilliseconds)) << log.Count(received);
    first->Disconnect(200);
    ASSERT_TRUE(RunUntil([&] { return server->GetConnectionCount() == 1; }));
    // The second connection hears the first's 80 calls from the buffer as it joins.
    NetworkManager* second = MakeManager();
    MakeView(second, viewID);
    ASSERT_EQ(second->Connect("127.0.0.1", PortOf(server), 0, ""), 0);
    ASSERT_TRUE(RunUntil([&] { return log.Count(received) == 3 * 80; }, 6 * kTestWaitMilliseconds)) << log.Count(received);
    flood(second, 70);
    const int heard = 3 * 80 + 2 * 70;
    ASSERT_TRUE(RunUntil([&] { return log.Count(received) == heard; }, 6 * kTestWaitMilliseconds)) << log.Count(received);

    // A player of another host: its call is kept.
    TransportPeer* other = MakeRawPeer("127.0.0.2");
    SystemAddress atServer;
    ASSERT_TRUE(ConnectRaw(other, server, atServer, true));
    BitStream small;
    WriteCallHeader(small, viewID, 6);
    small.WriteUInt32(7);
    ASSERT_TRUE(other->RPC(kShout, &small, kPriorityHigh, kReliableOrdered, 0, atServer, false, nullptr, kUnassignedNetworkID, nullptr));
    ASSERT_TRUE(RunUntil([&] { return log.Count(received) == heard + 3; })) << log.Count(received);

    size_t fromFirstHost = 0;
    int ofDeparted = 0, ofOtherHost = 0;
    for (const BufferedRPC& call : server->GetRPCBuffer())
    {
        if (call.sender == 2 || call.sender == 3)
            fromFirstHost += call.CountedBytes();
        ofDeparted += call.sender == 2 ? 1 : 0;
        ofOtherHost += call.sender == 4 ? 1 : 0;
    }
    EXPECT_EQ(ofDeparted, 80);
    EXPECT_LE(fromFirstHost, NetworkManager::kMaxBufferedRPCBytesPerAddress);
    EXPECT_GT(fromFirstHost, NetworkManager::kMaxBufferedRPCBytesPerAddress - 70 * 1024);
    EXPECT_EQ(ofOtherHost, 1);
    EXPECT_EQ(log.Count("The buffered RPC 'Shout' of player 3 was refused: the RPC buffer holds"), 1) << log.Text();
    EXPECT_TRUE(log.Contains("bytes of the calls from 127.0.0.1, the most it takes is 8388608."));
    EXPECT_TRUE(server->IsServer());
    EXPECT_EQ(server->GetConnectionCount(), 3);
    EXPECT_TRUE(honest->IsClient());
    EXPECT_LT(GetMemoryManager().GetTotalAllocatedMemory(), memoryBefore + (100u << 20));

    // The server's own calls have a bound of their own, and the clients' calls one together:
    // with the first host full, three more hosts fill it and a fifth is refused.
    BitStream large;
    large.WriteBytes(payload.data(), payload.size());
    std::vector<int> players;
    for (const char* host : { "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6" })
    {
        ASSERT_TRUE(ConnectRaw(MakeRawPeer(host), server, atServer, true)) << host;
        players.push_back(server->GetPlayerAddresses().back().playerIndex);
    }
    log.Clear();
    for (int player : players)
        while (server->AddRPC("Fill", player, viewID, 0, large))
            ;
    EXPECT_TRUE(log.Contains(Format("of player %d was refused", players[2])));
    EXPECT_TRUE(log.Contains(Format("The buffered RPC 'Fill' of player %d was refused: the RPC buffer holds", players[3])));
    EXPECT_TRUE(log.Contains("bytes of all clients' calls, the most it takes is 33554432.")) << log.Text();
    int own = 0;
    while (server->AddRPC("Own", 0, viewID, 0, large))
        ++own;
    EXPECT_GT(own, 100);
    EXPECT_TRUE(log.Contains("bytes of the server's own calls, the most it takes is 8388608.")) << log.Text();
    // Removing the departed player's calls gives its host's room back.
    server->RemoveRPCs(2, NetworkViewID::GetUnassignedViewID(), 0xFFFFFFFFu);
    EXPECT_TRUE(server->AddRPC("Fill", 3, viewID, 0, large));
    EXPECT_TRUE(server->AddRPC("Fill", players[3], viewID, 0, large));
}

// A client asks for view-ID batch after batch: the server grants up to the bound per player,
// refuses the rest, and still has batches for a player who joins later.
TEST_F(NetworkManagerRPC, ViewIDBatchRequestsOfOneClientStopAtItsBound)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* hostile = Join(server);
    const size_t batchesBefore = server->GetViewIDAllocator().GetAllocatedBatchCount();
    const size_t memoryBefore = GetMemoryManager().GetTotalAllocatedMemory();
    const uint32_t kRequests = NetworkManager::kMaxViewIDBatchesPerPlayer + 200;
    for (uint32_t i = 0; i < kRequests; ++i)
        ASSERT_TRUE(hostile->GetPeer()->RPC("__RPCRequestViewIDBatch", nullptr, kPriorityHigh, kReliableOrdered, 0, hostile->GetServerAddress(), false, nullptr, kUnassignedNetworkID, nullptr));
    // Behind them on the same channel: a call the server logs, so all before it were handled.
    BitStream marker;
    WriteCallHeader(marker, NetworkViewID::GetUnassignedViewID(), 0);
    hostile->PerformRPC(kShout, 0, marker, NetworkViewID::GetUnassignedViewID(), 0);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Received RPC 'Shout'- mode 0"); })) << log.Text();
    EXPECT_EQ(server->GetViewIDAllocator().GetAllocatedBatchCount(), batchesBefore + NetworkManager::kMaxViewIDBatchesPerPlayer);
    EXPECT_EQ(log.Count(Format("Refused a view ID batch request of player 1: it already holds %u batches", NetworkManager::kMaxViewIDBatchesPerPlayer)), 1);
    NetworkManager* late = Join(server);
    EXPECT_EQ(late->GetPlayerID(), 2);
    EXPECT_TRUE(hostile->IsClient());
    EXPECT_EQ(server->GetConnectionCount(), 2);
    EXPECT_LT(GetMemoryManager().GetTotalAllocatedMemory(), memoryBefore + (100u << 20));
}

TEST_F(NetworkManagerRPC, OnlyAViewsOwnerDestroysItForEverybody)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* owner = Join(server);
    NetworkManager* other = Join(server);
    const NetworkViewID viewID = owner->AllocateViewID();
    for (NetworkManager* manager : { server, owner, other })
        MakeView(manager, viewID, "Target");

    BitStream forged;
    viewID.Write(forged);
    ASSERT_TRUE(other->GetPeer()->RPC("__RPCNetworkDestroy", &forged, kPriorityHigh, kReliableOrdered, 0, other->GetServerAddress(), false, nullptr, kUnassignedNetworkID, nullptr));
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Player 2 may not destroy view ID"); })) << log.Text();
    EXPECT_NE(server->ViewIDToNetworkView(viewID), nullptr);

    owner->DestroyDelayed(viewID);
    EXPECT_EQ(owner->ViewIDToNetworkView(viewID), nullptr);
    EXPECT_TRUE(RunUntil([&] { return server->ViewIDToNetworkView(viewID) == nullptr && other->ViewIDToNetworkView(viewID) == nullptr; }));

    // The server destroys every view a player owns.
    const NetworkViewID second = owner->AllocateViewID();
    MakeView(server, second, "Second");
    log.Clear();
    server->DestroyPlayerObjects(1);
    EXPECT_EQ(server->ViewIDToNetworkView(second), nullptr);
    EXPECT_FALSE(log.Contains("No objects for the given player ID were deleted"));

    // A client names only itself.
    log.Clear();
    owner->DestroyPlayerObjects(2);
    EXPECT_TRUE(log.Contains("A client can only destroy his own player objects, 2 is a remote player"));
    owner->DestroyPlayerObjects(1);
    EXPECT_TRUE(log.Contains("No objects for the given player ID were deleted 1"));
}

TEST_F(NetworkManagerRPC, CallsForUnknownViewsRunNothing)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* client = Join(server);
    NetworkViewID missing;
    missing.SetAllocatedID(77);
    BitStream stream;
    WriteCallHeader(stream, missing, 6);
    client->PerformRPC(kShout, 6, stream, missing, 0);
    EXPECT_TRUE(RunUntil([&] { return log.Contains("Could't invoke RPC function 'Shout' because the networkView 'AllocatedID: 77' doesn't exist"); })) << log.Text();
    // Not relayed, not buffered.
    EXPECT_TRUE(server->GetRPCBuffer().empty());
}

// A client's call for another client passes the server's checks first, as a call to all does:
// for a view the server lacks it goes nowhere; for one it has, it is forwarded.
TEST_F(NetworkManagerRPC, AClientsCallForAnotherClientIsRelayedAsADirectCall)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* caller = Join(server);
    NetworkManager* target = Join(server);
    const NetworkViewID viewID = caller->AllocateViewID();
    MakeView(caller, viewID);
    MakeView(target, viewID);
    // Mode 3, relay flag 1 and player 2: what a client writes for another client.
    const auto relayToTarget = [&] {
        BitStream stream;
        WriteCallHeader(stream, viewID, 3);
        stream.Write1();
        stream.WriteUInt32(2);
        stream.WriteUInt32(0xABCD1234u);
        const PlayerTable serverEntry = *caller->GetPlayerEntry(0);
        caller->PerformRPCSpecificTarget(kShout, serverEntry, stream, 0);
    };
    relayToTarget();
    EXPECT_TRUE(RunUntil([&] { return log.Contains("because the networkView '" + viewID.ToString() + "' doesn't exist"); })) << log.Text();
    EXPECT_FALSE(log.Contains("Relaying RPC 'Shout'"));

    NetworkView* serverView = MakeView(server, viewID);
    log.Clear();
    relayToTarget();
    EXPECT_TRUE(RunUntil([&] { return log.Contains("Relaying RPC 'Shout' to player 2"); })) << log.Text();
    EXPECT_TRUE(RunUntil([&] { return log.Count("Received RPC 'Shout'- mode 3") == 2; })) << log.Text();
    EXPECT_EQ(log.Count("Relaying RPC 'Shout'"), 1);

    // A server calling a player that is not connected sends nothing.
    log.Clear();
    serverView->RPCCallSpecificTarget(kShout, 9, nullptr);
    EXPECT_TRUE(log.Contains("Can't send RPC function because the target is not connected to the server."));
}

// A departed player's view-ID batches are handed out again only once nothing here names their
// IDs: not while the server keeps a view of its objects, nor while its buffered instantiate
// would make them again for every later joiner. Once both are gone, the next joiner gets them.
TEST_F(NetworkManagerRPC, ADepartedPlayersBatchesAreHandedOutAgainOnlyOnceNothingNamesThem)
{
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    NetworkManager* leaver = Join(server);
    Korva::GameObject* prefab = MakeMappedPrefab("Spawned", 1, { server, leaver });
    Object* made = leaver->Instantiate(*prefab, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0);
    ASSERT_NE(made, nullptr);
    const NetworkViewID leaversID = RootView(made)->GetViewID();
    ASSERT_TRUE(RunUntil([&] { return server->FindNetworkView(leaversID) != nullptr; }));
    ASSERT_EQ(server->GetRPCBuffer().size(), 1u);
    const int serverCopy = server->FindNetworkView(leaversID)->GetGameObjectPtr()->GetInstanceID();

    leaver->Disconnect(200);
    ASSERT_TRUE(RunUntil([&] { return server->GetConnectionCount() == 0; }));
    // Its other batch is named by nothing and goes back at once; this one is held.
    NetworkManager* whileLive = Join(server);
    EXPECT_FALSE(whileLive->WasViewIdAllocatedByMe(leaversID));

    // The game destroys the player's objects; its instantiate is still buffered.
    server->DestroyPlayerObjects(1);
    GetDelayedCallManager().Update(DelayedCallManager::kCallAfterFrameUpdate);
    ASSERT_EQ(Object::IDToPointer(serverCopy), nullptr);
    NetworkManager* whileBuffered = Join(server);
    EXPECT_FALSE(whileBuffered->WasViewIdAllocatedByMe(leaversID));

    server->RemoveRPCs(1, NetworkViewID::GetUnassignedViewID(), 0xFFFFFFFFu);
    NetworkManager* afterwards = Join(server);
    EXPECT_TRUE(afterwards->WasViewIdAllocatedByMe(leaversID));
    EXPECT_EQ(server->GetNetworkViewIDOwner(leaversID), afterwards->GetPlayerID());
}

// ---------------------------------------------------------------------------------------------
// The same calls between processes: this test program runs again as each client, told its
// role and the server's port through the environment.

namespace NetworkManagerRPCTests
{
const char* const kRoleVariable = "KORVA_NETWORK_TEST_ROLE";
const char* const kPortVariable = "KORVA_NETWORK_TEST_PORT";

TestChildProcess SpawnClient(const char* role, uint16_t port)
{
    return TestChildProcess::Spawn("NetworkManagerRPC.ClientProcessRole", "KORVA_NETWORK_TEST_",
        { std::string(kRoleVariable) + "=" + role, Format("%s=%u", kPortVariable, static_cast<unsigned>(port)) },
        Format("/tmp/korva-network-client-%d-%s.log", static_cast<int>(getpid()), role));
}

NetworkViewID SharedSceneView()
{
    NetworkViewID viewID;
    viewID.SetSceneID(5);
    return viewID;
}
} // namespace NetworkManagerRPCTests

// Runs only as a client process of the test below.
TEST_F(NetworkManagerRPC, ClientProcessRole)
{
    const char* role = getenv(kRoleVariable);
    const char* port = getenv(kPortVariable);
    if (role == nullptr || port == nullptr)
        GTEST_SKIP() << "runs as a client process of BufferedCallsReachClientsInOtherProcesses";
    NetworkTestLog log;
    NetworkManager* client = MakeManager();
    MakeView(client, SharedSceneView());
    ASSERT_EQ(client->Connect("127.0.0.1", atoi(port), 0, ""), 0);
    ASSERT_TRUE(RunUntil([&] { return client->IsClient(); }));
    if (strcmp(role, "caller") == 0)
    {
        BitStream stream;
        WriteCallHeader(stream, SharedSceneView(), 6);
        client->PerformRPC(kShout, 6, stream, SharedSceneView(), 0);
        // The server closes the connection once it has the call.
        EXPECT_TRUE(RunUntil([&] { return !client->IsClient(); }));
        return;
    }
    EXPECT_TRUE(RunUntil([&] { return log.Contains("Received RPC 'Shout'- mode 2"); })) << log.Text();
}

TEST_F(NetworkManagerRPC, BufferedCallsReachClientsInOtherProcesses)
{
    if (getenv(kRoleVariable) != nullptr)
        GTEST_SKIP();
    NetworkTestLog log;
    NetworkManager* server = MakeServer();
    MakeView(server, SharedSceneView());
    TestChildProcess listener = SpawnClient("listener", PortOf(server));
    ASSERT_GT(listener.pid, 0);
    ASSERT_TRUE(RunUntil([&] { return server->GetConnectionCount() == 1 || listener.Ended(); })) << listener.Output();
    TestChildProcess caller = SpawnClient("caller", PortOf(server));
    ASSERT_GT(caller.pid, 0);
    const bool buffered = RunUntil([&] { return !server->GetRPCBuffer().empty() || caller.Ended(); });
    EXPECT_TRUE(buffered) << caller.Output();
    ASSERT_EQ(server->GetRPCBuffer().size(), 1u) << caller.Output();
    EXPECT_EQ(server->GetRPCBuffer()[0].sender, 2);
    EXPECT_EQ(server->GetRPCBuffer()[0].viewID, SharedSceneView());
    server->CloseConnection(2, true);

    // A client that joins later gets the call from the buffer.
    TestChildProcess late = SpawnClient("late", PortOf(server));
    ASSERT_GT(late.pid, 0);
    const bool allEnded = RunUntil([&] {
        const bool a = listener.Ended(), b = caller.Ended(), c = late.Ended();
        return a && b && c;
    });
    EXPECT_TRUE(allEnded);
    for (TestChildProcess* client : { &listener, &caller, &late })
    {
        client->Stop();
        EXPECT_EQ(client->status, 0) << client->Output();
        unlink(client->output.c_str());
    }
}
