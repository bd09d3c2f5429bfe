// The avatar root search over generated hierarchies: the path hash pinned to zlib's CRC-32,
// child lookup with duplicates and wrapping, both scores, the tie and pruning rules and a
// skeleton whose parents come after their children.
#include "Runtime/Animation/AvatarRootSearch.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/HierarchyPathHash.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Tests/Framework/TestLogCapture.h"

namespace AvatarRootSearchTests
{
uint32_t ZlibCRC(const std::string& text)
{
    return (uint32_t)crc32(0L, reinterpret_cast<const Bytef*>(text.data()), (uInt)text.size());
}

class AvatarRootSearchTest : public GameObjectFixture
{
protected:
    Transform* Node(const char* name, Transform* parent = nullptr) { return MakeTransform(name, Vector3f(0.0f, 0.0f, 0.0f), parent); }

    // Nodes as (parent, path below the avatar root); node 0 is the root, its path empty.
    kinetra::skeleton::Skeleton* MakeSkeleton(const std::vector<std::pair<int32_t, std::string> >& nodes)
    {
        kinetra::skeleton::Skeleton* skeleton = kinetra::skeleton::CreateSkeleton((int32_t)nodes.size(), 0, m_Allocator);
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            skeleton->m_Node[i].m_ParentId = nodes[i].first;
            skeleton->m_ID[i] = nodes[i].second.empty() ? 0u : ZlibCRC(nodes[i].second);
        }
        return skeleton;
    }

    kinetra::memory::ChainedAllocator m_Allocator { 1 << 14 };
};

TEST(AvatarPathHash, EmptyNameKeepsTheEmptyPathAndAPathJoinsWithSlash)
{
    EXPECT_EQ(AppendPathToHash(kinetra::crc32(0xFFFFFFFFu), "").GetRegister(), 0xFFFFFFFFu);
    const kinetra::crc32 hips = AppendPathToHash(kinetra::crc32(0xFFFFFFFFu), "Hips");
    EXPECT_EQ(hips.Checksum(), ZlibCRC("Hips"));
    const kinetra::crc32 spine = AppendPathToHash(hips, "Spine");
    EXPECT_EQ(~spine.GetRegister(), 0x8C21C2CEu);
    EXPECT_EQ(~spine.GetRegister(), ZlibCRC("Hips/Spine"));
}

TEST_F(AvatarRootSearchTest, FindChildWithIDWrapsFromTheStartAndTakesTheFirstDuplicateGoingForward)
{
    Transform* parent = Node("Root");
    Transform* x = Node("X", parent);
    Transform* firstA = Node("A", parent);
    Transform* y = Node("Y", parent);
    Transform* secondA = Node("A", parent);
    (void)x;
    (void)y;
    const struct
    {
        const char* name;
        int32_t start;
        Transform* expected;
    } cases[] = {
        { "from the first child", 0, firstA },
        { "at the first duplicate", 1, firstA },
        { "between the duplicates", 2, secondA },
        { "from the last child", 3, secondA },
        { "past the count wraps to child 0", 4, firstA },
        { "twice past the count lands on child 2", 6, secondA },
    };
    for (const auto& c : cases)
    {
        kinetra::crc32 childState(1234u);
        EXPECT_EQ(FindChildWithID(*parent, kinetra::crc32(0xFFFFFFFFu), ZlibCRC("A"), childState, c.start), c.expected) << c.name;
        EXPECT_EQ(childState.Checksum(), ZlibCRC("A")) << c.name;
    }

    // Not found: the state is left as it was.
    kinetra::crc32 untouched(1234u);
    EXPECT_EQ(FindChildWithID(*parent, kinetra::crc32(0xFFFFFFFFu), ZlibCRC("B"), untouched, 0), nullptr);
    EXPECT_EQ(untouched.GetRegister(), 1234u);
    // The child's path continues the parent's.
    kinetra::crc32 deeper;
    EXPECT_EQ(FindChildWithID(*parent, AppendPathToHash(kinetra::crc32(0xFFFFFFFFu), "Hips"), ZlibCRC("Hips/Y"), deeper, 0), y);
    EXPECT_EQ(deeper.Checksum(), ZlibCRC("Hips/Y"));
}

TEST_F(AvatarRootSearchTest, FullPathScoreFindsNodesInAnyChildOrder)
{
    const kinetra::skeleton::Skeleton* skeleton =
        MakeSkeleton({ { -1, "" }, { 0, "Hips" }, { 1, "Hips/Spine" }, { 1, "Hips/LeftLeg" }, { 1, "Hips/RightLeg" }, { 2, "Hips/Spine/Head" } });
    // Children in the opposite order to the skeleton's, and a stray child between them.
    Transform* root = Node("Character");
    Transform* hips = Node("Hips", root);
    Node("RightLeg", hips);
    Node("Stray", hips);
    Node("LeftLeg", hips);
    Transform* spine = Node("Spine", hips);
    Node("Head", spine);
    EXPECT_EQ(HiearchyMatches(*root, *skeleton, 0, kinetra::crc32(0xFFFFFFFFu)), 5);
    // From Hips the paths no longer begin with Hips.
    EXPECT_EQ(HiearchyMatches(*hips, *skeleton, 0, kinetra::crc32(0xFFFFFFFFu)), 0);
    // A node index past the count scores nothing.
    EXPECT_EQ(HiearchyMatches(*root, *skeleton, 6, kinetra::crc32(0xFFFFFFFFu)), 0);
    EXPECT_EQ(FindAvatarRoot(*skeleton, nullptr, *root, true), root);
    // The avatar root found below the searched transform.
    Transform* top = Node("Top");
    root->SetParent(top, 0);
    EXPECT_EQ(FindAvatarRoot(*skeleton, nullptr, *top, true), root);
}

