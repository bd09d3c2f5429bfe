// Applying a renderer's weighted blend-shape channels to a copy of a mesh's first vertex
// stream, before skinning: frame interpolation by full weight, the weight threshold and clamping.
#pragma once

#include <cstdint>

#include "Runtime/Filters/Mesh/BlendShapeData.h"

struct SkinMeshInfo;

// Channel and frame weights at or below this apply nothing.
const float kBlendShapeWeightEpsilon = 0.0001f;

// destination receives the record's input vertices plus the weighted deltas of its leading
// blendshapeCount channels; it holds vertexCount × inStride bytes.
void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* destination);
// Adds one frame at weight (clamped to 1) to destination, laid out as the record's input.
void ApplyBlendShape(const BlendShape& frame, const dynamic_array<BlendShapeVertex>& vertices, float weight, const SkinMeshInfo& info, uint8_t* destination);
