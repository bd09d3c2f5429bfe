// The movie decoder: finding the Ogg logical streams and their headers, the decoding step that
// feeds pages, decodes sound into chunks for the clip and pictures for the texture, the movie
// clock, and playing, pausing, stopping, rewinding and looping.
#include "Runtime/Video/MoviePlayback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Misc/ReproductionLog.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Video/BaseVideoTexture.h"

namespace
{
// The most sound that can wait between the decoder and the kit: three chunks in the clip's
// queue (which refuses a fourth) and one full buffer here.
const double kMovieAudioLatencyBytes = 65536.0;

// Falls back to the time since startup while there is no time manager, so the movie clock keeps
// running.
double MovieRealtime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetRealtime() : GetTimeSinceStartup();
}

double MovieGameTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// A result above 0 makes GetMovieTime follow game time; without a time manager the answer is 0,
// which selects real time.
int MovieCaptureFramerate()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCaptureFramerate() : 0;
}

// The value of the first comment "key=value" whose key matches exactly, letter case included.
const char* FindVorbisComment(const vorbis_comment& comment, const char* key)
{
    const size_t keyLength = strlen(key);
    for (int i = 0; i < comment.comments; ++i)
    {
        const char* text = comment.user_comments[i];
        // The length must exceed the key's before text[keyLength] is looked at: "DURATION=12.5"
        // has 13 characters against 8. The returned pointer lies inside the comment, so it is
        // valid until the comment is cleared.
        if (text != nullptr && comment.comment_lengths[i] > (int)keyLength && strncmp(text, key, keyLength) == 0 && text[keyLength] == '=')
            return text + keyLength + 1;
    }
    return nullptr;
}

// The "DURATION" value, read as a float; false when the text holds no number.
bool ReadDuration(const char* text, float& duration)
{
    // The result goes through a local value so that a failed read leaves the caller's duration
    // alone. That keeps the -1 set at load, or the value found in the other stream.
    float value = 0.0f;
    if (text == nullptr || sscanf(text, "%f", &value) != 1)
        return false;
    duration = value;
    return true;
}

FMOD_MODE WithLoopMode(FMOD_MODE mode, bool loop)
{
    // Both loop bits are cleared before one is set, since a mode must not carry the two together.
    // The other mode bits pass through.
    mode &= ~(FMOD_MODE)(FMOD_LOOP_OFF | FMOD_LOOP_NORMAL);
    return mode | (loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
}

}

MoviePlayback::MoviePlayback()
    : m_Duration(-1.0f)
    , m_PlaybackStarted(false)
    , m_VideoFrameReady(false)
    , m_VideoFrameTime(0.0)
    , m_AudioBufferFill(0)
    , m_AudioBufferReady(false)
    , m_AudioBuffer(static_cast<int16_t*>(KORVA_MALLOC_ALIGNED(kMemAudioData, kAudioBufferSize, 16)))
    , m_AudioGranulePos(-1)
    , m_AudioTimeBase(0.0)
    , m_EndOfData(false)
    , m_Data(nullptr)
    , m_DataSize(0)
    , m_ReadPosition(0)
    , m_StartTime(0.0)
    , m_LastMovieTime(0.0)
    , m_IsPlaying(false)
    , m_Loop(false)
    , m_DecoderInitialized(false)
    , m_HasAudio(false)
    , m_VorbisStreamFound(false)
    , m_HasVideo(false)
    , m_TheoraStreamFound(false)
    , m_Texture(nullptr)
    , m_MovieAudioClip(nullptr)
    , m_WWW(nullptr)
    , m_AudioChannel(nullptr)
{
    // The synchroniser lives as long as the object and is merely reset between loads, whereas the
    // stream and decoder states are set up by a load and cleared by Cleanup.
    ogg_sync_init(&m_OggSync);
    memset(&m_OggPage, 0, sizeof(m_OggPage));
}

