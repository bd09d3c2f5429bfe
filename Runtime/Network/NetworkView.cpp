// NetworkView's registration, its stored form, the per-player-slot scope and initial-state
// bits, and the sending and taking of its observed component's state. Its remote procedure
// calls are in NetworkViewRPC.cpp.
#include "Runtime/Network/NetworkView.h"

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/TransportPeer.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/PackStateSpecialized.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using namespace UDPTransport;

namespace
{
// The result of Classify. Pack and Unpack both switch on it, so sender and receiver pick the
// serializer by the same rule.
enum ObservedKind
{
    kObservedNone,
    kObservedRigidbody,
    kObservedTransform,
    kObservedAnimation,
    kObservedScript,
    kObservedUnsupported
};

// Tests by derivation, so a subclass is handled as its base kind: any script class derived from
// MonoBehaviour gives kObservedScript. A null component is kept apart from an unsupported one
// because Pack reports only the latter as an error.
ObservedKind Classify(const Object* observed)
{
    if (observed == nullptr)
        return kObservedNone;
    const int classID = observed->GetClassID();
    if (IsDerivedFrom(classID, kRigidbodyClassID))
        return kObservedRigidbody;
    if (IsDerivedFrom(classID, kTransformClassID))
        return kObservedTransform;
    if (IsDerivedFrom(classID, kAnimationClassID))
        return kObservedAnimation;
    if (IsDerivedFrom(classID, kMonoBehaviourClassID))
        return kObservedScript;
    return kObservedUnsupported;
}

const char* ScopeWord(bool inScope)
{
    return inScope ? "in" : "out of";
}

// A line a peer's state message causes: through the manager's limiter, or straight to the log
// for a view without a manager.
void StateLine(NetworkManager* manager, const SystemAddress& from, bool error, const Object* context, const char* format, ...) __attribute__((format(printf, 5, 6)));
void StateLine(NetworkManager* manager, const SystemAddress& from, bool error, const Object* context, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Exactly one branch reads args, because a va_list that has been consumed cannot be read again
    // without a copy.
    if (manager != nullptr)
        manager->PeerLineV(from, error, context, format, args);
    else
    {
        const std::string text = VFormat(format, args);
        if (error)
            ErrorStringObject(text.c_str(), context);
        else
            LogStringObject(text.c_str(), context);
    }
    va_end(args);
}
} // namespace

// The two nodes let a view sit in two lists at once: m_AllNode in the list of all views, m_Node in
// either the synchronized or the non-synchronized one.
NetworkView::NetworkView(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Node(this)
    , m_AllNode(this)
    , m_LastSentState(stl_allocator<uint8_t, kMemNetworkId>())
    , m_LastReceivedState(stl_allocator<uint8_t, kMemNetworkId>())
    , m_InitState(MemLabelId(kMemNetworkId))
    , m_Scope(MemLabelId(kMemNetworkId))
{
}

// Registered below as the class's clean-up hook, so it has to exist although there is nothing to
// free.
void NetworkView::CleanupClass()
{
}

// A manager set on the view itself wins over the global one. The result can be null, and the
// callers here test for that before using it.
NetworkManager* NetworkView::GetManager() const
{
    return m_Manager != nullptr ? m_Manager : GetNetworkManagerPtr();
}

void NetworkView::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NetworkManager* manager = GetManager();
    if (manager == nullptr)
        return;
    // Awaking can happen more than once for the same object; the test keeps the node from being
    // added a second time.
    if (!m_AllNode.IsInList())
        manager->AddAllNetworkView(m_AllNode);
    // Scene views of a loaded level are addressed under the level the game runs now.
    if ((mode & kAwakeLoadedFromDisk) != 0 && m_ViewID.IsSceneID())
        m_ViewID.ReplaceLevelPrefix(static_cast<uint32_t>(manager->GetLevelPrefix()));
}

void NetworkView::Reset()
{
    Super::Reset();
    // An observed component that still resolves is kept. Otherwise the view falls back to the
    // Transform of its own game object, and without a game object the field stays as it is.
    if (Object::IDToPointer(m_Observed.GetInstanceID()) != nullptr)
        return;
    if (Korva::GameObject* gameObject = GetGameObjectPtr())
        m_Observed = static_cast<Korva::Component*>(gameObject->QueryComponentImplementation(kTransformClassID));
}

