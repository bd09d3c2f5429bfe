// Tests of the agent's queries of the level's mesh: sampling along its known corners (stopped by
// areas outside the mask, or ending at the distance on a segment), adopting a path (refused when
// invalid or when it does not lead from the agent), copying its path, and rays and edges from
// its corridor position.
#include "Runtime/NavMesh/NavMeshAgent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/NavMesh/NavMeshTestFixture.h"

namespace
{
class NavMeshAgentQueriesTest : public NavMeshAgentFixture
{
protected:
    // The agent must be placed before this is called: the pointer is dereferenced as it comes.
    const dtCrowdAgent& CrowdAgent(const NavMeshAgent& agent) { return *agent.GetInternalAgent(); }

    static void ExpectNear(const Vector3f& actual, const Vector3f& expected, const std::string& what, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
        EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    }
};
}

TEST_F(NavMeshAgentQueriesTest, SamplingAtDistanceZeroOrOutsideTheMaskStaysAtTheAgent)
{
    // The agent starts at x 1.5, z 0.5, the second square of the first row, drawn as 3. Its flags
    // are therefore 1 << 3, or 8.
    BindLevel(MakeNavMeshPictureSet({ "#3##", "####" }));
    NavMeshAgent* agent = MakeAgent("sampler", Vector3f(1.5f, 0.0f, 0.5f));
    ASSERT_TRUE(agent->IsPlaced());
    ASSERT_TRUE(agent->SetDestination(Vector3f(3.5f, 0.0f, 1.5f)));
    Frames(2);
    // Without a known corner, the masked call further down would take the nothing-to-walk exit and
    // return false, whatever the mask.
    ASSERT_GT(CrowdAgent(*agent).cornerCount, 0);

    NavMeshHit hit;
    EXPECT_FALSE(agent->SamplePathPosition(~0u, 0.0f, hit));
    ExpectNear(hit.position, Vector3f(CrowdAgent(*agent).position), "at the agent");
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.hit, 0);
    EXPECT_EQ(hit.mask, 1 << 3) << "the flags of the square it stands on";

    // The distance of 5 is not used: the polygon under the agent fails the narrowed filter before
    // a ray is cast, which counts as a hit at distance 0.
    EXPECT_TRUE(agent->SamplePathPosition(~(1u << 3), 5.0f, hit)) << "its own polygon is outside the mask";
    ExpectNear(hit.position, Vector3f(CrowdAgent(*agent).corridor.getPos()), "at the corridor position");
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.hit, 1);
    EXPECT_EQ(hit.normal, Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(NavMeshAgentQueriesTest, SamplingWithinTheSecondSegmentEndsOnItAtTheDistance)
{
    // The corridor turns at (2, 4): the first corner is the turn, the second the end.
    BindLevel(MakeNavMeshCorridorSet());
    NavMeshAgent* agent = MakeAgent("turner", Vector3f(1.0f, 0.0f, 0.5f));
    ASSERT_TRUE(agent->SetDestination(Vector3f(5.5f, 0.0f, 5.0f)));
    Frames(2);
    const dtCrowdAgent& crowdAgent = CrowdAgent(*agent);
    ASSERT_GE(crowdAgent.cornerCount, 2);
    // Read after the frames, because the agent may already have left its starting point and the
    // walk is measured from the corridor position.
    const Vector3f start(crowdAgent.corridor.getPos());
    const Vector3f first(&crowdAgent.cornerVerts[0]);
    const Vector3f second(&crowdAgent.cornerVerts[3]);
    const float firstLength = Magnitude(first - start);
    const float along = 0.75f;
    // From (1, 0.5) to the turn at (2, 4) is about 3.64, which would make maxDistance about 4.39.
    // The first segment fits within it, so the walk enters the second with 0.75 left.
    const float maxDistance = firstLength + along;

    NavMeshHit hit;
    EXPECT_FALSE(agent->SamplePathPosition(~0u, maxDistance, hit));
    ExpectNear(hit.position, first + Normalize(second - first) * along, "on the second segment");
    EXPECT_FLOAT_EQ(hit.distance, maxDistance);
    EXPECT_EQ(hit.hit, 0);
    // The expected flags are those of the polygon stored with the second corner, the one that ends
    // the segment the point lies on.
    EXPECT_EQ(hit.mask, (int32_t)agent->GetInternalNavMeshQuery()->getPolygonFlags(crowdAgent.cornerPolys[1]));
}

TEST_F(NavMeshAgentQueriesTest, AnAreaOutsideTheMaskStopsTheWalkOnlyWithinTheDistance)
{
    // Area 3 from x = 2 to 3 on the way.
    BindLevel(MakeNavMeshPictureSet({ "##3##", "##3##" }));
    NavMeshAgent* agent = MakeAgent("walker", Vector3f(0.5f, 0.0f, 1.0f));
    ASSERT_TRUE(agent->SetDestination(Vector3f(4.5f, 0.0f, 1.0f)));
    Frames(2);
    const float start = CrowdAgent(*agent).corridor.getPos()[0];

    NavMeshHit hit;
    // From a start near 0.5 the ray meets area 3 after about 1.5, more than the 1.0 allowed, so
    // the walk ends in the open near x 1.5 and no hit is reported.
    EXPECT_FALSE(agent->SamplePathPosition(~(1u << 3), 1.0f, hit)) << "the area lies beyond the distance";
    EXPECT_NEAR(hit.position.x, start + 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(hit.distance, 1.0f);
    EXPECT_EQ(hit.hit, 0);

    // The same obstacle about 1.5 away is now within the distance of 3, so it ends the walk.
    EXPECT_TRUE(agent->SamplePathPosition(~(1u << 3), 3.0f, hit));
    EXPECT_NEAR(hit.position.x, 2.0f, 1e-4f);
    EXPECT_NEAR(hit.distance, 2.0f - start, 1e-4f);
    // The record carries the flags of the polygon that blocked the ray, not those of the last one
    // walked.
    EXPECT_EQ(hit.mask, 1 << 3);
    EXPECT_EQ(hit.hit, 1);

    // Past the last corner: the whole way walked.
    EXPECT_FALSE(agent->SamplePathPosition(~0u, 50.0f, hit));
    EXPECT_NEAR(hit.position.x, 4.5f, 1e-4f);
    // About 4 is reported, not the 50 asked for, because the loop runs out of corners first.
    EXPECT_NEAR(hit.distance, 4.5f - start, 1e-4f);
}

TEST_F(NavMeshAgentQueriesTest, AnAdoptedPathIsWalkedAndCopiedBack)
{
    NavMesh* asset = BindLevel(MakeNavMeshQuadGridSet(8));
    NavMeshAgent* agent = MakeAgent("adopter", Vector3f(0.5f, 0.0f, 0.5f));
    NavMeshPath path;
    ASSERT_GT(agent->CalculatePolygonPath(Vector3f(6.5f, 0.0f, 0.5f), path), 0);
    EXPECT_FALSE(agent->HasPath()) << "computing a path does not move the agent";
    // Going from x 0.5 to 6.5 touches the unit squares 0 to 6, which makes seven polygons. This
    // call fills the same path object again, and its result is the one adopted below.
    EXPECT_EQ(asset->CalculatePolygonPath(&path, Vector3f(0.5f, 0.0f, 0.5f), Vector3f(6.5f, 0.0f, 0.5f), *agent->GetFilter()), 7);

    ASSERT_TRUE(agent->SetPath(path));
    // No frame has run since SetPath: the corridor holds the path as soon as the call returns.
    EXPECT_EQ(agent->GetPathStatus(), 0);
    NavMeshPath copy;
    agent->CopyPath(copy);
    EXPECT_EQ(copy.GetStatus(), kPathComplete);
    ASSERT_EQ(copy.GetPolygonCount(), 7);
    EXPECT_EQ(std::vector<uint32_t>(copy.GetPolygonPath(), copy.GetPolygonPath() + 7), std::vector<uint32_t>(path.GetPolygonPath(), path.GetPolygonPath() + 7));
    ExpectNear(copy.GetTargetPosition(), Vector3f(6.5f, 0.0f, 0.5f), "the corridor's target");
    // A path held in the corridor does not prove that it is followed, so the agent is given enough
    // frames to arrive.
    Frames(200);
    EXPECT_NEAR(TransformOf(*agent).GetPosition().x, 6.5f, 1e-3f);
}

TEST_F(NavMeshAgentQueriesTest, AnInvalidOrForeignPathClearsTheAgentsPath)
{
    NavMesh* asset = BindLevel(MakeNavMeshIslandsSet());
    NavMeshAgent* agent = MakeAgent("refuser", Vector3f(0.5f, 0.0f, 0.5f));
    ASSERT_TRUE(agent->SetDestination(Vector3f(2.5f, 0.0f, 3.5f)));
    // The frames let the request become a path. Without one, the checks after the refusal could
    // not show that it was removed.
    Frames(2);
    ASSERT_TRUE(agent->HasPath());

    NavMeshPath invalid;
    // A newly made path is turned away before the crowd is given anything, but after the reset,
    // which is why the old path is lost.
    EXPECT_FALSE(agent->SetPath(invalid));
    EXPECT_FALSE(agent->HasPath()) << "the earlier path is gone";
    EXPECT_FALSE(agent->PathPending());

    // A path on the other island leads nowhere from the agent's polygon.
    NavMeshPath foreign;
    // This path does have polygons, so the refusal is left to the comparison with the corridor's
    // last polygon.
    ASSERT_GT(asset->CalculatePolygonPath(&foreign, Vector3f(5.5f, 0.0f, 0.5f), Vector3f(7.5f, 0.0f, 3.5f), *agent->GetFilter()), 0);
    EXPECT_FALSE(agent->SetPath(foreign));
    // The refusal has to last: with the requested destination cleared as well, the agent stays
    // idle instead of setting out for its earlier target.
    Frames(2);
    EXPECT_EQ(CrowdAgent(*agent).state, kDtCrowdAgentIdle);
    EXPECT_EQ(agent->GetPathStatus(), 2);
    EXPECT_FALSE(agent->HasPath());
}

TEST_F(NavMeshAgentQueriesTest, AnUnplacedAgentCopiesAnEmptyInvalidPath)
{
    // No level is bound in this test, so there is no mesh to place the agent on.
    NavMeshAgent* agent = MakeAgent("unplaced", Vector3f(0.5f, 0.0f, 0.5f));
    NavMeshPath path;
    // The path is given values that an empty one would not have, so the test fails if CopyPath
    // returns without writing them.
    path.SetPolygonCount(5);
    path.SetStatus(kPathComplete);
    // Cleared here so that lines logged while the agent was being made do not count.
    s_Lines.clear();
    agent->CopyPath(path);
    EXPECT_EQ(path.GetPolygonCount(), 0);
    EXPECT_EQ(path.GetStatus(), kPathInvalid);
    EXPECT_TRUE(s_Lines.empty()) << "nothing is logged";
}

TEST_F(NavMeshAgentQueriesTest, RaysAndEdgesStartAtTheCorridorPosition)
{
    BindLevel(MakeNavMeshQuadGridSet(4));
    NavMeshAgent* agent = MakeAgent("looker", Vector3f(1.5f, 0.0f, 0.7f));
    NavMeshHit hit;
    // The mesh ends at z 4, so a ray from z 0.7 towards 9 is cut after 3.3. No frame has run: the
    // corridor position is usable as soon as the agent is placed.
    ASSERT_TRUE(agent->Raycast(Vector3f(1.5f, 0.0f, 9.0f), hit));
    ExpectNear(hit.position, Vector3f(1.5f, 0.0f, 4.0f), "the far wall");
    EXPECT_NEAR(hit.distance, 3.3f, 1e-4f);
    // The wall at z 0 is 0.7 away, while the other three are 1.5, 2.5 and 3.3 away, so the closest
    // edge is unambiguous.
    ASSERT_TRUE(agent->DistanceToEdge(hit));
    ExpectNear(hit.position, Vector3f(1.5f, 0.0f, 0.0f), "the near wall");
    EXPECT_NEAR(hit.distance, 0.7f, 1e-4f);
}
