// The networking script API from C#: the call table in its order, a server driven through
// Network, view IDs, the master server's settings, host list and events, BitStream's character
// and string forms through the native packer, and every call's main-thread check.
#include "bindings/Network/NetworkingBindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/DatabaseTable.h"
#include "External/UDPTransport/LightweightDatabaseClient.h"
#include "External/UDPTransport/TransportPeer.h"
#include "External/UDPTransport/TransportTime.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Network/BitStreamPacker.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Framework/TestChildProcess.h"
#include "bindings/BindingTestEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace NetworkingBindingsTests
{
using namespace UDPTransport;

// The calls in the order they are registered.
const char* const kNetworkingCalls[] = {
    "NetworkPlayer::Internal_GetIPAddress", "NetworkPlayer::Internal_GetPort", "NetworkPlayer::Internal_GetExternalIP",
    "NetworkPlayer::Internal_GetExternalPort", "NetworkPlayer::Internal_GetLocalIP", "NetworkPlayer::Internal_GetLocalPort",
    "NetworkPlayer::Internal_GetPlayerIndex", "NetworkPlayer::Internal_GetGUID", "NetworkPlayer::Internal_GetLocalGUID",
    "NetworkViewID::get_unassigned", "NetworkViewID::INTERNAL_CALL_Internal_IsMine", "NetworkViewID::INTERNAL_CALL_Internal_GetOwner",
    "NetworkViewID::INTERNAL_CALL_Internal_GetString", "NetworkViewID::INTERNAL_CALL_Internal_Compare",
    "Ping::.ctor", "Ping::DestroyPing", "Ping::get_isDone", "Ping::get_time", "Ping::get_ip",
    "NetworkView::Internal_RPC", "NetworkView::Internal_RPC_Target", "NetworkView::get_observed", "NetworkView::set_observed",
    "NetworkView::get_stateSynchronization", "NetworkView::set_stateSynchronization", "NetworkView::Internal_GetViewID",
    "NetworkView::INTERNAL_CALL_Internal_SetViewID", "NetworkView::get_group", "NetworkView::set_group", "NetworkView::SetScope",
    "NetworkView::INTERNAL_CALL_Find",
    "Network::InitializeServer", "Network::Internal_InitializeServerDeprecated", "Network::get_incomingPassword",
    "Network::set_incomingPassword", "Network::get_logLevel", "Network::set_logLevel", "Network::InitializeSecurity",
    "Network::Internal_ConnectToSingleIP", "Network::Internal_ConnectToGuid", "Network::Internal_ConnectToIPs", "Network::Disconnect",
    "Network::CloseConnection", "Network::get_connections", "Network::Internal_GetPlayer", "Network::Internal_AllocateViewID",
    "Network::INTERNAL_CALL_Instantiate", "Network::INTERNAL_CALL_Destroy", "Network::DestroyPlayerObjects",
    "Network::INTERNAL_CALL_Internal_RemoveRPCs", "Network::get_isClient", "Network::get_isServer", "Network::get_peerType",
    "Network::SetLevelPrefix", "Network::GetLastPing", "Network::GetAveragePing", "Network::get_sendRate", "Network::set_sendRate",
    "Network::get_isMessageQueueRunning", "Network::set_isMessageQueueRunning", "Network::SetReceivingEnabled",
    "Network::Internal_SetSendingGlobal", "Network::Internal_SetSendingSpecific", "Network::Internal_GetTime",
    "Network::get_minimumAllocatableViewIDs", "Network::set_minimumAllocatableViewIDs", "Network::get_useNat", "Network::set_useNat",
    "Network::get_natFacilitatorIP", "Network::set_natFacilitatorIP", "Network::get_natFacilitatorPort", "Network::set_natFacilitatorPort",
    "Network::TestConnection", "Network::TestConnectionNAT", "Network::get_connectionTesterIP", "Network::set_connectionTesterIP",
    "Network::get_connectionTesterPort", "Network::set_connectionTesterPort", "Network::HavePublicAddress", "Network::get_maxConnections",
    "Network::set_maxConnections", "Network::get_proxyIP", "Network::set_proxyIP", "Network::get_proxyPort", "Network::set_proxyPort",
    "Network::get_useProxy", "Network::set_useProxy", "Network::get_proxyPassword", "Network::set_proxyPassword",
    "BitStream::Serializeb", "BitStream::Serializec", "BitStream::Serializes", "BitStream::Serializei", "BitStream::Serializef",
    "BitStream::INTERNAL_CALL_Serializeq", "BitStream::INTERNAL_CALL_Serializev", "BitStream::INTERNAL_CALL_Serializen",
    "BitStream::get_isReading", "BitStream::get_isWriting", "BitStream::Serialize",
    "MasterServer::get_ipAddress", "MasterServer::set_ipAddress", "MasterServer::get_port", "MasterServer::set_port",
    "MasterServer::RequestHostList", "MasterServer::PollHostList", "MasterServer::RegisterHost", "MasterServer::UnregisterHost",
    "MasterServer::ClearHostList", "MasterServer::get_updateRate", "MasterServer::set_updateRate", "MasterServer::get_dedicatedServer",
    "MasterServer::set_dedicatedServer",
    "NetworkMessageInfo::NullNetworkView",
};

// The image that holds the test scripts. SetUp asserts that it is there before any test body looks
// up a class in it.
MonoImage* ScriptsImage()
{
    return MonoTestEnvironment::TestImage("NetworkBindingScripts.dll");
}

MonoClass* ScriptClass(const char* name)
{
    return MonoTestEnvironment::TestClass(ScriptsImage(), "NetworkBindingScripts", name);
}

// Calls a static case of NetworkBindingCases and returns the text it reports. Arguments follow
// Mono's invoke convention: a pointer to the value for value types such as int, the object itself
// for strings and wrappers.
std::string CaseText(const char* method, std::vector<void*> arguments = {})
{
    return CallScriptCaseText(ScriptClass("NetworkBindingCases"), "NetworkBindingCases", method, std::move(arguments));
}

// Linear search by full name: "BitStream::Serializec" is compared as
// "KorvaEngine.BitStream::Serializec". Null means either that no row has the name or that its row
// has no function, so callers check the result before calling it.
const void* FindCall(const std::string& member)
{
    const char* const* names = nullptr;
    const void* const* functions = nullptr;
    const size_t count = GetNetworkingInternalCalls(&names, &functions);
    for (size_t i = 0; i < count; ++i)
        if (std::string(names[i]) == "KorvaEngine." + member)
            return functions[i];
    return nullptr;
}

// The wrapper types the binding functions take as parameters. The tests pass a plain MonoObject
// pointer where these are expected.
typedef ScriptingObjectWithIntPtrField<BitstreamPacker> ScriptBitStream;
typedef ReadOnlyScriptingObjectOfType<NetworkView> ScriptNetworkView;

// A binding function of the table, called with its own parameter types.
template<class Function>
Function CallOf(const std::string& member)
{
    // reinterpret_cast cannot drop const, hence the const_cast first. Nothing checks that Function
    // matches the real signature, so a typedef in a test must change together with the binding it
    // names.
    return reinterpret_cast<Function>(const_cast<void*>(FindCall(member)));
}

// The game across two processes: the view of its scene and the prefab the server instantiates.
NetworkViewID GameSceneView()
{
    // A scene ID is fixed rather than allocated, so two processes that each build this ID address
    // the same view without exchanging anything. It also leaves the server's allocated IDs
    // untouched, which the client role relies on when it expects the first spawned object under ID
    // 1.
    NetworkViewID viewID;
    viewID.SetSceneID(1);
    return viewID;
}

// The GUID is the prefab's shared name between peers: each process maps the same four numbers to
// its own prefab object, so an instantiate sent by one finds the matching prefab in the other.
void MapGamePrefab(NetworkManager* manager, Korva::GameObject* prefab)
{
    NetworkManager::AssetToPrefab map;
    NetworkAssetGUID asset;
    asset.guid = KorvaGUID(5, 6, 7, 9);
    map[asset] = PPtr<Korva::GameObject>(prefab);
    manager->SetAssetToPrefab(map);
}

// The network manager and master server interface of their slots, as a player has them.
class NetworkingBindings : public testing::Test
{
protected:
    // The script API reaches its manager through the context slot, so the object placed there is
    // the peer that the scripts drive. The scripts' image is checked first, because a fatal
    // failure here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_NE(ScriptsImage(), nullptr);
        m_Manager = CreateObjectFromCode<NetworkManager>();
        SetManagerPtrInContext(ManagerContext::kNetworkManager, m_Manager);
        m_Interface = CreateObjectFromCode<MasterServerInterface>();
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, m_Interface);
    }

    // Each slot is emptied before its object is destroyed, so the context does not hold a pointer
    // to a dead manager. The extra peers go next, and the scene objects last, in the order of
    // m_Made.
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, nullptr);
        DestroySingleObject(m_Interface);
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        DestroySingleObject(m_Manager);
        for (NetworkManager* client : m_Clients)
            DestroySingleObject(client);
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Made.clear();
    }

    // An active game object with a Transform and the scripts.
    Korva::GameObject* MakeObject(const char* name, std::initializer_list<const char*> scripts)
    {
        Korva::GameObject* gameObject = &MakeActiveTestGameObject(name, m_Made);
        for (const char* script : scripts)
            EXPECT_NE(AddTestScriptComponent(*gameObject, ScriptClass(script), script, m_Made), nullptr) << script;
        return gameObject;
    }

    // A network view of the manager, woken unless it belongs to a prefab (which joins no manager).
    NetworkView* AddView(Korva::GameObject& gameObject, NetworkManager* manager, const NetworkViewID& viewID, bool wake = true)
    {
        // Manager and view ID are set before the component is added and woken, so the view already
        // has both when AwakeFromLoad runs.
        NetworkView* view = static_cast<NetworkView*>(Object::Produce(kNetworkViewClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        view->Reset();
        if (manager != nullptr)
            view->SetManager(manager);
        view->SetViewID(viewID);
        gameObject.AddComponentInternal(view);
        if (wake)
            view->AwakeFromLoad(kAwakeDefault);
        // Placed at the front so that TearDown destroys the view before the game object that was
        // made for it earlier.
        m_Made.insert(m_Made.begin(), view);
        return view;
    }

    // Either side of the game: a view of the game's scene on an object of the name, observing its
    // SessionPeer script, and the prefab the server instantiates, mapped for the manager.
    NetworkView* MakeGameScene(const char* name, Korva::GameObject*& prefab)
    {
        NetworkView* view = AddView(*MakeObject(name, { "SessionPeer" }), m_Manager, GameSceneView());
        // SessionPeer is the only script on the object, so asking for a MonoBehaviour finds that
        // one.
        view->SetObserved(static_cast<Korva::Component*>(view->GetGameObjectPtr()->QueryComponentImplementation(kMonoBehaviourClassID)));
        prefab = MakeObject("Spawned", { "SessionPeer" });
        // The prefab's view has no manager and an unassigned ID and is not woken. It serves only
        // as the pattern for the copies, which get IDs of their own when they are instantiated.
        AddView(*prefab, nullptr, NetworkViewID(), false);
        MapGamePrefab(m_Manager, prefab);
        return view;
    }

    // Adds one more peer that connects to a local server with an empty password and waits until it
    // counts itself as a client. It is listed in m_Clients before connecting because RunUntil
    // updates only m_Manager and the peers in that list. A server with a password needs its own
    // connect call.
    NetworkManager* Join(int port)
    {
        NetworkManager* client = CreateObjectFromCode<NetworkManager>();
        m_Clients.push_back(client);
        client->SetDebugLevel(2);
        EXPECT_EQ(client->Connect("127.0.0.1", port, 0, ""), 0);
        EXPECT_TRUE(RunUntil([&] { return client->IsClient(); }));
        return client;
    }

    // Drives all peers of this process from one thread: each round updates m_Manager, then the
    // others, then pauses briefly so that packets can arrive. A peer left out of m_Clients would
    // neither send nor answer. False means that the condition did not come true in time.
    bool RunUntil(const std::function<bool()>& done)
    {
        return PollUntil(
            [&] {
                m_Manager->NetworkUpdate();
                for (NetworkManager* client : m_Clients)
                    client->NetworkUpdate();
                TransportSleep(1);
            },
            done);
    }

    // The peer behind the script API. It is the server in most tests and the client in those that
    // connect from scripts.
    NetworkManager* m_Manager = nullptr;
    MasterServerInterface* m_Interface = nullptr;
    // Further peers updated by RunUntil and destroyed in TearDown. Despite the name, one can be a
    // server, as when the scripts take the client's side.
    std::vector<NetworkManager*> m_Clients;
    // Destroyed from front to back, so whatever must go first is inserted at the beginning.
    std::vector<Object*> m_Made;
};
} // namespace NetworkingBindingsTests

