// AudioClip: the audio asset (class ID 83, derived from NamedObject). It holds a sound as encoded or
// raw bytes in the object, as a range of a streamed-resource file, as a sound that script
// callbacks fill, or as a sound made elsewhere (a recording), and turns it into a kit sound that
// audio sources play: one sound, or for streamed clips one stream sound per concurrent playback.
// It reads the stored layouts 1 to 4, gives sample access and counts the live clips. A clip can
// also be fed from outside (AudioClipExternal.cpp): a download read through the kit's file
// callbacks, or a movie's decoded sound through a byte queue.
#pragma once

#include <cstdint>
#include <string>

#include "External/AudioKit/AudioKitTypes.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Threads/Mutex.h"

class AudioSource;
class MoviePlayback;
class WWW;
template<bool kSwap> class StreamedBinaryRead;
template<bool kSwap> class StreamedBinaryWrite;

class AudioClip : public NamedObject
{
    REGISTER_DERIVED_CLASS(AudioClip, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Load types, as m_Stream stores them.
    enum { kDecompressOnLoad = 0, kCompressedInMemory = 1, kStreamFromDisc = 2 };

    AudioClip(MemLabelId label, ObjectCreationMode mode);
    ~AudioClip() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    // A stored type or format that names no kit value is logged and becomes the unknown one.
    void CheckStoredKinds();
    size_t GetRuntimeMemorySize() const override;

    static void InitializeClass();
    static void CleanupClass();

    // Releases every sound and channel and makes the sound anew; false when none results.
    bool LoadSound();
    // A new kit sound for the clip's data (stored in m_Sound except for external clips).
    FMOD::Sound* CreateSound();
    // A paused channel ready to play the clip, or null.
    FMOD::Channel* CreateChannel(AudioSource* source = nullptr);
    // Streamed clips: a channel on a stream sound that is not in use, made anew when all are.
    FMOD::Channel* GetCachedChannel();
    bool ReadyToPlay();
    // After a kit restart: the sound made again from the clip's own state or from its file.
    void Reload();
    // Before the kit closes: stops and releases every sound; a recorded clip keeps its samples.
    void Cleanup();
    void ReleaseSound();

    bool SetAudioData(const uint8_t* data, uint32_t size, bool threeD, bool useHardware, int loadType, bool external, FMOD_SOUND_TYPE type, FMOD_SOUND_FORMAT format);
    bool SetAudioDataSwap(dynamic_array<uint8_t>& data, bool threeD, bool useHardware, int loadType, bool external, FMOD_SOUND_TYPE type, FMOD_SOUND_FORMAT format);
    bool CreateUserSound(const std::string& name, unsigned int lengthSamples, short channels, unsigned int frequency, bool threeD, bool stream);
    bool InitWSound(FMOD::Sound* sound);
    void CreateScriptCallback();

    // frames per-channel sample frames; data holds frames × channels interleaved floats.
    void GetData(float* data, uint32_t frames, uint32_t offsetFrames) const;
    void SetData(const float* data, uint32_t frames, uint32_t offsetFrames);

    // Download and movie feeds. InitStream binds a download (its type from the URL unless given)
    // and/or a movie and makes the sound; false, with a logged error, for a download that
    // cannot be played.
    bool InitStream(WWW* download, MoviePlayback* movie, bool stream = false, FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN);
    // The movie whose sound the clip plays, in its channel count and rate, or null.
    void SetMoviePlayback(MoviePlayback* movie);
    // The movie's decoded 16-bit sound: a chunk that would bring the queue to kAudioQueueLimit
    // is refused whole; a pull takes exactly count bytes or nothing.
    bool QueueAudioData(const void* data, uint32_t count);
    bool GetQueuedAudioData(void* destination, uint32_t count);
    void ClearQueue();
    uint32_t GetQueuedAudioSize();
    WWW* GetWWW() const { return m_WWW; }
    bool IsWWWStreamed() const { return m_WWWStreamed; }
    enum { kAudioQueueLimit = 65536 };

    // The kit's file callbacks over a download (the name and handle are the download) and the
    // read callback of a movie's sound (the sound's user data is the clip).
    static FMOD_RESULT WWWOpen(const char* name, int unicode, unsigned int* fileSize, void** handle, void** userData);
    static FMOD_RESULT WWWRead(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead, void* userData);
    static FMOD_RESULT WWWSeek(void* handle, unsigned int position, void* userData);
    static FMOD_RESULT WWWClose(void* handle, void* userData);
    static FMOD_RESULT pcmread(FMOD_SOUND* sound, void* data, unsigned int dataLength);

    unsigned int GetLength() const;
    float GetLengthSec() const;
    unsigned int GetSampleCount() const;
    int GetChannelCount() const { return m_Channels; }
    int GetFrequency() const { return m_Frequency; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    int GetBitRate() const { return m_BitsPerSample * m_Frequency; }
    bool IsOggCompressible() const { return m_Type == FMOD_SOUND_TYPE_WAV && m_Format != FMOD_SOUND_FORMAT_PCM32; }
    bool IsFMODStream() const;
    FMOD_MODE GetMode() const;
    FMOD_CREATESOUNDEXINFO GetExInfo() const;
    const uint8_t* GetAudioData() const { return m_AudioData.data(); }
    size_t GetAudioDataSize() const { return m_AudioData.size(); }
    MoviePlayback* GetMoviePlayback() const { return m_MoviePlayback; }
    MoviePlayback* GetMovie() const { return m_MoviePlayback; }
    unsigned int GetSize() const;
    void GetSoundProps();
    bool Is3D() const { return m_3D; }
    void Set3D(bool threeD) { m_3D = threeD; }
    int GetLoadType() const { return m_Stream; }
    FMOD_SOUND_TYPE GetType() const { return FMOD_SoundTypeFromInt(m_Type); }
    FMOD_SOUND_FORMAT GetFormat() const { return FMOD_SoundFormatFromInt(m_Format); }
    const StreamingInfo& GetStreamingInfo() const { return m_StreamingInfo; }
    FMOD::Sound* GetSound() const { return m_Sound; }
    size_t GetCachedStreamCount() const { return m_ChannelCache.size(); }

    static FMOD_SOUND_TYPE GetFormatFromExtension(const std::string& extension);
    static bool IsFormatSupportedByPlatform(const std::string& extension);

    // Kit callbacks of script-filled sounds; the sound's user data is the clip.
    static FMOD_RESULT ScriptPCMReadCallback(FMOD_SOUND* sound, void* data, unsigned int dataLength);
    static FMOD_RESULT ScriptPCMSetPositionCallback(FMOD_SOUND* sound, int subsound, unsigned int position, FMOD_TIMEUNIT positionType);

    static int s_AudioClipCount;

    // The canonical 44-byte header of 16-bit PCM and the bytes; replaces m_AudioData.
    void ConvertOldAsset(int frequency, uint32_t size, int channels, int bitsPerSample, const uint8_t* data);

private:
    // The byte regions of a sample range that GetData and SetData lock.
    struct SampleRegions
    {
        void* first = nullptr;
        void* second = nullptr;
        unsigned int firstLength = 0;
        unsigned int secondLength = 0;
        uint32_t bytesPerSample = 0;
        uint64_t length = 0;
    };
    struct CachedStream
    {
        FMOD::Sound* sound;
        FMOD::Channel* channel;
    };

    // The mode's load-specific part, shared by GetMode, CreateSound and the stream tests.
    FMOD_MODE ModeForLoad(bool accurateTime) const;
    bool IsStreamed() const { return (ModeForLoad(false) & FMOD_CREATESTREAM) != 0; }
    void ReleaseAllSounds();
    // The sound of a download or a movie; null while the download is incomplete (unless it
    // streams) or the movie has no sound.
    FMOD::Sound* CreateExternalSound();
    // Forgets the bound download: its pointer back here is cleared under its lock, then the
    // clip's reference is dropped.
    void UnbindWWW();
    // The shared checks of sample access and the lock; false when nothing is to be copied.
    bool LockSampleRegions(uint32_t frames, uint32_t offsetFrames, bool reading, SampleRegions& regions) const;
    void ReadSoundProps(FMOD::Sound& sound);
    // The samples of an adopted sound, kept across a kit restart, and the sound made from them.
    void KeepRecordedSamples();
    bool RestoreRecordedSamples();

    template<class TransferFunction> void TransferAudioData(TransferFunction& transfer);
    template<bool kSwap> void TransferAudioData(StreamedBinaryRead<kSwap>& transfer);
    template<class TransferFunction> static int WriteTargetPlatform(TransferFunction&) { return -1; }
    template<bool kSwap> static int WriteTargetPlatform(StreamedBinaryWrite<kSwap>& transfer);
    template<class TransferFunction> void TransferOldVersion(TransferFunction& transfer);
    void ConvertOldFormat(int oldFormat, int frequency, uint32_t size, const uint8_t* data, bool swapped);

    int32_t m_Frequency;
    int32_t m_Type;
    int32_t m_Format;
    int32_t m_Channels;
    bool m_3D;
    bool m_UseHardware;
    int32_t m_BitsPerSample;
    dynamic_array<uint8_t> m_AudioData;
    dynamic_array<uint8_t> m_AudioQueue;
    Mutex m_AudioQueueMutex;
    int32_t m_Stream;
    StreamingInfo m_StreamingInfo;
    bool m_UserSound;
    uint32_t m_UserLengthSamples;
    bool m_UserStream;
    WWW* m_WWW;
    bool m_ExternalStream;
    MoviePlayback* m_MoviePlayback;
    FMOD::Sound* m_Sound;
    int32_t m_OpenState;
    MonoDomain* m_ScriptDomain;
    ScriptingMethodPtr m_PCMReaderMethod;
    ScriptingMethodPtr m_PCMSetPositionMethod;
    dynamic_array<CachedStream> m_ChannelCache;
    bool m_WWWStreamed;
    // The kit could not make a sound of the bound download, which was logged; it is not asked again.
    bool m_WWWUnplayable;
    // An adopted sound (a recording) and, while the kit restarts, its samples and their format.
    bool m_AdoptedSound;
    dynamic_array<uint8_t> m_KeptSamples;
    FMOD_CREATESOUNDEXINFO m_KeptFormat;
};

template<class TransferFunction>
void AudioClip::TransferAudioData(TransferFunction& transfer)
{
    transfer.Transfer(m_AudioData, "m_AudioData");
    transfer.Align();
}

template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if (transfer.IsVersionSmallerOrEqual(3))
    {
        TransferOldVersion(transfer);
        return;
    }
    const int target = WriteTargetPlatform(transfer);
    if (transfer.IsWriting() && (target == 18 || target == 20))
    {
        // These targets store the sample count and the bytes alone.
        uint32_t samples = GetSampleCount();
        transfer.Transfer(samples, "m_SampleCount");
        transfer.Transfer(m_3D, "m_3D");
        if (target == 20)
            transfer.Align();
        transfer.Transfer(m_AudioData, "m_AudioData");
        transfer.Align();
        return;
    }
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_3D, "m_3D");
    transfer.Transfer(m_UseHardware, "m_UseHardware");
    transfer.Align();
    transfer.Transfer(m_Stream, "m_Stream");
    TransferAudioData(transfer);
}

