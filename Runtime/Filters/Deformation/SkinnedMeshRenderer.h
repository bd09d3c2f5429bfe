// SkinnedMeshRenderer: the engine class with class ID 137, derived from Renderer; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Filters/Renderer.h"

class SkinnedMeshRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(SkinnedMeshRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode);

    // Draws nothing until its drawing is built.
    void Render(int, const ChannelAssigns&) override {}

    static void InitializeClass();
    static void CleanupClass();

    // Skins every visible skinned mesh for the frame (update type 1: the frame's update); none
    // is skinned yet.
    static void UpdateAllSkinnedMeshes(int updateType, void* outputList) { (void)updateType; (void)outputList; }
};

template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