namespace NetworkingBindingsTests
{
// Both sizes are asserted before the loop, so the index stays inside kNetworkingCalls. The table
// allows rows without a function, but this test does not: a new row needs its function, its name
// in the list above at the same place, and the new count here.
TEST(NetworkingBindingTable, RegistersEveryCallInOrder)
{
    const char* const* names = nullptr;
    const void* const* functions = nullptr;
    const size_t count = GetNetworkingInternalCalls(&names, &functions);
    ASSERT_EQ(count, 114u);
    ASSERT_EQ(count, sizeof(kNetworkingCalls) / sizeof(kNetworkingCalls[0]));
    for (size_t i = 0; i < count; ++i)
    {
        EXPECT_EQ(std::string(names[i]), std::string("KorvaEngine.") + kNetworkingCalls[i]) << "row " << i;
        EXPECT_NE(functions[i], nullptr) << kNetworkingCalls[i];
    }
}

// The scripts report the names of the calls they declare, sorted and joined by commas. Comparing
// this with the sorted list catches both a declaration without a registered call and a call that
// no script declares; order is left to the table test.
TEST_F(NetworkingBindings, ScriptsDeclareEveryCallOfTheirClasses)
{
    std::vector<std::string> declared(std::begin(kNetworkingCalls), std::end(kNetworkingCalls));
    std::sort(declared.begin(), declared.end());
    std::string joined;
    for (const std::string& name : declared)
        joined += (joined.empty() ? "" : ",") + name;
    EXPECT_EQ(CaseText("InternalCallNames"), joined);
}

// All 114 calls are made from another thread, and an empty "wrong" means that each behaved as the
// script expects. DestroyPing is the one call allowed there, which leaves 114 - 1 = 113 logged
// errors. A new call with a main-thread check raises both numbers.
TEST_F(NetworkingBindings, EveryCallFromAnotherThreadLogsAndRaisesWithItsOwnNameButDestroyPing)
{
    LogRecorder log;
    EXPECT_EQ(CaseText("EveryCallFromAnotherThread"), "called=114;wrong=");
    const std::vector<std::string> errors = log.ErrorLines();
    EXPECT_EQ(errors.size(), 113u);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), std::string("RegisterHost can only be called from the main thread.")), 1);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), std::string("DestroyPing can only be called from the main thread.")), 0);
}

