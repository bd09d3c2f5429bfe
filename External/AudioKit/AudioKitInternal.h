// What the kit's objects hold behind the handles of AudioKit.h: the system with its channel
// pool, group tree, mixer buffers, output and threads; sounds (samples in memory and streams
// with their decode rings); groups; DSP units; reverbs. Only the kit's own sources include it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <pthread.h>

#include "External/AudioKit/AudioKit.h"
#include "External/AudioKit/AudioKitDecoder.h"
#include "External/AudioKit/AudioKitEffects.h"
#include "External/AudioKit/AudioKitFile.h"
#include "External/AudioKit/AudioKitMemory.h"

namespace AudioKit
{
struct Kit;
struct SoundObject;
struct GroupObject;
struct DspObject;

enum
{
    kMaxOutputChannels = 8,
    kMaxGroupDepth = 16,
    kMaxChannelCount = 4093,
    // The most source frames one output frame may step over (pitch, frequency and Doppler).
    kMaxResampleStep = 64,
    kDefaultPriority = 128
};

typedef std::lock_guard<std::recursive_mutex> KitLock;

// A decoded stream: the frames the streamer has decoded ahead of the channel that plays it, in
// the sound's own format. Stream frames count on across loops; passStart is the stream frame
// at which the current pass through the sound began.
struct StreamState
{
    SoundFile file;
    Decoder* decoder = nullptr;
    uint8_t* ring = nullptr;
    uint32_t ringFrames = 0;
    uint64_t readFrame = 0;
    uint64_t writeFrame = 0;
    // The stream frames at which the latest passes began, so that a position in the ring can be
    // told as a position in the sound. A looping stream decodes no further ahead than the table
    // reaches.
    enum { kPasses = 64 };
    uint64_t passStarts[kPasses] = {};
    int passCount = 1;
    // The stream frame of the sound's start in the first pass since the stream was made or
    // last moved: a stream read up to exactly there is where a new play begins.
    uint64_t runStart = 0;
    // The position in the sound the decoder is at.
    uint64_t decodePosition = 0;
    bool ended = false;
    bool looping = false;
    // A user stream's callbacks, or a decoder over a file.
    FMOD_SOUND_PCMREADCALLBACK pcmRead = nullptr;
    FMOD_SOUND_PCMSETPOSCALLBACK pcmSetPosition = nullptr;
    uint32_t userChunkFrames = 0;
};

struct SoundObject : FMOD::Sound
{
    Kit* kit = nullptr;
    FMOD_MODE mode = 0;
    DecodedFormat format;
    float defaultFrequency = 0.0f;
    float defaultVolume = 1.0f;
    float defaultPan = 0.0f;
    int defaultPriority = kDefaultPriority;
    void* userData = nullptr;
    char name[64] = {};
    // A sample: the whole sound in memory.
    uint8_t* data = nullptr;
    uint64_t dataBytes = 0;
    // Data in memory that the sound reads (a stream over FMOD_OPENMEMORY keeps its own copy).
    uint8_t* fileCopy = nullptr;
    StreamState* stream = nullptr;
    // The channel slot a stream plays on, or -1: a stream plays once at a time.
    int streamSlot = -1;
    SoundObject* next = nullptr;
    SoundObject* previous = nullptr;
};

struct DspObject : FMOD::DSP
{
    Kit* kit = nullptr;
    FMOD_DSP_TYPE type = FMOD_DSP_TYPE_UNKNOWN;
    FMOD_DSP_DESCRIPTION description = {};
    FMOD_DSP_STATE state = {};
    bool custom = false;
    bool bypass = false;
    bool active = true;
    void* userData = nullptr;
    enum { kMaxParameters = 16 };
    float parameters[kMaxParameters] = {};
    int parameterCount = 0;
    // The processing of a typed unit; null for a type whose sound passes unchanged.
    Effect* effect = nullptr;
    // The group whose chain holds it, or whose head it is.
    GroupObject* chainOwner = nullptr;
    GroupObject* headOf = nullptr;
    // The channel slot it plays on as a sound, or -1.
    int playingSlot = -1;
    DspObject* next = nullptr;
    DspObject* previous = nullptr;
};

struct GroupObject : FMOD::ChannelGroup
{
    Kit* kit = nullptr;
    char name[64] = {};
    GroupObject* parent = nullptr;
    KitArray<GroupObject*> children;
    KitArray<DspObject*> chain;
    DspObject head;
    // Cleared by disconnecting the head's outputs, set again by addGroup.
    bool outputConnected = true;
    float volume = 1.0f;
    bool mute = false;
    bool paused = false;
    void* userData = nullptr;
    // The channel slots in the group, linked through the slots.
    int firstSlot = -1;
    bool isMaster = false;
    GroupObject* next = nullptr;
    GroupObject* previous = nullptr;
};

struct ReverbObject : FMOD::Reverb
{
    Kit* kit = nullptr;
    FMOD_VECTOR position = {};
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    FMOD_REVERB_PROPERTIES properties = {};
    // The properties as the SFX reverb's parameters, and the reverb that plays them.
    float parameters[kSfxParameterCount] = {};
    Effect* effect = nullptr;
    bool active = true;
    void* userData = nullptr;
    ReverbObject* next = nullptr;
    ReverbObject* previous = nullptr;
};

struct ChannelSlot
{
    uint32_t generation = 1;
    bool inUse = false;
    SoundObject* sound = nullptr;
    DspObject* generator = nullptr;
    GroupObject* group = nullptr;
    int previousInGroup = -1;
    int nextInGroup = -1;
    void* userData = nullptr;
    FMOD_MODE mode = 0;
    bool paused = false;
    bool mute = false;
    float volume = 1.0f;
    float frequency = 0.0f;
    float pan = 0.0f;
    int priority = kDefaultPriority;
    // Position in sound frames (stream frames for a stream), 32.32 fixed point.
    uint64_t position = 0;
    uint64_t startClock = 0;
    uint64_t endClock = 0;
    FMOD_VECTOR position3D = {};
    FMOD_VECTOR velocity3D = {};
    FMOD_VECTOR coneOrientation = { 0.0f, 0.0f, 1.0f };
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    float insideConeAngle = 360.0f;
    float outsideConeAngle = 360.0f;
    float outsideConeVolume = 1.0f;
    float panLevel = 1.0f;
    float spread = 0.0f;
    float dopplerLevel = 1.0f;
    FMOD_REVERB_CHANNELPROPERTIES reverb = {};
    // Worked out from the settings above outside the mixer: the gain from each of the sound's
    // channels to each output channel, and the Doppler pitch factor.
    float gains[kMaxSoundChannels][kMaxOutputChannels] = {};
    float doppler = 1.0f;
    float audibility = 0.0f;
};

// Where mixed blocks go. Real-time outputs take blocks as the device consumes them; the others
// take one block in each System::update.
class Output
{
public:
    virtual ~Output() = default;
    virtual FMOD_RESULT GetNumDrivers(int& count) = 0;
    virtual FMOD_RESULT GetDriverInfo(int id, char* name, int length) = 0;
    virtual FMOD_RESULT GetDriverCaps(int id, FMOD_CAPS& caps, int& rate, FMOD_SPEAKERMODE& mode) = 0;
    virtual FMOD_RESULT Init(int driver, FMOD_INITFLAGS flags, int rate, int channels, FMOD_SOUND_FORMAT format, unsigned int blockFrames, int blockCount, void* extraDriverData) = 0;
    virtual void Close() = 0;
    virtual bool IsRealTime() const = 0;
    // How many blocks the output takes now.
    virtual int BlocksWanted() = 0;
    virtual void Write(const float* block, unsigned int frames) = 0;
};

Output* CreateNoSoundOutput(bool realTime);
Output* CreateWavWriterOutput();
Output* CreateOpenALOutput();
Output* CreatePluginOutput(const FMOD_OUTPUT_DESCRIPTION& description);
// Keeps the messages of the libraries under OpenAL's device backends off the standard error;
// called before the kit first lists or opens a device.
void QuietDeviceLibraries();
const FMOD_OUTPUT_DESCRIPTION* GetDefaultOutputPlugin();

// Recording devices: OpenAL's capture devices or the installed description.
class RecordDevices
{
public:
    virtual ~RecordDevices() = default;
    virtual FMOD_RESULT GetNumDrivers(int& count) = 0;
    virtual FMOD_RESULT GetDriverInfo(int id, char* name, int length) = 0;
    virtual FMOD_RESULT GetDriverCaps(int id, FMOD_CAPS& caps, int& minFrequency, int& maxFrequency) = 0;
    virtual FMOD_RESULT Start(int id, int frequency) = 0;
    virtual FMOD_RESULT Read(int id, short* buffer, unsigned int maxFrames, unsigned int& frames) = 0;
    virtual void Stop(int id) = 0;
};

RecordDevices* CreateRecordDevices();

struct Recording
{
    int driver = -1;
    SoundObject* sound = nullptr;
    bool loop = false;
    uint32_t position = 0;
};

struct Kit : FMOD::System
{
    Kit();
    ~Kit();

