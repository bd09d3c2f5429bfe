// Tests of the Sprite asset: the quad and tight meshes Initialize makes, the bounds, refused
// set-ups, the render fence the destructor waits on, and the stored form through the data-file
// builder with the checks of loaded render data.
#include "Runtime/Graphics/Sprite.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Graphics/SpriteTestMasks.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

#include <unistd.h>

using SerializeTest::LogCapture;
using SpriteTest::AlphaMask;

namespace
{
// Fixture that owns the sprites a test makes. NewSprite records each one and TearDown destroys
// those still recorded before the base class tears down. A test that destroys a sprite itself must
// call Forget first.
class SpriteAsset : public TextureTest
{
protected:
    Sprite* NewSprite()
    {
        Sprite* sprite = static_cast<Sprite*>(Object::Produce(kSpriteClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        m_Sprites.push_back(sprite);
        return sprite;
    }

    // An RGBA32 texture holding the mask's pixels.
    Texture2D* MaskTexture(const AlphaMask& mask)
    {
        Texture2D* texture = NewTexture();
        // The check is EXPECT rather than ASSERT because ASSERT macros return without a value,
        // which a function returning a pointer cannot do.
        EXPECT_TRUE(texture->InitTexture(mask.width, mask.height, kTexFormatRGBA32, 0, 1));
        // Four bytes go over per mask pixel in one run, so a 64 x 64 mask copies 16384 bytes. The
        // texture must have been made with the mask's own size and format just above, or the rows
        // would not line up.
        memcpy(texture->GetRawImageData(), mask.pixels.data(), mask.pixels.size() * 4);
        return texture;
    }

    void TearDown() override
    {
        for (Sprite* sprite : m_Sprites)
            DestroySingleObject(sprite);
        m_Sprites.clear();
        TextureTest::TearDown();
    }

    // Must be called before the test destroys the sprite, or TearDown would destroy it a second
    // time. The sprite has to be in the list, since erasing the end iterator is undefined.
    void Forget(Sprite* sprite) { m_Sprites.erase(std::find(m_Sprites.begin(), m_Sprites.end(), sprite)); }

private:
    std::vector<Sprite*> m_Sprites;
};

// Compares each component on its own with an absolute tolerance, so one failure does not hide the
// others. The text in what tells the table rows apart in the output.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-6f) << what;
}

// A device that notes each fence wait with the vertex count the watched data had then.
class FenceWatchingDevice : public TextureRecordingDevice
{
public:
    // The count is taken inside the call, because afterwards the watched data may already be gone.
    // Without watched data the entry is 0, which keeps both lists the same length.
    void WaitOnCPUFence(unsigned int fence) override
    {
        waits.push_back(fence);
        vertexCountsAtWait.push_back(watched != nullptr ? watched->vertices.size() : 0);
    }
    // Not owned. It points into a sprite, so it may be read only until that sprite's destructor
    // has finished waiting.
    const SpriteRenderData* watched = nullptr;
    std::vector<unsigned int> waits;
    std::vector<size_t> vertexCountsAtWait;
};
}

TEST_F(SpriteAsset, QuadMeshesOfInitialize)
{
    // The expected offset is (pivot - 0.5) * rect size in pixels, so pivot (0, 0) of a 64 x 32
    // rect gives (-32, -16). The left edge is then (-32 + 32) / 100 = 0 and the right edge (32 +
    // 32) / 100 = 0.64. Texture coordinates divide by the whole texture: the rect from 32 to 96 in
    // a width of 128 gives 0.25 to 0.75.
    const struct
    {
        const char* name;
        int textureWidth, textureHeight;
        Rectf rect;
        Vector2f pivot;
        SpriteMeshType meshType;
        bool dropPixels;
        Vector2f offset;
        float left, right, bottom, top;
        float uvLeft, uvRight, uvBottom, uvTop;
    } cases[] = {
        { "centred", 64, 64, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), kSpriteMeshQuad, false, Vector2f(0, 0), -0.32f, 0.32f, -0.32f, 0.32f, 0, 1, 0, 1 },
        { "pivot at the bottom left", 64, 32, Rectf(0, 0, 64, 32), Vector2f(0, 0), kSpriteMeshQuad, false, Vector2f(-32, -16), 0, 0.64f, 0, 0.32f, 0, 1, 0, 1 },
        { "part of the texture", 128, 64, Rectf(32, 16, 64, 32), Vector2f(1, 1), kSpriteMeshQuad, false, Vector2f(32, 16), -0.64f, 0, -0.32f, 0, 0.25f, 0.75f, 0.25f, 0.75f },
        { "tight, narrower than 32", 64, 128, Rectf(0, 0, 31, 100), Vector2f(0.5f, 0.5f), kSpriteMeshTight, false, Vector2f(0, 0), -0.155f, 0.155f, -0.5f, 0.5f, 0, 31.0f / 64, 0, 100.0f / 128 },
        { "tight, texture without pixels", 64, 64, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), kSpriteMeshTight, true, Vector2f(0, 0), -0.32f, 0.32f, -0.32f, 0.32f, 0, 1, 0, 1 },
    };
    for (const auto& row : cases)
    {
        // Every row's rect contains opaque pixels, so the two tight rows cannot owe their result
        // to an empty mask. They must fall back to the quad because of the rect's width or the
        // freed pixels.
        Texture2D* texture = MaskTexture(AlphaMask(row.textureWidth, row.textureHeight).Disc(20, 20, 10));
        if (row.dropPixels)
        {
            // Uploaded without read access: the pixels are freed.
            texture->SetIsReadable(false);
            texture->AwakeFromLoad(kAwakeLoadedFromDisk);
            // Stops the test if the pixels are still there, since the row would then trace an
            // ordinary tight mesh and prove nothing about the fallback.
            ASSERT_EQ(texture->GetRawImageData(), nullptr) << row.name;
        }
        Sprite* sprite = NewSprite();
        ASSERT_TRUE(sprite->Initialize(texture, row.rect, row.pivot, 100, 0, row.meshType)) << row.name;
        EXPECT_EQ(sprite->GetOffset(), row.offset) << row.name;
        const SpriteRenderData& rd = sprite->GetRenderData(false);
        EXPECT_EQ(rd.texture.GetInstanceID(), texture->GetInstanceID()) << row.name;
        // ASSERT, because the loop below indexes four vertices.
        ASSERT_EQ(rd.vertices.size(), 4u) << row.name;
        const std::vector<uint16_t> indices(rd.indices.begin(), rd.indices.end());
        // With the corners in the order top left, top right, bottom left, bottom right, both
        // triangles run clockwise and share the diagonal from vertex 1 to vertex 2.
        EXPECT_EQ(indices, (std::vector<uint16_t> { 0, 1, 2, 2, 1, 3 })) << row.name;
        const Vector3f positions[4] = { Vector3f(row.left, row.top, 0), Vector3f(row.right, row.top, 0), Vector3f(row.left, row.bottom, 0), Vector3f(row.right, row.bottom, 0) };
        const Vector2f uvs[4] = { Vector2f(row.uvLeft, row.uvTop), Vector2f(row.uvRight, row.uvTop), Vector2f(row.uvLeft, row.uvBottom), Vector2f(row.uvRight, row.uvBottom) };
        for (int i = 0; i < 4; ++i)
        {
            ExpectNear(rd.vertices[i].pos, positions[i], std::string(row.name) + " vertex " + std::to_string(i));
            EXPECT_NEAR(rd.vertices[i].uv.x, uvs[i].x, 1e-6f) << row.name << " vertex " << i;
            EXPECT_NEAR(rd.vertices[i].uv.y, uvs[i].y, 1e-6f) << row.name << " vertex " << i;
        }
        EXPECT_EQ(rd.textureRect, row.rect) << row.name;
        EXPECT_EQ(rd.textureRectOffset, Vector2f(0, 0)) << row.name;
        EXPECT_EQ(rd.settingsRaw, 0u) << row.name;
    }
}

