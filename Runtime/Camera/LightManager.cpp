// The list of enabled lights.
#include "Runtime/Camera/LightManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Light.h"

namespace
{
LightManager* gLightManager = nullptr;
}

void LightManager::InitializeClass()
{
    if (gLightManager == nullptr)
        gLightManager = KORVA_NEW(LightManager, kMemRenderer)();
}

void LightManager::CleanupClass()
{
    KORVA_DELETE(gLightManager, kMemRenderer);
    gLightManager = nullptr;
}

LightManager& GetLightManager()
{
    // Lights may be enabled in programs that never initialise the render settings' class.
    LightManager::InitializeClass();
    return *gLightManager;
}

void LightManager::AddLight(Light* light)
{
    if (light != nullptr)
        m_Lights.push_back(light->GetManagerNode());
}

dynamic_array<Light*> LightManager::GetLights(LightType type, int layer) const
{
    dynamic_array<Light*> lights(kMemTempAlloc);
    // Masks have 32 layers: a layer outside them wraps onto one of them, and a negative one never
    // shifts by a negative amount.
    const uint32_t layerBit = 1u << ((unsigned)layer & 31u);
    for (const ListNode<Light>* node = m_Lights.begin(); node != m_Lights.end(); node = node->GetNext())
    {
        Light* light = node->GetData();
        if (light->GetType() == type && (light->GetCullingMask() & layerBit) != 0)
            lights.push_back(light);
    }
    return lights;
}

void LightManager::RemoveLight(Light* light)
{
    if (light == nullptr)
        return;
    light->GetManagerNode().RemoveFromList();
    if (m_LastMainLight == light)
        m_LastMainLight = nullptr;
}
