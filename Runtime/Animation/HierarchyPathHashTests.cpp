// Path hashes of a hierarchy against zlib's CRC-32 of the whole "/"-joined path text.
#include "Runtime/Animation/HierarchyPathHash.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

namespace
{
uint32_t ZlibPathCRC(const std::string& text)
{
    return (uint32_t)crc32(0L, reinterpret_cast<const Bytef*>(text.data()), (uInt)text.size());
}
}

TEST(HierarchyPathHash, PathIDIsTheCRCOfTheJoinedPath)
{
    const kinetra::crc32 root;
    EXPECT_EQ(root.Checksum(), 0u);
    // The empty path stays empty: no separator is fed before the first name.
    EXPECT_EQ(AppendPathToHash(root, "").GetRegister(), 0xFFFFFFFFu);

    const kinetra::crc32 hips = AppendPathToHash(root, "Hips");
    EXPECT_EQ(hips.Checksum(), ZlibPathCRC("Hips"));
    EXPECT_EQ(hips.Checksum(), kinetra::processCRC32("Hips"));
    EXPECT_EQ(~AppendPathToHash(kinetra::crc32(0xFFFFFFFFu), "Hips").GetRegister(), kinetra::processCRC32("Hips"));

    const kinetra::crc32 spine = AppendPathToHash(hips, "Spine");
    EXPECT_EQ(spine.Checksum(), ZlibPathCRC("Hips/Spine"));
    const kinetra::crc32 hand = AppendPathToHash(AppendPathToHash(spine, "Left Arm"), "Hand.L");
    EXPECT_EQ(hand.Checksum(), ZlibPathCRC("Hips/Spine/Left Arm/Hand.L"));
}
