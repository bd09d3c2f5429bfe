// Script remote procedure calls and view state reaching C# scripts ("NetworkRPCScripts"):
// arguments checked against the method and packed by the table, decoded by the receiver's
// own parameters, every script with the method run, coroutines started, the local run of mode
// 2, OnSerializeNetworkView's stream cut afterwards and OnNetworkInstantiate. A server and a
// client run side by side on loopback.
#include "bindings/BindingTestEnvironment.h"

#include <functional>
#include <string>
#include <vector>

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/TransportPeer.h"
#include "External/UDPTransport/TransportTime.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkTestSupport.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/PackMonoRPC.h"

namespace NetworkRPCBindingsTests
{
using UDPTransport::BitStream;

MonoImage* RPCScriptsImage()
{
    return MonoTestEnvironment::TestImage("NetworkRPCScripts.dll");
}

MonoClass* RPCScriptClass(const char* name)
{
    return MonoTestEnvironment::TestClass(RPCScriptsImage(), "NetworkRPCScripts", name);
}

std::string TakeRPCCalls()
{
    return CallScriptCaseText(RPCScriptClass("CallLog"), "CallLog", "Take", {});
}

// The script's argument array, as the script side hands it over.
struct RPCArguments
{
    std::vector<MonoObject*> values;
    RPCArguments& Int(int value) { values.push_back(mono_value_box(mono_domain_get(), mono_get_int32_class(), &value)); return *this; }
    RPCArguments& Float(float value) { values.push_back(mono_value_box(mono_domain_get(), mono_get_single_class(), &value)); return *this; }
    RPCArguments& Double(double value) { values.push_back(mono_value_box(mono_domain_get(), mono_get_double_class(), &value)); return *this; }
    RPCArguments& String(const std::string& text) { values.push_back(reinterpret_cast<MonoObject*>(mono_string_new_len(mono_domain_get(), text.data(), (unsigned)text.size()))); return *this; }
    RPCArguments& Null() { values.push_back(nullptr); return *this; }
    template<class T>
    RPCArguments& Array(MonoClass* element, const std::vector<T>& items)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), element, items.size());
        for (size_t i = 0; i < items.size(); ++i)
            mono_array_set(array, T, i, items[i]);
        values.push_back(reinterpret_cast<MonoObject*>(array));
        return *this;
    }
    RPCArguments& Strings(const std::vector<std::string>& items)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_string_class(), items.size());
        for (size_t i = 0; i < items.size(); ++i)
            mono_array_setref(array, i, mono_string_new(mono_domain_get(), items[i].c_str()));
        values.push_back(reinterpret_cast<MonoObject*>(array));
        return *this;
    }
    MonoArray* Make() const
    {
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_object_class(), values.size());
        for (size_t i = 0; i < values.size(); ++i)
            mono_array_setref(array, i, values[i]);
        return array;
    }
};

class NetworkRPCBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(RPCScriptsImage(), nullptr);
        TakeRPCCalls();
        m_WasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
    }

    void TearDown() override
    {
        for (NetworkManager* manager : m_Managers)
            DestroySingleObject(manager);
        for (Object* object : m_Made)
            if (Object::IDToPointer(object->GetInstanceID()) == object)
                DestroySingleObject(object);
        m_Made.clear();
        SetIsWorldPlaying(m_WasPlaying);
    }

    NetworkManager* MakeManager()
    {
        m_Managers.push_back(CreateObjectFromCode<NetworkManager>());
        m_Managers.back()->SetDebugLevel(2);
        m_Managers.back()->SetSendRate(0.0001f);
        return m_Managers.back();
    }

    bool RunUntil(const std::function<bool()>& done)
    {
        return UpdateManagersUntil(m_Managers, done);
    }

    // An active game object with a Transform and the scripts.
    Korva::GameObject* MakeScripted(const char* name, std::initializer_list<const char*> scripts)
    {
        Korva::GameObject* gameObject = &MakeActiveTestGameObject(name, m_Made);
        for (const char* script : scripts)
            EXPECT_NE(AddTestScriptComponent(*gameObject, RPCScriptClass(script), script, m_Made), nullptr) << script;
        return gameObject;
    }

    NetworkView* AddView(Korva::GameObject& gameObject, NetworkManager* manager, const NetworkViewID& viewID)
    {
        NetworkView* view = static_cast<NetworkView*>(Object::Produce(kNetworkViewClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        view->Reset();
        view->SetManager(manager);
        view->SetViewID(viewID);
        gameObject.AddComponentInternal(view);
        view->AwakeFromLoad(kAwakeDefault);
        m_Made.insert(m_Made.begin(), view);
        return view;
    }

    // A server and a client with one view each under the same ID, on receivers named so.
    void MakeSession()
    {
        m_Server = MakeManager();
        ASSERT_EQ(m_Server->InitializeServer(4, 0, false), 0);
        m_Client = MakeManager();
        ASSERT_EQ(m_Client->Connect("127.0.0.1", m_Server->GetPeer()->GetInternalID().port, 0, ""), 0);
        ASSERT_TRUE(RunUntil([&] { return m_Client->IsClient(); }));
        const NetworkViewID viewID = m_Client->AllocateViewID();
        m_ServerView = AddView(*MakeScripted("ServerReceiver", { "RPCReceiver" }), m_Server, viewID);
        m_ClientView = AddView(*MakeScripted("ClientReceiver", { "RPCReceiver" }), m_Client, viewID);
    }

    // Player 2, with a receiver under the session's view ID.
    NetworkManager* JoinAsSecondClient()
    {
        NetworkManager* target = MakeManager();
        if (target->Connect("127.0.0.1", m_Server->GetPeer()->GetInternalID().port, 0, "") != 0 || !RunUntil([&] { return target->IsClient(); }) || target->GetPlayerID() != 2)
            return nullptr;
        AddView(*MakeScripted("TargetReceiver", { "RPCReceiver" }), target, m_ClientView->GetViewID());
        return target;
    }

    std::vector<NetworkManager*> m_Managers;
    std::vector<Object*> m_Made;
    NetworkManager* m_Server = nullptr;
    NetworkManager* m_Client = nullptr;
    NetworkView* m_ServerView = nullptr;
    NetworkView* m_ClientView = nullptr;
    bool m_WasPlaying = false;
};
} // namespace NetworkRPCBindingsTests

using namespace NetworkRPCBindingsTests;

TEST_F(NetworkRPCBindings, AnIntAndTheMessageInfoArriveWithTheSendersIndex)
{
    NetworkTestLog log;
    MakeSession();
    BitStream packed;
    ASSERT_TRUE(PackRPCParameters(*m_ClientView->GetGameObjectPtr(), "TakeInt", packed, RPCArguments().Int(7).Make(), m_ClientView));
    // One int: 32 bits; the message info is the receiver's to make.
    EXPECT_EQ(packed.GetNumberOfBitsUsed(), 32u);

    m_ClientView->RPCCall("TakeInt", 0, RPCArguments().Int(7).Make());
    std::string calls;
    ASSERT_TRUE(RunUntil([&] {
        calls += TakeRPCCalls();
        return !calls.empty();
    })) << log.Text();
    EXPECT_EQ(calls.substr(0, 17), "TakeInt 7 from 1 ");

    // The time stamp in seconds, and -1 for a sender outside the player table.
    BitStream stream;
    stream.WriteUInt32(11);
    ASSERT_TRUE(UnpackAndInvokeRPCMethod(*m_Server, *m_ServerView->GetGameObjectPtr(), "TakeInt", stream, UDPTransport::kUnassignedSystemAddress, m_ServerView->GetViewID(), 2500, m_ServerView));
    EXPECT_EQ(TakeRPCCalls(), "TakeInt 11 from -1 at 2.500");
}

