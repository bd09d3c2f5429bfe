// Plain and delta forms of the state packer; see BitStreamPacker.h.
#include "Runtime/Network/BitStreamPacker.h"

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/StringCompressor.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"

#include <cmath>
#include <cstring>

namespace
{
// The string compressor's limit: at most 4095 bytes are sent.
const uint32_t kMaxStringLength = 4096;

// The overload set fixes the wire width by type, which lets one template serve all the number
// types. A short travels as its 16-bit two's complement pattern, so -300 goes out as 0xFED4 and
// the reader's cast brings the sign back.
void WritePlain(UDPTransport::BitStream& stream, unsigned char value) { stream.WriteUInt8(value); }
void WritePlain(UDPTransport::BitStream& stream, short value) { stream.WriteUInt16(static_cast<uint16_t>(value)); }
void WritePlain(UDPTransport::BitStream& stream, unsigned int value) { stream.WriteUInt32(value); }
void WritePlain(UDPTransport::BitStream& stream, float value) { stream.WriteFloat(value); }

bool ReadPlain(UDPTransport::BitStream& stream, unsigned char& value) { return stream.ReadUInt8(value); }
bool ReadPlain(UDPTransport::BitStream& stream, short& value)
{
    // Reading into a local first leaves the caller's value as it was when the stream runs short.
    uint16_t bits;
    if (!stream.ReadUInt16(bits))
        return false;
    value = static_cast<short>(bits);
    return true;
}
bool ReadPlain(UDPTransport::BitStream& stream, unsigned int& value) { return stream.ReadUInt32(value); }
bool ReadPlain(UDPTransport::BitStream& stream, float& value) { return stream.ReadFloat(value); }
} // namespace

BitstreamPacker::BitstreamPacker(UDPTransport::BitStream& stream, bool reading)
{
    // A null write state is what selects plain mode, since IsDelta() tests nothing else.
    Init(stream, nullptr, nullptr, 0, reading);
}

BitstreamPacker::BitstreamPacker(UDPTransport::BitStream& stream, PackState* writeState, const uint8_t* prevState, int prevStateSize, bool reading)
{
    Init(stream, writeState, prevState, prevStateSize, reading);
}

void BitstreamPacker::Init(UDPTransport::BitStream& stream, PackState* writeState, const uint8_t* prevState, int prevStateSize, bool reading)
{
    // The stream and both state buffers are borrowed, so they must outlive the packer's use of
    // them. Init also resets the cursors and flags, so one packer can be pointed at a new
    // exchange.
    m_BitStream = &stream;
    m_WriteState = writeState;
    m_PrevState = prevState;
    // A null pointer or a negative size becomes an empty previous state, which keeps the read
    // methods from touching m_PrevState at all.
    m_PrevStateSize = prevState != nullptr && prevStateSize > 0 ? prevStateSize : 0;
    m_ReadPos = 0;
    m_WritePos = 0;
    m_IsDifferent = false;
    m_IsReading = reading;
    // Later reads combine into this flag with &=, so one failure sticks until the next Init.
    m_NoErrors = true;
}

void BitstreamPacker::ReadRecord(void* value, size_t size)
{
    // Past the end of the previous state a record reads as zero, so an initial state is sent
    // against all zeros.
    if (m_ReadPos >= 0 && static_cast<size_t>(m_ReadPos) + size <= static_cast<size_t>(m_PrevStateSize))
        memcpy(value, m_PrevState + m_ReadPos, size);
    else
        memset(value, 0, size);
    // The cursor moves even when the record was missing, and a record that fits partly counts as
    // missing. With 6 bytes of state and the cursor at 4, a 4-byte record reads as zero and leaves
    // the cursor at 8.
    m_ReadPos += static_cast<int>(size);
}

void BitstreamPacker::WriteRecord(const void* value, size_t size)
{
    // Plain mode keeps no state, so recording does nothing there.
    if (m_WriteState == nullptr)
        return;
    const size_t end = static_cast<size_t>(m_WritePos) + size;
    // The buffer grows on demand but is not cut back, so bytes behind the last record of a longer
    // incoming buffer stay in place.
    if (m_WriteState->size() < end)
        m_WriteState->resize(end, 0);
    memcpy(m_WriteState->data() + m_WritePos, value, size);
    m_WritePos += static_cast<int>(size);
}

