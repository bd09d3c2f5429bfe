// The size module's defaults.
#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"

SizeModule::SizeModule()
    : ParticleSystemModule(false)
{
}
