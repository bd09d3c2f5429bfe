// Tests of Polygon2D: the default square, path editing and its refusal, the nearest-edge and
// nearest-point queries, tracing from a sprite, and the stored form through the data-file
// builder inside an owner object.
#include "Runtime/Graphics/Polygon2D.h"

#include <cmath>
#include <cstdio>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/SpriteTestMasks.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/SerializedFileTestObjects.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/DataFileLoadTest.h"

#include <unistd.h>

using SerializeTest::LogCapture;

namespace
{
// An owner that stores a polygon the way the 2D polygon collider does. Class ID 24 is unused by
// the engine.
class PolygonOwner : public EditorExtension
{
    SERIALIZE_TEST_OBJECT(PolygonOwner, 24)

    int m_Before = 0;
    // Stands between two plain ints, so a polygon transfer that wrote or read a byte too many or
    // too few would shift m_After and show there.
    Polygon2D m_Polygon;
    int m_After = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(m_Before);
        // Called directly and not through TRANSFER, so the paths go in as a field named m_Paths of
        // the owner itself, with no level for m_Polygon around them.
        m_Polygon.Transfer(transfer);
        TRANSFER(m_After);
    }
};

Polygon2D::TPath Path(std::initializer_list<Vector2f> points)
{
    // The path is in temporary memory and gone at the end of the statement that passes it to
    // SetPath, so the GetPath checks that follow hold only if the polygon keeps points of its own.
    Polygon2D::TPath path(kMemTempAlloc);
    path.assign(points.begin(), points.end());
    return path;
}

std::vector<Vector2f> Points(const Polygon2D::TPath& path)
{
    // A copy as std::vector lets EXPECT_EQ compare the count, the order and the coordinates by
    // value.
    return std::vector<Vector2f>(path.begin(), path.end());
}

class Polygon2DAsset : public TextureTest
{
protected:
    void QueueExtraClasses() override
    {
        // The round-trip test makes its owner from the class ID alone, which needs the class to be
        // registered first.
        RegisterInitializeClassCallback(PolygonOwner::kClassID, &PolygonOwner::RegisterClass, nullptr, nullptr, nullptr);
    }
};
}

TEST(Polygon2D, StartsAsTheSquareAndEditsItsPaths)
{
    Polygon2D polygon;
    ASSERT_EQ(polygon.GetPathCount(), 1);
    // Clockwise from the lower left corner, with y up. Order counts in the comparison: the same
    // square begun at another corner would fail.
    const std::vector<Vector2f> square = { Vector2f(-1, -1), Vector2f(-1, 1), Vector2f(1, 1), Vector2f(1, -1) };
    EXPECT_EQ(Points(polygon.GetPath(0)), square);

    polygon.SetPathCount(0);
    EXPECT_EQ(polygon.GetPathCount(), 0);
    // Path 0 of a polygon without paths is made; any other index must exist.
    {
        // The capture lives for this block alone, so the count of 1 belongs to the one call inside
        // it.
        LogCapture log;
        polygon.SetPath(1, Path({ Vector2f(1, 2) }));
        EXPECT_EQ(log.Count("Failed setting path. Index is out of bounds."), 1);
    }
    EXPECT_EQ(polygon.GetPathCount(), 0);
    polygon.SetPath(0, Path({ Vector2f(1, 2), Vector2f(3, 4) }));
    ASSERT_EQ(polygon.GetPathCount(), 1);
    EXPECT_EQ(Points(polygon.GetPath(0)), (std::vector<Vector2f> { Vector2f(1, 2), Vector2f(3, 4) }));
    // With one path, 1 is the first index past the end and -1 the nearest below the range. Neither
    // may add a path, and the check of path 0 after the resize below shows that neither replaced
    // it.
    for (int index : { 1, -1 })
    {
        LogCapture log;
        polygon.SetPath(index, Path({ Vector2f(9, 9) }));
        EXPECT_EQ(log.Count("Failed setting path. Index is out of bounds."), 1) << index;
        EXPECT_EQ(polygon.GetPathCount(), 1) << index;
    }

    // Growing from one path to three keeps path 0 and adds empty paths; filling the last one then
    // leaves path 0 alone.
    polygon.SetPathCount(3);
    EXPECT_EQ(polygon.GetPathCount(), 3);
    EXPECT_TRUE(polygon.GetPath(2).empty());
    polygon.SetPath(2, Path({ Vector2f(5, 5) }));
    EXPECT_EQ(Points(polygon.GetPath(0)), (std::vector<Vector2f> { Vector2f(1, 2), Vector2f(3, 4) }));

    const Vector2f points[3] = { Vector2f(0, 0), Vector2f(2, 0), Vector2f(0, 2) };
    // Replaces the whole set, not just path 0: three paths become one.
    polygon.SetPoints(points, 3);
    ASSERT_EQ(polygon.GetPathCount(), 1);
    EXPECT_EQ(Points(polygon.GetPath(0)), std::vector<Vector2f>(points, points + 3));

    // Holds its default square at first, so a CopyFrom that appended would end with four paths,
    // not three.
    Polygon2D copy;
    Polygon2D three;
    three.SetPathCount(3);
    for (int i = 0; i < 3; ++i)
        three.SetPath(i, Path({ Vector2f((float)i, 0), Vector2f(0, (float)i) }));
    copy.CopyFrom(three);
    ASSERT_EQ(copy.GetPathCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Points(copy.GetPath(i)), Points(three.GetPath(i))) << i;
    Polygon2D none;
    // Copying a polygon without paths must empty the target; it does not fall back to the default
    // square.
    none.SetPathCount(0);
    copy.CopyFrom(none);
    EXPECT_EQ(copy.GetPathCount(), 0);

    copy.Reset();
    ASSERT_EQ(copy.GetPathCount(), 1);
    EXPECT_EQ(Points(copy.GetPath(0)), square);
}

