// One particle collision and the double-buffered event store of a particle system: the update
// writes the thread array while scripts and messages read the other one, the script array.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Vector3.h"

namespace Korva
{
class Component;
}

// The record a script's array holds per event: intersection, normal and velocity, then the
// collider's instance ID; 40 bytes.
struct MonoParticleCollisionEvent
{
    float intersection[3];
    float normal[3];
    float velocity[3];
    int32_t colliderInstanceID;
};
static_assert(sizeof(MonoParticleCollisionEvent) == 40, "scripts read the record in place");

struct ParticleCollisionEvent
{
    Vector3f m_Intersection;
    Vector3f m_Normal;
    Vector3f m_Velocity;
    int32_t m_ColliderInstanceID;
    int32_t m_RigidBodyOrColliderInstanceID;
};

class CollisionEvents
{
public:
    typedef dynamic_array<ParticleCollisionEvent> EventArray;

    void AddEvent(const ParticleCollisionEvent& event);
    // Empties both arrays; main thread only, while no job of the system runs.
    void Clear();
    // What a job does when events are switched off: the script array, which scripts read
    // without waiting, is left for the main thread to empty at its next swap.
    void ClearThreadArray() { GetCollisionEventThreadArray().clear_dealloc(); }
    // Groups the frame's events by the body hit, smaller instance ID first.
    void SortCollisionEventThreadArray();
    // At the frame end: the events of the frame become the script array, and the new thread
    // array starts empty with its memory freed.
    void SwapCollisionEventArrays();
    // Sends the frame's events to the system's game object and to the objects hit.
    // A handler may destroy the system or either body: both are resolved again before each
    // pair, and sending stops once the system is gone.
    void SendCollisionEvents(Korva::Component& system) const;
    // Copies into output, at most capacity, the script array's events whose body belongs to
    // the game object; the number copied.
    size_t GetCollisionEvents(int32_t gameObjectInstanceID, MonoParticleCollisionEvent* output, size_t capacity) const;

    EventArray& GetCollisionEventThreadArray() { return m_CollisionEvents[m_CurrentThreadArray]; }
    const EventArray& GetCollisionEventThreadArray() const { return m_CollisionEvents[m_CurrentThreadArray]; }
    EventArray& GetCollisionEventScriptArray() { return m_CollisionEvents[1 - m_CurrentThreadArray]; }
    const EventArray& GetCollisionEventScriptArray() const { return m_CollisionEvents[1 - m_CurrentThreadArray]; }
    size_t GetCollisionEventCount() const { return GetCollisionEventScriptArray().size(); }

private:
    EventArray m_CollisionEvents[2];
    int32_t m_CurrentThreadArray = 0;
};
