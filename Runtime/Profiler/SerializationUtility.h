// Integer-array records shared by profiler frames and memory snapshots: everything is a 32-bit
// word in the writer's byte order, texts are their bytes and a zero, padded to whole words.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"

// Reads the words of a stored record. Records come from peers and files, so every read is
// bounded by the words that remain: the first shortfall marks the cursor failed, and from then
// on every read yields zero and fails too.
struct IntArrayReader
{
    const int* position;
    const int* end;
    bool failed;

    IntArrayReader(const int* begin, const int* finish) : position(begin), end(finish), failed(false) {}

    size_t Remaining() const { return failed ? 0 : (size_t)(end - position); }

    // True when `words` more words can be read; otherwise marks the cursor failed.
    bool Require(size_t words)
    {
        if (failed || (size_t)(end - position) < words)
        {
            failed = true;
            return false;
        }
        return true;
    }

    int ReadInt()
    {
        if (!Require(1))
            return 0;
        return *position++;
    }
};

void WriteString(dynamic_array<int>& out, const char* text);
// In swapped mode the text's words were byte-swapped with the rest of the record; they are
// swapped back before the text is taken.
KorvaStr DeserializeString(IntArrayReader& cursor, bool swapped);
void WriteIntArray(dynamic_array<int>& out, const int* values, int count);
// Reads `count` words; nothing for count ≤ 0. Fails without reading when fewer remain.
bool ReadIntArray(IntArrayReader& cursor, int* values, int count);

// A count word, then the words of each record in field order.
template<typename T>
void WriteArray(dynamic_array<int>& out, const dynamic_array<T>& records)
{
    static_assert(std::is_trivially_copyable<T>::value && sizeof(T) % 4 == 0, "records are whole 32-bit words");
    const size_t wordsPerRecord = sizeof(T) / 4;
    const size_t first = out.size();
    out.resize_uninitialized(first + 1 + records.size() * wordsPerRecord);
    out[first] = (int)records.size();
    if (!records.empty())
        memcpy(out.data() + first + 1, records.data(), records.size() * sizeof(T));
}

// The stored count is refused when it is negative or claims more records than words remain.
template<typename T>
bool ReadArray(IntArrayReader& cursor, dynamic_array<T>& records)
{
    static_assert(std::is_trivially_copyable<T>::value && sizeof(T) % 4 == 0, "records are whole 32-bit words");
    const size_t wordsPerRecord = sizeof(T) / 4;
    const int count = cursor.ReadInt();
    if (cursor.failed || count < 0 || (size_t)count > cursor.Remaining() / wordsPerRecord)
    {
        cursor.failed = true;
        return false;
    }
    records.resize_uninitialized((size_t)count);
    if (count > 0)
        memcpy(records.data(), cursor.position, (size_t)count * sizeof(T));
    cursor.position += (size_t)count * wordsPerRecord;
    return true;
}

// Byte-swaps `count` words in place.
void SwapEndianWords(int* words, size_t count);
