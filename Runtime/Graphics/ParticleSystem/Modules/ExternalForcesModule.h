// ExternalForcesModule: the scene's wind zones acting on the particles, scaled by a multiplier.
#pragma once

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Serialize/SerializeUtility.h"

class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule();

    float multiplier;

    DECLARE_SERIALIZE(ExternalForcesModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferModuleBase(transfer);
        TRANSFER(multiplier);
    }
};
