// Tests of the edge collider: the segments it builds from its points (welding, scale, screening),
// refused point lists, the fit to a renderer's bounds, a ball on the line from either side, and
// its stored form pinned by hand-built bytes and taken through every transfer function, and a
// stored line of one point.
#include "Runtime/Physics2D/EdgeCollider2D.h"

#include <gtest/gtest.h>

#include <box2d/b2_edge_shape.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Physics2D/Physics2DTestFixture.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
// The helper reads back what Create handed to Box2D, so its coordinates are in the frame of the
// body that holds the fixtures, with the scale already applied. For a collider on the ground body
// the expected values equal world positions.
class EdgeCollider2DTest : public Physics2DFixture
{
protected:
    // The segments of the collider's fixtures, in order, as (x1, y1, x2, y2).
    static std::vector<std::vector<float> > Segments(const EdgeCollider2D& edge)
    {
        std::vector<std::vector<float> > segments;
        for (const b2Fixture* fixture : edge.GetFixtures())
        {
            // This is EXPECT and not ASSERT because gtest's fatal assertions return without a
            // value, which does not compile in a function that returns the segments.
            EXPECT_EQ(fixture->GetShape()->GetType(), b2Shape::e_edge);
            const b2EdgeShape& shape = *static_cast<const b2EdgeShape*>(fixture->GetShape());
            // The two-sided flag is checked for each segment, since a one-sided edge would have
            // the same vertices and would pass a comparison of coordinates alone.
            EXPECT_FALSE(shape.m_oneSided);
            segments.push_back({ shape.m_vertex1.x, shape.m_vertex1.y, shape.m_vertex2.x, shape.m_vertex2.y });
        }
        return segments;
    }
};
}

TEST_F(EdgeCollider2DTest, TheDefaultLineIsOneSegmentThroughTheGameObjectsPosition)
{
    EdgeCollider2D* edge = MakeEdge("ground", Vector3f(3.0f, 2.0f, 0.0f));
    // The default points (-0.5, 0) and (0.5, 0) are moved by the position (3, 2). All the values
    // are exact in binary floating point, so they can be compared without a tolerance.
    EXPECT_EQ(Segments(*edge), (std::vector<std::vector<float> > { { 2.5f, 2.0f, 3.5f, 2.0f } }));
    EXPECT_TRUE(edge->UsesGroundBody());
    EXPECT_EQ(edge->GetShapeCount(), 1);
    EXPECT_EQ(edge->GetEdgeCount(), 1);
    EXPECT_FALSE(edge->OverlapPoint(Vector2f(3.0f, 2.0f))) << "a line contains no point";
}

TEST_F(EdgeCollider2DTest, PointsWeldToTheLastKeptOneAndScreenWhatBox2DCannotTake)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The weld threshold is a squared distance of about 0.0000502, so a length of about 0.00709:
    // 0.001 welds and 0.0071 just stays. Only the last kept point is compared, so a line that
    // returns to its start keeps both segments. A scale of 0 in x puts both points of a horizontal
    // line in one place, and one kept point makes no segment.
    const struct
    {
        const char* name;
        std::vector<Vector2f> points;
        Vector3f scale;
        Vector3f position;
        // The number of fixtures expected. One bad point empties the whole collider: the NaN row
        // has three good points and still expects 0. Reach is measured after the Transform is
        // applied: 999999.5 + 1 lies beyond 1000000, while 999998.5 + 1 lies within it.
        size_t segments;
    } rows[] = {
        { "a repeated point", { Vector2f(0, 0), Vector2f(0, 0), Vector2f(1, 0) }, Vector3f(1, 1, 1), Vector3f(0, 0, 0), 1 },
        { "0.001 apart", { Vector2f(0, 0), Vector2f(0.001f, 0) }, Vector3f(1, 1, 1), Vector3f(0, 0, 0), 0 },
        { "back to the start", { Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 0) }, Vector3f(1, 1, 1), Vector3f(0, 0, 0), 2 },
        { "just past the weld", { Vector2f(0, 0), Vector2f(0.0071f, 0) }, Vector3f(1, 1, 1), Vector3f(0, 0, 0), 1 },
        { "scale (0, 1) on a horizontal line", { Vector2f(-1, 0), Vector2f(1, 0) }, Vector3f(0, 1, 1), Vector3f(0, 0, 0), 0 },
        { "a NaN point", { Vector2f(0, 0), Vector2f(1, 0), Vector2f(nan, 1), Vector2f(2, 0) }, Vector3f(1, 1, 1), Vector3f(0, 0, 0), 0 },
        { "an infinite point", { Vector2f(0, 0), Vector2f(infinity, 0), Vector2f(2, 0) }, Vector3f(1, 1, 1), Vector3f(0, 0, 0), 0 },
        { "a point 2000000 away", { Vector2f(0, 0), Vector2f(2000000, 0) }, Vector3f(1, 1, 1), Vector3f(0, 0, 0), 0 },
        { "far away by its Transform", { Vector2f(0, 0), Vector2f(1, 0) }, Vector3f(1, 1, 1), Vector3f(999999.5f, 0, 0), 0 },
        { "just within reach", { Vector2f(0, 0), Vector2f(1, 0) }, Vector3f(1, 1, 1), Vector3f(999998.5f, 0, 0), 1 },
    };
    for (const auto& row : rows)
    {
        EdgeCollider2D* edge = MakeEdge(row.name, row.position);
        // The scale is set before the points because SetPoints builds at once and should already
        // see it.
        TransformOf(*edge).SetLocalScale(row.scale);
        // SetPoints refuses only a null pointer or a count below two, so it returns true even for
        // rows whose build leaves no fixture.
        ASSERT_TRUE(edge->SetPoints(row.points.data(), row.points.size())) << row.name;
        EXPECT_EQ(edge->GetFixtures().size(), row.segments) << row.name;
        // The shape count is 1 for any number of segments, so the row with two fixtures expects 1
        // as well.
        EXPECT_EQ(edge->GetShapeCount(), row.segments != 0 ? 1 : 0) << row.name;
        EXPECT_EQ(edge->GetEdgeCount(), (int)row.points.size() - 1) << row.name << ": the stored points count";
        EXPECT_EQ(edge->GetPoints().size(), row.points.size()) << row.name;
    }
}

