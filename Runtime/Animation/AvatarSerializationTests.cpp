// Avatar's stored form: round trips through the writer and the three readers, the placing of the
// constant in one block, the exact bytes of an avatar stored without constant, the name table,
// old layouts written by hand (versions 1 and 2, the old field names) and bad data.
#include "Runtime/Animation/Avatar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Animation/AvatarTestFixture.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/kinetra/human/hand.h"
#include "Runtime/kinetra/human/human.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/DataFileDescription.h"

using namespace avatarasset;
using ObjectTransferTest::AppendFloat;
using ObjectTransferTest::AppendInt;
using ObjectTransferTest::DescribeStored;
using ObjectTransferTest::GenerateObjectTree;
using ObjectTransferTest::ReadWithTree;
using ObjectTransferTest::WriteWith;
using SerializeTest::LogCapture;
using kinetra::animation::AvatarConstant;

// Named, so that the helpers stay apart from those of other tests built in one batch.
namespace avatarstoredform
{
// kSwap picks the byte order of the stream. The avatar is taken by non-const reference because a
// write can change it: null parts of its constant are given default records before they are
// stored.
template<bool kSwap>
std::vector<uint8_t> WriteObject(Avatar& avatar)
{
    return ObjectTransferTest::WriteWith<kSwap>([&avatar](auto& write) { avatar.VirtualRedirectTransfer(write); });
}

// kSwap must be the one the bytes were written with. Tests of bad data ignore the result and judge
// by the log and by what is left in the avatar.
template<bool kSwap>
bool ReadObject(Avatar& avatar, const std::vector<uint8_t>& bytes)
{
    return ObjectTransferTest::ReadWith<kSwap>([&avatar](auto& read) { avatar.VirtualRedirectTransfer(read); }, bytes);
}

// Turns a constant into bytes that can be compared. Pointers are kept as offsets within the blob,
// so two constants of the same content give equal bytes wherever they lie in memory. The result is
// copied out of the temporary container, which ends with this call.
std::vector<uint8_t> BlobOf(const AvatarConstant& constant)
{
    BlobWrite::container_type blob(kMemTempAlloc);
    BlobWrite write(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    write.Transfer(const_cast<AvatarConstant&>(constant), "Base");
    return std::vector<uint8_t>(blob.begin(), blob.end());
}

// Every address the constant reaches, its own included.
void CollectAddresses(const kinetra::skeleton::Skeleton* skeleton, std::vector<const void*>& out)
{
    // A part that is absent adds nothing, not even a null, so positions in the list differ between
    // constants with different parts.
    if (skeleton == nullptr)
        return;
    // The array pointers are added as they are. They can be null for an empty array, so users of
    // the list skip null entries.
    out.insert(out.end(), { skeleton, skeleton->m_Node.Get(), skeleton->m_ID.Get(), skeleton->m_AxesArray.Get() });
}
void CollectAddresses(const kinetra::skeleton::SkeletonPose* pose, std::vector<const void*>& out)
{
    if (pose != nullptr)
        out.insert(out.end(), { pose, pose->m_X.Get() });
}
// Lists the constant's own address first, then those of its records and arrays. The tests hold
// each one that is not null against the bounds of the block the constant should fill. An array
// added to the constant must be added here too, or its placing goes unchecked.
std::vector<const void*> AddressesOf(const AvatarConstant& constant)
{
    std::vector<const void*> out = { &constant, constant.m_SkeletonNameIDArray.Get(), constant.m_HumanSkeletonIndexArray.Get(),
        constant.m_HumanSkeletonReverseIndexArray.Get(), constant.m_RootMotionSkeletonIndexArray.Get() };
    CollectAddresses(constant.m_AvatarSkeleton.Get(), out);
    CollectAddresses(constant.m_AvatarSkeletonPose.Get(), out);
    CollectAddresses(constant.m_DefaultPose.Get(), out);
    CollectAddresses(constant.m_RootMotionSkeleton.Get(), out);
    CollectAddresses(constant.m_RootMotionSkeletonPose.Get(), out);
    // The hands, handles and colliders hang from the human, so they can be reached only when there
    // is one. The human has a skeleton and pose of its own, collected beside those of the avatar.
    if (const kinetra::human::Human* human = constant.m_Human.Get())
    {
        out.insert(out.end(), { human, human->m_LeftHand.Get(), human->m_RightHand.Get(), human->m_Handles.Get(), human->m_ColliderArray.Get() });
        CollectAddresses(human->m_Skeleton.Get(), out);
        CollectAddresses(human->m_SkeletonPose.Get(), out);
    }
    return out;
}

// Gives the byte offset of the first place at or after from where the ints stand in a row, or -1.
// The search moves one byte at a time, so a short pattern could also match across two neighbouring
// values; callers pick ints that are distinctive in their stream.
long FindStoredInts(const std::vector<uint8_t>& bytes, const std::vector<int32_t>& ints, size_t from = 0)
{
    std::vector<uint8_t> pattern;
    for (int32_t value : ints)
        AppendInt(pattern, value);
    // Adding on the left keeps the test right for a pattern longer than the stream: subtracting
    // the sizes would wrap around, as both are unsigned.
    for (size_t i = from; i + pattern.size() <= bytes.size(); ++i)
        if (memcmp(bytes.data() + i, pattern.data(), pattern.size()) == 0)
            return (long)i;
    return -1;
}

// Overwrites four bytes in place, so nothing behind them moves. The value goes in with the
// machine's own byte order, which suits streams written with WriteObject<false>.
void PutStoredInt(std::vector<uint8_t>& bytes, long at, int32_t value)
{
    // Catches the -1 of a failed FindStoredInts before it becomes an address in front of the
    // buffer. The assertion leaves this helper alone; the calling test goes on with unchanged
    // bytes and is marked as failed.
    ASSERT_GE(at, 0);
    memcpy(bytes.data() + at, &value, 4);
}

// Twelve floats, 48 bytes, in three groups of four: zeros for the translation, the unit quaternion
// 0, 0, 0, 1, and ones.
void AppendIdentityXform(std::vector<uint8_t>& bytes)
{
    for (float value : { 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f, 1.f, 1.f })
        AppendFloat(bytes, value);
}

// The constant of older data, in its own field order and with the old names.
template<int kVersion>
struct OldConstant
{
    // The pointers in this struct own nothing. FillOld aims them at the records of a current
    // constant, which must therefore live until the old form has been written.
    OffsetPtr<kinetra::skeleton::Skeleton> m_Skeleton;
    OffsetPtr<kinetra::skeleton::SkeletonPose> m_SkeletonPose;
    OffsetPtr<kinetra::skeleton::SkeletonPose> m_DefaultPose;
    // A count and the pointer after it are transferred as one array, so the two must be set
    // together; 0 with a null pointer is the empty array.
    uint32_t m_SkeletonNameIDCount = 0;
    OffsetPtr<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<kinetra::human::Human> m_Human;
    uint32_t m_HumanSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray;
    // -1 stands for no root motion bone. In version 1 data this index decides whether the
    // conversion makes a root motion skeleton.
    int32_t m_RootMotionBoneIndex = -1;
    // FillOld leaves this at its default, and the conversion test does not compare it.
    math::xform m_RootMotionBoneX;
    // From here on the fields belong to version 2. FillOld sets them for version 1 as well, where
    // Transfer passes them over and they have no effect on the bytes.
    OffsetPtr<kinetra::skeleton::Skeleton> m_RootMotionSkeleton;
    OffsetPtr<kinetra::skeleton::SkeletonPose> m_RootMotionSkeletonPose;
    uint32_t m_RootMotionSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray;

    DECLARE_SERIALIZE(AvatarConstant)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version goes in before the first field. DescribeStored runs this same function, so
        // the layout handed to the reader and the bytes handed to it come from one description.
        transfer.SetVersion(kVersion);
        TRANSFER(m_Skeleton);
        TRANSFER(m_SkeletonPose);
        TRANSFER(m_DefaultPose);
        TRANSFER_BLOB_ARRAY(m_SkeletonNameIDCount, m_SkeletonNameIDArray);
        TRANSFER(m_Human);
        TRANSFER_BLOB_ARRAY(m_HumanSkeletonIndexCount, m_HumanSkeletonIndexArray);
        TRANSFER(m_RootMotionBoneIndex);
        TRANSFER(m_RootMotionBoneX);
        // For version 1 the three fields are missing from the bytes and from the described layout
        // alike, so a root motion skeleton found after such a read was made by the conversion. The
        // condition is a plain if: both versions compile the branch.
        if (kVersion >= 2)
        {
            TRANSFER(m_RootMotionSkeleton);
            TRANSFER(m_RootMotionSkeletonPose);
            TRANSFER_BLOB_ARRAY(m_RootMotionSkeletonIndexCount, m_RootMotionSkeletonIndexArray);
        }
        transfer.Align();
    }
};

template<int kVersion>
struct OldAvatar
{
    // The name is stored with the old form and replaces the one the reading avatar was made with.
    KorvaStr m_Name = "Hero";
    // Stays 0, which Avatar accepts: the size check passes and no block is reserved beforehand, so
    // the records are taken from the avatar's allocator one after another. The conversion tests
    // thus do not depend on a block of the right size.
    uint32_t m_AvatarSize = 0;
    OldConstant<kVersion> m_Avatar;
    TOSVector m_TOS;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order is that of Avatar::Transfer: the name from the base class, the size, the
        // constant, then the name table.
        TRANSFER(m_Name);
        TRANSFER(m_AvatarSize);
        TRANSFER(m_Avatar);
        TRANSFER(m_TOS);
    }
};

