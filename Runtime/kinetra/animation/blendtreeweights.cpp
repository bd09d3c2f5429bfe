// Child weights of blend-tree nodes and the precomputation of the freeform blends' pair data and
// neighbour lists.
#include "Runtime/kinetra/animation/blendtreeweights.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/kinetra/memory/allocator.h"
#include "Runtime/kinetra/memory/blobarray.h"

namespace kinetra
{
namespace animation
{
namespace
{
const float kBlendTreePi = 3.14159265f;

// The comparison is exact: -0 counts as the origin, while a tiny non-zero vector does not and is
// treated as having a direction.
bool IsBlendOrigin(const Vector2f& v)
{
    return v.x == 0.0f && v.y == 0.0f;
}
float BlendDot(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.x + a.y * b.y;
}
// The z of the cross product: above 0 when b lies counter-clockwise of a.
float BlendCross(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}
float BlendLength(const Vector2f& v)
{
    return std::sqrt(BlendDot(v, v));
}

// The angle from a to b, of lengths aLength and bLength, signed by the side b lies on.
float SignedBlendAngle(const Vector2f& a, float aLength, const Vector2f& b, float bLength)
{
    // Both lengths must be above 0, so callers test for the origin before they come here.
    float cosine = BlendDot(a, b) / (aLength * bLength);
    // Rounding can push the quotient just past 1 or -1, where acos would return NaN.
    cosine = cosine < -1.0f ? -1.0f : cosine > 1.0f ? 1.0f : cosine;
    const float angle = std::acos(cosine);
    // A cross product of 0 keeps the positive angle, so exactly opposite vectors give +pi and
    // never -pi.
    return BlendCross(a, b) < 0.0f ? -angle : angle;
}

// The freeform functions' weights when the bands leave every child at 0: shared equally.
void NormalizeFreeformWeights(float* weights, uint32_t count)
{
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
        sum += weights[i];
    // Weights of 0.5 and 0.25 sum to 0.75 and become 0.667 and 0.333. The test also keeps the
    // division away from a sum of 0.
    if (sum > 0.0f)
    {
        for (uint32_t i = 0; i < count; ++i)
            weights[i] /= sum;
    }
    else
    {
        for (uint32_t i = 0; i < count; ++i)
            weights[i] = 1.0f / (float)count;
    }
}

// The polar vector of the point from each child: (signed angle from the child's direction,
// magnitude difference).
void ComputeFreeformPolarVectors(const Blend2dDataConstant* data, const Vector2f& point, Vector2f* polar)
{
    // The magnitudes are read, not computed, so PrecomputeFreeform must have filled them for a
    // directional blend before this runs.
    const Vector2f* positions = data->m_ChildPositionArray.Get();
    const float* magnitudes = data->m_ChildMagnitudeArray.Get();
    const float pointLength = BlendLength(point);
    for (uint32_t i = 0; i < data->m_ChildCount; ++i)
    {
        // A point or child at the origin has no direction, so the angle is set to 0, which also
        // avoids dividing by a zero length. For a child at (1, 0) and a point at (0, 2) the result
        // is (pi/2, 1).
        const float angle = IsBlendOrigin(point) || IsBlendOrigin(positions[i]) ? 0.0f : SignedBlendAngle(positions[i], magnitudes[i], point, pointLength);
        polar[i] = Vector2f(angle, pointLength - magnitudes[i]);
    }
}

// The gradient bands of the freeform blends: each child starts from startWeight(i) and is cut
// to its lowest band with another child, to 0 when a band reaches 0 (or falls below it, where
// zeroOnBoundary is clear); band(i, j, out) answers false for a pair without a band. Evaluation
// takes only each child's precomputed neighbours; the precompute mode takes every other child and
// notes in crop the one that limits it most.
template<class StartWeight, class Band>
void ApplyFreeformBands(const Blend2dDataConstant* data, float* weights, int32_t* crop, bool precompute, bool zeroOnBoundary, StartWeight startWeight,
    Band band)
{
    const uint32_t count = data->m_ChildCount;
    if (precompute)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            // An entry of -1 means that no other child limits this one at the sampled point, and
            // PrecomputeFreeform skips such entries.
            crop[i] = -1;
            float lowest = startWeight(i);
            for (uint32_t j = 0; j < count; ++j)
            {
                float value;
                if (j == i || !band(i, j, value))
                    continue;
                if (value <= 0.0f)
                {
                    // The child has no weight at this point, so any limit found earlier in the
                    // loop is dropped and the point adds no neighbour for it.
                    crop[i] = -1;
                    break;
                }
                // The strict comparison keeps the lower index on a tie, and a child whose bands
                // all stay at or above its start weight keeps -1.
                if (value < lowest)
                {
                    crop[i] = (int32_t)j;
                    lowest = value;
                }
            }
        }
        // Precomputation leaves weights untouched; its result is crop alone.
        return;
    }
    // Evaluation depends on the lists PrecomputeFreeform builds, and crop is neither read nor
    // written from here on.
    const MotionNeighborList* neighbors = data->m_ChildNeighborListArray.Get();
    for (uint32_t i = 0; i < count; ++i)
    {
        float weight = startWeight(i);
        const uint32_t* list = neighbors[i].m_NeighborArray.Get();
        for (uint32_t n = 0; n < neighbors[i].m_Count; ++n)
        {
            float value;
            if (list[n] == i || !band(i, list[n], value))
                continue;
            // With start weights that are not negative, a band of exactly 0 gives the same weight
            // whichever way zeroOnBoundary is set: without it, the minimum below takes the 0 and
            // the loop merely runs on.
            if (value < 0.0f || (zeroOnBoundary && value == 0.0f))
            {
                weight = 0.0f;
                break;
            }
            if (value < weight)
                weight = value;
        }
        // This is the raw minimum: a start of 1 with bands 0.75 and 0.4 gives 0.4. The children's
        // minima need not sum to 1, hence the normalization after the loop.
        weights[i] = weight;
    }
    NormalizeFreeformWeights(weights, count);
}

// Scratch of the precomputation: on the stack below 2000 bytes, else temporary memory.
class BlendTreeScratch
{
public:
    explicit BlendTreeScratch(size_t size)
    {
        // The comparison is strict, so a request of exactly 2000 bytes goes to the heap. For the
        // count * count flags, 44 children (1936 bytes) stay on the stack and 45 (2025 bytes) do
        // not. If the allocation fails, Get returns null, which the user must check.
        if (size < sizeof(m_Stack))
            m_Data = m_Stack;
        else
            m_Data = m_Heap = KORVA_MALLOC_NULL(kMemTempAlloc, size);
    }
    ~BlendTreeScratch()
    {
        // m_Heap stays null while the stack buffer is in use, so the buffer inside the object is
        // never passed to the allocator.
        if (m_Heap != nullptr)
            KORVA_FREE(kMemTempAlloc, m_Heap);
    }
    // A copy's m_Data could point into the source's own m_Stack, and two owners of one m_Heap
    // would free it twice.
    BlendTreeScratch(const BlendTreeScratch&) = delete;
    BlendTreeScratch& operator=(const BlendTreeScratch&) = delete;

