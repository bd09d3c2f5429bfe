// Decoders turn a sound file's bytes into frames of PCM: the kit's own for WAV (PCM, float,
// G.711 and IMA ADPCM), AIFF and raw data, libvorbisfile for Ogg Vorbis and libopenmpt for
// tracker modules. OpenDecoder recognises the data (or takes the type it is told) and checks the
// header against the bytes that remain.
#pragma once

#include <cstdint>

#include "External/AudioKit/AudioKitTypes.h"

namespace AudioKit
{
class SoundFile;

enum : uint64_t { kUnknownLength = ~0ull };
// The most channels a sound may have; the mixer's buffers are sized for it.
enum { kMaxSoundChannels = 8 };
// The largest sample the kit decodes into memory.
enum : uint64_t { kMaxSampleBytes = 256ull << 20 };

struct DecodedFormat
{
    FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    int channels = 0;
    int frequency = 0;
    int bits = 0;
    uint64_t lengthFrames = kUnknownLength;
};

int BytesPerSample(FMOD_SOUND_FORMAT format);

class Decoder
{
public:
    virtual ~Decoder() = default;
    const DecodedFormat& Format() const { return m_Format; }
    uint32_t FrameBytes() const { return (uint32_t)(BytesPerSample(m_Format.format) * m_Format.channels); }

    // Up to frames frames of Format().format, interleaved, little-endian. framesRead 0 with
    // FMOD_OK is the end; FMOD_ERR_NOTREADY when the bytes have not arrived yet (what did
    // arrive is in framesRead).
    virtual FMOD_RESULT Read(void* out, uint32_t frames, uint32_t& framesRead) = 0;
    virtual FMOD_RESULT Seek(uint64_t frame) = 0;
    // A decoder whose length its source's start does not tell, over a source that cannot seek,
    // reads up to maxBytes further ahead on a view of its own to find it; Format().lengthFrames
    // holds it once found. Cheap to call again once found or given up.
    virtual void LearnLength(uint32_t maxBytes) { (void)maxBytes; }

protected:
    DecodedFormat m_Format;
};

// The decoder for the file, which it reads from and must outlive it. FMOD_ERR_FORMAT for data no
// decoder reads (MPEG, GameCube ADPCM and XMA among them); FMOD_ERR_NOTREADY when too few bytes
// have arrived to tell.
FMOD_RESULT OpenDecoder(SoundFile& file, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* info, Decoder*& decoder);
void DeleteDecoder(Decoder* decoder);

// The decoders, for OpenDecoder.
FMOD_RESULT OpenPcmDecoder(SoundFile& file, FMOD_SOUND_TYPE type, const FMOD_CREATESOUNDEXINFO* info, Decoder*& decoder);
// For the WAV reader, at the start of the data: the stored channels, rate and bits (4), the
// format's block size and samples per block (0 when it does not say), the frames of the fact
// chunk (kUnknownLength without one).
FMOD_RESULT OpenImaAdpcmDecoder(SoundFile& file, const DecodedFormat& stored, uint32_t dataBytes, uint32_t blockAlign, uint32_t samplesPerBlock,
    uint64_t factFrames, Decoder*& decoder);
FMOD_RESULT OpenVorbisDecoder(SoundFile& file, Decoder*& decoder);
FMOD_RESULT OpenTrackerDecoder(SoundFile& file, FMOD_SOUND_TYPE type, Decoder*& decoder);
bool LooksLikeTrackerModule(const uint8_t* header, uint32_t size, uint64_t fileSize);

enum G711Law { kG711ALaw, kG711MuLaw };
// Expands count G.711 codes into 16-bit samples. The codes may lie in the samples' own buffer
// from byte count on: each is read before a sample overwrites it.
void ExpandG711(G711Law law, const uint8_t* codes, int16_t* samples, uint32_t count);
}
