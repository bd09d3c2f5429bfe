// ClothRenderer: the engine class with class ID 161, derived from Renderer; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Filters/Renderer.h"

class ClothRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(ClothRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    ClothRenderer(MemLabelId label, ObjectCreationMode mode);

    // Draws nothing until its drawing is built.
    void Render(int, const ChannelAssigns&) override {}
};

template<class TransferFunction>
void ClothRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
