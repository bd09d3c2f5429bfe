// CustomArray: a growable byte array made of chained blocks, each twice the size of the one
// before, so appending never moves what is stored; Collapse copies everything into one buffer.
#pragma once

#include <cstdint>
#include <cstring>

class CustomArray
{
public:
    struct CustomCell
    {
        CustomCell* next;
        uint8_t* data;
        uint32_t used;
        uint32_t capacity;
    };

    explicit CustomArray(uint32_t startSize = 4096);
    ~CustomArray();
    CustomArray(const CustomArray&) = delete;
    CustomArray& operator=(const CustomArray&) = delete;

    // Inline: the stripper stores every strip index through it.
    CustomArray& StoreU32(uint32_t value)
    {
        if (m_Last->capacity - m_Last->used < sizeof(value))
            CheckArray(sizeof(value));
        std::memcpy(m_Last->data + m_Last->used, &value, sizeof(value));
        m_Last->used += sizeof(value);
        return *this;
    }
    // Null: into a buffer the array owns (the previous one is freed); else into destination.
    void* Collapse(void* destination = nullptr);
    uint32_t GetOffset() const;

    // Chains a new block when the last one cannot take bytesNeeded more bytes.
    CustomArray& CheckArray(uint32_t bytesNeeded);
    // A block twice as large as previous, or of size bytes when there is none.
    CustomArray& NewBlock(CustomCell* previous, uint32_t size);

private:
    CustomCell* m_First = nullptr;
    CustomCell* m_Last = nullptr;
    void* m_Collapsed = nullptr;
};
