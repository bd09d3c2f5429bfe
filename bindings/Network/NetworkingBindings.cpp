// The internal calls of the networking script classes. Each opens with the main-thread check,
// then fetches the network manager or the master server interface from its slot (a missing one
// raises NullReferenceException) and calls one engine operation. Value types come and go by
// reference; strings cross as UTF-8. Nothing with a destructor is alive where a call raises.
#include "bindings/Network/NetworkingBindings.h"

#include <string>
#include <vector>

#include "External/UDPTransport/PeerGUID.h"

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Network/BitStreamPacker.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <mono/metadata/attrdefs.h>

namespace NetworkingBindingsDetail
{
typedef ReadOnlyScriptingObjectOfType<NetworkView> ScriptNetworkView;
// The script object keeps a raw native pointer in one of its fields, so that field has to be
// cleared when the native side goes away. For a stream this happens after OnSerializeNetworkView
// returns, for a Ping in DestroyPing.
typedef ScriptingObjectWithIntPtrField<BitstreamPacker> ScriptBitStream;
typedef ScriptingObjectWithIntPtrField<Ping> ScriptPing;
typedef ReadOnlyScriptingObjectOfType<Korva::Component> ScriptComponent;
// Typed as the base Object, so Instantiate can take whatever kind of engine object the script
// names as its prefab.
typedef ReadOnlyScriptingObjectOfType<Object> ScriptObject;

// Scripts pass a NetworkViewID as the engine's own three fields.
static_assert(sizeof(NetworkViewID) == 12, "the script NetworkViewID is three 32-bit fields");

// The slot is read anew on each call and no pointer is cached, so a manager that was replaced or
// destroyed is noticed at the next script call. The raise does not come back, which is why the
// dereference below it needs no further check.
NetworkManager& Manager()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        Scripting::RaiseNullException("The network manager does not exist.");
    return *manager;
}

// The counterpart of Manager() for the MasterServer class: the same rule of raising before
// anything is touched, with its own slot. The two are independent, so the MasterServer calls here
// do not need a network manager in order to get past this point.
MasterServerInterface& MasterServer()
{
    MasterServerInterface* masterServer = GetMasterServerInterfacePtr();
    if (masterServer == nullptr)
        Scripting::RaiseNullException("The master server interface does not exist.");
    return *masterServer;
}

ScriptingStringPtr NewString(const std::string& text)
{
    return scripting_string_new(text);
}

// Makes an owned copy while the temporary UTF-8 buffer is still alive, which it is until the end
// of the return statement. Because the copy goes through a C string, it ends at the first zero
// byte.
std::string ToUTF8(ICallString text)
{
    return text.AsUTF8().c_str();
}

// The IP of an address setting from dotted text, its port kept; other text leaves it as it was.
void SetAddressIP(UDPTransport::SystemAddress& address, const std::string& text, const char* member)
{
    // Text that does not parse is reported under the name in member and nothing is raised. The
    // callers write the address back in either case, so bad text ends as a logged error and the
    // old setting stored again.
    if (!address.SetBinaryAddress(text.c_str(), address.port))
        ErrorString(Format("%s: \"%s\" is not an IPv4 address; the address stays %s.", member, text.c_str(), address.ToString(false).c_str()));
}

// A script HostData gets the native fields in their declared order: nat, game type, game name,
// players, limit, addresses, port, password flag (32 bits), comment, identifier.
bool FillHostData(MonoObject* object, MonoClass* klass, const HostData& host)
{
    // One slot per instance field that the script class must have. The positions here are the ones
    // used by the type table and by the writes further down, so all three have to change together.
    MonoClassField* fields[10];
    void* iterator = nullptr;
    int count = 0;
    // Mono steps through the class's own fields, keeping its place in iterator, and answers null
    // after the last one. Fields of a base class are not part of this walk.
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        // Static fields and constants hold no data in the object, so adding one to the script
        // class does not disturb the count.
        if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0)
            continue;
        // Tested before the store: an eleventh instance field would otherwise be written past the
        // end of the array.
        if (count == 10)
            return false;
        fields[count++] = field;
    }
    // Too few fields is a mismatch as well; without this test the loop below would read slots that
    // were not filled.
    if (count != 10)
        return false;
    // The password flag is expected as a 32-bit integer and not as a boolean, and the address list
    // as a one-dimensional array. The order is that of the slots, so slot 5 is the array and slot
    // 6 the port.
    const int expected[10] = { MONO_TYPE_I4, MONO_TYPE_STRING, MONO_TYPE_STRING, MONO_TYPE_I4, MONO_TYPE_I4, MONO_TYPE_SZARRAY, MONO_TYPE_I4, MONO_TYPE_I4, MONO_TYPE_STRING, MONO_TYPE_STRING };
    // The check runs to its end before the first write, because mono_field_set_value copies raw
    // data and does not compare types itself. Field names are not looked at: two neighbouring
    // strings, such as slots 1 and 2, could trade places in the script class and still pass, so
    // their order there has to be kept.
    for (int i = 0; i < 10; ++i)
        if (mono_type_get_type(mono_field_get_type(fields[i])) != expected[i])
            return false;
    // StringVectorToMono is given a vector of strings, so the host's addresses are copied into one
    // first, in their order.
    std::vector<std::string> addresses(host.IP.begin(), host.IP.end());
    // Named locals are needed because Mono takes a value-type field by the address of its value.
    // Their type has to be exactly 32 bits wide, as that is how much is copied.
    int nat = host.nat, players = host.connectedPlayers, limit = host.playerLimit, port = host.port;
    // Widened to an int to match the 32-bit script field; handing over the address of a bool would
    // make Mono read three bytes beyond it.
    int password = host.passwordProtected ? 1 : 0;
    mono_field_set_value(object, fields[0], &nat);
    // For a field of reference type Mono expects the reference itself and not its address, which
    // is why the strings and the array go in without an ampersand.
    mono_field_set_value(object, fields[1], NewString(host.gameType));
    mono_field_set_value(object, fields[2], NewString(host.gameName));
    mono_field_set_value(object, fields[3], &players);
    mono_field_set_value(object, fields[4], &limit);
    mono_field_set_value(object, fields[5], Scripting::StringVectorToMono(addresses));
    mono_field_set_value(object, fields[6], &port);
    mono_field_set_value(object, fields[7], &password);
    mono_field_set_value(object, fields[8], NewString(host.comment));
    mono_field_set_value(object, fields[9], NewString(host.guid));
    return true;
}
} // namespace NetworkingBindingsDetail

using NetworkingBindingsDetail::ScriptBitStream;
using NetworkingBindingsDetail::ScriptComponent;
using NetworkingBindingsDetail::ScriptNetworkView;
using NetworkingBindingsDetail::ScriptObject;
using NetworkingBindingsDetail::ScriptPing;

// ---------------------------------------------------------------------------------------------
// NetworkPlayer

ScriptingStringPtr NetworkPlayer_CUSTOM_Internal_GetIPAddress(int index)
{
    // The text given to the check is the script method's name, the same as follows the two colons
    // in kIcallNames, so renaming a call means changing both.
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetIPAddress");
    return NetworkingBindingsDetail::NewString(NetworkingBindingsDetail::Manager().GetIPAddress(index));
}

int NetworkPlayer_CUSTOM_Internal_GetPort(int index)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetPort");
    // The overload with an index asks about the given player; the one without arguments, used by
    // Internal_GetLocalPort, asks about this peer.
    return NetworkingBindingsDetail::Manager().GetPort(index);
}

ScriptingStringPtr NetworkPlayer_CUSTOM_Internal_GetExternalIP()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetExternalIP");
    return NetworkingBindingsDetail::NewString(NetworkingBindingsDetail::Manager().GetExternalIP());
}

int NetworkPlayer_CUSTOM_Internal_GetExternalPort()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetExternalPort");
    return NetworkingBindingsDetail::Manager().GetExternalPort();
}

ScriptingStringPtr NetworkPlayer_CUSTOM_Internal_GetLocalIP()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetLocalIP");
    // A free function and not a manager call, so this works even when no network manager exists,
    // unlike Internal_GetLocalPort beside it.
    return NetworkingBindingsDetail::NewString(GetLocalIP());
}

int NetworkPlayer_CUSTOM_Internal_GetLocalPort()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetLocalPort");
    return NetworkingBindingsDetail::Manager().GetPort();
}

int NetworkPlayer_CUSTOM_Internal_GetPlayerIndex()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetPlayerIndex");
    // The same query as Network's Internal_GetPlayer, so both script classes report one and the
    // same index for the local player.
    return NetworkingBindingsDetail::Manager().GetPlayerID();
}

