// The one GlobalCallbacks instance, zeroed at static initialisation.
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

namespace
{
constinit GlobalCallbacks gGlobalCallback;
}

GlobalCallbacks& GlobalCallbacks::Get()
{
    return gGlobalCallback;
}