TEST_F(SpriteAsset, TightMeshCoversTheOpaquePixelsOfItsRect)
{
    // A disc in the rect (16, 8, 64, 48) of a 96 x 64 texture, pivot at a quarter.
    const AlphaMask mask = AlphaMask(96, 64).Disc(50, 30, 14).Fill(0, 0, 10, 64);
    // The filled strip covers x 0 to 10, left of the rect's edge at 16. Its pixels are opaque but
    // must not reach the mesh, while the disc, x 36 to 64 and y 16 to 44, lies wholly inside the
    // rect.
    Texture2D* texture = MaskTexture(mask);
    const Rectf rect(16, 8, 64, 48);
    Sprite* sprite = NewSprite();
    ASSERT_TRUE(sprite->Initialize(texture, rect, Vector2f(0.25f, 0.25f), 50, 2, kSpriteMeshTight));
    const SpriteRenderData& rd = sprite->GetRenderData(false);
    // More than four vertices shows that a real outline was traced and that the quad fallback was
    // not taken.
    ASSERT_GT(rd.vertices.size(), 4u);
    ASSERT_EQ(rd.indices.size() % 3, 0u);
    // The pivot in texture pixels: 16 + 64 * 0.25 = 32 across and 8 + 48 * 0.25 = 20 up. A
    // position times 50 plus this point gives a texture pixel again, which is how the loop
    // compares positions with texture coordinates.
    const float cx = rect.x + rect.width * 0.25f;
    const float cy = rect.y + rect.height * 0.25f;
    // The extremes start inverted, so the first vertex replaces all four.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const SpriteVertex& vertex : rd.vertices)
    {
        // Texture coordinates and positions name the same texture pixel.
        EXPECT_NEAR(vertex.uv.x * 96, vertex.pos.x * 50 + cx, 1e-3f);
        EXPECT_NEAR(vertex.uv.y * 64, vertex.pos.y * 50 + cy, 1e-3f);
        EXPECT_EQ(vertex.pos.z, 0.0f);
        minX = std::min(minX, vertex.uv.x * 96);
        maxX = std::max(maxX, vertex.uv.x * 96);
        minY = std::min(minY, vertex.uv.y * 64);
        maxY = std::max(maxY, vertex.uv.y * 64);
    }
    // The mesh stays inside the rect's pixels, and its rectangle is what the outlines cover
    // (their bounds before the points were rounded to whole pixels).
    EXPECT_GE(minX, rect.x);
    EXPECT_LE(maxX, rect.x + rect.width);
    EXPECT_GE(minY, rect.y);
    EXPECT_LE(maxY, rect.y + rect.height);
    // The rectangle may differ from the vertex extremes by up to half a pixel, the most that
    // rounding to whole pixels can move a point.
    EXPECT_GE(rd.textureRect.x, rect.x);
    EXPECT_NEAR(rd.textureRect.x, minX, 0.5f);
    EXPECT_NEAR(rd.textureRect.x + rd.textureRect.width, maxX, 0.5f);
    EXPECT_NEAR(rd.textureRect.y, minY, 0.5f);
    EXPECT_NEAR(rd.textureRect.y + rd.textureRect.height, maxY, 0.5f);
    EXPECT_LE(rd.textureRect.x + rd.textureRect.width, rect.x + rect.width);
    // Strictly narrower than the rect, so the whole-block rectangle given to an empty mask would
    // fail here.
    EXPECT_LT(rd.textureRect.width, rect.width);
    // The offset is measured from the rect's corner, not from the texture's.
    EXPECT_EQ(rd.textureRectOffset, Vector2f(rd.textureRect.x - rect.x, rd.textureRect.y - rect.y));

    // Every opaque pixel of the rect lies in a clockwise triangle.
    for (int y = (int)rect.y; y < (int)(rect.y + rect.height); ++y)
        for (int x = (int)rect.x; x < (int)(rect.x + rect.width); ++x)
        {
            if (!mask.Opaque(x, y))
                continue;
            // The pixel's centre in sprite space. For x = 50 that is (50.5 - 32) / 50 = 0.37.
            // Testing centres keeps the result clear of outlines that run along pixel borders.
            const float px = (x + 0.5f - cx) / 50, py = (y + 0.5f - cy) / 50;
            bool inside = false;
            for (size_t t = 0; t < rd.indices.size() && !inside; t += 3)
            {
                const Vector3f& a = rd.vertices[rd.indices[t]].pos;
                const Vector3f& b = rd.vertices[rd.indices[t + 1]].pos;
                const Vector3f& c = rd.vertices[rd.indices[t + 2]].pos;
                // Each value is the cross product of one edge with the vector from that edge's
                // start to the point. It is zero on the edge and negative to its right, so three
                // values at or below zero mean the point is in a clockwise triangle or on its
                // border. Inside a counter-clockwise triangle all three would be positive, so the
                // winding is tested too.
                const float e0 = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
                const float e1 = (c.x - b.x) * (py - b.y) - (c.y - b.y) * (px - b.x);
                const float e2 = (a.x - c.x) * (py - c.y) - (a.y - c.y) * (px - c.x);
                inside = e0 <= 0 && e1 <= 0 && e2 <= 0;
            }
            // ASSERT ends the test at the first uncovered pixel, where EXPECT could print hundreds
            // of lines for one missing triangle.
            ASSERT_TRUE(inside) << "opaque pixel " << x << ", " << y;
        }

    // No opaque pixel: the lists stay empty and the rectangle is the rect's whole block.
    Sprite* empty = NewSprite();
    // Initialize still succeeds here: a sprite with nothing to draw is valid.
    ASSERT_TRUE(empty->Initialize(MaskTexture(AlphaMask(64, 64)), Rectf(0, 0, 40, 40), Vector2f(0.5f, 0.5f), 100, 0, kSpriteMeshTight));
    EXPECT_TRUE(empty->GetRenderData(false).vertices.empty());
    EXPECT_TRUE(empty->GetRenderData(false).indices.empty());
    EXPECT_EQ(empty->GetRenderData(false).textureRect, Rectf(0, 0, 40, 40));
}

