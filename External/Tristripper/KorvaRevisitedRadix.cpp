// Radix sorter of the triangle stripper: one histogram pass for all four bytes, early exits
// for data already in order and for bytes that are the same in every value.
#include "External/Tristripper/KorvaRevisitedRadix.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>
#include <utility>

RadixSorter::~RadixSorter()
{
    KORVA_FREE(kMemGeometry, m_Ranks);
    KORVA_FREE(kMemGeometry, m_Ranks2);
}

RadixSorter& RadixSorter::ResetIndices()
{
    // Fills the whole capacity rather than the last count, so a later sort of any count that fits
    // finds valid ranks.
    for (uint32_t i = 0; i < m_CurrentSize; ++i)
        m_Ranks[i] = i;
    return *this;
}

// Decides whether the previous order survives: the same count keeps it, while growth or another
// count goes back to input order. After 8 values, a sort of 3 resets the ranks, and a second sort
// of 3 refines them.
bool RadixSorter::Resize(uint32_t count)
{
    if (count > m_CurrentSize)
    {
        KORVA_FREE(kMemGeometry, m_Ranks);
        KORVA_FREE(kMemGeometry, m_Ranks2);
        m_Ranks = static_cast<uint32_t*>(KORVA_MALLOC(kMemGeometry, sizeof(uint32_t) * count));
        m_Ranks2 = static_cast<uint32_t*>(KORVA_MALLOC(kMemGeometry, sizeof(uint32_t) * count));
        m_CurrentSize = count;
        ResetIndices();
    }
    else if (count != m_LastCount)
    {
        ResetIndices();
    }
    m_LastCount = count;
    return true;
}

// How often each byte value occurs does not depend on the order, so histograms from one read serve
// all four passes. They are complete before the order check, which may return early.
bool RadixSorter::CreateHistograms(const uint32_t* input, uint32_t count, bool signedValues, bool floatValues)
{
    std::memset(m_Histogram, 0, sizeof(m_Histogram));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(input);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t value;
        std::memcpy(&value, bytes + i * 4, 4);
        m_Histogram[value & 0xFF]++;
        m_Histogram[256 + ((value >> 8) & 0xFF)]++;
        m_Histogram[512 + ((value >> 16) & 0xFF)]++;
        m_Histogram[768 + (value >> 24)]++;
    }

    for (uint32_t i = 1; i < count; ++i)
    {
        // Neighbours are compared through the ranks, so equal values count as in order and keep
        // the sequence an earlier sort gave them.
        const uint32_t previous = input[m_Ranks[i - 1]];
        const uint32_t current = input[m_Ranks[i]];
        bool inOrder;
        if (floatValues)
        {
            float a, b;
            std::memcpy(&a, &previous, 4);
            std::memcpy(&b, &current, 4);
            inOrder = b >= a;
        }
        else if (signedValues)
            inOrder = (int32_t)current >= (int32_t)previous;
        else
            inOrder = current >= previous;
        if (!inOrder)
            return true;
    }
    return false;
}

RadixSorter& RadixSorter::Sort(const uint32_t* input, uint32_t count, bool signedValues)
{
    if (count == 0 || !input)
        return *this;
    // Must come first: the order check in CreateHistograms already reads m_Ranks.
    Resize(count);
    if (!CreateHistograms(input, count, signedValues, false))
        return *this;

    // Top bytes 128 to 255 have the sign bit set, so this count is also the slot where the
    // non-negative values begin.
    uint32_t negativeCount = 0;
    if (signedValues)
        for (int i = 128; i < 256; ++i)
            negativeCount += m_Histogram[768 + i];

    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(input);
    for (int pass = 0; pass < 4; ++pass)
    {
        const uint32_t* counts = m_Histogram + pass * 256;
        // bytes[pass] belongs to the first value. If its bucket holds every value, the byte is the
        // same throughout and a pass would move nothing.
        if (counts[bytes[pass]] == count)
            continue;

        // Negative buckets go in front. For {0, 0xFFFFFFFF} negativeCount is 1, so byte 0 starts
        // at slot 1 and byte 255 at slot 0, giving ranks {1, 0}.
        if (pass == 3 && signedValues)
        {
            m_Offset[0] = negativeCount;
            for (int i = 1; i < 128; ++i)
                m_Offset[i] = m_Offset[i - 1] + counts[i - 1];
            m_Offset[128] = 0;
            for (int i = 129; i < 256; ++i)
                m_Offset[i] = m_Offset[i - 1] + counts[i - 1];
            ScatterByByte(bytes, pass, count);
        }
        else
            SortPassByByte(bytes, counts, pass, count);
    }
    return *this;
}

