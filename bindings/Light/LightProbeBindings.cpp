// The internal calls of KorvaEngine.LightProbeGroup. The player keeps no probe positions in the
// group, so both members are inert after the thread check: the getter gives a new empty array,
// the setter reads nothing.
#include "bindings/Light/LightProbeBindings.h"

#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
ScriptingArrayPtr LightProbeGroup_Get_Custom_PropProbePositions(ScriptingObjectPtr)
{
    SCRIPTINGAPI_THREAD_CHECK("get_probePositions");
    MonoClass* vector3 = GetMonoManager().GetCommonClasses().vector3;
    return InScriptRunningState([&] { return mono_array_new(mono_domain_get(), vector3, 0); });
}

void LightProbeGroup_Set_Custom_PropProbePositions(ScriptingObjectPtr, ScriptingArrayPtr)
{
    SCRIPTINGAPI_THREAD_CHECK("set_probePositions");
}

const char* const s_LightProbeBindings_IcallNames[] = {
    "KorvaEngine.LightProbeGroup::get_probePositions",
    "KorvaEngine.LightProbeGroup::set_probePositions",
};

const void* const s_LightProbeBindings_IcallFuncs[] = {
    reinterpret_cast<const void*>(&LightProbeGroup_Get_Custom_PropProbePositions),
    reinterpret_cast<const void*>(&LightProbeGroup_Set_Custom_PropProbePositions),
};
}

void ExportLightProbeBindings()
{
    AddInternalCalls(s_LightProbeBindings_IcallNames, s_LightProbeBindings_IcallFuncs);
}
