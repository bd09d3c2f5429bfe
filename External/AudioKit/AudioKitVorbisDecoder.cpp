// Ogg Vorbis through libvorbisfile, read through the kit's byte sources: decoded to floats and
// turned into 16-bit samples. A source whose bytes are still arriving makes the decoder answer
// "not ready" rather than end; a chained stream whose later part changes its channels or rate
// ends there. Over a source that cannot seek, the length is found by reading its pages ahead.
#include "External/AudioKit/AudioKitDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vorbis/vorbisfile.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "External/AudioKit/AudioKitFile.h"
#include "External/AudioKit/AudioKitMemory.h"

namespace
{
// The decoder's floats as interleaved 16-bit samples, rounded to nearest and held to the 16-bit
// range as libvorbisfile's own 16-bit output is; four frames at a time where SSE2 serves.
void FloatsToPcm16(float* const* channels, int channelCount, uint32_t frames, int16_t* out)
{
    // The counter is shared with the scalar loop at the end, which finishes whatever the vector
    // loops leave: 10 stereo frames take two vector passes, then frames 8 and 9 go singly.
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(32768.0f);
    const __m128 low = _mm_set1_ps(-32768.0f);
    const __m128 high = _mm_set1_ps(32767.0f);
    // The clamp must come before the integer conversion, because an out-of-range float converts to
    // 0x80000000 and a loud positive peak would flip to the negative limit. A sample of 1.0 scales
    // to 32768 and is held to 32767. A NaN takes the second operand of the max, so it becomes
    // -32768.
    auto convert = [&](const float* values) {
        return _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(values), scale), low), high));
    };
    if (channelCount == 2)
    {
        for (; i + 4 <= frames; i += 4)
        {
            const __m128i left = convert(channels[0] + i);
            const __m128i right = convert(channels[1] + i);
            // The unpacks give L0 R0 L1 R1 and L2 R2 L3 R3, which the pack narrows into eight
            // interleaved samples.
            const __m128i interleaved = _mm_packs_epi32(_mm_unpacklo_epi32(left, right), _mm_unpackhi_epi32(left, right));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (size_t)i * 2), interleaved);
        }
    }
    else if (channelCount == 1)
    {
        for (; i + 8 <= frames; i += 8)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(convert(channels[0] + i), convert(channels[0] + i + 4)));
    }
    // Streams with more than two channels are converted entirely here.
    for (; i < frames; ++i)
        for (int c = 0; c < channelCount; ++c)
            out[(size_t)i * channelCount + c] = (int16_t)_mm_cvtss_si32(_mm_min_ss(_mm_max_ss(_mm_set_ss(channels[c][i] * 32768.0f), low), high));
#else
    for (; i < frames; ++i)
        for (int c = 0; c < channelCount; ++c)
        {
            const float value = channels[c][i] * 32768.0f;
            // The comparisons are ordered so that a NaN fails both and yields -32768, matching the
            // SSE2 path.
            out[(size_t)i * channelCount + c] = (int16_t)std::lrint(value > 32767.0f ? 32767.0f : (value >= -32768.0f ? value : -32768.0f));
        }
#endif
}

// The length of an Ogg Vorbis stream that cannot be seeked to its end: a view of its own reads
// the pages there are, a bounded step at a time; each link of a chain lasts up to the granule
// position of its last page, and a link whose channels or rate differ from the first ends the
// stream, as it ends the decoder.
class OggLengthProbe
{
public:
    ~OggLengthProbe()
    {
        // The sync state is uninitialised until the first step has opened its view, so it may be
        // cleared only after that.
        if (m_Started)
            ogg_sync_clear(&m_Sync);
    }

