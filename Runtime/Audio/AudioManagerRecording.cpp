// The audio manager's recording: the kit's record drivers listed by name, a recording started
// into a new clip named "Microphone" whose sound the kit fills (in a loop when asked), and the
// driver's state, write position and frequency range. All of it needs the user's microphone right.
#include "Runtime/Audio/AudioManager.h"

#include <cstdint>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Size of the name buffer with its terminating zero, so at most 254 bytes of a driver's name are
// kept.
const int kRecordDriverNameLength = 255;

bool HasMicrophoneRight()
{
    return GetUserAuthorizationManager().HasUserAuthorization(UserAuthorizationManager::kMicrophone);
}

// Writes "what. result=N (text)", the number and text being the kit's. The tests rebuild this
// form, so both change together.
void LogRecordError(const char* what, FMOD_RESULT result)
{
    ErrorString(Format("%s. result=%d (%s)", what, (int)result, FMOD_ErrorString(result)));
}

struct RecordFormat
{
    FMOD_SOUND_FORMAT format;
    // Bytes of one sample of one channel. The sound's length is calculated from it, so it has to
    // agree with format.
    int bytesPerSample;
};

// The first format the driver offers, in this order of preference.
RecordFormat RecordFormatForCaps(FMOD_CAPS caps)
{
    // The rows are tested from the top, so a driver offering PCM8 and PCM24 gets PCM8, although
    // PCM24 is finer.
    const struct { FMOD_CAPS cap; RecordFormat format; } kPreferred[] = {
        { FMOD_CAPS_OUTPUT_FORMAT_PCM16, { FMOD_SOUND_FORMAT_PCM16, 2 } },
        { FMOD_CAPS_OUTPUT_FORMAT_PCM8, { FMOD_SOUND_FORMAT_PCM8, 1 } },
        { FMOD_CAPS_OUTPUT_FORMAT_PCM24, { FMOD_SOUND_FORMAT_PCM24, 3 } },
        { FMOD_CAPS_OUTPUT_FORMAT_PCM32, { FMOD_SOUND_FORMAT_PCM32, 4 } },
        { FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT, { FMOD_SOUND_FORMAT_PCMFLOAT, 4 } },
    };
    for (const auto& row : kPreferred)
        if ((caps & row.cap) != 0)
            return row.format;
    // A driver that reports none of these formats is recorded in 16 bits rather than refused.
    return { FMOD_SOUND_FORMAT_PCM16, 2 };
}
}

// Rebuilds the name table and returns its names in driver index order. The lock is held for the
// whole rebuild, so a lookup on another thread cannot meet a half-filled table.
std::vector<std::string> AudioManager::GetRecordDevices()
{
    std::vector<std::string> names;
    Mutex::AutoLock lock(m_RecordingDevicesLock);
    // Cleared before the checks, so that losing the right or the last driver also drops the names
    // listed earlier.
    m_RecordingDevices.clear();
    int count = 0;
    if (m_FMODSystem == nullptr || !HasMicrophoneRight() || m_FMODSystem->getRecordNumDrivers(&count) != FMOD_OK || count <= 0)
        return names;
    for (int id = 0; id < count; ++id)
    {
        char name[kRecordDriverNameLength] = {};
        m_FMODSystem->getRecordDriverInfo(id, name, kRecordDriverNameLength, nullptr);
        name[kRecordDriverNameLength - 1] = 0;
        std::string unique = name;
        // Counts on past names already taken: with drivers "Sim", "Sim 1", "Sim", the third tries
        // "Sim 1", finds it in the table and becomes "Sim 2".
        for (int number = 1; m_RecordingDevices.count(unique) != 0; ++number)
            unique = name + Format(" %i", number);
        m_RecordingDevices[unique] = id;
        names.push_back(unique);
    }
    return names;
}

// An unlisted name gives 0, which is also the first driver's index, so the result alone does not
// tell whether the name was found.
int AudioManager::GetMicrophoneDeviceIDFromName(const std::string& name)
{
    // The table is listed on the main thread only; another thread reads what is there.
    bool listed;
    {
        Mutex::AutoLock lock(m_RecordingDevicesLock);
        listed = !m_RecordingDevices.empty();
    }
    // GetRecordDevices takes the same lock itself, so it is called after the block above has
    // released it. A table that is already filled is not refreshed here.
    if (!listed && Thread::CurrentThreadIsMainThread())
        GetRecordDevices();
    Mutex::AutoLock lock(m_RecordingDevicesLock);
    const std::map<std::string, int>::const_iterator found = m_RecordingDevices.find(name);
    return found != m_RecordingDevices.end() ? found->second : 0;
}

