// The audio manager: its registration and stored form, the kit's start (normal output or the
// record-and-replay log's WAV writer), close and reload, the frame and fixed updates, pause and
// the DSP time line, the scheduled sources, kit sounds and channels for clips, the profiler record,
// the output-device callback and the kit's memory hooks.
#include "Runtime/Audio/AudioManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/ReproductionLog.h"
#include "Runtime/Misc/UTF8.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Video/MoviePlayback.h"

namespace
{
// Runs the sound kit and what must live and die with it: the system object, the channel groups,
// the script buffers and the lists of sources, listeners and reverb zones. AwakeFromLoad starts
// the kit, and a changed speaker mode, sample rate or buffer size goes through close, start and
// rebuild. Each frame Update starts the scheduled sources, lets the list members push their state
// and then updates the kit. Pauses are counted in DSP ticks under m_DSPTimeLock, so that the DSP
// time stands still meanwhile.
ProfilerInformation gAudioUpdateProfile("AudioManager.Update", kProfilerAudio);
ProfilerInformation gAudioFixedUpdateProfile("AudioManager.FixedUpdate", kProfilerAudio);

const int kAudioChannelCount = 100;
const unsigned int kStreamFileBufferSize = 64000;
const unsigned int kScriptBufferLength = 4096;

// The manager whose kit the hooks serve; the kit's threads read it.
std::atomic<AudioManager*> gKitMemoryRoot { nullptr };

// Refills objects with what Object::FindObjectsOfType gives for the class ID. The cast is
// unchecked, so T has to be the class of that ID or one of its bases.
template<class T>
void FindAllOfClass(int classID, dynamic_array<T*>& objects)
{
    dynamic_array<Object*, alignof(Object*)> found;
    Object::FindObjectsOfType(classID, &found, false);
    objects.clear();
    for (Object* object : found)
        objects.push_back(static_cast<T*>(object));
}

// Clears the caller's pointer through the reference, so a second close skips the group and a
// volume change finds null rather than a released group.
template<class T>
void ReleaseGroup(T*& group)
{
    if (group != nullptr)
        group->release();
    group = nullptr;
}
}

// Makes no kit object: m_FMODSystem stays null until InitFMOD, so code that may run earlier tests
// for that. m_Volume is the stored volume, m_CurrentVolume the one in force, which SetVolume
// changes alone.
AudioManager::AudioManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Volume(1.0f)
    , m_CurrentVolume(1.0f)
    , m_Rolloffscale(1.0f)
    , m_IsPaused(false)
    , m_SpeedOfSound(347.0f)
    , m_DopplerFactor(1.0f)
    , m_FMODSystem(nullptr)
    , m_ChannelGroup_FMODMaster(nullptr)
    , m_ChannelGroup_FX_IgnoreVolume(nullptr)
    , m_ChannelGroup_FX_UseVolume(nullptr)
    , m_ChannelGroup_NoFX_IgnoreVolume(nullptr)
    , m_ChannelGroup_NoFX_UseVolume(nullptr)
    , m_DefaultSpeakerMode(FMOD_SPEAKERMODE_STEREO)
    , m_ActiveSpeakerMode(FMOD_SPEAKERMODE_STEREO)
    , m_DriverCaps(0)
    , m_DriverSpeakerMode(FMOD_SPEAKERMODE_STEREO)
    , m_DSPBufferSize(0)
    , m_LastFMODErrorResult(FMOD_OK)
    , m_ScriptBufferManager(nullptr)
    , m_PauseChanges(0)
    , m_accPausedTicks(0)
    , m_pauseStartTicks(0)
    , m_DisableAudio(false)
{
}

// Closes first, while the objects that hold sounds, units and channels can still give them back,
// and only then releases the system.
AudioManager::~AudioManager()
{
    CloseFMOD();
    if (m_FMODSystem != nullptr)
        m_FMODSystem->release();
    m_FMODSystem = nullptr;
    // Clears the root only if it is still this manager; a newer one that has taken it over keeps
    // it. The exchange writes into its first argument on failure, hence the local copy.
    AudioManager* self = this;
    gKitMemoryRoot.compare_exchange_strong(self, nullptr);
    m_Sources.clear();
    m_PausedSources.clear();
    m_ScheduledSources.clear();
    m_Listeners.clear();
    m_ReverbZones.clear();
    m_RecordingDevices.clear();
}

AudioManager& GetAudioManager()
{
    return static_cast<AudioManager&>(GetManagerFromContext(ManagerContext::kAudioManager));
}

AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetManagerPtrFromContext(ManagerContext::kAudioManager));
}

// ---- the kit's memory ------------------------------------------------------------------------

namespace
{
// The manager that owns the kit is the allocation root of the kit's blocks, on whatever thread
// the kit asks.
class KitMemoryRoot
{
public:
    // Remembers whether a root was pushed, so the destructor pops only its own.
    KitMemoryRoot() : m_Pushed(push_allocation_root(gKitMemoryRoot.load(), false)) {}
    ~KitMemoryRoot()
    {
        if (m_Pushed)
            pop_allocation_root();
    }
    KitMemoryRoot(const KitMemoryRoot&) = delete;
    KitMemoryRoot& operator=(const KitMemoryRoot&) = delete;

private:
    bool m_Pushed;
};
}

