// Per-object light selection: which of the lights touching an object shade it per pixel (the
// base pass's main light and the add passes' lights), per vertex, or folded into spherical
// harmonics with the ambient light and the light probes, as one ForwardLightsBlock appended to
// the render loop's light buffer; and the shader constants such a block sets. The choice itself
// is LightManager's (FindForwardLightsForObject and its siblings live in this file's source).
#pragma once

#include <cstddef>
#include <cstdint>

class BuiltinShaderParamValues;
class Light;
struct ActiveLight;
struct VisibleNode;

enum { kSHCoefficientCount = 9 };

struct CulledLight
{
    // Into ActiveLights::lights.
    uint32_t lightIndex;
    float importance;
};

// Variable in size: the additive lights' and then the vertex lights' pointers follow it in the
// light buffer. Its size keeps the pointers after it aligned.
struct ForwardLightsBlock
{
    // RGB per coefficient; coefficient 0 starts as the ambient term.
    float sh[kSHCoefficientCount][3];
    const ActiveLight* mainLight;
    int32_t addLightCount;
    // 0 to 4.
    int32_t vertexLightCount;
    // The weight of the last additive light: below 1 when it fades out at the pixel budget.
    float lastAddLightFade;
    float lastVertexLightFade;

    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    const ActiveLight* const* GetAddLights() const { return GetLights(); }
    const ActiveLight* const* GetVertexLights() const { return GetLights() + addLightCount; }
    // The block with its pointers.
    size_t GetTotalSize() const { return sizeof(ForwardLightsBlock) + sizeof(const ActiveLight*) * (size_t)(addLightCount + vertexLightCount); }
};
static_assert(sizeof(ForwardLightsBlock) % alignof(const ActiveLight*) == 0, "light pointers follow the block");

struct ActiveLights;
class Vector3f;

// One record per listed light, most important first.
void SortLights(CulledLight* outLights, const uint32_t* lightIndices, uint32_t lightCount, const ActiveLights& activeLights, const Vector3f& objectCenter);
// Adds the light, weighted, to the block's spherical harmonics as seen from the object.
void AddLightToSH(const VisibleNode& node, const Light& light, ForwardLightsBlock& block, float weight);
// The seven spherical-harmonics vectors the shaders evaluate, from nine RGB coefficients.
void SetSHConstants(const float sh[kSHCoefficientCount][3], BuiltinShaderParamValues& params);
