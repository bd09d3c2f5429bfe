// MemoryStream: reads bounded by the bytes stored, stores that grow the buffer by 4096 bytes or
// by twice a larger store.
#include "Runtime/Dynamics/MemoryStream.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
const NxU32 kMemoryStreamGrowth = 4096;
const size_t kMemoryStreamAlignment = 16;
}

MemoryStream::MemoryStream(NxU8* buffer, NxU32 size)
    : m_OwnsBuffer(buffer == nullptr)
    , m_ReadPosition(0)
    , m_Length(0)
    , m_Capacity(size)
    , m_Buffer(buffer)
{
    // Bytes handed in are there to be read.
    if (buffer != nullptr)
        m_Length = size;
    else if (size != 0)
        m_Buffer = static_cast<NxU8*>(KORVA_MALLOC_ALIGNED(kMemFile, size, kMemoryStreamAlignment));
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Buffer != nullptr)
        KORVA_FREE(kMemFile, m_Buffer);
}

void MemoryStream::readBuffer(void* destination, NxU32 size) const
{
    // Measured against what was stored, in 64 bits: the bytes past it were never written.
    if ((uint64_t)m_ReadPosition + size > m_Length)
        return;
    if (size != 0)
        std::memcpy(destination, m_Buffer + m_ReadPosition, size);
    m_ReadPosition += size;
}

NxU8 MemoryStream::readByte() const
{
    return ReadValue<NxU8>();
}

NxU16 MemoryStream::readWord() const
{
    return ReadValue<NxU16>();
}

NxU32 MemoryStream::readDword() const
{
    return ReadValue<NxU32>();
}

float MemoryStream::readFloat() const
{
    return ReadValue<float>();
}

double MemoryStream::readDouble() const
{
    return ReadValue<double>();
}

NxStream& MemoryStream::storeBuffer(const void* source, NxU32 size)
{
    // A store that reaches the end of the buffer grows it, even one that would just fill it.
    if ((uint64_t)m_Length + size >= m_Capacity)
    {
        const uint64_t growth = size > kMemoryStreamGrowth ? 2 * (uint64_t)size : kMemoryStreamGrowth;
        // A 32-bit stream cannot hold more; nothing is stored.
        if (m_Capacity + growth > 0xFFFFFFFFu)
            return *this;
        const NxU32 capacity = (NxU32)(m_Capacity + growth);
        NxU8* grown = static_cast<NxU8*>(KORVA_MALLOC_ALIGNED(kMemFile, capacity, kMemoryStreamAlignment));
        if (m_Length != 0)
            std::memcpy(grown, m_Buffer, m_Length);
        if (m_OwnsBuffer && m_Buffer != nullptr)
            KORVA_FREE(kMemFile, m_Buffer);
        m_Buffer = grown;
        m_OwnsBuffer = true;
        m_Capacity = capacity;
    }
    if (size != 0)
        std::memcpy(m_Buffer + m_Length, source, size);
    m_Length += size;
    return *this;
}

NxStream& MemoryStream::storeByte(NxU8 value)
{
    return storeBuffer(&value, sizeof(value));
}

NxStream& MemoryStream::storeWord(NxU16 value)
{
    return storeBuffer(&value, sizeof(value));
}

NxStream& MemoryStream::storeDword(NxU32 value)
{
    return storeBuffer(&value, sizeof(value));
}

NxStream& MemoryStream::storeFloat(float value)
{
    return storeBuffer(&value, sizeof(value));
}

NxStream& MemoryStream::storeDouble(double value)
{
    return storeBuffer(&value, sizeof(value));
}
