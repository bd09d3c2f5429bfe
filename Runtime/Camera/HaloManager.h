// HaloManager: the scene's halos (class ID 127, a level manager in manager-context slot 19).
// Halo components and lights that draw a halo keep one entry here by handle; as a camera
// renderable at queue 3000 it draws all of them for each camera in one triangle strip.
#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

namespace Korva
{
class Material;
}

class HaloManager : public LevelGameManager, public Renderable
{
    REGISTER_DERIVED_CLASS(HaloManager, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    struct Halo
    {
        Vector3f position;
        ColorRGBA32 color;
        // Radius in world units.
        float size;
        // Unique among the entries, never 0.
        int handle;
        uint32_t layers;
    };

    // One strip of at most 65520 vertices: the rest of the entries are not drawn.
    enum { kMaxDrawnHalos = 3120, kVerticesPerHalo = 21 };

    HaloManager(MemLabelId label, ObjectCreationMode mode);
    ~HaloManager() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // A new entry; its handle is one more than the last entry's (1 for the first).
    int AddHalo();
    // A handle no entry has changes nothing.
    void UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, uint32_t layers);
    void DeleteHalo(int handle);

    // The halos for the render manager's current camera.
    void RenderRenderable(const CullResults& cullResults) override;

    const dynamic_array<Halo>& GetHalos() const { return m_Halos; }

private:
    dynamic_array<Halo> m_Halos;
};

HaloManager* GetHaloManagerPtr();

// Makes the halo material from "Hidden/Internal-Halo" once that shader exists; null until then.
Korva::Material* LoadHaloMaterial();

template<class TransferFunction>
void HaloManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
