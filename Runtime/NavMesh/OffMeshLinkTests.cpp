// Tests of the off-mesh link component on the islands fixtures: the dynamic link it keeps between
// its end transforms (never on the "Not Walkable" layer or past the last layer; moved ends;
// deactivation; bi-directionality taken on re-creation), a baked link's switch across disabling
// and its replacement by an auto-updating one, an agent crossing a dynamic link, the manager's
// link refresh in a frame of no time, and the stored form.
#include "Runtime/NavMesh/OffMeshLink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "Runtime/NavMesh/NavMeshTestFixture.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
// Shares the end transforms of the last link made, so a test can move them. Each MakeLink call
// replaces both pointers, while earlier links keep their own transforms.
class OffMeshLinkTest : public NavMeshAgentFixture
{
protected:
    // A link from (2.5, 0, 1.5) on the first island to (5.5, 0, 1.5) on the second, woken as
    // loaded.
    OffMeshLink* MakeLink(uint32_t layer = 0, bool autoUpdate = false, uint32_t bakedRef = 0)
    {
        m_StartEnd = MakeTransform("start", Vector3f(2.5f, 0.0f, 1.5f));
        m_EndEnd = MakeTransform("end", Vector3f(5.5f, 0.0f, 1.5f));
        OffMeshLink* link = AddReset<OffMeshLink>(*MakeTransform("link", Vector3f(4.0f, 0.0f, 1.5f)), kOffMeshLinkClassID);
        link->SetStartTransform(m_StartEnd);
        link->SetEndTransform(m_EndEnd);
        link->SetNavMeshLayer(layer);
        link->SetAutoUpdatePositions(autoUpdate);
        link->SetBakedPolyRef(bakedRef);
        // Waking comes last because AwakeFromLoad chooses between the baked and the dynamic way
        // from the baked reference and the automatic-update flag set above.
        link->AwakeFromLoad(kAwakeLoadedFromDisk);
        return link;
    }

    // Asks the mesh rather than the component, so a reference the component still holds but the
    // mesh has dropped gives null. A mesh must be bound.
    static const dtDynamicOffMeshLinkData* Live(const OffMeshLink& link)
    {
        return GetNavMeshManager().GetInternalNavMesh()->GetLiveDynamicOffMeshLink(link.GetDynamicPolyRef());
    }

    // The first baked connection polygon of the level's mesh.
    static dtPolyRef FirstBakedLink()
    {
        const dtNavMesh* mesh = GetNavMeshManager().GetInternalNavMesh();
        const dtMeshTile* tile = mesh->getTile(0);
        // A polygon reference is the tile's base combined with the polygon's index in the tile, so
        // the loop index is enough to build it. Only tile 0 is searched, and 0 means it holds no
        // connection.
        for (int i = 0; i < tile->header->polyCount; ++i)
            if (tile->polys[i].getType() == kPolyTypeOffMeshConnection)
                return mesh->getPolyRefBase(tile) | (dtPolyRef)i;
        return 0;
    }

    // Reads the switch from the mesh, since the component's own flag may differ from it once a
    // dynamic link has taken over. A failed lookup fails the test and returns false.
    static bool BakedActivated(dtPolyRef ref)
    {
        int instanceID = 0;
        uint16_t linkType = 0;
        bool activated = false;
        EXPECT_TRUE(GetNavMeshManager().GetInternalNavMesh()->GetOffMeshLinkData(ref, &instanceID, &linkType, &activated));
        return activated;
    }

    Transform* m_StartEnd = nullptr;
    Transform* m_EndEnd = nullptr;
};
}

