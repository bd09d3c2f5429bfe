// Text form and compact encoding of network view IDs: 16-bit forms for small scene and
// allocated IDs, 32-bit forms for the rest; a 64-bit form is recognised but never written.
#include "Runtime/Network/NetworkViewID.h"

#include "External/UDPTransport/BitStream.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Each limit is the largest value its field holds: 10 bits give 1023, 4 give 15, 14 give 16383, 15
// give 32767 and 29 give 536870911. Changing one means changing the matching widths in both Write
// and Read.
const uint32_t kMaxShortSceneID = 1023, kMaxShortPrefix = 15;
const uint32_t kMaxLongSceneID = 16383, kMaxLongPrefix = 32767;
const uint32_t kMaxShortAllocatedID = 16383, kMaxLongAllocatedID = 536870911;

// The low bitCount bits of a value, as the stream's right-aligned little-endian field.
void WriteField(UDPTransport::BitStream& stream, uint32_t value, uint32_t bitCount)
{
    // Shifting the bytes out by hand fixes their order whatever the host's endianness.
    const uint8_t bytes[4] = { static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24) };
    stream.WriteBits(bytes, bitCount, true);
}

uint32_t ReadField(UDPTransport::BitStream& stream, uint32_t bitCount)
{
    // Bytes that a narrow field does not reach stay zero, so a 4-bit read yields a clean value
    // from 0 to 15. The bit count is not checked here; Read does that before calling.
    uint8_t bytes[4] = {};
    stream.ReadBits(bytes, bitCount, true);
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 | static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
} // namespace

std::string NetworkViewID::ToString() const
{
    if (m_Type == 1)
        return Format("SceneID: %u Level Prefix: %u", m_ID, m_LevelPrefix);
    return Format("AllocatedID: %u", m_ID);
}

// The first bit picks the short (0) or long (1) form; a long form adds a 0 to rule out the 64-bit
// one; then comes the kind, 1 for allocated. Short forms total 16 bits, long ones 32. Limits are
// tested before the first bit goes out, so a refusal leaves the stream untouched.
bool NetworkViewID::Write(UDPTransport::BitStream& stream) const
{
    if (m_Type != 0)
    {
        if (m_ID <= kMaxShortSceneID && m_LevelPrefix <= kMaxShortPrefix)
        {
            stream.Write0();
            stream.Write0();
            WriteField(stream, m_LevelPrefix, 4);
            WriteField(stream, m_ID, 10);
            return true;
        }
        // A small ID also lands here when its prefix is too big: ID 5 with prefix 16 takes 32
        // bits.
        if (m_ID <= kMaxLongSceneID && m_LevelPrefix <= kMaxLongPrefix)
        {
            stream.Write1();
            stream.Write0();
            stream.Write0();
            WriteField(stream, m_LevelPrefix, 15);
            WriteField(stream, m_ID, 14);
            return true;
        }
    }
    else if (m_ID <= kMaxShortAllocatedID)
    {
        stream.Write0();
        stream.Write1();
        WriteField(stream, m_ID, 14);
        return true;
    }
    else if (m_ID <= kMaxLongAllocatedID)
    {
        stream.Write1();
        stream.Write0();
        stream.Write1();
        WriteField(stream, m_ID, 29);
        return true;
    }
    ErrorString(Format("NetworkViewID %s is beyond the wire encoding; nothing is sent for it", ToString().c_str()));
    return false;
}

bool NetworkViewID::Read(UDPTransport::BitStream& stream)
{
    *this = NetworkViewID();
    // The shortest form has 16 bits, so after this check a short ID can be read without further
    // tests.
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    const size_t start = stream.GetReadOffset();
    bool longForm = false, hugeForm = false, allocated = false;
    stream.ReadBit(longForm);
    if (longForm)
    {
        stream.ReadBit(hugeForm);
        // Two bits are consumed by now, leaving 62 of 64 or 30 of 32, the kind bit included. On
        // failure the offset goes back to the start of the ID.
        if (stream.GetNumberOfUnreadBits() < (hugeForm ? 62u : 30u))
        {
            stream.SetReadOffset(start);
            return false;
        }
    }
    stream.ReadBit(allocated);
    m_Type = allocated ? 0 : 1;
    if (hugeForm)
        return true; // never written; only the kind is kept
    if (allocated)
        m_ID = ReadField(stream, longForm ? 29 : 14);
    else
    {
        m_LevelPrefix = ReadField(stream, longForm ? 15 : 4);
        m_ID = ReadField(stream, longForm ? 14 : 10);
    }
    return true;
}
