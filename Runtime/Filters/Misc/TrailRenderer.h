// TrailRenderer: the engine class with class ID 96, derived from Renderer; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Filters/Renderer.h"

class TrailRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(TrailRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    TrailRenderer(MemLabelId label, ObjectCreationMode mode);

    // Draws nothing until its drawing is built.
    void Render(int, const ChannelAssigns&) override {}

    static void InitializeClass();
};

template<class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
