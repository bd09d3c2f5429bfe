// Tests of the polygon colliders: the convex pieces of convex, concave and holed outlines, paths
// that contribute nothing (a first path of two points, points that are not finite or too far),
// welding, the screening of pieces Box2D cannot build, regular polygons, the outline taken from a
// sprite or the bounds, and the stored form pinned by hand-built bytes and taken through every
// transfer function.
#include "Runtime/Physics2D/PolygonCollider2D.h"

#include <gtest/gtest.h>

#include <box2d/b2_polygon_shape.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Filters/SpriteRenderer.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Physics2D/Physics2DTestFixture.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/File/File.h"

namespace
{
// One such coordinate must cost a path all its points, not just the bad one.
const float kPolygonNaN = std::numeric_limits<float>::quiet_NaN();

Polygon2D::TPath PolygonPath(std::initializer_list<Vector2f> points)
{
    Polygon2D::TPath path(kMemTempAlloc);
    path.assign(points.begin(), points.end());
    return path;
}

// The shoelace sum over the closed path, in double precision. The absolute value makes the winding
// irrelevant, which matters because CreateNgon runs clockwise and would give a negative sum.
double PathArea(const Polygon2D::TPath& path)
{
    double area = 0.0;
    for (size_t i = 0; i < path.size(); ++i)
    {
        const Vector2f& a = path[i];
        const Vector2f& b = path[(i + 1) % path.size()];
        area += 0.5 * ((double)a.x * b.y - (double)a.y * b.x);
    }
    return std::fabs(area);
}

class PolygonCollider2DTest : public Physics2DFixture
{
protected:
    // The area the fixtures cover; every piece convex, counter-clockwise, of at most eight corners.
    static double PieceArea(const Collider2D& collider)
    {
        // The checks here are EXPECT because gtest's ASSERT macros return without a value and
        // cannot stand in a function that returns one. A collider without fixtures gives 0.
        double total = 0.0;
        for (const b2Fixture* fixture : collider.GetFixtures())
        {
            EXPECT_EQ(fixture->GetShape()->GetType(), b2Shape::e_polygon);
            const b2PolygonShape& piece = *static_cast<const b2PolygonShape*>(fixture->GetShape());
            EXPECT_GE(piece.m_count, 3);
            EXPECT_LE(piece.m_count, 8);
            EXPECT_TRUE(piece.Validate()) << "a piece is not convex";
            double area = 0.0;
            for (int i = 0; i < piece.m_count; ++i)
            {
                const b2Vec2& a = piece.m_vertices[i];
                const b2Vec2& b = piece.m_vertices[(i + 1) % piece.m_count];
                area += 0.5 * ((double)a.x * b.y - (double)a.y * b.x);
            }
            // The sum keeps its sign, unlike PathArea's, so a clockwise piece fails here instead
            // of adding its area unnoticed.
            EXPECT_GT(area, 0.0);
            total += area;
        }
        return total;
    }

    // Replaces the default outline with the given paths. Editing through GetPolygon builds
    // nothing, so the fixtures follow the new paths only after RefreshPoly. An empty list leaves a
    // polygon with no path at all.
    PolygonCollider2D* MakeWithPaths(const char* name, const Vector3f& position, const std::vector<Polygon2D::TPath>& paths)
    {
        PolygonCollider2D* polygon = MakePolygon(name, position);
        polygon->GetPolygon().SetPathCount((int)paths.size());
        for (size_t i = 0; i < paths.size(); ++i)
            polygon->GetPolygon().SetPath((int)i, paths[i]);
        polygon->RefreshPoly();
        return polygon;
    }
};
}