TEST_F(NetworkingBindings, AServerStartedFromScriptsReadsBackThroughNetwork)
{
    LogRecorder log;
    // One string carries the whole session, so a mismatch shows each value in context. The manager
    // is then asked directly, which proves that the setters reached it and were not merely echoed
    // by the script side.
    EXPECT_EQ(CaseText("ServerSession"),
        "before=Disconnected,False,False;started=NoError;after=Server,True,False;player=0,True;connections=0;"
        "password=säkert;log=Informational;sendRate=22.5;max=7;queue=False;viewID=AllocatedID: 1,True,0;"
        "unassigned=AllocatedID: 0,True,False;time=True;useNat=False");
    EXPECT_TRUE(m_Manager->IsServer());
    EXPECT_EQ(m_Manager->GetIncomingPassword(), "säkert");
    EXPECT_EQ(m_Manager->GetSendRate(), 22.5f);

    // Join connects with an empty password, which this server would not accept, so the client is
    // built by hand with the password the script set. The non-ASCII letter also checks that the
    // text survives the way from C# to the native comparison.
    NetworkManager* client = CreateObjectFromCode<NetworkManager>();
    m_Clients.push_back(client);
    ASSERT_EQ(client->Connect("127.0.0.1", m_Manager->GetPort(), 0, "säkert"), 0);
    // Both conditions are needed: the client can consider itself connected at a different moment
    // than the server counts it, and the next case lists the server's connections.
    ASSERT_TRUE(RunUntil([&] { return client->IsClient() && m_Manager->GetConnectionCount() == 1; }));
    EXPECT_EQ(CaseText("Connections"), "1:127.0.0.1:True:True;");
    EXPECT_EQ(CaseText("Disconnect"), "after=Disconnected");
}

TEST_F(NetworkingBindings, SettingTheMinimumViewIDsChangesTheRunningAllocator)
{
    ASSERT_EQ(m_Manager->InitializeServer(4, 0, false), 0);
    // One batch of 50 is fed to the server: below the default reserve of 100.
    EXPECT_GT(m_Manager->GetViewIDAllocator().ShouldRequestMoreBatches(), 0);
    // With the reserve lowered to 10, the 50 IDs already fed are enough, so the running allocator
    // stops asking for more. Had the setter only stored the number for the next start, the request
    // count would have stayed above zero.
    int reserve = 10;
    EXPECT_EQ(CaseText("SetMinimumViewIDs", { &reserve }), "minimum=10");
    EXPECT_EQ(m_Manager->GetViewIDAllocator().ShouldRequestMoreBatches(), 0);
    m_Manager->Disconnect(0);
}

TEST_F(NetworkingBindings, MasterServerSettingsReadBackWithoutThePort)
{
    LogRecorder log;
    EXPECT_EQ(CaseText("MasterServerSettings"), "default=0.0.0.0:23466,10,False;set=127.0.0.1:23999,30,True;bad=127.0.0.1:23999");
    EXPECT_EQ(m_Interface->GetMasterServerAddress().ToString(), "127.0.0.1:23999");
    EXPECT_EQ(m_Interface->GetUpdateRate(), 30);
    EXPECT_TRUE(m_Interface->GetDedicatedServer());
    const std::vector<std::string> errors = log.ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"not an address\" is not an IPv4 address"), std::string::npos) << errors[0];
}