// Returns null when memory runs out, so the kit can report the failure through its own result
// codes.
void* FMODMemoryAlloc(unsigned int size, FMOD_MEMORY_TYPE, const char*)
{
    KitMemoryRoot root;
    return malloc_internal(size, 16, kMemFMOD, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void* FMODMemoryRealloc(void* memory, unsigned int size, FMOD_MEMORY_TYPE, const char*)
{
    KitMemoryRoot root;
    return realloc_internal(memory, size, 16, kMemFMOD, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void FMODMemoryFree(void* memory, FMOD_MEMORY_TYPE, const char*)
{
    free_alloc_internal(memory, kMemFMOD);
}

// ---- start, close and reload -----------------------------------------------------------------

bool AudioManager::ValidateFMODResult(FMOD_RESULT result, const char* message)
{
    if (result == FMOD_OK)
        return true;
    // Text and code of the latest failure stay until another one replaces them; a success leaves
    // them as they are.
    m_LastErrorString = FMOD_ErrorString(result);
    m_LastFMODErrorResult = result;
    ErrorString(std::string(message) + m_LastErrorString);
    return false;
}

// Starts the kit, creating the system object only the first time, then sets the callbacks and
// builds the groups. A false return after the creation leaves m_FMODSystem set and can leave
// groups null, which is why SetVolume and AwakeFromLoad test the groups one by one.
bool AudioManager::InitFMOD()
{
    const std::string debugLevel = HasARGV("fmoddebuglevel") ? GetFirstValueForARGV("fmoddebuglevel") : std::string();
    // Without a value the level is 0, and atoi also gives 0 for text that is not a number.
    FMOD_Debug_SetLevel(debugLevel.empty() ? 0 : (FMOD_DEBUGLEVEL)atoi(debugLevel.c_str()));
    if (m_FMODSystem == nullptr)
    {
        gKitMemoryRoot.store(this);
        // The memory hooks have to be in place before the system is created, as the kit must not
        // have allocated anything yet, and the root has to be set before the hooks can run.
        FMOD_RESULT result = FMOD_Memory_Initialize(nullptr, 0, &FMODMemoryAlloc, &FMODMemoryRealloc, &FMODMemoryFree, FMOD_MEMORY_ALL);
        if (!ValidateFMODResult(result, "FMOD failed to initialize ... "))
            return false;
        result = FMOD_System_Create(&m_FMODSystem);
        if (!ValidateFMODResult(result, "FMOD failed to initialize ... "))
        {
            m_FMODSystem = nullptr;
            return false;
        }
    }
    if (RunningReproduction() ? !InitReproduction() : !InitNormal())
        return false;
    if (!ValidateFMODResult(m_FMODSystem->setStreamBufferSize(kStreamFileBufferSize, FMOD_TIMEUNIT_RAWBYTES), "FMOD failed to initialize ... "))
        return false;
    if (!ValidateFMODResult(m_FMODSystem->setCallback(&AudioManager::systemCallback), "FMOD failed to setup system callbacks ... "))
        return false;
    if (!ValidateFMODResult(m_FMODSystem->set3DRolloffCallback(&AudioSource::rolloffCallback), "FMOD failed to setup channel callbacks ... "))
        return false;

    const char* const groupMessage = "FMOD failed to setup channel groups ... ";
    // Builds two branches under the master: FX_IgnoreVol holding FX_UseVol, and NoFX_IgnoreVol
    // holding NoFX_UseVol. Listener filters sit on FX_IgnoreVol and so process FX_UseVol as well,
    // while the listener volume is set on the two inner groups and leaves sound played directly in
    // the outer ones alone. The chain stops at the first failure.
    if (!ValidateFMODResult(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster), groupMessage)
        || !ValidateFMODResult(m_FMODSystem->createChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVolume), groupMessage)
        || !ValidateFMODResult(m_FMODSystem->createChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVolume), groupMessage)
        || !ValidateFMODResult(m_FMODSystem->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVolume), groupMessage)
        || !ValidateFMODResult(m_FMODSystem->createChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVolume), groupMessage)
        || !ValidateFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVolume), groupMessage)
        || !ValidateFMODResult(m_ChannelGroup_FX_IgnoreVolume->addGroup(m_ChannelGroup_FX_UseVolume), groupMessage)
        || !ValidateFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVolume), groupMessage)
        || !ValidateFMODResult(m_ChannelGroup_NoFX_IgnoreVolume->addGroup(m_ChannelGroup_NoFX_UseVolume), groupMessage))
        return false;
    // A listener volume set while there was no kit holds on the new groups too.
    m_ChannelGroup_FX_UseVolume->setVolume(m_CurrentVolume);
    m_ChannelGroup_NoFX_UseVolume->setVolume(m_CurrentVolume);
    // Records the mode asked for, not the lowered one the device may have got; otherwise the
    // comparison in AwakeFromLoad would differ each time and reload the kit again and again.
    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    return true;
}