    std::recursive_mutex lock;
    uint16_t id = 0;
    void* userData = nullptr;

    // Settings taken at init.
    FMOD_OUTPUTTYPE outputType = FMOD_OUTPUTTYPE_AUTODETECT;
    int driver = 0;
    int sampleRate = 48000;
    FMOD_SOUND_FORMAT softwareFormat = FMOD_SOUND_FORMAT_PCMFLOAT;
    int softwareOutputChannels = 0;
    int maxInputChannels = 6;
    FMOD_DSP_RESAMPLER resampler = FMOD_DSP_RESAMPLER_LINEAR;
    unsigned int blockFrames = 1024;
    int blockCount = 4;
    unsigned int streamFileBufferSize = 16384;
    FMOD_TIMEUNIT streamFileBufferUnit = FMOD_TIMEUNIT_RAWBYTES;
    FMOD_SPEAKERMODE speakerMode = FMOD_SPEAKERMODE_STEREO;
    FMOD_SYSTEM_CALLBACK systemCallback = nullptr;
    FMOD_3D_ROLLOFFCALLBACK rolloffCallback = nullptr;
    float dopplerScale = 1.0f;
    float distanceFactor = 1.0f;
    float rolloffScale = 1.0f;
    FMOD_VECTOR listenerPosition = {};
    FMOD_VECTOR listenerVelocity = {};
    FMOD_VECTOR listenerForward = { 0.0f, 0.0f, 1.0f };
    FMOD_VECTOR listenerUp = { 0.0f, 1.0f, 0.0f };

