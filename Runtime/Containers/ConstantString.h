// ConstantString: the compact read-only string of object names. One word: either a pointer
// into the shared table of common strings, or (lowest bit set) a pointer to the characters of
// one reference-counted heap copy that many holders share.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

// Lies just before a heap copy's characters: low 16 bits the holder count, high 16 bits the
// memory label's identifier.
struct AllocatedStringHeader
{
    uint32_t bits;
};

void SetLabel(AllocatedStringHeader& header, const MemLabelId& label);
MemLabelId GetLabel(const AllocatedStringHeader& header);
int GetRefCount(const AllocatedStringHeader& header);

class ConstantString
{
public:
    // Most holders a heap copy can have; a further copy gets a heap copy of its own.
    enum { kMaxRefCount = 0xFFFF };

    ConstantString() : m_Buffer(nullptr) {}
    ConstantString(const char* text, const MemLabelId& label) : m_Buffer(nullptr) { assign(text, label); }
    ConstantString(const ConstantString& other) : m_Buffer(nullptr) { assign(other); }
    ConstantString& operator=(const ConstantString& other)
    {
        assign(other);
        return *this;
    }
    ~ConstantString() { cleanup(); }

    void assign(const char* text, const MemLabelId& label);
    void assign(const ConstantString& other);
    void create_empty();
    void cleanup();

    // "" while null.
    const char* c_str() const;
    bool empty() const { return c_str()[0] == '\0'; }
    // Whether the text is a heap copy rather than a shared table entry.
    bool owns_string() const { return (reinterpret_cast<uintptr_t>(m_Buffer) & 1) != 0; }
    bool operator==(const char* text) const;
    bool operator==(const ConstantString& other) const { return *this == other.c_str(); }

private:
    AllocatedStringHeader* GetHeader() const;

    const char* m_Buffer;
};