// Picks output, speaker mode and flags before init, since the kit takes these settings only while
// it is not initialized.
bool AudioManager::InitNormal()
{
    int driverCount = 0;
    if (!ValidateFMODResult(m_FMODSystem->getNumDrivers(&driverCount), "FMOD failed to get number of drivers ... "))
        return false;
    // With no device, or with audio disabled, the kit still runs on an output without sound, so
    // sources and clips have a kit to work with.
    if (driverCount == 0 || m_DisableAudio)
    {
        if (!ValidateFMODResult(m_FMODSystem->setOutput(FMOD_OUTPUTTYPE_NOSOUND), "FMOD failed to initialize nosound device ... "))
            return false;
    }
    int driver = 0;
    FMOD_RESULT result = m_FMODSystem->getDriver(&driver);
    FMOD_SPEAKERMODE driverMode = FMOD_SPEAKERMODE_STEREO;
    if (result == FMOD_OK)
        result = m_FMODSystem->getDriverCaps(driver, &m_DriverCaps, nullptr, &driverMode);
    if (!ValidateFMODResult(result, "FMOD failed to get driver capabilities ... "))
        return false;
    m_DriverSpeakerMode = driverMode;
    // A smaller device lowers the mode, except for the matrix mode, which stereo devices play.
    int mode = m_DefaultSpeakerMode;
    // For example, 5.1 wanted on a stereo driver gives stereo, and stereo wanted on a 5.1 driver
    // stays stereo.
    if (mode != FMOD_SPEAKERMODE_SRS5_1_MATRIX && m_DriverSpeakerMode < mode)
        mode = m_DriverSpeakerMode;
    result = m_FMODSystem->setSpeakerMode((FMOD_SPEAKERMODE)mode);
    // A refused mode costs only the layout: stereo is tried next, and just a second refusal makes
    // the start fail.
    if (result != FMOD_OK)
    {
        ErrorString("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.");
        result = m_FMODSystem->setSpeakerMode(FMOD_SPEAKERMODE_STEREO);
    }
    if (!ValidateFMODResult(result, "FMOD failed to set speaker mode ... "))
        return false;
    const FMOD_INITFLAGS flags = HasARGV("fmodprofiler") ? FMOD_INIT_ENABLE_PROFILE : FMOD_INIT_NORMAL;
    return ValidateFMODResult(m_FMODSystem->init(kAudioChannelCount, flags, nullptr), "FMOD failed to initialize ... ");
}

// The writer's output is fixed at stereo, 22050 Hz and 8 bits, so the format does not depend on
// the machine's device. Being non-real-time, it advances with each update of the kit, and the two
// init flags put streaming and mixing into that update too.
bool AudioManager::InitReproduction()
{
    if (!ValidateFMODResult(m_FMODSystem->setOutput(FMOD_OUTPUTTYPE_WAVWRITER_NRT), "[Reproduction]FMOD failed to initialize WAV writer output... "))
        return false;
    if (!ValidateFMODResult(m_FMODSystem->setSpeakerMode(FMOD_SPEAKERMODE_STEREO), "[Reproduction]FMOD failed to set speaker mode... "))
        return false;
    if (!ValidateFMODResult(m_FMODSystem->setSoftwareFormat(22050, FMOD_SOUND_FORMAT_PCM8, 0, 6, FMOD_DSP_RESAMPLER_LINEAR), "[Reproduction]FMOD failed to set software format... "))
        return false;
    // The path is kept in a member, since init gets a pointer to its characters.
    m_ReproductionOutputPath = AppendPathName(AppendPathName(GetReproductionDirectory(), "/Audio/"), "audio_output.wav");
    return ValidateFMODResult(m_FMODSystem->init(kAudioChannelCount, FMOD_INIT_STREAM_FROM_UPDATE | FMOD_INIT_SYNCMIXERWITHUPDATE, &m_ReproductionOutputPath[0]),
        "[Reproduction]FMOD failed to initialize ... ");
}

// Takes everything off the kit before closing it: users of sounds first, then filter units, groups
// and finally the clips' sounds. The system object survives, so settings can be changed on it and
// InitFMOD can start it again.
void AudioManager::CloseFMOD()
{
    if (m_FMODSystem != nullptr)
    {
        dynamic_array<AudioSource*> sources;
        FindAllOfClass(kAudioSourceClassID, sources);
        for (AudioSource* source : sources)
            source->Cleanup();
        dynamic_array<AudioListener*> listeners;
        FindAllOfClass(kAudioListenerClassID, listeners);
        for (AudioListener* listener : listeners)
            listener->Cleanup();
        dynamic_array<AudioReverbZone*> zones;
        FindAllOfClass(kAudioReverbZoneClassID, zones);
        for (AudioReverbZone* zone : zones)
            zone->Cleanup();
        // Filters beside neither a source nor a listener hold units too, which must not outlive
        // the kit; they make new ones on their next use.
        dynamic_array<AudioFilter*> filters;
        FindAllOfClass(kAudioFilterClassID, filters);
        for (AudioFilter* filter : filters)
            filter->Cleanup();
        dynamic_array<MonoBehaviour*> behaviours;
        FindAllOfClass(kMonoBehaviourClassID, behaviours);
        for (MonoBehaviour* behaviour : behaviours)
            if (AudioCustomFilter* custom = behaviour->GetAudioCustomFilter())
                custom->Cleanup();
        ReleaseGroup(m_ChannelGroup_FX_IgnoreVolume);
        ReleaseGroup(m_ChannelGroup_NoFX_IgnoreVolume);
        ReleaseGroup(m_ChannelGroup_FX_UseVolume);
        ReleaseGroup(m_ChannelGroup_NoFX_UseVolume);
        // The master group belongs to the system, so it is only forgotten, not released.
        m_ChannelGroup_FMODMaster = nullptr;
        dynamic_array<AudioClip*> clips;
        FindAllOfClass(kAudioClipClassID, clips);
        // Clips come after the sources, whose channels play the clips' sounds.
        for (AudioClip* clip : clips)
            clip->Cleanup();
        m_FMODSystem->close();
    }
    // Its size comes from the kit's buffer settings, so it goes too and is made anew after the
    // next start.
    KORVA_DELETE(m_ScriptBufferManager, kMemAudio);
}