TEST_F(NetworkRPCBindings, ArgumentsThatDoNotFitTheDeclarationAreRefused)
{
    NetworkTestLog log;
    Korva::GameObject* receiver = MakeScripted("Receiver", { "RPCReceiver" });
    struct Case
    {
        const char* name;
        const char* method;
        RPCArguments arguments;
        const char* line;
    };
    const Case cases[] = {
        { "three for one", "TakeFloat", RPCArguments().Float(1).Float(2).Float(3), "Sending RPC 'TakeFloat' failed because the number of supplied parameters doesn't match the rpc declaration. Expected 1 but got 3 parameters." },
        { "one for two", "TakeIntFloat", RPCArguments().Int(1), "Sending RPC 'TakeIntFloat' failed because the number of supplied parameters doesn't match the RPC declaration. Expected 2 but got 1 parameters." },
        { "a double for a float", "TakeFloat", RPCArguments().Double(1.5), "Sending RPC failed because 'TakeFloat' parameter 0 didn't match the RPC declaration. Expected 'System.Single' but got 'System.Double'" },
        { "doubles", "TakeDoubles", RPCArguments().Array<double>(mono_get_double_class(), { 1.0 }), "Sending RPC failed because 'TakeDoubles' parameter 0 (System.Double[]) is not supported." },
        { "strings", "TakeStrings", RPCArguments().Strings({ "a", "b" }), "Sending RPC failed because 'TakeStrings' parameter 0 (System.String[]) is not supported." },
        { "null", "TakeString", RPCArguments().Null(), "Sending RPC failed because 'TakeString' parameter 0 was null" },
        { "not marked", "NotMarked", RPCArguments().Int(1), "RPC call failed because the function 'NotMarked' in 'RPCReceiver' does not have the RPC attribute. You need to add the RPC attribute in front of the function declaration" },
        { "missing", "Nowhere", RPCArguments(), "RPC call failed because the function 'Nowhere' does not exist in the any script attached to'Receiver'" },
    };
    for (const Case& c : cases)
    {
        log.Clear();
        BitStream stream;
        EXPECT_FALSE(PackRPCParameters(*receiver, c.method, stream, c.arguments.Make(), receiver)) << c.name;
        EXPECT_TRUE(log.Contains(c.line)) << c.name << "\n" << log.Text();
    }
    EXPECT_EQ(TakeRPCCalls(), "");
}

TEST_F(NetworkRPCBindings, ValuesArriveByTheReceiversDeclaration)
{
    NetworkTestLog log;
    NetworkManager* manager = MakeManager();
    Korva::GameObject* receiver = MakeScripted("Receiver", { "RPCReceiver" });
    auto roundTrip = [&](const char* method, const RPCArguments& arguments, size_t* bits) {
        BitStream stream;
        EXPECT_TRUE(PackRPCParameters(*receiver, method, stream, arguments.Make(), receiver)) << method;
        if (bits != nullptr)
            *bits = stream.GetNumberOfBitsUsed();
        return UnpackAndInvokeRPCMethod(*manager, *receiver, method, stream, UDPTransport::kUnassignedSystemAddress, NetworkViewID(), 0, receiver);
    };
    size_t bits = 0;
    ASSERT_TRUE(roundTrip("TakeInts", RPCArguments().Array<int>(mono_get_int32_class(), { 1, 2, 3 }), &bits));
    EXPECT_EQ(bits, 32u + 12u * 8u);
    EXPECT_EQ(TakeRPCCalls(), "TakeInts 1,2,3");
    ASSERT_TRUE(roundTrip("TakeIntFloat", RPCArguments().Int(4).Float(0.5f), &bits));
    EXPECT_EQ(TakeRPCCalls(), "TakeIntFloat 4 0.5");

    // A string beyond 4095 bytes is reported and sent cut.
    ASSERT_TRUE(roundTrip("TakeString", RPCArguments().String(std::string(5000, 'x')), nullptr));
    EXPECT_TRUE(log.Contains("Strings sent via RPC calls may not be larger than 4096 UTF8 characters"));
    EXPECT_EQ(TakeRPCCalls(), "TakeString 4095");

    // A stream that runs short invokes nothing.
    log.Clear();
    BitStream shortStream;
    shortStream.WriteUInt32(4);
    EXPECT_FALSE(UnpackAndInvokeRPCMethod(*manager, *receiver, "TakeIntFloat", shortStream, UDPTransport::kUnassignedSystemAddress, NetworkViewID(), 0, receiver));
    EXPECT_TRUE(log.Contains("Failed to invoke arriving RPC method because the parameters didn't match the function declaration. 'TakeIntFloat' of 'RPCReceiver'."));
    // An array count the stream cannot hold.
    BitStream forged;
    forged.WriteUInt32(0x7FFFFFFFu);
    EXPECT_FALSE(UnpackAndInvokeRPCMethod(*manager, *receiver, "TakeInts", forged, UDPTransport::kUnassignedSystemAddress, NetworkViewID(), 0, receiver));
    EXPECT_EQ(TakeRPCCalls(), "");
}

