// ImposterRenderTexture: the atlas of billboard pictures, one horizontal strip per tree prototype,
// seen from the drawing camera's pitch and heading. Here lie the atlas layout, the rule for when a
// turned camera needs new pictures, and the two angle factors the billboard shader takes; the
// render texture and the hidden camera that paint the strips come with the renderer's pass.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Math/Rect.h"

// Default atlas height in texels (also the width of a full strip) and the widest atlas.
constexpr int kImposterSize = 256;
constexpr int kMaxImposterTextureWidth = 2048;

// The smallest turn, in radians (a tenth of a degree), that asks for new pictures.
constexpr float kImposterAngleThreshold = 0.00174533f;

struct ImposterAtlasLayout
{
    int width = 0;
    // Each prototype's strip in texture coordinates, one texel inside each side, full height.
    std::vector<Rectf> areas;
};

// Strips laid left to right, each as wide as min(aspect, 1) of a full strip, plus one texel per
// prototype left over as a margin at the right end. The width is the nearest power of two (ties
// up) to the texels needed, capped at maxWidth.
ImposterAtlasLayout LayOutImposterAtlas(const std::vector<float>& aspectRatios, int imposterSize = kImposterSize, int maxWidth = kMaxImposterTextureWidth);

// An angle difference in radians brought to (-pi, pi], so 359.9 degrees to 0.1 is 0.2 degrees.
float WrapImposterAngle(float difference);

// True when the atlas rendered at (lastX, lastY) no longer fits a camera at pitch and heading
// (x, y), all in radians; an infinite last angle means the atlas was never rendered.
bool ImposterAnglesChanged(float lastX, float lastY, float x, float y);

// The billboard shader's angle and offset factors for an atlas rendered at pitch angleX (radians).
void ComputeImposterBillboardParams(float angleX, float& angleFactor, float& offsetFactor);
