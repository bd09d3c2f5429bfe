// AudioClip: its registration and stored forms, the kit mode and creation record of its sound,
// making, adopting and releasing sounds, the channel cache of streamed clips, sample access, the
// script reader callbacks, the conversion of the oldest layouts and the memory figures.
#include "Runtime/Audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/AudioScriptThreadScope.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/Backend/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Video/MoviePlayback.h"

// Turns stored, streamed, fed or script-filled audio into sounds of the kit and hands out channels
// to play them. The clip's fields decide the kit mode and creation record, CreateSound makes the
// sound from these, and ReadSoundProps copies back what the kit reports. m_Sound is the current
// sound; where the channel cache has entries, sounds are released through it instead. An adopted
// sound has no source data, so its samples are kept across Cleanup and Reload. Kit callbacks find
// their clip through the sound's user data.
int AudioClip::s_AudioClipCount = 0;

namespace
{
// Old stored format indices 0 to 5 in kit terms; index 5 is Ogg Vorbis.
const int kOldFormatToKitFormat[] = { 0, 1, 2, 1, 2, 2 };
// Runs parallel to the table above, so both need an entry per old format: old format 5 gives kit
// format 2 and type 14.
const int kOldFormatToKitType[] = { 0, 16, 16, 16, 16, 14 };
const int kOldFormatCount = 6;
// The kit's length of a stream that does not know it yet.
const unsigned int kUnknownSoundLength = 0xFFFFFFFFu;

// The sound's length in the unit; 0 without a sound, on failure, or while it is not known.
unsigned int KnownSoundLength(FMOD::Sound* sound, FMOD_TIMEUNIT unit)
{
    unsigned int length = 0;
    if (sound == nullptr || sound->getLength(&length, unit) != FMOD_OK || length == kUnknownSoundLength)
        return 0;
    return length;
}

// Types that ModeForLoad can keep as a compressed sample in memory. Other types, Ogg Vorbis among
// them, are opened there as a stream over the bytes.
bool IsCompressedSampleType(int type)
{
    switch (type)
    {
    case FMOD_SOUND_TYPE_AIFF:
    case FMOD_SOUND_TYPE_GCADPCM:
    case FMOD_SOUND_TYPE_IT:
    case FMOD_SOUND_TYPE_MOD:
    case FMOD_SOUND_TYPE_MPEG:
    case FMOD_SOUND_TYPE_RAW:
    case FMOD_SOUND_TYPE_S3M:
    case FMOD_SOUND_TYPE_WAV:
    case FMOD_SOUND_TYPE_XM:
    case FMOD_SOUND_TYPE_XMA:
        return true;
    default:
        return false;
    }
}

// For these types the kit has to scan the data to learn an exact length, which it does only when
// asked.
bool NeedsAccurateTime(int type)
{
    return type == FMOD_SOUND_TYPE_IT || type == FMOD_SOUND_TYPE_MOD || type == FMOD_SOUND_TYPE_MPEG || type == FMOD_SOUND_TYPE_S3M || type == FMOD_SOUND_TYPE_XM;
}

void PutLE16(uint8_t* at, uint32_t value)
{
    // Writing byte by byte gives little-endian output whatever the host's order: 0x1234 becomes 34
    // 12.
    at[0] = (uint8_t)value;
    at[1] = (uint8_t)(value >> 8);
}

void PutLE32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = (uint8_t)(value >> (8 * i));
}

// Samples of a locked region as normalised floats; false for a format the clip cannot convert.
bool ReadNormalisedFloats(const uint8_t* bytes, uint32_t count, FMOD_SOUND_FORMAT format, float* out)
{
    // With a count of 0 the format is not looked at and the answer is true, which suits an empty
    // second region.
    for (uint32_t i = 0; i < count; ++i)
    {
        switch (format)
        {
        // Each integer format is divided by the size of its most negative sample, so results run
        // from -1 to just below 1: in 16 bits, -32768 gives -1 and 16384 gives 0.5.
        case FMOD_SOUND_FORMAT_PCM8: out[i] = (float)(int8_t)bytes[i] * (1.0f / 128.0f); break;
        case FMOD_SOUND_FORMAT_PCM16:
        {
            int16_t value;
            memcpy(&value, bytes + i * 2, 2);
            out[i] = (float)value * (1.0f / 32768.0f);
            break;
        }
        case FMOD_SOUND_FORMAT_PCM24:
        {
            const uint8_t* at = bytes + i * 3;
            // The three bytes go to the top of the word and the shift back down carries the sign,
            // so FF FF FF becomes -1 and not 16777215.
            const int32_t value = (int32_t)(((uint32_t)at[0] << 8) | ((uint32_t)at[1] << 16) | ((uint32_t)at[2] << 24)) >> 8;
            out[i] = (float)value * (1.0f / 8388608.0f);
            break;
        }
        case FMOD_SOUND_FORMAT_PCM32:
        {
            int32_t value;
            memcpy(&value, bytes + i * 4, 4);
            // Scaled in double because a float cannot hold all 32 bits; rounding happens once, at
            // the end.
            out[i] = (float)((double)value * (1.0 / 2147483648.0));
            break;
        }
        case FMOD_SOUND_FORMAT_PCMFLOAT: memcpy(out + i, bytes + i * 4, 4); break;
        default: return false;
        }
    }
    return true;
}

