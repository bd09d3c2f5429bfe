// UTF16String: conversion from UTF-8 into an owned buffer, borrowing of script strings, deep
// copies, adoption of buffers filled elsewhere, and new script strings from the units.
#include "Runtime/IMGUI/UTF16String.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/UTF8.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
const int kUTF16Alignment = 16;

uint16_t* AllocateUnits(int32_t unitCount)
{
    return static_cast<uint16_t*>(KORVA_MALLOC_ALIGNED(kMemUTF16String, (size_t)unitCount * sizeof(uint16_t), kUTF16Alignment));
}

// One UTF-8 byte never yields more than one UTF-16 unit, so the byte count sizes the buffer once.
// Null for empty text; ill-formed text leaves the buffer with length 0.
uint16_t* ConvertUTF8(const char* utf8, int32_t& length)
{
    length = 0;
    const size_t byteCount = utf8 != nullptr ? strlen(utf8) : 0;
    if (byteCount == 0 || byteCount > (size_t)INT32_MAX)
        return nullptr;
    uint16_t* units = AllocateUnits((int32_t)byteCount);
    int written = 0;
    if (ConvertUTF8toUTF16(utf8, (int)byteCount, units, written))
        length = written;
    return units;
}
}

UTF16String::UTF16String(ScriptingStringPtr string)
    : UTF16String()
{
    BorrowString(string);
}

UTF16String::UTF16String(const char* utf8)
    : UTF16String()
{
    InitFromCharPointer(utf8);
}

UTF16String::UTF16String(const UTF16String& other)
    : UTF16String()
{
    CopyString(other);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this != &other)
        CopyString(other);
    return *this;
}

UTF16String::~UTF16String()
{
    FreeOwnedBuffer();
}

void UTF16String::FreeOwnedBuffer()
{
    if (owns && text != nullptr)
        KORVA_FREE(kMemUTF16String, text);
    text = nullptr;
    length = 0;
    owns = false;
}

void UTF16String::BorrowString(ScriptingStringPtr string)
{
    FreeOwnedBuffer();
    if (string == nullptr)
        return;
    const int32_t unitCount = mono_string_length(string);
    if (unitCount <= 0)
        return;
    text = reinterpret_cast<uint16_t*>(mono_string_chars(string));
    length = unitCount;
}

void UTF16String::InitFromCharPointer(const char* utf8)
{
    FreeOwnedBuffer();
    text = ConvertUTF8(utf8, length);
    owns = text != nullptr;
}

void UTF16String::CopyString(const UTF16String& other)
{
    if (&other == this)
        return;
    FreeOwnedBuffer();
    if (other.length <= 0 || other.text == nullptr)
        return;
    text = AllocateUnits(other.length);
    memcpy(text, other.text, (size_t)other.length * sizeof(uint16_t));
    length = other.length;
    owns = true;
}

void UTF16String::TakeOverPreAllocatedUTF16Bytes(uint16_t* units, int32_t unitCount)
{
    if (units == text)
    {
        // The string's own buffer handed back with a new length: nothing to free.
        length = unitCount;
        owns = true;
        return;
    }
    FreeOwnedBuffer();
    text = units;
    length = unitCount;
    owns = true;
}

ScriptingStringPtr UTF16String::GetScriptingString() const
{
    if (length <= 0 || text == nullptr)
        return nullptr;
    // From the units and their count, so that a zero unit inside the text stays in it.
    return MonoStringNewUTF16Length(text, length);
}

bool UTF16String::operator==(const UTF16String& other) const
{
    if (length != other.length)
        return false;
    return length <= 0 || memcmp(text, other.text, (size_t)length * sizeof(uint16_t)) == 0;
}

void UTF8ToUTF16String(const char* utf8, UTF16String& target)
{
    // The new buffer first: the input may point into the target's own text.
    int32_t length = 0;
    uint16_t* units = ConvertUTF8(utf8, length);
    target.TakeOverPreAllocatedUTF16Bytes(units, length);
    target.owns = true;
}

extern "C" uint16_t* AllocateUTF16Memory(int byteCount)
{
    if (byteCount <= 0)
        return nullptr;
    return static_cast<uint16_t*>(KORVA_MALLOC_ALIGNED(kMemUTF16String, (size_t)byteCount, kUTF16Alignment));
}

extern "C" void UTF16String_TakeOverPreAllocatedUTF16Bytes(UTF16String* string, uint16_t* units, int32_t unitCount)
{
    if (string != nullptr)
        string->TakeOverPreAllocatedUTF16Bytes(units, unitCount);
}
