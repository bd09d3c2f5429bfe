// The particle collision event store.
#include "Runtime/Graphics/ParticleSystem/ParticleCollisionEvents.h"

void CollisionEvents::Clear()
{
    m_CollisionEvents[0].clear();
    m_CollisionEvents[1].clear();
}

void CollisionEvents::SwapCollisionEventArrays()
{
    m_CurrentThreadArray = (m_CurrentThreadArray + 1) % 2;
    GetCollisionEventThreadArray().clear_dealloc();
}

void CollisionEvents::SendCollisionEvents(ParticleSystem&) const
{
}