MoviePlayback::~MoviePlayback()
{
    Cleanup();
    // The clip may have been bound to another movie since, and then its pointer is left alone.
    if (m_MovieAudioClip != nullptr && m_MovieAudioClip->GetMoviePlayback() == this)
        m_MovieAudioClip->SetMoviePlayback(nullptr);
    KORVA_FREE(kMemAudioData, m_AudioBuffer);
    ogg_sync_clear(&m_OggSync);
    // Gives back the hold on the download that LoadMovieData took through RetainDownloadIn.
    if (m_WWW != nullptr)
        m_WWW->Release();
}

void MoviePlayback::Cleanup()
{
    // Each flag tells whether its library structure was set up, so a load that failed halfway
    // clears just what it made. The decoders go before the info structures at the end, because
    // they keep pointers to them.
    if (m_HasAudio)
    {
        vorbis_block_clear(&m_VorbisBlock);
        vorbis_dsp_clear(&m_VorbisDsp);
    }
    if (m_VorbisStreamFound)
        ogg_stream_clear(&m_VorbisStream);
    if (m_HasVideo)
        theora_clear(&m_TheoraDecoder);
    if (m_TheoraStreamFound)
        ogg_stream_clear(&m_TheoraStream);
    if (m_DecoderInitialized)
    {
        vorbis_comment_clear(&m_VorbisComment);
        vorbis_info_clear(&m_VorbisInfo);
        theora_comment_clear(&m_TheoraComment);
        theora_info_clear(&m_TheoraInfo);
    }
    // With the flags down a second call does nothing. m_Data and m_DataSize are kept on purpose:
    // Rewind loads from them again.
    m_DecoderInitialized = m_HasAudio = m_VorbisStreamFound = m_HasVideo = m_TheoraStreamFound = false;
}

// ---- reading and loading ---------------------------------------------------------------------

int MoviePlayback::ReadBufferIntoOggStream()
{
    // The result 0 means that no bytes were added, either at the end of the data or because the
    // library gave no buffer.
    if (m_Data == nullptr || m_ReadPosition >= m_DataSize)
        return 0;
    const int count = (int)std::min<int64_t>(m_DataSize - m_ReadPosition, kReadSize);
    // The library lends room for a full read, and ogg_sync_wrote then tells it how many bytes are
    // real. The last read of a movie is usually shorter.
    char* buffer = ogg_sync_buffer(&m_OggSync, kReadSize);
    if (buffer == nullptr)
        return 0;
    memcpy(buffer, m_Data + m_ReadPosition, (size_t)count);
    ogg_sync_wrote(&m_OggSync, count);
    m_ReadPosition += count;
    return count;
}

void MoviePlayback::QueueOggPageIntoStream()
{
    // Each stream takes only the pages of its own serial number.
    if (m_TheoraStreamFound)
        ogg_stream_pagein(&m_TheoraStream, &m_OggPage);
    if (m_VorbisStreamFound)
        ogg_stream_pagein(&m_VorbisStream, &m_OggPage);
}

bool MoviePlayback::QueuePendingPages()
{
    bool queued = false;
    while (ogg_sync_pageout(&m_OggSync, &m_OggPage) > 0)
    {
        QueueOggPageIntoStream();
        // A new page means that there is more to decode, so an end noted earlier no longer holds.
        m_EndOfData = false;
        queued = true;
    }
    return queued;
}

