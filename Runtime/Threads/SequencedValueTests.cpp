// Tests of SequencedValue: readers on other threads never see a value that mixes two writes.
#include "Runtime/Threads/SequencedValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Every word of a whole write holds the same number.
struct FourWords
{
    uint32_t words[4];
};

FourWords Filled(uint32_t value)
{
    return FourWords { { value, value, value, value } };
}
}

TEST(SequencedValue, ReadersOnOtherThreadsSeeOnlyWholeWritesInTheirOrder)
{
    // Starts at 0, the same number the readers begin with in last, so a read before the first
    // write counts neither as torn nor as backwards.
    SequencedValue<FourWords> value(Filled(0));
    const uint32_t kWrites = 20000;
    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 };
    std::atomic<int> backwards { 0 };
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
    {
        readers.emplace_back([&]() {
            uint32_t last = 0;
            while (!done.load())
            {
                const FourWords read = value.Load();
                if (read.words[1] != read.words[0] || read.words[2] != read.words[0] || read.words[3] != read.words[0])
                    torn.fetch_add(1);
                // Reading the same number again is fine, and so is skipping some: after 7, both 7
                // and 9 pass, while 6 counts as backwards.
                if (read.words[0] < last)
                    backwards.fetch_add(1);
                last = read.words[0];
            }
        });
    }
    // This thread is the only writer, as Store requires.
    for (uint32_t i = 1; i <= kWrites; ++i)
        value.Store(Filled(i));
    // Has to come before the joins, since the readers loop until they see it.
    done.store(true);
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(backwards.load(), 0);
    EXPECT_EQ(value.Load().words[3], kWrites);
}
