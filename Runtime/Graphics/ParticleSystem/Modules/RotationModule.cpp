// The rotation module's defaults.
#include "Runtime/Graphics/ParticleSystem/Modules/RotationModule.h"

RotationModule::RotationModule()
    : ParticleSystemModule(false)
{
}
