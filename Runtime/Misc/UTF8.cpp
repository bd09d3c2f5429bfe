// UTF-8 and UTF-16 conversions. UTF-8 input is checked for well-formedness before it is decoded,
// so overlong forms, encoded surrogates and values above U+10FFFF never get through.
#include "Runtime/Misc/UTF8.h"

namespace
{
const UTF32 kReplacementCharacter = 0xFFFD;
const UTF32 kMaxBMP = 0xFFFF;
const UTF32 kMaxLegalUTF32 = 0x10FFFF;
// High and low halves lie next to each other, so one test from kSurrogateHighStart to
// kSurrogateLowEnd covers both.
const UTF32 kSurrogateHighStart = 0xD800;
const UTF32 kSurrogateHighEnd = 0xDBFF;
const UTF32 kSurrogateLowStart = 0xDC00;
const UTF32 kSurrogateLowEnd = 0xDFFF;
// Each half of a surrogate pair carries 10 bits of the value left after kHalfBase is subtracted.
const int kHalfShift = 10;
const UTF32 kHalfBase = 0x10000;
const UTF32 kHalfMask = 0x3FF;

// `length` bytes starting at `source` form one well-formed sequence.
bool IsLegalUTF8(const UTF8* source, int length)
{
    UTF8 a;
    // The cursor starts one past the sequence and walks back. Each case checks one byte and falls
    // through to the one before it, so the first byte is judged last.
    const UTF8* cursor = source + length;
    switch (length)
    {
    // Lengths 5 and 6, which the length table can yield, end here.
    default:
        return false;
    case 4:
        if ((a = *--cursor) < 0x80 || a > 0xBF)
            return false;
        [[fallthrough]];
    case 3:
        if ((a = *--cursor) < 0x80 || a > 0xBF)
            return false;
        [[fallthrough]];
    case 2:
        if ((a = *--cursor) > 0xBF)
            return false;
        // The range of the second byte depends on the first. After E0 it must be at least A0,
        // since E0 9F BF would be an overlong U+07FF; after F0 at least 90, since F0 8F BF BF
        // would be an overlong U+FFFF.
        switch (*source)
        {
        case 0xE0: if (a < 0xA0) return false; break;
        case 0xED: if (a > 0x9F) return false; break;
        case 0xF0: if (a < 0x90) return false; break;
        case 0xF4: if (a > 0x8F) return false; break;
        default: if (a < 0x80) return false; break;
        }
        [[fallthrough]];
    case 1:
        // 80 to BF cannot begin a sequence, and C0 and C1 could only begin overlong forms of
        // values below 80.
        if (*source >= 0x80 && *source < 0xC2)
            return false;
    }
    // First bytes from F5 up would encode values above U+10FFFF.
    return *source <= 0xF4;
}

// The `available` bytes at `source` could start a well-formed sequence that the input cuts off.
bool IsLegalUTF8Prefix(const UTF8* source, int available)
{
    // Needs at least one byte at source. The length is not checked here: the caller has already
    // found that the sequence is longer than the input.
    const UTF8 lead = *source;
    if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4)
        return false;
    for (int i = 1; i < available; ++i)
    {
        const UTF8 next = source[i];
        UTF8 low = 0x80;
        UTF8 high = 0xBF;
        if (i == 1)
        {
            // The second byte is held to the narrower range of these first bytes, so a piece that
            // no later byte could complete counts as illegal: E0 80 fails, while E2 82 passes as
            // the start of U+20AC.
            if (lead == 0xE0) low = 0xA0;
            else if (lead == 0xED) high = 0x9F;
            else if (lead == 0xF0) low = 0x90;
            else if (lead == 0xF4) high = 0x8F;
        }
        if (next < low || next > high)
            return false;
    }
    return true;
}
}

// Indexed by the first byte: how many bytes follow it. Bytes 80 to BF have 0, so a stray one goes
// to IsLegalUTF8 as a sequence of length 1 and is refused there.
const char trailingBytesForUTF8[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5
};

// Subtracted after the bytes of a sequence are summed with shifts, to strip their marker bits.
const UTF32 offsetsFromUTF8[6] = { 0x00000000UL, 0x00003080UL, 0x000E2080UL, 0x03C82080UL, 0xFA082080UL, 0x82082080UL };

// Marker bits of the first byte, by the number of bytes in the sequence.
const UTF8 firstByteMark[7] = { 0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC };

// Converts whole characters until the input ends or one cannot be handled. On return both start
// pointers stand after the last character converted, whatever the result, so a caller can add
// input or room and go on from there. No terminator is written.
ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart, UTF16* targetEnd, ConversionFlags flags)
{
    ConversionResult result = conversionOK;
    const UTF8* source = *sourceStart;
    UTF16* target = *targetStart;
    while (source < sourceEnd)
    {
        const int extraBytes = trailingBytesForUTF8[*source];
        // The sequence takes extraBytes + 1 bytes, so equality already means that it is cut off: 2
        // extra bytes with 2 bytes left lacks one.
        if (extraBytes >= sourceEnd - source)
        {
            // Only a sequence that is well-formed as far as it goes is merely cut off.
            result = IsLegalUTF8Prefix(source, static_cast<int>(sourceEnd - source)) ? sourceExhausted : sourceIllegal;
            break;
        }
        // Checked before anything is consumed, so on failure source still points at the first byte
        // of the bad sequence.
        if (!IsLegalUTF8(source, extraBytes + 1))
        {
            result = sourceIllegal;
            break;
        }
        // The bytes are summed with their marker bits, which come off in one subtraction. For E2
        // 82 AC the sum is E412C, and less E2080 that leaves 20AC.
        UTF32 ch = 0;
        for (int i = 0; i <= extraBytes; ++i)
        {
            ch += *source++;
            if (i < extraBytes)
                ch <<= 6;
        }
        ch -= offsetsFromUTF8[extraBytes];

        if (target >= targetEnd)
        {
            // The character has been read but not written, so source goes back to its first byte
            // for the next call.
            source -= extraBytes + 1;
            result = targetExhausted;
            break;
        }
        if (ch <= kMaxBMP)
        {
            if (ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd)
            {
                if (flags == strictConversion)
                {
                    source -= extraBytes + 1;
                    result = sourceIllegal;
                    break;
                }
                *target++ = static_cast<UTF16>(kReplacementCharacter);
            }
            else
            {
                *target++ = static_cast<UTF16>(ch);
            }
        }
        else if (ch > kMaxLegalUTF32)
        {
            if (flags == strictConversion)
            {
                source -= extraBytes + 1;
                result = sourceIllegal;
                break;
            }
            *target++ = static_cast<UTF16>(kReplacementCharacter);
        }
        else
        {
            // A pair needs two units. With room for one nothing is written, so a pair is never
            // split between two buffers.
            if (target + 1 >= targetEnd)
            {
                source -= extraBytes + 1;
                result = targetExhausted;
                break;
            }
            // U+1F600 becomes F600 here. Its upper ten bits are 3D and its lower ten 200, which
            // gives the pair D83D DE00.
            ch -= kHalfBase;
            *target++ = static_cast<UTF16>((ch >> kHalfShift) + kSurrogateHighStart);
            *target++ = static_cast<UTF16>((ch & kHalfMask) + kSurrogateLowStart);
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

// Works as the other direction does: whole characters only, with both start pointers left after
// the last one written. In strict mode an unpaired surrogate ends the conversion as illegal.
ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags)
{
    ConversionResult result = conversionOK;
    const UTF16* source = *sourceStart;
    UTF8* target = *targetStart;
    while (source < sourceEnd)
    {
        // One or two units may be consumed before a failure is found, so the start is kept to go
        // back to.
        const UTF16* oldSource = source;
        UTF32 ch = *source++;
        if (ch >= kSurrogateHighStart && ch <= kSurrogateHighEnd)
        {
            if (source < sourceEnd)
            {
                const UTF32 ch2 = *source;
                // In lenient mode a high half without a low half after it keeps its own value, and
                // the unit after it is read in its own turn.
                if (ch2 >= kSurrogateLowStart && ch2 <= kSurrogateLowEnd)
                {
                    // D83D DE00 gives (3D << 10) + 200 + 10000 = 1F600 in hexadecimal.
                    ch = ((ch - kSurrogateHighStart) << kHalfShift) + (ch2 - kSurrogateLowStart) + kHalfBase;
                    ++source;
                }
                else if (flags == strictConversion)
                {
                    source = oldSource;
                    result = sourceIllegal;
                    break;
                }
            }
            else
            {
                // The low half may follow in the next buffer.
                source = oldSource;
                result = sourceExhausted;
                break;
            }
        }
        else if (flags == strictConversion && ch >= kSurrogateLowStart && ch <= kSurrogateLowEnd)
        {
            source = oldSource;
            result = sourceIllegal;
            break;
        }

        int bytesToWrite;
        if (ch < 0x80)
            bytesToWrite = 1;
        else if (ch < 0x800)
            bytesToWrite = 2;
        else if (ch < 0x10000)
            bytesToWrite = 3;
        else if (ch <= kMaxLegalUTF32)
            bytesToWrite = 4;
        else
        {
            bytesToWrite = 3;
            ch = kReplacementCharacter;
        }

        // The whole character must fit, so the output never ends in part of a sequence.
        if (bytesToWrite > targetEnd - target)
        {
            source = oldSource;
            result = targetExhausted;
            break;
        }
        // The lowest six bits belong in the last byte, so target moves to the end first and the
        // bytes are filled in backward. 20AC yields AC, then 82, then E2, where the first byte
        // gets the marker for the length.
        target += bytesToWrite;
        UTF8* cursor = target;
        switch (bytesToWrite)
        {
        case 4: *--cursor = static_cast<UTF8>((ch | 0x80) & 0xBF); ch >>= 6; [[fallthrough]];
        case 3: *--cursor = static_cast<UTF8>((ch | 0x80) & 0xBF); ch >>= 6; [[fallthrough]];
        case 2: *--cursor = static_cast<UTF8>((ch | 0x80) & 0xBF); ch >>= 6; [[fallthrough]];
        case 1: *--cursor = static_cast<UTF8>(ch | firstByteMark[bytesToWrite]);
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

// The output needs room for byteLength units. That is enough, since one to three bytes make one
// unit and four bytes make two. Illegal input gives false and length 0, though units before the
// bad sequence may already be written.
bool ConvertUTF8toUTF16(const char* text, int byteLength, UTF16* output, int& outputLength)
{
    if (byteLength < 0)
    {
        outputLength = 0;
        return false;
    }
    const UTF8* source = reinterpret_cast<const UTF8*>(text);
    UTF16* target = output;
    const ConversionResult result = ConvertUTF8toUTF16(&source, source + byteLength, &target, output + byteLength, lenientConversion);
    // A sequence cut off at the end is not a failure: its bytes are left out and the rest counts,
    // so "ab" followed by E2 82 gives 2 units and true.
    if (result == sourceIllegal)
    {
        outputLength = 0;
        return false;
    }
    outputLength = static_cast<int>(target - output);
    return true;
}

// The output must hold 4 bytes for each unit. A high surrogate at the very end is left out, and
// the result is still true.
bool ConvertUTF16toUTF8(const UTF16* units, int count, char* output, int& outputLength)
{
    if (count < 0)
    {
        outputLength = 0;
        return false;
    }
    const UTF16* source = units;
    UTF8* start = reinterpret_cast<UTF8*>(output);
    UTF8* target = start;
    // The count is widened before it is multiplied, since 600 million units times 4 would overflow
    // an int.
    const ConversionResult result = ConvertUTF16toUTF8(&source, source + count, &target, start + static_cast<size_t>(count) * 4, lenientConversion);
    if (result == sourceIllegal)
    {
        outputLength = 0;
        return false;
    }
    outputLength = static_cast<int>(target - start);
    return true;
}

bool ConvertUTF16toUTF8(const dynamic_array<UTF16>& units, std::string& text)
{
    // Makes room for the largest size the conversion may assume, and is cut to the bytes written
    // afterwards. No units give an empty text and true.
    text.resize(units.size() * 4);
    int written = 0;
    if (!ConvertUTF16toUTF8(units.data(), static_cast<int>(units.size()), text.data(), written))
    {
        text.clear();
        return false;
    }
    text.resize(written);
    return true;
}

bool ConvertUTF16toUTF8(UTF16 unit, std::string& text)
{
    // Four bytes are what the conversion assumes for one unit. A lone high surrogate counts as cut
    // off, so it gives true and an empty text.
    char buffer[4];
    int written = 0;
    if (!ConvertUTF16toUTF8(&unit, 1, buffer, written))
    {
        text.clear();
        return false;
    }
    text.assign(buffer, written);
    return true;
}

bool ConvertUTF8toUTF16(const std::string& text, dynamic_array<UTF16>& units)
{
    // One unit for each byte is the upper bound, and the array is shrunk after the conversion.
    units.resize_uninitialized(text.size());
    int written = 0;
    const bool success = ConvertUTF8toUTF16(text.data(), static_cast<int>(text.size()), units.data(), written);
    // Runs on failure too: written is then 0, so the caller gets an empty array and not the units
    // before the bad sequence.
    units.resize_uninitialized(written);
    return success;
}