TEST_F(OffMeshLinkTest, TheFirstFrameMakesTheDynamicLinkExceptOnTheNotWalkableLayerOrPastTheLastLayer)
{
    BindLevel(MakeNavMeshIslandsSet());
    OffMeshLink* walkable = MakeLink(0);
    OffMeshLink* notWalkable = MakeLink(1);
    OffMeshLink* pastLast = MakeLink(40);
    // All three are listed whatever their layer, because the layer is only checked when a link is
    // about to be made.
    EXPECT_EQ(GetNavMeshManager().GetOffMeshLinks().size(), 3u) << "registered on waking";
    EXPECT_EQ(walkable->GetDynamicPolyRef(), 0u) << "made by the manager's update";
    Frames(1);
    ASSERT_NE(walkable->GetDynamicPolyRef(), 0u);
    const dtDynamicOffMeshLinkData* live = Live(*walkable);
    ASSERT_NE(live, nullptr);
    // The instance ID stored in the mesh is how a link there leads back to its component.
    EXPECT_EQ(live->instanceID, walkable->GetInstanceID());
    EXPECT_EQ(live->startPos[0], 2.5f);
    EXPECT_EQ(live->endPos[0], 5.5f);
    EXPECT_EQ(notWalkable->GetDynamicPolyRef(), 0u);
    EXPECT_EQ(pastLast->GetDynamicPolyRef(), 0u) << "layer 40 is no layer of the mesh";
    // A direct call runs through the same layer check as the manager's update, so it is refused
    // too.
    notWalkable->UpdatePositions();
    EXPECT_EQ(notWalkable->GetDynamicPolyRef(), 0u);
}

TEST_F(OffMeshLinkTest, AMovedEndRemakesTheLinkOnlyWhenItLeavesTheLinkRadius)
{
    BindLevel(MakeNavMeshIslandsSet());
    OffMeshLink* link = MakeLink(0, true);
    Frames(1);
    ASSERT_NE(Live(*link), nullptr);
    const float radius = Live(*link)->rad;
    // Makes sure the moves below are real distances: half the radius is then more than 0.1.
    ASSERT_GT(radius, 0.2f);

    // Half a radius from the stored end is inside the strict limit, so the check leaves the link
    // alone.
    m_EndEnd->SetPosition(Vector3f(5.5f + radius * 0.5f, 0.0f, 1.5f));
    Frames(1);
    ASSERT_NE(Live(*link), nullptr);
    EXPECT_EQ(Live(*link)->endPos[0], 5.5f) << "kept within the radius";

    // The distance is taken from 5.5, where the link was made, and 1.5 radii lies outside the
    // limit.
    m_EndEnd->SetPosition(Vector3f(5.5f + radius * 1.5f, 0.0f, 1.5f));
    Frames(1);
    ASSERT_NE(Live(*link), nullptr);
    EXPECT_FLOAT_EQ(Live(*link)->endPos[0], 5.5f + radius * 1.5f) << "made again at the new end";

    // Without automatic updates a moved end stays where the link was made.
    link->SetAutoUpdatePositions(false);
    // With the flag off the positions are not checked at all. The link is neither dirty nor
    // missing, so the frame leaves it as it is.
    m_EndEnd->SetPosition(Vector3f(6.5f, 0.0f, 1.5f));
    Frames(1);
    EXPECT_FLOAT_EQ(Live(*link)->endPos[0], 5.5f + radius * 1.5f);
}

TEST_F(OffMeshLinkTest, DeactivatingAndActivatingRegistersAndMakesTheLinkAgain)
{
    BindLevel(MakeNavMeshIslandsSet());
    OffMeshLink* link = MakeLink();
    Frames(1);
    ASSERT_NE(link->GetDynamicPolyRef(), 0u);
    // Kept aside because deactivating sets the component's reference to 0, and the mesh still has
    // to be asked about the old one.
    const dtPolyRef made = link->GetDynamicPolyRef();
    link->SetActivated(false);
    EXPECT_EQ(link->GetDynamicPolyRef(), 0u);
    EXPECT_EQ(link->GetManagerIndex(), -1);
    EXPECT_EQ(GetNavMeshManager().GetInternalNavMesh()->GetLiveDynamicOffMeshLink(made), nullptr) << "removed from the mesh";
    Frames(1);
    EXPECT_EQ(link->GetDynamicPolyRef(), 0u) << "an unregistered link is not refreshed";

    link->SetActivated(true);
    // Checked without running a frame: activating registers and makes the link within the call
    // itself.
    EXPECT_NE(link->GetManagerIndex(), -1);
    ASSERT_NE(link->GetDynamicPolyRef(), 0u);
    EXPECT_NE(Live(*link), nullptr);
}

