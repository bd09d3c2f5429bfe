// The network manager's remote procedure calls: where a call goes (server, all clients, one
// player, through the relay proxy), the server's relaying of calls onward, its RPC buffer that
// joining players get replayed, and the engine RPCs of network instantiate and destroy.
#include "Runtime/Network/NetworkManager.h"

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/TransportPeer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Network/BitStreamPacker.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/PackMonoRPC.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Scripting/ScriptObjectServices.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using namespace UDPTransport;

namespace
{
// The highest value a uint8_t holds, so real component indices on the wire run from 0 to 254.
// Sender and receiver must agree on it.
const uint8_t kPrefabItself = 255;
// Also the key by which CollectBufferedBatches recognizes a buffered instantiate and unpacks the
// view IDs inside it, so sending, relaying and the buffer scan all have to use this same constant.
const char* const kInstantiateRPC = "__RPCNetworkInstantiate";
const char* const kDestroyRPC = "__RPCNetworkDestroy";
// The compact view ID takes at least 16 bits; a count beyond what remains is a forged one.
const size_t kSmallestViewIDBits = 16;

// Holds plain pointers in temporary memory: for use within one call, while the views it lists
// still exist.
typedef std::vector<NetworkView*, stl_allocator<NetworkView*, kMemTempAllocId> > ViewList;

// Depth first: a game object's components in order, then its children in order.
void CollectNetworkViews(Transform& transform, ViewList& views)
{
    Korva::GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject != nullptr)
    {
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            if (!IsDerivedFrom(gameObject->GetComponentClassIDAtIndex(i), kNetworkViewClassID))
                continue;
            // A component slot that yields no pointer is passed over without leaving a gap in the
            // list, so later views move up by one position.
            if (Korva::Component* component = gameObject->GetComponentPtrAtIndex(i))
                views.push_back(static_cast<NetworkView*>(component));
        }
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CollectNetworkViews(*child, views);
}

// Accepts a game object or any component of one, since the clone of an instantiate can be either.
// Null, other kinds of object and a component without a game object all give null.
Transform* TransformOf(Object* object)
{
    if (object == nullptr)
        return nullptr;
    Korva::GameObject* gameObject = IsDerivedFrom(object->GetClassID(), kGameObjectClassID) ? static_cast<Korva::GameObject*>(object)
        : IsDerivedFrom(object->GetClassID(), kComponentClassID)                             ? static_cast<Korva::Component*>(object)->GetGameObjectPtr()
                                                                                             : nullptr;
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentImplementation(kTransformClassID)) : nullptr;
}

typedef std::vector<NetworkViewID, stl_allocator<NetworkViewID, kMemTempAllocId> > ViewIDList;

// What an instantiate carries, in the order it is written.
struct InstantiateParameters
{
    unsigned int group = 0;
    NetworkAssetGUID asset;
    // Position in the prefab's component list, or kPrefabItself when the game object was named
    // rather than one of its components.
    uint8_t componentIndex = 0;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    // The number the sender claims. Only after ReadInstantiateParameters has checked it against
    // the bits left does it size viewIDs.
    unsigned int count = 0;
    ViewIDList viewIDs;
};

// The two failures are kept apart so that NetworkInstantiateImpl can report which part of the call
// was short.
enum InstantiateRead
{
    kInstantiateRead,
    kInstantiateCutShort, // the fields before the view IDs, or a count the bits cannot hold
    kInstantiateViewIDsCutShort,
};

// Leaves viewIDs empty when it returns kInstantiateCutShort, so a caller that ignores the result,
// as CollectBufferedBatches does, then walks an empty list.
InstantiateRead ReadInstantiateParameters(BitStream& stream, InstantiateParameters& parameters)
{
    BitstreamPacker packer(stream, true);
    packer.Serialize(parameters.group);
    for (int word = 0; word < 4; ++word)
        packer.Serialize(parameters.asset.guid.data[word]);
    packer.Serialize(parameters.componentIndex);
    packer.Serialize(parameters.position, 0.0f);
    packer.Serialize(parameters.rotation, 0.0f);
    packer.Serialize(parameters.count);
    // Tested before the resize, so a huge count can't make the list allocate for IDs that were
    // never sent. With 40 unread bits, 40 / 16 gives 2: a count of 2 goes on to be read, a count
    // of 3 is turned down here.
    if (!packer.HasReadNoErrors() || static_cast<size_t>(parameters.count) > stream.GetNumberOfUnreadBits() / kSmallestViewIDBits)
        return kInstantiateCutShort;
    parameters.viewIDs.resize(parameters.count);
    for (NetworkViewID& viewID : parameters.viewIDs)
        packer.Serialize(viewID);
    // The count check only uses the smallest size of an ID. Longer ones can still run past the
    // end, which shows up here.
    return packer.HasReadNoErrors() ? kInstantiateRead : kInstantiateViewIDsCutShort;
}