TEST_F(SpriteAsset, BoundsComeFromTheRect)
{
    // The centre is the rect's middle seen from the pivot, plus the offset passed to GetBounds.
    // For a 64 x 32 rect with its pivot at the bottom left this is (0.32, 0.16), and the offset
    // (1, -2) moves it to (1.32, -1.84). That offset is therefore in sprite units, not pixels. The
    // depth extent is 0.1 although the meshes are flat.
    const struct { const char* name; Rectf rect; Vector2f pivot; SpriteMeshType meshType; Vector2f offset; Vector3f center; Vector3f extent; } cases[] = {
        { "centred", Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), kSpriteMeshQuad, Vector2f(0, 0), Vector3f(0, 0, 0), Vector3f(0.32f, 0.32f, 0.1f) },
        { "tight mesh", Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), kSpriteMeshTight, Vector2f(0, 0), Vector3f(0, 0, 0), Vector3f(0.32f, 0.32f, 0.1f) },
        { "pivot at the bottom left", Rectf(0, 0, 64, 32), Vector2f(0, 0), kSpriteMeshQuad, Vector2f(0, 0), Vector3f(0.32f, 0.16f, 0), Vector3f(0.32f, 0.16f, 0.1f) },
        { "moved by an offset", Rectf(0, 0, 64, 32), Vector2f(0, 0), kSpriteMeshQuad, Vector2f(1, -2), Vector3f(1.32f, -1.84f, 0), Vector3f(0.32f, 0.16f, 0.1f) },
    };
    for (const auto& row : cases)
    {
        Sprite* sprite = NewSprite();
        // The disc is only 16 pixels across, so in the tight row bounds taken from the mesh would
        // come out far smaller than the expected 0.32.
        ASSERT_TRUE(sprite->Initialize(MaskTexture(AlphaMask(64, 64).Disc(32, 32, 8)), row.rect, row.pivot, 100, 0, row.meshType)) << row.name;
        const AABB bounds = sprite->GetBounds(row.offset);
        ExpectNear(bounds.m_Center, row.center, std::string(row.name) + " centre");
        ExpectNear(bounds.m_Extent, row.extent, std::string(row.name) + " extent");
    }
}

