// The force module's defaults.
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"

ForceModule::ForceModule()
    : ParticleSystemModule(false)
    , inWorldSpace(false)
    , randomizePerFrame(false)
{
}