// Points the old fields at the current constant's records without copying any. There is no old
// field for the reverse index array of the human skeleton; the conversion has to build it.
template<int kVersion>
void FillOld(OldConstant<kVersion>& old, const AvatarConstant& from)
{
    old.m_Skeleton = from.m_AvatarSkeleton.Get();
    old.m_SkeletonPose = from.m_AvatarSkeletonPose.Get();
    // The avatar skeleton's pose serves as the default pose here and as the root motion pose
    // below. One record is then stored once under each of the three fields, as the stream holds
    // contents and not shared pointers.
    old.m_DefaultPose = from.m_AvatarSkeletonPose.Get();
    old.m_SkeletonNameIDCount = from.m_SkeletonNameIDCount;
    old.m_SkeletonNameIDArray = from.m_SkeletonNameIDArray.Get();
    old.m_Human = from.m_Human.Get();
    old.m_HumanSkeletonIndexCount = from.m_HumanSkeletonIndexCount;
    old.m_HumanSkeletonIndexArray = from.m_HumanSkeletonIndexArray.Get();
    old.m_RootMotionBoneIndex = from.m_RootMotionBoneIndex;
    old.m_RootMotionSkeleton = from.m_RootMotionSkeleton.Get();
    old.m_RootMotionSkeletonPose = from.m_AvatarSkeletonPose.Get();
    old.m_RootMotionSkeletonIndexCount = from.m_RootMotionSkeletonIndexCount;
    old.m_RootMotionSkeletonIndexArray = from.m_RootMotionSkeletonIndexArray.Get();
}

