// What a benchmark makes, it unmakes: a scope that notes the objects of the registry and the
// managers of the context when it starts, and when it ends destroys every object made since
// (oldest first) and puts every manager slot back as it was. A benchmark's scene holds one as its
// first member and lives for one run, so the next benchmark finds the registry and the managers
// as they were before, whichever ran first and in whatever order. What the program keeps for
// every benchmark (built-in textures, shared managers) is made before Begin, which notes again.
// The device current when the scope was made is current again after it, so one benchmark's
// device is not the next one's.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "Runtime/BaseClasses/InstanceIDHashMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace BenchmarkIsolation
{
class Scope
{
public:
    Scope() : m_Device(IsGfxDevice() ? &GetGfxDevice() : nullptr) { Begin(); }

    void Begin()
    {
        m_Before.clear();
        if (Object::ms_IDToPointer != nullptr)
            for (const auto& entry : *Object::ms_IDToPointer)
                m_Before.insert(entry.first);
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            m_Managers[slot] = GetManagerPtrFromContext(slot);
    }

    ~Scope()
    {
        if (Object::ms_IDToPointer != nullptr)
        {
            std::vector<int> made;
            for (const auto& entry : *Object::ms_IDToPointer)
                if (m_Before.count(entry.first) == 0)
                    made.push_back(entry.first);
            // Oldest first: a game object takes its components with it and an owner what it
            // generated (a terrain its detail atlas); what went that way is no longer found.
            std::sort(made.begin(), made.end(), [](int a, int b) { return std::abs(a) < std::abs(b); });
            for (int instanceID : made)
                if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
                    DestroyObjectHighLevel(object, true);
        }
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            if (GetManagerPtrFromContext(slot) != m_Managers[slot])
                SetManagerPtrInContext(slot, m_Managers[slot]);
        SetGfxDevice(m_Device);
    }

    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    GfxDevice* m_Device;
    std::unordered_set<int> m_Before;
    Object* m_Managers[ManagerContext::kManagerCount];
};
}