ScriptingStringPtr NetworkPlayer_CUSTOM_Internal_GetGUID(int index)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetGUID");
    return NetworkingBindingsDetail::NewString(NetworkingBindingsDetail::Manager().GetGUID(index));
}

ScriptingStringPtr NetworkPlayer_CUSTOM_Internal_GetLocalGUID()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetLocalGUID");
    // Without an index the GUID asked for is this peer's own; Internal_GetGUID passes the player's
    // index to the other overload.
    return NetworkingBindingsDetail::NewString(NetworkingBindingsDetail::Manager().GetGUID());
}

// ---------------------------------------------------------------------------------------------
// NetworkViewID

NetworkViewID NetworkViewID_Get_Custom_PropUnassigned()
{
    SCRIPTINGAPI_THREAD_CHECK("get_unassigned");
    // Handed back by value, while the other calls that produce an ID write it through a pointer.
    // The script declaration must therefore return the three-field struct directly. No manager is
    // needed for it.
    return NetworkViewID::GetUnassignedViewID();
}

ScriptingBool NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_IsMine(const NetworkViewID* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_IsMine");
    // Decided from the ID and the manager's own records; no NetworkView is looked up here, so the
    // ID need not belong to one for the question to be asked.
    return NetworkingBindingsDetail::Manager().WasViewIdAllocatedByMe(*value);
}

void NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_GetOwner(const NetworkViewID* value, int* player)
{
    // The owner goes out as a bare int because a script NetworkPlayer is a single player index,
    // the same layout that get_connections relies on.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_GetOwner");
    *player = NetworkingBindingsDetail::Manager().GetNetworkViewIDOwner(*value);
}

ScriptingStringPtr NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_GetString(const NetworkViewID* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_GetString");
    // Works on the value alone, so an ID can be printed without a network manager.
    return NetworkingBindingsDetail::NewString(value->ToString());
}

ScriptingBool NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_Compare(const NetworkViewID* lhs, const NetworkViewID* rhs)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_Compare");
    // Uses the engine's own equality, so scripts and native code agree on when two IDs are the
    // same. It needs no manager either.
    return *lhs == *rhs;
}

// ---------------------------------------------------------------------------------------------
// Ping: the script object holds one reference to its native Ping, the manager's queue or the
// ping thread the other. Once DestroyPing has let go, the readers answer neutral values.

void Ping_CUSTOM_Ping(ScriptPing self, ICallString address)
{
    SCRIPTINGAPI_THREAD_CHECK(".ctor");
    // Fetched before the Ping is created: if there is no manager the call raises here, and no
    // native object is left without an owner.
    NetworkManager& manager = NetworkingBindingsDetail::Manager();
    Ping* ping = CreatePing(NetworkingBindingsDetail::ToUTF8(address));
    // The script object gets its pointer before the manager hears of the ping. From then on two
    // holders share it, and dropping the script's reference while the ping is still under way does
    // not free it under the other holder.
    self.SetPtr(ping);
    manager.PingWrapper(ping);
}

// From any thread: the finalizer's thread, or a script's DestroyPing racing it.
void Ping_CUSTOM_DestroyPing(ScriptPing self)
{
    // There is no main-thread check here, since the finalizer's thread must be able to get
    // through. A null script object has no field to clear.
    if (self.IsNull())
        return;
    // The address of the field that holds the native pointer, taken directly so that it can be
    // exchanged atomically. This relies on the pointer being the first field of the script class
    // Ping; a field declared ahead of it would be overwritten instead.
    void** field = reinterpret_cast<void**>(reinterpret_cast<char*>(self.GetScriptingObject()) + Scripting::kFirstFieldOffset);
    // Reading and clearing are one step. If a script's DestroyPing and the finalizer arrive
    // together, one of them gets the pointer and the other gets null, so the script's reference is
    // released once. A separate read and write could let both see the pointer and release it
    // twice.
    Ping* ping = static_cast<Ping*>(__atomic_exchange_n(field, nullptr, __ATOMIC_ACQ_REL));
    if (ping != nullptr)
        ping->Release();
}

ScriptingBool Ping_Get_Custom_PropIsDone(ScriptPing self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isDone");
    const Ping* ping = self.GetPtr();
    // A destroyed ping answers false, not true. A script loop that waits for isDone would
    // therefore not end if the ping were destroyed first.
    return ping != nullptr && ping->GetIsDone();
}

int Ping_Get_Custom_PropTime(ScriptPing self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_time");
    const Ping* ping = self.GetPtr();
    // -1 stands for a ping whose native side has been let go; the native time is not consulted in
    // that case.
    return ping != nullptr ? ping->GetTime() : -1;
}

ScriptingStringPtr Ping_Get_Custom_PropIp(ScriptPing self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_ip");
    const Ping* ping = self.GetPtr();
    // After DestroyPing the script receives an empty string and not a null reference, so it can
    // use the result without testing it.
    return NetworkingBindingsDetail::NewString(ping != nullptr ? ping->GetIP() : std::string());
}

// ---------------------------------------------------------------------------------------------
// NetworkView

void NetworkView_CUSTOM_Internal_RPC(ScriptNetworkView self, ICallString name, int mode, ScriptingArrayPtr arguments)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_RPC");
    // The view is resolved before the name is converted, so a missing view raises while no C++
    // string is alive.
    NetworkView& view = self.GetReference();
    // Mode and arguments are passed on unchecked. The fit is tested when the call is packed
    // against the receiver's method: a double for a float parameter is refused and logged, while a
    // fitting int takes 32 bits. Mode 2 also runs the method on the caller, and 6 is the same call
    // buffered on the server.
    view.RPCCall(NetworkingBindingsDetail::ToUTF8(name), mode, arguments);
}

void NetworkView_CUSTOM_Internal_RPC_Target(ScriptNetworkView self, ICallString name, int target, ScriptingArrayPtr arguments)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_RPC_Target");
    NetworkView& view = self.GetReference();
    // The target is a player index. When a client names another client, the call travels to the
    // server, which checks the arguments and forwards it; the target then sees player 0 as the
    // sender and the server does not run the method itself.
    view.RPCCallSpecificTarget(NetworkingBindingsDetail::ToUTF8(name), target, arguments);
}

ScriptingObjectPtr NetworkView_Get_Custom_PropObserved(ScriptNetworkView self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_observed");
    return Scripting::ScriptingWrapperFor(self->GetObserved());
}

void NetworkView_Set_Custom_PropObserved(ScriptNetworkView self, ScriptComponent component)
{
    SCRIPTINGAPI_THREAD_CHECK("set_observed");
    // Resolved ahead of the component, so when both are missing it is the view that is reported.
    NetworkView& view = self.GetReference();
    // Null clears the reference; a wrapper whose component is gone is a missing object.
    view.SetObserved(component.IsNull() ? nullptr : &component.GetReference());
}

int NetworkView_Get_Custom_PropStateSynchronization(ScriptNetworkView self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_stateSynchronization");
    return self->GetStateSynchronization();
}

void NetworkView_Set_Custom_PropStateSynchronization(ScriptNetworkView self, int mode)
{
    SCRIPTINGAPI_THREAD_CHECK("set_stateSynchronization");
    // The number goes through as the script gave it; nothing here limits it to the known modes.
    self->SetStateSynchronization(mode);
}

void NetworkView_CUSTOM_Internal_GetViewID(ScriptNetworkView self, NetworkViewID* viewID)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetViewID");
    *viewID = self->GetViewID();
}

void NetworkView_CUSTOM_INTERNAL_CALL_Internal_SetViewID(ScriptNetworkView self, const NetworkViewID* viewID)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_SetViewID");
    // Gives the view the ID under which calls from other peers find it. Two views on different
    // peers answer to each other when they carry the same ID.
    self->SetViewID(*viewID);
}

int NetworkView_Get_Custom_PropGroup(ScriptNetworkView self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_group");
    // The engine keeps the group unsigned while the script property is an int; the cast in the
    // setter is the reverse of this one, so a value survives the round trip.
    return static_cast<int>(self->GetGroup());
}

void NetworkView_Set_Custom_PropGroup(ScriptNetworkView self, int group)
{
    SCRIPTINGAPI_THREAD_CHECK("set_group");
    // The cast wraps a negative number instead of refusing it: -1 reaches SetGroup as 4294967295.
    self->SetGroup(static_cast<uint32_t>(group));
}

ScriptingBool NetworkView_CUSTOM_SetScope(ScriptNetworkView self, int player, ScriptingBool relevant)
{
    SCRIPTINGAPI_THREAD_CHECK("SetScope");
    // A script boolean arrives as an integer type, so it is compared with zero to get a C++ bool.
    // The other setters that take a flag do the same. The result is SetPlayerScope's own answer.
    return self->SetPlayerScope(player, relevant != 0);
}

