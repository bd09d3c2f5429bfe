// Tests of the sprite outline utility: the mapping of the rect's pixels into sprite space and
// texture coordinates, the detail and extrusion mappings, which outputs are written, rects
// reaching outside the texture, unreadable textures, meshes too large for 16-bit indices, and
// the two small rect and bounds helpers.
#include "Runtime/Graphics/SpriteUtility.h"

#include <cmath>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/SpriteTestMasks.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using SerializeTest::LogCapture;
using SpriteTest::AlphaMask;

namespace
{
// Builds textures from hand-drawn alpha masks and checks the outline generator against shapes
// whose answer can be worked out by hand. The fixture copies a mask into a readable texture,
// Outline runs the generator with all four outputs requested, and Bounds or SameOutlines reduces
// the result to something comparable. Several tests compare two runs instead of stating
// coordinates, so that they hold whatever vertices the tracing picks. Refusals are checked through
// the captured log and through outputs filled beforehand, which have to come back unchanged.
class SpriteOutline : public TextureTest
{
protected:
    Texture2D* MaskTexture(const AlphaMask& mask)
    {
        Texture2D* texture = NewTexture();
        EXPECT_TRUE(texture->InitTexture(mask.width, mask.height, kTexFormatRGBA32, 0, 1));
        // RGBA32 takes four bytes a pixel and the mask holds one element a pixel, so a 48 x 24
        // mask copies 4608 bytes. The texture has the mask's own size, so the copy fills its one
        // image exactly.
        memcpy(texture->GetRawImageData(), mask.pixels.data(), mask.pixels.size() * 4);
        return texture;
    }
};

// The outputs of one call. meshRect starts at -1 in all four fields, a size no generated rectangle
// has, so a call that left it alone can be told from one that wrote it.
struct OutlineResult
{
    bool ok = false;
    Polygon2D::TPaths outlines;
    SpriteRenderData::VertexContainer vertices { kMemTempAlloc };
    SpriteRenderData::IndexContainer indices { kMemTempAlloc };
    Rectf meshRect { -1, -1, -1, -1 };
};

// Fixes the alpha tolerance at 0 and hole detection on. With the default of one pixel a unit,
// sprite space is measured in pixels and expected values need no scaling.
OutlineResult Outline(Texture2D* texture, const Rectf& rect, const Vector2f& offset, float detail, unsigned int extrude, float pixelsToUnits = 1)
{
    OutlineResult result;
    result.ok = GenerateSpriteOutline(texture, pixelsToUnits, rect, offset, detail, 0, true, extrude, &result.outlines, &result.vertices, &result.indices, &result.meshRect);
    return result;
}

// Compares exactly, without a tolerance: the paths must come in the same order and start at the
// same vertex. The four-iterator form of std::equal also returns false for paths of different
// length.
bool SameOutlines(const Polygon2D::TPaths& a, const Polygon2D::TPaths& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!std::equal(a[i].begin(), a[i].end(), b[i].begin(), b[i].end()))
            return false;
    return true;
}

// The smallest box around all paths. Without a single point it stays inside out (minimum 1e9,
// maximum -1e9), so the caller asserts the number of outlines first.
void Bounds(const Polygon2D::TPaths& outlines, float& minX, float& minY, float& maxX, float& maxY)
{
    minX = minY = 1e9f;
    maxX = maxY = -1e9f;
    for (const Polygon2D::TPath& path : outlines)
        for (const Vector2f& point : path)
        {
            minX = std::min(minX, point.x);
            minY = std::min(minY, point.y);
            maxX = std::max(maxX, point.x);
            maxY = std::max(maxY, point.y);
        }
}
}