// Every null pointer of the old record gets a default pointee for writing.
template<int kVersion>
bool ReadOld(Avatar& avatar, OldAvatar<kVersion>& old)
{
    // Holds the default records that writing puts in place of null pointers. It must outlive both
    // the write and DescribeStored, which walks the same record afterwards. Since it ends with
    // this function, old is not to be transferred again once ReadOld has returned.
    kinetra::memory::ChainedAllocator defaults(4096);
    const std::vector<uint8_t> bytes = WriteWith<false>([&](auto& write) {
        // The transfer's user data is where records for null pointers are allocated from, so it
        // has to be set before the first field is written.
        write.SetUserData(static_cast<kinetra::memory::Allocator*>(&defaults));
        old.Transfer(write);
    });
    // Describes the bytes by the old record itself, with its own field names and order. The
    // tolerant reader follows this tree, so it meets the old layout and has to convert it.
    const TypeTree tree = DescribeStored(old, "Avatar");
    return ReadWithTree(avatar, tree, bytes);
}
}
using namespace avatarstoredform;

// Runs a humanoid and a generic avatar through each reader and compares the results as blobs,
// which covers the whole constant without naming its fields. The placing of the records is checked
// separately, since equal contents say nothing about where they lie.
TEST_F(AvatarFixture, RoundTripsGiveTheSameConstant)
{
    for (bool humanoid : { true, false })
    {
        Avatar* source = humanoid ? MakeHumanoidAvatar() : MakeGenericAvatar();
        // Writing gives the parts the constant lacks default records; taken in again, the
        // stored size is that of the stored constant.
        WriteObject<false>(*source);
        source->SetAsset(source->GetAsset(), source->GetTOS());
        // Taken after the write and the SetAsset above. Taken earlier, it would hold nulls where a
        // copy that has been read holds default records, and the comparison would fail.
        const std::vector<uint8_t> expected = BlobOf(*source->GetAsset());
        const struct
        {
            const char* name;
            std::function<bool(Avatar&)> read;
        } readers[] = {
            { "plain", [&](Avatar& copy) { return ReadObject<false>(copy, WriteObject<false>(*source)); } },
            { "byte-swapping", [&](Avatar& copy) { return ReadObject<true>(copy, WriteObject<true>(*source)); } },
            { "tolerant", [&](Avatar& copy) { return ReadWithTree(copy, GenerateObjectTree(*source), WriteObject<false>(*source)); } },
            { "tolerant, byte-swapped", [&](Avatar& copy) {
                 // The flag tells the tolerant reader that the data is in the opposite byte order.
                 // The tree is built in memory from the source and is the same for both orders.
                 return ReadWithTree(copy, GenerateObjectTree(*source), WriteObject<true>(*source), kTransferSwapEndian);
             } },
        };
        for (const auto& reader : readers)
        {
            SCOPED_TRACE(std::string(humanoid ? "humanoid, " : "generic, ") + reader.name);
            // Made under another name than the source's, so that the name check below proves the
            // name was read.
            Avatar* copy = MakeAvatar("copy");
            ASSERT_TRUE(reader.read(*copy));
            ASSERT_TRUE(copy->IsValid());
            EXPECT_EQ(copy->IsHuman(), humanoid);
            EXPECT_EQ(std::string(copy->GetName()), source->GetName());
            EXPECT_EQ(copy->GetAvatarSize(), source->GetAvatarSize());
            EXPECT_EQ(copy->GetTOS(), source->GetTOS());
            EXPECT_EQ(BlobOf(*copy->GetAsset()), expected);
            // The stored size equals the blob size: everything landed in the one reserved block.
            const uint8_t* base = reinterpret_cast<const uint8_t*>(copy->GetAsset());
            const std::vector<const void*> addresses = AddressesOf(*copy->GetAsset());
            for (size_t i = 0; i < addresses.size(); ++i)
                if (addresses[i] != nullptr)
                {
                    // The slack of 15 is what the read reserves beyond the stored size for a
                    // 16-byte alignment. With a stored size of 1000 the block has 1015 bytes, and
                    // offsets 0 to 1014 from the constant pass. A record allocated elsewhere,
                    // because the block was too small, would be expected to fall outside.
                    EXPECT_TRUE(addresses[i] >= base && addresses[i] < base + copy->GetAvatarSize() + 15) << "address " << i;
                }
        }
    }
}