    // True once the length is known (in frames) or cannot be found.
    bool Step(const AudioKit::SoundFile& source, uint32_t maxBytes, uint64_t& length)
    {
        // Later calls return true without writing the length, so the caller has to take it from
        // the call that finishes.
        if (m_Done)
            return true;
        if (!m_Started)
        {
            if (m_View.OpenView(source) != FMOD_OK)
                return GiveUp();
            ogg_sync_init(&m_Sync);
            m_Started = true;
        }
        for (uint32_t taken = 0; taken < maxBytes;)
        {
            // With a budget of 40000 bytes, the chunks are 16384, 16384 and 7232.
            const uint32_t chunk = std::min<uint32_t>(maxBytes - taken, kChunkBytes);
            char* buffer = ogg_sync_buffer(&m_Sync, chunk);
            if (buffer == nullptr)
                return GiveUp();
            uint32_t got = 0;
            const FMOD_RESULT result = m_View.Read(buffer, chunk, got);
            // Bytes are handed over before the result is looked at, so data that came with a short
            // or failing read still gets parsed.
            ogg_sync_wrote(&m_Sync, got);
            taken += got;
            ogg_page page;
            // A negative answer means bytes were skipped to regain page sync, so the loop carries
            // on; zero means the next page is not complete yet.
            for (int found; (found = ogg_sync_pageout(&m_Sync, &page)) != 0;)
                if (found > 0 && !TakePage(page))
                    return Finish(length);
            // The sync state keeps any partial page, and the next step resumes from there.
            if (result == FMOD_ERR_NOTREADY)
                return false;
            if (result != FMOD_OK)
            {
                // A link cut off before its end-of-stream page still counts up to the last granule
                // position seen.
                if (!m_LinkEnded)
                    m_Total += m_LinkEnd;
                return Finish(length);
            }
        }
        return false;
    }

private:
    enum { kChunkBytes = 16384 };

    // False once the stream ends at this page.
    bool TakePage(const ogg_page& page)
    {
        const int serial = ogg_page_serialno(&page);
        if (ogg_page_bos(&page))
        {
            const unsigned char* body = page.body;
            // The identification packet holds a type byte, the name, a version, then channels at
            // byte 11 and the rate at bytes 12 to 15, hence the minimum of 16.
            const bool vorbis = page.body_len >= 16 && body[0] == 1 && memcmp(body + 1, "vorbis", 6) == 0;
            // A stream that begins while a link is still open is multiplexed with it, not chained
            // after it, so it is passed over.
            if (!vorbis || !m_LinkEnded)
                return true;
            const int channels = body[11];
            // Little-endian: bytes 44 AC 00 00 in hex give 0xAC44, a rate of 44100.
            const uint32_t rate = (uint32_t)body[12] | ((uint32_t)body[13] << 8) | ((uint32_t)body[14] << 16) | ((uint32_t)body[15] << 24);
            // Earlier links were added to the total at their end pages, so stopping here loses
            // none of them.
            if (m_HaveLink && (channels != m_Channels || rate != m_Rate))
                return false;
            m_HaveLink = true;
            m_Channels = channels;
            m_Rate = rate;
            m_Serial = serial;
            m_LinkEnd = 0;
            m_LinkEnded = false;
            return true;
        }
        if (!m_HaveLink || m_LinkEnded || serial != m_Serial)
            return true;
        // A granule position of -1 marks a page on which no packet ends; the previous position
        // then stands.
        if (ogg_page_granulepos(&page) >= 0)
            m_LinkEnd = (uint64_t)ogg_page_granulepos(&page);
        if (ogg_page_eos(&page))
        {
            // Links ending at 44100 and 88200 make a total of 132300 frames.
            m_Total += m_LinkEnd;
            m_LinkEnded = true;
        }
        return true;
    }

    // Writes the length only if a Vorbis link was found and the total fits; otherwise the caller's
    // value stays as it was. Either way the probe is done.
    bool Finish(uint64_t& length)
    {
        // The kit's lengths are 32-bit counts of frames.
        if (m_HaveLink && m_Total < 0xFFFFFFFFu)
            length = m_Total;
        return GiveUp();
    }

    // Returns true so that Step can hand the answer straight back. The sync buffers stay until the
    // destructor.
    bool GiveUp()
    {
        m_Done = true;
        m_View.Close();
        return true;
    }