TEST_F(SpriteAsset, InitializeRefusesWhatItCannotDraw)
{
    Texture2D* texture = MaskTexture(AlphaMask(64, 64).Fill(0, 0, 64, 64));
    // The expected messages quote this name.
    texture->SetName("mask");
    const Rectf whole(0, 0, 64, 64);
    // Each message is a fragment that must occur in the log, so some rows spell out only the part
    // that differs. The rects that are too large miss by a single pixel, 32 + 33 = 65 and 1 + 64 =
    // 65 against 64. The undefined values matter because every ordered comparison with NaN is
    // false, so a test written as "ratio <= 0" would let them through.
    const struct { const char* name; Texture2D* texture; Rectf rect; float pixelsToUnits; const char* message; } cases[] = {
        { "no texture", nullptr, whole, 100, "A sprite needs a texture" },
        { "zero pixels to units", texture, whole, 0, "positive pixels-to-units ratio, not 0" },
        { "negative pixels to units", texture, whole, -5, "not -5" },
        { "undefined pixels to units", texture, whole, std::nanf(""), "positive pixels-to-units ratio" },
        // The outline tracer would be handed pixels the texture does not have.
        { "rect past the right edge", texture, Rectf(32, 0, 33, 64), 100, "The sprite rect (32, 0, 33, 64) is not inside texture 'mask' of 64 x 64 pixels" },
        { "rect past the top", texture, Rectf(0, 1, 64, 64), 100, "is not inside texture 'mask'" },
        { "rect starting left of the texture", texture, Rectf(-1, 0, 8, 8), 100, "is not inside texture 'mask'" },
        { "negative height", texture, Rectf(0, 8, 8, -4), 100, "is not inside texture 'mask'" },
        { "undefined width", texture, Rectf(0, 0, std::nanf(""), 8), 100, "is not inside texture 'mask'" },
    };
    for (const auto& row : cases)
    {
        Sprite* sprite = NewSprite();
        // Has to exist before Initialize runs, or the message would be missed. In the check below,
        // Stop is evaluated only when the count is wrong, as the streamed text of a passing check
        // is skipped.
        LogCapture log;
        EXPECT_FALSE(sprite->Initialize(row.texture, row.rect, Vector2f(0.5f, 0.5f), row.pixelsToUnits, 0, kSpriteMeshTight)) << row.name;
        EXPECT_EQ(log.Count(row.message), 1) << row.name << ": " << log.Stop();
        // A refused call leaves the sprite as it was made: no vertices, an empty rect and the
        // default ratio of 100.
        EXPECT_TRUE(sprite->GetRenderData(false).vertices.empty()) << row.name;
        EXPECT_EQ(sprite->GetRect(), Rectf(0, 0, 0, 0)) << row.name;
        EXPECT_EQ(sprite->GetPixelsToUnits(), 100.0f) << row.name;
    }
}

