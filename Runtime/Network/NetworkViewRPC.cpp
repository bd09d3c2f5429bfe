// The remote procedure calls of a network view: the header that addresses a call to a view
// (view ID, three mode bits, for one player a relay flag and the target), the two sending
// entry points, and the one handler that receives every script RPC.
#include "Runtime/Network/NetworkView.h"

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/TransportPeer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/PackMonoRPC.h"
#include "Runtime/Utilities/LogAssert.h"

using namespace UDPTransport;

namespace
{
const int kModeBits = 3;
const int kModeSpecificTarget = 3;
const int kModeAllAndSelf = 2;

void WriteHeader(BitStream& stream, const NetworkViewID& viewID, int mode)
{
    viewID.Write(stream);
    const uint8_t bits = static_cast<uint8_t>(mode & 7);
    stream.WriteBits(&bits, kModeBits, true);
}
} // namespace

void NetworkView::InitializeClass()
{
    RegisterMonoRPC(&RegisterRPC);
}

void RegisterRPC(const char* methodName)
{
    NetworkManager::RegisterScriptRPCWithAllManagers(methodName, &NetworkViewRPCCallScript);
}

// The manager an RPC of this view goes through, or null (with the reason logged) when there is
// no connection or the view's group may not send.
static NetworkManager* ManagerThatMaySendRPC(NetworkView& view, const std::string& name)
{
    NetworkManager* manager = view.GetManager();
    if (manager == nullptr || manager->GetPeerType() == 0)
    {
        ErrorStringObject("Can't send RPC function since no connection was started.", &view);
        return nullptr;
    }
    if (!manager->MaySend(static_cast<int>(view.GetGroup())))
    {
        manager->NetworkInfo(&view, "RPC %s is ignored since the group of its network view is disabled.", name.c_str());
        return nullptr;
    }
    return manager;
}

void NetworkView::RPCCall(const std::string& name, int mode, ScriptingArrayPtr arguments)
{
    NetworkManager* manager = ManagerThatMaySendRPC(*this, name);
    if (manager == nullptr)
        return;
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    BitStream stream;
    WriteHeader(stream, m_ViewID, mode);
    const size_t argumentsStart = stream.GetNumberOfBitsUsed();
    if (!PackRPCParameters(*gameObject, name.c_str(), stream, arguments, this))
        return;
    if ((mode & 3) == kModeAllAndSelf)
    {
        stream.SetReadOffset(argumentsStart);
        UnpackAndInvokeRPCMethod(*manager, *gameObject, name.c_str(), stream, manager->GetPlayerAddress(), m_ViewID, manager->GetTimestamp(), this);
    }
    manager->PerformRPC(name, mode, stream, m_ViewID, m_Group);
}

void NetworkView::RPCCallSpecificTarget(const std::string& name, int target, ScriptingArrayPtr arguments)
{
    NetworkManager* manager = ManagerThatMaySendRPC(*this, name);
    if (manager == nullptr)
        return;
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    BitStream stream;
    WriteHeader(stream, m_ViewID, kModeSpecificTarget);
    PlayerTable entry;
    if (const PlayerTable* known = manager->GetPlayerEntry(target))
    {
        stream.Write0();
        entry = *known;
    }
    else if (manager->IsClient() && manager->GetPlayerEntry(0) != nullptr)
    {
        // The server forwards it to the other client.
        stream.Write1();
        stream.WriteUInt32(static_cast<uint32_t>(target));
        entry = *manager->GetPlayerEntry(0);
    }
    else
    {
        manager->NetworkError(this, "Can't send RPC function because the target is not connected to the server.");
        return;
    }
    if (PackRPCParameters(*gameObject, name.c_str(), stream, arguments, this))
        manager->PerformRPCSpecificTarget(name.c_str(), entry, stream, m_Group);
}

