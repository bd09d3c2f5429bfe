// The velocity-over-lifetime module's defaults.
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"

VelocityModule::VelocityModule()
    : ParticleSystemModule(false)
    , inWorldSpace(false)
{
}