TEST_F(OffMeshLinkTest, BiDirectionalIsTakenOverOnlyWhenTheLinkIsMadeAgain)
{
    BindLevel(MakeNavMeshIslandsSet());
    OffMeshLink* link = MakeLink();
    Frames(1);
    ASSERT_NE(Live(*link), nullptr);
    EXPECT_EQ(Live(*link)->flags & kDtOffMeshConnectionBidirectional, kDtOffMeshConnectionBidirectional);
    link->SetBiDirectional(false);
    // The setter only stores the flag. This frame finds a live link that is not dirty and has no
    // reason to make it again.
    Frames(1);
    EXPECT_EQ(Live(*link)->flags & kDtOffMeshConnectionBidirectional, kDtOffMeshConnectionBidirectional) << "not yet";
    // Removes the link and adds it anew, which is when the stored flag reaches the mesh.
    link->UpdatePositions();
    ASSERT_NE(Live(*link), nullptr);
    EXPECT_EQ(Live(*link)->flags & kDtOffMeshConnectionBidirectional, 0);
}

TEST_F(OffMeshLinkTest, ADisabledComponentLeavesItsBakedLinkAsUsableAsItsFlagSays)
{
    BindLevel(MakeNavMeshOffMeshSet());
    const dtPolyRef baked = FirstBakedLink();
    ASSERT_NE(baked, 0u);
    OffMeshLink* link = MakeLink(0, false, baked);
    // With a baked reference and no automatic updates, waking takes the path that never registers.
    EXPECT_EQ(link->GetManagerIndex(), -1) << "a baked link needs no refresh";
    int instanceID = 0;
    ASSERT_EQ(GetNavMeshManager().GetInternalNavMesh()->getOffMeshLinkInstanceIDByRef(baked, &instanceID), kDtSuccess);
    EXPECT_EQ(instanceID, link->GetInstanceID()) << "the mesh knows its component";

    // Disabling writes the activated flag, still true here, to the baked polygon instead of
    // switching it off.
    link->SetEnabled(false);
    EXPECT_TRUE(BakedActivated(baked));
    link->SetEnabled(true);
    link->SetActivated(false);
    EXPECT_FALSE(BakedActivated(baked));
    // The opposite case: disabling must not turn a deactivated link back on.
    link->SetEnabled(false);
    EXPECT_FALSE(BakedActivated(baked));
    // Works while the component is disabled, because for a baked link the switch goes straight to
    // the mesh.
    link->SetActivated(true);
    EXPECT_TRUE(BakedActivated(baked));
    // None of these steps may put a dynamic link beside the baked one.
    EXPECT_EQ(link->GetDynamicPolyRef(), 0u);
}

TEST_F(OffMeshLinkTest, AnAutoUpdatingComponentReplacesItsBakedLinkByADynamicOneInTheFirstFrame)
{
    BindLevel(MakeNavMeshOffMeshSet());
    const dtPolyRef baked = FirstBakedLink();
    OffMeshLink* link = MakeLink(0, true, baked);
    // The automatic-update flag outweighs the baked reference on waking, so this link is
    // registered, unlike the plain baked one.
    EXPECT_NE(link->GetManagerIndex(), -1);
    // The baked link stays usable until the first update switches it off and makes the dynamic
    // one.
    EXPECT_TRUE(BakedActivated(baked));
    Frames(1);
    EXPECT_FALSE(BakedActivated(baked));
    EXPECT_NE(link->GetDynamicPolyRef(), 0u);
    EXPECT_NE(Live(*link), nullptr);
}

