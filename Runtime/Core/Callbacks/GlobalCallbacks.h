// GlobalCallbacks: the engine-wide events that parts of the engine which do not know each other
// hook into (a level was loaded, the scene was unloaded, the graphics start-up finished).
#pragma once

#include "Runtime/Core/Callbacks/CallbackArray.h"

struct GlobalCallbacks
{
    CallbackArray didLoadLevel;
    CallbackArray didReloadDomain;
    CallbackArray didUnloadScene;
    CallbackArray reservedAfterUnloadScene;
    CallbackArray willResetManagerContext;
    CallbackArray reservedAfterResetManagerContext;
    CallbackArray initializedEngineGraphics;
    CallbackArray reservedAfterEngineGraphics;

    static GlobalCallbacks& Get();
};