TEST_F(AvatarFixture, CopyBlobTwiceGivesIdenticalBytesUsableInPlace)
{
    Avatar* avatar = MakeHumanoidAvatar();
    // Two allocators put the copies at different addresses. Equal bytes then show that nothing in
    // a copy depends on where it was placed.
    kinetra::memory::ChainedAllocator first(4096), second(4096);
    size_t firstSize = 0, secondSize = 0;
    AvatarConstant* a = CopyBlob(*avatar->GetAsset(), first, firstSize);
    AvatarConstant* b = CopyBlob(*avatar->GetAsset(), second, secondSize);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    ASSERT_EQ(firstSize, secondSize);
    EXPECT_EQ(firstSize, avatar->GetAvatarSize());
    // Compares the full size, padding included, so bytes between fields must come out the same on
    // each copy as well.
    EXPECT_EQ(0, memcmp(a, b, firstSize));
    // Used where it landed: the offsets resolve inside the copy.
    EXPECT_TRUE(a->IsHumanoid());
    EXPECT_EQ(a->m_Human->m_HumanBoneIndex[10], avatar->GetAsset()->m_Human->m_HumanBoneIndex[10]);
    EXPECT_EQ(a->m_Human->m_LeftHand->m_HandBoneIndex[3], avatar->GetAsset()->m_Human->m_LeftHand->m_HandBoneIndex[3]);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(a);
    for (const void* address : AddressesOf(*a))
        if (address != nullptr)
        {
            // No alignment slack here, unlike in the round trip: the size CopyBlob reports has to
            // cover the copy exactly, from its first byte to its last array.
            EXPECT_TRUE(address >= base && address < base + firstSize);
        }
}

// Spells out the stored form byte by byte, so a change in field order, a default value or padding
// fails here even when writer and reader still agree with each other. Such a change would alter
// the meaning of data already stored.
TEST_F(AvatarFixture, AnEmptyAvatarIsStoredWithADefaultConstant)
{
    Avatar* avatar = MakeAvatar("A");
    std::vector<uint8_t> expected;
    // The name is its length, 1, then the letter and three zeros up to the next multiple of four.
    // That makes 8 bytes, so the size field starts at byte 8 and the constant at byte 12.
    AppendInt(expected, 1);
    expected.insert(expected.end(), { 'A', 0, 0, 0 });
    AppendInt(expected, 0); // m_AvatarSize
    for (int i = 0; i < 3; ++i)
        AppendInt(expected, 0); // m_AvatarSkeleton: three empty vectors
    AppendInt(expected, 0);     // m_AvatarSkeletonPose
    AppendInt(expected, 0);     // m_DefaultPose
    AppendInt(expected, 0);     // m_SkeletonNameIDArray
    AppendIdentityXform(expected); // m_Human.m_RootX
    for (int i = 0; i < 3; ++i)
        AppendInt(expected, 0); // its skeleton
    AppendInt(expected, 0);     // its pose
    for (int hand = 0; hand < 2; ++hand)
    {
        // An array of fixed length is stored with its count in front, like a vector. Each hand
        // takes 4 + 15 * 4 = 64 bytes, and -1 marks a bone without a node.
        AppendInt(expected, 15);
        for (int i = 0; i < 15; ++i)
            AppendInt(expected, -1);
    }
    AppendInt(expected, 0); // m_Handles
    AppendInt(expected, 0); // m_ColliderArray
    AppendInt(expected, 24);
    for (int i = 0; i < 24; ++i)
        AppendInt(expected, -1);
    AppendInt(expected, 24);
    // The default masses are stored as shares of their sum. As the bytes are compared exactly, the
    // rounding counts: the sum is built in double, narrowed to float, and each mass is then
    // divided in float. Another order of these steps could change the last bit.
    double massSum = 0.0;
    for (float mass : kinetra::human::HumanBoneDefaultMass)
        massSum += mass;
    for (float mass : kinetra::human::HumanBoneDefaultMass)
        AppendFloat(expected, mass / (float)massSum);
    AppendInt(expected, 24);
    for (int i = 0; i < 24; ++i)
        AppendInt(expected, -1);
    for (float value : { 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.05f, 0.05f, 0.0f })
        AppendFloat(expected, value);
    expected.insert(expected.end(), { 0, 0, 0, 0 }); // no hands, aligned
    AppendInt(expected, 0);  // m_HumanSkeletonIndexArray
    AppendInt(expected, 0);  // m_HumanSkeletonReverseIndexArray
    AppendInt(expected, -1); // m_RootMotionBoneIndex
    AppendIdentityXform(expected);
    for (int i = 0; i < 3; ++i)
        AppendInt(expected, 0); // m_RootMotionSkeleton
    AppendInt(expected, 0);     // m_RootMotionSkeletonPose
    AppendInt(expected, 0);     // m_RootMotionSkeletonIndexArray
    AppendInt(expected, 0);     // m_TOS
    const std::vector<uint8_t> written = WriteObject<false>(*avatar);
    // The sizes must agree first, since the loop below indexes both arrays by the length of one.
    ASSERT_EQ(written.size(), expected.size());
    for (size_t i = 0; i < written.size(); ++i)
        ASSERT_EQ(written[i], expected[i]) << "byte " << i;
    // The default constant was built in a scratch allocator for the write alone, so the avatar
    // still has none.
    EXPECT_FALSE(avatar->IsValid());
    // Read back it is a constant without parts that matter: valid, not human.
    Avatar* copy = MakeAvatar("copy");
    // The stored size is 0, yet a full constant follows it. The read reserves nothing, constructs
    // a constant all the same and fills it, which is why the copy is valid while its source was
    // not.
    ASSERT_TRUE(ReadObject<false>(*copy, written));
    EXPECT_TRUE(copy->IsValid());
    EXPECT_FALSE(copy->IsHuman());
    EXPECT_FALSE(copy->HasRootMotion());
}

