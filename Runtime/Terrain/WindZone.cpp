// WindZone's registration, factory, defaults and its membership in the wind manager's list.
#include "Runtime/Terrain/WindZone.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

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
    m_Node.RemoveFromList();
}

void WindZone::AddToManager()
{
    WindManager::GetInstance().GetList().push_back(m_Node);
}

void WindZone::RemoveFromManager()
{
    m_Node.RemoveFromList();
}

IMPLEMENT_CLASS(WindZone)
IMPLEMENT_OBJECT_SERIALIZE(WindZone)

IMPLEMENT_REGISTER_CLASS(WindZone, nullptr, nullptr, nullptr)