// Floats into samples: clamped to -1..1 first, so that +1.0 is the largest sample and not the
// most negative one; then scaled and cut toward zero.
void WriteNormalisedFloats(const float* values, uint32_t count, FMOD_SOUND_FORMAT format, uint8_t* bytes)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // NaN becomes silence here, because clamping would let it through and casting it to an
        // integer is undefined.
        const double value = std::isnan(values[i]) ? 0.0 : std::clamp((double)values[i], -1.0, 1.0);
        switch (format)
        {
        case FMOD_SOUND_FORMAT_PCM8: bytes[i] = (uint8_t)(int8_t)std::clamp(value * 128.0, -128.0, 127.0); break;
        case FMOD_SOUND_FORMAT_PCM16:
        {
            // 1.0 scales to 32768, one past the largest sample, and the clamp makes it 32767; 0.5
            // gives 16384.
            const int16_t sample = (int16_t)std::clamp(value * 32768.0, -32768.0, 32767.0);
            memcpy(bytes + i * 2, &sample, 2);
            break;
        }
        case FMOD_SOUND_FORMAT_PCM32:
        {
            const int32_t sample = (int32_t)std::clamp(value * 2147483648.0, -2147483648.0, 2147483647.0);
            memcpy(bytes + i * 4, &sample, 4);
            break;
        }
        case FMOD_SOUND_FORMAT_PCMFLOAT:
        {
            // Float samples are stored as given; the clamped value serves the integer formats.
            const float sample = values[i];
            memcpy(bytes + i * 4, &sample, 4);
            break;
        }
        default: return;
        }
    }
}

AudioClip* ClipOfSound(FMOD_SOUND* handle)
{
    void* clip = nullptr;
    // The kit's C handle and its C++ object are the same pointer. The user data is the clip that
    // GetExInfo or InitWSound put there.
    if (handle == nullptr || reinterpret_cast<FMOD::Sound*>(handle)->getUserData(&clip) != FMOD_OK)
        return nullptr;
    return static_cast<AudioClip*>(clip);
}

// Runs one script callback of a clip with its arguments; a script exception is logged against
// the clip and answered true.
bool InvokeClipCallback(AudioClip& clip, ScriptingMethodPtr method, ScriptingArrayPtr array, int position)
{
    ScriptingInvocation invocation(method);
    invocation.object = Scripting::GetCachedScriptingObject(&clip);
    // The exception is logged below with the clip's ID, so the invocation must not log it a second
    // time.
    invocation.logException = false;
    // The array decides which argument is passed: the read callback gives one, the set-position
    // callback gives null and a position.
    if (array != nullptr)
        invocation.AddArray(array);
    else
        invocation.AddInt(position);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception == nullptr)
        return false;
    Scripting::LogException(exception, clip.GetInstanceID());
    return true;
}
}

// A new clip has no sound. The open state starts at 3, and LoadSound and InitWSound set it to 0,
// the value ReadyToPlay tests for.
AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Frequency(0)
    , m_Type(FMOD_SOUND_TYPE_UNKNOWN)
    , m_Format(FMOD_SOUND_FORMAT_NONE)
    , m_Channels(0)
    , m_3D(true)
    , m_UseHardware(false)
    , m_BitsPerSample(0)
    , m_AudioData(kMemAudioData)
    , m_AudioQueue(kMemAudioData)
    , m_Stream(kDecompressOnLoad)
    , m_UserSound(false)
    , m_UserLengthSamples(0)
    , m_UserStream(true)
    , m_WWW(nullptr)
    , m_ExternalStream(false)
    , m_MoviePlayback(nullptr)
    , m_Sound(nullptr)
    , m_OpenState(3)
    , m_ScriptDomain(nullptr)
    , m_PCMReaderMethod(nullptr)
    , m_PCMSetPositionMethod(nullptr)
    , m_ChannelCache(kMemAudio)
    , m_WWWStreamed(false)
    , m_WWWUnplayable(false)
    , m_AdoptedSound(false)
    , m_KeptSamples(kMemAudioData)
    , m_KeptFormat()
{
    ++s_AudioClipCount;
}

AudioClip::~AudioClip()
{
    --s_AudioClipCount;
    // The sounds go first: once they are released no kit thread reads the download or the queue.
    ReleaseAllSounds();
    UnbindWWW();
    // The movie may have been given another clip since, so its pointer is cleared only while it
    // still names this one.
    if (m_MoviePlayback != nullptr && m_MoviePlayback->GetMovieAudioClip() == this)
        m_MoviePlayback->SetMovieAudioClip(nullptr);
}

void AudioClip::InitializeClass()
{
}

void AudioClip::CleanupClass()
{
}

// ---- stored forms ----------------------------------------------------------------------------

// The fast reader of a file with a streamed-resource file takes a streamed clip's data as a size
// and an offset there; with a resource image the bytes stay in the image.
template<bool kSwap>
void AudioClip::TransferAudioData(StreamedBinaryRead<kSwap>& transfer)
{
    CachedReader& cache = transfer.GetCache();
    // A streamed clip looks for the streaming image first. When the file has none, the code goes
    // on below and reads the bytes as for other clips.
    if (m_Stream == kStreamFromDisc)
    {
        cache.SetActiveResourceImage(kStreamingResourceImage);
        if (cache.GetActiveResourceImage() != nullptr)
        {
            // No bytes are held in this case. The path, offset and size are enough, and
            // ModeForLoad and GetExInfo take a non-empty path as the sign of a file stream.
            m_AudioData.clear();
            transfer.ReadStreamingInfo(m_StreamingInfo);
            return;
        }
    }
    cache.SetActiveResourceImage(kResourceImage);
    if (cache.GetActiveResourceImage() == nullptr)
        cache.ClearActiveResourceImage();
    // A path left from an earlier read would make CreateSound open that file instead of the bytes
    // read next.
    m_StreamingInfo = StreamingInfo();
    transfer.Transfer(m_AudioData, "m_AudioData");
    transfer.Align();
}

template<bool kSwap>
int AudioClip::WriteTargetPlatform(StreamedBinaryWrite<kSwap>& transfer)
{
    return transfer.GetBuildingTarget().platform;
}