TEST_F(PolygonCollider2DTest, ThePiecesOfConvexConcaveAndHoledOutlinesCoverTheirArea)
{
    Polygon2D pentagon;
    // Made apart from any collider, only to give the expected area of the first row.
    PolygonCollider2D::CreateNgon(5, Vector2f(1, 1), Vector2f(0, 0), pentagon);
    // Area 3 x 1 + 1 x 2 = 5. The corner at (1, 1) turns inward, so no single convex piece can
    // cover it.
    const Polygon2D::TPath ell = PolygonPath({ Vector2f(0, 0), Vector2f(3, 0), Vector2f(3, 1), Vector2f(1, 1), Vector2f(1, 3), Vector2f(0, 3) });
    const Polygon2D::TPath outer = PolygonPath({ Vector2f(-2, -2), Vector2f(-2, 2), Vector2f(2, 2), Vector2f(2, -2) });
    // Wound the same way as the outer square: the tessellator's odd winding rule makes the hole,
    // since the inner region is wound twice. The direction of the path does not matter.
    const Polygon2D::TPath inner = PolygonPath({ Vector2f(-1, -1), Vector2f(-1, 1), Vector2f(1, 1), Vector2f(1, -1) });
    const struct
    {
        const char* name;
        std::vector<Polygon2D::TPath> paths;
        Vector3f scale;
        double area;
        size_t fewestPieces;
    } rows[] = {
        { "the default pentagon", {}, Vector3f(1, 1, 1), PathArea(pentagon.GetPath(0)), 1 },
        { "an L", { ell }, Vector3f(1, 1, 1), 5.0, 2 },
        { "a square with a square hole", { outer, inner }, Vector3f(1, 1, 1), 16.0 - 4.0, 4 },
        { "an L mirrored by its scale", { ell }, Vector3f(-2, 1, 1), 10.0, 2 },
    };
    for (const auto& row : rows)
    {
        // A row without paths keeps the outline the collider was made with.
        PolygonCollider2D* polygon = row.paths.empty() ? MakePolygon(row.name, Vector3f(0, 0, 0)) : MakeWithPaths(row.name, Vector3f(0, 0, 0), row.paths);
        // The collider is already built at scale 1, so the mirrored row passes only if the new
        // scale reaches the fixtures: 5 x 2 = 10. The negative x also flips the winding, yet
        // PieceArea still demands counter-clockwise pieces.
        TransformOf(*polygon).SetLocalScale(row.scale);
        EXPECT_NEAR(PieceArea(*polygon), row.area, 1e-4) << row.name;
        // A lower bound only: how the tessellator splits an outline is its own choice, as long as
        // the area is covered.
        EXPECT_GE(polygon->GetFixtures().size(), row.fewestPieces) << row.name;
        EXPECT_EQ(polygon->GetShapeCount(), (int)polygon->GetFixtures().size()) << row.name;
    }
    // The pentagon is convex already: one piece of five corners.
    PolygonCollider2D* whole = MakePolygon("whole", Vector3f(0, 0, 0));
    ASSERT_EQ(whole->GetFixtures().size(), 1u);
    EXPECT_EQ(static_cast<const b2PolygonShape*>(whole->GetFixtures()[0]->GetShape())->m_count, 5);
}

TEST_F(PolygonCollider2DTest, PathsThatCannotBeBuiltContributeNothing)
{
    // Area 1, the part that must survive beside a bad path.
    const Polygon2D::TPath square = PolygonPath({ Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0) });
    // Area 4 and well apart from the unit square, so a total shows which of the two was built.
    const Polygon2D::TPath farSquare = PolygonPath({ Vector2f(5, 0), Vector2f(5, 2), Vector2f(7, 2), Vector2f(7, 0) });
    // The paths drop out at different stages. A short first path ends Create before any
    // decomposition, so even the good square after it is lost, while a short later path is merely
    // skipped. A NaN or a far point empties its own path. With the Transform at 999999.5, the unit
    // square's corners at x = 1 land on 1000000.5, past the limit, and the whole square goes with
    // them. The sliver has an area of 0.5 x 1 x 2e-8 = 1e-8, below the smallest area a piece may
    // have.
    const struct
    {
        const char* name;
        std::vector<Polygon2D::TPath> paths;
        Vector3f position;
        double area;
    } rows[] = {
        { "a first path of two points", { PolygonPath({ Vector2f(0, 0), Vector2f(1, 0) }), farSquare }, Vector3f(0, 0, 0), 0.0 },
        { "a later path of two points", { square, PolygonPath({ Vector2f(0, 0), Vector2f(1, 0) }) }, Vector3f(0, 0, 0), 1.0 },
        { "a path with a NaN", { square, PolygonPath({ Vector2f(5, 0), Vector2f(5, kPolygonNaN), Vector2f(7, 2), Vector2f(7, 0) }) }, Vector3f(0, 0, 0), 1.0 },
        { "a path reaching past 1000000", { PolygonPath({ Vector2f(5, 0), Vector2f(5, 2), Vector2f(2000000, 2) }), square }, Vector3f(0, 0, 0), 1.0 },
        { "every path too far by the Transform", { square, farSquare }, Vector3f(999999.5f, 0, 0), 0.0 },
        { "collinear points", { PolygonPath({ Vector2f(0, 0), Vector2f(1, 1), Vector2f(2, 2), Vector2f(3, 3) }) }, Vector3f(0, 0, 0), 0.0 },
        { "a sliver of area 1e-8", { PolygonPath({ Vector2f(0, 0), Vector2f(1, 0), Vector2f(0.5f, 2e-8f) }) }, Vector3f(0, 0, 0), 0.0 },
    };
    for (const auto& row : rows)
    {
        PolygonCollider2D* polygon = MakeWithPaths(row.name, row.position, row.paths);
        EXPECT_NEAR(PieceArea(*polygon), row.area, 1e-4) << row.name;
        // The areas are literals, so the exact comparison with zero is sound. The area check alone
        // would let the sliver through, as 1e-8 is within its tolerance of 1e-4; the shape count
        // is what shows that nothing was built.
        if (row.area == 0.0)
        {
            EXPECT_EQ(polygon->GetShapeCount(), 0) << row.name;
            EXPECT_FALSE(polygon->UsesGroundBody()) << row.name;
        }
    }
    // No path at all builds nothing either.
    PolygonCollider2D* empty = MakeWithPaths("no path", Vector3f(0, 0, 0), {});
    // Create must test the path count before it looks at the first path, which does not exist
    // here.
    EXPECT_TRUE(empty->GetFixtures().empty());
}