    template<class T>
    T* Get() const { return static_cast<T*>(m_Data); }

private:
    alignas(16) uint8_t m_Stack[2000];
    void* m_Data = nullptr;
    void* m_Heap = nullptr;
};
}

// Evaluates with precompute off, so the freeform functions use the stored neighbour lists. The
// workspace's vectors need room for one entry per child; the 1D blend ignores y and the workspace.
void GetWeights(const BlendTreeNodeConstant* node, BlendTreeWorkspace* workspace, float* weights, float x, float y)
{
    switch (node->m_BlendType)
    {
        case kBlend1d:
            GetWeights1d(node->m_Blend1dData.Get(), weights, x);
            break;
        case kBlend2dSimpleDirectional:
            GetWeightsSimpleDirectional(node->m_Blend2dData.Get(), weights, workspace->m_CropIndices, workspace->m_ChildVectors, false, x, y);
            break;
        case kBlend2dFreeformDirectional:
            GetWeightsFreeformDirectional(node->m_Blend2dData.Get(), weights, workspace->m_CropIndices, workspace->m_ChildVectors, false, x, y);
            break;
        case kBlend2dFreeformCartesian:
            GetWeightsFreeformCartesian(node->m_Blend2dData.Get(), weights, workspace->m_CropIndices, workspace->m_ChildVectors, false, x, y);
            break;
        default:
            // An unhandled type leaves weights as the caller passed them.
            break;
    }
}