TEST_F(NetworkRPCBindings, EveryScriptWithTheMethodRunsAndCoroutinesStart)
{
    NetworkTestLog log;
    NetworkManager* manager = MakeManager();
    Korva::GameObject* receiver = MakeScripted("Receiver", { "RPCReceiver", "SecondReceiver" });
    BitStream stream;
    ASSERT_TRUE(PackRPCParameters(*receiver, "TakeInt", stream, RPCArguments().Int(5).Make(), receiver));
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 32u);
    ASSERT_TRUE(UnpackAndInvokeRPCMethod(*manager, *receiver, "TakeInt", stream, UDPTransport::kUnassignedSystemAddress, NetworkViewID(), 1000, receiver));
    EXPECT_EQ(TakeRPCCalls(), "TakeInt 5 from -1 at 1.000\nSecond TakeInt 5");

    BitStream steps;
    ASSERT_TRUE(PackRPCParameters(*receiver, "Counting", steps, RPCArguments().Int(3).Make(), receiver));
    ASSERT_TRUE(UnpackAndInvokeRPCMethod(*manager, *receiver, "Counting", steps, UDPTransport::kUnassignedSystemAddress, NetworkViewID(), 0, receiver));
    // The first step ran; the coroutine waits for the next frame.
    EXPECT_EQ(TakeRPCCalls(), "Counting 0");
    MonoBehaviour* first = static_cast<MonoBehaviour*>(receiver->QueryComponentImplementation(kMonoBehaviourClassID));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->GetActiveCoroutines().empty());
}

TEST_F(NetworkRPCBindings, ModeTwoRunsOnTheCallerFirstAsAnUnlistedSender)
{
    NetworkTestLog log;
    MakeSession();
    m_ClientView->RPCCall("TakeInt", 2, RPCArguments().Int(3).Make());
    const std::string local = TakeRPCCalls();
    EXPECT_EQ(local.substr(0, 18), "TakeInt 3 from -1 ") << local;
    std::string remote;
    ASSERT_TRUE(RunUntil([&] {
        remote += TakeRPCCalls();
        return !remote.empty();
    })) << log.Text();
    EXPECT_EQ(remote.substr(0, 17), "TakeInt 3 from 1 ");
}

TEST_F(NetworkRPCBindings, SerializeStreamIsCutAfterTheCall)
{
    NetworkTestLog log;
    NetworkManager* manager = MakeManager();
    Korva::GameObject* gameObject = MakeScripted("Keeper", { "StreamKeeper" });
    NetworkViewID viewID;
    viewID.SetAllocatedID(3);
    NetworkView* view = AddView(*gameObject, manager, viewID);
    view->SetObserved(static_cast<Korva::Component*>(gameObject->QueryComponentImplementation(kMonoBehaviourClassID)));
    BitStream stream;
    PackState state(stl_allocator<uint8_t, kMemNetworkId>{});
    // Nothing serialized: nothing changed, so no delta update would go out.
    EXPECT_FALSE(view->Pack(stream, &state, nullptr, 0, 127));
    EXPECT_EQ(TakeRPCCalls(), "OnSerializeNetworkView -1 -1");

    MonoClass* logClass = RPCScriptClass("CallLog");
    MonoClassField* kept = mono_class_get_field_from_name(logClass, "KeptStream");
    MonoObject* keptStream = nullptr;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), logClass), kept, &keptStream);
    ASSERT_NE(keptStream, nullptr);
    void* packer = reinterpret_cast<void*>(1);
    mono_field_get_value(keptStream, mono_class_get_field_from_name(mono_object_get_class(keptStream), "m_Ptr"), &packer);
    EXPECT_EQ(packer, nullptr);
}