    AudioKit::SoundFile m_View;
    ogg_sync_state m_Sync;
    bool m_Started = false;
    bool m_Done = false;
    bool m_HaveLink = false;
    // Starts true so that the first Vorbis beginning page can open a link.
    bool m_LinkEnded = true;
    int m_Serial = 0;
    int m_Channels = 0;
    uint32_t m_Rate = 0;
    uint64_t m_LinkEnd = 0;
    uint64_t m_Total = 0;
};

// libvorbisfile keeps a pointer to this object and calls back through it for bytes, so the decoder
// must stay at one address while open. ReadBytes leaves its findings in the flags, which Open and
// Read consult to tell starvation from a real end.
class VorbisDecoder : public AudioKit::Decoder
{
public:
    explicit VorbisDecoder(AudioKit::SoundFile& file) : m_File(file) {}
    ~VorbisDecoder() override
    {
        if (m_Open)
            ov_clear(&m_Vorbis);
    }

    FMOD_RESULT Open()
    {
        ov_callbacks callbacks;
        callbacks.read_func = &VorbisDecoder::ReadBytes;
        // Without a seek callback libvorbisfile treats the source as a plain stream and does not
        // look for its end while opening; the length then has to come from LearnLength.
        callbacks.seek_func = m_File.IsSeekable() ? &VorbisDecoder::SeekBytes : nullptr;
        callbacks.close_func = nullptr;
        callbacks.tell_func = &VorbisDecoder::TellBytes;
        const int opened = ov_open_callbacks(this, &m_Vorbis, nullptr, 0, callbacks);
        // A failed open is already cleaned up by libvorbisfile, so m_Open stays false and the
        // destructor skips ov_clear.
        if (opened != 0)
            return m_Starved ? FMOD_ERR_NOTREADY : FMOD_ERR_FORMAT;
        // Set before the format checks, so that a stream refused by them is still cleared by the
        // destructor.
        m_Open = true;
        const vorbis_info* info = ov_info(&m_Vorbis, -1);
        if (info == nullptr || info->channels < 1 || info->channels > AudioKit::kMaxSoundChannels || info->rate < 1 || info->rate > 768000)
            return FMOD_ERR_FORMAT;
        m_Format.type = FMOD_SOUND_TYPE_OGGVORBIS;
        m_Format.format = FMOD_SOUND_FORMAT_PCM16;
        m_Format.channels = info->channels;
        m_Format.frequency = (int)info->rate;
        m_Format.bits = 16;
        if (ov_seekable(&m_Vorbis))
        {
            const ogg_int64_t total = ov_pcm_total(&m_Vorbis, -1);
            if (total >= 0)
                m_Format.lengthFrames = (uint64_t)total;
        }
        return FMOD_OK;
    }

    FMOD_RESULT Read(void* out, uint32_t frames, uint32_t& framesRead) override
    {
        framesRead = 0;
        int16_t* samples = static_cast<int16_t*>(out);
        // libvorbisfile may return fewer frames than asked for, so the loop goes on until the
        // request is filled or the stream ends.
        while (framesRead < frames && !m_Ended)
        {
            // Reset before each call, so that a zero result is judged by this call's reads alone.
            m_Starved = false;
            int section = 0;
            float** pcm = nullptr;
            const long got = ov_read_float(&m_Vorbis, &pcm, (int)std::min<uint32_t>(frames - framesRead, 1u << 16), &section);
            // A gap in the data is not an end; decoding continues with what follows it.
            if (got == OV_HOLE)
                continue;
            if (got < 0)
            {
                m_Ended = true;
                break;
            }
            if (got == 0)
            {
                // framesRead may already be above zero here, and those frames are valid output
                // that the caller must keep.
                if (m_Starved)
                    return FMOD_ERR_NOTREADY;
                m_Ended = true;
                break;
            }
            // Checked before converting, since the channel pointers belong to the current link and
            // fewer of them than m_Format.channels would be read past their end.
            const vorbis_info* info = ov_info(&m_Vorbis, section);
            if (info == nullptr || info->channels != m_Format.channels || info->rate != m_Format.frequency)
            {
                m_Ended = true;
                break;
            }
            FloatsToPcm16(pcm, m_Format.channels, (uint32_t)got, samples + (size_t)framesRead * m_Format.channels);
            framesRead += (uint32_t)got;
        }
        return FMOD_OK;
    }

