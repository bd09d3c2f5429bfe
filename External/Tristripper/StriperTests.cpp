/*
 * Checks strip building at two levels: whole Striper runs compared by their output, and the
 * neighbour links of Korva::Adjacencies and Korva::StripLinks on small meshes whose answer can be
 * worked out by hand. Both link structures are expected to pack a link into one word, with the
 * neighbour's triangle number in the low 30 bits and the shared edge's number inside that
 * neighbour in the top two. Edge 0 joins a triangle's first and second references, edge 1 its
 * first and third, edge 2 its second and third. The last test fixes which meshes StripLinks turns
 * down, and with which result.
 */
#include "External/Tristripper/KorvaAdjacency.h"
#include "External/Tristripper/KorvaStripLinks.h"
#include "External/Tristripper/Striper.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Striper, SixteenBitIndicesGiveTheSameStripAsThirtyTwoBitOnes)
{
    // The first three triangles form a chain over the edges {0, 2} and {2, 3}, while (7, 8, 9)
    // touches none of them. The single strip expected below therefore has to include a degenerate
    // joint as well as shared edges.
    const uint32_t wide[] = { 0, 1, 2, 0, 2, 3, 3, 2, 4, 7, 8, 9 };
    const uint16_t narrow[] = { 0, 1, 2, 0, 2, 3, 3, 2, 4, 7, 8, 9 };

    STRIPERCREATE wideCreate;
    wideCreate.nbFaces = 4;
    wideCreate.dFaces = wide;
    Striper wideStriper;
    STRIPERRESULT wideResult;
    ASSERT_TRUE(wideStriper.Init(wideCreate));
    ASSERT_TRUE(wideStriper.Compute(wideResult));

    STRIPERCREATE narrowCreate;
    narrowCreate.nbFaces = 4;
    narrowCreate.dFaces = wide + 3; // ignored: the 16-bit indices take precedence
    narrowCreate.wFaces = narrow;
    Striper narrowStriper;
    STRIPERRESULT narrowResult;
    ASSERT_TRUE(narrowStriper.Init(narrowCreate));
    ASSERT_TRUE(narrowStriper.Compute(narrowResult));

    // These checks stop the test on failure because the lines after them read stripLengths[0] and
    // that many entries of stripRuns. Both stripers must still be alive here, as they own the
    // runs.
    ASSERT_EQ(wideResult.nbStrips, 1u);
    ASSERT_EQ(narrowResult.nbStrips, 1u);
    ASSERT_EQ(wideResult.stripLengths[0], narrowResult.stripLengths[0]);
    EXPECT_EQ(std::vector<uint32_t>(wideResult.stripRuns, wideResult.stripRuns + wideResult.stripLengths[0]),
        std::vector<uint32_t>(narrowResult.stripRuns, narrowResult.stripRuns + narrowResult.stripLengths[0]));
}

TEST(Striper, ComputeWithoutASuccessfulInitFails)
{
    Striper striper;
    STRIPERRESULT result;
    EXPECT_FALSE(striper.Compute(result));
    // Left at its defaults: zero faces and no index array. Compute must fail after this refused
    // Init just as it did before any Init.
    STRIPERCREATE empty;
    EXPECT_FALSE(striper.Init(empty));
    EXPECT_FALSE(striper.Compute(result));
}

TEST(KorvaAdjacencies, LinksNameTheNeighbourAndItsSharedEdge)
{
    // Triangle 0 (0, 1, 2) shares its edge {1, 2} (number 2) with triangle 1 (2, 1, 3), whose
    // edge {2, 1} is its number 0.
    const uint32_t indices[] = { 0, 1, 2, 2, 1, 3 };
    Korva::Adjacencies adjacency;
    ASSERT_TRUE(adjacency.Init(nullptr, indices, 2));
    EXPECT_EQ(adjacency.m_Faces[0].adjacentTriangles[2], 1u | (0u << 30));
    // Each side names the edge as the other triangle numbers it: triangle 0 stores 0 for triangle
    // 1's edge, and triangle 1 stores 2 for triangle 0's.
    EXPECT_EQ(adjacency.m_Faces[1].adjacentTriangles[0], 0u | (2u << 30));
    EXPECT_EQ(adjacency.m_Faces[0].adjacentTriangles[0], Korva::kNoAdjacency);
    EXPECT_EQ(adjacency.m_Faces[0].FindEdgeDirectional(1, 2, false), 2);
    // Triangle 0 runs this edge 1→2, so the same pair with the flag reversed is not found and
    // gives 0xFF.
    EXPECT_EQ(adjacency.m_Faces[0].FindEdgeDirectional(1, 2, true), 0xFF);
    EXPECT_EQ(adjacency.m_Faces[1].OppositeVertex(1, 2), 3u);
    // Triangle 1 (2, 1, 3) has no vertex 0, so {0, 2} is not one of its edges and there is no
    // opposite vertex to return.
    EXPECT_EQ(adjacency.m_Faces[1].OppositeVertex(0, 2), Korva::kNoAdjacency);

    Korva::Adjacencies none;
    EXPECT_FALSE(none.Init(nullptr, indices, 0));
}

