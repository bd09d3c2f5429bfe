// The transport's bit stream: bits packed most significant first within each byte, with
// right-aligned partial fields and big-endian whole values. Reads are bounded by the bits
// written; a read past the end fails and leaves the stream where it was.
#pragma once

#include "Runtime/Containers/stl_allocator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace UDPTransport
{
class BitStream
{
public:
    BitStream() = default;
    // A read-only view of received bytes, copied so the stream owns what it reads.
    BitStream(const uint8_t* data, size_t byteCount);

    void Write0() { WriteBit(false); }
    void Write1() { WriteBit(true); }
    void WriteBit(bool bit);
    // Writes the low bitCount bits of a little-endian field: whole bytes from the lowest up,
    // each most significant bit first, then the low bitCount mod 8 bits of the next byte.
    void WriteBits(const uint8_t* input, uint32_t bitCount, bool rightAligned = true);
    void WriteBytes(const void* input, size_t byteCount);
    // Whole values are written big-endian (network order).
    void WriteUInt8(uint8_t value) { WriteBytes(&value, 1); }
    void WriteUInt16(uint16_t value);
    void WriteUInt32(uint32_t value);
    void WriteUInt64(uint64_t value);
    void WriteFloat(float value);
    // Compressed forms, for counts that are mostly small: a u32 as 5 bits holding its number
    // of significant bits less one, then those bits; a u8 as a bit that says it fits in 6 bits,
    // then 6 or 8 bits.
    void WriteCompressed(uint32_t value);
    void WriteCompressed(uint8_t value);

    bool ReadBit(bool& bit);
    bool ReadBits(uint8_t* output, uint32_t bitCount, bool rightAligned = true);
    bool ReadBytes(void* output, size_t byteCount);
    bool ReadUInt8(uint8_t& value) { return ReadBytes(&value, 1); }
    bool ReadUInt16(uint16_t& value);
    bool ReadUInt32(uint32_t& value);
    bool ReadUInt64(uint64_t& value);
    bool ReadFloat(float& value);
    bool ReadCompressed(uint32_t& value);
    bool ReadCompressed(uint8_t& value);
    // Appends the unread bits of another stream.
    void WriteStream(const BitStream& other);

    size_t GetNumberOfBitsUsed() const { return m_BitsUsed; }
    size_t GetNumberOfBytesUsed() const { return (m_BitsUsed + 7) / 8; }
    size_t GetNumberOfUnreadBits() const { return m_BitsUsed - m_ReadOffset; }
    size_t GetReadOffset() const { return m_ReadOffset; }
    void SetReadOffset(size_t bits) { m_ReadOffset = bits <= m_BitsUsed ? bits : m_BitsUsed; }
    const uint8_t* GetData() const { return m_Data.data(); }
    void Reset();

private:
    // Bytes from a bit offset, `byteCount` of them, all within what was written.
    static void CopyBits(const uint8_t* data, size_t bitOffset, uint8_t* output, size_t byteCount);

    std::vector<uint8_t, stl_allocator<uint8_t, kMemNetworkId> > m_Data;
    size_t m_BitsUsed = 0;
    size_t m_ReadOffset = 0;
};
} // namespace UDPTransport