// Stores two names and then changes the second key into the first, which the table itself could
// not hold. Both strings remain in the stream and must be read past, but one entry is kept.
TEST_F(AvatarFixture, ARepeatedNameKeyKeepsTheFirstName)
{
    Avatar* source = MakeAvatar();
    TOSVector names;
    names[0x11111111u] = "first";
    names[0x22222222u] = "second";
    source->SetAsset(nullptr, names);
    std::vector<uint8_t> bytes = WriteObject<false>(*source);
    // The key consists of four equal bytes, so it is found whatever the byte order, and no other
    // stored value here looks like it. The entry changed must be the later of the two, as the
    // order in the stream decides which name stays.
    PutStoredInt(bytes, FindStoredInts(bytes, { 0x22222222 }), 0x11111111);
    Avatar* copy = MakeAvatar("copy");
    ASSERT_TRUE(ReadObject<false>(*copy, bytes));
    ASSERT_EQ(copy->GetTOS().size(), 1u);
    EXPECT_EQ(copy->GetTOS().at(0x11111111u), "first");
}

// Each block builds its own current constant, stores it in an old layout and reads it with the
// present code. The constants are declared before the old record that borrows from them and live
// to the end of the block.
TEST_F(AvatarFixture, OldLayoutsAreConverted)
{
    // Version 1 with a root-motion node: the chain is the avatar skeleton, the index the identity.
    {
        GenericConstant generic;
        OldAvatar<1> old;
        FillOld(old.m_Avatar, *generic.constant);
        Avatar* avatar = MakeAvatar();
        ASSERT_TRUE(ReadOld(*avatar, old));
        ASSERT_TRUE(avatar->IsValid());
        const AvatarConstant& constant = *avatar->GetAsset();
        ASSERT_FALSE(constant.m_AvatarSkeleton.IsNull());
        EXPECT_EQ(constant.m_AvatarSkeleton->m_Count, 4u);
        EXPECT_EQ(constant.m_AvatarSkeleton->m_ID[2], generic.skeleton->m_ID[2]);
        ASSERT_FALSE(constant.m_AvatarSkeletonPose.IsNull());
        EXPECT_EQ(constant.m_AvatarSkeletonPose->m_X[3].t.y, generic.pose->m_X[3].t.y);
        ASSERT_FALSE(constant.m_RootMotionSkeleton.IsNull());
        EXPECT_EQ(constant.m_RootMotionSkeleton->m_Count, 4u);
        for (uint32_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(constant.m_RootMotionSkeleton->m_ID[i], generic.skeleton->m_ID[i]);
            // Expects a plain chain: node 0 has parent -1, node 1 has parent 0, up to node 3 with
            // parent 2.
            EXPECT_EQ(constant.m_RootMotionSkeleton->m_Node[i].m_ParentId, (int32_t)i - 1);
        }
        ASSERT_FALSE(constant.m_RootMotionSkeletonPose.IsNull());
        EXPECT_EQ(constant.m_RootMotionSkeletonPose->m_X[2].t.z, generic.pose->m_X[2].t.z);
        ASSERT_EQ(constant.m_RootMotionSkeletonIndexCount, 4u);
        // The made skeleton has the same nodes in the same order as the avatar skeleton, so entry
        // i of the index array is i.
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(constant.m_RootMotionSkeletonIndexArray[i], (int32_t)i);
        EXPECT_TRUE(avatar->HasRootMotion());
    }
    // Version 1 without one gets no chain.
    {
        GenericConstant generic(false);
        OldAvatar<1> old;
        FillOld(old.m_Avatar, *generic.constant);
        Avatar* avatar = MakeAvatar();
        ASSERT_TRUE(ReadOld(*avatar, old));
        ASSERT_TRUE(avatar->IsValid());
        EXPECT_TRUE(avatar->GetAsset()->m_RootMotionSkeleton.IsNull());
        EXPECT_EQ(avatar->GetAsset()->m_RootMotionSkeletonIndexCount, 0u);
    }
    // Version 2 with a human: the reverse index array is built; avatar and human skeleton are one.
    {
        HumanoidConstant humanoid;
        OldAvatar<2> old;
        FillOld(old.m_Avatar, *humanoid.constant);
        Avatar* avatar = MakeAvatar();
        ASSERT_TRUE(ReadOld(*avatar, old));
        ASSERT_TRUE(avatar->IsHuman());
        const AvatarConstant& constant = *avatar->GetAsset();
        ASSERT_EQ(constant.m_HumanSkeletonReverseIndexCount, humanoid.humanoid.m_Skeleton->m_Count);
        // Human and avatar skeleton are the same here, so each avatar node maps to the human node
        // of its own number. With differing skeletons the identity would be the wrong expectation.
        for (uint32_t i = 0; i < constant.m_HumanSkeletonReverseIndexCount; ++i)
            EXPECT_EQ(constant.m_HumanSkeletonReverseIndexArray[i], (int32_t)i);
        EXPECT_EQ(HumanTrait::GetBoneId(*avatar, 10), humanoid.humanoid.Node(10));
    }
    // Version 2 with a human whose skeleton is empty gets none.
    {
        GenericConstant generic(false);
        // Has no skeleton of its own; writing gives it an empty one. It is borrowed like the other
        // records and has to live until ReadOld is done.
        kinetra::human::Human emptyHuman;
        OldAvatar<2> old;
        FillOld(old.m_Avatar, *generic.constant);
        // Must come after FillOld, which sets the same pointer from the generic constant.
        old.m_Avatar.m_Human = &emptyHuman;
        Avatar* avatar = MakeAvatar();
        ASSERT_TRUE(ReadOld(*avatar, old));
        ASSERT_TRUE(avatar->IsValid());
        EXPECT_FALSE(avatar->IsHuman());
        EXPECT_EQ(avatar->GetAsset()->m_HumanSkeletonReverseIndexCount, 0u);
        EXPECT_TRUE(avatar->GetAsset()->m_HumanSkeletonReverseIndexArray.IsNull());
    }
}