FMOD::Sound* AudioManager::CreateSound(int deviceID, int lengthSec, int frequency)
{
    FMOD_CAPS caps = 0;
    FMOD_RESULT result = m_FMODSystem->getRecordDriverCaps(deviceID, &caps, nullptr, nullptr);
    if (result != FMOD_OK)
    {
        LogRecordError("Failed to get record driver caps", result);
        return nullptr;
    }
    const RecordFormat format = RecordFormatForCaps(caps);
    // Ten minutes at 192 kHz in 32 bits already exceeds what the sound's 32-bit length can say.
    const uint64_t lengthBytes = (uint64_t)lengthSec * (uint64_t)frequency * (uint64_t)format.bytesPerSample;
    // Ten seconds at 44100 Hz in 16 bits are 882000 bytes and pass. A larger product than this
    // limit would be cut by the cast below and give a far shorter sound.
    if (lengthBytes > 0xFFFFFFFFull)
    {
        LogRecordError("Failed to create sound clip for recording", FMOD_ERR_INVALID_PARAM);
        return nullptr;
    }
    FMOD_CREATESOUNDEXINFO exInfo = {};
    exInfo.cbsize = sizeof(exInfo);
    exInfo.length = (unsigned int)lengthBytes;
    exInfo.numchannels = 1;
    exInfo.defaultfrequency = frequency;
    exInfo.format = format.format;
    FMOD::Sound* sound = nullptr;
    // FMOD_OPENUSER means there is no file to read: the name is null and exInfo alone describes
    // the sample.
    result = m_FMODSystem->createSound(nullptr, FMOD_2D | FMOD_SOFTWARE | FMOD_OPENUSER, &exInfo, &sound);
    if (result != FMOD_OK)
    {
        LogRecordError("Failed to create sound clip for recording", result);
        return nullptr;
    }
    return sound;
}

// A missing system or right is refused without a log; then the length and the frequency are
// checked in that order, each with its own message. Every refusal returns an empty pointer.
PPtr<AudioClip> AudioManager::StartRecord(int deviceID, bool loop, int lengthSec, int frequency)
{
    if (m_FMODSystem == nullptr || !HasMicrophoneRight())
        return PPtr<AudioClip>();
    if (lengthSec <= 0)
    {
        ErrorString("Length of the recording must be greater than zero (0)");
        return PPtr<AudioClip>();
    }
    if (frequency <= 0)
    {
        ErrorString("Frequency must be greater than zero (0)");
        return PPtr<AudioClip>();
    }
    FMOD::Sound* sound = CreateSound(deviceID, lengthSec, frequency);
    if (sound == nullptr)
        return PPtr<AudioClip>();
    const FMOD_RESULT result = m_FMODSystem->recordStart(deviceID, sound, loop);
    if (result != FMOD_OK)
    {
        LogRecordError("Starting Microphone failed", result);
        // No clip owns the sound yet, so it has to be released here.
        sound->release();
        return PPtr<AudioClip>();
    }
    // Paired with pop_allocation_root below; a return added between the two would have to pop as
    // well.
    AudioClip* clip = KORVA_NEW_AS_ROOT_NO_POP(AudioClip, kMemBaseObject)(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    Object::AllocateAndAssignInstanceID(clip);
    clip->Reset();
    clip->InitWSound(sound);
    clip->SetName("Microphone");
    pop_allocation_root();
    return PPtr<AudioClip>(clip);
}

// True means that the system exists, not that a recording was running. The right is not asked for,
// so the stop is still passed on after it was withdrawn.
bool AudioManager::EndRecord(int deviceID)
{
    if (m_FMODSystem == nullptr)
        return false;
    m_FMODSystem->recordStop(deviceID);
    return true;
}

bool AudioManager::IsRecording(int deviceID) const
{
    bool recording = false;
    if (m_FMODSystem != nullptr)
        m_FMODSystem->isRecording(deviceID, &recording);
    return recording;
}

// Counted in sample frames from the start of the sound; 0 without a system.
unsigned int AudioManager::GetRecordPosition(int deviceID) const
{
    unsigned int position = 0;
    if (m_FMODSystem != nullptr)
        m_FMODSystem->getRecordPosition(deviceID, &position);
    return position;
}

// Without a system both outputs stay as the caller set them, so they need a value beforehand.
void AudioManager::GetDeviceCaps(int deviceID, int* minFrequency, int* maxFrequency) const
{
    if (m_FMODSystem == nullptr)
        return;
    const FMOD_RESULT result = m_FMODSystem->getRecordDriverCaps(deviceID, nullptr, minFrequency, maxFrequency);
    if (result != FMOD_OK)
        LogRecordError("Failed to get record driver caps", result);
}