TEST(Polygon2D, NearestEdgeAndPoint)
{
    Polygon2D polygon;
    polygon.SetPathCount(2);
    // A triangle, then a path of one point.
    polygon.SetPath(0, Path({ Vector2f(0, 0), Vector2f(10, 0), Vector2f(10, 10) }));
    polygon.SetPath(1, Path({ Vector2f(20, 20) }));
    // Worked distances: (2, 4) meets the closing edge at (3, 3), so sqrt(2) away; with that edge
    // left out, the first edge at y = 0 is 4 away and the second at x = 10 is 8 away. From (20,
    // 23) with loop false, the nearest place on an edge is the corner (10, 10), 10 across and 13
    // down.
    const struct { const char* name; Vector2f point; bool loop; int path, start, end; float distance; } cases[] = {
        { "below the first edge", Vector2f(4, -3), true, 0, 0, 1, 3 },
        { "beside the second edge", Vector2f(13, 5), true, 0, 1, 2, 3 },
        // The closing edge from (10, 10) back to (0, 0).
        { "by the closing edge", Vector2f(2, 4), true, 0, 2, 0, std::sqrt(2.0f) },
        { "closing edge left out", Vector2f(2, 4), false, 0, 0, 1, 4 },
        // On the corner two edges share: the earlier edge.
        { "on a shared corner", Vector2f(10, 0), true, 0, 0, 1, 0 },
        // With loop on, a one-point path is an edge of no length.
        { "near the lone point", Vector2f(20, 23), true, 1, 0, 0, 3 },
        { "lone point left out", Vector2f(20, 23), false, 0, 1, 2, std::sqrt(10.0f * 10.0f + 13.0f * 13.0f) },
    };
    for (const auto& row : cases)
    {
        // No row expects -1, so an output the query failed to write cannot pass for a right one.
        int path = -1, start = -1, end = -1;
        float distance = -1;
        ASSERT_TRUE(polygon.GetNearestEdge(row.point, path, start, end, distance, row.loop)) << row.name;
        EXPECT_EQ(path, row.path) << row.name;
        EXPECT_EQ(start, row.start) << row.name;
        EXPECT_EQ(end, row.end) << row.name;
        EXPECT_NEAR(distance, row.distance, 1e-5f) << row.name;
    }

    int path = -1, point = -1;
    float distance = -1;
    // (10, 10) is one unit away on each axis, hence sqrt(2); the next nearest, (10, 0), is about
    // 9.06 away.
    ASSERT_TRUE(polygon.GetNearestPoint(Vector2f(11, 9), path, point, distance));
    EXPECT_EQ(std::vector<int>({ path, point }), std::vector<int>({ 0, 2 }));
    EXPECT_FLOAT_EQ(distance, std::sqrt(2.0f));
    // Equally near: the first point found.
    ASSERT_TRUE(polygon.GetNearestPoint(Vector2f(5, 0), path, point, distance));
    // (0, 0) and (10, 0) are both 5 away, and the lower index wins.
    EXPECT_EQ(std::vector<int>({ path, point }), std::vector<int>({ 0, 0 }));

    // Without points or edges the outputs stay as they were.
    // Two empty paths (the square goes first: a resize keeps the paths it has).
    Polygon2D empty;
    empty.SetPathCount(0);
    empty.SetPathCount(2);
    // The same variables go through all three failing calls below, so the 7s checked at the end
    // show that none of the calls wrote to them.
    path = point = 7;
    distance = 7;
    int start = 7, end = 7;
    EXPECT_FALSE(empty.GetNearestEdge(Vector2f(0, 0), path, start, end, distance, true));
    EXPECT_FALSE(empty.GetNearestPoint(Vector2f(0, 0), path, point, distance));
    Polygon2D single;
    // Whether this leaves one empty path or none, SetPath with index 0 is valid next.
    single.SetPoints(nullptr, 0);
    single.SetPath(0, Path({ Vector2f(1, 1) }));
    // With loop on, this path would give the edge from point 0 to itself, as in the lone point row
    // above.
    EXPECT_FALSE(single.GetNearestEdge(Vector2f(0, 0), path, start, end, distance, false));
    EXPECT_EQ(std::vector<int>({ path, point, start, end }), std::vector<int>({ 7, 7, 7, 7 }));
    EXPECT_EQ(distance, 7.0f);
}