bool MoviePlayback::InitStreams(int& theoraHeaders, int& vorbisHeaders)
{
    m_ReadPosition = 0;
    for (;;)
    {
        if (ReadBufferIntoOggStream() == 0)
            return false;
        while (ogg_sync_pageout(&m_OggSync, &m_OggPage) > 0)
        {
            // The first pages of all streams stand together at the front of an Ogg file, so the
            // first page of another kind ends the search. It has already been taken from the
            // synchroniser and must be queued here or its packets would be lost. Returning true
            // does not promise that a known stream was found.
            if (ogg_page_bos(&m_OggPage) == 0)
            {
                QueueOggPageIntoStream();
                return true;
            }
            // A temporary stream opens the page far enough to show its first packet, which tells
            // the codec.
            ogg_stream_state test;
            if (ogg_stream_init(&test, ogg_page_serialno(&m_OggPage)) != 0)
                return false;
            ogg_packet packet;
            if (ogg_stream_pagein(&test, &m_OggPage) != 0 || ogg_stream_packetout(&test, &packet) != 1)
            {
                ogg_stream_clear(&test);
                return false;
            }
            // The first picture stream and the first sound stream; any other stream is ignored.
            if (!m_TheoraStreamFound && theora_decode_header(&m_TheoraInfo, &m_TheoraComment, &packet) >= 0)
            {
                // The plain copy hands the stream's buffers over to the member, so test must not
                // be cleared on this path. The same goes for the sound stream below.
                m_TheoraStream = test;
                theoraHeaders = 1;
                m_TheoraStreamFound = true;
            }
            else if (!m_VorbisStreamFound && vorbis_synthesis_headerin(&m_VorbisInfo, &m_VorbisComment, &packet) >= 0)
            {
                m_VorbisStream = test;
                vorbisHeaders = 1;
                m_VorbisStreamFound = true;
            }
            else
                ogg_stream_clear(&test);
        }
    }
}

bool MoviePlayback::LoadMovieData(const uint8_t* data, int64_t size)
{
    if (!LoadMovieDataUnbound(data, size))
        return false;
    // Binding waits until the load is complete, because the clip may ask for the sound's rate and
    // channel count.
    return BindAudioClip();
}

bool MoviePlayback::LoadMovieDataUnbound(const uint8_t* data, int64_t size)
{
    // Setting up the structures below over live ones would leak what they hold.
    Cleanup();
    // Bytes left in the synchroniser by an earlier load would be read again before the new ones.
    ogg_sync_reset(&m_OggSync);
    if (data == nullptr)
    {
        ErrorString("LoadMoveData got NULL!");
        return false;
    }
    theora_info_init(&m_TheoraInfo);
    theora_comment_init(&m_TheoraComment);
    vorbis_info_init(&m_VorbisInfo);
    vorbis_comment_init(&m_VorbisComment);
    // Set right after the four structures are initialised, so that each Cleanup on a later error
    // clears them.
    m_DecoderInitialized = true;
    m_Data = data;
    // A negative size becomes 0, and the first read in InitStreams then fails the load.
    m_DataSize = std::max<int64_t>(size, 0);
    m_Duration = -1.0f;

    int theoraHeaders = 0;
    int vorbisHeaders = 0;
    if (!InitStreams(theoraHeaders, vorbisHeaders))
    {
        Cleanup();
        return false;
    }
    // Each stream has three header packets.
    while ((m_TheoraStreamFound && theoraHeaders < 3) || (m_VorbisStreamFound && vorbisHeaders < 3))
    {
        ogg_packet packet;
        while (m_TheoraStreamFound && theoraHeaders < 3)
        {
            const int result = ogg_stream_packetout(&m_TheoraStream, &packet);
            // Zero means that the packet is not complete yet, so the loop leaves to fetch another
            // page. A negative result is a gap in the data and fails the load.
            if (result == 0)
                break;
            if (result < 0 || theora_decode_header(&m_TheoraInfo, &m_TheoraComment, &packet) != 0)
            {
                printf_console("Error parsing Theora stream headers; corrupt stream?\n");
                Cleanup();
                return false;
            }
            ++theoraHeaders;
        }
        while (m_VorbisStreamFound && vorbisHeaders < 3)
        {
            const int result = ogg_stream_packetout(&m_VorbisStream, &packet);
            if (result == 0)
                break;
            if (result < 0 || vorbis_synthesis_headerin(&m_VorbisInfo, &m_VorbisComment, &packet) != 0)
            {
                printf_console("Error parsing Vorbis stream headers; corrupt stream?\n");
                Cleanup();
                return false;
            }
            ++vorbisHeaders;
        }
        // Stops before another page is taken once both streams have their headers.
        if ((!m_TheoraStreamFound || theoraHeaders >= 3) && (!m_VorbisStreamFound || vorbisHeaders >= 3))
            break;
        // Pages already in the synchroniser are used up before more bytes are read.
        if (ogg_sync_pageout(&m_OggSync, &m_OggPage) > 0)
            QueueOggPageIntoStream();
        else if (ReadBufferIntoOggStream() == 0)
        {
            fputs("End of file while searching for codec headers.\n", stderr);
            Cleanup();
            return false;
        }
    }

    if (m_TheoraStreamFound)
    {
        // The decoder's frame buffers follow the stated frame size, which is bounded first.
        if (m_TheoraInfo.width > BaseVideoTexture::kMaxVideoSize || m_TheoraInfo.height > BaseVideoTexture::kMaxVideoSize)
        {
            ErrorString(Format("The movie's pictures of %u x %u are larger than %d pixels a side.", (unsigned)m_TheoraInfo.width, (unsigned)m_TheoraInfo.height, (int)BaseVideoTexture::kMaxVideoSize));
            Cleanup();
            return false;
        }
        if (theora_decode_init(&m_TheoraDecoder, &m_TheoraInfo) != 0)
        {
            ErrorString("The movie's Theora decoder could not be set up; corrupt stream?");
            Cleanup();
            return false;
        }
        m_HasVideo = true;
        // The query takes a pointer to non-const characters, so the key is a local array instead
        // of a literal.
        char durationKey[] = "DURATION";
        ReadDuration(theora_comment_query(&m_TheoraComment, durationKey, 0), m_Duration);
    }
    if (m_VorbisStreamFound)
    {
        if (vorbis_synthesis_init(&m_VorbisDsp, &m_VorbisInfo) != 0)
        {
            ErrorString("The movie's Vorbis decoder could not be set up; corrupt stream?");
            Cleanup();
            return false;
        }
        vorbis_block_init(&m_VorbisDsp, &m_VorbisBlock);
        // Set after both the synthesis state and its block exist, since Cleanup clears the two
        // together on this flag.
        m_HasAudio = true;
        // Sound's own duration wins over the picture's.
        ReadDuration(FindVorbisComment(m_VorbisComment, "DURATION"), m_Duration);
    }
    ResetPlaybackState();
    return true;
}

