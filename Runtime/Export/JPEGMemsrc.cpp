// The memory source manager of JPEG decoding.
#include "Runtime/Export/JPEGMemsrc.h"

#include <jerror.h>

namespace
{
void InitMemorySource(j_decompress_ptr)
{
}

void TerminateMemorySource(j_decompress_ptr)
{
}

// Only called once the block is used up: the picture is cut short, which is an error. Fed an
// end marker instead, libjpeg would go on to decode the whole stated size from nothing (a
// progressive picture of a few hundred bytes took seconds) and call it a picture.
boolean FillMemoryInputBuffer(j_decompress_ptr cinfo)
{
    ERREXIT(cinfo, JERR_INPUT_EOF);
    return FALSE;
}

void SkipMemoryInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = cinfo->src;
    // A length past the end is a picture cut short.
    if (count > (long)source->bytes_in_buffer)
    {
        FillMemoryInputBuffer(cinfo);
        return;
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= (size_t)count;
}
}

void jpeg_memory_src(j_decompress_ptr cinfo, const uint8_t* data, size_t size)
{
    if (cinfo->src == nullptr)
        cinfo->src = (jpeg_source_mgr*)(*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_PERMANENT, sizeof(jpeg_source_mgr));
    jpeg_source_mgr* source = cinfo->src;
    source->init_source = InitMemorySource;
    source->fill_input_buffer = FillMemoryInputBuffer;
    source->skip_input_data = SkipMemoryInputData;
    source->resync_to_restart = jpeg_resync_to_restart;
    source->term_source = TerminateMemorySource;
    source->next_input_byte = data;
    source->bytes_in_buffer = size;
}
