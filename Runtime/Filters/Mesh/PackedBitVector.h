// Bit-packed vectors: floats quantised between their smallest and largest value, unsigned
// integers at the bit width of their largest value, and unit rotations in 32 bits each. All keep
// their values in one byte array read as a little-endian bit stream; compressed meshes and
// compressed rotation curves are made of them.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"

class Quaternionf;

struct PackedFloatVector
{
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    uint8_t m_BitSize = 0;
    dynamic_array<uint8_t> m_Data;

    // Packs chunkCount chunks of itemsPerChunk consecutive floats, each chunk chunkStride bytes
    // after the previous one. With adjustBitSize the bits follow the range's size: a range of 4
    // takes two more bits than a range of 1.
    void PackFloats(const float* data, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize, bool adjustBitSize);
    // Writes chunkCount chunks (-1: every item) from item firstItem on. False, with nothing
    // written, when the vector does not hold those items or its data is not whole.
    bool UnpackFloats(float* data, int itemsPerChunk, int chunkStride, int firstItem = 0, int chunkCount = -1) const;
    // The bit size is at most 32 and the bytes hold every item.
    bool IsConsistent() const;
    void Clear();

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

struct PackedIntVector
{
    uint32_t m_NumItems = 0;
    uint8_t m_BitSize = 0;
    dynamic_array<uint8_t> m_Data;

    void PackInts(const uint32_t* data, int count);
    void PackInts(const uint16_t* data, int count);
    // Writes all m_NumItems values; false, with nothing written, when the data is not whole.
    bool UnpackInts(uint32_t* data) const;
    bool IsConsistent() const;
    void Clear();

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

struct PackedQuatVector
{
    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data;

    void PackQuats(const Quaternionf* data, int count);
    // Writes all m_NumItems rotations; false, with nothing written, when the data is not whole.
    bool UnpackQuats(Quaternionf* data) const;
    bool IsConsistent() const;
    void Clear();

    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Align();
    }
};