TEST_F(PolygonCollider2DTest, PointsWeldToTheLastKeptOneOnly)
{
    // With the identity matrix only the row's scale moves the points, so the distances can be read
    // off the rows.
    Matrix4x4f identity;
    identity.SetIdentity();
    // A point is dropped when its squared distance to the last kept one is at most 0.000025.
    // 0.0049 squared is 0.00002401, so that point goes, and so does one exactly at 0.005. The last
    // point near the first stays, because it is compared with (1, 1) and not with the start. The
    // scale applies before welding: x = 1 becomes 0.001 and falls onto the first point, leaving
    // two.
    const struct
    {
        const char* name;
        Polygon2D::TPath path;
        Vector2f scale;
        size_t kept;
    } rows[] = {
        { "0.0049 after the first", PolygonPath({ Vector2f(0, 0), Vector2f(0.0049f, 0), Vector2f(1, 0), Vector2f(1, 1) }), Vector2f(1, 1), 3 },
        { "exactly 0.005 after it", PolygonPath({ Vector2f(0, 0), Vector2f(0.005f, 0), Vector2f(1, 0) }), Vector2f(1, 1), 2 },
        { "the last near the first", PolygonPath({ Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0.001f, 0) }), Vector2f(1, 1), 4 },
        { "welded by the scale", PolygonPath({ Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1) }), Vector2f(0.001f, 1), 2 },
        { "a NaN anywhere", PolygonPath({ Vector2f(0, 0), Vector2f(1, 0), Vector2f(kPolygonNaN, 1) }), Vector2f(1, 1), 0 },
    };
    for (const auto& row : rows)
    {
        // TransformPoints takes no size for its output, so the room must hold as many points as
        // the path; the longest row has four.
        b2Vec2 out[8];
        EXPECT_EQ(PolygonColliderBase2D::TransformPoints(row.path, identity, row.scale, out), row.kept) << row.name;
    }
}