TEST_F(NetworkingBindings, ScriptsGetEveryFieldOfTheListedHosts)
{
    m_Interface->QueryHostList(""); // the game type of the reply is the last queried one
    DatabaseTable table;
    // The 13 column types must match the cells set below by index. Cells 0 to 3 and 11 stay unset,
    // so the row also covers columns without a value.
    const DatabaseCellType types[] = { kCellNumeric, kCellNumeric, kCellNumeric, kCellNumeric, kCellNumeric, kCellString, kCellNumeric,
        kCellNumeric, kCellNumeric, kCellBinary, kCellNumeric, kCellString, kCellString };
    for (DatabaseCellType type : types)
        table.columns.push_back(DatabaseColumn{ "column", type });
    DatabaseRow row;
    row.cells.resize(13);
    row.cells[4].SetNumeric(1);
    row.cells[5].SetString("Lobby");
    // A fractional count shows that the conversion cuts instead of rounding: 3.9 reaches the
    // script as 3, giving "3/8".
    row.cells[6].SetNumeric(3.9);
    row.cells[7].SetNumeric(8);
    row.cells[8].SetNumeric(1);
    std::string ips(32, '\0');
    memcpy(&ips[0], "10.0.0.1", 8);
    memcpy(&ips[16], "203.0.113.5", 11);
    row.cells[9].SetBinary(ips.data(), ips.size());
    row.cells[10].SetNumeric(25000);
    row.cells[12].SetString("row-7");
    table.rows.push_back(row);
    BitStream reply;
    // The reply is the message's ID byte followed by the serialized table, the form in which the
    // packet handler receives it.
    reply.WriteUInt8(kIDDatabaseQueryReply);
    TableSerializer::SerializeTable(table, reply);
    Packet packet;
    // The packet carries the master server's own address as its sender, as a real reply would.
    packet.systemAddress = m_Interface->GetMasterServerAddress();
    // The packet only points into the reply's buffer, so the stream has to stay alive and
    // unchanged until ProcessPacket returns.
    packet.data = const_cast<uint8_t*>(reply.GetData());
    packet.length = static_cast<uint32_t>(reply.GetNumberOfBytesUsed());
    m_Interface->ProcessPacket(&packet);
    EXPECT_EQ(CaseText("HostList"), "1;True,,Lobby,3/8,10.0.0.1|203.0.113.5,25000,True,,row-7");
    EXPECT_EQ(CaseText("ClearHostList"), "hosts=0");
}

TEST_F(NetworkingBindings, MasterServerEventsReachScriptsAsTheirEnumeration)
{
    Korva::GameObject* gameObject = &MakeActiveTestGameObject(nullptr, m_Made);
    ASSERT_NE(AddTestScriptComponent(*gameObject, ScriptClass("MasterServerReceiver"), "MasterServerReceiver", m_Made), nullptr);
    auto take = [] {
        return CallScriptCaseText(ScriptClass("MasterServerReceiver"), "MasterServerReceiver", "Take", {});
    };
    // Empties the receiver's record, so the final comparison sees only the events raised below.
    take();
    LogRecorder log;
    // Each call gets one step further than the one before: no game type, then a type without a
    // name, then both but with no server running. The three failures therefore arrive as three
    // different events, in this order.
    CaseText("RegisterHost", { MonoStringNew(""), MonoStringNew("") });
    CaseText("RegisterHost", { MonoStringNew("korva-test"), MonoStringNew("") });
    CaseText("RegisterHost", { MonoStringNew("korva-test"), MonoStringNew("Lobby") });
    EXPECT_EQ(take(), "OnMasterServerEvent RegistrationFailedGameType\nOnMasterServerEvent RegistrationFailedGameName\nOnMasterServerEvent RegistrationFailedNoServer");
}

TEST_F(NetworkingBindings, BitStreamCharactersCrossAsTheirLowByte)
{
    typedef void (*SerializeCharacter)(ScriptBitStream, uint16_t*);
    typedef void (*SerializeText)(ScriptBitStream, ScriptingStringPtr*);
    typedef ScriptingBool (*ReadFlag)(ScriptBitStream);
    const SerializeCharacter serializeCharacter = CallOf<SerializeCharacter>("BitStream::Serializec");
    const SerializeText serializeText = CallOf<SerializeText>("BitStream::Serialize");
    const ReadFlag isReading = CallOf<ReadFlag>("BitStream::get_isReading");
    const ReadFlag isWriting = CallOf<ReadFlag>("BitStream::get_isWriting");
    ASSERT_TRUE(serializeCharacter != nullptr && serializeText != nullptr && isReading != nullptr && isWriting != nullptr);
    // mono_object_new allocates the object without running a constructor; the test fills in the
    // native pointer itself.
    MonoObject* holder = mono_object_new(mono_domain_get(), ScriptClass("PackerHolder"));
    ASSERT_NE(holder, nullptr);
    // Writes the packer's address into the object's first field, where the bindings look for it.
    // Attaching another packer redirects the same script object, and attaching null cuts it off.
    auto attach = [&](BitstreamPacker* packer) { memcpy(reinterpret_cast<char*>(holder) + Scripting::kFirstFieldOffset, &packer, sizeof(packer)); };

    BitStream written;
    BitstreamPacker writer(written, false);
    attach(&writer);
    EXPECT_EQ(isReading(holder), 0);
    EXPECT_EQ(isWriting(holder), 1);
    // The letter Ł is 0x0141. Only its low byte, 0x41, goes into the stream, and writing leaves
    // the caller's character as it was.
    uint16_t character = 0x0141;
    serializeCharacter(holder, &character);
    EXPECT_EQ(character, 0x0141);
    ASSERT_GE(written.GetNumberOfBytesUsed(), 1u);
    EXPECT_EQ(written.GetData()[0], 0x41);
    MonoString* text = MonoStringNew("Łódź");
    serializeText(holder, &text);

    // The read stream gets 0x42 in place of the written character, followed by the rest of the
    // written bytes, which hold the string. Dropping exactly one byte works because the character
    // took one whole byte; any other width would shift the string.
    const uint8_t answer[] = { 0x42 };
    BitStream rest(written.GetData() + 1, written.GetNumberOfBytesUsed() - 1);
    BitStream read(answer, 1);
    read.WriteStream(rest);
    BitstreamPacker reader(read, true);
    attach(&reader);
    EXPECT_EQ(isReading(holder), 1);
    // The high byte is preset to 0x01 to show what reading does with it: the low byte is replaced
    // by 0x42 and the high byte stays, giving 0x0142. A caller that wants a plain character has to
    // start from zero.
    character = 0x0141;
    serializeCharacter(holder, &character);
    EXPECT_EQ(character, 0x0142);
    // Starts as null, so a non-null result can only come from the read. The comparison as UTF-8
    // shows that strings, unlike single characters, keep their letters beyond one byte.
    MonoString* readBack = nullptr;
    serializeText(holder, &readBack);
    ASSERT_NE(readBack, nullptr);
    EXPECT_EQ(MonoStringToCpp(readBack), "Łódź");
    // Both packers are locals about to go out of scope, and the script object may live longer than
    // they do, so it must not keep the address.
    attach(nullptr);
}

