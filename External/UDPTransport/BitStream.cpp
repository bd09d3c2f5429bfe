// The transport's bit stream; see BitStream.h for the bit order.
#include "External/UDPTransport/BitStream.h"

#include <algorithm>
#include <cstring>

namespace UDPTransport
{
// Bytes are copied with memcpy and shifted a byte at a time: a vector with our allocator copies
// a range byte by byte, and a bit at a time costs far more on the RPC payloads of 64 KB.
BitStream::BitStream(const uint8_t* data, size_t byteCount)
    : m_BitsUsed(byteCount * 8)
{
    m_Data.resize(byteCount);
    // An empty vector's data() may be null, and memcpy must not get a null pointer even for zero
    // bytes, so an empty input skips the copy.
    if (byteCount > 0)
        memcpy(m_Data.data(), data, byteCount);
}

// Both counters must go back with the bytes: WriteBit finds its byte from m_BitsUsed, and a stale
// count would index past the emptied vector.
void BitStream::Reset()
{
    m_Data.clear();
    m_BitsUsed = 0;
    m_ReadOffset = 0;
}

void BitStream::WriteBit(bool bit)
{
    // A zero byte is added only on a byte boundary, so m_Data holds exactly (m_BitsUsed + 7) / 8
    // bytes and the unused low bits of the last one are zero. WriteBytes relies on both when it
    // ORs into that byte.
    if (m_BitsUsed % 8 == 0)
        m_Data.push_back(0);
    // With 10 bits used, the new bit goes to byte 1 under the mask 0x80 >> 2 = 0x20.
    if (bit)
        m_Data[m_BitsUsed / 8] |= static_cast<uint8_t>(0x80u >> (m_BitsUsed % 8));
    ++m_BitsUsed;
}

void BitStream::WriteBits(const uint8_t* input, uint32_t bitCount, bool rightAligned)
{
    WriteBytes(input, bitCount / 8);
    uint32_t byteIndex = bitCount / 8;
    // At most 7 bits remain after the whole bytes, so the loop runs once or not at all: 12 bits
    // are one byte and then 4 bits.
    bitCount %= 8;
    while (bitCount > 0)
    {
        const uint32_t bitsInThisByte = bitCount >= 8 ? 8 : bitCount;
        const uint8_t byte = input[byteIndex++];
        // A partial byte's bits sit at the low end when right-aligned, else at the high end.
        const uint32_t firstBit = (rightAligned && bitsInThisByte < 8) ? bitsInThisByte - 1 : 7;
        // For 3 right-aligned bits firstBit is 2, and bits 2, 1 and 0 go out; left-aligned it is
        // 7, and bits 7, 6 and 5 do.
        for (uint32_t i = 0; i < bitsInThisByte; ++i)
            WriteBit(((byte >> (firstBit - i)) & 1u) != 0);
        bitCount -= bitsInThisByte;
    }
}

void BitStream::WriteBytes(const void* input, size_t byteCount)
{
    if (byteCount == 0)
        return;
    const uint8_t* bytes = static_cast<const uint8_t*>(input);
    // The old size is taken before the resize, as it locates the partly filled byte. The input
    // must not point into m_Data, because the resize may move the storage.
    const size_t used = m_Data.size();
    const unsigned shift = m_BitsUsed % 8;
    m_Data.resize(used + byteCount);
    m_BitsUsed += byteCount * 8;
    if (shift == 0)
    {
        memcpy(m_Data.data() + used, bytes, byteCount);
        return;
    }
    // The last byte holds `shift` bits; each new byte fills it up and starts the next.
    uint8_t* out = m_Data.data() + used - 1;
    for (size_t i = 0; i < byteCount; ++i)
    {
        out[i] = static_cast<uint8_t>(out[i] | bytes[i] >> shift);
        // With a shift of 3, an input of 0xFF puts 0x1F into the current byte and 0xE0 into the
        // next. The last pass writes index used + byteCount - 1, the final byte of the resized
        // vector.
        out[i + 1] = static_cast<uint8_t>(bytes[i] << (8 - shift));
    }
}

void BitStream::WriteUInt16(uint16_t value)
{
    // Shifts pick the bytes by value, so the order sent does not depend on the host's endianness.
    const uint8_t bytes[2] = { static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value) };
    WriteBytes(bytes, 2);
}

