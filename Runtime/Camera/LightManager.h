// LightManager: the one list of every enabled light on an active game object, in the order the
// lights were enabled. Lights link and unlink themselves through their own list nodes.
#pragma once

#include <cstdint>

#include "Runtime/Camera/ForwardLights.h"
#include "Runtime/Utilities/LinkedList.h"

class ColorRGBAf;
class Light;
struct VisibleNode;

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
    // The light some per-frame pass remembers; forgotten when that light leaves.
    Light* GetLastMainLight() const { return m_LastMainLight; }
    void SetLastMainLight(Light* light) { m_LastMainLight = light; }

    // Appends the block of lights the object is drawn with; the ambient colour is in the active
    // colour space already.
    void FindForwardLightsForObject(LightBlockBuffer& lightData, const uint32_t* lightIndices, uint32_t lightCount, const ActiveLights& activeLights,
        const VisibleNode& node, bool lightmapped, bool dualLightmaps, bool vertexLitFallback, int pixelLightCount, bool disableAddLights, const ColorRGBAf& ambient);
    // The built-in values and keywords of a forward base, forward add or vertex-lit pass.
    void SetupForwardBaseLights(const ForwardLightsBlock& block);
    void SetupForwardAddLight(Light* light, float fade);
    void SetupVertexLights(int lightCount, const ActiveLight* const* lights);

private:
    Lights m_Lights;
    Light* m_LastMainLight = nullptr;
};

LightManager& GetLightManager();