// The list is chosen from m_StateSynchronization at the moment of the call; changing the mode
// later does not move the node by itself.
void NetworkView::AddToManager()
{
    NetworkManager* manager = GetManager();
    if (manager == nullptr)
        return;
    if (m_StateSynchronization != kStateSyncOff)
        manager->AddNetworkView(m_Node);
    else
        manager->AddNonSyncNetworkView(m_Node);
}

// One call serves both lists, as m_Node is in at most one of them. The view stays in the list of
// all views, which uses m_AllNode.
void NetworkView::RemoveFromManager()
{
    m_Node.RemoveFromList();
}

Korva::Component* NetworkView::GetObserved() const
{
    return m_Observed;
}

void NetworkView::SetGroup(uint32_t group)
{
    // The parameter is unsigned, so a negative number from a caller arrives as a huge one and is
    // refused too: -1 becomes 4294967295. A refused group leaves the old one in place.
    if (group >= 32)
    {
        ErrorStringObject("Groups must be between 0 and 31.", this);
        return;
    }
    m_Group = group;
}

// Derives the owner from the new ID: this machine if it allocated the ID while connected,
// otherwise the address the server finds for the ID's owner, otherwise unassigned. Without a
// manager only the ID is stored, and owner and scope stay as they were.
void NetworkView::SetViewID(const NetworkViewID& viewID)
{
    NetworkManager* manager = GetManager();
    if (manager != nullptr)
    {
        manager->NetworkLog(this, "Assigning a view ID: old view ID '%s', new view ID '%s'\n", m_ViewID.ToString().c_str(), viewID.ToString().c_str());
        // No owner is the unassigned address, the form the manager's checks test for.
        if (manager->GetPeerType() != 0 && manager->WasViewIdAllocatedByMe(viewID))
            m_OwnerAddress = manager->GetPlayerAddress();
        else if (manager->IsServer())
            m_OwnerAddress = manager->GetSystemAddressFromIndex(manager->GetNetworkViewIDOwner(viewID));
        else
            m_OwnerAddress = kUnassignedSystemAddress;
        // Gives each slot in use a scope bit and keeps the existing ones. With two bits stored and
        // four slots in use, bits 2 and 3 are added as in scope.
        const size_t slots = manager->GetUsedInitIndices().size();
        if (m_Scope.size() < slots)
            m_Scope.resize(slots, true);
    }
    // Assigned last, so the log line above can still show the old ID.
    m_ViewID = viewID;
}

// ---------------------------------------------------------------------------------------------
// Player slots

void NetworkView::SetScope(int slot, bool inScope)
{
    // -1 stands for a player without a slot. Cast to size_t it would ask for an enormous resize,
    // so it has to be stopped here.
    if (slot < 0)
        return;
    NetworkManager* manager = GetManager();
    const size_t bit = static_cast<size_t>(slot);
    // Taken before the resize, since afterwards the log could no longer tell a new slot from a
    // known one.
    const bool grown = bit >= m_Scope.size();
    if (grown)
        m_Scope.resize(bit + 1);
    if (inScope)
        m_Scope.set(bit);
    else
        m_Scope.reset(bit);
    if (manager != nullptr)
        manager->NetworkInfo(this, grown ? "New scope index %d is now %s scope for %s" : "Scope index %d is now %s scope for %s", slot, ScopeWord(inScope), m_ViewID.ToString().c_str());
}

// Not a pure query: a slot beyond the stored bits is entered as in scope and reported so, which
// means a player nobody has set a scope for receives state. A negative slot is never in scope.
bool NetworkView::CheckScope(int slot)
{
    if (slot < 0)
        return false;
    if (static_cast<size_t>(slot) < m_Scope.size())
        return m_Scope.test(static_cast<size_t>(slot));
    SetScope(slot, true);
    return true;
}