// The parameters' bits exactly as sent.
void ReadParameters(const RPCParameters& parameters, BitStream& stream)
{
    // Copies by bit count, not by whole bytes. A call without data leaves the stream empty, so the
    // first read from it fails and the handlers drop the call.
    if (parameters.input != nullptr && parameters.numberOfBitsOfData > 0)
        stream.WriteBits(parameters.input, parameters.numberOfBitsOfData, false);
}
} // namespace

PROFILER_INFORMATION(gNetworkInstantiateProfile, "Network.Instantiate", kProfilerNetwork);

// ---------------------------------------------------------------------------------------------
// Sending

bool NetworkManager::SendRPCTo(const char* name, const BitStream* stream, int priority, const SystemAddress& target, const uint64_t* timestamp, bool relayed)
{
    if (relayed)
        return m_Peer->RPC(name, stream, static_cast<PacketPriority>(priority), kReliableOrdered, 0, m_ProxyAddress, false, timestamp, kUnassignedNetworkID, nullptr, kProxyToClient, target);
    return m_Peer->RPC(name, stream, static_cast<PacketPriority>(priority), kReliableOrdered, 0, target, false, timestamp, kUnassignedNetworkID, nullptr);
}

// On a server this broadcasts and, if asked, buffers. On a client it sends one call to the server
// and uses neither mode nor viewID, so whatever the server needs of them must be in the stream or
// known to the handler, as RPCNetworkInstantiate knows its mode 6. A manager that is neither sends
// nothing.
void NetworkManager::PerformRPC(const std::string& name, int mode, BitStream& stream, const NetworkViewID& viewID, uint32_t group)
{
    const uint64_t timestamp = GetTimestamp();
    if (IsServer())
    {
        // Every client gets every call; the receivers apply the mode.
        BroadcastRPC(name.c_str(), &stream, kPriorityHigh, kUnassignedSystemAddress, &timestamp, group);
        NetworkInfo(nullptr, "Sent RPC call '%s' to all connected clients\n", name.c_str());
        // Bit 4 asks for the call to be kept for later joiners. Stored under m_PlayerID, it counts
        // as the server's own call in AddRPC.
        if ((mode & 4) != 0)
            AddRPC(name, m_PlayerID, viewID, group, stream);
        return;
    }
    if (!IsClient())
        return;
    if (m_UseProxy)
    {
        const PlayerTable* server = GetPlayerEntry(m_ServerAddress);
        if (server == nullptr)
            NetworkInfo(nullptr, "NetworkPlayer instance not found for address %s, probably not connected", m_ServerAddress.ToString().c_str());
        else if (group < 32 && (server->maySendGroups & (1u << group)) != 0)
        {
            NetworkLog(nullptr, "Performing proxied RPC '%s' to server %s", name.c_str(), m_ServerAddress.ToString().c_str());
            // The packet goes to the proxy, while the server's address travels as the last
            // argument to tell the proxy whom it is for.
            if (!m_Peer->RPC(name.c_str(), &stream, kPriorityHigh, kReliableOrdered, 0, m_ProxyAddress, false, &timestamp, kUnassignedNetworkID, nullptr, kProxyToServer, m_ServerAddress))
                PeerError(m_ProxyAddress, "Couldn't send proxied RPC function '%s' to proxy server\n", name.c_str());
            return;
        }
    }
    if (!m_Peer->RPC(name.c_str(), &stream, kPriorityHigh, kReliableOrdered, 0, m_ServerAddress, false, &timestamp, kUnassignedNetworkID, nullptr))
        PeerError(m_ServerAddress, "Couldn't send RPC function '%s' to server\n", name.c_str());
}

// Sends nothing, and reports nothing, when the group is closed for this player. An unknown player
// is only logged.
void NetworkManager::PerformRPCSpecificTarget(const char* name, const PlayerTable& target, BitStream& stream, uint32_t group)
{
    // The table is asked again by address, so the group mask and the relayed flag are the current
    // ones even if the caller holds an older copy, as DestroyDelayed does.
    const PlayerTable* entry = GetPlayerEntry(target.playerAddress);
    if (entry == nullptr)
    {
        NetworkInfo(nullptr, "NetworkPlayer instance not found for address %s, probably not connected", target.playerAddress.ToString().c_str());
        return;
    }
    // One bit per group: a mask of 5 (binary 101) lets groups 0 and 2 through and stops group 1.
    // The test for 32 must come first, since shifting a 32-bit value by 32 or more is undefined.
    if (group >= 32 || (entry->maySendGroups & (1u << group)) == 0)
        return;
    const uint64_t timestamp = GetTimestamp();
    bool sent;
    // A client behind the proxy marks the call as going towards the server side, a server sends it
    // towards the client side, and everything else goes straight to the address.
    if (IsClient() && m_UseProxy)
    {
        NetworkLog(nullptr, "Client sending specific target RPC '%s' to %s", name, entry->playerAddress.ToString().c_str());
        sent = m_Peer->RPC(name, &stream, kPriorityHigh, kReliableOrdered, 0, m_ProxyAddress, false, &timestamp, kUnassignedNetworkID, nullptr, kProxyToServer, entry->playerAddress);
    }
    else if (IsServer() && entry->relayed)
    {
        NetworkLog(nullptr, "Server sending specific target RPC '%s' to %s", name, entry->playerAddress.ToString().c_str());
        sent = SendRPCTo(name, &stream, kPriorityHigh, entry->playerAddress, &timestamp, true);
    }
    else
        sent = SendRPCTo(name, &stream, kPriorityHigh, entry->playerAddress, &timestamp, false);
    if (!sent)
        PeerError(entry->playerAddress, "Couldn't send RPC function '%s'\n", name);
}

