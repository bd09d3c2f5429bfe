// Ogg Vorbis through libvorbisfile, read through the kit's byte sources: decoded to 16-bit
// samples. A source whose bytes are still arriving makes the decoder answer "not ready" rather
// than end; a chained stream whose later part changes its channels or rate ends there.
#include "External/AudioKit/AudioKitDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vorbis/vorbisfile.h>

#include "External/AudioKit/AudioKitFile.h"
#include "External/AudioKit/AudioKitMemory.h"

namespace
{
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
        callbacks.seek_func = m_File.IsSeekable() ? &VorbisDecoder::SeekBytes : nullptr;
        callbacks.close_func = nullptr;
        callbacks.tell_func = &VorbisDecoder::TellBytes;
        const int opened = ov_open_callbacks(this, &m_Vorbis, nullptr, 0, callbacks);
        if (opened != 0)
            return m_Starved ? FMOD_ERR_NOTREADY : FMOD_ERR_FORMAT;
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
        char* bytes = static_cast<char*>(out);
        const uint32_t frameBytes = FrameBytes();
        while (framesRead < frames && !m_Ended)
        {
            m_Starved = false;
            int section = 0;
            const uint32_t wanted = (frames - framesRead) * frameBytes;
            const long got = ov_read(&m_Vorbis, bytes + framesRead * frameBytes, (int)std::min<uint32_t>(wanted, 1u << 20), 0, 2, 1, &section);
            if (got == OV_HOLE)
                continue;
            if (got < 0)
            {
                m_Ended = true;
                break;
            }
            if (got == 0)
            {
                if (m_Starved)
                    return FMOD_ERR_NOTREADY;
                m_Ended = true;
                break;
            }
            const vorbis_info* info = ov_info(&m_Vorbis, section);
            if (info == nullptr || info->channels != m_Format.channels || info->rate != m_Format.frequency)
            {
                m_Ended = true;
                break;
            }
            framesRead += (uint32_t)got / frameBytes;
        }
        return FMOD_OK;
    }

    FMOD_RESULT Seek(uint64_t frame) override
    {
        if (!ov_seekable(&m_Vorbis))
            return frame == 0 && !m_Started ? FMOD_OK : FMOD_ERR_FILE_COULDNOTSEEK;
        if (ov_pcm_seek(&m_Vorbis, (ogg_int64_t)frame) != 0)
            return FMOD_ERR_INVALID_POSITION;
        m_Ended = false;
        return FMOD_OK;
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
        if (target < 0 || target > (ogg_int64_t)self.m_File.Size())
            return -1;
        return self.m_File.Seek((uint32_t)target) == FMOD_OK ? 0 : -1;
    }

    static long TellBytes(void* source)
    {
        return (long)static_cast<VorbisDecoder*>(source)->m_File.Tell();
    }

    AudioKit::SoundFile& m_File;
    OggVorbis_File m_Vorbis;
    bool m_Open = false;
    bool m_Ended = false;
    bool m_Starved = false;
    bool m_Started = false;
};
}

namespace AudioKit
{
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