TEST_F(SpriteAsset, RenderDataIsFreedOnlyAfterTheRenderFence)
{
    FenceWatchingDevice fences;
    // From here until the fixture's device is put back, waits reach the recording device.
    SetGfxDevice(&fences);
    Sprite* sprite = NewSprite();
    ASSERT_TRUE(sprite->Initialize(MaskTexture(AlphaMask(64, 64)), Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 100, 0, kSpriteMeshQuad));
    // Nothing in flight: no wait.
    sprite->WaitOnRenderThreadUse();
    EXPECT_TRUE(fences.waits.empty());

    // Replacing the data in flight waits first, once.
    sprite->SetRenderFence(5);
    // The waits are listed only after the extra call below, so the single entry 5 shows two
    // things: SetRenderData waited, and it cleared the fence so that the second wait had nothing
    // left to do.
    sprite->SetRenderData(sprite->GetRenderData(false));
    sprite->WaitOnRenderThreadUse();
    EXPECT_EQ(fences.waits, std::vector<unsigned int> { 5 });

    sprite->SetRenderFence(7);
    // The watched data belongs to the sprite. It is set just before destruction so that the device
    // can look at the vertices while the destructor waits.
    fences.watched = &sprite->GetRenderData(false);
    // The test destroys this sprite itself, so TearDown must no longer know it.
    Forget(sprite);
    DestroySingleObject(sprite);
    EXPECT_EQ(fences.waits, (std::vector<unsigned int> { 5, 7 }));
    // The vertices were still there while the device was waited on.
    EXPECT_EQ(fences.vertexCountsAtWait.back(), 4u);
    // The recording device is a local that ends with this test, so the fixture's device has to be
    // current again before then.
    SetGfxDevice(&device);
}

