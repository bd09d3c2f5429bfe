// Network views on loopback: initial state then delta updates per player slot, the unreliable
// mode, scope, groups, unsupported observed components, received state before the initial
// one, the level prefix of scene views, the stored form, and a failed send.
#include "Runtime/Network/NetworkManagerTestSupport.h"

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

using namespace UDPTransport;
using TransportTest::LoopbackPeer;
using TransportTest::ReceivedPacket;
using TransportTest::WaitForPacket;

namespace NetworkViewTests
{
// A raw transport peer that joined a server as a player: it answers the handshake and then
// only collects what the server sends it.
struct RawPlayer
{
    LoopbackPeer peer{ 2, 0 };
    // Taken from the packet that accepted the connection, so the hello in JoinRaw goes to the
    // address the server really answered from.
    SystemAddress server;
};

// The id and the view ID of a state packet (27, time stamp, id, view ID, state).
struct StatePacket
{
    // Stays -1 until NextState stores a packet; after that it is kStateInitial or kStateUpdate,
    // since NextState lets no other id through.
    int id = -1;
    NetworkViewID viewID;
    // The whole packet including its header, so the size checks in the tests count header bytes as
    // well as state bytes.
    std::vector<uint8_t> bytes;
};

// The tests put a real server manager at one end and a bare transport peer at the other. That way
// they can look at the bytes a player would get, and decide themselves when a view sends.
class NetworkViewTest : public NetworkManagerFixture
{
protected:
    // Runs the join in the order the server expects: connect, wait for the acceptance, send the
    // new-connection message, wait for kClientInit. The steps use EXPECT because an ASSERT cannot
    // return from a function with a result; a failed step is therefore recorded and the helper
    // goes on.
    std::unique_ptr<RawPlayer> JoinRaw(NetworkManager* server)
    {
        std::unique_ptr<RawPlayer> player(new RawPlayer());
        EXPECT_TRUE(player->peer->Connect("127.0.0.1", PortOf(server), nullptr, 0));
        ReceivedPacket accepted;
        // The wait calls Frame() while it polls. The server lives in this same process, so it
        // needs those frames to handle the connection while the player waits.
        EXPECT_TRUE(TransportTest::WaitForId(player->peer.peer, kIDConnectionRequestAccepted, &accepted, [&] { Frame(); }));
        player->server = accepted.from;
        BitStream hello;
        WriteNewConnection(hello, NewConnectionMessage());
        EXPECT_TRUE(player->peer->Send(&hello, kPriorityHigh, kReliableOrdered, 0, accepted.from, false));
        EXPECT_TRUE(TransportTest::WaitForId(player->peer.peer, kClientInit, nullptr, [&] { Frame(); }));
        return player;
    }

    // The next state packet the player receives.
    bool NextState(RawPlayer& player, StatePacket& state)
    {
        ReceivedPacket packet;
        // Packets other than the two state messages are dropped on the way, so a test need not
        // know what else the server sends after a join. False means that no further packet came or
        // that the state header could not be read.
        while (WaitForPacket(player.peer.peer, packet, false, [&] { Frame(); }))
        {
            const int id = GetPacketIdentifier(packet.bytes.data(), packet.bytes.size());
            if (id != kStateUpdate && id != kStateInitial)
                continue;
            BitStream stream(packet.bytes.data(), packet.bytes.size());
            StateMessageHeader header;
            if (!ParseStateMessageHeader(stream, header))
                return false;
            state.id = id;
            state.viewID = header.viewID;
            state.bytes = packet.bytes;
            return true;
        }
        return false;
    }

    // A server that sends only when the test says so.
    NetworkManager* MakeQuietServer()
    {
        NetworkManager* server = MakeServer();
        // The rate is so low that the Frame() calls inside the waits cause no sends of their own.
        // Each state packet a test reads then belongs to a SendToAllButOwner call it made itself.
        server->SetSendRate(0.0001f);
        return server;
    }

