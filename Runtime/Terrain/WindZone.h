// WindZone: the engine class with class ID 182, derived from Behaviour: a directional or
// spherical wind with a pulsing strength; and WindManager, the list of the enabled zones that
// the consumers of wind walk.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/LinkedList.h"

enum WindZoneMode
{
    kWindZoneDirectional = 0,
    kWindZoneSpherical = 1
};

class AABB;

class WindZone : public Behaviour
{
    REGISTER_DERIVED_CLASS(WindZone, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    WindZone(MemLabelId label, ObjectCreationMode mode);
    ~WindZone() override;

    // A zone sits in the manager's list exactly while it is enabled and active; a re-enabled
    // zone goes to the end.
    void AddToManager() override;
    void RemoveFromManager() override;

    // The wind on a box at a time: direction and strength in xyz, turbulence in w.
    Vector4f ComputeWindForce(const AABB& box, float time) const;

    // 0 directional; any other value spherical.
    int32_t m_Mode;
    float m_Radius;
    float m_WindMain;
    float m_WindTurbulence;
    float m_WindPulseMagnitude;
    float m_WindPulseFrequency;
    ListNode<WindZone> m_Node;
};

class WindManager
{
public:
    typedef List<WindZone> WindZoneList;

    static WindManager& GetInstance() { return s_WindManager; }
    WindZoneList& GetList() { return m_WindZones; }

    // The sum of every enabled zone's wind on the box at the time since the level was loaded.
    Vector4f ComputeWindForce(const AABB& box) const;

    static WindManager s_WindManager;

private:
    WindZoneList m_WindZones;
};

template<class TransferFunction>
void WindZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Mode);
    TRANSFER(m_Radius);
    TRANSFER(m_WindMain);
    TRANSFER(m_WindTurbulence);
    TRANSFER(m_WindPulseMagnitude);
    TRANSFER(m_WindPulseFrequency);
}
