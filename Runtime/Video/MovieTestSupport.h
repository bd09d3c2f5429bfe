// Test support of the movie tests: a real-time clock the test moves, reference decodes of a
// movie's picture times (libtheora's newer decoding interface) and of its sound (libvorbisfile).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "Runtime/Misc/TimeManager.h"
#include "Tests/Framework/TestMovieEncoder.h"
#include "Tests/Framework/TheoraReferenceDecoder.h"

namespace MovieTest
{
// Atomic: a download's thread reads the real-time clock too.
inline std::atomic<double>& Clock()
{
    static std::atomic<double> seconds { 0.0 };
    return seconds;
}

inline double ReadClock()
{
    return Clock().load();
}

// The real-time clock at 0, moved only by the test, for the life of the guard.
class TestClock
{
public:
    TestClock()
    {
        Clock().store(0.0);
        SetTimeSinceStartupSource(&ReadClock);
    }
    ~TestClock() { SetTimeSinceStartupSource(nullptr); }
    void Set(double seconds) { Clock().store(seconds); }
    double Now() const { return Clock().load(); }
};

// The time libtheora gives each picture of the movie's first Theora stream, in stream order.
inline std::vector<double> ReferenceFrameTimes(const std::vector<uint8_t>& movie)
{
    std::vector<double> times;
    DecodeTheoraReference(movie, [&times](th_dec_ctx* decoder, const th_info&, ogg_int64_t granule) { times.push_back(th_granule_time(decoder, granule)); });
    return times;
}

// The Vorbis stream of an Ogg file as libvorbisfile decodes it: its floats turned into 16-bit
// samples as the movie decoder turns them, and libvorbisfile's own 16-bit samples.
struct VorbisReference
{
    std::vector<int16_t> converted;
    std::vector<int16_t> sixteenBit;
    int channels = 0;
};

struct VorbisMemory
{
    const std::vector<uint8_t>* bytes;
    size_t position;
};

inline size_t VorbisMemoryRead(void* out, size_t size, size_t count, void* source)
{
    VorbisMemory& memory = *static_cast<VorbisMemory*>(source);
    const size_t wanted = size * count;
    const size_t available = std::min(wanted, memory.bytes->size() - memory.position);
    memcpy(out, memory.bytes->data() + memory.position, available);
    memory.position += available;
    return size > 0 ? available / size : 0;
}

inline VorbisReference DecodeVorbis(const std::vector<uint8_t>& bytes)
{
    VorbisReference reference;
    ov_callbacks callbacks = { &VorbisMemoryRead, nullptr, nullptr, nullptr };
    for (int pass = 0; pass < 2; ++pass)
    {
        VorbisMemory memory { &bytes, 0 };
        OggVorbis_File file;
        if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0)
            return reference;
        reference.channels = ov_info(&file, -1)->channels;
        int section = 0;
        for (;;)
        {
            if (pass == 0)
            {
                float** pcm = nullptr;
                const long frames = ov_read_float(&file, &pcm, 4096, &section);
                if (frames <= 0)
                    break;
                for (long i = 0; i < frames; ++i)
                    for (int c = 0; c < reference.channels; ++c)
                    {
                        const float value = floorf(pcm[c][i] * 32767.0f + 0.5f);
                        reference.converted.push_back((int16_t)(value > 32767.0f ? 32767 : (value < -32768.0f ? -32768 : (int)value)));
                    }
            }
            else
            {
                char chunk[8192];
                const long got = ov_read(&file, chunk, sizeof(chunk), 0, 2, 1, &section);
                if (got <= 0)
                    break;
                const size_t at = reference.sixteenBit.size();
                reference.sixteenBit.resize(at + (size_t)got / 2);
                memcpy(reference.sixteenBit.data() + at, chunk, (size_t)got);
            }
        }
        ov_clear(&file);
    }
    return reference;
}

}