// Closes and restarts the kit, then rebuilds in order of need: clips get their sounds before the
// sources that play them awake, and listeners put their filters on the groups InitFMOD has just
// made.
void AudioManager::ReloadFMODSounds()
{
    CloseFMOD();
    InitFMOD();
    // Called after InitFMOD, because the size is computed from the buffer length and channel
    // counts now in force.
    InitScriptBufferManager();
    dynamic_array<AudioClip*> clips;
    FindAllOfClass(kAudioClipClassID, clips);
    for (AudioClip* clip : clips)
        clip->Reload();
    dynamic_array<MonoBehaviour*> behaviours;
    FindAllOfClass(kMonoBehaviourClassID, behaviours);
    // A new unit knows nothing of the script's enabled state, so a disabled script has its unit
    // bypassed again.
    for (MonoBehaviour* behaviour : behaviours)
        if (FMOD::DSP* dsp = behaviour->GetOrCreateDSP())
            dsp->setBypass(!behaviour->GetEnabled());
    dynamic_array<AudioSource*> sources;
    FindAllOfClass(kAudioSourceClassID, sources);
    for (AudioSource* source : sources)
        source->AwakeFromLoad(kAwakeDefault);
    for (ListNode<AudioListener>* node = m_Listeners.begin(); node != m_Listeners.end(); node = node->GetNext())
        node->GetData()->ApplyFilters();
    for (ListNode<AudioReverbZone>* node = m_ReverbZones.begin(); node != m_ReverbZones.end(); node = node->GetNext())
        node->GetData()->Init();
}

void AudioManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The kit takes an infinite scale: every 3D sound would go silent or lose its Doppler shift.
    if ((mode & kAwakeLoadedFromDisk) != 0)
    {
        CheckStoredFinite(*this, "m_Volume", m_Volume, 1.0f);
        CheckStoredFinite(*this, "Rolloff Scale", m_Rolloffscale, 1.0f);
        CheckStoredFinite(*this, "Doppler Factor", m_DopplerFactor, 1.0f);
    }
    if (m_FMODSystem == nullptr)
    {
        InitFMOD();
        // The change counter goes up with the flag, so a GetDSPTime running on another thread
        // reads its values again.
        Mutex::AutoLock lock(m_DSPTimeLock);
        m_IsPaused = false;
        ++m_PauseChanges;
    }
    if (m_FMODSystem == nullptr)
        return;
    if (m_DefaultSpeakerMode != m_ActiveSpeakerMode)
    {
        ReloadFMODSounds();
        if (m_FMODSystem == nullptr)
            return;
    }
    m_CurrentVolume = m_Volume;
    if (m_ChannelGroup_FX_UseVolume != nullptr)
        m_ChannelGroup_FX_UseVolume->setVolume(m_CurrentVolume);
    if (m_ChannelGroup_NoFX_UseVolume != nullptr)
        m_ChannelGroup_NoFX_UseVolume->setVolume(m_CurrentVolume);
    // The middle argument is the distance factor: one world unit counts as one metre.
    m_FMODSystem->set3DSettings(m_DopplerFactor, 1.0f, m_Rolloffscale);
}

void AudioManager::SetSpeakerMode(FMOD_SPEAKERMODE mode)
{
    m_DefaultSpeakerMode = mode;
    if (m_DefaultSpeakerMode != m_ActiveSpeakerMode)
        ReloadFMODSounds();
}

void AudioManager::SetOutputSampleRate(int rate)
{
    if (m_FMODSystem == nullptr || rate == GetOutputSampleRate())
        return;
    // The software format can only be set on a closed kit. The reload closes again, which finds
    // the groups already null, and then starts the kit with the new rate.
    CloseFMOD();
    if (m_FMODSystem->setSoftwareFormat(rate, FMOD_SOUND_FORMAT_PCM16, 0, 8, FMOD_DSP_RESAMPLER_LINEAR) != FMOD_OK)
        ErrorString(Format("%dHz is an invalid output samplerate for this platform", rate));
    ReloadFMODSounds();
}

void AudioManager::SetDSPBufferSize(int bufferLength, int bufferCount)
{
    if (m_FMODSystem == nullptr)
        return;
    // Limits the length alone: 32 becomes 64 and 8192 becomes 4096, while the count goes to the
    // kit as given.
    const int length = std::clamp(bufferLength, 64, 4096);
    CloseFMOD();
    if (m_FMODSystem->setDSPBufferSize((unsigned int)length, bufferCount) != FMOD_OK)
        ErrorString(Format("DSP ringbuffer of %d samples (x %d) is invalid for this platform", length, bufferCount));
    ReloadFMODSounds();
}