bool MoviePlayback::BindAudioClip()
{
    // While a channel is attached the clip keeps the sound it has. This lets a looping movie
    // rewind without making its sound anew.
    if (m_MovieAudioClip != nullptr && m_AudioChannel == nullptr)
    {
        m_MovieAudioClip->SetMoviePlayback(this);
        return m_MovieAudioClip->ReadyToPlay();
    }
    return true;
}

bool MoviePlayback::LoadMovieData(WWW* download)
{
    RetainDownloadIn(m_WWW, download);
    if (m_WWW == nullptr)
        return false;
    bool loaded = false;
    {
        WWWPartialDataLock lock(m_WWW);
        // Too few bytes have arrived for a try. The download stays in m_WWW, so a later call with
        // it can succeed.
        if (m_WWW->GetPartialSize() < kMinimumDownloadBytes)
            return false;
        // The pointer is taken under the lock, and Update fetches it again before decoding because
        // the buffer may move.
        loaded = LoadMovieDataUnbound(m_WWW->GetPartialData(), (int64_t)m_WWW->GetPartialSize());
    }
    // The clip's sound is made with the download unlocked: the kit's threads lock the kit first.
    return loaded && BindAudioClip();
}

void MoviePlayback::ResetPlaybackState()
{
    m_PlaybackStarted = m_VideoFrameReady = m_AudioBufferReady = m_EndOfData = false;
    m_AudioBufferFill = 0;
    // Marks that no position in the sound is known yet; GetMovieTime counts it as 0.
    m_AudioGranulePos = -1;
    m_VideoFrameTime = m_LastMovieTime = m_AudioTimeBase = 0.0;
}

// ---- the clock -------------------------------------------------------------------------------