void BitstreamPacker::ReadPackState(NetworkViewID& value)
{
    // Field by field, an ID takes 12 bytes in this order. WritePackState must keep the same order
    // and sizes, or the records behind it shift.
    ReadRecord(&value.m_LevelPrefix, 4);
    ReadRecord(&value.m_ID, 4);
    ReadRecord(&value.m_Type, 4);
}

void BitstreamPacker::WritePackState(const NetworkViewID& value)
{
    WriteRecord(&value.m_LevelPrefix, 4);
    WriteRecord(&value.m_ID, 4);
    WriteRecord(&value.m_Type, 4);
}

void BitstreamPacker::ReadPackState(std::string& value)
{
    value.clear();
    // A cursor already past the end gives 0 here instead of a negative difference turned into a
    // huge size_t.
    const size_t remaining = m_ReadPos >= 0 && m_ReadPos <= m_PrevStateSize ? static_cast<size_t>(m_PrevStateSize - m_ReadPos) : 0;
    // With no room for a length, the string reads as empty and the cursor stays. An initial state
    // takes this path.
    if (remaining < 4)
        return;
    uint32_t length;
    memcpy(&length, m_PrevState + m_ReadPos, 4);
    m_ReadPos += 4;
    // The length is compared with what is left instead of being added to the cursor, so a value
    // near the 32-bit limit cannot wrap round and pass.
    if (length > remaining - 4)
    {
        // Skip the announced bytes so the records after it keep their places.
        m_ReadPos = length > static_cast<uint32_t>(INT32_MAX - m_ReadPos) ? INT32_MAX : m_ReadPos + static_cast<int>(length);
        return;
    }
    value.assign(reinterpret_cast<const char*>(m_PrevState + m_ReadPos), length);
    m_ReadPos += static_cast<int>(length);
}

void BitstreamPacker::WritePackState(const std::string& value)
{
    // The length goes first because the reader has no other way to find the next record. An empty
    // string is four zero bytes, the same as a number 0.
    const uint32_t length = static_cast<uint32_t>(value.size());
    WriteRecord(&length, 4);
    WriteRecord(value.data(), value.size());
}

// Shared path of the numbers, floats and view IDs; the callables supply the wire form and the test
// for a change. Nothing on the wire names a value, so both sides must make the same Serialize
// calls in the same order and, in delta mode, start from equal previous states.
template<class T, class WriteFn, class ReadFn, class ChangedFn>
void BitstreamPacker::SerializeValue(T& value, WriteFn writePlain, ReadFn readPlain, ChangedFn changed)
{
    if (!IsDelta())
    {
        if (m_IsReading)
            m_NoErrors &= readPlain(value);
        else
        {
            writePlain(value);
            m_IsDifferent = true;
        }
        return;
    }
    // The old record is taken before any branch, so the read cursor passes it whether or not the
    // value changed.
    T old;
    ReadPackState(old);
    if (m_IsReading)
    {
        bool changeBit = false;
        if (!m_BitStream->ReadBit(changeBit))
        {
            // Without a change bit the old value stands in, and it is still recorded below, so the
            // new buffer keeps its full layout.
            m_NoErrors = false;
            value = old;
        }
        else if (changeBit)
            m_NoErrors &= readPlain(value);
        else
            value = old;
        WritePackState(value);
        return;
    }
    if (changed(value, old))
    {
        m_BitStream->Write1();
        writePlain(value);
        WritePackState(value);
        m_IsDifferent = true;
    }
    else
    {
        m_BitStream->Write0();
        // The receiver restores the old value on a 0 bit. Recording the sender's slightly
        // different float here would make the two buffers drift apart.
        WritePackState(old);
    }
}

template<class T>
void BitstreamPacker::SerializeInteger(T& value)
{
    SerializeValue(
        value, [this](const T& v) { WritePlain(*m_BitStream, v); }, [this](T& v) { return ReadPlain(*m_BitStream, v); },
        [](const T& a, const T& b) { return a != b; });
}

