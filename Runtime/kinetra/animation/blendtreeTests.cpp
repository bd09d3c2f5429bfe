// Blend trees: the child weights of each blend type (the 1D rule with equal thresholds, simple
// directional with and without a centre, the freeform bands in the plane and in polar space and
// their degenerate layouts), freeform weights from the precomputed neighbour lists against a
// brute-force evaluation over every pair, weighted leaves and durations, the counts and
// parameter lists of a tree, the checks of trees from data, creation that gives everything back
// when the allocator fails, and a moved copy that evaluates as the original.
#include "Runtime/kinetra/animation/blendtree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/kinetra/animation/blendtreeweights.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/memory/allocatorTestUtility.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Tests/Framework/TestLogCapture.h"

using kinetra::animation::BlendTreeConstant;
using kinetra::animation::BlendTreeNodeConstant;
using kinetra::animation::kBlendTreeNoID;

// The weight and the ID take 8 bytes, the two flags 2, padding another 2 and the cycle offset 4,
// which makes 16. One more flag would still fit into the padding, while another 4-byte field stops
// the build.
static_assert(sizeof(kinetra::animation::BlendTreeOutputEntry) == 16, "weight, ID, two flags, cycle offset");
// The four 32-bit fields fill bytes 0 to 15 and the three offset pointers the 48 bytes up to 63,
// so the clip ID lands on 64. The duration at 68 and the cycle offset at 72 put the mirror flag at
// 76, and padding rounds the record up to 80.
static_assert(sizeof(BlendTreeNodeConstant) == 80 && offsetof(BlendTreeNodeConstant, m_ChildIndices) == 16 &&
        offsetof(BlendTreeNodeConstant, m_ClipID) == 64 && offsetof(BlendTreeNodeConstant, m_Mirror) == 76,
    "three IDs, the children, two data pointers, then the leaf's fields");
// A 4-byte count, 4 bytes of padding and a 16-byte pointer make 24 bytes per array, and 5 · 24 =
// 120.
static_assert(sizeof(kinetra::animation::Blend2dDataConstant) == 120, "five counted arrays");

