// WorldParticleCollider's bounce pass, registration and factory.
#include "Runtime/Filters/Particles/WorldParticleCollider.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// Paths shorter than this are not tested: resting particles never collide.
const float kMinRayLength = 0.00001f;
// A bounced particle is put this many of its sizes in front of the surface.
const float kSurfaceOffset = 0.51f;

// The rotation's inverse (its transpose) applied to a world direction.
Vector3f InverseRotate(const Matrix4x4f& rotation, const Vector3f& v)
{
    const float* m = rotation.GetPtr();
    return Vector3f(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z, m[8] * v.x + m[9] * v.y + m[10] * v.z);
}
}

WorldParticleCollider::WorldParticleCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void WorldParticleCollider::Reset()
{
    Super::Reset();
    m_MinKillVelocity = 0.0f;
    m_BounceFactor = 0.5f;
    m_CollisionEnergyLoss = 0.0f;
    m_CollidesWith.m_Bits = 0xFFFFFFFFu;
    m_SendCollisionMessage = false;
}

bool WorldParticleCollider::SendCollisionMessages(int colliderInstanceID, int emitterInstanceID)
{
    const int selfID = GetInstanceID();
    // A handler of an earlier bounce may have destroyed the collider.
    Korva::Component* collider = dynamic_instanceID_cast<Korva::Component*>(colliderInstanceID);
    Korva::GameObject* own = GetGameObjectPtr();
    if (collider != nullptr && own != nullptr && collider->GetGameObjectPtr() != nullptr)
    {
        MessageData toOwn = MessageData::Pointer(kGameObjectClassID, collider->GetGameObjectPtr());
        SendMessageAny(kParticleCollisionEvent, toOwn);
        // The first handler may have destroyed either side.
        collider = dynamic_instanceID_cast<Korva::Component*>(colliderInstanceID);
        Korva::Component* self = dynamic_instanceID_cast<Korva::Component*>(selfID);
        if (collider != nullptr && self == this && collider->GetGameObjectPtr() != nullptr && GetGameObjectPtr() != nullptr)
        {
            MessageData toCollider = MessageData::Pointer(kGameObjectClassID, GetGameObjectPtr());
            collider->SendMessageAny(kParticleCollisionEvent, toCollider);
        }
    }
    if (Object::IDToPointer(selfID) != this)
        return false;
    return emitterInstanceID == 0 || Object::IDToPointer(emitterInstanceID) != nullptr;
}

void WorldParticleCollider::UpdateParticleCollider(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime)
{
    const bool worldSpace = info.worldSpace;
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    if (!worldSpace)
        if (Transform* transform = GetParticleTransform(*this))
            transform->GetLocalToWorldMatrixNoScale(localToWorld);
    const Vector3f translation = localToWorld.GetPosition();

    // The particles belong to the emitter of this game object; its ID tells whether a handler
    // destroyed it (and the list with it).
    int emitterInstanceID = 0;
    if (Korva::GameObject* gameObject = GetGameObjectPtr())
        if (Object* emitter = gameObject->QueryComponentImplementation(kParticleEmitterClassID))
            emitterInstanceID = emitter->GetInstanceID();

    for (size_t i = 0; i < particles.size();)
    {
        Particle& particle = particles[i];
        const Vector3f step = particle.velocity * deltaTime;
        Vector3f origin = particle.position - step;
        Vector3f path = step;
        if (!worldSpace)
        {
            path = localToWorld.MultiplyVector3(step);
            origin = localToWorld.MultiplyPoint3(particle.position) - path;
        }
        const float distance = Magnitude(path);
        if (!(distance >= kMinRayLength))
        {
            ++i;
            continue;
        }
        IRaycast* raycast = GetRaycastInterface();
        HitInfo hit;
        if (raycast == nullptr || !raycast->Raycast(Ray(origin, path / distance), distance + 0.5f * particle.size, (int)m_CollidesWith.m_Bits, hit))
        {
            ++i;
            continue;
        }

        const float bounce = m_BounceFactor;
        const Vector3f velocity = worldSpace ? particle.velocity : localToWorld.MultiplyVector3(particle.velocity);
        const Vector3f scaled = velocity * bounce;
        const Vector3f bounced = scaled - hit.normal * (2.0f * Dot(hit.normal, scaled));
        const Vector3f position = hit.intersection + hit.normal * (kSurfaceOffset * particle.size);
        if (worldSpace)
        {
            particle.position = position;
            particle.velocity = bounced;
        }
        else
        {
            particle.position = InverseRotate(localToWorld, position - translation);
            particle.velocity = InverseRotate(localToWorld, bounced);
        }

        if (m_SendCollisionMessage && !SendCollisionMessages(hit.colliderInstanceID, emitterInstanceID))
            return;
        // A handler may have cleared or shrunk the list.
        if (i >= particles.size())
            break;
        Particle& current = particles[i];
        current.energy -= m_CollisionEnergyLoss;
        if (current.energy <= 0.0f || SqrMagnitude(current.velocity) < m_MinKillVelocity * m_MinKillVelocity)
        {
            // The last particle moves in and is tested in this same pass.
            current = particles.back();
            particles.pop_back();
            continue;
        }
        info.bounds.Encapsulate(current.position);
        ++i;
    }
}

IMPLEMENT_CLASS(WorldParticleCollider)
IMPLEMENT_OBJECT_SERIALIZE(WorldParticleCollider)

IMPLEMENT_REGISTER_CLASS(WorldParticleCollider, nullptr, nullptr, nullptr)
