// UTF16String: the text type of the GUI and of text layout, a run of UTF-16 code units with an
// explicit length. Engine text (UTF-8) is converted once into a buffer the string owns; a script
// string's characters are borrowed in place for the length of one script call.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct UTF16String
{
    // Null for an empty string that owns nothing.
    uint16_t* text;
    // Code units; there is no terminating zero unit.
    int32_t length;
    // The buffer was allocated (or adopted) here, under kMemUTF16String, and is freed here.
    bool owns;

    UTF16String() : text(nullptr), length(0), owns(false) {}
    // Borrows the script string's units; a null or empty script string gives the empty string.
    explicit UTF16String(ScriptingStringPtr string);
    // Converts zero-terminated UTF-8; ill-formed input gives length 0 (with an owned buffer).
    explicit UTF16String(const char* utf8);
    // A copy never borrows: it owns a copy of the units.
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String();

    void BorrowString(ScriptingStringPtr string);
    void InitFromCharPointer(const char* utf8);
    void CopyString(const UTF16String& other);
    // Adopts a buffer allocated under kMemUTF16String (see AllocateUTF16Memory).
    void TakeOverPreAllocatedUTF16Bytes(uint16_t* units, int32_t unitCount);

    // A new script string of the units; null for an empty string.
    ScriptingStringPtr GetScriptingString() const;

    // Equal lengths and equal units.
    bool operator==(const UTF16String& other) const;
    bool operator!=(const UTF16String& other) const { return !(*this == other); }

private:
    void FreeOwnedBuffer();
};

// Converts into an existing string, which ends owning the new buffer (even for empty input).
void UTF8ToUTF16String(const char* utf8, UTF16String& target);

// The string's allocation and adoption for callers that fill a buffer themselves.
extern "C" uint16_t* AllocateUTF16Memory(int byteCount);
extern "C" void UTF16String_TakeOverPreAllocatedUTF16Bytes(UTF16String* string, uint16_t* units, int32_t unitCount);
