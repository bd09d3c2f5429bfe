// The lights a forward-drawn object is lit by: one camera's active lights as the per-object
// choice reads them, and the variable-sized block of lights chosen for one object. The choice
// itself (main, additive, vertex and spherical-harmonics lights) lives in the light manager.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Rect.h"

class Light;
class BuiltinShaderParamValues;

// One culled light of a camera's frame.
struct ActiveLight
{
    Light* light = nullptr;
    // Normalized viewport coordinates of what the light can reach.
    Rectf screenRect;
    // The light's type (0 spot, 1 directional, 2 point).
    int lightType = 0;
    float visibilityFade = 1.0f;
    bool isOffscreen = false;
};

// The directional lights (the main one first when hasMainLight), then spot and point lights.
struct ActiveLights
{
    ActiveLights() : lights(MemLabelId(kMemTempAllocId)) {}

    dynamic_array<ActiveLight> lights;
    bool hasMainLight = false;
};

// Followed in memory by addLightCount + vertexLightCount ActiveLight pointers, additive first.
struct ForwardLightsBlock
{
    // Nine spherical-harmonics coefficients of red, green and blue; the ambient term is in 0.
    float sh[9][3];
    const ActiveLight* mainLight;
    int32_t addLightCount;
    int32_t vertexLightCount;
    float lastAddLightFade;
    float lastVertexLightFade;

    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    size_t GetByteSize() const { return sizeof(ForwardLightsBlock) + sizeof(const ActiveLight*) * (size_t)(addLightCount + vertexLightCount); }
};

// The blocks of one loop call, back to back.
typedef dynamic_array<uint8_t, 16> LightBlockBuffer;

// Block sizes stay multiples of the pointer size, so blocks packed in one buffer stay aligned.
static_assert(sizeof(ForwardLightsBlock) % alignof(const ActiveLight*) == 0, "light blocks are packed back to back");

// The seven spherical-harmonics vectors from the nine coefficients.
void SetSHConstants(const float sh[9][3], BuiltinShaderParamValues& values);