void BitstreamPacker::Serialize(unsigned char& value) { SerializeInteger(value); }
void BitstreamPacker::Serialize(short& value) { SerializeInteger(value); }
void BitstreamPacker::Serialize(unsigned int& value) { SerializeInteger(value); }

void BitstreamPacker::Serialize(bool& value)
{
    if (!IsDelta())
    {
        if (m_IsReading)
            m_NoErrors &= m_BitStream->ReadBit(value);
        else
        {
            m_BitStream->WriteBit(value);
            m_IsDifferent = true;
        }
        return;
    }
    // A bool is sent as itself, as a change bit would cost as much as the value. The old one is
    // still read, to move the cursor and to decide HasChanged().
    bool old;
    ReadPackState(old);
    if (m_IsReading)
        m_NoErrors &= m_BitStream->ReadBit(value);
    else
    {
        m_BitStream->WriteBit(value);
        if (value != old)
            m_IsDifferent = true;
    }
    WritePackState(value);
}

// A difference equal to maxDelta counts as changed, so a maxDelta of 0 sends even an identical
// value: 0 > 0 is false.
void BitstreamPacker::Serialize(float& value, float maxDelta)
{
    // Written so that a NaN difference counts as changed; an unchanged value keeps the old one
    // as the base, so a slow drift is sent once it adds up to maxDelta.
    SerializeValue(
        value, [this](float v) { WritePlain(*m_BitStream, v); }, [this](float& v) { return ReadPlain(*m_BitStream, v); },
        [maxDelta](float a, float b) { return !(maxDelta > std::fabs(a - b)); });
}

void BitstreamPacker::Serialize(Vector3f& value, float maxDelta)
{
    // Each component has its own change bit and base. A move along x alone costs 33 + 1 + 1 = 35
    // bits in delta mode.
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
}

void BitstreamPacker::Serialize(Quaternionf& value, float maxDelta)
{
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
    Serialize(value.w, maxDelta);
}

void BitstreamPacker::Serialize(NetworkViewID& value)
{
    // The wire form comes from the ID's own Write and Read, while the state buffer holds the
    // 12-byte record, so the two layouts are independent.
    SerializeValue(
        value, [this](const NetworkViewID& v) { v.Write(*m_BitStream); }, [this](NetworkViewID& v) { return v.Read(*m_BitStream); },
        [](const NetworkViewID& a, const NetworkViewID& b) { return a != b; });
}

void BitstreamPacker::Serialize(std::string& value)
{
    const UDPTransport::StringCompressor& compressor = UDPTransport::StringCompressor::Instance();
    if (!IsDelta())
    {
        if (m_IsReading)
        {
            if (!compressor.DecodeString(value, kMaxStringLength, *m_BitStream))
                value.clear();
        }
        else
        {
            compressor.EncodeString(value, kMaxStringLength, *m_BitStream);
            m_IsDifferent = true;
        }
        return;
    }
    std::string old;
    ReadPackState(old);
    if (m_IsReading)
    {
        bool changed = false;
        // The order of the tests matters: the decoder runs only after a set change bit, since an
        // unchanged string has nothing behind its 0. A missing bit, a 0 bit and a failed decode
        // all end with the old value.
        if (!m_BitStream->ReadBit(changed) || !changed || !compressor.DecodeString(value, kMaxStringLength, *m_BitStream))
            value = old;
        WritePackState(value);
        return;
    }
    if (value != old)
    {
        m_BitStream->Write1();
        compressor.EncodeString(value, kMaxStringLength, *m_BitStream);
        WritePackState(value);
        m_IsDifferent = true;
    }
    else
    {
        m_BitStream->Write0();
        WritePackState(old);
    }
}

void BitstreamPacker::Serialize(char* data, int& length)
{
    // Both sides must already agree on the count. Zero or less leaves the stream and the flags
    // alone.
    if (length <= 0)
        return;
    // The caller's buffer must hold length bytes. Neither direction adds a state record.
    if (m_IsReading)
        m_NoErrors &= m_BitStream->ReadBytes(data, static_cast<size_t>(length));
    else
    {
        m_BitStream->WriteBytes(data, static_cast<size_t>(length));
        m_IsDifferent = true;
    }
}
