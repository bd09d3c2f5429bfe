// The system object: its settings, the choice and start of its output, the channel pool with
// its handles, the mixer and stream threads of real-time outputs, update, the clock, figures of
// CPU and memory, and the registry that turns a channel handle back into its system.
#include "External/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cstring>

namespace
{
// An entry is free when its kit is null. Its id then stays behind as a leftover, so a search has
// to test the pointer as well as the id.
struct KitEntry
{
    uint16_t id;
    AudioKit::Kit* kit;
};

// The limit on systems that exist at once. Past it RegisterKit gives 0 and FMOD_System_Create
// fails with FMOD_ERR_MEMORY.
const int kMaxKits = 64;
// Guards the entries and the serial below. It is separate from the lock of a kit, since a handle
// must find its kit before that kit's lock can be taken.
std::mutex gKitRegistryLock;
KitEntry gKitEntries[kMaxKits];
// The id given out last. Zero is never given, as it stands for failure and is what a null channel
// handle carries.
uint16_t gKitSerial = 0;
FMOD_DEBUGLEVEL gKitDebugLevel = 0;
const unsigned int kHistoryFrames = 16384;

// A quarter of the time a block lasts, kept between 1 and 20 ms. Blocks of 1024 frames at 48000 Hz
// last 21.3 ms and give 5.3 ms; 64 frames at 192000 Hz would give 0.08 ms and are raised to 1 ms,
// while 8192 frames at 8000 Hz would give 256 ms and are cut to 20 ms.
double SystemWaitSeconds(const AudioKit::Kit& kit)
{
    return std::clamp((double)kit.blockFrames / kit.sampleRate / 4.0, 0.001, 0.02);
}

// Asks the output how many blocks it wants, mixes and writes that many, and sleeps for a part of a
// block when it wants none. Two locks are in play: wakeLock covers only the stop flag and the
// sleep, kit.lock covers the mixing.
void* MixerThreadMain(void* argument)
{
    AudioKit::Kit& kit = *static_cast<AudioKit::Kit*>(argument);
    pthread_setname_np(pthread_self(), "AudioKit Mixer");
    // Worked out once, which is enough because the block size and the rate cannot be changed while
    // the system is initialised.
    const auto wait = std::chrono::duration<double>(SystemWaitSeconds(kit));
    for (;;)
    {
        {
            // Tested on each round and not just in the sleep below, so the thread also stops when
            // the output keeps asking for blocks.
            std::unique_lock<std::mutex> wakeLock(kit.wakeLock);
            if (kit.stopThreads)
                break;
        }
        const int wanted = kit.output->BlocksWanted();
        if (wanted <= 0)
        {
            std::unique_lock<std::mutex> wakeLock(kit.wakeLock);
            // The condition looks at the stop flag alone, so a wake meant for the stream thread
            // does not cut this sleep short, but StopThreads does.
            kit.wake.wait_for(wakeLock, wait, [&kit] { return kit.stopThreads; });
            continue;
        }
        for (int i = 0; i < wanted; ++i)
        {
            {
                // Taken anew for each block, so calls from other threads can get in between two
                // blocks. The write to the output happens after the lock is dropped, so a slow
                // device does not hold those calls up.
                AudioKit::KitLock lock(kit.lock);
                kit.MixBlock(kit.masterBlock.Data());
            }
            kit.output->Write(kit.masterBlock.Data(), kit.blockFrames);
        }
        // Lets the stream thread look at streamsWanted now that blocks have been used up, without
        // waiting out its 10 ms.
        kit.wake.notify_all();
    }
    return nullptr;
}

// Refills the streams when the flag asks for it, and at least about every 10 ms even when nothing
// does.
void* StreamThreadMain(void* argument)
{
    AudioKit::Kit& kit = *static_cast<AudioKit::Kit*>(argument);
    pthread_setname_np(pthread_self(), "AudioKit Stream");
    for (;;)
    {
        {
            std::unique_lock<std::mutex> wakeLock(kit.wakeLock);
            kit.wake.wait_for(wakeLock, std::chrono::milliseconds(10), [&kit] { return kit.stopThreads || kit.streamsWanted.load(std::memory_order_relaxed); });
            if (kit.stopThreads)
                break;
        }
        // Cleared before the work and not after it, so a request that comes in while the streams
        // are being served stays set for the next round. Relaxed order is enough, as the flag is
        // only a hint and the streams themselves are read under the kit lock.
        kit.streamsWanted.store(false, std::memory_order_relaxed);
        AudioKit::KitLock lock(kit.lock);
        kit.ServiceStreams();
    }
    return nullptr;
}

template<class T>
void KitUnlink(T*& head, T* object)
{
    if (object->previous != nullptr)
        object->previous->next = object->next;
    else if (head == object)
        head = object->next;
    if (object->next != nullptr)
        object->next->previous = object->previous;
    object->next = object->previous = nullptr;
}
}

