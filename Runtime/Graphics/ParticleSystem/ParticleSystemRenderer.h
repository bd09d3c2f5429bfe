// ParticleSystemRenderer: the engine class with class ID 199, derived from Renderer; its declaration,
// stored form and factory, the bounds the particle update hands it, and the walks over the
// system and its renderer-less descendants that it draws.
#pragma once

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"

class ParticleSystem;

// How the particles are drawn.
enum ParticleSystemRenderMode
{
    kParticleRenderModeBillboard = 0,
    kParticleRenderModeStretch = 1,
    kParticleRenderModeHorizontalBillboard = 2,
    kParticleRenderModeVerticalBillboard = 3,
    kParticleRenderModeMesh = 4
};

class ParticleSystemRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(ParticleSystemRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode);

    // Draws nothing until its drawing is built.
    void Render(int, const ChannelAssigns&) override {}
    int GetParticleRenderMode() const override { return m_RenderMode; }
    void UpdateLocalAABB() override;

    // Takes the bounds of every particle it draws, in the frame of its transform without scale,
    // and queues itself for the renderers' update.
    void Update(const AABB& bounds);
    const AABB& GetLocalAABB() const { return m_LocalBounds; }

    // Gathers into bounds the particle bounds of system and of its descendants that have no
    // renderer of their own; first is true for the system that carries this renderer.
    static void CombineBoundsRec(ParticleSystem& system, MinMaxAABB& bounds, bool first);
    // Every system of that set keeps an axis of rotation per particle.
    static void SetUsesAxisOfRotationRec(ParticleSystem& system, bool first);

    static void InitializeClass();

    int m_RenderMode = kParticleRenderModeBillboard;
    // Stretched billboards: length added per unit of speed, and length per unit of size.
    float m_VelocityScale = 0.0f;
    float m_LengthScale = 2.0f;

private:
    AABB m_LocalBounds = AABB::zero;
};

template<class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