ScriptingObjectPtr NetworkView_CUSTOM_INTERNAL_CALL_Find(const NetworkViewID* viewID)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Find");
    // The lookup is made by ID in the manager, and the script receives the wrapper of the view
    // found, not a new native object.
    return Scripting::ScriptingWrapperFor(NetworkingBindingsDetail::Manager().ViewIDToNetworkView(*viewID));
}

// ---------------------------------------------------------------------------------------------
// Network

int Network_CUSTOM_InitializeServer(int connections, int listenPort, ScriptingBool useNat)
{
    SCRIPTINGAPI_THREAD_CHECK("InitializeServer");
    // Returns the engine's error number, 0 for success. With listen port 0 the system picks the
    // port, so the number has to be asked for afterwards.
    return NetworkingBindingsDetail::Manager().InitializeServer(connections, listenPort, useNat != 0);
}

int Network_CUSTOM_Internal_InitializeServerDeprecated(int connections, int listenPort)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_InitializeServerDeprecated");
    // The form without a NAT argument: it runs the same operation with NAT fixed to false and does
    // not consult the useNat property.
    return NetworkingBindingsDetail::Manager().InitializeServer(connections, listenPort, false);
}

ScriptingStringPtr Network_Get_Custom_PropIncomingPassword()
{
    SCRIPTINGAPI_THREAD_CHECK("get_incomingPassword");
    return NetworkingBindingsDetail::NewString(NetworkingBindingsDetail::Manager().GetIncomingPassword());
}

void Network_Set_Custom_PropIncomingPassword(ICallString password)
{
    SCRIPTINGAPI_THREAD_CHECK("set_incomingPassword");
    // Can be changed while the server is running. Clients that try to join afterwards are measured
    // against the new password, and a wrong one is told so through OnFailedToConnect.
    NetworkingBindingsDetail::Manager().SetIncomingPassword(NetworkingBindingsDetail::ToUTF8(password));
}

int Network_Get_Custom_PropLogLevel()
{
    SCRIPTINGAPI_THREAD_CHECK("get_logLevel");
    return NetworkingBindingsDetail::Manager().GetDebugLevel();
}

void Network_Set_Custom_PropLogLevel(int level)
{
    SCRIPTINGAPI_THREAD_CHECK("set_logLevel");
    NetworkingBindingsDetail::Manager().SetDebugLevel(level);
}

void Network_CUSTOM_InitializeSecurity()
{
    SCRIPTINGAPI_THREAD_CHECK("InitializeSecurity");
    NetworkingBindingsDetail::Manager().InitializeSecurity();
}

int Network_CUSTOM_Internal_ConnectToSingleIP(ICallString IP, int remotePort, int localPort, ICallString password)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_ConnectToSingleIP");
    // The remote port comes before the local one. Both are plain ints, so the compiler would not
    // notice if they were exchanged. A result of 0 means that the attempt has begun; whether it
    // succeeds is learned later through the notifications.
    return NetworkingBindingsDetail::Manager().Connect(NetworkingBindingsDetail::ToUTF8(IP), remotePort, localPort, NetworkingBindingsDetail::ToUTF8(password));
}

int Network_CUSTOM_Internal_ConnectToGuid(ICallString guid, ICallString password)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_ConnectToGuid");
    // Taken before the strings are built, so that a missing manager raises with nothing to
    // destroy.
    NetworkManager& manager = NetworkingBindingsDetail::Manager();
    const std::string text = NetworkingBindingsDetail::ToUTF8(guid);
    UDPTransport::PeerGUID serverGUID;
    // There is no return after the report: Connect still runs with serverGUID as the parse left
    // it, and the script gets Connect's result.
    if (!serverGUID.FromString(text.c_str()))
        ErrorString(Format("Network.Connect: \"%s\" is not a GUID.", text.c_str()));
    return manager.Connect(serverGUID, 0, NetworkingBindingsDetail::ToUTF8(password));
}

int Network_CUSTOM_Internal_ConnectToIPs(MonoArray* IPs, int remotePort, int localPort, ICallString password)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_ConnectToIPs");
    NetworkManager& manager = NetworkingBindingsDetail::Manager();
    // Tested before the host list exists, because a Mono exception leaves the function without
    // running C++ destructors and would leak a list that was already built.
    if (IPs == nullptr)
        Scripting::RaiseNullException("The host list is null.");
    NetworkManager::HostList hosts;
    // Mono's array length is pointer-sized and unsigned; the loop and the element accessor work
    // with int. An array of length 0 gives an empty list, which is still passed to Connect.
    const int count = static_cast<int>(mono_array_length(IPs));
    // Each script string is copied into a C++ string in array order, so Connect no longer depends
    // on the script's array.
    for (int i = 0; i < count; ++i)
        hosts.push_back(scripting_cpp_string_for(GetScriptingArrayStringElementNoRefImpl(IPs, i)));
    return manager.Connect(hosts, remotePort, localPort, NetworkingBindingsDetail::ToUTF8(password));
}

void Network_CUSTOM_Disconnect(int timeout)
{
    SCRIPTINGAPI_THREAD_CHECK("Disconnect");
    // The second argument is fixed here; scripts can choose the timeout but not this flag.
    NetworkingBindingsDetail::Manager().Disconnect(timeout, true);
}

void Network_CUSTOM_CloseConnection(int target, ScriptingBool sendDisconnectionNotification)
{
    SCRIPTINGAPI_THREAD_CHECK("CloseConnection");
    // The target is a player index and not an address. The flag decides whether the other side is
    // notified of the closing.
    NetworkingBindingsDetail::Manager().CloseConnection(target, sendDisconnectionNotification != 0);
}

MonoArray* Network_Get_Custom_PropConnections()
{
    SCRIPTINGAPI_THREAD_CHECK("get_connections");
    NetworkManager& manager = NetworkingBindingsDetail::Manager();
    // The element class comes from the cached common classes. Without it no array of the right
    // type can be made, so the call raises instead of returning null.
    MonoClass* playerClass = GetMonoManager().GetCommonClasses().networkPlayer;
    if (playerClass == nullptr)
        Scripting::RaiseNullException("The script class NetworkPlayer is missing.");
    // Read once and used for the array's size. GetConnections later fills the array with no size
    // passed to it, so nothing that could change the number of connections may come between the
    // two.
    const int count = manager.GetConnectionCount();
    // NetworkPlayer is a value type, so its elements lie side by side inside the array. With two
    // clients connected the data is two player indices, 8 bytes in all.
    MonoArray* players = InScriptRunningState([&] { return mono_array_new(mono_domain_get(), playerClass, static_cast<uintptr_t>(count)); });
    // The engine writes plain ints straight over the NetworkPlayer elements, which holds as long
    // as that struct is exactly one 32-bit field; a second field would shift everything after the
    // first element. With no connections there is no element whose address could be taken, and the
    // script gets an empty array, not null.
    if (count > 0)
        manager.GetConnections(reinterpret_cast<int*>(mono_array_addr_with_size(players, sizeof(int), 0)));
    return players;
}

int Network_CUSTOM_Internal_GetPlayer()
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetPlayer");
    return NetworkingBindingsDetail::Manager().GetPlayerID();
}

void Network_CUSTOM_Internal_AllocateViewID(NetworkViewID* viewID)
{
    // The ID is reserved but not attached to a view here. The script passes it to a view, and to
    // the other peers' views, through Internal_SetViewID.
    SCRIPTINGAPI_THREAD_CHECK("Internal_AllocateViewID");
    *viewID = NetworkingBindingsDetail::Manager().AllocateViewID();
}

ScriptingObjectPtr Network_CUSTOM_INTERNAL_CALL_Instantiate(ScriptObject prefab, const Vector3f* position, const Quaternionf* rotation, int group)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Instantiate");
    NetworkManager& manager = NetworkingBindingsDetail::Manager();
    // Raises for a missing prefab before the manager is asked to do anything.
    Object& original = prefab.GetReference();
    // The result is the wrapper of the local clone. Its scripts have already received
    // OnNetworkInstantiate when this returns. The manager knows prefabs through its asset map, so
    // the prefab has to be registered there beforehand.
    return Scripting::ScriptingWrapperFor(manager.Instantiate(original, *position, *rotation, static_cast<uint32_t>(group)));
}

void Network_CUSTOM_INTERNAL_CALL_Destroy(const NetworkViewID* viewID)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Destroy");
    // Passes on the ID alone; finding the object and choosing the moment of its destruction is the
    // manager's part.
    NetworkingBindingsDetail::Manager().DestroyDelayed(*viewID);
}