TEST_F(OffMeshLinkTest, AnAgentCrossesADynamicLinkBetweenTheIslands)
{
    BindLevel(MakeNavMeshIslandsSet());
    OffMeshLink* link = MakeLink();
    NavMeshAgent* agent = MakeAgent("jumper", Vector3f(0.5f, 0.0f, 1.5f));
    // Without automatic crossing the agent waits on the link until CompleteOffMeshLink is called,
    // which gives the test a steady state to look at.
    agent->SetAutoTraverseOffMeshLink(false);
    // The link is only made by an update, so one frame has to pass before a path can lead over it.
    Frames(1);
    ASSERT_TRUE(agent->SetDestination(Vector3f(7.5f, 0.0f, 1.5f)));
    Frames(150);
    ASSERT_TRUE(agent->IsOnOffMeshLink());
    OffMeshLinkData data;
    ASSERT_TRUE(agent->GetCurrentOffMeshLinkData(data));
    EXPECT_EQ(data.valid, 1);
    // The agent's data lead back to the component through the instance ID given when the link was
    // added.
    EXPECT_EQ(data.instanceID, link->GetInstanceID());
    EXPECT_EQ(data.activated, 1);
    EXPECT_TRUE(link->GetOccupied());

    // Ends the crossing by hand; the frames after it let the agent walk on to its destination.
    agent->CompleteOffMeshLink();
    Frames(150);
    EXPECT_NEAR(TransformOf(*agent).GetPosition().x, 7.5f, 1e-3f);
    EXPECT_FALSE(link->GetOccupied());
}

TEST_F(OffMeshLinkTest, AFrameOfNoTimeStillRefreshesTheLinks)
{
    OffMeshLink* unbound = MakeLink();
    // Without a mesh the update makes nothing, but the component stays registered, so it can be
    // served once a mesh is bound.
    Frames(1);
    EXPECT_EQ(unbound->GetDynamicPolyRef(), 0u) << "nothing without a mesh";
    BindLevel(MakeNavMeshIslandsSet());
    // A time step of 0 must still refresh the links, or one would be missing for as long as time
    // stands still.
    Frames(1, 0.0);
    EXPECT_NE(unbound->GetDynamicPolyRef(), 0u);
}

TEST_F(OffMeshLinkTest, TheStoredFormEndsWithItsThreeFlagsUnaligned)
{
    OffMeshLink* link = AddReset<OffMeshLink>(*MakeTransform("stored", Vector3f(0.0f, 0.0f, 0.0f)), kOffMeshLinkClassID);
    link->SetNavMeshLayer(5);
    // Four different bytes, so the stored order shows: least significant first, 04 03 02 01.
    link->SetBakedPolyRef(0x01020304u);
    // 2.5 is exact in binary, 0x40200000, so it is stored as 00 00 20 40.
    link->SetCostOverride(2.5f);
    link->SetBiDirectional(false);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*link, &bytes);
    // Layer, two null references (file ID, path ID), the baked reference, the cost, then
    // biDirectional, activated and autoUpdatePositions.
    const uint8_t tail[] = {
        0x05, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x04, 0x03, 0x02, 0x01,
        0x00, 0x00, 0x20, 0x40,
        0x00, 0x01, 0x00,
    };
    // Must hold before the next line, which steps back from the end by the tail's size.
    ASSERT_GE(bytes.size(), sizeof(tail));
    // Only the end is compared, so whatever the base class writes in front does not matter.
    EXPECT_EQ(std::memcmp(bytes.data() + bytes.size() - sizeof(tail), tail, sizeof(tail)), 0);
    // The tail is 4 + 16 + 4 + 4 + 3 = 31 bytes, which leaves 3 over a multiple of 4; padding
    // would make it 0.
    EXPECT_EQ(bytes.size() % 4, 3u) << "nothing pads the three flags";

    OffMeshLink* read = AddReset<OffMeshLink>(*MakeTransform("read", Vector3f(0.0f, 0.0f, 0.0f)), kOffMeshLinkClassID);
    ReadObjectFromVector(read, bytes);
    EXPECT_EQ(read->GetNavMeshLayer(), 5u);
    EXPECT_EQ(read->GetBakedPolyRef(), 0x01020304u);
    EXPECT_EQ(read->GetCostOverride(), 2.5f);
    // A new component starts with true here, so false can only have come from the stored bytes.
    EXPECT_FALSE(read->GetBiDirectional());
    EXPECT_TRUE(read->GetActivated());
}