// Takes a player index, which is not the slot. The player's table entry translates it through
// initIndex, and an entry that has no slot yet is treated like an unknown player.
bool NetworkView::SetPlayerScope(int player, bool inScope)
{
    NetworkManager* manager = GetManager();
    const PlayerTable* entry = manager != nullptr ? manager->GetPlayerEntry(player) : nullptr;
    if (entry == nullptr || entry->initIndex == -1)
    {
        const std::string text = Format("Player index %d not found when setting scope in network view %s", player, m_ViewID.ToString().c_str());
        if (manager != nullptr)
            manager->NetworkError(this, "%s", text.c_str());
        else
            ErrorStringObject(text.c_str(), this);
        return false;
    }
    SetScope(entry->initIndex, inScope);
    return true;
}

// A slot past the end of the set reads as not sent, so the set need not be sized in advance. The
// order of the tests matters: the range checks must come before the bit is read.
bool NetworkView::GetInitStateStatus(int slot) const
{
    return slot >= 0 && static_cast<size_t>(slot) < m_InitState.size() && m_InitState.test(static_cast<size_t>(slot));
}

void NetworkView::SetInitState(int slot, bool sent)
{
    if (slot < 0)
        return;
    const size_t bit = static_cast<size_t>(slot);
    if (bit >= m_InitState.size())
    {
        // A missing bit already reads as not sent, so clearing it needs no growth.
        if (!sent)
            return;
        m_InitState.resize(bit + 1);
        m_InitState.set(bit);
        return;
    }
    if (sent)
        m_InitState.set(bit);
    else
        m_InitState.reset(bit);
    if (NetworkManager* manager = GetManager())
        manager->NetworkInfo(this, "Initial state being sent to index %d", slot);
}

void NetworkView::ClearInitStateAndOwner()
{
    // With no bits left each slot reads as not sent, so the next Send gives every player it
    // reaches a full initial state. The scope bits are kept.
    m_InitState.resize(0);
    m_OwnerAddress = kUnassignedSystemAddress;
}

// ---------------------------------------------------------------------------------------------
// State

bool NetworkView::Pack(BitStream& stream, PackState* newState, const uint8_t* previousState, int previousLength, int messageID)
{
    NetworkManager* manager = GetManager();
    Korva::Component* observed = GetObserved();
    const ObservedKind kind = Classify(observed);

    // Send packs an update and then an initial state into the same stream, so the earlier message
    // has to be dropped here.
    stream.Reset();
    StateMessageHeader header;
    // Set only on a client that uses the proxy. The server's relayed messages are marked by the
    // prefix SendPacket writes instead.
    header.viaProxy = manager != nullptr && manager->GetUseProxy() && manager->IsClient();
    header.timestamp = manager != nullptr ? manager->GetTimestamp() : 0;
    header.initial = messageID == kStateInitial;
    header.viewID = m_ViewID;
    if (!WriteStateMessageHeader(stream, header))
        return false;

    // The last argument selects writing; Unpack passes true for reading. With a null previousState
    // and length 0 there is no base to compare with, as for an initial state or a mode without
    // deltas.
    BitstreamPacker packer(stream, newState, previousState, previousLength, false);
    NetworkMessageInfo info;
    info.viewID = m_ViewID;
    // The result of the serializer is returned as it is, and Send skips the update when it is
    // false.
    switch (kind)
    {
        case kObservedRigidbody: return SerializeRigidbody(*static_cast<Rigidbody*>(observed), packer);
        case kObservedTransform: return PackTransform(*static_cast<Transform*>(observed), packer);
        case kObservedAnimation: return SerializeAnimation(*static_cast<Animation*>(observed), packer);
        case kObservedScript: return SerializeMono(*static_cast<MonoBehaviour*>(observed), packer, info);
        case kObservedUnsupported:
        {
            const std::string text = Format("Network View synchronization of  %s is not supported. Pack the state manually from a script.", observed->GetClassName());
            if (manager != nullptr)
                manager->NetworkError(this, "%s", text.c_str());
            else
                ErrorStringObject(text.c_str(), this);
            return false;
        }
        case kObservedNone:
        default: return false;
    }
}

