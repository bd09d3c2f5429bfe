// Text and word-array writing and bounded reading for the profiler's integer-array records.
#include "Runtime/Profiler/SerializationUtility.h"

#include <utility>

namespace
{
bool WordHasZeroByte(uint32_t word)
{
    // Subtracting 1 from a zero byte sets its top bit, and `~word` discards bytes whose top bit
    // was already set. 0x00434241 leaves 0x80000000, while 0x44434241 leaves 0.
    return ((word - 0x01010101u) & ~word & 0x80808080u) != 0;
}
}

void SwapEndianWords(int* words, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        words[i] = (int)__builtin_bswap32((uint32_t)words[i]);
}

void WriteString(dynamic_array<int>& out, const char* text)
{
    const size_t length = strlen(text);
    // The extra word always leaves room for the zero: 3 characters take one word, 4 take two, and
    // an empty text takes one.
    const size_t words = length / 4 + 1;
    const size_t first = out.size();
    out.resize_uninitialized(first + words);
    // The new words are uninitialised, so this supplies both the terminator and the padding.
    memset(out.data() + first, 0, words * 4);
    memcpy(out.data() + first, text, length);
}

KorvaStr DeserializeString(IntArrayReader& cursor, bool swapped)
{
    // The word holding the terminating zero is the first word with a zero byte, in either
    // byte order; the text's own words hold none.
    const size_t remaining = cursor.Remaining();
    size_t words = 0;
    while (words < remaining && !WordHasZeroByte((uint32_t)cursor.position[words]))
        ++words;
    // Also taken when the cursor had already failed, since Remaining is then 0.
    if (words == remaining)
    {
        cursor.failed = true;
        return KorvaStr();
    }
    ++words;

    KorvaStr text;
    text.resize(words * 4);
    memcpy(&text[0], cursor.position, words * 4);
    if (swapped)
    {
        // Only the copy is swapped back; the record's words stay as they are.
        for (size_t i = 0; i < words * 4; i += 4)
        {
            std::swap(text[i], text[i + 3]);
            std::swap(text[i + 1], text[i + 2]);
        }
    }
    text.resize(strlen(text.c_str()));
    cursor.position += words;
    return text;
}

void WriteIntArray(dynamic_array<int>& out, const int* values, int count)
{
    if (count <= 0)
        return;
    const size_t first = out.size();
    out.resize_uninitialized(first + (size_t)count);
    memcpy(out.data() + first, values, (size_t)count * sizeof(int));
}

bool ReadIntArray(IntArrayReader& cursor, int* values, int count)
{
    // Returning the cursor's state keeps an earlier failure visible to chained reads.
    if (count <= 0)
        return !cursor.failed;
    if (!cursor.Require((size_t)count))
        return false;
    memcpy(values, cursor.position, (size_t)count * sizeof(int));
    cursor.position += count;
    return true;
}