    // Builds a view that observes a fresh Transform at (1, 2, 3). It does not call AddNetworkView;
    // a test that wants the manager to do the sending adds the view to the manager itself.
    NetworkView* MakeView(NetworkManager* manager, Transform*& observed, int mode = NetworkView::kReliableDeltaCompressed)
    {
        observed = MakeTransform("Observed", Vector3f(1, 2, 3));
        NetworkView* view = AddReset<NetworkView>(*observed, kNetworkViewClassID);
        view->Reset(); // now on its game object: it observes the Transform
        view->SetStateSynchronization(mode);
        view->SetManager(manager);
        view->SetViewID(manager->AllocateViewID());
        return view;
    }
};
} // namespace NetworkViewTests

using namespace NetworkViewTests;

// A player's first packet must be the initial state, and only then may changes follow as deltas,
// because a delta can be decoded only against a state the receiver already holds.
TEST_F(NetworkViewTest, NewSlotGetsTheInitialStateThenDeltaUpdates)
{
    NetworkTestLog log;
    NetworkManager* server = MakeQuietServer();
    std::unique_ptr<RawPlayer> player = JoinRaw(server);
    Transform* observed = nullptr;
    NetworkView* view = MakeView(server, observed);
    // The server allocated the ID: it owns the view and sends to everybody else.
    EXPECT_EQ(view->GetOwnerAddress(), server->GetPlayerAddress());
    EXPECT_EQ(view->GetObserved(), observed);

    // The view keeps its per-player flags by this slot and not by the player number 1, so scope
    // and initial-state status are asked for with initIndex.
    const int slot = server->GetPlayerEntry(1)->initIndex;
    EXPECT_TRUE(view->CheckScope(slot));
    EXPECT_FALSE(view->GetInitStateStatus(slot));
    view->SendToAllButOwner(*server);
    StatePacket first;
    ASSERT_TRUE(NextState(*player, first));
    EXPECT_EQ(first.id, kStateInitial);
    EXPECT_EQ(first.viewID, view->GetViewID());
    EXPECT_TRUE(view->GetInitStateStatus(slot));

    // Only x changes, from 1 to 5. The first packet carried position 1, 2, 3, the rotation's w of
    // 1 and scale 1, 1, 1, which makes seven floats; this one carries a single float and is 6 * 4
    // = 24 bytes shorter.
    observed->SetLocalPosition(Vector3f(5, 2, 3));
    view->SendToAllButOwner(*server);
    StatePacket second;
    ASSERT_TRUE(NextState(*player, second));
    EXPECT_EQ(second.id, kStateUpdate);
    // Against zeros seven values were sent (identity rotation's x, y and z are zero); now
    // only the moved x.
    EXPECT_EQ(second.bytes.size(), first.bytes.size() - 6u * 4u);
}

// Without reliable delivery a delta could refer to a state that never arrived, so this mode
// repeats position, rotation and scale in full: 3 + 4 + 3 floats are 40 bytes, and with the 12
// header bytes a packet has 52. The first send to a new player is still an initial state.
TEST_F(NetworkViewTest, UnreliableModeSendsTheWholeStateEveryTimeWithoutDeltaBases)
{
    NetworkTestLog log;
    NetworkManager* server = MakeQuietServer();
    std::unique_ptr<RawPlayer> player = JoinRaw(server);
    Transform* observed = nullptr;
    NetworkView* view = MakeView(server, observed, NetworkView::kUnreliable);
    StatePacket initial;
    view->SendToAllButOwner(*server);
    ASSERT_TRUE(NextState(*player, initial));
    EXPECT_EQ(initial.id, kStateInitial);
    // The Transform does not move between these sends, which shows that an update goes out even
    // when nothing changed.
    for (int send = 0; send < 3; ++send)
    {
        view->SendToAllButOwner(*server);
        StatePacket update;
        ASSERT_TRUE(NextState(*player, update)) << "send " << send;
        EXPECT_EQ(update.id, kStateUpdate) << "send " << send;
        // Ten plain floats, no change bits, however little moved.
        EXPECT_EQ(update.bytes.size(), 1u + 8u + 1u + 2u + 40u) << "send " << send;
        // No base may be kept in this mode; a stored one would mean that the view had started to
        // compare against earlier sends.
        EXPECT_TRUE(view->GetLastSentState().empty()) << "send " << send;
    }
}

