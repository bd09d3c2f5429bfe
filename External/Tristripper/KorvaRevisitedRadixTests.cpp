/*
 * Checks the radix sorter against the standard library on random data, and on small inputs with
 * orders worked out by hand. Integer sorts must reproduce the exact ranks of a stable sort, while
 * float sorts are checked for ascending values. The last two tests reuse one sorter, since its
 * ranks carry over between sorts of equal count and start afresh when the count changes.
 */
#include "External/Tristripper/KorvaRevisitedRadix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace
{
    // Sorts indices instead of values, so the result compares directly with the sorter's ranks,
    // including the order of equal values.
    template<typename T, typename Less>
    std::vector<uint32_t> StableOrder(const std::vector<T>& values, Less less)
    {
        std::vector<uint32_t> order(values.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return less(values[a], values[b]); });
        return order;
    }

    std::vector<uint32_t> Ranks(const RadixSorter& sorter, size_t count)
    {
        return std::vector<uint32_t>(sorter.GetRanks(), sorter.GetRanks() + count);
    }
}

TEST(RadixSorter, MatchesStableSortForUnsignedSignedAndFloatValues)
{
    // The fixed seed gives the same inputs on each run.
    std::mt19937 random(5);
    for (int round = 0; round < 20; ++round)
    {
        const size_t count = 1 + random() % 3000;
        // Few distinct values in some rounds so that stability shows.
        const uint32_t mask = round % 2 ? 0xFFFFFFFFu : 0x8000000Fu;
        std::vector<uint32_t> values(count);
        std::vector<float> floats(count);
        for (size_t i = 0; i < count; ++i)
        {
            values[i] = random() & mask;
            // The cast to int comes before the subtraction, which would otherwise wrap in unsigned
            // arithmetic instead of going below zero.
            floats[i] = (float)((int)(random() % 2001) - 1000) * (round % 2 ? 0.37f : 1.0f);
        }

        RadixSorter unsignedSorter;
        unsignedSorter.Sort(values.data(), (uint32_t)count, false);
        EXPECT_EQ(Ranks(unsignedSorter, count), StableOrder(values, [](uint32_t a, uint32_t b) { return a < b; })) << "unsigned, round " << round;

        RadixSorter signedSorter;
        signedSorter.Sort(values.data(), (uint32_t)count, true);
        // The same bits as in the unsigned check, but values with the top bit set must now come
        // first instead of last.
        EXPECT_EQ(Ranks(signedSorter, count), StableOrder(values, [](uint32_t a, uint32_t b) { return (int32_t)a < (int32_t)b; })) << "signed, round " << round;

        RadixSorter floatSorter;
        floatSorter.Sort(floats.data(), (uint32_t)count);
        const std::vector<uint32_t> ranks = Ranks(floatSorter, count);
        for (size_t i = 1; i < count; ++i)
            ASSERT_LE(floats[ranks[i - 1]], floats[ranks[i]]) << "float, round " << round << ", position " << i;
    }
}

TEST(RadixSorter, SmallCases)
{
    RadixSorter sorter;
    const uint32_t signedValues[] = { 0, 0xFFFFFFFFu };
    sorter.Sort(signedValues, 2, true);
    EXPECT_EQ(Ranks(sorter, 2), (std::vector<uint32_t>{ 1, 0 })) << "-1 before 0";

    const std::vector<std::vector<float>> floatCases = { { 3.5f, -1.0f, 0.0f, -2.0f }, { -1.0f, -2.0f }, { -2.0f, 3.5f, -1.0f, 0.0f } };
    for (const std::vector<float>& values : floatCases)
    {
        RadixSorter floatSorter;
        floatSorter.Sort(values.data(), (uint32_t)values.size());
        const std::vector<uint32_t> ranks = Ranks(floatSorter, values.size());
        std::vector<float> sorted;
        for (uint32_t rank : ranks)
            sorted.push_back(values[rank]);
        EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end())) << values.size() << " values";
    }

    // Sort returns before it allocates, so the ranks stay null.
    RadixSorter empty;
    empty.Sort(static_cast<const uint32_t*>(nullptr), 0);
    EXPECT_EQ(empty.GetRanks(), nullptr);
}

TEST(RadixSorter, ChainedSortsOrderBySecondKeyThenFirst)
{
    const std::vector<uint32_t> first = { 3, 1, 2, 1, 3, 2 };
    const std::vector<uint32_t> second = { 1, 0, 1, 1, 0, 0 };
    RadixSorter sorter;
    sorter.Sort(first.data(), 6).Sort(second.data(), 6);
    // The first sort gives 1, 3, 2, 5, 0, 4. The second takes the entries with key 0 in that order
    // (1, 5, 4), then those with key 1 (3, 2, 0).
    EXPECT_EQ(Ranks(sorter, 6), (std::vector<uint32_t>{ 1, 5, 4, 3, 2, 0 }));
}

TEST(RadixSorter, SortOfAnotherCountStartsFromInputOrder)
{
    // A shorter sort after a longer one must not start from ranks naming entries past its end.
    const std::vector<uint32_t> longer = { 9, 8, 7, 6, 5, 4, 3, 2 };
    const std::vector<uint32_t> shorter = { 2, 1, 2 };
    RadixSorter sorter;
    // Leaves the ranks at 7 down to 0, so the next sort would begin with 7, 6, 5 if they were
    // kept.
    sorter.Sort(longer.data(), 8);
    sorter.Sort(shorter.data(), 3);
    EXPECT_EQ(Ranks(sorter, 3), (std::vector<uint32_t>{ 1, 0, 2 }));
}