namespace AudioKit
{
// Gives null for an id that no living system holds, as for a handle whose system was released.
Kit* FindKit(uint16_t id)
{
    std::lock_guard<std::mutex> guard(gKitRegistryLock);
    for (const KitEntry& entry : gKitEntries)
        if (entry.kit != nullptr && entry.id == id)
            return entry.kit;
    return nullptr;
}

// Takes the first free entry and returns the new id, or 0 when the table is full. The serial has
// 16 bits, so after 65535 it wraps and the loop steps over 0 to 1.
uint16_t RegisterKit(Kit* kit)
{
    std::lock_guard<std::mutex> guard(gKitRegistryLock);
    for (KitEntry& entry : gKitEntries)
    {
        if (entry.kit != nullptr)
            continue;
        // Ids are not reused soon, so a handle of a released system does not find a new one.
        do
            ++gKitSerial;
        while (gKitSerial == 0);
        entry.id = gKitSerial;
        entry.kit = kit;
        return entry.id;
    }
    return 0;
}

// From here on the channel handles of this kit find nothing, because FindKit passes over entries
// without a kit.
void UnregisterKit(Kit* kit)
{
    std::lock_guard<std::mutex> guard(gKitRegistryLock);
    for (KitEntry& entry : gKitEntries)
        if (entry.kit == kit)
            entry.kit = nullptr;
}

Kit::Kit() = default;

// Frees only what may outlast a close. The slots, the output and the master group go in
// System::close, and the sounds, units, reverbs and groups in System::release.
Kit::~Kit()
{
    Delete(probe);
    Delete(recordDevices);
    Free(recordScratch);
}

// A handle is a number packed into a pointer and is never followed as one. The id takes bits 48 to
// 63, the generation bits 20 to 47 and the slot plus one bits 4 to 19. Slot 0 of kit 1 in
// generation 1 gives 0x0001000000100010. ChannelRef unpacks the same layout, so the two change
// together.
FMOD::Channel* Kit::Handle(int slot) const
{
    const uint64_t value = ((uint64_t)id << 48) | ((uint64_t)(slots[slot].generation & 0xFFFFFFF) << 20) | ((uint64_t)(slot + 1) << 4);
    return reinterpret_cast<FMOD::Channel*>(value);
}

// Finds the kit, takes its lock and keeps it until the destructor, so the slot cannot be ended or
// reused by another thread while the reference lives. A null handle carries id 0, which no kit
// has, and takes no lock. With a stale handle of a living kit the lock is held but m_Slot is not
// set here, so the kit alone does not show that the channel was found.
ChannelRef::ChannelRef(const FMOD::Channel* handle)
{
    const uint64_t value = reinterpret_cast<uint64_t>(handle);
    Kit* kit = FindKit((uint16_t)(value >> 48));
    if (kit == nullptr)
        return;
    kit->lock.lock();
    m_Kit = kit;
    // The field holds the slot plus one, so an empty field becomes -1 and is refused below.
    const int index = (int)((value >> 4) & 0xFFFF) - 1;
    const uint32_t generation = (uint32_t)((value >> 20) & 0xFFFFFFF);
    if (index < 0 || index >= kit->slotCount)
        return;
    ChannelSlot& slot = kit->slots[index];
    // The slot may have been freed or given to a later sound since. EndSlot moves the generation
    // on, so an old handle no longer matches; only 28 bits are compared, as the handle holds no
    // more.
    if (!slot.inUse || (slot.generation & 0xFFFFFFF) != generation)
        return;
    m_Slot = &slot;
    m_Index = index;
}

// Mirrors the constructor, which sets m_Kit only once it has the lock.
ChannelRef::~ChannelRef()
{
    if (m_Kit != nullptr)
        m_Kit->lock.unlock();
}

// Returns a free slot, or frees one by ending its channel, or gives -1 when each channel is more
// important than the new sound. The slot is not marked as in use here; that is left to the caller,
// and until then a second call would return the same one.
int Kit::AllocateSlot(int priority)
{
    for (int i = 0; i < slotCount; ++i)
        if (!slots[i].inUse)
            return i;
    // Every channel plays: the least important one gives way to a sound at least as
    // important, the quietest among equals.
    int victim = -1;
    for (int i = 0; i < slotCount; ++i)
    {
        const ChannelSlot& slot = slots[i];
        // A higher number means less important. A new sound of priority 128 cannot push out a
        // channel of 64, but it can take one of 128 or 200, and of those the one of 200 goes
        // first.
        if (slot.priority < priority)
            continue;
        if (victim < 0 || slot.priority > slots[victim].priority || (slot.priority == slots[victim].priority && slot.audibility < slots[victim].audibility))
            victim = i;
    }
    if (victim >= 0)
        EndSlot(victim);
    return victim;
}

// Ends a channel and makes its handles stale. Calling it on a free slot does nothing, so
// System::close can run it over the whole pool.
void Kit::EndSlot(int index)
{
    ChannelSlot& slot = slots[index];
    if (!slot.inUse)
        return;
    // Has to come before the reset below, which would wipe the links and leave the neighbours
    // pointing at a slot that is no longer in the group.
    UnlinkSlot(index);
    // Cleared only if the sound still names this slot, so that a sound already given to another
    // channel keeps its new one. The generator below is treated the same way.
    if (slot.sound != nullptr && slot.sound->streamSlot == index)
        slot.sound->streamSlot = -1;
    if (slot.generator != nullptr && slot.generator->playingSlot == index)
        slot.generator->playingSlot = -1;
    // Saved and moved on before the slot is overwritten, since a default slot would lose the count
    // and old handles could match again. A count that wraps to 0 continues at 1.
    const uint32_t generation = slot.generation + 1;
    slot = ChannelSlot();
    slot.generation = generation == 0 ? 1 : generation;
}

// Puts the slot at the front of the group's list. It leaves its old group first, so a slot is in
// one list at most, and a null group just takes it out. Linking slot 7 to a group whose first slot
// is 5 makes the list 7, 5.
void Kit::LinkSlot(int index, GroupObject* group)
{
    UnlinkSlot(index);
    ChannelSlot& slot = slots[index];
    if (group == nullptr)
        return;
    slot.group = group;
    slot.previousInGroup = -1;
    slot.nextInGroup = group->firstSlot;
    if (group->firstSlot >= 0)
        slots[group->firstSlot].previousInGroup = index;
    group->firstSlot = index;
}

// The list is kept as indices into the slots, with -1 for no neighbour. A slot without a group is
// left as it is.
void Kit::UnlinkSlot(int index)
{
    ChannelSlot& slot = slots[index];
    if (slot.group == nullptr)
        return;
    // Without a previous slot this one was the first, so the group itself has to name the next.
    if (slot.previousInGroup >= 0)
        slots[slot.previousInGroup].nextInGroup = slot.nextInGroup;
    else
        slot.group->firstSlot = slot.nextInGroup;
    if (slot.nextInGroup >= 0)
        slots[slot.nextInGroup].previousInGroup = slot.previousInGroup;
    slot.group = nullptr;
    slot.previousInGroup = slot.nextInGroup = -1;
}

// Leaves the group without a parent but keeps its own children and channels. A group that has no
// parent, such as the master, is not changed.
void Kit::DetachGroup(GroupObject& group)
{
    if (group.parent == nullptr)
        return;
    KitArray<GroupObject*>& siblings = group.parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &group), siblings.end());
    group.parent = nullptr;
}