void BitStream::WriteUInt32(uint32_t value)
{
    const uint8_t bytes[4] = { static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value) };
    WriteBytes(bytes, 4);
}

void BitStream::WriteUInt64(uint64_t value)
{
    WriteUInt32(static_cast<uint32_t>(value >> 32));
    WriteUInt32(static_cast<uint32_t>(value));
}

void BitStream::WriteFloat(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    WriteUInt32(bits);
}

bool BitStream::ReadBit(bool& bit)
{
    if (m_ReadOffset >= m_BitsUsed)
        return false;
    bit = ((m_Data[m_ReadOffset / 8] >> (7 - m_ReadOffset % 8)) & 1u) != 0;
    ++m_ReadOffset;
    return true;
}

bool BitStream::ReadBits(uint8_t* output, uint32_t bitCount, bool rightAligned)
{
    // The whole length is checked before anything is read, so a failure consumes nothing and the
    // results of the inner reads can be ignored.
    if (GetNumberOfUnreadBits() < bitCount)
        return false;
    ReadBytes(output, bitCount / 8);
    uint32_t byteIndex = bitCount / 8;
    bitCount %= 8;
    while (bitCount > 0)
    {
        const uint32_t bitsInThisByte = bitCount >= 8 ? 8 : bitCount;
        uint8_t byte = 0;
        for (uint32_t i = 0; i < bitsInThisByte; ++i)
        {
            bool bit = false;
            ReadBit(bit);
            byte = static_cast<uint8_t>((byte << 1) | (bit ? 1u : 0u));
        }
        // The bits were gathered at the low end; three bits 101 give 0x05 and become 0xA0 when
        // left-aligned.
        if (!rightAligned && bitsInThisByte < 8)
            byte = static_cast<uint8_t>(byte << (8 - bitsInThisByte));
        output[byteIndex++] = byte;
        bitCount -= bitsInThisByte;
    }
    return true;
}

bool BitStream::ReadBytes(void* output, size_t byteCount)
{
    // Dividing the unread bits, rather than multiplying byteCount by 8, keeps a huge byteCount
    // from overflowing the test. With 15 unread bits, one byte can be read.
    if (GetNumberOfUnreadBits() / 8 < byteCount)
        return false;
    if (byteCount == 0)
        return true;
    CopyBits(m_Data.data(), m_ReadOffset, static_cast<uint8_t*>(output), byteCount);
    m_ReadOffset += byteCount * 8;
    return true;
}

void BitStream::CopyBits(const uint8_t* data, size_t bitOffset, uint8_t* output, size_t byteCount)
{
    const uint8_t* in = data + bitOffset / 8;
    const unsigned shift = bitOffset % 8;
    // The aligned case needs its own path for more than speed: the loop below reads in[i + 1],
    // which here could lie one past the last stored byte. At offset 11 the shift is 3, and an
    // output byte takes the low five bits of byte 1 and the top three of byte 2.
    if (shift == 0)
    {
        memcpy(output, in, byteCount);
        return;
    }
    // Each byte spans two stored ones; the caller has checked that both were written.
    for (size_t i = 0; i < byteCount; ++i)
        output[i] = static_cast<uint8_t>(in[i] << shift | in[i + 1] >> (8 - shift));
}

bool BitStream::ReadUInt16(uint16_t& value)
{
    uint8_t bytes[2];
    if (!ReadBytes(bytes, 2))
        return false;
    value = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
    return true;
}

bool BitStream::ReadUInt32(uint32_t& value)
{
    uint8_t bytes[4];
    if (!ReadBytes(bytes, 4))
        return false;
    value = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 | static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    return true;
}

bool BitStream::ReadUInt64(uint64_t& value)
{
    // Checking all 64 bits first keeps a stream with only 40 left from losing its high half to a
    // read that then fails.
    if (GetNumberOfUnreadBits() < 64)
        return false;
    uint32_t high = 0, low = 0;
    ReadUInt32(high);
    ReadUInt32(low);
    value = static_cast<uint64_t>(high) << 32 | low;
    return true;
}