void Network_CUSTOM_DestroyPlayerObjects(int player)
{
    SCRIPTINGAPI_THREAD_CHECK("DestroyPlayerObjects");
    NetworkingBindingsDetail::Manager().DestroyPlayerObjects(player);
}

void Network_CUSTOM_INTERNAL_CALL_Internal_RemoveRPCs(int player, const NetworkViewID* viewID, uint32_t groupMask)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_RemoveRPCs");
    // The mask arrives unsigned already, so its 32 bits pass through without the cast that single
    // group numbers need elsewhere.
    NetworkingBindingsDetail::Manager().RemoveRPCs(player, *viewID, groupMask);
}

ScriptingBool Network_Get_Custom_PropIsClient()
{
    SCRIPTINGAPI_THREAD_CHECK("get_isClient");
    return NetworkingBindingsDetail::Manager().IsClient();
}

ScriptingBool Network_Get_Custom_PropIsServer()
{
    SCRIPTINGAPI_THREAD_CHECK("get_isServer");
    return NetworkingBindingsDetail::Manager().IsServer();
}

int Network_Get_Custom_PropPeerType()
{
    SCRIPTINGAPI_THREAD_CHECK("get_peerType");
    return NetworkingBindingsDetail::Manager().GetPeerType();
}

void Network_CUSTOM_SetLevelPrefix(int prefix)
{
    SCRIPTINGAPI_THREAD_CHECK("SetLevelPrefix");
    NetworkingBindingsDetail::Manager().SetLevelPrefix(prefix);
}

int Network_CUSTOM_GetLastPing(int player)
{
    SCRIPTINGAPI_THREAD_CHECK("GetLastPing");
    return NetworkingBindingsDetail::Manager().GetLastPing(player);
}

int Network_CUSTOM_GetAveragePing(int player)
{
    SCRIPTINGAPI_THREAD_CHECK("GetAveragePing");
    return NetworkingBindingsDetail::Manager().GetAveragePing(player);
}

float Network_Get_Custom_PropSendRate()
{
    SCRIPTINGAPI_THREAD_CHECK("get_sendRate");
    return NetworkingBindingsDetail::Manager().GetSendRate();
}

void Network_Set_Custom_PropSendRate(float rate)
{
    SCRIPTINGAPI_THREAD_CHECK("set_sendRate");
    NetworkingBindingsDetail::Manager().SetSendRate(rate);
}

ScriptingBool Network_Get_Custom_PropIsMessageQueueRunning()
{
    SCRIPTINGAPI_THREAD_CHECK("get_isMessageQueueRunning");
    return NetworkingBindingsDetail::Manager().GetMessageQueueRunning();
}

void Network_Set_Custom_PropIsMessageQueueRunning(ScriptingBool running)
{
    SCRIPTINGAPI_THREAD_CHECK("set_isMessageQueueRunning");
    NetworkingBindingsDetail::Manager().SetMessageQueueRunning(running != 0);
}

void Network_CUSTOM_SetReceivingEnabled(int player, int group, ScriptingBool enabled)
{
    SCRIPTINGAPI_THREAD_CHECK("SetReceivingEnabled");
    // Player and group are neighbouring ints, so their order has to match the script declaration;
    // the compiler cannot tell them apart.
    NetworkingBindingsDetail::Manager().SetReceivingGroupEnabled(player, group, enabled != 0);
}

void Network_CUSTOM_Internal_SetSendingGlobal(int group, ScriptingBool enabled)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetSendingGlobal");
    // The overload without a player, which sets the group for sending in general.
    NetworkingBindingsDetail::Manager().SetSendingGroupEnabled(group, enabled != 0);
}

void Network_CUSTOM_Internal_SetSendingSpecific(int player, int group, ScriptingBool enabled)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_SetSendingSpecific");
    // The overload with a leading player index limits the change to that player. The number of
    // arguments is what separates it from the global form, so leaving out the player would still
    // compile and change the global setting.
    NetworkingBindingsDetail::Manager().SetSendingGroupEnabled(player, group, enabled != 0);
}

void Network_CUSTOM_Internal_GetTime(double* time)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_GetTime");
    *time = NetworkingBindingsDetail::Manager().GetTime();
}

int Network_Get_Custom_PropMinimumAllocatableViewIDs()
{
    SCRIPTINGAPI_THREAD_CHECK("get_minimumAllocatableViewIDs");
    return NetworkingBindingsDetail::Manager().GetMinimumViewIDs();
}

void Network_Set_Custom_PropMinimumAllocatableViewIDs(int count)
{
    SCRIPTINGAPI_THREAD_CHECK("set_minimumAllocatableViewIDs");
    NetworkingBindingsDetail::Manager().SetMinimumViewIDs(count);
}

ScriptingBool Network_Get_Custom_PropUseNat()
{
    SCRIPTINGAPI_THREAD_CHECK("get_useNat");
    // The stored property. InitializeServer takes its own NAT flag from the script and does not
    // read this one here.
    return NetworkingBindingsDetail::Manager().GetUseNat();
}

void Network_Set_Custom_PropUseNat(ScriptingBool enabled)
{
    SCRIPTINGAPI_THREAD_CHECK("set_useNat");
    NetworkingBindingsDetail::Manager().SetUseNat(enabled != 0);
}

// The facilitator's text carries its port; the proxy's and the tester's do not.
ScriptingStringPtr Network_Get_Custom_PropNatFacilitatorIP()
{
    SCRIPTINGAPI_THREAD_CHECK("get_natFacilitatorIP");
    // Both readers of the facilitator pass true, while the setters start from the address obtained
    // with false. What a script reads may therefore differ from the address that a setter edits.
    return NetworkingBindingsDetail::NewString(NetworkingBindingsDetail::Manager().GetFacilitatorAddress(true).ToString(true));
}

void Network_Set_Custom_PropNatFacilitatorIP(ICallString address)
{
    SCRIPTINGAPI_THREAD_CHECK("set_natFacilitatorIP");
    NetworkManager& manager = NetworkingBindingsDetail::Manager();
    // Works on a copy of the whole address, because the engine sets IP and port together. Changing
    // the copy and storing it keeps the port that was set before.
    UDPTransport::SystemAddress changed = manager.GetFacilitatorAddress(false);
    NetworkingBindingsDetail::SetAddressIP(changed, NetworkingBindingsDetail::ToUTF8(address), "Network.natFacilitatorIP");
    manager.SetFacilitatorAddress(changed);
}

int Network_Get_Custom_PropNatFacilitatorPort()
{
    SCRIPTINGAPI_THREAD_CHECK("get_natFacilitatorPort");
    // Uses the same lookup as the IP getter, so the port read here belongs to the address shown
    // there.
    return NetworkingBindingsDetail::Manager().GetFacilitatorAddress(true).port;
}

void Network_Set_Custom_PropNatFacilitatorPort(int port)
{
    SCRIPTINGAPI_THREAD_CHECK("set_natFacilitatorPort");
    NetworkManager& manager = NetworkingBindingsDetail::Manager();
    UDPTransport::SystemAddress changed = manager.GetFacilitatorAddress(false);
    // An address holds 16 bits of port, so the cast keeps the low 16: 50005 stays 50005, while
    // 65537 becomes 1. The IP part of the copy is left alone.
    changed.port = static_cast<uint16_t>(port);
    manager.SetFacilitatorAddress(changed);
}

int Network_CUSTOM_TestConnection(ScriptingBool forceTest)
{
    SCRIPTINGAPI_THREAD_CHECK("TestConnection");
    // The first flag selects the kind of test: false here, true in TestConnectionNAT. The script's
    // own flag goes second, and since both are bools an exchange would compile unnoticed.
    return NetworkingBindingsDetail::Manager().TestConnection(false, forceTest != 0);
}

int Network_CUSTOM_TestConnectionNAT(ScriptingBool forceTest)
{
    SCRIPTINGAPI_THREAD_CHECK("TestConnectionNAT");
    return NetworkingBindingsDetail::Manager().TestConnection(true, forceTest != 0);
}

ScriptingStringPtr Network_Get_Custom_PropConnectionTesterIP()
{
    SCRIPTINGAPI_THREAD_CHECK("get_connectionTesterIP");
    // The port is left out of the text because connectionTesterPort reports it separately.
    return NetworkingBindingsDetail::NewString(NetworkingBindingsDetail::Manager().GetConnTesterAddress().ToString(false));
}

void Network_Set_Custom_PropConnectionTesterIP(ICallString address)
{
    SCRIPTINGAPI_THREAD_CHECK("set_connectionTesterIP");
    NetworkManager& manager = NetworkingBindingsDetail::Manager();
    // The same copy, change and store as for the facilitator. IP and port can thus be set in
    // either order without one undoing the other.
    UDPTransport::SystemAddress changed = manager.GetConnTesterAddress();
    NetworkingBindingsDetail::SetAddressIP(changed, NetworkingBindingsDetail::ToUTF8(address), "Network.connectionTesterIP");
    manager.SetConnTesterAddress(changed);
}