namespace
{
const uint32_t kSpeedID = 0x5EED0001u;
const uint32_t kDirectionID = 0x5EED0002u;

// Brute-force freeform weights in double precision over every pair of children.
std::vector<double> BruteForceFreeformWeights(uint32_t blendType, const std::vector<Vector2f>& children, double px, double py)
{
    // The raw weight of child i is the lowest of its bands against the other children, capped by a
    // start weight, and the raw weights are then scaled to a sum of 1. No neighbour list is
    // consulted, which is what makes the result a reference for the precomputed lists. Children
    // must lie at distinct places, since a band divides by the squared distance of its pair.
    const size_t n = children.size();
    std::vector<double> weights(n);
    auto dot = [](double ax, double ay, double bx, double by) { return ax * bx + ay * by; };
    auto isOrigin = [](double x, double y) { return x == 0.0 && y == 0.0; };
    // The angle that turns a onto b, positive counterclockwise: (1, 0) to (0, 1) has the cross
    // product 1 and gives +π/2. Rounding can push the cosine of parallel vectors just past ±1,
    // where acos returns NaN, hence the clamp. Neither vector may be zero because the lengths are
    // divisors, so callers test for the origin first.
    auto signedAngle = [&](double ax, double ay, double bx, double by) {
        double cosine = dot(ax, ay, bx, by) / (std::hypot(ax, ay) * std::hypot(bx, by));
        cosine = std::max(-1.0, std::min(1.0, cosine));
        const double angle = std::acos(cosine);
        return ax * by - ay * bx < 0.0 ? -angle : angle;
    };
    const double pointLength = std::hypot(px, py);
    std::vector<double> angles(n), radial(n), magnitudes(n);
    for (size_t i = 0; i < n; ++i)
    {
        magnitudes[i] = std::hypot(children[i].x, children[i].y);
        // A point or a child at the origin has no direction, so its angle counts as 0 here. The
        // band code below replaces angles where that 0 would mislead.
        angles[i] = isOrigin(px, py) || isOrigin(children[i].x, children[i].y) ? 0.0 : signedAngle(children[i].x, children[i].y, px, py);
        radial[i] = pointLength - magnitudes[i];
    }
    for (size_t i = 0; i < n; ++i)
    {
        const bool directional = blendType == kinetra::animation::kBlend2dFreeformDirectional;
        // The directional start weight falls from 1 in the child's own direction to 0 in the
        // opposite one, so a child at 90 degrees can get no more than 0.5 whatever its bands say.
        // The cartesian blend starts from 1 and leaves everything to the bands.
        double weight = directional ? 1.0 - std::fabs(angles[i]) / M_PI : 1.0;
        for (size_t j = 0; j < n; ++j)
        {
            if (j == i)
                continue;
            // A band is 1 at child i, 0 at child j and linear along the line between them in the
            // space of the blend. For cartesian children (0, 0) and (1, 0) and the point (0.25,
            // 0), the first child gets 1 − 0.25 = 0.75 and the second 1 − 0.75 = 0.25.
            double band;
            if (directional)
            {
                // The inverse of the pair's mean magnitude turns lengths into relative ones, so
                // that they can be summed with angles in radians. Magnitudes 3 and 1 give 2 / 4 =
                // 0.5 and a radial difference of (1 − 3) · 0.5 = −1. At most one child may sit at
                // the origin, or the divisor is 0.
                const double scale = 2.0 / (magnitudes[i] + magnitudes[j]);
                const double pairAngle = magnitudes[i] == 0.0 || magnitudes[j] == 0.0 ? 0.0 : signedAngle(children[i].x, children[i].y, children[j].x, children[j].y);
                const double pairRadial = (magnitudes[j] - magnitudes[i]) * scale;
                double a = angles[i];
                double v = pairAngle;
                // A child at the origin has no angle to its partner, so the angle between the
                // partner and the point stands in for it. With a point of length t times the
                // partner's and at angle θ from it, the centre's band is 1 − 4t / (θ² + 4) and the
                // partner's 4t / (θ² + 4), so the two still add up to 1. This test has to come
                // before the one for the point at the origin.
                if (magnitudes[i] == 0.0)
                    v = angles[j];
                else if (magnitudes[j] == 0.0)
                    v = angles[i];
                else if (pairAngle == 0.0)
                    a = 0.0;
                else if (isOrigin(px, py))
                    a = pairAngle;
                // For a point at the origin, a equals v, so the angular part contributes the full
                // v² and the radial part decides. Of magnitudes 1 and 3, the shorter child keeps
                // the band 1.5 / (v² + 1), while that of the longer is below 0.
                band = 1.0 - (a * v + radial[i] * scale * pairRadial) / (v * v + pairRadial * pairRadial);
            }
            else
            {
                const double vx = children[j].x - children[i].x, vy = children[j].y - children[i].y;
                band = 1.0 - dot(px - children[i].x, py - children[i].y, vx, vy) / dot(vx, vy, vx, vy);
            }
            // A band at or below 0 settles the child at weight 0. Later pairs could only lower the
            // minimum, so they are skipped.
            if (band <= 0.0)
            {
                weight = 0.0;
                break;
            }
            weight = std::min(weight, band);
        }
        weights[i] = weight;
    }
    double sum = 0.0;
    for (double w : weights)
        sum += w;
    // If no child is left with a weight, they share equally, which also avoids a division by 0.
    for (double& w : weights)
        w = sum > 0.0 ? w / sum : 1.0 / (double)n;
    return weights;
}

// Trees and records of these tests come from m_Allocator and are not destroyed one by one; giving
// memory back has a test of its own with another allocator. Googletest builds a new fixture per
// test, so the fixed seed starts each test on the same random sequence, whichever tests ran
// before.
class KinetraBlendTree : public ::testing::Test
{
protected:
    kinetra::memory::ChainedAllocator m_Allocator { 1 << 16 };
    std::mt19937 m_Random { 1220 };

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_Random); }

    // A tree of an inner root (made by makeRoot from the child indices 1 … n) over n leaves of
    // clips 100, 101, ...
    BlendTreeConstant* MakeTree(uint32_t childCount, const std::function<BlendTreeNodeConstant*(const uint32_t* children)>& makeRoot)
    {
        std::vector<uint32_t> children(childCount);
        std::vector<BlendTreeNodeConstant*> nodes(1 + childCount);
        for (uint32_t i = 0; i < childCount; ++i)
        {
            // Node 0 is kept for the root, so leaf i is node i + 1. That puts the children after
            // their parent, as the validation demands.
            children[i] = i + 1;
            nodes[i + 1] = kinetra::animation::CreateBlendTreeNodeConstant(100 + i, 1.0f, false, 0.0f, m_Allocator);
        }
        nodes[0] = makeRoot(children.data());
        // The tree owns the nodes from here on, so they must not be destroyed separately.
        return kinetra::animation::CreateBlendTreeConstant(nodes.data(), (uint32_t)nodes.size(), m_Allocator);
    }

    BlendTreeConstant* Make1dTree(const std::vector<float>& thresholds)
    {
        return MakeTree((uint32_t)thresholds.size(), [&](const uint32_t* children) {
            return kinetra::animation::CreateBlendTreeNodeConstant(kSpeedID, (uint32_t)thresholds.size(), children, thresholds.data(), m_Allocator);
        });
    }

    BlendTreeConstant* Make2dTree(uint32_t blendType, const std::vector<Vector2f>& positions)
    {
        return MakeTree((uint32_t)positions.size(), [&](const uint32_t* children) {
            // The first coordinate of a position belongs to kSpeedID and the second to
            // kDirectionID.
            return kinetra::animation::CreateBlendTreeNodeConstant(kSpeedID, kDirectionID, (int32_t)blendType, (uint32_t)positions.size(), children,
                positions.data(), m_Allocator);
        });
    }

    std::vector<float> RootWeights(const BlendTreeConstant* tree, float x, float y)
    {
        kinetra::animation::BlendTreeWorkspace* workspace = kinetra::animation::CreateBlendTreeWorkspace(tree, m_Allocator);
        const BlendTreeNodeConstant* root = tree->m_NodeArray[0].Get();
        // The weights start at −1, a value no test expects, so a child that GetWeights leaves
        // unwritten shows up as a mismatch. The point goes in directly as x and y, which keeps
        // parameter lookup and leaf output out of these tests.
        std::vector<float> weights(root->m_ChildCount, -1.0f);
        kinetra::animation::GetWeights(root, workspace, weights.data(), x, y);
        return weights;
    }
};