bool BitStream::ReadFloat(float& value)
{
    uint32_t bits;
    if (!ReadUInt32(bits))
        return false;
    memcpy(&value, &bits, sizeof(value));
    return true;
}
void BitStream::WriteCompressed(uint32_t value)
{
    uint32_t width = 1;
    // Zero still takes a width of 1. The test for 32 comes first because shifting a 32-bit value
    // by 32 is undefined. The value 300 has width 9, so it is sent as 01000 and then 9 bits, 14 in
    // all.
    while (width < 32 && (value >> width) != 0)
        ++width;
    for (int bit = 4; bit >= 0; --bit)
        WriteBit((((width - 1) >> bit) & 1u) != 0);
    for (int bit = static_cast<int>(width) - 1; bit >= 0; --bit)
        WriteBit(((value >> bit) & 1u) != 0);
}

bool BitStream::ReadCompressed(uint32_t& value)
{
    // Six bits are the shortest form: the 5-bit width field and one value bit.
    if (GetNumberOfUnreadBits() < 6)
        return false;
    const size_t start = m_ReadOffset;
    uint32_t width = 0;
    bool bit = false;
    for (int i = 0; i < 5; ++i)
    {
        ReadBit(bit);
        width = width << 1 | (bit ? 1u : 0u);
    }
    width += 1;
    if (GetNumberOfUnreadBits() < width)
    {
        // The width field has already been consumed, so the offset goes back to keep a failed read
        // free of effect.
        m_ReadOffset = start;
        return false;
    }
    uint32_t result = 0;
    for (uint32_t i = 0; i < width; ++i)
    {
        ReadBit(bit);
        result = result << 1 | (bit ? 1u : 0u);
    }
    value = result;
    return true;
}

void BitStream::WriteCompressed(uint8_t value)
{
    // 63 takes 7 bits with its flag, while 64 takes 9.
    const bool small = value < 64;
    WriteBit(small);
    for (int bit = small ? 5 : 7; bit >= 0; --bit)
        WriteBit(((value >> bit) & 1u) != 0);
}

bool BitStream::ReadCompressed(uint8_t& value)
{
    const size_t start = m_ReadOffset;
    bool small = false;
    if (!ReadBit(small) || GetNumberOfUnreadBits() < (small ? 6u : 8u))
    {
        m_ReadOffset = start;
        return false;
    }
    uint8_t result = 0;
    bool bit = false;
    for (int i = 0; i < (small ? 6 : 8); ++i)
    {
        ReadBit(bit);
        result = static_cast<uint8_t>(result << 1 | (bit ? 1u : 0u));
    }
    value = result;
    return true;
}

void BitStream::WriteStream(const BitStream& other)
{
    // Appending a stream to itself would move the end that the loop below runs towards, so it
    // works from a copy. The constructor counts whole bytes, so the exact bit count is put back:
    // 11 bits would otherwise become 16.
    if (&other == this)
    {
        BitStream copy(m_Data.data(), m_Data.size());
        copy.m_BitsUsed = m_BitsUsed;
        copy.m_ReadOffset = m_ReadOffset;
        WriteStream(copy);
        return;
    }
    size_t offset = other.m_ReadOffset;
    uint8_t chunk[256];
    // Whole bytes go through the chunk, up to 256 at a time, whatever the alignment of either
    // stream; up to 7 bits are left for the last loop. The other stream's read offset is not
    // moved.
    while (other.m_BitsUsed - offset >= 8)
    {
        const size_t count = std::min(sizeof(chunk), (other.m_BitsUsed - offset) / 8);
        CopyBits(other.m_Data.data(), offset, chunk, count);
        WriteBytes(chunk, count);
        offset += count * 8;
    }
    for (; offset < other.m_BitsUsed; ++offset)
        WriteBit(((other.m_Data[offset / 8] >> (7 - offset % 8)) & 1u) != 0);
}
} // namespace UDPTransport