int Network_Get_Custom_PropConnectionTesterPort()
{
    SCRIPTINGAPI_THREAD_CHECK("get_connectionTesterPort");
    return NetworkingBindingsDetail::Manager().GetConnTesterAddress().port;
}

void Network_Set_Custom_PropConnectionTesterPort(int port)
{
    SCRIPTINGAPI_THREAD_CHECK("set_connectionTesterPort");
    NetworkManager& manager = NetworkingBindingsDetail::Manager();
    UDPTransport::SystemAddress changed = manager.GetConnTesterAddress();
    changed.port = static_cast<uint16_t>(port);
    // Nothing reaches the manager until this store; the line above altered a local copy.
    manager.SetConnTesterAddress(changed);
}

ScriptingBool Network_CUSTOM_HavePublicAddress()
{
    SCRIPTINGAPI_THREAD_CHECK("HavePublicAddress");
    // Asks the machine and not the manager, so it can be called without a network manager.
    return CheckForPublicAddress();
}

int Network_Get_Custom_PropMaxConnections()
{
    SCRIPTINGAPI_THREAD_CHECK("get_maxConnections");
    return NetworkingBindingsDetail::Manager().GetMaxConnections();
}

void Network_Set_Custom_PropMaxConnections(int connections)
{
    SCRIPTINGAPI_THREAD_CHECK("set_maxConnections");
    NetworkingBindingsDetail::Manager().SetMaxConnections(connections);
}

ScriptingStringPtr Network_Get_Custom_PropProxyIP()
{
    SCRIPTINGAPI_THREAD_CHECK("get_proxyIP");
    return NetworkingBindingsDetail::NewString(NetworkingBindingsDetail::Manager().GetProxyAddress().ToString(false));
}

void Network_Set_Custom_PropProxyIP(ICallString address)
{
    SCRIPTINGAPI_THREAD_CHECK("set_proxyIP");
    NetworkManager& manager = NetworkingBindingsDetail::Manager();
    // The current proxy address is the starting point, so that a new IP keeps the port chosen
    // through proxyPort.
    UDPTransport::SystemAddress changed = manager.GetProxyAddress();
    NetworkingBindingsDetail::SetAddressIP(changed, NetworkingBindingsDetail::ToUTF8(address), "Network.proxyIP");
    manager.SetProxyAddress(changed);
}

int Network_Get_Custom_PropProxyPort()
{
    SCRIPTINGAPI_THREAD_CHECK("get_proxyPort");
    return NetworkingBindingsDetail::Manager().GetProxyAddress().port;
}

void Network_Set_Custom_PropProxyPort(int port)
{
    SCRIPTINGAPI_THREAD_CHECK("set_proxyPort");
    NetworkManager& manager = NetworkingBindingsDetail::Manager();
    UDPTransport::SystemAddress changed = manager.GetProxyAddress();
    // Truncated to 16 bits like the other port setters; the proxy's IP stays as it was in the
    // copy.
    changed.port = static_cast<uint16_t>(port);
    manager.SetProxyAddress(changed);
}

ScriptingBool Network_Get_Custom_PropUseProxy()
{
    SCRIPTINGAPI_THREAD_CHECK("get_useProxy");
    // The switch is separate from the address: setting proxyIP or proxyPort does not turn it on
    // here.
    return NetworkingBindingsDetail::Manager().GetUseProxy();
}

void Network_Set_Custom_PropUseProxy(ScriptingBool enabled)
{
    SCRIPTINGAPI_THREAD_CHECK("set_useProxy");
    NetworkingBindingsDetail::Manager().SetUseProxy(enabled != 0);
}

ScriptingStringPtr Network_Get_Custom_PropProxyPassword()
{
    SCRIPTINGAPI_THREAD_CHECK("get_proxyPassword");
    return NetworkingBindingsDetail::NewString(NetworkingBindingsDetail::Manager().GetProxyPassword());
}

void Network_Set_Custom_PropProxyPassword(ICallString password)
{
    SCRIPTINGAPI_THREAD_CHECK("set_proxyPassword");
    NetworkingBindingsDetail::Manager().SetProxyPassword(NetworkingBindingsDetail::ToUTF8(password));
}

// ---------------------------------------------------------------------------------------------
// BitStream: the packer of the OnSerializeNetworkView running now; null outside it.

void BitStream_CUSTOM_Serializeb(ScriptBitStream self, int* value)
{
    SCRIPTINGAPI_THREAD_CHECK("Serializeb");
    // The script's flag travels as a 32-bit int, and whatever is not zero counts as true. The
    // packer needs a real bool that it can either send or overwrite.
    bool flag = *value != 0;
    // One call serves both directions: the packer reads flag when writing and replaces it when
    // reading. The copy back then leaves exactly 0 or 1, so a 5 that was sent becomes 1 in the
    // script's variable too.
    self->Serialize(flag);
    *value = flag ? 1 : 0;
}

void BitStream_CUSTOM_Serializec(ScriptBitStream self, uint16_t* value)
{
    SCRIPTINGAPI_THREAD_CHECK("Serializec");
    // A character crosses as its low byte; reading keeps the high byte it had.
    unsigned char low = static_cast<unsigned char>(*value & 0xFF);
    // For example, 0x0141 is sent as 0x41. A receiver whose variable held 0x0100 ends with 0x0141,
    // and one that held 0 ends with 0x0041, so characters above 0xFF arrive intact just where the
    // high bytes already agreed.
    self->Serialize(low);
    *value = static_cast<uint16_t>((*value & 0xFF00) | low);
}

void BitStream_CUSTOM_Serializes(ScriptBitStream self, short* value)
{
    SCRIPTINGAPI_THREAD_CHECK("Serializes");
    // The packer works directly on the script's variable, so a received value is there when the
    // call returns and no copy back is needed.
    self->Serialize(*value);
}

void BitStream_CUSTOM_Serializei(ScriptBitStream self, int* value)
{
    SCRIPTINGAPI_THREAD_CHECK("Serializei");
    // The signed value is passed through the unsigned overload bit for bit: -1 goes out as
    // 0xFFFFFFFF and is -1 again on the other side.
    self->Serialize(*reinterpret_cast<unsigned int*>(value));
}

void BitStream_CUSTOM_Serializef(ScriptBitStream self, float* value, float maxDelta)
{
    SCRIPTINGAPI_THREAD_CHECK("Serializef");
    // The float, quaternion and vector forms carry a maxDelta for the packer; the bool, character
    // and integer forms have none.
    self->Serialize(*value, maxDelta);
}

void BitStream_CUSTOM_INTERNAL_CALL_Serializeq(ScriptBitStream self, Quaternionf* value, float maxDelta)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Serializeq");
    // Reaches the packer's quaternion overload by the type of the pointer, so the pointer type
    // here has to match what the script passes by reference.
    self->Serialize(*value, maxDelta);
}

void BitStream_CUSTOM_INTERNAL_CALL_Serializev(ScriptBitStream self, Vector3f* value, float maxDelta)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Serializev");
    self->Serialize(*value, maxDelta);
}

void BitStream_CUSTOM_INTERNAL_CALL_Serializen(ScriptBitStream self, NetworkViewID* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Serializen");
    // The whole ID is handled by the packer's own overload, so scripts do not send its three
    // fields one at a time.
    self->Serialize(*value);
}

ScriptingBool BitStream_Get_Custom_PropIsReading(ScriptBitStream self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isReading");
    return self->IsReading();
}

ScriptingBool BitStream_Get_Custom_PropIsWriting(ScriptBitStream self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isWriting");
    // Derived from IsReading and not stored apart, so the two properties are opposites for a given
    // stream.
    return !self->IsReading();
}

namespace NetworkingBindingsDetail
{
// The string's round through the packer, apart so that its text is gone before a raise.
ScriptingStringPtr SerializeString(BitstreamPacker& packer, ScriptingStringPtr value)
{
    // When reading, the script's incoming string is ignored, and it may then be null or hold old
    // text. When writing, it is converted first, as the packer needs the UTF-8 text to send.
    std::string text = packer.IsReading() ? std::string() : scripting_cpp_string_for(value);
    // Sends text or replaces it, depending on the packer's direction.
    packer.Serialize(text);
    // A new script string is made for received text alone. When writing, the caller's own
    // reference goes back, so the script's variable keeps the same object and nothing is
    // allocated.
    return packer.IsReading() ? NewString(text) : value;
}
} // namespace NetworkingBindingsDetail