// The weight is a linear ramp from 1 at the child's threshold to 0 at its neighbours', which
// requires ascending thresholds. With thresholds 0, 1, 3 and x = 1.5, child 0 gets 0, child 1 gets
// (1.5 - 3) / (1 - 3) = 0.75 and child 2 gets (1.5 - 1) / (3 - 1) = 0.25.
float WeightForIndex(const float* thresholds, uint32_t count, uint32_t child, float x)
{
    const float threshold = thresholds[child];
    // Equality belongs to this branch, so below it x is strictly under the threshold.
    if (x >= threshold)
    {
        // On a threshold that a lower child shares, that child takes the weight.
        if (child > 0 && thresholds[child - 1] == threshold && x == threshold)
            return 0.0f;
        // This must follow the shared-threshold test, or the last two children on one threshold
        // would both take weight 1 there.
        if (child + 1 == count)
            return 1.0f;
        const float next = thresholds[child + 1];
        if (x > next)
            return 0.0f;
        // A segment without width: x lies on both thresholds.
        if (next == threshold)
            return 1.0f;
        // The two thresholds differ here, since equal ones have returned above. With thresholds 0,
        // 1, 1, 2 and x = 1, the weights come out as 0, 1, 0, 0.
        return (x - next) / (threshold - next);
    }
    if (child == 0)
        return 1.0f;
    const float previous = thresholds[child - 1];
    if (x < previous)
        return 0.0f;
    // The divisor is above 0, because previous <= x < threshold at this point.
    return (x - previous) / (threshold - previous);
}

void GetWeights1d(const Blend1dDataConstant* data, float* weights, float x)
{
    const uint32_t count = data->m_ChildCount;
    if (count == 0)
        return;
    const float* thresholds = data->m_ChildThresholdArray.Get();
    const float low = thresholds[0];
    const float high = thresholds[count - 1];
    // Beyond the ends the outermost child keeps the full weight. The first and last thresholds
    // serve as the range, which again relies on ascending order.
    const float clamped = x < low ? low : x > high ? high : x;
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = WeightForIndex(thresholds, count, i, clamped);
}

