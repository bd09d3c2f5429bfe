// Recording: OpenAL's capture devices (or the devices installed with FMOD_Record_SetDefault)
// deliver 16-bit mono frames, which each update writes into the sound a recording fills, from its
// start, wrapping round when the recording loops and ending when it does not.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>

#include "External/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
// Captures 16-bit frames from a device and writes them, converted, into the memory of a sound.
// RecordDevicesOf makes the device object on first need, either over OpenAL or over an installed
// table of callbacks, and the kit keeps it. System::recordStart checks the target sound, starts
// the device and fills in the kit's Recording for that driver id. Kit::ServiceRecordings then
// drains each active device, and a Recording whose sound is null counts as idle. The System
// methods take the kit's lock, while ServiceRecordings takes none itself and relies on its caller
// for that.
std::atomic<const FMOD_RECORD_DESCRIPTION*> gDefaultRecordDevices { nullptr };

const int kCaptureMaxDrivers = 8;
// Both the size of the scratch buffer recordStart allocates and the most ServiceRecordings asks of
// one Read, so the two must stay equal.
const unsigned int kRecordScratchFrames = 4096;

class CaptureDevices : public AudioKit::RecordDevices
{
public:
    CaptureDevices()
    {
        AudioKit::QuietDeviceLibraries();
        const ALCchar* names = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
        // OpenAL returns the capture names as one block, each ended by a zero and the list by an
        // empty name. Stepping by strlen + 1 lands on the next name, and devices past the eighth
        // are left out.
        for (const ALCchar* name = names; name != nullptr && name[0] != 0 && m_Count < kCaptureMaxDrivers; name += strlen(name) + 1)
        {
            AudioKit::CopyName(name, m_Names[m_Count], (int)sizeof(m_Names[0]));
            ++m_Count;
        }
    }

    ~CaptureDevices() override
    {
        for (int id = 0; id < m_Count; ++id)
            Stop(id);
    }

    FMOD_RESULT GetNumDrivers(int& count) override
    {
        count = m_Count;
        return FMOD_OK;
    }

    FMOD_RESULT GetDriverInfo(int id, char* name, int length) override
    {
        if (id < 0 || id >= m_Count)
            return FMOD_ERR_INVALID_PARAM;
        AudioKit::CopyName(m_Names[id], name, length);
        return FMOD_OK;
    }

    FMOD_RESULT GetDriverCaps(int id, FMOD_CAPS& caps, int& minFrequency, int& maxFrequency) override
    {
        if (id < 0 || id >= m_Count)
            return FMOD_ERR_INVALID_PARAM;
        caps = FMOD_CAPS_OUTPUT_FORMAT_PCM16;
        minFrequency = 8000;
        maxFrequency = 48000;
        return FMOD_OK;
    }

    FMOD_RESULT Start(int id, int frequency) override
    {
        if (id < 0 || id >= m_Count)
            return FMOD_ERR_INVALID_PARAM;
        // Closes a capture still open under this id, since the handle is about to be overwritten
        // and would otherwise be lost.
        Stop(id);
        // A second of frames between updates is plenty.
        m_Devices[id] = alcCaptureOpenDevice(m_Names[id], (ALCuint)frequency, AL_FORMAT_MONO16, std::max(frequency, 4096));
        if (m_Devices[id] == nullptr)
            return FMOD_ERR_RECORD;
        alcCaptureStart(m_Devices[id]);
        return FMOD_OK;
    }

    FMOD_RESULT Read(int id, short* buffer, unsigned int maxFrames, unsigned int& frames) override
    {
        frames = 0;
        if (id < 0 || id >= m_Count || m_Devices[id] == nullptr)
            return FMOD_ERR_RECORD;
        ALCint available = 0;
        alcGetIntegerv(m_Devices[id], ALC_CAPTURE_SAMPLES, 1, &available);
        // Takes no more than is already captured, so the call does not ask OpenAL for samples it
        // lacks. With 6000 frames waiting and room for 4096, this reads 4096 and leaves 1904 for
        // the next call.
        frames = std::min((unsigned int)std::max(available, 0), maxFrames);
        if (frames > 0)
            alcCaptureSamples(m_Devices[id], buffer, (ALCsizei)frames);
        return FMOD_OK;
    }