void AudioClip::ConvertOldFormat(int oldFormat, int frequency, uint32_t size, const uint8_t* data, bool swapped)
{
    // The check guards the two table lookups below. A refused format leaves the clip without bytes
    // to make a sound from.
    if (oldFormat < 0 || oldFormat >= kOldFormatCount)
    {
        ErrorStringObject(Format("The audio clip '%s' has an unknown old sample format %d.", GetName(), oldFormat), this);
        m_AudioData.clear();
        return;
    }
    m_Format = kOldFormatToKitFormat[oldFormat];
    m_Type = kOldFormatToKitType[oldFormat];
    // Old formats 1 and 2 are mono; the others count as stereo unless an Ogg header says
    // otherwise.
    m_Channels = oldFormat == 1 || oldFormat == 2 ? 1 : 2;
    if (m_Type == FMOD_SOUND_TYPE_OGGVORBIS)
    {
        // Ogg data is a complete file already, so it is stored as it is and gets no wave header.
        m_AudioData.assign(data, data + size);
        // The channel count of an Ogg stream is in its first page's identification header.
        const uint8_t* page = m_AudioData.data();
        // With one segment in the page, the packet begins at byte 28: a type byte, "vorbis", four
        // version bytes, then the channel count at byte 39. The size test of 40 covers that last
        // byte. Data that does not match keeps the count of 2 set above.
        if (size >= 40 && memcmp(page, "OggS", 4) == 0 && page[4] == 0 && (page[5] & 0x07) == 0x02 && page[28] == 1 && memcmp(page + 29, "vorbis", 6) == 0)
            m_Channels = page[39];
        m_3D = m_Channels == 1;
        return;
    }
    m_3D = m_Channels == 1;
    // A copy, because the source is const and the byte swap works in place.
    dynamic_array<uint8_t> samples(kMemTempAlloc);
    samples.assign(data, data + size);
    // 16-bit samples of a file written in the other byte order.
    if (swapped && m_Format == FMOD_SOUND_FORMAT_PCM16 && size >= 2)
        for (uint32_t i = 0; i + 1 < size; i += 2)
            std::swap(samples[i], samples[i + 1]);
    ConvertOldAsset(frequency, size, m_Channels, 16, samples.data());
}

void AudioClip::ConvertOldAsset(int frequency, uint32_t size, int channels, int bitsPerSample, const uint8_t* data)
{
    const uint32_t kHeaderBytes = 44;
    // Without this test the sum of header and samples could wrap to a small size, and the copy
    // below would run past the array.
    if (size > 0xFFFFFFFFu - kHeaderBytes)
    {
        m_AudioData.clear();
        return;
    }
    dynamic_array<uint8_t> wave(kMemAudioData);
    wave.resize_uninitialized(kHeaderBytes + size);
    uint8_t* header = wave.data();
    memcpy(header, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 + size - 8 is size + 36.
    PutLE32(header + 4, size + 36);
    memcpy(header + 8, "WAVE", 4);
    memcpy(header + 12, "fmt ", 4);
    // 16 is the length of a plain PCM format chunk, and the 1 after it is the tag for PCM.
    PutLE32(header + 16, 16);
    PutLE16(header + 20, 1);
    PutLE16(header + 22, (uint32_t)channels);
    PutLE32(header + 24, (uint32_t)frequency);
    // Bytes per second: 44100 Hz, 2 channels and 16 bits give 176400, with a block of 4 bytes per
    // frame below.
    PutLE32(header + 28, (uint32_t)(frequency * channels * bitsPerSample / 8));
    PutLE16(header + 32, (uint32_t)(channels * bitsPerSample / 8));
    PutLE16(header + 34, (uint32_t)bitsPerSample);
    memcpy(header + 36, "data", 4);
    PutLE32(header + 40, size);
    if (size > 0)
        memcpy(header + kHeaderBytes, data, size);
    // From here on the fields must describe the wave file now held and no longer the raw samples,
    // since GetExInfo passes them to the kit.
    m_AudioData.swap(wave);
    m_Channels = channels;
    m_Frequency = frequency;
    m_Format = FMOD_SOUND_FORMAT_PCM16;
    m_Type = FMOD_SOUND_TYPE_WAV;
}

// ---- waking ----------------------------------------------------------------------------------

void AudioClip::CheckStoredKinds()
{
    // Both fields end up as kit enums in the creation record, so a value outside the enums is
    // replaced by the kit's own mark for unknown.
    if (!FMOD_IsKnownSoundType(m_Type))
    {
        LogStoredFieldError(*this, "m_Type", Format("is %d, no sound type", (int)m_Type), "the kit finds the type from the data");
        m_Type = FMOD_SOUND_TYPE_UNKNOWN;
    }
    if (!FMOD_IsKnownSoundFormat(m_Format))
    {
        LogStoredFieldError(*this, "m_Format", Format("is %d, no sample format", (int)m_Format), "the kit finds the format from the data");
        m_Format = FMOD_SOUND_FORMAT_NONE;
    }
}

void AudioClip::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    // Must come before LoadSound, which hands both fields to the kit.
    CheckStoredKinds();
    LoadSound();
}

void AudioClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kAwakeLoadedOnLoadingThread) == 0)
        CheckStoredKinds();
    // The loading thread made the sound already.
    if ((mode & kAwakeLoadedOnLoadingThread) != 0)
        return;
    LoadSound();
}

// ---- the kit mode and creation record --------------------------------------------------------