TEST_F(KinetraBlendTree, ChildWeightsOfEachBlendType)
{
    using namespace kinetra::animation;
    // The expected weights of the 90-degree row build on this. For child (0, 1), the pair scale is
    // 2 / (3 + 1) = 0.5, the relative radial difference (3 − 1) · 0.5 = 1 and the point's own (6 −
    // 1) · 0.5 = 2.5, with no angular part. Its band is about 0.279, and against the other child's
    // 0.5 the normalized weights are about 0.642 and 0.358.
    const float kPi = 3.14159265f;
    // The directional pair of (3, 0) at 90 degrees from p = (0, 6) and (0, 1) along it: the first
    // keeps its start weight 0.5, the second its band 1 − 2.5 / (π²/4 + 1).
    const float alongBand = 1.0f - 2.5f / (kPi * kPi / 4.0f + 1.0f);
    // A 1D row fills the thresholds and leaves the positions empty, and a 2D row does the reverse.
    // The expected weights are in child order and need not sum to 1: the row with two centres
    // expects nothing but zeros.
    struct Case
    {
        const char* name;
        uint32_t blendType;
        std::vector<float> thresholds;
        std::vector<Vector2f> positions;
        float x, y;
        std::vector<float> expected;
        // Scales every pair scale of a freeform node, as data from elsewhere might hold them.
        float pairScaleFactor = 1.0f;
    };
    // Some rows by numbers. Without a centre, the point (0.2, 0.2) gives the two adjacent
    // directions 0.2 each, and the remaining 0.6 is split over four children: 0.2 + 0.15 = 0.35
    // and 0.15. At (2, 2) the raw weights exceed 1 and are scaled back to 0.5 each. In the row
    // scaled by 10, each band's quotient of 0.5 becomes 5, both bands are negative and the
    // children share equally.
    const Case cases[] = {
        { "1D between the second and third", kBlend1d, { 0, 1, 2 }, {}, 1.5f, 0, { 0, 0.5f, 0.5f } },
        { "1D below the first threshold", kBlend1d, { 0, 1, 2 }, {}, -3.0f, 0, { 1, 0, 0 } },
        { "1D above the last threshold", kBlend1d, { 0, 1, 2 }, {}, 7.0f, 0, { 0, 0, 1 } },
        { "1D on a threshold", kBlend1d, { 0, 1, 2 }, {}, 1.0f, 0, { 0, 1, 0 } },
        { "1D on two equal thresholds: the lower takes it", kBlend1d, { 0, 1, 1, 2 }, {}, 1.0f, 0, { 0, 1, 0, 0 } },
        { "1D below two equal thresholds", kBlend1d, { 0, 1, 1, 2 }, {}, 0.5f, 0, { 0.5f, 0.5f, 0, 0 } },
        { "1D above two equal thresholds", kBlend1d, { 0, 1, 1, 2 }, {}, 1.5f, 0, { 0, 0, 0.5f, 0.5f } },
        { "1D of three equal thresholds", kBlend1d, { 1, 1, 1 }, {}, 1.0f, 0, { 1, 0, 0 } },
        { "1D equal first thresholds, clamped", kBlend1d, { 0, 0, 1 }, {}, -1.0f, 0, { 1, 0, 0 } },
        { "1D equal last thresholds, clamped", kBlend1d, { 0, 1, 1 }, {}, 5.0f, 0, { 0, 1, 0 } },
        { "simple directional between two directions", kBlend2dSimpleDirectional, {}, { { 0, 0 }, { 1, 0 }, { 0, 1 } }, 0.5f, 0.5f, { 0, 0.5f, 0.5f } },
        { "simple directional near the centre", kBlend2dSimpleDirectional, {}, { { 0, 0 }, { 1, 0 }, { 0, 1 } }, 0.2f, 0.2f, { 0.6f, 0.2f, 0.2f } },
        { "simple directional at the origin", kBlend2dSimpleDirectional, {}, { { 1, 0 }, { 0, 0 }, { 0, 1 } }, 0, 0, { 0, 1, 0 } },
        { "simple directional beyond two directions", kBlend2dSimpleDirectional, {}, { { 0, 0 }, { 1, 0 }, { 0, 1 } }, 2.0f, 2.0f, { 0, 0.5f, 0.5f } },
        { "simple directional with two centres", kBlend2dSimpleDirectional, {}, { { 0, 0 }, { 1, 0 }, { 0, 0 } }, 0.5f, 0.2f, { 0, 0, 0 } },
        { "simple directional without a centre spreads the rest", kBlend2dSimpleDirectional, {}, { { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } }, 0.2f, 0.2f,
            { 0.35f, 0.35f, 0.15f, 0.15f } },
        { "simple directional with one side empty", kBlend2dSimpleDirectional, {}, { { 0, 0 }, { 1, 0 }, { 1, 1 } }, -1.0f, 0.5f, { 1, 0, 0 } },
        { "freeform cartesian between two", kBlend2dFreeformCartesian, {}, { { 0, 0 }, { 1, 0 } }, 0.25f, 0, { 0.75f, 0.25f } },
        { "freeform cartesian with two children at one place", kBlend2dFreeformCartesian, {}, { { 0, 0 }, { 0, 0 }, { 1, 0 } }, 0.5f, 0,
            { 1.0f / 3, 1.0f / 3, 1.0f / 3 } },
        { "freeform cartesian whose bands leave no weight", kBlend2dFreeformCartesian, {}, { { 0, 0 }, { 1, 0 } }, 0.5f, 0, { 0.5f, 0.5f }, 10.0f },
        { "freeform directional at 90 degrees starts from 0.5", kBlend2dFreeformDirectional, {}, { { 3, 0 }, { 0, 1 } }, 0, 6.0f,
            { 0.5f / (0.5f + alongBand), alongBand / (0.5f + alongBand) } },
        { "freeform directional along a child", kBlend2dFreeformDirectional, {}, { { 0, 0 }, { 1, 0 }, { 0, 1 } }, 1.0f, 0, { 0, 1, 0 } },
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        BlendTreeConstant* tree = row.blendType == kBlend1d ? Make1dTree(row.thresholds) : Make2dTree(row.blendType, row.positions);
        ASSERT_TRUE(ValidateBlendTreeConstant(*tree, row.name));
        // The scales are changed after the validation and after the neighbour lists were made, so
        // just the band arithmetic sees the new values. Two children have 2 · 2 = 4 pair elements.
        if (row.pairScaleFactor != 1.0f)
        {
            Blend2dDataConstant* data = tree->m_NodeArray[0]->m_Blend2dData.Get();
            for (uint32_t i = 0; i < data->m_ChildPairAvgMagInvCount; ++i)
                data->m_ChildPairAvgMagInvArray[i] *= row.pairScaleFactor;
        }
        const std::vector<float> weights = RootWeights(tree, row.x, row.y);
        ASSERT_EQ(weights.size(), row.expected.size());
        for (size_t i = 0; i < weights.size(); ++i)
            EXPECT_NEAR(weights[i], row.expected[i], 1e-5f) << "child " << i;
    }
}