TEST(KorvaStripLinks, LinksKeepTheWindingAndCountEveryNeighbour)
{
    // Triangle 1 runs the shared edge {1, 2} the other way (2→1 against 1→2): linked. Triangle 2
    // runs {0, 2} the same way as triangle 0 (2→0 in both): counted, but no strip crosses it.
    const uint32_t wide[] = { 0, 1, 2, 2, 1, 3, 2, 0, 5 };
    const uint16_t narrow[] = { 0, 1, 2, 2, 1, 3, 2, 0, 5 };
    for (bool sixteen : { false, true })
    {
        Korva::StripLinks links;
        ASSERT_EQ(links.Build(sixteen ? narrow : nullptr, sixteen ? nullptr : wide, 3, nullptr), Korva::StripLinksBuild::kBuilt) << sixteen;
        // Three slots per triangle, in edge order. Triangle 0's slot 1, its edge {0, 2}, stays
        // empty although triangle 2 shares that edge, yet its expected neighbour count is still 2.
        const uint32_t expected[9] = {
            Korva::kNoAdjacency, Korva::kNoAdjacency, 1u | 0u << 30,
            0u | 2u << 30, Korva::kNoAdjacency, Korva::kNoAdjacency,
            Korva::kNoAdjacency, Korva::kNoAdjacency, Korva::kNoAdjacency,
        };
        std::vector<uint32_t> found;
        for (uint32_t t = 0; t < 3; ++t)
            for (uint32_t k = 0; k < 3; ++k)
                found.push_back(links.Link(t, k));
        EXPECT_EQ(found, std::vector<uint32_t>(expected, expected + 9)) << sixteen;
        EXPECT_EQ(std::vector<int>(links.neighbourCounts, links.neighbourCounts + 3), (std::vector<int>{ 2, 1, 1 })) << sixteen;
    }
}

TEST(KorvaStripLinks, NeighboursFarApartInTriangleOrderAreLinkedAsNearOnes)
{
    // Triangle 0 (0, 1, 2) and the last one (2, 1, v) share {1, 2}, with triangles of their own
    // vertices between them: few, or more than a near link reaches.
    for (uint32_t between : { 5u, 300000u })
    {
        std::vector<uint32_t> indices = { 0, 1, 2 };
        // The filler uses every vertex number once, so references stay close to the triangle
        // count, which Build needs to accept the mesh. With 5 between, the filler takes vertices 3
        // to 17, the last triangle is number 6 and its own vertex is 18.
        for (uint32_t i = 0; i < between; ++i)
            indices.insert(indices.end(), { 3 + 3 * i, 4 + 3 * i, 5 + 3 * i });
        indices.insert(indices.end(), { 2, 1, 3 + 3 * between });
        const uint32_t last = between + 1;
        Korva::StripLinks links;
        ASSERT_EQ(links.Build(nullptr, indices.data(), last + 1, nullptr), Korva::StripLinksBuild::kBuilt) << between;
        EXPECT_EQ(links.Link(0, 2), last | 0u << 30) << between;
        EXPECT_EQ(links.Link(last, 0), 0u | 2u << 30) << between;
        EXPECT_EQ(links.Link(0, 0), Korva::kNoAdjacency) << between;
        EXPECT_EQ(links.Link(1, 1), Korva::kNoAdjacency) << between;
        EXPECT_EQ(links.neighbourCounts[0], 1) << between;
        EXPECT_EQ(links.neighbourCounts[last], 1) << between;
        EXPECT_EQ(links.neighbourCounts[1], 0) << between;
    }
}

TEST(KorvaStripLinks, LeavesToTheAdjacencyWhatDoesNotSuitThem)
{
    struct Case { const char* name; std::vector<uint32_t> indices; Korva::StripLinksBuild result; };
    const Case cases[] = {
        { "a chain", { 0, 1, 2, 2, 1, 3, 2, 3, 4 }, Korva::StripLinksBuild::kBuilt },
        { "a repeated reference", { 0, 1, 2, 3, 3, 4 }, Korva::StripLinksBuild::kNotSuited },
        { "references far past the count", { 0, 1, 2, 2, 1, 5000 }, Korva::StripLinksBuild::kNotSuited },
        { "three triangles on one edge", { 0, 1, 2, 1, 0, 3, 0, 1, 4 }, Korva::StripLinksBuild::kNonManifold },
        // More records in the group of 0 than are compared pairwise.
        { "three on an edge of a wide fan", { 0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 6, 0, 6, 7, 0, 7, 8, 0, 8, 9, 0, 9, 10, 0, 1, 11, 1, 0, 12 },
            Korva::StripLinksBuild::kNonManifold },
    };
    for (const Case& c : cases)
    {
        // Fresh for each case, so that counts left by an earlier successful build cannot satisfy
        // the null check below.
        Korva::StripLinks links;
        EXPECT_EQ(links.Build(nullptr, c.indices.data(), (uint32_t)(c.indices.size() / 3), nullptr), c.result) << c.name;
        // A refused build must leave neighbourCounts null, whichever of the two refusals it
        // returns.
        EXPECT_EQ(links.neighbourCounts != nullptr, c.result == Korva::StripLinksBuild::kBuilt) << c.name;
    }
}