// Builds a stream whose bone index array is longer than the 24 entries the record can hold. The
// surplus must be skipped rather than written past the array, and the fields behind it must still
// be found.
TEST_F(AvatarFixture, AStoredStaticVectorOf30BoneIndicesKeeps24)
{
    HumanoidConstant humanoid;
    Avatar* source = MakeAvatar();
    source->SetAsset(humanoid.constant, humanoid.names);
    const TypeTree tree = GenerateObjectTree(*source);
    std::vector<uint8_t> bytes = WriteObject<false>(*source);
    // The count together with all 24 node numbers makes the pattern. The count alone would not do,
    // since other arrays of the human are stored with 24 as well.
    std::vector<int32_t> stored = { 24 };
    for (int32_t node : humanoid.humanoid.m_Human->m_HumanBoneIndex)
        stored.push_back(node);
    const long at = FindStoredInts(bytes, stored);
    ASSERT_GE(at, 0);
    PutStoredInt(bytes, at, 30);
    std::vector<uint8_t> surplus;
    for (int i = 0; i < 6; ++i)
        AppendInt(surplus, 777);
    // The array starts with a count of 4 bytes and 24 * 4 = 96 bytes of entries, so the six new
    // ones go in at offset 100 from it. 24 + 6 matches the count of 30 just stored. The value 777
    // would show up if it reached a neighbouring field.
    bytes.insert(bytes.begin() + at + 4 + 96, surplus.begin(), surplus.end());
    Avatar* copy = MakeAvatar("copy");
    ASSERT_TRUE(ReadWithTree(*copy, tree, bytes));
    ASSERT_TRUE(copy->IsHuman());
    EXPECT_EQ(0, memcmp(copy->GetAsset()->m_Human->m_HumanBoneIndex, humanoid.humanoid.m_Human->m_HumanBoneIndex, 96));
    // What follows was read from its place after the surplus.
    EXPECT_EQ(copy->GetHumanScale(), source->GetHumanScale());
    EXPECT_EQ(0, memcmp(copy->GetAsset()->m_Human->m_ColliderIndex, humanoid.humanoid.m_Human->m_ColliderIndex, 96));
}

