// The colour module's defaults.
#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"

ColorModule::ColorModule()
    : ParticleSystemModule(false)
{
}