void AudioManager::GetDSPBufferSize(int& bufferLength, int& bufferCount) const
{
    bufferLength = 0;
    bufferCount = 0;
    if (m_FMODSystem == nullptr)
        return;
    unsigned int length = 0;
    const FMOD_RESULT result = m_FMODSystem->getDSPBufferSize(&length, &bufferCount);
    if (result != FMOD_OK)
        ErrorString(FMOD_ErrorString(result));
    bufferLength = (int)length;
}

// Changes only the volume in force; the next AwakeFromLoad puts the stored m_Volume back.
void AudioManager::SetVolume(float volume)
{
    m_CurrentVolume = volume;
    if (m_ChannelGroup_FX_UseVolume != nullptr)
        m_ChannelGroup_FX_UseVolume->setVolume(volume);
    if (m_ChannelGroup_NoFX_UseVolume != nullptr)
        m_ChannelGroup_NoFX_UseVolume->setVolume(volume);
}

// ---- the frame, pause and the DSP time line --------------------------------------------------

uint64_t AudioManager::GetDSPClock() const
{
    unsigned int hi = 0, lo = 0;
    if (m_FMODSystem != nullptr)
        m_FMODSystem->getDSPClock(&hi, &lo);
    // Joins the two halves: hi 1 and lo 5 give 4294967301. The cast comes before the shift, since
    // shifting a 32-bit value by 32 is undefined.
    return ((uint64_t)hi << 32) | lo;
}

// Returns 0 without a kit, which callers have to exclude before dividing by it.
int AudioManager::GetOutputSampleRate() const
{
    int rate = 0;
    if (m_FMODSystem != nullptr)
        m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    return rate;
}

void AudioManager::Update()
{
    PROFILER_AUTO(gAudioUpdateProfile, nullptr);
    if (m_FMODSystem == nullptr)
        return;
    // Comes first so that an unpaused source started now is in m_Sources for this very frame's
    // update.
    ProcessScheduledSources();
    // Listeners all push to the kit's one listener, so the last in the list overwrites the others
    // and is the one heard. The next node is taken beforehand, as an update may unlink its own
    // object.
    for (ListNode<AudioListener>* node = m_Listeners.begin(); node != m_Listeners.end();)
    {
        ListNode<AudioListener>* next = node->GetNext();
        node->GetData()->Update();
        node = next;
    }
    for (ListNode<AudioSource>* node = m_Sources.begin(); node != m_Sources.end();)
    {
        ListNode<AudioSource>* next = node->GetNext();
        node->GetData()->Update();
        node = next;
    }
    for (ListNode<AudioReverbZone>* node = m_ReverbZones.begin(); node != m_ReverbZones.end();)
    {
        ListNode<AudioReverbZone>* next = node->GetNext();
        node->GetData()->Update();
        node = next;
    }
    // Comes last, because the kit applies the positions and velocities set above in its own
    // update.
    m_FMODSystem->update();
}

void AudioManager::FixedUpdate()
{
    if (m_FMODSystem == nullptr)
        return;
    PROFILER_AUTO(gAudioFixedUpdateProfile, nullptr);
    for (ListNode<AudioListener>* node = m_Listeners.begin(); node != m_Listeners.end();)
    {
        ListNode<AudioListener>* next = node->GetNext();
        node->GetData()->FixedUpdate();
        node = next;
    }
    for (ListNode<AudioSource>* node = m_Sources.begin(); node != m_Sources.end();)
    {
        ListNode<AudioSource>* next = node->GetNext();
        node->GetData()->FixedUpdate();
        node = next;
    }
}

void AudioManager::ProcessScheduledSources()
{
    const uint64_t now = GetDSPClock();
    while (ListNode<AudioSource>* node = m_ScheduledSources.front())
    {
        AudioSource& source = *node->GetData();
        node->RemoveFromList();
        const double time = source.m_StartTime;
        // At 48000 Hz a time of 2.0 with 24000 paused ticks starts at tick 96000 + 24000 = 120000,
        // because the DSP time leaves pauses out and the clock does not. A time of -0.5 at clock
        // 100000 gives 124000. Exactly 0 sets no delay.
        if (time != 0.0 && source.m_Channel != nullptr)
        {
            const double rate = GetOutputSampleRate();
            // A positive time is on the DSP time line; a negative one is a delay from now.
            const uint64_t target = time > 0.0 ? (uint64_t)(time * rate) + m_accPausedTicks : now + (uint64_t)(-time * rate);
            // Set before the channel is unpaused below, or it would start at once instead of at
            // the target.
            source.m_Channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, (unsigned int)(target >> 32), (unsigned int)target);
            source.m_HasScheduledStartDelay = true;
        }
        // Holds for a source paused by itself, and for one under the listener's pause unless it
        // ignores that pause.
        const bool paused = source.m_pause || (m_IsPaused && !source.m_AudioParameters.ignoreListenerPause);
        if (source.m_Channel != nullptr)
            source.m_Channel->setPaused(paused);
        AddAudioSource(&source, paused);
    }
}