bool NetworkView::SendPacket(NetworkManager& manager, const PlayerTable& player, const BitStream& stream, bool initial)
{
    TransportPeer* peer = manager.GetPeer();
    // The condition covers the whole "or": an initial state is reliable and ordered in any mode,
    // and so are deltas, because each builds on the one before. Other updates are sequenced, so a
    // late one is discarded in favour of the newer.
    const PacketReliability reliability = initial || m_StateSynchronization == kReliableDeltaCompressed ? kReliableOrdered : kUnreliableSequenced;
    if (!player.relayed)
    {
        if (peer->Send(&stream, kPriorityHigh, reliability, 0, player.playerAddress, false))
            return true;
        // Every view fails so at each send while the player's queue is full: once per window.
        manager.PeerLine(player.playerAddress, true, this, initial ? "Failed to send initial update" : "Failed to send state update");
        return false;
    }
    // A relayed player is not reached directly: the message goes to the proxy's address, and the
    // prefix carries the player's address for forwarding.
    BitStream wrapped;
    WriteProxyPrefix(wrapped, kProxyToClient, player.playerAddress);
    // Copies the exact number of bits and not whole bytes, so a stream of 77 bits adds 77 and no
    // padding.
    wrapped.WriteBits(stream.GetData(), static_cast<uint32_t>(stream.GetNumberOfBitsUsed()), false);
    if (!peer->Send(&wrapped, kPriorityHigh, reliability, 0, manager.GetProxyAddress(), false))
    {
        manager.PeerLine(player.playerAddress, true, this, initial ? "Failed to send relayed initial update" : "Failed to send relayed state update");
        return false;
    }
    manager.NetworkLog(this, initial ? "Sending initial state relay message through proxy, destination is %s" : "Sending state update relay message through proxy, destination is %s",
        player.playerAddress.ToString().c_str());
    return true;
}

// Sorts the players into those who already hold an initial state and those who need one, then
// packs at most one message per group and sends the same bytes to the whole group. If A and B are
// known and C is new, A and B get an update, C gets an initial state, and from the next call on
// all three share one update.
void NetworkView::Send(NetworkManager& manager, const SystemAddress& target, bool broadcast)
{
    // A copy: sends may reach scripts, and scripts may change the table.
    const NetworkManager::PlayerAddresses players = manager.GetPlayerAddresses();
    std::vector<const PlayerTable*, stl_allocator<const PlayerTable*, kMemTempAllocId> > updates, initials;
    for (const PlayerTable& player : players)
    {
        // In a broadcast the target is the one player left out; otherwise it is the only one
        // addressed. On a client the test below lets listed players through regardless of this and
        // of the group check.
        const bool addressed = broadcast ? player.playerAddress != target : player.playerAddress == target;
        // A leaving player stays listed while scripts hear of it, but gets nothing more.
        if (player.isDisconnected || !((addressed && manager.MaySendToPlayer(player.playerAddress, static_cast<int>(m_Group))) || manager.IsClient()))
            continue;
        const int slot = player.initIndex;
        if (!CheckScope(slot))
            continue;
        if (GetInitStateStatus(slot))
            updates.push_back(&player);
        else
        {
            initials.push_back(&player);
            // Marked before anything is sent. A failed send further down clears the bit again, so
            // the next call retries with an initial state.
            SetInitState(slot, true);
        }
    }

    const bool delta = m_StateSynchronization == kReliableDeltaCompressed;
    BitStream stream;
    if (!updates.empty())
    {
        PackState newState(stl_allocator<uint8_t, kMemNetworkId>{});
        // One base, m_LastSentState, serves all players, which is why a single packed delta fits
        // everyone in the group. It holds only as long as each of them received the previous
        // message.
        const bool changed = delta ? Pack(stream, &newState, m_LastSentState.data(), static_cast<int>(m_LastSentState.size()), kStateUpdate)
                                   : Pack(stream, nullptr, nullptr, 0, kStateUpdate);
        if (changed)
        {
            for (const PlayerTable* player : updates)
            {
                // A lost delta would leave the player on a base it never had: it starts
                // again from a fresh initial state.
                if (!SendPacket(manager, *player, stream, false) && delta)
                    SetInitState(player->initIndex, false);
            }
            manager.NetworkLog(this, "Sending generic state update, broadcast %s, view ID '%s'\n", broadcast ? "on" : "off", m_ViewID.ToString().c_str());
            // Done only when something was sent, so the base keeps matching what the players hold.
            // In a mode without deltas newState is empty and the base is emptied.
            m_LastSentState.swap(newState);
        }
    }
    // Runs after the updates on purpose. Replacing the base first would pack the update against a
    // state the older players were never sent.
    if (!initials.empty())
    {
        PackState newState(stl_allocator<uint8_t, kMemNetworkId>{});
        // Packed without a base, because the receiver clears its own on an initial state. The
        // result becomes the base for the next delta.
        if (delta)
            Pack(stream, &newState, nullptr, 0, kStateInitial);
        else
            Pack(stream, nullptr, nullptr, 0, kStateInitial);
        for (const PlayerTable* player : initials)
        {
            // Clearing the bit puts the player back among the initials at the next call, in every
            // mode; a failed update does so only for deltas.
            if (!SendPacket(manager, *player, stream, true))
                SetInitState(player->initIndex, false);
        }
        manager.NetworkLog(this, "Sending generic initial state update, broadcast %s, view ID '%s'\n", broadcast ? "on" : "off", m_ViewID.ToString().c_str());
        m_LastSentState.swap(newState);
    }
}