TEST_F(Polygon2DAsset, GeneratedFromASpritesOutline)
{
    Texture2D* texture = NewTexture();
    SpriteTest::AlphaMask mask(64, 64);
    // Two separate blocks, so two outlines are expected, one for each.
    mask.Fill(8, 8, 24, 24).Fill(40, 30, 56, 60);
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, 0, 1));
    memcpy(texture->GetRawImageData(), mask.pixels.data(), mask.pixels.size() * 4);
    Sprite* sprite = static_cast<Sprite*>(Object::Produce(kSpriteClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    ASSERT_TRUE(sprite->Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 32, 5, kSpriteMeshQuad));

    Polygon2D traced;
    traced.GenerateFrom(*sprite, Vector2f(0, 0), 0.5f, 0, true);
    ASSERT_EQ(traced.GetPathCount(), 2);
    // Exactly the sprite's outlines, extruded by one pixel however far the sprite's own is.
    Polygon2D::TPaths outlines;
    // Same detail, tolerance and hole detection as the GenerateFrom call, whose offset was zero,
    // so the points must match exactly.
    sprite->GenerateOutline(0.5f, 0, true, outlines, 0);
    ASSERT_EQ(outlines.size(), 2u);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Points(traced.GetPath(i)), Points(outlines[(size_t)i])) << i;

    Polygon2D moved;
    moved.GenerateFrom(*sprite, Vector2f(0.5f, 0), 0.5f, 0, true);
    ASSERT_EQ(moved.GetPathCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(moved.GetPath(i).size(), traced.GetPath(i).size());
        for (size_t j = 0; j < moved.GetPath(i).size(); ++j)
        {
            // Exact equality works here because the expected value comes from the same float
            // addition; y has an offset of 0 and must not change.
            EXPECT_EQ(moved.GetPath(i)[j].x, traced.GetPath(i)[j].x + 0.5f);
            EXPECT_EQ(moved.GetPath(i)[j].y, traced.GetPath(i)[j].y);
        }
    }

    // A sprite without opaque pixels leaves no path at all.
    SpriteTest::AlphaMask clear(64, 64);
    // The pixels change under the same sprite, and moved still holds two paths from before, so
    // this also shows that old paths are dropped when the trace finds nothing.
    memcpy(texture->GetRawImageData(), clear.pixels.data(), clear.pixels.size() * 4);
    moved.GenerateFrom(*sprite, Vector2f(0, 0), 0.5f, 0, true);
    EXPECT_EQ(moved.GetPathCount(), 0);
    DestroySingleObject(sprite);
}

TEST_F(Polygon2DAsset, StoredFormRoundTripsThroughADataFile)
{
    PolygonOwner* written = static_cast<PolygonOwner*>(Object::Produce(PolygonOwner::kClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    written->m_Before = 11;
    written->m_After = 22;
    // Three kinds of path: three points, none (path 1 is left as the resize made it) and one.
    written->m_Polygon.SetPathCount(3);
    written->m_Polygon.SetPath(0, Path({ Vector2f(1.5f, -2), Vector2f(3, 4), Vector2f(-5, 6.25f) }));
    written->m_Polygon.SetPath(2, Path({ Vector2f(7, 8) }));

    // The owner's fields around an int32 path count, then per path a point count and floats.
    const std::vector<uint8_t> stored = ObjectTransferTest::WriteObject<false>(*written);
    // In order: m_Before, the path count, path 0 with its count and 3 points of 8 bytes, the zero
    // count of path 1, path 2 with its count and 8 bytes, then m_After; 56 bytes in all.
    ASSERT_EQ(stored.size(), 4u + 4 + 4 + 24 + 4 + 4 + 8 + 4);
    int32_t counts[2];
    // Offset 4 skips m_Before. The two 3s are different things: the number of paths, then the
    // number of points in path 0.
    memcpy(counts, &stored[4], sizeof(counts));
    EXPECT_EQ(std::vector<int32_t>(counts, counts + 2), (std::vector<int32_t> { 3, 3 }));

    CheckLoadedFromDataFiles<PolygonOwner>(*written, "Polygon2DAsset", [&](auto load, const std::string& what) {
        PolygonOwner* read = load();
        // A failed ASSERT leaves just this lambda, not the test, so what has to name the load that
        // failed.
        ASSERT_NE(read, nullptr) << what;
        EXPECT_EQ(read->m_Before, 11) << what;
        EXPECT_EQ(read->m_After, 22) << what;
        ASSERT_EQ(read->m_Polygon.GetPathCount(), 3) << what;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Points(read->m_Polygon.GetPath(i)), Points(written->m_Polygon.GetPath(i))) << what << " path " << i;
    });
    // Destroyed last, since the lambda compares each loaded object with it.
    DestroySingleObject(written);
}