    // Does nothing for a bad id or a closed device, so Start and the destructor can call it
    // without checking first.
    void Stop(int id) override
    {
        if (id < 0 || id >= m_Count || m_Devices[id] == nullptr)
            return;
        alcCaptureStop(m_Devices[id]);
        alcCaptureCloseDevice(m_Devices[id]);
        m_Devices[id] = nullptr;
    }

private:
    int m_Count = 0;
    char m_Names[kCaptureMaxDrivers][128] = {};
    ALCdevice* m_Devices[kCaptureMaxDrivers] = {};
};

// Forwards each request to the installed callbacks with the description's userdata. The table is
// copied, but what userdata points at stays the installer's and has to outlive this object. A
// missing start callback counts as success, and a missing read callback delivers no frames.
class DescribedRecordDevices : public AudioKit::RecordDevices
{
public:
    explicit DescribedRecordDevices(const FMOD_RECORD_DESCRIPTION& description) : m_Description(description) {}

    FMOD_RESULT GetNumDrivers(int& count) override
    {
        count = 0;
        return m_Description.getnumdrivers != nullptr ? m_Description.getnumdrivers(m_Description.userdata, &count) : FMOD_OK;
    }

    FMOD_RESULT GetDriverInfo(int id, char* name, int length) override
    {
        if (m_Description.getdriverinfo != nullptr)
            return m_Description.getdriverinfo(m_Description.userdata, id, name, length);
        AudioKit::CopyName("", name, length);
        return FMOD_OK;
    }

    FMOD_RESULT GetDriverCaps(int id, FMOD_CAPS& caps, int& minFrequency, int& maxFrequency) override
    {
        caps = FMOD_CAPS_OUTPUT_FORMAT_PCM16;
        minFrequency = 8000;
        maxFrequency = 48000;
        return m_Description.getdrivercaps != nullptr ? m_Description.getdrivercaps(m_Description.userdata, id, &caps, &minFrequency, &maxFrequency) : FMOD_OK;
    }

    FMOD_RESULT Start(int id, int frequency) override
    {
        return m_Description.start != nullptr ? m_Description.start(m_Description.userdata, id, frequency, 1) : FMOD_OK;
    }

    FMOD_RESULT Read(int id, short* buffer, unsigned int maxFrames, unsigned int& frames) override
    {
        frames = 0;
        if (m_Description.read == nullptr)
            return FMOD_OK;
        const FMOD_RESULT result = m_Description.read(m_Description.userdata, id, buffer, maxFrames, &frames);
        // A callback may claim more frames than it was given room for. ServiceRecordings walks the
        // scratch buffer by this count, so the clamp keeps it inside the buffer.
        frames = std::min(frames, maxFrames);
        return result;
    }

    void Stop(int id) override
    {
        if (m_Description.stop != nullptr)
            m_Description.stop(m_Description.userdata, id);
    }

private:
    FMOD_RECORD_DESCRIPTION m_Description;
};

// The recording devices, made when the system first asks for them.
AudioKit::RecordDevices* RecordDevicesOf(AudioKit::Kit& kit)
{
    // Made once and then reused, so a later FMOD_Record_SetDefault does not change the devices of
    // a kit that already has them.
    if (kit.recordDevices == nullptr)
        kit.recordDevices = AudioKit::CreateRecordDevices();
    return kit.recordDevices;
}

// Also makes the devices as a side effect, which is why its callers use kit.recordDevices without
// a null check once this returns FMOD_OK.
FMOD_RESULT CheckRecordDriver(AudioKit::Kit& kit, int id)
{
    AudioKit::RecordDevices* devices = RecordDevicesOf(kit);
    if (devices == nullptr)
        return FMOD_ERR_MEMORY;
    int count = 0;
    const FMOD_RESULT result = devices->GetNumDrivers(count);
    if (result != FMOD_OK)
        return result;
    // The id also indexes kit.recordings, so it must fit that table as well as the device count.
    return id >= 0 && id < count && id < AudioKit::Kit::kMaxRecordings ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
}
}

