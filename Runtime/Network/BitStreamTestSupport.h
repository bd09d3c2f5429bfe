// Helpers of the tests that pin wire forms: a bit stream's content as text of 0s and 1s, or
// as its bytes.
#pragma once

#include "External/UDPTransport/BitStream.h"

#include <cstdint>
#include <string>
#include <vector>

inline std::string StreamBits(const UDPTransport::BitStream& stream)
{
    std::string bits;
    for (size_t i = 0; i < stream.GetNumberOfBitsUsed(); ++i)
        bits += ((stream.GetData()[i / 8] >> (7 - i % 8)) & 1u) ? '1' : '0';
    return bits;
}

inline std::vector<uint8_t> StreamBytes(const UDPTransport::BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

inline void WriteBitText(UDPTransport::BitStream& stream, const std::string& bits)
{
    for (char bit : bits)
        stream.WriteBit(bit == '1');
}
