// Helpers of the tests that pin wire forms: a bit stream's content as text of 0s and 1s, or
// as its bytes; view IDs made in one call.
#pragma once

#include "External/UDPTransport/BitStream.h"
#include "Runtime/Network/NetworkViewID.h"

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

inline NetworkViewID Scene(uint32_t id, uint32_t prefix)
{
    NetworkViewID viewID;
    viewID.SetSceneID(id);
    viewID.ReplaceLevelPrefix(prefix);
    return viewID;
}

inline NetworkViewID Allocated(uint32_t id)
{
    NetworkViewID viewID;
    viewID.SetAllocatedID(id);
    return viewID;
}