// An unchanged state must cost no packet in the reliable mode, and skipping it must leave the
// delta base as it was.
TEST_F(NetworkViewTest, ReliableModeSendsNothingForAnUnmovedTransform)
{
    NetworkTestLog log;
    NetworkManager* server = MakeQuietServer();
    std::unique_ptr<RawPlayer> player = JoinRaw(server);
    Transform* observed = nullptr;
    NetworkView* view = MakeView(server, observed);
    view->SendToAllButOwner(*server);
    StatePacket initial;
    ASSERT_TRUE(NextState(*player, initial));
    // A copy, so that the later comparison is with the state at this moment. The check for a
    // non-empty base keeps that comparison from passing on two empty states.
    const PackState base = view->GetLastSentState();
    ASSERT_FALSE(base.empty());
    view->SendToAllButOwner(*server);
    view->SendToAllButOwner(*server);
    // The log is counted because a packet that is not sent cannot be waited for. The initial send
    // is worded differently and does not add to this count.
    EXPECT_EQ(log.Count("Sending generic state update"), 0);
    EXPECT_EQ(view->GetLastSentState(), base);
    // The next packet the player sees is the update after a move.
    observed->SetLocalPosition(Vector3f(1, 7, 3));
    view->SendToAllButOwner(*server);
    StatePacket moved;
    ASSERT_TRUE(NextState(*player, moved));
    EXPECT_EQ(moved.id, kStateUpdate);
    EXPECT_EQ(log.Count("Sending generic state update, broadcast on"), 1);
}

// One send call has to serve two kinds of player: the first already has a base and gets a delta,
// while the two that joined later get the full state.
TEST_F(NetworkViewTest, PlayersJoiningBetweenSendsGetOneInitialStateAfterTheOthersUpdate)
{
    NetworkTestLog log;
    NetworkManager* server = MakeQuietServer();
    std::unique_ptr<RawPlayer> first = JoinRaw(server);
    Transform* observed = nullptr;
    NetworkView* view = MakeView(server, observed);
    view->SendToAllButOwner(*server);
    StatePacket initial;
    ASSERT_TRUE(NextState(*first, initial));

    std::unique_ptr<RawPlayer> second = JoinRaw(server);
    std::unique_ptr<RawPlayer> third = JoinRaw(server);
    observed->SetLocalPosition(Vector3f(4, 4, 4));
    // Drops the lines of the first player's initial state, so that the searches and the count
    // below see this one send only.
    log.Clear();
    view->SendToAllButOwner(*server);
    StatePacket update, secondInitial, thirdInitial;
    ASSERT_TRUE(NextState(*first, update));
    ASSERT_TRUE(NextState(*second, secondInitial));
    ASSERT_TRUE(NextState(*third, thirdInitial));
    EXPECT_EQ(update.id, kStateUpdate);
    EXPECT_EQ(secondInitial.id, kStateInitial);
    // The same packet; only the time stamp is each receiver's own clock.
    ASSERT_GT(secondInitial.bytes.size(), 9u);
    // The first nine bytes are the message id and the eight-byte time stamp. From byte 9 on both
    // packets must be equal, as they come from one packing of the state.
    EXPECT_EQ(std::vector<uint8_t>(secondInitial.bytes.begin() + 9, secondInitial.bytes.end()), std::vector<uint8_t>(thirdInitial.bytes.begin() + 9, thirdInitial.bytes.end()));
    const std::string& text = log.Text();
    // The positions of the two lines in the log give the order of the sends: the update for known
    // players comes before the initial state for new ones.
    const size_t updateAt = text.find("Sending generic state update");
    const size_t initialAt = text.find("Sending generic initial state update");
    ASSERT_NE(updateAt, std::string::npos);
    ASSERT_NE(initialAt, std::string::npos);
    EXPECT_LT(updateAt, initialAt);
    // One line for two new players shows that they were served together and not by one send each.
    EXPECT_EQ(log.Count("Sending generic initial state update"), 1);
}

