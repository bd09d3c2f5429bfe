#include "Runtime/Graphics/TriStripper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <vector>

namespace
{
    using Triangle = std::array<uint32_t, 3>;

    // The same triangle with the same winding whatever corner comes first.
    Triangle CanonicalWinding(const Triangle& t)
    {
        int lowest = 0;
        for (int i = 1; i < 3; ++i)
            if (t[i] < t[lowest])
                lowest = i;
        return { t[lowest], t[(lowest + 1) % 3], t[(lowest + 2) % 3] };
    }

    std::map<Triangle, int> CountTriangles(const uint32_t* indices, size_t count)
    {
        std::map<Triangle, int> counts;
        for (size_t i = 0; i + 2 < count; i += 3)
            counts[CanonicalWinding({ indices[i], indices[i + 1], indices[i + 2] })]++;
        return counts;
    }

    // A grid of quads, each split along a random diagonal, with some triangles' windings flipped:
    // every edge is shared by at most two triangles.
    std::vector<uint32_t> MakeRandomGridMesh(std::mt19937& random, int width, int height, bool mixedWindings)
    {
        std::vector<uint32_t> indices;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                if (random() % 7 == 0)
                    continue; // holes make several strips
                const uint32_t a = y * (width + 1) + x, b = a + 1, c = a + width + 1, d = c + 1;
                Triangle first = { a, b, d }, second = { a, d, c };
                if (random() & 1)
                {
                    first = { a, b, c };
                    second = { b, d, c };
                }
                for (Triangle t : { first, second })
                {
                    if (mixedWindings && random() % 3 == 0)
                        std::swap(t[1], t[2]);
                    indices.insert(indices.end(), t.begin(), t.end());
                }
            }
        return indices;
    }
}

TEST(TriStripper, StripifyGivesTheExactStripsOfSmallMeshes)
{
    struct Case { const char* name; std::vector<uint32_t> indices; std::vector<uint32_t> strip; };
    const Case cases[] = {
        { "one triangle", { 0, 1, 2 }, { 2, 0, 1 } },
        { "two triangles on an edge", { 0, 1, 2, 0, 2, 3 }, { 1, 2, 0, 3 } },
        { "two separate triangles", { 0, 1, 2, 3, 4, 5 }, { 2, 0, 1, 1, 5, 5, 5, 3, 4 } },
        { "trailing indices ignored", { 0, 1, 2, 7, 8 }, { 2, 0, 1 } },
        // The first direction walks the whole chain forwards: an odd first length, reversed.
        { "chain of three", { 0, 1, 2, 2, 1, 3, 2, 3, 4 }, { 0, 1, 2, 3, 4 } },
        // The neighbour's winding is reversed across the edge, so each is its own strip.
        { "opposite windings on an edge", { 0, 1, 2, 1, 2, 3 }, { 2, 0, 1, 1, 3, 3, 3, 1, 2 } },
        // Strips alternate sides, so a fan of four gives three blades from the third direction
        // and a lone last blade.
        { "fan of four", { 0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5 }, { 1, 2, 0, 3, 4, 4, 5, 5, 5, 0, 4 } },
        // The least connected blade starts, not the first listed.
        { "fan listed from its second blade", { 0, 2, 3, 0, 1, 2, 0, 3, 4, 0, 4, 5 }, { 1, 2, 0, 3, 4, 4, 5, 5, 5, 0, 4 } },
        // Only the extension backwards reaches the chain: reversed with an odd part past the
        // first length, so the first index is repeated.
        { "chain reached backwards", { 0, 1, 2, 2, 1, 3, 3, 1, 4, 3, 4, 5 }, { 5, 5, 4, 3, 1, 2, 0 } },
        // Joined at an odd total, that repeated first index is dropped instead of a third one added.
        { "lone triangle, then that chain", { 6, 7, 8, 0, 1, 2, 2, 1, 3, 3, 1, 4, 3, 4, 5 }, { 8, 6, 7, 7, 5, 5, 4, 3, 1, 2, 0 } },
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint32_t> strip(kMemTempAlloc);
        ASSERT_TRUE(Stripify(c.indices.data(), (int)c.indices.size(), strip)) << c.name;
        EXPECT_EQ(std::vector<uint32_t>(strip.begin(), strip.end()), c.strip) << c.name;
        EXPECT_EQ(strip.capacity(), c.strip.size()) << c.name;
    }
}

TEST(TriStripper, StripifyRefusesWhatItCannotStrip)
{
    struct Case { const char* name; std::vector<uint32_t> indices; };
    const Case cases[] = {
        { "no indices", {} },
        { "one index", { 0 } },
        { "two indices", { 0, 1 } },
        { "three triangles on one edge", { 0, 1, 2, 1, 0, 3, 0, 1, 4 } },
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint32_t> strip(kMemTempAlloc);
        strip.push_back(99);
        EXPECT_FALSE(Stripify(c.indices.empty() ? nullptr : c.indices.data(), (int)c.indices.size(), strip)) << c.name;
        EXPECT_TRUE(strip.empty()) << c.name;
    }
}

