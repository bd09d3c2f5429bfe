// Name-table functions against zlib's CRC-32, and the name helpers on paths of both separators.
#include "Runtime/Animation/KinetraUtility.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace
{
// Tests the name table and the name helpers. ZlibCRC gives an independent checksum, so the IDs are
// checked against zlib and not against the runtime's own CRC code. The table tests cover adding,
// colliding and absent names; the last test runs paths through both file name helpers.
uint32_t ZlibCRC(const char* text, size_t length)
{
    return (uint32_t)crc32(0L, reinterpret_cast<const Bytef*>(text), (uInt)length);
}
}

TEST(KinetraUtility, ProccessStringAddsUnderTheCRCAndKeepsTheFirstName)
{
    TOSVector table;
    EXPECT_EQ(ProccessString(table, ""), 0u);
    ASSERT_EQ(table.count(0u), 1u);
    EXPECT_EQ(table[0u], "");

    const uint32_t hips = ProccessString(table, "Hips");
    EXPECT_EQ(hips, ZlibCRC("Hips", 4));
    EXPECT_EQ(FindString(table, hips), "Hips");

    // "plumless" and "buckeroo" share one CRC-32: the second keeps the first's text.
    ASSERT_EQ(ZlibCRC("plumless", 8), ZlibCRC("buckeroo", 8));
    const uint32_t first = ProccessString(table, "plumless");
    EXPECT_EQ(ProccessString(table, "buckeroo"), first);
    EXPECT_EQ(FindString(table, first), "plumless");
    // Four names were added so far, but the colliding one made no entry.
    EXPECT_EQ(table.size(), 3u);

    // The ID stops at the first NUL.
    const KorvaStr withNul("Hips\0Spine", 10);
    EXPECT_EQ(ProccessString(table, withNul), hips);
}

TEST(KinetraUtility, FindStringOfAnAbsentIDIsEmpty)
{
    TOSVector table;
    EXPECT_EQ(FindString(table, 0u), "");
    ProccessString(table, "Run");
    // Asked again now that the table has an entry, so a miss is also tested on a filled table.
    EXPECT_EQ(FindString(table, 0u), "");
    EXPECT_EQ(FindString(table, 12345u), "");
}

TEST(KinetraUtility, NameHelpers)
{
    EXPECT_EQ(BuildTransitionName("Idle", "Run"), "Idle -> Run");

    struct Case
    {
        const char* path;
        const char* fileName;
        const char* fileNameNoExt;
    };
    // "Anim.old/Run" shows that a dot in a directory is not taken for an extension.
    const Case cases[] = {
        { "Assets\\Characters\\Hero.fbx", "Hero.fbx", "Hero" },
        { "/Walk", "Walk", "Walk" },
        { "//Walk", "Walk", "Walk" },
        { "Walk", "Walk", "Walk" },
        { "Anim/Run.anim", "Run.anim", "Run" },
        { "Anim.old/Run", "Run", "Run" },
        { "", "", "" },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(FileNameNoExt(c.path), c.fileNameNoExt) << c.path;
    }
}
