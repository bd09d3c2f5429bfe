// The LZMA decoder over liblzma: the properties are decoded into LZMA1 options, which become the
// extended LZMA1 filter with the known size and the end marker allowed after it.
#include "External/LZMA/LzmaDecoder.h"

#include <lzma.h>

#include <algorithm>
#include <new>

// The stream points to the allocator, and the allocator's opaque pointer to the functions, all
// inside this one block, so a state must not be copied or moved.
struct LzmaDecoderState
{
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_allocator allocator = {};
    LzmaAllocFunctions functions = {};
};

namespace
{
void* LzmaAllocThunk(void* opaque, size_t count, size_t size)
{
    const LzmaAllocFunctions* functions = static_cast<const LzmaAllocFunctions*>(opaque);
    // Refuses a product that would wrap to a small allocation; the test for zero avoids dividing
    // by it.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    return functions->alloc(count * size);
}

void LzmaFreeThunk(void* opaque, void* address)
{
    if (address != nullptr)
        static_cast<const LzmaAllocFunctions*>(opaque)->free(address);
}
}

// Returns null on failure with liblzma's code in errorNumber; a returned state is released with
// LzmaDecoderFree.
LzmaDecoderState* LzmaDecoderCreate(const uint8_t props[kLzmaPropsSize], uint64_t uncompressedSize, uint64_t maxDictionarySize, const LzmaAllocFunctions& functions, int& errorNumber)
{
    void* memory = functions.alloc(sizeof(LzmaDecoderState));
    if (memory == nullptr)
    {
        errorNumber = LZMA_MEM_ERROR;
        return nullptr;
    }
    LzmaDecoderState* state = new (memory) LzmaDecoderState();
    // Copied, so the caller's structure need not outlive this call.
    state->functions = functions;
    state->allocator.alloc = &LzmaAllocThunk;
    state->allocator.free = &LzmaFreeThunk;
    state->allocator.opaque = &state->functions;
    state->stream.allocator = &state->allocator;

    lzma_filter filters[2] = {};
    filters[0].id = LZMA_FILTER_LZMA1;
    lzma_ret result = lzma_properties_decode(&filters[0], &state->allocator, props, kLzmaPropsSize);
    if (result == LZMA_OK)
    {
        lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
        filters[0].id = LZMA_FILTER_LZMA1EXT;
        // The dictionary size comes from the properties and decides how much memory the decoder
        // takes, so it is capped before the decoder is made: a claim of 64 MiB under a 1 MiB limit
        // becomes 1 MiB.
        if (options->dict_size > maxDictionarySize)
            options->dict_size = (uint32_t)std::max<uint64_t>(maxDictionarySize, LZMA_DICT_SIZE_MIN);
        options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
        // The size is passed in two halves: 0x100000005 becomes low 5 and high 1.
        options->ext_size_low = (uint32_t)uncompressedSize;
        options->ext_size_high = (uint32_t)(uncompressedSize >> 32);
        filters[1].id = LZMA_VLI_UNKNOWN;
        result = lzma_raw_decoder(&state->stream, filters);
        // The options were allocated by lzma_properties_decode and are not needed once the decoder
        // is set up, whether or not that succeeded.
        state->allocator.free(state->allocator.opaque, filters[0].options);
    }
    if (result != LZMA_OK)
    {
        errorNumber = (int)result;
        LzmaDecoderFree(state);
        return nullptr;
    }
    errorNumber = 0;
    return state;
}

LzmaResult LzmaDecoderDecode(LzmaDecoderState* state, const uint8_t* in, size_t& inSize, uint8_t* out, size_t& outSize)
{
    state->stream.next_in = in;
    state->stream.avail_in = inSize;
    state->stream.next_out = out;
    state->stream.avail_out = outSize;
    const lzma_ret result = lzma_code(&state->stream, LZMA_RUN);
    // Both sizes go in as capacity and come out as bytes used: 100 given with 30 left over becomes
    // 70.
    inSize -= state->stream.avail_in;
    outSize -= state->stream.avail_out;
    if (result == LZMA_STREAM_END)
        return kLzmaFinished;
    // No progress possible is not an error here: the caller feeds more input later.
    if (result == LZMA_OK || result == LZMA_BUF_ERROR)
        return kLzmaOK;
    return kLzmaError;
}

void LzmaDecoderFree(LzmaDecoderState* state)
{
    if (state == nullptr)
        return;
    // lzma_end frees through the allocator inside the state, so it runs first; the functions are
    // then copied out because the last free happens after the state is destroyed.
    lzma_end(&state->stream);
    const LzmaAllocFunctions functions = state->functions;
    state->~LzmaDecoderState();
    functions.free(state);
}
