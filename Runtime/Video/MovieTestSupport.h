// Test support of the movie tests: a real-time clock the test moves, reference decodes of a
// movie's picture times (libtheora's newer decoding interface) and of its sound (libvorbisfile).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <theora/theoradec.h>
#include <vorbis/vorbisfile.h>

#include "Runtime/Misc/TimeManager.h"
#include "Tests/Framework/TestMovieEncoder.h"

namespace MovieTest
{
inline double& Clock()
{
    static double seconds = 0.0;
    return seconds;
}

inline double ReadClock()
{
    return Clock();
}

// The real-time clock at 0, moved only by the test, for the life of the guard.
class TestClock
{
public:
    TestClock()
    {
        Clock() = 0.0;
        SetTimeSinceStartupSource(&ReadClock);
    }
    ~TestClock() { SetTimeSinceStartupSource(nullptr); }
    void Set(double seconds) { Clock() = seconds; }
    double Now() const { return Clock(); }
};

// The time libtheora gives each picture of the movie's first Theora stream, in stream order.
inline std::vector<double> ReferenceFrameTimes(const std::vector<uint8_t>& movie)
{
    std::vector<double> times;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, (long)movie.size());
    memcpy(buffer, movie.data(), movie.size());
    ogg_sync_wrote(&sync, (long)movie.size());
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_info_init(&info);
    th_comment_init(&comment);
    ogg_stream_state stream;
    bool found = false;
    int headers = 0;
    th_dec_ctx* decoder = nullptr;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) > 0)
    {
        if (!found && ogg_page_bos(&page))
        {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            ogg_stream_pagein(&stream, &page);
            ogg_packet packet;
            if (ogg_stream_packetout(&stream, &packet) == 1 && th_decode_headerin(&info, &comment, &setup, &packet) > 0)
            {
                found = true;
                headers = 1;
                continue;
            }
            ogg_stream_clear(&stream);
            continue;
        }
        if (!found || ogg_stream_pagein(&stream, &page) != 0)
            continue;
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1)
        {
            if (headers < 3)
            {
                if (th_decode_headerin(&info, &comment, &setup, &packet) > 0)
                    ++headers;
                if (headers == 3)
                    decoder = th_decode_alloc(&info, setup);
                continue;
            }
            ogg_int64_t granule = 0;
            if (decoder != nullptr && th_decode_packetin(decoder, &packet, &granule) >= 0)
                times.push_back(th_granule_time(decoder, granule));
        }
    }
    if (decoder != nullptr)
        th_decode_free(decoder);
    th_setup_free(setup);
    if (found)
        ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_info_clear(&info);
    ogg_sync_clear(&sync);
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