// Pass kUnassignedSystemAddress as excluded to leave nobody out; relaying passes the original
// sender, who has already run the call itself. A failed send to one player is reported and the
// loop goes on to the next.
void NetworkManager::BroadcastRPC(const char* name, const BitStream* stream, int priority, const SystemAddress& excluded, const uint64_t* timestamp, uint32_t group)
{
    // A copy: a send never changes the table, but stay safe against scripts.
    const PlayerAddresses players = m_Players;
    for (const PlayerTable& player : players)
    {
        if (player.playerAddress == excluded)
            continue;
        // A player can still be in the table while marked as disconnected, so the flag is checked
        // besides the group.
        if (!MaySendToPlayer(player.playerAddress, static_cast<int>(group)) || player.isDisconnected)
            continue;
        if (player.relayed)
        {
            if (!SendRPCTo(name, stream, priority, player.playerAddress, timestamp, true))
                PeerError(player.playerAddress, "Couldn't send RPC function '%s' through proxy\n", name);
        }
        else if (!SendRPCTo(name, stream, priority, player.playerAddress, timestamp, false))
            PeerError(player.playerAddress, "Couldn't send RPC function '%s'\n", name);
    }
}

// Forwards a call that a client sent in, with the sender's own timestamp rather than a new one, so
// receivers see when it was first made. On anything but a server it only logs.
void NetworkManager::PeformRPCRelayAll(const char* name, int mode, const NetworkViewID& viewID, uint32_t group, uint64_t timestamp, const SystemAddress& sender, BitStream& stream)
{
    NetworkLog(nullptr, "Relay RPC - name: %s - mode %d - sender %s", name, mode & 3, sender.ToString().c_str());
    if (!IsServer())
        return;
    // The low two bits choose the receivers and bit 4 the buffering, independently. Mode 6 is 4 +
    // 2: 6 & 3 gives 2, so the call is broadcast to all but the sender, and 6 & 4 is set, so it is
    // buffered. Mode 4 alone would be buffered without a broadcast.
    const int receivers = mode & 3;
    if (receivers == 1 || receivers == 2)
        BroadcastRPC(name, &stream, kPriorityHigh, sender, &timestamp, group);
    if ((mode & 4) != 0)
        AddRPC(name, GetIndexFromSystemAddress(sender), viewID, group, stream);
}

// A missing target is reported against the requester, who named it; a failed send is reported
// against the target, whose connection refused it.
void NetworkManager::PerformRPCRelaySpecific(const char* name, BitStream& stream, int targetPlayer, const SystemAddress& requester)
{
    const PlayerTable* target = GetPlayerEntry(targetPlayer);
    if (target == nullptr)
    {
        PeerError(requester, "Couldn't relay RPC call '%s' because the player %d is not connected", name, targetPlayer);
        return;
    }
    const uint64_t timestamp = GetTimestamp();
    if (target->relayed)
        NetworkLog(nullptr, "Server sending proxied relay specific target RPC '%s' to %s", name, target->playerAddress.ToString().c_str());
    if (!SendRPCTo(name, &stream, kPriorityHigh, target->playerAddress, &timestamp, target->relayed))
        PeerError(target->playerAddress, "Couldn't relay RPC call '%s'", name);
}

// ---------------------------------------------------------------------------------------------
// The RPC buffer

size_t BufferedRPC::CountedBytes() const
{
    // AddRPC adds this figure and RemoveRPCs subtracts it again, so it must give the same result
    // at both times. It does because it uses only the stored data and name, which don't change
    // while a call is buffered. The overhead makes even a call without data count towards the
    // bounds.
    return stream.size() + name.size() + NetworkManager::kBufferedRPCOverhead;
}