// The crop, vector and precompute parameters have no effect here; this blend works from the
// positions alone and needs no pair data.
void GetWeightsSimpleDirectional(const Blend2dDataConstant* data, float* weights, int32_t*, Vector2f*, bool, float x, float y)
{
    const uint32_t count = data->m_ChildCount;
    const Vector2f* positions = data->m_ChildPositionArray.Get();
    // Everything is cleared first because the paths below write just the children they choose, and
    // the last loop adds to what is there.
    for (uint32_t i = 0; i < count; ++i)
        weights[i] = 0.0f;
    if (count == 0)
        return;
    if (count == 1)
    {
        weights[0] = 1.0f;
        return;
    }
    const Vector2f point(x, y);
    // At the origin the point has no direction to compare, so the first centre child takes all, or
    // the children share equally if there is none.
    if (IsBlendOrigin(point))
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (IsBlendOrigin(positions[i]))
            {
                weights[i] = 1.0f;
                return;
            }
        }
        for (uint32_t i = 0; i < count; ++i)
            weights[i] = 1.0f / (float)count;
        return;
    }
    // The direction closest to the point on each side of it, and the centre child.
    int32_t centre = -1;
    int32_t first = -1;
    int32_t second = -1;
    float firstScore = -100000.0f;
    float secondScore = -100000.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vector2f& position = positions[i];
        if (IsBlendOrigin(position))
        {
            // Two centres leave nothing to tell apart.
            if (centre >= 0)
                return;
            centre = (int32_t)i;
            continue;
        }
        const float length = BlendLength(position);
        const Vector2f direction(position.x / length, position.y / length);
        // A positive side means the point lies counter-clockwise of the child. A child exactly in
        // line with the point gives 0 and competes for second.
        const float side = BlendCross(direction, point);
        // The direction is normalized, so the score compares how well children line up with the
        // point, regardless of how far out they sit.
        const float score = BlendDot(direction, point);
        if (side > 0.0f)
        {
            if (score > firstScore)
            {
                firstScore = score;
                first = (int32_t)i;
            }
        }
        else if (score > secondScore)
        {
            secondScore = score;
            second = (int32_t)i;
        }
    }
    // If the children lie on one side of the point alone, this full weight goes to the centre
    // child or is shared out at the end.
    float centreWeight = 1.0f;
    if (first >= 0 && second >= 0)
    {
        const Vector2f& a = positions[first];
        const Vector2f& b = positions[second];
        // Solves point = weightA * a + weightB * b by Cramer's rule. With a = (1, 0), b = (0, 1)
        // and the point (0.25, 0.5), the determinant is 1, the weights are 0.25 and 0.5, and 0.25
        // remains for the centre.
        const float determinant = a.x * b.y - b.x * a.y;
        float weightA = (point.x * b.y - b.x * point.y) / determinant;
        float weightB = (a.x * point.y - a.y * point.x) / determinant;
        centreWeight = 1.0f - weightA - weightB;
        // The point lies beyond the line through a and b, so the pair is scaled back to a sum of
        // 1: the point (2, 2) with the same a and b gives 2 and 2, then 0.5 and 0.5.
        if (centreWeight < 0.0f)
        {
            const float sum = weightA + weightB;
            weightA /= sum;
            weightB /= sum;
            centreWeight = 0.0f;
        }
        else if (centreWeight > 1.0f)
        {
            // Here weightA + weightB is negative, so the pair drops out and the centre keeps
            // everything.
            weightA = 0.0f;
            weightB = 0.0f;
            centreWeight = 1.0f;
        }
        weights[first] = weightA;
        weights[second] = weightB;
    }
    if (centre >= 0)
    {
        weights[centre] = centreWeight;
        return;
    }
    // Without a centre child its share is spread over all children, the chosen pair included: 0.25
    // over four children adds 0.0625 to each and keeps the sum at 1.
    for (uint32_t i = 0; i < count; ++i)
        weights[i] += centreWeight / (float)count;
}

// Each band is 1 at child i, falls linearly towards child j, reaches 0 there and goes negative
// beyond it. The vectors buffer receives the offset from each child to the point, which the band
// reads.
void GetWeightsFreeformCartesian(const Blend2dDataConstant* data, float* weights, int32_t* crop, Vector2f* vectors, bool precompute, float x, float y)
{
    const uint32_t count = data->m_ChildCount;
    const Vector2f* positions = data->m_ChildPositionArray.Get();
    const Vector2f* pairVectors = data->m_ChildPairVectorArray.Get();
    const float* pairScales = data->m_ChildPairAvgMagInvArray.Get();
    for (uint32_t i = 0; i < count; ++i)
        vectors[i] = Vector2f(x - positions[i].x, y - positions[i].y);
    ApplyFreeformBands(data, weights, crop, precompute, false, [](uint32_t) { return 1.0f; },
        [&](uint32_t i, uint32_t j, float& band) {
            const uint32_t pair = i + j * count;
            // Two children at one place have no band between them.
            if (IsBlendOrigin(pairVectors[pair]))
                return false;
            // With child i at (0, 0), child j at (2, 0) and the point (0.5, 0), the dot product is
            // 1 and the scale 1/4, so the band is 0.75.
            band = 1.0f - BlendDot(vectors[i], pairVectors[pair]) * pairScales[pair];
            return true;
        });
}