// The caller must not hold the kit lock: a thread that waits for it to mix a block or fill a
// stream would never get to see the stop flag, and the join would not return. With no thread
// running this does nothing of note.
void Kit::StopThreads()
{
    {
        std::lock_guard<std::mutex> wakeGuard(wakeLock);
        // Set under the lock the threads sleep with, so a thread that has just tested the flag and
        // is about to sleep cannot miss the notification.
        stopThreads = true;
    }
    wake.notify_all();
    if (mixerThreadRunning)
        pthread_join(mixerThread, nullptr);
    if (streamThreadRunning)
        pthread_join(streamThread, nullptr);
    mixerThreadRunning = streamThreadRunning = false;
    // No thread is left to read the flag, so it is cleared for the threads that setDriver or a
    // later init may start.
    std::lock_guard<std::mutex> wakeGuard(wakeLock);
    stopThreads = false;
}

// The same buffers that init sizes and getMemoryInfo counts, so a new one belongs in all three
// places.
void Kit::ReleaseMixerBuffers()
{
    for (FloatBuffer& buffer : groupBuffers)
        buffer.Resize(0);
    scratch.Resize(0);
    chainBuffer.Resize(0);
    generatorBuffer.Resize(0);
    masterBlock.Resize(0);
    reverbSend.Resize(0);
    reverbReturn.Resize(0);
    history.Resize(0);
}

// A new output of the type; autodetect means the installed plugin, else OpenAL.
static Output* CreateOutput(FMOD_OUTPUTTYPE type)
{
    // Null when no plugin is installed. The plugin type then gives no output, just like a type
    // that the switch does not list.
    const FMOD_OUTPUT_DESCRIPTION* plugin = GetDefaultOutputPlugin();
    switch (type)
    {
    case FMOD_OUTPUTTYPE_AUTODETECT: return plugin != nullptr ? CreatePluginOutput(*plugin) : CreateOpenALOutput();
    case FMOD_OUTPUTTYPE_NOSOUND: return CreateNoSoundOutput(true);
    case FMOD_OUTPUTTYPE_NOSOUND_NRT: return CreateNoSoundOutput(false);
    case FMOD_OUTPUTTYPE_WAVWRITER_NRT: return CreateWavWriterOutput();
    case FMOD_OUTPUTTYPE_OPENAL: return CreateOpenALOutput();
    case FMOD_OUTPUTTYPE_PLUGIN: return plugin != nullptr ? CreatePluginOutput(*plugin) : nullptr;
    default: return nullptr;
    }
}

// Makes the output and opens it on the chosen driver. On success the output is set and
// activeOutputType names its real type; on failure output is null again.
FMOD_RESULT Kit::StartOutput(void* extraDriverData)
{
    // Autodetect is resolved in a local copy, so outputType keeps the caller's choice and the next
    // init decides afresh.
    FMOD_OUTPUTTYPE type = outputType;
    if (type == FMOD_OUTPUTTYPE_AUTODETECT)
        type = GetDefaultOutputPlugin() != nullptr ? FMOD_OUTPUTTYPE_PLUGIN : FMOD_OUTPUTTYPE_OPENAL;
    if (type == FMOD_OUTPUTTYPE_PLUGIN && GetDefaultOutputPlugin() == nullptr)
        return FMOD_ERR_OUTPUT_INIT;
    output = CreateOutput(type);
    // A missing plugin was already answered above with its own error, so null here is taken as a
    // lack of memory.
    if (output == nullptr)
        return FMOD_ERR_MEMORY;
    FMOD_RESULT result = output->Init(driver, initFlags, sampleRate, outputChannels, softwareFormat, blockFrames, blockCount, extraDriverData);
    // Left to choose, the kit falls back to silence where OpenAL has no device.
    if (result != FMOD_OK && outputType == FMOD_OUTPUTTYPE_AUTODETECT && type == FMOD_OUTPUTTYPE_OPENAL)
    {
        Delete(output);
        output = CreateNoSoundOutput(true);
        type = FMOD_OUTPUTTYPE_NOSOUND;
        // Silence is opened on driver 0 without extra data, as the chosen driver and the data were
        // meant for the output that failed. A caller who asked for OpenAL by name does not get
        // here and receives the error.
        result = output != nullptr ? output->Init(0, initFlags, sampleRate, outputChannels, softwareFormat, blockFrames, blockCount, nullptr) : FMOD_ERR_MEMORY;
    }
    if (result != FMOD_OK)
    {
        Delete(output);
        // DriverOutput takes a pointer that is not null for the running output, so it must not be
        // left on the deleted one.
        output = nullptr;
        return result;
    }
    activeOutputType = type;
    return FMOD_OK;
}
}