TEST_F(KinetraBlendTree, FreeformWeightsFromNeighbourListsMatchEveryPair)
{
    for (uint32_t blendType : { kinetra::animation::kBlend2dFreeformCartesian, kinetra::animation::kBlend2dFreeformDirectional })
    {
        for (uint32_t layout = 0; layout < 40; ++layout)
        {
            // The counts run from 3 to 12. Their parity follows the layout number, so directional
            // layouts with a child at the centre have odd counts and those without one have even
            // counts.
            const uint32_t count = 3 + layout % 10;
            std::vector<Vector2f> positions;
            // Directional layouts put a child at the centre every other time.
            if (blendType == kinetra::animation::kBlend2dFreeformDirectional && layout % 2 == 0)
                positions.push_back(Vector2f(0, 0));
            while (positions.size() < count)
            {
                const Vector2f candidate(Uniform(-2, 2), Uniform(-2, 2));
                // A candidate closer than 0.3 to an accepted position is drawn again, because the
                // bands of a nearly coincident pair divide by almost nothing. The loop ends:
                // twelve discs of radius 0.3 cover less than 3.5 of the square's area of 16.
                bool apart = true;
                for (const Vector2f& p : positions)
                    apart = apart && std::hypot(p.x - candidate.x, p.y - candidate.y) > 0.3f;
                if (apart)
                    positions.push_back(candidate);
            }
            SCOPED_TRACE(testing::Message() << "type " << blendType << ", layout " << layout << " of " << count << " children");
            // The single-precision arc-cosine of nearly parallel directions is good to about 1e-4
            // of an angle; the plane's bands are plain products.
            const double tolerance = blendType == kinetra::animation::kBlend2dFreeformDirectional ? 1e-3 : 1e-6;
            BlendTreeConstant* tree = Make2dTree(blendType, positions);
            ASSERT_TRUE(kinetra::animation::ValidateBlendTreeConstant(*tree, "freeform"));
            // Points over the positions' bounds widened by half their extent, as the neighbours were sampled.
            float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
            for (const Vector2f& p : positions)
            {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
            for (int point = 0; point < 50; ++point)
            {
                // 1.5 · min − 0.5 · max is min less half the extent: bounds of −1 and 2 give −2.5
                // and 3.5. Points outside the bounds matter because other neighbours can limit a
                // child there than between the positions.
                const float x = Uniform(1.5f * minX - 0.5f * maxX, 1.5f * maxX - 0.5f * minX);
                const float y = Uniform(1.5f * minY - 0.5f * maxY, 1.5f * maxY - 0.5f * minY);
                const std::vector<float> weights = RootWeights(tree, x, y);
                const std::vector<double> expected = BruteForceFreeformWeights(blendType, positions, x, y);
                // A limiting neighbour absent from a child's list would leave that child's raw
                // weight too high and, through the normalization, shift the others as well. The
                // assertion ends the whole test at the first mismatch, so the message carries the
                // child and the point.
                for (uint32_t i = 0; i < count; ++i)
                    ASSERT_NEAR(weights[i], expected[i], tolerance) << "child " << i << " at (" << x << ", " << y << ")";
            }
        }
    }
}

TEST_F(KinetraBlendTree, LeavesWithWeightDurationAndFlags)
{
    using namespace kinetra::animation;
    // A 1D root over a leaf and a 2D node whose second leaf plays backwards at twice the length.
    const uint32_t rootChildren[] = { 1, 2 };
    const float thresholds[] = { 0, 1 };
    // Child lists hold indices into the node array below, so the order of its entries must match:
    // 1 is the leaf of clip 10, 2 the inner node, and 3 and 4 are the inner node's leaves.
    const uint32_t directionChildren[] = { 3, 4 };
    const Vector2f positions[] = { Vector2f(0, 0), Vector2f(1, 0) };
    BlendTreeNodeConstant* nodes[] = {
        CreateBlendTreeNodeConstant(kSpeedID, 2, rootChildren, thresholds, m_Allocator),
        CreateBlendTreeNodeConstant(10, 1.0f, false, 0.0f, m_Allocator),
        CreateBlendTreeNodeConstant(kDirectionID, kSpeedID, kBlend2dFreeformCartesian, 2, directionChildren, positions, m_Allocator),
        CreateBlendTreeNodeConstant(11, 1.0f, true, 0.25f, m_Allocator),
        CreateBlendTreeNodeConstant(12, -2.0f, false, 0.5f, m_Allocator),
    };
    BlendTreeConstant* tree = CreateBlendTreeConstant(nodes, 5, m_Allocator);
    ASSERT_TRUE(ValidateBlendTreeConstant(*tree, "locomotion"));
    // A 1D node weights at most two of its children at once; here these are the leaf with 1 and
    // the inner node with 2.
    ASSERT_EQ(GetMaxBlendCount(tree), 3u);
    BlendTreeMemory* memory = CreateBlendTreeMemory(tree, m_Allocator);
    BlendTreeInput* input = CreateBlendTreeInput(tree, m_Allocator);
    BlendTreeOutput* output = CreateBlendTreeOutput(tree, GetMaxBlendCount(tree), m_Allocator);
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(tree, m_Allocator);
    // There is a duration per leaf, not per node: three for the five nodes. They follow node
    // order, so 2, 3 and 4 seconds belong to clips 10, 11 and 12.
    ASSERT_EQ(memory->m_NodeCount, 3u);
    const float durations[] = { 2.0f, 3.0f, 4.0f };
    memcpy(memory->m_NodeDurationArray.Get(), durations, sizeof(durations));

    // The parameters in the order the nodes were visited: speed, then direction.
    const kinetra::ValueArrayConstant* parameters = tree->m_BlendEventArrayConstant.Get();
    ASSERT_EQ(parameters->m_Count, 2u);
    EXPECT_EQ(parameters->m_ValueArray[0].m_ID, kSpeedID);
    EXPECT_EQ(parameters->m_ValueArray[1].m_ID, kDirectionID);
    // Slot 0 holds the speed and slot 1 the direction, in the order checked above. The inner node
    // reads them the other way round, direction as x and speed as y. Both of its children lie on y
    // = 0, so the speed drops out of its bands and steers the root alone.
    float* values = input->m_BlendValueArray->m_FloatValues.Get();

    struct Entry
    {
        uint32_t id;
        float weight;
        bool reverse, mirror;
        float cycleOffset;
    };
    struct Case
    {
        const char* name;
        float speed, direction;
        std::vector<Entry> entries;
        float duration;
    };
    // The durations are sums over the weighted leaves: 0.5 · 2 + 0.5 · 3 = 2.5 in the second row.
    // In the third, clip 12 has the factor −2, so its 4 seconds count as 8 and the sum is 0.75 + 6
    // = 6.75. Leaves of weight 0 get no entry, which is why the rows differ in length.
    const Case cases[] = {
        { "only the first leaf", 0.0f, 0.0f, { { 10, 1.0f, false, false, 0.0f } }, 2.0f },
        { "half each, the inner blend at its first child", 0.5f, 0.0f, { { 10, 0.5f, false, false, 0.0f }, { 11, 0.5f, false, true, 0.25f } }, 2.5f },
        { "the backward leaf adds |D|·w", 1.0f, 0.75f, { { 11, 0.25f, false, true, 0.25f }, { 12, 0.75f, true, false, 0.5f } }, 0.25f * 3.0f + 0.75f * 8.0f },
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        values[0] = row.speed;
        values[1] = row.direction;
        EvaluateBlendTree(tree, input, memory, output, workspace);
        for (size_t i = 0; i < row.entries.size(); ++i)
        {
            const BlendTreeOutputEntry& entry = output->m_Entries[i];
            EXPECT_EQ(entry.m_ID, row.entries[i].id);
            EXPECT_NEAR(entry.m_Weight, row.entries[i].weight, 1e-6f);
            EXPECT_EQ(entry.m_Reverse, row.entries[i].reverse);
            EXPECT_EQ(entry.m_Mirror, row.entries[i].mirror);
            EXPECT_EQ(entry.m_CycleOffset, row.entries[i].cycleOffset);
        }
        // The closing entry exists only where the capacity leaves room for it. With a capacity of
        // 3 and at most two expected entries, all three rows reach this check.
        if (row.entries.size() < output->m_Capacity)
        {
            EXPECT_EQ(output->m_Entries[row.entries.size()].m_ID, kBlendTreeNoID);
        }
        EXPECT_NEAR(output->m_Duration, row.duration, 1e-5f);
    }

    // An output smaller than the tree needs gets no more entries than it holds.
    BlendTreeOutput* small = CreateBlendTreeOutput(tree, 1, m_Allocator);
    // The parameters are still those of the last row, where clip 11 weighs 0.25 and clip 12 weighs
    // 0.75. The single place goes to the first weighted leaf in node order, not to the heaviest.
    EvaluateBlendTree(tree, input, memory, small, workspace);
    EXPECT_EQ(small->m_Entries[0].m_ID, 11u);

    // One clip: one entry of weight 1 and the clip's duration; no nodes: duration 1, no entry.
    BlendTreeConstant* single = CreateBlendTreeConstant(77u, m_Allocator);
    EXPECT_TRUE(single->m_BlendEventArrayConstant.IsNull());
    BlendTreeMemory* singleMemory = CreateBlendTreeMemory(single, m_Allocator);
    singleMemory->m_NodeDurationArray[0] = 1.5f;
    BlendTreeInput* singleInput = CreateBlendTreeInput(single, m_Allocator);
    // A tree without parameters has an input without a value array, so code that writes parameters
    // has to test for null.
    EXPECT_EQ(singleInput->m_BlendValueArray, nullptr);
    BlendTreeOutput* singleOutput = CreateBlendTreeOutput(single, GetMaxBlendCount(single), m_Allocator);
    EvaluateBlendTree(single, singleInput, singleMemory, singleOutput, CreateBlendTreeWorkspace(single, m_Allocator));
    EXPECT_EQ(singleOutput->m_Entries[0].m_ID, 77u);
    EXPECT_EQ(singleOutput->m_Entries[0].m_Weight, 1.0f);
    EXPECT_EQ(singleOutput->m_Duration, 1.5f);

    BlendTreeConstant* empty = CreateBlendTreeConstant(nullptr, 0, m_Allocator);
    EXPECT_EQ(GetMaxBlendCount(empty), 0u);
    BlendTreeOutput* emptyOutput = CreateBlendTreeOutput(empty, 0, m_Allocator);
    EvaluateBlendTree(empty, CreateBlendTreeInput(empty, m_Allocator), CreateBlendTreeMemory(empty, m_Allocator), emptyOutput,
        CreateBlendTreeWorkspace(empty, m_Allocator));
    EXPECT_EQ(emptyOutput->m_Duration, 1.0f);
}

TEST_F(KinetraBlendTree, LeafCountsBlendCountsAndParameters)
{
    using namespace kinetra::animation;
    // Root: 1D over a leaf, a 2D node of three leaves, and a leaf; the 2D node reads the root's
    // parameter again.
    const uint32_t rootChildren[] = { 1, 2, 6 };
    const float thresholds[] = { 0, 1, 2 };
    const uint32_t innerChildren[] = { 3, 4, 5 };
    const Vector2f positions[] = { Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1) };
    BlendTreeNodeConstant* nodes[] = {
        CreateBlendTreeNodeConstant(kSpeedID, 3, rootChildren, thresholds, m_Allocator),
        CreateBlendTreeNodeConstant(20, 1.0f, false, 0.0f, m_Allocator),
        CreateBlendTreeNodeConstant(kDirectionID, kSpeedID, kBlend2dSimpleDirectional, 3, innerChildren, positions, m_Allocator),
        CreateBlendTreeNodeConstant(21, 1.0f, false, 0.0f, m_Allocator),
        CreateBlendTreeNodeConstant(22, 1.0f, false, 0.0f, m_Allocator),
        CreateBlendTreeNodeConstant(23, 1.0f, false, 0.0f, m_Allocator),
        CreateBlendTreeNodeConstant(24, 1.0f, false, 0.0f, m_Allocator),
    };
    BlendTreeConstant* tree = CreateBlendTreeConstant(nodes, 7, m_Allocator);
    // The 1D root can weight two adjacent children, and either pair holds the 2D node with its
    // three leaves and one single leaf: 3 + 1 = 4 of the five leaves. A simple directional node
    // counts all its children, as the next check shows with 3.
    EXPECT_EQ(GetMaxBlendCount(tree), 4u);
    BlendTreeConstant* inner = Make2dTree(kBlend2dSimpleDirectional, { Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1) });
    EXPECT_EQ(GetMaxBlendCount(inner), 3u);
    EXPECT_EQ(GetMaxBlendCount(Make1dTree({ 0, 1, 2, 3 })), 2u);

    ASSERT_EQ(GetLeafCount(tree), 5u);
    uint32_t leaves[5];
    FillLeafIDArray(tree, leaves);
    EXPECT_EQ(std::vector<uint32_t>(leaves, leaves + 5), (std::vector<uint32_t> { 20, 21, 22, 23, 24 }));

    dynamic_array<int32_t> ids(kMemTempAlloc);
    GetAllBlendValue(tree, ids);
    ASSERT_EQ(ids.size(), 2u);
    // The list holds signed integers while the IDs are unsigned, hence the cast. Speed comes first
    // because the root reads it; the inner node adds the direction and repeats the speed, which is
    // dropped.
    EXPECT_EQ((uint32_t)ids[0], kSpeedID);
    EXPECT_EQ((uint32_t)ids[1], kDirectionID);
    // A 2D root of (A, B) whose 1D child reads A again lists each once.
    const uint32_t twoDChildren[] = { 1, 2 };
    const uint32_t oneDChildren[] = { 3, 4 };
    BlendTreeNodeConstant* reuse[] = {
        CreateBlendTreeNodeConstant(kSpeedID, kDirectionID, kBlend2dFreeformCartesian, 2, twoDChildren, positions, m_Allocator),
        CreateBlendTreeNodeConstant(kSpeedID, 2, oneDChildren, thresholds, m_Allocator),
        CreateBlendTreeNodeConstant(30, 1.0f, false, 0.0f, m_Allocator),
        CreateBlendTreeNodeConstant(31, 1.0f, false, 0.0f, m_Allocator),
        CreateBlendTreeNodeConstant(32, 1.0f, false, 0.0f, m_Allocator),
    };
    // GetAllBlendValue appends to the list, so without this the two earlier IDs would still be in
    // it and the count would prove nothing.
    ids.clear();
    GetAllBlendValue(CreateBlendTreeConstant(reuse, 5, m_Allocator), ids);
    EXPECT_EQ(ids.size(), 2u);
}

