// LightManager: the one list of every enabled light on an active game object, in the order the
// lights were enabled, and the per-object choice of lights for the forward and vertex-lit loops
// (its bodies are in ForwardLightSelection.cpp). Lights link and unlink themselves through their
// own list nodes.
#pragma once

#include <cstdint>

#include "Runtime/Camera/Light.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Utilities/LinkedList.h"

class ColorRGBAf;
struct ActiveLight;
struct ActiveLights;
struct ForwardLightsBlock;
struct VisibleNode;

// The render loop's per-object light records, one after another; the alignment keeps the light
// pointers inside them aligned.
typedef dynamic_array<uint8_t, 16> LightBuffer;

// What FindVertexLightsForObject appends: the count, then that many active light pointers.
struct VertexLightsBlock
{
    int32_t lightCount;
    int32_t padding;

    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
};

class LightManager
{
public:
    typedef List<Light> Lights;

    static void InitializeClass();
    static void CleanupClass();

    // Appends the light, moving it to the end if it was listed already.
    void AddLight(Light* light);
    void RemoveLight(Light* light);

    const Lights& GetAllLights() const { return m_Lights; }
    // In list order, the lights of the type whose culling mask holds the layer (taken modulo 32).
    dynamic_array<Light*> GetLights(LightType type, int layer) const;

    // Appends the object's ForwardLightsBlock: its main, additive, vertex and spherical-harmonics
    // lights out of the listed active lights, with the ambient colour (in the active colour
    // space) and the light probes in the harmonics.
    void FindForwardLightsForObject(LightBuffer& dest, const uint32_t* lightIndices, uint32_t lightCount, const ActiveLights& activeLights,
        const VisibleNode& node, bool lightmappedObject, bool dualLightmapsMode, bool useVertexLightsOnly, int maxAutoAddLights, bool disableAddLights,
        const ColorRGBAf& ambient) const;
    // Appends a VertexLightsBlock of the most important listed lights the device can light with.
    void FindVertexLightsForObject(LightBuffer& dest, const uint32_t* lightIndices, uint32_t lightCount, const ActiveLights& activeLights,
        const VisibleNode& node) const;

    // The shader values and keywords of a forward base pass, a forward add pass and the
    // fixed-function lights of a vertex-lit pass.
    static void SetupForwardBaseLights(const ForwardLightsBlock& block);
    static void SetupForwardAddLight(Light* light, float blend);
    static void SetupVertexLights(int lightCount, const ActiveLight* const* lights);
    // The light some per-frame pass remembers; forgotten when that light leaves.
    Light* GetLastMainLight() const { return m_LastMainLight; }
    void SetLastMainLight(Light* light) { m_LastMainLight = light; }

private:
    Lights m_Lights;
    Light* m_LastMainLight = nullptr;
};

LightManager& GetLightManager();