TEST_F(NetworkingBindings, ViewsAreFoundAndChangedThroughTheirWrappers)
{
    typedef void (*ViewIDOut)(ScriptNetworkView, NetworkViewID*);
    typedef void (*ViewIDIn)(ScriptNetworkView, const NetworkViewID*);
    typedef int (*GroupOut)(ScriptNetworkView);
    typedef void (*GroupIn)(ScriptNetworkView, int);
    typedef ScriptingObjectPtr (*Find)(const NetworkViewID*);
    const ViewIDOut getViewID = CallOf<ViewIDOut>("NetworkView::Internal_GetViewID");
    const ViewIDIn setViewID = CallOf<ViewIDIn>("NetworkView::INTERNAL_CALL_Internal_SetViewID");
    const GroupOut getGroup = CallOf<GroupOut>("NetworkView::get_group");
    const GroupIn setGroup = CallOf<GroupIn>("NetworkView::set_group");
    const Find find = CallOf<Find>("NetworkView::INTERNAL_CALL_Find");
    ASSERT_TRUE(getViewID != nullptr && setViewID != nullptr && getGroup != nullptr && setGroup != nullptr && find != nullptr);

    NetworkView* view = CreateObjectFromCode<NetworkView>();
    // Calls through the table take the script-side object, so the view is reached by its wrapper.
    // Find is later expected to return this very object and not a second wrapper for the same
    // view.
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(view);
    ASSERT_NE(wrapper, nullptr);
    NetworkViewID id;
    id.SetAllocatedID(77);
    setViewID(wrapper, &id);
    EXPECT_TRUE(view->GetViewID() == id);
    NetworkViewID read;
    getViewID(wrapper, &read);
    EXPECT_TRUE(read == id);
    setGroup(wrapper, 5);
    EXPECT_EQ(getGroup(wrapper), 5);

    // Find searches the manager's list, so the view has to be in it before the lookup by ID 77 can
    // succeed.
    m_Manager->AddNetworkView(view->GetListNode());
    EXPECT_EQ(find(&id), wrapper);
    LogRecorder log;
    NetworkViewID missing;
    // No view carries ID 78: the lookup answers null and logs one error that names the ID, instead
    // of raising.
    missing.SetAllocatedID(78);
    EXPECT_EQ(find(&missing), nullptr);
    const std::vector<std::string> errors = log.ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "View ID AllocatedID: 78 not found during lookup. Strange behaviour may occur");
    // This view is not in m_Made, so it is destroyed here, while the manager whose list it joined
    // still exists.
    DestroySingleObject(view);
}

TEST_F(NetworkingBindings, ConnectingToAnEmptyHostListFails)
{
    LogRecorder log;
    // An empty list of hosts comes back as an error value, while a null list raises an exception
    // in the script.
    EXPECT_EQ(CaseText("ConnectToNoHosts"), "empty=EmptyConnectTarget;null=System.NullReferenceException");
}

// Returns the lines the scripts have recorded since the last call and empties the record. Tests
// call it once to discard old lines, and add up the results when waiting, because a line is handed
// out only once.
std::string TakeSession()
{
    return CallScriptCaseText(ScriptClass("GameSession"), "GameSession", "Take", {});
}

std::string SessionText(const char* method, std::vector<void*> arguments = {})
{
    return CallScriptCaseText(ScriptClass("GameSession"), "GameSession", method, std::move(arguments));
}

