// The key name tables: the names of the codes, the lookups both ways over every named code, and
// tables that come out the same when built again, or destroyed and made anew.
#include "Runtime/Input/KeyCodes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
class KeyNames : public testing::Test
{
protected:
    void SetUp() override { CreateKeyNameTables(); }
    void TearDown() override { DestroyKeyNameTables(); }
};

std::map<int, std::string> AllNames()
{
    std::map<int, std::string> names;
    for (int code = -5; code < kKeyCodeCount + 5; ++code)
    {
        const KorvaStr name = KeyToString(code);
        if (!name.empty())
            names[code] = std::string(name.c_str());
    }
    return names;
}
}

TEST_F(KeyNames, LookupsOfNamedAndUnnamedCodes)
{
    struct Row
    {
        const char* name;
        int code;
    };
    const Row rows[] = {
        { "space", 32 }, { "\"", 34 }, { "a", 97 }, { "z", 122 }, { "\\", 92 }, { "delete", 127 },
        { "world 0", 160 }, { "world 95", 255 }, { "[0]", 256 }, { "[+]", 270 }, { "equals", 272 },
        { "page down", 281 }, { "f1", 282 }, { "f5", 286 }, { "f15", 296 }, { "numlock", 300 },
        { "left cmd", 310 }, { "undo", 322 }, { "mouse 0", 323 }, { "mouse 6", 329 },
        { "joystick button 0", 330 }, { "joystick button 3", 333 }, { "joystick button 19", 349 },
        { "joystick 1 button 0", 350 }, { "joystick 2 button 3", 373 }, { "joystick 11 button 19", 569 },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StringToKey(row.name), row.code);
        EXPECT_EQ(std::string(KeyToString(row.code).c_str()), row.name);
    }

    // Names are exact and lower case; joystick 0 has only the any-joystick form.
    for (const char* unknown : { "A", "Space", "", "joystick 0 button 3", "joystick 12 button 0", "mouse 7", "f16", "space " })
        EXPECT_EQ(StringToKey(unknown), 0) << unknown;
    for (int unnamed : { -1, 0, 1, 10, 37, 65, 90, 123, 128, 159, 297, 298, 299, 570, 100000 })
        EXPECT_TRUE(KeyToString(unnamed).empty()) << unnamed;
}

TEST_F(KeyNames, AreInverseOnAllNamedCodes)
{
    const std::map<int, std::string> names = AllNames();
    EXPECT_EQ(names.size(), 478u);
    for (const auto& entry : names)
        EXPECT_EQ(StringToKey(entry.second), entry.first) << entry.second;
}

TEST_F(KeyNames, TablesComeOutTheSameWhenBuiltAgainOrRemade)
{
    const std::map<int, std::string> first = AllNames();
    SetupKeyNameMapping();
    EXPECT_EQ(AllNames(), first);
    // A clean-up and a new set-up (the class initialised again) fill the new tables too.
    DestroyKeyNameTables();
    EXPECT_TRUE(KeyToString(97).empty());
    EXPECT_EQ(StringToKey("a"), 0);
    CreateKeyNameTables();
    EXPECT_EQ(AllNames(), first);
}
