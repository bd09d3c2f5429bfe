// The shared string coder of the transport; see StringCompressor.h for its form.
#include "External/UDPTransport/StringCompressor.h"

#include "External/UDPTransport/BitStream.h"

namespace UDPTransport
{
// A stateless shared coder that writes a string as a count and raw bytes and reads it back; the
// language argument is ignored both ways.
StringCompressor& StringCompressor::Instance()
{
    static StringCompressor instance; // stateless: only the one language exists
    return instance;
}

void StringCompressor::EncodeString(const std::string& text, uint32_t limit, BitStream& stream, int) const
{
    size_t length = text.size();
    // Handled apart because limit - 1 would wrap around at 0 and cut nothing.
    if (limit == 0)
        length = 0;
    else if (length > limit - 1)
        length = limit - 1;
    // The count has 16 bits: 70000 bytes would otherwise be announced as 4464.
    if (length > 0xFFFF)
        length = 0xFFFF;
    stream.WriteUInt16(static_cast<uint16_t>(length));
    stream.WriteBytes(text.data(), length);
}

bool StringCompressor::DecodeString(std::string& text, uint32_t limit, BitStream& stream, int) const
{
    text.clear();
    const size_t start = stream.GetReadOffset();
    uint16_t length = 0;
    if (!stream.ReadUInt16(length))
        return false;
    // Checked before the resize, so a false count allocates nothing. A limit of 0 refuses even an
    // empty string.
    if (length >= limit || stream.GetNumberOfUnreadBits() / 8 < length)
    {
        stream.SetReadOffset(start);
        return false;
    }
    text.resize(length);
    stream.ReadBytes(&text[0], length);
    return true;
}
} // namespace UDPTransport
