// The particle renderer's drawing settings, as the geometry generators read them, and the render
// and sort modes they hold. Kept apart from the renderer so that the generators need no
// component headers.
#pragma once

#include <cstdint>

// How the particles are drawn.
enum ParticleSystemRenderMode : int32_t
{
    kParticleRenderModeBillboard = 0,
    kParticleRenderModeStretch = 1,
    kParticleRenderModeHorizontalBillboard = 2,
    kParticleRenderModeVerticalBillboard = 3,
    kParticleRenderModeMesh = 4
};

// The order the particles are drawn in: none, farthest first, youngest first (the oldest end up
// in front), oldest first. Stored and scripted values outside these pass through as they are.
enum ParticleSystemSortMode : int32_t
{
    kParticleSortModeNone = 0,
    kParticleSortModeDistance = 1,
    kParticleSortModeOldestInFront = 2,
    kParticleSortModeYoungestInFront = 3
};

struct ParticleSystemRendererData
{
    int32_t m_RenderMode = kParticleRenderModeBillboard;
    int32_t m_SortMode = kParticleSortModeNone;
    // Largest size of a quad, as a share of the width of the view at the particle's depth.
    float m_MaxParticleSize = 0.5f;
    // Stretched billboards: share of the camera velocity taken off the particle velocity, length
    // added per unit of speed, and length per unit of size.
    float m_CameraVelocityScale = 0.0f;
    float m_VelocityScale = 0.0f;
    float m_LengthScale = 2.0f;
    float m_SortingFudge = 0.0f;
    // 0 bends the quad normals fully outwards, 1 points them all at the viewer.
    float m_NormalDirection = 1.0f;
};

// Modes 0 to 3 draw quads; stored or scripted values outside 0 to 4 draw nothing.
inline bool IsQuadRenderMode(int renderMode)
{
    return renderMode >= kParticleRenderModeBillboard && renderMode <= kParticleRenderModeVerticalBillboard;
}

// A stored or scripted sort mode outside 1 to 3 sorts nothing.
inline ParticleSystemSortMode SanitizedSortMode(int sortMode)
{
    return sortMode >= kParticleSortModeDistance && sortMode <= kParticleSortModeYoungestInFront ? (ParticleSystemSortMode)sortMode : kParticleSortModeNone;
}