// Returns false, with the buffer unchanged, when the call would pass a bound. The callers here
// don't look at the result: the call itself has already gone out or been relayed, and only later
// joiners miss it.
bool NetworkManager::AddRPC(const std::string& name, int sender, const NetworkViewID& viewID, uint32_t group, const BitStream& stream)
{
    BufferedRPC call;
    call.name = name;
    call.viewID = viewID;
    call.sender = sender;
    call.group = group;
    // The data is kept in whole bytes, so the exact bit count is lost: a replayed stream can end
    // with a few padding bits that readers must not mistake for data.
    call.stream.assign(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    // Counted by address, not by player: calls stay when their player leaves, so a host that
    // comes back again and again would otherwise take a new share each time.
    const bool fromClient = sender != m_PlayerID;
    const SystemAddress from = fromClient ? GetSystemAddressFromIndex(sender) : kUnassignedSystemAddress;
    // The source is stored with the call because the player may be gone by the time it is removed,
    // when its address could no longer be looked up from the sender index.
    call.source = fromClient ? from.binaryAddress : kOwnRPCSource;
    // Bounds first: every later joiner is sent the whole buffer, so one host's calls must
    // neither use up the server's memory nor crowd out the others'.
    const size_t bytes = call.CountedBytes();
    SourceBuffer& sourceBuffer = m_BufferedRPCBytes[call.source];
    const bool pastSource = sourceBuffer.bytes + bytes > kMaxBufferedRPCBytesPerAddress;
    // Two bounds: one for each source, the server itself included, and one for all clients
    // together. The server's own calls don't count towards the second, so clients that fill it
    // can't stop the server from buffering. A call that lands exactly on a bound is still taken.
    if (pastSource || (fromClient && m_ClientRPCBufferBytes + bytes > kMaxBufferedRPCBytes))
    {
        // One line when a source starts being refused, not one per call of a flood.
        if (!sourceBuffer.refusing)
        {
            const std::string whose = !fromClient ? std::string("the server's own calls") : pastSource ? "the calls from " + from.ToString(false) : std::string("all clients' calls");
            NetworkError(nullptr, "The buffered RPC '%s' of player %d was refused: the RPC buffer holds %zu bytes of %s, the most it takes is %zu. Later calls are refused too until calls are removed.", name.c_str(), sender,
                pastSource ? sourceBuffer.bytes : m_ClientRPCBufferBytes, whose.c_str(), pastSource ? kMaxBufferedRPCBytesPerAddress : kMaxBufferedRPCBytes);
        }
        sourceBuffer.refusing = true;
        return false;
    }
    // Both counters must move together with m_RPCBuffer. RemoveRPCs takes the same amounts off,
    // and an unsigned counter that missed an addition would wrap round there to a huge value and
    // block the source.
    sourceBuffer.bytes += bytes;
    if (fromClient)
        m_ClientRPCBufferBytes += bytes;
    m_RPCBuffer.push_back(std::move(call));
    NetworkInfo(nullptr, "Added RPC '%s' to buffer.", name.c_str());
    return true;
}

void NetworkManager::SendRPCBuffer(const PlayerTable& player)
{
    // All replayed calls carry the time of the replay, not the time they were first made.
    const uint64_t timestamp = GetTimestamp();
    // Front to back is the order in which the calls were added, so a joiner gets an instantiate
    // before the later calls to the views it makes.
    for (const BufferedRPC& call : m_RPCBuffer)
    {
        BitStream stream(call.stream.data(), call.stream.size());
        if (SendRPCTo(call.name.c_str(), &stream, kPriorityHigh, player.playerAddress, &timestamp, player.relayed))
            continue;
        // Once the player's queue is full every later call fails too: one line, not one each.
        PeerError(player.playerAddress, player.relayed ? "Couldn't send buffered RPCs to proxied client" : "Couldn't send buffered RPCs to client");
    }
}

// The three filters must all match. An unassigned viewID stands for every view and a player of -1
// for every sender, but groupMask has no such value: a mask of 0 removes nothing, and all bits set
// covers groups 0 to 31.
void NetworkManager::RemoveRPCs(int player, const NetworkViewID& viewID, uint32_t groupMask)
{
    // A client keeps no buffer to search here; it asks the server and returns without knowing how
    // many calls were removed.
    if (IsClient())
    {
        RemoveRPCsMessage request;
        request.player = player;
        request.viewID = viewID;
        request.groupMask = groupMask;
        BitStream stream;
        if (WriteRemoveRPCs(stream, request) && m_Peer->Send(&stream, kPriorityHigh, kReliableOrdered, 0, m_ServerAddress, false))
            NetworkInfo(nullptr, "Sent remove RPCs player command to server");
        else
            PeerError(m_ServerAddress, "Failed to send remove RPCs command to network");
        return;
    }
    const NetworkViewID everyView = NetworkViewID::GetUnassignedViewID();
    int removed = 0;
    // Compacts in place and keeps the order. With calls A, B, C and only B matching, A stays, kept
    // is 1 when C is reached, C moves to slot 1 and the resize drops the rest.
    size_t kept = 0;
    for (size_t i = 0; i < m_RPCBuffer.size(); ++i)
    {
        BufferedRPC& call = m_RPCBuffer[i];
        const bool matches = call.group < 32 && (groupMask & (1u << call.group)) != 0 && (viewID == everyView || call.viewID == viewID) && (player == -1 || call.sender == player);
        if (!matches)
        {
            // Skipped while nothing has been removed yet, as the call would then be moved onto
            // itself.
            if (kept != i)
                m_RPCBuffer[kept] = std::move(call);
            ++kept;
            continue;
        }
        NetworkInfo(nullptr, "RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", call.name.c_str(), call.viewID.ToString().c_str(), call.sender, static_cast<int>(call.group));
        const size_t bytes = call.CountedBytes();
        m_BufferedRPCBytes[call.source].bytes -= bytes;
        // Mirrors AddRPC: the server's own calls were never added to the clients' total, so they
        // must not be taken off it.
        if (call.source != kOwnRPCSource)
            m_ClientRPCBufferBytes -= bytes;
        ++removed;
    }
    m_RPCBuffer.resize(kept);
    // Cleared for every source, not just those whose calls went, because room freed by one client
    // also counts for others held back by the shared total. The next refusal of each source is
    // then logged again.
    if (removed > 0)
        for (auto& source : m_BufferedRPCBytes)
            source.second.refusing = false;
    NetworkInfo(nullptr, "%d RPC function were removed with RemoveRPC", removed);
}

// Appends to batches without clearing it, and the same batch can appear many times, once for each
// ID that falls in it.
void NetworkManager::CollectBufferedBatches(std::vector<uint32_t, stl_allocator<uint32_t, kMemTempAllocId> >& batches) const
{
    uint32_t batch = 0;
    for (const BufferedRPC& call : m_RPCBuffer)
    {
        if (m_ViewIDAllocator.BatchOf(call.viewID, batch))
            batches.push_back(batch);
        // A buffered instantiate makes its views again on every later joiner.
        if (call.name != kInstantiateRPC)
            continue;
        // The IDs inside the data are needed too: the call's own viewID is at most the first of
        // them, and is unassigned for instantiates relayed from clients.
        BitStream stream(call.stream.data(), call.stream.size());
        InstantiateParameters parameters;
        ReadInstantiateParameters(stream, parameters);
        for (const NetworkViewID& viewID : parameters.viewIDs)
            if (m_ViewIDAllocator.BatchOf(viewID, batch))
                batches.push_back(batch);
    }
}

// ---------------------------------------------------------------------------------------------
// Network instantiate

Object* NetworkManager::Instantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation, uint32_t group)
{
    if (m_PeerType == 0)
    {
        NetworkError(nullptr, "Failed Network.Instantiate because we are not connected.");
        return nullptr;
    }
    Korva::GameObject* gameObject = nullptr;
    uint8_t componentIndex = kPrefabItself;
    if (IsDerivedFrom(prefab.GetClassID(), kGameObjectClassID))
        gameObject = static_cast<Korva::GameObject*>(&prefab);
    else if (IsDerivedFrom(prefab.GetClassID(), kComponentClassID))
    {
        gameObject = static_cast<Korva::Component&>(prefab).GetGameObjectPtr();
        if (gameObject != nullptr)
        {
            // Stops at index 254, since 255 already means the prefab itself. The receiver looks
            // the component up by this index, so the prefab must have its components in the same
            // order on both sides.
            for (int i = 0; i < gameObject->GetComponentCount() && i < kPrefabItself; ++i)
                if (gameObject->GetComponentPtrAtIndex(i) == &prefab)
                    componentIndex = static_cast<uint8_t>(i);
        }
    }
    if (gameObject == nullptr)
    {
        NetworkError(nullptr, "The prefab '%s' reference must be a component or game object.", prefab.GetName());
        return nullptr;
    }
    // Only prefabs in this table have an asset ID that other peers can look up; an object of the
    // scene has no entry and can't be sent.
    PrefabToAsset::const_iterator asset = m_PrefabToAsset.find(PPtr<Korva::GameObject>(gameObject));
    if (asset == m_PrefabToAsset.end())
    {
        NetworkError(nullptr, "The object %s must be a prefab in the project view.", gameObject->GetName());
        return nullptr;
    }

    ViewList views;
    if (Transform* root = static_cast<Transform*>(gameObject->QueryComponentImplementation(kTransformClassID)))
        CollectNetworkViews(*root, views);

    BitStream stream;
    BitstreamPacker packer(stream, false);
    // The packer takes its arguments by reference because the same calls also read, so constant
    // inputs are first copied into locals.
    unsigned int value = group;
    packer.Serialize(value);
    for (int word = 0; word < 4; ++word)
    {
        value = asset->second.guid.data[word];
        packer.Serialize(value);
    }
    packer.Serialize(componentIndex);
    Vector3f placedAt = position;
    Quaternionf turned = rotation;
    packer.Serialize(placedAt, 0.0f);
    packer.Serialize(turned, 0.0f);
    value = static_cast<unsigned int>(views.size());
    packer.Serialize(value);
    // The first view's ID labels the call in the server's buffer, so RemoveRPCs can find it by
    // view. A prefab without views leaves it unassigned.
    NetworkViewID firstID = NetworkViewID::GetUnassignedViewID();
    for (size_t i = 0; i < views.size(); ++i)
    {
        NetworkViewID viewID = AllocateViewID();
        if (i == 0)
            firstID = viewID;
        packer.Serialize(viewID);
    }

    // Sent before the local object is made. Scripts that wake up on the new object may send calls
    // of their own, and those must follow the instantiate, both on the wire and in the buffer.
    // Mode 6 asks for the broadcast and the buffering.
    PerformRPC(kInstantiateRPC, 6, stream, firstID, group);
    stream.SetReadOffset(0);
    // The peer's own ID as sender marks the call as local: it passes over the ownership check, and
    // errors go to the ordinary log.
    return NetworkInstantiateImpl(stream, m_Peer->GetInternalID(), GetTimestamp());
}

