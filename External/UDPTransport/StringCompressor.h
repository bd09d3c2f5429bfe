// Strings on the bit stream: a 16-bit byte count then the bytes. Encoding cuts a string to
// the limit less one (room for a terminator on the reading side); decoding refuses a count
// at or beyond the limit or beyond the bits that remain.
#pragma once

#include <cstdint>
#include <string>

namespace UDPTransport
{
class BitStream;

class StringCompressor
{
public:
    static StringCompressor& Instance();
    void EncodeString(const std::string& text, uint32_t limit, BitStream& stream, int languageID = 0) const;
    bool DecodeString(std::string& text, uint32_t limit, BitStream& stream, int languageID = 0) const;
};
} // namespace UDPTransport
