// FlareManager: the registry of every live lens-flare source (lights with a flare, lens flare
// components) in slots reached by integer handles, with each flare-drawing camera's visibility of
// every slot. Slots are never removed, only marked free and reused. Made on first use and kept
// for the whole run.
#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class Camera;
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
    // One visibility (0 to 1) per slot.
    typedef dynamic_array<float> Visibilities;
    typedef std::map<const Camera*, Visibilities, std::less<const Camera*>, stl_allocator<std::pair<const Camera* const, Visibilities>, kMemRendererId> > CameraVisibilities;

    // Also makes the flare material once its shader exists.
    static FlareManager& Get();

    // The first free slot, else a new one; the slot starts hidden for every camera.
    int AddFlare();
    // Every field of the slot but its used flag; handles outside the slots change nothing.
    void UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, float brightness, const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask, uint32_t ignoreMask);
    // The slot becomes free; its data and visibilities stay until it is reused.
    void DeleteFlare(int handle);

    // The camera's visibilities, every slot hidden.
    void AddCamera(const Camera* camera);
    void RemoveCamera(const Camera* camera);

    // Fades every slot towards whether the render manager's current camera sees it.
    void Update();
    // Update, then the flares of the current camera.
    void RenderFlares();

    const dynamic_array<FlareEntry>& GetFlares() const { return m_Flares; }
    // Null for a camera that draws no flares.
    const Visibilities* GetVisibilities(const Camera* camera) const;

private:
    FlareManager();

    CameraVisibilities m_Cameras;
    dynamic_array<FlareEntry> m_Flares;
};