TEST_F(KinetraBlendTree, ChecksOfTreesFromData)
{
    using namespace kinetra::animation;
    // Each row breaks a fresh tree in one way. The message is a piece of the error expected in the
    // log, and null means that the tree must pass.
    struct Case
    {
        const char* name;
        std::function<void(BlendTreeConstant*)> mutate;
        const char* message;
    };
    const Case cases[] = {
        { "a well-formed tree", [](BlendTreeConstant*) {}, nullptr },
        { "a missing node", [](BlendTreeConstant* t) { t->m_NodeArray[2] = nullptr; }, "node 2 is missing" },
        { "a child past the nodes", [](BlendTreeConstant* t) { t->m_NodeArray[0]->m_ChildIndices[1] = 9; }, "child 9 of node 0 is not a later one of the 4" },
        { "a child before its parent", [](BlendTreeConstant* t) { t->m_NodeArray[0]->m_ChildIndices[1] = 0; }, "child 0 of node 0" },
        { "a child of two nodes", [](BlendTreeConstant* t) { t->m_NodeArray[0]->m_ChildIndices[2] = 1; }, "node 1 is a child of nodes 0 and 0" },
        { "thresholds short of the children", [](BlendTreeConstant* t) { t->m_NodeArray[0]->m_Blend1dData->m_ChildCount = 2; },
            "node 0 lacks a threshold per child" },
        { "1D data missing", [](BlendTreeConstant* t) { t->m_NodeArray[0]->m_Blend1dData = nullptr; }, "lacks a threshold per child" },
        { "2D positions short of the children",
            [](BlendTreeConstant* t) {
                // The root now needs a position per child, but the borrowed record has two for its
                // three children. The 1D data stays in place and does not help, as the blend type
                // decides which data is checked.
                t->m_NodeArray[0]->m_BlendType = kBlend2dSimpleDirectional;
                t->m_NodeArray[0]->m_Blend2dData = t->m_NodeArray[3]->m_Blend2dData.Get();
            },
            "node 0 lacks a position per child" },
        { "a parameter that is not a float",
            [](BlendTreeConstant* t) {
                t->m_BlendEventArrayConstant->m_ValueArray[0].m_Type = kinetra::kIntType;
            },
            "parameter 0 is of type 3, not a float" },
        { "a parameter slot past the floats", [](BlendTreeConstant* t) { t->m_BlendEventArrayConstant->m_ValueArray[0].m_Index = 5; }, "has slot 5 of 1" },
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        BlendTreeConstant* tree = Make1dTree({ 0, 1, 2 });
        // Node 3 borrows a 2D data record for the cases that need one with too few positions.
        const Vector2f positions[] = { Vector2f(0, 0), Vector2f(1, 0) };
        const uint32_t children[] = { 1, 2 };
        BlendTreeNodeConstant* donor = CreateBlendTreeNodeConstant(0, 0, kBlend2dSimpleDirectional, 2, children, positions, m_Allocator);
        // Node 3 has a clip and is therefore a leaf, so the extra 2D data does not make the tree
        // invalid: the well-formed row passes with it attached.
        tree->m_NodeArray[3]->m_Blend2dData = donor->m_Blend2dData.Get();
        row.mutate(tree);
        // The capture is new for each row, so a message logged for an earlier tree cannot satisfy
        // this one.
        TestLogCapture log;
        EXPECT_EQ(ValidateBlendTreeConstant(*tree, "Locomotion"), row.message == nullptr);
        if (row.message != nullptr)
        {
            EXPECT_TRUE(log.Contains("'Locomotion'")) << log.Text();
            EXPECT_TRUE(log.Contains(row.message)) << log.Text();
        }
    }

    // Freeform pair data and neighbour lists.
    const Case freeformCases[] = {
        { "a well-formed freeform node", [](BlendTreeConstant*) {}, nullptr },
        { "pair scales short", [](BlendTreeConstant* t) { t->m_NodeArray[0]->m_Blend2dData->m_ChildPairAvgMagInvCount = 8; },
            "lacks the pair data of its 3 children" },
        { "magnitudes missing", [](BlendTreeConstant* t) { t->m_NodeArray[0]->m_Blend2dData->m_ChildMagnitudeCount = 0; }, "lacks the pair data" },
        { "a neighbour list missing", [](BlendTreeConstant* t) { t->m_NodeArray[0]->m_Blend2dData->m_ChildNeighborListCount = 2; },
            "lacks a neighbour list per child" },
        { "a neighbour past the children",
            [](BlendTreeConstant* t) {
                // The neighbours of three children are numbered 0 to 2, so 3 is the first index
                // out of range. Replacing the last element keeps the list ascending. The list must
                // not be empty, or the unsigned index would wrap around.
                MotionNeighborList& list = t->m_NodeArray[0]->m_Blend2dData->m_ChildNeighborListArray[1];
                list.m_NeighborArray[list.m_Count - 1] = 3;
            },
            "gives child 1 the neighbour 3 of 3" },
    };
    for (const Case& row : freeformCases)
    {
        SCOPED_TRACE(row.name);
        // Three children have 3 · 3 = 9 pair elements, so the row that sets the count to 8 is
        // short by just one.
        BlendTreeConstant* tree = Make2dTree(kBlend2dFreeformDirectional, { Vector2f(1, 0), Vector2f(0, 1), Vector2f(-1, -1) });
        row.mutate(tree);
        TestLogCapture log;
        EXPECT_EQ(ValidateBlendTreeConstant(*tree, "Strafe"), row.message == nullptr);
        if (row.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(row.message)) << log.Text();
        }
    }
}

