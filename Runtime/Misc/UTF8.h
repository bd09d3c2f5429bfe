// Conversions between UTF-8 and UTF-16 after the Unicode standard's encoding rules, and the
// lenient wrappers the engine uses (only ill-formed input counts as failure there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Containers/dynamic_array.h"

typedef uint8_t UTF8;
typedef uint16_t UTF16;
typedef uint32_t UTF32;

enum ConversionResult
{
    conversionOK = 0,
    sourceExhausted = 1,
    targetExhausted = 2,
    sourceIllegal = 3
};

enum ConversionFlags
{
    strictConversion = 0,
    lenientConversion = 1
};

extern const char trailingBytesForUTF8[256];
extern const UTF32 offsetsFromUTF8[6];
extern const UTF8 firstByteMark[7];

// Both cursors advance to where the conversion stopped.
ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart, UTF16* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags);

// `output` has room for `byteLength` units.
bool ConvertUTF8toUTF16(const char* text, int byteLength, UTF16* output, int& outputLength);
// `output` has room for four bytes per unit.
bool ConvertUTF16toUTF8(const UTF16* units, int count, char* output, int& outputLength);
bool ConvertUTF16toUTF8(const dynamic_array<UTF16>& units, std::string& text);
bool ConvertUTF16toUTF8(UTF16 unit, std::string& text);
bool ConvertUTF8toUTF16(const std::string& text, dynamic_array<UTF16>& units);