// Tells every script on the object and its children, parents first. It must run after the clone is
// awake and its view IDs are set, as scripts may use both at once.
void NetworkManager::CallNetworkInstantiate(const SystemAddress& sender, Transform& transform, NetworkMessageInfo& info)
{
    Korva::GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject != nullptr)
    {
        // The count is asked for on each pass because the scripts being called can add or remove
        // components.
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            if (gameObject->GetComponentClassIDAtIndex(i) != kMonoBehaviourClassID)
                continue;
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject->GetComponentPtrAtIndex(i));
            if (behaviour != nullptr && !InvokeNetworkInstantiate(*behaviour, info))
                InstantiateError(sender, gameObject, "Network instantiated object, %s, has a missing script component attached", gameObject->GetName());
        }
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            CallNetworkInstantiate(sender, *child, info);
}

void NetworkManager::InstantiateError(const SystemAddress& sender, const Object* context, const char* format, ...)
{
    // A peer's instantiate fails so each time it is sent: its lines go through the limiter.
    va_list args;
    va_start(args, format);
    if (sender != m_Peer->GetInternalID())
        PeerLineV(sender, true, context, format, args);
    else
        ErrorStringObject(VFormat(format, args).c_str(), context);
    va_end(args);
}

// The result alone can't say why nothing was made, so refused does. It is true while the
// parameters are being checked and false from then on, even if the asset is missing here.
// RPCNetworkInstantiate relies on this: the server relays a call it couldn't carry out itself, but
// not one it refused.
Object* NetworkManager::NetworkInstantiateImpl(BitStream& stream, const SystemAddress& sender, uint64_t timestamp, bool* refused)
{
    if (refused != nullptr)
        *refused = true;
    PROFILER_AUTO(gNetworkInstantiateProfile, nullptr);
    InstantiateParameters parameters;
    const InstantiateRead read = ReadInstantiateParameters(stream, parameters);
    if (read == kInstantiateCutShort)
    {
        PeerError(sender, "Network.Instantiate from %s was refused: its parameters are cut short or claim %u view IDs.", sender.ToString().c_str(), parameters.count);
        return nullptr;
    }
    if (read == kInstantiateViewIDsCutShort)
    {
        PeerError(sender, "Network.Instantiate from %s was refused: its view IDs are cut short.", sender.ToString().c_str());
        return nullptr;
    }
    const ViewIDList& viewIDs = parameters.viewIDs;
    const uint8_t componentIndex = parameters.componentIndex;
    // A player makes objects only with view IDs from its own batches: with the server's or
    // another player's it could take over their objects and the state sent for them.
    if (IsServer() && sender != m_Peer->GetInternalID())
    {
        const int player = GetIndexFromSystemAddress(sender);
        for (const NetworkViewID& viewID : viewIDs)
        {
            // One foreign ID refuses the whole call, before anything is cloned. A sender without a
            // player index, -1, fails on its first ID whoever owns it.
            if (player != -1 && GetNetworkViewIDOwner(viewID) == player)
                continue;
            PeerError(sender, "Network.Instantiate from player %d (%s) was refused: view ID %s belongs to player %d.", player, sender.ToString().c_str(), viewID.ToString().c_str(), GetNetworkViewIDOwner(viewID));
            return nullptr;
        }
    }
    if (refused != nullptr)
        *refused = false;

    AssetToPrefab::const_iterator found = m_AssetToPrefab.find(parameters.asset);
    if (found == m_AssetToPrefab.end())
    {
        InstantiateError(sender, nullptr, "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project");
        return nullptr;
    }
    Korva::GameObject* prefab = found->second;
    if (prefab == nullptr)
    {
        InstantiateError(sender, nullptr, "Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* source = prefab;
    if (componentIndex != kPrefabItself)
    {
        // The index comes from the sender, whose prefab may have more components than the one
        // here, so it is checked before use.
        if (componentIndex >= prefab->GetComponentCount())
        {
            InstantiateError(sender, nullptr, "Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = prefab->GetComponentPtrAtIndex(componentIndex);
        if (source == nullptr)
        {
            InstantiateError(sender, nullptr, "Network.Instantiate sent component but found asset is not a prefab.");
            return nullptr;
        }
    }

    TempRemapTable remap(kMemTempAlloc);
    // The clone is not awake yet. Managers and view IDs are set between this and
    // AwakeAndActivateClonedObjects, so no script on it can run with a view that still has the
    // prefab's settings.
    Object* clone = InstantiateObject(*source, parameters.position, parameters.rotation, remap);
    Transform* root = TransformOf(clone);
    if (root == nullptr)
    {
        // Without a transform there are no views to set up, but the clone must still be woken
        // before it is returned.
        AwakeAndActivateClonedObjects(remap);
        return clone;
    }
    ViewList views;
    CollectNetworkViews(*root, views);
    for (size_t i = 0; i < views.size(); ++i)
    {
        // The clone's views belong to this manager from the start.
        views[i]->SetManager(this);
        // Pairs by position up to the shorter list. With 3 views and 2 IDs the first two views get
        // theirs, the third keeps what it was cloned with, and the mismatch is logged below; the
        // object is made all the same.
        if (i < viewIDs.size())
            views[i]->SetViewID(viewIDs[i]);
    }
    if (views.size() != viewIDs.size())
        InstantiateError(sender, nullptr, "Network.Instantiate received non-matching number of view id's as contained in prefab");
    AwakeAndActivateClonedObjects(remap);

    NetworkMessageInfo info;
    // The division turns thousandths into seconds: 2500 becomes 2.5.
    info.timestamp = static_cast<double>(timestamp) / 1000.0;
    info.sender = GetIndexFromSystemAddress(sender);
    info.viewID = NetworkViewID::GetUnassignedViewID();
    CallNetworkInstantiate(sender, *root, info);
    return clone;
}

// Gets no manager passed in, so it finds the one whose peer received the call; without one the
// call is dropped silently. On a server it then relays, on a client the relay step ends at once.
void NetworkManager::RPCNetworkInstantiate(RPCParameters* parameters)
{
    NetworkManager* manager = FindManagerOfPeer(parameters->recipient);
    if (manager == nullptr)
        return;
    BitStream stream;
    ReadParameters(*parameters, stream);
    uint32_t group = 0;
    const PlayerTable* sender = manager->GetPlayerEntry(parameters->sender);
    // Only the group is read here, ahead of the full unpacking, so a call for a closed group costs
    // no cloning. The order of the tests matters: the sender's entry and the range are checked
    // before the mask is read.
    if (!stream.ReadUInt32(group) || sender == nullptr || group >= 32 || (sender->mayReceiveGroups & (1u << group)) == 0)
    {
        manager->PeerInfo(parameters->sender, nullptr, "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    // Back to the start, since NetworkInstantiateImpl reads the group again as its first field.
    stream.SetReadOffset(0);
    bool refused = false;
    manager->NetworkInstantiateImpl(stream, parameters->sender, parameters->remoteTimestamp, &refused);
    if (refused)
        return;
    stream.SetReadOffset(0);
    // The buffered copy carries no view ID, so RemoveRPCs finds it by player and group.
    manager->PeformRPCRelayAll(kInstantiateRPC, 6, NetworkViewID::GetUnassignedViewID(), group, parameters->remoteTimestamp, parameters->sender, stream);
}

// ---------------------------------------------------------------------------------------------
// Network destroy

void NetworkManager::DestroyViewObject(NetworkView& view)
{
    if (Korva::GameObject* gameObject = view.GetGameObjectPtr())
        Scripting::DestroyObjectFromScripting(PPtr<Object>(gameObject), -1.0f);
}

// Destroys the local object first and then tells the others. A client tells only the server, which
// passes it on from RPCNetworkDestroy. If the view isn't found, nothing is sent.
void NetworkManager::DestroyDelayed(const NetworkViewID& viewID)
{
    if (m_DebugLevel >= 1)
        LogString(Format("Destroying object with view ID '%s'", viewID.ToString().c_str()).c_str());
    NetworkView* view = ViewIDToNetworkView(viewID);
    if (view == nullptr)
    {
        ErrorString("Couldn't destroy object because the associate network view was not found");
        return;
    }
    // Read before the destroy, because the view may not be used after it, while the group is still
    // needed for sending.
    const uint32_t group = view->GetGroup();
    DestroyViewObject(*view);
    // The scratch stream is shared by the manager, so it is emptied before each use and must not
    // be relied on once other code has run.
    m_ScratchStream->Reset();
    viewID.Write(*m_ScratchStream);
    if (!IsClient())
        BroadcastRPC(kDestroyRPC, m_ScratchStream, kPriorityHigh, kUnassignedSystemAddress, nullptr, group);
    else if (const PlayerTable* server = GetPlayerEntry(0))
    {
        // Copied so that the call doesn't depend on a pointer into the player table.
        const PlayerTable target = *server;
        PerformRPCSpecificTarget(kDestroyRPC, target, *m_ScratchStream, group);
    }
}

// Checks the sender, then the view ID, then the ownership, and only then touches an object. The
// RPC buffer is left alone here: taking a buffered instantiate out is up to RemoveRPCs.
void NetworkManager::RPCNetworkDestroy(RPCParameters* parameters)
{
    NetworkManager* manager = FindManagerOfPeer(parameters->recipient);
    if (manager == nullptr)
        return;
    // A server takes destroys from its players, a client from its server only.
    const bool fromPeerWhoMayDestroy = manager->IsServer() ? manager->GetPlayerEntry(parameters->sender) != nullptr : manager->IsClient() && parameters->sender == manager->m_ServerAddress;
    if (!fromPeerWhoMayDestroy)
    {
        manager->PeerError(parameters->sender, "A network destroy from %s, which is not %s, was dropped.", parameters->sender.ToString().c_str(), manager->IsServer() ? "a player" : "the server");
        return;
    }
    BitStream stream;
    ReadParameters(*parameters, stream);
    NetworkViewID viewID;
    if (!viewID.Read(stream))
    {
        manager->PeerError(parameters->sender, "A network destroy from %s has no view ID; dropped.", parameters->sender.ToString().c_str());
        return;
    }
    manager->NetworkLog(nullptr, "Network destroying view ID '%s'", viewID.ToString().c_str());
    if (manager->IsServer())
    {
        // Only a view's owner may destroy it for everybody.
        const int sender = manager->GetIndexFromSystemAddress(parameters->sender);
        if (sender == -1 || manager->GetNetworkViewIDOwner(viewID) != sender)
        {
            manager->PeerError(parameters->sender, "Player %d may not destroy view ID '%s', which it does not own; the destroy was dropped.", sender, viewID.ToString().c_str());
            return;
        }
    }
    // Stays 0 when the view isn't found. The server still passes the destroy on, since clients may
    // have the object even if the server doesn't.
    uint32_t group = 0;
    if (NetworkView* view = manager->ViewIDToNetworkView(viewID, parameters->sender))
    {
        group = view->GetGroup();
        manager->DestroyViewObject(*view);
    }
    else
        manager->PeerError(parameters->sender, "Couldn't perform remote Network.Destroy because the network view '%s' could not be located.", viewID.ToString().c_str());
    if (manager->IsServer())
    {
        stream.SetReadOffset(0);
        // The sender is left out, having destroyed its own copy in DestroyDelayed before sending.
        manager->BroadcastRPC(kDestroyRPC, &stream, kPriorityHigh, parameters->sender, nullptr, group);
    }
}

// A server may do this for any player, a client only for itself; the server would drop a client's
// destroys of other players' views anyway.
void NetworkManager::DestroyPlayerObjects(int playerID)
{
    if (IsClient() && playerID != m_PlayerID)
    {
        NetworkError(nullptr, "A client can only destroy his own player objects, %d is a remote player", playerID);
        return;
    }
    NetworkInfo(nullptr, "Destroying objects belonging to player %d", playerID);
    // The IDs first: destroying takes views out of the lists being walked.
    std::vector<NetworkViewID, stl_allocator<NetworkViewID, kMemTempAllocId> > owned;
    // A view is in one of two lists, depending on whether it is synchronized, so both are
    // searched.
    for (List<NetworkView>* views : { &m_SyncedViews, &m_NonSyncedViews })
        for (ListNode<NetworkView>* node = views->begin(); node != views->end(); node = node->GetNext())
            if (GetNetworkViewIDOwner(node->GetData()->GetViewID()) == playerID)
                owned.push_back(node->GetData()->GetViewID());
    // Each ID is looked up afresh in DestroyDelayed, so a view that went away with an earlier
    // object ends in a logged error, not in a dangling pointer.
    for (const NetworkViewID& viewID : owned)
        DestroyDelayed(viewID);
    if (owned.empty())
        LogString(Format("No objects for the given player ID were deleted %d", playerID).c_str());
}