TEST(KinetraBlendTreeCreation, GivesEverythingBackWhenTheAllocatorFails)
{
    using namespace kinetra::animation;
    const uint32_t children[] = { 1, 2, 3 };
    const Vector2f positions[] = { Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1) };
    const float thresholds[] = { 0, 1, 2 };
    for (uint32_t blendType : { kBlend2dFreeformDirectional, kBlend2dFreeformCartesian, kBlend2dSimpleDirectional, kBlend1d })
    {
        bool made = false;
        // The budget grows by one per pass until the whole chain is made, so creation is cut short
        // at one point after another. The last pass covers the destruction of a complete set.
        for (int budget = 0; !made; ++budget)
        {
            SCOPED_TRACE(testing::Message() << "type " << blendType << ", budget " << budget);
            kinetra_test::BudgetAllocator allocator(budget);
            // The initializer names the root alone, which leaves the other three pointers null.
            // The cleanup below can then pass all four on, whichever of them were made.
            BlendTreeNodeConstant* nodes[4] = {
                blendType == kBlend1d ? CreateBlendTreeNodeConstant(kSpeedID, 3, children, thresholds, allocator)
                                      : CreateBlendTreeNodeConstant(kSpeedID, kDirectionID, (int32_t)blendType, 3, children, positions, allocator),
            };
            for (uint32_t i = 1; nodes[0] != nullptr && i < 4; ++i)
                nodes[i] = CreateBlendTreeNodeConstant(40 + i, 1.0f, false, 0.0f, allocator);
            // Testing the last leaf stands for testing them all, which relies on a used-up budget
            // staying used up. Each later step likewise runs only if the one before it succeeded.
            BlendTreeConstant* tree = nodes[3] != nullptr ? CreateBlendTreeConstant(nodes, 4, allocator) : nullptr;
            BlendTreeMemory* memory = tree != nullptr ? CreateBlendTreeMemory(tree, allocator) : nullptr;
            BlendTreeInput* input = memory != nullptr ? CreateBlendTreeInput(tree, allocator) : nullptr;
            BlendTreeOutput* output = input != nullptr ? CreateBlendTreeOutput(tree, 3, allocator) : nullptr;
            BlendTreeWorkspace* workspace = output != nullptr ? CreateBlendTreeWorkspace(tree, allocator) : nullptr;
            made = workspace != nullptr;
            DestroyBlendTreeWorkspace(workspace, allocator);
            DestroyBlendTreeOutput(output, allocator);
            DestroyBlendTreeInput(input, allocator);
            DestroyBlendTreeMemory(memory, allocator);
            // A tree owns its nodes, so destroying it takes them along. If no tree was made, the
            // nodes still belong to the caller and have to be destroyed here; doing both would
            // free them twice.
            if (tree != nullptr)
            {
                DestroyBlendTreeConstant(tree, allocator);
            }
            else
            {
                for (BlendTreeNodeConstant* node : nodes)
                    DestroyBlendTreeNodeConstant(node, allocator);
            }
            EXPECT_EQ(allocator.LiveCount(), 0u);
        }
    }
}