FMOD_MODE AudioClip::ModeForLoad(bool accurateTime) const
{
    // The first matching case wins: a fed clip is a stream whatever its other fields say, then
    // come script-filled clips and those in a streamed-resource file. The load type counts only
    // for bytes in memory. There, kCompressedInMemory gives a compressed sample for WAV and a
    // stream for Ogg Vorbis, while the other load types give a sample decoded when it is made.
    FMOD_MODE mode = FMOD_LOOP_NORMAL | FMOD_SOFTWARE | FMOD_MPEGSEARCH | FMOD_3D_CUSTOMROLLOFF | (m_3D ? FMOD_3D : FMOD_2D);
    if (m_ExternalStream)
        mode |= FMOD_CREATESTREAM;
    else if (m_UserSound)
        mode |= FMOD_OPENUSER | (m_UserStream ? (FMOD_MODE)FMOD_CREATESTREAM : 0u);
    else if (!m_StreamingInfo.path.empty())
        mode |= FMOD_CREATESTREAM;
    else if (m_Stream != kCompressedInMemory)
        mode |= FMOD_OPENMEMORY;
    else if (IsCompressedSampleType(m_Type))
        mode |= FMOD_OPENMEMORY | FMOD_CREATECOMPRESSEDSAMPLE;
    else
        mode |= FMOD_OPENMEMORY | FMOD_CREATESTREAM;
    if (accurateTime && NeedsAccurateTime(m_Type))
        mode |= FMOD_ACCURATETIME;
    return mode;
}

FMOD_MODE AudioClip::GetMode() const
{
    return ModeForLoad(true);
}

FMOD_CREATESOUNDEXINFO AudioClip::GetExInfo() const
{
    FMOD_CREATESOUNDEXINFO info;
    // The kit takes a zero field as not given, so whatever is not set below falls back to its
    // default.
    memset(&info, 0, sizeof(info));
    info.cbsize = (int)sizeof(info);
    info.length = (unsigned int)m_AudioData.size();
    info.numchannels = m_Channels;
    info.defaultfrequency = m_Frequency;
    info.format = FMOD_SoundFormatFromInt(m_Format);
    info.suggestedsoundtype = FMOD_SoundTypeFromInt(m_Type);
    // Callbacks receive only the sound and reach the clip through this pointer, so the clip has to
    // outlive its sounds.
    info.userdata = const_cast<AudioClip*>(this);
    // The data size set above means nothing for a script-filled clip. Two channels of 44100 frames
    // make 352800 bytes.
    if (m_UserSound)
    {
        // 32-bit float frames; CreateUserSound refuses lengths past 32 bits.
        info.length = (unsigned int)((uint64_t)m_Channels * m_UserLengthSamples * 4);
        info.pcmreadcallback = &AudioClip::ScriptPCMReadCallback;
        info.pcmsetposcallback = &AudioClip::ScriptPCMSetPositionCallback;
    }
    // The clip is one stretch of a larger file, so the kit needs its start and size there.
    if (!m_StreamingInfo.path.empty())
    {
        info.length = m_StreamingInfo.size;
        info.fileoffset = m_StreamingInfo.offset;
    }
    return info;
}

bool AudioClip::IsFMODStream() const
{
    FMOD_MODE mode = 0;
    // Asks the sound for its actual mode, which also holds for an adopted sound that was not made
    // from this clip's fields.
    return m_Sound != nullptr && m_Sound->getMode(&mode) == FMOD_OK && (mode & FMOD_CREATESTREAM) != 0;
}

// ---- sounds ----------------------------------------------------------------------------------

FMOD::Sound* AudioClip::CreateSound()
{
    // CreateSound overwrites m_Sound without releasing what it held, so the caller must have
    // released that sound or have it in the channel cache.
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    // Downloads and movies make their sounds through their own feed.
    if (m_ExternalStream)
        return CreateExternalSound();
    const FMOD_CREATESOUNDEXINFO info = GetExInfo();
    const FMOD_MODE mode = ModeForLoad(true);
    if (m_UserSound)
    {
        // The mode has FMOD_OPENUSER, so the name is not opened as a file; the samples come from
        // the read callback in the record.
        m_Sound = manager->CreateFMODSound(GetName(), info, mode);
        return m_Sound;
    }
    if (m_StreamingInfo.path.empty())
    {
        if (m_AudioData.empty())
            return nullptr;
        m_Sound = manager->CreateFMODSound(m_AudioData.data(), info, mode);
        // A sample holds its own decoded copy; a stream keeps the bytes for further streams.
        if (m_Sound != nullptr && (mode & FMOD_CREATESTREAM) == 0)
            m_AudioData.clear_dealloc();
        return m_Sound;
    }
    m_Sound = manager->CreateFMODSound(m_StreamingInfo.path.c_str(), info, mode);
    return m_Sound;
}

void AudioClip::ReadSoundProps(FMOD::Sound& sound)
{
    FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    int channels = 0, bits = 0;
    if (sound.getFormat(&type, &format, &channels, &bits) == FMOD_OK)
    {
        // A type or format that is already known stays; only a zero, meaning unknown, is filled
        // in. Channels, bits and frequency follow the sound.
        if (m_Type == 0)
            m_Type = type;
        if (m_Format == 0)
            m_Format = format;
        m_Channels = channels;
        m_BitsPerSample = bits;
    }
    float frequency = 0.0f;
    if (sound.getDefaults(&frequency, nullptr, nullptr, nullptr) == FMOD_OK)
        m_Frequency = (int32_t)frequency;
    FMOD_MODE mode = 0;
    if (sound.getMode(&mode) == FMOD_OK)
        m_3D = (mode & FMOD_3D) != 0;
}

void AudioClip::GetSoundProps()
{
    if (m_Sound != nullptr)
        ReadSoundProps(*m_Sound);
}

