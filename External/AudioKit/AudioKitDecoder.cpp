// Picks the decoder for a sound's data: the first bytes decide where they are recognised, the
// suggested type where they are not; MPEG, GameCube ADPCM and XMA have no decoder here.
#include "External/AudioKit/AudioKitDecoder.h"

#include <cstring>

#include "External/AudioKit/AudioKitFile.h"
#include "External/AudioKit/AudioKitMemory.h"

namespace
{
// Enough for every tracker signature (a MOD's sits at byte 1080).
const uint32_t kDecoderProbeBytes = 2048;

bool IsTrackerType(FMOD_SOUND_TYPE type)
{
    return type == FMOD_SOUND_TYPE_IT || type == FMOD_SOUND_TYPE_MOD || type == FMOD_SOUND_TYPE_S3M || type == FMOD_SOUND_TYPE_XM;
}

// Accepts an ID3 tag or the eleven set bits that begin an MPEG audio frame: 0xFF, then a byte such
// as 0xFB, whose top three bits are set.
bool LooksLikeMpeg(const uint8_t* header, uint32_t size)
{
    if (size >= 3 && memcmp(header, "ID3", 3) == 0)
        return true;
    return size >= 2 && header[0] == 0xFF && (header[1] & 0xE0) == 0xE0;
}

// Exact signatures are tested before the looser MPEG and tracker checks. MOD here stands for a
// tracker module of whichever kind.
FMOD_SOUND_TYPE RecognisedType(const uint8_t* header, uint32_t size, uint64_t fileSize)
{
    if (size >= 12 && memcmp(header, "RIFF", 4) == 0 && memcmp(header + 8, "WAVE", 4) == 0)
        return FMOD_SOUND_TYPE_WAV;
    if (size >= 12 && memcmp(header, "FORM", 4) == 0 && (memcmp(header + 8, "AIFF", 4) == 0 || memcmp(header + 8, "AIFC", 4) == 0))
        return FMOD_SOUND_TYPE_AIFF;
    if (size >= 4 && memcmp(header, "OggS", 4) == 0)
        return FMOD_SOUND_TYPE_OGGVORBIS;
    if (LooksLikeMpeg(header, size))
        return FMOD_SOUND_TYPE_MPEG;
    if (AudioKit::LooksLikeTrackerModule(header, size, fileSize))
        return FMOD_SOUND_TYPE_MOD;
    return FMOD_SOUND_TYPE_UNKNOWN;
}
}

namespace AudioKit
{
// Zero means the format has no fixed sample size, so Decoder::FrameBytes is zero for it too.
int BytesPerSample(FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8: return 1;
    case FMOD_SOUND_FORMAT_PCM16: return 2;
    case FMOD_SOUND_FORMAT_PCM24: return 3;
    case FMOD_SOUND_FORMAT_PCM32: return 4;
    case FMOD_SOUND_FORMAT_PCMFLOAT: return 4;
    default: return 0;
    }
}

FMOD_RESULT OpenDecoder(SoundFile& file, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* info, Decoder*& decoder)
{
    decoder = nullptr;
    const FMOD_SOUND_TYPE suggested = info != nullptr ? info->suggestedsoundtype : FMOD_SOUND_TYPE_UNKNOWN;
    // Raw data has no signature to find, so it is settled before anything is read.
    if ((mode & FMOD_OPENRAW) != 0 || suggested == FMOD_SOUND_TYPE_RAW)
        return OpenPcmDecoder(file, FMOD_SOUND_TYPE_RAW, info, decoder);
    if (suggested == FMOD_SOUND_TYPE_MPEG || suggested == FMOD_SOUND_TYPE_GCADPCM || suggested == FMOD_SOUND_TYPE_XMA)
        return FMOD_ERR_FORMAT;

    // A source that cannot seek gets its first bytes back through Unread, so it is looked at
    // only as far as that holds.
    uint8_t header[kDecoderProbeBytes];
    const uint32_t probe = file.IsSeekable() ? kDecoderProbeBytes : 64;
    uint32_t got = 0;
    const FMOD_RESULT readResult = file.Read(header, probe, got);
    // Twelve bytes are what the RIFF and FORM tests need. With that many the choice goes ahead,
    // even if the rest of the probe has not arrived.
    if (readResult == FMOD_ERR_NOTREADY && got < 12)
        return FMOD_ERR_NOTREADY;
    // A file shorter than the probe ends in FMOD_ERR_FILE_EOF, which is no failure here.
    if (readResult != FMOD_OK && readResult != FMOD_ERR_FILE_EOF && readResult != FMOD_ERR_NOTREADY)
        return readResult;
    // The chosen decoder parses from the first byte, so the probe has to be given back.
    const bool rewound = file.IsSeekable() ? file.Seek(0) == FMOD_OK : file.Unread(header, got);
    if (!rewound)
        return FMOD_ERR_FILE_COULDNOTSEEK;

    FMOD_SOUND_TYPE type = RecognisedType(header, got, file.Size());
    // Recognised bytes win over the suggestion: data starting with OggS goes to the Vorbis decoder
    // even if WAV was suggested.
    if (type == FMOD_SOUND_TYPE_UNKNOWN)
        type = suggested;
    // The probe cannot name the kind of tracker module, so a suggested kind replaces its general
    // answer.
    if (type == FMOD_SOUND_TYPE_MOD && IsTrackerType(suggested))
        type = suggested;
    switch (type)
    {
    case FMOD_SOUND_TYPE_WAV:
    case FMOD_SOUND_TYPE_AIFF:
        return OpenPcmDecoder(file, type, info, decoder);
    case FMOD_SOUND_TYPE_OGGVORBIS:
        return OpenVorbisDecoder(file, decoder);
    case FMOD_SOUND_TYPE_IT:
    case FMOD_SOUND_TYPE_MOD:
    case FMOD_SOUND_TYPE_S3M:
    case FMOD_SOUND_TYPE_XM:
        // A module found by its bytes alone is passed on as UNKNOWN, while a suggested MOD stays
        // MOD.
        return OpenTrackerDecoder(file, type == FMOD_SOUND_TYPE_MOD && !IsTrackerType(suggested) ? FMOD_SOUND_TYPE_UNKNOWN : type, decoder);
    default:
        return FMOD_ERR_FORMAT;
    }
}

void DeleteDecoder(Decoder* decoder)
{
    Delete(decoder);
}
}