FMOD_RESULT FMOD_Record_SetDefault(const FMOD_RECORD_DESCRIPTION* description)
{
    // Only the pointer is stored. It has to stay valid until CreateRecordDevices copies the
    // description, and null brings back the OpenAL devices for kits that have not made theirs yet.
    gDefaultRecordDevices.store(description);
    return FMOD_OK;
}

namespace AudioKit
{
RecordDevices* CreateRecordDevices()
{
    const FMOD_RECORD_DESCRIPTION* description = gDefaultRecordDevices.load();
    if (description != nullptr)
        return New<DescribedRecordDevices>(*description);
    return New<CaptureDevices>();
}

void Kit::ServiceRecordings()
{
    if (recordDevices == nullptr)
        return;
    for (int id = 0; id < kMaxRecordings; ++id)
    {
        Recording& recording = recordings[id];
        // recordStart allocates recordScratch before it sets a sound here, so the scratch buffer
        // exists for every recording that gets past this test.
        if (recording.sound == nullptr)
            continue;
        SoundObject& sound = *recording.sound;
        const uint64_t length = sound.format.lengthFrames;
        const int channels = sound.format.channels;
        const int frameBytes = BytesPerSample(sound.format.format) * channels;
        // Keeps reading until the device fails or has nothing left, so more than one scratch
        // buffer of waiting frames is still taken in a single service.
        for (;;)
        {
            unsigned int frames = 0;
            if (recordDevices->Read(id, recordScratch, kRecordScratchFrames, frames) != FMOD_OK || frames == 0)
                break;
            // The test on recording.sound drops the rest of the chunk once a recording that does
            // not loop has filled its sound.
            for (unsigned int f = 0; f < frames && recording.sound != nullptr; ++f)
            {
                float value = 0.0f;
                ConvertToFloat(reinterpret_cast<const uint8_t*>(recordScratch + f), FMOD_SOUND_FORMAT_PCM16, &value, 1);
                // Position counts frames, not bytes. In a 16-bit stereo sound frameBytes is 4, so
                // position 100 writes at byte 400, and the loop below puts the same mono value
                // into both channels.
                uint8_t* frame = sound.data + (size_t)recording.position * frameBytes;
                for (int c = 0; c < channels; ++c)
                    ConvertFromFloat(&value, sound.format.format, frame + (size_t)c * BytesPerSample(sound.format.format), 1);
                // With a length of 48000, the frame written at 47999 raises position to 48000,
                // which ends the pass. The 32-bit position cannot overflow before that, because
                // recordStart refuses longer sounds than it can count.
                if (++recording.position < length)
                    continue;
                if (recording.loop)
                    recording.position = 0;
                else
                {
                    // A full sound ends a recording that does not loop; it keeps its last position.
                    recording.position = (uint32_t)length;
                    recordDevices->Stop(id);
                    recording.sound = nullptr;
                }
            }
            if (recording.sound == nullptr)
                break;
        }
    }
}
}

namespace FMOD
{
using namespace AudioKit;

FMOD_RESULT System::getRecordNumDrivers(int* numdrivers)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (numdrivers == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *numdrivers = 0;
    // Asking for the count is enough to create the devices, so this can be the first recording
    // call made on a system.
    RecordDevices* devices = RecordDevicesOf(*kit);
    if (devices == nullptr)
        return FMOD_ERR_MEMORY;
    const FMOD_RESULT result = devices->GetNumDrivers(*numdrivers);
    *numdrivers = std::min(*numdrivers, (int)Kit::kMaxRecordings);
    return result;
}

FMOD_RESULT System::getRecordDriverInfo(int id, char* name, int namelen, void*)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    const FMOD_RESULT result = CheckRecordDriver(*kit, id);
    if (result != FMOD_OK)
        return result;
    // A null name is accepted with a length of 0.
    if ((name == nullptr && namelen > 0) || namelen < 0)
        return FMOD_ERR_INVALID_PARAM;
    return kit->recordDevices->GetDriverInfo(id, name, namelen);
}