bool AudioClip::LoadSound()
{
    ReleaseAllSounds();
    // The new sound comes from the clip's own fields and can be made again from them, so Cleanup
    // need not keep its samples.
    m_AdoptedSound = false;
    if (CreateSound() == nullptr)
        return false;
    m_OpenState = 0;
    // The first playback of a streamed clip reuses the sound made here.
    if (IsStreamed() && !m_UseHardware && !m_WWWStreamed)
        m_ChannelCache.push_back(CachedStream { m_Sound, nullptr });
    ReadSoundProps(*m_Sound);
    return true;
}

void AudioClip::ReleaseAllSounds()
{
    // For a cached stream m_Sound is also one of the cache's sounds. Releasing it on its own as
    // well would release it twice.
    if (!m_ChannelCache.empty())
    {
        for (CachedStream& cached : m_ChannelCache)
        {
            // The channel is stopped while its sound still exists.
            if (cached.channel != nullptr)
                cached.channel->stop();
            if (cached.sound != nullptr)
                cached.sound->release();
        }
        m_ChannelCache.clear();
    }
    else if (m_Sound != nullptr)
        m_Sound->release();
    m_Sound = nullptr;
}

void AudioClip::ReleaseSound()
{
    // Leaves the cache alone, so this suits only a sound that is not in it, such as that of a
    // download being streamed.
    if (m_Sound != nullptr)
        m_Sound->release();
    m_Sound = nullptr;
}

void AudioClip::Cleanup()
{
    // The samples live in the sound, so they have to be copied out before it is released. Reload
    // brings the sound back.
    KeepRecordedSamples();
    ReleaseAllSounds();
}

void AudioClip::Reload()
{
    // An adopted sound has no stored form to load again, only the samples that Cleanup kept.
    if (m_AdoptedSound)
    {
        RestoreRecordedSamples();
        return;
    }
    // Script-filled and fed clips are made again from their own fields; a clip whose data is in
    // memory or in a streamed-resource file from those; the rest is read again from its file.
    if (m_UserSound || m_ExternalStream || !m_AudioData.empty() || !m_StreamingInfo.path.empty())
    {
        LoadSound();
        return;
    }
    // A clip that was made into a sample gave up its bytes in CreateSound, so only its file still
    // has them.
    if (PersistentManager* persistent = GetPersistentManagerPtr())
        persistent->ReloadFromDisk(this);
}

void AudioClip::KeepRecordedSamples()
{
    // Sounds that were not adopted can be made again from the clip's data.
    if (!m_AdoptedSound || m_Sound == nullptr)
        return;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    int channels = 0;
    float frequency = 0.0f;
    unsigned int bytes = 0;
    if (m_Sound->getFormat(nullptr, &format, &channels, nullptr) != FMOD_OK || m_Sound->getDefaults(&frequency, nullptr, nullptr, nullptr) != FMOD_OK
        || m_Sound->getLength(&bytes, FMOD_TIMEUNIT_PCMBYTES) != FMOD_OK || bytes == 0 || bytes == kUnknownSoundLength)
        return;
    void* first = nullptr;
    void* second = nullptr;
    unsigned int firstLength = 0, secondLength = 0;
    if (m_Sound->lock(0, bytes, &first, &second, &firstLength, &secondLength) != FMOD_OK)
        return;
    // A lock over the full length from byte 0 does not wrap, so the first region has all the
    // bytes.
    m_KeptSamples.assign(static_cast<uint8_t*>(first), static_cast<uint8_t*>(first) + firstLength);
    m_Sound->unlock(first, second, firstLength, secondLength);
    // Filled so that RestoreRecordedSamples can pass it to the kit unchanged, with the length that
    // was really copied.
    memset(&m_KeptFormat, 0, sizeof(m_KeptFormat));
    m_KeptFormat.cbsize = (int)sizeof(m_KeptFormat);
    m_KeptFormat.length = firstLength;
    m_KeptFormat.numchannels = channels;
    m_KeptFormat.defaultfrequency = (int)frequency;
    m_KeptFormat.format = format;
}

bool AudioClip::RestoreRecordedSamples()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || m_KeptSamples.empty())
        return false;
    // The sound is made empty, with no read callback, and is filled through the lock below.
    FMOD::Sound* sound = manager->CreateFMODSound(nullptr, m_KeptFormat, FMOD_OPENUSER | FMOD_SOFTWARE | FMOD_LOOP_OFF | (m_3D ? FMOD_3D : FMOD_2D));
    if (sound == nullptr)
        return false;
    void* first = nullptr;
    void* second = nullptr;
    unsigned int firstLength = 0, secondLength = 0;
    if (sound->lock(0, m_KeptFormat.length, &first, &second, &firstLength, &secondLength) == FMOD_OK)
    {
        // The smaller size bounds the copy, so neither the kept bytes nor the locked region is
        // overrun.
        memcpy(first, m_KeptSamples.data(), std::min<size_t>(firstLength, m_KeptSamples.size()));
        sound->unlock(first, second, firstLength, secondLength);
    }
    // The sound holds the samples now; a later Cleanup copies them out of it again.
    m_KeptSamples.clear_dealloc();
    // Adopting the sound marks it once more as one whose samples must be kept.
    return InitWSound(sound);
}

// Takes over a sound made elsewhere, which is released with the clip from then on. Null is
// accepted: it leaves the clip without a sound and is still answered true.
bool AudioClip::InitWSound(FMOD::Sound* sound)
{
    ReleaseAllSounds();
    CreateScriptCallback();
    m_Sound = sound;
    m_OpenState = 0;
    m_AdoptedSound = sound != nullptr;
    if (sound != nullptr)
    {
        ReadSoundProps(*sound);
        // Gives ClipOfSound its clip, since the record a sound was made from may not have named
        // one, as with restored samples.
        sound->setUserData(this);
    }
    return true;
}

