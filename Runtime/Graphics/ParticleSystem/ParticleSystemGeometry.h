// The quads of the four billboard modes: the 52-byte vertex they are written as, the constants
// computed once per draw from the view and the camera, and the generators that write each
// particle's four corners in view space, to be drawn with an identity view matrix.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemRendererData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class ParticleSystemParticles;
class ParticleSystemRenderer;
struct ParticleSystemParticlesTempData;

// Position, normal, colour, first texture coordinate and tangent, in channel order.
struct ParticleSystemVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv;
    // The corner's (u, v) in the next texture-sheet frame, the blend towards it, and 0.
    Vector4f tangent;
};
static_assert(sizeof(ParticleSystemVertex) == 52, "particle quad vertices are 52 bytes");

// Position, normal, colour, first texture coordinate and tangent.
const uint32_t kParticleQuadChannelMask = 0x2F;
// The most particles one chunk of quads holds: 21332 vertices, four a particle.
const unsigned int kParticleBatchLimit = 5333;

struct ParticleSystemGeomConstInputData
{
    Matrix4x4f viewMatrix;
    Vector3f cameraVelocity;
    const ParticleSystemRenderer* renderer;
    const uint16_t* meshIndices[4];
    int32_t meshIndexCounts[4];
    int32_t numTilesX;
    int32_t numTilesY;
    float maxPlaneScale;
    float maxOrthoSize;
    float numUVFrames;
    float animUScale;
    float animVScale;
    Vector3f xSpan;
    Vector3f ySpan;
    bool usesSheetIndex;
    float bentNormalFactor;
    Vector3f bentNormalVector;
};

// What the constants need of the camera drawing.
struct ParticleCameraInfo
{
    // World units per second.
    Vector3f velocity;
    bool orthographic;
    float farClip;
    // The world-space width of the far plane.
    float farPlaneWidth;
};

// Every field but renderer, meshIndices and meshIndexCounts, which the caller sets; inverseView is
// the inverse of view.
void CalculateParticleGeomConstants(ParticleSystemGeomConstInputData& constants, const Matrix4x4f& view, const Matrix4x4f& inverseView, const ParticleCameraInfo& camera,
    const ParticleSystemRendererData& data, int numTilesX, int numTilesY, bool usesSheetIndex);

// Writes the quads of particles [first, first + count) to out, particle first's four corners
// first; render modes other than 0 to 3 write nothing.
void DrawParticlesInternal(const ParticleSystemGeomConstInputData& constants, const ParticleSystemRendererData& data, const Matrix4x4f& modelView, const Matrix4x4f& inverseView,
    const ParticleSystemParticles& particles, const ParticleSystemParticlesTempData& temp, ParticleSystemVertex* out, size_t first, size_t count, int renderMode);