void BitStream_CUSTOM_Serialize(ScriptBitStream self, ScriptingStringPtr* value)
{
    SCRIPTINGAPI_THREAD_CHECK("Serialize");
    // Resolved first, so a stream kept by a script beyond its OnSerializeNetworkView call raises
    // here, before any text is converted.
    BitstreamPacker& packer = self.GetReference();
    *value = NetworkingBindingsDetail::SerializeString(packer, *value);
}

// ---------------------------------------------------------------------------------------------
// MasterServer

ScriptingStringPtr MasterServer_Get_Custom_PropIpAddress()
{
    SCRIPTINGAPI_THREAD_CHECK("get_ipAddress");
    // Shown without the port, which has a property of its own.
    return NetworkingBindingsDetail::NewString(NetworkingBindingsDetail::MasterServer().GetMasterServerAddress().ToString(false));
}

void MasterServer_Set_Custom_PropIpAddress(ICallString address)
{
    SCRIPTINGAPI_THREAD_CHECK("set_ipAddress");
    // The interface is fetched before the address text is converted, so a missing one raises with
    // no string alive.
    MasterServerInterface& masterServer = NetworkingBindingsDetail::MasterServer();
    // A copy of the stored address, so that replacing the IP keeps the port.
    UDPTransport::SystemAddress changed = masterServer.GetMasterServerAddress();
    NetworkingBindingsDetail::SetAddressIP(changed, NetworkingBindingsDetail::ToUTF8(address), "MasterServer.ipAddress");
    masterServer.SetMasterServerAddress(changed);
}

int MasterServer_Get_Custom_PropPort()
{
    SCRIPTINGAPI_THREAD_CHECK("get_port");
    return NetworkingBindingsDetail::MasterServer().GetMasterServerAddress().port;
}

void MasterServer_Set_Custom_PropPort(int port)
{
    SCRIPTINGAPI_THREAD_CHECK("set_port");
    MasterServerInterface& masterServer = NetworkingBindingsDetail::MasterServer();
    UDPTransport::SystemAddress changed = masterServer.GetMasterServerAddress();
    // Keeps the low 16 bits of the script's int, as in the port setters of Network, and leaves the
    // IP untouched.
    changed.port = static_cast<uint16_t>(port);
    masterServer.SetMasterServerAddress(changed);
}

void MasterServer_CUSTOM_RequestHostList(ICallString gameTypeName)
{
    SCRIPTINGAPI_THREAD_CHECK("RequestHostList");
    // Returns nothing to the script; the hosts are picked up afterwards with PollHostList.
    NetworkingBindingsDetail::MasterServer().QueryHostList(NetworkingBindingsDetail::ToUTF8(gameTypeName));
}

namespace NetworkingBindingsDetail
{
// Reports a missing class or a wrong layout by returning null instead of raising, so that the
// exception is raised by the caller after this function's own scopes have closed. An empty host
// list gives an array of length 0, so null is unambiguous.
MonoArray* HostListToScript(const MasterServerInterface::HostList& hosts)
{
    MonoClass* hostClass = GetMonoManager().GetCommonClasses().hostData;
    if (hostClass == nullptr)
        return nullptr;
    return InScriptRunningState([&]() -> MonoArray* {
        // HostData is a class, so the new array holds null references until the loop puts an
        // object into each place.
        MonoArray* array = mono_array_new(mono_domain_get(), hostClass, hosts.size());
        for (size_t i = 0; i < hosts.size(); ++i)
        {
            // Mono allocates the object without running its constructor, so its contents come from
            // FillHostData, which writes all ten fields.
            MonoObject* host = mono_object_new(mono_domain_get(), hostClass);
            // The layout is checked for each host, at the moment it is filled. With no hosts the
            // check does not run, so a mismatched script class shows itself at the first poll that
            // has something to return. One failure drops the whole array.
            if (host == nullptr || !FillHostData(host, hostClass, hosts[i]))
                return nullptr;
            // Stored through Mono's reference setter, which tells the garbage collector about the
            // new reference; a plain memory write would not.
            mono_array_setref(array, i, host);
        }
        return array;
    });
}
} // namespace NetworkingBindingsDetail

MonoArray* MasterServer_CUSTOM_PollHostList()
{
    SCRIPTINGAPI_THREAD_CHECK("PollHostList");
    MonoArray* array = NetworkingBindingsDetail::HostListToScript(NetworkingBindingsDetail::MasterServer().PollHostList());
    // One message covers both causes, since the null above does not say which of them it was.
    if (array == nullptr)
        Scripting::RaiseNullException("The script class HostData is missing or is not laid out as the engine's.");
    return array;
}

void MasterServer_CUSTOM_RegisterHost(ICallString gameTypeName, ICallString gameName, ICallString comment)
{
    SCRIPTINGAPI_THREAD_CHECK("RegisterHost");
    // Three strings in a row: game type, game name, comment. The type is what RequestHostList
    // later searches by, so exchanging the first two would register the host under the wrong
    // heading without a compile error.
    NetworkingBindingsDetail::MasterServer().RegisterHost(NetworkingBindingsDetail::ToUTF8(gameTypeName), NetworkingBindingsDetail::ToUTF8(gameName), NetworkingBindingsDetail::ToUTF8(comment));
}

void MasterServer_CUSTOM_UnregisterHost()
{
    SCRIPTINGAPI_THREAD_CHECK("UnregisterHost");
    NetworkingBindingsDetail::MasterServer().UnregisterHost();
}

void MasterServer_CUSTOM_ClearHostList()
{
    SCRIPTINGAPI_THREAD_CHECK("ClearHostList");
    // Clears the list that PollHostList reads; it does not withdraw this server's own
    // registration, which is what UnregisterHost is for.
    NetworkingBindingsDetail::MasterServer().ClearHostList();
}

int MasterServer_Get_Custom_PropUpdateRate()
{
    SCRIPTINGAPI_THREAD_CHECK("get_updateRate");
    return NetworkingBindingsDetail::MasterServer().GetUpdateRate();
}

void MasterServer_Set_Custom_PropUpdateRate(int rate)
{
    SCRIPTINGAPI_THREAD_CHECK("set_updateRate");
    NetworkingBindingsDetail::MasterServer().SetUpdateRate(rate);
}

ScriptingBool MasterServer_Get_Custom_PropDedicatedServer()
{
    SCRIPTINGAPI_THREAD_CHECK("get_dedicatedServer");
    return NetworkingBindingsDetail::MasterServer().GetDedicatedServer();
}

void MasterServer_Set_Custom_PropDedicatedServer(ScriptingBool dedicated)
{
    SCRIPTINGAPI_THREAD_CHECK("set_dedicatedServer");
    // The script's integer flag is compared with zero, so values other than 1 count as true as
    // well.
    NetworkingBindingsDetail::MasterServer().SetDedicatedServer(dedicated != 0);
}

// ---------------------------------------------------------------------------------------------
// NetworkMessageInfo

