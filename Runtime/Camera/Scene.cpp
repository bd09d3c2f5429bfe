// The one scene of renderers.
#include "Runtime/Camera/Scene.h"

namespace
{
Korva::Scene gScene;
}

Korva::Scene& Korva::GetScene()
{
    return gScene;
}