TEST_F(NetworkViewTest, ScopeOfPlayers)
{
    NetworkTestLog log;
    NetworkManager* server = MakeQuietServer();
    std::unique_ptr<RawPlayer> player = JoinRaw(server);
    Transform* observed = nullptr;
    NetworkView* view = MakeView(server, observed);
    EXPECT_FALSE(view->SetPlayerScope(9, false));
    EXPECT_TRUE(log.Contains("Player index 9 not found when setting scope in network view " + view->GetViewID().ToString())) << log.Text();

    // While the player is out of scope it gets nothing, and its slot must not be marked as
    // initialised. Otherwise its first packet after coming back would be a delta against a state
    // it never had.
    ASSERT_TRUE(view->SetPlayerScope(1, false));
    view->SendToAllButOwner(*server);
    EXPECT_EQ(log.Count("Sending generic initial state update"), 0);
    EXPECT_FALSE(view->GetInitStateStatus(server->GetPlayerEntry(1)->initIndex));
    ASSERT_TRUE(view->SetPlayerScope(1, true));
    view->SendToAllButOwner(*server);
    StatePacket initial;
    ASSERT_TRUE(NextState(*player, initial));
    EXPECT_EQ(initial.id, kStateInitial);
}

TEST_F(NetworkViewTest, GroupsAbove31AreRefused)
{
    NetworkTestLog log;
    NetworkView* view = Make<NetworkView>(kNetworkViewClassID);
    struct Case
    {
        uint32_t group;
        uint32_t kept;
        bool refused;
    };
    // The rows run in order on one view, and a refused group leaves the previous one in place. So
    // 32 keeps the 31 of the row before, and 1000 keeps the 0.
    const Case cases[] = { { 31, 31, false }, { 32, 31, true }, { 0, 0, false }, { 1000, 0, true } };
    for (const Case& c : cases)
    {
        // The log grows over the whole loop, so each row compares with the count taken just before
        // its own SetGroup.
        const int before = log.Count("Groups must be between 0 and 31.");
        view->SetGroup(c.group);
        EXPECT_EQ(view->GetGroup(), c.kept) << c.group;
        EXPECT_EQ(log.Count("Groups must be between 0 and 31.") - before, c.refused ? 1 : 0) << c.group;
    }
}

TEST_F(NetworkViewTest, AnObservedLightIsReportedAtEverySend)
{
    NetworkTestLog log;
    NetworkManager* server = MakeQuietServer();
    std::unique_ptr<RawPlayer> player = JoinRaw(server);
    Transform* observed = nullptr;
    NetworkView* view = MakeView(server, observed);
    // The view now observes a component it has no packing for, on the same game object as before.
    view->SetObserved(AddNew(*observed->GetGameObjectPtr(), kLightClassID));
    // The text must match the logged line exactly, including the two spaces before the component's
    // name.
    const char* line = "Network View synchronization of  Light is not supported. Pack the state manually from a script.";
    view->SendToAllButOwner(*server);
    // The initial state still goes out, carrying only its header.
    StatePacket initial;
    ASSERT_TRUE(NextState(*player, initial));
    // 1 + 8 + 1 + 2 = 12 bytes of header and no state byte behind them. The slot still counts as
    // served.
    EXPECT_EQ(initial.bytes.size(), 1u + 8u + 1u + 2u);
    view->SendToAllButOwner(*server);
    view->SendToAllButOwner(*server);
    EXPECT_EQ(log.Count(line), 3) << log.Text();
}

