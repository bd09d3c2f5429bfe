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

void LightManager::RemoveLight(Light* light)
{
    if (light == nullptr)
        return;
    light->GetManagerNode().RemoveFromList();
    if (m_LastMainLight == light)
        m_LastMainLight = nullptr;
}