// The pointer handed out is the kit itself, which the methods of System turn back with KitOf. It
// is set to null first, so the caller does not keep an old value when the call fails.
FMOD_RESULT FMOD_System_Create(FMOD::System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = nullptr;
    AudioKit::Kit* kit = AudioKit::New<AudioKit::Kit>();
    if (kit == nullptr)
        return FMOD_ERR_MEMORY;
    kit->id = AudioKit::RegisterKit(kit);
    if (kit->id == 0)
    {
        AudioKit::Delete(kit);
        return FMOD_ERR_MEMORY;
    }
    *system = kit;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Debug_SetLevel(FMOD_DEBUGLEVEL level)
{
    gKitDebugLevel = level;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Debug_GetLevel(FMOD_DEBUGLEVEL* level)
{
    if (level == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *level = gKitDebugLevel;
    return FMOD_OK;
}

namespace FMOD
{
using namespace AudioKit;

// The close comes first, because it stops the threads and ends the channels that use the objects
// released here. The system pointer is invalid afterwards.
FMOD_RESULT System::release()
{
    Kit* kit = KitOf(this);
    close();
    {
        KitLock lock(kit->lock);
        // Each loop releases the head of its list until the list is empty, so it relies on
        // release() taking the object out of that list.
        while (kit->sounds != nullptr)
            kit->sounds->release();
        while (kit->dsps != nullptr)
            kit->dsps->release();
        while (kit->reverbs != nullptr)
            kit->reverbs->release();
        while (kit->groups != nullptr)
            kit->groups->release();
    }
    // Done before the delete, so that a handle cannot find a kit whose memory is gone. The kit
    // lock was dropped with the block above, as it is destroyed along with the kit.
    UnregisterKit(kit);
    Delete(kit);
    return FMOD_OK;
}

FMOD_RESULT System::setOutput(FMOD_OUTPUTTYPE output)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (kit->initialised)
        return FMOD_ERR_INITIALIZED;
    if (output < FMOD_OUTPUTTYPE_AUTODETECT || output >= FMOD_OUTPUTTYPE_MAX || output == FMOD_OUTPUTTYPE_UNKNOWN || output == FMOD_OUTPUTTYPE_WAVWRITER)
        return FMOD_ERR_INVALID_PARAM;
    if (output == FMOD_OUTPUTTYPE_PLUGIN && GetDefaultOutputPlugin() == nullptr)
        return FMOD_ERR_OUTPUT_INIT;
    kit->outputType = output;
    // The probe was made for the old type and would answer for the wrong drivers. The next
    // question about drivers makes a new one.
    Delete(kit->probe);
    kit->probe = nullptr;
    return FMOD_OK;
}

// Before init this is the setting, which may be autodetect; afterwards it is the type really in
// use, so a system that fell back to silence reports FMOD_OUTPUTTYPE_NOSOUND.
FMOD_RESULT System::getOutput(FMOD_OUTPUTTYPE* output)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (output == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *output = kit->initialised ? kit->activeOutputType : kit->outputType;
    return FMOD_OK;
}

namespace
{
// The output that answers questions about drivers: the running one, else one made for asking.
Output* DriverOutput(Kit& kit)
{
    // A probe is made on first need and never opened with Init. It is kept for later questions
    // until setOutput, init or the destructor drops it, and it may be null when no output can be
    // made.
    if (kit.output != nullptr)
        return kit.output;
    if (kit.probe == nullptr)
        kit.probe = CreateOutput(kit.outputType);
    return kit.probe;
}

// The driver output, for a driver id it has: FMOD_ERR_OUTPUT_INIT when no output can be made,
// FMOD_ERR_INVALID_PARAM for an id it has no driver of.
FMOD_RESULT DriverOutputFor(Kit& kit, int id, Output*& output)
{
    // Ids count from 0, so with two drivers 0 and 1 pass and 2 is refused. The result has to be
    // checked before output is used, since it may be null on failure.
    output = DriverOutput(kit);
    int count = 0;
    const FMOD_RESULT result = output != nullptr ? output->GetNumDrivers(count) : FMOD_ERR_OUTPUT_INIT;
    if (result != FMOD_OK)
        return result;
    return id < 0 || id >= count ? FMOD_ERR_INVALID_PARAM : FMOD_OK;
}
}

FMOD_RESULT System::getNumDrivers(int* numdrivers)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (numdrivers == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *numdrivers = 0;
    Output* output = DriverOutput(*kit);
    return output != nullptr ? output->GetNumDrivers(*numdrivers) : FMOD_ERR_OUTPUT_INIT;
}

FMOD_RESULT System::getDriverInfo(int id, char* name, int namelen, void*)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    Output* output = nullptr;
    const FMOD_RESULT result = DriverOutputFor(*kit, id, output);
    if (result != FMOD_OK)
        return result;
    // A null name is accepted as long as its length is 0.
    if ((name == nullptr && namelen > 0) || namelen < 0)
        return FMOD_ERR_INVALID_PARAM;
    return output->GetDriverInfo(id, name, namelen);
}

FMOD_RESULT System::getDriverCaps(int id, FMOD_CAPS* caps, int* controlpaneloutputrate, FMOD_SPEAKERMODE* controlpanelspeakermode)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    Output* output = nullptr;
    FMOD_RESULT result = DriverOutputFor(*kit, id, output);
    if (result != FMOD_OK)
        return result;
    // The values are gathered in locals first, so a failing driver leaves the caller's variables
    // untouched.
    FMOD_CAPS driverCaps = 0;
    int rate = 0;
    FMOD_SPEAKERMODE mode = FMOD_SPEAKERMODE_STEREO;
    result = output->GetDriverCaps(id, driverCaps, rate, mode);
    if (result != FMOD_OK)
        return result;
    Put(caps, driverCaps);
    Put(controlpaneloutputrate, rate);
    Put(controlpanelspeakermode, mode);
    return FMOD_OK;
}

// Works in three steps: check the id under the lock, stop the threads without it, then reopen the
// output under it again. The lock cannot be held throughout, because StopThreads waits for threads
// that take it.
FMOD_RESULT System::setDriver(int driver)
{
    Kit* kit = KitOf(this);
    {
        KitLock lock(kit->lock);
        Output* output = nullptr;
        const FMOD_RESULT result = DriverOutputFor(*kit, driver, output);
        if (result != FMOD_OK)
            return result;
        if (!kit->initialised)
        {
            kit->driver = driver;
            return FMOD_OK;
        }
    }
    // A running output starts again on the driver, the one it is on too (after a change of the
    // device list it may be another device); when that fails it goes back to the old one.
    const bool threaded = kit->mixerThreadRunning;
    // Both flags are read before StopThreads clears them, so only the threads that ran are started
    // again and a system mixed from update stays that way.
    const bool streamThreaded = kit->streamThreadRunning;
    kit->StopThreads();
    FMOD_RESULT result;
    {
        KitLock lock(kit->lock);
        // The same output object is closed and opened anew, so the output type, the rate and the
        // block size do not change.
        kit->output->Close();
        result = kit->output->Init(driver, kit->initFlags, kit->sampleRate, kit->outputChannels, kit->softwareFormat, kit->blockFrames, kit->blockCount, kit->extraDriverData);
        if (result == FMOD_OK)
            kit->driver = driver;
        else
            kit->output->Init(kit->driver, kit->initFlags, kit->sampleRate, kit->outputChannels, kit->softwareFormat, kit->blockFrames, kit->blockCount, kit->extraDriverData);
    }
    // If the thread cannot be made the flag is false, and update() then mixes the blocks itself.
    if (threaded)
        kit->mixerThreadRunning = pthread_create(&kit->mixerThread, nullptr, &MixerThreadMain, kit) == 0;
    if (streamThreaded)
        kit->streamThreadRunning = pthread_create(&kit->streamThread, nullptr, &StreamThreadMain, kit) == 0;
    // The result of opening the new driver, so an error comes back even when the old driver plays
    // again.
    return result;
}

FMOD_RESULT System::getDriver(int* driver)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (driver == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *driver = kit->driver;
    return FMOD_OK;
}

FMOD_RESULT System::setSoftwareFormat(int samplerate, FMOD_SOUND_FORMAT format, int numoutputchannels, int maxinputchannels, FMOD_DSP_RESAMPLER resamplemethod)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (kit->initialised)
        return FMOD_ERR_INITIALIZED;
    // The arguments are checked together before one is stored, so a refused call changes nothing.
    // A format without a fixed size per sample gives 0 bytes and is refused, while 0 output
    // channels and 0 input channels are accepted.
    if (samplerate < 8000 || samplerate > 192000 || BytesPerSample(format) == 0 || numoutputchannels < 0 || numoutputchannels > kMaxOutputChannels
        || maxinputchannels < 0 || maxinputchannels > 16 || resamplemethod < FMOD_DSP_RESAMPLER_NOINTERP || resamplemethod >= FMOD_DSP_RESAMPLER_MAX)
        return FMOD_ERR_INVALID_PARAM;
    kit->sampleRate = samplerate;
    kit->softwareFormat = format;
    kit->softwareOutputChannels = numoutputchannels;
    kit->maxInputChannels = maxinputchannels;
    kit->resampler = resamplemethod;
    return FMOD_OK;
}