// Covers two ways of losing the constant. Damaged bytes make the read itself fail; a wrong index
// reads well and is refused by the validation afterwards. Either way there must be one message,
// and the avatar must behave as one that has no constant.
TEST_F(AvatarFixture, BadDataLeavesNoConstant)
{
    // prepare changes the source before it is written, for values that are wrong but well stored;
    // edit changes the written bytes. Either may be null and is then skipped. The fixed offsets
    // rely on a name of one to four letters: 4 bytes of length and 4 of text put m_AvatarSize at
    // byte 8 and the skeleton's node count at byte 12.
    const struct Row
    {
        const char* name;
        std::function<void(Avatar&)> prepare;
        std::function<void(std::vector<uint8_t>&, const Avatar&)> edit;
        bool tolerant;
        const char* message;
    } rows[] = {
        { "m_AvatarSize beyond the stream", nullptr, [](std::vector<uint8_t>& bytes, const Avatar&) { PutStoredInt(bytes, 8, 0x7FFFFF00); }, false,
            "The Avatar 'Hero' could not be read" },
        { "m_AvatarSize beyond the stream, tolerant reader", nullptr, [](std::vector<uint8_t>& bytes, const Avatar&) { PutStoredInt(bytes, 8, 0x7FFFFF00); },
            true, "The Avatar 'Hero' could not be read" },
        { "a huge blob-array count", nullptr, [](std::vector<uint8_t>& bytes, const Avatar&) { PutStoredInt(bytes, 12, 0x7FFFFFF0); }, false,
            "The Avatar 'Hero' could not be read" },
        { "a huge blob-array count, tolerant reader", nullptr, [](std::vector<uint8_t>& bytes, const Avatar&) { PutStoredInt(bytes, 12, 0x7FFFFFF0); }, true,
            "The Avatar 'Hero' could not be read" },
        { "m_Node and m_ID counts that disagree", nullptr,
            [](std::vector<uint8_t>& bytes, const Avatar& source) {
                // m_ID's count follows the nodes; one ID fewer, its bytes gone.
                const int32_t nodes = (int32_t)source.GetAsset()->m_AvatarSkeleton->m_Count;
                // The nodes start at byte 16 and take 8 bytes each, and the count of m_ID comes
                // right after them. With 10 nodes that is byte 96.
                const long idCount = 16 + 8 * nodes;
                PutStoredInt(bytes, idCount, nodes - 1);
                // Removes one ID along with lowering the count, so the rest of the stream still
                // lines up. What fails is then the disagreement of the two counts and not some
                // later field read from the wrong place.
                bytes.erase(bytes.begin() + idCount + 4, bytes.begin() + idCount + 8);
            },
            false, "The Avatar 'Hero' could not be read" },
        { "m_Node and m_ID counts that disagree, tolerant reader", nullptr,
            [](std::vector<uint8_t>& bytes, const Avatar& source) {
                const int32_t nodes = (int32_t)source.GetAsset()->m_AvatarSkeleton->m_Count;
                const long idCount = 16 + 8 * nodes;
                PutStoredInt(bytes, idCount, nodes - 1);
                bytes.erase(bytes.begin() + idCount + 4, bytes.begin() + idCount + 8);
            },
            true, "The Avatar 'Hero' could not be read" },
        { "a human bone index outside the skeleton", [](Avatar& avatar) { avatar.GetAsset()->m_Human->m_HumanBoneIndex[9] = 500; }, nullptr, false,
            "The Avatar 'Hero' holds an invalid avatar constant" },
        { "a parent index not below its node", [](Avatar& avatar) { avatar.GetAsset()->m_AvatarSkeleton->m_Node[5].m_ParentId = 7; }, nullptr, true,
            "The Avatar 'Hero' holds an invalid avatar constant" },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Avatar* source = MakeHumanoidAvatar();
        // This first write fills the source's null parts with default records, so that prepare and
        // the tree work on the same complete constant that is stored below.
        WriteObject<false>(*source);
        if (row.prepare)
            row.prepare(*source);
        const TypeTree tree = GenerateObjectTree(*source);
        std::vector<uint8_t> bytes = WriteObject<false>(*source);
        if (row.edit)
            row.edit(bytes, *source);
        Avatar* copy = MakeAvatar("Hero");
        LogCapture log;
        if (row.tolerant)
            ReadWithTree(*copy, tree, bytes);
        else
            ReadObject<false>(*copy, bytes);
        // Exactly one message: a failed read must not go on to the validation and report the same
        // constant twice.
        EXPECT_EQ(log.Count(row.message), 1) << log.Stop();
        EXPECT_FALSE(copy->IsValid());
        EXPECT_FALSE(copy->IsHuman());
        // Looking up a bone must answer -1, no node, when there is no constant to look in.
        EXPECT_EQ(HumanTrait::GetBoneId(*copy, 0), -1);
    }
}

// The end pose hangs the body from the human root's node: a stored -1 there is rebuilt from the
// node IDs, as the writer made it; a root whose ID names no node either leaves no constant.
TEST_F(AvatarFixture, AStoredHumanRootOnNoNodeIsRebuiltFromTheNodeIDs)
{
    const struct Row
    {
        const char* name;
        bool rootIDMatches;
        const char* message;
    } rows[] = {
        { "the root's ID names a node", true, "Avatar 'Hero': m_Avatar.m_HumanSkeletonIndexArray[0] is -1, no node for the human root; the array is rebuilt from the node IDs." },
        { "the root's ID names none", false, "The avatar of 'Hero' is invalid: entry 0 of its human skeleton index array" },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Avatar* source = MakeHumanoidAvatar();
        AvatarConstant& constant = *source->GetAsset();
        // Kept as the expected result: the rebuilt entry has to name this node again.
        const int32_t rootNode = constant.m_HumanSkeletonIndexArray[0];
        ASSERT_GE(rootNode, 0);
        constant.m_HumanSkeletonIndexArray[0] = -1;
        if (!row.rootIDMatches)
        {
            // With one skeleton shared by both, changing the ID below would change it on the
            // avatar's side too. The root would still be found, and the row would not test what it
            // claims.
            ASSERT_NE(constant.m_Human->m_Skeleton.Get(), constant.m_AvatarSkeleton.Get());
            constant.m_Human->m_Skeleton->m_ID[0] = 0x0BADF00D;
        }
        const std::vector<uint8_t> bytes = WriteObject<false>(*source);
        Avatar* copy = MakeAvatar("Hero");
        LogCapture log;
        ReadObject<false>(*copy, bytes);
        EXPECT_EQ(log.Count(row.message), 1) << log.Stop();
        EXPECT_EQ(copy->IsHuman(), row.rootIDMatches);
        if (row.rootIDMatches)
        {
            // Guards against a repair that is logged and then followed by a discard. The message
            // of the rebuild contains neither of these words.
            EXPECT_EQ(log.Count("is invalid") + log.Count("discarded"), 0);
            EXPECT_EQ(copy->GetAsset()->m_HumanSkeletonIndexArray[0], rootNode);
        }
    }
}