// The game seen from the server's scripts: a client joins, calls reach its [RPC] methods, the
// state written through the script BitStream is read by the client's script, objects are
// instantiated on both and destroyed again.
TEST_F(NetworkingBindings, AServerGamePlaysThroughTheScriptAPIWithAClient)
{
    const bool wasPlaying = IsWorldPlaying();
    // Saved before and restored at the end, because the flag is global and outlives the fixture.
    SetIsWorldPlaying(true);
    NetworkTestLog log;
    m_Manager->SetDebugLevel(2);
    TakeSession();
    const std::string started = SessionText("StartServer");
    // The script answers "NoError;" followed by the port the server got. The first 8 characters
    // are the status with its separator, and what follows from index 8 is the number.
    ASSERT_EQ(started.substr(0, 8), "NoError;") << started;
    NetworkManager* client = Join(std::stoi(started.substr(8)));
    ASSERT_TRUE(RunUntil([&] { return m_Manager->GetConnectionCount() == 1; }));

    // The server allocates the ID and both views use it, which is how a call or a state from one
    // finds its counterpart in the other. Each view belongs to a different manager, although both
    // live in this process.
    const NetworkViewID viewID = m_Manager->AllocateViewID();
    NetworkView* serverView = AddView(*MakeObject("ServerPeer", { "SessionPeer" }), m_Manager, viewID);
    NetworkView* clientView = AddView(*MakeObject("ClientPeer", { "SessionPeer" }), client, viewID);
    MonoObject* serverWrapper = Scripting::ScriptingWrapperFor(serverView);
    EXPECT_TRUE(serverView->GetListNode().IsInList());
    EXPECT_EQ(SessionText("Observe", { serverWrapper }), "before=True,ReliableDeltaCompressed;after=True,Unreliable;mine=True,0,True");
    Korva::Component* clientScript = static_cast<Korva::Component*>(clientView->GetGameObjectPtr()->QueryComponentImplementation(kMonoBehaviourClassID));
    // The client's view needs an observed script as well, because the incoming state is read by
    // the component it observes.
    clientView->SetObserved(clientScript);

    // Calls to the others and to player 1 reach the client's script with the server as sender.
    int value = 41;
    CallScriptCase(ScriptClass("GameSession"), "GameSession", "Greet", { serverWrapper, &value });
    int player = 1;
    value = 42;
    CallScriptCase(ScriptClass("GameSession"), "GameSession", "GreetPlayer", { serverWrapper, &player, &value });
    std::string lines;
    ASSERT_TRUE(RunUntil([&] {
        lines += TakeSession();
        return lines.find("Greet 42") != std::string::npos;
    })) << log.Text();
    // An exact comparison: each call must arrive once and in the order sent. A call that also ran
    // on the server's own object would add a "ServerPeer" line and fail here.
    EXPECT_EQ(lines, "ClientPeer Greet 41 hej from 0 view True\nClientPeer Greet 42 du from 0 view True");

    // The state the server's script writes is what the client's script reads.
    lines.clear();
    // The binding tests' clock stands still, so the manager's send timer never fires again:
    // the view sends its state itself, as the manager's frame would.
    ASSERT_TRUE(RunUntil([&] {
        // Sent again in each round, so the same state can be read several times. The check below
        // therefore looks for the line within the text instead of comparing the whole.
        serverView->SendToAllButOwner(*m_Manager);
        lines += TakeSession();
        return lines.find("ClientPeer read") != std::string::npos;
    })) << log.Text();
    EXPECT_NE(lines.find("ClientPeer read 7 True 321 -3 0.25 1.5/-2/3 1 True 5 tillstånd"), std::string::npos) << lines;
    // A kept stream is cut once the call is over: every member raises.
    EXPECT_EQ(SessionText("TryKeptStream"), "NullReferenceException,NullReferenceException,NullReferenceException,NullReferenceException,"
        "NullReferenceException,NullReferenceException,NullReferenceException,NullReferenceException,NullReferenceException,"
        "NullReferenceException,NullReferenceException,NullReferenceException,NullReferenceException");
    // Drops state lines left from the sending above. No updates run between here and the next call
    // of TakeSession, so that one can be compared exactly.
    TakeSession();
    CallScriptCase(ScriptClass("GameSession"), "GameSession", "ClearObserved", { serverWrapper });
    EXPECT_EQ(TakeSession(), "observed=True");
    EXPECT_EQ(serverView->GetObserved(), nullptr);

    // Network.Instantiate makes the prefab on both peers; Network.Destroy removes both again.
    Korva::GameObject* prefab = MakeObject("Spawned", { "SessionPeer" });
    AddView(*prefab, nullptr, NetworkViewID(), false);
    NetworkManager::AssetToPrefab map;
    NetworkAssetGUID asset;
    asset.guid = KorvaGUID(5, 6, 7, 8);
    map[asset] = PPtr<Korva::GameObject>(prefab);
    m_Manager->SetAssetToPrefab(map);
    // Both managers map the GUID to the same prefab object, which works because both peers share
    // this process.
    client->SetAssetToPrefab(map);
    TakeSession();
    const std::string spawnedID = SessionText("Spawn", { Scripting::ScriptingWrapperFor(prefab) });
    ASSERT_NE(spawnedID, "none") << log.Text();
    // The instantiate is buffered under the first view ID it allocated.
    ASSERT_EQ(m_Manager->GetRPCBuffer().size(), 1u);
    const NetworkViewID spawned = m_Manager->GetRPCBuffer()[0].viewID;
    EXPECT_EQ(spawned.ToString(), spawnedID);
    NetworkView* serverCopy = m_Manager->ViewIDToNetworkView(spawned);
    ASSERT_NE(serverCopy, nullptr) << spawnedID;
    // The server has its copy as soon as Spawn returns; the client's appears only after the
    // message has crossed, so it is waited for.
    ASSERT_TRUE(RunUntil([&] { return client->ViewIDToNetworkView(spawned) != nullptr; })) << log.Text();
    lines = TakeSession();
    EXPECT_NE(lines.find("Spawned(Clone) instantiated by 0"), std::string::npos) << lines;

    CallScriptCase(ScriptClass("GameSession"), "GameSession", "Despawn", { Scripting::ScriptingWrapperFor(serverCopy->GetGameObjectPtr()) });
    ASSERT_TRUE(RunUntil([&] { return client->ViewIDToNetworkView(spawned) == nullptr; })) << log.Text();
    // The server's copy is checked too: Destroy acts on the sender as well as on the other peer.
    EXPECT_EQ(m_Manager->ViewIDToNetworkView(spawned), nullptr);

    // Scope of a listed player and of one that is not; buffered calls removed by their sender.
    int listed = 1, unlisted = 9;
    // Player 1 is the connected client, so setting the scope succeeds. Index 9 belongs to no
    // connection: the result is false and an error names the index and the view.
    EXPECT_EQ(SessionText("Scope", { serverWrapper, &listed }), "True,True");
    // Cleared so that the message looked for next can only come from the call with the unlisted
    // player.
    log.Clear();
    EXPECT_EQ(SessionText("Scope", { serverWrapper, &unlisted }), "False,False");
    EXPECT_TRUE(log.Contains("Player index 9 not found when setting scope in network view AllocatedID: 1")) << log.Text();
    // The buffer is still not empty after the object has been destroyed, so the removal below has
    // something to remove.
    ASSERT_FALSE(m_Manager->GetRPCBuffer().empty());
    // Player 0 is the server itself, the sender of the buffered calls. Removing its calls leaves
    // the buffer empty.
    int serverPlayer = 0;
    CallScriptCase(ScriptClass("GameSession"), "GameSession", "RemoveRPCs", { &serverPlayer });
    EXPECT_TRUE(m_Manager->GetRPCBuffer().empty());
    SetIsWorldPlaying(wasPlaying);
}

// The client's side through the script API: it joins a server and calls the server's method.
TEST_F(NetworkingBindings, AClientJoinsAndCallsTheServerThroughTheScriptAPI)
{
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(true);
    NetworkTestLog log;
    // The script API always drives m_Manager, so for the client's side the server is the
    // additional peer. It goes into m_Clients to be updated by RunUntil and destroyed in TearDown.
    NetworkManager* server = CreateObjectFromCode<NetworkManager>();
    m_Clients.push_back(server);
    ASSERT_EQ(server->InitializeServer(4, 0, false), 0);
    TakeSession();
    // The server was started with port 0, which leaves the choice of port to the system, so the
    // actual one is read back for the connect.
    int port = server->GetPort();
    EXPECT_EQ(SessionText("Connect", { &port }).substr(0, 8), "NoError;");
    ASSERT_TRUE(RunUntil([&] { return m_Manager->IsClient() && server->GetConnectionCount() == 1; })) << log.Text();
    // The server allocates the ID, and each side's view registers with its own manager under it,
    // so the client's call finds the object "ServerPeer".
    const NetworkViewID viewID = server->AllocateViewID();
    AddView(*MakeObject("ServerPeer", { "SessionPeer" }), server, viewID);
    NetworkView* clientView = AddView(*MakeObject("ClientPeer", { "SessionPeer" }), m_Manager, viewID);
    int value = 5;
    CallScriptCase(ScriptClass("GameSession"), "GameSession", "GreetServer", { Scripting::ScriptingWrapperFor(clientView), &value });
    std::string lines;
    ASSERT_TRUE(RunUntil([&] {
        lines += TakeSession();
        return !lines.empty();
    })) << log.Text();
    // The sender is 1, the index of the first client, where calls from the server carry 0.
    EXPECT_EQ(lines, "ServerPeer Greet 5 server from 1 view True");
    EXPECT_EQ(CaseText("Disconnect"), "after=Disconnected");
    SetIsWorldPlaying(wasPlaying);
}