FMOD_RESULT System::getSoftwareFormat(int* samplerate, FMOD_SOUND_FORMAT* format, int* numoutputchannels, int* maxinputchannels, FMOD_DSP_RESAMPLER* resamplemethod, int* bits)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    Put(samplerate, kit->sampleRate);
    Put(format, kit->softwareFormat);
    Put(numoutputchannels, kit->softwareOutputChannels);
    Put(maxinputchannels, kit->maxInputChannels);
    Put(resamplemethod, kit->resampler);
    // Derived from the format and not stored: a sample of 2 bytes reports 16 bits.
    Put(bits, BytesPerSample(kit->softwareFormat) * 8);
    return FMOD_OK;
}

// Refused once initialised, because init sizes the mixer's buffers from the block length and the
// running mixer relies on that size. At 48000 Hz the accepted lengths, 64 to 8192 frames, last
// from 1.3 to 171 ms.
FMOD_RESULT System::setDSPBufferSize(unsigned int bufferlength, int numbuffers)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (kit->initialised)
        return FMOD_ERR_INITIALIZED;
    if (bufferlength < 64 || bufferlength > 8192 || numbuffers < 2 || numbuffers > 16)
        return FMOD_ERR_INVALID_PARAM;
    kit->blockFrames = bufferlength;
    kit->blockCount = numbuffers;
    return FMOD_OK;
}

