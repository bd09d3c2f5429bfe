// Test and benchmark support: the first Theora stream of an Ogg movie decoded with libtheora's
// newer decoding interface, fed in 4096-byte reads, with a call for every picture decoded (its
// granule position, the decoder to take its planes from, and the stream's information).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <theora/theoradec.h>

template<class OnPicture>
void DecodeTheoraReference(const std::vector<uint8_t>& movie, OnPicture onPicture)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_info_init(&info);
    th_comment_init(&comment);
    ogg_stream_state stream;
    bool found = false;
    int headers = 0;
    th_dec_ctx* decoder = nullptr;
    for (size_t fed = 0; fed < movie.size();)
    {
        const size_t count = std::min<size_t>(4096, movie.size() - fed);
        memcpy(ogg_sync_buffer(&sync, 4096), movie.data() + fed, count);
        ogg_sync_wrote(&sync, (long)count);
        fed += count;
        ogg_page page;
        while (ogg_sync_pageout(&sync, &page) > 0)
        {
            if (!found && ogg_page_bos(&page))
            {
                // The first beginning page whose packet is a Theora header starts the stream.
                ogg_stream_init(&stream, ogg_page_serialno(&page));
                ogg_packet packet;
                if (ogg_stream_pagein(&stream, &page) == 0 && ogg_stream_packetout(&stream, &packet) == 1 && th_decode_headerin(&info, &comment, &setup, &packet) > 0)
                {
                    found = true;
                    headers = 1;
                }
                else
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
                    if (th_decode_headerin(&info, &comment, &setup, &packet) > 0 && ++headers == 3)
                        decoder = th_decode_alloc(&info, setup);
                    continue;
                }
                ogg_int64_t granule = 0;
                if (decoder != nullptr && th_decode_packetin(decoder, &packet, &granule) >= 0)
                    onPicture(decoder, info, granule);
            }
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
}
