// FlareManager: the registry of every live lens-flare source (lights with a flare, lens flare
// components) in slots reached by integer handles. Slots are never removed, only marked free
// and reused. Made on first use and kept for the whole run.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class Flare;

class FlareManager
{
public:
    struct FlareEntry
    {
        ColorRGBAf color;
        // World position, or for a directional source the direction it faces.
        Vector3f position;
        // Instance ID of the flare asset, 0 for none.
        int flare;
        uint32_t layerMask;
        // Layers that do not hide the source.
        uint32_t ignoreMask;
        float brightness;
        float fadeSpeed;
        bool directional;
        bool used;
    };

    static FlareManager& Get();

    // The first free slot, else a new one.
    int AddFlare();
    // Every field of the slot but its used flag; handles outside the slots change nothing.
    void UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, float brightness, const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask, uint32_t ignoreMask);
    // The slot becomes free; its data stays until it is reused.
    void DeleteFlare(int handle);

    const dynamic_array<FlareEntry>& GetFlares() const { return m_Flares; }

private:
    FlareManager();

    dynamic_array<FlareEntry> m_Flares;
};
