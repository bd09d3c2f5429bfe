// BaseRenderer: the part of every renderer that the render loops draw through: its type (which
// multiple-draw function combines a run of its kind) and drawing one subset with the current
// matrices and channel assignment.
#pragma once

#include <cstdint>

class ChannelAssigns;

enum RendererType
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSprite = 4,
    kRendererParticleSystem = 8,
    kRendererIntermediate = 9
};

class BaseRenderer
{
public:
    explicit BaseRenderer(uint8_t rendererType) : m_RendererType(rendererType) {}
    virtual ~BaseRenderer() {}

    uint8_t GetRendererType() const { return m_RendererType; }
    virtual void Render(int subsetIndex, const ChannelAssigns& channels) = 0;
    // A particle-system renderer's render mode (4 draws meshes per particle); 0 for the others.
    virtual int GetParticleRenderMode() const { return 0; }

protected:
    uint8_t m_RendererType;
};