TEST_F(EdgeCollider2DTest, SegmentsFollowTheScaleAndTheRigidBodysFrame)
{
    Rigidbody2D* body = MakeBody("body", Vector3f(10.0f, 0.0f, 0.0f));
    Transform* child = MakeTransform("line", Vector3f(11.0f, 1.0f, 0.0f), &TransformOf(*body));
    child->SetLocalScale(Vector3f(2.0f, 3.0f, 1.0f));
    EdgeCollider2D* edge = AddReset<EdgeCollider2D>(*child, kEdgeCollider2DClassID);
    const Vector2f points[] = { Vector2f(0, 0), Vector2f(1, 1), Vector2f(2, 0) };
    ASSERT_TRUE(edge->SetPoints(points, 3));
    EXPECT_FALSE(edge->UsesGroundBody());
    EXPECT_EQ(edge->GetRigidbody(), body);
    // The points scaled by (2, 3) are (0, 0), (2, 3) and (4, 0). The child lies (1, 1) from the
    // body, which gives (1, 1), (3, 4) and (5, 1) in the body's frame. Without the step into that
    // frame, x would be 10 larger.
    EXPECT_EQ(Segments(*edge), (std::vector<std::vector<float> > { { 1, 1, 3, 4 }, { 3, 4, 5, 1 } }));
}

TEST_F(EdgeCollider2DTest, FewerThanTwoPointsAreRefusedAndChangeNothing)
{
    EdgeCollider2D* edge = MakeEdge("line", Vector3f(0.0f, 0.0f, 0.0f));
    const Vector2f one[] = { Vector2f(5, 5) };
    // The marks tell kept fixtures from rebuilt ones, which would have the same coordinates and
    // count.
    MarkFixtures(*edge);
    EXPECT_FALSE(edge->SetPoints(one, 1));
    // The pointer is valid here, so it is the count of 0 that is refused.
    EXPECT_FALSE(edge->SetPoints(one, 0));
    EXPECT_TRUE(KeptMarkedFixtures(*edge));
    ASSERT_EQ(edge->GetPoints().size(), 2u);
    EXPECT_EQ(edge->GetPoints()[0], Vector2f(-0.5f, 0.0f));

    // Reset brings the default points back and builds nothing until the next build.
    const Vector2f three[] = { Vector2f(0, 0), Vector2f(1, 1), Vector2f(2, 0) };
    ASSERT_TRUE(edge->SetPoints(three, 3));
    MarkFixtures(*edge);
    edge->Reset();
    EXPECT_EQ(edge->GetPoints().size(), 2u);
    EXPECT_TRUE(KeptMarkedFixtures(*edge));
    // Points and fixtures disagree on purpose after Reset: two default points are stored, while
    // the two segments of the earlier three points are still in place.
    EXPECT_EQ(edge->GetFixtures().size(), 2u);
}