TEST_F(SpriteAsset, OutlinesUseTheSpritesOwnExtrusionWhenAskedWithMinusOne)
{
    Sprite* sprite = NewSprite();
    // With a ratio of 1 and a centred pivot, outline points are pixels counted from the texture's
    // middle: the square from 20 to 44 becomes -12 to 12. The extrusion stored in the sprite is 6.
    ASSERT_TRUE(sprite->Initialize(MaskTexture(AlphaMask(64, 64).Fill(20, 20, 44, 44)), Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 1, 6, kSpriteMeshQuad));
    Polygon2D::TPaths own, six, zero;
    sprite->GenerateOutline(0.0f, 0, true, own, -1);
    sprite->GenerateOutline(0.0f, 0, true, six, 6);
    sprite->GenerateOutline(0.0f, 0, true, zero, 0);
    // Exactly one path each, which the indexing below relies on.
    ASSERT_EQ(own.size(), 1u);
    ASSERT_EQ(six.size(), 1u);
    ASSERT_EQ(zero.size(), 1u);
    // The comparison is exact, since both calls must run the same computation. The outline with
    // extrusion 0 is the contrast that shows the argument has an effect.
    EXPECT_TRUE(std::equal(own[0].begin(), own[0].end(), six[0].begin(), six[0].end()));
    // Extrusion 0 still grows the square by a pixel (and the fit by one more).
    float zeroMaxX = -1e9f, sixMaxX = -1e9f;
    for (const Vector2f& point : zero[0])
        zeroMaxX = std::max(zeroMaxX, point.x);
    for (const Vector2f& point : six[0])
        sixMaxX = std::max(sixMaxX, point.x);
    // From the square's edge at 12, one pixel of extrusion and one of the fit give 14. Extrusion 6
    // gives 12 + 6 + 1 = 19.
    EXPECT_EQ(zeroMaxX, 14.0f);
    EXPECT_EQ(sixMaxX, 19.0f);
}