// The band of child i against child j in polar terms: 1 at child i and 0 at child j. With i at (1,
// 0) and j at (0, 3), the pair vector is (pi/2, 1) and the scale 0.5; a point at j has polar
// (pi/2, 2), so numerator and denominator are equal and the band is 0.
float GetWeightFreeformDirectional(const Blend2dDataConstant* data, const Vector2f* polar, int32_t i, int32_t j, Vector2f point)
{
    const uint32_t pair = (uint32_t)i + (uint32_t)j * data->m_ChildCount;
    const Vector2f& pairVector = data->m_ChildPairVectorArray[pair];
    const float scale = data->m_ChildPairAvgMagInvArray[pair];
    const Vector2f* positions = data->m_ChildPositionArray.Get();
    float angle = polar[i].x;
    float pairAngle = pairVector.x;
    // The stored pair angle is 0 when either child is at the origin, so the angle to the point
    // from the child that has a direction replaces it. The order matters: the later cases assume
    // that both children have directions.
    if (IsBlendOrigin(positions[i]))
        pairAngle = polar[j].x;
    else if (IsBlendOrigin(positions[j]))
        pairAngle = polar[i].x;
    else if (pairVector.x == 0.0f)
        angle = 0.0f;
    else if (IsBlendOrigin(point))
        angle = pairVector.x;
    return 1.0f - (angle * pairAngle + polar[i].y * scale * pairVector.y) / (pairAngle * pairAngle + pairVector.y * pairVector.y);
}

void GetWeightsFreeformDirectional(const Blend2dDataConstant* data, float* weights, int32_t* crop, Vector2f* vectors, bool precompute, float x, float y)
{
    const Vector2f point(x, y);
    // This must come first, since both the start weight and the band read the polar vectors. A
    // point at pi/2 from a child's direction gives that child a start weight of 0.5.
    ComputeFreeformPolarVectors(data, point, vectors);
    // A child's weight falls with the angle between its direction and the point.
    ApplyFreeformBands(data, weights, crop, precompute, true, [&](uint32_t i) { return 1.0f - std::fabs(vectors[i].x) / kBlendTreePi; },
        [&](uint32_t i, uint32_t j, float& band) {
            band = GetWeightFreeformDirectional(data, vectors, (int32_t)i, (int32_t)j, point);
            return true;
        });
}