// Versions 1 to 3, which only the tolerant reader meets.
template<class TransferFunction>
void AudioClip::TransferOldVersion(TransferFunction& transfer)
{
    bool decompressOnLoad = false;
    if (transfer.IsOldVersion(3))
    {
        transfer.Transfer(m_Format, "m_Format");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_3D, "m_3D");
        transfer.Transfer(m_AudioData, "m_AudioData");
        transfer.Transfer(decompressOnLoad, "m_DecompressOnLoad");
        m_Stream = decompressOnLoad ? kDecompressOnLoad : kCompressedInMemory;
        return;
    }
    int32_t oldFormat = 0;
    int32_t frequency = 0;
    uint32_t size = 0;
    transfer.Transfer(oldFormat, "m_Format");
    if (transfer.IsOldVersion(1))
        transfer.Transfer(frequency, "m_Freq");
    else
        transfer.Transfer(frequency, "m_Frequency");
    transfer.Transfer(size, "m_Size");
    uint32_t stored = 0;
    transfer.TransferTypeless(&stored, "audio data", kMetaHiddenField);
    // The size field is trusted only as far as the stored bytes reach.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(stored);
    transfer.TransferTypelessData(stored, bytes.data());
    transfer.Transfer(decompressOnLoad, "m_DecompressOnLoad");
    m_Stream = decompressOnLoad ? kDecompressOnLoad : kCompressedInMemory;
    ConvertOldFormat(oldFormat, frequency, size < stored ? size : stored, bytes.data(), transfer.ConvertEndianess());
}