double MoviePlayback::GetMovieTime(bool useAudio)
{
    double time;
    if (useAudio && m_HasAudio && m_VorbisInfo.rate > 0 && m_VorbisInfo.channels > 0)
    {
        const double rate = (double)m_VorbisInfo.rate;
        // The position at the end of the converted sound, plus the time since it was converted,
        // less what still waits to be heard. With 44100 Hz stereo that wait is 65536 / 176400,
        // about 0.37 s. At granule 88200, half a second after conversion, the movie stands at 0.5
        // + 2.0 - 0.37 = 2.13 s.
        time = (MovieRealtime() - m_AudioTimeBase) + std::max(0.0, (double)m_AudioGranulePos / rate) - kMovieAudioLatencyBytes / (2.0 * rate * m_VorbisInfo.channels);
    }
    else
    {
        // While frames are captured at a fixed rate, game time is used so that the movie advances
        // with the captured frames, however long each takes.
        const double now = MovieCaptureFramerate() > 0 ? MovieGameTime() : MovieRealtime();
        time = now - m_StartTime;
        // A pause, a hitch or a step back advances the movie by exactly 0.1 s.
        if (time > m_LastMovieTime + 0.1 || time < m_LastMovieTime)
        {
            // From a last time of 5.0, a reading of 8.0 gives a shift of 2.9 and one of 4.0 gives
            // -1.1; both end at 5.1. Moving the start by the same amount makes later readings go
            // on from there.
            const double shift = time - m_LastMovieTime - 0.1;
            m_StartTime += shift;
            time -= shift;
        }
    }
    // Stored for the sound clock too, so if the sound stops, the other clock goes on from the same
    // place.
    m_LastMovieTime = time;
    return time;
}

// ---- decoding --------------------------------------------------------------------------------

bool MoviePlayback::IsSoundPlaying() const
{
    // While a reproduction runs the movie counts as silent, so its timing does not depend on the
    // sound device.
    if (m_MovieAudioClip == nullptr || m_AudioChannel == nullptr || RunningReproduction())
        return false;
    bool playing = false;
    return m_AudioChannel->isPlaying(&playing) == FMOD_OK && playing;
}

bool MoviePlayback::MovieStreamImage()
{
    return StreamImage(IsSoundPlaying());
}

void MoviePlayback::ConvertFrame()
{
    yuv_buffer yuv;
    if (theora_decode_YUVout(&m_TheoraDecoder, &yuv) != 0)
        return;
    // Widened to 64 bits so that the sums of offset and size below cannot wrap.
    const int64_t width = m_TheoraInfo.frame_width, height = m_TheoraInfo.frame_height;
    const int64_t x = m_TheoraInfo.offset_x, y = m_TheoraInfo.offset_y;
    // The picture and its chroma must lie inside the decoded planes, whatever the headers say.
    const bool fits = width > 0 && height > 0 && width <= BaseVideoTexture::kMaxVideoSize && height <= BaseVideoTexture::kMaxVideoSize && x + width <= yuv.y_width
        && y + height <= yuv.y_height && std::abs((int64_t)yuv.y_stride) >= yuv.y_width && x / 2 + (width + 1) / 2 <= yuv.uv_width && y / 2 + (height + 1) / 2 <= yuv.uv_height
        && std::abs((int64_t)yuv.uv_stride) >= yuv.uv_width;
    // The chroma test rounds the size up, since an odd last column still needs a sample: a width
    // of 5 at x = 2 needs 1 + 3 = 4 chroma columns. Strides are compared by magnitude because they
    // may be negative.
    if (!fits)
    {
        ErrorString(Format("The movie's picture of %d x %d at (%d, %d) does not fit its decoded planes of %d x %d.", (int)width, (int)height, (int)x, (int)y, yuv.y_width, yuv.y_height));
        return;
    }
    YuvFrame frame;
    frame.y = yuv.y;
    frame.u = yuv.u;
    frame.v = yuv.v;
    frame.width = (int32_t)width;
    frame.height = (int32_t)height;
    frame.lumaStride = yuv.y_stride;
    frame.chromaStride = yuv.uv_stride;
    frame.offsetX = (int32_t)x;
    frame.offsetY = (int32_t)y;
    frame.chromaStep = 1;
    // m_Texture is not tested here; StreamImage makes sure that it exists and has an image before
    // calling.
    m_Texture->YuvToRgb(frame);
}