TEST_F(NetworkRPCBindings, NetworkInstantiateCallsOnNetworkInstantiate)
{
    NetworkTestLog log;
    NetworkManager* server = MakeManager();
    ASSERT_EQ(server->InitializeServer(4, 0, false), 0);
    Korva::GameObject* prefab = MakeScripted("Spawned", { "StreamKeeper" });
    NetworkManager::AssetToPrefab map;
    NetworkAssetGUID asset;
    asset.guid = KorvaGUID(9, 8, 7, 6);
    map[asset] = PPtr<Korva::GameObject>(prefab);
    server->SetAssetToPrefab(map);
    TakeRPCCalls();
    Object* clone = server->Instantiate(*prefab, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(TakeRPCCalls(), "OnNetworkInstantiate -1");
    DestroyObjectHighLevel(clone, true);
}

// The caller knows only the server: it asks the server to forward a call to player 2. The
// server checks it as it checks a call to all: one whose arguments the method cannot read
// (three bits for an int) never reaches the target; one that fits arrives as a direct call.
TEST_F(NetworkRPCBindings, AClientsCallToAnotherClientIsRelayedAndArrivesAsADirectCall)
{
    NetworkTestLog log;
    MakeSession();
    ASSERT_NE(JoinAsSecondClient(), nullptr);

    // The call as a client writes it: view ID, mode 3, relay flag 1, player 2, then the bits.
    const uint8_t mode = 3;
    const uint8_t threeBits = 5;
    BitStream cut;
    m_ClientView->GetViewID().Write(cut);
    cut.WriteBits(&mode, 3, true);
    cut.Write1();
    cut.WriteUInt32(2);
    cut.WriteBits(&threeBits, 3, true);
    const PlayerTable serverEntry = *m_Client->GetPlayerEntry(0);
    m_Client->PerformRPCSpecificTarget("TakeInt", serverEntry, cut, 0);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("RPC 'TakeInt' from " + m_Server->GetSystemAddressFromIndex(1).ToString() + " was neither relayed nor buffered: its arguments do not match the method."); })) << log.Text();

    // Behind it on the same channel, a call that fits.
    m_ClientView->RPCCallSpecificTarget("TakeInt", 2, RPCArguments().Int(9).Make());
    std::string calls;
    ASSERT_TRUE(RunUntil([&] {
        calls += TakeRPCCalls();
        return !calls.empty();
    })) << log.Text();
    // The server runs nothing and the target hears it from the server, and it alone.
    EXPECT_EQ(calls.substr(0, 17), "TakeInt 9 from 0 ") << calls;
    EXPECT_EQ(calls.find('\n'), std::string::npos) << calls;
    EXPECT_EQ(log.Count("Relaying RPC 'TakeInt' to player 2"), 1);
    // The server heard both, the target one; only the server's check says why.
    EXPECT_EQ(log.Count("Received RPC 'TakeInt'- mode 3"), 3) << log.Text();
    EXPECT_EQ(log.Count("Failed to invoke arriving RPC method"), 1) << log.Text();
    EXPECT_TRUE(m_Server->GetRPCBuffer().empty());
}

// A client's buffered call to all whose arguments the method cannot read (one int for an int
// and a float): the server checks them first, so it neither relays nor buffers the call and
// runs nothing; a call that fits goes everywhere and into the buffer.
TEST_F(NetworkRPCBindings, ACallWhoseArgumentsDoNotFitIsNeitherRelayedNorBuffered)
{
    NetworkTestLog log;
    MakeSession();
    NetworkManager* other = MakeManager();
    ASSERT_EQ(other->Connect("127.0.0.1", m_Server->GetPeer()->GetInternalID().port, 0, ""), 0);
    ASSERT_TRUE(RunUntil([&] { return other->IsClient(); }));
    AddView(*MakeScripted("OtherReceiver", { "RPCReceiver" }), other, m_ClientView->GetViewID());

    // The call as a client writes it: view ID, three mode bits (6: all, buffered), arguments.
    const uint8_t mode = 6;
    BitStream cut;
    m_ClientView->GetViewID().Write(cut);
    cut.WriteBits(&mode, 3, true);
    cut.WriteUInt32(5);
    m_Client->PerformRPC("TakeIntFloat", mode, cut, m_ClientView->GetViewID(), 0);
    ASSERT_TRUE(RunUntil([&] { return log.Contains("RPC 'TakeIntFloat' from " + m_Server->GetSystemAddressFromIndex(1).ToString() + " was neither relayed nor buffered: its arguments do not match the method."); })) << log.Text();
    EXPECT_TRUE(m_Server->GetRPCBuffer().empty());

    m_ClientView->RPCCall("TakeIntFloat", mode, RPCArguments().Int(5).Float(0.5f).Make());
    // The caller runs it at once (mode 2), then the server and the other client.
    std::string calls;
    const auto runs = [&] {
        size_t count = 0;
        for (size_t at = calls.find("TakeIntFloat 5 0.5"); at != std::string::npos; at = calls.find("TakeIntFloat 5 0.5", at + 1))
            ++count;
        return count;
    };
    ASSERT_TRUE(RunUntil([&] {
        calls += TakeRPCCalls();
        return runs() == 3;
    })) << calls << log.Text();
    EXPECT_EQ(calls.find("TakeIntFloat 5 "), 0u) << calls;
    EXPECT_EQ(calls.find("TakeIntFloat 5 0\n"), std::string::npos) << calls;
    EXPECT_EQ(m_Server->GetRPCBuffer().size(), 1u);
    EXPECT_TRUE(m_Server->IsServer());
    EXPECT_EQ(m_Server->GetConnectionCount(), 2);
}