ScriptingObjectPtr NetworkMessageInfo_CUSTOM_NullNetworkView()
{
    SCRIPTINGAPI_THREAD_CHECK("NullNetworkView");
    // A null reference typed as NetworkView on the script side.
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The table

#define NETWORKING_CALL(function) reinterpret_cast<const void*>(&function)

namespace NetworkingBindingsDetail
{
// Each name belongs to the function at the same index in kIcallFunctions: index 14, after nine
// NetworkPlayer and five NetworkViewID entries, is Ping's constructor in both tables. A new call
// goes into the same position in each. The names carry no parameter lists, so an overload cannot
// be told from its siblings here; the distinct script names, such as Serializeb and Serializei, do
// that.
const char* const kIcallNames[] = {
    "KorvaEngine.NetworkPlayer::Internal_GetIPAddress",
    "KorvaEngine.NetworkPlayer::Internal_GetPort",
    "KorvaEngine.NetworkPlayer::Internal_GetExternalIP",
    "KorvaEngine.NetworkPlayer::Internal_GetExternalPort",
    "KorvaEngine.NetworkPlayer::Internal_GetLocalIP",
    "KorvaEngine.NetworkPlayer::Internal_GetLocalPort",
    "KorvaEngine.NetworkPlayer::Internal_GetPlayerIndex",
    "KorvaEngine.NetworkPlayer::Internal_GetGUID",
    "KorvaEngine.NetworkPlayer::Internal_GetLocalGUID",
    "KorvaEngine.NetworkViewID::get_unassigned",
    "KorvaEngine.NetworkViewID::INTERNAL_CALL_Internal_IsMine",
    "KorvaEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner",
    "KorvaEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString",
    "KorvaEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare",
    "KorvaEngine.Ping::.ctor",
    "KorvaEngine.Ping::DestroyPing",
    "KorvaEngine.Ping::get_isDone",
    "KorvaEngine.Ping::get_time",
    "KorvaEngine.Ping::get_ip",
    "KorvaEngine.NetworkView::Internal_RPC",
    "KorvaEngine.NetworkView::Internal_RPC_Target",
    "KorvaEngine.NetworkView::get_observed",
    "KorvaEngine.NetworkView::set_observed",
    "KorvaEngine.NetworkView::get_stateSynchronization",
    "KorvaEngine.NetworkView::set_stateSynchronization",
    "KorvaEngine.NetworkView::Internal_GetViewID",
    "KorvaEngine.NetworkView::INTERNAL_CALL_Internal_SetViewID",
    "KorvaEngine.NetworkView::get_group",
    "KorvaEngine.NetworkView::set_group",
    "KorvaEngine.NetworkView::SetScope",
    "KorvaEngine.NetworkView::INTERNAL_CALL_Find",
    "KorvaEngine.Network::InitializeServer",
    "KorvaEngine.Network::Internal_InitializeServerDeprecated",
    "KorvaEngine.Network::get_incomingPassword",
    "KorvaEngine.Network::set_incomingPassword",
    "KorvaEngine.Network::get_logLevel",
    "KorvaEngine.Network::set_logLevel",
    "KorvaEngine.Network::InitializeSecurity",
    "KorvaEngine.Network::Internal_ConnectToSingleIP",
    "KorvaEngine.Network::Internal_ConnectToGuid",
    "KorvaEngine.Network::Internal_ConnectToIPs",
    "KorvaEngine.Network::Disconnect",
    "KorvaEngine.Network::CloseConnection",
    "KorvaEngine.Network::get_connections",
    "KorvaEngine.Network::Internal_GetPlayer",
    "KorvaEngine.Network::Internal_AllocateViewID",
    "KorvaEngine.Network::INTERNAL_CALL_Instantiate",
    "KorvaEngine.Network::INTERNAL_CALL_Destroy",
    "KorvaEngine.Network::DestroyPlayerObjects",
    "KorvaEngine.Network::INTERNAL_CALL_Internal_RemoveRPCs",
    "KorvaEngine.Network::get_isClient",
    "KorvaEngine.Network::get_isServer",
    "KorvaEngine.Network::get_peerType",
    "KorvaEngine.Network::SetLevelPrefix",
    "KorvaEngine.Network::GetLastPing",
    "KorvaEngine.Network::GetAveragePing",
    "KorvaEngine.Network::get_sendRate",
    "KorvaEngine.Network::set_sendRate",
    "KorvaEngine.Network::get_isMessageQueueRunning",
    "KorvaEngine.Network::set_isMessageQueueRunning",
    "KorvaEngine.Network::SetReceivingEnabled",
    "KorvaEngine.Network::Internal_SetSendingGlobal",
    "KorvaEngine.Network::Internal_SetSendingSpecific",
    "KorvaEngine.Network::Internal_GetTime",
    "KorvaEngine.Network::get_minimumAllocatableViewIDs",
    "KorvaEngine.Network::set_minimumAllocatableViewIDs",
    "KorvaEngine.Network::get_useNat",
    "KorvaEngine.Network::set_useNat",
    "KorvaEngine.Network::get_natFacilitatorIP",
    "KorvaEngine.Network::set_natFacilitatorIP",
    "KorvaEngine.Network::get_natFacilitatorPort",
    "KorvaEngine.Network::set_natFacilitatorPort",
    "KorvaEngine.Network::TestConnection",
    "KorvaEngine.Network::TestConnectionNAT",
    "KorvaEngine.Network::get_connectionTesterIP",
    "KorvaEngine.Network::set_connectionTesterIP",
    "KorvaEngine.Network::get_connectionTesterPort",
    "KorvaEngine.Network::set_connectionTesterPort",
    "KorvaEngine.Network::HavePublicAddress",
    "KorvaEngine.Network::get_maxConnections",
    "KorvaEngine.Network::set_maxConnections",
    "KorvaEngine.Network::get_proxyIP",
    "KorvaEngine.Network::set_proxyIP",
    "KorvaEngine.Network::get_proxyPort",
    "KorvaEngine.Network::set_proxyPort",
    "KorvaEngine.Network::get_useProxy",
    "KorvaEngine.Network::set_useProxy",
    "KorvaEngine.Network::get_proxyPassword",
    "KorvaEngine.Network::set_proxyPassword",
    "KorvaEngine.BitStream::Serializeb",
    "KorvaEngine.BitStream::Serializec",
    "KorvaEngine.BitStream::Serializes",
    "KorvaEngine.BitStream::Serializei",
    "KorvaEngine.BitStream::Serializef",
    "KorvaEngine.BitStream::INTERNAL_CALL_Serializeq",
    "KorvaEngine.BitStream::INTERNAL_CALL_Serializev",
    "KorvaEngine.BitStream::INTERNAL_CALL_Serializen",
    "KorvaEngine.BitStream::get_isReading",
    "KorvaEngine.BitStream::get_isWriting",
    "KorvaEngine.BitStream::Serialize",
    "KorvaEngine.MasterServer::get_ipAddress",
    "KorvaEngine.MasterServer::set_ipAddress",
    "KorvaEngine.MasterServer::get_port",
    "KorvaEngine.MasterServer::set_port",
    "KorvaEngine.MasterServer::RequestHostList",
    "KorvaEngine.MasterServer::PollHostList",
    "KorvaEngine.MasterServer::RegisterHost",
    "KorvaEngine.MasterServer::UnregisterHost",
    "KorvaEngine.MasterServer::ClearHostList",
    "KorvaEngine.MasterServer::get_updateRate",
    "KorvaEngine.MasterServer::set_updateRate",
    "KorvaEngine.MasterServer::get_dedicatedServer",
    "KorvaEngine.MasterServer::set_dedicatedServer",
    "KorvaEngine.NetworkMessageInfo::NullNetworkView",
};

// The cast to a plain pointer drops the signature, so the compiler checks neither the parameters
// against the script declaration nor the order against the names. Two entries that trade places
// would compile, and scripts would then run the wrong function with arguments meant for another.
const void* const kIcallFunctions[] = {
    NETWORKING_CALL(NetworkPlayer_CUSTOM_Internal_GetIPAddress),
    NETWORKING_CALL(NetworkPlayer_CUSTOM_Internal_GetPort),
    NETWORKING_CALL(NetworkPlayer_CUSTOM_Internal_GetExternalIP),
    NETWORKING_CALL(NetworkPlayer_CUSTOM_Internal_GetExternalPort),
    NETWORKING_CALL(NetworkPlayer_CUSTOM_Internal_GetLocalIP),
    NETWORKING_CALL(NetworkPlayer_CUSTOM_Internal_GetLocalPort),
    NETWORKING_CALL(NetworkPlayer_CUSTOM_Internal_GetPlayerIndex),
    NETWORKING_CALL(NetworkPlayer_CUSTOM_Internal_GetGUID),
    NETWORKING_CALL(NetworkPlayer_CUSTOM_Internal_GetLocalGUID),
    NETWORKING_CALL(NetworkViewID_Get_Custom_PropUnassigned),
    NETWORKING_CALL(NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_IsMine),
    NETWORKING_CALL(NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_GetOwner),
    NETWORKING_CALL(NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_GetString),
    NETWORKING_CALL(NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_Compare),
    NETWORKING_CALL(Ping_CUSTOM_Ping),
    NETWORKING_CALL(Ping_CUSTOM_DestroyPing),
    NETWORKING_CALL(Ping_Get_Custom_PropIsDone),
    NETWORKING_CALL(Ping_Get_Custom_PropTime),
    NETWORKING_CALL(Ping_Get_Custom_PropIp),
    NETWORKING_CALL(NetworkView_CUSTOM_Internal_RPC),
    NETWORKING_CALL(NetworkView_CUSTOM_Internal_RPC_Target),
    NETWORKING_CALL(NetworkView_Get_Custom_PropObserved),
    NETWORKING_CALL(NetworkView_Set_Custom_PropObserved),
    NETWORKING_CALL(NetworkView_Get_Custom_PropStateSynchronization),
    NETWORKING_CALL(NetworkView_Set_Custom_PropStateSynchronization),
    NETWORKING_CALL(NetworkView_CUSTOM_Internal_GetViewID),
    NETWORKING_CALL(NetworkView_CUSTOM_INTERNAL_CALL_Internal_SetViewID),
    NETWORKING_CALL(NetworkView_Get_Custom_PropGroup),
    NETWORKING_CALL(NetworkView_Set_Custom_PropGroup),
    NETWORKING_CALL(NetworkView_CUSTOM_SetScope),
    NETWORKING_CALL(NetworkView_CUSTOM_INTERNAL_CALL_Find),
    NETWORKING_CALL(Network_CUSTOM_InitializeServer),
    NETWORKING_CALL(Network_CUSTOM_Internal_InitializeServerDeprecated),
    NETWORKING_CALL(Network_Get_Custom_PropIncomingPassword),
    NETWORKING_CALL(Network_Set_Custom_PropIncomingPassword),
    NETWORKING_CALL(Network_Get_Custom_PropLogLevel),
    NETWORKING_CALL(Network_Set_Custom_PropLogLevel),
    NETWORKING_CALL(Network_CUSTOM_InitializeSecurity),
    NETWORKING_CALL(Network_CUSTOM_Internal_ConnectToSingleIP),
    NETWORKING_CALL(Network_CUSTOM_Internal_ConnectToGuid),
    NETWORKING_CALL(Network_CUSTOM_Internal_ConnectToIPs),
    NETWORKING_CALL(Network_CUSTOM_Disconnect),
    NETWORKING_CALL(Network_CUSTOM_CloseConnection),
    NETWORKING_CALL(Network_Get_Custom_PropConnections),
    NETWORKING_CALL(Network_CUSTOM_Internal_GetPlayer),
    NETWORKING_CALL(Network_CUSTOM_Internal_AllocateViewID),
    NETWORKING_CALL(Network_CUSTOM_INTERNAL_CALL_Instantiate),
    NETWORKING_CALL(Network_CUSTOM_INTERNAL_CALL_Destroy),
    NETWORKING_CALL(Network_CUSTOM_DestroyPlayerObjects),
    NETWORKING_CALL(Network_CUSTOM_INTERNAL_CALL_Internal_RemoveRPCs),
    NETWORKING_CALL(Network_Get_Custom_PropIsClient),
    NETWORKING_CALL(Network_Get_Custom_PropIsServer),
    NETWORKING_CALL(Network_Get_Custom_PropPeerType),
    NETWORKING_CALL(Network_CUSTOM_SetLevelPrefix),
    NETWORKING_CALL(Network_CUSTOM_GetLastPing),
    NETWORKING_CALL(Network_CUSTOM_GetAveragePing),
    NETWORKING_CALL(Network_Get_Custom_PropSendRate),
    NETWORKING_CALL(Network_Set_Custom_PropSendRate),
    NETWORKING_CALL(Network_Get_Custom_PropIsMessageQueueRunning),
    NETWORKING_CALL(Network_Set_Custom_PropIsMessageQueueRunning),
    NETWORKING_CALL(Network_CUSTOM_SetReceivingEnabled),
    NETWORKING_CALL(Network_CUSTOM_Internal_SetSendingGlobal),
    NETWORKING_CALL(Network_CUSTOM_Internal_SetSendingSpecific),
    NETWORKING_CALL(Network_CUSTOM_Internal_GetTime),
    NETWORKING_CALL(Network_Get_Custom_PropMinimumAllocatableViewIDs),
    NETWORKING_CALL(Network_Set_Custom_PropMinimumAllocatableViewIDs),
    NETWORKING_CALL(Network_Get_Custom_PropUseNat),
    NETWORKING_CALL(Network_Set_Custom_PropUseNat),
    NETWORKING_CALL(Network_Get_Custom_PropNatFacilitatorIP),
    NETWORKING_CALL(Network_Set_Custom_PropNatFacilitatorIP),
    NETWORKING_CALL(Network_Get_Custom_PropNatFacilitatorPort),
    NETWORKING_CALL(Network_Set_Custom_PropNatFacilitatorPort),
    NETWORKING_CALL(Network_CUSTOM_TestConnection),
    NETWORKING_CALL(Network_CUSTOM_TestConnectionNAT),
    NETWORKING_CALL(Network_Get_Custom_PropConnectionTesterIP),
    NETWORKING_CALL(Network_Set_Custom_PropConnectionTesterIP),
    NETWORKING_CALL(Network_Get_Custom_PropConnectionTesterPort),
    NETWORKING_CALL(Network_Set_Custom_PropConnectionTesterPort),
    NETWORKING_CALL(Network_CUSTOM_HavePublicAddress),
    NETWORKING_CALL(Network_Get_Custom_PropMaxConnections),
    NETWORKING_CALL(Network_Set_Custom_PropMaxConnections),
    NETWORKING_CALL(Network_Get_Custom_PropProxyIP),
    NETWORKING_CALL(Network_Set_Custom_PropProxyIP),
    NETWORKING_CALL(Network_Get_Custom_PropProxyPort),
    NETWORKING_CALL(Network_Set_Custom_PropProxyPort),
    NETWORKING_CALL(Network_Get_Custom_PropUseProxy),
    NETWORKING_CALL(Network_Set_Custom_PropUseProxy),
    NETWORKING_CALL(Network_Get_Custom_PropProxyPassword),
    NETWORKING_CALL(Network_Set_Custom_PropProxyPassword),
    NETWORKING_CALL(BitStream_CUSTOM_Serializeb),
    NETWORKING_CALL(BitStream_CUSTOM_Serializec),
    NETWORKING_CALL(BitStream_CUSTOM_Serializes),
    NETWORKING_CALL(BitStream_CUSTOM_Serializei),
    NETWORKING_CALL(BitStream_CUSTOM_Serializef),
    NETWORKING_CALL(BitStream_CUSTOM_INTERNAL_CALL_Serializeq),
    NETWORKING_CALL(BitStream_CUSTOM_INTERNAL_CALL_Serializev),
    NETWORKING_CALL(BitStream_CUSTOM_INTERNAL_CALL_Serializen),
    NETWORKING_CALL(BitStream_Get_Custom_PropIsReading),
    NETWORKING_CALL(BitStream_Get_Custom_PropIsWriting),
    NETWORKING_CALL(BitStream_CUSTOM_Serialize),
    NETWORKING_CALL(MasterServer_Get_Custom_PropIpAddress),
    NETWORKING_CALL(MasterServer_Set_Custom_PropIpAddress),
    NETWORKING_CALL(MasterServer_Get_Custom_PropPort),
    NETWORKING_CALL(MasterServer_Set_Custom_PropPort),
    NETWORKING_CALL(MasterServer_CUSTOM_RequestHostList),
    NETWORKING_CALL(MasterServer_CUSTOM_PollHostList),
    NETWORKING_CALL(MasterServer_CUSTOM_RegisterHost),
    NETWORKING_CALL(MasterServer_CUSTOM_UnregisterHost),
    NETWORKING_CALL(MasterServer_CUSTOM_ClearHostList),
    NETWORKING_CALL(MasterServer_Get_Custom_PropUpdateRate),
    NETWORKING_CALL(MasterServer_Set_Custom_PropUpdateRate),
    NETWORKING_CALL(MasterServer_Get_Custom_PropDedicatedServer),
    NETWORKING_CALL(MasterServer_Set_Custom_PropDedicatedServer),
    NETWORKING_CALL(NetworkMessageInfo_CUSTOM_NullNetworkView),
};

// Adding or removing a call means changing this number too, which makes an accidental loss of a
// line from the name table fail the build.
static_assert(sizeof(kIcallNames) / sizeof(kIcallNames[0]) == 114, "the networking classes have 114 internal calls");
// Compares lengths alone; it catches an entry added to one table and not the other, but not a
// different order. The loop in ExportNetworking depends on it, as it reads both tables with one
// count.
static_assert(sizeof(kIcallNames) / sizeof(kIcallNames[0]) == sizeof(kIcallFunctions) / sizeof(kIcallFunctions[0]), "one function per name");
} // namespace NetworkingBindingsDetail

#undef NETWORKING_CALL

// Has to run before scripts use the networking classes, because Mono finds these functions by the
// names registered here.
void ExportNetworking()
{
    const char* const* names = nullptr;
    const void* const* functions = nullptr;
    // Goes through the public accessor and not the tables directly, so what is registered is
    // exactly what other callers of that function are shown.
    const size_t count = GetNetworkingInternalCalls(&names, &functions);
    for (size_t i = 0; i < count; ++i)
        mono_add_internal_call(names[i], functions[i]);
}

// Both pointers are written without a test, so the caller must supply both. The tables are
// constants with static lifetime: what is handed out stays valid for the whole run and must not be
// freed.
size_t GetNetworkingInternalCalls(const char* const** names, const void* const** functions)
{
    *names = NetworkingBindingsDetail::kIcallNames;
    *functions = NetworkingBindingsDetail::kIcallFunctions;
    // The count is taken from the name table and holds for the functions as well, since the
    // assertion above keeps the two equally long.
    return sizeof(NetworkingBindingsDetail::kIcallNames) / sizeof(NetworkingBindingsDetail::kIcallNames[0]);
}
