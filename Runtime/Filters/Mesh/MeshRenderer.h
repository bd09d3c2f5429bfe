// MeshRenderer: the engine class with class ID 23, derived from Renderer; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Filters/Renderer.h"

class MeshRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(MeshRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshRenderer(MemLabelId label, ObjectCreationMode mode);

    // Draws nothing until its drawing is built.
    void Render(int, const ChannelAssigns&) override {}

    static void InitializeClass();
};

template<class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