void AudioManager::SetPause(bool pause)
{
    // A repeated pause would overwrite the start tick and lose the time already paused.
    if (m_IsPaused == pause)
        return;
    // Read before the lock is taken, by the rule given in GetDSPTime: the kit's lock is never
    // wanted under this one.
    const uint64_t clock = GetDSPClock();
    uint64_t length = 0;
    {
        Mutex::AutoLock lock(m_DSPTimeLock);
        m_IsPaused = pause;
        ++m_PauseChanges;
        if (pause)
            m_pauseStartTicks = clock;
        else
        {
            // Paused at tick 48000 and resumed at 144000, the total grows by 96000, so the DSP
            // time goes on from where it stopped.
            length = clock - m_pauseStartTicks;
            m_accPausedTicks += length;
        }
    }
    if (pause)
    {
        for (ListNode<AudioSource>* node = m_Sources.begin(); node != m_Sources.end();)
        {
            // Taken before the body, which can move the node to m_PausedSources and so change what
            // follows it.
            ListNode<AudioSource>* next = node->GetNext();
            AudioSource& source = *node->GetData();
            if (source.IsPlaying())
            {
                source.Pause();
                m_PausedSources.push_back(source.m_Node);
            }
            source.PauseOneShots();
            node = next;
        }
        return;
    }
    for (ListNode<AudioSource>* node = m_PausedSources.begin(); node != m_PausedSources.end();)
    {
        ListNode<AudioSource>* next = node->GetNext();
        AudioSource& source = *node->GetData();
        source.Play(0.0);
        // The kit's clock ran on during the pause, so scheduled ticks have to move by its length.
        if (source.HasScheduledStartDelay() || source.HasScheduledEndDelay())
            source.CorrectScheduledTimeAfterUnpause(length);
        node = next;
    }
    for (ListNode<AudioSource>* node = m_Sources.begin(); node != m_Sources.end(); node = node->GetNext())
        node->GetData()->ResumeOneShots();
}

double AudioManager::GetDSPTime() const
{
    const int rate = GetOutputSampleRate();
    if (rate <= 0)
        return 0.0;
    // The kit's lock is never taken under this one (the mixer thread holds the kit's while script
    // filters run), so the clock is read outside it; a pause or resume meanwhile reads it again.
    for (;;)
    {
        // Count first, clock second, then the count again under the lock: equal counts prove that
        // the flag and both tick values belong with the clock reading. With a changed count the
        // reading is dropped and the loop runs again.
        uint64_t changes;
        {
            Mutex::AutoLock lock(m_DSPTimeLock);
            changes = m_PauseChanges;
        }
        const uint64_t now = GetDSPClock();
        Mutex::AutoLock lock(m_DSPTimeLock);
        if (changes != m_PauseChanges)
            continue;
        // While paused, the start tick of the pause stands for the clock, so the time stays
        // constant until the resume.
        const uint64_t clock = m_IsPaused ? m_pauseStartTicks : now;
        return (double)(clock - m_accPausedTicks) / (double)rate;
    }
}

// ---- the lists -------------------------------------------------------------------------------

void AudioManager::AddAudioSource(AudioSource* source, bool paused)
{
    (paused ? m_PausedSources : m_Sources).push_back(source->m_Node);
}

// Takes the source out of both the schedule and whichever list holds it, so neither leads to it
// afterwards.
void AudioManager::RemoveAudioSource(AudioSource* source)
{
    source->m_ScheduledNode.RemoveFromList();
    source->m_Node.RemoveFromList();
}

void AudioManager::ScheduleSource(AudioSource* source, double time)
{
    // A source scheduled again moves to the end with its new time, so it is started once. The time
    // is turned into ticks later, in ProcessScheduledSources.
    source->m_ScheduledNode.RemoveFromList();
    source->m_StartTime = time;
    m_ScheduledSources.push_back(source->m_ScheduledNode);
}

void AudioManager::AddAudioListener(AudioListener* listener)
{
    m_Listeners.push_back(listener->m_Node);
}

void AudioManager::RemoveAudioListener(AudioListener* listener)
{
    listener->m_Node.RemoveFromList();
}

AudioListener* AudioManager::GetAudioListener() const
{
    return m_Listeners.empty() ? nullptr : m_Listeners.end()->GetPrev()->GetData();
}

void AudioManager::AddAudioReverbZone(AudioReverbZone* zone)
{
    m_ReverbZones.push_back(zone->m_Node);
}

void AudioManager::RemoveAudioReverbZone(AudioReverbZone* zone)
{
    zone->m_Node.RemoveFromList();
}

void AudioManager::UpdateListener(const Vector3f& position, const Vector3f& velocity, const Vector3f& up, const Vector3f& forward)
{
    if (m_FMODSystem == nullptr)
        return;
    const FMOD_VECTOR kitPosition = { position.x, position.y, position.z };
    const FMOD_VECTOR kitVelocity = { velocity.x, velocity.y, velocity.z };
    const FMOD_VECTOR kitForward = { forward.x, forward.y, forward.z };
    const FMOD_VECTOR kitUp = { up.x, up.y, up.z };
    // The kit takes forward before up, the reverse of this method's own parameters.
    m_FMODSystem->set3DListenerAttributes(0, &kitPosition, &kitVelocity, &kitForward, &kitUp);
}