void RadixSorter::SortPassByByte(const uint8_t* bytes, const uint32_t* counts, int pass, uint32_t count)
{
    m_Offset[0] = 0;
    // Running sum: counts of 2, 0 and 3 for bytes 0, 1 and 2 start their buckets at 0, 2 and 2.
    for (int i = 1; i < 256; ++i)
        m_Offset[i] = m_Offset[i - 1] + counts[i - 1];
    ScatterByByte(bytes, pass, count);
}

void RadixSorter::ScatterByByte(const uint8_t* bytes, int pass, uint32_t count)
{
    // Walking the ranks in order keeps entries with equal bytes in sequence, which preserves the
    // work of the lower passes. The walk advances m_Offset, so it has to be rebuilt before the
    // next pass.
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t id = m_Ranks[i];
        m_Ranks2[m_Offset[bytes[id * 4 + pass]]++] = id;
    }
    std::swap(m_Ranks, m_Ranks2);
}

RadixSorter& RadixSorter::Sort(const float* input, uint32_t count)
{
    if (count == 0 || !input)
        return *this;
    Resize(count);
    const uint32_t* values = reinterpret_cast<const uint32_t*>(input);
    // The check compares as floats because raw bits mislead for negatives: as signed integers
    // -2.0f (0xC0000000) is above -1.0f (0xBF800000).
    if (!CreateHistograms(values, count, true, true))
        return *this;

    uint32_t negativeCount = 0;
    for (int i = 128; i < 256; ++i)
        negativeCount += m_Histogram[768 + i];

    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(input);
    for (int pass = 0; pass < 3; ++pass)
    {
        const uint32_t* counts = m_Histogram + pass * 256;
        if (counts[bytes[pass]] != count)
            SortPassByByte(bytes, counts, pass, count);
    }

    const uint32_t* counts = m_Histogram + 768;
    const uint8_t topByte = bytes[3];
    if (counts[topByte] == count)
    {
        // One shared negative top byte: the lower passes ordered the magnitudes ascending,
        // which for negative values is descending, so the order is turned round.
        if (topByte >= 128)
        {
            for (uint32_t i = 0; i < count; ++i)
                m_Ranks2[i] = m_Ranks[count - 1 - i];
            std::swap(m_Ranks, m_Ranks2);
        }
        return *this;
    }

    // Non-negative values follow all negative ones; negative buckets are laid out from 255 down
    // to 128 and filled from their ends, reversing their magnitude order.
    m_Offset[0] = negativeCount;
    for (int i = 1; i < 128; ++i)
        m_Offset[i] = m_Offset[i - 1] + counts[i - 1];
    // Here an offset is the end of its bucket. For {3.5, -1, 0, -2} the top bytes are 64, 191, 0
    // and 192, so bucket 192 ends at 1, 191 at 2, and byte 0 starts at 2: the ranks become {3, 1,
    // 2, 0}.
    m_Offset[255] = counts[255];
    for (int i = 254; i >= 128; --i)
        m_Offset[i] = m_Offset[i + 1] + counts[i];
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t id = m_Ranks[i];
        const uint8_t radix = bytes[id * 4 + 3];
        if (radix < 128)
            m_Ranks2[m_Offset[radix]++] = id;
        else
            m_Ranks2[--m_Offset[radix]] = id;
    }
    std::swap(m_Ranks, m_Ranks2);
    return *this;
}
