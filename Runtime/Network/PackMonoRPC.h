// Script remote procedure calls: finding the RPC method on a game object's scripts, checking
// the script's arguments against its parameters and packing them after the call's header, and
// unpacking an arriving call by the receiving method's own parameters and invoking it on every
// script that has it. OnNetworkInstantiate is invoked here too.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

#include <cstdint>

class MonoBehaviour;
class NetworkManager;
class Object;
struct NetworkMessageInfo;
struct NetworkViewID;
namespace Korva { class GameObject; }
namespace UDPTransport
{
class BitStream;
struct SystemAddress;
}

// 1 found, 0 this script has no such method, -1 an error (logged against messageObject when
// report is set).
int FindRPCMethod(Object* object, const char* name, ScriptingMethodPtr& method, const Object* messageObject, bool report = true);
// Packs for the first script that has the method; the later ones are only validated.
bool PackRPCParameters(Korva::GameObject& gameObject, const char* name, UDPTransport::BitStream& stream, ScriptingArrayPtr arguments, const Object* messageObject);
bool PackRPCParameters(MonoBehaviour& behaviour, ScriptingMethodPtr method, UDPTransport::BitStream& stream, ScriptingArrayPtr arguments, const Object* messageObject, bool write);
// Every script with the method runs, each decoding the same arguments; the sender's player
// index comes from the manager's table (-1 for the local peer).
bool UnpackAndInvokeRPCMethod(NetworkManager& manager, Korva::GameObject& gameObject, const char* name, UDPTransport::BitStream& stream, const UDPTransport::SystemAddress& sender,
    const NetworkViewID& viewID, uint64_t timestamp, const Object* messageObject);
bool UnpackAndInvokeRPCMethod(NetworkManager& manager, MonoBehaviour& behaviour, ScriptingMethodPtr method, UDPTransport::BitStream& stream, const UDPTransport::SystemAddress& sender,
    const NetworkViewID& viewID, uint64_t timestamp, const Object* messageObject);
// Whether an arriving call's arguments decode for every script that has the method, without
// running any: 1 they do, 0 no script has the method, -1 they do not (the cause logged when
// report is set). The stream's read position is left where it was.
int CheckRPCArguments(NetworkManager& manager, Korva::GameObject& gameObject, const char* name, UDPTransport::BitStream& stream, const Object* messageObject, bool report);
// Strings of more than 4095 UTF-8 bytes are logged and sent cut.
void PackString(UDPTransport::BitStream& stream, ScriptingStringPtr text);
// OnNetworkInstantiate of one script, when it has one; false when the script is missing.
bool InvokeNetworkInstantiate(MonoBehaviour& behaviour, NetworkMessageInfo& info);