TEST_F(SpriteOutline, RectPixelsMapIntoSpriteSpace)
{
    // The whole rect (8, 4, 32, 16) is opaque: the outline is clipped to its block's edges.
    Texture2D* texture = MaskTexture(AlphaMask(48, 24).Fill(8, 4, 40, 20));
    // With the pivot moved by (-16, 5) the 32 x 16 rect spans x 0 to 32 and y -13 to 3. At eight
    // pixels a unit with offset (3, -2) it spans x -19/8 to 13/8, that is -2.375 to 1.625, and y
    // -0.75 to 1.25.
    const struct { const char* name; Vector2f offset; float pixelsToUnits; } cases[] = {
        { "pivot at the centre", Vector2f(0, 0), 1 },
        { "pivot moved", Vector2f(-16, 5), 1 },
        { "eight pixels a unit", Vector2f(3, -2), 8 },
    };
    for (const auto& row : cases)
    {
        const OutlineResult result = Outline(texture, Rectf(8, 4, 32, 16), row.offset, 1, 0, row.pixelsToUnits);
        ASSERT_TRUE(result.ok) << row.name;
        ASSERT_EQ(result.outlines.size(), 1u) << row.name;
        float minX, minY, maxX, maxY;
        Bounds(result.outlines, minX, minY, maxX, maxY);
        const float s = 1 / row.pixelsToUnits;
        EXPECT_FLOAT_EQ(minX, (-16 - row.offset.x) * s) << row.name;
        EXPECT_FLOAT_EQ(maxX, (16 - row.offset.x) * s) << row.name;
        EXPECT_FLOAT_EQ(minY, (-8 - row.offset.y) * s) << row.name;
        EXPECT_FLOAT_EQ(maxY, (8 - row.offset.y) * s) << row.name;
        EXPECT_EQ(result.meshRect, Rectf(0, 0, 32, 16)) << row.name;
        // Texture coordinates name the pixel the position stands for; triangles turn clockwise.
        ASSERT_FALSE(result.vertices.empty()) << row.name;
        for (const SpriteVertex& vertex : result.vertices)
        {
            // Undoes the sprite space mapping: 24 is the rect's centre in the texture (8 + 32 / 2)
            // and 48 the texture's width. With a centred pivot the left edge at x = -16 stands for
            // pixel 8, so u is 8/48. Vertically the centre is 4 + 16 / 2 = 12 of 24 pixels.
            EXPECT_NEAR(vertex.uv.x * 48, vertex.pos.x * row.pixelsToUnits + 24 + row.offset.x, 1e-3f) << row.name;
            EXPECT_NEAR(vertex.uv.y * 24, vertex.pos.y * row.pixelsToUnits + 12 + row.offset.y, 1e-3f) << row.name;
        }
        for (size_t t = 0; t < result.indices.size(); t += 3)
        {
            const Vector3f& a = result.vertices[result.indices[t]].pos;
            const Vector3f& b = result.vertices[result.indices[t + 1]].pos;
            const Vector3f& c = result.vertices[result.indices[t + 2]].pos;
            // The cross product of two edges is negative for a clockwise turn with y up. Zero is
            // let through, so a triangle without area does not fail the test.
            EXPECT_LE((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0) << row.name;
        }
    }
}

TEST_F(SpriteOutline, DetailAndExtrusionAreMappedAndCapped)
{
    Texture2D* texture = MaskTexture(AlphaMask(100, 100).Disc(50, 50, 20));
    const Rectf rect(0, 0, 100, 100);
    // Each row names two settings that must give the same result. The second one lies within the
    // documented range, so it shows the value the first is mapped to.
    const struct { const char* name; float detail; unsigned int extrude; float sameDetail; unsigned int sameExtrude; } cases[] = {
        { "extrusion 0 grows like 1", 0.5f, 0, 0.5f, 1 },
        { "extrusion past 32 is 32", 0.5f, 100, 0.5f, 32 },
        { "detail past 1 is 1", 2.0f, 4, 1.0f, 4 },
    };
    for (const auto& row : cases)
    {
        const OutlineResult a = Outline(texture, rect, Vector2f(0, 0), row.detail, row.extrude);
        const OutlineResult b = Outline(texture, rect, Vector2f(0, 0), row.sameDetail, row.sameExtrude);
        EXPECT_TRUE(SameOutlines(a.outlines, b.outlines)) << row.name;
        EXPECT_EQ(a.meshRect, b.meshRect) << row.name;
    }
    // Detail 1 keeps nearly every vertex, detail 0 as few as it can.
    const OutlineResult fine = Outline(texture, rect, Vector2f(0, 0), 1, 0);
    const OutlineResult coarse = Outline(texture, rect, Vector2f(0, 0), 0, 0);
    // Both sizes are asserted before the first path is indexed; an empty list would otherwise be
    // read past its end.
    ASSERT_EQ(fine.outlines.size(), 1u);
    ASSERT_EQ(coarse.outlines.size(), 1u);
    EXPECT_GT(fine.outlines[0].size(), 3 * coarse.outlines[0].size());
}

TEST_F(SpriteOutline, OnlyTheAskedOutputsAreWritten)
{
    Texture2D* texture = MaskTexture(AlphaMask(40, 40).Fill(10, 10, 30, 30));
    // The lists and the rectangle hold something beforehand, so that a call which clears or
    // overwrites them shows. The three empty paths in outlines check the opposite: a successful
    // call replaces the list, leaving 1 path and not 4.
    SpriteRenderData::VertexContainer vertices(kMemTempAlloc);
    vertices.resize_initialized(2);
    SpriteRenderData::IndexContainer indices(kMemTempAlloc);
    indices.push_back(9);
    Rectf meshRect(-1, -1, -1, -1);
    Polygon2D::TPaths outlines(3);

    ASSERT_TRUE(GenerateSpriteOutline(texture, 1, Rectf(0, 0, 40, 40), Vector2f(0, 0), 1, 0, true, 0, &outlines, nullptr, nullptr, nullptr));
    EXPECT_EQ(outlines.size(), 1u);
    ASSERT_TRUE(GenerateSpriteOutline(texture, 1, Rectf(0, 0, 40, 40), Vector2f(0, 0), 1, 0, true, 0, nullptr, nullptr, nullptr, &meshRect));
    // The grown square's bounds: a pixel of extrusion and the fit's push of almost another.
    EXPECT_EQ(meshRect, Outline(texture, Rectf(0, 0, 40, 40), Vector2f(0, 0), 1, 0).meshRect);
    // The square starts at pixel 10. One pixel of extrusion moves the edge to 9, and the fit
    // pushes it on by less than one more, so it ends between 8 and 9.
    EXPECT_GT(meshRect.x, 8.0f);
    EXPECT_LT(meshRect.x, 9.0f);
    EXPECT_EQ(vertices.size(), 2u);
    EXPECT_EQ(indices.size(), 1u);

    // Fully transparent: no outline, the mesh lists keep what they held, the whole block.
    Texture2D* clear = MaskTexture(AlphaMask(40, 40));
    ASSERT_TRUE(GenerateSpriteOutline(clear, 1, Rectf(2, 3, 30, 20), Vector2f(0, 0), 1, 0, true, 0, &outlines, &vertices, &indices, &meshRect));
    EXPECT_TRUE(outlines.empty());
    EXPECT_EQ(vertices.size(), 2u);
    EXPECT_EQ(indices.size(), 1u);
    // The rect starts at (2, 3) in the texture, yet the expected rectangle starts at 0, because
    // meshRect counts from the block's corner.
    EXPECT_EQ(meshRect, Rectf(0, 0, 30, 20));
}

TEST_F(SpriteOutline, RectsReachingOutsideTheTextureReadOnlyItsPixels)
{
    // The rect (-8, -8, 40, 40) of a 64 x 64 texture holds the same pixels that exist as a
    // 32 x 32 texture does; the pivot offset that puts its block at the same place is 4 pixels
    // less (the clamped block starts 8 pixels into the rect, whose centre is 4 further out).
    Texture2D* edge = MaskTexture(AlphaMask(64, 64).Fill(0, 0, 20, 20).Fill(40, 0, 50, 10));
    Texture2D* cropped = MaskTexture(AlphaMask(32, 32).Fill(0, 0, 20, 20));
    // Both pivots fall on texture pixel (14, 13): the larger rect's centre is -8 + 40 / 2 = 12,
    // plus (2, 1), and the cropped one's is 16, plus (-2, -3). The second square of the larger
    // mask starts at x = 40, past the rect's far edge at 32, so reading too far would add an
    // outline.
    const OutlineResult clamped = Outline(edge, Rectf(-8, -8, 40, 40), Vector2f(2, 1), 1, 0);
    const OutlineResult reference = Outline(cropped, Rectf(0, 0, 32, 32), Vector2f(-2, -3), 1, 0);
    ASSERT_TRUE(clamped.ok);
    ASSERT_TRUE(reference.ok);
    EXPECT_TRUE(SameOutlines(clamped.outlines, reference.outlines));
    ASSERT_EQ(clamped.vertices.size(), reference.vertices.size());
    for (size_t i = 0; i < clamped.vertices.size(); ++i)
    {
        EXPECT_TRUE(clamped.vertices[i].pos == reference.vertices[i].pos) << i;
        // Texture coordinates are those of the larger texture's pixels.
        EXPECT_FLOAT_EQ(clamped.vertices[i].uv.x * 64, reference.vertices[i].uv.x * 32) << i;
        EXPECT_FLOAT_EQ(clamped.vertices[i].uv.y * 64, reference.vertices[i].uv.y * 32) << i;
    }
    // meshRect counts from the corner of the rect as asked for, not of the clamped block. That
    // corner is at -8, so texture pixel 0 is 8 pixels in and both origins shift by 8 while the
    // size stays.
    EXPECT_EQ(clamped.meshRect, Rectf(reference.meshRect.x + 8, reference.meshRect.y + 8, reference.meshRect.width, reference.meshRect.height));

    // Wholly outside: nothing is read or written.
    const struct { const char* name; Rectf rect; } outside[] = {
        { "beyond the right edge", Rectf(64, 0, 10, 10) },
        { "below the bottom", Rectf(0, -30, 10, 20) },
        { "no size", Rectf(5, 5, 0, 0) },
    };
    // The first rect starts at 64, one past the last column, the second ends at y = -30 + 20 =
    // -10, and the third covers no pixel at all although it starts inside.
    for (const auto& row : outside)
    {
        LogCapture log;
        const OutlineResult result = Outline(edge, row.rect, Vector2f(0, 0), 1, 0);
        EXPECT_FALSE(result.ok) << row.name;
        // The message must come exactly once. Stop() stands in the failure text, which is
        // evaluated only when the expectation fails, so it does not end the capture on the good
        // path.
        EXPECT_EQ(log.Count("lies outside texture"), 1) << row.name << ": " << log.Stop();
        EXPECT_TRUE(result.vertices.empty()) << row.name;
        EXPECT_EQ(result.meshRect, Rectf(-1, -1, -1, -1)) << row.name;
    }
}

TEST_F(SpriteOutline, RefusedWithoutPixelsScaleOrRoomInSixteenBits)
{
    Texture2D* unreadable = MaskTexture(AlphaMask(32, 32).Fill(4, 4, 20, 20));
    unreadable->SetName("locked");
    unreadable->SetIsReadable(false);
    unreadable->AwakeFromLoad(kAwakeLoadedFromDisk);
    // The case below tests the refusal only if the pixels are really gone after the texture was
    // marked and awoken as if loaded from disk, hence the assertion.
    ASSERT_EQ(unreadable->GetRawImageData(), nullptr);

    // 10,000 dots of 2 x 2 pixels, seven apart, each grown into an outline of its own: about
    // 80,000 corners. Tall and narrow, which the triangulation's sweep takes quickest.
    AlphaMask dots(70, 7000);
    // x runs 1, 8, ... 64 (10 columns) and y runs 1, 8, ... 6994 (1000 rows). Five clear pixels
    // lie between neighbours, and each side grows by less than two, so no two outlines merge. Four
    // corners each make 40,000 in a list that would pass with plain squares; the grown shapes have
    // about twice that, above the 65,536 that 16 bits can number.
    for (int y = 1; y + 2 < dots.height; y += 7)
        for (int x = 1; x + 2 < dots.width; x += 7)
            dots.Fill(x, y, x + 2, y + 2);
    Texture2D* dotted = MaskTexture(dots);
    dotted->SetName("dots");

    // The second row uses the unreadable texture too but expects the message about the ratio,
    // which fixes the order of the checks: the ratio comes before the pixels.
    const struct { const char* name; Texture2D* texture; Rectf rect; float pixelsToUnits; const char* message; } cases[] = {
        { "pixels not readable", unreadable, Rectf(0, 0, 32, 32), 1, "needs the pixels of texture 'locked', which are not readable" },
        { "zero pixels to units", unreadable, Rectf(0, 0, 32, 32), 0, "needs a positive pixels-to-units ratio, not 0" },
        { "too many vertices", dotted, Rectf(0, 0, 70, 7000), 1, "The tight sprite mesh of texture 'dots' needs" },
    };
    for (const auto& row : cases)
    {
        OutlineResult result;
        // One vertex put in beforehand: the refused call must leave the size at 1, neither
        // clearing the list nor adding to it.
        result.vertices.resize_initialized(1);
        LogCapture log;
        result.ok = GenerateSpriteOutline(row.texture, row.pixelsToUnits, row.rect, Vector2f(0, 0), 1, 0, true, 0, &result.outlines, &result.vertices, &result.indices, &result.meshRect);
        EXPECT_FALSE(result.ok) << row.name;
        EXPECT_EQ(log.Count(row.message), 1) << row.name << ": " << log.Stop();
        EXPECT_EQ(result.vertices.size(), 1u) << row.name;
        EXPECT_TRUE(result.indices.empty()) << row.name;
        EXPECT_EQ(result.meshRect, Rectf(-1, -1, -1, -1)) << row.name;
    }
    // A sprite asked for that tight mesh gets its quad.
    Sprite* sprite = static_cast<Sprite*>(Object::Produce(kSpriteClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    {
        LogCapture log;
        // Initialize still succeeds when the tight mesh is refused. The refusal is logged once,
        // and the sprite ends up with four vertices over the whole rect.
        ASSERT_TRUE(sprite->Initialize(dotted, Rectf(0, 0, 70, 7000), Vector2f(0.5f, 0.5f), 100, 0, kSpriteMeshTight));
        EXPECT_EQ(log.Count("The tight sprite mesh of texture 'dots' needs"), 1) << log.Stop();
    }
    EXPECT_EQ(sprite->GetRenderData(false).vertices.size(), 4u);
    EXPECT_EQ(sprite->GetRenderData(false).textureRect, Rectf(0, 0, 70, 7000));
    // The sprite was produced by hand, so the test has to destroy it itself.
    DestroySingleObject(sprite);

    // A texture that does not resolve leaves everything as it was, without a message.
    LogCapture log;
    OutlineResult missing;
    missing.ok = GenerateSpriteOutline(PPtr<Texture2D>(), 1, Rectf(0, 0, 8, 8), Vector2f(0, 0), 1, 0, true, 0, &missing.outlines, &missing.vertices, &missing.indices, &missing.meshRect);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(log.Stop(), "");
}

TEST_F(SpriteOutline, RectPixelBoundsAndBoxCorners)
{
    Texture2D* texture = MaskTexture(AlphaMask(64, 32));
    // Near edges round down and far edges up: 4.5 + 20 = 24.5 becomes 25. In the clamped row 64.5
    // and 32.5 are only half a pixel beyond, so the block is cut to 64 x 32 and not reported; 50 +
    // 16 = 66 is two pixels beyond and is. A start of -1 is reported but returned unclamped.
    const struct { const char* name; Rectf rect; int x0, y0, x1, y1; bool outside; } cases[] = {
        { "inside", Rectf(4, 2, 20, 10), 4, 2, 24, 12, false },
        { "fractions widen the block", Rectf(4.5f, 2.25f, 20, 10), 4, 2, 25, 13, false },
        { "far edges clamped", Rectf(50, 20, 14.5f, 12.5f), 50, 20, 64, 32, false },
        { "more than a pixel beyond", Rectf(50, 0, 16, 8), 50, 0, 64, 8, true },
        { "starting below 0", Rectf(-1, 0, 8, 8), -1, 0, 7, 8, true },
    };
    for (const auto& row : cases)
    {
        int x0, y0, x1, y1;
        EXPECT_EQ(GetSpriteMeshRectPixelBounds(*texture, row.rect, x0, y0, x1, y1), row.outside) << row.name;
        EXPECT_EQ(std::vector<int>({ x0, y0, x1, y1 }), std::vector<int>({ row.x0, row.y0, row.x1, row.y1 })) << row.name;
    }

    Vector3f corners[4];
    // The box is given as centre and extents, so x runs 1 - 0.5 to 1 + 0.5 and y 2 - 0.25 to 2 +
    // 0.25. The z extent of 9 must not show. These values are exact in binary, which allows the
    // comparison with ==.
    GetAABBVerticesForSprite(AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 0.25f, 9)), corners);
    const Vector3f expected[4] = { Vector3f(0.5f, 1.75f, 3), Vector3f(1.5f, 1.75f, 3), Vector3f(0.5f, 2.25f, 3), Vector3f(1.5f, 2.25f, 3) };
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(corners[i] == expected[i]) << i;
}