// Stands in for the machine's network interfaces, so the result does not depend on where the test
// runs. One private and one public address: a single public one is enough for a public address to
// be reported.
bool PrivateAndPublicAddresses(std::vector<std::string>& addresses)
{
    addresses = { "192.168.1.10", "203.0.113.5" };
    return true;
}

// The counterpart with nothing but a private address, for which no public address may be reported.
bool PrivateAddressOnly(std::vector<std::string>& addresses)
{
    addresses = { "10.0.0.1" };
    return true;
}

// A socket opener that fails every time, so a ping finishes without network access or special
// rights.
int NoPingSocket(uint16_t&)
{
    return -1;
}

// The outside services' settings as scripts see them: only the facilitator's text has a port.
TEST_F(NetworkingBindings, ServiceSettingsReadBackAndTheFacilitatorsWithItsPort)
{
    LogRecorder log;
    EXPECT_EQ(SessionText("Services"), "nat=127.0.0.2:50005,50005;tester=127.0.0.3,10737;proxy=127.0.0.4,10746,True,lösen;bad=127.0.0.4");
    // The getters are compared with the manager's own addresses, which shows that the values
    // arrived in native code with both host and port.
    EXPECT_EQ(m_Manager->GetFacilitatorAddress(false).ToString(), "127.0.0.2:50005");
    EXPECT_EQ(m_Manager->GetConnTesterAddress().ToString(), "127.0.0.3:10737");
    EXPECT_EQ(m_Manager->GetProxyAddress().ToString(), "127.0.0.4:10746");
    EXPECT_EQ(m_Manager->GetProxyPassword(), "lösen");
    EXPECT_FALSE(m_Manager->GetUseProxy());
    const std::vector<std::string> errors = log.ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    // The host name is refused because only IPv4 literals are taken. The proxy address set before
    // stays as it was, which is what the "bad" part of the text shows.
    EXPECT_NE(errors[0].find("Network.proxyIP: \"proxy.invalid\" is not an IPv4 address"), std::string::npos) << errors[0];
}

TEST_F(NetworkingBindings, AddressesAndTheConnectionTestFromScripts)
{
    SetInterfaceAddressSource(&PrivateAndPublicAddresses);
    EXPECT_EQ(SessionText("PublicAddress"), "True");
    // Public and no server running: known at once, and kept for the next unforced call.
    bool nat = false, force = false;
    // The flags are passed by address, as Mono expects for value types. With force false, the
    // second call may answer from the stored result, and both must give the same value.
    EXPECT_EQ(SessionText("TestConnection", { &nat, &force }), "PublicIPNoServerStarted");
    EXPECT_EQ(SessionText("TestConnection", { &nat, &force }), "PublicIPNoServerStarted");
    SetInterfaceAddressSource(&PrivateAddressOnly);
    EXPECT_EQ(SessionText("PublicAddress"), "False");
    // Null puts the default source back. The setting is global and would otherwise carry over into
    // later tests.
    SetInterfaceAddressSource(nullptr);

    const std::string probe = GetLocalIPProbeAddress();
    SetLocalIPProbeAddress("127.0.0.1");
    EXPECT_EQ(SessionText("LocalIP"), "127.0.0.1");
    SetLocalIPProbeAddress(probe);
}

TEST_F(NetworkingBindings, APingReportsDoneAndAnswersNeutrallyOnceDestroyed)
{
    // Set before the ping is started, so no real socket is opened for it.
    SetPingSocketOpener(&NoPingSocket);
    EXPECT_EQ(SessionText("StartPing", { MonoStringNew("127.0.0.1") }), "127.0.0.1");
    // No socket: the measurement ends at once, done without a time.
    std::string state;
    EXPECT_TRUE(PollUntil([&] { m_Manager->NetworkUpdate(); }, [&] {
        // Asked again after each update until the done flag reads True. The whole text is kept, so
        // the time of -1 and the address can be checked afterwards.
        state = SessionText("PingState");
        return state.substr(0, 4) == "True";
    }));
    EXPECT_EQ(state, "True,-1,127.0.0.1");
    // After the destroy, the script object still answers, but with neutral values: not done, -1 as
    // the time and an empty address.
    EXPECT_EQ(SessionText("DestroyPing"), "False,-1,");
    SetPingSocketOpener(nullptr);
}

TEST_F(NetworkingBindings, AConnectByGUIDGoesThroughTheFacilitator)
{
    NetworkTestLog log;
    // No facilitator host is set: the connect by GUID cannot resolve it.
    const std::string result = SessionText("ConnectToGuid", { MonoStringNew("12345") });
    EXPECT_NE(result, "NoError");
    EXPECT_TRUE(log.Contains("Cannot resolve facilitator address")) << log.Text();
    // "12345" must pass as a GUID and fail only later, at the facilitator. Without this check, a
    // refused GUID could be mistaken for the expected failure.
    EXPECT_FALSE(log.Contains("is not a GUID"));
    // Cleared so that the next message is known to come from the text that is no GUID.
    log.Clear();
    SessionText("ConnectToGuid", { MonoStringNew("not a guid") });
    EXPECT_TRUE(log.Contains("Network.Connect: \"not a guid\" is not a GUID.")) << log.Text();
    m_Manager->Disconnect(0);
}

// The game across two processes: this program runs again as the client (with the server's
// port in its environment), both sides driven through the script API.
const char* const kGamePortVariable = "KORVA_NETWORK_GAME_PORT";

TestChildProcess SpawnGameClient(int port)
{
    // Runs only the client's test in the new process. The log's name contains this process's ID,
    // so runs at the same time do not write into one file.
    return TestChildProcess::Spawn("NetworkingBindings.GameClientProcessRole", kGamePortVariable, { Format("%s=%d", kGamePortVariable, port) },
        Format("/tmp/korva-network-game-client-%d.log", static_cast<int>(getpid())));
}

// The client's output once it is stopped; its file goes with it.
std::string GameClientOutput(TestChildProcess& client)
{
    // Stopping comes first, so the output is complete and the file no longer in use when it is
    // read and removed. In the failure messages below this is evaluated only when the assertion
    // fails, so a passing check leaves the client running.
    client.Stop();
    const std::string text = client.Output();
    unlink(client.output.c_str());
    return text;
}