// The receiving side of Pack, called with the stream after its header. m_LastReceivedState mirrors
// the sender's m_LastSentState, and a delta can be read correctly only while the two agree.
void NetworkView::Unpack(BitStream& stream, const NetworkMessageInfo& info, int messageID, const SystemAddress& from)
{
    NetworkManager* manager = GetManager();
    const bool delta = m_StateSynchronization == kReliableDeltaCompressed;
    if (messageID == kStateInitial)
    {
        m_HasReceivedInitialState = true;
        // The sender packed this message without a base, so an old one must not be applied to it.
        m_LastReceivedState.clear();
    }
    else if (delta && !m_HasReceivedInitialState)
    {
        // A peer causes this, and the two lines below, with every message it sends.
        StateLine(manager, from, true, this, "Received state update for view ID %s but no initial state has ever been sent. Ignoring message.\n", m_ViewID.ToString().c_str());
        return;
    }

    PackState newState(m_LastReceivedState.size(), 0, stl_allocator<uint8_t, kMemNetworkId>{});
    // Outside delta mode the packer gets neither a base nor a place to record the new state, and
    // reads the values as they come.
    BitstreamPacker packer(stream, delta ? &newState : nullptr, delta ? m_LastReceivedState.data() : nullptr, delta ? static_cast<int>(m_LastReceivedState.size()) : 0, true);
    Korva::Component* observed = GetObserved();
    // SerializeMono works on a copy, so the caller's info stays unchanged.
    NetworkMessageInfo received = info;
    switch (Classify(observed))
    {
        case kObservedNone:
            StateLine(manager, from, false, this, "Receiving state for an object whose network view exists but the observed object no longer exists");
            break;
        case kObservedRigidbody: SerializeRigidbody(*static_cast<Rigidbody*>(observed), packer); break;
        case kObservedTransform: UnpackTransform(*static_cast<Transform*>(observed), packer); break;
        case kObservedAnimation: SerializeAnimation(*static_cast<Animation*>(observed), packer); break;
        case kObservedScript: SerializeMono(*static_cast<MonoBehaviour*>(observed), packer, received); break;
        case kObservedUnsupported:
            StateLine(manager, from, true, this, "Network View synchronization error. Received packet but the observed class is not supported as a synchronization type");
            break;
    }
    if (manager != nullptr)
        manager->NetworkLog(this, "Received state update for view ID %s\n", m_ViewID.ToString().c_str());
    // The state just read becomes the base for the next delta. Other modes drop the base, as Send
    // does on its side.
    if (delta)
        m_LastReceivedState.swap(newState);
    else
        m_LastReceivedState.clear();
}

IMPLEMENT_CLASS(NetworkView)
IMPLEMENT_OBJECT_SERIALIZE(NetworkView)

IMPLEMENT_REGISTER_CLASS(NetworkView, &NetworkView::InitializeClass, nullptr, &NetworkView::CleanupClass)