bool AudioClip::ReadyToPlay()
{
    // Only a clip fed by a download or a movie may have to wait for its data; others do not try
    // again here.
    if (m_WWW == nullptr && m_MoviePlayback == nullptr)
        return true;
    if (m_OpenState == 0)
        return true;
    // Each call tries anew until a sound can be made. The 3 set after a failure keeps the next
    // call from returning early.
    LoadSound();
    m_OpenState = m_Sound != nullptr ? 0 : 3;
    return m_Sound != nullptr;
}

bool AudioClip::SetAudioData(const uint8_t* data, uint32_t size, bool threeD, bool useHardware, int loadType, bool external, FMOD_SOUND_TYPE type, FMOD_SOUND_FORMAT format)
{
    dynamic_array<uint8_t> bytes(kMemAudioData);
    // Null or empty input leaves the array empty, so the clip ends up without bytes.
    if (data != nullptr && size > 0)
        bytes.assign(data, data + size);
    return SetAudioDataSwap(bytes, threeD, useHardware, loadType, external, type, format);
}

bool AudioClip::SetAudioDataSwap(dynamic_array<uint8_t>& data, bool threeD, bool useHardware, int loadType, bool external, FMOD_SOUND_TYPE type, FMOD_SOUND_FORMAT format)
{
    // The caller's array comes back with the clip's former bytes. All fields are set before
    // LoadSound, which derives the mode and the record from them.
    m_AudioData.swap(data);
    m_3D = threeD;
    m_UseHardware = useHardware;
    m_Stream = loadType;
    m_ExternalStream = external;
    m_Type = type;
    m_Format = format;
    return LoadSound();
}

// Answers false without a channel, when the sound is too long or when the kit makes none; the
// fields are set by then. In stereo the limit is 536870911 frames.
bool AudioClip::CreateUserSound(const std::string& name, unsigned int lengthSamples, short channels, unsigned int frequency, bool threeD, bool stream)
{
    // Reset runs before the fields are set, so that it cannot undo them.
    Reset();
    ReleaseAllSounds();
    m_AdoptedSound = false;
    m_UserSound = true;
    m_UserLengthSamples = lengthSamples;
    m_UserStream = stream;
    m_Channels = channels;
    m_Frequency = (int32_t)frequency;
    m_3D = threeD;
    m_Format = FMOD_SOUND_FORMAT_PCMFLOAT;
    m_BitsPerSample = 32;
    SetName(name.c_str());
    // The kit asks for the first samples while it makes the sound, so the script methods must be
    // known before CreateSound.
    CreateScriptCallback();
    // The kit takes the length in bytes as 32 bits.
    if (channels <= 0 || (uint64_t)channels * lengthSamples * 4 > 0xFFFFFFFFu || CreateSound() == nullptr)
        return false;
    // The first playback of a stream plays the sound made here, which is then released with the
    // other cached streams rather than left behind by them.
    if (m_UserStream)
        m_ChannelCache.push_back(CachedStream { m_Sound, nullptr });
    return true;
}

void AudioClip::CreateScriptCallback()
{
    // Remembered because the kit calls back on threads of its own, which have to attach to this
    // domain first.
    m_ScriptDomain = mono_domain_get();
    // On this way out the method pointers keep their values, null in a new clip, and both
    // callbacks test for null.
    if (m_ScriptDomain == nullptr || GetScriptingManagerPtr() == nullptr || Scripting::GetCachedScriptingObject(this) == nullptr)
        return;
    ScriptingMethodRegistry& registry = GetScriptingManager().GetScriptingMethodRegistry();
    m_PCMReaderMethod = registry.GetMethod("KorvaEngine", "AudioClip", "InvokePCMReaderCallback_Internal");
    m_PCMSetPositionMethod = registry.GetMethod("KorvaEngine", "AudioClip", "InvokePCMSetPositionCallback_Internal");
    // The shared reader array is made here, on the main thread, before any reader runs.
    if (AudioManager* manager = GetAudioManagerPtr())
        if (AudioScriptBufferManager* buffers = manager->GetScriptBufferManager())
            buffers->PreparePCMReadArray();
}

FMOD::Channel* AudioClip::CreateChannel(AudioSource*)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    FMOD::Channel* channel = nullptr;
    // Many channels can play one sample at once, but a stream has a single read position, so each
    // playback at the same time needs a sound of its own.
    if (!IsStreamed())
        channel = m_Sound != nullptr ? manager->GetFreeFMODChannel(m_Sound, true) : nullptr;
    else if (m_WWWStreamed)
    {
        // A download being streamed feeds one playback, from its start.
        ReleaseSound();
        if (CreateSound() != nullptr)
            channel = manager->GetFreeFMODChannel(m_Sound, true);
    }
    else
        channel = GetCachedChannel();
    // Set on the channel as well, so that the clip's present 3D setting holds even when the sound
    // was made with the other.
    if (channel != nullptr)
        channel->setMode(m_3D ? FMOD_3D : FMOD_2D);
    return channel;
}

FMOD::Channel* AudioClip::GetCachedChannel()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    for (CachedStream& cached : m_ChannelCache)
    {
        // m_Sound follows the entry being tried, so on return it is the sound that the new channel
        // plays.
        m_Sound = cached.sound;
        if (cached.channel != nullptr)
        {
            // Both start as false, so a query that fails, as for a channel the kit has already
            // ended, counts the entry as free.
            bool playing = false, paused = false;
            cached.channel->isPlaying(&playing);
            cached.channel->getPaused(&paused);
            // A paused playback may be resumed, so its entry is not free.
            if (playing || paused)
                continue;
            // The source that played this entry last must let go of the old channel before the
            // sound is started for another.
            if (AudioSource* owner = AudioSource::GetAudioSourceFromChannel(cached.channel))
                owner->Stop(cached.channel);
        }
        // A null result is stored too; it leaves the entry free for a later call, and the loop
        // tries the next one.
        cached.channel = manager->GetFreeFMODChannel(cached.sound, true);
        if (cached.channel != nullptr)
            return cached.channel;
    }
    // No entry was usable. When a streamed clip is played twice at once, the first playback takes
    // the sound made on loading and the second gets here and adds its own.
    FMOD::Sound* sound = CreateSound();
    if (sound == nullptr)
        return nullptr;
    // Kept even without a channel, so that the sound is released with the others.
    FMOD::Channel* channel = manager->GetFreeFMODChannel(sound, true);
    m_ChannelCache.push_back(CachedStream { sound, channel });
    return channel;
}

