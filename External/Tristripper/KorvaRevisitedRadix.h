// RadixSorter: least-significant-byte radix sort that returns the ascending order as ranks
// (indices into the input) and starts each sort from the previous order, so chained sorts of
// the same count refine it: sorting by key b after key a orders by b, then a.
#pragma once

#include <cstdint>

class RadixSorter
{
public:
    RadixSorter() = default;
    ~RadixSorter();
    RadixSorter(const RadixSorter&) = delete;
    RadixSorter& operator=(const RadixSorter&) = delete;

    // signedValues: the values are compared as two's-complement integers.
    RadixSorter& Sort(const uint32_t* input, uint32_t count, bool signedValues = true);
    RadixSorter& Sort(const float* input, uint32_t count);
    RadixSorter& ResetIndices();

    const uint32_t* GetRanks() const { return m_Ranks; }

private:
    // Returns false when the data are already in order in the current ranks (no pass needed).
    bool CreateHistograms(const uint32_t* input, uint32_t count, bool signedValues, bool floatValues);
    bool Resize(uint32_t count);
    // One pass in byte order: the buckets of the byte laid out from 0 by counts, then the ranks
    // moved into them, in their order, by byte `pass` of each value.
    void SortPassByByte(const uint8_t* bytes, const uint32_t* counts, int pass, uint32_t count);
    // The ranks moved, in their order, into the buckets of byte `pass` of each value, the
    // buckets starting at m_Offset; the rank arrays then swap.
    void ScatterByByte(const uint8_t* bytes, int pass, uint32_t count);

    uint32_t m_Histogram[4 * 256];
    uint32_t m_Offset[256];
    uint32_t m_CurrentSize = 0;
    // Count of the last sort: a sort of another count starts from 0, 1, 2, … rather than from
    // ranks that could name entries past the end of the new input.
    uint32_t m_LastCount = 0;
    uint32_t* m_Ranks = nullptr;
    uint32_t* m_Ranks2 = nullptr;
};
