// The flare source registry: slot allocation and the per-slot data that sources keep current.
#include "Runtime/Camera/FlareManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Flare.h"

namespace
{
FlareManager* gFlareManager = nullptr;
}

FlareManager::FlareManager()
    : m_Flares(kMemRenderer)
{
}

FlareManager& FlareManager::Get()
{
    if (gFlareManager == nullptr)
        gFlareManager = KORVA_NEW(FlareManager, kMemRenderer)();
    return *gFlareManager;
}

int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (!m_Flares[i].used)
        {
            m_Flares[i].used = true;
            return (int)i;
        }
    }
    FlareEntry entry;
    entry.color = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    entry.position = Vector3f(0.0f, 0.0f, 0.0f);
    entry.flare = 0;
    entry.layerMask = 0xFFFFFFFFu;
    entry.ignoreMask = 0xFFFFFFFFu;
    entry.brightness = 0.0f;
    entry.fadeSpeed = 3.0f;
    entry.directional = false;
    entry.used = true;
    m_Flares.push_back(entry);
    return (int)m_Flares.size() - 1;
}

void FlareManager::UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, float brightness, const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask, uint32_t ignoreMask)
{
    if (handle < 0 || (size_t)handle >= m_Flares.size())
        return;
    FlareEntry& entry = m_Flares[(size_t)handle];
    entry.color = color;
    entry.position = position;
    entry.flare = flare != nullptr ? flare->GetInstanceID() : 0;
    entry.layerMask = layerMask;
    entry.ignoreMask = ignoreMask;
    entry.brightness = brightness;
    entry.fadeSpeed = fadeSpeed;
    entry.directional = directional;
}

void FlareManager::DeleteFlare(int handle)
{
    if (handle >= 0 && (size_t)handle < m_Flares.size())
        m_Flares[(size_t)handle].used = false;
}