bool MoviePlayback::StreamImage(bool soundPlaying)
{
    // Each pass below fills one sound buffer, decodes up to one picture, fetches more pages if
    // either is lacking, and then hands over what is due. The result tells whether a picture came
    // due.
    if (m_Data == nullptr || (!m_HasAudio && !m_HasVideo))
        return false;
    bool frameShown = false;
    for (;;)
    {
        // A pass that moved nothing on (all data read, no packet left, the clip's queue full)
        // ends the step; the next frame tries again.
        bool progressed = false;
        while (m_HasAudio && soundPlaying && !m_AudioBufferReady)
        {
            float** pcm = nullptr;
            const int available = vorbis_synthesis_pcmout(&m_VorbisDsp, &pcm);
            if (available > 0)
            {
                const int channels = m_VorbisInfo.channels;
                // Limited to the whole frames that still fit. Six channels fit 16384 / 2 / 6 =
                // 1365 frames, or 16380 bytes, into an empty buffer. The fill counts bytes, hence
                // the halving here and in the pointer below.
                const int frames = std::min(available, ((kAudioBufferSize - m_AudioBufferFill) / 2) / channels);
                int16_t* out = m_AudioBuffer + m_AudioBufferFill / 2;
                for (int i = 0; i < frames; ++i)
                    for (int c = 0; c < channels; ++c)
                    {
                        // Adding a half before floorf rounds to the nearest integer. Decoded sound
                        // may exceed 1.0, and the clamp keeps such peaks from wrapping: -1.5 gives
                        // -49150 and is stored as -32768.
                        const float value = floorf(pcm[c][i] * 32767.0f + 0.5f);
                        *out++ = (int16_t)(value > 32767.0f ? 32767 : (value < -32768.0f ? -32768 : (int)value));
                    }
                // Tells the decoder how many frames were used; the others are offered again by the
                // next vorbis_synthesis_pcmout.
                vorbis_synthesis_read(&m_VorbisDsp, frames);
                m_AudioBufferFill += frames * channels * 2;
                // Full when no further whole frame fits: sound of 3, 5, 6 or 7 channels never
                // fills all 16384 bytes.
                if (m_AudioBufferFill + channels * 2 > kAudioBufferSize)
                    m_AudioBufferReady = true;
                // The decoder's position belongs to the end of all it has ready, so frames not
                // taken are subtracted: 10000 with 1024 available and 600 taken gives 9576. When
                // the decoder has no position, the frames are counted on from the last one.
                m_AudioGranulePos = m_VorbisDsp.granulepos >= 0 ? m_VorbisDsp.granulepos - available + frames : m_AudioGranulePos + frames;
                // Taken together with the position above, as the sound clock adds the time passed
                // since this moment.
                m_AudioTimeBase = MovieRealtime();
                progressed = true;
                continue;
            }
            ogg_packet packet;
            if (ogg_stream_packetout(&m_VorbisStream, &packet) > 0)
            {
                if (vorbis_synthesis(&m_VorbisBlock, &packet) == 0)
                    vorbis_synthesis_blockin(&m_VorbisDsp, &m_VorbisBlock);
                // A packet that failed to decode is gone from the stream as well, so it counts as
                // progress and the next one is tried.
                progressed = true;
                continue;
            }
            break;
        }
        while (m_HasVideo && !m_VideoFrameReady)
        {
            ogg_packet packet;
            if (ogg_stream_packetout(&m_TheoraStream, &packet) <= 0)
                break;
            progressed = true;
            const int decoded = theora_decode_packetin(&m_TheoraDecoder, &packet);
            // Read after decoding, because the packet moves the decoder's granule position.
            m_VideoFrameTime = theora_granule_time(&m_TheoraDecoder, m_TheoraDecoder.granulepos);
            // Late frames are decoded, since the next ones build on them, but not shown.
            if (decoded == 0 && m_VideoFrameTime >= GetMovieTime(soundPlaying))
                m_VideoFrameReady = true;
        }
        // Pages read with the headers may still wait in the synchroniser: a movie read whole
        // while its headers were looked for has not ended.
        if (!m_VideoFrameReady && !(m_AudioBufferReady && soundPlaying) && m_ReadPosition >= m_DataSize && !QueuePendingPages())
        {
            m_EndOfData = true;
            return false;
        }
        if ((!m_VideoFrameReady && m_HasVideo) || (!m_AudioBufferReady && m_HasAudio && soundPlaying))
        {
            // Reads one piece and queues whatever pages it completes; the next pass turns them
            // into packets.
            if (ReadBufferIntoOggStream() > 0)
                progressed = true;
            if (QueuePendingPages())
                progressed = true;
        }
        if (m_PlaybackStarted && m_HasAudio && soundPlaying && m_AudioBufferReady && m_MovieAudioClip != nullptr)
        {
            if (m_MovieAudioClip->QueueAudioData(m_AudioBuffer, (uint32_t)m_AudioBufferFill))
            {
                // The buffer is emptied only once the clip has taken it. If the clip's queue is
                // full, it stays ready and is offered again, so no sound is dropped.
                m_AudioBufferFill = 0;
                m_AudioBufferReady = false;
                progressed = true;
            }
        }
        if (m_PlaybackStarted && m_VideoFrameReady && GetMovieTime(soundPlaying) >= m_VideoFrameTime)
        {
            // Without an image the picture is still used up at its time, so a movie that nobody
            // sees stays in step.
            if (m_Texture != nullptr && m_Texture->HasImageBuffer())
                ConvertFrame();
            m_VideoFrameReady = false;
            frameShown = true;
        }
        const bool soundSatisfied = m_AudioBufferReady || !m_HasAudio || !soundPlaying;
        // Picture and sound are both ready ahead of the clock, so there is nothing to do until it
        // moves on.
        if (m_PlaybackStarted && soundSatisfied && (m_VideoFrameReady || !m_HasVideo))
            return frameShown;
        if (!m_PlaybackStarted && (((!m_HasVideo || m_VideoFrameReady) && soundSatisfied) || m_ReadPosition >= m_DataSize))
        {
            // Playback starts once the first picture and, if sound plays, a full buffer are ready,
            // so neither begins ahead of the other. A movie too short to fill the buffer starts
            // when all its bytes are read. Another pass follows, which may hand them over at once.
            m_PlaybackStarted = true;
            progressed = true;
        }
        // Ends the step after one picture, since the texture is uploaded once for all of them.
        if (frameShown)
            return true;
        if (!progressed)
            return false;
    }
}