TEST_F(PolygonCollider2DTest, OnlyPiecesBox2DCanBuildPassTheValidation)
{
    // The clockwise square passes because the hull is wrapped anew, whatever the order of the
    // points. The collinear row fails since the wrap takes the farthest point on a tie: it goes
    // from (2, 0) to (0, 0) and straight back, a hull of two. The area limit is about 1.19e-7: a
    // height of 4e-7 over a base of 1 gives 2e-7 and passes. The near-duplicate corner is dropped
    // against the first point, not its neighbour, and four corners remain.
    const struct
    {
        const char* name;
        std::vector<b2Vec2> points;
        bool valid;
    } rows[] = {
        { "a triangle", { b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(0, 1) }, true },
        { "a square wound clockwise", { b2Vec2(0, 0), b2Vec2(0, 1), b2Vec2(1, 1), b2Vec2(1, 0) }, true },
        { "eight corners", { b2Vec2(2, 0), b2Vec2(4, 0), b2Vec2(6, 2), b2Vec2(6, 4), b2Vec2(4, 6), b2Vec2(2, 6), b2Vec2(0, 4), b2Vec2(0, 2) }, true },
        { "nine corners", { b2Vec2(2, 0), b2Vec2(4, 0), b2Vec2(6, 2), b2Vec2(6, 4), b2Vec2(4, 6), b2Vec2(2, 6), b2Vec2(0, 4), b2Vec2(0, 2), b2Vec2(1, 1) }, false },
        { "two points", { b2Vec2(0, 0), b2Vec2(1, 0) }, false },
        { "collinear", { b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(2, 0) }, false },
        { "area 1e-8", { b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(0.5f, 2e-8f) }, false },
        { "area just above the limit", { b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(0.5f, 4e-7f) }, true },
        // Box2D welds points closer than 0.0025 before wrapping: two remain.
        { "welding away to two", { b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(0.001f, 0.001f) }, false },
        { "a square with a near-duplicate corner", { b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(1, 1), b2Vec2(0, 1), b2Vec2(0.001f, 0) }, true },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(PolygonColliderBase2D::ValidatePolygonShape(row.points.data(), (int)row.points.size()), row.valid) << row.name;
        // Only accepted points go to Box2D: Set asserts on input it cannot build, so handing it a
        // rejected row could end the whole test run.
        if (row.valid)
        {
            b2PolygonShape built;
            built.Set(row.points.data(), (int)row.points.size());
            EXPECT_TRUE(built.Validate()) << row.name;
        }
    }
}

TEST_F(PolygonCollider2DTest, RegularPolygonsStartAboveTheOffsetAndRunClockwise)
{
    Polygon2D square;
    PolygonCollider2D::CreateNgon(4, Vector2f(1, 2), Vector2f(0, 0), square);
    ASSERT_EQ(square.GetPathCount(), 1);
    // The scale gives the two radii: the first point is (sin 0 x 1, cos 0 x 2) = (0, 2), and a
    // quarter turn later comes (1, 0). The accumulated angle is rounded, hence the tolerance
    // below.
    const Vector2f expected[] = { Vector2f(0, 2), Vector2f(1, 0), Vector2f(0, -2), Vector2f(-1, 0) };
    ASSERT_EQ(square.GetPath(0).size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(square.GetPath(0)[i].x, expected[i].x, 1e-6f) << i;
        EXPECT_NEAR(square.GetPath(0)[i].y, expected[i].y, 1e-6f) << i;
    }
    Polygon2D moved;
    PolygonCollider2D::CreateNgon(3, Vector2f(2, 2), Vector2f(5, -1), moved);
    EXPECT_NEAR(moved.GetPath(0)[0].x, 5.0f, 1e-6f);
    // The offset is added after scaling: -1 + 1 x 2 = 1.
    EXPECT_NEAR(moved.GetPath(0)[0].y, 1.0f, 1e-6f);
    Polygon2D none;
    PolygonCollider2D::CreateNgon(0, Vector2f(1, 1), Vector2f(0, 0), none);
    ASSERT_EQ(none.GetPathCount(), 1);
    EXPECT_TRUE(none.GetPath(0).empty());

    // As a primitive the collider builds at once.
    PolygonCollider2D* polygon = MakePolygon("primitive", Vector3f(0, 0, 0));
    // No RefreshPoly follows, since CreatePrimitive ends with one. The area is that of a rhombus
    // with diagonals 2 and 4: 2 x 4 / 2 = 4.
    polygon->CreatePrimitive(4, Vector2f(1, 2), Vector2f(0, 0));
    EXPECT_NEAR(PieceArea(*polygon), 4.0, 1e-4);
}