TEST_F(SpriteAsset, StoredFormRoundTripsThroughADataFile)
{
    Texture2D* texture = MaskTexture(AlphaMask(64, 64).Disc(30, 34, 20));
    texture->SetName("disc");
    Sprite* written = NewSprite();
    written->SetName("tight disc");
    // Ratio, extrusion, pivot and rect all differ from what a new sprite holds or from a centred
    // set-up, so a field lost on the way cannot pass by keeping its default.
    ASSERT_TRUE(written->Initialize(texture, Rectf(4, 6, 56, 54), Vector2f(0.3f, 0.6f), 32, 3, kSpriteMeshTight));
    // A copy, changed and handed back, because Initialize leaves the settings at 0 and a stored 0
    // would prove nothing.
    SpriteRenderData data = written->GetRenderData(false);
    data.settingsRaw = 0x25;
    written->SetRenderData(data);
    // Taken after SetRenderData, so the comparisons below use the data that is actually written.
    const SpriteRenderData& rd = written->GetRenderData(false);
    ASSERT_GT(rd.vertices.size(), 4u);

    // Both byte orders must give the same values, down to the 16-bit indices and the floats in the
    // vertices.
    for (bool bigEndian : { false, true })
    {
        const std::string what = bigEndian ? "big-endian" : "little-endian";
        DataFileOptions options;
        options.bigEndian = bigEndian;
        DataFileBuilder builder(options);
        // The texture goes into the same file as object 1, so the sprite's reference to it can be
        // found again on loading.
        builder.AddObject(1, *texture);
        builder.AddObject(2, *written);
        // The process id and the byte order are in the name, so test processes running side by
        // side and the two passes of this loop do not share a file.
        const std::string pathText = testing::TempDir() + "SpriteAsset_" + std::to_string(getpid()) + "_" + std::to_string(bigEndian) + ".assets";
        ASSERT_TRUE(builder.WriteToFile(pathText)) << what;
        const KorvaStr path(pathText.c_str());
        // Looks up object 2 of the file. The cast gives null if it is missing or not a Sprite, and
        // the test then stops.
        Sprite* read = dynamic_instanceID_cast<Sprite*>(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 2));
        ASSERT_NE(read, nullptr) << what;
        EXPECT_STREQ(read->GetName(), "tight disc") << what;
        EXPECT_EQ(read->GetRect(), written->GetRect()) << what;
        EXPECT_EQ(read->GetOffset(), written->GetOffset()) << what;
        EXPECT_EQ(read->GetPixelsToUnits(), 32.0f) << what;
        EXPECT_EQ(read->GetExtrude(), 3u) << what;
        const SpriteRenderData& loaded = read->GetRenderData(false);
        const Texture2D* loadedTexture = loaded.texture;
        ASSERT_NE(loadedTexture, nullptr) << what;
        EXPECT_STREQ(loadedTexture->GetName(), "disc") << what;
        ASSERT_EQ(loaded.vertices.size(), rd.vertices.size()) << what;
        // Bytes are compared, without a tolerance: storing must not change a single bit of a
        // float. This works because a vertex is five floats, 20 bytes with no padding.
        EXPECT_EQ(0, memcmp(loaded.vertices.data(), rd.vertices.data(), rd.vertices.size() * sizeof(SpriteVertex))) << what;
        EXPECT_TRUE(std::equal(loaded.indices.begin(), loaded.indices.end(), rd.indices.begin(), rd.indices.end())) << what;
        EXPECT_EQ(loaded.textureRect, rd.textureRect) << what;
        EXPECT_EQ(loaded.textureRectOffset, rd.textureRectOffset) << what;
        EXPECT_EQ(loaded.settingsRaw, 0x25u) << what;
        EXPECT_TRUE(read->GetIsPacked()) << what;
        // The loaded data goes away with the sprite, so the texture is unloaded through the
        // pointer copied out earlier. Both objects go before their stream is closed, and the file
        // is deleted last.
        UnloadObject(read);
        UnloadObject(const_cast<Texture2D*>(loadedTexture));
        GetPersistentManager().UnloadStream(path);
        std::remove(pathText.c_str());
    }
}

TEST_F(SpriteAsset, StoredBytesAndTypeTreeFollowTheFieldOrder)
{
    Sprite* sprite = NewSprite();
    SpriteRenderData data;
    data.vertices.resize_initialized(3);
    // Only the middle vertex gets telling values, so a wrong start or a wrong vertex size would
    // show in the bytes read back.
    data.vertices[1].pos = Vector3f(1, 2, 3);
    data.vertices[1].uv = Vector2f(4, 5);
    const uint16_t indices[3] = { 0, 1, 2 };
    data.indices.assign(indices, indices + 3);
    data.textureRect = Rectf(6, 7, 8, 9);
    data.settingsRaw = 2;
    sprite->SetRenderData(data);
    const std::vector<uint8_t> stored = ObjectTransferTest::WriteObject<false>(*sprite);
    // Name, rect, offset, scale, extrusion, texture, 3 vertices, 3 indices padded to 8 bytes,
    // texture rect, its offset, settings.
    ASSERT_EQ(stored.size(), 4u + 16 + 8 + 4 + 4 + 8 + 4 + 3 * 20 + 4 + 8 + 16 + 8 + 4);
    // The fields before the vertices take 4 + 16 + 8 + 4 + 4 + 8 = 44 bytes and the vertex count 4
    // more. The second vertex therefore starts at byte 48 + 20 = 68. The sprite has no name, so
    // its name is just the 4-byte length.
    float vertex[5];
    memcpy(vertex, &stored[4 + 16 + 8 + 4 + 4 + 8 + 4 + 20], sizeof(vertex));
    EXPECT_EQ(std::vector<float>(vertex, vertex + 5), (std::vector<float> { 1, 2, 3, 4, 5 }));
    float scale;
    memcpy(&scale, &stored[4 + 16 + 8], 4);
    // The default ratio, found at byte 28, after the name, the rect and the offset.
    EXPECT_EQ(scale, 100.0f);

    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*sprite);
    EXPECT_STREQ(tree.m_Type.c_str(), "Sprite");
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    // Names, types and order are all part of the stored form, so changing any of them in the
    // transfer code fails here.
    EXPECT_EQ(fields, (std::vector<std::string> { "m_Name:string", "m_Rect:Rectf", "m_Offset:Vector2f", "m_PixelsToUnits:float", "m_Extrude:unsigned int", "m_RD:SpriteRenderData" }));
    std::vector<std::string> renderData;
    // The render data is the last field, which the check above has just confirmed, so the last
    // child is the one to open.
    for (const TypeTree& child : tree.m_Children.back().m_Children)
        renderData.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    EXPECT_EQ(renderData, (std::vector<std::string> { "texture:PPtr<Texture2D>", "vertices:vector", "indices:vector", "textureRect:Rectf", "textureRectOffset:Vector2f", "settingsRaw:unsigned int" }));
}