bool MoviePlayback::Update()
{
    if ((!m_HasVideo && !m_HasAudio) || !m_IsPlaying)
        return false;
    // Asked before the download is locked, which keeps the order of locks that loading follows:
    // the sound kit first, then the download.
    const bool soundPlaying = IsSoundPlaying();
    bool result = false;
    bool endOfMovie = false;
    {
        WWWPartialDataLock lock(m_WWW);
        // A download's data grows, and may move, as it arrives.
        if (m_WWW != nullptr)
        {
            m_DataSize = (int64_t)m_WWW->GetPartialSize();
            m_Data = m_WWW->GetPartialData();
        }
        // True only if a picture came due and the texture has an image to hold it, so the caller
        // knows when an upload is worthwhile.
        result = StreamImage(soundPlaying) && m_Texture != nullptr && m_Texture->HasImageBuffer();
        // The end of what has arrived is not the end of a download still running.
        endOfMovie = m_EndOfData && (m_WWW == nullptr || m_WWW->IsDone());
    }
    // Handled after the lock is released: Rewind takes that lock itself and then binds the clip,
    // which must happen with the download unlocked.
    if (endOfMovie)
    {
        if (m_Loop)
            Rewind();
        else
        {
            m_IsPlaying = false;
            if (m_AudioChannel != nullptr)
            {
                PauseSound();
                if (m_MovieAudioClip != nullptr)
                    m_MovieAudioClip->ClearQueue();
            }
        }
    }
    return result;
}

// ---- playing ---------------------------------------------------------------------------------

void MoviePlayback::PauseSound()
{
    if (m_AudioChannel == nullptr)
        return;
    // A channel that belongs to an audio source is paused through the source, so that the source
    // knows about it; any other channel is paused directly.
    if (AudioSource* source = AudioSource::GetAudioSourceFromChannel(m_AudioChannel))
        source->Pause();
    else
        m_AudioChannel->setPaused(true);
}

