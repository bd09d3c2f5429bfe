// Test support: Ogg movies made in the test with libtheora's encoder and libvorbisenc, as a
// player meets them from elsewhere: a Theora picture stream of solid colours (or a top and a
// bottom half of two colours, or a moving pattern), an optional Vorbis sound stream of a sine,
// comments, an optional second Theora stream, and header faults. Pages of the streams are
// interleaved by time, beginning-of-stream pages first. Programs using it link theoraenc and
// vorbisenc.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

namespace TestMovie
{
struct Colour
{
    uint8_t y, u, v;
};

struct Options
{
    bool video = true;
    int width = 64;
    int height = 48;
    // The picture's place in the encoded frame (a multiple of 16 around it).
    int pictureX = 0;
    int pictureY = 0;
    int fps = 25;
    int frames = 10;
    Colour top = { 81, 90, 240 };
    Colour bottom = { 81, 90, 240 };
    // A pattern that changes every frame (for timing the decoder on real work).
    bool pattern = false;
    int quality = 48;
    // Bits per second of a constant-rate picture stream; 0 encodes at the quality instead.
    int targetBitrate = 0;
    std::vector<std::string> theoraComments;

    int audioChannels = 0;
    int audioRate = 22050;
    float audioSeconds = 1.0f;
    float audioQuality = 0.1f;
    std::vector<std::string> vorbisComments;

    bool secondTheora = false;
    // The Theora comment header packet with its type byte spoiled (its page stays valid).
    bool spoilTheoraComment = false;
};

struct TimedPage
{
    double time;
    std::vector<uint8_t> bytes;
};

inline void AppendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

inline TimedPage CopyPage(const ogg_page& page, double time)
{
    TimedPage timed { time, {} };
    AppendPage(timed.bytes, page);
    return timed;
}

// One Theora stream: its first header page, its other header pages and its data pages.
struct EncodedStream
{
    std::vector<uint8_t> firstPage;
    std::vector<uint8_t> otherHeaders;
    std::vector<TimedPage> data;
};

inline EncodedStream EncodeTheora(const Options& options, int serial, int width, int height)
{
    EncodedStream encoded;
    th_info info;
    th_info_init(&info);
    info.frame_width = (uint32_t)((options.pictureX + width + 15) & ~15);
    info.frame_height = (uint32_t)((options.pictureY + height + 15) & ~15);
    info.pic_width = (uint32_t)width;
    info.pic_height = (uint32_t)height;
    info.pic_x = (uint32_t)options.pictureX;
    info.pic_y = (uint32_t)options.pictureY;
    info.fps_numerator = (uint32_t)options.fps;
    info.fps_denominator = 1;
    info.aspect_numerator = info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.quality = options.quality;
    info.target_bitrate = options.targetBitrate;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_comment comment;
    th_comment_init(&comment);
    for (const std::string& text : options.theoraComments)
        th_comment_add(&comment, const_cast<char*>(text.c_str()));
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_packet packet;
    ogg_page page;
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0)
    {
        std::vector<uint8_t> spoiled;
        if (!first && packet.packet[0] == 0x81 && options.spoilTheoraComment)
        {
            spoiled.assign(packet.packet, packet.packet + packet.bytes);
            spoiled[0] = 0x85;
            packet.packet = spoiled.data();
        }
        ogg_stream_packetin(&stream, &packet);
        if (first)
        {
            ogg_stream_flush(&stream, &page);
            AppendPage(encoded.firstPage, page);
            first = false;
        }
    }
    while (ogg_stream_flush(&stream, &page) > 0)
        AppendPage(encoded.otherHeaders, page);