    // Running state.
    bool initialised = false;
    FMOD_INITFLAGS initFlags = 0;
    int outputChannels = 2;
    Output* output = nullptr;
    // What init was given for the output, kept for a move to another driver.
    void* extraDriverData = nullptr;
    // The output's type once init picked it.
    FMOD_OUTPUTTYPE activeOutputType = FMOD_OUTPUTTYPE_UNKNOWN;
    Output* probe = nullptr;
    GroupObject* master = nullptr;
    ChannelSlot* slots = nullptr;
    int slotCount = 0;
    std::atomic<uint64_t> dspClock { 0 };
    SoundObject* sounds = nullptr;
    GroupObject* groups = nullptr;
    DspObject* dsps = nullptr;
    ReverbObject* reverbs = nullptr;

    // The mixer's buffers, made at init.
    FloatBuffer groupBuffers[kMaxGroupDepth];
    // One channel's block, when the channel also feeds the 3D reverbs.
    FloatBuffer scratch;
    FloatBuffer chainBuffer;
    FloatBuffer generatorBuffer;
    FloatBuffer masterBlock;
    // What the channels send to the 3D reverbs, and one reverb's return.
    FloatBuffer reverbSend;
    FloatBuffer reverbReturn;
    FloatBuffer history;
    uint32_t historyWrite = 0;
    float cpuUsage = 0.0f;
    float streamUsage = 0.0f;

    RecordDevices* recordDevices = nullptr;
    enum { kMaxRecordings = 8 };
    Recording recordings[kMaxRecordings];
    short* recordScratch = nullptr;

    // The mixer and stream threads of real-time outputs.
    pthread_t mixerThread = {};
    pthread_t streamThread = {};
    bool mixerThreadRunning = false;
    bool streamThreadRunning = false;
    std::mutex wakeLock;
    std::condition_variable wake;
    bool stopThreads = false;
    std::atomic<bool> streamsWanted { false };

    // Mixing, called with the lock held.
    void MixBlock(float* out);
    void ServiceStreams();
    void ServiceRecordings();
    void Update3D();
    void RecomputeGains(int slot);

