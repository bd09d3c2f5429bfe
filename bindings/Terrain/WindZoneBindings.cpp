// The internal calls of KorvaEngine.WindZone: each reads or writes one field of the zone after
// the thread check and the lookup (a missing zone raises the script null reference). Setters
// neither validate nor notify: the next force query sees the new value.
#include "bindings/Terrain/WindZoneBindings.h"

#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Terrain/WindZone.h"

typedef ReadOnlyScriptingObjectOfType<WindZone> ScriptWindZone;

int WindZone_Get_Custom_PropMode(ScriptWindZone self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_mode");
    return self->m_Mode;
}

void WindZone_Set_Custom_PropMode(ScriptWindZone self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_mode");
    self->m_Mode = value;
}

float WindZone_Get_Custom_PropRadius(ScriptWindZone self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_radius");
    return self->m_Radius;
}

void WindZone_Set_Custom_PropRadius(ScriptWindZone self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_radius");
    self->m_Radius = value;
}

float WindZone_Get_Custom_PropWindMain(ScriptWindZone self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_windMain");
    return self->m_WindMain;
}

void WindZone_Set_Custom_PropWindMain(ScriptWindZone self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_windMain");
    self->m_WindMain = value;
}

float WindZone_Get_Custom_PropWindTurbulence(ScriptWindZone self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_windTurbulence");
    return self->m_WindTurbulence;
}

void WindZone_Set_Custom_PropWindTurbulence(ScriptWindZone self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_windTurbulence");
    self->m_WindTurbulence = value;
}

float WindZone_Get_Custom_PropWindPulseMagnitude(ScriptWindZone self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_windPulseMagnitude");
    return self->m_WindPulseMagnitude;
}

void WindZone_Set_Custom_PropWindPulseMagnitude(ScriptWindZone self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_windPulseMagnitude");
    self->m_WindPulseMagnitude = value;
}

float WindZone_Get_Custom_PropWindPulseFrequency(ScriptWindZone self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_windPulseFrequency");
    return self->m_WindPulseFrequency;
}

void WindZone_Set_Custom_PropWindPulseFrequency(ScriptWindZone self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_windPulseFrequency");
    self->m_WindPulseFrequency = value;
}

namespace
{
const char* const s_WindZoneBindings_IcallNames[] = {
    "KorvaEngine.WindZone::get_mode",
    "KorvaEngine.WindZone::set_mode",
    "KorvaEngine.WindZone::get_radius",
    "KorvaEngine.WindZone::set_radius",
    "KorvaEngine.WindZone::get_windMain",
    "KorvaEngine.WindZone::set_windMain",
    "KorvaEngine.WindZone::get_windTurbulence",
    "KorvaEngine.WindZone::set_windTurbulence",
    "KorvaEngine.WindZone::get_windPulseMagnitude",
    "KorvaEngine.WindZone::set_windPulseMagnitude",
    "KorvaEngine.WindZone::get_windPulseFrequency",
    "KorvaEngine.WindZone::set_windPulseFrequency",
};

const void* const s_WindZoneBindings_IcallFuncs[] = {
    reinterpret_cast<const void*>(&WindZone_Get_Custom_PropMode),
    reinterpret_cast<const void*>(&WindZone_Set_Custom_PropMode),
    reinterpret_cast<const void*>(&WindZone_Get_Custom_PropRadius),
    reinterpret_cast<const void*>(&WindZone_Set_Custom_PropRadius),
    reinterpret_cast<const void*>(&WindZone_Get_Custom_PropWindMain),
    reinterpret_cast<const void*>(&WindZone_Set_Custom_PropWindMain),
    reinterpret_cast<const void*>(&WindZone_Get_Custom_PropWindTurbulence),
    reinterpret_cast<const void*>(&WindZone_Set_Custom_PropWindTurbulence),
    reinterpret_cast<const void*>(&WindZone_Get_Custom_PropWindPulseMagnitude),
    reinterpret_cast<const void*>(&WindZone_Set_Custom_PropWindPulseMagnitude),
    reinterpret_cast<const void*>(&WindZone_Get_Custom_PropWindPulseFrequency),
    reinterpret_cast<const void*>(&WindZone_Set_Custom_PropWindPulseFrequency),
};
}

void ExportWindZoneBindings()
{
    AddInternalCalls(s_WindZoneBindings_IcallNames, s_WindZoneBindings_IcallFuncs);
}

size_t GetWindZoneInternalCalls(const char* const** names, const void* const** functions)
{
    *names = s_WindZoneBindings_IcallNames;
    *functions = s_WindZoneBindings_IcallFuncs;
    return sizeof(s_WindZoneBindings_IcallNames) / sizeof(s_WindZoneBindings_IcallNames[0]);
}