TEST_F(KinetraBlendTree, AMovedCopyEvaluatesAsTheOriginal)
{
    using namespace kinetra::animation;
    BlendTreeConstant* tree = Make2dTree(kBlend2dFreeformDirectional, { Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(-1, -0.5f) });
    size_t size = 0;
    BlendTreeConstant* copy = CopyBlob(*tree, m_Allocator, size);
    ASSERT_NE(copy, nullptr);
    // The size is rounded up to whole 8-byte words, which keeps the alignment, with two spare
    // words in front: 20 bytes would take 3 + 2 words.
    std::vector<uint64_t> moved((size + 7) / 8 + 2);
    memcpy(moved.data() + 2, copy, size);
    // Overwriting the first copy makes a pointer that still leads into the old block read garbage
    // instead of values that happen to be right.
    memset(static_cast<void*>(copy), 0xCD, size);
    const BlendTreeConstant* relocated = reinterpret_cast<const BlendTreeConstant*>(moved.data() + 2);
    ASSERT_TRUE(ValidateBlendTreeConstant(*relocated, "moved"));
    for (int i = 0; i < 20; ++i)
    {
        const float x = Uniform(-2, 2), y = Uniform(-2, 2);
        // The results are compared exactly, since the same stored values go through the same
        // arithmetic.
        EXPECT_EQ(RootWeights(tree, x, y), RootWeights(relocated, x, y)) << "at (" << x << ", " << y << ")";
    }
    // A neighbour list lies behind three levels of pointers from the root's data, two of them
    // inside array elements, so this also checks that nested offsets survive the move.
    const MotionNeighborList& original = tree->m_NodeArray[0]->m_Blend2dData->m_ChildNeighborListArray[2];
    const MotionNeighborList& copied = relocated->m_NodeArray[0]->m_Blend2dData->m_ChildNeighborListArray[2];
    ASSERT_EQ(copied.m_Count, original.m_Count);
    EXPECT_EQ(memcmp(copied.m_NeighborArray.Get(), original.m_NeighborArray.Get(), 4 * original.m_Count), 0);
}
}
