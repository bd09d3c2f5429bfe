// Name IDs of the animation runtime: the standard CRC-32 (reflected polynomial 0x04C11DB7,
// register starting at 0xFFFFFFFF, result complemented; zlib's crc32) of a name's bytes. The
// table is Runtime/Utilities/CRC32's, built at compile time, so no name is hashed before it exists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/CRC32.h"

namespace kinetra
{
// The 256-entry table of a polynomial; the runtime knows the one of 0x04C11DB7 (79764919).
template<uint32_t Polynomial>
struct crc32_table_t
{
    static_assert(Polynomial == 79764919u, "only the standard CRC-32 table exists");
    uint32_t operator[](uint8_t index) const { return CRCTableEntries()[index]; }
};

// A running CRC-32 register. A path is hashed by continuing its parent's register, so the
// register rather than the finished ID is what is handed down a hierarchy.
class crc32
{
public:
    crc32() = default;
    explicit crc32(uint32_t value) : m_Register(value) {}

    void ProcessBytes(const void* data, size_t size) { m_Register = CRCFeed(m_Register, data, size); }
    // The bytes of a zero-terminated text, without the terminator.
    void ProcessText(const char* text);

    uint32_t GetRegister() const { return m_Register; }
    // The ID of what was fed: the complement of the register.
    uint32_t Checksum() const { return ~m_Register; }

private:
    uint32_t m_Register = 0xFFFFFFFFu;
};

// The name ID of a zero-terminated text.
uint32_t processCRC32(const char* text);
}