FMOD_RESULT System::getDSPBufferSize(unsigned int* bufferlength, int* numbuffers)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    Put(bufferlength, kit->blockFrames);
    Put(numbuffers, kit->blockCount);
    return FMOD_OK;
}

// Unlike the mixer's settings this may change while the system runs. The size is stored together
// with its unit, as the number means nothing without it.
FMOD_RESULT System::setStreamBufferSize(unsigned int filebuffersize, FMOD_TIMEUNIT filebuffersizetype)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (filebuffersize == 0 || (filebuffersizetype != FMOD_TIMEUNIT_MS && filebuffersizetype != FMOD_TIMEUNIT_PCM && filebuffersizetype != FMOD_TIMEUNIT_PCMBYTES && filebuffersizetype != FMOD_TIMEUNIT_RAWBYTES))
        return FMOD_ERR_INVALID_PARAM;
    kit->streamFileBufferSize = filebuffersize;
    kit->streamFileBufferUnit = filebuffersizetype;
    return FMOD_OK;
}

FMOD_RESULT System::getStreamBufferSize(unsigned int* filebuffersize, FMOD_TIMEUNIT* filebuffersizetype)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    Put(filebuffersize, kit->streamFileBufferSize);
    Put(filebuffersizetype, kit->streamFileBufferUnit);
    return FMOD_OK;
}

FMOD_RESULT System::setSpeakerMode(FMOD_SPEAKERMODE speakermode)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (kit->initialised)
        return FMOD_ERR_INITIALIZED;
    if (speakermode < FMOD_SPEAKERMODE_RAW || speakermode >= FMOD_SPEAKERMODE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    // A mode within the valid range that the kit does not offer, so it gets its own error and not
    // the one for a bad argument.
    if (speakermode == FMOD_SPEAKERMODE_SRS5_1_MATRIX)
        return FMOD_ERR_UNSUPPORTED;
    kit->speakerMode = speakermode;
    return FMOD_OK;
}

FMOD_RESULT System::getSpeakerMode(FMOD_SPEAKERMODE* speakermode)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (speakermode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *speakermode = kit->speakerMode;
    return FMOD_OK;
}

FMOD_RESULT System::setCallback(FMOD_SYSTEM_CALLBACK callback)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    kit->systemCallback = callback;
    return FMOD_OK;
}

FMOD_RESULT System::set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    // Stored under the lock that is held while a block is mixed, so the callback does not change
    // in the middle of one.
    kit->rolloffCallback = callback;
    return FMOD_OK;
}

// Sizes the buffers, allocates the slots and the master group, starts the output, and only then
// stores the slots and the master in the kit. Each failure frees what was allocated and leaves the
// system uninitialised, so init can be called again. The threads start last, outside the lock,
// when all they use is in place.
FMOD_RESULT System::init(int maxchannels, FMOD_INITFLAGS flags, void* extradriverdata)
{
    Kit* kit = KitOf(this);
    {
        KitLock lock(kit->lock);
        if (kit->initialised)
            return FMOD_ERR_INITIALIZED;
        if (maxchannels < 1 || maxchannels > kMaxChannelCount)
            return FMOD_ERR_INVALID_PARAM;
        kit->initFlags = flags;
        kit->outputChannels = SpeakerModeChannels(kit->speakerMode, kit->softwareOutputChannels);
        // The probe may hold the device the output is about to open.
        Delete(kit->probe);
        kit->probe = nullptr;
        // Counted in samples, not frames: 1024 frames in stereo need 2048 floats.
        const size_t blockSamples = (size_t)kit->blockFrames * kit->outputChannels;
        // The first buffer that fails stops the chain. The outcome is kept in buffers and tested
        // once, together with the allocations below.
        bool buffers = kit->chainBuffer.Resize(blockSamples) && kit->generatorBuffer.Resize(blockSamples) && kit->masterBlock.Resize(blockSamples)
            && kit->reverbSend.Resize(blockSamples) && kit->reverbReturn.Resize(blockSamples) && kit->scratch.Resize(blockSamples) && kit->history.Resize((size_t)kHistoryFrames * kit->outputChannels);
        // Units and reverbs made before init, or before a change of rate or speaker mode, are
        // sized again for the mixer they now play in.
        for (DspObject* dsp = kit->dsps; dsp != nullptr; dsp = dsp->next)
            buffers = buffers && (dsp->effect == nullptr || kit->PrepareEffect(*dsp->effect));
        for (ReverbObject* reverb = kit->reverbs; reverb != nullptr; reverb = reverb->next)
            buffers = buffers && kit->PrepareEffect(*reverb->effect);
        for (FloatBuffer& buffer : kit->groupBuffers)
            buffers = buffers && buffer.Resize(blockSamples);
        // Raw memory for now. The slots are constructed only after the output has started, so the
        // failure paths can free it without running destructors.
        ChannelSlot* slots = static_cast<ChannelSlot*>(Allocate(sizeof(ChannelSlot) * maxchannels));
        GroupObject* master = New<GroupObject>();
        if (!buffers || slots == nullptr || master == nullptr)
        {
            Free(slots);
            Delete(master);
            kit->ReleaseMixerBuffers();
            return FMOD_ERR_MEMORY;
        }
        // Kept because setDriver has to pass it again when it reopens the output.
        kit->extraDriverData = extradriverdata;
        const FMOD_RESULT result = kit->StartOutput(extradriverdata);
        if (result != FMOD_OK)
        {
            Free(slots);
            Delete(master);
            kit->ReleaseMixerBuffers();
            return result;
        }
        for (int i = 0; i < maxchannels; ++i)
            new (&slots[i]) ChannelSlot();
        kit->slots = slots;
        kit->slotCount = maxchannels;
        // The master is not entered in kit->groups, so the loop in release() does not meet it and
        // close() deletes it itself.
        master->kit = kit;
        master->isMaster = true;
        master->head.kit = kit;
        master->head.headOf = master;
        strcpy(master->name, "FMOD master group");
        kit->master = master;
        // Groups made before init, and those orphaned by the last close, hang below the master.
        for (GroupObject* group = kit->groups; group != nullptr; group = group->next)
            if (group->parent == nullptr)
            {
                group->parent = master;
                master->children.push_back(group);
            }
        kit->dspClock.store(0, std::memory_order_relaxed);
        kit->historyWrite = 0;
        kit->cpuUsage = kit->streamUsage = 0.0f;
        // Set under the lock once the rest is ready, as update() and the setters go by it.
        kit->initialised = true;
    }
    // An output that does not run in real time has no clock to wait for, so no mixer thread is
    // made and each update() mixes one block, just as when the caller asks for it with the flag.
    const bool syncMixer = (flags & FMOD_INIT_SYNCMIXERWITHUPDATE) != 0 || !kit->output->IsRealTime();
    if (!syncMixer)
        kit->mixerThreadRunning = pthread_create(&kit->mixerThread, nullptr, &MixerThreadMain, kit) == 0;
    // A stream thread goes only with a threaded mixer. In the other cases update() fills the
    // streams.
    if (!syncMixer && (flags & FMOD_INIT_STREAM_FROM_UPDATE) == 0)
        kit->streamThreadRunning = pthread_create(&kit->streamThread, nullptr, &StreamThreadMain, kit) == 0;
    return FMOD_OK;
}

