// The LZMA decoder that stream files are decoded with: the 5-byte properties of the 13-byte
// LZMA header and the payload's size set it up, and it decodes in steps into a caller's buffer.
// It runs over liblzma's raw LZMA1 decoder with the end marker allowed; every block it needs
// comes from the allocation functions the caller hands in.
#pragma once

#include <cstddef>
#include <cstdint>

struct LzmaAllocFunctions
{
    void* (*alloc)(size_t size);
    void (*free)(void* address);
};

enum LzmaResult
{
    kLzmaOK = 0,
    // Every byte of the stated size has been produced.
    kLzmaFinished = 1,
    kLzmaError = 2
};

enum { kLzmaPropsSize = 5, kLzmaHeaderSize = 13 };

struct LzmaDecoderState;

// Null when the properties are not valid; errorNumber then holds the decoder's error number.
// A stated dictionary above maxDictionarySize is cut to it: a dictionary larger than the whole
// output is never read, so callers pass at least the uncompressed size.
LzmaDecoderState* LzmaDecoderCreate(const uint8_t props[kLzmaPropsSize], uint64_t uncompressedSize, uint64_t maxDictionarySize, const LzmaAllocFunctions& functions, int& errorNumber);
// Consumes up to inSize bytes and produces up to outSize bytes; both are updated with what
// was consumed and produced.
LzmaResult LzmaDecoderDecode(LzmaDecoderState* state, const uint8_t* in, size_t& inSize, uint8_t* out, size_t& outSize);
void LzmaDecoderFree(LzmaDecoderState* state);