TEST_F(PolygonCollider2DTest, AnAddedColliderTakesTheSpritesOutlineElseAPentagonSizedByTheBounds)
{
    std::string png;
    // The test reads a picture from the system's libpng-dev package and fails without it, so a
    // build machine needs that package installed.
    ASSERT_TRUE(ReadStringFromFile(&png, "/usr/share/doc/libpng-dev/examples/pngtest.png")) << "libpng-dev's pngtest.png is needed";
    Texture2D* picture = Make<Texture2D>(kTexture2DClassID);
    picture->Reset();
    ASSERT_TRUE(LoadPngIntoTexture(*picture, png.data(), png.size(), false, nullptr));
    Texture2D* clear = Make<Texture2D>(kTexture2DClassID);
    clear->Reset();
    ASSERT_TRUE(clear->InitTexture(200, 100, kTexFormatRGBA32, 0, 1));
    // Four bytes a pixel, all zero, so alpha is 0 everywhere and the tracing finds no outline.
    memset(clear->GetRawImageData(), 0, 200 * 100 * 4);

    struct Drawn
    {
        Sprite* sprite;
        PolygonCollider2D* polygon;
    };
    // The order matters: the renderer must hold its sprite before the collider is added, because
    // SmartReset looks for the sprite once, at that moment. The sprite covers the whole texture.
    auto addDrawn = [&](const char* name, Texture2D* texture, const Vector2f& pivot, float pixelsToUnits) {
        Sprite* sprite = Make<Sprite>(kSpriteClassID);
        sprite->Reset();
        EXPECT_TRUE(sprite->Initialize(texture, Rectf(0, 0, (float)texture->GetDataWidth(), (float)texture->GetDataHeight()), pivot, pixelsToUnits, 0, kSpriteMeshQuad)) << name;
        Transform* transform = MakeTransform(name, Vector3f(0, 0, 0));
        SpriteRenderer* renderer = static_cast<SpriteRenderer*>(AddNew(*transform->GetGameObjectPtr(), kSpriteRendererClassID));
        renderer->SetSprite(sprite);
        return Drawn { sprite, AddAsAdded<PolygonCollider2D>(*transform->GetGameObjectPtr(), kPolygonCollider2DClassID) };
    };

    const Drawn traced = addDrawn("traced", picture, Vector2f(0.5f, 0.5f), 100.0f);
    ASSERT_NE(traced.polygon, nullptr);
    Polygon2D outline;
    // These arguments repeat the detail, alpha tolerance and hole setting that SmartReset uses; a
    // change to those constants has to be made here too.
    outline.GenerateFrom(*traced.sprite, Vector2f(0, 0), 0.25f, 200, true);
    // Without a path SmartReset would have fallen back to the pentagon, and the comparison would
    // say nothing about the tracing.
    ASSERT_GT(outline.GetPathCount(), 0);
    ASSERT_EQ(traced.polygon->GetPoly().GetPathCount(), outline.GetPathCount());
    // Compared exactly, without a tolerance, since both outlines come from the same call on the
    // same sprite.
    for (int i = 0; i < outline.GetPathCount(); ++i)
        EXPECT_EQ(std::vector<Vector2f>(traced.polygon->GetPoly().GetPath(i).begin(), traced.polygon->GetPoly().GetPath(i).end()),
            std::vector<Vector2f>(outline.GetPath(i).begin(), outline.GetPath(i).end())) << "path " << i;
    EXPECT_FALSE(traced.polygon->GetFixtures().empty()) << "built by the wake-up after the outline";

    // A picture with no opaque pixel: bounds of extent (2, 1) around (2, 1).
    const Drawn fallback = addDrawn("fallback", clear, Vector2f(0, 0), 50.0f);
    ASSERT_NE(fallback.polygon, nullptr);
    Polygon2D expected;
    // The larger extent, 2, serves as the radius both ways, so the pentagon stays regular although
    // the bounds are not square.
    PolygonCollider2D::CreateNgon(5, Vector2f(2, 2), Vector2f(2, 1), expected);
    ASSERT_EQ(fallback.polygon->GetPoly().GetPathCount(), 1);
    ASSERT_EQ(fallback.polygon->GetPoly().GetPath(0).size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(fallback.polygon->GetPoly().GetPath(0)[i].x, expected.GetPath(0)[i].x, 1e-5f) << i;
        EXPECT_NEAR(fallback.polygon->GetPoly().GetPath(0)[i].y, expected.GetPath(0)[i].y, 1e-5f) << i;
    }

    // Nothing drawn: the pentagon of radius 1.
    PolygonCollider2D* plainPolygon = AddAsAdded<PolygonCollider2D>(*MakeTransform("plain", Vector3f(0, 0, 0))->GetGameObjectPtr(), kPolygonCollider2DClassID);
    ASSERT_NE(plainPolygon, nullptr);
    // Without a sprite renderer SmartReset has no sprite to trace, and the first point at y = 1
    // shows radius 1 around the origin.
    EXPECT_NEAR(plainPolygon->GetPoly().GetPath(0)[0].y, 1.0f, 1e-6f);
}