// May be called on a system that was never initialised, which release() relies on. Sounds, groups,
// units and reverbs stay, so a later init can go on with them.
FMOD_RESULT System::close()
{
    Kit* kit = KitOf(this);
    // The threads take the lock for each block; they stop before it is held here.
    kit->StopThreads();
    KitLock lock(kit->lock);
    if (!kit->initialised)
        return FMOD_OK;
    for (int id = 0; id < Kit::kMaxRecordings; ++id)
        if (kit->recordings[id].sound != nullptr)
            recordStop(id);
    // Done while the groups, the master among them, still exist, because ending a slot takes it
    // out of its group's list.
    for (int i = 0; i < kit->slotCount; ++i)
        kit->EndSlot(i);
    kit->output->Close();
    Delete(kit->output);
    kit->output = nullptr;
    GroupObject* master = kit->master;
    // DetachGroup removes the group from this very list, so the loop ends. The groups are left
    // without a parent, which is how the next init knows to hang them below its new master.
    while (!master->children.empty())
        kit->DetachGroup(*master->children.back());
    // The units outlive the master, so they must not keep pointing at it as the owner of their
    // chain.
    for (DspObject* dsp : master->chain)
        dsp->chainOwner = nullptr;
    Delete(master);
    kit->master = nullptr;
    // The slots were built in raw memory by init, so their destructors have to be called by hand
    // before the memory is freed.
    for (int i = 0; i < kit->slotCount; ++i)
        kit->slots[i].~ChannelSlot();
    Free(kit->slots);
    kit->slots = nullptr;
    kit->slotCount = 0;
    kit->ReleaseMixerBuffers();
    kit->initialised = false;
    return FMOD_OK;
}

// Does the work that no thread does. The 3D state and the streams come before the mix, so the
// block mixed here already uses them. Without a mixer thread each call makes exactly one block, so
// the sound advances only as often as this is called.
FMOD_RESULT System::update()
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (!kit->initialised)
        return FMOD_ERR_UNINITIALIZED;
    kit->Update3D();
    kit->ServiceRecordings();
    if (!kit->streamThreadRunning)
        kit->ServiceStreams();
    if (!kit->mixerThreadRunning)
    {
        kit->MixBlock(kit->masterBlock.Data());
        kit->output->Write(kit->masterBlock.Data(), kit->blockFrames);
    }
    return FMOD_OK;
}

FMOD_RESULT System::set3DSettings(float dopplerscale, float distancefactor, float rolloffscale)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    // Written as a negated comparison so that NaN is refused too, as any comparison with it is
    // false. A scale of 0 is accepted for doppler and rolloff, but the distance factor must be
    // above 0.
    if (!(dopplerscale >= 0.0f) || !(distancefactor > 0.0f) || !(rolloffscale >= 0.0f))
        return FMOD_ERR_INVALID_PARAM;
    kit->dopplerScale = dopplerscale;
    kit->distanceFactor = distancefactor;
    kit->rolloffScale = rolloffscale;
    return FMOD_OK;
}

FMOD_RESULT System::get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    Put(dopplerscale, kit->dopplerScale);
    Put(distancefactor, kit->distanceFactor);
    Put(rolloffscale, kit->rolloffScale);
    return FMOD_OK;
}

// There is a single listener, number 0. A null vector leaves that attribute as it was, so a caller
// can move the listener without turning it.
FMOD_RESULT System::set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel, const FMOD_VECTOR* forward, const FMOD_VECTOR* up)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (listener != 0)
        return FMOD_ERR_INVALID_PARAM;
    if (pos != nullptr)
        kit->listenerPosition = *pos;
    if (vel != nullptr)
        kit->listenerVelocity = *vel;
    if (forward != nullptr)
        kit->listenerForward = *forward;
    if (up != nullptr)
        kit->listenerUp = *up;
    return FMOD_OK;
}

