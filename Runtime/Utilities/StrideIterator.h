// StrideIterator: a typed pointer that steps by a byte stride, so one channel of interleaved
// vertex data can be walked in place as if it were a plain array of that type.
#pragma once

#include <cstddef>
#include <cstdint>

template<class T>
class StrideIterator
{
public:
    StrideIterator() : m_Pointer(nullptr), m_Stride(0) {}
    StrideIterator(void* pointer, size_t stride) : m_Pointer(static_cast<uint8_t*>(pointer)), m_Stride(stride) {}

    T& operator*() const { return *reinterpret_cast<T*>(m_Pointer); }
    T* operator->() const { return reinterpret_cast<T*>(m_Pointer); }
    T& operator[](size_t index) const { return *reinterpret_cast<T*>(m_Pointer + index * m_Stride); }

    StrideIterator& operator++()
    {
        m_Pointer += m_Stride;
        return *this;
    }
    StrideIterator operator+(size_t count) const { return StrideIterator(m_Pointer + count * m_Stride, m_Stride); }

    bool operator==(const StrideIterator& other) const { return m_Pointer == other.m_Pointer; }
    bool operator!=(const StrideIterator& other) const { return m_Pointer != other.m_Pointer; }

    // Null for an absent channel.
    uint8_t* GetPointer() const { return m_Pointer; }
    size_t GetStride() const { return m_Stride; }

private:
    uint8_t* m_Pointer;
    size_t m_Stride;
};
