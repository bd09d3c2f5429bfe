// LightManager: the one list of every enabled light on an active game object, in the order the
// lights were enabled. Lights link and unlink themselves through their own list nodes.
#pragma once

#include "Runtime/Utilities/LinkedList.h"

class Light;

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

private:
    Lights m_Lights;
    Light* m_LastMainLight = nullptr;
};

LightManager& GetLightManager();
