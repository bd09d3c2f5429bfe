// Channel groups: the tree the mixer walks from the master group, each group's volume, mute
// and pause, the head unit whose outputs can be disconnected to silence a group, and the chain
// of DSP units at its head.
#include "External/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cstring>

namespace
{
// Keeps a tree of channel groups consistent from both ends: a child's parent pointer and its
// parent's children array change together, while a separate doubly linked list from kit->groups
// registers the groups with the kit. Playing slots hang off a group by index, from firstSlot
// through nextInGroup until a negative index. A new group starts below the master, addGroup moves
// it, and release hands its slots and children on before the object goes. The ancestor test stops
// addGroup from closing a loop that an upward walk could never leave.
bool GroupIsAncestor(const AudioKit::GroupObject* candidate, const AudioKit::GroupObject* group)
{
    // The walk starts at the group itself, so a group counts as its own ancestor and cannot be
    // added to itself.
    for (const AudioKit::GroupObject* at = group; at != nullptr; at = at->parent)
        if (at == candidate)
            return true;
    return false;
}
}

namespace FMOD
{
using namespace AudioKit;

FMOD_RESULT System::getMasterChannelGroup(ChannelGroup** channelgroup)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (channelgroup == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *channelgroup = kit->master;
    return kit->master != nullptr ? FMOD_OK : FMOD_ERR_UNINITIALIZED;
}

FMOD_RESULT System::createChannelGroup(const char* name, ChannelGroup** channelgroup)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (channelgroup == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *channelgroup = nullptr;
    // The caller's pointer is already null here, so a failed allocation leaves no stale handle
    // behind.
    GroupObject* group = New<GroupObject>();
    if (group == nullptr)
        return FMOD_ERR_MEMORY;
    group->kit = kit;
    group->head.kit = kit;
    // The head is a member of the group, not a unit of its own. headOf marks it, so that
    // DSP::release and DSP::remove refuse it and DSP::disconnectAll can find the group.
    group->head.headOf = group;
    if (name != nullptr)
        strncpy(group->name, name, sizeof(group->name) - 1);
    // A new group hangs below the master group until it is added elsewhere.
    if (kit->master != nullptr)
    {
        group->parent = kit->master;
        kit->master->children.push_back(group);
    }
    // The group goes in at the front of the kit's list, and the old first entry needs its back
    // link set before kit->groups moves on.
    group->next = kit->groups;
    if (kit->groups != nullptr)
        kit->groups->previous = group;
    kit->groups = group;
    *channelgroup = group;
    return FMOD_OK;
}

// Removes the group but keeps what was in it: playing slots move to the master, child groups to
// the parent, and DSP units stay alive without an owner. The master itself is refused.
FMOD_RESULT ChannelGroup::release()
{
    GroupObject* group = GroupOf(this);
    // The kit is read into a local because its lock must still be reachable when the guard
    // unlocks, after the group has been deleted.
    Kit* kit = group->kit;
    KitLock lock(kit->lock);
    if (group->isMaster)
        return FMOD_ERR_INVALID_PARAM;
    // The loop rereads firstSlot, so it ends only because relinking a slot to the master takes it
    // off this group's list.
    while (group->firstSlot >= 0)
        kit->LinkSlot(group->firstSlot, kit->master);
    // The parent is fixed before the group is detached further down. A group without one passes
    // its children to the master.
    GroupObject* parent = group->parent != nullptr ? group->parent : kit->master;
    while (!group->children.empty())
    {
        // Taking children from the back means they reach the parent in reverse: A, B, C are
        // appended there as C, B, A.
        GroupObject* child = group->children.back();
        kit->DetachGroup(*child);
        if (parent != nullptr)
        {
            child->parent = parent;
            parent->children.push_back(child);
        }
    }
    kit->DetachGroup(*group);
    // Units on the chain are not released with the group. Clearing their owner keeps a later
    // DSP::remove from reaching into the deleted group's chain.
    for (DspObject* dsp : group->chain)
        dsp->chainOwner = nullptr;
    if (group->previous != nullptr)
        group->previous->next = group->next;
    else if (kit->groups == group)
        kit->groups = group->next;
    if (group->next != nullptr)
        group->next->previous = group->previous;
    Delete(group);
    return FMOD_OK;
}

// The negated comparison also refuses NaN, which a test for volume < 0 would let through. A
// refused value leaves the old volume; 1.5 is accepted and stored as 1.0.
FMOD_RESULT ChannelGroup::setVolume(float volume)
{
    GroupObject* group = GroupOf(this);
    KitLock lock(group->kit->lock);
    if (!(volume >= 0.0f))
        return FMOD_ERR_INVALID_PARAM;
    group->volume = std::min(volume, 1.0f);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getVolume(float* volume)
{
    GroupObject* group = GroupOf(this);
    KitLock lock(group->kit->lock);
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *volume = group->volume;
    return FMOD_OK;
}

// Sets this group's own flag and leaves the flags of its children alone, so getMute on a child
// does not show that its parent is muted.
FMOD_RESULT ChannelGroup::setMute(bool mute)
{
    GroupObject* group = GroupOf(this);
    KitLock lock(group->kit->lock);
    group->mute = mute;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getMute(bool* mute)
{
    GroupObject* group = GroupOf(this);
    KitLock lock(group->kit->lock);
    if (mute == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *mute = group->mute;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setPaused(bool paused)
{
    GroupObject* group = GroupOf(this);
    KitLock lock(group->kit->lock);
    group->paused = paused;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getPaused(bool* paused)
{
    GroupObject* group = GroupOf(this);
    KitLock lock(group->kit->lock);
    if (paused == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *paused = group->paused;
    return FMOD_OK;
}

// Moves a group, with everything below it, under this one. Success also reconnects its output,
// which undoes an earlier disconnectAll on its head.
FMOD_RESULT ChannelGroup::addGroup(ChannelGroup* child)
{
    GroupObject* group = GroupOf(this);
    Kit* kit = group->kit;
    KitLock lock(kit->lock);
    if (child == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GroupObject* added = GroupOf(child);
    // With B below A, B->addGroup(A) walks up from B, meets A and is refused, since A would
    // otherwise end up below itself.
    if (added->kit != kit || added->isMaster || GroupIsAncestor(added, group))
        return FMOD_ERR_INVALID_PARAM;
    // A group that is already a child keeps its place, so it cannot appear twice in the array.
    if (added->parent != group)
    {
        kit->DetachGroup(*added);
        added->parent = group;
        group->children.push_back(added);
    }
    added->outputConnected = true;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getParentGroup(ChannelGroup** parent)
{
    GroupObject* group = GroupOf(this);
    KitLock lock(group->kit->lock);
    if (parent == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *parent = group->parent;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getNumGroups(int* numgroups)
{
    GroupObject* group = GroupOf(this);
    KitLock lock(group->kit->lock);
    if (numgroups == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *numgroups = (int)group->children.size();
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getGroup(int index, ChannelGroup** child)
{
    GroupObject* group = GroupOf(this);
    KitLock lock(group->kit->lock);
    if (child == nullptr || index < 0 || index >= (int)group->children.size())
        return FMOD_ERR_INVALID_PARAM;
    *child = group->children[(size_t)index];
    return FMOD_OK;
}

// Walks the slot list to count, so the cost grows with the number of channels. Channels in child
// groups are not included.
FMOD_RESULT ChannelGroup::getNumChannels(int* numchannels)
{
    GroupObject* group = GroupOf(this);
    Kit* kit = group->kit;
    KitLock lock(kit->lock);
    if (numchannels == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    int count = 0;
    for (int index = group->firstSlot; index >= 0; index = kit->slots[index].nextInGroup)
        ++count;
    *numchannels = count;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getName(char* name, int namelen)
{
    GroupObject* group = GroupOf(this);
    KitLock lock(group->kit->lock);
    if (name == nullptr || namelen <= 0)
        return FMOD_ERR_INVALID_PARAM;
    CopyName(group->name, name, namelen);
    return FMOD_OK;
}

// The pointer leads into the group object, so it must not be used after the group is released.
FMOD_RESULT ChannelGroup::getDSPHead(DSP** dsp)
{
    GroupObject* group = GroupOf(this);
    KitLock lock(group->kit->lock);
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *dsp = &group->head;
    return FMOD_OK;
}

// Appends the unit to the end of the chain, taking it out of another group's chain first, since a
// unit has one owner. The connection handed back is the unit itself.
FMOD_RESULT ChannelGroup::addDSP(DSP* dsp, void** connection)
{
    GroupObject* group = GroupOf(this);
    Kit* kit = group->kit;
    KitLock lock(kit->lock);
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    DspObject* unit = DspOf(dsp);
    // Refuses a unit of another kit, a group's head, and a unit that is playing in a slot of its
    // own.
    if (unit->kit != kit || unit->headOf != nullptr || unit->playingSlot >= 0)
        return FMOD_ERR_DSP_CONNECTION;
    // remove() takes the kit's lock again while it is held here, so the lock has to allow the same
    // thread in twice.
    unit->remove();
    group->chain.push_back(unit);
    unit->chainOwner = group;
    Put(connection, unit);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setUserData(void* userdata)
{
    GroupObject* group = GroupOf(this);
    KitLock lock(group->kit->lock);
    group->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getUserData(void** userdata)
{
    GroupObject* group = GroupOf(this);
    KitLock lock(group->kit->lock);
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = group->userData;
    return FMOD_OK;
}

// Copies the newest numvalues frames of one channel, oldest first, out of the kit's ring of
// interleaved output. The ring belongs to the kit as a whole, so groups other than the master are
// refused.
FMOD_RESULT ChannelGroup::getWaveData(float* wavearray, int numvalues, int channeloffset)
{
    GroupObject* group = GroupOf(this);
    Kit* kit = group->kit;
    KitLock lock(kit->lock);
    if (!group->isMaster)
        return FMOD_ERR_UNSUPPORTED;
    const int historyFrames = (int)(kit->history.Size() / kit->outputChannels);
    if (wavearray == nullptr || numvalues <= 0 || numvalues > historyFrames || channeloffset < 0 || channeloffset >= kit->outputChannels)
        return FMOD_ERR_INVALID_PARAM;
    for (int i = 0; i < numvalues; ++i)
    {
        // With 1000 frames of history, historyWrite at 10 and 30 values wanted, i = 0 reads frame
        // 980 and i = 29 reads frame 9, just before the write position. Adding historyFrames keeps
        // the dividend from going negative, which the limit on numvalues guarantees.
        const int frame = ((int)kit->historyWrite - numvalues + i + historyFrames) % historyFrames;
        wavearray[i] = kit->history.Data()[(size_t)frame * kit->outputChannels + channeloffset];
    }
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getSpectrum(float* spectrumarray, int numvalues, int channeloffset, FMOD_DSP_FFT_WINDOW windowtype)
{
    return SpectrumOfWaveData(*this, spectrumarray, numvalues, channeloffset, windowtype);
}
}
