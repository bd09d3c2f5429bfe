// Weak definitions of the coroutine entry points that the life cycle calls, for builds without
// the coroutine runner: an enumerator is not stepped and there is nothing to stop. The runner's
// own definitions take their place when it is linked in.
#include "Runtime/Mono/MonoBehaviour.h"

__attribute__((weak)) Coroutine* MonoBehaviour::CreateCoroutine(ScriptingObjectPtr, ScriptingMethodPtr)
{
    return nullptr;
}

__attribute__((weak)) void MonoBehaviour::StopAllCoroutines()
{
}