    // Channel pool.
    int AllocateSlot(int priority);
    void EndSlot(int slot);
    void LinkSlot(int slot, GroupObject* group);
    void UnlinkSlot(int slot);
    FMOD::Channel* Handle(int slot) const;

    // Streams.
    FMOD_RESULT FillStream(SoundObject& sound, uint32_t maxFrames);
    FMOD_RESULT SeekStream(SoundObject& sound, uint64_t frame, bool dropBuffered);
    void ResetStreamForPlay(SoundObject& sound);

    // Sizes an effect for the mixer's rate and channels (those the speaker mode gives before init).
    bool PrepareEffect(Effect& effect) const;
    // Mixes the active 3D reverbs' returns into the master block.
    void MixReverbs(float* master, uint32_t frames);

    void DetachGroup(GroupObject& group);
    FMOD_RESULT StartOutput(void* extraDriverData);
    void StopThreads();
    void ReleaseMixerBuffers();
};

// Copies a name into a caller's buffer of `length` bytes, cut short to fit and always ended.
inline void CopyName(const char* source, char* name, int length)
{
    if (name == nullptr || length <= 0)
        return;
    strncpy(name, source, (size_t)length - 1);
    name[length - 1] = 0;
}

// Fills an out-parameter the caller asked for; a null one is left out.
template <typename Out, typename Value>
void Put(Out* out, const Value& value)
{
    if (out != nullptr)
        *out = value;
}

// The system a channel handle belongs to and its slot, with the system's lock held; false for
// a handle whose channel is gone.
class ChannelRef
{
public:
    explicit ChannelRef(const FMOD::Channel* handle);
    ~ChannelRef();
    ChannelRef(const ChannelRef&) = delete;
    ChannelRef& operator=(const ChannelRef&) = delete;

    bool IsValid() const { return m_Slot != nullptr; }
    Kit& GetKit() const { return *m_Kit; }
    ChannelSlot& Slot() const { return *m_Slot; }
    int Index() const { return m_Index; }

private:
    Kit* m_Kit = nullptr;
    ChannelSlot* m_Slot = nullptr;
    int m_Index = -1;
};

Kit* FindKit(uint16_t id);
uint16_t RegisterKit(Kit* kit);
void UnregisterKit(Kit* kit);

void ConvertToFloat(const uint8_t* source, FMOD_SOUND_FORMAT format, float* destination, size_t count);
void ConvertFromFloat(const float* source, FMOD_SOUND_FORMAT format, uint8_t* destination, size_t count);
// The speaker mode's output channel count (the software format's own count for raw).
int SpeakerModeChannels(FMOD_SPEAKERMODE mode, int rawChannels);
// The magnitudes of the first count / 2 bins of the transform of count values (a power of
// two, 128 .. 16384) into spectrum, where a full-scale sine reads 1.
void ComputeSpectrum(const float* values, int count, FMOD_DSP_FFT_WINDOW window, float* spectrum);

// The spectrum of what a channel or the master group has just played: the transform spans
// twice the values asked for and its first half is the spectrum. A count or window outside the
// kit's tables is refused.
template <typename Playing>
FMOD_RESULT SpectrumOfWaveData(Playing& playing, float* spectrum, int count, int channeloffset, FMOD_DSP_FFT_WINDOW window)
{
    if (spectrum == nullptr || count < 64 || count > 8192 || (count & (count - 1)) != 0 || window < FMOD_DSP_FFT_WINDOW_RECT || window >= FMOD_DSP_FFT_WINDOW_MAX)
        return FMOD_ERR_INVALID_PARAM;
    float wave[16384];
    const FMOD_RESULT result = playing.getWaveData(wave, count * 2, channeloffset);
    if (result != FMOD_OK)
        return result;
    ComputeSpectrum(wave, count * 2, window, spectrum);
    return FMOD_OK;
}

inline Kit* KitOf(FMOD::System* system) { return static_cast<Kit*>(system); }
inline SoundObject* SoundOf(FMOD::Sound* sound) { return static_cast<SoundObject*>(sound); }
inline GroupObject* GroupOf(FMOD::ChannelGroup* group) { return static_cast<GroupObject*>(group); }
inline DspObject* DspOf(FMOD::DSP* dsp) { return static_cast<DspObject*>(dsp); }
inline ReverbObject* ReverbOf(FMOD::Reverb* reverb) { return static_cast<ReverbObject*>(reverb); }
}