TEST_F(SpriteAsset, LoadedRenderDataThatDoesNotFitIsRefused)
{
    // Each row breaks one rule and keeps the others. Three vertices allow indices 0 to 2, so index
    // 3 at position 2 is the first one past them. A 16-bit index reaches 65535, which makes 65536
    // vertices the limit and 65537 one too many, even though that row's own indices are small.
    const struct { const char* name; size_t vertexCount; uint16_t lastIndex; float pixelsToUnits; const char* message; } cases[] = {
        { "index past the vertices", 3, 3, 100, "index 3 at 2 is past its 3 vertices" },
        { "more vertices than 16 bits reach", 65537, 2, 100, "its 65537 vertices are more than 16-bit indices reach" },
        { "zero pixels to units", 3, 2, 0, "its pixels-to-units ratio 0 is not positive" },
    };
    for (const auto& row : cases)
    {
        Sprite* written = NewSprite();
        written->SetName("broken");
        SpriteRenderData data;
        data.vertices.resize_initialized(row.vertexCount);
        const uint16_t indices[3] = { 0, 1, row.lastIndex };
        data.indices.assign(indices, indices + 3);
        // SetRenderData takes the broken data as it is. The checks under test run when the stored
        // bytes are read.
        written->SetRenderData(data);
        std::vector<uint8_t> stored = ObjectTransferTest::WriteObject<false>(*written);
        // The scale follows the name (its length, six characters and two bytes of padding), the
        // rect and the offset.
        const size_t scaleAt = 4 + 8 + 16 + 8;
        // The ratio is patched in the bytes at 36, since Initialize would refuse a ratio of 0. The
        // other two rows write 100 over the 100 already there.
        memcpy(&stored[scaleAt], &row.pixelsToUnits, 4);

        Sprite* read = NewSprite();
        LogCapture log;
        ObjectTransferTest::ReadObject<false>(*read, stored);
        EXPECT_EQ(log.Count("Sprite 'broken' is refused: " + std::string(row.message)), 1) << row.name << ": " << log.Stop();
        // After a refusal both lists are empty and the ratio is back to 100, so no half-loaded
        // mesh stays behind.
        EXPECT_TRUE(read->GetRenderData(false).vertices.empty()) << row.name;
        EXPECT_TRUE(read->GetRenderData(false).indices.empty()) << row.name;
        EXPECT_EQ(read->GetPixelsToUnits(), 100.0f) << row.name;
    }
    // The largest mesh 16-bit indices reach loads.
    Sprite* written = NewSprite();
    SpriteRenderData data;
    data.vertices.resize_initialized(65536);
    // Uses the last of the 65536 vertices, so both the count and the index sit exactly at their
    // limits.
    const uint16_t indices[3] = { 0, 65535, 1 };
    data.indices.assign(indices, indices + 3);
    written->SetRenderData(data);
    Sprite* read = NewSprite();
    LogCapture log;
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*read, ObjectTransferTest::WriteObject<false>(*written)));
    // Accepted without any message, not merely loaded.
    EXPECT_EQ(log.Stop(), "");
    EXPECT_EQ(read->GetRenderData(false).vertices.size(), 65536u);
}