    const int frameWidth = (int)info.frame_width, frameHeight = (int)info.frame_height;
    std::vector<uint8_t> luma((size_t)frameWidth * frameHeight), cb((size_t)frameWidth * frameHeight / 4), cr(cb.size());
    for (int frame = 0; frame < options.frames; ++frame)
    {
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < frameWidth; ++x)
            {
                const bool upper = y - options.pictureY < height / 2;
                uint8_t value = upper ? options.top.y : options.bottom.y;
                if (options.pattern)
                    value = (uint8_t)(16 + ((x * 7 + y * 3 + frame * 5) ^ (x * y + frame)) % 220);
                luma[(size_t)y * frameWidth + x] = value;
            }
        for (int y = 0; y < frameHeight / 2; ++y)
            for (int x = 0; x < frameWidth / 2; ++x)
            {
                const bool upper = y * 2 - options.pictureY < height / 2;
                cb[(size_t)y * (frameWidth / 2) + x] = options.pattern ? (uint8_t)(64 + (x + frame) % 128) : (upper ? options.top.u : options.bottom.u);
                cr[(size_t)y * (frameWidth / 2) + x] = options.pattern ? (uint8_t)(64 + (y * 3 + frame) % 128) : (upper ? options.top.v : options.bottom.v);
            }
        th_ycbcr_buffer planes;
        planes[0] = { frameWidth, frameHeight, frameWidth, luma.data() };
        planes[1] = { frameWidth / 2, frameHeight / 2, frameWidth / 2, cb.data() };
        planes[2] = { frameWidth / 2, frameHeight / 2, frameWidth / 2, cr.data() };
        th_encode_ycbcr_in(encoder, planes);
        while (th_encode_packetout(encoder, frame == options.frames - 1, &packet) > 0)
        {
            ogg_stream_packetin(&stream, &packet);
            // A page per frame keeps the interleaving fine-grained.
            while (ogg_stream_flush(&stream, &page) > 0)
                encoded.data.push_back(CopyPage(page, th_granule_time(encoder, ogg_page_granulepos(&page))));
        }
    }
    ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_encode_free(encoder);
    return encoded;
}

inline EncodedStream EncodeVorbis(const Options& options, int serial)
{
    EncodedStream encoded;
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, options.audioChannels, options.audioRate, options.audioQuality);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    for (const std::string& text : options.vorbisComments)
        vorbis_comment_add(&comment, text.c_str());
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_packet identification, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &identification, &commentPacket, &codebooks);
    ogg_page page;
    ogg_stream_packetin(&stream, &identification);
    ogg_stream_flush(&stream, &page);
    AppendPage(encoded.firstPage, page);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    while (ogg_stream_flush(&stream, &page) > 0)
        AppendPage(encoded.otherHeaders, page);

    const int total = (int)(options.audioSeconds * (float)options.audioRate);
    const int chunk = 1024;
    for (int done = 0;; done += chunk)
    {
        // A last call with no samples tells the encoder the sound has ended.
        const int count = std::max(0, std::min(chunk, total - done));
        if (count > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (int c = 0; c < options.audioChannels; ++c)
                for (int i = 0; i < count; ++i)
                    buffer[c][i] = 0.5f * sinf(2.0f * 3.14159265f * (220.0f * (float)(c + 1)) * (float)(done + i) / (float)options.audioRate);
        }
        vorbis_analysis_wrote(&dsp, count);
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) > 0)
                    encoded.data.push_back(CopyPage(page, (double)ogg_page_granulepos(&page) / options.audioRate));
            }
        }
        if (count <= 0)
            break;
    }
    while (ogg_stream_flush(&stream, &page) > 0)
        encoded.data.push_back(CopyPage(page, (double)ogg_page_granulepos(&page) / options.audioRate));
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return encoded;
}

// The whole movie: every first page, then every other header page, then the data pages of all
// streams in time order.
inline std::vector<uint8_t> Make(const Options& options)
{
    std::vector<EncodedStream> streams;
    if (options.video)
        streams.push_back(EncodeTheora(options, 1001, options.width, options.height));
    if (options.audioChannels > 0)
        streams.push_back(EncodeVorbis(options, 2002));
    if (options.secondTheora)
    {
        Options second = options;
        second.spoilTheoraComment = false;
        second.top = second.bottom = Colour { 200, 40, 40 };
        streams.push_back(EncodeTheora(second, 3003, 32, 32));
    }
    std::vector<uint8_t> movie;
    for (const EncodedStream& stream : streams)
        movie.insert(movie.end(), stream.firstPage.begin(), stream.firstPage.end());
    for (const EncodedStream& stream : streams)
        movie.insert(movie.end(), stream.otherHeaders.begin(), stream.otherHeaders.end());
    std::vector<size_t> next(streams.size(), 0);
    for (;;)
    {
        int best = -1;
        for (size_t s = 0; s < streams.size(); ++s)
            if (next[s] < streams[s].data.size() && (best < 0 || streams[s].data[next[s]].time < streams[(size_t)best].data[next[(size_t)best]].time))
                best = (int)s;
        if (best < 0)
            break;
        const std::vector<uint8_t>& bytes = streams[(size_t)best].data[next[(size_t)best]++].bytes;
        movie.insert(movie.end(), bytes.begin(), bytes.end());
    }
    return movie;
}
}
