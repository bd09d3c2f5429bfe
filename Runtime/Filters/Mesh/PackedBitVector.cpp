// Packing and unpacking of the bit-packed vectors: the bit stream's reader and writer, float
// quantisation over the values' range, integer widths, and rotations stored as their three
// smallest components.
#include "Runtime/Filters/Mesh/PackedBitVector.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Math/Quaternion.h"

namespace
{
static_assert(std::endian::native == std::endian::little, "the bit stream is read a word at a time in little-endian order");

const int kMaxBitSize = 32;

inline uint64_t BitMask(int bits)
{
    return (1ull << bits) - 1;
}

inline uint64_t BytesForBits(uint64_t items, uint64_t bitSize)
{
    return (items * bitSize + 7) / 8;
}

// Values are laid one after another without gaps; a value may straddle bytes. The data is
// zeroed before writing, so each piece is OR-ed in.
class BitWriter
{
public:
    explicit BitWriter(uint8_t* data) : m_Data(data) {}
    void Write(uint32_t value, int bits)
    {
        while (bits > 0)
        {
            const int bit = (int)(m_Position & 7);
            const int piece = bits < 8 - bit ? bits : 8 - bit;
            m_Data[m_Position >> 3] |= (uint8_t)((value & BitMask(piece)) << bit);
            value >>= piece;
            bits -= piece;
            m_Position += (uint64_t)piece;
        }
    }

private:
    uint8_t* m_Data;
    uint64_t m_Position = 0;
};

// Reads over a byte array known to hold every bit asked for.
class BitReader
{
public:
    BitReader(const uint8_t* data, size_t size, uint64_t position) : m_Data(data), m_Size(size), m_Position(position) {}
    uint32_t Read(int bits)
    {
        if (bits == 0)
            return 0;
        const size_t byte = (size_t)(m_Position >> 3);
        const int shift = (int)(m_Position & 7);
        uint64_t window = 0;
        // A shift of at most 7 and 32 bits fit in one 64-bit window.
        if (byte + 8 <= m_Size)
            memcpy(&window, m_Data + byte, 8);
        else
            memcpy(&window, m_Data + byte, m_Size - byte);
        m_Position += (uint64_t)bits;
        return (uint32_t)((window >> shift) & BitMask(bits));
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    uint64_t m_Position;
};

inline float ReadFloat(const uint8_t* address)
{
    float value;
    memcpy(&value, address, sizeof(value));
    return value;
}

inline void WriteFloat(uint8_t* address, float value)
{
    memcpy(address, &value, sizeof(value));
}

template<class Integer>
void PackIntegers(PackedIntVector& vector, const Integer* data, int count)
{
    vector.m_NumItems = count > 0 ? (uint32_t)count : 0;
    uint32_t largest = 0;
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        largest = data[i] > largest ? data[i] : largest;
    int bits = 0;
    while (bits < kMaxBitSize && (largest >> bits) != 0)
        ++bits;
    vector.m_BitSize = (uint8_t)bits;
    vector.m_Data.clear();
    vector.m_Data.resize_initialized((size_t)BytesForBits(vector.m_NumItems, (uint64_t)bits), 0);
    BitWriter writer(vector.m_Data.data());
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        writer.Write((uint32_t)data[i], bits);
}

// The component quantised to 9 bits is the one after the largest; the other two take 10.
inline int QuatComponentBits(int component, int largest)
{
    return component == ((largest + 1) & 3) ? 9 : 10;
}
}

// ---- floats ----

void PackedFloatVector::PackFloats(const float* data, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize, bool adjustBitSize)
{
    if (itemsPerChunk < 0 || chunkCount < 0)
        itemsPerChunk = chunkCount = 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
    float smallest = std::numeric_limits<float>::infinity();
    float largest = -std::numeric_limits<float>::infinity();
    for (int chunk = 0; chunk < chunkCount; ++chunk)
    {
        for (int item = 0; item < itemsPerChunk; ++item)
        {
            // A NaN takes no part: both comparisons are false.
            const float value = ReadFloat(bytes + (size_t)chunk * chunkStride + (size_t)item * 4);
            if (value < smallest)
                smallest = value;
            if (value > largest)
                largest = value;
        }
    }

    m_Range = largest - smallest;
    // No bits asked for (a compression level without a precision) packs nothing.
    if (bitSize > 0)
    {
        if (adjustBitSize && std::isfinite(m_Range) && m_Range > 0.0f)
            bitSize += (int)std::ceil(std::log2(m_Range));
        // A range far below the requested precision would leave no bits at all: one bit still
        // tells the smallest value from the largest.
        bitSize = bitSize < 1 ? 1 : bitSize > kMaxBitSize ? kMaxBitSize : bitSize;
    }
    else
        bitSize = 0;
    m_Start = smallest;
    m_NumItems = (uint32_t)chunkCount * (uint32_t)itemsPerChunk;
    m_BitSize = (uint8_t)bitSize;
    m_Data.clear();
    m_Data.resize_initialized((size_t)BytesForBits(m_NumItems, (uint64_t)bitSize), 0);
    if (bitSize == 0)
        return;

    const float reciprocal = 1.0f / m_Range;
    const uint64_t maximum = BitMask(bitSize);
    const float scale = (float)maximum;
    BitWriter writer(m_Data.data());
    for (int chunk = 0; chunk < chunkCount; ++chunk)
    {
        for (int item = 0; item < itemsPerChunk; ++item)
        {
            float x = (ReadFloat(bytes + (size_t)chunk * chunkStride + (size_t)item * 4) - m_Start) * reciprocal;
            // A NaN (a range of 0 gives one) packs as 0.
            x = x >= 0.0f ? x : 0.0f;
            x = x <= 1.0f ? x : 1.0f;
            // From 25 bits on the single-precision product can round up to 2^bits.
            const float product = x * scale;
            const uint64_t quantised = (uint64_t)product;
            writer.Write((uint32_t)(quantised < maximum ? quantised : maximum), bitSize);
        }
    }
}

bool PackedFloatVector::UnpackFloats(float* data, int itemsPerChunk, int chunkStride, int firstItem, int chunkCount) const
{
    if (!IsConsistent() || itemsPerChunk <= 0 || firstItem < 0)
        return false;
    if (chunkCount == -1)
        chunkCount = (int)(m_NumItems / (uint32_t)itemsPerChunk);
    if (chunkCount < 0 || (uint64_t)firstItem + (uint64_t)chunkCount * (uint64_t)itemsPerChunk > m_NumItems)
        return false;

    uint8_t* bytes = reinterpret_cast<uint8_t*>(data);
    BitReader reader(m_Data.data(), m_Data.size(), (uint64_t)firstItem * m_BitSize);
    const int bits = m_BitSize;
    // A range of 0 makes the reciprocal infinite, so every value comes back as m_Start; so does
    // every value of a vector packed at 0 bits.
    const float divisor = (float)BitMask(bits) * (1.0f / m_Range);
    for (int chunk = 0; chunk < chunkCount; ++chunk)
    {
        uint8_t* destination = bytes + (size_t)chunk * chunkStride;
        for (int item = 0; item < itemsPerChunk; ++item)
        {
            const float value = bits == 0 ? m_Start : (float)reader.Read(bits) / divisor + m_Start;
            WriteFloat(destination + (size_t)item * 4, value);
        }
    }
    return true;
}

bool PackedFloatVector::IsConsistent() const
{
    return m_BitSize <= kMaxBitSize && m_Data.size() >= BytesForBits(m_NumItems, m_BitSize);
}

void PackedFloatVector::Clear()
{
    m_NumItems = 0;
    m_Range = 0.0f;
    m_Start = 0.0f;
    m_BitSize = 0;
    m_Data.clear_dealloc();
}

// ---- integers ----

void PackedIntVector::PackInts(const uint32_t* data, int count)
{
    PackIntegers(*this, data, count);
}

void PackedIntVector::PackInts(const uint16_t* data, int count)
{
    PackIntegers(*this, data, count);
}

bool PackedIntVector::UnpackInts(uint32_t* data) const
{
    if (!IsConsistent())
        return false;
    BitReader reader(m_Data.data(), m_Data.size(), 0);
    for (uint32_t i = 0; i < m_NumItems; ++i)
        data[i] = reader.Read(m_BitSize);
    return true;
}

bool PackedIntVector::IsConsistent() const
{
    return m_BitSize <= kMaxBitSize && m_Data.size() >= BytesForBits(m_NumItems, m_BitSize);
}

void PackedIntVector::Clear()
{
    m_NumItems = 0;
    m_BitSize = 0;
    m_Data.clear_dealloc();
}

// ---- rotations ----

void PackedQuatVector::PackQuats(const Quaternionf* data, int count)
{
    m_NumItems = count > 0 ? (uint32_t)count : 0;
    m_Data.clear();
    m_Data.resize_initialized((size_t)m_NumItems * 4, 0);
    BitWriter writer(m_Data.data());
    for (uint32_t i = 0; i < m_NumItems; ++i)
    {
        const float components[4] = { data[i].x, data[i].y, data[i].z, data[i].w };
        int largest = 0;
        float best = std::fabs(components[0]);
        for (int c = 1; c < 4; ++c)
        {
            // Equal magnitudes keep the lower index.
            if (std::fabs(components[c]) > best)
            {
                best = std::fabs(components[c]);
                largest = c;
            }
        }
        // -0 counts as positive.
        const uint32_t flag = (uint32_t)largest | (components[largest] < 0.0f ? 4u : 0u);
        writer.Write(flag, 3);
        for (int c = 0; c < 4; ++c)
        {
            if (c == largest)
                continue;
            const int bits = QuatComponentBits(c, largest);
            float t = (components[c] + 1.0f) * 0.5f;
            t = t >= 0.0f ? t : 0.0f;
            t = t <= 1.0f ? t : 1.0f;
            writer.Write((uint32_t)(t * (float)BitMask(bits)), bits);
        }
    }
}

bool PackedQuatVector::UnpackQuats(Quaternionf* data) const
{
    if (!IsConsistent())
        return false;
    BitReader reader(m_Data.data(), m_Data.size(), 0);
    for (uint32_t i = 0; i < m_NumItems; ++i)
    {
        const uint32_t flag = reader.Read(3);
        const int largest = (int)(flag & 3);
        float components[4] = {};
        float sum = 0.0f;
        for (int c = 0; c < 4; ++c)
        {
            if (c == largest)
                continue;
            const int bits = QuatComponentBits(c, largest);
            const uint32_t quantised = reader.Read(bits);
            components[c] = (float)((double)quantised / ((double)BitMask(bits) * 0.5) - 1.0);
            sum += components[c] * components[c];
        }
        // Three quantised components can square to more than 1: the fourth is then 0, not NaN.
        const float rest = 1.0f - sum;
        components[largest] = rest > 0.0f ? std::sqrt(rest) : 0.0f;
        if ((flag & 4) != 0)
            components[largest] = -components[largest];
        data[i] = Quaternionf(components[0], components[1], components[2], components[3]);
    }
    return true;
}

bool PackedQuatVector::IsConsistent() const
{
    return m_Data.size() >= (uint64_t)m_NumItems * 4;
}

void PackedQuatVector::Clear()
{
    m_NumItems = 0;
    m_Data.clear_dealloc();
}
