// What the render loops set up for each object they draw: its world matrix, its lightmap
// textures and keywords, and whether a shader pass may draw under the current quality options.
#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class LightmapSettings;
class Shader;

void SetupObjectMatrix(const Matrix4x4f& matrix, int transformType);

// Selects the lightmap keywords and, for a lightmapped object, binds its lightmaps and sets its
// lightmap scale-and-offset (and matrix, when asked for). True when the object draws lightmapped.
bool SetupObjectLightmaps(const LightmapSettings& settings, unsigned int lightmapIndex, const Vector4f& lightmapST, bool setMatrix);

// The render options of the current quality level that passes may require.
enum RenderOptions
{
    kRenderOptionSoftVegetation = 1 << 0
};
int GetCurrentRenderOptions();

// Whether the pass of the shader's active subshader may draw: a pass that requires an option
// the quality level does not offer is skipped.
bool CheckShouldRenderPass(int passIndex, Shader& shader);