// ---- queries ---------------------------------------------------------------------------------

// A stream whose length is not known yet (a download playing while it arrives) has a kit length
// of all bits set; like a movie of unknown duration it reports 0 until the length is known.
unsigned int AudioClip::GetLength() const
{
    // The test keeps a negative duration from being cast to an unsigned number, which is
    // undefined. A movie of 2.5 s gives 2500.
    if (m_MoviePlayback != nullptr)
        return m_MoviePlayback->m_Duration > 0.0f ? (unsigned int)(m_MoviePlayback->m_Duration * 1000.0f) : 0u;
    return KnownSoundLength(m_Sound, FMOD_TIMEUNIT_MS);
}

float AudioClip::GetLengthSec() const
{
    if (m_MoviePlayback != nullptr)
        return m_MoviePlayback->m_Duration;
    // The length passes through whole milliseconds, so finer parts are lost.
    return (float)GetLength() / 1000.0f;
}

unsigned int AudioClip::GetSampleCount() const
{
    if (m_MoviePlayback != nullptr)
        return m_MoviePlayback->m_Duration > 0.0f ? (unsigned int)(m_MoviePlayback->m_Duration * (float)m_Frequency * (float)m_Channels) : 0u;
    return KnownSoundLength(m_Sound, FMOD_TIMEUNIT_PCM);
}

unsigned int AudioClip::GetSize() const
{
    unsigned int used = 0;
    if (m_Sound != nullptr)
        m_Sound->getMemoryInfo(FMOD_MEMBITS_ALL, 0, &used, nullptr);
    // What counts depends on where the samples are: in the sound, in the kit's stream buffer or in
    // the clip's own bytes.
    switch (m_Stream)
    {
    case kDecompressOnLoad: return used;
    case kStreamFromDisc:
    {
        unsigned int buffer = 0;
        AudioManager* manager = GetAudioManagerPtr();
        if (manager != nullptr && manager->GetFMODSystem() != nullptr)
            manager->GetFMODSystem()->getStreamBufferSize(&buffer, nullptr);
        // The size the kit is set to for one stream, however many streams the clip has in its
        // cache.
        return buffer;
    }
    case kCompressedInMemory:
        if (m_Type == FMOD_SOUND_TYPE_GCADPCM || m_Type == FMOD_SOUND_TYPE_XMA)
            return (unsigned int)m_AudioData.capacity();
        // Ogg Vorbis plays as a stream over m_AudioData, so the bytes stay and count beside the
        // sound. Capacity is used because it is what is really allocated.
        if (m_Type == FMOD_SOUND_TYPE_OGGVORBIS)
            return (unsigned int)m_AudioData.capacity() + used;
        return used;
    default: return 0;
    }
}

size_t AudioClip::GetRuntimeMemorySize() const
{
    return Super::GetRuntimeMemorySize() + GetSize();
}

FMOD_SOUND_TYPE AudioClip::GetFormatFromExtension(const std::string& extension)
{
    static const struct
    {
        const char* extension;
        FMOD_SOUND_TYPE type;
    } kTypes[] = { { "ogg", FMOD_SOUND_TYPE_OGGVORBIS }, { "mp2", FMOD_SOUND_TYPE_MPEG }, { "mp3", FMOD_SOUND_TYPE_MPEG }, { "wav", FMOD_SOUND_TYPE_WAV },
        { "it", FMOD_SOUND_TYPE_IT }, { "xm", FMOD_SOUND_TYPE_XM }, { "s3m", FMOD_SOUND_TYPE_S3M }, { "mod", FMOD_SOUND_TYPE_MOD } };
    // Case does not matter, but the dot must be left out: "OGG" is found and ".ogg" is not.
    for (const auto& entry : kTypes)
        if (strcasecmp(extension.c_str(), entry.extension) == 0)
            return entry.type;
    return FMOD_SOUND_TYPE_UNKNOWN;
}

bool AudioClip::IsFormatSupportedByPlatform(const std::string& extension)
{
    const FMOD_SOUND_TYPE type = GetFormatFromExtension(extension);
    // MPEG types are recognised but refused, so "mp3" gives false and "ogg" true.
    return type != FMOD_SOUND_TYPE_UNKNOWN && type != FMOD_SOUND_TYPE_MPEG;
}

// ---- sample access ---------------------------------------------------------------------------