// The client's side: it joins from scripts, hears the server's call, reads its state, sees the
// instantiated object come and go, and tells the server by calls of its own.
TEST_F(NetworkingBindings, GameClientProcessRole)
{
    // In an ordinary run of all tests there is no port and no server waiting, so the role is
    // skipped.
    const char* port = getenv(kGamePortVariable);
    if (port == nullptr)
        GTEST_SKIP() << "runs as the client process of AServerAndAClientProcessPlayTheGameThroughScripts";
    SetIsWorldPlaying(true);
    NetworkTestLog log;
    Korva::GameObject* prefab = nullptr;
    NetworkView* view = MakeGameScene("ClientPeer", prefab);
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(view);
    TakeSession();
    int serverPort = atoi(port);
    ASSERT_EQ(SessionText("Connect", { &serverPort }).substr(0, 8), "NoError;");
    ASSERT_TRUE(RunUntil([&] { return m_Manager->IsClient(); })) << log.Text();

    std::string lines;
    // Adds to the collected text instead of replacing it, so a line that arrived while waiting for
    // another is still found. The three waits below thus do not depend on the order in which call,
    // state and object arrive.
    auto heard = [&](const char* text) {
        return RunUntil([&] {
            lines += TakeSession();
            return lines.find(text) != std::string::npos;
        });
    };
    ASSERT_TRUE(heard("ClientPeer Greet 41 hej from 0")) << lines;
    ASSERT_TRUE(heard("ClientPeer read 7 True 321 -3 0.25 1.5/-2/3 1 True 5 tillstånd")) << lines;
    ASSERT_TRUE(heard("Spawned(Clone) instantiated by 0")) << lines;
    // The value 1 is the agreed sign that all three things were seen. The server waits for it
    // before it destroys the object.
    int value = 1;
    CallScriptCase(ScriptClass("GameSession"), "GameSession", "GreetServer", { wrapper, &value });
    // The server's scene view has a scene ID, so the spawned object gets the first allocated ID,
    // 1. Allocating another ID on the server before Spawn would break this expectation.
    NetworkViewID spawned;
    spawned.SetAllocatedID(1);
    {
        LogRecorder quiet; // each look-up of the gone view logs
        // The object was already seen above, so a failed look-up now means that it was destroyed
        // and not that it has yet to arrive.
        ASSERT_TRUE(RunUntil([&] { return m_Manager->ViewIDToNetworkView(spawned) == nullptr; }));
    }
    value = 9;
    CallScriptCase(ScriptClass("GameSession"), "GameSession", "GreetServer", { wrapper, &value });
    // The server closes the connection once it has heard the last call.
    EXPECT_TRUE(RunUntil([&] { return !m_Manager->IsClient(); })) << log.Text();
}

TEST_F(NetworkingBindings, AServerAndAClientProcessPlayTheGameThroughScripts)
{
    // Keeps a process that already is the client from starting a client of its own.
    if (getenv(kGamePortVariable) != nullptr)
        GTEST_SKIP();
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(true);
    NetworkTestLog log;
    Korva::GameObject* prefab = nullptr;
    NetworkView* view = MakeGameScene("ServerPeer", prefab);
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(view);
    TakeSession();
    const std::string started = SessionText("StartServer");
    ASSERT_EQ(started.substr(0, 8), "NoError;") << started;
    TestChildProcess client = SpawnGameClient(std::stoi(started.substr(8)));
    ASSERT_GT(client.pid, 0);
    // Waiting also ends when the client exits, so its failure shows at once with its output. The
    // assertion that follows tells the two outcomes apart.
    ASSERT_TRUE(RunUntil([&] { return m_Manager->GetConnectionCount() == 1 || client.Ended(); })) << GameClientOutput(client);
    ASSERT_EQ(m_Manager->GetConnectionCount(), 1) << GameClientOutput(client);

    int value = 41;
    CallScriptCase(ScriptClass("GameSession"), "GameSession", "Greet", { wrapper, &value });
    // The test's clock stands still: the view sends its state itself, as the frame would.
    // The client answers 1 once it has seen the state and the instantiated object.
    std::string lines;
    // Keeps the instantiate to a single success while the state is sent again in each round. A
    // second one would add another entry to the buffer, which is expected to hold exactly one.
    bool spawned = false;
    ASSERT_TRUE(RunUntil([&] {
        view->SendToAllButOwner(*m_Manager);
        if (!spawned)
            spawned = SessionText("Spawn", { Scripting::ScriptingWrapperFor(prefab) }) != "none";
        lines += TakeSession();
        return lines.find("ServerPeer Greet 1 server from 1") != std::string::npos || client.Ended();
    })) << GameClientOutput(client);
    // The loop above also ends when the client has exited, so the answer itself is checked again
    // here.
    ASSERT_NE(lines.find("ServerPeer Greet 1 server from 1"), std::string::npos) << lines << GameClientOutput(client);
    ASSERT_EQ(m_Manager->GetRPCBuffer().size(), 1u);
    const NetworkViewID spawnedID = m_Manager->GetRPCBuffer()[0].viewID;
    NetworkView* copy = m_Manager->ViewIDToNetworkView(spawnedID);
    ASSERT_NE(copy, nullptr);
    // Destroys the server's copy by its game object, and the client's copy with it. The client
    // answers 9 only after its own look-up fails.
    CallScriptCase(ScriptClass("GameSession"), "GameSession", "Despawn", { Scripting::ScriptingWrapperFor(copy->GetGameObjectPtr()) });
    // The client answers 9 once its copy is gone too.
    ASSERT_TRUE(RunUntil([&] {
        lines += TakeSession();
        return lines.find("ServerPeer Greet 9 server from 1") != std::string::npos || client.Ended();
    })) << GameClientOutput(client);
    // Closes the connection to player 1, the event the client waits for before it ends. Doing this
    // before its answer 9 had arrived would cut off that last call.
    m_Manager->CloseConnection(1, true);
    EXPECT_TRUE(RunUntil([&] { return client.Ended(); }));
    const std::string output = GameClientOutput(client);
    EXPECT_EQ(client.status, 0) << output;
    // An exit status of 0 is not enough, since a skipped test ends that way too. The summary must
    // count one test as passed, which proves that the client's role really ran.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    m_Manager->Disconnect(0);
    SetIsWorldPlaying(wasPlaying);
}
} // namespace NetworkingBindingsTests
