// The particle collision event store and the "OnParticleCollision" messages.
#include "Runtime/Graphics/ParticleSystem/ParticleCollisionEvents.h"

#include <algorithm>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"

namespace
{
bool SortCollisionEventsByGameObject(const ParticleCollisionEvent& a, const ParticleCollisionEvent& b)
{
    return a.m_RigidBodyOrColliderInstanceID < b.m_RigidBodyOrColliderInstanceID;
}

// The game object of the loaded component (or game object) of that instance ID.
Korva::GameObject* LoadedGameObjectOf(int32_t instanceID)
{
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    if (object == nullptr)
        return nullptr;
    if (Korva::GameObject* gameObject = ClassTestedCast<Korva::GameObject>(object))
        return gameObject;
    if (Korva::Component* component = ClassTestedCast<Korva::Component>(object))
        return component->GetGameObjectPtr();
    return nullptr;
}
}

void CollisionEvents::AddEvent(const ParticleCollisionEvent& event)
{
    EventArray& events = GetCollisionEventThreadArray();
    if (events.size() == events.capacity())
        events.reserve(events.capacity() == 0 ? 1 : events.capacity() * 2);
    events.push_back(event);
}

void CollisionEvents::Clear()
{
    m_CollisionEvents[0].clear();
    m_CollisionEvents[1].clear();
}

void CollisionEvents::SortCollisionEventThreadArray()
{
    EventArray& events = GetCollisionEventThreadArray();
    std::sort(events.begin(), events.end(), SortCollisionEventsByGameObject);
}

void CollisionEvents::SwapCollisionEventArrays()
{
    m_CurrentThreadArray = (m_CurrentThreadArray + 1) % 2;
    GetCollisionEventThreadArray().clear_dealloc();
}

void CollisionEvents::SendCollisionEvents(Korva::Component& system) const
{
    const int32_t systemID = system.GetInstanceID();
    int32_t lastSent = -1;
    // A handler may add or remove events of this store only through a later frame's swap, but
    // it may destroy the system, and this store with it: the system is looked up again after
    // each pair, and while it lives this store is its own.
    for (size_t i = 0;; ++i)
    {
        Korva::Component* live = dynamic_instanceID_cast<Korva::Component*>(systemID);
        if (live == nullptr)
            return;
        const EventArray& events = GetCollisionEventScriptArray();
        if (i >= events.size())
            return;
        const int32_t bodyID = events[i].m_RigidBodyOrColliderInstanceID;
        if (bodyID == lastSent)
            continue;
        Korva::GameObject* other = LoadedGameObjectOf(bodyID);
        Korva::GameObject* own = live->GetGameObjectPtr();
        if (other == nullptr || own == nullptr)
            continue;
        lastSent = bodyID;
        const int32_t otherID = other->GetInstanceID();
        MessageData toOwn = MessageData::Pointer(kGameObjectClassID, other);
        own->SendMessageAny(kParticleCollisionEvent, toOwn);
        Korva::GameObject* ownAfter = dynamic_instanceID_cast<Korva::GameObject*>(own->GetInstanceID());
        Korva::GameObject* otherAfter = dynamic_instanceID_cast<Korva::GameObject*>(otherID);
        if (ownAfter == nullptr || otherAfter == nullptr)
            continue;
        MessageData toOther = MessageData::Pointer(kGameObjectClassID, ownAfter);
        otherAfter->SendMessageAny(kParticleCollisionEvent, toOther);
    }
}

size_t CollisionEvents::GetCollisionEvents(int32_t gameObjectInstanceID, MonoParticleCollisionEvent* output, size_t capacity) const
{
    const EventArray& events = GetCollisionEventScriptArray();
    const auto belongs = [gameObjectInstanceID](const ParticleCollisionEvent& event) {
        const Korva::GameObject* gameObject = LoadedGameObjectOf(event.m_RigidBodyOrColliderInstanceID);
        return gameObject != nullptr && gameObject->GetInstanceID() == gameObjectInstanceID;
    };
    size_t i = 0;
    while (i < events.size() && !belongs(events[i]))
        ++i;
    size_t copied = 0;
    for (; i < events.size() && copied < capacity && belongs(events[i]); ++i, ++copied)
    {
        const ParticleCollisionEvent& event = events[i];
        MonoParticleCollisionEvent& record = output[copied];
        for (int axis = 0; axis < 3; ++axis)
        {
            record.intersection[axis] = event.m_Intersection[axis];
            record.normal[axis] = event.m_Normal[axis];
            record.velocity[axis] = event.m_Velocity[axis];
        }
        record.colliderInstanceID = event.m_ColliderInstanceID;
    }
    return copied;
}
