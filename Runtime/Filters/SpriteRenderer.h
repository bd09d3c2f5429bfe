// SpriteRenderer: the engine class with class ID 212, derived from Renderer; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Filters/Renderer.h"

class SpriteRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(SpriteRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    SpriteRenderer(MemLabelId label, ObjectCreationMode mode);

    // Draws nothing until its drawing is built.
    void Render(int, const ChannelAssigns&) override {}

    static void InitializeClass();
    static void CleanupClass();
};

template<class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