FMOD_RESULT System::get3DListenerAttributes(int listener, FMOD_VECTOR* pos, FMOD_VECTOR* vel, FMOD_VECTOR* forward, FMOD_VECTOR* up)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (listener != 0)
        return FMOD_ERR_INVALID_PARAM;
    Put(pos, kit->listenerPosition);
    Put(vel, kit->listenerVelocity);
    Put(forward, kit->listenerForward);
    Put(up, kit->listenerUp);
    return FMOD_OK;
}

FMOD_RESULT System::getChannelsPlaying(int* channels)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (channels == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    int count = 0;
    for (int i = 0; i < kit->slotCount; ++i)
        count += kit->slots[i].inUse ? 1 : 0;
    *channels = count;
    return FMOD_OK;
}

// The geometry and update figures are not measured and read 0, so the total is the sum of the
// mixer's and the streams' shares.
FMOD_RESULT System::getCPUUsage(float* dsp, float* stream, float* geometry, float* update, float* total)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    Put(dsp, kit->cpuUsage);
    Put(stream, kit->streamUsage);
    Put(geometry, 0.0f);
    Put(update, 0.0f);
    Put(total, kit->cpuUsage + kit->streamUsage);
    return FMOD_OK;
}

FMOD_RESULT System::getDSPClock(unsigned int* hi, unsigned int* lo)
{
    Kit* kit = KitOf(this);
    // Read once, without the kit lock, so a caller does not wait for a block being mixed. Both
    // halves come from this one value and so belong together: 0x100000005 gives 1 in hi and 5 in
    // lo.
    const uint64_t clock = kit->dspClock.load(std::memory_order_relaxed);
    Put(hi, (unsigned int)(clock >> 32));
    Put(lo, (unsigned int)clock);
    return FMOD_OK;
}

// Adds up sizes by kind, clears the kinds the caller did not select, and totals the rest, so the
// total agrees with the details.
FMOD_RESULT System::getMemoryInfo(unsigned int memorybits, unsigned int, unsigned int* memoryused, FMOD_MEMORY_USAGE_DETAILS* details)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    FMOD_MEMORY_USAGE_DETAILS usage = {};
    usage.values[FMOD_MEMORY_USAGE_DETAILS::kSystem] = (unsigned int)sizeof(Kit);
    usage.values[FMOD_MEMORY_USAGE_DETAILS::kChannels] = (unsigned int)(sizeof(ChannelSlot) * kit->slotCount);
    // Counted in floats here and turned into bytes where it is stored.
    size_t mixer = kit->chainBuffer.Size() + kit->generatorBuffer.Size() + kit->masterBlock.Size() + kit->reverbSend.Size() + kit->reverbReturn.Size() + kit->scratch.Size() + kit->history.Size();
    for (const FloatBuffer& buffer : kit->groupBuffers)
        mixer += buffer.Size();
    usage.values[FMOD_MEMORY_USAGE_DETAILS::kDSPBuffers] = (unsigned int)(mixer * sizeof(float));
    for (const SoundObject* sound = kit->sounds; sound != nullptr; sound = sound->next)
    {
        usage.values[FMOD_MEMORY_USAGE_DETAILS::kSounds] += (unsigned int)sizeof(SoundObject);
        // The byte count has 64 bits and the entry 32, so a larger sound counts as 0xFFFFFFFF and
        // does not wrap to a small number.
        usage.values[FMOD_MEMORY_USAGE_DETAILS::kSampleData] += (unsigned int)std::min<uint64_t>(sound->dataBytes, 0xFFFFFFFFu);
        if (sound->fileCopy != nullptr)
            usage.values[FMOD_MEMORY_USAGE_DETAILS::kFiles] += (unsigned int)AllocationSize(sound->fileCopy);
        if (sound->stream != nullptr && sound->stream->ring != nullptr)
            usage.values[FMOD_MEMORY_USAGE_DETAILS::kStreamBuffers] += (unsigned int)AllocationSize(sound->stream->ring);
    }
    for (const GroupObject* group = kit->groups; group != nullptr; group = group->next)
        usage.values[FMOD_MEMORY_USAGE_DETAILS::kChannelGroups] += (unsigned int)sizeof(GroupObject);
    for (const DspObject* dsp = kit->dsps; dsp != nullptr; dsp = dsp->next)
        usage.values[FMOD_MEMORY_USAGE_DETAILS::kDSPUnits] += (unsigned int)sizeof(DspObject);
    for (const ReverbObject* reverb = kit->reverbs; reverb != nullptr; reverb = reverb->next)
        usage.values[FMOD_MEMORY_USAGE_DETAILS::kReverbs] += (unsigned int)sizeof(ReverbObject);
    unsigned int total = 0;
    // Bits of 0x5 keep entries 0 and 2. The test for 32 comes first because shifting a 32 bit
    // value that far is undefined; entries from there on cannot be selected and read 0.
    for (int i = 0; i < FMOD_MEMORY_USAGE_DETAILS::kCount; ++i)
    {
        // Bit i of the memory bits selects entry i.
        if (i >= 32 || (memorybits & (1u << i)) == 0)
            usage.values[i] = 0;
        total += usage.values[i];
    }
    Put(memoryused, total);
    Put(details, usage);
    return FMOD_OK;
}

FMOD_RESULT System::setUserData(void* userdata)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    kit->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT System::getUserData(void** userdata)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = kit->userData;
    return FMOD_OK;
}
}