// A float of the constant that is not finite, where an Animator reads it, makes NaN of every pose:
// the constant is discarded with one line naming the field by its stored path. What the run
// time never reads (the root motion bone's recorded pose, the bone masses) is left as it is.
TEST_F(AvatarFixture, AStoredFloatThatIsNotFiniteWhereAnAnimatorReadsItDiscardsTheConstant)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // store puts one bad value into the source's constant. line is the full message expected, or
    // null where the value must be accepted. In the paths, ".data" is the step through an offset
    // pointer to its record, so a changed field name or nesting shows up here.
    const struct Row
    {
        const char* name;
        std::function<void(AvatarConstant&)> store;
        const char* line;
    } rows[] = {
        { "a reference pose rotation of NaN", [nan](AvatarConstant& c) { c.m_AvatarSkeletonPose->m_X[2].q.w = nan; },
            "Avatar 'Hero': m_Avatar.m_AvatarSkeletonPose.data.m_X[2].q.w is not finite; the avatar constant is discarded." },
        { "an arm twist of +inf", [inf](AvatarConstant& c) { c.m_Human->m_ArmTwist = inf; },
            "Avatar 'Hero': m_Avatar.m_Human.data.m_ArmTwist is not finite; the avatar constant is discarded." },
        { "a human skeleton axis limit of -inf", [inf](AvatarConstant& c) { c.m_Human->m_Skeleton->m_AxesArray[1].m_Limit.m_Max.y = -inf; },
            "Avatar 'Hero': m_Avatar.m_Human.data.m_Skeleton.data.m_AxesArray[1].m_Limit.m_Max.y is not finite; the avatar constant is discarded." },
        { "a recorded root motion bone pose of NaN", [nan](AvatarConstant& c) { c.m_RootMotionBoneX.t.x = nan; }, nullptr },
        { "a bone mass of +inf", [inf](AvatarConstant& c) { c.m_Human->m_HumanBoneMass[3] = inf; }, nullptr },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Avatar* source = MakeHumanoidAvatar();
        row.store(*source->GetAsset());
        const std::vector<uint8_t> bytes = WriteObject<false>(*source);
        Avatar* copy = MakeAvatar("Hero");
        LogCapture log;
        ReadObject<false>(*copy, bytes);
        if (row.line != nullptr)
        {
            EXPECT_EQ(log.Count(row.line), 1) << log.Stop();
            EXPECT_FALSE(copy->IsValid());
            EXPECT_FALSE(copy->IsHuman());
        }
        else
        {
            // These values sit in fields that the check after the read is told to leave out. The
            // constant must survive with nothing logged about them, and IsHuman shows that it did.
            EXPECT_EQ(log.Count("not finite"), 0) << log.Stop();
            EXPECT_TRUE(copy->IsHuman());
        }
    }
}

// Takes the whole way from a line of description text through a built data file to an object
// loaded by the persistent manager, once for each byte order.
TEST_F(AvatarFixture, TheDataFileSeedAvatarLoadsInBothByteOrders)
{
    DataFileDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataFileDescription("avatar 31 \"hero\"\n", description, error)) << error;
    DataFileDescription bad;
    // A description without a name must be refused instead of giving an avatar with an empty one.
    EXPECT_FALSE(ParseDataFileDescription("avatar 31\n", bad, error));
    for (bool bigEndian : { false, true })
    {
        description.options.bigEndian = bigEndian;
        DataFileBuilder builder(description.options);
        AddDescribedObjects(description, builder);
        // Each byte order gets a file name of its own, so the second load cannot be answered from
        // what the first one opened.
        const std::string name = std::string("avatar-") + (bigEndian ? "big" : "little") + ".assets";
        ASSERT_TRUE(builder.WriteToFile(name));
        LogCapture log;
        // 31 is the number given in the description text above; it is the object's ID within the
        // file.
        Avatar* avatar = dynamic_instanceID_cast<Avatar*>(GetPersistentManager().GetInstanceIDFromPathAndFileID(name.c_str(), 31));
        const std::string logged = log.Stop();
        ASSERT_NE(avatar, nullptr) << logged;
        // The log must be empty, so a mere warning during the load also fails the test.
        EXPECT_EQ(logged, "");
        EXPECT_EQ(std::string(avatar->GetName()), "hero");
        EXPECT_TRUE(avatar->IsHuman());
        EXPECT_NE(HumanTrait::GetBoneId(*avatar, 27), -1);
        EXPECT_FALSE(avatar->GetTOS().empty());
        // The object goes first, then the stream it came from, then the file. Some platforms
        // refuse to delete a file that is still open.
        UnloadObject(avatar);
        GetPersistentManager().UnloadStream(name.c_str());
        std::remove(name.c_str());
    }
}