// Climbs from the object through its parents and returns 1 at the first rigid body, else 2. A body
// moves its children in the fixed step, so a child two levels below it gets 1 as well.
int AudioManager::GetAutomaticUpdateMode(Korva::GameObject* gameObject) const
{
    while (gameObject != nullptr)
    {
        if (gameObject->QueryComponentImplementation(kRigidbodyClassID) != nullptr)
            return 1;
        Transform* transform = gameObject->GetComponentT<Transform>();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        gameObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return 2;
}

// ---- kit sounds and channels -----------------------------------------------------------------

FMOD::Channel* AudioManager::GetFreeFMODChannel(FMOD::Sound* sound, bool paused)
{
    if (m_FMODSystem == nullptr)
        return nullptr;
    FMOD::Channel* channel = nullptr;
    // Started paused also while the listener is paused, so a new channel does not sound in the
    // middle of a pause.
    const FMOD_RESULT result = m_FMODSystem->playSound(FMOD_CHANNEL_FREE, sound, paused || m_IsPaused, &channel);
    if (result != FMOD_OK)
    {
        m_LastErrorString = FMOD_ErrorString(result);
        m_LastFMODErrorResult = result;
        return nullptr;
    }
    return channel;
}

FMOD::Sound* AudioManager::CreateFMODSound(const void* nameOrData, FMOD_CREATESOUNDEXINFO exInfo, FMOD_MODE mode)
{
    if (m_FMODSystem == nullptr)
        return nullptr;
    const char* name = static_cast<const char*>(nameOrData);
    dynamic_array<UTF16> widePath(kMemTempAlloc);
    // The kit takes file paths as UTF-16, ending in a zero unit.
    if ((mode & (FMOD_OPENMEMORY | FMOD_OPENUSER | FMOD_OPENMEMORY_POINT)) == 0 && (mode & FMOD_UNICODE) == 0 && name != nullptr)
    {
        ConvertUTF8toUTF16(std::string(name), widePath);
        widePath.push_back(0);
        widePath.push_back(0);
        name = reinterpret_cast<const char*>(widePath.data());
        mode |= FMOD_UNICODE;
    }
    return CreateSoundWithInfo(name, mode, exInfo);
}

// Expects a kit: the callers here test m_FMODSystem first. On failure it returns null and leaves
// text and code in the last-error members, and the code in resultOut when given.
FMOD::Sound* AudioManager::CreateSoundWithInfo(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO& exInfo, FMOD_RESULT* resultOut)
{
    FMOD::Sound* sound = nullptr;
    const FMOD_RESULT result = m_FMODSystem->createSound(nameOrData, mode, &exInfo, &sound);
    if (resultOut != nullptr)
        *resultOut = result;
    if (result != FMOD_OK)
    {
        m_LastErrorString = FMOD_ErrorString(result);
        m_LastFMODErrorResult = result;
        return nullptr;
    }
    // New sounds do not loop, whatever loop flag the creation mode held; WWW and movie sounds are
    // created with FMOD_LOOP_NORMAL.
    sound->setMode(FMOD_LOOP_OFF);
    return sound;
}

FMOD::Sound* AudioManager::CreateFMODSoundFromWWW(WWW* download, bool threeD, FMOD_SOUND_TYPE type, FMOD_SOUND_FORMAT format, int frequency, int channels, bool stream,
    FMOD_RESULT* result)
{
    if (m_FMODSystem == nullptr || download == nullptr)
        return nullptr;
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = (int)sizeof(info);
    info.decodebuffersize = 16384;
    info.suggestedsoundtype = type;
    info.format = format;
    info.defaultfrequency = frequency;
    info.numchannels = channels;
    info.useropen = &AudioClip::WWWOpen;
    info.userclose = &AudioClip::WWWClose;
    info.userread = &AudioClip::WWWRead;
    info.userseek = &AudioClip::WWWSeek;
    info.userdata = download;
    FMOD_MODE mode = FMOD_LOOP_NORMAL | FMOD_3D_CUSTOMROLLOFF | FMOD_SOFTWARE | (threeD ? FMOD_3D : FMOD_2D);
    if (type == FMOD_SOUND_TYPE_RAW)
        mode |= FMOD_OPENRAW;
    mode |= type == FMOD_SOUND_TYPE_MPEG ? FMOD_MPEGSEARCH : FMOD_IGNORETAGS;
    mode |= stream ? FMOD_CREATESTREAM : FMOD_CREATESAMPLE;
    // The download itself stands for the file name; the open callback knows it as such.
    return CreateSoundWithInfo(reinterpret_cast<const char*>(download), mode, info, result);
}

FMOD::Sound* AudioManager::CreateFMODSoundFromMovie(AudioClip* clip, bool threeD)
{
    if (m_FMODSystem == nullptr || clip == nullptr || clip->GetMoviePlayback() == nullptr)
        return nullptr;
    FMOD_CREATESOUNDEXINFO info;
    memset(&info, 0, sizeof(info));
    info.cbsize = (int)sizeof(info);
    const float duration = clip->GetMoviePlayback()->m_Duration;
    // Twice the movie's bytes, so that the stream does not end before the movie does.
    const float bytes = duration * (float)clip->GetFrequency() * (float)clip->GetChannelCount() * (float)(clip->GetBitsPerSample() / 8) * 2.0f;
    // A 10 s movie at 44100 Hz, 2 channels and 16 bits gives 10 * 44100 * 2 * 2 * 2 = 3528000
    // bytes. A negative duration gives the largest length, and so does a product too large for 32
    // bits, whose cast would be undefined.
    info.length = duration < 0.0f ? 0xFFFFFFFFu : (bytes >= 4294967295.0f ? 0xFFFFFFFFu : (unsigned int)bytes);
    info.decodebuffersize = 4096;
    info.format = FMOD_SOUND_FORMAT_PCM16;
    info.defaultfrequency = clip->GetFrequency();
    info.numchannels = clip->GetChannelCount();
    // With FMOD_OPENUSER the kit reads no file: pcmread supplies the samples and finds the clip
    // through userdata.
    info.pcmreadcallback = &AudioClip::pcmread;
    info.userdata = clip;
    const FMOD_MODE mode = FMOD_3D_CUSTOMROLLOFF | FMOD_IGNORETAGS | FMOD_OPENUSER | FMOD_CREATESTREAM | FMOD_SOFTWARE | FMOD_LOOP_NORMAL | (threeD ? FMOD_3D : FMOD_2D);
    return CreateSoundWithInfo(nullptr, mode, info);
}

// ---- statistics, the script buffers and the output device -----------------------------------

void AudioManager::GetProfilerData(AudioStats& stats)
{
    if (m_FMODSystem == nullptr)
        return;
    stats.playingSources = (int)m_Sources.size();
    stats.pausedSources = (int)m_PausedSources.size();
    float total = 0.0f;
    m_FMODSystem->getCPUUsage(nullptr, nullptr, nullptr, nullptr, &total);
    // Tenths of a percent, rounded: 12.34 becomes 123.
    stats.audioCPUusage = (int)std::floor(total * 10.0f + 0.5f);
    int current = 0, peak = 0;
    FMOD_Memory_GetStats(&current, &peak, true);
    stats.audioMemUsage = current;
    stats.audioMaxMemUsage = peak;
    int voices = 0;
    m_FMODSystem->getChannelsPlaying(&voices);
    stats.audioVoices = voices;
    stats.audioClipCount = AudioClip::s_AudioClipCount;
    stats.audioSourceCount = AudioSource::s_AudioSourceCount;
    unsigned int used = 0;
    FMOD_MEMORY_USAGE_DETAILS details = {};
    m_FMODSystem->getMemoryInfo(FMOD_MEMBITS_ALL, 0, &used, &details);
    stats.audioMemDetailsUsage = (int)used;
    for (int i = 0; i < FMOD_MEMORY_USAGE_DETAILS::kCount; ++i)
        stats.audioMemDetails[i] = (int)details.values[i];
}

AudioScriptBufferManager* AudioManager::InitScriptBufferManager()
{
    if (m_ScriptBufferManager != nullptr)
        return m_ScriptBufferManager;
    unsigned int length = 0;
    int blocks = 0, outputChannels = 0, inputChannels = 0;
    if (m_FMODSystem != nullptr)
    {
        m_FMODSystem->getDSPBufferSize(&length, &blocks);
        m_FMODSystem->getSoftwareFormat(nullptr, nullptr, &outputChannels, &inputChannels, nullptr, nullptr);
    }
    // The second size holds one mixed block in samples: 1024 frames with 2 output and 6 input
    // channels give 1024 * 6 = 6144. Without a kit it is 0.
    m_ScriptBufferManager = KORVA_NEW(AudioScriptBufferManager, kMemAudio)(kScriptBufferLength, length * (unsigned int)std::max(outputChannels, inputChannels));
    return m_ScriptBufferManager;
}

AudioScriptBufferManager* AudioManager::GetScriptBufferManager()
{
    return InitScriptBufferManager();
}

void AudioManager::_InitScriptBufferManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->InitScriptBufferManager();
}