bool AudioClip::LockSampleRegions(uint32_t frames, uint32_t offsetFrames, bool reading, SampleRegions& regions) const
{
    if (m_Sound == nullptr)
        return false;
    // A stream holds only a small moving buffer, so there is no whole set of samples to lock.
    if (IsFMODStream())
    {
        ErrorStringObject(reading ? "Cannot get data from streamed sample" : "Cannot set data on streamed sample", this);
        return false;
    }
    const unsigned int total = GetSampleCount();
    // A request longer than the clip is cut to its length and goes on: 100 frames from a clip of
    // 60 become 60.
    if (total < frames)
    {
        if (reading)
            WarningStringObject(Format("Data longer than the AudioClip: %s. %i sample(s) copied", GetName(), (int)total), this);
        else
            WarningStringObject(Format("Data too long to fit the audioclip: %s. %i sample(s) discarded", GetName(), (int)(frames - total)), this);
        frames = total;
    }
    regions.bytesPerSample = (uint32_t)m_BitsPerSample / 8;
    // The kit locks bytes: frame 1000 of a 16-bit stereo clip is byte 4000. The products are 64
    // bits wide so that large ones are refused below and do not wrap.
    const uint64_t offset = (uint64_t)offsetFrames * m_Channels * regions.bytesPerSample;
    regions.length = (uint64_t)frames * m_Channels * regions.bytesPerSample;
    // Zero bytes per sample also gives a length of 0, so callers that divide by it after a true
    // answer never divide by zero.
    if (regions.length == 0 || offset > 0xFFFFFFFFu || regions.length > 0xFFFFFFFFu)
        return false;
    // A range past the end wraps to the start: in a clip of 100 frames, 50 from frame 80 give 20
    // in the first region and 30 in the second. After true, the caller must unlock with the same
    // four values.
    const FMOD_RESULT result = m_Sound->lock((unsigned int)offset, (unsigned int)regions.length, &regions.first, &regions.second, &regions.firstLength, &regions.secondLength);
    if (result != FMOD_OK)
    {
        ErrorStringObject(FMOD_ErrorString(result), this);
        return false;
    }
    return true;
}

void AudioClip::GetData(float* data, uint32_t frames, uint32_t offsetFrames) const
{
    SampleRegions regions;
    if (data == nullptr || !LockSampleRegions(frames, offsetFrames, true, regions))
        return;
    // Counts single samples and not frames, so the caller's array needs frames times channels
    // floats.
    const uint32_t firstSamples = regions.firstLength / regions.bytesPerSample;
    // More bytes than were asked for would overrun the caller's array, so nothing is copied in
    // that case.
    if ((uint64_t)regions.firstLength + regions.secondLength > regions.length)
        WarningStringObject(Format("Array can not hold the number of samples (%d)", (int)((uint64_t)regions.firstLength + regions.secondLength - regions.length)), this);
    else if (!ReadNormalisedFloats(static_cast<uint8_t*>(regions.first), firstSamples, (FMOD_SOUND_FORMAT)m_Format, data)
        || !ReadNormalisedFloats(static_cast<uint8_t*>(regions.second), regions.secondLength / regions.bytesPerSample, (FMOD_SOUND_FORMAT)m_Format, data + firstSamples))
        ErrorStringObject("Conversion from this format NOT supported", this);
    // Reached after errors too, since a locked region has to be unlocked in each case.
    m_Sound->unlock(regions.first, regions.second, regions.firstLength, regions.secondLength);
}

void AudioClip::SetData(const float* data, uint32_t frames, uint32_t offsetFrames)
{
    SampleRegions regions;
    if (data == nullptr || !LockSampleRegions(frames, offsetFrames, false, regions))
        return;
    const uint32_t firstSamples = regions.firstLength / regions.bytesPerSample;
    WriteNormalisedFloats(data, firstSamples, (FMOD_SOUND_FORMAT)m_Format, static_cast<uint8_t*>(regions.first));
    // The caller's data goes on in the second region where the first ended.
    WriteNormalisedFloats(data + firstSamples, regions.secondLength / regions.bytesPerSample, (FMOD_SOUND_FORMAT)m_Format, static_cast<uint8_t*>(regions.second));
    m_Sound->unlock(regions.first, regions.second, regions.firstLength, regions.secondLength);
}

// ---- script callbacks ------------------------------------------------------------------------

FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD_SOUND* sound, void* data, unsigned int dataLength)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip == nullptr || data == nullptr || dataLength == 0)
        return FMOD_OK;
    // What no reader writes, an exception among it, plays as silence rather than as old data.
    memset(data, 0, dataLength);
    AudioManager* manager = GetAudioManagerPtr();
    AudioScriptBufferManager* buffers = manager != nullptr ? manager->GetScriptBufferManager() : nullptr;
    // From here on each early return leaves the silence written above and still tells the kit that
    // all is well.
    if (clip->m_PCMReaderMethod == nullptr || buffers == nullptr)
        return FMOD_OK;
    // The calling thread must be attached before script objects are touched. Being declared before
    // the array, the scope ends after it, so the array is let go while the thread is still
    // attached.
    AudioScriptThreadScope attached(clip->m_ScriptDomain);
    // The length is in bytes and a float takes 4, so 4096 bytes ask for 1024 samples.
    AudioScriptBufferManager::PCMReadArray array(*buffers, dataLength / 4);
    if (array.Get() == nullptr)
        return FMOD_OK;
    // The script fills the array and the copy hands it to the kit. Up to three odd bytes at the
    // end stay zero.
    if (!InvokeClipCallback(*clip, clip->m_PCMReaderMethod, array.Get(), 0))
        memcpy(data, array.Data(), (size_t)(dataLength / 4) * 4);
    return FMOD_OK;
}

FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD_SOUND* sound, int, unsigned int position, FMOD_TIMEUNIT)
{
    AudioClip* clip = ClipOfSound(sound);
    if (clip == nullptr || clip->m_PCMSetPositionMethod == nullptr)
        return FMOD_OK;
    AudioScriptThreadScope attached(clip->m_ScriptDomain);
    // The answer is not needed: an exception is logged already, and there is no buffer here to
    // keep clear.
    InvokeClipCallback(*clip, clip->m_PCMSetPositionMethod, nullptr, (int)position);
    return FMOD_OK;
}

IMPLEMENT_CLASS(AudioClip)
IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

IMPLEMENT_REGISTER_CLASS(AudioClip, &AudioClip::InitializeClass, nullptr, &AudioClip::CleanupClass)