TEST_F(EdgeCollider2DTest, AnAddedLineRunsAcrossTheRenderersBoundsAtTheirCentreHeight)
{
    // The bounds are given as centre and half size. Centre x 1 with extent 3 runs from -2 to 4 at
    // height 2. With an extent of 0 both ends would coincide and weld to nothing, so SmartReset
    // falls back to the default points, which ignore the centre.
    const struct
    {
        const char* name;
        AABB bounds;
        Vector2f first, second;
    } rows[] = {
        { "wide bounds", AABB(Vector3f(1.0f, 2.0f, 0.0f), Vector3f(3.0f, 0.5f, 0.25f)), Vector2f(-2, 2), Vector2f(4, 2) },
        { "bounds without width", AABB(Vector3f(1.0f, 2.0f, 0.0f), Vector3f(0.0f, 0.5f, 0.25f)), Vector2f(-0.5f, 0), Vector2f(0.5f, 0) },
    };
    for (const auto& row : rows)
    {
        EdgeCollider2D* edge = AddAsAdded<EdgeCollider2D>(MakeDrawnGameObject(row.name, row.bounds, Vector3f(0.0f, 0.0f, 0.0f)), kEdgeCollider2DClassID);
        ASSERT_NE(edge, nullptr) << row.name;
        ASSERT_EQ(edge->GetPoints().size(), 2u) << row.name;
        EXPECT_EQ(edge->GetPoints()[0], row.first) << row.name;
        EXPECT_EQ(edge->GetPoints()[1], row.second) << row.name;
        EXPECT_EQ(edge->GetFixtures().size(), 1u) << row.name;
    }
    // Without a renderer or a mesh the default points stay.
    EdgeCollider2D* edge = AddAsAdded<EdgeCollider2D>(*MakeTransform("plain", Vector3f(0.0f, 0.0f, 0.0f))->GetGameObjectPtr(), kEdgeCollider2DClassID);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->GetPoints()[1], Vector2f(0.5f, 0.0f));
}

TEST_F(EdgeCollider2DTest, ABallRestsOnTheLineFromAboveAndBouncesOffItFromBelow)
{
    EdgeCollider2D* ground = MakeEdge("ground", Vector3f(0.0f, 0.0f, 0.0f));
    const Vector2f line[] = { Vector2f(-5, 0), Vector2f(0, 0), Vector2f(5, 0) };
    ASSERT_TRUE(ground->SetPoints(line, 3));

    // The balls are 4 units apart in x, so they do not touch each other, and each meets the middle
    // of a segment, away from the shared vertex at x = 0.
    Rigidbody2D* falling = MakeBody("falling", Vector3f(-2.0f, 2.0f, 0.0f));
    AddReset<CircleCollider2D>(TransformOf(*falling), kCircleCollider2DClassID);
    Rigidbody2D* rising = MakeBody("rising", Vector3f(2.0f, -2.0f, 0.0f));
    CircleCollider2D* ball = AddReset<CircleCollider2D>(TransformOf(*rising), kCircleCollider2DClassID);
    PhysicsMaterial2D* bouncy = Make<PhysicsMaterial2D>(kPhysicsMaterial2DClassID);
    bouncy->Reset();
    bouncy->SetBounciness(1.0f);
    ball->SetMaterial(PPtr<PhysicsMaterial2D>(bouncy));
    // The collider is recreated after the material is assigned, so that the ball's fixture is
    // built with it.
    ball->RecreateCollider(nullptr);
    // Without gravity only the contact can turn the ball back. Otherwise a downward speed at the
    // end could come from falling and would prove no bounce.
    rising->SetGravityScale(0.0f);
    rising->SetVelocity(Vector2f(0.0f, 10.0f));
    bool rose = false;
    for (int i = 0; i < 150; ++i)
    {
        Step();
        // The height is checked after each step, because the final position alone would miss a
        // ball that went through the line and came back.
        rose = rose || TransformOf(*rising).GetPosition().y > -0.1f;
    }
    EXPECT_NEAR(TransformOf(*falling).GetPosition().y, 0.5f, 0.02f);
    EXPECT_FALSE(rose) << "the ball passed through the line from below";
    EXPECT_LT(rising->GetVelocity().y, -5.0f) << "it bounced back";
    EXPECT_LT(TransformOf(*rising).GetPosition().y, -0.4f);
}

