// The child weights of one blend-tree node by its blend type: the 1D threshold rule, the simple
// directional blend of a centre and the two directions around the point, and the gradient bands
// of the freeform blends in the plane and in polar space, with the precomputation of their pair
// data and neighbour lists.
#pragma once

#include <cstdint>

#include "Runtime/kinetra/animation/blendtree.h"

namespace kinetra
{
namespace animation
{
// The weights of node's children at (x, y) into weights, by its blend type (y unused by 1D);
// another type leaves the weights as they are.
void GetWeights(const BlendTreeNodeConstant* node, BlendTreeWorkspace* workspace, float* weights, float x, float y);

// At most two adjacent children weighted, summing to 1: x is clamped to the thresholds and shared
// between the two around it. Where neighbouring thresholds are equal and x lies on them, the lower
// child takes the weight.
void GetWeights1d(const Blend1dDataConstant* data, float* weights, float x);
// The rule for one child, with x not clamped.
float WeightForIndex(const float* thresholds, uint32_t count, uint32_t child, float x);

// With precompute set (used only by PrecomputeFreeform), the freeform functions write no weights
// but, per child, in crop the child whose band limits it most (−1 where none or where it has no
// weight); vectors receives the per-child vectors of the point.
void GetWeightsSimpleDirectional(const Blend2dDataConstant* data, float* weights, int32_t* crop, Vector2f* vectors, bool precompute, float x, float y);
void GetWeightsFreeformDirectional(const Blend2dDataConstant* data, float* weights, int32_t* crop, Vector2f* vectors, bool precompute, float x, float y);
void GetWeightsFreeformCartesian(const Blend2dDataConstant* data, float* weights, int32_t* crop, Vector2f* vectors, bool precompute, float x, float y);
// The gradient band of the pair (i, j) in polar space at the point, from the children's polar
// vectors (angle from the child's direction, magnitude difference).
float GetWeightFreeformDirectional(const Blend2dDataConstant* data, const Vector2f* polar, int32_t i, int32_t j, Vector2f point);

// Fills the pair vectors and scales (and the magnitudes of the directional type) of the data's
// preallocated arrays, and each child's neighbour list from a 101 × 101 sampling around the
// positions; false, with no neighbour list left allocated, when memory runs out.
bool PrecomputeFreeform(int32_t blendType, Blend2dDataConstant* data, memory::Allocator& allocator);
}
}
