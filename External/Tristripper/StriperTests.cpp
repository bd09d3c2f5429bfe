#include "External/Tristripper/KorvaAdjacency.h"
#include "External/Tristripper/Striper.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Striper, SixteenBitIndicesGiveTheSameStripAsThirtyTwoBitOnes)
{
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
    EXPECT_EQ(adjacency.m_Faces[1].adjacentTriangles[0], 0u | (2u << 30));
    EXPECT_EQ(adjacency.m_Faces[0].adjacentTriangles[0], Korva::kNoAdjacency);
    EXPECT_EQ(adjacency.m_Faces[0].FindEdgeDirectional(1, 2, false), 2);
    EXPECT_EQ(adjacency.m_Faces[0].FindEdgeDirectional(1, 2, true), 0xFF);
    EXPECT_EQ(adjacency.m_Faces[1].OppositeVertex(1, 2), 3u);
    EXPECT_EQ(adjacency.m_Faces[1].OppositeVertex(0, 2), Korva::kNoAdjacency);

    Korva::Adjacencies none;
    EXPECT_FALSE(none.Init(nullptr, indices, 0));
}