TEST(TriStripper, DestripifyOfStripifyGivesBackEveryTriangleWithItsWinding)
{
    std::mt19937 random(47);
    for (int round = 0; round < 40; ++round)
    {
        const bool mixed = round % 2 == 1;
        const std::vector<uint32_t> indices = MakeRandomGridMesh(random, 1 + (int)(random() % 12), 1 + (int)(random() % 12), mixed);
        if (indices.empty())
            continue;
        dynamic_array<uint32_t> strip(kMemTempAlloc);
        ASSERT_TRUE(Stripify(indices.data(), (int)indices.size(), strip)) << "round " << round;

        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        Destripify(strip.data(), (int)strip.size(), triangles);
        EXPECT_EQ(CountTrianglesInStrip(strip.data(), (int)strip.size()) * 3, (int)triangles.size()) << "round " << round;
        EXPECT_EQ(CountTriangles(triangles.data(), triangles.size()), CountTriangles(indices.data(), indices.size()))
            << "round " << round << (mixed ? " (mixed windings)" : "");
    }
}

TEST(TriStripper, CountTrianglesInStripSkipsDegenerateOnes)
{
    struct Case { const char* name; std::vector<uint32_t> strip; int triangles; };
    const Case cases[] = {
        { "empty", {}, 0 },
        { "two indices", { 0, 1 }, 0 },
        { "both degenerate", { 0, 1, 1, 2 }, 0 },
        { "plain strip", { 0, 1, 2, 3 }, 2 },
        { "joined strips", { 2, 0, 1, 1, 5, 5, 5, 3, 4 }, 2 },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CountTrianglesInStrip(c.strip.data(), (int)c.strip.size()), c.triangles) << c.name;
        std::vector<uint16_t> narrow(c.strip.begin(), c.strip.end());
        EXPECT_EQ(CountTrianglesInStrip(narrow.data(), (int)narrow.size()), c.triangles) << c.name << " (16-bit)";
    }
}

TEST(TriStripper, DestripifyFormsAgree)
{
    const uint32_t strip32[] = { 0, 1, 2, 3 };
    const uint16_t strip16[] = { 0, 1, 2, 3 };
    const std::vector<uint32_t> expected = { 0, 1, 2, 2, 1, 3 };

    uint32_t plain32[6] = {};
    Destripify(strip32, 4, plain32, 6);
    EXPECT_EQ(std::vector<uint32_t>(plain32, plain32 + 6), expected);

    uint16_t plain16[6] = {};
    Destripify(strip16, 4, plain16, 6);
    EXPECT_EQ(std::vector<uint32_t>(plain16, plain16 + 6), expected);

    uint32_t widened[6] = {};
    Destripify(strip16, 4, widened, 6);
    EXPECT_EQ(std::vector<uint32_t>(widened, widened + 6), expected);

    dynamic_array<uint32_t> appended(kMemTempAlloc);
    appended.push_back(7);
    Destripify(strip32, 4, appended);
    Destripify(strip16, 2, appended);
    std::vector<uint32_t> withPrefix = { 7 };
    withPrefix.insert(withPrefix.end(), expected.begin(), expected.end());
    EXPECT_EQ(std::vector<uint32_t>(appended.begin(), appended.end()), withPrefix);

    dynamic_array<uint16_t> appended16(kMemTempAlloc);
    Destripify(strip16, 4, appended16);
    EXPECT_EQ(std::vector<uint32_t>(appended16.begin(), appended16.end()), expected);
}

TEST(TriStripper, PlainDestripifyStopsAtItsCapacity)
{
    const uint32_t strip[] = { 0, 1, 2, 3, 4 };
    uint32_t out[8];
    std::fill(out, out + 8, 0xDEADu);
    Destripify(strip, 5, out, 4); // room for one triangle only
    EXPECT_EQ(std::vector<uint32_t>(out, out + 3), (std::vector<uint32_t>{ 0, 1, 2 }));
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(out[i], 0xDEADu) << "index " << i;
}