// Acts only on a changed device list, where it moves the output to driver 0. With no driver left
// it returns early and sets none.
FMOD_RESULT AudioManager::systemCallback(FMOD_SYSTEM* handle, FMOD_SYSTEM_CALLBACKTYPE type, void*, void*)
{
    if (type != FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
        return FMOD_OK;
    FMOD::System* system = reinterpret_cast<FMOD::System*>(handle);
    int drivers = 0;
    FMOD_RESULT result = system->getNumDrivers(&drivers);
    if (result != FMOD_OK || drivers == 0)
        return result;
    result = system->setDriver(0);
    if (result != FMOD_OK)
        ErrorString(Format("Default audio device was changed, but the audio system failed to initialize it (%s). This may be because the audio device that Korva was started "
                           "on and the device switched to have different sampling rates or speaker configurations. To get sound back you can either adjust the sampling rate on "
                           "the new device (on Windows using the control panel, on Mac via the Audio MIDI Setup application), switch back to the old device or restart Korva.",
            FMOD_ErrorString(result)));
    return result;
}

// ---- registration ----------------------------------------------------------------------------

void AudioManager::InitializeClass()
{
    // Test fixtures start the classes once per test: the callback is there once all the same.
    GlobalCallbacks::Get().willResetManagerContext.Unregister(&AudioManager::_InitScriptBufferManager);
    GlobalCallbacks::Get().willResetManagerContext.Register(&AudioManager::_InitScriptBufferManager);
}

void AudioManager::CleanupClass()
{
}

IMPLEMENT_CLASS(AudioManager)
IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

IMPLEMENT_REGISTER_CLASS(AudioManager, &AudioManager::InitializeClass, nullptr, &AudioManager::CleanupClass)