TEST_F(PolygonCollider2DTest, TheStoredOutlineFollowsTheColliderFieldsAndRoundTripsThroughEveryTransferFunction)
{
    for (bool bigEndian : { false, true })
    {
        // Two paths: a triangle and an empty one.
        std::vector<uint8_t> bytes = StoredColliderBase(bigEndian);
        // The outline follows the base collider's bytes as a path count, then for each path a
        // point count and its x and y floats: here 4 + 4 + 24 + 4 = 36 bytes.
        ObjectTransferTest::AppendInt(bytes, 2, bigEndian);
        ObjectTransferTest::AppendInt(bytes, 3, bigEndian);
        for (float value : { 0.0f, 0.0f, 4.0f, 0.0f, 0.0f, -2.5f })
            ObjectTransferTest::AppendFloat(bytes, value, bigEndian);
        ObjectTransferTest::AppendInt(bytes, 0, bigEndian);
        PolygonCollider2D* read = Make<PolygonCollider2D>(kPolygonCollider2DClassID);
        // Reset leaves the one-path pentagon in place, so the two paths expected below also show
        // that reading replaces the outline rather than adding to it.
        read->Reset();
        ASSERT_TRUE(bigEndian ? ObjectTransferTest::ReadObject<true>(*read, bytes) : ObjectTransferTest::ReadObject<false>(*read, bytes));
        ASSERT_EQ(read->GetPoly().GetPathCount(), 2);
        EXPECT_EQ(std::vector<Vector2f>(read->GetPoly().GetPath(0).begin(), read->GetPoly().GetPath(0).end()),
            (std::vector<Vector2f> { Vector2f(0, 0), Vector2f(4, 0), Vector2f(0, -2.5f) }));
        EXPECT_TRUE(read->GetPoly().GetPath(1).empty());
        // Writing is compared in little-endian order only; the big-endian bytes are checked by
        // reading them.
        if (!bigEndian)
        {
            EXPECT_EQ(ObjectTransferTest::WriteObject<false>(*read), bytes);
        }
    }

    PolygonCollider2D* written = Make<PolygonCollider2D>(kPolygonCollider2DClassID);
    written->Reset();
    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*written);
    const TypeTree* poly = nullptr;
    // Looked up by name, so fields added to the base colliders do not disturb the test.
    for (TypeTree::const_iterator child = tree.m_Children.begin(); child != tree.m_Children.end(); ++child)
        if (std::string(child->m_Name.c_str()) == "m_Poly")
            poly = &*child;
    ASSERT_NE(poly, nullptr);
    EXPECT_STREQ(poly->m_Type.c_str(), "Polygon2D");
    const TypeTree& paths = poly->m_Children.front();
    EXPECT_STREQ(paths.m_Name.c_str(), "m_Paths");
    // An array's node holds its size first and its element last, so front() steps from the vector
    // to the array and back() on to the element. The same pair of steps leads from a path to its
    // point.
    const TypeTree& path = paths.m_Children.front().m_Children.back();
    EXPECT_STREQ(path.m_Type.c_str(), "vector");
    const TypeTree& point = path.m_Children.front().m_Children.back();
    EXPECT_STREQ(point.m_Type.c_str(), "Vector2f");
    // Masked, so other flags on the node do not matter.
    EXPECT_EQ(point.m_MetaFlag & 0x200000, 0x200000);

    // The object written still has the pentagon from Reset: one path of five points, which must
    // come back bit for bit equal in value, as the vectors are compared without a tolerance.
    RoundTripThroughEveryTransferFunction(*written, [&](PolygonCollider2D& read, const std::string& what)
    {
        ASSERT_EQ(read.GetPoly().GetPathCount(), 1) << what;
        EXPECT_EQ(std::vector<Vector2f>(read.GetPoly().GetPath(0).begin(), read.GetPoly().GetPath(0).end()),
            std::vector<Vector2f>(written->GetPoly().GetPath(0).begin(), written->GetPoly().GetPath(0).end()))
            << what;
    });
}
