// dynamic_bitset: a growable set of bits kept as 64-bit words under a memory label; bit k is bit
// k mod 64 of word k / 64. Users that scan many bits at once read the words directly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"

class dynamic_bitset
{
public:
    typedef uint64_t block_type;
    static constexpr size_t kBitsPerBlock = 64;

    explicit dynamic_bitset(const MemLabelId& label = MemLabelId(kMemDynamicArrayId)) : m_Blocks(label) {}

    // New bits take the given value; the bits past the size in the last word stay clear.
    void resize(size_t bitCount, bool value = false)
    {
        const size_t oldCount = m_BitCount;
        m_Blocks.resize_initialized((bitCount + kBitsPerBlock - 1) / kBitsPerBlock, 0);
        m_BitCount = bitCount;
        if (value)
        {
            for (size_t bit = oldCount; bit < bitCount; ++bit)
                set(bit);
        }
        ClearUnusedBits();
    }

    size_t size() const { return m_BitCount; }
    size_t num_blocks() const { return m_Blocks.size(); }
    block_type* blocks() { return m_Blocks.data(); }
    const block_type* blocks() const { return m_Blocks.data(); }

    // Bit access: the caller keeps the index below size().
    bool test(size_t bit) const { return (m_Blocks[bit / kBitsPerBlock] & Mask(bit)) != 0; }
    void set(size_t bit) { m_Blocks[bit / kBitsPerBlock] |= Mask(bit); }
    void reset(size_t bit) { m_Blocks[bit / kBitsPerBlock] &= ~Mask(bit); }
    // Clears every bit.
    void reset()
    {
        for (block_type& block : m_Blocks)
            block = 0;
    }

    bool any() const
    {
        for (block_type block : m_Blocks)
            if (block != 0)
                return true;
        return false;
    }

    size_t count() const
    {
        size_t total = 0;
        for (block_type block : m_Blocks)
            total += (size_t)__builtin_popcountll(block);
        return total;
    }

private:
    static block_type Mask(size_t bit) { return (block_type)1 << (bit % kBitsPerBlock); }

    void ClearUnusedBits()
    {
        const size_t used = m_BitCount % kBitsPerBlock;
        if (used != 0)
            m_Blocks.back() &= ((block_type)1 << used) - 1;
    }

    dynamic_array<block_type> m_Blocks;
    size_t m_BitCount = 0;
};
