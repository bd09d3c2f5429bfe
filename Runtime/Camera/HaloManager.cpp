// The scene's halo entries: added, updated and removed by handle, kept in registration order.
#include "Runtime/Camera/HaloManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

HaloManager::HaloManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Halos(kMemRenderer)
{
}

int HaloManager::AddHalo()
{
    Halo halo;
    halo.position = Vector3f(0.0f, 0.0f, 0.0f);
    halo.color = ColorRGBA32(0, 0, 0, 255);
    halo.size = 1.0f;
    halo.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    halo.layers = 1;
    m_Halos.push_back(halo);
    return halo.handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, uint32_t layers)
{
    for (Halo& halo : m_Halos)
    {
        if (halo.handle != handle)
            continue;
        halo.position = position;
        halo.color = color;
        halo.size = size;
        halo.layers = layers;
        return;
    }
}

void HaloManager::DeleteHalo(int handle)
{
    for (size_t i = 0; i < m_Halos.size(); ++i)
    {
        if (m_Halos[i].handle == handle)
        {
            m_Halos.erase(m_Halos.begin() + i);
            return;
        }
    }
}

HaloManager* GetHaloManagerPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kHaloManager);
    return manager != nullptr ? ClassTestedCast<HaloManager>(manager) : nullptr;
}

IMPLEMENT_CLASS(HaloManager)
IMPLEMENT_OBJECT_SERIALIZE(HaloManager)

IMPLEMENT_REGISTER_CLASS(HaloManager, nullptr, nullptr, nullptr)