    FMOD_RESULT Seek(uint64_t frame) override
    {
        if (!ov_seekable(&m_Vorbis))
            return frame == 0 && !m_Started ? FMOD_OK : FMOD_ERR_FILE_COULDNOTSEEK;
        if (ov_pcm_seek(&m_Vorbis, (ogg_int64_t)frame) != 0)
            return FMOD_ERR_INVALID_POSITION;
        // A successful seek lifts the end mark, so reading can go on after the end was reached.
        m_Ended = false;
        return FMOD_OK;
    }

    void LearnLength(uint32_t maxBytes) override
    {
        // Reading ahead is needed only while the length is unknown and the source cannot seek;
        // Open has handled the seekable case.
        if (m_Format.lengthFrames != AudioKit::kUnknownLength || m_File.IsSeekable())
            return;
        uint64_t length = AudioKit::kUnknownLength;
        if (m_LengthProbe.Step(m_File, maxBytes, length) && length != AudioKit::kUnknownLength)
            m_Format.lengthFrames = length;
    }

private:
    static size_t ReadBytes(void* buffer, size_t size, size_t count, void* source)
    {
        VorbisDecoder& self = *static_cast<VorbisDecoder*>(source);
        const size_t total = size * count;
        uint32_t got = 0;
        const FMOD_RESULT result = self.m_File.Read(buffer, (uint32_t)std::min<size_t>(total, 1u << 30), got);
        self.m_Started = true;
        if (result == FMOD_ERR_NOTREADY)
            self.m_Starved = true;
        // libvorbisfile takes zero bytes with errno set as a read error. Clearing it makes a
        // starved read look like the end of data, and m_Starved tells the two apart afterwards.
        errno = 0;
        return size > 0 ? got / size : 0;
    }

    static int SeekBytes(void* source, ogg_int64_t offset, int whence)
    {
        VorbisDecoder& self = *static_cast<VorbisDecoder*>(source);
        ogg_int64_t base = 0;
        if (whence == SEEK_CUR)
            base = self.m_File.Tell();
        else if (whence == SEEK_END)
            base = self.m_File.Size();
        const ogg_int64_t target = base + offset;
        // A target equal to the size is allowed, because libvorbisfile seeks to the very end to
        // measure the file.
        if (target < 0 || target > (ogg_int64_t)self.m_File.Size())
            return -1;
        return self.m_File.Seek((uint32_t)target) == FMOD_OK ? 0 : -1;
    }

    static long TellBytes(void* source)
    {
        return (long)static_cast<VorbisDecoder*>(source)->m_File.Tell();
    }

    // Held by reference and not closed here, so the file must outlive the decoder.
    AudioKit::SoundFile& m_File;
    OggVorbis_File m_Vorbis;
    OggLengthProbe m_LengthProbe;
    bool m_Open = false;
    bool m_Ended = false;
    bool m_Starved = false;
    bool m_Started = false;
};
}

namespace AudioKit
{
// On success the caller gets the decoder; on failure the pointer is null and the partly opened
// decoder has been deleted.
FMOD_RESULT OpenVorbisDecoder(SoundFile& file, Decoder*& decoder)
{
    decoder = nullptr;
    VorbisDecoder* vorbis = New<VorbisDecoder>(file);
    if (vorbis == nullptr)
        return FMOD_ERR_MEMORY;
    const FMOD_RESULT result = vorbis->Open();
    if (result != FMOD_OK)
    {
        Delete(vorbis);
        return result;
    }
    decoder = vorbis;
    return FMOD_OK;
}
}
