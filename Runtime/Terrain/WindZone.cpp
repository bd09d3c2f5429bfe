// WindZone's registration, factory, defaults and its membership in the wind manager's list.
#include "Runtime/Terrain/WindZone.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/TimeManager.h"

#include <cmath>

// The one list that zones link themselves into and out of. Consumers ask the manager for a box's
// wind, and it adds up what the linked zones answer for one common time.
WindManager WindManager::s_WindManager;

WindZone::WindZone(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Mode(kWindZoneDirectional)
    , m_Radius(20.0f)
    , m_WindMain(1.0f)
    , m_WindTurbulence(1.0f)
    , m_WindPulseMagnitude(0.5f)
    , m_WindPulseFrequency(0.01f)
    , m_Node(this)
{
}

WindZone::~WindZone()
{
    // The node is a member of the zone, so it must leave the list before the memory goes, or the
    // list would still point into it.
    m_Node.RemoveFromList();
}

void WindZone::AddToManager()
{
    // Unlinking first lets a second call move the zone to the end instead of linking its one node
    // twice.
    m_Node.RemoveFromList();
    WindManager::GetInstance().GetList().push_back(m_Node);
}

void WindZone::RemoveFromManager()
{
    m_Node.RemoveFromList();
}

Vector4f WindZone::ComputeWindForce(const AABB& box, float time) const
{
    const Vector3f& c = box.m_Center;
    // The centre's x and z shift the phase, so trees apart from each other sway out of step: 10
    // units along x add 1 radian. At magnitude 0.5 and phase 0 the pulse is 3 * 0.333 * 0.5 + 1 =
    // 1.4995. A magnitude well above 1 can make it negative, which reverses the wind.
    const float phase = time * 3.1415927f * m_WindPulseFrequency + 0.1f * c.x + 0.1f * c.z;
    // 0.333 rather than a third: trees and particles were tuned against it.
    const float pulse = (std::cos(phase) + std::cos(0.05f * phase) + std::cos(0.375f * phase)) * 0.333f * m_WindPulseMagnitude + 1.0f;

    // Without a game object or transform there is no position or axis to blow from, so the zone
    // adds nothing to the sum.
    Korva::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
    if (transform == nullptr)
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector3f position = transform->GetPosition();

    if (m_Mode == kWindZoneDirectional)
    {
        // Normalised so that the direction adds no strength of its own. Position and radius play
        // no part in this mode.
        const Vector3f direction = Normalize(transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
        return Vector4f(direction * (m_WindMain * pulse), pulse * m_WindTurbulence);
    }

    // Falls with the square of the distance to the box, not to its centre: at radius 20 and
    // distance 10 it is 1 - 100 / 400 = 0.75, and 1 for a zone inside the box.
    const float attenuation = 1.0f - CalculateSqrDistance(position, box) / (m_Radius * m_Radius);
    // Written as a negation so that NaN ends here too, as from 0 / 0 when the radius is 0 and the
    // zone lies inside the box.
    if (!(attenuation > 0.0f))
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // Aimed a quarter of the box height above its centre, where a tree's crown is.
    const Vector3f target(c.x, c.y + 0.5f * box.m_Extent.y, c.z);
    const Vector3f toTarget = target - position;
    const float length = Magnitude(toTarget);
    // A zone sitting on the target point has no direction to blow in.
    if (!(length > 0.0f))
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    const float k = attenuation * pulse;
    return Vector4f(toTarget / length * (m_WindMain * k), k * m_WindTurbulence);
}

Vector4f WindManager::ComputeWindForce(const AABB& box) const
{
    Vector4f force(0.0f, 0.0f, 0.0f, 0.0f);
    if (m_WindZones.empty())
        return force;
    // Read once, so that all zones in the sum pulse at the same time; without a time manager the
    // time is 0.
    TimeManager* timeManager = GetTimeManagerPtr();
    const float time = timeManager != nullptr ? (float)timeManager->GetTimeSinceLevelLoad() : 0.0f;
    for (const ListNode<WindZone>* node = m_WindZones.begin(); node != m_WindZones.end(); node = node->GetNext())
    {
        const Vector4f zoneForce = node->GetData()->ComputeWindForce(box, time);
        force.x += zoneForce.x;
        force.y += zoneForce.y;
        force.z += zoneForce.z;
        // Turbulence adds up even where opposed directions cancel in xyz.
        force.w += zoneForce.w;
    }
    return force;
}

IMPLEMENT_CLASS(WindZone)
IMPLEMENT_OBJECT_SERIALIZE(WindZone)

IMPLEMENT_REGISTER_CLASS(WindZone, nullptr, nullptr, nullptr)