// Sender and receiver sit on the same manager and share a view ID, so packing and unpacking can be
// tested without a connection in between.
TEST_F(NetworkViewTest, ReceivedStateNeedsTheInitialStateFirst)
{
    NetworkTestLog log;
    NetworkManager* server = MakeQuietServer();
    Transform* source = nullptr;
    NetworkView* sender = MakeView(server, source);
    Transform* target = nullptr;
    NetworkView* receiver = MakeView(server, target);
    receiver->SetViewID(sender->GetViewID());
    // MakeView starts both Transforms at (1, 2, 3). Moving them apart makes it visible whether a
    // delivered state was applied.
    target->SetLocalPosition(Vector3f(0, 0, 0));
    source->SetLocalPosition(Vector3f(8, 9, 10));

    // Packs the sender's current state under the given message id and hands it straight to the
    // receiver. The PackState is new on each call, so the second delivery does not depend on the
    // first.
    auto deliver = [&](int messageID) {
        BitStream stream;
        PackState state(stl_allocator<uint8_t, kMemNetworkId>{});
        sender->Pack(stream, &state, nullptr, 0, messageID);
        StateMessageHeader header;
        // Reading the header also moves the stream to the state behind it, where Unpack goes on. A
        // failing ASSERT here leaves the lambda and not the test.
        ASSERT_TRUE(ParseStateMessageHeader(stream, header));
        NetworkMessageInfo info;
        info.viewID = header.viewID;
        receiver->Unpack(stream, info, messageID);
    };
    deliver(kStateUpdate);
    EXPECT_TRUE(log.Contains("Received state update for view ID " + sender->GetViewID().ToString() + " but no initial state has ever been sent. Ignoring message."));
    EXPECT_TRUE(CompareApproximately(target->GetLocalPosition(), Vector3f(0, 0, 0)));
    deliver(kStateInitial);
    EXPECT_TRUE(receiver->HasReceivedInitialState());
    EXPECT_TRUE(CompareApproximately(target->GetLocalPosition(), Vector3f(8, 9, 10)));
}

// The prefix is applied only when both conditions hold: the ID is a scene ID and the view was
// loaded from disk. Each of the other two rows breaks one of them and keeps prefix 0.
TEST_F(NetworkViewTest, SceneViewsLoadedWithALevelTakeItsPrefix)
{
    NetworkManager* manager = MakeManager();
    manager->SetLevelPrefix(3);
    struct Case
    {
        const char* name;
        AwakeFromLoadMode mode;
        bool sceneID;
        uint32_t prefix;
    };
    const Case cases[] = {
        { "scene ID loaded from a file", kAwakeLoadedFromDisk, true, 3 },
        { "scene ID made in code", kAwakeCreatedOrInstantiated, true, 0 },
        { "allocated ID loaded from a file", kAwakeLoadedFromDisk, false, 0 },
    };
    for (const Case& c : cases)
    {
        NetworkView* view = Make<NetworkView>(kNetworkViewClassID);
        view->SetManager(manager);
        NetworkViewID id;
        if (c.sceneID)
            id.SetSceneID(12);
        else
            id.SetAllocatedID(12);
        // The ID has to be set before AwakeFromLoad, which is the call that puts the manager's
        // prefix into it.
        view->SetViewID(id);
        view->AwakeFromLoad(c.mode);
        EXPECT_EQ(view->GetViewID().m_LevelPrefix, c.prefix) << c.name;
        EXPECT_EQ(view->GetViewID().m_ID, 12u) << c.name;
        EXPECT_TRUE(view->GetAllNode().IsInList()) << c.name;
    }
}

TEST_F(NetworkViewTest, StoredFormKeepsViewIDObservedAndSynchronization)
{
    Transform* observed = MakeTransform("Stored", Vector3f(0, 0, 0));
    NetworkView* view = Make<NetworkView>(kNetworkViewClassID);
    NetworkViewID id;
    id.SetSceneID(7);
    // A prefix other than zero, so that the check on the copy can tell a dropped prefix from one
    // that was never set.
    id.ReplaceLevelPrefix(5);
    view->SetViewID(id);
    view->SetObserved(observed);
    view->SetStateSynchronization(NetworkView::kUnreliable);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*view, &bytes);
    NetworkView* copy = Make<NetworkView>(kNetworkViewClassID);
    ReadObjectFromVector(copy, bytes);
    EXPECT_EQ(copy->GetViewID().m_ID, 7u);
    EXPECT_TRUE(copy->GetViewID().IsSceneID());
    // The level prefix belongs to the running game, not to the file.
    EXPECT_EQ(copy->GetViewID().m_LevelPrefix, 0u);
    EXPECT_EQ(copy->GetObserved(), observed);
    EXPECT_EQ(copy->GetStateSynchronization(), NetworkView::kUnreliable);

    TypeTree tree;
    GenerateTypeTree(*view, &tree);
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::string(child.m_Type.c_str()) + " " + child.m_Name.c_str());
    const std::vector<std::string> expected = { "int m_StateSynchronization", "PPtr<Component> m_Observed", "NetworkViewID m_ViewID" };
    // Guards the end() - 3 below, which would be invalid with fewer than three fields. Only the
    // tail is compared, so fields listed ahead of the view's own do not matter.
    ASSERT_GE(fields.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(fields.end() - 3, fields.end()), expected);
    const TypeTree& stored = tree.m_Children.back();
    EXPECT_EQ(stored.m_MetaFlag & 16, 16);
    std::vector<std::string> storedFields;
    for (const TypeTree& child : stored.m_Children)
        storedFields.push_back(std::string(child.m_Type.c_str()) + " " + child.m_Name.c_str());
    // The stored ID has just these two fields, in this order. Adding the level prefix here would
    // change the file format.
    EXPECT_EQ(storedFields, (std::vector<std::string>{ "unsigned int m_ID", "unsigned int m_Type" }));
}

