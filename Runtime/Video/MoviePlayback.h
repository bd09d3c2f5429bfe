// MoviePlayback: decodes one Ogg movie (at most one Theora picture stream and one Vorbis sound
// stream) from bytes in memory or from a download still arriving. Each frame the movie texture
// calls Update: pages are fed in 4096-byte reads, sound is decoded into 16-bit chunks of 16384
// bytes for the movie's audio clip, and a picture that is due is converted into the texture's
// image. The clock follows the sound while a source plays it, else real time, moving at most
// 0.1 s per reading.
#pragma once

#include <cstdint>

#include <ogg/ogg.h>
#include <theora/theora.h>
#include <vorbis/codec.h>

class AudioClip;
class BaseVideoTexture;
class WWW;
namespace FMOD
{
class Channel;
}

class MoviePlayback
{
public:
    enum
    {
        kAudioBufferSize = 16384,
        kReadSize = 4096,
        // A download opens once this much has arrived.
        kMinimumDownloadBytes = 16384
    };

    MoviePlayback();
    ~MoviePlayback();
    MoviePlayback(const MoviePlayback&) = delete;
    MoviePlayback& operator=(const MoviePlayback&) = delete;

    // (Re)starts decoding of the bytes, which must outlive the playback's use of them.
    bool LoadMovieData(const uint8_t* data, int64_t size);
    // Starts decoding of a download; false until enough of it has arrived.
    bool LoadMovieData(WWW* download);
    // Finds the logical streams; each counter becomes 1 when its stream's first header is found.
    bool InitStreams(int& theoraHeaders, int& vorbisHeaders);
    // One decoding step; true when a new picture became due (and was converted).
    bool MovieStreamImage();
    // The per-frame step; true when a new picture was converted into the texture's image.
    bool Update();
    void Play();
    void Pause();
    void Stop();
    void Rewind();
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    // The channel an audio source plays the movie's clip on; movie sound is always 2D.
    void SetAudioChannel(FMOD::Channel* channel);
    FMOD::Channel* GetAudioChannel() const { return m_AudioChannel; }
    double GetMovieTime(bool useAudio);

    int GetMovieWidth() const;
    int GetMovieHeight() const;
    int GetMovieAudioRate() const;
    int GetMovieAudioChannelCount() const;
    // Bits per second of the picture and the sound together.
    int GetMovieBitrate() const;
    bool MovieHasAudio() const { return m_HasAudio; }
    bool MovieHasVideo() const { return m_HasVideo; }
    bool IsPlaying() const { return m_IsPlaying; }
    bool IsEndOfData() const { return m_EndOfData; }
    // Sample frames decoded so far, -1 before any position is known.
    int64_t GetAudioGranulePos() const { return m_AudioGranulePos; }
    void Cleanup();

    void SetMovieTexture(BaseVideoTexture* texture) { m_Texture = texture; }
    BaseVideoTexture* GetMovieTexture() const { return m_Texture; }
    void SetMovieAudioClip(AudioClip* clip) { m_MovieAudioClip = clip; }
    AudioClip* GetMovieAudioClip() const { return m_MovieAudioClip; }

    // Seconds, from a "DURATION" comment; -1 without one.
    float m_Duration;

private:
    // The step itself, with whether the movie's sound plays found before any download lock was
    // taken: the kit's threads take its lock and then the download's, so this thread must not
    // ask the kit while it holds the download's.
    bool StreamImage(bool soundPlaying);
    // Loading without binding the clip, which makes the clip's sound: that is done once a
    // download's data is unlocked again.
    bool LoadMovieDataUnbound(const uint8_t* data, int64_t size);
    bool BindAudioClip();
    bool IsSoundPlaying() const;
    int ReadBufferIntoOggStream();
    void QueueOggPageIntoStream();
    // Every page the synchroniser holds into its stream; true when there was one.
    bool QueuePendingPages();
    // Pauses the sound: through the audio source that plays it, else the channel itself.
    void PauseSound();
    void ResetPlaybackState();
    // The current picture into the texture, when it fits the decoded planes.
    void ConvertFrame();

    ogg_sync_state m_OggSync;
    ogg_page m_OggPage;
    ogg_stream_state m_TheoraStream;
    theora_info m_TheoraInfo;
    theora_comment m_TheoraComment;
    theora_state m_TheoraDecoder;
    ogg_stream_state m_VorbisStream;
    vorbis_info m_VorbisInfo;
    vorbis_comment m_VorbisComment;
    vorbis_dsp_state m_VorbisDsp;
    vorbis_block m_VorbisBlock;
    bool m_PlaybackStarted;
    bool m_VideoFrameReady;
    double m_VideoFrameTime;
    int32_t m_AudioBufferFill;
    bool m_AudioBufferReady;
    int16_t* m_AudioBuffer;
    int64_t m_AudioGranulePos;
    double m_AudioTimeBase;
    bool m_EndOfData;
    const uint8_t* m_Data;
    int64_t m_DataSize;
    int64_t m_ReadPosition;
    double m_StartTime;
    double m_LastMovieTime;
    bool m_IsPlaying;
    bool m_Loop;
    bool m_DecoderInitialized;
    bool m_HasAudio;
    bool m_VorbisStreamFound;
    bool m_HasVideo;
    bool m_TheoraStreamFound;
    BaseVideoTexture* m_Texture;
    AudioClip* m_MovieAudioClip;
    WWW* m_WWW;
    FMOD::Channel* m_AudioChannel;
};
