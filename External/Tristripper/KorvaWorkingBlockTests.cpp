#include "External/Tristripper/KorvaWorkingBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

// The joined strip grows through these blocks from a few kilobytes to past the huge-page sizes
// and must keep every index on the way, whichever kind of block it lies in.
TEST(KorvaWorkingBlock, GrowingAndShrinkingKeepsTheBytesAcrossBlockKinds)
{
    const size_t sizes[] = { 4096, (size_t)3 << 20, (size_t)9 << 20, (size_t)40 << 20, (size_t)5 << 20, 1024 };
    size_t kept = 0;
    uint32_t* block = static_cast<uint32_t*>(Korva::AllocateWorkingBlock(sizes[0]));
    ASSERT_NE(block, nullptr);
    for (size_t step = 0; step < sizeof(sizes) / sizeof(sizes[0]); ++step)
    {
        if (step > 0)
        {
            block = static_cast<uint32_t*>(Korva::ReallocateWorkingBlock(block, sizes[step]));
            ASSERT_NE(block, nullptr) << "step " << step;
        }
        const size_t words = sizes[step] / sizeof(uint32_t);
        for (size_t i = 0; i < std::min(kept, words); ++i)
            ASSERT_EQ(block[i], (uint32_t)(i * 2654435761u)) << "step " << step << ", word " << i;
        for (size_t i = std::min(kept, words); i < words; ++i)
            block[i] = (uint32_t)(i * 2654435761u);
        kept = words;
    }
    Korva::FreeWorkingBlock(block);
    Korva::FreeWorkingBlock(nullptr);
}