// Only which references are equal matters to the stripper, so moving every reference far past
// the mesh's own range (where edges are grouped by a hash rather than by reference) moves the
// strip with them and refuses the same meshes; a fan puts many edges on one vertex, repeated
// references make degenerate triangles.
TEST(TriStripper, StripifyGivesTheSameStripForReferencesFarPastTheMeshsRange)
{
    const uint32_t kOffset = 0x7FF00000u;
    std::mt19937 random(61);
    std::vector<std::vector<uint32_t>> meshes;
    for (int round = 0; round < 12; ++round)
        meshes.push_back(MakeRandomGridMesh(random, 1 + (int)(random() % 12), 1 + (int)(random() % 12), round % 2 == 1));
    std::vector<uint32_t> fan;
    for (uint32_t blade = 0; blade < 100; ++blade)
        fan.insert(fan.end(), { 0, blade + 1, blade + 2 });
    meshes.push_back(fan);
    std::vector<uint32_t> degenerate = MakeRandomGridMesh(random, 6, 6, false);
    degenerate[4] = degenerate[3];
    degenerate[14] = degenerate[12];
    meshes.push_back(degenerate);
    meshes.push_back({ 0, 1, 2, 1, 0, 3, 0, 1, 4 });

    for (size_t m = 0; m < meshes.size(); ++m)
    {
        const std::vector<uint32_t>& indices = meshes[m];
        if (indices.empty())
            continue;
        std::vector<uint32_t> moved(indices);
        for (uint32_t& index : moved)
            index += kOffset;
        dynamic_array<uint32_t> strip(kMemTempAlloc), movedStrip(kMemTempAlloc);
        const bool stripped = Stripify(indices.data(), (int)indices.size(), strip);
        ASSERT_EQ(Stripify(moved.data(), (int)moved.size(), movedStrip), stripped) << "mesh " << m;
        ASSERT_EQ(movedStrip.size(), strip.size()) << "mesh " << m;
        for (size_t i = 0; i < strip.size(); ++i)
            ASSERT_EQ(movedStrip[i], strip[i] + kOffset) << "mesh " << m << ", index " << i;
    }
}

// A triangle with a repeated reference makes the stripper search each step's edges by their
// references rather than take them from the links; placed first, on references of its own, it
// must leave how every other triangle is stripped as it was: the rest of the strip is the strip
// of the mesh without it (whose first index the joint may take).
TEST(TriStripper, ATriangleWithARepeatedReferenceLeavesTheOthersStripsAlone)
{
    std::mt19937 random(83);
    for (int round = 0; round < 16; ++round)
    {
        const std::vector<uint32_t> mesh = MakeRandomGridMesh(random, 2 + (int)(random() % 14), 2 + (int)(random() % 14), round % 2 == 1);
        if (mesh.empty())
            continue;
        std::vector<uint32_t> withDegenerate = { 100000, 100000, 100001 };
        withDegenerate.insert(withDegenerate.end(), mesh.begin(), mesh.end());

        dynamic_array<uint32_t> strip(kMemTempAlloc), degenerateStrip(kMemTempAlloc);
        ASSERT_TRUE(Stripify(mesh.data(), (int)mesh.size(), strip)) << "round " << round;
        ASSERT_TRUE(Stripify(withDegenerate.data(), (int)withDegenerate.size(), degenerateStrip)) << "round " << round;
        ASSERT_GT(degenerateStrip.size(), strip.size()) << "round " << round;
        const std::vector<uint32_t> rest(strip.begin() + 1, strip.end());
        const std::vector<uint32_t> tail(degenerateStrip.end() - rest.size(), degenerateStrip.end());
        EXPECT_EQ(tail, rest) << "round " << round;
    }
}

// A row of quads split along the same diagonal is one strip of every triangle, longer than the
// walk's first buffers. References far past the row take the general path, and references spread
// to twice their range (past the room the edge groups first have for a vertex per two triangles)
// make those groups grow: both must agree.
TEST(TriStripper, StripifyGivesOneStripForALongRowOfQuads)
{
    const uint32_t quads = 6000;
    std::vector<uint32_t> row;
    for (uint32_t x = 0; x < quads; ++x)
    {
        const uint32_t a = x, b = x + 1, c = x + quads + 1, d = c + 1;
        row.insert(row.end(), { a, b, d, a, d, c });
    }
    dynamic_array<uint32_t> strip(kMemTempAlloc);
    ASSERT_TRUE(Stripify(row.data(), (int)row.size(), strip));
    EXPECT_EQ(strip.size(), (size_t)quads * 2 + 2);
    EXPECT_EQ(CountTrianglesInStrip(strip.data(), (int)strip.size()), (int)quads * 2);

    struct Case { const char* name; uint32_t scale; uint32_t offset; };
    const Case cases[] = {
        { "references far past the row", 1, 0x7FF00000u },
        { "references spread to twice their range", 2, 0 },
    };
    for (const Case& c : cases)
    {
        std::vector<uint32_t> moved(row);
        for (uint32_t& index : moved)
            index = index * c.scale + c.offset;
        dynamic_array<uint32_t> movedStrip(kMemTempAlloc);
        ASSERT_TRUE(Stripify(moved.data(), (int)moved.size(), movedStrip)) << c.name;
        ASSERT_EQ(movedStrip.size(), strip.size()) << c.name;
        for (size_t i = 0; i < strip.size(); ++i)
            ASSERT_EQ(movedStrip[i], strip[i] * c.scale + c.offset) << c.name << ", index " << i;
    }

    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    Destripify(strip.data(), (int)strip.size(), triangles);
    EXPECT_EQ(CountTriangles(triangles.data(), triangles.size()), CountTriangles(row.data(), row.size()));
}