TEST_F(NetworkViewTest, AFailedSendGivesThePlayerAFreshInitialStateNext)
{
    NetworkTestLog log;
    NetworkManager* server = MakeQuietServer();
    std::unique_ptr<RawPlayer> player = JoinRaw(server);
    Transform* observed = nullptr;
    NetworkView* view = MakeView(server, observed);
    const int slot = server->GetPlayerEntry(1)->initIndex;
    view->SendToAllButOwner(*server);
    ASSERT_TRUE(view->GetInitStateStatus(slot));
    // The peer stops; the player stays in the table until the manager hears of it.
    server->GetPeer()->Shutdown(0);
    // The move is needed to get a send at all: in the reliable mode an unmoved Transform produces
    // no packet, and so no failure.
    observed->SetLocalPosition(Vector3f(6, 6, 6));
    view->SendToAllButOwner(*server);
    EXPECT_TRUE(log.Contains("Failed to send state update"));
    // With the flag cleared the slot counts as new again, so the next send to it starts with the
    // full state and not with a delta the player may be unable to decode.
    EXPECT_FALSE(view->GetInitStateStatus(slot));
}

TEST_F(NetworkViewTest, AClientsTransformFollowsTheServersThroughTheSends)
{
    NetworkTestLog log;
    // The ordinary server and not the quiet one, since here the managers' own frames have to do
    // the sending.
    NetworkManager* server = MakeServer();
    NetworkManager* client = Join(server);
    Transform* source = nullptr;
    NetworkView* sender = MakeView(server, source);
    server->AddNetworkView(sender->GetListNode());
    Transform* mirror = MakeTransform("Mirror", Vector3f(0, 0, 0));
    // Built by hand because MakeView would allocate an ID from the client's manager and make the
    // client the owner. The receiver has to carry the server's ID, and must be on its game object
    // before Reset so that it observes the mirror.
    NetworkView* receiver = Make<NetworkView>(kNetworkViewClassID);
    receiver->SetManager(client);
    receiver->SetViewID(sender->GetViewID());
    mirror->GetGameObjectPtr()->AddComponentInternal(receiver);
    receiver->Reset();
    client->AddNetworkView(receiver->GetListNode());
    // The server owns the view; the client records no owner and takes the server's state.
    EXPECT_EQ(receiver->GetOwnerAddress(), kUnassignedSystemAddress);

    // Each poll moves the test clock on by 0.1, so send intervals pass without waiting in real
    // time.
    auto followed = [&](const Vector3f& position) {
        return RunUntil([&] {
            RealTime() += 0.1;
            return CompareApproximately(mirror->GetLocalPosition(), position);
        });
    };
    EXPECT_TRUE(followed(Vector3f(1, 2, 3))) << log.Text();
    EXPECT_TRUE(receiver->HasReceivedInitialState());
    source->SetLocalPosition(Vector3f(-4, 5, 6));
    EXPECT_TRUE(followed(Vector3f(-4, 5, 6))) << log.Text();
    // The first position may have come with the initial state; this line shows that the second
    // went out as an update.
    EXPECT_TRUE(log.Contains("Sending generic state update, broadcast on"));
}