FMOD_RESULT System::getRecordDriverCaps(int id, FMOD_CAPS* caps, int* minfrequency, int* maxfrequency)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    FMOD_RESULT result = CheckRecordDriver(*kit, id);
    if (result != FMOD_OK)
        return result;
    // The values go into locals first, so the caller's variables stay untouched when the device
    // reports an error.
    FMOD_CAPS driverCaps = 0;
    int minimum = 0, maximum = 0;
    result = kit->recordDevices->GetDriverCaps(id, driverCaps, minimum, maximum);
    if (result != FMOD_OK)
        return result;
    Put(caps, driverCaps);
    Put(minfrequency, minimum);
    Put(maxfrequency, maximum);
    return FMOD_OK;
}

FMOD_RESULT System::recordStart(int id, Sound* sound, bool loop)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (!kit->initialised)
        return FMOD_ERR_UNINITIALIZED;
    FMOD_RESULT result = CheckRecordDriver(*kit, id);
    if (result != FMOD_OK)
        return result;
    SoundObject* target = sound != nullptr ? SoundOf(sound) : nullptr;
    // The target must be a sample of this same system, held in memory, with a known length that is
    // not 0 and fits the 32-bit position. A stream has no whole buffer to record into.
    if (target == nullptr || target->kit != kit || target->data == nullptr || target->stream != nullptr || target->format.lengthFrames == 0
        || target->format.lengthFrames == kUnknownLength || target->format.lengthFrames > 0xFFFFFFFFu)
        return FMOD_ERR_INVALID_PARAM;
    if (kit->recordScratch == nullptr)
    {
        kit->recordScratch = static_cast<short*>(Allocate(sizeof(short) * kRecordScratchFrames));
        if (kit->recordScratch == nullptr)
            return FMOD_ERR_MEMORY;
    }
    // Ends any recording already running on this driver. recordStop takes the kit's lock again
    // while it is held here, so that lock has to be recursive.
    recordStop(id);
    // The default frequency set on the sound wins over the one it was made with. A 44100 Hz sound
    // given a default of 22050 is recorded at 22050, and a default of 0 falls back to the
    // format's.
    const int frequency = target->defaultFrequency > 0.0f ? (int)target->defaultFrequency : target->format.frequency;
    result = kit->recordDevices->Start(id, frequency);
    // After a failed start the driver is left idle, because recordStop has already cleared its
    // sound.
    if (result != FMOD_OK)
        return result;
    Recording& recording = kit->recordings[id];
    recording.driver = id;
    recording.sound = target;
    recording.loop = loop;
    recording.position = 0;
    return FMOD_OK;
}

FMOD_RESULT System::recordStop(int id)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (id < 0 || id >= Kit::kMaxRecordings)
        return FMOD_ERR_INVALID_PARAM;
    Recording& recording = kit->recordings[id];
    if (recording.sound != nullptr && kit->recordDevices != nullptr)
        kit->recordDevices->Stop(id);
    // Position is left as it was, so getRecordPosition still tells how far the recording got until
    // the next recordStart sets it to 0.
    recording.sound = nullptr;
    return FMOD_OK;
}

FMOD_RESULT System::isRecording(int id, bool* recording)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (recording == nullptr || id < 0 || id >= Kit::kMaxRecordings)
        return FMOD_ERR_INVALID_PARAM;
    *recording = kit->recordings[id].sound != nullptr;
    return FMOD_OK;
}

FMOD_RESULT System::getRecordPosition(int id, unsigned int* position)
{
    Kit* kit = KitOf(this);
    KitLock lock(kit->lock);
    if (position == nullptr || id < 0 || id >= Kit::kMaxRecordings)
        return FMOD_ERR_INVALID_PARAM;
    *position = kit->recordings[id].position;
    return FMOD_OK;
}
}
