// The walk over a particle system's descendants that its renderer bounds, counts and draws: the
// systems on the direct children of its transform, of which those with a renderer of their own
// (and everything below them) belong to that renderer. Only the renderer's files include this.
#pragma once

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/Transform.h"

inline bool HasOwnParticleRenderer(const ParticleSystem& system)
{
    Korva::GameObject* gameObject = system.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->QueryComponentImplementation(kParticleSystemRendererClassID) != nullptr;
}

inline Transform* ParticleSystemTransform(const ParticleSystem& system)
{
    Korva::GameObject* gameObject = system.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
}

// Calls visit for the systems on the direct children of system's transform, in child order.
template<class Visit>
void ForEachChildParticleSystem(ParticleSystem& system, Visit visit)
{
    Transform* transform = ParticleSystemTransform(system);
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Korva::GameObject* child = transform->GetChild(i)->GetGameObjectPtr();
        if (ParticleSystem* childSystem = child != nullptr ? child->GetComponentT<ParticleSystem>() : nullptr)
            visit(*childSystem);
    }
}