TEST_F(AvatarRootSearchTest, BareNameScoreCountsEveryNodeOfTheNameAmongDirectChildrenOnly)
{
    const kinetra::skeleton::Skeleton* skeleton = MakeSkeleton({ { -1, "" }, { 0, "A" }, { 0, "B" }, { 0, "C" } });
    const uint32_t nameIDs[] = { 0u, ZlibCRC("Hand"), ZlibCRC("Hand"), ZlibCRC("Foot") };
    Transform* root = Node("Root");
    Transform* hand = Node("Hand", root);
    Node("Other", root);
    // Grandchildren do not count.
    Node("Foot", hand);
    EXPECT_EQ(HiearchyMatchesOpt(*root, *skeleton, nameIDs), 2);
    EXPECT_EQ(HiearchyMatchesOpt(*hand, *skeleton, nameIDs), 1);
    EXPECT_EQ(FindAvatarRoot(*skeleton, nameIDs, *root, false), root);
}

TEST_F(AvatarRootSearchTest, BuildTransformListIsDepthFirstPreOrder)
{
    Transform* root = Node("Root");
    Transform* a = Node("A", root);
    Transform* a1 = Node("A1", a);
    Transform* b = Node("B", root);
    Transform* a2 = Node("A2", a);
    dynamic_array<Transform*> list(kMemTempAlloc);
    BuildTransformList(*root, list);
    const std::vector<Transform*> expected = { root, a, a1, a2, b };
    EXPECT_EQ(std::vector<Transform*>(list.begin(), list.end()), expected);
}

TEST_F(AvatarRootSearchTest, TheSearchedTransformWinsATie)
{
    const kinetra::skeleton::Skeleton* skeleton = MakeSkeleton({ { -1, "" }, { 0, "Hips" } });
    Transform* root = Node("Root");
    Transform* hips = Node("Hips", root);
    Node("Hips", hips);
    // Both the root and its Hips find one node.
    EXPECT_EQ(HiearchyMatches(*hips, *skeleton, 0, kinetra::crc32(0xFFFFFFFFu)), 1);
    EXPECT_EQ(FindAvatarRoot(*skeleton, nullptr, *root, true), root);
}

TEST_F(AvatarRootSearchTest, SearchStopsOnceTheBestScoreReachesTheCandidatesLeft)
{
    // Four nodes named A and one named B, all under the root.
    const kinetra::skeleton::Skeleton* skeleton = MakeSkeleton({ { -1, "" }, { 0, "A" }, { 0, "A" }, { 0, "A" }, { 0, "A" }, { 0, "B" } });
    // Five candidates: Root finds the four A nodes (all through its one child A); that child
    // would find all five, but four candidates are left after the first.
    Transform* root = Node("Root");
    Transform* a = Node("A", root);
    Node("A", a);
    Node("B", a);
    Node("C", a);
    ASSERT_EQ(HiearchyMatches(*root, *skeleton, 0, kinetra::crc32(0xFFFFFFFFu)), 4);
    ASSERT_EQ(HiearchyMatches(*a, *skeleton, 0, kinetra::crc32(0xFFFFFFFFu)), 5);
    EXPECT_EQ(FindAvatarRoot(*skeleton, nullptr, *root, true), root);
    // One more candidate and the search goes on to the better one.
    Node("D", a);
    EXPECT_EQ(FindAvatarRoot(*skeleton, nullptr, *root, true), a);
}

TEST_F(AvatarRootSearchTest, NoMatchOrARootOnlySkeletonFindsNothing)
{
    Transform* root = Node("Root");
    Node("Hips", Node("Other", root));
    const kinetra::skeleton::Skeleton* unmatched = MakeSkeleton({ { -1, "" }, { 0, "Pelvis" } });
    EXPECT_EQ(FindAvatarRoot(*unmatched, nullptr, *root, true), nullptr);
    const uint32_t nameIDs[] = { 0u, ZlibCRC("Pelvis") };
    EXPECT_EQ(FindAvatarRoot(*unmatched, nameIDs, *root, false), nullptr);
    const kinetra::skeleton::Skeleton* rootOnly = MakeSkeleton({ { -1, "" } });
    EXPECT_EQ(FindAvatarRoot(*rootOnly, nullptr, *root, true), nullptr);
}

TEST_F(AvatarRootSearchTest, ANodeThatIsItsOwnParentIsSkippedWithAnError)
{
    // Node 1 names itself as its parent, node 2 a parent after it; only node 3 is sound.
    kinetra::skeleton::Skeleton* skeleton = MakeSkeleton({ { -1, "" }, { 1, "Hips" }, { 3, "Spine" }, { 0, "Hips" } });
    Transform* root = Node("Root");
    Node("Hips", root);
    TestLogCapture log;
    EXPECT_EQ(HiearchyMatches(*root, *skeleton, 1, kinetra::crc32(0xFFFFFFFFu)), 0);
    EXPECT_EQ(FindAvatarRoot(*skeleton, nullptr, *root, true, "Broken"), root);
    EXPECT_EQ(log.Count("Avatar 'Broken'"), 1);
    // Every node out of order: no root at all.
    skeleton->m_Node[3].m_ParentId = 3;
    EXPECT_EQ(FindAvatarRoot(*skeleton, nullptr, *root, true, "Broken"), nullptr);
}
}