void NetworkViewRPCCallScript(RPCParameters* parameters)
{
    NetworkManager* manager = NetworkManager::FindManagerOfPeer(parameters->recipient);
    if (manager == nullptr || parameters->functionName == nullptr)
        return;
    const char* name = parameters->functionName;
    // Calls come to a server from its players and to a client from its server (or the proxy
    // that relays for it); the sender is checked before the call is read.
    const SystemAddress& sender = parameters->sender;
    const bool fromPeerWhoMayCall = manager->IsServer() ? manager->GetPlayerEntry(sender) != nullptr
        : manager->IsClient() && (sender == manager->GetServerAddress() || (manager->GetUseProxy() && sender == manager->GetProxyAddress()));
    if (!fromPeerWhoMayCall)
    {
        manager->PeerError(sender, "RPC '%s' from %s, which is not %s, was dropped.", name, sender.ToString().c_str(), manager->IsServer() ? "a player" : "the server");
        return;
    }
    BitStream stream;
    if (parameters->input != nullptr && parameters->numberOfBitsOfData > 0)
        stream.WriteBits(parameters->input, parameters->numberOfBitsOfData, false);
    NetworkViewID viewID;
    uint8_t mode = 0;
    if (!viewID.Read(stream) || !stream.ReadBits(&mode, kModeBits, true))
    {
        manager->PeerError(sender, "RPC '%s' from %s has no view ID and mode; dropped.", name, sender.ToString().c_str());
        return;
    }
    manager->NetworkLog(nullptr, "Received RPC '%s'- mode %d - sender %s", name, mode & 3, parameters->sender.ToString().c_str());
    bool relay = false;
    uint32_t target = 0;
    if ((mode & 3) == kModeSpecificTarget && (!stream.ReadBit(relay) || (relay && !stream.ReadUInt32(target))))
    {
        manager->PeerError(sender, "RPC '%s' from %s is cut short; dropped.", name, sender.ToString().c_str());
        return;
    }
    // Only a server has players to forward to; a client would hand the call back.
    if (relay && !manager->IsServer())
    {
        manager->PeerError(sender, "RPC '%s' from %s asks to be relayed, which only a server does; dropped.", name, sender.ToString().c_str());
        return;
    }

    // A call forwarded to one player passes the same checks as one forwarded to all: its view
    // exists here, its group is received, and the server's own method can read it.
    NetworkView* view = manager->ViewIDToNetworkView(viewID, sender);
    if (view == nullptr)
    {
        manager->PeerLine(sender, true, nullptr, "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", name, viewID.ToString().c_str());
        return;
    }
    if (!manager->MayReceiveFromPlayer(parameters->sender, static_cast<int>(view->GetGroup())))
    {
        manager->PeerInfo(sender, view, "RPC %s is ignored since the group of the network view is disabled.", name);
        return;
    }
    const size_t argumentsStart = stream.GetReadOffset();
    Korva::GameObject* gameObject = view->GetGameObjectPtr();
    // Arguments that no method here can read: a server neither relays nor buffers them, since
    // the others would get what no receiver can decode, and later joiners again from the
    // buffer. The check runs quiet; the cause is logged once per peer and window.
    const int readable = gameObject != nullptr ? CheckRPCArguments(*manager, *gameObject, name, stream, view, false) : 0;
    if (readable == -1)
    {
        if (manager->MayLogAboutPeer(sender, "arguments of an RPC that do not match its method"))
        {
            CheckRPCArguments(*manager, *gameObject, name, stream, view, true);
            if (manager->IsServer())
                manager->NetworkError(view, "RPC '%s' from %s was neither relayed nor buffered: its arguments do not match the method.", name, sender.ToString().c_str());
        }
        return;
    }
    if (relay)
    {
        manager->NetworkLog(nullptr, "Relaying RPC '%s' to player %d", name, static_cast<int>(target));
        BitStream forwarded;
        WriteHeader(forwarded, viewID, mode);
        forwarded.Write0();
        const size_t rest = stream.GetNumberOfUnreadBits();
        if (rest > 0)
        {
            std::vector<uint8_t, stl_allocator<uint8_t, kMemTempAllocId> > bits((rest + 7) / 8);
            stream.ReadBits(bits.data(), static_cast<uint32_t>(rest), false);
            forwarded.WriteBits(bits.data(), static_cast<uint32_t>(rest), false);
        }
        manager->PerformRPCRelaySpecific(name, forwarded, static_cast<int>(target), sender);
        return;
    }
    manager->PeformRPCRelayAll(name, mode, viewID, view->GetGroup(), parameters->remoteTimestamp, parameters->sender, stream);
    if (readable == 0)
    {
        // No script here has the method; the others may, so the call was still relayed.
        if (gameObject != nullptr)
            manager->PeerLine(sender, true, view, "RPC call failed because the function '%s' does not exist in any script attached to'%s'", name, gameObject->GetName());
        return;
    }
    stream.SetReadOffset(argumentsStart);
    UnpackAndInvokeRPCMethod(*manager, *gameObject, name, stream, parameters->sender, viewID, parameters->remoteTimestamp, view);
}