// Fills the pair arrays, then samples the blend over a grid to find which children ever limit each
// other, so that evaluation can skip the rest. The pair arrays must hold count * count entries and
// the list array count. Returns false if scratch or list memory runs out.
bool PrecomputeFreeform(int32_t blendType, Blend2dDataConstant* data, memory::Allocator& allocator)
{
    const uint32_t count = data->m_ChildCount;
    const Vector2f* positions = data->m_ChildPositionArray.Get();
    Vector2f* pairVectors = data->m_ChildPairVectorArray.Get();
    float* pairScales = data->m_ChildPairAvgMagInvArray.Get();
    const bool directional = blendType == kBlend2dFreeformDirectional;
    // The magnitudes come first: the pair loop below and the polar vectors of the sampling both
    // read them.
    if (directional)
    {
        float* magnitudes = data->m_ChildMagnitudeArray.Get();
        for (uint32_t i = 0; i < count; ++i)
            magnitudes[i] = BlendLength(positions[i]);
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        for (uint32_t j = 0; j < count; ++j)
        {
            // Pairs are stored with i varying fastest, and the band functions index them the same
            // way; the order matters because a pair vector points from i to j.
            const uint32_t pair = i + j * count;
            if (directional)
            {
                const float* magnitudes = data->m_ChildMagnitudeArray.Get();
                const float scale = 2.0f / (magnitudes[i] + magnitudes[j]);
                const float angle = magnitudes[i] == 0.0f || magnitudes[j] == 0.0f ? 0.0f : SignedBlendAngle(positions[i], magnitudes[i], positions[j], magnitudes[j]);
                // The magnitude difference is divided by the pair's average magnitude: lengths 1
                // and 3 give a scale of 0.5 and a value of 1. The band applies the same scale to
                // the point's difference, so the two are comparable.
                pairVectors[pair] = Vector2f(angle, (magnitudes[j] - magnitudes[i]) * scale);
                pairScales[pair] = scale;
            }
            else
            {
                const Vector2f difference(positions[j].x - positions[i].x, positions[j].y - positions[i].y);
                const float squaredLength = BlendDot(difference, difference);
                pairVectors[pair] = difference;
                // Children at one place get no band (no scale of 1/0).
                pairScales[pair] = squaredLength > 0.0f ? 1.0f / squaredLength : 0.0f;
            }
        }
    }

    // The children that limit each child somewhere on a grid around the positions, widened by
    // half their extent on every side.
    float minX = 10000.0f, minY = 10000.0f, maxX = -10000.0f, maxY = -10000.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        minX = positions[i].x < minX ? positions[i].x : minX;
        minY = positions[i].y < minY ? positions[i].y : minY;
        maxX = positions[i].x > maxX ? positions[i].x : maxX;
        maxY = positions[i].y > maxY ? positions[i].y : maxY;
    }
    // Both half extents are taken before the bounds move, so each side widens equally: positions
    // from 0 to 2 are sampled from -1 to 3.
    const float halfRangeX = (maxX - minX) * 0.5f;
    const float halfRangeY = (maxY - minY) * 0.5f;
    minX -= halfRangeX;
    maxX += halfRangeX;
    minY -= halfRangeY;
    maxY += halfRangeY;

    BlendTreeScratch weights(count * sizeof(float));
    BlendTreeScratch crop(count * sizeof(int32_t));
    BlendTreeScratch vectors(count * sizeof(Vector2f));
    BlendTreeScratch flags((size_t)count * count);
    if (weights.Get<float>() == nullptr || crop.Get<int32_t>() == nullptr || vectors.Get<Vector2f>() == nullptr || flags.Get<uint8_t>() == nullptr)
        return false;
    uint8_t* pairFlags = flags.Get<uint8_t>();
    // Neither the stack buffer nor the temporary memory starts out cleared, and the flags are only
    // ever set to 1 below.
    memset(pairFlags, 0, (size_t)count * count);
    for (int i = 0; i <= 100; ++i)
    {
        for (int j = 0; j <= 100; ++j)
        {
            const float x = maxX * (0.01f * (float)i) + minX * (1.0f - 0.01f * (float)i);
            const float y = minY * (1.0f - 0.01f * (float)j) + maxY * (0.01f * (float)j);
            if (directional)
                GetWeightsFreeformDirectional(data, weights.Get<float>(), crop.Get<int32_t>(), vectors.Get<Vector2f>(), true, x, y);
            else
                GetWeightsFreeformCartesian(data, weights.Get<float>(), crop.Get<int32_t>(), vectors.Get<Vector2f>(), true, x, y);
            // The next sample overwrites crop, so its limits are merged into the flags now. Rows
            // here belong to the limited child k, the opposite layout to the pair arrays, which
            // lets the list building read one contiguous row per child.
            const int32_t* limits = crop.Get<int32_t>();
            for (uint32_t k = 0; k < count; ++k)
                if (limits[k] >= 0)
                    pairFlags[(size_t)k * count + (uint32_t)limits[k]] = 1;
        }
    }

    MotionNeighborList* lists = data->m_ChildNeighborListArray.Get();
    for (uint32_t k = 0; k < count; ++k)
    {
        const uint8_t* row = pairFlags + (size_t)k * count;
        uint32_t neighborCount = 0;
        // The flags are 0 or 1, so their sum is the exact length of the list filled below.
        for (uint32_t j = 0; j < count; ++j)
            neighborCount += row[j];
        if (!memory::AllocateBlobArray(neighborCount, alignof(uint32_t), lists[k].m_Count, lists[k].m_NeighborArray, allocator))
        {
            // Lists already built for earlier children are released, so a failure leaves none of
            // them allocated; list k itself is not freed here.
            for (uint32_t made = 0; made < k; ++made)
                memory::FreeBlobArray(lists[made].m_Count, lists[made].m_NeighborArray, allocator);
            return false;
        }
        uint32_t* neighbors = lists[k].m_NeighborArray.Get();
        // The neighbours come out in ascending order without duplicates, and a child is never its
        // own neighbour because the bands skip j == i.
        for (uint32_t j = 0, n = 0; j < count; ++j)
            if (row[j] != 0)
                neighbors[n++] = j;
    }
    return true;
}
}
}
