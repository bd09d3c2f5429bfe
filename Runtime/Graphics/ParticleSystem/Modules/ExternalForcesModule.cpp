// The external-forces module's defaults.
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"

ExternalForcesModule::ExternalForcesModule()
    : ParticleSystemModule(false)
    , multiplier(1.0f)
{
}
