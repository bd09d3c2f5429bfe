// The external-forces module: the enabled wind zones taken into the state before the job, and
// their directional and radial pushes on the particles in it.
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Terrain/WindZone.h"

namespace
{
// The main strength pulsing over time, as the trees see it (turbulence is not used here).
float PulsedWindForce(const WindZone& zone, float phase)
{
    const float a = phase * zone.m_WindPulseFrequency;
    const float pulse = (std::cos(a) + std::cos(0.05f * a) + std::cos(0.375f * a)) * 0.333f * zone.m_WindPulseMagnitude + 1.0f;
    return pulse * zone.m_WindMain;
}
}

void ApplyDirectionalForce(ParticleSystemParticles& particles, size_t from, size_t to, const Vector3f& direction, float force, float dt)
{
    const Vector3f change = direction * (force * dt);
    for (size_t i = from; i < to; ++i)
        particles.velocity[i] += change;
}

void ApplyRadialForce(ParticleSystemParticles& particles, size_t from, size_t to, const Vector3f& centre, float radius, float force, float dt)
{
    // r / radius would be 0 / 0 at the centre of a zone without radius.
    if (!(radius > 0.0f))
        return;
    const float scale = force * dt;
    for (size_t i = from; i < to; ++i)
    {
        const Vector3f toCentre = centre - particles.position[i];
        const float distance = Magnitude(toCentre);
        if (!(distance > 1e-5f))
            continue;
        const float k = std::clamp(distance / radius, 0.0f, 1.0f);
        particles.velocity[i] += toCentre * ((1.0f - k * k) * scale / distance);
    }
}

ExternalForcesModule::ExternalForcesModule()
    : ParticleSystemModule(false)
    , multiplier(1.0f)
{
}

void ExternalForcesModule::AllocateAndCache(const ParticleSystemReadOnlyState&, ParticleSystemState& state)
{
    FreeCache(state);
    TimeManager* timeManager = GetTimeManagerPtr();
    const float phase = (timeManager != nullptr ? (float)timeManager->GetTimeSinceLevelLoad() : 0.0f) * kPi;
    WindManager::WindZoneList& zones = WindManager::GetInstance().GetList();
    const size_t count = zones.size();
    if (count == 0)
        return;
    state.cachedForces = static_cast<ParticleSystemExternalCachedForce*>(KORVA_MALLOC_ALIGNED(kMemTempAlloc, sizeof(ParticleSystemExternalCachedForce) * count, 16));
    int32_t cached = 0;
    for (const ListNode<WindZone>* node = zones.begin(); node != zones.end(); node = node->GetNext())
    {
        const WindZone& zone = *node->GetData();
        Korva::GameObject* gameObject = zone.GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
        if (transform == nullptr)
            continue;
        ParticleSystemExternalCachedForce& record = state.cachedForces[cached++];
        record.position = transform->GetPosition();
        record.direction = transform->GetLocalToWorldMatrix().GetAxisZ();
        record.mode = zone.m_Mode;
        record.radius = zone.m_Radius;
        record.force = PulsedWindForce(zone, phase);
    }
    state.numCachedForces = cached;
}

void ExternalForcesModule::FreeCache(ParticleSystemState& state)
{
    if (state.cachedForces != nullptr)
        KORVA_FREE(kMemTempAlloc, state.cachedForces);
    state.cachedForces = nullptr;
    state.numCachedForces = 0;
}

void ExternalForcesModule::Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles, size_t from, size_t to, float dt)
{
    if (state.numCachedForces <= 0)
        return;
    // The zones are in the world; a local simulation sees them from the emitter.
    const Matrix4x4f& toSimulation = readOnlyState.moveWithTransform ? state.worldToLocal : Matrix4x4f::identity;
    const AABB bounds(state.minMaxAABB.GetCenter(), state.minMaxAABB.GetExtent());
    for (int32_t i = 0; i < state.numCachedForces; ++i)
    {
        const ParticleSystemExternalCachedForce& record = state.cachedForces[i];
        const float force = record.force * multiplier;
        if (record.mode == kWindZoneDirectional)
            ApplyDirectionalForce(particles, from, to, toSimulation.MultiplyVector3(record.direction), force, dt);
        else if (record.mode == kWindZoneSpherical)
        {
            const Vector3f centre = toSimulation.MultiplyPoint3(record.position);
            if (IntersectAABBSphere(bounds, Sphere(centre, record.radius)))
                ApplyRadialForce(particles, from, to, centre, record.radius, force, dt);
        }
    }
}
