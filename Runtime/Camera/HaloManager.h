// HaloManager: the scene's halos (class ID 127, a level manager in manager-context slot 19).
// Every light that draws a halo keeps one entry here by handle; the entries are drawn around
// their positions for each camera.
#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class HaloManager : public LevelGameManager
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

    HaloManager(MemLabelId label, ObjectCreationMode mode);

    // A new entry; its handle is one more than the last entry's (1 for the first).
    int AddHalo();
    // A handle no entry has changes nothing.
    void UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, uint32_t layers);
    void DeleteHalo(int handle);

    const dynamic_array<Halo>& GetHalos() const { return m_Halos; }

private:
    dynamic_array<Halo> m_Halos;
};

HaloManager* GetHaloManagerPtr();

template<class TransferFunction>
void HaloManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
