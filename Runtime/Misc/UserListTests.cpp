// User lists: links recorded on both sides through adds, moves, swap-removes and clears, and a
// message walk whose receivers drop, add and clear links while it runs.
#include "Runtime/Misc/UserList.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

namespace
{
// Every entry's other side points back at it.
void ExpectLinksConsistent(const UserList& list, const char* where)
{
    for (int i = 0; i < (int)list.size(); ++i)
    {
        const UserListBase::Entry back = list.GetEntryInOther(i);
        EXPECT_EQ(back.other, &list) << where << ", entry " << i;
        EXPECT_EQ(back.indexInOther, i) << where << ", entry " << i;
    }
}

// Each probe's link, and what it does when the message reaches it.
std::map<const void*, UserListNode*> gNodes;
std::map<const void*, std::function<void()>> gActions;
std::vector<const void*> gVisits;

void OnDidModifyMotion(void* receiver, int, MessageData& data)
{
    EXPECT_EQ(data.type, 0);
    EXPECT_EQ(data.data, 0);
    gVisits.push_back(receiver);
    auto action = gActions.find(receiver);
    if (action != gActions.end())
        action->second();
}

class UserListMessages : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        gNodes.clear();
        gActions.clear();
        gVisits.clear();
        GameObjectFixture::SetUp();
        for (int i = 0; i < 6; ++i)
        {
            ProbeComponent* probe = Make<ProbeComponent>(ProbeComponent::kTestClassID);
            m_Probes.push_back(probe);
            m_Nodes.push_back(std::make_unique<UserListNode>(probe));
            gNodes[probe] = m_Nodes.back().get();
            m_List.AddUser(*m_Nodes.back());
        }
    }
    void TearDown() override
    {
        m_List.Clear();
        m_Nodes.clear();
        GameObjectFixture::TearDown();
    }
    void RegisterHandlers() override { Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kDidModifyMotion, &OnDidModifyMotion, 0); }

    std::vector<ProbeComponent*> m_Probes;
    std::vector<std::unique_ptr<UserListNode>> m_Nodes;
    UserList m_List { nullptr };
};
}

TEST(UserList, LinksAreKeptOnBothSides)
{
    UserList asset(nullptr);
    UserList other(nullptr);
    UserListNode node(nullptr);
    asset.AddUser(other);
    asset.AddUser(node);
    ASSERT_EQ(asset.size(), 2u);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(node.GetList(), &asset);
    EXPECT_EQ(node.GetIndex(), 1);
    EXPECT_EQ(asset.GetEntry(1).indexInOther, -1);
    ExpectLinksConsistent(asset, "asset");
    ExpectLinksConsistent(other, "other");

    // A node sits in one list: linking it elsewhere leaves the first.
    other.AddUser(node);
    EXPECT_EQ(asset.size(), 1u);
    EXPECT_EQ(node.GetList(), &other);
    ExpectLinksConsistent(asset, "asset after the move");
    ExpectLinksConsistent(other, "other after the move");

    asset.Clear();
    EXPECT_EQ(asset.size(), 0u);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other.GetEntry(0).other, &node);
    ExpectLinksConsistent(other, "other after clearing asset");
}

TEST(UserList, SwapRemovesTellTheMovedLinkItsNewPlace)
{
    UserList asset(nullptr);
    UserList first(nullptr), middle(nullptr), last(nullptr);
    UserListNode node(nullptr);
    asset.AddUser(first);
    asset.AddUser(middle);
    asset.AddUser(last);
    asset.AddUser(node);
    // Dropping the middle list moves the node into its place; dropping the first moves the last list.
    middle.Clear();
    EXPECT_EQ(asset.GetEntry(1).other, &node);
    EXPECT_EQ(node.GetIndex(), 1);
    first.Clear();
    EXPECT_EQ(asset.GetEntry(0).other, &last);
    EXPECT_EQ(last.GetEntry(0).indexInOther, 0);
    ExpectLinksConsistent(asset, "asset");
    ExpectLinksConsistent(last, "last");

    // Participants that go away unlink themselves.
    {
        UserListNode shortLived(nullptr);
        asset.AddUser(shortLived);
        EXPECT_EQ(asset.size(), 3u);
    }
    EXPECT_EQ(asset.size(), 2u);
    ExpectLinksConsistent(asset, "asset after a node went");

    // RemoveIndex leaves the other side alone: a caller unlinking by hand removes both sides.
    UserList plain(nullptr), other(nullptr);
    UserListNode c(nullptr);
    plain.AddUser(other);
    plain.AddUser(c);
    EXPECT_EQ(other.RemoveIndex(plain.GetEntry(0).indexInOther), 0);
    EXPECT_EQ(plain.RemoveIndex(0), 1);
    EXPECT_EQ(c.GetIndex(), 0);
    ExpectLinksConsistent(plain, "plain");
    SerializeTest::LogCapture log;
    EXPECT_EQ(plain.RemoveIndex(5), 1);
    EXPECT_EQ(log.Count("User list index 5 is outside its 1 entries"), 1);
}

TEST_F(UserListMessages, ReceiversThatDropLinksDoNotCauseRepeatedOrMissedVisits)
{
    // The walk runs from the last link: P3 drops an unvisited link (P0), a visited one (P4) and
    // its own; P1 adds a link, which the walk does not reach.
    UserListNode added(m_Probes[0]);
    gActions[m_Probes[3]] = [this] {
        gNodes[m_Probes[0]]->Clear();
        gNodes[m_Probes[4]]->Clear();
        gNodes[m_Probes[3]]->Clear();
    };
    gActions[m_Probes[1]] = [this, &added] { m_List.AddUser(added); };
    m_List.SendMessage(kDidModifyMotion);
    const std::vector<const void*> expected = { m_Probes[5], m_Probes[4], m_Probes[3], m_Probes[2], m_Probes[1] };
    EXPECT_EQ(gVisits, expected);
    EXPECT_EQ(m_List.size(), 4u);
    ExpectLinksConsistent(m_List, "after the walk");

    // The next walk sees exactly the links that are left.
    gActions.clear();
    gVisits.clear();
    m_List.SendMessage(kDidModifyMotion);
    EXPECT_EQ(gVisits.size(), 4u);
}

TEST_F(UserListMessages, AReceiverThatClearsTheListEndsTheWalk)
{
    gActions[m_Probes[4]] = [this] { m_List.Clear(); };
    m_List.SendMessage(kDidModifyMotion);
    const std::vector<const void*> expected = { m_Probes[5], m_Probes[4] };
    EXPECT_EQ(gVisits, expected);
    EXPECT_EQ(m_List.size(), 0u);
    for (const std::unique_ptr<UserListNode>& node : m_Nodes)
        EXPECT_FALSE(node->IsConnected());
}
