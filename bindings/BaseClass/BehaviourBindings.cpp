// The internal calls of KorvaEngine.Behaviour: the enabled switch, which adds the behaviour to
// its update lists or takes it off them.
#include "bindings/BaseClass/BehaviourBindings.h"

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
// The arrow on self resolves the script object to the native behaviour. A destroyed behaviour
// raises the null-reference exception there, so the function needs no null test of its own.
ScriptingBool Behaviour_Get_Custom_PropEnabled(ReadOnlyScriptingObjectOfType<Behaviour> self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_enabled");
    return self->GetEnabled() ? 1 : 0;
}

void Behaviour_Set_Custom_PropEnabled(ReadOnlyScriptingObjectOfType<Behaviour> self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_enabled");
    SCRIPTINGAPI_STACK_CHECK();
    // Any non-zero value counts as true.
    self->SetEnabled(value != 0);
}

// Matched to the function table by position: entry 0 is the getter in both, entry 1 the setter.
// Add or move entries in both at once.
const char* const s_KorvaEngineBehaviour_IcallNames[] = {
    "KorvaEngine.Behaviour::get_enabled",
    "KorvaEngine.Behaviour::set_enabled",
};

const void* const s_KorvaEngineBehaviour_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Behaviour_Get_Custom_PropEnabled),
    reinterpret_cast<const void*>(&Behaviour_Set_Custom_PropEnabled),
};
}

void ExportKorvaEngineBehaviour()
{
    AddInternalCalls(s_KorvaEngineBehaviour_IcallNames, s_KorvaEngineBehaviour_IcallFuncs);
}