void MoviePlayback::Play()
{
    m_IsPlaying = true;
    if (m_MovieAudioClip != nullptr && m_AudioChannel != nullptr)
        m_AudioChannel->setPaused(false);
}

void MoviePlayback::Pause()
{
    m_IsPlaying = false;
    if (m_MovieAudioClip != nullptr)
        PauseSound();
}

void MoviePlayback::Stop()
{
    m_IsPlaying = false;
    if (m_MovieAudioClip != nullptr && m_AudioChannel != nullptr)
    {
        // Sound still queued belongs to the old position and would otherwise be heard after the
        // rewind.
        m_MovieAudioClip->ClearQueue();
        PauseSound();
    }
    Rewind();
}

void MoviePlayback::Rewind()
{
    // There is no seeking: the decoders are torn down and the movie is loaded again from its first
    // byte, headers included. For a download this uses whatever has arrived by now.
    Cleanup();
    ogg_sync_reset(&m_OggSync);
    bool loaded = false;
    if (m_WWW != nullptr)
    {
        WWWPartialDataLock lock(m_WWW);
        loaded = LoadMovieDataUnbound(m_WWW->GetPartialData(), (int64_t)m_WWW->GetPartialSize());
    }
    else
        loaded = LoadMovieDataUnbound(m_Data, m_DataSize);
    if (loaded)
        BindAudioClip();
    // The last movie time is 0 after a successful load. If the silent clock runs on real time and
    // differs from this start, the 0.1 s rule in GetMovieTime corrects it at the first reading.
    m_StartTime = MovieGameTime();
}

void MoviePlayback::SetLoop(bool loop)
{
    // Kept in the member as well, so a channel attached later gets the same setting from
    // SetAudioChannel.
    m_Loop = loop;
    FMOD_MODE mode = 0;
    if (m_AudioChannel != nullptr && m_AudioChannel->getMode(&mode) == FMOD_OK)
        m_AudioChannel->setMode(WithLoopMode(mode, loop));
}

void MoviePlayback::SetAudioChannel(FMOD::Channel* channel)
{
    m_AudioChannel = channel;
    FMOD_MODE mode = 0;
    // Movie sound is always played as 2D: both dimension bits are cleared before that one is set.
    // A null channel simply detaches the sound.
    if (channel != nullptr && channel->getMode(&mode) == FMOD_OK)
        channel->setMode((WithLoopMode(mode, m_Loop) & ~(FMOD_MODE)(FMOD_2D | FMOD_3D)) | FMOD_2D);
}

// ---- what the movie holds --------------------------------------------------------------------

int MoviePlayback::GetMovieWidth() const
{
    // The size of the visible picture, not of the coded frame, which may be larger; 0 without a
    // picture stream.
    return m_HasVideo ? (int)m_TheoraInfo.frame_width : 0;
}

int MoviePlayback::GetMovieHeight() const
{
    return m_HasVideo ? (int)m_TheoraInfo.frame_height : 0;
}

int MoviePlayback::GetMovieAudioRate() const
{
    return m_HasAudio ? (int)m_VorbisInfo.rate : 0;
}

int MoviePlayback::GetMovieAudioChannelCount() const
{
    return m_HasAudio ? m_VorbisInfo.channels : 0;
}

int MoviePlayback::GetMovieBitrate() const
{
    // A header that states no picture rate counts as 500000. With a nominal sound rate of 128000
    // the total is then 628000. Sound that states neither a nominal nor an upper rate adds
    // nothing.
    int bitrate = m_HasVideo ? (m_TheoraInfo.target_bitrate != 0 ? m_TheoraInfo.target_bitrate : 500000) : 0;
    if (m_HasAudio)
    {
        if (m_VorbisInfo.bitrate_nominal > 0)
            bitrate += (int)m_VorbisInfo.bitrate_nominal;
        else if (m_VorbisInfo.bitrate_upper > 0)
            bitrate += (int)m_VorbisInfo.bitrate_upper;
    }
    return bitrate;
}
