// LODGroup: the engine class with class ID 205, derived from Component; its declaration,
// stored form and factory.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"

class Renderer;

class LODGroup : public Korva::Component
{
    REGISTER_DERIVED_CLASS(LODGroup, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    LODGroup(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // The group's index in the LOD group manager and the levels whose lists hold the renderer.
    // No group keeps levels yet: index 0 (no group) and no level.
    void GetLODGroupIndexAndMask(Renderer* renderer, uint32_t* outGroupIndex, uint32_t* outLODMask);
    // A destroyed renderer leaves the group's cache of its renderers.
    void RemoveFromCachedRenderers(Renderer* renderer);
};

template<class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
