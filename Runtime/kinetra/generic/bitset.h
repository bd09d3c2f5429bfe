// kinetra::bitset: N bits in ⌈N/32⌉ 32-bit words, bit i being bit (i mod 32) of word i / 32; the
// bits at N and above stay 0. Its one stored instance is the human pose mask.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/SerializeUtility.h"

namespace kinetra
{
// The human pose mask: bit 0 the root transform, bit m + 1 body muscle m (52), bits 53 to 56 the
// IK goals (left foot, right foot, left hand, right hand), bit 57 the left hand's fingers, bit 58
// the right hand's. Layers and every masked human pose operation take one.
enum
{
    kMaskRootIndex = 0,
    kMaskDoFStartIndex = 1,
    kMaskGoalStartIndex = 53,
    kMaskLeftHand = 57,
    kMaskRightHand = 58,
    kHumanPoseMaskBitCount = 59
};

template<size_t N>
struct BitsetTypeName { static const char* Get() { return "bitset"; } };
// The one stored bit set.
template<>
struct BitsetTypeName<kHumanPoseMaskBitCount> { static const char* Get() { return "HumanPoseMask"; } };

template<size_t N>
class bitset
{
public:
    enum { kWordCount = (N + 31) / 32 };
    static_assert(N > 0 && kWordCount <= 8, "a bit set of 1 to 256 bits");

    bitset() = default;

    bool test(size_t index) const { return index < N && (m_Words[index / 32] & (1u << (index % 32))) != 0; }
    void set(size_t index, bool value = true)
    {
        if (index >= N)
            return;
        const uint32_t bit = 1u << (index % 32);
        m_Words[index / 32] = value ? (m_Words[index / 32] | bit) : (m_Words[index / 32] & ~bit);
    }
    void reset(size_t index) { set(index, false); }
    // Every bit below N.
    void set()
    {
        for (size_t i = 0; i < kWordCount; ++i)
            m_Words[i] = 0xFFFFFFFFu;
        m_Words[kWordCount - 1] &= LastWordBits();
    }
    void reset()
    {
        for (size_t i = 0; i < kWordCount; ++i)
            m_Words[i] = 0;
    }
    size_t size() const { return N; }
    uint32_t word(size_t index) const { return m_Words[index]; }

    bitset& operator&=(const bitset& other)
    {
        for (size_t i = 0; i < kWordCount; ++i)
            m_Words[i] &= other.m_Words[i];
        return *this;
    }
    bitset& operator|=(const bitset& other)
    {
        for (size_t i = 0; i < kWordCount; ++i)
            m_Words[i] |= other.m_Words[i];
        return *this;
    }
    bitset operator~() const
    {
        bitset result;
        for (size_t i = 0; i < kWordCount; ++i)
            result.m_Words[i] = ~m_Words[i];
        result.m_Words[kWordCount - 1] &= LastWordBits();
        return result;
    }
    bool operator==(const bitset& other) const
    {
        for (size_t i = 0; i < kWordCount; ++i)
            if (m_Words[i] != other.m_Words[i])
                return false;
        return true;
    }

    static const char* GetTypeString() { return BitsetTypeName<N>::Get(); }
    // Stored as its words, "word0", "word1" and so on. Bits at N and above read from data are
    // cleared, so they stay 0 whatever was stored.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kWordNames[] = { "word0", "word1", "word2", "word3", "word4", "word5", "word6", "word7" };
        for (size_t i = 0; i < kWordCount; ++i)
            transfer.Transfer(m_Words[i], kWordNames[i]);
        m_Words[kWordCount - 1] &= LastWordBits();
    }

private:
    static constexpr uint32_t LastWordBits() { return N % 32 == 0 ? 0xFFFFFFFFu : (1u << (N % 32)) - 1; }

    uint32_t m_Words[kWordCount] = {};
};

template<size_t N>
inline bitset<N> operator&(bitset<N> a, const bitset<N>& b) { return a &= b; }
template<size_t N>
inline bitset<N> operator|(bitset<N> a, const bitset<N>& b) { return a |= b; }

typedef bitset<kHumanPoseMaskBitCount> HumanPoseMask;
}
