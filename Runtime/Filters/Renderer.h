// Renderer: the abstract engine class with class ID 25, derived from Component; its declaration,
// stored form and factory, the lightmap it is drawn with and the light-probe cell it was last
// found in.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"

class Renderer : public Korva::Component
{
    REGISTER_DERIVED_CLASS(Renderer, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Lightmap indices 254 and 255 are no lightmap of the scene's table: 254 is lit through a
    // terrain, 255 is not lightmapped.
    enum
    {
        kLightmapIndexTerrain = 254,
        kLightmapIndexNone = 255
    };

    Renderer(MemLabelId label, ObjectCreationMode mode);

    // 255 reads as -1.
    int GetLightmapIndexInt() const { return m_LightmapIndex == kLightmapIndexNone ? -1 : (int)m_LightmapIndex; }
    // -1 stores 255; an index outside -1..255 stores 255 with an error.
    void SetLightmapIndexInt(int index);
    bool IsLightmappedForRendering() const { return m_LightmapIndex < kLightmapIndexTerrain; }

    // The light-probe cell the last interpolation ended in; -1 for none.
    int GetLastLightProbeTetIndex() const { return m_LastLightProbeTetIndex; }
    void SetLastLightProbeTetIndex(int index) { m_LastLightProbeTetIndex = index; }

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

private:
    uint8_t m_LightmapIndex;
    int m_LastLightProbeTetIndex;
};

template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
