// LineRenderer: the engine class with class ID 120, derived from Renderer; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Filters/Renderer.h"

class LineRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(LineRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    LineRenderer(MemLabelId label, ObjectCreationMode mode);

    // Draws nothing until its drawing is built.
    void Render(int, const ChannelAssigns&) override {}

    static void InitializeClass();
};

template<class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
