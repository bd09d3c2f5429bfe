// One particle collision and the double-buffered event store of a particle system: the update
// writes the thread array while scripts and messages read the other one, the script array.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Vector3.h"

class ParticleSystem;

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

    void AddEvent(const ParticleCollisionEvent& event) { GetCollisionEventThreadArray().push_back(event); }
    // Empties both arrays.
    void Clear();
    // At the frame end: the events of the frame become the script array, and the new thread
    // array starts empty with its memory freed.
    void SwapCollisionEventArrays();
    // Sends the frame's events to the system's game object and to the objects hit.
    void SendCollisionEvents(ParticleSystem& system) const;

    EventArray& GetCollisionEventThreadArray() { return m_CollisionEvents[m_CurrentThreadArray]; }
    const EventArray& GetCollisionEventThreadArray() const { return m_CollisionEvents[m_CurrentThreadArray]; }
    EventArray& GetCollisionEventScriptArray() { return m_CollisionEvents[1 - m_CurrentThreadArray]; }
    const EventArray& GetCollisionEventScriptArray() const { return m_CollisionEvents[1 - m_CurrentThreadArray]; }
    size_t GetCollisionEventCount() const { return GetCollisionEventScriptArray().size(); }

private:
    EventArray m_CollisionEvents[2];
    int32_t m_CurrentThreadArray = 0;
};