TEST_F(EdgeCollider2DTest, TheStoredPointsFollowTheColliderFieldsAndRoundTripThroughEveryTransferFunction)
{
    for (bool bigEndian : { false, true })
    {
        // The expected layout is the base collider's fields, then the point count, then x and y of
        // each point in turn, so six floats make three points.
        std::vector<uint8_t> bytes = StoredColliderBase(bigEndian);
        ObjectTransferTest::AppendInt(bytes, 3, bigEndian);
        for (float value : { 0.0f, 1.0f, 2.5f, -3.0f, 4.0f, 0.25f })
            ObjectTransferTest::AppendFloat(bytes, value, bigEndian);
        EdgeCollider2D* read = Make<EdgeCollider2D>(kEdgeCollider2DClassID);
        // Reset leaves two default points in the collider, so the comparison also shows that
        // reading replaces the points and does not append to them.
        read->Reset();
        ASSERT_TRUE(bigEndian ? ObjectTransferTest::ReadObject<true>(*read, bytes) : ObjectTransferTest::ReadObject<false>(*read, bytes));
        EXPECT_EQ(std::vector<Vector2f>(read->GetPoints().begin(), read->GetPoints().end()),
            (std::vector<Vector2f> { Vector2f(0, 1), Vector2f(2.5f, -3), Vector2f(4, 0.25f) }))
            << (bigEndian ? "big-endian" : "little-endian");
        if (!bigEndian)
        {
            EXPECT_EQ(ObjectTransferTest::WriteObject<false>(*read), bytes);
        }
    }

    EdgeCollider2D* written = Make<EdgeCollider2D>(kEdgeCollider2DClassID);
    written->Reset();
    const Vector2f points[] = { Vector2f(1, 2), Vector2f(3, 4), Vector2f(5, 6), Vector2f(7, 8) };
    ASSERT_TRUE(written->SetPoints(points, 4));
    // The points are a "vector" of compact "Vector2f" values.
    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*written);
    const TypeTree* pointsNode = nullptr;
    // The node is found by name, because the base class transfers its own fields before m_Points.
    for (TypeTree::const_iterator child = tree.m_Children.begin(); child != tree.m_Children.end(); ++child)
        if (std::string(child->m_Name.c_str()) == "m_Points")
            pointsNode = &*child;
    ASSERT_NE(pointsNode, nullptr);
    EXPECT_STREQ(pointsNode->m_Type.c_str(), "vector");
    // The vector node holds an array node, whose last child describes the element.
    const TypeTree& array = pointsNode->m_Children.front();
    const TypeTree& element = array.m_Children.back();
    EXPECT_STREQ(element.m_Type.c_str(), "Vector2f");
    // The mask picks out the one flag under test, so other flags on the node do not matter.
    EXPECT_EQ(element.m_MetaFlag & 0x200000, 0x200000);

    RoundTripThroughEveryTransferFunction(*written, [&](EdgeCollider2D& read, const std::string& what)
    {
        EXPECT_EQ(std::vector<Vector2f>(read.GetPoints().begin(), read.GetPoints().end()), std::vector<Vector2f>(points, points + 4)) << what;
    });
}

TEST_F(EdgeCollider2DTest, AStoredLineOfOnePointLoadsUnbuilt)
{
    // The line is built from bytes because SetPoints refuses a single point; only loading can
    // bring a collider into this state.
    std::vector<uint8_t> bytes = StoredColliderBase(false);
    ObjectTransferTest::AppendInt(bytes, 1, false);
    for (float value : { 3.0f, 4.0f })
        ObjectTransferTest::AppendFloat(bytes, value, false);
    EdgeCollider2D* edge = Make<EdgeCollider2D>(kEdgeCollider2DClassID);
    edge->Reset();
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*edge, bytes));
    ASSERT_EQ(edge->GetPoints().size(), 1u);
    Transform* transform = MakeTransform("loaded line", Vector3f(0.0f, 0.0f, 0.0f));
    // The collider joins its game object before it awakes, so that the build has a Transform to
    // work with.
    Korva::GameObject::AddComponentInternal(*transform->GetGameObjectPtr(), *edge);
    edge->AwakeFromLoad(kAwakeLoadedFromDisk);
    // Create returns through LeaveUnbuilt when fewer than two points are stored, before it
    // reserves a buffer or computes kept - 1. The point itself stays stored, so GetEdgeCount gives
    // 1 - 1 = 0.
    EXPECT_TRUE(edge->GetFixtures().empty());
    EXPECT_EQ(edge->GetShapeCount(), 0);
    EXPECT_FALSE(edge->UsesGroundBody()) << "no shape sits on the ground body";
    EXPECT_EQ(edge->GetEdgeCount(), 0);
}
