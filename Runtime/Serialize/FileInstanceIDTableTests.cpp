// Tests of a file's table of instance IDs: every local ID, dense or not, negative or huge, finds
// the ID it was given, in any order of insertion and removal, and is listed in ascending order.
#include "Runtime/Serialize/FileInstanceIDTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace
{
std::vector<std::pair<int32_t, int32_t> > Entries(const FileInstanceIDTable& table)
{
    std::vector<std::pair<int32_t, int32_t> > entries;
    table.ForEach([&entries](int32_t localID, int32_t instanceID) { entries.emplace_back(localID, instanceID); });
    return entries;
}

// Checks the table against a model of what it holds.
void ExpectSame(const FileInstanceIDTable& table, const std::map<int32_t, int32_t>& model, const char* name)
{
    EXPECT_EQ(table.Size(), model.size()) << name;
    EXPECT_EQ(Entries(table), (std::vector<std::pair<int32_t, int32_t> >(model.begin(), model.end()))) << name;
    for (const std::pair<const int32_t, int32_t>& entry : model)
        EXPECT_EQ(table.Find(entry.first), entry.second) << name << " local ID " << entry.first;
}
}

TEST(FileInstanceIDTable, EveryLocalIDFindsItsIDInAnyOrder)
{
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    const int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case
    {
        const char* name;
        std::vector<int32_t> localIDs;
    };
    std::vector<int32_t> ascending, descending, sparseThenDense;
    for (int32_t i = 1; i <= 3000; ++i)
        ascending.push_back(i);
    descending.assign(ascending.rbegin(), ascending.rend());
    // IDs far apart first (they go to the map), then the run that fills the gaps below them.
    sparseThenDense = { 2500, 900, 5000000 };
    for (int32_t i = 0; i < 2600; ++i)
        if (i != 900 && i != 2500)
            sparseThenDense.push_back(i);
    const Case cases[] = {
        { "a file's object table, ascending", ascending },
        { "the same, descending", descending },
        { "sparse IDs later covered by the array", sparseThenDense },
        { "negative, zero and the extremes", { -5, 0, kMax, kMin, 7, -1, kMax - 1 } },
        { "every other ID", { 2, 4, 6, 8, 10, 12, 14, 16, 200, 198, 196 } },
    };
    for (const Case& c : cases)
    {
        FileInstanceIDTable table;
        std::map<int32_t, int32_t> model;
        int32_t next = 10000;
        for (int32_t localID : c.localIDs)
        {
            EXPECT_EQ(table.Find(localID), 0) << c.name << " local ID " << localID;
            next += 2;
            table.Insert(localID, next);
            model[localID] = next;
        }
        ExpectSame(table, model, c.name);
        EXPECT_EQ(table.Find(3001), 0) << c.name;
        EXPECT_EQ(table.Find(-2), 0) << c.name;
    }
}

TEST(FileInstanceIDTable, ErasedIDsAreGoneAndTheRestStay)
{
    FileInstanceIDTable table;
    std::map<int32_t, int32_t> model;
    for (int32_t localID : { 1, 2, 3, 4, 5, -3, 1000000 })
    {
        table.Insert(localID, 100 + 2 * localID);
        model[localID] = 100 + 2 * localID;
    }
    for (int32_t localID : { 2, -3, 1000000 })
    {
        EXPECT_TRUE(table.Erase(localID)) << localID;
        model.erase(localID);
        EXPECT_FALSE(table.Erase(localID)) << localID;
    }
    EXPECT_FALSE(table.Erase(77));
    ExpectSame(table, model, "after erasing");
    // An erased local ID may be given an ID again.
    table.Insert(2, 900);
    model[2] = 900;
    ExpectSame(table, model, "given again");

    table.Clear();
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Find(1), 0);
    EXPECT_TRUE(Entries(table).empty());
    table.Insert(1, 4);
    EXPECT_EQ(table.Find(1), 4);
}
